// talvine with no option: the account book on the real terminal.
#include "session.h"

#include "console.h"
#include "part1.h"
#include "tdate.h"
#include "terminal.h"

#include <iostream>
#include <sstream>

int lance_session(std::ostream& erreurs) {
    TDate::SetPrintOption(TDate::EuropeanNumbers);
    textmode(3);
    textattr(ATTR_NORMAL);
    clrscr();
    _setcursortype(CURSEUR_CACHE);
    return part2("code.gec", erreurs);
}

int session_console() {
    // Kept until the terminal is given back, so that it reaches the real standard error.
    std::ostringstream erreurs;
    int resultat;
    {
        Terminal terminal;
        resultat = lance_session(erreurs);
        _setcursortype(CURSEUR_NORMAL);
    }
    std::cerr << erreurs.str();
    return resultat;
}
