// Reconciliation from the bank's statement, driven key by key through the scripted console on
// a December account: the entries proposed and in which order, marks and both balances after
// O, N and Esc, lines recorded as new entries with their proposed code, the companion file
// that makes a second or overlapping import pass over what was handled, the closing balance,
// and failed writes. Also F5 from the main menu.
#include "compte_base.h"
#include "fct_base.h"
#include "fct_base/journal_compte.h"
#include "fichiers.h"
#include "journal.h"
#include "part1.h"
#include "rapprochement.h"
#include "sauvegarde.h"
#include "test_support.h"
#include "verrou.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iomanip>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string FLECHE = "\xcd\xcd> ";
const char NOM[] = "compte\\ABC.cpt";
const char DISQUE[] = "compte/ABC.cpt";
const char COMPAGNON[] = "compte/ABC.rap";
constexpr int ENTETE = 93;
constexpr int TAILLE_FICHE = 60;

std::string fixture(const std::string& nom) {
    return contenu_fichier(std::string(TALVINE_FIXTURES) + "/" + nom);
}

std::string texte(const TMontant& m) {
    std::ostringstream t;
    t << m;
    return t.str();
}

struct Operation {
    TDate date;
    unsigned char type;
    std::int32_t cheque;
    const char* libelle;
    TMontant montant;
    const char* code;
    TDate marquage;
};

const TDate NON_MARQUEE(1, 1, 1970);

// The counts the walk ends with, as line 17 says them.
std::string bilan(int rapprochees, int enregistrees, int laissees, int deja_traitees) {
    const std::string ees = "\x82"
                            "es : ";
    return "Rapproch" + ees + std::to_string(rapprochees) + "   Enregistr" + ees +
           std::to_string(enregistrees) + "   Laiss" + ees + std::to_string(laissees) +
           "   D\x82j\x85 trait" + ees + std::to_string(deja_traitees);
}

// A line handled: its key alone, written with the change of the account it stands for (the
// entry's dates name the entry in the tests' tables, not in the file).
std::string faite(const std::string& cle, const TDate&, const TDate&) {
    return cle + "\r\n";
}

// The account: two November card payments at the same shop, marked, with two codes; then
// December: the salary, a cheque, a card payment, two card payments of 12.00 two days apart
// and a direct debit, none marked.
const std::vector<Operation> OPERATIONS = {
    {TDate(28, 11, 2026), TYPE_CB, 0, "CB CARREFOUR 27/11", TMontant(-30, 0), "DIVERS",
     TDate(30, 11, 2026)},
    {TDate(30, 11, 2026), TYPE_CB, 0, "CB CARREFOUR 29/11", TMontant(-61, -20), "ALIM",
     TDate(2, 12, 2026)},
    {TDate(1, 12, 2026), TYPE_VIR, 0, "SALAIRE", TMontant(2100, 0), "SALAIRE", NON_MARQUEE},
    {TDate(3, 12, 2026), TYPE_CHEQUE, 1234567, "LOYER", TMontant(-650, 0), "LOYER", NON_MARQUEE},
    {TDate(5, 12, 2026), TYPE_CB, 0, "CARREFOUR", TMontant(-45, -30), "ALIM", NON_MARQUEE},
    {TDate(8, 12, 2026), TYPE_CB, 0, "BOULANGERIE", TMontant(-12, 0), "ALIM", NON_MARQUEE},
    {TDate(10, 12, 2026), TYPE_CB, 0, "PHARMACIE", TMontant(-12, 0), "SANTE", NON_MARQUEE},
    {TDate(12, 12, 2026), TYPE_PREL, 0, "EDF", TMontant(-80, 0), "ENERGIE", NON_MARQUEE},
};

class Rapprochement : public compte_base::DossierComptes {
  protected:
    Rapprochement() : DossierComptes({"ALIM", "DIVERS", "ENERGIE", "LOYER", "SALAIRE", "SANTE"}) {}

    void SetUp() override {
        DossierComptes::SetUp();
        std::snprintf(ctx.numero_compte, sizeof ctx.numero_compte, "%s", "00012345678");
        ctx.date_creation = TDate(1, 11, 2026);
        ctx.suivant = 1;
        ctx.solde_banque_init = TMontant(1000, 0);
        ctx.solde_reel_init = TMontant(1000, 0);
        ctx.solde_banque = TMontant(1000, 0);
        ctx.solde_reel = TMontant(1000, 0);
        ctx.date_sys = TDate(20, 12, 2026);
        ctx.nb_code = 6;
        std::snprintf(ctx.nom_fichier, sizeof ctx.nom_fichier, "%s", NOM);
        std::snprintf(ctx.nom_fich_code, sizeof ctx.nom_fich_code, "%s", "code.gec");
        ecrit_compte(OPERATIONS);
        ecrit_fichier("decembre.ofx", fixture("releve_decembre.ofx"));
        ecrit_fichier("decembre.qif", fixture("releve_decembre.qif"));
    }

    // The account of `operations`, the opening balances as SetUp gives them.
    void ecrit_compte(const std::vector<Operation>& operations) {
        ctx.suivant = 1;
        ctx.solde_banque = ctx.solde_banque_init;
        ctx.solde_reel = ctx.solde_reel_init;
        std::string octets;
        for (const Operation& op : operations) {
            Fiche f{};
            f.Date_Op = op.date;
            f.mode_paiement.type = op.type;
            f.mode_paiement.numero_chq = op.cheque;
            std::snprintf(f.libelle, sizeof f.libelle, "%s", op.libelle);
            f.montant = op.montant;
            std::snprintf(f.code, sizeof f.code, "%-9s", op.code);
            f.Date_Marquage = op.marquage;
            octets += std::string(reinterpret_cast<const char*>(&f), sizeof f);
            ++ctx.suivant;
            ctx.solde_reel += op.montant;
            if (op.marquage.Year() != 1970) ctx.solde_banque += op.montant;
        }
        compte_initial = std::string(reinterpret_cast<const char*>(&ctx), ENTETE) + octets;
        ctx_initial = ctx;
        ecrit_fichier(DISQUE, compte_initial);
    }

    // The account as SetUp made it, no line handled, for a test that starts again.
    void recommence() {
        ecrit_fichier(DISQUE, compte_initial);
        fs::remove(COMPAGNON);
        ctx = ctx_initial;
    }

    Fiche fiche(int numero) const { return compte_base::fiche_du_fichier(DISQUE, numero); }
    ctxt entete() const {
        ctxt lu{};
        const std::string octets = contenu_fichier(DISQUE);
        std::memcpy(static_cast<void*>(&lu), octets.data(), ENTETE);
        return lu;
    }
    int nombre_fiches() const {
        return static_cast<int>((contenu_fichier(DISQUE).size() - ENTETE) / TAILLE_FICHE);
    }
    std::string marquage(int numero) const {
        const TDate d = fiche(numero).Date_Marquage;
        if (d.Year() == 1970) return "-";
        char t[16];
        std::snprintf(t, sizeof t, "%02u/%02u/%04u", d.DayOfMonth(), d.Month(), d.Year());
        return t;
    }
    // The marks of entries 1 to 8.
    std::vector<std::string> marques() const {
        std::vector<std::string> m;
        for (int n = 1; n <= 8; ++n)
            m.push_back(marquage(n));
        return m;
    }

    // The keys that name the statement file (over whatever the field offers).
    void nomme(const std::string& nom) {
        console.touche(key::ctrl_del).tape(nom).touche(key::enter);
    }
    void reponse(const std::string& texte) {
        console.touche(key::ctrl_del).tape(texte).touche(key::enter);
    }
    // Runs the operation; false when it waited for a key the script does not have.
    bool lance() {
        try {
            rapprochement(&ctx);
        } catch (const FinDuScript&) {
            return false;
        }
        return true;
    }
    // The statement `releve` once more: its `lignes` lines passed over as already handled
    // without a question, and the account as it was.
    void rien_de_nouveau(const char* releve, int lignes) {
        const std::string avant = contenu_fichier(DISQUE);
        nomme(releve);
        ASSERT_TRUE(lance());
        EXPECT_EQ(console.ligne_nette(17), bilan(0, 0, 0, lignes));
        EXPECT_EQ(contenu_fichier(DISQUE), avant);
    }
    std::string ligne_fiche(int numero) const {
        char ligne[LONG_LIGNE_FICHE + 1];
        formatte_fiche(fiche(numero), ligne, numero);
        return ligne;
    }

    ctxt ctx{};
    ctxt ctx_initial{};
    std::string compte_initial;
};

const std::vector<std::string> AUCUNE_MARQUE = {"30/11/2026", "02/12/2026", "-", "-",
                                                "-",          "-",          "-", "-"};

TEST_F(Rapprochement, EachLineShowsTheEntryProposedForIt) {
    nomme("decembre.ofx");
    EXPECT_FALSE(lance());
    EXPECT_EQ(console.ligne_nette(16), "Ligne 1/5 du relev\x82 : 01/12/2026  2100.00");
    EXPECT_EQ(console.ligne_nette(17), "  VIR SEPA EMPLOYEUR SALAIRE D\x90"
                                       "CEMBRE");
    EXPECT_EQ(console.ligne_nette(18), "Op\x82ration du compte propos\x82"
                                       "e (1/1) :");
    EXPECT_EQ(console.ligne(19), ligne_fiche(3));
    EXPECT_EQ(console.attribut(1, 19), ATTR_SURBRILLANCE);
    EXPECT_EQ(console.attribut(80, 19), ATTR_SURBRILLANCE);
    EXPECT_EQ(console.ligne_nette(21), "Est-ce cette op\x82ration (O/N) " + FLECHE + "O");
    EXPECT_EQ(contenu_fichier(DISQUE).substr(0, ENTETE),
              std::string(reinterpret_cast<const char*>(&ctx), ENTETE));

    // The cheque: its number on the statement's line, the entry of that number proposed.
    recommence();
    nomme("decembre.ofx");
    console.touche(key::enter);
    EXPECT_FALSE(lance());
    EXPECT_EQ(console.ligne_nette(16),
              "Ligne 2/5 du relev\x82 : 04/12/2026  -650.00  ch\x8aque 1234567");
    EXPECT_EQ(console.ligne(19), ligne_fiche(4));
}

