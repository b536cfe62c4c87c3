// Amounts as people type them, with the amount each gives or its refusal: the one table
// every amount question is tried with.
#pragma once

#include <cstdint>

namespace montants_tapes {

struct Montant_tape {
    const char* tape;
    bool lisible;
    std::int64_t centimes; // with the sign typed
};

inline constexpr Montant_tape CAS[] = {
    {"1 234,56", true, 123456},
    {"1.234,56", true, 123456},
    {"1,234.56", true, 123456},
    {"-1 234,56", true, -123456},
    {"1\xff"
     "234,56",
     true, 123456}, // non-breaking space
    {"1 234", true, 123400},
    {"12 345 678,9", true, 1234567890},
    {"1.234.567,00", true, 123456700},
    {" 7,5 ", true, 750},
    {"1.234", false, 0},
    {"1,234", false, 0},
    {"12 34,5", false, 0},
    {"1.23,45", false, 0},
    {"1234.567", false, 0},
    {"1 2345", false, 0},
    {"1  234", false, 0},
    {"12a", false, 0},
    {"1e3", false, 0},
    {"- 5", false, 0},
};

} // namespace montants_tapes
