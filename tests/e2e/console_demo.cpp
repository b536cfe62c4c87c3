// Drives the real terminal for the end-to-end test: shows code page 437 text in the two
// attributes, then shows the code of every key read and of the one before (and echoes characters)
// until 'q'. Keys '0', '1' and '2' also set the cursor shape; 'P' prints one line.
#include "console.h"
#include "printer.h"
#include "terminal.h"

#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <unistd.h>

namespace {

constexpr int LIGNE_CODE = 5;
constexpr int LIGNE_AVANT = 6;
constexpr int LIGNE_SAISIE = 7;
constexpr int LIGNE_CURSEUR = 8;
constexpr int DEBUT_SAISIE = 9; // column after "SAISIE: "

void imprime_une_ligne() {
    std::FILE* imprimante = ouvre_imprimante();
    if (imprimante == nullptr) return;
    std::fputs("imprime\n", imprimante);
    ferme_imprimante(imprimante);
}

} // namespace

int main() {
    int dernier = 0;
    int avant = 0;
    {
        Terminal terminal;
        textattr(ATTR_NORMAL);
        clrscr();
        cprintf("\xcd\xcd\xcd \x82 \x8a \x85 \xf8 \xcd\xcd\xcd");
        gotoxy(1, 2);
        textattr(ATTR_SURBRILLANCE);
        cprintf("SURBRILLANCE");
        textattr(ATTR_NORMAL);
        gotoxy(1, 3);
        cprintf("PID %d", static_cast<int>(getpid()));
        gotoxy(1, LIGNE_SAISIE);
        cprintf("SAISIE: ");
        int saisie_x = DEBUT_SAISIE;
        for (int lues = 0;; ++lues) {
            gotoxy(1, LIGNE_CODE);
            cprintf("TOUCHE %d CODE %d", lues, dernier);
            clreol();
            gotoxy(1, LIGNE_AVANT);
            cprintf("AVANT %d", avant);
            clreol();
            gotoxy(1, LIGNE_CURSEUR);
            cprintf("CURSEUR %d %d", saisie_x, LIGNE_SAISIE);
            clreol();
            gotoxy(saisie_x, LIGNE_SAISIE);
            avant = dernier;
            dernier = getkey();
            if (dernier == 'q') break;
            if (dernier == 'X') std::exit(3);
            if (dernier == 'T') throw std::runtime_error("exception");
            if (dernier >= '0' && dernier <= '2') _setcursortype(dernier - '0');
            if (dernier == 'P') imprime_une_ligne();
            if (dernier >= ' ' && dernier <= 255 && dernier != 127) {
                if (saisie_x == CONSOLE_COLONNES) {
                    saisie_x = DEBUT_SAISIE;
                    gotoxy(saisie_x, LIGNE_SAISIE);
                    clreol();
                }
                putch(dernier);
                ++saisie_x;
            }
        }
    }
    // The console is given back: this reaches the real standard error.
    std::cerr << "dernier code " << dernier << '\n';
}
