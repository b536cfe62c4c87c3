// F1: the help page of the screen the user is on, over the whole screen; any key gives the
// screen back exactly (every cell and attribute, the cursor, its shape).
#include "aide.h"
#include "console.h"
#include "part1.h"
#include "screen.h"
#include "test_support.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The scripted console keeping the screen as it stood at each key awaited.
class ConsoleGardee : public ConsoleVirtuelle {
  public:
    std::vector<Ecran> ecrans;
    std::vector<std::string> lignes_1; // line 1 of each, as text
    int lire_touche(const Ecran& e) override {
        ecrans.push_back(e);
        lignes_1.push_back(ligne_nette(1));
        return ConsoleVirtuelle::lire_touche(e);
    }
};

bool meme_ecran(const Ecran& a, const Ecran& b) {
    for (std::size_t y = 0; y < a.cellules.size(); ++y)
        for (std::size_t x = 0; x < a.cellules[y].size(); ++x)
            if (a.cellules[y][x].caractere != b.cellules[y][x].caractere ||
                a.cellules[y][x].attribut != b.cellules[y][x].attribut)
                return false;
    return a.x == b.x && a.y == b.y && a.forme_curseur == b.forme_curseur &&
           a.attribut == b.attribut;
}

class Aide : public DossierTemporaire {
  protected:
    void SetUp() override {
        DossierTemporaire::SetUp();
        TDate::SetPrintOption(TDate::EuropeanNumbers);
        fs::create_directory("compte");
        ctxt c{};
        std::snprintf(c.numero_compte, sizeof c.numero_compte, "%s", "12345");
        c.date_creation = TDate(1, 1, 2026);
        c.suivant = 1;
        c.solde_banque = c.solde_banque_init = TMontant(10, 0);
        c.solde_reel = c.solde_reel_init = TMontant(10, 0);
        c.date_sys = TDate(5, 12, 2026);
        ecrit_fichier("compte/ABC.cpt", std::string(reinterpret_cast<const char*>(&c), 93));
        // Another account, for a transfer from COMPTES.
        std::snprintf(c.numero_compte, sizeof c.numero_compte, "%s", "999");
        ecrit_fichier("compte/LIVRET.cpt", std::string(reinterpret_cast<const char*>(&c), 93));
        ecrit_fichier("fichier", "compte\\ABC.cpt\r\n");
        ecrit_fichier("code.gec", "000000001\r\n601      \r\n");
    }
    // ABC holding `nombre` unmarked entries of bread, -2.00 each on 02/12/2026, its real
    // balance lowered by them.
    static void pains(int nombre) {
        Fiche f{};
        f.Date_Op = TDate(2, 12, 2026);
        f.mode_paiement.type = TYPE_CB;
        std::snprintf(f.libelle, sizeof f.libelle, "%s", "PAIN");
        f.montant = TMontant(-2, 0);
        std::snprintf(f.code, sizeof f.code, "%s", "601      ");
        f.Date_Marquage = TDate(1, 1, 1970);
        ctxt entete{};
        std::memcpy(static_cast<void*>(&entete), contenu_fichier("compte/ABC.cpt").data(), 93);
        entete.suivant = static_cast<std::int16_t>(nombre + 1);
        entete.solde_reel = TMontant(10 - 2 * nombre, 0);
        std::string octets(reinterpret_cast<const char*>(&entete), 93);
        for (int i = 0; i < nombre; ++i)
            octets += std::string(reinterpret_cast<const char*>(&f), 60);
        ecrit_fichier("compte/ABC.cpt", octets);
    }
    // The whole program on `touches`; the screens at each key awaited.
    std::vector<Ecran> lance(const std::vector<int>& touches, std::vector<std::string>* titres) {
        ConsoleGardee ecran;
        textattr(ATTR_NORMAL);
        clrscr();
        for (int t : touches)
            ecran.touche(t);
        std::ostringstream erreurs;
        EXPECT_THROW(part2("code.gec", erreurs), FinDuScript);
        if (titres != nullptr) *titres = ecran.lignes_1;
        return ecran.ecrans;
    }
    // The keys `avant`, then F1 and a key that leaves the help: the page titled `titre`, then the
    // screen given back as F1 found it. `autour`: that screen, the page, the screen given back.
    void page_puis_retour(const std::vector<int>& avant, const char* titre,
                          std::vector<Ecran>& autour) {
        std::vector<int> touches = avant;
        touches.push_back(key::f1);
        touches.push_back('x');
        std::vector<std::string> titres;
        const std::vector<Ecran> ecrans = lance(touches, &titres);
        const std::size_t f1 = avant.size();
        ASSERT_EQ(ecrans.size(), f1 + 3);
        EXPECT_EQ(titres[f1 + 1], titre);
        EXPECT_TRUE(meme_ecran(ecrans[f1], ecrans[f1 + 2])) << "the screen is back as it was";
        autour.assign(ecrans.begin() + static_cast<std::ptrdiff_t>(f1), ecrans.end());
    }
};

