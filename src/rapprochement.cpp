// Reconciliation from the bank's statement, without the screen: which entries a line may be,
// which lines were handled before, the code a new line is offered, and the writes that mark
// an entry or record a new one, each written before any balance moves.
#include "rapprochement.h"

#include "code.h"
#include "fct_base.h"
#include "fct_base/journal_compte.h"
#include "fichiers.h"
#include "libelle.h"
#include "somme.h"
#include "textes.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>

namespace {

// commence_de_meme compares at most this many characters of two labels, and refuses a label whose
// compared form is shorter than the minimum below, since one or two letters would match too much.
constexpr std::size_t LONG_COMPARAISON = 12;
constexpr std::size_t LONG_COMPARAISON_MIN = 3;

// A key is one line of the companion file: no line end, no other control character.
void sans_controle(std::string& texte) {
    // One byte replaces one byte, so the length of a key stays the same. octet_de_cle makes the
    // same replacement for ids and must stay in step with it, or Cles_lignes would rank ids by
    // another rule than the one their keys are written with.
    for (char& c : texte)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
}

} // namespace

std::vector<int> candidats(const ctxt& contexte, const Ligne_releve& ligne) {
    Releve releve;
    releve.lignes.push_back(ligne);
    Correspondances correspondances;
    if (!correspondances.lit(contexte, releve)) return {};
    return correspondances.libres(0);
}

namespace {

// The key of line `ligne` of `releve` without its rank among equal keys, into `cle`.
void cle_sans_rang(const Releve& releve, const Ligne_releve& ligne, std::string& cle) {
    cle.clear();
    const std::string_view fitid = fitid_de(releve, ligne);
    if (!fitid.empty()) {
        // The first letter keeps the two kinds of key apart: "F " and the bank's id, or "L ", the
        // date, the amount and the label. An id that looks like a date and an amount therefore
        // cannot equal the key of a line without id.
        cle.append("F ").append(fitid);
    } else {
        const unsigned jour = ligne.Date_Op.DayOfMonth();
        const unsigned mois = ligne.Date_Op.Month();
        // Four digits at most, so that each division below yields one decimal digit: 5 March 2024
        // is written "L 20240305 ". The fixed width keeps the date from running into the amount.
        const unsigned annee = ligne.Date_Op.Year() % 10000;
        const char date[] = {'L',
                             ' ',
                             static_cast<char>('0' + annee / 1000),
                             static_cast<char>('0' + annee / 100 % 10),
                             static_cast<char>('0' + annee / 10 % 10),
                             static_cast<char>('0' + annee % 10),
                             static_cast<char>('0' + mois / 10 % 10),
                             static_cast<char>('0' + mois % 10),
                             static_cast<char>('0' + jour / 10 % 10),
                             static_cast<char>('0' + jour % 10),
                             ' '};
        char montant[LONG_TEXTE_MONTANT + 1];
        const int longueur = texte_montant(ligne.montant, montant);
        cle.append(date, sizeof date)
            .append(montant, longueur > 0 ? static_cast<std::size_t>(longueur) : 0)
            .append(1, ' ')
            .append(libelle_de(releve, ligne));
    }
    sans_controle(cle);
}

// A byte of a key as the companion file holds it.
char octet_de_cle(char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
}

// Whether two ids make the same key.
bool memes_cles(std::string_view a, std::string_view b) {
    // The replacement of control characters keeps the length, so ids of different lengths cannot
    // make the same key.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (octet_de_cle(a[i]) != octet_de_cle(b[i])) return false;
    return true;
}

// A hash of some bytes, eight at a time, from `h`.
std::uint64_t hachage_de(std::string_view texte, std::uint64_t h) {
    // The length goes in first, because the last bytes are completed with zeros to a word of
    // eight: without it, a text and the same text followed by a zero byte would hash alike.
    h ^= texte.size() * 0x9e3779b97f4a7c15u;
    std::size_t i = 0;
    for (; i + 8 <= texte.size(); i += 8) {
        std::uint64_t mot;
        // memcpy reads the eight bytes whatever their alignment in the text.
        std::memcpy(&mot, texte.data() + i, 8);
        h = (h ^ mot) * 0xff51afd7ed558ccdu;
        h ^= h >> 32;
    }
    std::uint64_t reste = 0;
    if (i < texte.size()) std::memcpy(&reste, texte.data() + i, texte.size() - i);
    h = (h ^ reste) * 0xc4ceb9fe1a85ec53u;
    return h ^ (h >> 29);
}

// What makes the key of a line, taken from the line itself: its id when it has one (its
// control characters as the key writes them), else its date, amount and label.
std::uint64_t hachage_de_ligne(const Releve& releve, const Ligne_releve& ligne,
                               std::string& tampon) {
    std::string_view fitid = fitid_de(releve, ligne);
    if (!fitid.empty()) {
        // The id is copied only when it holds a control character, otherwise it is hashed where it
        // lies. The hash must be taken on the replaced bytes: two ids that memes_cles finds equal
        // have to hash alike, or their lines would land in different slots and both get rank 1.
        if (std::any_of(fitid.begin(), fitid.end(), [](char c) { return octet_de_cle(c) != c; })) {
            tampon.assign(fitid);
            for (char& c : tampon)
                c = octet_de_cle(c);
            fitid = tampon;
        }
        return hachage_de(fitid, 1);
    }
    // Amount and date are mixed into the starting value and the label is hashed from there, so
    // lines that meme_cle finds equal on these three start from the same value and end with the
    // same hash.
    const std::uint64_t centimes = static_cast<std::uint64_t>(en_centimes(ligne.montant));
    return hachage_de(libelle_de(releve, ligne), (centimes * 0x9e3779b97f4a7c15u) ^
                                                     (std::uint64_t{ligne.Date_Op.Julian()} << 40));
}

// Whether two lines of `releve` have the same key.
bool meme_cle(const Releve& releve, const Ligne_releve& a, const Ligne_releve& b) {
    const std::string_view fitid_a = fitid_de(releve, a);
    const std::string_view fitid_b = fitid_de(releve, b);
    // A line with an id and one without cannot share a key, as their keys start with different
    // letters.
    if (fitid_a.empty() != fitid_b.empty()) return false;
    if (!fitid_a.empty()) return memes_cles(fitid_a, fitid_b);
    return a.Date_Op == b.Date_Op && a.montant.Francs == b.montant.Francs &&
           a.montant.Centimes == b.montant.Centimes && a.montant.Valid == b.montant.Valid &&
           libelle_de(releve, a) == libelle_de(releve, b);
}

} // namespace

