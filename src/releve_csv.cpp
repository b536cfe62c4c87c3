// CSV statements, read here: a header line naming the columns, found among the first lines
// of the file (an account number, a download date or a balance may stand above it), then one
// line per operation. The separator (";", "," or a tab) is the one that makes the header's
// columns; a field may be quoted with '"', a doubled "" standing for one, and a quoted label
// may run over several lines. The file is UTF-8 (with or without BOM) when it is well-formed
// UTF-8, otherwise Windows-1252 or Latin-9.
//
// Columns are told by their names, case, accents and blanks ignored: the date (the
// operation's date first, the value date only when there is no other), the labels (the
// longest text of a line is kept), and one signed amount or a debit and a credit column. A
// header whose columns cannot be told is looked up in the layouts file, where the columns
// chosen by hand are kept, one line per header: the five column numbers (from 1, 0 for none),
// a tab, the header line as written.
#include "releve.h"

#include "cp437.h"
#include "fct_base.h"
#include "fichiers.h"
#include "libelle.h"
#include "tailles.h"
#include "textes.h"
#include "type_def.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int LIGNES_AVANT_ENTETE = 30;
// A quoted field runs over at most this many bytes; a quote not closed by then is a quote.
constexpr std::size_t LONG_CHAMP_CITE = 2048;
// Columns kept of a line; those after them are not read.
constexpr std::size_t COLONNES_MAX = 64;
const char SEPARATEURS[] = {';', ',', '\t'};

bool chiffre(char c) {
    return c >= '0' && c <= '9';
}

// The columns as the reader uses them: those told by name, or those chosen by hand.
struct Colonnes {
    int date = -1;
    std::vector<int> libelles;
    int montant = -1;
    int debit = -1;
    int credit = -1;
    bool connues() const { return date >= 0 && (montant >= 0 || debit >= 0 || credit >= 0); }
};

// Latin-9 writes the euro sign, OE and oe where Windows-1252 has the currency sign and two
// fractions, which no bank label holds: those bytes are read as Latin-9's.
bool en_latin9(char c) {
    return c == '\xa4' || c == '\xbc' || c == '\xbd';
}

void en_cp1252(std::string& champ) {
    for (char& c : champ) {
        const unsigned char octet = static_cast<unsigned char>(c);
        if (octet == 0xa4) c = '\x80';
        if (octet == 0xbc) c = '\x8c';
        if (octet == 0xbd) c = '\x9c';
    }
}

// The lines of the file from `debut`, each split at the separator, quotes honoured.
class Decoupeur {
  public:
    // `latin`: the fields are made Windows-1252 from Latin-9 (en_cp1252).
    Decoupeur(std::string_view octets, std::size_t debut, int ligne, char separateur, bool latin)
        : o_(octets), pos_(debut), ligne_(ligne), separateur_(separateur), latin_(latin),
          copies_(COLONNES_MAX) {}

    // The next line's fields in `champs`, its first line number in `ligne`; false at the end.
    // A field is a view of the file, or of a copy held here when it was quoted or made
    // Windows-1252: valid until the next line is asked.
    bool suivante(std::vector<std::string_view>& champs, int& ligne) {
        champs.clear();
        if (pos_ >= o_.size()) return false;
        ligne = ligne_;
        for (std::size_t n = 0;; ++n) {
            const Champ champ = lit_champ(n < COLONNES_MAX ? copies_[n] : reste_);
            if (n < COLONNES_MAX) champs.push_back(champ.texte);
            if (champ.fin_de_ligne) return true;
        }
    }

  private:
    // The closing quote of a quoted field opened before `i`, npos when there is none near.
    std::size_t fin_citation(std::size_t i) const {
        const std::size_t limite = std::min(o_.size(), i + LONG_CHAMP_CITE);
        while (i < limite) {
            if (o_[i] == '"') {
                if (i + 1 < o_.size() && o_[i + 1] == '"') {
                    i += 2;
                    continue;
                }
                return i;
            }
            ++i;
        }
        return std::string::npos;
    }

