// The field editor driven key by key through the scripted console.
#include "saisie.h"

#include "test_support.h"

#include <iterator>
#include <string>
#include <vector>

namespace {

// Records the cursor (shape and place) each time a key is awaited.
class ConsoleEspion : public ConsoleVirtuelle {
  public:
    struct Curseur {
        int forme;
        int x;
        int y;
        std::string ligne; // the cursor's line then
    };
    std::vector<Curseur> attentes;

    int lire_touche(const Ecran& ecran) override {
        std::string ligne;
        for (const Cellule& c : ecran.cellules[static_cast<std::size_t>(ecran.y)])
            ligne.push_back(static_cast<char>(c.caractere));
        attentes.push_back({ecran.forme_curseur, ecran.x + 1, ecran.y + 1, ligne});
        return ConsoleVirtuelle::lire_touche(ecran);
    }
};

// The field opens at column 10 of line 17: the arrow on columns 10-13, the text from 14.
constexpr int X_FLECHE = 10;
constexpr int X_CHAMP = 14;
constexpr int Y_CHAMP = 17;
const std::string FLECHE = "\xcd\xcd> ";

class EditeurChamp : public DossierTemporaire {
  protected:
    void SetUp() override {
        DossierTemporaire::SetUp();
        textattr(ATTR_NORMAL);
        mode_insertion(true);
    }

    struct Resultat {
        int cr;
        std::string chaine;
    };

    // One field with the keys already scripted; chaine is exactly lmax + 1 bytes.
    Resultat saisie(int vide, int lmax, const char* defaut, int mode = 0, int place = 0) {
        std::vector<char> chaine(static_cast<std::size_t>(place != 0 ? place : lmax + 1), '\x7f');
        gotoxy(X_FLECHE, Y_CHAMP);
        const int cr = Saisie_clavier(vide, lmax, chaine.data(), defaut, mode);
        return {cr, std::string(chaine.data())};
    }

    // Sets the editor's program-wide mode, seen by the cursor shape of an opening field.
    void mode_insertion(bool voulu) {
        espion.attentes.clear();
        espion.touche(key::esc);
        saisie(0, 5, nullptr);
        if ((espion.attentes.front().forme == CURSEUR_NORMAL) != voulu) {
            espion.touche(key::ins).touche(key::esc);
            saisie(0, 5, nullptr);
        }
        gotoxy(1, Y_CHAMP);
        clreol();
        espion.attentes.clear();
    }

    // The text after the arrow, without trailing blanks.
    std::string champ() const {
        std::string t = espion.texte(X_CHAMP, Y_CHAMP, 80);
        t.erase(t.find_last_not_of(' ') + 1);
        return t;
    }

