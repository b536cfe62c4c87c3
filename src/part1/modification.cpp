// MODIFICATION: a small menu leading to the change of one entry or to the codes editor. An
// entry is changed field by field on a working copy, with the corrections the changes make to
// both balances; RETOUR MENU records it in date order with them, Esc on the field menu drops
// them all.
#include "part1.h"

#include "annulation.h"
#include "auto_op.h"
#include "code.h"
#include "console.h"
#include "cp437.h"
#include "fct_base.h"
#include "lignes.h"
#include "menus.h"
#include "questions.h"
#include "saisie.h"
#include "somme.h"
#include "textes.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace {

constexpr int NB_CHOIX = 3;
const char* const choix[NB_CHOIX] = {"DONNEE TALVINE", "CODES COMPTA. ", "OP. AUTO.     "};
// What Enter does on each entry of the menu.
void (*const actions[NB_CHOIX])(pctxt) = {modification_ligne, edite_code, edite_op_auto};

enum Champ { DATE, TYPE, OBJET, CREDIT, DEBIT, CODE, MARQUAGE, RETOUR_MENU, NB_CHAMPS };
const char* const champs[NB_CHAMPS] = {"DATE            ", "TYPE DE PAIEMENT", "OBJET           ",
                                       "CREDIT          ", "DEBIT           ", "CODE COMPTA.    ",
                                       "MARQUAGE        ", "RETOUR MENU     "};

constexpr const char* NON_ENREGISTREE =
    CP437("Modification non enregistrée : écriture impossible dans le fichier");
constexpr const char* MONTANT_HORS_LIMITE =
    CP437("Montant refusé : un solde dépasserait sa limite");
constexpr const char* SOLDES_HORS_LIMITE =
    CP437("Modification refusée : un solde dépasserait sa limite");

using namespace lignes::modification;

// One modification: the working copy, and the corrections still to apply to the balances, in
// centimes: wide enough that no correction is ever cut.
struct Modification {
    pctxt contexte;
    int num_enr;
    Fiche fiche;
    std::int64_t modif_solde_reel;
    std::int64_t modif_solde_banque;
    bool marquee_confirmee = false; // a change of the marked entry was said wanted
};

// `solde` corrected by `correction` centimes, when that is still an amount.
bool solde_corrige(const TMontant& solde, std::int64_t correction, TMontant& corrige) {
    const std::int64_t centimes = en_centimes(solde) + correction;
    if (centimes / 100 > std::numeric_limits<std::int32_t>::max() ||
        centimes / 100 < std::numeric_limits<std::int32_t>::min())
        return false;
    corrige = TMontant(static_cast<std::int32_t>(centimes / 100), static_cast<int>(centimes % 100));
    return true;
}

// Whether both balances can take the corrections of m with `reel` and `banque` centimes more.
bool soldes_possibles(const Modification& m, std::int64_t reel, std::int64_t banque) {
    TMontant corrige;
    return solde_corrige(m.contexte->solde_reel, m.modif_solde_reel + reel, corrige) &&
           solde_corrige(m.contexte->solde_banque, m.modif_solde_banque + banque, corrige);
}

// The working copy's entry line.
std::string texte_fiche(const Modification& m) {
    char ligne[LONG_LIGNE_FICHE + 1];
    formatte_fiche(m.fiche, ligne, m.num_enr);
    return ligne;
}

// What the field menu was left with.
enum class Sortie { champ, echap, suppression };

// The field menu until Enter (the field in c), Esc or Del (the entry to be deleted).
Sortie menu_champs(const Modification& m, int& c) {
    const int touche = ::menu_champs(
        texte_fiche(m).c_str(), champs, NB_CHAMPS, c,
        [&m] {
            gotoxy(1, LIGNE_MESSAGE);
            cprintf("Suppr : supprimer cette fiche");
            affiche_date_systeme(m.contexte->date_sys);
        },
        true);
    if (touche == key::enter) return Sortie::champ;
    return touche == key::esc ? Sortie::echap : Sortie::suppression;
}

// What every field action shows first: the entry, and the field's value highlighted.
void entete_champ(const Modification& m, const std::string& valeur) {
    ::entete_champ(texte_fiche(m).c_str(), valeur);
}

// The question of a field: its name in the menu and a blank.
std::string question_champ(Champ champ) {
    return std::string(champs[champ]) + " ";
}

// The header of a text field of at most `longueur` bytes, `valeur` (its record's bytes, ended
// by a null only when shorter) copied into `actuel` (longueur + 1 bytes); its question.
std::string entete_texte(const Modification& m, Champ champ, const char* valeur, int longueur,
                         char* actuel) {
    std::snprintf(actuel, static_cast<std::size_t>(longueur) + 1, "%.*s", longueur, valeur);
    entete_champ(m, actuel);
    return question_champ(champ);
}

