/*
 * Checks the behaviour of TMontant, an amount held as francs, centimes and a Valid byte, from its
 * byte layout and text forms to its arithmetic, comparisons and limits. Expected values come from
 * hand-written tables or from plain 64-bit arithmetic on a count of centimes, to which and from
 * which small helpers convert without calling the operators being checked. Text goes in through a
 * helper that captures the error stream, and comes out through one that sets the stream width.
 * Results are compared field by field where the split between francs and centimes matters, and as
 * one count of centimes where only the value does.
 */
#include "montant.h"

#include "test_support.h"

#include <cstdint>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t FMAX = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t FMIN = std::numeric_limits<std::int32_t>::min();
// Compared whole, newline included, with all that one construction writes, so a message written
// twice would fail as well.
const std::string MESSAGE = "Erreur init Montant a partir de chaine\n";

// Widened before multiplying, because FMAX francs in centimes does not fit 32 bits. The fields are
// simply added, so a negative amount must carry its sign in both: -1 and -50 give -150.
std::int64_t centimes_de(const TMontant& m) {
    return std::int64_t{m.Francs} * 100 + m.Centimes;
}

// With zero francs either sign of centimes is accepted, since only the centimes can then carry the
// sign: 0 and -50 is minus half a franc. The pair 1 and -11 is refused although it has a value.
bool forme_normale(const TMontant& m) {
    return m.Centimes >= -99 && m.Centimes <= 99 && !(m.Francs > 0 && m.Centimes < 0) &&
           !(m.Francs < 0 && m.Centimes > 0);
}

// An amount of `v` centimes built field by field, not through the code under test.
TMontant depuis_centimes(std::int64_t v) {
    TMontant m;
    // Division truncates toward zero and the remainder takes the sign of the dividend, so -150
    // gives -1 and -50, already in normal form. The caller keeps v / 100 within 32 bits, as the
    // cast does not check it.
    m.Francs = static_cast<std::int32_t>(v / 100);
    m.Centimes = static_cast<std::int16_t>(v % 100);
    return m;
}

// Sets the fields raw, with no normalisation, which allows states such as Valid at 0 or a pair
// like 0 and -150 to be set up directly.
TMontant champs(std::int32_t francs, std::int16_t centimes, signed char valid = 1) {
    TMontant m;
    m.Francs = francs;
    m.Centimes = centimes;
    m.Valid = valid;
    return m;
}

// What the text constructor builds and what it writes to the standard error stream.
struct Lecture {
    TMontant montant;
    std::string erreur;
};

Lecture lis(const std::string& texte, int long_champ = 14) {
    char champ[32] = {};
    // Copies at most 31 bytes into the zeroed buffer, so a NUL always follows the text, and a
    // length of 14 stays inside the buffer even for an empty text.
    std::memcpy(champ, texte.data(), std::min(texte.size(), sizeof champ - 1));
    std::ostringstream erreur;
    std::streambuf* precedent = std::cerr.rdbuf(erreur.rdbuf());
    TMontant m(champ, long_champ);
    // The stream must get its own buffer back before `erreur` is destroyed at the return;
    // otherwise later error output would go through a dangling pointer.
    std::cerr.rdbuf(precedent);
    return {m, erreur.str()};
}

std::string ecrit(const TMontant& m, int largeur) {
    std::ostringstream out;
    // The width both pads and cuts the amount; 0 leaves it at its natural length.
    out.width(largeur);
    out << m;
    return out.str();
}

// Evaluates `m` twice, so an expression passed here must have no side effect that matters. The
// do/while makes the two checks a single statement, usable in an unbraced if.
#define EXPECT_MONTANT(m, f, c)                                                                    \
    do {                                                                                           \
        EXPECT_EQ((m).Francs, f);                                                                  \
        EXPECT_EQ((m).Centimes, c);                                                                \
    } while (0)

} // namespace

