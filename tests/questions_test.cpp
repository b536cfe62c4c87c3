// The shared questions, typed through the scripted console: O/N, the one-line menu, the code.
#include "questions.h"

#include "console.h"
#include "fct_base.h"
#include "montants_tapes.h"
#include "test_support.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

namespace {

// Fixture giving each test a fresh folder holding a two-code file and a context that names it. The
// tests queue their keys on the scripted console first, then call the question, which reads them
// back.
class Questions : public DossierTemporaire {
  protected:
    void SetUp() override {
        DossierTemporaire::SetUp();
        ecrit_fichier("code.gec", octets_codes({"LOYER", "SALAIRE"}));
        std::snprintf(contexte.nom_fich_code, sizeof contexte.nom_fich_code, "code.gec");
        // Kept equal to the number of codes written to code.gec just above.
        contexte.nb_code = 2;
        // The counter is static, so it outlives each test object and would carry one test's
        // refusals into the next.
        refus = 0;
    }

    // Each answer typed over the default and Enter; "" is Enter alone, "\x1b" Esc.
    void reponses(std::initializer_list<const char*> textes) {
        for (const char* texte : textes) {
            // Esc is queued without an Enter after it: the question ends at Esc, and an extra key
            // would stay in the script for the next question.
            if (std::strcmp(texte, "\x1b") == 0)
                console.touche(key::esc);
            else if (texte[0] == '\0')
                console.touche(key::enter);
            else
                console.touche(key::ctrl_del).tape(texte).touche(key::enter);
        }
    }