    // The first separator or line end from `i`, the file's size when there is none; eight
    // bytes at a time while none of them is one.
    std::size_t fin_de_champ(std::size_t i) const {
        constexpr std::uint64_t UNS = 0x0101010101010101u;
        constexpr std::uint64_t HAUTS = 0x8080808080808080u;
        const std::uint64_t separateurs = UNS * static_cast<unsigned char>(separateur_);
        const std::uint64_t fins = UNS * static_cast<unsigned char>('\n');
        for (; i + 8 <= o_.size(); i += 8) {
            std::uint64_t mot;
            std::memcpy(&mot, o_.data() + i, 8);
            const std::uint64_t a = mot ^ separateurs;
            const std::uint64_t b = mot ^ fins;
            if ((((a - UNS) & ~a) | ((b - UNS) & ~b)) & HAUTS) break;
        }
        while (i < o_.size() && o_[i] != separateur_ && o_[i] != '\n')
            ++i;
        return i;
    }

    // A field, and whether it ends its line (or the file).
    struct Champ {
        std::string_view texte;
        bool fin_de_ligne;
    };

    // One field, copied into `copie` when it cannot be a view of the file.
    Champ lit_champ(std::string& copie) {
        std::string_view champ;
        bool copiee = false;
        if (pos_ < o_.size() && o_[pos_] == '"') {
            const std::size_t fin = fin_citation(pos_ + 1);
            if (fin != std::string::npos) {
                copie.clear();
                for (std::size_t i = pos_ + 1; i < fin; ++i) {
                    if (o_[i] == '\n') ++ligne_;
                    copie.push_back(o_[i]);
                    if (o_[i] == '"') ++i;
                }
                pos_ = fin + 1;
                copiee = true;
            }
        }
        const std::size_t debut = pos_;
        pos_ = fin_de_champ(pos_);
        std::string_view brut = o_.substr(debut, pos_ - debut);
        if (!copiee && latin_ &&
            std::any_of(brut.begin(), brut.end(), [](char c) { return en_latin9(c); })) {
            copie.clear();
            copiee = true;
        }
        if (copiee) {
            copie.append(brut);
            if (!copie.empty() && copie.back() == '\r') copie.pop_back();
            if (latin_) en_cp1252(copie);
            champ = copie;
        } else {
            if (!brut.empty() && brut.back() == '\r') brut.remove_suffix(1);
            champ = brut;
        }
        if (pos_ >= o_.size()) return {champ, true};
        const bool fin_de_ligne = o_[pos_] == '\n';
        if (fin_de_ligne) ++ligne_;
        ++pos_;
        return {champ, fin_de_ligne};
    }

    std::string_view o_;
    std::size_t pos_;
    int ligne_;
    char separateur_;
    bool latin_;
    std::vector<std::string> copies_; // one per column kept, never moved
    std::string reste_;               // the columns after them
};

// A column's name as compared: upper case, no accent, letters and digits only.
std::string nom_compare(const std::string& champ, bool utf8) {
    const std::string texte = libelle_cp437(champ, utf8);
    std::string nom;
    for (char c : forme_comparee(texte.c_str(), texte.size()))
        if ((c >= 'A' && c <= 'Z') || chiffre(c)) nom.push_back(c);
    return nom;
}

bool contient(const std::string& texte, const char* motif) {
    return texte.find(motif) != std::string::npos;
}

bool commence(const std::string& texte, const char* debut) {
    return texte.rfind(debut, 0) == 0;
}

// The columns the names of a header tell.
Colonnes colonnes_nommees(const std::vector<std::string>& champs, bool utf8) {
    Colonnes colonnes;
    int rang_date = 0;
    std::size_t nombre = 0;
    for (const std::string& champ : champs) {
        const int k = static_cast<int>(nombre++);
        const std::string nom = nom_compare(champ, utf8);
        if (contient(nom, "SOLDE") || contient(nom, "BALANCE") || contient(nom, "COMPTE") ||
            contient(nom, "ACCOUNT"))
            continue;
        if (commence(nom, "DATE")) {
            // The operation's date before any other, the value date after every other.
            const int rang = contient(nom, "VAL") ? 1 : contient(nom, "OP") ? 3 : 2;
            if (rang > rang_date) {
                rang_date = rang;
                colonnes.date = k;
            }
        } else if (contient(nom, "LIBELLE") || contient(nom, "LABEL") ||
                   contient(nom, "INTITULE") || contient(nom, "DESCRIPTION") ||
                   contient(nom, "DESIGNATION")) {
            colonnes.libelles.push_back(k);
        } else if (commence(nom, "MONTANT") || commence(nom, "AMOUNT")) {
            if (colonnes.montant < 0) colonnes.montant = k;
        } else if (commence(nom, "DEBIT")) {
            if (colonnes.debit < 0) colonnes.debit = k;
        } else if (commence(nom, "CREDIT")) {
            if (colonnes.credit < 0) colonnes.credit = k;
        }
    }
    return colonnes;
}

