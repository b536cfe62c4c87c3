// MARQUAGE driven key by key: the entry found, its bank-statement date, the bank balance; the
// entries already marked, a date of 1970, Esc, and a write that fails.
#include "compte_fixture.h"
#include "fct_base.h"
#include "fichiers.h"
#include "sauvegarde.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace compte_test;

const char EFFECTUE[] = "Marquage effectu\x82";
const char DEJA[] = "Le marquage a d\x82j\x85 \x82t\x82 op\x82r\x82 sur cette donn\x82"
                    "e";
const char REFUS_1970[] = "Date refus\x82"
                          "e : une date de 1970 signifie non marqu\x82";
const char NON_ENREGISTRE[] = "Marquage non enregistr\x82 : \x82"
                              "criture impossible dans le fichier";

class MarquageTest : public CompteTest {
  protected:
    // Keys: the entry found by number.
    void par_numero(int numero) { choisit_numero(numero); }
    std::string ligne_de(int numero) {
        char ligne[LONG_LIGNE_FICHE + 1];
        formatte_fiche(fiche(numero), ligne, numero);
        return ligne;
    }
};

TEST_F(MarquageTest, LeMontantPasseDansLeSoldeBanqueSeulement) {
    struct Cas {
        const char* nom;
        TMontant montant;
    };
    const Cas cas[] = {
        {"debit", TMontant(-50, 0)}, {"credit", TMontant(120, 25)}, {"cancelled", TMontant(0, 0)}};
    int numero = 0;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        ajoute(entree(TDate(4, 12, 2026), c.nom, c.montant));
        ++numero;
        const TMontant reel = ctx.solde_reel;
        const TMontant banque = ctx.solde_banque + c.montant;
        Fiche attendue = fiche(numero);

        par_numero(numero);
        EXPECT_THROW(marquage(&ctx), FinDuScript);
        EXPECT_EQ(ecran.ligne(20), ligne_de(numero));
        for (int x = 1; x <= 80; ++x)
            ASSERT_EQ(ecran.attribut(x, 20), ATTR_SURBRILLANCE) << x;
        EXPECT_EQ(ecran.attribut(1, 16), ATTR_NORMAL);
        EXPECT_EQ(ecran.ligne_nette(16), "Entrez la date du marquage");
        EXPECT_EQ(ecran.ligne_nette(17), "Jour (2 caract. max.) " + FLECHE + "10");

        par_numero(numero);
        date("15");
        marquage(&ctx);
        EXPECT_EQ(ecran.touches_restantes(), 0);
        EXPECT_EQ(ecran.ligne_nette(16), EFFECTUE);
        for (int y = 17; y <= 21; ++y)
            EXPECT_EQ(ecran.ligne_nette(y), "") << y;
        attendue.Date_Marquage = TDate(15, 12, 2026);
        EXPECT_EQ(octets_fiche(numero),
                  std::string(reinterpret_cast<const char*>(&attendue), sizeof attendue));
        EXPECT_EQ(ligne_de(numero).substr(75, 5), "15/12");
        EXPECT_TRUE(meme_montant(ctx.solde_banque, banque.Francs, banque.Centimes));
        EXPECT_TRUE(meme_montant(ctx.solde_reel, reel.Francs, reel.Centimes));
        EXPECT_EQ(ctx.date_sys, TDate(15, 12, 2026));
        verifie_soldes();
        ctx.date_sys = TDate(10, 12, 2026);
    }
    EXPECT_TRUE(meme_montant(ctx.solde_banque, 170, 25));
}

