// MODIFICATION driven key by key: its menu, the field menu, each field on the working copy,
// the two balance corrections applied at RETOUR MENU, Esc dropping everything, and a write
// that fails.
#include "compte_fixture.h"
#include "fct_base.h"
#include "fichiers.h"
#include "montants_tapes.h"
#include "sauvegarde.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace compte_test;

enum Champ { DATE, TYPE, OBJET, CREDIT, DEBIT, CODE, MARQUAGE, RETOUR_MENU };

const char NON_ENREGISTREE[] = "Modification non enregistr\x82"
                               "e : \x82"
                               "criture impossible dans le fichier";

class ModificationTest : public CompteTest {
  protected:
    // Keys: MODIFICATION, DONNEE TALVINE, the entry by its number; the field menu then opens
    // on DATE.
    void modifie(int numero) {
        choisit_donnee();
        choisit_numero(numero);
        courant = DATE;
        a_confirmer = TDate(fiche(numero).Date_Marquage).Year() != 1970;
    }
    // Keys: from the field highlighted to `champ`, and Enter. After a field action the menu
    // comes back on RETOUR MENU. The first change of a marked entry's date, type or amount is
    // confirmed with O.
    void champ(Champ c) {
        ecran.touche(key::right, (c - courant + 8) % 8).touche(key::enter);
        courant = RETOUR_MENU;
        if (a_confirmer && (c == DATE || c == TYPE || c == CREDIT || c == DEBIT)) {
            reponse("O");
            a_confirmer = false;
        }
    }
    // Whether the entry being changed is marked and its change not yet confirmed.
    bool a_confirmer = false;
    void retour_menu() { champ(RETOUR_MENU); }

    std::string ligne_de(const Fiche& f, int numero) {
        char ligne[LONG_LIGNE_FICHE + 1];
        formatte_fiche(f, ligne, numero);
        return ligne;
    }
    void attend_fiche(int numero, const Fiche& attendue) {
        EXPECT_EQ(octets_fiche(numero),
                  std::string(reinterpret_cast<const char*>(&attendue), sizeof attendue));
    }
    // The field highlighted in the field menu drawn on lines 17 and 18.
    int champ_surligne() const {
        int trouve = -1;
        for (int i = 0; i < 8; ++i)
            if (ecran.attribut(i % 4 * 20 + 1, 17 + i / 4) == ATTR_SURBRILLANCE) trouve = i;
        return trouve;
    }

    int courant = DATE;
};

TEST_F(ModificationTest, LeMenuDeModification) {
    ecran.touche(key::esc);
    modification(&ctx);
    EXPECT_EQ(ecran.touches_restantes(), 0);
    zone_de_travail_vide();

    // DONNEE TALVINE, then Esc in the search: the menu now stands on its first entry.
    choisit_donnee();
    ecran.touche(key::esc);
    modification(&ctx);
    EXPECT_EQ(ecran.touches_restantes(), 0);
    zone_de_travail_vide();

    ecran.touche(key::left);
    EXPECT_THROW(modification(&ctx), FinDuScript);
    EXPECT_EQ(ecran.ligne_nette(16), "");
    EXPECT_EQ(ecran.ligne_nette(17), "Que voulez-vous modifier ?");
    EXPECT_EQ(ecran.ligne_nette(18), "");
    EXPECT_EQ(ecran.ligne_nette(19), "DONNEE TALVINE     CODES COMPTA.      OP. AUTO.");
    for (int x = 1; x <= 53; ++x)
        EXPECT_EQ(ecran.attribut(x, 19), x >= 39 && x <= 52 ? ATTR_SURBRILLANCE : ATTR_NORMAL) << x;

    // From OP. AUTO., Right goes round to the first entry.
    ecran.touche(key::right);
    EXPECT_THROW(modification(&ctx), FinDuScript);
    EXPECT_EQ(ecran.attribut(1, 19), ATTR_SURBRILLANCE);
    EXPECT_EQ(ecran.attribut(39, 19), ATTR_NORMAL);

    // Enter on OP. AUTO. opens the editor of the recurring operations; leaving it with Esc
    // comes back to the main menu with the work area blank.
    ajoute(entree(TDate(5, 12, 2026), "LOYER", TMontant(-300, 0)));
    std::snprintf(ctx.Nom_auto, sizeof ctx.Nom_auto, "%s", "compte\\T.aut");
    const std::string avant = contenu_fichier(DISQUE);
    ecran.touche(key::left).touche(key::enter);
    EXPECT_THROW(modification(&ctx), FinDuScript);
    EXPECT_EQ(ecran.ligne_nette(16),
              "AJOUT               MODIFICATION        SUPPRESSION         RETOUR MENU");
    EXPECT_EQ(ecran.ligne_nette(14), "Aucune op\x82ration automatique");
    ecran.touche(key::enter).touche(key::esc); // OP. AUTO. again, then Esc in the editor
    modification(&ctx);
    EXPECT_EQ(ecran.touches_restantes(), 0);
    zone_de_travail_vide();
    EXPECT_EQ(contenu_fichier(DISQUE), avant);
    EXPECT_FALSE(fichier_existe("compte/T.aut"));
    verifie_soldes();
    EXPECT_THROW(modification(&ctx), FinDuScript) << "the menu opens on OP. AUTO. again";
    EXPECT_EQ(ecran.attribut(39, 19), ATTR_SURBRILLANCE);
}

