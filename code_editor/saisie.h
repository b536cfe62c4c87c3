// The one-line field editor of code_editor: every field opens empty.
#pragma once

// Prints the prompt arrow at the cursor and edits at most lmax characters (1..80) into
// chaine (lmax + 1 bytes). Returns the answer's length; 1 with chaine[0] == 27 for Esc;
// -1 for Alt+Enter when mode is non-zero. vide non-zero lets Enter accept an empty field.
int Saisie_clavier(int vide, int lmax, char* chaine, int mode);
