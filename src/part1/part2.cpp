// Start-up and the main loop of talvine: the codes file, the pointer file "fichier" naming
// the current account, the account header, the screen of the main loop and the main menu.
#include "part1.h"

#include "aide.h"
#include "annulation.h"
#include "auto_op.h"
#include "code.h"
#include "console.h"
#include "fct_base.h"
#include "fct_base/journal_compte.h"
#include "fichiers.h"
#include "journal.h"
#include "sauvegarde.h"
#include "virement.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iomanip>
#include <iostream>

namespace {

const char BARRE_TITRES[] =
    " No  DATE    TYPE       OBJET                 CREDIT    DEBIT    CODE      MARQ.";
static_assert(sizeof BARRE_TITRES == CONSOLE_COLONNES + 1, "the header bar fills line 1");

// The main menu: two rows of four entries, 12 characters each.
enum Entree { DEBIT, CREDIT, MARQUAGE, MODIFICATION, RECHERCHE, LISTING, FICHIER, FIN };
constexpr int NB_ENTREES = 8;
// Chosen by their key alone (F4 to F8), outside the eight entries.
constexpr int RAPPROCHEMENT = NB_ENTREES;
constexpr int ANNULATION = NB_ENTREES + 1;
constexpr int COMPTES = NB_ENTREES + 2;
constexpr int BILAN = NB_ENTREES + 3;
constexpr int EVOLUTION = NB_ENTREES + 4;
const char* const texte_menu[NB_ENTREES] = {"DEBIT       ", "CREDIT      ", "MARQUAGE    ",
                                            "MODIFICATION", "RECHERCHE   ", "LISTING     ",
                                            "FICHIER     ", "FIN         "};

// The help page of each menu entry, then of F5, F4, F8, F6 and F7.
const Page_aide aide_entree[EVOLUTION + 1] = {
    Page_aide::debit_credit,  Page_aide::debit_credit, Page_aide::marquage, Page_aide::modification,
    Page_aide::recherche,     Page_aide::listing,      Page_aide::fichier,  Page_aide::fin,
    Page_aide::rapprochement, Page_aide::annulation,   Page_aide::comptes,  Page_aide::bilan,
    Page_aide::evolution};
// The name of each in the history of changes F4 undoes.
const char* const nom_changement[ANNULATION + 1] = {
    "DEBIT",   "CREDIT",     "MARQUAGE", "MODIFICATION",  "RECHERCHE",
    "LISTING", "CORRECTION", "FIN",      "RAPPROCHEMENT", "ANNULATION"};

// F1 shows the help of the screen while the run lasts.
struct Aide_installee {
    Aide_installee() { installe_aide(affiche_aide); }
    ~Aide_installee() { installe_aide(nullptr); }
};

// The account view shows at most this many entries, the last one on line 13.
constexpr int LIGNES_VUE = 12;

enum class Pointeur { lu, absent, trop_long };

// Reads the one word of the pointer file into nom (LONG_NOM + 1 bytes); an empty pointer
// file gives an empty name. A word longer than LONG_NOM is refused, never cut.
Pointeur lit_pointeur(char* nom) {
    std::FILE* f = ouvre_fichier(FICHIER_POINTEUR, "rt");
    if (!f) return Pointeur::absent;
    static_assert(LONG_NOM == 80, "the bounded read takes one character more than a path");
    char mot[LONG_NOM + 2] = "";
    int lus = std::fscanf(f, "%81s", mot);
    std::fclose(f);
    nom[0] = '\0';
    if (lus != 1) return Pointeur::lu;
    const size_t longueur = std::strlen(mot);
    if (longueur > static_cast<size_t>(LONG_NOM)) return Pointeur::trop_long;
    std::memcpy(nom, mot, longueur + 1);
    return Pointeur::lu;
}

void affiche_vue(const ctxt& contexte, int Ligne_Aff) {
    int debut = std::max(Ligne_Aff - LIGNES_VUE, 1);
    int ligne_1 = std::max(15 - Ligne_Aff, 2);
    Affiche_compte(contexte.nom_fichier, debut, Ligne_Aff - 1, ligne_1);
}

// Bottom line, version, header bar. The account number is padded so that a shorter number
// of another account leaves nothing of the previous one.
void affiche_textes(const ctxt& contexte) {
    gotoxy(1, 25);
    cprintf("COMPTE No %-*.*s", LONG_NUMERO_COMPTE, LONG_NUMERO_COMPTE, contexte.numero_compte);
    gotoxy(55, 25);
    cprintf("FICHIER %*.*s", 17, 17, contexte.nom_fichier);
    gotoxy(1, 15);
    cprintf("%s", VERSION_TALVINE);
    gotoxy(1, 1);
    textattr(ATTR_SURBRILLANCE);
    cprintf("%s", BARRE_TITRES);
    textattr(ATTR_NORMAL);
    affiche_date_systeme(contexte.date_sys);
}

// Runs the main menu until an entry is chosen; returns it, with `again` set from the key, or
// RAPPROCHEMENT for F5, BILAN for F6, EVOLUTION for F7, COMPTES for F8.
// c is the selected entry, kept from one menu to the next; Home, End, PgUp and PgDn move
// the account view.
int menu(ctxt& contexte, int& c, int& Ligne_Aff) {
    for (;;) {
        c = (c + NB_ENTREES) % NB_ENTREES;
        for (int i = 0; i < NB_ENTREES; ++i) {
            gotoxy(i % 4 * 20 + 1, 22 + i / 4);
            textattr(i == c ? ATTR_SURBRILLANCE : ATTR_NORMAL);
            cprintf("%s", texte_menu[i]);
        }
        textattr(ATTR_NORMAL);
        const int suivant = contexte.suivant;
        switch (getkey()) {
        case key::enter:
            return c;
        case key::ctrl_a:
            contexte.again = 1;
            return c;
        case key::ctrl_r:
            contexte.again = 2;
            return c;
        case key::f5:
            return RAPPROCHEMENT;
        case key::f4:
            return ANNULATION;
        case key::f6:
            return BILAN;
        case key::f7:
            return EVOLUTION;
        case key::f8:
            return COMPTES;
        case key::right:
            ++c;
            break;
        case key::left:
            --c;
            break;
        case key::up:
        case key::down:
        case key::space:
            c += 4;
            break;
        case key::home:
            eff_esp_fich();
            if (suivant != 1) Ligne_Aff = 2;
            affiche_vue(contexte, Ligne_Aff);
            break;
        case key::pgup:
            eff_esp_fich();
            if (suivant != 1) Ligne_Aff = std::max(Ligne_Aff - LIGNES_VUE, 2);
            affiche_vue(contexte, Ligne_Aff);
            break;
        case key::end:
            eff_esp_fich();
            Ligne_Aff = suivant;
            affiche_vue(contexte, Ligne_Aff);
            break;
        case key::pgdn:
            eff_esp_fich();
            Ligne_Aff = std::min(Ligne_Aff + LIGNES_VUE, suivant);
            affiche_vue(contexte, Ligne_Aff);
            break;
        default:
            break;
        }
    }
}

// The header of nom_fichier into the context. A file that is no account is said on line 14
// and another one asked for, never written to; so is, at start, a file that cannot be opened
// (later the context keeps the header it had). 0 the same file, 1 another one was chosen, -1
// the user left with Esc.
// The account named is locked first, at start (FICHIER locks the one it chooses): one held by
// another program is said on line 14 and another one asked for. `refuse` tells, on Esc, that
// the last one named was held by another program.
int charge_entete(ctxt& Contexte, bool demarrage, Verrou& verrou, bool& refuse) {
    int change = 0;
    for (;;) {
        refuse = false;
        Verrou nouveau;
        const Verrou::Prise prise = verrou.est_celui_de(Contexte.nom_fichier)
                                        ? Verrou::Prise::prise
                                        : verrouille_compte(Contexte.nom_fichier, nouveau);
        if (prise == Verrou::Prise::prise) {
            if (nouveau.tenu()) verrou = std::move(nouveau);
            const int cr = Lecture_entete(Contexte.nom_fichier, Contexte);
            if (cr == 0 || (cr == -1 && !demarrage)) return change;
            if (cr == -2) annonce_pas_un_compte(14);
        } else if (ctxt autre{}; Lecture_entete(Contexte.nom_fichier, autre) != -1) {
            // A file that is not there is asked again as before: only one that is there is
            // said to be held.
            annonce_compte_verrouille(14, prise);
            refuse = prise == Verrou::Prise::occupee;
        }
        if (change_fichier(&Contexte, &verrou) != 0) return -1;
        change = 1;
    }
}

// Whether the codes file is there but cannot be read (no read right, a folder): taken for no
// file, it would open the editor of a first start, which writes over it.
bool present_mais_illisible(const char* nom) {
    errno = 0;
    std::FILE* f = ouvre_fichier(nom, "rb");
    if (f != nullptr) {
        std::fclose(f);
        return false;
    }
    return errno != ENOENT;
}

int echec_ouverture(std::ostream& erreurs, const char* nom) {
    erreurs << "Ouverture impossible du fichier " << nom << "\n";
    return 1;
}

int compte_occupe(std::ostream& erreurs, const char* nom) {
    erreurs << "Compte utilisé par un autre programme : " << nom << "\n";
    return 1;
}

// Whether the account may change now. An undo a failed write left half done is finished first,
// and the header it wrote read again; while it cannot be, that is said and the change is not
// begun: it would finish the undo on its way, then write the header read before over it.
bool compte_modifiable(ctxt& Contexte) {
    const int reprise = Reprise_annulation(Contexte.nom_fichier);
    // A change whose journal a failed write left is finished the same way.
    const bool journal =
        journal_en_attente(Contexte.nom_fichier) &&
        Reprend_journaux(Contexte.nom_fichier, regles_compte()) != Reprise_journal::bloquee;
    if (ctxt relu = Contexte;
        (reprise == 1 || journal) && Lecture_entete(Contexte.nom_fichier, relu) == 0)
        Contexte = relu;
    if (journal_en_attente(Contexte.nom_fichier)) {
        eff_esp_trav();
        gotoxy(1, 21);
        cprintf("Changement inachev\x82 : le compte ne peut changer avant qu'il soit fini");
        return false;
    }
    if (reprise != -1) return true;
    eff_esp_trav();
    gotoxy(1, 21);
    cprintf("Annulation inachev\x82"
            "e : le compte ne peut changer avant qu'elle soit finie");
    return false;
}

} // namespace