// Two entries of 12.00 on the 8th and the 10th; the line is of the 10th: the entry of the
// 10th first, then the other; refusing both offers the line as a new entry.
TEST_F(Rapprochement, SameAmountOnNearDatesClosestFirstThenTheNextOnRefusal) {
    nomme("decembre.ofx");
    console.touche(key::enter, 3);
    EXPECT_FALSE(lance());
    EXPECT_EQ(console.ligne_nette(16), "Ligne 4/5 du relev\x82 : 10/12/2026  -12.00");
    EXPECT_EQ(console.ligne_nette(18), "Op\x82ration du compte propos\x82"
                                       "e (1/2) :");
    EXPECT_EQ(console.ligne(19), ligne_fiche(7));

    recommence();
    nomme("decembre.ofx");
    console.touche(key::enter, 3);
    reponse("n");
    EXPECT_FALSE(lance());
    EXPECT_EQ(console.ligne_nette(18), "Op\x82ration du compte propos\x82"
                                       "e (2/2) :");
    EXPECT_EQ(console.ligne(19), ligne_fiche(6));
}

// A line no entry matches is offered as a new entry, N by default; with O its code is asked,
// the code of the latest entry whose label begins like the line's offered.
TEST_F(Rapprochement, ALineWithoutEntryIsOfferedAsANewEntryWithTheCodeProposed) {
    nomme("decembre.ofx");
    console.touche(key::enter, 3);
    reponse("N");
    reponse("N");
    console.touche(key::enter); // not recorded: N is offered
    EXPECT_FALSE(lance());
    EXPECT_EQ(console.ligne_nette(16), "Ligne 5/5 du relev\x82 : 15/12/2026  -23.90");
    EXPECT_EQ(console.ligne_nette(17), "  CB CARREFOUR 14/12");
    EXPECT_EQ(console.ligne_nette(18),
              "Aucune op\x82ration du compte ne correspond \x85 cette ligne");
    EXPECT_EQ(console.ligne_nette(19),
              "Enregistrer comme nouvelle op\x82ration (O/N) " + FLECHE + "N");

    recommence();
    nomme("decembre.ofx");
    console.touche(key::enter, 3);
    reponse("n");
    reponse("n");
    reponse("o");
    EXPECT_FALSE(lance());
    EXPECT_EQ(console.ligne_nette(18),
              "Aucune autre op\x82ration du compte ne correspond \x85 cette ligne");
    // No entry's label begins like "CB PHARMACIE": no code is offered.
    EXPECT_EQ(console.ligne_nette(20), "Code compta. (9 Caracts. max.)" + FLECHE.substr(0, 3));
}

// On a full account the line cannot be recorded: that is said at once after O, before any
// code is asked, and a key goes on with the line left.
TEST_F(Rapprochement, OnAFullAccountALineToRecordIsRefusedBeforeItsCodeIsAsked) {
    Fiche ancienne{};
    ancienne.Date_Op = TDate(1, 11, 2026);
    ancienne.mode_paiement.type = TYPE_CB;
    std::snprintf(ancienne.libelle, sizeof ancienne.libelle, "%s", "ANCIENNE");
    ancienne.montant = TMontant(-1, 0);
    std::snprintf(ancienne.code, sizeof ancienne.code, "%-9s", "DIVERS");
    ancienne.Date_Marquage = TDate(2, 11, 2026);
    const int anciennes = MAX_FICHES - (ctx.suivant - 1);
    std::string octets(reinterpret_cast<const char*>(&ancienne), sizeof ancienne);
    std::string toutes;
    for (int i = 0; i < anciennes; ++i)
        toutes += octets;
    ctx.suivant = static_cast<std::int16_t>(MAX_FICHES + 1);
    ctx.solde_reel -= TMontant(anciennes, 0);
    ctx.solde_banque -= TMontant(anciennes, 0);
    // Older entries first: the file stays in date order.
    ecrit_fichier(DISQUE, std::string(reinterpret_cast<const char*>(&ctx), ENTETE) + toutes +
                              compte_initial.substr(ENTETE));
    const std::size_t taille = contenu_fichier(DISQUE).size();

    nomme("decembre.ofx");
    console.touche(key::enter, 3); // three lines marked
    reponse("N");
    reponse("N");
    reponse("O"); // neither entry of -12.00: record the line as a new one
    EXPECT_FALSE(lance());
    EXPECT_EQ(console.ligne_nette(16), "Ligne 4/5 du relev\x82 : 10/12/2026  -12.00");
    EXPECT_EQ(console.ligne_nette(20), "Fichier plein : la ligne ne peut \x88tre enregistr\x82"
                                       "e");
    EXPECT_EQ(console.ligne_nette(21), "Une touche pour continuer, Echap pour arr\x88ter");
    EXPECT_EQ(contenu_fichier(DISQUE).size(), taille) << "nothing recorded";
    EXPECT_EQ(+entete().suivant, MAX_FICHES + 1);
}

TEST_F(Rapprochement, AcceptedLinesAreMarkedOnTheirPostingDateAndMoveOnlyTheBankBalance) {
    const TMontant banque_avant = ctx.solde_banque;
    const TMontant reel_avant = ctx.solde_reel;
    nomme("decembre.ofx");
    console.touche(key::enter, 3); // salary, cheque, card payment
    reponse("N");
    reponse("N");
    console.touche(key::enter); // the pharmacy's line left
    reponse("O");
    console.touche(key::enter); // the code offered
    console.touche(key::enter); // the code not kept as a rule
    ASSERT_TRUE(lance()) << console.capture();

    EXPECT_EQ(marques(), (std::vector<std::string>{"30/11/2026", "02/12/2026", "01/12/2026",
                                                   "04/12/2026", "06/12/2026", "-", "-", "-"}));
    // The new entry, last in date order, marked on its posting date.
    ASSERT_EQ(nombre_fiches(), 9);
    const Fiche nouvelle = fiche(9);
    EXPECT_EQ(nouvelle.Date_Op, TDate(15, 12, 2026));
    EXPECT_EQ(nouvelle.mode_paiement.type, TYPE_CB);
    EXPECT_EQ(+nouvelle.mode_paiement.numero_chq, 0);
    EXPECT_STREQ(nouvelle.libelle, "CB CARREFOUR 14/12");
    EXPECT_EQ(texte(nouvelle.montant), "-23.90");
    EXPECT_STREQ(nouvelle.code, "ALIM     ");
    EXPECT_EQ(marquage(9), "15/12/2026");

    const ctxt lu = entete();
    EXPECT_EQ(+lu.suivant, 10);
    EXPECT_EQ(texte(lu.solde_banque), texte(banque_avant + TMontant(2100, 0) - TMontant(650, 0) -
                                            TMontant(45, 30) - TMontant(23, 90)));
    EXPECT_EQ(texte(lu.solde_banque), "2289.60");
    EXPECT_EQ(texte(lu.solde_reel), texte(reel_avant - TMontant(23, 90)));
    EXPECT_EQ(texte(ctx.solde_banque), "2289.60");

    EXPECT_EQ(console.ligne_nette(16), "Rapprochement termin\x82 : 5 lignes dans le relev\x82");
    EXPECT_EQ(console.ligne_nette(17), bilan(3, 1, 1, 0));
    EXPECT_EQ(console.ligne_nette(18),
              "Solde du relev\x82 au 20/12/2026 : 2277.60   Solde banque : 2289.60");
    EXPECT_EQ(console.ligne_nette(19), "Ecart (relev\x82 moins solde banque) : -12.00");
    EXPECT_EQ(contenu_fichier(COMPAGNON),
              faite("F 2026120101", TDate(1, 12, 2026), TDate(1, 12, 2026)) +
                  faite("F 2026120401", TDate(3, 12, 2026), TDate(4, 12, 2026)) +
                  faite("F 2026120601", TDate(5, 12, 2026), TDate(6, 12, 2026)) +
                  faite("F 2026121501", TDate(15, 12, 2026), TDate(15, 12, 2026)));
}

// The same statement again: what was handled is passed over; only the line left is offered.
TEST_F(Rapprochement, ImportRunTwiceOffersOnlyTheLineLeft) {
    nomme("decembre.ofx");
    console.touche(key::enter, 3);
    reponse("N");
    reponse("N");
    console.touche(key::enter);
    reponse("O");
    console.touche(key::enter);
    console.touche(key::enter); // the code not kept as a rule
    ASSERT_TRUE(lance());
    const std::string apres_un = contenu_fichier(DISQUE);

    nomme("decembre.ofx");
    EXPECT_FALSE(lance());
    EXPECT_EQ(console.ligne_nette(16), "Ligne 4/5 du relev\x82 : 10/12/2026  -12.00");
    EXPECT_EQ(contenu_fichier(DISQUE), apres_un);

    nomme("decembre.ofx");
    console.touche(key::enter);
    ASSERT_TRUE(lance());
    EXPECT_EQ(marquage(7), "10/12/2026");
    EXPECT_EQ(console.ligne_nette(17), bilan(1, 0, 0, 4));
    EXPECT_EQ(console.ligne_nette(18),
              "Solde du relev\x82 au 20/12/2026 : 2277.60   Solde banque : 2277.60");
    EXPECT_EQ(console.ligne_nette(19), "Pas d'\x82"
                                       "cart entre le relev\x82 et le solde banque");

    // A third time: nothing is offered at all.
    rien_de_nouveau("decembre.ofx", 5);
}

// A first statement up to the 6th, then one for the whole month: the lines of the first are
// passed over and counted.
TEST_F(Rapprochement, OverlappingStatementsHandleEachLineOnce) {
    std::string debut = fixture("releve_decembre.ofx");
    const std::size_t premier = debut.find("<STMTTRN>");
    const std::size_t du_6 = debut.find("<STMTTRN>", debut.find("2026121001"));
    debut.erase(premier, du_6 - premier);
    ecrit_fichier("debut.ofx", debut);
    nomme("debut.ofx");
    console.touche(key::enter, 3);
    ASSERT_TRUE(lance());
    EXPECT_EQ(console.ligne_nette(17), bilan(3, 0, 0, 0));

    nomme("decembre.ofx");
    EXPECT_FALSE(lance());
    EXPECT_EQ(console.ligne_nette(16), "Ligne 4/5 du relev\x82 : 10/12/2026  -12.00");
    nomme("decembre.ofx");
    reponse("N");
    reponse("N");
    console.touche(key::enter);
    console.touche(key::esc);
    ASSERT_TRUE(lance());
    EXPECT_EQ(console.ligne_nette(16), "Rapprochement interrompu : 5 lignes dans le relev\x82");
    EXPECT_EQ(console.ligne_nette(17), bilan(0, 0, 2, 3));
}

