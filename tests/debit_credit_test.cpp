// DEBIT and CREDIT driven key by key through the scripted console on a small account file;
// the screen is read where the questions stand and the stored entries byte by byte after.
#include "compte_base.h"
#include "console.h"
#include "fct_base.h"
#include "fichiers.h"
#include "montants_tapes.h"
#include "part1.h"
#include "questions.h"
#include "test_support.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace compte_base;

const std::string FLECHE_SEULE = "\xcd\xcd>"; // a field left empty, as ligne_nette shows it

// Fixture for DEBIT and CREDIT: each test starts from a file that holds its 93-byte header alone,
// with both balances at 100.00, so entry 1 is the first one a test records. Keys are queued first,
// then debit() or credit() reads them.
class OperationTest : public CompteBase {
  protected:
    // ouverture() runs to build the base's argument, before the base exists, so it has to be
    // static and touch no member.
    OperationTest() : CompteBase(ouverture()) {}

    // Makes `type` the type chosen last, as an earlier operation would have.
    void fixe_type(Type type) {
        // The menu keys are queued and consumed on the spot by Mode_paiement. A test therefore
        // calls this before it queues its own keys, which the menu would otherwise swallow. A
        // failed ASSERT here leaves only this helper, and the calling test goes on.
        choisit_type(type);
        Mode_Paiement ignore{};
        ASSERT_EQ(Mode_paiement(&ctx, ignore, 0, 0), type);
    }

  private:
    // The last cheque written is number 1234567.
    static Ouverture ouverture() {
        Ouverture o;
        o.num_chq = 1234567;
        return o;
    }
};

// Francs and centimes each carry the sign: -0.50 is 0 and -50, so a lost sign on a small debit
// shows only in the centimes. The unary plus hands EXPECT_EQ a promoted copy instead of a
// reference to the stored field.
void attend_montant(const TMontant& m, int francs, int centimes) {
    EXPECT_EQ(+m.Francs, francs);
    EXPECT_EQ(+m.Centimes, centimes);
    EXPECT_EQ(+m.Valid, 1);
}

// Each block replays the entry from the date with one more answer than the last. When the keys run
// out, the pending question throws FinDuScript and the screen can be read with that question
// standing. The replays also show that an entry cut short moves nothing, since 01234568 is offered
// each time.
TEST_F(OperationTest, DebitParChequeQuestionParQuestion) {
    date("5");
    choisit_type(CHEQUE);
    EXPECT_THROW(debit(&ctx), FinDuScript);
    EXPECT_EQ(console.ligne_nette(16), "DATE : 5/12/26");
    // The number offered is the last cheque plus one, padded with zeros to eight digits: 1234567
    // gives 01234568.
    EXPECT_EQ(console.ligne_nette(17), "N\xf8 de ch\x8aque " + FLECHE + "01234568");
    EXPECT_EQ(console.ligne_nette(18), "");

    date("5");
    choisit_type(CHEQUE);
    console.touche(key::enter);
    EXPECT_THROW(debit(&ctx), FinDuScript);
    // Once the number is accepted, the question on this row gives way to the number kept.
    EXPECT_EQ(console.ligne_nette(17), "Cheque : 01234568");
    EXPECT_EQ(console.ligne_nette(18), "Objet (29 Caracts. max.)" + FLECHE_SEULE);

    date("5");
    choisit_type(CHEQUE);
    console.touche(key::enter);
    reponse("LOYER");
    EXPECT_THROW(debit(&ctx), FinDuScript);
    // The literal is cut after \x82 because a hexadecimal escape takes every hex digit that
    // follows, and the b of "bit" is one.
    EXPECT_EQ(console.ligne_nette(19), "D\x82"
                                       "bit " +
                                           FLECHE_SEULE);

    date("5");
    choisit_type(CHEQUE);
    console.touche(key::enter);
    reponse("LOYER");
    reponse("50");
    EXPECT_THROW(debit(&ctx), FinDuScript);
    EXPECT_EQ(console.ligne_nette(20), "Code compta. (9 Caracts. max.)" + FLECHE_SEULE);
    // 93 bytes is the header alone: with four questions answered and the code still pending,
    // nothing has reached the file.
    EXPECT_EQ(contenu_fichier(DISQUE).size(), 93u);

    date("5");
    choisit_type(CHEQUE);
    console.touche(key::enter);
    reponse("LOYER");
    reponse("50");
    reponse("601");
    debit(&ctx);
    EXPECT_EQ(console.touches_restantes(), 0);
    zone_de_travail_vide();

    const Fiche f = fiche(1);
    EXPECT_EQ(f.Date_Op, TDate(5, 12, 2026));
    EXPECT_EQ(+f.mode_paiement.numero_chq, 1234568);
    // The stored byte is 0x80 for CHEQUE; further down CB is stored as 0x81 and VIR as 0x83.
    EXPECT_EQ(f.mode_paiement.type, 0x80);
    EXPECT_STREQ(f.libelle, "LOYER");
    attend_montant(f.montant, -50, 0);
    // The code is stored padded with spaces to nine characters, then a zero byte. The explicit
    // length of 10 brings that zero into the comparison, where a C string comparison would stop
    // before it.
    EXPECT_EQ(std::string(f.code, 10), std::string("601      \0", 10));
    // An entry just recorded carries 1/1/1970 as its marking date, and the bank balance checked
    // below stays at 100 while the real one falls to 50.
    EXPECT_EQ(f.Date_Marquage, TDate(1, 1, 1970));
    // One entry takes 60 bytes after the header: 93 + 60 = 153.
    EXPECT_EQ(contenu_fichier(DISQUE).size(), 153u);
    EXPECT_EQ(+ctx.suivant, 2);
    EXPECT_EQ(+ctx.num_chq, 1234568);
    attend_montant(ctx.solde_reel, 50, 0);
    attend_montant(ctx.solde_banque, 100, 0);
}

