// The commit of a change of an account: entries added, replaced, marked or taken out, each
// in date order and whole, with the header that counts them, or nothing changed.
#include "enregistrement.h"

#include "compte.h"
#include "console.h"
#include "cp437.h"
#include "fichiers.h"
#include "journal.h"
#include "journal_compte.h"
#include "messages.h"
#include "reprise.h"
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

// Entry `numero` of the account whose bytes are `octets` (a header, then the entries).
unsigned char* fiche_a(std::string& octets, int numero) {
    return reinterpret_cast<unsigned char*>(&octets[0]) + position_fiche(numero);
}

// The new entries (in date order, those of one date in their order) among the old ones: each
// after every old entry dated on or before it that the walk back from the end meets first, as
// one append followed by its move into place would put it.
std::string fusionne(const ctxt& entete, const unsigned char* anciennes, int nombre_anciennes,
                     const std::vector<Fiche>& nouvelles) {
    const int total = nombre_anciennes + static_cast<int>(nouvelles.size());
    std::string octets(static_cast<std::size_t>(position_fiche(total + 1)), '\0');
    std::memcpy(&octets[0], &entete, static_cast<std::size_t>(taille_entete()));
    // apres[j]: the old entries that stand before new entry j.
    std::vector<int> apres(nouvelles.size());
    int i = nombre_anciennes;
    for (std::size_t j = nouvelles.size(); j-- > 0;) {
        const std::uint32_t jour = nouvelles[j].Date_Op.Julian();
        while (i >= 1 &&
               jour < jour_de(anciennes + static_cast<std::size_t>(i - 1) * sizeof(Fiche)))
            --i;
        apres[j] = i;
    }
    int copiees = 0;
    unsigned char* vers = fiche_a(octets, 1);
    const auto copie_anciennes = [&](int jusqua) {
        const std::size_t n = static_cast<std::size_t>(jusqua - copiees) * sizeof(Fiche);
        std::memcpy(vers, anciennes + static_cast<std::size_t>(copiees) * sizeof(Fiche), n);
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

// The header `entete` (93 bytes) as stored.
std::string octets_entete(const ctxt& entete) {
    return std::string(reinterpret_cast<const char*>(&entete),
                       static_cast<std::size_t>(taille_entete()));
}

// The size of the file, -1 when it cannot be opened.
long taille_de(const char* nom) {
    std::FILE* f = ouvre_fichier(nom, "rb");
    if (f == nullptr) return -1;
    long taille = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) taille = std::ftell(f);
    std::fclose(f);
    return taille;
}

// `taille` bytes from `position` of `nom`, fewer past its end.
std::string octets_a(const char* nom, long position, std::size_t taille) {
    std::string octets(taille, '\0');
    octets.resize(lit_octets(nom, position, taille, octets.data()));
    return octets;
}

// The header of the account written in place: it holds `avant` now.
void ecrit_entete(Changement_journal& c, int part, const ctxt& avant, const ctxt& apres,
                  long taille) {
    c.ecrit(part, FICHIER_COMPTE, 0, octets_entete(avant), octets_entete(apres), taille);
}

// The change made: 0 done, from its journal on (a write that fails once the change is decided
// is tried again at once; failing again, the change is finished before the account changes
// again, or at its next opening); -1 nothing changed.
int fait(Changement_journal& c, const char* nom) {
    switch (c.fait()) {
    case Changement_journal::Issue::faite:
        return 0;
    case Changement_journal::Issue::en_attente:
        (void)Reprend_journaux(nom, regles_compte());
        return 0;
    case Changement_journal::Issue::non_commencee:
        break;
    }
    return -1;
}

// The whole account file `nom`, read once, when it holds at least the `fiches` entries its
// header counts: what a replacement changes and checks, and the entries it starts from.
bool lit_compte(const char* nom, int fiches, std::string& actuel) {
    return lit_fichier(nom, actuel, TAILLE_MAX_COMPTE) &&
           actuel.size() >= static_cast<std::size_t>(position_fiche(fiches + 1));
}

// The account file `nom`, which holds `actuel`, replaced whole by `octets` under the journal of
// `c`.
bool prepare_remplacement(Changement_journal& c, int part, const std::string& actuel,
                          const std::string& octets) {
    return c.remplace(part, FICHIER_COMPTE, &actuel, octets);
}

// The companion's bytes appended under the same journal.
void prepare_compagnon(Changement_journal& c, const char* compte,
                       const Ajout_compagnon* compagnon) {
    if (compagnon == nullptr) return;
    const std::string nom = regles_compte().fichiers(compte)[compagnon->fichier];
    // Its size when it is a regular file; anything else there (a link among them) is refused
    // before the journal is written, whatever size is given.
    std::int64_t taille = -1;
    if (nature_fichier(nom.c_str(), &taille) != Nature_fichier::ordinaire) taille = -1;
    c.ajoute(0, compagnon->fichier, taille, compagnon->octets);
}

// Adds `nouvelles` in one commit; see Ajout_fiches.
int ajoute_fiches(ctxt& contexte, const std::vector<Fiche>& nouvelles,
                  const Ajout_compagnon* compagnon) {
    Changement_journal c(contexte.nom_fichier, regles_compte());
    ctxt apres{};
    if (!Prepare_ajout_fiches(c, 0, contexte, nouvelles, apres)) return -1;
    prepare_compagnon(c, contexte.nom_fichier, compagnon);
    if (fait(c, contexte.nom_fichier) != 0) {
        // An append says so; a replacement leaves the screen to its caller.
        if (c.journal().actions.front().genre == Genre_action::ecrit)
            cprintf("%s", ERREUR_ECRITURE_FICHIER);
        return -1;
    }
    for (const Fiche& fiche : nouvelles)
        ecriture_faite(&fiche);
    contexte.suivant = apres.suivant;
    return 0;
}

// Entry `numero` replaced by fiche and put in its place in date order, with the header of
// contexte: written in place when it keeps its place, else in one whole replacement; see
// Remplace_fiche.
int remplace_en_place(ctxt& contexte, int numero, const Fiche& fiche,
                      const Ajout_compagnon* compagnon) {
    const char* nom = contexte.nom_fichier;
    // The header, the size and the entry with its neighbours, in one open.
    std::FILE* f = ouvre_en_lecture(nom, TAILLE_MAX_COMPTE);
    if (f == nullptr) return -1;
    ctxt stocke{};
    long taille = -1;
    const bool compte = Lecture_entete(f, stocke, taille) == 0;
    const int suivant = stocke.suivant;
    if (!compte || numero < 1 || numero >= suivant) {
        std::fclose(f);
        return -1;
    }
    ctxt entete = contexte;
    entete.suivant = static_cast<std::int16_t>(suivant);
    const int total = suivant - 1;

    // Its neighbours say whether it keeps its place: then only it and the header change.
    const int premier = std::max(1, numero - 1);
    const int dernier = std::min(total, numero + 1);
    const std::size_t voisins = static_cast<std::size_t>(dernier - premier + 1) * sizeof(Fiche);
    std::vector<unsigned char> autour(voisins);
    const bool lus = std::fseek(f, position_fiche(premier), SEEK_SET) == 0 &&
                     std::fread(autour.data(), 1, voisins, f) == voisins;
    std::fclose(f);
    if (!lus) return -1;
    unsigned char* const sienne =
        autour.data() + static_cast<std::size_t>(numero - premier) * sizeof(Fiche);
    const std::string avant(reinterpret_cast<const char*>(sienne), sizeof(Fiche));
    std::memcpy(sienne, &fiche, sizeof fiche);
    Changement_journal c(nom, regles_compte());
    const int place =
        place_en_ordre(numero, total, fiche.Date_Op.Julian(), [&](int n, std::uint32_t& jour) {
            if (n < premier || n > dernier) return false;
            jour = jour_de(autour.data() + static_cast<std::size_t>(n - premier) * sizeof(Fiche));
            return true;
        });
    if (place == numero) {
        const long position = position_fiche(numero);
        c.ecrit(0, FICHIER_COMPTE, position, avant,
                std::string(reinterpret_cast<const char*>(&fiche), sizeof fiche), taille);
        ecrit_entete(c, 0, stocke, entete, taille);
    } else {
        std::string actuel;
        if (!lit_compte(nom, total, actuel)) return -1;
        std::string octets = actuel.substr(0, static_cast<std::size_t>(position_fiche(total + 1)));
        std::memcpy(&octets[0], &entete, static_cast<std::size_t>(taille_entete()));
        unsigned char* const fiches = fiche_a(octets, 1);
        std::memcpy(fiche_a(octets, numero), &fiche, sizeof fiche);
        const int vraie_place =
            place_en_ordre(numero, total, fiche.Date_Op.Julian(), [&](int n, std::uint32_t& jour) {
                jour = jour_de(fiche_a(octets, n));
                return true;
            });
        deplace_fiche(fiches, numero - 1, vraie_place - 1);
        if (!prepare_remplacement(c, 0, actuel, octets)) return -1;
    }
    prepare_compagnon(c, nom, compagnon);
    if (fait(c, nom) != 0) return -1;
    ecriture_faite(&fiche);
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
    std::string actuel;
    if (!lit_compte(nom, suivant - 1, actuel)) return -1;
    // The entries before it, then those after it, under the new header.
    const std::size_t place = static_cast<std::size_t>(position_fiche(numero));
    const std::size_t fin = static_cast<std::size_t>(position_fiche(suivant));
    Fiche supprimee;
    std::memcpy(&supprimee, actuel.data() + place, sizeof supprimee);
    std::string octets;
    octets.reserve(fin - sizeof(Fiche));
    octets.append(actuel, 0, place);
    octets.append(actuel, place + sizeof(Fiche), fin - place - sizeof(Fiche));
    ctxt entete = contexte;
    entete.suivant = static_cast<std::int16_t>(suivant - 1);
    std::memcpy(&octets[0], &entete, static_cast<std::size_t>(taille_entete()));
    Changement_journal c(nom, regles_compte());
    if (!prepare_remplacement(c, 0, actuel, octets) || fait(c, nom) != 0) return -1;
    ecriture_faite(&supprimee);
    contexte.suivant = entete.suivant;
    return 0;
}

} // namespace

