// The console calls over the screen model, seen through the scripted console.
#include "test_support.h"

#include <iostream>
#include <string>
#include <vector>

namespace {

void ecrit_lignes_numerotees() {
    for (int y = 1; y <= CONSOLE_LIGNES; ++y) {
        gotoxy(1, y);
        cprintf("L%02d", y);
    }
}

} // namespace

TEST(ConsoleModel, WritingWrapsPastColumn80) {
    ConsoleVirtuelle console;
    gotoxy(78, 3);
    cprintf("abcde");
    EXPECT_EQ(console.texte(78, 3, 3), "abc");
    EXPECT_EQ(console.texte(1, 4, 2), "de");
    EXPECT_EQ(console.curseur_x(), 3);
    EXPECT_EQ(console.curseur_y(), 4);
}

TEST(ConsoleModel, ScrollsPastLine25InTheCurrentAttribute) {
    struct Cas {
        const char* nom;
        int x;
        const char* texte;
        int x_apres;
    };
    const std::vector<Cas> cas = {
        {"line feed on line 25", 5, "\n", 1},
        {"write to column 80 of line 25", 80, "Z", 1},
        {"text running past line 25", 79, "XYab", 3},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        ConsoleVirtuelle console;
        textattr(ATTR_NORMAL);
        clrscr();
        ecrit_lignes_numerotees();
        textattr(ATTR_SURBRILLANCE);
        gotoxy(c.x, 25);
        cprintf("%s", c.texte);
        for (int y = 1; y <= 23; ++y)
            EXPECT_EQ(console.texte(1, y, 3), "L" + std::to_string(100 + y + 1).substr(1)) << y;
        EXPECT_EQ(console.texte(1, 24, 3), "L25");
        EXPECT_EQ(console.curseur_x(), c.x_apres);
        EXPECT_EQ(console.curseur_y(), 25);
        // The screen was cleared in the normal attribute, so a highlighted blank here can only
        // come from the scroll, which fills the new line in the attribute current at that moment.
        // Columns before x_apres hold text written after the scroll.
        for (int x = c.x_apres; x <= CONSOLE_COLONNES; ++x) {
            EXPECT_EQ(console.texte(x, 25, 1), " ") << x;
            EXPECT_EQ(console.attribut(x, 25), ATTR_SURBRILLANCE) << x;
        }
    }
    ConsoleVirtuelle console;
    gotoxy(80, 25);
    putch('Z');
    EXPECT_EQ(console.texte(80, 24, 1), "Z");
}

// The cell under the cursor is blanked too: from column 4, only "abc" is left of "abcdefgh". The
// lines above and below are checked so that an erasure running too far either way shows, and the
// cursor must not move.
TEST(ConsoleModel, ClreolBlanksToTheEndOfTheLineInTheCurrentAttribute) {
    ConsoleVirtuelle console;
    textattr(ATTR_NORMAL);
    clrscr();
    gotoxy(1, 4);
    cprintf("abcdefgh");
    gotoxy(1, 5);
    cprintf("next");
    textattr(ATTR_SURBRILLANCE);
    gotoxy(4, 4);
    clreol();
    EXPECT_EQ(console.ligne_nette(4), "abc");
    EXPECT_EQ(console.ligne_nette(5), "next");
    for (int x = 1; x <= CONSOLE_COLONNES; ++x)
        EXPECT_EQ(console.attribut(x, 4), x < 4 ? ATTR_NORMAL : ATTR_SURBRILLANCE) << x;
    EXPECT_EQ(console.attribut(80, 3), ATTR_NORMAL);
    EXPECT_EQ(console.curseur_x(), 4);
    EXPECT_EQ(console.curseur_y(), 4);
}

TEST(ConsoleModel, ClrscrBlanksEverythingInTheCurrentAttribute) {
    ConsoleVirtuelle console;
    ecrit_lignes_numerotees();
    gotoxy(40, 12);
    textattr(ATTR_SURBRILLANCE);
    clrscr();
    for (int y = 1; y <= CONSOLE_LIGNES; ++y) {
        // The whole 80 columns are compared, blanks included. The attribute check below uses
        // ASSERT, so a wrong fill stops at its first cell instead of reporting up to 2000.
        EXPECT_EQ(console.ligne(y), std::string(CONSOLE_COLONNES, ' ')) << y;
        for (int x = 1; x <= CONSOLE_COLONNES; ++x)
            ASSERT_EQ(console.attribut(x, y), ATTR_SURBRILLANCE) << x << "," << y;
    }
    EXPECT_EQ(console.curseur_x(), 1);
    EXPECT_EQ(console.curseur_y(), 1);
}

