// BILAN driven key by key: the totals by code read off the screen against sums the test works
// out from the account file itself, the bars, the pages, the printout's bytes, the period.
#include "compte_fixture.h"
#include "cp437.h"
#include "fichiers.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <sstream>

using namespace compte_test;

namespace {

// Code page 437 bytes: 0xDB fills a whole character cell, 0xDD its left half, so a bar can be
// measured in half cells.
const char PLEIN = '\xdb';
const char DEMI = '\xdd';

// The amount's two parts carry the same sign: en(date, "ALIM", -20, -50) is -20.50. The code is
// padded with blanks to nine characters, the form in which sommes uses it as a key; the field must
// also hold the terminator, or snprintf would cut the ninth character.
Fiche en(const TDate& date, const char* code, std::int32_t francs, int centimes) {
    Fiche f = entree(date, "BILAN", TMontant(francs, centimes));
    std::snprintf(f.code, sizeof f.code, "%-9s", code);
    return f;
}

// What the test expects of one code, summed from the file.
struct Attendu {
    int nombre = 0;
    std::int64_t credits = 0;
    // Kept negative or zero, since sommes adds debits with their sign: credits + debits is
    // therefore the net, and -debits the length a bar stands for.
    std::int64_t debits = 0;
};

// Writes centimes as francs with two decimals: -2050 gives "-20.50" and 5 gives "0.05". The sign
// is written apart, because -50 / 100 is 0 and would lose it.
std::string texte(std::int64_t centimes) {
    std::ostringstream out;
    // Negated as unsigned, so that even the smallest 64-bit value has a magnitude without signed
    // overflow.
    const std::uint64_t a = centimes < 0 ? 0 - static_cast<std::uint64_t>(centimes)
                                         : static_cast<std::uint64_t>(centimes);
    out << (centimes < 0 ? "-" : "") << a / 100 << '.' << (a % 100 < 10 ? "0" : "") << a % 100;
    return out.str();
}

// The half cells of the bar at the end of a line.
int demis(const std::string& ligne) {
    // A full cell counts two and a half cell one: two full cells and a half give 5.
    return 2 * static_cast<int>(std::count(ligne.begin(), ligne.end(), PLEIN)) +
           static_cast<int>(std::count(ligne.begin(), ligne.end(), DEMI));
}

class Bilan : public CompteTest {
  protected:
    // Writes the codes file and sets the count in ctx to match it; the two must change together.
    // The order of the list is the order in which the tests expect the codes on screen.
    void codes(const std::vector<std::string>& liste) {
        ecrit_fichier("code.gec", octets_codes(liste));
        ctx.nb_code = static_cast<std::int16_t>(liste.size());
    }
    // The keys of the period: two dates, each day, month and year typed.
    void periode(const std::string& du, const std::string& au) {
        // "01/12/2026" is cut into "01", "12" and "2026". The keys are only queued here, so this
        // comes before the keys meant for the table and before bilan runs.
        for (const std::string& d : {du, au})
            date(d.substr(0, 2), d.substr(3, 2), d.substr(6));
    }
    // BILAN shown after the keys scripted: it waits for the next one.
    void montre() { EXPECT_THROW(bilan(&ctx), FinDuScript) << ecran.capture(); }

    // Per code, the entries of the file dated du..au, and the real balance before du and at
    // the end of au.
    std::map<std::string, Attendu> sommes(const TDate& du, const TDate& au, std::int64_t& avant,
                                          std::int64_t& apres) const {
        // Works from the records alone, so the expected figures don't depend on the totals BILAN
        // makes. The map holds only codes with at least one entry in the period.
        std::map<std::string, Attendu> par_code;
        const TMontant initial = ctx.solde_reel_init;
        // Widened to 64 bits before the multiplication: the francs of one amount times 100 can
        // pass 32 bits.
        avant = std::int64_t{initial.Francs} * 100 + initial.Centimes;
        std::int64_t periode = 0;
        // Records are numbered from 1, and ctx.suivant is the number after the last one read here.
        for (int n = 1; n < ctx.suivant; ++n) {
            const Fiche f = fiche(n);
            const TMontant m = f.montant;
            const std::int64_t c = std::int64_t{m.Francs} * 100 + m.Centimes;
            const TDate jour = f.Date_Op;
            // An entry before du moves the opening balance and is then skipped; one after au
            // touches neither balance. Both du and au belong to the period.
            if (jour < du) avant += c;
            if (jour < du || jour > au) continue;
            periode += c;
            // The key is the nine bytes with their blanks, so lookups need "601      " and not
            // "601". A code met for the first time starts at zero.
            Attendu& a = par_code[std::string(f.code, 9)];
            ++a.nombre;
            (c > 0 ? a.credits : a.debits) += c;
        }
        apres = avant + periode;
        return par_code;
    }

