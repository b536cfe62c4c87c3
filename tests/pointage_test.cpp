// POINTAGE driven key by key: the statement's date and balance, the entries offered, ticks to a
// zero difference and their marking (file bytes, those of marking each tick in turn), T and an
// untick, the difference question both ways, Esc at each step, and a stop at every write point
// of the marking: every tick or none.
#include "annulation.h"
#include "compte_fixture.h"
#include "fct_base.h"
#include "fct_base/journal_compte.h"
#include "fichiers.h"
#include "journal.h"
#include "textes.h"

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace compte_test;

const TDate RELEVE(15, 12, 2026);
const char NON_ENREGISTRE[] = "Marquage non enregistr\x82 : \x82"
                              "criture impossible dans le fichier";

class PointageTest : public CompteTest {
  protected:
    // Opening bank balance 100.00. Entries 1, 3 and 4 are the ones offered for 15/12: 2 is
    // marked, 5 comes after the statement.
    void releve_de_decembre() {
        ajoute(entree(TDate(1, 12, 2026), "SALAIRE", TMontant(1000, 0)));
        ajoute(marquee(entree(TDate(3, 12, 2026), "BOULANGERIE", TMontant(-4, -50)),
                       TDate(5, 12, 2026)));
        ajoute(entree(TDate(5, 12, 2026), "EDF", TMontant(-60, 0)));
        ajoute(entree(TDate(8, 12, 2026), "LOYER", TMontant(-500, 0)));
        ajoute(entree(TDate(20, 12, 2026), "APRES LE RELEVE", TMontant(-10, 0)));
    }
    // Keys: the statement of 15/12 with its closing balance, confirmed when it is not the one
    // offered.
    void releve(const std::string& solde) {
        date("15");
        reponse(solde);
        if (solde != texte_montant(ctx.solde_banque)) ecran.tape("O\r");
    }
    // Runs until the keys run out; the screen stays as it was then.
    void jusqua_la_fin() { EXPECT_THROW(pointage(&ctx), FinDuScript) << ecran.capture(); }
    void pointe() {
        pointage(&ctx);
        EXPECT_EQ(ecran.touches_restantes(), 0) << ecran.capture();
    }
    // Entry `numero` as stored, marked on `le`.
    std::string marquee_le(int numero, const TDate& le) const {
        Fiche f = fiche(numero);
        f.Date_Marquage = le;
        return std::string(reinterpret_cast<const char*>(&f), sizeof f);
    }
};

TEST_F(PointageTest, TicksToAZeroDifferenceThenEnterMarksThemWithTheStatementsDate) {
    releve_de_decembre();
    // 95.50 at the bank; the salary and EDF make 1035.50.
    releve("1035.50");
    ecran.touche(key::space, 2);
    jusqua_la_fin();
    // The entries offered, oldest first, in the account view's lines; the choice highlighted.
    char ligne[LONG_LIGNE_FICHE + 1];
    const int offertes[] = {1, 3, 4};
    for (int k = 0; k < 3; ++k) {
        formatte_fiche(fiche(offertes[k]), ligne, offertes[k]);
        EXPECT_EQ(ecran.ligne(2 + k).substr(0, 75), std::string(ligne).substr(0, 75)) << k;
        EXPECT_EQ(ecran.ligne(2 + k).substr(75), k < 2 ? "  \xfb  " : "     ") << k;
        EXPECT_EQ(ecran.attribut(1, 2 + k), k == 2 ? ATTR_SURBRILLANCE : ATTR_NORMAL) << k;
    }
    EXPECT_EQ(ecran.ligne_nette(5), "");
    const std::string total = "Coch\x82"
                              "es : 940.00  Solde banque : 1035.50  ";
    EXPECT_EQ(ecran.ligne_nette(14), total + "\x90"
                                             "cart : 0.00");
    EXPECT_EQ(ecran.attribut(1, 14), ATTR_NORMAL);
    EXPECT_EQ(ecran.attribut(static_cast<int>(total.size()) + 1, 14), ATTR_SURBRILLANCE);
    EXPECT_EQ(ecran.ligne_nette(16), "POINTAGE du relev\x82 du 15/12/2026 : 1035.50   2 coch\x82"
                                     "e(s) sur 3");

    const std::string avant = contenu_fichier(DISQUE);
    releve("1035.50");
    ecran.touche(key::space, 2).touche(key::enter);
    pointe();
    EXPECT_EQ(ecran.ligne_nette(16), "Pointage effectu\x82 : 2 fiche(s) marqu\x82"
                                     "e(s) au 15/12/2026");
    EXPECT_EQ(octets_fiche(1), marquee_le(1, RELEVE));
    EXPECT_EQ(octets_fiche(3), marquee_le(3, RELEVE));
    for (int n : {2, 4, 5})
        EXPECT_EQ(octets_fiche(n), avant.substr(93 + 60 * (n - 1), 60)) << n;
    EXPECT_TRUE(meme_montant(ctx.solde_banque, 1035, 50));
    EXPECT_TRUE(meme_montant(ctx.solde_reel, 625, 50));
    // The working date stays the account's.
    EXPECT_EQ(ctx.date_sys, TDate(10, 12, 2026));
    verifie_soldes();
}

