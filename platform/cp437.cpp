/*
 * Bridges code page 437 and Unicode at run time: a linear search over a small fixed table gives
 * substitute texts, and a lookup in cp437::TABLE followed by hand-made UTF-8 encoding turns bytes
 * back.
 */
#include "cp437.h"

const char* texte_cp437_proche(char32_t point) {
    struct Proche {
        char32_t point;
        const char* texte;
    };
    static constexpr Proche PROCHES[] = {
        {0x2018, "'"},
        {0x2019, "'"},
        {0x201A, "'"},
        {0x201B, "'"},
        {0x2032, "'"},
        {0x201C, "\""},
        {0x201D, "\""},
        {0x201E, "\""},
        {0x2033, "\""},
        {0x2039, "<"},
        {0x203A, ">"},
        {0x2010, "-"},
        {0x2011, "-"},
        {0x2012, "-"},
        {0x2013, "-"},
        {0x2014, "-"},
        {0x2212, "-"},
        {0x2026, "..."},
        {0x0152, "OE"},
        {0x0153, "oe"},
        {0x20AC, "EUR"},
        {0x0178, "Y"},
        {0x2009, " "},
        {0x202F, CP437("\u00a0")},
        {0x2007, CP437("\u00a0")},
    };
    // The texts are literals or static arrays, so the pointer returned stays valid and is not to
    // be freed.
    for (const Proche& p : PROCHES)
        if (p.point == point) return p.texte;
    return nullptr;
}

std::string cp437_vers_utf8(const char* octets, std::size_t taille) {
    std::string texte;
    for (std::size_t i = 0; i < taille && octets[i] != '\0'; ++i) {
        // Without the cast, a byte from 0x80 up would be a negative index where char is signed.
        const char32_t point = cp437::TABLE[static_cast<unsigned char>(octets[i])];
        if (point < 0x80) {
            texte += static_cast<char>(point);
        } else if (point < 0x800) {
            // Byte 0x82 gives U+00E9, written C3 A9.
            texte += static_cast<char>(0xC0 | (point >> 6));
            texte += static_cast<char>(0x80 | (point & 0x3F));
        } else {
            // Three bytes are enough, since TABLE holds 16-bit values: 0xC4 gives U+2500, written
            // E2 94 80.
            texte += static_cast<char>(0xE0 | (point >> 12));
            texte += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
            texte += static_cast<char>(0x80 | (point & 0x3F));
        }
    }
    return texte;
}
