// Months, bars and the printing of BILAN and EVOLUTION.
#include "rapports.h"

#include "console.h"
#include "fct_base.h"
#include "messages.h"
#include "printer.h"

#include <algorithm>

TDate date_de_travail(const ctxt& contexte) {
    const TDate date = contexte.date_sys;
    return date.IsValid() ? date : TDate();
}

// Years times twelve plus a zero-based month, so the difference of two results is a number of
// months: March 2024 gives 2024 * 12 + 2 = 24290, which premier_jour splits back into year 2024
// and month 3.
int mois_absolu(const TDate& date) {
    return static_cast<int>(date.Year()) * 12 + static_cast<int>(date.Month()) - 1;
}

TDate premier_jour(int mois) {
    return TDate(1, static_cast<unsigned>(mois % 12 + 1), static_cast<unsigned>(mois / 12));
}

int demi_cases(std::uint64_t valeur, std::uint64_t plein, int cases) {
    if (valeur == 0 || plein == 0 || cases <= 0) return 0;
    const unsigned __int128 demis_max = static_cast<unsigned __int128>(cases) * 2;
    // The product is taken in 128 bits so that a large valeur cannot overflow, and adding plein /
    // 2 rounds to the nearest: 50 out of 200 over 10 cells gives (50 * 20 + 100) / 200 = 5 half
    // cells, which barre draws as two full blocks and a left half.
    const unsigned __int128 demis = (valeur * demis_max + plein / 2) / plein;
    return static_cast<int>(std::clamp<unsigned __int128>(demis, 1, demis_max));
}

std::string barre(int demis) {
    std::string texte(static_cast<std::size_t>(std::max(demis, 0) / 2), BLOC_PLEIN);
    if (demis % 2 != 0) texte += BLOC_GAUCHE;
    return texte;
}

std::string cadre(std::string texte, int largeur) {
    texte.resize(static_cast<std::size_t>(std::max(largeur, 0)), ' ');
    return texte;
}

std::string a_droite(const std::string& texte, int largeur) {
    const std::size_t n = static_cast<std::size_t>(std::max(largeur, 0));
    return texte.size() >= n ? texte : std::string(n - texte.size(), ' ') + texte;
}

void ligne_rapport(int y, const std::string& texte, int attribut) {
    const std::string ligne = cadre(texte, CONSOLE_COLONNES);
    gotoxy(1, y);
    textattr(attribut);
    cputs_n(ligne.data(), CONSOLE_COLONNES);
    // The attribute goes back to normal so that later text does not take the colours of this line.
    textattr(ATTR_NORMAL);
}

bool imprime_rapport(const std::string& octets, int ligne) {
    std::FILE* imprimante = ouvre_imprimante();
    const char* message = "Imprimante non disponible";
    bool imprime = false;
    if (imprimante != nullptr) {
        const bool ecrit = ecrit_imprimante(imprimante, octets.data(), octets.size());
        // The printer is closed before ecrit is tested, so a failed write still closes it, and an
        // error on closing counts as a failed print.
        imprime = ferme_imprimante(imprimante) && ecrit;
        message = imprime ? IMPRESSION_TERMINEE : "Erreur d'impression";
    }
    efface_ligne(ligne);
    cprintf("%s", message);
    return imprime;
}
