// Amounts in francs and centimes, computed in integers only.
//
// Results beyond 32-bit francs: text whose francs do not fit is bad text; the result of an
// operation (+, -, negation, *=, abs) saturates to the nearest amount that fits,
// 2147483647.99 or -2147483648.99.
//
// amount_check is built from this same text in the older form (MONTANT_SANS_RETENUE): its
// normalisation fixes only the sign of Centimes, with no carry into Francs, and it has no
// operator==.
#include "montant.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <string>

namespace {

constexpr std::int64_t FRANCS_MAX = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t FRANCS_MIN = std::numeric_limits<std::int32_t>::min();

// Beyond this many francs an amount saturates whatever its centimes; keeps products in range.
constexpr std::int64_t FRANCS_BORNE = std::int64_t{1} << 40;

enum class Normalisation { retenue, signe_seul };
#ifdef MONTANT_SANS_RETENUE
constexpr Normalisation NORMALISATION = Normalisation::signe_seul;
#else
constexpr Normalisation NORMALISATION = Normalisation::retenue;
#endif

void sature(TMontant& m, std::int64_t francs, std::int64_t centimes) {
    if (francs > FRANCS_MAX) {
        m.Francs = static_cast<std::int32_t>(FRANCS_MAX);
        m.Centimes = 99;
    } else if (francs < FRANCS_MIN) {
        m.Francs = static_cast<std::int32_t>(FRANCS_MIN);
        m.Centimes = -99;
    } else {
        m.Francs = static_cast<std::int32_t>(francs);
        m.Centimes = static_cast<std::int16_t>(centimes);
    }
}

// How francs and centimes given in a wider type come to normal form before saturation.
template <Normalisation N> struct Forme;

// The carry: the value in centimes split again into francs and centimes of the same sign.
template <> struct Forme<Normalisation::retenue> {
    static void pose(TMontant& m, std::int64_t francs, std::int64_t centimes) {
        if (francs > FRANCS_BORNE)
            francs = FRANCS_BORNE;
        else if (francs < -FRANCS_BORNE)
            francs = -FRANCS_BORNE;
        const std::int64_t valeur = francs * 100 + centimes;
        sature(m, valeur / 100, valeur % 100);
    }
};

// The sign fix, repeated until it no longer applies. Centimes that do not fit 16 bits carry
// into Francs.
template <> struct Forme<Normalisation::signe_seul> {
    static void pose(TMontant& m, std::int64_t francs, std::int64_t centimes) {
        while (francs > 0 && centimes < 0) {
            centimes += 100;
            --francs;
        }
        while (francs < 0 && centimes > 0) {
            centimes -= 100;
            ++francs;
        }
        if (centimes > std::numeric_limits<std::int16_t>::max() ||
            centimes < std::numeric_limits<std::int16_t>::min()) {
            francs += centimes / 100;
            centimes %= 100;
        }
        sature(m, francs, centimes);
    }
};

// Stores francs and centimes given in a wider type, in normal form, saturating.
void pose(TMontant& m, std::int64_t francs, std::int64_t centimes) {
    Forme<NORMALISATION>::pose(m, francs, centimes);
}

bool chiffre(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

TMontant::TMontant(std::int32_t francs, std::int16_t centimes)
    : Francs(francs), Centimes(centimes), Valid(1) {
    corrige_valeur();
}

TMontant::TMontant(std::int32_t francs, int centimes) : Francs(0), Centimes(0), Valid(1) {
    pose(*this, francs, centimes);
}

TMontant::TMontant(const char* montant, int Long_Champ) : Francs(0), Centimes(0), Valid(1) {
    const int longueur = montant == nullptr ? 0 : Long_Champ;
    int i = 0;
    std::int64_t francs = 0;
    std::int64_t centimes = 0;
    int signe = 1;
    int decimal = 0;
    bool trop_grand = false;

    while (i < longueur && montant[i] == ' ')
        ++i;
    if (i < longueur && montant[i] == '-') {
        signe = -1;
        ++i;
    } else if (i < longueur && montant[i] == '+') {
        ++i;
    }
    const std::int64_t limite = signe < 0 ? -FRANCS_MIN : FRANCS_MAX;
    while (i < longueur && chiffre(montant[i])) {
        francs = francs * 10 + (montant[i] - '0');
        if (francs > limite) {
            trop_grand = true;
            francs = limite;
        }
        ++i;
    }
    if (i < longueur && montant[i] == '.') {
        ++i;
        while (i < longueur && chiffre(montant[i]) && decimal < 2) {
            centimes = centimes * 10 + (montant[i] - '0');
            ++i;
            ++decimal;
        }
    }
    for (; decimal < 2; ++decimal)
        centimes *= 10;

    const char arret = i < longueur ? montant[i] : '\0';
    if (!trop_grand && (arret == '\0' || arret == ' ' || chiffre(arret))) {
        Francs = static_cast<std::int32_t>(signe * francs);
        Centimes = static_cast<std::int16_t>(signe * centimes);
    } else {
        Valid = 0;
        Francs = static_cast<std::int32_t>(francs < FRANCS_MAX ? francs : FRANCS_MAX);
        Centimes = static_cast<std::int16_t>(centimes);
        std::cerr << "Erreur init Montant a partir de chaine\n";
    }
}

void TMontant::corrige_valeur() {
    pose(*this, Francs, Centimes);
}

TMontant TMontant::operator+(const TMontant& M2) const {
    TMontant somme;
    pose(somme, std::int64_t{Francs} + M2.Francs, std::int64_t{Centimes} + M2.Centimes);
    return somme;
}

TMontant TMontant::operator-(const TMontant& M2) const {
    TMontant difference;
    pose(difference, std::int64_t{Francs} - M2.Francs, std::int64_t{Centimes} - M2.Centimes);
    return difference;
}

// The fields negated as they are; -2147483648 francs, whose opposite does not fit, saturates.
TMontant TMontant::operator-() const {
    TMontant oppose;
    if (Francs == FRANCS_MIN) {
        pose(oppose, -std::int64_t{Francs}, -std::int64_t{Centimes});
    } else {
        oppose.Francs = -Francs;
        oppose.Centimes =
            static_cast<std::int16_t>(Centimes == std::numeric_limits<std::int16_t>::min()
                                          ? std::numeric_limits<std::int16_t>::max()
                                          : -Centimes);
    }
    return oppose;
}

TMontant& TMontant::operator+=(const TMontant& M2) {
    return *this = *this + M2;
}

TMontant& TMontant::operator-=(const TMontant& M2) {
    return *this = *this - M2;
}

TMontant& TMontant::operator*=(const TMontant& M) {
    const std::int64_t f1 = Francs, c1 = Centimes, f2 = M.Francs, c2 = M.Centimes;
    const std::int64_t produit_centimes = f1 * c2 + f2 * c1 + (c1 * c2) / 100;
    const std::int64_t francs = f1 * f2 + produit_centimes / 100;
    if (francs > FRANCS_MAX || francs < FRANCS_MIN) {
        pose(*this, francs, 0);
    } else {
        Francs = static_cast<std::int32_t>(francs);
        Centimes = static_cast<std::int16_t>(produit_centimes % 100);
    }
    return *this;
}

int TMontant::operator<(const TMontant& M) const {
    return Francs < M.Francs || (Francs == M.Francs && Centimes < M.Centimes);
}

int TMontant::operator>(const TMontant& M) const {
    return Francs > M.Francs || (Francs == M.Francs && Centimes > M.Centimes);
}

int TMontant::operator<=(const TMontant& M) const {
    return Francs < M.Francs || (Francs == M.Francs && Centimes <= M.Centimes);
}

int TMontant::operator>=(const TMontant& M) const {
    return Francs > M.Francs || (Francs == M.Francs && Centimes >= M.Centimes);
}

#ifndef MONTANT_SANS_RETENUE
int TMontant::operator==(const TMontant& M) const {
    return Francs == M.Francs && Centimes == M.Centimes;
}
#endif

TMontant abs(const TMontant& M) {
    TMontant valeur_absolue;
    pose(valeur_absolue, std::llabs(M.Francs), std::abs(M.Centimes));
    return valeur_absolue;
}

int texte_montant(const TMontant& M, char* Chaine) {
    char* p = Chaine;
    char* const fin = Chaine + LONG_TEXTE_MONTANT;
    if (M.Francs == 0 && M.Centimes < 0) {
        *p++ = '-';
        *p++ = '0';
    } else {
        p = std::to_chars(p, fin, M.Francs).ptr;
    }
    *p++ = '.';
    const int centimes = std::abs(int{M.Centimes});
    if (centimes < 10) *p++ = '0';
    p = std::to_chars(p, fin, centimes).ptr;
    *p = '\0';
    return static_cast<int>(p - Chaine);
}

bool somme_exacte(const TMontant& a, const TMontant& b) {
    const std::int64_t valeur = (std::int64_t{a.Francs} + b.Francs) * 100 + a.Centimes + b.Centimes;
    return valeur / 100 <= FRANCS_MAX && valeur / 100 >= FRANCS_MIN;
}

bool dans_le_sens(TMontant& montant, bool debit) {
    const TMontant zero(0, 0);
    if (debit ? !(montant > zero) : !(montant < zero)) return true;
    if (montant.Francs == FRANCS_MIN) return false;
    montant = -montant;
    return true;
}

bool texte_trop_grand(const char* montant, int Long_Champ) {
    const int longueur = montant == nullptr ? 0 : Long_Champ;
    int i = 0;
    while (i < longueur && montant[i] == ' ')
        ++i;
    const bool negatif = i < longueur && montant[i] == '-';
    if (i < longueur && (montant[i] == '-' || montant[i] == '+')) ++i;
    const std::int64_t limite = negatif ? -FRANCS_MIN : FRANCS_MAX;
    std::int64_t francs = 0;
    bool trop = false;
    for (; i < longueur && chiffre(montant[i]); ++i) {
        francs = francs * 10 + (montant[i] - '0');
        if (francs > limite) {
            trop = true;
            francs = limite;
        }
    }
    if (i < longueur && montant[i] == '.') {
        ++i;
        for (int decimales = 0; i < longueur && chiffre(montant[i]) && decimales < 2; ++decimales)
            ++i;
    }
    const char arret = i < longueur ? montant[i] : '\0';
    return trop && (arret == '\0' || arret == ' ' || chiffre(arret));
}

// The text is cut to the stream's width, so that a column never widens; with no width set
// it is written whole.
std::ostream& operator<<(std::ostream& out, const TMontant& M) {
    const std::streamsize largeur = out.width();
    char Chaine[LONG_TEXTE_MONTANT + 1];
    texte_montant(M, Chaine);
    std::string texte(Chaine);
    if (largeur > 0 && texte.size() > static_cast<std::size_t>(largeur))
        texte.resize(static_cast<std::size_t>(largeur));
    return out << texte;
}
