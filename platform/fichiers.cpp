// File names: the PC's backslash becomes '/', and a name missing as written is looked for
// with another letter case, one component at a time (files copied from a PC are often
// upper case).
#include "fichiers.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <stdio_ext.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string nom_protege;
bool protection_active = false;

int points_passes = 0;
int rang_panne = 0;
bool panne_suivantes = false;
std::size_t octets_avant_panne = 0;

std::string dossier_confine;
bool confinement_actif = false;
int ecritures_refusees = 0;

std::vector<std::string>* journal = nullptr;
// The name each stream was opened under, for the journal's lines; kept only while it is set.
std::map<const std::FILE*, std::string> noms_ouverts;

void note(const std::string& ligne) {
    if (journal != nullptr) journal->push_back(ligne);
}

void (*observateur_fichiers)() = nullptr;

void signale_operation() {
    if (observateur_fichiers) observateur_fichiers();
}

// One more write point; false when it is made to fail.
bool point_ecriture() {
    ++points_passes;
    if (rang_panne == 0) return true;
    if (points_passes == rang_panne || (panne_suivantes && points_passes > rang_panne)) {
        errno = EIO;
        return false;
    }
    return true;
}

// The name chemin gives, its folder's links and ".." resolved but not a link at its last
// component; empty when the folder cannot be resolved.
std::string nom_reel(const std::string& chemin) {
    char reel[PATH_MAX];
    const std::size_t separateur = chemin.rfind('/');
    const std::string dossier = separateur == std::string::npos ? "."
                                : separateur == 0               ? "/"
                                                                : chemin.substr(0, separateur);
    const std::string dernier =
        separateur == std::string::npos ? chemin : chemin.substr(separateur + 1);
    if (dernier.empty() || dernier == "." || dernier == ".." ||
        ::realpath(dossier.c_str(), reel) == nullptr)
        return std::string();
    return std::string(reel) + "/" + dernier;
}

// The file chemin names, links and ".." resolved: the whole name when it exists, else its
// folder's and the last component; empty when neither can be resolved.
std::string chemin_reel(const std::string& chemin) {
    char reel[PATH_MAX];
    if (::realpath(chemin.c_str(), reel) != nullptr) return reel;
    return nom_reel(chemin);
}

// Whether a write to the file `reel` (resolved) is refused by confine_ecritures (then counted).
bool refuse_hors_du_dossier(const std::string& reel) {
    if (!reel.empty() && !dossier_confine.empty() &&
        (reel == dossier_confine ||
         reel.compare(0, dossier_confine.size() + 1, dossier_confine + "/") == 0))
        return false;
    ++ecritures_refusees;
    errno = EACCES;
    return true;
}

// Whether a write to chemin is refused by confine_ecritures (then counted).
bool hors_du_dossier(const std::string& chemin) {
    return confinement_actif && refuse_hors_du_dossier(chemin_reel(chemin));
}

// The same for a write to the name itself, which follows no link at its last component (an
// exclusive create, the removal of a link).
bool nom_hors_du_dossier(const std::string& chemin) {
    return confinement_actif && refuse_hors_du_dossier(nom_reel(chemin));
}

bool est_lien(const std::string& chemin) {
    struct stat etat;
    return ::lstat(chemin.c_str(), &etat) == 0 && S_ISLNK(etat.st_mode);
}

bool existe(const std::string& chemin) {
    struct stat etat;
    return ::stat(chemin.c_str(), &etat) == 0;
}

// What one look at a name, a link at it not followed, found there.
struct Vue {
    bool trouve = false;
    struct stat etat {};
};

// Whether chemin exists, a link counting only when what it points to does, with its lstat in
// `vue`: one look where the name is no link.
bool existe_vu(const std::string& chemin, Vue& vue) {
    vue.trouve = ::lstat(chemin.c_str(), &vue.etat) == 0;
    if (!vue.trouve) return false;
    return !S_ISLNK(vue.etat.st_mode) || existe(chemin);
}

// The folders listed while a Portee_noms is open, each once: a name missing as written is then
// looked for in the listing already made. Any write by name here forgets them all.
int portees_ouvertes = 0;
std::map<std::string, std::vector<std::string>> listes_gardees;

void oublie_listes() {
    listes_gardees.clear();
}

std::string separateurs_traduits(const char* nom) {
    std::string chemin = nom == nullptr ? "" : nom;
    for (char& c : chemin)
        if (c == '\\') c = '/';
    return chemin;
}

