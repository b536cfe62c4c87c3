// Account files written out for other programs. Each header is checked against the size of its
// file, then every entry is read a block at a time and checked, so that a damaged file gives no
// output at all; the files are then read again, and the text sent as it is made, in blocks: the
// whole text is never held. Each byte of text is appended once, from tables and caches: the
// names of the codes, the dates met last, the UTF-8 of each code page 437 byte.
#include "export.h"

#include "cp437.h"
#include "fct_base.h"
#include "fichiers.h"
#include "somme.h"
#include "tailles.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <ostream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t LARGEUR_COMPTES = 36; // column where a journal amount starts
constexpr std::size_t LARGEUR_MONTANT = 14;
// Text is handed to the stream in blocks of about this size.
constexpr std::size_t TAILLE_BLOC = 65536;
// Room past a block for the text of one entry, which is far shorter.
constexpr std::size_t MARGE_BLOC = 8192;

// The names the payment type codes stand for, without the padding of the TYPE column.
const char* nom_type(unsigned char type) {
    static const char* const noms[] = {"CHEQUE", "CB.", "PREL.", "VIR.", "TIP", "AUTRE"};
    if (type < TYPE_CHEQUE || type > TYPE_AUTRE) return nullptr;
    return noms[type - TYPE_CHEQUE];
}

// The UTF-8 of each code page 437 byte.
struct Utf8 {
    unsigned char longueur;
    char octets[3];
};

const std::array<Utf8, 256>& table_utf8() {
    static const std::array<Utf8, 256> table = [] {
        std::array<Utf8, 256> t{};
        for (int octet = 1; octet < 256; ++octet) {
            const char c = static_cast<char>(octet);
            const std::string texte = cp437_vers_utf8(&c, 1);
            t[static_cast<std::size_t>(octet)].longueur =
                static_cast<unsigned char>(std::min<std::size_t>(texte.size(), 3));
            std::memcpy(t[static_cast<std::size_t>(octet)].octets, texte.data(),
                        t[static_cast<std::size_t>(octet)].longueur);
        }
        return t;
    }();
    return table;
}

// The bytes of a stored text up to its terminator, at most `taille`.
std::size_t longueur_texte(const char* octets, std::size_t taille) {
    const void* fin = std::memchr(octets, '\0', taille);
    return fin == nullptr ? taille
                          : static_cast<std::size_t>(static_cast<const char*>(fin) - octets);
}

// The text being made, handed to the stream a block at a time. A piece that would not fit
// sends what is held first, so the buffer is never passed.
class Texte {
  public:
    explicit Texte(std::ostream& sortie)
        : sortie_(sortie), table_(table_utf8()), tampon_(TAILLE_BLOC + MARGE_BLOC) {}

