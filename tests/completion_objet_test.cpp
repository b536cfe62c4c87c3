// Tab at the label of DEBIT and CREDIT: the labels of the account that begin as the text typed,
// folded, each once, newest first, Tab again for the next; the amount and code of the entry a
// completed label comes from offered next; Tab ignored elsewhere.
#include "compte_base.h"
#include "console.h"
#include "libelle.h"
#include "part1.h"
#include "test_support.h"

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace compte_base;

const std::string OBJET = "Objet (29 Caracts. max.)" + FLECHE;

class CompletionTest : public CompteBase {
  protected:
    void SetUp() override {
        CompteBase::SetUp();
        entree(1, "Boulangerie Paul", TMontant(-4, -50), "601      ");
        entree(2, "BANQUE frais", TMontant(-2, 0), "ALIM     ");
        entree(3, "\x90lectricit\x82  EDF", TMontant(-60, 0), "601      ");
        entree(4, "BOULANGERIE PAUL", TMontant(-5, -20), "ALIM     ");
        entree(5, "Bouquet fleurs", TMontant(-15, 0), "601      ");
    }
    void entree(unsigned jour, const char* libelle, const TMontant& montant, const char* code) {
        Fiche f{};
        f.Date_Op = TDate(jour, 12, 2026);
        f.mode_paiement.type = TYPE_CB;
        std::snprintf(f.libelle, sizeof f.libelle, "%s", libelle);
        f.montant = montant;
        std::snprintf(f.code, sizeof f.code, "%s", code);
        f.Date_Marquage = NON_MARQUEE;
        ajoute_fiche(f);
        ctx.solde_reel += montant;
        ecrit_entete();
    }
    // Keys up to the label: the 8th, by card.
    void jusqua_l_objet() {
        date("8");
        choisit_type(CB);
    }
};

TEST_F(CompletionTest, TabCompletesFromTheNewestLabelOnAndCyclesBackToTheTextTyped) {
    struct Cas {
        const char* tape;
        int tabs;
        const char* montre;
    };
    const Cas cas[] = {
        {"bou", 1, "Bouquet fleurs"},
        {"bou", 2, "BOULANGERIE PAUL"}, // "Boulangerie Paul" is the same label: once
        {"bou", 3, "bou"},
        {"bou", 4, "Bouquet fleurs"},
        {"  BOUL", 1, "BOULANGERIE PAUL"},
        {"electricite e", 1, "\x90lectricit\x82  EDF"}, // accents and blanks folded
        {"b", 3, "BANQUE frais"},
        {"", 1, "Bouquet fleurs"},
        {"xyz", 1, "xyz"}, // no label: the field as it was
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::string(c.tape) + " " + std::to_string(c.tabs));
        jusqua_l_objet();
        console.tape(c.tape).touche(key::tab, c.tabs);
        EXPECT_THROW(debit(&ctx), FinDuScript);
        EXPECT_EQ(console.ligne_nette(18), OBJET + c.montre);
        EXPECT_EQ(console.curseur_x(), static_cast<int>((OBJET + c.montre).size()) + 1);
        EXPECT_EQ(console.curseur_y(), 18);
    }
}

TEST_F(CompletionTest, ACompletedLabelOffersItsEntrysAmountAndCode) {
    jusqua_l_objet();
    console.tape("bou").touche(key::tab, 2).touche(key::enter);
    EXPECT_THROW(debit(&ctx), FinDuScript);
    EXPECT_EQ(console.ligne_nette(19), "D\x82"
                                       "bit " +
                                           FLECHE + "5.20");
    jusqua_l_objet();
    console.tape("bou").touche(key::tab, 2).touche(key::enter, 2);
    EXPECT_THROW(debit(&ctx), FinDuScript);
    EXPECT_EQ(console.ligne_nette(20), "Code compta. (9 Caracts. max.)" + FLECHE + "ALIM");

    jusqua_l_objet();
    console.tape("bou").touche(key::tab, 2).touche(key::enter, 3);
    debit(&ctx);
    EXPECT_EQ(console.touches_restantes(), 0);
    const Fiche f = fiche(6);
    EXPECT_STREQ(f.libelle, "BOULANGERIE PAUL");
    EXPECT_TRUE(meme_montant(f.montant, -5, -20));
    EXPECT_EQ(std::string(f.code, 9), "ALIM     ");

    // A credit is offered the amount without its sign.
    jusqua_l_objet();
    console.tape("elec").touche(key::tab).touche(key::enter);
    EXPECT_THROW(credit(&ctx), FinDuScript);
    EXPECT_EQ(console.ligne_nette(19), "Cr\x82"
                                       "dit " +
                                           FLECHE + "60.00");
}

