// The questions the operations ask the same way: O or N, a choice on one line of the work
// area, an accounting code of the codes file.
#pragma once

#include "type_def.h"

// `question` at column 1 of `ligne`, then a one-character answer (`defaut` offered), asked
// again until it is O or N in either case: 1 yes, 0 no, -1 Esc.
int question_oui_non(int ligne, const char* question, const char* defaut);

// `nombre` items at the columns `colonnes` of `ligne`, item `choix` highlighted; Left and
// Right move it, round the ends. true on Enter, the item in `choix`; false on Esc, the work
// area then blank.
bool menu_horizontal(const char* const* items, int nombre, const int* colonnes, int ligne,
                     int& choix);

// The question DEBIT and CREDIT ask for the code.
extern const char QUESTION_CODE[];

// `question` at column 1 of `ligne`, then a code (`defaut` offered), asked again until the
// codes file holds it, `refus` called after each other one: true with the code in `code`
// (LONG_CODE + 1 bytes, upper case, blank-padded), false on Esc with `code` as it was.
bool question_code(const ctxt& contexte, int ligne, const char* question, const char* defaut,
                   char* code, void (*refus)());
