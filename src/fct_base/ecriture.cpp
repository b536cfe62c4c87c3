// Record writes to an account file, each through the gate for writes.
#include "ecriture.h"

#include "compte.h"
#include "console.h"
#include "cp437.h"
#include "fichiers.h"
#include "journal_compte.h"
#include "messages.h"
#include "reprise.h"
#include "tailles.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The `taille` bytes at `position` of `nom` now, fewer past its end.
std::string octets_en_place(const char* nom, long position, std::size_t taille) {
    std::string octets;
    std::FILE* f = ouvre_en_lecture(nom, TAILLE_MAX_COMPTE);
    if (f == nullptr) return octets;
    // Sized for the whole read, then cut to the count fread returns: bytes lying past the end are
    // missing from the result, and a failed seek leaves it empty.
    octets.resize(taille);
    octets.resize(std::fseek(f, position, SEEK_SET) == 0 ? std::fread(&octets[0], 1, taille, f)
                                                         : 0);
    std::fclose(f);
    return octets;
}

// Writes `taille` bytes at `position`, or only says "Erreur programmation" when the record
// number is wrong. Every failure of the file itself is reported and gives -1.
int ecrit_enregistrement(const char* nom, bool numero_correct, long position, const void* octets,
                         std::size_t taille) {
    if (numero_correct) {
        Action_journal ecriture;
        ecriture.fichier = FICHIER_COMPTE;
        ecriture.position = position;
        // The old bytes have to be read before the file is written below; an entry added exactly
        // at the end of the file has none, so avant is then empty.
        ecriture.avant = octets_en_place(nom, position, taille);
        porte_ecriture(ecriture, nom, false);
    }
    // "r+b" keeps the existing content and does not create a missing file; a "w" mode would empty
    // the account.
    std::FILE* f = ouvre_fichier(nom, "r+b");
    if (f == nullptr) {
        cprintf("Erreur ouverture fichier\n");
        return -1;
    }
    if (!numero_correct) {
        cprintf("Erreur programmation\n");
        std::fclose(f);
        return 0;
    }
    bool ecrit = std::fseek(f, position, SEEK_SET) == 0 && ecrit_octets(f, octets, taille);
    // Closed first in the expression so that a failed write still closes the file; buffered bytes
    // may fail only at the close, so its result counts too.
    ecrit = ferme_fichier(f) && ecrit;
    if (!ecrit) {
        cprintf("%s", ERREUR_ECRITURE_FICHIER);
        return -1;
    }
    return 0;
}

} // namespace

int Ecriture_ligne(const char* nom, int numero, const Fiche& fiche) {
    // With a 93-byte header and 60-byte entries, entry 3 goes to 93 + 2 * 60 = 213. Below 1 the
    // position is a placeholder that is never written to.
    return ecrit_enregistrement(nom, numero >= 1, numero >= 1 ? position_fiche(numero) : 0, &fiche,
                                sizeof fiche);
}

int Ecriture_ligne(const char* nom, int numero, const ctxt& contexte) {
    // Stops before nb_code: the members from there on live only in memory.
    return ecrit_enregistrement(nom, numero == 0, 0, &contexte,
                                static_cast<std::size_t>(taille_entete()));
}

int Ecriture_entete(const ctxt& contexte) {
    ctxt stocke{};
    const int lu = Lecture_entete(contexte.nom_fichier, stocke);
    if (lu == 0 && std::memcmp(&stocke, &contexte, static_cast<std::size_t>(taille_entete())) == 0)
        return 0;
    // A file that could not be opened (-1) is not stopped here.
    if (lu == -2) {
        cprintf(CP437("Fichier endommagé : en-tête non écrit\n"));
        return -1;
    }
    if (Reprise_intention(contexte.nom_fichier) == -1) {
        cprintf("%s", ERREUR_ECRITURE_FICHIER);
        return -1;
    }
    return Ecriture_ligne(contexte.nom_fichier, 0, contexte);
}
