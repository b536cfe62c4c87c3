// Backups: made before the first write of a run to an account file or the codes file, kept
// ten per file, brought back by copying one over the file; a backup that cannot be made is
// said and the operation goes on.
#include "code.h"
#include "console.h"
#include "fct_base.h"
#include "fichiers.h"
#include "part1.h"
#include "sauvegarde.h"
#include "test_support.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char SAUVEGARDES[] = "compte/sauvegardes";

// The names in a folder, in byte order; none when it does not exist.
std::vector<std::string> noms_dans(const std::string& dossier) {
    std::vector<std::string> noms;
    if (!fs::is_directory(dossier)) return noms;
    for (const auto& entree : fs::directory_iterator(dossier))
        noms.push_back(entree.path().filename().string());
    std::sort(noms.begin(), noms.end());
    return noms;
}

// "ABC.cpt." followed by today's date, the time and, for several in one second, "-NNN".
bool nom_de_sauvegarde(const std::string& nom, const std::string& base) {
    const std::string debut = base + ".20261222-";
    if (nom.compare(0, debut.size(), debut) != 0) return false;
    const std::string heure = nom.substr(debut.size());
    const bool chiffres =
        std::all_of(heure.begin(), heure.begin() + std::min<std::size_t>(6, heure.size()),
                    [](char c) { return c >= '0' && c <= '9'; });
    return chiffres && (heure.size() == 6 || (heure.size() == 10 && heure[6] == '-'));
}

class Sauvegardes : public DossierTemporaire {
  protected:
    void SetUp() override {
        DossierTemporaire::SetUp();
        TDate::SetPrintOption(TDate::EuropeanNumbers);
        textattr(ATTR_NORMAL);
        clrscr();
        ecrit_fichier("code.gec", "000000002\r\n601      \r\nALIM     \r\n");
        fs::create_directory("compte");
        ctxt c{};
        std::snprintf(c.numero_compte, sizeof c.numero_compte, "%s", "12345");
        c.suivant = 1;
        c.solde_banque = TMontant(100, 0);
        c.solde_reel = TMontant(100, 0);
        c.date_sys = TDate(5, 3, 2026);
        ecrit_fichier("compte/ABC.cpt", std::string(reinterpret_cast<const char*>(&c), 93));
        ecrit_fichier("fichier", "compte\\ABC.cpt\r\n");
    }

    // One CREDIT of 1.00 labelled `libelle`, from the main menu on DEBIT back to it.
    void credit(const std::string& libelle) {
        console.touche(key::right).touche(key::enter).touche(key::enter, 3);
        console.touche(key::enter).tape(libelle + "\r1\r601\r").touche(key::left);
    }
    // A whole run of talvine: `credits` credits, then FIN without the statement.
    void execution(int credits, const std::string& libelle) {
        for (int i = 0; i < credits; ++i)
            credit(libelle);
        console.touche(key::left).touche(key::enter).tape("ON");
        std::ostringstream erreurs;
        ASSERT_EQ(part2("code.gec", erreurs), 0) << console.capture();
        ASSERT_EQ(console.touches_restantes(), 0);
    }
    // Runs until the keys are used up, the program waiting at its main menu.
    void jusqu_au_menu() {
        std::ostringstream erreurs;
        EXPECT_THROW(part2("code.gec", erreurs), FinDuScript);
    }
};

TEST_F(Sauvegardes, TheFileAsItWasIsKeptOncePerRun) {
    const std::string avant = contenu_fichier("compte/ABC.cpt");
    execution(2, "PREMIER");

    const std::vector<std::string> noms = noms_dans(SAUVEGARDES);
    ASSERT_EQ(noms.size(), 1u) << "one backup for the run, before its first write";
    EXPECT_TRUE(nom_de_sauvegarde(noms[0], "ABC.cpt")) << noms[0];
    EXPECT_EQ(contenu_fichier(std::string(SAUVEGARDES) + "/" + noms[0]), avant);
    EXPECT_EQ(contenu_fichier("compte/ABC.cpt").size(), 93u + 2 * 60);
    EXPECT_EQ(console.ligne_nette(14), "");

    // A run that writes nothing keeps nothing.
    console.touche(key::left).touche(key::enter).tape("ON");
    std::ostringstream erreurs;
    ASSERT_EQ(part2("code.gec", erreurs), 0);
    EXPECT_EQ(noms_dans(SAUVEGARDES).size(), 1u);
}

