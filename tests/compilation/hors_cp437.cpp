// Must not compile: the euro sign is not in code page 437, and CP437 refuses it.
#include "cp437.h"

const char* const PRIX = CP437("Prix en €");
