// The entries of an account file read a block at a time.
#include "lecteur_fiches.h"

#include "compte.h"
#include "fichiers.h"
#include "tailles.h"

#include <algorithm>
#include <cstdio>

int Lecture_bloc(const char* nom, int premier, int nombre, Fiche* fiches) {
    if (premier < 1 || nombre < 1) return 0;
    std::FILE* f = ouvre_en_lecture(nom, TAILLE_MAX_COMPTE);
    if (f == nullptr) return 0;
    std::size_t lus = 0;
    if (std::fseek(f, position_fiche(premier), SEEK_SET) == 0)
        lus = std::fread(fiches, sizeof(Fiche), static_cast<std::size_t>(nombre), f);
    std::fclose(f);
    return static_cast<int>(lus);
}

// The block starts as copies of one blank entry: a blank entry reads the clock for its dates.
Lecteur_fiches::Lecteur_fiches(const char* nom, bool arriere)
    : nom_(nom), arriere_(arriere), bloc_(FICHES_PAR_BLOC, Fiche{}) {}

const Fiche* Lecteur_fiches::fiche(int numero) {
    if (numero < 1) return nullptr;
    if (nombre_ == 0 || numero < premier_ || numero >= premier_ + nombre_) {
        const bool arriere = nombre_ == 0 ? arriere_ : numero < premier_;
        premier_ = arriere ? std::max(1, numero - FICHES_PAR_BLOC + 1) : numero;
        nombre_ = Lecture_bloc(nom_, premier_, FICHES_PAR_BLOC, bloc_.data());
        if (numero >= premier_ + nombre_) return nullptr;
    }
    return &bloc_[numero - premier_];
}
