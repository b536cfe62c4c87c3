// File names: the PC's backslash becomes '/', and a name missing as written is looked for
// with another letter case, one component at a time (files copied from a PC are often
// upper case).
#include "fichiers.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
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

bool existe(const std::string& chemin) {
    struct stat etat;
    return ::stat(chemin.c_str(), &etat) == 0;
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

// The entry of `dossier` named `composant` in another letter case; the first in byte order
// when there are several, so that the choice does not depend on the directory's order.
std::string entree_sans_casse(const std::string& dossier, const std::string& composant) {
    DIR* d = ::opendir(dossier.empty() ? "." : dossier.c_str());
    if (d == nullptr) return std::string();
    std::string trouve;
    while (const dirent* entree = ::readdir(d)) {
        if (meme_nom_sans_casse(entree->d_name, composant.c_str()) &&
            (trouve.empty() || std::strcmp(entree->d_name, trouve.c_str()) < 0))
            trouve = entree->d_name;
    }
    ::closedir(d);
    return trouve;
}

// Each component that does not exist as written takes the letter case found on disk; from
// the first one that cannot be found at all, the rest stays as written.
std::string casse_du_disque(const std::string& chemin) {
    if (chemin.empty() || existe(chemin)) return chemin;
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
        if (!perdu && composant != "." && composant != ".." && !existe(resultat + composant)) {
            const std::string trouve = entree_sans_casse(dossier, composant);
            if (trouve.empty())
                perdu = true;
            else
                composant = trouve;
        }
        resultat += composant;
    }
    if (chemin.back() == '/' && !resultat.empty() && resultat.back() != '/') resultat += '/';
    return resultat;
}

bool protege(const std::string& chemin) {
    return protection_active &&
           (chemin == nom_protege || chemin == chemin_systeme(nom_protege.c_str()));
}

bool pour_ecrire(const char* mode) {
    return std::strchr(mode, 'w') != nullptr || std::strchr(mode, 'a') != nullptr ||
           std::strchr(mode, '+') != nullptr;
}

} // namespace

std::string chemin_systeme(const char* nom) {
    return casse_du_disque(separateurs_traduits(nom));
}

std::FILE* ouvre_fichier(const char* nom, const char* mode) {
    signale_operation();
    std::string mode_systeme;
    for (const char* c = mode; *c != '\0'; ++c)
        if (*c != 't') mode_systeme += *c;
    const std::string chemin = chemin_systeme(nom);
    const bool ecriture = pour_ecrire(mode);
    if (ecriture && !point_ecriture()) return nullptr;
    if (ecriture && protege(chemin)) {
        errno = EACCES;
        return nullptr;
    }
    std::FILE* f = std::fopen(chemin.c_str(), mode_systeme.c_str());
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
    return ::mkdir(chemin.c_str(), 0777) == 0;
}

bool fichier_ordinaire(const char* nom) {
    struct stat etat;
    return ::stat(chemin_systeme(nom).c_str(), &etat) == 0 && S_ISREG(etat.st_mode);
}

bool meme_fichier(const char* a, const char* b) {
    struct stat etat_a;
    struct stat etat_b;
    return ::stat(chemin_systeme(a).c_str(), &etat_a) == 0 &&
           ::stat(chemin_systeme(b).c_str(), &etat_b) == 0 && etat_a.st_dev == etat_b.st_dev &&
           etat_a.st_ino == etat_b.st_ino;
}

bool lit_fichier(const char* nom, std::string& octets) {
    octets.clear();
    if (!fichier_ordinaire(nom)) return false;
    std::FILE* f = ouvre_fichier(nom, "rb");
    if (f == nullptr) return false;
    char bloc[65536];
    std::size_t lus;
    while ((lus = std::fread(bloc, 1, sizeof bloc, f)) > 0)
        octets.append(bloc, lus);
    const bool lu = !std::ferror(f);
    std::fclose(f);
    return lu;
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
    return ::open(chemin_systeme(nom).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
}

bool supprime_fichier(const char* nom) {
    signale_operation();
    if (!point_ecriture()) return false;
    return std::remove(chemin_systeme(nom).c_str()) == 0;
}

bool renomme_fichier(const char* ancien, const char* nouveau) {
    signale_operation();
    if (!point_ecriture()) return false;
    return std::rename(chemin_systeme(ancien).c_str(), chemin_systeme(nouveau).c_str()) == 0;
}

bool lie_fichier(const char* existant, const char* nouveau) {
    signale_operation();
    if (!point_ecriture()) return false;
    return ::link(chemin_systeme(existant).c_str(), chemin_systeme(nouveau).c_str()) == 0;
}

bool ecrit_octets(std::FILE* f, const void* octets, std::size_t taille) {
    if (!point_ecriture()) {
        // The bytes are lost as a full disk would lose them: the stream keeps the error.
        std::fseek(f, 0, SEEK_CUR);
        return false;
    }
    return std::fwrite(octets, 1, taille, f) == taille;
}

bool ferme_fichier(std::FILE* f) {
    const int mode = ::fcntl(::fileno(f), F_GETFL);
    const bool ecriture = mode != -1 && (mode & O_ACCMODE) != O_RDONLY;
    if (ecriture && !point_ecriture()) {
        // As a process killed before its buffer was flushed: those bytes never reach the file.
        __fpurge(f);
        std::fclose(f);
        return false;
    }
    const bool ok = !ecriture || (std::fflush(f) == 0 && !std::ferror(f));
    return std::fclose(f) == 0 && ok;
}

bool remplace_fichier(const char* nom, const void* octets, std::size_t taille) {
    const std::string chemin = chemin_systeme(nom);
    struct stat etat;
    const bool existe_deja = ::stat(chemin.c_str(), &etat) == 0;
    if (protege(chemin) || (existe_deja && ::access(chemin.c_str(), W_OK) != 0)) {
        errno = EACCES;
        return false;
    }
    const std::string temporaire = std::string(nom) + ".tmp";
    std::FILE* f = ouvre_fichier(temporaire.c_str(), "wb");
    if (f == nullptr) return false;
    // The new file keeps the rights of the one it replaces.
    if (existe_deja) (void)::fchmod(::fileno(f), etat.st_mode & 07777);
    bool ok = ecrit_octets(f, octets, taille);
    // On the disk before the rename, so that a crash leaves the old file or the new one.
    ok = ok && std::fflush(f) == 0 && ::fsync(::fileno(f)) == 0;
    ok = ferme_fichier(f) && ok;
    if (ok && renomme_fichier(temporaire.c_str(), nom)) return true;
    supprime_fichier(temporaire.c_str());
    return false;
}

bool ajoute_au_fichier(const char* nom, const void* octets, std::size_t taille) {
    const std::string chemin = chemin_systeme(nom);
    struct stat etat;
    const bool existait = ::stat(chemin.c_str(), &etat) == 0;
    std::FILE* f = ouvre_fichier(nom, "ab");
    if (f == nullptr) return false;
    bool ok = ecrit_octets(f, octets, taille);
    ok = ok && std::fflush(f) == 0 && ::fsync(::fileno(f)) == 0;
    ok = ferme_fichier(f) && ok;
    if (ok) return true;
    // A file made for these bytes goes with them.
    if (existait)
        (void)::truncate(chemin.c_str(), etat.st_size);
    else
        (void)::unlink(chemin.c_str());
    return false;
}

void simule_panne_ecriture(int rang, bool suivantes) {
    points_passes = 0;
    rang_panne = rang;
    panne_suivantes = suivantes;
}

int points_ecriture() {
    return points_passes;
}

void observe_fichiers(void (*observateur)()) {
    observateur_fichiers = observateur;
}