// Twelve runs: the ten latest backups stay, the two oldest went; the oldest kept, copied over
// the account, gives it back as it was, and the next run keeps the account brought back.
TEST_F(Sauvegardes, TenAreKeptAndOneIsBroughtBack) {
    for (int run = 1; run <= 12; ++run) {
        SCOPED_TRACE(run);
        execution(1, "RUN " + std::to_string(run));
    }
    const std::vector<std::string> noms = noms_dans(SAUVEGARDES);
    ASSERT_EQ(noms.size(), static_cast<std::size_t>(SAUVEGARDES_GARDEES));
    for (std::size_t i = 0; i < noms.size(); ++i) {
        SCOPED_TRACE(noms[i]);
        EXPECT_TRUE(nom_de_sauvegarde(noms[i], "ABC.cpt"));
        // Oldest first: the file before run 3 held 2 entries, before run 12 eleven.
        EXPECT_EQ(contenu_fichier(std::string(SAUVEGARDES) + "/" + noms[i]).size(),
                  93u + (i + 2) * 60);
    }

    fs::copy_file(std::string(SAUVEGARDES) + "/" + noms[0], "compte/ABC.cpt",
                  fs::copy_options::overwrite_existing);
    jusqu_au_menu();
    EXPECT_NE(console.ligne(12).find("RUN 1 "), std::string::npos) << console.capture();
    EXPECT_NE(console.ligne(13).find("RUN 2 "), std::string::npos);
    EXPECT_EQ(console.ligne_nette(11), "");
    EXPECT_EQ(console.texte(55, 15, 25), "SOLDE REEL:        102.00");

    const std::string ramene = contenu_fichier("compte/ABC.cpt");
    execution(1, "APRES");
    const std::vector<std::string> ensuite = noms_dans(SAUVEGARDES);
    ASSERT_EQ(ensuite.size(), static_cast<std::size_t>(SAUVEGARDES_GARDEES));
    EXPECT_EQ(contenu_fichier(std::string(SAUVEGARDES) + "/" + ensuite.back()), ramene);
    EXPECT_EQ(std::find(ensuite.begin(), ensuite.end(), noms[0]), ensuite.end())
        << "the oldest went";
}

// Only the backups of the file itself count: another file's, and files that are no backup,
// stay whatever their number.
TEST_F(Sauvegardes, RotationLeavesOtherFilesAlone) {
    fs::create_directories(SAUVEGARDES);
    const std::string copies = std::string(SAUVEGARDES) + "/";
    for (int i = 0; i < 12; ++i) {
        char nom[64];
        std::snprintf(nom, sizeof nom, "ABC.cpt.20200101-0000%02d", i);
        ecrit_fichier(copies + nom, "vieux");
        std::snprintf(nom, sizeof nom, "XYZ.cpt.20200101-0000%02d", i);
        ecrit_fichier(copies + nom, "autre");
    }
    ecrit_fichier(copies + "ABC.cpt.note", "garde");
    ecrit_fichier(copies + "ABC.cpt", "garde");

    sauvegardes_nouvelle_execution();
    ASSERT_EQ(sauvegarde_avant_ecriture("compte\\ABC.cpt"), 0);

    int abc = 0, xyz = 0;
    for (const std::string& nom : noms_dans(SAUVEGARDES)) {
        if (nom.rfind("ABC.cpt.2", 0) == 0) ++abc;
        if (nom.rfind("XYZ.cpt.", 0) == 0) ++xyz;
    }
    EXPECT_EQ(abc, SAUVEGARDES_GARDEES);
    EXPECT_EQ(xyz, 12);
    EXPECT_FALSE(fichier_existe(copies + "ABC.cpt.20200101-000002"));
    EXPECT_TRUE(fichier_existe(copies + "ABC.cpt.20200101-000003"));
    EXPECT_EQ(contenu_fichier(copies + "ABC.cpt.note"), "garde");
    EXPECT_EQ(contenu_fichier(copies + "ABC.cpt"), "garde");
}

