// Hostile files in the data folder, talvine run whole on the scripted console: links at the names
// it writes, and files far larger than any sound one at the names it reads. Its writes are
// confined to the data folder (an escape is refused and counted) and a folder beside it stands
// for the rest of the disk: nothing there changes, and no write is even tried there.
#include "boucle_principale.h"
#include "console.h"
#include "fct_base.h"
#include "fichiers.h"
#include "part1.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using boucle_principale::ConsoleAPause;

// Line y (from 1) of a captured screen.
std::string ligne_de(const std::string& capture, int y) {
    std::istringstream lignes(capture);
    std::string ligne;
    for (int i = 0; i < y && std::getline(lignes, ligne); ++i) {
    }
    return ligne;
}

const char REFUS_LIEN[] = "Compte refus\x82 : lui, son .aut ou son .rap est un lien symbolique";

// The data folder "donnees", holding compte\ABC.cpt (3 card debits of 10.00 from the 1st of
// December 2026, its working date the 20th) named by the pointer file, and "dehors" beside it.
class FichiersHostiles : public DossierTemporaire {
  protected:
    void SetUp() override {
        DossierTemporaire::SetUp();
        fs::create_directories("dehors");
        ecrit_fichier("dehors/cible", "CIBLE");
        fs::create_directories("donnees");
        fs::current_path("donnees");
        boucle_principale::prepare();
        ecrit_fichier("compte/ABC.cpt", compte("000ABC", 3));
        ecrit_fichier("compte/XYZ.cpt", compte("000XYZ", 1));
        ecrit_fichier("fichier", "compte\\ABC.cpt\r\n");
    }

    static std::string compte(const char* numero, int fiches) {
        ctxt entete{};
        std::snprintf(entete.numero_compte, sizeof entete.numero_compte, "%s", numero);
        entete.date_creation = TDate(1, 12, 2026);
        entete.suivant = static_cast<std::int16_t>(fiches + 1);
        entete.solde_banque_init = TMontant(500, 0);
        entete.solde_reel_init = TMontant(500, 0);
        entete.solde_banque = entete.solde_banque_init;
        entete.solde_reel = TMontant(500 - 10 * fiches, 0);
        entete.date_sys = TDate(20, 12, 2026);
        entete.date_utilisation = TDate(20, 12, 2026);
        std::string octets(reinterpret_cast<const char*>(&entete), 93);
        for (int i = 1; i <= fiches; ++i) {
            Fiche fiche{};
            fiche.Date_Op = TDate(static_cast<unsigned>(i), 12, 2026);
            fiche.mode_paiement = Mode_Paiement{0, TYPE_CB};
            std::snprintf(fiche.libelle, sizeof fiche.libelle, "ACHAT %d", i);
            fiche.montant = TMontant(-10, 0);
            std::memcpy(fiche.code, "601      ", sizeof fiche.code);
            fiche.Date_Marquage = date_non_marquee();
            octets.append(reinterpret_cast<const char*>(&fiche), sizeof fiche);
        }
        return octets;
    }