bool meme_nom_sans_casse(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        const unsigned char ca = static_cast<unsigned char>(*a);
        const unsigned char cb = static_cast<unsigned char>(*b);
        const unsigned char la = ca >= 'A' && ca <= 'Z' ? ca - 'A' + 'a' : ca;
        const unsigned char lb = cb >= 'A' && cb <= 'Z' ? cb - 'A' + 'a' : cb;
        if (la != lb) return false;
    }
    return *a == *b;
}

// The names in `dossier`; false when it cannot be read.
bool lit_entrees(const std::string& dossier, std::vector<std::string>& noms) {
    DIR* d = ::opendir(dossier.empty() ? "." : dossier.c_str());
    if (d == nullptr) return false;
    while (const dirent* entree = ::readdir(d))
        noms.emplace_back(entree->d_name);
    ::closedir(d);
    return true;
}

// The entry of `dossier` named `composant` in another letter case; the first in byte order
// when there are several, so that the choice does not depend on the directory's order.
std::string entree_sans_casse(const std::string& dossier, const std::string& composant) {
    std::vector<std::string> lus;
    const std::vector<std::string>* noms = &lus;
    const auto garde = listes_gardees.find(dossier);
    if (portees_ouvertes > 0 && garde != listes_gardees.end()) {
        noms = &garde->second;
    } else {
        if (!lit_entrees(dossier, lus)) return std::string();
        if (portees_ouvertes > 0) noms = &(listes_gardees[dossier] = std::move(lus));
    }
    std::string trouve;
    for (const std::string& n : *noms)
        if (meme_nom_sans_casse(n.c_str(), composant.c_str()) && (trouve.empty() || n < trouve))
            trouve = n;
    return trouve;
}

// Each component that does not exist as written takes the letter case found on disk; from
// the first one that cannot be found at all, the rest stays as written.
// `vue`: what is at the name returned, a link not followed.
std::string casse_du_disque(const std::string& chemin, Vue& vue) {
    vue = Vue{};
    if (chemin.empty() || existe_vu(chemin, vue)) return chemin;
    const Vue ecrit = vue;
    std::string resultat = chemin[0] == '/' ? "/" : "";
    std::size_t debut = 0;
    bool perdu = false;
    while (debut <= chemin.size()) {
        std::size_t fin = chemin.find('/', debut);
        if (fin == std::string::npos) fin = chemin.size();
        std::string composant = chemin.substr(debut, fin - debut);
        debut = fin + 1;
        if (composant.empty()) continue;
        const std::string dossier = resultat;
        if (!resultat.empty() && resultat.back() != '/') resultat += '/';
        // The whole name as written was looked at already; a folder listed in this scope is there.
        const std::string essai = resultat + composant;
        if (!perdu && composant != "." && composant != ".." &&
            (essai == chemin || (listes_gardees.count(essai) == 0 && !existe(essai)))) {
            const std::string trouve = entree_sans_casse(dossier, composant);
            if (trouve.empty())
                perdu = true;
            else
                composant = trouve;
        }
        resultat += composant;
    }
    if (chemin.back() == '/' && !resultat.empty() && resultat.back() != '/') resultat += '/';
    if (resultat == chemin)
        vue = ecrit;
    else
        vue.trouve = ::lstat(resultat.c_str(), &vue.etat) == 0;
    return resultat;
}

std::string casse_du_disque(const std::string& chemin) {
    Vue vue;
    return casse_du_disque(chemin, vue);
}

// The name as chemin_systeme spells it, with what is there (`vue`).
std::string chemin_vu(const char* nom, Vue& vue) {
    return casse_du_disque(separateurs_traduits(nom), vue);
}

// stat of the name, from its lstat when it is no link.
bool etat_suivi(const std::string& chemin, const Vue& vue, struct stat& etat) {
    if (!vue.trouve) return false;
    if (!S_ISLNK(vue.etat.st_mode)) {
        etat = vue.etat;
        return true;
    }
    return ::stat(chemin.c_str(), &etat) == 0;
}

bool protege(const std::string& chemin) {
    return protection_active &&
           (chemin == nom_protege || chemin == chemin_systeme(nom_protege.c_str()));
}

bool pour_ecrire(const char* mode) {
    return std::strchr(mode, 'w') != nullptr || std::strchr(mode, 'a') != nullptr ||
           std::strchr(mode, '+') != nullptr;
}

