// The main loop run whole on the scripted console: the console as main leaves it, a codes file
// and an accounts folder, and a console that runs an action while the program waits for a key.
#pragma once

#include "console.h"
#include "tdate.h"
#include "test_support.h"
#include "virtual_console.h"

#include <filesystem>
#include <functional>
#include <utility>

namespace boucle_principale {

// European dates, the normal colours on a blank screen, the codes 601 and ALIM in code.gec and
// an empty folder compte.
inline void prepare() {
    TDate::SetPrintOption(TDate::EuropeanNumbers);
    textattr(ATTR_NORMAL);
    clrscr();
    ecrit_fichier("code.gec", "000000002\r\n601      \r\nALIM     \r\n");
    std::filesystem::create_directory("compte");
}

// A scripted console that can run an action while the program waits for a key.
class ConsoleAPause : public ConsoleVirtuelle {
  public:
    // `action` runs once `n` more keys have been read, before the next one is given.
    void pause(int n, std::function<void()> action) {
        pause_ = lues_ + n;
        action_ = std::move(action);
    }
    int lire_touche(const Ecran& ecran) override {
        if (lues_ == pause_ && action_) {
            auto action = std::move(action_);
            action_ = nullptr;
            action();
        }
        ++lues_;
        return ConsoleVirtuelle::lire_touche(ecran);
    }

  private:
    int lues_ = 0;
    int pause_ = -1;
    std::function<void()> action_;
};

} // namespace boucle_principale
