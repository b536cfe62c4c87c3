// Recurring operations: each record of the ".aut" file appends, as ordinary entries, the
// occurrences that have fallen due since its next date; the advanced dates are written back
// so that no occurrence is ever applied twice, nor lost.
#include "auto_op.h"

#include "console.h"
#include "cp437.h"
#include "fct_base.h"
#include "fct_base/journal_compte.h"
#include "fichiers.h"
#include "intention.h"
#include "journal.h"
#include "lignes.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using namespace lignes::rattrapage;

static_assert(MAX_OP_AUTO == 32767 && MAX_FICHES == 32766, "the limits the messages name");

const char TITRE[] = "Mise a jour des operations automatiques";
constexpr const char* TROP_GRAND =
    CP437("Trop d'opérations automatiques (32767 au plus) : aucune n'est appliquée");
constexpr const char* ENDOMMAGE =
    CP437("Fichier endommagé : opérations automatiques non appliquées");
constexpr const char* PLEIN =
    CP437("Fichier plein : 32766 opérations au plus, les suivantes ne sont pas appliquées");
constexpr const char* HORS_LIMITE =
    CP437("Solde réel à sa limite : des opérations automatiques ne sont pas appliquées");
constexpr const char* AUT_NON_ECRIT =
    CP437("Opérations automatiques non appliquées : écriture impossible du fichier .aut");
constexpr const char* INTERROMPUES =
    CP437("Opérations automatiques interrompues : écriture impossible dans le compte");
constexpr const char* EN_ATTENTE =
    CP437("Fichier .aut non écrit : nouvel essai avant la prochaine écriture du compte");
constexpr const char* NON_CORRIGE =
    CP437("Fichier .aut non corrigé : vérifiez les dates des opérations automatiques");

// A date that names a day of the calendar as the date class builds one (years 0 to 99 would
// be read back as 1900 to 1999).
bool date_calendaire(const TDate& date) {
    return date.IsValid() && TDate(date.DayOfMonth(), date.Month(), date.Year()) == date;
}

long rang_mois(const TDate& date) {
    return static_cast<long>(date.Year()) * 12 + static_cast<long>(date.Month()) - 1;
}

// Fiche_auto.Date_Op holds the schedule's day: see Jour_voulu.
bool jour_garde(const Op_Auto& op) {
    const TDate date_op = op.Fiche_auto.Date_Op;
    const TDate suivant = op.Date_Suivant;
    if (!op.Valide() || !date_calendaire(date_op)) return false;
    const long ecart = rang_mois(suivant) - rang_mois(date_op);
    if (ecart < 0 || ecart % op.Frequence != 0) return false;
    return suivant.DayOfMonth() ==
           std::min(date_op.DayOfMonth(), jours_du_mois(suivant.Month(), suivant.Year()));
}

// The records that cannot be followed, by their number in the file.
void annonce_ignorees(const std::vector<Op_Auto>& ops) {
    std::vector<int> numeros;
    for (std::size_t i = 0; i < ops.size(); ++i)
        if (!ops[i].Valide()) numeros.push_back(static_cast<int>(i) + 1);
    if (numeros.empty()) return;
    std::string texte;
    if (numeros.size() == 1) {
        texte = CP437("Opération automatique n° ") + std::to_string(numeros[0]) +
                CP437(" ignorée : fréquence ou date incorrecte");
    } else {
        texte = CP437("Opérations automatiques ignorées (fréquence ou date incorrecte) : n°");
        for (int numero : numeros) {
            const std::string suite = " " + std::to_string(numero);
            if (texte.size() + suite.size() > static_cast<std::size_t>(CONSOLE_COLONNES) - 4) {
                texte += " ...";
                break;
            }
            texte += suite;
        }
    }
    ecrit_sur_ligne(LIGNE_IGNOREES, texte);
}

