// talvine run from a file of keys on the scripted console, without a terminal: the final
// screen goes to the standard output. For a user reporting a problem, for tests and for
// timing whole operations.
//
// A key script is text: each character is the key that types it, and a name between angle
// brackets is one key: <Enter>, <Esc>, <Tab>, <Space>, <Backspace>, <F1> to <F10>,
// <Ctrl+A> to <Ctrl+Z>, <Alt+Enter>, <Up>, <Down>, <Left>, <Right>, <Home>, <End>, <PgUp>,
// <PgDn>, <Ins>, <Del>, <Ctrl+Del> (names in any letter case); "<<" types "<" itself. Line
// ends are not keys.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// The key codes of the script read from `script` (UTF-8 text, each character taken as its
// code page 437 byte). false, with a message naming the line in `erreur`, at the first
// malformed key or character that cannot be typed.
bool lit_script_touches(std::istream& script, std::vector<int>& touches, std::string& erreur);

// talvine in the current folder, fed the keys of the file `nom`. When the keys run out (or
// the program ends first), the screen is written to `sortie`: 25 lines without their
// trailing blanks, in UTF-8. Returns 0 when the keys ran out, the program's status when it
// ended by itself, STATUT_USAGE (2) when the file cannot be read or holds a malformed key
// (the reason then on `erreurs`, and nothing run).
int rejoue(const char* nom, std::ostream& sortie, std::ostream& erreurs);
