// The search of one entry and RECHERCHE's browsing, driven key by key through the scripted
// console on small account files, and the backward block scan on a large generated one.
#include "compte_fixture.h"
#include "fct_base.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace compte_test;

class RechercheTest : public CompteTest {
  protected:
    // Entries 1 to 4: the 3rd, twice the 5th, the 9th of December 2026.
    void quatre_entrees() {
        ajoute(entree(TDate(3, 12, 2026), "UN", TMontant(-1, 0)));
        ajoute(entree(TDate(5, 12, 2026), "DEUX", TMontant(-2, 0)));
        ajoute(entree(TDate(5, 12, 2026), "TROIS", TMontant(-3, 0)));
        ajoute(entree(TDate(9, 12, 2026), "QUATRE", TMontant(-4, 0)));
    }
    // Runs a search whose keys are scripted, then refuses `fois` entries (the default answer
    // N); the script must end with them.
    int refuse(Fiche& fiche, int fois, int marquee_ok = 0) {
        ecran.touche(key::enter, fois);
        int trouve = -2;
        try {
            trouve = Recherche_ligne(&ctx, fiche, marquee_ok);
        } catch (const FinDuScript&) {
            ADD_FAILURE() << "more entries offered than " << fois << "\n" << ecran.capture();
        }
        EXPECT_EQ(ecran.touches_restantes(), 0) << "fewer entries offered than " << fois;
        return trouve;
    }
    std::string ligne_de(int numero) {
        char ligne[LONG_LIGNE_FICHE + 1];
        formatte_fiche(fiche(numero), ligne, numero);
        return ligne;
    }
};

TEST_F(RechercheTest, UneMemeDateOffreLaPlusRecenteDAbord) {
    quatre_entrees();
    choisit_critere(PAR_DATE);
    date("5");
    Fiche trouvee{};
    EXPECT_THROW(Recherche_ligne(&ctx, trouvee, 0), FinDuScript);
    EXPECT_EQ(ecran.ligne(16), ligne_de(3));
    EXPECT_EQ(ecran.ligne_nette(17), "Est-ce la bonne fiche (O/N) " + FLECHE + "N");
    EXPECT_EQ(ctx.date_sys, TDate(5, 12, 2026));

    ecran.offertes.clear();
    choisit_critere(PAR_DATE);
    date("5");
    ecran.touche(key::enter); // N: the next one
    reponse("o");
    EXPECT_EQ(Recherche_ligne(&ctx, trouvee, 0), 2);
    EXPECT_EQ(ecran.touches_restantes(), 0);
    EXPECT_EQ(ecran.offertes, (std::vector<int>{3, 2}));
    EXPECT_STREQ(trouvee.libelle, "DEUX");
    EXPECT_EQ(std::memcmp(&trouvee, octets_fiche(2).data(), sizeof trouvee), 0);
}

TEST_F(RechercheTest, UneReponseAutreQueOuiOuNonEstRedemandee) {
    quatre_entrees();
    choisit_critere(PAR_DATE);
    date("9");
    reponse("x");
    EXPECT_THROW(
        {
            Fiche f{};
            Recherche_ligne(&ctx, f, 0);
        },
        FinDuScript);
    EXPECT_EQ(ecran.ligne(16), ligne_de(4));
    EXPECT_EQ(ecran.ligne_nette(17), "Est-ce la bonne fiche (O/N) " + FLECHE + "N");
}

TEST_F(RechercheTest, RienQuiCorrespondeDitDonneeNonTrouvee) {
    quatre_entrees();
    struct Cas {
        const char* nom;
        int francs_debit; // a debit of this many francs, or none (0): every entry refused
    };
    for (const Cas& c : {Cas{"nothing matches", 7}, Cas{"every match refused", 0}}) {
        SCOPED_TRACE(c.nom);
        ecran.offertes.clear();
        choisit_critere(PAR_MONTANT);
        ecran.tape("D");
        reponse(c.francs_debit == 0 ? "2" : std::to_string(c.francs_debit));
        Fiche f{};
        EXPECT_EQ(refuse(f, c.francs_debit == 0 ? 1 : 0), -1);
        EXPECT_EQ(ecran.offertes, c.francs_debit == 0 ? std::vector<int>{2} : std::vector<int>{});
        for (int y = 16; y <= 20; ++y)
            EXPECT_EQ(ecran.ligne_nette(y), "") << y;
        EXPECT_EQ(ecran.ligne_nette(21), "Donn\x82"
                                         "e non trouv\x82"
                                         "e");
    }
}