Cles_lignes::Cles_lignes(const Releve& releve) : releve_(releve), total_(releve.lignes.size()) {
    // Equal keys found through a table of their hashes, the latest line of each key in its
    // slot with its rank; each key numbered from its second in file order.
    std::size_t cases = 16;
    // A power of two lets "& (cases - 1)" stand for the modulo, and at least twice as many slots
    // as lines leaves empty ones, without which the search below might not end. 100 lines get 256
    // slots.
    while (cases < 2 * total_)
        cases *= 2;
    struct Case {
        std::uint32_t hachage; // the hash's low half
        std::uint32_t ligne;   // line + 1, 0 for an empty slot
        std::uint32_t rang;
    };
    std::vector<Case> table(cases, Case{0, 0, 0});
    std::string tampon;
    std::vector<std::uint64_t> hachages(total_);
    for (std::size_t k = 0; k < total_; ++k)
        hachages[k] = hachage_de_ligne(releve, releve.lignes[k], tampon);
    // The slot is taken from bit 40 up while the table stores the low 32 bits, so two keys that
    // meet in a slot are still likely to differ in the stored half, and the costly comparison of
    // the lines is seldom made for nothing.
    const auto case_de = [cases](std::uint64_t hachage) {
        return static_cast<std::size_t>(hachage >> 40) & (cases - 1);
    };
    // The slots of the lines a little ahead are fetched while this one is looked up.
    constexpr std::size_t AVANCE = 16;
    for (std::size_t k = 0; k < total_; ++k) {
        if (k + AVANCE < total_) __builtin_prefetch(&table[case_de(hachages[k + AVANCE])]);
        const std::uint32_t hachage = static_cast<std::uint32_t>(hachages[k]);
        std::size_t i = case_de(hachages[k]);
        // Stops at the line with the same key or at the first empty slot, which means the key is
        // new. Equal hash halves are not proof, hence meme_cle; the stored number is the line plus
        // one, hence the "- 1".
        for (; table[i].ligne != 0; i = (i + 1) & (cases - 1))
            if (table[i].hachage == hachage &&
                meme_cle(releve, releve.lignes[table[i].ligne - 1], releve.lignes[k]))
                break;
        const std::uint32_t rang = table[i].ligne != 0 ? table[i].rang + 1 : 1;
        if (rang > 1) rangs_.emplace_back(static_cast<std::uint32_t>(k), rang);
        table[i] = {hachage, static_cast<std::uint32_t>(k + 1), rang};
    }
    rangs_.shrink_to_fit();
}

std::string Cles_lignes::operator[](std::size_t k) const {
    std::string cle;
    cle_sans_rang(releve_, releve_.lignes.at(k), cle);
    // The stored ranks start at 2, so the pair (k, 0) sorts just before the one of line k if there
    // is one. The second line of id ABC then reads "F ABC #2", the first one plain "F ABC".
    const auto rang = std::lower_bound(rangs_.begin(), rangs_.end(),
                                       std::make_pair(static_cast<std::uint32_t>(k), 0u));
    if (rang != rangs_.end() && rang->first == k) cle += " #" + std::to_string(rang->second);
    return cle;
}