TEST_F(MarquageTest, UneFicheMarqueeEstSauteeParDateMaisRefuseeParNumero) {
    ajoute(marquee(entree(TDate(5, 12, 2026), "DEJA", TMontant(-30, 0)), TDate(8, 12, 2026)));
    ajoute(entree(TDate(5, 12, 2026), "PAS ENCORE", TMontant(-20, 0)));
    ajoute(marquee(entree(TDate(5, 12, 2026), "AUSSI", TMontant(-10, 0)), TDate(9, 12, 2026)));
    const std::string avant = contenu_fichier(DISQUE);

    // By date only the entry not marked is offered; refused, nothing is found.
    choisit_critere(PAR_DATE);
    date("5");
    ecran.touche(key::enter);
    marquage(&ctx);
    EXPECT_EQ(ecran.touches_restantes(), 0);
    EXPECT_EQ(ecran.offertes, std::vector<int>{2});
    EXPECT_EQ(ecran.ligne_nette(21), "Donn\x82"
                                     "e non trouv\x82"
                                     "e");

    // By number the marked entry is returned, then refused.
    const ctxt ctx_avant = ctx;
    for (int numero : {1, 3}) {
        SCOPED_TRACE(numero);
        par_numero(numero);
        marquage(&ctx);
        EXPECT_EQ(ecran.touches_restantes(), 0);
        EXPECT_EQ(ecran.ligne_nette(16), "");
        EXPECT_EQ(ecran.ligne_nette(17), DEJA);
        for (int y = 18; y <= 21; ++y)
            EXPECT_EQ(ecran.ligne_nette(y), "") << y;
        EXPECT_EQ(contenu_fichier(DISQUE), avant);
        EXPECT_EQ(std::memcmp(&ctx, &ctx_avant, sizeof ctx), 0);
    }
    verifie_soldes();
}

TEST_F(MarquageTest, EchapNeChangeRien) {
    ajoute(entree(TDate(5, 12, 2026), "LOYER", TMontant(-300, 0)));
    const std::string avant = contenu_fichier(DISQUE);
    for (int reponses = 0; reponses <= 3; ++reponses) {
        SCOPED_TRACE(reponses); // date fields answered before Esc; 0: Esc in the search
        if (reponses == 0) {
            choisit_critere(PAR_DATE);
        } else {
            par_numero(1);
            for (int i = 1; i < reponses; ++i)
                ecran.touche(key::enter);
        }
        ecran.touche(key::esc);
        marquage(&ctx);
        EXPECT_EQ(ecran.touches_restantes(), 0);
        EXPECT_EQ(contenu_fichier(DISQUE), avant);
        EXPECT_TRUE(meme_montant(ctx.solde_banque, 100, 0));
        zone_de_travail_vide();
    }
    EXPECT_EQ(ctx.date_sys, TDate(10, 12, 2026));
}

// A marking date of 1970 would read as not marked while its amount counted in the bank
// balance, so that a second marking would count it again: it is refused and asked again.
TEST_F(MarquageTest, UneDateDe1970EstRefuseeEtRedemandee) {
    ajoute(entree(TDate(5, 12, 2026), "LOYER", TMontant(-300, 0)));
    const std::string avant = contenu_fichier(DISQUE);
    par_numero(1);
    date("2", "6", "1970");
    EXPECT_THROW(marquage(&ctx), FinDuScript);
    EXPECT_EQ(ecran.ligne_nette(21), REFUS_1970);
    EXPECT_EQ(ecran.ligne_nette(16), "Entrez la date du marquage");
    EXPECT_EQ(ecran.ligne_nette(17), "Jour (2 caract. max.) " + FLECHE + "10");
    // The month and year of the refused date are gone while the day is asked again.
    EXPECT_EQ(ecran.ligne_nette(18), "");
    EXPECT_EQ(ecran.ligne_nette(19), "");
    EXPECT_EQ(ecran.ligne(20).substr(0, 20), ligne_de(1).substr(0, 20));
    EXPECT_EQ(ctx.date_sys, TDate(10, 12, 2026)) << "a refused date is not the working date";
    EXPECT_EQ(contenu_fichier(DISQUE), avant);
    EXPECT_TRUE(meme_montant(ctx.solde_banque, 100, 0));
    verifie_soldes();

    // Refused, then Esc: nothing counted.
    par_numero(1);
    date("2", "6", "1970");
    ecran.touche(key::esc);
    marquage(&ctx);
    EXPECT_EQ(contenu_fichier(DISQUE), avant);
    EXPECT_TRUE(meme_montant(ctx.solde_banque, 100, 0));
    verifie_soldes();

    // Refused, then a good date: counted once; a second marking is refused.
    par_numero(1);
    date("2", "6", "1970");
    date("2", "12", "2026");
    marquage(&ctx);
    EXPECT_EQ(ecran.touches_restantes(), 0);
    EXPECT_EQ(ecran.ligne_nette(16), EFFECTUE);
    EXPECT_EQ(fiche(1).Date_Marquage, TDate(2, 12, 2026));
    EXPECT_TRUE(meme_montant(ctx.solde_banque, -200, 0));
    verifie_soldes();
    par_numero(1);
    marquage(&ctx);
    EXPECT_EQ(ecran.ligne_nette(17), DEJA);
    EXPECT_TRUE(meme_montant(ctx.solde_banque, -200, 0));
    verifie_soldes();
}

