// The codes editor, driven key by key through the scripted console.
#include "code.h"

#include "console.h"
#include "fichiers.h"
#include "test_support.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Byte 0xCD is the double horizontal bar of the DOS code pages, and the other escapes below are
// accented letters in the same encoding (\x85 is a with a grave accent). The trailing space counts
// whenever typed or default text follows the arrow.
const char FLECHE[] = "\xcd\xcd> ";
// The arrow as ligne_nette shows it when nothing follows.
const char FLECHE_SEULE[] = "\xcd\xcd>";

// One context serves every run inside a test, and so do the files on disk. A second call to
// edite() therefore shows what the previous one left in the count and in code.gec.
class EditeurCodes : public DossierTemporaire {
  protected:
    void SetUp() override {
        DossierTemporaire::SetUp();
        std::snprintf(contexte.nom_fich_code, sizeof contexte.nom_fich_code, "code.gec");
        // A value no test expects: a check for 0 or 2 codes can only pass if the editor has set
        // the count itself.
        contexte.nb_code = 77;
    }

    // Runs the editor on the keys scripted so far; false when it was still waiting for a
    // key once they were used up (the screen then shows where it stopped).
    bool edite() {
        // Running out of keys unwinds out of edite_code wherever it was, so unsaved entries of
        // that run are lost. That is why tests script the same keys again before going one step
        // further: the next call starts the editor from the beginning.
        try {
            edite_code(&contexte);
            return true;
        } catch (const FinDuScript&) {
            return false;
        }
    }

    // The menu item shown highlighted, -1 when none or more than one is.
    int item_choisi() const {
        const int x[] = {1, 21, 1, 21};
        const int y[] = {16, 16, 17, 17};
        int choisi = -1;
        for (int i = 0; i < 4; ++i) {
            if (console.attribut(x[i], y[i]) != ATTR_SURBRILLANCE) continue;
            // A second highlighted item means the old one was not restored, which must not pass
            // for a valid choice.
            if (choisi >= 0) return -1;
            choisi = i;
        }
        return choisi;
    }

    // A copy: the packed member cannot be bound to a reference.
    int nb_code() const { return contexte.nb_code; }

    bool ecran_vide() const {
        for (int y = 1; y <= CONSOLE_LIGNES; ++y)
            if (!console.ligne_nette(y).empty()) return false;
        return true;
    }

    ctxt contexte{};
};

TEST_F(EditeurCodes, PremiereSaisieSansFichier) {
    EXPECT_FALSE(edite()) << console.capture();
    EXPECT_EQ(console.ligne_nette(16), std::string("Code 1 (9 Caracts Max)") + FLECHE_SEULE);
    EXPECT_EQ(console.ligne_nette(19), "Tapez ECHAPEMENT \x85 la fin");
    EXPECT_EQ(console.texte(10, 25, 25), "Edition des Codes Compta.");
    EXPECT_EQ(console.attribut(10, 25), ATTR_SURBRILLANCE);
    EXPECT_FALSE(fichier_existe("code.gec"));

    // Esc at the first code, as the screen says: the menu, over an empty table; Esc there
    // leaves without a file.
    console.touche(key::esc);
    EXPECT_FALSE(edite()) << console.capture();
    EXPECT_EQ(console.ligne_nette(16), "AJOUT               MODIFICATION");
    EXPECT_EQ(console.ligne_nette(19), "");
    EXPECT_EQ(console.ligne_nette(1), "");
    EXPECT_EQ(nb_code(), 0);
    // The first Esc ends the entry of codes, the second leaves the menu.
    console.touche(key::esc).touche(key::esc);
    ASSERT_TRUE(edite()) << console.capture();
    EXPECT_EQ(nb_code(), 0);
    EXPECT_FALSE(fichier_existe("code.gec"));
    EXPECT_TRUE(ecran_vide()) << console.capture();

    // Two codes in the order typed, then the menu.
    console.tape("zz\r").tape("aa\r").touche(key::esc);
    EXPECT_FALSE(edite()) << console.capture();
    // During the first entry the table stays in the order typed; sorting shows only in the file
    // written further down.
    EXPECT_EQ(console.texte(1, 1, 10), "ZZ        ");
    EXPECT_EQ(console.texte(1, 2, 10), "AA        ");
    EXPECT_EQ(nb_code(), 2);
    EXPECT_EQ(console.ligne_nette(16), "AJOUT               MODIFICATION");
    EXPECT_EQ(console.ligne_nette(17), "LISTING             RETOUR MENU");
    for (int y = 18; y <= 21; ++y)
        EXPECT_EQ(console.ligne_nette(y), "") << y;
    EXPECT_EQ(item_choisi(), 0);

    // RETOUR MENU writes them sorted.
    console.tape("zz\r").tape("aa\r").touche(key::esc);
    // Left from AJOUT wraps round to RETOUR MENU, the last item, and Enter there saves and leaves.
    console.touche(key::left).touche(key::enter);
    ASSERT_TRUE(edite()) << console.capture();
    // The format on disk: a count of nine digits, then one record per code padded with spaces to
    // nine characters, each ended by CR LF. Every line is thus 11 bytes long.
    EXPECT_EQ(contenu_fichier("code.gec"), "000000002\r\nAA       \r\nZZ       \r\n");
    EXPECT_EQ(nb_code(), 2);
    EXPECT_TRUE(ecran_vide()) << console.capture();
}

