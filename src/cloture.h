// The commit of a closing of a financial year, across the account and its archive, and what the
// next opening of the account does with one a stop left midway.
//
// The commit, in this order: the mark of the closing ("compte\ABC.cpt.clo": the archive's name
// and the closing date) written whole; the archive written whole under a temporary name,
// synced, renamed into place; the account replaced whole (its old self kept for backups and
// undo); the mark removed. At the next opening a mark still there means a stop midway: when
// the account has been replaced the closing is done and the mark goes; else the archive, if
// it holds what the closing would have put there, is removed with the mark, and the account
// is as before it. No entry is ever in both files.
#pragma once

#include "partage_cloture.h"
#include "type_def.h"

#include <string>

// The mark of a closing of account `compte`.
std::string nom_marque_cloture(const char* compte);

// The file name of the archive that the bare name `nom` gives, in the folder of account
// `compte` (".cpt" added when it has no extension); empty when `nom` is not a bare name of an
// account file: a blank or none, a folder separator, a name of dots, another extension, or a
// whole name longer than LONG_NOM.
std::string nom_archive(const char* compte, const char* nom);

// The account file `nom` read whole: its header and the entries it counts, in one read of
// each; false when it is no account.
bool lit_compte_entier(const char* nom, std::vector<unsigned char>& octets);

// The closing at `date` of account contexte.nom_fichier into `archive` (nom_archive), the
// files as `partage` splits them, in the order above, F4 undoing both. 0 done, contexte then
// holding the header of the account kept; -1 nothing changed (a write failed, or a change
// left half done could not be completed first).
int commit_cloture(ctxt& contexte, const std::string& archive, const TDate& date,
                   const Partage_cloture& partage);

// What a closing stopped midway left beside account `compte` (its lock held) finished or
// undone. 0 nothing was pending; 1 the closing was done, the mark removed; 2 it was undone: the
// account as before it, its archive removed; -1 the mark was damaged (or names another
// folder): removed, nothing else touched.
int reprise_cloture(const char* compte);
