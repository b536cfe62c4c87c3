// The take-up before every change of an account; see reprise.h.
#include "reprise.h"

#include "compte.h"
#include "fichiers.h"
#include "journal.h"
#include "journal_compte.h"
#include "tailles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <vector>

namespace {

constexpr std::size_t TAILLE_ENTETE = 93;

static_assert(std::is_trivially_copyable<Entete_intention>::value, "stored as its bytes");

// The largest intention: its header, the ".aut" and the ".rap" whole with their names, the check.
constexpr std::size_t TAILLE_MAX_INTENTION =
    sizeof(Entete_intention) + 2 * (2 + 0xffff + 4) + TAILLE_MAX_OP_AUTO + TAILLE_MAX_RAP + 8;

std::uint64_t controle(const std::string& octets, std::size_t longueur) {
    std::uint64_t h = 14695981039346656037ULL;
    for (std::size_t i = 0; i < longueur; ++i) {
        h ^= static_cast<unsigned char>(octets[i]);
        h *= 1099511628211ULL;
    }
    return h;
}

// `largeur` little-endian bytes at `debut`, or false past the end.
bool prend(const std::string& s, std::size_t& debut, int largeur, std::uint64_t& valeur) {
    if (s.size() < debut || s.size() - debut < static_cast<std::size_t>(largeur)) return false;
    valeur = 0;
    for (int i = largeur - 1; i >= 0; --i)
        valeur = valeur << 8 | static_cast<unsigned char>(s[debut + static_cast<std::size_t>(i)]);
    debut += static_cast<std::size_t>(largeur);
    return true;
}

// A file the intention writes whole once the account holds the change.
struct Fichier_ecrit {
    std::string nom;
    std::string octets;
};

struct Intention {
    Entete_intention entete{};
    std::vector<Fichier_ecrit> fichiers;
};

// The intention the bytes hold, or false when they are not a whole one.
bool lit_intention(const std::string& s, Intention& intention) {
    if (s.size() < sizeof intention.entete + 8) return false;
    const std::string corps = s.substr(0, s.size() - 8);
    std::size_t fin = corps.size();
    std::uint64_t attendu = 0;
    if (!prend(s, fin, 8, attendu) || attendu != controle(corps, corps.size())) return false;
    std::memcpy(&intention.entete, corps.data(), sizeof intention.entete);
    if (std::memcmp(intention.entete.signature, SIGNATURE_INTENTION, sizeof SIGNATURE_INTENTION))
        return false;
    std::size_t debut = sizeof intention.entete;
    for (std::uint32_t n = 0; n < intention.entete.nombre_fichiers; ++n) {
        Fichier_ecrit f;
        std::uint64_t longueur = 0;
        if (!prend(corps, debut, 2, longueur) || corps.size() - debut < longueur) return false;
        f.nom = corps.substr(debut, longueur);
        debut += longueur;
        if (!prend(corps, debut, 4, longueur) || corps.size() - debut < longueur) return false;
        f.octets = corps.substr(debut, longueur);
        debut += longueur;
        intention.fichiers.push_back(std::move(f));
    }
    return debut == corps.size();
}

// Where the entries the stored header `entete` counts end, -1 when it counts none: a roll back
// cuts no further.
std::int64_t fin_des_fiches(const unsigned char* entete) {
    std::int16_t suivant = 0;
    std::memcpy(&suivant, entete + offsetof(ctxt, suivant), sizeof suivant);
    if (suivant < 1) return -1;
    return static_cast<std::int64_t>(TAILLE_ENTETE) +
           static_cast<std::int64_t>(suivant - 1) * static_cast<std::int64_t>(sizeof(Fiche));
}

// Whether the intention is one this program writes for `compte`: each file one of the
// account's companions (then named as this run names it), and a size before that cuts no entry
// the header before counts. Anything else is a damaged or foreign intention, to be dropped.
bool admise(const char* compte, Intention& intention) {
    const std::int64_t fin = fin_des_fiches(intention.entete.avant);
    if (fin < 0 || intention.entete.taille_avant < fin) return false;
    for (Fichier_ecrit& f : intention.fichiers) {
        f.nom = compagnon_designe(compte, f.nom);
        if (f.nom.empty()) return false;
    }
    return true;
}

bool retire(const std::string& nom) {
    if (!supprime_fichier(nom.c_str())) return false;
    (void)synchronise_dossier(nom.c_str());
    return true;
}

// The account back at its old size after an append that did not get its header.
void coupe(const char* compte, long taille_avant) {
    const long taille = taille_fichier(compte);
    if (taille_avant < 0 || taille <= taille_avant) return;
    Action_journal coupure;
    coupure.genre = Genre_action::tronque;
    coupure.fichier = FICHIER_COMPTE;
    coupure.position = taille_avant;
    porte_ecriture(coupure, compte, true);
    std::FILE* f = ouvre_fichier(compte, "r+b");
    if (f == nullptr) return;
    (void)tronque_fichier(f, taille_avant);
    (void)ferme_fichier(f);
}

enum class Etat { aucune, avancee, reculee, bloquee_avancee, bloquee_reculee, etrangere };

Etat reprend(const char* compte) {
    const std::string nom = nom_intention(compte);
    if (!fichier_ordinaire(nom.c_str())) return Etat::aucune;
    std::string octets;
    Intention intention;
    // One larger than any intention is none of ours either.
    if (!lit_fichier(nom.c_str(), octets, TAILLE_MAX_INTENTION))
        return errno == EFBIG && retire(nom) ? Etat::aucune : Etat::bloquee_reculee;
    // Written by a rename, an intention is whole or absent: other bytes are none of ours.
    if (!lit_intention(octets, intention))
        return retire(nom) ? Etat::aucune : Etat::bloquee_reculee;
    // Its files would be written under the names it holds: only the account's own are.
    if (!admise(compte, intention)) return retire(nom) ? Etat::etrangere : Etat::bloquee_reculee;
    ctxt lu{};
    if (Lecture_entete(compte, lu) != 0) return Etat::bloquee_reculee;
    const Entete_intention& e = intention.entete;
    if (std::memcmp(&lu, e.apres, TAILLE_ENTETE) == 0) {
        for (const Fichier_ecrit& f : intention.fichiers)
            if (!remplace_fichier(f.nom.c_str(), f.octets.data(), f.octets.size()))
                return Etat::bloquee_avancee;
        return retire(nom) ? Etat::avancee : Etat::bloquee_avancee;
    }
    if (std::memcmp(&lu, e.avant, TAILLE_ENTETE) == 0) {
        coupe(compte, static_cast<long>(e.taille_avant));
        return retire(nom) ? Etat::reculee : Etat::bloquee_reculee;
    }
    return retire(nom) ? Etat::etrangere : Etat::bloquee_reculee;
}

} // namespace

std::string nom_intention(const char* compte) {
    return std::string(compte) + ".int";
}

int Reprise_intention(const char* compte) {
    // An undo that a failed write left half done comes first, and the change is refused even
    // once it is finished: it was made from a header the undo has since replaced.
    if (reprise_annulation_du_compte(compte) != Reprise_annulation_issue::aucune) return -1;
    // A journal left to apply is applied by the opening or the main loop, which then read the
    // header again: a change made from the header read before would write it back over it.
    if (journal_en_attente(chemin_systeme(compte))) return -1;
    switch (reprend(compte)) {
    case Etat::aucune:
    case Etat::avancee:
    case Etat::reculee:
        return 0;
    case Etat::etrangere:
        return -2;
    case Etat::bloquee_avancee:
    case Etat::bloquee_reculee:
        break;
    }
    return -1;
}
