// Undo: the history of the changes of the open account, what each kept of the files it wrote,
// and the putting back as one journal; an older run's record NAME.cpt.ann finished once.
#include "annulation.h"

#include "console.h"
#include "cp437.h"
#include "fct_base.h"
#include "fct_base/journal_compte.h"
#include "fichiers.h"
#include "intention.h"
#include "lignes.h"
#include "questions.h"
#include "sauvegarde.h"
#include "tailles.h"
#include "textes.h"
#include "verrou.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <vector>

namespace {

using namespace lignes::annulation;

// The largest undo file: a line for each of the few files of one change, each a name, a size
// and at most a header in hexadecimal.
constexpr std::size_t TAILLE_MAX_ANNULATION = 1u << 20;

const char SANS_ANNULATION[] = "F4 ne pourra pas annuler ce changement";

// Room for the change's name in "Annuler : NAME (O/N) ", with the field's arrow and answer.
constexpr std::size_t LONG_NOM_CHANGEMENT = 58;

// What a file looked like when the change that wrote it was done, to be sure at undo that
// nothing wrote it since. For an account: its size and header, the working date left out
// (the main loop writes it back after any question of a date); for another file: its bytes.
struct Empreinte {
    bool existe = false;
    long taille = 0;
    std::size_t hachage = 0;
};

// How one file is put back.
struct Garde {
    enum Genre { absent, lien, en_place } genre = absent;
    std::string nom;                                   // the file, as this system spells it
    std::string garde;                                 // lien: the second name of the old file
    long taille = 0;                                   // en_place: the old size
    std::string entete;                                // en_place: the old first bytes
    std::vector<std::pair<long, std::string>> regions; // en_place: old bytes further on
    bool confirmee = false; // false until a write it was kept for is done
    bool compte = false;    // an account file
    Empreinte apres;
    // lien: the size and check of the old file, and of the file the change left (-1: none),
    // as the change's journal gave them; -2 when not known, read at undo.
    std::int64_t taille_garde = -2;
    std::uint64_t controle_garde = 0;
    std::int64_t taille_fichier = -2;
    std::uint64_t controle_fichier = 0;
};

struct Changement_fait {
    std::string nom;
    std::vector<Garde> gardes;
};

// The accounts a change wrote besides `compte` (a transfer's other account).
std::vector<std::string> autres_comptes(const Changement_fait& c, const std::string& compte) {
    std::vector<std::string> autres;
    for (const Garde& g : c.gardes)
        if (g.compte && g.nom != compte) autres.push_back(g.nom);
    return autres;
}

struct Etat {
    std::string compte; // the account of the history, as this system spells it
    std::vector<Changement_fait> histoire;
    int compteur = 0; // numbers the second names of the run
    // The open change.
    bool ouvert = false;
    Changement_fait en_cours;
    bool fait = false;
    int fiches = 0;
    Fiche derniere{};
    std::string nom_donne;
    bool impossible = false; // a file of the open change could not be kept
    Fiche premiere{};
    bool premiere_fiche = false; // named by its first entry, however many it recorded
    bool remise = false;         // F4 is putting a change back: its writes keep nothing
};

Etat& etat() {
    static Etat e;
    return e;
}

bool est_compte(const std::string& nom) {
    return nom == etat().compte;
}

Empreinte empreinte(const std::string& nom) {
    Empreinte e;
    if (!fichier_ordinaire(nom.c_str())) return e;
    std::string octets;
    if (est_compte(nom)) {
        std::FILE* f = ouvre_fichier(nom.c_str(), "rb");
        if (f == nullptr) return e;
        octets.resize(static_cast<std::size_t>(taille_entete()));
        octets.resize(std::fread(&octets[0], 1, octets.size(), f));
        if (const long taille = taille_fichier(f); taille >= 0) e.taille = taille;
        std::fclose(f);
        if (octets.size() >= offsetof(ctxt, date_sys) + sizeof(TDate))
            octets.replace(offsetof(ctxt, date_sys), sizeof(TDate), sizeof(TDate), '\0');
    } else {
        if (!lit_fichier(nom.c_str(), octets, TAILLE_MAX_COMPAGNON)) return e;
        e.taille = static_cast<long>(octets.size());
    }
    e.existe = true;
    e.hachage = std::hash<std::string>{}(octets);
    return e;
}

bool meme_empreinte(const Empreinte& a, const Empreinte& b) {
    return a.existe == b.existe && a.taille == b.taille && a.hachage == b.hachage;
}

// Where the entries that the stored account header `entete` counts end; -1 when it is no
// account header (not a whole header, or counting no entry number).
long fin_des_fiches(const std::string& entete) {
    std::int16_t suivant = 0;
    if (entete.size() != static_cast<std::size_t>(taille_entete())) return -1;
    std::memcpy(&suivant, entete.data() + offsetof(ctxt, suivant), sizeof suivant);
    return suivant < 1 ? -1 : position_fiche(suivant);
}

// The size of `nom`, -1 when it is no file that can be read.
long taille_de(const std::string& nom) {
    return fichier_ordinaire(nom.c_str()) ? taille_fichier(nom.c_str()) : -1;
}

// `nom` removed, or already absent.
bool retire(const std::string& nom) {
    return !fichier_ordinaire(nom.c_str()) || supprime_fichier(nom.c_str());
}

// The companion file that holds an undo being made.
std::string nom_annulation(const std::string& compte) {
    return compte + ".ann";
}

// A file of the open change cannot be kept: said on line 14; F4 will not undo the change.
void impossible() {
    etat().impossible = true;
    gotoxy(1, 14);
    cprintf("%s", SANS_ANNULATION);
}

Garde* garde_de(const std::string& nom) {
    for (Garde& g : etat().en_cours.gardes)
        if (g.nom == nom) return &g;
    return nullptr;
}

void retire_garde(const std::string& nom) {
    std::vector<Garde>& gardes = etat().en_cours.gardes;
    for (auto it = gardes.begin(); it != gardes.end(); ++it)
        if (it->nom == nom) {
            if (it->genre == Garde::lien) supprime_fichier(it->garde.c_str());
            gardes.erase(it);
            return;
        }
}

std::string nouveau_nom_garde() {
    return etat().compte + ".ann" + std::to_string(++etat().compteur);
}

void oublie_gardes(const Changement_fait& c) {
    for (const Garde& g : c.gardes)
        if (g.genre == Garde::lien) supprime_fichier(g.garde.c_str());
}

// `nom` back to its old bytes further on `regions`, its old first bytes `entete`, then cut
// back to `taille`, in one open: until the cut, an account reads as before with bytes past its
// entries, which it may hold.
bool remet_en_place(const std::string& nom, const std::string& entete,
                    const std::vector<std::pair<long, std::string>>& regions, long taille) {
    std::FILE* f = ouvre_fichier(nom.c_str(), "r+b");
    if (f == nullptr) return false;
    bool remis = true;
    for (const auto& [position, octets] : regions)
        remis = remis && std::fseek(f, position, SEEK_SET) == 0 &&
                ecrit_octets(f, octets.data(), octets.size());
    remis = remis && std::fseek(f, 0, SEEK_SET) == 0 &&
            (entete.empty() || ecrit_octets(f, entete.data(), entete.size())) &&
            tronque_fichier(f, taille);
    return ferme_fichier(f) && remis;
}

// One file put back, through the gate of writes (its backup when it is an account, nothing kept
// for undo); doing it again gives the same file, so an undo stopped midway is finished by doing
// all of it again.
bool remet(const Garde& g) {
    Action_journal action; // at the gate, only whether the file is an account counts
    action.fichier = g.compte ? FICHIER_COMPTE : FICHIER_AUTOMATIQUES;
    switch (g.genre) {
    case Garde::absent:
        return !fichier_ordinaire(g.nom.c_str()) || supprime_fichier(g.nom.c_str());
    case Garde::lien: {
        std::string octets;
        if (!lit_fichier(g.garde.c_str(), octets, TAILLE_MAX_COMPAGNON)) return false;
        action.genre = Genre_action::remplace;
        porte_ecriture(action, g.nom, true);
        if (remplace_fichier(g.nom.c_str(), octets.data(), octets.size())) return true;
        if (g.compte) remplacement_manque(g.nom.c_str());
        return false;
    }
    case Garde::en_place:
        porte_ecriture(action, g.nom, true);
        return remet_en_place(g.nom, g.entete, g.regions, g.taille);
    }
    return false;
}

std::string hex(const std::string& octets) {
    static const char HEX[] = "0123456789abcdef";
    std::string texte;
    for (unsigned char o : octets) {
        texte.push_back(HEX[o >> 4]);
        texte.push_back(HEX[o & 15]);
    }
    return texte;
}

// Whether `texte` is hexadecimal digits in pairs; their bytes into `octets`.
bool lit_hex(const std::string& texte, std::string& octets) {
    if (texte.size() % 2 != 0 || texte.find_first_not_of("0123456789abcdef") != std::string::npos)
        return false;
    octets.clear();
    for (std::size_t i = 0; i < texte.size(); i += 2)
        octets.push_back(static_cast<char>(std::strtol(texte.substr(i, 2).c_str(), nullptr, 16)));
    return true;
}

// The text of an older version's companion file: the account that decides the undo ("D"), then
// one line per file, fields separated by tabs (names hold none); an account's line starts in
// lower case. The same text lay beside every other account the change wrote. Made again only
// to check that what is read back is what was written (annulation_relue).
std::string texte_intention(const Changement_fait& c, const std::string& compte) {
    std::string texte = "D\t" + compte + "\n";
    for (const Garde& g : c.gardes) {
        if (g.compte) texte += "c";
        switch (g.genre) {
        case Garde::absent:
            texte += "A\t" + g.nom + "\n";
            break;
        case Garde::lien:
            texte += "L\t" + g.nom + "\t" + g.garde + "\n";
            break;
        case Garde::en_place: {
            texte += "P\t" + g.nom + "\t" + std::to_string(g.taille) + "\t" + hex(g.entete) + "\n";
            // Its old bytes further on, each on a line of its own after it.
            for (const auto& [position, octets] : g.regions)
                texte += "O\t" + std::to_string(position) + "\t" + hex(octets) + "\n";
            break;
        }
        }
    }
    return texte;
}

// The companion file read back, its deciding account in `decide`; false when a line cannot
// be read.
bool lit_intention(const std::string& texte, Changement_fait& c, std::string& decide) {
    std::istringstream lignes(texte);
    std::string ligne;
    if (!std::getline(lignes, ligne) || ligne.compare(0, 2, "D\t") != 0 || ligne.size() < 3)
        return false;
    decide = ligne.substr(2);
    while (std::getline(lignes, ligne)) {
        Garde g;
        if (!ligne.empty() && ligne[0] == 'c') {
            g.compte = true;
            ligne.erase(0, 1);
        }
        std::vector<std::string> champs;
        std::size_t debut = 0;
        for (std::size_t tab; (tab = ligne.find('\t', debut)) != std::string::npos; debut = tab + 1)
            champs.push_back(ligne.substr(debut, tab - debut));
        champs.push_back(ligne.substr(debut));
        // Old bytes further on of the file put back in place on the line before.
        if (champs[0] == "O" && !g.compte) {
            std::string octets;
            char* fin = nullptr;
            const long position =
                champs.size() == 3 && !champs[1].empty() &&
                        champs[1].find_first_not_of("0123456789") == std::string::npos
                    ? std::strtol(champs[1].c_str(), &fin, 10)
                    : -1;
            if (position < 0 || fin == nullptr || *fin != '\0' || !lit_hex(champs[2], octets) ||
                c.gardes.empty() || c.gardes.back().genre != Garde::en_place)
                return false;
            c.gardes.back().regions.emplace_back(position, octets);
            continue;
        }
        g.nom = champs[0].size() == 1 && champs.size() > 1 ? champs[1] : "";
        if (champs[0] == "A" && champs.size() == 2) {
            g.genre = Garde::absent;
        } else if (champs[0] == "L" && champs.size() == 3) {
            g.genre = Garde::lien;
            g.garde = champs[2];
        } else if (champs[0] == "P" && champs.size() == 4 && champs[3].size() % 2 == 0 &&
                   champs[3].find_first_not_of("0123456789abcdef") == std::string::npos &&
                   !champs[2].empty() &&
                   champs[2].find_first_not_of("0123456789") == std::string::npos) {
            g.genre = Garde::en_place;
            char* fin = nullptr;
            g.taille = std::strtol(champs[2].c_str(), &fin, 10);
            if (fin == champs[2].c_str() || *fin != '\0' || g.taille < 0 ||
                !lit_hex(champs[3], g.entete))
                return false;
        } else {
            return false;
        }
        if (g.nom.empty()) return false;
        c.gardes.push_back(g);
    }
    return true;
}

} // namespace

