// Menu entries whose screens are not there yet: each returns at once, leaving the account as
// it was.
#include "part1.h"

void recherche(pctxt) {}

void marquage(pctxt) {}

void modification(pctxt) {}

void listing(pctxt) {}
