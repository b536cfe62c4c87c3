// F4 through the whole program: after each kind of change, every file it wrote back byte for
// byte; F4 twice; nothing to undo; the history ending with the account; an undo stopped at
// each of its write points, finished (or not begun) at the next start, never half done.
#include "annulation.h"
#include "auto_op.h"
#include "comptes_dossier.h"
#include "console.h"
#include "fct_base/journal_compte.h"
#include "fichiers.h"
#include "journal.h"
#include "part1.h"
#include "test_support.h"
#include "verrou.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char COMPTE[] = "compte/ABC.cpt";

// The files of the folder by name, bytes for each; the backups, the lock files, and the
// temporary files and old states kept for undo that the next opening removes, are left out.
using Etat = std::map<std::string, std::string>;
Etat etat_du_dossier() {
    Etat etat;
    for (const auto& entree : fs::recursive_directory_iterator(".")) {
        if (!entree.is_regular_file()) continue;
        const std::string nom = fs::relative(entree.path(), ".").generic_string();
        if (nom.find("sauvegardes/") != std::string::npos || nom == "imprimante.prn" ||
            std::regex_search(nom, std::regex("\\.(verrou|tmp|ann[0-9]+)$")))
            continue;
        const std::string octets = contenu_fichier(entree.path().string());
        if (!journal_garde(nom, octets)) etat[nom] = octets;
    }
    return etat;
}

std::string differences(const Etat& a, const Etat& b) {
    std::ostringstream texte;
    for (const auto& [nom, octets] : a)
        if (b.count(nom) == 0)
            texte << nom << " only before\n";
        else if (b.at(nom) != octets)
            texte << nom << " differs\n";
    for (const auto& [nom, octets] : b)
        if (a.count(nom) == 0) texte << nom << " only after\n";
    return texte.str();
}

Fiche entree(unsigned jour, const char* libelle, const TMontant& montant, bool marquee = false) {
    Fiche f{};
    f.Date_Op = TDate(jour, 12, 2026);
    f.mode_paiement.type = TYPE_CB;
    std::snprintf(f.libelle, sizeof f.libelle, "%s", libelle);
    f.montant = montant;
    std::snprintf(f.code, sizeof f.code, "%s", "601      ");
    f.Date_Marquage = marquee ? TDate(20, 12, 2026) : TDate(1, 1, 1970);
    return f;
}

// compte\ABC.cpt: a marked debit, a salary of 2100.00 on 01/12 not marked, a debit on 10/12.
void compte_abc() {
    fs::create_directory("compte");
    const Fiche fiches[] = {entree(1, "SALAIRE", TMontant(2100, 0)),
                            entree(3, "BOULANGERIE", TMontant(-4, -50), true),
                            entree(10, "PHARMACIE", TMontant(-12, 0))};
    ctxt c{};
    std::snprintf(c.numero_compte, sizeof c.numero_compte, "%s", "12345");
    c.date_creation = TDate(1, 1, 2026);
    c.suivant = 4;
    c.solde_banque_init = TMontant(1000, 0);
    c.solde_reel_init = TMontant(900, 0);
    c.solde_banque = TMontant(995, 50);
    c.solde_reel = TMontant(2983, 50);
    c.date_sys = TDate(12, 12, 2026);
    c.date_utilisation = TDate(1, 1, 2026);
    std::string octets(reinterpret_cast<const char*>(&c), 93);
    for (const Fiche& f : fiches)
        octets.append(reinterpret_cast<const char*>(&f), sizeof f);
    ecrit_fichier(COMPTE, octets);
    ecrit_fichier("fichier", "compte\\ABC.cpt\r\n");
    ecrit_fichier("code.gec", "000000002\r\n601      \r\nALIM     \r\n");
    ecrit_fichier("releve.qif", "!Type:Bank\nD01/12/2026\nT2100.00\nPVIR SALAIRE\n^\n");
}

// A monthly rent due since 01/11/2026: the start applies 01/11 and 01/12.
void loyer_du() {
    Op_Auto op;
    op.Frequence = 1;
    op.Date_Suivant = TDate(1, 11, 2026);
    op.Fiche_auto = entree(1, "LOYER", TMontant(-500, 0));
    op.Fiche_auto.Date_Op = TDate(1, 11, 2026);
    ecrit_fichier("compte/ABC.aut", std::string(reinterpret_cast<const char*>(&op), sizeof op));
}

// A second account, LIVRET: one entry.
void livret() {
    const Fiche f = entree(2, "OUVERTURE", TMontant(50, 0));
    ctxt c{};
    std::snprintf(c.numero_compte, sizeof c.numero_compte, "%s", "999");
    c.date_creation = TDate(1, 1, 2026);
    c.suivant = 2;
    c.solde_banque_init = c.solde_banque = TMontant(0, 0);
    c.solde_reel_init = TMontant(0, 0);
    c.solde_reel = TMontant(50, 0);
    c.date_sys = TDate(2, 12, 2026);
    ecrit_fichier("compte/LIVRET.cpt", std::string(reinterpret_cast<const char*>(&c), 93) +
                                           std::string(reinterpret_cast<const char*>(&f), 60));
}