std::vector<std::string> cles_des_lignes(const Releve& releve) {
    const Cles_lignes cles(releve);
    std::vector<std::string> textes;
    textes.reserve(cles.size());
    for (std::size_t k = 0; k < cles.size(); ++k)
        textes.push_back(cles[k]);
    return textes;
}

int nom_compagnon(const char* nom_fichier, char* nom) {
    // The same rule as the recurring-operations file: the extension replaced, or added.
    const std::string derive = nom_derive(nom_fichier, ".rap");
    // nom must hold LONG_NOM + 1 bytes; when no name could be derived it receives an empty text
    // and the result is -1.
    std::snprintf(nom, LONG_NOM + 1, "%s", derive.c_str());
    return derive.empty() ? -1 : 0;
}

bool Lignes_traitees::lit(const char* nom) {
    lignes_.clear();
    termine_ = true;
    // Cleared so that ENOENT after a failed read comes from this read. A missing companion file is
    // a normal start, with no line handled and true returned; any other failure gives false.
    errno = 0;
    std::string octets;
    if (!lit_fichier(nom, octets, TAILLE_MAX_RAP)) return errno == ENOENT;
    // A last line without its line end was cut short: the loop below leaves it out, and termine_
    // makes the next line written begin with a line end, so that the two do not merge.
    termine_ = octets.empty() || octets.back() == '\n';
    std::size_t debut = 0;
    for (;;) {
        const std::size_t fin = octets.find('\n', debut);
        if (fin == std::string::npos) break;
        std::string texte = octets.substr(debut, fin - debut);
        debut = fin + 1;
        if (!texte.empty() && texte.back() == '\r') texte.pop_back();
        const std::size_t tab = texte.find('\t');
        const std::string cle = texte.substr(0, tab);
        if (cle.empty()) continue;
        Ligne& ligne = lignes_[cle];
        // Two kinds of line: a key alone says its line is done, a key followed by a tab and two
        // day numbers names the entry it was matched with. Lines are applied in file order, so a
        // key alone after an entry keeps the entry and confirms it, while an entry after a
        // confirmation withdraws the confirmation.
        if (tab == std::string::npos) {
            ligne.confirmee = true;
            continue;
        }
        unsigned long op = 0;
        unsigned long marquage = 0;
        char reste = 0;
        // Exactly two conversions are wanted: a count of 3 means text follows the second number,
        // and such a line is passed over. Its key may by then be in lignes_, without entry and
        // unconfirmed, which fiche and confirmee answer like an unknown key.
        if (std::sscanf(texte.c_str() + tab + 1, "%lu %lu%c", &op, &marquage, &reste) != 2)
            continue;
        ligne.fiche =
            Fiche_traitee{static_cast<std::uint32_t>(op), static_cast<std::uint32_t>(marquage)};
        ligne.confirmee = false;
    }
    return true;
}

const Fiche_traitee* Lignes_traitees::fiche(const std::string& cle) const {
    const auto trouve = lignes_.find(cle);
    return trouve == lignes_.end() || !trouve->second.fiche ? nullptr : &*trouve->second.fiche;
}

bool Lignes_traitees::confirmee(const std::string& cle) const {
    const auto trouve = lignes_.find(cle);
    return trouve != lignes_.end() && trouve->second.confirmee;
}

bool Lignes_traitees::ecrit(const char* nom, const std::string& texte) {
    // Undone by cutting the file back to its size now (or removing it when it is not there).
    Action_journal ajout;
    ajout.fichier = FICHIER_RAPPROCHEMENTS;
    // The position is the size before the append, or 0 for a file not there yet. It has to be
    // taken, and the action handed over, before a byte is written; ecriture_faite follows only
    // once the append has succeeded.
    ajout.position = fichier_ordinaire(nom) ? taille_fichier(nom) : 0;
    porte_ecriture(ajout, nom, false);
    const std::string octets = ligne(texte);
    if (!ajoute_au_fichier(nom, octets.data(), octets.size(), true)) {
        // The failed append may have left part of a line, so the next one has to start with a line
        // end of its own.
        termine_ = false;
        return false;
    }
    ecriture_faite(nullptr);
    termine_ = true;
    return true;
}

std::string Lignes_traitees::ligne(const std::string& cle) const {
    // What a stop cut short before it ends here, so that it spoils no line.
    return (termine_ ? "" : "\r\n") + cle + "\r\n";
}

void Lignes_traitees::ajoutee(const std::string& cle) {
    // Changes the memory alone, for a line that reached the file by another way than confirme, and
    // marks the file as ending on a whole line.
    lignes_[cle].confirmee = true;
    termine_ = true;
}

bool Lignes_traitees::confirme(const char* nom, const std::string& cle) {
    // The file comes first: a key whose line could not be written stays unconfirmed in memory too.
    if (!ecrit(nom, cle)) return false;
    lignes_[cle].confirmee = true;
    return true;
}