// Whichever write point of the marking's journal fails before it is synced (open, bytes), the
// entry stays as it was in the file, the bank balance does not move, and the work area says
// why. Its close failing once it is synced leaves it decided: the entry is marked.
TEST_F(MarquageTest, UneEcritureQuiEchoueNeChangeNiLaFicheNiLeSolde) {
    ajoute(entree(TDate(5, 12, 2026), "LOYER", TMontant(-300, 0)));
    const std::string avant = contenu_fichier(DISQUE);
    // The run has already kept its backup of the account: the write points are the operation's own.
    sauvegarde_avant_ecriture(ctx.nom_fichier);
    struct Cas {
        int point;
        bool suivantes;
    };
    {
        const ctxt depart = ctx;
        par_numero(1);
        date("15");
        simule_panne_ecriture(3, false);
        marquage(&ctx);
        simule_panne_ecriture(0, false);
        EXPECT_EQ(ecran.ligne_nette(16), "Marquage effectu\x82");
        EXPECT_TRUE(meme_montant(ctx.solde_banque, -200, 0));
        verifie_soldes();
        ecrit_fichier(DISQUE, avant);
        ctx = depart;
        eff_esp_trav();
    }
    for (const Cas& c : {Cas{1, false}, Cas{2, false}, Cas{1, true}, Cas{2, true}}) {
        SCOPED_TRACE(std::to_string(c.point) + (c.suivantes ? " and later" : ""));
        par_numero(1);
        date("15");
        simule_panne_ecriture(c.point, c.suivantes);
        marquage(&ctx);
        simule_panne_ecriture(0, false);
        EXPECT_EQ(ecran.touches_restantes(), 0);
        EXPECT_EQ(ecran.ligne_nette(16), NON_ENREGISTRE);
        for (int y = 17; y <= 22; ++y)
            EXPECT_EQ(ecran.ligne_nette(y), "") << y;
        EXPECT_EQ(ecran.curseur_y(), 17);
        EXPECT_EQ(contenu_fichier(DISQUE), avant);
        EXPECT_TRUE(meme_montant(ctx.solde_banque, 100, 0));
        verifie_soldes();
    }
    simule_fichier_protege(NOM);
    par_numero(1);
    date("15");
    marquage(&ctx);
    EXPECT_EQ(ecran.ligne_nette(16), NON_ENREGISTRE);
    EXPECT_EQ(contenu_fichier(DISQUE), avant);
    verifie_soldes();
}

// The commit of a marking leaves the cursor where its caller put it, and the screen as it was
// but for what a failed write says there.
TEST_F(MarquageTest, LaValidationDUnMarquageLaisseLeCurseurOuIlEst) {
    ajoute(entree(TDate(5, 12, 2026), "LOYER", TMontant(-300, 0)));
    const std::string avant = contenu_fichier(DISQUE);
    sauvegarde_avant_ecriture(ctx.nom_fichier);
    Fiche marquee = fiche(1);
    marquee.Date_Marquage = TDate(15, 12, 2026);

    gotoxy(7, 5);
    simule_panne_ecriture(1, true);
    EXPECT_EQ(Marque_fiche(&ctx, 1, marquee), -1);
    simule_panne_ecriture(0, false);
    EXPECT_EQ(ecran.curseur_y(), 5);
    for (int y = 1; y <= 25; ++y)
        if (y != 5) {
            EXPECT_EQ(ecran.ligne_nette(y), "") << y;
        }
    EXPECT_EQ(contenu_fichier(DISQUE), avant);
    EXPECT_TRUE(meme_montant(ctx.solde_banque, 100, 0));

    clrscr();
    gotoxy(7, 5);
    ASSERT_EQ(Marque_fiche(&ctx, 1, marquee), 0);
    EXPECT_EQ(ecran.curseur_x(), 7);
    EXPECT_EQ(ecran.curseur_y(), 5);
    for (int y = 1; y <= 25; ++y)
        EXPECT_EQ(ecran.ligne_nette(y), "") << y;
    EXPECT_EQ(octets_fiche(1),
              std::string(reinterpret_cast<const char*>(&marquee), sizeof marquee));
    EXPECT_TRUE(meme_montant(ctx.solde_banque, -200, 0));
    verifie_soldes();
}

