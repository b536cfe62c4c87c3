// RECHERCHE, and the finding of one entry that MARQUAGE and MODIFICATION begin with: a
// criterion, a value, the matching entries offered from the newest one; then the account view
// browsed around the entry found.
#include "part1.h"

#include "aide.h"
#include "code.h"
#include "console.h"
#include "cp437.h"
#include "fct_base.h"
#include "libelle.h"
#include "lignes.h"
#include "menus.h"
#include "questions.h"
#include "saisie.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// The criteria, by their place in the menu; each but the label compares one field of the entry
// byte for byte with the same field of the pattern.
enum { PAR_NUMERO, PAR_DATE, PAR_TYPE, PAR_MONTANT, PAR_CODE, PAR_OBJET, NB_CRITERES };

struct Critere {
    char libelle[20];
    std::size_t debut;    // offset of the field in the entry
    std::size_t longueur; // its bytes
};

const Critere pm[NB_CRITERES] = {
    {"N. D'ENREGISTREMENT", 0, 0},
    {"DATE               ", offsetof(Fiche, Date_Op), sizeof(TDate)},
    {"TYPE DE PAIEMENT   ", offsetof(Fiche, mode_paiement), sizeof(Mode_Paiement)},
    {"CREDIT/DEBIT       ", offsetof(Fiche, montant), sizeof(TMontant)},
    {"CODE COMPTA.       ", offsetof(Fiche, code), LONG_CODE + 1},
    {"OBJET              ", offsetof(Fiche, libelle), LONG_LIBELLE + 1},
};

constexpr const char* NON_TROUVEE = CP437("Donnée non trouvée");
const char ILLISIBLE[] = "Lecture impossible dans le fichier";

using namespace lignes::recherche;

// Every entry number of a full account (32766) fits.
constexpr int LONG_NUMERO = 5;

// The criterion menu, opened on c, the criterion chosen last; false on Esc.
bool choisit_critere(int& c) {
    gotoxy(1, LIGNE_QUESTION);
    cprintf("Choisissez le moyen d'identification");
    static const char* const libelles[NB_CRITERES] = {pm[0].libelle, pm[1].libelle, pm[2].libelle,
                                                      pm[3].libelle, pm[4].libelle, pm[5].libelle};
    for (;;) {
        c = (c % NB_CRITERES + NB_CRITERES) % NB_CRITERES;
        dessine_grille(libelles, NB_CRITERES, NB_CRITERES / 2, 20, 17, c);
        switch (getkey()) {
        case key::enter:
            return true;
        case key::esc:
            return false;
        // Left and Right go round the first five, OBJET coming after CODE COMPTA. by Right.
        case key::left:
            c = c == PAR_OBJET ? PAR_CODE : (c + PAR_OBJET - 1) % PAR_OBJET;
            break;
        case key::right:
            c = c + 1 < NB_CRITERES ? c + 1 : 0;
            break;
        // The other line, same column: TYPE DE PAIEMENT and OBJET stay where they are.
        case key::up:
        case key::down:
        case key::space:
            if (c < PAR_TYPE)
                c += 3;
            else if (c == PAR_MONTANT || c == PAR_CODE)
                c -= 3;
            break;
        default:
            break;
        }
    }
}

void annonce(const char* texte) {
    eff_esp_trav();
    cprintf("%s", texte);
}

} // namespace

int offre_fiche(const Fiche& fiche, int numero) {
    eff_esp_trav();
    char ligne[LONG_LIGNE_FICHE + 1];
    formatte_fiche(fiche, ligne, numero);
    gotoxy(1, LIGNE_QUESTION);
    cprintf("%s", ligne);
    return question_oui_non(17, "Est-ce la bonne fiche (O/N) ", "N");
}

