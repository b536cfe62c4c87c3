// OP. AUTO. driven key by key through the scripted console: the list, adding, changing and
// deleting records, Esc at every question; the ".aut" file checked byte by byte from its
// layout, then read by the update.
#include "auto_op.h"

#include "compte_auto.h"
#include "fichiers.h"
#include "montants_tapes.h"
#include "part1.h"
#include "questions.h"

#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace compte_auto;

// The order is that of the payment menu, because choisit_type turns the difference between two
// values into a number of Right keys; the values must stay 0 to 5 for its modulo 6.
enum Type { CHEQUE, CB, PREL, VIR, TIP, AUTRE };
// The values double as positions in the main menu: action presses Right that many times, and
// surligne returns an index that is compared with them.
enum Action { AJOUT, MODIFICATION, SUPPRESSION, RETOUR_MENU };
// The fields are numbered across the two rows of the field menu, four to a row: CREDIT is 4, the
// first of the second row, and RETOUR is 7, its last. The order has to follow the screen, since
// champ counts Right keys from it.
enum Champ { FREQUENCE, DATE, TYPE, OBJET, CREDIT, DEBIT, CODE, RETOUR };

const std::string FLECHE = "\xcd\xcd> ";
const std::string BARRE = "  No PROCHAINE  MOIS TYPE     OBJET                            "
                          "MONTANT CODE     ";

class Editeur : public CompteAuto {
  protected:
    // Ctrl-Del goes first so that the text replaces the value the question offers instead of being
    // mixed with it. With an empty text the question gets a bare Enter on a cleared field.
    void reponse(const std::string& texte) {
        console.touche(key::ctrl_del).tape(texte).touche(key::enter);
    }
    void date(const std::string& jour, const std::string& mois, const std::string& annee) {
        reponse(jour);
        reponse(mois);
        reponse(annee);
    }
    // The keys that move the payment menu from the type chosen last to `type` and take it.
    // The type chosen last is followed from one script to the next.
    void choisit_type(Type type) {
        // Keys are queued before the editor runs, so the position of the menu has to be known
        // while the script is being written. Mode_paiement is asked for it once; after that the
        // tracked value is enough, provided that the scripts are played in the order they are
        // built and reach each choice.
        if (type_suivi < 0) {
            Mode_Paiement ignore{};
            type_suivi = Mode_paiement(&ctx, ignore, 1, 0);
        }
        // The menu wraps, so moves go to the right only. Adding 6 keeps the left operand of % from
        // being negative: from PREL (2) to CB (1) gives (1 - 2 + 6) % 6 = 5 keys, and the same
        // type again gives none.
        console.touche(key::right, (type - type_suivi + 6) % 6).touche(key::enter);
        type_suivi = type;
    }
    // Counts from AJOUT, so it is valid where the highlight stands there: at the start of a run or
    // after an addition. After a modification the highlight is on MODIFICATION, and the scripts
    // below send a plain Enter instead.
    void action(Action a) { console.touche(key::right, a).touche(key::enter); }
    // Counts from FREQUENCE, where the field menu opens. Once a field has been handled the
    // highlight is on RETOUR MENU, so a second field has to be reached with explicit arrow keys.
    void champ(Champ c) { console.touche(key::right, c).touche(key::enter); }
    // A monthly rent of 650.00 from 31/01/2027, by direct debit, code LOYER.
    void ajout_loyer() {
        action(AJOUT);
        reponse("1");
        date("31", "1", "2027");
        choisit_type(PREL);
        reponse("Loyer");
        console.touche(key::enter); // DEBIT
        // The amount is typed without a sign; taking DEBIT is what makes it -650 in the record.
        reponse("650");
        // Typed in lower case on purpose: the record gets the code in capitals, padded to nine
        // characters.
        reponse("loyer");
    }
    // Meant for the main menu, where Esc makes the editor return. At a question the same key
    // merely abandons the operation under way.
    void quitte() { console.touche(key::esc); }

    // Negative until choisit_type has asked for the menu's position; afterwards a value of Type.
    int type_suivi = -1;

