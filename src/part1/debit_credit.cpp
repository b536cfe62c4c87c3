// DEBIT and CREDIT: one new entry asked on the work area, appended to the account file, put
// in date order, and added to the real balance. Also the payment type question and the
// amount question that other operations share.
#include "part1.h"

#include "code.h"
#include "console.h"
#include "fct_base.h"
#include "questions.h"
#include "saisie.h"
#include "textes.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>

namespace {

constexpr int NB_TYPES = 6;
constexpr int LONG_CHEQUE = 8;

const char QUESTION_DEBIT[] = "D\x82"
                              "bit ";
const char QUESTION_CREDIT[] = "Cr\x82"
                               "dit ";
const char MONTANT_INCORRECT[] = "Montant incorrect : chiffres et point d\x82"
                                 "cimal (exemple : 1234.50)";
const char MONTANT_TROP_GRAND[] = "Montant trop grand : 2147483647.99 au plus";
const char CHEQUE_INCORRECT[] = "Num\x82ro de ch\x8aque incorrect : des chiffres seulement";
const char SOLDE_HORS_LIMITE[] = "Montant refus\x82 : le solde r\x82"
                                 "el d\x82passerait sa limite";

constexpr int LIGNE_DATE = 16;
constexpr int LIGNE_TYPE = 17;
constexpr int LIGNE_MENU = 18;
constexpr int LIGNE_OBJET = 18;
constexpr int LIGNE_MONTANT = 19;
constexpr int LIGNE_CODE = 20;
constexpr int LIGNE_MESSAGE = 21;

// The work area blanked and `texte` alone on its first line. The cursor is left at the start
// of the next line, so that a report written at the cursor afterwards (the header written
// back after the operation) stands on its own line.
void annonce_seule(const char* texte) {
    eff_esp_trav();
    gotoxy(1, LIGNE_DATE);
    cprintf("%s", texte);
    gotoxy(1, LIGNE_DATE + 1);
}

// A typed cheque number: digits, an optional sign before them, blanks around; false for an
// answer with anything else in it.
bool lit_numero_cheque(const char* reponse, long& numero) {
    char* fin = nullptr;
    numero = std::strtol(reponse, &fin, 10);
    if (fin == reponse) return false;
    while (*fin == ' ')
        ++fin;
    return *fin == '\0';
}

// The typed amount `tampon` into `texte` (both LONG_MONTANT + 1 bytes), a decimal comma read
// as the point: "12,50" is 12.50. A text that already holds a point keeps its comma, and is
// refused as it was.
void lit_virgule_decimale(const char* tampon, char* texte) {
    std::snprintf(texte, LONG_MONTANT + 1, "%s", tampon);
    if (std::strchr(texte, '.') != nullptr) return;
    if (char* virgule = std::strchr(texte, ','); virgule != nullptr) *virgule = '.';
}

// The cheque number after `num_chq`, which a debit by cheque offers or takes.
std::int32_t cheque_suivant(std::int32_t num_chq) {
    return static_cast<std::int32_t>(static_cast<std::int64_t>(num_chq) + 1);
}

// Whether a cheque number fits the 8 characters of its field and of the TYPE column.
bool cheque_tient(long numero) {
    char texte[16];
    return std::snprintf(texte, sizeof texte, "%08ld", numero) <= LONG_CHEQUE;
}

// Asks the amount of a debit (stored 0 or less) or of a credit (0 or more) until the real
// balance can take it exactly, so that it always equals the opening balance plus the entries.
// 0 with the amount, -1 on Esc.
int saisie_montant_operation(const ctxt& contexte, bool debit, TMontant& montant) {
    bool annonce = false;
    for (;;) {
        char tampon[LONG_MONTANT + 1];
        if (Saisie_montant(LIGNE_MONTANT, debit ? QUESTION_DEBIT : QUESTION_CREDIT, nullptr,
                           LIGNE_MESSAGE, tampon, montant) != 0)
            return -1;
        const char* refus = dans_le_sens(montant, debit) ? nullptr : MONTANT_TROP_GRAND;
        if (refus == nullptr && !somme_exacte(contexte.solde_reel, montant))
            refus = SOLDE_HORS_LIMITE;
        if (refus == nullptr) {
            if (annonce) efface_ligne(LIGNE_MESSAGE);
            return 0;
        }
        efface_ligne(LIGNE_MESSAGE);
        cprintf("%s", refus);
        annonce = true;
    }
}

// The whole of DEBIT (debit true) or CREDIT.
void operation(pctxt contexte, bool debit) {
    if (contexte->suivant >= SUIVANT_MAX) {
        char plein[48];
        std::snprintf(plein, sizeof plein, "Fichier plein : %i op\x82rations au plus",
                      SUIVANT_MAX - 1);
        annonce_seule(plein);
        return;
    }
    // A count below 1 comes from a damaged header, or one the file was too short to hold: it
    // names no place to write an entry to.
    if (contexte->suivant < 1) {
        annonce_seule(COMPTE_ENDOMMAGE);
        return;
    }
    Fiche fiche{};
    std::int32_t val = 0;
    const TDate date_avant = contexte->date_sys;

    eff_esp_trav();
    const int date_lue = Saisie_date(contexte, fiche.Date_Op, 0);
    eff_esp_trav();
    if (date_lue != 0) return;
    gotoxy(1, LIGNE_DATE);
    std::cout << "DATE : " << fiche.Date_Op;

    // Ctrl+R takes the next cheque number only when it fits: otherwise the number is asked.
    int again = contexte->again;
    if (debit && again == 2 && !cheque_tient(cheque_suivant(contexte->num_chq))) again = 1;
    const int c = Mode_paiement(contexte, fiche.mode_paiement, again, debit && again != 2 ? 1 : 0);
    if (c == -1) {
        eff_esp_trav();
        return;
    }
    gotoxy(1, LIGNE_TYPE);
    if (debit) {
        clreol();
        if (c == 0) {
            if (again == 2) {
                val = cheque_suivant(contexte->num_chq);
                fiche.mode_paiement.numero_chq = val;
            } else {
                val = fiche.mode_paiement.numero_chq;
            }
            cprintf("Cheque : ");
        }
    }
    cprintf("%s", mode2str(fiche.mode_paiement));

    gotoxy(1, LIGNE_OBJET);
    cprintf("Objet (%i Caracts. max.)", LONG_LIBELLE);
    Saisie_clavier(1, LONG_LIBELLE, fiche.libelle, nullptr, 0);
    if (fiche.libelle[0] == 27) {
        eff_esp_trav();
        return;
    }

    if (debit && egal_sans_casse(fiche.libelle, "annule")) {
        en_majuscules(fiche.libelle);
        fiche.montant = TMontant(0, 0);
        std::snprintf(fiche.code, sizeof fiche.code, "%s", "ANNULE   ");
    } else {
        if (saisie_montant_operation(*contexte, debit, fiche.montant) != 0) {
            eff_esp_trav();
            return;
        }

        if (!question_code(*contexte, LIGNE_CODE, QUESTION_CODE, nullptr, fiche.code, [] {
                gotoxy(1, LIGNE_MESSAGE);
                cprintf("Code compta incorrect");
            })) {
            eff_esp_trav();
            return;
        }
    }
    fiche.Date_Marquage = date_non_marquee();

    // The entry at its place in date order, the count, the balance and the cheque number reach
    // the file together or not at all. A failed write leaves the account as it was, its
    // working date too, so that nothing of the operation is written afterwards.
    ctxt nouveau = *contexte;
    nouveau.solde_reel += fiche.montant;
    if (val != 0) nouveau.num_chq = val;
    if (Ajout_fiche(nouveau, fiche) != 0) {
        contexte->date_sys = date_avant;
        annonce_seule(OPERATION_NON_ENREGISTREE);
        return;
    }
    *contexte = nouveau;
    eff_esp_trav();
}

} // namespace

