// F1: a full-screen page of the keys and choices of the screen the user is on; any key gives
// the screen back as it was.
#pragma once

#include <string>
#include <vector>

enum class Page_aide {
    menu_principal,
    debit_credit,
    marquage,
    modification,
    recherche,
    listing,
    fichier,
    correction_compte,
    fin,
    rapprochement,
    codes,
    op_auto,
    annulation,
    comptes,
    virement,
    bilan,
    evolution,
    pointage,
    recherche_comptes
};
constexpr int NB_PAGES_AIDE = static_cast<int>(Page_aide::recherche_comptes) + 1;

// The page F1 shows from here to the end of the scope; then the one before it again.
class Aide_courante {
  public:
    explicit Aide_courante(Page_aide page);
    ~Aide_courante();
    Aide_courante(const Aide_courante&) = delete;
    Aide_courante& operator=(const Aide_courante&) = delete;

  private:
    Page_aide precedente_;
};

// The page of the current screen drawn over the whole screen, until a key; the screen then
// back as it was, cells, cursor and attribute. What F1 calls (installe_aide).
void affiche_aide();

// The lines of a page, in code page 437: its title first, then at most 21 lines of at most
// 78 characters.
const std::vector<std::string>& lignes_aide(Page_aide page);