// Bank data is its owner's alone: a file is made readable and writable by its owner only, and
// a folder usable by its owner only, whatever the umask.
constexpr mode_t DROITS_FICHIER = 0600;
constexpr mode_t DROITS_DOSSIER = 0700;

// A file that a mode "w" or "a" would create is made first, with its owner's rights only.
void cree_pour_soi(const std::string& chemin, const char* mode) {
    if (std::strchr(mode, 'w') == nullptr && std::strchr(mode, 'a') == nullptr) return;
    const int fd = ::open(chemin.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, DROITS_FICHIER);
    if (fd < 0) return; // there already, or it cannot be made: fopen says which
    (void)::fchmod(fd, DROITS_FICHIER);
    ::close(fd);
}

// chemin opened for writing with `drapeaux` (O_WRONLY or O_RDWR, with O_CREAT, O_EXCL,
// O_APPEND) and never through a link at its name, past the write point and the seams as
// ouvre_fichier; a file it makes is its owner's only. With `ordinaire`, anything but a regular
// file there (a pipe, a device) is refused (EINVAL), never waited on, and with `seul_nom` a
// file of several names (EMLINK). Null on failure.
std::FILE* ouvre_sans_lien(const std::string& chemin, int drapeaux, const char* mode,
                           bool ordinaire = false, bool seul_nom = false) {
    signale_operation();
    oublie_listes();
    if (!point_ecriture()) return nullptr;
    if (protege(chemin) || nom_hors_du_dossier(chemin)) {
        errno = EACCES;
        return nullptr;
    }
    // Left on the regular file it opens, where it changes nothing: no read or write of a
    // regular file waits less for it.
    const int attente = ordinaire ? O_NONBLOCK : 0;
    const int descripteur =
        ::open(chemin.c_str(), O_NOFOLLOW | O_CLOEXEC | attente | drapeaux, DROITS_FICHIER);
    if (descripteur < 0) return nullptr;
    struct stat etat;
    int erreur = 0;
    if (ordinaire && (::fstat(descripteur, &etat) != 0 || !S_ISREG(etat.st_mode)))
        erreur = EINVAL;
    else if (ordinaire && seul_nom && etat.st_nlink != 1)
        erreur = EMLINK;
    std::FILE* f = erreur == 0 ? ::fdopen(descripteur, mode) : nullptr;
    if (f == nullptr) {
        if (erreur == 0) erreur = errno;
        ::close(descripteur);
        errno = erreur;
        return nullptr;
    }
    if (journal != nullptr) noms_ouverts[f] = chemin;
    return f;
}

// The name chemin itself removed (a link, not what it points to); false for a folder.
bool enleve_nom(const std::string& chemin) {
    oublie_listes();
    struct stat etat;
    if (::lstat(chemin.c_str(), &etat) != 0) return errno == ENOENT;
    if (S_ISDIR(etat.st_mode) || nom_hors_du_dossier(chemin)) return false;
    note("remove " + chemin);
    return ::unlink(chemin.c_str()) == 0 || errno == ENOENT;
}

// A temporary file made new and empty, 0600, by an exclusive create that follows no link.
// What a stopped run left at its name (its old temporary file, or a link planted there) is
// removed, never opened, and the create made once more; a second failure is the failure.
std::FILE* cree_temporaire(const std::string& chemin) {
    constexpr int EXCLUSIF = O_WRONLY | O_CREAT | O_EXCL;
    std::FILE* f = ouvre_sans_lien(chemin, EXCLUSIF, "wb");
    if (f == nullptr && errno == EEXIST && enleve_nom(chemin))
        f = ouvre_sans_lien(chemin, EXCLUSIF, "wb");
    if (f != nullptr) (void)::fchmod(::fileno(f), DROITS_FICHIER);
    return f;
}

// The power cut of the tests: what the disk holds for sure of the files under the folder
// followed, as the successful syncs made it durable. A file's bytes by its inode (a sync of
// the file), a folder's names by the inode each one names (a sync of the folder).
struct Coupure {
    bool active = false;
    std::string racine; // as this system spells it
    std::map<ino_t, std::string> octets;
    std::map<std::string, std::map<std::string, ino_t>> noms;
};

Coupure coupure;
// The simulation reads back the test's own files, whatever their size.
constexpr std::size_t TOUTE_TAILLE = static_cast<std::size_t>(-1);

