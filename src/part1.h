// The account operations of talvine: start-up and the main menu, one operation per menu
// entry (src/part1/, one file each). The questions they share (questions.h) and the recurring
// operations (auto_op.h) come with this header.
#pragma once

#include "aide.h"
#include "auto_op.h"
#include "cp437.h"
#include "questions.h"
#include "type_def.h"
#include "verrou.h"

#include <iosfwd>
#include <string>
#include <vector>

// The pointer file: the name of the current account, in the folder talvine runs in.
inline constexpr char FICHIER_POINTEUR[] = "fichier";

// The version text of the status line and of --version.
inline constexpr char VERSION_TALVINE[] = "TALVINE 10.0b2";

// The whole run on the codes file fich_code: start-up, the main loop, until FIN.
// Returns 0 after FIN, non-zero when it stops at start: no codes saved, or no account file
// opened.
int part2(const char* fich_code);
// The same, with the message of a start-up that found no account written to `erreurs`
// instead of std::cerr.
int part2(const char* fich_code, std::ostream& erreurs);

// What the main loop does once an operation of its menu is done.
enum class Suite {
    menu,      // the menu again
    ouverture, // the account opened again: its header read, its recurring operations applied
    fin,       // the run ends
};

// One operation of the main menu.
struct Operation {
    int place;           // its entry in the grid, 0 to 7 in rows of four; -1 for none
    int touche;          // the key that chooses it anywhere in the menu, 0 for none
    const char* texte;   // its text in the grid, 12 characters; null off the grid
    Page_aide aide;      // the page F1 shows while it runs
    const char* nom;     // its name in the history of changes F4 undoes
    bool modifie_compte; // compte_modifiable first, the header written back after
    Suite (*lance)(ctxt& contexte, Verrou& verrou);
};
// Every operation of the main menu, one row each: those of the grid first, by their place.
// A new operation is its own file in part1/ and one row here (src/part1/operations.cpp).
const std::vector<Operation>& operations_menu();

// "DATE SYSTEME : dd/mm/yyyy" at column 27 of the bottom line, never past its zone.
void affiche_date_systeme(const TDate& date_sys);
// Both balances on line 15, as the main screen shows them.
void affiche_soldes(const ctxt& contexte);

// Account files.
int creation_fichier(const char* nom); // 0 created, -1 Esc, -2 the file could not be made
// With `verrou`, the lock of the account in use (part2's): an account another program holds
// is refused and another name asked, and once a file is chosen verrou holds its lock. Without
// one (an operation tried alone) nothing is locked.
void nouveau_fichier(Verrou* verrou = nullptr);
enum class Fichier_change {
    choisi,  // a file was chosen
    abandon, // left with Esc
    corrige, // the current account was corrected instead
    cloture, // a financial year of the current account was closed instead (F9)
};
Fichier_change change_fichier(pctxt contexte, Verrou* verrou = nullptr);
// The account file `nom` made the current one, as FICHIER makes it: locked into `verrou` (when
// given), named in the pointer file, then in nom_fichier; the work and file areas blanked.
// Anything but `fait` is said on line 21, and nothing changed.
enum class Compte_choisi {
    fait,
    pointeur_non_ecrit, // the pointer file could not be written
    occupe,             // another program holds the account, or its lock cannot be made
    nom_avec_blanc,     // the pointer file would read the name back cut at its blank
};
Compte_choisi choisit_compte(pctxt contexte, const char* nom, Verrou* verrou = nullptr);
// Takes the lock of the account nom_fichier into verrou; once taken, the temporary files that
// a stopped replacement of the account, its ".aut" or its ".rap" left behind are removed.
Verrou::Prise verrouille_compte(const char* nom_fichier, Verrou& verrou);
// Says on line `ligne` why the account could not be locked (prise not Prise::prise).
void annonce_compte_verrouille(int ligne, Verrou::Prise prise);
// The number and the two opening balances of the current account corrected, each opening
// balance moving the balance it opens by the same difference, all in one write of the header.
enum class Correction {
    enregistree,
    inchangee,     // nothing changed (Esc, or the same header)
    non_ecrite,    // the write failed
    pas_un_compte, // the file is no account
};
Correction corrige_compte(pctxt contexte);
// F9 at FICHIER: CLOTURE, a financial year of the current account closed into an archive
// account of its folder. 0 closed, contexte then holding the account's new header; -1 nothing
// changed (Esc, or refused: said on line 21).
int cloture(pctxt contexte);
// At the opening of account `compte` (its lock held): a closing a stop left midway finished or
// undone, or else an account of more than 30,000 entries told it nears its limit, on `ligne`.
void cloture_a_l_ouverture(const char* compte, int ligne);
// Says on line `ligne` that a file is refused as an account (Lecture_entete gave -2).
void annonce_pas_un_compte(int ligne);

// Debits and credits.
void debit(pctxt contexte);
void credit(pctxt contexte);

// The messages of a change that could not be recorded, shared by the operations.
inline constexpr const char* OPERATION_NON_ENREGISTREE =
    CP437("Opération non enregistrée : écriture impossible dans le fichier");
