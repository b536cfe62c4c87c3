// The lines of the screen, all in one place: the zones every screen shares, then the lines each
// screen gives its questions, answers and messages. A file uses its screen's lines with
// `using namespace lignes::NAME;`; each screen names the shared lines it uses.
#pragma once

namespace lignes {

// The zones: the header bar, the file area (the account view, lists and tables), the status
// line, the work area (the questions and messages of the operations), the menu, the bottom line.
constexpr int LIGNE_BARRE = 1;
constexpr int PREMIERE_LIGNE = 2; // the file area's first line
constexpr int LIGNES_VUE = 12;    // the account view, lines 2 to 13
constexpr int LIGNE_INFO = 14;    // the file area's last line: a message, or totals
constexpr int LIGNE_STATUT = 15;
constexpr int LIGNE_TRAVAIL = 16;        // the work area's first line
constexpr int LIGNE_MESSAGE = 21;        // its last line: what an operation did, or why not
constexpr int LIGNE_MENU_PRINCIPAL = 22; // the main menu, two lines of four entries
constexpr int LIGNE_BAS = 25;

// The main loop's screen: the header bar, the account view, the balances on the status line, the
// menu, the bottom line; a refused opening on the info line, a refused change on the message line.
namespace principal {
using lignes::LIGNE_BARRE;
using lignes::LIGNE_BAS;
using lignes::LIGNE_INFO;
using lignes::LIGNE_MENU_PRINCIPAL;
using lignes::LIGNE_MESSAGE;
using lignes::LIGNE_STATUT;
using lignes::LIGNES_VUE;
using lignes::PREMIERE_LIGNE;
} // namespace principal

// What keeps an operation of the main menu from starting, said before its own screen.
namespace operations {
using lignes::LIGNE_INFO;
constexpr int LIGNE_REFUS = LIGNE_TRAVAIL;
} // namespace operations

// F1: a page over the whole screen.
namespace page_aide {
constexpr int LIGNE_TITRE = LIGNE_BARRE, PREMIERE_LIGNE = 3, LIGNE_RETOUR = LIGNE_BAS;
} // namespace page_aide

// F4: the change named, then what became of it.
namespace annulation {
constexpr int LIGNE_QUESTION = LIGNE_TRAVAIL, LIGNE_MESSAGE = 17;
} // namespace annulation

// The recurring operations applied at an opening: what was recorded, and what could not be.
namespace rattrapage {
constexpr int LIGNE_ENREGISTREES = LIGNE_TRAVAIL, LIGNE_TITRE = 17, LIGNE_IGNOREES = 18,
              LIGNE_PLEIN = 19, LIGNE_ECRITURE = 20, LIGNE_CORRECTION = 21;
} // namespace rattrapage

// OP. AUTO.: the list in the file area, the menu and the questions of a recurring operation.
namespace op_auto {
using lignes::LIGNE_BARRE;
using lignes::LIGNE_INFO;
using lignes::LIGNE_MESSAGE;
using lignes::PREMIERE_LIGNE;
constexpr int LIGNES_LISTE = LIGNES_VUE, LIGNE_MENU = LIGNE_TRAVAIL, LIGNE_QUESTION = 17,
              LIGNE_TYPE = 17, LIGNE_OBJET = 18, LIGNE_CHAMP = 18, LIGNE_SENS = 19,
              LIGNE_MONTANT = 19, LIGNE_CODE = 20, LIGNE_OPERATION = 20;
constexpr int LIGNE_DATE = LIGNE_TRAVAIL; // a new record's first date, then its schedule
} // namespace op_auto

// The codes editor, on a screen of its own: the table of codes from the top, 8 columns of this
// many lines, its message line, its menu of two lines, then the questions asked in its place,
// and its title.
namespace codes {
constexpr int PREMIERE_LIGNE = 1, LIGNES_TABLE = 11, LIGNE_MESSAGE = LIGNE_STATUT,
              LIGNE_MENU = LIGNE_TRAVAIL, LIGNE_QUESTION = LIGNE_TRAVAIL, LIGNE_NOUVEAU = 18,
              LIGNE_CONSIGNE = 19, LIGNE_ECHEC = 19, LIGNE_TITRE = LIGNE_BAS;
constexpr int LIGNE_TITRE_SAISIE = 24; // the title while the first codes are entered
} // namespace codes

// The rules from label to code, edited from the codes editor: a page of them under their title.
namespace regles {
constexpr int LIGNE_TITRE = LIGNE_BARRE, PREMIERE_LIGNE = 3, PAR_PAGE = LIGNES_VUE,
              LIGNE_PAGE = LIGNE_STATUT, LIGNE_MENU = LIGNE_TRAVAIL, LIGNE_QUESTION = 17,
              LIGNE_MESSAGE = 20;
} // namespace regles

// The field menu of the record editors.
namespace menu_champs {
constexpr int LIGNE_TITRE = LIGNE_TRAVAIL, LIGNE_CHAMPS = 17, LIGNE_FICHE = 20;
} // namespace menu_champs

// The questions the operations share: the payment type and its menu.
namespace questions {
constexpr int LIGNE_TYPE = 17, LIGNE_MENU = 18;
} // namespace questions

// DEBIT and CREDIT.
namespace debit_credit {
using lignes::LIGNE_MESSAGE;
constexpr int LIGNE_DATE = LIGNE_TRAVAIL, LIGNE_TYPE = 17, LIGNE_OBJET = 18, LIGNE_MONTANT = 19,
              LIGNE_CODE = 20;
} // namespace debit_credit

// MARQUAGE: why an entry cannot be marked, the date asked over the entry (the month and year
// lines of the date entry cleared when a date is refused), what became of it.
namespace marquage {
constexpr int LIGNE_QUESTION = LIGNE_TRAVAIL, LIGNE_IMPOSSIBLE = 17, LIGNE_MOIS = 18,
              LIGNE_ANNEE = 19, LIGNE_FICHE = 20, LIGNE_REFUS = LIGNE_MESSAGE;
// What the marking did, and under it what a failed write of the header reports.
constexpr int LIGNE_RESULTAT = LIGNE_TRAVAIL, LIGNE_ENTETE = 17;
} // namespace marquage

// MODIFICATION of an entry.
namespace modification {
constexpr int LIGNE_VALEUR = LIGNE_TRAVAIL, LIGNE_QUESTION = 18, LIGNE_MESSAGE = 19,
              LIGNE_FICHE = 20, LIGNE_ECHEC = 21;
constexpr int LIGNE_CHOIX = 17, LIGNE_MENU_CHOIX = 19; // what to change, and its menu
} // namespace modification

// The search of an entry, and RECHERCHE's view around it.
namespace recherche {
using lignes::LIGNES_VUE;
constexpr int LIGNE_QUESTION = LIGNE_TRAVAIL, LIGNE_MESSAGE = 17;
constexpr int LIGNE_TROUVEE = 13; // the entry found, the entries before it above
} // namespace recherche

// LISTING: where it goes, the questions of an interval or of a selection, what it found; on
// the screen, a page in the file area.
namespace listing {
using lignes::LIGNE_MESSAGE;
using lignes::PREMIERE_LIGNE;
constexpr int PAGE_PLEINE = PREMIERE_LIGNE + LIGNES_VUE; // the line after a full page
constexpr int LIGNE_DESTINATION = LIGNE_TRAVAIL, LIGNE_TRI = 17, LIGNE_MENU_TRI = 18,
              LIGNE_ANNONCE = 17;
constexpr int LIGNE_BORNES = 17, LIGNE_BORNE_INF = 18, LIGNE_BORNE_SUP = 19, LIGNE_DATE_BORNE = 20;
constexpr int LIGNE_CRITERE = LIGNE_TRAVAIL, LIGNE_CODE_INCORRECT = 17, LIGNE_VIDE = 17,
              LIGNE_VIDE_CODE = LIGNE_TRAVAIL;
constexpr int LIGNE_CODE_LISTE = 17, LIGNE_CODE_VIDE = 18; // every code, one after the other
} // namespace listing

// FICHIER: the account named, or a new one with its number, date and balances; at the first
// start its name is asked one line higher.
namespace fichier {
using lignes::LIGNE_MESSAGE;
constexpr int LIGNE_AIDE = LIGNE_TRAVAIL, LIGNE_NOM = 17, LIGNE_SUITE_NOM = 18, LIGNE_REFUS = 19,
              LIGNE_CREER = 20;
constexpr int LIGNE_NOM_DEPART = LIGNE_TRAVAIL, LIGNE_SUITE_NOM_DEPART = 17,
              LIGNE_REFUS_DEPART = 18, LIGNE_RESULTAT_DEPART = LIGNE_TRAVAIL;
constexpr int LIGNE_NUMERO = LIGNE_TRAVAIL, LIGNE_ANNEE = 19, LIGNE_CONFIRMATION = 19,
              LIGNE_SOLDE_BANQUE = 20, LIGNE_SOLDE_REEL = 21;
} // namespace fichier

// FICHIER's correction of the account.
namespace correction {
using lignes::LIGNE_MESSAGE;
constexpr int LIGNE_COMPTE = LIGNE_TRAVAIL, LIGNE_NUMERO = 17, LIGNE_BANQUE = 18, LIGNE_REEL = 19,
              LIGNE_CONFIRMATION = 20;
} // namespace correction

// FIN: its two questions, and why the statement was not printed.
namespace quitter {
constexpr int LIGNE_QUESTION = 17, LIGNE_MESSAGE = 17;
} // namespace quitter

// F9 at FICHIER: CLOTURE, its date then the archive's name.
namespace cloture {
using lignes::LIGNE_MESSAGE;
constexpr int LIGNE_TITRE = LIGNE_TRAVAIL, LIGNE_NOM = 20;
} // namespace cloture

// F5: the statement's name, then each of its lines and the entries proposed.
namespace releve {
constexpr int LIGNE_QUESTION = LIGNE_TRAVAIL, LIGNE_NOM = 17, LIGNE_MESSAGE_NOM = 20,
              LIGNE_RELEVE = LIGNE_TRAVAIL, LIGNE_LIBELLE = 17, LIGNE_PROPOSITION = 18,
              LIGNE_FICHE = 19, LIGNE_CODE = 20;
constexpr int LIGNE_ANNONCE = 20; // a message to be read before the walk goes on
constexpr int LIGNE_REPONSE = 21;
} // namespace releve

// F6: a period's totals by code, a page of codes at a time.
namespace bilan {
using lignes::LIGNE_MESSAGE;
constexpr int LIGNE_PERIODE = lignes::PREMIERE_LIGNE, PREMIERE_LIGNE = 3, LIGNES_PAGE = 11,
              LIGNE_TOTAL = LIGNE_INFO, LIGNE_AIDE = LIGNE_TRAVAIL, LIGNE_QUESTION = 17,
              LIGNE_REPONSE = 18, LIGNE_ETAT = 20;
} // namespace bilan

// F7: the balances month by month.
namespace evolution {
using lignes::LIGNE_MESSAGE;
using lignes::PREMIERE_LIGNE;
constexpr int LIGNE_LEGENDE = LIGNE_INFO, LIGNE_AIDE = LIGNE_TRAVAIL;
} // namespace evolution

// F8: every account, a page at a time, and the totals under it.
namespace comptes {
using lignes::LIGNE_MESSAGE;
using lignes::PREMIERE_LIGNE;
constexpr int LIGNES_PAGE = LIGNES_VUE, LIGNE_TOTAUX = PREMIERE_LIGNE + LIGNES_PAGE,
              LIGNE_AIDE = LIGNE_TRAVAIL;
} // namespace comptes

// F3: the entries to tick a page at a time, the statement's difference under them.
namespace pointage {
using lignes::LIGNE_MESSAGE;
using lignes::PREMIERE_LIGNE;
constexpr int LIGNES_PAGE = LIGNES_VUE, LIGNE_TOTAL = LIGNE_INFO, LIGNE_TITRE = LIGNE_TRAVAIL,
              LIGNE_AIDE = 17, LIGNE_AIDE_2 = 18, LIGNE_QUESTION = 19;
} // namespace pointage

// R in COMPTES: the entries found in every account, a page at a time, and how many under them.
namespace recherche_comptes {
using lignes::LIGNE_MESSAGE;
using lignes::PREMIERE_LIGNE;
constexpr int LIGNES_PAGE = LIGNES_VUE, LIGNE_RESUME = PREMIERE_LIGNE + LIGNES_PAGE,
              LIGNE_AIDE = LIGNE_TRAVAIL;
} // namespace recherche_comptes

// A transfer asked from COMPTES.
namespace virement {
using lignes::LIGNE_MESSAGE;
constexpr int LIGNE_TITRE = LIGNE_TRAVAIL, LIGNE_OBJET = 17, LIGNE_MONTANT = 18, LIGNE_CODE = 19;
} // namespace virement

} // namespace lignes