int Mode_paiement(pctxt contexte, Mode_Paiement& mode_paiement, int again, int saisie_cheque) {
    static const char pm[NB_TYPES][9] = {"CHEQUE  ", "CB.     ", "PREL.   ",
                                         "VIR.    ", "TIP     ", "AUTRE   "};
    // The type chosen last, shared by every caller for the whole run. Kept within 0..5 at
    // every step, so that an Esc in the menu never leaves it outside.
    static int c = 0;

    if (again == 0) {
        gotoxy(1, LIGNE_TYPE);
        cprintf("Type de paiement");
        for (;;) {
            for (int i = 0; i < NB_TYPES; ++i) {
                gotoxy(i * 10 + 1, LIGNE_MENU);
                textattr(i == c ? ATTR_SURBRILLANCE : ATTR_NORMAL);
                cprintf("%s", pm[i]);
                textattr(ATTR_NORMAL);
            }
            const int touche = getkey();
            if (touche == key::enter) break;
            if (touche == key::esc) return -1;
            if (touche == key::left) c = (c + NB_TYPES - 1) % NB_TYPES;
            if (touche == key::right) c = (c + 1) % NB_TYPES;
        }
    }

    mode_paiement.numero_chq = 0;
    if (c == 0 && saisie_cheque != 0 && again <= 1) {
        efface_ligne(LIGNE_MENU);
        efface_ligne(LIGNE_TYPE);
        cprintf("N\xf8 de ch\x8aque ");
        // The next number is offered only when it fits the field.
        char defaut[16];
        const char* val_defaut = nullptr;
        const long prochain = cheque_suivant(contexte->num_chq);
        if (contexte->num_chq != 0 && cheque_tient(prochain)) {
            std::snprintf(defaut, sizeof defaut, "%08li", prochain);
            val_defaut = defaut;
        }
        char reponse[LONG_CHEQUE + 1];
        long numero;
        // Asked again until the answer is a number: letters are no cheque number.
        for (;;) {
            Saisie_clavier(0, LONG_CHEQUE, reponse, val_defaut, 0);
            if (reponse[0] == 27) return -1;
            if (lit_numero_cheque(reponse, numero)) break;
            efface_ligne(LIGNE_MENU);
            cprintf("%s", CHEQUE_INCORRECT);
            gotoxy(1, LIGNE_TYPE);
            cprintf("N\xf8 de ch\x8aque ");
        }
        mode_paiement.numero_chq = static_cast<std::int32_t>(numero);
    }
    mode_paiement.type = static_cast<unsigned char>(TYPE_CHEQUE + c);
    efface_ligne(LIGNE_TYPE);
    efface_ligne(LIGNE_MENU);
    return c;
}

