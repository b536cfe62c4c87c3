// Transfers between two accounts, from COMPTES (V): both files checked from their bytes, the
// questions and their refusals, Esc at each question, the other account held by a second
// program, and a stop at every write point of a transfer followed by the next open of either
// account: both entries or neither, exactly once.
#include "compte_base.h"
#include "comptes_dossier.h"
#include "console.h"
#include "export.h"
#include "fct_base.h"
#include "fichiers.h"
#include "journal.h"
#include "part1.h"
#include "sauvegarde.h"
#include "test_support.h"
#include "verrou.h"
#include "virement.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace comptes_test;

namespace {

const char COURANT[] = "compte\\COURANT.cpt";
const char LIVRET[] = "compte\\LIVRET.cpt";
const char DISQUE_COURANT[] = "compte/COURANT.cpt";
const char DISQUE_LIVRET[] = "compte/LIVRET.cpt";
const std::string LIBELLE = "EPARGNE NOEL";

Compte compte_du_mois(const std::string& numero, std::vector<unsigned> jours,
                      std::int64_t reel_init) {
    Compte c;
    c.numero = numero;
    c.banque_init = reel_init;
    c.reel_init = reel_init;
    for (unsigned jour : jours)
        c.ecritures.push_back({TDate(jour, 12, 2026), 0x81, "ACHAT", -1000});
    c.ecritures[0].marquage = TDate(3, 12, 2026);
    return c;
}

// The transfer entries of a file: VIR., labelled LIBELLE.
std::vector<std::string> virements_de(const std::string& octets) {
    std::vector<std::string> trouves;
    for (const std::string& f : lit(octets).fiches)
        if (static_cast<unsigned char>(f[8]) == TYPE_VIR && f.substr(9, LIBELLE.size()) == LIBELLE)
            trouves.push_back(f);
    return trouves;
}

// Files of the account folder left by a transfer: its copies, their temporary files.
std::vector<std::string> restes() {
    std::vector<std::string> noms;
    for (const auto& entree : fs::directory_iterator("compte")) {
        const std::string nom = entree.path().filename().string();
        if (nom.find(".vde") != std::string::npos || nom.find(".vcr") != std::string::npos ||
            nom.find(".tmp") != std::string::npos)
            noms.push_back(nom);
    }
    return noms;
}

class VirementTest : public compte_base::DossierComptes {
  protected:
    VirementTest() : DossierComptes({"601", "EPARGNE", "LOYER"}) {}

    void SetUp() override {
        DossierComptes::SetUp();
        prepare();
    }

    void prepare() {
        fs::remove_all("compte");
        fs::create_directory("compte");
        courant_avant = compte_du_mois("111", {1, 5, 10, 15, 20}, 500000).octets();
        livret_avant = compte_du_mois("222", {2, 12, 22}, 100000).octets();
        ecrit_fichier(DISQUE_COURANT, courant_avant);
        ecrit_fichier(DISQUE_LIVRET, livret_avant);
        ecrit_fichier("fichier", std::string(COURANT) + "\r\n");
        sauvegardes_nouvelle_execution();
    }

    // The current account as part2 holds it.
    ctxt contexte() {
        ctxt c{};
        EXPECT_EQ(Lecture_entete(COURANT, c), 0);
        std::snprintf(c.nom_fichier, sizeof c.nom_fichier, "%s", COURANT);
        std::snprintf(c.nom_fich_code, sizeof c.nom_fich_code, "code.gec");
        c.nb_code = 3;
        return c;
    }

    void reponse(const std::string& texte) { reponse_sur(console, texte); }
    static void reponse_sur(ConsoleVirtuelle& ecran, const std::string& texte) {
        ecran.touche(key::ctrl_del).tape(texte).touche(key::enter);
    }
    // The questions of a transfer of 250.50 on 11/12/2026, the code typed in lower case.
    void questions(const std::string& montant = "250.50") { questions_sur(console, montant); }
    static void questions_sur(ConsoleVirtuelle& ecran, const std::string& montant = "250.50") {
        reponse_sur(ecran, "11");
        ecran.touche(key::enter, 2);
        reponse_sur(ecran, LIBELLE);
        reponse_sur(ecran, montant);
        reponse_sur(ecran, "epargne");
    }

