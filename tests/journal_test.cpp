// The journal under a change of several files: made whole, or after a stop or a power cut at
// any write point found before or after by the next take-up, never between, with nothing left
// behind; and a journal read back that is torn, forged or stale writes nothing.
#include "fct_base/compte.h"
#include "fct_base/journal_compte.h"
#include "fichiers.h"
#include "journal.h"
#include "sauvegarde.h"
#include "test_support.h"
#include "type_def.h"
#include "verrou.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Etat = std::map<std::string, std::string>;

const std::string ABC = "compte/ABC.cpt";
const std::string DEF = "compte/DEF.cpt";

// Every file of the folder with its bytes, the backups and the empty journal an account keeps
// between its changes left out.
Etat etat_du_dossier() {
    Etat etat;
    for (const auto& e : fs::recursive_directory_iterator(".")) {
        const std::string nom = fs::relative(e.path(), ".").generic_string();
        if (!e.is_regular_file() || nom.find("sauvegardes") != std::string::npos) continue;
        const std::string octets = contenu_fichier(nom);
        if (!journal_garde(nom, octets)) etat[nom] = octets;
    }
    return etat;
}

Fiche fiche(int jour, int francs, bool marquee = false) {
    Fiche f{};
    f.Date_Op = TDate(static_cast<unsigned>(jour), 11, 2026);
    f.mode_paiement.type = TYPE_CB;
    std::snprintf(f.libelle, sizeof f.libelle, "FICHE %d", jour);
    f.montant = TMontant(francs, 0);
    std::snprintf(f.code, sizeof f.code, "%s", "601      ");
    f.Date_Marquage = marquee ? TDate(30, 11, 2026) : TDate(1, 1, 1970);
    return f;
}

std::string octets_de(const ctxt& c) {
    return std::string(reinterpret_cast<const char*>(&c), 93);
}

std::string octets_de(const Fiche& f) {
    return std::string(reinterpret_cast<const char*>(&f), sizeof f);
}

// An account whose balances its entries give: opening 1000.00 both, the entries of `fiches`.
std::string compte(const std::vector<Fiche>& fiches) {
    ctxt c{};
    std::snprintf(c.numero_compte, sizeof c.numero_compte, "%s", "12345");
    c.date_creation = TDate(1, 1, 2026);
    c.suivant = static_cast<std::int16_t>(fiches.size() + 1);
    c.solde_banque_init = TMontant(1000, 0);
    c.solde_reel_init = TMontant(1000, 0);
    c.solde_banque = c.solde_banque_init;
    c.solde_reel = c.solde_reel_init;
    std::string corps;
    for (const Fiche& f : fiches) {
        c.solde_reel += f.montant;
        if (est_marquee(f)) c.solde_banque += f.montant;
        corps += octets_de(f);
    }
    return octets_de(c) + corps;
}

// Whether `nom` holds one whole journal.
bool journal_entier(const char* nom) {
    Journal journal;
    Entete_journal entete{};
    return lit_journal(contenu_fichier(nom), journal, entete);
}

std::vector<Fiche> fiches_de_depart() {
    return {fiche(1, -10), fiche(2, -20, true), fiche(3, -30)};
}

// The changes tried: each builds its change on the files as they are now.
enum class Cas {
    ajout_et_compagnons,
    marquage_en_place,
    remplacement,
    remplacement_et_en_place,
    deux_comptes,
    retrait
};

const char* nom_du_cas(Cas cas) {
    switch (cas) {
    case Cas::ajout_et_compagnons:
        return "two entries appended, a .rap line, the .aut replaced";
    case Cas::marquage_en_place:
        return "an entry marked in place with its header";
    case Cas::remplacement:
        return "the account replaced whole";
    case Cas::remplacement_et_en_place:
        return "the account replaced whole, the .aut written in place";
    case Cas::deux_comptes:
        return "a transfer between two accounts";
    case Cas::retrait:
        return "the last entry cut with its header written back, the .rap removed";
    }
    return "";
}

// `fiches` appended to the account of `part` whose bytes are `octets`, with its new header.
void ajoute_fiches(Changement_journal& c, int part, const std::string& octets,
                   const std::vector<Fiche>& fiches) {
    ctxt e{};
    std::memcpy(static_cast<void*>(&e), octets.data(), 93);
    std::string nouvelles;
    for (const Fiche& f : fiches) {
        e.solde_reel += f.montant;
        nouvelles += octets_de(f);
    }
    e.suivant = static_cast<std::int16_t>(e.suivant + static_cast<int>(fiches.size()));
    c.ajoute(part, FICHIER_COMPTE, static_cast<std::int64_t>(octets.size()), nouvelles);
    c.ecrit(part, FICHIER_COMPTE, 0, octets.substr(0, 93), octets_de(e),
            static_cast<std::int64_t>(octets.size()));
}