// The cheque number offered (01234568) is replaced by the number typed over it; a deleting
// key first edits it.
TEST_F(OperationTest, LeNumeroDeChequeOffertSeRemplaceOuSEdite) {
    // In the second case End keeps the offered text, Backspace makes it 0123456 and the 9 gives
    // 01234569. In the first, the seven digits stand alone, with nothing left of 01234568.
    const struct {
        const char* quoi;
        std::vector<int> touches; // then Enter
        std::int32_t cheque;
    } cas[] = {
        {"typed over", {'8', '4', '1', '2', '3', '0', '8'}, 8412308},
        {"Backspace first", {key::end, key::backspace, '9'}, 1234569},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.quoi);
        // Recording a cheque moves the last number, so it is set back for each case; otherwise the
        // second would be offered 8412309 instead of 01234568.
        ctx.num_chq = 1234567;
        // Taken before the call, this is the place the new entry will have: all entries here bear
        // the same date, and a new one goes after those of its date.
        const int numero = ctx.suivant;
        date("5");
        choisit_type(CHEQUE);
        for (int t : c.touches)
            console.touche(t);
        console.touche(key::enter);
        reponse("LOYER");
        reponse("50");
        reponse("601");
        debit(&ctx);
        EXPECT_EQ(console.touches_restantes(), 0);
        EXPECT_EQ(+fiche(numero).mode_paiement.numero_chq, c.cheque);
        EXPECT_EQ(+ctx.num_chq, c.cheque);
    }
}

TEST_F(OperationTest, SansNumeroPrecedentLeChampDuChequeSOuvreVide) {
    // With 0 as the last cheque there is nothing to count from, so 00000001 is not offered.
    ctx.num_chq = 0;
    date("5");
    choisit_type(CHEQUE);
    EXPECT_THROW(debit(&ctx), FinDuScript);
    EXPECT_EQ(console.ligne_nette(17), "N\xf8 de ch\x8aque " + FLECHE_SEULE);
}

// ctx.again holds how the operation was started: 0 asks the type, 1 keeps the last type but asks
// the cheque number, 2 also takes the next number without asking, as long as it has eight digits
// at most.
TEST_F(OperationTest, LeNumeroDuChequeSelonLaToucheQuiAChoisiLeDebit) {
    struct Cas {
        const char* nom;
        int again;
        std::int32_t num_chq;
        const char* reponse; // null: no number question; "": the default accepted
        std::int32_t cheque;
        std::int32_t num_chq_apres;
    };
    // Cheque 0 is recorded as 0 but leaves the last number at 1234567, so the next offer still
    // follows the real series. After 99999999 the next number would be 100000000, nine digits, so
    // even again = 2 asks and the script has to answer.
    const Cas cas[] = {
        {"Enter, default", 0, 1234567, "", 1234568, 1234568},
        {"Enter, typed", 0, 1234567, "42", 42, 42},
        {"Ctrl+A, no previous", 1, 0, "42", 42, 42},
        {"Ctrl+R", 2, 1234567, nullptr, 1234568, 1234568},
        {"cheque 0", 0, 1234567, "0", 0, 1234567},
        {"Ctrl+R, the last 8-digit number", 2, 99999998, nullptr, 99999999, 99999999},
        {"Ctrl+R after 99999999", 2, 99999999, "1", 1, 1},
        {"Enter after 99999999", 0, 99999999, "100", 100, 100},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        ctx.again = static_cast<std::int16_t>(c.again);
        ctx.num_chq = c.num_chq;
        // This comes before date() because Mode_paiement reads the queue at once and would
        // otherwise take the date's keys.
        if (c.again != 0) fixe_type(CHEQUE);
        const int numero = ctx.suivant;
        date("5");
        if (c.again == 0) choisit_type(CHEQUE);
        if (c.reponse != nullptr && c.reponse[0] == '\0') console.touche(key::enter);
        if (c.reponse != nullptr && c.reponse[0] != '\0') reponse(c.reponse);
        reponse("LOYER");
        reponse("50");
        reponse("601");
        debit(&ctx);
        EXPECT_EQ(console.touches_restantes(), 0);
        EXPECT_EQ(+ctx.suivant, numero + 1);
        EXPECT_EQ(+fiche(numero).mode_paiement.numero_chq, c.cheque);
        EXPECT_EQ(fiche(numero).mode_paiement.type, 0x80);
        EXPECT_EQ(+ctx.num_chq, c.num_chq_apres);
    }
}