// QIF lines have no id: their date, amount and label stand for it. Two equal lines of one
// day stay two lines; the one already handled is passed over in the next statement.
TEST_F(Rapprochement, QifLinesAreKnownByDateAmountAndLabelEqualLinesCounted) {
    ecrit_fichier("un.qif", "!Type:Bank\r\nD08/12/2026\r\nT-12,00\r\nPCB BOULANGERIE\r\n^\r\n");
    nomme("un.qif");
    console.touche(key::enter);
    ASSERT_TRUE(lance());
    EXPECT_EQ(marquage(6), "08/12/2026");
    const std::string premiere =
        faite("L 20261208 -12.00 CB BOULANGERIE", TDate(8, 12, 2026), TDate(8, 12, 2026));
    EXPECT_EQ(contenu_fichier(COMPAGNON), premiere);

    ecrit_fichier("deux.qif", "!Type:Bank\r\nD08/12/2026\r\nT-12,00\r\nPCB BOULANGERIE\r\n^\r\n"
                              "D08/12/2026\r\nT-12,00\r\nPCB BOULANGERIE\r\n^\r\n");
    nomme("deux.qif");
    EXPECT_FALSE(lance());
    EXPECT_EQ(console.ligne_nette(16), "Ligne 2/2 du relev\x82 : 08/12/2026  -12.00");
    EXPECT_EQ(console.ligne(19), ligne_fiche(7));
    nomme("deux.qif");
    console.touche(key::enter);
    ASSERT_TRUE(lance());
    EXPECT_EQ(contenu_fichier(COMPAGNON),
              premiere + faite("L 20261208 -12.00 CB BOULANGERIE #2", TDate(10, 12, 2026),
                               TDate(8, 12, 2026)));
}

TEST_F(Rapprochement, QifStatementReconcilesLikeTheOfxOne) {
    nomme("decembre.qif");
    console.touche(key::enter, 4);
    reponse("O");
    console.touche(key::enter);
    console.touche(key::enter); // the code not kept as a rule
    ASSERT_TRUE(lance()) << console.capture();
    EXPECT_EQ(marques(),
              (std::vector<std::string>{"30/11/2026", "02/12/2026", "01/12/2026", "04/12/2026",
                                        "06/12/2026", "-", "10/12/2026", "-"}));
    EXPECT_EQ(marquage(9), "15/12/2026");
    EXPECT_EQ(texte(entete().solde_banque), "2277.60");
    // QIF gives no closing balance: nothing to compare.
    EXPECT_EQ(console.ligne_nette(18), "");
    EXPECT_EQ(console.ligne_nette(19), "");
}

// Esc at a proposal ends the walk: that line and the rest are left, nothing is changed.
TEST_F(Rapprochement, EscapeAtTheFirstProposalChangesNothing) {
    const std::string avant = contenu_fichier(DISQUE);
    const TMontant banque_avant = ctx.solde_banque;
    nomme("decembre.ofx");
    console.touche(key::esc);
    ASSERT_TRUE(lance());
    EXPECT_EQ(contenu_fichier(DISQUE), avant);
    EXPECT_FALSE(fichier_existe(COMPAGNON));
    EXPECT_EQ(texte(ctx.solde_banque), texte(banque_avant));
    EXPECT_EQ(console.ligne_nette(16), "Rapprochement interrompu : 5 lignes dans le relev\x82");
    EXPECT_EQ(console.ligne_nette(17), bilan(0, 0, 5, 0));

    // Esc at the file name: the work area is blanked, nothing else.
    console.touche(key::esc);
    ASSERT_TRUE(lance());
    for (int y = 16; y <= 21; ++y)
        EXPECT_EQ(console.ligne_nette(y), "") << y;
    EXPECT_EQ(contenu_fichier(DISQUE), avant);

    // Esc at the code of a new entry, and at the question whether to record it.
    nomme("decembre.ofx");
    console.touche(key::enter, 3);
    reponse("N");
    reponse("N");
    console.touche(key::esc);
    ASSERT_TRUE(lance());
    EXPECT_EQ(nombre_fiches(), 8);
    EXPECT_EQ(marquage(7), "-");
}

TEST_F(Rapprochement, AStatementThatCannotBeReadIsSaidAndTheNameAskedAgain) {
    const std::string avant = contenu_fichier(DISQUE);
    ecrit_fichier("coupe.ofx", fixture("releve_decembre.ofx").substr(0, 900));
    nomme("coupe.ofx");
    EXPECT_FALSE(lance());
    EXPECT_EQ(console.ligne_nette(16),
              "Relev\x82 bancaire \x85 rapprocher (fichier OFX, QFX, QIF ou CSV)");
    EXPECT_EQ(console.ligne_nette(17), FLECHE + "coupe.ofx");
    EXPECT_EQ(console.ligne_nette(20), "Relev\x82 OFX tronqu\x82 : la fin du fichier manque");

    nomme("absent.qif");
    EXPECT_FALSE(lance());
    EXPECT_EQ(console.ligne_nette(20), "Fichier introuvable : absent.qif");
    EXPECT_EQ(contenu_fichier(DISQUE), avant);
    EXPECT_FALSE(fichier_existe(COMPAGNON));
}

// A cheque line is only the entry of its own number.
TEST_F(Rapprochement, AChequeLineIsOnlyItsOwnNumber) {
    ecrit_fichier("cheque.qif", "!Type:Bank\nD04/12/2026\nT-650,00\nN1234568\nPCHQ 1234568\n^\n");
    nomme("cheque.qif");
    EXPECT_FALSE(lance());
    EXPECT_EQ(console.ligne_nette(18),
              "Aucune op\x82ration du compte ne correspond \x85 cette ligne");
}

// Candidates directly: the 10-day window, the amount to the centime, marked entries never,
// closest first and the earlier entry first at the same distance.
TEST_F(Rapprochement, CandidatesWindowAndOrder) {
    Ligne_releve ligne{};
    ligne.montant = TMontant(-12, 0);
    struct Cas {
        TDate date;
        std::vector<int> attendus;
    };
    for (const Cas& c : {Cas{TDate(9, 12, 2026), {6, 7}}, Cas{TDate(10, 12, 2026), {7, 6}},
                         Cas{TDate(18, 12, 2026), {7, 6}}, Cas{TDate(19, 12, 2026), {7}},
                         Cas{TDate(20, 12, 2026), {7}}, Cas{TDate(21, 12, 2026), {}},
                         Cas{TDate(28, 11, 2026), {6}}, Cas{TDate(27, 11, 2026), {}}}) {
        ligne.Date_Op = c.date;
        EXPECT_EQ(candidats(ctx, ligne), c.attendus) << c.date;
    }
    ligne.Date_Op = TDate(30, 11, 2026);
    ligne.montant = TMontant(-61, -20);
    EXPECT_TRUE(candidats(ctx, ligne).empty()) << "entry 2 is marked";
    ligne.Date_Op = TDate(5, 12, 2026);
    ligne.montant = TMontant(-45, -31);
    EXPECT_TRUE(candidats(ctx, ligne).empty());
    ligne.montant = TMontant(-650, 0);
    EXPECT_EQ(candidats(ctx, ligne), std::vector<int>{4}) << "no number on the line: any entry";
    ligne.numero_chq = 1234567;
    EXPECT_EQ(candidats(ctx, ligne), std::vector<int>{4});
    ligne.numero_chq = 7654321;
    EXPECT_TRUE(candidats(ctx, ligne).empty());
}

// Many lines matched at once give each line what it would be given alone, as a plain look at
// every entry tells: a statement of lines of a few amounts, some none has, some with a cheque
// number, dated across four months of an account of several entries a day, some marked, some
// out of date order.
TEST_F(Rapprochement, ManyLinesEachGetTheEntriesOfTheirOwnWindow) {
    const TMontant MONTANTS[] = {TMontant(-12, 0), TMontant(-45, -30), TMontant(2100, 0),
                                 TMontant(-650, 0), TMontant(-7, -5)};
    std::vector<Operation> operations;
    for (int i = 0; i < 400; ++i) {
        // One entry in thirteen a month later than its place: the file out of date order.
        const TDate date(static_cast<unsigned>(i / 4 % 28 + 1),
                         static_cast<unsigned>((i / 112 + (i % 13 == 0 ? 1 : 0)) % 4 + 1), 2027);
        const bool cheque = i % 5 == 3;
        operations.push_back({date, cheque ? TYPE_CHEQUE : TYPE_CB, cheque ? 1000 + i % 3 : 0,
                              "ENTREE", MONTANTS[i % 5], "ALIM", i % 7 == 0 ? date : NON_MARQUEE});
    }
    ecrit_compte(operations);
    Releve releve;
    for (int k = 0; k < 300; ++k) {
        Ligne_releve ligne{};
        ligne.Date_Op =
            TDate(static_cast<unsigned>(k * 7 % 28 + 1), static_cast<unsigned>(k % 4 + 1), 2027);
        ligne.montant = k % 6 == 5 ? TMontant(-99, -99) : MONTANTS[k % 5];
        ligne.numero_chq = k % 11 == 4 ? 1000 + k % 3 : 0;
        releve.lignes.push_back(ligne);
    }
    Correspondances correspondances;
    ASSERT_TRUE(correspondances.lit(ctx, releve));
    std::size_t trouves = 0;
    for (std::size_t k = 0; k < releve.lignes.size(); ++k) {
        const Ligne_releve& ligne = releve.lignes[k];
        std::vector<std::pair<int, int>> proches; // (|days|, days, number): the order expected
        for (std::size_t i = 0; i < operations.size(); ++i) {
            const Operation& op = operations[i];
            const long ecart = static_cast<long>(op.date.Julian()) - ligne.Date_Op.Julian();
            if (!(op.montant == ligne.montant) || ecart < -ECART_MAX_JOURS ||
                ecart > ECART_MAX_JOURS || op.marquage.Year() != 1970 ||
                (ligne.numero_chq != 0 && op.cheque != ligne.numero_chq))
                continue;
            proches.emplace_back(static_cast<int>(ecart), static_cast<int>(i) + 1);
        }
        std::sort(proches.begin(), proches.end(), [](const auto& a, const auto& b) {
            return std::abs(a.first) != std::abs(b.first) ? std::abs(a.first) < std::abs(b.first)
                                                          : a < b;
        });
        std::vector<int> attendus;
        for (const auto& proche : proches)
            attendus.push_back(proche.second);
        trouves += attendus.size();
        EXPECT_EQ(correspondances.libres(static_cast<int>(k)), attendus) << "line " << k;
        EXPECT_EQ(candidats(ctx, ligne), attendus) << "line " << k << " alone";
    }
    EXPECT_GT(trouves, releve.lignes.size()) << "the case has lines of several entries";
}

