// The largest size each stored file has in a sound form. A file read back is refused by its
// size before a byte of it is read (ouvre_en_lecture, lit_fichier), so that no file, however
// large or sparse, costs more than its bound.
#pragma once

#include "type_def.h"

#include <algorithm>
#include <cstddef>

// An account: its header and MAX_FICHES entries.
constexpr std::size_t TAILLE_MAX_COMPTE =
    offsetof(ctxt, nb_code) + static_cast<std::size_t>(MAX_FICHES) * sizeof(Fiche);
static_assert(TAILLE_MAX_COMPTE == 93 + 32766 * 60, "largest account file");

// The codes file's bound, TAILLE_MAX_CODES, lies beside its layout (fichier_codes.h), which
// this header's records include.

// A ".aut": 32,767 records of 66 bytes (auto_op.h checks both) and the piece of one that a
// stopped write may leave.
constexpr std::size_t TAILLE_MAX_OP_AUTO = 32768 * 66 - 1;

// A ".rap": one line a statement line handled, a few tens of bytes each; 64 MiB is far beyond
// the lines of a lifetime of statements.
constexpr std::size_t TAILLE_MAX_RAP = 64u << 20;

// The largest file of an account's set (the account, its ".aut", its ".rap"): what an undo may
// keep and put back.
constexpr std::size_t TAILLE_MAX_COMPAGNON =
    std::max({TAILLE_MAX_COMPTE, TAILLE_MAX_OP_AUTO, TAILLE_MAX_RAP});

// The rules from label to code, one short line each, and the CSV layouts, one header line each:
// 1 MiB is far beyond what a household writes or a bank exports.
constexpr std::size_t TAILLE_MAX_REGLES = 1u << 20;
constexpr std::size_t TAILLE_MAX_DISPOSITIONS = 1u << 20;
