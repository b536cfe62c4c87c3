// Hostile files in the data folder, talvine run whole on the scripted console: links at the names
// it writes, and files far larger than any sound one at the names it reads. Its writes are
// confined to the data folder (an escape is refused and counted) and a folder beside it stands
// for the rest of the disk: nothing there changes, and no write is even tried there.
#include "auto_op.h"
#include "boucle_principale.h"
#include "compte_achats.h"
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
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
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
        return compte_achats::octets(numero, fiches);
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
        fin(e);
    }
    // FIN without the statement, from DEBIT at the main menu.
    static void fin(ConsoleAPause& e) { e.touche(key::left).touche(key::enter).tape("ON"); }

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
        // What the change leaves when it is made (null: the credit, or `octets`).
        std::function<bool()> fait = nullptr;
        void (*prepare)() = nullptr; // the other files it needs
        bool ouvert = false;         // the link planted once the account is open, at the first key
        bool garde = false;          // the name then holds the account's journal, kept empty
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
    // A DEBIT of 7.00 on the 2nd, before the last entry: the account replaced whole, by its
    // prepared file.
    const auto debit_du_2 = [](ConsoleAPause& e) {
        e.touche(key::enter).touche(key::ctrl_del).tape("2\r\r\r");
        ctxt c{};
        Mode_Paiement ignore{};
        const int courant = Mode_paiement(&c, ignore, 1, 0);
        e.touche(key::right, (1 - courant + 6) % 6).touche(key::enter);
        e.tape("AVANT\r7\r601\r");
        fin(e);
    };
    // F5: the statement's one line, 10.00 on the 1st, taken for the first entry: marked in
    // place, with its ".rap" line.
    const auto ligne_f5 = [](ConsoleAPause& e) {
        e.touche(key::f5).touche(key::ctrl_del).tape("releve.qif\r").touche(key::enter);
        fin(e);
    };
    // From COMPTES, V to XYZ: 100.00 on the 12th, in one journal beside each account.
    const auto virement = [](ConsoleAPause& e) {
        e.touche(key::f8).touche(key::down).touche('v');
        e.touche(key::ctrl_del).tape("12\r\r\r").tape("EPARGNE\r100\r601\r");
        e.touche(key::esc);
        fin(e);
    };
    const auto fin_seule = [](ConsoleAPause& e) { fin(e); };
    const std::string abc = compte("000ABC", 3);
    const auto une_fiche_de_plus = [abc] {
        return contenu_fichier("compte/ABC.cpt").size() == abc.size() + 60;
    };
    const auto marquee = [abc] {
        const std::string octets = contenu_fichier("compte/ABC.cpt");
        ctxt entete{};
        std::memcpy(static_cast<void*>(&entete), octets.data(), 93);
        return octets.size() == abc.size() && entete.solde_banque == TMontant(490, 0) &&
               !contenu_fichier("compte/ABC.rap").empty();
    };
    const auto dans_les_deux = [abc] {
        return contenu_fichier("compte/ABC.cpt").size() == abc.size() + 60 &&
               contenu_fichier("compte/XYZ.cpt").size() == 93 + 2 * 60;
    };
    // A monthly rent due since the 1st, as the start finds it: applied once, the .aut replaced.
    const auto loyer_du = [] {
        Op_Auto op;
        op.Frequence = 1;
        op.Date_Suivant = TDate(1, 12, 2026);
        op.Fiche_auto.Date_Op = TDate(1, 12, 2026);
        op.Fiche_auto.mode_paiement = Mode_Paiement{0, TYPE_PREL};
        std::snprintf(op.Fiche_auto.libelle, sizeof op.Fiche_auto.libelle, "LOYER");
        op.Fiche_auto.montant = TMontant(-500, 0);
        std::memcpy(op.Fiche_auto.code, "601      ", sizeof op.Fiche_auto.code);
        op.Fiche_auto.Date_Marquage = date_non_marquee();
        ecrit_fichier("compte/ABC.aut", std::string(reinterpret_cast<const char*>(&op), sizeof op));
    };
    const std::string aut_avant = [&] {
        loyer_du();
        const std::string octets = contenu_fichier("compte/ABC.aut");
        fs::remove("compte/ABC.aut");
        return octets;
    }();
    const auto rattrapee = [abc, aut_avant] {
        return contenu_fichier("compte/ABC.cpt").size() == abc.size() + 60 &&
               fichier_existe("compte/ABC.aut") && contenu_fichier("compte/ABC.aut") != aut_avant;
    };
    const auto releve = [] {
        ecrit_fichier("releve.qif", "!Type:Bank\nD01/12/2026\nT-10.00\nPACHAT 1\n^\n");
    };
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
        // The journal's names, the link planted before the start (its take-up removes it) or
        // once the account is open (the change writes the name anew, the link removed first).
        {"a dangling link at the account's journal, once open", "compte/ABC.cpt.jnl", "vole",
         credit, "compte/ABC.cpt", "", une_fiche_de_plus, nullptr, true, true},
        {"the account's journal linked to a file, an F5 line", "compte/ABC.cpt.jnl", "cible",
         ligne_f5, "compte/ABC.cpt", "", marquee, releve, false, true},
        {"the account's journal linked to a file once open, an F5 line", "compte/ABC.cpt.jnl",
         "cible", ligne_f5, "compte/ABC.cpt", "", marquee, releve, true, true},
        {"a dangling link at a transfer's copy, once open", "compte/ABC.cpt.jnd", "vole", virement,
         "compte/XYZ.cpt", "", dans_les_deux, nullptr, true},
        {"a transfer's copy linked to a file, once open", "compte/ABC.cpt.jnd", "cible", virement,
         "compte/XYZ.cpt", "", dans_les_deux, nullptr, true},
        {"a dangling link at the account's prepared file, once open", "compte/ABC.cpt.nouveau",
         "vole", debit_du_2, "compte/ABC.cpt", "", une_fiche_de_plus, nullptr, true},
        {"the account's prepared file linked to a file, once open", "compte/ABC.cpt.nouveau",
         "cible", debit_du_2, "compte/ABC.cpt", "", une_fiche_de_plus, nullptr, true},
        {"a dangling link at the .aut's prepared file, a catch-up", "compte/ABC.aut.nouveau",
         "vole", fin_seule, "compte/ABC.aut", "", rattrapee, loyer_du},
        {"the .aut's prepared file linked to a file, a catch-up", "compte/ABC.aut.nouveau", "cible",
         fin_seule, "compte/ABC.aut", "", rattrapee, loyer_du},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        for (const auto& e : fs::directory_iterator("compte"))
            if (e.path().filename() != "ABC.cpt" && e.path().filename() != "XYZ.cpt")
                fs::remove_all(e.path());
        fs::remove("releve.qif");
        ecrit_fichier("compte/ABC.cpt", abc);
        ecrit_fichier("compte/XYZ.cpt", compte("000XYZ", 1));
        ecrit_fichier("fichier", "compte\\ABC.cpt\r\n");
        ecrit_fichier("code.gec", "000000002\r\n601      \r\nALIM     \r\n");
        if (c.prepare != nullptr) c.prepare();
        const auto plante = [&c] {
            fs::remove(c.lien);
            fs::create_symlink(std::string(c.lien).find('/') == std::string::npos
                                   ? std::string("../dehors/") + c.cible
                                   : std::string("../../dehors/") + c.cible,
                               c.lien);
        };
        if (c.ouvert)
            ecran.pause(0, plante);
        else
            plante();
        const auto dehors = arbre_de("../dehors");
        c.touches(ecran);

        EXPECT_EQ(lance(), 0) << ecran.capture();
        EXPECT_EQ(arbre_de("../dehors"), dehors);
        EXPECT_FALSE(fs::is_symlink(fs::symlink_status(c.lien)));
        if (c.garde) {
            EXPECT_FALSE(journal_restant(c.lien));
        } else {
            EXPECT_FALSE(fs::exists(fs::symlink_status(c.lien)));
        }
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(c.ecrit)));
        if (c.fait) {
            EXPECT_TRUE(c.fait()) << ecran.capture();
        } else if (c.octets.empty()) {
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

// Something that is no file of one name planted at a name a change writes, once the statement
// is read (a pipe or a folder at the .rap, a second name of the account): the F5 line is refused
// before anything is decided, said with the name, and the account is left as it was, with no
// journal to block it; the planted thing is never written to nor waited on.
TEST_F(FichiersHostiles, ANonFileAtANameAChangeWritesRefusesTheChangeUndecided) {
    struct Cas {
        const char* quoi;
        const char* nom;
        std::function<void()> plante;
    };
    const Cas cas[] = {
        {"a pipe at the .rap", "compte\\ABC.rap",
         [] { ASSERT_EQ(::mkfifo("compte/ABC.rap", 0600), 0); }},
        {"a folder at the .rap", "compte\\ABC.rap", [] { fs::create_directory("compte/ABC.rap"); }},
        {"a second name of the account", "compte\\ABC.cpt",
         [] { fs::create_hard_link("compte/ABC.cpt", "../dehors/ABC.cpt"); }},
    };
    const std::string abc = compte("000ABC", 3);
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        for (const auto& e : fs::directory_iterator("compte"))
            if (e.path().filename() != "ABC.cpt" && e.path().filename() != "XYZ.cpt")
                fs::remove_all(e.path());
        fs::remove("../dehors/ABC.cpt");
        ecrit_fichier("compte/ABC.cpt", abc);
        ecrit_fichier("releve.qif", "!Type:Bank\nD01/12/2026\nT-10.00\nPACHAT 1\n^\n");
        std::string apres_f5;
        // Planted once the statement is read, before its line is accepted.
        ecran.pause(13, [&] {
            c.plante();
            ecran.pause(1, [&] { apres_f5 = ecran.capture(); });
        });
        ecran.touche(key::f5).touche(key::ctrl_del).tape("releve.qif\r").touche(key::enter);
        fin(ecran);

        EXPECT_EQ(lance(), 0) << ecran.capture();
        const std::string message = std::string("Refus\x82 : ") + c.nom +
                                    " doit \x88tre un fichier ordinaire \x85 un seul nom";
        EXPECT_NE(apres_f5.find(message), std::string::npos) << apres_f5;
        EXPECT_EQ(contenu_fichier("compte/ABC.cpt"), abc) << "the line not marked";
        EXPECT_FALSE(journal_restant("compte/ABC.cpt.jnl")) << "nothing blocks the account";
        EXPECT_FALSE(fs::is_regular_file(fs::symlink_status("compte/ABC.rap")));
        fs::remove_all("compte/ABC.rap");
        fs::remove("../dehors/ABC.cpt");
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
