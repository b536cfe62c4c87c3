// An account's set of files for the journal, and the checks of what a journal read back leaves.
#include "journal_compte.h"

#include "compte.h"
#include "console.h"
#include "cp437.h"
#include "fichiers.h"
#include "lignes.h"
#include "sauvegarde.h"
#include "type_def.h"
#include "zones.h"

#include <cstring>
#include <vector>

namespace {

// Gives the journal the rules for one account's group of files: which files a number stands for,
// how large each may be, which new contents are admitted, and what runs before a write. The
// journal reaches these functions through the REGLES table that regles_compte hands out. Admission
// recomputes both balances from the entries and compares their gaps before and after the change.
// porte_ecriture takes the backup first, then calls the undo hooks, which are held in the one
// shared variable here and do nothing until installe_crochets_annulation has set them.
Crochets_annulation crochets{};

constexpr std::size_t TAILLE_COMPTE_MAX = 93 + static_cast<std::size_t>(MAX_FICHES) * sizeof(Fiche);
constexpr std::size_t TAILLE_AUTOMATIQUES_MAX = 32767u * 66u;
constexpr std::size_t TAILLE_RAPPROCHEMENTS_MAX = 64u * 1024u * 1024u;

// Folds only A to Z, so accented bytes must match exactly. The lengths are compared first, which
// keeps the index inside b.
bool egal_sans_casse(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const unsigned char x = static_cast<unsigned char>(a[i]);
        const unsigned char y = static_cast<unsigned char>(b[i]);
        if ((x >= 'A' && x <= 'Z' ? x - 'A' + 'a' : x) !=
            (y >= 'A' && y <= 'Z' ? y - 'A' + 'a' : y))
            return false;
    }
    return true;
}

// The position in this list is the file's Fichier_compte number, so the order must not change. A
// derived name that is too long stays as an empty string, where compagnons drops it, so that the
// numbers still hold.
std::vector<std::string> fichiers(const std::string& compte) {
    return {compte, nom_derive(compte.c_str(), ".aut"), nom_derive(compte.c_str(), ".rap")};
}

std::string autre(const std::string& compte, const std::string& nom, bool dans_comptes) {
    const std::size_t n = sizeof EXTENSION_COMPTE - 1;
    if (nom.size() <= n || nom.size() > static_cast<std::size_t>(LONG_NOM) - 8 ||
        nom.find_first_of(std::string("/\\\0:", 4)) != std::string::npos || nom[0] == '.' ||
        !egal_sans_casse(nom.substr(nom.size() - n), EXTENSION_COMPTE))
        return std::string();
    std::string dossier;
    if (dans_comptes) {
        dossier = chemin_systeme(DOSSIER_COMPTES);
    } else {
        const std::string chemin = chemin_systeme(compte.c_str());
        const std::size_t separateur = chemin.find_last_of('/');
        dossier = separateur == std::string::npos ? "." : chemin.substr(0, separateur);
    }
    return chemin_systeme((dossier + "/" + nom).c_str());
}

std::size_t taille_max(std::size_t numero) {
    switch (numero) {
    case FICHIER_COMPTE:
        return TAILLE_COMPTE_MAX;
    case FICHIER_AUTOMATIQUES:
        return TAILLE_AUTOMATIQUES_MAX;
    default:
        return TAILLE_RAPPROCHEMENTS_MAX;
    }
}

// Only the account itself has contents to check; the companions are admitted whatever they hold.
bool admis(std::size_t numero, const std::string* avant, const std::string& apres) {
    return numero != FICHIER_COMPTE || ecarts_gardes(avant, apres);
}

