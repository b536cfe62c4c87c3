// Start-up and the main loop of talvine: the codes file, the pointer file "fichier" naming
// the current account, the account header, the screen of the main loop and the main menu.
#include "part1.h"

#include "aide.h"
#include "annulation.h"
#include "auto_op.h"
#include "code.h"
#include "console.h"
#include "cp437.h"
#include "fct_base.h"
#include "fct_base/journal_compte.h"
#include "fichiers.h"
#include "journal.h"
#include "lignes.h"
#include "menus.h"
#include "sauvegarde.h"
#include "tailles.h"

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
constexpr int NB_ENTREES = 8;

// F1 shows the help of the screen while the run lasts.
struct Aide_installee {
    Aide_installee() { installe_aide(affiche_aide); }
    ~Aide_installee() { installe_aide(nullptr); }
};

using namespace lignes::principal;

enum class Pointeur { lu, absent, trop_long };

// The pointer file holds one name and its line end: a larger one is not read, as if absent.
constexpr std::size_t TAILLE_MAX_POINTEUR = 4096;

// Reads the one word of the pointer file into nom (LONG_NOM + 1 bytes); an empty pointer
// file gives an empty name. A word longer than LONG_NOM is refused, never cut.
Pointeur lit_pointeur(char* nom) {
    std::FILE* f = ouvre_en_lecture(FICHIER_POINTEUR, TAILLE_MAX_POINTEUR);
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

// The entries before Ligne_Aff, at most LIGNES_VUE of them, the last one on the view's last line.
void affiche_vue(const ctxt& contexte, int Ligne_Aff) {
    int debut = std::max(Ligne_Aff - LIGNES_VUE, 1);
    int ligne_1 = std::max(PREMIERE_LIGNE + LIGNES_VUE + 1 - Ligne_Aff, PREMIERE_LIGNE);
    Affiche_compte(contexte.nom_fichier, debut, Ligne_Aff - 1, ligne_1);
}

// Bottom line, version, header bar. The account number is padded so that a shorter number
// of another account leaves nothing of the previous one.
void affiche_textes(const ctxt& contexte) {
    gotoxy(1, LIGNE_BAS);
    cprintf("COMPTE No %-*.*s", LONG_NUMERO_COMPTE, LONG_NUMERO_COMPTE, contexte.numero_compte);
    gotoxy(55, LIGNE_BAS);
    cprintf("FICHIER %*.*s", 17, 17, contexte.nom_fichier);
    gotoxy(1, LIGNE_STATUT);
    cprintf("%s", VERSION_TALVINE);
    gotoxy(1, LIGNE_BARRE);
    textattr(ATTR_SURBRILLANCE);
    cprintf("%s", BARRE_TITRES);
    textattr(ATTR_NORMAL);
    affiche_date_systeme(contexte.date_sys);
}

// The operation of the grid at `place`.
const Operation& entree(int place) {
    for (const Operation& operation : operations_menu())
        if (operation.place == place) return operation;
    return operations_menu().front();
}

// Runs the main menu until an operation is chosen: the entry of the grid by Enter, with `again`
// set by Ctrl+A or Ctrl+R, or an operation by its own key. c is the selected entry, kept from
// one menu to the next; Home, End, PgUp and PgDn move the account view.
const Operation& menu(ctxt& contexte, int& c, int& Ligne_Aff) {
    for (;;) {
        c = (c + NB_ENTREES) % NB_ENTREES;
        const char* textes[NB_ENTREES];
        for (int i = 0; i < NB_ENTREES; ++i)
            textes[i] = entree(i).texte;
        dessine_grille(textes, NB_ENTREES, NB_ENTREES / 2, 20, LIGNE_MENU_PRINCIPAL, c);
        const int suivant = contexte.suivant;
        const int touche = getkey();
        for (const Operation& operation : operations_menu())
            if (operation.touche != 0 && operation.touche == touche) return operation;
        if (deplace_choix(touche, NB_ENTREES, NB_ENTREES / 2, c)) continue;
        switch (touche) {
        case key::enter:
            return entree(c);
        case key::ctrl_a:
            contexte.again = 1;
            return entree(c);
        case key::ctrl_r:
            contexte.again = 2;
            return entree(c);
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

enum class Entete_chargee { meme_fichier, autre_fichier, abandon };

// The header of nom_fichier into the context. A file that is no account is said on the info line
// and another one asked for, never written to; so is, at start, a file that cannot be opened
// (later the context keeps the header it had); `abandon` when the user left with Esc.
// The account named is locked first, at start (FICHIER locks the one it chooses): one held by
// another program is said on the info line and another one asked for. `refuse` tells, on Esc, that
// the last one named was held by another program.
Entete_chargee charge_entete(ctxt& Contexte, bool demarrage, Verrou& verrou, bool& refuse) {
    Entete_chargee change = Entete_chargee::meme_fichier;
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
            if (cr == -2) annonce_pas_un_compte(LIGNE_INFO);
        } else if (ctxt autre{}; Lecture_entete(Contexte.nom_fichier, autre) != -1) {
            // A file that is not there is asked again as before: only one that is there is
            // said to be held.
            annonce_compte_verrouille(LIGNE_INFO, prise);
            refuse = prise == Verrou::Prise::occupee;
        }
        if (change_fichier(&Contexte, &verrou) != Fichier_change::choisi)
            return Entete_chargee::abandon;
        change = Entete_chargee::autre_fichier;
    }
}

// Whether the codes file is there but cannot be read (no read right, a folder, larger than a
// codes file can be): taken for no
// file, it would open the editor of a first start, which writes over it.
bool present_mais_illisible(const char* nom) {
    errno = 0;
    std::FILE* f = ouvre_en_lecture(nom, TAILLE_MAX_CODES);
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
    const Reprise_annulation_issue reprise = Reprise_annulation(Contexte.nom_fichier);
    // A change whose journal a failed write left is finished the same way.
    const bool journal =
        journal_en_attente(Contexte.nom_fichier) &&
        Reprend_journaux(Contexte.nom_fichier, regles_compte()) != Reprise_journal::bloquee;
    if (ctxt relu = Contexte; (reprise == Reprise_annulation_issue::finie || journal) &&
                              Lecture_entete(Contexte.nom_fichier, relu) == 0)
        Contexte = relu;
    if (journal_en_attente(Contexte.nom_fichier)) {
        eff_esp_trav();
        gotoxy(1, LIGNE_MESSAGE);
        cprintf(CP437("Changement inachevé : le compte ne peut changer avant qu'il soit fini"));
        return false;
    }
    if (reprise != Reprise_annulation_issue::en_attente) return true;
    eff_esp_trav();
    gotoxy(1, LIGNE_MESSAGE);
    cprintf(CP437("Annulation inachevée : le compte ne peut changer avant qu'elle soit finie"));
    return false;
}

} // namespace

void affiche_soldes(const ctxt& contexte) {
    gotoxy(24, LIGNE_STATUT);
    textattr(ATTR_SURBRILLANCE);
    console_out() << "SOLDE BANQUE: " << std::setw(13) << contexte.solde_banque;
    gotoxy(55, LIGNE_STATUT);
    console_out() << "SOLDE REEL: " << std::setw(13) << contexte.solde_reel;
    textattr(ATTR_NORMAL);
}

void affiche_date_systeme(const TDate& date_sys) {
    // A damaged working date of more than four year digits would run over "FICHIER".
    gotoxy(27, LIGNE_BAS);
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
    int c = 0; // the selected menu entry, kept from one menu to the next for the run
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
        gotoxy(1, LIGNE_INFO);
        cprintf("Chemin trop long dans \"%s\" (%i caract. max.)", FICHIER_POINTEUR, LONG_NOM);
    }

    while (quitte == 0) {
        // Esc at the file prompt ends the program rather than asking again for ever.
        bool refuse = false;
        // An undo a failed write left half done, finished before the header is read.
        if (!demarrage) Reprise_annulation(Contexte.nom_fichier);
        const Entete_chargee charge = charge_entete(Contexte, demarrage, verrou, refuse);
        if (charge == Entete_chargee::abandon && refuse)
            return compte_occupe(erreurs, Contexte.nom_fichier);
        if (charge == Entete_chargee::abandon)
            return echec_ouverture(erreurs, Contexte.nom_fichier[0] ? Contexte.nom_fichier
                                                                    : FICHIER_POINTEUR);
        if (charge == Entete_chargee::autre_fichier) mise_a_jour = 1;
        // A transfer stopped midway is taken up before the account changes; one whose side
        // here cannot be written keeps the account from changing: another one is asked for.
        if (mise_a_jour && reprise_virements(Contexte.nom_fichier, LIGNE_INFO) != 0) {
            if (change_fichier(&Contexte, &verrou) != Fichier_change::choisi && demarrage)
                return echec_ouverture(erreurs, Contexte.nom_fichier);
            continue;
        }
        demarrage = false;
        // A name too long for ".aut" names no recurring operations file: nothing to apply.
        if (mise_a_jour) {
            annulation_ouverture(Contexte.nom_fichier);
            cloture_a_l_ouverture(Contexte.nom_fichier, LIGNE_INFO);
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
        if (offre_fiche_trouvee(&Contexte)) continue;

        // After an operation that changes the account the header goes back where it changed (a
        // working date typed, a balance); DEBIT and CREDIT write theirs with the entry.
        Contexte.again = 0;
        const Operation& operation = menu(Contexte, c, Ligne_Aff);
        const Aide_courante page(operation.aide);
        const Changement changement(operation.nom);
        if (operation.modifie_compte && !compte_modifiable(Contexte)) continue;
        const Suite suite = operation.lance(Contexte, verrou);
        if (operation.modifie_compte) Ecriture_entete(Contexte);
        switch (suite) {
        case Suite::menu:
            break;
        case Suite::ouverture:
            mise_a_jour = 1;
            break;
        case Suite::fin:
            quitte = 1;
            break;
        }
    }
    annulation_oublie();
    clrscr();
    return 0;
}