    ConsoleEspion espion;
};

struct Cas {
    const char* quoi;
    int lmax;
    const char* defaut;
    std::vector<int> touches; // each one key; the field ends with Enter
    std::string attendu;
};

std::vector<int> touches(const std::string& texte, std::vector<int> apres = {}) {
    std::vector<int> t(texte.begin(), texte.end());
    for (int& c : t)
        c = static_cast<unsigned char>(c);
    t.insert(t.end(), apres.begin(), apres.end());
    return t;
}

std::vector<int> suite(std::vector<std::vector<int>> morceaux) {
    std::vector<int> t;
    for (const auto& m : morceaux)
        t.insert(t.end(), m.begin(), m.end());
    return t;
}

// Each case ends with Enter: the answer is the whole text, the screen shows it after the
// arrow, and the cursor stands after it, hidden.
TEST_F(EditeurChamp, EditingKeysInInsertMode) {
    using namespace key;
    const std::vector<Cas> cas = {
        {"default taken whole", 2, "05", {}, "05"},
        {"typing over a default replaces it", 2, "05", touches("12"), "12"},
        {"one character typed over a default replaces it whole", 2, "05", touches("5"), "5"},
        {"Home on the default", 2, "05", {home}, "05"},
        {"Right at the end adds a blank", 9, nullptr, touches("abc", {right}), "abc "},
        {"Right stops at lmax", 3, nullptr, touches("abc", {right, right}), "abc"},
        {"Right passes over the text", 9, "abc", touches("", {right, right}), "abc"},
        {"Right then typing inserts", 9, "abc", suite({{right}, touches("X")}), "aXbc"},
        {"Left then typing inserts", 9, nullptr,
         suite({touches("abc"), {left, left}, touches("X")}), "aXbc"},
        {"Left stops at the start", 9, "ab", suite({{left, left}, touches("X")}), "Xab"},
        {"Home then typing", 9, nullptr, suite({touches("abc"), {home}, touches("X")}), "Xabc"},
        {"End after Home", 9, nullptr, suite({touches("abc"), {home, end}, touches("d")}), "abcd"},
        {"Backspace inside", 9, nullptr, touches("abcd", {left, backspace}), "abd"},
        {"Backspace at the end", 9, nullptr, touches("abcd", {backspace, backspace}), "ab"},
        {"Backspace at the start does nothing", 9, "ab", {backspace}, "ab"},
        {"Del under the cursor", 9, nullptr, touches("abcd", {home, del}), "bcd"},
        {"Del at the end does nothing", 9, nullptr, touches("abcd", {del}), "abcd"},
        {"Ctrl+Del drops the rest", 9, nullptr, touches("abcd", {left, left, ctrl_del}), "ab"},
        {"Ctrl+Del inside a default", 9, "abcd", {right, right, ctrl_del}, "ab"},
        {"a full field: the typed character replaces the one under the cursor", 3, nullptr,
         suite({touches("abc"), {home}, touches("X")}), "Xbc"},
        {"a full field with the cursor at its end ignores characters", 3, nullptr, touches("abcd"),
         "abc"},
        {"other keys are ignored", 9, nullptr,
         suite({touches("ab"),
                {ctrl_a, 9, ctrl_r, up, down, pgup, pgdn, f9, 1059, 1000},
                touches("c")}),
         "abc"},
        {"code page 437 characters", 9, nullptr, touches("caf\x82 \xcd\xff"), "caf\x82 \xcd\xff"},
        {"a default longer than lmax is cut", 2, "12345", {}, "12"},
        {"lmax below 1 acts as 1", 0, nullptr, touches("ab"), "a"},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.quoi);
        for (int t : k.touches)
            espion.touche(t);
        espion.touche(key::enter);
        const auto r = saisie(0, k.lmax, k.defaut, 0, k.lmax < 1 ? 2 : 0);
        EXPECT_EQ(r.cr, static_cast<int>(k.attendu.size()));
        EXPECT_EQ(r.chaine, k.attendu);
        EXPECT_EQ(espion.texte(X_FLECHE, Y_CHAMP, 4), FLECHE);
        std::string vu = k.attendu;
        vu.erase(vu.find_last_not_of(' ') + 1);
        EXPECT_EQ(champ(), vu);
        EXPECT_EQ(espion.curseur_x(), X_CHAMP + static_cast<int>(k.attendu.size()));
        EXPECT_EQ(espion.curseur_y(), Y_CHAMP);
        EXPECT_EQ(espion.forme_curseur(), CURSEUR_CACHE);
        EXPECT_EQ(espion.touches_restantes(), 0);
    }
}

TEST_F(EditeurChamp, EditingKeysInOverwriteMode) {
    using namespace key;
    mode_insertion(false);
    const std::vector<Cas> cas = {
        {"typing in the middle replaces", 9, nullptr, touches("abc", {home}), "abc"},
        {"typing over a default replaces it", 9, "abc", touches("XY"), "XY"},
        {"typing at the start after Home replaces", 9, "abc", suite({{home}, touches("XY")}),
         "XYc"},
        {"typing at the end appends", 9, "abc", suite({{end}, touches("d")}), "abcd"},
        {"typing past the end of a default", 9, "ab", touches("WXYZ"), "WXYZ"},
        {"a full field behaves as in insert mode", 3, nullptr,
         suite({touches("abc"), {left}, touches("X")}), "abX"},
        {"a full field at its end ignores characters", 3, nullptr, touches("abcd"), "abc"},
        {"Backspace still closes the gap", 9, nullptr, touches("abcd", {left, backspace}), "abd"},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.quoi);
        for (int t : k.touches)
            espion.touche(t);
        espion.touche(key::enter);
        const auto r = saisie(0, k.lmax, k.defaut);
        EXPECT_EQ(r.cr, static_cast<int>(k.attendu.size()));
        EXPECT_EQ(r.chaine, k.attendu);
        EXPECT_EQ(champ(), k.attendu);
        EXPECT_EQ(espion.curseur_x(), X_CHAMP + static_cast<int>(k.attendu.size()));
    }
    mode_insertion(true);
}