// Fourteen entries: T ticks the twelve of the page, Space unticks one; Enter with a difference
// asks first, N (or Esc) going back to the list with nothing written, O marking them.
TEST_F(PointageTest, TTicksThePageAndADifferenceIsAskedFirst) {
    for (unsigned jour = 1; jour <= 14; ++jour)
        ajoute(entree(TDate(jour, 12, 2026), ("ACHAT " + std::to_string(jour)).c_str(),
                      TMontant(-static_cast<int>(jour), 0)));
    // Bank 100.00; ticked: 2 to 12, -77.00.
    const auto cochees = [&] {
        releve("20");
        ecran.tape("T").touche(key::space);
    };
    cochees();
    jusqua_la_fin();
    EXPECT_EQ(ecran.ligne_nette(16), "POINTAGE du relev\x82 du 15/12/2026 : 20.00   11 coch\x82"
                                     "e(s) sur 14");
    EXPECT_EQ(ecran.ligne_nette(14), "Coch\x82"
                                     "es : -77.00  Solde banque : 23.00  \x90"
                                     "cart : -3.00");
    EXPECT_EQ(ecran.attribut(41, 14), ATTR_NORMAL);
    EXPECT_EQ(ecran.ligne(2).substr(75), "     ");
    EXPECT_EQ(ecran.ligne(3).substr(75), "  \xfb  ");
    // The second page holds entries 13 and 14, not ticked.
    cochees();
    ecran.touche(key::pgdn);
    jusqua_la_fin();
    EXPECT_NE(ecran.ligne(2).find("ACHAT 13"), std::string::npos);
    EXPECT_EQ(ecran.ligne(2).substr(75), "     ");
    EXPECT_EQ(ecran.ligne_nette(4), "");

    const std::string question = "\x90"
                                 "cart de -3.00 : valider quand m\x88me (O/N) " +
                                 FLECHE;
    const std::string avant = contenu_fichier(DISQUE);
    for (int refus : {int{'N'}, key::esc}) {
        SCOPED_TRACE(refus);
        cochees();
        ecran.touche(key::enter);
        jusqua_la_fin();
        EXPECT_EQ(ecran.ligne_nette(19), question + "N");
        cochees();
        ecran.touche(key::enter).touche(refus);
        if (refus == 'N') ecran.touche(key::enter);
        jusqua_la_fin();
        EXPECT_EQ(ecran.ligne_nette(19), "");
        EXPECT_EQ(ecran.ligne_nette(14).substr(0, 16), "Coch\x82"
                                                       "es : -77.00");
        EXPECT_EQ(contenu_fichier(DISQUE), avant);
    }
    cochees();
    ecran.touche(key::enter).tape("O\r");
    pointe();
    for (int n = 1; n <= 14; ++n)
        EXPECT_EQ(octets_fiche(n),
                  n >= 2 && n <= 12 ? marquee_le(n, RELEVE) : avant.substr(93 + 60 * (n - 1), 60))
            << n;
    EXPECT_TRUE(meme_montant(ctx.solde_banque, 23, 0));
    verifie_soldes();
}

