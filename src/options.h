// The command line of talvine. Each option is one entry of the table in options.cpp: its
// name, its parameters and a line of help, and the function that carries it out.
#pragma once

#include "session.h"

#include <iosfwd>

// Carries out the command line `arguments` (the `nombre` words after the program's name, at
// least one); its text goes to `sortie`, its messages to `erreurs`. The exit status: 0 done,
// 1 failed, STATUT_USAGE for a command line that is not understood.
int execute_options(int nombre, const char* const* arguments, std::ostream& sortie,
                    std::ostream& erreurs);