// A damaged working date never runs past its zone of the bottom line, as on the main screen.
TEST_F(ModificationTest, UneDateSystemeEndommageeResteDansSaZone) {
    ajoute(entree(TDate(5, 12, 2026), "LOYER", TMontant(-300, 0)));
    modifie(1);
    const std::uint32_t endommagee = 0xFFFFFFFF;
    std::memcpy(static_cast<void*>(&ctx.date_sys), &endommagee, sizeof endommagee);
    gotoxy(55, 25);
    cprintf("FICHIER");
    EXPECT_THROW(modification(&ctx), FinDuScript);
    EXPECT_EQ(ecran.texte(27, 25, 28), "DATE SYSTEME : --/--/----   ");
    EXPECT_EQ(ecran.texte(55, 25, 7), "FICHIER");
}

TEST_F(ModificationTest, LeMenuDesChamps) {
    ajoute(marquee(entree(TDate(5, 12, 2026), "LOYER", TMontant(-300, 0)), TDate(7, 12, 2026)));
    modifie(1);
    EXPECT_THROW(modification(&ctx), FinDuScript);
    EXPECT_EQ(ecran.ligne_nette(16), "Que voulez-vous modifier ?");
    EXPECT_EQ(ecran.ligne_nette(17), "DATE                TYPE DE PAIEMENT    OBJET               "
                                     "CREDIT");
    EXPECT_EQ(ecran.ligne_nette(18), "DEBIT               CODE COMPTA.        MARQUAGE            "
                                     "RETOUR MENU");
    EXPECT_EQ(ecran.ligne_nette(19), "Suppr : supprimer cette fiche");
    EXPECT_EQ(ecran.ligne(20), ligne_de(fiche(1), 1));
    for (int x = 1; x <= 80; ++x)
        ASSERT_EQ(ecran.attribut(x, 20), ATTR_SURBRILLANCE) << x;
    EXPECT_EQ(ecran.ligne_nette(21), "");
    EXPECT_EQ(ecran.texte(27, 25, 25), "DATE SYSTEME : 10/12/2026");
    EXPECT_EQ(champ_surligne(), DATE);
    for (int x = 1; x <= 16; ++x)
        EXPECT_EQ(ecran.attribut(x, 17), ATTR_SURBRILLANCE) << x;
    EXPECT_EQ(ecran.attribut(17, 17), ATTR_NORMAL);

    struct Cas {
        std::vector<int> touches;
        int champ;
    };
    const Cas cas[] = {
        {{key::space}, DEBIT},
        {{key::up}, DEBIT},
        {{key::down, key::down}, DATE},
        {{key::left}, RETOUR_MENU},
        {{key::right}, TYPE},
        {{key::left, key::right}, DATE},
        {{key::down, key::right}, CODE},
        {{key::right, key::right, key::right, key::right}, DEBIT},
        {{'x'}, DATE},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(::testing::PrintToString(c.touches));
        modifie(1);
        for (int t : c.touches)
            ecran.touche(t);
        EXPECT_THROW(modification(&ctx), FinDuScript);
        EXPECT_EQ(champ_surligne(), c.champ);
    }
}

