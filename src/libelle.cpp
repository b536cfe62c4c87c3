// Labels as people compare them.
#include "libelle.h"

#include "textes.h"

std::string forme_comparee(const char* libelle, std::size_t longueur) {
    // 0x80..0xa5 of code page 437: the letter without its accent, or 0 for none.
    static const char SANS_ACCENT[] = "CUEAAAACEEEIIIAAE\0\0OOOUUYOU\0\0\0\0\0AIOUNN";
    static_assert(sizeof SANS_ACCENT == 0xa6 - 0x80 + 1, "one letter for each of 0x80..0xa5");
    std::string forme;
    for (std::size_t i = 0; i < longueur && libelle[i] != '\0'; ++i) {
        const unsigned char c = static_cast<unsigned char>(libelle[i]);
        char m = majuscule(static_cast<char>(c));
        // A 0 entry keeps what majuscule returned; byte 0x82 takes entry 2, 'E'.
        if (c >= 0x80 && c <= 0xa5 && SANS_ACCENT[c - 0x80] != '\0') m = SANS_ACCENT[c - 0x80];
        // Skipping a blank at the start or after another blank means at most one can be left at
        // the end, so a single pop_back below trims it: "  Eau   EDF  " gives "EAU EDF".
        if (m == ' ' && (forme.empty() || forme.back() == ' ')) continue;
        forme.push_back(m);
    }
    if (!forme.empty() && forme.back() == ' ') forme.pop_back();
    return forme;
}

bool libelle_contient(const char* libelle, std::size_t longueur, const std::string& cherche) {
    // Only the label is converted here; a `cherche` with lower case or doubled blanks would never
    // match.
    return forme_comparee(libelle, longueur).find(cherche) != std::string::npos;
}
