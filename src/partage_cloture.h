// Closing a financial year, as bytes: an account file split into the archive of the entries the
// bank cleared up to a date and the account kept, both ordinary account files whose balances
// each equal their opening balances plus their entries (every amount for the real balance, the
// marked ones for the bank balance).
#pragma once

#include "type_def.h"

#include <vector>

enum class Refus_cloture {
    aucun,
    compte_endomage, // not an account: a header shorter than 93 bytes, or entries missing
    rien_a_deplacer, // no marked entry dated on or before the date
    limite_depassee, // an opening balance would pass an amount's limit
};

struct Partage_cloture {
    std::vector<unsigned char> archive; // header and entries as stored
    std::vector<unsigned char> compte;
    int deplacees = 0;
    int gardees = 0;
};

// `octets`, an account file as stored (its header, then at least the entries it counts: bytes
// past them are left out), split at `date`. Every marked entry dated on or before it moves to
// the archive, in date order; the archive keeps the account's header (its number, dates and
// cheque number) with the account's opening balances, its balances those plus the moved
// amounts, and no recurring operation. The account keeps the later entries and the unmarked
// earlier ones in their order, its opening balances raised by the moved amounts, its balances
// as they were. aucun with `partage` filled, or why not, `partage` then left empty.
Refus_cloture partage_cloture(const std::vector<unsigned char>& octets, const TDate& date,
                              Partage_cloture& partage);
