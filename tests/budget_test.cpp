// Budgets in BILAN: set, changed and removed with B (the budgets file's bytes), the months a
// period touches, the codes over budget, and a damaged or unwritable budgets file.
#include "budget.h"
#include "compte_fixture.h"
#include "fichiers.h"
#include "montants_tapes.h"
#include "somme.h"
#include "verrou.h"

#include <functional>
#include <utility>

#include <sstream>

using namespace compte_test;

namespace {

// A bare name, found in the current folder: the budgets file stands beside the codes file, which
// has no folder in its name here.
const char BUDGETS[] = "budget.txt";

// The code is padded with blanks to nine characters, as in the budgets file.
Fiche en(const TDate& date, const char* code, std::int32_t francs, int centimes) {
    Fiche f = entree(date, "BUDGET", TMontant(francs, centimes));
    std::snprintf(f.code, sizeof f.code, "%-9s", code);
    return f;
}

class Budgets : public CompteTest {
  protected:
    void SetUp() override {
        // The base class goes first: what follows writes a file, changes ctx and adds entries.
        CompteTest::SetUp();
        ecrit_fichier("code.gec", octets_codes({"601", "ALIM", "LOYER"}));
        ctx.nb_code = 3;
        // The only entry outside December. It counts when a test moves the start of the period
        // back to November 20.
        ajoute(en(TDate(20, 11, 2026), "LOYER", -650, 0));
        ajoute(en(TDate(1, 12, 2026), "ALIM", -150, 0));
        ajoute(en(TDate(2, 12, 2026), "ALIM", 100, 0)); // credits are not subtracted
        ajoute(en(TDate(3, 12, 2026), "LOYER", -650, 0));
    }
    void periode(const std::string& du, const std::string& au) {
        for (const std::string& d : {du, au})
            date(d.substr(0, 2), d.substr(3, 2), d.substr(6));
    }
    void montre() { EXPECT_THROW(bilan(&ctx), FinDuScript) << ecran.capture(); }
    // BILAN of December, `lignes` Down from the first line, B, then `touches`.
    void budget_de(int lignes, const std::vector<int>& touches) {
        // B acts on the marked line, so `lignes` is 0 for ALIM and 1 for LOYER. When `touches`
        // ends in the middle of a question, that question is left on the screen for the test to
        // read.
        periode("01/12/2026", "10/12/2026");
        ecran.touche(key::down, lignes).tape("B");
        for (int t : touches)
            ecran.touche(t);
        montre();
    }
    static std::vector<int> tape(const std::string& texte) {
        // The field opens with a value already in it, such as the present budget; it is cleared
        // first, or the typed text would mix with it.
        std::vector<int> t = {key::ctrl_del};
        for (char c : texte)
            t.push_back(static_cast<unsigned char>(c));
        t.push_back(key::enter);
        return t;
    }
    std::vector<std::string> mots(int y) const {
        // The first column is the mark's and is dropped, so word 0 is the code.
        std::istringstream in(ecran.ligne(y).substr(1));
        std::vector<std::string> m;
        for (std::string w; in >> w;)
            m.push_back(w);
        return m;
    }
    // The attribute of every cell of line y, when they are all the same; -1 when not.
    int attribut_ligne(int y) const {
        // Compares every cell with the first, so a highlight that stops short of the screen's edge
        // gives -1.
        const int a = ecran.attribut(1, y);
        for (int x = 2; x <= CONSOLE_COLONNES; ++x)
            if (ecran.attribut(x, y) != a) return -1;
        return a;
    }
};

} // namespace