TEST_F(RechercheTest, SansEntreeLaRechercheNeTrouveRien) {
    for (Critere c : {PAR_DATE, PAR_CODE}) {
        SCOPED_TRACE(c);
        choisit_critere(c);
        if (c == PAR_DATE)
            date("5");
        else
            reponse("601");
        Fiche f{};
        EXPECT_EQ(Recherche_ligne(&ctx, f, 0), -1);
        EXPECT_EQ(ecran.touches_restantes(), 0);
        EXPECT_EQ(ecran.ligne_nette(21), "Donn\x82"
                                         "e non trouv\x82"
                                         "e");
    }
    // By number only Esc leaves: 0, the default, is no entry, and the screen says so.
    choisit_critere(PAR_NUMERO);
    ecran.touche(key::enter);
    Fiche f{};
    EXPECT_THROW(Recherche_ligne(&ctx, f, 0), FinDuScript);
    EXPECT_EQ(ecran.ligne_nette(16), "N. D'ENREGISTREMENT " + FLECHE + "0");
    EXPECT_EQ(ecran.ligne_nette(17), "Aucune fiche dans ce compte : Echap pour revenir");
}

TEST_F(RechercheTest, UnDebitSeTrouveParDAvecOuSansSigneJamaisParC) {
    ajoute(entree(TDate(1, 12, 2026), "DEBIT", TMontant(-12, -50)));
    ajoute(entree(TDate(2, 12, 2026), "CREDIT", TMontant(12, 50)));
    Fiche invalide = entree(TDate(3, 12, 2026), "INVALIDE", TMontant(-12, -50));
    invalide.montant.Valid = 0;
    ajoute(invalide);
    ajoute(entree(TDate(4, 12, 2026), "AUTRE", TMontant(-7, 0)));
    // The two amounts at the limits, which DEBIT and CREDIT take.
    ajoute(entree(TDate(5, 12, 2026), "PLUS GRAND DEBIT", TMontant(-2147483647 - 1, -99)));
    ajoute(entree(TDate(6, 12, 2026), "PLUS GRAND CREDIT", TMontant(2147483647, 99)));
    struct Cas {
        const char* touche;
        const char* montant;
        std::vector<int> offertes;
    };
    const Cas cas[] = {
        {"D", "12.50", {1}},
        {"d", "-12.50", {1}},
        {"C", "12.50", {2}},
        {"c", "-12.50", {2}},
        {"D", "7", {4}},
        {"C", "7", {}},
        {"D", "12,50", {1}},
        {"D", "-2147483648.99", {5}},
        {"C", "2147483647.99", {6}},
        {"c", "-2147483647.99", {6}},
        {"D", "2147483647.99", {}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::string(c.touche) + " " + c.montant);
        ecran.offertes.clear();
        choisit_critere(PAR_MONTANT);
        ecran.tape("x").tape(c.touche); // a key other than C or D is ignored
        reponse(c.montant);
        Fiche f{};
        EXPECT_EQ(refuse(f, static_cast<int>(c.offertes.size())), -1);
        EXPECT_EQ(ecran.offertes, c.offertes);
    }
}

TEST_F(RechercheTest, LaQuestionDuMontantSeReposeSurUnTexteIllisible) {
    ajoute(entree(TDate(1, 12, 2026), "DEBIT", TMontant(-12, -50)));
    choisit_critere(PAR_MONTANT);
    Fiche f{};
    EXPECT_THROW(Recherche_ligne(&ctx, f, 0), FinDuScript);
    EXPECT_EQ(ecran.ligne_nette(16), "(C)r\x82"
                                     "dit ou (D)\x82"
                                     "bit ?");

    choisit_critere(PAR_MONTANT);
    ecran.tape("D");
    reponse("12,5,0");
    EXPECT_THROW(Recherche_ligne(&ctx, f, 0), FinDuScript);
    EXPECT_EQ(ecran.ligne_nette(16), "D\x82"
                                     "bit " +
                                         FLECHE.substr(0, 3));
    EXPECT_EQ(ecran.ligne_nette(17), "Montant incorrect : deux d\x82"
                                     "cimales au plus, milliers par groupes de trois");

    choisit_critere(PAR_MONTANT);
    ecran.tape("D");
    reponse("12,5,0");
    reponse("12.50");
    reponse("o");
    EXPECT_EQ(Recherche_ligne(&ctx, f, 0), 1);

    // No credit is the opposite of -2147483648.99: asked again, as CREDIT asks.
    choisit_critere(PAR_MONTANT);
    ecran.tape("C");
    reponse("-2147483648.99");
    EXPECT_THROW(Recherche_ligne(&ctx, f, 0), FinDuScript);
    EXPECT_EQ(ecran.ligne_nette(16), "Cr\x82"
                                     "dit " +
                                         FLECHE.substr(0, 3));
    EXPECT_EQ(ecran.ligne_nette(17), "Montant trop grand : 2147483647.99 au plus");
}

