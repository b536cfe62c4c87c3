// Reconciliation from the bank's statement file (F5 at the main menu): the file named and
// read, then each of its lines in date order offered the entries it may be, marked or
// recorded on the user's word, remembered beside the account once handled, and a summary.
#include "part1.h"

#include "code.h"
#include "console.h"
#include "cp437.h"
#include "fct_base.h"
#include "fct_base/journal_compte.h"
#include "lignes.h"
#include "questions.h"
#include "rapprochement.h"
#include "regles.h"
#include "releve.h"
#include "saisie.h"
#include "textes.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* QUESTION_FICHIER =
    CP437("Relevé bancaire à rapprocher (fichier OFX, QFX, QIF ou CSV)");
constexpr const char* QUESTION_REGLE = CP437("Retenir ce code pour ce libellé (O/N) ");
// The layouts file of CSV statements, beside the codes file.
const char FICHIER_DISPOSITIONS[] = "colonnes.txt";
constexpr const char* QUESTION_PROPOSITION = CP437("Est-ce cette opération (O/N) ");
constexpr const char* QUESTION_NOUVELLE = CP437("Enregistrer comme nouvelle opération (O/N) ");
const char QUESTION_DEJA_MARQUEE[] = "Passer cette ligne une fois pour toutes (O/N) ";
constexpr const char* AUCUNE = CP437("Aucune opération du compte ne correspond à cette ligne");
constexpr const char* AUCUNE_AUTRE =
    CP437("Aucune autre opération du compte ne correspond à cette ligne");
constexpr const char* DATE_1970 =
    CP437("Ligne datée de 1970 : elle ne peut marquer aucune opération");
constexpr const char* FICHIER_PLEIN = CP437("Fichier plein : la ligne ne peut être enregistrée");
constexpr const char* SOLDE_HORS_LIMITE = CP437("Ligne laissée : un solde dépasserait sa limite");
constexpr const char* SUITE = CP437("Une touche pour continuer, Echap pour arrêter");
constexpr const char* NOM_TROP_LONG =
    CP437("Nom du compte trop long pour le fichier des lignes traitées");

using namespace lignes::releve;

enum class Issue { rapprochee, enregistree, passee, laissee, arret, panne, sures };

