// The printer device: a raw byte stream, never translated but to a ".txt" file, which reads as
// UTF-8 text with line feeds.
// TALVINE_IMPRIMANTE names a file to append to, or "|command" to pipe into (the command's
// own output is discarded); by default bytes are appended to "imprimante.prn" in the current
// folder.
#pragma once

#include <cstddef>
#include <cstdio>

// Opens the device; null when it cannot be opened.
std::FILE* ouvre_imprimante();
// Writes `taille` bytes; false once the device has refused a byte. Bytes are buffered, so a
// refusal may show only at a later write or at ferme_imprimante.
bool ecrit_imprimante(std::FILE* imprimante, const void* octets, std::size_t taille);
// Closes it; false when a byte could not be delivered.
bool ferme_imprimante(std::FILE* imprimante);
