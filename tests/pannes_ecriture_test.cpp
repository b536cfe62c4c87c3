// Every write point of every operation that writes, made to fail in turn (alone, or with all
// the later ones as if the program were killed there): the user is told, nothing that did not
// happen is shown as done, and every file of the folder is as before or as after the
// operation, never in between.
#include "code.h"
#include "console.h"
#include "fct_base/journal_compte.h"
#include "fichiers.h"
#include "journal.h"
#include "part1.h"
#include "questions.h"
#include "sauvegarde.h"
#include "test_support.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Etat = std::map<std::string, std::string>; // file of the folder -> its bytes

// Every file under the current folder but the journal file an account keeps, holding none.
// Backups are named by the clock: their date and time are left out of the name, so that one
// made in another second is the same file.
Etat etat_du_dossier() {
    static const std::regex horodatage(R"(\.\d{8}-\d{6}(-\d{3})?$)");
    Etat etat;
    for (const auto& entree : fs::recursive_directory_iterator(".")) {
        if (!entree.is_regular_file()) continue;
        std::string nom = fs::relative(entree.path(), ".").generic_string();
        if (nom.find("sauvegardes/") != std::string::npos)
            nom = std::regex_replace(nom, horodatage, ".*");
        const std::string octets = contenu_fichier(entree.path().string());
        if (!journal_garde(nom, octets)) etat[nom] = octets;
    }
    return etat;
}

std::string decrit(const std::optional<std::string>& octets) {
    return octets ? std::to_string(octets->size()) + " bytes" : "absent";
}

std::optional<std::string> dans(const Etat& etat, const std::string& nom) {
    const auto i = etat.find(nom);
    if (i == etat.end()) return std::nullopt;
    return i->second;
}

ctxt entete_abc(int nombre) {
    ctxt c{};
    std::snprintf(c.numero_compte, sizeof c.numero_compte, "%s", "12345");
    c.date_creation = TDate(1, 1, 2026);
    c.suivant = static_cast<std::int16_t>(nombre + 1);
    c.solde_banque = TMontant(1000, 0);
    c.solde_reel = TMontant(-56, 0);
    c.solde_banque_init = TMontant(1000, 0);
    c.solde_reel_init = TMontant(1000, 0);
    c.date_sys = TDate(5, 3, 2026);
    c.date_utilisation = TDate(1, 1, 2026);
    return c;
}

// compte\ABC.cpt with `nombre` entries dated after the working date, named by "fichier".
void compte_abc(int nombre) {
    fs::create_directory("compte");
    const ctxt c = entete_abc(nombre);
    std::string octets(reinterpret_cast<const char*>(&c), 93);
    for (int n = 1; n <= nombre; ++n) {
        Fiche f{};
        f.Date_Op = TDate(static_cast<unsigned>(n), 11, 2026);
        f.mode_paiement.type = TYPE_CB;
        std::snprintf(f.libelle, sizeof f.libelle, "ANCIENNE %d", n);
        f.montant = TMontant(-n, 0);
        std::snprintf(f.code, sizeof f.code, "%s", "601      ");
        f.Date_Marquage = TDate(1, 1, 1970);
        octets.append(reinterpret_cast<const char*>(&f), sizeof f);
    }
    ecrit_fichier("compte/ABC.cpt", octets);
    ecrit_fichier("fichier", "compte\\ABC.cpt\r\n");
}

// One operation that writes, run on a fresh folder.
struct Scenario {
    const char* nom;
    std::function<void()> prepare;                  // the files before
    std::function<void(ConsoleVirtuelle&)> touches; // the keys of the whole operation
    // Runs it; true when the program (or the editor) returned, false when it waits for a key.
    std::function<bool()> lance;
    std::string fichier;             // the file that holds the operation once done
    std::vector<std::string> echecs; // what the screen may say when a write failed
    std::function<bool(const ConsoleVirtuelle&, bool revenu)> annonce_fait; // shown as done
    int points; // write points of the operation when none fails
    // The write points whose failure alone is made good another way: the backup made as a
    // second name of the file, then made as a copy; a write after the change's journal is
    // whole, made again at once.
    std::vector<int> rattrapes = {};
    // The write points at which a stop leaves the change done, so that it is shown as done:
    // only its journal's emptying was left.
    std::vector<int> faits_si_arrete = {};
};

