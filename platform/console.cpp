// The console calls the program makes, over the screen model: writing wraps at column 80 and
// scrolls at line 25, as on a PC text screen.
#include "console.h"

#include "screen.h"

#include <cstdarg>
#include <cstdio>
#include <iostream>
#include <streambuf>
#include <vector>

namespace {

// The blanks take the attribute a new Ecran starts with, so an erased cell and a fresh one look
// alike.
Ecran ecran_vierge() {
    Ecran e;
    for (auto& ligne : e.cellules)
        ligne.fill(Cellule{' ', e.attribut});
    return e;
}

Ecran ecran = ecran_vierge();
ConsoleBackend* backend = nullptr;
// -1 means nothing is pending; zero is a valid pending value, hence the tests with >= 0.
int scan_en_attente = -1; // second half of an extended key already read
void (*aide_installee)() = nullptr;
// True while the help routine runs, so that F1 pressed inside it cannot start it again.
bool dans_aide = false;

void signale_appel() {
    if (backend) backend->appel_console();
}

void efface_ligne(int y, int depuis) {
    for (int x = depuis; x < CONSOLE_COLONNES; ++x)
        ecran.cellules[y][x] = Cellule{' ', ecran.attribut};
}

// Rows are copied from the top down, each before it is overwritten. The cursor is left to the
// caller.
void defile() {
    for (int y = 1; y < CONSOLE_LIGNES; ++y)
        ecran.cellules[y - 1] = ecran.cellules[y];
    efface_ligne(CONSOLE_LIGNES - 1, 0);
}

void ligne_suivante() {
    ecran.x = 0;
    if (++ecran.y == CONSOLE_LIGNES) {
        defile();
        ecran.y = CONSOLE_LIGNES - 1;
    }
}

void ecrit_octet(unsigned char c) {
    switch (c) {
    case '\r':
        ecran.x = 0;
        return;
    case '\n':
        ligne_suivante();
        return;
    case '\b':
        if (ecran.x > 0) --ecran.x;
        return;
    case '\a':
        return;
    default:
        ecran.cellules[ecran.y][ecran.x] = Cellule{c, ecran.attribut};
        // The wrap comes as soon as column 80 is filled, not at the next character. With x = 79
        // and y = 24, one character makes x 80, then y 25: the screen scrolls and the cursor ends
        // at x = 0, y = 24.
        if (++ecran.x == CONSOLE_COLONNES) ligne_suivante();
    }
}

// std::cout and std::cerr write through this while a backend is installed.
class TamponConsole : public std::streambuf {
  protected:
    // No buffer area is ever set, so single characters arrive here at once and stay in order with
    // direct console calls. not_eof keeps an end-of-file argument from being returned as a
    // failure.
    int_type overflow(int_type c) override {
        signale_appel();
        if (!traits_type::eq_int_type(c, traits_type::eof()))
            ecrit_octet(static_cast<unsigned char>(traits_type::to_char_type(c)));
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        signale_appel();
        for (std::streamsize i = 0; i < n; ++i)
            ecrit_octet(static_cast<unsigned char>(s[i]));
        return n;
    }
};

TamponConsole tampon_console;
std::ostream flux_console(&tampon_console);
std::streambuf* cout_d_origine = nullptr;
std::streambuf* cerr_d_origine = nullptr;

} // namespace

Ecran& ecran_console() {
    return ecran;
}

// The streams are redirected only when going from no backend to one, and restored only on the way
// back. Replacing one backend by another leaves them alone; saving again there would record
// tampon_console as the original buffer.
ConsoleBackend* installe_backend(ConsoleBackend* nouveau) {
    ConsoleBackend* ancien = backend;
    if (nouveau && !ancien) {
        // Text still buffered belongs to the old destination, so it goes out before the switch.
        std::cout.flush();
        std::cerr.flush();
        cout_d_origine = std::cout.rdbuf(&tampon_console);
        cerr_d_origine = std::cerr.rdbuf(&tampon_console);
    } else if (!nouveau && ancien) {
        std::cout.rdbuf(cout_d_origine);
        std::cerr.rdbuf(cerr_d_origine);
    }
    backend = nouveau;
    scan_en_attente = -1;
    return ancien;
}

void reinitialise_ecran() {
    ecran = ecran_vierge();
    scan_en_attente = -1;
}

