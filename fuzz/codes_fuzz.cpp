// The codes file reader on any file: the count stays within the codes the file holds and
// within 500, every code read is at most 9 characters, and a lookup always ends.
#include "code.h"
#include "fichier_fuzz.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Fichier_fuzz fichier(data, size);
    const char* nom = fichier.nom();

    const int nombre = Lecture_nombre_codes(nom);
    const long presents = static_cast<long>(size + 2) / (LONG_CODE + 2) - 1;
    if (nombre < -1 || nombre > MAX_CODES || (nombre > 0 && nombre > presents)) std::abort();
    for (int i = 0; i <= nombre + 1; ++i) {
        char code[LONG_CODE + 1];
        Lecture_code(nom, i, code);
        if (std::strlen(code) > static_cast<std::size_t>(LONG_CODE)) std::abort();
    }
    char cherche[LONG_CODE + 1] = "ALIM     ";
    Code_bon(nom, nombre, cherche);
    Code_bon(nom, MAX_CODES + 10, cherche);
    return 0;
}
