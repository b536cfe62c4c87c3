// OP. AUTO.: the recurring operations of the current account listed in the file area, with
// a menu in the work area to add, change and delete them. Every change replaces the whole
// ".aut" file at once; the list on screen is always what the file holds.
#include "auto_op.h"

#include "aide.h"
#include "annulation.h"
#include "code.h"
#include "console.h"
#include "cp437.h"
#include "fct_base.h"
#include "intention.h"
#include "lignes.h"
#include "menus.h"
#include "questions.h"
#include "saisie.h"
#include "textes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

enum Action { AJOUT, MODIFICATION, SUPPRESSION, RETOUR_MENU, NB_ACTIONS };
const char* const actions[NB_ACTIONS] = {"AJOUT       ", "MODIFICATION", "SUPPRESSION ",
                                         "RETOUR MENU "};

enum Champ { FREQUENCE, DATE, TYPE, OBJET, CREDIT, DEBIT, CODE, RETOUR, NB_CHAMPS };
const char* const champs[NB_CHAMPS] = {"FREQUENCE       ", "DATE SUIVANTE   ", "TYPE DE PAIEMENT",
                                       "OBJET           ", "CREDIT          ", "DEBIT           ",
                                       "CODE COMPTA.    ", "RETOUR MENU     "};

using namespace lignes::op_auto;

constexpr int FREQUENCE_MAX = 999, LONG_FREQUENCE = 3, LONG_NUMERO = 5;

constexpr const char* QUESTION_FREQUENCE =
    CP437("Fréquence en mois (1 mensuelle, 3 trimestrielle, 12 annuelle) ");
constexpr const char* FREQUENCE_INCORRECTE =
    CP437("Fréquence incorrecte : un nombre de mois de 1 à 999");
constexpr const char* NON_ECRIT = CP437("Erreur d'écriture : opérations automatiques inchangées");
constexpr const char* AUCUNE = CP437("Aucune opération automatique");

struct Editeur {
    pctxt contexte;
    std::vector<Op_Auto> ops;
    int premier; // index of the first record shown
};

// The 80 columns of record `numero` in the list: the columns of the title bar.
std::string ligne_op(const Op_Auto& op, int numero) {
    const Fiche& fiche = op.Fiche_auto;
    char texte[160];
    std::snprintf(texte, sizeof texte, "%4d %-10s %4d %-8.8s %-25.25s %s %-9.9s", numero,
                  texte_date_longue(op.Date_Suivant).c_str(), op.Frequence,
                  mode2str(fiche.mode_paiement), fiche.libelle,
                  texte_montant_aligne(fiche.montant).c_str(), fiche.code);
    return std::string(texte).substr(0, CONSOLE_COLONNES);
}

std::string barre_titres() {
    char texte[96];
    std::snprintf(texte, sizeof texte, "%4s %-10s %4s %-8s %-25s %14s %-9s", "No", "PROCHAINE",
                  "MOIS", "TYPE", "OBJET", "MONTANT", "CODE");
    return texte;
}

void affiche_liste(const Editeur& e) {
    ligne_en_surbrillance(LIGNE_BARRE, barre_titres().c_str());
    const int nombre = static_cast<int>(e.ops.size());
    for (int i = 0; i < LIGNES_LISTE; ++i) {
        efface_ligne(PREMIERE_LIGNE + i);
        const int rang = e.premier + i;
        if (rang < nombre) cprintf("%s", ligne_op(e.ops[rang], rang + 1).c_str());
    }
    efface_ligne(LIGNE_INFO);
    if (nombre == 0)
        cprintf("%s", AUCUNE);
    else
        cprintf(CP437("Opérations %i à %i sur %i%s"), e.premier + 1,
                std::min(e.premier + LIGNES_LISTE, nombre), nombre,
                nombre > LIGNES_LISTE ? " (PgUp, PgDn)" : "");
}

// The list moved so that record `rang` shows.
void montre(Editeur& e, int rang) {
    if (rang < e.premier || rang >= e.premier + LIGNES_LISTE)
        e.premier = rang / LIGNES_LISTE * LIGNES_LISTE;
}

// The whole file written from ops; when that fails ops goes back to `avant`, what the file
// still holds, and the failure is said.
bool enregistre(Editeur& e, const std::vector<Op_Auto>& avant) {
    if (Ecriture_op_auto(e.contexte->Nom_auto, e.ops)) {
        annulation_nomme("OP. AUTO.");
        return true;
    }
    e.ops = avant;
    e.premier = 0;
    ecrit_sur_ligne(LIGNE_MESSAGE, NON_ECRIT);
    return false;
}

