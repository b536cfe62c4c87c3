// The menus the editors draw the same way: items on a grid of the work area, and the field
// menu of a record being changed with the header of each field's change.
#pragma once

#include "console.h"

#include <algorithm>
#include <functional>
#include <string>

// `choix` moved by `touche` in a grid of `nombre` items, `par_ligne` to a line, as every grid
// menu moves: Left and Right one item, Up, Down and Space to the other line when there are
// two. Whether the key was one of those.
inline bool deplace_choix(int touche, int nombre, int par_ligne, int& choix) {
    switch (touche) {
    case key::left:
        --choix;
        return true;
    case key::right:
        ++choix;
        return true;
    case key::up:
    case key::down:
    case key::space:
        if (nombre > par_ligne) choix += par_ligne;
        return true;
    default:
        return false;
    }
}

// `choisi` moved by `touche` in a list of lines 0 to `dernier`, `par_page` to a page: Up and
// Down one line, PgUp and PgDn a page, Home and End to the ends, never past them. Whether the
// key was one of those.
inline bool deplace_dans_liste(int touche, int dernier, int par_page, int& choisi) {
    switch (touche) {
    case key::up:
        choisi = std::max(choisi - 1, 0);
        return true;
    case key::down:
        choisi = std::min(choisi + 1, dernier);
        return true;
    case key::pgup:
        choisi = std::max(choisi - par_page, 0);
        return true;
    case key::pgdn:
        choisi = std::min(choisi + par_page, dernier);
        return true;
    case key::home:
        choisi = 0;
        return true;
    case key::end:
        choisi = dernier;
        return true;
    default:
        return false;
    }
}

// `nombre` items drawn `par_ligne` to a line from line `ligne`, one every `pas` columns from
// column 1, item `choix` highlighted.
void dessine_grille(const char* const* items, int nombre, int par_ligne, int pas, int ligne,
                    int choix);
// The same items as a menu: `avant` (when given) draws what goes with them before
// they are drawn, `apres` after. Left and Right move through them, round the ends; Up, Down
// and Space go to the other line when there are two. The key that ended it: key::enter (the
// item in `choix`), key::esc, or key::del when `suppression` is set.
int menu_grille(const char* const* items, int nombre, int par_ligne, int pas, int ligne, int& choix,
                const std::function<void()>& avant = nullptr,
                const std::function<void()>& apres = nullptr, bool suppression = false);

// A list in the file area, a page of it at a time: `titres` highlighted on line 1, then the
// page of `nombre` lines that holds line `choisi`, highlighted, from line 2 on, each line `i`
// the text `ligne(i)` (at most 80 columns of it); the lines past the end blank.
void dessine_page_liste(const char* titres, int nombre, int choisi,
                        const std::function<std::string(int)>& ligne);

// `texte` highlighted alone on line `ligne` (at most 80 columns of it).
void ligne_en_surbrillance(int ligne, const char* texte);

// The field menu of a record being changed: its line `fiche` highlighted on line 20,
// "Que voulez-vous modifier ?" on line 16, the fields four to a line from line 17, 20 columns
// apart. As menu_grille for the keys.
int menu_champs(const char* fiche, const char* const* champs, int nombre, int& choix,
                const std::function<void()>& apres = nullptr, bool suppression = false);

// What the change of one field shows first: the work area blanked, the record's line `fiche`
// highlighted on line 20, and "Modification de " then `valeur` highlighted on line 16.
void entete_champ(const char* fiche, const std::string& valeur);