    // Both accounts afresh, then the transfer of 250.50 whose write `point` fails, and every
    // later one too when `arret` (a stop there).
    void virement_en_panne(int point, bool arret = true) {
        prepare();
        ctxt ctx = contexte();
        questions();
        simule_panne_ecriture(point, arret);
        virement(&ctx, LIVRET);
        simule_panne_ecriture(0, false);
    }

    // The transfer asked from COMPTES on `ecran`, to LIVRET.
    static void virement_sur(ConsoleVirtuelle& ecran) {
        ecran.touche(key::f8).touche(key::down).touche('v');
        questions_sur(ecran);
    }

    // Both accounts opened, each finishing its side of a transfer left: every balance as its
    // entries give it, as many transfer entries on each side, no copy left. Returns the
    // transfer entries of the current account.
    static std::size_t repris_et_justes() {
        EXPECT_EQ(reprise_virements(COURANT, 14), 0);
        EXPECT_EQ(reprise_virements(LIVRET, 14), 0);
        const std::string courant = contenu_fichier(DISQUE_COURANT);
        const std::string livret = contenu_fichier(DISQUE_LIVRET);
        EXPECT_TRUE(compte_coherent(courant));
        EXPECT_TRUE(compte_coherent(livret));
        const std::size_t debits = virements_de(courant).size();
        EXPECT_EQ(virements_de(livret).size(), debits);
        EXPECT_EQ(restes(), std::vector<std::string>{});
        return debits;
    }

    // Both files: as before (no transfer entry) or with one entry each, and every balance
    // and the date order as they should be.
    void un_ou_aucun(int attendus) {
        const std::string courant = contenu_fichier(DISQUE_COURANT);
        const std::string livret = contenu_fichier(DISQUE_LIVRET);
        EXPECT_TRUE(compte_coherent(courant));
        EXPECT_TRUE(compte_coherent(livret));
        EXPECT_EQ(virements_de(courant).size(), static_cast<std::size_t>(attendus));
        EXPECT_EQ(virements_de(livret).size(), static_cast<std::size_t>(attendus));
        if (attendus == 0) {
            EXPECT_EQ(lit(courant).fiches, lit(courant_avant).fiches);
            EXPECT_EQ(lit(livret).fiches, lit(livret_avant).fiches);
            EXPECT_EQ(lit(courant).reel, lit(courant_avant).reel);
            EXPECT_EQ(lit(livret).reel, lit(livret_avant).reel);
        }
        EXPECT_EQ(restes(), std::vector<std::string>{});
    }

