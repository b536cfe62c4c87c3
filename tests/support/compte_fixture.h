// An account file built entry by entry for the operations on one existing entry (search,
// marking, modification), the balance rule checked against the file, and the keys that
// answer the usual questions and menus.
#pragma once

#include "compte_base.h"
#include "console.h"
#include "part1.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace compte_test {

using compte_base::AUTRE;
using compte_base::CB;
using compte_base::CHEQUE;
using compte_base::DISQUE;
using compte_base::ENTETE;
using compte_base::FLECHE;
using compte_base::meme_montant;
using compte_base::NOM;
using compte_base::NON_MARQUEE;
using compte_base::PREL;
using compte_base::TAILLE_FICHE;
using compte_base::TIP;
using compte_base::Type;
using compte_base::VIR;

enum Critere { PAR_NUMERO, PAR_DATE, PAR_TYPE, PAR_MONTANT, PAR_CODE, PAR_OBJET };
constexpr int NB_CRITERES = 6;

// An entry as the program stores one: a card payment coded 601, not marked.
inline Fiche entree(const TDate& date, const char* libelle, const TMontant& montant) {
    Fiche fiche{};
    fiche.Date_Op = date;
    fiche.mode_paiement = Mode_Paiement{0, TYPE_CB};
    std::snprintf(fiche.libelle, sizeof fiche.libelle, "%s", libelle);
    fiche.montant = montant;
    std::memcpy(fiche.code, "601      ", sizeof fiche.code);
    fiche.Date_Marquage = NON_MARQUEE;
    return fiche;
}

inline Fiche marquee(Fiche fiche, const TDate& le) {
    fiche.Date_Marquage = le;
    return fiche;
}

// The scripted console, noting at each key awaited the entry the search offers (its number on
// line 16 under the question of line 17) and whether the account file is open.
class ConsoleNotee : public ConsoleVirtuelle {
  public:
    std::vector<int> offertes; // in the order offered
    int touches_fichier_ouvert = 0;

    int lire_touche(const Ecran& e) override {
        if (compte_ouvert()) ++touches_fichier_ouvert;
        if (texte(1, 17, 27) == "Est-ce la bonne fiche (O/N)") {
            const int n = std::atoi(texte(1, 16, 4).c_str());
            if (offertes.empty() || offertes.back() != n) offertes.push_back(n);
        }
        return ConsoleVirtuelle::lire_touche(e);
    }

  private:
    static bool compte_ouvert() {
        std::error_code erreur;
        for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", erreur)) {
            const std::filesystem::path cible = std::filesystem::read_symlink(fd.path(), erreur);
            if (!erreur && cible.filename() == "T.cpt") return true;
        }
        return false;
    }
};

class CompteTest : public compte_base::CompteBase {
  protected:
    CompteTest() : CompteBase(ouverture()) {}

    // Appends an entry and counts it in the balances as the program would have.
    void ajoute(const Fiche& fiche) {
        ctx.solde_reel += fiche.montant;
        if (TDate(fiche.Date_Marquage).Year() != 1970) ctx.solde_banque += fiche.montant;
        ajoute_fiche(fiche);
    }
    std::string octets_fiche(int numero) const {
        const Fiche f = fiche(numero);
        return std::string(reinterpret_cast<const char*>(&f), sizeof f);
    }

    // The highlighted item of a menu drawn by `dessine`, which stops at its first key. It runs
    // on a console of its own, so the keys already scripted and the screen stay as they were.
    template <typename Dessin>
    static int surligne(Dessin dessine, const int (*place)[2], int nombre) {
        const Ecran avant = ecran_console();
        int trouve = -1;
        {
            ConsoleVirtuelle sonde;
            ecran_console() = avant;
            EXPECT_THROW(dessine(), FinDuScript);
            for (int i = 0; i < nombre; ++i)
                if (sonde.attribut(place[i][0], place[i][1]) == ATTR_SURBRILLANCE) trouve = i;
        }
        ecran_console() = avant;
        return trouve;
    }
    // The criterion the search's menu opens on: the one chosen last.
    int critere_courant() {
        static const int places[NB_CRITERES][2] = {{1, 17}, {21, 17}, {41, 17},
                                                   {1, 18}, {21, 18}, {41, 18}};
        ctxt copie = ctx;
        copie.again = 0;
        Fiche ignoree{};
        return surligne([&] { Recherche_ligne(&copie, ignoree, 0); }, places, NB_CRITERES);
    }
    // The keys that take criterion `critere` in the next search's menu.
    void choisit_critere(Critere critere) {
        const int courant = critere_courant();
        ecran.touche(key::right, (critere - courant + NB_CRITERES) % NB_CRITERES)
            .touche(key::enter);
    }
    // The keys that take entry `numero` by its number: a number other than the last one
    // offered is shown and confirmed with O.
    void choisit_numero(int numero) {
        choisit_critere(PAR_NUMERO);
        reponse(std::to_string(numero));
        if (numero != ctx.suivant - 1) reponse("O");
    }
    // The keys that take DONNEE TALVINE in the MODIFICATION menu.
    void choisit_donnee() {
        static const int places[3][2] = {{1, 19}, {20, 19}, {39, 19}};
        ctxt copie = ctx;
        const int courant = surligne([&] { modification(&copie); }, places, 3);
        ecran.touche(key::right, (3 - courant) % 3).touche(key::enter);
    }

    void TearDown() override {
        EXPECT_EQ(ecran.touches_fichier_ouvert, 0) << "a key was awaited with the account open";
        CompteBase::TearDown();
    }

    ConsoleVirtuelle& clavier() override { return ecran; }

    ConsoleNotee ecran;

  private:
    // Opening balances of 100.00 at the bank and 200.00 in all.
    static compte_base::Ouverture ouverture() {
        compte_base::Ouverture o;
        o.banque_init = TMontant(100, 0);
        o.reel_init = TMontant(200, 0);
        o.reel = TMontant(200, 0);
        return o;
    }
};

} // namespace compte_test