// Reads the account once and builds what the other methods consult: for each line its possible
// entries in order of preference, a copy of each entry so named, and a list of the card entries
// for differe. The address of releve is kept for reclame, so the statement must outlive its use
// there. When the read fails the tables are left empty and no line has an entry.
bool Correspondances::lit(const ctxt& contexte, const Releve& releve) {
    const std::size_t total = releve.lignes.size();
    lignes_ = total;
    // One bit per line tells whether it has entries, 64 lines to a word: 130 lines take 3 words.
    avec_.assign((total + 63) / 64, 0);
    avant_.assign(avec_.size(), 0);
    debuts_.assign(1, 0);
    numeros_.clear();
    fiches_.clear();
    numeros_fiches_.clear();
    prises_.clear();
    jours_.clear();
    cartes_.clear();
    releve_ = &releve;
    // The whole account in one array, read at once (one blank entry copied: a blank entry
    // reads the clock for its dates).
    const std::size_t nombre =
        contexte.suivant > 1 ? static_cast<std::size_t>(contexte.suivant - 1) : 0;
    std::vector<Fiche> fiches(nombre, Fiche{});
    if (nombre > 0 && Lecture_bloc(contexte.nom_fichier, 1, static_cast<int>(nombre),
                                   fiches.data()) != static_cast<int>(nombre))
        return false;
    // The entries grouped by amount through a table of the amounts, each group in date order:
    // a line looks at the entries of its amount dated within the window only.
    std::size_t cases = 16;
    while (cases < 2 * nombre)
        cases *= 2;
    struct Case {
        std::int64_t centimes;
        std::uint32_t groupe; // group number + 1, 0 for an empty slot
    };
    std::vector<Case> table(cases, Case{0, 0});
    // Gives the slot of this amount, or the empty slot where it would go. The same search fills
    // the table from the entries and then looks up the lines, where an empty slot means that no
    // entry has the amount.
    const auto case_de = [&table, cases](std::int64_t centimes) {
        std::size_t i = static_cast<std::size_t>(
                            static_cast<std::uint64_t>(centimes) * 0x9e3779b97f4a7c15u >> 32) &
                        (cases - 1);
        while (table[i].groupe != 0 && table[i].centimes != centimes)
            i = (i + 1) & (cases - 1);
        return i;
    };
    jours_.resize(nombre);
    std::vector<std::uint32_t> groupe_de(nombre);
    std::vector<std::uint32_t> debut_groupe(1, 0);
    for (std::size_t i = 0; i < nombre; ++i) {
        const Fiche& fiche = fiches[i];
        jours_[i] = TDate(fiche.Date_Op).Julian();
        const std::int64_t centimes = en_centimes(fiche.montant);
        // Card entries are kept whatever their amount, since a deferred debit is the sum of
        // several. They enter by rising number, the order place_carte searches in.
        if (fiche.mode_paiement.type == TYPE_CB)
            cartes_.push_back(
                {static_cast<int>(i) + 1, fiche.Date_Op, fiche.Date_Marquage, fiche.montant});
        const std::size_t c = case_de(centimes);
        if (table[c].groupe == 0) {
            table[c] = {centimes, static_cast<std::uint32_t>(debut_groupe.size())};
            debut_groupe.push_back(0);
        }
        groupe_de[i] = table[c].groupe - 1;
        // The field groupe is the group number plus one, so the count of group g lands at g + 1
        // and the sums below turn counts into starts. Amounts A B A C A count 0, 3, 1, 1 and
        // become 0, 3, 4, 5: group A takes places 0 to 2 of ordre, B place 3, C place 4.
        ++debut_groupe[table[c].groupe];
    }
    for (std::size_t g = 1; g < debut_groupe.size(); ++g)
        debut_groupe[g] += debut_groupe[g - 1];
    // Each group's entries by date, then number.
    std::vector<std::uint32_t> ordre(nombre);
    {
        // A copy of the starts moves on as each group fills, leaving debut_groupe intact for the
        // searches below. Entries are placed by rising number within their group.
        std::vector<std::uint32_t> place(debut_groupe.begin(), debut_groupe.end() - 1);
        for (std::size_t i = 0; i < nombre; ++i)
            ordre[place[groupe_de[i]]++] = static_cast<std::uint32_t>(i);
    }
    groupe_de = std::vector<std::uint32_t>();
    const auto plus_tot = [this](std::uint32_t a, std::uint32_t b) {
        return jours_[a] != jours_[b] ? jours_[a] < jours_[b] : a < b;
    };
    for (std::size_t g = 0; g + 1 < debut_groupe.size(); ++g) {
        const auto debut = ordre.begin() + static_cast<std::ptrdiff_t>(debut_groupe[g]);
        const auto fin = ordre.begin() + static_cast<std::ptrdiff_t>(debut_groupe[g + 1]);
        // An account kept in date order passes the test, and the sort is then spared. The order is
        // required by the lower_bound on the days further down.
        if (!std::is_sorted(debut, fin, plus_tot)) std::sort(debut, fin, plus_tot);
    }
    // Each line's entries in its window: closest date first; at the same distance the entry
    // dated before the line, then the lower number.
    std::vector<bool> nommee(nombre, false);
    std::vector<std::pair<int, int>> proches; // (entry's day less the line's, entry's number)
    for (std::size_t k = 0; k < total; ++k) {
        const Ligne_releve& ligne = releve.lignes[k];
        const Case& trouvee = table[case_de(en_centimes(ligne.montant))];
        if (trouvee.groupe != 0) {
            const std::uint32_t jour = ligne.Date_Op.Julian();
            // The days are unsigned: without the test, a day smaller than the window would wrap
            // round to a huge number and no entry would be found.
            const std::uint32_t premier = jour > ECART_MAX_JOURS ? jour - ECART_MAX_JOURS : 0;
            const auto fin =
                ordre.begin() + static_cast<std::ptrdiff_t>(debut_groupe[trouvee.groupe]);
            proches.clear();
            for (auto place = std::lower_bound(
                     ordre.begin() + static_cast<std::ptrdiff_t>(debut_groupe[trouvee.groupe - 1]),
                     fin, premier,
                     [this](std::uint32_t i, std::uint32_t j) { return jours_[i] < j; });
                 place != fin && jours_[*place] <= jour + ECART_MAX_JOURS; ++place) {
                const Mode_Paiement mode = fiches[*place].mode_paiement;
                // A line with a cheque number accepts only a cheque of that number; a line without
                // one accepts any payment type of the same amount.
                if (ligne.numero_chq != 0 &&
                    (mode.type != TYPE_CHEQUE || mode.numero_chq != ligne.numero_chq))
                    continue;
                proches.emplace_back(static_cast<int>(static_cast<long>(jours_[*place]) - jour),
                                     static_cast<int>(*place) + 1);
                nommee[*place] = true;
            }
            if (proches.size() > 1)
                std::sort(proches.begin(), proches.end(),
                          [](const std::pair<int, int>& a, const std::pair<int, int>& b) {
                              // Differences of +1, -1, 0 and +2 days come out as 0, -1, +1, +2.
                              // For equal distances the pair comparison puts the negative
                              // difference first, then the lower entry number.
                              if (std::abs(a.first) != std::abs(b.first))
                                  return std::abs(a.first) < std::abs(b.first);
                              return a < b;
                          });
            for (const std::pair<int, int>& proche : proches)
                numeros_.push_back(static_cast<std::int16_t>(proche.second));
            if (!proches.empty()) {
                avec_[k / 64] |= std::uint64_t{1} << (k % 64);
                debuts_.push_back(static_cast<std::uint32_t>(numeros_.size()));
            }
        }
    }
    for (std::size_t m = 1; m < avec_.size(); ++m)
        avant_[m] = avant_[m - 1] + static_cast<std::uint32_t>(__builtin_popcountll(avec_[m - 1]));
    debuts_.shrink_to_fit();
    const std::size_t nommees =
        static_cast<std::size_t>(std::count(nommee.begin(), nommee.end(), true));
    numeros_fiches_.reserve(nommees);
    fiches_.reserve(nommees);
    for (std::size_t i = 0; i < nombre; ++i) {
        if (!nommee[i]) continue;
        // Copied by rising number, the order place_fiche and marque search in. Entries that no
        // line may be are dropped with the local array.
        numeros_fiches_.push_back(static_cast<std::int16_t>(i + 1));
        fiches_.push_back(fiches[i]);
    }
    numeros_.shrink_to_fit();
    cartes_.shrink_to_fit();
    return true;
}

