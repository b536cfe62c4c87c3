// The export of an account file: the CSV parsed back field by field, the journal read back by
// hledger and ledger (their balances, and every posting through their own CSV output), damaged
// and missing files refused, and the account file only ever read.
#include "export.h"
#include "test_support.h"
#include "type_def.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Size in bytes of the account file's header. Entries of 60 bytes follow it, so entry n starts at
// 93 + 60 * (n - 1). The damage tests below write 93 and 60 as plain numbers, so a change of
// layout has to be made there too.
constexpr int ENTETE = 93;

// One entry as the tests describe it, in the units of the account file rather than of the export.
// octets_compte turns it into a Fiche, and mouvements_attendus derives the expected postings from
// the same object.
struct Ecriture {
    TDate date;
    unsigned char type;
    std::int32_t cheque;
    std::string libelle; // code page 437 bytes
    // Francs and centimes carry the same sign: -12.50 is TMontant(-12, -50) and -0.05 is
    // TMontant(0, -5). The centimes() helper adds the two parts, so mixed signs would give another
    // amount.
    TMontant montant;
    std::string code; // as stored: 9 characters
    TDate marquage;
};

// An account with both of its balance pairs. The closing balances are typed in by hand and not
// computed: banque has to equal banque_init plus the marked entries, and reel has to equal
// reel_init plus all of them, because the balance tests compare the journal's totals with these
// fields.
struct Compte {
    std::string numero;
    TDate creation;
    TMontant banque_init, reel_init;
    TMontant banque, reel; // as the program keeps them
    std::vector<Ecriture> ecritures;
};

// The marking date that stands for "not marked". The CSV tests expect an empty marquage field for
// it, and mouvements_attendus recognises it by its year alone, so no sample entry may really be
// marked in 1970.
const TDate NON_MARQUEE(1, 1, 1970);

// Debits, credits, a cancelled cheque, marked entries, accented labels, a label with a comma
// and quotes, one with a semicolon, one that starts as a mark would, an amount under one franc,
// a code with two blanks, an unknown payment type with a blank code.
Compte compte_exemple() {
    // The closing balances follow from the entries below. Marked ones: -12.50 + 1500.00 - 45.67 =
    // 1441.83, so the bank balance goes from 1000.00 to 2441.83. All of them: 1146.78, so the real
    // balance goes from 950.00 to 2096.78. Changing an amount or a marking date means working
    // these out again.
    Compte compte{"12345",
                  TDate(5, 3, 2026),
                  TMontant(1000, 0),
                  TMontant(950, 0),
                  TMontant(2441, 83),
                  TMontant(2096, 78),
                  {}};
    // Accented letters are code page 437 bytes: \x82 is é, \x88 is ê, \x90 is É, \x85 is à. A
    // hexadecimal escape takes in every hexadecimal digit after it, so a label where one of the
    // letters a to f follows such a byte needs its literal split in two. The order matters as
    // well, since the tests pair entries with expected texts by position.
    compte.ecritures = {
        {TDate(6, 3, 2026), TYPE_CB, 0, "Caf\x82 cr\x88me", TMontant(-12, -50), "ALIM     ",
         TDate(10, 3, 2026)},
        {TDate(7, 3, 2026), TYPE_CHEQUE, 1234567, "Loyer, \"mars\"", TMontant(-300, 0), "LOYER    ",
         NON_MARQUEE},
        {TDate(8, 3, 2026), TYPE_VIR, 0, "Salaire", TMontant(1500, 0), "SALAIRE  ",
         TDate(12, 3, 2026)},
        {TDate(9, 3, 2026), TYPE_CHEQUE, 1234568, "ANNULE", TMontant(0, 0), "ANNULE   ",
         NON_MARQUEE},
        {TDate(10, 3, 2026), TYPE_PREL, 0, "\x90lectricit\x82; \x85 r\x82gler", TMontant(-45, -67),
         "EDF      ", TDate(15, 3, 2026)},
        {TDate(11, 3, 2026), TYPE_AUTRE, 0, "*(\x85 voir)", TMontant(0, -5), "DIVERS   ",
         NON_MARQUEE},
        {TDate(12, 3, 2026), TYPE_TIP, 0, "", TMontant(2, 0), "A  B     ", NON_MARQUEE},
        {TDate(13, 3, 2026), 0x42, 0, "(x) y", TMontant(3, 0), "         ", NON_MARQUEE},
    };
    return compte;
}

// An account whose file is the header alone. Its bank and real opening balances are equal, so its
// opening leaves no uncleared remainder.
Compte compte_sans_ecriture() {
    return {"9",
            TDate(1, 1, 2000),
            TMontant(500, 0),
            TMontant(500, 0),
            TMontant(500, 0),
            TMontant(500, 0),
            {}};
}

// Negative opening balances that differ; a marked debit under one franc; an account number
// with a semicolon and two blanks.
Compte compte_a_decouvert() {
    // The real opening balance is 100.05 below the bank's, so the opening has a negative
    // remainder. Only the debit of 0.99 is marked: -20.30 - 0.99 = -21.29 for the bank, and
    // -120.35 - 0.99 + 10.00 = -111.34 for the real balance.
    Compte compte{"FR;76  001",
                  TDate(31, 12, 1999),
                  TMontant(-20, -30),
                  TMontant(-120, -35),
                  TMontant(-21, -29),
                  TMontant(-111, -34),
                  {}};
    compte.ecritures = {
        {TDate(1, 1, 2000), TYPE_CB, 0, "Pain", TMontant(0, -99), "ALIM     ", TDate(3, 1, 2000)},
        {TDate(2, 1, 2000), TYPE_VIR, 0, "Remboursement", TMontant(10, 0), "DIVERS   ",
         NON_MARQUEE},
    };
    return compte;
}

