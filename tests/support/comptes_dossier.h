// Account files of a folder of several accounts, built byte by byte from the stored layout,
// and read back field by field, for the tests of COMPTES and of transfers.
#pragma once

#include "octets_stockes.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace comptes_test {

constexpr std::size_t ENTETE = 93;
constexpr std::size_t TAILLE_FICHE = 60;

using octets_stockes::entier_a;
using octets_stockes::Octets;

inline std::int64_t centimes_a(const std::string& o, std::size_t debut) {
    return entier_a(o, debut, 4) * 100 + entier_a(o, debut + 4, 2);
}

// One entry as the program stores one.
struct Ecriture {
    TDate date;
    int type = 0x81; // card
    std::string libelle;
    std::int64_t centimes = 0;
    std::string code = "601      ";
    TDate marquage = TDate(1, 1, 1970);

    std::string octets() const {
        Octets o;
        o.date(date).entier(0, 4).entier(type, 1).texte(libelle, 30).montant(centimes);
        o.texte(code, 10).date(marquage);
        return o.s;
    }
};

// An account whose balances agree with its entries: real = opening real + every amount, bank
// = opening bank + the marked ones.
struct Compte {
    std::string numero = "1";
    std::int64_t banque_init = 0;
    std::int64_t reel_init = 0;
    TDate date_sys = TDate(10, 12, 2026);
    std::vector<Ecriture> ecritures;

    std::string octets() const {
        std::int64_t banque = banque_init;
        std::int64_t reel = reel_init;
        std::string fiches;
        for (const Ecriture& e : ecritures) {
            reel += e.centimes;
            if (e.marquage.Year() != 1970) banque += e.centimes;
            fiches += e.octets();
        }
        Octets o;
        o.texte(numero, 13).date(TDate(1, 1, 2026));
        o.entier(static_cast<std::int64_t>(ecritures.size()) + 1, 2).entier(0, 2);
        o.montant(banque).montant(reel).montant(banque_init).montant(reel_init);
        o.date(date_sys).entier(0, 4).date(TDate(1, 12, 2026)).entier(0, 2).texte("", 30);
        return o.s + fiches;
    }
};

// `nombre` card debits of 1.00, one a day from 1 January 1990, the first half marked.
inline Compte compte_de(const std::string& numero, int nombre, std::int64_t banque_init,
                        std::int64_t reel_init) {
    Compte c;
    c.numero = numero;
    c.banque_init = banque_init;
    c.reel_init = reel_init;
    const std::uint32_t debut = TDate(1, 1, 1990).Julian();
    c.ecritures.reserve(static_cast<std::size_t>(nombre));
    for (int n = 0; n < nombre; ++n) {
        Ecriture e;
        std::uint32_t jour = debut + static_cast<std::uint32_t>(n / 3);
        std::memcpy(static_cast<void*>(&e.date), &jour, sizeof jour);
        e.libelle = "ACHAT " + std::to_string(n + 1);
        e.centimes = -100;
        if (n < nombre / 2) e.marquage = TDate(1, 6, 2000);
        c.ecritures.push_back(e);
    }
    return c;
}

// One record of a recurring-operations file.
inline std::string op_auto(int frequence, const TDate& suivant, unsigned char type,
                           const char* libelle, std::int64_t centimes, const char* code) {
    Octets o;
    o.entier(frequence, 2).date(suivant).date(suivant).entier(0, 4).entier(type, 1);
    o.texte(libelle, 30).montant(centimes).texte(code, 10).date(TDate(1, 1, 1970));
    return o.s;
}

// What a file holds, read from its bytes alone.
struct Lu {
    std::int64_t suivant = 0;
    std::int64_t banque = 0, reel = 0, banque_init = 0, reel_init = 0;
    std::vector<std::string> fiches; // 60 bytes each
};

inline Lu lit(const std::string& octets) {
    Lu lu;
    if (octets.size() < ENTETE) {
        ADD_FAILURE() << "no header: " << octets.size() << " bytes";
        return lu;
    }
    lu.suivant = entier_a(octets, 17, 2);
    lu.banque = centimes_a(octets, 21);
    lu.reel = centimes_a(octets, 28);
    lu.banque_init = centimes_a(octets, 35);
    lu.reel_init = centimes_a(octets, 42);
    for (std::size_t p = ENTETE; p + TAILLE_FICHE <= octets.size(); p += TAILLE_FICHE)
        lu.fiches.push_back(octets.substr(p, TAILLE_FICHE));
    return lu;
}

inline std::uint32_t jour_de(const std::string& fiche) {
    return static_cast<std::uint32_t>(entier_a(fiche, 0, 4));
}
inline std::int64_t montant_de(const std::string& fiche) {
    return centimes_a(fiche, 39);
}
inline bool marquee(const std::string& fiche) {
    TDate d;
    const std::uint32_t jour = static_cast<std::uint32_t>(entier_a(fiche, 56, 4));
    std::memcpy(static_cast<void*>(&d), &jour, sizeof jour);
    return d.Year() != 1970;
}

// The amounts of the entries added up: all of them, and the marked ones alone.
struct Sommes {
    std::int64_t toutes = 0;
    std::int64_t marquees = 0;
};
inline Sommes sommes(const Lu& lu) {
    Sommes s;
    for (const std::string& fiche : lu.fiches) {
        s.toutes += montant_de(fiche);
        if (marquee(fiche)) s.marquees += montant_de(fiche);
    }
    return s;
}

// The size its count gives, entries in date order, both balances the sums of the entries.
inline ::testing::AssertionResult compte_coherent(const std::string& octets) {
    const Lu lu = lit(octets);
    if (octets.size() != ENTETE + static_cast<std::size_t>(lu.suivant - 1) * TAILLE_FICHE)
        return ::testing::AssertionFailure()
               << octets.size() << " bytes for a count of " << lu.suivant;
    for (std::size_t i = 1; i < lu.fiches.size(); ++i)
        if (jour_de(lu.fiches[i]) < jour_de(lu.fiches[i - 1]))
            return ::testing::AssertionFailure() << "entry " << i + 1 << " out of date order";
    const Sommes s = sommes(lu);
    const std::int64_t reel = lu.reel_init + s.toutes;
    const std::int64_t banque = lu.banque_init + s.marquees;
    if (reel != lu.reel || banque != lu.banque)
        return ::testing::AssertionFailure() << "balances " << lu.banque << " / " << lu.reel
                                             << ", entries give " << banque << " / " << reel;
    return ::testing::AssertionSuccess();
}

} // namespace comptes_test
