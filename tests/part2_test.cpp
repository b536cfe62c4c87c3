// Start-up and the main loop run whole: account files built byte by byte, keys
// scripted, the screen and the files read back.
#include "part1.h"

#include "auto_op.h"
#include "boucle_principale.h"
#include "fichiers.h"
#include "test_support.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Little-endian bytes of the stored records.
struct Octets {
    std::string s;
    Octets& entier(std::int64_t valeur, int largeur) {
        for (int i = 0; i < largeur; ++i)
            s.push_back(static_cast<char>((static_cast<std::uint64_t>(valeur) >> (8 * i)) & 0xff));
        return *this;
    }
    Octets& texte(const std::string& t, size_t largeur) {
        std::string champ = t.substr(0, largeur);
        champ.resize(largeur, '\0');
        s += champ;
        return *this;
    }
    Octets& date(const TDate& d) { return entier(d.Julian(), 4); }
    Octets& montant(std::int32_t francs, std::int16_t centimes) {
        return entier(francs, 4).entier(centimes, 2).entier(1, 1);
    }
};

struct Entete {
    std::string numero = "00012345678";
    int suivant = 1;
    std::int32_t banque_francs = 1234, reel_francs = -56;
    std::int16_t banque_centimes = 50, reel_centimes = 0;
    TDate date_sys = TDate(5, 3, 2026);
    std::int32_t num_chq = 0;

    std::string octets() const {
        Octets o;
        o.texte(numero, 13).date(TDate(1, 1, 2026)).entier(suivant, 2).entier(0, 2);
        o.montant(banque_francs, banque_centimes).montant(reel_francs, reel_centimes);
        o.montant(100, 0).montant(100, 0);
        o.date(date_sys).entier(num_chq, 4).date(TDate(1, 1, 2026)).entier(0, 2);
        o.texte("", 30);
        return o.s;
    }
};

// Entry n: a card debit of n francs dated the nth of November 2026, labelled
// "LIBELLE nn".
std::string fiche(int n) {
    char libelle[20];
    std::snprintf(libelle, sizeof libelle, "LIBELLE %02d", n);
    Octets o;
    o.date(TDate(static_cast<unsigned>(n), 11, 2026)).entier(0, 4).entier(0x81, 1);
    o.texte(libelle, 30).montant(-n, 0).texte("601      ", 10).date(TDate(1, 1, 1970));
    return o.s;
}

std::string compte_de(Entete entete, int nb_fiches) {
    entete.suivant = nb_fiches + 1;
    std::string octets = entete.octets();
    for (int n = 1; n <= nb_fiches; ++n)
        octets += fiche(n);
    return octets;
}

constexpr int OFFSET_DATE_SYS = 49;

std::string date_stockee(const std::string& octets) {
    return octets.substr(OFFSET_DATE_SYS, 4);
}
std::string octets_date(const TDate& d) {
    return Octets().date(d).s;
}

// Test names: the keys by their codes.
void ecrit_touches(std::ostream* os, const std::vector<int>& touches) {
    *os << "keys";
    for (int t : touches)
        *os << ' ' << t;
}

const char* const MENU[8] = {"DEBIT       ", "CREDIT      ", "MARQUAGE    ", "MODIFICATION",
                             "RECHERCHE   ", "LISTING     ", "FICHIER     ", "FIN         "};

const char BARRE[] = " No  DATE    TYPE       OBJET                 CREDIT    "
                     "DEBIT    CODE      MARQ.";

using boucle_principale::ConsoleAPause;

class Part2 : public DossierTemporaire {
  protected:
    void SetUp() override {
        DossierTemporaire::SetUp();
        // The console as main leaves it for part2.
        boucle_principale::prepare();
    }

    // The account compte\<nom>.cpt, named by the pointer file.
    void compte_courant(const std::string& nom, const std::string& octets) {
        ecrit_fichier("compte/" + nom + ".cpt", octets);
        ecrit_fichier("fichier", "compte\\" + nom + ".cpt\r\n");
    }

    // Runs part2 until the script has no key left; false when it returned before
    // that.
    bool jusqu_a_la_derniere_touche() {
        try {
            part2("code.gec", erreurs);
        } catch (const FinDuScript&) {
            return true;
        }
        return false;
    }

    // The entries shown from line 2 to line 14: their numbers, read from columns
    // 1-4, and the line of the first one; a blank line counts as no entry.
    struct Vue {
        std::vector<int> numeros;
        int premiere_ligne = 0;
    };
    Vue vue() const {
        Vue v;
        for (int y = 2; y <= 14; ++y) {
            if (ecran.ligne_nette(y).empty()) continue;
            int n = std::stoi(ecran.texte(1, y, 4));
            EXPECT_EQ(ecran.texte(21, y, 10), "LIBELLE " + deux_chiffres(n)) << "line " << y;
            if (v.numeros.empty()) v.premiere_ligne = y;
            v.numeros.push_back(n);
        }
        return v;
    }
    static std::string deux_chiffres(int n) {
        char t[8];
        std::snprintf(t, sizeof t, "%02d", n);
        return t;
    }
    static std::vector<int> de_a(int premier, int dernier) {
        std::vector<int> v;
        for (int n = premier; n <= dernier; ++n)
            v.push_back(n);
        return v;
    }

