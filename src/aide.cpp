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

// Each page as written here, in UTF-8, by the page it is: its title, then its lines. Each is
// turned into code page 437 once.
struct Texte_page {
    Page_aide page;
    std::vector<const char*> lignes;
};
const Texte_page TEXTES[] = {
    {Page_aide::menu_principal,
     {
         "AIDE : MENU PRINCIPAL",
         "Flèches, Espace  passent d'une entrée à l'autre (Haut, Bas et Espace changent",
         "                 de ligne).",
         "Entrée           choisit l'entrée.",
         "Ctrl+A           choisit l'entrée en reprenant le choix précédent (le type de",
         "                 paiement de la dernière écriture, le dernier critère de",
         "                 recherche).",
         "Ctrl+R           comme Ctrl+A, et un débit par chèque prend en plus le numéro",
         "                 de chèque suivant.",
         "Début, Fin, Page préc., Page suiv.  font défiler les écritures affichées.",
         "F1               cette aide, sur chaque écran.",
         "F3               POINTAGE : coche d'un coup les écritures d'un relevé papier.",
         "F4               annule le dernier changement fait au compte depuis son",
         "                 ouverture, puis celui d'avant.",
         "F5               rapproche le compte du relevé (OFX, QFX, QIF ou CSV).",
         "F6, F7, F8       BILAN d'une période, EVOLUTION des soldes, tous les COMPTES.",
         "",
         "DEBIT, CREDIT    inscrivent une écriture.     MARQUAGE  marque une écriture.",
         "MODIFICATION     change ou supprime une écriture, mène aux codes et à",
         "                 OP. AUTO.                    RECHERCHE trouve une écriture.",
         "LISTING          écran ou imprimante.         FICHIER   change de compte, ou",
         "                 corrige le compte courant.   FIN       quitte.",
     }},
    {Page_aide::debit_credit,
     {
         "AIDE : DEBIT ET CREDIT",
         "Une écriture : la date (jour, mois, année ; Entrée garde la date offerte), le",
         "type de paiement, le numéro d'un chèque, l'objet, le montant et le code.",
         "Une date impossible (31/04) est dite, puis redemandée, mois et année offerts.",
         "Année de 2 chiffres : 00 à 68 pour 2000 à 2068, 69 à 99 pour 1969 à 1999.",
         "",
         "Type de paiement  Gauche et Droite choisissent CHEQUE, CB., PREL., VIR., TIP",
         "                  ou AUTRE ; Entrée le prend.",
         "Montant           1234,50, 1 234,50, 1.234,50 ou 1234.50 : deux décimales au",
         "                  plus, milliers par trois. Un débit est toujours compté en",
         "                  moins, un crédit en plus.",
         "Objet, Tab        complète l'objet par un objet du compte, le plus récent",
         "                  d'abord (Tab : le suivant) ; pris, il offre montant et code.",
         "Objet annulé      (ou annule) inscrit une écriture annulée, de montant 0.00.",
         "Code compta.      un code de la table ; un code inconnu est redemandé.",
         "",
         "Dans un champ : le premier caractère tapé remplace la réponse offerte ;",
         "Gauche, Droite, Début, Fin, Retour arrière, Suppr ou Ctrl+Suppr tapés d'abord",
         "la modifient. Retour arrière et Suppr effacent un caractère, Ctrl+Suppr",
         "jusqu'à la fin ; Inser passe de l'insertion à la refrappe ; Entrée accepte.",
         "Un caractère absent de l'écran devient le plus proche (EUR), sinon refusé.",
         "Échap            abandonne l'opération en cours sans rien changer.",
     }},
    {Page_aide::marquage,
     {
         "AIDE : MARQUAGE",
         "Marque une écriture passée par la banque : l'écriture est d'abord trouvée",
         "(voir RECHERCHE ; les écritures déjà marquées ne sont pas proposées), puis la",
         "date du relevé de la banque est demandée (jour, mois, année).",
         "Son montant compte alors dans le solde banque.",
         "",
         "Une date de 1970 est refusée : elle signifie non marqué.",
         "Pour changer une date de marquage ou démarquer : MODIFICATION, MARQUAGE.",
         "Échap            abandonne le marquage sans rien changer.",
     }},
    {Page_aide::modification,
     {
         "AIDE : MODIFICATION",
         "DONNEE TALVINE   change une écriture, trouvée d'abord (voir RECHERCHE).",
         "CODES COMPTA.    l'éditeur des codes (AJOUT, MODIFICATION, LISTING).",
         "OP. AUTO.        les opérations automatiques du compte.",
         "",
         "Menu des champs : Gauche, Droite, Espace, Haut, Bas choisissent, Entrée change",
         "DATE, TYPE DE PAIEMENT, OBJET, CREDIT, DEBIT, CODE COMPTA. ou MARQUAGE (une",
         "nouvelle date, ou Alt-Entrée pour annuler le marquage).",
         "Une écriture marquée : changer sa date, son type ou son montant est demandé",
         "d'abord (O/N), le solde banque s'écartant alors du relevé.",
         "RETOUR MENU      enregistre l'écriture et corrige les deux soldes.",
         "Échap            abandonne tous les changements de l'écriture.",
         "Suppr            supprime l'écriture (O/N) : les suivantes remontent d'un",
         "                 numéro, le solde réel perd son montant, le solde banque aussi",
         "                 quand elle était marquée.",
         "",
         "F4 au menu principal annule la modification ou la suppression.",
     }},
    {Page_aide::recherche,
     {
         "AIDE : RECHERCHE",
         "Le moyen d'identification : Gauche, Droite, puis Entrée ; Espace, Haut, Bas",
         "changent de ligne, sauf TYPE DE PAIEMENT et OBJET. OBJET se prend par Droite",
         "depuis CODE COMPTA. ; Gauche fait le tour des cinq autres.",
         "N. D'ENREGISTREMENT  le numéro de l'écriture ; un numéro autre que celui",
         "                     offert montre l'écriture : Est-ce la bonne fiche (O/N).",
         "DATE, TYPE DE PAIEMENT, CREDIT/DEBIT, CODE COMPTA.  la même valeur.",
         "OBJET                les écritures dont l'objet contient le texte tapé, sans",
         "                     regarder majuscules, accents ni blancs répétés.",
         "Les écritures trouvées sont proposées de la plus récente à la plus ancienne :",
         "O la prend, N passe à la suivante, Échap arrête.",
         "Ctrl+A au menu principal reprend le dernier critère sans le menu.",
         "",
         "Ensuite (RECHERCHE seule) : Haut, Bas, Page préc., Page suiv., Espace, Début,",
         "Fin parcourent les écritures autour d'elle ; Échap revient au menu.",
     }},
    {Page_aide::listing,
     {
         "AIDE : LISTING",
         "IMPRIMANTE ou ECRAN (Gauche, Droite, Entrée) ; Ctrl+A reprend le choix.",
         "Voulez-vous un tri (O/N)  N : les écritures entre deux bornes ;",
         "                          O : N. DE CHEQUE, CB., CODE COMPTA. ou NON DEBITE.",
         "Borne Inférieure D : les écritures entre deux dates au lieu de deux numéros.",
         "A l'écran, une page de 12 écritures : une touche montre la suivante, Échap",
         "arrête. L'imprimante est TALVINE_IMPRIMANTE, ou imprimante.prn.",
         "Échap            arrête le listing.",
     }},
    {Page_aide::fichier,
     {
         "AIDE : FICHIER",
         "Nom du fichier   le compte à ouvrir : ABC devient compte\\ABC.cpt. Un compte",
         "                 qui n'existe pas peut être créé (O/N) : son numéro, sa date",
         "                 de création et les deux soldes d'ouverture.",
         "Alt-Entrée       corrige le compte courant : son numéro et ses deux soldes",
         "                 d'ouverture.",
         "F9               clôture un exercice : les écritures marquées jusqu'à la date",
         "                 passent dans une archive (NOM-AAAA.cpt) ; F4 l'annule.",
         "Échap            garde le compte courant.",
         "",
         "Les opérations automatiques du compte ouvert sont appliquées ensuite.",
         "Changer de compte met fin à ce que F4 peut annuler.",
     }},
    {Page_aide::correction_compte,
     {
         "AIDE : CORRECTION DU COMPTE",
         "Numéro de compte, solde banque et solde réel d'ouverture : chaque champ offre",
         "la valeur du compte ; Entrée la garde.",
         "Un solde tapé est montré avant d'être pris : Est-ce le bon montant (O/N).",
         "Changer un solde d'ouverture change le solde du compte de la même différence.",
         "Le tout est écrit en une fois ; F4 au menu principal l'annule.",
         "Échap            abandonne la correction sans rien changer.",
     }},
    {Page_aide::fin,
     {
         "AIDE : FIN",
         "Quitte talvine, après avoir proposé d'imprimer le relevé de solde.",
         "Échap            revient au menu principal.",
     }},
    {Page_aide::rapprochement,
     {
         "AIDE : RAPPROCHEMENT (F5)",
         "Relevé           le fichier de la banque : OFX, QFX, QIF ou CSV (colonnes",
         "                 reconnues par leur nom, sinon demandées une fois).",
         "Chaque ligne du relevé est proposée avec les écritures non marquées de même",
         "montant : Entrée (O) marque l'écriture à la date de la banque, N passe à la",
         "suivante, Échap arrête. Une ligne sans écriture peut être inscrite.",
         "A                à la première ligne : accepter les rapprochements sûrs, les",
         "                 lignes qui n'ont qu'une écriture possible, seule à son tour.",
         "Débit différé    un total de carte égal aux écritures CB. non marquées du mois",
         "                 d'avant : Les marquer (O/N) les marque toutes.",
         "Code             celui de la règle qui convient au libellé, sinon celui de la",
         "                 dernière écriture de même début.",
         "Les lignes déjà rapprochées sont passées.",
     }},
    {Page_aide::codes,
     {
         "AIDE : CODES COMPTA.",
         "Gauche, Droite   choisissent AJOUT, MODIFICATION, LISTING ou RETOUR MENU ;",
         "                 Entrée le prend.",
         "AJOUT            un code de 9 caractères au plus.",
         "MODIFICATION     un code de la table, puis son nouveau texte.",
         "LISTING          la table des codes vers l'imprimante.",
         "RETOUR MENU      enregistre les codes dans code.gec.",
         "R                les règles : un texte contenu dans le libellé donne son code",
         "                 (regles.txt), proposé par DEBIT, CREDIT et F5.",
         "Échap            au menu : quitte sans enregistrer, code.gec reste tel quel ;",
         "                 sans code enregistré (premier démarrage), talvine s'arrête.",
         "                 Dans un champ : abandonne ce code ; à la première saisie,",
         "                 finit la liste.",
     }},
    {Page_aide::op_auto,
     {
         "AIDE : OP. AUTO.",
         "Les opérations automatiques du compte (un loyer, un salaire) :",
         "AJOUT            la fréquence en mois, la première date, le type de paiement,",
         "                 l'objet, débit ou crédit, le montant et le code.",
         "MODIFICATION     champ par champ ; RETOUR MENU écrit, Échap abandonne.",
         "SUPPRESSION      (O/N).",
         "Page préc., Page suiv.  font défiler une longue liste.",
         "Au démarrage et après FICHIER, chaque échéance passée devient une écriture.",
     }},
    {Page_aide::annulation,
     {
         "AIDE : ANNULATION (F4)",
         "Annuler : le dernier changement fait au compte depuis son ouverture (O/N).",
         "O remet chaque fichier que ce changement a écrit comme il était avant lui : le",
         "compte, ses opérations automatiques après leur application, ses lignes de",
         "relevé après F5, les deux comptes d'un virement. F4 encore annule le",
         "changement d'avant.",
         "Changer de compte ou quitter met fin à ce qui peut être annulé.",
         "N ou Échap       ne change rien.",
     }},
    {Page_aide::comptes,
     {
         "AIDE : COMPTES (F8)",
         "Chaque compte du dossier compte\\, le compte courant en premier (*) : numéro,",
         "nombre d'écritures, date de la dernière, solde banque et solde réel ; les",
         "totaux en bas. Un fichier qui n'est pas un compte est montré comme tel.",
         "Haut, Bas        choisissent un compte ; Page préc., Page suiv. : 12 de plus.",
         "Début, Fin       le premier, le dernier.",
         "Entrée           en fait le compte courant, comme FICHIER.",
         "V                un virement du compte courant vers ce compte.",
         "R                cherche un objet ou un montant dans tous les comptes ;",
         "                 Entrée ouvre le compte de l'écriture choisie et la propose.",
         "P                imprime le tableau.",
         "Échap            revient au menu principal.",
     }},
    {Page_aide::virement,
     {
         "AIDE : VIREMENT",
         "Du compte courant vers le compte choisi : la date, l'objet, le montant (sans",
         "signe) et le code compta. Le compte courant reçoit un débit VIR., l'autre un",
         "crédit VIR. de même date, objet et code ; les deux ou aucun.",
         "Un compte ouvert dans un autre programme est refusé.",
         "F4 au menu principal annule le virement dans les deux comptes.",
         "Échap            abandonne le virement sans rien changer.",
     }},
    {Page_aide::bilan,
     {
         "AIDE : BILAN (F6)",
         "Une période (premier et dernier jour), puis par code compta. : le nombre",
         "d'écritures, les crédits, les débits, le net et la part des débits.",
         "Haut, Bas        choisissent un code ; Page préc., Page suiv. : 11 de plus.",
         "Tab              montre les budgets mensuels au lieu des montants, puis le net",
         "                 de chaque code mois par mois (six à la fois), puis revient.",
         "Gauche, Droite   passent d'un mois à l'autre dans la vue par mois.",
         "B                fixe ou change le budget mensuel du code (budget.txt).",
         "P                imprime le tableau ; dans la vue par mois, chaque mois de la",
         "                 période, six mois par bloc, les montants exacts.",
         "Échap            revient au menu principal.",
     }},
    {Page_aide::evolution,
     {
         "AIDE : EVOLUTION (F7)",
         "Les 12 derniers mois : le solde réel et le solde banque à la fin de chacun,",
         "et une barre du solde réel.",
         "Tab              les 12 mois à venir : le solde réel à la fin de chacun, tiré",
         "                 du solde réel actuel et des opérations automatiques à venir,",
         "                 et le solde le plus bas et sa date (ligne 14) ; Tab revient.",
         "P                imprime les chiffres.",
         "Échap            revient au menu principal.",
     }},
    {Page_aide::pointage,
     {
         "AIDE : POINTAGE (F3)",
         "Un relevé de la banque vérifié en un écran : sa date et son solde final (le",
         "solde banque offert ; un autre montant tapé est montré avant d'être pris),",
         "puis les écritures non marquées datées jusqu'au relevé, 12 par page, la plus",
         "récente en dernier. La ligne 14 donne la somme des écritures cochées, le",
         "solde banque qu'elles donnent et l'écart avec le relevé (surbrillance à 0.00).",
         "Haut, Bas        choisissent une écriture ; Page préc., Page suiv. : 12 de",
         "                 plus.",
         "Début, Fin       la première, la dernière.",
         "Espace           coche ou décoche l'écriture choisie, puis passe à l'autre.",
         "T                coche toutes les écritures de la page.",
         "Entrée           marque chaque écriture cochée à la date du relevé, en un seul",
         "                 changement (F4 l'annule) ; avec un écart, demande d'abord",
         "                 Écart de ... : valider quand même (O/N).",
         "Échap            revient au menu principal sans rien marquer.",
     }},
    {Page_aide::recherche_comptes,
     {
         "AIDE : RECHERCHE DANS TOUS LES COMPTES (R dans COMPTES)",
         "Une écriture cherchée dans chaque compte du dossier compte\\ :",
         "O                par son objet : les écritures dont l'objet contient le texte",
         "                 tapé, sans regarder majuscules, accents ni blancs répétés.",
         "M                par son montant : C (crédit) ou D (débit), puis le montant.",
         "Les écritures trouvées, de la plus récente à la plus ancienne, 12 par page :",
         "le compte, la date, l'objet et le montant ; la ligne 14 dit combien, et dans",
         "combien de comptes.",
         "Haut, Bas        choisissent une écriture ; Page préc., Page suiv. : 12 de",
         "                 plus.",
         "Début, Fin       la première, la dernière.",
         "Entrée           ouvre le compte de l'écriture choisie (comme FICHIER) et l'y",
         "                 propose comme RECHERCHE : Est-ce la bonne fiche (O/N).",
         "Échap            revient au tableau des comptes.",
     }},
};

