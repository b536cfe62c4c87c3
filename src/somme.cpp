// Sums in centimes and their text.
#include "somme.h"

#include <charconv>

std::int64_t en_centimes(const TMontant& montant) {
    return std::int64_t{montant.Francs} * 100 + montant.Centimes;
}

std::string texte_centimes(std::int64_t centimes) {
    // Computed on the magnitude as unsigned, so that the smallest value has one too.
    const bool negatif = centimes < 0;
    const std::uint64_t grandeur =
        negatif ? 0 - static_cast<std::uint64_t>(centimes) : static_cast<std::uint64_t>(centimes);
    char tampon[24];
    char* p = std::to_chars(tampon, tampon + sizeof tampon, grandeur / 100).ptr;
    const unsigned reste = static_cast<unsigned>(grandeur % 100);
    *p++ = '.';
    *p++ = static_cast<char>('0' + reste / 10);
    *p++ = static_cast<char>('0' + reste % 10);
    return (negatif ? "-" : "") + std::string(tampon, p);
}