// An answer with letters, or a sign, is no cheque number: asked again, never taken as a cheque
// numbered 0 or below it.
TEST_F(OperationTest, UnNumeroDeChequeAvecDesLettresEstRedemande) {
    struct Cas {
        const char* refuse;
        const char* accepte;
        std::int32_t cheque;
    };
    // Spaces around the digits are accepted, as in " 43 ", but spaces alone are refused and do not
    // count as taking the number offered. A plain 0 is a valid answer.
    const Cas cas[] = {{"CHEQUE", "42", 42}, {"12AB", " 43 ", 43}, {"  ", "0", 0}, {"A1", "7", 7},
                       {"-5", "5", 5},       {"+6", "6", 6},       {" -", "8", 8}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.refuse);
        const int numero = ctx.suivant;
        const std::int32_t num_chq = ctx.num_chq;
        date("5");
        choisit_type(CHEQUE);
        reponse(c.refuse);
        // The first pass stops at the question asked again, so the message can be read. It records
        // nothing, which lets the second pass give the same refused answer and then a good one, in
        // the same place.
        EXPECT_THROW(debit(&ctx), FinDuScript);
        EXPECT_EQ(console.ligne_nette(18),
                  "Num\x82ro de ch\x8aque incorrect : des chiffres seulement");
        // Only the prompt and its arrow are compared, not what the field holds after the refusal.
        EXPECT_EQ(console.texte(1, 17, 17), "N\xf8 de ch\x8aque " + FLECHE);
        EXPECT_EQ(+ctx.suivant, numero);

        date("5");
        choisit_type(CHEQUE);
        reponse(c.refuse);
        reponse(c.accepte);
        reponse("LOYER");
        reponse("50");
        reponse("601");
        debit(&ctx);
        EXPECT_EQ(console.touches_restantes(), 0);
        EXPECT_EQ(+fiche(numero).mode_paiement.numero_chq, c.cheque);
        // A cheque 0 keeps the previous number: the third case starts with 43, left by the second,
        // and ends with 43.
        EXPECT_EQ(+ctx.num_chq, c.cheque != 0 ? c.cheque : num_chq);
    }
}

TEST_F(OperationTest, CtrlRPrendLeChequeSuivantSansQuestion) {
    fixe_type(CHEQUE);
    ctx.again = 2;
    date("5");
    EXPECT_THROW(debit(&ctx), FinDuScript);
    // The only answer queued is the date, so reaching the label question proves that neither the
    // type nor the number was asked.
    EXPECT_EQ(console.ligne_nette(17), "Cheque : 01234568");
    EXPECT_EQ(console.ligne_nette(18), "Objet (29 Caracts. max.)" + FLECHE_SEULE);
}

// A number of 9 digits fits neither the field nor the TYPE column: after 99999999, Ctrl+R
// asks the number, in a field that opens empty.
TEST_F(OperationTest, CtrlRApres99999999DemandeLeNumero) {
    fixe_type(CHEQUE);
    ctx.again = 2;
    ctx.num_chq = 99999999;
    date("5");
    EXPECT_THROW(debit(&ctx), FinDuScript);
    EXPECT_EQ(console.ligne_nette(17), "N\xf8 de ch\x8aque " + FLECHE_SEULE);
    EXPECT_EQ(+ctx.num_chq, 99999999);
    EXPECT_EQ(contenu_fichier(DISQUE).size(), 93u);
}

// A cheque received is not from the account's own series: the type is shown where a debit would
// ask for the number, the entry stores number 0, and the last cheque written does not move.
TEST_F(OperationTest, UnCreditParChequeNAPasDeNumero) {
    date("5");
    choisit_type(CHEQUE);
    EXPECT_THROW(credit(&ctx), FinDuScript);
    EXPECT_EQ(console.texte(1, 17, 9), "CHEQUE   ");
    EXPECT_EQ(console.ligne_nette(18), "Objet (29 Caracts. max.)" + FLECHE_SEULE);

    date("5");
    choisit_type(CHEQUE);
    reponse("SALAIRE");
    reponse("1500");
    EXPECT_THROW(credit(&ctx), FinDuScript);
    EXPECT_EQ(console.ligne_nette(19), "Cr\x82"
                                       "dit " +
                                           FLECHE + "1500");

    date("5");
    choisit_type(CHEQUE);
    reponse("SALAIRE");
    reponse("1500");
    reponse("ALIM");
    credit(&ctx);
    EXPECT_EQ(console.touches_restantes(), 0);
    const Fiche f = fiche(1);
    EXPECT_EQ(+f.mode_paiement.numero_chq, 0);
    EXPECT_EQ(f.mode_paiement.type, 0x80);
    attend_montant(f.montant, 1500, 0);
    EXPECT_EQ(+ctx.num_chq, 1234567);
    attend_montant(ctx.solde_reel, 1600, 0);
}