    // `nom` made a sparse file of 5 GB, its bytes kept at its start: it takes no room, and a
    // reader that read it whole would ask for 5 GB of memory.
    static void fichier_de_5_go(const std::string& nom) {
        const int f = ::open(nom.c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(f, 0) << nom;
        ASSERT_EQ(::ftruncate(f, 5LL << 30), 0) << nom;
        ::close(f);
    }

    // part2 run with its writes confined to the data folder, until the script has no key left
    // (-1) or it returns its status; no write was tried outside.
    int lance() {
        confine_ecritures(".");
        int statut = -1;
        try {
            statut = part2("code.gec", erreurs);
        } catch (const FinDuScript&) {
        }
        EXPECT_EQ(ecritures_hors_dossier(), 0);
        confine_ecritures(nullptr);
        return statut;
    }

    // A CREDIT of 1.00 dated the working date from the main menu, back to it, then FIN without
    // the statement.
    static void credit_puis_fin(ConsoleAPause& e) {
        e.touche(key::right).touche(key::enter).touche(key::enter, 3);
        e.touche(key::enter).tape("VERSEMENT\r1\r601\r").touche(key::left);
        e.touche(key::left).touche(key::enter).tape("ON");
    }

    ConsoleAPause ecran;
    std::ostringstream erreurs;
};

// A link planted at a name the program writes reaches nothing outside: at a temporary name it
// goes, by the clean-up of the lock or before the temporary file is made, and the file is
// written in the folder.
TEST_F(FichiersHostiles, ALinkAtATemporaryNameReachesNothingOutside) {
    struct Cas {
        const char* quoi;
        const char* lien; // to ../dehors/<cible>
        const char* cible;
        void (*touches)(ConsoleAPause& e);
        const char* ecrit; // the file written, with `octets`
        std::string octets;
    };
    const auto credit = [](ConsoleAPause& e) { credit_puis_fin(e); };
    const auto fichier_xyz = [](ConsoleAPause& e) {
        e.touche(key::left).touche(key::left).touche(key::enter);
        e.touche(key::ctrl_del).tape("XYZ\r");
        e.touche(key::right).touche(key::enter).tape("ON");
    };
    const auto premier_code = [](ConsoleAPause& e) {
        fs::remove("code.gec");
        e.tape("601\r").touche(key::esc).touche(key::left).touche(key::enter);
        e.touche(key::left).touche(key::enter).tape("ON");
    };
    const std::string abc = compte("000ABC", 3);
    const Cas cas[] = {
        {"a dangling link at the account's temporary name", "compte/ABC.cpt.tmp", "vole", credit,
         "compte/ABC.cpt", ""},
        {"the account's temporary name linked to a file", "compte/ABC.cpt.tmp", "cible", credit,
         "compte/ABC.cpt", ""},
        {"a dangling link at the .aut's temporary name", "compte/ABC.aut.tmp", "vole", credit,
         "compte/ABC.cpt", ""},
        {"a dangling link at the .rap's temporary name", "compte/ABC.rap.tmp", "vole", credit,
         "compte/ABC.cpt", ""},
        {"the pointer's temporary name linked to a file", "fichier.tmp", "cible", fichier_xyz,
         "fichier", "compte\\XYZ.cpt\r\n"},
        {"a dangling link at the codes file's temporary name", "code.gec.tmp", "vole", premier_code,
         "code.gec", "000000001\r\n601      \r\n"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        ecrit_fichier("compte/ABC.cpt", abc);
        ecrit_fichier("fichier", "compte\\ABC.cpt\r\n");
        ecrit_fichier("code.gec", "000000002\r\n601      \r\nALIM     \r\n");
        fs::remove(c.lien);
        fs::create_symlink(std::string(c.lien).find('/') == std::string::npos
                               ? std::string("../dehors/") + c.cible
                               : std::string("../../dehors/") + c.cible,
                           c.lien);
        const auto dehors = arbre_de("../dehors");
        c.touches(ecran);

        EXPECT_EQ(lance(), 0) << ecran.capture();
        EXPECT_EQ(arbre_de("../dehors"), dehors);
        EXPECT_FALSE(fs::exists(fs::symlink_status(c.lien)));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(c.ecrit)));
        if (c.octets.empty()) {
            EXPECT_EQ(contenu_fichier(c.ecrit).size(), abc.size() + 60) << "the credit recorded";
        } else {
            EXPECT_EQ(contenu_fichier(c.ecrit), c.octets);
        }
    }
}

