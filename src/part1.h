// The account operations of talvine: start-up and the main menu, one operation per menu
// entry (src/part1/, one file each).
#pragma once

#include "type_def.h"

#include <iosfwd>

// The whole run on the codes file fich_code: start-up, the main loop, until FIN.
// Returns 0 after FIN, non-zero when it stops at start: no codes saved, or no account file
// opened.
int part2(const char* fich_code);
// The same, with the message of a start-up that found no account written to `erreurs`
// instead of std::cerr.
int part2(const char* fich_code, std::ostream& erreurs);

// Nom_auto (LONG_NOM + 1 bytes): nom_fichier with its extension, or at its end, ".aut".
// -1, Nom_auto empty, when that name would be longer than LONG_NOM.
int derive_Nom_auto(const char* nom_fichier, char* Nom_auto);

// Account files.
int creation_fichier(const char* nom); // 0 created, -1 Esc, -2 the file could not be made
void nouveau_fichier();
int change_fichier(pctxt contexte); // 0 a file was chosen, -1 left with Esc
// Says on line `ligne` that a file is refused as an account (Lecture_entete gave -2).
void annonce_pas_un_compte(int ligne);

// Debits and credits, and the payment type question they share with later operations.
int Mode_paiement(pctxt contexte, Mode_Paiement& mode_paiement, int again, int saisie_cheque);
void debit(pctxt contexte);
void credit(pctxt contexte);

// Longest typed amount: "-2147483648.99".
constexpr int LONG_MONTANT = 14;

// Asks an amount at column 1 of line `ligne` after `question`, into tampon (15 bytes, at
// most 14 characters, val_defaut or none as default), until its text parses; each text that
// does not parse is announced on line ligne_message, as too large when its francs do not fit.
// 0 with the amount, -1 on Esc.
int Saisie_montant(int ligne, const char* question, const char* val_defaut, int ligne_message,
                   char* tampon, TMontant& montant);

// Operations whose screens come later; they return at once.
void recherche(pctxt contexte);
void marquage(pctxt contexte);
void modification(pctxt contexte);
void listing(pctxt contexte);

// FIN: 1 the program ends, 0 it goes on.
int quitter(pctxt contexte);
