// Gregorian calendar dates held as Julian day numbers.
#include "tdate.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

namespace {

TDate::HowToPrint option_impression = TDate::Iso;
SourceDuJour source_du_jour = nullptr;

bool bissextile(std::int64_t annee) {
    return (annee % 4 == 0 && annee % 100 != 0) || annee % 400 == 0;
}

struct Calendrier {
    std::int64_t jour, mois, annee;
};

// The day number back to day, month and year (Fliegel and Van Flandern).
Calendrier calendrier(std::uint32_t julnum) {
    // Day number 0 would otherwise decode to a real day of a negative year; zero parts make an
    // invalid date print as 0000-00-00 in Iso form.
    if (julnum == 0) return {0, 0, 0};
    // Years are counted from March, so a leap day falls at the end: b counts centuries, d years
    // within the century, m months from March (0 to 11). For 2440588: b = 67, c = 25508, d = 69, e
    // = 306, m = 10, which gives 1 January 1970.
    const std::int64_t a = std::int64_t{julnum} + 32044;
    const std::int64_t b = (4 * a + 3) / 146097;
    const std::int64_t c = a - 146097 * b / 4;
    const std::int64_t d = (4 * c + 3) / 1461;
    const std::int64_t e = c - 1461 * d / 4;
    const std::int64_t m = (5 * e + 2) / 153;
    return {e - (153 * m + 2) / 5 + 1, m + 3 - 12 * (m / 10), 100 * b + d - 4800 + m / 10};
}

// Day numbers from before year 0 (read from a damaged file) give parts of 0.
unsigned non_negatif(std::int64_t n) {
    return n < 0 ? 0 : static_cast<unsigned>(n);
}

TDate horloge() {
    const std::time_t maintenant = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&maintenant, &local) == nullptr) return TDate(1, 1, 1970);
    return TDate(static_cast<unsigned>(local.tm_mday), static_cast<unsigned>(local.tm_mon + 1),
                 static_cast<unsigned>(local.tm_year + 1900));
}

} // namespace

unsigned jours_du_mois(unsigned mois, std::int64_t annee) {
    static const unsigned longueurs[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (mois < 1 || mois > 12) return 0;
    return mois == 2 && bissextile(annee) ? 29 : longueurs[mois - 1];
}

// No recursion here: horloge() builds its result with the three-argument constructor.
TDate::TDate() : Julnum((source_du_jour != nullptr ? source_du_jour() : horloge()).Julnum) {}

TDate::TDate(unsigned jour, unsigned mois, unsigned annee) : Julnum(0) {
    // The century is added before the day is checked, so year 0 is tested as 1900, which has no 29
    // February.
    const std::int64_t a = annee <= 99 ? annee + 1900 : std::int64_t{annee};
    if (mois < 1 || mois > 12 || jour < 1 || jour > jours_du_mois(mois, a)) return;
    // 1 for January and February, which become months 10 and 11 of the year before; 0 from March
    // on. The inverse of calendrier().
    const std::int64_t decalage = (14 - mois) / 12;
    const std::int64_t y = a + 4800 - decalage;
    const std::int64_t m = mois + 12 * decalage - 3;
    const std::int64_t julien =
        jour + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
    // A year too large for a 32-bit day number leaves the date invalid instead of wrapping round.
    if (julien > 0 && julien <= UINT32_MAX) Julnum = static_cast<std::uint32_t>(julien);
}

unsigned TDate::DayOfMonth() const {
    return non_negatif(calendrier(Julnum).jour);
}
unsigned TDate::Month() const {
    return non_negatif(calendrier(Julnum).mois);
}
unsigned TDate::Year() const {
    return non_negatif(calendrier(Julnum).annee);
}

TDate::HowToPrint TDate::SetPrintOption(HowToPrint option) {
    const HowToPrint precedente = option_impression;
    option_impression = option;
    return precedente;
}

std::ostream& operator<<(std::ostream& out, const TDate& date) {
    // Three unsigned numbers of up to 10 digits, two separators and the final null need 33 bytes,
    // so even a damaged date fits.
    char texte[48];
    if (option_impression == TDate::EuropeanNumbers)
        std::snprintf(texte, sizeof texte, "%u/%u/%u", date.DayOfMonth(), date.Month(),
                      date.Year() % 100);
    else
        std::snprintf(texte, sizeof texte, "%04u-%02u-%02u", date.Year(), date.Month(),
                      date.DayOfMonth());
    return out << std::string(texte);
}

unsigned secondes_du_jour() {
    const std::time_t maintenant = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&maintenant, &local) == nullptr) return 0;
    return static_cast<unsigned>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
}

void remplace_aujourdhui(SourceDuJour source) {
    // Acts on later TDate() calls only; secondes_du_jour() keeps reading the system clock.
    source_du_jour = source;
}
