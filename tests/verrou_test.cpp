// One program per file: the lock of platform/ between two holders and across a killed process,
// then talvine's start-up, FICHIER and codes editor against an account or a codes file another
// program holds, run whole on the scripted console.
#include "boucle_principale.h"
#include "code.h"
#include "compte_achats.h"
#include "console.h"
#include "fct_base.h"
#include "fichiers.h"
#include "part1.h"
#include "test_support.h"
#include "verrou.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Prise = Verrou::Prise;

class VerrouTest : public DossierTemporaire {
  protected:
    void SetUp() override {
        DossierTemporaire::SetUp();
        std::filesystem::create_directory("compte");
        ecrit_fichier("compte/ABC.cpt", "x");
    }
};

// Two holders of one file, whatever spelling of its name each uses, even in one process.
TEST_F(VerrouTest, ASecondLockOnAFileIsRefusedUntilTheFirstIsReleased) {
    Verrou premier;
    Verrou second;
    ASSERT_EQ(premier.prend("compte\\ABC.cpt"), Prise::prise);
    EXPECT_TRUE(fichier_existe("compte/ABC.cpt.verrou"));
    EXPECT_TRUE(verrou_pris_ailleurs("compte/ABC.cpt"));
    for (const char* nom :
         {"compte\\ABC.cpt", "compte/ABC.cpt", "compte\\abc.CPT", "./compte/ABC.cpt"}) {
        EXPECT_EQ(second.prend(nom), Prise::occupee) << nom;
        EXPECT_TRUE(premier.est_celui_de(nom)) << nom;
    }
    EXPECT_FALSE(second.tenu());
    EXPECT_FALSE(premier.est_celui_de("compte\\AUTRE.cpt"));

    premier.rend();
    EXPECT_FALSE(premier.tenu());
    EXPECT_FALSE(fichier_existe("compte/ABC.cpt.verrou")) << "the holder removes its lock file";
    EXPECT_FALSE(verrou_pris_ailleurs("compte\\ABC.cpt"));
    EXPECT_EQ(second.prend("compte\\abc.cpt"), Prise::prise);
    EXPECT_TRUE(verrou_pris_ailleurs("compte\\ABC.cpt"));

    // Moved, the lock stays held; taking another file releases the first.
    Verrou deplace = std::move(second);
    EXPECT_EQ(premier.prend("compte\\ABC.cpt"), Prise::occupee);
    ecrit_fichier("compte/B.cpt", "y");
    EXPECT_EQ(deplace.prend("compte\\B.cpt"), Prise::prise);
    EXPECT_EQ(premier.prend("compte\\ABC.cpt"), Prise::prise);
    EXPECT_EQ(Verrou().prend("compte\\B.cpt"), Prise::occupee);
}

// A lock moved, by construction or by assignment, then its source destroyed: still held by
// the object it went to, its lock file still there, until that one releases it.
TEST_F(VerrouTest, AMovedLockOutlivesItsSource) {
    const auto tenu_par = [](Verrou& verrou) {
        EXPECT_TRUE(verrou.tenu());
        EXPECT_TRUE(verrou.est_celui_de("compte\\ABC.cpt"));
        EXPECT_TRUE(verrou_pris_ailleurs("compte\\ABC.cpt"));
        EXPECT_TRUE(fichier_existe("compte/ABC.cpt.verrou"));
        EXPECT_EQ(Verrou().prend("compte\\ABC.cpt"), Prise::occupee);
        verrou.rend();
        EXPECT_FALSE(verrou_pris_ailleurs("compte\\ABC.cpt"));
    };
    {
        SCOPED_TRACE("moved by construction");
        auto source = std::make_unique<Verrou>();
        ASSERT_EQ(source->prend("compte\\ABC.cpt"), Prise::prise);
        Verrou deplace(std::move(*source));
        source.reset();
        tenu_par(deplace);
    }
    {
        SCOPED_TRACE("moved by assignment");
        ecrit_fichier("compte/B.cpt", "y");
        Verrou deplace;
        ASSERT_EQ(deplace.prend("compte\\B.cpt"), Prise::prise);
        auto source = std::make_unique<Verrou>();
        ASSERT_EQ(source->prend("compte\\ABC.cpt"), Prise::prise);
        deplace = std::move(*source);
        source.reset();
        EXPECT_FALSE(verrou_pris_ailleurs("compte\\B.cpt")) << "the lock replaced is released";
        tenu_par(deplace);
    }
}

