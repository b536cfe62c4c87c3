// The intention written beside an account before a change that spans files: taken up at the
// next start whatever state a stop left, and holding back every other change of the account
// while it cannot be completed.
#include "intention.h"

#include "fct_base.h"
#include "fichiers.h"
#include "sauvegarde.h"
#include "test_support.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const char NOM[] = "compte\\ABC.cpt";
const char DISQUE[] = "compte/ABC.cpt";
const char DISQUE_INTENTION[] = "compte/ABC.cpt.int";
const char NOM_AUT[] = "compte\\ABC.aut";
const char DISQUE_AUT[] = "compte/ABC.aut";
constexpr std::size_t ENTETE = 93;

Fiche fiche_du(unsigned jour, const char* libelle) {
    Fiche f{};
    f.Date_Op = TDate(jour, 11, 2026);
    f.mode_paiement.type = TYPE_CB;
    std::snprintf(f.libelle, sizeof f.libelle, "%s", libelle);
    f.montant = TMontant(-1, 0);
    std::snprintf(f.code, sizeof f.code, "%s", "601      ");
    f.Date_Marquage = TDate(1, 1, 1970);
    return f;
}

std::string octets_de(const void* p, std::size_t n) {
    return std::string(static_cast<const char*>(p), n);
}

void pose(std::string& s, std::uint64_t valeur, int largeur) {
    for (int i = 0; i < largeur; ++i)
        s.push_back(static_cast<char>((valeur >> (8 * i)) & 0xff));
}

// An intention as its stored layout lies, its check computed here.
std::string intention(const std::string& avant, const std::string& apres, std::int64_t taille,
                      const std::vector<std::pair<std::string, std::string>>& fichiers) {
    std::string s = "TALVINT1" + avant + apres;
    pose(s, static_cast<std::uint64_t>(taille), 8);
    pose(s, fichiers.size(), 4);
    for (const auto& f : fichiers) {
        pose(s, f.first.size(), 2);
        s += f.first;
        pose(s, f.second.size(), 4);
        s += f.second;
    }
    std::uint64_t h = 14695981039346656037ULL;
    for (const char c : s) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ULL;
    }
    pose(s, h, 8);
    return s;
}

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
        intention(entete_avant, entete_apres, static_cast<std::int64_t>(avant.size()),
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
                  intention(avant.substr(0, ENTETE), apres.substr(0, ENTETE),
                            static_cast<std::int64_t>(avant.size()), {{NOM_AUT, "NOUVEAU"}}));
    simule_fichier_protege(NOM_AUT);
    EXPECT_EQ(Reprise_intention(NOM), -1);
    ctxt contexte = apres_ctx;
    EXPECT_EQ(Ajout_fiche(contexte, fiche_du(25, "DEBIT")), -1);
    EXPECT_EQ(Ajout_fiches(contexte, {fiche_du(1, "X"), fiche_du(2, "Y")}), -1);
    EXPECT_EQ(Remplace_fiche(contexte, 1, fiche_du(11, "A2")), -1);
    contexte.solde_reel = TMontant(7, 0);
    EXPECT_EQ(Ecriture_entete(contexte), -1);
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
    const Cas cas[] = {
        {"done", nullptr, Issue_intention::faite, true, true, false},
        {"no intention", "compte\\ABC.cpt.int.tmp", Issue_intention::non_commencee, false, false,
         false},
        {"no account", NOM, Issue_intention::compte_inchange, false, false, false},
        {"no file after", NOM_AUT, Issue_intention::en_attente, true, false, true},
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
        EXPECT_EQ(fichier_existe(DISQUE_INTENTION), c.intention_restee);
        EXPECT_EQ(Reprise_intention(NOM), 0);
        EXPECT_EQ(contenu_fichier(DISQUE_AUT), c.compte_change ? "NOUVEAU" : "ANCIEN");
    }
}

} // namespace
