// talvine's command line: the help and the version, the export, and every command line that is
// not understood; none of them touches the folder it runs in.
#include "options.h"
#include "part1.h"
#include "test_support.h"

#include <filesystem>
#include <set>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Calls execute_options in the test process and compares its status and the exact texts of its
// output and error streams with what is expected. The fixture owns both streams and empties them
// before each run, so what is read afterwards belongs to the latest command line alone. Tests that
// need an account first write the 93 header bytes built by compte_vide into the temporary folder,
// whole or one byte short. The write-failure test goes round the fixture's streams with a buffer
// that accepts nothing, and the last test compares the folder's names and bytes after each run.
class OptionsTest : public DossierTemporaire {
  protected:
    // The list leaves out the program name: {"--help"} arrives as a count of 1. For an empty list
    // data() may be null, so the count of 0 must be enough to stop the array being read.
    int execute(const std::vector<const char*>& arguments) {
        sortie.str("");
        erreurs.str("");
        return execute_options(static_cast<int>(arguments.size()), arguments.data(), sortie,
                               erreurs);
    }
    std::set<std::string> fichiers() const {
        std::set<std::string> noms;
        // The listing is not recursive: a new subfolder would show by its own name, its contents
        // would not. The set makes the comparison independent of the order in which the folder is
        // read.
        for (const auto& entree : fs::directory_iterator(dossier))
            noms.insert(entree.path().filename().string());
        return noms;
    }
    std::ostringstream sortie, erreurs;
};

// An account file of one header and no entry.
std::string compte_vide() {
    ctxt entete{};
    // suivant is one more than the number of entries, so 1 means none.
    entete.suivant = 1;
    entete.date_creation = TDate(1, 2, 2026);
    entete.solde_banque_init = entete.solde_banque = TMontant(10, 0);
    entete.solde_reel_init = entete.solde_reel = TMontant(10, 0);
    // The length is given because the header holds zero bytes, at which a string built from the
    // pointer alone would end.
    return std::string(reinterpret_cast<const char*>(&entete), 93);
}

TEST_F(OptionsTest, HelpNamesEveryOptionAndTheExitStatus) {
    EXPECT_EQ(execute({"--help"}), 0);
    EXPECT_EQ(erreurs.str(), "");
    const std::string aide = sortie.str();
    // Searching backwards from position 0 can match only at 0, so this checks how the text begins.
    EXPECT_EQ(aide.rfind("Utilisation : talvine [OPTION]\n", 0), 0u) << aide;
    for (const char* texte :
         {"F5 rapproche le compte", "  --help ", "  --version ", "  --export FORMAT FICHIER.cpt ",
          "csv, csv-fr (tableur français), ou journal", "plusieurs comptes",
          "0 réussite, 1 échec, 2 ligne de commande incorrecte", "talvine(1)"})
        EXPECT_NE(aide.find(texte), std::string::npos) << texte;
    EXPECT_EQ(aide.back(), '\n');
}

TEST_F(OptionsTest, VersionIsTheOneOfTheStatusLine) {
    EXPECT_EQ(execute({"--version"}), 0);
    EXPECT_EQ(sortie.str(),
              std::string(VERSION_TALVINE) + " : livre de comptes bancaires personnels.\n");
    EXPECT_EQ(erreurs.str(), "");
}

TEST_F(OptionsTest, CommandLinesNotUnderstood) {
    const struct {
        std::vector<const char*> arguments;
        // Only the first line of the report; the hint common to all cases is added in the loop.
        const char* message;
    } cas[] = {
        {{"--aide"}, "talvine : option inconnue « --aide »\n"},
        {{"-h"}, "talvine : option inconnue « -h »\n"},
        {{"compte.cpt"}, "talvine : option inconnue « compte.cpt »\n"},
        {{""}, "talvine : option inconnue «  »\n"},
        {{"--HELP"}, "talvine : option inconnue « --HELP »\n"},
        {{"--help", "--version"}, "talvine : argument en trop « --version »\n"},
        {{"--version", "x"}, "talvine : argument en trop « x »\n"},
        {{"--export"}, "talvine : --export demande FORMAT FICHIER.cpt\n"},
        {{"--export", "csv"}, "talvine : --export demande FORMAT FICHIER.cpt\n"},
        {{"--export", "csv", "a.cpt", "b.cpt"}, "talvine : argument en trop « b.cpt »\n"},
        {{"--export", "csv-fr", "a.cpt", "b.cpt"}, "talvine : argument en trop « b.cpt »\n"},
        {{"--export", "xml", "a.cpt"},
         "talvine : format d'export inconnu « xml » (csv, csv-fr ou journal)\n"},
        {{"--export", "CSV", "a.cpt"},
         "talvine : format d'export inconnu « CSV » (csv, csv-fr ou journal)\n"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.message);
        // No a.cpt exists here, yet the status is 2 and not the 1 of an unreadable file: the
        // arguments are judged before any account is opened.
        EXPECT_EQ(execute(c.arguments), STATUT_USAGE);
        EXPECT_EQ(sortie.str(), "");
        EXPECT_EQ(erreurs.str(), std::string(c.message) + "Essayez « talvine --help ».\n");
    }
    // The loop compares with the name only; this ties it to the 2 that the help text promises.
    EXPECT_EQ(STATUT_USAGE, 2);
    EXPECT_EQ(execute({}), STATUT_USAGE);
}