    int menu_selectionne() const {
        int trouve = -1;
        for (int i = 0; i < 8; ++i) {
            const int x = i % 4 * 20 + 1, y = 22 + i / 4;
            EXPECT_EQ(ecran.texte(x, y, 12), MENU[i]);
            const int attr = ecran.attribut(x, y);
            EXPECT_EQ(attr, ecran.attribut(x + 11, y));
            if (attr == ATTR_SURBRILLANCE) {
                EXPECT_EQ(trouve, -1) << "two entries highlighted";
                trouve = i;
            } else {
                EXPECT_EQ(attr, ATTR_NORMAL);
            }
        }
        return trouve;
    }

    ConsoleAPause ecran;
    std::ostringstream erreurs;
};

TEST_F(Part2, ExistingAccountOpensOnTheMainScreenWithoutAQuestion) {
    const std::string octets = compte_de(Entete(), 5);
    compte_courant("ABC", octets);

    ASSERT_TRUE(jusqu_a_la_derniere_touche()) << ecran.capture();

    EXPECT_EQ(ecran.ligne(1), BARRE);
    for (int x = 1; x <= 80; ++x)
        ASSERT_EQ(ecran.attribut(x, 1), ATTR_SURBRILLANCE) << "column " << x;
    Vue v = vue();
    EXPECT_EQ(v.numeros, de_a(1, 5));
    EXPECT_EQ(v.premiere_ligne, 9);
    EXPECT_EQ(ecran.ligne(9).substr(0, 20), "   1 01/11 CB.      ");

    EXPECT_EQ(ecran.ligne(15), std::string("TALVINE 10.0b2") + std::string(9, ' ') +
                                   "SOLDE BANQUE:       1234.50" + std::string(4, ' ') +
                                   "SOLDE REEL:        -56.00 ");
    EXPECT_EQ(ecran.attribut(1, 15), ATTR_NORMAL);
    for (int x : {24, 50, 55, 79})
        EXPECT_EQ(ecran.attribut(x, 15), ATTR_SURBRILLANCE) << "column " << x;
    EXPECT_EQ(ecran.attribut(80, 15), ATTR_NORMAL);

    for (int y = 16; y <= 21; ++y)
        EXPECT_EQ(ecran.ligne_nette(y), "") << "work area line " << y;
    EXPECT_EQ(menu_selectionne(), 0);
    EXPECT_EQ(ecran.ligne(25), "COMPTE No 00012345678" + std::string(5, ' ') +
                                   "DATE SYSTEME : 05/03/2026" + std::string(3, ' ') +
                                   "FICHIER    compte\\ABC.cpt ");
    EXPECT_EQ(ecran.attribut(1, 25), ATTR_NORMAL);

    EXPECT_EQ(contenu_fichier("compte/ABC.cpt"), octets) << "nothing is written at start";
    EXPECT_EQ(erreurs.str(), "");
}

struct CasVue {
    int nb_fiches;
    std::vector<int> touches;
    int premiere, derniere; // entries shown; none when premiere > derniere
    int premiere_ligne;
};

void PrintTo(const CasVue& cas, std::ostream* os) {
    *os << cas.nb_fiches << " entries, ";
    ecrit_touches(os, cas.touches);
}

class VueDuCompte : public Part2, public ::testing::WithParamInterface<CasVue> {};

TEST_P(VueDuCompte, ScrollsByTwelveEntriesEndingOnLine13) {
    const CasVue& cas = GetParam();
    const std::string octets = compte_de(Entete(), cas.nb_fiches);
    compte_courant("ABC", octets);
    for (int t : cas.touches)
        ecran.touche(t);

    ASSERT_TRUE(jusqu_a_la_derniere_touche()) << ecran.capture();

    Vue v = vue();
    EXPECT_EQ(v.numeros, de_a(cas.premiere, cas.derniere)) << ecran.capture();
    if (cas.premiere <= cas.derniere) {
        EXPECT_EQ(v.premiere_ligne, cas.premiere_ligne) << ecran.capture();
    }
    EXPECT_EQ(ecran.ligne(15).substr(0, 14), "TALVINE 10.0b2");
    EXPECT_EQ(menu_selectionne(), 0) << "scrolling does not move the menu";
    EXPECT_EQ(contenu_fichier("compte/ABC.cpt"), octets);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VueDuCompte,
    ::testing::Values(
        CasVue{5, {}, 1, 5, 9}, CasVue{5, {key::pgup}, 1, 1, 13}, CasVue{5, {key::home}, 1, 1, 13},
        CasVue{5, {key::home, key::end}, 1, 5, 9}, CasVue{5, {key::pgup, key::pgdn}, 1, 5, 9},
        CasVue{30, {}, 19, 30, 2}, CasVue{30, {key::pgup}, 7, 18, 2},
        CasVue{30, {key::pgup, key::pgup}, 1, 6, 8},
        CasVue{30, {key::pgup, key::pgup, key::pgup}, 1, 1, 13},
        CasVue{30, {key::pgup, key::pgup, key::pgup, key::pgup}, 1, 1, 13},
        CasVue{30, {key::pgup, key::pgup, key::pgup, key::end}, 19, 30, 2},
        CasVue{30, {key::home}, 1, 1, 13}, CasVue{30, {key::home, key::pgdn}, 2, 13, 2},
        CasVue{30, {key::pgup, key::pgdn}, 19, 30, 2}, CasVue{30, {key::pgdn}, 19, 30, 2},
        CasVue{0, {}, 1, 0, 0}, CasVue{0, {key::home}, 1, 0, 0}, CasVue{0, {key::pgup}, 1, 0, 0},
        CasVue{0, {key::pgdn}, 1, 0, 0}, CasVue{0, {key::end}, 1, 0, 0},
        CasVue{0, {key::home, key::pgdn, key::pgup}, 1, 0, 0}));