TEST_F(VerrouTest, ALockInAFolderThatIsNotThereCannotBeTaken) {
    Verrou verrou;
    EXPECT_EQ(verrou.prend("absent\\ABC.cpt"), Prise::impossible);
    EXPECT_FALSE(verrou.tenu());
    EXPECT_FALSE(verrou_pris_ailleurs("absent\\ABC.cpt"));
}

// A process that holds the lock and is killed leaves its lock file behind, but no lock.
TEST_F(VerrouTest, AKilledHolderLeavesTheFileFree) {
    int tube[2];
    ASSERT_EQ(::pipe(tube), 0);
    const pid_t enfant = ::fork();
    ASSERT_GE(enfant, 0);
    if (enfant == 0) {
        Verrou verrou;
        const char etat = verrou.prend("compte\\ABC.cpt") == Prise::prise ? 'P' : 'X';
        if (::write(tube[1], &etat, 1) != 1) ::_exit(2);
        for (;;)
            ::pause();
    }
    ::close(tube[1]);
    char etat = 0;
    ASSERT_EQ(::read(tube[0], &etat, 1), 1);
    ::close(tube[0]);
    ASSERT_EQ(etat, 'P');
    Verrou verrou;
    EXPECT_EQ(verrou.prend("compte\\ABC.cpt"), Prise::occupee);
    EXPECT_TRUE(verrou_pris_ailleurs("compte\\ABC.cpt"));

    ::kill(enfant, SIGKILL);
    int statut = 0;
    ASSERT_EQ(::waitpid(enfant, &statut, 0), enfant);
    EXPECT_TRUE(fichier_existe("compte/ABC.cpt.verrou")) << "killed before it could remove it";
    EXPECT_FALSE(verrou_pris_ailleurs("compte\\ABC.cpt"));
    EXPECT_EQ(verrou.prend("compte\\ABC.cpt"), Prise::prise);
}

// A program started while the lock is held (the printer command) does not keep it.
TEST_F(VerrouTest, AStartedProgramDoesNotInheritTheLock) {
    Verrou verrou;
    ASSERT_EQ(verrou.prend("compte\\ABC.cpt"), Prise::prise);
    std::FILE* commande = ::popen("cat > /dev/null", "w");
    ASSERT_NE(commande, nullptr);
    verrou.rend();
    EXPECT_FALSE(verrou_pris_ailleurs("compte\\ABC.cpt")) << "held by the command still running";
    EXPECT_EQ(Verrou().prend("compte\\ABC.cpt"), Prise::prise);
    ::pclose(commande);
}

// The temporary file of the file locked goes once the lock is held, never while another
// holds it, and no other file's.
TEST_F(VerrouTest, TakingTheLockRemovesTheTemporaryFileOfThatFileOnly) {
    ecrit_fichier("compte/ABC.cpt.tmp", "partial");
    ecrit_fichier("compte/AUTRE.cpt.tmp", "partial");
    Verrou autre_programme;
    ASSERT_EQ(autre_programme.prend("compte\\ABC.cpt"), Prise::prise);
    ecrit_fichier("compte/ABC.cpt.tmp", "being written");
    Verrou verrou;
    EXPECT_EQ(verrou.prend("compte\\ABC.cpt"), Prise::occupee);
    EXPECT_EQ(contenu_fichier("compte/ABC.cpt.tmp"), "being written");
    autre_programme.rend();
    EXPECT_EQ(verrou.prend("compte\\ABC.cpt"), Prise::prise);
    EXPECT_FALSE(fichier_existe("compte/ABC.cpt.tmp"));
    EXPECT_EQ(contenu_fichier("compte/AUTRE.cpt.tmp"), "partial");
}