TEST_F(RechercheTest, UnCodeTapeEnMinusculesTrouveLeCodeStocke) {
    Fiche ab = entree(TDate(1, 12, 2026), "AB", TMontant(-1, 0));
    std::memcpy(ab.code, "AB       ", sizeof ab.code);
    ajoute(ab);
    ajoute(entree(TDate(2, 12, 2026), "AUTRE", TMontant(-1, 0)));
    choisit_critere(PAR_CODE);
    EXPECT_THROW(
        {
            Fiche f{};
            Recherche_ligne(&ctx, f, 0);
        },
        FinDuScript);
    EXPECT_EQ(ecran.ligne_nette(16), "Code compta. " + FLECHE.substr(0, 3));

    choisit_critere(PAR_CODE);
    reponse("ab");
    reponse("O");
    Fiche f{};
    EXPECT_EQ(Recherche_ligne(&ctx, f, 0), 1);
    EXPECT_EQ(ecran.offertes, std::vector<int>{1});
}

TEST_F(RechercheTest, LeTypeDePaiementEtLeNumeroDeCheque) {
    Fiche cheque = entree(TDate(1, 12, 2026), "CHEQUE 42", TMontant(-5, 0));
    cheque.mode_paiement = Mode_Paiement{42, TYPE_CHEQUE};
    ajoute(cheque);
    Fiche autre = entree(TDate(2, 12, 2026), "CHEQUE 43", TMontant(-5, 0));
    autre.mode_paiement = Mode_Paiement{43, TYPE_CHEQUE};
    ajoute(autre);
    ajoute(entree(TDate(3, 12, 2026), "CARTE", TMontant(-5, 0)));
    Fiche vir = entree(TDate(4, 12, 2026), "VIREMENT", TMontant(5, 0));
    vir.mode_paiement = Mode_Paiement{0, TYPE_VIR};
    ajoute(vir);

    choisit_critere(PAR_TYPE);
    choisit_type(CHEQUE);
    reponse("42");
    Fiche f{};
    EXPECT_EQ(refuse(f, 1), -1);
    EXPECT_EQ(ecran.offertes, std::vector<int>{1});

    ecran.offertes.clear();
    choisit_critere(PAR_TYPE);
    choisit_type(CB);
    EXPECT_EQ(refuse(f, 1), -1);
    EXPECT_EQ(ecran.offertes, std::vector<int>{3});
}

// Each key of the criterion menu from each highlighted item; the menu draws the six labels.
TEST_F(RechercheTest, LesTouchesDuMenuDesCriteres) {
    struct Cas {
        int depuis;
        int touche;
        int vers;
    };
    // TYPE DE PAIEMENT and OBJET have no partner on the other line; Left on the first item
    // reaches CODE COMPTA., and only Right on CODE COMPTA. reaches OBJET.
    const Cas cas[] = {
        {0, key::space, 3}, {3, key::up, 0},    {1, key::down, 4},  {4, key::space, 1},
        {2, key::space, 2}, {2, key::up, 2},    {2, key::down, 2},  {5, key::up, 5},
        {0, key::left, 4},  {5, key::right, 0}, {2, key::right, 3}, {3, key::left, 2},
        {1, 'x', 1},        {3, key::pgdn, 3},  {4, key::down, 1},  {0, key::right, 1},
        {1, key::left, 0},  {4, key::right, 5}, {5, key::down, 5},  {5, key::space, 5},
        {5, key::left, 4},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::to_string(c.depuis) + " key " + std::to_string(c.touche));
        choisit_critere(static_cast<Critere>(c.depuis));
        ecran.touche(key::esc); // leaves at the value question
        Fiche f{};
        EXPECT_EQ(Recherche_ligne(&ctx, f, 0), -1);
        ecran.touche(c.touche);
        EXPECT_THROW(Recherche_ligne(&ctx, f, 0), FinDuScript);
        EXPECT_EQ(ecran.ligne_nette(16), "Choisissez le moyen d'identification");
        EXPECT_EQ(ecran.ligne_nette(17),
                  "N. D'ENREGISTREMENT DATE                TYPE DE PAIEMENT");
        EXPECT_EQ(ecran.ligne_nette(18), "CREDIT/DEBIT        CODE COMPTA.        OBJET");
        const int places[6][2] = {{1, 17}, {21, 17}, {41, 17}, {1, 18}, {21, 18}, {41, 18}};
        for (int i = 0; i < 6; ++i)
            for (int x = places[i][0]; x < places[i][0] + 19; ++x)
                EXPECT_EQ(ecran.attribut(x, places[i][1]),
                          i == c.vers ? ATTR_SURBRILLANCE : ATTR_NORMAL)
                    << "item " << i << " column " << x;
        EXPECT_EQ(critere_courant(), c.vers);
    }
}