bool part2_revenu() {
    std::ostringstream erreurs;
    try {
        part2("code.gec", erreurs);
    } catch (const FinDuScript&) {
        return false;
    }
    return true;
}

// The keys that move the payment type menu from the type chosen last to the card.
void vers_la_carte(ConsoleVirtuelle& ecran) {
    ctxt c{};
    Mode_Paiement ignore{};
    const int courant = Mode_paiement(&c, ignore, 1, 0);
    ecran.touche(key::right, (1 - courant + 6) % 6).touche(key::enter);
}

const std::vector<std::string> ECHECS_COMPTE = {"Op\x82ration non enregistr\x82"
                                                "e : \x82"
                                                "criture impossible dans le fichier",
                                                "Erreur ouverture fichier",
                                                "Erreur \x82"
                                                "criture fichier",
                                                "Sauvegarde impossible : compte\\ABC.cpt",
                                                "F4 ne pourra pas annuler ce changement"};

std::vector<Scenario> scenarios() {
    const auto sur_abc = [] { compte_abc(3); };
    std::vector<Scenario> s;
    s.push_back({"DEBIT",
                 sur_abc,
                 [](ConsoleVirtuelle& e) {
                     e.touche(key::enter).touche(key::ctrl_del).tape("15\r\r\r");
                     vers_la_carte(e);
                     e.tape("X\r12.50\r601\r");
                 },
                 part2_revenu,
                 "compte/ABC.cpt",
                 ECHECS_COMPTE,
                 [](const ConsoleVirtuelle& e, bool) {
                     return e.texte(55, 15, 25) == "SOLDE REEL:        -68.50" ||
                            e.texte(1, 10, 30).find(" X ") != std::string::npos;
                 },
                 10,
                 {6, 8, 9, 10},
                 {9, 10}});
    s.push_back({"CREDIT",
                 sur_abc,
                 [](ConsoleVirtuelle& e) {
                     e.touche(key::right).touche(key::enter).touche(key::enter, 3);
                     e.touche(key::enter).tape("X\r100\r601\r");
                 },
                 part2_revenu,
                 "compte/ABC.cpt",
                 ECHECS_COMPTE,
                 [](const ConsoleVirtuelle& e, bool) {
                     return e.texte(55, 15, 25) == "SOLDE REEL:         44.00" ||
                            e.texte(1, 10, 30).find(" X ") != std::string::npos;
                 },
                 10,
                 {6, 8, 9, 10},
                 {9, 10}});
    // A debit left at the payment type keeps the working date typed: the header goes back.
    s.push_back({"working date of a debit left", sur_abc,
                 [](ConsoleVirtuelle& e) {
                     e.touche(key::enter).touche(key::ctrl_del).tape("15\r\r\r");
                     e.touche(key::esc);
                 },
                 part2_revenu, "compte/ABC.cpt", ECHECS_COMPTE,
                 [](const ConsoleVirtuelle& e, bool) {
                     return e.texte(27, 25, 25) == "DATE SYSTEME : 15/03/2026";
                 },
                 7});
    s.push_back({"FICHIER creating an account",
                 sur_abc,
                 [](ConsoleVirtuelle& e) {
                     e.touche(key::left, 2).touche(key::enter).touche(key::ctrl_del);
                     e.tape("NEW\rO\r42\r").touche(key::enter, 3).tape("10\r\r");
                 },
                 part2_revenu,
                 "fichier",
                 {"Cr\x82"
                  "ation impossible du fichier compte\\NEW.cpt",
                  "Ecriture impossible du fichier \"fichier\" : compte non choisi"},
                 [](const ConsoleVirtuelle& e, bool) {
                     return e.texte(55, 25, 25) == "FICHIER    compte\\NEW.cpt";
                 },
                 8});
    s.push_back(
        {"first start creating an account",
         [] { fs::create_directory("compte"); },
         [](ConsoleVirtuelle& e) { e.tape("ABC\r42\r").touche(key::enter, 3).tape("10\r\r"); },
         part2_revenu,
         "fichier",
         {"Cr\x82"
          "ation impossible du fichier compte\\ABC.cpt",
          "Ecriture impossible du fichier \"fichier\" : compte non choisi"},
         [](const ConsoleVirtuelle& e, bool) {
             return e.texte(55, 25, 25) == "FICHIER    compte\\ABC.cpt";
         },
         8});
    s.push_back({"codes file saved",
                 [] {},
                 [](ConsoleVirtuelle& e) {
                     e.touche(key::enter).tape("NOUVEAU\r");
                     e.touche(key::left).touche(key::enter);
                 },
                 [] {
                     sauvegardes_nouvelle_execution();
                     ctxt c{};
                     std::snprintf(c.nom_fich_code, sizeof c.nom_fich_code, "code.gec");
                     try {
                         edite_code(&c);
                     } catch (const FinDuScript&) {
                         return false;
                     }
                     return true;
                 },
                 "code.gec",
                 {"Erreur d'\x82"
                  "criture : fichier des codes inchang\x82",
                  "Sauvegarde impossible : code.gec"},
                 [](const ConsoleVirtuelle&, bool revenu) { return revenu; },
                 8});
    s.push_back({"FIN with the balance statement",
                 [] {
                     compte_abc(3);
                     ecrit_fichier("imprimante.prn", "AVANT\n");
                 },
                 [](ConsoleVirtuelle& e) { e.touche(key::left).touche(key::enter).tape("OO"); },
                 part2_revenu,
                 "imprimante.prn",
                 {"Erreur d'impression", "Imprimante non disponible"},
                 [](const ConsoleVirtuelle&, bool revenu) { return revenu; },
                 3});
    return s;
}