// Keys of each change, from the main menu with DEBIT selected.
// The keys that move the payment menu from the type chosen last to the card.
void vers_la_carte(ConsoleVirtuelle& e) {
    ctxt c{};
    Mode_Paiement ignore{};
    const int courant = Mode_paiement(&c, ignore, 1, 0);
    e.touche(key::right, (1 - courant + 6) % 6).touche(key::enter);
}
void debit_du_12(ConsoleVirtuelle& e) {
    e.touche(key::enter).touche(key::ctrl_del).tape("12\r\r\r");
    vers_la_carte(e);
    e.tape("SUPERMARCHE\r45.30\r601\r");
}
void debit_du_2(ConsoleVirtuelle& e) {
    e.touche(key::enter).touche(key::ctrl_del).tape("2\r\r\r");
    vers_la_carte(e);
    e.tape("AVANT TOUT\r7\r601\r");
}
void credit(ConsoleVirtuelle& e) {
    e.touche(key::right).touche(key::enter).touche(key::ctrl_del).tape("15\r\r\r");
    e.touche(key::enter).tape("REMBOURSEMENT\r30\r601\r");
    e.touche(key::left); // DEBIT selected again
}
// The search by number as the menu offers it first (criterion 0 at the start of a run).
void par_numero(ConsoleVirtuelle& e, int numero) {
    e.touche(key::enter).touche(key::ctrl_del).tape(std::to_string(numero) + "\r");
    if (numero != 3) e.tape("O\r");
}
void marquage(ConsoleVirtuelle& e) {
    e.touche(key::right, 2).touche(key::enter);
    par_numero(e, 3);
    e.touche(key::ctrl_del).tape("20\r\r\r");
    e.touche(key::left, 2);
}
void modification(ConsoleVirtuelle& e) {
    e.touche(key::right, 3).touche(key::enter).touche(key::enter); // DONNEE TALVINE
    par_numero(e, 3);
    e.touche(key::enter).touche(key::ctrl_del).tape("2\r\r\r"); // DATE: before every entry
    e.touche(key::enter);                                       // RETOUR MENU
    e.touche(key::left, 3);
}
void suppression(ConsoleVirtuelle& e) {
    e.touche(key::right, 3).touche(key::enter).touche(key::enter);
    par_numero(e, 2);
    e.touche(key::del).tape("O\r");
    e.touche(key::left, 3);
}
void rapprochement(ConsoleVirtuelle& e) {
    e.touche(key::f5).touche(key::ctrl_del).tape("releve.qif\r");
    e.touche(key::enter); // the salary: marked
}
// A statement of two sure lines, both marked at once by A.
void releve_sur() {
    ecrit_fichier("releve.csv", "Date;Libelle;Montant\n01/12/2026;VIR SALAIRE;2100,00\n"
                                "11/12/2026;CB PHARMACIE;-12,00\n");
}
void rapprochements_surs(ConsoleVirtuelle& e) {
    e.touche(key::f5).touche(key::ctrl_del).tape("releve.csv\r").tape("A\r");
}
// The card's total since its previous one: the pharmacy.
void carte_differee() {
    ecrit_fichier("releve.csv", "Date;Libelle;Montant\n05/12/2026;PRELEVE CARTE;-99,99\n"
                                "21/12/2026;PRELEVE CARTE;-12,00\n");
}
void debit_differe(ConsoleVirtuelle& e) {
    e.touche(key::f5).touche(key::ctrl_del).tape("releve.csv\r");
    e.touche(key::enter, 2); // the first total not recorded, the second's entries marked
}
void correction(ConsoleVirtuelle& e) {
    e.touche(key::left, 2).touche(key::enter).touche(key::alt_enter);
    e.touche(key::enter);                               // the same number
    e.touche(key::ctrl_del).tape("1100\r").tape("O\r"); // bank: 100.00 more
    e.touche(key::ctrl_del).tape("850\r").tape("O\r");  // real: 50.00 less
    e.touche(key::right, 2);
}
// From COMPTES, the other account (below the current one), V: 100.00 on the 12th.
void virement(ConsoleVirtuelle& e) {
    e.touche(key::f8).touche(key::down).touche('v');
    e.touche(key::ctrl_del).tape("12\r\r\r");
    e.tape("EPARGNE\r100\r601\r");
    e.touche(key::esc); // back to the main menu
}
// F3, the statement of 12/12 at 3083.50: the salary and the pharmacy ticked, no difference.
void pointage(ConsoleVirtuelle& e) {
    e.touche(key::f3).touche(key::ctrl_del).tape("12\r\r\r");
    e.touche(key::ctrl_del).tape("3083.50\r").tape("O\r");
    e.touche(key::space, 2).touche(key::enter);
}
void f4_oui(ConsoleVirtuelle& e) {
    e.touche(key::f4).tape("O\r");
}