    void ajoute(char c) {
        if (taille_ == tampon_.size()) envoie();
        tampon_[taille_++] = c;
    }
    void ajoute(const char* octets, std::size_t nombre) {
        if (nombre > tampon_.size() - taille_) envoie();
        if (nombre > tampon_.size()) {
            ecrit(octets, nombre);
            return;
        }
        std::memcpy(tampon_.data() + taille_, octets, nombre);
        taille_ += nombre;
    }
    void ajoute(const char* texte) { ajoute(texte, std::strlen(texte)); }
    void ajoute(const std::string& texte) { ajoute(texte.data(), texte.size()); }
    void blancs(std::size_t nombre) {
        if (nombre > tampon_.size() - taille_) envoie();
        nombre = std::min(nombre, tampon_.size() - taille_);
        std::memset(tampon_.data() + taille_, ' ', nombre);
        taille_ += nombre;
    }
    // Code page 437 bytes as UTF-8; `remplace` is written for `par`. Whether a byte of
    // `signale` or a double quote was met.
    bool cp437(const char* octets, std::size_t taille, char remplace = '\0', char par = '\0',
               char signale = '\0') {
        if (3 * taille > tampon_.size() - taille_) envoie();
        char* p = tampon_.data() + taille_;
        // Most labels are printable ASCII, which stays as it is: checked first, then copied.
        bool ascii = true, signalee = false;
        for (std::size_t i = 0; i < taille; ++i) {
            const unsigned char octet = static_cast<unsigned char>(octets[i]);
            ascii &= static_cast<unsigned char>(octet - 0x20) < 0x5F && octets[i] != remplace;
            signalee |= octets[i] == signale || octets[i] == '"';
        }
        if (ascii) {
            // Byte by byte: a label is too short for a call to pay.
            for (std::size_t i = 0; i < taille; ++i)
                p[i] = octets[i];
            taille_ += taille;
            return signalee;
        }
        for (std::size_t i = 0; i < taille; ++i) {
            const char c = octets[i];
            if (c == remplace) {
                *p++ = par;
                continue;
            }
            const Utf8& u = table_[static_cast<unsigned char>(c)];
            for (unsigned k = 0; k < u.longueur; ++k)
                *p++ = u.octets[k];
        }
        taille_ = static_cast<std::size_t>(p - tampon_.data());
        return signalee;
    }
    // What was appended since `taille` taken back.
    std::size_t taille() const { return taille_; }
    void reprend(std::size_t taille) { taille_ = std::min(taille_, taille); }
    // The amount in centimes: a minus sign also under one franc, two decimals after `virgule`.
    void centimes(std::int64_t valeur, char virgule = '.') {
        char chiffres[32];
        const std::size_t n = texte_montant(chiffres, valeur, virgule);
        ajoute(chiffres, n);
    }
    void nombre(long valeur) {
        char chiffres[24];
        ajoute(chiffres,
               static_cast<std::size_t>(
                   std::to_chars(chiffres, chiffres + sizeof chiffres, valeur).ptr - chiffres));
    }
    static std::size_t texte_montant(char (&chiffres)[32], std::int64_t valeur, char virgule) {
        const std::uint64_t absolue = valeur < 0 ? 0 - static_cast<std::uint64_t>(valeur)
                                                 : static_cast<std::uint64_t>(valeur);
        char* p = chiffres;
        if (valeur < 0) *p++ = '-';
        p = std::to_chars(p, chiffres + sizeof chiffres - 3, absolue / 100).ptr;
        const unsigned reste = static_cast<unsigned>(absolue % 100);
        *p++ = virgule;
        *p++ = static_cast<char>('0' + reste / 10);
        *p++ = static_cast<char>('0' + reste % 10);
        return static_cast<std::size_t>(p - chiffres);
    }

    // What a block holds goes out once it is full; false once the stream has failed.
    bool livre_si_plein() {
        if (taille_ >= TAILLE_BLOC) envoie();
        return !echec_;
    }
    bool termine() {
        envoie();
        sortie_.flush();
        return !echec_ && static_cast<bool>(sortie_);
    }

  private:
    void envoie() {
        ecrit(tampon_.data(), taille_);
        taille_ = 0;
    }
    void ecrit(const char* octets, std::size_t nombre) {
        if (nombre == 0 || echec_) return;
        sortie_.write(octets, static_cast<std::streamsize>(nombre));
        if (!sortie_) echec_ = true;
    }

    std::ostream& sortie_;
    const std::array<Utf8, 256>& table_;
    std::vector<char> tampon_;
    std::size_t taille_ = 0;
    bool echec_ = false;
};

// A date that every format can write with four digits of year.
// Years 1 to 9999: the day numbers of 1 January of year 1 and 31 December 9999.
bool date_ecrivable(const TDate& date) {
    return date.Julian() >= 1721426 && date.Julian() <= 5373484;
}

// Whether the bank cleared the entry: est_marquee without the calendar, on day numbers, those
// of 1 January and 31 December of the year that means not cleared.
static_assert(ANNEE_NON_MARQUEE == 1970, "the day numbers below are of 1970");
bool fiche_marquee(const Fiche& fiche) {
    const std::uint32_t jour = fiche.Date_Marquage.Julian();
    return jour < 2440588 || jour > 2440952;
}

