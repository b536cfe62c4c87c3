// The budgets file: read strictly, so that a damaged file is never taken for fewer budgets,
// and written whole.
#include "budget.h"

#include "code.h"
#include "fichiers.h"
#include "somme.h"

#include <algorithm>
#include <cstring>

namespace {

// A budgets file of our own is small: one line for each code at most, and a few to spare.
constexpr std::size_t TAILLE_MAX = 64 * 1024;
constexpr std::size_t LIGNES_MAX = 2 * MAX_CODES;
constexpr std::size_t LONG_MONTANT_MAX = 13; // 2147483647.99

bool chiffre(char c) {
    return c >= '0' && c <= '9';
}

// The amount of a line as written here: francs without a leading zero, a full stop, two
// digits; more than 0 and at most BUDGET_MAX.
bool lit_montant(const std::string& texte, std::int64_t& centimes) {
    const std::size_t n = texte.size();
    if (n < 4 || n > LONG_MONTANT_MAX || texte[n - 3] != '.') return false;
    if (texte[0] == '0' && n > 4) return false; // no leading zero before the francs
    std::int64_t valeur = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (i == n - 3) continue;
        if (!chiffre(texte[i])) return false;
        valeur = valeur * 10 + (texte[i] - '0');
    }
    if (valeur <= 0 || valeur > BUDGET_MAX) return false;
    centimes = valeur;
    return true;
}

// A code in its stored form: no control byte, no lower-case letter.
bool code_stocke(const std::string& code) {
    for (char c : code) {
        const unsigned char o = static_cast<unsigned char>(c);
        if (o < 32 || o == 127 || (c >= 'a' && c <= 'z')) return false;
    }
    return true;
}

bool avant(const Budget& a, const Budget& b) {
    return fct_comparaison(a.code, b.code) < 0;
}

} // namespace

std::string nom_fichier_budgets(const char* nom_fich_code) {
    const std::string code(nom_fich_code);
    const std::size_t separateur = code.find_last_of("\\/");
    return (separateur == std::string::npos ? std::string() : code.substr(0, separateur + 1)) +
           "budget.txt";
}

EtatBudgets Lecture_budgets(const char* nom, std::vector<Budget>& budgets) {
    budgets.clear();
    std::FILE* f = ouvre_fichier(nom, "rb");
    if (f == nullptr) return EtatBudgets::lus; // no file yet: no budgets
    std::fclose(f);
    std::string octets;
    if (!lit_fichier(nom, octets, TAILLE_MAX)) return EtatBudgets::endommage;
    if (!octets.empty() && octets.back() != '\n') return EtatBudgets::endommage;

    std::vector<Budget> lus;
    std::size_t debut = 0;
    while (debut < octets.size()) {
        const std::size_t fin = octets.find('\n', debut);
        const std::string ligne = octets.substr(debut, fin - debut);
        debut = fin + 1;
        if (lus.size() == LIGNES_MAX || ligne.size() < LONG_CODE + 2 || ligne[LONG_CODE] != ' ')
            return EtatBudgets::endommage;
        Budget budget{};
        const std::string code = ligne.substr(0, LONG_CODE);
        if (!code_stocke(code) || !lit_montant(ligne.substr(LONG_CODE + 1), budget.centimes))
            return EtatBudgets::endommage;
        std::memcpy(budget.code, code.data(), LONG_CODE);
        if (!lus.empty() && !avant(lus.back(), budget)) return EtatBudgets::endommage;
        lus.push_back(budget);
    }
    budgets = std::move(lus);
    return EtatBudgets::lus;
}

std::string octets_budgets(std::vector<Budget> budgets) {
    std::sort(budgets.begin(), budgets.end(), avant);
    std::string octets;
    for (const Budget& budget : budgets)
        octets +=
            std::string(budget.code, LONG_CODE) + ' ' + texte_centimes(budget.centimes) + '\n';
    return octets;
}

bool Enregistre_budgets(const char* nom, const std::vector<Budget>& budgets) {
    const std::string octets = octets_budgets(budgets);
    return remplace_fichier(nom, octets.data(), octets.size());
}

const Budget* budget_du_code(const std::vector<Budget>& budgets, const char* code) {
    for (const Budget& budget : budgets)
        if (std::strncmp(budget.code, code, LONG_CODE) == 0) return &budget;
    return nullptr;
}
