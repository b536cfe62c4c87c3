// The rules from label to code: the code a label is given (the longest rule text it holds,
// folded, a removed code never), the text a rule learns from a statement label, the file read
// and written back, and the rules screen reached by R from the codes editor.
#include "regles.h"

#include "code.h"
#include "compte_base.h"
#include "console.h"
#include "fichiers.h"
#include "test_support.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class Regles : public compte_base::DossierComptes {
  protected:
    Regles() : DossierComptes({"ALIM", "DIVERS", "ENERGIE", "SANTE"}) {}
    void SetUp() override {
        DossierComptes::SetUp();
        std::snprintf(ctx.nom_fich_code, sizeof ctx.nom_fich_code, "%s", "code.gec");
        ctx.nb_code = 4;
    }
    ctxt ctx{};
};

TEST_F(Regles, TheLongestRuleTextInTheLabelGivesTheCode) {
    ecrit_fichier("regles.txt", "carrefour\tALIM\r\n"
                                "CB CARREFOUR MARKET\tDIVERS\r\n"
                                "Electricit\x82\tENERGIE\r\n"
                                "pharmacie du centre\tRETIRE\r\n"
                                "pharmacie\tSANTE\r\n"
                                "sans tabulation\r\n"
                                "\tALIM\r\n");
    const struct {
        const char* libelle;
        const char* code;
    } cas[] = {
        {"CB CARREFOUR MARKET 12/12", "DIVERS"},
        {"cb  carrefour   city", "ALIM"},
        {"PRLV \x90LECTRICIT\x90 DE FRANCE", "ENERGIE"},
        {"CB PHARMACIE DU CENTRE", "SANTE"}, // the longer rule's code is no longer a code
        {"VIR SALAIRE", ""},
        {"SANS TABULATION", ""},
        {"", ""},
    };
    for (const auto& c : cas)
        EXPECT_EQ(code_de_regle(ctx, c.libelle), c.code) << c.libelle;
    char code[LONG_CODE + 1];
    EXPECT_STREQ(code_offert(ctx, "CB carrefour", code), "ALIM");
    EXPECT_EQ(code_offert(ctx, "VIR SALAIRE", code), nullptr);
}

TEST_F(Regles, ARuleLearntKeepsTheWordsBeforeTheFirstNumber) {
    const struct {
        const char* libelle;
        const char* texte;
    } cas[] = {
        {"CB CARREFOUR 14/12", "CB CARREFOUR"},
        {"PRLV SEPA EDF", "PRLV SEPA EDF"},
        {"12345 VIREMENT 01/12", "12345 VIREMENT"},
        {"CB  LIBRAIRIE 4970 CARTE", "CB LIBRAIRIE"},
        {"", ""},
    };
    for (const auto& c : cas)
        EXPECT_EQ(texte_de_regle(c.libelle), c.texte) << c.libelle;
}

// A rule of the same folded text is replaced, at the end; a new file is its owner's only.
TEST_F(Regles, ARuleKeptReplacesOneOfTheSameText) {
    ASSERT_TRUE(retiens_regle(ctx, "CB CARREFOUR", "ALIM"));
    ASSERT_TRUE(retiens_regle(ctx, "EDF", "ENERGIE"));
    ASSERT_TRUE(retiens_regle(ctx, "cb  carrefour", "DIVERS   "));
    EXPECT_EQ(contenu_fichier("regles.txt"), "EDF\tENERGIE\r\ncb  carrefour\tDIVERS\r\n");
    EXPECT_EQ(fs::status("regles.txt").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    std::vector<Regle> regles;
    ASSERT_TRUE(lit_regles("regles.txt", regles));
    ASSERT_EQ(regles.size(), 2u);
    EXPECT_EQ(regles[1].texte, "cb  carrefour");
    EXPECT_EQ(regles[1].code, "DIVERS");

    // A file that cannot be written is left as it was.
    simule_panne_ecriture(1, true);
    EXPECT_FALSE(retiens_regle(ctx, "X", "ALIM"));
    simule_panne_ecriture(0, false);
    EXPECT_EQ(contenu_fichier("regles.txt"), "EDF\tENERGIE\r\ncb  carrefour\tDIVERS\r\n");
    EXPECT_EQ(nom_pres_des_codes("compte\\code.gec", "regles.txt"), "compte\\regles.txt");
    EXPECT_EQ(nom_pres_des_codes("code.gec", "regles.txt"), "regles.txt");
}

// R at the codes editor's menu: the rules listed, a removed code said; AJOUT writes at once,
// SUPPRESSION by number; RETOUR MENU gives the editor back.
TEST_F(Regles, TheRulesScreenFromTheCodesEditor) {
    ecrit_fichier("regles.txt", "pharmacie\tRETIRE\r\n");
    console.touche('r');
    console.touche(key::enter); // AJOUT
    console.tape("boulangerie").touche(key::enter).tape("alim").touche(key::enter);
    EXPECT_THROW(edite_code(&ctx), FinDuScript);
    EXPECT_EQ(console.ligne_nette(3).substr(0, 15), "   1  pharmacie");
    EXPECT_NE(console.ligne_nette(3).find("RETIRE     code supprim\x82, jamais propos\x82"),
              std::string::npos);
    EXPECT_EQ(console.ligne_nette(4).substr(0, 17), "   2  boulangerie");
    EXPECT_EQ(contenu_fichier("regles.txt"), "pharmacie\tRETIRE\r\nboulangerie\tALIM\r\n");

    console.touche('R');
    console.touche(key::right).touche(key::enter).tape("1").touche(key::enter); // SUPPRESSION
    console.touche(key::left, 2).touche(key::enter);                            // RETOUR MENU
    EXPECT_THROW(edite_code(&ctx), FinDuScript);
    EXPECT_EQ(contenu_fichier("regles.txt"), "boulangerie\tALIM\r\n");
    EXPECT_EQ(console.ligne_nette(16), "AJOUT               MODIFICATION");
    EXPECT_EQ(console.texte(10, 25, 25), "Edition des Codes Compta.");
}

} // namespace