TEST_F(PointageTest, EscLeavesWithNothingWritten) {
    releve_de_decembre();
    const std::string avant = contenu_fichier(DISQUE);
    const ctxt ctx_avant = ctx;
    const std::vector<std::function<void()>> cas = {
        [&] { ecran.touche(key::esc); }, // at the date
        [&] {
            date("15");
            ecran.touche(key::esc);
        }, // at the balance
        [&] {
            date("15");
            reponse("7");
            ecran.touche(key::esc);
        }, // at its confirmation
        [&] {
            releve("1035.50");
            ecran.touche(key::space, 2).touche(key::esc);
        }, // ticked
    };
    for (std::size_t i = 0; i < cas.size(); ++i) {
        SCOPED_TRACE(i);
        cas[i]();
        pointe();
        EXPECT_EQ(contenu_fichier(DISQUE), avant);
        EXPECT_EQ(std::memcmp(&ctx, &ctx_avant, sizeof ctx), 0);
        zone_de_travail_vide();
    }
}

TEST_F(PointageTest, NothingToTickOrNothingTicked) {
    ajoute(
        marquee(entree(TDate(3, 12, 2026), "BOULANGERIE", TMontant(-4, -50)), TDate(5, 12, 2026)));
    ajoute(entree(TDate(20, 12, 2026), "APRES LE RELEVE", TMontant(-10, 0)));
    const std::string avant = contenu_fichier(DISQUE);
    releve("95.50");
    jusqua_la_fin();
    EXPECT_EQ(ecran.ligne_nette(2), "Aucune fiche non marqu\x82"
                                    "e jusqu'au 15/12/2026");
    releve("95.50");
    ecran.touche(key::space).touche('t').touche(key::enter);
    pointe();
    EXPECT_EQ(ecran.ligne_nette(16), "Aucune fiche coch\x82"
                                     "e : rien n'est marqu\x82");
    EXPECT_EQ(contenu_fichier(DISQUE), avant);
}

// Enter writes what marking each ticked entry in turn gives, byte for byte, header included:
// the same fixture ticked through POINTAGE and marked by Marque_fiche one entry after another.
TEST_F(PointageTest, OneCommitGivesTheBytesOfEachMarkingInTurn) {
    ajoute(entree(TDate(1, 12, 2026), "SALAIRE", TMontant(1000, 0)));
    ajoute(marquee(entree(TDate(3, 12, 2026), "PAIN", TMontant(-1, -20)), TDate(4, 12, 2026)));
    ajoute(entree(TDate(3, 12, 2026), "JOURNAL", TMontant(-2, 0)));
    ajoute(entree(TDate(3, 12, 2026), "CAFE", TMontant(-1, -50)));
    ajoute(entree(TDate(8, 12, 2026), "LOYER", TMontant(-500, 0)));
    ajoute(entree(TDate(15, 12, 2026), "EDF", TMontant(-60, 0)));
    ajoute(entree(TDate(15, 12, 2026), "GAZ", TMontant(-40, -10)));
    ajoute(entree(TDate(16, 12, 2026), "APRES LE RELEVE", TMontant(-10, 0)));
    const std::string avant = contenu_fichier(DISQUE);
    const ctxt ctx_avant = ctx;
    // Offered: 1, 3, 4, 5, 6 and 7. The statement's balance is the one offered: the difference
    // left is accepted.
    const struct {
        const char* quoi;
        std::function<void()> coche;
        std::vector<int> marquees;
    } cas[] = {
        {"the first two", [&] { ecran.touche(key::space, 2); }, {1, 3}},
        {"T, the third unticked",
         [&] { ecran.tape("T").touche(key::down, 2).touche(key::space); },
         {1, 3, 5, 6, 7}},
        {"the last alone", [&] { ecran.touche(key::end).touche(key::space); }, {7}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.quoi);
        ctx = ctx_avant;
        ecrit_fichier(DISQUE, avant);
        releve(texte_montant(ctx.solde_banque));
        c.coche();
        ecran.touche(key::enter).tape("O\r");
        pointe();
        const std::string pointe_octets = contenu_fichier(DISQUE);
        const ctxt ctx_pointe = ctx;

        ctx = ctx_avant;
        ecrit_fichier(DISQUE, avant);
        for (int n : c.marquees) {
            Fiche f = fiche(n);
            f.Date_Marquage = RELEVE;
            ASSERT_EQ(Marque_fiche(&ctx, n, f), 0) << n;
        }
        EXPECT_NE(pointe_octets, avant);
        EXPECT_EQ(pointe_octets, contenu_fichier(DISQUE));
        EXPECT_EQ(std::memcmp(&ctx_pointe, &ctx, sizeof ctx), 0);
        verifie_soldes();
    }
}

