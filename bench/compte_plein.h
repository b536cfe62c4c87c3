// The full account the benchmarks work on, written by its generator into the current folder.
#pragma once

#include "type_def.h"

#include <filesystem>

// The most entries an account holds, and the most codes.
constexpr int FICHES_PLEIN = 32766;
constexpr int CODES_PLEIN = 500;

// The account file the pointer file names.
constexpr char NOM_COMPTE_PLEIN[] = "compte\\PLEIN.cpt";

// In the current folder: "code.gec" with 500 codes (C000 to C499), the pointer file "fichier"
// naming NOM_COMPTE_PLEIN, and that account with `nombre` entries in date order from 1990, three
// a day, of every payment type, labels and codes varied, all but the last 300 cleared; the
// balances agree with the entries. Returns the header written (its names set as talvine sets
// them), or a context whose suivant is 0 when a file could not be written.
ctxt ecrit_compte_plein(int nombre = FICHES_PLEIN);

// A fresh folder as the current one for the object's lifetime.
class Dossier_banc {
  public:
    Dossier_banc();
    ~Dossier_banc();
    Dossier_banc(const Dossier_banc&) = delete;
    Dossier_banc& operator=(const Dossier_banc&) = delete;

  private:
    std::filesystem::path chemin_, precedent_;
};
