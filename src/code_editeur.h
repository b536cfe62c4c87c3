// The full-screen editor of the codes table, one text for talvine and code_editor: the table
// is held in memory while it runs and written back to the codes file on RETOUR MENU.
//
// A program includes it after its own codes module, field editor and screen zones, whose
// functions it calls (Lecture_nombre_codes, Lecture_code, normalise_code, fct_comparaison,
// Enregistre_codes, eff_esp_trav, eff_esp_fich), and gives it its variant V:
//   using Contexte;            the context record: nom_fich_code, nb_code
//   saisie(tampon, defaut)     the field editor on a code; the length typed
//   TITRE_PERMANENT            the title on line 25 from the start; otherwise on line 24
//                              during the first entry of codes only
//   TRI_APRES_ACTION           the table sorted after each action; otherwise only when
//                              RETOUR MENU writes it
//   NOUVEAU_CODE               the text before the replacement code of MODIFICATION
//   NOUVEAU_SUR_ANCIEN         its field opens on the code it replaces
//   ECHAP_AVANT_LE_PREMIER     Esc before the first code of a first entry leads to the
//                              menu, as the screen says; otherwise Code 1 is asked again
//   verrouille(verrou, nom)    the lock of the codes file, taken or held already; false
//                              when the editor may not run
//   quitte(sauvegarde, nom)    the screen as Esc (sauvegarde 0) or a RETOUR MENU that wrote
//                              the file (the backup's result) leave it
//   TOUCHE_AUTRE, autre(c)     a letter key of the menu that leads to another screen
//                              (0: none), in either case
#pragma once

#include "console.h"
#include "cp437.h"
#include "lignes.h"
#include "menus.h"
#include "messages.h"
#include "printer.h"
#include "sauvegarde.h"
#include "verrou.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace editeur_codes {

using namespace lignes::codes;

// The items of the editor's menu.
enum Item { AJOUT, MODIFICATION, LISTING, RETOUR_MENU, NB_ITEMS };
inline const char* const pm[NB_ITEMS] = {"AJOUT       ", "MODIFICATION", "LISTING     ",
                                         "RETOUR MENU "};
constexpr int ITEM_X[NB_ITEMS] = {1, 21, 1, 21};
constexpr int ITEM_Y[NB_ITEMS] = {LIGNE_MENU, LIGNE_MENU, LIGNE_MENU + 1, LIGNE_MENU + 1};

// The screen shows the first 88 codes: 8 columns of 11.
constexpr int CODES_AFFICHES = 8 * LIGNES_TABLE;

inline constexpr char TITRE[] = "Edition des Codes Compta.";

inline void en_surbrillance(const char* texte) {
    textattr(ATTR_SURBRILLANCE);
    cprintf("%s", texte);
    textattr(ATTR_NORMAL);
}

// The editor's message line; an older, longer message does not show through.
inline void message(const char* texte) {
    gotoxy(1, LIGNE_MESSAGE);
    clreol();
    cprintf("%s", texte);
}

inline void dessine_menu(int c) {
    for (int i = 0; i < NB_ITEMS; ++i) {
        gotoxy(ITEM_X[i], ITEM_Y[i]);
        if (i == c)
            en_surbrillance(pm[i]);
        else
            cprintf("%s", pm[i]);
    }
}

constexpr int AUTRE = -2;

// Moves the selection until Enter, which gives the item chosen, Esc, which gives -1, or the
// key `autre` when it is not 0, which gives AUTRE.
inline int choisit_item(int& c, int autre) {
    for (;;) {
        c = (c % NB_ITEMS + NB_ITEMS) % NB_ITEMS;
        dessine_menu(c);
        const int touche = getkey();
        if (deplace_choix(touche, NB_ITEMS, 2, c)) continue;
        if (touche == key::esc) return -1;
        if (touche == key::enter) return c;
        if (autre != 0 && (touche == autre || touche == autre + 'a' - 'A')) return AUTRE;
    }
}

// The old file is still there; the table stays on screen so that nothing is lost.
inline void signale_echec_enregistrement() {
    gotoxy(1, LIGNE_ECHEC);
    cprintf(CP437("Erreur d'écriture : fichier des codes inchangé"));
}

