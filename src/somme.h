// Exact sums of many amounts: centimes in 64 bits, which the amounts of a full account cannot
// pass, written as wide as they need.
#pragma once

#include "montant.h"

#include <cstdint>
#include <string>

// The amount in centimes, whatever its form (a stored amount may be out of normal form).
std::int64_t en_centimes(const TMontant& montant);

// "-12.50", "0.05", "92233720368547758.07": the whole text, never cut.
std::string texte_centimes(std::int64_t centimes);