struct CasMenu {
    std::vector<int> touches;
    int selection;
};

void PrintTo(const CasMenu& cas, std::ostream* os) {
    ecrit_touches(os, cas.touches);
}

class MenuPrincipal : public Part2, public ::testing::WithParamInterface<CasMenu> {};

TEST_P(MenuPrincipal, WrapsAroundBothRows) {
    compte_courant("ABC", compte_de(Entete(), 2));
    for (int t : GetParam().touches)
        ecran.touche(t);

    ASSERT_TRUE(jusqu_a_la_derniere_touche());

    EXPECT_EQ(menu_selectionne(), GetParam().selection) << ecran.capture();
}

constexpr int R = key::right;
INSTANTIATE_TEST_SUITE_P(Cases, MenuPrincipal,
                         ::testing::Values(CasMenu{{}, 0}, CasMenu{{key::left}, 7}, CasMenu{{R}, 1},
                                           CasMenu{{key::left, R}, 0}, CasMenu{{R, R, R, R}, 4},
                                           CasMenu{{R, R, R, R, key::up}, 0},
                                           CasMenu{{key::down}, 4},
                                           CasMenu{{R, R, R, R, R, R, key::space}, 2},
                                           CasMenu{{key::left, key::down}, 3},
                                           CasMenu{{'x', key::f9}, 0}));

// Ctrl+A takes over what was chosen the last time (the payment type menu of
// DEBIT is not shown); the next Enter asks everything again.
TEST_F(Part2, AgainIsZeroForEnterEvenAfterCtrlA) {
    compte_courant("ABC", compte_de(Entete(), 2));
    ecran.touche(key::ctrl_a).touche(key::enter, 3); // DEBIT, the date as offered
    std::string apres_ctrl_a;
    ecran.pause(4, [&] { apres_ctrl_a = ecran.capture(); });
    ecran.touche(key::esc);                         // leaves the debit
    ecran.touche(key::enter).touche(key::enter, 3); // DEBIT again, with Enter

    ASSERT_TRUE(jusqu_a_la_derniere_touche());

    ASSERT_FALSE(apres_ctrl_a.empty());
    EXPECT_EQ(apres_ctrl_a.find("Type de paiement"), std::string::npos) << apres_ctrl_a;
    EXPECT_EQ(ecran.texte(1, 17, 16), "Type de paiement") << ecran.capture();
    EXPECT_EQ(ecran.texte(1, 18, 8), "CHEQUE  ");
}

// The header is written back after DEBIT, CREDIT, MARQUAGE and MODIFICATION,
// and read again from the file after every operation: a working date the stored
// header does not hold is never shown.
struct CasRetour {
    int entree;
    bool reecrit;
};

void PrintTo(const CasRetour& cas, std::ostream* os) {
    *os << "entry " << cas.entree;
}

class RetourEntete : public Part2, public ::testing::WithParamInterface<CasRetour> {};

TEST_P(RetourEntete, AfterEachOperation) {
    const CasRetour& cas = GetParam();
    compte_courant("ABC", compte_de(Entete(), 3));
    std::string entete_d_ailleurs = contenu_fichier("compte/ABC.cpt");
    entete_d_ailleurs.replace(OFFSET_DATE_SYS, 4, octets_date(TDate(9, 9, 2029)));
    ecran.touche(R, cas.entree);
    // While the menu waits, the stored working date changes.
    ecran.pause(cas.entree, [&] { ecrit_fichier("compte/ABC.cpt", entete_d_ailleurs); });
    ecran.touche(key::enter).touche(key::esc); // the operation's first question left

    ASSERT_TRUE(jusqu_a_la_derniere_touche());

    const std::string octets = contenu_fichier("compte/ABC.cpt");
    ASSERT_EQ(octets.size(), entete_d_ailleurs.size());
    EXPECT_EQ(date_stockee(octets),
              octets_date(cas.reecrit ? TDate(5, 3, 2026) : TDate(9, 9, 2029)));
    EXPECT_EQ(octets.substr(93), entete_d_ailleurs.substr(93)) << "entries untouched";
    EXPECT_EQ(ecran.texte(27, 25, 25),
              cas.reecrit ? "DATE SYSTEME : 05/03/2026" : "DATE SYSTEME : 09/09/2029");
    EXPECT_EQ(menu_selectionne(), cas.entree) << "the same entry is offered again";
}

INSTANTIATE_TEST_SUITE_P(Cases, RetourEntete,
                         ::testing::Values(CasRetour{0, true}, CasRetour{1, true},
                                           CasRetour{2, true}, CasRetour{3, true},
                                           CasRetour{4, false}, CasRetour{5, false},
                                           CasRetour{6, false}));

TEST_F(Part2, WorkingDateTypedInADebitIsWrittenBackAndShown) {
    const std::string avant = compte_de(Entete(), 3);
    compte_courant("ABC", avant);
    ecran.touche(key::enter).tape("15\r\r\r"); // DEBIT on the 15th of the offered month
    ecran.touche(key::esc);                    // at the payment type

    ASSERT_TRUE(jusqu_a_la_derniere_touche());

    const std::string octets = contenu_fichier("compte/ABC.cpt");
    EXPECT_EQ(date_stockee(octets), octets_date(TDate(15, 3, 2026)));
    EXPECT_EQ(octets.size(), avant.size()) << "no entry was recorded";
    EXPECT_EQ(ecran.texte(27, 25, 25), "DATE SYSTEME : 15/03/2026");
}

