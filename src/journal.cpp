// The journal of a change that spans files; see journal.h for the order of writes.
#include "journal.h"

#include "fichiers.h"
#include "verrou.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <type_traits>

namespace {

static_assert(std::is_trivially_copyable<Entete_journal>::value, "stored as its bytes");
static_assert(std::is_trivially_copyable<Action_stockee>::value, "stored as its bytes");

constexpr std::uint64_t BASE_FNV = 14695981039346656037ULL;
constexpr std::size_t POSITION_FAIT = offsetof(Entete_journal, fait);

// The check of a journal's bytes, its own field and `fait` taken as 0.
std::uint64_t controle_journal(const std::string& octets) {
    std::string copie = octets;
    std::memset(&copie[offsetof(Entete_journal, controle)], 0, sizeof(std::uint64_t));
    copie[POSITION_FAIT] = 0;
    return controle_octets(copie.data(), copie.size());
}

// The size of `nom`: -1 when there is no such file, -2 when it is there but is a link or not a
// regular file. A link is never read or written through.
std::int64_t taille_de(const std::string& nom) {
    std::int64_t taille = -2;
    switch (nature_fichier(nom.c_str(), &taille)) {
    case Nature_fichier::absent:
        return -1;
    case Nature_fichier::ordinaire:
        return taille;
    case Nature_fichier::lien:
    case Nature_fichier::autre:
        break;
    }
    return -2;
}

// The whole of `nom` when it is at most `maximum` bytes; false when larger, missing or unread.
bool lit_borne(const std::string& nom, std::size_t maximum, std::string& octets) {
    const std::int64_t taille = taille_de(nom);
    if (taille < 0 || static_cast<std::uint64_t>(taille) > maximum) return false;
    return lit_fichier(nom.c_str(), octets, maximum);
}

// What lies at the name of an account's journal.
enum class Etat_journal {
    absent,
    vide,  // a regular file that holds no journal: empty, or its head cleared once its change
           // was made (kept for the next change)
    plein, // a regular file that begins as a journal does, whole or not: the take-up's
    autre, // a link, anything but a regular file, or larger than a journal can be
};

Etat_journal etat_journal(const std::string& nom) {
    char tete[sizeof SIGNATURE_JOURNAL] = {};
    std::size_t lus = 0;
    std::int64_t taille = -1;
    switch (lit_debut_fichier(nom.c_str(), tete, sizeof tete, lus, taille)) {
    case Nature_fichier::absent:
        return Etat_journal::absent;
    case Nature_fichier::ordinaire:
        break;
    case Nature_fichier::lien:
    case Nature_fichier::autre:
        return Etat_journal::autre;
    }
    // A file shorter than a signature holds none; a longer one must give a whole signature.
    if (static_cast<std::uint64_t>(taille) > TAILLE_MAX_JOURNAL ||
        (taille >= static_cast<std::int64_t>(sizeof tete) && lus != sizeof tete))
        return Etat_journal::autre;
    return std::memcmp(tete, SIGNATURE_JOURNAL, sizeof tete) == 0 ? Etat_journal::plein
                                                                  : Etat_journal::vide;
}

// `octets` as the whole of the new file `nom`, synced; made by an exclusive create that follows
// no link (what a stop or another left at the name removed first, never written through).
bool ecrit_entier(const std::string& nom, const std::string& octets) {
    std::FILE* f = cree_sans_lien(nom.c_str());
    if (f == nullptr) return false;
    bool ok = ecrit_octets(f, octets.data(), octets.size()) && synchronise_fichier(f);
    ok = ferme_fichier(f) && ok;
    if (!ok) (void)supprime_fichier(nom.c_str());
    return ok;
}

// `nom` removed (when there) and its folder synced.
bool retire(const std::string& nom);

// `octets` written as the journal `nom`, synced: with `garde`, over the journal file kept there
// (a regular file of one name, opened in place without following a link); else, or when what
// is there is not that, as a new file, by an exclusive create that follows no link (what is at
// the name removed first). Its folder is synced only when a name was made in it: the journal
// made new, or (`noms_nouveaux`) prepared files beside it. A journal written and synced is
// decided; when its write or sync failed, whether it is decided is what the file holds then,
// read back: whole, it is (the next take-up would apply it); not whole, it is none and is
// removed. `ouvert`: where the journal decided is left open, for its emptying (null when its
// write failed).
bool decide(const std::string& nom, const std::string& octets, bool garde, bool noms_nouveaux,
            std::FILE** ouvert = nullptr) {
    // The names of prepared files last before the journal kept there names them; a journal
    // made new lasts only with its own name, which the sync after it makes last with theirs.
    if (garde && noms_nouveaux) (void)synchronise_dossier(nom.c_str());
    bool ecrit = false;
    std::FILE* f = garde ? ouvre_en_place(nom.c_str(), true) : nullptr;
    // A file of two names, or one that is no longer the kept journal, is not written through:
    // made new in its place. A write that failed is the failure.
    if (garde && f == nullptr &&
        (errno == EMLINK || errno == ELOOP || errno == EINVAL || errno == ENOENT))
        garde = false;
    if (!garde) f = cree_sans_lien(nom.c_str());
    if (f != nullptr) {
        ecrit = ecrit_octets(f, octets.data(), octets.size()) && synchronise_fichier(f);
        if (!ecrit || ouvert == nullptr) {
            (void)ferme_fichier(f);
            f = nullptr;
        }
        if (ecrit && !garde) (void)synchronise_dossier(nom.c_str());
    }
    // Written and synced, it is decided. Else the file is read back: written over a kept
    // journal, it may go on past the journal with the bytes of an older one, which no reader
    // takes (journal.h).
    std::string relu;
    if (ecrit ||
        (lit_borne(nom, TAILLE_MAX_JOURNAL, relu) && relu.compare(0, octets.size(), octets) == 0)) {
        if (ouvert != nullptr) *ouvert = f;
        return true;
    }
    if (f != nullptr) (void)ferme_fichier(f);
    (void)retire(nom);
    return false;
}

// `nom` removed (when there) and its folder synced.
bool retire(const std::string& nom) {
    if (taille_de(nom) == -1) return true;
    if (!supprime_fichier(nom.c_str())) return false;
    (void)synchronise_dossier(nom.c_str());
    return true;
}

// The account's journal, its change applied, emptied in place: its head cleared (a file that
// does not begin as a journal holds none), so that neither its size nor its blocks change, and
// the file stays for the next change; cut to 0 bytes when it grew past what is kept. Not synced
// (journal.h): a journal a power cut brings back finds its files after, and applies nothing.
// false when it could not be.
bool vide_ouvert(std::FILE* f) {
    // Its signature, its size and its check: no torn write of a later journal over it can make
    // it whole again.
    static const char zeros[offsetof(Entete_journal, controle) + sizeof(std::uint64_t)] = {};
    const long taille = taille_fichier(f);
    if (taille < 0) return false;
    if (static_cast<unsigned long>(taille) > TAILLE_JOURNAL_GARDE) return tronque_fichier(f, 0);
    return std::fseek(f, 0, SEEK_SET) == 0 &&
           ecrit_octets(f, zeros, std::min(sizeof zeros, static_cast<std::size_t>(taille)));
}
bool vide_journal(const std::string& nom) {
    std::FILE* f = ouvre_en_place(nom.c_str(), true);
    if (f == nullptr) return false;
    const bool ok = vide_ouvert(f);
    return ferme_fichier(f) && ok;
}

// Whether two names are one file name as this system spells it.
bool meme_nom(const std::string& a, const std::string& b) {
    return a == b || chemin_systeme(a.c_str()) == chemin_systeme(b.c_str());
}

std::string nom_nu(const std::string& chemin) {
    const std::size_t separateur = chemin.find_last_of("/\\");
    return separateur == std::string::npos ? chemin : chemin.substr(separateur + 1);
}

// Whether the action can write its file as it is now (`nature`, `noms` of a regular file): a
// regular file, written in place only when it has no other name (whose bytes would change too),
// or no file where the action makes it. Anything else (a link, a pipe, a device, a folder) would
// make the write fail once decided.
bool inscriptible(const Action_journal& a, Nature_fichier nature, std::uint64_t noms) {
    switch (nature) {
    case Nature_fichier::absent:
        return a.taille_avant == -1 || a.genre == Genre_action::retire;
    case Nature_fichier::ordinaire:
        return a.genre == Genre_action::remplace || a.genre == Genre_action::retire || noms == 1;
    case Nature_fichier::lien:
    case Nature_fichier::autre:
        break;
    }
    return false;
}

// The actions of `part` with their files' names; false when a number names no file.
bool noms_des_actions(const Journal& journal, int part, const std::vector<std::string>& noms,
                      std::vector<std::pair<const Action_journal*, std::string>>& actions) {
    for (const Action_journal& a : journal.actions) {
        if (a.part != part) continue;
        if (a.fichier >= noms.size() || noms[a.fichier].empty()) return false;
        actions.emplace_back(&a, noms[a.fichier]);
    }
    return true;
}

// Whether the files of `part` are each in their state before, after or between, and what
// they become admitted by the rules: a journal read back is applied only then.
bool etat_admis(const Journal& journal, int part, const std::vector<std::string>& noms,
                const Regles_journal& regles) {
    std::vector<std::pair<const Action_journal*, std::string>> actions;
    if (!noms_des_actions(journal, part, noms, actions)) return false;
    std::map<std::uint8_t, std::vector<const Action_journal*>> par_fichier;
    for (const auto& [a, nom] : actions)
        par_fichier[a->fichier].push_back(a);
    for (const auto& [numero, siennes] : par_fichier) {
        const std::string& nom = noms[numero];
        const std::size_t maximum = regles.taille_max(numero);
        const std::int64_t taille = taille_de(nom);
        if (taille < -1) return false;
        std::string actuel;
        if (taille >= 0 && !lit_borne(nom, maximum, actuel)) return false;
        std::string resultat = actuel;
        // The file before the change: the one there now, its places written put back.
        std::string origine = actuel;
        bool origine_absente = taille == -1;
        bool a_ecrire = true;
        if (siennes.front()->genre == Genre_action::retire) {
            // Gone already, or still the very file the journal saw: removing it again is
            // nothing, and a file changed since is never removed.
            const Action_journal& a = *siennes.front();
            a_ecrire = false;
            if (taille != -1 && (taille != a.taille_avant ||
                                 controle_octets(actuel.data(), actuel.size()) != a.controle_avant))
                return false;
        } else if (siennes.front()->genre == Genre_action::remplace) {
            const Action_journal& a = *siennes.front();
            const std::uint64_t c = controle_selon(a.forme_controle, actuel.data(), actuel.size());
            a_ecrire = taille != a.taille_apres || c != a.controle_apres;
            if (a_ecrire) {
                const bool avant = a.taille_avant == -1
                                       ? taille == -1
                                       : taille == a.taille_avant && c == a.controle_avant;
                std::string prepare;
                if (!avant || !lit_borne(nom_prepare(nom), maximum, prepare) ||
                    static_cast<std::int64_t>(prepare.size()) != a.taille_apres ||
                    controle_selon(a.forme_controle, prepare.data(), prepare.size()) !=
                        a.controle_apres)
                    return false;
                resultat = prepare;
            }
        } else {
            std::int64_t plus_petite = siennes.front()->taille_avant;
            std::int64_t plus_grande = plus_petite;
            for (const Action_journal* a : siennes) {
                plus_petite = std::min({plus_petite, a->taille_avant, a->taille_apres});
                plus_grande = std::max({plus_grande, a->taille_avant, a->taille_apres});
            }
            if (taille < plus_petite || taille > plus_grande) return false;
            for (const Action_journal* a : siennes) {
                const std::string& attendus = a->genre == Genre_action::ecrit ? a->apres : a->avant;
                for (std::size_t i = 0; i < attendus.size(); ++i) {
                    const std::int64_t p = a->position + static_cast<std::int64_t>(i);
                    if (p >= taille) {
                        if (p < plus_petite) return false;
                        continue;
                    }
                    const char lu = actuel[static_cast<std::size_t>(p)];
                    const bool ancien = i < a->avant.size() && lu == a->avant[i];
                    const bool nouveau = a->genre == Genre_action::ecrit && lu == a->apres[i];
                    const bool trou = p >= std::max<std::int64_t>(a->taille_avant, 0) && lu == 0;
                    if (!ancien && !nouveau && !trou) return false;
                }
                if (a->genre == Genre_action::ecrit) {
                    const std::size_t fin = static_cast<std::size_t>(a->position) + a->apres.size();
                    if (resultat.size() < fin) resultat.resize(fin, '\0');
                    resultat.replace(static_cast<std::size_t>(a->position), a->apres.size(),
                                     a->apres);
                } else if (resultat.size() > static_cast<std::size_t>(a->position)) {
                    resultat.resize(static_cast<std::size_t>(a->position));
                }
            }
            if (resultat.size() > maximum) return false;
            for (auto a = siennes.rbegin(); a != siennes.rend(); ++a) {
                const std::size_t p = static_cast<std::size_t>((*a)->position);
                if (origine.size() < p + (*a)->avant.size())
                    origine.resize(p + (*a)->avant.size(), '\0');
                origine.replace(p, (*a)->avant.size(), (*a)->avant);
                origine_absente = (*a)->taille_avant == -1;
                if (!origine_absente) origine.resize(static_cast<std::size_t>((*a)->taille_avant));
            }
        }
        if (a_ecrire && !regles.admis(numero, origine_absente ? nullptr : &origine, resultat))
            return false;
    }
    return true;
}

// The folders of the files `noms` synced, each once: one sync of a folder makes every name
// made in it last. false when one failed.
bool synchronise_dossiers(const std::vector<std::string>& noms) {
    std::vector<std::string> faits;
    for (const std::string& nom : noms) {
        const std::string chemin = chemin_systeme(nom.c_str());
        const std::string dossier = chemin.substr(0, chemin.find_last_of('/') + 1);
        if (std::find(faits.begin(), faits.end(), dossier) != faits.end()) continue;
        faits.push_back(dossier);
        if (!synchronise_dossier(nom.c_str())) return false;
    }
    return true;
}

// The actions of `part` applied in order, each file written synced once at the end and the
// folders of renamed or new files synced. false when a write failed.
bool applique(const Journal& journal, int part, const std::vector<std::string>& noms,
              const Regles_journal& regles, bool reprise) {
    std::vector<std::pair<const Action_journal*, std::string>> actions;
    if (!noms_des_actions(journal, part, noms, actions)) return false;
    struct Ouvert {
        std::string nom;
        std::FILE* f = nullptr;
    };
    std::vector<Ouvert> ouverts;
    std::vector<std::string> dossiers;
    bool ok = true;
    const auto ouvert = [&](const std::string& nom) -> std::FILE* {
        for (Ouvert& o : ouverts)
            if (o.nom == nom) return o.f;
        // Written in place, never through a link; a file missing is made new.
        std::FILE* f = ouvre_en_place(nom.c_str());
        if (f == nullptr && taille_de(nom) == -1) {
            f = cree_sans_lien(nom.c_str());
            dossiers.push_back(nom);
        }
        if (f != nullptr) ouverts.push_back(Ouvert{nom, f});
        return f;
    };
    for (const auto& [a, nom] : actions) {
        if (!ok) break;
        // A file already the prepared one is not replaced again, nor kept again: a backup made
        // by a second name of it would change with its next write in place.
        const bool deja = a->genre == Genre_action::remplace && taille_de(nom_prepare(nom)) == -1;
        if (regles.avant_action != nullptr && !deja) regles.avant_action(*a, nom, reprise);
        switch (a->genre) {
        case Genre_action::ecrit: {
            std::FILE* f = ouvert(nom);
            ok = f != nullptr && std::fseek(f, static_cast<long>(a->position), SEEK_SET) == 0 &&
                 ecrit_octets(f, a->apres.data(), a->apres.size());
            break;
        }
        case Genre_action::tronque: {
            std::FILE* f = ouvert(nom);
            ok = f != nullptr && tronque_fichier(f, static_cast<long>(a->position));
            break;
        }
        case Genre_action::retire:
            if (taille_de(nom) == -1) break; // removed already
            ok = supprime_fichier(nom.c_str());
            dossiers.push_back(nom);
            break;
        case Genre_action::remplace: {
            if (deja) break;
            ok = renomme_fichier(nom_prepare(nom).c_str(), nom.c_str());
            dossiers.push_back(nom);
            break;
        }
        }
    }
    for (Ouvert& o : ouverts) {
        ok = ok && synchronise_fichier(o.f);
        ok = ferme_fichier(o.f) && ok;
    }
    return ok && synchronise_dossiers(dossiers);
}

// The whole journal `nom` read back: false when there is none that is whole (missing, empty,
// larger than a journal can be, torn, its check wrong). `present`: a file is there.
bool lit_copie(const std::string& nom, Journal& journal, Entete_journal& entete, bool& present) {
    const std::int64_t taille = taille_de(nom);
    present = taille != -1;
    std::string octets;
    if (taille <= 0 || !lit_borne(nom, TAILLE_MAX_JOURNAL, octets)) return false;
    // The journal is as long as its header says; what follows is an older one's.
    std::uint64_t longueur = 0;
    if (octets.size() >= sizeof(Entete_journal)) {
        std::memcpy(&longueur, octets.data() + offsetof(Entete_journal, taille), sizeof longueur);
        if (longueur >= sizeof(Entete_journal) && longueur < octets.size())
            octets.resize(static_cast<std::size_t>(longueur));
    }
    return lit_journal(octets, journal, entete);
}

// `fait` set in the copy `nom`, synced.
bool marque_fait(const std::string& nom) {
    std::FILE* f = ouvre_en_place(nom.c_str());
    if (f == nullptr) return false;
    const unsigned char un = 1;
    bool ok = std::fseek(f, static_cast<long>(POSITION_FAIT), SEEK_SET) == 0 &&
              ecrit_octets(f, &un, 1) && synchronise_fichier(f);
    ok = ferme_fichier(f) && ok;
    return ok;
}

// Prepared files of the set that no journal names any more (a stop before the decision), or
// links planted at their names: the names removed, never what a link points to.
void retire_prepares(const std::vector<std::string>& noms) {
    for (const std::string& nom : noms)
        if (!nom.empty()) (void)retire_restant(nom_prepare(nom).c_str());
}

// The journal swapped to be read from the other account: its parts exchanged, the other
// account named as it lies from there.
Journal inverse(const Journal& journal, const std::string& nu, bool dans_comptes,
                const std::string& description) {
    Journal j = journal;
    j.autre = nu;
    j.description = description;
    j.autre_dans_comptes = dans_comptes;
    for (Action_journal& a : j.actions)
        a.part = static_cast<std::uint8_t>(1 - a.part);
    return j;
}

// The bare name under which `compte` lies seen from `autre`; false when none names it.
bool vu_depuis(const Regles_journal& regles, const std::string& autre, const std::string& compte,
               std::string& nu, bool& dans_comptes) {
    nu = nom_nu(compte);
    for (const bool d : {false, true})
        if (meme_nom(regles.autre(autre, nu, d), compte)) {
            dans_comptes = d;
            return true;
        }
    return false;
}

Reprise_journal reprend_deux(const std::string& compte, const Regles_journal& regles,
                             const std::vector<std::string>& tenus, bool interne,
                             std::string* description);

// The names of a two-account change's copies made, empty (an empty copy holds no journal),
// and their folders synced once each: the copies are then written in place, the other
// account's first, each synced, so that no copy lasts without its name, and none needs a sync
// of its folder of its own.
bool nomme_copies(const std::string& nom_la_bas, const std::string& nom) {
    for (const std::string& n : {nom_la_bas, nom}) {
        std::FILE* f = cree_sans_lien(n.c_str());
        if (f == nullptr || !ferme_fichier(f)) return false;
    }
    return synchronise_dossiers({nom_la_bas, nom});
}

// Both parts of a two-account change just decided, applied by the program that holds both
// locks, then its copies removed: `nom` the deciding one, `nom_la_bas` the other account's.
// Neither account changes before its copy is gone (a copy not marked done holds its account),
// so no part is marked done on the way: a stop anywhere leaves the copies, whose take-up
// applies each part again to no effect. The other account's copy goes first, its folder synced:
// else a power cut could bring it back alone, a decided change taken for one never decided.
Changement_journal::Issue applique_deux(const Journal& journal,
                                        const std::vector<std::string>& noms,
                                        const std::vector<std::string>& noms_autre,
                                        const Regles_journal& regles, const std::string& nom,
                                        const std::string& nom_la_bas) {
    if (!applique(journal, 0, noms, regles, false) ||
        !applique(journal, 1, noms_autre, regles, false))
        return Changement_journal::Issue::en_attente;
    // Copies that cannot be removed are removed by the next take-up.
    if (retire(nom_la_bas)) (void)retire(nom);
    return Changement_journal::Issue::faite;
}

// The other account's part of a change whose copy lies beside `compte`: done when its copy
// says so or is gone; else applied under its lock when this program has it or can take it.
bool autre_fait(const std::string& compte, const std::string& autre, const Regles_journal& regles,
                const std::vector<std::string>& tenus, bool interne) {
    const auto fait_la_bas = [&] {
        Journal j;
        Entete_journal e{};
        bool present = false;
        return !lit_copie(nom_journal_deux(autre), j, e, present) ? !present : e.fait == 1;
    };
    if (fait_la_bas()) return true;
    if (interne) return false;
    std::vector<std::string> siens = tenus;
    siens.push_back(compte);
    if (std::any_of(tenus.begin(), tenus.end(),
                    [&](const std::string& tenu) { return meme_nom(tenu, autre); })) {
        (void)reprend_deux(autre, regles, siens, true, nullptr);
    } else {
        Verrou verrou;
        if (verrou.prend(autre.c_str()) != Verrou::Prise::prise) return false;
        (void)reprend_deux(autre, regles, siens, true, nullptr);
    }
    return fait_la_bas();
}

Reprise_journal reprend_deux(const std::string& compte, const Regles_journal& regles,
                             const std::vector<std::string>& tenus, bool interne,
                             std::string* description) {
    const std::string nom = nom_journal_deux(compte);
    Journal journal;
    Entete_journal entete{};
    bool present = false;
    if (!lit_copie(nom, journal, entete, present)) {
        if (!present) return Reprise_journal::rien;
        return retire(nom) ? Reprise_journal::abandonnee : Reprise_journal::bloquee;
    }
    if (description != nullptr) *description = journal.description;
    const std::string autre = regles.autre(compte, journal.autre, journal.autre_dans_comptes);
    if (entete.genre == 0 || autre.empty() || meme_nom(autre, compte))
        return retire(nom) ? Reprise_journal::refusee : Reprise_journal::bloquee;
    // A copy whose part is done, its deciding copy gone: the change is finished.
    if (entete.genre == 2 && entete.fait == 1 && taille_de(nom_journal_deux(autre)) == -1)
        return retire(nom) ? Reprise_journal::terminee : Reprise_journal::bloquee;
    if (entete.genre == 2) {
        // Decided only once the deciding copy, beside the other account, is whole.
        Journal decisif;
        Entete_journal e{};
        bool la = false;
        if (!lit_copie(nom_journal_deux(autre), decisif, e, la) || e.genre != 1 ||
            e.identifiant != entete.identifiant)
            return retire(nom) ? Reprise_journal::abandonnee : Reprise_journal::bloquee;
    }
    const std::vector<std::string> noms = regles.fichiers(compte);
    const std::vector<std::string> noms_autre = regles.fichiers(autre);
    if (entete.fait != 1) {
        if (!etat_admis(journal, 0, noms, regles))
            return retire(nom) ? Reprise_journal::refusee : Reprise_journal::bloquee;
        if (!applique(journal, 0, noms, regles, true) || !marque_fait(nom))
            return Reprise_journal::bloquee;
    }
    if (!autre_fait(compte, autre, regles, tenus, interne)) return Reprise_journal::en_attente;
    return retire(nom) ? Reprise_journal::terminee : Reprise_journal::bloquee;
}

Reprise_journal reprend_un(const std::string& compte, const Regles_journal& regles,
                           std::string* description) {
    const std::string nom = nom_journal(compte);
    Journal journal;
    Entete_journal entete{};
    bool present = false;
    if (!lit_copie(nom, journal, entete, present)) {
        // The journal kept between two changes, holding none, stays.
        if (!present || etat_journal(nom) == Etat_journal::vide) return Reprise_journal::rien;
        return retire(nom) ? Reprise_journal::abandonnee : Reprise_journal::bloquee;
    }
    if (description != nullptr) *description = journal.description;
    const std::vector<std::string> noms = regles.fichiers(compte);
    const bool un_compte = entete.genre == 0 && journal.autre.empty() &&
                           std::all_of(journal.actions.begin(), journal.actions.end(),
                                       [](const Action_journal& a) { return a.part == 0; });
    if (!un_compte || !etat_admis(journal, 0, noms, regles))
        return retire(nom) ? Reprise_journal::refusee : Reprise_journal::bloquee;
    if (!applique(journal, 0, noms, regles, true)) return Reprise_journal::bloquee;
    return retire(nom) ? Reprise_journal::terminee : Reprise_journal::bloquee;
}

void pose(std::string& s, const void* octets, std::size_t taille) {
    s.append(static_cast<const char*>(octets), taille);
}

} // namespace