// An account that is a link, or whose .aut or .rap is one, is not opened: its changes would be
// written through the link. The start says so and asks for another account; nothing is written,
// not even a backup, and the link stays as it was.
TEST_F(FichiersHostiles, AnAccountThatIsALinkOrHasOneAsCompanionIsNotOpened) {
    struct Cas {
        const char* quoi;
        const char* lien;
        const char* cible; // in dehors/
    };
    const Cas cas[] = {
        {"the account", "compte/ABC.cpt", "ABC.cpt"},
        {"its .aut", "compte/ABC.aut", "cible"},
        {"its .rap", "compte/ABC.rap", "cible"},
    };
    ecrit_fichier("../dehors/ABC.cpt", compte("000ABC", 3));
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        ecrit_fichier("compte/ABC.cpt", compte("000ABC", 3));
        fs::remove(c.lien);
        fs::create_symlink(std::string("../../dehors/") + c.cible, c.lien);
        const auto dehors = arbre_de("../dehors");
        const auto donnees = arbre_de(".");
        clrscr();
        ecran.touche(key::esc);

        EXPECT_EQ(lance(), 1);
        EXPECT_NE(ecran.capture().find(REFUS_LIEN), std::string::npos) << ecran.capture();
        EXPECT_EQ(arbre_de("../dehors"), dehors);
        EXPECT_EQ(arbre_de("."), donnees) << "nothing written, no backup";
        fs::remove(c.lien);
    }
}

// A file far larger than any sound one, at a name read at the start, is refused by its size
// before it is read: the start goes on, with the message the file's refusal has, the account
// still takes a change, and the huge file is written nowhere.
TEST_F(FichiersHostiles, AHugeFileIsRefusedByItsSizeAndTheStartGoesOn) {
    struct Cas {
        const char* quoi;
        const char* nom;
        int ligne;           // where the refusal is said: 0 the standard error stream
        const char* message; // "" when the file is taken for none
        bool menu;           // whether the start reaches the main menu
    };
    const Cas cas[] = {
        {"an account", "compte/ABC.cpt", 14,
         "Fichier trop court ou endommag\x82 : ce n'est pas un compte", false},
        {"a codes file", "code.gec", 0, "Le fichier code.gec existe mais ne peut pas être lu\n",
         false},
        {"a pointer file, taken for none", "fichier", 0,
         "Ouverture impossible du fichier fichier\n", false},
        {"a .aut", "compte/ABC.aut", 18,
         "Trop d'op\x82rations automatiques (32767 au plus) : aucune n'est appliqu\x82"
         "e",
         true},
        {"a catch-up's intention, dropped as none of ours", "compte/ABC.cpt.int", 0, "", true},
        {"an undo's record, removed as damaged", "compte/ABC.cpt.ann", 14,
         "Fichier d'annulation endommag\x82 : \x82"
         "cart\x82, aucun fichier remis",
         true},
        {"a transfer's copy, removed as no whole copy", "compte/ABC.cpt.vcr", 0, "", true},
    };
    const std::string abc = compte("000ABC", 3);
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        for (const auto& e : fs::directory_iterator("compte"))
            if (e.path().filename() != "ABC.cpt" && e.path().filename() != "XYZ.cpt")
                fs::remove_all(e.path());
        ecrit_fichier("compte/ABC.cpt", abc);
        ecrit_fichier("fichier", "compte\\ABC.cpt\r\n");
        ecrit_fichier("code.gec", "000000002\r\n601      \r\nALIM     \r\n");
        fichier_de_5_go(c.nom);
        const auto dehors = arbre_de("../dehors");
        clrscr();
        erreurs.str("");
        std::string premier_ecran;
        ecran.pause(0, [&] { premier_ecran = ecran.capture(); });
        if (c.menu)
            credit_puis_fin(ecran);
        else
            ecran.touche(key::esc);

        const int statut = lance();
        EXPECT_EQ(statut, c.menu ? 0 : 1) << ecran.capture();
        if (c.menu) {
            EXPECT_EQ(contenu_fichier("compte/ABC.cpt").size(), abc.size() + 60)
                << "the account still changes: the credit is recorded";
        }
        if (c.ligne == 0) {
            EXPECT_EQ(erreurs.str(), statut == 1 ? c.message : "");
        } else {
            EXPECT_EQ(ligne_de(premier_ecran, c.ligne).rfind(c.message, 0), 0u) << premier_ecran;
        }
        EXPECT_EQ(arbre_de("../dehors"), dehors);
        if (fs::exists(c.nom)) {
            EXPECT_EQ(fs::file_size(c.nom), 5ULL << 30) << "never written";
        }
        fs::remove(c.nom);
    }
}

} // namespace
