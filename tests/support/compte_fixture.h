// An account file built entry by entry for the operations on one existing entry (search,
// marking, modification), the balance rule checked against the file, and the keys that
// answer the usual questions and menus.
#pragma once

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

inline const char NOM[] = "compte\\T.cpt";
inline const char DISQUE[] = "compte/T.cpt";
constexpr int ENTETE = 93;
constexpr int TAILLE_FICHE = 60;
inline const std::string FLECHE = "\xcd\xcd> ";
inline const TDate NON_MARQUEE(1, 1, 1970);

enum Type { CHEQUE, CB, PREL, VIR, TIP, AUTRE };
enum Critere { PAR_NUMERO, PAR_DATE, PAR_TYPE, PAR_MONTANT, PAR_CODE, PAR_OBJET };
constexpr int NB_CRITERES = 6;

inline ::testing::AssertionResult meme_montant(const TMontant& m, int francs, int centimes) {
    // Copied out of the packed record before any use by reference.
    const long f = m.Francs;
    const int c = m.Centimes;
    const int v = m.Valid;
    if (f == francs && c == centimes && v == 1) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "amount " << f << " francs " << c << " centimes valid "
                                         << v << ", expected " << francs << " " << centimes;
}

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

class CompteTest : public DossierTemporaire {
  protected:
    void SetUp() override {
        DossierTemporaire::SetUp();
        TDate::SetPrintOption(TDate::EuropeanNumbers);
        textattr(ATTR_NORMAL);
        std::filesystem::create_directory("compte");
        ecrit_fichier("code.gec", "000000002\r\n601      \r\nALIM     \r\n");
        std::snprintf(ctx.numero_compte, sizeof ctx.numero_compte, "%s", "1");
        ctx.suivant = 1;
        ctx.solde_banque_init = TMontant(100, 0);
        ctx.solde_reel_init = TMontant(200, 0);
        ctx.solde_banque = ctx.solde_banque_init;
        ctx.solde_reel = ctx.solde_reel_init;
        ctx.date_sys = TDate(10, 12, 2026);
        ctx.nb_code = 2;
        std::snprintf(ctx.nom_fichier, sizeof ctx.nom_fichier, "%s", NOM);
        std::snprintf(ctx.nom_fich_code, sizeof ctx.nom_fich_code, "%s", "code.gec");
        ecrit_entete();
    }

    // The header of ctx over the first 93 bytes of the account file.
    void ecrit_entete() {
        std::string octets = contenu_fichier(DISQUE);
        const std::string entete(reinterpret_cast<const char*>(&ctx), ENTETE);
        if (octets.size() < entete.size())
            octets = entete;
        else
            octets.replace(0, entete.size(), entete);
        ecrit_fichier(DISQUE, octets);
    }
    // Appends an entry and counts it in the balances as the program would have.
    void ajoute(const Fiche& fiche) {
        ecrit_fichier(DISQUE, contenu_fichier(DISQUE) +
                                  std::string(reinterpret_cast<const char*>(&fiche), sizeof fiche));
        ++ctx.suivant;
        ctx.solde_reel += fiche.montant;
        if (TDate(fiche.Date_Marquage).Year() != 1970) ctx.solde_banque += fiche.montant;
        ecrit_entete();
    }
    Fiche fiche(int numero) const {
        const std::string octets = contenu_fichier(DISQUE);
        const std::size_t debut = ENTETE + static_cast<std::size_t>(numero - 1) * TAILLE_FICHE;
        Fiche lue{};
        if (octets.size() >= debut + TAILLE_FICHE)
            std::memcpy(&lue, octets.data() + debut, TAILLE_FICHE);
        else
            ADD_FAILURE() << "no entry " << numero;
        return lue;
    }
    std::string octets_fiche(int numero) const {
        const Fiche f = fiche(numero);
        return std::string(reinterpret_cast<const char*>(&f), sizeof f);
    }

    // The balance rule against the entries of the file: real = opening real + every amount,
    // bank = opening bank + the amounts of the marked entries.
    void verifie_soldes() const {
        const std::string octets = contenu_fichier(DISQUE);
        ASSERT_EQ(octets.size(),
                  static_cast<std::size_t>(ENTETE + (ctx.suivant - 1) * TAILLE_FICHE));
        TMontant reel = ctx.solde_reel_init;
        TMontant banque = ctx.solde_banque_init;
        for (int n = 1; n < ctx.suivant; ++n) {
            Fiche f;
            std::memcpy(&f, octets.data() + ENTETE + (n - 1) * TAILLE_FICHE, TAILLE_FICHE);
            reel += f.montant;
            if (TDate(f.Date_Marquage).Year() != 1970) banque += f.montant;
        }
        EXPECT_TRUE(meme_montant(ctx.solde_reel, reel.Francs, reel.Centimes)) << "real balance";
        EXPECT_TRUE(meme_montant(ctx.solde_banque, banque.Francs, banque.Centimes))
            << "bank balance";
    }

    // Keys: an answer typed over the field's default; a date of the working month and year.
    void reponse(const std::string& texte) {
        ecran.touche(key::ctrl_del).tape(texte).touche(key::enter);
    }
    void date(const std::string& jour) {
        reponse(jour);
        ecran.touche(key::enter, 2);
    }
    void date(const std::string& jour, const std::string& mois, const std::string& annee) {
        reponse(jour);
        reponse(mois);
        reponse(annee);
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
    // The keys that move the payment menu from the type chosen last to `type` and take it.
    void choisit_type(Type type) {
        Mode_Paiement ignore{};
        const int courant = Mode_paiement(&ctx, ignore, 1, 0);
        ecran.touche(key::right, (type - courant + 6) % 6).touche(key::enter);
    }
    // The keys that take DONNEE TALVINE in the MODIFICATION menu.
    void choisit_donnee() {
        static const int places[3][2] = {{1, 19}, {20, 19}, {39, 19}};
        ctxt copie = ctx;
        const int courant = surligne([&] { modification(&copie); }, places, 3);
        ecran.touche(key::right, (3 - courant) % 3).touche(key::enter);
    }

    void zone_de_travail_vide() const {
        for (int y = 16; y <= 21; ++y)
            EXPECT_EQ(ecran.ligne_nette(y), "") << ecran.capture();
    }

    void TearDown() override {
        EXPECT_EQ(ecran.touches_fichier_ouvert, 0) << "a key was awaited with the account open";
        DossierTemporaire::TearDown();
    }

    ConsoleNotee ecran;
    ctxt ctx{};
};

} // namespace compte_test
