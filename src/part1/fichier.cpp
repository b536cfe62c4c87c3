// Naming the account file: at the first start (nouveau_fichier) and through FICHIER
// (change_fichier). A typed name is completed, the file created when missing, and the
// pointer file "fichier" made to name it.
#include "part1.h"

#include "aide.h"
#include "auto_op.h"
#include "console.h"
#include "cp437.h"
#include "fct_base.h"
#include "fct_base/journal_compte.h"
#include "fichiers.h"
#include "intention.h"
#include "lignes.h"
#include "messages.h"
#include "questions.h"
#include "rapprochement.h"
#include "saisie.h"
#include "sauvegarde.h"
#include "textes.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using namespace lignes::fichier;

constexpr const char* QUESTION_REEL = CP437("Solde réel du compte au ");
constexpr char CREATION_IMPOSSIBLE[] = "Création impossible du fichier %.49s";

constexpr int LONG_NOM_NOUVEAU = 73;

// Completes a typed name in place: ".cpt" when it has no extension, the account folder in
// front when it has no backslash. -1, nom unchanged, when the result would pass LONG_NOM.
int complete_nom(char* nom) {
    const std::size_t longueur = std::strlen(nom);
    bool extension = false;
    for (std::size_t i = longueur; i >= 1; --i) {
        if (nom[i] == '.') {
            extension = true;
            break;
        }
        if (nom[i] == '\\') break;
    }
    const bool chemin = std::strchr(nom, '\\') != nullptr;
    const std::size_t complet = longueur + (extension ? 0 : std::strlen(EXTENSION_COMPTE)) +
                                (chemin ? 0 : std::strlen(PREFIXE_COMPTES));
    if (complet > static_cast<std::size_t>(LONG_NOM)) return -1;
    if (!extension) std::snprintf(nom + longueur, LONG_NOM + 1 - longueur, "%s", EXTENSION_COMPTE);
    return chemin ? 0 : Ajoute_Path(nom);
}

void annonce_nom_trop_long(int ligne) {
    efface_ligne(ligne);
    cprintf(CP437(NOM_FICHIER_TROP_LONG), LONG_NOM);
}

// The pointer file holds the name as one word: a name with a space could never be read back.
void annonce_espace(int ligne) {
    efface_ligne(ligne);
    cprintf("Pas d'espace dans un nom de fichier");
}

// The folder of `nom` (a part before a backslash) that is a file: no account can be in it.
// Empty when there is none.
std::string dossier_qui_est_un_fichier(const char* nom) {
    std::string chemin;
    for (const char* c = nom; *c != '\0'; ++c) {
        if (*c == '\\' && !chemin.empty() && fichier_ordinaire(chemin.c_str())) return chemin;
        chemin.push_back(*c);
    }
    return std::string();
}

void annonce_dossier_fichier(int ligne, const std::string& dossier) {
    efface_ligne(ligne);
    cprintf(CP437("\"%.20s\" est un fichier, non un dossier : aucun compte ne peut y être"),
            dossier.c_str());
}

// What the file named is, in one read: 0 an account, -1 none (it cannot be opened), -2 a file
// that is not an account.
int nature(const char* nom) {
    ctxt entete{};
    return Lecture_entete(nom, entete);
}

// The pointer file holds the name and a PC line end, replaced whole or not at all.
bool ecrit_fichier_pointeur(const char* nom) {
    const std::string ligne = std::string(nom) + "\r\n";
    return remplace_fichier(FICHIER_POINTEUR, ligne.data(), ligne.size());
}

// The account is not chosen: said on the last line of the work area, as a failed creation.
void pointeur_impossible() {
    eff_esp_trav();
    gotoxy(1, LIGNE_MESSAGE);
    cprintf("Ecriture impossible du fichier \"%s\" : compte non choisi", FICHIER_POINTEUR);
}

int abandon_creation() {
    eff_esp_trav();
    return -1;
}

// The text of an answer without the blanks around it.
std::string sans_blancs_autour(const char* texte) {
    std::string t(texte);
    const std::size_t debut = t.find_first_not_of(' ');
    if (debut == std::string::npos) return std::string();
    return t.substr(debut, t.find_last_not_of(' ') - debut + 1);
}

