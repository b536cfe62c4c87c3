// Monthly budgets by accounting code: an amount of debits not to pass each month. They live in
// a small text file beside the codes file, which keeps its own layout: one line a code, its 9
// characters as stored, a space, the amount with two decimals, a line feed:
//   "ALIM      150.00\n"
// The lines are in the order of codes, each code at most once.
#pragma once

#include "type_def.h"

#include <cstdint>
#include <string>
#include <vector>

struct Budget {
    char code[LONG_CODE + 1]; // stored form: 9 characters, upper case, blank-padded
    std::int64_t centimes;    // more than 0
};

// The budgets file beside the codes file nom_fich_code: its folder, then "budget.txt".
std::string nom_fichier_budgets(const char* nom_fich_code);

enum class EtatBudgets {
    lus,       // read (none when the file does not exist)
    endommage, // the file is not a budgets file as written here: nothing read
};

// The budgets of file `nom`, in the order of codes.
EtatBudgets Lecture_budgets(const char* nom, std::vector<Budget>& budgets);

// The text of the file for these budgets (any order, each code once), in the order of codes.
std::string octets_budgets(std::vector<Budget> budgets);

// The whole file replaced by these budgets, or left as it was; false when it could not be
// written.
bool Enregistre_budgets(const char* nom, const std::vector<Budget>& budgets);

// The budget of `code` in budgets, or null.
const Budget* budget_du_code(const std::vector<Budget>& budgets, const char* code);

// A budget typed as an amount: more than 0.00.
constexpr std::int64_t BUDGET_MAX = std::int64_t{2147483647} * 100 + 99;
