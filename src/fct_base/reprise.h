// What a stopped change left beside an account, completed before the next change of it (the
// first step of the gate every commit passes): an undo left half done, through undo's hook
// (journal_compte.h); a journal still to apply; and the catch-up intention an older version
// wrote, which is no longer made.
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

// The name of the intention of account `compte`.
std::string nom_intention(const char* compte);

// Completes what a stopped or failed change left of account `compte` (an undo first, then a
// journal, then an older intention); every change of an account asks this first and is refused
// unless it gives 0 or -2. 0 nothing was pending, or it is completed now (rolled forward or back);
// -1 still pending, it could not be completed now (the account must not change meanwhile); -2 the
// account holds neither header (it was changed by other means), or the intention names a file that
// is not one of the account's companions or would cut an entry: the intention is dropped and its
// files are not written, so they may need checking.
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
