// The text is split at the cursor: the left part in chaine, the right part in efface, last
// character first, so that moving the cursor moves one character from one part to the other.
#include "saisie.h"

#include "console.h"
#include "messages.h"

#include <algorithm>

namespace {

constexpr int LONG_MAX_CHAMP = 80;
constexpr int ESC = 27;

// Insert mode (1) or overwrite mode (0), for the whole run; only Ins changes it.
int insert = 1;

// Writes the right part from the cursor, then `blancs` blanks, and puts the cursor back.
void reecrit_droite(const char* efface, int nb_del, int blancs) {
    const int oldx = wherex();
    const int oldy = wherey();
    for (int i = nb_del - 1; i >= 0; --i)
        putch(static_cast<unsigned char>(efface[i]));
    for (int i = 0; i < blancs; ++i)
        putch(' ');
    gotoxy(oldx, oldy);
}

} // namespace

int Saisie_clavier(int vide, int lmax, char* chaine, int mode) {
    lmax = std::clamp(lmax, 1, LONG_MAX_CHAMP);
    char efface[LONG_MAX_CHAMP];
    int nb_car = 0;
    int nb_del = 0;
    chaine[0] = '\0';
    cputs_n(FLECHE_SAISIE, 4);
    clreol();
    _setcursortype(insert + 1);

    for (;;) {
        const int touche = getkey();
        if (touche == key::alt_enter && mode != 0) {
            _setcursortype(CURSEUR_CACHE);
            return -1;
        }
        switch (touche) {
        case key::enter:
        case key::alt_enter:
            if (nb_car + nb_del > 0 || vide != 0) {
                while (nb_del > 0) {
                    chaine[nb_car] = efface[--nb_del];
                    putch(static_cast<unsigned char>(chaine[nb_car++]));
                }
                chaine[nb_car] = '\0';
                _setcursortype(CURSEUR_CACHE);
                return nb_car;
            }
            break;
        case key::esc:
            chaine[0] = ESC;
            chaine[1] = '\0';
            _setcursortype(CURSEUR_CACHE);
            return 1;
        case key::left:
            if (nb_car > 0) {
                efface[nb_del++] = chaine[--nb_car];
                putch('\b');
            }
            break;
        case key::right:
            if (nb_car < lmax) {
                chaine[nb_car] = nb_del > 0 ? efface[--nb_del] : ' ';
                putch(static_cast<unsigned char>(chaine[nb_car++]));
            }
            break;
        case key::ins:
            insert = !insert;
            _setcursortype(insert + 1);
            break;
        case key::backspace:
            if (nb_car > 0) {
                --nb_car;
                putch('\b');
                reecrit_droite(efface, nb_del, 1);
            }
            break;
        case key::del:
            if (nb_del > 0) {
                --nb_del;
                reecrit_droite(efface, nb_del, 1);
            }
            break;
        case key::ctrl_del:
            reecrit_droite(efface, 0, nb_del);
            nb_del = 0;
            break;
        default:
            if (touche >= ' ' && touche <= 255 && nb_car < lmax) {
                chaine[nb_car++] = static_cast<char>(touche);
                putch(touche);
                if (insert) {
                    // In a full field the typed character replaces the one under the cursor.
                    if (nb_car + nb_del > lmax) --nb_del;
                    reecrit_droite(efface, nb_del, 0);
                } else if (nb_del > 0) {
                    --nb_del;
                }
            }
            break;
        }
    }
}