TEST_F(EditeurCodes, PremiereSaisieArreteeA500) {
    for (int i = 0; i < MAX_CODES; ++i)
        console.tape("c\r");
    // No Esc is scripted: the entry stops by itself at the last free place and goes on to the
    // menu, which then waits for a key.
    EXPECT_FALSE(edite());
    EXPECT_EQ(nb_code(), MAX_CODES);
    // The menu is drawn on the same line as this message, so only a fragment clear of the menu's
    // items is looked for.
    EXPECT_NE(console.ligne(16).find("des codes compta. Impossible d'en"), std::string::npos)
        << console.capture();
    EXPECT_EQ(console.texte(1, 16, 5), "AJOUT");

    for (int i = 0; i < MAX_CODES; ++i)
        console.tape("c\r");
    console.touche(key::left).touche(key::enter);
    ASSERT_TRUE(edite());
    const std::string octets = contenu_fichier("code.gec");
    // One count line plus 500 records of 11 bytes, 5511 in all. The codes are all the same, so
    // this also shows that duplicates are kept.
    EXPECT_EQ(octets.size(), 11u * 501);
    EXPECT_EQ(octets.substr(0, 22), "000000500\r\nC        \r\n");
}

TEST_F(EditeurCodes, CompteIllisibleTraiteCommeSansFichier) {
    // Two ways to have no usable count: nine characters that are not digits, and an empty file.
    // The record after the bad count is not read either.
    for (const std::string& octets : {std::string("abcdefghi\r\nAA       \r\n"), std::string()}) {
        ecrit_fichier("code.gec", octets);
        EXPECT_FALSE(edite());
        EXPECT_EQ(console.ligne_nette(16), std::string("Code 1 (9 Caracts Max)") + FLECHE_SEULE);

        console.tape("x\r").touche(key::esc).touche(key::esc);
        ASSERT_TRUE(edite());
        EXPECT_EQ(nb_code(), 0);
        // Leaving by Esc drops the code typed and leaves even an unreadable file byte for byte as
        // it was; only RETOUR MENU replaces it.
        EXPECT_EQ(contenu_fichier("code.gec"), octets);

        console.tape("x\r").touche(key::esc).touche(key::left).touche(key::enter);
        ASSERT_TRUE(edite());
        EXPECT_EQ(contenu_fichier("code.gec"), "000000001\r\nX        \r\n");
        EXPECT_EQ(nb_code(), 1);
    }
}

TEST_F(EditeurCodes, CodesEndommagesRemisALaFormeDesCodes) {
    // Records holding bytes no field takes and lower-case letters, accented ones too, out of
    // order.
    ecrit_fichier("code.gec", std::string("000000004\r\n"
                                          "zz\x05      \r\n"
                                          "a\0bc     \r\n"
                                          "mm\nnn    \r\n"
                                          "\x01\x02\x82t     \r\n",
                                          55));
    console.touche(key::left).touche(key::enter);
    ASSERT_TRUE(edite()) << console.capture();
    // A NUL or a line feed ends the code, so "mm\nnn" gives MM, while other control bytes become
    // spaces. Those leading spaces put the last record first in the sort, and its \x82 is raised
    // to the capital \x90.
    EXPECT_EQ(contenu_fichier("code.gec"), octets_codes({"  \x90T", "A", "MM", "ZZ"}));
    EXPECT_EQ(nb_code(), 4);
}

