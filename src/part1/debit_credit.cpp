// DEBIT and CREDIT: one new entry asked on the work area, appended to the account file, put
// in date order, and added to the real balance. Tab at the label completes it from the
// account's labels; the entry a completed label comes from offers its amount and code.
#include "part1.h"

#include "code.h"
#include "console.h"
#include "cp437.h"
#include "fct_base.h"
#include "libelle.h"
#include "lignes.h"
#include "questions.h"
#include "regles.h"
#include "saisie.h"
#include "somme.h"
#include "textes.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>
#include <string>
#include <unordered_set>

namespace {

constexpr const char* SOLDE_HORS_LIMITE =
    CP437("Montant refusé : le solde réel dépasserait sa limite");

using namespace lignes::debit_credit;

// The work area blanked and `texte` alone on its first line. The cursor is left at the start
// of the next line, so that a report written at the cursor afterwards (the header written
// back after the operation) stands on its own line.
void annonce_seule(const char* texte) {
    eff_esp_trav();
    gotoxy(1, LIGNE_DATE);
    cprintf("%s", texte);
    gotoxy(1, LIGNE_DATE + 1);
}

// Each byte as forme_comparee folds it; a blank for one it takes as a blank.
const std::array<char, 256>& pliage() {
    static const std::array<char, 256> table = [] {
        std::array<char, 256> t{};
        for (std::size_t c = 1; c < t.size(); ++c) {
            const char paire[2] = {'A', static_cast<char>(c)};
            const std::string forme = forme_comparee(paire, sizeof paire);
            t[c] = forme.size() == sizeof paire ? forme[1] : ' ';
        }
        return t;
    }();
    return table;
}

// Whether the label's form (forme_comparee) begins with `debut`, itself such a form, read off
// the label's bytes as they lie, without building its form.
bool commence_par(const char* libelle, std::size_t longueur, const std::string& debut) {
    const std::array<char, 256>& table = pliage();
    std::size_t j = 0;
    char dernier = ' '; // the form's last character; a blank before its first
    for (std::size_t i = 0; i < longueur && j < debut.size() && libelle[i] != '\0'; ++i) {
        const char c = table[static_cast<unsigned char>(libelle[i])];
        if (c == ' ' && dernier == ' ') continue;
        // A blank that ends the label is not in its form; `debut` never ends with one.
        if (c != debut[j]) return false;
        dernier = c;
        ++j;
    }
    return j == debut.size();
}

// The labels of the account that begin as the text typed, folded as the search by label folds
// them, each once, newest first; each Tab goes on back through the account from the last one
// shown to the next, and after the oldest gives the text typed again.
class Completion_objet {
  public:
    struct Candidat {
        std::string libelle;
        TMontant montant;
        std::string code;
    };

    explicit Completion_objet(const ctxt& contexte) : contexte_(contexte) {}

    bool complete(std::string& texte) {
        if (!commencee_ || texte != montre_) commence(texte);
        montre_ = texte;
        if (suivant()) {
            texte = montre_ = candidat_.libelle;
            return true;
        }
        if (vus_.empty()) return false; // no label begins so
        texte = montre_ = tape_;
        commence(tape_);
        return true;
    }
    // The entry whose label was taken as completed, or null when it was typed.
    const Candidat* pris(const char* libelle) const {
        return pris_ && montre_ == libelle ? &candidat_ : nullptr;
    }

