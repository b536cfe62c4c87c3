// code_editor: the codes editor alone, on "code.gec" in the current folder.
#include "code.h"

#include "console.h"
#include "sauvegarde.h"
#include "terminal.h"

#include <iostream>
#include <string>

namespace {

const ctxt CONTEXTE_INITIAL = {0, 0, 0, "bid", "code.gec", 0, 0, 0, 0, 0, 0, 0};

} // namespace

int main() {
    {
        Terminal terminal;
        ctxt contexte = CONTEXTE_INITIAL;
        edite_code(&contexte);
        _setcursortype(CURSEUR_NORMAL);
    }
    // The screen is gone with the terminal: a backup that could not be made is said here.
    for (const std::string& nom : sauvegardes_impossibles())
        std::cerr << "Sauvegarde impossible : " << nom << "\n";
    return 0;
}