// A file that is a symbolic link is not locked, so not written: no lock file is made beside it.
TEST_F(VerrouTest, AFileThatIsALinkIsNotLocked) {
    std::filesystem::create_symlink("ABC.cpt", "compte/LIEN.cpt");
    std::filesystem::create_symlink("absent.cpt", "compte/VIDE.cpt");
    for (const char* nom : {"compte\\LIEN.cpt", "compte\\VIDE.cpt"}) {
        SCOPED_TRACE(nom);
        Verrou verrou;
        EXPECT_EQ(verrou.prend(nom), Prise::lien);
        EXPECT_FALSE(verrou.tenu());
        EXPECT_FALSE(fichier_existe(chemin_systeme(nom) + ".verrou"));
    }
    EXPECT_EQ(contenu_fichier("compte/ABC.cpt"), "x");
}

using boucle_principale::ConsoleAPause;

// talvine run whole: an account held by another program (a lock taken by the test) is never
// opened nor written.
class UnProgrammeParCompte : public DossierTemporaire {
  protected:
    void SetUp() override {
        DossierTemporaire::SetUp();
        boucle_principale::prepare();
        compte("ABC", "000ABC", 3);
        compte("XYZ", "000XYZ", 1);
        ecrit_fichier("fichier", "compte\\ABC.cpt\r\n");
    }

    // compte/<nom>.cpt with `fiches` card debits of 10.00 from 1 December 2026.
    static void compte(const std::string& nom, const char* numero, int fiches) {
        ecrit_fichier("compte/" + nom + ".cpt", compte_achats::octets(numero, fiches));
    }

    // part2 until the script has no key left; its status when it returned before that.
    int lance() {
        try {
            return part2("code.gec", erreurs);
        } catch (const FinDuScript&) {
            return -1;
        }
    }

    // Whether each file of the folder is as it was, lock files aside.
    static std::vector<std::pair<std::string, std::string>> fichiers() {
        std::vector<std::pair<std::string, std::string>> liste;
        for (const auto& entree : std::filesystem::recursive_directory_iterator(".")) {
            if (!entree.is_regular_file() || entree.path().extension() == ".verrou") continue;
            liste.emplace_back(entree.path().string(), contenu_fichier(entree.path().string()));
        }
        std::sort(liste.begin(), liste.end());
        return liste;
    }

    ConsoleAPause ecran;
    std::ostringstream erreurs;
};

const char OCCUPE[] = "Compte utilis\x82 par un autre programme : choisissez un autre fichier";

TEST_F(UnProgrammeParCompte, AtStartAnAccountHeldElsewhereIsRefusedAndEscEnds) {
    Verrou autre_programme;
    ASSERT_EQ(autre_programme.prend("compte\\ABC.cpt"), Prise::prise);
    const auto avant = fichiers();

    EXPECT_EQ(lance(), -1);
    EXPECT_EQ(ecran.ligne_nette(14), OCCUPE) << ecran.capture();
    EXPECT_EQ(ecran.texte(1, 17, 15), "Nom du fichier ");
    ecran.touche(key::esc);
    EXPECT_EQ(part2("code.gec", erreurs), 1);
    EXPECT_EQ(erreurs.str(), "Compte utilisé par un autre programme : compte\\ABC.cpt\n");
    EXPECT_EQ(fichiers(), avant) << "nothing written: no backup, no pointer, no header";
    EXPECT_TRUE(verrou_pris_ailleurs("compte\\ABC.cpt"));
}

TEST_F(UnProgrammeParCompte, AtStartAnotherAccountCanBeChosenInstead) {
    Verrou autre_programme;
    ASSERT_EQ(autre_programme.prend("compte\\ABC.cpt"), Prise::prise);
    const std::string abc = contenu_fichier("compte/ABC.cpt");
    ecran.touche(key::ctrl_del).tape("XYZ\r");

    EXPECT_EQ(lance(), -1);
    EXPECT_EQ(ecran.texte(1, 25, 16), "COMPTE No 000XYZ") << ecran.capture();
    EXPECT_EQ(contenu_fichier("fichier"), "compte\\XYZ.cpt\r\n");
    EXPECT_EQ(contenu_fichier("compte/ABC.cpt"), abc);
}

