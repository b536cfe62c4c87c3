// The commit of a change of an account: entries added, replaced, marked or taken out, each
// in date order and whole, with the header that counts them, or nothing changed.
#pragma once

#include "journal.h"
#include "type_def.h"

#include <string>
#include <utility>
#include <vector>

// suivant of a full file (entries 1 to 32766): the 16-bit count can go no higher.
constexpr int SUIVANT_MAX = MAX_FICHES + 1;

// Bytes appended to a companion of the account (journal_compte.h numbers them) in the same
// commit as the account's change: both or neither (a statement line and its entry).
struct Ajout_compagnon {
    int fichier;
    std::string octets;
};

// Every commit below is one journal (journal.h): entries appended past the last one and their
// header, an entry and the header written in place, or the file replaced whole, each synced
// once, with the companion's bytes when given.

// Into `c`, part `part`, the actions that add `fiches` to the account contexte.nom_fichier at
// their places in date order, with the header of contexte (suivant one more for each), which
// goes into `apres`: past the last entry when none is dated before it, else a whole
// replacement. false when the account cannot be read whole or is full.
bool Prepare_ajout_fiches(Changement_journal& c, int part, const ctxt& contexte,
                          std::vector<Fiche> fiches, ctxt& apres);

// Adds fiche to the account file contexte.nom_fichier at its place in date order, with the
// header of contexte (suivant then one more than the file's), in one journal: whatever moment
// the program is stopped at, a power cut included, the next opening finds the account as
// before or as after. An entry dated on or after the last one is written past the last entry,
// then counted by the header; any other goes in one whole replacement of the file. 0 with
// contexte.suivant raised; -1 not done (the file cannot be read whole as an account, is full,
// or cannot be written; a change decided whose writes failed is finished before the next one).
// Like every change of the account below, refused (-1) while a change a stopped program left
// half done cannot be completed first.
int Ajout_fiche(ctxt& contexte, const Fiche& fiche, const Ajout_compagnon* compagnon = nullptr);
// As Ajout_fiche for several entries in one commit: each put in its place in date order (those
// of one date in the order given, after the entries of that date already there), suivant raised
// by their number. Written past the end when none is dated before the last entry, else in one
// whole replacement. 0 done; -1 nothing changed (no entry given, or as Ajout_fiche).
int Ajout_fiches(ctxt& contexte, const std::vector<Fiche>& fiches,
                 const Ajout_compagnon* compagnon = nullptr);
// Entry `numero` of the account file replaced by fiche, put in its place in date order, with
// the header of contexte (suivant that of the file): the entry and the header written in place
// when it keeps its place (a marking, a modification of its label), else one whole
// replacement of the file. 0 done; -1 nothing changed (no such entry, or as Ajout_fiche).
int Remplace_fiche(ctxt& contexte, int numero, const Fiche& fiche,
                   const Ajout_compagnon* compagnon = nullptr);
// Entry `numero` replaced by `marquee` (the same entry with its marking date) and its amount
// added to solde_banque, both recorded in the file at once. 0 done; -1 nothing changed, the
// file as before, contexte too; -2 nothing changed, solde_banque could not take the amount
// exactly (it would pass an amount's limit).
int Marque_fiche(pctxt contexte, int numero, const Fiche& marquee,
                 const Ajout_compagnon* compagnon = nullptr);
// As Marque_fiche for several entries in one commit: each entry of the number paired with it
// replaced by it where it stands (a marking changes no date), in place, and every amount added
// to solde_banque, in one journal. 0 done; -1 nothing changed (none given, no such entry, or as
// Ajout_fiche), the file and contexte as before; -2 nothing changed, solde_banque could not take
// the amounts exactly, one after the other. `compagnon`, when given, is appended in the same
// journal.
int Marque_fiches(pctxt contexte, const std::vector<std::pair<int, Fiche>>& marquees,
                  const Ajout_compagnon* compagnon = nullptr);
// Entry `numero` taken out of the account file, the entries after it moving up one number,
// with the header of contexte (suivant then one less than the file's), in one whole
// replacement of the file. 0 done; -1 nothing changed (no such entry, or as Ajout_fiche).
int Supprime_fiche(ctxt& contexte, int numero);

// The account file `nom` replaced whole by `octets` (a header and the entries it counts) in one
// journal, its old self kept for the backups and undo. 0 done; -1 nothing changed.
int Remplace_compte(const char* nom, const std::vector<unsigned char>& octets);
// The header of contexte written in place in one journal (a correction of the account's
// number or opening balances), its old bytes kept for undo. 0 done; -1 not written.
int Corrige_entete(const ctxt& contexte);