inline constexpr const char* MARQUAGE_NON_ENREGISTRE =
    CP437("Marquage non enregistré : écriture impossible dans le fichier");
inline constexpr const char* COMPTE_ENDOMMAGE = CP437("Fichier endommagé : opération refusée");

// Finding one entry: a criterion (the one chosen last, without the menu when `again` is
// set), a value, then the matching entries offered from the newest one. The entry's number,
// its record in fiche; -1 when the user gave up or nothing was accepted. With marquee_ok
// non-zero the entries already marked are passed over.
int Recherche_ligne(pctxt contexte, Fiche& fiche, int marquee_ok);
// RECHERCHE: finds an entry, then browses the account view around it.
void recherche(pctxt contexte);
// The account view browsed around entry n, as RECHERCHE shows the entry it found; Esc leaves.
void parcourt_compte(pctxt contexte, int n);
// Entry `numero` offered to the user, "Est-ce la bonne fiche (O/N)": 1 accepted, 0 refused,
// -1 Esc.
int offre_fiche(const Fiche& fiche, int numero);
// The values RECHERCHE's CREDIT/DEBIT and OBJET criteria ask, on the work area; false on Esc.
// The amount is stored as an entry of its side holds it; the label's text is in the form
// labels are compared in (forme_comparee), never blank.
bool saisit_montant_cherche(TMontant& modele);
bool saisit_objet_cherche(std::string& cherche);

// MARQUAGE: the bank-statement date of one entry not yet marked; its amount then counts in
// solde_banque.
void marquage(pctxt contexte);
// Saisie_date for a marking date: a date of 1970, which would read as not marked, is
// refused on line 21 and asked again, and leaves the working date as it was.
int Saisie_date_marquage(pctxt contexte, TDate& date, int mode);
// F3 at the main menu: a bank statement checked in one screen, its date and closing balance
// asked, the entries not yet marked up to that date ticked, then all marked with that date in
// one change.
void pointage(pctxt contexte);

// MODIFICATION: its menu, then the entry editor or the codes editor.
void modification(pctxt contexte);
// One entry changed field by field on a working copy; written back, put in date order and
// counted in both balances only at RETOUR MENU.
void modification_ligne(pctxt contexte);

// LISTING: entries on the screen or the printer device, by interval or by selection.
void listing(pctxt contexte);

// F6 at the main menu: a period's totals by accounting code, and the monthly budgets.
void bilan(pctxt contexte);
// F7 at the main menu: the real and bank balances at the end of each of the last 12 months.
void evolution(pctxt contexte);

// F5 at the main menu: reconciliation from the bank's statement file (OFX, QFX or QIF).
void rapprochement(pctxt contexte);

// F8 at the main menu: every account of the account folder with its balances, the current one
// first; Enter makes another one current as FICHIER does, with `verrou` (1 returned: its
// recurring operations are then due), V records a transfer from the current account to the
// one chosen (1 returned when it is left pending: the current account is to be opened again),
// P prints the table.
int comptes(pctxt contexte, Verrou* verrou = nullptr);
// R in COMPTES: a label text or an amount looked for in every account file `noms` (in the order
// of COMPTES); the matches listed newest first, twelve a page. Enter makes the account of the
// one chosen the current one as COMPTES does, with `verrou` (1 returned), or keeps the current
// one (0 returned), and the entry is then offered once the account is open
// (offre_fiche_trouvee); Esc (-1) goes back to COMPTES.
int recherche_comptes(pctxt contexte, Verrou* verrou, const std::vector<std::string>& noms);
// At the main menu, once the account is open: the entry chosen by recherche_comptes, if it is
// in this account, offered as RECHERCHE offers it, then the view browsed around it. true when
// an entry was waiting (the main screen is then to be drawn again).
bool offre_fiche_trouvee(pctxt contexte);
// The file name of a path, without its folder ("ABC.cpt" for "compte\ABC.cpt").
std::string nom_sans_dossier(const char* chemin);
// A transfer from the current account to the account file `autre`: date, label, amount and
// code asked, then a VIR. debit here and a VIR. credit there, both or neither. 0 recorded, -1
// not (refused, left with Esc, or not written: said on line 21), 1 left pending: the account's
// file may hold its side while `contexte` does not, so the account is to be opened again (its
// header read, the transfer taken up) before anything else changes it.
int virement(pctxt contexte, const char* autre);
// What transfers stopped midway left beside the account `compte` (its lock held) taken up,
// the user told on line `ligne`. 0 the account may be used; -1 its side of a transfer could
// not be written, so it must not change: another account is to be chosen.
int reprise_virements(const char* compte, int ligne);
// The transfer of the account `compte` (its lock held) still to be finished once what transfers
// left beside it is taken up ("Virement 24/12/26 100.00 vers B.cpt"): its other account held
// by another program, or its side here not written. Empty when there is none.
std::string virement_en_attente(const char* compte);

// FIN: 1 the program ends, 0 it goes on.
int quitter(pctxt contexte);