// A field that opens with an offered answer: the first character typed replaces it whole,
// in either mode; a key that moves the cursor or deletes, pressed first, edits it; Ins or
// a key the field ignores, pressed first, leaves the offered answer to be replaced.
TEST_F(EditeurChamp, AnOfferedAnswerIsTypedOver) {
    using namespace key;
    const struct {
        const char* quoi;
        int lmax;
        const char* defaut;
        std::vector<int> touches; // the field ends with Enter
        std::string insertion;
        std::string ecrasement;
    } cas[] = {
        {"a character", 8, "08412308", touches("8412308"), "8412308", "8412308"},
        {"a shorter day", 2, "16", touches("9"), "9", "9"},
        {"a blank", 9, "abc", touches(" x"), " x", " x"},
        {"after Ins", 9, "abc", suite({{ins, ins}, touches("X")}), "X", "X"},
        {"after keys the field ignores", 9, "abc", suite({{up, f9, ctrl_a, 9}, touches("X")}), "X",
         "X"},
        {"Right first edits", 9, "abc", suite({{right}, touches("X")}), "aXbc", "aXc"},
        {"Left first edits", 9, "abc", suite({{left}, touches("X")}), "Xabc", "Xbc"},
        {"Home first edits", 9, "abc", suite({{home}, touches("X")}), "Xabc", "Xbc"},
        {"End first appends", 9, "abc", suite({{end}, touches("X")}), "abcX", "abcX"},
        {"Backspace first edits", 9, "abc", suite({{backspace}, touches("X")}), "Xabc", "Xbc"},
        {"Del first edits", 9, "abc", suite({{del}, touches("X")}), "Xbc", "Xc"},
        {"Ctrl+Del first clears", 9, "abc", suite({{ctrl_del}, touches("X")}), "X", "X"},
        {"only the first character replaces", 9, "abc", touches("XY", {home, right}), "XY", "XY"},
    };
    for (const bool insertion : {true, false}) {
        mode_insertion(insertion);
        for (const auto& k : cas) {
            SCOPED_TRACE(std::string(k.quoi) + (insertion ? " (insert)" : " (overwrite)"));
            const std::string& attendu = insertion ? k.insertion : k.ecrasement;
            for (int t : k.touches)
                espion.touche(t);
            espion.touche(key::enter);
            const auto r = saisie(0, k.lmax, k.defaut);
            EXPECT_EQ(r.chaine, attendu);
            EXPECT_EQ(champ(), attendu.substr(0, attendu.find_last_not_of(' ') + 1));
            EXPECT_EQ(espion.touches_restantes(), 0);
        }
    }
    mode_insertion(true);
}

// The first character typed over an offered answer leaves it on the screen no more.
TEST_F(EditeurChamp, TheOfferedAnswerLeavesTheScreenAtTheFirstCharacter) {
    espion.tape("9");
    gotoxy(X_FLECHE, Y_CHAMP);
    std::vector<char> chaine(9);
    EXPECT_THROW(Saisie_clavier(0, 8, chaine.data(), "08412308", 0), FinDuScript);
    EXPECT_EQ(champ(), "9");
    EXPECT_EQ(espion.curseur_x(), X_CHAMP + 1);
}

