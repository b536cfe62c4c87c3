// Code page 437 to Unicode and back.
#include "cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

// Bytes and characters must pair one to one. The set catches a clash, because insert reports false
// when two bytes show the same character. Byte 0 stays out of the loop: it shows as a space, which
// is already the character of byte 32, so the way back could not return 0.
TEST(Cp437, EveryByteButZeroComesBackFromItsCharacter) {
    std::set<char32_t> vus;
    for (int octet = 1; octet < 256; ++octet) {
        char32_t point = cp437_vers_unicode(static_cast<unsigned char>(octet));
        EXPECT_EQ(unicode_vers_cp437(point), octet) << octet;
        EXPECT_TRUE(vus.insert(point).second) << "two bytes show U+" << std::hex << point;
    }
    EXPECT_EQ(cp437_vers_unicode(0), U' ');
}

TEST(Cp437, KnownCharacters) {
    const struct {
        int octet;
        char32_t point;
    } cas[] = {
        {0x01, U'\u263A'}, {0x0D, U'\u266A'}, {0x1B, U'\u2190'}, {0x1F, U'\u25BC'},
        {' ', U' '},       {'A', U'A'},       {'~', U'~'},       {0x7F, U'\u2302'},
        {0x80, U'\u00C7'}, {0x82, U'\u00E9'}, {0x85, U'\u00E0'}, {0x87, U'\u00E7'},
        {0x88, U'\u00EA'}, {0x8A, U'\u00E8'}, {0x9E, U'\u20A7'}, {0xB0, U'\u2591'},
        {0xB3, U'\u2502'}, {0xC4, U'\u2500'}, {0xC9, U'\u2554'}, {0xCD, U'\u2550'},
        {0xDB, U'\u2588'}, {0xE1, U'\u00DF'}, {0xE3, U'\u03C0'}, {0xEA, U'\u03A9'},
        {0xF8, U'\u00B0'}, {0xFB, U'\u221A'}, {0xFD, U'\u00B2'}, {0xFF, U'\u00A0'},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(cp437_vers_unicode(static_cast<unsigned char>(c.octet)), c.point) << c.octet;
        EXPECT_EQ(unicode_vers_cp437(c.point), c.octet) << c.octet;
    }
}

TEST(Cp437, CharactersItLacks) {
    // 0x0A and 0x80 are also byte values, but a code point is not its own byte here: byte 0x80
    // shows U+00C7, and U+0080 has no byte at all.
    for (char32_t point : {U'\u20AC', U'\u0153', U'\u00C0', U'\u00E3', U'\u4E2D', U'\U0001F600',
                           char32_t{0}, char32_t{0x0A}, char32_t{0x80}})
        EXPECT_EQ(unicode_vers_cp437(point), -1) << std::hex << point;
}

// Keyboards' and pasted characters the code page lacks have a nearest text; a character the
// code page holds, or one with no such text, has none.
TEST(Cp437, TheNearestTextOfACharacterItLacks) {
    const struct {
        char32_t point;
        const char* texte;
    } cas[] = {
        {U'\u2019', "'"},     {U'\u2018', "'"},   {U'\u201C', "\""},    {U'\u201D', "\""},
        {U'\u2014', "-"},     {U'\u2013', "-"},   {U'\u2026', "..."},   {U'\u0152', "OE"},
        {U'\u0153', "oe"},    {U'\u20AC', "EUR"}, {U'\u202F', "\xff"},  {U'\u00AB', nullptr},
        {U'\u00A0', nullptr}, {U'e', nullptr},    {U'\u263A', nullptr}, {U'\u4E2D', nullptr},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(static_cast<unsigned>(c.point));
        const char* texte = texte_cp437_proche(c.point);
        if (c.texte == nullptr)
            EXPECT_EQ(texte, nullptr);
        else
            EXPECT_STREQ(texte, c.texte);
    }
}