// A debit whose label is "annule" in any case, its last letter plain or accented (\x82 or \x90),
// is a cancelled cheque. It is recorded at once, with no amount or code asked, as ANNULE with
// amount 0. The cheque number is still used up, here 71 to 76.
TEST_F(OperationTest, UnDebitAnnuleQuelleQueSoitLaCasse) {
    const char* libelles[] = {"annule", "ANNULE", "AnNuLe", "annul\x82", "ANNUL\x90", "Annul\x90"};
    std::int32_t cheque = 70;
    for (const char* libelle : libelles) {
        SCOPED_TRACE(libelle);
        const int numero = ctx.suivant;
        date("5");
        choisit_type(CHEQUE);
        reponse(std::to_string(++cheque));
        reponse(libelle);
        debit(&ctx);
        EXPECT_EQ(console.touches_restantes(), 0);
        const Fiche f = fiche(numero);
        EXPECT_STREQ(f.libelle, "ANNULE");
        attend_montant(f.montant, 0, 0);
        EXPECT_EQ(std::string(f.code, 10), std::string("ANNULE   \0", 10));
        EXPECT_EQ(f.Date_Marquage, TDate(1, 1, 1970));
        EXPECT_EQ(+f.mode_paiement.numero_chq, cheque);
        EXPECT_EQ(+ctx.num_chq, cheque);
        attend_montant(ctx.solde_reel, 100, 0);
    }

    // The rule holds for debits only. The same word on a credit stays an ordinary label, in the
    // case typed, and the amount and the code are asked. The loop recorded six entries of the same
    // date, so this one is number 7.
    date("5");
    choisit_type(CB);
    reponse("annule");
    reponse("5");
    reponse("601");
    credit(&ctx);
    EXPECT_EQ(console.touches_restantes(), 0);
    EXPECT_STREQ(fiche(7).libelle, "annule");
    attend_montant(fiche(7).montant, 5, 0);
}

TEST_F(OperationTest, UnCodeInconnuEstRefuseEtRedemande) {
    date("5");
    choisit_type(CB);
    reponse("COURSES");
    reponse("20");
    reponse("XYZ");
    // The refused code is asked again in an empty field on its own row, with the message below.
    // That the next run records entry 1 shows this one stored nothing.
    EXPECT_THROW(debit(&ctx), FinDuScript);
    EXPECT_EQ(console.ligne_nette(21), "Code compta incorrect");
    EXPECT_EQ(console.ligne_nette(20), "Code compta. (9 Caracts. max.)" + FLECHE_SEULE);

    date("5");
    choisit_type(CB);
    reponse("COURSES");
    reponse("20");
    reponse("XYZ");
    reponse("alim");
    debit(&ctx);
    EXPECT_EQ(console.touches_restantes(), 0);
    // A code typed in lower case is found and stored in its own form, capitals padded to nine
    // characters.
    EXPECT_EQ(std::string(fiche(1).code, 10), std::string("ALIM     \0", 10));
    EXPECT_EQ(fiche(1).mode_paiement.type, 0x81);
    zone_de_travail_vide();
}

// A rule whose text the label holds offers its code; a rule of a removed code offers nothing.
TEST_F(OperationTest, LeCodeDUneRegleEstProposeApresLObjet) {
    // Each rule is a text, a tab and a code. The text is found whatever the case or accents of the
    // label: "supermarche" matches "Supermarch\x82" in the middle of the first one.
    ecrit_fichier("regles.txt", "supermarche\tALIM\r\npharmacie\t602\r\n");
    date("5");
    choisit_type(CB);
    reponse("CB Supermarch\x82 du centre");
    reponse("20");
    // Enter alone takes the code offered; the stored ALIM can only come from the rule.
    console.touche(key::enter);
    debit(&ctx);
    EXPECT_EQ(console.touches_restantes(), 0);
    EXPECT_EQ(std::string(fiche(1).code, 10), std::string("ALIM     \0", 10));

    date("5");
    choisit_type(CB);
    reponse("PHARMACIE");
    reponse("20");
    EXPECT_THROW(debit(&ctx), FinDuScript);
    EXPECT_EQ(console.ligne_nette(20), "Code compta. (9 Caracts. max.)" + FLECHE_SEULE);
}