// Where the cursor waits for each key: after every redraw it is back in its place.
TEST_F(EditeurChamp, TheCursorFollowsTheEdits) {
    using namespace key;
    struct Pas {
        int touche;
        int x_apres;       // column of the cursor when the next key is awaited
        const char* ecran; // the field on the screen then
    };
    const Pas pas[] = {
        {'a', 1, "a"},     {'b', 2, "ab"},    {'c', 3, "abc"},   {'d', 4, "abcd"},
        {left, 3, "abcd"}, {left, 2, "abcd"}, {'X', 3, "abXcd"}, {backspace, 2, "abcd"},
        {del, 2, "abd"},   {home, 0, "abd"},  {right, 1, "abd"}, {end, 3, "abd"},
        {right, 4, "abd"}, {home, 0, "abd"},  {ctrl_del, 0, ""}, {'z', 1, "z"},
        {home, 0, "z"},    {'y', 1, "yz"},
    };
    for (const Pas& p : pas)
        espion.touche(p.touche);
    espion.touche(key::esc);
    saisie(0, 9, nullptr);
    ASSERT_EQ(espion.attentes.size(), std::size(pas) + 1);
    EXPECT_EQ(espion.attentes[0].x, X_CHAMP);
    for (std::size_t i = 0; i < std::size(pas); ++i) {
        SCOPED_TRACE(i);
        const auto& c = espion.attentes[i + 1];
        EXPECT_EQ(c.x, X_CHAMP + pas[i].x_apres);
        EXPECT_EQ(c.y, Y_CHAMP);
        EXPECT_EQ(c.forme, CURSEUR_NORMAL);
        std::string vu = c.ligne.substr(X_CHAMP - 1);
        vu.erase(vu.find_last_not_of(' ') + 1);
        EXPECT_EQ(vu, pas[i].ecran);
    }
}

TEST_F(EditeurChamp, OpensWithTheArrowAndTheDefaultOnAClearedLine) {
    gotoxy(1, Y_CHAMP);
    cprintf("%s", std::string(79, '#').c_str());
    gotoxy(1, Y_CHAMP + 1);
    cprintf("%s", std::string(79, '#').c_str());
    espion.touche(key::esc);
    saisie(0, 9, "abc");
    EXPECT_EQ(espion.ligne(Y_CHAMP), std::string(9, '#') + FLECHE + "abc" + std::string(64, ' '));
    EXPECT_EQ(espion.ligne(Y_CHAMP + 1), std::string(79, '#') + ' ');
    ASSERT_EQ(espion.attentes.size(), 1u);
    EXPECT_EQ(espion.attentes[0].x, X_CHAMP);
    EXPECT_EQ(espion.attentes[0].y, Y_CHAMP);
    EXPECT_EQ(espion.attentes[0].forme, CURSEUR_NORMAL);
    for (int x = X_FLECHE; x <= 80; ++x)
        EXPECT_EQ(espion.attribut(x, Y_CHAMP), ATTR_NORMAL);
}

TEST_F(EditeurChamp, EnterOnAnEmptyField) {
    espion.touche(key::enter).tape("x").touche(key::enter);
    auto r = saisie(0, 9, nullptr);
    EXPECT_EQ(r.cr, 1);
    EXPECT_EQ(r.chaine, "x");

    espion.touche(key::enter);
    r = saisie(1, 9, nullptr);
    EXPECT_EQ(r.cr, 0);
    EXPECT_EQ(r.chaine, "");
    EXPECT_EQ(espion.curseur_x(), X_CHAMP);

    // A default wiped out leaves an empty field too.
    espion.touche(key::ctrl_del).touche(key::enter).tape("y").touche(key::enter);
    r = saisie(0, 9, "abc");
    EXPECT_EQ(r.cr, 1);
    EXPECT_EQ(r.chaine, "y");
}

TEST_F(EditeurChamp, EscLeavesTheTextAndTheCursorWhereTheyAre) {
    espion.tape("abc").touche(key::left).touche(key::esc);
    const auto r = saisie(0, 9, nullptr);
    EXPECT_EQ(r.cr, 1);
    EXPECT_EQ(r.chaine, "");
    EXPECT_EQ(champ(), "abc");
    EXPECT_EQ(espion.curseur_x(), X_CHAMP + 2);
    EXPECT_EQ(espion.forme_curseur(), CURSEUR_CACHE);
}