// Builds the bytes of an account file by copying the program's own structures from memory, header
// first and then the entries in order. It checks nothing, which lets the tests write accounts with
// an impossible date or with balances that don't match their entries.
std::string octets_compte(const Compte& compte) {
    ctxt entete{};
    std::snprintf(entete.numero_compte, sizeof entete.numero_compte, "%s", compte.numero.c_str());
    entete.date_creation = compte.creation;
    // The header stores the number of the next entry, not the count: 8 entries give 9, and an
    // empty account gives 1. The field has 16 bits, which leaves room for the 4000 entries of the
    // long account.
    entete.suivant = static_cast<std::int16_t>(compte.ecritures.size() + 1);
    entete.solde_banque = compte.banque;
    entete.solde_reel = compte.reel;
    entete.solde_banque_init = compte.banque_init;
    entete.solde_reel_init = compte.reel_init;
    entete.date_sys = compte.creation;
    // Takes ENTETE bytes and not sizeof entete, so the entries start at byte 93 whatever the size
    // of the structure in memory.
    std::string octets(reinterpret_cast<const char*>(&entete), ENTETE);
    for (const Ecriture& e : compte.ecritures) {
        Fiche fiche{};
        fiche.Date_Op = e.date;
        fiche.mode_paiement.numero_chq = e.cheque;
        fiche.mode_paiement.type = e.type;
        // snprintf cuts a label that is too long for the field without a word, and it always ends
        // the text with a zero byte. A longer sample label would therefore come back shortened and
        // fail the comparison.
        std::snprintf(fiche.libelle, sizeof fiche.libelle, "%s", e.libelle.c_str());
        fiche.montant = e.montant;
        std::snprintf(fiche.code, sizeof fiche.code, "%s", e.code.c_str());
        fiche.Date_Marquage = e.marquage;
        octets.append(reinterpret_cast<const char*>(&fiche), sizeof fiche);
    }
    return octets;
}

// Works because both parts have the same sign: (-45, -67) gives -4500 - 67 = -4567. Whole centimes
// let the tests compare sums exactly, without rounding. Widening before the multiplication keeps
// large amounts from overflowing.
long long centimes(const TMontant& m) {
    return static_cast<long long>(m.Francs) * 100 + m.Centimes;
}

// "-12.5", "0", "2093.78" as the two programs print them, in centimes.
long long centimes(const std::string& texte) {
    std::size_t i = 0;
    // The sign is read apart from the digits and applied at the end. An amount under one franc
    // needs this: in "-0.05" the franc part is 0 and can't hold the minus sign.
    const bool negatif = !texte.empty() && texte[0] == '-';
    if (negatif) ++i;
    long long francs = 0, cents = 0;
    // -1 until the decimal point is met, then the number of decimals read. It decides whether a
    // digit goes to the francs or to the centimes. A second point or a third decimal falls through
    // to the failure branch, as does a currency sign or a thousands separator.
    int decimales = -1;
    for (; i < texte.size(); ++i) {
        const char c = texte[i];
        if (c == '.' && decimales < 0) {
            decimales = 0;
        } else if (c >= '0' && c <= '9' && decimales < 2) {
            if (decimales < 0)
                francs = francs * 10 + (c - '0');
            else {
                cents = cents * 10 + (c - '0');
                ++decimales;
            }
        } else {
            ADD_FAILURE() << "not an amount: '" << texte << "'";
            return 0;
        }
    }
    // A program may drop the last zero: "-12.5" leaves cents at 5 after one decimal, and it has to
    // count as 50, giving -1250.
    if (decimales == 1) cents *= 10;
    const long long valeur = francs * 100 + cents;
    return negatif ? -valeur : valeur;
}

// Records of RFC 4180 text: fields split on commas, quoted fields with doubled quotes. With
// `crlf` every record must end with CR LF, else a line feed ends it. ledger writes a quote
// inside a quoted field as \" (`barre`).
std::vector<std::vector<std::string>> lit_csv(const std::string& texte, bool crlf,
                                              bool barre = false) {
    std::vector<std::vector<std::string>> lignes;
    std::vector<std::string> ligne;
    std::string champ;
    // entre_guillemets is true between the quotes, while guillemets remembers that the field was
    // quoted at all and stays true after the closing quote. With it, "ab"c is reported as
    // malformed and not read as abc, and a quoted field that is empty can't be opened a second
    // time.
    bool entre_guillemets = false, guillemets = false;
    for (std::size_t i = 0; i < texte.size(); ++i) {
        const char c = texte[i];
        // Inside quotes, commas and line ends are ordinary text. The backslash is tested before
        // the quote because in ledger's \" the quote belongs to the field and must not close it.
        // For a doubled quote, the index moves past the second one, so the pair adds one
        // character.
        if (entre_guillemets) {
            if (barre && c == '\\' && i + 1 < texte.size())
                champ += texte[++i];
            else if (c != '"')
                champ += c;
            else if (i + 1 < texte.size() && texte[i + 1] == '"')
                champ += texte[++i];
            else
                entre_guillemets = false;
        } else if (c == '"' && champ.empty() && !guillemets) {
            entre_guillemets = guillemets = true;
        } else if (c == ',') {
            ligne.push_back(champ);
            champ.clear();
            guillemets = false;
        } else if ((crlf && c == '\r' && i + 1 < texte.size() && texte[i + 1] == '\n') ||
                   (!crlf && c == '\n')) {
            // Skips the line feed of the CR LF pair, which the condition has already looked at.
            if (crlf) ++i;
            ligne.push_back(champ);
            lignes.push_back(ligne);
            ligne.clear();
            champ.clear();
            guillemets = false;
        } else if (c == '\r' || c == '\n' || c == '"' || guillemets) {
            // Reached by a stray CR or LF, by a quote in the middle of an unquoted field, and by
            // text after a closing quote. The records read so far are returned, so the caller's
            // comparison shows how far the text was good.
            ADD_FAILURE() << "malformed CSV at byte " << i << ": " << texte.substr(i, 20);
            return lignes;
        } else {
            champ += c;
        }
    }
    // Each complete record has emptied both ligne and champ, so anything left here is a last
    // record without its line end, or a quote that was not closed. An empty text passes and gives
    // no records.
    EXPECT_TRUE(champ.empty() && ligne.empty() && !entre_guillemets)
        << "the last record has no line end";
    return lignes;
}

// Year, month and day with leading zeros, the form the exports use, so that the order of the texts
// is also the order of the dates.
std::string date_iso(const TDate& date) {
    char texte[16];
    std::snprintf(texte, sizeof texte, "%04u-%02u-%02u", date.Year(), date.Month(),
                  date.DayOfMonth());
    return texte;
}