TEST_F(OperationTest, UnDebitEstNegatifEtUnCreditPositifQuelQueSoitLeSigneTape) {
    struct Cas {
        bool debit;
        const char* tape;
        int francs;
        int centimes;
    };
    // The side of the operation sets the sign and the typed one is dropped: 50 and -50 both debit
    // 50.00. One decimal digit counts tenths, so -0.5 is 50 centimes, and a separator with nothing
    // after it, as in "7,", adds none.
    const Cas cas[] = {
        {true, "50", -50, 0},
        {true, "-50", -50, 0},
        {true, "0", 0, 0},
        {true, "-0.5", 0, -50},
        {false, "-12.5", 12, 50},
        {false, "12.5", 12, 50},
        {false, "0", 0, 0},
        {false, "-.5", 0, 50},
        // A decimal comma is read as the point.
        {true, "12,50", -12, -50},
        {false, "-0,5", 0, 50},
        {false, "7,", 7, 0},
    };
    // With the type fixed and again at 1, each case needs just four answers: date, label, amount,
    // code.
    fixe_type(CB);
    ctx.again = 1;
    // A running total kept beside the account's own, so that each entry is checked to move the
    // real balance by its signed amount. The cases add up to -80.00 and take it from 100.00 to
    // 20.00.
    TMontant solde = ctx.solde_reel;
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::string(c.debit ? "debit " : "credit ") + c.tape);
        const int numero = ctx.suivant;
        date("5");
        reponse("X");
        reponse(c.tape);
        reponse("601");
        if (c.debit)
            debit(&ctx);
        else
            credit(&ctx);
        EXPECT_EQ(console.touches_restantes(), 0);
        attend_montant(fiche(numero).montant, c.francs, c.centimes);
        solde += TMontant(c.francs, static_cast<std::int16_t>(c.centimes));
        EXPECT_EQ(+ctx.solde_reel.Francs, solde.Francs);
        EXPECT_EQ(+ctx.solde_reel.Centimes, solde.Centimes);
    }
}

TEST_F(OperationTest, UnMontantIllisibleEstRedemande) {
    struct Cas {
        bool debit;
        const char* illisible;
        const char* lisible;
        int francs;
        int centimes;
    };
    // A comma is read as the point only in a text without one, and only the first.
    const Cas cas[] = {{true, "12,5,0", "12.50", -12, -50},
                       {false, "12x", "3", 3, 0},
                       {false, "1,2.5", "4", 4, 0}};
    fixe_type(CB);
    ctx.again = 1;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.illisible);
        const int numero = ctx.suivant;
        date("5");
        reponse("X");
        reponse(c.illisible);
        EXPECT_THROW(c.debit ? debit(&ctx) : credit(&ctx), FinDuScript);
        EXPECT_EQ(console.ligne_nette(21), "Montant incorrect : deux d\x82"
                                           "cimales au plus, milliers par groupes de trois");
        // The refused text is not offered again: the field reopens empty, and the code question
        // has not been reached.
        EXPECT_EQ(console.ligne_nette(19), std::string(c.debit ? "D\x82"
                                                                 "bit "
                                                               : "Cr\x82"
                                                                 "dit ") +
                                               FLECHE_SEULE);
        EXPECT_EQ(console.ligne_nette(20), "");
        EXPECT_EQ(+ctx.suivant, numero);

        date("5");
        reponse("X");
        reponse(c.illisible);
        reponse(c.lisible);
        reponse("601");
        if (c.debit)
            debit(&ctx);
        else
            credit(&ctx);
        EXPECT_EQ(console.touches_restantes(), 0);
        EXPECT_EQ(+ctx.suivant, numero + 1);
        attend_montant(fiche(numero).montant, c.francs, c.centimes);
    }
    // Only the accepted amounts count: 100 - 12.50 + 3 + 4 = 94.50.
    attend_montant(ctx.solde_reel, 94, 50);
}

// Each typed form of the table through a debit and a credit: recorded with the sign of the
// side, or refused under the message and asked again.
TEST_F(OperationTest, LesMontantsTapesAvecLeursSeparateurs) {
    fixe_type(CB);
    ctx.again = 1;
    for (const bool debit_tape : {true, false}) {
        for (const montants_tapes::Montant_tape& c : montants_tapes::CAS) {
            SCOPED_TRACE(std::string(debit_tape ? "debit " : "credit ") + c.tape);
            const int numero = ctx.suivant;
            date("5");
            reponse("X");
            reponse(c.tape);
            if (c.lisible) {
                reponse("601");
                debit_tape ? debit(&ctx) : credit(&ctx);
                EXPECT_EQ(console.touches_restantes(), 0);
                const TMontant m = fiche(numero).montant;
                // The amount is compared in centimes, in 64 bits because 2147483647 francs times
                // 100 overflows 32.
                const std::int64_t lu = std::int64_t{m.Francs} * 100 + m.Centimes;
                const std::int64_t absolu = c.centimes < 0 ? -c.centimes : c.centimes;
                EXPECT_EQ(lu, debit_tape ? -absolu : absolu);
            } else {
                EXPECT_THROW(debit_tape ? debit(&ctx) : credit(&ctx), FinDuScript);
                EXPECT_EQ(console.ligne_nette(21),
                          "Montant incorrect : deux d\x82"
                          "cimales au plus, milliers par groupes de trois");
                EXPECT_EQ(+ctx.suivant, numero);
                eff_esp_trav();
            }
        }
    }
}