TEST_F(EditeurChamp, AltEnterIsTheAlternativeAnswerOnlyWithMode1) {
    espion.tape("ab").touche(key::left).touche(key::alt_enter);
    auto r = saisie(0, 9, nullptr, 1);
    EXPECT_EQ(r.cr, -1);
    EXPECT_EQ(champ(), "ab");
    EXPECT_EQ(espion.curseur_x(), X_CHAMP + 1);
    EXPECT_EQ(espion.forme_curseur(), CURSEUR_CACHE);

    espion.tape("ab").touche(key::left).touche(key::alt_enter);
    r = saisie(0, 9, nullptr, 0);
    EXPECT_EQ(r.cr, 2);
    EXPECT_EQ(r.chaine, "ab");
    EXPECT_EQ(espion.curseur_x(), X_CHAMP + 2);

    // With mode 0 and vide 0, Alt+Enter on an empty field is ignored as Enter is.
    espion.touche(key::alt_enter).tape("q").touche(key::alt_enter);
    r = saisie(0, 9, nullptr, 0);
    EXPECT_EQ(r.chaine, "q");
}

TEST_F(EditeurChamp, TheModeChosenWithInsLastsIntoTheNextField) {
    espion.touche(key::ins).touche(key::esc);
    saisie(0, 9, nullptr);
    ASSERT_EQ(espion.attentes.size(), 2u);
    EXPECT_EQ(espion.attentes[0].forme, CURSEUR_NORMAL);
    EXPECT_EQ(espion.attentes[1].forme, CURSEUR_BLOC);

    espion.attentes.clear();
    espion.touche(key::ins).touche(key::esc);
    saisie(0, 9, nullptr);
    ASSERT_EQ(espion.attentes.size(), 2u);
    EXPECT_EQ(espion.attentes[0].forme, CURSEUR_BLOC);
    EXPECT_EQ(espion.attentes[1].forme, CURSEUR_NORMAL);
}

TEST_F(EditeurChamp, TheDefaultMayLieInTheAnswerBuffer) {
    char chaine[10] = "abc";
    espion.touche(key::home).tape("d").touche(key::end).touche(key::enter);
    gotoxy(X_FLECHE, Y_CHAMP);
    EXPECT_EQ(Saisie_clavier(0, 9, chaine, chaine, 0), 4);
    EXPECT_STREQ(chaine, "dabc");
}

// lmax above 80 is 80: the answer fits a buffer of 81 bytes.
TEST_F(EditeurChamp, NoFieldHoldsMoreThan80Characters) {
    gotoxy(1, 10);
    espion.tape(std::string(100, 'x')).touche(key::enter);
    std::vector<char> chaine(81);
    const int cr = Saisie_clavier(0, 200, chaine.data(), nullptr, 0);
    EXPECT_EQ(cr, 80);
    EXPECT_EQ(std::string(chaine.data()), std::string(80, 'x'));
}

// A field that runs past column 80 goes on at the start of the next line, and the cursor
// keys follow it there.
TEST_F(EditeurChamp, AFieldRunsOnOverTheNextLine) {
    using namespace key;
    gotoxy(70, 10);
    espion.tape("0123456789").touche(home).touche(right, 7).tape("X").touche(end);
    espion.touche(left, 2).touche(backspace).touche(esc);
    std::vector<char> chaine(21);
    Saisie_clavier(0, 20, chaine.data(), nullptr, 0);
    EXPECT_EQ(espion.texte(74, 10, 7), "0123456");
    EXPECT_EQ(espion.texte(1, 11, 5), "X89  ");
    const auto& a = espion.attentes;
    ASSERT_EQ(a.size(), 24u);
    EXPECT_EQ(a[10].x, 4); // after the tenth character: column 4 of line 11
    EXPECT_EQ(a[10].y, 11);
    EXPECT_EQ(a[11].x, 74); // Home: back to line 10
    EXPECT_EQ(a[11].y, 10);
    EXPECT_EQ(a[18].x, 1); // Right x7: the first column of line 11
    EXPECT_EQ(a[18].y, 11);
    EXPECT_EQ(a[19].x, 2); // X inserted there
    EXPECT_EQ(a[20].x, 5); // End
    EXPECT_EQ(a[20].y, 11);
    EXPECT_EQ(a[23].x, 2); // Left x2, then Backspace drops the 7
    EXPECT_EQ(a[23].y, 11);
}

} // namespace
