// The codes file "code.gec" as talvine and code_editor both read and write it: a count record
// then the codes, 11 bytes each (9 characters and CR LF, written explicitly so that the file
// has the same bytes on every system).
#pragma once

#include <cstddef>

constexpr int LONG_CODE = 9; // characters of a code, without its terminator
constexpr int MAX_CODES = 500;
constexpr long TAILLE_ENREGISTREMENT_CODE = LONG_CODE + 2;

// The largest codes file read: by its records, never whole, and on its first MAX_CODES codes
// when it holds more (a table made elsewhere); 1 MiB is some 95,000 codes. Refused by its size
// before it is read, as every stored file is (tailles.h).
constexpr std::size_t TAILLE_MAX_CODES = 1u << 20;
static_assert(TAILLE_MAX_CODES > (MAX_CODES + 1) * TAILLE_ENREGISTREMENT_CODE, "codes file");

// Record num of the codes file into code (10 bytes); record 0 is the count.
// The empty string when the file cannot be opened or num is past its end.
void Lecture_code(const char* nom_fich, int num, char* code);

// The count of codes read from record 0, at most MAX_CODES and at most the code records
// the file holds; -1 when the file cannot be opened, is empty or record 0 is not a number.
int Lecture_nombre_codes(const char* nom_fich);

// Writes the whole file `nom` from the first `nb` codes of the table (0 to MAX_CODES); 0, or
// -1 when it could not be written (the old file is then left as it was).
int ecrit_codes(const char* nom, int nb, const char (*tab_code)[LONG_CODE + 1]);

// Order of codes: unsigned bytes up to the terminator. -1, 0 or 1.
int fct_comparaison(const void* chaine1, const void* chaine2);

// Pads a typed code of `longueur` characters with blanks to 9, ends it and upper-cases it.
void normalise_code(char* code, int longueur);

// The letters of the first 9 characters of code, up to its terminator, in upper case: the
// ASCII ones and the accented ones that code page 437 has in both cases (é and É, ç and Ç).
void majuscules_code(char* code);