// Two backups in one second get different names, in the order they were made.
TEST_F(Sauvegardes, SeveralInOneSecondAreAllKept) {
    std::vector<std::string> contenus;
    for (int i = 0; i < 3; ++i) {
        contenus.push_back("version " + std::to_string(i));
        ecrit_fichier("compte/ABC.cpt", contenus.back());
        sauvegardes_nouvelle_execution();
        ASSERT_EQ(sauvegarde_avant_ecriture("compte\\ABC.cpt"), 0);
    }
    const std::vector<std::string> noms = noms_dans(SAUVEGARDES);
    ASSERT_EQ(noms.size(), 3u);
    for (std::size_t i = 0; i < noms.size(); ++i)
        EXPECT_EQ(contenu_fichier(std::string(SAUVEGARDES) + "/" + noms[i]), contenus[i])
            << noms[i];
}

// Backups dated later than now (a clock put back): the new one still comes last, so that the
// rotation never takes it.
TEST_F(Sauvegardes, AClockPutBackStillKeepsTheNewest) {
    fs::create_directories(SAUVEGARDES);
    const std::string copies = std::string(SAUVEGARDES) + "/";
    for (int i = 0; i < SAUVEGARDES_GARDEES; ++i)
        ecrit_fichier(copies + "ABC.cpt.20991231-2359" + std::to_string(10 + i), "futur");
    ecrit_fichier("compte/ABC.cpt", "maintenant");
    sauvegardes_nouvelle_execution();
    ASSERT_EQ(sauvegarde_avant_ecriture("compte\\ABC.cpt"), 0);
    const std::vector<std::string> noms = noms_dans(SAUVEGARDES);
    ASSERT_EQ(noms.size(), static_cast<std::size_t>(SAUVEGARDES_GARDEES));
    EXPECT_EQ(noms.back(), "ABC.cpt.20991231-235919-001");
    EXPECT_EQ(contenu_fichier(copies + noms.back()), "maintenant");
    EXPECT_EQ(noms.front(), "ABC.cpt.20991231-235911");
}

TEST_F(Sauvegardes, NothingIsKeptOfAFileThatDoesNotExist) {
    sauvegardes_nouvelle_execution();
    EXPECT_EQ(sauvegarde_avant_ecriture("compte\\NEW.cpt"), 0);
    EXPECT_EQ(sauvegarde_avant_ecriture("/dev/full"), 0) << "a device is no file to keep";
    EXPECT_FALSE(fichier_existe(SAUVEGARDES));
    EXPECT_FALSE(fichier_existe("/dev/sauvegardes"));
    EXPECT_EQ(console.ligne_nette(14), "");
}

// The backup folder cannot be made (a file has its name): that is said on line 14, and the
// credit is recorded all the same.
TEST_F(Sauvegardes, ABackupThatCannotBeMadeIsSaidAndTheWorkGoesOn) {
    ecrit_fichier(SAUVEGARDES, "un fichier, pas un dossier");
    credit("MALGRE TOUT");
    jusqu_au_menu();
    EXPECT_EQ(console.ligne_nette(14), "Sauvegarde impossible : compte\\ABC.cpt")
        << console.capture();
    EXPECT_EQ(contenu_fichier("compte/ABC.cpt").size(), 93u + 60);
    EXPECT_NE(console.ligne(13).find("MALGRE TOUT"), std::string::npos);
    EXPECT_EQ(sauvegardes_impossibles(), std::vector<std::string>{"compte\\ABC.cpt"});
}

