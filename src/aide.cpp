// The help pages of F1, in the words of the manual page, and their drawing over the screen.
#include "aide.h"

#include "console.h"
#include "cp437.h"
#include "lignes.h"
#include "screen.h"

#include <array>
#include <cstddef>

namespace {

using namespace lignes::page_aide;

// Each page by the page it is: its title, then its lines, written in UTF-8 and turned into code
// page 437 when the program is built.
struct Texte_page {
    // The key by which lignes_aide files the entry. The entry's rank in TEXTES plays no part, so
    // entries may be moved freely. Two entries with the same page would be joined in one list, the
    // second title appearing as an ordinary line in the middle.
    Page_aide page;
    // The first string is the title and the rest are body rows, in display order. At least the
    // title must be there, since affiche_aide reads the front of the list without testing for an
    // empty one. Only pointers are held here; lignes_aide makes the std::string copies.
    std::vector<const char*> lignes;
};
// Limits to keep when editing a page: 21 rows after the title, 78 columns a row. The main menu and
// DEBIT ET CREDIT pages already have 21 rows, so a row added there must replace another. Count
// columns as displayed, not as typed: an accented letter is two bytes in UTF-8 but one in code
// page 437, and a doubled backslash shows as one. Continuation rows are aligned with typed blanks,
// and an empty string leaves a blank row.
const Texte_page TEXTES[] = {
    {Page_aide::menu_principal,
     {
         CP437("AIDE : MENU PRINCIPAL"),
         CP437("Flèches, Espace  passent d'une entrée à l'autre (Haut, Bas et Espace changent"),
         CP437("                 de ligne)."),
         CP437("Entrée           choisit l'entrée."),
         CP437("Ctrl+A           choisit l'entrée en reprenant le choix précédent (le type de"),
         CP437("                 paiement de la dernière écriture, le dernier critère de"),
         CP437("                 recherche)."),
         CP437("Ctrl+R           comme Ctrl+A, et un débit par chèque prend en plus le numéro"),
         CP437("                 de chèque suivant."),
         CP437("Début, Fin, Page préc., Page suiv.  font défiler les écritures affichées."),
         CP437("F1               cette aide, sur chaque écran."),
         CP437("F3               POINTAGE : coche d'un coup les écritures d'un relevé papier."),
         CP437("F4               annule le dernier changement fait au compte depuis son"),
         CP437("                 ouverture, puis celui d'avant."),
         CP437("F5               rapproche le compte du relevé (OFX, QFX, QIF ou CSV)."),
         CP437("F6, F7, F8       BILAN d'une période, EVOLUTION des soldes, tous les COMPTES."),
         CP437(""),
         CP437("DEBIT, CREDIT    inscrivent une écriture.     MARQUAGE  marque une écriture."),
         CP437("MODIFICATION     change ou supprime une écriture, mène aux codes et à"),
         CP437("                 OP. AUTO.                    RECHERCHE trouve une écriture."),
         CP437("LISTING          écran ou imprimante.         FICHIER   change de compte, ou"),
         CP437("                 corrige le compte courant.   FIN       quitte."),
     }},
    {Page_aide::debit_credit,
     {
         CP437("AIDE : DEBIT ET CREDIT"),
         CP437("Une écriture : la date (jour, mois, année ; Entrée garde la date offerte), le"),
         CP437("type de paiement, le numéro d'un chèque, l'objet, le montant et le code."),
         CP437("Une date impossible (31/04) est dite, puis redemandée, mois et année offerts."),
         CP437("Année de 2 chiffres : 00 à 68 pour 2000 à 2068, 69 à 99 pour 1969 à 1999."),
         CP437(""),
         CP437("Type de paiement  Gauche et Droite choisissent CHEQUE, CB., PREL., VIR., TIP"),
         CP437("                  ou AUTRE ; Entrée le prend."),
         CP437("Montant           1234,50, 1 234,50, 1.234,50 ou 1234.50 : deux décimales au"),
         CP437("                  plus, milliers par trois. Un débit est toujours compté en"),
         CP437("                  moins, un crédit en plus."),
         CP437("Objet, Tab        complète l'objet par un objet du compte, le plus récent"),
         CP437("                  d'abord (Tab : le suivant) ; pris, il offre montant et code."),
         CP437("Objet annulé      (ou annule) inscrit une écriture annulée, de montant 0.00."),
         CP437("Code compta.      un code de la table ; un code inconnu est redemandé."),
         CP437(""),
         CP437("Dans un champ : le premier caractère tapé remplace la réponse offerte ;"),
         CP437("Gauche, Droite, Début, Fin, Retour arrière, Suppr ou Ctrl+Suppr tapés d'abord"),
         CP437("la modifient. Retour arrière et Suppr effacent un caractère, Ctrl+Suppr"),
         CP437("jusqu'à la fin ; Inser passe de l'insertion à la refrappe ; Entrée accepte."),
         CP437("Un caractère absent de l'écran devient le plus proche (EUR), sinon refusé."),
         CP437("Échap            abandonne l'opération en cours sans rien changer."),
     }},
    {Page_aide::marquage,
     {
         CP437("AIDE : MARQUAGE"),
         CP437("Marque une écriture passée par la banque : l'écriture est d'abord trouvée"),
         CP437("(voir RECHERCHE ; les écritures déjà marquées ne sont pas proposées), puis la"),
         CP437("date du relevé de la banque est demandée (jour, mois, année)."),
         CP437("Son montant compte alors dans le solde banque."),
         CP437(""),
         CP437("Une date de 1970 est refusée : elle signifie non marqué."),
         CP437("Pour changer une date de marquage ou démarquer : MODIFICATION, MARQUAGE."),
         CP437("Échap            abandonne le marquage sans rien changer."),
     }},
    {Page_aide::modification,
     {
         CP437("AIDE : MODIFICATION"),
         CP437("DONNEE TALVINE   change une écriture, trouvée d'abord (voir RECHERCHE)."),
         CP437("CODES COMPTA.    l'éditeur des codes (AJOUT, MODIFICATION, LISTING)."),
         CP437("OP. AUTO.        les opérations automatiques du compte."),
         CP437(""),
         CP437("Menu des champs : Gauche, Droite, Espace, Haut, Bas choisissent, Entrée change"),
         CP437("DATE, TYPE DE PAIEMENT, OBJET, CREDIT, DEBIT, CODE COMPTA. ou MARQUAGE (une"),
         CP437("nouvelle date, ou Alt-Entrée pour annuler le marquage)."),
         CP437("Une écriture marquée : changer sa date, son type ou son montant est demandé"),
         CP437("d'abord (O/N), le solde banque s'écartant alors du relevé."),
         CP437("RETOUR MENU      enregistre l'écriture et corrige les deux soldes."),
         CP437("Échap            abandonne tous les changements de l'écriture."),
         CP437("Suppr            supprime l'écriture (O/N) : les suivantes remontent d'un"),
         CP437("                 numéro, le solde réel perd son montant, le solde banque aussi"),
         CP437("                 quand elle était marquée."),
         CP437(""),
         CP437("F4 au menu principal annule la modification ou la suppression."),
     }},
    {Page_aide::recherche,
     {
         CP437("AIDE : RECHERCHE"),
         CP437("Le moyen d'identification : Gauche, Droite, puis Entrée ; Espace, Haut, Bas"),
         CP437("changent de ligne, sauf TYPE DE PAIEMENT et OBJET. OBJET se prend par Droite"),
         CP437("depuis CODE COMPTA. ; Gauche fait le tour des cinq autres."),
         CP437("N. D'ENREGISTREMENT  le numéro de l'écriture ; un numéro autre que celui"),
         CP437("                     offert montre l'écriture : Est-ce la bonne fiche (O/N)."),
         CP437("DATE, TYPE DE PAIEMENT, CREDIT/DEBIT, CODE COMPTA.  la même valeur."),
         CP437("OBJET                les écritures dont l'objet contient le texte tapé, sans"),
         CP437("                     regarder majuscules, accents ni blancs répétés."),
         CP437("Les écritures trouvées sont proposées de la plus récente à la plus ancienne :"),
         CP437("O la prend, N passe à la suivante, Échap arrête."),
         CP437("Ctrl+A au menu principal reprend le dernier critère sans le menu."),
         CP437(""),
         CP437("Ensuite (RECHERCHE seule) : Haut, Bas, Page préc., Page suiv., Espace, Début,"),
         CP437("Fin parcourent les écritures autour d'elle ; Échap revient au menu."),
     }},
    {Page_aide::listing,
     {
         CP437("AIDE : LISTING"),
         CP437("IMPRIMANTE ou ECRAN (Gauche, Droite, Entrée) ; Ctrl+A reprend le choix."),
         CP437("Voulez-vous un tri (O/N)  N : les écritures entre deux bornes ;"),
         CP437("                          O : N. DE CHEQUE, CB., CODE COMPTA. ou NON DEBITE."),
         CP437("Borne Inférieure D : les écritures entre deux dates au lieu de deux numéros."),
         CP437("A l'écran, une page de 12 écritures : une touche montre la suivante, Échap"),
         CP437("arrête. L'imprimante est TALVINE_IMPRIMANTE, ou imprimante.prn."),
         CP437("Échap            arrête le listing."),
     }},
    {Page_aide::fichier,
     {
         CP437("AIDE : FICHIER"),
         CP437("Nom du fichier   le compte à ouvrir : ABC devient compte\\ABC.cpt. Un compte"),
         CP437("                 qui n'existe pas peut être créé (O/N) : son numéro, sa date"),
         CP437("                 de création et les deux soldes d'ouverture."),
         CP437("Alt-Entrée       corrige le compte courant : son numéro et ses deux soldes"),
         CP437("                 d'ouverture."),
         CP437("F9               clôture un exercice : les écritures marquées jusqu'à la date"),
         CP437("                 passent dans une archive (NOM-AAAA.cpt) ; F4 l'annule."),
         CP437("Échap            garde le compte courant."),
         CP437(""),
         CP437("Les opérations automatiques du compte ouvert sont appliquées ensuite."),
         CP437("Changer de compte met fin à ce que F4 peut annuler."),
     }},
    {Page_aide::correction_compte,
     {
         CP437("AIDE : CORRECTION DU COMPTE"),
         CP437("Numéro de compte, solde banque et solde réel d'ouverture : chaque champ offre"),
         CP437("la valeur du compte ; Entrée la garde."),
         CP437("Un solde tapé est montré avant d'être pris : Est-ce le bon montant (O/N)."),
         CP437("Changer un solde d'ouverture change le solde du compte de la même différence."),
         CP437("Le tout est écrit en une fois ; F4 au menu principal l'annule."),
         CP437("Échap            abandonne la correction sans rien changer."),
     }},
    {Page_aide::fin,
     {
         CP437("AIDE : FIN"),
         CP437("Quitte talvine, après avoir proposé d'imprimer le relevé de solde."),
         CP437("Échap            revient au menu principal."),
     }},
    {Page_aide::rapprochement,
     {
         CP437("AIDE : RAPPROCHEMENT (F5)"),
         CP437("Relevé           le fichier de la banque : OFX, QFX, QIF ou CSV (colonnes"),
         CP437("                 reconnues par leur nom, sinon demandées une fois)."),
         CP437("Chaque ligne du relevé est proposée avec les écritures non marquées de même"),
         CP437("montant : Entrée (O) marque l'écriture à la date de la banque, N passe à la"),
         CP437("suivante, Échap arrête. Une ligne sans écriture peut être inscrite."),
         CP437("A                à la première ligne : accepter les rapprochements sûrs, les"),
         CP437("                 lignes qui n'ont qu'une écriture possible, seule à son tour."),
         CP437("Débit différé    un total de carte égal aux écritures CB. non marquées du mois"),
         CP437("                 d'avant : Les marquer (O/N) les marque toutes."),
         CP437("Code             celui de la règle qui convient au libellé, sinon celui de la"),
         CP437("                 dernière écriture de même début."),
         CP437("Les lignes déjà rapprochées sont passées."),
     }},
    {Page_aide::codes,
     {
         CP437("AIDE : CODES COMPTA."),
         CP437("Gauche, Droite   choisissent AJOUT, MODIFICATION, LISTING ou RETOUR MENU ;"),
         CP437("                 Entrée le prend."),
         CP437("AJOUT            un code de 9 caractères au plus."),
         CP437("MODIFICATION     un code de la table, puis son nouveau texte."),
         CP437("LISTING          la table des codes vers l'imprimante."),
         CP437("RETOUR MENU      enregistre les codes dans code.gec."),
         CP437("R                les règles : un texte contenu dans le libellé donne son code"),
         CP437("                 (regles.txt), proposé par DEBIT, CREDIT et F5."),
         CP437("Échap            au menu : quitte sans enregistrer, code.gec reste tel quel ;"),
         CP437("                 sans code enregistré (premier démarrage), talvine s'arrête."),
         CP437("                 Dans un champ : abandonne ce code ; à la première saisie,"),
         CP437("                 finit la liste."),
     }},
    {Page_aide::op_auto,
     {
         CP437("AIDE : OP. AUTO."),
         CP437("Les opérations automatiques du compte (un loyer, un salaire) :"),
         CP437("AJOUT            la fréquence en mois, la première date, le type de paiement,"),
         CP437("                 l'objet, débit ou crédit, le montant et le code."),
         CP437("MODIFICATION     champ par champ ; RETOUR MENU écrit, Échap abandonne."),
         CP437("SUPPRESSION      (O/N)."),
         CP437("Page préc., Page suiv.  font défiler une longue liste."),
         CP437("Au démarrage et après FICHIER, chaque échéance passée devient une écriture."),
     }},
    {Page_aide::annulation,
     {
         CP437("AIDE : ANNULATION (F4)"),
         CP437("Annuler : le dernier changement fait au compte depuis son ouverture (O/N)."),
         CP437("O remet chaque fichier que ce changement a écrit comme il était avant lui : le"),
         CP437("compte, ses opérations automatiques après leur application, ses lignes de"),
         CP437("relevé après F5, les deux comptes d'un virement. F4 encore annule le"),
         CP437("changement d'avant."),
         CP437("Changer de compte ou quitter met fin à ce qui peut être annulé."),
         CP437("N ou Échap       ne change rien."),
     }},
    {Page_aide::comptes,
     {
         CP437("AIDE : COMPTES (F8)"),
         CP437("Chaque compte du dossier compte\\, le compte courant en premier (*) : numéro,"),
         CP437("nombre d'écritures, date de la dernière, solde banque et solde réel ; les"),
         CP437("totaux en bas. Un fichier qui n'est pas un compte est montré comme tel."),
         CP437("Haut, Bas        choisissent un compte ; Page préc., Page suiv. : 12 de plus."),
         CP437("Début, Fin       le premier, le dernier."),
         CP437("Entrée           en fait le compte courant, comme FICHIER."),
         CP437("V                un virement du compte courant vers ce compte."),
         CP437("R                cherche un objet ou un montant dans tous les comptes ;"),
         CP437("                 Entrée ouvre le compte de l'écriture choisie et la propose."),
         CP437("P                imprime le tableau."),
         CP437("Échap            revient au menu principal."),
     }},
    {Page_aide::virement,
     {
         CP437("AIDE : VIREMENT"),
         CP437("Du compte courant vers le compte choisi : la date, l'objet, le montant (sans"),
         CP437("signe) et le code compta. Le compte courant reçoit un débit VIR., l'autre un"),
         CP437("crédit VIR. de même date, objet et code ; les deux ou aucun."),
         CP437("Un compte ouvert dans un autre programme est refusé."),
         CP437("F4 au menu principal annule le virement dans les deux comptes."),
         CP437("Échap            abandonne le virement sans rien changer."),
     }},
    {Page_aide::bilan,
     {
         CP437("AIDE : BILAN (F6)"),
         CP437("Une période (premier et dernier jour), puis par code compta. : le nombre"),
         CP437("d'écritures, les crédits, les débits, le net et la part des débits."),
         CP437("Haut, Bas        choisissent un code ; Page préc., Page suiv. : 11 de plus."),
         CP437("Tab              montre les budgets mensuels au lieu des montants, puis le net"),
         CP437("                 de chaque code mois par mois (six à la fois), puis revient."),
         CP437("Gauche, Droite   passent d'un mois à l'autre dans la vue par mois."),
         CP437("B                fixe ou change le budget mensuel du code (budget.txt)."),
         CP437("P                imprime le tableau ; dans la vue par mois, chaque mois de la"),
         CP437("                 période, six mois par bloc, les montants exacts."),
         CP437("Échap            revient au menu principal."),
     }},
    {Page_aide::evolution,
     {
         CP437("AIDE : EVOLUTION (F7)"),
         CP437("Les 12 derniers mois : le solde réel et le solde banque à la fin de chacun,"),
         CP437("et une barre du solde réel."),
         CP437("Tab              les 12 mois à venir : le solde réel à la fin de chacun, tiré"),
         CP437("                 du solde réel actuel et des opérations automatiques à venir,"),
         CP437("                 et le solde le plus bas et sa date (ligne 14) ; Tab revient."),
         CP437("P                imprime les chiffres."),
         CP437("Échap            revient au menu principal."),
     }},
    {Page_aide::pointage,
     {
         CP437("AIDE : POINTAGE (F3)"),
         CP437("Un relevé de la banque vérifié en un écran : sa date et son solde final (le"),
         CP437("solde banque offert ; un autre montant tapé est montré avant d'être pris),"),
         CP437("puis les écritures non marquées datées jusqu'au relevé, 12 par page, la plus"),
         CP437("récente en dernier. La ligne 14 donne la somme des écritures cochées, le"),
         CP437("solde banque qu'elles donnent et l'écart avec le relevé (surbrillance à 0.00)."),
         CP437("Haut, Bas        choisissent une écriture ; Page préc., Page suiv. : 12 de"),
         CP437("                 plus."),
         CP437("Début, Fin       la première, la dernière."),
         CP437("Espace           coche ou décoche l'écriture choisie, puis passe à l'autre."),
         CP437("T                coche toutes les écritures de la page."),
         CP437("Entrée           marque chaque écriture cochée à la date du relevé, en un seul"),
         CP437("                 changement (F4 l'annule) ; avec un écart, demande d'abord"),
         CP437("                 Écart de ... : valider quand même (O/N)."),
         CP437("Échap            revient au menu principal sans rien marquer."),
     }},
    {Page_aide::recherche_comptes,
     {
         CP437("AIDE : RECHERCHE DANS TOUS LES COMPTES (R dans COMPTES)"),
         CP437("Une écriture cherchée dans chaque compte du dossier compte\\ :"),
         CP437("O                par son objet : les écritures dont l'objet contient le texte"),
         CP437("                 tapé, sans regarder majuscules, accents ni blancs répétés."),
         CP437("M                par son montant : C (crédit) ou D (débit), puis le montant."),
         CP437("Les écritures trouvées, de la plus récente à la plus ancienne, 12 par page :"),
         CP437("le compte, la date, l'objet et le montant ; la ligne 14 dit combien, et dans"),
         CP437("combien de comptes."),
         CP437("Haut, Bas        choisissent une écriture ; Page préc., Page suiv. : 12 de"),
         CP437("                 plus."),
         CP437("Début, Fin       la première, la dernière."),
         CP437("Entrée           ouvre le compte de l'écriture choisie (comme FICHIER) et l'y"),
         CP437("                 propose comme RECHERCHE : Est-ce la bonne fiche (O/N)."),
         CP437("Échap            revient au tableau des comptes."),
     }},
};

// The page F1 would show at this moment. It starts on the main menu, so F1 has a page even before
// a screen has made an Aide_courante. Aide_courante writes it and affiche_aide reads it; neither
// keeps a list, the earlier pages being held in the precedente_ of the live objects.
Page_aide page_courante = Page_aide::menu_principal;

} // namespace