    // The words of screen line y.
    std::vector<std::string> mots(int y) const {
        // The first column holds the mark of the chosen line and is dropped, or the mark would be
        // read as part of the first word.
        std::istringstream in(ecran.ligne(y).substr(1));
        std::vector<std::string> m;
        for (std::string w; in >> w;)
            m.push_back(w);
        // Blank cells give no word, so the indexes shift when one is empty: a line with a blank
        // code has its count at 0 instead of 1.
        return m;
    }
};

} // namespace

// Entries sit on both ends of the period and one day outside each. ALIM is left with three
// entries: credits 3.25, debits -50.50, net -47.25. The entry of 30 November counts only in the
// opening balance.
TEST_F(Bilan, TotalsByCodeAgainstTheFileAndTheBarsOfTheDebits) {
    codes({"601", "ALIM", "LOYER"});
    ajoute(en(TDate(30, 11, 2026), "ALIM", -10, 0));  // the day before
    ajoute(en(TDate(1, 12, 2026), "ALIM", -20, -50)); // first day
    ajoute(en(TDate(3, 12, 2026), "601", 2100, 0));   // a code with credits only
    ajoute(en(TDate(5, 12, 2026), "ZZZ", -5, 0));     // not in the codes file
    ajoute(en(TDate(7, 12, 2026), "LOYER", -650, 0));
    ajoute(en(TDate(9, 12, 2026), "ALIM", 3, 25));
    ajoute(en(TDate(10, 12, 2026), "ALIM", -30, 0)); // last day
    ajoute(en(TDate(11, 12, 2026), "LOYER", -1, 0)); // the day after
    periode("01/12/2026", "10/12/2026");
    // The script runs out while BILAN waits for a key, and the exception this raises is the
    // expected way out. The screen stays as last drawn, and the checks below read it.
    montre();

    std::int64_t avant = 0;
    std::int64_t apres = 0;
    const auto attendus = sommes(TDate(1, 12, 2026), TDate(10, 12, 2026), avant, apres);
    // The literals are cut after \x82 because the e or b that follows is a hexadecimal digit and
    // would be taken into the escape.
    EXPECT_EQ(ecran.ligne_nette(2), "Du 01/12/2026 au 10/12/2026  Solde r\x82"
                                    "el  d\x82"
                                    "but : " +
                                        texte(avant) + "  fin : " + texte(apres));
    // The order of the codes file, then ZZZ, which is not in it.
    const std::vector<std::string> ordre = {"601      ", "ALIM     ", "LOYER    ", "ZZZ      "};
    Attendu total;
    std::int64_t plus_grand = 0;
    for (const auto& [code, a] : attendus)
        plus_grand = std::max(plus_grand, -a.debits);
    // The bar's column runs from its title to the right edge of the screen, so its width is taken
    // from the title's place and follows the width of the amounts.
    const int cases = CONSOLE_COLONNES - static_cast<int>(ecran.ligne(1).find("PART DES DEBITS"));
    for (std::size_t i = 0; i < ordre.size(); ++i) {
        SCOPED_TRACE(ordre[i]);
        const int y = 3 + static_cast<int>(i);
        const Attendu& a = attendus.at(ordre[i]);
        const std::vector<std::string> m = mots(y);
        // Stops the test here if a word is missing, since m[4] is read below. A line without
        // debits has exactly these five words and no bar.
        ASSERT_GE(m.size(), 5u) << ecran.capture();
        EXPECT_EQ(ecran.texte(2, y, 9), ordre[i]);
        EXPECT_EQ(m[1], std::to_string(a.nombre));
        EXPECT_EQ(m[2], texte(a.credits));
        EXPECT_EQ(m[3], texte(a.debits));
        EXPECT_EQ(m[4], texte(a.credits + a.debits));
        // The largest debit fills the bar's cells; the others in proportion, half cells rounded.
        const int voulus =
            a.debits == 0
                ? 0
                : std::max<int>(
                      1, static_cast<int>((-a.debits * 2 * cases + plus_grand / 2) / plus_grand));
        // With 30 cells and LOYER's 650.00 as the largest debit, ALIM's 50.50 gives (5050 * 60 +
        // 32500) / 65000 = 5 half cells. ZZZ's 5.00 rounds to 0 but still shows one, so that a
        // debit is not taken for none.
        EXPECT_EQ(demis(ecran.ligne(y)), voulus);
        total.nombre += a.nombre;
        total.credits += a.credits;
        total.debits += a.debits;
    }
    EXPECT_EQ(demis(ecran.ligne(5)), 2 * cases);
    EXPECT_EQ(ecran.ligne_nette(7), "");
    EXPECT_EQ(mots(14),
              (std::vector<std::string>{"TOTAL", std::to_string(total.nombre), texte(total.credits),
                                        texte(total.debits), texte(total.credits + total.debits)}));
    // The chosen line is marked; the working date stays as it was.
    EXPECT_EQ(ecran.texte(1, 3, 1), "\x10");
    // The dates typed for the period must not leak into the working date.
    EXPECT_EQ(ctx.date_sys, TDate(10, 12, 2026));
}

