// What BILAN and EVOLUTION share: months, bars of full and half blocks, the printed report.
#pragma once

#include "type_def.h"

#include <cstdint>
#include <string>

// Code page 437 blocks of the bars.
constexpr char BLOC_PLEIN = '\xdb';  // full block
constexpr char BLOC_GAUCHE = '\xdd'; // left half: the end of a bar growing to the right
constexpr char BLOC_DROIT = '\xde';  // right half: the end of a bar growing to the left
constexpr char DEMI_TEINTE = '\xb1'; // half shade
constexpr char AXE = '\xb3';         // thin vertical line

// The working date of the account, or today when the header holds no valid one.
TDate date_de_travail(const ctxt& contexte);

// Months counted from year 0: consecutive months give consecutive numbers.
int mois_absolu(const TDate& date);
// The first day of month number `mois` (as mois_absolu counts them).
TDate premier_jour(int mois);

// The number of half cells a bar of `valeur` takes when `plein` fills `cases` cells: rounded
// to the nearest, at least one for a value above 0, at most the whole width.
int demi_cases(std::uint64_t valeur, std::uint64_t plein, int cases);
// The bar of `demis` half cells growing to the right: full blocks, then a left half.
std::string barre(int demis);

// The text cut to `largeur` bytes, or padded with blanks to them.
std::string cadre(std::string texte, int largeur);
// The text right-aligned in `largeur` bytes (never cut).
std::string a_droite(const std::string& texte, int largeur);

// Screen line `y` holding `texte` cut or padded to its 80 columns, in `attribut`.
void ligne_rapport(int y, const std::string& texte, int attribut);

// Hands the report's bytes to the printer device, then says on line `ligne` of the work area
// how it went; true when the report was printed.
bool imprime_rapport(const std::string& octets, int ligne);