// Alt+Enter at the name asked at a refused start does not correct the account offered: it is
// the other program's, whose header in memory would then be written over the correction.
TEST_F(UnProgrammeParCompte, AtStartTheAccountHeldElsewhereIsNotCorrected) {
    Verrou autre_programme;
    ASSERT_EQ(autre_programme.prend("compte\\ABC.cpt"), Prise::prise);
    const auto avant = fichiers();
    std::string refus;
    std::string libre;
    // Alt+Enter while the other program runs, then once it has ended, then Esc.
    ecran.pause(1, [&] {
        refus = ecran.capture();
        autre_programme.rend();
        ecran.pause(1, [&] { libre = ecran.capture(); });
    });
    ecran.touche(key::alt_enter).touche(key::alt_enter).touche(key::esc);

    EXPECT_EQ(part2("code.gec", erreurs), 1);
    EXPECT_NE(refus.find(OCCUPE), std::string::npos) << refus;
    EXPECT_EQ(refus.find("Correction du compte"), std::string::npos) << refus;
    EXPECT_NE(libre.find("Compte non ouvert : Entr\x82"
                         "e l'ouvre, puis FICHIER et Alt-Entr\x82"
                         "e le corrigent"),
              std::string::npos)
        << libre;
    EXPECT_NE(libre.find("Alt-Entr\x82"
                         "e : corriger ce compte   F9 : cl\x93turer un exercice"),
              std::string::npos)
        << libre;
    EXPECT_EQ(fichiers(), avant) << "the header of the account held elsewhere is not written";
}

// FICHIER refuses an account held elsewhere, and takes it once it is free; the account left
// is free again at once, and everything is free after FIN.
TEST_F(UnProgrammeParCompte, FichierRefusesAnAccountHeldElsewhereUntilItIsFree) {
    Verrou autre_programme;
    ASSERT_EQ(autre_programme.prend("compte\\XYZ.cpt"), Prise::prise);
    const std::string xyz = contenu_fichier("compte/XYZ.cpt");
    // FICHIER is the seventh entry of the menu: Left twice from DEBIT.
    ecran.touche(key::left).touche(key::left).touche(key::enter);
    ecran.touche(key::ctrl_del).tape("XYZ\r");
    std::string refus;
    std::string pointeur_au_refus;
    bool abc_tenu = false;
    std::string apres;
    bool abc_tenu_apres = true;
    bool xyz_tenu_apres = false;
    // At the name asked again: the other program ends; then at the main menu.
    ecran.pause(8, [&] {
        refus = ecran.capture();
        pointeur_au_refus = contenu_fichier("fichier");
        abc_tenu = verrou_pris_ailleurs("compte\\ABC.cpt");
        EXPECT_EQ(contenu_fichier("compte/XYZ.cpt"), xyz);
        autre_programme.rend();
        ecran.pause(5, [&] {
            apres = ecran.capture();
            abc_tenu_apres = verrou_pris_ailleurs("compte\\ABC.cpt");
            xyz_tenu_apres = verrou_pris_ailleurs("compte\\XYZ.cpt");
        });
    });
    ecran.touche(key::ctrl_del).tape("XYZ\r");
    ecran.touche(key::right).touche(key::enter).tape("ON"); // FIN, without the statement

    EXPECT_EQ(part2("code.gec", erreurs), 0);
    ASSERT_FALSE(refus.empty());
    EXPECT_NE(refus.find(OCCUPE), std::string::npos) << refus;
    EXPECT_EQ(pointeur_au_refus, "compte\\ABC.cpt\r\n");
    EXPECT_TRUE(abc_tenu) << "the account in use stays held";
    EXPECT_NE(apres.find("COMPTE No 000XYZ"), std::string::npos) << apres;
    EXPECT_FALSE(abc_tenu_apres) << "the account left is free";
    EXPECT_TRUE(xyz_tenu_apres);
    EXPECT_EQ(contenu_fichier("fichier"), "compte\\XYZ.cpt\r\n");
    EXPECT_FALSE(verrou_pris_ailleurs("compte\\XYZ.cpt")) << "released when part2 ends";
    EXPECT_FALSE(fichier_existe("compte/ABC.cpt.verrou"));
    EXPECT_FALSE(fichier_existe("compte/XYZ.cpt.verrou"));
}

