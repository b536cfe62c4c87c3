// SUPPRESSION from the field menu of MODIFICATION: the entry out of the file, the entries after
// it one number up, its amount out of the real balance and, when it was marked, out of the bank
// balance; Esc and N change nothing; a write stopped anywhere leaves the file before or after.
#include "compte_fixture.h"
#include "fct_base.h"
#include "fct_base/journal_compte.h"
#include "fichiers.h"
#include "journal.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace compte_test;

class SuppressionTest : public CompteTest {
  protected:
    // Five entries, the 2nd and 4th marked.
    void cinq_entrees() {
        ajoute(entree(TDate(1, 12, 2026), "A", TMontant(-10, 0)));
        ajoute(marquee(entree(TDate(2, 12, 2026), "B", TMontant(-20, 50)), TDate(5, 12, 2026)));
        ajoute(entree(TDate(3, 12, 2026), "C", TMontant(300, 0)));
        ajoute(marquee(entree(TDate(4, 12, 2026), "D", TMontant(-40, 0)), TDate(6, 12, 2026)));
        ajoute(entree(TDate(5, 12, 2026), "E", TMontant(-50, 25)));
    }
    // Keys: MODIFICATION, DONNEE TALVINE, the entry by number, Del.
    void vers_suppression(int numero) {
        choisit_donnee();
        choisit_numero(numero);
        ecran.touche(key::del);
    }
    std::vector<std::string> libelles() const {
        std::vector<std::string> noms;
        for (int n = 1; n < ctx.suivant; ++n)
            noms.push_back(fiche(n).libelle);
        return noms;
    }
};

TEST_F(SuppressionTest, LaFicheQuitteLeFichierEtLesSoldes) {
    struct Cas {
        const char* quoi;
        int numero;
        std::vector<std::string> restent;
    };
    const Cas cas[] = {
        {"the first, unmarked", 1, {"B", "C", "D", "E"}},
        {"a middle one, marked", 2, {"A", "C", "D", "E"}},
        {"a middle one, unmarked", 3, {"A", "B", "D", "E"}},
        {"the last one, unmarked", 5, {"A", "B", "C", "D"}},
        {"a marked one before the last", 4, {"A", "B", "C", "E"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        std::filesystem::remove(DISQUE);
        ctx.suivant = 1;
        ctx.solde_banque = ctx.solde_banque_init;
        ctx.solde_reel = ctx.solde_reel_init;
        ecrit_entete();
        cinq_entrees();
        const Fiche supprimee = fiche(c.numero);

        vers_suppression(c.numero);
        EXPECT_THROW(modification(&ctx), FinDuScript);
        char ligne[LONG_LIGNE_FICHE + 1];
        formatte_fiche(supprimee, ligne, c.numero);
        EXPECT_EQ(ecran.ligne(20), ligne);
        EXPECT_EQ(ecran.texte(1, 16, 28), "Supprimer cette fiche (O/N) ");
        EXPECT_EQ(ecran.texte(29, 16, 5), FLECHE + "N");

        vers_suppression(c.numero);
        reponse("O");
        modification(&ctx);
        EXPECT_EQ(ecran.touches_restantes(), 0);
        EXPECT_EQ(static_cast<int>(ctx.suivant), 5);
        EXPECT_EQ(libelles(), c.restent);
        verifie_soldes(); // from the file: both balance rules hold without the entry
        Lecture_entete(NOM, ctx);
        verifie_soldes(); // and the header written is the one in memory
        EXPECT_EQ(ecran.ligne_nette(16), "Fiche " + std::to_string(c.numero) +
                                             " supprim\x82"
                                             "e : les suivantes remontent d'un num\x82ro");
    }
}

TEST_F(SuppressionTest, EchapEtNNeChangentRien) {
    cinq_entrees();
    const std::string avant = contenu_fichier(DISQUE);
    const ctxt memoire = ctx;
    struct Cas {
        const char* quoi;
        std::vector<int> touches;
    };
    const Cas cas[] = {
        {"N", {key::ctrl_del, 'N', key::enter, key::esc}},
        {"the default", {key::enter, key::esc}},
        {"Esc at the question", {key::esc, key::esc}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        vers_suppression(2);
        for (int t : c.touches)
            ecran.touche(t);
        modification(&ctx);
        EXPECT_EQ(ecran.touches_restantes(), 0);
        EXPECT_EQ(contenu_fichier(DISQUE), avant);
        EXPECT_EQ(std::memcmp(&ctx, &memoire, ENTETE), 0);
    }
    // After N the field menu is back, whole: the question has left nothing on line 16.
    vers_suppression(2);
    reponse("N");
    EXPECT_THROW(modification(&ctx), FinDuScript);
    EXPECT_EQ(ecran.ligne_nette(16), "Que voulez-vous modifier ?");
    EXPECT_EQ(ecran.ligne_nette(19), "Suppr : supprimer cette fiche");
}

// Stopped at each write point (that one and every later one failing): the file holds the
// account as before or as after, the message says so, and memory is as the file.
TEST_F(SuppressionTest, ArreteeAChaquePointDEcritureLeFichierEstAvantOuApres) {
    cinq_entrees();
    const std::string avant = contenu_fichier(DISQUE);
    const ctxt memoire = ctx;
    // A deletion that failed leaves its message under the field menu, which awaits a key.
    const auto supprime = [&] {
        vers_suppression(3);
        reponse("O");
        try {
            modification(&ctx);
        } catch (const FinDuScript&) {
        }
    };
    simule_panne_ecriture(0, false);
    supprime();
    const int points = points_ecriture();
    const std::string apres = contenu_fichier(DISQUE);
    ASSERT_NE(apres, avant);
    ASSERT_GT(points, 0);
    for (int rang = 1; rang <= points; ++rang) {
        SCOPED_TRACE(rang);
        ecrit_fichier(DISQUE, avant);
        ctx = memoire;
        simule_panne_ecriture(rang, true);
        supprime();
        simule_panne_ecriture(0, false);
        // The next opening takes up the journal the stop left.
        Reprend_journaux(ctx.nom_fichier, regles_compte());
        const std::string maintenant = contenu_fichier(DISQUE);
        EXPECT_TRUE(maintenant == avant || maintenant == apres);
        if (maintenant == avant) {
            EXPECT_EQ(std::memcmp(&ctx, &memoire, ENTETE), 0);
            EXPECT_EQ(ecran.ligne_nette(21), "Suppression non enregistr\x82"
                                             "e : \x82"
                                             "criture impossible dans le fichier");
        } else {
            EXPECT_EQ(std::memcmp(&ctx, apres.data(), ENTETE), 0);
        }
    }
}

} // namespace
