// Recurring operations of an account (its ".aut" file beside the account file).
#pragma once

#include "type_def.h"

// Applies the recurring operations that have fallen due. 1 when the file held at least one
// record (the header then holds changes to write back), 0 otherwise.
int Mise_A_Jour_Auto(pctxt contexte);
