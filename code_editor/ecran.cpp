#include "ecran.h"

#include "console.h"

namespace {

// Line by line in the current attribute; the cursor ends at column 1 of the last line.
void efface_lignes(int premiere, int derniere) {
    for (int ligne = premiere; ligne <= derniere; ++ligne) {
        gotoxy(1, ligne);
        clreol();
    }
}

} // namespace

void eff_esp_trav() {
    efface_lignes(16, 21);
}

void eff_esp_fich() {
    efface_lignes(2, 14);
}
