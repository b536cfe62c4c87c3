// Record writes to an account file: one entry or the header per call, each through the gate
// for writes, the header written back only when it changed and only once a change left half
// done is completed. Above the record access (compte), the gate (journal_compte) and the
// take-up (reprise), which these writes call.
#pragma once

#include "type_def.h"

// One record per call, numbered as Lecture_ligne numbers them; each write says why at the
// cursor and returns -1 on any failure.
int Ecriture_ligne(const char* nom, int numero, const Fiche& fiche);
int Ecriture_ligne(const char* nom, int numero, const ctxt& contexte);

// The header of contexte written back to contexte.nom_fichier when it differs from the stored
// one, never to a file that is no account, nor while a change left half done cannot be completed. 0
// written or already so; -1 not written, said at the cursor as Ecriture_ligne says it.
int Ecriture_entete(const ctxt& contexte);