    std::string courant_avant, livret_avant;
};

TEST_F(VirementTest, LesDeuxComptesRecoiventLeurEcritureATaPlace) {
    virement_sur(console);
    EXPECT_THROW(part2("code.gec"), FinDuScript);
    EXPECT_EQ(console.ligne_nette(21),
              "Virement enregistr\x82 : -250.50 ici, 250.50 dans LIVRET.cpt");
    // The table shows both new balances at once.
    EXPECT_EQ(console.ligne_nette(2).substr(0, 33), "* COURANT.cpt  111              6");
    EXPECT_EQ(console.ligne_nette(3).substr(0, 33), "  LIVRET.cpt   222              4");
    // And the current account's real balance on line 15 has moved already.
    EXPECT_NE(console.ligne_nette(15).find("SOLDE REEL:       4699.50"), std::string::npos)
        << console.ligne_nette(15);

    const std::string courant = contenu_fichier(DISQUE_COURANT);
    const std::string livret = contenu_fichier(DISQUE_LIVRET);
    ASSERT_TRUE(compte_coherent(courant));
    ASSERT_TRUE(compte_coherent(livret));
    const Lu c = lit(courant);
    const Lu l = lit(livret);
    ASSERT_EQ(c.fiches.size(), 6u);
    ASSERT_EQ(l.fiches.size(), 4u);
    // Dated the 11th: after the 10th here, after the 2nd there.
    const std::string debit = c.fiches[3];
    const std::string credit = l.fiches[1];
    Ecriture attendue{TDate(11, 12, 2026), TYPE_VIR, LIBELLE, -25050, "EPARGNE  "};
    EXPECT_EQ(debit, attendue.octets());
    attendue.centimes = 25050;
    EXPECT_EQ(credit, attendue.octets());
    EXPECT_EQ(c.reel, 500000 - 5000 - 25050);
    EXPECT_EQ(l.reel, 100000 - 3000 + 25050);
    // The bank balances wait for the marking.
    EXPECT_EQ(c.banque, lit(courant_avant).banque);
    EXPECT_EQ(l.banque, lit(livret_avant).banque);
    // The working date typed is the current account's, the other one keeps its own.
    EXPECT_EQ(courant.substr(49, 4), Octets().date(TDate(11, 12, 2026)).s);
    EXPECT_EQ(livret.substr(49, 4), livret_avant.substr(49, 4));
    EXPECT_EQ(restes(), std::vector<std::string>{});

    // Each account's export shows its side.
    for (const auto& [nom, signe] :
         {std::pair{DISQUE_COURANT, "-250.50"}, {DISQUE_LIVRET, "250.50"}}) {
        std::ostringstream sortie, erreurs;
        ASSERT_EQ(exporte_compte(nom, Format_export::csv, sortie, erreurs), 0) << erreurs.str();
        EXPECT_NE(
            sortie.str().find(std::string("2026-12-11,VIR.,,EPARGNE NOEL,") + signe + ",EPARGNE,"),
            std::string::npos)
            << sortie.str();
    }
}

TEST_F(VirementTest, LesRefusDesQuestions) {
    ctxt ctx = contexte();
    reponse("11");
    console.touche(key::enter, 2);
    reponse(LIBELLE);
    reponse("-250.50");
    EXPECT_THROW(virement(&ctx, LIVRET), FinDuScript);
    EXPECT_EQ(console.ligne_nette(21),
              "Montant sans signe : le virement va du compte courant vers l'autre");

    struct Cas {
        std::string montant;
        std::string message;
    };
    const std::vector<Cas> cas = {
        {"+3", "Montant sans signe : le virement va du compte courant vers l'autre"},
        {" -3", "Montant sans signe : le virement va du compte courant vers l'autre"},
        {"0", "Montant refus\x82 : un virement est de plus de 0.00"},
        {"2147483647.99", "Montant refus\x82 : un solde r\x82"
                          "el d\x82passerait sa limite"},
        {"12,5x", "Montant incorrect : deux d\x82"
                  "cimales au plus, milliers par groupes de trois"},
    };
    for (const Cas& c : cas) {
        ctx = contexte();
        reponse("11");
        console.touche(key::enter, 2);
        reponse(LIBELLE);
        reponse(c.montant);
        EXPECT_THROW(virement(&ctx, LIVRET), FinDuScript);
        EXPECT_EQ(console.ligne_nette(21), c.message) << c.montant;
    }
    // A code the codes file does not hold is asked again.
    ctx = contexte();
    reponse("11");
    console.touche(key::enter, 2);
    reponse(LIBELLE);
    reponse("3");
    reponse("ZZZ");
    EXPECT_THROW(virement(&ctx, LIVRET), FinDuScript);
    EXPECT_EQ(console.ligne_nette(21), "Code compta incorrect");
    un_ou_aucun(0);

    // To itself: refused before any question.
    ctx = contexte();
    EXPECT_EQ(virement(&ctx, "compte\\COURANT.cpt"), -1);
    EXPECT_EQ(console.ligne_nette(21), "Virement refus\x82 : c'est le compte courant");
    ctx = contexte();
    EXPECT_EQ(virement(&ctx, "compte\\courant.CPT"), -1);
    EXPECT_EQ(console.ligne_nette(21), "Virement refus\x82 : c'est le compte courant");
    un_ou_aucun(0);
}

// Esc at the day, the month, the year, the label, the amount and the code.
TEST_F(VirementTest, EchapAChaqueQuestionNEcritRien) {
    for (int question = 0; question < 6; ++question) {
        ctxt ctx = contexte();
        const TDate date_sys = ctx.date_sys;
        const std::vector<std::string> reponses = {"11",    "12",     "2026",
                                                   LIBELLE, "250.50", "EPARGNE"};
        for (int i = 0; i < question; ++i)
            reponse(reponses[static_cast<std::size_t>(i)]);
        console.touche(key::esc);
        EXPECT_EQ(virement(&ctx, LIVRET), -1) << question;
        EXPECT_EQ(console.touches_restantes(), 0);
        EXPECT_TRUE(ctx.date_sys == date_sys) << question;
        for (int y = 16; y <= 21; ++y)
            EXPECT_EQ(console.ligne_nette(y), "") << question << console.capture();
        EXPECT_EQ(contenu_fichier(DISQUE_COURANT), courant_avant);
        EXPECT_EQ(contenu_fichier(DISQUE_LIVRET), livret_avant);
        un_ou_aucun(0);
    }
    EXPECT_FALSE(fs::exists("compte/sauvegardes"));
}

// A second program holds the other account: the lock's message, nothing written, nothing
// asked; once it has ended the transfer goes through.
TEST_F(VirementTest, LAutreCompteTenuParUnAutreProgrammeEstRefuse) {
    int pris_tube[2];
    int fin_tube[2];
    ASSERT_EQ(pipe(pris_tube), 0);
    ASSERT_EQ(pipe(fin_tube), 0);
    const pid_t enfant = fork();
    ASSERT_GE(enfant, 0);
    if (enfant == 0) {
        Verrou verrou;
        const char pris = verrou.prend(LIVRET) == Verrou::Prise::prise ? 'o' : 'n';
        (void)!write(pris_tube[1], &pris, 1);
        char fin;
        (void)!read(fin_tube[0], &fin, 1);
        _exit(0);
    }
    char pris = 0;
    ASSERT_EQ(read(pris_tube[0], &pris, 1), 1);
    ASSERT_EQ(pris, 'o');

    ctxt ctx = contexte();
    questions();
    const int touches = console.touches_restantes();
    EXPECT_EQ(virement(&ctx, LIVRET), -1);
    EXPECT_EQ(console.ligne_nette(21),
              "Compte utilis\x82 par un autre programme : choisissez un autre fichier");
    EXPECT_EQ(console.touches_restantes(), touches);
    EXPECT_EQ(contenu_fichier(DISQUE_COURANT), courant_avant);
    EXPECT_EQ(contenu_fichier(DISQUE_LIVRET), livret_avant);
    EXPECT_FALSE(fs::exists("compte/sauvegardes"));

    (void)!write(fin_tube[1], "x", 1);
    int statut = 0;
    ASSERT_EQ(waitpid(enfant, &statut, 0), enfant);
    for (int fd : {pris_tube[0], pris_tube[1], fin_tube[0], fin_tube[1]})
        close(fd);
    EXPECT_EQ(virement(&ctx, LIVRET), 0);
    un_ou_aucun(1);
}

enum class Dit { fait, non_fait, en_attente };

Dit ce_qui_est_dit(const std::string& ligne) {
    if (ligne.rfind("Virement enregistr", 0) == 0) return Dit::fait;
    if (ligne.rfind("Virement non enregistr", 0) == 0) return Dit::non_fait;
    EXPECT_EQ(ligne.rfind("Virement en attente", 0), 0u) << ligne;
    return Dit::en_attente;
}

// Every write point of a transfer, failing alone or with every later one (a stop there),
// then the next open of one account, then of the other: both or neither, exactly once, as the
// user was told, and a transfer done never said put back. A failed write said as such leaves
// both accounts as before at once.
TEST_F(VirementTest, UnArretAChaquePointDEcriture) {
    simule_panne_ecriture(0, false);
    ctxt ctx = contexte();
    questions();
    ASSERT_EQ(virement(&ctx, LIVRET), 0);
    const int points = points_ecriture();
    ASSERT_GE(points, 8);

    for (bool arret : {true, false}) {
        for (int point = 1; point <= points; ++point) {
            SCOPED_TRACE((arret ? "stop at write point " : "failure of write point ") +
                         std::to_string(point));
            virement_en_panne(point, arret);
            const Dit dit = ce_qui_est_dit(console.ligne_nette(21));
            if (dit == Dit::non_fait && !arret) un_ou_aucun(0);
            // A write that fails once after the decision is made again at once: both locks
            // are held here, so the transfer is done, never left pending.
            if (!arret) {
                EXPECT_NE(dit, Dit::en_attente);
            }
            // The next run: one account opened, then the other.
            sauvegardes_nouvelle_execution();
            const bool courant_d_abord = point % 2 == 0;
            std::string dits;
            for (const char* compte :
                 {courant_d_abord ? COURANT : LIVRET, courant_d_abord ? LIVRET : COURANT}) {
                gotoxy(1, 14);
                clreol();
                EXPECT_EQ(reprise_virements(compte, 14), 0);
                dits += console.ligne_nette(14) + "\n";
            }
            un_ou_aucun(dit == Dit::non_fait ? 0 : 1);
            // A transfer that is done is never said put back.
            if (dit != Dit::non_fait) {
                EXPECT_EQ(dits.find("annul"), std::string::npos) << dits;
            }
        }
    }
}

// A transfer stopped once the current account holds its side: while a second program holds
// the other account it is pending, and the user is told; the other account opened next
// (started on it) finishes it.
TEST_F(VirementTest, UnVirementArreteEnAttentePuisTermine) {
    int point = 1;
    for (;; ++point) {
        ASSERT_LT(point, 40) << "no stop leaves the current account's side alone";
        virement_en_panne(point);
        if (virements_de(contenu_fichier(DISQUE_COURANT)).size() == 1 &&
            virements_de(contenu_fichier(DISQUE_LIVRET)).empty() &&
            fs::exists("compte/COURANT.cpt.jnd"))
            break;
    }
    EXPECT_EQ(
        console.ligne_nette(21),
        "Virement en attente : il sera termin\x82 \x85 la prochaine ouverture d'un des comptes");
    {
        Verrou autre_programme;
        ASSERT_EQ(autre_programme.prend(LIVRET), Verrou::Prise::prise);
        EXPECT_EQ(reprise_virements(COURANT, 14), 0);
        EXPECT_EQ(console.ligne_nette(14),
                  "Virement 11/12/26 250.50 vers LIVRET.cpt : en attente (compte ouvert ailleurs)");
        EXPECT_TRUE(virements_de(contenu_fichier(DISQUE_LIVRET)).empty());
        // No new transfer leaves the account meanwhile.
        ctxt ctx = contexte();
        EXPECT_EQ(virement(&ctx, "compte\\AUTRE.cpt"), -1);
        EXPECT_EQ(console.ligne_nette(21),
                  "Refus\x82 : Virement 11/12/26 250.50 vers LIVRET.cpt en attente");
    }
    ecrit_fichier("fichier", std::string(LIVRET) + "\r\n");
    EXPECT_THROW(part2("code.gec"), FinDuScript);
    EXPECT_EQ(console.ligne_nette(14), "Virement 11/12/26 250.50 de COURANT.cpt : termin\x82");
    un_ou_aucun(1);
}

// The other side cannot be written when its account is opened: the account is not used,
// another one is asked for; opened again once it can be written, the transfer is finished.
TEST_F(VirementTest, UnCoteQuiNePeutEtreEcritGardeLeCompteFerme) {
    int point = 1;
    for (;; ++point) {
        ASSERT_LT(point, 40);
        virement_en_panne(point);
        // Decided: the copy beside the debited account whole.
        Journal decision;
        Entete_journal entete{};
        if (virements_de(contenu_fichier(DISQUE_LIVRET)).empty() &&
            lit_journal(contenu_fichier("compte/COURANT.cpt.jnd"), decision, entete) &&
            fs::exists("compte/LIVRET.cpt.jnd"))
            break;
    }
    ecrit_fichier("fichier", std::string(LIVRET) + "\r\n");
    simule_panne_ecriture(1, true);
    EXPECT_THROW(part2("code.gec"), FinDuScript);
    simule_panne_ecriture(0, false);
    EXPECT_EQ(console.ligne_nette(14),
              "Virement 11/12/26 250.50 de COURANT.cpt : non termin\x82 (\x82"
              "criture impossible)");
    EXPECT_EQ(console.ligne_nette(17).substr(0, 15), "Nom du fichier ");
    EXPECT_TRUE(virements_de(contenu_fichier(DISQUE_LIVRET)).empty());

    EXPECT_THROW(part2("code.gec"), FinDuScript);
    un_ou_aucun(1);
}

} // namespace