// The whole program on `ecran`, from a blank screen: the keys of `change`, F4 and O, then
// those of `puis`.
using Touches = std::function<void(ConsoleVirtuelle&)>;
void annule_sur(ConsoleVirtuelle& ecran, const Touches& change, const Touches& puis = nullptr) {
    textattr(ATTR_NORMAL);
    clrscr();
    change(ecran);
    f4_oui(ecran);
    if (puis) puis(ecran);
    std::ostringstream erreurs;
    EXPECT_THROW(part2("code.gec", erreurs), FinDuScript);
}

class Annulation : public DossierTemporaire {
  protected:
    void SetUp() override {
        DossierTemporaire::SetUp();
        TDate::SetPrintOption(TDate::EuropeanNumbers);
        compte_abc();
    }
    // The whole program on keys `touches`, until they run out.
    void lance(const std::function<void(ConsoleVirtuelle&)>& touches) {
        ConsoleVirtuelle ecran;
        textattr(ATTR_NORMAL);
        clrscr();
        touches(ecran);
        std::ostringstream erreurs;
        EXPECT_THROW(part2("code.gec", erreurs), FinDuScript);
        capture = ecran.capture();
        ligne_16 = ecran.ligne_nette(16);
    }
    std::string capture;
    std::string ligne_16;
};

struct Cas {
    const char* quoi;
    std::function<void()> prepare;
    std::function<void(ConsoleVirtuelle&)> change;
    const char* question; // the change as F4 names it
};

const std::vector<Cas>& cas() {
    static const std::vector<Cas> tous = {
        {"debit after the last entry", [] {}, debit_du_12,
         "DEBIT du 12/12/2026 -45.30 SUPERMARCHE"},
        {"debit before every entry", [] {}, debit_du_2, "DEBIT du 02/12/2026 -7.00 AVANT TOUT"},
        {"credit", [] {}, credit, "CREDIT du 15/12/2026 30.00 REMBOURSEMENT"},
        {"marking", [] {}, marquage, "MARQUAGE du 10/12/2026 -12.00 PHARMACIE"},
        {"modification", [] {}, modification, "MODIFICATION du 02/12/2026 -12.00 PHARMACIE"},
        {"deletion", [] {}, suppression, "SUPPRESSION du 03/12/2026 -4.50 BOULANGERIE"},
        {"recurring catch-up", loyer_du, [](ConsoleVirtuelle&) {},
         "OPERATIONS AUTOMATIQUES : 2 \x82"
         "critures"},
        {"reconciliation", [] {}, rapprochement, "RAPPROCHEMENT du 01/12/2026 2100.00 SALAIRE"},
        {"statement ticked in one screen", [] {}, pointage,
         "POINTAGE : 2 \x82"
         "critures"},
        {"sure lines at once", releve_sur, rapprochements_surs,
         "RAPPROCHEMENT : 2 \x82"
         "critures"},
        {"deferred card debit", carte_differee, debit_differe,
         "RAPPROCHEMENT du 10/12/2026 -12.00 PHARMACIE"},
        {"correction of the account", [] {}, correction, "CORRECTION du compte"},
        {"transfer to another account", livret, virement, "VIREMENT du 12/12/2026 -100.00 EPARGNE"},
    };
    return tous;
}

// The test's folder emptied, then ABC alone in it.
void dossier_neuf() {
    for (const auto& f : fs::directory_iterator("."))
        fs::remove_all(f.path());
    compte_abc();
}

// The folder as case `c` finds it before its change.
void dossier_du_cas(const Cas& c) {
    dossier_neuf();
    c.prepare();
}

// Each change, then F4 and O: every file as before the change, byte for byte.
TEST_F(Annulation, ChaqueChangementEstDefaitOctetPourOctet) {
    for (const Cas& c : cas()) {
        SCOPED_TRACE(c.quoi);
        dossier_du_cas(c);
        const Etat avant = etat_du_dossier();
        lance(c.change);
        ASSERT_NE(differences(avant, etat_du_dossier()), "") << "the change writes\n" << capture;

        dossier_du_cas(c);
        lance([&](ConsoleVirtuelle& e) {
            c.change(e);
            e.touche(key::f4);
        });
        EXPECT_EQ(ligne_16, std::string("Annuler : ") + c.question + " (O/N) \xcd\xcd> N")
            << capture;

        dossier_du_cas(c);
        lance([&](ConsoleVirtuelle& e) {
            c.change(e);
            f4_oui(e);
        });
        EXPECT_EQ(ligne_16, std::string("Annul\x82 : ") + c.question) << capture;
        EXPECT_EQ(differences(avant, etat_du_dossier()), "") << capture;
    }
}