std::string annulation_relue(const std::string& texte) {
    Changement_fait c;
    std::string decide;
    if (!lit_intention(texte, c, decide)) return std::string();
    return texte_intention(c, decide);
}

namespace {

// Every file of c put back (the locks of the accounts among them held); false when one could
// not be.
bool remet_tout(const Changement_fait& c) {
    for (const Garde& g : c.gardes)
        if (!remet(g)) return false;
    return true;
}

// The locks of `comptes` taken into `verrous`; the first that another program holds (or
// that cannot be made) in `occupe`, when any.
bool verrouille(const std::vector<std::string>& comptes, std::vector<Verrou>& verrous,
                std::string& occupe) {
    for (const std::string& autre : comptes) {
        verrous.emplace_back();
        if (verrous.back().prend(autre.c_str()) != Verrou::Prise::prise) {
            occupe = autre;
            return false;
        }
    }
    return true;
}

// How an undo went.
enum class Issue_annulation { faite, non_faite, compte_occupe, echec };

// `taille` bytes of `nom` from `position`; false when they cannot all be read.
bool lit_zone(const std::string& nom, long position, std::size_t taille, std::string& octets) {
    std::FILE* f = ouvre_en_lecture(nom.c_str(), TAILLE_MAX_COMPAGNON);
    if (f == nullptr) return false;
    octets.assign(taille, '\0');
    const bool lu = std::fseek(f, position, SEEK_SET) == 0 &&
                    (taille == 0 || std::fread(&octets[0], 1, taille, f) == taille);
    std::fclose(f);
    return lu;
}

// The old bytes further on of a file written in place, as runs that do not overlap: where two
// kept places overlap, the one kept first holds the bytes from before the change.
std::vector<std::pair<long, std::string>>
regions_disjointes(const std::vector<std::pair<long, std::string>>& regions) {
    std::vector<std::pair<long, long>> bornes;
    for (const auto& [position, octets] : regions)
        bornes.emplace_back(position, position + static_cast<long>(octets.size()));
    std::sort(bornes.begin(), bornes.end());
    std::vector<std::pair<long, std::string>> runs;
    long fin = -1;
    for (const auto& [debut, bout] : bornes) {
        if (runs.empty() || debut > fin) {
            runs.emplace_back(debut, std::string());
            fin = bout;
        }
        fin = std::max(fin, bout);
        runs.back().second.resize(static_cast<std::size_t>(fin - runs.back().first));
    }
    for (auto r = regions.rbegin(); r != regions.rend(); ++r)
        for (auto& [debut, octets] : runs)
            if (r->first >= debut && r->first < debut + static_cast<long>(octets.size()))
                octets.replace(static_cast<std::size_t>(r->first - debut), r->second.size(),
                               r->second);
    return runs;
}

// The place of the file `nom` in the sets of the undo's journal: part 0 the account's, 1 the
// other account's; false when it is in neither.
bool place_de(const std::string& nom, const std::string& compte, const std::string& autre,
              int& part, int& fichier) {
    for (part = 0; part < (autre.empty() ? 1 : 2); ++part) {
        const std::vector<std::string> noms = regles_compte().fichiers(part == 0 ? compte : autre);
        for (std::size_t i = 0; i < noms.size(); ++i)
            if (!noms[i].empty() && chemin_systeme(noms[i].c_str()) == nom) {
                fichier = static_cast<int>(i);
                return true;
            }
    }
    return false;
}

// How file `g` goes back, as actions of the journal `j`: the bytes before written back in
// place and the file cut back to its old size; its kept state put in its place (a second name
// of it, nothing copied, unless another name holds it, the run's backup, which the next write
// in place would change too); a file the change made removed. false when it cannot be.
bool prepare_remise(Changement_journal& j, const Garde& g, const std::string& compte) {
    int part = 0;
    int fichier = 0;
    if (!place_de(g.nom, compte, j.autre(), part, fichier)) return false;
    const std::size_t maximum = regles_compte().taille_max(static_cast<std::size_t>(fichier));
    std::int64_t taille = -1;
    std::uint64_t noms = 0;
    const Nature_fichier nature = nature_fichier(g.nom.c_str(), &taille);
    if (nature != Nature_fichier::ordinaire && nature != Nature_fichier::absent) return false;
    switch (g.genre) {
    case Garde::absent: {
        if (nature == Nature_fichier::absent) return true;
        std::string actuel;
        if (!lit_fichier(g.nom.c_str(), actuel, maximum)) return false;
        j.retire_fichier(part, fichier, actuel);
        return true;
    }
    case Garde::lien: {
        std::int64_t taille_garde = -1;
        if (nature_fichier(g.garde.c_str(), &taille_garde, &noms) != Nature_fichier::ordinaire)
            return false;
        // Another name holds the kept file (the run's backup): copied, or the next write in
        // place would change that name's bytes too.
        if (noms != 1 || g.taille_garde != taille_garde) {
            std::string actuel;
            std::string garde;
            if ((nature == Nature_fichier::ordinaire &&
                 !lit_fichier(g.nom.c_str(), actuel, maximum)) ||
                !lit_fichier(g.garde.c_str(), garde, maximum))
                return false;
            const std::string* avant = nature == Nature_fichier::ordinaire ? &actuel : nullptr;
            if (noms != 1) return j.remplace(part, fichier, avant, garde);
            return j.remplace_par(part, fichier, avant == nullptr ? -1 : taille,
                                  controle_octets(actuel.data(), actuel.size()), g.garde,
                                  taille_garde, controle_octets(garde.data(), garde.size()));
        }
        // The file now as the change left it, its size telling (F4 refuses a file changed
        // since): the checks the change's journal gave, nothing read.
        if (g.taille_fichier == -2 ||
            g.taille_fichier != (nature == Nature_fichier::absent ? -1 : taille)) {
            std::string actuel;
            if (nature == Nature_fichier::ordinaire && !lit_fichier(g.nom.c_str(), actuel, maximum))
                return false;
            return j.remplace_par(part, fichier, nature == Nature_fichier::absent ? -1 : taille,
                                  controle_octets(actuel.data(), actuel.size()), g.garde,
                                  taille_garde, g.controle_garde);
        }
        return j.remplace_par(part, fichier, g.taille_fichier, g.controle_fichier, g.garde,
                              taille_garde, g.controle_garde);
    }
    case Garde::en_place: {
        if (nature != Nature_fichier::ordinaire || taille < g.taille) return false;
        std::vector<std::pair<long, std::string>> places = regions_disjointes(g.regions);
        if (!g.entete.empty()) places.emplace_back(0, g.entete);
        for (const auto& [position, anciens] : places) {
            std::string maintenant;
            if (!lit_zone(g.nom, position, anciens.size(), maintenant)) return false;
            if (maintenant != anciens)
                j.ecrit(part, fichier, position, maintenant, anciens, taille);
        }
        if (taille > g.taille) {
            std::string coupes;
            if (!lit_zone(g.nom, g.taille, static_cast<std::size_t>(taille - g.taille), coupes))
                return false;
            j.tronque(part, fichier, taille, g.taille, coupes);
        }
        return true;
    }
    }
    return false;
}

// Prepared files of the undo's journal removed: it is not made.
void retire_prepares(const std::string& compte, const std::string& autre) {
    for (const std::string& n : {compte, autre}) {
        if (n.empty()) continue;
        for (const std::string& f : regles_compte().fichiers(n))
            if (!f.empty()) (void)retire_restant(nom_prepare(f).c_str());
    }
}

// Everything c keeps put back in one journal (two parts for a change of two accounts, both
// locks held): decided once it is written whole and synced, then applied. echec when a write
// failed after the decision: the journal is left, and the next take-up of either account, or
// the next change of this one, finishes it.
Issue_annulation annule_changement(const Changement_fait& c, std::string& occupe) {
    const std::string& compte = etat().compte;
    const std::vector<std::string> autres = autres_comptes(c, compte);
    if (autres.size() > 1) return Issue_annulation::non_faite;
    std::vector<Verrou> verrous;
    if (!verrouille(autres, verrous, occupe)) return Issue_annulation::compte_occupe;
    Changement_journal j(compte, regles_compte());
    if (!autres.empty()) {
        const std::string& autre = autres.front();
        const std::string nu = autre.substr(autre.find_last_of('/') + 1);
        const auto nomme = [&](bool dans_comptes) {
            return j.autre_compte(nu, dans_comptes) && chemin_systeme(j.autre().c_str()) == autre;
        };
        if (!nomme(false) && !nomme(true)) return Issue_annulation::non_faite;
    }
    const std::string quoi = "Annulation " + c.nom;
    j.decrit(quoi, quoi);
    // Its writes keep nothing for undo: an undo is not undone.
    etat().remise = true;
    bool prete = true;
    for (const Garde& g : c.gardes)
        prete = prete && prepare_remise(j, g, compte);
    Changement_journal::Issue issue = Changement_journal::Issue::non_commencee;
    if (prete) {
        issue = j.fait();
    } else {
        retire_prepares(compte, j.autre());
    }
    etat().remise = false;
    switch (issue) {
    case Changement_journal::Issue::non_commencee:
        return Issue_annulation::non_faite;
    case Changement_journal::Issue::faite:
        break;
    case Changement_journal::Issue::en_attente:
        // Decided: the kept states are no longer needed (the journal's prepared files hold
        // them). Tried again now, else before the next change.
        oublie_gardes(c);
        return Reprend_journaux(compte, regles_compte(), autres) == Reprise_journal::terminee
                   ? Issue_annulation::faite
                   : Issue_annulation::echec;
    }
    oublie_gardes(c);
    return Issue_annulation::faite;
}

// The account that the stored name `nom` stands for, read beside `compte`: `compte` itself, or
// an account file in its folder, as this run names it; empty for any other name.
std::string compte_designe(const std::string& compte, const std::string& nom) {
    if (!nom_stockable(nom)) return std::string();
    if (nom == compte || chemin_systeme(nom.c_str()) == compte) return compte;
    return compte_voisin(compte.c_str(), nom);
}

// Whether every name the companion file read beside `compte` holds is one this program writes
// there: its deciding account `decide` and the other accounts are `compte` or account files in
// its folder, the other files the deciding account's companions, the old states its second
// names (".ann" and a number), and `compte`, when it does not decide, one of the other accounts
// (the only ones a copy is written beside). The names are then the ones this run gives those
// files.
bool noms_admis(const std::string& compte, Changement_fait& c, std::string& decide) {
    const std::string anciens = nom_annulation(decide);
    decide = compte_designe(compte, decide);
    if (decide.empty()) return false;
    for (Garde& g : c.gardes) {
        g.nom = g.compte ? compte_designe(compte, g.nom) : compagnon_designe(decide.c_str(), g.nom);
        if (g.nom.empty()) return false;
        if (g.genre != Garde::lien) continue;
        const std::size_t chiffres = g.garde.size() - std::min(g.garde.size(), anciens.size());
        if (chiffres < 1 || chiffres > 10 || g.garde.compare(0, anciens.size(), anciens) != 0 ||
            g.garde.find_first_not_of("0123456789", anciens.size()) != std::string::npos)
            return false;
        g.garde = nom_annulation(decide) + g.garde.substr(anciens.size());
    }
    // A copy lies only beside another account the change wrote.
    const std::vector<std::string> autres = autres_comptes(c, decide);
    return decide == compte || std::find(autres.begin(), autres.end(), compte) != autres.end();
}

// Whether every account that c puts back in place is left an account: its stored header a
// whole account header, and its stored size the end of the entries that header counts, which
// the file now holds (an in-place change only ever added to it). Any other size would cut
// entries the header counts, or leave bytes it does not.
bool remises_admises(const Changement_fait& c) {
    for (const Garde& g : c.gardes) {
        if (!g.compte || g.genre != Garde::en_place) continue;
        const long fin = fin_des_fiches(g.entete);
        if (fin < 0 || g.taille != fin || g.taille > taille_de(g.nom)) return false;
    }
    return true;
}

// An undo left by a stopped program in the companion file beside `compte` (its lock held),
// taken up: finished when it was decided (its deciding account's companion there), dropped
// when it was not. false when it is still pending: an account it needs is held elsewhere, or
// a write failed.
bool reprend_annulation(const std::string& compte) {
    const std::string intention = nom_annulation(compte);
    std::string texte;
    if (!fichier_ordinaire(intention.c_str())) return true;
    // One larger than any this program writes is damaged too.
    const bool lu = lit_fichier(intention.c_str(), texte, TAILLE_MAX_ANNULATION);
    if (!lu && errno != EFBIG) return true;
    Changement_fait c;
    std::string decide;
    // Written by a rename, a companion file is whole: other bytes there are none of ours, nor
    // are names this program does not give, nor an account put back as no account; nothing is
    // put back from such a file.
    if (!lu || !lit_intention(texte, c, decide) || !noms_admis(compte, c, decide) ||
        !remises_admises(c)) {
        gotoxy(1, 14);
        cprintf(CP437("Fichier d'annulation endommagé : écarté, aucun fichier remis"));
        return supprime_fichier(intention.c_str());
    }
    const std::string decision = nom_annulation(decide);
    std::string texte_decision;
    const bool decidee =
        decide == compte || (fichier_ordinaire(decision.c_str()) &&
                             lit_fichier(decision.c_str(), texte_decision, TAILLE_MAX_ANNULATION) &&
                             texte_decision == texte);
    if (!decidee) return supprime_fichier(intention.c_str());
    std::vector<std::string> autres = autres_comptes(c, decide);
    if (decide != compte) autres.push_back(decide);
    std::vector<Verrou> verrous;
    std::string occupe;
    if (!verrouille(autres, verrous, occupe) || !remet_tout(c)) return false;
    for (const std::string& autre : autres_comptes(c, decide))
        if (!retire(nom_annulation(autre))) return false;
    return retire(decision);
}

// The name shown for a change: its operation, and the entry it recorded when only one.
std::string nom_du_changement(const Etat& e, const char* nom) {
    std::string texte = e.nom_donne.empty() ? nom : e.nom_donne;
    if (e.fiches == 1 || (e.fiches > 1 && e.premiere_fiche)) {
        const Fiche& fiche = e.fiches == 1 ? e.derniere : e.premiere;
        char libelle[LONG_LIBELLE + 1];
        std::snprintf(libelle, sizeof libelle, "%.*s", LONG_LIBELLE, fiche.libelle);
        std::string objet = libelle;
        while (!objet.empty() && objet.back() == ' ')
            objet.pop_back();
        texte += " du " + texte_date_longue(fiche.Date_Op) + " " + texte_montant(fiche.montant) +
                 " " + objet;
    } else if (e.fiches > 1) {
        texte += " : " + std::to_string(e.fiches) + CP437(" écritures");
    }
    while (!texte.empty() && texte.back() == ' ')
        texte.pop_back();
    if (texte.size() > LONG_NOM_CHANGEMENT) texte.resize(LONG_NOM_CHANGEMENT);
    return texte;
}

} // namespace