// A number of months of 1 to 999 asked at column 1 of `ligne`, again until it is one; false
// on Esc.
bool saisie_frequence(int ligne, const char* question, std::int16_t& frequence,
                      const char* val_defaut) {
    bool annonce = false;
    for (;;) {
        gotoxy(1, ligne);
        cprintf("%s", question);
        char reponse[LONG_FREQUENCE + 1];
        Saisie_clavier(0, LONG_FREQUENCE, reponse, val_defaut, 0);
        if (reponse[0] == 27) return false;
        char* fin = nullptr;
        const long valeur = std::strtol(reponse, &fin, 10);
        if (fin != reponse && *fin == '\0' && valeur >= 1 && valeur <= FREQUENCE_MAX) {
            if (annonce) efface_ligne(LIGNE_MESSAGE);
            frequence = static_cast<std::int16_t>(valeur);
            return true;
        }
        ecrit_sur_ligne(LIGNE_MESSAGE, FREQUENCE_INCORRECTE);
        annonce = true;
    }
}

// An accounting code of the codes file asked at column 1 of `ligne`, into code (10 bytes),
// until the codes file holds it; false on Esc.
bool saisie_code(pctxt contexte, int ligne, const char* question, char* code,
                 const char* val_defaut) {
    return question_code(*contexte, ligne, question, val_defaut, code,
                         [] { ecrit_sur_ligne(LIGNE_MESSAGE, CODE_INCORRECT); });
}

// Debit (true) or credit, chosen on line 19; -1 on Esc.
int choisit_sens() {
    static const char* const sens[2] = {"DEBIT   ", "CREDIT  "};
    int c = 0;
    const bool choisi = menu_grille(sens, 2, 2, 10, LIGNE_SENS, c) == key::enter;
    efface_ligne(LIGNE_SENS);
    return choisi ? c : -1;
}

// Asks a debit (zero or less) or a credit (zero or more) until it can be one; false on Esc
// (or on an empty answer where `actuel` is offered).
bool saisie_sens(int ligne, const char* question, const char* actuel, bool debit,
                 TMontant& montant) {
    for (;;) {
        char tampon[LONG_MONTANT + 1];
        if (Saisie_montant(ligne, question, actuel, LIGNE_MESSAGE, tampon, montant) !=
            Reponse::donnee)
            return false;
        if (dans_le_sens(montant, debit)) return true;
        ecrit_sur_ligne(LIGNE_MESSAGE, MONTANT_TROP_GRAND);
    }
}

bool abandon() {
    eff_esp_trav();
    return false;
}

// The questions of a new record, asked as DEBIT and CREDIT ask theirs; false on Esc.
bool nouvelle_op(pctxt contexte, Op_Auto& op) {
    eff_esp_trav();
    if (!saisie_frequence(LIGNE_QUESTION, QUESTION_FREQUENCE, op.Frequence, nullptr))
        return abandon();
    eff_esp_trav();
    gotoxy(1, LIGNE_DATE);
    cprintf(CP437("Date de la première opération"));
    TDate premiere;
    if (Saisie_date(nullptr, premiere, 0) != 0) return abandon();
    op.Date_Suivant = premiere;
    op.Fiche_auto.Date_Op = premiere; // the day the schedule keeps
    eff_esp_trav();
    gotoxy(1, LIGNE_DATE);
    cprintf(CP437("Tous les %i mois à partir du %s"), op.Frequence,
            texte_date_longue(premiere).c_str());

    Fiche& fiche = op.Fiche_auto;
    if (Mode_paiement(contexte, fiche.mode_paiement, 0, 0) == -1) return abandon();
    gotoxy(1, LIGNE_TYPE);
    cprintf("%s", mode2str(fiche.mode_paiement));

    char question_objet[32];
    std::snprintf(question_objet, sizeof question_objet, "Objet (%i Caracts. max.)", LONG_LIBELLE);
    // A new record's label is all zero bytes: an empty answer leaves it so.
    if (question_libelle(LIGNE_OBJET, question_objet, nullptr, fiche.libelle) == Reponse::echap)
        return abandon();

    const int sens = choisit_sens();
    if (sens < 0) return abandon();
    if (!saisie_sens(LIGNE_MONTANT, sens == 0 ? QUESTION_DEBIT : QUESTION_CREDIT, nullptr,
                     sens == 0, fiche.montant))
        return abandon();

    if (!saisie_code(contexte, LIGNE_CODE, QUESTION_CODE, fiche.code, nullptr)) return abandon();
    fiche.Date_Marquage = date_non_marquee();
    eff_esp_trav();
    return true;
}

