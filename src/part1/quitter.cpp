// FIN: confirm quitting, and print the balance statement on the printer device when asked.
#include "part1.h"

#include "console.h"
#include "cp437.h"
#include "fct_base.h"
#include "fichiers.h"
#include "lignes.h"
#include "printer.h"
#include "textes.h"

#include <cstdio>
#include <iomanip>
#include <sstream>
#include <string>

namespace {

using namespace lignes::quitter;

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

void message(const char* texte) {
    eff_esp_trav();
    gotoxy(1, LIGNE_MESSAGE);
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
    std::ostringstream etat;
    etat << "Etat au " << std::setfill('0') << std::setw(2) << date.DayOfMonth() << '/'
         << std::setw(2) << date.Month() << '/' << std::setw(2) << date.Year() << '\n'
         << std::setfill(' ');
    etat << "FICHIER: " << contexte.nom_fichier
         << "\n SOLDE BANQUE: " << texte_montant_aligne(contexte.solde_banque)
         << " SOLDE REEL: " << texte_montant_aligne(contexte.solde_reel) << '\n';
    const std::string texte = etat.str();
    const bool ecrit = ecrit_imprimante(imprimante, texte.data(), texte.size());
    if (!ferme_imprimante(imprimante) || !ecrit) {
        message("Erreur d'impression");
        return false;
    }
    return true;
}

} // namespace

int quitter(pctxt contexte) {
    eff_esp_trav();
    gotoxy(1, LIGNE_QUESTION);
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
    gotoxy(1, LIGNE_QUESTION);
    cprintf(CP437("Voulez-vous imprimer l'état (O/N) ?"));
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
