// V in COMPTES: a transfer from the current account to the account chosen, asked on the work
// area (date, label, amount, code), recorded in both accounts or in neither. Also what the
// user is told when an account is opened and a transfer stopped midway is taken up.
#include "part1.h"

#include "aide.h"
#include "annulation.h"
#include "console.h"
#include "cp437.h"
#include "fct_base.h"
#include "fct_base/journal_compte.h"
#include "fichiers.h"
#include "journal.h"
#include "lignes.h"
#include "questions.h"
#include "saisie.h"
#include "textes.h"
#include "verrou.h"
#include "virement.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using namespace lignes::virement;

const char QUESTION_MONTANT[] = "Montant ";

void message(const std::string& texte) {
    ecrit_sur_ligne(LIGNE_MESSAGE, texte);
}

// "Virement 24/12/26 100.00 vers B.cpt" seen from the account `compte`, "... de A.cpt" from
// the other one.
std::string texte_virement(const Virement_stocke& v, const char* compte) {
    const bool debite = meme_fichier(compte, v.debit.nom_fichier);
    return "Virement " + texte_date(v.credit.fiche.Date_Op) + " " +
           texte_montant(v.credit.fiche.montant) + (debite ? " vers " : " de ") +
           nom_sans_dossier(debite ? v.credit.nom_fichier : v.debit.nom_fichier);
}

// Whether typed amount text carries a sign: a transfer always goes from this account to the
// other one.
bool signe(const char* texte) {
    while (*texte == ' ')
        ++texte;
    return *texte == '-' || *texte == '+';
}

// Asks the amount until it is more than 0.00, typed without a sign, and both real balances
// can take it. 0 with the amount, -1 on Esc.
int saisie_montant_virement(const ctxt& debit, const ctxt& credit, TMontant& montant) {
    for (;;) {
        char tampon[LONG_MONTANT + 1];
        if (Saisie_montant(LIGNE_MONTANT, QUESTION_MONTANT, nullptr, LIGNE_MESSAGE, tampon,
                           montant) != Reponse::donnee)
            return -1;
        const TMontant zero(0, 0);
        if (signe(tampon))
            message("Montant sans signe : le virement va du compte courant vers l'autre");
        else if (!(montant > zero))
            message(CP437("Montant refusé : un virement est de plus de 0.00"));
        else if (!somme_exacte(debit.solde_reel, -montant) ||
                 !somme_exacte(credit.solde_reel, montant))
            message(CP437("Montant refusé : un solde réel dépasserait sa limite"));
        else {
            efface_ligne(LIGNE_MESSAGE);
            return 0;
        }
    }
}

void code_incorrect() {
    message(CODE_INCORRECT);
}

// Why no new transfer can start now, or empty: each account's earlier transfers taken up
// first (the other account's lock is held).
std::string refus_en_attente(const char* courant, const char* autre) {
    // A transfer in a journal: taken up, both locks held; one still pending holds new ones back.
    for (const auto& [compte, tenu] : {std::pair<const char*, const char*>{autre, courant},
                                       std::pair<const char*, const char*>{courant, autre}}) {
        std::string quoi;
        (void)Reprend_journaux(compte, regles_compte(), {tenu}, &quoi);
        Journal journal;
        Entete_journal entete{};
        std::string octets;
        if (lit_fichier(nom_journal_deux(compte).c_str(), octets, TAILLE_MAX_JOURNAL) &&
            lit_journal(octets, journal, entete))
            return CP437("Refusé : ") + journal.description + " en attente";
    }
    const Reprise_virement de_autre = Reprise_virements(autre);
    if (de_autre.etat == Reprise_virement::bloquee)
        return CP437("Refusé : ") + texte_virement(de_autre.virement, autre) + " en attente";
    const Reprise_virement de_courant = Reprise_virements(courant);
    if (de_courant.etat == Reprise_virement::en_attente ||
        de_courant.etat == Reprise_virement::bloquee)
        return CP437("Refusé : ") + texte_virement(de_courant.virement, courant) + " en attente";
    return std::string();
}

} // namespace

int reprise_virements(const char* compte, int ligne) {
    // The journal of a change stopped midway first: applied when it was decided, else dropped.
    std::string quoi;
    switch (Reprend_journaux(compte, regles_compte(), {}, &quoi)) {
    case Reprise_journal::rien:
        break;
    case Reprise_journal::terminee:
        if (!quoi.empty()) ecrit_sur_ligne(ligne, quoi + CP437(" : terminé"));
        break;
    case Reprise_journal::abandonnee:
        if (!quoi.empty())
            ecrit_sur_ligne(ligne, quoi + CP437(" : annulé (arrêté avant d'être écrit)"));
        break;
    case Reprise_journal::en_attente:
        ecrit_sur_ligne(ligne, quoi + " : en attente (compte ouvert ailleurs)");
        break;
    case Reprise_journal::refusee:
        ecrit_sur_ligne(ligne, "Journal de " + nom_sans_dossier(compte) +
                                   CP437(" endommagé : écarté, aucun fichier écrit"));
        break;
    case Reprise_journal::bloquee:
        ecrit_sur_ligne(ligne, (quoi.empty() ? std::string("Changement") : quoi) +
                                   CP437(" : non terminé (écriture impossible)"));
        return -1;
    }
    const Reprise_virement reprise = Reprise_virements(compte);
    const std::string virement = texte_virement(reprise.virement, compte);
    switch (reprise.etat) {
    case Reprise_virement::rien:
        return 0;
    case Reprise_virement::terminee:
        ecrit_sur_ligne(ligne, virement + CP437(" : terminé"));
        return 0;
    case Reprise_virement::annulee:
        ecrit_sur_ligne(ligne, virement + CP437(" : annulé (arrêté avant d'être écrit)"));
        return 0;
    case Reprise_virement::en_attente:
        ecrit_sur_ligne(ligne, virement + " : en attente (compte ouvert ailleurs)");
        return 0;
    case Reprise_virement::endommagee:
        ecrit_sur_ligne(ligne, CP437("Fichier de virement endommagé : écarté, aucun compte écrit"));
        return 0;
    case Reprise_virement::bloquee:
        break;
    }
    ecrit_sur_ligne(ligne, virement + CP437(" : non terminé (écriture impossible)"));
    return -1;
}

