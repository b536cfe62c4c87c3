// A scripted console for tests: keys go in, the screen model is read out.
#pragma once

#include "console.h"
#include "screen.h"

#include <deque>
#include <exception>
#include <string>
#include <string_view>

// Thrown by getch when the script has no key left, so that a test can never hang.
struct FinDuScript : std::exception {
    const char* what() const noexcept override { return "no key left in the script"; }
};

// Installed for its lifetime: a blank screen (attribute 7) and an empty script.
class ConsoleVirtuelle : public ConsoleBackend {
  public:
    ConsoleVirtuelle();
    ~ConsoleVirtuelle() override;
    ConsoleVirtuelle(const ConsoleVirtuelle&) = delete;
    ConsoleVirtuelle& operator=(const ConsoleVirtuelle&) = delete;

    // Script: each byte of `texte` is one key (code page 437 bytes).
    ConsoleVirtuelle& tape(std::string_view texte);
    // One key by code: 0..255 or 1000 + scan code (see key:: in console.h).
    ConsoleVirtuelle& touche(int code, int fois = 1);
    int touches_restantes() const { return static_cast<int>(script_.size()); }

    // The model. Lines and columns are 1-based, as in gotoxy.
    std::string ligne(int y) const;               // 80 bytes
    std::string texte(int x, int y, int n) const; // n bytes from column x
    std::string ligne_nette(int y) const;         // the line without its trailing blanks
    int attribut(int x, int y) const;             // -1 off the screen
    int curseur_x() const { return ecran_console().x + 1; }
    int curseur_y() const { return ecran_console().y + 1; }
    int forme_curseur() const { return ecran_console().forme_curseur; }
    // The whole screen, one line per row without trailing blanks, for failure messages.
    std::string capture() const;

    int lire_touche(const Ecran& ecran) override;
    bool touche_prete(const Ecran& ecran) override;

  private:
    std::deque<int> script_;
    ConsoleBackend* precedent_;
};
