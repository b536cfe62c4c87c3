// The account file written out for other programs. The header is checked against the size of
// the file, then every entry is read a block at a time and checked, so that a damaged file
// gives no output at all; the file is then read again, and its text sent as it is made, in
// blocks: the whole text is never held.
#include "export.h"

#include "cp437.h"
#include "fct_base.h"
#include "fichiers.h"
#include "somme.h"
#include "tailles.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <unordered_map>

namespace {

constexpr std::size_t LARGEUR_COMPTES = 36; // column where a journal amount starts
constexpr std::size_t LARGEUR_MONTANT = 14;

// The names the payment type codes stand for, without the padding of the TYPE column.
const char* nom_type(unsigned char type) {
    static const char* const noms[] = {"CHEQUE", "CB.", "PREL.", "VIR.", "TIP", "AUTRE"};
    if (type < TYPE_CHEQUE || type > TYPE_AUTRE) return nullptr;
    return noms[type - TYPE_CHEQUE];
}

// "-12.50": full stop, two decimals, a minus sign also under one franc.
void ajoute_centimes(std::string& texte, std::int64_t valeur) {
    const std::uint64_t absolue =
        valeur < 0 ? 0 - static_cast<std::uint64_t>(valeur) : static_cast<std::uint64_t>(valeur);
    char chiffres[32];
    char* p = chiffres;
    if (valeur < 0) *p++ = '-';
    p = std::to_chars(p, chiffres + sizeof chiffres, absolue / 100).ptr;
    const unsigned reste = static_cast<unsigned>(absolue % 100);
    *p++ = '.';
    *p++ = static_cast<char>('0' + reste / 10);
    *p++ = static_cast<char>('0' + reste % 10);
    texte.append(chiffres, static_cast<std::size_t>(p - chiffres));
}

// A date that both formats can write as YYYY-MM-DD.
// Years 1 to 9999: the day numbers of 1 January of year 1 and 31 December 9999.
bool date_ecrivable(const TDate& date) {
    return date.Julian() >= 1721426 && date.Julian() <= 5373484;
}

// YYYY-MM-DD of a date that date_ecrivable accepts. Entries come in date order, several a
// day: the text of the last date is kept.
class Dates_iso {
  public:
    void ajoute(std::string& texte, const TDate& date) {
        if (date.Julian() != julien_) {
            julien_ = date.Julian();
            std::snprintf(iso_, sizeof iso_, "%04u-%02u-%02u", date.Year(), date.Month(),
                          date.DayOfMonth());
        }
        texte.append(iso_, 10);
    }

  private:
    std::uint32_t julien_ = 0;
    char iso_[16] = {};
};

std::string sans_blancs_finals(std::string texte) {
    texte.erase(texte.find_last_not_of(' ') + 1);
    return texte;
}

std::string sans_blancs_autour(const std::string& texte) {
    const std::size_t debut = texte.find_first_not_of(' ');
    return debut == std::string::npos ? std::string() : sans_blancs_finals(texte.substr(debut));
}

// Characters of a UTF-8 text, for the alignment of the journal.
std::size_t nombre_caracteres(const char* texte, std::size_t taille) {
    std::size_t nombre = 0;
    for (std::size_t i = 0; i < taille; ++i)
        if ((static_cast<unsigned char>(texte[i]) & 0xC0) != 0x80) ++nombre;
    return nombre;
}

// A field quoted when it holds a comma, a double quote or a line end; quotes doubled.
std::string champ_csv(const std::string& texte) {
    if (texte.find_first_of(",\"\r\n") == std::string::npos) return texte;
    std::string champ = "\"";
    for (char c : texte) {
        if (c == '"') champ += '"';
        champ += c;
    }
    return champ + '"';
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
    const std::string nom = sans_blancs_finals(cp437_vers_utf8(texte.data(), texte.size()));
    return std::string(prefixe) + ':' + (nom.empty() ? vide : nom);
}

// A journal description: both programs would take what follows a semicolon for a comment.
std::string description(const char* octets, std::size_t taille) {
    std::string texte = cp437_vers_utf8(octets, taille);
    for (char& c : texte)
        if (c == ';') c = ',';
    return sans_blancs_autour(texte);
}

void ajoute_nombre(std::string& texte, long nombre) {
    char chiffres[24];
    texte.append(chiffres,
                 static_cast<std::size_t>(
                     std::to_chars(chiffres, chiffres + sizeof chiffres, nombre).ptr - chiffres));
}

// The text of the entries, one after the other into `texte`, with what one entry's text shares
// with the others': the bank account's name, the names of the codes met, the last date.
class Redaction {
  public:
    explicit Redaction(const ctxt& entete)
        : banque_(nom_de_compte("banque", "sans numéro", entete.numero_compte,
                                sizeof entete.numero_compte)) {}

