// The 80-character line of an entry, as the account view and the listings show it, and the
// view of a range of entries.
#include "ligne_fiche.h"

#include "compte.h"
#include "console.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// The entry line being built, with room for the widest values of every column; what lies
// beyond 80 columns is cut afterwards.
struct Ligne_fiche {
    char octets[160];
    std::size_t longueur = 0;

    void texte(const char* texte, std::size_t n) {
        n = std::min(n, sizeof octets - longueur);
        std::memcpy(octets + longueur, texte, n);
        longueur += n;
    }
    void blancs(std::size_t n) {
        n = std::min(n, sizeof octets - longueur);
        std::memset(octets + longueur, ' ', n);
        longueur += n;
    }
    // Right-aligned in `largeur` columns filled with `remplissage`; never cut.
    void nombre(long valeur, std::size_t largeur, char remplissage) {
        char chiffres[24];
        const std::size_t taille = static_cast<std::size_t>(
            std::to_chars(chiffres, chiffres + sizeof chiffres, valeur).ptr - chiffres);
        if (taille < largeur) {
            const std::size_t n_remplissage = std::min(largeur - taille, sizeof octets - longueur);
            std::memset(octets + longueur, remplissage, n_remplissage);
            longueur += n_remplissage;
        }
        texte(chiffres, taille);
    }
    // The amount output at width `largeur`: cut to it, right-aligned.
    void montant(const TMontant& m, std::size_t largeur) {
        char texte_m[LONG_TEXTE_MONTANT + 1];
        const std::size_t taille =
            std::min(static_cast<std::size_t>(texte_montant(m, texte_m)), largeur);
        blancs(largeur - taille);
        texte(texte_m, taille);
    }
};

} // namespace

const char* mode2str(const Mode_Paiement& mode_paiement) {
    static const char Type_chaine[6][9] = {"CHEQUE  ", "CB.     ", "PREL.   ",
                                           "VIR.    ", "TIP     ", "AUTRE   "};
    static char Chaine[9];
    const unsigned char type = mode_paiement.type;
    const long numero = mode_paiement.numero_chq;
    if (type == TYPE_CHEQUE && numero != 0) {
        // A number of more than 8 characters keeps its first 8.
        char texte[16];
        std::snprintf(texte, sizeof texte, "%08ld", numero);
        std::memcpy(Chaine, texte, sizeof Chaine - 1);
        Chaine[sizeof Chaine - 1] = '\0';
    } else if (type >= TYPE_CHEQUE && type <= TYPE_AUTRE)
        std::memcpy(Chaine, Type_chaine[type - TYPE_CHEQUE], sizeof Chaine);
    else
        std::snprintf(Chaine, sizeof Chaine, "%8s", "");
    return Chaine;
}

void formatte_fiche(const Fiche& fiche, char* chaine, int Num) {
    const TDate date_op = fiche.Date_Op;
    const TDate date_marquage = fiche.Date_Marquage;
    const TMontant montant = fiche.montant;

    Ligne_fiche ligne;
    ligne.nombre(Num, 4, ' ');
    ligne.blancs(1);
    ligne.nombre(date_op.DayOfMonth(), 2, '0');
    ligne.texte("/", 1);
    ligne.nombre(date_op.Month(), 2, '0');
    ligne.blancs(1);
    const char* type = mode2str(fiche.mode_paiement);
    ligne.texte(type, std::strlen(type));
    ligne.blancs(1);
    // The label is shown on at most 25 columns, the code on its 9.
    const std::size_t long_libelle = strnlen(fiche.libelle, 25);
    ligne.texte(fiche.libelle, long_libelle);
    ligne.blancs(25 - long_libelle + 1);
    static const TMontant zero(0, 0);
    if (montant > zero) {
        ligne.montant(montant, 8);
        ligne.blancs(1 + 9);
    } else {
        ligne.blancs(8 + 1);
        ligne.montant(montant, 9);
    }
    ligne.blancs(1);
    ligne.texte(fiche.code, strnlen(fiche.code, LONG_CODE));
    ligne.blancs(1);
    // est_marquee, as a range of day numbers: the listings format every entry.
    static const std::uint32_t debut_1970 = date_non_marquee().Julian();
    static const std::uint32_t fin_1970 = TDate(31, 12, ANNEE_NON_MARQUEE).Julian();
    if (date_marquage.Julian() >= debut_1970 && date_marquage.Julian() <= fin_1970) {
        ligne.blancs(5);
    } else {
        ligne.nombre(date_marquage.DayOfMonth(), 2, '0');
        ligne.texte("/", 1);
        ligne.nombre(date_marquage.Month(), 2, '0');
    }

    // Wider values (a fifth digit of Num) are cut: the line never outgrows its buffer.
    const std::size_t longueur = std::min(ligne.longueur, std::size_t{LONG_LIGNE_FICHE});
    std::memcpy(chaine, ligne.octets, longueur);
    chaine[longueur] = '\0';
}

void Affiche_compte(const char* nom_fich, int debut, int fin, int ligne_1) {
    for (long i = debut; i <= fin; ++i) {
        Fiche fiche{};
        char ligne[LONG_LIGNE_FICHE + 1];
        const bool lue = Lecture_ligne_entiere(nom_fich, static_cast<int>(i), fiche);
        if (lue) formatte_fiche(fiche, ligne, static_cast<int>(i));
        // Blanked first: a whole line carries the cursor on to the next line, which is not
        // this range's. An entry that cannot be read leaves its line blank.
        gotoxy(1, static_cast<int>(ligne_1 + (i - debut)));
        clreol();
        if (lue) cprintf("%s", ligne);
    }
}