TEST_F(Rapprochement, CodeProposedIsThatOfTheLatestEntryBegunTheSameWay) {
    EXPECT_EQ(code_propose(ctx, "CB CARREFOUR 14/12"), "ALIM     ");
    EXPECT_EQ(code_propose(ctx, "cb  carrefour market"), "ALIM     ");
    EXPECT_EQ(code_propose(ctx, "PHARMACIE DU PORT"), "SANTE    ");
    EXPECT_EQ(code_propose(ctx, "EDF"), "ENERGIE  ");
    EXPECT_EQ(code_propose(ctx, "CB AUCHAN"), "");
    // A code the codes file no longer holds is not offered: the one before it is.
    ecrit_fichier("code.gec", octets_codes({"DIVERS", "ENERGIE", "LOYER", "SALAIRE", "SANTE"}));
    ctx.nb_code = 5;
    EXPECT_EQ(code_propose(ctx, "CB CARREFOUR 14/12"), "DIVERS   ");
}

struct CasDebut {
    const char* a;
    const char* b;
    bool meme;
};

class DebutsDeLibelle : public ::testing::TestWithParam<CasDebut> {};

TEST_P(DebutsDeLibelle, CompareTwelveCharactersOrTheShorterLabel) {
    EXPECT_EQ(commence_de_meme(GetParam().a, GetParam().b), GetParam().meme);
    EXPECT_EQ(commence_de_meme(GetParam().b, GetParam().a), GetParam().meme);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, DebutsDeLibelle,
    ::testing::Values(CasDebut{"CB CARREFOUR 14/12", "CB CARREFOUR 29/11", true},
                      CasDebut{"CB CARREFOUR 14/12", "cb carrefour", true},
                      CasDebut{"CB  CARREFOUR", " cb carrefour ", true},
                      CasDebut{"PRLV SEPA EDF", "PRLV SEPA ORANGE", false},
                      CasDebut{"Caf\x82 du port", "CAFE DU PORT", true},
                      CasDebut{"EDF", "EDF FACTURE", true}, CasDebut{"CB", "CB CARREFOUR", false},
                      CasDebut{"LOYER", "LOYE", true}, CasDebut{"LOYER", "LOYAL", false},
                      CasDebut{"", "", false}));

TEST_F(Rapprochement, NewEntryCodeIsCheckedAgainstTheCodesFile) {
    ecrit_fichier("auchan.qif", "!Type:Bank\nD14/12/2026\nT-7,50\nPCB AUCHAN\n^\n");
    nomme("auchan.qif");
    reponse("O");
    EXPECT_FALSE(lance());
    EXPECT_EQ(console.ligne_nette(20), "Code compta. (9 Caracts. max.)" + FLECHE.substr(0, 3));

    nomme("auchan.qif");
    reponse("O");
    reponse("XYZ");
    EXPECT_FALSE(lance());
    EXPECT_EQ(console.ligne_nette(21), "Code compta incorrect");

    nomme("auchan.qif");
    reponse("O");
    reponse("XYZ");
    reponse("alim");
    console.touche(key::enter); // the code not kept as a rule
    ASSERT_TRUE(lance());
    EXPECT_STREQ(fiche(9).code, "ALIM     ");
    EXPECT_EQ(texte(entete().solde_reel), texte(ctx.solde_reel));
}

// A posting date in 1970 would leave the entry reading as not marked while its amount is in
// the bank balance: the line is refused.
TEST_F(Rapprochement, APostingDateIn1970IsRefused) {
    const std::string avant = contenu_fichier(DISQUE);
    ecrit_fichier("vieux.qif", "!Type:Bank\nD01/01/1970\nT-12,00\nPX\n^\n");
    nomme("vieux.qif");
    EXPECT_FALSE(lance());
    EXPECT_EQ(console.ligne_nette(20), "Ligne dat\x82"
                                       "e de 1970 : elle ne peut marquer aucune op\x82ration");
    EXPECT_EQ(console.ligne_nette(21), "Une touche pour continuer, Echap pour arr\x88ter");
    nomme("vieux.qif");
    console.touche(key::enter);
    ASSERT_TRUE(lance());
    EXPECT_EQ(contenu_fichier(DISQUE), avant);
    EXPECT_EQ(console.ligne_nette(17), bilan(0, 0, 1, 0));

    Fiche f = fiche(3);
    const TMontant banque = ctx.solde_banque;
    EXPECT_EQ(marque_fiche(&ctx, 3, f, TDate(15, 1, 1970)), Issue_ligne::date_1970);
    EXPECT_EQ(texte(ctx.solde_banque), texte(banque));
    EXPECT_EQ(contenu_fichier(DISQUE), avant);
}

// A marking that cannot be written leaves the entry and the bank balance as they were, and its
// line unremembered, and stops the walk, saying why; the line is offered again.
TEST_F(Rapprochement, AMarkingThatCannotBeWrittenChangesNoBalance) {
    const std::string avant = contenu_fichier(DISQUE);
    const TMontant banque_avant = ctx.solde_banque;
    // Write points 1 to 3: the journal of the marking and its line (open, write, close).
    simule_panne_ecriture(2, true);
    nomme("decembre.ofx");
    console.touche(key::enter);
    ASSERT_TRUE(lance());
    simule_panne_ecriture(0, false);
    EXPECT_EQ(contenu_fichier(DISQUE), avant);
    EXPECT_EQ(texte(ctx.solde_banque), texte(banque_avant));
    EXPECT_FALSE(fichier_existe(COMPAGNON));
    Reprend_journaux(NOM, regles_compte());
    EXPECT_FALSE(journal_restant(std::string(DISQUE) + ".jnl"));
    EXPECT_EQ(console.ligne_nette(16), "Rapprochement interrompu : 5 lignes dans le relev\x82");
    EXPECT_EQ(console.ligne_nette(21), "Marquage non enregistr\x82 : \x82"
                                       "criture impossible dans le fichier");

    nomme("decembre.ofx");
    EXPECT_FALSE(lance());
    EXPECT_EQ(console.ligne_nette(16), "Ligne 1/5 du relev\x82 : 01/12/2026  2100.00")
        << console.capture();
    EXPECT_EQ(console.ligne(19), ligne_fiche(3));
}

// The companion file cannot be written: the walk stops and says so, the entry not marked, and
// the account and the companion file are as they were.
TEST_F(Rapprochement, ALineThatCannotBeRememberedStopsTheWalk) {
    const std::string avant = contenu_fichier(DISQUE);
    ecrit_fichier(COMPAGNON, "");
    simule_fichier_protege(COMPAGNON);
    nomme("decembre.ofx");
    console.touche(key::enter);
    ASSERT_TRUE(lance());
    simule_fichier_protege(nullptr);
    EXPECT_EQ(contenu_fichier(DISQUE), avant);
    EXPECT_EQ(texte(ctx.solde_banque), "908.80");
    EXPECT_EQ(contenu_fichier(COMPAGNON), "");
    EXPECT_EQ(console.ligne_nette(21), "Marquage non enregistr\x82 : \x82"
                                       "criture impossible dans le fichier");

    // The next import offers the line as the first did, and marks it once.
    nomme("decembre.ofx");
    console.touche(key::enter).touche(key::esc);
    ASSERT_TRUE(lance());
    EXPECT_EQ(marquage(3), "01/12/2026");
    EXPECT_EQ(texte(entete().solde_banque), "3008.80");
    EXPECT_EQ(contenu_fichier(COMPAGNON),
              faite("F 2026120101", TDate(1, 12, 2026), TDate(1, 12, 2026)));
}