namespace {

// A scripted console that ends the simulated write failures when it reads key `rang` (from 0):
// a disk full during a transfer, with room again by the time the user types on.
class DisqueLibere : public ConsoleVirtuelle {
  public:
    void libere_a(int rang) { rang_ = rang; }
    int lire_touche(const Ecran& ecran) override {
        if (lues_++ == rang_) simule_panne_ecriture(0, false);
        return ConsoleVirtuelle::lire_touche(ecran);
    }

  private:
    int rang_ = -1;
    int lues_ = 0;
};

// A transfer broken at each write point, then a credit of 10.00 typed in the account that holds
// the transfer's side, then both accounts opened again: both transfer entries or neither, the
// credit once, every balance as its entries give it. The credit is typed in the same run after
// a full disk (every write failing from that point until the user types on), or in the next
// run started on either account after a stop there: an account whose side of a transfer is
// written when it is opened must not be written on under the header read before.
TEST_F(VirementTest, LeCompteResteJusteApresUnVirementInterrompu) {
    const auto credit_tape = [](ConsoleVirtuelle& ecran) {
        const auto repond = [&](const std::string& texte) {
            ecran.touche(key::ctrl_del).tape(texte).touche(key::enter);
        };
        // Esc leaves COMPTES if still there (the main menu ignores it), then CREDIT.
        ecran.touche(key::esc).touche(key::right).touche(key::enter);
        repond("25");
        ecran.touche(key::enter, 3);
        repond("PRIME");
        repond("10");
        repond("601");
    };
    const auto verifie = [&](const char* credite) {
        EXPECT_LE(repris_et_justes(), 1u);
        int primes = 0;
        for (const std::string& f : lit(contenu_fichier(credite)).fiches)
            primes += f.substr(9, 5) == "PRIME";
        EXPECT_EQ(primes, 1);
    };

    for (int point = 1; point <= 40; ++point) {
        SCOPED_TRACE("the same run, writes failing from point " + std::to_string(point));
        prepare();
        DisqueLibere ecran;
        virement_sur(ecran);
        ecran.libere_a(ecran.touches_restantes());
        credit_tape(ecran);
        simule_panne_ecriture(point, true);
        EXPECT_THROW(part2("code.gec"), FinDuScript);
        simule_panne_ecriture(0, false);
        EXPECT_EQ(ecran.touches_restantes(), 0) << ecran.capture();
        sauvegardes_nouvelle_execution();
        verifie(DISQUE_COURANT);
    }
    for (int point = 1; point <= 40; ++point) {
        for (const char* ouvert : {COURANT, LIVRET}) {
            SCOPED_TRACE(std::string("the next run on ") + ouvert + ", stopped at write point " +
                         std::to_string(point));
            virement_en_panne(point);
            sauvegardes_nouvelle_execution();
            ecrit_fichier("fichier", std::string(ouvert) + "\r\n");
            credit_tape(console);
            EXPECT_THROW(part2("code.gec"), FinDuScript);
            EXPECT_EQ(console.touches_restantes(), 0) << console.capture();
            verifie(ouvert == COURANT ? DISQUE_COURANT : DISQUE_LIVRET);
        }
    }
}

} // namespace
namespace {

// A transfer whose writes fail from each point on (a full disk, room again when the user types
// on), then F4 and O at once, then both accounts opened: both transfer entries or neither, and
// every balance as its entries give it. Undone while a copy of it was still there, the
// transfer came back at the next opening on one side only.
TEST_F(VirementTest, F4ApresUnVirementGeneParLeDisque) {
    for (int point = 1; point <= 40; ++point) {
        SCOPED_TRACE("writes failing from point " + std::to_string(point));
        prepare();
        DisqueLibere ecran;
        virement_sur(ecran);
        ecran.libere_a(ecran.touches_restantes());
        ecran.touche(key::esc).touche(key::f4).touche(key::ctrl_del).tape("O\r");
        simule_panne_ecriture(point, true);
        EXPECT_THROW(part2("code.gec"), FinDuScript);
        simule_panne_ecriture(0, false);
        sauvegardes_nouvelle_execution();
        repris_et_justes();
    }
}

} // namespace
