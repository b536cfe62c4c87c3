// Code page 437, the PC's character set: every byte of the screen model is one of its
// characters; typed characters are turned back into it. The program's own texts are written
// in UTF-8 and turned into it by the compiler: CP437("Opération enregistrée").
#pragma once

#include <cstddef>
#include <string>

namespace cp437 {

// The character each byte shows: 0x00 as a blank, 0x01-0x1F and 0x7F as the PC's glyphs.
// clang-format off
inline constexpr char16_t TABLE[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
// clang-format on

} // namespace cp437

// The character a byte shows.
constexpr char32_t cp437_vers_unicode(unsigned char octet) {
    return cp437::TABLE[octet];
}

// The byte showing `point`, or -1 when code page 437 lacks it.
constexpr int unicode_vers_cp437(char32_t point) {
    // From 1: the blank that 0x00 shows is the space's.
    for (int octet = 1; octet < 256; ++octet)
        if (cp437::TABLE[octet] == point) return octet;
    return -1;
}

// The code page 437 text nearest to a character it lacks that keyboards and pasted text give:
// "'" for a typographic apostrophe, "-" for a dash, "OE" for the ligature, "EUR" for the euro
// sign; null when there is none.
const char* texte_cp437_proche(char32_t point);

// Code page 437 text as UTF-8, each byte as the character it shows; stops at a 0 byte or
// after `taille` bytes.
std::string cp437_vers_utf8(const char* octets, std::size_t taille);

namespace cp437 {

// What the compiler reads of a UTF-8 text: its length once in code page 437, 0 bytes included,
// and whether it is well-formed UTF-8 of characters the code page has. Characters below 0x80
// stay as they are, control characters and the 0 byte included.
struct Lecture {
    std::size_t longueur = 0;
    bool convertible = true;
};

// Reads the UTF-8 character at `i` (advanced past it) into `octet`, its byte; false when the
// bytes there are not UTF-8, or name a character the code page lacks.
constexpr bool lit_caractere(const char* utf8, std::size_t taille, std::size_t& i, int& octet) {
    const auto c = static_cast<unsigned char>(utf8[i++]);
    if (c < 0x80) {
        octet = c;
        return true;
    }
    std::size_t suite = 0;
    char32_t point = 0;
    char32_t plus_petit = 0; // below it, the same character written longer than it needs
    if (c >= 0xC2 && c <= 0xDF)
        suite = 1, point = c & 0x1Fu, plus_petit = 0x80;
    else if (c >= 0xE0 && c <= 0xEF)
        suite = 2, point = c & 0x0Fu, plus_petit = 0x800;
    else
        return false; // code page 437 has nothing beyond U+FFFF
    for (; suite > 0; --suite, ++i) {
        if (i >= taille) return false;
        const auto s = static_cast<unsigned char>(utf8[i]);
        if ((s & 0xC0u) != 0x80u) return false;
        point = (point << 6) | (s & 0x3Fu);
    }
    if (point < plus_petit) return false;
    octet = unicode_vers_cp437(point);
    return octet >= 0;
}

constexpr Lecture lit(const char* utf8, std::size_t taille) {
    Lecture lecture;
    for (std::size_t i = 0; i < taille; ++lecture.longueur) {
        int octet = 0;
        if (!lit_caractere(utf8, taille, i, octet)) lecture.convertible = false;
    }
    return lecture;
}

// Whether every character of the UTF-8 text is in code page 437.
template <std::size_t N> constexpr bool convertible(const char (&utf8)[N]) {
    return lit(utf8, N).convertible;
}

template <std::size_t M> struct Octets {
    char octets[M] = {};
};

// Source::chaine() is a UTF-8 text and Source::taille() its size, 0 byte included.
template <class Source> constexpr auto convertit() {
    constexpr Lecture lecture = lit(Source::chaine(), Source::taille());
    static_assert(lecture.convertible, "a character of this text is not in code page 437");
    Octets<lecture.longueur> resultat;
    for (std::size_t i = 0, j = 0; i < Source::taille(); ++j) {
        int octet = 0;
        lit_caractere(Source::chaine(), Source::taille(), i, octet);
        resultat.octets[j] = static_cast<char>(octet);
    }
    return resultat;
}

// The text of Source in code page 437, an array of static storage.
template <class Source> inline constexpr auto texte = convertit<Source>();

// Gives `octets`, made from the UTF-8 text of the first argument: a printf format is checked
// on that text, whose conversions are the same.
[[gnu::format_arg(1)]] constexpr const char* meme_format(const char*, const char* octets) {
    return octets;
}

} // namespace cp437

// The UTF-8 text (a literal, or a constexpr array of namespace scope) as code page 437 bytes,
// a constant const char*: cprintf(CP437("Numéro de fiche de 1 à %i"), n). The class in the
// lambda gives each text its own instance of cp437::texte.
#define CP437(utf8)                                                                                \
    (::cp437::meme_format(utf8, [] {                                                               \
        struct Source_cp437 {                                                                      \
            static constexpr const char* chaine() { return utf8; }                                 \
            static constexpr std::size_t taille() { return sizeof(utf8); }                         \
        };                                                                                         \
        return ::cp437::texte<Source_cp437>.octets;                                                \
    }()))
