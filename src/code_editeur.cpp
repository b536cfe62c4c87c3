// talvine's codes editor: the title stays on line 25, the table is kept sorted after each
// action, MODIFICATION offers the code it replaces, and leaving clears the screen.
#include "code.h"

#include "aide.h"
#include "cp437.h"
#include "fct_base.h"
#include "regles.h"
#include "saisie.h"

// The editor's text, after the functions it calls.
#include "code_editeur.h"

namespace {

struct Variante {
    using Contexte = ctxt;
    static constexpr bool TITRE_PERMANENT = true;
    static constexpr bool TRI_APRES_ACTION = true;
    static constexpr const char* NOUVEAU_CODE = "Nouveau code ";
    static constexpr bool NOUVEAU_SUR_ANCIEN = true;
    // The menu that follows is left by Esc, which ends a first start without codes.
    static constexpr bool ECHAP_AVANT_LE_PREMIER = true;
    // R leads to the rules that give a label its code (said by the help page).
    static constexpr int TOUCHE_AUTRE = 'R';
    static void autre(Contexte* contexte) { edite_regles(contexte); }

    static int saisie(char* tampon, const char* defaut) {
        return Saisie_clavier(0, LONG_CODE, tampon, defaut, 0);
    }
    // While the table is edited no other program edits the file.
    static bool verrouille(Verrou& verrou, const char* nom) {
        const Verrou::Prise prise = verrou.prend(nom);
        if (prise != Verrou::Prise::occupee && prise != Verrou::Prise::lien) return true;
        editeur_codes::message(prise == Verrou::Prise::lien
                                   ? CP437("Fichier des codes refusé : c'est un lien symbolique : "
                                           "une touche pour revenir")
                                   : CP437("Fichier des codes modifié par un autre programme : une "
                                           "touche pour revenir"));
        getkey();
        clrscr();
        return false;
    }
    // A backup that could not be made stays said on the screen that follows.
    static void quitte(int sauvegarde, const char* nom) {
        clrscr();
        if (sauvegarde != 0) annonce_sauvegarde_impossible(nom);
    }
};

} // namespace

void edite_code(pctxt contexte) {
    const Aide_courante aide(Page_aide::codes);
    editeur_codes::Editeur<Variante>::edite(contexte);
}
