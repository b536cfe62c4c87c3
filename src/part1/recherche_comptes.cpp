// R in COMPTES: a label text or an amount looked for in every account of the folder, as
// RECHERCHE's OBJET and CREDIT/DEBIT criteria look for them in one; the matches listed newest
// first, twelve a page, with their account. Enter opens the account of the one chosen, and the
// entry is offered there as RECHERCHE offers it, once the account is open.
#include "part1.h"

#include "aide.h"
#include "console.h"
#include "cp437.h"
#include "fct_base.h"
#include "fichiers.h"
#include "libelle.h"
#include "lignes.h"
#include "menus.h"
#include "somme.h"
#include "textes.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace lignes::recherche_comptes;

// Columns of a line, from 1: the file name, the date, the label, the amount right-aligned.
constexpr int LONG_NOM_AFFICHE = 12;
constexpr std::size_t COLONNE_DATE = 15;
constexpr std::size_t COLONNE_OBJET = 26;

const char TITRES[] = "  FICHIER      DATE       OBJET         "
                      "                                 MONTANT";
static_assert(sizeof TITRES == CONSOLE_COLONNES + 1, "the titles fill line 1");

// What is looked for: a label text (in the form labels are compared in) or an amount.
struct Critere {
    bool par_objet = true;
    std::string objet;
    TMontant montant;
};

struct Trouvee {
    std::size_t compte; // in the names given
    int numero;
    Fiche fiche;
};

// The entry chosen, waiting for its account to be open.
struct Fiche_attendue {
    bool attendue = false;
    std::string nom;
    int numero = 0;
    Fiche fiche{};
};

Fiche_attendue& fiche_attendue() {
    static Fiche_attendue attendue;
    return attendue;
}

// The criterion asked on the work area; false on Esc.
bool demande_critere(Critere& critere) {
    eff_esp_trav();
    gotoxy(1, LIGNE_AIDE);
    cprintf("Rechercher dans tous les comptes : (O)bjet ou (M)ontant ?");
    int touche;
    do
        touche = getch();
    while (touche != 27 && touche != 'O' && touche != 'o' && touche != 'M' && touche != 'm');
    if (touche == 27) return false;
    critere.par_objet = touche == 'O' || touche == 'o';
    return critere.par_objet ? saisit_objet_cherche(critere.objet)
                             : saisit_montant_cherche(critere.montant);
}

bool convient(const Critere& critere, const Fiche& fiche) {
    if (critere.par_objet)
        return libelle_contient(fiche.libelle, sizeof fiche.libelle, critere.objet);
    return std::memcmp(&fiche.montant, &critere.montant, sizeof fiche.montant) == 0;
}

// The matches of every account, newest first; at the same date in the order of the accounts,
// the latest entry first. Each file is read a block at a time; one that is no account, or
// entries past its end, are passed over.
std::vector<Trouvee> cherche(const std::vector<std::string>& noms, const Critere& critere) {
    std::vector<Trouvee> trouvees;
    for (std::size_t c = 0; c < noms.size(); ++c) {
        ctxt entete{};
        if (Lecture_entete(noms[c].c_str(), entete) != 0) continue;
        Lecteur_fiches lecteur(noms[c].c_str());
        for (int numero = 1; numero < entete.suivant; ++numero) {
            const Fiche* fiche = lecteur.fiche(numero);
            if (fiche == nullptr) break;
            if (convient(critere, *fiche)) trouvees.push_back({c, numero, *fiche});
        }
    }
    std::stable_sort(trouvees.begin(), trouvees.end(), [](const Trouvee& a, const Trouvee& b) {
        if (a.fiche.Date_Op.Julian() != b.fiche.Date_Op.Julian())
            return a.fiche.Date_Op.Julian() > b.fiche.Date_Op.Julian();
        if (a.compte != b.compte) return a.compte < b.compte;
        return a.numero > b.numero;
    });
    return trouvees;
}

// The 80 columns of one match.
std::string ligne_trouvee(const std::vector<std::string>& noms, const Trouvee& t) {
    std::string ligne(CONSOLE_COLONNES, ' ');
    std::string nom = nom_sans_dossier(noms[t.compte].c_str());
    if (nom.size() > static_cast<std::size_t>(LONG_NOM_AFFICHE))
        nom = nom.substr(0, LONG_NOM_AFFICHE - 1) + "~";
    ligne.replace(2, nom.size(), nom);
    const TDate& date = t.fiche.Date_Op;
    ligne.replace(COLONNE_DATE, 10,
                  !date.IsValid() || date.Year() > 9999 ? "--/--/----" : texte_date_longue(date));
    const std::size_t longueur = strnlen(t.fiche.libelle, LONG_LIBELLE);
    ligne.replace(COLONNE_OBJET, longueur, t.fiche.libelle, longueur);
    const std::string montant = texte_centimes(en_centimes(t.fiche.montant));
    ligne.replace(ligne.size() - montant.size(), montant.size(), montant);
    return ligne;
}

