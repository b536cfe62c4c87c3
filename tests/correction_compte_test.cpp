// The correction of the current account from FICHIER (Alt+Enter at the name): the account
// number and the opening balances, each opening balance moving the balance it opens by the
// same difference; a typed balance other than the one offered shown and confirmed first.
#include "compte_fixture.h"
#include "fct_base.h"
#include "fichiers.h"
#include "montants_tapes.h"

#include <cstring>
#include <string>

namespace {

using namespace compte_test;

class CorrectionTest : public CompteTest {
  protected:
    // Entries marked and not: real 200 + 1000 - 30 - 45.50, bank 100 + 1000 - 45.50.
    void entrees() {
        ajoute(
            marquee(entree(TDate(1, 12, 2026), "SALAIRE", TMontant(1000, 0)), TDate(3, 12, 2026)));
        // The only entry left unmarked, so it counts in the real balance and not in the bank one:
        // 1124.50 and 1054.50 once the three are in.
        ajoute(entree(TDate(2, 12, 2026), "PHARMACIE", TMontant(-30, 0)));
        ajoute(
            marquee(entree(TDate(4, 12, 2026), "COURSES", TMontant(-45, -50)), TDate(6, 12, 2026)));
    }
    // Reads the header back from the file, so that a test can compare it with the one in memory.
    // EXPECT is used because ASSERT cannot stand in a function that returns a value; after a
    // failed read the check is reported and the test goes on.
    ctxt stocke() const {
        ctxt lu{};
        EXPECT_EQ(Lecture_entete(NOM, lu), 0);
        return lu;
    }
    // Keys: Alt+Enter at FICHIER's name, then the number.
    void vers_correction(const std::string& numero = "") {
        // Only queues the keys: nothing happens until change_fichier reads them. An empty number
        // means Enter alone, which keeps the number offered.
        ecran.touche(key::alt_enter);
        if (numero.empty())
            ecran.touche(key::enter);
        else
            reponse(numero);
    }
};

TEST_F(CorrectionTest, UnSoldeDOuvertureCorrigeDeplaceLeSoldeQuIlOuvre) {
    struct Cas {
        const char* quoi;
        const char* banque; // typed, null: the one offered kept
        const char* reel;
        TMontant banque_init, reel_init, banque_attendue, reel_attendu;
    };
    const Cas cas[] = {
        {"bank up", "150", nullptr, TMontant(150, 0), TMontant(200, 0), TMontant(1104, 50),
         TMontant(1124, 50)},
        {"bank down", "-20.25", nullptr, TMontant(-20, -25), TMontant(200, 0), TMontant(934, 25),
         TMontant(1124, 50)},
        {"real up", nullptr, "1200", TMontant(100, 0), TMontant(1200, 0), TMontant(1054, 50),
         TMontant(2124, 50)},
        {"real down, bank up", "100.01", "0", TMontant(100, 1), TMontant(0, 0), TMontant(1054, 51),
         TMontant(924, 50)},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        std::filesystem::remove(DISQUE);
        ctx.suivant = 1;
        ctx.solde_banque_init = ctx.solde_banque = TMontant(100, 0);
        ctx.solde_reel_init = ctx.solde_reel = TMontant(200, 0);
        ecrit_entete();
        entrees();
        const std::string entrees_avant = contenu_fichier(DISQUE).substr(ENTETE);

        vers_correction();
        for (const char* solde : {c.banque, c.reel}) {
            if (solde == nullptr) {
                ecran.touche(key::enter);
            } else {
                reponse(solde);
                reponse("O");
            }
        }
        EXPECT_EQ(change_fichier(&ctx), Fichier_change::corrige);
        EXPECT_EQ(ecran.touches_restantes(), 0);
        const ctxt lu = stocke();
        EXPECT_EQ(std::memcmp(&lu, &ctx, ENTETE), 0) << "memory holds the header written";
        EXPECT_TRUE(
            meme_montant(lu.solde_banque_init, c.banque_init.Francs, c.banque_init.Centimes));
        EXPECT_TRUE(meme_montant(lu.solde_reel_init, c.reel_init.Francs, c.reel_init.Centimes));
        EXPECT_TRUE(
            meme_montant(lu.solde_banque, c.banque_attendue.Francs, c.banque_attendue.Centimes));
        EXPECT_TRUE(meme_montant(lu.solde_reel, c.reel_attendu.Francs, c.reel_attendu.Centimes));
        verifie_soldes(); // real = opening real + all, bank = opening bank + marked
        EXPECT_EQ(contenu_fichier(DISQUE).substr(ENTETE), entrees_avant);
        EXPECT_EQ(ecran.texte(1, 16, 16), "Compte corrig\x82 :");
    }
}

TEST_F(CorrectionTest, LeMontantTapeDevantLOffertEstMontreAvantDEtrePris) {
    entrees();
    // The number question as creation asks it: the arrow right after the text.
    ecran.touche(key::alt_enter);
    EXPECT_THROW(change_fichier(&ctx), FinDuScript);
    EXPECT_EQ(ecran.ligne_nette(17).substr(0, 38),
              "Num\x82ro de compte (12 caract. max.)" + FLECHE);

    // 980 typed over the 100.00 offered is 980.00; put in front of it, after Home, the field
    // holds 980100.00.
    vers_correction();
    ecran.tape("980").touche(key::enter);
    EXPECT_THROW(change_fichier(&ctx), FinDuScript);
    EXPECT_EQ(ecran.ligne_nette(20),
              "Nouveau solde : 980.00  Est-ce le bon montant (O/N) " + FLECHE + "N");
    vers_correction();
    ecran.touche(key::home).tape("980").touche(key::enter);
    EXPECT_THROW(change_fichier(&ctx), FinDuScript);
    EXPECT_EQ(ecran.ligne_nette(20),
              "Nouveau solde : 980100.00  Est-ce le bon montant (O/N) " + FLECHE + "N");

    const std::string avant = contenu_fichier(DISQUE);
    vers_correction();
    ecran.touche(key::home).tape("980").touche(key::enter);
    reponse("N"); // asked again, offering the balance as it was
    EXPECT_THROW(change_fichier(&ctx), FinDuScript);
    EXPECT_EQ(ecran.ligne_nette(18), "Solde banque d'ouverture " + FLECHE + "100.00");
    EXPECT_EQ(ecran.ligne_nette(20), "");
    EXPECT_EQ(contenu_fichier(DISQUE), avant);
}

// Each typed form of the table as the bank opening balance: taken with its value once
// confirmed, or refused under the message with the file left as it was.
TEST_F(CorrectionTest, LesMontantsTapesAvecLeursSeparateurs) {
    for (const montants_tapes::Montant_tape& c : montants_tapes::CAS) {
        SCOPED_TRACE(c.tape);
        const std::string avant = contenu_fichier(DISQUE);
        vers_correction();
        reponse(c.tape);
        if (c.lisible) {
            reponse("O");
            ecran.touche(key::enter); // the real balance kept
            EXPECT_EQ(change_fichier(&ctx), Fichier_change::corrige);
            EXPECT_EQ(ecran.touches_restantes(), 0);
            const ctxt lu = stocke();
            EXPECT_TRUE(meme_montant(lu.solde_banque_init, static_cast<int>(c.centimes / 100),
                                     static_cast<int>(c.centimes % 100)));
            verifie_soldes();
        } else {
            EXPECT_THROW(change_fichier(&ctx), FinDuScript);
            EXPECT_EQ(ecran.ligne_nette(21), "Montant incorrect : deux d\x82"
                                             "cimales au plus, milliers par groupes de trois");
            EXPECT_EQ(contenu_fichier(DISQUE), avant);
        }
    }
}

TEST_F(CorrectionTest, LeNumeroDeCompteEtRienDAutre) {
    entrees();
    const ctxt avant = stocke();
    vers_correction("00042-B");
    ecran.touche(key::enter, 2);
    EXPECT_EQ(change_fichier(&ctx), Fichier_change::corrige);
    ctxt attendu = avant;
    std::memset(attendu.numero_compte, 0, sizeof attendu.numero_compte);
    std::memcpy(attendu.numero_compte, "00042-B", 7);
    const ctxt lu = stocke();
    EXPECT_EQ(std::memcmp(&lu, &attendu, ENTETE), 0);
    EXPECT_EQ(ecran.ligne_nette(16).substr(0, 16), "Compte corrig\x82 :");

    // A shorter number replaces the whole one, zero bytes after it.
    vers_correction("7");
    ecran.touche(key::enter, 2);
    EXPECT_EQ(change_fichier(&ctx), Fichier_change::corrige);
    std::memset(attendu.numero_compte, 0, sizeof attendu.numero_compte);
    attendu.numero_compte[0] = '7';
    const ctxt court = stocke();
    EXPECT_EQ(std::memcmp(&court, &attendu, ENTETE), 0);

    // Nothing changed: said, nothing written.
    const std::string fichier = contenu_fichier(DISQUE);
    vers_correction();
    ecran.touche(key::enter, 2);
    EXPECT_EQ(change_fichier(&ctx), Fichier_change::corrige);
    EXPECT_EQ(ecran.ligne_nette(16), "Compte inchang\x82");
    EXPECT_EQ(contenu_fichier(DISQUE), fichier);
}

TEST_F(CorrectionTest, EchapOuUnEchecNeChangentRien) {
    entrees();
    const std::string avant = contenu_fichier(DISQUE);
    const ctxt memoire = ctx;
    // Esc at each question.
    for (int question = 0; question < 4; ++question) {
        SCOPED_TRACE(question);
        ecran.touche(key::alt_enter);
        if (question > 0) ecran.touche(key::enter);
        if (question > 1) reponse("5");
        if (question > 2) reponse("O");
        ecran.touche(key::esc);
        EXPECT_EQ(change_fichier(&ctx), Fichier_change::corrige);
        EXPECT_EQ(contenu_fichier(DISQUE), avant);
        EXPECT_EQ(std::memcmp(&ctx, &memoire, ENTETE), 0);
        zone_de_travail_vide();
    }
    // The header cannot be written: said, memory and file as before.
    vers_correction();
    reponse("5");
    reponse("O");
    ecran.touche(key::enter);
    simule_panne_ecriture(1, true);
    EXPECT_EQ(change_fichier(&ctx), Fichier_change::corrige);
    simule_panne_ecriture(0, false);
    EXPECT_EQ(ecran.ligne_nette(16), "Correction non enregistr\x82"
                                     "e : \x82"
                                     "criture impossible dans le fichier");
    EXPECT_EQ(contenu_fichier(DISQUE), avant);
    EXPECT_EQ(std::memcmp(&ctx, &memoire, ENTETE), 0);
}

// A balance the difference would take past an amount's limit is refused and asked again.
TEST_F(CorrectionTest, UnSoldeHorsLimiteEstRedemande) {
    // The real balance becomes 2147483200.00. Raising its opening from 200 to 1000 would add 800
    // and give 2147484000.00, past the limit of 2147483647.99. The entry is not marked, so the
    // bank balance stays far from the limit.
    ajoute(entree(TDate(1, 12, 2026), "GROS", TMontant(2147483000, 0)));
    vers_correction();
    ecran.touche(key::enter); // bank
    reponse("1000");
    EXPECT_THROW(change_fichier(&ctx), FinDuScript);
    EXPECT_EQ(ecran.ligne_nette(21),
              "Solde refus\x82 : le solde du compte d\x82passerait sa limite");
    EXPECT_EQ(ecran.ligne_nette(19).substr(0, 23), "Solde r\x82"
                                                   "el d'ouverture ");
}

// The limit itself is a balance: 2147483647.00 is taken.
TEST_F(CorrectionTest, UnSoldeALaLimiteEstPris) {
    ctx.solde_reel_init = ctx.solde_reel = TMontant(0, 0);
    ecrit_entete();
    vers_correction();
    ecran.touche(key::enter); // bank
    reponse("2147483647");
    reponse("O");
    EXPECT_EQ(change_fichier(&ctx), Fichier_change::corrige);
    EXPECT_EQ(ecran.touches_restantes(), 0);
    EXPECT_TRUE(meme_montant(stocke().solde_reel, 2147483647, 0));
}

} // namespace