TEST_F(RechercheTest, EchapAuMenuOuALaValeurEffaceLaZoneDeTravail) {
    quatre_entrees();
    Fiche f{};
    ecran.touche(key::esc);
    EXPECT_EQ(Recherche_ligne(&ctx, f, 0), -1);
    zone_de_travail_vide();
    for (Critere c : {PAR_NUMERO, PAR_DATE, PAR_TYPE, PAR_MONTANT, PAR_CODE, PAR_OBJET}) {
        SCOPED_TRACE(c);
        choisit_critere(c);
        ecran.touche(key::esc);
        EXPECT_EQ(Recherche_ligne(&ctx, f, 0), -1);
        EXPECT_EQ(ecran.touches_restantes(), 0);
        zone_de_travail_vide();
    }
    // At the confirmation question Esc leaves the entry and the question in place.
    choisit_critere(PAR_DATE);
    date("9");
    ecran.touche(key::esc);
    EXPECT_EQ(Recherche_ligne(&ctx, f, 0), -1);
    EXPECT_EQ(ecran.ligne(16), ligne_de(4));
    EXPECT_EQ(ecran.texte(1, 17, 27), "Est-ce la bonne fiche (O/N)");
}

// By number: asked again until in bounds; the number offered (the last entry) is taken at
// once, any other is shown with "Est-ce la bonne fiche (O/N)" first, N asking the number again.
TEST_F(RechercheTest, ParNumeroDansLesBornesEtConfirmeQuandIlDiffereDeLOffert) {
    quatre_entrees();
    Fiche marquee_2 = marquee(fiche(2), TDate(6, 12, 2026));
    Ecriture_ligne(NOM, 2, marquee_2);
    choisit_critere(PAR_NUMERO);
    Fiche f{};
    EXPECT_THROW(Recherche_ligne(&ctx, f, 1), FinDuScript);
    EXPECT_EQ(ecran.ligne_nette(16), "N. D'ENREGISTREMENT " + FLECHE + "4");

    // Each number that is no entry is said under the question, then asked again.
    for (const char* hors : {"5", "0", "abc"}) {
        SCOPED_TRACE(hors);
        choisit_critere(PAR_NUMERO);
        reponse(hors);
        EXPECT_THROW(Recherche_ligne(&ctx, f, 1), FinDuScript);
        EXPECT_EQ(ecran.ligne_nette(17), "Num\x82ro de fiche de 1 \x85 4");
        EXPECT_EQ(ecran.texte(1, 16, 20), "N. D'ENREGISTREMENT ");
    }
    choisit_critere(PAR_NUMERO);
    reponse("5");
    reponse("0");
    reponse("abc");
    reponse("2");
    EXPECT_THROW(Recherche_ligne(&ctx, f, 1), FinDuScript);
    EXPECT_EQ(ecran.ligne(16), ligne_de(2));
    EXPECT_EQ(ecran.texte(1, 17, 27), "Est-ce la bonne fiche (O/N)");

    choisit_critere(PAR_NUMERO);
    reponse("2");
    reponse("N");
    reponse("1");
    reponse("O");
    EXPECT_EQ(Recherche_ligne(&ctx, f, 1), 1);
    EXPECT_EQ(ecran.offertes, (std::vector<int>{2, 1}));

    choisit_critere(PAR_NUMERO);
    reponse("2");
    reponse("O");
    EXPECT_EQ(Recherche_ligne(&ctx, f, 1), 2);
    EXPECT_EQ(ecran.touches_restantes(), 0);
    EXPECT_EQ(std::memcmp(&f, &marquee_2, sizeof f), 0);

    // The offered number, as offered or typed again: no question.
    ecran.offertes.clear();
    choisit_critere(PAR_NUMERO);
    ecran.touche(key::enter);
    EXPECT_EQ(Recherche_ligne(&ctx, f, 1), 4);
    choisit_critere(PAR_NUMERO);
    reponse("4");
    EXPECT_EQ(Recherche_ligne(&ctx, f, 1), 4);
    EXPECT_EQ(ecran.touches_restantes(), 0);
    EXPECT_TRUE(ecran.offertes.empty());

    // Esc at the question gives up the search.
    choisit_critere(PAR_NUMERO);
    reponse("3");
    ecran.touche(key::esc);
    EXPECT_EQ(Recherche_ligne(&ctx, f, 1), -1);
}