Changement_journal::Issue fait(Cas cas) {
    Changement_journal c(chemin_systeme(ABC.c_str()), regles_compte());
    const std::string abc = contenu_fichier(ABC);
    switch (cas) {
    case Cas::ajout_et_compagnons: {
        ajoute_fiches(c, 0, abc, {fiche(4, -40), fiche(5, 50)});
        // Read only when a file: a pipe planted there is never waited on.
        const std::string rap = fs::is_regular_file("compte/ABC.rap")
                                    ? contenu_fichier("compte/ABC.rap")
                                    : std::string();
        c.ajoute(0, FICHIER_RAPPROCHEMENTS, static_cast<std::int64_t>(rap.size()), "F 2\r\n");
        const std::string aut = contenu_fichier("compte/ABC.aut");
        if (!c.remplace(0, FICHIER_AUTOMATIQUES, &aut, "AUT APRES")) break;
        return c.fait();
    }
    case Cas::marquage_en_place: {
        std::vector<Fiche> fiches = fiches_de_depart();
        fiches[2].Date_Marquage = TDate(30, 11, 2026);
        const std::string apres = compte(fiches);
        const std::size_t position = static_cast<std::size_t>(position_fiche(3));
        c.ecrit(0, FICHIER_COMPTE, static_cast<std::int64_t>(position), abc.substr(position, 60),
                apres.substr(position, 60), static_cast<std::int64_t>(abc.size()));
        c.ecrit(0, FICHIER_COMPTE, 0, abc.substr(0, 93), apres.substr(0, 93),
                static_cast<std::int64_t>(abc.size()));
        return c.fait();
    }
    case Cas::remplacement: {
        if (!c.remplace(0, FICHIER_COMPTE, &abc, compte({fiche(1, -10), fiche(3, -30)}))) break;
        return c.fait();
    }
    case Cas::remplacement_et_en_place: {
        std::vector<Fiche> fiches = fiches_de_depart();
        fiches.insert(fiches.begin() + 1, fiche(1, -15));
        if (!c.remplace(0, FICHIER_COMPTE, &abc, compte(fiches))) break;
        const std::string aut = contenu_fichier("compte/ABC.aut");
        c.ecrit(0, FICHIER_AUTOMATIQUES, 4, aut.substr(4), "APRES",
                static_cast<std::int64_t>(aut.size()));
        return c.fait();
    }
    case Cas::deux_comptes: {
        if (!c.autre_compte("DEF.cpt", false)) break;
        ajoute_fiches(c, 0, abc, {fiche(6, -250)});
        ajoute_fiches(c, 1, contenu_fichier(DEF), {fiche(6, 250)});
        return c.fait();
    }
    case Cas::retrait: {
        const std::string sans = compte({fiche(1, -10), fiche(2, -20, true)});
        c.tronque(0, FICHIER_COMPTE, static_cast<std::int64_t>(abc.size()),
                  static_cast<std::int64_t>(sans.size()), abc.substr(sans.size()));
        c.ecrit(0, FICHIER_COMPTE, 0, abc.substr(0, 93), sans.substr(0, 93),
                static_cast<std::int64_t>(abc.size()));
        if (fs::is_regular_file("compte/ABC.rap"))
            c.retire_fichier(0, FICHIER_RAPPROCHEMENTS, contenu_fichier("compte/ABC.rap"));
        return c.fait();
    }
    }
    return Changement_journal::Issue::non_commencee;
}

class JournalTest : public DossierTemporaire {
  protected:
    void SetUp() override {
        DossierTemporaire::SetUp();
        fs::create_directory("compte");
        ecrit_fichier(ABC, compte(fiches_de_depart()));
        ecrit_fichier(DEF, compte({fiche(1, -5)}));
        ecrit_fichier("compte/ABC.aut", "AUT AVANT");
        ecrit_fichier("compte/ABC.rap", "F 1\r\n");
    }

    // Before and after the change, found on a copy of the folder.
    std::pair<Etat, Etat> avant_apres(Cas cas) {
        const Etat avant = etat_du_dossier();
        EXPECT_EQ(fait(cas), Changement_journal::Issue::faite) << nom_du_cas(cas);
        const Etat apres = etat_du_dossier();
        EXPECT_NE(avant, apres) << nom_du_cas(cas);
        remets(avant);
        return {avant, apres};
    }

    static void remets(const Etat& etat) {
        for (const auto& [nom, octets] : etat_du_dossier())
            if (etat.count(nom) == 0) fs::remove(nom);
        for (const auto& [nom, octets] : etat)
            ecrit_fichier(nom, octets);
    }

    // The take-up of both accounts (`premier` first), as the next openings do, and what each
    // found; a second one then finds nothing.
    static std::vector<Reprise_journal> reprend(const std::string& premier) {
        const std::string second = premier == ABC ? DEF : ABC;
        std::vector<Reprise_journal> issues;
        for (const std::string& n : {premier, second})
            issues.push_back(Reprend_journaux(chemin_systeme(n.c_str()), regles_compte()));
        const Etat une_fois = etat_du_dossier();
        for (const std::string& n : {premier, second})
            EXPECT_EQ(Reprend_journaux(chemin_systeme(n.c_str()), regles_compte()),
                      Reprise_journal::rien);
        EXPECT_EQ(etat_du_dossier(), une_fois);
        return issues;
    }

