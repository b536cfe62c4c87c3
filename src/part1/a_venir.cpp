// A menu entry whose screens are not there yet: it returns at once, leaving the account as it
// was.
#include "part1.h"

void listing(pctxt) {}