// The fields of one line split at `separateur`, quotes honoured within the line; an empty
// line is one empty field.
std::vector<std::string> champs_de(const std::string& ligne, char separateur) {
    std::vector<std::string_view> vues;
    Decoupeur decoupeur(ligne, 0, 1, separateur, false);
    int numero = 0;
    if (!decoupeur.suivante(vues, numero)) return std::vector<std::string>(1);
    return std::vector<std::string>(vues.begin(), vues.end());
}

// The text without the blanks around it, as a view of it.
std::string_view sans_blancs(std::string_view texte) {
    const auto blanc = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!texte.empty() && blanc(texte.front()))
        texte.remove_prefix(1);
    while (!texte.empty() && blanc(texte.back()))
        texte.remove_suffix(1);
    return texte;
}

// A date of a line: dd/mm/yyyy, dd/mm/yy (day first always; "-" or "." may stand for "/"),
// or yyyy-mm-dd, a time after it ignored. false when it is none of them.
bool lit_date(std::string_view champ, long& annee, int& mois, int& jour) {
    std::string_view texte = sans_blancs(champ);
    std::size_t fin = 0;
    while (fin < texte.size() && texte[fin] != ' ' && texte[fin] != 'T')
        ++fin;
    texte = texte.substr(0, fin);
    long nombres[3] = {0, 0, 0};
    std::size_t longueurs[3] = {0, 0, 0};
    std::size_t n = 0;
    for (std::size_t i = 0; i < texte.size(); ++i) {
        const char c = texte[i];
        if (chiffre(c)) {
            if (++longueurs[n] > 4) return false;
            nombres[n] = nombres[n] * 10 + (c - '0');
        } else if ((c == '/' || c == '-' || c == '.') && n < 2 && longueurs[n] > 0) {
            ++n;
        } else {
            return false;
        }
    }
    if (n != 2 || longueurs[2] == 0) return false;
    if (longueurs[0] == 4) {
        if (longueurs[1] > 2 || longueurs[2] > 2) return false;
        annee = nombres[0];
        mois = static_cast<int>(nombres[1]);
        jour = static_cast<int>(nombres[2]);
    } else {
        if (longueurs[0] > 2 || longueurs[1] > 2 || (longueurs[2] != 2 && longueurs[2] != 4))
            return false;
        jour = static_cast<int>(nombres[0]);
        mois = static_cast<int>(nombres[1]);
        annee = longueurs[2] == 4 ? nombres[2]
                : nombres[2] < 69 ? 2000 + nombres[2]
                                  : 1900 + nombres[2];
    }
    return date_du_calendrier(annee, mois, jour);
}

// An amount of a line: decimal comma or point, thousands grouped by blanks, non-breaking
// spaces or points, a currency after it ("EUR", "E", the euro sign) ignored. Empty text is
// none; any other word after it ("CR", "DB") makes it unreadable rather than misread.
bool lit_montant(std::string_view champ, TMontant& montant) {
    std::string_view texte = sans_blancs(champ);
    const std::size_t n = texte.size();
    if (n >= 3 && texte.compare(n - 3, 3, "\xe2\x82\xac") == 0) {
        texte.remove_suffix(3);
    } else if (n >= 1 && texte[n - 1] == '\x80') {
        texte.remove_suffix(1);
    } else {
        std::size_t debut = n;
        while (debut > 0 && majuscule(texte[debut - 1]) >= 'A' &&
               majuscule(texte[debut - 1]) <= 'Z')
            --debut;
        const std::string_view mot = texte.substr(debut);
        if (egal_sans_casse(mot, "EUR") || egal_sans_casse(mot, "EUROS") ||
            egal_sans_casse(mot, "E"))
            texte = texte.substr(0, debut);
    }
    texte = sans_blancs(texte);
    return !texte.empty() && lit_montant_releve(texte, true, montant);
}

TMontant absolu(const TMontant& m) {
    return m < TMontant(0, 0) ? -m : m;
}