// YYYY-MM-DD, or DD/MM/YYYY for a French spreadsheet, of a date that date_ecrivable accepts.
// Entries come in date order, several a day: the text of the last date is kept.
class Dates {
  public:
    explicit Dates(bool francaise = false) : francaise_(francaise) {}
    void ajoute(Texte& texte, const TDate& date) {
        const std::uint32_t julien = date.Julian();
        if (julien != julien_) {
            // A later day of the same month moves the day alone, without the calendar.
            if (julien > julien_ && julien_ != 0 &&
                jour_ + (julien - julien_) <= jours_du_mois(mois_, annee_))
                jour_ += julien - julien_;
            else {
                annee_ = date.Year();
                mois_ = date.Month();
                jour_ = date.DayOfMonth();
            }
            julien_ = julien;
            ecrit();
        }
        texte.ajoute(texte_, 10);
    }

  private:
    void ecrit() {
        char* p = texte_;
        auto deux = [&p](unsigned n) {
            *p++ = static_cast<char>('0' + n / 10 % 10);
            *p++ = static_cast<char>('0' + n % 10);
        };
        auto quatre = [&](unsigned n) {
            deux(n / 100);
            deux(n);
        };
        if (francaise_) {
            deux(jour_);
            *p++ = '/';
            deux(mois_);
            *p++ = '/';
            quatre(annee_);
        } else {
            quatre(annee_);
            *p++ = '-';
            deux(mois_);
            *p++ = '-';
            deux(jour_);
        }
    }

    bool francaise_;
    std::uint32_t julien_ = 0;
    unsigned annee_ = 0, mois_ = 0, jour_ = 0;
    char texte_[10] = {};
};

// Characters of a UTF-8 text, for the alignment of the journal.
std::size_t nombre_caracteres(const std::string& texte) {
    std::size_t nombre = 0;
    for (char c : texte)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++nombre;
    return nombre;
}

// A journal account name under `prefixe`: two blanks (the non-breaking one too) would end it,
// so every run of blanks becomes one space; a blank name is `vide`, never the prefix itself,
// which holds every other account of its kind.
std::string nom_de_compte(const char* prefixe, const char* vide, const char* octets,
                          std::size_t taille) {
    std::string texte;
    for (std::size_t i = 0; i < taille && octets[i] != '\0'; ++i) {
        const char c = octets[i] == '\xff' ? ' ' : octets[i];
        if (c != ' ' || (!texte.empty() && texte.back() != ' ')) texte += c;
    }
    std::string nom = cp437_vers_utf8(texte.data(), texte.size());
    nom.erase(nom.find_last_not_of(' ') + 1);
    return std::string(prefixe) + ':' + (nom.empty() ? vide : nom);
}

// A journal account with the width of its posting line before the amount's padding.
struct Compte_journal {
    std::string nom;
    std::size_t caracteres;
};

Compte_journal compte_journal(std::string nom) {
    const std::size_t caracteres = nombre_caracteres(nom);
    return {std::move(nom), caracteres};
}

// A stored text without its blanks around, up to its terminator: [debut, fin).
std::pair<std::size_t, std::size_t> sans_blancs_autour(const char* octets, std::size_t taille) {
    std::size_t fin = longueur_texte(octets, taille), debut = 0;
    while (debut < fin && octets[debut] == ' ')
        ++debut;
    while (fin > debut && octets[fin - 1] == ' ')
        --fin;
    return {debut, fin};
}

// A journal description: both programs would take what follows a semicolon for a comment.
void ajoute_description(Texte& texte, const char* octets, std::size_t taille) {
    const auto [debut, fin] = sans_blancs_autour(octets, taille);
    texte.cp437(octets + debut, fin - debut, ';', ',');
}

// One CSV line per entry, in either form.
class Lignes_csv {
  public:
    Lignes_csv(Texte& texte, bool francaise)
        : texte_(texte), separateur_(francaise ? ';' : ','), virgule_(francaise ? ',' : '.'),
          dates_(francaise), marquages_(francaise) {}

    void entete() {
        const char* const colonnes[] = {"numero",  "date",    "type", "cheque",
                                        "libelle", "montant", "code", "marquage"};
        for (std::size_t i = 0; i < 8; ++i) {
            if (i > 0) texte_.ajoute(separateur_);
            texte_.ajoute(colonnes[i]);
        }
        texte_.ajoute("\r\n", 2);
    }