TEST(Cp437, TextAsUtf8) {
    const struct {
        std::string octets;
        // The conversion ends at this length or at a zero byte, whichever comes first. The hotel
        // text has 18 characters for a length of 30 and stops at its terminator; abcdef with 3
        // gives abc.
        std::size_t taille;
        std::string utf8;
    } cas[] = {
        {"Caf\x82", 4, "Caf\u00e9"},
        {"\x90t\x82 \x85 l'h\x93tel, 20\xf8", 30, "\u00c9t\u00e9 \u00e0 l'h\u00f4tel, 20\u00b0"},
        {"\x01\x0d\x0a\x7f", 4, "\u263a\u266a\u25d9\u2302"},
        {"\xb0\xdb\xff", 3, "\u2591\u2588\u00a0"},
        {std::string("ab\0cd", 5), 5, "ab"},
        {"abcdef", 3, "abc"},
        {"", 0, ""},
    };
    for (const auto& c : cas)
        EXPECT_EQ(cp437_vers_utf8(c.octets.data(), c.taille), c.utf8) << c.octets;
}

// The compiler's conversion of the program's texts, checked as it builds this file.
namespace {

constexpr bool memes_octets(std::string_view converti, std::string_view attendu) {
    return converti == attendu;
}

static_assert(memes_octets(CP437("Opération non enregistrée : écriture impossible"),
                           "Op\x82ration non enregistr\x82"
                           "e : \x82"
                           "criture impossible"));
static_assert(memes_octets(CP437("Échap, N° 3, 1 à 9, ß, ½"),
                           "\x90"
                           "chap, N\xf8 3, 1 \x85 9, \xe1, \xab"));
static_assert(memes_octets(CP437("══> █▒│ ┌─┐"), "\xcd\xcd> \xdb\xb1\xb3 \xda\xc4\xbf"));
// Below 0x80 every byte stays, control characters included; the PC's glyphs for them and
// the no-break space give their own bytes.
static_assert(memes_octets(CP437("\r\n\t\x10 ►⌂\u00a0"), "\r\n\t\x10 \x10\x7f\xff"));
// One byte a character; a 0 byte inside stays.
static_assert(std::char_traits<char>::length(CP437("Relevé à 0°")) == 11);
static_assert(std::string_view(CP437("a\0b"), 3) == std::string_view("a\0b", 3));
// A text that names a printf format as a constant converts the same way.
constexpr char FORMAT[] = "Numéro de fiche de 1 à %i";
static_assert(memes_octets(CP437(FORMAT), "Num\x82ro de fiche de 1 \x85 %i"));

// Every character of the code page, from its UTF-8 form, gives its byte back.
constexpr bool chaque_caractere_donne_son_octet() {
    for (int octet = 0x80; octet < 0x100; ++octet) {
        const char32_t point = cp437_vers_unicode(static_cast<unsigned char>(octet));
        char utf8[3] = {};
        std::size_t taille = 2;
        if (point < 0x800) {
            utf8[0] = static_cast<char>(0xC0 | (point >> 6));
            utf8[1] = static_cast<char>(0x80 | (point & 0x3F));
        } else {
            utf8[0] = static_cast<char>(0xE0 | (point >> 12));
            utf8[1] = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
            utf8[2] = static_cast<char>(0x80 | (point & 0x3F));
            taille = 3;
        }
        std::size_t i = 0;
        int lu = -1;
        if (!cp437::lit_caractere(utf8, taille, i, lu) || lu != octet || i != taille) return false;
    }
    return true;
}
static_assert(chaque_caractere_donne_son_octet());

// What does not build: characters the code page lacks, and bytes that are not UTF-8.
static_assert(cp437::convertible("Opération à 80 colonnes ░▒▓ £ ¥ α π Σ ∞ ≤ ≥ ÷ √"));
static_assert(!cp437::convertible("5 €"));
static_assert(!cp437::convertible("œuvre"));
static_assert(!cp437::convertible("À la fin"));
static_assert(!cp437::convertible("Ê"));
static_assert(!cp437::convertible("ã"));
static_assert(!cp437::convertible("“guillemets”"));
static_assert(!cp437::convertible("\U0001F600"));
static_assert(!cp437::convertible("caf\xe9"));      // a Latin-1 byte
static_assert(!cp437::convertible("\xc3"));         // cut short
static_assert(!cp437::convertible("\xc1\xa9"));     // too long a form of "©"
static_assert(!cp437::convertible("\xe0\x82\xa9")); // too long a form of "é"
static_assert(!cp437::convertible("\xed\xa0\x80")); // a surrogate
static_assert(!cp437::convertible("Op\x82ration")); // code page 437 bytes already

} // namespace