Changement::Changement(const char* nom) {
    Etat& e = etat();
    if (e.ouvert || nom == nullptr) {
        nom_ = nullptr;
        return;
    }
    nom_ = nom;
    e.ouvert = true;
    e.en_cours = Changement_fait{};
    e.fait = false;
    e.fiches = 0;
    e.nom_donne.clear();
    e.impossible = false;
    e.premiere_fiche = false;
}

Changement::~Changement() {
    if (nom_ == nullptr) return;
    Etat& e = etat();
    e.ouvert = false;
    std::vector<Garde> confirmees;
    for (Garde& g : e.en_cours.gardes) {
        if (g.confirmee) {
            g.apres = empreinte(g.nom);
            confirmees.push_back(g);
        } else if (g.genre == Garde::lien) {
            supprime_fichier(g.garde.c_str());
        }
    }
    if (!e.fait || confirmees.empty()) return;
    // Part of it could not be put back: neither can the changes before it, which it may hide.
    if (e.impossible) {
        const std::string compte = e.compte;
        for (const Garde& g : confirmees)
            if (g.genre == Garde::lien) supprime_fichier(g.garde.c_str());
        annulation_oublie();
        e.compte = compte;
        return;
    }
    e.histoire.push_back(Changement_fait{nom_du_changement(e, nom_), confirmees});
}

