// The codes file (a count record then the codes, 11 bytes each: 9 characters and CR LF,
// written explicitly so that the file has the same bytes on every system) and the codes
// editor, which keeps the table in the order typed until RETOUR MENU sorts and writes it.
#include "code.h"

#include "console.h"
#include "ecran.h"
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

constexpr long TAILLE_ENREGISTREMENT = LONG_CODE + 2;
constexpr int ESC = 27;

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

// Record num of an open file into code: at most 9 characters, stopping after a line feed.
void lit_enregistrement(std::FILE* f, int num, char* code) {
    int n = 0;
    if (std::fseek(f, TAILLE_ENREGISTREMENT * num, SEEK_SET) == 0) {
        while (n < LONG_CODE) {
            const int c = std::fgetc(f);
            if (c == EOF) break;
            code[n++] = static_cast<char>(c);
            if (c == '\n') break;
        }
    }
    code[n] = '\0';
}

void majuscules(char* code) {
    for (int i = 0; i < LONG_CODE && code[i] != '\0'; ++i)
        if (code[i] >= 'a' && code[i] <= 'z') code[i] = static_cast<char>(code[i] - 'a' + 'A');
}

// A code read from the file in the form a typed one has: a damaged file may hold bytes no
// field takes (a line end, a zero), which become blanks, and lower-case letters.
void forme_code(char* code) {
    const int longueur = static_cast<int>(strnlen(code, LONG_CODE));
    for (int i = 0; i < longueur; ++i)
        if (static_cast<unsigned char>(code[i]) < ' ') code[i] = ' ';
    normalise_code(code, longueur);
}

void en_surbrillance(const char* texte) {
    textattr(ATTR_SURBRILLANCE);
    cprintf("%s", texte);
    textattr(ATTR_NORMAL);
}

// The editor's message line; an older, longer message does not show through.
void message(const char* texte) {
    gotoxy(1, 15);
    clreol();
    cprintf("%s", texte);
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

// Asks a code at the cursor; false on Esc. tampon (10 bytes) gets the code padded and in
// upper case.
bool saisie_code(char* tampon) {
    const int longueur = Saisie_clavier(0, LONG_CODE, tampon, 0);
    if (tampon[0] == ESC) return false;
    normalise_code(tampon, longueur);
    return true;
}

// The first codes of a table that has none; at least one is required. Returns their number.
// The title is shown only meanwhile.
int premiere_saisie(char tab_code[][LONG_CODE + 1]) {
    gotoxy(10, 24);
    en_surbrillance("Edition des Codes Compta.");
    gotoxy(1, 19);
    cprintf("Tapez ECHAPEMENT \x85 la fin");
    int n = 0;
    for (;;) {
        gotoxy(1, 16);
        clreol();
        cprintf("Code %i (9 Caracts Max)", n + 1);
        char tampon[LONG_CODE + 1];
        if (!saisie_code(tampon)) {
            if (n == 0) continue;
            eff_esp_trav();
            break;
        }
        std::memcpy(tab_code[n], tampon, sizeof tampon);
        if (++n == MAX_CODES) {
            cprintf("Fin de l'entr\x82"
                    "e des codes compta. Impossible d'en entrer plus");
            break;
        }
    }
    gotoxy(1, 24);
    clreol();
    return n;
}

// Leaving blanks the work area and the file area; the program ends after the editor.
void quitte_editeur() {
    eff_esp_trav();
    eff_esp_fich();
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

// AJOUT, MODIFICATION or LISTING on the table, which stays in its order.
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

void Lecture_code(const char* nom_fich, int num, char* code) {
    code[0] = '\0';
    if (num < 0) return;
    std::FILE* f = ouvre_fichier(nom_fich, "rb");
    if (f == nullptr) return;
    lit_enregistrement(f, num, code);
    std::fclose(f);
}

int Lecture_nombre_codes(const char* nom_fich) {
    std::FILE* f = ouvre_fichier(nom_fich, "rb");
    if (f == nullptr) return -1;
    char compte[LONG_CODE + 1];
    lit_enregistrement(f, 0, compte);
    long taille = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) taille = std::ftell(f);
    std::fclose(f);

    const char* p = compte;
    while (*p == ' ')
        ++p;
    if (*p < '0' || *p > '9') return -1;
    long nombre = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        nombre = nombre * 10 + (*p - '0');
    // Only the code records the file really holds (the last one may lack its line end).
    const long presents = taille < 0 ? 0 : (taille + 2) / TAILLE_ENREGISTREMENT - 1;
    return static_cast<int>(std::min({nombre, presents, static_cast<long>(MAX_CODES)}));
}

int Enregistre_codes(pctxt contexte, char tab_code[][LONG_CODE + 1]) {
    // The new table goes to a file beside the old one, which it replaces only once complete.
    const std::string nom(contexte->nom_fich_code,
                          strnlen(contexte->nom_fich_code, sizeof contexte->nom_fich_code));
    const int nb = std::clamp(static_cast<int>(contexte->nb_code), 0, MAX_CODES);
    std::string octets;
    char ligne[16];
    std::snprintf(ligne, sizeof ligne, "%-9.9i\r\n", nb);
    octets += ligne;
    for (int i = 0; i < nb; ++i) {
        std::snprintf(ligne, sizeof ligne, "%-9.9s\r\n", tab_code[i]);
        octets += ligne;
    }
    sauvegarde_avant_ecriture(nom.c_str());
    return remplace_fichier(nom.c_str(), octets.data(), octets.size()) ? 0 : -1;
}

int fct_comparaison(const void* chaine1, const void* chaine2) {
    const unsigned char* a = static_cast<const unsigned char*>(chaine1);
    const unsigned char* b = static_cast<const unsigned char*>(chaine2);
    for (int i = 0; i <= LONG_CODE; ++i) {
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
        if (a[i] == '\0') return 0;
    }
    return 0;
}

void normalise_code(char* code, int longueur) {
    const int n = static_cast<int>(strnlen(code, std::clamp(longueur, 0, LONG_CODE)));
    for (int i = n; i < LONG_CODE; ++i)
        code[i] = ' ';
    code[LONG_CODE] = '\0';
    majuscules(code);
}

void edite_code(pctxt contexte) {
    char code[MAX_CODES][LONG_CODE + 1] = {};

    clrscr();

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
            quitte_editeur();
            contexte->nb_code = static_cast<std::int16_t>(std::max(nb_lu, 0));
            return;
        }
        if (item != RETOUR_MENU) {
            execute(item, contexte, code);
            continue;
        }
        std::qsort(code, static_cast<size_t>(contexte->nb_code), LONG_CODE + 1, fct_comparaison);
        if (Enregistre_codes(contexte, code) == 0) {
            quitte_editeur();
            return;
        }
        signale_echec_enregistrement();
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
    const bool saisi = saisie_code(tampon);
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
    if (!saisie_code(tampon)) {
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
    char nouveau[LONG_CODE + 1];
    if (saisie_code(nouveau)) std::memcpy(tab_code[i], nouveau, sizeof nouveau);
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
