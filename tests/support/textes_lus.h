// What a statement reader gave, as text to compare in one string: written here, not by the
// program's own formatting, so that a fault there cannot hide one in the reader.
#pragma once

#include "montant.h"
#include "tdate.h"

#include <cstdio>
#include <string>

namespace textes_lus {

// The amount as "francs.centimes" with its sign.
inline std::string texte(const TMontant& m) {
    const int centimes = m.Centimes < 0 ? -m.Centimes : m.Centimes;
    char t[32];
    std::snprintf(t, sizeof t, "%s%d.%02d", m.Francs == 0 && m.Centimes < 0 ? "-" : "",
                  static_cast<int>(m.Francs), centimes);
    return t;
}

// The date as DD/MM/YYYY.
inline std::string texte(const TDate& d) {
    char t[16];
    std::snprintf(t, sizeof t, "%02u/%02u/%04u", d.DayOfMonth(), d.Month(), d.Year());
    return t;
}

} // namespace textes_lus