// A command's standard output, its standard error into `erreurs`, its exit status into
// `statut`.
std::string lance(const std::string& commande, std::string& erreurs, int& statut) {
    // A pipe from popen carries one stream only, so standard error goes through a file in the
    // current folder. It is read after the command has ended and then removed, which keeps it out
    // of later checks.
    const std::string fichier_erreurs = fs::current_path() / "erreurs.txt";
    std::FILE* tube = popen((commande + " 2>'" + fichier_erreurs + "'").c_str(), "r");
    if (tube == nullptr) {
        // Returns without touching statut. The one-argument form starts it at -1, so a command
        // that couldn't be run also fails its check of the status.
        ADD_FAILURE() << "cannot run " << commande;
        return "";
    }
    std::string sortie;
    char tampon[4096];
    std::size_t lus;
    // The output is read to its end before pclose. Closing first could stop a command that still
    // has text to write, and its status would then be wrong.
    while ((lus = std::fread(tampon, 1, sizeof tampon, tube)) > 0)
        sortie.append(tampon, lus);
    const int etat = pclose(tube);
    // pclose gives a wait status, not an exit code. A command ended by a signal has no exit code
    // and is reported as -1, which can't be mistaken for success.
    statut = WIFEXITED(etat) ? WEXITSTATUS(etat) : -1;
    erreurs = contenu_fichier(fichier_erreurs);
    fs::remove(fichier_erreurs);
    return sortie;
}

// A command that must succeed without a word on its standard error.
std::string lance(const std::string& commande) {
    std::string erreurs;
    int statut = -1;
    const std::string sortie = lance(commande, erreurs, statut);
    // Warnings count as failures too: a journal that a program accepts with a complaint doesn't
    // pass. These are EXPECT checks because an ASSERT can't be used in a function that returns a
    // value.
    EXPECT_EQ(statut, 0) << commande << "\n" << erreurs;
    EXPECT_EQ(erreurs, "") << commande;
    return sortie;
}

// The balance of each account in the output of "balance --flat --no-total".
std::map<std::string, long long> soldes(const std::string& sortie) {
    std::map<std::string, long long> resultat;
    std::istringstream lignes(sortie);
    std::string ligne;
    while (std::getline(lignes, ligne)) {
        // A line holds the amount, then the account. The amount is read as one word and all the
        // rest of the line is the account, because a name may contain blanks, as in "banque:FR;76
        // 001". Skipping blanks in between removes the padding of the columns.
        std::istringstream mots(ligne);
        std::string montant;
        mots >> montant;
        std::string compte;
        std::getline(mots >> std::ws, compte);
        resultat[compte] = centimes(montant);
    }
    return resultat;
}

// One posting reduced to what both programs can report, so that the same expected list serves for
// hledger and for ledger. The amount is in centimes, which hides the different ways the two print
// their decimals.
struct Mouvement {
    std::string date, code, description, compte;
    long long montant;
    // True when the posting is cleared, whether the mark stands on its transaction or on the
    // posting itself.
    bool marque;
    bool operator==(const Mouvement& m) const {
        return date == m.date && code == m.code && description == m.description &&
               compte == m.compte && montant == m.montant && marque == m.marque;
    }
};

// Lets a failed comparison of two lists print the postings in a readable form instead of as raw
// bytes.
std::ostream& operator<<(std::ostream& out, const Mouvement& m) {
    return out << m.date << (m.marque ? " * (" : " (") << m.code << ") '" << m.description << "' "
               << m.compte << " " << m.montant;
}

// The postings the journal of `compte` must hold, in order.
std::vector<Mouvement> mouvements_attendus(const Compte& compte,
                                           const std::vector<std::string>& descriptions,
                                           const std::vector<std::string>& codes,
                                           const std::vector<std::string>& comptes) {
    // The three lists of texts run parallel to compte.ecritures and are read with the same index,
    // so each needs an element for every entry. The account number is used as it stands, so it has
    // to be one the journal doesn't alter.
    const std::string date = date_iso(compte.creation);
    const std::string banque = "banque:" + compte.numero;
    const std::string ouverture = "Ouverture du compte " + compte.numero;
    // What separates the two opening balances. The bank's part is opened as cleared and this
    // remainder as not cleared, so that the cleared balance starts from banque_init and the full
    // balance from reel_init. For the sample account: 95000 - 100000 = -5000 centimes, that is
    // -50.00.
    const long long reste = centimes(compte.reel_init) - centimes(compte.banque_init);
    std::vector<Mouvement> attendus = {
        {date, "", ouverture, banque, centimes(compte.banque_init), true},
        {date, "", ouverture, "ouverture", -centimes(compte.banque_init), true}};
    if (reste != 0) {
        attendus.push_back({date, "", ouverture, banque, reste, false});
        attendus.push_back({date, "", ouverture, "ouverture", -reste, false});
    }
    for (std::size_t i = 0; i < compte.ecritures.size(); ++i) {
        const Ecriture& e = compte.ecritures[i];
        const bool marque = e.marquage.Year() != 1970;
        const std::string jour = date_iso(e.date);
        // Each entry gives two postings, the bank account first with the entry's sign and then the
        // accounting code with the opposite one. Both carry the same mark. The order counts,
        // because the lists are compared element by element.
        attendus.push_back({jour, codes[i], descriptions[i], banque, centimes(e.montant), marque});
        attendus.push_back(
            {jour, codes[i], descriptions[i], comptes[i], -centimes(e.montant), marque});
    }
    return attendus;
}

class ExportTest : public DossierTemporaire {
  protected:
    // Writes the account to ABC.cpt, replacing an earlier one, and returns its export. The status
    // and the error text are checked here, so tests that expect a refusal call exporte_compte
    // themselves.
    std::string exporte(const Compte& compte, Format_export format) {
        ecrit_fichier("ABC.cpt", octets_compte(compte));
        std::ostringstream sortie, erreurs;
        EXPECT_EQ(exporte_compte("ABC.cpt", format, sortie, erreurs), 0);
        EXPECT_EQ(erreurs.str(), "");
        return sortie.str();
    }
    // The journal of `compte` in a file for the two programs to read.
    std::string journal(const Compte& compte) {
        const std::string nom = dossier + "/compte.journal";
        ecrit_fichier(nom, exporte(compte, Format_export::journal));
        return nom;
    }
};