// Three credits of 2000000000 make 6000000000, past what the 32-bit francs of an amount can hold,
// and the two debits together pass it on the negative side. The sums must be carried in something
// wider, down to the centime.
TEST_F(Bilan, TotalsPastWhatOneAmountHoldsAreExactAndWhole) {
    for (int i = 0; i < 3; ++i)
        ajoute(en(TDate(2, 12, 2026), "601", 2000000000, 0));
    ajoute(en(TDate(3, 12, 2026), "ALIM", -2147483647, -99));
    ajoute(en(TDate(4, 12, 2026), "ALIM", -2147483647, -99));
    periode("01/12/2026", "10/12/2026");
    montre();
    EXPECT_EQ(mots(3),
              (std::vector<std::string>{"601", "3", "6000000000.00", "0.00", "6000000000.00"}));
    EXPECT_EQ(mots(4)[3], "-4294967295.98");
    EXPECT_EQ(mots(14), (std::vector<std::string>{"TOTAL", "5", "6000000000.00", "-4294967295.98",
                                                  "1705032704.02"}));
    // The closing balance is the net plus the opening 200.00: 1705032704.02 + 200.00.
    EXPECT_EQ(ecran.ligne_nette(2), "Du 01/12/2026 au 10/12/2026  Solde r\x82"
                                    "el  d\x82"
                                    "but : 200.00  fin : 1705032904.02");
}

