// The files of an account as the journal (journal.h) names them, and what a change of them
// read back must leave: the set of an account is numbered here, from its name alone, so that
// no stored name ever says where to write. And the one gate every write of the set passes:
// the backups, and undo's kept states through the hooks undo sets from above.
#pragma once

#include "journal.h"
#include "type_def.h"

#include <cstddef>
#include <string>
#include <vector>

// The numbers of an account's files in its set.
enum Fichier_compte : int {
    FICHIER_COMPTE = 0,         // NAME.cpt
    FICHIER_AUTOMATIQUES = 1,   // NAME.aut, its recurring operations
    FICHIER_RAPPROCHEMENTS = 2, // NAME.rap, the statement lines reconciled
};

// `nom_fichier` with its extension replaced by `extension` (".aut"), or added when it has
// none; empty when the result would pass LONG_NOM bytes.
std::string nom_derive(const char* nom_fichier, const char* extension);

// The names this program gives the files of an account, to check the names a stored file
// holds before anything is written under them (such a file may be damaged, or not ours).
// The companions of `compte` that a change with its files may write (its ".aut", its ".rap"),
// named by the rules that name them everywhere else.
std::vector<std::string> compagnons(const char* compte);
// The companion of `compte` that the stored name `nom` stands for, as this run names it (the
// account may be named with other separators or letter case than when `nom` was stored);
// empty when it stands for none of them.
std::string compagnon_designe(const char* compte, const std::string& nom);
// Whether `nom` can be a stored file name at all: not empty, no NUL, at most LONG_NOM bytes.
bool nom_stockable(const std::string& nom);
// The account file (".cpt", in any letter case) in the folder of `compte`, or in the account
// folder the account list shows, that the stored name `nom` stands for, as this run names it;
// empty when `nom` is no such file (another folder, a path that climbs, an absolute path,
// another extension). `compte` itself can be one.
std::string compte_voisin(const char* compte, const std::string& nom);

// The rules of an account's set: its files by number, another account only as the bare name
// of a ".cpt" beside it or in the account folder, the largest size of each file, an account
// admitted only when its header counts its entries and its balances are those its opening
// balances and entries give, and the backup of each account before its first write of a run.
const Regles_journal& regles_compte();

// Whether `octets` is an account whose balances its entries give: a whole header, the entries
// it counts, the real balance the opening one plus every amount, the bank balance the opening
// one plus every marked amount.
bool compte_coherent(const std::string& octets);
// Whether `apres` is an account whose balances are off what its entries give by exactly what
// those of `avant` are (none when `avant` is null or not an account): a change moves each
// balance by what it changes of the entries, never further.
bool ecarts_gardes(const std::string* avant, const std::string& apres);

// What the take-up of an undo left half done gave.
enum class Reprise_annulation_issue {
    aucune,    // nothing pending
    finie,     // finished now: the header in memory is no longer the file's
    en_attente // still pending: the account must not change meanwhile
};

// What undo, above the commits, does at the gate, set once by it when the program starts; each
// null until then does nothing. So the commits call undo without including it.
struct Crochets_annulation {
    // An undo that a stopped program or a failed write left half done on account `compte` (its
    // lock held), finished when it can be.
    Reprise_annulation_issue (*reprise)(const char* compte);
    // Before `nom` is written in place at `position`, where it holds `avant` now.
    void (*garde_octets)(const char* nom, long position, const std::string& avant, bool compte);
    // Before `nom` is replaced whole, made or removed by `action` (for a journal's action, the
    // sizes and checks of the file before and after).
    void (*garde_remplacement)(const char* nom, bool compte, const Action_journal& action);
    // The commit is done; `fiche`, when given, is the entry it recorded.
    void (*fait)(const Fiche* fiche);
};
void installe_crochets_annulation(const Crochets_annulation& crochets);

// The gate every write of an account's set passes, each action of a journal and the few writes
// made without one (a statement line kept for good, the ".aut" edited, a header written back, a
// new account, an older intention rolled back, undo putting a change back): the account kept by the
// backups before its first write of the run, then, unless `reprise` (a change taken up, not made),
// the file's old state kept for undo. `action` says what is written: its file's number, its kind,
// and for a write in place its offset and the bytes there now.
void porte_ecriture(const Action_journal& action, const std::string& nom, bool reprise);

// The undo's take-up of account `compte` through its hook: aucune when none is set.
Reprise_annulation_issue reprise_annulation_du_compte(const char* compte);
// A commit is done: undo keeps it, `fiche` naming it when given.
void ecriture_faite(const Fiche* fiche);