std::uint64_t controle_octets(const void* octets, std::size_t taille, std::uint64_t depuis) {
    std::uint64_t h = depuis == 0 ? BASE_FNV : depuis;
    const unsigned char* o = static_cast<const unsigned char*>(octets);
    for (std::size_t i = 0; i < taille; ++i) {
        h ^= o[i];
        h *= 1099511628211ULL;
    }
    return h;
}

namespace {

constexpr std::uint64_t PREMIER_1 = 0x9E3779B185EBCA87ULL;
constexpr std::uint64_t PREMIER_2 = 0xC2B2AE3D27D4EB4FULL;

std::uint64_t tourne(std::uint64_t x, int n) {
    return (x << n) | (x >> (64 - n));
}

// One word into a lane: a change of any bit of either reaches every bit of the lane within
// a few words.
std::uint64_t melange(std::uint64_t voie, std::uint64_t mot) {
    return tourne(voie + mot * PREMIER_2, 31) * PREMIER_1;
}

std::uint64_t mot_a(const unsigned char* o) {
    std::uint64_t mot;
    std::memcpy(&mot, o, sizeof mot);
    return mot;
}

} // namespace

std::uint64_t controle_fichier(const void* octets, std::size_t taille) {
    const unsigned char* o = static_cast<const unsigned char*>(octets);
    std::uint64_t voies[4] = {BASE_FNV, BASE_FNV ^ PREMIER_1, BASE_FNV ^ PREMIER_2,
                              BASE_FNV + PREMIER_1};
    std::size_t i = 0;
    for (; taille - i >= 32; i += 32)
        for (std::size_t v = 0; v < 4; ++v)
            voies[v] = melange(voies[v], mot_a(o + i + 8 * v));
    std::uint64_t h =
        tourne(voies[0], 1) + tourne(voies[1], 7) + tourne(voies[2], 12) + tourne(voies[3], 18);
    for (const std::uint64_t voie : voies)
        h = (h ^ melange(0, voie)) * PREMIER_1 + PREMIER_2;
    for (; taille - i >= 8; i += 8)
        h = tourne(h ^ melange(0, mot_a(o + i)), 27) * PREMIER_1 + PREMIER_2;
    h = controle_octets(o + i, taille - i, h ^ static_cast<std::uint64_t>(taille));
    // The last bytes spread over every bit.
    h ^= h >> 33;
    h *= PREMIER_2;
    h ^= h >> 29;
    return h;
}