// The whole content of the open descriptor (which may be open for writing only), read through
// a descriptor of its own.
std::string contenu_descripteur(int fd) {
    std::string octets;
    const std::string lien = "/proc/self/fd/" + std::to_string(fd);
    const int lecture = ::open(lien.c_str(), O_RDONLY | O_CLOEXEC);
    if (lecture < 0) return octets;
    char bloc[65536];
    ssize_t lus;
    while ((lus = ::read(lecture, bloc, sizeof bloc)) > 0)
        octets.append(bloc, static_cast<std::size_t>(lus));
    ::close(lecture);
    return octets;
}

// The regular files of `dossier` by name, each with its inode.
std::map<std::string, ino_t> fichiers_du_dossier(const std::string& dossier) {
    std::map<std::string, ino_t> fichiers;
    DIR* d = ::opendir(dossier.c_str());
    if (d == nullptr) return fichiers;
    while (const dirent* entree = ::readdir(d)) {
        struct stat etat;
        const std::string chemin = dossier + "/" + entree->d_name;
        if (::lstat(chemin.c_str(), &etat) == 0 && S_ISREG(etat.st_mode))
            fichiers[entree->d_name] = etat.st_ino;
    }
    ::closedir(d);
    return fichiers;
}

// The folders from `dossier` down, `dossier` first.
std::vector<std::string> dossiers_sous(const std::string& dossier) {
    std::vector<std::string> dossiers{dossier};
    for (std::size_t i = 0; i < dossiers.size(); ++i) {
        DIR* d = ::opendir(dossiers[i].c_str());
        if (d == nullptr) continue;
        while (const dirent* entree = ::readdir(d)) {
            const std::string n = entree->d_name;
            struct stat etat;
            const std::string chemin = dossiers[i] + "/" + n;
            if (n != "." && n != ".." && ::lstat(chemin.c_str(), &etat) == 0 &&
                S_ISDIR(etat.st_mode))
                dossiers.push_back(chemin);
        }
        ::closedir(d);
    }
    return dossiers;
}

bool suivi(const std::string& chemin) {
    return coupure.active &&
           (chemin == coupure.racine ||
            chemin.compare(0, coupure.racine.size() + 1, coupure.racine + "/") == 0);
}

void coupure_fichier_synchronise(int fd) {
    if (!coupure.active) return;
    struct stat etat;
    if (::fstat(fd, &etat) == 0) coupure.octets[etat.st_ino] = contenu_descripteur(fd);
}

void coupure_dossier_synchronise(const std::string& dossier) {
    char reel[PATH_MAX];
    if (!coupure.active || ::realpath(dossier.c_str(), reel) == nullptr || !suivi(reel)) return;
    const std::map<std::string, ino_t> fichiers = fichiers_du_dossier(reel);
    // A name made since the start whose bytes were never synced: an empty file on the disk.
    for (const auto& [nom, inode] : fichiers)
        coupure.octets.emplace(inode, std::string());
    coupure.noms[reel] = fichiers;
}