TEST_F(EditeurCodes, FichierDePlusDe500CodesLuSur500) {
    const std::vector<std::string> codes = codes_numerotes(600);
    ecrit_fichier("code.gec", octets_codes(codes));

    // The table is full: AJOUT adds nothing and asks nothing.
    console.touche(key::enter);
    EXPECT_FALSE(edite());
    EXPECT_EQ(console.ligne_nette(15), "Plus de place disponible");
    EXPECT_EQ(nb_code(), MAX_CODES);
    // Line 15 is the editor's message line: the menu drawn again stands on line 16.
    EXPECT_EQ(console.ligne_nette(16), "AJOUT               MODIFICATION");
    EXPECT_EQ(console.texte(1, 1, 9), "C1000    ");
    EXPECT_EQ(console.texte(71, 11, 9), "C1087    ");

    console.touche(key::enter).touche(key::esc);
    ASSERT_TRUE(edite());
    EXPECT_EQ(nb_code(), MAX_CODES);
    // Esc writes nothing, so the 100 codes beyond the table are still in the file. Saving, as done
    // next, writes the table alone and the file comes down to its first 500 codes.
    EXPECT_EQ(contenu_fichier("code.gec"), octets_codes(codes));

    console.touche(key::left).touche(key::enter);
    ASSERT_TRUE(edite());
    EXPECT_EQ(contenu_fichier("code.gec"),
              octets_codes(std::vector<std::string>(codes.begin(), codes.begin() + MAX_CODES)));
}

TEST_F(EditeurCodes, AjoutPuisEchapLaisseLeFichier) {
    const std::string avant = octets_codes({"BB", "DD"});
    ecrit_fichier("code.gec", avant);

    console.touche(key::enter);
    EXPECT_FALSE(edite());
    EXPECT_EQ(console.ligne_nette(16), std::string("Entrez le nouveau code compta") + FLECHE_SEULE);

    // The new code takes its place in the sorted table at once.
    console.touche(key::enter).tape("cc\r");
    EXPECT_FALSE(edite());
    EXPECT_EQ(nb_code(), 3);
    EXPECT_EQ(console.texte(1, 1, 9), "BB       ");
    EXPECT_EQ(console.texte(1, 2, 9), "CC       ");
    EXPECT_EQ(console.texte(1, 3, 9), "DD       ");
    EXPECT_EQ(item_choisi(), 0);

    console.touche(key::enter).tape("cc\r").touche(key::esc);
    ASSERT_TRUE(edite());
    // After Esc the count matches the file again, not the table with the abandoned addition.
    EXPECT_EQ(nb_code(), 2);
    EXPECT_EQ(contenu_fichier("code.gec"), avant);
    EXPECT_TRUE(ecran_vide());

    // Esc at the question adds nothing.
    console.touche(key::enter).touche(key::esc).touche(key::left).touche(key::enter);
    ASSERT_TRUE(edite());
    EXPECT_EQ(contenu_fichier("code.gec"), avant);
}

TEST_F(EditeurCodes, Modification) {
    ecrit_fichier("code.gec", octets_codes({"AA", "LOYER", "ZZ"}));

    // The code typed in lower case is found; its old text is the default of the new one.
    console.touche(key::right).touche(key::enter).tape("loyer\r");
    EXPECT_FALSE(edite());
    EXPECT_EQ(console.ligne_nette(16),
              std::string("Code compta \x85 modifier ") + FLECHE + "loyer");
    EXPECT_EQ(console.ligne_nette(18), std::string("Nouveau code ") + FLECHE + "LOYER");
    // The prompt takes 13 characters and the arrow 4, so column 18 is the first letter of the
    // default text: the cursor starts there, not at its end.
    EXPECT_EQ(console.curseur_x(), 18);

    console.touche(key::right).touche(key::enter).tape("loyer\r");
    console.touche(key::ctrl_del).tape("bail\r");
    // The menu comes back on MODIFICATION, and Down from there goes to RETOUR MENU just below it.
    console.touche(key::down).touche(key::enter);
    ASSERT_TRUE(edite());
    EXPECT_EQ(contenu_fichier("code.gec"), octets_codes({"AA", "BAIL", "ZZ"}));

    // Typed over the code offered, the new code replaces it; Del first edits it.
    console.touche(key::right).touche(key::enter).tape("bail\r");
    console.tape("loyer\r");
    console.touche(key::down).touche(key::enter);
    ASSERT_TRUE(edite());
    EXPECT_EQ(contenu_fichier("code.gec"), octets_codes({"AA", "LOYER", "ZZ"}));
    console.touche(key::right).touche(key::enter).tape("loyer\r");
    // Del removes the L, and from then on typing inserts instead of replacing the whole default: B
    // goes in front of OYER.
    console.touche(key::del).tape("B\r");
    console.touche(key::down).touche(key::enter);
    ASSERT_TRUE(edite());
    EXPECT_EQ(contenu_fichier("code.gec"), octets_codes({"AA", "BOYER", "ZZ"}));
    // Puts BAIL back in the file, which the checks below rely on.
    console.touche(key::right).touche(key::enter).tape("boyer\r");
    console.tape("bail\r");
    console.touche(key::down).touche(key::enter);
    ASSERT_TRUE(edite());

    // Esc at the new code keeps the old one.
    console.touche(key::right).touche(key::enter).tape("zz\r").touche(key::esc);
    console.touche(key::down).touche(key::enter);
    ASSERT_TRUE(edite());
    EXPECT_EQ(contenu_fichier("code.gec"), octets_codes({"AA", "BAIL", "ZZ"}));

    // A code that is not in the table.
    console.touche(key::right).touche(key::enter).tape("qq\r");
    EXPECT_FALSE(edite());
    EXPECT_EQ(console.ligne_nette(15), "Code compta inexistant");
    for (int y = 18; y <= 21; ++y)
        EXPECT_EQ(console.ligne_nette(y), "") << y;
    EXPECT_EQ(nb_code(), 3);
    EXPECT_EQ(item_choisi(), 1);
}

