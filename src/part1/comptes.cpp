// COMPTES (F8): every account of the account folder on one screen, with its number, its count
// of entries, the date of its last entry and both balances, the current account first, and
// the totals of both balances. Each file is read by its header and its size only, and the date
// of its last entry, in one open. Enter makes the chosen account the current one, V records a
// transfer to it, R looks for an entry in every account, P prints the table.
#include "part1.h"

#include "console.h"
#include "cp437.h"
#include "fct_base.h"
#include "fichiers.h"
#include "lignes.h"
#include "menus.h"
#include "messages.h"
#include "printer.h"
#include "somme.h"
#include "textes.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace lignes::comptes;

// Columns of a line, from 1: the mark of the current account, the file name, the account
// number, the entries, the date of the last one, then both balances right-aligned.
constexpr int LONG_NOM_AFFICHE = 12;
constexpr int FIN_BANQUE = 62;
constexpr int FIN_REEL = CONSOLE_COLONNES;

const char TITRES[] = "  FICHIER      COMPTE No   FICHES DERNIERE        SOLDE BANQUE"
                      "        SOLDE REEL";
static_assert(sizeof TITRES == CONSOLE_COLONNES + 1, "the titles fill line 1");
const char TRAIT[] = "- ------------ ------------ ----- ---------- -----------------"
                     " -----------------";
static_assert(sizeof TRAIT == CONSOLE_COLONNES + 1, "the rule stands under every column");

struct Compte_liste {
    std::string nom;     // as the program names it: "compte\ABC.cpt"
    std::string affiche; // the file name alone
    int etat = -1;       // 0 an account, -1 it cannot be read, -2 it is no account
    ctxt entete{};
    TDate derniere;
    bool courant = false;
};

bool extension_compte(const std::string& nom) {
    const std::size_t n = sizeof EXTENSION_COMPTE - 1;
    return nom.size() > n &&
           egal_sans_casse(std::string_view(nom).substr(nom.size() - n), EXTENSION_COMPTE);
}

Compte_liste lit_compte(const std::string& nom, bool courant) {
    Compte_liste compte;
    compte.nom = nom;
    compte.affiche = nom_sans_dossier(nom.c_str());
    compte.courant = courant;
    compte.etat = Lecture_entete(nom.c_str(), compte.entete, compte.derniere);
    return compte;
}

// The current account, then every other file of the account folder whose extension is ".cpt"
// in any letter case, in byte order.
std::vector<Compte_liste> lit_comptes(const ctxt& contexte) {
    std::vector<Compte_liste> comptes;
    comptes.push_back(lit_compte(contexte.nom_fichier, true));
    for (const std::string& fichier : liste_dossier(DOSSIER_COMPTES)) {
        if (!extension_compte(fichier)) continue;
        const std::string nom = PREFIXE_COMPTES + fichier;
        if (!fichier_ordinaire(nom.c_str()) || meme_fichier(nom.c_str(), contexte.nom_fichier))
            continue;
        comptes.push_back(lit_compte(nom, false));
    }
    return comptes;
}

// A damaged date is shown so, never past its column.
std::string date_ou_tirets(const TDate& date) {
    return !date.IsValid() || date.Year() > 9999 ? "--/--/----" : texte_date_longue(date);
}

// `texte` into `ligne` so that it ends at column `fin`.
void place_a_droite(std::string& ligne, const std::string& texte, int fin) {
    const std::size_t debut = static_cast<std::size_t>(fin) - texte.size();
    ligne.replace(debut, texte.size(), texte);
}

