// A scratch folder for a target that works on files: made once, removed at exit, entered for
// each input and left after it. Files can be put at names taken from the input, only where they
// stay inside it, so that a wrong check has something to reach there.
#pragma once

#include <cctype>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <unistd.h>

namespace dossier_fuzz {

namespace fs = std::filesystem;

inline std::string& chemin() {
    static std::string absolu;
    return absolu;
}

inline void efface() {
    std::error_code ignore;
    fs::remove_all(chemin(), ignore);
}

// Made in the temporary folder, its name starting with `prefixe`.
inline void cree(const char* prefixe) {
    std::string modele = (fs::temp_directory_path() / (std::string(prefixe) + "-XXXXXX")).string();
    if (mkdtemp(modele.data()) == nullptr) std::abort();
    chemin() = fs::canonical(modele).string();
    std::atexit(efface);
}

// Entered for the life of the object, with an empty "compte" folder in it.
class Entree {
  public:
    Entree() : retour_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (retour_ < 0 || ::chdir(chemin().c_str()) != 0) std::abort();
        for (const auto& e : fs::directory_iterator("."))
            fs::remove_all(e.path());
        if (!fs::create_directory("compte")) std::abort();
    }
    ~Entree() {
        if (::fchdir(retour_) != 0) std::abort();
        ::close(retour_);
    }
    Entree(const Entree&) = delete;
    Entree& operator=(const Entree&) = delete;

  private:
    int retour_;
};

inline std::string contenu(const fs::path& nom) {
    std::ifstream f(nom, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline void ecrit(const fs::path& nom, const std::string& octets) {
    std::ofstream f(nom, std::ios::binary | std::ios::trunc);
    f.write(octets.data(), static_cast<std::streamsize>(octets.size()));
    if (!f) std::abort();
}

inline std::string minuscules(std::string texte) {
    for (char& c : texte)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return texte;
}

// `octets` at the name `nom` (either separator) when it lies inside the scratch folder, in a
// folder there, and no file has that name in any letter case yet; nothing otherwise.
inline void place(const std::string& nom, const std::string& octets) {
    if (nom.empty() || nom.size() > 200 || nom.find('\0') != std::string::npos) return;
    std::string chemin_nom = nom;
    for (char& c : chemin_nom)
        if (c == '\\') c = '/';
    std::error_code erreur;
    const fs::path vise = fs::weakly_canonical(fs::absolute(chemin_nom, erreur), erreur);
    if (erreur) return;
    const std::string texte = vise.string();
    if (texte.compare(0, chemin().size() + 1, chemin() + "/") != 0) return;
    if (fs::exists(vise, erreur) || !vise.has_filename() ||
        !fs::is_directory(vise.parent_path(), erreur))
        return;
    // Nor beside a name that differs only in letter case: names on disk are found in any case.
    for (const auto& e : fs::directory_iterator(vise.parent_path()))
        if (minuscules(e.path().filename().string()) == minuscules(vise.filename().string()))
            return;
    std::ofstream f(vise, std::ios::binary);
    f.write(octets.data(), static_cast<std::streamsize>(octets.size()));
}

// Every file of the scratch folder with its bytes ("compte/ABC.cpt"), "/" for a folder.
inline std::map<std::string, std::string> arbre() {
    std::map<std::string, std::string> fichiers;
    for (const auto& e : fs::recursive_directory_iterator("."))
        fichiers[e.path().lexically_normal().generic_string()] =
            e.is_regular_file() ? contenu(e.path()) : "/";
    return fichiers;
}

} // namespace dossier_fuzz
