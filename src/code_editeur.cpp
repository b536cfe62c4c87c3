// The full-screen editor of the codes table: the table is held in memory while it runs and
// written back to the codes file on RETOUR MENU.
#include "code.h"

#include "console.h"
#include "fct_base.h"
#include "fichiers.h"
#include "printer.h"
#include "saisie.h"
#include "sauvegarde.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int NB_ITEMS = 4;
constexpr int AJOUT = 0;
constexpr int MODIFICATION = 1;
constexpr int RETOUR_MENU = 3;
const char* const pm[NB_ITEMS] = {"AJOUT       ", "MODIFICATION", "LISTING     ", "RETOUR MENU "};
constexpr int ITEM_X[NB_ITEMS] = {1, 21, 1, 21};
constexpr int ITEM_Y[NB_ITEMS] = {16, 16, 17, 17};

// The screen shows the first 88 codes: 8 columns of 11.
constexpr int LIGNES_TABLE = 11;
constexpr int CODES_AFFICHES = 8 * LIGNES_TABLE;

constexpr int ESC = 27;

void en_surbrillance(const char* texte) {
    textattr(ATTR_SURBRILLANCE);
    cprintf("%s", texte);
    textattr(ATTR_NORMAL);
}

// The editor's message line; an older, longer message does not show through.
void message(const char* texte) {
    efface_ligne(15);
    cprintf("%s", texte);
}

// A code read from the file in the form a typed one has: a damaged file may hold bytes no
// field takes (a line end, a zero), which become blanks, and lower-case letters.
void forme_code(char* code) {
    const int longueur = static_cast<int>(strnlen(code, LONG_CODE));
    for (int i = 0; i < longueur; ++i)
        if (static_cast<unsigned char>(code[i]) < ' ') code[i] = ' ';
    normalise_code(code, longueur);
}

void trie(char tab_code[][LONG_CODE + 1], int nb) {
    std::qsort(tab_code, static_cast<size_t>(nb), LONG_CODE + 1, fct_comparaison);
}

void dessine_table(char tab_code[][LONG_CODE + 1], int nb) {
    for (int i = 0; i < nb && i < CODES_AFFICHES; ++i) {
        gotoxy(1 + 10 * (i / LIGNES_TABLE), 1 + i % LIGNES_TABLE);
        cprintf("%9.9s", tab_code[i]);
    }
}

void dessine_menu(int c) {
    for (int i = 0; i < NB_ITEMS; ++i) {
        gotoxy(ITEM_X[i], ITEM_Y[i]);
        if (i == c)
            en_surbrillance(pm[i]);
        else
            cprintf("%s", pm[i]);
    }
}

// Asks a code after the text at the cursor; false on Esc. tampon (10 bytes) gets the code
// padded and in upper case.
bool saisie_code(char* tampon, const char* val_defaut) {
    const int longueur = Saisie_clavier(0, LONG_CODE, tampon, val_defaut, 0);
    if (tampon[0] == ESC) return false;
    normalise_code(tampon, longueur);
    return true;
}

// The first codes of a table that has none, until Esc, as the screen says; Esc before any code
// leads to the editor's menu too, where Esc leaves. Returns their number.
int premiere_saisie(char tab_code[][LONG_CODE + 1]) {
    gotoxy(1, 19);
    cprintf("Tapez ECHAPEMENT \x85 la fin");
    int n = 0;
    for (;;) {
        efface_ligne(16);
        cprintf("Code %i (9 Caracts Max)", n + 1);
        char tampon[LONG_CODE + 1];
        if (!saisie_code(tampon, nullptr)) {
            eff_esp_trav();
            return n;
        }
        std::memcpy(tab_code[n], tampon, sizeof tampon);
        if (++n == MAX_CODES) {
            cprintf("Fin de l'entr\x82"
                    "e des codes compta. Impossible d'en entrer plus");
            return n;
        }
    }
}

// Moves the selection until Enter, which gives the item chosen, or Esc, which gives -1.
int choisit_item(int& c) {
    for (;;) {
        c = (c % NB_ITEMS + NB_ITEMS) % NB_ITEMS;
        dessine_menu(c);
        switch (getkey()) {
        case key::right:
            ++c;
            break;
        case key::left:
            --c;
            break;
        case key::up:
        case key::down:
        case key::space:
            c += 2;
            break;
        case key::esc:
            return -1;
        case key::enter:
            return c;
        default:
            break;
        }
    }
}

