// The codes module of code_editor: the codes file, in the layout talvine reads, and the
// full-screen codes editor.
#pragma once

#include "contexte.h"

constexpr int MAX_CODES = 500;
constexpr int LONG_CODE = 9;

// Record num of the codes file into code (10 bytes); record 0 is the count.
// The empty string when the file cannot be opened or num is past its end.
void Lecture_code(const char* nom_fich, int num, char* code);

// The count of codes read from record 0, at most MAX_CODES and at most the code records
// the file holds; -1 when the file cannot be opened, is empty or record 0 is not a number.
int Lecture_nombre_codes(const char* nom_fich);

// Writes the whole codes file from the table; 0, or -1 when it could not be written
// (the old file is then left as it was).
int Enregistre_codes(pctxt contexte, char tab_code[][LONG_CODE + 1]);

// Order of codes: unsigned bytes up to the terminator. -1, 0 or 1.
int fct_comparaison(const void* chaine1, const void* chaine2);

// Pads a typed code of `longueur` characters with blanks to 9, ends it and upper-cases it.
void normalise_code(char* code, int longueur);

// The full-screen editor of the codes table.
void edite_code(pctxt contexte);