// A batch of markings that cannot be recorded whole changes nothing, file nor header: none
// given, a number that is no entry among good ones, one entry twice (its amount would count
// twice in the bank balance), amounts the bank balance cannot take.
TEST_F(PointageTest, ABatchThatCannotBeRecordedWholeChangesNothing) {
    releve_de_decembre();
    const std::string avant = contenu_fichier(DISQUE);
    const auto marquee_au_releve = [&](int n) {
        Fiche f = fiche(n);
        f.Date_Marquage = RELEVE;
        return std::make_pair(n, f);
    };
    Fiche enorme = fiche(1);
    enorme.montant = TMontant(2147483647, 99);
    enorme.Date_Marquage = RELEVE;
    const struct {
        const char* quoi;
        std::vector<std::pair<int, Fiche>> marquees;
        int issue;
    } cas[] = {
        {"none", {}, -1},
        {"number 0", {marquee_au_releve(1), {0, fiche(3)}}, -1},
        {"past the last entry", {marquee_au_releve(1), {6, fiche(3)}}, -1},
        {"one entry twice", {marquee_au_releve(1), marquee_au_releve(1)}, -1},
        {"past the bank balance's limit", {marquee_au_releve(3), {1, enorme}}, -2},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.quoi);
        const ctxt ctx_avant = ctx;
        EXPECT_EQ(Marque_fiches(&ctx, c.marquees), c.issue);
        EXPECT_EQ(contenu_fichier(DISQUE), avant);
        EXPECT_EQ(std::memcmp(&ctx, &ctx_avant, sizeof ctx), 0);
    }
}

// The marking stopped at each of its write points, as by a kill: once the account is opened
// again, every ticked entry is marked with the statement's date or none is, the others as
// they were, the balances are those its entries give, and the screen said which.
TEST_F(PointageTest, StoppedAtEveryWritePointEveryTickIsMarkedOrNone) {
    releve_de_decembre();
    const std::string avant = contenu_fichier(DISQUE);
    const ctxt ctx_avant = ctx;
    const auto lance = [&](int rang) {
        ctx = ctx_avant;
        ecrit_fichier(DISQUE, avant);
        releve("1035.50");
        ecran.touche(key::space, 2).touche(key::enter);
        simule_panne_ecriture(rang, rang != 0);
        pointage(&ctx);
        const int points = points_ecriture();
        simule_panne_ecriture(0, false);
        return points;
    };
    const int points = lance(0);
    ASSERT_GT(points, 2);
    int aucune = 0;
    for (int rang = 1; rang <= points; ++rang) {
        SCOPED_TRACE(rang);
        lance(rang);
        // The next opening: the account locked (its leftover temporary files removed), a change
        // whose journal was written finished, then the account opened for undo.
        {
            Verrou verrou;
            ASSERT_EQ(verrouille_compte(NOM, verrou), Verrou::Prise::prise);
            Reprend_journaux(NOM, regles_compte());
            annulation_nouvelle_execution();
            annulation_ouverture(NOM);
        }
        for (const auto& f : std::filesystem::directory_iterator("compte"))
            EXPECT_NE(f.path().extension(), ".tmp") << f.path();
        ctxt relu{};
        ASSERT_EQ(Lecture_entete(NOM, relu), 0);
        const std::string apres = contenu_fichier(DISQUE);
        ASSERT_EQ(apres.size(), avant.size());
        EXPECT_TRUE(comptes_test::compte_coherent(apres));
        std::string toutes = avant;
        for (int n : {1, 3})
            toutes.replace(93 + 60 * (n - 1), 60, marquee_le(n, RELEVE));
        const std::string sans_entete = apres.substr(93);
        const bool aucune_ici = sans_entete == avant.substr(93);
        EXPECT_TRUE(aucune_ici || sans_entete == toutes.substr(93));
        aucune += aucune_ici;
        // What was written or not is said.
        EXPECT_EQ(ecran.ligne_nette(16), aucune_ici ? NON_ENREGISTRE
                                                    : "Pointage effectu\x82 : 2 fiche(s) marqu\x82"
                                                      "e(s) au 15/12/2026");
    }
    EXPECT_GT(aucune, 0);
}

} // namespace
