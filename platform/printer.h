// The printer device: a raw byte stream, never translated.
// TALVINE_IMPRIMANTE names a file to append to, or "|command" to pipe into (the command's
// own output is discarded); by default bytes are appended to "imprimante.prn" in the current
// folder.
#pragma once

#include <cstdio>

// Opens the device; null when it cannot be opened.
std::FILE* ouvre_imprimante();
// Closes it; false when a byte could not be delivered.
bool ferme_imprimante(std::FILE* imprimante);
