// The one-line field editor. The text left of the cursor lies in chaine, the text from the
// cursor on in efface, last character first, so that moving the cursor moves one character
// from one store to the other.
#include "saisie.h"

#include "console.h"
#include "messages.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr int LONG_CHAMP_MAX = 80;

// Insert (1) or overwrite (0): one mode for the whole run, changed only by Ins.
int insert = 1;

std::function<bool(std::string&)> completion;

// Where the field begins on the screen; a field may run on over the next line.
struct Champ {
    int x;
    int y;
    // The cursor to the `rang`-th character of the field.
    void place(int rang) const {
        const int decalage = x - 1 + rang;
        gotoxy(decalage % CONSOLE_COLONNES + 1, y + decalage / CONSOLE_COLONNES);
    }
};

void ecrit(char c) {
    putch(static_cast<unsigned char>(c));
}

// The keys that move the cursor or delete: pressed first, they edit the offered answer.
bool touche_d_edition(int touche) {
    return touche == key::left || touche == key::right || touche == key::home ||
           touche == key::end || touche == key::backspace || touche == key::del ||
           touche == key::ctrl_del;
}

// Writes the part from the cursor on, in reading order.
void ecrit_droite(const char* efface, int nb_del) {
    for (int i = nb_del - 1; i >= 0; --i)
        ecrit(efface[i]);
}

} // namespace

void installe_completion(std::function<bool(std::string& texte)> c) {
    completion = std::move(c);
}

int Saisie_clavier(int vide, int lmax, char* chaine, const char* val_defaut, int mode) {
    if (lmax < 1) lmax = 1;
    if (lmax > LONG_CHAMP_MAX) lmax = LONG_CHAMP_MAX;
    char efface[LONG_CHAMP_MAX];
    int nb_car = 0;
    int nb_del = 0;
    // The default is taken first: it may lie in the caller's answer buffer.
    if (val_defaut != nullptr) {
        nb_del = static_cast<int>(strnlen(val_defaut, static_cast<std::size_t>(lmax)));
        for (int i = 0; i < nb_del; ++i)
            efface[nb_del - 1 - i] = val_defaut[i];
    }
    chaine[0] = '\0';

    cprintf("%s", FLECHE_SAISIE);
    clreol();
    const Champ champ{wherex(), wherey()};
    if (nb_del > 0) {
        ecrit_droite(efface, nb_del);
        champ.place(0);
    }
    _setcursortype(insert + 1);
    // An offered answer is replaced whole by the first character typed.
    bool offerte = nb_del > 0;

    for (;;) {
        const int touche = getkey();
        if (touche_d_edition(touche)) offerte = false;
        switch (touche) {
        case key::f9:
            if (mode == 2) {
                chaine[nb_car] = '\0';
                _setcursortype(CURSEUR_CACHE);
                return -2;
            }
            break;
        case key::alt_enter:
            if (mode != 0) {
                chaine[nb_car] = '\0';
                _setcursortype(CURSEUR_CACHE);
                return -1;
            }
            [[fallthrough]];
        case key::enter:
            if (nb_car + nb_del == 0 && vide == 0) break;
            while (nb_del > 0) {
                chaine[nb_car] = efface[--nb_del];
                ecrit(chaine[nb_car++]);
            }
            chaine[nb_car] = '\0';
            _setcursortype(CURSEUR_CACHE);
            return nb_car;
        case key::esc:
            chaine[0] = 27;
            chaine[1] = '\0';
            _setcursortype(CURSEUR_CACHE);
            return 1;
        case key::left:
            if (nb_car > 0) {
                efface[nb_del++] = chaine[--nb_car];
                champ.place(nb_car);
            }
            break;
        case key::right:
            if (nb_car < lmax) {
                chaine[nb_car] = nb_del > 0 ? efface[--nb_del] : ' ';
                ecrit(chaine[nb_car++]);
            }
            break;
        case key::home:
            while (nb_car > 0)
                efface[nb_del++] = chaine[--nb_car];
            champ.place(0);
            break;
        case key::end:
            while (nb_del > 0) {
                chaine[nb_car] = efface[--nb_del];
                ecrit(chaine[nb_car++]);
            }
            break;
        case key::ins:
            insert = !insert;
            _setcursortype(insert + 1);
            break;
        case key::backspace:
            if (nb_car > 0) {
                champ.place(--nb_car);
                ecrit_droite(efface, nb_del);
                ecrit(' ');
                champ.place(nb_car);
            }
            break;
        case key::del:
            if (nb_del > 0) {
                ecrit_droite(efface, --nb_del);
                ecrit(' ');
                champ.place(nb_car);
            }
            break;
        case key::tab: {
            if (!completion) break;
            std::string texte(chaine, static_cast<std::size_t>(nb_car));
            for (int i = nb_del - 1; i >= 0; --i)
                texte.push_back(efface[i]);
            if (!completion(texte)) break;
            champ.place(0);
            for (int i = 0; i < nb_car + nb_del; ++i)
                ecrit(' ');
            nb_del = 0;
            nb_car = static_cast<int>(std::min(texte.size(), static_cast<std::size_t>(lmax)));
            std::memcpy(chaine, texte.data(), static_cast<std::size_t>(nb_car));
            champ.place(0);
            for (int i = 0; i < nb_car; ++i)
                ecrit(chaine[i]);
            break;
        }
        case key::ctrl_del:
            for (; nb_del > 0; --nb_del)
                ecrit(' ');
            champ.place(nb_car);
            break;
        default:
            if (touche < key::space || touche > 255 || nb_car >= lmax) break;
            if (offerte) {
                for (; nb_del > 0; --nb_del)
                    ecrit(' ');
                champ.place(0);
                offerte = false;
            }
            chaine[nb_car] = static_cast<char>(touche);
            ecrit(chaine[nb_car++]);
            if (insert) {
                // In a full field the typed character takes the place of the one under
                // the cursor.
                if (nb_car + nb_del > lmax) --nb_del;
                ecrit_droite(efface, nb_del);
                champ.place(nb_car);
            } else if (nb_del > 0) {
                --nb_del;
            }
            break;
        }
    }
}
