// The 80-character line of an entry, as the account view and the listings show it, and the
// view of a range of entries.
#pragma once

#include "type_def.h"

// The 80-character entry line of entry `Num` into chaine (at least 81 bytes).
void formatte_fiche(const Fiche& fiche, char* chaine, int Num);
constexpr int LONG_LIGNE_FICHE = 80;

// The 8-character text of the TYPE column.
const char* mode2str(const Mode_Paiement& mode_paiement);

// Draws entries debut..fin, entry debut on screen line ligne_1.
void Affiche_compte(const char* nom_fich, int debut, int fin, int ligne_1);
