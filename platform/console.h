// Text console of 80 columns by 25 lines: the calls the program makes to draw and to read keys.
// Every call works on one screen model (platform/screen.h); a backend shows it and supplies keys.
#pragma once

#include <ostream>

// Screen size and the two attributes the program uses.
constexpr int CONSOLE_COLONNES = 80;
constexpr int CONSOLE_LIGNES = 25;
constexpr int ATTR_NORMAL = 31;        // white on blue
constexpr int ATTR_SURBRILLANCE = 113; // blue on light grey

// Key codes: characters are their code page 437 byte, other keys 1000 + their PC scan code.
namespace key {
constexpr int ctrl_a = 1;
constexpr int backspace = 8;
constexpr int tab = 9;
constexpr int enter = 13;
constexpr int ctrl_r = 18;
constexpr int esc = 27;
constexpr int space = 32;
constexpr int extended = 1000;
constexpr int alt_enter = 1028;
constexpr int f1 = 1059;
constexpr int f3 = 1061;
constexpr int f4 = 1062;
constexpr int f5 = 1063;
constexpr int f6 = 1064;
constexpr int f7 = 1065;
constexpr int f8 = 1066;
constexpr int f9 = 1067;
constexpr int f10 = 1068;
constexpr int home = 1071;
constexpr int up = 1072;
constexpr int pgup = 1073;
constexpr int left = 1075;
constexpr int right = 1077;
constexpr int end = 1079;
constexpr int down = 1080;
constexpr int pgdn = 1081;
constexpr int ins = 1082;
constexpr int del = 1083;
constexpr int ctrl_del = 1147;
} // namespace key

// Cursor shapes of _setcursortype.
constexpr int CURSEUR_CACHE = 0;
constexpr int CURSEUR_BLOC = 1;
constexpr int CURSEUR_NORMAL = 2;

void textmode(int mode);
void gotoxy(int x, int y); // column 1..80, line 1..25
int wherex();
int wherey();
void clrscr();
void clreol();
void textattr(int attribut);
int cprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int putch(int c);
void cputs_n(const char* texte, int longueur); // writes exactly `longueur` bytes
void _setcursortype(int forme);
int getch(); // blocking; a key without a character reads as 0, then its scan code
int kbhit();

// One whole key: getch, and for a key read as 0 the second read, as 1000 + scan code.
int getkey();

// F1 at any key wait calls `aide` instead of being read, then the key after it is read; the
// keys `aide` itself reads are read as they are. Null: F1 is read as any other key.
void installe_aide(void (*aide)());

// The whole screen (cells, cursor, its shape, the attribute) copied out, and put back as it was.
struct Ecran;
void copie_ecran(Ecran& copie);
void rend_ecran(const Ecran& copie);

// A stream that writes at the cursor in the current attribute. While a console is up,
// std::cout and std::cerr write here too.
std::ostream& console_out();