TEST_F(Budgets, SetChangedAndRemovedWithB) {
    budget_de(0, tape("100"));
    // A line is the code on nine columns, a blank, then the amount with two decimals.
    EXPECT_EQ(contenu_fichier(BUDGETS), "ALIM      100.00\n");
    EXPECT_EQ(ecran.ligne_nette(21), "Budget enregistr\x82");
    // The budgets view after it: the budget, what was spent, the share used.
    EXPECT_EQ(mots(1),
              (std::vector<std::string>{"CODE", "BUDGET", "DEPENSE", "PART", "BUDGET", "UTILISE"}));
    // 150.00 spent of 100.00 is 150 %, but the bar stops at its 40 cells. The credit of 100.00
    // does not reduce what was spent.
    EXPECT_EQ(mots(3), (std::vector<std::string>{"ALIM", "100.00", "150.00", "150", "%",
                                                 std::string(40, '\xdb')}));

    // One decimal typed, two written. The other code's line is kept, and the lines stay in the
    // order of codes.
    budget_de(1, tape("1200.5"));
    EXPECT_EQ(contenu_fichier(BUDGETS), "ALIM      100.00\nLOYER     1200.50\n");
    // The budget offered is the one set.
    budget_de(0, {});
    EXPECT_EQ(ecran.ligne_nette(17),
              "Budget mensuel de ALIM      (vide : aucun) " + FLECHE + "100.00");
    budget_de(0, tape("75.25"));
    EXPECT_EQ(contenu_fichier(BUDGETS), "ALIM      75.25\nLOYER     1200.50\n");
    // An empty answer removes it; the last one removed leaves an empty file.
    budget_de(0, {key::ctrl_del, key::enter});
    EXPECT_EQ(contenu_fichier(BUDGETS), "LOYER     1200.50\n");
    budget_de(1, {key::ctrl_del, key::enter});
    EXPECT_EQ(contenu_fichier(BUDGETS), "");
    // Esc changes nothing; an amount of 0 or less is asked again.
    budget_de(0, {key::esc});
    budget_de(0, tape("0"));
    EXPECT_EQ(ecran.ligne_nette(18), "Un budget est un montant sup\x82rieur \x85 0.00");
    budget_de(0, tape("-5"));
    EXPECT_EQ(ecran.ligne_nette(18), "Un budget est un montant sup\x82rieur \x85 0.00");
    EXPECT_EQ(contenu_fichier(BUDGETS), "");
}

// Each typed form of the table as a budget: written with its value, or refused under the
// message with the file left as it was.
TEST_F(Budgets, TypedAmountsWithTheirSeparators) {
    for (const montants_tapes::Montant_tape& c : montants_tapes::CAS) {
        if (c.centimes < 0) continue; // a budget is more than 0.00, told apart above
        SCOPED_TRACE(c.tape);
        ecrit_fichier(BUDGETS, "");
        budget_de(0, tape(c.tape));
        if (c.lisible) {
            EXPECT_EQ(contenu_fichier(BUDGETS), "ALIM      " + texte_centimes(c.centimes) + "\n");
        } else {
            EXPECT_EQ(ecran.ligne_nette(18), "Montant incorrect : deux d\x82"
                                             "cimales au plus, milliers par groupes de trois");
            EXPECT_EQ(contenu_fichier(BUDGETS), "");
        }
    }
}

// The budget offered (100.00) is replaced by the amount typed over it; a deleting key first
// edits it.
TEST_F(Budgets, TheBudgetOfferedIsTypedOverOrEdited) {
    const struct {
        const char* quoi;
        std::vector<int> touches;
        const char* octets;
    } cas[] = {
        {"typed over", {'5', '0', key::enter}, "ALIM      50.00\n"},
        {"Backspace first", {key::end, key::backspace, '5', key::enter}, "ALIM      100.05\n"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.quoi);
        ecrit_fichier(BUDGETS, "ALIM      100.00\n");
        budget_de(0, c.touches);
        EXPECT_EQ(contenu_fichier(BUDGETS), c.octets);
    }
}

TEST_F(Budgets, ThePeriodsMonthsMultiplyTheBudget) {
    ecrit_fichier(BUDGETS, "ALIM      100.00\nLOYER     1000.00\n");
    struct Cas {
        const char* du;
        const char* au;
        const char* budget_alim;
        const char* mois;
    };
    const Cas cas[] = {
        {"01/12/2026", "10/12/2026", "100.00", "Budgets sur 1 mois"},
        {"15/11/2026", "10/12/2026", "200.00", "Budgets sur 2 mois"},
        {"30/11/2026", "01/12/2026", "200.00", "Budgets sur 2 mois"},
        {"15/12/2025", "10/12/2026", "1300.00", "Budgets sur 13 mois"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.du + std::string(" ") + c.au);
        periode(c.du, c.au);
        ecran.touche(key::tab);
        montre();
        EXPECT_EQ(mots(3)[1], c.budget_alim) << ecran.capture();
        EXPECT_EQ(ecran.ligne_nette(17), c.mois);
    }
    // Tab goes on to the months, then back to the amounts.
    periode("01/12/2026", "10/12/2026");
    ecran.touche(key::tab, 3);
    montre();
    EXPECT_EQ(mots(1)[2], "CREDITS");
}

