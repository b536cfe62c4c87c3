// The update of recurring operations on small account and ".aut" files built byte by byte,
// with today fixed per test; the entries, the header fields, the screen and the ".aut" file
// read back after it.
#include "auto_op.h"
#include "sauvegarde.h"

#include "compte_auto.h"
#include "fct_base.h"
#include "fichiers.h"
#include "octets_stockes.h"
#include "part1.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace compte_auto;

const std::string TITRE = "Mise a jour des operations automatiques";

class MiseAJour : public CompteAuto {
  protected:
    int mise_a_jour(const TDate& aujourdhui) {
        aujourdhui_fixe() = aujourdhui;
        return Mise_A_Jour_Auto(&ctx);
    }
    // What the main loop does after an update that found records.
    int mise_a_jour_et_entete(const TDate& aujourdhui) {
        const int cr = mise_a_jour(aujourdhui);
        if (cr != 0) Ecriture_ligne(NOM, 0, ctx);
        return cr;
    }
};

void attend_solde(const TMontant& m, int francs, int centimes) {
    EXPECT_EQ(+m.Francs, francs);
    EXPECT_EQ(+m.Centimes, centimes);
}

TEST_F(MiseAJour, LesOccurrencesEchuesDevenantDesEcritures) {
    struct Cas {
        const char* quoi;
        int frequence;
        TDate suivant;
        TDate aujourdhui;
        std::vector<TDate> appliquees;
        TDate prochaine;
    };
    const Cas cas[] = {
        {"monthly, three due",
         1,
         TDate(15, 1, 1994),
         TDate(20, 3, 1994),
         {TDate(15, 1, 1994), TDate(15, 2, 1994), TDate(15, 3, 1994)},
         TDate(15, 4, 1994)},
        {"monthly, today is the third",
         1,
         TDate(15, 1, 1994),
         TDate(15, 3, 1994),
         {TDate(15, 1, 1994), TDate(15, 2, 1994)},
         TDate(15, 3, 1994)},
        {"yearly across a year",
         12,
         TDate(10, 11, 1993),
         TDate(1, 1, 1995),
         {TDate(10, 11, 1993), TDate(10, 11, 1994)},
         TDate(10, 11, 1995)},
        {"quarterly across a year end",
         3,
         TDate(15, 11, 1993),
         TDate(1, 12, 1993),
         {TDate(15, 11, 1993)},
         TDate(15, 2, 1994)},
        {"monthly across a year end",
         1,
         TDate(20, 12, 1993),
         TDate(21, 12, 1993),
         {TDate(20, 12, 1993)},
         TDate(20, 1, 1994)},
        {"due today: nothing yet",
         1,
         TDate(15, 1, 1994),
         TDate(15, 1, 1994),
         {},
         TDate(15, 1, 1994)},
        {"later: nothing", 1, TDate(15, 1, 1994), TDate(2, 1, 1994), {}, TDate(15, 1, 1994)},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        ctx.suivant = 1;
        ctx.solde_reel = TMontant(100, 0);
        ctx.nb_op_auto = 9;
        ecrit_fichier(DISQUE, "");
        ecrit_entete();
        Op op;
        op.frequence = c.frequence;
        op.suivant = c.suivant;
        op.francs = -12;
        op.centimes = -50;
        ecrit_ops({op});
        const std::string avant = contenu_fichier(DISQUE_AUTO);

        EXPECT_EQ(mise_a_jour(c.aujourdhui), 1);

        EXPECT_EQ(dates_des_entrees(), c.appliquees);
        const int n = static_cast<int>(c.appliquees.size());
        EXPECT_EQ(+ctx.suivant, 1 + n);
        TMontant solde(100, 0);
        for (int i = 0; i < n; ++i)
            solde += TMontant(-12, -50);
        attend_solde(ctx.solde_reel, solde.Francs, solde.Centimes);
        attend_solde(ctx.solde_banque, 100, 0);
        EXPECT_EQ(+ctx.nb_op_auto, 1);
        EXPECT_EQ(ctx.date_utilisation, c.aujourdhui);
        EXPECT_EQ(console.ligne_nette(17), TITRE);
        const std::vector<OpLue> lues = ops_du_fichier();
        ASSERT_EQ(lues.size(), 1u);
        EXPECT_EQ(lues[0].suivant, c.prochaine);
        if (n == 0) {
            EXPECT_EQ(contenu_fichier(DISQUE_AUTO), avant) << "nothing to write back";
        }
    }
}