// The real balance is the opening balance plus every entry: an amount that would take it
// past what an amount can hold is refused and asked again, never cut silently.
TEST_F(OperationTest, UnMontantQuiFeraitDeborderLeSoldeEstRedemande) {
    const std::string refus = "Montant refus\x82 : le solde r\x82"
                              "el d\x82passerait sa limite";
    fixe_type(CB);
    ctx.again = 1;
    date("5");
    reponse("X");
    reponse("123456789.99");
    reponse("601");
    debit(&ctx);
    // 100 - 123456789.99 = -123456689.99, the starting point of the limits tried below.
    attend_montant(ctx.solde_reel, -123456689, -99);

    date("5");
    reponse("X");
    // The amount itself is one an entry can hold; it is the balance, at -2270940336.99, that could
    // not be.
    reponse("2147483647");
    EXPECT_THROW(debit(&ctx), FinDuScript);
    EXPECT_EQ(console.ligne_nette(21), refus);
    EXPECT_EQ(console.ligne_nette(19), "D\x82"
                                       "bit " +
                                           FLECHE_SEULE);
    EXPECT_EQ(+ctx.suivant, 2);

    date("5");
    reponse("X");
    reponse("2147483647");
    reponse("2024026957.99"); // the balance reaches -2147483647.98 exactly
    // The second amount is accepted and the keys run out at the code question. Nothing is
    // recorded, so the next run starts from the same balance.
    EXPECT_THROW(debit(&ctx), FinDuScript);
    EXPECT_EQ(console.ligne_nette(21), "") << "the refusal goes once an amount is taken";
    EXPECT_EQ(console.ligne_nette(20), "Code compta. (9 Caracts. max.)" + FLECHE_SEULE);

    date("5");
    reponse("X");
    // This one would bring the balance to -2147483649.00 and is refused; the next, 1.02 less, is
    // taken.
    reponse("2024026959.01");
    reponse("2024026957.99");
    reponse("601");
    debit(&ctx);
    EXPECT_EQ(console.touches_restantes(), 0);
    attend_montant(ctx.solde_reel, -2147483647, -98);
    attend_montant(fiche(2).montant, -2024026957, -99);

    // Up to the largest balance by credits, and not a centime more.
    ctx.solde_reel = TMontant(2147483600, 0);
    date("5");
    reponse("X");
    // 2147483600 + 48 would be 2147483648, one franc too many, while 47.99 lands on 2147483647.99,
    // the largest balance. From there even 0.01 is refused.
    reponse("48");
    reponse("47.99");
    reponse("601");
    credit(&ctx);
    EXPECT_EQ(console.touches_restantes(), 0);
    attend_montant(ctx.solde_reel, 2147483647, 99);
    date("5");
    reponse("X");
    reponse("0.01");
    EXPECT_THROW(credit(&ctx), FinDuScript);
    EXPECT_EQ(console.ligne_nette(21), refus);
    EXPECT_EQ(+ctx.suivant, 4);
}

// Francs that no amount can hold are said to be too many, not a bad character; so is a credit
// of -2147483648, whose positive value does not fit.
TEST_F(OperationTest, UnMontantTropGrandEstAnnonceCommeTel) {
    struct Cas {
        bool debit;
        const char* tape;
    };
    // A 32-bit count of francs runs from -2147483648 to 2147483647. The test on size applies to
    // the text as typed, sign included, and for a credit also to the value once made positive.
    const Cas cas[] = {{true, "2147483648"},
                       {true, "-2147483649"},
                       {false, "99999999999999"},
                       {false, "-2147483648"},
                       {true, "+2147483648.5"}};
    fixe_type(CB);
    ctx.again = 1;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.tape);
        date("5");
        reponse("X");
        reponse(c.tape);
        EXPECT_THROW(c.debit ? debit(&ctx) : credit(&ctx), FinDuScript);
        EXPECT_EQ(console.ligne_nette(21), "Montant trop grand : 2147483647.99 au plus");
        EXPECT_EQ(+ctx.suivant, 1);
    }
    // A debit of -2147483648 needs no change of sign: it is taken.
    date("5");
    reponse("X");
    reponse("-2147483648");
    reponse("601");
    debit(&ctx);
    EXPECT_EQ(console.touches_restantes(), 0);
    // 100 - 2147483648 = -2147483548, which still fits.
    attend_montant(ctx.solde_reel, -2147483548, 0);
}

// The new entry goes after those of its own date and before later ones: it becomes number 3,
// behind CINQ, and NEUF moves from 3 to 4.
TEST_F(OperationTest, LaNouvelleOperationPrendSaPlaceDansLOrdreDesDates) {
    ajoute(TDate(3, 12, 2026), "TROIS");
    ajoute(TDate(5, 12, 2026), "CINQ");
    ajoute(TDate(9, 12, 2026), "NEUF");
    date("5");
    choisit_type(CB);
    reponse("NOUVEAU");
    reponse("7");
    reponse("601");
    debit(&ctx);
    EXPECT_EQ(+ctx.suivant, 5);
    EXPECT_STREQ(fiche(1).libelle, "TROIS");
    EXPECT_STREQ(fiche(2).libelle, "CINQ");
    EXPECT_STREQ(fiche(3).libelle, "NOUVEAU");
    EXPECT_STREQ(fiche(4).libelle, "NEUF");
}

