// The full account the benchmarks work on, written by its generator into the current folder.
#pragma once

#include "type_def.h"

#include <filesystem>

// The most entries an account holds, and the most codes.
constexpr int FICHES_PLEIN = 32766;
constexpr int CODES_PLEIN = 500;

// The account file the pointer file names.
constexpr char NOM_COMPTE_PLEIN[] = "compte\\PLEIN.cpt";

// Entry `numero` (1 to `nombre`) of a generated account of `nombre` entries, in date order.
using Fiche_generee = Fiche (*)(int numero, int nombre);

// The entries of the full account: from 1990, three a day, of every payment type, labels and
// codes varied, all but the last 300 cleared.
Fiche fiche_variee(int numero, int nombre);
// Card payments of 12.50 coded C000, not cleared, one a day: entry n, "ENTREE n", on 1 January
// 1990 + n days.
Fiche paiement_du_jour(int numero, int nombre);

// In the current folder: "code.gec" with 500 codes (C000 to C499), the pointer file "fichier"
// naming NOM_COMPTE_PLEIN, and that account with entries 1 to `nombre` made by `fiche_de`; the
// balances agree with the entries. Returns the header written (its names set as talvine sets
// them), or a context whose suivant is 0 when a file could not be written.
ctxt ecrit_compte_plein(int nombre = FICHES_PLEIN, Fiche_generee fiche_de = fiche_variee);

// The floor of the operations that pass over the whole account: every entry of the file of
// `contexte` read once, a block at a time. The sum of their francs, so that none is skipped.
long lit_compte(const ctxt& contexte);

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