    void ligne(int numero, const Fiche& fiche) {
        const char* type = nom_type(fiche.mode_paiement.type);
        const std::int32_t cheque = fiche.mode_paiement.numero_chq;
        texte_.nombre(numero);
        texte_.ajoute(separateur_);
        dates_.ajoute(texte_, fiche.Date_Op);
        texte_.ajoute(separateur_);
        if (type != nullptr) texte_.ajoute(type);
        texte_.ajoute(separateur_);
        if (cheque != 0) texte_.nombre(cheque);
        texte_.ajoute(separateur_);
        champ(fiche.libelle, longueur_texte(fiche.libelle, sizeof fiche.libelle));
        texte_.ajoute(separateur_);
        texte_.centimes(en_centimes(fiche.montant), virgule_);
        texte_.ajoute(separateur_);
        std::size_t fin = longueur_texte(fiche.code, sizeof fiche.code);
        while (fin > 0 && fiche.code[fin - 1] == ' ')
            --fin;
        champ(fiche.code, fin);
        texte_.ajoute(separateur_);
        if (fiche_marquee(fiche)) marquages_.ajoute(texte_, fiche.Date_Marquage);
        texte_.ajoute("\r\n", 2);
    }

  private:
    // A field quoted when it holds the separator or a double quote, quotes doubled. Code page
    // 437 has no line end: its control bytes are glyphs.
    void champ(const char* octets, std::size_t taille) {
        // Sent first if need be, so that what is appended can be taken back.
        texte_.livre_si_plein();
        const std::size_t debut = texte_.taille();
        if (!texte_.cp437(octets, taille, '\0', '\0', separateur_)) return;
        texte_.reprend(debut);
        texte_.ajoute('"');
        for (std::size_t i = 0; i < taille; ++i) {
            if (octets[i] == '"') texte_.ajoute('"');
            texte_.cp437(octets + i, 1);
        }
        texte_.ajoute('"');
    }

    Texte& texte_;
    const char separateur_, virgule_;
    Dates dates_, marquages_;
};

// A file to export: its header, its sums (every amount, the marked ones) and its bank account.
struct Fichier_exporte {
    const char* nom;
    ctxt entete;
    std::int64_t somme_reelle = 0, somme_marquee = 0;
    std::size_t banque = 0; // index in the bank accounts
};

// The header, checked against the size of the file; false with the reason in `erreur`.
bool lit_entete(const char* nom, ctxt& entete, std::string& erreur) {
    errno = 0;
    std::FILE* f = ouvre_en_lecture(nom, TAILLE_MAX_COMPTE);
    if (f == nullptr) {
        erreur = errno == EFBIG ? "fichier endommagé : plus grand qu'un compte"
                                : "fichier absent ou illisible";
        return false;
    }
    const std::size_t attendus = static_cast<std::size_t>(taille_entete());
    const std::size_t lus = std::fread(&entete, 1, attendus, f);
    const long taille = taille_fichier(f);
    std::fclose(f);
    if (lus < attendus) {
        erreur = "fichier endommagé : en-tête incomplet (" + std::to_string(lus) + " octets sur " +
                 std::to_string(attendus) + ")";
        return false;
    }
    const long suivant = entete.suivant;
    if (suivant < 1) {
        erreur = "fichier endommagé : nombre d'écritures impossible dans l'en-tête";
        return false;
    }
    const long taille_juste = taille_entete() + (suivant - 1) * static_cast<long>(sizeof(Fiche));
    // Bytes past the counted entries are not the account's (an entry whose count was never
    // written): talvine leaves them out, and so does the export.
    if (taille < taille_juste) {
        erreur = "fichier endommagé : l'en-tête annonce " + std::to_string(suivant - 1) +
                 (suivant - 1 > 1 ? " écritures" : " écriture") + ", soit " +
                 std::to_string(taille_juste) + " octets, mais le fichier n'en fait que " +
                 std::to_string(taille);
        return false;
    }
    return true;
}

bool fiche_datee(const Fiche& fiche) {
    return date_ecrivable(fiche.Date_Op) &&
           (!fiche_marquee(fiche) || date_ecrivable(fiche.Date_Marquage));
}

