// The field editor of code_editor: no default, Home and End ignored.
#include "saisie.h"

#include "console.h"
#include "test_support.h"

#include <string>
#include <vector>

namespace {

constexpr int COLONNE_CHAMP = 7; // after "Q " and the arrow

// What one field gives back: the code returned by Saisie_clavier and the text it stored. The two
// are checked together, as a result of 1 may be a single letter or Esc.
struct Saisie {
    int resultat;
    std::string chaine;
};

class ChampCodeEditor : public DossierTemporaire {
  protected:
    // Opens a field after "Q " on line 16 and answers it with `touches`.
    Saisie saisit(const std::vector<int>& touches, int vide = 0, int lmax = 9, int mode = 0) {
        for (int t : touches)
            console.touche(t);
        gotoxy(1, 16);
        cprintf("Q ");
        // Filled beforehand with a text that no case expects. It would show up if the field took
        // it as a default or ended without storing an answer.
        char chaine[81] = "inchange";
        const int resultat = Saisie_clavier(vide, lmax, chaine, mode);
        return {resultat, chaine};
    }

    // The field's text on screen, without trailing blanks.
    std::string champ() const {
        std::string t = console.texte(COLONNE_CHAMP, 16, CONSOLE_COLONNES);
        // For an all-blank field find_last_not_of returns npos, and npos + 1 wraps to 0, so the
        // whole string is erased.
        t.erase(t.find_last_not_of(' ') + 1);
        return t;
    }
};

// Turns plain text into key codes, one per character, and adds the special keys of suite after
// them.
std::vector<int> texte(const std::string& s, std::vector<int> suite = {}) {
    std::vector<int> touches(s.begin(), s.end());
    touches.insert(touches.end(), suite.begin(), suite.end());
    return touches;
}

// Runs a table of key sequences through the same place on the screen. The returned text and the
// visible text are kept apart because they can differ: trailing blanks count in the result, and
// Esc returns its own code while the letters stay displayed.
TEST_F(ChampCodeEditor, Edition) {
    struct Cas {
        const char* nom;
        std::vector<int> touches;
        int vide;
        int lmax;
        int mode;
        int resultat;
        std::string chaine;
        std::string ecran;
    };
    const int entree = key::enter;
    // At lmax 3, a fourth letter at the end of abc is ignored, but x typed on the c replaces it
    // and gives abx. Right at the end of the text adds a blank, so abc becomes four characters
    // long; at lmax 2, three presses give just two blanks.
    const std::vector<Cas> cas = {
        {"vide refuse", {entree, 'a', entree}, 0, 9, 0, 1, "a", "a"},
        {"vide accepte", {entree}, 1, 9, 0, 0, "", ""},
        {"droite en fin ajoute un blanc", texte("abc", {key::right, entree}), 0, 9, 0, 4, "abc ",
         "abc"},
        {"droite jusqu'a lmax", {key::right, key::right, key::right, entree}, 0, 2, 0, 2, "  ", ""},
        {"insertion", texte("abc", {key::left, key::left, 'x', entree}), 0, 9, 0, 4, "axbc",
         "axbc"},
        {"home ignore", texte("abc", {key::home, 'x', entree}), 0, 9, 0, 4, "abcx", "abcx"},
        {"end ignore", texte("abc", {key::left, key::left, key::end, 'x', entree}), 0, 9, 0, 4,
         "axbc", "axbc"},
        {"retour arriere en fin", texte("abc", {key::backspace, entree}), 0, 9, 0, 2, "ab", "ab"},
        {"retour arriere au milieu", texte("abc", {key::left, key::backspace, entree}), 0, 9, 0, 2,
         "ac", "ac"},
        {"suppr", texte("abc", {key::left, key::left, key::del, entree}), 0, 9, 0, 2, "ac", "ac"},
        {"ctrl suppr", texte("abcd", {key::left, key::left, key::ctrl_del, entree}), 0, 9, 0, 2,
         "ab", "ab"},
        {"gauche au debut", {key::left, 'a', entree}, 0, 9, 0, 1, "a", "a"},
        {"champ plein ignore", texte("abcd", {entree}), 0, 3, 0, 3, "abc", "abc"},
        {"champ plein remplace", texte("abc", {key::left, 'x', entree}), 0, 3, 0, 3, "abx", "abx"},
        {"touches ignorees",
         {'a', key::ctrl_a, key::f9, key::pgup, key::up, 'b', entree},
         0,
         9,
         0,
         2,
         "ab",
         "ab"},
        {"alt entree comme entree", texte("ab", {key::alt_enter}), 0, 9, 0, 2, "ab", "ab"},
        {"echap", texte("abc", {key::esc}), 0, 9, 0, 1, "\x1b", "abc"},
    };
    for (const Cas& c : cas) {
        const Saisie s = saisit(c.touches, c.vide, c.lmax, c.mode);
        EXPECT_EQ(s.resultat, c.resultat) << c.nom;
        EXPECT_EQ(s.chaine, c.chaine) << c.nom;
        // Every case writes over the field left by the previous one, so this also fails if old
        // letters are not cleared.
        EXPECT_EQ(champ(), c.ecran) << c.nom;
        EXPECT_EQ(console.forme_curseur(), CURSEUR_CACHE) << c.nom;
        EXPECT_EQ(console.texte(1, 16, COLONNE_CHAMP - 1), "Q \xcd\xcd> ") << c.nom;
    }
}

TEST_F(ChampCodeEditor, ReponseAlternative) {
    // Mode 1 gives Alt+Enter its own result, -1. In mode 0 the same keys return 2, the length of
    // ab, as Enter does.
    EXPECT_EQ(saisit(texte("ab", {key::alt_enter}), 0, 9, 1).resultat, -1);
    EXPECT_EQ(console.curseur_x(), COLONNE_CHAMP + 2);
}

TEST_F(ChampCodeEditor, CurseurApresEntree) {
    saisit(texte("abc", {key::left, key::left, key::enter}));
    // Two Left keys put the cursor on the b, in column 8. Enter moves it behind the last letter,
    // to column 10, so text written next does not cover the answer.
    EXPECT_EQ(console.curseur_x(), COLONNE_CHAMP + 3);
}

TEST_F(ChampCodeEditor, LeChampEffaceLaFinDeSaLigne) {
    gotoxy(1, 16);
    // The z's run to column 79, well past the nine columns of the field, so a field that cleared
    // its own width alone would leave some behind.
    cprintf("%s", std::string(79, 'z').c_str());
    EXPECT_EQ(saisit(texte("a", {key::enter})).chaine, "a");
    EXPECT_EQ(champ(), "a");
}

TEST_F(ChampCodeEditor, ModeRemplacementGardeDUnChampAuSuivant) {
    // Queued ahead of the field, this Ins is the first key it reads and switches it to
    // replacement.
    console.touche(key::ins);
    EXPECT_EQ(saisit(texte("abc", {key::left, key::left, 'x', key::enter})).chaine, "axc");
    // No Ins this time, yet x replaces the b and y is added after it. Insertion would have given
    // axyb.
    EXPECT_EQ(saisit(texte("ab", {key::left, 'x', 'y', key::enter})).chaine, "axy");

    // The next field opens in the same mode and its cursor shows it.
    EXPECT_THROW(saisit({}), FinDuScript);
    // The script ends while the field is still open, which is what makes its cursor visible: a
    // finished field hides it.
    EXPECT_EQ(console.forme_curseur(), CURSEUR_BLOC);

    // The second Ins goes back to insertion, so the mode ends as the test found it.
    EXPECT_EQ(saisit({key::ins, 'a', key::enter}).chaine, "a");
    EXPECT_THROW(saisit({}), FinDuScript);
    EXPECT_EQ(console.forme_curseur(), CURSEUR_NORMAL);
}

} // namespace