struct Bilan {
    int rapprochees = 0;
    int sures = 0; // of the rapprochees, those accepted at once (A)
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

void affiche_ligne_releve(const Releve& releve, const Ligne_releve& ligne, int rang, int total) {
    char texte[CONSOLE_COLONNES * 2];
    std::snprintf(texte, sizeof texte, CP437("Ligne %d/%d du relevé : %s  %s"), rang, total,
                  texte_date_longue(ligne.Date_Op).c_str(), texte_montant(ligne.montant).c_str());
    std::string entete = texte;
    if (ligne.numero_chq != 0) entete += CP437("  chèque ") + std::to_string(ligne.numero_chq);
    ecrit_ligne(LIGNE_RELEVE, entete);
    ecrit_ligne(LIGNE_LIBELLE, "  " + std::string(libelle_de(releve, ligne)));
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
    const Releve& releve;
    int sures; // the number of sure lines A accepts at this line's questions; 0: A not offered
};

// The walk's O or N (`defaut` offered) at column 1 of `ligne`: 1 yes, 0 no, -1 Esc; where sure
// lines are offered, said on line 20, A gives 2.
int question_ligne(const Ligne_en_cours& l, int ligne, const char* question, const char* defaut) {
    if (l.sures == 0) return question_oui_non(ligne, question, defaut);
    ecrit_ligne(LIGNE_CODE, CP437("A : accepter les rapprochements sûrs"));
    for (;;) {
        gotoxy(1, ligne);
        cprintf("%s", question);
        char reponse[2];
        Saisie_clavier(0, 1, reponse, defaut, 0);
        const char c = majuscule(reponse[0]);
        if (c == 'O' || c == 'N' || c == 'A' || c == 27) efface_ligne(LIGNE_CODE);
        if (c == 'O') return 1;
        if (c == 'N') return 0;
        if (c == 'A') return 2;
        if (c == 27) return -1;
    }
}

// The line remembered alone (passed for good: its entry does not change); false, said in
// `panne`, when it cannot be.
bool memorise(const Ligne_en_cours& l) {
    if (l.traitees.confirme(l.compagnon, l.cle)) return true;
    char texte[CONSOLE_COLONNES * 2];
    std::snprintf(texte, sizeof texte, CP437("Ligne non mémorisée : écriture impossible de %.30s"),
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
    const int reponse = question_ligne(l, LIGNE_FICHE, QUESTION_NOUVELLE, "N");
    if (reponse < 0) return Issue::arret;
    if (reponse == 2) return Issue::sures;
    if (reponse == 0) return Issue::laissee;
    // Said before the code is asked for an entry that cannot be made.
    if (contexte->suivant >= SUIVANT_MAX) return annonce_et_attend(FICHIER_PLEIN);
    char code[LONG_CODE + 1];
    const std::string libelle(libelle_de(l.releve, l.ligne));
    const std::string regle = code_de_regle(*contexte, libelle);
    if (saisie_code(contexte, regle.empty() ? code_propose(*contexte, libelle) : regle, code) != 0)
        return Issue::arret;
    if (regle.empty()) {
        efface_ligne(LIGNE_REPONSE);
        const int retenir = question_oui_non(LIGNE_REPONSE, QUESTION_REGLE, "N");
        if (retenir < 0) return Issue::arret;
        if (retenir == 1 && !retiens_regle(*contexte, texte_de_regle(libelle), code)) {
            ecrit_ligne(LIGNE_ANNONCE,
                        CP437("Règle non retenue : écriture impossible du fichier des règles"));
            ecrit_ligne(LIGNE_REPONSE, SUITE);
            if (getkey() == key::esc) return Issue::arret;
        }
    }
    // A failed write says why at the cursor, on the last line of the work area.
    efface_ligne(LIGNE_REPONSE);
    const Fiche fiche = fiche_de_ligne(l.releve, l.ligne, code);
    // Refused before the line is remembered.
    if (!somme_exacte(contexte->solde_reel, fiche.montant) ||
        !somme_exacte(contexte->solde_banque, fiche.montant))
        return annonce_et_attend(SOLDE_HORS_LIMITE);
    const Ajout_compagnon memoire = ligne_memorisee(l);
    switch (enregistre_fiche(contexte, fiche, &memoire)) {
    case Issue_ligne::faite:
        l.traitees.ajoutee(l.cle);
        l.correspondances.insere(fiche);
        return Issue::enregistree;
    case Issue_ligne::fichier_plein:
        return annonce_et_attend(FICHIER_PLEIN);
    case Issue_ligne::solde_hors_limite:
        return annonce_et_attend(SOLDE_HORS_LIMITE);
    case Issue_ligne::non_ecrite:
    case Issue_ligne::entete_endommage:
    case Issue_ligne::date_1970:
    case Issue_ligne::deja_marquee:
        break;
    }
    l.panne = OPERATION_NON_ENREGISTREE;
    return Issue::panne;
}

// A deferred card debit: the card entries the line totals, offered over lines 18 and 19, all
// marked on its date on O, the line remembered first with the last of them. `refuse` on N.
Issue propose_differe(pctxt contexte, const Ligne_en_cours& l,
                      const Correspondances::Debit_differe& differe, bool& refuse) {
    efface_propositions();
    char texte[CONSOLE_COLONNES * 2];
    const int nombre = static_cast<int>(differe.numeros.size());
    std::snprintf(texte, sizeof texte,
                  CP437("Débit différé : %d opération%s CB. du %02u/%02u au %02u/%02u = %s"),
                  nombre, nombre > 1 ? "s" : "", differe.du.DayOfMonth(), differe.du.Month(),
                  differe.au.DayOfMonth(), differe.au.Month(),
                  texte_montant(l.ligne.montant).c_str());
    ecrit_ligne(LIGNE_PROPOSITION, texte);
    const int reponse = question_ligne(l, LIGNE_FICHE, "Les marquer (O/N) ", "O");
    if (reponse < 0) return Issue::arret;
    if (reponse == 2) return Issue::sures;
    if (reponse == 0) {
        refuse = true;
        return Issue::laissee;
    }
    if (!somme_exacte(contexte->solde_banque, l.ligne.montant))
        return annonce_et_attend(SOLDE_HORS_LIMITE);
    // Every entry marked on the line's date and the line remembered, in one change.
    std::vector<std::pair<int, Fiche>> marquees;
    for (const int numero : differe.numeros) {
        if (l.correspondances.carte_marquee(numero)) continue;
        Fiche fiche{};
        if (Lecture_ligne(contexte->nom_fichier, numero, fiche) != 0) {
            l.panne = COMPTE_ENDOMMAGE;
            return Issue::panne;
        }
        fiche.Date_Marquage = l.ligne.Date_Op;
        marquees.emplace_back(numero, fiche);
    }
    // A failed write says why at the cursor, on the last line of the work area.
    gotoxy(1, LIGNE_REPONSE);
    const Ajout_compagnon memoire = ligne_memorisee(l);
    const int marque =
        marquees.empty() ? (memorise(l) ? 0 : -1) : Marque_fiches(contexte, marquees, &memoire);
    if (marque == -2) return annonce_et_attend(SOLDE_HORS_LIMITE);
    if (marque != 0) {
        if (l.panne.empty()) l.panne = MARQUAGE_NON_ENREGISTRE;
        return Issue::panne;
    }
    l.traitees.ajoutee(l.cle);
    for (const auto& [numero, fiche] : marquees)
        l.correspondances.marque(numero, fiche.Date_Marquage);
    return Issue::rapprochee;
}

Issue traite_ligne(pctxt contexte, const Ligne_en_cours& l, int total) {
    eff_esp_trav();
    affiche_ligne_releve(l.releve, l.ligne, l.k + 1, total);
    if (l.ligne.Date_Op.Year() == ANNEE_NON_MARQUEE) return annonce_et_attend(DATE_1970);

    // An entry of this amount marked already, by hand or by a walk stopped before its line was
    // remembered, answering for no other line: the line can be passed for good.
    for (const int numero : l.correspondances.deja_marquees(l.k)) {
        const Fiche& fiche = l.correspondances.fiche(numero);
        propose_fiche(CP437("Ligne déjà marquée : fiche ") + std::to_string(numero), fiche, numero);
        const int reponse = question_ligne(l, LIGNE_REPONSE, QUESTION_DEJA_MARQUEE, "O");
        if (reponse < 0) return Issue::arret;
        if (reponse == 2) return Issue::sures;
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
        std::snprintf(texte, sizeof texte, CP437("Opération du compte proposée (%d/%d) :"), i + 1,
                      nombre);
        propose_fiche(texte, fiche, numeros[i]);
        const int reponse = question_ligne(l, LIGNE_REPONSE, QUESTION_PROPOSITION, "O");
        if (reponse < 0) return Issue::arret;
        if (reponse == 2) return Issue::sures;
        if (reponse == 0) continue;
        if (!somme_exacte(contexte->solde_banque, fiche.montant))
            return annonce_et_attend(SOLDE_HORS_LIMITE);
        // A failed write says why at the cursor, on the last line of the work area.
        gotoxy(1, LIGNE_REPONSE);
        const Ajout_compagnon memoire = ligne_memorisee(l);
        const Issue_ligne marque =
            marque_fiche(contexte, numeros[i], fiche, l.ligne.Date_Op, &memoire);
        if (marque == Issue_ligne::faite) {
            l.traitees.ajoutee(l.cle);
            l.correspondances.marque(numeros[i], l.ligne.Date_Op);
            return Issue::rapprochee;
        }
        if (marque == Issue_ligne::solde_hors_limite) return annonce_et_attend(SOLDE_HORS_LIMITE);
        l.panne = MARQUAGE_NON_ENREGISTRE;
        return Issue::panne;
    }
    Correspondances::Debit_differe differe;
    if (l.correspondances.differe(l.releve, l.k, differe)) {
        bool refuse = false;
        const Issue issue = propose_differe(contexte, l, differe, refuse);
        if (!refuse) return issue;
    }
    return propose_nouvelle(contexte, l, nombre == 0);
}

// What a walk shares with its lines.
struct Marche {
    const Releve& releve;
    const Cles_lignes& cles;
    const char* compagnon;
    Lignes_traitees& traitees;
    Correspondances& correspondances;
};

// A: the sure lines marked one by one, each remembered, marked and said done as the walk does
// it; `faites` gets them. A line the bank balance cannot take is left to the walk. Stops at a
// failed write, said in the summary.
void accepte_sures(pctxt contexte, const Marche& m, const std::vector<int>& sures,
                   std::vector<bool>& faites, Bilan& bilan) {
    for (const int k : sures) {
        const std::vector<int> numeros = m.correspondances.libres(k);
        if (numeros.size() != 1) continue;
        const Ligne_releve& ligne = m.releve.lignes[static_cast<std::size_t>(k)];
        Fiche fiche = m.correspondances.fiche(numeros[0]);
        if (!somme_exacte(contexte->solde_banque, fiche.montant)) continue;
        const Ligne_en_cours l{ligne,       k,          m.cles[static_cast<std::size_t>(k)],
                               m.compagnon, m.traitees, m.correspondances,
                               bilan.panne, m.releve,   0};
        gotoxy(1, LIGNE_REPONSE);
        const Ajout_compagnon memoire = ligne_memorisee(l);
        const Issue_ligne marque =
            marque_fiche(contexte, numeros[0], fiche, ligne.Date_Op, &memoire);
        if (marque == Issue_ligne::solde_hors_limite) continue;
        if (marque != Issue_ligne::faite) {
            bilan.panne = MARQUAGE_NON_ENREGISTRE;
            return;
        }
        m.traitees.ajoutee(l.cle);
        m.correspondances.marque(numeros[0], ligne.Date_Op);
        faites[static_cast<std::size_t>(k)] = true;
        ++bilan.rapprochees;
        ++bilan.sures;
        affiche_soldes(*contexte);
    }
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
        std::snprintf(texte, sizeof texte, CP437("%d ligne%s du relevé laissée%s :"), nombre,
                      nombre > 1 ? "s" : "", nombre > 1 ? "s" : "");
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

// A number typed at column 1 of line 20 after `question`, from `minimum` to `maximum`, asked
// again until it is one. -1 on Esc.
int saisie_numero(const char* question, int minimum, int maximum) {
    for (;;) {
        ecrit_ligne(LIGNE_CODE, question);
        char reponse[3];
        const int longueur = Saisie_clavier(0, 2, reponse, nullptr, 0);
        if (reponse[0] == 27) return -1;
        int numero = 0;
        bool nombre = longueur > 0;
        for (int i = 0; i < longueur; ++i) {
            if (reponse[i] < '0' || reponse[i] > '9') nombre = false;
            numero = numero * 10 + (reponse[i] - '0');
        }
        if (nombre && numero >= minimum && numero <= maximum) {
            efface_ligne(LIGNE_REPONSE);
            return numero;
        }
        ecrit_ligne(LIGNE_REPONSE, CP437("Numéro de colonne incorrect"));
    }
}

// The columns of a CSV header whose names tell nothing, chosen by their numbers: the date, the
// label, the amount or else a debit and a credit. false on Esc.
bool choisit_colonnes(const Releve& releve, Colonnes_csv& colonnes) {
    eff_esp_trav();
    ecrit_ligne(LIGNE_RELEVE,
                CP437("Colonnes du relevé CSV non reconnues : indiquez leurs numéros"));
    std::string ligne;
    int y = LIGNE_LIBELLE;
    const int nombre = static_cast<int>(releve.colonnes.size());
    for (int k = 0; k < nombre && y < LIGNE_CODE; ++k) {
        char texte[32];
        std::snprintf(texte, sizeof texte, "%d %.16s  ", k + 1,
                      releve.colonnes[static_cast<std::size_t>(k)].c_str());
        if (ligne.size() + std::strlen(texte) >= CONSOLE_COLONNES) {
            ecrit_ligne(y++, ligne);
            ligne.clear();
        }
        ligne += texte;
    }
    if (y < LIGNE_CODE) ecrit_ligne(y, ligne);
    const int date = saisie_numero("Colonne de la date : ", 1, nombre);
    if (date < 0) return false;
    const int libelle = saisie_numero(CP437("Colonne du libellé (0 : aucune) : "), 0, nombre);
    if (libelle < 0) return false;
    const int montant =
        saisie_numero(CP437("Colonne du montant (0 : débit et crédit à part) : "), 0, nombre);
    if (montant < 0) return false;
    int debit = 0;
    int credit = 0;
    while (montant == 0 && debit == 0 && credit == 0) {
        debit = saisie_numero(CP437("Colonne du débit (0 : aucune) : "), 0, nombre);
        if (debit < 0) return false;
        credit = saisie_numero(CP437("Colonne du crédit (0 : aucune) : "), 0, nombre);
        if (credit < 0) return false;
    }
    colonnes = Colonnes_csv{date - 1, libelle - 1, montant - 1, debit - 1, credit - 1};
    return true;
}

void affiche_bilan(const ctxt& contexte, const Releve& releve, const Bilan& bilan) {
    eff_esp_trav();
    char texte[CONSOLE_COLONNES * 2];
    const int total = static_cast<int>(releve.lignes.size() + releve.refusees.size());
    std::snprintf(texte, sizeof texte, CP437("Rapprochement %s : %d ligne%s dans le relevé"),
                  bilan.interrompu ? "interrompu" : CP437("terminé"), total, total > 1 ? "s" : "");
    ecrit_ligne(16, texte);
    std::snprintf(
        texte, sizeof texte,
        CP437("Rapprochées : %d   Enregistrées : %d   Laissées : %d   Déjà traitées : %d"),
        bilan.rapprochees, bilan.enregistrees, bilan.laissees, bilan.passees);
    ecrit_ligne(17, texte);
    if (releve.solde_donne) {
        std::string solde = CP437("Solde du relevé");
        if (releve.date_solde.IsValid()) solde += " au " + texte_date_longue(releve.date_solde);
        solde += " : " + texte_montant(releve.solde_final) +
                 "   Solde banque : " + texte_montant(contexte.solde_banque);
        ecrit_ligne(18, solde);
        const TMontant ecart = releve.solde_final - contexte.solde_banque;
        if (ecart == TMontant(0, 0))
            ecrit_ligne(19, CP437("Pas d'écart entre le relevé et le solde banque"));
        else
            ecrit_ligne(19, CP437("Ecart (relevé moins solde banque) : ") + texte_montant(ecart));
    }
    if (bilan.sures > 0) {
        std::snprintf(texte, sizeof texte, CP437("dont %d rapprochement%s sûr%s accepté%s (A)"),
                      bilan.sures, bilan.sures > 1 ? "s" : "", bilan.sures > 1 ? "s" : "",
                      bilan.sures > 1 ? "s" : "");
        ecrit_ligne(20, texte);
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
        const std::string dispositions =
            nom_pres_des_codes(contexte->nom_fich_code, FICHIER_DISPOSITIONS);
        int lu = lit_releve(nom, releve, erreur, dispositions.c_str());
        if (lu == -2) {
            // Its columns chosen once, then kept for every file of that header.
            Colonnes_csv colonnes;
            if (!choisit_colonnes(releve, colonnes)) {
                eff_esp_trav();
                return;
            }
            eff_esp_trav();
            if (!retiens_disposition(dispositions.c_str(), releve.entete, colonnes)) {
                ecrit_ligne(LIGNE_QUESTION, QUESTION_FICHIER);
                ecrit_ligne(LIGNE_MESSAGE_NOM,
                            CP437("Colonnes non retenues : écriture impossible de ") +
                                dispositions);
                continue;
            }
            lu = lit_releve(nom, releve, erreur, dispositions.c_str());
        }
        if (lu == 0) break;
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
    const Cles_lignes cles(releve);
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
    const Marche marche{releve, cles, compagnon, traitees, correspondances};
    // The lines A marked, counted there.
    std::vector<bool> faites(releve.lignes.size(), false);
    bool premiere = true;
    for (int k = 0; k < total; ++k) {
        if (passees[static_cast<std::size_t>(k)]) {
            ++bilan.passees;
            continue;
        }
        if (faites[static_cast<std::size_t>(k)]) continue;
        if (bilan.interrompu) {
            ++bilan.laissees;
            continue;
        }
        // The sure lines are offered at the first line walked only.
        std::vector<int> sures;
        if (premiere) sures = correspondances.sures(releve, passees);
        premiere = false;
        const Ligne_en_cours ligne{releve.lignes[static_cast<std::size_t>(k)],
                                   k,
                                   cles[k],
                                   compagnon,
                                   traitees,
                                   correspondances,
                                   bilan.panne,
                                   releve,
                                   static_cast<int>(sures.size())};
        const Issue issue = traite_ligne(contexte, ligne, total);
        if (issue == Issue::sures) {
            accepte_sures(contexte, marche, sures, faites, bilan);
            bilan.interrompu = !bilan.panne.empty();
            // This line again, unless A marked it.
            --k;
            continue;
        }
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
        case Issue::sures:
            ++bilan.laissees;
            bilan.interrompu = true;
            break;
        }
        efface_ligne(LIGNE_REPONSE);
    }
    affiche_bilan(*contexte, releve, bilan);
}