// The 80 columns of one account.
std::string ligne_compte(const Compte_liste& compte) {
    std::string ligne(CONSOLE_COLONNES, ' ');
    if (compte.courant) ligne[0] = '*';
    std::string nom = compte.affiche;
    if (nom.size() > static_cast<std::size_t>(LONG_NOM_AFFICHE))
        nom = nom.substr(0, LONG_NOM_AFFICHE - 1) + "~";
    ligne.replace(2, nom.size(), nom);
    if (compte.etat != 0) {
        const std::string raison =
            compte.etat == -2 ? CP437("endommagé : ce n'est pas un compte") : "illisible";
        ligne.replace(15, raison.size(), raison);
        return ligne;
    }
    const ctxt& e = compte.entete;
    const std::string numero(e.numero_compte, strnlen(e.numero_compte, LONG_NUMERO_COMPTE));
    ligne.replace(15, numero.size(), numero);
    const int fiches = e.suivant - 1;
    place_a_droite(ligne, std::to_string(fiches), 33);
    if (fiches > 0) ligne.replace(34, 10, date_ou_tirets(compte.derniere));
    place_a_droite(ligne, texte_centimes(en_centimes(e.solde_banque)), FIN_BANQUE);
    place_a_droite(ligne, texte_centimes(en_centimes(e.solde_reel)), FIN_REEL);
    return ligne;
}

// The totals of both balances over the accounts, exact in 64 bits: an account adds at most
// 2^31 francs, so a folder would need some 40 million accounts to reach the limit. Each total
// takes the width it needs; the real one ends at the last column, the bank one at its column
// unless the real one needs its room.
std::string ligne_totaux(const std::vector<Compte_liste>& comptes) {
    std::int64_t banque = 0;
    std::int64_t reel = 0;
    int nombre = 0;
    int endommages = 0;
    for (const Compte_liste& compte : comptes) {
        if (compte.etat != 0) {
            ++endommages;
            continue;
        }
        ++nombre;
        banque += en_centimes(compte.entete.solde_banque);
        reel += en_centimes(compte.entete.solde_reel);
    }
    std::string ligne(CONSOLE_COLONNES, ' ');
    char libelle[48];
    const int n =
        endommages == 0
            ? std::snprintf(libelle, sizeof libelle, "TOTAL : %i compte%s", nombre,
                            nombre > 1 ? "s" : "")
            : std::snprintf(libelle, sizeof libelle, "TOTAL : %i compte%s, %i illisible%s", nombre,
                            nombre > 1 ? "s" : "", endommages, endommages > 1 ? "s" : "");
    ligne.replace(2, static_cast<std::size_t>(n), libelle);
    const std::string texte_reel = texte_centimes(reel);
    const std::string texte_banque = texte_centimes(banque);
    place_a_droite(ligne, texte_reel, FIN_REEL);
    const int debut_reel = FIN_REEL - static_cast<int>(texte_reel.size());
    place_a_droite(ligne, texte_banque, std::min(FIN_BANQUE, debut_reel - 1));
    return ligne;
}

std::string sans_blancs_finaux(std::string ligne) {
    ligne.erase(ligne.find_last_not_of(' ') + 1);
    return ligne;
}

void message(const char* texte) {
    efface_ligne(LIGNE_MESSAGE);
    cprintf("%s", texte);
}

// The table on the printer device, the date of the account's working day in its title.
void imprime(const ctxt& contexte, const std::vector<Compte_liste>& comptes) {
    std::FILE* imprimante = ouvre_imprimante();
    if (imprimante == nullptr) return message("Imprimante non disponible");
    std::string texte = "\r\nCOMPTES LE : " + date_ou_tirets(contexte.date_sys) + "\r\n\r\n";
    texte += sans_blancs_finaux(TITRES) + "\r\n" + TRAIT + "\r\n";
    for (const Compte_liste& compte : comptes)
        texte += sans_blancs_finaux(ligne_compte(compte)) + "\r\n";
    texte += std::string(TRAIT) + "\r\n" + sans_blancs_finaux(ligne_totaux(comptes)) + "\r\n";
    const bool ecrit = ecrit_imprimante(imprimante, texte.data(), texte.size());
    if (!ferme_imprimante(imprimante) || !ecrit) return message("Erreur d'impression");
    message(IMPRESSION_TERMINEE);
}