    // A change found made is never told as one stopped before its decision.
    static void jamais_abandonnee_si_faite(const std::vector<Reprise_journal>& issues, bool faite) {
        if (!faite) return;
        for (const Reprise_journal r : issues)
            EXPECT_NE(r, Reprise_journal::abandonnee);
    }

    // The account's journal file as an earlier, larger change left it (`garde`: kept, its head
    // cleared, the rest of its bytes still there), or none.
    static void journal_de_depart(bool garde) {
        fs::remove("compte/ABC.cpt.jnl");
        if (garde)
            ecrit_fichier("compte/ABC.cpt.jnl",
                          std::string(sizeof(Entete_journal), '\0') + std::string(4000, 'x'));
    }

    // Both accounts hold balances their entries give.
    static void coherents() {
        EXPECT_TRUE(compte_coherent(contenu_fichier(ABC)));
        EXPECT_TRUE(compte_coherent(contenu_fichier(DEF)));
    }
};

constexpr Cas TOUS[] = {Cas::ajout_et_compagnons,      Cas::marquage_en_place, Cas::remplacement,
                        Cas::remplacement_et_en_place, Cas::deux_comptes,      Cas::retrait};

TEST_F(JournalTest, UnChangementFaitNeLaisseQueSesFichiers) {
    for (const Cas cas : TOUS) {
        const auto [avant, apres] = avant_apres(cas);
        for (const auto& [nom, octets] : apres)
            EXPECT_TRUE(avant.count(nom)) << nom_du_cas(cas) << ": " << nom << " left";
        EXPECT_TRUE(compte_coherent(apres.at(ABC))) << nom_du_cas(cas);
    }
}

// The syncs of a change, each one the design needs (journal.h) and no more: the account's
// first change makes its journal and syncs the folder for it; a change in place beside the
// journal kept since syncs no folder; prepared files have their names synced before the
// journal kept there names them; the journal's emptying is not synced.
TEST_F(JournalTest, LesSynchronisationsSontCellesQueLeJournalDemande) {
    struct Ligne {
        const char* quoi;
        Cas cas;
        bool journal_garde; // the empty journal of an earlier change is there
        std::vector<std::string> attendu;
    };
    const std::string jnl = "fsync compte/ABC.cpt.jnl";
    const std::vector<Ligne> lignes = {
        {"the first change, in place",
         Cas::marquage_en_place,
         false,
         {jnl, "fsync-dossier compte", "fsync compte/ABC.cpt"}},
        {"a change in place beside the journal kept",
         Cas::marquage_en_place,
         true,
         {jnl, "fsync compte/ABC.cpt"}},
        {"a replacement beside the journal kept",
         Cas::remplacement,
         true,
         {"fsync compte/ABC.cpt.nouveau", "fsync-dossier compte", jnl,
          "rename compte/ABC.cpt.nouveau compte/ABC.cpt", "fsync-dossier compte"}},
        {"a replacement and a file written in place: the folder synced once",
         Cas::remplacement_et_en_place,
         true,
         {"fsync compte/ABC.cpt.nouveau", "fsync-dossier compte", jnl,
          "rename compte/ABC.cpt.nouveau compte/ABC.cpt", "fsync compte/ABC.aut",
          "fsync-dossier compte"}},
        // Both copies' names made empty and synced at once, then each written and synced,
        // the other account's first; both parts applied by the holder of both locks, none
        // marked done; the other account's copy removed, its removal synced, before the
        // deciding one.
        {"a transfer",
         Cas::deux_comptes,
         true,
         {"fsync-dossier compte", "fsync compte/DEF.cpt.jnd", "fsync compte/ABC.cpt.jnd",
          "fsync compte/ABC.cpt", "fsync compte/DEF.cpt", "remove compte/DEF.cpt.jnd",
          "fsync-dossier compte", "remove compte/ABC.cpt.jnd", "fsync-dossier compte"}},
    };
    // The run has kept its backup of each account already: the syncs are the change's own.
    sauvegarde_avant_ecriture(ABC.c_str());
    sauvegarde_avant_ecriture(DEF.c_str());
    for (const Ligne& l : lignes) {
        SCOPED_TRACE(l.quoi);
        const Etat avant = etat_du_dossier();
        journal_de_depart(l.journal_garde);
        std::vector<std::string> journal;
        journal_fichiers(&journal);
        EXPECT_EQ(fait(l.cas), Changement_journal::Issue::faite);
        journal_fichiers(nullptr);
        EXPECT_EQ(journal, l.attendu);
        EXPECT_TRUE(fichier_existe("compte/ABC.cpt.jnl"));
        EXPECT_FALSE(journal_restant("compte/ABC.cpt.jnl")) << "holding none, and kept";
        remets(avant);
    }
}