namespace {

// Criterion 0: the entry taken by its number. A number other than the one offered (the last
// entry) may hold the offered text typed into: the entry is shown and confirmed first.
int par_numero(pctxt contexte, Fiche& fiche) {
    char defaut[16];
    std::snprintf(defaut, sizeof defaut, "%-*i", LONG_NUMERO, contexte->suivant - 1);
    char reponse[LONG_NUMERO + 1];
    for (;;) {
        eff_esp_trav();
        int numero;
        for (;;) {
            gotoxy(1, LIGNE_QUESTION);
            cprintf("%s ", pm[PAR_NUMERO].libelle);
            Saisie_clavier(0, LONG_NUMERO, reponse, defaut, 0);
            if (reponse[0] == 27) {
                eff_esp_trav();
                return -1;
            }
            numero = static_cast<int>(std::strtol(reponse, nullptr, 10));
            // A number that is no entry is said, then asked again.
            if (numero >= 1 && numero < contexte->suivant) break;
            efface_ligne(LIGNE_MESSAGE);
            if (contexte->suivant > 1)
                cprintf(CP437("Numéro de fiche de 1 à %i"), contexte->suivant - 1);
            else
                cprintf("Aucune fiche dans ce compte : Echap pour revenir");
        }
        efface_ligne(LIGNE_MESSAGE);
        if (!Lecture_ligne_entiere(contexte->nom_fichier, numero, fiche)) {
            annonce(ILLISIBLE);
            return -1;
        }
        if (numero == contexte->suivant - 1) return numero;
        const int reponse_fiche = offre_fiche(fiche, numero);
        if (reponse_fiche == 1) return numero;
        if (reponse_fiche == -1) return -1;
    }
}

} // namespace

bool saisit_montant_cherche(TMontant& modele) {
    eff_esp_trav();
    gotoxy(1, LIGNE_QUESTION);
    cprintf(CP437("(C)rédit ou (D)ébit ?"));
    // One code at a time: an extended key counts by its scan code.
    int touche;
    do
        touche = getch();
    while (touche != 27 && touche != 'C' && touche != 'c' && touche != 'D' && touche != 'd');
    if (touche == 27) return false;
    const bool credit = touche == 'C' || touche == 'c';
    eff_esp_trav();
    char tampon[LONG_MONTANT + 1];
    TMontant montant;
    const TMontant zero(0, 0);
    for (;;) {
        if (Saisie_montant(LIGNE_QUESTION, credit ? QUESTION_CREDIT : QUESTION_DEBIT, nullptr,
                           LIGNE_MESSAGE, tampon, montant) != Reponse::donnee)
            return false;
        // The amount is turned to its side only when it is not on it already: -2147483648.99
        // is a debit as typed, and has no opposite that fits, so it is no credit.
        if (credit ? montant >= zero : montant <= zero) break;
        if (montant.Francs != std::numeric_limits<std::int32_t>::min()) {
            montant = -montant;
            break;
        }
        efface_ligne(LIGNE_MESSAGE);
        cprintf("%s", MONTANT_TROP_GRAND);
    }
    modele = montant;
    return true;
}

bool saisit_objet_cherche(std::string& cherche) {
    eff_esp_trav();
    char reponse[LONG_LIBELLE + 1];
    do {
        gotoxy(1, LIGNE_QUESTION);
        cprintf("Objet ");
        const int longueur = Saisie_clavier(0, LONG_LIBELLE, reponse, nullptr, 0);
        if (reponse[0] == 27) return false;
        cherche = forme_comparee(reponse, static_cast<std::size_t>(longueur));
    } while (cherche.empty());
    return true;
}