TEST(ConsoleModel, TextmodeStartsLightGreyOnBlack) {
    ConsoleVirtuelle console;
    textattr(ATTR_SURBRILLANCE);
    gotoxy(5, 5);
    cprintf("x");
    textmode(3);
    EXPECT_EQ(console.ligne_nette(5), "");
    EXPECT_EQ(console.attribut(5, 5), 7);
    cprintf("y");
    EXPECT_EQ(console.attribut(1, 1), 7);
}

// Goes through four ways of writing, cprintf, putch, the console_out stream and cputs_n, which
// must share one cursor and one current attribute.
TEST(ConsoleModel, EachCellKeepsTheAttributeItWasWrittenIn) {
    ConsoleVirtuelle console;
    gotoxy(10, 2);
    textattr(ATTR_NORMAL);
    cprintf("ab");
    textattr(ATTR_SURBRILLANCE);
    putch('c');
    console_out() << "d";
    textattr(ATTR_NORMAL);
    // The length is passed because the text holds a NUL, which takes a cell of its own: "e", NUL
    // and "f" fill columns 14 to 16.
    cputs_n("e\0f", 3);
    EXPECT_EQ(console.texte(10, 2, 7), std::string("abcde\0f", 7));
    const int attendus[] = {ATTR_NORMAL, ATTR_NORMAL, ATTR_SURBRILLANCE, ATTR_SURBRILLANCE,
                            ATTR_NORMAL, ATTR_NORMAL, ATTR_NORMAL};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(console.attribut(10 + i, 2), attendus[i]) << i;
    // Columns 9 and 17 border the seven cells written and must keep the attribute of a new
    // console.
    EXPECT_EQ(console.attribut(9, 2), 7);
    EXPECT_EQ(console.attribut(17, 2), 7);
    EXPECT_EQ(console.attribut(81, 1), -1) << "not the cell at the start of line 2";
    EXPECT_EQ(console.attribut(1, 26), -1);
}

TEST(ConsoleModel, ControlCharactersMoveTheCursor) {
    struct Cas {
        const char* texte;
        const char* ligne_10;
        const char* ligne_11;
        // Cursor after the text. For "abc\bX", the letters take columns 5 to 7, the backspace
        // returns from 8 to 7, X replaces c and the cursor is in column 8 again.
        int x, y;
    };
    // Written from column 5 of line 10.
    const std::vector<Cas> cas = {
        {"abc\b", "    abc", "", 7, 10}, // backspace moves left without erasing
        {"abc\bX", "    abX", "", 8, 10},
        {"abc\rX", "X   abc", "", 2, 10},  // carriage return: column 1
        {"abc\nX", "    abc", "X", 2, 11}, // line feed: column 1 of the next line
        {"abc\r\nX", "    abc", "X", 2, 11},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.texte);
        ConsoleVirtuelle console;
        gotoxy(5, 10);
        cprintf("%s", c.texte);
        EXPECT_EQ(console.ligne_nette(10), c.ligne_10);
        EXPECT_EQ(console.ligne_nette(11), c.ligne_11);
        EXPECT_EQ(console.curseur_x(), c.x);
        EXPECT_EQ(console.curseur_y(), c.y);
    }
    // In column 1 a backspace stays where it is and does not climb to the end of the line above.
    ConsoleVirtuelle console;
    gotoxy(1, 3);
    putch(8);
    EXPECT_EQ(console.curseur_x(), 1);
    EXPECT_EQ(console.curseur_y(), 3);
}

TEST(ConsoleModel, GotoxyOffTheScreenIsIgnored) {
    const int positions[][2] = {{0, 5}, {81, 5}, {5, 0}, {5, 26}, {-1, -1}, {100, 100}};
    for (const auto& p : positions) {
        SCOPED_TRACE(std::to_string(p[0]) + "," + std::to_string(p[1]));
        ConsoleVirtuelle console;
        gotoxy(7, 9);
        gotoxy(p[0], p[1]);
        EXPECT_EQ(wherex(), 7);
        EXPECT_EQ(wherey(), 9);
    }
    const int bords[][2] = {{1, 1}, {80, 1}, {1, 25}, {80, 25}};
    for (const auto& p : bords) {
        ConsoleVirtuelle console;
        gotoxy(p[0], p[1]);
        EXPECT_EQ(wherex(), p[0]);
        EXPECT_EQ(wherey(), p[1]);
        EXPECT_EQ(console.curseur_x(), p[0]);
        EXPECT_EQ(console.curseur_y(), p[1]);
    }
}

TEST(ConsoleModel, CursorShape) {
    ConsoleVirtuelle console;
    EXPECT_EQ(console.forme_curseur(), CURSEUR_NORMAL);
    for (int forme : {CURSEUR_CACHE, CURSEUR_BLOC, CURSEUR_NORMAL, CURSEUR_CACHE}) {
        _setcursortype(forme);
        EXPECT_EQ(console.forme_curseur(), forme);
    }
}

