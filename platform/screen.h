// The screen model behind the console calls: cells, cursor, attribute, and the backend
// that shows the model and supplies keys.
#pragma once

#include <array>
#include <cstdint>

struct Cellule {
    std::uint8_t caractere; // code page 437 byte
    std::uint8_t attribut;
};

struct Ecran {
    std::array<std::array<Cellule, 80>, 25> cellules;
    int x = 0; // cursor column, 0-based
    int y = 0; // cursor line, 0-based
    int forme_curseur = 2;
    std::uint8_t attribut = 7; // a PC console starts light grey on black
};

// Where the model is shown and keys come from: the real terminal or a test script.
class ConsoleBackend {
  public:
    virtual ~ConsoleBackend() = default;
    // Waits for one key and returns its code (0..255, or 1000 + scan code). The model is
    // shown first, so what the user sees is up to date whenever a key is awaited.
    virtual int lire_touche(const Ecran& ecran) = 0;
    // Whether a key is waiting; never blocks.
    virtual bool touche_prete(const Ecran& ecran) = 0;
    // Told of every console call, so that a test backend can bound the calls made between
    // two keys.
    virtual void appel_console() {}
};

// The model all console calls work on.
Ecran& ecran_console();

// Installs the backend (null: none); returns the previous one. While a backend is installed,
// std::cout and std::cerr write at the cursor; without one they reach the real streams.
ConsoleBackend* installe_backend(ConsoleBackend* backend);

// Blanks the model to its start-up state (attribute 7, cursor at the top left, normal shape).
void reinitialise_ecran();