template <class V> struct Editeur {
    using Contexte = typename V::Contexte;
    using Table = char (*)[LONG_CODE + 1];

    // A code read from the file in the form a typed one has: a damaged file may hold bytes no
    // field takes (a line end, a zero), which become blanks, and lower-case letters.
    static void forme_code(char* code) {
        const int longueur = static_cast<int>(strnlen(code, LONG_CODE));
        for (int i = 0; i < longueur; ++i)
            if (static_cast<unsigned char>(code[i]) < ' ') code[i] = ' ';
        normalise_code(code, longueur);
    }

    static void trie(Table tab_code, int nb) {
        std::qsort(tab_code, static_cast<size_t>(nb), LONG_CODE + 1, fct_comparaison);
    }

    static void dessine_table(Table tab_code, int nb) {
        for (int i = 0; i < nb && i < CODES_AFFICHES; ++i) {
            gotoxy(1 + 10 * (i / LIGNES_TABLE), PREMIERE_LIGNE + i % LIGNES_TABLE);
            cprintf("%9.9s", tab_code[i]);
        }
    }

    // Asks a code after the text at the cursor; false on Esc. tampon (10 bytes) gets the code
    // padded and in upper case.
    static bool saisie_code(char* tampon, const char* val_defaut) {
        const int longueur = V::saisie(tampon, val_defaut);
        if (tampon[0] == key::esc) return false;
        normalise_code(tampon, longueur);
        return true;
    }

    // The first codes of a table that has none, until Esc. Returns their number.
    static int premiere_saisie(Table tab_code) {
        if (!V::TITRE_PERMANENT) {
            gotoxy(10, LIGNE_TITRE_SAISIE);
            en_surbrillance(TITRE);
        }
        gotoxy(1, LIGNE_CONSIGNE);
        cprintf(CP437("Tapez ECHAPEMENT à la fin"));
        int n = 0;
        for (;;) {
            gotoxy(1, LIGNE_QUESTION);
            clreol();
            cprintf("Code %i (9 Caracts Max)", n + 1);
            char tampon[LONG_CODE + 1];
            if (!saisie_code(tampon, nullptr)) {
                if (n == 0 && !V::ECHAP_AVANT_LE_PREMIER) continue;
                eff_esp_trav();
                break;
            }
            std::memcpy(tab_code[n], tampon, sizeof tampon);
            if (++n == MAX_CODES) {
                cprintf(CP437("Fin de l'entrée des codes compta. Impossible d'en entrer plus"));
                break;
            }
        }
        if (!V::TITRE_PERMANENT) {
            gotoxy(1, LIGNE_TITRE_SAISIE);
            clreol();
        }
        return n;
    }

    static char* Ajout_code(Contexte* contexte, char* code) {
        eff_esp_trav();
        if (contexte->nb_code >= MAX_CODES) {
            // On the editor's message line, as its other messages: on the menu's lines, drawn again
            // right after, it would be covered at once.
            message("Plus de place disponible");
            return nullptr;
        }
        gotoxy(1, LIGNE_QUESTION);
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

    static void Modification_code(Contexte* contexte, Table tab_code) {
        eff_esp_trav();
        gotoxy(1, LIGNE_QUESTION);
        cprintf(CP437("Code compta à modifier "));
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
        gotoxy(1, LIGNE_NOUVEAU);
        cprintf("%s", V::NOUVEAU_CODE);
        char nouveau[LONG_CODE + 1];
        if (saisie_code(nouveau, V::NOUVEAU_SUR_ANCIEN ? tab_code[i] : nullptr))
            std::memcpy(tab_code[i], nouveau, sizeof nouveau);
        eff_esp_trav();
    }

    static void Listing(Contexte* contexte, Table tab_code) {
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
            std::snprintf(ligne, sizeof ligne, CP437("Code N°%3i : %.9s          "), i + 1,
                          tab_code[i]);
            texte += ligne;
            if ((i + 1) % 2 == 0) texte += '\n';
        }
        texte += "\n\n\n\n";
        const bool ecrit = ecrit_imprimante(imprimante, texte.data(), texte.size());
        const bool imprime = ferme_imprimante(imprimante) && ecrit;
        eff_esp_trav();
        message(imprime ? IMPRESSION_TERMINEE : "Imprimante non disponible");
    }

    // AJOUT, MODIFICATION or LISTING on the table.
    static void execute(int item, Contexte* contexte, Table tab_code) {
        switch (item) {
        case AJOUT:
            Ajout_code(contexte,
                       contexte->nb_code < MAX_CODES ? tab_code[contexte->nb_code] : nullptr);
            break;
        case MODIFICATION:
            Modification_code(contexte, tab_code);
            break;
        default:
            Listing(contexte, tab_code);
            break;
        }
    }

    static void edite(Contexte* contexte) {
        char code[MAX_CODES][LONG_CODE + 1] = {};

        clrscr();
        if (V::TITRE_PERMANENT) {
            gotoxy(10, LIGNE_TITRE);
            en_surbrillance(TITRE);
        }
        Verrou verrou;
        if (!V::verrouille(verrou, contexte->nom_fich_code)) return;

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
            const int item = choisit_item(c, V::TOUCHE_AUTRE);
            if (item == AUTRE) {
                V::autre(contexte);
                if (V::TITRE_PERMANENT) {
                    gotoxy(10, LIGNE_TITRE);
                    en_surbrillance(TITRE);
                }
                continue;
            }
            if (item < 0) {
                V::quitte(0, contexte->nom_fich_code);
                contexte->nb_code = static_cast<std::int16_t>(nb_lu > 0 ? nb_lu : 0);
                return;
            }
            if (item == RETOUR_MENU) {
                trie(code, contexte->nb_code);
                const int sauvegarde = sauvegarde_avant_ecriture(contexte->nom_fich_code);
                if (Enregistre_codes(contexte, code) == 0) {
                    V::quitte(sauvegarde, contexte->nom_fich_code);
                    return;
                }
                signale_echec_enregistrement();
                continue;
            }
            execute(item, contexte, code);
            if (V::TRI_APRES_ACTION) trie(code, contexte->nb_code);
        }
    }
};

} // namespace editeur_codes