// Something planted at the account's journal name that is not the journal file it keeps: a
// second name of another file (holding nothing, as a kept journal may, or bytes), a pipe, a
// folder; a journal a stop left there, that the next take-up applies; or, for a transfer, a
// copy of another change beside the other account. The change never writes through it nor
// waits on it: the name is made anew, or, for a folder, a journal or a copy, the change is
// refused with nothing written.
TEST_F(JournalTest, CeQuiNEstPasLeJournalDuCompteNEstJamaisEcritAuTravers) {
    struct Ligne {
        const char* quoi;
        std::function<void()> plante;
        Changement_journal::Issue issue;
        Cas cas = Cas::marquage_en_place;
    };
    const char* JNL = "compte/ABC.cpt.jnl";
    const std::vector<Ligne> lignes = {
        {"a second name of a file holding nothing",
         [&] {
             ecrit_fichier("autre", std::string(sizeof(Entete_journal), '\0'));
             fs::create_hard_link("autre", JNL);
         },
         Changement_journal::Issue::faite},
        {"a second name of an empty file",
         [&] {
             ecrit_fichier("autre", "");
             fs::create_hard_link("autre", JNL);
         },
         Changement_journal::Issue::faite},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(JNL, 0600), 0); }, Changement_journal::Issue::faite},
        {"a folder", [&] { fs::create_directory(JNL); }, Changement_journal::Issue::non_commencee},
        {"a journal a stop left, not yet taken up",
         [&] {
             Changement_journal c(chemin_systeme(ABC.c_str()), regles_compte());
             ajoute_fiches(c, 0, contenu_fichier(ABC), {fiche(7, -7)});
             ecrit_fichier(JNL, octets_journal(c.journal(), 0, 0));
         },
         Changement_journal::Issue::non_commencee},
        {"a copy of another transfer beside the other account",
         [&] { ecrit_fichier("compte/DEF.cpt.jnd", "TALVJNL1 another transfer"); },
         Changement_journal::Issue::non_commencee, Cas::deux_comptes},
    };
    for (const Ligne& l : lignes) {
        SCOPED_TRACE(l.quoi);
        const Etat avant = etat_du_dossier();
        l.plante();
        const Etat plante = etat_du_dossier();
        const std::string autre = contenu_fichier("autre");
        EXPECT_EQ(fait(l.cas), l.issue);
        EXPECT_EQ(contenu_fichier("autre"), autre) << "never written through";
        if (l.issue == Changement_journal::Issue::faite) {
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(JNL)));
            EXPECT_EQ(fs::hard_link_count(JNL), 1u);
            EXPECT_FALSE(journal_restant(JNL));
        } else {
            EXPECT_EQ(contenu_fichier(ABC), avant.at(ABC));
            EXPECT_EQ(etat_du_dossier(), plante);
        }
        fs::remove_all(JNL);
        fs::remove("autre");
        remets(avant);
    }
}

// A file the change would write that the journal could not (a pipe, a folder, a link, a file
// with a second name written in place): the change is refused before it is decided, nothing
// written, no journal left to block the account; a file replaced whole may have a second name.
TEST_F(JournalTest, UnFichierQueLeJournalNePourraitEcrireRefuseLeChangementAvantSaDecision) {
    struct Ligne {
        const char* quoi;
        Cas cas;
        std::function<void()> plante;
        Changement_journal::Issue issue;
    };
    const char* RAP = "compte/ABC.rap";
    const auto remplace_rap = [RAP](const std::function<void()>& par) {
        return [RAP, par] {
            fs::remove(RAP);
            par();
        };
    };
    const std::vector<Ligne> lignes = {
        {"a pipe at the .rap", Cas::ajout_et_compagnons,
         remplace_rap([RAP] { ASSERT_EQ(::mkfifo(RAP, 0600), 0); }),
         Changement_journal::Issue::non_commencee},
        {"a folder at the .rap", Cas::ajout_et_compagnons,
         remplace_rap([RAP] { fs::create_directory(RAP); }),
         Changement_journal::Issue::non_commencee},
        {"a link at the .rap", Cas::ajout_et_compagnons, remplace_rap([RAP] {
             ecrit_fichier("autre", "F 1\r\n");
             fs::create_symlink("../autre", RAP);
         }),
         Changement_journal::Issue::non_commencee},
        {"the .rap a second name of another file", Cas::ajout_et_compagnons, remplace_rap([RAP] {
             ecrit_fichier("autre", "F 1\r\n");
             fs::create_hard_link("autre", RAP);
         }),
         Changement_journal::Issue::non_commencee},
        {"the account written in place with a second name", Cas::marquage_en_place,
         [] { fs::create_hard_link(ABC, "autre"); }, Changement_journal::Issue::non_commencee},
        {"the other account of a transfer with a second name", Cas::deux_comptes,
         [] { fs::create_hard_link(DEF, "autre"); }, Changement_journal::Issue::non_commencee},
        {"the account replaced whole with a second name", Cas::remplacement,
         [] { fs::create_hard_link(ABC, "autre"); }, Changement_journal::Issue::faite},
    };
    for (const Ligne& l : lignes) {
        SCOPED_TRACE(l.quoi);
        const Etat avant = etat_du_dossier();
        const std::string abc = contenu_fichier(ABC);
        const std::string def = contenu_fichier(DEF);
        l.plante();
        const Etat plante = etat_du_dossier();
        const std::string autre = contenu_fichier("autre");
        EXPECT_EQ(fait(l.cas), l.issue);
        if (l.issue == Changement_journal::Issue::non_commencee) {
            EXPECT_EQ(etat_du_dossier(), plante) << "nothing written, nothing left";
            EXPECT_FALSE(journal_en_attente(chemin_systeme(ABC.c_str())));
            EXPECT_FALSE(journal_en_attente(chemin_systeme(DEF.c_str())));
        } else {
            EXPECT_NE(contenu_fichier(ABC), abc);
            EXPECT_EQ(contenu_fichier("autre"), autre) << "the other name keeps the old file";
        }
        fs::remove_all(RAP);
        fs::remove("autre");
        fs::remove(ABC);
        fs::remove(DEF);
        remets(avant);
    }
}

