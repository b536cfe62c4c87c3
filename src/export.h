// An account file written out for other programs: CSV for spreadsheets, a plain-text journal
// for hledger and ledger. The file is only read: once to check it, once to write its text.
#pragma once

#include <iosfwd>

enum class Format_export { csv, journal };

// Writes the account file `nom` to `sortie` in `format`. 0 when it was written whole; 1 with a
// French message on `erreurs` when the file is missing or damaged (nothing then written to
// `sortie`), changed while it is written or when `sortie` fails (what it took before stays).
int exporte_compte(const char* nom, Format_export format, std::ostream& sortie,
                   std::ostream& erreurs);