    ctxt contexte{};
    // Static so that the captureless lambdas given to question_code can increment it.
    static int refus;
};

int Questions::refus = 0;

struct CasOuiNon {
    std::initializer_list<const char*> reponses;
    const char* defaut;
    int attendu;
};

TEST_F(Questions, OuiNonRedemandeJusquAOOuN) {
    const CasOuiNon cas[] = {
        {{"o"}, "N", 1},
        {{"O"}, "N", 1},
        {{"n"}, "O", 0},
        {{""}, "O", 1},
        {{""}, "N", 0},
        {{"\x1b"}, "O", -1},
        {{"x", "y", "1", "N"}, "O", 0},
        {{"z", "\x1b"}, "N", -1},
    };
    // An answer other than O or N is asked again: "x", "y", "1", "N" takes four rounds and gives
    // 0. Enter alone takes the default, and Esc gives -1 whatever the default.
    for (const CasOuiNon& c : cas) {
        reponses(c.reponses);
        EXPECT_EQ(question_oui_non(17, "Est-ce la bonne fiche (O/N) ", c.defaut), c.attendu)
            << *c.reponses.begin() << " " << c.defaut;
        // Shows that the question read every queued answer, the refused ones included, and stopped
        // at the first valid one.
        EXPECT_EQ(console.touches_restantes(), 0);
        EXPECT_EQ(console.texte(1, 17, 28), "Est-ce la bonne fiche (O/N) ");
    }
}

TEST_F(Questions, MenuTourneAuxDeuxBoutsEtEchapEffaceLaZone) {
    const char* const items[] = {"UN  ", "DEUX", "TROIS"};
    const int colonnes[] = {1, 20, 39};
    int choix = 0;
    // Left from item 0 wraps round to item 2, whose column is 39.
    console.touche(key::left).touche(key::enter);
    ASSERT_TRUE(menu_horizontal(items, 3, colonnes, 19, choix));
    EXPECT_EQ(choix, 2);
    EXPECT_EQ(console.attribut(39, 19), ATTR_SURBRILLANCE);
    EXPECT_EQ(console.attribut(1, 19), ATTR_NORMAL);
    EXPECT_EQ(console.texte(20, 19, 4), "DEUX");

    // choix is also the starting item: from 2, right wraps to 0, up moves nothing, right goes to
    // 1.
    console.touche(key::right).touche(key::up).touche(key::right).touche(key::enter);
    ASSERT_TRUE(menu_horizontal(items, 3, colonnes, 19, choix));
    EXPECT_EQ(choix, 1);

    gotoxy(1, 16);
    cprintf("question");
    console.touche(key::right).touche(key::esc);
    EXPECT_FALSE(menu_horizontal(items, 3, colonnes, 19, choix));
    for (int y = 16; y <= 21; ++y)
        EXPECT_EQ(console.ligne_nette(y), "") << y;
}

TEST_F(Questions, CodeRefuseJusquACeQueLeFichierLeTienne) {
    char code[LONG_CODE + 1] = "AVANT";
    reponses({"inconnu", "loyer"});
    // "inconnu" is not in the file, so the callback runs once and the code is asked again; "loyer"
    // then matches whatever its case.
    const bool lu = question_code(contexte, 20, QUESTION_CODE, nullptr, code, [] {
        ++refus;
        gotoxy(1, 21);
        cprintf("Code compta incorrect");
    });
    ASSERT_TRUE(lu);
    // Compares the whole buffer: the code padded with spaces to nine characters, then the
    // terminating zero.
    EXPECT_EQ(std::string(code, sizeof code), std::string("LOYER    ") + '\0');
    EXPECT_EQ(refus, 1);
    EXPECT_EQ(console.texte(1, 20, 30), "Code compta. (9 Caracts. max.)");
    EXPECT_EQ(console.ligne_nette(21), "Code compta incorrect");
}

TEST_F(Questions, CodeOffertEtEchapLaisseLeCodeTelQuel) {
    char code[LONG_CODE + 1] = "AVANT";
    reponses({""});
    ASSERT_TRUE(question_code(contexte, 18, "CODE ", "salaire", code, [] { ++refus; }));
    EXPECT_STREQ(code, "SALAIRE  ");

    std::strcpy(code, "AVANT");
    // No Enter follows "lo", so the partial text is neither copied into code nor counted as a
    // refusal.
    console.tape("lo").touche(key::esc);
    EXPECT_FALSE(question_code(contexte, 18, "CODE ", nullptr, code, [] { ++refus; }));
    EXPECT_STREQ(code, "AVANT");
    EXPECT_EQ(refus, 0);
}

// A label answer replaces the whole stored field, zero bytes after its text; an empty answer
// and Esc leave the field as it was.
TEST_F(Questions, UnLibelleRemplaceToutLeChamp) {
    const struct {
        const char* nom;
        std::initializer_list<const char*> reponses;
        const char* defaut;
        Reponse attendu;
        const char* libelle;
    } cas[] = {
        {"typed", {"LOYER"}, nullptr, Reponse::donnee, "LOYER"},
        {"default kept", {""}, "ASSURANCE", Reponse::donnee, "ASSURANCE"},
        {"empty", {""}, nullptr, Reponse::vide, "UN TRES LONG LIBELLE DEJA LA"},
        {"Esc", {"\x1b"}, "ASSURANCE", Reponse::echap, "UN TRES LONG LIBELLE DEJA LA"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        // Longer than the answers, so that any byte left over from the old label would show in the
        // comparison below.
        char libelle[LONG_LIBELLE + 1] = "UN TRES LONG LIBELLE DEJA LA";
        reponses(c.reponses);
        EXPECT_EQ(question_libelle(18, "OBJET ", c.defaut, libelle), c.attendu);
        EXPECT_EQ(console.touches_restantes(), 0);
        EXPECT_EQ(console.texte(1, 18, 6), "OBJET ");
        std::string attendu(c.libelle);
        attendu.resize(sizeof libelle, '\0');
        EXPECT_EQ(std::string(libelle, sizeof libelle), attendu);
    }
}

// Every typed form of the table gives its amount or the refusal, and a refused one is asked
// again under the message.
TEST_F(Questions, UnMontantTapeSelonSesSeparateurs) {
    for (const montants_tapes::Montant_tape& c : montants_tapes::CAS) {
        SCOPED_TRACE(c.tape);
        reponses({c.tape});
        // A refused amount is asked again, so an Esc is needed to leave the question.
        if (!c.lisible) reponses({"\x1b"});
        char tampon[LONG_MONTANT + 1];
        TMontant montant(3, 0);
        const Reponse cr = Saisie_montant(17, "Montant ", nullptr, 19, tampon, montant);
        EXPECT_EQ(console.touches_restantes(), 0);
        if (c.lisible) {
            EXPECT_EQ(cr, Reponse::donnee);
            // Widened to 64 bits before the multiplication, which could overflow 32 bits. Both
            // parts carry the sign: -4 and -50 make -450.
            EXPECT_EQ(std::int64_t{montant.Francs} * 100 + montant.Centimes, c.centimes);
            EXPECT_EQ(console.ligne_nette(19), "");
        } else {
            EXPECT_EQ(cr, Reponse::echap);
            EXPECT_EQ(console.ligne_nette(19), "Montant incorrect : deux d\x82"
                                               "cimales au plus, milliers par groupes de trois");
        }
        eff_esp_trav();
    }
}

TEST_F(Questions, UnMontantTropGrandEstDitTel) {
    // The whole part spans a signed 32-bit integer, with centimes still allowed at both ends; 2
    // 147 483 648 is one too many and gets its own message, not the one for a malformed amount.
    const struct {
        const char* tape;
        Reponse cr;
    } cas[] = {{"2 147 483 647,99", Reponse::donnee},
               {"-2.147.483.648,99", Reponse::donnee},
               {"2 147 483 648", Reponse::echap}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.tape);
        reponses({c.tape});
        if (c.cr != Reponse::donnee) reponses({"\x1b"});
        char tampon[LONG_MONTANT + 1];
        TMontant montant;
        EXPECT_EQ(Saisie_montant(17, "Montant ", nullptr, 19, tampon, montant), c.cr);
        EXPECT_EQ(console.ligne_nette(19), c.cr == Reponse::donnee ? "" : MONTANT_TROP_GRAND);
        eff_esp_trav();
    }
}

} // namespace