void annulation_garde_en_place(const char* nom, std::size_t entete, bool compte) {
    Etat& e = etat();
    if (!e.ouvert || e.compte.empty() || e.remise) return;
    const std::string chemin = chemin_systeme(nom);
    if (const Garde* g = garde_de(chemin)) {
        if (g->confirmee) return;
        retire_garde(chemin);
    }
    Garde g;
    g.nom = chemin;
    g.compte = compte;
    if (!fichier_ordinaire(chemin.c_str())) {
        g.genre = Garde::absent;
    } else {
        std::FILE* f = ouvre_fichier(chemin.c_str(), "rb");
        long taille = -1;
        if (f != nullptr) {
            g.entete.resize(entete);
            g.entete.resize(std::fread(&g.entete[0], 1, entete, f));
            taille = taille_fichier(f);
            std::fclose(f);
        }
        if (taille < 0) return impossible();
        g.genre = Garde::en_place;
        g.taille = taille;
        // Bytes past the entries its header counts (what a stopped append left) are none of
        // the account's: it is put back without them, at the end of its entries.
        const long fin = compte ? fin_des_fiches(g.entete) : -1;
        if (fin >= 0 && fin < taille) g.taille = fin;
    }
    e.en_cours.gardes.push_back(g);
}

void annulation_garde_octets(const char* nom, long position, const std::string& avant,
                             bool compte) {
    Etat& e = etat();
    if (!e.ouvert || e.compte.empty() || e.remise) return;
    // One journal writes several places of a file: the first keeps its size and first bytes.
    if (garde_de(chemin_systeme(nom)) == nullptr)
        annulation_garde_en_place(nom, compte ? static_cast<std::size_t>(taille_entete()) : 0,
                                  compte);
    Garde* g = garde_de(chemin_systeme(nom));
    // Replaced earlier in this change, then written in place: its size and check now unknown.
    if (g != nullptr && g->genre == Garde::lien) g->taille_fichier = -2;
    if (g == nullptr || g->genre != Garde::en_place) return;
    // Within the old first bytes kept, past the old size, or kept already: nothing more.
    const long fin_entete = static_cast<long>(g->entete.size());
    if (position < fin_entete || position >= g->taille) return;
    for (const auto& region : g->regions)
        if (region.first == position) return;
    const std::size_t garde =
        std::min(avant.size(), static_cast<std::size_t>(g->taille - position));
    g->regions.emplace_back(position, avant.substr(0, garde));
}

