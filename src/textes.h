// The small texts the screens and reports write: dates, amounts, and ASCII case folding.
#pragma once

#include "montant.h"
#include "tdate.h"

#include <string>
#include <string_view>

// The date as operator<< writes it, in the print form of the whole program.
std::string texte_date(const TDate& date);
// The date as 05/03/1994: day, month, four-digit year.
std::string texte_date_longue(const TDate& date);

// Width of an amount's column on the screens and in the reports.
constexpr int LARGEUR_MONTANT = 14;

// The whole amount: "-12.50".
std::string texte_montant(const TMontant& montant);
// The amount right-aligned in LARGEUR_MONTANT characters (and cut to them).
std::string texte_montant_aligne(const TMontant& montant);

// ASCII letters a-z made upper case; every other byte as it is.
inline char majuscule(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
std::string majuscules(std::string_view texte);
// The same, in place, up to the terminating zero.
void en_majuscules(char* texte);
// Whether the two texts are equal but for the case of ASCII letters.
bool egal_sans_casse(std::string_view a, std::string_view b);