    // Runs the editor until the script runs out; false when it returned before.
    bool jusqu_a_la_derniere_touche() {
        try {
            // When the keys run out, the exception leaves from the question that was waiting for
            // one, so the screen still shows that question for the checks that follow. The next
            // call starts the editor afresh, with the file read again and the highlight back on
            // AJOUT.
            edite_op_auto(&ctx);
        } catch (const FinDuScript&) {
            return true;
        }
        return false;
    }
    // Both bounds are included. EXPECT rather than ASSERT lets one run report every line that is
    // not blank.
    void zone_vide(int premiere, int derniere) {
        for (int y = premiere; y <= derniere; ++y)
            EXPECT_EQ(console.ligne_nette(y), "") << "line " << y << "\n" << console.capture();
    }
    // The item of the menu drawn at columns x of line y that is highlighted.
    int surligne(const std::vector<int>& colonnes, int y) {
        // Stays -1 when no item is highlighted, which callers use to tell whether a menu is on the
        // screen. Just the first column of each item is looked at, so `colonnes` must hold the
        // columns where the items start.
        int trouve = -1;
        for (std::size_t i = 0; i < colonnes.size(); ++i)
            if (console.attribut(colonnes[i], y) == ATTR_SURBRILLANCE) {
                EXPECT_EQ(trouve, -1) << "two items highlighted";
                trouve = static_cast<int>(i);
            }
        return trouve;
    }
};

// The record that ajout_loyer should produce, so a scripted addition and a record written directly
// can be compared. The frequency is not set here: the list shows the default of 1.
Op loyer() {
    Op op;
    op.suivant = TDate(31, 1, 2027);
    // Holds the day the schedule aims for, separately from the next date. In a short month the
    // next date is brought back to the 28th, and this field is what lets the following month
    // return to the 31st.
    op.date_op = TDate(31, 1, 2027).Julian();
    op.type = TYPE_PREL;
    op.libelle = "Loyer";
    op.francs = -650;
    op.code = "LOYER    ";
    op.marquage = TDate(1, 1, 1970).Julian();
    return op;
}

// A credit with cents, the counterpart of loyer: francs and cents are separate fields and carry
// the same sign, so 2100 and 50 stand for 2100.50.
Op salaire() {
    Op op;
    op.suivant = TDate(28, 12, 2026);
    op.date_op = TDate(28, 12, 2026).Julian();
    op.type = TYPE_VIR;
    op.libelle = "Salaire";
    op.francs = 2100;
    op.centimes = 50;
    op.code = "SALAIRE  ";
    op.marquage = TDate(1, 1, 1970).Julian();
    return op;
}

TEST_F(Editeur, LaListeEtLeMenu) {
    ecrit_ops({loyer(), salaire()});

    ASSERT_TRUE(jusqu_a_la_derniere_touche());

    EXPECT_EQ(console.ligne(1), BARRE);
    for (int x = 1; x <= 80; ++x)
        ASSERT_EQ(console.attribut(x, 1), ATTR_SURBRILLANCE) << x;
    EXPECT_EQ(console.ligne_nette(2), "   1 31/01/2027    1 PREL.    Loyer                     "
                                      "       -650.00 LOYER");
    EXPECT_EQ(console.ligne_nette(3), "   2 28/12/2026    1 VIR.     Salaire                   "
                                      "       2100.50 SALAIRE");
    zone_vide(4, 13);
    EXPECT_EQ(console.ligne_nette(14), "Op\x82rations 1 \x85 2 sur 2");
    EXPECT_EQ(console.ligne_nette(16),
              "AJOUT               MODIFICATION        SUPPRESSION         RETOUR MENU");
    EXPECT_EQ(surligne({1, 21, 41, 61}, 16), AJOUT);
    // The highlight is twelve columns wide, the length of MODIFICATION, even on the shorter AJOUT;
    // column 13 is already normal.
    EXPECT_EQ(console.attribut(12, 16), ATTR_SURBRILLANCE);
    EXPECT_EQ(console.attribut(13, 16), ATTR_NORMAL);

    // Left from the first item wraps round to the last one.
    console.touche(key::left);
    ASSERT_TRUE(jusqu_a_la_derniere_touche());
    EXPECT_EQ(surligne({1, 21, 41, 61}, 16), RETOUR_MENU);
}

TEST_F(Editeur, SansFichierLaListeEstVideEtRienNEstEcrit) {
    quitte();
    EXPECT_FALSE(jusqu_a_la_derniere_touche());
    EXPECT_FALSE(fichier_existe(DISQUE_AUTO));

    // The script is empty here, so the run stops at the first key the menu waits for and leaves
    // the empty list on the screen.
    ASSERT_TRUE(jusqu_a_la_derniere_touche());
    EXPECT_EQ(console.ligne_nette(14), "Aucune op\x82ration automatique");
    zone_vide(2, 13);
}

