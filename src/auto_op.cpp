#include "auto_op.h"

// Recurring operations are not applied yet: every account reads as having none.
int Mise_A_Jour_Auto(pctxt) { return 0; }