std::uint64_t controle_selon(std::uint8_t forme, const void* octets, std::size_t taille) {
    return forme == CONTROLE_OCTETS ? controle_octets(octets, taille)
                                    : controle_fichier(octets, taille);
}

std::string nom_journal(const std::string& compte) {
    return compte + ".jnl";
}

std::string nom_journal_deux(const std::string& compte) {
    return compte + ".jnd";
}

std::string nom_prepare(const std::string& fichier) {
    return fichier + ".nouveau";
}

std::string octets_journal(const Journal& journal, std::uint8_t genre, std::uint64_t identifiant) {
    Entete_journal e{};
    std::memcpy(e.signature, SIGNATURE_JOURNAL, sizeof e.signature);
    e.genre = genre;
    e.identifiant = identifiant;
    e.autre_comptes = journal.autre_dans_comptes ? 1 : 0;
    std::snprintf(e.autre, sizeof e.autre, "%.*s", static_cast<int>(sizeof e.autre - 1),
                  journal.autre.c_str());
    std::snprintf(e.description, sizeof e.description, "%.*s",
                  static_cast<int>(sizeof e.description - 1), journal.description.c_str());
    e.nombre_actions = static_cast<std::uint32_t>(journal.actions.size());
    std::string s;
    pose(s, &e, sizeof e);
    for (const Action_journal& a : journal.actions) {
        Action_stockee st{};
        st.genre = static_cast<std::uint8_t>(a.genre);
        st.part = a.part;
        st.fichier = a.fichier;
        st.position = a.position;
        st.taille_avant = a.taille_avant;
        st.taille_apres = a.taille_apres;
        st.controle_avant = a.controle_avant;
        st.controle_apres = a.controle_apres;
        st.forme_controle = a.genre == Genre_action::remplace ? a.forme_controle : 0;
        st.long_avant = static_cast<std::uint32_t>(a.avant.size());
        st.long_apres = static_cast<std::uint32_t>(a.apres.size());
        pose(s, &st, sizeof st);
        s += a.avant;
        s += a.apres;
    }
    const std::uint64_t taille = s.size();
    std::memcpy(&s[offsetof(Entete_journal, taille)], &taille, sizeof taille);
    const std::uint64_t c = controle_journal(s);
    std::memcpy(&s[offsetof(Entete_journal, controle)], &c, sizeof c);
    return s;
}

