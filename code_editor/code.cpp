// code_editor's codes module: the codes file as talvine has it (fichier_codes.h), and the codes
// editor's text in this program's variant, which keeps the table in the order typed until
// RETOUR MENU sorts and writes it.
#include "code.h"

#include "console.h"
#include "ecran.h"
#include "fichiers.h"
#include "saisie.h"

// The editor's text (talvine's), after the functions it calls.
#include "code_editeur.h"

#include <cstring>
#include <string>

namespace {

struct Variante {
    using Contexte = ctxt;
    static constexpr bool TITRE_PERMANENT = false;
    static constexpr bool TRI_APRES_ACTION = false;
    static constexpr const char* NOUVEAU_CODE = "";
    static constexpr bool NOUVEAU_SUR_ANCIEN = false;
    static constexpr bool ECHAP_AVANT_LE_PREMIER = false;
    // No other screen is reached from the menu.
    static constexpr int TOUCHE_AUTRE = 0;
    static void autre(Contexte*) {}

    // The field editor of this program has no default answer.
    static int saisie(char* tampon, const char*) { return Saisie_clavier(0, LONG_CODE, tampon, 0); }
    // main holds the lock of the codes file for the whole run.
    static bool verrouille(Verrou&, const char*) { return true; }
    // Leaving blanks the work area and the file area; the program ends after the editor, and
    // a backup that could not be made is said once the terminal is given back.
    static void quitte(int, const char*) {
        ::eff_esp_trav();
        ::eff_esp_fich();
    }
};

} // namespace

int Enregistre_codes(pctxt contexte, char tab_code[][LONG_CODE + 1]) {
    const std::string nom(contexte->nom_fich_code,
                          strnlen(contexte->nom_fich_code, sizeof contexte->nom_fich_code));
    return ecrit_codes(nom.c_str(), contexte->nb_code, tab_code);
}

void edite_code(pctxt contexte) {
    editeur_codes::Editeur<Variante>::edite(contexte);
}