// Each write point failing alone, then failing with every later one (the program stopped
// there), then take-ups that fail at one of their writes, then the take-up from each account
// first: before or after, never between. Each
// change is tried as the account's first one (its journal made) and beside the empty journal
// an earlier change kept.
TEST_F(JournalTest, UnArretAChaquePointLaisseAvantOuApres) {
    for (const Cas cas : TOUS) {
        const auto [avant, apres] = avant_apres(cas);
        for (const bool garde : {false, true}) {
            journal_de_depart(garde);
            simule_panne_ecriture(0, false);
            (void)fait(cas);
            const int points = points_ecriture();
            remets(avant);
            ASSERT_GT(points, 3) << nom_du_cas(cas);
            for (const bool suivantes : {false, true})
                for (const std::string& premier : {ABC, DEF})
                    for (int rang = 1; rang <= points; ++rang) {
                        journal_de_depart(garde);
                        simule_panne_ecriture(rang, suivantes);
                        (void)fait(cas);
                        // Take-ups that each fail at one of their first writes: what one
                        // could not finish is left to the next.
                        for (const int echec : {1, 2, 3}) {
                            simule_panne_ecriture(echec, false);
                            Reprend_journaux(chemin_systeme(premier.c_str()), regles_compte());
                        }
                        simule_panne_ecriture(0, false);
                        const auto issues = reprend(premier);
                        const Etat etat = etat_du_dossier();
                        EXPECT_TRUE(etat == avant || etat == apres)
                            << nom_du_cas(cas) << ", point " << rang << (suivantes ? " on" : "")
                            << ", " << premier << " first" << (garde ? ", journal kept" : "");
                        jamais_abandonnee_si_faite(issues, etat == apres);
                        coherents();
                        remets(avant);
                    }
        }
    }
}

// The power cut at each write point: every write no successful sync covered is dropped, or
// cut short; the take-up then finds the change before or after, the account's journal made or
// kept.
TEST_F(JournalTest, UneCoupureDeCourantAChaquePointLaisseAvantOuApres) {
    for (const Cas cas : TOUS) {
        const auto [avant, apres] = avant_apres(cas);
        for (const bool garde : {false, true}) {
            journal_de_depart(garde);
            simule_panne_ecriture(0, false);
            (void)fait(cas);
            const int points = points_ecriture();
            remets(avant);
            for (const bool coupees : {false, true})
                for (int rang = 1; rang <= points + 1; ++rang) {
                    journal_de_depart(garde);
                    simule_coupure(".", rang);
                    (void)fait(cas);
                    applique_coupure(coupees);
                    const auto issues = reprend(ABC);
                    const Etat etat = etat_du_dossier();
                    EXPECT_TRUE(etat == avant || etat == apres)
                        << nom_du_cas(cas) << ", cut at point " << rang << (coupees ? ", torn" : "")
                        << (garde ? ", journal kept" : "");
                    jamais_abandonnee_si_faite(issues, etat == apres);
                    coherents();
                    remets(avant);
                }
        }
    }
}