// The corrections of both balances, applied at RETOUR MENU, for marked and unmarked entries;
// changing the amount then unmarking and unmarking then changing the amount end the same.
TEST_F(ModificationTest, LesCorrectionsDesSoldes) {
    struct Cas {
        const char* nom;
        bool marquee;
        TMontant montant;
        std::vector<std::pair<Champ, const char*>> actions; // MARQUAGE: null unmarks
        TMontant montant_final;
        bool marquee_finale;
        TMontant ecart_reel, ecart_banque;
    };
    const Cas cas[] = {
        {"unmarked debit -40 to -45",
         false,
         TMontant(-40, 0),
         {{DEBIT, "45"}},
         TMontant(-45, 0),
         false,
         TMontant(-5, 0),
         TMontant(0, 0)},
        {"marked debit -40 to -45",
         true,
         TMontant(-40, 0),
         {{DEBIT, "-45"}},
         TMontant(-45, 0),
         true,
         TMontant(-5, 0),
         TMontant(-5, 0)},
        {"marked credit unmarked",
         true,
         TMontant(100, 0),
         {{MARQUAGE, nullptr}},
         TMontant(100, 0),
         false,
         TMontant(0, 0),
         TMontant(-100, 0)},
        {"amount then unmark",
         true,
         TMontant(100, 0),
         {{CREDIT, "150"}, {MARQUAGE, nullptr}},
         TMontant(150, 0),
         false,
         TMontant(50, 0),
         TMontant(-100, 0)},
        {"unmark then amount",
         true,
         TMontant(100, 0),
         {{MARQUAGE, nullptr}, {CREDIT, "150"}},
         TMontant(150, 0),
         false,
         TMontant(50, 0),
         TMontant(-100, 0)},
        {"new marking date",
         true,
         TMontant(100, 0),
         {{MARQUAGE, "18"}},
         TMontant(100, 0),
         true,
         TMontant(0, 0),
         TMontant(0, 0)},
        {"marking an unmarked entry does nothing",
         false,
         TMontant(100, 0),
         {{MARQUAGE, "18"}},
         TMontant(100, 0),
         false,
         TMontant(0, 0),
         TMontant(0, 0)},
        {"debit turned credit",
         true,
         TMontant(-40, 0),
         {{CREDIT, "40"}},
         TMontant(40, 0),
         true,
         TMontant(80, 0),
         TMontant(80, 0)},
    };
    int numero = 0;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Fiche f = entree(TDate(5, 12, 2026), "ENTREE", c.montant);
        if (c.marquee) f.Date_Marquage = TDate(7, 12, 2026);
        ajoute(f);
        ++numero;
        const TMontant reel = ctx.solde_reel;
        const TMontant banque = ctx.solde_banque;

        modifie(numero);
        for (const auto& [champ_, valeur] : c.actions) {
            champ(champ_);
            if (champ_ == MARQUAGE && !c.marquee) continue;
            if (champ_ == MARQUAGE && valeur == nullptr) {
                ecran.touche(key::alt_enter);
                a_confirmer = false; // unmarked: nothing more to confirm
            } else if (champ_ == MARQUAGE) {
                date(valeur);
            } else
                reponse(valeur);
        }
        retour_menu();
        modification(&ctx);
        EXPECT_EQ(ecran.touches_restantes(), 0);
        zone_de_travail_vide();

        const Fiche apres = fiche(numero);
        EXPECT_TRUE(meme_montant(apres.montant, c.montant_final.Francs, c.montant_final.Centimes));
        EXPECT_EQ(TDate(apres.Date_Marquage).Year() != 1970, c.marquee_finale);
        const TMontant reel_attendu = reel + c.ecart_reel;
        const TMontant banque_attendue = banque + c.ecart_banque;
        EXPECT_TRUE(meme_montant(ctx.solde_reel, reel_attendu.Francs, reel_attendu.Centimes));
        EXPECT_TRUE(
            meme_montant(ctx.solde_banque, banque_attendue.Francs, banque_attendue.Centimes));
        verifie_soldes();
        EXPECT_EQ(+ctx.again, 0);
    }
}

TEST_F(ModificationTest, MarquageSurUneFicheNonMarqueeNeFaitRien) {
    ajoute(entree(TDate(5, 12, 2026), "LOYER", TMontant(-300, 0)));
    modifie(1);
    champ(MARQUAGE);
    EXPECT_THROW(modification(&ctx), FinDuScript);
    EXPECT_EQ(ecran.ligne_nette(16), "Que voulez-vous modifier ?");
    EXPECT_EQ(champ_surligne(), RETOUR_MENU);
}

TEST_F(ModificationTest, LeSigneSuitLeChampCreditOuDebit) {
    struct Cas {
        Champ champ;
        TMontant avant;
        const char* tape; // null: the default accepted
        TMontant apres;
    };
    const Cas cas[] = {
        {CREDIT, TMontant(-5, 0), "-20", TMontant(20, 0)},
        {DEBIT, TMontant(5, 0), "20", TMontant(-20, 0)},
        {CREDIT, TMontant(-40, -50), nullptr, TMontant(40, 50)},
        {DEBIT, TMontant(12, 0), nullptr, TMontant(-12, 0)},
        {DEBIT, TMontant(-3, 0), "0", TMontant(0, 0)},
        {CREDIT, TMontant(-3, 0), "+7.5", TMontant(7, 50)},
        {DEBIT, TMontant(-3, 0), "45,67", TMontant(-45, -67)},
    };
    int numero = 0;
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::to_string(numero + 1));
        ajoute(entree(TDate(5, 12, 2026), "ENTREE", c.avant));
        ++numero;
        modifie(numero);
        champ(c.champ);
        EXPECT_THROW(modification(&ctx), FinDuScript);
        std::ostringstream texte;
        texte << std::setw(14) << c.avant;
        EXPECT_EQ(ecran.ligne_nette(16), "Modification de " + texte.str());
        for (int x = 17; x <= 30; ++x)
            EXPECT_EQ(ecran.attribut(x, 16), ATTR_SURBRILLANCE) << x;
        EXPECT_EQ(ecran.ligne_nette(18), std::string(c.champ == CREDIT ? "CREDIT" : "DEBIT ") +
                                             "           " + FLECHE + texte.str());
        EXPECT_EQ(ecran.ligne(20), ligne_de(fiche(numero), numero));

        modifie(numero);
        champ(c.champ);
        if (c.tape == nullptr)
            ecran.touche(key::enter);
        else
            reponse(c.tape);
        retour_menu();
        modification(&ctx);
        EXPECT_EQ(ecran.touches_restantes(), 0);
        EXPECT_TRUE(meme_montant(fiche(numero).montant, c.apres.Francs, c.apres.Centimes));
        verifie_soldes();
    }
}

