// Exact amounts in francs and centimes; never a floating-point number.
#pragma once

#include <cstdint>
#include <ostream>

#pragma pack(push, 1)
class TMontant {
  public:
    std::int32_t Francs;
    std::int16_t Centimes;
    signed char Valid; // 1 good, 0 built from text that did not parse

    TMontant(std::int32_t francs = 0, std::int16_t centimes = 0);
    // The same for centimes written as an int: TMontant(0, -12) is not taken for text.
    TMontant(std::int32_t francs, int centimes);
    // Parses at most Long_Champ characters of typed text: "-12.50", " 7", "+.5".
    TMontant(const char* montant, int Long_Champ);

    void corrige_valeur(); // brings the fields to normal form (the older form: the sign fix alone)

    TMontant operator+(const TMontant& M2) const;
    TMontant operator-(const TMontant& M2) const;
    TMontant operator-() const;
    TMontant& operator+=(const TMontant& M2);
    TMontant& operator-=(const TMontant& M2);
    TMontant& operator*=(const TMontant& M);

    int operator<(const TMontant& M) const;
    int operator>(const TMontant& M) const;
    int operator<=(const TMontant& M) const;
    int operator>=(const TMontant& M) const;
#ifndef MONTANT_SANS_RETENUE // the older form of amount_check has none
    int operator==(const TMontant& M) const;
#endif

    int IsValid() const {
        return Valid;
    }
};
#pragma pack(pop)
static_assert(sizeof(TMontant) == 7, "a stored amount is 7 bytes");

TMontant abs(const TMontant& M);

// Whether a + b is exact: false when the sum passes 2147483647.99 or -2147483648.99, where
// the operators saturate.
bool somme_exacte(const TMontant& a, const TMontant& b);
// montant made that of a debit (0.00 or less) or of a credit (0.00 or more) whatever the sign
// it was typed with: the one sign rule of every amount asked for one side. false, montant left
// as it was, for a credit of -2147483648.xx, whose opposite does not fit.
bool dans_le_sens(TMontant& montant, bool debit);
// Whether typed text would be a good amount but for holding more francs than an amount can
// (read as the parser reads it); false for text with a bad character.
bool texte_trop_grand(const char* montant, int Long_Champ);

// Fixed point, two decimals, right-aligned in the stream's width and cut to it.
std::ostream& operator<<(std::ostream& out, const TMontant& M);

// The whole text operator<< starts from ("-12.50") into Chaine (at least LONG_TEXTE_MONTANT + 1
// bytes); its length. 14 characters at most in normal form; centimes outside it print whole.
constexpr int LONG_TEXTE_MONTANT = 17; // -2147483648.32768
int texte_montant(const TMontant& M, char* Chaine);
