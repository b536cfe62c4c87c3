// The account header reader on any file: a file taken as an account has room for every entry
// its header counts, each of which reads whole and makes an entry line that fits its buffer;
// a file refused leaves the context as it was.
#include "fct_base.h"
#include "fichier_fuzz.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Fichier_fuzz fichier(data, size);
    const char* nom = fichier.nom();

    ctxt contexte{};
    std::memset(&contexte, 0x5a, sizeof contexte);
    ctxt avant;
    std::memcpy(&avant, &contexte, sizeof contexte);
    const int lu = Lecture_entete(nom, contexte);
    if (lu != 0) {
        if (std::memcmp(&avant, &contexte, sizeof contexte) != 0) std::abort();
    } else {
        const long suivant = contexte.suivant;
        if (suivant < 1 || static_cast<long>(size) < 93 + 60 * (suivant - 1)) std::abort();
        Lecteur_fiches lecteur(nom, true);
        for (int i = static_cast<int>(suivant) - 1; i >= 1; --i) {
            const Fiche* fiche = lecteur.fiche(i);
            if (fiche == nullptr) std::abort();
            char ligne[LONG_LIGNE_FICHE + 1];
            formatte_fiche(*fiche, ligne, i);
            if (std::strlen(ligne) > static_cast<std::size_t>(LONG_LIGNE_FICHE)) std::abort();
        }
    }
    return 0;
}
