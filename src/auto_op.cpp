// Recurring operations: each record of the ".aut" file appends, as ordinary entries, the
// occurrences that have fallen due since its next date; the advanced dates are written back
// so that no occurrence is ever applied twice.
#include "auto_op.h"

#include "annulation.h"
#include "console.h"
#include "fct_base.h"
#include "fichiers.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr int LIGNE_TITRE = 17;
constexpr int LIGNE_IGNOREES = 18;
constexpr int LIGNE_PLEIN = 19;
constexpr int LIGNE_ECRITURE = 20;
constexpr int LIGNE_CORRECTION = 21;

static_assert(MAX_OP_AUTO == 32767 && MAX_FICHES == 32766, "the limits the messages name");

const char TITRE[] = "Mise a jour des operations automatiques";
const char TROP_GRAND[] = "Trop d'op\x82rations automatiques (32767 au plus) : aucune n'est "
                          "appliqu\x82"
                          "e";
const char ENDOMMAGE[] = "Fichier endommag\x82 : op\x82rations automatiques non appliqu\x82"
                         "es";
const char PLEIN[] = "Fichier plein : 32766 op\x82rations au plus, les suivantes ne sont pas "
                     "appliqu\x82"
                     "es";
const char HORS_LIMITE[] = "Solde r\x82"
                           "el \x85 sa limite : des op\x82rations automatiques ne sont pas "
                           "appliqu\x82"
                           "es";
const char AUT_NON_ECRIT[] = "Op\x82rations automatiques non appliqu\x82"
                             "es : \x82"
                             "criture impossible du fichier .aut";
const char INTERROMPUES[] = "Op\x82rations automatiques interrompues : \x82"
                            "criture impossible dans le compte";
const char NON_CORRIGE[] = "Fichier .aut non corrig\x82 : v\x82rifiez les dates des op\x82rations "
                           "automatiques";

unsigned jours_du_mois(unsigned mois, unsigned annee) {
    unsigned jour = 31;
    while (jour > 28 && !TDate(jour, mois, annee).IsValid())
        --jour;
    return jour;
}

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

void message(int ligne, const std::string& texte) {
    efface_ligne(ligne);
    cprintf("%.*s", CONSOLE_COLONNES, texte.c_str());
}

