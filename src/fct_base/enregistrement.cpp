// The commit of a change of an account: entries added, replaced, marked or taken out, each
// in date order and whole, with the header that counts them, or nothing changed.
#include "enregistrement.h"

#include "annulation.h"
#include "compte.h"
#include "console.h"
#include "fichiers.h"
#include "intention.h"
#include "messages.h"
#include "sauvegarde.h"
#include "tailles.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Up to `taille` bytes from `position` into `octets`, in one open and one read; the number
// read (0 when the file cannot be opened).
std::size_t lit_octets(const char* nom, long position, std::size_t taille, void* octets) {
    std::FILE* f = ouvre_en_lecture(nom, TAILLE_MAX_COMPTE);
    if (f == nullptr) return 0;
    std::size_t lus = 0;
    if (std::fseek(f, position, SEEK_SET) == 0) lus = std::fread(octets, 1, taille, f);
    std::fclose(f);
    return lus;
}

// The day number of the entry whose 60 bytes start at `fiche`.
std::uint32_t jour_de(const unsigned char* fiche) {
    std::uint32_t jour;
    std::memcpy(&jour, fiche + offsetof(Fiche, Date_Op), sizeof jour);
    return jour;
}

// Where entry `indice` of entries 1..dernier, dated `jour_entree`, belongs: back past every
// entry dated after it, or when there is none, forward past every entry dated before it. An
// entry of the same date is never passed. jour_voisin(n, jour) gives the day of entry n, or
// false when it cannot be read, which ends the walk there.
template <class Jour_voisin>
int place_en_ordre(int indice, int dernier, std::uint32_t jour_entree, Jour_voisin jour_voisin) {
    int place = indice;
    std::uint32_t jour = 0;
    while (place > 1 && jour_voisin(place - 1, jour) && jour_entree < jour)
        --place;
    if (place == indice)
        while (place < dernier && jour_voisin(place + 1, jour) && jour < jour_entree)
            ++place;
    return place;
}

// In the entries lying from `fiches`, entry `de` (from 0) taken out and put back at `vers`,
// the entries between closing up.
void deplace_fiche(unsigned char* fiches, int de, int vers) {
    if (de == vers) return;
    unsigned char* const depart = fiches + static_cast<std::size_t>(de) * sizeof(Fiche);
    unsigned char* const arrivee = fiches + static_cast<std::size_t>(vers) * sizeof(Fiche);
    unsigned char entree[sizeof(Fiche)];
    std::memcpy(entree, depart, sizeof entree);
    if (vers < de)
        std::memmove(arrivee + sizeof(Fiche), arrivee, static_cast<std::size_t>(depart - arrivee));
    else
        std::memmove(depart, depart + sizeof(Fiche), static_cast<std::size_t>(arrivee - depart));
    std::memcpy(arrivee, entree, sizeof entree);
}

// The entries of an account, as their bytes lie from entry 1.
unsigned char* fiche_a(std::vector<unsigned char>& octets, int numero) {
    return octets.data() + position_fiche(numero);
}

// Undoes an append on f that failed: the old header back when the new one may have been begun,
// then the file cut back to `taille`. As much as can be: a stopped program cannot.
void defait_ajout(std::FILE* f, const ctxt& avant, long taille, bool entete_commence) {
    std::clearerr(f);
    if (entete_commence && std::fseek(f, 0, SEEK_SET) == 0)
        (void)ecrit_octets(f, &avant, static_cast<std::size_t>(taille_entete()));
    (void)tronque_fichier(f, taille);
}