TEST_F(Budgets, CodesOverBudgetAreHighlighted) {
    ecrit_fichier(BUDGETS, "ALIM      100.00\nLOYER     1000.00\n");
    periode("01/12/2026", "10/12/2026");
    ecran.touche(key::tab);
    montre();
    // 601 has no entry and no budget in December; ALIM spent 150.00 of 100.00; LOYER 650.00 of
    // 1000.00.
    EXPECT_EQ(mots(3)[0], "ALIM");
    EXPECT_EQ(attribut_ligne(3), ATTR_SURBRILLANCE);
    EXPECT_EQ(mots(4), (std::vector<std::string>{"LOYER", "1000.00", "650.00", "65", "%",
                                                 std::string(26, '\xdb')}));
    EXPECT_EQ(attribut_ligne(4), ATTR_NORMAL);
    EXPECT_EQ(mots(14), (std::vector<std::string>{"TOTAL", "1100.00", "800.00", "72", "%"}));
    // Over two months ALIM is within its budget.
    periode("20/11/2026", "10/12/2026");
    ecran.touche(key::tab);
    montre();
    EXPECT_EQ(mots(3)[0], "ALIM");
    EXPECT_EQ(attribut_ligne(3), ATTR_NORMAL);
    EXPECT_EQ(mots(4)[2], "1300.00");
    EXPECT_EQ(attribut_ligne(4), ATTR_NORMAL);
    // Spending exactly the budget is not over it.
    ecrit_fichier(BUDGETS, "ALIM      150.00\n");
    periode("01/12/2026", "10/12/2026");
    ecran.touche(key::tab);
    montre();
    EXPECT_EQ(mots(3)[0], "ALIM");
    EXPECT_EQ(attribut_ligne(3), ATTR_NORMAL);
}

TEST_F(Budgets, ADamagedFileIsRefusedAndReplacedOnlyWhenAsked) {
    // A word where the amount should be: the file cannot be read as budgets.
    const std::string abime = "ALIM      cent\n";
    ecrit_fichier(BUDGETS, abime);
    periode("01/12/2026", "10/12/2026");
    ecran.touche(key::tab);
    montre();
    EXPECT_EQ(ecran.ligne_nette(20), "Fichier des budgets endommag\x82 : budgets non lus");
    // The view still shows what was spent, but no budget and no share, so the line has two words
    // only.
    EXPECT_EQ(mots(3), (std::vector<std::string>{"ALIM", "150.00"}));

    // Refusing, Esc and leaving the question unanswered all have to keep the damaged bytes, since
    // the user may still want to mend them by hand.
    budget_de(0, tape("N"));
    EXPECT_EQ(contenu_fichier(BUDGETS), abime);
    budget_de(0, {key::esc});
    EXPECT_EQ(contenu_fichier(BUDGETS), abime);
    budget_de(0, {});
    EXPECT_EQ(ecran.ligne_nette(17),
              "Fichier des budgets endommag\x82 : le remplacer (O/N) " + FLECHE + "N");
    // The yes to the replacement comes first, then the budget itself. The new file holds ALIM's
    // line alone, with nothing taken from the damaged one.
    std::vector<int> touches = tape("O");
    for (int t : tape("90"))
        touches.push_back(t);
    budget_de(0, touches);
    EXPECT_EQ(contenu_fichier(BUDGETS), "ALIM      90.00\n");
    EXPECT_EQ(ecran.ligne_nette(20), "");
}

TEST_F(Budgets, AFileThatCannotBeWrittenKeepsItsBytes) {
    ecrit_fichier(BUDGETS, "LOYER     10.00\n");
    // The failure is switched on for this one run and off again before the checks.
    simule_panne_ecriture(1, true);
    budget_de(0, tape("100"));
    simule_panne_ecriture(0, false);
    EXPECT_EQ(ecran.ligne_nette(21), "Budget non enregistr\x82 : \x82"
                                     "criture impossible dans le fichier");
    EXPECT_EQ(contenu_fichier(BUDGETS), "LOYER     10.00\n");
    // The temporary file must go as well, and the budgets file keep its former contents.
    EXPECT_FALSE(fichier_existe("budget.txt.tmp"));
}

