// CLOTURE, F9 at FICHIER's "Nom du fichier": a financial year of the account in use closed
// into an archive account. The closing date and the archive's name are asked on the work area,
// then the entries the bank cleared up to that date move to the archive in one commit
// (cloture.h), which F4 undoes. At each opening of an account, a closing a stop left midway is
// finished or undone, and an account near its limit says so.
#include "part1.h"

#include "annulation.h"
#include "cloture.h"
#include "console.h"
#include "cp437.h"
#include "fct_base.h"
#include "fichiers.h"
#include "lignes.h"
#include "partage_cloture.h"
#include "questions.h"
#include "saisie.h"
#include "textes.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace lignes::cloture;
// An account of more entries than this is told at its opening that it nears its limit.
constexpr int FICHES_ALERTE = 30000;

// Said on the last line of the work area, the questions above it cleared.
int refuse(const char* texte) {
    for (int ligne = LIGNE_TITRE; ligne <= LIGNE_MESSAGE; ++ligne)
        efface_ligne(ligne);
    cprintf("%.80s", texte);
    return -1;
}

// The archive's name offered: the account's file name without its extension, a dash and the
// year closed ("ABC-2025.cpt").
std::string archive_offerte(const char* compte, const TDate& date) {
    std::string nom = nom_sans_dossier(compte);
    const std::size_t point = nom.rfind('.');
    if (point != std::string::npos && point > 0) nom.erase(point);
    char annee[16];
    std::snprintf(annee, sizeof annee, "-%04u", date.Year() % 10000);
    return nom + annee + EXTENSION_COMPTE;
}

// The archive's name asked until it is a bare name of a file that is not there; empty on Esc.
std::string demande_archive(const char* compte, const TDate& date) {
    const std::string offerte = archive_offerte(compte, date);
    char reponse[LONG_NOM + 1];
    for (;;) {
        efface_ligne(LIGNE_NOM);
        cprintf("Nom de l'archive ");
        Saisie_clavier(0, 40, reponse, offerte.size() <= 40 ? offerte.c_str() : nullptr, 0);
        if (reponse[0] == 27) return std::string();
        const std::string archive = nom_archive(compte, reponse);
        if (archive.empty())
            refuse("Un nom de fichier .cpt sans dossier, dans le dossier du compte");
        else if (fichier_ordinaire(archive.c_str()) || meme_fichier(archive.c_str(), compte))
            refuse(CP437("Ce fichier existe déjà : clôture refusée, choisissez un autre nom"));
        else
            return archive;
    }
}

} // namespace

int cloture(pctxt contexte) {
    eff_esp_trav();
    // A transfer still to be finished knows this account by its header before and after its
    // entry: a closing changes that header under it (a side not yet written here would be lost).
    const std::string virement = virement_en_attente(contexte->nom_fichier);
    if (!virement.empty())
        return refuse((CP437("Clôture refusée : ") + virement + " en attente").c_str());
    gotoxy(1, LIGNE_TITRE);
    cprintf(CP437("CLOTURE : les fiches marquées jusqu'à la date passent dans une archive"));
    // The last day of the year before the working date is offered; the working date stays.
    ctxt copie = *contexte;
    copie.date_sys = TDate(31, 12, contexte->date_sys.Year() - 1);
    TDate date;
    if (Saisie_date(&copie, date, 0) != 0) {
        eff_esp_trav();
        return -1;
    }
    if (date.Julian() > TDate().Julian())
        return refuse(CP437("Date après aujourd'hui : clôture refusée"));

    std::vector<unsigned char> octets;
    Partage_cloture partage;
    const Refus_cloture refus = lit_compte_entier(contexte->nom_fichier, octets)
                                    ? partage_cloture(octets, date, partage)
                                    : Refus_cloture::compte_endomage;
    if (refus == Refus_cloture::compte_endomage) return refuse(COMPTE_ENDOMMAGE);
    if (refus == Refus_cloture::rien_a_deplacer) {
        const std::string texte = CP437("Aucune fiche marquée jusqu'au ") +
                                  texte_date_longue(date) + CP437(" : rien à clôturer");
        return refuse(texte.c_str());
    }
    if (refus == Refus_cloture::limite_depassee)
        return refuse(
            CP437("Un solde d'ouverture passerait la limite d'un montant : clôture refusée"));

    const std::string archive = demande_archive(contexte->nom_fichier, date);
    if (archive.empty()) {
        eff_esp_trav();
        return -1;
    }
    char question[96];
    std::snprintf(question, sizeof question,
                  CP437("%i fiches vers l'archive, %i restent : clôturer (O/N) "),
                  partage.deplacees, partage.gardees);
    efface_ligne(LIGNE_MESSAGE);
    if (question_oui_non(LIGNE_MESSAGE, question, "N") != 1) {
        eff_esp_trav();
        return -1;
    }
    if (commit_cloture(*contexte, archive, date, partage) != 0)
        return refuse(OPERATION_NON_ENREGISTREE);
    eff_esp_trav();
    gotoxy(1, LIGNE_MESSAGE);
    cprintf(CP437("Exercice clôturé : %i fiches dans %.50s"), partage.deplacees, archive.c_str());
    return 0;
}

void cloture_a_l_ouverture(const char* compte, int ligne) {
    const int reprise = reprise_cloture(compte);
    if (reprise != 0) {
        efface_ligne(ligne);
        if (reprise == 1)
            cprintf(CP437("Clôture interrompue : terminée"));
        else if (reprise == 2)
            cprintf(CP437("Clôture interrompue : annulée, le compte est comme avant"));
        else
            cprintf(CP437("Fichier de clôture endommagé : écarté, aucun compte écrit"));
        return;
    }
    ctxt entete{};
    if (Lecture_entete(compte, entete) == 0 && entete.suivant - 1 > FICHES_ALERTE) {
        efface_ligne(ligne);
        cprintf(CP437("%i fiches sur %i possibles : FICHIER puis F9 pour clôturer un exercice"),
                entete.suivant - 1, MAX_FICHES);
    }
}
