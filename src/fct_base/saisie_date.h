// Date entry: day, month and year asked one after the other on lines 17-19.
#pragma once

#include "type_def.h"

// The years the date entry accepts.
constexpr unsigned ANNEE_MIN_SAISIE = 1900;
constexpr unsigned ANNEE_MAX_SAISIE = 2100;

// Asks day, month and year on lines 17-19. 0 accepted (into date, and contexte->date_sys
// when contexte is given), -1 alternative answer in the day field (mode non-zero), -2 Esc.
int Saisie_date(pctxt contexte, TDate& date, int mode);
