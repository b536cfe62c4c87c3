// An entry put in its date order in the account file itself, the entries it passes read and
// written back in one block: a second way to order entries, against which the tests check
// the place the commit gives a new or changed entry.
#pragma once

#include "console.h"
#include "fct_base.h"
#include "fichiers.h"
#include "sauvegarde.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

// Entries premier .. premier + nombre - 1 from fiches into the file, in one open and one
// write; 0, or -1 with the message of the failure on the screen.
inline int Ecriture_bloc(const char* nom, int premier, int nombre, const Fiche* fiches) {
    sauvegarde_avant_ecriture(nom);
    std::FILE* f = ouvre_fichier(nom, "r+b");
    if (f == nullptr) {
        cprintf("Erreur ouverture fichier\n");
        return -1;
    }
    const long position =
        taille_entete() + (static_cast<long>(premier) - 1) * static_cast<long>(sizeof(Fiche));
    bool ecrit = std::fseek(f, position, SEEK_SET) == 0 &&
                 ecrit_octets(f, fiches, static_cast<std::size_t>(nombre) * sizeof(Fiche));
    ecrit = ferme_fichier(f) && ecrit;
    if (!ecrit) {
        cprintf("Erreur \x82"
                "criture fichier\n");
        return -1;
    }
    return 0;
}

// Moves entry Indice_Ajout to its place in date order: back past the entries dated after
// it, or else forward past those dated before it, never past one of its own date. An entry
// already in its place is not written.
inline void tri_fichier(pctxt contexte, int Indice_Ajout) {
    const char* nom = contexte->nom_fichier;
    const int dernier = contexte->suivant - 1;
    if (Indice_Ajout < 1 || Indice_Ajout > dernier) return;

    // The entry and its two neighbours in one read: most entries are already in place.
    const int rang = Indice_Ajout > 1 ? 1 : 0; // of the entry among them
    const int premier_voisin = Indice_Ajout - rang;
    Fiche voisins[3];
    const int lus = Lecture_bloc(nom, premier_voisin,
                                 std::min(dernier, Indice_Ajout + 1) - premier_voisin + 1, voisins);
    if (lus <= rang) return;
    const std::uint32_t jour_entree = voisins[rang].Date_Op.Julian();
    const bool recule = rang > 0 && jour_entree < voisins[rang - 1].Date_Op.Julian();
    const bool avance =
        !recule && lus > rang + 1 && voisins[rang + 1].Date_Op.Julian() < jour_entree;
    if (!recule && !avance) return;

    // A neighbour that cannot be read ends the walk, as the end of the file does.
    Lecteur_fiches lecteur(nom, recule);
    const auto jour_de = [&](int numero, std::uint32_t& jour) {
        const Fiche* voisine = lecteur.fiche(numero);
        if (voisine != nullptr) jour = voisine->Date_Op.Julian();
        return voisine != nullptr;
    };
    int place = Indice_Ajout;
    std::uint32_t jour = 0;
    while (place > 1 && jour_de(place - 1, jour) && jour_entree < jour)
        --place;
    if (place == Indice_Ajout)
        while (place < dernier && jour_de(place + 1, jour) && jour < jour_entree)
            ++place;

    // The entries from the entry to its place, read and written back moved, each once; an
    // entry that cannot be read now leaves the file as it was.
    const int debut = std::min(place, Indice_Ajout);
    const int nombre = std::max(place, Indice_Ajout) - debut + 1;
    std::vector<Fiche> bloc(static_cast<std::size_t>(nombre), Fiche{});
    if (Lecture_bloc(nom, debut, nombre, bloc.data()) != nombre) return;
    if (place < Indice_Ajout)
        std::rotate(bloc.begin(), bloc.end() - 1, bloc.end());
    else
        std::rotate(bloc.begin(), bloc.begin() + 1, bloc.end());
    Ecriture_bloc(nom, debut, nombre, bloc.data());
}
