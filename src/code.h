// Accounting codes: the codes file "code.gec", lookup by binary search in the file, and the
// full-screen codes editor.
#pragma once

#include "type_def.h"

#include <string>
#include <vector>

constexpr int MAX_CODES = 500;

// Record num of the codes file into code (10 bytes); record 0 is the count.
// The empty string when the file cannot be opened or num is past its end.
void Lecture_code(const char* nom_fich, int num, char* code);

// Records 1..nombre, each as Lecture_code reads it, in one open of the file.
std::vector<std::string> Lecture_codes(const char* nom_fich, int nombre);

// The count of codes read from record 0, at most MAX_CODES and at most the code records
// the file holds; -1 when the file cannot be opened, is empty or record 0 is not a number.
int Lecture_nombre_codes(const char* nom_fich);

// The count of codes as Lecture_nombre_codes reads it; 0 when that gives none.
int Nombre_codes(const char* nom_fich);

// 0 when code (padded to 9) is one of records 1..max, else -1. Upper-cases code in place.
int Code_bon(const char* nom_fich, int max, char* code);

// Writes the whole codes file from the sorted table; 0, or -1 when it could not be written
// (the old file is then left as it was).
int Enregistre_codes(pctxt contexte, char tab_code[][LONG_CODE + 1]);

// Order of codes: unsigned bytes up to the terminator. -1, 0 or 1.
int fct_comparaison(const void* chaine1, const void* chaine2);

// Pads a typed code of `longueur` characters with blanks to 9, ends it and upper-cases it.
void normalise_code(char* code, int longueur);

// The full-screen editor of the codes table.
void edite_code(pctxt contexte);
