// Locks of the file system on a lock file, by open file description: two opens conflict even
// in one process, the lock goes with the last descriptor of its open, and the system drops it
// when the process ends. The lock file is removed by its holder on release; a taker checks
// that the file it locked is still the one of that name, so that a file removed between its
// open and its lock is never taken for the lock.
#include "verrou.h"

#include "fichiers.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Other takers may remove the file under us, each time making room for the next one: a few
// tries, then the lock is said impossible rather than looped for.
constexpr int ESSAIS = 8;

std::string chemin_du_verrou(const char* nom) {
    return chemin_systeme(nom) + ".verrou";
}

struct flock tout_le_fichier(short type) {
    struct flock zone {};
    zone.l_type = type;
    zone.l_whence = SEEK_SET;
    zone.l_start = 0;
    zone.l_len = 0;
    return zone;
}

bool meme_fichier(int descripteur, const std::string& chemin) {
    struct stat ouvert;
    struct stat nomme;
    return ::fstat(descripteur, &ouvert) == 0 && ::stat(chemin.c_str(), &nomme) == 0 &&
           ouvert.st_dev == nomme.st_dev && ouvert.st_ino == nomme.st_ino;
}

} // namespace

Verrou::~Verrou() {
    rend();
}

Verrou::Verrou(Verrou&& autre) noexcept
    : descripteur_(autre.descripteur_), chemin_(std::move(autre.chemin_)) {
    autre.descripteur_ = -1;
}

Verrou& Verrou::operator=(Verrou&& autre) noexcept {
    if (this != &autre) {
        rend();
        descripteur_ = autre.descripteur_;
        chemin_ = std::move(autre.chemin_);
        autre.descripteur_ = -1;
    }
    return *this;
}

Verrou::Prise Verrou::prend(const char* nom) {
    rend();
    if (est_un_lien(nom)) return Prise::lien;
    const std::string chemin = chemin_du_verrou(nom);
    for (int essai = 0; essai < ESSAIS; ++essai) {
        const int descripteur = ouvre_pour_verrou(chemin.c_str());
        if (descripteur < 0) return Prise::impossible;
        struct flock zone = tout_le_fichier(F_WRLCK);
        if (::fcntl(descripteur, F_OFD_SETLK, &zone) != 0) {
            const int erreur = errno;
            ::close(descripteur);
            return erreur == EAGAIN || erreur == EACCES ? Prise::occupee : Prise::impossible;
        }
        if (!meme_fichier(descripteur, chemin)) {
            ::close(descripteur);
            continue;
        }
        descripteur_ = descripteur;
        chemin_ = chemin;
        (void)retire_restant((std::string(nom) + ".tmp").c_str());
        return Prise::prise;
    }
    return Prise::impossible;
}

void Verrou::rend() {
    if (descripteur_ < 0) return;
    // Removed while still held: whoever opens the name afterwards makes a new file.
    ::unlink(chemin_.c_str());
    ::close(descripteur_);
    descripteur_ = -1;
    chemin_.clear();
}

bool Verrou::est_celui_de(const char* nom) const {
    return descripteur_ >= 0 && meme_fichier(descripteur_, chemin_du_verrou(nom));
}

bool verrou_pris_ailleurs(const char* nom) {
    const std::string chemin = chemin_du_verrou(nom);
    const int descripteur = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC);
    if (descripteur < 0) return false;
    struct flock zone = tout_le_fichier(F_WRLCK);
    const bool pris = ::fcntl(descripteur, F_OFD_GETLK, &zone) == 0 && zone.l_type != F_UNLCK;
    ::close(descripteur);
    return pris;
}