// The number offered (13) is replaced by the number typed over it, in either mode, and that
// other number is confirmed; a deleting key first edits it (the number is padded with blanks).
TEST_F(RechercheTest, LeNumeroOffertSeRemplaceOuSEdite) {
    for (int i = 1; i <= 13; ++i)
        ajoute(entree(TDate(i, 12, 2026), "ENTREE", TMontant(-i, 0)));
    const struct {
        const char* quoi;
        std::vector<int> touches; // then Enter, and O
        int trouve;
    } cas[] = {
        {"typed over", {'1'}, 1},
        {"typed over in overwrite mode", {key::ins, '1'}, 1},
        {"Right and Del first", {key::right, key::del}, 1},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.quoi);
        ecran.offertes.clear();
        choisit_critere(PAR_NUMERO);
        for (int t : c.touches)
            ecran.touche(t);
        ecran.touche(key::enter);
        reponse("O");
        Fiche f{};
        EXPECT_EQ(Recherche_ligne(&ctx, f, 1), c.trouve);
        EXPECT_EQ(ecran.offertes, (std::vector<int>{c.trouve}));
        EXPECT_EQ(ecran.touches_restantes(), 0);
        if (c.touches.front() == key::ins) {
            // Insert mode again for what follows.
            choisit_critere(PAR_NUMERO);
            ecran.touche(key::ins).touche(key::esc);
            EXPECT_EQ(Recherche_ligne(&ctx, f, 1), -1);
        }
    }
}

// From 10,000 entries on, the number offered is the whole number of the last entry, and every
// entry of a full account can be typed; MARQUAGE takes it the same way.
TEST_F(RechercheTest, LeNumeroOffertEstEntierJusquAuCompteComplet) {
    struct Cas {
        int nombre;       // entries in the account
        const char* tape; // null: the number offered accepted
        int attendu;
    };
    const Cas cas[] = {
        {9999, nullptr, 9999},   {10000, nullptr, 10000}, {32766, nullptr, 32766},
        {32766, "32765", 32765}, {32766, "12345", 12345}, {32766, "327660", 32766},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::to_string(c.nombre) + " " + (c.tape != nullptr ? c.tape : "Enter"));
        std::string octets(reinterpret_cast<const char*>(&ctx), ENTETE);
        for (int n = 1; n <= c.nombre; ++n) {
            const Fiche f =
                entree(TDate(1, 1, 2000), ("E" + std::to_string(n)).c_str(), TMontant(-1, 0));
            octets += std::string(reinterpret_cast<const char*>(&f), sizeof f);
        }
        ecrit_fichier(DISQUE, octets);
        ctx.suivant = static_cast<std::int16_t>(c.nombre + 1);

        choisit_critere(PAR_NUMERO);
        Fiche f{};
        EXPECT_THROW(Recherche_ligne(&ctx, f, 0), FinDuScript);
        EXPECT_EQ(ecran.ligne_nette(16),
                  "N. D'ENREGISTREMENT " + FLECHE + std::to_string(c.nombre));

        choisit_critere(PAR_NUMERO);
        if (c.tape == nullptr)
            ecran.touche(key::enter);
        else
            reponse(c.tape);                     // a sixth digit is not taken
        if (c.attendu != c.nombre) reponse("O"); // the entry shown is the one
        EXPECT_EQ(Recherche_ligne(&ctx, f, 0), c.attendu);
        EXPECT_EQ(ecran.touches_restantes(), 0);
        EXPECT_EQ(std::string(f.libelle), "E" + std::to_string(c.attendu));
    }
    // MARQUAGE of the last entry of the full account, by the number offered.
    choisit_critere(PAR_NUMERO);
    ecran.touche(key::enter);
    date("15");
    marquage(&ctx);
    EXPECT_EQ(ecran.touches_restantes(), 0);
    EXPECT_EQ(fiche(32766).Date_Marquage, TDate(15, 12, 2026));
    EXPECT_EQ(fiche(32765).Date_Marquage, NON_MARQUEE);
}