std::size_t Correspondances::place_fiche(int numero) const {
    const auto place = std::lower_bound(numeros_fiches_.begin(), numeros_fiches_.end(), numero);
    // Only entries named by some line have a copy here; any other number, even one that exists in
    // the account, throws.
    if (place == numeros_fiches_.end() || *place != numero)
        throw std::out_of_range("Correspondances::fiche");
    return static_cast<std::size_t>(place - numeros_fiches_.begin());
}

std::vector<int> Correspondances::libres(int k) const {
    std::vector<int> numeros;
    // The mark is read from the copy, which marque updates, so an entry marked since the account
    // was read is no longer free. The order of preference of the line is kept.
    for (const int numero : de_la_ligne(k))
        if (!est_marquee(fiche(numero))) numeros.push_back(numero);
    return numeros;
}

std::vector<int> Correspondances::deja_marquees(int k) const {
    std::vector<int> numeros;
    // An entry already taken for a line is left out, so that one marked entry cannot account for
    // two equal lines.
    for (const int numero : de_la_ligne(k))
        if (est_marquee(fiche(numero)) && prises_.count(numero) == 0) numeros.push_back(numero);
    return numeros;
}

bool Correspondances::reclame(int k, const Fiche_traitee* traitee, bool confirmee) {
    for (const int numero : deja_marquees(k)) {
        const Fiche& lue = fiche(numero);
        // Without a trace in the companion file, the first marked entry not yet taken is accepted.
        // With one, both its operation date and its marking date must agree, so another entry of
        // the same amount is not mistaken for it. The entry is taken at once, which makes the
        // order in which lines are claimed matter.
        if (traitee == nullptr || (TDate(lue.Date_Op).Julian() == traitee->jour_op &&
                                   TDate(lue.Date_Marquage).Julian() == traitee->jour_marquage)) {
            prises_.insert(numero);
            return true;
        }
    }
    // A deferred card debit whose entries are all marked on its date: its walk was stopped
    // once they were, before the line was said done.
    Debit_differe differe_fait;
    if (traitee != nullptr && releve_ != nullptr && differe(*releve_, k, differe_fait) &&
        std::all_of(differe_fait.numeros.begin(), differe_fait.numeros.end(),
                    [this](int numero) { return carte_marquee(numero); }))
        return true;
    // No entry bears the line out any more, so the confirmation read from the companion file
    // decides alone.
    return confirmee;
}