TEST_F(CompletionTest, ALabelTypedOrChangedAfterTabOffersNothing) {
    struct Cas {
        const char* quoi;
        void (*touches)(ConsoleVirtuelle&);
    };
    const Cas cas[] = {
        {"typed in full", [](ConsoleVirtuelle& c) { c.tape("Bouquet fleurs\r"); }},
        {"changed after Tab",
         [](ConsoleVirtuelle& c) { c.tape("bou").touche(key::tab).tape(" 2\r"); }},
        {"back to the text typed",
         [](ConsoleVirtuelle& c) { c.tape("bou").touche(key::tab, 3).touche(key::enter); }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        jusqua_l_objet();
        c.touches(console);
        EXPECT_THROW(debit(&ctx), FinDuScript);
        EXPECT_EQ(console.ligne_nette(19), "D\x82"
                                           "bit " +
                                               FLECHE.substr(0, 3));
    }
}

TEST_F(CompletionTest, EscAfterTabWritesNothingAndTabIsIgnoredInTheOtherFields) {
    const std::string avant = contenu_fichier(DISQUE);
    jusqua_l_objet();
    console.tape("bou").touche(key::tab).touche(key::esc);
    debit(&ctx);
    EXPECT_EQ(console.touches_restantes(), 0);
    EXPECT_EQ(contenu_fichier(DISQUE), avant);
    zone_de_travail_vide();

    // At the amount and the code, Tab changes nothing.
    jusqua_l_objet();
    console.tape("PAIN\r12").touche(key::tab).tape("\rAL").touche(key::tab).tape("IM\r");
    debit(&ctx);
    EXPECT_EQ(console.touches_restantes(), 0);
    const Fiche f = fiche(6);
    EXPECT_STREQ(f.libelle, "PAIN");
    EXPECT_TRUE(meme_montant(f.montant, -12, 0));
    EXPECT_EQ(std::string(f.code, 9), "ALIM     ");
}

// Labels against texts typed, with blanks before, between and after the words, accents,
// letters of either case and a label of all 29 bytes: Tab shows the newest label whose form
// begins with the typed text's, as forme_comparee gives both forms.
TEST_F(CompletionTest, TheLabelShownIsTheNewestWhoseFoldedFormBeginsAsTheTextTyped) {
    std::vector<std::string> libelles = {"Boulangerie Paul", "BANQUE frais",
                                         "\x90lectricit\x82  EDF", "BOULANGERIE PAUL",
                                         "Bouquet fleurs"};
    struct Cas {
        std::string libelle;
        std::string tape;
    };
    std::vector<Cas> cas = {
        {"  AB  CD  ", "ab c"},
        {"AB", "ab "},
        {"A", "a b"},
        {"X Y", "x  y"},
        {"XY", "x y"},
        {"Q ", "q"},
        {"\x90t\x82  ", "ETE"},
        {"ma\xa4"
         "ana",
         "MAN"},
        {"\xa4"
         "x",
         "\xa5"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZABC", "abcdefghijklmnopqrstuvwxyzabc"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZAB ", "abcdefghijklmnopqrstuvwxyzab"},
    };
    // Random labels and texts from a few letters, blanks and accented letters.
    std::mt19937 alea(29);
    const char lettres[] = {'a', 'A', 'e', 'E', ' ', ' ', '\x82', '\x90', 'n', '\xa4', 'b'};
    const auto au_hasard = [&](std::size_t longueur) {
        std::string t;
        for (std::size_t n = alea() % (longueur + 1); n > 0; --n)
            t.push_back(lettres[alea() % sizeof lettres]);
        return t;
    };
    for (int n = 0; n < 40; ++n)
        cas.push_back({au_hasard(12), au_hasard(4)});
    for (const Cas& c : cas) {
        SCOPED_TRACE("\"" + c.libelle + "\" \"" + c.tape + "\"");
        entree(20, c.libelle.c_str(), TMontant(-1, 0), "601      ");
        libelles.push_back(c.libelle);
        const std::string debut = forme_comparee(c.tape.c_str(), c.tape.size());
        std::string attendu = c.tape;
        for (auto l = libelles.rbegin(); l != libelles.rend(); ++l)
            if (forme_comparee(l->c_str(), l->size()).compare(0, debut.size(), debut) == 0) {
                attendu = *l;
                break;
            }
        attendu.erase(attendu.find_last_not_of(' ') + 1);
        jusqua_l_objet();
        console.tape(c.tape).touche(key::tab);
        EXPECT_THROW(debit(&ctx), FinDuScript);
        std::string objet = OBJET + attendu;
        objet.erase(objet.find_last_not_of(' ') + 1);
        EXPECT_EQ(console.ligne_nette(18), objet);
    }
}

} // namespace
