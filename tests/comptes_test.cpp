// COMPTES (F8) run through the whole program on a folder of accounts built byte by byte: the
// lines and the totals on the screen, the pages, the switch to another account as FICHIER
// makes it, the printed table, and files that are not accounts listed and never written.
#include "compte_base.h"
#include "comptes_dossier.h"
#include "console.h"
#include "fichiers.h"
#include "part1.h"
#include "test_support.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace comptes_test;

namespace {

class ComptesTest : public compte_base::DossierComptes {
  protected:
    ComptesTest() : DossierComptes({"601", "LOYER"}) {}

    void ecrit(const std::string& nom, const std::string& octets) {
        ecrit_fichier(nom, octets);
        fichiers[nom] = octets;
    }
    void courant(const std::string& nom) { ecrit_fichier("fichier", nom + "\r\n"); }

    // The three accounts of a household and a damaged file: the full one, an empty one (the
    // current account), one copied from a PC under an upper-case name, and one cut short.
    void menage() {
        ecrit("compte/PLEIN.cpt", compte_de("10000001", 32766, 50000, 100000).octets());
        ecrit("compte/VIDE.cpt", compte_de("20000002", 0, 12345, 12345).octets());
        Compte maison;
        maison.numero = "MAISON";
        maison.banque_init = -214748364899;
        maison.reel_init = 200000;
        for (unsigned jour : {1u, 2u, 3u})
            maison.ecritures.push_back({TDate(jour, 12, 2026), 0x81, "COURSES", -1000});
        maison.ecritures[0].marquage = TDate(4, 12, 2026);
        maison.ecritures[0].centimes = 1000;
        ecrit("compte/MAISON.CPT", maison.octets());
        const std::string abime = compte_de("ABIME", 3, 0, 0).octets();
        ecrit("compte/ABIME.cpt", abime.substr(0, abime.size() - 30));
        // Not accounts by their names: never listed.
        ecrit("compte/notes.txt", "rien");
        // Beside an account not in use (the one in use loses its own when it is locked).
        ecrit("compte/PLEIN.cpt.tmp", "reste");
        fs::create_directories("compte/dossier.cpt");
        courant("compte\\VIDE.cpt");
    }

    // The whole program until the keys run out.
    void lance() { EXPECT_THROW(part2("code.gec"), FinDuScript); }

    void rien_d_ecrit() {
        for (const auto& [nom, octets] : fichiers)
            EXPECT_EQ(contenu_fichier(nom), octets) << nom;
        EXPECT_FALSE(fs::exists("compte/sauvegardes"));
    }