bool lit_journal(const std::string& octets, Journal& journal, Entete_journal& e) {
    journal = Journal{};
    if (octets.size() < sizeof e || octets.size() > TAILLE_MAX_JOURNAL) return false;
    std::memcpy(&e, octets.data(), sizeof e);
    if (std::memcmp(e.signature, SIGNATURE_JOURNAL, sizeof e.signature) != 0 ||
        e.taille != octets.size() || e.controle != controle_journal(octets) || e.fait > 1 ||
        e.genre > 2 || e.autre_comptes > 1 ||
        std::memchr(e.autre, '\0', sizeof e.autre) == nullptr ||
        std::memchr(e.description, '\0', sizeof e.description) == nullptr)
        return false;
    journal.autre = e.autre;
    journal.description = e.description;
    for (const char c : journal.description)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    journal.autre_dans_comptes = e.autre_comptes == 1;
    if ((e.genre == 0) != journal.autre.empty()) return false;
    std::size_t debut = sizeof e;
    for (std::uint32_t n = 0; n < e.nombre_actions; ++n) {
        Action_stockee st{};
        if (octets.size() - debut < sizeof st) return false;
        std::memcpy(&st, octets.data() + debut, sizeof st);
        debut += sizeof st;
        if (octets.size() - debut < static_cast<std::uint64_t>(st.long_avant) + st.long_apres)
            return false;
        Action_journal a;
        if (st.genre < 1 || st.genre > 4 || st.part > (e.genre == 0 ? 0 : 1) ||
            st.forme_controle > (st.genre == static_cast<std::uint8_t>(Genre_action::remplace)
                                     ? CONTROLE_MOTS
                                     : CONTROLE_OCTETS))
            return false;
        a.genre = static_cast<Genre_action>(st.genre);
        a.part = st.part;
        a.fichier = st.fichier;
        a.position = st.position;
        a.taille_avant = st.taille_avant;
        a.taille_apres = st.taille_apres;
        a.controle_avant = st.controle_avant;
        a.controle_apres = st.controle_apres;
        a.forme_controle = st.forme_controle;
        a.avant = octets.substr(debut, st.long_avant);
        debut += st.long_avant;
        a.apres = octets.substr(debut, st.long_apres);
        debut += st.long_apres;
        // Sizes and places a file can have, the bytes before no more than the file held.
        const std::int64_t limite = static_cast<std::int64_t>(TAILLE_MAX_JOURNAL) * 4;
        if (a.position < 0 || a.position > limite || a.taille_avant < -1 ||
            a.taille_avant > limite || a.taille_apres < 0 || a.taille_apres > limite)
            return false;
        switch (a.genre) {
        case Genre_action::ecrit:
            if (a.avant.size() > a.apres.size() ||
                a.position + static_cast<std::int64_t>(a.avant.size()) >
                    std::max<std::int64_t>(a.taille_avant, 0) ||
                a.taille_apres !=
                    std::max<std::int64_t>(a.taille_avant,
                                           a.position + static_cast<std::int64_t>(a.apres.size())))
                return false;
            break;
        case Genre_action::tronque:
            if (!a.apres.empty() || a.taille_apres != a.position ||
                a.taille_avant != a.position + static_cast<std::int64_t>(a.avant.size()))
                return false;
            break;
        case Genre_action::remplace:
            if (!a.avant.empty() || !a.apres.empty() || a.position != 0) return false;
            break;
        case Genre_action::retire:
            if (!a.avant.empty() || !a.apres.empty() || a.position != 0 || a.taille_avant < 0 ||
                a.taille_apres != 0 || a.controle_apres != 0)
                return false;
            break;
        }
        journal.actions.push_back(std::move(a));
    }
    if (debut != octets.size()) return false;
    // A file replaced or removed is touched by no other action; the places written or cut in
    // one file do not overlap.
    for (std::size_t i = 0; i < journal.actions.size(); ++i)
        for (std::size_t j = i + 1; j < journal.actions.size(); ++j) {
            const Action_journal& a = journal.actions[i];
            const Action_journal& b = journal.actions[j];
            if (a.part != b.part || a.fichier != b.fichier) continue;
            const auto entier = [](const Action_journal& x) {
                return x.genre == Genre_action::remplace || x.genre == Genre_action::retire;
            };
            if (entier(a) || entier(b)) return false;
            const auto fin = [](const Action_journal& x) {
                return x.position + static_cast<std::int64_t>(x.genre == Genre_action::ecrit
                                                                  ? x.apres.size()
                                                                  : x.avant.size());
            };
            if (a.position < fin(b) && b.position < fin(a)) return false;
        }
    return true;
}

