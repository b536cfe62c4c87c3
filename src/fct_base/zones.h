// The zones of the screen: the file area, lines 2-14, and the work area, lines 16-21.
#pragma once

#include <string>

void eff_esp_trav();          // blanks the work area, lines 16-21
void efface_ligne(int ligne); // blanks one screen line; the cursor stays at its column 1
void eff_esp_fich();          // blanks the file area, lines 2-14
// `texte` alone on line `ligne`, cut to the 80 columns of the line.
void ecrit_sur_ligne(int ligne, const std::string& texte);