// The header and the entries, checked before anything is written, and the file's sums; false
// with the reason in `erreur`.
bool verifie_fichier(Fichier_exporte& fichier, Format_export format, std::string& erreur) {
    if (!lit_entete(fichier.nom, fichier.entete, erreur)) return false;
    if (format == Format_export::journal && !date_ecrivable(fichier.entete.date_creation)) {
        erreur = "fichier endommagé : date de création invalide";
        return false;
    }
    Lecteur_fiches lecteur(fichier.nom);
    for (int numero = 1; numero < fichier.entete.suivant; ++numero) {
        const Fiche* fiche = lecteur.fiche(numero);
        if (fiche == nullptr) {
            erreur = "fichier modifié pendant la lecture : écriture " + std::to_string(numero) +
                     " illisible";
            return false;
        }
        if (!fiche_datee(*fiche)) {
            erreur = "fichier endommagé : écriture " + std::to_string(numero) + " sans date valide";
            return false;
        }
        const std::int64_t valeur = en_centimes(fiche->montant);
        fichier.somme_reelle += valeur;
        if (fiche_marquee(*fiche)) fichier.somme_marquee += valeur;
    }
    return true;
}

std::string modifie_pendant_lecture(int numero, const Fiche* fiche) {
    return "fichier modifié pendant la lecture : écriture " + std::to_string(numero) +
           (fiche == nullptr ? " illisible" : " sans date valide");
}

// The CSV of one checked file; false when the file changed since it was checked (the reason in
// `erreur`) or the stream failed (`erreur` empty).
bool ecrit_csv(const Fichier_exporte& fichier, bool francaise, std::ostream& sortie,
               std::string& erreur) {
    Texte texte(sortie);
    if (francaise) texte.ajoute("\xef\xbb\xbf", 3);
    Lignes_csv lignes(texte, francaise);
    lignes.entete();
    Lecteur_fiches lecteur(fichier.nom);
    for (int numero = 1; numero < fichier.entete.suivant; ++numero) {
        const Fiche* fiche = lecteur.fiche(numero);
        if (fiche == nullptr || !fiche_datee(*fiche)) {
            erreur = modifie_pendant_lecture(numero, fiche);
            return false;
        }
        lignes.ligne(numero, *fiche);
        if (!texte.livre_si_plein()) return false;
    }
    return texte.termine();
}

// A bank account of the journal: the files of one account number, opened at the balances of
// the oldest one.
struct Banque {
    Compte_journal compte;
    std::size_t doyen; // index of the oldest file
    bool ouverte = false;
};

bool meme_numero(const ctxt& a, const ctxt& b) {
    return std::strncmp(a.numero_compte, b.numero_compte, sizeof a.numero_compte) == 0;
}

// The oldest of the files of one account: an archive holds the account's opening balances, and
// each later file opens at the balances the one before it ended with. So the oldest is the one
// that opens at no other's end; failing one such file, the earliest created, the first given.
std::size_t doyen(const std::vector<Fichier_exporte>& fichiers,
                  const std::vector<std::size_t>& groupe) {
    std::vector<std::size_t> premiers;
    for (std::size_t f : groupe) {
        const ctxt& e = fichiers[f].entete;
        bool suit = false;
        for (std::size_t g : groupe) {
            if (g == f) continue;
            const ctxt& p = fichiers[g].entete;
            suit = suit || (en_centimes(e.solde_reel_init) ==
                                en_centimes(p.solde_reel_init) + fichiers[g].somme_reelle &&
                            en_centimes(e.solde_banque_init) ==
                                en_centimes(p.solde_banque_init) + fichiers[g].somme_marquee);
        }
        if (!suit) premiers.push_back(f);
    }
    if (premiers.size() == 1) return premiers.front();
    const std::vector<std::size_t>& parmi = premiers.empty() ? groupe : premiers;
    std::size_t choisi = parmi.front();
    for (std::size_t f : parmi)
        if (fichiers[f].entete.date_creation.Julian() <
            fichiers[choisi].entete.date_creation.Julian())
            choisi = f;
    return choisi;
}

// An entry of the day being written, with its file.
struct Fiche_du_jour {
    Fiche fiche;
    std::size_t fichier;
    std::size_t autre = SIZE_MAX; // the other side of a transfer
};

