// The codes module of code_editor: the file talvine reads, and what its editor does
// differently (no sorting before RETOUR MENU, the replacement asked empty, leaving).
#include "code.h"

#include "console.h"
#include "fichiers.h"
#include "sauvegarde.h"
#include "test_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Fixture for the separate editor. It needs no SetUp of its own because the initializer of
// contexte already gives the name of the codes file. Runs cut short are scripted again from the
// start, since their table is lost.
class EditeurAutonome : public DossierTemporaire {
  protected:
    // Returns true when the editor ended by itself and false when it asked for a key after the
    // last scripted one.
    bool edite() {
        try {
            edite_code(&contexte);
            return true;
        } catch (const FinDuScript&) {
            return false;
        }
    }

    // Returned by value, because EXPECT_EQ takes its arguments by reference.
    int nb_code() const { return contexte.nb_code; }

    // The record code_editor's main starts from.
    ctxt contexte{0, 0, 0, "bid", "code.gec", 0, 0, 0, 0, 0, 0, 0};
};

// Takes a first entry through three runs: one code, two codes and the menu, then the save. The
// title must show during the entry and be gone afterwards.
TEST_F(EditeurAutonome, PremiereSaisieEcritLeFichierDeTalvine) {
    console.tape("zz\r");
    EXPECT_FALSE(edite());
    EXPECT_EQ(console.texte(10, 24, 25), "Edition des Codes Compta.");
    EXPECT_EQ(console.attribut(10, 24), ATTR_SURBRILLANCE);
    // The title stands on row 24 here, so row 25 has to stay blank.
    EXPECT_EQ(console.ligne_nette(25), "");
    EXPECT_EQ(console.ligne_nette(16), "Code 2 (9 Caracts Max)\xcd\xcd>");

    console.tape("zz\r").tape("aa\r").touche(key::esc);
    EXPECT_FALSE(edite());
    EXPECT_EQ(console.ligne_nette(24), "") << "the title is shown only during the first entry";
    EXPECT_EQ(console.texte(1, 1, 9), "ZZ       ");
    EXPECT_EQ(console.texte(1, 2, 9), "AA       ");

    console.tape("zz\r").tape("aa\r").touche(key::esc).touche(key::left).touche(key::enter);
    ASSERT_TRUE(edite());
    // The table on screen kept the order typed, but the file is sorted, which shows that the sort
    // belongs to RETOUR MENU.
    EXPECT_EQ(contenu_fichier("code.gec"), "000000002\r\nAA       \r\nZZ       \r\n");
    EXPECT_EQ(nb_code(), 2);

    // Leaving blanks the work area and the file area only.
    EXPECT_EQ(console.texte(1, 1, 9), "ZZ       ");
    // Row 1 is left out because it still shows ZZ, the first code typed, although AA is now first
    // in the file: the codes are not drawn again after the sort.
    for (int y = 2; y <= 21; ++y)
        EXPECT_EQ(console.ligne_nette(y), "") << y;
}

// Twelve codes are one more than a screen column holds, so the test covers both the reading and
// the move to the next column.
TEST_F(EditeurAutonome, FichierDeTalvineLuEntier) {
    std::vector<std::string> codes;
    // Builds AA, BB and so on up to LL.
    for (char c = 'A'; c <= 'L'; ++c)
        codes.push_back(std::string(2, c));
    const std::string octets = octets_codes(codes);
    ecrit_fichier("code.gec", octets);

    EXPECT_FALSE(edite());
    EXPECT_EQ(nb_code(), 12);
    EXPECT_EQ(console.texte(1, 11, 9), "KK       ");
    // Rows 1 to 11 hold AA to KK. The twelfth code starts the next column, ten places to the
    // right.
    EXPECT_EQ(console.texte(11, 1, 9), "LL       ");
    // Drawn in the attribute the console started with, until the first highlighted item.
    EXPECT_EQ(console.attribut(1, 1), 7);
    EXPECT_EQ(console.attribut(1, 16), ATTR_SURBRILLANCE);
    EXPECT_EQ(console.attribut(21, 16), ATTR_NORMAL);

    // Esc ends without writing; RETOUR MENU writes the same bytes back.
    console.touche(key::esc);
    ASSERT_TRUE(edite());
    // Esc does not write, and the run after it must give the same bytes even though it does write:
    // codes already sorted and padded come back unchanged.
    EXPECT_EQ(contenu_fichier("code.gec"), octets);
    console.touche(key::left).touche(key::enter);
    ASSERT_TRUE(edite());
    EXPECT_EQ(contenu_fichier("code.gec"), octets);
}

TEST_F(EditeurAutonome, CodesEndommagesRemisALaFormeDesCodes) {
    // Records holding bytes no field takes and lower-case letters, out of order.
    ecrit_fichier("code.gec", std::string("000000003\r\n"
                                          "zz\x05      \r\n"
                                          "a\0bc     \r\n"
                                          "mm\nnn    \r\n",
                                          44));
    console.touche(key::left).touche(key::enter);
    ASSERT_TRUE(edite()) << console.capture();
    // The zero byte and the line feed each end their code, byte 5 becomes a blank, and the letters
    // are put in capitals before the sort.
    EXPECT_EQ(contenu_fichier("code.gec"), octets_codes({"A", "MM", "ZZ"}));
}