TEST(Montant, IsSevenPackedBytesInFieldOrder) {
    const TMontant m = champs(0x04030201, 0x0605, 1);
    // Sized from the type rather than as 7, so any padding would make the two strings differ in
    // length. The expected bytes have the low byte of each field first: 0x0605 is stored as 05 06.
    unsigned char octets[sizeof m];
    std::memcpy(octets, &m, sizeof m);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(octets), sizeof octets),
              std::string("\x01\x02\x03\x04\x05\x06\x01", 7));
}

TEST(Montant, DefaultIsZeroAndValid) {
    const TMontant m;
    EXPECT_MONTANT(m, 0, 0);
    EXPECT_EQ(m.IsValid(), 1);
}

TEST(Montant, IntegerConstructorNormalises) {
    struct Cas {
        std::int32_t francs;
        int centimes;
        std::int32_t attendu_francs;
        int attendu_centimes;
    };
    // Each pair is worth francs * 100 + centimes, split again with both parts of one sign: 5 and
    // -150 make 350, hence 3 and 50; -3 and 99 make -201, hence -2 and -1. The last row takes the
    // lowest 16-bit centimes: 100 - 32768 = -32668, hence -326 and -68.
    const Cas cas[] = {
        {0, -150, -1, -50}, {5, -150, 3, 50}, {-5, 150, -3, -50}, {0, 250, 2, 50},
        {1, -250, -1, -50}, {10, -1, 9, 99},  {-3, 99, -2, -1},   {0, -12, 0, -12},
        {0, 0, 0, 0},       {7, 100, 8, 0},   {-7, -100, -8, 0},  {1, -32768, -326, -68},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::to_string(c.francs) + ", " + std::to_string(c.centimes));
        // The same pair is given with centimes as a 16-bit value, then as an int, and finally
        // through raw fields and corrige_valeur; all three must agree.
        const TMontant court(c.francs, static_cast<std::int16_t>(c.centimes));
        EXPECT_MONTANT(court, c.attendu_francs, c.attendu_centimes);
        EXPECT_EQ(court.Valid, 1);
        const TMontant entier(c.francs, c.centimes);
        EXPECT_MONTANT(entier, c.attendu_francs, c.attendu_centimes);
        TMontant corrige = champs(c.francs, static_cast<std::int16_t>(c.centimes), 0);
        corrige.corrige_valeur();
        EXPECT_MONTANT(corrige, c.attendu_francs, c.attendu_centimes);
        EXPECT_EQ(corrige.Valid, 0) << "corrige_valeur does not touch Valid";
    }
}

TEST(Montant, ParsesTypedText) {
    struct Cas {
        const char* texte;
        std::int32_t francs;
        int centimes;
        int valid;
    };
    // A blank after the number or its sign ends the reading without error, so "12 34" is 12 and "-
    // 12" is 0. A single decimal counts as tens of centimes and a third is ignored. On a bad
    // character what was read so far stays, but without its sign: "-12x" leaves 12 with Valid at
    // 0. A leading tab is not skipped as a blank is.
    const Cas cas[] = {
        {"12.34", 12, 34, 1},       {" 12.5", 12, 50, 1}, {"-1234.56", -1234, -56, 1},
        {"-0.05", 0, -5, 1},        {"-.5", 0, -50, 1},   {"+7", 7, 0, 1},
        {"12.", 12, 0, 1},          {"1.234", 1, 23, 1},  {"12 34", 12, 0, 1},
        {"- 12", 0, 0, 1},          {"", 0, 0, 1},        {"12,50", 12, 0, 0},
        {"-12x", 12, 0, 0},         {"abc", 0, 0, 0},     {"12.3.4", 12, 30, 0},
        {"+-5", 0, 0, 0},           {"-", 0, 0, 1},       {".", 0, 0, 1},
        {"   -3.07   ", -3, -7, 1}, {"\t12", 0, 0, 0},    {"0012.5", 12, 50, 1},
        {"1 000.00", 1, 0, 1},      {"12.5x", 12, 50, 0}, {"1.2\x82", 1, 20, 0},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::string("<") + c.texte + ">");
        const Lecture l = lis(c.texte);
        EXPECT_EQ(l.montant.Valid, c.valid);
        EXPECT_EQ(l.erreur, c.valid ? "" : MESSAGE);
        EXPECT_MONTANT(l.montant, c.francs, c.centimes);
    }
}