// Each typed form of the table as the new amount of a credit: written with its value, or
// refused under the message with the entry left as it was.
TEST_F(ModificationTest, LesMontantsTapesAvecLeursSeparateurs) {
    ajoute(entree(TDate(5, 12, 2026), "ENTREE", TMontant(3, 0)));
    for (const montants_tapes::Montant_tape& c : montants_tapes::CAS) {
        SCOPED_TRACE(c.tape);
        const std::string avant = contenu_fichier(DISQUE);
        modifie(1);
        champ(CREDIT);
        reponse(c.tape);
        if (c.lisible) {
            retour_menu();
            modification(&ctx);
            EXPECT_EQ(ecran.touches_restantes(), 0);
            const std::int64_t absolu = c.centimes < 0 ? -c.centimes : c.centimes;
            EXPECT_TRUE(meme_montant(fiche(1).montant, static_cast<int>(absolu / 100),
                                     static_cast<int>(absolu % 100)));
            verifie_soldes();
        } else {
            EXPECT_THROW(modification(&ctx), FinDuScript);
            EXPECT_EQ(ecran.ligne_nette(19), "Montant incorrect : deux d\x82"
                                             "cimales au plus, milliers par groupes de trois");
            EXPECT_EQ(contenu_fichier(DISQUE), avant);
        }
    }
}

// The amount offered (-300.00) is replaced by the amount typed over it; a deleting key
// first edits it.
TEST_F(ModificationTest, LeMontantOffertSeRemplaceOuSEdite) {
    const struct {
        const char* quoi;
        std::vector<int> touches; // then Enter
        TMontant apres;
    } cas[] = {
        {"typed over", {'5', '0'}, TMontant(-50, 0)},
        {"Backspace first",
         {key::end, key::backspace, key::backspace, key::backspace, '5'},
         TMontant(-3005, 0)},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.quoi);
        ajoute(entree(TDate(5, 12, 2026), "LOYER", TMontant(-300, 0)));
        const int numero = ctx.suivant - 1;
        modifie(numero);
        champ(DEBIT);
        for (int t : c.touches)
            ecran.touche(t);
        ecran.touche(key::enter);
        retour_menu();
        modification(&ctx);
        EXPECT_EQ(ecran.touches_restantes(), 0);
        EXPECT_TRUE(meme_montant(fiche(numero).montant, c.apres.Francs, c.apres.Centimes));
        verifie_soldes();
    }
}

// A change of a marked entry's date, type or amount is asked about first, N offered, once
// for the entry; its label, code and marking date are not.
TEST_F(ModificationTest, UneFicheMarqueeDemandeAvantDeChanger) {
    const std::string question = "Fiche marqu\x82"
                                 "e le 08/12/2026 : solde banque chang\x82. Continuer (O/N) " +
                                 FLECHE + "N";
    ajoute(marquee(entree(TDate(5, 12, 2026), "LOYER", TMontant(-300, 0)), TDate(8, 12, 2026)));
    for (Champ c : {DATE, TYPE, CREDIT, DEBIT}) {
        SCOPED_TRACE(c);
        modifie(1);
        a_confirmer = false;
        champ(c);
        EXPECT_THROW(modification(&ctx), FinDuScript);
        EXPECT_EQ(ecran.ligne_nette(18), question);
    }
    for (Champ c : {OBJET, CODE}) {
        SCOPED_TRACE(c);
        modifie(1);
        champ(c);
        EXPECT_THROW(modification(&ctx), FinDuScript);
        EXPECT_NE(ecran.ligne_nette(18).substr(0, 5), "Fiche");
    }

    // N or Esc: back to the field menu, nothing changed.
    const std::string avant = contenu_fichier(DISQUE);
    for (const char* non : {"N", "\x1b"}) {
        modifie(1);
        a_confirmer = false;
        champ(DEBIT);
        if (non[0] == 27)
            ecran.touche(key::esc);
        else
            reponse(non);
        retour_menu();
        modification(&ctx);
        EXPECT_EQ(ecran.touches_restantes(), 0);
        EXPECT_EQ(contenu_fichier(DISQUE), avant);
    }

    // O: the amount changed, the bank balance with it; the next field is not asked about.
    modifie(1);
    champ(DEBIT);
    reponse("350");
    champ(DATE);
    date("6");
    retour_menu();
    modification(&ctx);
    EXPECT_EQ(ecran.touches_restantes(), 0);
    EXPECT_TRUE(meme_montant(fiche(1).montant, -350, 0));
    EXPECT_EQ(fiche(1).Date_Op, TDate(6, 12, 2026));
    verifie_soldes();
}