// A third account, AUTRE, with an undo of its own pending (its companion file and the old
// state it keeps): each change here and its F4 leave both as they are, byte for byte.
TEST_F(Annulation, LAnnulationEnAttenteDUnAutreCompteResteIntacte) {
    const std::string en_attente = "annulation en attente de AUTRE\r\n";
    const std::string garde = std::string(93, '\x01');
    for (const Cas& c : cas()) {
        SCOPED_TRACE(c.quoi);
        dossier_du_cas(c);
        ecrit_fichier("compte/AUTRE.cpt.ann", en_attente);
        ecrit_fichier("compte/AUTRE.cpt.ann1", garde);
        const Etat avant = etat_du_dossier();
        lance([&](ConsoleVirtuelle& e) {
            c.change(e);
            f4_oui(e);
        });
        EXPECT_EQ(ligne_16, std::string("Annul\x82 : ") + c.question) << capture;
        EXPECT_EQ(differences(avant, etat_du_dossier()), "") << capture;
        EXPECT_EQ(contenu_fichier("compte/AUTRE.cpt.ann"), en_attente);
        EXPECT_EQ(contenu_fichier("compte/AUTRE.cpt.ann1"), garde);
    }
}

// A debit, then DEBIT begun with a new working date and left with Esc: the working date the
// main loop writes back changes nothing F4 looks at, and the debit is undone.
TEST_F(Annulation, F4ApresUnDebitPuisUneDateNouvelleEtEchap) {
    const Etat avant = etat_du_dossier();
    lance([](ConsoleVirtuelle& e) {
        debit_du_12(e);
        e.touche(key::enter).touche(key::ctrl_del).tape("15\r\r\r");
        e.touche(key::esc);
        f4_oui(e);
    });
    EXPECT_EQ(ligne_16, "Annul\x82 : DEBIT du 12/12/2026 -45.30 SUPERMARCHE") << capture;
    // The entries and balances as before; the header's working date is the one typed last.
    EXPECT_EQ(etat_du_dossier().at(COMPTE).substr(93), avant.at(COMPTE).substr(93));
    EXPECT_EQ(etat_du_dossier().at(COMPTE).substr(0, 49), avant.at(COMPTE).substr(0, 49));
}

TEST_F(Annulation, DeuxFoisPuisPlusRien) {
    const Etat avant = etat_du_dossier();
    lance([](ConsoleVirtuelle& e) { e.touche(key::f4); });
    EXPECT_EQ(ligne_16, "Rien \x85 annuler depuis l'ouverture du compte");

    lance([](ConsoleVirtuelle& e) { debit_du_12(e); });
    const Etat un_debit = etat_du_dossier();

    compte_abc();
    lance([](ConsoleVirtuelle& e) {
        debit_du_12(e);
        debit_du_2(e);
        f4_oui(e);
    });
    EXPECT_EQ(ligne_16, "Annul\x82 : DEBIT du 02/12/2026 -7.00 AVANT TOUT");
    EXPECT_EQ(differences(un_debit, etat_du_dossier()), "");

    compte_abc();
    lance([](ConsoleVirtuelle& e) {
        debit_du_12(e);
        debit_du_2(e);
        f4_oui(e);
        f4_oui(e);
        e.touche(key::f4);
    });
    EXPECT_EQ(ligne_16, "Rien \x85 annuler depuis l'ouverture du compte");
    EXPECT_EQ(differences(avant, etat_du_dossier()), "");

    // N and Esc at the question change nothing.
    compte_abc();
    lance([](ConsoleVirtuelle& e) {
        debit_du_12(e);
        e.touche(key::f4).tape("N\r");
        e.touche(key::f4).touche(key::esc);
    });
    EXPECT_EQ(differences(un_debit, etat_du_dossier()), "");
}

// Another account opened ends the history, and so does a new run.
TEST_F(Annulation, LHistoireFinitAvecLeCompte) {
    lance([](ConsoleVirtuelle& e) {
        debit_du_12(e);
        e.touche(key::left, 2).touche(key::enter).touche(key::ctrl_del).tape("AUTRE\rO\r");
        e.tape("9\r").touche(key::enter, 3).tape("10\r\r");
        e.touche(key::enter).touche(key::ctrl_del).tape("ABC\r"); // FICHIER again
        e.touche(key::f4);
    });
    EXPECT_EQ(ligne_16, "Rien \x85 annuler depuis l'ouverture du compte") << capture;
    lance([](ConsoleVirtuelle& e) { e.touche(key::f4); });
    EXPECT_EQ(ligne_16, "Rien \x85 annuler depuis l'ouverture du compte");
    // Nothing kept is left behind.
    for (const auto& f : fs::directory_iterator("compte"))
        EXPECT_FALSE(std::regex_search(f.path().string(), std::regex("\\.ann[0-9]*$"))) << f.path();
}