// A read-only account: the debit says why it was not recorded. Nothing of it is left to
// write back: the header, unchanged, is not written again, so no second report follows.
TEST_F(Part2, DebitOnAReadOnlyAccountSaysItWasNotRecorded) {
    const std::string octets = compte_de(Entete(), 3);
    compte_courant("ABC", octets);
    simule_fichier_protege("compte\\ABC.cpt");
    ecran.touche(key::enter).touche(key::enter, 3); // DEBIT, the date as offered
    ecran.touche(R).touche(key::enter).tape("X\r"); // by card, label X
    ecran.tape("5\r601\r");                         // amount and code

    const bool attend = jusqu_a_la_derniere_touche();
    simule_fichier_protege(nullptr);

    ASSERT_TRUE(attend) << ecran.capture();
    EXPECT_EQ(ecran.ligne_nette(16), "Op\x82ration non enregistr\x82"
                                     "e : \x82"
                                     "criture impossible dans le fichier")
        << ecran.capture();
    for (int y = 17; y <= 21; ++y)
        EXPECT_EQ(ecran.ligne_nette(y), "") << "line " << y;
    EXPECT_EQ(vue().numeros, de_a(1, 3));
    EXPECT_EQ(contenu_fichier("compte/ABC.cpt"), octets);
}

struct CasBasDEcran {
    std::string nom;             // account file name in "compte"
    std::string numero;          // account number stored
    std::string compte_affiche;  // columns 1-22 of line 25
    std::string fichier_affiche; // columns 55-79
};

void PrintTo(const CasBasDEcran& cas, std::ostream* os) {
    *os << cas.nom;
}

class BasDEcran : public Part2, public ::testing::WithParamInterface<CasBasDEcran> {};

TEST_P(BasDEcran, ShowsAtMost12And17Characters) {
    const CasBasDEcran& cas = GetParam();
    Entete e;
    e.numero = cas.numero;
    compte_courant(cas.nom, compte_de(e, 0));

    ASSERT_TRUE(jusqu_a_la_derniere_touche()) << ecran.capture();

    EXPECT_EQ(ecran.texte(1, 25, 22), cas.compte_affiche);
    EXPECT_EQ(ecran.texte(55, 25, 25), cas.fichier_affiche);
    EXPECT_EQ(ecran.texte(80, 25, 1), " ");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BasDEcran,
    ::testing::Values(CasBasDEcran{"ABC", "7", "COMPTE No 7           ",
                                   "FICHIER    compte\\ABC.cpt"},
                      CasBasDEcran{"COMPTECOURANT", "123456789012", "COMPTE No 123456789012",
                                   "FICHIER compte\\COMPTECOUR"},
                      CasBasDEcran{"ABCDEFGHIJ", "12345678901", "COMPTE No 12345678901 ",
                                   "FICHIER compte\\ABCDEFGHIJ"}));

// A working date damaged in the file shows within its zone of the bottom line: "FICHIER"
// keeps its place.
TEST_F(Part2, ADamagedWorkingDateStaysInItsZone) {
    struct Cas {
        std::uint32_t jour; // the stored day number
        const char* affiche;
    };
    const Cas cas[] = {{0xFFFFFFFFu, "DATE SYSTEME : --/--/----"},
                       {TDate(31, 12, 9999).Julian(), "DATE SYSTEME : 31/12/9999"},
                       {TDate(31, 12, 9999).Julian() + 1, "DATE SYSTEME : --/--/----"}};
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.affiche);
        std::string octets = compte_de(Entete(), 1);
        octets.replace(OFFSET_DATE_SYS, 4, Octets().entier(k.jour, 4).s);
        compte_courant("ABC", octets);

        ASSERT_TRUE(jusqu_a_la_derniere_touche()) << ecran.capture();

        EXPECT_EQ(ecran.ligne(25), "COMPTE No 00012345678" + std::string(5, ' ') + k.affiche +
                                       std::string(3, ' ') + "FICHIER    compte\\ABC.cpt ");
    }
}

TEST_F(Part2, AShorterAccountNumberLeavesNothingOfThePreviousOne) {
    Entete long_numero;
    long_numero.numero = "123456789012";
    compte_courant("ABC", compte_de(long_numero, 0));
    Entete court;
    court.numero = "7";
    ecrit_fichier("compte/XY.cpt", compte_de(court, 0));
    ecran.touche(key::left, 2).touche(key::enter); // FICHIER
    ecran.touche(key::ctrl_del).tape("XY\r");

    ASSERT_TRUE(jusqu_a_la_derniere_touche()) << ecran.capture();

    EXPECT_EQ(ecran.texte(1, 25, 22), "COMPTE No 7           ") << ecran.capture();
    EXPECT_EQ(ecran.texte(55, 25, 25), "FICHIER     compte\\XY.cpt");
}