// Whether `reponse` is text typed in front of the offered text, which it still ends with:
// "1100" typed before "1000" reads 11001000.
bool tape_devant(const char* reponse, const char* offert) {
    const std::string r = sans_blancs_autour(reponse);
    const std::string o = sans_blancs_autour(offert);
    return !o.empty() && r.size() > o.size() && r.compare(r.size() - o.size(), o.size(), o) == 0;
}

// The year line of the creation date as the date entry left it, after a message took it.
void remet_annee(const TDate& date) {
    efface_ligne(LIGNE_ANNEE);
    cprintf(CP437("Année (4 caract. max.) %s%.4u"), FLECHE_SAISIE, date.Year());
}

// Said on the last line of the work area, where the name asked again leaves it visible.
int creation_impossible(const char* nom) {
    eff_esp_trav();
    gotoxy(1, LIGNE_MESSAGE);
    cprintf(CP437(CREATION_IMPOSSIBLE), nom);
    return -2;
}

// The lock of the account `nom` into `nouveau`, unless there is no lock to keep or `verrou`
// holds that account already.
Verrou::Prise verrouille(const char* nom, const Verrou* verrou, Verrou& nouveau) {
    if (verrou == nullptr || verrou->est_celui_de(nom)) return Verrou::Prise::prise;
    return verrouille_compte(nom, nouveau);
}

} // namespace

Verrou::Prise verrouille_compte(const char* nom_fichier, Verrou& verrou) {
    const Verrou::Prise prise = verrou.prend(nom_fichier);
    if (prise != Verrou::Prise::prise) return prise;
    char aut[LONG_NOM + 1];
    char rap[LONG_NOM + 1];
    std::string compagnons[] = {nom_intention(nom_fichier), "", ""};
    if (derive_Nom_auto(nom_fichier, aut) == 0) compagnons[1] = aut;
    if (nom_compagnon(nom_fichier, rap) == 0) compagnons[2] = rap;
    // The account's changes are written to its ".aut" and ".rap" too: through a link they would
    // reach a file elsewhere, so such an account is not opened.
    if (est_un_lien(compagnons[1].c_str()) || est_un_lien(compagnons[2].c_str())) {
        verrou.rend();
        return Verrou::Prise::lien;
    }
    // What a stop left at the temporary names of the account's companions (files, or links):
    // with the lock held, no other program is writing them.
    for (const std::string& compagnon : compagnons)
        if (!compagnon.empty()) (void)retire_restant((compagnon + ".tmp").c_str());
    return prise;
}

void annonce_compte_verrouille(int ligne, Verrou::Prise prise) {
    efface_ligne(ligne);
    if (prise == Verrou::Prise::occupee)
        cprintf(CP437("Compte utilisé par un autre programme : choisissez un autre fichier"));
    else if (prise == Verrou::Prise::lien)
        cprintf(CP437("Compte refusé : lui, son .aut ou son .rap est un lien symbolique"));
    else
        cprintf("Verrou impossible pour ce compte : choisissez un autre fichier");
}

void annonce_pas_un_compte(int ligne) {
    efface_ligne(ligne);
    cprintf(CP437("Fichier trop court ou endommagé : ce n'est pas un compte"));
}

