// The ".aut" reader on any file: only whole records are read, and the schedule of every
// record that can be followed moves forward month by month through real dates, each on the
// day wanted or the last day of a shorter month.
#include "auto_op.h"
#include "fichier_fuzz.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

unsigned dernier_jour(unsigned mois, unsigned annee) {
    for (unsigned jour = 31; jour > 28; --jour)
        if (TDate(jour, mois, annee).IsValid()) return jour;
    return 28;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Fichier_fuzz fichier(data, size);
    const char* nom = fichier.nom();

    std::vector<Op_Auto> ops;
    const int lu = Lecture_op_auto(nom, ops);
    if (lu != 0) return 0;
    if (ops.size() != size / sizeof(Op_Auto)) std::abort();
    for (Op_Auto op : ops) {
        if (!op.Valide()) continue;
        const unsigned jour = op.Jour_voulu();
        if (jour < 1 || jour > 31) std::abort();
        for (int pas = 0; pas < 24 && op.Date_Suivant.Year() < 9000; ++pas) {
            const TDate avant = op.Date_Suivant;
            op.Avance();
            const TDate apres = op.Date_Suivant;
            if (!apres.IsValid() || !(avant < apres)) std::abort();
            const unsigned mois = (avant.Month() - 1 + static_cast<unsigned>(op.Frequence)) % 12;
            if (apres.Month() != mois + 1) std::abort();
            const unsigned attendu = std::min(jour, dernier_jour(apres.Month(), apres.Year()));
            if (apres.DayOfMonth() != attendu) std::abort();
        }
    }
    return 0;
}