// At start, an account named by "fichier" that cannot be opened is asked for
// again; Esc there ends the program instead of asking for ever.
TEST_F(Part2, MissingAccountIsAskedForAndEscEndsTheProgram) {
    ecrit_fichier("fichier", "compte\\NOPE.cpt\r\n");
    ASSERT_TRUE(jusqu_a_la_derniere_touche());
    EXPECT_EQ(ecran.texte(1, 17, 15), "Nom du fichier ") << ecran.capture();
    EXPECT_NE(ecran.ligne(17).find("compte\\NOPE.cpt"), std::string::npos) << "the default";

    ecran.touche(key::esc);
    EXPECT_EQ(part2("code.gec", erreurs), 1);
    EXPECT_EQ(erreurs.str(), "Ouverture impossible du fichier compte\\NOPE.cpt\n");
    EXPECT_EQ(contenu_fichier("fichier"), "compte\\NOPE.cpt\r\n");
}

// Alt+Enter at the name of a missing account says it does not exist; the name is asked again.
TEST_F(Part2, AMissingAccountCannotBeCorrected) {
    ecrit_fichier("fichier", "compte\\NOPE.cpt\r\n");
    ecran.touche(key::alt_enter);
    ASSERT_TRUE(jusqu_a_la_derniere_touche());
    EXPECT_EQ(ecran.ligne_nette(19), "Fichier non existant : op\x82ration refus\x82"
                                     "e")
        << ecran.capture();
    EXPECT_EQ(ecran.texte(1, 17, 15), "Nom du fichier ");
    EXPECT_FALSE(fichier_existe("compte/NOPE.cpt"));
}

TEST_F(Part2, MissingAccountReplacedByAnExistingOne) {
    ecrit_fichier("fichier", "compte\\NOPE.cpt\r\n");
    ecrit_fichier("compte/ABC.cpt", compte_de(Entete(), 5));
    ecran.touche(key::ctrl_del).tape("ABC\r");

    ASSERT_TRUE(jusqu_a_la_derniere_touche());

    EXPECT_EQ(ecran.texte(55, 25, 25), "FICHIER    compte\\ABC.cpt") << ecran.capture();
    EXPECT_EQ(vue().numeros, de_a(1, 5));
    EXPECT_EQ(contenu_fichier("fichier"), "compte\\ABC.cpt\r\n");
    EXPECT_EQ(erreurs.str(), "");
}

TEST_F(Part2, NoPointerFileAndEscAtTheFileNameEndsTheProgram) {
    ecran.touche(key::esc);
    EXPECT_EQ(part2("code.gec", erreurs), 1);
    EXPECT_EQ(erreurs.str(), "Ouverture impossible du fichier fichier\n");
    EXPECT_FALSE(fichier_existe("fichier"));
}

TEST_F(Part2, WithoutAStreamTheStartUpFailureGoesToStandardError) {
    ecran.touche(key::esc);
    EXPECT_NE(part2("code.gec"), 0);
    EXPECT_NE(ecran.capture().find("Ouverture impossible du fichier fichier"), std::string::npos)
        << "standard error writes at the cursor while the console is up";
}

TEST_F(Part2, EmptyPointerFileAsksForAnAccount) {
    ecrit_fichier("fichier", "");
    ASSERT_TRUE(jusqu_a_la_derniere_touche());
    EXPECT_EQ(ecran.texte(1, 17, 15), "Nom du fichier ") << ecran.capture();

    ecran.touche(key::esc);
    EXPECT_EQ(part2("code.gec", erreurs), 1);
    EXPECT_EQ(erreurs.str(), "Ouverture impossible du fichier fichier\n");
}

// The pointer file's path fills nom_fichier (80 characters) at most: one
// character more is refused with a message, and never cut or overflowed.
TEST_F(Part2, PointerFilePathOf80CharactersIsUsed) {
    const std::string nom(69, 'N');
    compte_courant(nom, compte_de(Entete(), 1));
    ASSERT_EQ(("compte\\" + nom + ".cpt").size(), 80u);

    ASSERT_TRUE(jusqu_a_la_derniere_touche());

    EXPECT_EQ(vue().numeros, de_a(1, 1)) << ecran.capture();
    EXPECT_EQ(ecran.texte(55, 25, 25), "FICHIER compte\\NNNNNNNNNN");
}

TEST_F(Part2, PointerFilePathOf81CharactersIsRefused) {
    const std::string nom(70, 'N');
    compte_courant(nom, compte_de(Entete(), 1));
    ecrit_fichier("compte/" + nom + ".cp", compte_de(Entete(), 1)); // the path cut to 80

    ASSERT_TRUE(jusqu_a_la_derniere_touche());

    EXPECT_EQ(ecran.ligne_nette(14), "Chemin trop long dans \"fichier\" (80 caract. max.)")
        << ecran.capture();
    EXPECT_EQ(ecran.texte(1, 17, 15), "Nom du fichier ");
    EXPECT_EQ(ecran.ligne_nette(25), "") << "no account was opened";

    ecran.touche(key::esc);
    EXPECT_EQ(part2("code.gec", erreurs), 1);
    EXPECT_EQ(erreurs.str(), "Ouverture impossible du fichier fichier\n");
}

// A codes file that gives no count of codes opens the codes editor, whatever
// its first line.
class FichierCodes : public Part2, public ::testing::WithParamInterface<const char*> {};

TEST_P(FichierCodes, WithoutACountOpensTheCodesEditor) {
    compte_courant("ABC", compte_de(Entete(), 1));
    if (std::string(GetParam()) == "absent")
        std::filesystem::remove("code.gec");
    else
        ecrit_fichier("code.gec", GetParam());

    ASSERT_TRUE(jusqu_a_la_derniere_touche()) << "the start asks the user";

    EXPECT_EQ(ecran.texte(10, 25, 25), "Edition des Codes Compta.") << ecran.capture();
}

