// The amount text parser on any bytes: never past its field, always in normal form, and a
// valid amount printed then read again is the same amount.
#include "montant.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>

namespace {

// The parser reports bad text on the error stream: kept quiet for the fuzzer's speed.
const bool silence = [] {
    static std::ostringstream nulle;
    std::cerr.rdbuf(nulle.rdbuf());
    return true;
}();

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)silence;
    // Exactly `size` bytes, no terminator: a read past the field is caught by the sanitizer.
    std::string texte(reinterpret_cast<const char*>(data), size);
    texte.shrink_to_fit();
    const TMontant lu(texte.data(), static_cast<int>(size));
    if (lu.Centimes > 99 || lu.Centimes < -99) std::abort();
    if ((lu.Francs > 0 && lu.Centimes < 0) || (lu.Francs < 0 && lu.Centimes > 0)) std::abort();
    if (!lu.IsValid()) return 0;
    std::ostringstream sortie;
    sortie << std::setw(16) << lu;
    const std::string imprime = sortie.str();
    const TMontant relu(imprime.c_str(), static_cast<int>(imprime.size()));
    if (!relu.IsValid() || !(relu == lu)) std::abort();
    return 0;
}