// Ctrl+A or Ctrl+R on the main menu: no criterion menu, the criterion chosen last serves.
TEST_F(RechercheTest, AgainReprendLeDernierCritereSansMenu) {
    quatre_entrees();
    choisit_critere(PAR_CODE);
    ecran.touche(key::esc);
    Fiche f{};
    Recherche_ligne(&ctx, f, 0);
    for (std::int16_t again : {1, 2}) {
        SCOPED_TRACE(again);
        ctx.again = again;
        EXPECT_THROW(Recherche_ligne(&ctx, f, 0), FinDuScript);
        EXPECT_EQ(ecran.ligne_nette(16), "Code compta. " + FLECHE.substr(0, 3));
        EXPECT_EQ(ecran.ligne_nette(17), "");
        EXPECT_EQ(ecran.ligne_nette(18), "");
    }
    ctx.again = 1;
    reponse("601");
    ecran.touche(key::enter);
    reponse("O");
    EXPECT_EQ(Recherche_ligne(&ctx, f, 0), 3);
    EXPECT_EQ(ecran.offertes, (std::vector<int>{4, 3}));
}

// The same from the main menu: Ctrl+A on RECHERCHE goes straight to the code question.
TEST_F(RechercheTest, CtrlAAuMenuPrincipal) {
    quatre_entrees();
    choisit_critere(PAR_CODE);
    ecran.touche(key::esc);
    Fiche f{};
    Recherche_ligne(&ctx, f, 0);
    ecrit_fichier("fichier", std::string(NOM) + "\r\n");
    ecran.touche(key::down).touche(key::ctrl_a);
    reponse("601");
    EXPECT_THROW(part2("code.gec"), FinDuScript);
    EXPECT_EQ(ecran.ligne(16), ligne_de(4));
    EXPECT_EQ(ecran.ligne_nette(17), "Est-ce la bonne fiche (O/N) " + FLECHE + "N");
    EXPECT_EQ(ecran.ligne_nette(18), "");
}

// With Ctrl+R and cheques as the type chosen last, no cheque number is asked: the pattern
// has number 0, the number of a cheque recorded without one.
TEST_F(RechercheTest, CtrlRSurLesChequesChercheLeChequeSansNumero) {
    Fiche sans = entree(TDate(1, 12, 2026), "SANS NUMERO", TMontant(5, 0));
    sans.mode_paiement = Mode_Paiement{0, TYPE_CHEQUE};
    ajoute(sans);
    Fiche avec = entree(TDate(2, 12, 2026), "AVEC NUMERO", TMontant(-5, 0));
    avec.mode_paiement = Mode_Paiement{8, TYPE_CHEQUE};
    ajoute(avec);
    choisit_critere(PAR_TYPE);
    choisit_type(CHEQUE);
    ecran.touche(key::esc);
    Fiche f{};
    Recherche_ligne(&ctx, f, 0);
    ctx.again = 2;
    Fiche trouvee{};
    EXPECT_EQ(refuse(trouvee, 1), -1);
    EXPECT_EQ(ecran.offertes, std::vector<int>{1});
}

struct CasNavigation {
    std::vector<int> touches;
    int n; // entry on line 13
};

// Browsing 5 entries from entry 3: entry n always on line 13, the entries before it above.
TEST_F(RechercheTest, ParcoursAutourDeLaFicheTrouveeAvecCinqEntrees) {
    for (int i = 1; i <= 5; ++i)
        ajoute(entree(TDate(static_cast<unsigned>(i), 12, 2026),
                      ("ENTREE " + std::to_string(i)).c_str(), TMontant(-i, 0)));
    const CasNavigation cas[] = {
        {{}, 3},
        {{key::home}, 5},
        {{key::end}, 5},
        {{key::up}, 2},
        {{key::up, key::up, key::up}, 1},
        {{key::down}, 4},
        {{key::down, key::down, key::down}, 5},
        {{key::pgdn}, 5},
        {{key::space}, 5},
        {{key::pgup}, 1},
        {{key::pgup, key::pgdn}, 5},
        {{key::up, key::up, key::pgdn}, 5},
        {{'x'}, 3},
    };
    for (const CasNavigation& c : cas) {
        SCOPED_TRACE(::testing::PrintToString(c.touches));
        choisit_numero(3);
        for (int t : c.touches)
            ecran.touche(t);
        EXPECT_THROW(recherche(&ctx), FinDuScript);
        zone_de_travail_vide();
        for (int y = 2; y <= 14; ++y) {
            const int numero = y - 13 + c.n;
            if (y <= 13 && numero >= 1)
                EXPECT_EQ(ecran.ligne(y), ligne_de(numero)) << "line " << y;
            else
                EXPECT_EQ(ecran.ligne_nette(y), "") << "line " << y;
        }
    }
    // Esc ends the browsing: back to the main menu.
    choisit_numero(3);
    ecran.touche(key::esc);
    recherche(&ctx);
    EXPECT_EQ(ecran.touches_restantes(), 0);
}