TEST_F(Bilan, PagesOfElevenCodes) {
    const std::vector<std::string> liste = codes_numerotes(13);
    codes(liste);
    for (int i = 0; i < 13; ++i)
        ajoute(en(TDate(1, 12, 2026), liste[static_cast<std::size_t>(i)].c_str(), -(i + 1), 0));
    periode("01/12/2026", "10/12/2026");
    montre();
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(mots(3 + i)[0], liste[static_cast<std::size_t>(i)]);
    EXPECT_EQ(mots(14)[1], "13");

    struct Cas {
        std::vector<int> touches;
        std::vector<std::string> page; // the codes of lines 3.., the rest blank
        int marquee;                   // the line marked
    };
    const Cas cas[] = {
        {{key::pgdn}, {liste[11], liste[12]}, 3},
        {{key::pgdn, key::pgdn}, {liste[11], liste[12]}, 3},
        {{key::pgdn, key::pgup}, std::vector<std::string>(liste.begin(), liste.begin() + 11), 3},
        {{key::down, key::down, key::pgdn}, {liste[11], liste[12]}, 4},
        {{key::up, key::down, key::down},
         std::vector<std::string>(liste.begin(), liste.begin() + 11),
         5},
        {std::vector<int>(12, key::down), {liste[11], liste[12]}, 4},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.page.front() + " marked " + std::to_string(c.marquee));
        // Each case runs BILAN afresh, so the period has to be typed again before the case's own
        // keys.
        periode("01/12/2026", "10/12/2026");
        for (int t : c.touches)
            ecran.touche(t);
        montre();
        // All eleven lines are read, the blank ones too, so that codes left over from the page
        // before or a second mark would be seen.
        for (int y = 3; y <= 13; ++y) {
            const std::size_t i = static_cast<std::size_t>(y - 3);
            if (i < c.page.size())
                EXPECT_EQ(mots(y)[0], c.page[i]);
            else
                EXPECT_EQ(ecran.ligne_nette(y), "") << "line " << y;
            EXPECT_EQ(ecran.texte(1, y, 1), y == c.marquee ? "\x10" : " ") << "line " << y;
        }
        // The total covers the whole period, not the page shown.
        EXPECT_EQ(mots(14)[1], "13");
    }
}

// Compares the printer file byte for byte: carriage returns as line ends, accents in code page
// 437, no blanks at the ends of lines.
TEST_F(Bilan, PrintsTheTableWhole) {
    codes({"601", "ALIM"});
    ajoute(en(TDate(2, 12, 2026), "ALIM", -40, 0));
    ajoute(en(TDate(3, 12, 2026), "601", 12, 50));
    ajoute(en(TDate(4, 12, 2026), "ALIM", -10, 0));
    periode("01/12/2026", "10/12/2026");
    // Queued after the period, so the key reaches the table and not the date questions.
    ecran.tape("P");
    montre();
    EXPECT_EQ(ecran.ligne_nette(21), "Impression termin\x82"
                                     "e");
    // ALIM has the only debits, hence the largest, and its bar takes all 30 cells.
    const std::string barre(30, PLEIN);
    EXPECT_EQ(contenu_fichier(imprimante),
              "\rBILAN DU 01/12/2026 AU 10/12/2026 LE : 10/12/2026\r\r"
              "Solde r\x82"
              "el au d\x82"
              "but : 200.00\r"
              "Solde r\x82"
              "el \x85 la fin : 162.50\r\r"
              "CODE         NB    CREDITS     DEBITS        NET PART DES DEBITS\r"
              "601           1      12.50       0.00      12.50\r"
              "ALIM          2       0.00     -50.00     -50.00 " +
                  barre +
                  "\r"
                  "TOTAL         3      12.50     -50.00     -37.50\r\r\r");
}