TEST(Montant, ReadsNoFurtherThanTheFieldLength) {
    struct Cas {
        const char* texte;
        int long_champ;
        std::int32_t francs;
        int centimes;
        int valid;
    };
    // The same text changes outcome with the length: "9x" is a valid 9 over one character and bad
    // over two, where the x is reached. Over two characters "  -7" is only blanks, and a length of
    // 0 reads nothing; both give a valid zero.
    const Cas cas[] = {
        {"12345", 3, 123, 0, 1}, {"1.2x", 3, 1, 20, 1}, {"  -7", 2, 0, 0, 1},
        {"9x", 1, 9, 0, 1},      {"9x", 2, 9, 0, 0},    {"5", 0, 0, 0, 1},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::string("<") + c.texte + "> " + std::to_string(c.long_champ));
        const Lecture l = lis(c.texte, c.long_champ);
        EXPECT_MONTANT(l.montant, c.francs, c.centimes);
        EXPECT_EQ(l.montant.Valid, c.valid);
    }
}

TEST(Montant, FrancsBeyondThirtyTwoBitsAreBadText) {
    struct Cas {
        const char* texte;
        std::int32_t francs;
        int centimes;
        int valid;
    };
    // The negative side reaches one franc further, so -2147483648.99 is still valid. Beyond either
    // end the francs become FMAX even after a minus sign, while the centimes are still read.
    // 4294967296 is 2 to the power 32, which would come out as 0 if the francs wrapped.
    const Cas cas[] = {
        {"2147483647.99", FMAX, 99, 1}, {"-2147483648.99", FMIN, -99, 1},
        {"2147483648", FMAX, 0, 0},     {"-2147483649", FMAX, 0, 0},
        {"99999999999999", FMAX, 0, 0}, {"-99999999999.5", FMAX, 50, 0},
        {"4294967296.25", FMAX, 25, 0},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.texte);
        const Lecture l = lis(c.texte);
        EXPECT_MONTANT(l.montant, c.francs, c.centimes);
        EXPECT_EQ(l.montant.Valid, c.valid);
        EXPECT_EQ(l.erreur, c.valid ? "" : MESSAGE);
    }
}

TEST_F(DossierTemporaire, BadTextMessageShowsAtTheCursor) {
    gotoxy(5, 18);
    const char champ[15] = "12,50";
    const TMontant m(champ, 14);
    EXPECT_EQ(m.IsValid(), 0);
    EXPECT_EQ(console.ligne_nette(18), "    Erreur init Montant a partir de chaine");
    EXPECT_EQ(console.curseur_x(), 1);
    EXPECT_EQ(console.curseur_y(), 19);
}

TEST(Montant, PrintsCutToTheStreamWidth) {
    struct Cas {
        std::int32_t francs;
        std::int16_t centimes;
        int largeur;
        const char* texte;
    };
    // "-12345.67" has nine characters, so a width of 8 drops its last digit, and the cut may even
    // leave just the sign. With zero francs the minus has to come from the centimes. The lowest
    // amount takes exactly 14 characters, so a width of 14 cuts no amount.
    const Cas cas[] = {
        {0, 89, 13, "         0.89"},
        {0, -50, 14, "         -0.50"},
        {0, -5, 6, " -0.05"},
        {-1, -5, 6, " -1.05"},
        {0, 0, 10, "      0.00"},
        {1234, 5, 8, " 1234.05"},
        {-12345, -67, 8, "-12345.6"},
        {1234567, 89, 8, "1234567."},
        {100, 0, 4, "100."},
        {FMIN, -99, 14, "-2147483648.99"},
        {FMAX, 99, 13, "2147483647.99"},
        {-7, 0, 1, "-"},
        {12, 3, 0, "12.03"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::to_string(c.francs) + ", " + std::to_string(c.centimes));
        EXPECT_EQ(ecrit(champs(c.francs, c.centimes), c.largeur), c.texte);
    }
}

