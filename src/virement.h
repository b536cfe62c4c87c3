// A transfer between two accounts: one entry debited from one account and one credited to
// the other, both or neither, whatever moment the program is stopped at: one journal naming
// both accounts (journal.h), a copy beside each. Below, the take-up of the copies an older
// version wrote, which are no longer made.
//
// The older version held the lock of both accounts. Before either account changed, the
// transfer was written whole (written beside, synced, renamed over) next to each of them: first
// beside the credited account (its name + ".vcr"), then beside the debited one (its name + ".vde").
// Each copy names both accounts with their headers before and after, and both entries. The copy
// beside the debited account is the decision: once it is there, the transfer is to be made.
// Then the debited account's commit, the credited account's commit, the ".vcr" removed, the
// ".vde" removed, in that order, so that a ".vcr" whose ".vde" is missing is always a
// transfer stopped before its decision.
//
// When an account is opened (its lock held), what a stopped transfer left is taken up:
//  - a ".vcr" beside it: with its ".vde" there, its side is added when its header is still the
//    one before (rolled forward); without, nothing was written and the ".vcr" goes (rolled
//    back). Either way the ".vcr" is removed: it is the only file that says the credited side
//    is due, and only the holder of that account's lock removes it.
//  - a ".vde" beside it: its side is added when its header is still the one before, then the
//    credited account is taken up too when its lock can be had; the ".vde" goes once the
//    credited side's ".vcr" is gone. While another program holds the credited account, the
//    ".vde" stays: the transfer is pending, and no new transfer leaves this account meanwhile.
// An account whose header is neither the one before nor the one after has changed since its
// side was added (only an open, which takes the transfer up first, lets it change).
// A copy may be damaged or made by someone else, and its names say where to write: it is taken
// up only when its own side names the account it lies beside and its other side another
// account file beside it (compte_voisin), then written under the names this run gives them.
// Any other copy is removed as damaged (endommagee), nothing written from it.
#pragma once

#include "type_def.h"

#include <cstdint>
#include <string>

#pragma pack(push, 1)
struct Cote_virement {
    char nom_fichier[LONG_NOM + 1];
    unsigned char avant[93]; // the stored header before the transfer
    unsigned char apres[93]; // and after it
    Fiche fiche;
};
struct Virement_stocke {
    char signature[8]; // SIGNATURE_VIREMENT
    Cote_virement debit;
    Cote_virement credit;
    std::uint64_t controle; // FNV-1a of every byte before it
};
#pragma pack(pop)
static_assert(sizeof(Cote_virement) == 327, "transfer layout");
static_assert(offsetof(Cote_virement, avant) == 81, "transfer layout");
static_assert(offsetof(Cote_virement, apres) == 174, "transfer layout");
static_assert(offsetof(Cote_virement, fiche) == 267, "transfer layout");
static_assert(sizeof(Virement_stocke) == 670, "transfer layout");
static_assert(offsetof(Virement_stocke, debit) == 8, "transfer layout");
static_assert(offsetof(Virement_stocke, credit) == 335, "transfer layout");
static_assert(offsetof(Virement_stocke, controle) == 662, "transfer layout");
static_assert(offsetof(ctxt, nb_code) == 93, "the stored header a transfer holds");

constexpr char SIGNATURE_VIREMENT[8] = {'T', 'A', 'L', 'V', 'I', 'R', '0', '1'};

// The names of the two copies of a transfer beside its accounts.
std::string nom_virement_debit(const char* compte);
std::string nom_virement_credit(const char* compte);

enum class Issue_virement {
    fait,       // both accounts hold their entry
    non_fait,   // neither does: both files as before
    en_attente, // stopped midway by a failed write: finished at the next open of either account
};

// `montant` (more than 0.00) taken from the account `debit` (its header as in memory: its
// working date is kept) and given to the account `credit`, each an entry of `fiche` (its
// amount set here: negative, then positive), sorted into place and counted in the real balance.
// Both locks must be held and both accounts taken up first (Reprise_virements). On fait, both
// contexts hold their new header. `credit` must be another account file beside `debit`
// (compte_voisin), else non_fait.
Issue_virement Enregistre_virement(ctxt& debit, ctxt& credit, const Fiche& fiche,
                                   const TMontant& montant);

// What transfers stopped midway left beside the account `compte` (its lock held), taken up.
struct Reprise_virement {
    enum Etat {
        rien,       // nothing was pending
        terminee,   // a transfer is now in both accounts
        annulee,    // a transfer stopped before its decision: in neither
        en_attente, // this account holds its side, the other account is held by another program
        bloquee,    // this account's side could not be written: it must not change meanwhile
        endommagee, // a copy beside it named files this program does not write: removed,
                    // nothing written from it
    } etat = rien;
    Virement_stocke virement{}; // the transfer concerned, but for rien
};
Reprise_virement Reprise_virements(const char* compte);
