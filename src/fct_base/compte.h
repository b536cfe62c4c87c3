// Record access to an account file: one entry or the header read per call, the header checked
// before it is trusted, the layout of the file, and what a marked entry is. The writes are in
// ecriture.h, above the gate they pass.
#pragma once

#include "type_def.h"

#include <cstdio>

// Size of the stored header: the offset of nb_code in ctxt (93).
int taille_entete();

// Byte offset of entry `numero` (1 or more) in an account file; 64 bits, so no entry number can
// overflow it.
long position_fiche(int numero);

// The account folder, the prefix it gives a name, and the extension of an account file.
inline constexpr char DOSSIER_COMPTES[] = "compte";
inline constexpr char PREFIXE_COMPTES[] = "compte\\";
inline constexpr char EXTENSION_COMPTE[] = ".cpt";

// nom becomes "compte\" + nom. Returns -1, leaving nom as it was, when the result would not
// fit its LONG_NOM + 1 bytes.
int Ajoute_Path(char* nom);

// One record per call: the file is opened, one record read, the file closed. Entries are
// numbered from 1; record 0 is the header. Reads return -1 without a message when the file
// cannot be opened.
int Lecture_ligne(const char* nom, int numero, Fiche& fiche);
int Lecture_ligne(const char* nom, int numero, ctxt& contexte);
// The header of an account file, only when the file is one: at least its 93 header bytes,
// suivant at least 1, and room for its suivant - 1 entries. 0 read into contexte; -1 the file
// cannot be opened, -2 it is not an account (too short, larger than TAILLE_MAX_COMPTE, or a
// count its size cannot hold): contexte is then left as it was.
int Lecture_entete(const char* nom, ctxt& contexte);
// The same, and in the same open the date of the last entry into `derniere` (day 0 when the
// account has no entry).
int Lecture_entete(const char* nom, ctxt& contexte, TDate& derniere);
// The same for the account open for reading in f, read from its start, its size into `taille`:
// 0, or -2 it is not an account; f is left open, for more reads in the same open.
int Lecture_entete(std::FILE* f, ctxt& contexte, long& taille);
// As Lecture_ligne for an entry, but true only when a whole entry was read (an entry past
// the end of the file, or a file that cannot be opened, gives false).
bool Lecture_ligne_entiere(const char* nom, int numero, Fiche& fiche);
// Marking: an entry is marked (cleared by the bank) when the year of its Date_Marquage is not
// ANNEE_NON_MARQUEE; new entries carry date_non_marquee().
constexpr unsigned ANNEE_NON_MARQUEE = 1970;
TDate date_non_marquee();
bool est_marquee(const Fiche& fiche);
