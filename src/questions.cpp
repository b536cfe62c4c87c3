#include "questions.h"

#include "code.h"
#include "console.h"
#include "cp437.h"
#include "fct_base.h"
#include "lignes.h"
#include "saisie.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int NB_TYPES = 6, LONG_CHEQUE = 8;

constexpr const char* MONTANT_INCORRECT =
    CP437("Montant incorrect : deux décimales au plus, milliers par groupes de trois");
constexpr const char* CHEQUE_INCORRECT =
    CP437("Numéro de chèque incorrect : des chiffres seulement");
constexpr const char* QUESTION_CHEQUE = CP437("N° de chèque ");

using namespace lignes::questions;

// A typed cheque number: digits, blanks around; false for an answer with anything else in it,
// a sign too (a cheque numbered below 0 is none).
bool lit_numero_cheque(const char* reponse, long& numero) {
    while (*reponse == ' ')
        ++reponse;
    if (*reponse < '0' || *reponse > '9') return false;
    char* fin = nullptr;
    numero = std::strtol(reponse, &fin, 10);
    while (*fin == ' ')
        ++fin;
    return *fin == '\0';
}

} // namespace

const char QUESTION_CODE[] = "Code compta. (9 Caracts. max.)";
static_assert(LONG_CODE == 9, "the question names the length of a code");
const char MONTANT_TROP_GRAND[] = "Montant trop grand : 2147483647.99 au plus";
const char CODE_INCORRECT[] = "Code compta incorrect";
const char* const QUESTION_DEBIT = CP437("Débit ");
const char* const QUESTION_CREDIT = CP437("Crédit ");

bool montant_saisi(const char* saisi, char* texte) {
    // A blank or a non-breaking space (255) around the amount or between its groups.
    const auto blanc = [](char c) { return c == ' ' || c == '\xff'; };
    std::size_t debut = 0;
    std::size_t fin = std::strlen(saisi);
    if (fin > LONG_MONTANT) return false;
    while (debut < fin && blanc(saisi[debut]))
        ++debut;
    while (fin > debut && blanc(saisi[fin - 1]))
        --fin;
    std::size_t n = 0;
    if (debut < fin && (saisi[debut] == '-' || saisi[debut] == '+')) {
        if (saisi[debut] == '-') texte[n++] = '-';
        ++debut;
    }
    // The decimal mark is the last of '.' and ','; the other one can only group thousands.
    std::size_t marque = fin;
    for (std::size_t i = debut; i < fin; ++i)
        if (saisi[i] == '.' || saisi[i] == ',') marque = i;
    // The francs: a first group of 1 to 3 digits, then groups of exactly 3, when grouped.
    int groupe = 0;
    bool groupes = false;
    for (std::size_t i = debut; i < marque; ++i) {
        const char c = saisi[i];
        if (c >= '0' && c <= '9') {
            ++groupe;
            texte[n++] = c;
        } else if (blanc(c) || ((c == '.' || c == ',') && c != saisi[marque])) {
            if (groupe == 0 || (groupes ? groupe != 3 : groupe > 3)) return false;
            groupes = true;
            groupe = 0;
        } else {
            return false;
        }
    }
    if (groupes && groupe != 3) return false;
    const bool francs = marque > debut;
    texte[n++] = '.';
    int decimales = 0;
    for (std::size_t i = marque + 1; i < fin; ++i) {
        if (saisi[i] < '0' || saisi[i] > '9' || ++decimales > 2) return false;
        texte[n++] = saisi[i];
    }
    if (!francs && decimales == 0) return false;
    texte[n] = '\0';
    return true;
}

int question_oui_non(int ligne, const char* question, const char* defaut) {
    for (;;) {
        gotoxy(1, ligne);
        cprintf("%s", question);
        char reponse[2];
        Saisie_clavier(0, 1, reponse, defaut, 0);
        switch (reponse[0]) {
        case 'O':
        case 'o':
            return 1;
        case 'N':
        case 'n':
            return 0;
        case 27:
            return -1;
        default:
            break;
        }
    }
}