// A new code goes to the end of the table and stays there for the screen and the listing. Sorting
// waits for RETOUR MENU.
TEST_F(EditeurAutonome, AjoutAfficheApresLesAutresTriAuRetour) {
    ecrit_fichier("code.gec", octets_codes({"BB", "DD"}));
    // Home is pressed before the last letter to show that the field ignores it: the code is BCA,
    // where a working Home would have given ABC.
    console.touche(key::enter).tape("bc").touche(key::home).tape("a\r");
    EXPECT_FALSE(edite());
    EXPECT_EQ(console.texte(1, 1, 9), "BB       ");
    EXPECT_EQ(console.texte(1, 2, 9), "DD       ");
    EXPECT_EQ(console.texte(1, 3, 9), "BCA      ");
    EXPECT_EQ(nb_code(), 3);

    // LISTING prints the table as it stands.
    console.touche(key::enter).tape("bca\r").touche(key::right, 2).touche(key::enter);
    EXPECT_FALSE(edite());
    // BCA is printed third, after DD, so LISTING neither sorts the table nor reads it in file
    // order.
    EXPECT_EQ(contenu_fichier(imprimante),
              "\n          ***   LISTING DES CODES COMPTA   **\n\n"
              "Code N\xf8  1 : BB                 Code N\xf8  2 : DD                 \n"
              "Code N\xf8  3 : BCA                \n\n\n\n");
    EXPECT_EQ(console.ligne_nette(15), "Impression termin\x82"
                                       "e");

    console.touche(key::enter).tape("bca\r").touche(key::left).touche(key::enter);
    ASSERT_TRUE(edite());
    // The same addition now lands between BB and DD, because this run goes through RETOUR MENU.
    EXPECT_EQ(contenu_fichier("code.gec"), octets_codes({"BB", "BCA", "DD"}));
}

// The replacement is asked without the old text as default, and it changes the entry in place,
// leaving the order of the table alone until the save.
TEST_F(EditeurAutonome, ModificationChampVideSurLaLigne18) {
    ecrit_fichier("code.gec", octets_codes({"AA", "BB", "CC"}));
    console.touche(key::right).touche(key::enter).tape("cc\r");
    EXPECT_FALSE(edite());
    EXPECT_EQ(console.ligne_nette(18), "\xcd\xcd>");
    // No words come before the arrow on this line. It fills columns 1 to 4, so the empty field
    // starts in column 5.
    EXPECT_EQ(console.curseur_x(), 5);

    // The last code changes in place, and no other.
    console.touche(key::right).touche(key::enter).tape("cc\r").tape("a0\r");
    EXPECT_FALSE(edite());
    EXPECT_EQ(console.texte(1, 1, 9), "AA       ");
    EXPECT_EQ(console.texte(1, 2, 9), "BB       ");
    EXPECT_EQ(console.texte(1, 3, 9), "A0       ");

    console.touche(key::right).touche(key::enter).tape("cc\r").tape("a0\r");
    console.touche(key::down).touche(key::enter);
    ASSERT_TRUE(edite());
    // A0 moves from third to first: the digit 0 sorts before the letter A.
    EXPECT_EQ(contenu_fichier("code.gec"), octets_codes({"A0", "AA", "BB"}));

    console.touche(key::right).touche(key::enter).tape("zz\r");
    EXPECT_FALSE(edite());
    EXPECT_EQ(console.ligne_nette(15), "Code compta inexistant");
}

// Joins the two conditions: the first entry opens over an unreadable file, then its save fails.
// The unreadable bytes must still be there at the end.
TEST_F(EditeurAutonome, CompteIllisibleEtEnregistrementImpossible) {
    ecrit_fichier("code.gec", "abcdefghi\r\nAA       \r\n");
    EXPECT_FALSE(edite());
    EXPECT_EQ(console.ligne_nette(16), "Code 1 (9 Caracts Max)\xcd\xcd>");

    simule_fichier_protege("code.gec.tmp");
    console.tape("x\r").touche(key::esc).touche(key::left).touche(key::enter);
    // The failed save leaves the editor waiting, so the script runs out. The run further down adds
    // an Esc to get out.
    EXPECT_FALSE(edite());
    EXPECT_EQ(console.ligne_nette(19), "Erreur d'\x82"
                                       "criture : fichier des codes inchang\x82");
    EXPECT_EQ(contenu_fichier("code.gec"), "abcdefghi\r\nAA       \r\n");
    EXPECT_FALSE(fichier_existe("code.gec.tmp"));

    console.tape("x\r").touche(key::esc).touche(key::left).touche(key::enter).touche(key::esc);
    ASSERT_TRUE(edite());
    // The count on leaving is 0, since the file gives no readable count and the x was never saved.
    EXPECT_EQ(nb_code(), 0);
    EXPECT_EQ(contenu_fichier("code.gec"), "abcdefghi\r\nAA       \r\n");
}

