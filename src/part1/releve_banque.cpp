// Reconciliation from the bank's statement file (F5 at the main menu): the file named and
// read, then each of its lines in date order offered the entries it may be, marked or
// recorded on the user's word, remembered beside the account once handled, and a summary.
#include "part1.h"

#include "code.h"
#include "console.h"
#include "fct_base.h"
#include "fct_base/journal_compte.h"
#include "questions.h"
#include "rapprochement.h"
#include "releve.h"
#include "saisie.h"
#include "textes.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char QUESTION_FICHIER[] = "Relev\x82 bancaire \x85 rapprocher (fichier OFX, QFX ou QIF)";
const char QUESTION_PROPOSITION[] = "Est-ce cette op\x82ration (O/N) ";
const char QUESTION_NOUVELLE[] = "Enregistrer comme nouvelle op\x82ration (O/N) ";
const char QUESTION_DEJA_MARQUEE[] = "Passer cette ligne une fois pour toutes (O/N) ";
const char AUCUNE[] = "Aucune op\x82ration du compte ne correspond \x85 cette ligne";
const char AUCUNE_AUTRE[] = "Aucune autre op\x82ration du compte ne correspond \x85 cette ligne";
const char DATE_1970[] = "Ligne dat\x82"
                         "e de 1970 : elle ne peut marquer aucune op\x82ration";
const char FICHIER_PLEIN[] = "Fichier plein : la ligne ne peut \x88tre enregistr\x82"
                             "e";
const char SOLDE_HORS_LIMITE[] = "Ligne laiss\x82"
                                 "e : un solde d\x82passerait sa limite";
const char SUITE[] = "Une touche pour continuer, Echap pour arr\x88ter";
const char NOM_TROP_LONG[] = "Nom du compte trop long pour le fichier des lignes trait\x82"
                             "es";

constexpr int LIGNE_QUESTION = 16;
constexpr int LIGNE_NOM = 17;
constexpr int LIGNE_MESSAGE_NOM = 20;
constexpr int LIGNE_RELEVE = 16;
constexpr int LIGNE_LIBELLE = 17;
constexpr int LIGNE_PROPOSITION = 18;
constexpr int LIGNE_FICHE = 19;
constexpr int LIGNE_CODE = 20;
constexpr int LIGNE_ANNONCE = 20; // a message to be read before the walk goes on
constexpr int LIGNE_REPONSE = 21;

enum class Issue { rapprochee, enregistree, passee, laissee, arret, panne };

struct Bilan {
    int rapprochees = 0;
    int enregistrees = 0;
    int laissees = 0;
    int passees = 0;
    bool interrompu = false;
    std::string panne; // why the walk stopped on a failed write; empty when it did not
};

// `texte` alone on screen line `ligne`, cut to the line.
void ecrit_ligne(int ligne, const std::string& texte) {
    efface_ligne(ligne);
    cprintf("%.*s", CONSOLE_COLONNES - 1, texte.c_str());
}

void annonce(const char* texte) {
    eff_esp_trav();
    ecrit_ligne(LIGNE_QUESTION, texte);
}

// A message to be read before the walk goes on: any key goes on, Esc stops.
Issue annonce_et_attend(const char* texte) {
    ecrit_ligne(LIGNE_ANNONCE, texte);
    ecrit_ligne(LIGNE_REPONSE, SUITE);
    return getkey() == key::esc ? Issue::arret : Issue::laissee;
}

void affiche_ligne_releve(const Ligne_releve& ligne, int rang, int total) {
    char texte[CONSOLE_COLONNES * 2];
    std::snprintf(texte, sizeof texte, "Ligne %d/%d du relev\x82 : %s  %s", rang, total,
                  texte_date_longue(ligne.Date_Op).c_str(), texte_montant(ligne.montant).c_str());
    std::string entete = texte;
    if (ligne.numero_chq != 0) entete += "  ch\x8aque " + std::to_string(ligne.numero_chq);
    ecrit_ligne(LIGNE_RELEVE, entete);
    ecrit_ligne(LIGNE_LIBELLE, "  " + ligne.libelle);
}

// The code of a new entry, asked and checked as DEBIT asks it, `defaut` offered. 0 with the
// code (9 characters), -1 on Esc.
int saisie_code(pctxt contexte, std::string defaut, char* code) {
    while (!defaut.empty() && defaut.back() == ' ')
        defaut.pop_back();
    const bool lu = question_code(*contexte, LIGNE_CODE, QUESTION_CODE,
                                  defaut.empty() ? nullptr : defaut.c_str(), code,
                                  [] { ecrit_ligne(LIGNE_REPONSE, CODE_INCORRECT); });
    return lu ? 0 : -1;
}