// What a kill leaves while a file of the undo is being written, a temporary file beside the
// account, goes at the next opening of that account; a name that is not one of those stays.
TEST_F(Annulation, LOuvertureRetireLesFichiersTemporairesDUneAnnulationArretee) {
    livret();
    struct Cas_arret {
        const char* quoi;
        const char* laisse; // the file a kill left
        const char* ouvert; // the account opened next
        bool retire;        // whether the opening removes it
    };
    const Cas_arret cas[] = {
        {"the companion file, before it was whole", "compte/ABC.cpt.ann.tmp", "compte\\ABC.cpt",
         true},
        {"an old state kept for undo", "compte/ABC.cpt.ann3.tmp", "compte\\ABC.cpt", true},
        {"the companion beside a transfer's other account", "compte/LIVRET.cpt.ann.tmp",
         "compte\\LIVRET.cpt", true},
        {"another account's, when this one opens", "compte/LIVRET.cpt.ann.tmp", "compte\\ABC.cpt",
         false},
        {"a name of no undo", "compte/ABC.cpt.annexe.tmp", "compte\\ABC.cpt", false},
    };
    for (const Cas_arret& c : cas) {
        SCOPED_TRACE(c.quoi);
        ecrit_fichier(c.laisse, std::string(4000, 'x'));
        const Etat avant = etat_du_dossier();
        annulation_nouvelle_execution();
        annulation_ouverture(c.ouvert);
        EXPECT_EQ(fs::exists(c.laisse), !c.retire);
        EXPECT_EQ(differences(avant, etat_du_dossier()), "");
        fs::remove(c.laisse);
    }
    annulation_nouvelle_execution();
}

// Arms the write seam as the answer to F4's question is read: from then on, write point `rang`
// fails and every later one too, as in a program killed there (0: none fails, they are counted).
// With `seule`, that write point alone fails, as a full disk for a moment; `apres` keys follow
// the answer.
class PanneALAnnulation : public ConsoleVirtuelle {
  public:
    explicit PanneALAnnulation(int rang, bool seule = false, int apres = 0)
        : rang_(rang), seule_(seule), apres_(apres) {}
    int lire_touche(const Ecran& e) override {
        if (touches_restantes() == apres_ + 1 && texte(1, 16, 10) == "Annuler : ")
            simule_panne_ecriture(rang_, rang_ != 0 && !seule_);
        if (seule_ && rang_ != 0 && touches_restantes() == apres_ &&
            texte(1, 16, 10) != "Annuler : ")
            arme_ = true;
        return ConsoleVirtuelle::lire_touche(e);
    }

  private:
    int rang_;
    bool seule_;
    int apres_;
    bool arme_ = false;
};

// The next opening of `ouvert` after a stop: its journals taken up, then the undo's opening.
void ouverture_apres_arret(const char* ouvert) {
    annulation_nouvelle_execution();
    (void)Reprend_journaux(chemin_systeme(ouvert), regles_compte());
    annulation_ouverture(ouvert);
}

// Whether a whole journal lies beside ABC, as a stop leaves a decided change.
bool decidee() {
    for (const char* nom : {"compte/ABC.cpt.jnl", "compte/ABC.cpt.jnd"}) {
        std::string octets = fichier_existe(nom) ? contenu_fichier(nom) : std::string();
        if (octets.size() < sizeof(Entete_journal)) continue;
        std::uint64_t taille = 0;
        std::memcpy(&taille, octets.data() + offsetof(Entete_journal, taille), sizeof taille);
        if (taille < octets.size()) octets.resize(static_cast<std::size_t>(taille));
        Journal journal;
        Entete_journal entete{};
        if (lit_journal(octets, journal, entete)) return true;
    }
    return false;
}

// Nothing of a stopped change left beside the accounts but the journal file each keeps,
// holding none: no journal, no copy of a two-account one, no prepared file, no old state.
void rien_ne_reste() {
    for (const auto& f : fs::directory_iterator("compte")) {
        const std::string nom = f.path().generic_string();
        EXPECT_FALSE(std::regex_search(nom, std::regex("\\.(ann[0-9]*|jnd|nouveau)$"))) << nom;
        if (std::regex_search(nom, std::regex("\\.jnl$"))) {
            EXPECT_FALSE(journal_restant(nom)) << nom;
        }
    }
}