// An amount the bank balance cannot take exactly is refused before its date is asked:
// the balance would stop at its limit and no longer be the opening balance plus the marked
// entries. An amount it can take is marked.
TEST_F(MarquageTest, UnMontantQuiPasseraitLaLimiteDuSoldeBanqueEstRefuse) {
    const char REFUS[] = "Marquage refus\x82 : le solde banque d\x82passerait sa limite";
    struct Cas {
        const char* nom;
        TMontant banque;
        TMontant refuse;
        TMontant accepte;
    };
    const Cas cas[] = {{"up", TMontant(std::numeric_limits<std::int32_t>::max(), 0),
                        TMontant(12, 34), TMontant(-5, 0)},
                       {"down", TMontant(std::numeric_limits<std::int32_t>::min(), -50),
                        TMontant(-1, 0), TMontant(0, 49)}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        std::filesystem::remove(DISQUE);
        ctx.suivant = 1;
        ctx.solde_banque_init = c.banque;
        ctx.solde_banque = c.banque;
        ctx.solde_reel = ctx.solde_reel_init;
        ecrit_entete();
        ajoute(entree(TDate(4, 12, 2026), "REFUSEE", c.refuse));
        ajoute(entree(TDate(5, 12, 2026), "ACCEPTEE", c.accepte));
        const std::string avant = contenu_fichier(DISQUE);

        par_numero(1);
        marquage(&ctx);
        EXPECT_EQ(ecran.touches_restantes(), 0);
        EXPECT_EQ(ecran.ligne_nette(17), REFUS);
        EXPECT_EQ(ecran.ligne_nette(16), "");
        EXPECT_EQ(contenu_fichier(DISQUE), avant);
        EXPECT_TRUE(meme_montant(ctx.solde_banque, c.banque.Francs, c.banque.Centimes));

        par_numero(2);
        date("15");
        marquage(&ctx);
        EXPECT_EQ(ecran.ligne_nette(16), EFFECTUE);
        ecrit_entete();
        verifie_soldes();
    }
}

// From the main menu: the header written back holds the new bank balance, and the files
// keep the balance rule.
TEST_F(MarquageTest, DepuisLeMenuPrincipalLEnteteEstReecrit) {
    ajoute(entree(TDate(5, 12, 2026), "LOYER", TMontant(-300, 0)));
    ajoute(entree(TDate(6, 12, 2026), "SALAIRE", TMontant(1500, 0)));
    ecrit_fichier("fichier", std::string(NOM) + "\r\n");
    ecran.touche(key::right, 2).touche(key::enter);
    choisit_critere(PAR_DATE);
    date("6");
    reponse("O");
    date("20");
    EXPECT_THROW(part2("code.gec"), FinDuScript);
    EXPECT_EQ(ecran.ligne_nette(16), EFFECTUE);
    EXPECT_EQ(ecran.texte(76, 13, 5), "20/12");
    EXPECT_EQ(ecran.ligne_nette(15), "TALVINE 10.0b2         SOLDE BANQUE:       1600.00    "
                                     "SOLDE REEL:       1400.00");
    ASSERT_EQ(Lecture_ligne(NOM, 0, ctx), 0);
    EXPECT_TRUE(meme_montant(ctx.solde_banque, 1600, 0));
    EXPECT_EQ(ctx.date_sys, TDate(20, 12, 2026));
    verifie_soldes();
}

} // namespace