TEST_F(Editeur, UnAjoutQuestionParQuestion) {
    action(AJOUT);
    ASSERT_TRUE(jusqu_a_la_derniere_touche());
    EXPECT_EQ(console.ligne_nette(17), "Fr\x82quence en mois (1 mensuelle, 3 trimestrielle, 12 "
                                       "annuelle) \xcd\xcd>");
    zone_vide(18, 21);

    action(AJOUT);
    reponse("0");
    ASSERT_TRUE(jusqu_a_la_derniere_touche());
    EXPECT_EQ(console.ligne_nette(21), "Fr\x82quence incorrecte : un nombre de mois de 1 \x85 999");

    action(AJOUT);
    reponse("1");
    ASSERT_TRUE(jusqu_a_la_derniere_touche());
    EXPECT_EQ(console.ligne_nette(16), "Date de la premi\x8are op\x82ration");
    EXPECT_EQ(console.ligne_nette(17), "Jour (2 caract. max.) " + FLECHE + "22")
        << "today is offered";

    action(AJOUT);
    reponse("1");
    date("31", "1", "2027");
    ASSERT_TRUE(jusqu_a_la_derniere_touche());
    EXPECT_EQ(console.ligne_nette(16), "Tous les 1 mois \x85 partir du 31/01/2027");
    EXPECT_EQ(console.ligne_nette(17), "Type de paiement");
    // The schedule's date is asked for with the ordinary day, month and year questions, and those
    // must not leave 31/01/2027 in the context as the working date.
    EXPECT_EQ(ctx.date_sys, TDate(10, 12, 2026)) << "the working date is not the schedule's";

    action(AJOUT);
    reponse("1");
    date("31", "1", "2027");
    choisit_type(PREL);
    reponse("Loyer");
    ASSERT_TRUE(jusqu_a_la_derniere_touche());
    EXPECT_EQ(console.ligne_nette(17), "PREL.");
    EXPECT_EQ(console.ligne_nette(18), "Objet (29 Caracts. max.)" + FLECHE + "Loyer");
    EXPECT_EQ(console.ligne_nette(19), "DEBIT     CREDIT");
    EXPECT_EQ(surligne({1, 11}, 19), 0);

    action(AJOUT);
    reponse("1");
    date("31", "1", "2027");
    // PREL was already taken in the previous script, so no Right key is sent this time, just
    // Enter. This holds although that addition was never finished.
    choisit_type(PREL);
    reponse("Loyer");
    console.touche(key::enter);
    reponse("650");
    reponse("XYZ");
    ASSERT_TRUE(jusqu_a_la_derniere_touche());
    EXPECT_EQ(console.ligne_nette(19), "D\x82"
                                       "bit " +
                                           FLECHE + "650");
    EXPECT_EQ(console.ligne_nette(21), "Code compta incorrect");
    // The code is the last question, so a refused code means that nothing has been written yet,
    // not even an empty file.
    EXPECT_FALSE(fichier_existe(DISQUE_AUTO));

    ajout_loyer();
    ASSERT_TRUE(jusqu_a_la_derniere_touche());
    zone_vide(17, 21);
    EXPECT_EQ(console.ligne_nette(2), "   1 31/01/2027    1 PREL.    Loyer                     "
                                      "       -650.00 LOYER");
    EXPECT_EQ(console.ligne_nette(14), "Op\x82rations 1 \x85 1 sur 1");
    EXPECT_EQ(surligne({1, 21, 41, 61}, 16), AJOUT) << "the menu is offered again";
}