    std::map<std::string, std::string> fichiers;
};

const std::string TITRES =
    "  FICHIER      COMPTE No   FICHES DERNIERE        SOLDE BANQUE        SOLDE REEL";

// Entries 1 to 32766 of the full account, three a day from 1 January 1990: the last one falls on
// day 10921 after it.
std::string derniere_date_plein() {
    TDate d;
    const std::uint32_t jour = TDate(1, 1, 1990).Julian() + 32765 / 3;
    std::memcpy(static_cast<void*>(&d), &jour, sizeof jour);
    char texte[16];
    std::snprintf(texte, sizeof texte, "%.2u/%.2u/%.4u", d.DayOfMonth(), d.Month(), d.Year());
    return texte;
}

TEST_F(ComptesTest, ChaqueCompteSurUneLigneLeCourantDAbordPuisLesTotaux) {
    menage();
    console.touche(key::f8);
    lance();

    EXPECT_EQ(console.ligne(1), TITRES);
    EXPECT_EQ(console.attribut(1, 1), ATTR_SURBRILLANCE);
    EXPECT_EQ(console.ligne_nette(2), "* VIDE.cpt     20000002         0"
                                      "                       123.45            123.45");
    EXPECT_EQ(console.ligne_nette(3), "  ABIME.cpt    endommag\x82 : ce n'est pas un compte");
    EXPECT_EQ(console.ligne_nette(4), "  MAISON.CPT   MAISON           3 03/12/2026"
                                      "    -2147483638.99           1990.00");
    EXPECT_EQ(console.ligne_nette(5), "  PLEIN.cpt    10000001     32766 " + derniere_date_plein() +
                                          "         -15883.00         -31766.00");
    for (int y = 6; y <= 13; ++y)
        EXPECT_EQ(console.ligne_nette(y), "") << console.capture();
    // -2147483638.99 + 123.45 - 15883.00: no 32-bit sum could hold it.
    EXPECT_EQ(console.ligne_nette(14), "  TOTAL : 3 comptes, 1 illisible"
                                       "                -2147499398.54         -29652.55");
    EXPECT_EQ(console.ligne_nette(16), "Page 1/1  Entr\x82"
                                       "e : choisir  V : virement  P : imprimer  Echap : retour");
    // The chosen line is the current account's.
    for (int x = 1; x <= 80; ++x)
        ASSERT_EQ(console.attribut(x, 2), ATTR_SURBRILLANCE) << x;
    EXPECT_EQ(console.attribut(1, 3), ATTR_NORMAL);
    rien_d_ecrit();
}

TEST_F(ComptesTest, EchapRevientAuMenuSansRienEcrire) {
    menage();
    console.touche(key::f8).touche(key::down).touche(key::esc);
    lance();
    EXPECT_EQ(console.ligne_nette(1).substr(0, 8), " No  DAT");
    for (int y = 2; y <= 14; ++y)
        EXPECT_EQ(console.ligne_nette(y), "") << console.capture();
    EXPECT_EQ(console.texte(55, 25, 25), "FICHIER   compte\\VIDE.cpt");
    EXPECT_EQ(contenu_fichier("fichier"), "compte\\VIDE.cpt\r\n");
    rien_d_ecrit();
}

// Enter makes the account the current one as FICHIER does: the pointer file names it, the
// main screen shows it, and its recurring operations due are applied. A file that is not an
// account is refused where it stands, and a pointer file that cannot be written switches nothing.
TEST_F(ComptesTest, EntreeRendLeCompteCourantCommeFICHIER) {
    menage();
    // The PC's upper-case names, the recurring operations file too.
    ecrit_fichier("compte/MAISON.AUT",
                  op_auto(1, TDate(5, 12, 2026), 0x82, "LOYER", -65000, "LOYER    "));
    console.touche(key::f8).touche(key::down).touche(key::enter);
    lance();
    EXPECT_EQ(console.ligne_nette(21),
              "Fichier trop court ou endommag\x82 : ce n'est pas un compte");
    EXPECT_EQ(console.ligne(1), TITRES);
    rien_d_ecrit();

    simule_panne_ecriture(1, false);
    console.touche(key::f8).touche(key::down, 2).touche(key::enter);
    lance();
    EXPECT_EQ(console.ligne_nette(21),
              "Ecriture impossible du fichier \"fichier\" : compte non choisi");
    EXPECT_EQ(console.ligne(1), TITRES);
    simule_panne_ecriture(0, false);
    rien_d_ecrit();

    console.touche(key::f8).touche(key::down, 2).touche(key::enter);
    lance();
    EXPECT_EQ(contenu_fichier("fichier"), "compte\\MAISON.CPT\r\n");
    EXPECT_EQ(console.texte(55, 25, 25), "FICHIER compte\\MAISON.CPT");
    EXPECT_EQ(console.texte(1, 25, 16), "COMPTE No MAISON");
    const std::string maison = contenu_fichier("compte/MAISON.CPT");
    ASSERT_TRUE(compte_coherent(maison));
    const Lu lu = lit(maison);
    ASSERT_EQ(lu.fiches.size(), 4u);
    EXPECT_EQ(lu.fiches[3].substr(9, 5), "LOYER");
    EXPECT_EQ(jour_de(lu.fiches[3]), TDate(5, 12, 2026).Julian());
    EXPECT_EQ(lu.reel, 200000 - 1000 - 1000 + 1000 - 65000);
    // Its next date is a month on.
    EXPECT_EQ(contenu_fichier("compte/MAISON.AUT").substr(2, 4),
              Octets().date(TDate(5, 1, 2027)).s);
    EXPECT_EQ(contenu_fichier("compte/ABIME.cpt"), fichiers["compte/ABIME.cpt"]);
}

// An account whose name with its folder is longer than the program keeps is listed, but
// neither chosen nor credited: cut short, the name would be another file, never locked.
TEST_F(ComptesTest, UnNomTropLongNEstNiChoisiNiCredite) {
    menage();
    const std::string long_nom = "compte/" + std::string(74, 'L') + ".cpt";
    ecrit(long_nom, compte_de("30000003", 1, 100, 100).octets());
    const char TROP_LONG[] =
        "Nom de fichier trop long (80 caract\x8ares au plus, dossier et extension compris)";
    for (int touche : {int{key::enter}, int{'v'}}) {
        SCOPED_TRACE(touche);
        console.touche(key::f8).touche(key::down, 2).touche(touche);
        lance();
        EXPECT_EQ(console.ligne_nette(4).substr(0, 26), "  LLLLLLLLLLL~ 30000003   ")
            << console.capture();
        EXPECT_EQ(console.ligne_nette(21), TROP_LONG) << console.capture();
        EXPECT_EQ(console.ligne(1), TITRES) << "still in COMPTES";
        rien_d_ecrit();
        EXPECT_EQ(contenu_fichier("fichier"), "compte\\VIDE.cpt\r\n");
        EXPECT_FALSE(fs::exists("compte/" + std::string(73, 'L') + ".verrou"));
    }
}

// An account whose name holds a blank, copied into the folder, is listed but not chosen, as
// FICHIER refuses such a name: the pointer file holds one word, and the next start would read
// the name cut at its blank.
TEST_F(ComptesTest, UnNomAvecUnBlancNEstPasChoisi) {
    menage();
    ecrit("compte/MON LIVRET.cpt", compte_de("30000003", 1, 100, 100).octets());
    console.touche(key::f8).touche(key::down, 3).touche(key::enter);
    lance();
    EXPECT_EQ(console.ligne_nette(5).substr(0, 26), "  MON LIVRET.~ 30000003   ")
        << console.capture();
    EXPECT_EQ(console.ligne_nette(21), "Pas d'espace dans un nom de fichier") << console.capture();
    EXPECT_EQ(console.ligne(1), TITRES) << "still in COMPTES";
    rien_d_ecrit();
    EXPECT_EQ(contenu_fichier("fichier"), "compte\\VIDE.cpt\r\n");
    EXPECT_FALSE(fs::exists("compte/MON LIVRET.cpt.verrou"));
}

// 30 accounts and the current one: pages of 12, the chosen line moving with the keys.
TEST_F(ComptesTest, PagesDeDouzeComptes) {
    ecrit("compte/COURANT.cpt", compte_de("0", 0, 0, 0).octets());
    for (int n = 1; n <= 30; ++n) {
        char nom[32];
        std::snprintf(nom, sizeof nom, "compte/A%02d.cpt", n);
        ecrit(nom, compte_de(std::to_string(n), 0, n * 100, n * 100).octets());
    }
    courant("compte\\COURANT.cpt");

    struct Cas {
        std::vector<int> touches;
        int page;
        int ligne_choisie;
        std::string premiere; // the file name on line 2
    };
    const std::vector<Cas> cas = {
        {{}, 1, 2, "* COURANT.cpt"},
        {{key::down, key::down}, 1, 4, "* COURANT.cpt"},
        {{key::pgdn}, 2, 2, "  A12.cpt"},
        {{key::down, key::pgdn}, 2, 3, "  A12.cpt"},
        {{key::pgdn, key::pgdn, key::pgdn}, 3, 8, "  A24.cpt"},
        {{key::end}, 3, 8, "  A24.cpt"},
        {{key::end, key::pgup}, 2, 8, "  A12.cpt"},
        {{key::end, key::home}, 1, 2, "* COURANT.cpt"},
        {{key::up}, 1, 2, "* COURANT.cpt"},
        {{key::end, key::down}, 3, 8, "  A24.cpt"},
        {{key::down, key::down, key::down, key::down, key::down, key::down, key::down, key::down,
          key::down, key::down, key::down, key::down},
         2,
         2,
         "  A12.cpt"},
    };
    for (const Cas& c : cas) {
        console.touche(key::f8);
        for (int t : c.touches)
            console.touche(t);
        lance();
        const std::string page = "Page " + std::to_string(c.page) + "/3";
        EXPECT_EQ(console.texte(1, 16, 8), page) << console.capture();
        EXPECT_EQ(console.texte(1, 2, static_cast<int>(c.premiere.size())), c.premiere)
            << console.capture();
        for (int y = 2; y <= 13; ++y)
            EXPECT_EQ(console.attribut(5, y),
                      y == c.ligne_choisie ? ATTR_SURBRILLANCE : ATTR_NORMAL)
                << page << " line " << y;
        EXPECT_EQ(console.ligne_nette(14).substr(0, 20), "  TOTAL : 31 comptes");
    }
    EXPECT_EQ(console.ligne_nette(7), "  A17.cpt      17               0"
                                      "                        17.00             17.00");
    rien_d_ecrit();
}

// Totals of any number of balances, each at an amount's limits, exact.
TEST_F(ComptesTest, LesTotauxSontExacts) {
    struct Cas {
        std::vector<std::int64_t> soldes; // bank = real, in centimes
        std::string total;
    };
    const std::int64_t MAX = 214748364799;
    const std::int64_t MIN = -214748364899;
    const std::vector<Cas> cas = {
        {{MAX, MAX, MAX, MAX, MAX, MAX, MAX, MAX, MAX, MAX,
          MAX, MAX, MAX, MAX, MAX, MAX, MAX, MAX, MAX, MAX},
         "42949672959.80"},
        {{MIN, MIN, 1}, "-4294967297.97"},
        {{MAX, MIN}, "-1.00"},
        {{-1, 0}, "-0.01"},
        {{-50, -60}, "-1.10"},
        {{0}, "0.00"},
    };
    for (const Cas& c : cas) {
        fs::remove_all("compte");
        fs::create_directory("compte");
        for (std::size_t i = 0; i < c.soldes.size(); ++i)
            ecrit_fichier("compte/C" + std::to_string(100 + i) + ".cpt",
                          compte_de("N", 0, c.soldes[i], c.soldes[i]).octets());
        courant("compte\\C100.cpt");
        console.touche(key::f8);
        lance();
        const std::string ligne = console.ligne(14);
        EXPECT_EQ(ligne.substr(80 - c.total.size()), c.total) << ligne;
        EXPECT_EQ(ligne.substr(62 - c.total.size(), c.total.size()), c.total) << ligne;
        EXPECT_EQ(ligne[62 - c.total.size() - 1], ' ') << ligne;
    }
}

// Totals wider than their columns: the real one takes the room it needs and the bank one
// stands left of it, a blank between them.
TEST_F(ComptesTest, DesTotauxLargesNeSeTouchentPas) {
    const std::int64_t MIN = -214748364899;
    fs::remove_all("compte");
    fs::create_directory("compte");
    const std::string octets = compte_de("N", 0, MIN, MIN).octets();
    for (int i = 0; i < 4657; ++i)
        ecrit_fichier("compte/C" + std::to_string(10000 + i) + ".cpt", octets);
    courant("compte\\C10000.cpt");
    console.touche(key::f8);
    lance();
    const std::string total = "-10000831353346.43"; // 4657 x -2147483648.99, 18 characters
    const std::string ligne = console.ligne(14);
    EXPECT_EQ(ligne.substr(80 - total.size()), total) << ligne;
    EXPECT_EQ(ligne[80 - total.size() - 1], ' ') << ligne;
    EXPECT_EQ(ligne.substr(80 - 2 * total.size() - 1, total.size()), total) << ligne;
}

// Twelve accounts fill one page; a thirteenth makes two.
TEST_F(ComptesTest, DouzeComptesTiennentSurUnePage) {
    for (const int n : {12, 13}) {
        SCOPED_TRACE(n);
        fs::remove_all("compte");
        fs::create_directory("compte");
        for (int i = 0; i < n; ++i)
            ecrit_fichier("compte/C" + std::to_string(10 + i) + ".cpt",
                          compte_de("N", 0, 100, 100).octets());
        courant("compte\\C10.cpt");
        console.touche(key::f8);
        lance();
        EXPECT_EQ(console.texte(1, 16, 8), n == 12 ? "Page 1/1" : "Page 1/2");
    }
}

TEST_F(ComptesTest, PImprimeLeTableau) {
    menage();
    console.touche(key::f8).touche('p');
    lance();
    EXPECT_EQ(console.ligne_nette(21), "Impression termin\x82"
                                       "e");
    const std::string attendu =
        "\r\nCOMPTES LE : 10/12/2026\r\n\r\n" + TITRES +
        "\r\n- ------------ ------------ ----- ---------- ----------------- -----------------\r\n"
        "* VIDE.cpt     20000002         0                       123.45            123.45\r\n"
        "  ABIME.cpt    endommag\x82 : ce n'est pas un compte\r\n"
        "  MAISON.CPT   MAISON           3 03/12/2026    -2147483638.99           1990.00\r\n"
        "  PLEIN.cpt    10000001     32766 " +
        derniere_date_plein() +
        "         -15883.00         -31766.00\r\n"
        "- ------------ ------------ ----- ---------- ----------------- -----------------\r\n"
        "  TOTAL : 3 comptes, 1 illisible                -2147499398.54         -29652.55\r\n";
    EXPECT_EQ(contenu_fichier(imprimante), attendu);

    // No printer: said, and nothing else changes.
    setenv("TALVINE_IMPRIMANTE", (dossier + "/absent/imprimante").c_str(), 1);
    console.touche(key::f8).touche('P');
    lance();
    EXPECT_EQ(console.ligne_nette(21), "Imprimante non disponible");
    rien_d_ecrit();
}

// Three accounts holding the same electricity bill under labels written differently, and a
// damaged file, for R: the current one, a savings account and a house account.
class RechercheComptesTest : public ComptesTest {
  protected:
    void SetUp() override {
        ComptesTest::SetUp();
        Compte ici;
        ici.numero = "111";
        ici.ecritures = {{TDate(1, 12, 2026), 0x82, "\x90lectricit\x82 EDF", -4530},
                         {TDate(3, 12, 2026), 0x81, "PAIN", -100},
                         {TDate(4, 12, 2026), 0x81, "PAIN", -4530}};
        Compte livret;
        livret.numero = "222";
        livret.ecritures = {{TDate(2, 12, 2026), 0x83, "  ELECTRICITE   edf", -1200}};
        Compte maison;
        maison.numero = "333";
        maison.ecritures = {{TDate(28, 11, 2026), 0x81, "LOYER", -65000},
                            {TDate(5, 12, 2026), 0x82, "electricite edf nov.", -4530},
                            {TDate(6, 12, 2026), 0x81, "LOYER", -65000}};
        ecrit("compte/COURANT.cpt", ici.octets());
        ecrit("compte/LIVRET.cpt", livret.octets());
        ecrit("compte/MAISON.CPT", maison.octets());
        const std::string abime = compte_de("ABIME", 3, 0, 0).octets();
        ecrit("compte/ABIME.cpt", abime.substr(0, abime.size() - 30));
        courant("compte\\COURANT.cpt");
    }
};

const std::string TITRES_RECHERCHE =
    "  FICHIER      DATE       OBJET                                          MONTANT";

// The label as OBJET compares it, whatever its case, accents and blanks; the matches of the
// three accounts newest first, with their account, and nothing written.
TEST_F(RechercheComptesTest, UnObjetDansTousLesComptes) {
    console.touche(key::f8);
    EXPECT_EQ(console.ligne_nette(17), "");
    console.touche('r').touche('o').tape("electricite  edf").touche(key::enter);
    lance();
    EXPECT_EQ(console.ligne(1), TITRES_RECHERCHE);
    EXPECT_EQ(console.ligne_nette(2),
              "  MAISON.CPT   05/12/2026 electricite edf nov.                            -45.30");
    EXPECT_EQ(console.ligne_nette(3),
              "  LIVRET.cpt   02/12/2026   ELECTRICITE   edf                             -12.00");
    EXPECT_EQ(
        console.ligne_nette(4),
        "  COURANT.cpt  01/12/2026 \x90lectricit\x82 EDF                                 -45.30");
    EXPECT_EQ(console.ligne_nette(5), "");
    EXPECT_EQ(console.ligne_nette(14), "  3 op\x82rations trouv\x82"
                                       "es dans 3 comptes");
    EXPECT_EQ(console.ligne_nette(16), "Page 1/1  Entr\x82"
                                       "e : ouvrir le compte sur cette fiche  "
                                       "Echap : retour");
    for (int x = 1; x <= 80; ++x)
        ASSERT_EQ(console.attribut(x, 2), ATTR_SURBRILLANCE) << x;
    EXPECT_EQ(console.attribut(1, 3), ATTR_NORMAL);
    rien_d_ecrit();
}

// An amount as CREDIT/DEBIT takes it: a debit of 45.30 in two accounts, the same day's order
// kept by account; then Esc gives the table of COMPTES back, with its keys on two lines.
TEST_F(RechercheComptesTest, UnMontantPuisEchapRendLeTableau) {
    console.touche(key::f8).touche('R').touche('m').touche('d').tape("45.30").touche(key::enter);
    lance();
    EXPECT_EQ(console.ligne_nette(2).substr(0, 26), "  MAISON.CPT   05/12/2026 ");
    EXPECT_EQ(console.ligne_nette(3).substr(0, 30), "  COURANT.cpt  04/12/2026 PAIN");
    EXPECT_EQ(console.ligne_nette(4).substr(0, 26), "  COURANT.cpt  01/12/2026 ");
    EXPECT_EQ(console.ligne_nette(5), "");
    EXPECT_EQ(console.ligne_nette(14), "  3 op\x82rations trouv\x82"
                                       "es dans 2 comptes");

    console.touche(key::f8).touche('R').touche('m').touche('d').tape("45.30").touche(key::enter);
    console.touche(key::esc);
    lance();
    EXPECT_EQ(console.ligne(1), TITRES);
    EXPECT_EQ(console.ligne_nette(2).substr(0, 14), "* COURANT.cpt ");
    EXPECT_EQ(console.ligne_nette(17), "R : rechercher dans tous les comptes");
    rien_d_ecrit();
}

// Nothing found is said under the table of COMPTES; Esc at the question changes nothing.
TEST_F(RechercheComptesTest, RienTrouve) {
    console.touche(key::f8).touche('r').touche('o').tape("gaz").touche(key::enter);
    lance();
    EXPECT_EQ(console.ligne(1), TITRES);
    EXPECT_EQ(console.ligne_nette(21), "Donn\x82"
                                       "e non trouv\x82"
                                       "e dans les comptes");

    console.touche(key::f8).touche('r').touche(key::esc);
    lance();
    EXPECT_EQ(console.ligne(1), TITRES);
    EXPECT_EQ(console.ligne_nette(21), "");
    rien_d_ecrit();
}

// Enter opens the account of the match as COMPTES opens one, and offers the entry as
// RECHERCHE does: O browses the account around it. A match of the current account keeps it.
TEST_F(RechercheComptesTest, EntreeOuvreLeCompteSurLaFiche) {
    console.touche(key::f8).touche('r').touche('o').tape("edf").touche(key::enter);
    console.touche(key::down).touche(key::enter);
    lance();
    EXPECT_EQ(contenu_fichier("fichier"), "compte\\LIVRET.cpt\r\n");
    EXPECT_EQ(console.texte(1, 25, 14), "COMPTE No 222 ");
    EXPECT_NE(console.ligne_nette(16).find("ELECTRICITE   edf"), std::string::npos)
        << console.capture();
    EXPECT_EQ(console.ligne_nette(17).substr(0, 27), "Est-ce la bonne fiche (O/N)");

    console.touche(key::f8).touche('r').touche('o').tape("edf").touche(key::enter);
    console.touche(key::home).touche(key::enter).touche('o').touche(key::enter);
    lance();
    EXPECT_EQ(contenu_fichier("fichier"), "compte\\MAISON.CPT\r\n");
    // The view browsed around entry 2: the entry found on line 13, the one before it above.
    EXPECT_NE(console.ligne_nette(13).find("electricite edf nov."), std::string::npos)
        << console.capture();
    EXPECT_NE(console.ligne_nette(12).find("   1 28/11 CB.      LOYER"), std::string::npos);

    // Back to the current account's own match: the pointer file stays as it is.
    console.touche(key::esc).touche(key::f8).touche('r').touche('o').tape("loyer");
    console.touche(key::enter).touche(key::enter).touche('o').touche(key::enter);
    lance();
    EXPECT_EQ(contenu_fichier("fichier"), "compte\\MAISON.CPT\r\n");
    EXPECT_NE(console.ligne_nette(13).find("   3 06/12 CB.      LOYER"), std::string::npos)
        << console.capture();
    for (const auto& [nom, octets] : fichiers)
        EXPECT_EQ(contenu_fichier(nom), octets) << nom;
}

// The account opened applies its recurring operations due first: a rent dated before the entry
// found moves it one number on, and it is still the one offered.
TEST_F(RechercheComptesTest, LaFicheEstRetrouveeApresLesOperationsAutomatiques) {
    ecrit_fichier("compte/MAISON.AUT",
                  op_auto(1, TDate(1, 12, 2026), 0x82, "LOYER AUTO", -65000, "LOYER    "));
    console.touche(key::f8).touche('r').touche('o').tape("edf nov").touche(key::enter);
    console.touche(key::enter);
    lance();
    EXPECT_EQ(contenu_fichier("fichier"), "compte\\MAISON.CPT\r\n");
    EXPECT_EQ(console.ligne_nette(16).substr(0, 30), "   3 05/12 PREL.    electricit")
        << console.capture();
    EXPECT_EQ(console.ligne_nette(17).substr(0, 27), "Est-ce la bonne fiche (O/N)");
}

} // namespace