// The undo stopped at each of its write points, then the next opening of the account (after a
// transfer, of either account first, and the first with the other's lock held by a live
// program): every file as before the change or as after it, never a mixture, both balances of
// every account those its entries give, nothing of the undo left, and a second opening that
// changes nothing.
TEST_F(Annulation, ArreteeLAnnulationEstFinieOuPasCommencee) {
    for (const Cas& c : cas()) {
        SCOPED_TRACE(c.quoi);
        const auto change_puis_annule = [&](int rang) {
            PanneALAnnulation ecran(rang);
            annule_sur(ecran, c.change);
            const int points = points_ecriture();
            simule_panne_ecriture(0, false);
            return points;
        };
        dossier_du_cas(c);
        const Etat avant = etat_du_dossier();
        lance(c.change);
        const Etat apres = etat_du_dossier();

        dossier_du_cas(c);
        const int points = change_puis_annule(0);
        ASSERT_GT(points, 2);
        ASSERT_EQ(differences(avant, etat_du_dossier()), "");
        // Stopped before its companion file is whole, the undo has not begun; after, the next
        // opening finishes it: both are met.
        int finies = 0;
        int pas_commencees = 0;
        for (int rang = 1; rang <= points; ++rang) {
            SCOPED_TRACE(rang);
            dossier_du_cas(c);
            change_puis_annule(rang);
            // Decided, the undo is finished by the next opening, never refused.
            const bool decide = decidee();
            // The next start opens the account; after a transfer both accounts are opened,
            // in turn one first then the other, and every third time the first while another
            // program holds the other, which it then leaves.
            const bool virement = fs::exists("compte/LIVRET.cpt");
            const char* ordre[2] = {"compte\\ABC.cpt", "compte\\LIVRET.cpt"};
            if (rang % 2 == 1) std::swap(ordre[0], ordre[1]);
            if (virement && rang % 3 == 0) {
                Verrou ailleurs;
                ASSERT_EQ(ailleurs.prend(ordre[1]), Verrou::Prise::prise);
                ouverture_apres_arret(ordre[0]);
            }
            for (int i = 0; i < (virement ? 2 : 1); ++i)
                ouverture_apres_arret(virement ? ordre[i] : "compte\\ABC.cpt");
            const Etat maintenant = etat_du_dossier();
            finies += differences(maintenant, avant).empty();
            pas_commencees += differences(maintenant, apres).empty();
            if (decide) {
                EXPECT_EQ(differences(avant, maintenant), "") << "decided, then finished";
            }
            EXPECT_TRUE(differences(maintenant, avant).empty() ||
                        differences(maintenant, apres).empty())
                << "from before:\n"
                << differences(avant, maintenant) << "from after:\n"
                << differences(apres, maintenant);
            rien_ne_reste();
            EXPECT_TRUE(comptes_test::compte_coherent(contenu_fichier(COMPTE)));
            if (virement) {
                EXPECT_TRUE(comptes_test::compte_coherent(contenu_fichier("compte/LIVRET.cpt")));
            }
            for (int i = 0; i < (virement ? 2 : 1); ++i)
                ouverture_apres_arret(virement ? ordre[i] : "compte\\ABC.cpt");
            EXPECT_EQ(differences(maintenant, etat_du_dossier()), "") << "a second opening";
        }
        EXPECT_GT(finies, 0);
        EXPECT_GT(pas_commencees, 0);
        annulation_nouvelle_execution();
    }
}

// Cuts the power at write point `rang` of the undo, counted from the answer to F4's question.
class CoupureALAnnulation : public ConsoleVirtuelle {
  public:
    explicit CoupureALAnnulation(int rang) : rang_(rang) {}
    int lire_touche(const Ecran& e) override {
        if (touches_restantes() == 1 && texte(1, 16, 10) == "Annuler : ")
            simule_coupure(".", rang_);
        return ConsoleVirtuelle::lire_touche(e);
    }

  private:
    int rang_;
};

