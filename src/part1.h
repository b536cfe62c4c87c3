// The account operations of talvine: start-up and the main menu, one operation per menu
// entry (src/part1/, one file each).
#pragma once

#include "type_def.h"

// The whole run on the codes file fich_code: start-up, the main loop, until FIN.
// Returns 0 after FIN, non-zero when no account file could be opened.
int part2(const char* fich_code);

// Account files.
int creation_fichier(const char* nom); // 0 created, -1 Esc or the file could not be made
void nouveau_fichier();
int change_fichier(pctxt contexte); // 0 a file was chosen, -1 left with Esc

// Debits and credits, and the payment type question they share with later operations.
int Mode_paiement(pctxt contexte, Mode_Paiement& mode_paiement, int again, int saisie_cheque);
void debit(pctxt contexte);
void credit(pctxt contexte);

// Operations whose screens come later; they return at once.
void recherche(pctxt contexte);
void marquage(pctxt contexte);
void modification(pctxt contexte);
void listing(pctxt contexte);

// FIN: 1 the program ends, 0 it goes on.
int quitter(pctxt contexte);
