#include "printer.h"

#include "fichiers.h"
#include "test_support.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Each test chooses its own device, starting from no setting at all.
class Imprimante : public DossierTemporaire {
  protected:
    void SetUp() override {
        DossierTemporaire::SetUp();
        unsetenv("TALVINE_IMPRIMANTE");
    }

    static void choisit(const std::string& reglage) {
        setenv("TALVINE_IMPRIMANTE", reglage.c_str(), 1);
    }
};

// Printer bytes as the listings write them: control codes, CP437 text, CR LF, a NUL.
const std::string PAGE("\x1b@Relev\x82 \xcd\xcd\r\n\x0c\x00\xff\n", 16);

// Opens the device, writes `octets`, closes it: whether everything was delivered.
bool imprime(const std::string& octets) {
    std::FILE* imprimante = ouvre_imprimante();
    if (imprimante == nullptr) return false;
    std::fwrite(octets.data(), 1, octets.size(), imprimante);
    return ferme_imprimante(imprimante);
}

// Whether SIGPIPE is back to its default action (it is ignored only while a pipe is open).
bool sigpipe_par_defaut() {
    struct sigaction actuel {};
    sigaction(SIGPIPE, nullptr, &actuel);
    return actuel.sa_handler == SIG_DFL;
}

} // namespace

TEST_F(Imprimante, AppendsToImprimantePrnByDefault) {
    ASSERT_TRUE(imprime(PAGE));
    ASSERT_TRUE(imprime("suite\n"));
    EXPECT_EQ(contenu_fichier("imprimante.prn"), PAGE + "suite\n");

    choisit("");
    ASSERT_TRUE(imprime("vide"));
    EXPECT_EQ(contenu_fichier("imprimante.prn"), PAGE + "suite\nvide");
}

TEST_F(Imprimante, AppendsToTheFileTheVariableNames) {
    std::filesystem::create_directory("sorties");
    ecrit_fichier("sorties/liste.prn", "avant|");
    choisit("sorties/liste.prn");
    ASSERT_TRUE(imprime(PAGE));
    EXPECT_EQ(contenu_fichier("sorties/liste.prn"), "avant|" + PAGE);
    EXPECT_FALSE(fichier_existe("imprimante.prn"));

    const std::string absolu = dossier + "/absolu.prn";
    choisit(absolu);
    ASSERT_TRUE(imprime("x"));
    EXPECT_EQ(contenu_fichier(absolu), "x");
}

TEST_F(Imprimante, PipesIntoACommand) {
    choisit("|cat > tube.prn");
    ASSERT_TRUE(imprime(PAGE));
    EXPECT_EQ(contenu_fichier("tube.prn"), PAGE);
    EXPECT_FALSE(fichier_existe("imprimante.prn"));
    EXPECT_TRUE(sigpipe_par_defaut());
}

TEST_F(Imprimante, CommandOutputStaysOffTheScreen) {
    choisit("|echo bavard; echo erreur >&2; cat > tube.prn");
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const bool imprime_ok = imprime(PAGE);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(imprime_ok);
    EXPECT_EQ(contenu_fichier("tube.prn"), PAGE);
}

TEST_F(Imprimante, TwoPipesAtOnce) {
    choisit("|cat > un.prn");
    std::FILE* un = ouvre_imprimante();
    choisit("|cat > deux.prn");
    std::FILE* deux = ouvre_imprimante();
    ASSERT_NE(un, nullptr);
    ASSERT_NE(deux, nullptr);
    std::fputs("1", un);
    std::fputs("2", deux);
    EXPECT_TRUE(ferme_imprimante(un));
    EXPECT_TRUE(ferme_imprimante(deux));
    EXPECT_EQ(contenu_fichier("un.prn"), "1");
    EXPECT_EQ(contenu_fichier("deux.prn"), "2");
}

TEST_F(Imprimante, UndeliveredBytesAreReported) {
    const char* reglages[] = {"|cat > /dev/null; exit 3",
                              "|commande-introuvable-talvine 2>/dev/null", "|true", "/dev/full"};
    const std::string beaucoup(1 << 20, 'x');
    for (const char* reglage : reglages) {
        SCOPED_TRACE(reglage);
        choisit(reglage);
        EXPECT_FALSE(imprime(beaucoup));
        EXPECT_TRUE(sigpipe_par_defaut());
    }
}

// A few bytes fit the pipe at once: they are still undelivered when the command ends without
// reading them, and delivered when it reads them however late.
TEST_F(Imprimante, BytesLeftInThePipeAreUndelivered) {
    choisit("|true");
    EXPECT_FALSE(imprime(PAGE));
    choisit("|sleep 0.2; cat > tard.prn");
    EXPECT_TRUE(imprime(PAGE));
    EXPECT_EQ(contenu_fichier("tard.prn"), PAGE);
    EXPECT_TRUE(sigpipe_par_defaut());
}

TEST_F(Imprimante, DeviceThatCannotBeOpenedGivesNull) {
    choisit("dossier-absent/imprimante.prn");
    EXPECT_EQ(ouvre_imprimante(), nullptr);

    unsetenv("TALVINE_IMPRIMANTE");
    simule_fichier_protege("imprimante.prn");
    EXPECT_EQ(ouvre_imprimante(), nullptr);

    EXPECT_FALSE(ferme_imprimante(nullptr));
}

// A ".txt" file of any letter case gets UTF-8 text with line feeds, a line end split over two
// writes included; every other device keeps the bytes.
TEST_F(Imprimante, ATxtFileReadsAsUtf8WithLineFeeds) {
    const std::string morceaux[] = {"\rRelev\x82 \xdb\xdd\xb1\r",
                                    "\nD\x82"
                                    "bit\r\n\x0c",
                                    std::string("x\0y\n\n", 5)};
    static const char utf8[] = "\nRelevé █▌▒\nDébit\n\x0c"
                               "x\0y\n\n";
    const std::string texte(utf8, sizeof utf8 - 1);
    struct Cas {
        const char* nom;
        bool traduit;
    };
    const Cas cas[] = {{"a.txt", true},  {"B.TXT", true},      {"c.Txt", true},
                       {"d.prn", false}, {"e.txt.prn", false}, {"txt", false}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        choisit(c.nom);
        std::FILE* flux = ouvre_imprimante();
        ASSERT_NE(flux, nullptr);
        std::string brut;
        for (const std::string& m : morceaux) {
            EXPECT_TRUE(ecrit_imprimante(flux, m.data(), m.size()));
            brut += m;
        }
        EXPECT_TRUE(ferme_imprimante(flux));
        EXPECT_EQ(contenu_fichier(c.nom), c.traduit ? texte : brut);
    }
    // A file opened again starts a new line end of its own.
    choisit("suite.txt");
    for (const char* m : {"a\r", "\nb"}) {
        std::FILE* flux = ouvre_imprimante();
        ASSERT_NE(flux, nullptr);
        EXPECT_TRUE(ecrit_imprimante(flux, m, 2));
        EXPECT_TRUE(ferme_imprimante(flux));
    }
    EXPECT_EQ(contenu_fichier("suite.txt"), "a\n\nb");
}