void affiche(const std::vector<std::string>& noms, const std::vector<Trouvee>& trouvees,
             std::size_t comptes, int choisie) {
    const int nombre = static_cast<int>(trouvees.size());
    const int page = choisie / LIGNES_PAGE;
    dessine_page_liste(TITRES, nombre, choisie, [&noms, &trouvees](int rang) {
        return ligne_trouvee(noms, trouvees[static_cast<std::size_t>(rang)]);
    });
    efface_ligne(LIGNE_RESUME);
    cprintf(CP437("  %i opération%s trouvée%s dans %i compte%s"), nombre, nombre > 1 ? "s" : "",
            nombre > 1 ? "s" : "", static_cast<int>(comptes), comptes > 1 ? "s" : "");
    efface_ligne(LIGNE_AIDE);
    cprintf(CP437("Page %i/%i  Entrée : ouvrir le compte sur cette fiche  Echap : retour"),
            page + 1, (nombre + LIGNES_PAGE - 1) / LIGNES_PAGE);
    efface_ligne(LIGNE_AIDE + 1);
}

// The entry waiting found again in its account: at its number, or, should the opening have
// moved it (a recurring operation recorded before it), wherever its bytes stand, the latest
// first. 0 when it is no longer there.
int retrouve(const char* nom, const Fiche_attendue& attendue) {
    ctxt entete{};
    if (Lecture_entete(nom, entete) != 0) return 0;
    Fiche fiche{};
    if (attendue.numero < entete.suivant && Lecture_ligne_entiere(nom, attendue.numero, fiche) &&
        std::memcmp(&fiche, &attendue.fiche, sizeof fiche) == 0)
        return attendue.numero;
    Lecteur_fiches lecteur(nom, true);
    for (int numero = entete.suivant - 1; numero >= 1; --numero) {
        const Fiche* lue = lecteur.fiche(numero);
        if (lue == nullptr) return 0;
        if (std::memcmp(lue, &attendue.fiche, sizeof *lue) == 0) return numero;
    }
    return 0;
}

} // namespace

int recherche_comptes(pctxt contexte, Verrou* verrou, const std::vector<std::string>& noms) {
    const Aide_courante aide(Page_aide::recherche_comptes);
    Critere critere;
    if (!demande_critere(critere)) {
        eff_esp_trav();
        return -1;
    }
    eff_esp_trav();
    const std::vector<Trouvee> trouvees = cherche(noms, critere);
    if (trouvees.empty()) {
        gotoxy(1, LIGNE_MESSAGE);
        cprintf(CP437("Donnée non trouvée dans les comptes"));
        return -1;
    }
    std::vector<bool> avec(noms.size(), false);
    for (const Trouvee& t : trouvees)
        avec[t.compte] = true;
    const std::size_t comptes =
        static_cast<std::size_t>(std::count(avec.begin(), avec.end(), true));
    const int derniere = static_cast<int>(trouvees.size()) - 1;
    int choisie = 0;
    for (;;) {
        affiche(noms, trouvees, comptes, choisie);
        const int touche = getkey();
        if (touche != key::up && touche != key::down) efface_ligne(LIGNE_MESSAGE);
        if (deplace_dans_liste(touche, derniere, LIGNES_PAGE, choisie)) continue;
        switch (touche) {
        case key::esc:
            eff_esp_trav();
            return -1;
        case key::enter: {
            const Trouvee& t = trouvees[static_cast<std::size_t>(choisie)];
            const std::string& nom = noms[t.compte];
            const bool courant = meme_fichier(nom.c_str(), contexte->nom_fichier);
            if (!courant && choisit_compte(contexte, nom.c_str(), verrou) != Compte_choisi::fait)
                break;
            fiche_attendue() = {true, courant ? std::string(contexte->nom_fichier) : nom, t.numero,
                                t.fiche};
            eff_esp_trav();
            eff_esp_fich();
            return courant ? 0 : 1;
        }
        default:
            break;
        }
    }
}

bool offre_fiche_trouvee(pctxt contexte) {
    Fiche_attendue& attendue = fiche_attendue();
    if (!attendue.attendue) return false;
    attendue.attendue = false;
    if (!meme_fichier(attendue.nom.c_str(), contexte->nom_fichier)) return false;
    const int numero = retrouve(contexte->nom_fichier, attendue);
    eff_esp_trav();
    if (numero == 0) {
        gotoxy(1, LIGNE_MESSAGE);
        cprintf(CP437("Fiche introuvable : le compte a changé"));
        return true;
    }
    if (offre_fiche(attendue.fiche, numero) == 1) parcourt_compte(contexte, numero);
    return true;
}
