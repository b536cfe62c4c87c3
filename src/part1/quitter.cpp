// FIN: confirm quitting, and print the balance statement on the printer device when asked.
#include "part1.h"

#include "console.h"
#include "fct_base.h"
#include "printer.h"

#include <cstdio>
#include <iomanip>
#include <sstream>
#include <string>

namespace {

// One key of an O/N answer; a key without a character counts as 0, its second code is
// dropped so that it cannot pass for a letter.
int lit_reponse() {
    int ky = getch();
    if (ky == 0) {
        getch();
        ky = 0;
    }
    return ky;
}

int majuscule(int ky) {
    return ky >= 'a' && ky <= 'z' ? ky - 'a' + 'A' : ky;
}

std::string solde_etat(const TMontant& solde) {
    std::ostringstream texte;
    texte << std::setw(14) << solde;
    return texte.str();
}

void message(const char* texte) {
    eff_esp_trav();
    gotoxy(1, 17);
    cprintf("%s", texte);
}

// The three lines of the statement; false, with the reason in the work area, when they could
// not be delivered.
bool imprime_etat(const ctxt& contexte) {
    std::FILE* imprimante = ouvre_imprimante();
    if (!imprimante) {
        message("Imprimante non disponible");
        return false;
    }
    const TDate& date = contexte.date_sys;
    std::fprintf(imprimante, "Etat au %.2u/%.2u/%.2u\n", date.DayOfMonth(), date.Month(),
                 date.Year());
    std::fprintf(imprimante, "FICHIER: %s\n SOLDE BANQUE: %s SOLDE REEL: %s\n",
                 contexte.nom_fichier, solde_etat(contexte.solde_banque).c_str(),
                 solde_etat(contexte.solde_reel).c_str());
    if (!ferme_imprimante(imprimante)) {
        message("Erreur d'impression");
        return false;
    }
    return true;
}

} // namespace

int quitter(pctxt contexte) {
    eff_esp_trav();
    gotoxy(1, 17);
    cprintf("Voulez-vous vraiment quitter (O/N) ?");
    for (;;) {
        int ky = majuscule(lit_reponse());
        if (ky == 'N' || ky == key::esc) {
            eff_esp_trav();
            return 0;
        }
        if (ky == 'O') break;
    }

    eff_esp_trav();
    gotoxy(1, 17);
    cprintf("Voulez-vous imprimer l'\x82tat (O/N) ?");
    int ky;
    do {
        ky = lit_reponse();
        if (ky == key::esc) {
            eff_esp_trav();
            return 0;
        }
        ky = majuscule(ky);
    } while (ky != 'O' && ky != 'N');

    if (ky == 'N') return 1;
    // A statement that was asked for and not printed keeps the program running, so that the
    // reason stays on the screen.
    return imprime_etat(*contexte) ? 1 : 0;
}