int creation_fichier(const char* nom) {
    ctxt Contexte{};
    char solde[LONG_MONTANT + 1];
    char solde2[LONG_MONTANT + 1];

    eff_esp_trav();
    gotoxy(1, LIGNE_NUMERO);
    cprintf(CP437("Numéro de compte (%i caract. max.)"), LONG_NUMERO_COMPTE);
    Saisie_clavier(0, LONG_NUMERO_COMPTE, Contexte.numero_compte, nullptr, 0);
    if (Contexte.numero_compte[0] == 27) return abandon_creation();

    if (Saisie_date(nullptr, Contexte.date_creation, 0) != 0) return abandon_creation();
    const std::string date = texte_date(Contexte.date_creation);

    // A balance whose text does not parse is announced on the year's line and asked again; the
    // year comes back there once the balance is read.
    const std::string question_banque = "Solde banque du compte au " + date;
    if (Saisie_montant(LIGNE_SOLDE_BANQUE, question_banque.c_str(), nullptr, LIGNE_ANNEE, solde,
                       Contexte.solde_banque) != Reponse::donnee)
        return abandon_creation();
    remet_annee(Contexte.date_creation);
    Contexte.solde_banque_init = Contexte.solde_banque;

    // The real balance offers the bank one: text typed in front of it is shown as the amount
    // it gives and confirmed first, N asking again.
    const std::string question_reel = QUESTION_REEL + date;
    for (;;) {
        if (Saisie_montant(LIGNE_SOLDE_REEL, question_reel.c_str(), solde, LIGNE_ANNEE, solde2,
                           Contexte.solde_reel) != Reponse::donnee)
            return abandon_creation();
        if (!tape_devant(solde2, solde)) break;
        const std::string question = "Nouveau solde : " + texte_montant(Contexte.solde_reel) +
                                     "  Est-ce le bon montant (O/N) ";
        const int confirme = question_oui_non(LIGNE_CONFIRMATION, question.c_str(), "N");
        remet_annee(Contexte.date_creation);
        if (confirme == -1) return abandon_creation();
        if (confirme == 1) break;
    }
    remet_annee(Contexte.date_creation);
    Contexte.solde_reel_init = Contexte.solde_reel;

    Contexte.suivant = 1;
    Contexte.rang_max = 0;
    Contexte.date_sys = Contexte.date_creation;
    Contexte.num_chq = 0;

    // A file in the account folder needs the folder. The file is made whole or not at all, so
    // that no name ever points to a part of one.
    if (std::strncmp(nom, PREFIXE_COMPTES, std::strlen(PREFIXE_COMPTES)) == 0)
        cree_dossier(DOSSIER_COMPTES);
    Action_journal creation;
    creation.genre = Genre_action::remplace;
    porte_ecriture(creation, nom, false);
    if (!remplace_fichier(nom, &Contexte, static_cast<std::size_t>(taille_entete()))) {
        remplacement_manque(nom);
        return creation_impossible(nom);
    }
    return 0;
}

void nouveau_fichier(Verrou* verrou) {
    char nom[LONG_NOM + 1];
    const Aide_courante aide(Page_aide::fichier);
    eff_esp_trav();
    // A file that cannot be made, or named in the pointer file, is said and the name asked
    // again; Esc ends.
    for (;;) {
        // A long name runs on over the next line: what a refused one left there goes.
        efface_ligne(LIGNE_SUITE_NOM_DEPART);
        gotoxy(1, LIGNE_NOM_DEPART);
        cprintf("Nom du fichier ");
        Saisie_clavier(0, LONG_NOM_NOUVEAU, nom, nullptr, 0);
        if (nom[0] == 27) {
            eff_esp_trav();
            return;
        }
        if (std::strchr(nom, ' ') != nullptr) {
            annonce_espace(LIGNE_REFUS_DEPART);
            continue;
        }
        if (complete_nom(nom) != 0) {
            annonce_nom_trop_long(LIGNE_REFUS_DEPART);
            continue;
        }
        const int trouve = nature(nom);
        if (trouve == -2) {
            annonce_pas_un_compte(LIGNE_REFUS_DEPART);
            continue;
        }
        const std::string dossier = trouve == -1 ? dossier_qui_est_un_fichier(nom) : "";
        if (!dossier.empty()) {
            annonce_dossier_fichier(LIGNE_REFUS_DEPART, dossier);
            continue;
        }
        if (trouve == -1) {
            const int cree = creation_fichier(nom);
            if (cree == -1) return;
            if (cree != 0) continue;
        }
        Verrou nouveau;
        const Verrou::Prise prise = verrouille(nom, verrou, nouveau);
        if (prise != Verrou::Prise::prise) {
            annonce_compte_verrouille(LIGNE_REFUS_DEPART, prise);
            continue;
        }
        if (ecrit_fichier_pointeur(nom)) {
            if (verrou != nullptr && nouveau.tenu()) *verrou = std::move(nouveau);
            break;
        }
        pointeur_impossible();
    }
    eff_esp_trav();
    gotoxy(1, LIGNE_RESULTAT_DEPART);
    cprintf("INITIALISATION EFFECTUE");
}