// A transfer stopped after its decision, the debited account held by a live program: the
// credited account's opening applies its own part and leaves the other to that account's next
// lock, refusing nothing meanwhile (a change of it made, then a second opening); both then
// hold it once.
TEST_F(JournalTest, UnVirementDecideEstFiniParLAutreComptePuisParLePremier) {
    const auto [avant, apres] = avant_apres(Cas::deux_comptes);
    simule_panne_ecriture(0, false);
    (void)fait(Cas::deux_comptes);
    const int points = points_ecriture();
    remets(avant);
    int decides = 0;
    for (int rang = 1; rang <= points; ++rang) {
        simule_panne_ecriture(rang, true);
        (void)fait(Cas::deux_comptes);
        simule_panne_ecriture(0, false);
        const bool decide = journal_entier("compte/ABC.cpt.jnd");
        Etat attendu = decide ? apres : avant;
        {
            Verrou tenu;
            ASSERT_EQ(tenu.prend(ABC.c_str()), Verrou::Prise::prise);
            const Reprise_journal r =
                Reprend_journaux(chemin_systeme(DEF.c_str()), regles_compte());
            if (decide) {
                ++decides;
                EXPECT_EQ(contenu_fichier(DEF), apres.at(DEF)) << "point " << rang;
                EXPECT_NE(r, Reprise_journal::bloquee) << "point " << rang;
                EXPECT_NE(r, Reprise_journal::refusee) << "point " << rang;
                // DEF changed meanwhile, then opened again: its part, done, is not applied
                // again over that change.
                Changement_journal c(chemin_systeme(DEF.c_str()), regles_compte());
                ajoute_fiches(c, 0, contenu_fichier(DEF), {fiche(7, -3)});
                EXPECT_EQ(c.fait(), Changement_journal::Issue::faite) << "point " << rang;
                attendu[DEF] = contenu_fichier(DEF);
                const Reprise_journal encore =
                    Reprend_journaux(chemin_systeme(DEF.c_str()), regles_compte());
                EXPECT_NE(encore, Reprise_journal::bloquee) << "point " << rang;
                EXPECT_NE(encore, Reprise_journal::refusee) << "point " << rang;
                EXPECT_EQ(contenu_fichier(DEF), attendu[DEF]) << "point " << rang;
            } else {
                EXPECT_EQ(contenu_fichier(DEF), avant.at(DEF)) << "point " << rang;
            }
        }
        reprend(ABC);
        const Etat etat = etat_du_dossier();
        EXPECT_EQ(etat, attendu) << "point " << rang;
        remets(avant);
    }
    EXPECT_GT(decides, 0);
}