// `octets` as the whole of `chemin`, by plain system calls (the simulation writes no write point).
void pose_fichier(const std::string& chemin, const std::string& octets) {
    const int fd = ::open(chemin.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, DROITS_FICHIER);
    if (fd < 0) return;
    std::size_t ecrits = 0;
    while (ecrits < octets.size()) {
        const ssize_t n = ::write(fd, octets.data() + ecrits, octets.size() - ecrits);
        if (n <= 0) break;
        ecrits += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

} // namespace

std::string chemin_systeme(const char* nom) {
    return casse_du_disque(separateurs_traduits(nom));
}

Portee_noms::Portee_noms() {
    if (portees_ouvertes++ == 0) oublie_listes();
}

Portee_noms::~Portee_noms() {
    if (--portees_ouvertes == 0) oublie_listes();
}

std::FILE* ouvre_fichier(const char* nom, const char* mode) {
    signale_operation();
    std::string mode_systeme;
    for (const char* c = mode; *c != '\0'; ++c)
        if (*c != 't') mode_systeme += *c;
    const std::string chemin = chemin_systeme(nom);
    const bool ecriture = pour_ecrire(mode);
    if (ecriture && !point_ecriture()) return nullptr;
    if (ecriture && (protege(chemin) || hors_du_dossier(chemin))) {
        errno = EACCES;
        return nullptr;
    }
    if (ecriture) {
        oublie_listes();
        cree_pour_soi(chemin, mode_systeme.c_str());
    }
    std::FILE* f = std::fopen(chemin.c_str(), mode_systeme.c_str());
    if (f != nullptr && journal != nullptr) noms_ouverts[f] = chemin;
    // A folder opens for reading here, as no file would on the PC: it is not a file.
    struct stat etat;
    if (f != nullptr && ::fstat(::fileno(f), &etat) == 0 && S_ISDIR(etat.st_mode)) {
        std::fclose(f);
        errno = EISDIR;
        return nullptr;
    }
    return f;
}

bool cree_dossier(const char* nom) {
    const std::string chemin = chemin_systeme(nom);
    struct stat etat;
    if (::stat(chemin.c_str(), &etat) == 0) return S_ISDIR(etat.st_mode);
    if (hors_du_dossier(chemin)) return false;
    oublie_listes();
    if (::mkdir(chemin.c_str(), DROITS_DOSSIER) != 0) return false;
    (void)::chmod(chemin.c_str(), DROITS_DOSSIER);
    return true;
}

bool fichier_ordinaire(const char* nom) {
    Vue vue;
    const std::string chemin = chemin_vu(nom, vue);
    struct stat etat;
    return etat_suivi(chemin, vue, etat) && S_ISREG(etat.st_mode);
}

bool meme_fichier(const char* a, const char* b) {
    struct stat etat_a;
    struct stat etat_b;
    return ::stat(chemin_systeme(a).c_str(), &etat_a) == 0 &&
           ::stat(chemin_systeme(b).c_str(), &etat_b) == 0 && etat_a.st_dev == etat_b.st_dev &&
           etat_a.st_ino == etat_b.st_ino;
}

std::FILE* ouvre_en_lecture(const char* nom, std::uintmax_t taille_max) {
    signale_operation();
    const std::string chemin = chemin_systeme(nom);
    // Not blocked by a pipe's open: it is refused once opened, as every other non-file. The
    // flag stays on the regular file, where it changes nothing.
    const int descripteur = ::open(chemin.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descripteur < 0) return nullptr;
    struct stat etat;
    int erreur = 0;
    if (::fstat(descripteur, &etat) != 0)
        erreur = errno;
    else if (S_ISDIR(etat.st_mode))
        erreur = EISDIR;
    else if (!S_ISREG(etat.st_mode))
        erreur = EINVAL;
    else if (static_cast<std::uintmax_t>(etat.st_size) > taille_max)
        erreur = EFBIG;
    std::FILE* f = erreur == 0 ? ::fdopen(descripteur, "rb") : nullptr;
    if (f == nullptr) {
        if (erreur == 0) erreur = errno;
        ::close(descripteur);
        errno = erreur;
    }
    return f;
}

bool lit_fichier(const char* nom, std::string& octets, std::size_t taille_max) {
    octets.clear();
    std::FILE* f = ouvre_en_lecture(nom, taille_max);
    if (f == nullptr) return false;
    char bloc[65536];
    std::size_t lus;
    // A file that grew since its size was taken is still read no further than its bound.
    while (octets.size() <= taille_max && (lus = std::fread(bloc, 1, sizeof bloc, f)) > 0)
        octets.append(bloc, lus);
    const bool lu = !std::ferror(f) && octets.size() <= taille_max;
    std::fclose(f);
    if (!lu) octets.clear();
    return lu;
}

namespace {

Nature_fichier nature_vue(const Vue& vue, std::int64_t* taille, std::uint64_t* noms) {
    if (!vue.trouve) return Nature_fichier::absent;
    const struct stat& etat = vue.etat;
    if (S_ISLNK(etat.st_mode)) return Nature_fichier::lien;
    if (!S_ISREG(etat.st_mode)) return Nature_fichier::autre;
    if (taille != nullptr) *taille = static_cast<std::int64_t>(etat.st_size);
    if (noms != nullptr) *noms = static_cast<std::uint64_t>(etat.st_nlink);
    return Nature_fichier::ordinaire;
}

} // namespace

Nature_fichier nature_fichier(const char* nom, std::int64_t* taille, std::uint64_t* noms) {
    Vue vue;
    (void)chemin_vu(nom, vue);
    return nature_vue(vue, taille, noms);
}

Nature_fichier lit_debut_fichier(const char* nom, void* octets, std::size_t place, std::size_t& lus,
                                 std::int64_t& taille) {
    lus = 0;
    taille = -1;
    Vue vue;
    const std::string chemin = chemin_vu(nom, vue);
    const Nature_fichier nature = nature_vue(vue, nullptr, nullptr);
    if (nature != Nature_fichier::ordinaire) return nature;
    signale_operation();
    const int descripteur = ::open(chemin.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descripteur < 0) return Nature_fichier::autre;
    struct stat etat;
    bool lu = ::fstat(descripteur, &etat) == 0 && S_ISREG(etat.st_mode);
    if (lu) taille = static_cast<std::int64_t>(etat.st_size);
    const std::size_t voulus =
        lu ? std::min(place, static_cast<std::size_t>(std::max<off_t>(etat.st_size, 0))) : 0;
    while (lu && lus < voulus) {
        const ssize_t n = ::read(descripteur, static_cast<char*>(octets) + lus, voulus - lus);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) break;
        if (n < 0) {
            lu = false;
            break;
        }
        lus += static_cast<std::size_t>(n);
    }
    ::close(descripteur);
    return lu ? Nature_fichier::ordinaire : Nature_fichier::autre;
}