// An amount text that does not parse is asked again with the message of DEBIT and CREDIT; it
// never reaches the file.
TEST_F(ModificationTest, UnMontantIllisibleEstRedemande) {
    ajoute(entree(TDate(5, 12, 2026), "LOYER", TMontant(-300, 0)));
    const std::string avant = contenu_fichier(DISQUE);
    for (Champ c : {CREDIT, DEBIT}) {
        SCOPED_TRACE(c);
        modifie(1);
        champ(c);
        reponse("12,5,0");
        EXPECT_THROW(modification(&ctx), FinDuScript);
        EXPECT_EQ(ecran.ligne_nette(19), "Montant incorrect : deux d\x82"
                                         "cimales au plus, milliers par groupes de trois");
        EXPECT_EQ(ecran.texte(1, 18, 17), c == CREDIT ? "CREDIT           " : "DEBIT            ");

        // Esc then: the amount stays as it was.
        modifie(1);
        champ(c);
        reponse("12,5,0");
        ecran.touche(key::esc);
        retour_menu();
        modification(&ctx);
        EXPECT_EQ(ecran.touches_restantes(), 0);
        EXPECT_EQ(contenu_fichier(DISQUE), avant);
        verifie_soldes();
    }
    modifie(1);
    champ(DEBIT);
    reponse("12x");
    reponse("12.50");
    retour_menu();
    modification(&ctx);
    EXPECT_EQ(ecran.touches_restantes(), 0);
    EXPECT_TRUE(meme_montant(fiche(1).montant, -12, -50));
    EXPECT_TRUE(meme_montant(ctx.solde_reel, 187, 50));
    verifie_soldes();
}

// A change that would take a balance past an amount's limit is refused: an amount is asked
// again, and an unmarking is refused at RETOUR MENU; the balances always equal the opening
// balances plus the entries.
TEST_F(ModificationTest, UnSoldeQuiPasseraitSaLimiteEstRefuse) {
    const char MONTANT_REFUSE[] = "Montant refus\x82 : un solde d\x82passerait sa limite";
    const char MODIFICATION_REFUSEE[] = "Modification refus\x82"
                                        "e : un solde d\x82passerait sa limite";
    ctx.solde_reel_init = TMontant(2147482000, 0);
    ctx.solde_banque_init = TMontant(-2147483000, 0);
    ctx.solde_reel = ctx.solde_reel_init;
    ctx.solde_banque = ctx.solde_banque_init;
    ecrit_entete();
    ajoute(entree(TDate(5, 12, 2026), "LOYER", TMontant(-300, 0)));
    ajoute(marquee(entree(TDate(6, 12, 2026), "VIREMENT", TMontant(1000, 0)), TDate(8, 12, 2026)));
    ajoute(marquee(entree(TDate(7, 12, 2026), "RETRAIT", TMontant(-1000, 0)), TDate(8, 12, 2026)));

    // The real balance would pass 2147483647.99: the amount is asked again.
    modifie(1);
    champ(CREDIT);
    reponse("3000");
    EXPECT_THROW(modification(&ctx), FinDuScript);
    EXPECT_EQ(ecran.ligne_nette(19), MONTANT_REFUSE);
    EXPECT_EQ(ecran.texte(1, 18, 7), "CREDIT ");

    modifie(1);
    champ(CREDIT);
    reponse("3000");
    reponse("500");
    retour_menu();
    modification(&ctx);
    EXPECT_EQ(ecran.touches_restantes(), 0);
    EXPECT_TRUE(meme_montant(fiche(1).montant, 500, 0));
    EXPECT_TRUE(meme_montant(ctx.solde_reel, 2147482500, 0));
    verifie_soldes();

    // A credit of -2147483648.99 has no opposite that fits.
    modifie(1);
    champ(CREDIT);
    reponse("-2147483648.99");
    EXPECT_THROW(modification(&ctx), FinDuScript);
    EXPECT_EQ(ecran.ligne_nette(19), "Montant trop grand : 2147483647.99 au plus");

    // Unmarking the credit would take the bank balance below -2147483648.99.
    const std::string avant = contenu_fichier(DISQUE);
    const ctxt ctx_avant = ctx;
    modifie(2);
    champ(MARQUAGE);
    ecran.touche(key::alt_enter);
    retour_menu();
    EXPECT_THROW(modification(&ctx), FinDuScript);
    EXPECT_EQ(ecran.ligne_nette(21), MODIFICATION_REFUSEE);
    EXPECT_EQ(contenu_fichier(DISQUE), avant);
    EXPECT_EQ(std::memcmp(&ctx, &ctx_avant, sizeof ctx), 0);
    verifie_soldes();

    // Up to the limit exactly: taken, the marked entry's bank balance moving with it.
    modifie(3);
    champ(CREDIT);
    reponse("147.99");
    retour_menu();
    modification(&ctx);
    EXPECT_EQ(ecran.touches_restantes(), 0);
    EXPECT_TRUE(meme_montant(fiche(3).montant, 147, 99));
    EXPECT_TRUE(meme_montant(ctx.solde_reel, 2147483647, 99));
    EXPECT_TRUE(meme_montant(ctx.solde_banque, -2147481852, -1));
    verifie_soldes();
}

