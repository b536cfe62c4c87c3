// Date entry field by field on lines 17-19, and the blanking of the screen zones.
#include "fct_base.h"

#include "test_support.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Two 0xCD bytes are double horizontal bars in code page 437. The trailing blank belongs to the
// prompt, so the answer starts right behind it.
const std::string FLECHE = "\xcd\xcd> ";
const std::string JOUR = "Jour (2 caract. max.) " + FLECHE;
const std::string MOIS = "Mois (2 caract. max.) " + FLECHE;
// The literal is split because a hex escape takes every hex digit that follows: unsplit, the "e"
// would be read as part of \x82.
const std::string ANNEE = "Ann\x82"
                          "e (4 caract. max.) " +
                          FLECHE;

class SaisieDate : public DossierTemporaire {
  protected:
    // Every test starts from 7 March 1995 as working date, which supplies the defaults 07, 03 and
    // 1995.
    void SetUp() override {
        DossierTemporaire::SetUp();
        textattr(ATTR_NORMAL);
        contexte.date_sys = TDate(7, 3, 1995);
    }

    // One answer per field: "" takes the default, any other text replaces it.
    void repond(std::initializer_list<std::string> reponses) {
        // The keys are only queued here, so this must run before Saisie_date reads them. Ctrl+Del
        // wipes the default from the cursor on, then the text is typed. {"15", "", "1996"} thus
        // becomes Ctrl+Del, 15, Enter, then Enter alone, then Ctrl+Del, 1996, Enter.
        for (const std::string& r : reponses) {
            if (!r.empty()) console.touche(key::ctrl_del).tape(r);
            console.touche(key::enter);
        }
    }

    // The working date, copied out of the packed context.
    TDate date_sys() const { return contexte.date_sys; }

    ctxt contexte{};
    // Differs from the working date and from every expected result, so a call that leaves it alone
    // can be told from one that fills it.
    TDate date = TDate(1, 1, 2000);
};

TEST_F(SaisieDate, EnterThreeTimesKeepsTheWorkingDate) {
    console.touche(key::enter, 3);
    EXPECT_EQ(Saisie_date(&contexte, date, 0), 0);
    EXPECT_EQ(date, TDate(7, 3, 1995));
    EXPECT_EQ(date_sys(), TDate(7, 3, 1995));
    EXPECT_EQ(console.ligne_nette(17), JOUR + "07");
    EXPECT_EQ(console.ligne_nette(18), MOIS + "03");
    EXPECT_EQ(console.ligne_nette(19), ANNEE + "1995");
    // The lines just above and below the three fields must stay blank.
    EXPECT_EQ(console.ligne_nette(16), "");
    EXPECT_EQ(console.ligne_nette(20), "");
}

// Each part offered (07, 03, 1995) is replaced by what is typed over it; a movement or
// deleting key first edits it.
TEST_F(SaisieDate, EachPartOfferedIsTypedOverOrEdited) {
    using namespace key;
    const struct {
        const char* quoi;
        std::vector<int> touches; // each part ends with Enter
        TDate attendue;
    } cas[] = {
        {"typed over", {'9', enter, '4', enter, '2', '0', '2', '7', enter}, TDate(9, 4, 2027)},
        {"edited",
         {end, backspace, '8', enter, right, del, '1', enter, end, backspace, '6', enter},
         TDate(8, 1, 1996)},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.quoi);
        contexte.date_sys = TDate(7, 3, 1995);
        for (int t : c.touches)
            console.touche(t);
        EXPECT_EQ(Saisie_date(&contexte, date, 0), 0);
        EXPECT_EQ(date, c.attendue);
        EXPECT_EQ(console.touches_restantes(), 0);
    }
}

TEST_F(SaisieDate, WithoutAContextTodayIsTheDefault) {
    console.touche(key::enter, 3);
    EXPECT_EQ(Saisie_date(nullptr, date, 0), 0);
    // The test environment's current day is 22 December 2026; with no context the defaults come
    // from it.
    EXPECT_EQ(date, TDate(22, 12, 2026));
    EXPECT_EQ(console.ligne_nette(17), JOUR + "22");
    EXPECT_EQ(console.ligne_nette(18), MOIS + "12");
    EXPECT_EQ(console.ligne_nette(19), ANNEE + "2026");
}

TEST_F(SaisieDate, TheAcceptedDateBecomesTheNextDefault) {
    repond({"15", "", "1996"});
    ASSERT_EQ(Saisie_date(&contexte, date, 0), 0);
    EXPECT_EQ(date, TDate(15, 3, 1996));
    EXPECT_EQ(date_sys(), TDate(15, 3, 1996));

    console.touche(key::enter, 3);
    // A fresh variable, so the second result can only come from the date the first call stored in
    // the context.
    TDate seconde;
    ASSERT_EQ(Saisie_date(&contexte, seconde, 0), 0);
    EXPECT_EQ(seconde, TDate(15, 3, 1996));
    EXPECT_EQ(console.ligne_nette(17), JOUR + "15");
    EXPECT_EQ(console.ligne_nette(19), ANNEE + "1996");
}