// Journals read back that are not whole, or not ours, or whose files changed since: nothing
// written outside the account's own files, nothing written from them at all.
TEST_F(JournalTest, UnJournalReluDouteuxNEcritRien) {
    const auto [avant, apres] = avant_apres(Cas::ajout_et_compagnons);
    simule_panne_ecriture(0, false);
    // The journal as it stands once decided: the first sync of the folder after it is written.
    std::string journal;
    {
        Changement_journal c(chemin_systeme(ABC.c_str()), regles_compte());
        const std::string abc = contenu_fichier(ABC);
        ajoute_fiches(c, 0, abc, {fiche(4, -40), fiche(5, 50)});
        journal = octets_journal(c.journal(), 0, 0);
    }
    const auto avec_controle = [](std::string octets) {
        const std::uint64_t zero = 0;
        std::memcpy(&octets[16], &zero, 8);
        octets[24] = 0;
        const std::uint64_t c = controle_octets(octets.data(), octets.size());
        std::memcpy(&octets[16], &c, 8);
        return octets;
    };
    const auto change_action = [&](std::size_t decalage, std::uint8_t valeur) {
        std::string octets = journal;
        octets[sizeof(Entete_journal) + decalage] = static_cast<char>(valeur);
        return avec_controle(octets);
    };
    struct Ligne {
        const char* cas;
        std::string octets;
        std::function<void()> avant;
        std::string nom = "compte/ABC.cpt.jnl"; // where it lies
    };
    // A journal writing the account's header with its balance `solde` set to 1,000,000.00.
    const auto entete_change = [](TMontant ctxt::*solde) {
        Changement_journal c(chemin_systeme(ABC.c_str()), regles_compte());
        const std::string abc = contenu_fichier(ABC);
        ctxt e{};
        std::memcpy(static_cast<void*>(&e), abc.data(), 93);
        e.*solde = TMontant(1000000, 0);
        c.ecrit(0, FICHIER_COMPTE, 0, abc.substr(0, 93), octets_de(e),
                static_cast<std::int64_t>(abc.size()));
        return octets_journal(c.journal(), 0, 0);
    };
    std::string autre_nom = journal;
    std::memcpy(&autre_nom[offsetof(Entete_journal, autre)], "../x.cpt", 9);
    autre_nom[offsetof(Entete_journal, genre)] = 2;
    // A transfer's deciding copy whose other account is named through folders.
    std::string par_dossiers = journal;
    std::memcpy(&par_dossiers[offsetof(Entete_journal, autre)], "sous/../../x.cpt", 17);
    par_dossiers[offsetof(Entete_journal, genre)] = 1;
    // The account made anew, its balances not those its entries give.
    std::string faux = compte({fiche(1, -10)});
    {
        ctxt e{};
        std::memcpy(static_cast<void*>(&e), faux.data(), 93);
        e.solde_reel = TMontant(1000000, 0);
        faux.replace(0, 93, octets_de(e));
    }
    Changement_journal refait(chemin_systeme(ABC.c_str()), regles_compte());
    refait.ecrit(0, FICHIER_COMPTE, 0, std::string(), faux, -1);
    // Two writes over one place: the header written, then its old bytes written back over it,
    // the entries appended left past the count.
    Changement_journal chevauche(chemin_systeme(ABC.c_str()), regles_compte());
    {
        const std::string abc = contenu_fichier(ABC);
        ajoute_fiches(chevauche, 0, abc, {fiche(4, -40), fiche(5, 50)});
        const std::string nouvel_entete = chevauche.journal().actions.back().apres;
        chevauche.ecrit(0, FICHIER_COMPTE, 0, nouvel_entete, abc.substr(0, 93),
                        static_cast<std::int64_t>(abc.size()));
    }
    const std::vector<Ligne> lignes = {
        {"torn", journal.substr(0, journal.size() - 7), nullptr},
        {"check wrong", journal.substr(0, journal.size() - 1) + "\x01", nullptr},
        {"a file number of no file", change_action(2, 9), nullptr},
        {"a file number one past the set", change_action(2, 3), nullptr},
        {"another account outside the folder", avec_controle(autre_nom), nullptr},
        {"a transfer's other account named through folders", avec_controle(par_dossiers), nullptr,
         "compte/ABC.cpt.jnd"},
        {"two writes over one place", octets_journal(chevauche.journal(), 0, 0), nullptr},
        {"the account made anew with balances its entries do not give",
         octets_journal(refait.journal(), 0, 0), [] { fs::remove(ABC); }},
        {"balances its entries do not give", entete_change(&ctxt::solde_reel), nullptr},
        {"a bank balance its marked entries do not give", entete_change(&ctxt::solde_banque),
         nullptr},
        {"the account changed by other means", journal,
         [] { ecrit_fichier(ABC, compte({fiche(9, -1)})); }},
        {"the account's number changed in place by other means", journal,
         [] {
             std::string octets = contenu_fichier(ABC);
             octets[0] = '9';
             ecrit_fichier(ABC, octets);
         }},
        {"the account longer than the change leaves it", journal,
         [&] { ecrit_fichier(ABC, apres.at(ABC) + octets_de(fiche(9, -1))); }},
        {"a file to remove changed by other means",
         [&] {
             Changement_journal c(chemin_systeme(ABC.c_str()), regles_compte());
             c.retire_fichier(0, FICHIER_RAPPROCHEMENTS, contenu_fichier("compte/ABC.rap"));
             return octets_journal(c.journal(), 0, 0);
         }(),
         [] { ecrit_fichier("compte/ABC.rap", "F 1\r\nF 7\r\n"); }},
        {"sizes past the file",
         [&] {
             std::string octets = journal;
             const std::int64_t loin = 1 << 20;
             std::memcpy(&octets[sizeof(Entete_journal) + 4], &loin, 8);
             return avec_controle(octets);
         }(),
         nullptr},
    };
    for (const Ligne& l : lignes) {
        remets(avant);
        if (l.avant) l.avant();
        const Etat depart = etat_du_dossier();
        ecrit_fichier(l.nom, l.octets);
        confine_ecritures("compte");
        const Reprise_journal r = Reprend_journaux(chemin_systeme(ABC.c_str()), regles_compte());
        EXPECT_EQ(ecritures_hors_dossier(), 0) << l.cas;
        confine_ecritures(nullptr);
        EXPECT_TRUE(r == Reprise_journal::refusee || r == Reprise_journal::abandonnee) << l.cas;
        EXPECT_EQ(etat_du_dossier(), depart) << l.cas;
    }
}

// A journal of 5 GB (a sparse file) is refused by its size before anything of it is read: the
// take-up goes on at once, nothing written but its removal.
TEST_F(JournalTest, UnJournalTropGrandEstRefuseParSaTaille) {
    for (const char* nom : {"compte/ABC.cpt.jnl", "compte/ABC.cpt.jnd"}) {
        SCOPED_TRACE(nom);
        const Etat depart = etat_du_dossier();
        ecrit_fichier(nom, "");
        fs::resize_file(nom, 5ULL << 30);
        EXPECT_EQ(Reprend_journaux(chemin_systeme(ABC.c_str()), regles_compte()),
                  Reprise_journal::abandonnee);
        EXPECT_EQ(etat_du_dossier(), depart);
    }
}

