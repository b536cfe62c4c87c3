// Naming, creating and switching account files, driven key by key through the scripted
// console; the account file and the pointer file are checked byte by byte afterwards.
#include "console.h"
#include "fichiers.h"
#include "part1.h"
#include "test_support.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

namespace fs = std::filesystem;

namespace {

// FLECHE ends with a space. Where a question shows no answer, the tests compare with substr(0, 3),
// because the line read by ligne_nette then stops at the '>'.
const std::string FLECHE = "\xcd\xcd> ";

// Low byte first, whatever the byte order of the host. The mask turns a negative value into its
// 16-bit two's complement: -50 becomes 0xFFCE, hence the bytes CE FF.
std::string le16(int valeur) {
    const auto v = static_cast<unsigned>(valeur) & 0xffffu;
    return {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
}

// The caller converts a negative amount to unsigned first, so the shifts work on its two's
// complement: -3 gives FD FF FF FF.
std::string le32(std::uint32_t v) {
    std::string octets;
    for (int i = 0; i < 4; ++i)
        octets.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    return octets;
}

// Seven bytes: four of francs, two of centimes, then one byte 01. Both parts of a negative amount
// carry the sign, so -3.50 is passed as (-3, -50) and not as (-4, 50).
std::string montant(int francs, int centimes) {
    return le32(static_cast<std::uint32_t>(francs)) + le16(centimes) + std::string(1, '\x01');
}

// The 93 bytes of a new file's header, field by field.
std::string entete_neuf(const std::string& numero, const TDate& creation, int banque_f,
                        int banque_c, int reel_f, int reel_c) {
    // The number fills 13 bytes, padded with zeros. It must not be longer than 13 characters, or
    // the unsigned subtraction wraps and the string constructor throws; the prompt's limit of 12
    // leaves at least one zero at the end.
    std::string octets = numero + std::string(13 - numero.size(), '\0');
    octets += le32(creation.Julian());
    octets += le16(1) + le16(0);
    // Bank balance then real balance, and the same pair again on the next line: a new account
    // starts with its two pairs equal. The fields add up to 13 + 4 + 4 + 14 + 14 + 4 + 4 + 4 + 2 +
    // 30 = 93 bytes.
    octets += montant(banque_f, banque_c) + montant(reel_f, reel_c);
    octets += montant(banque_f, banque_c) + montant(reel_f, reel_c);
    octets += le32(creation.Julian());
    octets += le32(0);
    // This date does not follow `creation`: accounts created on 5/3/2025 and on 7/3/2025 are both
    // expected to hold 22/12/2026 here.
    octets += le32(TDate(22, 12, 2026).Julian());
    octets += le16(0) + std::string(30, '\0');
    return octets;
}

// Tests queue their keys first, then call the function that reads them. If it wants a key when
// none is left, FinDuScript comes out of it; tests use this to stop at a chosen question and look
// at the screen. When the call returns instead, touches_restantes() at 0 shows that no scripted
// key went unread.
class FichierTest : public DossierTemporaire {
  protected:
    void SetUp() override {
        DossierTemporaire::SetUp();
        // The print option is static, shared by every TDate, so it is set again for each test. The
        // prompts checked below depend on it: they show the day first, as in 5/3/25.
        TDate::SetPrintOption(TDate::EuropeanNumbers);
        textattr(ATTR_NORMAL);
    }

    // An answer typed over whatever the field offers.
    void reponse(const std::string& texte) {
        // This queues keys and reads nothing, so answers must be given in the order the questions
        // come. Ctrl-Del empties the field first, which matters where a name or a balance is
        // already offered.
        console.touche(key::ctrl_del).tape(texte).touche(key::enter);
    }
    // The four questions of a new file; an empty real balance keeps the bank one offered.
    void creation(const std::string& numero, const std::string& jour, const std::string& banque,
                  const std::string& reel) {
        reponse(numero);
        reponse(jour);
        // Month and year are fixed at March 2025, so a test that passes "5" as the day expects
        // TDate(5, 3, 2025) in the header.
        reponse("3");
        reponse("2025");
        reponse(banque);
        if (reel.empty())
            console.touche(key::enter);
        else
            reponse(reel);
    }
    // All the other fields are zero: the tests using it look at nom_fichier alone, to see whether
    // change_fichier replaced the name or left it.
    ctxt contexte_sur(const char* nom) {
        ctxt contexte{};
        std::snprintf(contexte.nom_fichier, sizeof contexte.nom_fichier, "%s", nom);
        return contexte;
    }
    // Paths on disk are written with '/', while the names the program is given and stores use
    // '\\'. The account compte\ABC.cpt is therefore looked for at compte/ABC.cpt.
    void compte_existant(const std::string& chemin, const std::string& octets) {
        fs::create_directories(fs::path(chemin).parent_path());
        ecrit_fichier(chemin, octets);
    }
};

// The real balance is answered by Enter alone, so the 100.50 typed for the bank is expected in
// both balances of the header.
TEST_F(FichierTest, LePremierFichierEstCreeAvecSonDossierEtNommeDansLeFichierPointeur) {
    console.tape("ABC").touche(key::enter);
    creation("12345", "5", "100.50", "");
    nouveau_fichier();

    EXPECT_EQ(contenu_fichier("compte/ABC.cpt"),
              entete_neuf("12345", TDate(5, 3, 2025), 100, 50, 100, 50));
    EXPECT_EQ(contenu_fichier("fichier"), "compte\\ABC.cpt\r\n");
    EXPECT_EQ(console.ligne_nette(16), "INITIALISATION EFFECTUE");
    // The questions were asked on these lines; once the account exists they must be blank again
    // under the final message.
    for (int y = 17; y <= 21; ++y)
        EXPECT_EQ(console.ligne_nette(y), "") << console.capture();
    // A key left over would mean that a question was skipped, even if the file came out right.
    EXPECT_EQ(console.touches_restantes(), 0);
}

TEST_F(FichierTest, LesQuestionsDeLaCreationOccupentLaZoneDeTravail) {
    console.tape("ABC").touche(key::enter);
    reponse("12345");
    reponse("5");
    reponse("3");
    reponse("2025");
    reponse("100.50");
    // The script stops one key short: the real balance is on screen with the bank's amount
    // offered, but not accepted. All the questions can then be read at once.
    EXPECT_THROW(nouveau_fichier(), FinDuScript);

    EXPECT_EQ(console.ligne_nette(16), "Num\x82ro de compte (12 caract. max.)" + FLECHE + "12345");
    EXPECT_EQ(console.ligne_nette(20), "Solde banque du compte au 5/3/25" + FLECHE + "100.50");
    // The literal is cut after \x82 because a hexadecimal escape takes every hexadecimal digit
    // that follows: the 'e' of "el" would be read as part of it. The other split literals here are
    // cut for the same reason.
    EXPECT_EQ(console.ligne_nette(21), "Solde r\x82"
                                       "el du compte au 5/3/25" +
                                           FLECHE + "100.50");
    // Five answers out of six leave nothing on disk: neither the account nor the pointer file is
    // written before the last one.
    EXPECT_FALSE(fichier_existe("compte/ABC.cpt"));
    EXPECT_FALSE(fichier_existe("fichier"));

    console.tape("ABC");
    EXPECT_THROW(nouveau_fichier(), FinDuScript);
    EXPECT_EQ(console.ligne_nette(16), "Nom du fichier " + FLECHE + "ABC");
}

// The 60 bytes after the header make this a file that creation would not write, since a new one
// has 93 bytes. Finding it unchanged proves that it was picked and not made anew.
TEST_F(FichierTest, UnFichierExistantEstChoisiSansQuestion) {
    const std::string octets =
        entete_neuf("777", TDate(1, 1, 2020), 5, 0, 5, 0) + std::string(60, 'x');
    compte_existant("compte/ABC.cpt", octets);

    console.tape("ABC").touche(key::enter);
    nouveau_fichier();
    EXPECT_EQ(console.touches_restantes(), 0);
    EXPECT_EQ(contenu_fichier("compte/ABC.cpt"), octets);
    EXPECT_EQ(contenu_fichier("fichier"), "compte\\ABC.cpt\r\n");
    EXPECT_EQ(console.ligne_nette(16), "INITIALISATION EFFECTUE");

    // Without this, the pointer file left by nouveau_fichier would satisfy the last check even if
    // change_fichier wrote none.
    fs::remove("fichier");
    ctxt contexte = contexte_sur("compte\\OLD.cpt");
    reponse("ABC");
    EXPECT_EQ(change_fichier(&contexte), Fichier_change::choisi);
    EXPECT_EQ(console.touches_restantes(), 0);
    EXPECT_STREQ(contexte.nom_fichier, "compte\\ABC.cpt");
    EXPECT_EQ(contenu_fichier("compte/ABC.cpt"), octets);
    EXPECT_EQ(contenu_fichier("fichier"), "compte\\ABC.cpt\r\n");
}

// A file too short for the header, or for its count of entries, is no account: it is refused
// with a message and the name asked again, and nothing is written to it.
TEST_F(FichierTest, UnFichierQuiNEstPasUnCompteEstRefuse) {
    const std::string court = "0123456789";
    compte_existant("compte/ABC.cpt", court);
    console.tape("ABC").touche(key::enter);
    // The exception shows that the refusal did not end the call: it went back to the name question
    // and found no key there.
    EXPECT_THROW(nouveau_fichier(), FinDuScript);
    EXPECT_EQ(console.ligne_nette(18),
              "Fichier trop court ou endommag\x82 : ce n'est pas un compte");
    // After a refusal at the first start the field comes back empty. change_fichier differs: it
    // offers the current account's name again.
    EXPECT_EQ(console.ligne_nette(16), "Nom du fichier " + FLECHE.substr(0, 3));

    // Esc at the repeated question ends the call normally. No account was chosen, so there must be
    // no pointer file.
    console.tape("ABC").touche(key::enter).touche(key::esc);
    nouveau_fichier();
    EXPECT_FALSE(fichier_existe("fichier"));
    EXPECT_EQ(contenu_fichier("compte/ABC.cpt"), court);

    ctxt contexte = contexte_sur("compte\\OLD.cpt");
    reponse("ABC");
    EXPECT_THROW(change_fichier(&contexte), FinDuScript);
    EXPECT_EQ(console.ligne_nette(19),
              "Fichier trop court ou endommag\x82 : ce n'est pas un compte");
    EXPECT_EQ(console.ligne_nette(20), "");

    reponse("ABC");
    console.touche(key::esc);
    // The context keeps its old name through both the refusal and the Esc, so the caller can go on
    // with the account it had.
    EXPECT_EQ(change_fichier(&contexte), Fichier_change::abandon);
    EXPECT_STREQ(contexte.nom_fichier, "compte\\OLD.cpt");
    EXPECT_FALSE(fichier_existe("fichier"));
    EXPECT_EQ(contenu_fichier("compte/ABC.cpt"), court);
}

// The pointer file is read back as one word: a name with a space is refused, before any
// question about creating it, and the name asked again.
TEST_F(FichierTest, UnNomAvecUnEspaceEstRefuse) {
    // A space inside, in front and at the end: none is trimmed away, so " ABC" is refused and not
    // taken for ABC.
    for (const char* nom : {"MON COMPTE", " ABC", "ABC "}) {
        SCOPED_TRACE(nom);
        console.tape(nom).touche(key::enter);
        EXPECT_THROW(nouveau_fichier(), FinDuScript);
        EXPECT_EQ(console.ligne_nette(18), "Pas d'espace dans un nom de fichier");
        EXPECT_EQ(console.ligne_nette(16), "Nom du fichier " + FLECHE.substr(0, 3));

        ctxt contexte = contexte_sur("compte\\OLD.cpt");
        reponse(nom);
        EXPECT_THROW(change_fichier(&contexte), FinDuScript);
        EXPECT_EQ(console.ligne_nette(19), "Pas d'espace dans un nom de fichier");
        EXPECT_EQ(console.ligne_nette(20), "") << "no question about creating it";
        EXPECT_STREQ(contexte.nom_fichier, "compte\\OLD.cpt");
    }
    EXPECT_FALSE(fichier_existe("fichier"));
    // Even the folder must be missing, which shows that the refusal comes before any step of the
    // creation.
    EXPECT_FALSE(fichier_existe("compte"));

    // Asked again, a name without a space is created and named.
    console.tape("MON COMPTE").touche(key::enter).tape("MON_COMPTE").touche(key::enter);
    creation("1", "5", "10", "");
    nouveau_fichier();
    EXPECT_EQ(console.touches_restantes(), 0);
    EXPECT_EQ(contenu_fichier("fichier"), "compte\\MON_COMPTE.cpt\r\n");
    EXPECT_EQ(contenu_fichier("compte/MON_COMPTE.cpt").size(), 93u);
}

TEST_F(FichierTest, LeNomTapeEstCompleteParLExtensionEtLeDossier) {
    struct Cas {
        const char* tape;
        const char* sur_disque;
        const char* complet;
    };
    const Cas cas[] = {
        {"ABC", "compte/ABC.cpt", "compte\\ABC.cpt"},
        {"ABC.DAT", "compte/ABC.DAT", "compte\\ABC.DAT"},
        {"ABC.", "compte/ABC.", "compte\\ABC."},
        {"C:\\COMPTES\\ABC", "C:/COMPTES/ABC.cpt", "C:\\COMPTES\\ABC.cpt"},
        {"X.Y\\ABC", "X.Y/ABC.cpt", "X.Y\\ABC.cpt"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.tape);
        // Where there are no drive letters, "C:" is an ordinary folder name, made under the
        // current folder like the others.
        compte_existant(c.sur_disque, entete_neuf("1", TDate(1, 1, 2020), 0, 0, 0, 0));
        ctxt contexte = contexte_sur("compte\\OLD.cpt");
        // This stands for a line of the previous account left on the screen. The loop below
        // expects it gone once another account is chosen.
        gotoxy(1, 5);
        cprintf("ligne du fichier");
        reponse(c.tape);
        EXPECT_EQ(change_fichier(&contexte), Fichier_change::choisi);
        EXPECT_EQ(console.touches_restantes(), 0);
        EXPECT_STREQ(contexte.nom_fichier, c.complet);
        EXPECT_EQ(contenu_fichier("fichier"), std::string(c.complet) + "\r\n");
        for (int y = 2; y <= 21; ++y) {
            if (y == 15) continue;
            EXPECT_EQ(console.ligne_nette(y), "") << console.capture();
        }
    }
}

TEST_F(FichierTest, RefuserLaCreationRedemandeLeNom) {
    ctxt contexte = contexte_sur("compte\\OLD.cpt");
    reponse("NEW");
    // Enter alone takes the N offered, so a creation has to be asked for explicitly.
    console.touche(key::enter);
    EXPECT_THROW(change_fichier(&contexte), FinDuScript);
    EXPECT_EQ(console.ligne_nette(19), "Fichier non existant");
    EXPECT_EQ(console.ligne_nette(20), "Voulez-vous le creer ? " + FLECHE + "N");
    EXPECT_EQ(console.ligne_nette(17), "Nom du fichier " + FLECHE + "compte\\OLD.cpt");

    reponse("NEW");
    reponse("n");
    console.touche(key::esc);
    EXPECT_EQ(change_fichier(&contexte), Fichier_change::abandon);
    EXPECT_STREQ(contexte.nom_fichier, "compte\\OLD.cpt");
    EXPECT_FALSE(fichier_existe("fichier"));
    EXPECT_FALSE(fichier_existe("compte/NEW.cpt"));
    for (int y = 16; y <= 21; ++y)
        EXPECT_EQ(console.ligne_nette(y), "") << console.capture();
}

// "compte" a file and not a folder: that is said, for FICHIER and at the first start, and the
// name asked again; no creation is offered and nothing is written.
TEST_F(FichierTest, UnDossierQuiEstUnFichierEstDit) {
    const std::string dit =
        "\"compte\" est un fichier, non un dossier : aucun compte ne peut y \x88tre";
    ecrit_fichier("compte", "notes\n");
    ctxt contexte = contexte_sur("compte\\OLD.cpt");
    reponse("NEW");
    EXPECT_THROW(change_fichier(&contexte), FinDuScript);
    EXPECT_EQ(console.ligne_nette(19), dit);
    EXPECT_EQ(console.ligne_nette(20), "");
    EXPECT_EQ(console.ligne_nette(17), "Nom du fichier " + FLECHE + "compte\\OLD.cpt");

    // The last folder of this path is also called "compte", but C:\compte is not the plain file
    // made above. The folder is judged by its whole path, so the usual offer to create is made.
    reponse("C:\\compte\\NEW");
    EXPECT_THROW(change_fichier(&contexte), FinDuScript);
    EXPECT_EQ(console.ligne_nette(20), "Voulez-vous le creer ? " + FLECHE + "N")
        << "only a folder that is a file is said";

    console.tape("ABC").touche(key::enter);
    EXPECT_THROW(nouveau_fichier(), FinDuScript);
    EXPECT_EQ(console.ligne_nette(18), dit);
    // 15 characters of question and 4 of FLECHE make 19. The untrimmed line is read here, so the
    // final space of FLECHE can be compared too.
    EXPECT_EQ(console.ligne(16).substr(0, 19), "Nom du fichier " + FLECHE);
    EXPECT_EQ(contenu_fichier("compte"), "notes\n");
    EXPECT_FALSE(fichier_existe("fichier"));
}

TEST_F(FichierTest, AccepterLaCreationCreeLeFichierEtLeChoisit) {
    ctxt contexte = contexte_sur("compte\\OLD.cpt");
    reponse("NEW");
    // A lower-case o is accepted like the capital O used in other tests.
    reponse("o");
    creation("42", "7", "-3.5", "8");
    EXPECT_EQ(change_fichier(&contexte), Fichier_change::choisi);
    EXPECT_EQ(console.touches_restantes(), 0);
    EXPECT_STREQ(contexte.nom_fichier, "compte\\NEW.cpt");
    // "-3.5" gives -3 and -50: one decimal counts as tens of centimes, and the sign goes to both
    // parts. "8" gives 8 and 0, so the two balances differ and a swap of the fields would show.
    EXPECT_EQ(contenu_fichier("compte/NEW.cpt"),
              entete_neuf("42", TDate(7, 3, 2025), -3, -50, 8, 0));
    EXPECT_EQ(contenu_fichier("fichier"), "compte\\NEW.cpt\r\n");
}

TEST_F(FichierTest, EchapALaCreationNeCreeRien) {
    struct Cas {
        const char* nom;
        int reponses; // answers given before Esc
    };
    // The number is how many entries of `reponses` are typed before Esc. With 4, for instance,
    // "1", "5", "3" and "2025" are answered and Esc falls on the bank balance. The month, which
    // would be 2, is not tried.
    const Cas cas[] = {{"numero", 0}, {"jour", 1}, {"annee", 3}, {"banque", 4}, {"reel", 5}};
    const char* reponses[] = {"1", "5", "3", "2025", "10"};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        for (int i = 0; i < c.reponses; ++i)
            reponse(reponses[i]);
        console.touche(key::esc);
        // creation_fichier receives the complete name and starts at the account number. It returns
        // -1 when the user gives up, -2 when the file cannot be made and 0 when it is written.
        EXPECT_EQ(creation_fichier("compte\\ABC.cpt"), -1);
        EXPECT_EQ(console.touches_restantes(), 0);
        EXPECT_FALSE(fichier_existe("compte/ABC.cpt"));
        for (int y = 16; y <= 21; ++y)
            EXPECT_EQ(console.ligne_nette(y), "") << console.capture();
    }

    console.tape("ABC").touche(key::esc);
    nouveau_fichier();
    EXPECT_FALSE(fichier_existe("fichier"));
}

TEST_F(FichierTest, UnFichierQuiNePeutEtreCreeNEstJamaisNomme) {
    simule_fichier_protege("compte\\ABC.cpt");
    console.tape("ABC").touche(key::enter);
    creation("1", "5", "10", "");
    // The failure is found after the last answer. nouveau_fichier then asks for a name again
    // instead of returning, and runs out of keys.
    EXPECT_THROW(nouveau_fichier(), FinDuScript);
    EXPECT_FALSE(fichier_existe("compte/ABC.cpt"));
    // The pointer file must not name an account that does not exist, so it may be written only
    // after the creation has succeeded.
    EXPECT_FALSE(fichier_existe("fichier"));
    EXPECT_EQ(console.ligne_nette(21), "Cr\x82"
                                       "ation impossible du fichier compte\\ABC.cpt");
    EXPECT_EQ(console.ligne(16).substr(0, 19), "Nom du fichier " + FLECHE);

    // The simulated protection still holds, so a direct call shows the -2 that nouveau_fichier
    // turned into a new question.
    creation("1", "5", "10", "");
    EXPECT_EQ(creation_fichier("compte\\ABC.cpt"), -2);
    EXPECT_FALSE(fichier_existe("compte/ABC.cpt"));
}

TEST_F(FichierTest, PremierDemarrageRedemandeLeNomApresUneCreationImpossible) {
    simule_fichier_protege("compte\\ABC.cpt");
    console.tape("ABC").touche(key::enter);
    creation("1", "5", "10", "");
    console.tape("XYZ").touche(key::enter);
    // The creation questions start again from the account number: nothing answered for ABC is
    // carried over to XYZ.
    creation("2", "6", "20", "");
    nouveau_fichier();
    EXPECT_EQ(console.touches_restantes(), 0);
    EXPECT_FALSE(fichier_existe("compte/ABC.cpt"));
    EXPECT_EQ(contenu_fichier("fichier"), "compte\\XYZ.cpt\r\n");
    EXPECT_EQ(contenu_fichier("compte/XYZ.cpt").size(), 93u);
    EXPECT_EQ(console.ligne_nette(16), "INITIALISATION EFFECTUE");
}

TEST_F(FichierTest, UneCreationImpossibleRedemandeLeNomSansRienChanger) {
    ctxt contexte = contexte_sur("compte\\OLD.cpt");
    // This folder does not exist and is not made for the account, unlike compte, which a first
    // creation makes. The creation therefore fails after all its questions are answered.
    reponse("C:\\NULLEPART\\ABC");
    reponse("O");
    creation("1", "5", "10", "");
    EXPECT_THROW(change_fichier(&contexte), FinDuScript);
    EXPECT_EQ(console.ligne_nette(21), "Cr\x82"
                                       "ation impossible du fichier C:\\NULLEPART\\ABC.cpt");
    EXPECT_EQ(console.ligne_nette(17), "Nom du fichier " + FLECHE + "compte\\OLD.cpt");

    reponse("C:\\NULLEPART\\ABC");
    reponse("O");
    creation("1", "5", "10", "");
    console.touche(key::esc);
    // A failed creation followed by Esc counts as giving up: the context and the pointer file stay
    // as they were before the command.
    EXPECT_EQ(change_fichier(&contexte), Fichier_change::abandon);
    EXPECT_STREQ(contexte.nom_fichier, "compte\\OLD.cpt");
    EXPECT_FALSE(fichier_existe("fichier"));
    EXPECT_FALSE(fichier_existe("C:/NULLEPART/ABC.cpt"));
}

TEST_F(FichierTest, UnSoldeIllisibleEstRedemande) {
    console.tape("ABC").touche(key::enter);
    reponse("1");
    reponse("5");
    reponse("3");
    reponse("2025");
    // Two commas fit neither reading: a decimal comma stands alone, and groups of thousands have
    // three digits.
    reponse("12,5,0");
    EXPECT_THROW(nouveau_fichier(), FinDuScript);
    EXPECT_EQ(console.ligne_nette(19), "Montant incorrect : deux d\x82"
                                       "cimales au plus, milliers par groupes de trois");
    EXPECT_EQ(console.ligne_nette(20), "Solde banque du compte au 5/3/25" + FLECHE.substr(0, 3));
    EXPECT_EQ(console.ligne_nette(21), "");

    // Once a balance is read the year is shown again where the message was.
    console.tape("ABC").touche(key::enter);
    reponse("1");
    reponse("5");
    reponse("3");
    reponse("2025");
    reponse("12,5,0");
    reponse("12.50");
    EXPECT_THROW(nouveau_fichier(), FinDuScript);
    EXPECT_EQ(console.ligne_nette(19), "Ann\x82"
                                       "e (4 caract. max.) " +
                                           FLECHE + "2025");

    console.tape("ABC").touche(key::enter);
    reponse("1");
    reponse("5");
    reponse("3");
    reponse("2025");
    reponse("12,5,0");
    reponse("12.50");
    // The real balance goes through the same check: "12x" is refused and the question comes back,
    // so 7.25 is what reaches the file.
    reponse("12x");
    reponse("7.25");
    nouveau_fichier();
    EXPECT_EQ(console.touches_restantes(), 0);
    EXPECT_EQ(contenu_fichier("compte/ABC.cpt"),
              entete_neuf("1", TDate(5, 3, 2025), 12, 50, 7, 25));
    EXPECT_EQ(contenu_fichier("fichier"), "compte\\ABC.cpt\r\n");

    // A decimal comma is read as the point; the real balance offers the bank's text as typed.
    console.tape("ABD").touche(key::enter);
    reponse("1");
    reponse("5");
    reponse("3");
    reponse("2025");
    reponse("12,50");
    // The text offered is "12,50" with its comma. Enter sends it through the same reading, which
    // gives 12 and 50 for the real balance too.
    console.touche(key::enter);
    nouveau_fichier();
    EXPECT_EQ(console.touches_restantes(), 0);
    EXPECT_EQ(contenu_fichier("compte/ABD.cpt"),
              entete_neuf("1", TDate(5, 3, 2025), 12, 50, 12, 50));
}

// The real balance offers the bank one: text put in front of it ("1100" before "1000", after
// Home) is shown as the amount it gives and confirmed, N asking again and Esc creating
// nothing. An answer typed over the one offered, or the one offered, is taken at once.
TEST_F(FichierTest, UnSoldeReelTapeDevantLOffertEstConfirme) {
    // Queues the answers up to the bank balance, leaving the script at the real one with "1000"
    // offered. The keys meant for that question must be queued right after it.
    const auto jusqu_au_reel = [&] {
        reponse("1");
        reponse("5");
        reponse("3");
        reponse("2025");
        reponse("1000");
    };
    jusqu_au_reel();
    // Home puts the cursor before the offered text without clearing it, so "1100" and "1000" join
    // into "11001000", an amount of eleven million. The question shows it in full, with N as the
    // default answer.
    console.touche(key::home).tape("1100").touche(key::enter);
    EXPECT_THROW(creation_fichier("compte\\ABC.cpt"), FinDuScript);
    EXPECT_EQ(console.ligne_nette(19),
              "Nouveau solde : 11001000.00  Est-ce le bon montant (O/N) " + FLECHE + "N");
    EXPECT_FALSE(fichier_existe("compte/ABC.cpt"));

    jusqu_au_reel();
    console.touche(key::home).tape("1100").touche(key::enter).tape("N").touche(key::enter);
    EXPECT_THROW(creation_fichier("compte\\ABC.cpt"), FinDuScript);
    EXPECT_EQ(console.ligne_nette(19), "Ann\x82"
                                       "e (4 caract. max.) " +
                                           FLECHE + "2025");
    // After N the field offers the bank's 1000 again, not the joined text that was just refused.
    EXPECT_EQ(console.ligne_nette(21), "Solde r\x82"
                                       "el du compte au 5/3/25" +
                                           FLECHE + "1000");

    jusqu_au_reel();
    console.touche(key::home).tape("1100").touche(key::enter).touche(key::esc);
    // Esc at the confirmation gives up the whole creation, as it does at the other questions, and
    // does not go back to the balance.
    EXPECT_EQ(creation_fichier("compte\\ABC.cpt"), -1);
    EXPECT_FALSE(fichier_existe("compte/ABC.cpt"));

    struct Cas {
        const char* quoi;
        // These functions only add keys to the script, so each must be called after jusqu_au_reel
        // and before creation_fichier.
        std::function<void()> reel; // the keys at the real balance
        int francs;
    };
    const Cas cas[] = {
        {"typed in front, confirmed",
         [&] {
             console.touche(key::home).tape("1100").touche(key::enter).tape("O").touche(key::enter);
         },
         11001000},
        {"typed in front, refused, then typed over",
         [&] {
             console.touche(key::home).tape("1100").touche(key::enter).tape("N").touche(key::enter);
             reponse("1100");
         },
         1100},
        {"typed over", [&] { reponse("1100"); }, 1100},
        {"typed over the one offered", [&] { console.tape("1100").touche(key::enter); }, 1100},
        {"the one offered", [&] { console.touche(key::enter); }, 1000},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        // The account of the case before must go, so that the bytes compared come from this one.
        // Its folder goes too, and creation_fichier has to make it again.
        fs::remove_all("compte");
        jusqu_au_reel();
        c.reel();
        EXPECT_EQ(creation_fichier("compte\\ABC.cpt"), 0);
        EXPECT_EQ(console.touches_restantes(), 0);
        EXPECT_EQ(contenu_fichier("compte/ABC.cpt"),
                  entete_neuf("1", TDate(5, 3, 2025), 1000, 0, c.francs, 0));
    }
}

// The longest prompts (a two-digit day and month) and the longest answers: the amount type's
// own message never runs past the work area into the menu.
// Taking an account's lock removes the temporary files its companions left; a companion whose
// name cannot be made (the account's name too long for it) removes nothing, "./.tmp" least.
TEST_F(FichierTest, LeVerrouNeRetireQueLesTemporairesDesCompagnons) {
    const std::string nom(78, 'A'); // no extension: ".aut" and ".rap" would pass 80
    ecrit_fichier(nom, "");
    ecrit_fichier(".tmp", "autre");
    // This name has 78 + 8 = 86 characters, past 80 as well, yet the file is expected to go: the
    // limit that stops the .aut and .rap names does not stop the .int one.
    ecrit_fichier(nom + ".int.tmp", "reste");
    Verrou verrou;
    EXPECT_EQ(verrouille_compte(nom.c_str(), verrou), Verrou::Prise::prise);
    EXPECT_TRUE(fichier_existe(".tmp"));
    EXPECT_FALSE(fichier_existe(nom + ".int.tmp"));
}

TEST_F(FichierTest, UnSoldeIllisibleNeDebordePasDeLaZoneDeTravail) {
    const std::string illisible = "1234567890,5,0";
    for (const bool reel : {false, true}) {
        SCOPED_TRACE(reel ? "reel" : "banque");
        reponse("1");
        reponse("25");
        reponse("12");
        reponse("2026");
        reponse(reel ? "10" : illisible);
        // A bank balance that can be read is needed to reach the real one, hence the "10" sent
        // first in that round.
        if (reel) reponse(illisible);
        EXPECT_THROW(creation_fichier("compte\\ABC.cpt"), FinDuScript);
        EXPECT_EQ(console.ligne_nette(19), "Montant incorrect : deux d\x82"
                                           "cimales au plus, milliers par groupes de trois");
        EXPECT_EQ(console.ligne_nette(20), "Solde banque du compte au 25/12/26" +
                                               (reel ? FLECHE + "10" : FLECHE.substr(0, 3)));
        // On a refusal the real balance offers the bank's 10 again, not the unreadable text. In
        // the bank round this question has not been asked yet, so its line is blank.
        EXPECT_EQ(console.ligne_nette(21), reel ? "Solde r\x82"
                                                  "el du compte au 25/12/26" +
                                                      FLECHE + "10"
                                                : "");
        for (int y = 22; y <= 25; ++y)
            EXPECT_EQ(console.ligne_nette(y), "") << console.capture();
    }
}

TEST_F(FichierTest, UnNomCompletDePlusDe80CaracteresEstRefuse) {
    const std::string a69(69, 'A');
    console.tape(a69 + "A").touche(key::enter);
    EXPECT_THROW(nouveau_fichier(), FinDuScript);
    // The question takes 19 columns, so a name of 70 characters runs past column 80 onto the next
    // line. That tail must be wiped when the name is asked again.
    EXPECT_EQ(console.ligne_nette(17), "") << "the end of the name that ran on over line 17";
    EXPECT_EQ(console.ligne_nette(18),
              "Nom de fichier trop long (80 caract\x8ares au plus, dossier "
              "et extension compris)");
    EXPECT_EQ(console.ligne_nette(16), "Nom du fichier " + FLECHE.substr(0, 3));
    EXPECT_FALSE(fichier_existe("fichier"));

    compte_existant("compte/" + a69 + ".cpt", entete_neuf("1", TDate(1, 1, 2020), 0, 0, 0, 0));
    console.tape(a69 + "A").touche(key::enter).tape(a69).touche(key::enter);
    nouveau_fichier();
    EXPECT_EQ(contenu_fichier("fichier"), "compte\\" + a69 + ".cpt\r\n");

    const std::string a74(74, 'A');
    compte_existant("X/" + a74 + ".cpt", entete_neuf("1", TDate(1, 1, 2020), 0, 0, 0, 0));
    ctxt contexte = contexte_sur("compte\\OLD.cpt");
    reponse("X\\" + a74 + "AAAA");
    EXPECT_THROW(change_fichier(&contexte), FinDuScript);
    EXPECT_EQ(console.ligne_nette(18), "") << "the end of the name that ran on over line 18";
    EXPECT_EQ(console.ligne_nette(19),
              "Nom de fichier trop long (80 caract\x8ares au plus, dossier "
              "et extension compris)");
    // A refused name must not reach the context, not even cut down to the size of its field.
    EXPECT_STREQ(contexte.nom_fichier, "compte\\OLD.cpt");

    reponse("X\\" + a74 + "AAAA");
    reponse("X\\" + a74);
    EXPECT_EQ(change_fichier(&contexte), Fichier_change::choisi);
    EXPECT_STREQ(contexte.nom_fichier, ("X\\" + a74 + ".cpt").c_str());
    EXPECT_EQ(contenu_fichier("fichier"), "X\\" + a74 + ".cpt\r\n");
}

} // namespace