void change_type(Modification& m) {
    char valeur[16];
    std::snprintf(valeur, sizeof valeur, "%.8s", mode2str(m.fiche.mode_paiement));
    entete_champ(m, valeur);
    // A copy: Esc at the cheque number leaves the payment mode as it was.
    Mode_Paiement mode = m.fiche.mode_paiement;
    const int saisie_cheque = m.fiche.montant <= TMontant(0, 0) ? 1 : 0;
    if (Mode_paiement(m.contexte, mode, 0, saisie_cheque) != -1) m.fiche.mode_paiement = mode;
}

void change_objet(Modification& m) {
    char actuel[LONG_LIBELLE + 1];
    const std::string question = entete_texte(m, OBJET, m.fiche.libelle, LONG_LIBELLE, actuel);
    question_libelle(LIGNE_QUESTION, question.c_str(), actuel, m.fiche.libelle);
}

// CREDIT (credit true) or DEBIT: the new amount takes that side whatever its sign.
void change_montant(Modification& m, bool credit) {
    const TMontant ancien = m.fiche.montant;
    const std::string actuel = texte_montant_aligne(ancien);
    entete_champ(m, actuel);
    const std::string question = question_champ(credit ? CREDIT : DEBIT);
    char tampon[LONG_MONTANT + 1];
    TMontant nouveau;
    // Asked again while a balance could not take the new amount exactly.
    for (;;) {
        if (Saisie_montant(LIGNE_QUESTION, question.c_str(), actuel.c_str(), LIGNE_MESSAGE, tampon,
                           nouveau, 1) != Reponse::donnee)
            return;
        const bool trop_grand = !dans_le_sens(nouveau, !credit);
        const std::int64_t ecart = en_centimes(nouveau) - en_centimes(ancien);
        const std::int64_t ecart_banque = est_marquee(m.fiche) ? ecart : 0;
        if (!trop_grand && soldes_possibles(m, ecart, ecart_banque)) {
            m.modif_solde_reel += ecart;
            m.modif_solde_banque += ecart_banque;
            m.fiche.montant = nouveau;
            return;
        }
        efface_ligne(LIGNE_MESSAGE);
        cprintf("%s", trop_grand ? MONTANT_TROP_GRAND : MONTANT_HORS_LIMITE);
    }
}

void change_code(Modification& m) {
    char actuel[LONG_CODE + 1];
    const std::string question = entete_texte(m, CODE, m.fiche.code, LONG_CODE, actuel);
    question_code(*m.contexte, LIGNE_QUESTION, question.c_str(), actuel, m.fiche.code, [] {
        gotoxy(1, LIGNE_MESSAGE);
        cprintf("Code compta Incorrect !");
    });
}

// A new marking date, or back to not marked with Alt+Enter; only for a marked entry.
void change_marquage(Modification& m) {
    if (!est_marquee(m.fiche)) return;
    entete_champ(m, texte_date(m.fiche.Date_Marquage));
    cprintf(" (Alt-Entree pour annuler le marquage)");
    TDate date = m.fiche.Date_Marquage;
    switch (Saisie_date_marquage(m.contexte, date, 1)) {
    case 0:
        m.fiche.Date_Marquage = date;
        break;
    case -1:
        m.fiche.Date_Marquage = date_non_marquee();
        m.modif_solde_banque -= en_centimes(m.fiche.montant);
        break;
    default:
        break;
    }
}

// Whether a change of the date, type or amount of a marked entry, which takes it away from
// the statement it was marked on, is wanted: asked the first time, N offered.
bool change_de_fiche_marquee(Modification& m, int c) {
    if (m.marquee_confirmee || !est_marquee(m.fiche) ||
        (c != DATE && c != TYPE && c != CREDIT && c != DEBIT))
        return true;
    const std::string question = CP437("Fiche marquée le ") +
                                 texte_date_longue(m.fiche.Date_Marquage) +
                                 CP437(" : solde banque changé. Continuer (O/N) ");
    m.marquee_confirmee = question_oui_non(LIGNE_QUESTION, question.c_str(), "N") == 1;
    efface_ligne(LIGNE_QUESTION);
    return m.marquee_confirmee;
}

void change_champ(Modification& m, int c) {
    if (!change_de_fiche_marquee(m, c)) return;
    switch (c) {
    case DATE:
        entete_champ(m, texte_date(m.fiche.Date_Op));
        Saisie_date(m.contexte, m.fiche.Date_Op, 0);
        break;
    case TYPE:
        change_type(m);
        break;
    case OBJET:
        change_objet(m);
        break;
    case CREDIT:
    case DEBIT:
        change_montant(m, c == CREDIT);
        break;
    case CODE:
        change_code(m);
        break;
    default:
        change_marquage(m);
        break;
    }
}

