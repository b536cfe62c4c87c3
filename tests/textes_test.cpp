// The texts of dates and amounts, and the ASCII case folding, as the screens and files use them.
#include "textes.h"

#include "test_support.h"

#include <cstdint>
#include <string>

namespace {

struct CasDate {
    TDate date;
    const char* longue;
    const char* iso;
    const char* europeenne;
};

TEST(TexteDate, LesTroisFormesDUneDate) {
    const CasDate cas[] = {
        {TDate(5, 3, 1994), "05/03/1994", "1994-03-05", "5/3/94"},
        {TDate(31, 12, 2026), "31/12/2026", "2026-12-31", "31/12/26"},
        {TDate(1, 1, 1970), "01/01/1970", "1970-01-01", "1/1/70"},
        {TDate(29, 2, 2000), "29/02/2000", "2000-02-29", "29/2/0"},
    };
    const TDate::HowToPrint avant = TDate::SetPrintOption(TDate::Iso);
    for (const CasDate& c : cas) {
        EXPECT_EQ(texte_date_longue(c.date), c.longue);
        TDate::SetPrintOption(TDate::Iso);
        EXPECT_EQ(texte_date(c.date), c.iso);
        TDate::SetPrintOption(TDate::EuropeanNumbers);
        EXPECT_EQ(texte_date(c.date), c.europeenne);
    }
    TDate::SetPrintOption(avant);
}

struct CasMontant {
    std::int32_t francs;
    int centimes;
    const char* entier;
    const char* aligne;
};

TEST(TexteMontant, EntierEtAligneSur14Colonnes) {
    const CasMontant cas[] = {
        {0, 0, "0.00", "          0.00"},
        {-12, -50, "-12.50", "        -12.50"},
        {0, -5, "-0.05", "         -0.05"},
        {1234, 7, "1234.07", "       1234.07"},
        // Longer than the column: the aligned text is cut to it, never wider.
        {2147483647, 99, "2147483647.99", " 2147483647.99"},
        {-2147483647 - 1, -99, "-2147483648.99", "-2147483648.99"},
    };
    for (const CasMontant& c : cas) {
        const TMontant montant(c.francs, c.centimes);
        EXPECT_EQ(texte_montant(montant), c.entier) << c.entier;
        EXPECT_EQ(texte_montant_aligne(montant), c.aligne) << c.entier;
        EXPECT_EQ(texte_montant_aligne(montant).size(), static_cast<std::size_t>(LARGEUR_MONTANT));
    }
}

TEST(CasseAscii, SeulesLesLettresAsciiChangent) {
    // Accented letters of code page 437 (0x82 e acute, 0x87 c cedilla) and every other byte
    // stay as they are.
    const std::string texte = std::string("abz AZ 09 {`@[ \x82\x87\xff") + '\0' + "q";
    const std::string attendu = std::string("ABZ AZ 09 {`@[ \x82\x87\xff") + '\0' + "Q";
    EXPECT_EQ(majuscules(texte), attendu);
    for (int c = 0; c < 256; ++c) {
        const char octet = static_cast<char>(c);
        const char voulu = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : octet;
        EXPECT_EQ(majuscule(octet), voulu) << c;
    }

    char chaine[] = "annule \x82t\x82 9z";
    en_majuscules(chaine);
    EXPECT_STREQ(chaine, "ANNULE \x82T\x82 9Z");
}

struct CasEgalite {
    const char* a;
    const char* b;
    bool egaux;
};

TEST(CasseAscii, EgaliteSansCasse) {
    const CasEgalite cas[] = {
        {"annule", "ANNULE", true}, {"Annule", "aNNULe", true}, {"", "", true},
        {"annule", "annul", false}, {"annul", "annule", false}, {"\x82t\x82", "\x90T\x90", false},
        {"Ctrl+", "ctrl+", true},   {"F10", "f1", false},       {"[", "{", false},
    };
    for (const CasEgalite& c : cas)
        EXPECT_EQ(egal_sans_casse(c.a, c.b), c.egaux) << c.a << " / " << c.b;
    // A zero byte inside a text counts as a character.
    EXPECT_FALSE(egal_sans_casse(std::string("ab\0", 3), "ab"));
}

} // namespace
