// The arrows of the includes run down only: the command line (options, main) above the session
// (session, the scripted run), above the operations (src/part1/, part1.h), above the features
// and the modules they share (the rest of src/: undo, the catch-up, the reconciliation, ...),
// above the commits (src/fct_base/, fct_base.h: the records, the companions' names, the one
// gate for writes), above the modules the commits use (amounts, dates as text, sizes, the
// stored records' types, the field editor), above the journal (src/journal.*, files and bytes
// only), above platform/. The companions use the shared modules and platform/ only. Read from
// the sources themselves. Nor do two files of one layer include each other, through any path:
// a file and its header are one module, and the modules form no circle.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

enum class Couche {
    plateforme,
    journal,
    base,
    enregistrement,
    module,
    operation,
    session,
    commande,
    compagnon
};

// The modules of src/ below the commits: they know neither accounts' files nor any feature.
const char* const MODULES_DE_BASE[] = {"type_def", "fichier_codes", "montant",  "somme",  "textes",
                                       "libelle",  "tailles",       "messages", "lignes", "saisie"};

const char* nom_couche(Couche couche) {
    switch (couche) {
    case Couche::plateforme:
        return "platform";
    case Couche::journal:
        return "journal";
    case Couche::base:
        return "module below the commits";
    case Couche::enregistrement:
        return "commit layer";
    case Couche::module:
        return "feature or shared module";
    case Couche::operation:
        return "operation";
    case Couche::session:
        return "session";
    case Couche::commande:
        return "command line";
    case Couche::compagnon:
        return "companion";
    }
    return "?";
}

// The layer of a source or header, by its path from the root of the sources.
Couche couche_de(const std::string& chemin) {
    const std::string dossier = fs::path(chemin).parent_path().generic_string();
    const std::string nom = fs::path(chemin).stem().string();
    if (dossier == "platform") return Couche::plateforme;
    if (dossier == "src" && nom == "journal") return Couche::journal;
    if (dossier == "amount_check" || dossier == "code_editor") return Couche::compagnon;
    if (dossier == "src/part1" || chemin == "src/part1.h") return Couche::operation;
    if (dossier == "src/fct_base" || chemin == "src/fct_base.h") return Couche::enregistrement;
    if (nom == "options" || nom == "main") return Couche::commande;
    if (nom == "session" || nom == "rejeu") return Couche::session;
    if (dossier == "src")
        for (const char* base : MODULES_DE_BASE)
            if (nom == base) return Couche::base;
    return Couche::module;
}

// Whether a file of layer `de` may include a header of layer `vers`.
bool permis(Couche de, Couche vers) {
    if (vers == Couche::compagnon) return de == Couche::compagnon;
    if (de == Couche::compagnon)
        return vers == Couche::plateforme || vers == Couche::base || vers == Couche::module;
    return static_cast<int>(vers) <= static_cast<int>(de);
}

// Where the header `nom` that `chemin` includes is found: beside it first, then in src/ and
// platform/, as the build looks for it. Empty when it is in none of them.
std::string entete_de(const fs::path& racine, const std::string& chemin, const std::string& nom) {
    const std::string dossier = fs::path(chemin).parent_path().generic_string();
    for (const std::string& lieu : {dossier, std::string("src"), std::string("platform")})
        if (fs::exists(racine / lieu / nom)) return (fs::path(lieu) / nom).generic_string();
    return std::string();
}

struct Fleche {
    std::string de;
    std::string vers;
};