// What the update recorded, on one line: how many entries, then each label with its count
// in the order first met, as many as the line holds.
void annonce_enregistrees(const std::vector<Fiche>& occurrences) {
    std::vector<std::pair<std::string, int>> libelles;
    for (const Fiche& f : occurrences) {
        std::string libelle(f.libelle, strnlen(f.libelle, sizeof f.libelle));
        libelle.erase(libelle.find_last_not_of(' ') + 1);
        const auto meme = std::find_if(libelles.begin(), libelles.end(),
                                       [&](const auto& l) { return l.first == libelle; });
        if (meme == libelles.end())
            libelles.emplace_back(libelle, 1);
        else
            ++meme->second;
    }
    const bool une = occurrences.size() == 1;
    std::string texte = std::to_string(occurrences.size()) +
                        (une ? CP437(" opération automatique enregistrée :")
                             : CP437(" opérations automatiques enregistrées :"));
    const std::size_t largeur = static_cast<std::size_t>(CONSOLE_COLONNES);
    for (std::size_t i = 0; i < libelles.size(); ++i) {
        std::string element = (i == 0 ? " " : ", ") + libelles[i].first;
        if (libelles[i].second > 1) element += " x " + std::to_string(libelles[i].second);
        // Room is kept for the mark of a list cut, unless this is its last label.
        const std::size_t reste = i + 1 < libelles.size() ? 5 : 0;
        if (texte.size() + element.size() + reste > largeur) {
            texte += ", ...";
            break;
        }
        texte += element;
    }
    ecrit_sur_ligne(LIGNE_ENREGISTREES, texte);
}

} // namespace

Op_Auto::Op_Auto() : Frequence(0), Date_Suivant(), Fiche_auto() {}

bool Op_Auto::Valide() const {
    return Frequence >= 1 && date_calendaire(Date_Suivant);
}

bool Op_Auto::Echue(const TDate& aujourdhui) const {
    return Valide() && TDate(Date_Suivant) < aujourdhui;
}

unsigned Op_Auto::Jour_voulu() const {
    return jour_garde(*this) ? TDate(Fiche_auto.Date_Op).DayOfMonth()
                             : TDate(Date_Suivant).DayOfMonth();
}

void Op_Auto::Avance() {
    const unsigned jour = Jour_voulu();
    if (!jour_garde(*this)) Fiche_auto.Date_Op = Date_Suivant;
    const TDate suivant = Date_Suivant;
    const unsigned rang = suivant.Month() - 1 + static_cast<unsigned>(Frequence);
    const unsigned mois = rang % 12 + 1;
    const unsigned annee = suivant.Year() + rang / 12;
    Date_Suivant = TDate(std::min(jour, jours_du_mois(mois, annee)), mois, annee);
}

int Op_Auto::Mise_A_Jour(pctxt contexte, std::vector<Fiche>& occurrences, const TDate& aujourdhui) {
    int cr = 0;
    while (Echue(aujourdhui) && contexte->suivant >= 1 && contexte->suivant < SUIVANT_MAX &&
           somme_exacte(contexte->solde_reel, Fiche_auto.montant)) {
        Fiche fiche = Fiche_auto;
        fiche.Date_Op = Date_Suivant;
        fiche.Date_Marquage = date_non_marquee();
        fiche.libelle[LONG_LIBELLE] = '\0';
        fiche.code[LONG_CODE] = '\0';
        occurrences.push_back(fiche);
        ++contexte->suivant;
        contexte->solde_reel += fiche.montant;
        Avance();
        cr = 1;
    }
    return cr;
}

int derive_Nom_auto(const char* nom_fichier, char* Nom_auto) {
    const std::string nom = nom_derive(nom_fichier, ".aut");
    std::snprintf(Nom_auto, LONG_NOM + 1, "%s", nom.c_str());
    return nom.empty() ? -1 : 0;
}

int Lecture_op_auto(const char* nom, std::vector<Op_Auto>& ops) {
    ops.clear();
    errno = 0;
    std::FILE* f = ouvre_en_lecture(nom, TAILLE_MAX_OP_AUTO);
    if (f == nullptr) return errno == EFBIG ? -2 : -1;
    int cr = 0;
    Op_Auto op;
    while (std::fread(&op, sizeof op, 1, f) == 1) {
        // Only a file grown since its size was taken holds more.
        if (ops.size() == static_cast<std::size_t>(MAX_OP_AUTO)) {
            cr = -2;
            ops.clear();
            break;
        }
        ops.push_back(op);
    }
    std::fclose(f);
    return cr;
}

namespace {

std::string octets_op_auto(const std::vector<Op_Auto>& ops) {
    return std::string(reinterpret_cast<const char*>(ops.data()), ops.size() * sizeof(Op_Auto));
}

} // namespace

