// The catch-up's change of an account made together with files beside it (its ".aut"), in one
// journal (journal.h); and the take-up of the intentions an older version wrote for it, which
// are no longer made.
//
// An older version wrote, before the account changed, an intention beside it (the account's name +
// ".int", whole: written beside, synced, renamed over, the folder synced). It holds the account's
// header and size before the change, its header after, and the whole bytes of every file to
// write once the account holds the change. Then the account's commit, then those files, then
// the intention is removed. The header after always differs from the one before (it counts the
// new entries), so the account's header says which half is done:
//  - the header after: the commit is done; the files are written (again, with the same bytes)
//    and the intention removed (rolled forward);
//  - the header before: the commit did not happen; the file is cut back to its old size (an
//    append stopped midway leaves a tail) and the intention removed (rolled back): nothing
//    happened, and the caller makes the change anew from what the files say.
// Every change of the account (fct_base.h) first takes up a pending intention and is refused
// while it cannot be completed, so no other change comes between a commit and its files.
// An intention found beside an account may be damaged or made by someone else, and it says
// what to write: it is taken up only when each file it holds is one of the account's own
// companions, beside it in its folder (its ".aut", its ".rap"), then written under the name
// this run gives that companion, and when its size before cuts no entry its header before
// counts. Any other intention is dropped as one the account does not match, its files not
// written.
#pragma once

#include "type_def.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A file written whole once the account holds the change: one of the account's companions.
struct Fichier_intention {
    std::string nom; // as the program names files ("compte\ABC.aut")
    std::string octets;
};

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

// The name of the intention of account `compte`.
std::string nom_intention(const char* compte);

// How a change with its files ended.
enum class Issue_intention {
    faite,           // the account changed and every file was written
    non_commencee,   // a file or the journal could not be written: nothing changed
    compte_inchange, // the account could not be changed: nothing changed
    en_attente,      // decided, but a write failed: the change is finished before the next
                     // change of the account, or at the next start
};

// The entries `fiches` added to the account contexte.nom_fichier with the header of contexte
// (as Ajout_fiches) and the files `fichiers` replaced whole, in one journal. contexte's
// suivant is raised when the account changed (faite or en_attente). A file that is not one of
// the account's companions is never written: non_commencee.
Issue_intention Ajout_fiches_et_fichiers(ctxt& contexte, const std::vector<Fiche>& fiches,
                                         const std::vector<Fichier_intention>& fichiers);

// Completes what a stopped or failed change left of account `compte` (an undo first, see
// annulation.h). 0 nothing was pending,
// or it is completed now (rolled forward or back); -1 still pending, it could not be
// completed now (the account must not change meanwhile); -2 the account holds neither
// header (it was changed by other means), or the intention names a file that is not one of
// the account's companions or would cut an entry: the intention is dropped and its files are
// not written, so they may need checking.
int Reprise_intention(const char* compte);

// The stored form of an intention, little-endian: this fixed part, then for each file a 16-bit
// name length, the name, a 32-bit length and the bytes, then a 64-bit check of all that
// precedes it (FNV-1a).
#pragma pack(push, 1)
struct Entete_intention {
    char signature[8]; // SIGNATURE_INTENTION
    unsigned char avant[93];
    unsigned char apres[93];
    std::int64_t taille_avant; // bytes of the account file before the change
    std::uint32_t nombre_fichiers;
};
#pragma pack(pop)
static_assert(sizeof(Entete_intention) == 206, "intention layout");
static_assert(offsetof(Entete_intention, avant) == 8, "intention layout");
static_assert(offsetof(Entete_intention, apres) == 101, "intention layout");
static_assert(offsetof(Entete_intention, taille_avant) == 194, "intention layout");
static_assert(offsetof(Entete_intention, nombre_fichiers) == 202, "intention layout");
static_assert(offsetof(ctxt, nb_code) == 93, "the stored header an intention holds");

constexpr char SIGNATURE_INTENTION[8] = {'T', 'A', 'L', 'V', 'I', 'N', 'T', '1'};
