// Reconciliation from the bank's statement: the entries a statement line may be, the
// companion file of the lines already handled, the code proposed for a line recorded as a
// new entry, and the marking of one entry.
#pragma once

#include "releve.h"
#include "type_def.h"

#include <set>
#include <string>
#include <vector>

// Most days between an entry's date and the posting date of the line that clears it.
constexpr int ECART_MAX_JOURS = 10;

// The entries (their numbers) that may be `ligne`: not marked, of the same amount, of the
// same cheque number when the line gives one, dated within ECART_MAX_JOURS of the posting
// date. Closest date first; at the same distance the entry dated before the line, then the
// lower number. The account file is read in blocks.
std::vector<int> candidats(const ctxt& contexte, const Ligne_releve& ligne);

// The key under which each line of the statement is remembered once handled: "F " and its
// FITID, or for a line without one (QIF) "L ", its date, amount and label; the k-th line of
// the statement with the same key (k from 2) gets " #k" after it, so that two equal lines
// stay two lines, and the same two in an overlapping statement get the same two keys.
std::vector<std::string> cles_des_lignes(const Releve& releve);

// The companion file of an account: its name with ".rap" for its extension (compte\ABC.rap
// beside compte\ABC.cpt), into nom (LONG_NOM + 1 bytes). -1 when it would not fit.
int nom_compagnon(const char* nom_fichier, char* nom);

// The lines already handled, as the companion file lists them: one key a line, CR LF.
class Lignes_traitees {
  public:
    // false when the file is there but cannot be read; no file is no line.
    bool lit(const char* nom);
    bool contient(const std::string& cle) const { return cles_.count(cle) != 0; }
    // The key added and the whole file written again, safely (temporary file, then rename).
    // false, the key not added and the file as it was, when it could not be written.
    bool ajoute(const char* nom, const std::string& cle);

  private:
    std::vector<std::string> lignes_;
    std::set<std::string> cles_;
};

// Whether two labels begin the same way: compared in upper case, accents and repeated blanks
// ignored, on their first 12 characters, or on the whole of the shorter one when it is
// shorter; a label of fewer than 3 characters begins like none.
bool commence_de_meme(const char* libelle1, const char* libelle2);

// The code proposed for an entry made from a line labelled `libelle`: that of the latest
// entry whose label begins the same way and whose code the codes file still holds. Empty
// when there is none.
std::string code_propose(const ctxt& contexte, const std::string& libelle);

// The entry a line becomes when it is recorded: its date, payment type, cheque number,
// label (cut to 29 characters) and amount, the code given, marked on its posting date.
Fiche fiche_de_ligne(const Ligne_releve& ligne, const char* code);

// Marks entry `numero`, read into `fiche`, on `date`: the entry is written first, and only
// once it is written does its amount go into the bank balance. 0 marked; -1 the entry could
// not be written (nothing changed, the reason said at the cursor); -2 a date in 1970, which
// would read as not marked, refused; -3 the entry is marked already; -4 the bank balance could
// not take its amount exactly (nothing changed).
int marque_fiche(pctxt contexte, int numero, Fiche& fiche, const TDate& date);

// Appends `fiche` as a new entry, recorded whole (Ajout_fiche): put in date order,
// counted, its amount into the real balance, and into the bank balance too when it is marked.
// 0 done; -1 it could not be written (nothing changed); -2 the file is full; -3 the header is
// damaged (its count names no place for an entry); -4 a balance could not take its amount
// exactly (nothing changed).
int enregistre_fiche(pctxt contexte, const Fiche& fiche);