// A ".rap" that is a link gets no line where it points, and the walk stops as for a line that
// cannot be written; one of 5 GB is refused by its size before it is read, and the walk does
// not begin. The account is as it was.
TEST_F(Rapprochement, ARapThatIsALinkOrHugeIsNeitherWrittenThroughNorRead) {
    struct Cas {
        const char* quoi;
        void (*pose)();
        int ligne;
        const char* message;
    };
    const Cas cas[] = {
        // The line goes in the journal of its marking: refused there, nothing is written.
        {"a link to a file", [] { fs::create_symlink("../dehors/lignes", COMPAGNON); }, 21,
         "Marquage non enregistr\x82 : \x82"
         "criture impossible dans le fichier"},
        {"a dangling link", [] { fs::create_symlink("../dehors/vole", COMPAGNON); }, 21,
         "Marquage non enregistr\x82 : \x82"
         "criture impossible dans le fichier"},
        {"a file of 5 GB",
         [] {
             ecrit_fichier(COMPAGNON, "F AUTRE\r\n");
             fs::resize_file(COMPAGNON, 5ULL << 30);
         },
         16, "Lecture impossible du fichier compte\\ABC.rap"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        recommence();
        fs::remove_all("dehors");
        fs::create_directory("dehors");
        ecrit_fichier("dehors/lignes", "F AUTRE\r\n");
        c.pose();
        const auto dehors = arbre_de("dehors");
        nomme("decembre.ofx");
        console.touche(key::enter);
        lance();
        EXPECT_EQ(console.ligne_nette(c.ligne), c.message) << console.capture();
        EXPECT_EQ(contenu_fichier(DISQUE), compte_initial);
        EXPECT_EQ(arbre_de("dehors"), dehors);
        fs::remove(COMPAGNON);
    }
}

// A line whose amount a balance cannot take exactly is left, said, whether it would mark an
// entry or be recorded as a new one: the balances stay the opening ones plus the entries.
TEST_F(Rapprochement, ALineThatWouldTakeABalancePastItsLimitIsLeft) {
    const char REFUS[] = "Ligne laiss\x82"
                         "e : un solde d\x82passerait sa limite";
    // Both balances 2147483000.00 and up, the marked entries making -91.20, all of them 1209.50.
    ctx.solde_banque_init = TMontant(2147483091, 20);
    ctx.solde_banque = TMontant(2147483000, 0);
    ctx.solde_reel_init = TMontant(2147482000, 0);
    ctx.solde_reel = TMontant(2147483209, 50);
    std::string octets = contenu_fichier(DISQUE);
    octets.replace(0, ENTETE, std::string(reinterpret_cast<const char*>(&ctx), ENTETE));
    ecrit_fichier(DISQUE, octets);
    ecrit_fichier("limite.qif", "!Type:Bank\nD01/12/2026\nT2.100,00\nPVIR SALAIRE\n^\n"
                                "D15/12/2026\nT500,00\nPREMBOURSEMENT\n^\n");

    nomme("limite.qif");
    console.touche(key::enter);
    EXPECT_FALSE(lance());
    EXPECT_EQ(console.ligne_nette(20), REFUS);
    EXPECT_EQ(console.ligne_nette(21), "Une touche pour continuer, Echap pour arr\x88ter");

    nomme("limite.qif");
    console.touche(key::enter, 2);
    reponse("O");
    reponse("ALIM");
    console.touche(key::enter); // the code not kept as a rule
    EXPECT_FALSE(lance());
    EXPECT_EQ(console.ligne_nette(20), REFUS);

    nomme("limite.qif");
    console.touche(key::enter, 2);
    reponse("O");
    reponse("ALIM");
    console.touche(key::enter); // the code not kept as a rule
    console.touche(key::enter);
    ASSERT_TRUE(lance());
    EXPECT_EQ(contenu_fichier(DISQUE), octets);
    EXPECT_EQ(texte(ctx.solde_banque), "2147483000.00");
    EXPECT_EQ(texte(ctx.solde_reel), "2147483209.50");
    EXPECT_FALSE(fichier_existe(COMPAGNON));
    EXPECT_EQ(console.ligne_nette(17), bilan(0, 0, 2, 0));
}

TEST_F(Rapprochement, ADamagedHeaderIsRefused) {
    ctx.suivant = 0;
    ASSERT_TRUE(lance());
    EXPECT_EQ(console.ligne_nette(16), "Fichier endommag\x82 : op\x82ration refus\x82"
                                       "e");
}

// F5 at the main menu: the reconciliation runs, its summary stays in the work area, the main
// screen shows the mark and the new bank balance, the header holds it, the menu entry
// selected is the one it was.
TEST_F(Rapprochement, F5AtTheMainMenu) {
    ecrit_fichier("fichier", "compte\\ABC.cpt\r\n");
    clrscr();
    console.touche(key::right).touche(key::f5);
    nomme("decembre.ofx");
    console.touche(key::enter); // the salary
    console.touche(key::esc);
    std::ostringstream erreurs;
    EXPECT_THROW(part2("code.gec", erreurs), FinDuScript);
    EXPECT_EQ(console.ligne_nette(16), "Rapprochement interrompu : 5 lignes dans le relev\x82");
    EXPECT_EQ(console.ligne(8).substr(0, 4), "   3");
    EXPECT_EQ(console.texte(76, 8, 5), "01/12");
    EXPECT_EQ(console.texte(24, 15, 27), "SOLDE BANQUE:       3008.80");
    EXPECT_EQ(texte(entete().solde_banque), "3008.80");
    EXPECT_EQ(console.attribut(21, 22), ATTR_SURBRILLANCE) << "CREDIT is still selected";
    EXPECT_EQ(console.attribut(1, 22), ATTR_NORMAL);
}

// A console that answers what the walk asks, line by line of the statement: 'O' accepts the
// first entry proposed, 'R' refuses every proposal and records the line; it notes the lines
// offered and whether any was shown as already marked.
class ConsoleQuiRepond : public ConsoleVirtuelle {
  public:
    explicit ConsoleQuiRepond(std::string choix) : choix_(std::move(choix)) {}
    std::set<int> offertes;
    bool deja_marquee_montree = false;

    int lire_touche(const Ecran& ecran) override {
        if (touches_restantes() == 0) repond();
        return ConsoleVirtuelle::lire_touche(ecran);
    }

  private:
    void repond() {
        int k = 0;
        // A walk asking without end gets no answer: the script ends, the test fails.
        if (++reponses_ > 200 || std::sscanf(ligne(16).c_str(), "Ligne %d/", &k) != 1) return;
        const char choix = k >= 1 && k <= static_cast<int>(choix_.size()) ? choix_[k - 1] : 'O';
        if (ligne_nette(21).rfind("Est-ce cette op", 0) == 0) {
            offertes.insert(k);
            if (choix == 'O')
                touche(key::enter);
            else
                touche(key::ctrl_del).tape("N").touche(key::enter);
        } else if (ligne_nette(21).rfind("Retenir ce code", 0) == 0) {
            touche(key::enter);
        } else if (ligne_nette(20).rfind("Code compta.", 0) == 0) {
            touche(key::ctrl_del).tape("ALIM").touche(key::enter);
        } else if (ligne_nette(19).rfind("Enregistrer comme nouvelle", 0) == 0) {
            offertes.insert(k);
            touche(key::ctrl_del).tape("O").touche(key::enter);
        } else if (ligne_nette(21).rfind("Passer cette ligne", 0) == 0) {
            deja_marquee_montree = true;
            touche(key::enter);
        } else if (ligne_nette(21).rfind("Une touche pour continuer", 0) == 0) {
            touche(key::enter);
        }
    }
    std::string choix_;
    int reponses_ = 0;
};

struct CasArret {
    const char* nom;
    const char* choix; // for the five lines of the statement
};

void PrintTo(const CasArret& cas, std::ostream* os) {
    *os << cas.nom;
}

class ArretPendantF5 : public Rapprochement, public ::testing::WithParamInterface<CasArret> {
  protected:
    // The walk of the December statement on the account as SetUp made it, stopped at write
    // point `rang` and every one after it as by a kill (0: not stopped); ctx then reads the
    // account again as a new start would, after taking its lock and taking up its journal.
    // The lines offered.
    std::set<int> import(int rang, bool& deja_marquee) {
        ConsoleQuiRepond reponses(GetParam().choix);
        reponses.touche(key::ctrl_del).tape("decembre.ofx").touche(key::enter);
        simule_panne_ecriture(rang, true);
        try {
            rapprochement(&ctx);
        } catch (const FinDuScript&) {
            ADD_FAILURE() << "the walk asked what the test does not answer:\n"
                          << reponses.capture();
        }
        points = points_ecriture();
        simule_panne_ecriture(0, false);
        ctx = ctx_initial;
        {
            Verrou verrou;
            EXPECT_EQ(verrouille_compte(NOM, verrou), Verrou::Prise::prise);
            Reprend_journaux(NOM, regles_compte());
        }
        EXPECT_EQ(Lecture_entete(NOM, ctx), 0);
        deja_marquee = reponses.deja_marquee_montree;
        return reponses.offertes;
    }
    int points = 0; // write points passed by the last import

    // The lines of the statement whose change the account holds: lines 1 to 4 mark entries
    // 3, 4, 5 and 7 (or are entries of their own when recorded); line 5 is always recorded.
    std::set<int> faites() const {
        std::set<int> lignes;
        const int fiches = static_cast<int>(ctx.suivant) - 1;
        const int nouvelles = fiches - 8;
        const std::vector<std::pair<TDate, TMontant>> attendues = {
            {TDate(1, 12, 2026), TMontant(2100, 0)},
            {TDate(4, 12, 2026), TMontant(-650, 0)},
            {TDate(6, 12, 2026), TMontant(-45, -30)},
            {TDate(10, 12, 2026), TMontant(-12, 0)},
            {TDate(15, 12, 2026), TMontant(-23, -90)}};
        for (int k = 1; k <= 5; ++k) {
            int trouvees = 0;
            for (int n = 1; n <= fiches; ++n) {
                const Fiche f = fiche(n);
                if (TDate(f.Date_Marquage).Julian() == attendues[k - 1].first.Julian() &&
                    TMontant(f.montant) == attendues[k - 1].second)
                    ++trouvees;
            }
            EXPECT_LE(trouvees, 1) << "line " << k << " done twice";
            if (trouvees == 1) lignes.insert(k);
        }
        EXPECT_LE(nouvelles, 2);
        return lignes;
    }
};

// A stop at each write point of a walk that marks and records, then a second import: every
// line the account holds is passed over without a question, every other one offered once,
// and the account ends as one walk without a stop leaves it. A third import offers nothing.
TEST_P(ArretPendantF5, EachLineOnceWhateverWritePointTheWalkStopsAt) {
    bool deja_marquee = false;
    ASSERT_EQ(import(0, deja_marquee).size(), 5u);
    const int points_walk = points;
    const std::string sans_arret = contenu_fichier(DISQUE);
    ASSERT_EQ(faites(), (std::set<int>{1, 2, 3, 4, 5}));
    ASSERT_GT(points_walk, 10);

    for (int rang = 1; rang <= points_walk; ++rang) {
        SCOPED_TRACE("stopped at write point " + std::to_string(rang));
        recommence();
        fs::remove_all("compte/sauvegardes");
        sauvegardes_nouvelle_execution();
        import(rang, deja_marquee);
        const std::set<int> avant = faites();
        const std::set<int> offertes = import(0, deja_marquee);
        EXPECT_FALSE(deja_marquee) << "a line remembered with its entry is not asked about";
        for (const int k : offertes)
            EXPECT_EQ(avant.count(k), 0u) << "line " << k << " offered again";
        EXPECT_EQ(avant.size() + offertes.size(), 5u);
        EXPECT_EQ(contenu_fichier(DISQUE), sans_arret);
        EXPECT_EQ(import(0, deja_marquee).size(), 0u);
        EXPECT_FALSE(fichier_existe(std::string(DISQUE) + ".tmp"));
    }
}

// Two lines of one date, amount and name (two bank ids), recorded as new entries, the walk
// stopped at each write point, then the next statement listing them in the other order: two
// entries, one a line, whatever the stop, and nothing more from a third import.
TEST_F(Rapprochement, TwoEqualLinesStoppedThenListedInTheOtherOrderGiveTwoEntries) {
    std::string ofx = fixture("releve_decembre.ofx");
    const std::size_t debut = ofx.find("<STMTTRN>");
    const std::size_t fin = ofx.find("</BANKTRANLIST>");
    const auto ligne = [](const char* id) {
        return "<STMTTRN>\r\n<TRNTYPE>POS\r\n<DTPOSTED>20261218\r\n<TRNAMT>-77.77\r\n<FITID>" +
               std::string(id) + "\r\n<NAME>CB IDENTIQUE\r\n</STMTTRN>\r\n";
    };
    std::string un = ofx;
    un.replace(debut, fin - debut, ligne("A1") + ligne("A2"));
    std::string deux = ofx;
    deux.replace(debut, fin - debut, ligne("A2") + ligne("A1"));
    ecrit_fichier("un.ofx", un);
    ecrit_fichier("deux.ofx", deux);
    // The walk, stopped at `rang` and every point after it (0: not stopped), then the next
    // start: the account's lock, its journal taken up, its header read. The write points passed.
    const auto importe = [&](const char* nom, int rang) {
        ConsoleQuiRepond reponses("OO");
        reponses.touche(key::ctrl_del).tape(nom).touche(key::enter);
        simule_panne_ecriture(rang, true);
        try {
            rapprochement(&ctx);
        } catch (const FinDuScript&) {
        }
        const int points = points_ecriture();
        simule_panne_ecriture(0, false);
        {
            Verrou verrou;
            EXPECT_EQ(verrouille_compte(NOM, verrou), Verrou::Prise::prise);
            Reprend_journaux(NOM, regles_compte());
        }
        EXPECT_EQ(Lecture_entete(NOM, ctx), 0);
        return points;
    };
    const auto egales = [&] {
        int nombre = 0;
        for (int n = 1; n < ctx.suivant; ++n)
            nombre += TMontant(fiche(n).montant) == TMontant(-77, -77) ? 1 : 0;
        return nombre;
    };
    const int points = importe("un.ofx", 0);
    ASSERT_EQ(egales(), 2);
    ASSERT_GT(points, 4);
    for (int rang = 1; rang <= points; ++rang) {
        SCOPED_TRACE("stopped at write point " + std::to_string(rang));
        recommence();
        importe("un.ofx", rang);
        importe("deux.ofx", 0);
        EXPECT_EQ(egales(), 2);
        importe("deux.ofx", 0);
        EXPECT_EQ(egales(), 2) << "a third import adds nothing";
    }
}

// An empty companion file, then one line accepted: the file holds that line alone, without a
// line end before it.
TEST_F(Rapprochement, AnEmptyCompanionFileThenOneLineStartsWithTheLine) {
    ecrit_fichier(COMPAGNON, "");
    nomme("decembre.ofx");
    console.touche(key::enter).touche(key::esc);
    ASSERT_TRUE(lance());
    EXPECT_EQ(contenu_fichier(COMPAGNON), "F 2026120101\r\n");
}

// A line of the 8th recorded as a new entry, then a line that marks the entry already there on
// the 8th, in one walk: the new entry goes among the entries before the rest of the walk, and
// the marking still reaches the entry it was offered, whichever of the two comes first.
TEST_F(Rapprochement, ALineRecordedOnThe8thThenTheEntryOfThe8thMarkedInOneWalk) {
    struct Cas {
        const char* nom;
        bool enregistree_d_abord;
        std::vector<const char*> touches;
    };
    const std::string nouvelle = "D08/12/2026\r\nT-7,77\r\nPVIDE GRENIER\r\n^\r\n";
    const std::string boulangerie = "D08/12/2026\r\nT-12,00\r\nPCB BOULANGERIE\r\n^\r\n";
    const std::vector<Cas> cas = {
        {"recorded, then marked", true, {"O", "DIVERS", "N", "O"}},
        {"marked, then recorded", false, {"O", "O", "DIVERS", "N"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        recommence();
        ecrit_fichier("huit.qif",
                      "!Type:Bank\r\n" + (c.enregistree_d_abord ? nouvelle + boulangerie
                                                                : boulangerie + nouvelle));
        nomme("huit.qif");
        for (const char* t : c.touches)
            reponse(t);
        ASSERT_TRUE(lance()) << console.capture();
        EXPECT_EQ(console.ligne_nette(17), bilan(1, 1, 0, 0));
        ASSERT_EQ(nombre_fiches(), 9);
        int nouvelles = 0;
        for (int n = 1; n <= 9; ++n) {
            const Fiche f = fiche(n);
            if (std::strcmp(f.libelle, "VIDE GRENIER") == 0) {
                ++nouvelles;
                EXPECT_EQ(f.Date_Op, TDate(8, 12, 2026));
                EXPECT_EQ(texte(f.montant), "-7.77");
                EXPECT_EQ(marquage(n), "08/12/2026");
                EXPECT_STREQ(f.code, "DIVERS   ");
            } else if (std::strcmp(f.libelle, "BOULANGERIE") == 0) {
                EXPECT_EQ(texte(f.montant), "-12.00");
                EXPECT_EQ(marquage(n), "08/12/2026") << "the entry offered is the one marked";
            } else if (n > 2) {
                EXPECT_EQ(marquage(n), "-") << "entry " << n << " " << f.libelle;
            }
        }
        EXPECT_EQ(nouvelles, 1);
        const ctxt lu = entete();
        EXPECT_EQ(texte(lu.solde_banque), texte(ctx_initial.solde_banque - TMontant(19, 77)));
        EXPECT_EQ(texte(lu.solde_reel), texte(ctx_initial.solde_reel - TMontant(7, 77)));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ArretPendantF5,
                         ::testing::Values(CasArret{"MarkedAndAppended", "OOOOO"},
                                           CasArret{"RecordedAmongTheEntries", "OOORO"}));

// An entry marked by hand with MARQUAGE: its line is shown as already marked, passed without
// any change to the account, and passed over without a question from then on.
TEST_F(Rapprochement, ALineMarkedByHandIsShownAsSuchAndPassedForGood) {
    Fiche salaire = fiche(3);
    salaire.Date_Marquage = TDate(2, 12, 2026);
    ASSERT_EQ(Marque_fiche(&ctx, 3, salaire), 0);
    const std::string marque = contenu_fichier(DISQUE);

    nomme("decembre.ofx");
    EXPECT_FALSE(lance());
    EXPECT_EQ(console.ligne_nette(16), "Ligne 1/5 du relev\x82 : 01/12/2026  2100.00");
    EXPECT_EQ(console.ligne_nette(18), "Ligne d\x82j\x85 marqu\x82"
                                       "e : fiche 3");
    EXPECT_EQ(console.ligne(19), ligne_fiche(3));
    EXPECT_EQ(console.attribut(1, 19), ATTR_SURBRILLANCE);
    EXPECT_EQ(console.ligne_nette(21),
              "Passer cette ligne une fois pour toutes (O/N) " + FLECHE + "O");

    nomme("decembre.ofx");
    console.touche(key::enter); // passed
    EXPECT_FALSE(lance());
    EXPECT_EQ(console.ligne_nette(16),
              "Ligne 2/5 du relev\x82 : 04/12/2026  -650.00  ch\x8aque 1234567");
    EXPECT_EQ(contenu_fichier(DISQUE), marque);
    EXPECT_EQ(contenu_fichier(COMPAGNON),
              faite("F 2026120101", TDate(1, 12, 2026), TDate(2, 12, 2026)));

    nomme("decembre.ofx");
    EXPECT_FALSE(lance());
    EXPECT_EQ(console.ligne_nette(16),
              "Ligne 2/5 du relev\x82 : 04/12/2026  -650.00  ch\x8aque 1234567")
        << "passed over";
    nomme("decembre.ofx");
    console.touche(key::esc);
    ASSERT_TRUE(lance());
    EXPECT_EQ(console.ligne_nette(17), bilan(0, 0, 4, 1));
}

// Two real lines of one amount, one entry of it marked already: the first line passes as
// marked, the second, which that entry cannot answer for too, is recorded; the next import
// knows each line by its own entry.
TEST_F(Rapprochement, TwoRealLinesOfOneAmountStayTwo) {
    ecrit_fichier("deux.qif", "!Type:Bank\r\nD28/11/2026\r\nT-30,00\r\nPCB CARREFOUR 27/11\r\n^\r\n"
                              "D29/11/2026\r\nT-30,00\r\nPCB CARREFOUR 28/11\r\n^\r\n");
    nomme("deux.qif");
    console.touche(key::enter); // the first passed as marked (entry 1)
    EXPECT_FALSE(lance());
    EXPECT_EQ(console.ligne_nette(16), "Ligne 2/2 du relev\x82 : 29/11/2026  -30.00");
    EXPECT_EQ(console.ligne_nette(18),
              "Aucune op\x82ration du compte ne correspond \x85 cette ligne");

    // The first line is remembered: the walk starts again at the second.
    nomme("deux.qif");
    reponse("O");
    reponse("DIVERS");
    console.touche(key::enter); // the code not kept as a rule
    ASSERT_TRUE(lance());
    ASSERT_EQ(nombre_fiches(), 9);
    EXPECT_EQ(marquage(1), "30/11/2026");
    EXPECT_EQ(TDate(fiche(2).Date_Op).Julian(), TDate(29, 11, 2026).Julian());
    EXPECT_EQ(marquage(2), "29/11/2026");
    EXPECT_EQ(console.ligne_nette(17), bilan(0, 1, 0, 1));
    rien_de_nouveau("deux.qif", 2);
}

// A companion file whose last line a stop cut short: that line counts for nothing, and the
// next one written after it stays whole.
TEST_F(Rapprochement, ALineCutShortInTheCompanionFileIsNoLine) {
    ecrit_fichier(COMPAGNON, "F 2026120101\t24613");
    nomme("decembre.ofx");
    EXPECT_FALSE(lance());
    EXPECT_EQ(console.ligne_nette(16), "Ligne 1/5 du relev\x82 : 01/12/2026  2100.00");
    nomme("decembre.ofx");
    console.touche(key::enter).touche(key::esc);
    ASSERT_TRUE(lance());
    EXPECT_EQ(contenu_fichier(COMPAGNON),
              "F 2026120101\t24613\r\n" +
                  faite("F 2026120101", TDate(1, 12, 2026), TDate(1, 12, 2026)));
    nomme("decembre.ofx");
    EXPECT_FALSE(lance());
    EXPECT_EQ(console.ligne_nette(16),
              "Ligne 2/5 du relev\x82 : 04/12/2026  -650.00  ch\x8aque 1234567");
}

// A line handled whose entry is deleted afterwards stays handled: the companion file said it
// done, so the next import does not offer it again.
TEST_F(Rapprochement, ALineDoneStaysDoneWhenItsEntryIsDeleted) {
    nomme("decembre.ofx");
    console.touche(key::enter).touche(key::esc);
    ASSERT_TRUE(lance());
    ASSERT_EQ(marquage(3), "01/12/2026");
    ASSERT_EQ(Supprime_fiche(ctx, 3), 0);
    nomme("decembre.ofx");
    EXPECT_FALSE(lance());
    EXPECT_EQ(console.ligne_nette(16),
              "Ligne 2/5 du relev\x82 : 04/12/2026  -650.00  ch\x8aque 1234567");
}

// During the walk, line 15 shows the balances as each accepted line leaves them: after a
// marking, and after a line recorded as a new entry.
TEST_F(Rapprochement, TheBalancesOnLine15FollowEachAcceptedLine) {
    const auto soldes = [](const ctxt& c) {
        std::ostringstream t;
        t << "SOLDE BANQUE: " << std::setw(13) << c.solde_banque << "|SOLDE REEL: " << std::setw(13)
          << c.solde_reel;
        return t.str();
    };
    const auto ecran = [this] {
        return console.texte(24, 15, 27) + "|" + console.texte(55, 15, 25);
    };
    ecrit_fichier("fichier", "compte\\ABC.cpt\r\n");
    clrscr();
    console.touche(key::f5);
    nomme("decembre.ofx");
    console.touche(key::enter); // the salary marked; the walk waits at the cheque
    std::ostringstream erreurs;
    EXPECT_THROW(part2("code.gec", erreurs), FinDuScript);
    EXPECT_EQ(console.ligne_nette(16).substr(0, 10), "Ligne 2/5 ");
    EXPECT_EQ(texte(entete().solde_banque), "3008.80");
    EXPECT_EQ(ecran(), soldes(entete()));

    recommence();
    clrscr();
    console.touche(key::f5);
    nomme("decembre.ofx");
    reponse("N"); // not the salary entry: recorded as a new one
    reponse("O");
    reponse("SALAIRE");
    console.touche(key::enter); // the code not kept as a rule
    EXPECT_THROW(part2("code.gec", erreurs), FinDuScript);
    EXPECT_EQ(console.ligne_nette(16).substr(0, 10), "Ligne 2/5 ");
    EXPECT_EQ(texte(entete().solde_reel), "4309.50");
    EXPECT_EQ(ecran(), soldes(entete()));
}

// Lines the file gives that cannot be reconciled are listed first, each with why, four to a
// screen; they are counted as left, and Esc at the list stops with every line left.
TEST_F(Rapprochement, LinesThatCannotBeReconciledAreListedWithWhyAndCountedAsLeft) {
    const std::string avant = contenu_fichier(DISQUE);
    std::string ofx = fixture("releve_decembre.ofx");
    ofx.replace(ofx.find("<DTPOSTED>20261206"), 10, "<DTUSER>");
    ofx.replace(ofx.find("<TRNAMT>-12.00"), 14, "<TRNAMT>-0.00");
    ecrit_fichier("laisse.ofx", ofx);
    nomme("laisse.ofx");
    EXPECT_FALSE(lance());
    EXPECT_EQ(console.ligne_nette(16), "2 lignes du relev\x82 laiss\x82"
                                       "es :");
    EXPECT_EQ(console.ligne_nette(17), "ligne 2 : montant -0, ni d\x82"
                                       "bit ni cr\x82"
                                       "dit");
    EXPECT_EQ(console.ligne_nette(18), "ligne 3 : sans date");
    EXPECT_EQ(console.ligne_nette(19), "");
    EXPECT_EQ(console.ligne_nette(21), "Une touche pour continuer, Echap pour arr\x88ter");

    // A key: the walk, over the three sound lines.
    nomme("laisse.ofx");
    console.touche(key::enter);
    EXPECT_FALSE(lance());
    EXPECT_EQ(console.ligne_nette(16), "Ligne 1/3 du relev\x82 : 01/12/2026  2100.00");

    nomme("laisse.ofx");
    console.touche(key::enter).touche(key::esc);
    ASSERT_TRUE(lance());
    EXPECT_EQ(console.ligne_nette(16), "Rapprochement interrompu : 5 lignes dans le relev\x82");
    EXPECT_EQ(console.ligne_nette(17), bilan(0, 0, 5, 0));

    nomme("laisse.ofx");
    console.touche(key::esc);
    ASSERT_TRUE(lance());
    EXPECT_EQ(console.ligne_nette(16), "Rapprochement interrompu : 5 lignes dans le relev\x82");
    EXPECT_EQ(console.ligne_nette(17), bilan(0, 0, 5, 0));
    EXPECT_EQ(contenu_fichier(DISQUE), avant);

    // Five lines left: four, then the fifth alone.
    std::string sans_dates = "!Type:Bank\n";
    for (int i = 0; i < 5; ++i)
        sans_dates += "T-1,00\nPX\n^\n";
    sans_dates += "D01/12/2026\nT2100,00\nPVIR\n^\n";
    ecrit_fichier("sans_dates.qif", sans_dates);
    nomme("sans_dates.qif");
    EXPECT_FALSE(lance());
    EXPECT_EQ(console.ligne_nette(16), "5 lignes du relev\x82 laiss\x82"
                                       "es :");
    EXPECT_EQ(console.ligne_nette(20), "ligne 4 : sans date");
    nomme("sans_dates.qif");
    console.touche(key::space);
    EXPECT_FALSE(lance());
    EXPECT_EQ(console.ligne_nette(17), "ligne 5 : sans date");
    EXPECT_EQ(console.ligne_nette(18), "");
    EXPECT_EQ(console.ligne_nette(21), "Une touche pour continuer, Echap pour arr\x88ter");
}

// A at the first line marks the lines that have one entry which is theirs alone: the salary,
// the cheque and the card payment; the two entries of 12.00 and the line without an entry are
// walked as before, and A is not offered again.
TEST_F(Rapprochement, SureLinesAreAcceptedAtOnceThenTheOthersWalked) {
    nomme("decembre.ofx");
    EXPECT_FALSE(lance());
    EXPECT_EQ(console.ligne_nette(20), "A : accepter les rapprochements s\x96rs");

    nomme("decembre.ofx");
    reponse("a");
    EXPECT_FALSE(lance());
    EXPECT_EQ(console.ligne_nette(16), "Ligne 4/5 du relev\x82 : 10/12/2026  -12.00");
    EXPECT_EQ(console.ligne_nette(20), "");
    EXPECT_EQ(marques(), (std::vector<std::string>{"30/11/2026", "02/12/2026", "01/12/2026",
                                                   "04/12/2026", "06/12/2026", "-", "-", "-"}));
    EXPECT_EQ(texte(entete().solde_banque), "2313.50");

    recommence();
    nomme("decembre.ofx");
    reponse("A");
    console.touche(key::enter); // the pharmacy's entry for the line of 12.00
    console.touche(key::enter); // the last line not recorded
    ASSERT_TRUE(lance()) << console.capture();
    EXPECT_EQ(console.ligne_nette(17), bilan(4, 0, 1, 0));
    EXPECT_EQ(console.ligne_nette(20), "dont 3 rapprochements s\x96rs accept\x82s (A)");
    EXPECT_EQ(contenu_fichier(COMPAGNON),
              faite("F 2026120101", TDate(1, 12, 2026), TDate(1, 12, 2026)) +
                  faite("F 2026120401", TDate(3, 12, 2026), TDate(4, 12, 2026)) +
                  faite("F 2026120601", TDate(5, 12, 2026), TDate(6, 12, 2026)) +
                  faite("F 2026121001", TDate(10, 12, 2026), TDate(10, 12, 2026)));
}

// A stopped at each write point of its batch, then the account opened again and A once more:
// every sure line marked once, the account as a batch without a stop leaves it.
TEST_F(Rapprochement, SureLinesOnceWhateverWritePointTheBatchStopsAt) {
    const auto lot = [this](int rang) {
        nomme("decembre.ofx");
        reponse("A");
        console.touche(key::esc); // at the line of 12.00
        simule_panne_ecriture(rang, true);
        EXPECT_TRUE(lance()) << console.capture();
        const int points = points_ecriture();
        simule_panne_ecriture(0, false);
        // The keys a walk stopped early did not read.
        while (console.touches_restantes() > 0)
            getkey();
        ctx = ctx_initial;
        {
            Verrou verrou;
            EXPECT_EQ(verrouille_compte(NOM, verrou), Verrou::Prise::prise);
            // The next opening finishes a change whose journal was written.
            Reprend_journaux(NOM, regles_compte());
        }
        EXPECT_EQ(Lecture_entete(NOM, ctx), 0);
        return points;
    };
    const int points = lot(0);
    const std::string sans_arret = contenu_fichier(DISQUE);
    ASSERT_GT(points, 6);
    for (int rang = 1; rang <= points; ++rang) {
        SCOPED_TRACE("stopped at write point " + std::to_string(rang));
        recommence();
        fs::remove_all("compte/sauvegardes");
        sauvegardes_nouvelle_execution();
        lot(rang);
        lot(0);
        EXPECT_EQ(contenu_fichier(DISQUE), sans_arret);
        EXPECT_EQ(texte(ctx.solde_banque), "2313.50");
    }
}

const TDate DECEMBRE(20, 12, 2026);

// November's card entries not marked, against one total of the card on the December statement.
const std::vector<Operation> CARTE_DIFFEREE = {
    {TDate(3, 11, 2026), TYPE_CB, 0, "CB BOULANGERIE", TMontant(-10, 0), "ALIM", NON_MARQUEE},
    {TDate(12, 11, 2026), TYPE_CB, 0, "CB LIBRAIRIE", TMontant(-20, -50), "DIVERS", NON_MARQUEE},
    {TDate(15, 11, 2026), TYPE_CB, 0, "CB GARAGE", TMontant(-99, 0), "DIVERS", TDate(30, 11, 2026)},
    {TDate(20, 11, 2026), TYPE_PREL, 0, "EDF", TMontant(-1, 0), "ENERGIE", NON_MARQUEE},
    {TDate(28, 11, 2026), TYPE_CB, 0, "CB PHARMACIE", TMontant(-5, -25), "SANTE", NON_MARQUEE},
    {TDate(2, 12, 2026), TYPE_CB, 0, "CB CARREFOUR", TMontant(-7, 0), "ALIM", NON_MARQUEE},
};

// The total of November's unmarked card entries, on two lines; O marks them all on its date.
TEST_F(Rapprochement, ADeferredCardDebitMarksTheMonthsCardEntries) {
    ecrit_compte(CARTE_DIFFEREE);
    ecrit_fichier("carte.qif", "!Type:Bank\nD05/12/2026\nT-35,75\nPRELEVE CARTE\n^\n");
    nomme("carte.qif");
    EXPECT_FALSE(lance());
    EXPECT_EQ(console.ligne_nette(18),
              "D\x82"
              "bit diff\x82r\x82 : 3 op\x82rations CB. du 01/11 au 30/11 = -35.75");
    EXPECT_EQ(console.ligne_nette(19), "Les marquer (O/N) " + FLECHE + "O");

    nomme("carte.qif");
    console.touche(key::enter);
    ASSERT_TRUE(lance()) << console.capture();
    EXPECT_EQ(console.ligne_nette(17), bilan(1, 0, 0, 0));
    std::vector<std::string> m;
    for (int n = 1; n <= 6; ++n)
        m.push_back(marquage(n));
    EXPECT_EQ(m, (std::vector<std::string>{"05/12/2026", "05/12/2026", "30/11/2026", "-",
                                           "05/12/2026", "-"}));
    EXPECT_EQ(texte(entete().solde_banque), texte(ctx_initial.solde_banque - TMontant(35, 75)));
    rien_de_nouveau("carte.qif", 1);
}

// A deferred debit stopped at each write point of its markings, then the account opened again
// and the statement once more: every card entry marked once, the line then passed for good.
TEST_F(Rapprochement, ADeferredDebitOnceWhateverWritePointItStopsAt) {
    ecrit_compte(CARTE_DIFFEREE);
    ecrit_fichier("carte.qif", "!Type:Bank\nD05/12/2026\nT-35,75\nPRELEVE CARTE\n^\n");
    const auto marque = [this](int rang) {
        nomme("carte.qif");
        console.touche(key::enter);
        simule_panne_ecriture(rang, true);
        EXPECT_TRUE(lance()) << console.capture();
        const int points = points_ecriture();
        simule_panne_ecriture(0, false);
        while (console.touches_restantes() > 0)
            getkey();
        ctx = ctx_initial;
        {
            Verrou verrou;
            EXPECT_EQ(verrouille_compte(NOM, verrou), Verrou::Prise::prise);
            // The next opening finishes a change whose journal was written.
            Reprend_journaux(NOM, regles_compte());
        }
        EXPECT_EQ(Lecture_entete(NOM, ctx), 0);
        return points;
    };
    const int points = marque(0);
    const std::string sans_arret = contenu_fichier(DISQUE);
    ASSERT_GT(points, 4);
    int offerts = 0;
    for (int rang = 1; rang <= points; ++rang) {
        SCOPED_TRACE("stopped at write point " + std::to_string(rang));
        recommence();
        fs::remove_all("compte/sauvegardes");
        sauvegardes_nouvelle_execution();
        marque(rang);
        nomme("carte.qif");
        try {
            rapprochement(&ctx);
        } catch (const FinDuScript&) {
            // Offered again: the card entries left, marked now.
            ++offerts;
            marque(0);
        }
        EXPECT_EQ(contenu_fichier(DISQUE), sans_arret);
        rien_de_nouveau("carte.qif", 1);
    }
    EXPECT_GT(offerts, 0) << "a stop between the markings offers the line again";

    // The line is written in the journal of its markings: whole, never a first phase of it.
    EXPECT_EQ(contenu_fichier(COMPAGNON).find('\t'), std::string::npos);
    rien_de_nouveau("carte.qif", 1);
}

// A card whose debits do not follow the calendar: the total is that of the card entries dated
// from the previous line of the same label up to the day before it.
TEST_F(Rapprochement, ADeferredDebitSinceThePreviousLineOfItsLabel) {
    ecrit_compte({
        {TDate(25, 11, 2026), TYPE_CB, 0, "CB LIBRAIRIE", TMontant(-10, 0), "DIVERS", NON_MARQUEE},
        {TDate(2, 12, 2026), TYPE_CB, 0, "CB BOULANGERIE", TMontant(-5, 0), "ALIM", NON_MARQUEE},
    });
    ecrit_fichier("carte.qif", "!Type:Bank\nD20/11/2026\nT-99,99\nPRELEVE CARTE\n^\n"
                               "D20/12/2026\nT-15,00\nPRELEVE CARTE\n^\n");
    nomme("carte.qif");
    console.touche(key::enter); // the first total, of no entries, not recorded
    EXPECT_FALSE(lance());
    EXPECT_EQ(console.ligne_nette(16), "Ligne 2/2 du relev\x82 : 20/12/2026  -15.00");
    EXPECT_EQ(console.ligne_nette(18),
              "D\x82"
              "bit diff\x82r\x82 : 2 op\x82rations CB. du 20/11 au 02/12 = -15.00");
}

// A total that no month of card entries makes, or one refused, is walked as any other line.
TEST_F(Rapprochement, ATotalThatMatchesNoMonthIsWalkedAsNow) {
    ecrit_compte(CARTE_DIFFEREE);
    ecrit_fichier("carte.qif", "!Type:Bank\nD05/12/2026\nT-30,75\nPRELEVE CARTE\n^\n");
    nomme("carte.qif");
    EXPECT_FALSE(lance());
    EXPECT_EQ(console.ligne_nette(18),
              "Aucune op\x82ration du compte ne correspond \x85 cette ligne");

    ecrit_fichier("carte.qif", "!Type:Bank\nD05/12/2026\nT-35,75\nPRELEVE CARTE\n^\n");
    nomme("carte.qif");
    reponse("N");
    EXPECT_FALSE(lance());
    EXPECT_EQ(console.ligne_nette(18),
              "Aucune op\x82ration du compte ne correspond \x85 cette ligne");
    EXPECT_EQ(contenu_fichier(DISQUE), compte_initial);
}

// The code of the longest rule the label holds is offered, before that of the latest entry
// begun the same way, and no rule is asked for; a rule of a removed code is never offered.
TEST_F(Rapprochement, TheCodeOfARuleIsOfferedForALineRecorded) {
    const auto code_offert = [this]() {
        nomme("decembre.ofx");
        console.touche(key::enter, 3);
        reponse("N");
        reponse("N");
        console.touche(key::enter); // the pharmacy's line not recorded
        reponse("O");
        EXPECT_FALSE(lance());
        return console.ligne_nette(20);
    };
    const std::string question = "Code compta. (9 Caracts. max.)" + FLECHE;
    EXPECT_EQ(code_offert(), question + "ALIM") << "the latest entry begun the same way";
    recommence();
    ecrit_fichier("regles.txt", "carrefour\tDIVERS\r\nCB  Carrefour\tSANTE\r\nCB\tLOYER\r\n");
    EXPECT_EQ(code_offert(), question + "SANTE");
    recommence();
    ecrit_fichier("regles.txt", "carrefour\tDIVERS\r\nCB CARREFOUR\tSUPPRIME\r\n");
    EXPECT_EQ(code_offert(), question + "DIVERS");

    recommence();
    nomme("decembre.ofx");
    console.touche(key::enter, 3);
    reponse("N");
    reponse("N");
    console.touche(key::enter);
    reponse("O");
    console.touche(key::enter);
    ASSERT_TRUE(lance()) << console.capture();
    EXPECT_STREQ(fiche(9).code, "DIVERS   ");
    EXPECT_EQ(contenu_fichier("regles.txt"), "carrefour\tDIVERS\r\nCB CARREFOUR\tSUPPRIME\r\n");
}

// A code no rule gave: "Retenir ce code pour ce libellé (O/N)", N offered; O keeps the label's
// words before its first number with the code, and the next such line is offered that code.
TEST_F(Rapprochement, ACodeTypedForALineIsKeptAsARuleOnO) {
    nomme("decembre.ofx");
    console.touche(key::enter, 3);
    reponse("N");
    reponse("N");
    console.touche(key::enter);
    reponse("O");
    reponse("SANTE");
    EXPECT_FALSE(lance());
    EXPECT_EQ(console.ligne_nette(21), "Retenir ce code pour ce libell\x82 (O/N) " + FLECHE + "N");

    recommence();
    nomme("decembre.ofx");
    console.touche(key::enter, 3);
    reponse("N");
    reponse("N");
    console.touche(key::enter);
    reponse("O");
    reponse("SANTE");
    reponse("O");
    ASSERT_TRUE(lance()) << console.capture();
    EXPECT_STREQ(fiche(9).code, "SANTE    ");
    EXPECT_EQ(contenu_fichier("regles.txt"), "CB CARREFOUR\tSANTE\r\n");
    EXPECT_EQ(fs::status("regles.txt").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

// A CSV header whose names tell no column: its columns asked by number once, kept in
// colonnes.txt beside the codes file; the next file of that layout is read with no question.
TEST_F(Rapprochement, TheColumnsOfAnUnknownCsvHeaderAreAskedOnce) {
    const std::string csv = "Jour;Texte;Somme\n01/12/2026;VIREMENT EMPLOYEUR;2100,00\n";
    ecrit_fichier("releve.csv", csv);
    nomme("releve.csv");
    EXPECT_FALSE(lance());
    EXPECT_EQ(console.ligne_nette(16),
              "Colonnes du relev\x82 CSV non reconnues : indiquez leurs num\x82ros");
    EXPECT_EQ(console.ligne_nette(17), "1 Jour  2 Texte  3 Somme");
    EXPECT_EQ(console.ligne_nette(20), "Colonne de la date : " + FLECHE.substr(0, 3));

    nomme("releve.csv");
    reponse("4");
    EXPECT_FALSE(lance());
    EXPECT_EQ(console.ligne_nette(21), "Num\x82ro de colonne incorrect");

    nomme("releve.csv");
    reponse("1");
    reponse("2");
    reponse("3");
    EXPECT_FALSE(lance());
    EXPECT_EQ(console.ligne_nette(16), "Ligne 1/1 du relev\x82 : 01/12/2026  2100.00");
    EXPECT_EQ(console.ligne_nette(17), "  VIREMENT EMPLOYEUR");
    EXPECT_EQ(contenu_fichier("colonnes.txt"), "1 2 3 0 0\tJour;Texte;Somme\r\n");

    ecrit_fichier("releve.csv", csv + "02/12/2026;CB X;-1,00\n");
    nomme("releve.csv");
    EXPECT_FALSE(lance());
    EXPECT_EQ(console.ligne_nette(16), "Ligne 1/2 du relev\x82 : 01/12/2026  2100.00");
}

// Two downloads that overlap, with two lines of the same date, amount and label: each line is
// offered once, the second download only what it adds.
TEST_F(Rapprochement, OverlappingCsvDownloadsOfferEachLineOnce) {
    const std::string entete = "Date;Libell\xe9;Montant\n";
    const std::string premier = entete + "10/12/2026;CB PHARMACIE;-12,00\n"
                                         "10/12/2026;CB PHARMACIE;-12,00\n";
    ecrit_fichier("premier.csv", premier);
    nomme("premier.csv");
    console.touche(key::enter, 2); // the entries of the 10th then of the 8th
    ASSERT_TRUE(lance()) << console.capture();
    EXPECT_EQ(console.ligne_nette(17), bilan(2, 0, 0, 0));
    EXPECT_EQ(marquage(6), "10/12/2026");
    EXPECT_EQ(marquage(7), "10/12/2026");

    ecrit_fichier("second.csv", premier + "12/12/2026;PRLV EDF;-80,00\n");
    nomme("second.csv");
    console.touche(key::enter);
    ASSERT_TRUE(lance()) << console.capture();
    EXPECT_EQ(console.ligne_nette(17), bilan(1, 0, 0, 2));
    EXPECT_EQ(marquage(8), "12/12/2026");
    rien_de_nouveau("second.csv", 3);
}

TEST(NomCompagnon, BesideTheAccountWithItsOwnExtension) {
    char nom[LONG_NOM + 1];
    ASSERT_EQ(nom_compagnon("compte\\ABC.cpt", nom), 0);
    EXPECT_STREQ(nom, "compte\\ABC.rap");
    ASSERT_EQ(nom_compagnon("ABC", nom), 0);
    EXPECT_STREQ(nom, "ABC.rap");
    EXPECT_EQ(nom_compagnon(std::string(78, 'x').c_str(), nom), -1);
}

} // namespace