TEST_F(ExportTest, CsvParsedBackFieldByField) {
    // Shows several rules at once: trailing blanks of a code are dropped but inner ones stay ("A
    // B"), an unknown payment type and an unmarked date give empty fields, a cheque number appears
    // for cheques only, and accents come out in UTF-8.
    const std::string texte = exporte(compte_exemple(), Format_export::csv);
    const std::vector<std::vector<std::string>> attendu = {
        {"numero", "date", "type", "cheque", "libelle", "montant", "code", "marquage"},
        {"1", "2026-03-06", "CB.", "", "Café crême", "-12.50", "ALIM", "2026-03-10"},
        {"2", "2026-03-07", "CHEQUE", "1234567", "Loyer, \"mars\"", "-300.00", "LOYER", ""},
        {"3", "2026-03-08", "VIR.", "", "Salaire", "1500.00", "SALAIRE", "2026-03-12"},
        {"4", "2026-03-09", "CHEQUE", "1234568", "ANNULE", "0.00", "ANNULE", ""},
        {"5", "2026-03-10", "PREL.", "", "Électricité; à régler", "-45.67", "EDF", "2026-03-15"},
        {"6", "2026-03-11", "AUTRE", "", "*(à voir)", "-0.05", "DIVERS", ""},
        {"7", "2026-03-12", "TIP", "", "", "2.00", "A  B", ""},
        {"8", "2026-03-13", "", "", "(x) y", "3.00", "", ""},
    };
    const auto lignes = lit_csv(texte, true);
    ASSERT_EQ(lignes.size(), attendu.size()) << texte;
    for (std::size_t i = 0; i < attendu.size(); ++i)
        EXPECT_EQ(lignes[i], attendu[i]) << "record " << i;
    EXPECT_EQ(texte.find("\xef\xbb\xbf"), std::string::npos) << "no byte order mark";
    // The parser accepts more than one way of quoting, so the exact bytes are checked once here:
    // the field is quoted and its inner quotes are doubled.
    EXPECT_NE(texte.find(",\"Loyer, \"\"mars\"\"\","), std::string::npos) << texte;
}

TEST_F(ExportTest, CsvOfAnAccountWithoutEntriesIsItsHeaderLine) {
    EXPECT_EQ(exporte(compte_sans_ecriture(), Format_export::csv),
              "numero,date,type,cheque,libelle,montant,code,marquage\r\n");
}

// The bank account's balance is the real balance, its cleared balance the bank balance.
TEST_F(ExportTest, JournalBalancesAreTheAccountsBalances) {
    for (const Compte& compte : {compte_exemple(), compte_sans_ecriture(), compte_a_decouvert()}) {
        SCOPED_TRACE("account " + compte.numero);
        const std::string nom = journal(compte);
        // Two blanks in a row end an account name in a journal, so the export has to reduce them
        // to one. Otherwise the rest of the number would be taken for an amount.
        const std::string banque =
            "banque:" + (compte.numero == "FR;76  001" ? std::string("FR;76 001") : compte.numero);
        // -E and --empty keep accounts whose balance is zero in the list. --args-only makes ledger
        // ignore the user's own settings, which could change its output.
        const std::string hledger = "hledger -f '" + nom + "' balance --flat --no-total -E";
        const std::string ledger =
            "ledger --args-only -f '" + nom + "' balance --flat --no-total --empty";
        for (const std::string& commande : {hledger, ledger}) {
            SCOPED_TRACE(commande);
            const auto tous = soldes(lance(commande));
            // Stops the test here if the name is absent, because at() on the next line would
            // throw.
            ASSERT_EQ(tous.count(banque), 1u) << lance(commande);
            EXPECT_EQ(tous.at(banque), centimes(compte.reel));
            const auto pointes = soldes(lance(commande + " --cleared"));
            EXPECT_EQ(pointes.at(banque), centimes(compte.banque));
            // Every transaction balances, its cleared postings too: the accounts add up to
            // nothing, with or without the postings not cleared.
            for (const auto* liste : {&tous, &pointes}) {
                long long total = 0;
                for (const auto& solde : *liste)
                    total += solde.second;
                EXPECT_EQ(total, 0) << (liste == &pointes ? "cleared" : "all");
            }
        }
    }
}

TEST_F(ExportTest, JournalPostingsReadBackByHledgerAndLedger) {
    // In a description a semicolon would start a comment, so the label "Électricité; à régler" is
    // expected with a comma. A cheque has its number as code, other entries their payment type,
    // and the unknown type a "?". A blank accounting code becomes "compta:sans code".
    const Compte compte = compte_exemple();
    const std::string nom = journal(compte);
    const std::vector<Mouvement> attendus =
        mouvements_attendus(compte,
                            {"Café crême", "Loyer, \"mars\"", "Salaire", "ANNULE",
                             "Électricité, à régler", "*(à voir)", "", "(x) y"},
                            {"CB.", "1234567", "VIR.", "1234568", "PREL.", "AUTRE", "TIP", "?"},
                            {"compta:ALIM", "compta:LOYER", "compta:SALAIRE", "compta:ANNULE",
                             "compta:EDF", "compta:DIVERS", "compta:A B", "compta:sans code"});

    // txnidx,date,date2,status,code,description,comment,account,amount,...,posting-status
    std::vector<Mouvement> hledger;
    const auto lignes_hledger = lit_csv(lance("hledger -f '" + nom + "' print -O csv"), false);
    ASSERT_FALSE(lignes_hledger.empty());
    // Starts at 1 because the first record holds the column names. ledger's CSV has no such
    // record, so its loop below takes all of them.
    for (std::size_t i = 1; i < lignes_hledger.size(); ++i) {
        const auto& l = lignes_hledger[i];
        ASSERT_EQ(l.size(), 14u);
        // hledger reports the mark of the transaction in column 3 and that of the posting in
        // column 12. Both are looked at because one transaction may hold cleared and uncleared
        // postings, as the opening can.
        hledger.push_back({l[1], l[4], l[5], l[7], centimes(l[8]), l[3] == "*" || l[12] == "*"});
    }
    EXPECT_EQ(hledger, attendus);

    // date,code,payee,account,commodity,amount,state,note
    std::vector<Mouvement> ledger;
    const std::string commande =
        "ledger --args-only -f '" + nom + "' csv --empty --date-format %Y-%m-%d";
    for (const auto& l : lit_csv(lance(commande), false, true)) {
        ASSERT_EQ(l.size(), 8u);
        ledger.push_back({l[0], l[1], l[2], l[3], centimes(l[5]), l[6] == "*"});
    }
    // ledger gives an entry without a label a placeholder of its own.
    for (Mouvement& m : ledger)
        if (m.description == "<Unspecified payee>") m.description.clear();
    EXPECT_EQ(ledger, attendus);
}