// What the update recorded is said on line 16: the count, then each label with its count,
// as many as the line holds; nothing recorded, nothing said.
TEST_F(MiseAJour, CeQuiEstEnregistreEstDit) {
    const auto op_de = [](const char* libelle, int frequence) {
        Op op;
        op.frequence = frequence;
        op.suivant = TDate(1, 1, 2026);
        op.libelle = libelle;
        op.francs = -1;
        return op;
    };
    const struct {
        const char* quoi;
        std::vector<Op> ops;
        TDate aujourdhui;
        std::string dit;
    } cas[] = {
        {"three rents",
         {op_de("LOYER", 1)},
         TDate(2, 3, 2026),
         "3 op\x82rations automatiques enregistr\x82"
         "es : LOYER x 3"},
        {"one",
         {op_de("LOYER", 1)},
         TDate(2, 1, 2026),
         "1 op\x82ration automatique enregistr\x82"
         "e : LOYER"},
        {"two labels",
         {op_de("LOYER", 1), op_de("ASSURANCE", 12)},
         TDate(2, 2, 2026),
         "3 op\x82rations automatiques enregistr\x82"
         "es : LOYER x 2, ASSURANCE"},
        {"nothing due", {op_de("LOYER", 1)}, TDate(1, 1, 2026), ""},
        {"more than the line holds",
         {op_de("UN LIBELLE DE VINGT-NEUF CAR", 12), op_de("DEUX LIBELLE DE VINGT-NEUF CA", 12),
          op_de("TROIS", 12)},
         TDate(2, 1, 2026),
         "3 op\x82rations automatiques enregistr\x82"
         "es : UN LIBELLE DE VINGT-NEUF CAR, ..."},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.quoi);
        ctx.suivant = 1;
        ecrit_fichier(DISQUE, "");
        ecrit_entete();
        ecrit_ops(c.ops);
        mise_a_jour(c.aujourdhui);
        EXPECT_EQ(console.ligne_nette(16), c.dit);
        EXPECT_LE(console.ligne(16).size(), 80u);
    }
}

TEST_F(MiseAJour, UneEcritureAppendueEstUneFicheOrdinaireNonMarquee) {
    Op op;
    op.cheque = 0;
    op.type = TYPE_VIR;
    op.libelle = "SALAIRE DE BASE";
    op.francs = 1500;
    op.centimes = 25;
    op.code = "SALAIRE  ";
    op.marquage = TDate(3, 3, 1993).Julian();
    op.date_op = TDate(15, 1, 1994).Julian();
    ecrit_ops({op});

    mise_a_jour(TDate(16, 1, 1994));

    const std::vector<Entree> e = entrees();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].date, TDate(15, 1, 1994));
    EXPECT_EQ(e[0].type, TYPE_VIR);
    EXPECT_EQ(e[0].libelle, "SALAIRE DE BASE");
    EXPECT_EQ(e[0].francs, 1500);
    EXPECT_EQ(e[0].centimes, 25);
    EXPECT_EQ(e[0].code, std::string("SALAIRE  \0", 10));
    EXPECT_EQ(e[0].marquage, TDate(1, 1, 1970));
    EXPECT_EQ(contenu_fichier(DISQUE).size(), ENTETE + TAILLE_FICHE);
    attend_solde(ctx.solde_reel, 1600, 25);
}

TEST_F(MiseAJour, ChaqueEcriturePrendSaPlaceDansLOrdreDesDates) {
    ajoute(TDate(1, 2, 1994), "A");
    ajoute(TDate(20, 2, 1994), "B");
    ajoute(TDate(10, 3, 1994), "C");
    Op loyer; // 5th of each month
    loyer.suivant = TDate(5, 1, 1994);
    Op assurance; // quarterly, the 1st
    assurance.frequence = 3;
    assurance.suivant = TDate(1, 1, 1994);
    assurance.libelle = "ASSURANCE";
    ecrit_ops({loyer, assurance});

    EXPECT_EQ(mise_a_jour(TDate(12, 3, 1994)), 1);

    std::vector<std::string> ordre;
    for (const Entree& e : entrees())
        ordre.push_back(std::to_string(e.date.DayOfMonth()) + "/" + std::to_string(e.date.Month()) +
                        " " + e.libelle);
    EXPECT_EQ(ordre, (std::vector<std::string>{"1/1 ASSURANCE", "5/1 LOYER", "1/2 A", "5/2 LOYER",
                                               "20/2 B", "5/3 LOYER", "10/3 C"}));
    EXPECT_EQ(+ctx.suivant, 8);
    EXPECT_EQ(+ctx.nb_op_auto, 2);
}

TEST_F(MiseAJour, SansFichierRienNestMontreNiChange) {
    ctx.nb_op_auto = 7;
    const TDate utilisation = ctx.date_utilisation = TDate(1, 1, 2020);
    gotoxy(1, 17);
    cprintf("ancien texte");

    EXPECT_EQ(mise_a_jour(TDate(20, 3, 1994)), 0);

    EXPECT_EQ(console.ligne_nette(17), "") << "the work area is blanked";
    EXPECT_EQ(+ctx.nb_op_auto, 7);
    EXPECT_EQ(ctx.date_utilisation, utilisation);
    EXPECT_FALSE(fichier_existe(DISQUE_AUTO));
}