// `nombre` entries written past entry avant.suivant - 1, then the header `entete` that counts
// them, in one open. The file reads as before until that header is in place; with
// `synchronise`, the entries are on the disk before the header, and the header before the end.
// Any failure puts the file back as it was (old header, old size) as far as it can.
int ajoute_en_fin(const char* nom, const ctxt& avant, const ctxt& entete, const Fiche* fiches,
                  int nombre, bool synchronise) {
    sauvegarde_avant_ecriture(nom);
    std::FILE* f = ouvre_fichier(nom, "r+b");
    if (f == nullptr) {
        cprintf("Erreur ouverture fichier\n");
        return -1;
    }
    const long taille = taille_fichier(f);
    const std::size_t octets = static_cast<std::size_t>(nombre) * sizeof(Fiche);
    const bool fiches_ecrites =
        taille >= 0 && std::fseek(f, position_fiche(avant.suivant), SEEK_SET) == 0 &&
        ecrit_octets(f, fiches, octets) && (!synchronise || synchronise_fichier(f));
    const bool entete_ecrit = fiches_ecrites && std::fseek(f, 0, SEEK_SET) == 0 &&
                              ecrit_octets(f, &entete, static_cast<std::size_t>(taille_entete())) &&
                              (!synchronise || synchronise_fichier(f));
    if (!entete_ecrit && taille >= 0) defait_ajout(f, avant, taille, fiches_ecrites);
    bool ferme = ferme_fichier(f);
    if (!ferme && entete_ecrit) {
        // What the close did not write may have been written in part: the file as before.
        std::FILE* g = ouvre_fichier(nom, "r+b");
        if (g != nullptr) {
            defait_ajout(g, avant, taille, true);
            (void)ferme_fichier(g);
        }
    }
    if (!entete_ecrit || !ferme) {
        cprintf("%s", ERREUR_ECRITURE_FICHIER);
        return -1;
    }
    return 0;
}

// The new entries (in date order, those of one date in their order) among the old ones: each
// after every old entry dated on or before it that the walk back from the end meets first, as
// one append followed by its move into place would put it.
std::vector<unsigned char> fusionne(const ctxt& entete, const std::vector<unsigned char>& anciennes,
                                    int nombre_anciennes, const std::vector<Fiche>& nouvelles) {
    const int total = nombre_anciennes + static_cast<int>(nouvelles.size());
    std::vector<unsigned char> octets(static_cast<std::size_t>(position_fiche(total + 1)));
    std::memcpy(octets.data(), &entete, static_cast<std::size_t>(taille_entete()));
    // apres[j]: the old entries that stand before new entry j.
    std::vector<int> apres(nouvelles.size());
    int i = nombre_anciennes;
    for (std::size_t j = nouvelles.size(); j-- > 0;) {
        const std::uint32_t jour = nouvelles[j].Date_Op.Julian();
        while (i >= 1 &&
               jour < jour_de(anciennes.data() + static_cast<std::size_t>(i - 1) * sizeof(Fiche)))
            --i;
        apres[j] = i;
    }
    int copiees = 0;
    unsigned char* vers = fiche_a(octets, 1);
    const auto copie_anciennes = [&](int jusqua) {
        const std::size_t n = static_cast<std::size_t>(jusqua - copiees) * sizeof(Fiche);
        std::memcpy(vers, anciennes.data() + static_cast<std::size_t>(copiees) * sizeof(Fiche), n);
        vers += n;
        copiees = jusqua;
    };
    for (std::size_t j = 0; j < nouvelles.size(); ++j) {
        copie_anciennes(apres[j]);
        std::memcpy(vers, &nouvelles[j], sizeof(Fiche));
        vers += sizeof(Fiche);
    }
    copie_anciennes(nombre_anciennes);
    return octets;
}

// The account file replaced whole by `octets`, its old self kept for the backups and undo.
bool remplace_compte(const char* nom, const std::vector<unsigned char>& octets) {
    sauvegarde_avant_remplacement(nom);
    annulation_garde_remplacement(nom, true);
    if (remplace_fichier(nom, octets.data(), octets.size())) return true;
    remplacement_manque(nom);
    return false;
}