INSTANTIATE_TEST_SUITE_P(Cases, FichierCodes,
                         ::testing::Values("absent", "", "000000000\r\n",
                                           "ABCDEFGHI\r\n601      \r\n"));

// At the first start the codes editor is left once: without a saved codes file (Esc, or
// RETOUR MENU whose save failed) the program ends with a message and status 1, instead of
// asking for the first code again for ever.
TEST_F(Part2, FirstStartWithoutSavedCodesEndsTheProgram) {
    struct Cas {
        const char* quoi;
        bool panne; // every write fails
    };
    for (const Cas& k : {Cas{"Esc at the menu", false}, Cas{"the save fails", true}}) {
        SCOPED_TRACE(k.quoi);
        std::filesystem::remove("code.gec");
        compte_courant("ABC", compte_de(Entete(), 1));
        erreurs.str("");
        ecran.tape("601\ralim\r").touche(key::esc); // two codes, end of the first entry
        if (k.panne) ecran.touche(key::left).touche(key::enter); // RETOUR MENU
        std::string apres_enregistrement;
        ecran.pause(k.panne ? 12 : 10, [&] { apres_enregistrement = ecran.capture(); });
        ecran.touche(key::esc);
        simule_panne_ecriture(k.panne ? 1 : 0, true);

        EXPECT_EQ(part2("code.gec", erreurs), 1) << ecran.capture();

        simule_panne_ecriture(0, false);
        EXPECT_EQ(ecran.touches_restantes(), 0);
        EXPECT_EQ(erreurs.str(), "Aucun code compta enregistre dans code.gec\n");
        EXPECT_FALSE(fichier_existe("code.gec"));
        if (k.panne) {
            EXPECT_NE(apres_enregistrement.find("fichier des codes inchang\x82"), std::string::npos)
                << apres_enregistrement;
        }
    }
}

// At the first "Code 1", Esc with no code typed reaches the editor's menu, where Esc ends the
// program as without codes.
TEST_F(Part2, EscAtTheFirstCodeReachesTheEditorsMenu) {
    std::filesystem::remove("code.gec");
    compte_courant("ABC", compte_de(Entete(), 1));
    ecran.touche(key::esc);
    ASSERT_TRUE(jusqu_a_la_derniere_touche());
    EXPECT_EQ(ecran.ligne_nette(16), "AJOUT               MODIFICATION") << ecran.capture();

    ecran.touche(key::esc).touche(key::esc);
    EXPECT_EQ(part2("code.gec", erreurs), 1);
    EXPECT_EQ(ecran.touches_restantes(), 0);
    EXPECT_EQ(erreurs.str(), "Aucun code compta enregistre dans code.gec\n");
    EXPECT_FALSE(fichier_existe("code.gec"));
}

// A codes file that is there but cannot be read is said, with status 1, and nothing is
// written: the first start's editor would have written over it. (Tests run as root, for whom
// every file is readable: a folder of that name stands for it here; the end-to-end start-up
// test runs the program as another user on a file without the read right.)
TEST_F(Part2, ACodesFileThatCannotBeReadIsSaidAndNothingTouched) {
    compte_courant("ABC", compte_de(Entete(), 1));
    std::filesystem::remove("code.gec");
    std::filesystem::create_directory("code.gec");
    const std::string compte = contenu_fichier("compte/ABC.cpt");
    ecran.touche(key::esc);
    EXPECT_EQ(part2("code.gec", erreurs), 1);
    EXPECT_EQ(ecran.touches_restantes(), 1) << "nothing is asked";
    EXPECT_EQ(erreurs.str(), "Le fichier code.gec existe mais ne peut pas être lu\n");
    EXPECT_TRUE(std::filesystem::is_empty("code.gec"));
    EXPECT_EQ(contenu_fichier("compte/ABC.cpt"), compte);
    EXPECT_FALSE(std::filesystem::exists("compte/sauvegardes"));
    EXPECT_FALSE(std::filesystem::exists("sauvegardes"));
}

TEST_F(Part2, FinEndsWithStatusZeroAndAClearedScreen) {
    const std::string octets = compte_de(Entete(), 5);
    compte_courant("ABC", octets);
    ecran.touche(key::left).touche(key::enter).tape("ON");

    EXPECT_EQ(part2("code.gec", erreurs), 0);

    EXPECT_EQ(ecran.capture(), std::string(25, '\n'));
    EXPECT_EQ(contenu_fichier("compte/ABC.cpt"), octets);
    EXPECT_EQ(erreurs.str(), "");
}

TEST_F(Part2, FinAnsweredNoGoesBackToTheMenuOnFin) {
    compte_courant("ABC", compte_de(Entete(), 5));
    ecran.touche(key::left).touche(key::enter).tape("N");

    ASSERT_TRUE(jusqu_a_la_derniere_touche());

    EXPECT_EQ(menu_selectionne(), 7);
    EXPECT_EQ(ecran.ligne_nette(17), "");
}

TEST_F(Part2, FinWithTheStatementPrintsTheStoredHeader) {
    Entete e;
    e.date_sys = TDate(5, 3, 1994);
    compte_courant("ABC", compte_de(e, 2));
    setenv("TALVINE_IMPRIMANTE", "releve.prn", 1);
    ecran.touche(key::left).touche(key::enter).tape("OO");

    const int resultat = part2("code.gec", erreurs);
    unsetenv("TALVINE_IMPRIMANTE");

    EXPECT_EQ(resultat, 0);
    EXPECT_EQ(contenu_fichier("releve.prn"),
              "Etat au 05/03/1994\nFICHIER: compte\\ABC.cpt\n SOLDE BANQUE:      "
              "  1234.50 "
              "SOLDE REEL:         -56.00\n");
}