// How far the balances of the account `octets` are from what its opening balances and entries
// give; false when it is no account or a sum is not exact.
bool ecarts(const std::string& octets, TMontant& reel, TMontant& banque) {
    const std::size_t entete = static_cast<std::size_t>(taille_entete());
    if (octets.size() < entete) return false;
    ctxt c{};
    std::memcpy(static_cast<void*>(&c), octets.data(), entete);
    // Entries run from 1 to suivant - 1, so the position of entry suivant is where the counted
    // ones end. Bytes beyond that point are tolerated, missing ones are not.
    if (c.suivant < 1 || octets.size() < static_cast<std::size_t>(position_fiche(c.suivant)))
        return false;
    TMontant somme_reel = c.solde_reel_init;
    TMontant somme_banque = c.solde_banque_init;
    for (int n = 1; n < c.suivant; ++n) {
        Fiche f;
        std::memcpy(static_cast<void*>(&f), octets.data() + position_fiche(n), sizeof f);
        // Each addition is checked before it is made, since a rounded sum would make the gap
        // meaningless.
        if (!somme_exacte(somme_reel, f.montant)) return false;
        somme_reel += f.montant;
        if (est_marquee(f)) {
            if (!somme_exacte(somme_banque, f.montant)) return false;
            somme_banque += f.montant;
        }
    }
    if (!somme_exacte(c.solde_reel, -somme_reel) || !somme_exacte(c.solde_banque, -somme_banque))
        return false;
    // With an opening balance of 100 for both, a marked entry of -30 and an unmarked one of 50,
    // the sums are 120 and 70. A header holding 125 and 70 gives gaps of 5 and 0. The two results
    // are written only on success.
    reel = c.solde_reel - somme_reel;
    banque = c.solde_banque - somme_banque;
    return true;
}

// A change refused before its decision for a file it could not write: said on the info line,
// the file named as it is stored.
void refus(const std::string& nom) {
    std::string affiche = nom;
    for (char& c : affiche)
        if (c == '/') c = '\\';
    efface_ligne(lignes::LIGNE_INFO);
    cprintf(CP437("Refusé : %.28s doit être un fichier ordinaire à un seul nom"), affiche.c_str());
}

// Filled by position, so the order must follow the members of Regles_journal.
const Regles_journal REGLES{fichiers, autre, taille_max, admis, porte_ecriture, refus};

} // namespace

std::string nom_derive(const char* nom_fichier, const char* extension) {
    const std::size_t longueur = strnlen(nom_fichier, LONG_NOM + 1);
    std::size_t fin = longueur; // where the extension goes: the old one's "." or the end
    for (std::size_t i = longueur; i > 0; --i) {
        // Searching backwards and stopping at a separator keeps a dot in a folder name from being
        // taken for the extension: "a.b\c" becomes "a.b\c.aut", while "x.cpt" becomes "x.aut".
        if (nom_fichier[i] == '.') {
            fin = i;
            break;
        }
        if (nom_fichier[i] == '\\' || nom_fichier[i] == '/') break;
    }
    const std::size_t ajout = std::strlen(extension);
    if (longueur > static_cast<std::size_t>(LONG_NOM) ||
        fin + ajout > static_cast<std::size_t>(LONG_NOM))
        return std::string();
    return std::string(nom_fichier, fin) + extension;
}

void porte_ecriture(const Action_journal& action, const std::string& nom, bool reprise) {
    const bool compte = action.fichier == FICHIER_COMPTE;
    // A file removed is kept as one replaced: by a second name of it.
    const bool remplace =
        action.genre == Genre_action::remplace || action.genre == Genre_action::retire;
    // The backup comes before the test of reprise, so a change taken up again is still preceded by
    // it; only the undo hooks are skipped then.
    if (compte && fichier_ordinaire(nom.c_str())) {
        if (remplace)
            sauvegarde_avant_remplacement(nom.c_str());
        else
            sauvegarde_avant_ecriture(nom.c_str());
    }
    if (reprise) return;
    if (remplace) {
        if (crochets.garde_remplacement != nullptr)
            crochets.garde_remplacement(nom.c_str(), compte, action);
    } else if (crochets.garde_octets != nullptr) {
        crochets.garde_octets(nom.c_str(), static_cast<long>(action.position), action.avant,
                              compte);
    }
}