class PannesEcriture : public DossierTemporaire {
  protected:
    void SetUp() override {
        DossierTemporaire::SetUp();
        TDate::SetPrintOption(TDate::EuropeanNumbers);
    }

    // The folder as the scenario wants it before the operation.
    void remet(const Scenario& sc) {
        for (const auto& entree : fs::directory_iterator("."))
            fs::remove_all(entree.path());
        ecrit_fichier("code.gec", "000000002\r\n601      \r\nALIM     \r\n");
        sc.prepare();
    }

    struct Issue {
        int points; // write points passed
        bool revenu;
        std::string ecran;
        bool fait;
        bool dit;
    };

    // Runs the scenario with write point `rang` failing (0: none); the files are then read.
    Issue lance(const Scenario& sc, int rang, bool suivantes) {
        ConsoleVirtuelle ecran;
        textattr(ATTR_NORMAL);
        clrscr();
        sc.touches(ecran);
        simule_panne_ecriture(rang, suivantes);
        const bool revenu = sc.lance();
        const int points = points_ecriture();
        simule_panne_ecriture(0, false);
        Issue issue{points, revenu, ecran.capture(), sc.annonce_fait(ecran, revenu), false};
        for (const std::string& echec : sc.echecs)
            issue.dit = issue.dit || issue.ecran.find(echec) != std::string::npos;
        return issue;
    }
};