TEST_F(ModificationTest, UnChampVideOuEchapNeChangeRien) {
    ajoute(marquee(entree(TDate(5, 12, 2026), "LOYER", TMontant(-300, 0)), TDate(7, 12, 2026)));
    const std::string avant = contenu_fichier(DISQUE);
    struct Cas {
        Champ champ;
        bool vide; // the default cleared and Enter, else Esc
    };
    for (const Cas& c : {Cas{DATE, false}, Cas{TYPE, false}, Cas{OBJET, true}, Cas{OBJET, false},
                         Cas{CREDIT, true}, Cas{DEBIT, false}, Cas{DEBIT, true}, Cas{CODE, false},
                         Cas{MARQUAGE, false}}) {
        SCOPED_TRACE(std::to_string(c.champ) + (c.vide ? " empty" : " Esc"));
        modifie(1);
        champ(c.champ);
        if (c.vide)
            reponse("");
        else
            ecran.touche(key::esc);
        retour_menu();
        modification(&ctx);
        EXPECT_EQ(ecran.touches_restantes(), 0);
        EXPECT_EQ(contenu_fichier(DISQUE), avant);
        verifie_soldes();
    }
}

TEST_F(ModificationTest, ObjetCodeEtTypeDePaiement) {
    Fiche f = entree(TDate(5, 12, 2026), "UN LIBELLE ASSEZ LONG", TMontant(-300, 0));
    f.mode_paiement = Mode_Paiement{77, TYPE_CHEQUE};
    ajoute(f);

    modifie(1);
    champ(OBJET);
    EXPECT_THROW(modification(&ctx), FinDuScript);
    EXPECT_EQ(ecran.ligne_nette(16), "Modification de UN LIBELLE ASSEZ LONG");
    EXPECT_EQ(ecran.ligne_nette(18), "OBJET            " + FLECHE + "UN LIBELLE ASSEZ LONG");

    modifie(1);
    champ(OBJET);
    reponse("COURT");
    champ(CODE);
    reponse("XYZ");
    EXPECT_THROW(modification(&ctx), FinDuScript);
    EXPECT_EQ(ecran.ligne_nette(16), "Modification de 601");
    EXPECT_EQ(ecran.ligne_nette(19), "Code compta Incorrect !");
    EXPECT_EQ(ecran.ligne_nette(18), "CODE COMPTA.     " + FLECHE + "601");

    modifie(1);
    champ(TYPE);
    EXPECT_THROW(modification(&ctx), FinDuScript);
    EXPECT_EQ(ecran.ligne_nette(16), "Modification de 00000077");
    EXPECT_EQ(ecran.ligne_nette(17), "Type de paiement");

    modifie(1);
    champ(OBJET);
    reponse("COURT");
    champ(CODE);
    reponse("XYZ");
    reponse("alim");
    champ(TYPE);
    choisit_type(VIR);
    retour_menu();
    modification(&ctx);
    EXPECT_EQ(ecran.touches_restantes(), 0);
    Fiche attendue = f;
    std::memset(attendue.libelle, 0, sizeof attendue.libelle);
    std::memcpy(attendue.libelle, "COURT", 5);
    std::memcpy(attendue.code, "ALIM     ", sizeof attendue.code);
    attendue.mode_paiement = Mode_Paiement{0, TYPE_VIR};
    attend_fiche(1, attendue);
    verifie_soldes();
}

// Esc at the cheque number of the payment type keeps the entry's cheque number.
TEST_F(ModificationTest, EchapAuNumeroDeChequeGardeLeMode) {
    Fiche f = entree(TDate(5, 12, 2026), "CHEQUE", TMontant(-300, 0));
    f.mode_paiement = Mode_Paiement{77, TYPE_CHEQUE};
    ajoute(f);
    const std::string avant = contenu_fichier(DISQUE);
    modifie(1);
    champ(TYPE);
    choisit_type(CHEQUE);
    ecran.touche(key::esc);
    retour_menu();
    modification(&ctx);
    EXPECT_EQ(ecran.touches_restantes(), 0);
    EXPECT_EQ(contenu_fichier(DISQUE), avant);

    ctx.num_chq = 500;
    modifie(1);
    champ(TYPE);
    choisit_type(CHEQUE);
    ecran.touche(key::enter); // the next cheque number offered
    retour_menu();
    modification(&ctx);
    EXPECT_EQ(+fiche(1).mode_paiement.numero_chq, 501);
}