// A balance given by a line above the header ("Solde au 18/12/19 : 13,37 EUR"): its amount
// after the last ':', or in its last field that reads as one, and a date in it when there is.
void lit_solde(const std::string& ligne, char separateur, bool utf8, Releve& releve) {
    if (!contient(nom_compare(ligne, utf8), "SOLDE")) return;
    std::vector<std::string> champs = champs_de(ligne, separateur);
    std::vector<std::string> morceaux;
    for (const std::string& champ : champs) {
        std::size_t debut = 0;
        for (std::size_t i = 0; i <= champ.size(); ++i) {
            if (i < champ.size() && champ[i] != ':' && champ[i] != ' ') continue;
            if (i > debut) morceaux.push_back(champ.substr(debut, i - debut));
            debut = i + 1;
        }
    }
    TDate date(0, 0, 0);
    for (const std::string& morceau : morceaux) {
        long annee = 0;
        int mois = 0;
        int jour = 0;
        if (!date.IsValid() && lit_date(morceau, annee, mois, jour) &&
            annee >= static_cast<long>(ANNEE_MIN_SAISIE) &&
            annee <= static_cast<long>(ANNEE_MAX_SAISIE))
            date = TDate(static_cast<unsigned>(jour), static_cast<unsigned>(mois),
                         static_cast<unsigned>(annee));
    }
    const std::size_t deux_points = ligne.rfind(':');
    TMontant solde;
    bool lu = deux_points != std::string::npos &&
              lit_montant(champs_de(ligne.substr(deux_points + 1), separateur)[0], solde);
    for (std::size_t i = champs.size(); i > 0 && !lu; --i)
        lu = lit_montant(champs[i - 1], solde);
    if (!lu) return;
    releve.solde_donne = true;
    releve.solde_final = solde;
    releve.date_solde = date;
}

// The columns kept for `entete` in the layouts file, if any.
bool disposition_retenue(const std::string& dispositions, const std::string& entete,
                         Colonnes& colonnes) {
    std::size_t debut = 0;
    while (debut < dispositions.size()) {
        std::size_t fin = dispositions.find('\n', debut);
        if (fin == std::string::npos) fin = dispositions.size();
        std::string ligne = dispositions.substr(debut, fin - debut);
        debut = fin + 1;
        if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
        const std::size_t tab = ligne.find('\t');
        if (tab == std::string::npos || ligne.compare(tab + 1, std::string::npos, entete) != 0)
            continue;
        int n[5] = {0, 0, 0, 0, 0};
        char reste = 0;
        if (std::sscanf(ligne.substr(0, tab).c_str(), "%d %d %d %d %d%c", &n[0], &n[1], &n[2],
                        &n[3], &n[4], &reste) != 5)
            continue;
        if (std::any_of(n, n + 5,
                        [](int v) { return v < 0 || v > static_cast<int>(COLONNES_MAX); }))
            continue;
        colonnes = Colonnes{};
        colonnes.date = n[0] - 1;
        if (n[1] > 0) colonnes.libelles.push_back(n[1] - 1);
        colonnes.montant = n[2] - 1;
        colonnes.debit = n[3] - 1;
        colonnes.credit = n[4] - 1;
        if (colonnes.connues()) return true;
    }
    return false;
}

// The header found among the first lines: its line, where the lines after it begin, its
// separator and columns.
struct Entete {
    std::string ligne;
    std::size_t suite = 0;
    int numero = 0;
    char separateur = ';';
    std::vector<std::string> champs;
    Colonnes colonnes;
};

// The first lines of the file, each without its line end, with where the next one begins.
struct Ligne_brute {
    std::string texte;
    std::size_t suite;
};

std::vector<Ligne_brute> premieres_lignes(const std::string& octets, std::size_t debut) {
    std::vector<Ligne_brute> lignes;
    while (debut < octets.size() && lignes.size() < LIGNES_AVANT_ENTETE) {
        std::size_t fin = octets.find('\n', debut);
        if (fin == std::string::npos) fin = octets.size();
        std::string texte = octets.substr(debut, fin - debut);
        if (!texte.empty() && texte.back() == '\r') texte.pop_back();
        debut = fin + 1;
        lignes.push_back({std::move(texte), debut});
    }
    return lignes;
}

// Whether a line holds a field that reads as a date.
bool a_une_date(const std::vector<std::string>& champs) {
    long annee = 0;
    int mois = 0;
    int jour = 0;
    return std::any_of(champs.begin(), champs.end(), [&](const std::string& champ) {
        return lit_date(champ, annee, mois, jour);
    });
}