Changement_journal::Changement_journal(std::string compte, const Regles_journal& regles)
    : compte_(std::move(compte)), regles_(regles) {}

bool Changement_journal::autre_compte(const std::string& nom, bool dans_comptes) {
    const std::string autre = regles_.autre(compte_, nom, dans_comptes);
    if (autre.empty() || meme_nom(autre, compte_)) return false;
    autre_ = autre;
    journal_.autre = nom;
    journal_.autre_dans_comptes = dans_comptes;
    return true;
}

void Changement_journal::ecrit(int part, int fichier, std::int64_t position, std::string avant,
                               std::string octets, std::int64_t taille) {
    Action_journal a;
    a.genre = Genre_action::ecrit;
    a.part = static_cast<std::uint8_t>(part);
    a.fichier = static_cast<std::uint8_t>(fichier);
    a.position = position;
    a.taille_avant = taille;
    a.taille_apres =
        std::max<std::int64_t>(taille, position + static_cast<std::int64_t>(octets.size()));
    a.avant = std::move(avant);
    a.apres = std::move(octets);
    journal_.actions.push_back(std::move(a));
}

void Changement_journal::ajoute(int part, int fichier, std::int64_t taille, std::string octets) {
    ecrit(part, fichier, std::max<std::int64_t>(taille, 0), std::string(), std::move(octets),
          taille);
}