TEST_F(Bilan, ThePeriodAndItsQuestions) {
    ajoute(en(TDate(2, 12, 2026), "ALIM", -40, 0));
    // The dates offered: the first day of the working date's month, then the working date.
    ecran.touche(key::enter, 3);
    // Three Enters accept the day, month and year of the first date; the script then ends on the
    // day of the second, where the question and the value offered can be read.
    EXPECT_THROW(bilan(&ctx), FinDuScript);
    EXPECT_EQ(ecran.ligne_nette(16), "BILAN : dernier jour de la p\x82riode (du 01/12/2026)");
    EXPECT_EQ(ecran.ligne_nette(17), "Jour (2 caract. max.) " + FLECHE + "10");
    // A new run asks for both dates again, hence six Enters.
    ecran.touche(key::enter, 6);
    montre();
    EXPECT_EQ(ecran.texte(1, 2, 27), "Du 01/12/2026 au 10/12/2026");

    // An end before the start is asked again; Esc leaves with the screen areas blank.
    periode("05/12/2026", "04/12/2026");
    // Only the last day is asked again: the question still shows 05/12/2026 as the start.
    montre();
    EXPECT_EQ(ecran.ligne_nette(20), "La fin de la p\x82riode pr\x82"
                                     "c\x8a"
                                     "de son d\x82"
                                     "but");
    EXPECT_EQ(ecran.ligne_nette(16), "BILAN : dernier jour de la p\x82riode (du 05/12/2026)");
    // A period of a single day is accepted, the end being allowed to equal the start.
    periode("05/12/2026", "05/12/2026");
    ecran.touche(key::esc);
    // Called directly, as Esc makes BILAN return: running out of keys here would throw and fail
    // the test.
    bilan(&ctx);
    for (int y = 2; y <= 14; ++y)
        EXPECT_EQ(ecran.ligne_nette(y), "");
    zone_de_travail_vide();
    // Esc at the first question leaves as well, before any table is shown.
    ecran.touche(key::esc);
    bilan(&ctx);
    zone_de_travail_vide();
    // Shows that BILAN did not return early and leave scripted keys unread.
    EXPECT_EQ(ecran.touches_restantes(), 0);
    EXPECT_EQ(ctx.date_sys, TDate(10, 12, 2026));
}

TEST_F(Bilan, AnEmptyPeriodSaysSo) {
    periode("01/12/2026", "10/12/2026");
    // Both keys are pressed on a table with no entries; no budget.txt may come of it.
    ecran.tape("Bp");
    montre();
    EXPECT_EQ(ecran.ligne_nette(3), "Aucune donn\x82"
                                    "e trouv\x82"
                                    "e");
    // The total line is still drawn, with zeros.
    EXPECT_EQ(mots(14), (std::vector<std::string>{"TOTAL", "0", "0.00", "0.00", "0.00"}));
    EXPECT_FALSE(fichier_existe("budget.txt"));
}

// The printout to a ".txt" file reads as the UTF-8 text of the screen's lines.
TEST_F(Bilan, ATxtPrinterFileReadsAsTheScreensWords) {
    codes({"601", "ALIM"});
    ajoute(en(TDate(2, 12, 2026), "ALIM", -40, 0));
    ajoute(en(TDate(3, 12, 2026), "ALIM", -15, -25));
    // The extension is in capitals on purpose: it must be recognised whatever its case.
    const std::string texte_imprime = dossier + "/bilan.TXT";
    // Set before BILAN runs, so that the printout goes to this file and not to the fixture's
    // printer file.
    setenv("TALVINE_IMPRIMANTE", texte_imprime.c_str(), 1);
    periode("01/12/2026", "10/12/2026");
    ecran.tape("p");
    montre();
    const std::string lu = contenu_fichier(texte_imprime);
    EXPECT_EQ(lu.find('\r'), std::string::npos);
    std::vector<std::string> lignes;
    std::istringstream in(lu);
    for (std::string l; std::getline(in, l);)
        lignes.push_back(l);
    ASSERT_GE(lignes.size(), 6u) << lu;
    EXPECT_EQ(lignes[1], "BILAN DU 01/12/2026 AU 10/12/2026 LE : 10/12/2026");
    EXPECT_EQ(lignes[3], "Solde réel au début : 200.00");
    EXPECT_EQ(lignes[4], "Solde réel à la fin : 144.75");
    for (int y : {1, 3, 14}) {
        // The column of the mark is not printed, and printed lines have no blanks at the end; both
        // are taken off before the texts are compared.
        std::string ecrit = ecran.ligne_nette(y).substr(1);
        ecrit.erase(ecrit.find_last_not_of(' ') + 1);
        const std::string utf8 = cp437_vers_utf8(ecrit.data(), ecrit.size());
        EXPECT_NE(std::find(lignes.begin(), lignes.end(), utf8), lignes.end())
            << "line " << y << ": " << utf8 << "\n"
            << lu;
    }
    EXPECT_NE(lu.find("ALIM          2       0.00     -55.25     -55.25 ██████████████████████"
                      "████████\n"),
              std::string::npos)
        << lu;
}