TEST_F(OptionsTest, ExportOfAnAccountInBothFormats) {
    ecrit_fichier("A.cpt", compte_vide());
    EXPECT_EQ(execute({"--export", "csv", "A.cpt"}), 0);
    EXPECT_EQ(sortie.str(), "numero,date,type,cheque,libelle,montant,code,marquage\r\n");
    EXPECT_EQ(erreurs.str(), "");
    EXPECT_EQ(execute({"--export", "journal", "A.cpt"}), 0);
    // TDate takes day, month, year, so TDate(1, 2, 2026) must come out as 2026-02-01. The leading
    // newline ties the match to the start of a line.
    EXPECT_NE(sortie.str().find("\n2026-02-01 Ouverture du compte\n"), std::string::npos)
        << sortie.str();
    EXPECT_EQ(erreurs.str(), "");
}

// The journal takes several accounts; one that cannot be read stops it before a word is written.
TEST_F(OptionsTest, JournalOfSeveralAccounts) {
    ecrit_fichier("A.cpt", compte_vide());
    ecrit_fichier("B.cpt", compte_vide());
    EXPECT_EQ(execute({"--export", "journal", "A.cpt", "B.cpt"}), 0);
    EXPECT_NE(sortie.str().find("; Comptes export"), std::string::npos) << sortie.str();
    EXPECT_EQ(erreurs.str(), "");
    // The readable account comes first on purpose: an export writing each account as it reads it
    // would leave A.cpt's text in sortie.
    EXPECT_EQ(execute({"--export", "journal", "A.cpt", "absent.cpt"}), 1);
    EXPECT_EQ(sortie.str(), "");
    EXPECT_EQ(erreurs.str(), "talvine : « absent.cpt » : fichier absent ou illisible\n");
}

TEST_F(OptionsTest, ExportOfAMissingOrDamagedFileFails) {
    // One byte under the 93 of a header, the longest file that must still be refused as
    // incomplete.
    ecrit_fichier("court.cpt", compte_vide().substr(0, 92));
    const struct {
        const char* format;
        const char* nom;
        const char* message;
    } cas[] = {
        {"csv", "absent.cpt", "talvine : « absent.cpt » : fichier absent ou illisible\n"},
        {"journal", "absent.cpt", "talvine : « absent.cpt » : fichier absent ou illisible\n"},
        {"csv", "court.cpt",
         "talvine : « court.cpt » : fichier endommagé : en-tête incomplet (92 octets sur 93)\n"},
        {"journal", "court.cpt",
         "talvine : « court.cpt » : fichier endommagé : en-tête incomplet (92 octets sur 93)\n"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(std::string(c.format) + " " + c.nom);
        EXPECT_EQ(execute({"--export", c.format, c.nom}), 1);
        EXPECT_EQ(sortie.str(), "");
        EXPECT_EQ(erreurs.str(), c.message);
    }
}

// A stream that takes nothing, as a full disk would.
class SortiePleine : public std::streambuf {
  protected:
    // With no put area set, single characters come here and blocks go to xsputn. Both must refuse,
    // or some writes would seem to succeed.
    int_type overflow(int_type) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST_F(OptionsTest, HelpOrVersionThatCannotBeWrittenIsAFailure) {
    for (const char* option : {"--help", "--version"}) {
        // A new buffer and stream for each option, since the error state left by the first would
        // make the second fail by itself. The buffer is declared first so that it outlives the
        // stream using it.
        SortiePleine pleine;
        std::ostream pleine_sortie(&pleine);
        std::ostringstream messages;
        const char* arguments[] = {option};
        EXPECT_EQ(execute_options(1, arguments, pleine_sortie, messages), 1) << option;
        EXPECT_EQ(messages.str(), "talvine : la sortie n'a pas pu être écrite en entier\n");
    }
}

// No option starts the account book: no codes file, pointer file or printer file appears.
TEST_F(OptionsTest, NoOptionTouchesTheFolder) {
    ecrit_fichier("A.cpt", compte_vide());
    for (const std::vector<const char*>& arguments :
         std::vector<std::vector<const char*>>{{"--help"},
                                               {"--version"},
                                               {"--inconnue"},
                                               {"--export", "csv", "A.cpt"},
                                               {"--export", "journal", "A.cpt"},
                                               {"--export", "journal", "absent.cpt"}}) {
        // The status is ignored because the list mixes successes and failures; only the folder
        // matters here.
        execute(arguments);
        EXPECT_EQ(fichiers(), std::set<std::string>{"A.cpt"}) << arguments[0];
        // The names alone would miss a file rewritten in place, so the bytes are compared too.
        EXPECT_EQ(contenu_fichier("A.cpt"), compte_vide());
    }
}

} // namespace