bool Prepare_ajout_fiches(Changement_journal& c, int part, const ctxt& contexte,
                          std::vector<Fiche> nouvelles, ctxt& apres) {
    const char* nom = contexte.nom_fichier;
    ctxt stocke{};
    TDate derniere;
    if (nouvelles.empty() || Lecture_entete(nom, stocke, derniere) != 0) return false;
    const int suivant = stocke.suivant;
    const int nombre = static_cast<int>(nouvelles.size());
    if (suivant - 1 + nombre > MAX_FICHES) return false;
    std::stable_sort(nouvelles.begin(), nouvelles.end(), [](const Fiche& a, const Fiche& b) {
        return a.Date_Op.Julian() < b.Date_Op.Julian();
    });
    apres = contexte;
    apres.suivant = static_cast<std::int16_t>(suivant + nombre);
    const long taille = taille_de(nom);
    if (taille < 0) return false;

    // All on or after the last entry: written past the last entry, then the header that counts
    // them. Else one whole replacement.
    if (suivant == 1 || !(nouvelles.front().Date_Op.Julian() < derniere.Julian())) {
        const long position = position_fiche(suivant);
        const std::size_t octets = static_cast<std::size_t>(nombre) * sizeof(Fiche);
        // What a stopped append left past the entries is written over: its bytes kept.
        c.ecrit(part, FICHIER_COMPTE, position,
                taille > position ? octets_a(nom, position, octets) : std::string(),
                std::string(reinterpret_cast<const char*>(nouvelles.data()), octets), taille);
        ecrit_entete(c, part, stocke, apres, taille);
        return true;
    }
    std::string actuel;
    if (!lit_compte(nom, suivant - 1, actuel)) return false;
    return prepare_remplacement(c, part, actuel,
                                fusionne(apres, fiche_a(actuel, 1), suivant - 1, nouvelles));
}