bool Ecriture_op_auto(const char* nom, const std::vector<Op_Auto>& ops) {
    const std::string octets = octets_op_auto(ops);
    Action_journal remplacement;
    remplacement.genre = Genre_action::remplace;
    remplacement.fichier = FICHIER_AUTOMATIQUES;
    porte_ecriture(remplacement, nom, false);
    if (!remplace_fichier(nom, octets.data(), octets.size())) return false;
    ecriture_faite(nullptr);
    return true;
}

// Every occurrence due of every record is worked out first, within the room left in the
// account and what its real balance can take; they are recorded in one commit of the account
// (each in its place in date order), then the ".aut" file gets the dates they advance to. An
// intention written beside the account before its commit (intention.h) makes the pair exactly
// once: whatever stops the program, the next update first completes what was begun (the ".aut"
// written when the account holds the entries, the account cut back when it does not), then
// applies what the ".aut" file says is still due.
int Mise_A_Jour_Auto(pctxt contexte) {
    eff_esp_trav();
    // Before the ".aut" file is read: completing a stopped update may write it. A change a stop
    // left in its journal is finished first, and the header read again.
    if (journal_en_attente(contexte->nom_fichier) &&
        Reprend_journaux(contexte->nom_fichier, regles_compte()) != Reprise_journal::bloquee) {
        ctxt relu = *contexte;
        if (Lecture_entete(contexte->nom_fichier, relu) == 0) *contexte = relu;
    }
    const int repris = Reprise_intention(contexte->nom_fichier);
    std::vector<Op_Auto> ops;
    const int lu = Lecture_op_auto(contexte->Nom_auto, ops);
    if (lu == -1 && repris == 0) return 0;
    ecrit_sur_ligne(LIGNE_TITRE, TITRE);
    if (repris == -1) {
        ecrit_sur_ligne(LIGNE_ECRITURE, EN_ATTENTE);
        return 0;
    }
    if (repris == -2) ecrit_sur_ligne(LIGNE_CORRECTION, NON_CORRIGE);
    if (lu == -1) return 0;
    if (lu == -2) {
        ecrit_sur_ligne(LIGNE_IGNOREES, TROP_GRAND);
        return 0;
    }
    const TDate aujourdhui;
    contexte->nb_op_auto = static_cast<std::int16_t>(ops.size());
    contexte->date_utilisation = aujourdhui;
    annonce_ignorees(ops);

    if (contexte->suivant < 1) ecrit_sur_ligne(LIGNE_PLEIN, ENDOMMAGE);
    // The account as it will be: each record takes its occurrences in file order while there
    // is room. One the real balance cannot take exactly stops its record, so that the balance
    // stays the opening balance plus the entries; the next update takes it up again.
    ctxt prevu = *contexte;
    std::vector<Fiche> occurrences;
    bool reste = false;
    bool limite = false;
    for (Op_Auto& op : ops) {
        op.Mise_A_Jour(&prevu, occurrences, aujourdhui);
        if (!op.Echue(aujourdhui)) continue;
        reste = true;
        limite = limite || (prevu.suivant >= 1 && prevu.suivant < SUIVANT_MAX);
    }
    if (limite)
        ecrit_sur_ligne(LIGNE_PLEIN, HORS_LIMITE);
    else if (reste && contexte->suivant >= 1)
        ecrit_sur_ligne(LIGNE_PLEIN, PLEIN);
    if (occurrences.empty()) return ops.empty() ? 0 : 1;

    // A ".aut" file that may not be written would hold the account back: nothing is applied.
    if (!fichier_remplacable(contexte->Nom_auto)) {
        ecrit_sur_ligne(LIGNE_ECRITURE, AUT_NON_ECRIT);
        return 1;
    }
    // A failed write of the account reports itself at the cursor, below the messages.
    gotoxy(1, LIGNE_CORRECTION);
    switch (
        Ajout_fiches_et_fichiers(prevu, occurrences, {{contexte->Nom_auto, octets_op_auto(ops)}})) {
    case Issue_intention::faite:
        *contexte = prevu;
        annonce_enregistrees(occurrences);
        break;
    case Issue_intention::en_attente:
        *contexte = prevu;
        annonce_enregistrees(occurrences);
        ecrit_sur_ligne(LIGNE_ECRITURE, EN_ATTENTE);
        break;
    case Issue_intention::non_commencee:
        ecrit_sur_ligne(LIGNE_ECRITURE, AUT_NON_ECRIT);
        break;
    case Issue_intention::compte_inchange:
        ecrit_sur_ligne(LIGNE_ECRITURE, INTERROMPUES);
        break;
    }
    return 1;
}
