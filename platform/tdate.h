// Calendar dates as Julian day numbers (1 January 1970 is 2440588); 0 is no valid date.
// The 4 bytes of the day number are what every file stores.
#pragma once

#include <cstdint>
#include <ostream>

// Byte-packed: a date lies at any offset of the byte-packed records that hold one.
#pragma pack(push, 1)
class TDate {
  public:
    enum HowToPrint { Iso = 0, EuropeanNumbers = 3 };

    TDate(); // today, from the system clock in local time
    // Day first. Years 0 to 99 are 1900 to 1999; an impossible date gives day number 0.
    TDate(unsigned jour, unsigned mois, unsigned annee);

    unsigned DayOfMonth() const;
    unsigned Month() const;
    unsigned Year() const; // full year: 1994
    std::uint32_t Julian() const { return Julnum; }
    bool IsValid() const { return Julnum != 0; }

    // The form operator<< writes, for the whole program; returns the previous one.
    static HowToPrint SetPrintOption(HowToPrint option);

    friend bool operator<(const TDate& a, const TDate& b) { return a.Julnum < b.Julnum; }
    friend bool operator>(const TDate& a, const TDate& b) { return a.Julnum > b.Julnum; }
    friend bool operator<=(const TDate& a, const TDate& b) { return a.Julnum <= b.Julnum; }
    friend bool operator>=(const TDate& a, const TDate& b) { return a.Julnum >= b.Julnum; }
    friend bool operator==(const TDate& a, const TDate& b) { return a.Julnum == b.Julnum; }
    friend bool operator!=(const TDate& a, const TDate& b) { return a.Julnum != b.Julnum; }

  private:
    std::uint32_t Julnum;
};
#pragma pack(pop)
static_assert(sizeof(TDate) == 4, "a stored date is 4 bytes");
static_assert(alignof(TDate) == 1, "a date may lie at any offset of a record");

// EuropeanNumbers: 5/3/94 (day/month/year modulo 100, no padding); Iso: 1994-03-05.
// The text is written as one string, so a width set on the stream applies to it whole.
std::ostream& operator<<(std::ostream& out, const TDate& date);

// The days of month `mois` (1 to 12) of year `annee` of the Gregorian calendar: 28 to 31; 0
// for a month outside 1 to 12.
unsigned jours_du_mois(unsigned mois, std::int64_t annee);

// Seconds since midnight, local time, from the system clock.
unsigned secondes_du_jour();

// Today's date comes from here; tests fix it. Null goes back to the system clock.
using SourceDuJour = TDate (*)();
void remplace_aujourdhui(SourceDuJour source);
