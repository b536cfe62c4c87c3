// The commit of a closing of a financial year, across the account and its archive, and what the
// next opening of the account does with what a stop left.
//
// The closing is one change of two files under the journal (journal.h): the account replaced
// whole, and the archive, a new account file beside it, as the other account's part, written
// whole from the journal. A stop or a power cut at any moment leaves the journal to the next
// opening of the account, which applies both parts once decided, else drops the change: the
// account as before and no archive. The copy of the journal beside the archive is taken up at
// that opening too, under the archive's lock. A mark ("compte\ABC.cpt.clo": the archive's name
// and the closing date) is no longer written; one an older run left is finished once at the
// next opening: when the account has been replaced the closing is done and the mark goes; else
// the archive, if it holds what the closing would have put there, is removed with the mark.
// No entry is ever in both files.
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
// files as `partage` splits them, in one journal, F4 undoing both as one change. 0 done (from
// its journal on: a write that fails after it is finished before the account's next change or at
// its next opening), contexte then holding the header of the account kept; -1 nothing changed.
int commit_cloture(ctxt& contexte, const std::string& archive, const TDate& date,
                   const Partage_cloture& partage);

// What a closing stopped midway left beside account `compte` (its lock held) finished or
// undone: the copies of the journal beside its archive, and a mark an older run left. 0 no
// mark was there; 1 the closing was done, the mark removed; 2 it was undone: the
// account as before it, its archive removed; -1 the mark was damaged (or names another
// folder): removed, nothing else touched.
int reprise_cloture(const char* compte);
