/*
 * Draws the editors' menus and paged lists straight to the console, and reads the keys of the
 * menus. A menu is a loop that redraws its whole grid after each key until one ends it; the field
 * menu is that same loop with its own header drawn first. The current item lives in the caller's
 * variable, so it is still there when the menu returns. Each drawing routine puts the normal
 * attribute back before it ends.
 */
#include "menus.h"

#include "console.h"
#include "fct_base.h"
#include "lignes.h"

namespace {

using namespace lignes::menu_champs;
constexpr int CHAMPS_PAR_LIGNE = 4;
// Four fields start at columns 1, 21, 41 and 61; a name longer than 20 characters would be
// overwritten by the next.
constexpr int PAS_CHAMPS = 20;

} // namespace

void dessine_grille(const char* const* items, int nombre, int par_ligne, int pas, int ligne,
                    int choix) {
    for (int i = 0; i < nombre; ++i) {
        // With 4 items to a line and a step of 20, item 5 goes to column 21 of the second line.
        gotoxy(1 + i % par_ligne * pas, ligne + i / par_ligne);
        textattr(i == choix ? ATTR_SURBRILLANCE : ATTR_NORMAL);
        cprintf("%s", items[i]);
    }
    textattr(ATTR_NORMAL);
}

int menu_grille(const char* const* items, int nombre, int par_ligne, int pas, int ligne, int& choix,
                const std::function<void()>& avant, const std::function<void()>& apres,
                bool suppression) {
    for (;;) {
        // Brings a moved choice back into range, negatives included: of 8 items, -1 becomes 7 and
        // 9 becomes 1. `nombre` must not be 0.
        choix = (choix % nombre + nombre) % nombre;
        if (avant) avant();
        dessine_grille(items, nombre, par_ligne, pas, ligne, choix);
        if (apres) apres();
        const int touche = getkey();
        if (deplace_choix(touche, nombre, par_ligne, choix)) continue;
        if (touche == key::enter || touche == key::esc || (touche == key::del && suppression))
            return touche;
    }
}

void dessine_page_liste(const char* titres, int nombre, int choisi,
                        const std::function<std::string(int)>& ligne) {
    const int premier = choisi / lignes::LIGNES_VUE * lignes::LIGNES_VUE;
    gotoxy(1, lignes::LIGNE_BARRE);
    textattr(ATTR_SURBRILLANCE);
    cprintf("%s", titres);
    textattr(ATTR_NORMAL);
    for (int i = 0; i < lignes::LIGNES_VUE; ++i) {
        const int rang = premier + i;
        efface_ligne(lignes::PREMIERE_LIGNE + i);
        // Tested after the erasing, so a short last page leaves nothing of the previous one.
        if (rang >= nombre) continue;
        textattr(rang == choisi ? ATTR_SURBRILLANCE : ATTR_NORMAL);
        cputs_n(ligne(rang).data(), CONSOLE_COLONNES);
        textattr(ATTR_NORMAL);
    }
}

void ligne_en_surbrillance(int ligne, const char* texte) {
    efface_ligne(ligne);
    textattr(ATTR_SURBRILLANCE);
    cprintf("%.*s", CONSOLE_COLONNES, texte);
    textattr(ATTR_NORMAL);
}

int menu_champs(const char* fiche, const char* const* champs, int nombre, int& choix,
                const std::function<void()>& apres, bool suppression) {
    // Holds only the pointer `fiche`, enough since menu_grille calls it before this function
    // returns.
    const auto avant = [fiche] {
        ligne_en_surbrillance(LIGNE_FICHE, fiche);
        gotoxy(1, LIGNE_TITRE);
        cprintf("Que voulez-vous modifier ?");
    };
    return menu_grille(champs, nombre, CHAMPS_PAR_LIGNE, PAS_CHAMPS, LIGNE_CHAMPS, choix, avant,
                       apres, suppression);
}

void entete_champ(const char* fiche, const std::string& valeur) {
    eff_esp_trav();
    ligne_en_surbrillance(LIGNE_FICHE, fiche);
    gotoxy(1, LIGNE_TITRE);
    cprintf("Modification de ");
    textattr(ATTR_SURBRILLANCE);
    cprintf("%s", valeur.c_str());
    textattr(ATTR_NORMAL);
}