void affiche_soldes(const ctxt& contexte) {
    gotoxy(24, 15);
    textattr(ATTR_SURBRILLANCE);
    console_out() << "SOLDE BANQUE: " << std::setw(13) << contexte.solde_banque;
    gotoxy(55, 15);
    console_out() << "SOLDE REEL: " << std::setw(13) << contexte.solde_reel;
    textattr(ATTR_NORMAL);
}

void affiche_date_systeme(const TDate& date_sys) {
    // A damaged working date of more than four year digits would run over "FICHIER".
    gotoxy(27, 25);
    if (date_sys.Year() > 9999)
        cprintf("DATE SYSTEME : --/--/----");
    else
        cprintf("DATE SYSTEME : %.2u/%.2u/%.4u", date_sys.DayOfMonth(), date_sys.Month(),
                date_sys.Year());
}

int part2(const char* fich_code) {
    return part2(fich_code, std::cerr);
}

int part2(const char* fich_code, std::ostream& erreurs) {
    ctxt Contexte{};
    int mise_a_jour = 1;
    int quitte = 0;
    bool demarrage = true;
    int c = DEBIT; // the selected menu entry, kept from one menu to the next for the run
    const Aide_installee aide;
    // The changes F4 undoes last as long as the run.
    annulation_nouvelle_execution();
    sauvegardes_nouvelle_execution();
    clrscr();
    std::snprintf(Contexte.nom_fich_code, sizeof Contexte.nom_fich_code, "%s", fich_code);

    // A codes file that gives no count (none, or a first line that is not a number) opens
    // the editor; leaving it without a saved codes file ends the program, which cannot go
    // on without codes.
    if (present_mais_illisible(fich_code)) {
        erreurs << "Le fichier " << fich_code << " existe mais ne peut pas être lu\n";
        return 1;
    }
    Contexte.nb_code = static_cast<std::int16_t>(Nombre_codes(fich_code));
    if (Contexte.nb_code == 0) {
        edite_code(&Contexte);
        Contexte.nb_code = static_cast<std::int16_t>(Nombre_codes(fich_code));
        if (Contexte.nb_code == 0) {
            erreurs << "Aucun code compta enregistre dans " << fich_code << "\n";
            return 1;
        }
    }

    // The account in use is locked until the end of the run, however it ends.
    Verrou verrou;
    Pointeur pointeur = lit_pointeur(Contexte.nom_fichier);
    if (pointeur == Pointeur::absent) {
        nouveau_fichier(&verrou);
        pointeur = lit_pointeur(Contexte.nom_fichier);
    }
    if (pointeur == Pointeur::absent) return echec_ouverture(erreurs, FICHIER_POINTEUR);
    // The account is then asked for; the file area is blanked once one is chosen.
    if (pointeur == Pointeur::trop_long) {
        gotoxy(1, 14);
        cprintf("Chemin trop long dans \"%s\" (%i caract. max.)", FICHIER_POINTEUR, LONG_NOM);
    }

    while (quitte == 0) {
        // Esc at the file prompt ends the program rather than asking again for ever.
        bool refuse = false;
        // An undo a failed write left half done, finished before the header is read.
        if (!demarrage) Reprise_annulation(Contexte.nom_fichier);
        const int charge = charge_entete(Contexte, demarrage, verrou, refuse);
        if (charge < 0 && refuse) return compte_occupe(erreurs, Contexte.nom_fichier);
        if (charge < 0)
            return echec_ouverture(erreurs, Contexte.nom_fichier[0] ? Contexte.nom_fichier
                                                                    : FICHIER_POINTEUR);
        if (charge > 0) mise_a_jour = 1;
        // A transfer stopped midway is taken up before the account changes; one whose side
        // here cannot be written keeps the account from changing: another one is asked for.
        if (mise_a_jour && reprise_virements(Contexte.nom_fichier, 14) != 0) {
            if (change_fichier(&Contexte, &verrou) != 0 && demarrage)
                return echec_ouverture(erreurs, Contexte.nom_fichier);
            continue;
        }
        demarrage = false;
        // A name too long for ".aut" names no recurring operations file: nothing to apply.
        if (mise_a_jour) {
            annulation_ouverture(Contexte.nom_fichier);
            // A transfer or an undo taken up at the opening may have changed the account: its
            // header is read again, or the next change would write the one read before over it.
            if (ctxt relu = Contexte; Lecture_entete(Contexte.nom_fichier, relu) == 0)
                Contexte = relu;
            const Changement rattrapage("OPERATIONS AUTOMATIQUES");
            if (derive_Nom_auto(Contexte.nom_fichier, Contexte.Nom_auto) == 0 &&
                Mise_A_Jour_Auto(&Contexte) != 0)
                Ecriture_entete(Contexte);
            mise_a_jour = 0;
        }
        affiche_textes(Contexte);
        int Ligne_Aff = Contexte.suivant;
        affiche_vue(Contexte, Ligne_Aff);
        affiche_soldes(Contexte);

        // After DEBIT, CREDIT, MARQUAGE and MODIFICATION the header goes back where it changed
        // (a working date typed, a balance); DEBIT and CREDIT write theirs with the entry.
        Contexte.again = 0;
        const int entree = menu(Contexte, c, Ligne_Aff);
        const bool connue = entree <= ANNULATION;
        const Aide_courante page(entree <= EVOLUTION ? aide_entree[entree]
                                                     : Page_aide::menu_principal);
        // Of COMPTES, only a transfer changes files.
        const Changement changement(entree == COMPTES ? "VIREMENT"
                                    : connue          ? nom_changement[entree]
                                                      : nullptr);
        switch (entree) {
        case DEBIT:
            if (!compte_modifiable(Contexte)) break;
            debit(&Contexte);
            Ecriture_entete(Contexte);
            break;
        case CREDIT:
            if (!compte_modifiable(Contexte)) break;
            credit(&Contexte);
            Ecriture_entete(Contexte);
            break;
        case MARQUAGE:
            if (!compte_modifiable(Contexte)) break;
            marquage(&Contexte);
            Ecriture_entete(Contexte);
            break;
        case MODIFICATION:
            if (!compte_modifiable(Contexte)) break;
            modification(&Contexte);
            Ecriture_entete(Contexte);
            break;
        case RECHERCHE:
            recherche(&Contexte);
            break;
        case LISTING:
            listing(&Contexte);
            break;
        case FICHIER:
            // The current account corrected: no other account opened, nothing to apply.
            if (change_fichier(&Contexte, &verrou) != 1) mise_a_jour = 1;
            break;
        case FIN:
            quitte = quitter(&Contexte);
            break;
        case RAPPROCHEMENT:
            if (!compte_modifiable(Contexte)) break;
            rapprochement(&Contexte);
            Ecriture_entete(Contexte);
            break;
        case ANNULATION:
            // A transfer whose copies are still there is taken up first: undone with them left,
            // the next opening would record its side here again, alone.
            if (reprise_virements(Contexte.nom_fichier, 14) != 0 ||
                fichier_ordinaire(nom_virement_debit(Contexte.nom_fichier).c_str())) {
                eff_esp_trav();
                gotoxy(1, 16);
                cprintf("Annulation impossible : un virement reste \x85 terminer");
                break;
            }
            annulation(&Contexte);
            break;
        case BILAN:
            bilan(&Contexte);
            break;
        case EVOLUTION:
            evolution(&Contexte);
            break;
        case COMPTES:
            if (comptes(&Contexte, &verrou) != 0) mise_a_jour = 1;
            break;
        }
    }
    annulation_oublie();
    clrscr();
    return 0;
}