// A wrong answer asks that field again, and only that one: what follows in the script
// would give another date if an earlier field were asked again.
TEST_F(SaisieDate, AWrongAnswerAsksThatFieldAgain) {
    struct Cas {
        const char* quoi;
        std::initializer_list<std::string> reponses;
        TDate attendu;
    };
    const Cas cas[] = {
        {"day 32", {"32", "10", "", ""}, TDate(10, 3, 1995)},
        {"day 0", {"0", "10", "", ""}, TDate(10, 3, 1995)},
        {"day without digits", {"x", "10", "", ""}, TDate(10, 3, 1995)},
        {"a blank day", {" ", "10", "", ""}, TDate(10, 3, 1995)},
        {"day with a sign", {"+9", "", ""}, TDate(9, 3, 1995)},
        {"day with a blank before", {" 9", "", ""}, TDate(9, 3, 1995)},
        {"day -1", {"-1", "10", "", ""}, TDate(10, 3, 1995)},
        {"month 13", {"10", "13", "04", ""}, TDate(10, 4, 1995)},
        {"month 0", {"10", "0", "11", ""}, TDate(10, 11, 1995)},
        {"year 1899", {"", "", "1899", "2000"}, TDate(7, 3, 2000)},
        {"year 2101", {"", "", "2101", "2100"}, TDate(7, 3, 2100)},
        {"year 1900 is accepted", {"", "", "1900"}, TDate(7, 3, 1900)},
        {"year 95 is 1995", {"", "", "95"}, TDate(7, 3, 1995)},
        {"year 27 is 2027", {"", "", "27"}, TDate(7, 3, 2027)},
        {"year 68 is 2068", {"", "", "68"}, TDate(7, 3, 2068)},
        {"year 69 is 1969", {"", "", "69"}, TDate(7, 3, 1969)},
        {"year 00 is 2000", {"", "", "00"}, TDate(7, 3, 2000)},
        {"year 5 is 2005", {"", "", " 5 "}, TDate(7, 3, 2005)},
        {"year 995 is below 1900", {"", "", "995", "1996"}, TDate(7, 3, 1996)},
        {"digits then text", {"1a", "", ""}, TDate(1, 3, 1995)},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.quoi);
        contexte.date_sys = TDate(7, 3, 1995);
        repond(k.reponses);
        EXPECT_EQ(Saisie_date(&contexte, date, 0), 0);
        EXPECT_EQ(date, k.attendu);
        EXPECT_EQ(date_sys(), k.attendu);
        EXPECT_EQ(console.touches_restantes(), 0);
    }
}

// 31 April passes each field but is no date: said on line 21, the day asked again with its
// old default, the month and year just typed offered on their lines; the message goes once a
// date is taken.
TEST_F(SaisieDate, ThirtyFirstOfAprilIsRefusedWhole) {
    repond({"31", "04", ""});
    EXPECT_THROW(Saisie_date(&contexte, date, 0), FinDuScript);
    EXPECT_EQ(console.ligne_nette(21), "Date impossible : 31/04/1995");
    EXPECT_EQ(console.ligne_nette(17), JOUR + "07");
    EXPECT_EQ(console.ligne_nette(18), MOIS + "04");
    EXPECT_EQ(console.ligne_nette(19), ANNEE + "1995");
    EXPECT_EQ(console.curseur_x(), static_cast<int>(JOUR.size()) + 1);
    EXPECT_EQ(console.curseur_y(), 17);
    EXPECT_EQ(date_sys(), TDate(7, 3, 1995));

    repond({"31", "04", "", "30", "", ""});
    EXPECT_EQ(Saisie_date(&contexte, date, 0), 0);
    EXPECT_EQ(date, TDate(30, 4, 1995));
    EXPECT_EQ(console.ligne_nette(21), "");
}

// 29 February of a common year, its year typed with two digits: the message gives the year
// whole, and Enter twice after the new day takes February 2027, not the working month.
TEST_F(SaisieDate, TheTwentyNinthOfFebruaryOfACommonYear) {
    repond({"29", "2", "27"});
    EXPECT_THROW(Saisie_date(&contexte, date, 0), FinDuScript);
    EXPECT_EQ(console.ligne_nette(21), "Date impossible : 29/02/2027");
    EXPECT_EQ(console.ligne_nette(18), MOIS + "02");
    EXPECT_EQ(console.ligne_nette(19), ANNEE + "2027");

    repond({"29", "2", "27", "28", "", ""});
    EXPECT_EQ(Saisie_date(&contexte, date, 0), 0);
    EXPECT_EQ(date, TDate(28, 2, 2027));
    EXPECT_EQ(console.touches_restantes(), 0);
}