// The first start in an empty folder: codes, then the account, then the main
// screen; and the next start finds the same account and balances.
TEST_F(Part2, FirstStartInAnEmptyFolder) {
    std::filesystem::remove("code.gec");
    std::filesystem::remove("compte");
    ecran.tape("601\ralim\r").touche(key::esc); // two codes, end of the first entry
    ecran.touche(key::left).touche(key::enter); // RETOUR MENU
    ecran.tape("ABC\r");                        // Nom du fichier
    ecran.tape("12345\r").touche(key::enter,
                                 3);           // account number, creation date today
    ecran.tape("100.50\r").touche(key::enter); // both balances

    ASSERT_TRUE(jusqu_a_la_derniere_touche()) << ecran.capture();

    EXPECT_EQ(contenu_fichier("code.gec"), "000000002\r\n601      \r\nALIM     \r\n");
    EXPECT_EQ(contenu_fichier("fichier"), "compte\\ABC.cpt\r\n");
    const std::string octets = contenu_fichier("compte/ABC.cpt");
    ASSERT_EQ(octets.size(), 93u);
    EXPECT_EQ(octets.substr(0, 6), std::string("12345\0", 6));
    EXPECT_EQ(octets.substr(13, 4), octets_date(TDate(22, 12, 2026)));
    EXPECT_EQ(octets.substr(17, 4), std::string("\x01\x00\x00\x00", 4)) << "suivant, rang_max";
    const std::string cent_cinquante = Octets().montant(100, 50).s;
    for (int offset : {21, 28, 35, 42})
        EXPECT_EQ(octets.substr(offset, 7), cent_cinquante) << "offset " << offset;
    EXPECT_EQ(date_stockee(octets), octets_date(TDate(22, 12, 2026)));
    EXPECT_EQ(octets.substr(53, 4), std::string(4, '\0')) << "num_chq";

    EXPECT_EQ(ecran.ligne(1), BARRE);
    EXPECT_TRUE(vue().numeros.empty());
    EXPECT_EQ(ecran.texte(24, 15, 56), "SOLDE BANQUE:        100.50    SOLDE REEL:        100.50");
    EXPECT_EQ(ecran.ligne_nette(25), "COMPTE No 12345" + std::string(11, ' ') +
                                         "DATE SYSTEME : 22/12/2026" + std::string(3, ' ') +
                                         "FICHIER    compte\\ABC.cpt");
    EXPECT_EQ(menu_selectionne(), 0);
    // "INITIALISATION EFFECTUE" went with the update of recurring operations.
    for (int y = 16; y <= 21; ++y)
        EXPECT_EQ(ecran.ligne_nette(y), "") << "line " << y;
    // The codes editor ran first: the bottom line and the version text are still drawn in
    // the normal attribute.
    for (int x = 1; x <= 80; ++x)
        ASSERT_EQ(ecran.attribut(x, 25), ATTR_NORMAL) << "column " << x;
    for (int x : {1, 14, 80})
        EXPECT_EQ(ecran.attribut(x, 15), ATTR_NORMAL) << "column " << x;

    ecran.touche(key::left).touche(key::enter).tape("ON");
    std::string ecran_au_retour;
    ecran.pause(0, [&] { ecran_au_retour = ecran.capture(); });
    EXPECT_EQ(part2("code.gec", erreurs), 0);
    EXPECT_NE(ecran_au_retour.find("SOLDE BANQUE:        100.50    SOLDE REEL:        100.50"),
              std::string::npos)
        << ecran_au_retour;
    EXPECT_EQ(contenu_fichier("compte/ABC.cpt"), octets);
}

// Files that are no account: too short for their header, or for the entries their count
// names. They are refused at start and at FICHIER, and never written to.
struct CasEndommage {
    const char* quoi;
    std::string octets;
};

void PrintTo(const CasEndommage& cas, std::ostream* os) {
    *os << cas.quoi;
}

Entete entete_de_suivant(int suivant) {
    Entete e;
    e.numero = "999";
    e.suivant = suivant;
    return e;
}

const char PAS_UN_COMPTE[] = "Fichier trop court ou endommag\x82 : ce n'est pas un compte";

class CompteEndommage : public Part2, public ::testing::WithParamInterface<CasEndommage> {};

TEST_P(CompteEndommage, IsRefusedAtStartAndEscEndsTheProgram) {
    compte_courant("NEW", GetParam().octets);

    ASSERT_TRUE(jusqu_a_la_derniere_touche()) << ecran.capture();

    EXPECT_EQ(ecran.ligne_nette(14), PAS_UN_COMPTE) << ecran.capture();
    EXPECT_EQ(ecran.texte(1, 17, 15), "Nom du fichier ");
    EXPECT_EQ(ecran.ligne_nette(25), "") << "no account was opened";

    ecran.touche(key::esc);
    EXPECT_EQ(part2("code.gec", erreurs), 1);
    EXPECT_EQ(erreurs.str(), "Ouverture impossible du fichier compte\\NEW.cpt\n");
    EXPECT_EQ(contenu_fichier("compte/NEW.cpt"), GetParam().octets);
    EXPECT_EQ(contenu_fichier("fichier"), "compte\\NEW.cpt\r\n");
}