// The power cut at each write point of the undo (every write no successful sync covered
// dropped, or cut short), then the next openings: every file as before the undo or after it,
// both balances of every account those its entries give, nothing of the undo left, a second
// opening changing nothing.
TEST_F(Annulation, ApresUneCoupureLAnnulationEstFinieOuPasCommencee) {
    for (const Cas& c : cas()) {
        SCOPED_TRACE(c.quoi);
        dossier_du_cas(c);
        const Etat avant = etat_du_dossier();
        lance(c.change);
        const Etat apres = etat_du_dossier();
        // The power cut once the undo is said done: it lasts, and no journal of the change
        // undone comes back to write it again.
        dossier_du_cas(c);
        {
            ConsoleVirtuelle ecran;
            simule_coupure(".", 1 << 20);
            annule_sur(ecran, c.change);
        }
        applique_coupure(false);
        ouverture_apres_arret("compte\\ABC.cpt");
        if (fs::exists("compte/LIVRET.cpt")) ouverture_apres_arret("compte\\LIVRET.cpt");
        EXPECT_EQ(differences(avant, etat_du_dossier()), "") << "cut once said done";
        dossier_du_cas(c);
        int points = 0;
        {
            PanneALAnnulation ecran(0);
            annule_sur(ecran, c.change);
            points = points_ecriture();
            simule_panne_ecriture(0, false);
        }
        for (const bool coupees : {false, true})
            for (int rang = 1; rang <= points + 1; ++rang) {
                SCOPED_TRACE(testing::Message() << "cut at " << rang << (coupees ? ", torn" : ""));
                dossier_du_cas(c);
                {
                    CoupureALAnnulation ecran(rang);
                    annule_sur(ecran, c.change);
                }
                applique_coupure(coupees);
                const bool virement = fs::exists("compte/LIVRET.cpt");
                const char* ordre[2] = {"compte\\ABC.cpt", "compte\\LIVRET.cpt"};
                if (rang % 2 == 1) std::swap(ordre[0], ordre[1]);
                for (int i = 0; i < (virement ? 2 : 1); ++i)
                    ouverture_apres_arret(virement ? ordre[i] : "compte\\ABC.cpt");
                const Etat maintenant = etat_du_dossier();
                EXPECT_TRUE(differences(maintenant, avant).empty() ||
                            differences(maintenant, apres).empty())
                    << "from before:\n"
                    << differences(avant, maintenant) << "from after:\n"
                    << differences(apres, maintenant);
                rien_ne_reste();
                EXPECT_TRUE(comptes_test::compte_coherent(contenu_fichier(COMPTE)));
                if (virement) {
                    EXPECT_TRUE(
                        comptes_test::compte_coherent(contenu_fichier("compte/LIVRET.cpt")));
                }
                for (int i = 0; i < (virement ? 2 : 1); ++i)
                    ouverture_apres_arret(virement ? ordre[i] : "compte\\ABC.cpt");
                EXPECT_EQ(differences(maintenant, etat_du_dossier()), "") << "a second opening";
            }
        annulation_nouvelle_execution();
    }
}

// The undo stopped at each of its write points, then the next start, where a credit is typed
// at once: the account's balances are still those its entries give, whichever half the start
// found done. An undo finished when the account is opened changes its header, which must not
// be written over by the one read before.
TEST_F(Annulation, ApresUneAnnulationArreteeLeCompteResteJuste) {
    for (const Cas& c : cas()) {
        SCOPED_TRACE(c.quoi);
        for (int rang = 1;; ++rang) {
            SCOPED_TRACE(rang);
            dossier_du_cas(c);
            {
                PanneALAnnulation ecran(rang);
                annule_sur(ecran, c.change);
            }
            const bool dernier = points_ecriture() < rang;
            simule_panne_ecriture(0, false);
            annulation_nouvelle_execution();
            lance(credit);
            EXPECT_TRUE(comptes_test::compte_coherent(contenu_fichier(COMPTE)));
            if (dernier) break;
        }
    }
}

// Another program opens the other account once the keys left are those of F4, O and Enter.
class LivretOuvertAilleurs : public ConsoleVirtuelle {
  public:
    Verrou ailleurs;
    int lire_touche(const Ecran& e) override {
        if (touches_restantes() == 3 && !ailleurs.tenu()) {
            EXPECT_EQ(ailleurs.prend("compte\\LIVRET.cpt"), Verrou::Prise::prise);
        }
        return ConsoleVirtuelle::lire_touche(e);
    }
};

// Another program writes one byte of the other account once the keys left are those of F4, O
// and Enter.
class LivretChangeAilleurs : public ConsoleVirtuelle {
  public:
    int lire_touche(const Ecran& e) override {
        if (touches_restantes() == 3 && !change) {
            std::string octets = contenu_fichier("compte/LIVRET.cpt");
            octets[0] = '8'; // the account number
            ecrit_fichier("compte/LIVRET.cpt", octets);
            change = true;
        }
        return ConsoleVirtuelle::lire_touche(e);
    }
    bool change = false;
};

// The undo's refusals name the other account as every other screen does, with the backslash.
TEST_F(Annulation, UnRefusNommeLAutreCompteCommeLesAutresEcrans) {
    livret();
    LivretChangeAilleurs ecran;
    annule_sur(ecran, virement);
    EXPECT_EQ(ecran.ligne_nette(16), "Annulation impossible : compte\\LIVRET.cpt a chang\x82");
}

