// The intention reader on any bytes, beside an account whose header is the intention's header
// before, its header after, or neither. Whatever the intention holds, nothing is written
// outside the account's folder (writes are confined to it in a scratch folder, so that a
// wrong check is caught before anything is written elsewhere), no file is made there but the
// account's own, the account keeps every entry its header counts, an intention refused
// writes nothing, and one taken up is gone.
#include "fichiers.h"
#include "intention.h"
#include "sauvegarde.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const char COMPTE[] = "compte\\ABC.cpt";
constexpr std::size_t ENTETE = 93;
constexpr std::size_t FICHE = 60;
constexpr std::size_t FIXE = 206; // the fixed part of an intention
constexpr long FICHES_MAX = 64;   // entries given to the account at most

std::string dossier_de_travail; // absolute

std::uint64_t controle(const std::string& octets) {
    std::uint64_t h = 14695981039346656037ULL;
    for (const char c : octets) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ULL;
    }
    return h;
}

std::string contenu(const char* nom) {
    std::ifstream f(nom, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void ecrit(const char* nom, const std::string& octets) {
    std::ofstream f(nom, std::ios::binary | std::ios::trunc);
    f.write(octets.data(), static_cast<std::streamsize>(octets.size()));
    if (!f) std::abort();
}

void efface_dossier_de_travail() {
    std::error_code ignore;
    fs::remove_all(dossier_de_travail, ignore);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string modele = (fs::temp_directory_path() / "talvine-intention-XXXXXX").string();
    if (mkdtemp(modele.data()) == nullptr) std::abort();
    dossier_de_travail = modele;
    std::atexit(efface_dossier_de_travail);
    return 0;
}

// Byte 0 chooses: bits 0-1 the account's header (0 the one before, 1 the one after, else
// neither), bit 2 the check added here (so that most inputs get past it), bits 3-7 the bytes
// of a tail past the account's entries. The bytes after it are the intention.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const unsigned choix = data[0];
    const std::string corps(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string octets = corps;
    if (choix & 4) {
        const std::uint64_t h = controle(corps);
        for (int i = 0; i < 8; ++i)
            octets.push_back(static_cast<char>((h >> (8 * i)) & 0xff));
    }
    std::string entete(ENTETE, '\0');
    entete[17] = 1; // suivant 1: no entry
    if ((choix & 3) < 2 && corps.size() >= FIXE)
        entete = corps.substr(8 + ENTETE * (choix & 1), ENTETE);
    std::int16_t suivant = 0;
    std::memcpy(&suivant, entete.data() + 17, sizeof suivant);
    const std::size_t entrees = static_cast<std::size_t>(
        suivant < 1 ? 0 : std::min(static_cast<long>(suivant) - 1, FICHES_MAX));
    const std::string compte = entete + std::string(entrees * FICHE, 'e');
    const std::size_t gardes = compte.size();

    const int retour = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (retour < 0 || ::chdir(dossier_de_travail.c_str()) != 0) std::abort();
    std::error_code ignore;
    fs::remove_all("compte", ignore);
    if (!fs::create_directory("compte")) std::abort();
    ecrit("compte/ABC.cpt", compte + std::string(choix >> 3, 'q'));
    ecrit("compte/ABC.aut", "AUT");
    ecrit("compte/ABC.rap", "RAP");
    ecrit("compte/ABC.cpt.int", octets);
    sauvegardes_nouvelle_execution();

    confine_ecritures("compte");
    const int repris = Reprise_intention(COMPTE);
    if (ecritures_hors_dossier() != 0) std::abort();
    confine_ecritures(nullptr);

    if (repris != 0 && repris != -1 && repris != -2) std::abort();
    const std::set<std::string> siens = {"ABC.cpt", "ABC.aut", "ABC.rap", "ABC.cpt.int",
                                         "sauvegardes"};
    for (const auto& e : fs::directory_iterator("compte"))
        if (siens.count(e.path().filename().string()) == 0) std::abort();
    const std::string lu = contenu("compte/ABC.cpt");
    if (lu.size() < gardes || lu.compare(0, gardes, compte) != 0) std::abort();
    if (repris == -2 && (lu != compte + std::string(choix >> 3, 'q') ||
                         contenu("compte/ABC.aut") != "AUT" || contenu("compte/ABC.rap") != "RAP"))
        std::abort();
    if (repris != -1 && fs::exists("compte/ABC.cpt.int")) std::abort();

    if (::fchdir(retour) != 0) std::abort();
    ::close(retour);
    return 0;
}
