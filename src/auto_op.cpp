#include "auto_op.h"

#include "fct_base.h"

// Recurring operations are not applied yet: the update blanks the work area, as it does
// before looking for the file, and every account reads as having none.
int Mise_A_Jour_Auto(pctxt) {
    eff_esp_trav();
    return 0;
}