void Correspondances::prend(int numero) {
    prises_.insert(numero);
}

void Correspondances::marque(int numero, const TDate& date) {
    const auto trouve = std::lower_bound(numeros_fiches_.begin(), numeros_fiches_.end(), numero);
    if (trouve != numeros_fiches_.end() && *trouve == numero)
        fiches_[static_cast<std::size_t>(trouve - numeros_fiches_.begin())].Date_Marquage = date;
    // A card entry of a deferred debit may be named by no line, and a named entry need not be a
    // card: the two tables are searched separately, and an entry present in both must get the date
    // in both, or libres and carte_marquee would disagree.
    const std::size_t place = place_carte(numero);
    if (place < cartes_.size()) cartes_[place].marquage = date;
    prises_.insert(numero);
}

std::size_t Correspondances::place_carte(int numero) const {
    // Relies on cartes_ being sorted by number. The size of the table stands for "not found":
    // marque tests for it, while the at() of the other callers throws on it.
    const auto place = std::lower_bound(cartes_.begin(), cartes_.end(), numero,
                                        [](const Carte& c, int n) { return c.numero < n; });
    return place != cartes_.end() && place->numero == numero
               ? static_cast<std::size_t>(place - cartes_.begin())
               : cartes_.size();
}

bool Correspondances::carte_marquee(int numero) const {
    return cartes_.at(place_carte(numero)).marquage.Year() != ANNEE_NON_MARQUEE;
}

Correspondances::Numeros Correspondances::de_la_ligne(int k) const {
    if (k < 0 || static_cast<std::size_t>(k) >= lignes_)
        throw std::out_of_range("Correspondances::de_la_ligne");
    const std::size_t ligne = static_cast<std::size_t>(k);
    const std::uint64_t mot = avec_[ligne / 64];
    const std::uint64_t bit = std::uint64_t{1} << (ligne % 64);
    if ((mot & bit) == 0) return {nullptr, nullptr};
    // Its rank among the lines that have entries.
    const std::size_t rang =
        avant_[ligne / 64] + static_cast<std::size_t>(__builtin_popcountll(mot & (bit - 1)));
    return {numeros_.data() + debuts_[rang], numeros_.data() + debuts_[rang + 1]};
}

std::vector<int> Correspondances::sures(const Releve& releve,
                                        const std::vector<bool>& exclues) const {
    const int total = static_cast<int>(lignes_);
    std::vector<std::vector<int>> libres_de(static_cast<std::size_t>(total));
    // How many of the lines looked at may be each unmarked entry.
    std::unordered_map<int, int> lignes_par_fiche;
    for (int k = 0; k < total; ++k) {
        if (exclues[static_cast<std::size_t>(k)]) continue;
        libres_de[static_cast<std::size_t>(k)] = libres(k);
        for (const int numero : libres_de[static_cast<std::size_t>(k)])
            ++lignes_par_fiche[numero];
    }
    std::vector<int> lignes;
    for (int k = 0; k < total; ++k) {
        const std::vector<int>& numeros = libres_de[static_cast<std::size_t>(k)];
        // A marked entry not yet taken might be this line already, so its presence leaves the
        // choice open. A date in the year that stands for "not marked" is refused as well, since
        // an entry marked with it would still read as unmarked.
        if (exclues[static_cast<std::size_t>(k)] || numeros.size() != 1 ||
            lignes_par_fiche[numeros[0]] != 1 || !deja_marquees(k).empty() ||
            releve.lignes[static_cast<std::size_t>(k)].Date_Op.Year() == ANNEE_NON_MARQUEE)
            continue;
        lignes.push_back(k);
    }
    return lignes;
}