int Ajout_fiche(ctxt& contexte, const Fiche& fiche, const Ajout_compagnon* compagnon) {
    return Ajout_fiches(contexte, std::vector<Fiche>{fiche}, compagnon);
}

int Ajout_fiches(ctxt& contexte, const std::vector<Fiche>& fiches,
                 const Ajout_compagnon* compagnon) {
    const Portee_noms noms;
    if (Reprise_intention(contexte.nom_fichier) == -1) return -1;
    return ajoute_fiches(contexte, fiches, compagnon);
}

int Remplace_fiche(ctxt& contexte, int numero, const Fiche& fiche,
                   const Ajout_compagnon* compagnon) {
    const Portee_noms noms;
    if (numero < 1 || Reprise_intention(contexte.nom_fichier) == -1) return -1;
    return remplace_en_place(contexte, numero, fiche, compagnon);
}

int Marque_fiche(pctxt contexte, int numero, const Fiche& marquee,
                 const Ajout_compagnon* compagnon) {
    if (!somme_exacte(contexte->solde_banque, marquee.montant)) return -2;
    ctxt apres = *contexte;
    apres.solde_banque += TMontant(marquee.montant);
    if (Remplace_fiche(apres, numero, marquee, compagnon) != 0) return -1;
    *contexte = apres;
    return 0;
}

