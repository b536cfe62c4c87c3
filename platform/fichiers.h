// Every file is opened here. Stored names keep the PC's backslash ("compte\ABC.cpt");
// a backslash becomes this system's separator, and a name to open that does not exist as
// written is also looked for with another letter case (files copied from a PC).
#pragma once

#include <cstdio>
#include <string>

// fopen with the name translated; the mode's "t" (text) is accepted and means nothing here.
std::FILE* ouvre_fichier(const char* nom, const char* mode);

// The name as this system spells it: separators translated, letter case found on disk.
std::string chemin_systeme(const char* nom);

// Whether the folder exists or could be made.
bool cree_dossier(const char* nom);

// Test seam: opening `nom` for writing fails, as for a read-only file, until cleared
// with null. Tests run as root, for whom a read-only file can still be written.
void simule_fichier_protege(const char* nom);

// remove with the name translated; false on failure.
bool supprime_fichier(const char* nom);

// rename with both names translated; false on failure.
bool renomme_fichier(const char* ancien, const char* nouveau);