// A year of two digits is shown whole on its line once read.
TEST_F(SaisieDate, ATwoDigitYearIsShownWhole) {
    repond({"", "", "27"});
    EXPECT_EQ(Saisie_date(&contexte, date, 0), 0);
    EXPECT_EQ(console.ligne_nette(19), ANNEE + "2027");
}

TEST_F(SaisieDate, EscInAnyFieldChangesNothing) {
    // Zero, one and two answers before Esc put it in the day, month and year field in turn.
    const std::initializer_list<std::string> avant_esc[] = {{}, {""}, {"12", "04"}};
    for (const auto& reponses : avant_esc) {
        SCOPED_TRACE(reponses.size());
        repond(reponses);
        console.touche(key::esc);
        EXPECT_EQ(Saisie_date(&contexte, date, 0), -2);
        EXPECT_EQ(date, TDate(1, 1, 2000));
        EXPECT_EQ(date_sys(), TDate(7, 3, 1995));
        EXPECT_EQ(console.touches_restantes(), 0);
    }
}

TEST_F(SaisieDate, AltEnterIsTheAlternativeAnswerInTheDayFieldOnly) {
    console.touche(key::alt_enter);
    EXPECT_EQ(Saisie_date(&contexte, date, 1), -1);
    EXPECT_EQ(date, TDate(1, 1, 2000));
    EXPECT_EQ(date_sys(), TDate(7, 3, 1995));

    repond({"12"});
    // The day is already answered, so these two land in the month and year fields, where they act
    // as Enter despite mode 1.
    console.touche(key::alt_enter).touche(key::alt_enter);
    EXPECT_EQ(Saisie_date(&contexte, date, 1), 0);
    EXPECT_EQ(date, TDate(12, 3, 1995));

    // With mode 0 it is Enter in the day field too.
    console.touche(key::alt_enter, 3);
    EXPECT_EQ(Saisie_date(&contexte, date, 0), 0);
    EXPECT_EQ(date, TDate(12, 3, 1995));
}

class ZonesEcran : public DossierTemporaire {
  protected:
    void SetUp() override {
        DossierTemporaire::SetUp();
        textattr(ATTR_NORMAL);
        for (int y = 1; y <= 24; ++y) {
            gotoxy(1, y);
            cprintf("%s", std::string(80, '#').c_str());
        }
        // Only 79 characters here: one in the last column of the last line would scroll the screen
        // and shift the whole pattern.
        gotoxy(1, 25);
        cprintf("%s", std::string(79, '#').c_str());
    }
    // Lines premiere to derniere must be blank in the normal attribute, all others still filled,
    // and the cursor at the start of the last blanked line.
    void verifie(int premiere, int derniere) {
        for (int y = 1; y <= 25; ++y) {
            SCOPED_TRACE(y);
            const bool effacee = y >= premiere && y <= derniere;
            EXPECT_EQ(console.ligne_nette(y), effacee ? "" : std::string(y == 25 ? 79 : 80, '#'));
            if (effacee) {
                EXPECT_EQ(console.attribut(40, y), ATTR_NORMAL);
            }
        }
        EXPECT_EQ(console.curseur_x(), 1);
        EXPECT_EQ(console.curseur_y(), derniere);
    }
};

TEST_F(ZonesEcran, TheWorkAreaIsLines16To21) {
    eff_esp_trav();
    verifie(16, 21);
}

TEST_F(ZonesEcran, TheFileAreaIsLines2To14) {
    eff_esp_fich();
    verifie(2, 14);
}

// A text alone on its line: what the line held goes, a longer text is cut at column 80 and
// runs onto no other line.
TEST_F(ZonesEcran, ATextAloneOnItsLineIsCutToTheLine) {
    // The cases run in turn on the same line, so each must also remove the one before: the empty
    // text has to clear 80 "y".
    const struct {
        std::string texte;
        std::string attendu;
    } cas[] = {
        {"Court", "Court"},
        {std::string(80, 'x'), std::string(80, 'x')},
        {std::string(80, 'y') + "zz", std::string(80, 'y')},
        {"", ""},
    };
    for (const auto& c : cas) {
        ecrit_sur_ligne(18, c.texte);
        EXPECT_EQ(console.ligne_nette(18), c.attendu);
        // The neighbours keep their full pattern, even when the text fills column 80 or has "zz"
        // beyond it.
        EXPECT_EQ(console.ligne_nette(17), std::string(80, '#'));
        EXPECT_EQ(console.ligne_nette(19), std::string(80, '#'));
    }
}

} // namespace
