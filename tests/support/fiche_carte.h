// A card debit of one franc in November 2026, and the raw bytes of a stored record.
#pragma once

#include "type_def.h"

#include <cstddef>
#include <cstdio>
#include <string>

namespace fiche_carte {

// Entry `jour` of November 2026, `libelle`, a card debit of one franc, code 601, not marked.
inline Fiche fiche_du(unsigned jour, const char* libelle) {
    Fiche f{};
    f.Date_Op = TDate(jour, 11, 2026);
    f.mode_paiement.type = TYPE_CB;
    std::snprintf(f.libelle, sizeof f.libelle, "%s", libelle);
    f.montant = TMontant(-1, 0);
    std::snprintf(f.code, sizeof f.code, "%s", "601      ");
    f.Date_Marquage = TDate(1, 1, 1970);
    return f;
}

// The `n` bytes at `p`, as stored.
inline std::string octets_de(const void* p, std::size_t n) {
    return std::string(static_cast<const char*>(p), n);
}

} // namespace fiche_carte