void Changement_journal::tronque(int part, int fichier, std::int64_t taille, std::int64_t garde,
                                 std::string coupes) {
    Action_journal a;
    a.genre = Genre_action::tronque;
    a.part = static_cast<std::uint8_t>(part);
    a.fichier = static_cast<std::uint8_t>(fichier);
    a.position = garde;
    a.taille_avant = taille;
    a.taille_apres = garde;
    a.avant = std::move(coupes);
    journal_.actions.push_back(std::move(a));
}

bool Changement_journal::remplace(int part, int fichier, const std::string* actuel,
                                  const std::string& octets) {
    const std::vector<std::string> noms = regles_.fichiers(part == 0 ? compte_ : autre_);
    if (static_cast<std::size_t>(fichier) >= noms.size() || noms[fichier].empty() ||
        !ecrit_entier(nom_prepare(noms[fichier]), octets)) {
        prepare_manque_ = true;
        return false;
    }
    Action_journal a;
    a.genre = Genre_action::remplace;
    a.part = static_cast<std::uint8_t>(part);
    a.fichier = static_cast<std::uint8_t>(fichier);
    a.taille_avant = actuel == nullptr ? -1 : static_cast<std::int64_t>(actuel->size());
    a.controle_avant = actuel == nullptr ? 0 : controle_fichier(actuel->data(), actuel->size());
    a.taille_apres = static_cast<std::int64_t>(octets.size());
    a.controle_apres = controle_fichier(octets.data(), octets.size());
    journal_.actions.push_back(std::move(a));
    return true;
}