void textmode(int) {
    signale_appel();
    ecran.attribut = 7;
    for (int y = 0; y < CONSOLE_LIGNES; ++y)
        efface_ligne(y, 0);
    ecran.x = ecran.y = 0;
}

// Callers count from 1, the model from 0: gotoxy(80, 25) gives x = 79, y = 24.
void gotoxy(int x, int y) {
    signale_appel();
    if (x < 1 || x > CONSOLE_COLONNES || y < 1 || y > CONSOLE_LIGNES)
        return; // as on the PC, a position off the screen is ignored
    ecran.x = x - 1;
    ecran.y = y - 1;
}

int wherex() {
    signale_appel();
    return ecran.x + 1;
}
int wherey() {
    signale_appel();
    return ecran.y + 1;
}

void clrscr() {
    signale_appel();
    for (int y = 0; y < CONSOLE_LIGNES; ++y)
        efface_ligne(y, 0);
    ecran.x = ecran.y = 0;
}

void clreol() {
    signale_appel();
    efface_ligne(ecran.y, ecran.x);
}

void textattr(int attribut) {
    signale_appel();
    ecran.attribut = static_cast<std::uint8_t>(attribut);
}

int cprintf(const char* format, ...) {
    signale_appel();
    char court[256];
    va_list args;
    va_start(args, format);
    va_list copie;
    // The first vsnprintf uses up args, so a second pass over a long text needs its own copy.
    va_copy(copie, args);
    int n = std::vsnprintf(court, sizeof court, format, args);
    va_end(args);
    if (n < 0) {
        va_end(copie);
        return n;
    }
    // n leaves out the terminator: 255 characters fit in court, 256 take the vector of 257.
    if (static_cast<size_t>(n) < sizeof court) {
        cputs_n(court, n);
    } else {
        std::vector<char> long_texte(static_cast<size_t>(n) + 1);
        std::vsnprintf(long_texte.data(), long_texte.size(), format, copie);
        cputs_n(long_texte.data(), n);
    }
    va_end(copie);
    return n;
}

int putch(int c) {
    signale_appel();
    ecrit_octet(static_cast<unsigned char>(c));
    return c;
}

void cputs_n(const char* texte, int longueur) {
    signale_appel();
    for (int i = 0; i < longueur; ++i)
        ecrit_octet(static_cast<unsigned char>(texte[i]));
}

void _setcursortype(int forme) {
    signale_appel();
    ecran.forme_curseur = forme;
}

// An extended key takes two calls: the first returns 0, the second the code less key::extended,
// without asking the backend again.
int getch() {
    signale_appel();
    if (scan_en_attente >= 0) {
        int scan = scan_en_attente;
        scan_en_attente = -1;
        return scan;
    }
    if (!backend) return key::esc; // no keyboard: every question is abandoned
    std::cout.flush();
    std::cerr.flush();
    int code = backend->lire_touche(ecran);
    // Help keys are consumed here: the caller gets the next key that is not F1. Within the help
    // itself, F1 comes back as an ordinary key.
    while (code == key::f1 && aide_installee != nullptr && !dans_aide) {
        dans_aide = true;
        aide_installee();
        dans_aide = false;
        code = backend->lire_touche(ecran);
    }
    if (code >= key::extended) {
        scan_en_attente = code - key::extended;
        return 0;
    }
    return code;
}

int kbhit() {
    signale_appel();
    // The second half of a key counts as ready, since the next getch returns it without waiting.
    if (scan_en_attente >= 0) return 1;
    return backend && backend->touche_prete(ecran) ? 1 : 0;
}

// Puts the two halves back together, so callers get one code per key, or key::esc when no backend
// is installed.
int getkey() {
    int c = getch();
    if (c == 0) c = key::extended + getch();
    return c;
}

void installe_aide(void (*aide)()) {
    aide_installee = aide;
}

void copie_ecran(Ecran& copie) {
    copie = ecran;
}

// Restores the cursor and attribute along with the cells, so later writing resumes where the copy
// was taken.
void rend_ecran(const Ecran& copie) {
    signale_appel();
    ecran = copie;
}

// This stream reaches the screen model even with no backend installed, unlike std::cout.
std::ostream& console_out() {
    return flux_console;
}
