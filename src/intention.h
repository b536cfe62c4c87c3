// The catch-up's change of an account made together with files beside it (its ".aut"), in one
// journal (journal.h). The take-up of the intentions an older version wrote, and the names of
// an account's companions, lie below the commits (fct_base/reprise.h, fct_base/journal_compte.h).
#pragma once

#include "fct_base/journal_compte.h"
#include "fct_base/reprise.h"
#include "type_def.h"

#include <string>
#include <vector>

// A file written whole once the account holds the change: one of the account's companions.
struct Fichier_intention {
    std::string nom; // as the program names files ("compte\ABC.aut")
    std::string octets;
};

// How a change with its files ended.
enum class Issue_intention {
    faite,           // the account changed and every file was written
    non_commencee,   // a file or the journal could not be written: nothing changed
    compte_inchange, // the account could not be changed: nothing changed
    en_attente,      // decided, but a write failed: the change is finished before the next
                     // change of the account, or at the next start
};

// The entries `fiches` added to the account contexte.nom_fichier with the header of contexte
// (as Ajout_fiches) and the files `fichiers` given their new bytes, in one journal: a file of
// the same size written in place where it changes, any other replaced whole. contexte's
// suivant is raised when the account changed (faite or en_attente). A file that is not one of
// the account's companions is never written: non_commencee.
Issue_intention Ajout_fiches_et_fichiers(ctxt& contexte, const std::vector<Fiche>& fiches,
                                         const std::vector<Fichier_intention>& fichiers);
