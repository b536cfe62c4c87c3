// The printer device: a file to append to, or a command to pipe into, chosen by
// TALVINE_IMPRIMANTE. Bytes go through untranslated.
#include "printer.h"

#include "fichiers.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <vector>

namespace {

// The pipes open now. While there is one, SIGPIPE is ignored: a command that stops reading
// makes the writes fail instead of ending the program.
std::vector<std::FILE*> tubes;
struct sigaction sigpipe_precedent;

// The command's own output would land in the middle of the screen: it goes nowhere.
std::FILE* ouvre_tube(const char* commande) {
    const std::string muette = std::string("exec >/dev/null 2>&1\n") + commande;
    std::FILE* f = ::popen(muette.c_str(), "w");
    if (f == nullptr) return nullptr;
    if (tubes.empty()) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGPIPE, &ignore, &sigpipe_precedent);
    }
    tubes.push_back(f);
    return f;
}

// Whether the command took every byte the pipe holds: waits while bytes are left and the
// command is still there to read them. A command that ends without reading them all (one
// that has done its work at once, or failed) leaves them undelivered.
bool tube_lu(std::FILE* f) {
    const int fd = ::fileno(f);
    for (;;) {
        int restants = 0;
        if (::ioctl(fd, FIONREAD, &restants) != 0 || restants == 0) return true;
        // No event asked for: only the reader's end, or the time out, ends the wait.
        struct pollfd attente {
            fd, 0, 0
        };
        if (::poll(&attente, 1, 10) > 0 && (attente.revents & (POLLERR | POLLHUP)) != 0)
            return ::ioctl(fd, FIONREAD, &restants) == 0 && restants == 0;
    }
}

bool ferme_tube(std::FILE* f) {
    const bool vide = std::fflush(f) == 0 && !std::ferror(f) && tube_lu(f);
    const int etat = ::pclose(f);
    tubes.erase(std::find(tubes.begin(), tubes.end(), f));
    if (tubes.empty()) ::sigaction(SIGPIPE, &sigpipe_precedent, nullptr);
    return vide && etat != -1 && WIFEXITED(etat) && WEXITSTATUS(etat) == 0;
}

} // namespace

std::FILE* ouvre_imprimante() {
    const char* reglage = std::getenv("TALVINE_IMPRIMANTE");
    if (reglage == nullptr || *reglage == '\0') reglage = "imprimante.prn";
    if (*reglage == '|') return ouvre_tube(reglage + 1);
    return ouvre_fichier(reglage, "ab");
}

bool ecrit_imprimante(std::FILE* imprimante, const void* octets, std::size_t taille) {
    return ecrit_octets(imprimante, octets, taille) && !std::ferror(imprimante);
}

bool ferme_imprimante(std::FILE* imprimante) {
    if (imprimante == nullptr) return false;
    if (std::find(tubes.begin(), tubes.end(), imprimante) != tubes.end())
        return ferme_tube(imprimante);
    return ferme_fichier(imprimante);
}