// The codes file is kept beside itself when RETOUR MENU first writes it in a run; a backup
// that failed is still said on the screen that follows the editor.
TEST_F(Sauvegardes, TheCodesFileIsKeptToo) {
    const std::string avant = contenu_fichier("code.gec");
    ctxt contexte{};
    std::snprintf(contexte.nom_fich_code, sizeof contexte.nom_fich_code, "code.gec");
    sauvegardes_nouvelle_execution();
    console.touche(key::enter).tape("NOUVEAU\r").touche(key::left).touche(key::enter);
    edite_code(&contexte);
    const std::vector<std::string> noms = noms_dans("sauvegardes");
    ASSERT_EQ(noms.size(), 1u);
    EXPECT_TRUE(nom_de_sauvegarde(noms[0], "code.gec")) << noms[0];
    EXPECT_EQ(contenu_fichier("sauvegardes/" + noms[0]), avant);
    EXPECT_EQ(contenu_fichier("code.gec"), "000000003\r\n601      \r\nALIM     \r\nNOUVEAU  \r\n");

    fs::remove_all("sauvegardes");
    ecrit_fichier("sauvegardes", "pas un dossier");
    sauvegardes_nouvelle_execution();
    console.touche(key::left).touche(key::enter);
    edite_code(&contexte);
    EXPECT_EQ(console.ligne_nette(14), "Sauvegarde impossible : code.gec") << console.capture();
    for (int y : {1, 13, 15, 16})
        EXPECT_EQ(console.ligne_nette(y), "") << y;
}

} // namespace

namespace {

Fiche fiche_du(unsigned jour) {
    Fiche f{};
    f.Date_Op = TDate(jour, 3, 2026);
    f.mode_paiement.type = TYPE_CB;
    std::snprintf(f.libelle, sizeof f.libelle, "LE %u", jour);
    f.montant = TMontant(-1, 0);
    std::snprintf(f.code, sizeof f.code, "%s", "601      ");
    f.Date_Marquage = TDate(1, 1, 1970);
    return f;
}

ctxt compte_abc() {
    ctxt c{};
    EXPECT_EQ(Lecture_entete("compte\\ABC.cpt", c), 0);
    std::snprintf(c.nom_fichier, sizeof c.nom_fichier, "%s", "compte\\ABC.cpt");
    return c;
}

} // namespace

// A change that replaces the account file whole keeps the old file itself as the backup (no
// copy); a later write in place changes the new file, never the backup.
TEST_F(Sauvegardes, AWholeReplacementKeepsTheOldFileAsTheBackup) {
    ctxt c = compte_abc();
    ASSERT_EQ(Ajout_fiche(c, fiche_du(20)), 0);
    fs::remove_all(SAUVEGARDES); // a new run, with no backup yet
    sauvegardes_nouvelle_execution();
    const std::string avant = contenu_fichier("compte/ABC.cpt");
    struct stat fichier_avant;
    ASSERT_EQ(::stat("compte/ABC.cpt", &fichier_avant), 0);
    ASSERT_EQ(Ajout_fiche(c, fiche_du(10)), 0); // before every entry: the whole file
    ASSERT_EQ(Ajout_fiche(c, fiche_du(25)), 0); // after every entry: in place
    const std::vector<std::string> noms = noms_dans(SAUVEGARDES);
    ASSERT_EQ(noms.size(), 1u);
    EXPECT_EQ(contenu_fichier(std::string(SAUVEGARDES) + "/" + noms[0]), avant);
    struct stat sauvegarde;
    ASSERT_EQ(::stat((std::string(SAUVEGARDES) + "/" + noms[0]).c_str(), &sauvegarde), 0);
    EXPECT_EQ(sauvegarde.st_ino, fichier_avant.st_ino) << "the old file itself, not a copy";
    EXPECT_EQ(contenu_fichier("compte/ABC.cpt").size(), 93u + 3 * 60);
}