// FICHIER to such a file says so and asks again; after Esc the account in use is kept, and
// a credit goes to it, not to the refused file.
TEST_P(CompteEndommage, IsRefusedAtFichierAndTheAccountInUseIsKept) {
    compte_courant("ABC", compte_de(Entete(), 3));
    ecrit_fichier("compte/NEW.cpt", GetParam().octets);
    ecran.touche(key::left, 2).touche(key::enter); // FICHIER
    ecran.touche(key::ctrl_del).tape("NEW\r");
    std::string refus;
    ecran.pause(3 + 5, [&] { refus = ecran.capture(); });
    ecran.touche(key::esc);
    ecran.touche(R, 3).touche(key::enter).touche(key::enter, 3); // CREDIT, the date offered
    ecran.touche(key::enter).tape("X\r5\r601\r");                // any type, X, 5, 601

    ASSERT_TRUE(jusqu_a_la_derniere_touche()) << ecran.capture();

    EXPECT_NE(refus.find(PAS_UN_COMPTE), std::string::npos) << refus;
    EXPECT_EQ(contenu_fichier("compte/NEW.cpt"), GetParam().octets);
    EXPECT_EQ(contenu_fichier("fichier"), "compte\\ABC.cpt\r\n");
    EXPECT_EQ(ecran.texte(55, 25, 25), "FICHIER    compte\\ABC.cpt") << ecran.capture();
    EXPECT_EQ(ecran.texte(1, 25, 22), "COMPTE No 00012345678 ");
    const std::string apres = contenu_fichier("compte/ABC.cpt");
    ASSERT_EQ(apres.size(), 93u + 4 * 60) << ecran.capture();
    EXPECT_EQ(apres.substr(93 + 9, 2), std::string("X\0", 2)) << "the credit, first by its date";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CompteEndommage,
    ::testing::Values(CasEndommage{"empty", ""}, CasEndommage{"10 bytes", "0123456789"},
                      CasEndommage{"92 bytes", entete_de_suivant(1).octets().substr(0, 92)},
                      CasEndommage{"count 0", entete_de_suivant(0).octets()},
                      CasEndommage{"count past the size", entete_de_suivant(3).octets() + fiche(1)},
                      CasEndommage{"entry cut short",
                                   entete_de_suivant(2).octets() + fiche(1).substr(0, 59)}));

struct CasNomAuto {
    std::string nom_fichier;
    int resultat;
    std::string Nom_auto;
};

TEST(NomAuto, ReplacesTheExtensionOrAppendsOne) {
    const std::string n69 = "compte\\" + std::string(69, 'N');
    const std::string n73 = "compte\\" + std::string(73, 'N');
    const std::string n71 = "compte\\" + std::string(71, 'N');
    const CasNomAuto cas[] = {
        {"compte\\ABC.CPT", 0, "compte\\ABC.aut"},
        {"ABC", 0, "ABC.aut"},
        {"C:\\X.Y\\ABC", 0, "C:\\X.Y\\ABC.aut"},
        {"compte/X.Y/ABC", 0, "compte/X.Y/ABC.aut"}, // beside it, never in the folder above
        {"ABC.", 0, "ABC.aut"},
        {".cpt", 0, ".cpt.aut"},
        {"A.B.cpt", 0, "A.B.aut"},
        {n69 + ".cpt", 0, n69 + ".aut"}, // 80 characters both
        {n69, 0, n69 + ".aut"},
        {n73, -1, ""},        // 80 characters and no extension: 84
        {n71 + ".c", -1, ""}, // a short extension: 82
    };
    for (const CasNomAuto& c : cas) {
        char Nom_auto[LONG_NOM + 1] = "garbage";
        EXPECT_EQ(derive_Nom_auto(c.nom_fichier.c_str(), Nom_auto), c.resultat) << c.nom_fichier;
        EXPECT_EQ(Nom_auto, c.Nom_auto) << c.nom_fichier;
    }
}

// Every operation of the main menu has its help page and its name in the history of changes;
// the grid's eight places are taken once each, by a text of 12 characters, and every other
// operation has a key of its own.
TEST(OperationsMenu, ChaqueRangASaPageSonNomEtSaPlace) {
    std::vector<int> places;
    std::vector<int> touches;
    for (const Operation& operation : operations_menu()) {
        SCOPED_TRACE(operation.nom != nullptr ? operation.nom : "(no name)");
        ASSERT_NE(operation.nom, nullptr);
        EXPECT_STRNE(operation.nom, "");
        EXPECT_NE(operation.aide, Page_aide::menu_principal);
        ASSERT_FALSE(lignes_aide(operation.aide).empty());
        EXPECT_NE(operation.lance, nullptr);
        if (operation.place >= 0) {
            ASSERT_NE(operation.texte, nullptr);
            EXPECT_EQ(std::string(operation.texte).size(), 12u);
            places.push_back(operation.place);
        } else {
            EXPECT_EQ(operation.texte, nullptr);
            EXPECT_NE(operation.touche, 0) << "an operation off the grid needs its key";
        }
        if (operation.touche != 0) touches.push_back(operation.touche);
    }
    std::sort(places.begin(), places.end());
    EXPECT_EQ(places, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    std::sort(touches.begin(), touches.end());
    EXPECT_EQ(std::adjacent_find(touches.begin(), touches.end()), touches.end())
        << "two operations on one key";
}

} // namespace