// One line of the statement being walked: where it is remembered once handled, and the
// entries it may be. Every change is remembered in the companion file by the same commit as
// the entry that answers for it: both are there after a stop, or neither.
struct Ligne_en_cours {
    const Ligne_releve& ligne;
    int k;
    const std::string& cle;
    const char* compagnon;
    Lignes_traitees& traitees;
    Correspondances& correspondances;
    std::string& panne;
};

// The line remembered alone (passed for good: its entry does not change); false, said in
// `panne`, when it cannot be.
bool memorise(const Ligne_en_cours& l) {
    if (l.traitees.confirme(l.compagnon, l.cle)) return true;
    char texte[CONSOLE_COLONNES * 2];
    std::snprintf(texte, sizeof texte,
                  "Ligne non m\x82moris\x82"
                  "e : \x82"
                  "criture impossible de %.30s",
                  l.compagnon);
    l.panne = texte;
    return false;
}

// The line's key for the companion file, recorded in the commit of its entry.
Ajout_compagnon ligne_memorisee(const Ligne_en_cours& l) {
    return Ajout_compagnon{FICHIER_RAPPROCHEMENTS, l.traitees.ligne(l.cle)};
}

void efface_propositions() {
    for (int y = LIGNE_PROPOSITION; y <= LIGNE_REPONSE; ++y)
        efface_ligne(y);
}

// `titre` on the proposal line, entry `numero` under it highlighted.
void propose_fiche(const std::string& titre, const Fiche& fiche, int numero) {
    efface_propositions();
    ecrit_ligne(LIGNE_PROPOSITION, titre);
    char ligne_fiche[LONG_LIGNE_FICHE + 1];
    formatte_fiche(fiche, ligne_fiche, numero);
    gotoxy(1, LIGNE_FICHE);
    textattr(ATTR_SURBRILLANCE);
    cprintf("%s", ligne_fiche);
    textattr(ATTR_NORMAL);
}

// The line offered as a new entry: recorded, marked on its posting date.
Issue propose_nouvelle(pctxt contexte, const Ligne_en_cours& l, bool aucune) {
    efface_propositions();
    ecrit_ligne(LIGNE_PROPOSITION, aucune ? AUCUNE : AUCUNE_AUTRE);
    const int reponse = question_oui_non(LIGNE_FICHE, QUESTION_NOUVELLE, "N");
    if (reponse < 0) return Issue::arret;
    if (reponse == 0) return Issue::laissee;
    // Said before the code is asked for an entry that cannot be made.
    if (contexte->suivant >= SUIVANT_MAX) return annonce_et_attend(FICHIER_PLEIN);
    char code[LONG_CODE + 1];
    if (saisie_code(contexte, code_propose(*contexte, l.ligne.libelle), code) != 0)
        return Issue::arret;
    // A failed write says why at the cursor, on the last line of the work area.
    efface_ligne(LIGNE_REPONSE);
    const Fiche fiche = fiche_de_ligne(l.ligne, code);
    // Refused before the line is remembered.
    if (!somme_exacte(contexte->solde_reel, fiche.montant) ||
        !somme_exacte(contexte->solde_banque, fiche.montant))
        return annonce_et_attend(SOLDE_HORS_LIMITE);
    const Ajout_compagnon memoire = ligne_memorisee(l);
    switch (enregistre_fiche(contexte, fiche, &memoire)) {
    case 0:
        l.traitees.ajoutee(l.cle);
        l.correspondances.insere(fiche);
        return Issue::enregistree;
    case -2:
        return annonce_et_attend(FICHIER_PLEIN);
    case -4:
        return annonce_et_attend(SOLDE_HORS_LIMITE);
    default:
        l.panne = OPERATION_NON_ENREGISTREE;
        return Issue::panne;
    }
}

