// MARQUAGE: one entry not yet cleared by the bank gets the date of the bank statement it
// appeared on, and its amount then counts in the bank balance. Also the marking-date question
// that MODIFICATION shares.
#include "part1.h"

#include "console.h"
#include "cp437.h"
#include "fct_base.h"
#include "lignes.h"

namespace {

constexpr const char* DEJA_MARQUEE = CP437("Le marquage a déjà été opéré sur cette donnée");
constexpr const char* DATE_1970 = CP437("Date refusée : une date de 1970 signifie non marqué");
constexpr const char* SOLDE_HORS_LIMITE =
    CP437("Marquage refusé : le solde banque dépasserait sa limite");

using namespace lignes::marquage;

} // namespace

int Saisie_date_marquage(pctxt contexte, TDate& date, int mode) {
    for (;;) {
        const TDate date_sys = contexte->date_sys;
        TDate lue = date;
        const int cr = Saisie_date(contexte, lue, mode);
        if (cr != 0) return cr;
        if (lue.Year() != ANNEE_NON_MARQUEE) {
            date = lue;
            return 0;
        }
        contexte->date_sys = date_sys;
        // The month and year of the refused date go with it; the day is asked first.
        efface_ligne(LIGNE_MOIS);
        efface_ligne(LIGNE_ANNEE);
        efface_ligne(LIGNE_REFUS);
        cprintf("%s", DATE_1970);
    }
}

void marquage(pctxt contexte) {
    eff_esp_trav();
    Fiche fiche{};
    const int numero = Recherche_ligne(contexte, fiche, 1);
    if (numero == -1) return;
    eff_esp_trav();

    if (est_marquee(fiche)) {
        gotoxy(1, LIGNE_IMPOSSIBLE);
        cprintf("%s", DEJA_MARQUEE);
        return;
    }
    // Refused before its date is asked: the bank balance always equals the opening balance
    // plus the marked entries.
    if (!somme_exacte(contexte->solde_banque, fiche.montant)) {
        gotoxy(1, LIGNE_IMPOSSIBLE);
        cprintf("%s", SOLDE_HORS_LIMITE);
        return;
    }
    char ligne[LONG_LIGNE_FICHE + 1];
    formatte_fiche(fiche, ligne, numero);
    gotoxy(1, LIGNE_FICHE);
    textattr(ATTR_SURBRILLANCE);
    cprintf("%s", ligne);
    textattr(ATTR_NORMAL);

    gotoxy(1, LIGNE_QUESTION);
    cprintf("Entrez la date du marquage");
    TDate date = fiche.Date_Marquage;
    if (Saisie_date_marquage(contexte, date, 0) != 0) {
        eff_esp_trav();
        return;
    }
    fiche.Date_Marquage = date;

    // The entry reads as marked in the file exactly when its amount counts in the bank balance.
    eff_esp_trav();
    // The file layer reports its failures at the cursor: on the last line of the work area.
    gotoxy(1, LIGNE_REFUS);
    if (Marque_fiche(contexte, numero, fiche) != 0) {
        eff_esp_trav();
        gotoxy(1, LIGNE_RESULTAT);
        cprintf("%s", MARQUAGE_NON_ENREGISTRE);
        // A report of the header written back afterwards stands on the next line.
        gotoxy(1, LIGNE_ENTETE);
        return;
    }
    gotoxy(1, LIGNE_RESULTAT);
    cprintf(CP437("Marquage effectué"));
}