// Every `#include "..."` of the sources and headers of talvine and its companions.
std::vector<Fleche> fleches(const fs::path& racine, std::vector<std::string>& introuvables) {
    std::vector<Fleche> trouvees;
    for (const char* dossier : {"src", "platform", "amount_check", "code_editor"}) {
        for (const fs::directory_entry& entree :
             fs::recursive_directory_iterator(racine / dossier)) {
            const std::string extension = entree.path().extension().string();
            if (!entree.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
            const std::string chemin = fs::relative(entree.path(), racine).generic_string();
            std::ifstream source(entree.path());
            std::string ligne;
            while (std::getline(source, ligne)) {
                const std::string debut = "#include \"";
                if (ligne.compare(0, debut.size(), debut) != 0) continue;
                const std::size_t fin = ligne.find('"', debut.size());
                if (fin == std::string::npos) continue;
                const std::string nom = ligne.substr(debut.size(), fin - debut.size());
                const std::string entete = entete_de(racine, chemin, nom);
                if (entete.empty())
                    introuvables.push_back(chemin + " -> " + nom);
                else
                    trouvees.push_back({chemin, entete});
            }
        }
    }
    return trouvees;
}

// A module: a source and its header, by their path without the extension.
std::string module_de(const std::string& chemin) {
    return (fs::path(chemin).parent_path() / fs::path(chemin).stem()).generic_string();
}

// The circles of the modules the arrows tie, each as its modules in order, empty when none:
// the arrows' strongly connected parts of more than one module.
std::vector<std::vector<std::string>> cercles(const std::vector<Fleche>& liste) {
    std::map<std::string, std::set<std::string>> suivants;
    for (const Fleche& f : liste) {
        const std::string de = module_de(f.de);
        const std::string vers = module_de(f.vers);
        suivants[vers];
        if (de != vers) suivants[de].insert(vers);
    }
    // Each module reaches a set; two modules that reach each other are on one circle.
    std::map<std::string, std::set<std::string>> atteints;
    for (const auto& depart : suivants) {
        std::set<std::string>& vus = atteints[depart.first];
        std::vector<std::string> a_voir(depart.second.begin(), depart.second.end());
        while (!a_voir.empty()) {
            const std::string m = a_voir.back();
            a_voir.pop_back();
            if (!vus.insert(m).second) continue;
            a_voir.insert(a_voir.end(), suivants[m].begin(), suivants[m].end());
        }
    }
    std::vector<std::vector<std::string>> trouves;
    std::set<std::string> places;
    for (const auto& m : atteints) {
        if (places.count(m.first) != 0 || m.second.count(m.first) == 0) continue;
        std::vector<std::string> cercle;
        for (const std::string& autre : m.second)
            if (atteints[autre].count(m.first) != 0) cercle.push_back(autre);
        std::sort(cercle.begin(), cercle.end());
        places.insert(cercle.begin(), cercle.end());
        trouves.push_back(cercle);
    }
    return trouves;
}

fs::path racine_des_sources() {
    return fs::path(TALVINE_FIXTURES).parent_path().parent_path();
}

TEST(Importations, LaCoucheDeChaqueFichier) {
    const struct {
        const char* chemin;
        Couche couche;
    } cas[] = {
        {"platform/console.h", Couche::plateforme},
        {"platform/virtual_console.cpp", Couche::plateforme},
        {"src/fct_base.h", Couche::enregistrement},
        {"src/journal.cpp", Couche::journal},
        {"src/fct_base/journal_compte.h", Couche::enregistrement},
        {"src/fct_base/enregistrement.cpp", Couche::enregistrement},
        {"src/fct_base/reprise.cpp", Couche::enregistrement},
        {"src/type_def.h", Couche::base},
        {"src/montant.cpp", Couche::base},
        {"src/saisie.h", Couche::base},
        {"src/annulation.cpp", Couche::module},
        {"src/intention.h", Couche::module},
        {"src/auto_op.cpp", Couche::module},
        {"src/virement.h", Couche::module},
        {"src/cloture.cpp", Couche::module},
        {"src/rapprochement.cpp", Couche::module},
        {"src/auto_op_editeur.cpp", Couche::module},
        {"src/part1.h", Couche::operation},
        {"src/part1/marquage.cpp", Couche::operation},
        {"src/session.cpp", Couche::session},
        {"src/rejeu.h", Couche::session},
        {"src/options.h", Couche::commande},
        {"src/main.cpp", Couche::commande},
        {"code_editor/saisie.h", Couche::compagnon},
        {"amount_check/main.cpp", Couche::compagnon},
    };
    for (const auto& c : cas)
        EXPECT_EQ(couche_de(c.chemin), c.couche) << c.chemin;
}

TEST(Importations, LesFlechesPermises) {
    const struct {
        const char* de;
        const char* vers;
        bool permise;
    } cas[] = {
        {"src/rapprochement.cpp", "src/part1.h", false},
        {"src/auto_op_editeur.cpp", "src/part1.h", false},
        {"src/rejeu.cpp", "src/options.h", false},
        {"src/fct_base.cpp", "src/session.h", false},
        {"src/part1/marquage.cpp", "src/options.h", false},
        {"src/part1/part2.cpp", "src/rejeu.h", false},
        {"platform/console.cpp", "src/fct_base.h", false},
        {"platform/terminal.cpp", "src/part1.h", false},
        {"src/fct_base.cpp", "code_editor/code.h", false},
        {"src/journal.cpp", "src/fct_base.h", false},
        {"src/journal.cpp", "src/annulation.h", false},
        {"src/journal.h", "src/part1.h", false},
        {"platform/fichiers.cpp", "src/journal.h", false},
        {"src/journal.cpp", "platform/fichiers.h", true},
        {"src/fct_base/enregistrement.cpp", "src/journal.h", true},
        {"src/fct_base/enregistrement.cpp", "src/annulation.h", false},
        {"src/fct_base/enregistrement.cpp", "src/intention.h", false},
        {"src/fct_base/compte.cpp", "src/intention.h", false},
        {"src/fct_base/journal_compte.cpp", "src/annulation.h", false},
        {"src/fct_base/journal_compte.h", "src/auto_op.h", false},
        {"src/fct_base/reprise.cpp", "src/rapprochement.h", false},
        {"src/fct_base/enregistrement.h", "src/virement.h", false},
        {"src/fct_base/compte.cpp", "src/cloture.h", false},
        {"src/fct_base/ligne_fiche.cpp", "src/part1.h", false},
        {"src/fct_base.h", "src/annulation.h", false},
        {"src/journal.cpp", "src/intention.h", false},
        {"src/journal.cpp", "src/fct_base/journal_compte.h", false},
        {"src/journal.cpp", "src/type_def.h", false},
        {"src/type_def.h", "src/fct_base.h", false},
        {"src/saisie.cpp", "src/fct_base/zones.h", false},
        {"src/fct_base/enregistrement.cpp", "src/fct_base/journal_compte.h", true},
        {"src/fct_base/saisie_date.cpp", "src/saisie.h", true},
        {"src/fct_base/compte.h", "src/type_def.h", true},
        {"src/annulation.cpp", "src/fct_base/journal_compte.h", true},
        {"src/intention.h", "src/fct_base/reprise.h", true},
        {"code_editor/code.cpp", "src/part1.h", false},
        {"amount_check/main.cpp", "src/options.h", false},
        {"src/part1/marquage.cpp", "src/fct_base.h", true},
        {"src/part1/marquage.cpp", "src/part1.h", true},
        {"src/rapprochement.cpp", "src/fct_base.h", true},
        {"src/fct_base.cpp", "platform/fichiers.h", true},
        {"src/session.cpp", "src/part1.h", true},
        {"src/rejeu.cpp", "src/session.h", true},
        {"src/options.cpp", "src/rejeu.h", true},
        {"platform/virtual_console.h", "platform/console.h", true},
        {"code_editor/code.cpp", "src/code_editeur.h", true},
        {"code_editor/code.cpp", "code_editor/saisie.h", true},
        {"amount_check/main.cpp", "src/montant.h", true},
    };
    for (const auto& c : cas)
        EXPECT_EQ(permis(couche_de(c.de), couche_de(c.vers)), c.permise)
            << c.de << " -> " << c.vers;
}

TEST(Importations, AucuneFlecheNeRemonte) {
    const fs::path racine = racine_des_sources();
    std::vector<std::string> introuvables;
    const std::vector<Fleche> toutes = fleches(racine, introuvables);
    for (const std::string& introuvable : introuvables)
        ADD_FAILURE() << "header found nowhere: " << introuvable;

    // The walk read the tree: an arrow every build needs is among those found.
    bool vue = false;
    for (const Fleche& f : toutes)
        vue = vue || (f.de == "src/part1/marquage.cpp" && f.vers == "src/fct_base.h");
    EXPECT_TRUE(vue) << "no include read below " << racine;

    for (const Fleche& f : toutes) {
        const Couche de = couche_de(f.de);
        const Couche vers = couche_de(f.vers);
        EXPECT_TRUE(permis(de, vers)) << f.de << " (" << nom_couche(de) << ") includes " << f.vers
                                      << " (" << nom_couche(vers) << ")";
    }
}

TEST(Importations, LesCerclesTrouves) {
    const std::vector<Fleche> chaine = {{"src/a.cpp", "src/b.h"},
                                        {"src/b.cpp", "src/c.h"},
                                        {"src/a.h", "src/c.h"},
                                        {"src/c.cpp", "src/c.h"}};
    EXPECT_TRUE(cercles(chaine).empty());

    // A file's source includes its header: no circle. Two modules through their sources and
    // headers, and three around: each found once, with its modules.
    std::vector<Fleche> boucles = chaine;
    boucles.push_back({"src/c.cpp", "src/a.h"});
    boucles.push_back({"src/d.cpp", "src/e.h"});
    boucles.push_back({"src/e.h", "src/d.h"});
    const std::vector<std::vector<std::string>> attendus = {{"src/a", "src/b", "src/c"},
                                                            {"src/d", "src/e"}};
    EXPECT_EQ(cercles(boucles), attendus);
}

TEST(Importations, AucunCercleEntreModules) {
    std::vector<std::string> introuvables;
    for (const std::vector<std::string>& cercle :
         cercles(fleches(racine_des_sources(), introuvables))) {
        std::string noms;
        for (const std::string& m : cercle)
            noms += " " + m;
        ADD_FAILURE() << "modules that include each other:" << noms;
    }
}

} // namespace
