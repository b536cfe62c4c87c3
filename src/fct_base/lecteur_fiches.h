// The entries of an account file read a block at a time.
#pragma once

#include "type_def.h"

#include <vector>

// Entries premier .. premier + nombre - 1 into fiches, in one open and one read; the number
// of whole entries read (0 when the file cannot be opened or premier is below 1).
int Lecture_bloc(const char* nom, int premier, int nombre, Fiche* fiches);

// The entries of an account file a block at a time, for the loops over the whole file. The
// file is open only while a block is read, so none stays open while the user is asked.
class Lecteur_fiches {
  public:
    static constexpr int FICHES_PAR_BLOC = 65536 / static_cast<int>(sizeof(Fiche));

    // `arriere`: the file is walked from its end, so the first block ends at the first
    // entry asked for.
    explicit Lecteur_fiches(const char* nom, bool arriere = false);
    // Entry `numero`, or null when it cannot be read whole. A number outside the block held
    // loads the block that starts at it (going forward) or ends at it (going backward).
    const Fiche* fiche(int numero);

  private:
    const char* nom_;
    bool arriere_;
    int premier_ = 0; // number of bloc_[0]
    int nombre_ = 0;  // entries held
    std::vector<Fiche> bloc_;
};
