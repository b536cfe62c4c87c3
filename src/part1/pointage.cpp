// POINTAGE (F3 at the main menu): a bank statement checked in one screen. Its date and closing
// balance are asked, then the entries not yet marked up to that date are listed, twelve a page,
// newest last; each one ticked adds its amount to the bank balance it would give, and line 14
// keeps the difference from the statement. Enter marks every ticked entry with the statement's
// date, all in one change that F4 undoes.
#include "part1.h"

#include "aide.h"
#include "annulation.h"
#include "console.h"
#include "cp437.h"
#include "fct_base.h"
#include "lignes.h"
#include "menus.h"
#include "questions.h"
#include "rapports.h"
#include "somme.h"
#include "textes.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace lignes::pointage;
// The MARQ. column of the entry line: a ticked entry shows its mark there.
constexpr int COLONNE_MARQ = 75;

constexpr const char* AIDE =
    CP437("Haut, Bas, PgUp, PgDn : choisir   Espace : cocher, décocher   T : toute la page");
constexpr const char* AIDE_2 =
    CP437("Entrée : marquer les fiches cochées   Esc : sortir sans rien marquer");
constexpr const char* MARQUE_COCHEE = CP437("  √  ");
constexpr const char* SOLDE_HORS_LIMITE =
    CP437("Pointage refusé : le solde banque dépasserait sa limite");

// An entry not yet marked, as listed.
struct Ligne_pointage {
    int numero;
    Fiche fiche;
    bool cochee;
};

struct Pointage {
    TDate date;              // the statement's
    std::int64_t releve = 0; // its closing balance, in centimes
    std::int64_t banque = 0; // the bank balance before any tick
    std::vector<Ligne_pointage> lignes;
    int choisie = 0;

    std::int64_t cochees() const {
        std::int64_t somme = 0;
        for (const Ligne_pointage& l : lignes)
            if (l.cochee) somme += en_centimes(l.fiche.montant);
        return somme;
    }
    int nombre_cochees() const {
        return static_cast<int>(std::count_if(lignes.begin(), lignes.end(),
                                              [](const Ligne_pointage& l) { return l.cochee; }));
    }
    std::int64_t ecart() const { return releve - (banque + cochees()); }
};

// The entries not marked dated up to `date`, in file order (date order), read a block at a time.
std::vector<Ligne_pointage> non_marquees(const ctxt& contexte, const TDate& date) {
    std::vector<Ligne_pointage> lignes;
    const std::uint32_t dernier = date.Julian();
    Lecteur_fiches lecteur(contexte.nom_fichier);
    for (int i = 1; i < contexte.suivant; ++i) {
        const Fiche* fiche = lecteur.fiche(i);
        if (fiche == nullptr) break; // the file holds no more entries
        if (!est_marquee(*fiche) && fiche->Date_Op.Julian() <= dernier)
            lignes.push_back(Ligne_pointage{i, *fiche, false});
    }
    return lignes;
}

void dessine(const Pointage& p) {
    const int premiere = p.choisie / LIGNES_PAGE * LIGNES_PAGE;
    for (int k = 0; k < LIGNES_PAGE; ++k) {
        const int i = premiere + k;
        if (i >= static_cast<int>(p.lignes.size())) {
            ligne_rapport(PREMIERE_LIGNE + k,
                          i == 0 ? CP437("Aucune fiche non marquée jusqu'au ") +
                                       texte_date_longue(p.date)
                                 : std::string(),
                          ATTR_NORMAL);
            continue;
        }
        const Ligne_pointage& l = p.lignes[static_cast<std::size_t>(i)];
        char ligne[LONG_LIGNE_FICHE + 1];
        formatte_fiche(l.fiche, ligne, l.numero);
        std::string texte = ligne;
        texte.resize(LONG_LIGNE_FICHE, ' ');
        if (l.cochee)
            texte.replace(COLONNE_MARQ, std::char_traits<char>::length(MARQUE_COCHEE),
                          MARQUE_COCHEE);
        ligne_rapport(PREMIERE_LIGNE + k, texte, i == p.choisie ? ATTR_SURBRILLANCE : ATTR_NORMAL);
    }
    const std::int64_t ecart = p.ecart();
    const std::string total = CP437("Cochées : ") + texte_centimes(p.cochees()) +
                              "  Solde banque : " + texte_centimes(p.banque + p.cochees()) + "  ";
    const std::string texte_ecart = CP437("Écart : ") + texte_centimes(ecart);
    ligne_rapport(LIGNE_TOTAL, total + texte_ecart, ATTR_NORMAL);
    if (ecart == 0 && total.size() < static_cast<std::size_t>(CONSOLE_COLONNES)) {
        gotoxy(static_cast<int>(total.size()) + 1, LIGNE_TOTAL);
        textattr(ATTR_SURBRILLANCE);
        cprintf("%s", texte_ecart.c_str());
        textattr(ATTR_NORMAL);
    }
    ligne_rapport(LIGNE_TITRE,
                  CP437("POINTAGE du relevé du ") + texte_date_longue(p.date) + " : " +
                      texte_centimes(p.releve) + "   " + std::to_string(p.nombre_cochees()) +
                      CP437(" cochée(s) sur ") + std::to_string(p.lignes.size()),
                  ATTR_NORMAL);
    ligne_rapport(LIGNE_AIDE, AIDE, ATTR_NORMAL);
    ligne_rapport(LIGNE_AIDE_2, AIDE_2, ATTR_NORMAL);
}

