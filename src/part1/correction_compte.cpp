// The correction of the current account, from FICHIER: its number and its two opening
// balances. A changed opening balance moves the balance it opens by the same difference, so
// that each still equals its opening balance plus its entries; all recorded in one write of
// the header.
#include "part1.h"

#include "aide.h"
#include "annulation.h"
#include "console.h"
#include "cp437.h"
#include "fct_base.h"
#include "fichiers.h"
#include "lignes.h"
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

using namespace lignes::correction;

constexpr const char* COMPTE_ABSENT = CP437("Fichier non existant : opération refusée");
constexpr const char* SOLDE_HORS_LIMITE =
    CP437("Solde refusé : le solde du compte dépasserait sa limite");
constexpr const char* NON_ENREGISTREE =
    CP437("Correction non enregistrée : écriture impossible dans le fichier");

// `centimes` as an amount, when it is one.
bool en_montant(std::int64_t centimes, TMontant& montant) {
    if (centimes / 100 > std::numeric_limits<std::int32_t>::max() ||
        centimes / 100 < std::numeric_limits<std::int32_t>::min())
        return false;
    montant = TMontant(static_cast<std::int32_t>(centimes / 100), static_cast<int>(centimes % 100));
    return true;
}

// An opening balance, offered as it is; an answer that gives another amount is shown as that
// amount and confirmed first, since text put in front of the offered one keeps it.
// `solde` is the balance it opens, which moves by the same difference. false on Esc.
bool saisit_solde(int ligne, const char* question, TMontant& initial, TMontant& solde) {
    const std::string offert = texte_montant(initial);
    char tampon[LONG_MONTANT + 1];
    for (;;) {
        TMontant lu;
        if (Saisie_montant(ligne, question, offert.c_str(), LIGNE_MESSAGE, tampon, lu) !=
            Reponse::donnee)
            return false;
        TMontant nouveau_solde;
        if (!en_montant(en_centimes(solde) + en_centimes(lu) - en_centimes(initial),
                        nouveau_solde)) {
            efface_ligne(LIGNE_MESSAGE);
            cprintf("%s", SOLDE_HORS_LIMITE);
            continue;
        }
        efface_ligne(LIGNE_MESSAGE);
        if (!(lu == initial)) {
            const std::string confirmation =
                "Nouveau solde : " + texte_montant(lu) + "  Est-ce le bon montant (O/N) ";
            const int confirme = question_oui_non(LIGNE_CONFIRMATION, confirmation.c_str(), "N");
            efface_ligne(LIGNE_CONFIRMATION);
            if (confirme == -1) return false;
            if (confirme == 0) continue;
        }
        initial = lu;
        solde = nouveau_solde;
        return true;
    }
}

} // namespace

Correction corrige_compte(pctxt contexte) {
    const Aide_courante aide(Page_aide::correction_compte);
    ctxt apres = *contexte;
    eff_esp_trav();
    const int lu = Lecture_entete(contexte->nom_fichier, apres);
    if (lu != 0) {
        gotoxy(1, LIGNE_REEL);
        cprintf("%s", lu == -1 && !fichier_ordinaire(contexte->nom_fichier) ? COMPTE_ABSENT
                                                                            : COMPTE_ENDOMMAGE);
        return Correction::pas_un_compte;
    }
    const ctxt avant = apres;
    gotoxy(1, LIGNE_COMPTE);
    cprintf(CP437("Correction du compte No %.*s créé le %s"), LONG_NUMERO_COMPTE,
            avant.numero_compte, texte_date_longue(avant.date_creation).c_str());

    char numero[LONG_NUMERO_COMPTE + 1];
    char offert[LONG_NUMERO_COMPTE + 1];
    std::snprintf(offert, sizeof offert, "%.*s", LONG_NUMERO_COMPTE, avant.numero_compte);
    gotoxy(1, LIGNE_NUMERO);
    cprintf(CP437("Numéro de compte (%i caract. max.)"), LONG_NUMERO_COMPTE);
    const int longueur = Saisie_clavier(0, LONG_NUMERO_COMPTE, numero, offert, 0);
    if (numero[0] == 27) {
        eff_esp_trav();
        return Correction::inchangee;
    }
    std::memset(apres.numero_compte, 0, sizeof apres.numero_compte);
    std::memcpy(apres.numero_compte, numero, static_cast<std::size_t>(longueur));

    TMontant banque_init = apres.solde_banque_init;
    TMontant banque = apres.solde_banque;
    TMontant reel_init = apres.solde_reel_init;
    TMontant reel = apres.solde_reel;
    if (!saisit_solde(LIGNE_BANQUE, "Solde banque d'ouverture ", banque_init, banque) ||
        !saisit_solde(LIGNE_REEL, CP437("Solde réel d'ouverture "), reel_init, reel)) {
        eff_esp_trav();
        return Correction::inchangee;
    }
    apres.solde_banque_init = banque_init;
    apres.solde_banque = banque;
    apres.solde_reel_init = reel_init;
    apres.solde_reel = reel;

    if (std::memcmp(&avant, &apres, static_cast<std::size_t>(taille_entete())) == 0) {
        eff_esp_trav();
        gotoxy(1, LIGNE_COMPTE);
        cprintf(CP437("Compte inchangé"));
        return Correction::inchangee;
    }
    gotoxy(1, LIGNE_MESSAGE);
    const int ecrit = Corrige_entete(apres);
    if (ecrit == 0) annulation_nomme("CORRECTION du compte");
    eff_esp_trav();
    gotoxy(1, LIGNE_COMPTE);
    if (ecrit != 0) {
        cprintf("%s", NON_ENREGISTREE);
        return Correction::non_ecrite;
    }
    std::memcpy(static_cast<void*>(contexte), &apres, static_cast<std::size_t>(taille_entete()));
    cprintf(CP437("Compte corrigé : solde banque %s, solde réel %s"),
            texte_montant(apres.solde_banque).c_str(), texte_montant(apres.solde_reel).c_str());
    return Correction::enregistree;
}