// The journal of checked files, merged in date order.
class Journal_export {
  public:
    Journal_export(std::vector<Fichier_exporte>& fichiers, std::ostream& sortie)
        : fichiers_(fichiers), texte_(sortie) {
        for (std::size_t f = 0; f < fichiers_.size(); ++f) {
            std::size_t b = 0;
            while (b < groupes_.size() &&
                   !meme_numero(fichiers_[groupes_[b].front()].entete, fichiers_[f].entete))
                ++b;
            if (b == groupes_.size()) groupes_.emplace_back();
            groupes_[b].push_back(f);
            fichiers_[f].banque = b;
        }
        for (const auto& groupe : groupes_) {
            const ctxt& e = fichiers_[groupe.front()].entete;
            banques_.push_back(
                {compte_journal(nom_de_compte("banque", "sans numéro", e.numero_compte,
                                              sizeof e.numero_compte)),
                 doyen(fichiers_, groupe)});
        }
    }

    // false when a file changed since it was checked (the reason in `erreur`) or the stream
    // failed (`erreur` empty).
    bool ecrit(std::string& erreur) {
        texte_.ajoute(fichiers_.size() > 1
                          ? "; Comptes exportés par talvine, montants sans unité.\n"
                          : "; Compte exporté par talvine, montants sans unité.\n");
        std::vector<Lecteur_fiches> lecteurs;
        std::vector<int> suivants(fichiers_.size(), 1);
        lecteurs.reserve(fichiers_.size());
        for (const Fichier_exporte& f : fichiers_)
            lecteurs.emplace_back(f.nom);
        std::vector<const Fiche*> tetes(fichiers_.size(), nullptr);
        auto avance = [&](std::size_t f) {
            tetes[f] = nullptr;
            const int numero = suivants[f];
            if (numero >= fichiers_[f].entete.suivant) return true;
            const Fiche* fiche = lecteurs[f].fiche(numero);
            if (fiche == nullptr || !fiche_datee(*fiche)) {
                erreur = "« " + std::string(fichiers_[f].nom) +
                         " » : " + modifie_pendant_lecture(numero, fiche);
                return false;
            }
            tetes[f] = fiche;
            ++suivants[f];
            return true;
        };
        for (std::size_t f = 0; f < fichiers_.size(); ++f)
            if (!avance(f)) return false;
        for (;;) {
            std::uint32_t jour = UINT32_MAX;
            for (const Fiche* tete : tetes)
                if (tete != nullptr) jour = std::min(jour, tete->Date_Op.Julian());
            ouvertures(jour);
            if (jour == UINT32_MAX) break;
            jour_.clear();
            for (std::size_t f = 0; f < fichiers_.size(); ++f)
                while (tetes[f] != nullptr && tetes[f]->Date_Op.Julian() == jour) {
                    jour_.push_back({*tetes[f], f});
                    if (!avance(f)) return false;
                }
            apparie_virements();
            for (std::size_t i = 0; i < jour_.size(); ++i) {
                const Fiche_du_jour& d = jour_[i];
                if (d.autre == SIZE_MAX)
                    transaction(d);
                else if (en_centimes(d.fiche.montant) < 0)
                    virement(d, jour_[d.autre]);
                if (!texte_.livre_si_plein()) return false;
            }
        }
        return texte_.termine();
    }

  private:
    // The opening of each bank account created on or before `jour`, not yet written. The
    // bank's part cleared, the rest of the real balance not, so the cleared balance of the bank
    // account starts at the opening bank balance. Each part has its counterpart of the same
    // status, so the cleared postings balance by themselves too.
    void ouvertures(std::uint32_t jour) {
        for (Banque& banque : banques_) {
            const ctxt& entete = fichiers_[banque.doyen].entete;
            if (banque.ouverte || entete.date_creation.Julian() > jour) continue;
            banque.ouverte = true;
            const std::int64_t banque_init = en_centimes(entete.solde_banque_init);
            const std::int64_t reel_init = en_centimes(entete.solde_reel_init);
            texte_.ajoute('\n');
            dates_.ajoute(texte_, entete.date_creation);
            texte_.ajoute(" Ouverture du compte");
            const auto [debut, fin] =
                sans_blancs_autour(entete.numero_compte, sizeof entete.numero_compte);
            if (fin > debut) {
                texte_.ajoute(' ');
                ajoute_description(texte_, entete.numero_compte, sizeof entete.numero_compte);
            }
            texte_.ajoute('\n');
            ecriture(banque.compte, banque_init, true);
            ecriture(ouverture_, -banque_init, true);
            if (reel_init != banque_init) {
                ecriture(banque.compte, reel_init - banque_init);
                ecriture(ouverture_, banque_init - reel_init);
            }
        }
    }