std::string virement_en_attente(const char* compte) {
    const Reprise_virement reprise = Reprise_virements(compte);
    if (reprise.etat == Reprise_virement::en_attente || reprise.etat == Reprise_virement::bloquee ||
        fichier_ordinaire(nom_virement_debit(compte).c_str()))
        return texte_virement(reprise.virement, compte);
    return std::string();
}

int virement(pctxt contexte, const char* autre) {
    const Aide_courante aide(Page_aide::virement);
    eff_esp_trav();
    if (meme_fichier(autre, contexte->nom_fichier)) {
        message(CP437("Virement refusé : c'est le compte courant"));
        return -1;
    }
    // The other account stays locked until the transfer is recorded or dropped.
    Verrou verrou;
    const Verrou::Prise prise = verrouille_compte(autre, verrou);
    if (prise != Verrou::Prise::prise) {
        annonce_compte_verrouille(LIGNE_MESSAGE, prise);
        return -1;
    }
    const std::string refus = refus_en_attente(contexte->nom_fichier, autre);
    if (!refus.empty()) {
        message(refus);
        return -1;
    }
    ctxt credit{};
    if (Lecture_entete(autre, credit) != 0) {
        annonce_pas_un_compte(LIGNE_MESSAGE);
        return -1;
    }
    std::snprintf(credit.nom_fichier, sizeof credit.nom_fichier, "%s", autre);
    char plein[64];
    std::snprintf(plein, sizeof plein, CP437("%s plein : %i opérations au plus"),
                  contexte->suivant >= SUIVANT_MAX ? "Fichier" : CP437("Compte crédité"),
                  SUIVANT_MAX - 1);
    if (contexte->suivant >= SUIVANT_MAX || credit.suivant >= SUIVANT_MAX) {
        message(plein);
        return -1;
    }

    const TDate date_avant = contexte->date_sys;
    const std::string titre =
        "VIREMENT vers " + nom_sans_dossier(autre) + " (compte No " +
        std::string(credit.numero_compte, strnlen(credit.numero_compte, LONG_NUMERO_COMPTE)) + ")";
    ecrit_sur_ligne(LIGNE_TITRE, titre);
    Fiche fiche{};
    fiche.mode_paiement = Mode_Paiement{0, TYPE_VIR};
    fiche.Date_Marquage = date_non_marquee();
    TMontant montant;
    const auto abandon = [&] {
        contexte->date_sys = date_avant;
        eff_esp_trav();
        return -1;
    };
    if (Saisie_date(contexte, fiche.Date_Op, 0) != 0) return abandon();
    eff_esp_trav();
    ecrit_sur_ligne(LIGNE_TITRE, titre + " le " + texte_date(fiche.Date_Op));
    gotoxy(1, LIGNE_OBJET);
    cprintf("Objet (%i Caracts. max.)", LONG_LIBELLE);
    Saisie_clavier(1, LONG_LIBELLE, fiche.libelle, nullptr, 0);
    if (fiche.libelle[0] == 27) return abandon();
    if (saisie_montant_virement(*contexte, credit, montant) != 0) return abandon();
    if (!question_code(*contexte, LIGNE_CODE, QUESTION_CODE, nullptr, fiche.code, code_incorrect))
        return abandon();

    const Issue_virement issue = Enregistre_virement(*contexte, credit, fiche, montant);
    // Undone by F4 only when whole in both accounts.
    if (issue == Issue_virement::fait)
        annulation_nomme("VIREMENT", true);
    else
        annulation_abandonne();
    switch (issue) {
    case Issue_virement::fait:
        eff_esp_trav();
        message(CP437("Virement enregistré : -") + texte_montant(montant) + " ici, " +
                texte_montant(montant) + " dans " + nom_sans_dossier(autre));
        return 0;
    case Issue_virement::non_fait:
        eff_esp_trav();
        contexte->date_sys = date_avant;
        message(CP437(
            "Virement non enregistré : écriture impossible, les deux comptes sont inchangés"));
        return -1;
    case Issue_virement::en_attente:
        break;
    }
    eff_esp_trav();
    contexte->date_sys = date_avant;
    message(
        CP437("Virement en attente : il sera terminé à la prochaine ouverture d'un des comptes"));
    return 1;
}