namespace {

// The value of criterion c into its field of the pattern; false when the user gave up.
bool saisit_valeur(pctxt contexte, int c, Fiche& fiche_ex) {
    switch (c) {
    case PAR_DATE:
        eff_esp_trav();
        return Saisie_date(contexte, fiche_ex.Date_Op, 0) == 0;
    case PAR_TYPE:
        return Mode_paiement(contexte, fiche_ex.mode_paiement, contexte->again, 1) != -1;
    case PAR_MONTANT:
        return saisit_montant_cherche(fiche_ex.montant);
    default: {
        eff_esp_trav();
        gotoxy(1, LIGNE_QUESTION);
        cprintf("Code compta. ");
        const int longueur = Saisie_clavier(0, LONG_CODE, fiche_ex.code, nullptr, 0);
        if (fiche_ex.code[0] == 27) return false;
        normalise_code(fiche_ex.code, longueur);
        return true;
    }
    }
}

// The entries from the newest down to rang_max (at least entry 1), read a block at a time,
// each block the file's only open; those `convient` takes are offered.
template <class Convient>
int parcours(pctxt contexte, Convient convient, int marquee_ok, Fiche& fiche) {
    const int premier = std::max(static_cast<int>(contexte->rang_max), 1);
    std::vector<Fiche> bloc(Lecteur_fiches::FICHES_PAR_BLOC);
    int illisibles = 0;
    int debut;
    for (int fin = contexte->suivant - 1; fin >= premier; fin = debut - 1) {
        debut = std::max(premier, fin - Lecteur_fiches::FICHES_PAR_BLOC + 1);
        const int voulues = fin - debut + 1;
        // Entries past the end of a file shorter than its header says are passed over.
        const int lues = Lecture_bloc(contexte->nom_fichier, debut, voulues, bloc.data());
        illisibles += voulues - lues;
        for (int i = debut + lues - 1; i >= debut; --i) {
            const Fiche& lue = bloc[static_cast<std::size_t>(i - debut)];
            if (!convient(lue)) continue;
            if (marquee_ok != 0 && est_marquee(lue)) continue;
            const int reponse = offre_fiche(lue, i);
            if (reponse == 1) {
                fiche = lue;
                return i;
            }
            if (reponse == -1) return -1;
        }
    }
    eff_esp_trav();
    if (illisibles > 0)
        cprintf("%s (%i fiches illisibles)", NON_TROUVEE, illisibles);
    else
        cprintf("%s", NON_TROUVEE);
    return -1;
}

} // namespace

int Recherche_ligne(pctxt contexte, Fiche& fiche, int marquee_ok) {
    // The criterion chosen last, shared by the three callers for the whole run.
    static int c = PAR_NUMERO;
    const Aide_courante aide(Page_aide::recherche);
    if (contexte->again == 0 && !choisit_critere(c)) {
        eff_esp_trav();
        return -1;
    }
    efface_ligne(17);
    efface_ligne(18);
    if (c == PAR_NUMERO) return par_numero(contexte, fiche);
    if (c == PAR_OBJET) {
        std::string cherche;
        if (!saisit_objet_cherche(cherche)) {
            eff_esp_trav();
            return -1;
        }
        return parcours(
            contexte,
            [&](const Fiche& lue) {
                return libelle_contient(lue.libelle, sizeof lue.libelle, cherche);
            },
            marquee_ok, fiche);
    }

    Fiche fiche_ex{};
    if (!saisit_valeur(contexte, c, fiche_ex)) {
        eff_esp_trav();
        return -1;
    }
    const Critere& critere = pm[c];
    const unsigned char* modele = reinterpret_cast<const unsigned char*>(&fiche_ex) + critere.debut;
    return parcours(
        contexte,
        [&](const Fiche& lue) {
            return std::memcmp(reinterpret_cast<const unsigned char*>(&lue) + critere.debut, modele,
                               critere.longueur) == 0;
        },
        marquee_ok, fiche);
}

void recherche(pctxt contexte) {
    eff_esp_trav();
    Fiche fiche{};
    const int n = Recherche_ligne(contexte, fiche, 0);
    if (n != -1) parcourt_compte(contexte, n);
}

void parcourt_compte(pctxt contexte, int n) {
    eff_esp_trav();
    const int dernier = contexte->suivant - 1;
    for (;;) {
        eff_esp_fich();
        if (n < LIGNES_VUE)
            Affiche_compte(contexte->nom_fichier, 1, n, LIGNE_TROUVEE + 1 - n);
        else
            Affiche_compte(contexte->nom_fichier, n - LIGNES_VUE + 1, n, 2);
        switch (getkey()) {
        case key::esc:
            return;
        case key::space:
        case key::pgdn:
            n = std::min(n + LIGNES_VUE, dernier);
            break;
        case key::pgup:
            n = std::max(n - LIGNES_VUE, 1);
            break;
        case key::up:
            if (n > 1) --n;
            break;
        case key::down:
            if (n < dernier) ++n;
            break;
        case key::home:
            n = dernier >= LIGNES_VUE ? LIGNES_VUE : dernier;
            break;
        case key::end:
            n = dernier;
            break;
        default:
            break;
        }
    }
}