TEST_F(EditeurCodes, MenuTourne) {
    ecrit_fichier("code.gec", octets_codes({"AA"}));
    struct Cas {
        std::vector<int> touches;
        int item;
    };
    // Left and Right follow the item order and wrap: five times Left from 0 gives 3, 2, 1, 0, 3.
    // Up and Down change line within a column, Space moves like Down here, and other keys leave
    // the choice alone. Each case starts on AJOUT because each run is a new one.
    const std::vector<Cas> cas = {
        {{}, 0},
        {{key::left}, 3},
        {{key::right}, 1},
        {{key::right, key::right, key::right, key::right}, 0},
        {{key::right, key::right, key::down}, 0},
        {{key::down}, 2},
        {{key::up, key::up}, 0},
        {{key::space}, 2},
        {{key::left, key::left, key::left, key::left, key::left}, 3},
        {{'x', key::pgdn, key::home}, 0},
    };
    for (const Cas& c : cas) {
        for (int t : c.touches)
            console.touche(t);
        EXPECT_FALSE(edite());
        EXPECT_EQ(item_choisi(), c.item) << c.touches.size() << " touches";
        EXPECT_EQ(nb_code(), 1);
    }
}

TEST_F(EditeurCodes, ListingTroisCodes) {
    ecrit_fichier("code.gec", octets_codes({"AA", "BB", "CC"}));
    console.touche(key::right, 2).touche(key::enter);
    EXPECT_FALSE(edite());
    // Two codes go on each printed line, so an odd count leaves the last line half filled,
    // followed by three blank lines.
    EXPECT_EQ(contenu_fichier(imprimante),
              "\n          ***   LISTING DES CODES COMPTA   **\n\n"
              "Code N\xf8  1 : AA                 Code N\xf8  2 : BB                 \n"
              "Code N\xf8  3 : CC                 \n\n\n\n");
    // The literal is cut after \x82 because a hexadecimal escape takes in every hex digit that
    // follows, and the e would become part of it.
    EXPECT_EQ(console.ligne_nette(15), "Impression termin\x82"
                                       "e");
    EXPECT_EQ(item_choisi(), 2);
}

TEST_F(EditeurCodes, ListingSansImprimante) {
    ecrit_fichier("code.gec", octets_codes({"AA"}));
    for (const std::string& appareil :
         {dossier + "/absent/imprimante.prn", std::string("/dev/full")}) {
        setenv("TALVINE_IMPRIMANTE", appareil.c_str(), 1);
        console.touche(key::right, 2).touche(key::enter);
        EXPECT_FALSE(edite());
        EXPECT_EQ(console.ligne_nette(15), "Imprimante non disponible") << appareil;
    }
}

TEST_F(EditeurCodes, EnregistrementImpossibleGardeFichierEtTable) {
    const std::string avant = octets_codes({"BB"});
    ecrit_fichier("code.gec", avant);
    // Saving goes through this temporary file, so blocking it makes the save fail before code.gec
    // is touched.
    simule_fichier_protege("code.gec.tmp");

    console.touche(key::enter).tape("aa\r").touche(key::left).touche(key::enter);
    // A failed save does not leave the editor: it waits for another key with the added code still
    // in the table, and no temporary file stays behind.
    EXPECT_FALSE(edite());
    EXPECT_EQ(console.ligne_nette(19), "Erreur d'\x82"
                                       "criture : fichier des codes inchang\x82");
    EXPECT_EQ(console.texte(1, 1, 9), "AA       ");
    EXPECT_EQ(console.texte(1, 2, 9), "BB       ");
    EXPECT_EQ(nb_code(), 2);
    EXPECT_EQ(contenu_fichier("code.gec"), avant);
    EXPECT_FALSE(fichier_existe("code.gec.tmp"));

    // The stopped run lost its table, so the code is added again. After the failed save Esc still
    // leaves, and the count returns to the single code on file.
    console.touche(key::enter).tape("aa\r").touche(key::left).touche(key::enter);
    console.touche(key::esc);
    ASSERT_TRUE(edite());
    EXPECT_EQ(nb_code(), 1);
    EXPECT_EQ(contenu_fichier("code.gec"), avant);
}

} // namespace
