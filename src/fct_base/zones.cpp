// The zones of the screen: the file area, lines 2-14, and the work area, lines 16-21.
#include "zones.h"

#include "console.h"

namespace {

void efface_lignes(int premiere, int derniere) {
    for (int ligne = premiere; ligne <= derniere; ++ligne)
        efface_ligne(ligne);
}

} // namespace

void efface_ligne(int ligne) {
    gotoxy(1, ligne);
    clreol();
}

void eff_esp_trav() {
    efface_lignes(16, 21);
}

void eff_esp_fich() {
    efface_lignes(2, 14);
}

void ecrit_sur_ligne(int ligne, const std::string& texte) {
    efface_ligne(ligne);
    cprintf("%.*s", CONSOLE_COLONNES, texte.c_str());
}