TEST_F(EditeurAutonome, AuPlus500Codes) {
    std::string octets = "000000600\r\n";
    // Counting from 1000 keeps every number at four digits. C, four digits, four blanks and CR LF
    // make the 11 bytes of a record.
    for (int i = 0; i < 600; ++i)
        octets += "C" + std::to_string(1000 + i) + "    \r\n";
    ecrit_fichier("code.gec", octets);
    console.touche(key::enter);
    EXPECT_FALSE(edite());
    EXPECT_EQ(nb_code(), MAX_CODES);
    EXPECT_EQ(console.ligne_nette(15), "Plus de place disponible");
    // Line 15 is the editor's message line: the menu drawn again stands on line 16.
    EXPECT_EQ(console.ligne_nette(16), "AJOUT               MODIFICATION");

    console.touche(key::left).touche(key::enter);
    ASSERT_TRUE(edite());
    // Skips the 11 bytes of the old count and takes the first 500 records, 5500 bytes. The count
    // is rewritten to match what is kept.
    EXPECT_EQ(contenu_fichier("code.gec"), "000000500\r\n" + octets.substr(11, 11 * 500));
}

// Each write point of RETOUR MENU and of LISTING fails in turn: the codes file and the
// printer file hold their old bytes or their new ones, and a failure is said.
TEST_F(EditeurAutonome, ChaquePointDEcritureEnPanne) {
    const std::string ancien = "000000001\r\nAA       \r\n";
    const std::string nouveau = "000000002\r\nAA       \r\nBB       \r\n";
    // One menu action under test: the file it writes, the two contents that file may hold
    // afterwards, and the messages that count as reporting a failure.
    struct Operation {
        const char* nom;
        const char* fichier;
        std::string avant, apres;
        const char* echecs[2];
    };
    const Operation operations[] = {
        {"RETOUR MENU",
         "code.gec",
         ancien,
         nouveau,
         {"criture : fichier des codes inchang", "Sauvegarde impossible : code.gec"}},
        {"LISTING",
         "imprimante.prn",
         "",
         "\n          ***   LISTING DES CODES COMPTA   **\n\nCode N\xf8  1 : AA       " +
             std::string(10, ' ') + "\n\n\n\n",
         {"Imprimante non disponible", nullptr}},
    };
    for (const Operation& op : operations) {
        const bool liste = std::string(op.nom) == "LISTING";
        // Rank 0 runs without a failure and checks the number of write points, 8 for RETOUR MENU
        // and 3 for LISTING. The other ranks make the point of that number fail. For LISTING,
        // ranks 4 to 8 lie beyond its last point, so just the file content is checked.
        for (int rang = 0; rang <= 8; ++rang) {
            for (const bool suivantes : {false, true}) {
                SCOPED_TRACE(testing::Message() << op.nom << " point " << rang << suivantes);
                // Each pass starts from the same files, with no backup or listing left by the pass
                // before.
                std::filesystem::remove_all("sauvegardes");
                std::filesystem::remove("imprimante.prn");
                ecrit_fichier("code.gec", ancien);
                sauvegardes_nouvelle_execution();
                // A console for this pass alone, so keys left unused when a run ends early cannot
                // reach the next one.
                ConsoleVirtuelle ecran;
                if (liste)
                    ecran.touche(key::down).touche(key::enter).touche(key::esc);
                else
                    ecran.touche(key::enter).tape("bb\r").touche(key::left).touche(key::enter);
                // Set after the files are prepared, so that the failure falls on the editor's own
                // writes.
                simule_panne_ecriture(rang, suivantes);
                const bool revenu = edite();
                const int points = points_ecriture();
                simule_panne_ecriture(0, false);
                const std::string maintenant = contenu_fichier(op.fichier);
                // Nothing between the two contents is accepted, such as a count without its codes
                // or a listing cut short.
                EXPECT_TRUE(maintenant == op.avant || maintenant == op.apres) << maintenant;
                if (rang == 0) {
                    EXPECT_EQ(maintenant, op.apres);
                    EXPECT_EQ(points, liste ? 3 : 8);
                    EXPECT_TRUE(revenu);
                } else if (rang <= (liste ? 3 : 8)) {
                    bool dit = false;
                    for (const char* echec : op.echecs)
                        dit = dit || (echec != nullptr &&
                                      ecran.capture().find(echec) != std::string::npos);
                    // The failure must be readable on screen. RETOUR MENU has one other way: the
                    // editor has returned and sauvegardes_impossibles() is not empty.
                    EXPECT_TRUE(dit || (!liste && revenu && !sauvegardes_impossibles().empty()))
                        << ecran.capture();
                    if (!liste && maintenant == op.avant) {
                        // With the old bytes still in the file, returning would lose the BB just
                        // typed.
                        EXPECT_FALSE(revenu) << "the editor stays while its codes are not saved";
                    }
                }
            }
        }
    }
}

} // namespace
