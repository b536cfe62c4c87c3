/*
 * Checks dates against a calendar computed here, then against fixed day numbers, stored bytes and
 * printed texts. A date is compared through its day number, where 0 stands for an impossible date.
 * The print option and the source of today are shared by the whole process, so a test that changes
 * one puts it back before it ends; the tests of printed text count on finding ISO in force.
 */
#include "tdate.h"

#include "test_support.h"

#include <cstdint>
#include <cstring>
#include <ctime>
#include <iomanip>
#include <sstream>
#include <string>
#include <type_traits>

static_assert(std::is_trivially_copyable_v<TDate>, "dates are read and written as bytes");

namespace {

bool annee_bissextile(unsigned a) {
    return a % 4 == 0 && (a % 100 != 0 || a % 400 == 0);
}

// `m` must be 1 to 12, since it indexes the table directly.
unsigned longueur_mois(unsigned m, unsigned a) {
    const unsigned longueurs[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && annee_bissextile(a) ? 29 : longueurs[m - 1];
}

// Restores the print option a test changed.
class OptionImpression {
  public:
    // Setting the option returns the one it replaces, so saving and changing are one step. The
    // destructor restores it even when a failed ASSERT leaves the test early.
    explicit OptionImpression(TDate::HowToPrint option)
        : precedente_(TDate::SetPrintOption(option)) {}
    ~OptionImpression() { TDate::SetPrintOption(precedente_); }

  private:
    TDate::HowToPrint precedente_;
};

std::string texte(const TDate& d) {
    std::ostringstream out;
    out << d;
    return out.str();
}

// A date as read from a file holding any 4 bytes.
TDate date_de_jour(std::uint32_t julnum) {
    // The explicit date avoids the default constructor, which asks for today. The copy then
    // bypasses the constructor's checks, so even a number that no valid date gives gets in.
    TDate d(1, 1, 1970);
    std::memcpy(static_cast<void*>(&d), &julnum, sizeof julnum);
    return d;
}

TDate aujourdhui_horloge() {
    const std::time_t t = std::time(nullptr);
    // localtime_r counts months from 0 and years from 1900, hence the + 1 and + 1900 below.
    std::tm local{};
    localtime_r(&t, &local);
    return TDate(static_cast<unsigned>(local.tm_mday), static_cast<unsigned>(local.tm_mon + 1),
                 static_cast<unsigned>(local.tm_year + 1900));
}

TDate premier_avril_2001() {
    return TDate(1, 4, 2001);
}

} // namespace

TEST(TDate, DayNumbersOfEveryDayFrom1899To2101) {
    // 1 January 1899 is day 2414656; the walk counts every day from there.
    std::uint32_t jour = 2414656;
    for (unsigned a = 1899; a <= 2101; ++a)
        for (unsigned m = 1; m <= 12; ++m) {
            ASSERT_EQ(jours_du_mois(m, a), longueur_mois(m, a)) << m << "/" << a;
            // `jour` is never reset between months, so one day too many or too few anywhere would
            // shift every later comparison.
            for (unsigned j = 1; j <= longueur_mois(m, a); ++j, ++jour) {
                const TDate d(j, m, a);
                ASSERT_EQ(d.Julian(), jour) << j << "/" << m << "/" << a;
                ASSERT_EQ(d.DayOfMonth(), j);
                ASSERT_EQ(d.Month(), m);
                ASSERT_EQ(d.Year(), a);
                ASSERT_TRUE(d.IsValid());
            }
            // The day after a month's last must be refused, not carried into the next month: 32/1
            // gives 0, not 1 February.
            ASSERT_EQ(TDate(longueur_mois(m, a) + 1, m, a).Julian(), 0u) << m << "/" << a;
        }
    // The 203 years hold 49 leap days, 1900 and 2100 having none, so the count ends at 2414656 +
    // 74144 = 2488800.
    EXPECT_EQ(jour, TDate(1, 1, 2102).Julian());
    EXPECT_EQ(jours_du_mois(0, 2026), 0u);
    EXPECT_EQ(jours_du_mois(13, 2026), 0u);
}

TEST(TDate, FixedDayNumbersAndStoredBytes) {
    EXPECT_EQ(TDate(1, 1, 1901).Julian(), 2415386u);
    EXPECT_EQ(TDate(1, 1, 1970).Julian(), 2440588u);
    EXPECT_EQ(TDate(1, 1, 1900).Julian(), 2415021u);
    const TDate non_marque(1, 1, 1970);
    unsigned char octets[4];
    std::memcpy(octets, &non_marque, sizeof octets);
    // 2440588 is 0x00253D8C, stored low byte first. The explicit length 4 keeps the final zero
    // byte, at which a plain C string would stop.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(octets), 4), std::string("\x8c\x3d\x25\x00", 4));
}

TEST(TDate, LeapYears) {
    struct Cas {
        unsigned annee;
        bool bissextile;
    };
    // Years 0 and 96 are read as 1900 and 1996, which is why 0 is expected not to be a leap year
    // although 400 divides it.
    const Cas cas[] = {{1900, false}, {2000, true}, {1996, true}, {2100, false},
                       {1999, false}, {2004, true}, {2400, true}, {1800, false},
                       {0, false},    {96, true},   {2024, true}, {2026, false}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.annee);
        EXPECT_EQ(TDate(29, 2, c.annee).IsValid(), c.bissextile);
        EXPECT_TRUE(TDate(28, 2, c.annee).IsValid());
        EXPECT_FALSE(TDate(30, 2, c.annee).IsValid());
    }
}

