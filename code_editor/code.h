// The codes module of code_editor: the codes file, in the layout talvine reads, and the
// full-screen codes editor.
#pragma once

#include "contexte.h"
#include "fichier_codes.h"

// Writes the whole codes file from the table; 0, or -1 when it could not be written
// (the old file is then left as it was).
int Enregistre_codes(pctxt contexte, char tab_code[][LONG_CODE + 1]);

// The full-screen editor of the codes table.
void edite_code(pctxt contexte);