TEST(Montant, OutputHonoursFillAndAdjustmentButNotNumberFlags) {
    std::ostringstream out;
    // The flags showpos and hex must have no effect: 255 stays "255" with no plus sign. The width
    // applies to one amount only, so the bars are not padded and the last amount is written in
    // full.
    out << std::left << std::setfill('*') << std::showpos << std::hex;
    out.width(9);
    out << champs(-26, -5);
    out << '|';
    out.width(3);
    out << champs(255, 0);
    out << '|' << champs(10, 1);
    EXPECT_EQ(out.str(), "-26.05***|255|10.01");
}

TEST(Montant, PrintedTextParsesBack) {
    // The step is 37 * 1009 = 37333 centimes, which shares no factor with 100, so the centimes
    // keep changing and run through all their endings. The amounts stay within about 2.5 million
    // francs and fit the 14 characters without being cut.
    for (std::int64_t v = -250000; v <= 250000; v += 37) {
        const TMontant m = depuis_centimes(v * 1009);
        const std::string texte = ecrit(m, 14);
        const Lecture l = lis(texte);
        ASSERT_EQ(centimes_de(l.montant), centimes_de(m)) << texte;
        ASSERT_EQ(l.montant.Valid, 1) << texte;
    }
}

TEST(Montant, AdditionAndSubtraction) {
    // Adding field by field would give 1 and -11; the result has to be brought back to 0 and 89.
    EXPECT_MONTANT(TMontant(1, 1) + TMontant(0, -12), 0, 89);
    EXPECT_MONTANT(TMontant(0, 50) - TMontant(1, 75), -1, -25);
    EXPECT_MONTANT(TMontant(10, 0) - TMontant(0, 1), 9, 99);
    EXPECT_MONTANT(TMontant(0, -50) + TMontant(0, -50), -1, 0);

    for (std::int64_t a = -2003; a <= 2003; a += 7)
        for (std::int64_t b = -1999; b <= 1999; b += 13) {
            const TMontant ma = depuis_centimes(a * 11), mb = depuis_centimes(b * 3);
            const TMontant somme = ma + mb, difference = ma - mb;
            ASSERT_EQ(centimes_de(somme), a * 11 + b * 3);
            ASSERT_EQ(centimes_de(difference), a * 11 - b * 3);
            // The counts compared above would also accept a mixed pair such as 1 and -11, so the
            // form needs its own check.
            ASSERT_TRUE(forme_normale(somme) && forme_normale(difference));
        }
}

TEST(Montant, ResultsAreValidWhateverTheOperands) {
    // Valid is 0 in both operands, so a 1 in the result can only have been set by the operator,
    // not copied.
    const TMontant mauvais = champs(3, 0, 0);
    EXPECT_EQ((mauvais + mauvais).Valid, 1);
    EXPECT_EQ((mauvais - mauvais).Valid, 1);
    EXPECT_EQ((-mauvais).Valid, 1);
    EXPECT_EQ(abs(mauvais).Valid, 1);

    TMontant m = champs(0, 0, 0);
    m += TMontant();
    EXPECT_EQ(m.Valid, 1);
    m = champs(4, 0, 0);
    m -= TMontant(1, 0);
    EXPECT_MONTANT(m, 3, 0);
    EXPECT_EQ(m.Valid, 1);

    m = champs(2, 50, 0);
    m *= TMontant(2, 0);
    EXPECT_MONTANT(m, 5, 0);
    EXPECT_EQ(m.Valid, 0) << "*= leaves Valid as it was";

    const TMontant copie = champs(1, 0, 0);
    TMontant destination;
    destination = copie;
    EXPECT_EQ(destination.Valid, 0) << "assignment copies all 7 bytes";
}