TEST(TDate, YearsBelowHundredAreThe1900s) {
    // Days run to 31 in every month, so impossible dates such as 31/2 are compared too: both forms
    // must give 0.
    for (unsigned a = 0; a <= 99; ++a)
        for (unsigned m = 1; m <= 12; ++m)
            for (unsigned j = 1; j <= 31; ++j)
                ASSERT_EQ(TDate(j, m, a).Julian(), TDate(j, m, 1900 + a).Julian())
                    << j << "/" << m << "/" << a;
    EXPECT_EQ(TDate(5, 3, 94).Year(), 1994u);
    EXPECT_EQ(TDate(1, 1, 100).Year(), 100u);
    // Year 100 is taken as written, so its last day comes before 1/1/0, which is 1 January 1900.
    EXPECT_LT(TDate(31, 12, 100), TDate(1, 1, 0));
}

TEST(TDate, ImpossibleDatesAreZero) {
    struct Cas {
        unsigned jour, mois, annee;
    };
    // Besides plain calendar errors, the huge values check that nothing wraps into range:
    // 4294967295 + 1, for instance, is 0 in 32-bit unsigned arithmetic.
    const Cas cas[] = {{1, 0, 2000},  {1, 13, 2000},      {0, 1, 2000},     {32, 1, 2000},
                       {31, 4, 1994}, {31, 6, 94},        {31, 9, 2003},    {31, 11, 2003},
                       {30, 2, 2000}, {29, 2, 1900},      {1, 65535, 2000}, {4000000000u, 1, 2000},
                       {0, 0, 0},     {1, 4294967295u, 1}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::to_string(c.jour) + "/" + std::to_string(c.mois) + "/" +
                     std::to_string(c.annee));
        EXPECT_EQ(TDate(c.jour, c.mois, c.annee).Julian(), 0u);
        EXPECT_FALSE(TDate(c.jour, c.mois, c.annee).IsValid());
    }
}

TEST(TDate, AnyDayNumberGivesSaneParts) {
    for (std::uint32_t julnum : {0u, 1u, 1721425u, 2440588u, 4294967295u}) {
        const TDate d = date_de_jour(julnum);
        EXPECT_LE(d.DayOfMonth(), 31u) << julnum;
        EXPECT_LE(d.Month(), 12u) << julnum;
        // The text is not compared; the call only checks that printing copes with such a number.
        texte(d);
    }
    const TDate rien = date_de_jour(0);
    EXPECT_EQ(rien.DayOfMonth(), 0u);
    EXPECT_EQ(rien.Month(), 0u);
    EXPECT_EQ(rien.Year(), 0u);
}