// A transfer is undone in both accounts, and only while no other program holds the other one.
TEST_F(Annulation, UnVirementAttendLAutreCompte) {
    livret();
    const Etat avant = etat_du_dossier();
    {
        LivretOuvertAilleurs ecran;
        annule_sur(ecran, virement);
        EXPECT_EQ(ecran.ligne_nette(16),
                  "Annulation impossible : compte\\LIVRET.cpt est ouvert ailleurs");
        EXPECT_NE(differences(avant, etat_du_dossier()), "");
        // Once the other program has left, the same undo goes through.
        ecran.ailleurs.rend();
    }
    dossier_neuf();
    livret();
    lance([](ConsoleVirtuelle& e) {
        virement(e);
        f4_oui(e);
    });
    EXPECT_EQ(ligne_16, "Annul\x82 : VIREMENT du 12/12/2026 -100.00 EPARGNE") << capture;
    EXPECT_EQ(differences(avant, etat_du_dossier()), "");
}

// A write of the undo that fails once (not a kill): the undo is said not done, and it is
// finished before the next change, never after it; the debit typed next is kept.
TEST_F(Annulation, UneEcritureQuiEchoueAvantUnAutreChangement) {
    int points = 0;
    {
        PanneALAnnulation ecran(0);
        annule_sur(ecran, debit_du_2);
        points = points_ecriture();
        simule_panne_ecriture(0, false);
        capture = ecran.capture();
    }
    ASSERT_GT(points, 2) << capture;
    for (int rang = 1; rang <= points; ++rang) {
        SCOPED_TRACE(rang);
        dossier_neuf();
        {
            std::vector<int> debit;
            {
                ConsoleVirtuelle compte_touches;
                debit_du_12(compte_touches);
                debit.resize(static_cast<std::size_t>(compte_touches.touches_restantes()));
            }
            PanneALAnnulation ecran(rang, true, static_cast<int>(debit.size()));
            annule_sur(ecran, debit_du_2, debit_du_12);
            simule_panne_ecriture(0, false);
        }
        annulation_nouvelle_execution();
        annulation_ouverture("compte\\ABC.cpt");
        // The account: its three entries, the debit of the 12th once, the one of the 2nd once
        // or not at all; the balances adding up.
        const std::string octets = contenu_fichier(COMPTE);
        ASSERT_GE(octets.size(), 93u);
        ctxt c{};
        std::memcpy(static_cast<void*>(&c), octets.data(), 93);
        ASSERT_EQ(octets.size(), 93u + 60u * static_cast<std::size_t>(c.suivant - 1));
        int supermarche = 0;
        int avant_tout = 0;
        long reel = 90000;
        for (int n = 1; n < c.suivant; ++n) {
            Fiche f;
            std::memcpy(&f, octets.data() + 93 + 60 * (n - 1), 60);
            supermarche += std::string(f.libelle) == "SUPERMARCHE";
            avant_tout += std::string(f.libelle) == "AVANT TOUT";
            reel += long{f.montant.Francs} * 100 + f.montant.Centimes;
        }
        EXPECT_EQ(supermarche, 1) << "the debit typed after the undo";
        EXPECT_LE(avant_tout, 1);
        EXPECT_EQ(static_cast<int>(c.suivant), 5 + avant_tout);
        EXPECT_EQ(long{c.solde_reel.Francs} * 100 + c.solde_reel.Centimes, reel);
    }
}

} // namespace

namespace {

// Arms the write seam as the answer to F4's question is read, every write failing from point
// `rang` on (a full disk), and clears it once `apres` keys are left: room again by then.
class PanneALAnnulationPuisPlace : public ConsoleVirtuelle {
  public:
    PanneALAnnulationPuisPlace(int rang, int apres) : rang_(rang), apres_(apres) {}
    int lire_touche(const Ecran& e) override {
        if (touches_restantes() == apres_ + 1 && texte(1, 16, 10) == "Annuler : ")
            simule_panne_ecriture(rang_, true);
        if (touches_restantes() == apres_) simule_panne_ecriture(0, false);
        return ConsoleVirtuelle::lire_touche(e);
    }

  private:
    int rang_;
    int apres_;
};

// Each change, F4 and O on a disk that fills from each write point of the undo on, then room
// again and a debit typed in the same run: the account's balances and count are still those
// its entries give, whether the undo was finished before the debit, or the debit refused while
// it could not be.
TEST_F(Annulation, UneAnnulationInacheveeEstFinieAvantLeChangementSuivant) {
    ConsoleVirtuelle modele;
    debit_du_2(modele);
    const int touches_du_debit = modele.touches_restantes();
    for (const Cas& c : cas()) {
        SCOPED_TRACE(c.quoi);
        for (int rang = 1; rang < 30; ++rang) {
            SCOPED_TRACE(rang);
            dossier_du_cas(c);
            PanneALAnnulationPuisPlace ecran(rang, touches_du_debit);
            annule_sur(ecran, c.change, debit_du_2);
            simule_panne_ecriture(0, false);
            EXPECT_TRUE(comptes_test::compte_coherent(contenu_fichier(COMPTE)));
            annulation_nouvelle_execution();
        }
    }
}

} // namespace