void ajoute_op(Editeur& e) {
    if (e.ops.size() >= static_cast<std::size_t>(MAX_OP_AUTO)) {
        ecrit_sur_ligne(LIGNE_MESSAGE, "Plus de place disponible");
        return;
    }
    Op_Auto op;
    if (!nouvelle_op(e.contexte, op)) return;
    const std::vector<Op_Auto> avant = e.ops;
    e.ops.push_back(op);
    if (enregistre(e, avant)) montre(e, static_cast<int>(e.ops.size()) - 1);
}

// The number of an existing record asked on line 17; its index, or -1 on Esc.
int choisit_numero(const Editeur& e, const char* verbe) {
    eff_esp_trav();
    const int nombre = static_cast<int>(e.ops.size());
    if (nombre == 0) {
        ecrit_sur_ligne(LIGNE_MESSAGE, AUCUNE);
        return -1;
    }
    for (;;) {
        gotoxy(1, LIGNE_QUESTION);
        cprintf(CP437("N° de l'opération à %s (1 à %i) "), verbe, nombre);
        char reponse[LONG_NUMERO + 1];
        Saisie_clavier(0, LONG_NUMERO, reponse, nullptr, 0);
        if (reponse[0] == 27) {
            eff_esp_trav();
            return -1;
        }
        char* fin = nullptr;
        const long numero = std::strtol(reponse, &fin, 10);
        if (fin != reponse && *fin == '\0' && numero >= 1 && numero <= nombre) {
            eff_esp_trav();
            return static_cast<int>(numero) - 1;
        }
        ecrit_sur_ligne(LIGNE_MESSAGE, CP437("Numéro incorrect"));
    }
}

void affiche_operation(const Op_Auto& op, int rang) {
    ligne_en_surbrillance(LIGNE_OPERATION, ligne_op(op, rang + 1).c_str());
}

// A field action begins: the record on line 20, the current value on line 16.
void debut_champ(const Op_Auto& op, int rang, const std::string& valeur) {
    entete_champ(ligne_op(op, rang + 1).c_str(), valeur);
}

// One field of the working copy `op` changed; Esc leaves it as it was.
void change_champ(pctxt contexte, Op_Auto& op, int rang, int champ) {
    Fiche& fiche = op.Fiche_auto;
    char question[24];
    std::snprintf(question, sizeof question, "%s ", champs[champ]);
    switch (champ) {
    case FREQUENCE: {
        char defaut[8];
        std::snprintf(defaut, sizeof defaut, "%i", op.Frequence);
        debut_champ(op, rang, defaut);
        std::int16_t frequence = op.Frequence;
        if (saisie_frequence(LIGNE_CHAMP, question, frequence,
                             op.Frequence >= 1 && op.Frequence <= FREQUENCE_MAX ? defaut : nullptr))
            op.Frequence = frequence;
        break;
    }
    case DATE: {
        debut_champ(op, rang, texte_date_longue(op.Date_Suivant));
        // The date entry offers the record's date, and leaves the working date as it was.
        ctxt reference{};
        reference.date_sys = op.Date_Suivant.IsValid() ? op.Date_Suivant : TDate();
        TDate date;
        // A new date gives the schedule its day; the same one keeps the day it had.
        if (Saisie_date(&reference, date, 0) == 0 && date != op.Date_Suivant) {
            op.Date_Suivant = date;
            fiche.Date_Op = date;
        }
        break;
    }
    case TYPE: {
        debut_champ(op, rang, mode2str(fiche.mode_paiement));
        Mode_Paiement mode = fiche.mode_paiement;
        if (Mode_paiement(contexte, mode, 0, 0) != -1) fiche.mode_paiement = mode;
        break;
    }
    case OBJET: {
        char actuel[LONG_LIBELLE + 1];
        std::snprintf(actuel, sizeof actuel, "%.*s", LONG_LIBELLE, fiche.libelle);
        debut_champ(op, rang, actuel);
        question_libelle(LIGNE_CHAMP, question, actuel, fiche.libelle);
        break;
    }
    case CREDIT:
    case DEBIT: {
        const std::string actuel = texte_montant_aligne(fiche.montant);
        debut_champ(op, rang, actuel);
        TMontant montant;
        if (saisie_sens(LIGNE_CHAMP, question, actuel.c_str(), champ == DEBIT, montant))
            fiche.montant = montant;
        break;
    }
    case CODE: {
        char actuel[LONG_CODE + 1];
        std::snprintf(actuel, sizeof actuel, "%.*s", LONG_CODE, fiche.code);
        debut_champ(op, rang, actuel);
        saisie_code(contexte, LIGNE_CHAMP, question, fiche.code, actuel);
        break;
    }
    default:
        break;
    }
}