void installe_crochets_annulation(const Crochets_annulation& nouveaux) {
    crochets = nouveaux;
}

Reprise_annulation_issue reprise_annulation_du_compte(const char* compte) {
    return crochets.reprise != nullptr ? crochets.reprise(compte)
                                       : Reprise_annulation_issue::aucune;
}

void ecriture_faite(const Fiche* fiche) {
    if (crochets.fait != nullptr) crochets.fait(fiche);
}

const Regles_journal& regles_compte() {
    return REGLES;
}

bool compte_coherent(const std::string& octets) {
    TMontant reel;
    TMontant banque;
    // The gaps are read only after ecarts succeeds, as it leaves them unset otherwise.
    return ecarts(octets, reel, banque) && reel == TMontant() && banque == TMontant();
}

bool ecarts_gardes(const std::string* avant, const std::string& apres) {
    TMontant reel;
    TMontant banque;
    if (!ecarts(apres, reel, banque)) return false;
    TMontant reel_avant;
    TMontant banque_avant;
    if (avant == nullptr || !ecarts(*avant, reel_avant, banque_avant))
        return compte_coherent(apres);
    // An account already off by 5 can still be changed: adding 20 to both an entry and the balance
    // leaves the gap at 5. A change that brought the gap to 0 is refused as much as one that
    // widened it.
    return reel == reel_avant && banque == banque_avant;
}

std::vector<std::string> compagnons(const char* compte) {
    std::vector<std::string> noms;
    for (const char* extension : {".aut", ".rap"}) {
        const std::string nom = nom_derive(compte, extension);
        if (!nom.empty()) noms.push_back(nom);
    }
    return noms;
}

std::string compagnon_designe(const char* compte, const std::string& nom) {
    // Checked first because c_str() below would cut the name at an embedded NUL and compare only
    // its beginning.
    if (!nom_stockable(nom)) return std::string();
    // What is returned is the name derived from compte, never the stored spelling.
    for (const std::string& compagnon : compagnons(compte))
        if (nom == compagnon || chemin_systeme(nom.c_str()) == chemin_systeme(compagnon.c_str()))
            return compagnon;
    return std::string();
}

bool nom_stockable(const std::string& nom) {
    return !nom.empty() && nom.size() <= static_cast<std::size_t>(LONG_NOM) &&
           nom.find('\0') == std::string::npos;
}

namespace {

// The file name alone of `chemin` (with '/' separators) when it lies in the folder `dossier`
// names ("" the current one, else ending with '/'); empty when it lies anywhere else.
std::string nom_dans(const std::string& chemin, const std::string& dossier) {
    if (chemin.size() <= dossier.size() || chemin.compare(0, dossier.size(), dossier) != 0)
        return std::string();
    // With "D/" as the folder, "D/a.cpt" leaves "a.cpt", but "D/../a.cpt" leaves "../a.cpt", whose
    // slash gets it refused.
    const std::string base = chemin.substr(dossier.size());
    return base.find('/') == std::string::npos ? base : std::string();
}

} // namespace

std::string compte_voisin(const char* compte, const std::string& nom) {
    if (!nom_stockable(nom)) return std::string();
    const std::string ici = chemin_systeme(compte);
    const std::string chemin = chemin_systeme(nom.c_str());
    const std::size_t separateur = ici.find_last_of('/');
    // The separator is kept, so that folder "D/" does not also match a path beginning with "D2/".
    const std::string dossier =
        separateur == std::string::npos ? "" : ici.substr(0, separateur + 1);
    std::string base = nom_dans(chemin, dossier);
    if (base.empty()) base = nom_dans(chemin, chemin_systeme(PREFIXE_COMPTES));
    const std::size_t n = sizeof EXTENSION_COMPTE - 1;
    // The length test also refuses the empty base left when neither folder matched, and a name
    // that is nothing but the extension.
    if (base.size() <= n || !egal_sans_casse(base.substr(base.size() - n), EXTENSION_COMPTE))
        return std::string();
    return chemin;
}
