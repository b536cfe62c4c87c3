/*
 * Gives each fixture test its own folder, date and printer setting, and handles files as whole
 * byte strings. SetUp saves the process-wide state it replaces, and TearDown clears the simulated
 * faults and puts that state back. The free functions read files through contenu_fichier, so
 * states of a folder can be compared byte for byte.
 */
#include "test_support.h"

#include "fichiers.h"
#include "sauvegarde.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace fs = std::filesystem;

TDate& DossierTemporaire::aujourdhui_fixe() {
    static TDate date(22, 12, 2026);
    return date;
}

void DossierTemporaire::SetUp() {
    aujourdhui_fixe() = TDate(22, 12, 2026);
    // The lambda reads the static date at each call, so a test that assigns aujourdhui_fixe()
    // changes today at once.
    remplace_aujourdhui([] { return aujourdhui_fixe(); });
    // Each test is a run of its own: its files are kept again before their first write.
    sauvegardes_nouvelle_execution();
    dossier_precedent = fs::current_path().string();
    // mkdtemp writes the chosen name over the X's, so it needs a writable string.
    std::string modele = (fs::temp_directory_path() / "talvine-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(modele.data()), nullptr);
    dossier = modele;
    fs::current_path(dossier);
    // The option in force is learnt by setting another, which returns it, then putting it straight
    // back.
    option_precedente = TDate::SetPrintOption(TDate::Iso);
    TDate::SetPrintOption(option_precedente);
    // Copied before setenv, which may invalidate the pointer from getenv; left without a value
    // when the variable was unset, so that TearDown unsets it again.
    if (const char* reglage = std::getenv("TALVINE_IMPRIMANTE")) imprimante_precedente = reglage;
    imprimante = dossier + "/imprimante.prn";
    setenv("TALVINE_IMPRIMANTE", imprimante.c_str(), 1);
}

void DossierTemporaire::TearDown() {
    simule_fichier_protege(nullptr);
    simule_panne_ecriture(0, false);
    simule_coupure(nullptr, 0);
    confine_ecritures(nullptr);
    TDate::SetPrintOption(option_precedente);
    if (imprimante_precedente)
        setenv("TALVINE_IMPRIMANTE", imprimante_precedente->c_str(), 1);
    else
        unsetenv("TALVINE_IMPRIMANTE");
    // The process leaves the folder before it is deleted; a failed deletion goes into `ignore`
    // instead of throwing.
    fs::current_path(dossier_precedent);
    std::error_code ignore;
    fs::remove_all(dossier, ignore);
    remplace_aujourdhui(nullptr);
}

std::string contenu_fichier(const std::string& nom) {
    std::ifstream f(nom, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void ecrit_fichier(const std::string& nom, const std::string& octets) {
    std::ofstream f(nom, std::ios::binary | std::ios::trunc);
    f.write(octets.data(), static_cast<std::streamsize>(octets.size()));
}

bool fichier_existe(const std::string& nom) {
    return fs::exists(nom);
}

namespace {
// How every journal begins.
const std::string SIGNATURE = "TALVJNL1";
} // namespace

bool journal_restant(const std::string& nom) {
    // The link itself is examined, so even one with no target counts as a journal left, where
    // fichier_existe would answer false.
    const fs::file_status etat = fs::symlink_status(nom);
    return fs::exists(etat) &&
           !(fs::is_regular_file(etat) && contenu_fichier(nom).compare(0, 8, SIGNATURE) != 0);
}

bool journal_garde(const std::string& nom, const std::string& octets) {
    return octets.compare(0, 8, SIGNATURE) != 0 && nom.size() > 4 &&
           nom.compare(nom.size() - 4, 4, ".jnl") == 0;
}

std::map<std::string, std::string> arbre_de(const std::string& dossier) {
    std::map<std::string, std::string> fichiers;
    if (!fs::is_directory(fs::symlink_status(dossier))) return fichiers;
    for (const auto& e : fs::recursive_directory_iterator(dossier)) {
        const std::string nom = e.path().generic_string();
        // Tested first because is_directory() follows links and would show a link to a folder as
        // "/".
        if (e.is_symlink())
            fichiers[nom] = "-> " + fs::read_symlink(e.path()).string();
        else
            fichiers[nom] = e.is_directory() ? "/" : contenu_fichier(nom);
    }
    return fichiers;
}

std::string octets_codes(const std::vector<std::string>& codes) {
    char ligne[32];
    std::snprintf(ligne, sizeof ligne, "%09zu\r\n", codes.size());
    std::string octets = ligne;
    for (const std::string& code : codes) {
        // Each code is cut or padded to 9 characters, so every record takes 11 bytes: "C1000"
        // gives "C1000    " and CR LF.
        std::snprintf(ligne, sizeof ligne, "%-9.9s\r\n", code.c_str());
        octets += ligne;
    }
    return octets;
}

// Text order matches number order up to 9000 codes (C9999); C10000 would sort before C1001.
std::vector<std::string> codes_numerotes(int nombre) {
    std::vector<std::string> codes;
    for (int i = 0; i < nombre; ++i)
        codes.push_back("C" + std::to_string(1000 + i));
    return codes;
}