// A code ended early by its terminator, whatever follows it, is that code padded with blanks;
// one of 9 characters is whole.
TEST_F(Bilan, ACodeEndedEarlyIsThePaddedCode) {
    codes({"ALIM", "ALIMENTS"});
    Fiche courte = en(TDate(2, 12, 2026), "ALIM", -1, 0);
    // The literal is ten bytes long with its own terminator, which the size copied must not
    // exceed. XYZ lies after the early terminator and must not count as part of the code.
    std::memcpy(courte.code, "ALIM\0XYZ\0", sizeof courte.code);
    ajoute(courte);
    ajoute(en(TDate(3, 12, 2026), "ALIM", -2, 0));
    // A terminator in first place makes an empty code, equal to nine blanks, even though ALIM
    // follows it.
    Fiche vide = en(TDate(4, 12, 2026), "", -4, 0);
    std::memcpy(vide.code, "\0ALIM    ", sizeof vide.code);
    ajoute(vide);
    ajoute(en(TDate(5, 12, 2026), "ALIMENTS9", -8, 0));
    periode("01/12/2026", "10/12/2026");
    montre();
    EXPECT_EQ(ecran.texte(2, 3, 9), "ALIM     ");
    // The entry ended early and the padded one are added up under one code: -1.00 and -2.00.
    EXPECT_EQ(mots(3)[3], "-3.00");
    // Codes not in the codes file follow, in the order of codes.
    EXPECT_EQ(ecran.texte(2, 4, 9), "         ");
    // Index 2 is the debits here, not the credits, as the blank code gives mots no word.
    EXPECT_EQ(mots(4)[2], "-4.00");
    // ALIMENTS9 fills all nine characters and must not be taken for the ALIMENTS of the codes
    // file.
    EXPECT_EQ(ecran.texte(2, 5, 9), "ALIMENTS9");
    EXPECT_EQ(mots(5)[3], "-8.00");
}

namespace {

// From August 2026 to March 2027: a net in each month it has entries, one too wide for its
// cell, an entry on each side of the period left out.
class BilanParMois : public Bilan {
  protected:
    void SetUp() override {
        // The base class must be set up first, since codes and ajoute work on the account it
        // prepares.
        Bilan::SetUp();
        codes({"601", "ALIM", "LOYER"});
        ajoute(en(TDate(31, 7, 2026), "ALIM", -10, 0));
        ajoute(en(TDate(1, 8, 2026), "ALIM", -20, -50));
        ajoute(en(TDate(15, 8, 2026), "601", 100, 0));
        ajoute(en(TDate(31, 8, 2026), "ALIM", -5, 0));
        ajoute(en(TDate(1, 9, 2026), "ALIM", -7, 0));
        ajoute(en(TDate(31, 12, 2026), "LOYER", -650, 0));
        ajoute(en(TDate(1, 1, 2027), "LOYER", -650, 0));
        // 123456789.99 takes twelve characters and a cell on screen has ten: it is shown there in
        // whole francs, rounded to 123456790, and printed in full.
        ajoute(en(TDate(15, 1, 2027), "ALIM", 123456789, 99));
        ajoute(en(TDate(20, 3, 2027), "601", -1, 0));
        ajoute(en(TDate(1, 4, 2027), "ALIM", -99, 0));
    }
    void vue_mois() {
        periode("01/08/2026", "31/03/2027");
        // Two Tabs lead from the amounts, shown first, to the months; a third comes back to the
        // amounts.
        ecran.touche(key::tab, 2);
    }
    // Cell k of screen line y, its blanks taken off.
    std::string cellule(int y, int k) const {
        // A cell is ten characters wide with one blank between cells: cell 0 starts at index 11,
        // cell 1 at 22.
        std::string c = ecran.ligne(y).substr(11 + 11 * static_cast<std::size_t>(k), 10);
        // On a blank cell the search finds nothing and the whole text is erased, so a month
        // without entries reads as "".
        c.erase(0, c.find_first_not_of(' '));
        return c;
    }
};

} // namespace

