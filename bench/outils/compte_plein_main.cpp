// Writes the full account of the benchmarks into the current folder: compte_plein [ENTRIES].
#include "compte_plein.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
    const int nombre = argc > 1 ? std::atoi(argv[1]) : FICHES_PLEIN;
    if (nombre < 0 || nombre > FICHES_PLEIN) {
        std::fprintf(stderr, "compte_plein: 0 to %d entries\n", FICHES_PLEIN);
        return 2;
    }
    if (ecrit_compte_plein(nombre).suivant == 0) {
        std::perror("compte_plein");
        return 1;
    }
    return 0;
}