// The bytes written are those of the layout, and the update reads them: a start after the
// rent fell due three times appends three entries.
TEST_F(Editeur, UnAjoutEcritLesOctetsQueLaMiseAJourLit) {
    ajout_loyer();
    action(AJOUT);
    reponse("12");
    date("5", "3", "2027");
    choisit_type(VIR);
    // No Ctrl-Del here: the label of a new record starts empty, and Backspace is tested on the
    // typed text itself.
    console.tape("Primes").touche(key::backspace).touche(key::enter); // "Prime", corrected
    console.touche(key::right).touche(key::enter);                    // CREDIT
    // The sign typed is dropped in favour of the column chosen, so -300.5 under CREDIT is stored
    // as 300 and 50. A single decimal counts as tenths: .5 is 50 cents, not 5.
    reponse("-300.5");
    reponse("salaire");
    quitte();
    EXPECT_FALSE(jusqu_a_la_derniere_touche());
    EXPECT_EQ(console.touches_restantes(), 0);

    const std::string o = contenu_fichier(DISQUE_AUTO);
    ASSERT_EQ(o.size(), 2 * TAILLE_OP);
    // The expected bytes are built field by field from literal widths, not through Op::octets, so
    // that a mistake shared by the editor and that helper would still show up.
    std::string attendu;
    for (const auto& [frequence, date, type, libelle, francs, centimes, code] :
         {std::make_tuple(1, TDate(31, 1, 2027), TYPE_PREL, "Loyer", -650, 0, "LOYER    "),
          std::make_tuple(12, TDate(5, 3, 2027), TYPE_VIR, "Prime", 300, 50, "SALAIRE  ")}) {
        pose(attendu, frequence, 2);
        pose(attendu, date.Julian(), 4); // next date
        pose(attendu, date.Julian(), 4); // the entry date holds the schedule's day
        pose(attendu, 0, 4);
        attendu.push_back(static_cast<char>(type));
        pose_texte(attendu, libelle, 30);
        pose(attendu, francs, 4);
        pose(attendu, centimes, 2);
        attendu.push_back(1);
        pose_texte(attendu, code, 10);
        pose(attendu, TDate(1, 1, 1970).Julian(), 4);
    }
    EXPECT_EQ(o, attendu);

    // On 1 April the rent has fallen due on 31/01, 28/02 and 31/03. February is cut to the 28th,
    // and March goes back to the 31st because the entry date kept that day. The yearly bonus falls
    // once, on 05/03, and takes its place by date.
    aujourdhui_fixe() = TDate(1, 4, 2027);
    EXPECT_EQ(Mise_A_Jour_Auto(&ctx), 1);
    EXPECT_EQ(dates_des_entrees(), (std::vector<TDate>{TDate(31, 1, 2027), TDate(28, 2, 2027),
                                                       TDate(5, 3, 2027), TDate(31, 3, 2027)}));
    EXPECT_EQ(+ctx.suivant, 5);
    // The balance is -1549.50 split in two parts that both carry the sign: -1549 francs and -50
    // cents. A reader of the cents alone must not expect them to be positive.
    EXPECT_EQ(+ctx.solde_reel.Francs, -1549); // 100 - 3 x 650 + 300.50
    EXPECT_EQ(+ctx.solde_reel.Centimes, -50);
}

// Each typed form of the table as the amount of a new rent: stored with its value, or
// refused under the message with nothing written.
TEST_F(Editeur, LesMontantsTapesAvecLeursSeparateurs) {
    for (const montants_tapes::Montant_tape& c : montants_tapes::CAS) {
        SCOPED_TRACE(c.tape);
        // The file is not reset between cases, so accepted amounts pile up in it; the count taken
        // here is what each case is measured against.
        const std::size_t avant = ops_du_fichier().size();
        action(AJOUT);
        reponse("1");
        date("31", "1", "2027");
        choisit_type(PREL);
        reponse("Loyer");
        console.touche(key::enter); // DEBIT
        reponse(c.tape);
        if (c.lisible) {
            reponse("loyer");
            quitte();
            EXPECT_FALSE(jusqu_a_la_derniere_touche());
            const std::vector<OpLue> ops = ops_du_fichier();
            ASSERT_EQ(ops.size(), avant + 1);
            // The rent is a debit whatever sign was typed, so the table's amount is compared by
            // its absolute value, then negated.
            const std::int64_t absolu = c.centimes < 0 ? -c.centimes : c.centimes;
            // Widened to 64 bits before multiplying: francs near the 32-bit limits would overflow
            // once turned into cents.
            EXPECT_EQ(std::int64_t{ops.back().francs} * 100 + ops.back().centimes, -absolu);
        } else {
            ASSERT_TRUE(jusqu_a_la_derniere_touche());
            EXPECT_EQ(console.ligne_nette(21), "Montant incorrect : deux d\x82"
                                               "cimales au plus, milliers par groupes de trois");
            EXPECT_EQ(ops_du_fichier().size(), avant);
        }
    }
}

