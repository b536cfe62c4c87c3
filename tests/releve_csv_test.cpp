// The CSV statement reader: a table of layouts as banks export them, each a small file of a
// few lines with the date, amount and label expected of each line, the lines it leaves and
// why, and the balance given above the table; then headers that cannot be told, and the
// layouts file that remembers their columns.
#include "releve.h"

#include "fichiers.h"
#include "rapprochement.h"
#include "test_support.h"
#include "textes_lus.h"

#include <set>

#include <string>
#include <vector>

namespace {

using textes_lus::texte;

// The three texts are in the form the test rebuilds from a line read: day/month/year, a signed
// amount with a decimal point, and the label in code page 437 whatever the file's encoding.
struct Attendue {
    std::string date;
    std::string montant;
    std::string libelle;
};

struct Refusee {
    int ligne;
    std::string raison;
};

struct Disposition {
    const char* nom;
    std::string octets;
    std::vector<Attendue> lignes;
    std::vector<Refusee> refusees;
    std::string solde; // "date amount" of the balance above the table, empty when none
};

// gtest finds this function by the type of its argument and uses it to show the parameter; without
// it a failing case would be shown as a dump of the structure's bytes.
void PrintTo(const Disposition& cas, std::ostream* os) {
    *os << cas.nom;
}

class DispositionsCsv : public DossierTemporaire,
                        public ::testing::WithParamInterface<Disposition> {};

// Lines read and lines expected are both turned into lists of strings and compared whole, so a
// line missing, added or out of order fails as much as a wrong amount does.
TEST_P(DispositionsCsv, EachLineGivesItsDateAmountAndLabel) {
    const Disposition& cas = GetParam();
    ecrit_fichier("releve.csv", cas.octets);
    Releve releve;
    std::string erreur;
    // An assertion, since after a failed read the comparisons below would only repeat the failure
    // without its message.
    ASSERT_EQ(lit_releve("releve.csv", releve, erreur), 0) << erreur;
    EXPECT_EQ(releve.format, Format_releve::CSV);
    std::vector<std::string> lues;
    for (const Ligne_releve& l : releve.lignes) {
        EXPECT_EQ(l.montant.Valid, 1);
        EXPECT_TRUE(fitid_de(releve, l).empty()) << "remembered by date, amount and label";
        // One string for each line, such as "15/12/2026 -23.90 CB CARREFOUR 14/12". The label is
        // reached through the statement as well as the line, so `releve` must still be there when
        // it is asked for.
        lues.push_back(texte(l.Date_Op) + " " + texte(l.montant) + " " +
                       std::string(libelle_de(releve, l)));
    }
    std::vector<std::string> attendues;
    for (const Attendue& a : cas.lignes)
        attendues.push_back(a.date + " " + a.montant + " " + a.libelle);
    EXPECT_EQ(lues, attendues);
    // Same method for the lines left out: rank and reason in one string, such as "4 colonnes en
    // trop".
    std::vector<std::string> refusees;
    for (const Ligne_refusee& r : releve.refusees)
        refusees.push_back(std::to_string(r.rang) + " " + r.raison);
    std::vector<std::string> refusees_attendues;
    for (const Refusee& r : cas.refusees)
        refusees_attendues.push_back(std::to_string(r.ligne) + " " + r.raison);
    EXPECT_EQ(refusees, refusees_attendues);
    // Checked both ways: a layout with an empty `solde` must give no balance, even when its table
    // has a balance column, as the comma-separated one has.
    EXPECT_EQ(releve.solde_donne, !cas.solde.empty());
    if (releve.solde_donne) {
        // A balance can come without a valid date; "-" then takes the date's place, so that texte
        // is not asked to write an invalid one.
        EXPECT_EQ((releve.date_solde.IsValid() ? texte(releve.date_solde) : "-") + " " +
                      texte(releve.solde_final),
                  cas.solde);
    }
}

// Nine lines of account details above the header, Windows-1252, debits and credits apart.
const std::string HAUT_DE_RELEVE = "Code de la banque : 99999;Code de l'agence : 00001;\r\n"
                                   "Date de l'export : 20/12/2026;\r\n"
                                   "Num\xe9ro de compte : 00012345678;\r\n"
                                   "Type de compte : Compte de d\xe9p\xf4ts;\r\n"
                                   "Devise : EUR;\r\n"
                                   ";\r\n"
                                   "Solde au 18/12/26 : 1 234,56 EUR;\r\n"
                                   "Date de d\xe9"
                                   "but : 01/12/2026;\r\n"
                                   "Date de fin : 18/12/2026;\r\n";

// Expected lines are oldest first whatever the file's order. A debit comes out negative with or
// without its sign: 23,90 gives -23.90 and -650,00 stays -650.00. Among several dates the
// operation's is taken, 14/12 and not 16/12. In the comma-separated file, -12,50 and 976,20
// without quotes make seven fields under five names, so that line is left out, while the one with
// a single empty field too many is read. Byte 0xBD is an oe ligature in Latin-9 but a fraction in
// Windows-1252, so the encoding has to be chosen for the file.
INSTANTIATE_TEST_SUITE_P(
    Cas, DispositionsCsv,
    ::testing::Values(
        Disposition{"debit_and_credit_columns_cp1252_lines_above",
                    HAUT_DE_RELEVE + "Date;Libell\xe9;D\xe9"
                                     "bit Euros;Cr\xe9"
                                     "dit Euros;\r\n"
                                     "15/12/2026;CB CARREFOUR 14/12;23,90;;\r\n"
                                     "01/12/2026;VIR SEPA EMPLOYEUR D\xc9"
                                     "CEMBRE;;2 100,00;\r\n"
                                     "04/12/2026;CHEQUE 1234567;-650,00;;\r\n",
                    {{"01/12/2026", "2100.00",
                      "VIR SEPA EMPLOYEUR D\x90"
                      "CEMBRE"},
                     {"04/12/2026", "-650.00", "CHEQUE 1234567"},
                     {"15/12/2026", "-23.90", "CB CARREFOUR 14/12"}},
                    {},
                    "18/12/2026 1234.56"},
        Disposition{
            "operation_date_among_three_longest_label_negative_debit",
            "Date de comptabilisation;Libelle simplifie;Libelle operation;Reference;"
            "Informations complementaires;Type operation;Categorie;Sous categorie;Debit;Credit;"
            "Date operation;Date de valeur;Pointage operation\n"
            "16/12/2026;CARREFOUR;CB CARREFOUR 14/12 CARTE 4970;REF1;;Carte;Courses;;-23,90;;"
            "14/12/2026;16/12/2026;0\n"
            "02/12/2026;EMPLOYEUR;VIR SEPA EMPLOYEUR;REF2;;Virement;Revenus;;;+2100,00;"
            "01/12/2026;02/12/2026;0\n",
            {{"01/12/2026", "2100.00", "VIR SEPA EMPLOYEUR"},
             {"14/12/2026", "-23.90", "CB CARREFOUR 14/12 CARTE 4970"}},
            {},
            ""},
        Disposition{"value_date_second_utf8",
                    "Date;Date de valeur;D\xc3\xa9"
                    "bit;Cr\xc3\xa9"
                    "dit;Libell\xc3\xa9;Solde\n"
                    "10/12/2026;11/12/2026;12,00;;CB PHARMACIE \xc3\xa9t\xc3\xa9;1000,00\n",
                    {{"10/12/2026", "-12.00", "CB PHARMACIE \x82t\x82"}},
                    {},
                    ""},
        Disposition{"comma_separated_quoted_amounts",
                    "Date d'op\xc3\xa9ration,Date de valeur,Montant,Libell\xc3\xa9,Solde\n"
                    "10/12/2026,10/12/2026,\"-12,00\",\"CB PHARMACIE, RUE \"\"HAUTE\"\"\","
                    "\"988,00\"\n"
                    "11/12/2026,11/12/2026,\"1 718,70\",VIR CAF,\"2 706,70\"\n"
                    "12/12/2026,12/12/2026,-12,50,CB X,976,20\n"
                    "13/12/2026,13/12/2026,-3.50,CB Y,972.70,\n",
                    {{"10/12/2026", "-12.00", "CB PHARMACIE, RUE \"HAUTE\""},
                     {"11/12/2026", "1718.70", "VIR CAF"},
                     {"13/12/2026", "-3.50", "CB Y"}},
                    {{4, "colonnes en trop"}},
                    ""},
        Disposition{"short_and_long_labels_amount_in_euro",
                    "Date operation;Libelle court;Type operation;Libelle operation;Montant "
                    "operation en euro\n"
                    "12/12/2026;EDF;Prelevement;PRLV SEPA EDF CLIENTS PARTICULIERS;-80,00\n",
                    {{"12/12/2026", "-80.00", "PRLV SEPA EDF CLIENTS PARTICULIERS"}},
                    {},
                    ""},
        Disposition{"utf8_bom_iso_dates_blank_thousands",
                    "\xef\xbb\xbf"
                    "dateOp;dateVal;label;category;categoryParent;supplierFound;amount;comment;"
                    "accountNum;accountLabel;accountbalance\n"
                    "2026-12-05;2026-12-06;\"CB LIBRAIRIE 04/12\";Loisirs;Loisirs;librairie;"
                    "-1 718,70;;00012345678;Compte Courant;5000,00\n"
                    "2026-12-07;2026-12-07;\"VIR RECU\";Revenus;Revenus;;2\xc2\xa0"
                    "500,00;;00012345678;Compte Courant;7500,00\n",
                    {{"05/12/2026", "-1718.70", "CB LIBRAIRIE 04/12"},
                     {"07/12/2026", "2500.00", "VIR RECU"}},
                    {},
                    ""},
        Disposition{"formula_first_line_two_digit_years_currency_after",
                    "=\"0201900016400270\";17/05/2019;16/11/2019;\n"
                    "\n"
                    "Compte de cheques;\n"
                    "Solde au 16/11/2019;13,37 \xe2\x82\xac\n"
                    "\n"
                    "Date;Libell\xc3\xa9;Montant(EUROS)\n"
                    "15/11/19;CB BOULANGERIE;-4,20 EUR\n"
                    "14/11/19;PRLV ASSURANCE;-1.234,56\xe2\x82\xac\n",
                    {{"14/11/2019", "-1234.56", "PRLV ASSURANCE"},
                     {"15/11/2019", "-4.20", "CB BOULANGERIE"}},
                    {},
                    "16/11/2019 13.37"},
        Disposition{"balance_line_ending_with_a_colon_gives_none",
                    "Solde au 18/12/26 : 13,37 EUR:\nDate;Libelle;Montant\n"
                    "03/12/2026;X;-1,00\n",
                    {{"03/12/2026", "-1.00", "X"}},
                    {},
                    ""},
        Disposition{"tab_separated_decimal_point",
                    "Date\tLibelle\tMontant\n"
                    "03/12/2026\tCHQ N.42\t-650.00\n",
                    {{"03/12/2026", "-650.00", "CHQ N.42"}},
                    {},
                    ""},
        Disposition{
            "point_and_comma_in_two_columns_of_one_file",
            "Date;Libelle;Debit;Credit\n"
            "06/12/2026;CB CARREFOUR;45.30;\n"
            "07/12/2026;VIR CAF;;2 100,00\n",
            {{"06/12/2026", "-45.30", "CB CARREFOUR"}, {"07/12/2026", "2100.00", "VIR CAF"}},
            {},
            ""},
        Disposition{"label_spanning_lines_then_lines_after_the_table",
                    "Date;Libelle;Montant\n"
                    "08/12/2026;\"CB BOULANGERIE\nRUE HAUTE\";-12,00\n"
                    "09/12/2026;X;douze\n"
                    "09/12/2026;Z;12,00 CR\n"
                    "10/12/2026;Y;\n"
                    "\n"
                    "Total;;-12,00\n"
                    "Fin du relev\xc3\xa9\n",
                    {{"08/12/2026", "-12.00", "CB BOULANGERIE RUE HAUTE"}},
                    {{4, "montant illisible"},
                     {5, "montant illisible"},
                     {6, "sans montant"},
                     {8, "date illisible"},
                     {9, "date illisible"}},
                    ""},
        Disposition{"latin_9_euro_and_oe",
                    "Date;Libell\xe9;Montant\n"
                    "08/12/2026;VIR S\xbdUR \xa4;-12,00 \xa4\n",
                    {{"08/12/2026", "-12.00", "VIR SoeUR EUR"}},
                    {},
                    ""},
        Disposition{"not_utf8_is_windows_1252",
                    "Date;Libell\xe9;Montant\n"
                    "08/12/2026;PR\xc9L\xc8VEMENT \x80 CR\xc8"
                    "CHE;-300,00\n",
                    {{"08/12/2026", "-300.00", "PR\x90LEVEMENT EUR CRECHE"}},
                    {},
                    ""}));

// The tests on this class each declare their own Releve, so nothing read by one reaches another.
class CsvSansColonnes : public DossierTemporaire {};

// A header none of whose names tells a column: -2 with its columns, until the layouts file
// holds that header; then the file reads with no question, and so does the next one.
TEST_F(CsvSansColonnes, AHeaderThatCannotBeToldIsReadOnceItsColumnsAreKept) {
    // The layouts file is keyed by this exact text, so the same string serves to write the
    // statement, to keep its columns and to check what was kept.
    const std::string entete = "Jour;Texte;Somme;Reste";
    // A line above the header makes the reader find the header on the second line; `entete` must
    // then hold that line alone, without its line end.
    ecrit_fichier("releve.csv", "Compte 123\n" + entete + "\n05/12/2026;CB X;-1,50;10\n");
    Releve releve;
    std::string erreur;
    // -2 is a result apart from -1: the text is taken for a statement, but its columns must be
    // given. The header and its column names come back for that purpose, and no line is kept yet.
    ASSERT_EQ(lit_releve("releve.csv", releve, erreur, "colonnes.txt"), -2);
    EXPECT_EQ(releve.entete, entete);
    EXPECT_EQ(releve.colonnes, (std::vector<std::string>{"Jour", "Texte", "Somme", "Reste"}));
    EXPECT_TRUE(releve.lignes.empty());

    // An entry for another header goes in first, to show below that keeping a layout leaves the
    // others in place.
    ASSERT_TRUE(retiens_disposition("colonnes.txt", "Autre;En-tete", Colonnes_csv{0, 1, -1, 0, 1}));
    // These columns are wrong on purpose, with the date in the third and the amount in the first.
    // The next call, for the same header, has to take their place and not add a second entry.
    ASSERT_TRUE(retiens_disposition("colonnes.txt", entete, Colonnes_csv{2, 0, 0, -1, -1}));
    ASSERT_TRUE(retiens_disposition("colonnes.txt", entete, Colonnes_csv{0, 1, 2, -1, -1}));
    // Columns are counted from 0 in memory and from 1 in the file, where 0 stands for none: {0, 1,
    // 2, -1, -1} is written "1 2 3 0 0" and {0, 1, -1, 0, 1} is written "1 2 0 1 2". A tab parts
    // the numbers from the header, which may itself hold semicolons.
    EXPECT_EQ(contenu_fichier("colonnes.txt"),
              "1 2 0 1 2\tAutre;En-tete\r\n1 2 3 0 0\t" + entete + "\r\n");
    // The same bytes, refused with -2 above, now read with 0: the only change is the entry in
    // colonnes.txt.
    ASSERT_EQ(lit_releve("releve.csv", releve, erreur, "colonnes.txt"), 0) << erreur;
    ASSERT_EQ(releve.lignes.size(), 1u);
    EXPECT_EQ(libelle_de(releve, releve.lignes[0]), "CB X");
    EXPECT_EQ(texte(releve.lignes[0].montant), "-1.50");

    // This file has no line above its header and another operation below it. It still reads at
    // once, because the entry depends on the header's text and not on the file around it.
    ecrit_fichier("releve.csv", entete + "\n06/12/2026;CB Y;-2,50;10\n");
    ASSERT_EQ(lit_releve("releve.csv", releve, erreur, "colonnes.txt"), 0) << erreur;
    ASSERT_EQ(releve.lignes.size(), 1u);
    EXPECT_EQ(texte(releve.lignes[0].Date_Op), "06/12/2026");
}

// The result is -1 and not -2: nobody is to be asked for the columns of a text that is no
// statement. The second text has three fields on both of its lines, so a regular number of
// separators is not enough to make a header.
TEST_F(CsvSansColonnes, TextWithoutAHeaderIsRefused) {
    for (const std::string& octets :
         {std::string("Bonjour;\nvoici le relev\xe9;\n"), std::string("a;b;c\nd;e;f\n")}) {
        ecrit_fichier("releve.csv", octets);
        Releve releve;
        std::string erreur;
        EXPECT_EQ(lit_releve("releve.csv", releve, erreur, "colonnes.txt"), -1);
        EXPECT_EQ(erreur, "Ce fichier n'est pas un relev\x82 bancaire (OFX, QIF ou CSV)");
    }
}

// A header that ends the file, with or without its line end, in UTF-8 or not: a statement of
// no line.
TEST_F(CsvSansColonnes, AHeaderEndingTheFileIsAStatementOfNoLine) {
    // In the last two texts the lone byte 0xE9 before a semicolon is not valid UTF-8, so they take
    // the other decoding path. The first two end without a line end, where a reader looking ahead
    // would meet the end of the data. The result is 0, an empty statement, not an error.
    for (const std::string& octets :
         {std::string("Date;Libell\xc3\xa9;Montant"), std::string("Date;Libell\xe9;Montant"),
          std::string("Date;Libell\xe9;Montant\r\n")}) {
        ecrit_fichier("releve.csv", octets);
        Releve releve;
        std::string erreur;
        EXPECT_EQ(lit_releve("releve.csv", releve, erreur, "colonnes.txt"), 0) << erreur;
        EXPECT_TRUE(releve.lignes.empty());
        EXPECT_TRUE(releve.refusees.empty());
    }
}

// 100,000 lines, each written twice as in two overlapping downloads joined: every line read in
// its place, and the second of two equal lines remembered under a key of its own.
TEST_F(CsvSansColonnes, OneHundredThousandLinesEachReadAndKeyedOnce) {
    constexpr int LIGNES = 100000;
    std::string csv = "Date;Libell\xe9;Montant\r\n";
    for (int i = 0; i < LIGNES; ++i) {
        const int j = i / 2;
        char ligne[80];
        // Days stop at 28, so each date exists in its month, and the whole part of the amount
        // starts at 1, so none is zero. The longest line takes about 40 characters of the 80.
        std::snprintf(ligne, sizeof ligne, "%02d/%02d/2026;CB MAGASIN %d;-%d,%02d\r\n", j % 28 + 1,
                      j % 12 + 1, j, j + 1, j % 99);
        csv += ligne;
    }
    ecrit_fichier("releve.csv", csv);
    Releve releve;
    std::string erreur;
    ASSERT_EQ(lit_releve("releve.csv", releve, erreur), 0) << erreur;
    ASSERT_EQ(releve.lignes.size(), static_cast<std::size_t>(LIGNES));
    EXPECT_TRUE(releve.refusees.empty());
    // Keys are in the order of releve.lignes, one for each line; the loop below relies on it when
    // it uses the same index for both.
    const std::vector<std::string> cles = cles_des_lignes(releve);
    // A set drops repeats, so equal sizes prove that no two lines share a key.
    EXPECT_EQ(std::set<std::string>(cles.begin(), cles.end()).size(), cles.size());
    std::size_t secondes = 0;
    std::vector<std::string> de_43210;
    for (std::size_t i = 0; i < cles.size(); ++i) {
        // The length is tested first because the sizes are unsigned: for a key shorter than three
        // characters the subtraction would wrap round and compare would throw.
        if (cles[i].size() > 3 && cles[i].compare(cles[i].size() - 3, 3, " #2") == 0) ++secondes;
        if (libelle_de(releve, releve.lignes[i]) == "CB MAGASIN 43210") de_43210.push_back(cles[i]);
    }
    EXPECT_EQ(secondes, static_cast<std::size_t>(LIGNES / 2));
    EXPECT_EQ(de_43210, (std::vector<std::string>{"L 20261107 -43211.46 CB MAGASIN 43210",
                                                  "L 20261107 -43211.46 CB MAGASIN 43210 #2"}));
}

} // namespace