TEST_F(PannesEcriture, EachWritePointFailsInTurn) {
    int points_essayes = 0;
    for (const Scenario& sc : scenarios()) {
        SCOPED_TRACE(sc.nom);
        remet(sc);
        const Etat avant = etat_du_dossier();
        const Issue normale = lance(sc, 0, false);
        const int points = normale.points;
        const Etat apres = etat_du_dossier();
        EXPECT_EQ(points, sc.points);
        EXPECT_TRUE(normale.fait) << normale.ecran;
        EXPECT_FALSE(normale.dit) << normale.ecran;
        ASSERT_NE(dans(avant, sc.fichier), dans(apres, sc.fichier)) << "the operation writes";

        for (const bool suivantes : {false, true}) {
            for (int rang = 1; rang <= points; ++rang) {
                SCOPED_TRACE(testing::Message()
                             << "point " << rang << (suivantes ? " and on" : ""));
                ++points_essayes;
                remet(sc);
                const Issue issue = lance(sc, rang, suivantes);
                // Stopped there, the program is started again: the account's opening takes up
                // the journal the stop left.
                if (suivantes && fs::exists("compte/ABC.cpt"))
                    Reprend_journaux("compte\\ABC.cpt", regles_compte());
                const Etat etat = etat_du_dossier();

                const std::vector<int>& faits = suivantes ? sc.faits_si_arrete : sc.rattrapes;
                if (std::count(faits.begin(), faits.end(), rang)) {
                    EXPECT_TRUE(issue.fait) << "made good, and done\n" << issue.ecran;
                } else {
                    EXPECT_TRUE(issue.dit) << "the user is told\n" << issue.ecran;
                }
                const bool fait = dans(etat, sc.fichier) == dans(apres, sc.fichier);
                if (issue.fait) {
                    EXPECT_TRUE(fait) << "shown as done\n" << issue.ecran;
                }
                if (!fait) {
                    EXPECT_FALSE(issue.fait) << "shown as done\n" << issue.ecran;
                }

                std::vector<std::string> noms;
                for (const Etat* e : {&avant, &apres, &etat})
                    for (const auto& f : *e)
                        noms.push_back(f.first);
                for (const std::string& nom : noms) {
                    const auto maintenant = dans(etat, nom);
                    // Killed between its write and its rename, a replacement leaves its
                    // temporary file: the next replacement writes it anew.
                    if (suivantes && maintenant && nom.size() > 4 &&
                        nom.compare(nom.size() - 4, 4, ".tmp") == 0)
                        continue;
                    // So does the old file kept by its second name for undo, which the next
                    // opening of the account removes.
                    if (suivantes && maintenant &&
                        std::regex_search(nom, std::regex("\\.ann[0-9]+$")))
                        continue;
                    EXPECT_TRUE(maintenant == dans(avant, nom) || maintenant == dans(apres, nom))
                        << nom << ": " << decrit(maintenant) << ", before "
                        << decrit(dans(avant, nom)) << ", after " << decrit(dans(apres, nom));
                }
            }
        }
    }
    EXPECT_EQ(points_essayes, 2 * (10 + 10 + 7 + 8 + 8 + 8 + 3));
}

// The power cut at each write point of each operation, every write that no successful sync
// of its file (and of its folder, for a new name) covered dropped, or cut short: once started
// again (the account's journal taken up), the file that holds the operation is as before or as
// after, and but for the backups, the printer and a lock file, no file is between.
TEST_F(PannesEcriture, APowerCutAtEachWritePointLeavesEachFileBeforeOrAfter) {
    for (const Scenario& sc : scenarios()) {
        SCOPED_TRACE(sc.nom);
        remet(sc);
        const Etat avant = etat_du_dossier();
        const Issue normale = lance(sc, 0, false);
        const Etat apres = etat_du_dossier();
        for (const bool coupees : {false, true})
            for (int rang = 1; rang <= normale.points; ++rang) {
                SCOPED_TRACE(testing::Message()
                             << "cut at point " << rang << (coupees ? ", torn" : ""));
                remet(sc);
                ConsoleVirtuelle ecran;
                textattr(ATTR_NORMAL);
                clrscr();
                sc.touches(ecran);
                simule_coupure(".", rang);
                (void)sc.lance();
                applique_coupure(coupees);
                if (fs::exists("compte/ABC.cpt"))
                    Reprend_journaux("compte\\ABC.cpt", regles_compte());
                const Etat etat = etat_du_dossier();
                const auto maintenant = dans(etat, sc.fichier);
                EXPECT_TRUE(maintenant == dans(avant, sc.fichier) ||
                            maintenant == dans(apres, sc.fichier))
                    << sc.fichier << ": " << decrit(maintenant);
                for (const auto& [nom, octets] : etat) {
                    // A lock file a stopped program leaves is harmless (the lock went with it).
                    if (nom.find("sauvegardes/") != std::string::npos || nom == "imprimante.prn" ||
                        (nom.size() > 7 && nom.compare(nom.size() - 7, 7, ".verrou") == 0))
                        continue;
                    const auto ici = dans(etat, nom);
                    EXPECT_TRUE(ici == dans(avant, nom) || ici == dans(apres, nom))
                        << nom << ": " << decrit(ici);
                }
            }
    }
}

} // namespace