void Changement_journal::retire_fichier(int part, int fichier, const std::string& actuel) {
    Action_journal a;
    a.genre = Genre_action::retire;
    a.part = static_cast<std::uint8_t>(part);
    a.fichier = static_cast<std::uint8_t>(fichier);
    a.taille_avant = static_cast<std::int64_t>(actuel.size());
    a.controle_avant = controle_octets(actuel.data(), actuel.size());
    journal_.actions.push_back(std::move(a));
}

bool Changement_journal::remplace_par(int part, int fichier, std::int64_t taille,
                                      std::uint64_t controle, const std::string& garde,
                                      std::int64_t taille_garde, std::uint64_t controle_garde) {
    const std::vector<std::string> noms = regles_.fichiers(part == 0 ? compte_ : autre_);
    if (static_cast<std::size_t>(fichier) >= noms.size() || noms[fichier].empty()) {
        prepare_manque_ = true;
        return false;
    }
    // The kept file's bytes are on the disk since it was the file itself: a second name of it
    // is its prepared file, whose name the decision's folder sync makes last.
    const std::string prepare = nom_prepare(noms[fichier]);
    if (!retire_restant(prepare.c_str()) || !lie_fichier(garde.c_str(), prepare.c_str())) {
        prepare_manque_ = true;
        return false;
    }
    Action_journal a;
    a.genre = Genre_action::remplace;
    a.part = static_cast<std::uint8_t>(part);
    a.fichier = static_cast<std::uint8_t>(fichier);
    a.taille_avant = taille;
    a.controle_avant = taille == -1 ? 0 : controle;
    a.taille_apres = taille_garde;
    a.controle_apres = controle_garde;
    journal_.actions.push_back(std::move(a));
    return true;
}