Fichier_change change_fichier(pctxt contexte, Verrou* verrou) {
    char nom[LONG_NOM + 1];
    char Reponse[2];
    const Aide_courante aide(Page_aide::fichier);
    eff_esp_trav();
    for (;;) {
        efface_ligne(LIGNE_AIDE);
        cprintf(CP437("Alt-Entrée : corriger ce compte   F9 : clôturer un exercice"));
        efface_ligne(LIGNE_SUITE_NOM);
        gotoxy(1, LIGNE_NOM);
        cprintf("Nom du fichier ");
        const int saisie = Saisie_clavier(0, LONG_NOM, nom, contexte->nom_fichier, 2);
        if (saisie == -1 || saisie == -2) {
            // Only the account this program holds is corrected: the one offered at a start
            // refused by its lock is another program's, which would write its header over it.
            if (verrou != nullptr && !verrou->est_celui_de(contexte->nom_fichier)) {
                Verrou essai;
                const Verrou::Prise prise = verrouille(contexte->nom_fichier, verrou, essai);
                efface_ligne(LIGNE_CREER);
                if (prise != Verrou::Prise::prise)
                    annonce_compte_verrouille(LIGNE_REFUS, prise);
                else {
                    efface_ligne(LIGNE_REFUS);
                    cprintf(CP437("Compte non ouvert : Entrée l'ouvre, puis FICHIER et Alt-Entrée "
                                  "le corrigent"));
                }
                continue;
            }
            if (saisie == -2) {
                if (cloture(contexte) != 0) continue;
                return Fichier_change::cloture;
            }
            // A file that is no account cannot be corrected: the name is asked again.
            if (corrige_compte(contexte) == Correction::pas_un_compte) continue;
            return Fichier_change::corrige;
        }
        if (nom[0] == 27) {
            eff_esp_trav();
            return Fichier_change::abandon;
        }
        if (std::strchr(nom, ' ') != nullptr) {
            efface_ligne(LIGNE_CREER);
            annonce_espace(LIGNE_REFUS);
            continue;
        }
        if (complete_nom(nom) != 0) {
            efface_ligne(LIGNE_CREER);
            annonce_nom_trop_long(LIGNE_REFUS);
            continue;
        }
        const int trouve = nature(nom);
        if (trouve == -2) {
            efface_ligne(LIGNE_CREER);
            annonce_pas_un_compte(LIGNE_REFUS);
            continue;
        }
        const std::string dossier = trouve == -1 ? dossier_qui_est_un_fichier(nom) : "";
        if (!dossier.empty()) {
            efface_ligne(LIGNE_CREER);
            annonce_dossier_fichier(LIGNE_REFUS, dossier);
            continue;
        }
        if (trouve == -1) {
            efface_ligne(LIGNE_REFUS);
            cprintf("Fichier non existant");
            gotoxy(1, LIGNE_CREER);
            cprintf("Voulez-vous le creer ? ");
            Saisie_clavier(0, 1, Reponse, "N", 0);
            if ((Reponse[0] != 'o' && Reponse[0] != 'O') || creation_fichier(nom) != 0) continue;
        }
        if (choisit_compte(contexte, nom, verrou) == Compte_choisi::fait)
            return Fichier_change::choisi;
    }
}

Compte_choisi choisit_compte(pctxt contexte, const char* nom, Verrou* verrou) {
    // The pointer file holds one word: a name with a blank would be read back cut at it.
    if (std::strchr(nom, ' ') != nullptr) {
        annonce_espace(LIGNE_MESSAGE);
        return Compte_choisi::nom_avec_blanc;
    }
    // Locked before the pointer file names it; the lock of the account left goes once it is.
    Verrou nouveau;
    const Verrou::Prise prise = verrouille(nom, verrou, nouveau);
    if (prise != Verrou::Prise::prise) {
        annonce_compte_verrouille(LIGNE_MESSAGE, prise);
        return Compte_choisi::occupe;
    }
    if (!ecrit_fichier_pointeur(nom)) {
        pointeur_impossible();
        return Compte_choisi::pointeur_non_ecrit;
    }
    if (verrou != nullptr && nouveau.tenu()) *verrou = std::move(nouveau);
    std::snprintf(contexte->nom_fichier, sizeof contexte->nom_fichier, "%s", nom);
    eff_esp_trav();
    eff_esp_fich();
    return Compte_choisi::fait;
}