// RETOUR MENU: the entry in its place in date order and the corrected balances, recorded
// together. false, with the reason on line 21, when they could not be: nothing then changed.
bool enregistre(Modification& m) {
    pctxt contexte = m.contexte;
    ctxt apres = *contexte;
    if (!solde_corrige(contexte->solde_banque, m.modif_solde_banque, apres.solde_banque) ||
        !solde_corrige(contexte->solde_reel, m.modif_solde_reel, apres.solde_reel)) {
        efface_ligne(LIGNE_ECHEC);
        cprintf("%s", SOLDES_HORS_LIMITE);
        return false;
    }
    gotoxy(1, LIGNE_ECHEC);
    if (Remplace_fiche(apres, m.num_enr, m.fiche) != 0) {
        efface_ligne(LIGNE_ECHEC);
        cprintf("%s", NON_ENREGISTREE);
        return false;
    }
    *contexte = apres;
    return true;
}

// SUPPRESSION: the entry as stored, asked about, and on O taken out of the file with its
// amount out of the real balance, and out of the bank balance when it was marked. true once
// deleted, told on line 16; false, the field menu to come back, when it was not.
bool supprime(Modification& m) {
    pctxt contexte = m.contexte;
    Fiche stockee{};
    eff_esp_trav();
    if (!Lecture_ligne_entiere(contexte->nom_fichier, m.num_enr, stockee)) {
        gotoxy(1, LIGNE_ECHEC);
        cprintf("Lecture impossible dans le fichier");
        return false;
    }
    char ligne[LONG_LIGNE_FICHE + 1];
    formatte_fiche(stockee, ligne, m.num_enr);
    gotoxy(1, LIGNE_FICHE);
    textattr(ATTR_SURBRILLANCE);
    cprintf("%s", ligne);
    textattr(ATTR_NORMAL);
    if (question_oui_non(LIGNE_VALEUR, "Supprimer cette fiche (O/N) ", "N") != 1) {
        eff_esp_trav();
        return false;
    }
    ctxt apres = *contexte;
    const std::int64_t montant = en_centimes(stockee.montant);
    if (!solde_corrige(contexte->solde_reel, -montant, apres.solde_reel) ||
        !solde_corrige(contexte->solde_banque, est_marquee(stockee) ? -montant : 0,
                       apres.solde_banque)) {
        eff_esp_trav();
        gotoxy(1, LIGNE_ECHEC);
        cprintf(CP437("Suppression refusée : un solde dépasserait sa limite"));
        return false;
    }
    gotoxy(1, LIGNE_ECHEC);
    if (Supprime_fiche(apres, m.num_enr) != 0) {
        eff_esp_trav();
        gotoxy(1, LIGNE_ECHEC);
        cprintf(CP437("Suppression non enregistrée : écriture impossible dans le fichier"));
        return false;
    }
    *contexte = apres;
    annulation_nomme("SUPPRESSION");
    // The view, one entry shorter, would leave the first line it drew.
    eff_esp_fich();
    eff_esp_trav();
    gotoxy(1, LIGNE_VALEUR);
    cprintf(CP437("Fiche %i supprimée : les suivantes remontent d'un numéro"), m.num_enr);
    return true;
}

// A deletion told on the work area, which MODIFICATION then leaves as it is.
bool suppression_annoncee = false;

} // namespace

void modification(pctxt contexte) {
    // The entry chosen last, for the whole run.
    static int c = 0;
    eff_esp_trav();
    gotoxy(1, LIGNE_CHOIX);
    cprintf("Que voulez-vous modifier ?");
    static const int colonnes[NB_CHOIX] = {1, 20, 39};
    if (!menu_horizontal(choix, NB_CHOIX, colonnes, LIGNE_MENU_CHOIX, c)) return;
    suppression_annoncee = false;
    actions[c](contexte);
    if (!suppression_annoncee) eff_esp_trav();
}

void modification_ligne(pctxt contexte) {
    Modification m{contexte, 0, Fiche{}, 0, 0};
    eff_esp_trav();
    m.num_enr = Recherche_ligne(contexte, m.fiche, 0);
    if (m.num_enr == -1) return;
    // The payment type field always shows its menu.
    contexte->again = 0;

    int c = DATE;
    bool efface = true;
    for (;;) {
        // After a failed RETOUR MENU its reason stays on line 21 under the menu.
        if (efface) eff_esp_trav();
        efface = true;
        const Sortie sortie = menu_champs(m, c);
        if (sortie == Sortie::echap) return;
        if (sortie == Sortie::suppression) {
            if (supprime(m)) {
                suppression_annoncee = true;
                return;
            }
            // A refusal stays on line 21 under the menu.
            efface = false;
            continue;
        }
        if (c == RETOUR_MENU) {
            if (enregistre(m)) return;
            efface = false;
            continue;
        }
        change_champ(m, c);
        c = RETOUR_MENU;
    }
}