bool est_un_lien(const char* nom) {
    Vue vue;
    (void)chemin_vu(nom, vue);
    return vue.trouve && S_ISLNK(vue.etat.st_mode);
}

std::vector<std::string> liste_dossier(const char* nom) {
    std::vector<std::string> noms;
    const std::string chemin = chemin_systeme(nom);
    DIR* d = ::opendir(chemin.empty() ? "." : chemin.c_str());
    if (d == nullptr) return noms;
    while (const dirent* entree = ::readdir(d)) {
        const std::string n = entree->d_name;
        if (n != "." && n != "..") noms.push_back(n);
    }
    ::closedir(d);
    std::sort(noms.begin(), noms.end());
    return noms;
}

void simule_fichier_protege(const char* nom) {
    protection_active = nom != nullptr;
    nom_protege = separateurs_traduits(nom);
}

int ouvre_pour_verrou(const char* nom) {
    signale_operation();
    const std::string chemin = chemin_systeme(nom);
    if (hors_du_dossier(chemin)) return -1;
    oublie_listes();
    // Made with its owner's rights only; one there already is opened as it is (and may go
    // between the two opens, when its holder gives it back).
    for (int essai = 0; essai < 3; ++essai) {
        int descripteur =
            ::open(chemin.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, DROITS_FICHIER);
        if (descripteur >= 0) {
            (void)::fchmod(descripteur, DROITS_FICHIER);
            return descripteur;
        }
        if (errno != EEXIST) return -1;
        descripteur = ::open(chemin.c_str(), O_RDWR | O_CLOEXEC);
        if (descripteur >= 0 || errno != ENOENT) return descripteur;
    }
    return -1;
}

bool supprime_fichier(const char* nom) {
    signale_operation();
    if (!point_ecriture()) return false;
    const std::string chemin = chemin_systeme(nom);
    if (nom_hors_du_dossier(chemin)) return false;
    oublie_listes();
    note("remove " + chemin);
    return std::remove(chemin.c_str()) == 0;
}

bool retire_restant(const char* nom) {
    const std::string chemin = chemin_systeme(nom);
    struct stat etat;
    if (::lstat(chemin.c_str(), &etat) != 0) return errno == ENOENT;
    if (S_ISDIR(etat.st_mode)) return false;
    signale_operation();
    return point_ecriture() && enleve_nom(chemin);
}

bool renomme_fichier(const char* ancien, const char* nouveau) {
    signale_operation();
    if (!point_ecriture()) return false;
    const std::string de = chemin_systeme(ancien);
    const std::string vers = chemin_systeme(nouveau);
    if (hors_du_dossier(de) || hors_du_dossier(vers)) return false;
    oublie_listes();
    note("rename " + de + " " + vers);
    return std::rename(de.c_str(), vers.c_str()) == 0;
}

bool lie_fichier(const char* existant, const char* nouveau) {
    signale_operation();
    if (!point_ecriture()) return false;
    const std::string de = chemin_systeme(existant);
    const std::string vers = chemin_systeme(nouveau);
    if (hors_du_dossier(de) || hors_du_dossier(vers)) return false;
    oublie_listes();
    return ::link(de.c_str(), vers.c_str()) == 0;
}

bool ecrit_octets(std::FILE* f, const void* octets, std::size_t taille) {
    if (!point_ecriture()) {
        // The bytes are lost as a full disk would lose them, but for those it took first.
        const std::size_t pris = std::min(octets_avant_panne, taille);
        if (pris > 0) std::fwrite(octets, 1, pris, f);
        std::fflush(f);
        std::fseek(f, 0, SEEK_CUR);
        return false;
    }
    return std::fwrite(octets, 1, taille, f) == taille;
}

