// The 80-character entry line, the TYPE column text, and the account view drawn from a file.
#include "fct_base.h"

#include "test_support.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// One entry as plain values, so that each case below changes just the fields it is about. The
// default marking date falls in 1970, which the line shows as an empty last column, so an entry
// starts out unmarked.
struct Donnees {
    unsigned jour = 5;
    unsigned mois = 3;
    unsigned char type = TYPE_CB;
    std::int32_t numero_chq = 0;
    std::string libelle = "RESTAURANT";
    TMontant montant = TMontant(1234, 50);
    std::string code = "ALIM     ";
    TDate marquage = TDate(1, 1, 1970);
};

// Builds the record from zeroed memory, with the year fixed at 1994 since the line prints only day
// and month. The snprintf calls cut a text that is too long for its field and always terminate it;
// a field without a terminator has to be made by hand, as OverwideValuesStayInsideTheLine does.
Fiche fiche_de(const Donnees& d) {
    Fiche f{};
    f.Date_Op = TDate(d.jour, d.mois, 1994);
    f.mode_paiement.numero_chq = d.numero_chq;
    f.mode_paiement.type = d.type;
    std::snprintf(f.libelle, sizeof f.libelle, "%s", d.libelle.c_str());
    f.montant = d.montant;
    std::snprintf(f.code, sizeof f.code, "%s", d.code.c_str());
    f.Date_Marquage = d.marquage;
    return f;
}

// The eight columns joined by one space each.
std::string colonnes(const std::string& no, const std::string& date, const std::string& type,
                     const std::string& objet, const std::string& credit, const std::string& debit,
                     const std::string& code, const std::string& marq) {
    // The widths are 4, 5, 8, 25, 8, 9, 9 and 5, which is 73 characters, and the seven separating
    // spaces bring the line to 80. Callers pass each text already padded to its width.
    return no + ' ' + date + ' ' + type + ' ' + objet + ' ' + credit + ' ' + debit + ' ' + code +
           ' ' + marq;
}

// The line built into a buffer of exactly 81 bytes, so that writing past it is caught.
std::string ligne_de(const Fiche& fiche, int num) {
    std::vector<char> chaine(LONG_LIGNE_FICHE + 1);
    formatte_fiche(fiche, chaine.data(), num);
    return std::string(chaine.data());
}

const std::string RESTAURANT = "RESTAURANT               ";
// Blank columns: 8 for the credit, 9 for the debit, 5 for the marking date.
const std::string VIDE8(8, ' ');
const std::string VIDE9(9, ' ');
const std::string VIDE5(5, ' ');

