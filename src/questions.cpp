#include "questions.h"

#include "code.h"
#include "console.h"
#include "fct_base.h"
#include "saisie.h"

#include <cstring>

const char QUESTION_CODE[] = "Code compta. (9 Caracts. max.)";
static_assert(LONG_CODE == 9, "the question names the length of a code");

int question_oui_non(int ligne, const char* question, const char* defaut) {
    for (;;) {
        gotoxy(1, ligne);
        cprintf("%s", question);
        char reponse[2];
        Saisie_clavier(0, 1, reponse, defaut, 0);
        switch (reponse[0]) {
        case 'O':
        case 'o':
            return 1;
        case 'N':
        case 'n':
            return 0;
        case 27:
            return -1;
        default:
            break;
        }
    }
}

bool menu_horizontal(const char* const* items, int nombre, const int* colonnes, int ligne,
                     int& choix) {
    for (;;) {
        choix = (choix % nombre + nombre) % nombre;
        for (int i = 0; i < nombre; ++i) {
            gotoxy(colonnes[i], ligne);
            textattr(i == choix ? ATTR_SURBRILLANCE : ATTR_NORMAL);
            cprintf("%s", items[i]);
        }
        textattr(ATTR_NORMAL);
        const int touche = getkey();
        if (touche == key::enter) return true;
        if (touche == key::esc) {
            eff_esp_trav();
            return false;
        }
        if (touche == key::left) --choix;
        if (touche == key::right) ++choix;
    }
}

bool question_code(const ctxt& contexte, int ligne, const char* question, const char* defaut,
                   char* code, void (*refus)()) {
    for (;;) {
        gotoxy(1, ligne);
        cprintf("%s", question);
        char reponse[LONG_CODE + 1];
        const int longueur = Saisie_clavier(0, LONG_CODE, reponse, defaut, 0);
        if (reponse[0] == 27) return false;
        normalise_code(reponse, longueur);
        if (Code_bon(contexte.nom_fich_code, contexte.nb_code, reponse) == 0) {
            std::memcpy(code, reponse, sizeof reponse);
            return true;
        }
        refus();
    }
}