TEST_F(RechercheTest, ParcoursDUnGrandCompte) {
    for (int i = 1; i <= 30; ++i)
        ajoute(entree(TDate(1, 1, 2026), ("E" + std::to_string(i)).c_str(), TMontant(-i, 0)));
    const CasNavigation cas[] = {
        {{}, 20},
        {{key::home}, 12},
        {{key::end}, 30},
        {{key::pgdn}, 30},
        {{key::pgup}, 8},
        {{key::pgup, key::pgup}, 1},
        {{key::up}, 19},
        {{key::space}, 30},
        {{key::end, key::down}, 30},
        {{key::home, key::up}, 11},
    };
    for (const CasNavigation& c : cas) {
        SCOPED_TRACE(::testing::PrintToString(c.touches));
        choisit_numero(20);
        for (int t : c.touches)
            ecran.touche(t);
        EXPECT_THROW(recherche(&ctx), FinDuScript);
        for (int y = 2; y <= 13; ++y) {
            const int numero = y - 13 + c.n;
            if (numero >= 1)
                EXPECT_EQ(ecran.ligne(y), ligne_de(numero)) << "line " << y;
            else
                EXPECT_EQ(ecran.ligne_nette(y), "") << "line " << y;
        }
        EXPECT_EQ(ecran.ligne_nette(14), "");
    }
}

TEST_F(RechercheTest, RechercheNEcritRien) {
    quatre_entrees();
    const std::string avant = contenu_fichier(DISQUE);
    choisit_critere(PAR_DATE);
    date("5");
    reponse("o");
    ecran.touche(key::end).touche(key::esc);
    recherche(&ctx);
    EXPECT_EQ(ecran.touches_restantes(), 0);
    EXPECT_EQ(contenu_fichier(DISQUE), avant);
    verifie_soldes();
}

// A file shorter than its header says: the entries it holds are still searched, and the
// message tells how many could not be read.
TEST_F(RechercheTest, UnFichierTronqueEstCherchePourCeQuIlContient) {
    quatre_entrees();
    ctx.suivant = 7;
    choisit_critere(PAR_DATE);
    date("3");
    Fiche f{};
    EXPECT_EQ(refuse(f, 1), -1);
    EXPECT_EQ(ecran.offertes, std::vector<int>{1});
    EXPECT_EQ(ecran.ligne_nette(21), "Donn\x82"
                                     "e non trouv\x82"
                                     "e (2 fiches illisibles)");

    choisit_critere(PAR_NUMERO);
    reponse("6");
    EXPECT_EQ(Recherche_ligne(&ctx, f, 0), -1);
    EXPECT_EQ(ecran.ligne_nette(21), "Lecture impossible dans le fichier");
}

// The scan from the newest entry, a block at a time, against the same search made entry by
// entry: the same entries in the same order, across block boundaries, with the marked
// entries passed over for marking; the file is never open while a key is awaited.
TEST_F(RechercheTest, LeParcoursParBlocsOffreLesMemesFichesQueFicheParFiche) {
    const int nombre = 3 * Lecteur_fiches::FICHES_PAR_BLOC + 17;
    const int bloc = Lecteur_fiches::FICHES_PAR_BLOC;
    std::string octets = contenu_fichier(DISQUE);
    unsigned graine = 12345;
    auto hasard = [&graine] {
        graine = graine * 1103515245u + 12345u;
        return (graine >> 16) % 100;
    };
    for (int n = 1; n <= nombre; ++n) {
        Fiche f = entree(TDate(1, 1, 2000), "E", TMontant(-n, 0));
        const int fin_de_bloc = nombre - (nombre - n) / bloc * bloc;
        const bool bord = n == 1 || n == nombre || n == fin_de_bloc || n == fin_de_bloc - bloc + 1;
        if (bord || hasard() < 3) std::memcpy(f.code, "CIBLE    ", sizeof f.code);
        if (hasard() < 30) f.Date_Marquage = TDate(2, 1, 2000);
        octets += std::string(reinterpret_cast<const char*>(&f), sizeof f);
    }
    ecrit_fichier(DISQUE, octets);
    ctx.suivant = static_cast<std::int16_t>(nombre + 1);

    for (int marquee_ok : {0, 1}) {
        SCOPED_TRACE(marquee_ok);
        std::vector<int> attendues;
        for (int n = nombre; n >= 1; --n) {
            Fiche f{};
            ASSERT_EQ(Lecture_ligne(NOM, n, f), 0);
            if (std::memcmp(f.code, "CIBLE    ", sizeof f.code) != 0) continue;
            if (marquee_ok != 0 && TDate(f.Date_Marquage).Year() != 1970) continue;
            attendues.push_back(n);
        }
        ASSERT_GT(attendues.size(), 20u);

        ecran.offertes.clear();
        choisit_critere(PAR_CODE);
        reponse("cible");
        for (std::size_t i = 0; i < attendues.size(); ++i)
            ecran.touche(key::enter);
        Fiche f{};
        EXPECT_EQ(Recherche_ligne(&ctx, f, marquee_ok), -1);
        EXPECT_EQ(ecran.touches_restantes(), 0);
        EXPECT_EQ(ecran.offertes, attendues);

        // The last one accepted: its record is the one in the file.
        ecran.offertes.clear();
        choisit_critere(PAR_CODE);
        reponse("cible");
        for (std::size_t i = 1; i < attendues.size(); ++i)
            ecran.touche(key::enter);
        reponse("O");
        EXPECT_EQ(Recherche_ligne(&ctx, f, marquee_ok), attendues.back());
        EXPECT_EQ(std::memcmp(&f, octets_fiche(attendues.back()).data(), sizeof f), 0);
    }
}

} // namespace