TEST_F(Editeur, UneModificationChampParChamp) {
    struct Cas {
        const char* quoi;
        Champ champ;
        std::vector<std::string> reponses; // typed answers after the field is chosen
        Type type;                         // for TYPE
        // Applied to a copy of the starting record to get the expected one; fields it leaves alone
        // are thereby checked to be unchanged.
        std::function<void(Op&)> change;
    };
    const Cas cas[] = {
        {"frequence", FREQUENCE, {"3"}, CB, [](Op& op) { op.frequence = 3; }},
        {"frequence 999, the most", FREQUENCE, {"999"}, CB, [](Op& op) { op.frequence = 999; }},
        {"date",
         DATE,
         {"15", "2", "2027"},
         CB,
         [](Op& op) {
             // A new date moves both fields, so the schedule now aims for the 15th. Retyping the
             // date already there, as the next case does, must leave the entry date on the 31st.
             op.suivant = TDate(15, 2, 2027);
             op.date_op = TDate(15, 2, 2027).Julian();
         }},
        {"same date keeps the day", DATE, {"28", "2", "2027"}, CB, [](Op&) {}},
        {"type", TYPE, {}, TIP, [](Op& op) { op.type = TYPE_TIP; }},
        {"objet", OBJET, {"Loyer et charges"}, CB, [](Op& op) { op.libelle = "Loyer et charges"; }},
        {"objet left empty", OBJET, {""}, CB, [](Op&) {}},
        {"debit", DEBIT, {"700"}, CB, [](Op& op) { op.francs = -700; }},
        {"debit with a decimal comma",
         DEBIT,
         {"700,5"},
         CB,
         [](Op& op) {
             // Both parts take the minus sign of the debit: 700,5 becomes -700 and -50.
             op.francs = -700;
             op.centimes = -50;
         }},
        {"credit",
         CREDIT,
         {"-12.25"},
         CB,
         [](Op& op) {
             op.francs = 12;
             op.centimes = 25;
         }},
        {"credit that has no opposite, asked again",
         CREDIT,
         {"-2147483648.99", "5"},
         CB,
         [](Op& op) { op.francs = 5; }},
        {"debit at the lowest amount",
         DEBIT,
         {"-2147483648.99"},
         CB,
         [](Op& op) {
             // Written as a subtraction because 2147483648 does not fit in an int. A debit can
             // hold this value as it is, while a credit would need +2147483648, one more than the
             // largest 32-bit integer, and so is asked again.
             op.francs = -2147483647 - 1;
             op.centimes = -99;
         }},
        {"code", CODE, {"XYZ", "alim"}, CB, [](Op& op) { op.code = "ALIM     "; }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        Op clamped = loyer(); // on 28/02, keeping the 31st
        clamped.suivant = TDate(28, 2, 2027);
        // The salary comes first so that the change is made to record 2, and the final comparison
        // also shows that the neighbour's bytes did not move.
        ecrit_ops({salaire(), clamped});
        action(MODIFICATION);
        reponse("2");
        champ(c.champ);
        // Called for TYPE alone: for another field it would queue keys no menu reads and put
        // type_suivi out of step.
        if (c.champ == TYPE) choisit_type(c.type);
        // A second answer follows a refused one at the same question, as with XYZ then alim; for a
        // date the answers are the day, month and year.
        for (const std::string& r : c.reponses)
            reponse(r);
        // This Enter is what writes the file. Leaving the field menu with Esc would drop the
        // changes.
        console.touche(key::enter); // RETOUR MENU, highlighted after the field
        quitte();
        EXPECT_FALSE(jusqu_a_la_derniere_touche());
        EXPECT_EQ(console.touches_restantes(), 0);
        Op attendu = clamped;
        c.change(attendu);
        EXPECT_EQ(contenu_fichier(DISQUE_AUTO), salaire().octets() + attendu.octets());
    }
}

TEST_F(Editeur, LeMenuDesChampsEtLaValeurCourante) {
    ecrit_ops({loyer()});
    action(MODIFICATION);
    ASSERT_TRUE(jusqu_a_la_derniere_touche());
    EXPECT_EQ(console.ligne_nette(17),
              "N\xf8 de l'op\x82ration \x85 modifier (1 \x85 1) \xcd\xcd>");

    action(MODIFICATION);
    reponse("2");
    ASSERT_TRUE(jusqu_a_la_derniere_touche());
    EXPECT_EQ(console.ligne_nette(21), "Num\x82ro incorrect");

    action(MODIFICATION);
    reponse("1");
    ASSERT_TRUE(jusqu_a_la_derniere_touche());
    EXPECT_EQ(console.ligne_nette(16), "Que voulez-vous modifier ?");
    EXPECT_EQ(console.ligne_nette(17),
              "FREQUENCE           DATE SUIVANTE       TYPE DE PAIEMENT    OBJET");
    EXPECT_EQ(console.ligne_nette(18),
              "CREDIT              DEBIT               CODE COMPTA.        RETOUR MENU");
    EXPECT_EQ(surligne({1, 21, 41, 61}, 17), FREQUENCE);
    EXPECT_EQ(console.ligne_nette(20), console.ligne_nette(2)) << "the record, highlighted";
    EXPECT_EQ(console.attribut(1, 20), ATTR_SURBRILLANCE);

    action(MODIFICATION);
    reponse("1");
    // Down goes from FREQUENCE (0) to CREDIT (4) just below it, and Right then reaches DEBIT (5),
    // the field that champ would reach with five Right keys.
    console.touche(key::down).touche(key::right).touche(key::enter); // DEBIT
    ASSERT_TRUE(jusqu_a_la_derniere_touche());
    EXPECT_EQ(console.ligne_nette(16), "Modification de        -650.00");
    EXPECT_EQ(console.ligne_nette(18), "DEBIT            " + FLECHE + "       -650.00");

    action(MODIFICATION);
    reponse("1");
    champ(OBJET);
    reponse("Loyer 2027");
    ASSERT_TRUE(jusqu_a_la_derniere_touche());
    EXPECT_EQ(surligne({1, 21, 41, 61}, 18), 3) << "RETOUR MENU after a field";
    EXPECT_NE(console.ligne(20).find("Loyer 2027"), std::string::npos) << "the change shows";
    EXPECT_EQ(ops_du_fichier()[0].libelle, "Loyer") << "not written before RETOUR MENU";
}

TEST_F(Editeur, UneSuppression) {
    ecrit_ops({loyer(), salaire()});
    action(SUPPRESSION);
    reponse("1");
    ASSERT_TRUE(jusqu_a_la_derniere_touche());
    EXPECT_EQ(console.ligne_nette(17), "Supprimer cette op\x82ration (O/N) ?");
    EXPECT_EQ(console.attribut(1, 20), ATTR_SURBRILLANCE);
    EXPECT_NE(console.ligne(20).find("Loyer"), std::string::npos);

    action(SUPPRESSION);
    reponse("1");
    // The confirmation takes a single key, without Enter, and accepts the small letter as well as
    // the capital.
    console.tape("o");
    quitte();
    EXPECT_FALSE(jusqu_a_la_derniere_touche());
    EXPECT_EQ(contenu_fichier(DISQUE_AUTO), salaire().octets());

    action(SUPPRESSION);
    reponse("1");
    console.tape("O");
    ASSERT_TRUE(jusqu_a_la_derniere_touche());
    // Deleting the last record leaves no bytes behind, and the list goes back to its empty
    // message.
    EXPECT_EQ(contenu_fichier(DISQUE_AUTO), "");
    EXPECT_EQ(console.ligne_nette(14), "Aucune op\x82ration automatique");
    zone_vide(2, 13);
}

TEST_F(Editeur, EchapAChaqueQuestionNeChangeRien) {
    struct Cas {
        const char* quoi;
        // Kept as a function so that the keys are queued when the case is run. Built with the
        // table, all the scripts would be queued at once and type_suivi would run ahead of the
        // editor.
        std::function<void()> touches; // the keys before the Esc
        bool echap = true;             // false: the keys end with the answer
    };
    const Cas cas[] = {
        {"add: frequency", [this] { action(AJOUT); }},
        {"add: day",
         [this] {
             action(AJOUT);
             reponse("1");
         }},
        {"add: year",
         [this] {
             action(AJOUT);
             reponse("1");
             reponse("3");
             reponse("3");
         }},
        {"add: type",
         [this] {
             action(AJOUT);
             reponse("1");
             date("3", "3", "2027");
         }},
        {"add: label",
         [this] {
             action(AJOUT);
             reponse("1");
             date("3", "3", "2027");
             // The type is taken even though the addition is then abandoned, and the payment menu
             // remembers it; the following cases count on that when they choose CB without moving.
             choisit_type(CB);
         }},
        {"add: debit or credit",
         [this] {
             action(AJOUT);
             reponse("1");
             date("3", "3", "2027");
             choisit_type(CB);
             reponse("X");
         }},
        {"add: amount",
         [this] {
             action(AJOUT);
             reponse("1");
             date("3", "3", "2027");
             choisit_type(CB);
             reponse("X");
             console.touche(key::enter);
         }},
        {"add: code",
         [this] {
             action(AJOUT);
             reponse("1");
             date("3", "3", "2027");
             choisit_type(CB);
             reponse("X");
             console.touche(key::enter);
             reponse("5");
             reponse("XYZ");
         }},
        {"change: number", [this] { action(MODIFICATION); }},
        {"change: field menu after changes",
         [this] {
             action(MODIFICATION);
             reponse("1");
             champ(OBJET);
             reponse("AUTRE");
             // From RETOUR MENU, Right wraps to FREQUENCE. The final Esc comes at the field menu
             // after two accepted changes, and both must be lost.
             console.touche(key::right).touche(key::enter); // FREQUENCE
             reponse("6");
         }},
        {"change: frequency",
         [this] {
             action(MODIFICATION);
             reponse("1");
             champ(FREQUENCE);
             // Esc at a field's question goes back to the field menu with RETOUR MENU highlighted.
             // The rest of the script takes it, enters the modification again and stops at the
             // field menu, where the loop's own Esc is sent.
             console.touche(key::esc).touche(key::enter); // then RETOUR MENU
             console.touche(key::enter);                  // MODIFICATION again
             reponse("1");
         }},
        {"change: date",
         [this] {
             action(MODIFICATION);
             reponse("1");
             champ(DATE);
             reponse("4");
             console.touche(key::esc).touche(key::enter);
             console.touche(key::enter);
             reponse("1");
         }},
        {"change: type",
         [this] {
             action(MODIFICATION);
             reponse("1");
             champ(TYPE);
             console.touche(key::esc).touche(key::enter);
             console.touche(key::enter);
             reponse("1");
         }},
        {"change: amount and code",
         [this] {
             action(MODIFICATION);
             reponse("1");
             champ(DEBIT);
             console.touche(key::esc);
             // Esc at the amount has put the highlight on RETOUR MENU, so one Left reaches the
             // code.
             console.touche(key::left).touche(key::enter); // CODE COMPTA.
             reponse("XYZ");
             console.touche(key::esc).touche(key::enter);
             console.touche(key::enter);
             reponse("1");
         }},
        {"delete: number", [this] { action(SUPPRESSION); }},
        {"delete: confirmation",
         [this] {
             action(SUPPRESSION);
             reponse("1");
         }},
        {"delete: answered no",
         [this] {
             action(SUPPRESSION);
             reponse("1");
             console.tape("n");
         },
         false},
    };
    // Written once for the whole table: since no case may change the file, each one starts from
    // the same record.
    ecrit_ops({loyer()});
    const std::string avant = contenu_fichier(DISQUE_AUTO);
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        c.touches();
        if (c.echap) console.touche(key::esc); // at the question
        // True means that the editor is still waiting for a key: Esc at a question must go back
        // one level and not end the editor.
        ASSERT_TRUE(jusqu_a_la_derniere_touche());
        EXPECT_EQ(contenu_fichier(DISQUE_AUTO), avant);
        EXPECT_EQ(console.ligne_nette(2).substr(0, 20), "   1 31/01/2027    1");
        EXPECT_NE(surligne({1, 21, 41, 61}, 16), -1) << "back at the menu";
        zone_vide(17, 20);
    }
}