    // A VIR. debit and a VIR. credit of the day with the same label and amount, in two bank
    // accounts, are the two sides of one transfer. Each debit takes the first credit left.
    void apparie_virements() {
        if (banques_.size() < 2) return;
        std::map<std::pair<std::int64_t, std::string>, std::vector<std::size_t>> credits;
        for (std::size_t i = 0; i < jour_.size(); ++i) {
            const Fiche& f = jour_[i].fiche;
            const std::int64_t valeur = en_centimes(f.montant);
            if (f.mode_paiement.type == TYPE_VIR && valeur > 0)
                credits[{valeur,
                         std::string(f.libelle, longueur_texte(f.libelle, sizeof f.libelle))}]
                    .push_back(i);
        }
        if (credits.empty()) return;
        for (std::size_t i = 0; i < jour_.size(); ++i) {
            const Fiche& f = jour_[i].fiche;
            const std::int64_t valeur = en_centimes(f.montant);
            if (f.mode_paiement.type != TYPE_VIR || valeur >= 0) continue;
            auto trouve = credits.find(
                {-valeur, std::string(f.libelle, longueur_texte(f.libelle, sizeof f.libelle))});
            if (trouve == credits.end()) continue;
            auto& candidats = trouve->second;
            const std::size_t banque = fichiers_[jour_[i].fichier].banque;
            for (auto c = candidats.begin(); c != candidats.end(); ++c) {
                if (fichiers_[jour_[*c].fichier].banque == banque) continue;
                jour_[i].autre = *c;
                jour_[*c].autre = i;
                candidats.erase(c);
                break;
            }
        }
    }

    // The line of a transaction up to its description: date, mark, code in brackets. The code
    // (cheque number or payment type) always comes before the label, so a label that starts
    // with "*", "!" or "(" is never read as a mark or a code.
    void debut_transaction(const Fiche& fiche, bool marquee) {
        const char* type = nom_type(fiche.mode_paiement.type);
        const std::int32_t cheque = fiche.mode_paiement.numero_chq;
        texte_.ajoute('\n');
        dates_.ajoute(texte_, fiche.Date_Op);
        texte_.ajoute(marquee ? " * (" : " (", marquee ? 4 : 2);
        if (fiche.mode_paiement.type == TYPE_CHEQUE && cheque != 0)
            texte_.nombre(cheque);
        else
            texte_.ajoute(type != nullptr ? type : "?");
        texte_.ajoute(')');
        const auto [debut, fin] = sans_blancs_autour(fiche.libelle, sizeof fiche.libelle);
        if (fin > debut) {
            texte_.ajoute(' ');
            ajoute_description(texte_, fiche.libelle, sizeof fiche.libelle);
        }
        texte_.ajoute('\n');
    }

    void marquage(const Fiche& fiche) {
        texte_.ajoute("    ; marquage: ");
        marquages_.ajoute(texte_, fiche.Date_Marquage);
        texte_.ajoute('\n');
    }

    // An entry between its bank account and the account of its code.
    void transaction(const Fiche_du_jour& d) {
        const Fiche& fiche = d.fiche;
        const bool marquee = fiche_marquee(fiche);
        debut_transaction(fiche, marquee);
        if (marquee) marquage(fiche);
        const std::int64_t valeur = en_centimes(fiche.montant);
        ecriture(banques_[fichiers_[d.fichier].banque].compte, valeur);
        ecriture(compte_du_code(fiche.code), -valeur);
    }

