// The undo's companion file on any text, found beside an account at its opening. A file is put
// at each name the text holds that stays in a scratch folder, so that a wrong check has
// something to reach. Whatever the text names, nothing is written outside the account folder
// (writes are confined to it, so that a wrong check is caught before anything is written
// elsewhere), nothing is made but the accounts' own files, no file there but an account, its
// companions and the undo's own is changed, a file refused as damaged changes nothing, one that
// is not left pending is gone, and an account put back in place still reads as one.
#include "annulation.h"
#include "console.h"
#include "dossier_fuzz.h"
#include "fct_base.h"
#include "fichiers.h"
#include "sauvegarde.h"
#include "screen.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace dossier_fuzz;

namespace {

// An account header alone, numbered by its first byte.
std::string entete(char numero) {
    std::string octets(93, '\0');
    octets[0] = numero;
    octets[17] = 1; // suivant 1: no entry
    return octets;
}

// The screen's line `y` without its trailing blanks.
std::string ligne(int y) {
    const Ecran& e = ecran_console();
    std::string texte;
    for (int x = 0; x < CONSOLE_COLONNES; ++x)
        texte.push_back(static_cast<char>(e.cellules[y - 1][x].caractere));
    return texte.substr(0, texte.find_last_not_of(' ') + 1);
}

bool finit_par(const std::string& nom, const std::string& fin) {
    if (nom.size() < fin.size()) return false;
    for (std::size_t i = 0; i < fin.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(nom[nom.size() - fin.size() + i])) != fin[i])
            return false;
    return true;
}

// A file that an undo of ABC or LIVRET may change: an account file in their folder, ABC's
// companions, the undo's own files, the backups and locks.
bool peut_changer(const std::string& nom) {
    if (nom.rfind("compte/", 0) != 0) return false;
    const std::string base = nom.substr(7);
    return (base.find('/') == std::string::npos && finit_par(base, ".cpt")) || base == "ABC.aut" ||
           base == "ABC.rap" || base.find(".ann") != std::string::npos ||
           finit_par(base, ".verrou") || base.rfind("sauvegardes", 0) == 0;
}

// A file that a damaged undo file may change: the undo's own files only.
bool fichier_d_annulation(const std::string& nom) {
    return nom.rfind("compte/", 0) == 0 && nom.find(".ann") != std::string::npos;
}

const char ENDOMMAGE[] = "Fichier d'annulation endommag\x82";

// The account files of the account folder that read as accounts (their header whole, the
// entries it counts held).
std::vector<std::string> comptes_sains(const std::map<std::string, std::string>& fichiers) {
    std::vector<std::string> sains;
    for (const auto& [nom, octets] : fichiers) {
        ctxt lu{};
        if (nom.rfind("compte/", 0) == 0 && nom.find('/', 7) == std::string::npos &&
            finit_par(nom, ".cpt") && Lecture_entete(nom.c_str(), lu) == 0)
            sains.push_back(nom);
    }
    return sains;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    cree("talvine-annulation");
    return 0;
}

// Byte 0 chooses: bit 0 the account opened (ABC, else LIVRET), bit 1 the same text beside the
// other account too (a decided undo, or its copy). The bytes after it are the text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const unsigned choix = data[0];
    const std::string texte(reinterpret_cast<const char*>(data) + 1, size - 1);
    const bool abc = (choix & 1) == 0;
    const std::string ici = abc ? "compte/ABC.cpt.ann" : "compte/LIVRET.cpt.ann";

    const Entree entree;
    ecrit("compte/ABC.cpt", entete('A') + std::string(60, 'e'));
    ecrit("compte/LIVRET.cpt", entete('L'));
    ecrit("compte/ABC.aut", "AUT");
    ecrit("compte/ABC.rap", "RAP");
    ecrit("compte/ABC.cpt.ann1", "ANCIEN");
    ecrit(ici, texte);
    if (choix & 2) ecrit(abc ? "compte/LIVRET.cpt.ann" : "compte/ABC.cpt.ann", texte);
    // Something at every name of the text, and the text beside its deciding account.
    std::istringstream lignes(texte);
    for (std::string l; std::getline(lignes, l);) {
        std::vector<std::string> champs;
        std::istringstream decoupe(l);
        for (std::string champ; std::getline(decoupe, champ, '\t');)
            champs.push_back(champ);
        if (champs.size() < 2) continue;
        if (champs[0] == "D") place(champs[1] + ".ann", texte);
        place(champs[1], entete('C'));
        if (champs.size() > 2) place(champs[2], "AUTRE");
    }
    sauvegardes_nouvelle_execution();
    annulation_nouvelle_execution();
    reinitialise_ecran();
    const auto avant = arbre();
    const std::vector<std::string> sains = comptes_sains(avant);

    confine_ecritures("compte");
    annulation_ouverture(abc ? "compte\\ABC.cpt" : "compte\\LIVRET.cpt");
    if (ecritures_hors_dossier() != 0) std::abort();
    confine_ecritures(nullptr);

    const auto apres = arbre();
    const bool endommage = ligne(14).rfind(ENDOMMAGE, 0) == 0;
    for (const auto& [nom, octets] : apres)
        if (avant.count(nom) == 0
                ? !peut_changer(nom) || endommage
                : avant.at(nom) != octets &&
                      (!peut_changer(nom) || (endommage && !fichier_d_annulation(nom))))
            std::abort();
    for (const auto& [nom, octets] : avant)
        if (apres.count(nom) == 0 &&
            (!peut_changer(nom) || (endommage && !fichier_d_annulation(nom))))
            std::abort();
    if (ligne(14).rfind("Annulation inachev", 0) != 0 && fs::exists(ici)) std::abort();
    // Put back in place or not at all, an account is left an account (one removed or replaced
    // whole by an old state is another matter).
    if (texte.find("\ncA\t") == std::string::npos && texte.find("\ncL\t") == std::string::npos)
        for (const std::string& nom : sains) {
            ctxt lu{};
            if (Lecture_entete(nom.c_str(), lu) != 0) std::abort();
        }
    annulation_nouvelle_execution();
    return 0;
}