// AJOUT, MODIFICATION or LISTING on the table.
void execute(int item, pctxt contexte, char tab_code[][LONG_CODE + 1]) {
    switch (item) {
    case AJOUT:
        Ajout_code(contexte, contexte->nb_code < MAX_CODES ? tab_code[contexte->nb_code] : nullptr);
        break;
    case MODIFICATION:
        Modification_code(contexte, tab_code);
        break;
    default:
        Listing(contexte, tab_code);
        break;
    }
}

// The old file is still there; the table stays on screen so that nothing is lost.
void signale_echec_enregistrement() {
    gotoxy(1, 19);
    cprintf("Erreur d'\x82"
            "criture : fichier des codes inchang\x82");
}

} // namespace

void edite_code(pctxt contexte) {
    char code[MAX_CODES][LONG_CODE + 1] = {};

    clrscr();
    gotoxy(10, 25);
    en_surbrillance("Edition des Codes Compta.");

    // A file without a readable count is taken as no file: its codes are entered anew.
    const int nb_lu = Lecture_nombre_codes(contexte->nom_fich_code);
    for (int i = 0; i < nb_lu; ++i) {
        Lecture_code(contexte->nom_fich_code, i + 1, code[i]);
        forme_code(code[i]);
    }
    contexte->nb_code = static_cast<std::int16_t>(nb_lu >= 0 ? nb_lu : premiere_saisie(code));

    int c = AJOUT;
    for (;;) {
        dessine_table(code, contexte->nb_code);
        const int item = choisit_item(c);
        if (item < 0) {
            clrscr();
            contexte->nb_code = static_cast<std::int16_t>(std::max(nb_lu, 0));
            return;
        }
        if (item == RETOUR_MENU) {
            trie(code, contexte->nb_code);
            const int sauvegarde = sauvegarde_avant_ecriture(contexte->nom_fich_code);
            if (Enregistre_codes(contexte, code) == 0) {
                // A backup that could not be made stays said on the screen that follows.
                clrscr();
                if (sauvegarde != 0) annonce_sauvegarde_impossible(contexte->nom_fich_code);
                return;
            }
            signale_echec_enregistrement();
            continue;
        }
        execute(item, contexte, code);
        trie(code, contexte->nb_code);
    }
}

char* Ajout_code(pctxt contexte, char* code) {
    eff_esp_trav();
    if (contexte->nb_code >= MAX_CODES) {
        // On the editor's message line 15, as its other messages: at (1,16) the menu drawn
        // again right after would cover it at once.
        message("Plus de place disponible");
        return nullptr;
    }
    gotoxy(1, 16);
    cprintf("Entrez le nouveau code compta");
    char tampon[LONG_CODE + 1];
    const bool saisi = saisie_code(tampon, nullptr);
    eff_esp_trav();
    if (!saisi) return nullptr;
    std::memcpy(code, tampon, sizeof tampon);
    ++contexte->nb_code;
    eff_esp_fich();
    return code;
}

void Modification_code(pctxt contexte, char tab_code[][LONG_CODE + 1]) {
    eff_esp_trav();
    gotoxy(1, 16);
    cprintf("Code compta \x85 modifier ");
    char tampon[LONG_CODE + 1];
    if (!saisie_code(tampon, nullptr)) {
        eff_esp_trav();
        return;
    }
    int i = 0;
    while (i < contexte->nb_code && fct_comparaison(tab_code[i], tampon) != 0)
        ++i;
    if (i == contexte->nb_code) {
        eff_esp_trav();
        message("Code compta inexistant");
        return;
    }
    gotoxy(1, 18);
    cprintf("Nouveau code ");
    char nouveau[LONG_CODE + 1];
    if (saisie_code(nouveau, tab_code[i])) std::memcpy(tab_code[i], nouveau, sizeof nouveau);
    eff_esp_trav();
}

void Listing(pctxt contexte, char tab_code[][LONG_CODE + 1]) {
    eff_esp_trav();
    message("Impression en cours");
    std::FILE* imprimante = ouvre_imprimante();
    if (imprimante == nullptr) {
        eff_esp_trav();
        message("Imprimante non disponible");
        return;
    }
    std::string texte = "\n          ***   LISTING DES CODES COMPTA   **\n\n";
    for (int i = 0; i < contexte->nb_code; ++i) {
        char ligne[40];
        std::snprintf(ligne, sizeof ligne, "Code N\xf8%3i : %.9s          ", i + 1, tab_code[i]);
        texte += ligne;
        if ((i + 1) % 2 == 0) texte += '\n';
    }
    texte += "\n\n\n\n";
    const bool ecrit = ecrit_imprimante(imprimante, texte.data(), texte.size());
    const bool imprime = ferme_imprimante(imprimante) && ecrit;
    eff_esp_trav();
    message(imprime ? "Impression termin\x82"
                      "e"
                    : "Imprimante non disponible");
}