// The three full lines take 240 characters, the last 60 and "42" end in column 62, so the cursor
// is in 63. As 80 is not a multiple of 26, the lines start with different letters (a, c, e, g),
// and a line repeated or lost shows.
TEST(ConsoleModel, CprintfOfALongText) {
    ConsoleVirtuelle console;
    std::string texte;
    for (int i = 0; i < 300; ++i)
        texte.push_back(static_cast<char>('a' + i % 26));
    EXPECT_EQ(cprintf("%s%d", texte.c_str(), 42), 302);
    EXPECT_EQ(console.ligne(1), texte.substr(0, 80));
    EXPECT_EQ(console.ligne(2), texte.substr(80, 80));
    EXPECT_EQ(console.ligne(3), texte.substr(160, 80));
    EXPECT_EQ(console.ligne_nette(4), texte.substr(240) + "42");
    EXPECT_EQ(console.curseur_x(), 63);
    EXPECT_EQ(console.curseur_y(), 4);
}

TEST(ConsoleModel, StandardStreamsWriteAtTheCursorOnlyWhileTheConsoleIsUp) {
    {
        // The inner block matters: the console's destructor gives the streams back at its closing
        // brace.
        ConsoleVirtuelle console;
        gotoxy(3, 16);
        textattr(ATTR_SURBRILLANCE);
        std::cout << "out " << 12;
        std::cerr << "|err\n";
        std::cout << "x";
        EXPECT_EQ(console.ligne_nette(16), "  out 12|err");
        EXPECT_EQ(console.attribut(3, 16), ATTR_SURBRILLANCE);
        EXPECT_EQ(console.ligne_nette(17), "x");
    }
    // Given back: the streams reach the real stdout and stderr, the model stays as it was.
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    std::cout << "on stdout" << std::flush;
    std::cerr << "on stderr" << std::flush;
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "on stdout");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "on stderr");
    EXPECT_EQ(wherex(), 2);
    EXPECT_EQ(wherey(), 17);
    EXPECT_EQ(ecran_console().cellules[16][1].caractere, ' ');
}

TEST(ConsoleModel, KeysWithACharacterReadAsThemselves) {
    // The codes 130 and 255 must come back positive: passed through a signed char they would read
    // as -126 and -1.
    const int codes[] = {key::ctrl_a, key::backspace,
                         key::enter,  key::ctrl_r,
                         key::esc,    key::space,
                         'C',         'c',
                         'D',         'd',
                         'O',         'o',
                         'N',         'n',
                         130,         255};
    ConsoleVirtuelle console;
    for (int code : codes)
        console.touche(code);
    for (int code : codes) {
        EXPECT_EQ(kbhit(), 1);
        EXPECT_EQ(getch(), code);
    }
    EXPECT_EQ(kbhit(), 0);
}

TEST(ConsoleModel, ExtendedKeysReadAsZeroThenTheirScanCode) {
    const int codes[] = {key::alt_enter, key::f9,   key::f10,   key::home,    key::up,
                         key::pgup,      key::left, key::right, key::end,     key::down,
                         key::pgdn,      key::ins,  key::del,   key::ctrl_del};
    ConsoleVirtuelle console;
    for (int code : codes)
        console.touche(code);
    // One key takes two reads, and kbhit must still answer 1 between them, or a caller polling it
    // would miss the second half.
    for (int code : codes) {
        SCOPED_TRACE(code);
        EXPECT_EQ(getch(), 0);
        EXPECT_EQ(kbhit(), 1) << "the scan code is waiting";
        EXPECT_EQ(getch(), code - key::extended);
    }
    // The same keys through getkey, which joins the two reads into the one code that was queued.
    for (int code : codes)
        console.touche(code);
    for (int code : codes)
        EXPECT_EQ(getkey(), code);
    // Mixed keys show that getkey takes a second read only after a 0. Once the script is empty, a
    // read throws instead of waiting.
    console.tape("a").touche(key::del).tape("b");
    EXPECT_EQ(getkey(), 'a');
    EXPECT_EQ(getkey(), key::del);
    EXPECT_EQ(getkey(), 'b');
    EXPECT_EQ(kbhit(), 0);
    EXPECT_THROW(getkey(), FinDuScript);
}

TEST(ConsoleModel, ScanCodeLeftHalfReadIsDroppedWithANewConsole) {
    {
        ConsoleVirtuelle console;
        console.touche(key::up);
        EXPECT_EQ(getch(), 0);
    }
    // Only the 0 of the arrow key was read above. If its scan code outlived that console, kbhit
    // would answer 1 here and getch would return it instead of throwing.
    ConsoleVirtuelle console;
    EXPECT_EQ(kbhit(), 0);
    EXPECT_THROW(getch(), FinDuScript);
}