// Record `rang` changed field by field on a working copy, written at RETOUR MENU; Esc on the
// field menu drops every change.
void change_op(Editeur& e) {
    const int rang = choisit_numero(e, "modifier");
    if (rang < 0) return;
    montre(e, rang);
    affiche_liste(e);
    Op_Auto op = e.ops[static_cast<std::size_t>(rang)];
    int c = FREQUENCE;
    for (;;) {
        eff_esp_trav();
        if (menu_champs(ligne_op(op, rang + 1).c_str(), champs, NB_CHAMPS, c) != key::enter) {
            eff_esp_trav();
            return;
        }
        if (c == RETOUR) break;
        change_champ(e.contexte, op, rang, c);
        c = RETOUR;
    }
    eff_esp_trav();
    const std::vector<Op_Auto> avant = e.ops;
    e.ops[static_cast<std::size_t>(rang)] = op;
    enregistre(e, avant);
}

// One key of an O/N answer; a key without a character counts as 0.
int reponse_oui_non() {
    for (;;) {
        const int touche = getkey();
        if (touche == 'o' || touche == 'O') return 1;
        if (touche == 'n' || touche == 'N' || touche == key::esc) return 0;
    }
}

void supprime_op(Editeur& e) {
    const int rang = choisit_numero(e, "supprimer");
    if (rang < 0) return;
    montre(e, rang);
    affiche_liste(e);
    affiche_operation(e.ops[static_cast<std::size_t>(rang)], rang);
    gotoxy(1, LIGNE_QUESTION);
    cprintf(CP437("Supprimer cette opération (O/N) ?"));
    const bool oui = reponse_oui_non() == 1;
    eff_esp_trav();
    if (!oui) return;
    const std::vector<Op_Auto> avant = e.ops;
    e.ops.erase(e.ops.begin() + rang);
    if (enregistre(e, avant))
        e.premier = std::min(e.premier, std::max(0, static_cast<int>(e.ops.size()) - 1) /
                                            LIGNES_LISTE * LIGNES_LISTE);
}

// A reason the editor cannot run, left on screen until a key is pressed.
void refuse(const char* raison) {
    eff_esp_trav();
    ecrit_sur_ligne(LIGNE_QUESTION, raison);
    ecrit_sur_ligne(LIGNE_QUESTION + 1, "Appuyez sur une touche");
    getkey();
    eff_esp_trav();
}

} // namespace

void edite_op_auto(pctxt contexte) {
    const Aide_courante aide(Page_aide::op_auto);
    if (contexte->Nom_auto[0] == '\0') {
        refuse(CP437("Pas d'opérations automatiques pour ce compte : nom de fichier trop long"));
        return;
    }
    // A stopped update of the recurring operations is completed first: the file read here
    // then holds the dates that update advanced, and no later write can undo them.
    if (Reprise_intention(contexte->nom_fichier) == -1) {
        refuse(CP437(
            "Fichier .aut non écrit par la dernière mise à jour : opérations non modifiables"));
        return;
    }
    Editeur e{contexte, {}, 0};
    if (Lecture_op_auto(contexte->Nom_auto, e.ops) == -2) {
        refuse(CP437("Trop d'opérations automatiques (32767 au plus) : fichier non modifiable"));
        return;
    }
    eff_esp_trav();
    int c = AJOUT;
    for (;;) {
        affiche_liste(e);
        const int nombre = static_cast<int>(e.ops.size());
        int touche = 0;
        for (;;) {
            c = (c + NB_ACTIONS) % NB_ACTIONS;
            dessine_grille(actions, NB_ACTIONS, NB_ACTIONS, 20, LIGNE_MENU, c);
            touche = getkey();
            if (touche == key::left) --c;
            if (touche == key::right) ++c;
            if (touche == key::enter || touche == key::esc || touche == key::pgup ||
                touche == key::pgdn || touche == key::home || touche == key::end)
                break;
        }
        if (touche == key::esc || (touche == key::enter && c == RETOUR_MENU)) break;
        if (touche == key::pgup) e.premier = std::max(0, e.premier - LIGNES_LISTE);
        if (touche == key::pgdn && e.premier + LIGNES_LISTE < nombre) e.premier += LIGNES_LISTE;
        if (touche == key::home) e.premier = 0;
        if (touche == key::end) e.premier = std::max(0, nombre - 1) / LIGNES_LISTE * LIGNES_LISTE;
        if (touche != key::enter) continue;
        if (c == AJOUT) ajoute_op(e);
        if (c == MODIFICATION) change_op(e);
        if (c == SUPPRESSION) supprime_op(e);
    }
    eff_esp_trav();
    eff_esp_fich();
}