    std::string texte;

    void csv(int numero, const Fiche& fiche) {
        const char* type = nom_type(fiche.mode_paiement.type);
        const std::int32_t cheque = fiche.mode_paiement.numero_chq;
        ajoute_nombre(texte, numero);
        texte += ',';
        dates_.ajoute(texte, fiche.Date_Op);
        texte += ',';
        if (type != nullptr) texte += type;
        texte += ',';
        if (cheque != 0) ajoute_nombre(texte, cheque);
        texte += ',';
        texte += champ_csv(cp437_vers_utf8(fiche.libelle, sizeof fiche.libelle));
        texte += ',';
        ajoute_centimes(texte, en_centimes(fiche.montant));
        texte += ',';
        texte += champ_csv(sans_blancs_finals(cp437_vers_utf8(fiche.code, sizeof fiche.code)));
        texte += ',';
        if (est_marquee(fiche)) marquages_.ajoute(texte, fiche.Date_Marquage);
        texte += "\r\n";
    }

    // The opening balances: the bank's part cleared, the rest of the real balance not, so the
    // cleared balance of the bank account starts at the opening bank balance. Each part has
    // its counterpart of the same status, so the cleared postings balance by themselves too.
    void ouverture(const ctxt& entete) {
        const std::int64_t banque_init = en_centimes(entete.solde_banque_init);
        const std::int64_t reel_init = en_centimes(entete.solde_reel_init);
        const std::string numero = description(entete.numero_compte, sizeof entete.numero_compte);
        dates_.ajoute(texte, entete.date_creation);
        texte += " Ouverture du compte";
        texte += numero.empty() ? "\n" : ' ' + numero + '\n';
        ecriture(banque_, banque_init, true);
        ecriture("ouverture", -banque_init, true);
        if (reel_init != banque_init) {
            ecriture(banque_, reel_init - banque_init);
            ecriture("ouverture", banque_init - reel_init);
        }
    }

    // One transaction. The code in brackets (cheque number or payment type) always comes
    // before the label, so a label that starts with "*", "!" or "(" is never read as a mark
    // or a code.
    void transaction(const Fiche& fiche) {
        const char* type = nom_type(fiche.mode_paiement.type);
        const std::int32_t cheque = fiche.mode_paiement.numero_chq;
        const std::string libelle = description(fiche.libelle, sizeof fiche.libelle);

        texte += '\n';
        dates_.ajoute(texte, fiche.Date_Op);
        texte += est_marquee(fiche) ? " * (" : " (";
        if (fiche.mode_paiement.type == TYPE_CHEQUE && cheque != 0)
            ajoute_nombre(texte, cheque);
        else
            texte += type != nullptr ? type : "?";
        if (libelle.empty()) {
            texte += ")\n";
        } else {
            texte += ") ";
            texte += libelle;
            texte += '\n';
        }
        if (est_marquee(fiche)) {
            texte += "    ; marquage: ";
            marquages_.ajoute(texte, fiche.Date_Marquage);
            texte += '\n';
        }
        const std::int64_t valeur = en_centimes(fiche.montant);
        ecriture(banque_, valeur);
        ecriture(compte_du_code(fiche.code), -valeur);
    }

  private:
    void ecriture(const std::string& compte, std::int64_t valeur, bool marquee = false) {
        const std::size_t debut = texte.size();
        texte += marquee ? "    * " : "    ";
        texte += compte;
        const std::size_t largeur = nombre_caracteres(texte.data() + debut, texte.size() - debut);
        texte.append(largeur + 2 > LARGEUR_COMPTES ? 2 : LARGEUR_COMPTES - largeur, ' ');
        std::string montant;
        ajoute_centimes(montant, valeur);
        if (montant.size() < LARGEUR_MONTANT) texte.append(LARGEUR_MONTANT - montant.size(), ' ');
        texte += montant;
        texte += '\n';
    }

