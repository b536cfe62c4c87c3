// Key scripts of talvine --replay: text and named keys to key codes, and the line of the first
// mistake.
#include "rejeu.h"

#include "console.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// An expectation, not an assertion, checks the parse, because gtest's ASSERT macros return nothing
// and cannot stand in a function that gives a value. After a failed parse the keys gathered so far
// still go back, and the caller's comparison runs on them.
std::vector<int> touches_de(const std::string& texte) {
    std::istringstream script(texte);
    std::vector<int> touches;
    std::string erreur;
    EXPECT_TRUE(lit_script_touches(script, touches, erreur)) << erreur;
    return touches;
}

// Mirror of touches_de: the script must fail, and only its message goes back. The keys read before
// the mistake are not compared.
std::string erreur_de(const std::string& texte) {
    std::istringstream script(texte);
    std::vector<int> touches;
    std::string erreur;
    EXPECT_FALSE(lit_script_touches(script, touches, erreur)) << texte;
    return erreur;
}

TEST(ScriptDeTouches, TextAndNamedKeys) {
    struct Cas {
        std::string script;
        std::vector<int> touches;
    };
    // Control keys give the letter's place in the alphabet: A is 1, R is 18, Z is 26. A line end
    // in the script types nothing, so "un\ndeux<Enter>\n\ntrois\n" holds a single 13. "<<" is
    // taken before a key name is looked for, which is why "<<Enter>" is typed out as text.
    const Cas cas[] = {
        {"ab 1.5", {'a', 'b', ' ', '1', '.', '5'}},
        {"<Enter><Esc><Tab><Space><Backspace>", {13, 27, 9, 32, 8}},
        {"<F1><F2><F9><F10>", {1059, 1060, 1067, 1068}},
        {"<Ctrl+A><Ctrl+R><ctrl+z><Alt+Enter>", {1, 18, 26, 1028}},
        {"<Up><Down><Left><Right>", {key::up, key::down, key::left, key::right}},
        {"<Home><End><PgUp><PgDn>", {key::home, key::end, key::pgup, key::pgdn}},
        {"<Ins><Del><Ctrl+Del>", {key::ins, key::del, key::ctrl_del}},
        {"<enter><ENTER><pgdn>", {13, 13, key::pgdn}},
        {"a<<b", {'a', '<', 'b'}},
        {"<<Enter>", {'<', 'E', 'n', 't', 'e', 'r', '>'}},
        {"a > b", {'a', ' ', '>', ' ', 'b'}},
        {"un\ndeux<Enter>\n\ntrois\n", {'u', 'n', 'd', 'e', 'u', 'x', 13, 't', 'r', 'o', 'i', 's'}},
        {"a\r\nb\r\n", {'a', 'b'}},
        {"Caf\xc3\xa9 n\xc2\xb0 \xc3\xa0", {'C', 'a', 'f', 0x82, ' ', 'n', 0xf8, ' ', 0x85}},
        // Characters code page 437 lacks as their nearest text; guillemets and the
        // non-breaking space are in it.
        {"L\xe2\x80\x99\xc3\xa9t\xc3\xa9 \xe2\x80\x94 \xc5\x92uf 5\xe2\x82\xac",
         {'L', '\'', 0x82, 't', 0x82, ' ', '-', ' ', 'O', 'E', 'u', 'f', ' ', '5', 'E', 'U', 'R'}},
        {"\xe2\x80\x98\xe2\x80\x9c\xe2\x80\x9d\xe2\x80\x93\xe2\x80\xa6\xc5\x93",
         {'\'', '"', '"', '-', '.', '.', '.', 'o', 'e'}},
        {"\xc2\xab\xc2\xa0\xc2\xbb\xe2\x80\xaf", {0xae, 0xff, 0xaf, 0xff}},
        {"", {}},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.script);
        EXPECT_EQ(touches_de(k.script), k.touches);
    }
}

TEST(ScriptDeTouches, TheFirstMistakeIsNamedWithItsLine) {
    struct Cas {
        std::string script;
        std::string erreur;
    };
    const Cas cas[] = {
        {"<Foo>", "ligne 1 : touche inconnue <Foo>"},
        {"ok<Enter>\n\nabc<F11>", "ligne 3 : touche inconnue <F11>"},
        {"<Ctrl+1>", "ligne 1 : touche inconnue <Ctrl+1>"},
        {"<>", "ligne 1 : touche inconnue <>"},
        {"a\n<Enter",
         "ligne 2 : \xc2\xab < \xc2\xbb sans \xc2\xab > \xc2\xbb (\xc2\xab << \xc2\xbb "
         "tape \xc2\xab < \xc2\xbb)"},
        {"a\nb\ncaf\xe9", "ligne 3 : texte qui n'est pas en UTF-8"},
        {"a\tb", "ligne 1 : caract\xc3\xa8re de contr\xc3\xb4le 9 dans le texte : une touche se "
                 "tape par son nom (<Tab>)"},
        {"\xe2\x98\xba", "ligne 1 : caract\xc3\xa8re \xc2\xab \xe2\x98\xba \xc2\xbb impossible "
                         "\xc3\xa0 taper"},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.script);
        EXPECT_EQ(erreur_de(k.script), k.erreur);
    }
}

// A missing file says so, without running the program.
TEST(ScriptDeTouches, AFileThatCannotBeReadStopsAtOnce) {
    std::ostringstream sortie;
    std::ostringstream erreurs;
    // The status 2 and the message on the error stream go together with an empty output stream,
    // checked below.
    EXPECT_EQ(rejoue("/nonexistent/touches.txt", sortie, erreurs), 2);
    EXPECT_EQ(erreurs.str(),
              "talvine : \xc2\xab /nonexistent/touches.txt \xc2\xbb : fichier absent "
              "ou illisible\n");
    EXPECT_EQ(sortie.str(), "");
}

} // namespace
