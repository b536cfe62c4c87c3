// The intention written beside an account before a change that spans files: taken up at the
// next start whatever state a stop left, and holding back every other change of the account
// while it cannot be completed.
#include "intention.h"

#include "fct_base.h"
#include "fiche_carte.h"
#include "fichiers.h"
#include "octets_stockes.h"
#include "sauvegarde.h"
#include "test_support.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using octets_stockes::octets_intention;

const char NOM[] = "compte\\ABC.cpt";
const char DISQUE[] = "compte/ABC.cpt";
const char DISQUE_INTENTION[] = "compte/ABC.cpt.int";
const char NOM_AUT[] = "compte\\ABC.aut";
const char DISQUE_AUT[] = "compte/ABC.aut";
constexpr std::size_t ENTETE = 93;

using fiche_carte::fiche_du;
using fiche_carte::octets_de;

class Intention : public DossierTemporaire {
  protected:
    void SetUp() override {
        DossierTemporaire::SetUp();
        std::filesystem::create_directory("compte");
        std::snprintf(ctx.numero_compte, sizeof ctx.numero_compte, "%s", "12345");
        ctx.solde_reel = TMontant(100, 0);
        ctx.suivant = 3;
        std::snprintf(ctx.nom_fichier, sizeof ctx.nom_fichier, "%s", NOM);
        avant = octets_de(&ctx, ENTETE);
        for (const Fiche& f : {fiche_du(10, "A"), fiche_du(12, "B")})
            avant += octets_de(&f, sizeof f);
        ecrit_fichier(DISQUE, avant);
        ecrit_fichier(DISQUE_AUT, "ANCIEN");
        apres_ctx = ctx;
        apres_ctx.suivant = 4;
        apres_ctx.solde_reel = TMontant(99, 0);
        const Fiche nouvelle = fiche_du(20, "NEW");
        apres = octets_de(&apres_ctx, ENTETE) + avant.substr(ENTETE) +
                octets_de(&nouvelle, sizeof nouvelle);
        sauvegarde_avant_ecriture(NOM);
    }

    ctxt ctx{};
    ctxt apres_ctx{};
    std::string avant; // the account before the change
    std::string apres; // after it: one entry more, the balance moved
};