// UTF-8 into code page 437; a character it lacks becomes "?".
std::string en_cp437(const char* texte) {
    std::string octets;
    for (std::size_t i = 0; texte[i] != '\0';) {
        const unsigned char c = static_cast<unsigned char>(texte[i]);
        char32_t point = c;
        std::size_t suite = 0;
        if (c >= 0xf0)
            point = c & 0x07, suite = 3;
        else if (c >= 0xe0)
            point = c & 0x0f, suite = 2;
        else if (c >= 0xc0)
            point = c & 0x1f, suite = 1;
        ++i;
        for (; suite > 0 && texte[i] != '\0'; --suite, ++i)
            point = (point << 6) | (static_cast<unsigned char>(texte[i]) & 0x3f);
        const int octet = unicode_vers_cp437(point);
        octets.push_back(octet < 0 ? '?' : static_cast<char>(octet));
    }
    return octets;
}

Page_aide page_courante = Page_aide::menu_principal;

} // namespace

Aide_courante::Aide_courante(Page_aide page) : precedente_(page_courante) {
    page_courante = page;
}

Aide_courante::~Aide_courante() {
    page_courante = precedente_;
}

const std::vector<std::string>& lignes_aide(Page_aide page) {
    static const std::array<std::vector<std::string>, NB_PAGES_AIDE> pages = [] {
        std::array<std::vector<std::string>, NB_PAGES_AIDE> lues;
        for (const Texte_page& texte : TEXTES)
            for (const char* ligne : texte.lignes)
                lues[static_cast<std::size_t>(texte.page)].push_back(en_cp437(ligne));
        return lues;
    }();
    return pages[static_cast<std::size_t>(page)];
}

void affiche_aide() {
    Ecran avant;
    copie_ecran(avant);
    const std::vector<std::string>& lignes = lignes_aide(page_courante);
    textattr(ATTR_NORMAL);
    _setcursortype(CURSEUR_CACHE);
    clrscr();
    gotoxy(1, LIGNE_TITRE);
    textattr(ATTR_SURBRILLANCE);
    cprintf("%-*.*s", CONSOLE_COLONNES, CONSOLE_COLONNES, lignes.front().c_str());
    textattr(ATTR_NORMAL);
    for (std::size_t i = 1; i < lignes.size(); ++i) {
        gotoxy(2, PREMIERE_LIGNE + static_cast<int>(i) - 1);
        cprintf("%s", lignes[i].c_str());
    }
    gotoxy(2, LIGNE_RETOUR);
    cprintf("%s", en_cp437("Une touche pour revenir à l'écran").c_str());
    getkey();
    rend_ecran(avant);
}
