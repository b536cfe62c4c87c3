// The account file written out for other programs. The header is checked against the size of
// the file before any entry is read; the entries are then read a block at a time, and the text
// is sent only once the whole file has been read, so a damaged file gives no partial output.
#include "export.h"

#include "cp437.h"
#include "fct_base.h"
#include "fichiers.h"

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>

namespace {

constexpr std::size_t LARGEUR_COMPTES = 36; // column where a journal amount starts
constexpr std::size_t LARGEUR_MONTANT = 14;

// The names the payment type codes stand for, without the padding of the TYPE column.
const char* nom_type(unsigned char type) {
    static const char* const noms[] = {"CHEQUE", "CB.", "PREL.", "VIR.", "TIP", "AUTRE"};
    if (type < TYPE_CHEQUE || type > TYPE_AUTRE) return nullptr;
    return noms[type - TYPE_CHEQUE];
}

std::int64_t centimes(const TMontant& montant) {
    return std::int64_t{montant.Francs} * 100 + montant.Centimes;
}

// "-12.50": full stop, two decimals, a minus sign also under one franc.
std::string texte_centimes(std::int64_t valeur) {
    const std::uint64_t absolue =
        valeur < 0 ? 0 - static_cast<std::uint64_t>(valeur) : static_cast<std::uint64_t>(valeur);
    char texte[32];
    std::snprintf(texte, sizeof texte, "%s%llu.%02llu", valeur < 0 ? "-" : "",
                  static_cast<unsigned long long>(absolue / 100),
                  static_cast<unsigned long long>(absolue % 100));
    return texte;
}

// A date that both formats can write as YYYY-MM-DD.
bool date_ecrivable(const TDate& date) {
    return date.IsValid() && date.Year() >= 1 && date.Year() <= 9999;
}

std::string date_iso(const TDate& date) {
    char texte[16];
    std::snprintf(texte, sizeof texte, "%04u-%02u-%02u", date.Year(), date.Month(),
                  date.DayOfMonth());
    return texte;
}

std::string sans_blancs_finals(std::string texte) {
    texte.erase(texte.find_last_not_of(' ') + 1);
    return texte;
}

std::string sans_blancs_autour(const std::string& texte) {
    const std::size_t debut = texte.find_first_not_of(' ');
    return debut == std::string::npos ? std::string() : sans_blancs_finals(texte.substr(debut));
}

// Characters of a UTF-8 text, for the alignment of the journal.
std::size_t nombre_caracteres(const std::string& texte) {
    std::size_t nombre = 0;
    for (char c : texte)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++nombre;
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

void ajoute_csv(std::string& texte, int numero, const Fiche& fiche) {
    const char* type = nom_type(fiche.mode_paiement.type);
    const std::int32_t cheque = fiche.mode_paiement.numero_chq;
    texte += std::to_string(numero);
    texte += ',' + date_iso(fiche.Date_Op);
    texte += ',' + std::string(type != nullptr ? type : "");
    texte += ',' + (cheque != 0 ? std::to_string(cheque) : std::string());
    texte += ',' + champ_csv(cp437_vers_utf8(fiche.libelle, sizeof fiche.libelle));
    texte += ',' + texte_centimes(centimes(fiche.montant));
    texte += ',' + champ_csv(sans_blancs_finals(cp437_vers_utf8(fiche.code, sizeof fiche.code)));
    texte += ',' + (est_marquee(fiche) ? date_iso(fiche.Date_Marquage) : std::string());
    texte += "\r\n";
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

void ajoute_ecriture(std::string& texte, const std::string& compte, std::int64_t valeur,
                     bool marquee = false) {
    std::string ligne = marquee ? "    * " : "    ";
    ligne += compte;
    const std::size_t largeur = nombre_caracteres(ligne);
    ligne.append(largeur + 2 > LARGEUR_COMPTES ? 2 : LARGEUR_COMPTES - largeur, ' ');
    const std::string montant = texte_centimes(valeur);
    if (montant.size() < LARGEUR_MONTANT) ligne.append(LARGEUR_MONTANT - montant.size(), ' ');
    texte += ligne + montant + '\n';
}

// The opening balances: the bank's part cleared, the rest of the real balance not, so the
// cleared balance of the bank account starts at the opening bank balance. Each part has its
// counterpart of the same status, so the cleared postings balance by themselves too.
void ajoute_ouverture(std::string& texte, const ctxt& entete, const std::string& banque) {
    const std::int64_t banque_init = centimes(entete.solde_banque_init);
    const std::int64_t reel_init = centimes(entete.solde_reel_init);
    const std::string numero = description(entete.numero_compte, sizeof entete.numero_compte);
    texte += date_iso(entete.date_creation) + " Ouverture du compte";
    texte += numero.empty() ? "\n" : ' ' + numero + '\n';
    ajoute_ecriture(texte, banque, banque_init, true);
    ajoute_ecriture(texte, "ouverture", -banque_init, true);
    if (reel_init != banque_init) {
        ajoute_ecriture(texte, banque, reel_init - banque_init);
        ajoute_ecriture(texte, "ouverture", banque_init - reel_init);
    }
}

// One transaction. The code in brackets (cheque number or payment type) always comes before
// the label, so a label that starts with "*", "!" or "(" is never read as a mark or a code.
void ajoute_transaction(std::string& texte, const Fiche& fiche, const std::string& banque) {
    const char* type = nom_type(fiche.mode_paiement.type);
    const std::int32_t cheque = fiche.mode_paiement.numero_chq;
    const std::string libelle = description(fiche.libelle, sizeof fiche.libelle);

    texte += '\n' + date_iso(fiche.Date_Op) + (est_marquee(fiche) ? " * (" : " (");
    texte += fiche.mode_paiement.type == TYPE_CHEQUE && cheque != 0 ? std::to_string(cheque)
             : type != nullptr                                      ? std::string(type)
                                                                    : std::string("?");
    texte += libelle.empty() ? ")\n" : ") " + libelle + '\n';
    if (est_marquee(fiche)) texte += "    ; marquage: " + date_iso(fiche.Date_Marquage) + '\n';
    const std::int64_t valeur = centimes(fiche.montant);
    ajoute_ecriture(texte, banque, valeur);
    ajoute_ecriture(texte, nom_de_compte("compta", "sans code", fiche.code, sizeof fiche.code),
                    -valeur);
}

// The header, checked against the size of the file; false with the reason in `erreur`.
bool lit_entete(const char* nom, ctxt& entete, std::string& erreur) {
    std::FILE* f = ouvre_fichier(nom, "rb");
    if (f == nullptr) {
        erreur = "fichier absent ou illisible";
        return false;
    }
    const std::size_t attendus = static_cast<std::size_t>(taille_entete());
    const std::size_t lus = std::fread(&entete, 1, attendus, f);
    long taille = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) taille = std::ftell(f);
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

bool lit_et_ecrit(const char* nom, Format_export format, std::string& texte, std::string& erreur) {
    ctxt entete{};
    if (!lit_entete(nom, entete, erreur)) return false;
    const std::string banque =
        nom_de_compte("banque", "sans numéro", entete.numero_compte, sizeof entete.numero_compte);
    if (format == Format_export::csv) {
        texte = "numero,date,type,cheque,libelle,montant,code,marquage\r\n";
    } else {
        if (!date_ecrivable(entete.date_creation)) {
            erreur = "fichier endommagé : date de création invalide";
            return false;
        }
        texte = "; Compte exporté par talvine, montants sans unité.\n\n";
        ajoute_ouverture(texte, entete, banque);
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
        if (format == Format_export::csv)
            ajoute_csv(texte, numero, *fiche);
        else
            ajoute_transaction(texte, *fiche, banque);
    }
    return true;
}

} // namespace

int exporte_compte(const char* nom, Format_export format, std::ostream& sortie,
                   std::ostream& erreurs) {
    std::string texte;
    std::string erreur;
    if (!lit_et_ecrit(nom, format, texte, erreur)) {
        erreurs << "talvine : « " << nom << " » : " << erreur << "\n";
        return 1;
    }
    sortie.write(texte.data(), static_cast<std::streamsize>(texte.size()));
    sortie.flush();
    if (!sortie) {
        erreurs << "talvine : l'export n'a pas pu être écrit en entier\n";
        return 1;
    }
    return 0;
}