struct Dommage {
    const char* cas;
    std::string octets;
    // A part of the expected message, not the whole of it. The common beginning is checked
    // separately in the test.
    const char* raison;
};

std::vector<Dommage> fichiers_endommages() {
    // The intact file has 93 + 8 * 60 = 573 bytes. Each case below works on its own copy and
    // breaks one thing, so the reason given can come from that damage alone.
    const std::string bon = octets_compte(compte_exemple());
    auto avec_suivant = [&](std::int16_t suivant) {
        std::string octets = bon;
        // Bytes 17 and 18 hold the header's next entry number, low byte first. -3 becomes FD FF,
        // and 20 announces 19 entries, more than the file holds.
        octets[17] = static_cast<char>(suivant & 0xFF);
        octets[18] = static_cast<char>((suivant >> 8) & 0xFF);
        return octets;
    };
    // Writes a date as four bytes, low byte first, at a position counted from the start of the
    // file. 93 + 60 * 2 = 213 is the date of the third entry, and 56 bytes further is its marking
    // date, the last field of the entry.
    auto avec_date = [&](std::size_t position, std::uint32_t jour) {
        std::string octets = bon;
        for (int i = 0; i < 4; ++i)
            octets[position + static_cast<std::size_t>(i)] = static_cast<char>(jour >> (8 * i));
        return octets;
    };
    return {
        {"empty file", "", "en-tête incomplet (0 octets sur 93)"},
        {"shorter than its header", bon.substr(0, 50), "en-tête incomplet (50 octets sur 93)"},
        {"a header and half an entry", bon.substr(0, 93 + 30), "l'en-tête annonce 8 écritures"},
        {"one entry missing", bon.substr(0, bon.size() - 60), "mais le fichier n'en fait que 513"},
        {"count 0", avec_suivant(0), "nombre d'écritures impossible"},
        {"negative count", avec_suivant(-3), "nombre d'écritures impossible"},
        {"count beyond the file", avec_suivant(20), "l'en-tête annonce 19 écritures"},
        {"entry without a date", avec_date(93 + 60 * 2, 0), "écriture 3 sans date valide"},
        {"marking date past year 9999", avec_date(93 + 60 * 2 + 56, 0xFFFFFFFF),
         "écriture 3 sans date valide"},
    };
}

TEST_F(ExportTest, DamagedFileIsRefusedWithNothingWritten) {
    for (const Dommage& d : fichiers_endommages()) {
        for (Format_export format : {Format_export::csv, Format_export::journal}) {
            SCOPED_TRACE(d.cas);
            ecrit_fichier("ABC.cpt", d.octets);
            std::ostringstream sortie, erreurs;
            EXPECT_EQ(exporte_compte("ABC.cpt", format, sortie, erreurs), 1);
            // In the cases with a bad date the first two entries are sound, yet nothing may come
            // out. The whole file therefore has to be checked before the first byte of the export
            // is written.
            EXPECT_EQ(sortie.str(), "");
            const std::string message = erreurs.str();
            // rfind with position 0 only tries the start of the text, so this tests that the
            // message begins with these words.
            EXPECT_EQ(message.rfind("talvine : « ABC.cpt » : fichier endommagé : ", 0), 0u)
                << message;
            EXPECT_NE(message.find(d.raison), std::string::npos) << message;
            EXPECT_EQ(message.back(), '\n');
            EXPECT_EQ(contenu_fichier("ABC.cpt"), d.octets);
        }
    }
}

// Bytes past the entries the header counts are left out, as talvine itself leaves them out.
TEST_F(ExportTest, BytesPastTheCountedEntriesAreLeftOut) {
    const std::string bon = octets_compte(compte_exemple());
    std::string sans_ecriture = bon;
    // A next entry number of 1 means no entries. The eight that follow in the file are then
    // surplus bytes, and the export has to succeed without them.
    sans_ecriture[17] = 1;
    sans_ecriture[18] = 0;
    for (Format_export format : {Format_export::csv, Format_export::journal}) {
        std::ostringstream attendu, sortie, erreurs;
        ecrit_fichier("ABC.cpt", bon);
        ASSERT_EQ(exporte_compte("ABC.cpt", format, attendu, erreurs), 0);
        // Adds a copy of the first entry, whole and valid, and then three bytes that can't form
        // one. The header still counts eight, so the text must equal the export of the unchanged
        // file.
        ecrit_fichier("ABC.cpt", bon + bon.substr(93, 60) + "xyz");
        EXPECT_EQ(exporte_compte("ABC.cpt", format, sortie, erreurs), 0);
        EXPECT_EQ(sortie.str(), attendu.str());
        ecrit_fichier("ABC.cpt", sans_ecriture);
        std::ostringstream seul;
        EXPECT_EQ(exporte_compte("ABC.cpt", format, seul, erreurs), 0);
        EXPECT_LT(seul.str().size(), attendu.str().size());
        EXPECT_EQ(erreurs.str(), "");
    }
}

TEST_F(ExportTest, JournalNeedsAValidCreationDate) {
    Compte compte = compte_sans_ecriture();
    // 31 February doesn't exist. The journal dates its opening with this field and has to refuse
    // the file, while the CSV doesn't show the creation date, so the same file still exports at
    // the end of the test.
    compte.creation = TDate(31, 2, 2000);
    ecrit_fichier("ABC.cpt", octets_compte(compte));
    std::ostringstream sortie, erreurs;
    EXPECT_EQ(exporte_compte("ABC.cpt", Format_export::journal, sortie, erreurs), 1);
    EXPECT_EQ(sortie.str(), "");
    EXPECT_EQ(erreurs.str(), "talvine : « ABC.cpt » : fichier endommagé : date de création "
                             "invalide\n");
    EXPECT_EQ(exporte_compte("ABC.cpt", Format_export::csv, sortie, erreurs), 0);
}