// The header: the first of the first lines whose names tell a date and an amount, the
// separator that gives it the most columns; else the first line of several columns followed
// by a line of as many with a date, its columns left untold. false when there is none.
bool trouve_entete(const std::vector<Ligne_brute>& lignes, bool utf8, Entete& entete) {
    for (std::size_t i = 0; i < lignes.size(); ++i) {
        bool trouve = false;
        for (const char separateur : SEPARATEURS) {
            std::vector<std::string> champs = champs_de(lignes[i].texte, separateur);
            if (trouve && champs.size() <= entete.champs.size()) continue;
            const Colonnes colonnes = colonnes_nommees(champs, utf8);
            if (!colonnes.connues()) continue;
            trouve = true;
            entete.separateur = separateur;
            entete.champs = std::move(champs);
            entete.colonnes = colonnes;
        }
        if (trouve) {
            entete.ligne = lignes[i].texte;
            entete.suite = lignes[i].suite;
            entete.numero = static_cast<int>(i) + 1;
            return true;
        }
    }
    for (std::size_t i = 0; i + 1 < lignes.size(); ++i) {
        for (const char separateur : SEPARATEURS) {
            std::vector<std::string> champs = champs_de(lignes[i].texte, separateur);
            const std::vector<std::string> suivante = champs_de(lignes[i + 1].texte, separateur);
            if (champs.size() < 2 || suivante.size() != champs.size() || a_une_date(champs) ||
                !a_une_date(suivante))
                continue;
            entete.ligne = lignes[i].texte;
            entete.suite = lignes[i].suite;
            entete.numero = static_cast<int>(i) + 1;
            entete.separateur = separateur;
            entete.champs = std::move(champs);
            return true;
        }
    }
    return false;
}

std::string_view champ(const std::vector<std::string_view>& champs, int k) {
    return k >= 0 && static_cast<std::size_t>(k) < champs.size()
               ? champs[static_cast<std::size_t>(k)]
               : std::string_view();
}

// One line of the table made a statement line, or left with why.
void lit_ligne(const std::vector<std::string_view>& champs, int numero, const Colonnes& colonnes,
               bool utf8, Releve& releve) {
    long annee = 0;
    int mois = 0;
    int jour = 0;
    const std::string_view date = sans_blancs(champ(champs, colonnes.date));
    if (date.empty()) {
        releve.refusees.push_back({numero, "sans date"});
        return;
    }
    if (!lit_date(date, annee, mois, jour)) {
        releve.refusees.push_back({numero, "date illisible"});
        return;
    }
    Ligne_releve ligne{};
    ligne.type = TYPE_AUTRE;
    std::string_view ecrit;
    const char* illisible = nullptr;
    if (colonnes.montant >= 0) {
        ecrit = sans_blancs(champ(champs, colonnes.montant));
        if (ecrit.empty())
            illisible = "sans montant";
        else if (!lit_montant(ecrit, ligne.montant))
            illisible = "montant illisible";
    } else {
        // A debit written positive or negative is a debit; a line gives one or the other.
        const std::string_view debit = sans_blancs(champ(champs, colonnes.debit));
        const std::string_view credit = sans_blancs(champ(champs, colonnes.credit));
        TMontant d(0, 0);
        TMontant c(0, 0);
        if (debit.empty() && credit.empty())
            illisible = "sans montant";
        else if ((!debit.empty() && !lit_montant(debit, d)) ||
                 (!credit.empty() && !lit_montant(credit, c)))
            illisible = "montant illisible";
        else if (!(d == TMontant(0, 0)))
            ligne.montant = -absolu(d);
        else
            ligne.montant = absolu(c);
        ecrit = d == TMontant(0, 0) ? credit : std::string_view("-");
    }
    if (illisible != nullptr) {
        releve.refusees.push_back({numero, illisible});
        return;
    }
    std::string refus = raison_du_refus(annee, ecrit, ligne.montant);
    if (!refus.empty()) {
        releve.refusees.push_back({numero, std::move(refus)});
        return;
    }
    ligne.Date_Op = TDate(static_cast<unsigned>(jour), static_cast<unsigned>(mois),
                          static_cast<unsigned>(annee));
    // The longest label column's text, each converted after the one kept so far.
    debute_ligne(releve, ligne, {});
    const std::size_t debut = releve.textes.size();
    std::size_t longueur = 0;
    for (const int k : colonnes.libelles) {
        ajoute_libelle_cp437(releve.textes, champ(champs, k), utf8);
        const std::size_t nouvelle = releve.textes.size() - debut - longueur;
        if (nouvelle > longueur) {
            releve.textes.erase(debut, longueur);
            longueur = nouvelle;
        } else {
            releve.textes.resize(debut + longueur);
        }
    }
    const std::string_view libelle = ferme_libelle(releve, ligne);
    ligne.numero_chq = cheque_selon_libelle(libelle);
    ligne.type = ligne.numero_chq != 0 ? TYPE_CHEQUE : type_selon_libelle(libelle, TYPE_AUTRE);
    releve.lignes.push_back(ligne);
}

} // namespace