void annulation_garde_remplacement(const char* nom, bool compte, const Action_journal& action) {
    Etat& e = etat();
    if (!e.ouvert || e.compte.empty() || e.remise) return;
    const std::string chemin = chemin_systeme(nom);
    // A journal's replacement holds the check of what it puts in place (never 0: FNV-1a of no
    // byte is not), a removal leaves no file; any other write says nothing of the sizes.
    const bool connu = action.genre == Genre_action::retire || action.controle_apres != 0;
    const auto laisse = [&](Garde& g) {
        g.taille_fichier = !connu                                 ? -2
                           : action.genre == Genre_action::retire ? -1
                                                                  : action.taille_apres;
        g.controle_fichier = action.controle_apres;
    };
    if (Garde* g = garde_de(chemin)) {
        if (!g->confirmee) {
            retire_garde(chemin);
        } else {
            // Replaced again in this change: what it leaves is the new file.
            if (g->genre == Garde::lien) laisse(*g);
            // Written in place earlier in this change: the old file is the one now, cut back
            // to its old size under its old header; kept as a file of its own.
            if (g->genre != Garde::en_place) return;
            std::string octets;
            if (!lit_fichier(chemin.c_str(), octets, TAILLE_MAX_COMPAGNON)) return impossible();
            octets.resize(static_cast<std::size_t>(g->taille));
            octets.replace(0, std::min(g->entete.size(), octets.size()), g->entete);
            for (const auto& [position, anciens] : g->regions)
                octets.replace(static_cast<std::size_t>(position), anciens.size(), anciens);
            const std::string garde = nouveau_nom_garde();
            if (!remplace_fichier(garde.c_str(), octets.data(), octets.size())) return impossible();
            g->genre = Garde::lien;
            g->garde = garde;
            return;
        }
    }
    Garde g;
    g.nom = chemin;
    g.compte = compte;
    if (!fichier_ordinaire(chemin.c_str())) {
        g.genre = Garde::absent;
    } else {
        g.genre = Garde::lien;
        g.garde = nouveau_nom_garde();
        if (!lie_fichier(chemin.c_str(), g.garde.c_str())) return impossible();
        if (connu && action.taille_avant >= 0) {
            g.taille_garde = action.taille_avant;
            g.controle_garde = action.controle_avant;
        }
        laisse(g);
    }
    e.en_cours.gardes.push_back(g);
}