// Each chain gives the expected amount only if the operators return the object itself: 1 + 1 +
// 0.05 is 2.05, then (2.05 - 0.05) * 3 is 6. With a returned copy, the second step would not reach
// `m`.
TEST(Montant, CompoundAssignmentReturnsItself) {
    TMontant m(1, 0);
    (m += TMontant(1, 0)) += TMontant(0, 5);
    EXPECT_MONTANT(m, 2, 5);
    (m -= TMontant(0, 5)) *= TMontant(3, 0);
    EXPECT_MONTANT(m, 6, 0);
}

TEST(Montant, Negation) {
    EXPECT_MONTANT(-TMontant(3, 25), -3, -25);
    EXPECT_MONTANT(-TMontant(0, -50), 0, 50);
    EXPECT_MONTANT(-TMontant(), 0, 0);
}

TEST(Montant, Multiplication) {
    struct Cas {
        TMontant a, b;
        std::int32_t francs;
        int centimes;
    };
    // The product is taken on the whole value, not field by field: 0.99 * 0.99 = 0.9801 comes to
    // 0.98, and 0.01 * 0.01 to zero. The last row lands exactly on FMAX francs and must not be
    // taken for an overflow.
    const Cas cas[] = {
        {TMontant(2, 50), TMontant(-1, 0), -2, -50},
        {TMontant(1, 50), TMontant(3, 0), 4, 50},
        {TMontant(2, 50), TMontant(1, 50), 3, 75},
        {TMontant(0, 1), TMontant(0, 1), 0, 0},
        {TMontant(1, 50), TMontant(0, -50), 0, -75},
        {TMontant(3, 0), TMontant(0, -50), -1, -50},
        {TMontant(-1, -1), TMontant(-1, -1), 1, 2},
        {TMontant(0, 99), TMontant(0, 99), 0, 98},
        {TMontant(50000000, 0), TMontant(0, 99), 49500000, 0},
        {TMontant(21474836, 47), TMontant(100, 0), FMAX, 0},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(ecrit(c.a, 14) + " * " + ecrit(c.b, 14));
        TMontant m = c.a;
        m *= c.b;
        EXPECT_MONTANT(m, c.francs, c.centimes);
    }
    for (std::int64_t v = -100000; v <= 100000; v += 97)
        for (int n = -12; n <= 12; ++n) {
            TMontant m = depuis_centimes(v);
            m *= TMontant(n, 0);
            // Exact equality is possible because the factor is a whole number of francs, which
            // leaves nothing below the centime.
            ASSERT_EQ(centimes_de(m), v * n);
            ASSERT_TRUE(forme_normale(m));
        }
}

TEST(Montant, AbsoluteValue) {
    EXPECT_MONTANT(abs(TMontant(0, -50)), 0, 50);
    EXPECT_MONTANT(abs(TMontant(-12, -5)), 12, 5);
    EXPECT_MONTANT(abs(TMontant(7, 1)), 7, 1);
}