    // A transfer between two bank accounts, each side with its own status and marking date.
    void virement(const Fiche_du_jour& debit, const Fiche_du_jour& credit) {
        const bool debit_marque = fiche_marquee(debit.fiche),
                   credit_marque = fiche_marquee(credit.fiche);
        debut_transaction(debit.fiche, debit_marque && credit_marque);
        for (const Fiche_du_jour* cote : {&debit, &credit}) {
            const bool marque = fiche_marquee(cote->fiche);
            ecriture(banques_[fichiers_[cote->fichier].banque].compte,
                     en_centimes(cote->fiche.montant), marque && !(debit_marque && credit_marque));
            if (marque) {
                texte_.ajoute("    ");
                marquage(cote->fiche);
            }
        }
    }

    void ecriture(const Compte_journal& compte, std::int64_t valeur, bool marquee = false) {
        const std::size_t prefixe = marquee ? 6 : 4;
        texte_.ajoute(marquee ? "    * " : "    ", prefixe);
        texte_.ajoute(compte.nom);
        const std::size_t largeur = prefixe + compte.caracteres;
        char montant[32];
        const std::size_t n = Texte::texte_montant(montant, valeur, '.');
        texte_.blancs((largeur + 2 > LARGEUR_COMPTES ? 2 : LARGEUR_COMPTES - largeur) +
                      (n < LARGEUR_MONTANT ? LARGEUR_MONTANT - n : 0));
        texte_.ajoute(montant, n);
        texte_.ajoute('\n');
    }

    const Compte_journal& compte_du_code(const char* code) {
        std::string octets(code, sizeof(Fiche::code));
        if (dernier_ != nullptr && octets == dernier_->first) return dernier_->second;
        auto trouve = codes_.find(octets);
        if (trouve == codes_.end())
            trouve = codes_
                         .emplace(octets, compte_journal(nom_de_compte("compta", "sans code", code,
                                                                       sizeof(Fiche::code))))
                         .first;
        dernier_ = &*trouve;
        return trouve->second;
    }

    std::vector<Fichier_exporte>& fichiers_;
    Texte texte_;
    std::vector<std::vector<std::size_t>> groupes_; // the files of each bank account
    std::vector<Banque> banques_;
    std::vector<Fiche_du_jour> jour_;
    Dates dates_, marquages_;
    const Compte_journal ouverture_ = compte_journal("ouverture");
    std::unordered_map<std::string, Compte_journal> codes_; // by the code's stored bytes
    const std::pair<const std::string, Compte_journal>* dernier_ = nullptr;
};

int refuse(std::ostream& erreurs, const char* nom, const std::string& erreur) {
    if (erreur.empty())
        erreurs << "talvine : l'export n'a pas pu être écrit en entier\n";
    else if (nom == nullptr)
        erreurs << "talvine : " << erreur << "\n";
    else
        erreurs << "talvine : « " << nom << " » : " << erreur << "\n";
    return 1;
}

} // namespace

int exporte_compte(const char* nom, Format_export format, std::ostream& sortie,
                   std::ostream& erreurs) {
    if (format == Format_export::journal) return exporte_journal(&nom, 1, sortie, erreurs);
    Fichier_exporte fichier{nom, ctxt{}};
    std::string erreur;
    if (!verifie_fichier(fichier, format, erreur)) return refuse(erreurs, nom, erreur);
    if (!ecrit_csv(fichier, format == Format_export::csv_fr, sortie, erreur))
        return refuse(erreurs, nom, erreur);
    return 0;
}

int exporte_journal(const char* const* noms, int nombre, std::ostream& sortie,
                    std::ostream& erreurs) {
    std::vector<Fichier_exporte> fichiers;
    std::string erreur;
    for (int i = 0; i < nombre; ++i) {
        // A file given twice would count its entries twice.
        for (int j = 0; j < i; ++j)
            if (meme_fichier(noms[i], noms[j]))
                return refuse(erreurs, noms[i],
                              std::string("fichier déjà donné (« ") + noms[j] + " »)");
        fichiers.push_back({noms[i], ctxt{}});
        if (!verifie_fichier(fichiers.back(), Format_export::journal, erreur))
            return refuse(erreurs, noms[i], erreur);
    }
    Journal_export journal(fichiers, sortie);
    if (!journal.ecrit(erreur)) return refuse(erreurs, nullptr, erreur);
    return 0;
}