Reponse question_libelle(int ligne, const char* question, const char* defaut, char* libelle) {
    gotoxy(1, ligne);
    cprintf("%s", question);
    char reponse[LONG_LIBELLE + 1];
    const int longueur = Saisie_clavier(1, LONG_LIBELLE, reponse, defaut, 0);
    if (reponse[0] == 27) return Reponse::echap;
    if (longueur <= 0) return Reponse::vide;
    std::memset(libelle, 0, LONG_LIBELLE + 1);
    std::memcpy(libelle, reponse, static_cast<std::size_t>(longueur));
    return Reponse::donnee;
}

bool menu_horizontal(const char* const* items, int nombre, const int* colonnes, int ligne,
                     int& choix) {
    for (;;) {
        choix = (choix % nombre + nombre) % nombre;
        for (int i = 0; i < nombre; ++i) {
            gotoxy(colonnes[i], ligne);
            textattr(i == choix ? ATTR_SURBRILLANCE : ATTR_NORMAL);
            cprintf("%s", items[i]);
        }
        textattr(ATTR_NORMAL);
        const int touche = getkey();
        if (touche == key::enter) return true;
        if (touche == key::esc) {
            eff_esp_trav();
            return false;
        }
        if (touche == key::left) --choix;
        if (touche == key::right) ++choix;
    }
}

bool question_code(const ctxt& contexte, int ligne, const char* question, const char* defaut,
                   char* code, void (*refus)()) {
    for (;;) {
        gotoxy(1, ligne);
        cprintf("%s", question);
        char reponse[LONG_CODE + 1];
        const int longueur = Saisie_clavier(0, LONG_CODE, reponse, defaut, 0);
        if (reponse[0] == 27) return false;
        normalise_code(reponse, longueur);
        if (Code_bon(contexte.nom_fich_code, contexte.nb_code, reponse) == 0) {
            std::memcpy(code, reponse, sizeof reponse);
            return true;
        }
        refus();
    }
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
        cprintf("%s", QUESTION_CHEQUE);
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
            cprintf("%s", QUESTION_CHEQUE);
        }
        mode_paiement.numero_chq = static_cast<std::int32_t>(numero);
    }
    mode_paiement.type = static_cast<unsigned char>(TYPE_CHEQUE + c);
    efface_ligne(LIGNE_TYPE);
    efface_ligne(LIGNE_MENU);
    return c;
}

Reponse Saisie_montant(int ligne, const char* question, const char* val_defaut, int ligne_message,
                       char* tampon, TMontant& montant, int vide) {
    bool annonce = false;
    for (;;) {
        gotoxy(1, ligne);
        cprintf("%s", question);
        const int longueur = Saisie_clavier(vide, LONG_MONTANT, tampon, val_defaut, 0);
        if (tampon[0] == 27) return Reponse::echap;
        if (longueur == 0) {
            if (annonce) efface_ligne(ligne_message);
            return Reponse::vide;
        }
        char texte[LONG_MONTANT + 2];
        const bool lisible = montant_saisi(tampon, texte);
        if (lisible) {
            // The amount type reports francs that do not fit at the cursor: written from the
            // start of the message line, which is rewritten next, it spills onto no other line.
            gotoxy(1, ligne_message);
            const TMontant lu(texte, LONG_MONTANT + 1);
            if (lu.IsValid()) {
                if (annonce) efface_ligne(ligne_message);
                montant = lu;
                return Reponse::donnee;
            }
        }
        efface_ligne(ligne_message);
        cprintf("%s", lisible && texte_trop_grand(texte, LONG_MONTANT + 1) ? MONTANT_TROP_GRAND
                                                                           : MONTANT_INCORRECT);
        annonce = true;
    }
}