TEST_F(BilanParMois, SixMonthsAcrossAYearEndWithTheirTotals) {
    struct Cas {
        int droite; // Right pressed
        int premier;
        std::vector<std::vector<std::string>> lignes; // 601, ALIM, LOYER, TOTAL
    };
    const std::vector<std::string> mois = {"08/2026", "09/2026", "10/2026", "11/2026",
                                           "12/2026", "01/2027", "02/2027", "03/2027"};
    // Eight months with six shown leave only 0, 1 and 2 as first month, so the third Right has no
    // effect. January's total is 123456789.99 - 650.00 = 123456139.99, shown as 123456140.
    const Cas cas[] = {
        {0,
         0,
         {{"100.00", "", "", "", "", ""},
          {"-25.50", "-7.00", "", "", "", "123456790"},
          {"", "", "", "", "-650.00", "-650.00"},
          {"74.50", "-7.00", "", "", "-650.00", "123456140"}}},
        {3, // the last month reached, no further
         2,
         {{"", "", "", "", "", "-1.00"},
          {"", "", "", "123456790", "", ""},
          {"", "", "-650.00", "-650.00", "", ""},
          {"", "", "-650.00", "123456140", "", "-1.00"}}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.droite);
        vue_mois();
        ecran.touche(key::right, c.droite);
        montre();
        EXPECT_EQ(mots(1)[0], "CODE");
        EXPECT_EQ(ecran.attribut(1, 1), ATTR_SURBRILLANCE);
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(cellule(1, k), mois[static_cast<std::size_t>(c.premier + k)]) << k;
        // The screen lines of 601, ALIM, LOYER and TOTAL, in the order of the expected rows.
        const int lignes[4] = {3, 4, 5, 14};
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 6; ++k)
                EXPECT_EQ(cellule(lignes[i], k),
                          c.lignes[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)])
                    << i << " " << k << "\n"
                    << ecran.capture();
        EXPECT_EQ(mots(14)[0], "TOTAL");
        // The months are numbered from 1 on screen: first month 2 reads as 3 to 8 of 8.
        EXPECT_EQ(ecran.ligne_nette(17), "Gauche, Droite : mois   (" +
                                             std::to_string(c.premier + 1) + " \x85 " +
                                             std::to_string(c.premier + 6) + " sur 8)");
    }
    // Left goes back a month; Tab goes round to the amounts.
    vue_mois();
    // Two steps right and one left make the second month the first one shown.
    ecran.touche(key::right, 2).touche(key::left);
    montre();
    EXPECT_EQ(cellule(1, 0), "09/2026");
    vue_mois();
    ecran.touche(key::tab);
    montre();
    EXPECT_EQ(mots(1)[2], "CREDITS");
}

TEST_F(BilanParMois, PrintsEveryMonthSixABlockAndExact) {
    vue_mois();
    // Right moves the screen to September, yet the printout still starts at the first month of the
    // period.
    ecran.touche(key::right).tape("P");
    montre();
    // Each block has its own column width: twelve for the first, which holds 123456789.99, ten for
    // the second. Codes without an amount in a block keep their line there.
    EXPECT_EQ(contenu_fichier(imprimante),
              "\rBILAN PAR MOIS DU 01/08/2026 AU 31/03/2027 LE : 10/12/2026\r\r"
              "Solde r\x82"
              "el au d\x82"
              "but : 190.00\r"
              "Solde r\x82"
              "el \x85 la fin : 123455746.49\r\r"
              "CODE           08/2026      09/2026      10/2026      11/2026      12/2026      "
              "01/2027\r"
              "601             100.00\r"
              "ALIM            -25.50        -7.00                                        "
              "123456789.99\r"
              "LOYER                                                              -650.00      "
              "-650.00\r"
              "TOTAL            74.50        -7.00                                -650.00 "
              "123456139.99\r"
              "\r"
              "CODE         02/2027    03/2027\r"
              "601                       -1.00\r"
              "ALIM\r"
              "LOYER\r"
              "TOTAL                     -1.00\r\r\r");
}

