// A transfer's copy on any bytes, found beside an account when it is taken up. An account and
// both copies are put at each name the copy holds that stays in a scratch folder, so that a
// wrong check has something to reach. Whatever the copy names, nothing is written outside the
// account folder (writes are confined to it, so that a wrong check is caught before anything is
// written elsewhere), nothing is made but the accounts' own files, no file there but an account
// and its copies is changed, a copy refused as damaged changes no account, and a copy that
// leaves nothing pending is gone.
#include "dossier_fuzz.h"
#include "fichiers.h"
#include "sauvegarde.h"
#include "virement.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace dossier_fuzz;

namespace {

std::uint64_t controle(const std::string& octets, std::size_t longueur) {
    std::uint64_t h = 14695981039346656037ULL;
    for (std::size_t i = 0; i < longueur; ++i)
        h = (h ^ static_cast<unsigned char>(octets[i])) * 1099511628211ULL;
    return h;
}

// An account header alone, numbered by its first byte.
std::string entete(char numero) {
    std::string octets(93, '\0');
    octets[0] = numero;
    octets[17] = 1; // suivant 1: no entry
    return octets;
}

// Whether `nom` ends with `fin` (in lower case), in any letter case.
bool finit_par(const std::string& nom, const std::string& fin) {
    return nom.size() >= fin.size() && minuscules(nom.substr(nom.size() - fin.size())) == fin;
}

// A file that taking up a transfer may change: an account file in the account folder, its
// copies and their temporary files, the backups and locks.
bool peut_changer(const std::string& nom) {
    if (nom.rfind("compte/", 0) != 0) return false;
    const std::string base = nom.substr(7);
    return (base.find('/') == std::string::npos &&
            (finit_par(base, ".cpt") || finit_par(base, ".cpt.vde") ||
             finit_par(base, ".cpt.vcr") || finit_par(base, ".cpt.jnl") ||
             finit_par(base, ".tmp") || finit_par(base, ".verrou"))) ||
           base.rfind("sauvegardes", 0) == 0;
}

constexpr std::size_t AVANT = offsetof(Cote_virement, avant);
constexpr std::size_t DEBIT = offsetof(Virement_stocke, debit);
constexpr std::size_t CREDIT = offsetof(Virement_stocke, credit);

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    cree("talvine-virement");
    return 0;
}

// Byte 0 chooses: bits 0-1 the copies (0 a ".vcr" beside LIVRET, 1 a ".vde" beside ABC, else
// both), bit 2 the account taken up (ABC, else LIVRET), bit 3 the check added here (so that
// most inputs get past it), bit 4 both accounts given the headers before that the copy holds (so
// that its sides can be written). The bytes after it are the copy, cut or filled with zeros to
// its size.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const unsigned choix = data[0];
    std::string copie(reinterpret_cast<const char*>(data) + 1, size - 1);
    copie.resize(sizeof(Virement_stocke), '\0');
    if (choix & 8) {
        const std::uint64_t h = controle(copie, offsetof(Virement_stocke, controle));
        for (std::size_t i = 0; i < 8; ++i)
            copie[offsetof(Virement_stocke, controle) + i] =
                static_cast<char>((h >> (8 * i)) & 0xff);
    }
    const std::string abc = choix & 16 ? copie.substr(DEBIT + AVANT, 93) : entete('A');
    const std::string livret = choix & 16 ? copie.substr(CREDIT + AVANT, 93) : entete('L');
    const bool de_abc = (choix & 4) == 0;
    const std::string ici = de_abc ? "compte/ABC.cpt" : "compte/LIVRET.cpt";

    const Entree entree;
    ecrit("compte/ABC.cpt", abc);
    ecrit("compte/LIVRET.cpt", livret);
    if ((choix & 3) != 1) ecrit("compte/LIVRET.cpt.vcr", copie);
    if ((choix & 3) != 0) ecrit("compte/ABC.cpt.vde", copie);
    // An account, at its header before, and both copies at each name the copy holds.
    for (const std::size_t cote : {DEBIT, CREDIT}) {
        const std::string nom = copie.substr(cote, LONG_NOM + 1).c_str();
        place(nom, copie.substr(cote + AVANT, 93));
        place(nom + ".vde", copie);
        place(nom + ".vcr", copie);
    }
    sauvegardes_nouvelle_execution();
    const auto avant = arbre();

    confine_ecritures("compte");
    const Reprise_virement reprise =
        Reprise_virements(de_abc ? "compte\\ABC.cpt" : "compte\\LIVRET.cpt");
    if (ecritures_hors_dossier() != 0) std::abort();
    confine_ecritures(nullptr);

    const auto apres = arbre();
    for (const auto& [nom, octets] : apres)
        if ((avant.count(nom) == 0 || avant.at(nom) != octets) && !peut_changer(nom)) std::abort();
    for (const auto& [nom, octets] : avant)
        if (apres.count(nom) == 0 && !peut_changer(nom)) std::abort();
    // The copies beside the account, named in any letter case (as names are found on disk).
    const auto copie_ici = [&ici](const std::string& nom) {
        return minuscules(nom) == minuscules(ici + ".vde") ||
               minuscules(nom) == minuscules(ici + ".vcr");
    };
    std::size_t copies = 0;
    for (const auto& [nom, octets] : avant)
        copies += copie_ici(nom);
    // One copy beside the account, refused: nothing else changed.
    if (reprise.etat == Reprise_virement::endommagee && copies == 1)
        for (const auto& [nom, octets] : avant)
            if (!copie_ici(nom) && (apres.count(nom) == 0 || apres.at(nom) != octets)) std::abort();
    if (reprise.etat != Reprise_virement::en_attente && reprise.etat != Reprise_virement::bloquee)
        for (const auto& [nom, octets] : apres)
            if (copie_ici(nom)) std::abort();
    return 0;
}