TEST(LigneFiche, EntryLinesAsWhole80CharacterLines) {
    struct Cas {
        const char* quoi;
        Donnees donnees;
        int num;
        std::string attendu;
    };
    const std::string label25 = "ABCDEFGHIJKLMNOPQRSTUVWXY";
    std::vector<Cas> cas;
    cas.push_back(
        {"card credit", Donnees{}, 7,
         colonnes("   7", "05/03", "CB.     ", RESTAURANT, " 1234.50", VIDE9, "ALIM     ", VIDE5)});
    Donnees debit;
    debit.montant = TMontant(-1234, -50);
    cas.push_back({"debit", debit, 7,
                   colonnes("   7", "05/03", "CB.     ", RESTAURANT, VIDE8, " -1234.50",
                            "ALIM     ", VIDE5)});
    // With the 0.01 case that follows, this pins the boundary between the two amount columns: only
    // an amount above zero goes under credit.
    Donnees zero;
    zero.montant = TMontant(0, 0);
    cas.push_back({"0.00 is a debit", zero, 1234,
                   colonnes("1234", "05/03", "CB.     ", RESTAURANT, VIDE8, "     0.00",
                            "ALIM     ", VIDE5)});
    Donnees cent;
    cent.montant = TMontant(0, 1);
    cas.push_back(
        {"0.01 is a credit", cent, 1,
         colonnes("   1", "05/03", "CB.     ", RESTAURANT, "    0.01", VIDE9, "ALIM     ", VIDE5)});
    // 123456.78 takes 9 characters and the credit column has 8, so the last digit is dropped and
    // the columns after it stay in place.
    Donnees large;
    large.montant = TMontant(123456, 78);
    cas.push_back(
        {"credit wider than its column is cut", large, 1,
         colonnes("   1", "05/03", "CB.     ", RESTAURANT, "123456.7", VIDE9, "ALIM     ", VIDE5)});
    Donnees l25;
    l25.libelle = label25;
    cas.push_back(
        {"25-character label whole", l25, 7,
         colonnes("   7", "05/03", "CB.     ", label25, " 1234.50", VIDE9, "ALIM     ", VIDE5)});
    Donnees l29;
    l29.libelle = label25 + "1234";
    cas.push_back(
        {"29-character label loses 4", l29, 7,
         colonnes("   7", "05/03", "CB.     ", label25, " 1234.50", VIDE9, "ALIM     ", VIDE5)});
    // A cheque number is padded with zeros to the 8 characters of the TYPE column, so 4711 gives
    // 00004711.
    Donnees cheque;
    cheque.type = TYPE_CHEQUE;
    cheque.numero_chq = 4711;
    cheque.jour = 31;
    cheque.mois = 12;
    cas.push_back(
        {"numbered cheque", cheque, 12,
         colonnes("  12", "31/12", "00004711", RESTAURANT, " 1234.50", VIDE9, "ALIM     ", VIDE5)});
    Donnees marque;
    marque.marquage = TDate(5, 3, 1994);
    cas.push_back({"marked", marque, 7,
                   colonnes("   7", "05/03", "CB.     ", RESTAURANT, " 1234.50", VIDE9, "ALIM     ",
                            "05/03")});
    // This case and the next show that the year alone decides: 31/12/1969 is printed although it
    // lies before 1970, while 14/07/1970 is left blank just like 01/01/1970.
    Donnees avant1970;
    avant1970.marquage = TDate(31, 12, 1969);
    cas.push_back({"marked on 31/12/1969", avant1970, 7,
                   colonnes("   7", "05/03", "CB.     ", RESTAURANT, " 1234.50", VIDE9, "ALIM     ",
                            "31/12")});
    Donnees en1970;
    en1970.marquage = TDate(14, 7, 1970);
    cas.push_back(
        {"any date of 1970 is not marked", en1970, 7,
         colonnes("   7", "05/03", "CB.     ", RESTAURANT, " 1234.50", VIDE9, "ALIM     ", VIDE5)});
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.quoi);
        // Checks the expected text itself first, so a badly padded column in the table is reported
        // here and not as a formatting error.
        ASSERT_EQ(k.attendu.size(), 80u);
        EXPECT_EQ(ligne_de(fiche_de(k.donnees), k.num), k.attendu);
    }
}

// Values wider than their column, or texts that fill their stored field without a
// terminator, never push the line past its 80 characters or read past the record.
TEST(LigneFiche, OverwideValuesStayInsideTheLine) {
    Donnees d;
    // 10000 needs five characters in a column of four, which shifts the rest by one and makes 81
    // characters. The cut at 80 removes the last space of the empty marking column.
    const std::string num5 = ligne_de(fiche_de(d), 10000);
    EXPECT_EQ(num5, ("10000 05/03 CB.      " + RESTAURANT + "  1234.50" + ' ' + VIDE9 +
                     " ALIM      " + VIDE5)
                        .substr(0, 80));

    // memset fills both fields to their last byte, leaving no terminator. The line must therefore
    // stop at the column widths, 25 for the label and 9 for the code, rather than look for the end
    // of a string.
    Fiche brute = fiche_de(d);
    std::memset(brute.libelle, 'L', sizeof brute.libelle);
    std::memset(brute.code, 'C', sizeof brute.code);
    EXPECT_EQ(ligne_de(brute, 7), colonnes("   7", "05/03", "CB.     ", std::string(25, 'L'),
                                           " 1234.50", VIDE9, "CCCCCCCCC", VIDE5));
}

TEST(LigneFiche, TypeColumnText) {
    struct Cas {
        unsigned char type;
        std::int32_t numero;
        const char* attendu;
    };
    // A cheque numbered 0 shows the word instead of digits, and 123456789 keeps its first 8
    // digits. The other types ignore the number, as with 99 and 5, and an unknown type byte gives
    // 8 spaces.
    const Cas cas[] = {
        {TYPE_CHEQUE, 0, "CHEQUE  "},
        {TYPE_CHEQUE, 1234, "00001234"},
        {TYPE_CHEQUE, 4711, "00004711"},
        {TYPE_CHEQUE, 12345678, "12345678"},
        {TYPE_CHEQUE, 123456789, "12345678"},
        {TYPE_CB, 99, "CB.     "},
        {TYPE_PREL, 0, "PREL.   "},
        {TYPE_VIR, 0, "VIR.    "},
        {TYPE_TIP, 0, "TIP     "},
        {TYPE_AUTRE, 5, "AUTRE   "},
        {0x86, 0, "        "},
        {0x00, 0, "        "},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.attendu);
        Mode_Paiement m{};
        m.type = k.type;
        m.numero_chq = k.numero;
        EXPECT_STREQ(mode2str(m), k.attendu);
    }
}