// A budgets file that is a link is never written through, a link left at its temporary name
// goes before B writes, and a file of 5 GB is refused by its size as damaged, before it is read.
TEST_F(Budgets, NoBudgetsFileIsWrittenThroughALinkOrReadWhenHuge) {
    struct Cas {
        const char* quoi;
        void (*pose)();
        const char* message; // line 21 after B and 100; null: the budgets view only
        const char* budgets; // budget.txt's bytes after, "" for a link left as it was
    };
    const Cas cas[] = {
        {"a dangling link at the temporary name",
         [] { std::filesystem::create_symlink("dehors/vole", "budget.txt.tmp"); },
         "Budget enregistr\x82", "ALIM      100.00\n"},
        {"the temporary name linked to a file",
         [] { std::filesystem::create_symlink("dehors/cible", "budget.txt.tmp"); },
         "Budget enregistr\x82", "ALIM      100.00\n"},
        {"the budgets file a link to a file",
         [] { std::filesystem::create_symlink("dehors/cible", BUDGETS); },
         "Fichier des budgets refus\x82 : c'est un lien symbolique", ""},
        {"a budgets file of 5 GB",
         [] {
             ecrit_fichier(BUDGETS, "ALIM      100.00\n");
             std::filesystem::resize_file(BUDGETS, 5ULL << 30);
         },
         nullptr, nullptr},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        for (const char* nom : {BUDGETS, "budget.txt.tmp"})
            std::filesystem::remove(nom);
        std::filesystem::remove_all("dehors");
        std::filesystem::create_directory("dehors");
        ecrit_fichier("dehors/cible", "CIBLE");
        c.pose();
        const auto dehors = arbre_de("dehors");
        if (c.message == nullptr) {
            periode("01/12/2026", "10/12/2026");
            ecran.touche(key::tab);
            montre();
            EXPECT_EQ(ecran.ligne_nette(20), "Fichier des budgets endommag\x82 : budgets non lus");
            EXPECT_EQ(std::filesystem::file_size(BUDGETS), 5ULL << 30);
            continue;
        }
        budget_de(0, tape("100"));
        EXPECT_EQ(ecran.ligne_nette(21), c.message);
        EXPECT_EQ(arbre_de("dehors"), dehors);
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status("budget.txt.tmp")));
        if (*c.budgets == '\0') {
            EXPECT_TRUE(std::filesystem::is_symlink(BUDGETS));
        } else {
            EXPECT_FALSE(std::filesystem::is_symlink(BUDGETS));
            EXPECT_EQ(contenu_fichier(BUDGETS), c.budgets);
        }
    }
}

// Another talvine, on another account of the folder, changes the budgets while this one shows
// BILAN: `avant_b` plays its part as the key B is read, after BILAN has read the budgets.
class BudgetsDeDeuxProgrammes : public Budgets {
  protected:
    class Console : public ConsoleVirtuelle {
      public:
        std::function<void()> avant_b;
        // The key is taken first and handed to BILAN last, so `avant_b` runs after BILAN has shown
        // its screen but before it acts on B.
        int lire_touche(const Ecran& e) override {
            const int touche = ConsoleVirtuelle::lire_touche(e);
            // The exchange empties `avant_b` before calling it, so it runs once even if B is read
            // again.
            if (touche == 'B' && avant_b) std::exchange(avant_b, nullptr)();
            return touche;
        }
    };
    // The keys the fixture types and those typed straight into `autre` must reach the same
    // console, in order; otherwise the hook would never see B.
    ConsoleVirtuelle& clavier() override { return autre; }
    // B on ALIM, the first line of December's BILAN, then a budget of 100.00.
    void b_sur_alim() {
        periode("01/12/2026", "10/12/2026");
        autre.tape("B");
        reponse("100");
        EXPECT_THROW(bilan(&ctx), FinDuScript) << autre.capture();
    }
    Console autre;
};