    const std::string& compte_du_code(const char* code) {
        const std::string octets(code, sizeof(Fiche::code));
        auto trouve = comptes_.find(octets);
        if (trouve == comptes_.end())
            trouve = comptes_
                         .emplace(octets,
                                  nom_de_compte("compta", "sans code", code, sizeof(Fiche::code)))
                         .first;
        return trouve->second;
    }

    const std::string banque_;
    Dates_iso dates_, marquages_;
    std::unordered_map<std::string, std::string> comptes_; // by the code's stored bytes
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

// The entries, checked before anything is written; false with the reason in `erreur`.
bool verifie_fiches(const char* nom, const ctxt& entete, Format_export format,
                    std::string& erreur) {
    if (format == Format_export::journal && !date_ecrivable(entete.date_creation)) {
        erreur = "fichier endommagé : date de création invalide";
        return false;
    }
    Lecteur_fiches lecteur(nom);
    for (int numero = 1; numero < entete.suivant; ++numero) {
        const Fiche* fiche = lecteur.fiche(numero);
        if (fiche == nullptr) {
            erreur = "fichier modifié pendant la lecture : écriture " + std::to_string(numero) +
                     " illisible";
            return false;
        }
        if (!date_ecrivable(fiche->Date_Op) ||
            (est_marquee(*fiche) && !date_ecrivable(fiche->Date_Marquage))) {
            erreur = "fichier endommagé : écriture " + std::to_string(numero) + " sans date valide";
            return false;
        }
    }
    return true;
}

// Text is handed to the stream in blocks of about this size.
constexpr std::size_t TAILLE_BLOC = 65536;

// The text of the checked file, sent to `sortie` as it is made; false when the file changed
// since it was checked (the reason in `erreur`) or `sortie` failed (`erreur` empty).
bool ecrit_texte(const char* nom, const ctxt& entete, Format_export format, std::ostream& sortie,
                 std::string& erreur) {
    Redaction redaction(entete);
    std::string& texte = redaction.texte;
    texte.reserve(TAILLE_BLOC + 4096);
    if (format == Format_export::csv) {
        texte = "numero,date,type,cheque,libelle,montant,code,marquage\r\n";
    } else {
        texte = "; Compte exporté par talvine, montants sans unité.\n\n";
        redaction.ouverture(entete);
    }
    Lecteur_fiches lecteur(nom);
    for (int numero = 1; numero < entete.suivant; ++numero) {
        const Fiche* fiche = lecteur.fiche(numero);
        if (fiche == nullptr || !date_ecrivable(fiche->Date_Op) ||
            (est_marquee(*fiche) && !date_ecrivable(fiche->Date_Marquage))) {
            erreur = "fichier modifié pendant la lecture : écriture " + std::to_string(numero) +
                     (fiche == nullptr ? " illisible" : " sans date valide");
            return false;
        }
        if (format == Format_export::csv)
            redaction.csv(numero, *fiche);
        else
            redaction.transaction(*fiche);
        if (texte.size() >= TAILLE_BLOC) {
            sortie.write(texte.data(), static_cast<std::streamsize>(texte.size()));
            texte.clear();
            if (!sortie) return false;
        }
    }
    sortie.write(texte.data(), static_cast<std::streamsize>(texte.size()));
    sortie.flush();
    return static_cast<bool>(sortie);
}

} // namespace

int exporte_compte(const char* nom, Format_export format, std::ostream& sortie,
                   std::ostream& erreurs) {
    ctxt entete{};
    std::string erreur;
    if (!lit_entete(nom, entete, erreur) || !verifie_fiches(nom, entete, format, erreur) ||
        !ecrit_texte(nom, entete, format, sortie, erreur)) {
        if (erreur.empty())
            erreurs << "talvine : l'export n'a pas pu être écrit en entier\n";
        else
            erreurs << "talvine : « " << nom << " » : " << erreur << "\n";
        return 1;
    }
    return 0;
}
