// Record access to an account file: one entry or the header read per call, the header checked
// before it is trusted, the layout of the file, and what a marked entry is.
#include "compte.h"

#include "console.h"
#include "fichiers.h"
#include "tailles.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace {

// Only its layout counts: the stored header is everything that lies before nb_code.
const ctxt Contexte_const{};
const int Offset_Ctxt = static_cast<int>(reinterpret_cast<const char*>(&Contexte_const.nb_code) -
                                         reinterpret_cast<const char*>(&Contexte_const));

// Reads entry `numero` into fiche; -1 when the file cannot be opened, else 0 with the number
// of bytes actually read in `lus`. A number below 1 is a caller's mistake: nothing is read.
int lit_fiche(const char* nom, int numero, Fiche& fiche, std::size_t& lus) {
    lus = 0;
    std::FILE* f = ouvre_en_lecture(nom, TAILLE_MAX_COMPTE);
    if (f == nullptr) return -1;
    if (numero < 1)
        cprintf("Erreur programmation");
    else if (std::fseek(f, position_fiche(numero), SEEK_SET) == 0)
        lus = std::fread(&fiche, 1, sizeof fiche, f);
    std::fclose(f);
    return 0;
}

static_assert(std::is_trivially_copyable<Fiche>::value && std::is_trivially_copyable<ctxt>::value,
              "records are copied as their bytes");

} // namespace

// Byte offset of entry `numero` (1 or more); 64 bits, so no entry number can overflow it.
long position_fiche(int numero) {
    return Offset_Ctxt + (static_cast<long>(numero) - 1) * static_cast<long>(sizeof(Fiche));
}

int taille_entete() {
    return Offset_Ctxt;
}

int Ajoute_Path(char* nom) {
    constexpr std::size_t place = LONG_NOM + 1 - (sizeof PREFIXE_COMPTES - 1);
    const std::size_t longueur = strnlen(nom, place);
    if (longueur >= place) return -1;
    char nombis[LONG_NOM + 1];
    std::memcpy(nombis, nom, longueur + 1);
    std::memcpy(nom, PREFIXE_COMPTES, sizeof PREFIXE_COMPTES - 1);
    std::memcpy(nom + sizeof PREFIXE_COMPTES - 1, nombis, longueur + 1);
    return 0;
}

int Lecture_ligne(const char* nom, int numero, Fiche& fiche) {
    std::size_t lus;
    return lit_fiche(nom, numero, fiche, lus);
}

bool Lecture_ligne_entiere(const char* nom, int numero, Fiche& fiche) {
    std::size_t lus;
    return lit_fiche(nom, numero, fiche, lus) == 0 && lus == sizeof fiche;
}

int Lecture_ligne(const char* nom, int numero, ctxt& contexte) {
    std::FILE* f = ouvre_en_lecture(nom, TAILLE_MAX_COMPTE);
    if (f == nullptr) return -1;
    if (numero != 0)
        cprintf("Erreur programmation");
    else if (std::fseek(f, 0, SEEK_SET) == 0)
        (void)std::fread(&contexte, 1, static_cast<std::size_t>(Offset_Ctxt), f);
    std::fclose(f);
    return 0;
}

namespace {

// The header of the account open in f, its size into `taille`; with `derniere`, also the date
// of the last entry (0 when the account has none).
int entete_ouvert(std::FILE* f, ctxt& contexte, TDate* derniere, long& taille) {
    ctxt lu{};
    const std::size_t lus = std::fread(&lu, 1, static_cast<std::size_t>(Offset_Ctxt), f);
    taille = taille_fichier(f);
    const bool compte = lus == static_cast<std::size_t>(Offset_Ctxt) && lu.suivant >= 1 &&
                        position_fiche(lu.suivant) <= taille;
    std::uint32_t jour = 0;
    if (compte && derniere != nullptr && lu.suivant > 1 &&
        std::fseek(f, position_fiche(lu.suivant - 1) + static_cast<long>(offsetof(Fiche, Date_Op)),
                   SEEK_SET) == 0 &&
        std::fread(&jour, 1, sizeof jour, f) != sizeof jour)
        jour = 0;
    if (!compte) return -2;
    std::memcpy(static_cast<void*>(&contexte), &lu, static_cast<std::size_t>(Offset_Ctxt));
    if (derniere != nullptr) std::memcpy(static_cast<void*>(derniere), &jour, sizeof jour);
    return 0;
}

// Lecture_entete in one open.
int lit_entete(const char* nom, ctxt& contexte, TDate* derniere) {
    errno = 0;
    std::FILE* f = ouvre_en_lecture(nom, TAILLE_MAX_COMPTE);
    if (f == nullptr) return errno == EFBIG ? -2 : -1;
    long taille = -1;
    const int lu = entete_ouvert(f, contexte, derniere, taille);
    std::fclose(f);
    return lu;
}

} // namespace

int Lecture_entete(const char* nom, ctxt& contexte) {
    return lit_entete(nom, contexte, nullptr);
}

int Lecture_entete(const char* nom, ctxt& contexte, TDate& derniere) {
    return lit_entete(nom, contexte, &derniere);
}

int Lecture_entete(std::FILE* f, ctxt& contexte, long& taille) {
    return std::fseek(f, 0, SEEK_SET) == 0 ? entete_ouvert(f, contexte, nullptr, taille) : -2;
}

TDate date_non_marquee() {
    return TDate(1, 1, ANNEE_NON_MARQUEE);
}

bool est_marquee(const Fiche& fiche) {
    return TDate(fiche.Date_Marquage).Year() != ANNEE_NON_MARQUEE;
}