// An entry out of date order (a file put together by hand) still counts in its own month.
TEST_F(BilanParMois, AnEntryOutOfDateOrderCountsInItsMonth) {
    // Both are added after the entry of April 2027, past the end of the period: reading can't stop
    // at the first later date, nor suppose that the months follow each other.
    ajoute(en(TDate(10, 9, 2026), "ALIM", -3, 0));
    ajoute(en(TDate(2, 8, 2026), "LOYER", -1, 0));
    vue_mois();
    montre();
    // September's -7.00 and the late -3.00.
    EXPECT_EQ(cellule(4, 1), "-10.00") << ecran.capture();
    EXPECT_EQ(cellule(5, 0), "-1.00");
    EXPECT_EQ(cellule(5, 4), "-650.00");
    EXPECT_EQ(cellule(14, 0), "73.50");
    EXPECT_EQ(cellule(14, 1), "-10.00");
}

// The amounts' columns as wide as the widest amount they show, totals too, at each boundary of
// the number of digits, ten at least: the column titles end that many columns apart.
TEST_F(Bilan, TheColumnsAreAsWideAsTheirWidestAmount) {
    struct Montant {
        const char* code;
        std::int32_t francs;
        int centimes;
    };
    // Some widths come from one entry, others only from a sum. 99999999.99 and 1.00 take eleven
    // characters at most, but their total 100000000.99 takes twelve; -999999999.99 and -1.00 under
    // one code make -1000000000.99, fourteen.
    const std::vector<std::vector<Montant>> cas = {
        {{"A", 0, 5}},
        {{"A", 9999999, 99}},
        {{"A", 10000000, 0}},
        {{"A", -99999999, -99}},
        {{"A", 99999999, 99}, {"B", 1, 0}},
        {{"A", -1000000000, 0}, {"B", 999999999, 99}},
        {{"A", -999999999, -99}, {"A", -1, 0}, {"B", 5, 0}},
    };
    for (std::size_t k = 0; k < cas.size(); ++k) {
        SCOPED_TRACE(k);
        // Each case has its own day in November. Entries of earlier cases stay in the file, but
        // the one-day period keeps them out of the table.
        const TDate jour(static_cast<unsigned>(k + 1), 11, 2026);
        std::map<std::string, Attendu> attendus;
        Attendu total;
        for (const Montant& m : cas[k]) {
            ajoute(en(jour, m.code, m.francs, m.centimes));
            const std::int64_t c = std::int64_t{m.francs} * 100 + m.centimes;
            // Each entry goes to its code and to the total alike.
            for (Attendu* a : {&attendus[m.code], &total})
                (c > 0 ? a->credits : a->debits) += c;
        }
        std::size_t largeur = 10;
        for (const auto& [code, a] : attendus)
            for (std::int64_t v : {a.credits, a.debits, a.credits + a.debits})
                largeur = std::max(largeur, texte(v).size());
        // The totals are measured too, as they may be wider than any single line.
        for (std::int64_t v : {total.credits, total.debits, total.credits + total.debits})
            largeur = std::max(largeur, texte(v).size());
        char date[16];
        std::snprintf(date, sizeof date, "%02zu/11/2026", k + 1);
        periode(date, date);
        montre();
        const std::string titres = ecran.ligne(1);
        // Titles are aligned right, so the position after a title is the end of its column. The
        // first DEBITS found is the amounts' own, ahead of the one in PART DES DEBITS.
        const std::size_t credits = titres.find("CREDITS") + 7;
        const std::size_t debits = titres.find("DEBITS") + 6;
        const std::size_t net = titres.find("NET") + 3;
        // The distance between two ends includes the blank between the columns, hence the 1 taken
        // off.
        EXPECT_EQ(debits - credits - 1, largeur) << titres;
        EXPECT_EQ(net - debits - 1, largeur) << titres;
        EXPECT_EQ(mots(14)[2], texte(total.credits));
        EXPECT_EQ(mots(14)[3], texte(total.debits));
    }
}