// The account view over a real file, on a screen filled with marks beforehand.
class VueCompte : public DossierTemporaire {
  protected:
    // The marks tell apart a row the view never touched, still full of #, from one it cleared,
    // which reads as 80 spaces.
    void SetUp() override {
        DossierTemporaire::SetUp();
        textattr(ATTR_NORMAL);
        for (int y = 1; y <= 24; ++y) {
            gotoxy(1, y);
            cprintf("%s", std::string(80, '#').c_str());
        }
    }
    // An account file with entries dated 1, 2, ... of March 1994, labelled ENTREE n.
    std::string cree_compte(int nombre) {
        ctxt c{};
        // The header holds the next free number, counted from 1, so 5 entries give 6. The records
        // follow its 93 bytes directly. Since the entry number serves as the day of March, nombre
        // must not exceed 31.
        c.suivant = static_cast<std::int16_t>(nombre + 1);
        std::string octets(reinterpret_cast<const char*>(&c), 93);
        for (int i = 1; i <= nombre; ++i) {
            Donnees d;
            d.jour = static_cast<unsigned>(i);
            d.libelle = "ENTREE " + std::to_string(i);
            const Fiche f = fiche_de(d);
            octets.append(reinterpret_cast<const char*>(&f), sizeof f);
        }
        ecrit_fichier("ABC.cpt", octets);
        return octets;
    }
    // Must fill the same fields as cree_compte, or the rows compared would differ for reasons
    // unrelated to the view.
    std::string ligne_entree(int i) {
        Donnees d;
        d.jour = static_cast<unsigned>(i);
        d.libelle = "ENTREE " + std::to_string(i);
        return ligne_de(fiche_de(d), i);
    }
    const std::string marques = std::string(80, '#');
};

TEST_F(VueCompte, DrawsEachEntryOnItsLineAndNothingAroundIt) {
    cree_compte(5);
    // Arguments are the file, the first and last entry, and the screen row of the first: entry n
    // lands on row 11 + n - 2, so entries 2 to 4 fill rows 11 to 13.
    Affiche_compte("ABC.cpt", 2, 4, 11);
    EXPECT_EQ(console.ligne(10), marques);
    EXPECT_EQ(console.ligne(11), ligne_entree(2));
    EXPECT_EQ(console.ligne(12), ligne_entree(3));
    EXPECT_EQ(console.ligne(13), ligne_entree(4));
    EXPECT_EQ(console.ligne(14), marques);
    for (int x = 1; x <= 80; ++x)
        EXPECT_EQ(console.attribut(x, 12), ATTR_NORMAL);
}

TEST_F(VueCompte, AnEntryThatCannotBeReadIsABlankLine) {
    const std::string octets = cree_compte(4);
    // Entry 4 is cut short; 5 and 6 lie past the end of the file.
    ecrit_fichier("ABC.cpt", octets.substr(0, octets.size() - 10));
    // The header still counts 4 entries, but the file ends 10 bytes early. Entries 2 and 3 are
    // drawn on rows 9 and 10, and the unreadable 4, 5 and 6 blank rows 11 to 13.
    Affiche_compte("ABC.cpt", 2, 6, 9);
    EXPECT_EQ(console.ligne(8), marques);
    EXPECT_EQ(console.ligne(9), ligne_entree(2));
    EXPECT_EQ(console.ligne(10), ligne_entree(3));
    for (int y = 11; y <= 13; ++y)
        EXPECT_EQ(console.ligne(y), std::string(80, ' ')) << "line " << y;
    EXPECT_EQ(console.ligne(14), marques);

    // A file that does not exist behaves the same way: both requested rows are cleared. Row 4
    // still has its marks because the first call drew only on rows 9 to 13.
    Affiche_compte("absent.cpt", 1, 2, 2);
    EXPECT_EQ(console.ligne(2), std::string(80, ' '));
    EXPECT_EQ(console.ligne(3), std::string(80, ' '));
    EXPECT_EQ(console.ligne(4), marques);
}

TEST_F(VueCompte, AnEmptyRangeDrawsNothing) {
    cree_compte(3);
    const std::string avant = console.capture();
    // The last entry precedes the first, so the whole screen must stay as it was, row 13 included.
    Affiche_compte("ABC.cpt", 1, 0, 13);
    EXPECT_EQ(console.capture(), avant);
}

} // namespace
