// Account files written out for other programs: CSV for spreadsheets (with commas and a decimal
// point, or as a French spreadsheet opens it), a plain-text journal for hledger and ledger. The
// files are only read: once to check them, once to write their text.
#pragma once

#include <iosfwd>

enum class Format_export { csv, csv_fr, journal };

// Writes the account file `nom` to `sortie` in `format`. 0 when it was written whole; 1 with a
// French message on `erreurs` when the file is missing or damaged (nothing then written to
// `sortie`), changed while it is written or when `sortie` fails (what it took before stays).
int exporte_compte(const char* nom, Format_export format, std::ostream& sortie,
                   std::ostream& erreurs);

// The `nombre` account files `noms` as one journal in date order: each account number one bank
// account, the files of one number (an account and its archives) merged and opened at the
// oldest one's opening balances, and a transfer between two of them one transaction. Status
// and messages as exporte_compte, nothing written when any file is refused.
int exporte_journal(const char* const* noms, int nombre, std::ostream& sortie,
                    std::ostream& erreurs);