// When the replacement fails after its backup was made as a second name, that backup goes:
// it would follow the writes in place. The next write keeps the file again, as a copy.
TEST_F(Sauvegardes, AFailedReplacementTakesItsBackupBack) {
    ctxt c = compte_abc();
    ASSERT_EQ(Ajout_fiche(c, fiche_du(20)), 0);
    fs::remove_all(SAUVEGARDES); // a new run, with no backup yet
    sauvegardes_nouvelle_execution();
    const std::string avant = contenu_fichier("compte/ABC.cpt");
    simule_panne_ecriture(5, false); // the second name, then the replacement's open, write,
                                     // close, and its rename made to fail
    EXPECT_EQ(Ajout_fiche(c, fiche_du(10)), -1);
    simule_panne_ecriture(0, false);
    EXPECT_EQ(contenu_fichier("compte/ABC.cpt"), avant);
    EXPECT_TRUE(noms_dans(SAUVEGARDES).empty());

    ASSERT_EQ(Ajout_fiche(c, fiche_du(25)), 0);
    const std::vector<std::string> noms = noms_dans(SAUVEGARDES);
    ASSERT_EQ(noms.size(), 1u);
    EXPECT_EQ(contenu_fichier(std::string(SAUVEGARDES) + "/" + noms[0]), avant);
}

// A backup reaches nothing through a link: an account that is a link is kept as a copy of its
// bytes (a second name would keep the link), a backups folder that is a link is not used, and
// the rotation removes only backups as they are made, never a link or a folder of that name.
// Nothing outside the account's folder changes, and no write is even tried there.
TEST_F(Sauvegardes, ABackupReachesNothingThroughALink) {
    struct Cas {
        const char* quoi;
        void (*pose)();
        int (*sauve)(const char* nom);
        int resultat;
        std::size_t noms_apres; // in compte/sauvegardes, the new backup included
    };
    const Cas cas[] = {
        {"the account is a link to a file outside",
         [] {
             fs::rename("compte/ABC.cpt", "dehors/ABC.cpt");
             fs::create_symlink("../dehors/ABC.cpt", "compte/ABC.cpt");
         },
         sauvegarde_avant_remplacement, 0, 1},
        {"the backups folder is a link to a folder outside",
         [] { fs::create_directory_symlink("../dehors", SAUVEGARDES); }, sauvegarde_avant_ecriture,
         -1, 0},
        {"backup names that are links or a folder",
         [] {
             fs::create_directories(std::string(SAUVEGARDES) + "/ABC.cpt.20200101-000099");
             for (int i = 0; i < 12; ++i) {
                 char nom[64];
                 std::snprintf(nom, sizeof nom, "%s/ABC.cpt.20200101-0000%02d", SAUVEGARDES, i);
                 fs::create_symlink("../../dehors/ABC.cpt.20200101-000000", nom);
             }
         },
         sauvegarde_avant_ecriture, 0, 14},
    };
    const std::string compte = contenu_fichier("compte/ABC.cpt");
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        fs::remove_all(SAUVEGARDES);
        fs::remove_all("dehors");
        fs::remove("compte/ABC.cpt");
        ecrit_fichier("compte/ABC.cpt", compte);
        fs::create_directory("dehors");
        for (int i = 0; i < 12; ++i) {
            char nom[64];
            std::snprintf(nom, sizeof nom, "dehors/ABC.cpt.20200101-0000%02d", i);
            ecrit_fichier(nom, "AUTRE");
        }
        c.pose();
        const auto dehors = arbre_de("dehors");
        sauvegardes_nouvelle_execution();
        clrscr();

        confine_ecritures("compte");
        EXPECT_EQ(c.sauve("compte\\ABC.cpt"), c.resultat);
        EXPECT_EQ(ecritures_hors_dossier(), 0);
        confine_ecritures(nullptr);

        EXPECT_EQ(arbre_de("dehors"), dehors);
        EXPECT_EQ(console.ligne_nette(14),
                  c.resultat == 0 ? "" : "Sauvegarde impossible : compte\\ABC.cpt");
        if (fs::is_symlink(SAUVEGARDES)) continue;
        const std::vector<std::string> noms = noms_dans(SAUVEGARDES);
        EXPECT_EQ(noms.size(), c.noms_apres);
        const auto faite = std::find_if(noms.begin(), noms.end(), [](const std::string& n) {
            return nom_de_sauvegarde(n, "ABC.cpt");
        });
        ASSERT_NE(faite, noms.end());
        const std::string chemin = std::string(SAUVEGARDES) + "/" + *faite;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(chemin))) << "a file, not a link";
        EXPECT_EQ(contenu_fichier(chemin), compte);
    }
}
