// The files of an account as the journal (journal.h) names them, and what a change of them
// read back must leave: the set of an account is numbered here, from its name alone, so that
// no stored name ever says where to write.
#pragma once

#include "journal.h"

#include <cstddef>
#include <string>

// The numbers of an account's files in its set.
enum Fichier_compte : int {
    FICHIER_COMPTE = 0,         // NAME.cpt
    FICHIER_AUTOMATIQUES = 1,   // NAME.aut, its recurring operations
    FICHIER_RAPPROCHEMENTS = 2, // NAME.rap, the statement lines reconciled
};

// `nom_fichier` with its extension replaced by `extension` (".aut"), or added when it has
// none; empty when the result would pass LONG_NOM bytes.
std::string nom_derive(const char* nom_fichier, const char* extension);

// The rules of an account's set: its files by number, another account only as the bare name
// of a ".cpt" beside it or in the account folder, the largest size of each file, an account
// admitted only when its header counts its entries and its balances are those its opening
// balances and entries give, and the backup of each account before its first write of a run.
const Regles_journal& regles_compte();

// Whether `octets` is an account whose balances its entries give: a whole header, the entries
// it counts, the real balance the opening one plus every amount, the bank balance the opening
// one plus every marked amount.
bool compte_coherent(const std::string& octets);
// Whether `apres` is an account whose balances are off what its entries give by exactly what
// those of `avant` are (none when `avant` is null or not an account): a change moves each
// balance by what it changes of the entries, never further.
bool ecarts_gardes(const std::string* avant, const std::string& apres);