int lit_releve_csv(const std::string& octets, Releve& releve, std::string& erreur,
                   const std::string& dispositions) {
    const std::size_t debut = octets.compare(0, 3, "\xef\xbb\xbf") == 0 ? 3 : 0;
    const bool utf8 = est_utf8(std::string_view(octets).substr(debut));
    const std::vector<Ligne_brute> lignes = premieres_lignes(octets, debut);
    Entete entete;
    if (!trouve_entete(lignes, utf8, entete)) {
        erreur = CP437("Ce fichier n'est pas un relevé bancaire (OFX, QIF ou CSV)");
        return -1;
    }
    if (!entete.colonnes.connues() &&
        !disposition_retenue(dispositions, entete.ligne, entete.colonnes)) {
        releve.entete = entete.ligne;
        for (const std::string& nom : entete.champs)
            releve.colonnes.push_back(libelle_cp437(nom, utf8));
        erreur = CP437("Colonnes du relevé CSV inconnues");
        return -2;
    }
    for (int i = 0; i + 1 < entete.numero; ++i)
        lit_solde(lignes[static_cast<std::size_t>(i)].texte, entete.separateur, utf8, releve);

    // Latin-9's bytes looked for once in the whole file, most files holding none.
    const std::string_view table =
        std::string_view(octets).substr(std::min(entete.suite, octets.size()));
    const bool latin = !utf8 && (table.find('\xa4') != std::string_view::npos ||
                                 table.find('\xbc') != std::string_view::npos ||
                                 table.find('\xbd') != std::string_view::npos);
    Decoupeur decoupeur(octets, entete.suite, entete.numero + 1, entete.separateur, latin);
    releve.lignes.reserve(compte_octet(table, '\n') + 1);
    std::vector<std::string_view> champs;
    int numero = 0;
    while (decoupeur.suivante(champs, numero)) {
        // A blank line, in the table or after it, is no line.
        if (std::all_of(champs.begin(), champs.end(),
                        [](std::string_view c) { return sans_blancs(c).empty(); }))
            continue;
        // More fields than the header names: a decimal comma unquoted in a file separated by
        // commas, whose amount would be misread.
        if (std::any_of(champs.begin() + static_cast<std::ptrdiff_t>(
                                             std::min(champs.size(), entete.champs.size())),
                        champs.end(), [](std::string_view c) { return !sans_blancs(c).empty(); })) {
            releve.refusees.push_back({numero, "colonnes en trop"});
            continue;
        }
        lit_ligne(champs, numero, entete.colonnes, utf8, releve);
    }
    return 0;
}

bool retiens_disposition(const char* nom, const std::string& entete, const Colonnes_csv& colonnes) {
    std::string anciennes;
    if (!lit_fichier(nom, anciennes, TAILLE_MAX_DISPOSITIONS)) anciennes.clear();
    std::string texte;
    std::size_t debut = 0;
    while (debut < anciennes.size()) {
        std::size_t fin = anciennes.find('\n', debut);
        if (fin == std::string::npos) fin = anciennes.size();
        std::string ligne = anciennes.substr(debut, fin - debut);
        debut = fin + 1;
        if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
        const std::size_t tab = ligne.find('\t');
        if (ligne.empty() ||
            (tab != std::string::npos && ligne.compare(tab + 1, std::string::npos, entete) == 0))
            continue;
        texte += ligne + "\r\n";
    }
    char numeros[64];
    std::snprintf(numeros, sizeof numeros, "%d %d %d %d %d\t", colonnes.date + 1,
                  colonnes.libelle + 1, colonnes.montant + 1, colonnes.debit + 1,
                  colonnes.credit + 1);
    texte += numeros + entete + "\r\n";
    return remplace_fichier(nom, texte.data(), texte.size());
}