// Adds `nouvelles` in one commit; see Ajout_fiches.
int ajoute_fiches(ctxt& contexte, std::vector<Fiche> nouvelles, bool synchronise) {
    const char* nom = contexte.nom_fichier;
    ctxt stocke{};
    if (nouvelles.empty() || Lecture_entete(nom, stocke) != 0) return -1;
    const int suivant = stocke.suivant;
    const int nombre = static_cast<int>(nouvelles.size());
    if (suivant - 1 + nombre > MAX_FICHES) return -1;
    std::stable_sort(nouvelles.begin(), nouvelles.end(), [](const Fiche& a, const Fiche& b) {
        return a.Date_Op.Julian() < b.Date_Op.Julian();
    });
    ctxt entete = contexte;
    entete.suivant = static_cast<std::int16_t>(suivant + nombre);

    // All on or after the last entry: written past the end, where the file still reads as
    // before, then counted by the header written after them. Else one whole replacement.
    Fiche derniere;
    if (suivant == 1 || (Lecture_ligne_entiere(nom, suivant - 1, derniere) &&
                         !(nouvelles.front().Date_Op.Julian() < derniere.Date_Op.Julian()))) {
        annulation_garde_en_place(nom, static_cast<std::size_t>(taille_entete()), true);
        if (ajoute_en_fin(nom, stocke, entete, nouvelles.data(), nombre, synchronise) != 0)
            return -1;
    } else {
        std::vector<unsigned char> anciennes(static_cast<std::size_t>(suivant - 1) * sizeof(Fiche));
        if (lit_octets(nom, taille_entete(), anciennes.size(), anciennes.data()) !=
            anciennes.size())
            return -1;
        if (!remplace_compte(nom, fusionne(entete, anciennes, suivant - 1, nouvelles))) return -1;
    }
    for (const Fiche& fiche : nouvelles)
        annulation_fait(&fiche);
    contexte.suivant = entete.suivant;
    return 0;
}

// Entry `numero` replaced by fiche and put in its place in date order, with the header of
// contexte, in one whole replacement; see Remplace_fiche.
int remplace_en_place(ctxt& contexte, int numero, const Fiche& fiche) {
    const char* nom = contexte.nom_fichier;
    ctxt stocke{};
    if (Lecture_entete(nom, stocke) != 0) return -1;
    const int suivant = stocke.suivant;
    if (numero < 1 || numero >= suivant) return -1;
    ctxt entete = contexte;
    entete.suivant = static_cast<std::int16_t>(suivant);
    const int total = suivant - 1;
    std::vector<unsigned char> octets(static_cast<std::size_t>(position_fiche(total + 1)));
    const std::size_t a_lire = static_cast<std::size_t>(total) * sizeof(Fiche);
    if (lit_octets(nom, taille_entete(), a_lire, fiche_a(octets, 1)) != a_lire) return -1;
    std::memcpy(octets.data(), &entete, static_cast<std::size_t>(taille_entete()));
    unsigned char* const fiches = fiche_a(octets, 1);
    std::memcpy(fiche_a(octets, numero), &fiche, sizeof fiche);
    const int place =
        place_en_ordre(numero, total, fiche.Date_Op.Julian(), [&](int n, std::uint32_t& jour) {
            jour = jour_de(fiche_a(octets, n));
            return true;
        });
    deplace_fiche(fiches, numero - 1, place - 1);
    if (!remplace_compte(nom, octets)) return -1;
    annulation_fait(&fiche);
    contexte.suivant = entete.suivant;
    return 0;
}