void annulation_fait(const Fiche* fiche) {
    Etat& e = etat();
    if (!e.ouvert) return;
    for (Garde& g : e.en_cours.gardes)
        g.confirmee = true;
    e.fait = true;
    if (fiche != nullptr) {
        if (e.fiches++ == 0) e.premiere = *fiche;
        e.derniere = *fiche;
    }
}

void annulation_abandonne() {
    Etat& e = etat();
    if (!e.ouvert) return;
    e.fait = false;
}

void annulation_nomme(const char* nom, bool premiere_fiche) {
    etat().nom_donne = nom;
    etat().premiere_fiche = premiere_fiche;
}

void annulation_oublie() {
    Etat& e = etat();
    for (const Changement_fait& c : e.histoire)
        oublie_gardes(c);
    e.histoire.clear();
    e.compte.clear();
    e.compteur = 0;
}

void annulation_nouvelle_execution() {
    etat() = Etat{};
}

void annulation_ouverture(const char* nom_fichier) {
    Etat& e = etat();
    const std::string compte = chemin_systeme(nom_fichier);
    if (compte == e.compte) return;
    annulation_oublie();
    e.compte = compte;

    if (!reprend_annulation(compte)) {
        gotoxy(1, 14);
        cprintf(CP437("Annulation inachevée : reprise à la prochaine ouverture du compte"));
        return;
    }
    // Second names left by a run that stopped, and the temporary files (".tmp") of a companion
    // file or of an old state it was writing: with the lock held, no other program writes them.
    const std::size_t separateur = compte.find_last_of('/');
    const std::string dossier =
        separateur == std::string::npos ? "." : compte.substr(0, separateur);
    const std::string prefixe =
        (separateur == std::string::npos ? compte : compte.substr(separateur + 1)) + ".ann";
    const std::string tmp = ".tmp";
    for (const std::string& n : liste_dossier(dossier.c_str())) {
        if (n.size() <= prefixe.size() || n.compare(0, prefixe.size(), prefixe) != 0) continue;
        std::string suite = n.substr(prefixe.size());
        const bool temporaire = suite.size() >= tmp.size() &&
                                suite.compare(suite.size() - tmp.size(), tmp.size(), tmp) == 0;
        if (temporaire) suite.resize(suite.size() - tmp.size());
        if ((temporaire || !suite.empty()) &&
            suite.find_first_not_of("0123456789") == std::string::npos)
            supprime_fichier((dossier + "/" + n).c_str());
    }
}