// The records that cannot be followed, by their number in the file.
void annonce_ignorees(const std::vector<Op_Auto>& ops) {
    std::vector<int> numeros;
    for (std::size_t i = 0; i < ops.size(); ++i)
        if (!ops[i].Valide()) numeros.push_back(static_cast<int>(i) + 1);
    if (numeros.empty()) return;
    std::string texte;
    if (numeros.size() == 1) {
        texte = "Op\x82ration automatique n\xf8 " + std::to_string(numeros[0]) + " ignor\x82" +
                "e : fr\x82quence ou date incorrecte";
    } else {
        texte = "Op\x82rations automatiques ignor\x82"
                "es (fr\x82quence ou date incorrecte) : "
                "n\xf8";
        for (int numero : numeros) {
            const std::string suite = " " + std::to_string(numero);
            if (texte.size() + suite.size() > static_cast<std::size_t>(CONSOLE_COLONNES) - 4) {
                texte += " ...";
                break;
            }
            texte += suite;
        }
    }
    message(LIGNE_IGNOREES, texte);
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

int Op_Auto::Mise_A_Jour(pctxt contexte, const TDate& aujourdhui) {
    int cr = 0;
    while (Echue(aujourdhui) && contexte->suivant >= 1 && contexte->suivant < SUIVANT_MAX &&
           somme_exacte(contexte->solde_reel, Fiche_auto.montant)) {
        Fiche fiche = Fiche_auto;
        fiche.Date_Op = Date_Suivant;
        fiche.Date_Marquage = date_non_marquee();
        fiche.libelle[LONG_LIBELLE] = '\0';
        fiche.code[LONG_CODE] = '\0';
        // The entry in date order, its count and the balance, recorded together.
        ctxt apres = *contexte;
        apres.solde_reel += fiche.montant;
        if (Ajout_fiche(apres, fiche) != 0) break;
        *contexte = apres;
        Avance();
        cr = 1;
    }
    return cr;
}

int Lecture_op_auto(const char* nom, std::vector<Op_Auto>& ops) {
    ops.clear();
    std::FILE* f = ouvre_fichier(nom, "rb");
    if (f == nullptr) return -1;
    int cr = 0;
    Op_Auto op;
    while (std::fread(&op, sizeof op, 1, f) == 1) {
        if (ops.size() == static_cast<std::size_t>(MAX_OP_AUTO)) {
            cr = -2;
            break;
        }
        ops.push_back(op);
    }
    std::fclose(f);
    return cr;
}

bool Ecriture_op_auto(const char* nom, const std::vector<Op_Auto>& ops) {
    const char vide = '\0';
    const void* octets = ops.empty() ? static_cast<const void*>(&vide) : ops.data();
    annulation_garde_remplacement(nom);
    if (!remplace_fichier(nom, octets, ops.size() * sizeof(Op_Auto))) return false;
    annulation_fait(nullptr);
    return true;
}

// The occurrences due are counted first, within the room left in the account, and the
// ".aut" file is written with the dates they advance to before any entry is appended. So a
// failed write of that file appends nothing: the next start applies the same occurrences.
// When an entry cannot be written, the update stops and the file is written again with the
// dates of the occurrences not applied, which the next start then applies.
int Mise_A_Jour_Auto(pctxt contexte) {
    eff_esp_trav();
    std::vector<Op_Auto> ops;
    const int lu = Lecture_op_auto(contexte->Nom_auto, ops);
    if (lu == -1) return 0;
    message(LIGNE_TITRE, TITRE);
    if (lu == -2) {
        message(LIGNE_IGNOREES, TROP_GRAND);
        return 0;
    }
    const TDate aujourdhui;
    contexte->nb_op_auto = static_cast<std::int16_t>(ops.size());
    contexte->date_utilisation = aujourdhui;
    annonce_ignorees(ops);

    const int suivant = contexte->suivant;
    if (suivant < 1) message(LIGNE_PLEIN, ENDOMMAGE);
    int place = suivant >= 1 ? SUIVANT_MAX - suivant : 0;
    int a_appliquer = 0;
    bool reste = false;
    // An occurrence the real balance cannot take exactly stops its operation, as Mise_A_Jour
    // stops it, so that the balance stays the opening balance plus the entries.
    bool limite = false;
    TMontant solde_reel = contexte->solde_reel;
    std::vector<Op_Auto> prevues = ops;
    for (Op_Auto& op : prevues) {
        for (; op.Echue(aujourdhui) && place > 0; --place, ++a_appliquer) {
            if (!somme_exacte(solde_reel, op.Fiche_auto.montant)) {
                limite = true;
                break;
            }
            solde_reel += op.Fiche_auto.montant;
            op.Avance();
        }
        reste = reste || op.Echue(aujourdhui);
    }
    if (limite)
        message(LIGNE_PLEIN, HORS_LIMITE);
    else if (reste && suivant >= 1)
        message(LIGNE_PLEIN, PLEIN);

    if (a_appliquer > 0) {
        if (!Ecriture_op_auto(contexte->Nom_auto, prevues)) {
            message(LIGNE_ECRITURE, AUT_NON_ECRIT);
        } else {
            // A failed write of an entry reports itself at the cursor, below the messages.
            gotoxy(1, LIGNE_CORRECTION);
            bool interrompue = false;
            for (std::size_t i = 0; i < ops.size() && !interrompue; ++i) {
                ops[i].Mise_A_Jour(contexte, aujourdhui);
                interrompue = TDate(ops[i].Date_Suivant) != TDate(prevues[i].Date_Suivant);
            }
            if (interrompue) {
                message(LIGNE_ECRITURE, INTERROMPUES);
                if (!Ecriture_op_auto(contexte->Nom_auto, ops))
                    message(LIGNE_CORRECTION, NON_CORRIGE);
            }
        }
    }
    return ops.empty() ? 0 : 1;
}
