// The commit of a change of an account: entries added, replaced, marked or taken out, each
// in date order and whole, with the header that counts them, or nothing changed.
#pragma once

#include "type_def.h"

#include <utility>
#include <vector>

// suivant of a full file (entries 1 to 32766): the 16-bit count can go no higher.
constexpr int SUIVANT_MAX = MAX_FICHES + 1;

// Adds fiche to the account file contexte.nom_fichier at its place in date order, with the
// header of contexte (suivant then one more than the file's). Whatever moment the program is
// stopped at, the file holds the account as before or as after, never between: an entry
// dated on or after the last one is written past the end, where the file still reads as
// before, then counted by the header written after it; any other goes in one whole
// replacement of the file (written beside it, synced, renamed over it). 0 with
// contexte.suivant raised; -1 nothing changed (the file cannot be read whole as an account,
// is full, or cannot be written).
// A failed or partial write past the end cuts the file back to its old size. Like every change
// of the account below, refused (-1) while a change a stopped program left half done
// (intention.h) cannot be completed first.
int Ajout_fiche(ctxt& contexte, const Fiche& fiche);
// As Ajout_fiche for several entries in one commit: each put in its place in date order (those
// of one date in the order given, after the entries of that date already there), suivant raised
// by their number. Written past the end when none is dated before the last entry, else in one
// whole replacement. 0 done; -1 nothing changed (no entry given, or as Ajout_fiche).
int Ajout_fiches(ctxt& contexte, const std::vector<Fiche>& fiches);
// The same without taking up a pending change first, and each step synced before the next:
// for the commit that the intention just written covers (intention.h).
int Ajout_fiches_couvertes(ctxt& contexte, const std::vector<Fiche>& fiches);
// Entry `numero` of the account file replaced by fiche, put in its place in date order, with
// the header of contexte (suivant that of the file), in one whole replacement of the file.
// 0 done; -1 nothing changed (no such entry, or as Ajout_fiche).
int Remplace_fiche(ctxt& contexte, int numero, const Fiche& fiche);
// Entry `numero` replaced by `marquee` (the same entry with its marking date) and its amount
// added to solde_banque, both recorded in the file at once. 0 done; -1 nothing changed, the
// file as before, contexte too; -2 nothing changed, solde_banque could not take the amount
// exactly (it would pass an amount's limit).
int Marque_fiche(pctxt contexte, int numero, const Fiche& marquee);
// As Marque_fiche for several entries in one commit: each entry of the number paired with it
// replaced by it where it stands (a marking changes no date) and every amount added to
// solde_banque, in one whole replacement of the file. 0 done; -1 nothing changed (none given,
// no such entry, or as Ajout_fiche), the file and contexte as before; -2 nothing changed,
// solde_banque could not take the amounts exactly, one after the other.
int Marque_fiches(pctxt contexte, const std::vector<std::pair<int, Fiche>>& marquees);
// Entry `numero` taken out of the account file, the entries after it moving up one number,
// with the header of contexte (suivant then one less than the file's), in one whole
// replacement of the file. 0 done; -1 nothing changed (no such entry, or as Ajout_fiche).
int Supprime_fiche(ctxt& contexte, int numero);

// The account file `nom` replaced whole by `octets` (a header and the entries it counts), its old
// self kept for the backups and undo, in the one whole replacement the commits above make. 0
// done; -1 nothing changed.
int Remplace_compte(const char* nom, const std::vector<unsigned char>& octets);