TEST(TDate, ComparesDayNumbers) {
    // `c` is `b` written with a short year, so the two must be equal.
    const TDate a(31, 12, 1993), b(1, 1, 1994), c(1, 1, 94);
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(b > a);
    EXPECT_TRUE(a <= b && b <= c && b >= c);
    EXPECT_TRUE(b == c);
    EXPECT_TRUE(a != b);
    EXPECT_FALSE(b < c);
    EXPECT_TRUE(TDate(0, 0, 0) < a);
}

TEST(TDate, PrintOptionIsIsoUntilSetAndReturnsThePrevious) {
    EXPECT_EQ(texte(TDate(5, 3, 1994)), "1994-03-05");
    // The first call returns ISO only if no earlier test left another option set; the last change
    // below puts ISO back for the tests that follow.
    EXPECT_EQ(TDate::SetPrintOption(TDate::EuropeanNumbers), TDate::Iso);
    EXPECT_EQ(TDate::SetPrintOption(TDate::EuropeanNumbers), TDate::EuropeanNumbers);
    EXPECT_EQ(texte(TDate(5, 3, 1994)), "5/3/94");
    EXPECT_EQ(TDate::SetPrintOption(TDate::Iso), TDate::EuropeanNumbers);
    EXPECT_EQ(texte(TDate(7, 1, 2003)), "2003-01-07");
}

TEST(TDate, EuropeanNumbers) {
    const OptionImpression option(TDate::EuropeanNumbers);
    struct Cas {
        TDate date;
        const char* texte;
    };
    // The year is printed modulo 100 without a leading zero: 2003 gives 3, 2000 gives 0 and 2110
    // gives 10.
    const Cas cas[] = {{TDate(5, 3, 1994), "5/3/94"},     {TDate(25, 12, 1993), "25/12/93"},
                       {TDate(7, 1, 2003), "7/1/3"},      {TDate(1, 1, 2000), "1/1/0"},
                       {TDate(31, 10, 2110), "31/10/10"}, {TDate(22, 12, 2026), "22/12/26"}};
    for (const Cas& c : cas)
        EXPECT_EQ(texte(c.date), c.texte);
}

TEST(TDate, WidthAppliesToTheWholeDate) {
    const OptionImpression option(TDate::EuropeanNumbers);
    std::ostringstream out;
    // "5/3/94" has 6 characters, so a width of 10 puts 4 spaces before the whole date, not before
    // its day. The last date has no setw: the width must be back to 0 after each date, while
    // `left` and the fill character persist.
    out << std::setw(10) << TDate(5, 3, 1994) << '|' << std::left << std::setfill('.')
        << std::setw(9) << TDate(25, 12, 1993) << '|' << TDate(7, 1, 2003) << '|';
    EXPECT_EQ(out.str(), "    5/3/94|25/12/93.|7/1/3|");

    // This guard is destroyed first and restores the European form, then `option` restores what
    // preceded it. A new stream is used because the first keeps its alignment and fill.
    const OptionImpression iso(TDate::Iso);
    std::ostringstream iso_out;
    iso_out << std::setw(12) << TDate(5, 3, 1994);
    EXPECT_EQ(iso_out.str(), "  1994-03-05");
}

TEST(TDate, TodayComesFromTheReplaceableSource) {
    remplace_aujourdhui(premier_avril_2001);
    EXPECT_EQ(TDate(), TDate(1, 4, 2001));
    remplace_aujourdhui(nullptr);
    // The clock is read before and after the date under test, so a midnight falling between the
    // calls does not fail the test.
    const TDate avant = aujourdhui_horloge();
    const TDate maintenant;
    const TDate apres = aujourdhui_horloge();
    EXPECT_TRUE(maintenant == avant || maintenant == apres);
    EXPECT_GT(maintenant.Year(), 2000u);
}

TEST_F(DossierTemporaire, TestsSeeTheFixedToday) {
    EXPECT_EQ(TDate(), TDate(22, 12, 2026));
}