TEST_F(ExportTest, MissingFileOrFolder) {
    fs::create_directory("compte");
    // The second name is a folder that exists. On some systems a folder can be opened like a file
    // and fails only when it is read, so it has to give the same message as an absent file.
    for (const char* nom : {"absent.cpt", "compte", "compte/absent.cpt"}) {
        SCOPED_TRACE(nom);
        std::ostringstream sortie, erreurs;
        EXPECT_EQ(exporte_compte(nom, Format_export::csv, sortie, erreurs), 1);
        EXPECT_EQ(sortie.str(), "");
        EXPECT_EQ(erreurs.str(),
                  "talvine : « " + std::string(nom) + " » : fichier absent ou illisible\n");
    }
}

// The account file as the PC names it is found as for every other operation.
TEST_F(ExportTest, FileNamedWithTheBackslashOfThePc) {
    fs::create_directory("compte");
    ecrit_fichier("compte/ABC.cpt", octets_compte(compte_sans_ecriture()));
    std::ostringstream sortie, erreurs;
    // The doubled backslash is one character in the name. The file was created with a slash, so
    // the name has to be converted before it is opened.
    EXPECT_EQ(exporte_compte("compte\\ABC.cpt", Format_export::csv, sortie, erreurs), 0);
    EXPECT_EQ(erreurs.str(), "");
}

TEST_F(ExportTest, TheAccountFileIsOnlyRead) {
    const std::string octets = octets_compte(compte_exemple());
    for (Format_export format : {Format_export::csv, Format_export::journal}) {
        ecrit_fichier("ABC.cpt", octets);
        std::ostringstream sortie, erreurs;
        EXPECT_EQ(exporte_compte("ABC.cpt", format, sortie, erreurs), 0);
        EXPECT_EQ(contenu_fichier("ABC.cpt"), octets);
        // Comparing the bytes wouldn't show a working file left beside the account, so the
        // folder's content is checked as well: ABC.cpt has to be alone in it.
        std::set<std::string> fichiers;
        for (const auto& entree : fs::directory_iterator(dossier))
            fichiers.insert(entree.path().filename().string());
        EXPECT_EQ(fichiers, std::set<std::string>{"ABC.cpt"});
    }
}

// A stream that takes nothing, as a full disk would.
class SortiePleine : public std::streambuf {
  protected:
    // The buffer has no storage of its own, so each write reaches one of these two functions at
    // once. Both report that nothing was taken, which puts the stream in a failed state. The
    // export has to notice that state, since a stream doesn't throw by default.
    int_type overflow(int_type) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST_F(ExportTest, OutputThatCannotBeWrittenIsAFailure) {
    ecrit_fichier("ABC.cpt", octets_compte(compte_exemple()));
    for (Format_export format : {Format_export::csv, Format_export::journal}) {
        SortiePleine pleine;
        // The stream doesn't own its buffer. pleine is declared first so that it outlives the
        // stream.
        std::ostream sortie(&pleine);
        std::ostringstream erreurs;
        EXPECT_EQ(exporte_compte("ABC.cpt", format, sortie, erreurs), 1);
        EXPECT_EQ(erreurs.str(), "talvine : l'export n'a pas pu être écrit en entier\n");
    }
}

// Records the size of every piece of text the stream is given.
class SortieMorceaux : public std::streambuf {
  public:
    std::string texte;
    std::vector<std::size_t> morceaux;