TEST_F(Editeur, EnPartantLesZonesSontRendues) {
    ecrit_ops({loyer()});
    // Leaving through the menu item ends the editor just as Esc does.
    console.touche(key::left).touche(key::enter); // RETOUR MENU
    EXPECT_FALSE(jusqu_a_la_derniere_touche());
    zone_vide(2, 21);
}

TEST_F(Editeur, UneEcritureImpossibleLaisseLeFichierEtLaListe) {
    ecrit_ops({loyer()});
    const std::string avant = contenu_fichier(DISQUE_AUTO);
    // The failure is set up before the run, and the questions are all answered properly, so it is
    // met when the finished record is saved.
    simule_panne_ecriture(1, true);
    ajout_loyer();
    ASSERT_TRUE(jusqu_a_la_derniere_touche());
    EXPECT_EQ(console.ligne_nette(21), "Erreur d'\x82"
                                       "criture : op\x82rations automatiques inchang\x82"
                                       "es");
    // The record that could not be saved must not stay in the list either, or the screen would
    // show an operation the file does not hold.
    EXPECT_EQ(console.ligne_nette(14), "Op\x82rations 1 \x85 1 sur 1");
    zone_vide(3, 13);
    EXPECT_EQ(contenu_fichier(DISQUE_AUTO), avant);
    EXPECT_FALSE(fichier_existe(std::string(DISQUE_AUTO) + ".tmp"));
}