// The account in use chosen again through FICHIER is not refused by the program's own lock.
TEST_F(UnProgrammeParCompte, FichierTakesTheAccountInUseAgain) {
    ecran.touche(key::left).touche(key::left).touche(key::enter).touche(key::enter);

    EXPECT_EQ(lance(), -1);
    EXPECT_EQ(ecran.ligne_nette(21), "") << ecran.capture();
    EXPECT_EQ(ecran.texte(1, 25, 16), "COMPTE No 000ABC");
    EXPECT_EQ(ecran.texte(1, 22, 12), "DEBIT       ") << "back at the main menu";
}

// What a replacement stopped midway left beside the account goes when its lock is taken; the
// pointer file's, which any program may be writing, and another account's stay.
TEST_F(UnProgrammeParCompte, TheLeftoversOfTheAccountGoWhenItIsLocked) {
    for (const char* nom : {"compte/ABC.cpt.tmp", "compte/ABC.aut.tmp", "compte/ABC.rap.tmp",
                            "compte/ABC.cpt.int.tmp", "compte/XYZ.cpt.tmp", "fichier.tmp"})
        ecrit_fichier(nom, "partial");

    EXPECT_EQ(lance(), -1);
    EXPECT_EQ(ecran.texte(1, 25, 16), "COMPTE No 000ABC") << ecran.capture();
    for (const char* nom : {"compte/ABC.cpt.tmp", "compte/ABC.aut.tmp", "compte/ABC.rap.tmp",
                            "compte/ABC.cpt.int.tmp"})
        EXPECT_FALSE(fichier_existe(nom)) << nom;
    for (const char* nom : {"compte/XYZ.cpt.tmp", "fichier.tmp"})
        EXPECT_EQ(contenu_fichier(nom), "partial") << nom;
}

// The codes editor of MODIFICATION does not open a codes file another program edits.
TEST_F(UnProgrammeParCompte, TheCodesEditorRefusesACodesFileEditedElsewhere) {
    Verrou editeur;
    ASSERT_EQ(editeur.prend("code.gec"), Prise::prise);
    ecrit_fichier("code.gec.tmp", "being written");
    ctxt contexte{};
    std::snprintf(contexte.nom_fich_code, sizeof contexte.nom_fich_code, "code.gec");
    contexte.nb_code = 2;

    EXPECT_THROW(edite_code(&contexte), FinDuScript);
    EXPECT_EQ(ecran.ligne_nette(15), "Fichier des codes modifi\x82 par un autre programme : une "
                                     "touche pour revenir")
        << ecran.capture();
    EXPECT_EQ(ecran.ligne_nette(16), "") << "no menu";
    EXPECT_EQ(contenu_fichier("code.gec.tmp"), "being written");

    // Free again: the editor opens, and RETOUR MENU saves.
    editeur.rend();
    ecran.touche(key::left).touche(key::enter);
    edite_code(&contexte);
    EXPECT_EQ(contenu_fichier("code.gec"), "000000002\r\n601      \r\nALIM     \r\n");
    EXPECT_FALSE(fichier_existe("code.gec.tmp"));
    EXPECT_FALSE(verrou_pris_ailleurs("code.gec"));
}

// The codes editor does not edit a codes file that is a link: its save would be written
// through it. It says so, and the file it points to keeps its bytes.
TEST_F(UnProgrammeParCompte, TheCodesEditorRefusesACodesFileThatIsALink) {
    std::filesystem::rename("code.gec", "vrai.gec");
    std::filesystem::create_symlink("vrai.gec", "code.gec");
    const std::string codes = contenu_fichier("vrai.gec");
    ctxt contexte{};
    std::snprintf(contexte.nom_fich_code, sizeof contexte.nom_fich_code, "code.gec");
    contexte.nb_code = 2;

    EXPECT_THROW(edite_code(&contexte), FinDuScript);
    EXPECT_EQ(ecran.ligne_nette(15), "Fichier des codes refus\x82 : c'est un lien symbolique : une "
                                     "touche pour revenir")
        << ecran.capture();
    EXPECT_EQ(contenu_fichier("vrai.gec"), codes);
    EXPECT_TRUE(std::filesystem::is_symlink("code.gec"));
}

} // namespace
