// Backups of the account files and of the codes file, one per file and run, made the safe way
// (temporary file, then rename) and rotated so that each file keeps its last ones.
#include "sauvegarde.h"

#include "console.h"
#include "cp437.h"
#include "fichiers.h"
#include "tdate.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <vector>

namespace {

const char DOSSIER[] = "sauvegardes";

// The largest file copied: an account, a codes file are far smaller.
constexpr std::size_t TAILLE_MAX_COPIE = 64u << 20;

// The files already kept (or found missing) in this run, by their name on this system.
std::set<std::string>& traites() {
    static std::set<std::string> noms;
    return noms;
}

// The backups made as a second name of their file in this run: file, backup.
std::map<std::string, std::string>& liees() {
    static std::map<std::string, std::string> noms;
    return noms;
}

std::vector<std::string>& impossibles() {
    static std::vector<std::string> noms;
    return noms;
}

// Where the folder part of a stored name ends: after its last separator, 0 when it has none.
std::size_t debut_du_nom(const std::string& nom) {
    const std::size_t separateur = nom.find_last_of("\\/");
    return separateur == std::string::npos ? 0 : separateur + 1;
}

bool chiffres(const std::string& texte, std::size_t debut, std::size_t nombre) {
    if (texte.size() < debut + nombre) return false;
    for (std::size_t i = debut; i < debut + nombre; ++i)
        if (texte[i] < '0' || texte[i] > '9') return false;
    return true;
}

// "20261222-103000", or with "-001" .. "-999" after it when several come in one second.
bool est_horodatage(const std::string& texte) {
    if (!chiffres(texte, 0, 8) || texte.size() < 15 || texte[8] != '-' || !chiffres(texte, 9, 6))
        return false;
    return texte.size() == 15 || (texte.size() == 19 && texte[15] == '-' && chiffres(texte, 16, 3));
}

std::string horodatage() {
    const TDate jour;
    const unsigned secondes = secondes_du_jour();
    char texte[32];
    std::snprintf(texte, sizeof texte, "%04u%02u%02u-%02u%02u%02u", jour.Year() % 10000,
                  jour.Month(), jour.DayOfMonth(), secondes / 3600, secondes / 60 % 60,
                  secondes % 60);
    return texte;
}

// Said on line 14, which the main screen and the codes editor leave blank; the cursor and
// what the caller was doing are left as they were.
void annonce(const char* debut, const std::string& nom) {
    const int x = wherex();
    const int y = wherey();
    gotoxy(1, 14);
    clreol();
    const int place = CONSOLE_COLONNES - 1 - static_cast<int>(std::strlen(debut));
    cprintf("%s%.*s", debut, place, nom.c_str());
    gotoxy(x, y);
}

// The backups of `base` among the names of its folder (which come sorted), oldest first: names
// sort as dates.
std::vector<std::string> sauvegardes_de(const std::vector<std::string>& noms,
                                        const std::string& base) {
    std::vector<std::string> trouvees;
    for (const std::string& n : noms)
        if (n.size() > base.size() + 1 && n.compare(0, base.size(), base) == 0 &&
            n[base.size()] == '.' && est_horodatage(n.substr(base.size() + 1)))
            trouvees.push_back(n);
    return trouvees;
}

// The name of a backup of `base` made now: after every backup already there, so that the
// oldest are always the first names. Several in one second, or a clock put back, take the
// last name's date and time with "-001" .. "-999" after it; empty when none is left.
std::string nom_suivant(const std::vector<std::string>& existantes, const std::string& base) {
    const std::string premier = base + "." + horodatage();
    if (existantes.empty() || existantes.back() < premier) return premier;
    const std::string& dernier = existantes.back();
    const std::size_t fin_heure = base.size() + 1 + 15;
    const long rang =
        dernier.size() > fin_heure ? std::strtol(dernier.c_str() + fin_heure + 1, nullptr, 10) : 0;
    if (rang >= 999) return std::string();
    char suffixe[24];
    std::snprintf(suffixe, sizeof suffixe, "-%03ld", rang + 1);
    return dernier.substr(0, fin_heure) + suffixe;
}

// The folder that holds the backups of nom: "compte\sauvegardes" for "compte\ABC.cpt",
// "sauvegardes" for "code.gec".
std::string dossier_sauvegardes(const char* nom) {
    const std::string texte(nom);
    return texte.substr(0, debut_du_nom(texte)) + DOSSIER;
}

} // namespace

void annonce_sauvegarde_impossible(const char* nom) {
    annonce("Sauvegarde impossible : ", nom);
}

const std::vector<std::string>& sauvegardes_impossibles() {
    return impossibles();
}

void sauvegardes_nouvelle_execution() {
    traites().clear();
    liees().clear();
    impossibles().clear();
}

namespace {

// The backup of nom, the first time in the run: by a second name of the file when `lien`,
// else (or when that name cannot be made) by a copy.
int sauvegarde(const char* nom, bool lien) {
    const std::string chemin = chemin_systeme(nom);
    if (!traites().insert(chemin).second) return 0;
    if (!fichier_ordinaire(nom)) return 0;

    const std::string texte(nom);
    const std::string base = texte.substr(debut_du_nom(texte));
    const std::string dossier = dossier_sauvegardes(nom);
    const auto impossible = [&] {
        impossibles().push_back(texte);
        annonce_sauvegarde_impossible(nom);
        return -1;
    };
    // A folder that is a link would put the backups elsewhere, and the rotation remove files
    // there.
    if (est_un_lien(dossier.c_str()) || !cree_dossier(dossier.c_str())) return impossible();
    const std::vector<std::string> gardees = sauvegardes_de(liste_dossier(dossier.c_str()), base);
    const std::string copie = nom_suivant(gardees, base);
    const std::string nom_copie = dossier + "\\" + copie;
    bool faite = false;
    // A second name of a link would keep the link, not the file: a link is copied.
    if (!copie.empty() && lien && !est_un_lien(nom) && lie_fichier(nom, nom_copie.c_str())) {
        liees()[chemin] = nom_copie;
        faite = true;
    }
    std::string octets;
    if (!faite && !copie.empty() && lit_fichier(nom, octets, TAILLE_MAX_COPIE))
        faite = remplace_fichier(nom_copie.c_str(), octets.data(), octets.size());
    if (!faite) return impossible();

    // The oldest go once more than SAUVEGARDES_GARDEES are there; the new one sorts last. Only
    // backups as they are made here count and go: files, never a link or a folder of that name.
    std::vector<std::string> faites;
    for (const std::string& n : gardees) {
        const std::string gardee = dossier + "\\" + n;
        if (fichier_ordinaire(gardee.c_str()) && !est_un_lien(gardee.c_str())) faites.push_back(n);
    }
    faites.push_back(copie);
    bool supprimees = true;
    for (std::size_t i = 0; i + SAUVEGARDES_GARDEES < faites.size(); ++i)
        supprimees = supprime_fichier((dossier + "\\" + faites[i]).c_str()) && supprimees;
    if (!supprimees) annonce(CP437("Anciennes sauvegardes non supprimées : "), dossier);
    return 0;
}

} // namespace

int sauvegarde_avant_ecriture(const char* nom) {
    return sauvegarde(nom, false);
}

int sauvegarde_avant_remplacement(const char* nom) {
    return sauvegarde(nom, true);
}

void remplacement_manque(const char* nom) {
    const std::string chemin = chemin_systeme(nom);
    const auto liee = liees().find(chemin);
    if (liee == liees().end()) return;
    supprime_fichier(liee->second.c_str());
    liees().erase(liee);
    traites().erase(chemin);
}