int Marque_fiches(pctxt contexte, const std::vector<std::pair<int, Fiche>>& marquees,
                  const Ajout_compagnon* compagnon) {
    if (marquees.empty()) return -1;
    ctxt apres = *contexte;
    for (const auto& marquee : marquees) {
        if (!somme_exacte(apres.solde_banque, marquee.second.montant)) return -2;
        apres.solde_banque += TMontant(marquee.second.montant);
    }
    const char* nom = contexte->nom_fichier;
    const Portee_noms noms;
    ctxt stocke{};
    if (Reprise_intention(nom) == -1 || Lecture_entete(nom, stocke) != 0) return -1;
    const int total = stocke.suivant - 1;
    const long taille = taille_de(nom);
    apres.suivant = stocke.suivant;
    // Each entry written where it stands, then the header: one journal, tens of bytes each.
    Changement_journal c(nom, regles_compte());
    std::vector<int> numeros;
    for (const auto& marquee : marquees) {
        if (marquee.first < 1 || marquee.first > total) return -1;
        numeros.push_back(marquee.first);
        const long position = position_fiche(marquee.first);
        c.ecrit(0, FICHIER_COMPTE, position, octets_a(nom, position, sizeof(Fiche)),
                std::string(reinterpret_cast<const char*>(&marquee.second), sizeof(Fiche)), taille);
    }
    std::sort(numeros.begin(), numeros.end());
    if (std::adjacent_find(numeros.begin(), numeros.end()) != numeros.end()) return -1;
    ecrit_entete(c, 0, stocke, apres, taille);
    prepare_compagnon(c, nom, compagnon);
    if (fait(c, nom) != 0) return -1;
    for (const auto& marquee : marquees)
        ecriture_faite(&marquee.second);
    *contexte = apres;
    return 0;
}

int Supprime_fiche(ctxt& contexte, int numero) {
    const Portee_noms noms;
    if (numero < 1 || Reprise_intention(contexte.nom_fichier) == -1) return -1;
    return supprime_en_place(contexte, numero);
}

int Remplace_compte(const char* nom, const std::vector<unsigned char>& octets) {
    Changement_journal c(nom, regles_compte());
    std::string actuel;
    if (!lit_fichier(nom, actuel, TAILLE_MAX_COMPTE) ||
        !prepare_remplacement(
            c, 0, actuel, std::string(reinterpret_cast<const char*>(octets.data()), octets.size())))
        return -1;
    return fait(c, nom);
}

int Corrige_entete(const ctxt& contexte) {
    const char* nom = contexte.nom_fichier;
    ctxt stocke{};
    if (Reprise_intention(nom) == -1 || Lecture_entete(nom, stocke) != 0) return -1;
    Changement_journal c(nom, regles_compte());
    ecrit_entete(c, 0, stocke, contexte, taille_de(nom));
    if (fait(c, nom) != 0) return -1;
    ecriture_faite(nullptr);
    return 0;
}