Issue traite_ligne(pctxt contexte, const Ligne_en_cours& l, int total) {
    eff_esp_trav();
    affiche_ligne_releve(l.ligne, l.k + 1, total);
    if (l.ligne.Date_Op.Year() == ANNEE_NON_MARQUEE) return annonce_et_attend(DATE_1970);

    // An entry of this amount marked already, by hand or by a walk stopped before its line was
    // remembered, answering for no other line: the line can be passed for good.
    for (const int numero : l.correspondances.deja_marquees(l.k)) {
        const Fiche& fiche = l.correspondances.fiche(numero);
        propose_fiche("Ligne d\x82j\x85 marqu\x82"
                      "e : fiche " +
                          std::to_string(numero),
                      fiche, numero);
        const int reponse = question_oui_non(LIGNE_REPONSE, QUESTION_DEJA_MARQUEE, "O");
        if (reponse < 0) return Issue::arret;
        if (reponse == 0) continue;
        efface_ligne(LIGNE_REPONSE);
        if (!memorise(l)) return Issue::panne;
        l.correspondances.prend(numero);
        return Issue::passee;
    }

    const std::vector<int> numeros = l.correspondances.libres(l.k);
    const int nombre = static_cast<int>(numeros.size());
    for (int i = 0; i < nombre; ++i) {
        Fiche fiche = l.correspondances.fiche(numeros[i]);
        char texte[CONSOLE_COLONNES + 1];
        std::snprintf(texte, sizeof texte,
                      "Op\x82ration du compte propos\x82"
                      "e (%d/%d) :",
                      i + 1, nombre);
        propose_fiche(texte, fiche, numeros[i]);
        const int reponse = question_oui_non(LIGNE_REPONSE, QUESTION_PROPOSITION, "O");
        if (reponse < 0) return Issue::arret;
        if (reponse == 0) continue;
        if (!somme_exacte(contexte->solde_banque, fiche.montant))
            return annonce_et_attend(SOLDE_HORS_LIMITE);
        // A failed write says why at the cursor, on the last line of the work area.
        gotoxy(1, LIGNE_REPONSE);
        const Ajout_compagnon memoire = ligne_memorisee(l);
        const int marque = marque_fiche(contexte, numeros[i], fiche, l.ligne.Date_Op, &memoire);
        if (marque == 0) {
            l.traitees.ajoutee(l.cle);
            l.correspondances.marque(numeros[i], l.ligne.Date_Op);
            return Issue::rapprochee;
        }
        if (marque == -4) return annonce_et_attend(SOLDE_HORS_LIMITE);
        l.panne = MARQUAGE_NON_ENREGISTRE;
        return Issue::panne;
    }
    return propose_nouvelle(contexte, l, nombre == 0);
}

// The lines of the file that cannot be reconciled, each by its place in the file (the walk
// after counts the sound lines only) and with why, four to a screen: a key goes on, Esc stops
// the reconciliation. false on Esc.
bool montre_refusees(const Releve& releve) {
    constexpr std::size_t PAR_ECRAN = 4;
    const std::vector<Ligne_refusee>& refusees = releve.refusees;
    const int nombre = static_cast<int>(refusees.size());
    for (std::size_t debut = 0; debut < refusees.size(); debut += PAR_ECRAN) {
        eff_esp_trav();
        char texte[CONSOLE_COLONNES * 2];
        std::snprintf(texte, sizeof texte,
                      "%d ligne%s du relev\x82 laiss\x82"
                      "e%s :",
                      nombre, nombre > 1 ? "s" : "", nombre > 1 ? "s" : "");
        ecrit_ligne(LIGNE_RELEVE, texte);
        for (std::size_t k = 0; k < PAR_ECRAN && debut + k < refusees.size(); ++k) {
            const Ligne_refusee& ligne = refusees[debut + k];
            std::snprintf(texte, sizeof texte, "ligne %d : %s", ligne.rang, ligne.raison.c_str());
            ecrit_ligne(LIGNE_LIBELLE + static_cast<int>(k), texte);
        }
        ecrit_ligne(LIGNE_REPONSE, SUITE);
        if (getkey() == key::esc) return false;
    }
    return true;
}

