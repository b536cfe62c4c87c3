// talvine: the console set up for the whole run, then part2 on the codes file "code.gec";
// with --replay FILE, the same run fed from a key script, without a terminal.
#include "console.h"
#include "part1.h"
#include "rejeu.h"
#include "tdate.h"
#include "terminal.h"

#include <cstring>
#include <iostream>
#include <sstream>

int main(int argc, char* argv[]) {
    if (argc >= 2 && std::strcmp(argv[1], "--replay") == 0)
        return rejoue(argc >= 3 ? argv[2] : nullptr, std::cout, std::cerr);
    // Kept until the terminal is given back, so that it reaches the real standard error.
    std::ostringstream erreurs;
    int resultat;
    {
        Terminal terminal;
        TDate::SetPrintOption(TDate::EuropeanNumbers);
        textmode(3);
        textattr(ATTR_NORMAL);
        clrscr();
        _setcursortype(CURSEUR_CACHE);
        resultat = part2("code.gec", erreurs);
        _setcursortype(CURSEUR_NORMAL);
    }
    std::cerr << erreurs.str();
    return resultat;
}