void Changement_journal::decrit(const std::string& ici, const std::string& la_bas) {
    journal_.description = ici;
    description_la_bas_ = la_bas;
}

Changement_journal::Issue Changement_journal::fait() {
    const std::vector<std::string> noms = regles_.fichiers(compte_);
    const auto abandonne = [&] {
        retire_prepares(noms);
        if (!autre_.empty()) retire_prepares(regles_.fichiers(autre_));
        return Issue::non_commencee;
    };
    if (prepare_manque_) return abandonne();
    if (journal_.actions.empty()) return Issue::faite;
    // A file the journal could not write is found before anything is decided.
    const std::vector<std::string> noms_autre_ =
        autre_.empty() ? std::vector<std::string>() : regles_.fichiers(autre_);
    // Each file looked at once, for all the actions on it.
    struct Vu {
        std::uint8_t part;
        std::uint8_t fichier;
        bool remplacable;
        Nature_fichier nature;
        std::uint64_t noms;
    };
    std::vector<Vu> vus;
    for (const Action_journal& a : journal_.actions) {
        const std::vector<std::string>& n = a.part == 0 ? noms : noms_autre_;
        if (a.fichier >= n.size()) return abandonne();
        auto vu = std::find_if(vus.begin(), vus.end(), [&](const Vu& v) {
            return v.part == a.part && v.fichier == a.fichier;
        });
        if (vu == vus.end()) {
            Vu nouveau{a.part, a.fichier, false, Nature_fichier::absent, 0};
            nouveau.remplacable =
                fichier_remplacable(n[a.fichier].c_str(), nouveau.nature, nouveau.noms);
            vu = vus.insert(vus.end(), nouveau);
        }
        if (!vu->remplacable) return abandonne();
        if (!inscriptible(a, vu->nature, vu->noms)) {
            if (regles_.refus != nullptr) regles_.refus(n[a.fichier]);
            return abandonne();
        }
    }
    if (autre_.empty()) {
        const std::string nom = nom_journal(compte_);
        // The journal kept since the last change is written over; one that holds a journal is
        // the take-up's; anything else at the name is removed, never written through.
        const bool prepares =
            std::any_of(journal_.actions.begin(), journal_.actions.end(),
                        [](const Action_journal& a) { return a.genre == Genre_action::remplace; });
        const Etat_journal etat = etat_journal(nom);
        std::FILE* ouvert = nullptr;
        if (etat == Etat_journal::plein || !decide(nom, octets_journal(journal_, 0, 0),
                                                   etat == Etat_journal::vide, prepares, &ouvert))
            return abandonne();
        const bool applique_ = applique(journal_, 0, noms, regles_, false);
        bool vide = false;
        // Cleared once closed: the close writes the cleared head.
        if (ouvert != nullptr) {
            vide = applique_ && vide_ouvert(ouvert);
            vide = ferme_fichier(ouvert) && vide;
        }
        if (!applique_) return Issue::en_attente;
        // Applied: a journal that could not be emptied is tried once more by its name, then
        // left to the next take-up, which applies it again to no effect.
        if (!vide) (void)vide_journal(nom);
        return Issue::faite;
    }
    // Two accounts: the other account's copy first, then the deciding one.
    std::string nu;
    bool dans_comptes = false;
    if (!vu_depuis(regles_, autre_, compte_, nu, dans_comptes)) return abandonne();
    const Journal la_bas = inverse(journal_, nu, dans_comptes, description_la_bas_);
    const std::string decisif = octets_journal(journal_, 1, 0);
    const std::uint64_t identifiant = controle_octets(decisif.data(), decisif.size());
    const std::string nom = nom_journal_deux(compte_);
    const std::string nom_la_bas = nom_journal_deux(autre_);
    if (taille_de(nom) > 0 || taille_de(nom_la_bas) > 0) return abandonne();
    const auto sans_copies = [&] {
        (void)retire(nom_la_bas);
        (void)retire(nom);
        return abandonne();
    };
    if (!nomme_copies(nom_la_bas, nom) ||
        !decide(nom_la_bas, octets_journal(la_bas, 2, identifiant), true, false))
        return sans_copies();
    if (!decide(nom, octets_journal(journal_, 1, identifiant), true, false)) return sans_copies();
    return applique_deux(journal_, noms, regles_.fichiers(autre_), regles_, nom, nom_la_bas);
}

bool journal_en_attente(const std::string& compte) {
    if (etat_journal(nom_journal(compte)) == Etat_journal::plein) return true;
    Journal journal;
    Entete_journal entete{};
    bool present = false;
    return lit_copie(nom_journal_deux(compte), journal, entete, present) ? entete.fait != 1
                                                                         : present;
}

Reprise_journal Reprend_journaux(const std::string& compte, const Regles_journal& regles,
                                 const std::vector<std::string>& tenus, std::string* description) {
    const Reprise_journal un = reprend_un(compte, regles, description);
    if (un == Reprise_journal::bloquee) return un;
    std::string du_virement;
    const Reprise_journal deux = reprend_deux(compte, regles, tenus, false, &du_virement);
    if (description != nullptr && deux != Reprise_journal::rien) *description = du_virement;
    if (deux == Reprise_journal::bloquee) return deux;
    const bool en_cours = taille_de(nom_journal_deux(compte)) != -1;
    if (!en_cours) retire_prepares(regles.fichiers(compte));
    if (deux != Reprise_journal::rien) return deux;
    return un;
}