  private:
    void commence(const std::string& texte) {
        tape_ = texte;
        debut_ = forme_comparee(texte.c_str(), texte.size());
        prochaine_ = contexte_.suivant - 1;
        vus_.clear();
        pris_ = false;
        commencee_ = true;
    }
    // The next label, going back from prochaine_ a block at a time; false at the oldest entry.
    bool suivant() {
        pris_ = false;
        Lecteur_fiches lecteur(contexte_.nom_fichier, true);
        for (; prochaine_ >= 1; --prochaine_) {
            const Fiche* fiche = lecteur.fiche(prochaine_);
            if (fiche == nullptr) break;
            if (!commence_par(fiche->libelle, LONG_LIBELLE, debut_) ||
                !vus_.insert(forme_comparee(fiche->libelle, LONG_LIBELLE)).second)
                continue;
            std::string libelle(fiche->libelle, strnlen(fiche->libelle, LONG_LIBELLE));
            libelle.erase(libelle.find_last_not_of(' ') + 1);
            candidat_ = Candidat{libelle, fiche->montant,
                                 std::string(fiche->code, strnlen(fiche->code, LONG_CODE))};
            --prochaine_;
            pris_ = true;
            return true;
        }
        prochaine_ = 0;
        return false;
    }

    const ctxt& contexte_;
    std::string tape_;
    std::string debut_; // tape_ folded
    std::string montre_;
    int prochaine_ = 0; // the entry the next label is looked for from
    std::unordered_set<std::string> vus_;
    Candidat candidat_{};
    bool pris_ = false; // candidat_ is the label shown
    bool commencee_ = false;
};

// The completion of the label installed in the field editor for the scope.
struct Completion_installee {
    explicit Completion_installee(Completion_objet& c) {
        installe_completion([&c](std::string& texte) { return c.complete(texte); });
    }
    ~Completion_installee() { installe_completion(nullptr); }
    Completion_installee(const Completion_installee&) = delete;
    Completion_installee& operator=(const Completion_installee&) = delete;
};

// Asks the amount of a debit (stored 0 or less) or of a credit (0 or more) until the real
// balance can take it exactly, so that it always equals the opening balance plus the entries;
// `offert`, when given, is offered. 0 with the amount, -1 on Esc.
int saisie_montant_operation(const ctxt& contexte, bool debit, TMontant& montant,
                             const char* offert) {
    bool annonce = false;
    for (;;) {
        char tampon[LONG_MONTANT + 1];
        if (Saisie_montant(LIGNE_MONTANT, debit ? QUESTION_DEBIT : QUESTION_CREDIT, offert,
                           LIGNE_MESSAGE, tampon, montant) != Reponse::donnee)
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
        std::snprintf(plein, sizeof plein, CP437("Fichier plein : %i opérations au plus"),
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
    Completion_objet completion(*contexte);
    {
        const Completion_installee tab(completion);
        Saisie_clavier(1, LONG_LIBELLE, fiche.libelle, nullptr, 0);
    }
    const Completion_objet::Candidat* modele = completion.pris(fiche.libelle);
    if (fiche.libelle[0] == 27) {
        eff_esp_trav();
        return;
    }

    // The keyword of a cancelled cheque, whatever its case and accents ("annul\x82").
    if (debit && forme_comparee(fiche.libelle, LONG_LIBELLE) == "ANNULE") {
        std::snprintf(fiche.libelle, sizeof fiche.libelle, "%s", "ANNULE");
        fiche.montant = TMontant(0, 0);
        std::snprintf(fiche.code, sizeof fiche.code, "%s", "ANNULE   ");
    } else {
        const std::string montant_offert =
            modele == nullptr ? std::string()
                              : texte_centimes(std::abs(en_centimes(modele->montant)));
        if (saisie_montant_operation(*contexte, debit, fiche.montant,
                                     modele == nullptr ? nullptr : montant_offert.c_str()) != 0) {
            eff_esp_trav();
            return;
        }

        // The code of the rule the label matches comes first, then a completed label's.
        char offert[LONG_CODE + 1];
        const char* regle = code_offert(*contexte, fiche.libelle, offert);
        if (regle == nullptr && modele != nullptr) regle = modele->code.c_str();
        if (!question_code(*contexte, LIGNE_CODE, QUESTION_CODE, regle, fiche.code, [] {
                gotoxy(1, LIGNE_MESSAGE);
                cprintf("%s", CODE_INCORRECT);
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

void debit(pctxt contexte) {
    operation(contexte, true);
}

void credit(pctxt contexte) {
    operation(contexte, false);
}
