// The shared base of the operations, one file for each of its jobs (src/fct_base/): record
// access to the account file and the header check (compte), the record writes (ecriture), the
// block reader (lecteur_fiches), the commit of a change (enregistrement), the entry line and
// the account view (ligne_fiche), date entry (saisie_date) and the screen zones (zones).
#pragma once

#include "fct_base/compte.h"
#include "fct_base/ecriture.h"
#include "fct_base/enregistrement.h"
#include "fct_base/lecteur_fiches.h"
#include "fct_base/ligne_fiche.h"
#include "fct_base/saisie_date.h"
#include "fct_base/zones.h"
