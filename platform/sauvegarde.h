// Backups: before the first write of a run to a file, the file as it was is kept in the
// folder "sauvegardes" beside it, under its name followed by the date and time
// ("compte\ABC.cpt" gives "compte\sauvegardes\ABC.cpt.20261222-103000"); the last
// SAUVEGARDES_GARDEES of each file are kept.
#pragma once

#include <string>
#include <vector>

constexpr int SAUVEGARDES_GARDEES = 10;

// To be called before every write to an account file or the codes file: the first time in a
// run for that file, keeps a copy of it as it is now (nothing to keep when it does not exist).
// 0 when kept or nothing to keep, -1 when the copy could not be made whole: that is said on
// line 14, and the write may go on.
int sauvegarde_avant_ecriture(const char* nom);

// The same, for a file that the next write replaces whole (a new file renamed over it): the
// backup is the file itself under a second name, so nothing is copied; a copy when that
// name cannot be made.
int sauvegarde_avant_remplacement(const char* nom);
// The replacement announced did not happen: a backup made as a second name would change
// with the next write in place, so it is removed, and the next write keeps the file again.
void remplacement_manque(const char* nom);

// The same message again, for a caller that has cleared the screen since.
void annonce_sauvegarde_impossible(const char* nom);

// The files whose copy could not be made in this run, in the order met.
const std::vector<std::string>& sauvegardes_impossibles();

// A new run: each file is kept again before its next write.
void sauvegardes_nouvelle_execution();