bool ferme_fichier(std::FILE* f) {
    // Told by the stream itself, whose mode its open checked against the descriptor's.
    const bool ecriture = __fwritable(f) != 0;
    if (ecriture && !point_ecriture()) {
        // As a process killed before its buffer was flushed: those bytes never reach the file.
        __fpurge(f);
        std::fclose(f);
        return false;
    }
    const bool ok = !ecriture || (std::fflush(f) == 0 && !std::ferror(f));
    return std::fclose(f) == 0 && ok;
}

bool synchronise_fichier(std::FILE* f) {
    if (std::fflush(f) != 0 || ::fdatasync(::fileno(f)) != 0) return false;
    const auto nom = noms_ouverts.find(f);
    note("fsync " + (nom == noms_ouverts.end() ? std::string("?") : nom->second));
    coupure_fichier_synchronise(::fileno(f));
    return true;
}

bool synchronise_dossier(const char* nom) {
    const std::string chemin = chemin_systeme(nom);
    const std::size_t separateur = chemin.rfind('/');
    const std::string dossier = separateur == std::string::npos ? "."
                                : separateur == 0               ? "/"
                                                                : chemin.substr(0, separateur);
    const int d = ::open(dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d == -1) return false;
    const bool ok = ::fsync(d) == 0;
    ::close(d);
    if (!ok) return false;
    note("fsync-dossier " + dossier);
    coupure_dossier_synchronise(dossier);
    return true;
}

long taille_fichier(std::FILE* f) {
    return std::fseek(f, 0, SEEK_END) == 0 ? std::ftell(f) : -1;
}

long taille_fichier(const char* nom) {
    std::FILE* f = ouvre_fichier(nom, "rb");
    if (f == nullptr) return -1;
    const long taille = taille_fichier(f);
    std::fclose(f);
    return taille;
}

bool tronque_fichier(std::FILE* f, long taille) {
    if (!point_ecriture()) return false;
    std::clearerr(f);
    const bool vide = std::fflush(f) == 0;
    return ::ftruncate(::fileno(f), static_cast<off_t>(taille)) == 0 && vide;
}

namespace {

bool remplacable_vu(const std::string& chemin, const Vue& vue) {
    // Not a link, so lstat told whether it exists.
    return !protege(chemin) && !(vue.trouve && S_ISLNK(vue.etat.st_mode)) &&
           (!vue.trouve || ::access(chemin.c_str(), W_OK) == 0);
}

} // namespace

bool fichier_remplacable(const char* nom) {
    Vue vue;
    const std::string chemin = chemin_vu(nom, vue);
    return remplacable_vu(chemin, vue);
}

bool fichier_remplacable(const char* nom, Nature_fichier& nature, std::uint64_t& noms) {
    Vue vue;
    const std::string chemin = chemin_vu(nom, vue);
    noms = 0;
    nature = nature_vue(vue, nullptr, &noms);
    return remplacable_vu(chemin, vue);
}

bool remplace_fichier(const char* nom, const void* octets, std::size_t taille) {
    const std::string chemin = chemin_systeme(nom);
    struct stat etat;
    const bool existe_deja = ::stat(chemin.c_str(), &etat) == 0;
    if (!fichier_remplacable(nom)) {
        errno = est_lien(chemin) ? ELOOP : EACCES;
        return false;
    }
    const std::string temporaire = std::string(nom) + ".tmp";
    std::FILE* f = cree_sans_lien(temporaire.c_str());
    if (f == nullptr) return false;
    // The new file keeps the rights of the one it replaces; a new one, or a temporary file left
    // by an earlier run, gets its owner's only.
    (void)::fchmod(::fileno(f), existe_deja ? etat.st_mode & 07777 : DROITS_FICHIER);
    bool ok = ecrit_octets(f, octets, taille);
    // On the disk before the rename, so that a crash leaves the old file or the new one.
    ok = ok && synchronise_fichier(f);
    ok = ferme_fichier(f) && ok;
    if (ok && renomme_fichier(temporaire.c_str(), nom)) {
        // The rename is done: a folder that cannot be synced leaves it to the system.
        (void)synchronise_dossier(nom);
        return true;
    }
    supprime_fichier(temporaire.c_str());
    return false;
}

std::FILE* cree_sans_lien(const char* nom) {
    return cree_temporaire(chemin_systeme(nom));
}