// Whether the account of the line can be chosen or credited; why not said on line 21. A name
// longer than the program keeps would be cut short: another file, unlocked, would be used.
bool utilisable(const Compte_liste& compte) {
    const bool nom_trop_long = compte.nom.size() > static_cast<std::size_t>(LONG_NOM);
    if (compte.etat == -2)
        annonce_pas_un_compte(LIGNE_MESSAGE);
    else if (compte.etat != 0)
        message("Lecture impossible du fichier");
    else if (nom_trop_long) {
        efface_ligne(LIGNE_MESSAGE);
        cprintf(CP437(NOM_FICHIER_TROP_LONG), LONG_NOM);
    }
    return compte.etat == 0 && !nom_trop_long;
}

void affiche(const std::vector<Compte_liste>& comptes, int choisi) {
    const int nombre = static_cast<int>(comptes.size());
    const int page = choisi / LIGNES_PAGE;
    const int pages = (nombre + LIGNES_PAGE - 1) / LIGNES_PAGE;
    dessine_page_liste(TITRES, nombre, choisi, [&comptes](int rang) {
        return ligne_compte(comptes[static_cast<std::size_t>(rang)]);
    });
    efface_ligne(LIGNE_TOTAUX);
    cputs_n(ligne_totaux(comptes).data(), CONSOLE_COLONNES);
    efface_ligne(LIGNE_AIDE);
    cprintf(CP437("Page %i/%i  Entrée : choisir  V : virement  P : imprimer  Echap : retour"),
            page + 1, pages);
    efface_ligne(LIGNE_AIDE + 1);
    cprintf("R : rechercher dans tous les comptes");
}

// The accounts R searches: those that can be read, in the order of the table.
std::vector<std::string> comptes_lisibles(const std::vector<Compte_liste>& comptes) {
    std::vector<std::string> noms;
    for (const Compte_liste& compte : comptes)
        if (compte.etat == 0 && compte.nom.size() <= static_cast<std::size_t>(LONG_NOM))
            noms.push_back(compte.nom);
    return noms;
}

} // namespace

std::string nom_sans_dossier(const char* chemin) {
    const char* fin = std::strrchr(chemin, '\\');
    const char* barre = std::strrchr(chemin, '/');
    if (barre != nullptr && (fin == nullptr || barre > fin)) fin = barre;
    return fin == nullptr ? chemin : fin + 1;
}

int comptes(pctxt contexte, Verrou* verrou) {
    std::vector<Compte_liste> liste = lit_comptes(*contexte);
    int choisi = 0;
    eff_esp_trav();
    for (;;) {
        const int dernier = static_cast<int>(liste.size()) - 1;
        affiche(liste, choisi);
        const int touche = getkey();
        const Compte_liste& compte = liste[static_cast<std::size_t>(choisi)];
        if (touche != key::up && touche != key::down) efface_ligne(LIGNE_MESSAGE);
        if (deplace_dans_liste(touche, dernier, LIGNES_PAGE, choisi)) continue;
        switch (touche) {
        case key::esc:
            eff_esp_trav();
            eff_esp_fich();
            return 0;
        case key::enter:
            if (utilisable(compte) &&
                choisit_compte(contexte, compte.nom.c_str(), verrou) == Compte_choisi::fait)
                return 1;
            break;
        case 'v':
        case 'V':
            if (utilisable(compte)) {
                const std::string autre = compte.nom;
                const int fait = virement(contexte, autre.c_str());
                if (fait == 1) {
                    eff_esp_fich();
                    return 1;
                }
                if (fait == 0) affiche_soldes(*contexte);
                liste = lit_comptes(*contexte);
                choisi = std::min(choisi, static_cast<int>(liste.size()) - 1);
            }
            break;
        case 'p':
        case 'P':
            imprime(*contexte, liste);
            break;
        case 'r':
        case 'R': {
            const int ouvert = recherche_comptes(contexte, verrou, comptes_lisibles(liste));
            if (ouvert >= 0) return ouvert;
            break;
        }
        default:
            break;
        }
    }
}