bool Correspondances::somme_cartes(std::uint32_t du, std::uint32_t au, std::int64_t centimes,
                                   std::uint32_t jour_ligne, Debit_differe& debit) const {
    std::int64_t somme = 0;
    std::vector<int> numeros;
    for (const Carte& c : cartes_) {
        // An entry marked on the line's date was marked for it by a walk stopped midway.
        const std::uint32_t jour = c.date.Julian();
        // The period takes in du and leaves out au, so the first of the next month can serve as
        // the end of a month.
        if (jour < du || jour >= au ||
            (c.marquage.Year() != ANNEE_NON_MARQUEE && c.marquage.Julian() != jour_ligne))
            continue;
        somme += en_centimes(c.montant);
        numeros.push_back(c.numero);
    }
    // The sum must match to the centime: card entries of -20.00 and -35.50 answer a line of
    // -55.50. debit is filled on success alone, so differe can try a second period after a first
    // one failed.
    if (numeros.empty() || somme != centimes) return false;
    debit.numeros = std::move(numeros);
    return true;
}

bool Correspondances::differe(const Releve& releve, int k, Debit_differe& debit) const {
    const Ligne_releve& ligne = releve.lignes.at(static_cast<std::size_t>(k));
    const std::int64_t centimes = en_centimes(ligne.montant);
    // A deferred debit takes money out, so a credit or a zero line is ruled out at once.
    if (centimes >= 0 || cartes_.empty()) return false;
    // The calendar month before the line's.
    const unsigned mois = ligne.Date_Op.Month();
    const unsigned annee = ligne.Date_Op.Year();
    // January goes back to December of the year before: a line of 5 January 2024 is tried with the
    // entries from 1 December 2023 up to, but not including, 1 January 2024.
    const unsigned mois_avant = mois == 1 ? 12 : mois - 1;
    const unsigned annee_avant = mois == 1 ? annee - 1 : annee;
    const TDate premier(1, mois_avant, annee_avant);
    const TDate suivant(1, mois, annee);
    if (premier.IsValid() && suivant.IsValid() &&
        somme_cartes(premier.Julian(), suivant.Julian(), centimes, ligne.Date_Op.Julian(), debit)) {
        debit.du = premier;
        // Steps down from 31 to the first date that exists, 28 for February 2023. It ends because
        // the first of that month was found valid above.
        unsigned dernier = 31;
        while (!TDate(dernier, mois_avant, annee_avant).IsValid())
            --dernier;
        debit.au = TDate(dernier, mois_avant, annee_avant);
        return true;
    }
    // The days since the previous line of the same label.
    for (int j = k - 1; j >= 0; --j) {
        const Ligne_releve& avant = releve.lignes[static_cast<std::size_t>(j)];
        if (libelle_de(releve, avant) != libelle_de(releve, ligne) ||
            !(avant.Date_Op < ligne.Date_Op))
            continue;
        if (!somme_cartes(avant.Date_Op.Julian(), ligne.Date_Op.Julian(), centimes,
                          ligne.Date_Op.Julian(), debit))
            return false;
        debit.du = avant.Date_Op;
        // The period shown ends on the date of the last card entry counted, not on the eve of the
        // line.
        debit.au = cartes_.at(place_carte(debit.numeros.back())).date;
        return true;
    }
    return false;
}

void Correspondances::insere(const Fiche& fiche) {
    // Where Ajout_fiche puts it: after the last entry, back past those dated after it.
    const std::uint32_t jour = TDate(fiche.Date_Op).Julian();
    std::size_t place = jours_.size();
    // The strict comparison puts the new entry after those of its own day, and the place must
    // agree with the one it takes in the file: among days 10, 12, 12, 15 a new 12 becomes entry 4
    // and the former entry 4 becomes 5.
    while (place > 0 && jour < jours_[place - 1])
        --place;
    jours_.insert(jours_.begin() + static_cast<std::ptrdiff_t>(place), jour);
    const int numero = static_cast<int>(place) + 1;
    // Numbers from the new one up move by one in every table, or they would name the neighbouring
    // entry. The shift keeps their order, so the binary searches still work. The new entry itself
    // is added to jours_ alone and becomes no line's candidate.
    const auto decale = [numero](int n) { return n >= numero ? n + 1 : n; };
    for (std::int16_t& n : numeros_)
        n = static_cast<std::int16_t>(decale(n));
    for (std::int16_t& n : numeros_fiches_)
        n = static_cast<std::int16_t>(decale(n));
    // The set is rebuilt because its elements cannot be changed in place.
    std::unordered_set<int> prises;
    for (const int n : prises_)
        prises.insert(decale(n));
    prises_ = std::move(prises);
    for (Carte& c : cartes_)
        c.numero = decale(c.numero);
}