// Whatever a stop left, the next start completes the change or undoes it, by what the
// account's header says.
TEST_F(Intention, TheNextStartRollsForwardOrBack) {
    struct Cas {
        const char* quoi;
        std::string compte;  // the account as the stop left it
        std::string fichier; // the intention's bytes ("" none)
        int resultat;
        std::string compte_apres;
        std::string aut_apres;
    };
    const std::string entete_avant = avant.substr(0, ENTETE);
    const std::string entete_apres = apres.substr(0, ENTETE);
    const std::string vraie =
        octets_intention(entete_avant, entete_apres, static_cast<std::int64_t>(avant.size()),
                         {{NOM_AUT, "NOUVEAU"}});
    std::string autre_entete = entete_avant;
    autre_entete[30] ^= 1;
    std::string abimee = vraie;
    abimee[120] ^= 1;
    const Cas cas[] = {
        {"nothing pending", avant, "", 0, avant, "ANCIEN"},
        {"stopped before the commit", avant, vraie, 0, avant, "ANCIEN"},
        {"stopped in the append, a tail past the end", avant + std::string(51, 'x'), vraie, 0,
         avant, "ANCIEN"},
        {"stopped after the commit", apres, vraie, 0, apres, "NOUVEAU"},
        {"the account changed by other means", autre_entete + avant.substr(ENTETE), vraie, -2,
         autre_entete + avant.substr(ENTETE), "ANCIEN"},
        {"bytes that are no intention", apres, abimee, 0, apres, "ANCIEN"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        ecrit_fichier(DISQUE, c.compte);
        ecrit_fichier(DISQUE_AUT, "ANCIEN");
        std::filesystem::remove(DISQUE_INTENTION);
        if (!c.fichier.empty()) ecrit_fichier(DISQUE_INTENTION, c.fichier);
        EXPECT_EQ(Reprise_intention(NOM), c.resultat);
        EXPECT_EQ(contenu_fichier(DISQUE), c.compte_apres);
        EXPECT_EQ(contenu_fichier(DISQUE_AUT), c.aut_apres);
        EXPECT_FALSE(fichier_existe(DISQUE_INTENTION));
        EXPECT_EQ(Reprise_intention(NOM), 0) << "once taken up, nothing is left";
    }
}

// While the file to write after the commit cannot be written, the intention stays and no other
// change reaches the account; once it can, the next change completes it first.
TEST_F(Intention, APendingChangeHoldsBackEveryOtherChange) {
    ecrit_fichier(DISQUE, apres);
    ecrit_fichier(DISQUE_INTENTION,
                  octets_intention(avant.substr(0, ENTETE), apres.substr(0, ENTETE),
                                   static_cast<std::int64_t>(avant.size()),
                                   {{NOM_AUT, "NOUVEAU"}}));
    simule_fichier_protege(NOM_AUT);
    EXPECT_EQ(Reprise_intention(NOM), -1);
    ctxt contexte = apres_ctx;
    EXPECT_EQ(Ajout_fiche(contexte, fiche_du(25, "DEBIT")), -1);
    EXPECT_EQ(Ajout_fiches(contexte, {fiche_du(1, "X"), fiche_du(2, "Y")}), -1);
    EXPECT_EQ(Remplace_fiche(contexte, 1, fiche_du(11, "A2")), -1);
    contexte.solde_reel = TMontant(7, 0);
    EXPECT_EQ(Ecriture_entete(contexte), -1);
    EXPECT_EQ(Corrige_entete(contexte), -1);
    EXPECT_EQ(contenu_fichier(DISQUE), apres);
    EXPECT_EQ(contenu_fichier(DISQUE_AUT), "ANCIEN");
    EXPECT_TRUE(fichier_existe(DISQUE_INTENTION));

    simule_fichier_protege(nullptr);
    contexte = apres_ctx;
    EXPECT_EQ(Ajout_fiche(contexte, fiche_du(25, "DEBIT")), 0);
    EXPECT_EQ(contenu_fichier(DISQUE_AUT), "NOUVEAU");
    EXPECT_FALSE(fichier_existe(DISQUE_INTENTION));
    EXPECT_EQ(contenu_fichier(DISQUE).size(), apres.size() + 60);
}

// What the change says of itself, and what it left, for each way it can go.
TEST_F(Intention, TheChangeSaysHowItEnded) {
    struct Cas {
        const char* quoi;
        const char* protege; // the file that may not be written
        Issue_intention issue;
        bool compte_change;
        bool aut_ecrit;
        bool intention_restee;
    };
    // The change and its files make one journal: a file that may not be written is found
    // before anything is decided.
    const Cas cas[] = {
        {"done", nullptr, Issue_intention::faite, true, true, false},
        {"no journal", "compte\\ABC.cpt.jnl", Issue_intention::non_commencee, false, false, false},
        {"no account", NOM, Issue_intention::compte_inchange, false, false, false},
        {"no file after", NOM_AUT, Issue_intention::non_commencee, false, false, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        ecrit_fichier(DISQUE, avant);
        ecrit_fichier(DISQUE_AUT, "ANCIEN");
        std::filesystem::remove(DISQUE_INTENTION);
        ctxt contexte = apres_ctx;
        contexte.suivant = 99; // the file's count is the one that counts
        simule_fichier_protege(c.protege);
        EXPECT_EQ(Ajout_fiches_et_fichiers(contexte, {fiche_du(20, "NEW")}, {{NOM_AUT, "NOUVEAU"}}),
                  c.issue);
        simule_fichier_protege(nullptr);
        EXPECT_EQ(contenu_fichier(DISQUE), c.compte_change ? apres : avant);
        EXPECT_EQ(+contexte.suivant, c.compte_change ? 4 : 99);
        EXPECT_EQ(contenu_fichier(DISQUE_AUT), c.aut_ecrit ? "NOUVEAU" : "ANCIEN");
        EXPECT_EQ(journal_restant("compte/ABC.cpt.jnl"), c.intention_restee);
        EXPECT_FALSE(fichier_existe(DISQUE_INTENTION));
        EXPECT_EQ(Reprise_intention(NOM), 0);
        EXPECT_EQ(contenu_fichier(DISQUE_AUT), c.compte_change ? "NOUVEAU" : "ANCIEN");
    }
}

// Every file and folder below the test's folder: a short file's bytes, a longer one's size and
// check, "/" for a folder.
std::map<std::string, std::string> arbre() {
    std::map<std::string, std::string> fichiers;
    for (const auto& e : std::filesystem::recursive_directory_iterator(".")) {
        std::string octets = e.is_regular_file() ? contenu_fichier(e.path().string()) : "/";
        if (octets.size() > 16) {
            std::uint64_t h = 14695981039346656037ULL;
            for (const char c : octets)
                h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
            octets = std::to_string(octets.size()) + " bytes, " + std::to_string(h);
        }
        fichiers[e.path().string()] = octets;
    }
    return fichiers;
}

// Names no intention of compte\ABC.cpt may write under, for they name no companion of it
// beside it: each would let a damaged or foreign intention write elsewhere.
std::vector<std::pair<const char*, std::string>> noms_hostiles() {
    const std::string ici = std::filesystem::current_path().string();
    return {
        {"an absolute name", ici + "/dehors.aut"},
        {"its own .aut by an absolute name", ici + "/compte/ABC.aut"},
        {"the folder above", "compte\\..\\ABC.aut"},
        {"out of the test's folder", "compte\\..\\..\\ABC.aut"},
        {"its own .aut through \"..\"", "compte\\..\\compte\\ABC.aut"},
        {"another folder", "autre\\ABC.aut"},
        {"a folder below", "compte\\sous\\ABC.aut"},
        {"a separator inside the name", "compte\\AB/C.aut"},
        {"the account itself", "compte\\ABC.cpt"},
        {"the intention itself", "compte\\ABC.cpt.int"},
        {"another extension", "compte\\ABC.txt"},
        {"another account's companion", "compte\\XYZ.aut"},
        {"no name", ""},
        {"its .aut and blanks past the longest name", NOM_AUT + std::string(80, ' ')},
        {"a long name", "compte\\" + std::string(2000, 'A') + ".aut"},
        {"its .aut, a NUL and more", std::string(NOM_AUT) + std::string(1, '\0') + "\\..\\x"},
    };
}

class IntentionHostile : public Intention {
  protected:
    void SetUp() override {
        Intention::SetUp();
        for (const char* d : {"autre", "compte/sous", "compte/AB"})
            std::filesystem::create_directories(d);
    }
};

// An intention that names any other file is dropped as damaged: nothing of it is written,
// anywhere (nothing outside the test's folder either, the writes being confined to it), the
// account is left as it is, and the user is told (-2) as for an account that matches neither
// header.
TEST_F(IntentionHostile, AnIntentionThatNamesAnotherFileWritesNothing) {
    const std::string entete_avant = avant.substr(0, ENTETE);
    const std::string entete_apres = apres.substr(0, ENTETE);
    const auto taille = static_cast<std::int64_t>(avant.size());
    for (const auto& [quoi, nom] : noms_hostiles()) {
        SCOPED_TRACE(quoi);
        for (const bool apres_fait : {true, false}) {
            SCOPED_TRACE(apres_fait ? "the account holds the change" : "it does not");
            ecrit_fichier(DISQUE, apres_fait ? apres : avant);
            ecrit_fichier(DISQUE_AUT, "ANCIEN");
            for (const auto& fichiers :
                 {std::vector<std::pair<std::string, std::string>>{{nom, "HOSTILE"}},
                  {{NOM_AUT, "NOUVEAU"}, {nom, "HOSTILE"}}}) {
                ecrit_fichier(DISQUE_INTENTION,
                              octets_intention(entete_avant, entete_apres, taille, fichiers));
                const auto avant_reprise = arbre();
                confine_ecritures(".");
                EXPECT_EQ(Reprise_intention(NOM), -2);
                EXPECT_EQ(ecritures_hors_dossier(), 0);
                confine_ecritures(nullptr);
                auto attendu = avant_reprise;
                attendu.erase("./" + std::string(DISQUE_INTENTION));
                EXPECT_EQ(arbre(), attendu) << "only the intention goes";
                EXPECT_EQ(Reprise_intention(NOM), 0);
            }
        }
    }
}

// Nor is any hostile name ever written into an intention.
TEST_F(IntentionHostile, NoChangeIsMadeWithAFileThatIsNoCompanion) {
    for (const auto& [quoi, nom] : noms_hostiles()) {
        SCOPED_TRACE(quoi);
        ecrit_fichier(DISQUE, avant);
        const auto avant_change = arbre();
        ctxt contexte = apres_ctx;
        confine_ecritures(".");
        EXPECT_EQ(Ajout_fiches_et_fichiers(contexte, {fiche_du(20, "NEW")},
                                           {{NOM_AUT, "NOUVEAU"}, {nom, "HOSTILE"}}),
                  Issue_intention::non_commencee);
        EXPECT_EQ(ecritures_hors_dossier(), 0);
        confine_ecritures(nullptr);
        EXPECT_EQ(arbre(), avant_change);
        EXPECT_EQ(+contexte.suivant, +apres_ctx.suivant);
    }
}

// A roll back cuts only what no entry of the header before is: a size before that would cut
// entries is no intention of this program.
TEST_F(Intention, ARollBackNeverCutsAnEntry) {
    for (const std::int64_t taille : {std::int64_t{-1}, std::int64_t{0}, std::int64_t{ENTETE},
                                      static_cast<std::int64_t>(avant.size()) - 1}) {
        SCOPED_TRACE(taille);
        ecrit_fichier(DISQUE, avant + std::string(51, 'x'));
        ecrit_fichier(DISQUE_INTENTION,
                      octets_intention(avant.substr(0, ENTETE), apres.substr(0, ENTETE), taille,
                                       {{NOM_AUT, "NOUVEAU"}}));
        EXPECT_EQ(Reprise_intention(NOM), -2);
        EXPECT_EQ(contenu_fichier(DISQUE), avant + std::string(51, 'x'));
        EXPECT_EQ(contenu_fichier(DISQUE_AUT), "ANCIEN");
        EXPECT_FALSE(fichier_existe(DISQUE_INTENTION));
    }
}

// The account's companions are written, under the names this run gives them, whatever
// separators or letter case the account was named with when the intention was written, and
// nothing else is made.
TEST_F(Intention, TheAccountsCompanionsAreWrittenHoweverItIsNamed) {
    struct Cas {
        const char* quoi;
        const char* compte; // the account as this run names it
        std::string nom;    // the file as the intention names it
        const char* disque;
    };
    const Cas cas[] = {
        {"its .aut", NOM, NOM_AUT, DISQUE_AUT},
        {"its .rap", NOM, "compte\\ABC.rap", "compte/ABC.rap"},
        {"its .aut with the other separator", NOM, "compte/ABC.aut", DISQUE_AUT},
        {"the account named in another letter case", "COMPTE\\abc.CPT", NOM_AUT, DISQUE_AUT},
        {"its .aut named in another letter case", NOM, "compte\\abc.AUT", DISQUE_AUT},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        ecrit_fichier(DISQUE, apres);
        ecrit_fichier(DISQUE_AUT, "ANCIEN");
        ecrit_fichier("compte/ABC.rap", "ANCIEN");
        ecrit_fichier(DISQUE_INTENTION,
                      octets_intention(avant.substr(0, ENTETE), apres.substr(0, ENTETE),
                                       static_cast<std::int64_t>(avant.size()),
                                       {{c.nom, "NOUVEAU"}}));
        auto attendu = arbre();
        attendu.erase("./" + std::string(DISQUE_INTENTION));
        attendu["./" + std::string(c.disque)] = "NOUVEAU";
        EXPECT_EQ(Reprise_intention(c.compte), 0);
        EXPECT_EQ(arbre(), attendu);
    }
}

} // namespace