std::FILE* ouvre_en_place(const char* nom, bool seul_nom) {
    return ouvre_sans_lien(chemin_systeme(nom), O_RDWR, "r+b", true, seul_nom);
}

bool ajoute_au_fichier(const char* nom, const void* octets, std::size_t taille, bool synchronise) {
    const std::string chemin = chemin_systeme(nom);
    if (est_lien(chemin)) {
        errno = ELOOP;
        return false;
    }
    struct stat etat;
    const bool existait = ::stat(chemin.c_str(), &etat) == 0;
    std::FILE* f = ouvre_sans_lien(chemin, O_WRONLY | O_CREAT | O_APPEND, "ab");
    if (f == nullptr) return false;
    if (!existait) (void)::fchmod(::fileno(f), DROITS_FICHIER);
    if (ecrit_octets(f, octets, taille) && (!synchronise || synchronise_fichier(f)))
        return ferme_fichier(f) && (existait || !synchronise || synchronise_dossier(nom));
    // Cut back to its old size, or removed when it was made for these bytes.
    const bool coupe = tronque_fichier(f, existait ? static_cast<long>(etat.st_size) : 0L);
    ferme_fichier(f);
    if (coupe && !existait) supprime_fichier(nom);
    return false;
}

void simule_panne_ecriture(int rang, bool suivantes, std::size_t octets_ecrits) {
    points_passes = 0;
    rang_panne = rang;
    panne_suivantes = suivantes;
    octets_avant_panne = octets_ecrits;
}

void confine_ecritures(const char* dossier) {
    confinement_actif = dossier != nullptr;
    ecritures_refusees = 0;
    dossier_confine.clear();
    char reel[PATH_MAX];
    if (confinement_actif && ::realpath(separateurs_traduits(dossier).c_str(), reel) != nullptr)
        dossier_confine = reel;
}

int ecritures_hors_dossier() {
    return ecritures_refusees;
}

void journal_fichiers(std::vector<std::string>* lignes) {
    journal = lignes;
    noms_ouverts.clear();
}

int points_ecriture() {
    return points_passes;
}

void observe_fichiers(void (*observateur)()) {
    observateur_fichiers = observateur;
}

void simule_coupure(const char* dossier, int rang) {
    coupure = Coupure{};
    char reel[PATH_MAX];
    if (dossier == nullptr || ::realpath(separateurs_traduits(dossier).c_str(), reel) == nullptr)
        return;
    coupure.active = true;
    coupure.racine = reel;
    for (const std::string& d : dossiers_sous(coupure.racine)) {
        coupure.noms[d] = fichiers_du_dossier(d);
        for (const auto& [nom, inode] : coupure.noms[d]) {
            std::string octets;
            lit_fichier((d + "/" + nom).c_str(), octets, TOUTE_TAILLE);
            coupure.octets[inode] = octets;
        }
    }
    simule_panne_ecriture(rang, true);
}

void applique_coupure(bool coupees) {
    if (!coupure.active) return;
    oublie_listes();
    for (const std::string& d : dossiers_sous(coupure.racine)) {
        const std::map<std::string, ino_t> maintenant = fichiers_du_dossier(d);
        const auto trouve = coupure.noms.find(d);
        const std::map<std::string, ino_t> durables =
            trouve == coupure.noms.end() ? std::map<std::string, ino_t>() : trouve->second;
        for (const auto& [nom, inode] : maintenant)
            if (durables.count(nom) == 0) (void)::unlink((d + "/" + nom).c_str());
        for (const auto& [nom, inode] : durables) {
            const std::string chemin = d + "/" + nom;
            std::string octets = coupure.octets[inode];
            const auto actuel = maintenant.find(nom);
            if (coupees && actuel != maintenant.end() && actuel->second == inode) {
                // The first half of what changed since the last sync reached the disk.
                std::string lu;
                lit_fichier(chemin.c_str(), lu, TOUTE_TAILLE);
                std::size_t commun = 0;
                while (commun < lu.size() && commun < octets.size() && lu[commun] == octets[commun])
                    ++commun;
                const std::size_t garde = commun + (lu.size() - std::min(commun, lu.size())) / 2;
                const std::string debut = lu.substr(0, garde);
                octets = debut + (octets.size() > garde ? octets.substr(garde) : std::string());
            }
            pose_fichier(chemin, octets);
        }
    }
    coupure = Coupure{};
    simule_panne_ecriture(0, false);
}