Reprise_annulation_issue Reprise_annulation(const char* compte) {
    const std::string chemin = chemin_systeme(compte);
    if (!fichier_ordinaire(nom_annulation(chemin).c_str())) return Reprise_annulation_issue::aucune;
    return reprend_annulation(chemin) ? Reprise_annulation_issue::finie
                                      : Reprise_annulation_issue::en_attente;
}

namespace {

// Undo's part at the gate every commit passes, set before the program starts.
const bool crochets_installes = [] {
    installe_crochets_annulation({Reprise_annulation, annulation_garde_octets,
                                  annulation_garde_remplacement, annulation_fait});
    return true;
}();

} // namespace

int annulations_possibles() {
    return static_cast<int>(etat().histoire.size());
}

namespace {

// A file name as the screens show it: with the PC's backslash, as it is stored.
std::string nom_affiche(std::string nom) {
    for (char& c : nom)
        if (c == '/') c = '\\';
    return nom;
}

} // namespace

void annulation(pctxt contexte) {
    Etat& e = etat();
    eff_esp_trav();
    gotoxy(1, LIGNE_QUESTION);
    if (e.histoire.empty() || e.compte != chemin_systeme(contexte->nom_fichier)) {
        cprintf(CP437("Rien à annuler depuis l'ouverture du compte"));
        return;
    }
    // A change with its files left half written is completed first; while it cannot be, the
    // files are not what the history knows.
    if (Reprise_intention(contexte->nom_fichier) == -1) {
        cprintf(CP437("Annulation impossible : un changement reste à terminer"));
        return;
    }
    const Changement_fait& dernier = e.histoire.back();
    const std::string question = "Annuler : " + dernier.nom + " (O/N) ";
    const int reponse = question_oui_non(LIGNE_QUESTION, question.c_str(), "N");
    eff_esp_trav();
    if (reponse != 1) return;
    gotoxy(1, LIGNE_QUESTION);
    for (const Garde& g : dernier.gardes)
        if (!meme_empreinte(g.apres, empreinte(g.nom))) {
            cprintf(CP437("Annulation impossible : %.50s a changé"), nom_affiche(g.nom).c_str());
            const std::string compte = e.compte;
            annulation_oublie();
            e.compte = compte;
            return;
        }
    std::string occupe;
    switch (annule_changement(dernier, occupe)) {
    case Issue_annulation::faite:
        break;
    case Issue_annulation::compte_occupe:
        cprintf("Annulation impossible : %.40s est ouvert ailleurs", nom_affiche(occupe).c_str());
        return;
    case Issue_annulation::non_faite:
        cprintf(CP437("Annulation non faite : écriture impossible"));
        return;
    case Issue_annulation::echec:
        // Decided: it is finished before anything else changes the account.
        e.histoire.pop_back();
        cprintf(CP437("Annulation inachevée : écriture impossible"));
        gotoxy(1, LIGNE_MESSAGE);
        cprintf("Elle sera finie avant tout autre changement du compte");
        return;
    }
    const std::string nom = dernier.nom;
    e.histoire.pop_back();
    Lecture_entete(contexte->nom_fichier, *contexte);
    // The view may be shorter: none of its old lines left.
    eff_esp_fich();
    gotoxy(1, LIGNE_QUESTION);
    cprintf(CP437("Annulé : %s"), nom.c_str());
}