// Scopes nest through this saved value. From the main menu, a screen setting recherche keeps
// menu_principal; a screen opened inside it setting codes keeps recherche. As the two scopes end,
// F1 goes back to recherche, then to menu_principal. The object must have a name: an unnamed
// temporary would end with its own statement, and the page with it.
Aide_courante::Aide_courante(Page_aide page) : precedente_(page_courante) {
    // The initialiser list has already saved the old page when the body runs. Were the assignment
    // done first, precedente_ would hold the new page and the destructor would bring nothing back.
    page_courante = page;
}

// Being a destructor, it runs on a normal end of scope, on an early return and when an exception
// passes through, so screens need no code of their own to reset the page. Copying is deleted in
// the header because a copy would restore the same page a second time, at another moment.
Aide_courante::~Aide_courante() {
    // Right only when objects end in the reverse order of their making, as local variables do. If
    // marquage then fichier were set from the main menu and the marquage object ended first, the
    // page would become menu_principal, then marquage again when the other ended, and stay there.
    page_courante = precedente_;
}

// The result refers to storage that lasts until the program ends, so callers may keep the
// reference and need no copy. A new page needs both an enumerator and an entry in TEXTES: with the
// enumerator alone, its list is empty, without even the title that affiche_aide needs.
const std::vector<std::string>& lignes_aide(Page_aide page) {
    // Built once, on the first call, then only read; the language makes that first initialisation
    // happen once even with several threads. The lambda lets the array be filled in a loop and
    // still be const afterwards. TEXTES holds vectors and is itself built at program start, so
    // this function is not to be called from the static initialisers of another source file.
    static const std::array<std::vector<std::string>, NB_PAGES_AIDE> pages = [] {
        // Starts as one empty list per page. The size comes from the last enumerator:
        // recherche_comptes is 18, so NB_PAGES_AIDE is 19 and the slots run from 0 to 18. An
        // enumerator added after recherche_comptes would have the value 19, beyond the array,
        // unless NB_PAGES_AIDE is changed to name it.
        std::array<std::vector<std::string>, NB_PAGES_AIDE> lues;
        // The slot is chosen by the entry's own page: marquage, value 2, fills slot 2 wherever its
        // entry stands. Appending keeps the order of the strings, which is what leaves the title
        // at index 0.
        for (const Texte_page& texte : TEXTES)
            for (const char* ligne : texte.lignes)
                lues[static_cast<std::size_t>(texte.page)].push_back(ligne);
        // The local array becomes the static one without its strings being copied again: it is
        // built in place or moved.
        return lues;
    }();
    // The cast is required because an enum class does not convert to an index by itself. The
    // subscript is not checked, so page must be one of the named enumerators, never a number cast
    // from elsewhere.
    return pages[static_cast<std::size_t>(page)];
}