// A replacement decided by an older run, whose checks of whole files were made byte by byte,
// is still taken up once; the same checks said to be of the other form, or a form unknown,
// match no file: nothing is written from them.
TEST_F(JournalTest, UnRemplacementDecideParUneVersionPrecedenteEstRepris) {
    const auto [avant, apres] = avant_apres(Cas::remplacement);
    const std::string abc = avant.at(ABC);
    const std::string nouveau = apres.at(ABC);
    struct Ligne {
        const char* quoi;
        std::uint8_t forme;
        std::uint8_t forme_stockee;
        Reprise_journal attendue;
    };
    const std::vector<Ligne> lignes = {
        {"checks of bytes, said so", CONTROLE_OCTETS, CONTROLE_OCTETS, Reprise_journal::terminee},
        {"checks of bytes, said of words", CONTROLE_OCTETS, CONTROLE_MOTS,
         Reprise_journal::refusee},
        {"checks of words, said of bytes", CONTROLE_MOTS, CONTROLE_OCTETS,
         Reprise_journal::refusee},
        {"a form unknown", CONTROLE_MOTS, 2, Reprise_journal::abandonnee},
    };
    for (const Ligne& l : lignes) {
        SCOPED_TRACE(l.quoi);
        remets(avant);
        Journal j;
        Action_journal a;
        a.genre = Genre_action::remplace;
        a.fichier = FICHIER_COMPTE;
        a.taille_avant = static_cast<std::int64_t>(abc.size());
        a.taille_apres = static_cast<std::int64_t>(nouveau.size());
        a.controle_avant = controle_selon(l.forme, abc.data(), abc.size());
        a.controle_apres = controle_selon(l.forme, nouveau.data(), nouveau.size());
        a.forme_controle = l.forme_stockee;
        j.actions.push_back(a);
        ecrit_fichier("compte/ABC.cpt.nouveau", nouveau);
        ecrit_fichier("compte/ABC.cpt.jnl", octets_journal(j, 0, 0));
        EXPECT_EQ(Reprend_journaux(chemin_systeme(ABC.c_str()), regles_compte()), l.attendue);
        EXPECT_EQ(etat_du_dossier(), l.attendue == Reprise_journal::terminee ? apres : avant);
    }
}

// The check of a whole file changes with any one bit of it, wherever it lies (each of the
// four words of a block, the words past the last block, the last bytes), with its size (a
// byte of 0 more), and not with where the bytes lie in memory.
TEST_F(JournalTest, LeControleDUnFichierChangeAvecChacunDeSesBits) {
    for (const std::size_t taille : {1u, 7u, 8u, 31u, 32u, 33u, 45u, 64u, 100u, 257u}) {
        SCOPED_TRACE(taille);
        std::string octets(taille + 1, '\0');
        for (std::size_t i = 0; i < octets.size(); ++i)
            octets[i] = static_cast<char>(i * 37 + 11);
        const std::string fichier = octets.substr(0, taille);
        const std::uint64_t c = controle_fichier(fichier.data(), taille);
        EXPECT_EQ(controle_fichier(octets.data() + 1, taille),
                  controle_fichier(octets.substr(1).data(), taille));
        EXPECT_NE(controle_fichier((fichier + '\0').data(), taille + 1), c);
        for (std::size_t i = 0; i < taille; ++i)
            for (const int bit : {0, 3, 7}) {
                std::string change = fichier;
                change[i] = static_cast<char>(change[i] ^ (1 << bit));
                EXPECT_NE(controle_fichier(change.data(), taille), c) << i << ", bit " << bit;
            }
    }
    EXPECT_NE(controle_fichier("", 0), controle_fichier("\0", 1));
}

// A copy beside the other account whose deciding copy is missing or is another change's is
// no decision: dropped, nothing written in either account.
TEST_F(JournalTest, UneCopieSansSaDecisionEstEcartee) {
    const auto [avant, apres] = avant_apres(Cas::deux_comptes);
    simule_panne_ecriture(0, false);
    for (int sans_decision : {0, 1, 2}) {
        remets(avant);
        simule_panne_ecriture(0, false);
        // Stopped once the copy beside DEF is written, before the deciding one.
        int rang = 1;
        for (; rang < 40; ++rang) {
            remets(avant);
            simule_panne_ecriture(rang, true);
            (void)fait(Cas::deux_comptes);
            simule_panne_ecriture(0, false);
            if (journal_entier("compte/DEF.cpt.jnd") && !journal_entier("compte/ABC.cpt.jnd"))
                break;
        }
        ASSERT_LT(rang, 40);
        if (sans_decision >= 1) {
            // A deciding copy of some other change beside ABC; the second time whole, its
            // check right.
            const std::string copie = contenu_fichier("compte/DEF.cpt.jnd");
            std::string autre = copie;
            autre[offsetof(Entete_journal, genre)] = 1;
            autre[offsetof(Entete_journal, identifiant)] ^= 1;
            if (sans_decision == 2) {
                std::memset(&autre[offsetof(Entete_journal, controle)], 0, 8);
                autre[offsetof(Entete_journal, fait)] = 0;
                const std::uint64_t c = controle_octets(autre.data(), autre.size());
                std::memcpy(&autre[offsetof(Entete_journal, controle)], &c, 8);
            }
            ecrit_fichier("compte/ABC.cpt.jnd", autre);
        }
        EXPECT_EQ(Reprend_journaux(chemin_systeme(DEF.c_str()), regles_compte()),
                  Reprise_journal::abandonnee);
        EXPECT_EQ(contenu_fichier(DEF), avant.at(DEF));
        EXPECT_EQ(contenu_fichier(ABC), avant.at(ABC));
    }
}

} // namespace