// A file from elsewhere: its short last piece is not a record, and is gone once the editor
// writes the file; the other records keep their bytes.
TEST_F(Editeur, UnMorceauCourtNEstPasUneOperation) {
    Op autre = salaire();
    // Values the editor does not give to a new record: they must come through a rewrite as they
    // are, not be recomputed or reset.
    autre.date_op = 0;
    autre.marquage = 4242;
    ecrit_fichier(DISQUE_AUTO, loyer().octets() + autre.octets() + "abc");
    ASSERT_TRUE(jusqu_a_la_derniere_touche());
    EXPECT_EQ(console.ligne_nette(14), "Op\x82rations 1 \x85 2 sur 2");

    action(SUPPRESSION);
    reponse("1");
    console.tape("O");
    quitte();
    EXPECT_FALSE(jusqu_a_la_derniere_touche());
    // Deleting record 1 rewrites the file, which is when the three stray bytes disappear; the
    // record that stays is identical byte for byte.
    EXPECT_EQ(contenu_fichier(DISQUE_AUTO), autre.octets());
}

TEST_F(Editeur, PlusDeDouzeOperationsSeParcourentParPage) {
    std::vector<Op> ops;
    for (int i = 1; i <= 30; ++i) {
        Op op = loyer();
        op.libelle = "OP " + std::to_string(i);
        ops.push_back(op);
    }
    ecrit_ops(ops);
    ASSERT_TRUE(jusqu_a_la_derniere_touche());
    EXPECT_EQ(console.ligne_nette(14), "Op\x82rations 1 \x85 12 sur 30 (PgUp, PgDn)");

    // Thirty records make pages starting at 1, 13 and 25. Two keys reach the last page and the
    // third must have no effect.
    console.touche(key::pgdn, 3);
    ASSERT_TRUE(jusqu_a_la_derniere_touche());
    EXPECT_EQ(console.ligne_nette(14), "Op\x82rations 25 \x85 30 sur 30 (PgUp, PgDn)");
    EXPECT_EQ(console.texte(1, 2, 4), "  25");
    EXPECT_EQ(console.texte(1, 7, 4), "  30");
    zone_vide(8, 13);

    console.touche(key::end).touche(key::pgup);
    ASSERT_TRUE(jusqu_a_la_derniere_touche());
    EXPECT_EQ(console.texte(1, 2, 4), "  13");

    action(SUPPRESSION);
    // Record 29 is not on the first page, where each run begins; the list has to move to the page
    // starting at 25 so that the question is asked with the record in view.
    reponse("29");
    ASSERT_TRUE(jusqu_a_la_derniere_touche());
    EXPECT_EQ(console.texte(1, 2, 4), "  25") << "the record chosen is shown";
}

TEST_F(Editeur, UnNomDeFichierTropLongNeMontreQueLaRaison) {
    // An empty name is how the context says that the account has no usable file of automatic
    // operations.
    ctx.Nom_auto[0] = '\0';
    // One key dismisses the message and the editor returns at once, without showing its menu. The
    // run after it has no key, so it stops while the message is still on the screen.
    console.touche(key::enter);
    EXPECT_FALSE(jusqu_a_la_derniere_touche());
    EXPECT_EQ(console.touches_restantes(), 0);

    ASSERT_TRUE(jusqu_a_la_derniere_touche());
    EXPECT_EQ(console.ligne_nette(17), "Pas d'op\x82rations automatiques pour ce compte : nom de "
                                       "fichier trop long");
}

} // namespace
