/*
 * Answers key reads from a script and gives back what the code under test drew. tape and touche
 * append to one queue, and lire_touche takes from its front; the reading methods look at the
 * shared model of ecran_console(), so nothing drawn is kept here. The destructor puts the former
 * backend back, so nested objects must end in reverse order.
 */
#include "virtual_console.h"

ConsoleVirtuelle::ConsoleVirtuelle() {
    reinitialise_ecran();
    precedent_ = installe_backend(this);
}

ConsoleVirtuelle::~ConsoleVirtuelle() {
    installe_backend(precedent_);
}

ConsoleVirtuelle& ConsoleVirtuelle::tape(std::string_view texte) {
    for (char c : texte)
        script_.push_back(static_cast<unsigned char>(c));
    return *this;
}

ConsoleVirtuelle& ConsoleVirtuelle::touche(int code, int fois) {
    for (int i = 0; i < fois; ++i)
        script_.push_back(code);
    return *this;
}

std::string ConsoleVirtuelle::ligne(int y) const {
    return texte(1, y, CONSOLE_COLONNES);
}

std::string ConsoleVirtuelle::texte(int x, int y, int n) const {
    std::string resultat;
    const auto& cellules = ecran_console().cellules;
    if (y < 1 || y > CONSOLE_LIGNES) return resultat;
    // Columns off the screen are skipped, not padded, so fewer than n bytes may come back.
    for (int i = x; i < x + n && i <= CONSOLE_COLONNES; ++i)
        if (i >= 1) resultat.push_back(static_cast<char>(cellules[y - 1][i - 1].caractere));
    return resultat;
}

std::string ConsoleVirtuelle::ligne_nette(int y) const {
    std::string l = ligne(y);
    // On a blank line the search gives npos, and npos + 1 wraps to 0, so the whole line is erased.
    l.erase(l.find_last_not_of(' ') + 1);
    return l;
}

int ConsoleVirtuelle::attribut(int x, int y) const {
    if (x < 1 || x > CONSOLE_COLONNES || y < 1 || y > CONSOLE_LIGNES) return -1;
    return ecran_console().cellules[y - 1][x - 1].attribut;
}

std::string ConsoleVirtuelle::capture() const {
    std::string s;
    for (int y = 1; y <= CONSOLE_LIGNES; ++y) {
        s += ligne_nette(y);
        s += '\n';
    }
    return s;
}

int ConsoleVirtuelle::lire_touche(const Ecran&) {
    if (script_.empty()) throw FinDuScript();
    int code = script_.front();
    script_.pop_front();
    return code;
}

bool ConsoleVirtuelle::touche_prete(const Ecran&) {
    return !script_.empty();
}