TEST(Montant, ComparisonsFollowTheValue) {
    // Both amounts have zero francs, so the signed centimes alone decide.
    EXPECT_TRUE(TMontant(0, -50) < TMontant(0, 30));
    EXPECT_TRUE(TMontant(-1, -50) < TMontant(0, -50));
    // Valid takes no part in equality.
    EXPECT_TRUE(champs(5, 0, 1) == champs(5, 0, 0));

    std::vector<std::int64_t> valeurs;
    for (std::int64_t v = -300; v <= 300; v += 7)
        valeurs.push_back(v);
    // The two extreme amounts are so far apart that a comparison made by subtracting francs in 32
    // bits would overflow.
    valeurs.push_back(std::int64_t{FMIN} * 100 - 99);
    valeurs.push_back(std::int64_t{FMAX} * 100 + 99);
    for (std::int64_t a : valeurs)
        for (std::int64_t b : valeurs) {
            const TMontant ma = depuis_centimes(a), mb = depuis_centimes(b);
            ASSERT_EQ(ma < mb, a < b) << a << " " << b;
            ASSERT_EQ(ma > mb, a > b) << a << " " << b;
            ASSERT_EQ(ma <= mb, a <= b) << a << " " << b;
            ASSERT_EQ(ma >= mb, a >= b) << a << " " << b;
            ASSERT_EQ(ma == mb, a == b) << a << " " << b;
        }
}

TEST(Montant, ResultsBeyondThirtyTwoBitFrancsSaturate) {
    // The ends of the range. A result beyond one takes that end, centimes included, instead of
    // wrapping.
    const TMontant plus_grand(FMAX, 99), plus_petit(FMIN, -99);
    EXPECT_MONTANT(plus_grand + TMontant(0, 1), FMAX, 99);
    EXPECT_MONTANT(plus_grand + plus_grand, FMAX, 99);
    EXPECT_MONTANT(plus_petit - TMontant(0, 1), FMIN, -99);
    EXPECT_MONTANT(plus_petit - plus_grand, FMIN, -99);
    EXPECT_MONTANT(plus_grand - TMontant(0, 1), FMAX, 98);
    EXPECT_MONTANT(TMontant(FMAX, 100), FMAX, 99);
    EXPECT_MONTANT(TMontant(FMIN, -100), FMIN, -99);
    // The opposite of FMIN is 2147483648, one more than FMAX, so it saturates; the opposite of
    // FMAX exists and is exact.
    EXPECT_MONTANT(-TMontant(FMIN, 0), FMAX, 99);
    EXPECT_MONTANT(-plus_petit, FMAX, 99);
    EXPECT_MONTANT(-plus_grand, -FMAX, -99);
    EXPECT_MONTANT(abs(plus_petit), FMAX, 99);

    TMontant m = plus_grand;
    m += plus_grand;
    EXPECT_MONTANT(m, FMAX, 99);

    struct Produit {
        TMontant a, b;
        std::int32_t francs;
        int centimes;
    };
    // In centimes, the square of the greatest amount is about 4.6e22, past what 64 bits hold, so
    // these rows also catch a limit tested only after a 64-bit product has overflowed.
    const Produit produits[] = {
        {plus_grand, plus_grand, FMAX, 99},
        {plus_petit, plus_petit, FMAX, 99},
        {plus_grand, plus_petit, FMIN, -99},
        {TMontant(FMIN, 0), TMontant(-1, 0), FMAX, 99},
        {TMontant(100000, 0), TMontant(-100000, 0), FMIN, -99},
    };
    for (const Produit& p : produits) {
        TMontant produit = p.a;
        produit.Valid = 0;
        produit *= p.b;
        EXPECT_MONTANT(produit, p.francs, p.centimes);
        EXPECT_EQ(produit.Valid, 0);
    }
}

