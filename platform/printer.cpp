// The printer device: a file to append to, or a command to pipe into, chosen by
// TALVINE_IMPRIMANTE. Bytes go through untranslated, but to a ".txt" file.
#include "printer.h"

#include "cp437.h"
#include "fichiers.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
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

// The ".txt" files open now, each with whether the last byte written to it was a carriage
// return: their bytes are written as UTF-8 text with line feeds.
struct Texte {
    std::FILE* f;
    bool apres_cr;
};
std::vector<Texte> textes;

bool nom_texte(const char* nom) {
    const std::size_t n = std::strlen(nom);
    if (n < 4) return false;
    const char* extension = nom + n - 4;
    return extension[0] == '.' && (extension[1] | 0x20) == 't' && (extension[2] | 0x20) == 'x' &&
           (extension[3] | 0x20) == 't';
}

// A carriage return becomes a line feed, and a line feed just after one is dropped (a CR LF
// line end gives one line feed); the other control bytes pass; the code page 437 characters
// become their UTF-8 text.
std::string en_texte(Texte& texte, const unsigned char* octets, std::size_t taille) {
    std::string sortie;
    sortie.reserve(taille + taille / 4);
    for (std::size_t i = 0; i < taille; ++i) {
        const unsigned char o = octets[i];
        const bool apres_cr = texte.apres_cr;
        texte.apres_cr = o == '\r';
        if (o == '\r')
            sortie += '\n';
        else if (o == '\n' && apres_cr)
            continue;
        else if (o < 0x80)
            sortie += static_cast<char>(o);
        else
            sortie += cp437_vers_utf8(reinterpret_cast<const char*>(&o), 1);
    }
    return sortie;
}

} // namespace

std::FILE* ouvre_imprimante() {
    const char* reglage = std::getenv("TALVINE_IMPRIMANTE");
    if (reglage == nullptr || *reglage == '\0') reglage = "imprimante.prn";
    if (*reglage == '|') return ouvre_tube(reglage + 1);
    std::FILE* f = ouvre_fichier(reglage, "ab");
    if (f != nullptr && nom_texte(reglage)) textes.push_back(Texte{f, false});
    return f;
}

bool ecrit_imprimante(std::FILE* imprimante, const void* octets, std::size_t taille) {
    const auto texte = std::find_if(textes.begin(), textes.end(),
                                    [imprimante](const Texte& t) { return t.f == imprimante; });
    if (texte == textes.end())
        return ecrit_octets(imprimante, octets, taille) && !std::ferror(imprimante);
    const std::string utf8 = en_texte(*texte, static_cast<const unsigned char*>(octets), taille);
    return ecrit_octets(imprimante, utf8.data(), utf8.size()) && !std::ferror(imprimante);
}

bool ferme_imprimante(std::FILE* imprimante) {
    if (imprimante == nullptr) return false;
    textes.erase(std::remove_if(textes.begin(), textes.end(),
                                [imprimante](const Texte& t) { return t.f == imprimante; }),
                 textes.end());
    if (std::find(tubes.begin(), tubes.end(), imprimante) != tubes.end())
        return ferme_tube(imprimante);
    return ferme_fichier(imprimante);
}
