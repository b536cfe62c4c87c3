// code_editor: the codes editor alone, on "code.gec" in the current folder.
#include "code.h"

#include "console.h"
#include "sauvegarde.h"
#include "terminal.h"
#include "verrou.h"

#include <iostream>
#include <string>

namespace {

const ctxt CONTEXTE_INITIAL = {0, 0, 0, "bid", "code.gec", 0, 0, 0, 0, 0, 0, 0};

} // namespace

int main() {
    ctxt contexte = CONTEXTE_INITIAL;
    // While the table is edited no other program edits the file.
    Verrou verrou;
    const Verrou::Prise prise = verrou.prend(contexte.nom_fich_code);
    if (prise == Verrou::Prise::occupee) {
        std::cerr << "code_editor : " << contexte.nom_fich_code
                  << " est modifié par un autre programme\n";
        return 1;
    }
    if (prise == Verrou::Prise::lien) {
        std::cerr << "code_editor : " << contexte.nom_fich_code
                  << " est un lien symbolique : il n'est pas modifié\n";
        return 1;
    }
    {
        Terminal terminal;
        edite_code(&contexte);
        _setcursortype(CURSEUR_NORMAL);
    }
    // The screen is gone with the terminal: a backup that could not be made is said here.
    for (const std::string& nom : sauvegardes_impossibles())
        std::cerr << "Sauvegarde impossible : " << nom << "\n";
    return 0;
}