// The statement's date (the working date offered, and left as it was) and its closing balance
// (the bank balance offered; another amount typed is shown and confirmed first, since text
// typed in front of the offered one keeps it). false on Esc.
bool releve(const ctxt& contexte, Pointage& p) {
    eff_esp_trav();
    gotoxy(1, LIGNE_TITRE);
    cprintf(CP437("POINTAGE : date du relevé"));
    ctxt copie = contexte;
    if (Saisie_date_marquage(&copie, p.date, 0) != 0) return false;
    const std::string offert = texte_montant(contexte.solde_banque);
    const std::string question = CP437("Solde du relevé au ") + texte_date_longue(p.date) + " ";
    eff_esp_trav();
    for (;;) {
        char tampon[LONG_MONTANT + 1];
        TMontant lu;
        if (Saisie_montant(LIGNE_AIDE, question.c_str(), offert.c_str(), LIGNE_MESSAGE, tampon,
                           lu) != Reponse::donnee)
            return false;
        if (!(lu == TMontant(contexte.solde_banque))) {
            const std::string confirmation =
                "Nouveau solde : " + texte_montant(lu) + "  Est-ce le bon montant (O/N) ";
            const int confirme = question_oui_non(LIGNE_AIDE_2, confirmation.c_str(), "N");
            efface_ligne(LIGNE_AIDE_2);
            if (confirme == -1) return false;
            if (confirme == 0) continue;
        }
        p.releve = en_centimes(lu);
        return true;
    }
}

// Whether the bank balance can take every ticked amount exactly, one after the other.
bool banque_tient(const ctxt& contexte, const Pointage& p) {
    TMontant solde = contexte.solde_banque;
    for (const Ligne_pointage& l : p.lignes) {
        if (!l.cochee) continue;
        const TMontant montant = l.fiche.montant;
        if (!somme_exacte(solde, montant)) return false;
        solde += montant;
    }
    return true;
}

// Every ticked entry marked with the statement's date and the bank balance raised by them, in
// one commit: a stop at any instant leaves all of them marked or none, and F4 undoes them as
// one change. Whether they were recorded.
bool enregistre(pctxt contexte, const Pointage& p) {
    const Changement changement("POINTAGE");
    std::vector<std::pair<int, Fiche>> marquees;
    for (const Ligne_pointage& l : p.lignes) {
        if (!l.cochee) continue;
        Fiche fiche = l.fiche;
        fiche.Date_Marquage = p.date;
        marquees.emplace_back(l.numero, fiche);
    }
    // The file layer reports its failures at the cursor: on the last line of the work area.
    gotoxy(1, LIGNE_MESSAGE);
    return Marque_fiches(contexte, marquees) == 0;
}

// Enter: true when the list is left, what was ticked marked (or nothing ticked).
bool valide(pctxt contexte, Pointage& p) {
    const int nombre = p.nombre_cochees();
    if (nombre == 0) {
        eff_esp_fich();
        eff_esp_trav();
        gotoxy(1, LIGNE_TITRE);
        cprintf(CP437("Aucune fiche cochée : rien n'est marqué"));
        return true;
    }
    efface_ligne(LIGNE_MESSAGE);
    if (!banque_tient(*contexte, p)) {
        cprintf("%s", SOLDE_HORS_LIMITE);
        return false;
    }
    if (p.ecart() != 0) {
        const std::string question =
            CP437("Écart de ") + texte_centimes(p.ecart()) + CP437(" : valider quand même (O/N) ");
        const int oui = question_oui_non(LIGNE_QUESTION, question.c_str(), "N");
        efface_ligne(LIGNE_QUESTION);
        if (oui != 1) return false;
    }
    const bool marquees = enregistre(contexte, p);
    eff_esp_fich();
    eff_esp_trav();
    gotoxy(1, LIGNE_TITRE);
    if (marquees) {
        cprintf(CP437("Pointage effectué : %i fiche(s) marquée(s) au %s"), nombre,
                texte_date_longue(p.date).c_str());
        return true;
    }
    cprintf("%s", MARQUAGE_NON_ENREGISTRE);
    // A report of the header written back afterwards stands on the next line.
    gotoxy(1, wherey() + 1);
    return true;
}

} // namespace

void pointage(pctxt contexte) {
    const Aide_courante aide(Page_aide::pointage);
    if (contexte->suivant < 1) {
        eff_esp_trav();
        gotoxy(1, LIGNE_TITRE);
        cprintf("%s", COMPTE_ENDOMMAGE);
        return;
    }
    Pointage p;
    if (!releve(*contexte, p)) {
        eff_esp_trav();
        return;
    }
    p.banque = en_centimes(contexte->solde_banque);
    p.lignes = non_marquees(*contexte, p.date);
    eff_esp_trav();
    for (;;) {
        dessine(p);
        const int derniere = std::max(static_cast<int>(p.lignes.size()) - 1, 0);
        const int touche = getkey();
        if (touche != key::enter) efface_ligne(LIGNE_MESSAGE);
        if (deplace_dans_liste(touche, derniere, LIGNES_PAGE, p.choisie)) continue;
        switch (touche) {
        case key::esc:
            eff_esp_fich();
            eff_esp_trav();
            return;
        case key::enter:
            if (valide(contexte, p)) return;
            break;
        case key::space:
            if (p.lignes.empty()) break;
            p.lignes[static_cast<std::size_t>(p.choisie)].cochee =
                !p.lignes[static_cast<std::size_t>(p.choisie)].cochee;
            p.choisie = std::min(p.choisie + 1, derniere);
            break;
        case 't':
        case 'T': {
            const std::size_t premiere =
                static_cast<std::size_t>(p.choisie / LIGNES_PAGE * LIGNES_PAGE);
            for (std::size_t i = premiere; i < std::min(premiere + LIGNES_PAGE, p.lignes.size());
                 ++i)
                p.lignes[i].cochee = true;
            break;
        }
        default:
            break;
        }
    }
}
