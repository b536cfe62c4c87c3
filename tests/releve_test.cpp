// The statement readers: the December statement of tests/fixtures in OFX and in QIF read line
// by line; the amount, date and label forms banks write; files that are damaged, truncated
// or no statement at all, each refused with its French message and no line kept.
#include "releve.h"

#include "fichiers.h"
#include "test_support.h"
#include "textes_lus.h"
#include "type_def.h"

#include <string>
#include <vector>

namespace {

// TALVINE_FIXTURES is a macro that has to be defined by the build as a string, the folder of the
// fixtures. The path does not depend on files a test writes, which matters because parameter lists
// below call this function before a test runs.
std::string fixture(const std::string& nom) {
    return contenu_fichier(std::string(TALVINE_FIXTURES) + "/" + nom);
}

// The December statement with other transactions in its list.
std::string ofx_avec(const std::string& transactions) {
    // Everything from the first <STMTTRN> up to, but not including, </BANKTRANLIST> is replaced.
    // The header, the account and the closing balance stay as the fixture has them, so statements
    // built here still give a balance. Both tags must be in the fixture.
    std::string ofx = fixture("releve_decembre.ofx");
    const std::size_t debut = ofx.find("<STMTTRN>");
    const std::size_t fin = ofx.find("</BANKTRANLIST>");
    return ofx.replace(debut, fin - debut, transactions);
}

using textes_lus::texte;

// What one line must give, in every field a reader fills. `cheque` is 0 when the line has no
// cheque number, and `fitid` is empty for QIF, which has no such id.
struct Attendue {
    std::string date;
    std::string montant;
    std::int32_t cheque;
    unsigned char type;
    std::string libelle;
    std::string fitid;
};

// Lines are compared by position, so the order is checked too. An assertion needs a function
// returning void, and a failed one leaves only this function: the calling test goes on with its
// next statements.
void compare(const Releve& releve, const std::vector<Attendue>& attendues) {
    // Must come first and stop here on a difference, since the loop indexes releve.lignes up to
    // the number expected.
    ASSERT_EQ(releve.lignes.size(), attendues.size());
    for (std::size_t i = 0; i < attendues.size(); ++i) {
        const Ligne_releve& l = releve.lignes[i];
        const Attendue& a = attendues[i];
        EXPECT_EQ(texte(l.Date_Op), a.date) << "line " << i;
        EXPECT_EQ(texte(l.montant), a.montant) << "line " << i;
        EXPECT_EQ(l.montant.Valid, 1) << "line " << i;
        EXPECT_EQ(l.numero_chq, a.cheque) << "line " << i;
        EXPECT_EQ(l.type, a.type) << "line " << i;
        EXPECT_EQ(libelle_de(releve, l), a.libelle) << "line " << i;
        EXPECT_EQ(fitid_de(releve, l), a.fitid) << "line " << i;
    }
}

// The statement and the message are members, so a test calls lit and then looks at them. A test
// may call lit twice: the second reading must replace the lines of the first, not add to them.
class Releves : public DossierTemporaire {
  protected:
    // Reads `octets` as the file releve.dat; the result, with the message in `erreur`.
    int lit(const std::string& octets) {
        ecrit_fichier("releve.dat", octets);
        return lit_releve("releve.dat", releve, erreur);
    }
    // gtest builds a new object of the class for each test, so these two start empty every time.
    Releve releve;
    std::string erreur;
};

// The fixture holds a cheque, card payments and a transfer, so this one reading checks types,
// cheque numbers, ids, the sort by date and the join of name and memo.
TEST_F(Releves, OfxStatementGivesItsLinesOldestFirstWithExactAmountsAndItsClosingBalance) {
    ASSERT_EQ(lit(fixture("releve_decembre.ofx")), 0) << erreur;
    EXPECT_EQ(releve.format, Format_releve::OFX);
    // The file lists the newest first; the memo completes the name, É in code page 437.
    compare(releve,
            {
                {"01/12/2026", "2100.00", 0, TYPE_VIR,
                 "VIR SEPA EMPLOYEUR SALAIRE D\x90"
                 "CEMBRE",
                 "2026120101"},
                {"04/12/2026", "-650.00", 1234567, TYPE_CHEQUE, "CHEQUE 1234567", "2026120401"},
                {"06/12/2026", "-45.30", 0, TYPE_CB, "CB CARREFOUR 05/12", "2026120601"},
                {"10/12/2026", "-12.00", 0, TYPE_CB, "CB PHARMACIE 10/12", "2026121001"},
                {"15/12/2026", "-23.90", 0, TYPE_CB, "CB CARREFOUR 14/12", "2026121501"},
            });
    EXPECT_TRUE(releve.solde_donne);
    // The five lines add up to 1368.80, so 2277.60 can only come from the file's own balance, not
    // from a sum. Its date, 20/12, is likewise not that of the last line, 15/12.
    EXPECT_EQ(texte(releve.solde_final), "2277.60");
    EXPECT_EQ(texte(releve.date_solde), "20/12/2026");
}

// The same operations as the OFX fixture, with the same dates, amounts and types. The ids are
// empty, and the transfer's label is the shorter one written in this file. The fixture mixes date
// forms, 06/12'26 and 10/12/2026 among them.
TEST_F(Releves, QifStatementReadsDayFirstDatesAndFrenchAmounts) {
    ASSERT_EQ(lit(fixture("releve_decembre.qif")), 0) << erreur;
    EXPECT_EQ(releve.format, Format_releve::QIF);
    compare(releve, {
                        {"01/12/2026", "2100.00", 0, TYPE_VIR, "VIR SEPA EMPLOYEUR", ""},
                        {"04/12/2026", "-650.00", 1234567, TYPE_CHEQUE, "CHEQUE 1234567", ""},
                        {"06/12/2026", "-45.30", 0, TYPE_CB, "CB CARREFOUR 05/12", ""},
                        {"10/12/2026", "-12.00", 0, TYPE_CB, "CB PHARMACIE 10/12", ""},
                        {"15/12/2026", "-23.90", 0, TYPE_CB, "CB CARREFOUR 14/12", ""},
                    });
    EXPECT_FALSE(releve.solde_donne) << "QIF gives no closing balance";
}

// The amount of an OFX line comes from the file's text: a decimal comma, and amounts that a
// floating-point number does not hold exactly.
TEST_F(Releves, OfxAmountsAreTheTextOfTheFile) {
    // 21474836.47 is 2147483647 centimes, the largest signed 32-bit number, and -.1 has no digit
    // before its point. The third date carries a time and a zone, of which only the day is kept.
    // PRLV in a label turns a plain DEBIT into TYPE_PREL, and "CHQ N.42" gives cheque 42 with no
    // CHECKNUM element in the line.
    const std::string ofx =
        ofx_avec("<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20261201<TRNAMT>-45,30<FITID>a"
                 "<NAME>PRLV SEPA EDF</STMTTRN>"
                 "<STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20261202<TRNAMT>21474836.47"
                 "<FITID>b<NAME>X</STMTTRN>"
                 "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20261203120000[+1:CET]"
                 "<TRNAMT>-.1<FITID>c<NAME>CHQ N.42</STMTTRN>");
    ASSERT_EQ(lit(ofx), 0) << erreur;
    compare(releve, {{"01/12/2026", "-45.30", 0, TYPE_PREL, "PRLV SEPA EDF", "a"},
                     {"02/12/2026", "21474836.47", 0, TYPE_AUTRE, "X", "b"},
                     {"03/12/2026", "-0.10", 42, TYPE_CHEQUE, "CHQ N.42", "c"}});
    // ofx_avec changes only the transactions, so the fixture's closing balance must still be found
    // after them.
    EXPECT_TRUE(releve.solde_donne);
}

// `milliers` is passed on to the function: it says whether separators of thousands are accepted in
// the text.
struct CasMontant {
    std::string texte;
    bool milliers;
    std::string attendu; // "" when the text is refused
};

// Shows the text between quotes, so that leading and trailing blanks can be seen, and which of the
// two modes was used, since one text may be read in one and refused in the other.
void PrintTo(const CasMontant& c, std::ostream* os) {
    *os << '"' << c.texte << '"' << (c.milliers ? " with thousands" : "");
}

class MontantsReleve : public ::testing::TestWithParam<CasMontant> {};

TEST_P(MontantsReleve, AreReadToTheCentimeOrRefused) {
    // 99.99 is expected by no case, so a call that returned true without storing an amount would
    // be seen.
    TMontant m(99, 99);
    const bool lu = lit_montant_releve(GetParam().texte, GetParam().milliers, m);
    if (GetParam().attendu.empty()) {
        // Only the refusal is checked; the amount is printed to help on a failure, and nothing is
        // required of what `m` holds after one.
        EXPECT_FALSE(lu) << texte(m);
    } else {
        ASSERT_TRUE(lu);
        EXPECT_EQ(texte(m), GetParam().attendu);
    }
}

// Without thousands, a single point or comma is the decimal mark. A third decimal is accepted only
// when it is zero: 0.100 is 0.10 but 0.105 is refused, not rounded. The whole part stops at
// 2147483647. With thousands, the last mark is the decimal one when two kinds are present. A lone
// mark before three digits parts thousands, so 1,234 is 1234.00, except after a single zero: 0,500
// is 0.50. Groups must be of three digits, hence 1,23,456 and 12,34.56 refused.
INSTANTIATE_TEST_SUITE_P(
    Cas, MontantsReleve,
    ::testing::Values(
        CasMontant{"-45.30", false, "-45.30"}, CasMontant{"-45,30", false, "-45.30"},
        CasMontant{" +7 ", false, "7.00"}, CasMontant{"-0.5", false, "-0.50"},
        CasMontant{"12.", false, "12.00"}, CasMontant{"0.100", false, "0.10"},
        CasMontant{"2147483647.99", false, "2147483647.99"}, CasMontant{"2147483648", false, ""},
        CasMontant{"0.105", false, ""}, CasMontant{"1,234.56", false, ""},
        CasMontant{"1 234", false, ""}, CasMontant{"", false, ""}, CasMontant{"-", false, ""},
        CasMontant{".", false, ""}, CasMontant{"12a", false, ""}, CasMontant{"--5", false, ""},
        CasMontant{"5-", false, ""}, CasMontant{"1.234,56", true, "1234.56"},
        CasMontant{"-1,234.56", true, "-1234.56"}, CasMontant{"1 234,56", true, "1234.56"},
        CasMontant{"1\xc2\xa0"
                   "234,56",
                   true, "1234.56"},
        CasMontant{"1\xe2\x80\xaf"
                   "234,56",
                   true, "1234.56"},
        CasMontant{"1'234.50", true, "1234.50"}, CasMontant{"1.234.567", true, "1234567.00"},
        CasMontant{"1,234", true, "1234.00"}, CasMontant{"0,500", true, "0.50"},
        CasMontant{"12,5", true, "12.50"}, CasMontant{"- 12,50", true, "-12.50"},
        CasMontant{"12,34.56", true, ""}, CasMontant{"1.234.56", true, ""},
        CasMontant{"1.2345", true, ""}, CasMontant{"1,23,456", true, ""}));

// The field is put as it is after the letter D, so blanks in it reach the reader.
struct CasDate {
    std::string d; // the D field of the one record
    std::string attendue;
};

void PrintTo(const CasDate& c, std::ostream* os) {
    *os << "D" << c.d;
}

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second gtest base
// class beside the one Releves already has.
class DatesQif : public Releves, public ::testing::WithParamInterface<CasDate> {};

TEST_P(DatesQif, AreReadInTheirUsualForms) {
    // The smallest useful record: a date, an amount, a payee and the closing ^. The date is alone
    // in its file, so no other date helps to settle the order of day and month.
    ASSERT_EQ(lit("!Type:Bank\nD" + GetParam().d + "\nT-1.00\nPX\n^\n"), 0) << erreur;
    ASSERT_EQ(releve.lignes.size(), 1u);
    EXPECT_EQ(texte(releve.lignes[0].Date_Op), GetParam().attendue);
}

// Two-digit years turn at 69: 68 is 2068 and 69 is 1969. Blanks may fill the place of a first
// digit, as in " 5/ 3' 7", which is 5 March 2007. 05/03/2026 could be read both ways and is taken
// day first; 12/15/2026 can only be month first, because there is no month 15.
INSTANTIATE_TEST_SUITE_P(
    Cas, DatesQif,
    ::testing::Values(CasDate{"15/12/2026", "15/12/2026"}, CasDate{"05/03/2026", "05/03/2026"},
                      CasDate{"15/12'26", "15/12/2026"}, CasDate{" 5/ 3' 7", "05/03/2007"},
                      CasDate{"15/12/26", "15/12/2026"}, CasDate{"15/12/94", "15/12/1994"},
                      CasDate{"15/12/68", "15/12/2068"}, CasDate{"15/12/69", "15/12/1969"},
                      CasDate{"15.12.2026", "15/12/2026"}, CasDate{"15-12-2026", "15/12/2026"},
                      CasDate{"2026-12-15", "15/12/2026"}, CasDate{"20261215", "15/12/2026"},
                      CasDate{"12/15/2026", "15/12/2026"}));

// The order of day and month is the file's: day first unless some date needs month first.
TEST_F(Releves, QifDatesAreMonthFirstOnlyWhenTheFileNeedsIt) {
    // 03/04/26 fits both orders, and it is 12/25/26, further down, that makes the file month
    // first; the first line then becomes 4 March. A date can therefore be settled only once the
    // whole file has been seen.
    ASSERT_EQ(lit("!Type:Bank\nD03/04/26\nT-1\n^\nD12/25/26\nT-2\n^\n"), 0) << erreur;
    ASSERT_EQ(releve.lignes.size(), 2u);
    EXPECT_EQ(texte(releve.lignes[0].Date_Op), "04/03/2026");
    EXPECT_EQ(texte(releve.lignes[1].Date_Op), "25/12/2026");

    // The same first record beside 25/12/26 is 3 April. Both files are read by one test into the
    // same statement, so the order found for the first must not stay for the second.
    ASSERT_EQ(lit("!Type:Bank\nD03/04/26\nT-1\n^\nD25/12/26\nT-2\n^\n"), 0) << erreur;
    EXPECT_EQ(texte(releve.lignes[0].Date_Op), "03/04/2026");
    EXPECT_EQ(texte(releve.lignes[1].Date_Op), "25/12/2026");
}

// The memo stands in for a missing payee; a number that is not a cheque's is none; U is the
// amount when T is missing; splits and other fields do not disturb the record.
TEST_F(Releves, QifRecordFields) {
    // Byte order mark, credit card section, option line and CRLF all have to be passed over. The
    // amount of U has a blank between thousands, and the split's $-1000 must not replace it. Runs
    // of blanks in the memo shrink to one. The empty line after the closing ^ must not count as a
    // record left unfinished.
    ASSERT_EQ(lit("\xef\xbb\xbf!Type:CCard\r\n!Option:AutoSwitch\r\nD01/12/2026\r\nU-1 234,50\r\n"
                  "NATM\r\nMRETRAIT   DAB\r\nCX\r\nLDivers\r\nSAlim\r\n$-1000\r\n^\r\n\r\n"),
              0)
        << erreur;
    compare(releve, {{"01/12/2026", "-1234.50", 0, TYPE_AUTRE, "RETRAIT DAB", ""}});
}

// `nom` only names the case when it fails; `octets` is the whole file and `message` the exact text
// expected, in code page 437.
struct CasEndommage {
    std::string nom;
    std::string octets;
    std::string message;
};

void PrintTo(const CasEndommage& c, std::ostream* os) {
    *os << c.nom;
}

class FichiersEndommages : public Releves, public ::testing::WithParamInterface<CasEndommage> {};

// A refusal leaves nothing behind: a file with four good operations and a bad one gives no line
// and no balance, so a caller cannot take half a statement for a whole one.
TEST_P(FichiersEndommages, AreRefusedWithTheirMessage) {
    EXPECT_EQ(lit(GetParam().octets), -1);
    EXPECT_EQ(erreur, GetParam().message);
    EXPECT_TRUE(releve.lignes.empty());
    EXPECT_FALSE(releve.solde_donne);
}

// Each call reads the fixture again and returns its own copy, so a case can alter it without
// touching the others. The calls in the parameter lists are made while gtest registers the tests,
// before any of them runs.
std::string ofx_decembre() {
    return fixture("releve_decembre.ofx");
}
std::string qif_decembre() {
    return fixture("releve_decembre.qif");
}
// Works on its own copy and changes the first occurrence only. When `ancien` is not found the text
// comes back unchanged, so what is looked for must match the fixture byte for byte, CRLF included.
// Removing "</STMTTRN>" thus leaves a single block open, and the next one starts inside it.
std::string remplace(std::string texte, const std::string& ancien, const std::string& nouveau) {
    const std::size_t position = texte.find(ancien);
    if (position != std::string::npos) texte.replace(position, ancien.size(), nouveau);
    return texte;
}

// Shared by the two cut files: one stops in the middle of a transaction, the other has everything
// except </OFX>. The missing end tag alone is enough for a refusal.
const char TRONQUE_OFX[] = "Relev\x82 OFX tronqu\x82 : la fin du fichier manque";
// One answer for text, for the bytes of another kind of file, and for the CSV tests' texts without
// a header; an empty file has its own message.
const char PAS_UN_RELEVE[] = "Ce fichier n'est pas un relev\x82 bancaire (OFX, QIF ou CSV)";

INSTANTIATE_TEST_SUITE_P(
    Cas, FichiersEndommages,
    ::testing::Values(
        CasEndommage{"ofx_cut_in_a_line", ofx_decembre().substr(0, 700), TRONQUE_OFX},
        CasEndommage{"ofx_cut_before_its_end",
                     ofx_decembre().substr(0, ofx_decembre().find("</OFX>")), TRONQUE_OFX},
        CasEndommage{"ofx_amount", remplace(ofx_decembre(), "<TRNAMT>-45.30", "<TRNAMT>-45.3O"),
                     "Montant illisible dans le relev\x82 : -45.3O"},
        CasEndommage{"ofx_amount_missing", remplace(ofx_decembre(), "<TRNAMT>-45.30", ""),
                     "Relev\x82 OFX : op\x82ration sans montant"},
        CasEndommage{"ofx_date",
                     remplace(ofx_decembre(), "<DTPOSTED>20261210", "<DTPOSTED>20261310"),
                     "Date illisible dans le relev\x82 : 20261310"},
        CasEndommage{"ofx_balance", remplace(ofx_decembre(), "<BALAMT>2277.60", "<BALAMT>N/A"),
                     "Solde illisible dans le relev\x82 : N/A"},
        CasEndommage{"ofx_block_not_closed", remplace(ofx_decembre(), "</STMTTRN>", ""),
                     "Relev\x82 OFX endommag\x82 : op\x82ration non termin\x82"
                     "e"},
        CasEndommage{
            "ofx_two_accounts", remplace(ofx_decembre(), "</STMTRS>", "</STMTRS><STMTRS></STMTRS>"),
            "Ce fichier contient les relev\x82s de plusieurs comptes : un seul \x85 la fois"},
        CasEndommage{"ofx_no_statement",
                     "OFXHEADER:100\r\n\r\n<OFX><SIGNONMSGSRSV1></SIGNONMSGSRSV1></OFX>\r\n",
                     "Ce fichier OFX ne contient pas de relev\x82 de compte bancaire"},
        CasEndommage{"qif_cut_in_a_record", qif_decembre().substr(0, qif_decembre().size() - 3),
                     "Relev\x82 QIF tronqu\x82 : la derni\x8are op\x82ration n'est pas termin\x82"
                     "e"},
        CasEndommage{"qif_date", remplace(qif_decembre(), "D06/12'26", "D06/1A/26"),
                     "Relev\x82 QIF : date illisible ligne 12"},
        CasEndommage{"qif_impossible_date", remplace(qif_decembre(), "D06/12'26", "D31/11'26"),
                     "Relev\x82 QIF : date impossible ligne 12"},
        CasEndommage{"qif_date_after_the_amount",
                     remplace(qif_decembre(), "D06/12'26\r\nT-45,30", "T-45,30\r\nD06/1A/26"),
                     "Relev\x82 QIF : date illisible ligne 13"},
        CasEndommage{"qif_impossible_date_after_the_payee",
                     remplace(qif_decembre(), "D10/12/2026\r\nT-12,00\r\nPCB PHARMACIE 10/12",
                              "T-12,00\r\nPCB PHARMACIE 10/12\r\nD31/02/2026"),
                     "Relev\x82 QIF : date impossible ligne 18"},
        CasEndommage{"qif_both_orders", remplace(qif_decembre(), "D06/12'26", "D12/26/26"),
                     "Relev\x82 QIF : dates \x82"
                     "crites jour d'abord et mois d'abord"},
        CasEndommage{"qif_amount", remplace(qif_decembre(), "T-45,30", "T-45;30"),
                     "Relev\x82 QIF : montant illisible ligne 13"},
        CasEndommage{"qif_no_amount", remplace(qif_decembre(), "T-45,30\r\n", ""),
                     "Relev\x82 QIF : op\x82ration sans montant (ligne 12)"},
        CasEndommage{"qif_header_inside_a_record",
                     remplace(qif_decembre(), "T-45,30", "!Type:Bank\r\nT-45,30"),
                     "Relev\x82 QIF endommag\x82 : op\x82ration non termin\x82"
                     "e avant la ligne 13"},
        CasEndommage{"qif_investments", "!Type:Invst\nD01/12/2026\nNBuy\nT-10\n^\n",
                     "Fichier QIF sans op\x82rations bancaires (type Invst)"},
        CasEndommage{"qif_long_type", "!Type:Investissements et placements\nD1/12/26\nT-1\n^\n",
                     "Fichier QIF sans op\x82rations bancaires (type Investissements et p)"},
        CasEndommage{
            "qif_two_accounts",
            "!Account\nNCompte\nTBank\n^\n!Type:Bank\nD1/12/26\nT-1\n^\n"
            "!Account\nNCarte\nTCCard\n^\n!Type:CCard\nD1/12/26\nT-2\n^\n",
            "Ce fichier contient les relev\x82s de plusieurs comptes : un seul \x85 la fois"},
        CasEndommage{"qif_field_before_any_header", "!Option:AutoSwitch\nD01/12/2026\n^\n",
                     "Relev\x82 QIF illisible : ligne 2 hors d'une section"},
        CasEndommage{"text",
                     "Bonjour,\nvoici le relev\xe9 de d\xe9"
                     "cembre.\n",
                     PAS_UN_RELEVE},
        CasEndommage{"account_file", std::string(93, '\0') + "\x01\x02", PAS_UN_RELEVE},
        CasEndommage{"empty", "", "Fichier vide : ce n'est pas un relev\x82 bancaire"}));

// A path that does not exist and one that exists but cannot be read as a file give different
// messages, with the same result of -1.
TEST_F(Releves, MissingFileOrFolderIsSaid) {
    EXPECT_EQ(lit_releve("absent.ofx", releve, erreur), -1);
    EXPECT_EQ(erreur, "Fichier introuvable : absent.ofx");
    // Asserted, because without the folder the next call would meet a missing path and give the
    // other message.
    ASSERT_TRUE(cree_dossier("dossier"));
    EXPECT_EQ(lit_releve("dossier", releve, erreur), -1);
    EXPECT_EQ(erreur, "Lecture impossible du fichier dossier");
}

TEST_F(Releves, TooLargeAFileIsRefused) {
    // The header line takes the content 11 bytes over the limit. It is a proper QIF start followed
    // by empty lines, so the size is the only ground for refusing it.
    EXPECT_EQ(lit("!Type:Bank\n" + std::string(TAILLE_MAX_RELEVE, '\n')), -1);
    EXPECT_EQ(erreur, "Fichier trop grand pour un relev\x82 bancaire");
}

// An OFX file may be in UTF-8 too; its names come out in code page 437 all the same.
TEST_F(Releves, OfxNamesInUtf8) {
    // The encoding is declared by two header fields, CHARSET and ENCODING, and both are changed
    // before the name itself is put in UTF-8.
    std::string ofx = remplace(ofx_decembre(), "CHARSET:1252", "CHARSET:UTF-8");
    ofx = remplace(ofx, "ENCODING:USASCII", "ENCODING:UTF-8");
    ofx = remplace(ofx,
                   "D\xc9"
                   "CEMBRE",
                   "d\xc3\xa9"
                   "cembre \xe2\x82\xac");
    ASSERT_EQ(lit(ofx), 0) << erreur;
    EXPECT_EQ(libelle_de(releve, releve.lignes[0]), "VIR SEPA EMPLOYEUR SALAIRE d\x82"
                                                    "cembre EUR");
}

struct CasLibelle {
    std::string texte;
    std::string attendu;
};

// No file is needed here: libelle_cp437 works on the text alone and has to tell its encoding from
// the bytes.
class Libelles : public ::testing::TestWithParam<CasLibelle> {};

TEST_P(Libelles, ComeOutInCodePage437) {
    EXPECT_EQ(libelle_cp437(GetParam().texte), GetParam().attendu);
}

// One accented letter gives the same byte 0x82 from UTF-8 and from Windows-1252. A capital A with
// a grave accent is not in code page 437 and loses its accent, while one with a diaeresis is
// there, as 0x8E. Tabs, line ends and runs of blanks become one blank, and none is left at either
// end. A character with no near equivalent becomes a question mark.
INSTANTIATE_TEST_SUITE_P(
    Cas, Libelles,
    ::testing::Values(CasLibelle{"caf\xc3\xa9", "caf\x82"}, CasLibelle{"caf\xe9", "caf\x82"},
                      CasLibelle{"\xc0 LA PAGE", "A LA PAGE"}, CasLibelle{"\xc3\x80 la", "A la"},
                      CasLibelle{"C\x9cUR \x80", "CoeUR EUR"},
                      CasLibelle{"  A\t\tB \r\n C  ", "A B C"},
                      CasLibelle{"L\xe2\x80\x99"
                                 "ECHOPPE",
                                 "L'ECHOPPE"},
                      CasLibelle{"\xe4\xb8\xad", "?"}, CasLibelle{"\xc4", "\x8e"}));

// One label, with both answers expected from it: its payment type and its cheque number.
struct CasType {
    std::string libelle;
    unsigned char type;
    std::int32_t cheque;
};

class TypesSelonLibelle : public ::testing::TestWithParam<CasType> {};

TEST_P(TypesSelonLibelle, AndChequeNumbers) {
    // TYPE_AUTRE is passed as the type to fall back on, so a case expecting it shows that the
    // label announced nothing.
    EXPECT_EQ(type_selon_libelle(GetParam().libelle, TYPE_AUTRE), GetParam().type);
    EXPECT_EQ(cheque_selon_libelle(GetParam().libelle), GetParam().cheque);
}

// The keyword must be a whole word at the start, in either case: "CBX 1" and "REMISE CHEQUE 12"
// announce nothing. Type and number are judged apart: "CHQ 12A" and "CHQ 99999999999" are cheques
// whose number is 0, the first for its letter, the second for being too large for 32 bits. Leading
// zeros drop, 0012 being 12, and 0xF8 is the degree sign of code page 437.
INSTANTIATE_TEST_SUITE_P(
    Cas, TypesSelonLibelle,
    ::testing::Values(CasType{"CB CARREFOUR 14/12", TYPE_CB, 0},
                      CasType{"carte 1234 X", TYPE_CB, 0}, CasType{"PRLV SEPA EDF", TYPE_PREL, 0},
                      CasType{"VIR SEPA M DUPONT", TYPE_VIR, 0},
                      CasType{"TIP FRANCE TELECOM", TYPE_TIP, 0},
                      CasType{"CHEQUE 1234567", TYPE_CHEQUE, 1234567},
                      CasType{"CHQ N\xf8 42", TYPE_CHEQUE, 42},
                      CasType{"CHQ. NO:0012", TYPE_CHEQUE, 12}, CasType{"CHQ 12A", TYPE_CHEQUE, 0},
                      CasType{"CHQ 99999999999", TYPE_CHEQUE, 0}, CasType{"CBX 1", TYPE_AUTRE, 0},
                      CasType{"REMISE CHEQUE 12", TYPE_AUTRE, 0}, CasType{"", TYPE_AUTRE, 0}));

// A line that cannot be reconciled no longer refuses the whole file: the others are read, and
// the line is listed with why, by its place among the file's lines.
// The longest id a line holds is kept whole, and the labels around it stay their lines'.
TEST_F(Releves, OfxLongestIdIsKeptWholeBesideTheLabels) {
    // One letter, LONG_FITID_MAX - 2 others and a last one make exactly the maximum. The ends
    // differ from the middle, so a cut at either end would show.
    const std::string id = "A" + std::string(LONG_FITID_MAX - 2, 'X') + "Z";
    ASSERT_EQ(lit(remplace(ofx_decembre(), "<FITID>2026121001", "<FITID>" + id)), 0) << erreur;
    ASSERT_EQ(releve.lignes.size(), 5u);
    // The altered line, 10/12, is fourth by date. The lines on both sides are checked as well,
    // since an id that ran over its place would show in their ids or labels.
    EXPECT_EQ(fitid_de(releve, releve.lignes[3]), id);
    EXPECT_EQ(fitid_de(releve, releve.lignes[2]), "2026120601");
    EXPECT_EQ(fitid_de(releve, releve.lignes[4]), "2026121501");
    for (const Ligne_releve& l : releve.lignes)
        EXPECT_FALSE(libelle_de(releve, l).empty());
}

// `laissees` is compared as text, such as "3: sans date", the rank being that of the transaction
// in the file, not its line of text.
struct CasLaissee {
    std::string nom;
    std::string octets;
    std::vector<std::string> dates;    // of the lines read, oldest first
    std::vector<std::string> laissees; // "rank: why"
};

void PrintTo(const CasLaissee& c, std::ostream* os) {
    *os << c.nom;
}

// Counterpart of FichiersEndommages: there one defect refuses the file, here the reading succeeds
// and the line alone is set aside.
class LignesLaissees : public Releves, public ::testing::WithParamInterface<CasLaissee> {};

TEST_P(LignesLaissees, AreListedWithWhyAndTheOthersRead) {
    // The result stays 0 even when every line is left out, as one of the cases has it; a caller
    // learns of them only from releve.refusees.
    ASSERT_EQ(lit(GetParam().octets), 0) << erreur;
    std::vector<std::string> dates;
    for (const Ligne_releve& l : releve.lignes)
        dates.push_back(texte(l.Date_Op));
    EXPECT_EQ(dates, GetParam().dates);
    std::vector<std::string> laissees;
    for (const Ligne_refusee& r : releve.refusees)
        laissees.push_back(std::to_string(r.rang) + ": " + r.raison);
    EXPECT_EQ(laissees, GetParam().laissees);
}

// The literal is cut after \x82 because a hexadecimal escape takes all the hexadecimal digits that
// follow it, and the e of the next letters is one. Other accented texts here are cut for the same
// reason.
const char HORS_ANNEES[] = "date hors des ann\x82"
                           "es 1900 \x85 2100";
// Minus zero is refused for its sign: a zero with none is read, as a case below shows.
const char MOINS_ZERO[] = "montant -0, ni d\x82"
                          "bit ni cr\x82"
                          "dit";

// Ranks follow the file: 10/12 is the second transaction of the OFX fixture, which starts with the
// newest, but the fourth of the QIF one. Years 1900 and 2100 are accepted, 1899 and 2101 are not.
// A date under another tag, DTUSER or an unknown one, does not replace DTPOSTED. When a line has
// two defects only the first is given: 30000101 with -0 is listed for its year. An id of
// LONG_FITID_MAX characters is read, and one more character leaves the line out.
INSTANTIATE_TEST_SUITE_P(
    Cas, LignesLaissees,
    ::testing::Values(
        // The file lists the newest first: 06/12 is its third line.
        CasLaissee{"ofx_user_date_in_place_of_the_posting_date",
                   remplace(ofx_decembre(), "<DTPOSTED>20261206", "<DTUSER>20261206"),
                   {"01/12/2026", "04/12/2026", "10/12/2026", "15/12/2026"},
                   {"3: sans date"}},
        CasLaissee{"ofx_unknown_date_element_in_place_of_the_posting_date",
                   remplace(ofx_decembre(), "<DTPOSTED>20261206", "<DTPUSER>20261206"),
                   {"01/12/2026", "04/12/2026", "10/12/2026", "15/12/2026"},
                   {"3: sans date"}},
        CasLaissee{"ofx_empty_posting_date",
                   remplace(ofx_decembre(), "<DTPOSTED>20261215", "<DTPOSTED>"),
                   {"01/12/2026", "04/12/2026", "06/12/2026", "10/12/2026"},
                   {"1: sans date"}},
        CasLaissee{"ofx_year_9999",
                   remplace(ofx_decembre(), "<DTPOSTED>20261210", "<DTPOSTED>99991231"),
                   {"01/12/2026", "04/12/2026", "06/12/2026", "15/12/2026"},
                   {std::string("2: ") + HORS_ANNEES}},
        CasLaissee{"ofx_year_2101",
                   remplace(ofx_decembre(), "<DTPOSTED>20261210", "<DTPOSTED>21010101"),
                   {"01/12/2026", "04/12/2026", "06/12/2026", "15/12/2026"},
                   {std::string("2: ") + HORS_ANNEES}},
        CasLaissee{"ofx_year_1899",
                   remplace(ofx_decembre(), "<DTPOSTED>20261210", "<DTPOSTED>18991231"),
                   {"01/12/2026", "04/12/2026", "06/12/2026", "15/12/2026"},
                   {std::string("2: ") + HORS_ANNEES}},
        CasLaissee{"ofx_years_2100_and_1900_are_read",
                   remplace(remplace(ofx_decembre(), "<DTPOSTED>20261210", "<DTPOSTED>21001231"),
                            "<DTPOSTED>20261215", "<DTPOSTED>19000101"),
                   {"01/01/1900", "01/12/2026", "04/12/2026", "06/12/2026", "31/12/2100"},
                   {}},
        CasLaissee{"ofx_minus_zero",
                   remplace(ofx_decembre(), "<TRNAMT>-12.00", "<TRNAMT>-0.00"),
                   {"01/12/2026", "04/12/2026", "06/12/2026", "15/12/2026"},
                   {std::string("2: ") + MOINS_ZERO}},
        CasLaissee{"ofx_zero_is_read",
                   remplace(ofx_decembre(), "<TRNAMT>-12.00", "<TRNAMT>0.00"),
                   {"01/12/2026", "04/12/2026", "06/12/2026", "10/12/2026", "15/12/2026"},
                   {}},
        // An id cut to what a line can hold could name another line.
        CasLaissee{"ofx_id_longer_than_a_line_holds",
                   remplace(ofx_decembre(), "<FITID>2026121001",
                            "<FITID>" + std::string(LONG_FITID_MAX + 1, 'X')),
                   {"01/12/2026", "04/12/2026", "06/12/2026", "15/12/2026"},
                   {"2: identifiant trop long"}},
        CasLaissee{"ofx_longest_id_is_read",
                   remplace(ofx_decembre(), "<FITID>2026121001",
                            "<FITID>" + std::string(LONG_FITID_MAX, 'X')),
                   {"01/12/2026", "04/12/2026", "06/12/2026", "10/12/2026", "15/12/2026"},
                   {}},
        CasLaissee{"ofx_every_line_left",
                   ofx_avec("<STMTTRN><TRNTYPE>DEBIT<TRNAMT>-1<FITID>a</STMTTRN>"
                            "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>30000101<TRNAMT>-0<FITID>b"
                            "</STMTTRN>"),
                   {},
                   {"1: sans date", std::string("2: ") + HORS_ANNEES}},
        CasLaissee{"qif_record_without_date",
                   remplace(qif_decembre(), "D06/12'26\r\n", ""),
                   {"01/12/2026", "04/12/2026", "10/12/2026", "15/12/2026"},
                   {"3: sans date"}},
        CasLaissee{"qif_year_9999",
                   remplace(qif_decembre(), "D10/12/2026", "D31/12/9999"),
                   {"01/12/2026", "04/12/2026", "06/12/2026", "15/12/2026"},
                   {std::string("4: ") + HORS_ANNEES}},
        CasLaissee{"qif_minus_zero",
                   remplace(qif_decembre(), "T-12,00", "T-0,00"),
                   {"01/12/2026", "04/12/2026", "06/12/2026", "15/12/2026"},
                   {std::string("4: ") + MOINS_ZERO}}));

// Each kind of OFX transaction gives its payment type when the label announces none, and
// names the line in French words when it has neither name nor memo.
struct CasTypeOfx {
    // Put in the file as written here; the lower-case "directdebit" shows that case does not
    // matter.
    std::string trntype;
    unsigned char type;
    // Label expected for the transaction that has neither NAME nor MEMO.
    std::string mots;
};

void PrintTo(const CasTypeOfx& c, std::ostream* os) {
    *os << c.trntype;
}

class TypesOfx : public Releves, public ::testing::WithParamInterface<CasTypeOfx> {};

TEST_P(TypesOfx, GiveThePaymentTypeAndTheLabelOfALineWithoutName) {
    const std::string type = GetParam().trntype;
    // Two transactions of the same kind, a day apart so that their order is fixed. "MAGASIN DU
    // COIN" announces no payment type, which leaves the choice to TRNTYPE; the second has no name
    // at all and must take the words.
    ASSERT_EQ(lit(ofx_avec("<STMTTRN><TRNTYPE>" + type +
                           "<DTPOSTED>20261201<TRNAMT>-5.00<FITID>a<NAME>MAGASIN DU COIN"
                           "</STMTTRN><STMTTRN><TRNTYPE>" +
                           type + "<DTPOSTED>20261202<TRNAMT>-6.00<FITID>b</STMTTRN>")),
              0)
        << erreur;
    ASSERT_EQ(releve.lignes.size(), 2u);
    EXPECT_EQ(releve.lignes[0].type, GetParam().type);
    EXPECT_EQ(libelle_de(releve, releve.lignes[0]), "MAGASIN DU COIN");
    EXPECT_EQ(libelle_de(releve, releve.lignes[1]), GetParam().mots);
    EXPECT_EQ(releve.lignes[1].type, GetParam().type) << "the words announce no other type";
    // The label made up for a CHECK is the word CHEQUE alone, from which no number may be drawn.
    EXPECT_EQ(releve.lignes[1].numero_chq, 0);
}

// Kinds that say how the payment was made have a type of their own; the others give TYPE_AUTRE and
// differ by their words only. ATM and CASH are both withdrawals, but the first counts as a card
// operation and the second does not.
INSTANTIATE_TEST_SUITE_P(
    Cas, TypesOfx,
    ::testing::Values(
        CasTypeOfx{"CHECK", TYPE_CHEQUE, "CHEQUE"},
        CasTypeOfx{"POS", TYPE_CB, "PAIEMENT PAR CARTE"}, CasTypeOfx{"ATM", TYPE_CB, "RETRAIT"},
        CasTypeOfx{"DIRECTDEBIT", TYPE_PREL, "PRELEVEMENT"},
        CasTypeOfx{"REPEATPMT", TYPE_PREL, "PRELEVEMENT PERIODIQUE"},
        CasTypeOfx{"XFER", TYPE_VIR, "VIREMENT"},
        CasTypeOfx{"DIRECTDEP", TYPE_VIR, "VIREMENT RECU"},
        CasTypeOfx{"CREDIT", TYPE_AUTRE, "CREDIT"}, CasTypeOfx{"DEBIT", TYPE_AUTRE, "DEBIT"},
        CasTypeOfx{"INT", TYPE_AUTRE, "INTERETS"}, CasTypeOfx{"DIV", TYPE_AUTRE, "DIVIDENDE"},
        CasTypeOfx{"FEE", TYPE_AUTRE, "FRAIS"},
        CasTypeOfx{"SRVCHG", TYPE_AUTRE, "FRAIS DE SERVICE"},
        CasTypeOfx{"DEP", TYPE_AUTRE, "DEPOT"}, CasTypeOfx{"PAYMENT", TYPE_AUTRE, "PAIEMENT"},
        CasTypeOfx{"CASH", TYPE_AUTRE, "RETRAIT ESPECES"},
        CasTypeOfx{"HOLD", TYPE_AUTRE, "MONTANT RESERVE"}, CasTypeOfx{"OTHER", TYPE_AUTRE, "AUTRE"},
        CasTypeOfx{"directdebit", TYPE_PREL, "PRELEVEMENT"}));

// The forms an OFX file takes: each gives the December statement's first lines the same.
struct CasForme {
    // Names the form in a failure; the file itself is in `octets`.
    std::string nom;
    std::string octets;
};

void PrintTo(const CasForme& c, std::ostream* os) {
    *os << c.nom;
}

class FormesOfx : public Releves, public ::testing::WithParamInterface<CasForme> {};

// The four files differ in syntax and say the same thing, so one set of expected values serves
// them all. Each lists 04/12 before 01/12, which makes the sort by date part of what is checked.
TEST_P(FormesOfx, AreReadAlike) {
    ASSERT_EQ(lit(GetParam().octets), 0) << erreur;
    // The id "A&1" is written in the files as A&amp;1, A&#38;1 or A&#x26;1: entities are decoded
    // in ids too, so the same operation keeps one id whichever form the bank uses.
    compare(releve, {{"01/12/2026", "2100.00", 0, TYPE_VIR, "VIR SEPA EMPLOYEUR SALAIRE", "A&1"},
                     {"04/12/2026", "-650.00", 1234567, TYPE_CHEQUE, "CHEQUE 1234567", "B"}});
    EXPECT_TRUE(releve.solde_donne);
    // One of the files also has an AVAILBAL of 99.00 dated 21/12, after the ledger balance. The
    // closing balance must stay that of LEDGERBAL.
    EXPECT_EQ(texte(releve.solde_final), "-12.50");
    EXPECT_EQ(texte(releve.date_solde), "20/12/2026");
}

// Ends with the empty line that parts the header from the <OFX> element; the text added after it
// must start with that element.
const char ENTETE_SGML[] = "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\n"
                           "ENCODING:USASCII\r\nCHARSET:1252\r\nCOMPRESSION:NONE\r\n"
                           "OLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n";

// In SGML a value has no end tag and stops at the next tag or line end; in XML each element is
// closed. The <STMTTRN> inside the XML comment must not open a transaction. In the lower-case form
// the label comes from the NAME within PAYEE, and the account id within BANKACCTTO must not be
// taken for one. An empty element such as <SIC> or <DTSTART> must not swallow the tag after it.
INSTANTIATE_TEST_SUITE_P(
    Cas, FormesOfx,
    ::testing::Values(
        CasForme{"sgml_values_left_open",
                 std::string(ENTETE_SGML) +
                     "<OFX>\r\n<BANKMSGSRSV1>\r\n<STMTTRNRS>\r\n<STMTRS>\r\n<BANKTRANLIST>\r\n"
                     "<STMTTRN>\r\n<TRNTYPE>CHECK\r\n<DTPOSTED>20261204\r\n<TRNAMT>-650.00\r\n"
                     "<FITID>B\r\n<CHECKNUM>1234567\r\n<NAME>CHEQUE 1234567\r\n</STMTTRN>\r\n"
                     "<STMTTRN>\r\n<TRNTYPE>CREDIT\r\n<DTPOSTED>20261201\r\n<TRNAMT>2100.00\r\n"
                     "<FITID>A&amp;1\r\n<NAME>VIR SEPA EMPLOYEUR\r\n<MEMO>SALAIRE\r\n"
                     "</STMTTRN>\r\n</BANKTRANLIST>\r\n<LEDGERBAL>\r\n<BALAMT>-12.50\r\n"
                     "<DTASOF>20261220\r\n</LEDGERBAL>\r\n</STMTRS>\r\n</STMTTRNRS>\r\n"
                     "</BANKMSGSRSV1>\r\n</OFX>\r\n"},
        CasForme{"xml_every_element_closed",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
                 "<?OFX OFXHEADER=\"200\" VERSION=\"211\" SECURITY=\"NONE\" OLDFILEUID=\"NONE\" "
                 "NEWFILEUID=\"NONE\"?>\n<!-- made by the bank <STMTTRN> -->\n"
                 "<OFX><CREDITCARDMSGSRSV1><CCSTMTTRNRS><CCSTMTRS><BANKTRANLIST>\n"
                 "  <STMTTRN><TRNTYPE>CHECK</TRNTYPE><DTPOSTED>20261204120000.000[+1:CET]"
                 "</DTPOSTED><TRNAMT>-650.00</TRNAMT><FITID>B</FITID><CHECKNUM>1234567"
                 "</CHECKNUM><NAME>CHEQUE 1234567</NAME><MEMO></MEMO></STMTTRN>\n"
                 "  <STMTTRN><TRNTYPE>CREDIT</TRNTYPE><DTPOSTED>20261201</DTPOSTED>"
                 "<TRNAMT>2100.00</TRNAMT><FITID>A&#38;1</FITID><NAME>VIR SEPA EMPLOYEUR</NAME>"
                 "<MEMO>SALAIRE</MEMO></STMTTRN>\n</BANKTRANLIST>"
                 "<LEDGERBAL><BALAMT>-12.50</BALAMT><DTASOF>20261220</DTASOF></LEDGERBAL>"
                 "</CCSTMTRS></CCSTMTTRNRS></CREDITCARDMSGSRSV1></OFX>\n"},
        CasForme{"lower_case_tags_on_one_line_and_a_payee",
                 std::string(ENTETE_SGML) +
                     "<ofx><stmtrs><banktranlist><stmttrn><trntype>check<dtposted>20261204"
                     "<trnamt>-650.00<fitid>B<checknum>1234567<payee><name>CHEQUE 1234567"
                     "<addr1>1 RUE</payee></stmttrn><stmttrn><trntype>credit<dtposted>20261201"
                     "<trnamt>2100.00<fitid>A&#x26;1<bankacctto><bankid>1<acctid>"
                     "NOM DU COMPTE</bankacctto><name>VIR SEPA EMPLOYEUR<memo>SALAIRE"
                     "</stmttrn></banktranlist><ledgerbal><balamt>-12.50<dtasof>20261220"
                     "</ledgerbal></stmtrs></ofx>"},
        CasForme{"empty_values_and_other_aggregates",
                 std::string(ENTETE_SGML) +
                     "<OFX><SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS>"
                     "</SONRS></SIGNONMSGSRSV1><BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKTRANLIST>"
                     "<DTSTART><DTEND>20261220<STMTTRN><TRNTYPE>CHECK<DTPOSTED>20261204"
                     "<TRNAMT>-650.00<FITID>B<CHECKNUM>1234567<SIC><NAME>CHEQUE 1234567"
                     "<CURRENCY><CURRATE>1.0<CURSYM>EUR</CURRENCY></STMTTRN><STMTTRN>"
                     "<TRNTYPE>CREDIT<DTPOSTED>20261201<TRNAMT>2100.00<FITID>A&amp;1"
                     "<NAME>VIR SEPA EMPLOYEUR<MEMO>SALAIRE</STMTTRN></BANKTRANLIST>"
                     "<LEDGERBAL><BALAMT>-12.50<DTASOF>20261220</LEDGERBAL><AVAILBAL>"
                     "<BALAMT>99.00<DTASOF>20261221</AVAILBAL></STMTRS></STMTTRNRS>"
                     "</BANKMSGSRSV1></OFX>"}));

// Entities stand for their characters in labels, in the text's own encoding.
TEST_F(Releves, OfxEntitiesInLabels) {
    // Named, decimal and hexadecimal entities are decoded, while an unknown name and a lone & stay
    // as written. The second label mixes the raw byte 0xE9 with &#233;: both must give the same
    // letter, so the decoded character has to join the text in the encoding around it. The
    // non-breaking space comes out as a plain blank.
    ASSERT_EQ(lit(ofx_avec("<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20261201<TRNAMT>-1<FITID>a"
                           "<NAME>A &lt;&gt; B &quot;C&quot; D&apos;E &#233;t&#xE9; &unknown; & F"
                           "</STMTTRN><STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20261202<TRNAMT>-2"
                           "<FITID>b<NAME>caf\xe9 &#233;&nbsp;&#8364;</STMTTRN>")),
              0)
        << erreur;
    ASSERT_EQ(releve.lignes.size(), 2u);
    EXPECT_EQ(libelle_de(releve, releve.lignes[0]), "A <> B \"C\" D'E \x82t\x82 &unknown; & F");
    EXPECT_EQ(libelle_de(releve, releve.lignes[1]), "caf\x82 \x82 ?");
}

// An entity past the last character, U+10FFFF, is left as written.
TEST_F(Releves, OfxEntityPastTheLastCharacterLeftAsWritten) {
    // 0x110000 and 1114112 are the same number, in base 16 and in base 10, one past the last
    // character. 0x10FFFF is still within range, so it is decoded, then becomes a question mark
    // for want of a place in code page 437.
    ASSERT_EQ(lit(ofx_avec("<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20261201<TRNAMT>-1<FITID>a"
                           "<NAME>A &#x110000; B &#1114112; C &#x10FFFF;</STMTTRN>")),
              0)
        << erreur;
    ASSERT_EQ(releve.lignes.size(), 1u);
    EXPECT_EQ(libelle_de(releve, releve.lignes[0]), "A &#x110000; B &#1114112; C ?");
}

// The transaction's own NAME is its label, not its payee's; a NAME and a MEMO together are
// cut at 64 characters, as a QIF label is.
TEST_F(Releves, OfxNameBeforePayeeAndNamePlusMemoCut) {
    const std::string nom(40, 'N');
    const std::string memo(40, 'M');
    // PAYEE comes before NAME in the first transaction, so taking the first name met would give
    // BENEFICIAIRE.
    ASSERT_EQ(lit(ofx_avec("<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20261201<TRNAMT>-1<FITID>a"
                           "<PAYEE><NAME>BENEFICIAIRE</PAYEE><NAME>LE NOM</STMTTRN>"
                           "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20261202<TRNAMT>-2<FITID>b"
                           "<NAME>" +
                           nom + "<MEMO>" + memo + "</STMTTRN>")),
              0)
        << erreur;
    ASSERT_EQ(releve.lignes.size(), 2u);
    EXPECT_EQ(libelle_de(releve, releve.lignes[0]), "LE NOM");
    // 40 letters, a blank and 40 letters make 81 characters; 64 remain, that is the whole name,
    // the blank and 23 letters of the memo.
    EXPECT_EQ(libelle_de(releve, releve.lignes[1]), (nom + " " + memo).substr(0, 64));
}

// A statement of 100,000 lines is read whole, every line in its place.
TEST_F(Releves, OfxOfOneHundredThousandLines) {
    constexpr int LIGNES = 100000;
    std::string ofx = std::string(ENTETE_SGML) + "<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS>"
                                                 "<BANKTRANLIST>\r\n";
    for (int i = 0; i < LIGNES; ++i) {
        char ligne[200];
        std::snprintf(ligne, sizeof ligne,
                      "<STMTTRN>\r\n<TRNTYPE>POS\r\n<DTPOSTED>2026%02d%02d\r\n<TRNAMT>-%d.%02d\r\n"
                      "<FITID>T%d\r\n<NAME>CB MAGASIN %d\r\n</STMTTRN>\r\n",
                      i % 12 + 1, i % 28 + 1, i, i % 99 + 1, i, i);
        ofx += ligne;
    }
    // No LEDGERBAL is written: a statement without a closing balance is read all the same.
    ofx += "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\r\n";
    ASSERT_EQ(lit(ofx), 0) << erreur;
    ASSERT_EQ(releve.lignes.size(), static_cast<std::size_t>(LIGNES));
    // Sorted by date, lines of one date in file order: the first of 01/01 is line 0.
    EXPECT_EQ(fitid_de(releve, releve.lignes.front()), "T0");
    // 28/12 needs i % 12 = 11 and i % 28 = 27, that is i % 84 = 83. The largest such number below
    // 100,000 is 84 * 1189 + 83 = 99959, and the last in the file among equal dates stays last.
    EXPECT_EQ(fitid_de(releve, releve.lignes.back()), "T99959");
    EXPECT_EQ(texte(releve.lignes.back().Date_Op), "28/12/2026");
    // Counts the matches, because the checks within the loop would pass unseen if the line were
    // not there.
    std::size_t trouvee = 0;
    for (const Ligne_releve& l : releve.lignes)
        if (fitid_de(releve, l) == "T54321") {
            ++trouvee;
            // For i = 54321 the centimes are 54321 % 99 + 1 = 70, the month 54321 % 12 + 1 = 10
            // and the day 54321 % 28 + 1 = 2.
            EXPECT_EQ(texte(l.montant), "-54321.70");
            EXPECT_EQ(libelle_de(releve, l), "CB MAGASIN 54321");
            EXPECT_EQ(texte(l.Date_Op), "02/10/2026");
        }
    EXPECT_EQ(trouvee, 1u);
}

} // namespace