bool commence_de_meme(const char* libelle1, const char* libelle2) {
    const std::string a = forme_comparee(libelle1, LONG_LIBELLE + 1);
    const std::string b = forme_comparee(libelle2, LONG_LIBELLE + 1);
    if (a.size() < LONG_COMPARAISON_MIN || b.size() < LONG_COMPARAISON_MIN) return false;
    // The shorter form sets the length, up to the limit: forms of 5 and 20 characters are compared
    // on 5, forms of 15 and 20 on 12.
    const std::size_t n = std::min({LONG_COMPARAISON, a.size(), b.size()});
    return a.compare(0, n, b, 0, n) == 0;
}

std::string code_propose(const ctxt& contexte, const std::string& libelle) {
    char cherche[LONG_LIBELLE + 1];
    std::snprintf(cherche, sizeof cherche, "%s", libelle.c_str());
    Lecteur_fiches lecteur(contexte.nom_fichier, true);
    // From the newest entry back, so the latest use of a similar label wins. An entry that cannot
    // be read, or whose code the codes file does not hold, is passed over and the search goes on;
    // an empty text means none was found.
    for (int numero = contexte.suivant - 1; numero >= 1; --numero) {
        const Fiche* fiche = lecteur.fiche(numero);
        if (fiche == nullptr) continue;
        if (!commence_de_meme(fiche->libelle, cherche)) continue;
        char code[LONG_CODE + 1];
        std::memcpy(code, fiche->code, LONG_CODE);
        code[LONG_CODE] = '\0';
        if (Code_bon(contexte.nom_fich_code, contexte.nb_code, code) == 0) return code;
    }
    return std::string();
}

Fiche fiche_de_ligne(const Releve& releve, const Ligne_releve& ligne, const char* code) {
    // Starting from zeros leaves zero bytes after the label, the form a record stores.
    Fiche fiche{};
    fiche.Date_Op = ligne.Date_Op;
    fiche.mode_paiement.type = ligne.type;
    fiche.mode_paiement.numero_chq = ligne.type == TYPE_CHEQUE ? ligne.numero_chq : 0;
    const std::string_view libelle = libelle_de(releve, ligne);
    // The label is a view with no zero byte at its end, so its length has to be given, cut to what
    // the field holds.
    std::snprintf(fiche.libelle, sizeof fiche.libelle, "%.*s",
                  static_cast<int>(std::min<std::size_t>(LONG_LIBELLE, libelle.size())),
                  libelle.data());
    fiche.montant = ligne.montant;
    std::snprintf(fiche.code, sizeof fiche.code, "%-*.*s", LONG_CODE, LONG_CODE, code);
    // Marked from the start with the bank's own date, which makes enregistre_fiche move the bank
    // balance as well as the real one.
    fiche.Date_Marquage = ligne.Date_Op;
    return fiche;
}

Issue_ligne marque_fiche(pctxt contexte, int numero, Fiche& fiche, const TDate& date,
                         const Ajout_compagnon* compagnon) {
    if (est_marquee(fiche)) return Issue_ligne::deja_marquee;
    if (!date.IsValid() || date.Year() == ANNEE_NON_MARQUEE) return Issue_ligne::date_1970;
    // The mark is tried on a copy and fiche takes it only after the write, so on any refusal the
    // caller's entry is as it was.
    Fiche marquage = fiche;
    marquage.Date_Marquage = date;
    // As MARQUAGE records it: the entry and the bank balance together.
    const int marque = Marque_fiche(contexte, numero, marquage, compagnon);
    if (marque == -2) return Issue_ligne::solde_hors_limite;
    if (marque != 0) return Issue_ligne::non_ecrite;
    fiche = marquage;
    return Issue_ligne::faite;
}

Issue_ligne enregistre_fiche(pctxt contexte, const Fiche& fiche, const Ajout_compagnon* compagnon) {
    if (contexte->suivant >= SUIVANT_MAX) return Issue_ligne::fichier_plein;
    if (contexte->suivant < 1) return Issue_ligne::entete_endommage;
    // Both sums are checked before anything is added or written, the bank balance only for an
    // entry already marked, as it is the only kind that moves it.
    if (!somme_exacte(contexte->solde_reel, fiche.montant) ||
        (est_marquee(fiche) && !somme_exacte(contexte->solde_banque, fiche.montant)))
        return Issue_ligne::solde_hors_limite;
    // The entry in date order, its count and the balances, recorded together.
    ctxt apres = *contexte;
    apres.solde_reel += TMontant(fiche.montant);
    if (est_marquee(fiche)) apres.solde_banque += TMontant(fiche.montant);
    if (Ajout_fiche(apres, fiche, compagnon) != 0) return Issue_ligne::non_ecrite;
    *contexte = apres;
    return Issue_ligne::faite;
}