TEST_F(MiseAJour, UnFichierVideEstLuSansRienAppliquer) {
    ecrit_fichier(DISQUE_AUTO, "");
    ctx.nb_op_auto = 7;

    EXPECT_EQ(mise_a_jour(TDate(20, 3, 1994)), 0);

    EXPECT_EQ(console.ligne_nette(17), TITRE);
    EXPECT_EQ(+ctx.nb_op_auto, 0);
    EXPECT_EQ(ctx.date_utilisation, TDate(20, 3, 1994));
    EXPECT_EQ(+ctx.suivant, 1);
}

TEST_F(MiseAJour, UnMorceauCourtEnFinDeFichierEstIgnore) {
    Op premier;
    Op second;
    second.suivant = TDate(1, 3, 1994);
    second.libelle = "EDF";
    ecrit_fichier(DISQUE_AUTO, premier.octets() + second.octets() + std::string(8, '\x7f'));
    ASSERT_EQ(contenu_fichier(DISQUE_AUTO).size(), 140u);

    EXPECT_EQ(mise_a_jour(TDate(2, 3, 1994)), 1);

    EXPECT_EQ(+ctx.nb_op_auto, 2);
    EXPECT_EQ(dates_des_entrees(),
              (std::vector<TDate>{TDate(15, 1, 1994), TDate(15, 2, 1994), TDate(1, 3, 1994)}));
    const std::vector<OpLue> lues = ops_du_fichier();
    ASSERT_EQ(lues.size(), 2u);
    EXPECT_EQ(lues[0].suivant, TDate(15, 3, 1994));
    EXPECT_EQ(lues[1].suivant, TDate(1, 4, 1994));
}

// Each record keeps its own bytes in the file, only its dates move.
TEST_F(MiseAJour, LeFichierRecritNeChangeQueLesDates) {
    Op op;
    op.date_op = TDate(15, 1, 1994).Julian();
    op.cheque = 77;
    op.marquage = 12345;
    op.libelle = std::string("LOYER\0reste", 11);
    ecrit_ops({op});
    std::string attendu = contenu_fichier(DISQUE_AUTO);

    mise_a_jour(TDate(20, 1, 1994));

    const std::string apres = contenu_fichier(DISQUE_AUTO);
    std::string date;
    pose(date, TDate(15, 2, 1994).Julian(), 4);
    attendu.replace(2, 4, date);
    EXPECT_EQ(apres, attendu);
    EXPECT_FALSE(fichier_existe(std::string(DISQUE_AUTO) + ".tmp"));
}