// The transfer chosen in the credit serves both debits that follow, which are given no type keys.
// With a type other than cheque, again = 2 asks for no number, stores 0 and leaves the last cheque
// as it was.
TEST_F(OperationTest, LeTypeChoisiEstPartageEntreDebitEtCredit) {
    ctx.again = 0;
    date("5");
    choisit_type(VIR);
    reponse("VIREMENT RECU");
    reponse("300");
    reponse("601");
    credit(&ctx);

    for (int again : {1, 2}) {
        SCOPED_TRACE(again);
        ctx.again = static_cast<std::int16_t>(again);
        const int numero = ctx.suivant;
        date("6");
        reponse("VIREMENT EMIS");
        reponse("40");
        reponse("601");
        debit(&ctx);
        EXPECT_EQ(console.touches_restantes(), 0);
        EXPECT_EQ(fiche(numero).mode_paiement.type, 0x83);
        EXPECT_EQ(+fiche(numero).mode_paiement.numero_chq, 0);
        EXPECT_STREQ(fiche(numero).libelle, "VIREMENT EMIS");
    }
    EXPECT_EQ(+ctx.num_chq, 1234567);
}

TEST_F(OperationTest, UnLibelleAccentueEstStockeEnPage437) {
    date("5");
    choisit_type(CB);
    reponse("CAF\x82 D\x82J\x85");
    reponse("3.20");
    reponse("601");
    debit(&ctx);
    EXPECT_EQ(std::string(fiche(1).libelle), "CAF\x82 D\x82J\x85");
    // The label starts 9 bytes into the entry. Its bytes are read straight from the file, one per
    // accented letter, with the zero that ends them.
    EXPECT_EQ(contenu_fichier(DISQUE).substr(ENTETE + 9, 10),
              std::string("CAF\x82 D\x82J\x85\0", 10));
}

TEST_F(OperationTest, LeMenuDesTypesTourneAuxDeuxBouts) {
    // The menu opens on the type chosen last, so this puts the bar on the first entry, from which
    // Left must go round to the last.
    fixe_type(CHEQUE);
    date("5");
    console.touche(key::left);
    EXPECT_THROW(debit(&ctx), FinDuScript);
    EXPECT_EQ(console.ligne_nette(17), "Type de paiement");
    EXPECT_EQ(console.ligne_nette(18), "CHEQUE    CB.       PREL.     VIR.      TIP       AUTRE");
    // Entries start every ten columns and the bar covers eight: AUTRE, the sixth, is lit from
    // column 51 to 58, and everything before it must be normal.
    for (int x = 1; x <= 58; ++x)
        EXPECT_EQ(console.attribut(x, 18), x >= 51 ? ATTR_SURBRILLANCE : ATTR_NORMAL) << x;

    date("5");
    console.touche(key::right); // from AUTRE, where the Left above left it
    EXPECT_THROW(debit(&ctx), FinDuScript);
    EXPECT_EQ(console.attribut(1, 18), ATTR_SURBRILLANCE);
    EXPECT_EQ(console.attribut(8, 18), ATTR_SURBRILLANCE);
    EXPECT_EQ(console.attribut(51, 18), ATTR_NORMAL);
}

TEST_F(OperationTest, EchapAChaqueQuestionNeChangeRien) {
    struct Cas {
        const char* nom;
        int reponses; // questions answered before Esc
    };
    // The last case counts six answers because it includes XYZ, a refused code: Esc is pressed
    // when the code is asked a second time, after an error.
    const Cas cas[] = {{"date", 0},    {"type", 1},    {"cheque", 2},
                       {"libelle", 3}, {"montant", 4}, {"code", 6}};
    ajoute(TDate(1, 12, 2026), "AVANT");
    const std::string avant = contenu_fichier(DISQUE);
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const int a_poser = c.reponses;
        if (a_poser >= 1) date("5");
        if (a_poser >= 2) choisit_type(CHEQUE);
        if (a_poser >= 3) console.touche(key::enter);
        if (a_poser >= 4) reponse("X");
        if (a_poser >= 5) reponse("5");
        if (a_poser >= 6) reponse("XYZ");
        console.touche(key::esc);
        // Esc makes debit() return normally, with no exception. The number accepted on the way
        // must not have become the last cheque, even when Esc comes at the code.
        debit(&ctx);
        EXPECT_EQ(console.touches_restantes(), 0);
        EXPECT_EQ(contenu_fichier(DISQUE), avant);
        EXPECT_EQ(+ctx.suivant, 2);
        EXPECT_EQ(+ctx.num_chq, 1234567);
        attend_montant(ctx.solde_reel, 100, 0);
        zone_de_travail_vide();
    }
}

