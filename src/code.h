// Accounting codes: the codes file "code.gec", lookup by binary search in the file, and the
// full-screen codes editor.
#pragma once

#include "fichier_codes.h"
#include "type_def.h"

#include <string>
#include <vector>

// Records 1..nombre, each as Lecture_code reads it, in one open of the file.
std::vector<std::string> Lecture_codes(const char* nom_fich, int nombre);

// The count of codes as Lecture_nombre_codes reads it; 0 when that gives none.
int Nombre_codes(const char* nom_fich);

// 0 when code (padded to 9) is one of records 1..max, compared in upper case (majuscules_code),
// and code then holds it as stored; else -1, code upper-cased in place.
int Code_bon(const char* nom_fich, int max, char* code);

// Writes the whole codes file from the sorted table; 0, or -1 when it could not be written
// (the old file is then left as it was).
int Enregistre_codes(pctxt contexte, char tab_code[][LONG_CODE + 1]);

// The full-screen editor of the codes table.
void edite_code(pctxt contexte);