// The last day of a month stands for a day the month does not have; the schedule keeps its
// own day, across updates too.
TEST_F(MiseAJour, UnJourQuiManqueAuMoisTombeLeDernierJour) {
    struct Cas {
        const char* quoi;
        int frequence;
        TDate premiere;
        std::uint32_t date_op; // as the file holds it
        TDate milieu;          // a first update on this day
        TDate aujourdhui;      // then a second one
        std::vector<TDate> dates;
    };
    const Cas cas[] = {
        {"the 31st, monthly",
         1,
         TDate(31, 1, 2026),
         TDate(31, 1, 2026).Julian(),
         TDate(1, 3, 2026),
         TDate(1, 8, 2026),
         {TDate(31, 1, 2026), TDate(28, 2, 2026), TDate(31, 3, 2026), TDate(30, 4, 2026),
          TDate(31, 5, 2026), TDate(30, 6, 2026), TDate(31, 7, 2026)}},
        {"the 30th through a leap February",
         1,
         TDate(30, 1, 2024),
         TDate(30, 1, 2024).Julian(),
         TDate(1, 3, 2024),
         TDate(1, 4, 2024),
         {TDate(30, 1, 2024), TDate(29, 2, 2024), TDate(30, 3, 2024)}},
        {"29 February, yearly",
         12,
         TDate(29, 2, 2024),
         TDate(29, 2, 2024).Julian(),
         TDate(1, 3, 2025),
         TDate(1, 3, 2028),
         {TDate(29, 2, 2024), TDate(28, 2, 2025), TDate(28, 2, 2026), TDate(28, 2, 2027),
          TDate(29, 2, 2028)}},
        {"the 31st, every two months, made elsewhere without a day",
         2,
         TDate(31, 12, 2025),
         0,
         TDate(1, 1, 2026),
         TDate(1, 7, 2026),
         {TDate(31, 12, 2025), TDate(28, 2, 2026), TDate(30, 4, 2026), TDate(30, 6, 2026)}},
        {"made elsewhere with a day that does not fit the schedule",
         1,
         TDate(31, 1, 2026),
         TDate(3, 6, 2020).Julian(),
         TDate(1, 2, 2026),
         TDate(1, 4, 2026),
         {TDate(31, 1, 2026), TDate(28, 2, 2026), TDate(31, 3, 2026)}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        ctx.suivant = 1;
        ecrit_fichier(DISQUE, "");
        ecrit_entete();
        Op op;
        op.frequence = c.frequence;
        op.suivant = c.premiere;
        op.date_op = c.date_op;
        ecrit_ops({op});

        mise_a_jour_et_entete(c.milieu);
        mise_a_jour_et_entete(c.aujourdhui);

        // At most one entry per month of the span: never a doubled or endless occurrence.
        const std::vector<TDate> dates = dates_des_entrees();
        ASSERT_LE(dates.size(), 60u);
        EXPECT_EQ(dates, c.dates);
        const std::vector<OpLue> lues = ops_du_fichier();
        ASSERT_EQ(lues.size(), 1u);
        EXPECT_EQ(lues[0].date_op.DayOfMonth(), c.premiere.DayOfMonth())
            << "the day wanted is kept in the record's entry date";
    }
}

TEST_F(MiseAJour, UnEnregistrementSansFrequenceOuSansDateEstIgnore) {
    Op bon;
    bon.suivant = TDate(15, 1, 1994);
    Op zero;
    zero.frequence = 0;
    Op negatif;
    negatif.frequence = -3;
    Op sans_date;
    sans_date.suivant = date_de(0);
    Op an_50; // year 50 reads back as 1950
    an_50.suivant = date_de(TDate(1, 1, 2000).Julian() - 1949 * 365);
    ecrit_ops({zero, bon, negatif, sans_date, an_50});
    const std::vector<OpLue> avant = ops_du_fichier();

    EXPECT_EQ(mise_a_jour(TDate(20, 2, 1994)), 1);

    ASSERT_LE(entrees().size(), 10u);
    EXPECT_EQ(dates_des_entrees(), (std::vector<TDate>{TDate(15, 1, 1994), TDate(15, 2, 1994)}));
    EXPECT_EQ(+ctx.nb_op_auto, 5);
    EXPECT_EQ(console.ligne_nette(18), "Op\x82rations automatiques ignor\x82"
                                       "es (fr\x82quence ou date incorrecte) : n\xf8 1 3 4 5");
    const std::vector<OpLue> apres = ops_du_fichier();
    ASSERT_EQ(apres.size(), 5u);
    for (int i : {0, 2, 3, 4})
        EXPECT_EQ(apres[i].suivant, avant[i].suivant) << "record " << i + 1;
    EXPECT_EQ(apres[1].suivant, TDate(15, 3, 1994));

    ecrit_ops({bon, zero});
    mise_a_jour(TDate(20, 2, 1994));
    EXPECT_EQ(console.ligne_nette(18), "Op\x82ration automatique n\xf8 2 ignor\x82"
                                       "e : fr\x82quence ou date incorrecte");
}

// The account holds 32766 entries at most: what does not fit is not applied, and its dates
// stay where they were for a later update.
TEST_F(MiseAJour, UnComptePresquePleinSArreteALaDerniereEcriture) {
    ctx.suivant = 32765; // room for two entries
    ecrit_entete();
    std::filesystem::resize_file(DISQUE, ENTETE + 32764 * TAILLE_FICHE);
    Op premier;
    premier.suivant = TDate(15, 1, 1994);
    Op second;
    second.suivant = TDate(1, 1, 1994);
    ecrit_ops({premier, second});

    EXPECT_EQ(mise_a_jour(TDate(20, 6, 1994)), 1);

    EXPECT_EQ(+ctx.suivant, 32767);
    EXPECT_EQ(contenu_fichier(DISQUE).size(), ENTETE + 32766 * TAILLE_FICHE);
    attend_solde(ctx.solde_reel, 100 - 2 * 500, 0);
    EXPECT_EQ(console.ligne_nette(19), "Fichier plein : 32766 op\x82rations au plus, les suivantes "
                                       "ne sont pas appliqu\x82"
                                       "es");
    const std::vector<OpLue> lues = ops_du_fichier();
    ASSERT_EQ(lues.size(), 2u);
    EXPECT_EQ(lues[0].suivant, TDate(15, 3, 1994));
    EXPECT_EQ(lues[1].suivant, TDate(1, 1, 1994));

    const std::string compte = contenu_fichier(DISQUE);
    const std::string aut = contenu_fichier(DISQUE_AUTO);
    EXPECT_EQ(mise_a_jour(TDate(20, 6, 1994)), 1);
    EXPECT_EQ(+ctx.suivant, 32767);
    EXPECT_EQ(contenu_fichier(DISQUE), compte);
    EXPECT_EQ(contenu_fichier(DISQUE_AUTO), aut);
    EXPECT_EQ(console.ligne_nette(19).substr(0, 15), "Fichier plein :");
}

// An occurrence the real balance cannot take exactly stops its operation there, so that the
// balance stays the opening balance plus the entries; the others go on, and the next update
// takes it up again.
TEST_F(MiseAJour, UneOccurrenceQuiPasseraitLaLimiteDuSoldeReelArreteSonOperation) {
    ctx.solde_reel = TMontant(2147483000, 0);
    ecrit_entete();
    Op credit;
    credit.suivant = TDate(15, 1, 1994);
    credit.francs = 500;
    Op debit;
    debit.suivant = TDate(1, 1, 1994);
    ecrit_ops({credit, debit});

    EXPECT_EQ(mise_a_jour(TDate(20, 6, 1994)), 1);
    EXPECT_EQ(+ctx.suivant, 1 + 1 + 6);
    attend_solde(ctx.solde_reel, 2147483000 + 500 - 6 * 500, 0);
    EXPECT_EQ(console.ligne_nette(19), "Solde r\x82"
                                       "el \x85 sa limite : des op\x82rations automatiques ne "
                                       "sont pas appliqu\x82"
                                       "es");
    std::vector<OpLue> lues = ops_du_fichier();
    ASSERT_EQ(lues.size(), 2u);
    EXPECT_EQ(lues[0].suivant, TDate(15, 2, 1994));
    EXPECT_EQ(lues[1].suivant, TDate(1, 7, 1994));

    EXPECT_EQ(mise_a_jour(TDate(20, 6, 1994)), 1);
    EXPECT_EQ(+ctx.suivant, 1 + 6 + 6);
    attend_solde(ctx.solde_reel, 2147483000, 0);
    EXPECT_EQ(console.ligne_nette(19), "");
    lues = ops_du_fichier();
    ASSERT_EQ(lues.size(), 2u);
    EXPECT_EQ(lues[0].suivant, TDate(15, 7, 1994));
    EXPECT_EQ(dates_des_entrees().size(), 12u);
}

TEST_F(MiseAJour, UnEnteteEndommageNeRecoitRien) {
    ctx.suivant = 0;
    ecrit_entete();
    ecrit_ops({Op()});
    const std::string aut = contenu_fichier(DISQUE_AUTO);

    mise_a_jour(TDate(20, 6, 1994));

    EXPECT_EQ(+ctx.suivant, 0);
    EXPECT_EQ(contenu_fichier(DISQUE).size(), ENTETE);
    EXPECT_EQ(contenu_fichier(DISQUE_AUTO), aut);
    EXPECT_EQ(console.ligne_nette(19), "Fichier endommag\x82 : op\x82rations automatiques non "
                                       "appliqu\x82"
                                       "es");
}

// The ".aut" file and the entries are written under one journal, which decides the update:
// when a write fails before it is decided, nothing is appended, the user is told, and the
// next update applies the same occurrences, once.
TEST_F(MiseAJour, UneEcritureImpossibleAvantLaDecisionNAppliqueRien) {
    for (int rang = 1; rang <= 2; ++rang) { // open, write of the journal
        SCOPED_TRACE(rang);
        ctx.suivant = 1;
        ctx.solde_reel = TMontant(100, 0);
        ecrit_fichier(DISQUE, "");
        ecrit_entete();
        ecrit_ops({Op()});
        const std::string compte = contenu_fichier(DISQUE);
        const std::string aut = contenu_fichier(DISQUE_AUTO);

        simule_panne_ecriture(rang, false);
        EXPECT_EQ(mise_a_jour_et_entete(TDate(20, 3, 1994)), 1);
        simule_panne_ecriture(0, false);

        EXPECT_EQ(console.ligne_nette(20), "Op\x82rations automatiques non appliqu\x82"
                                           "es : \x82"
                                           "criture impossible du fichier .aut");
        EXPECT_EQ(contenu_fichier(DISQUE_AUTO), aut);
        EXPECT_EQ(contenu_fichier(DISQUE).substr(ENTETE), compte.substr(ENTETE));
        EXPECT_EQ(+ctx.suivant, 1);
        attend_solde(ctx.solde_reel, 100, 0);
        EXPECT_FALSE(fichier_existe(std::string(DISQUE_AUTO) + ".nouveau"));

        mise_a_jour_et_entete(TDate(20, 3, 1994));
        mise_a_jour_et_entete(TDate(20, 3, 1994));
        EXPECT_EQ(entrees().size(), 3u);
        EXPECT_EQ(+ctx.suivant, 4);
    }
}

const std::string INTERROMPUES = "Op\x82rations automatiques interrompues : \x82"
                                 "criture impossible dans le compte";
const std::string EN_ATTENTE = "Fichier .aut non \x82"
                               "crit : nouvel essai avant la prochaine \x82"
                               "criture du compte";
const std::string AUT_NON_APPLIQUEES = "Op\x82rations automatiques non appliqu\x82"
                                       "es : \x82"
                                       "criture impossible du fichier .aut";

// The write points of an update that appends: 1-2 the journal (open, write), 3-9 the account
// and the ".aut" file written in place (opens, the entries, the header, the dates, closes),
// 10-11 the journal emptied and closed, 12 the header written after.
constexpr int POINTS_AJOUT = 12;

// Any write point of the update failing alone: before its journal is whole, nothing is applied
// and the user is told; once it is, the write is made again at once and everything is
// applied. Never the entries without the dates they advance, and the next update applies every
// occurrence once.
TEST_F(MiseAJour, UneEcritureImpossibleDansLeCompteInterromptSansPerte) {
    // The run has already kept its backup of the account: the write points are the operation's own.
    sauvegarde_avant_ecriture(ctx.nom_fichier);
    for (int rang = 1; rang <= POINTS_AJOUT; ++rang) {
        SCOPED_TRACE(rang);
        ctx.suivant = 1;
        ctx.solde_reel = TMontant(100, 0);
        ecrit_fichier(DISQUE, "");
        ecrit_entete();
        ecrit_ops({Op()});
        const std::string aut = contenu_fichier(DISQUE_AUTO);

        simule_panne_ecriture(rang, false);
        mise_a_jour_et_entete(TDate(20, 3, 1994));
        simule_panne_ecriture(0, false);

        if (contenu_fichier(DISQUE_AUTO) == aut) {
            EXPECT_TRUE(console.ligne_nette(20) == INTERROMPUES ||
                        console.ligne_nette(20) == AUT_NON_APPLIQUEES)
                << console.ligne_nette(20);
            EXPECT_EQ(contenu_fichier(DISQUE).size(), ENTETE) << "no entry, no tail";
            EXPECT_EQ(+ctx.suivant, 1);
            attend_solde(ctx.solde_reel, 100, 0);
        } else {
            EXPECT_EQ(console.ligne_nette(20), "");
            EXPECT_EQ(dates_des_entrees().size(), 3u);
        }
        EXPECT_FALSE(journal_restant(std::string(DISQUE) + ".jnl"));

        mise_a_jour_et_entete(TDate(20, 3, 1994));
        mise_a_jour_et_entete(TDate(20, 3, 1994));
        EXPECT_EQ(dates_des_entrees(),
                  (std::vector<TDate>{TDate(15, 1, 1994), TDate(15, 2, 1994), TDate(15, 3, 1994)}));
        attend_solde(ctx.solde_reel, 100 - 1500, 0);
    }
}

// An intention whose account holds neither the header before nor the one after (the account
// was put back by other means) cannot be completed: it is dropped, the user is told to check
// the dates, and the update goes on from what the ".aut" file says.
TEST_F(MiseAJour, QuandLeFichierAutNePeutEtreCorrigeLUtilisateurEstPrevenu) {
    sauvegarde_avant_ecriture(ctx.nom_fichier);
    ecrit_ops({Op()});
    // An intention an earlier version left, stopped once it was written.
    const std::string compte = contenu_fichier(DISQUE);
    std::string apres = compte.substr(0, 93);
    apres[17] = 4; // three entries more
    ecrit_fichier(std::string(DISQUE) + ".int",
                  octets_stockes::octets_intention(compte.substr(0, 93), apres,
                                                   static_cast<std::int64_t>(compte.size()),
                                                   {{NOM_AUTO, "NOUVEAU"}}));
    ctx.solde_reel = TMontant(250, 0);
    ecrit_entete();

    mise_a_jour_et_entete(TDate(20, 3, 1994));

    EXPECT_EQ(console.ligne_nette(21), "Fichier .aut non corrig\x82 : v\x82rifiez les dates des "
                                       "op\x82rations automatiques");
    EXPECT_FALSE(fichier_existe(std::string(DISQUE) + ".int"));
    EXPECT_EQ(dates_des_entrees().size(), 3u);
    attend_solde(ctx.solde_reel, 250 - 1500, 0);
}

// An intention beside the account that would write a file other than its companions is dropped
// as damaged, even with the account at its header after: nothing of it is written, the user is
// told to check the dates, and the update goes on from what the ".aut" file says.
TEST_F(MiseAJour, UneIntentionQuiEcriraitAilleursEstEcartee) {
    sauvegarde_avant_ecriture(ctx.nom_fichier);
    ecrit_ops({Op()});
    const std::string compte = contenu_fichier(DISQUE);
    std::string autre = compte.substr(0, 93);
    autre[30] ^= 1;
    ecrit_fichier(std::string(DISQUE) + ".int",
                  octets_stockes::octets_intention(autre, compte.substr(0, 93),
                                                   static_cast<std::int64_t>(compte.size()),
                                                   {{"compte\\..\\T.aut", "HOSTILE"}}));

    mise_a_jour_et_entete(TDate(20, 3, 1994));

    EXPECT_EQ(console.ligne_nette(21), "Fichier .aut non corrig\x82 : v\x82rifiez les dates des "
                                       "op\x82rations automatiques");
    EXPECT_FALSE(fichier_existe("T.aut"));
    EXPECT_FALSE(fichier_existe(std::string(DISQUE) + ".int"));
    EXPECT_EQ(dates_des_entrees().size(), 3u);
    ASSERT_EQ(ops_du_fichier().size(), 1u);
    EXPECT_EQ(ops_du_fichier()[0].suivant, TDate(15, 4, 1994));
}

// A stop at every write point of the update (that one and every later one failing, as when the
// program is killed there) or one write failing alone, then a start: every occurrence due is
// in the account once, never lost, never twice, and the account and ".aut" file are those of
// an update that nothing stopped. Two identical operations give two entries a date; both the
// append past the last entry and the whole replacement are stopped.
TEST_F(MiseAJour, UnArretAChaquePointDEcritureNePerdNiNeDoubleRien) {
    struct Cas {
        const char* quoi;
        std::vector<TDate> anciennes;
        std::vector<Op> ops;
        std::size_t occurrences;
    };
    Op loyer; // 500.00 on the 15th of each month from 15/01/1994
    Op trimestre;
    trimestre.frequence = 3;
    trimestre.suivant = TDate(1, 1, 1994);
    trimestre.libelle = "ASSURANCE";
    trimestre.francs = 90;
    const Cas cas[] = {
        {"after the last entry, two identical operations", {TDate(2, 1, 1994)}, {loyer, loyer}, 6},
        {"among the entries",
         {TDate(1, 2, 1994), TDate(20, 2, 1994), TDate(10, 3, 1994)},
         {loyer, trimestre, loyer},
         7},
    };
    const TDate aujourdhui(20, 3, 1994);
    sauvegarde_avant_ecriture(ctx.nom_fichier);
    const ctxt depart = ctx;
    const auto remet = [&](const Cas& c) {
        ctx = depart;
        ecrit_fichier(DISQUE, "");
        ecrit_entete();
        for (const TDate& d : c.anciennes)
            ajoute(d, "ANCIENNE");
        ecrit_ops(c.ops);
        std::filesystem::remove(std::string(DISQUE) + ".int");
        std::filesystem::remove(std::string(DISQUE) + ".int.tmp");
        std::filesystem::remove(std::string(DISQUE) + ".tmp");
        std::filesystem::remove(std::string(DISQUE_AUTO) + ".tmp");
        for (const char* reste : {".jnl", ".nouveau"})
            std::filesystem::remove(std::string(DISQUE) + reste);
        std::filesystem::remove(std::string(DISQUE_AUTO) + ".nouveau");
    };
    // What the next start does: the header read from the file, the update, the header back.
    const auto demarre = [&] {
        ASSERT_EQ(Lecture_entete(NOM, ctx), 0);
        mise_a_jour_et_entete(aujourdhui);
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        remet(c);
        simule_panne_ecriture(0, false);
        mise_a_jour_et_entete(aujourdhui);
        const int points = points_ecriture();
        const std::string compte = contenu_fichier(DISQUE);
        const std::string aut = contenu_fichier(DISQUE_AUTO);
        ASSERT_EQ(entrees().size(), c.anciennes.size() + c.occurrences);
        ASSERT_GE(points, POINTS_AJOUT);
        for (const bool suivantes : {true, false}) {
            for (int rang = 1; rang <= points; ++rang) {
                SCOPED_TRACE(testing::Message()
                             << "write point " << rang << (suivantes ? " and on" : " alone"));
                remet(c);
                simule_panne_ecriture(rang, suivantes);
                mise_a_jour_et_entete(aujourdhui);
                simule_panne_ecriture(0, false);
                demarre();
                EXPECT_EQ(entrees().size(), c.anciennes.size() + c.occurrences);
                EXPECT_EQ(contenu_fichier(DISQUE), compte);
                EXPECT_EQ(contenu_fichier(DISQUE_AUTO), aut);
                EXPECT_FALSE(journal_restant(std::string(DISQUE) + ".jnl"));
                demarre();
                EXPECT_EQ(contenu_fichier(DISQUE), compte) << "a second start adds nothing";
            }
        }
    }
}

// Stopped once its journal is whole (every later write failing): the user is told, and the next
// start finishes the update from the journal, the entries once and the dates they advance to.
TEST_F(MiseAJour, UnFichierAutNonEcritApresLeCompteEstEcritAuDemarrageSuivant) {
    sauvegarde_avant_ecriture(ctx.nom_fichier);
    ecrit_ops({Op()});
    simule_panne_ecriture(7, true); // the account's open, the journal written
    mise_a_jour_et_entete(TDate(20, 3, 1994));
    simule_panne_ecriture(0, false);

    // The header written after it is refused too, and says so after it.
    EXPECT_EQ(console.ligne_nette(20).rfind(EN_ATTENTE, 0), 0u) << console.ligne_nette(20);
    EXPECT_TRUE(journal_restant(std::string(DISQUE) + ".jnl"));

    ASSERT_EQ(Lecture_entete(NOM, ctx), 0);
    mise_a_jour_et_entete(TDate(20, 3, 1994));
    EXPECT_EQ(dates_des_entrees().size(), 3u);
    ASSERT_EQ(ops_du_fichier().size(), 1u);
    EXPECT_EQ(ops_du_fichier()[0].suivant, TDate(15, 4, 1994));
    EXPECT_FALSE(journal_restant(std::string(DISQUE) + ".jnl"));
    EXPECT_EQ(console.ligne_nette(20), "");
}

// A ".aut" file that may not be written holds nothing back: nothing is applied.
TEST_F(MiseAJour, UnFichierAutProtegeNAppliqueRien) {
    ecrit_ops({Op()});
    const std::string aut = contenu_fichier(DISQUE_AUTO);
    simule_fichier_protege(NOM_AUTO);
    EXPECT_EQ(mise_a_jour_et_entete(TDate(20, 3, 1994)), 1);
    simule_fichier_protege(nullptr);
    EXPECT_EQ(console.ligne_nette(20), "Op\x82rations automatiques non appliqu\x82"
                                       "es : \x82"
                                       "criture impossible du fichier .aut");
    EXPECT_TRUE(entrees().empty());
    EXPECT_EQ(contenu_fichier(DISQUE_AUTO), aut);
}

// However many occurrences, one update syncs the same files the same number of times, in the
// order that makes it safe: the ".aut" file's prepared file, then the journal (and its name in
// the folder) before the account changes, the account and the ".aut" file's rename before the
// journal goes (its removal lasts with the next journal's sync).
TEST_F(MiseAJour, LesSynchronisationsNeCroissentPasAvecLesOccurrences) {
    struct Cas {
        const char* quoi;
        TDate aujourdhui;
    };
    sauvegarde_avant_ecriture(ctx.nom_fichier);
    std::vector<std::vector<std::string>> journaux;
    for (const Cas c :
         {Cas{"one occurrence", TDate(16, 1, 1994)}, Cas{"36 occurrences", TDate(16, 12, 1994)}}) {
        SCOPED_TRACE(c.quoi);
        ctx.suivant = 1;
        ecrit_fichier(DISQUE, "");
        // Each the account's first change: its journal made new.
        std::filesystem::remove(std::string(DISQUE) + ".jnl");
        ecrit_entete();
        Op premier;
        Op second;
        second.suivant = TDate(3, 1, 1994);
        Op troisieme;
        troisieme.suivant = TDate(9, 1, 1994);
        ecrit_ops({premier, second, troisieme});
        std::vector<std::string> journal;
        journal_fichiers(&journal);
        mise_a_jour_et_entete(c.aujourdhui);
        journal_fichiers(nullptr);
        journaux.push_back(journal);
    }
    EXPECT_EQ(journaux[0], journaux[1]);
    // The ".aut" written in place beside the entries appended: no name made but the journal's,
    // whose emptying is not synced.
    const std::vector<std::string> attendu = {"fsync compte/T.cpt.jnl", "fsync-dossier compte",
                                              "fsync compte/T.cpt", "fsync compte/T.aut"};
    EXPECT_EQ(journaux[0], attendu);
}

// A restart, or FICHIER back to the same account, finds the dates advanced: nothing is
// appended twice. A month later only that month's occurrence comes.
TEST_F(MiseAJour, UnRedemarrageOuFichierSurLeMemeCompteNAjoutentRien) {
    ecrit_fichier("fichier", "compte\\T.cpt\r\n");
    ecrit_ops({Op()}); // 500.00 on the 15th of each month from 15/01/1994
    const auto fin = [&] { console.touche(key::right).touche(key::enter).tape("ON"); };
    const auto entete = [] {
        ctxt lu{};
        EXPECT_EQ(Lecture_ligne(NOM, 0, lu), 0);
        return lu;
    };
    std::ostringstream erreurs;

    aujourdhui_fixe() = TDate(20, 3, 1994);
    console.touche(key::left, 2).touche(key::enter).touche(key::enter); // FICHIER, same name
    fin();
    EXPECT_EQ(part2("code.gec", erreurs), 0);
    EXPECT_EQ(console.touches_restantes(), 0);
    const std::vector<TDate> trois = {TDate(15, 1, 1994), TDate(15, 2, 1994), TDate(15, 3, 1994)};
    EXPECT_EQ(dates_des_entrees(), trois);
    EXPECT_EQ(+entete().suivant, 4);
    attend_solde(entete().solde_reel, 100 - 1500, 0);
    EXPECT_EQ(+entete().nb_op_auto, 1);

    console.touche(key::left).touche(key::enter).tape("ON"); // a restart, then FIN
    EXPECT_EQ(part2("code.gec", erreurs), 0);
    EXPECT_EQ(dates_des_entrees(), trois);
    EXPECT_EQ(+entete().suivant, 4);

    aujourdhui_fixe() = TDate(16, 4, 1994);
    console.touche(key::left).touche(key::enter).tape("ON");
    EXPECT_EQ(part2("code.gec", erreurs), 0);
    EXPECT_EQ(dates_des_entrees().size(), 4u);
    EXPECT_EQ(dates_des_entrees().back(), TDate(15, 4, 1994));
    attend_solde(entete().solde_reel, 100 - 2000, 0);
    EXPECT_EQ(entete().date_utilisation, TDate(16, 4, 1994));
    EXPECT_EQ(erreurs.str(), "");
}

} // namespace
