// Record access to the account file, the entry line and the account view, date entry,
// the screen zones, and keeping entries in date order.
#pragma once

#include "type_def.h"

#include <vector>

// Size of the stored header: the offset of nb_code in ctxt (93).
int taille_entete();

// nom becomes "compte\" + nom. Returns -1, leaving nom as it was, when the result would not
// fit its LONG_NOM + 1 bytes.
int Ajoute_Path(char* nom);

// One record per call: the file is opened, one record transferred, the file closed.
// Entries are numbered from 1; record 0 is the header. Reads return -1 without a message
// when the file cannot be opened; writes say why at the cursor and return -1 on any failure.
int Lecture_ligne(const char* nom, int numero, Fiche& fiche);
int Lecture_ligne(const char* nom, int numero, ctxt& contexte);
// The header of an account file, only when the file is one: at least its 93 header bytes,
// suivant at least 1, and room for its suivant - 1 entries. 0 read into contexte; -1 the file
// cannot be opened, -2 it is not an account (too short, or a count its size cannot hold):
// contexte is then left as it was.
int Lecture_entete(const char* nom, ctxt& contexte);
// The same, and in the same open the date of the last entry into `derniere` (day 0 when the
// account has no entry).
int Lecture_entete(const char* nom, ctxt& contexte, TDate& derniere);
// As Lecture_ligne for an entry, but true only when a whole entry was read (an entry past
// the end of the file, or a file that cannot be opened, gives false).
bool Lecture_ligne_entiere(const char* nom, int numero, Fiche& fiche);
int Ecriture_ligne(const char* nom, int numero, const Fiche& fiche);

// Entries premier .. premier + nombre - 1 into fiches, in one open and one read; the number
// of whole entries read (0 when the file cannot be opened or premier is below 1).
int Lecture_bloc(const char* nom, int premier, int nombre, Fiche* fiches);

// The entries of an account file a block at a time, for the loops over the whole file. The
// file is open only while a block is read, so none stays open while the user is asked.
class Lecteur_fiches {
  public:
    static constexpr int FICHES_PAR_BLOC = 65536 / static_cast<int>(sizeof(Fiche));

    // `arriere`: the file is walked from its end, so the first block ends at the first
    // entry asked for.
    explicit Lecteur_fiches(const char* nom, bool arriere = false);
    // Entry `numero`, or null when it cannot be read whole. A number outside the block held
    // loads the block that starts at it (going forward) or ends at it (going backward).
    const Fiche* fiche(int numero);

  private:
    const char* nom_;
    bool arriere_;
    int premier_ = 0; // number of bloc_[0]
    int nombre_ = 0;  // entries held
    std::vector<Fiche> bloc_;
};
int Ecriture_ligne(const char* nom, int numero, const ctxt& contexte);

// The header of contexte written back to contexte.nom_fichier when it differs from the stored
// one, never to a file that is no account, nor while a change left half done cannot be completed. 0
// written or already so; -1 not written, said at the cursor as Ecriture_ligne says it.
int Ecriture_entete(const ctxt& contexte);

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
// Entry `numero` taken out of the account file, the entries after it moving up one number,
// with the header of contexte (suivant then one less than the file's), in one whole
// replacement of the file. 0 done; -1 nothing changed (no such entry, or as Ajout_fiche).
int Supprime_fiche(ctxt& contexte, int numero);

// Marking: an entry is marked (cleared by the bank) when the year of its Date_Marquage is not
// ANNEE_NON_MARQUEE; new entries carry date_non_marquee().
constexpr unsigned ANNEE_NON_MARQUEE = 1970;
// The years the date entry accepts.
constexpr unsigned ANNEE_MIN_SAISIE = 1900;
constexpr unsigned ANNEE_MAX_SAISIE = 2100;
TDate date_non_marquee();
bool est_marquee(const Fiche& fiche);

// The 80-character entry line of entry `Num` into chaine (at least 81 bytes).
void formatte_fiche(const Fiche& fiche, char* chaine, int Num);
constexpr int LONG_LIGNE_FICHE = 80;

// The 8-character text of the TYPE column.
const char* mode2str(const Mode_Paiement& mode_paiement);

// Draws entries debut..fin, entry debut on screen line ligne_1.
void Affiche_compte(const char* nom_fich, int debut, int fin, int ligne_1);

// Asks day, month and year on lines 17-19. 0 accepted (into date, and contexte->date_sys
// when contexte is given), -1 alternative answer in the day field (mode non-zero), -2 Esc.
int Saisie_date(pctxt contexte, TDate& date, int mode);

void eff_esp_trav();          // blanks the work area, lines 16-21
void efface_ligne(int ligne); // blanks one screen line; the cursor stays at its column 1
void eff_esp_fich();          // blanks the file area, lines 2-14