void affiche_bilan(const ctxt& contexte, const Releve& releve, const Bilan& bilan) {
    eff_esp_trav();
    char texte[CONSOLE_COLONNES * 2];
    const int total = static_cast<int>(releve.lignes.size() + releve.refusees.size());
    std::snprintf(texte, sizeof texte, "Rapprochement %s : %d ligne%s dans le relev\x82",
                  bilan.interrompu ? "interrompu" : "termin\x82", total, total > 1 ? "s" : "");
    ecrit_ligne(16, texte);
    std::snprintf(texte, sizeof texte,
                  "Rapproch\x82"
                  "es : %d   Enregistr\x82"
                  "es : %d   Laiss\x82"
                  "es : %d   D\x82j\x85 trait\x82"
                  "es : %d",
                  bilan.rapprochees, bilan.enregistrees, bilan.laissees, bilan.passees);
    ecrit_ligne(17, texte);
    if (releve.solde_donne) {
        std::string solde = "Solde du relev\x82";
        if (releve.date_solde.IsValid()) solde += " au " + texte_date_longue(releve.date_solde);
        solde += " : " + texte_montant(releve.solde_final) +
                 "   Solde banque : " + texte_montant(contexte.solde_banque);
        ecrit_ligne(18, solde);
        const TMontant ecart = releve.solde_final - contexte.solde_banque;
        if (ecart == TMontant(0, 0))
            ecrit_ligne(19, "Pas d'\x82"
                            "cart entre le relev\x82 et le solde banque");
        else
            ecrit_ligne(19, "Ecart (relev\x82 moins solde banque) : " + texte_montant(ecart));
    }
    if (!bilan.panne.empty()) ecrit_ligne(21, bilan.panne);
}

} // namespace

void rapprochement(pctxt contexte) {
    // The statement named last, offered again for the whole run.
    static char dernier[LONG_NOM + 1] = "";
    eff_esp_trav();
    if (contexte->suivant < 1) {
        annonce(COMPTE_ENDOMMAGE);
        return;
    }
    char compagnon[LONG_NOM + 1];
    if (nom_compagnon(contexte->nom_fichier, compagnon) != 0) {
        annonce(NOM_TROP_LONG);
        return;
    }

    Releve releve;
    for (;;) {
        ecrit_ligne(LIGNE_QUESTION, QUESTION_FICHIER);
        // A long name runs onto the next line: what an earlier one left there goes first.
        efface_ligne(LIGNE_NOM + 1);
        gotoxy(1, LIGNE_NOM);
        char nom[LONG_NOM + 1];
        Saisie_clavier(0, LONG_NOM, nom, dernier[0] != '\0' ? dernier : nullptr, 0);
        if (nom[0] == 27) {
            eff_esp_trav();
            return;
        }
        std::snprintf(dernier, sizeof dernier, "%s", nom);
        std::string erreur;
        if (lit_releve(nom, releve, erreur) == 0) break;
        ecrit_ligne(LIGNE_MESSAGE_NOM, erreur);
    }

    Lignes_traitees traitees;
    if (!traitees.lit(compagnon)) {
        char texte[CONSOLE_COLONNES * 2];
        std::snprintf(texte, sizeof texte, "Lecture impossible du fichier %.40s", compagnon);
        annonce(texte);
        return;
    }

    Correspondances correspondances;
    if (!correspondances.lit(*contexte, releve)) {
        annonce(COMPTE_ENDOMMAGE);
        return;
    }
    const std::vector<std::string> cles = cles_des_lignes(releve);
    const int total = static_cast<int>(releve.lignes.size());
    // The lines handled before take their entries first; one whose entry is not there (the
    // walk that remembered it was stopped before the change) is offered again.
    std::vector<bool> passees(releve.lignes.size(), false);
    for (int k = 0; k < total; ++k)
        passees[static_cast<std::size_t>(k)] =
            traitees.contient(cles[k]) &&
            correspondances.reclame(k, traitees.fiche(cles[k]), traitees.confirmee(cles[k]));
    Bilan bilan;
    bilan.laissees = static_cast<int>(releve.refusees.size());
    bilan.interrompu = !montre_refusees(releve);
    for (int k = 0; k < total; ++k) {
        if (passees[static_cast<std::size_t>(k)]) {
            ++bilan.passees;
            continue;
        }
        if (bilan.interrompu) {
            ++bilan.laissees;
            continue;
        }
        const Ligne_en_cours ligne{releve.lignes[static_cast<std::size_t>(k)],
                                   k,
                                   cles[k],
                                   compagnon,
                                   traitees,
                                   correspondances,
                                   bilan.panne};
        const Issue issue = traite_ligne(contexte, ligne, total);
        switch (issue) {
        case Issue::rapprochee:
            ++bilan.rapprochees;
            affiche_soldes(*contexte);
            break;
        case Issue::enregistree:
            ++bilan.enregistrees;
            affiche_soldes(*contexte);
            break;
        case Issue::passee:
            ++bilan.passees;
            break;
        case Issue::laissee:
            ++bilan.laissees;
            break;
        case Issue::arret:
        case Issue::panne:
            ++bilan.laissees;
            bilan.interrompu = true;
            break;
        }
        efface_ligne(LIGNE_REPONSE);
    }
    affiche_bilan(*contexte, releve, bilan);
}
