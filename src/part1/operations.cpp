// The operations of the main menu, one row each: where it is chosen, its help page, its name in
// the history of changes, whether it changes the account, and what runs it.
#include "part1.h"

#include "annulation.h"
#include "console.h"
#include "cp437.h"
#include "fct_base.h"
#include "fichiers.h"
#include "lignes.h"
#include "virement.h"

namespace {

using namespace lignes::operations;

// An operation that asks only the account and goes back to the menu.
template <void (*operation)(pctxt)> Suite simple(ctxt& contexte, Verrou&) {
    operation(&contexte);
    return Suite::menu;
}

// FICHIER: the account opened again, unless the current one was only corrected or closed.
Suite fichier(ctxt& contexte, Verrou& verrou) {
    switch (change_fichier(&contexte, &verrou)) {
    case Fichier_change::corrige:
    case Fichier_change::cloture:
        return Suite::menu;
    case Fichier_change::choisi:
    case Fichier_change::abandon:
        break;
    }
    return Suite::ouverture;
}

Suite fin(ctxt& contexte, Verrou&) {
    return quitter(&contexte) != 0 ? Suite::fin : Suite::menu;
}

// F4. A transfer whose copies are still there is taken up first: undone with them left, the
// next opening would record its side here again, alone.
Suite annule(ctxt& contexte, Verrou&) {
    if (reprise_virements(contexte.nom_fichier, LIGNE_INFO) != 0 ||
        fichier_ordinaire(nom_virement_debit(contexte.nom_fichier).c_str())) {
        eff_esp_trav();
        gotoxy(1, LIGNE_REFUS);
        cprintf(CP437("Annulation impossible : un virement reste à terminer"));
        return Suite::menu;
    }
    annulation(&contexte);
    return Suite::menu;
}

Suite tous_les_comptes(ctxt& contexte, Verrou& verrou) {
    return comptes(&contexte, &verrou) != 0 ? Suite::ouverture : Suite::menu;
}

} // namespace

const std::vector<Operation>& operations_menu() {
    // Of FICHIER, only the correction of the account changes it; of COMPTES, only a transfer.
    static const std::vector<Operation> rangs = {
        {0, 0, "DEBIT       ", Page_aide::debit_credit, "DEBIT", true, simple<debit>},
        {1, 0, "CREDIT      ", Page_aide::debit_credit, "CREDIT", true, simple<credit>},
        {2, 0, "MARQUAGE    ", Page_aide::marquage, "MARQUAGE", true, simple<marquage>},
        {3, 0, "MODIFICATION", Page_aide::modification, "MODIFICATION", true, simple<modification>},
        {4, 0, "RECHERCHE   ", Page_aide::recherche, "RECHERCHE", false, simple<recherche>},
        {5, 0, "LISTING     ", Page_aide::listing, "LISTING", false, simple<listing>},
        {6, 0, "FICHIER     ", Page_aide::fichier, "CORRECTION", false, fichier},
        {7, 0, "FIN         ", Page_aide::fin, "FIN", false, fin},
        {-1, key::f3, nullptr, Page_aide::pointage, "POINTAGE", true, simple<pointage>},
        {-1, key::f4, nullptr, Page_aide::annulation, "ANNULATION", false, annule},
        {-1, key::f5, nullptr, Page_aide::rapprochement, "RAPPROCHEMENT", true,
         simple<rapprochement>},
        {-1, key::f6, nullptr, Page_aide::bilan, "BILAN", false, simple<bilan>},
        {-1, key::f7, nullptr, Page_aide::evolution, "EVOLUTION", false, simple<evolution>},
        {-1, key::f8, nullptr, Page_aide::comptes, "VIREMENT", false, tous_les_comptes},
    };
    return rangs;
}