TEST_F(OperationTest, UneEcritureImpossibleNeChangeRienEtLeDit) {
    // The write fails only after all six questions are answered, so this covers the recording
    // step: the count, the last cheque (42 was typed) and the balance in memory must still agree
    // with the unchanged file.
    simule_fichier_protege(NOM);
    const std::string avant = contenu_fichier(DISQUE);
    date("5");
    choisit_type(CHEQUE);
    reponse("42");
    reponse("LOYER");
    reponse("50");
    reponse("601");
    debit(&ctx);
    EXPECT_EQ(console.touches_restantes(), 0);
    EXPECT_EQ(console.ligne_nette(16), "Op\x82ration non enregistr\x82"
                                       "e : \x82"
                                       "criture impossible dans le fichier");
    EXPECT_EQ(contenu_fichier(DISQUE), avant);
    EXPECT_EQ(+ctx.suivant, 1);
    EXPECT_EQ(+ctx.num_chq, 1234567);
    attend_montant(ctx.solde_reel, 100, 0);
}

TEST_F(OperationTest, UnFichierPleinRefuseToutDeSuite) {
    for (const bool est_debit : {true, false}) {
        SCOPED_TRACE(est_debit ? "debit" : "credit");
        // suivant is the number of the next entry, in 16 signed bits: at 32767 the file holds
        // 32766 entries and the count could not go up after another.
        ctx.suivant = 32767;
        ecrit_entete();
        const std::string avant = contenu_fichier(DISQUE);
        // No key is queued, so a question of any kind would throw FinDuScript and fail the test:
        // the refusal has to come before the date is asked.
        if (est_debit)
            debit(&ctx);
        else
            credit(&ctx);
        EXPECT_EQ(console.ligne_nette(16), "Fichier plein : 32766 op\x82rations au plus");
        EXPECT_EQ(+ctx.suivant, 32767);
        EXPECT_EQ(contenu_fichier(DISQUE), avant);
        attend_montant(ctx.solde_reel, 100, 0);
    }
}

// A header whose count of entries is below 1 (an account file cut short) names no place for
// a new entry: nothing is asked or recorded.
TEST_F(OperationTest, UnEnteteEndommageRefuseToutDeSuite) {
    for (const std::int16_t suivant : {0, -3}) {
        for (const bool est_debit : {true, false}) {
            SCOPED_TRACE(std::to_string(suivant) + (est_debit ? " debit" : " credit"));
            ctx.suivant = suivant;
            ecrit_entete();
            const std::string avant = contenu_fichier(DISQUE);
            if (est_debit)
                debit(&ctx);
            else
                credit(&ctx);
            EXPECT_EQ(console.ligne_nette(16), "Fichier endommag\x82 : op\x82ration refus\x82"
                                               "e");
            EXPECT_EQ(+ctx.suivant, suivant);
            EXPECT_EQ(contenu_fichier(DISQUE), avant);
            attend_montant(ctx.solde_reel, 100, 0);
        }
    }
}

TEST_F(OperationTest, LaDerniereOperationPossibleRemplitLeFichier) {
    // A file that holds its 32765 entries, all dated before the new one.
    Fiche ancienne{};
    ancienne.Date_Op = TDate(1, 12, 2026);
    ancienne.mode_paiement.type = 0x81;
    std::snprintf(ancienne.libelle, sizeof ancienne.libelle, "%s", "ANCIENNE");
    std::snprintf(ancienne.code, sizeof ancienne.code, "%s", "601      ");
    ancienne.Date_Marquage = TDate(1, 1, 1970);
    // This copy of the header still has the old count; ecrit_entete() below writes it again once
    // suivant is 32766. The entries are put together in memory and written in one go, not through
    // 32765 calls to ajoute().
    std::string octets(reinterpret_cast<const char*>(&ctx), ENTETE);
    for (int i = 0; i < 32765; ++i)
        octets.append(reinterpret_cast<const char*>(&ancienne), sizeof ancienne);
    ecrit_fichier(DISQUE, octets);
    ctx.suivant = 32766;
    ecrit_entete();
    fixe_type(CB);
    ctx.again = 1;
    date("5");
    reponse("DERNIERE");
    reponse("1");
    reponse("601");
    debit(&ctx);
    EXPECT_EQ(+ctx.suivant, 32767);
    // 93 + 32766 x 60 = 1966053 bytes: the new entry was added at the end, after those dated the
    // 1st, and none was lost.
    EXPECT_EQ(contenu_fichier(DISQUE).size(), 93u + 32766u * 60u);
    EXPECT_STREQ(fiche(32765).libelle, "ANCIENNE");
    EXPECT_STREQ(fiche(32766).libelle, "DERNIERE");

    // The entry just recorded filled the file, so this credit, with no keys queued, is refused
    // before its first question.
    credit(&ctx);
    EXPECT_EQ(+ctx.suivant, 32767);
    EXPECT_EQ(console.ligne_nette(16), "Fichier plein : 32766 op\x82rations au plus");
}

} // namespace