  protected:
    // Called for single characters, each counted as a piece of size 1. With no storage set up,
    // nothing is gathered before it gets here, so morceaux shows the sizes exactly as the exporter
    // sent them.
    int_type overflow(int_type c) override {
        if (c != traits_type::eof()) {
            texte.push_back(static_cast<char>(c));
            morceaux.push_back(1);
        }
        return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        texte.append(s, static_cast<std::size_t>(n));
        morceaux.push_back(static_cast<std::size_t>(n));
        return n;
    }
};

// A long account goes out in blocks as it is read, never as one text, and the blocks make the
// same text as a single output would.
TEST_F(ExportTest, LongAccountSentInBlocks) {
    Compte compte = compte_exemple();
    // A copy, because the list it comes from is emptied on the next line and filled again from it.
    // 4000 entries are 500 rounds of the eight samples. The balances in the header no longer match
    // them, which the export doesn't look at.
    const std::vector<Ecriture> modele = compte.ecritures;
    compte.ecritures.clear();
    for (int i = 0; i < 4000; ++i)
        compte.ecritures.push_back(modele[static_cast<std::size_t>(i) % modele.size()]);
    ecrit_fichier("ABC.cpt", octets_compte(compte));
    for (Format_export format : {Format_export::csv, Format_export::journal}) {
        SortieMorceaux morceaux;
        std::ostream sortie(&morceaux);
        std::ostringstream entier, erreurs;
        ASSERT_EQ(exporte_compte("ABC.cpt", format, sortie, erreurs), 0);
        ASSERT_EQ(exporte_compte("ABC.cpt", format, entier, erreurs), 0);
        EXPECT_EQ(morceaux.texte, entier.str());
        // These limits work together. The text is longer than 196608 bytes, so one single write
        // would break the limit of 69632 bytes per piece. The extra 4096 leaves room for the
        // record that carries a block past 65536.
        EXPECT_GT(morceaux.texte.size(), 3u * 65536);
        EXPECT_GE(morceaux.morceaux.size(), 4u);
        for (std::size_t taille : morceaux.morceaux)
            EXPECT_LT(taille, 65536u + 4096u);
        EXPECT_EQ(erreurs.str(), "");
    }
}

// The form a French spreadsheet opens: semicolons, a decimal comma, day first, a byte order mark
// and CR LF; a field quoted only for a semicolon or a quote, a comma left as it is.
TEST_F(ExportTest, CsvForAFrenchSpreadsheetByteForByte) {
    Compte compte = compte_sans_ecriture();
    // "-12,50" stays unquoted because the comma isn't the separator here, while the code "A;B" and
    // the label with a semicolon need their quotes. \x8a is è in code page 437.
    compte.ecritures = {
        {TDate(6, 3, 2026), TYPE_CB, 0, "Caf\x82 cr\x8ame", TMontant(-12, -50), "ALIM     ",
         TDate(10, 3, 2026)},
        {TDate(7, 3, 2026), TYPE_CHEQUE, 1234567, "Loyer; \"mars\"", TMontant(-300, 0), "LOYER    ",
         NON_MARQUEE},
        {TDate(8, 3, 2026), TYPE_VIR, 0, "\x90t\x82, pr\x88t", TMontant(1500, 0), "SALAIRE  ",
         NON_MARQUEE},
        {TDate(11, 3, 2026), TYPE_AUTRE, 0, "x", TMontant(0, -5), "A;B      ", NON_MARQUEE},
    };
    EXPECT_EQ(exporte(compte, Format_export::csv_fr),
              "\xef\xbb\xbfnumero;date;type;cheque;libelle;montant;code;marquage\r\n"
              "1;06/03/2026;CB.;;Café crème;-12,50;ALIM;10/03/2026\r\n"
              "2;07/03/2026;CHEQUE;1234567;\"Loyer; \"\"mars\"\"\";-300,00;LOYER;\r\n"
              "3;08/03/2026;VIR.;;Été, prêt;1500,00;SALAIRE;\r\n"
              "4;11/03/2026;AUTRE;;x;-0,05;\"A;B\";\r\n");
    EXPECT_EQ(exporte(compte_sans_ecriture(), Format_export::csv_fr),
              "\xef\xbb\xbfnumero;date;type;cheque;libelle;montant;code;marquage\r\n");
}

// Two accounts and the archive of the first: a transfer between them recorded on both sides, one
// whose other side is not exported, and entries of their own.
struct Foyer {
    // archive and courant share the number 111 and the creation date, which is how they belong
    // together. The archive ends at 1000.00 and 980.00, exactly where courant starts.
    Compte courant, archive, livret;
};

Foyer foyer() {
    Foyer f;
    // Closed on 31/12/2025: the archive opens where the account used to, the account at its end.
    f.archive = {"111",
                 TDate(1, 6, 2025),
                 TMontant(900, 0),
                 TMontant(880, 0),
                 TMontant(1000, 0),
                 TMontant(980, 0),
                 {{TDate(2, 6, 2025), TYPE_VIR, 0, "Salaire", TMontant(100, 0), "SALAIRE  ",
                   TDate(3, 6, 2025)}}};
    // Marked entries: -20.00 - 250.50 take the bank balance from 1000.00 to 729.50. The unmarked
    // -30.00 counts in the real balance only: 980.00 - 300.50 = 679.50.
    f.courant = {
        "111",
        TDate(1, 6, 2025),
        TMontant(1000, 0),
        TMontant(980, 0),
        TMontant(729, 50),
        TMontant(679, 50),
        {{TDate(5, 1, 2026), TYPE_CB, 0, "Pain", TMontant(-20, 0), "ALIM     ", TDate(6, 1, 2026)},
         {TDate(10, 1, 2026), TYPE_VIR, 0, "EPARGNE NOEL", TMontant(-250, -50), "EPARGNE  ",
          TDate(12, 1, 2026)},
         {TDate(15, 1, 2026), TYPE_VIR, 0, "VERS AILLEURS", TMontant(-30, 0), "DIVERS   ",
          NON_MARQUEE}}};
    // The other side of the transfer has the same date, label and code and the opposite amount,
    // but it is not marked yet. The bank balance therefore gains the interest alone, 10.00 + 5.00
    // = 15.00, while the real one reaches 265.50.
    f.livret = {"222",
                TDate(2, 1, 2026),
                TMontant(10, 0),
                TMontant(10, 0),
                TMontant(15, 0),
                TMontant(265, 50),
                {{TDate(10, 1, 2026), TYPE_VIR, 0, "EPARGNE NOEL", TMontant(250, 50), "EPARGNE  ",
                  NON_MARQUEE},
                 {TDate(11, 1, 2026), TYPE_AUTRE, 0, "Interets", TMontant(5, 0), "INTERETS ",
                  TDate(31, 1, 2026)}}};
    return f;
}

class JournalFoyerTest : public ExportTest {
  protected:
    // The journal of the files named, written from `comptes`, in a file for the two programs.
    std::string journal_de(const std::vector<std::pair<std::string, Compte>>& comptes) {
        std::vector<const char*> noms;
        // Bound by reference, so the pointers kept in noms point into the caller's own strings and
        // stay valid until the export has run. A copy made on each turn would leave them dangling.
        for (const auto& [nom, compte] : comptes) {
            ecrit_fichier(nom, octets_compte(compte));
            noms.push_back(nom.c_str());
        }
        std::ostringstream sortie, erreurs;
        // The files are passed in the order given. The tests put the archive last or in the
        // middle, so the result must not depend on its place.
        EXPECT_EQ(exporte_journal(noms.data(), static_cast<int>(noms.size()), sortie, erreurs), 0);
        EXPECT_EQ(erreurs.str(), "");
        const std::string fichier = dossier + "/foyer.journal";
        ecrit_fichier(fichier, sortie.str());
        return fichier;
    }
};

// Each bank account holds its account's balances, and its cleared balance its bank balance, in
// both programs; the transfer moves no accounting code, the one left alone does.
TEST_F(JournalFoyerTest, BalancesOfBothBankAccounts) {
    const Foyer f = foyer();
    const std::string nom =
        journal_de({{"A.cpt", f.courant}, {"B.cpt", f.livret}, {"A-2025.cpt", f.archive}});
    const std::string hledger = "hledger -f '" + nom + "' balance --flat --no-total -E";
    const std::string ledger =
        "ledger --args-only -f '" + nom + "' balance --flat --no-total --empty";
    for (const std::string& commande : {hledger, ledger}) {
        SCOPED_TRACE(commande);
        const auto tous = soldes(lance(commande));
        EXPECT_EQ(tous.at("banque:111"), centimes(f.courant.reel));
        EXPECT_EQ(tous.at("banque:222"), centimes(f.livret.reel));
        // The transfer would have left 250.50 on this code for one account and -250.50 for the
        // other. A balance of zero would still be listed with these options, so the absence of the
        // name shows that the code isn't used at all.
        EXPECT_EQ(tous.count("compta:EPARGNE"), 0u);
        EXPECT_EQ(tous.at("compta:DIVERS"), 3000);
        const auto pointes = soldes(lance(commande + " --cleared"));
        EXPECT_EQ(pointes.at("banque:111"), centimes(f.courant.banque));
        EXPECT_EQ(pointes.at("banque:222"), centimes(f.livret.banque));
        // Every posting adds up to nothing; the cleared ones miss the transfer's credit, which
        // the bank of the savings account has not cleared yet.
        for (const auto& [liste, reste] : {std::pair{&tous, 0LL}, std::pair{&pointes, -25050LL}}) {
            long long total = 0;
            for (const auto& solde : *liste)
                total += solde.second;
            EXPECT_EQ(total, reste);
        }
    }
}

// The transfer is one transaction between the two bank accounts, each posting with the status
// of its side; the account and its archive open once, at the archive's balances, and every
// transaction comes in date order.
TEST_F(JournalFoyerTest, TransferIsOneTransactionAndTheArchiveOpensTheAccount) {
    const Foyer f = foyer();
    const std::string nom =
        journal_de({{"A.cpt", f.courant}, {"A-2025.cpt", f.archive}, {"B.cpt", f.livret}});
    // txnidx,date,date2,status,code,description,comment,account,amount,...,posting-status
    const auto lignes = lit_csv(lance("hledger -f '" + nom + "' print -O csv"), false);
    ASSERT_GT(lignes.size(), 1u);
    std::vector<std::string> virement, ouvertures;
    for (std::size_t i = 1; i < lignes.size(); ++i) {
        const auto& l = lignes[i];
        ASSERT_EQ(l.size(), 14u);
        // Packs a posting into one text: transaction number, account, amount, then the two status
        // columns joined. A star in either column gives the same ending, and an unmarked posting
        // ends with a blank.
        if (l[5] == "EPARGNE NOEL")
            virement.push_back(l[0] + " " + l[7] + " " + l[8] + " " + l[3] + l[12]);
        if (l[5].rfind("Ouverture", 0) == 0 && l[7].rfind("banque", 0) == 0)
            ouvertures.push_back(l[1] + " " + l[7] + " " + l[8] + " " + l[3] + l[12]);
    }
    ASSERT_EQ(virement.size(), 2u);
    // The part before the first blank is the transaction number. It is left out here, since its
    // value depends on the other entries, and then compared between the two postings to show that
    // they share one transaction.
    EXPECT_EQ(virement[0].substr(virement[0].find(' ')), " banque:111 -250.50 *");
    EXPECT_EQ(virement[1].substr(virement[1].find(' ')), " banque:222 250.50 ");
    EXPECT_EQ(virement[0].substr(0, virement[0].find(' ')),
              virement[1].substr(0, virement[1].find(' ')));
    // The archive opens at 900.00 for the bank, with a remainder of 880.00 - 900.00 = -20.00. The
    // 1000.00 of courant must not appear, or the account would be opened twice. Account 222 has
    // equal opening balances and so no remainder.
    EXPECT_EQ(ouvertures, (std::vector<std::string>{"2025-06-01 banque:111 900.00 *",
                                                    "2025-06-01 banque:111 -20.00 ",
                                                    "2026-01-02 banque:222 10.00 *"}));

    // ledger reads the transactions in the order of the text: the dates never go back.
    std::vector<std::string> dates;
    for (const auto& l :
         lit_csv(lance("ledger --args-only -f '" + nom + "' csv --empty --date-format %Y-%m-%d"),
                 false, true))
        dates.push_back(l.at(0));
    // One line per posting in both programs, less hledger's line of column names. Without this
    // check, lost postings could still leave the dates in order.
    EXPECT_EQ(dates.size(), lignes.size() - 1);
    EXPECT_TRUE(std::is_sorted(dates.begin(), dates.end()));
}

// A file named twice, even spelled otherwise, is refused before a byte is written.
TEST_F(JournalFoyerTest, AFileGivenTwiceIsRefused) {
    const Foyer f = foyer();
    fs::create_directory("compte");
    ecrit_fichier("compte/A.cpt", octets_compte(f.courant));
    ecrit_fichier("B.cpt", octets_compte(f.livret));
    // The first and third names are the same file once the backslash is read as a slash. The
    // repeat comes after a different file, so each name has to be compared with all the earlier
    // ones and not just with the one before.
    const char* noms[] = {"compte/A.cpt", "B.cpt", "compte\\A.cpt"};
    std::ostringstream sortie, erreurs;
    EXPECT_EQ(exporte_journal(noms, 3, sortie, erreurs), 1);
    EXPECT_EQ(sortie.str(), "");
    EXPECT_EQ(erreurs.str(),
              "talvine : « compte\\A.cpt » : fichier déjà donné (« compte/A.cpt »)\n");
}

// A transfer whose other account is not exported stays a transaction against its code, as in
// the journal of one account; so does a pair within one bank account.
TEST_F(JournalFoyerTest, TransferWithoutItsOtherSideKeptAsBefore) {
    const Foyer f = foyer();
    const std::string seul = journal_de({{"A.cpt", f.courant}});
    const std::string texte = contenu_fichier(seul);
    EXPECT_NE(texte.find("2026-01-10 * (VIR.) EPARGNE NOEL\n    ; marquage: 2026-01-12\n"
                         "    banque:111                             -250.50\n"
                         "    compta:EPARGNE                          250.50\n"),
              std::string::npos)
        << texte;
    // journal_de has left A.cpt in the folder, so the same file is read here through the function
    // for one account. Both ways must give the same text to the byte.
    std::ostringstream un, erreurs;
    ASSERT_EQ(exporte_compte("A.cpt", Format_export::journal, un, erreurs), 0);
    EXPECT_EQ(un.str(), texte);

    // Adds a credit that mirrors the transfer in every field but its sign and its mark. Both sides
    // are in account 111, so they must stay two transactions, each with its own posting on
    // compta:EPARGNE.
    Compte deux = f.courant;
    deux.ecritures.push_back({TDate(10, 1, 2026), TYPE_VIR, 0, "EPARGNE NOEL", TMontant(250, 50),
                              "EPARGNE  ", NON_MARQUEE});
    const auto lignes =
        lit_csv(lance("hledger -f '" + journal_de({{"A.cpt", deux}}) + "' print -O csv"), false);
    int epargne = 0;
    // The comparison adds 1 for each posting on the code. The line of column names has another
    // text in that place and adds nothing.
    for (const auto& l : lignes)
        epargne += l.size() > 7 && l[7] == "compta:EPARGNE";
    EXPECT_EQ(epargne, 2);
}

} // namespace
