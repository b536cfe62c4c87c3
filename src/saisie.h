// The one-line field editor through which every typed answer passes.
#pragma once

#include <functional>
#include <string>

// Prints the prompt arrow at the cursor and edits at most lmax characters (1..80) into
// chaine (lmax + 1 bytes), starting from val_defaut when it is not null (cut to lmax).
// Returns the answer's length; 1 with chaine[0] == 27 for Esc; -1 for Alt+Enter when
// mode is non-zero, and -2 for F9 when mode is 2. vide non-zero lets Enter accept an empty
// field. The first character typed replaces the whole offered text; a key that moves the
// cursor or deletes, pressed first, edits it instead.
int Saisie_clavier(int vide, int lmax, char* chaine, const char* val_defaut, int mode);

// Tab in the field editor: while a completion is installed, the field's whole text is handed
// to it, and when it changes that text (true) the field shows the new one, the cursor at its
// end. None installed (null): Tab is ignored.
void installe_completion(std::function<bool(std::string& texte)> completion);