// LOYER's line appears after BILAN has read the budgets. Saving the list read at the start would
// lose it, so the budgets must be read again when B changes them.
TEST_F(BudgetsDeDeuxProgrammes, ABudgetTheOtherSetMeanwhileIsKept) {
    autre.avant_b = [] { ecrit_fichier(BUDGETS, "LOYER     500.00\n"); };
    b_sur_alim();
    EXPECT_EQ(contenu_fichier(BUDGETS), "ALIM      100.00\nLOYER     500.00\n");
    EXPECT_EQ(autre.ligne_nette(21), "Budget enregistr\x82");
}

TEST_F(BudgetsDeDeuxProgrammes, WhileTheOtherWritesThemBIsRefused) {
    // Declared outside the lambda so that it lives until the end of the test: the lock is still
    // held when B tries to write.
    Verrou ailleurs;
    autre.avant_b = [&] { ASSERT_EQ(ailleurs.prend(BUDGETS), Verrou::Prise::prise); };
    b_sur_alim();
    EXPECT_EQ(autre.ligne_nette(21), "Budgets modifi\x82s par un autre programme : r\x82"
                                     "essayez plus tard");
    // The refusal comes before any write, so not even an empty budgets file is made.
    EXPECT_FALSE(fichier_existe(BUDGETS));
}

// These tests need a folder for their files but no account or screen.
class FichierBudgets : public DossierTemporaire {};

TEST_F(FichierBudgets, OnlyAFileWrittenAsHereIsRead) {
    struct Cas {
        const char* nom;
        std::string octets;
    };
    const Cas endommages[] = {
        {"amount not a number", "ALIM      abc\n"},
        {"no blank after the code", "ALIM     X100.00\n"},
        {"code in lower case", "alim      100.00\n"},
        {"no line feed at the end", "ALIM      100.00"},
        {"CR LF line end", "ALIM      100.00\r\n"},
        {"amount of 0", "ALIM      0.00\n"},
        {"negative amount", "ALIM      -5.00\n"},
        {"one decimal", "ALIM      100.0\n"},
        {"no decimals", "ALIM      100\n"},
        {"a leading zero", "ALIM      050.00\n"},
        {"a leading zero below ten francs", "ALIM      05.00\n"},
        {"more francs than an amount", "ALIM      2147483648.00\n"},
        {"codes out of order", "ZZZ       1.00\nALIM      1.00\n"},
        {"a code twice", "ALIM      1.00\nALIM      2.00\n"},
        {"an empty line", "ALIM      1.00\n\n"},
        {"a short line", "ALIM\n"},
        {"a control byte in the code", std::string("AL\x01M      1.00\n")},
        {"a NUL in the code", std::string("AL\0M      1.00\n", 15)},
    };
    std::vector<Budget> lus;
    for (const Cas& c : endommages) {
        SCOPED_TRACE(c.nom);
        ecrit_fichier("budgets-test", c.octets);
        lus.push_back(Budget{"X", 1});
        EXPECT_EQ(Lecture_budgets("budgets-test", lus), EtatBudgets::endommage);
        EXPECT_TRUE(lus.empty());
    }
    std::remove("budgets-test");
    EXPECT_EQ(Lecture_budgets("budgets-test", lus), EtatBudgets::lus);
    EXPECT_TRUE(lus.empty());

    const std::string bons = "601       0.01\nALIM      2147483647.99\nMY CODE   12.50\n"
                             "\x90TE       3.00\n";
    ecrit_fichier("budgets-test", bons);
    ASSERT_EQ(Lecture_budgets("budgets-test", lus), EtatBudgets::lus);
    ASSERT_EQ(lus.size(), 4u);
    EXPECT_STREQ(lus[1].code, "ALIM     ");
    EXPECT_EQ(lus[1].centimes, BUDGET_MAX);
    EXPECT_EQ(octets_budgets({lus[3], lus[2], lus[1], lus[0]}), bons);
    std::remove("budgets-test");

    EXPECT_EQ(nom_fichier_budgets("code.gec"), "budget.txt");
    EXPECT_EQ(nom_fichier_budgets("donnees/code.gec"), "donnees/budget.txt");
    EXPECT_EQ(nom_fichier_budgets("C:\\TALVINE\\CODE.GEC"), "C:\\TALVINE\\budget.txt");
}