// A new date moves the entry to its place in date order: the oldest, re-dated after two
// others, becomes the third.
TEST_F(ModificationTest, UneNouvelleDateDeplaceLaFiche) {
    ajoute(entree(TDate(1, 12, 2026), "PREMIERE", TMontant(-1, 0)));
    ajoute(entree(TDate(4, 12, 2026), "DEUXIEME", TMontant(-2, 0)));
    ajoute(entree(TDate(6, 12, 2026), "TROISIEME", TMontant(-3, 0)));
    ajoute(entree(TDate(8, 12, 2026), "QUATRIEME", TMontant(-4, 0)));
    modifie(1);
    champ(DATE);
    EXPECT_THROW(modification(&ctx), FinDuScript);
    EXPECT_EQ(ecran.ligne_nette(16), "Modification de 1/12/26");
    EXPECT_EQ(ecran.ligne_nette(17), "Jour (2 caract. max.) " + FLECHE + "10");

    modifie(1);
    champ(DATE);
    date("7");
    EXPECT_THROW(modification(&ctx), FinDuScript);
    EXPECT_EQ(ecran.texte(27, 25, 25), "DATE SYSTEME : 07/12/2026");
    EXPECT_EQ(ecran.ligne(20).substr(0, 10), "   1 07/12");
    EXPECT_EQ(champ_surligne(), RETOUR_MENU);
    EXPECT_STREQ(fiche(1).libelle, "PREMIERE") << "nothing written before RETOUR MENU";

    ctx.date_sys = TDate(10, 12, 2026);
    modifie(1);
    champ(DATE);
    date("7");
    retour_menu();
    modification(&ctx);
    EXPECT_EQ(ecran.touches_restantes(), 0);
    EXPECT_STREQ(fiche(1).libelle, "DEUXIEME");
    EXPECT_STREQ(fiche(2).libelle, "TROISIEME");
    EXPECT_STREQ(fiche(3).libelle, "PREMIERE");
    EXPECT_EQ(fiche(3).Date_Op, TDate(7, 12, 2026));
    EXPECT_STREQ(fiche(4).libelle, "QUATRIEME");
    EXPECT_EQ(ctx.date_sys, TDate(7, 12, 2026));
    verifie_soldes();

    // The next search by date finds it under its new number.
    choisit_critere(PAR_DATE);
    date("7");
    reponse("O");
    Fiche trouvee{};
    EXPECT_EQ(Recherche_ligne(&ctx, trouvee, 0), 3);
}

TEST_F(ModificationTest, EchapAuMenuDesChampsAbandonneTout) {
    Fiche f = entree(TDate(5, 12, 2026), "LOYER", TMontant(-300, 0));
    ajoute(marquee(f, TDate(7, 12, 2026)));
    ajoute(entree(TDate(6, 12, 2026), "AUTRE", TMontant(50, 0)));
    const std::string avant = contenu_fichier(DISQUE);
    const ctxt ctx_avant = ctx;
    modifie(1);
    champ(DEBIT);
    reponse("45");
    champ(OBJET);
    reponse("CHANGE");
    champ(MARQUAGE);
    ecran.touche(key::alt_enter);
    champ(CODE);
    reponse("alim");
    champ(TYPE);
    choisit_type(TIP);
    EXPECT_THROW(modification(&ctx), FinDuScript);
    EXPECT_EQ(ecran.ligne(20).substr(20, 25), "CHANGE                   ");

    modifie(1);
    champ(DEBIT);
    reponse("45");
    champ(OBJET);
    reponse("CHANGE");
    champ(MARQUAGE);
    ecran.touche(key::alt_enter);
    champ(CODE);
    reponse("alim");
    champ(TYPE);
    choisit_type(TIP);
    ecran.touche(key::esc);
    modification(&ctx);
    EXPECT_EQ(ecran.touches_restantes(), 0);
    zone_de_travail_vide();
    EXPECT_EQ(contenu_fichier(DISQUE), avant);
    EXPECT_EQ(std::memcmp(&ctx, &ctx_avant, sizeof ctx), 0);
}

// A marking date of 1970 would leave the entry reading as not marked while its amount still
// counted in the bank balance: refused, asked again.
TEST_F(ModificationTest, UneDateDeMarquageDe1970EstRefusee) {
    ajoute(marquee(entree(TDate(5, 12, 2026), "LOYER", TMontant(-300, 0)), TDate(7, 12, 2026)));
    modifie(1);
    champ(MARQUAGE);
    EXPECT_THROW(modification(&ctx), FinDuScript);
    EXPECT_EQ(ecran.ligne_nette(16),
              "Modification de 7/12/26 (Alt-Entree pour annuler le marquage)");
    for (int x = 17; x <= 23; ++x)
        EXPECT_EQ(ecran.attribut(x, 16), ATTR_SURBRILLANCE) << x;
    EXPECT_EQ(ecran.attribut(24, 16), ATTR_NORMAL);

    modifie(1);
    champ(MARQUAGE);
    date("1", "1", "1970");
    EXPECT_THROW(modification(&ctx), FinDuScript);
    EXPECT_EQ(ecran.ligne_nette(21), "Date refus\x82"
                                     "e : une date de 1970 signifie non marqu\x82");
    EXPECT_EQ(ecran.ligne_nette(17), "Jour (2 caract. max.) " + FLECHE + "10");
    // The month and year of the refused date are gone while the day is asked again.
    EXPECT_EQ(ecran.ligne_nette(18), "");
    EXPECT_EQ(ecran.ligne_nette(19), "");
    EXPECT_EQ(ctx.date_sys, TDate(10, 12, 2026));

    modifie(1);
    champ(MARQUAGE);
    date("1", "1", "1970");
    date("9", "12", "2026");
    retour_menu();
    modification(&ctx);
    EXPECT_EQ(ecran.touches_restantes(), 0);
    EXPECT_EQ(fiche(1).Date_Marquage, TDate(9, 12, 2026));
    EXPECT_TRUE(meme_montant(ctx.solde_banque, -200, 0));
    verifie_soldes();
}

