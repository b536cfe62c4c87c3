// The shared menus through the scripted console: the grid's keys, and the field menu and the
// header of a field's change as both record editors show them.
#include "menus.h"

#include "console.h"
#include "test_support.h"

#include <initializer_list>
#include <string>

namespace {

using Menus = DossierTemporaire;

// Scripted keys are queued on the fixture's console, a menu call consumes them, and the test then
// checks the returned key, the index left in the choice and the characters and attributes on
// screen. The keys must be queued before the call, since the menu reads them while it runs. The
// grid is tested first by its moves alone, then by its drawing, and last through the field menu
// and the header drawn over it.
const char* const SIX[] = {"UN", "DEUX", "TROIS", "QUATRE", "CINQ", "SIX"};

struct CasGrille {
    const char* nom;
    int nombre;
    int par_ligne;
    // May lie past the last entry: with 6 entries, 7 opens on 1.
    int depart;
    std::initializer_list<int> touches; // the last one ends the menu
    // When true, Del ends the menu and is returned; otherwise it is ignored and the next key is
    // read.
    bool suppression;
    int fin;
    int choix;
};

TEST_F(Menus, LesTouchesDeLaGrille) {
    const CasGrille cas[] = {
        {"Right", 6, 3, 0, {key::right, key::right, key::enter}, false, key::enter, 2},
        {"Left round the start", 6, 3, 0, {key::left, key::enter}, false, key::enter, 5},
        {"Right round the end", 6, 3, 5, {key::right, key::enter}, false, key::enter, 0},
        {"Down to the other line", 6, 3, 1, {key::down, key::enter}, false, key::enter, 4},
        {"Up from the second line", 6, 3, 4, {key::up, key::enter}, false, key::enter, 1},
        {"Space", 6, 3, 2, {key::space, key::enter}, false, key::enter, 5},
        {"one line: Down stays",
         2,
         2,
         1,
         {key::down, key::space, key::enter},
         false,
         key::enter,
         1},
        {"Esc", 6, 3, 3, {key::right, key::esc}, false, key::esc, 4},
        {"Del without deletion", 6, 3, 0, {key::del, key::right, key::enter}, false, key::enter, 1},
        {"Del with deletion", 6, 3, 2, {key::del}, true, key::del, 2},
        {"a letter does nothing", 6, 3, 3, {'x', key::enter}, false, key::enter, 3},
        {"opened past the end", 6, 3, 7, {key::enter}, false, key::enter, 1},
    };
    for (const CasGrille& c : cas) {
        SCOPED_TRACE(c.nom);
        for (const int touche : c.touches)
            console.touche(touche);
        // Passed in as the start and read back as the result, even after Esc: from 3, Right then
        // Esc leaves 4.
        int choix = c.depart;
        EXPECT_EQ(
            menu_grille(SIX, c.nombre, c.par_ligne, 20, 17, choix, nullptr, nullptr, c.suppression),
            c.fin);
        EXPECT_EQ(choix, c.choix);
        // Proves the menu ended on the last key, neither earlier nor on a key it should have
        // ignored.
        EXPECT_EQ(console.touches_restantes(), 0);
    }
}

TEST_F(Menus, LaGrilleSurSesLignesEtSesColonnes) {
    int choix = 4;
    int avant = 0;
    int apres = 0;
    console.touche(key::right).touche(key::enter);
    ASSERT_EQ(menu_grille(
                  SIX, 6, 3, 20, 17, choix, [&] { ++avant; }, [&] { ++apres; }),
              key::enter);
    // Two keys read, so two calls of each callback.
    EXPECT_EQ(avant, 2);
    EXPECT_EQ(apres, 2);
    EXPECT_EQ(console.ligne_nette(17), "UN                  DEUX                TROIS");
    EXPECT_EQ(console.ligne_nette(18), "QUATRE              CINQ                SIX");
    for (int x = 41; x <= 43; ++x)
        EXPECT_EQ(console.attribut(x, 18), ATTR_SURBRILLANCE) << x;
    EXPECT_EQ(console.attribut(21, 18), ATTR_NORMAL);
    // The highlight covers the three letters of the entry, not its 20-column cell.
    EXPECT_NE(console.attribut(44, 18), ATTR_SURBRILLANCE);
}

TEST_F(Menus, LeMenuDesChampsEtLEnteteDUnChamp) {
    const char* const champs[] = {"DATE    ", "OBJET   ", "CODE    ", "MONTANT ", "RETOUR  "};
    const std::string fiche(80, 'F');
    int choix = 4;
    // With four entries to a line, Down from 4 wraps over the incomplete second line: (4 + 4) % 5
    // = 3.
    console.touche(key::down).touche(key::enter);
    ASSERT_EQ(menu_champs(fiche.c_str(), champs, 5, choix), key::enter);
    EXPECT_EQ(choix, 3);
    EXPECT_EQ(console.ligne_nette(16), "Que voulez-vous modifier ?");
    EXPECT_EQ(console.ligne_nette(17),
              "DATE                OBJET               CODE                MONTANT");
    EXPECT_EQ(console.ligne_nette(18), "RETOUR");
    EXPECT_EQ(console.ligne_nette(20), fiche);
    EXPECT_EQ(console.attribut(1, 20), ATTR_SURBRILLANCE);
    EXPECT_EQ(console.attribut(80, 20), ATTR_SURBRILLANCE);
    EXPECT_EQ(console.attribut(61, 17), ATTR_SURBRILLANCE);

    entete_champ("UNE FICHE", "VALEUR");
    EXPECT_EQ(console.ligne_nette(16), "Modification de VALEUR");
    EXPECT_EQ(console.attribut(16, 16), ATTR_NORMAL);
    // "Modification de " fills 16 columns, so the six letters of the value take 17 to 22.
    EXPECT_EQ(console.attribut(17, 16), ATTR_SURBRILLANCE);
    EXPECT_EQ(console.attribut(22, 16), ATTR_SURBRILLANCE);
    for (int y = 17; y <= 19; ++y)
        EXPECT_EQ(console.ligne_nette(y), "") << y;
    EXPECT_EQ(console.ligne_nette(20), "UNE FICHE");
    EXPECT_EQ(console.attribut(9, 20), ATTR_SURBRILLANCE);
    // This column was highlighted by the 80-character record above, so the header must also reset
    // what lies past its shorter text.
    EXPECT_EQ(console.attribut(10, 20), ATTR_NORMAL);
}

} // namespace
