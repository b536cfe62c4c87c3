// code_editor: the codes editor alone, on "code.gec" in the current folder.
#include "code.h"

#include "console.h"
#include "terminal.h"

namespace {

const ctxt CONTEXTE_INITIAL = {0, 0, 0, "bid", "code.gec", 0, 0, 0, 0, 0, 0, 0};

} // namespace

int main() {
    Terminal terminal;
    ctxt contexte = CONTEXTE_INITIAL;
    edite_code(&contexte);
    _setcursortype(CURSEUR_NORMAL);
    return 0;
}
