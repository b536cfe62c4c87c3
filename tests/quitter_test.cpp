// FIN: the two questions and the balance statement sent to the printer device.
#include "part1.h"

#include "test_support.h"

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace {

const char QUESTION_QUITTER[] = "Voulez-vous vraiment quitter (O/N) ?";
const char QUESTION_ETAT[] = "Voulez-vous imprimer l'\x82tat (O/N) ?";
const char RELEVE[] = "Etat au 05/03/1994\n"
                      "FICHIER: compte\\ABC.cpt\n"
                      " SOLDE BANQUE:        1234.50 SOLDE REEL:         -56.00\n";

class Quitter : public DossierTemporaire {
  protected:
    void SetUp() override {
        DossierTemporaire::SetUp();
        // The printer is a plain file in the test's temporary folder, so the statement can be read
        // back.
        setenv("TALVINE_IMPRIMANTE", "releve.prn", 1);
        std::snprintf(contexte.nom_fichier, sizeof contexte.nom_fichier, "compte\\ABC.cpt");
        contexte.date_sys = TDate(5, 3, 1994);
        contexte.solde_banque = TMontant(1234, 50);
        contexte.solde_reel = TMontant(-56, 0);
        // What an earlier operation left in the work area.
        for (int y = 16; y <= 21; ++y) {
            // Without old text on these lines, the checks for a blank work area would pass even if
            // nothing had been erased.
            gotoxy(1, y);
            cprintf("reste de l'operation precedente");
        }
    }

    void zone_de_travail(const std::string& ligne_17) const {
        for (int y = 16; y <= 21; ++y)
            EXPECT_EQ(console.ligne_nette(y), y == 17 ? ligne_17 : "") << console.capture();
    }

    ctxt contexte{};
};

TEST_F(Quitter, AsksWhetherToQuitInABlankWorkArea) {
    // With no key queued, the console throws as soon as quitter waits for one, which freezes the
    // screen at the first question.
    EXPECT_THROW(quitter(&contexte), FinDuScript);
    zone_de_travail(QUESTION_QUITTER);

    // The call starts again from the first question; O answers it without Enter, and the script
    // then runs out at the second.
    console.tape("O");
    EXPECT_THROW(quitter(&contexte), FinDuScript);
    zone_de_travail(QUESTION_ETAT);
}

struct CasReponses {
    // Key codes rather than characters, since special keys such as End are mixed with letters.
    std::vector<int> touches;
    int resultat;
    bool imprime;
    const char* ligne_17; // what stays on line 17 of the work area
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CasReponses; a failing case then shows its key codes.
void PrintTo(const CasReponses& cas, std::ostream* os) {
    *os << "keys";
    for (int t : cas.touches)
        *os << ' ' << t;
}

class Reponses : public Quitter, public ::testing::WithParamInterface<CasReponses> {};

TEST_P(Reponses, EndOrGoOnAndPrintOrNot) {
    const CasReponses& cas = GetParam();
    for (int t : cas.touches)
        console.touche(t);

    EXPECT_EQ(quitter(&contexte), cas.resultat);

    // A question that returned too early would leave keys unread here.
    EXPECT_EQ(console.touches_restantes(), 0);
    zone_de_travail(cas.ligne_17);
    // When no statement was asked for, the device file must have no content.
    EXPECT_EQ(contenu_fichier("releve.prn"), cas.imprime ? RELEVE : "");
}

// End (scan code 79, "O") and Gray + (scan code 78, "N") must not pass for
// letters.
constexpr int FIN_TOUCHE = key::end;
constexpr int GRIS_PLUS = key::extended + 78;
// Result 1 ends the program and leaves the second question on screen; result 0 goes on with a
// blank work area. N at the first question or Esc at either gives 0, whereas N at the second only
// declines the printing and still gives 1. Other keys are passed over: Gray +, O, N gives the same
// as O, N.
INSTANTIATE_TEST_SUITE_P(
    Cases, Reponses,
    ::testing::Values(CasReponses{{'n'}, 0, false, ""}, CasReponses{{'N'}, 0, false, ""},
                      CasReponses{{key::esc}, 0, false, ""},
                      CasReponses{{'x', key::enter, FIN_TOUCHE, key::up, 'N'}, 0, false, ""},
                      CasReponses{{GRIS_PLUS, 'O', 'N'}, 1, false, QUESTION_ETAT},
                      CasReponses{{'O', 'N'}, 1, false, QUESTION_ETAT},
                      CasReponses{{'o', 'n'}, 1, false, QUESTION_ETAT},
                      CasReponses{{'O', key::esc}, 0, false, ""},
                      CasReponses{{'O', 'x', FIN_TOUCHE, key::esc}, 0, false, ""},
                      CasReponses{{'O', FIN_TOUCHE, key::enter, 'N'}, 1, false, QUESTION_ETAT},
                      CasReponses{{'O', GRIS_PLUS, 'O'}, 1, true, QUESTION_ETAT},
                      CasReponses{{'o', 'o'}, 1, true, QUESTION_ETAT}));

TEST_F(Quitter, StatementIsAppendedToThePrinterDevice) {
    // Existing content must survive, with the new statement placed after it.
    ecrit_fichier("releve.prn", "avant\n");
    console.tape("OO");
    EXPECT_EQ(quitter(&contexte), 1);
    EXPECT_EQ(contenu_fichier("releve.prn"), std::string("avant\n") + RELEVE);
}

TEST_F(Quitter, StatementCutsNoBalanceAndShowsTheWorkingDate) {
    contexte.date_sys = TDate(31, 12, 2026);
    // Both parts carry the sign of a negative amount. The result, -99999999.99, takes 12 of the 15
    // columns, leaving three spaces before it.
    contexte.solde_banque = TMontant(-99999999, -99);
    contexte.solde_reel = TMontant(0, 0);
    std::snprintf(contexte.nom_fichier, sizeof contexte.nom_fichier, "C:\\COMPTES\\X.DAT");
    console.tape("OO");
    EXPECT_EQ(quitter(&contexte), 1);
    EXPECT_EQ(contenu_fichier("releve.prn"), "Etat au 31/12/2026\n"
                                             "FICHIER: C:\\COMPTES\\X.DAT\n"
                                             " SOLDE BANQUE:   -99999999.99 SOLDE REEL:           "
                                             "0.00\n");
}

// A statement that was asked for and could not be printed does not end the
// program: the reason stays in the work area and FIN can be chosen again.
struct CasImprimante {
    const char* imprimante;
    const char* message;
};

void PrintTo(const CasImprimante& cas, std::ostream* os) {
    *os << cas.imprimante;
}

class ImprimanteEnPanne : public Quitter, public ::testing::WithParamInterface<CasImprimante> {};

TEST_P(ImprimanteEnPanne, KeepsTheProgramRunningAndSaysWhy) {
    // Replaces the device chosen in SetUp, which has already run by now.
    setenv("TALVINE_IMPRIMANTE", GetParam().imprimante, 1);
    console.tape("OO");
    EXPECT_EQ(quitter(&contexte), 0);
    zone_de_travail(GetParam().message);
}

// The two cases fail at different stages: a file in a missing folder cannot be opened, while
// /dev/full opens normally and refuses the bytes written to it. Each stage has its own message.
INSTANTIATE_TEST_SUITE_P(Cases, ImprimanteEnPanne,
                         ::testing::Values(CasImprimante{"absent/releve.prn",
                                                         "Imprimante non disponible"},
                                           CasImprimante{"/dev/full", "Erreur d'impression"}));

} // namespace