// Whichever write point of RETOUR MENU fails, the file and both balances stay as they were,
// line 21 says why and the field menu comes back with the changes still there, to try again
// or leave with Esc.
TEST_F(ModificationTest, UneEcritureQuiEchoueNeChangeNiLeFichierNiLesSoldes) {
    ajoute(entree(TDate(8, 12, 2026), "AVANT", TMontant(20, 0)));
    ajoute(marquee(entree(TDate(9, 12, 2026), "LOYER", TMontant(-300, 0)), TDate(7, 12, 2026)));
    const std::string avant = contenu_fichier(DISQUE);
    const TMontant reel = ctx.solde_reel;
    const TMontant banque = ctx.solde_banque;
    auto change_et_retour = [this] {
        modifie(2);
        champ(DEBIT);
        reponse("45");
        champ(DATE);
        date("1");
        retour_menu();
    };
    // The run has already kept its backup of the account: the write points are the operation's own.
    sauvegarde_avant_ecriture(ctx.nom_fichier);
    for (int point : {1, 2, 3}) {
        SCOPED_TRACE(point);
        // No write comes before RETOUR MENU: the points count from its entry write on.
        change_et_retour();
        simule_panne_ecriture(point, false);
        EXPECT_THROW(modification(&ctx), FinDuScript);
        EXPECT_EQ(ecran.ligne_nette(21), NON_ENREGISTREE);
        EXPECT_EQ(ecran.ligne_nette(22), "");
        EXPECT_EQ(champ_surligne(), RETOUR_MENU);
        EXPECT_EQ(ecran.ligne(20).substr(0, 10), "   2 01/12");
        EXPECT_EQ(ecran.ligne(20).substr(55, 9), "   -45.00");
        EXPECT_EQ(contenu_fichier(DISQUE), avant);
        EXPECT_TRUE(meme_montant(ctx.solde_reel, reel.Francs, reel.Centimes));
        EXPECT_TRUE(meme_montant(ctx.solde_banque, banque.Francs, banque.Centimes));
        verifie_soldes();

        // Then Esc: nothing changed.
        change_et_retour();
        ecran.touche(key::esc);
        simule_panne_ecriture(point, false);
        modification(&ctx);
        EXPECT_EQ(ecran.touches_restantes(), 0);
        EXPECT_EQ(contenu_fichier(DISQUE), avant);
        verifie_soldes();
    }

    // Once the write goes through, RETOUR MENU again commits every change.
    change_et_retour();
    retour_menu();
    simule_panne_ecriture(1, false);
    modification(&ctx);
    EXPECT_EQ(ecran.touches_restantes(), 0);
    zone_de_travail_vide();
    EXPECT_STREQ(fiche(1).libelle, "LOYER");
    EXPECT_EQ(fiche(1).Date_Op, TDate(1, 12, 2026));
    EXPECT_TRUE(meme_montant(fiche(1).montant, -45, 0));
    EXPECT_TRUE(meme_montant(ctx.solde_reel, reel.Francs - 45 + 300, 0));
    EXPECT_TRUE(meme_montant(ctx.solde_banque, banque.Francs - 45 + 300, 0));
    verifie_soldes();
}

// Ctrl+A on the main menu: the search takes the criterion chosen last without its menu; the
// payment type field still shows its menu.
TEST_F(ModificationTest, CtrlAReprendLeCritereDeLaRecherche) {
    ajoute(entree(TDate(5, 12, 2026), "LOYER", TMontant(-300, 0)));
    choisit_critere(PAR_CODE);
    ecran.touche(key::esc);
    Fiche ignoree{};
    Recherche_ligne(&ctx, ignoree, 0);

    ctx.again = 1;
    choisit_donnee();
    reponse("601");
    reponse("O");
    courant = DATE;
    champ(TYPE);
    EXPECT_THROW(modification(&ctx), FinDuScript);
    EXPECT_EQ(ecran.ligne_nette(17), "Type de paiement");
    EXPECT_EQ(+ctx.again, 0);
}

// From the main menu: the header written back holds both corrected balances.
TEST_F(ModificationTest, DepuisLeMenuPrincipalLEnteteEstReecrit) {
    ajoute(marquee(entree(TDate(5, 12, 2026), "LOYER", TMontant(-300, 0)), TDate(7, 12, 2026)));
    ecrit_fichier("fichier", std::string(NOM) + "\r\n");
    ecran.touche(key::right, 3).touche(key::enter);
    modifie(1);
    champ(DEBIT);
    reponse("250");
    retour_menu();
    EXPECT_THROW(part2("code.gec"), FinDuScript);
    EXPECT_EQ(ecran.ligne_nette(15), "TALVINE 10.0b2         SOLDE BANQUE:       -150.00    "
                                     "SOLDE REEL:        -50.00");
    ASSERT_EQ(Lecture_ligne(NOM, 0, ctx), 0);
    EXPECT_TRUE(meme_montant(ctx.solde_banque, -150, 0));
    EXPECT_TRUE(meme_montant(ctx.solde_reel, -50, 0));
    verifie_soldes();
}

} // namespace
