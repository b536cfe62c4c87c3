// The budgets file reader on any file: a file read gives budgets in the order of codes, each
// code once, each amount above 0.00 and within an amount, and writing them back gives the same
// bytes; a file refused gives none.
#include "budget.h"
#include "code.h"
#include "fichier_fuzz.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Fichier_fuzz fichier(data, size);
    std::vector<Budget> budgets;
    if (Lecture_budgets(fichier.nom(), budgets) == EtatBudgets::endommage) {
        if (!budgets.empty()) std::abort();
        return 0;
    }
    for (std::size_t i = 0; i < budgets.size(); ++i) {
        if (budgets[i].centimes <= 0 || budgets[i].centimes > BUDGET_MAX) std::abort();
        if (i > 0 && fct_comparaison(budgets[i - 1].code, budgets[i].code) >= 0) std::abort();
    }
    if (octets_budgets(budgets) != std::string(reinterpret_cast<const char*>(data), size))
        std::abort();
    return 0;
}
