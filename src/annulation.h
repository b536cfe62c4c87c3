// Undo (F4): the changes made to the current account since it was opened, newest last, each
// with how to put back every file it wrote as it was just before it.
//
// Older states are kept cheaply: a file replaced whole keeps its old self under a second name
// (a hard link: nothing is copied); a file written in place (an entry appended past its end,
// its header, an entry marked) keeps its old size, its old first bytes and the bytes the
// journal of the change replaced (its before-images); a file the change made is noted as
// absent. Undoing is one change under the journal (journal.h), so it is exactly once whatever
// moment the program is stopped at: the old bytes written back in place and the file cut back
// to its old size, a kept state put in place by a rename of a second name of it, a file the
// change made removed; a transfer's undo is one journal of two parts, both locks held. F4
// refuses a change whose files changed since by other means.
//
// An older version wrote what an undo puts back into a companion file of the account
// (NAME.cpt.ann) first; one such file left by a stopped run is finished once at the next
// opening. It may be damaged or made by someone else, and its names say what to remove,
// replace or cut: it is acted on only when every name it holds is one this program writes
// there (the account, its companions and old states, or an account file beside it;
// compte_voisin), under the names this run gives them, and when every account it puts back in
// place is left an account: its stored header a whole account header, its stored size the end
// of the entries that header counts, no larger than the file is now. Any other is removed as
// damaged, nothing put back from it, and line 14 says so.
#pragma once

#include "fct_base/journal_compte.h"
#include "type_def.h"

#include <cstddef>
#include <string>

// The change being made, from here to the end of the scope: before its first write to each
// file, the commits keep how to put that file back. Once a commit is done (annulation_fait),
// the change joins the history when the scope ends, named `nom` unless the operation named it.
// A null `nom` opens none: what is written then is not kept, and F4 does not undo it.
class Changement {
  public:
    explicit Changement(const char* nom);
    ~Changement();
    Changement(const Changement&) = delete;
    Changement& operator=(const Changement&) = delete;

  private:
    const char* nom_; // null for a change opened inside another, which it belongs to
};

// Before `nom` is written in place: its size and its first `entete` bytes now. Nothing
// outside a change, or when the change already keeps that file.
// `compte`: nom is an account, whose lock undo takes when it is not the open one.
void annulation_garde_en_place(const char* nom, std::size_t entete, bool compte = false);
// Before `nom` is written in place at `position`, where it holds `avant` now: those bytes
// (the journal's before-image) and its size now, kept as for annulation_garde_en_place, so that
// undo writes them back in place. Bytes past its size before the change need none: undo cuts
// the file back to that size.
void annulation_garde_octets(const char* nom, long position, const std::string& avant,
                             bool compte = false);
// Before `nom` is replaced whole, made or removed by `action`: the file now, under a second
// name, or absent; a journal's action gives the sizes and checks of the file kept and of the
// file made, so that undo need not read them. When that name cannot be made, line 14 says that
// F4 will not undo the change.
void annulation_garde_remplacement(const char* nom, bool compte, const Action_journal& action);
// The write announced is done; `fiche`, when given, is the entry it recorded, named in the
// history. A write that failed is never told: what was kept for it is then dropped.
void annulation_fait(const Fiche* fiche);
// The open change did not happen after all (what its writes did was taken back by other
// means): it does not join the history.
void annulation_abandonne();
// The name the open change takes in the history, instead of the one given at its start; with
// `premiere_fiche`, followed by its first entry however many it recorded (a transfer).
void annulation_nomme(const char* nom, bool premiere_fiche = false);

// The account nom_fichier is opened: when it is another one than the history's, the history
// ends, an undo stopped midway on it is finished, and what an earlier run kept is removed.
void annulation_ouverture(const char* nom_fichier);

// The history ends (the run ends): what it kept is removed, and the next opening of an
// account finishes an undo stopped midway on it.
void annulation_oublie();
// A run starts: no history. What a run that stopped kept is removed at the next opening of
// its account.
void annulation_nouvelle_execution();

// An undo of account `compte` (its lock held) left half done by a failed write, finished now
// when it can be (see Reprise_annulation_issue). Every change of an account asks this first
// (Reprise_intention) and is refused unless nothing was pending; the main loop asks it before it
// reads the header.
Reprise_annulation_issue Reprise_annulation(const char* compte);

// F4 at the main menu: the last change named, and on O undone; "nothing to undo" said so.
void annulation(pctxt contexte);
// The number of changes F4 can undo now.
int annulations_possibles();

// The text of a companion file of undo made again from what it is read as: empty when it is
// none. What is read back is written back the same.
std::string annulation_relue(const std::string& texte);