namespace {

// By label: the entries whose label holds the text typed, case, accents (code page 437) and
// repeated blanks aside, offered from the newest; N to each gives "Donnée non trouvée".
TEST_F(RechercheTest, ParObjetSansRegarderCasseAccentsNiBlancs) {
    const char* const libelles[] = {"\x90lectricit\x82  EDF", "LOYER MARS",  "electricite edf",
                                    "Caf\x82 du coin",        "EDF ACOMPTE", "ELECTRICITE   EDF"};
    for (int i = 0; i < 6; ++i)
        ajoute(entree(TDate(static_cast<unsigned>(i + 1), 12, 2026), libelles[i],
                      TMontant(-(i + 1), 0)));
    struct Cas {
        const char* tape;
        std::vector<int> offertes;
    };
    const Cas cas[] = {
        {"edf", {6, 5, 3, 1}},
        {"\x82LECTRICIT\x90 edf", {6, 3, 1}}, // accents on the other letters
        {"electricite      EDF", {6, 3, 1}},  // repeated blanks
        {"  caf\x82 ", {4}},                  // blanks around, an accent kept
        {"cafe du", {4}},
        {"gaz", {}},               // no match
        {"e", {6, 5, 4, 3, 2, 1}}, // every entry matches
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.tape);
        ecran.offertes.clear();
        choisit_critere(PAR_OBJET);
        reponse(c.tape);
        for (std::size_t i = 0; i < c.offertes.size(); ++i)
            reponse("N");
        Fiche f{};
        EXPECT_EQ(Recherche_ligne(&ctx, f, 0), -1);
        EXPECT_EQ(ecran.touches_restantes(), 0);
        EXPECT_EQ(ecran.offertes, c.offertes);
        EXPECT_EQ(ecran.ligne_nette(21), "Donn\x82"
                                         "e non trouv\x82"
                                         "e");
    }
    // O takes the entry offered; a text of blanks only is asked again.
    choisit_critere(PAR_OBJET);
    reponse("   ");
    reponse("loyer");
    reponse("O");
    Fiche f{};
    EXPECT_EQ(Recherche_ligne(&ctx, f, 0), 2);
    EXPECT_STREQ(f.libelle, "LOYER MARS");
    // Ctrl+A reuses the criterion: the label is asked at once.
    ctx.again = 1;
    EXPECT_THROW(Recherche_ligne(&ctx, f, 0), FinDuScript);
    EXPECT_EQ(ecran.ligne_nette(16), "Objet " + FLECHE.substr(0, 3));
    EXPECT_EQ(ecran.ligne_nette(17), "");
    ctx.again = 0;
    // For marking, the marked entries are passed over.
    Ecriture_ligne(NOM, 6, marquee(fiche(6), TDate(7, 12, 2026)));
    ecran.offertes.clear();
    choisit_critere(PAR_OBJET);
    reponse("EDF");
    reponse("N");
    reponse("N");
    reponse("N");
    EXPECT_EQ(Recherche_ligne(&ctx, f, 1), -1);
    EXPECT_EQ(ecran.offertes, (std::vector<int>{5, 3, 1}));
}

} // namespace
