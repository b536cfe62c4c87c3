// The reader of typed amounts on any text of a field: what it accepts comes out as a sign,
// digits, a full stop and at most two decimals, which the amount type reads unless its francs
// do not fit, and which is read back the same when given again.
#include "montant.h"
#include "questions.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

namespace {

// The amount type reports francs that do not fit on the error stream: kept quiet.
const bool silence = [] {
    static std::ostringstream nulle;
    std::cerr.rdbuf(nulle.rdbuf());
    return true;
}();

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)silence;
    // As a field gives it: at most LONG_MONTANT characters, no zero byte inside.
    std::string saisi(reinterpret_cast<const char*>(data), size);
    saisi = saisi.substr(0, std::strlen(saisi.c_str()));
    char texte[LONG_MONTANT + 2];
    if (!montant_saisi(saisi.c_str(), texte)) return 0;
    if (saisi.size() > LONG_MONTANT) std::abort();
    const std::size_t n = std::strlen(texte);
    std::size_t i = texte[0] == '-' ? 1 : 0;
    while (i < n && texte[i] >= '0' && texte[i] <= '9')
        ++i;
    if (i == n || texte[i] != '.' || n - i - 1 > 2) std::abort();
    for (std::size_t k = i + 1; k < n; ++k)
        if (texte[k] < '0' || texte[k] > '9') std::abort();
    // The amount type refuses it only for francs that do not fit.
    const TMontant lu(texte, static_cast<int>(n));
    if (!lu.IsValid() && !texte_trop_grand(texte, static_cast<int>(n))) std::abort();
    if (n <= LONG_MONTANT) {
        char encore[LONG_MONTANT + 2];
        if (!montant_saisi(texte, encore) || std::strcmp(encore, texte) != 0) std::abort();
    }
    return 0;
}