int Saisie_montant(int ligne, const char* question, const char* val_defaut, int ligne_message,
                   char* tampon, TMontant& montant, int vide) {
    bool annonce = false;
    for (;;) {
        gotoxy(1, ligne);
        cprintf("%s", question);
        const int longueur = Saisie_clavier(vide, LONG_MONTANT, tampon, val_defaut, 0);
        if (tampon[0] == 27) return -1;
        if (longueur == 0) {
            if (annonce) efface_ligne(ligne_message);
            return 1;
        }
        char texte[LONG_MONTANT + 1];
        lit_virgule_decimale(tampon, texte);
        // The amount type reports a text that does not parse at the cursor: written from the
        // start of the message line, which is rewritten next, it spills onto no other line.
        gotoxy(1, ligne_message);
        const TMontant lu(texte, LONG_MONTANT);
        if (lu.IsValid()) {
            if (annonce) efface_ligne(ligne_message);
            montant = lu;
            return 0;
        }
        efface_ligne(ligne_message);
        cprintf("%s",
                texte_trop_grand(texte, LONG_MONTANT) ? MONTANT_TROP_GRAND : MONTANT_INCORRECT);
        annonce = true;
    }
}

void debit(pctxt contexte) {
    operation(contexte, true);
}

void credit(pctxt contexte) {
    operation(contexte, false);
}