// The one sign rule of an amount asked for a debit or a credit: the side, whatever the sign
// typed; only a credit of the lowest francs, which has no opposite, is refused, and left as it was.
TEST(Montant, SignOfADebitOrACredit) {
    struct Cas {
        TMontant tape;
        bool debit;
        bool accepte;
        // The amount expected after the call; for a refused row it equals `tape`.
        TMontant garde;
    };
    // The lowest amount is accepted as a debit because it is already negative and needs no change
    // of sign. One franc above FMIN a credit works again: the opposite of -2147483647.99 is
    // exactly FMAX and 99.
    const Cas cas[] = {
        {TMontant(12, 50), true, true, TMontant(-12, -50)},
        {TMontant(-12, -50), true, true, TMontant(-12, -50)},
        {TMontant(12, 50), false, true, TMontant(12, 50)},
        {TMontant(-12, -50), false, true, TMontant(12, 50)},
        {TMontant(0, -5), false, true, TMontant(0, 5)},
        {TMontant(0, 0), true, true, TMontant(0, 0)},
        {TMontant(FMAX, 99), true, true, TMontant(-FMAX, -99)},
        {TMontant(FMIN, -99), true, true, TMontant(FMIN, -99)},
        {TMontant(FMIN, -99), false, false, TMontant(FMIN, -99)},
        {TMontant(FMIN, 0), false, false, TMontant(FMIN, 0)},
        {TMontant(FMIN + 1, -99), false, true, TMontant(FMAX, 99)},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(::testing::Message() << c.tape << (c.debit ? " debit" : " credit"));
        TMontant m = c.tape;
        EXPECT_EQ(dans_le_sens(m, c.debit), c.accepte);
        EXPECT_EQ(centimes_de(m), centimes_de(c.garde));
    }
}

// somme_exacte says beforehand whether + would saturate; the sum is then exact.
TEST(Montant, ExactSumTellsWhetherAdditionSaturates) {
    struct Cas {
        TMontant a, b;
        bool exacte;
    };
    // The rows sit on either side of the limit: 2147483646.50 + 0.50 is FMAX francs and fits,
    // while 2147483647.50 + 0.50 is one franc too many. Operands of opposite signs cannot leave
    // the range, even the two extremes, whose sum is -1.00.
    const Cas cas[] = {
        {TMontant(FMAX, 98), TMontant(0, 1), true},
        {TMontant(FMAX, 99), TMontant(0, 1), false},
        {TMontant(FMAX - 1, 50), TMontant(0, 50), true},
        {TMontant(FMAX, 50), TMontant(0, 50), false},
        {TMontant(FMIN, -98), TMontant(0, -1), true},
        {TMontant(FMIN, -99), TMontant(0, -1), false},
        {TMontant(100, 0), TMontant(-123456789, -99), true},
        {TMontant(-123456689, -99), TMontant(-FMAX, 0), false},
        {TMontant(FMAX, 99), TMontant(FMIN, -99), true},
        {TMontant(5, 0), TMontant(0, -50), true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(::testing::Message() << c.a << " + " << c.b);
        EXPECT_EQ(somme_exacte(c.a, c.b), c.exacte);
        EXPECT_EQ(somme_exacte(c.b, c.a), c.exacte);
        if (c.exacte) {
            EXPECT_EQ(centimes_de(c.a + c.b), centimes_de(c.a) + centimes_de(c.b));
        }
    }
}

TEST(Montant, TextTooLargeIsFrancsThatDoNotFit) {
    struct Cas {
        const char* texte;
        bool trop_grand;
    };
    // Too large is reported only for text that is otherwise well formed, so a comma or an x gives
    // false however many digits come before it. In the row with leading zeros, the 14 characters
    // read stop at 2147483, which fits.
    const Cas cas[] = {
        {"2147483647.99", false},
        {"2147483648", true},
        {"-2147483648.99", false},
        {"-2147483649", true},
        {"2147483648.5 ", true},
        {"99999999999,5", false},
        {" +2147483648", true},
        {"99999999999999", true},
        {"12,50", false},
        {"1x", false},
        {"", false},
        {"00000002147483647", false},
        {"2147483648x", false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.texte);
        EXPECT_EQ(texte_trop_grand(c.texte, 14), c.trop_grand);
    }
    // The first ten characters are exactly FMAX; reading the eleventh would make the number too
    // large.
    EXPECT_FALSE(texte_trop_grand("21474836479", 10)) << "read no further than the field";
    EXPECT_FALSE(texte_trop_grand(nullptr, 14));
}