// F1, then any key, at the main menu, inside DEBIT (a field: the cursor shown) and inside
// MARQUAGE (the search it starts with, then its own date): the page of that screen, then the
// screen as it was.
TEST_F(Aide, LaPageDeLEcranPuisLEcranTelQuIlEtait) {
    struct Cas {
        const char* quoi;
        std::vector<int> avant; // keys before F1
        const char* titre;
    };
    const Cas cas[] = {
        {"main menu", {}, "AIDE : MENU PRINCIPAL"},
        {"DEBIT, its day", {key::enter}, "AIDE : DEBIT ET CREDIT"},
        {"DEBIT, its payment type",
         {key::enter, key::enter, key::enter, key::enter},
         "AIDE : DEBIT ET CREDIT"},
        {"the search of MARQUAGE", {key::right, key::right, key::enter}, "AIDE : RECHERCHE"},
        {"FICHIER", {key::left, key::left, key::enter}, "AIDE : FICHIER"},
        {"MODIFICATION's menu",
         {key::right, key::right, key::right, key::enter},
         "AIDE : MODIFICATION"},
        {"COMPTES", {key::f8}, "AIDE : COMPTES (F8)"},
        {"a transfer from COMPTES", {key::f8, key::down, 'v'}, "AIDE : VIREMENT"},
        {"POINTAGE, its date", {key::f3}, "AIDE : POINTAGE (F3)"},
        {"POINTAGE, its list",
         {key::f3, key::enter, key::enter, key::enter, key::enter},
         "AIDE : POINTAGE (F3)"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        std::vector<Ecran> autour;
        ASSERT_NO_FATAL_FAILURE(page_puis_retour(c.avant, c.titre, autour));
        const Ecran& page = autour[1];
        for (int x = 0; x < CONSOLE_COLONNES; ++x)
            EXPECT_EQ(page.cellules[0][static_cast<std::size_t>(x)].attribut, ATTR_SURBRILLANCE);
        EXPECT_EQ(page.forme_curseur, CURSEUR_CACHE);
        EXPECT_FALSE(meme_ecran(autour[0], page));
    }
    // F1 inside the help is the key that leaves it.
    const std::vector<Ecran> ecrans = lance({key::f1, key::f1}, nullptr);
    ASSERT_EQ(ecrans.size(), 3u);
    EXPECT_TRUE(meme_ecran(ecrans[0], ecrans[2]));
}

// Each operation of the main menu, chosen at its place in the grid or by its key, shows the
// page of its row at its first question, a page titled by the entry's text or by the key
// ("(F5)"). MARQUAGE begins with the search (its page is the search's, above), and F4 with
// nothing to undo asks nothing.
TEST_F(Aide, ChaqueOperationDuMenuMontreLaPageDeSonRang) {
    for (const Operation& operation : operations_menu()) {
        SCOPED_TRACE(operation.nom);
        const std::string titre = lignes_aide(operation.aide).front();
        std::vector<int> avant;
        if (operation.place >= 0) {
            const std::string texte = operation.texte;
            EXPECT_NE(titre.find(texte.substr(0, texte.find_last_not_of(' ') + 1)),
                      std::string::npos);
            avant.assign(static_cast<std::size_t>(operation.place), key::right);
            avant.push_back(key::enter);
        } else {
            const std::string touche = "(F" + std::to_string(operation.touche - key::f1 + 1) + ")";
            EXPECT_NE(titre.find(touche), std::string::npos);
            avant.push_back(operation.touche);
        }
        if (operation.aide == Page_aide::marquage || operation.aide == Page_aide::annulation)
            continue;
        std::vector<Ecran> autour;
        ASSERT_NO_FATAL_FAILURE(page_puis_retour(avant, titre.c_str(), autour));
    }
}

// The search in every account (R in COMPTES) has its own page, at its questions and over its
// list; once it is left, COMPTES has its own again.
TEST_F(Aide, LaRechercheDansTousLesComptesASaPage) {
    pains(1);
    const char* const page = "AIDE : RECHERCHE DANS TOUS LES COMPTES (R dans COMPTES)";
    const std::vector<int> liste = {key::f8, 'r', 'o', 'P', 'A', 'I', 'N', key::enter};
    struct Cas {
        const char* quoi;
        std::vector<int> avant; // keys before F1
        const char* titre;
    };
    const Cas cas[] = {
        {"label or amount", {key::f8, 'r'}, page},
        {"the label", {key::f8, 'r', 'o'}, page},
        {"credit or debit", {key::f8, 'r', 'm'}, page},
        {"the amount", {key::f8, 'r', 'm', 'd'}, page},
        {"the list", liste, page},
        {"COMPTES after the list",
         {key::f8, 'r', 'o', 'P', 'A', 'I', 'N', key::enter, key::esc},
         "AIDE : COMPTES (F8)"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        std::vector<Ecran> autour;
        ASSERT_NO_FATAL_FAILURE(page_puis_retour(c.avant, c.titre, autour));
        EXPECT_FALSE(meme_ecran(autour[0], autour[1]));
    }
    // The list is the one F1 was pressed over, and the page names R.
    std::vector<Ecran> autour;
    ASSERT_NO_FATAL_FAILURE(page_puis_retour(liste, page, autour));
    std::string resume;
    for (const Cellule& cellule : autour[0].cellules[13])
        resume.push_back(cellule.caractere);
    EXPECT_EQ(resume.rfind("  1 op\x82ration trouv\x82"
                           "e dans 1 compte",
                           0),
              0u)
        << resume;
    bool r = false;
    for (const std::string& ligne : lignes_aide(Page_aide::comptes))
        r = r || ligne.rfind("R                cherche", 0) == 0;
    EXPECT_TRUE(r);
}

// The page of MARQUAGE's own questions, once its search is done.
TEST_F(Aide, MarquageApresSaRecherche) {
    pains(1);
    std::vector<std::string> titres;
    // MARQUAGE, by number (the last entry, offered), then F1 at the day of the marking date.
    lance({key::right, key::right, key::enter, key::enter, key::enter, key::f1, 'x'}, &titres);
    ASSERT_EQ(titres.size(), 8u);
    EXPECT_EQ(titres[6], "AIDE : MARQUAGE");
}

// The first start, with no pointer file: the name of the first account and the questions of
// its creation are FICHIER's, and so is their page.
TEST_F(Aide, AuPremierDemarrageLeNomDuCompteALaPageDeFichier) {
    fs::remove("fichier");
    struct Cas {
        const char* quoi;
        std::vector<int> avant; // keys before F1
        const char* question;   // line 16 as F1 is pressed
    };
    const Cas cas[] = {
        {"the name of the account",
         {},
         "Nom du fichier "
         "\xcd\xcd>"},
        {"its number", {'N', 'E', 'U', 'F', key::enter}, "Num\x82ro de compte (12 caract. max.)"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        std::vector<Ecran> autour;
        ASSERT_NO_FATAL_FAILURE(page_puis_retour(c.avant, "AIDE : FICHIER", autour));
        std::string ligne;
        for (const Cellule& cellule : autour[0].cellules[15])
            ligne.push_back(cellule.caractere);
        EXPECT_EQ(ligne.substr(0, std::strlen(c.question)), c.question);
    }
}

// A question a page names, "... (O/N)" after a colon, a wide blank or the start of its line,
// is one its screen asks: the page of the account's correction, that of the search and that of
// the search in every account, each gone through to its end.
TEST_F(Aide, LesQuestionsNommeesParLaPageSontPoseesALEcran) {
    struct Cas {
        Page_aide page;
        std::vector<int> touches;
    };
    const Cas cas[] = {
        // FICHIER, Alt+Enter, the number kept, a bank balance of 20 confirmed, the real kept.
        {Page_aide::correction_compte,
         {key::left, key::left, key::enter, key::alt_enter, key::enter, key::ctrl_del, '2', '0',
          key::enter, 'O', key::enter}},
        // RECHERCHE by number: the first of the two entries, confirmed.
        {Page_aide::recherche, {key::down, key::enter, key::enter, '1', key::enter, 'O'}},
        // R in COMPTES by label, then Enter: the entry offered in the account opened.
        {Page_aide::recherche_comptes,
         {key::f8, 'r', 'o', 'P', 'A', 'I', 'N', key::enter, key::enter}},
    };
    pains(2);
    for (const Cas& c : cas) {
        SCOPED_TRACE(lignes_aide(c.page).front());
        std::vector<std::string> posees;
        for (const Ecran& e : lance(c.touches, nullptr))
            for (const auto& rang : e.cellules) {
                std::string ligne;
                for (const Cellule& cellule : rang)
                    ligne.push_back(cellule.caractere);
                posees.push_back(ligne);
            }
        int nommees = 0;
        for (const std::string& ligne : lignes_aide(c.page)) {
            const std::size_t fin = ligne.find("(O/N)");
            if (fin == std::string::npos) continue;
            std::size_t debut = ligne.rfind(": ", fin);
            debut = debut == std::string::npos ? 0 : debut + 2;
            const std::size_t blanc = ligne.rfind("  ", fin);
            if (blanc != std::string::npos && blanc + 2 > debut) debut = blanc + 2;
            const std::string question = ligne.substr(debut, fin + 5 - debut);
            ++nommees;
            bool vue = false;
            for (const std::string& l : posees)
                vue = vue || l.find(question) != std::string::npos;
            EXPECT_TRUE(vue) << "the page names \"" << question << "\", never asked";
        }
        EXPECT_GT(nommees, 0);
    }
}

// The codes editor's page says what Esc at its menu does, and it does so: at a first start,
// after one code typed, the editor is left with no file written and talvine ends.
TEST_F(Aide, LEditeurDesCodesDitCeQueFaitEchap) {
    fs::remove("code.gec");
    ConsoleGardee ecran;
    textattr(ATTR_NORMAL);
    clrscr();
    ecran.tape("601\r").touche(key::esc).touche(key::f1).touche('x').touche(key::esc);
    std::ostringstream erreurs;
    EXPECT_EQ(part2("code.gec", erreurs), 1);
    EXPECT_FALSE(fs::exists("code.gec"));
    bool dit = false;
    for (std::size_t i = 0; i < ecran.ecrans.size(); ++i) {
        if (ecran.lignes_1[i] != "AIDE : CODES COMPTA.") continue;
        for (const auto& rang : ecran.ecrans[i].cellules) {
            std::string ligne;
            for (const Cellule& cellule : rang)
                ligne.push_back(cellule.caractere);
            dit = dit || ligne.find("\x90"
                                    "chap            au menu : quitte sans enregistrer, "
                                    "code.gec reste tel quel ;") != std::string::npos;
        }
    }
    EXPECT_TRUE(dit);
}

// Every page fits the screen: a title, at most 21 lines of at most 78 characters under it,
// every character in code page 437.
TEST(PagesAide, ToutesTiennentDansLEcran) {
    for (int p = 0; p < NB_PAGES_AIDE; ++p) {
        SCOPED_TRACE(p);
        const std::vector<std::string>& lignes = lignes_aide(static_cast<Page_aide>(p));
        ASSERT_FALSE(lignes.empty());
        EXPECT_EQ(lignes.front().substr(0, 7), "AIDE : ");
        EXPECT_LE(lignes.size(), 22u);
        for (const std::string& ligne : lignes) {
            EXPECT_LE(ligne.size(), 78u) << ligne;
            EXPECT_EQ(ligne.find('?'), std::string::npos) << "a character code page 437 lacks";
        }
    }
}

} // namespace