// Entry `numero` taken out, the entries after it one number up, with the header of contexte,
// in one whole replacement; see Supprime_fiche.
int supprime_en_place(ctxt& contexte, int numero) {
    const char* nom = contexte.nom_fichier;
    ctxt stocke{};
    if (Lecture_entete(nom, stocke) != 0 || numero < 1 || numero >= stocke.suivant) return -1;
    const int suivant = stocke.suivant;
    std::vector<unsigned char> octets(static_cast<std::size_t>(position_fiche(suivant)));
    const std::size_t a_lire = static_cast<std::size_t>(suivant - 1) * sizeof(Fiche);
    if (lit_octets(nom, taille_entete(), a_lire, fiche_a(octets, 1)) != a_lire) return -1;
    Fiche supprimee;
    unsigned char* const place = fiche_a(octets, numero);
    std::memcpy(&supprimee, place, sizeof supprimee);
    std::memmove(place, place + sizeof(Fiche),
                 static_cast<std::size_t>(octets.data() + octets.size() - place) - sizeof(Fiche));
    octets.resize(octets.size() - sizeof(Fiche));
    ctxt entete = contexte;
    entete.suivant = static_cast<std::int16_t>(suivant - 1);
    std::memcpy(octets.data(), &entete, static_cast<std::size_t>(taille_entete()));
    if (!remplace_compte(nom, octets)) return -1;
    annulation_fait(&supprimee);
    contexte.suivant = entete.suivant;
    return 0;
}

} // namespace

int Ajout_fiche(ctxt& contexte, const Fiche& fiche) {
    return Ajout_fiches(contexte, std::vector<Fiche>{fiche});
}

int Ajout_fiches(ctxt& contexte, const std::vector<Fiche>& fiches) {
    if (Reprise_intention(contexte.nom_fichier) == -1) return -1;
    return ajoute_fiches(contexte, fiches, false);
}

int Ajout_fiches_couvertes(ctxt& contexte, const std::vector<Fiche>& fiches) {
    return ajoute_fiches(contexte, fiches, true);
}

int Remplace_fiche(ctxt& contexte, int numero, const Fiche& fiche) {
    if (numero < 1 || Reprise_intention(contexte.nom_fichier) == -1) return -1;
    return remplace_en_place(contexte, numero, fiche);
}

int Marque_fiche(pctxt contexte, int numero, const Fiche& marquee) {
    if (!somme_exacte(contexte->solde_banque, marquee.montant)) return -2;
    ctxt apres = *contexte;
    apres.solde_banque += TMontant(marquee.montant);
    if (Remplace_fiche(apres, numero, marquee) != 0) return -1;
    *contexte = apres;
    return 0;
}

int Marque_fiches(pctxt contexte, const std::vector<std::pair<int, Fiche>>& marquees) {
    if (marquees.empty()) return -1;
    ctxt apres = *contexte;
    for (const auto& marquee : marquees) {
        if (!somme_exacte(apres.solde_banque, marquee.second.montant)) return -2;
        apres.solde_banque += TMontant(marquee.second.montant);
    }
    const char* nom = contexte->nom_fichier;
    ctxt stocke{};
    if (Reprise_intention(nom) == -1 || Lecture_entete(nom, stocke) != 0) return -1;
    const int total = stocke.suivant - 1;
    std::vector<unsigned char> octets(static_cast<std::size_t>(position_fiche(total + 1)));
    const std::size_t a_lire = static_cast<std::size_t>(total) * sizeof(Fiche);
    if (lit_octets(nom, taille_entete(), a_lire, fiche_a(octets, 1)) != a_lire) return -1;
    apres.suivant = stocke.suivant;
    std::memcpy(octets.data(), &apres, static_cast<std::size_t>(taille_entete()));
    for (const auto& marquee : marquees) {
        if (marquee.first < 1 || marquee.first > total) return -1;
        std::memcpy(fiche_a(octets, marquee.first), &marquee.second, sizeof(Fiche));
    }
    if (!remplace_compte(nom, octets)) return -1;
    for (const auto& marquee : marquees)
        annulation_fait(&marquee.second);
    *contexte = apres;
    return 0;
}

int Supprime_fiche(ctxt& contexte, int numero) {
    if (numero < 1 || Reprise_intention(contexte.nom_fichier) == -1) return -1;
    return supprime_en_place(contexte, numero);
}

int Remplace_compte(const char* nom, const std::vector<unsigned char>& octets) {
    return remplace_compte(nom, octets) ? 0 : -1;
}