// Works as a pause laid over whatever screen is running: the page chosen by the innermost live
// Aide_courante is drawn, one key is awaited, and the caller goes on where it was. It changes
// neither page_courante nor any account data, so it can be called in the middle of a question.
void affiche_aide() {
    // A local copy rather than a shared one, so the saved screen belongs to this call alone.
    Ecran avant;
    // Has to come before the first drawing call: the attribute, the cursor shape and the cells are
    // all altered below, and a copy taken later would give back part of the help page.
    copie_ecran(avant);
    const std::vector<std::string>& lignes = lignes_aide(page_courante);
    // Set ahead of clrscr, which in the conio manner fills the cleared cells with the current
    // attribute; otherwise the background would take the colours of the interrupted screen.
    textattr(ATTR_NORMAL);
    // The page has no field to type in, so a visible cursor would only mark the end of the last
    // text written.
    _setcursortype(CURSEUR_CACHE);
    // Body rows are written without padding and empty ones write nothing, so without this the old
    // screen would show through beside and between them.
    clrscr();
    // Column 1, unlike the body's column 2, because the title is a bar running the whole width.
    gotoxy(1, LIGNE_TITRE);
    textattr(ATTR_SURBRILLANCE);
    // Width and precision are both the screen width: a short title is padded with blanks and a
    // long one cut, so exactly one row is written. "AIDE : FIN" has 10 characters, so on 80
    // columns 70 highlighted blanks follow it. Counting bytes works because code page 437 uses one
    // byte per character.
    cprintf("%-*.*s", CONSOLE_COLONNES, CONSOLE_COLONNES, lignes.front().c_str());
    // Without this the body would be drawn highlighted like the title.
    textattr(ATTR_NORMAL);
    // Index 0 is the title, already drawn; a page holding only a title skips the loop.
    for (std::size_t i = 1; i < lignes.size(); ++i) {
        // The first body line, i = 1, falls on PREMIERE_LIGNE itself, and the twenty-first on
        // PREMIERE_LIGNE + 20. From column 2, a line of 78 characters ends in column 79, short of
        // the right edge.
        gotoxy(2, PREMIERE_LIGNE + static_cast<int>(i) - 1);
        // The text is passed as an argument, not as the format, so a percent sign in a help line
        // would print as itself. Unlike the title, the line is not cut here: its width is kept in
        // bounds only by the way TEXTES is written.
        cprintf("%s", lignes[i].c_str());
    }
    // A fixed row, whatever the length of the page, so it must stay clear of the rows up to
    // PREMIERE_LIGNE + 20 that the fullest pages use.
    gotoxy(2, LIGNE_RETOUR);
    cprintf("%s", CP437("Une touche pour revenir à l'écran"));
    // The key's value is dropped on purpose of the call: it closes the page and is not handed on,
    // so Échap or Entrée pressed here neither cancels nor accepts anything on the screen
    // underneath.
    getkey();
    // Gives back the cursor and the attribute along with the cells, which is why neither textattr
    // nor _setcursortype is called again to undo the changes above.
    rend_ecran(avant);
}
