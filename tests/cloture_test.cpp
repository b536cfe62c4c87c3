// CLOTURE: the split of an account at a closing date checked on byte fixtures (both balance
// rules in both files), the closing run through the whole program from FICHIER and F9 with its
// companion files left as they were, F4, each refusal with nothing written (a transfer of the
// account pending among them), a stop and a power cut at every write point of the commit
// followed by an opening, a mark an older run left finished once, and a full account closed.
#include "cloture.h"
#include "console.h"
#include "fct_base.h"
#include "fct_base/journal_compte.h"
#include "fichiers.h"
#include "journal.h"
#include "part1.h"
#include "partage_cloture.h"
#include "somme.h"
#include "test_support.h"
#include "type_def.h"
#include "verrou.h"
#include "virement.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t ENTETE = 93;
const char COMPTE[] = "compte/ABC.cpt";
const char ARCHIVE[] = "compte/ABC-2026.cpt";
const TDate NON_MARQUEE(1, 1, 1970);

Fiche fiche(const TDate& date, unsigned char type, const char* libelle, const TMontant& montant,
            const TDate& marquage = NON_MARQUEE, std::int32_t cheque = 0) {
    Fiche f{};
    f.Date_Op = date;
    f.mode_paiement = Mode_Paiement{cheque, type};
    std::snprintf(f.libelle, sizeof f.libelle, "%s", libelle);
    f.montant = montant;
    std::memcpy(f.code, "601      ", sizeof f.code);
    f.Date_Marquage = marquage;
    return f;
}

std::string octets_de(const ctxt& entete, const std::vector<Fiche>& fiches) {
    std::string octets(reinterpret_cast<const char*>(&entete), ENTETE);
    for (const Fiche& f : fiches)
        octets.append(reinterpret_cast<const char*>(&f), sizeof f);
    return octets;
}

// Marked and unmarked entries on both sides of 31/12/2026: a card payment and a transfer out
// (marked, moved), an outstanding cheque (kept), a salary, a payment of the 31st marked in
// January (moved), then two January entries (kept).
const std::vector<Fiche>& fiches_abc() {
    static const std::vector<Fiche> fiches = {
        fiche(TDate(5, 11, 2026), TYPE_CB, "PAIN", TMontant(-4, -50), TDate(7, 11, 2026)),
        fiche(TDate(10, 11, 2026), TYPE_CHEQUE, "LOYER", TMontant(-650, 0), NON_MARQUEE, 1234),
        fiche(TDate(1, 12, 2026), TYPE_VIR, "EPARGNE", TMontant(-100, 0), TDate(2, 12, 2026)),
        fiche(TDate(15, 12, 2026), TYPE_VIR, "SALAIRE", TMontant(2100, 0), TDate(20, 12, 2026)),
        fiche(TDate(31, 12, 2026), TYPE_CB, "NOEL", TMontant(-30, 0), TDate(3, 1, 2027)),
        fiche(TDate(5, 1, 2027), TYPE_CB, "CAFE", TMontant(-2, 0), TDate(6, 1, 2027)),
        fiche(TDate(8, 1, 2027), TYPE_CB, "JOURNAL", TMontant(-1, -80)),
    };
    return fiches;
}

// Opening balances 1000.00 (bank) and 900.00 (real); the balances those of the entries.
ctxt entete_abc() {
    ctxt c{};
    std::snprintf(c.numero_compte, sizeof c.numero_compte, "%s", "12345");
    c.date_creation = TDate(1, 6, 2025);
    c.suivant = 8;
    c.solde_banque_init = TMontant(1000, 0);
    c.solde_reel_init = TMontant(900, 0);
    c.solde_banque = TMontant(2963, 50);
    c.solde_reel = TMontant(2211, 70);
    c.date_sys = TDate(10, 1, 2027);
    c.date_utilisation = TDate(10, 1, 2027); // the day the tests see as today
    c.num_chq = 1234;
    c.nb_op_auto = 1;
    return c;
}

// What the closing at 31/12/2026 makes of ABC: the archive of entries 1, 3, 4 and 5 opened at
// the account's balances, the account of entries 2, 6 and 7 opened at them plus 1965.50.
std::string archive_attendue() {
    ctxt c = entete_abc();
    c.suivant = 5;
    c.nb_op_auto = 0;
    c.solde_banque = TMontant(2965, 50);
    c.solde_reel = TMontant(2865, 50);
    const auto& f = fiches_abc();
    return octets_de(c, {f[0], f[2], f[3], f[4]});
}

std::string compte_attendu() {
    ctxt c = entete_abc();
    c.suivant = 4;
    c.solde_banque_init = TMontant(2965, 50);
    c.solde_reel_init = TMontant(2865, 50);
    const auto& f = fiches_abc();
    return octets_de(c, {f[1], f[5], f[6]});
}

// Both rules of an account file: real = opening real + every amount, bank = opening bank + the
// marked amounts, and a size that is the header and the entries it counts.
::testing::AssertionResult regles(const std::string& octets) {
    if (octets.size() < ENTETE) return ::testing::AssertionFailure() << "no header";
    ctxt c{};
    std::memcpy(static_cast<void*>(&c), octets.data(), ENTETE);
    if (octets.size() != ENTETE + static_cast<std::size_t>(c.suivant - 1) * sizeof(Fiche))
        return ::testing::AssertionFailure() << "size " << octets.size();
    std::int64_t reel = en_centimes(c.solde_reel_init), banque = en_centimes(c.solde_banque_init);
    for (int i = 0; i < c.suivant - 1; ++i) {
        Fiche f;
        std::memcpy(&f, octets.data() + ENTETE + static_cast<std::size_t>(i) * sizeof f, sizeof f);
        reel += en_centimes(f.montant);
        if (est_marquee(f)) banque += en_centimes(f.montant);
    }
    if (reel != en_centimes(c.solde_reel) || banque != en_centimes(c.solde_banque))
        return ::testing::AssertionFailure()
               << "real " << reel << " vs " << en_centimes(c.solde_reel) << ", bank " << banque
               << " vs " << en_centimes(c.solde_banque);
    return ::testing::AssertionSuccess();
}

std::vector<unsigned char> vecteur(const std::string& octets) {
    return std::vector<unsigned char>(octets.begin(), octets.end());
}

std::string texte(const std::vector<unsigned char>& octets) {
    return std::string(octets.begin(), octets.end());
}

// The files of the folder by name, bytes for each; backups, locks, and the temporary files and
// old states that the next opening removes, left out.
using Etat = std::map<std::string, std::string>;
Etat etat_du_dossier() {
    Etat etat;
    for (const auto& entree : fs::recursive_directory_iterator(".")) {
        if (!entree.is_regular_file()) continue;
        const std::string nom = fs::relative(entree.path(), ".").generic_string();
        if (nom.find("sauvegardes/") != std::string::npos ||
            std::regex_search(nom, std::regex("\\.(verrou|ann[0-9]+)$")))
            continue;
        const std::string octets = contenu_fichier(entree.path().string());
        if (!journal_garde(nom, octets)) etat[nom] = octets;
    }
    return etat;
}

TEST(PartageCloture, MarkedEntriesUpToTheDateMoveAndBothRulesHoldInBothFiles) {
    const std::string avant = octets_de(entete_abc(), fiches_abc());
    ASSERT_TRUE(regles(avant));
    Partage_cloture partage;
    ASSERT_EQ(partage_cloture(vecteur(avant + "reste"), TDate(31, 12, 2026), partage),
              Refus_cloture::aucun);
    EXPECT_EQ(texte(partage.archive), archive_attendue());
    EXPECT_EQ(texte(partage.compte), compte_attendu());
    EXPECT_EQ(partage.deplacees, 4);
    EXPECT_EQ(partage.gardees, 3);
    EXPECT_TRUE(regles(texte(partage.archive)));
    EXPECT_TRUE(regles(texte(partage.compte)));
}

TEST(PartageCloture, Refusals) {
    const std::string avant = octets_de(entete_abc(), fiches_abc());
    ctxt vide = entete_abc();
    vide.suivant = 1;
    ctxt pres_de_la_limite = entete_abc();
    pres_de_la_limite.solde_reel_init = TMontant(2147483000, 0);
    ctxt tout_en_bas = entete_abc();
    tout_en_bas.solde_banque_init = TMontant(-2147483647, -99);
    tout_en_bas.suivant = 2;
    const struct {
        const char* quoi;
        std::string octets;
        TDate date;
        Refus_cloture refus;
    } cas[] = {
        {"nothing marked on or before the date", avant, TDate(4, 11, 2026),
         Refus_cloture::rien_a_deplacer},
        {"an account without entries", octets_de(vide, {}), TDate(31, 12, 2026),
         Refus_cloture::rien_a_deplacer},
        {"a real opening balance past the largest amount",
         octets_de(pres_de_la_limite, fiches_abc()), TDate(31, 12, 2026),
         Refus_cloture::limite_depassee},
        {"a bank opening balance past the smallest amount",
         octets_de(tout_en_bas, {fiches_abc()[0]}), TDate(31, 12, 2026),
         Refus_cloture::limite_depassee},
        {"an entry missing", avant.substr(0, avant.size() - 1), TDate(31, 12, 2026),
         Refus_cloture::compte_endomage},
        {"a header cut short", avant.substr(0, 50), TDate(31, 12, 2026),
         Refus_cloture::compte_endomage},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.quoi);
        Partage_cloture partage;
        EXPECT_EQ(partage_cloture(vecteur(c.octets), c.date, partage), c.refus);
        EXPECT_TRUE(partage.archive.empty() && partage.compte.empty());
    }
}

TEST(PartageCloture, NamesOfTheArchive) {
    const struct {
        const char* tape;
        const char* nom;
    } cas[] = {
        {"ABC-2026.cpt", "compte\\ABC-2026.cpt"},
        {"ABC-2026", "compte\\ABC-2026.cpt"},
        {"Vieux.CPT", "compte\\Vieux.CPT"},
        {"..\\ABC.cpt", ""},
        {"../ABC.cpt", ""},
        {"sous\\A.cpt", ""},
        {"C:A.cpt", ""},
        {"..", ""},
        {".cpt", ""},
        {"A.txt", ""},
        {"A B.cpt", ""},
        {"", ""},
        {"A.cpt.tmp", ""},
    };
    for (const auto& c : cas)
        EXPECT_EQ(nom_archive("compte\\ABC.cpt", c.tape), c.nom) << c.tape;
    EXPECT_EQ(nom_archive("compte\\ABC.cpt", std::string(80, 'A').c_str()), "");
}

class ClotureTest : public DossierTemporaire {
  protected:
    void SetUp() override {
        DossierTemporaire::SetUp();
        aujourdhui_fixe() = TDate(10, 1, 2027);
        TDate::SetPrintOption(TDate::EuropeanNumbers);
        fs::create_directory("compte");
        ecrit_fichier(COMPTE, octets_de(entete_abc(), fiches_abc()));
        ecrit_fichier("compte/ABC.aut", std::string(66, 'A'));
        ecrit_fichier("compte/ABC.rap", "FBANQUE-1\r\nFBANQUE-2\r\n");
        ecrit_fichier("fichier", "compte\\ABC.cpt\r\n");
        ecrit_fichier("code.gec", "000000001\r\n601      \r\n");
    }

    using Touches = std::function<void(ConsoleVirtuelle&)>;
    // The whole program: FICHIER, F9, then `touches`, until the keys run out.
    void lance(const Touches& touches) {
        textattr(ATTR_NORMAL);
        clrscr();
        console.touche(key::left, 2).touche(key::enter).touche(key::f9);
        touches(console);
        std::ostringstream erreurs;
        EXPECT_THROW(part2("code.gec", erreurs), FinDuScript);
    }
};

// The keys of a date typed over the one offered.
void date(ConsoleVirtuelle& e, const char* jour, const char* mois, const char* annee) {
    for (const char* partie : {jour, mois, annee})
        e.touche(key::ctrl_del).tape(std::string(partie) + "\r");
}

// The date and the name offered kept, then O.
void date_et_nom_offerts(ConsoleVirtuelle& e) {
    e.tape("\r\r\r\rO\r");
}

// F9 at the name of FICHIER, the date and the name offered, O: both files as the split makes
// them, the ".aut" and the ".rap" as they were, the working date as it was.
TEST_F(ClotureTest, DeFichierAvecF9) {
    lance([](ConsoleVirtuelle&) {});
    EXPECT_EQ(console.ligne_nette(16), "CLOTURE : les fiches marqu\x82"
                                       "es jusqu'\x85 la date passent dans une archive");
    EXPECT_NE(console.ligne_nette(17).find("31"), std::string::npos) << console.capture();

    const Etat avant = etat_du_dossier();
    lance(date_et_nom_offerts);
    EXPECT_EQ(console.ligne_nette(21),
              "Exercice cl\x93tur\x82 : 4 fiches dans compte\\ABC-2026.cpt")
        << console.capture();
    EXPECT_EQ(contenu_fichier(ARCHIVE), archive_attendue());
    EXPECT_EQ(contenu_fichier(COMPTE), compte_attendu());
    Etat apres = etat_du_dossier();
    EXPECT_EQ(apres.erase("compte/ABC-2026.cpt"), 1u);
    EXPECT_EQ(apres.erase("compte/ABC.cpt"), 1u);
    Etat attendu = avant;
    attendu.erase("compte/ABC.cpt");
    EXPECT_EQ(apres, attendu) << "the .aut, the .rap and nothing else as they were";
    EXPECT_EQ(console.texte(27, 25, 25), "DATE SYSTEME : 10/01/2027");
}

// F4 puts both files back: the account as before, the archive gone.
TEST_F(ClotureTest, F4DefaitLaCloture) {
    const Etat avant = etat_du_dossier();
    lance([](ConsoleVirtuelle& e) {
        date_et_nom_offerts(e);
        e.touche(key::f4).tape("O\r");
    });
    EXPECT_EQ(etat_du_dossier(), avant) << console.capture();
}

// Each refusal says why on line 21 and writes nothing.
TEST_F(ClotureTest, Refus) {
    const struct {
        const char* quoi;
        Touches touches;
        const char* message;
    } cas[] = {
        {"a date after today", [](ConsoleVirtuelle& e) { date(e, "11", "01", "2027"); },
         "Date apr\x8as aujourd'hui : cl\x93ture refus\x82"
         "e"},
        {"nothing marked by the date", [](ConsoleVirtuelle& e) { date(e, "04", "11", "2026"); },
         "Aucune fiche marqu\x82"
         "e jusqu'au 04/11/2026 : rien \x85 cl\x93turer"},
        {"a path",
         [](ConsoleVirtuelle& e) { e.tape("\r\r\r").touche(key::ctrl_del).tape("../X.cpt\r"); },
         "Un nom de fichier .cpt sans dossier, dans le dossier du compte"},
        {"the archive already there", [](ConsoleVirtuelle& e) { e.tape("\r\r\r\r"); },
         "Ce fichier existe d\x82j\x85 : cl\x93ture refus\x82"
         "e, choisissez un autre nom"},
        {"N at the question", [](ConsoleVirtuelle& e) { e.tape("\r\r\r\rN\r"); }, nullptr},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.quoi);
        const bool deja = std::string(c.quoi) == "the archive already there";
        if (deja) ecrit_fichier("compte/abc-2026.CPT", "autre");
        const Etat avant = etat_du_dossier();
        lance(c.touches);
        if (c.message != nullptr) {
            EXPECT_EQ(console.ligne_nette(21), c.message) << console.capture();
        }
        EXPECT_EQ(etat_du_dossier(), avant);
        if (deja) fs::remove("compte/abc-2026.CPT");
    }
}

// How the commit is stopped at a write point: that point failing alone, or with every later one
// (the program stopped there), or a power cut there, every write no sync covered dropped or
// cut short.
enum class Arret { point_seul, points_suivants, coupure, coupure_ecrits_coupes };

// A stop or a power cut at each write point of the commit, then the next opening (the account
// locked, its journals taken up, then what the opening does): the account is either as before
// with no archive, or closed with its archive, never both holding an entry; no journal, mark or
// prepared file is left, and a second opening changes nothing.
TEST_F(ClotureTest, UnArretOuUneCoupureAChaquePointDEcriturePuisUneOuverture) {
    const std::string avant = contenu_fichier(COMPTE);
    std::vector<unsigned char> octets(avant.begin(), avant.end());
    Partage_cloture partage;
    ASSERT_EQ(partage_cloture(octets, TDate(31, 12, 2026), partage), Refus_cloture::aucun);
    ctxt contexte{};
    std::memcpy(static_cast<void*>(&contexte), avant.data(), ENTETE);
    std::snprintf(contexte.nom_fichier, sizeof contexte.nom_fichier, "%s", "compte\\ABC.cpt");
    const ctxt depart = contexte;

    simule_panne_ecriture(0, false);
    ASSERT_EQ(commit_cloture(contexte, "compte\\ABC-2026.cpt", TDate(31, 12, 2026), partage), 0);
    const int points = points_ecriture();
    ASSERT_GE(points, 8);
    EXPECT_EQ(std::memcmp(&contexte, compte_attendu().data(), ENTETE), 0);
    EXPECT_EQ(contenu_fichier(ARCHIVE), archive_attendue());
    EXPECT_EQ(contenu_fichier(COMPTE), compte_attendu());

    const auto ouverture = [] {
        Verrou verrou;
        EXPECT_EQ(verrouille_compte("compte\\ABC.cpt", verrou), Verrou::Prise::prise);
        Reprend_journaux("compte\\ABC.cpt", regles_compte());
        cloture_a_l_ouverture("compte\\ABC.cpt", 14);
    };
    for (const Arret arret : {Arret::point_seul, Arret::points_suivants, Arret::coupure,
                              Arret::coupure_ecrits_coupes}) {
        const bool coupure = arret == Arret::coupure || arret == Arret::coupure_ecrits_coupes;
        int avant_cloture = 0, apres_cloture = 0;
        for (int point = 1; point <= points + (coupure ? 1 : 0); ++point) {
            SCOPED_TRACE("mode " + std::to_string(static_cast<int>(arret)) + ", write point " +
                         std::to_string(point));
            ecrit_fichier(COMPTE, avant);
            fs::remove(ARCHIVE);
            for (const auto& entree : fs::directory_iterator("compte"))
                if (entree.path().extension() != ".aut" && entree.path().extension() != ".rap" &&
                    entree.path().filename() != "ABC.cpt")
                    fs::remove_all(entree.path());
            contexte = depart;
            if (coupure)
                simule_coupure(".", point);
            else
                simule_panne_ecriture(point, arret == Arret::points_suivants);
            commit_cloture(contexte, "compte\\ABC-2026.cpt", TDate(31, 12, 2026), partage);
            if (coupure)
                applique_coupure(arret == Arret::coupure_ecrits_coupes);
            else
                simule_panne_ecriture(0, false);

            ouverture();
            const std::string compte = contenu_fichier(COMPTE);
            if (compte == avant) {
                EXPECT_FALSE(fichier_existe(ARCHIVE));
                ++avant_cloture;
            } else {
                EXPECT_EQ(compte, compte_attendu());
                EXPECT_EQ(contenu_fichier(ARCHIVE), archive_attendue());
                ++apres_cloture;
            }
            // A lock file, to which nothing is written, may come back after a power cut.
            for (const auto& entree : fs::directory_iterator("compte")) {
                const std::string nom = entree.path().filename().string();
                EXPECT_TRUE(nom == "ABC.cpt" || nom == "ABC-2026.cpt" || nom == "ABC.aut" ||
                            nom == "ABC.rap" || nom == "sauvegardes" ||
                            std::regex_search(nom, std::regex("\\.(ann[0-9]+|verrou)$")))
                    << nom;
            }
            const Etat une_fois = etat_du_dossier();
            ouverture();
            EXPECT_EQ(etat_du_dossier(), une_fois) << "a second opening changes nothing";
        }
        EXPECT_GT(avant_cloture, 0);
        EXPECT_GT(apres_cloture, 0);
    }
}

// The program stopped once the closing is decided: the next opening of the account finishes it
// whole, says so on line 14, and leaves no journal beside either file.
TEST_F(ClotureTest, UneClotureDecideeEstFinieALOuvertureSuivante) {
    const std::string avant = contenu_fichier(COMPTE);
    std::vector<unsigned char> octets(avant.begin(), avant.end());
    Partage_cloture partage;
    ASSERT_EQ(partage_cloture(octets, TDate(31, 12, 2026), partage), Refus_cloture::aucun);
    ctxt contexte{};
    std::memcpy(static_cast<void*>(&contexte), avant.data(), ENTETE);
    std::snprintf(contexte.nom_fichier, sizeof contexte.nom_fichier, "%s", "compte\\ABC.cpt");
    int point = 1;
    for (; point < 60; ++point) {
        ecrit_fichier(COMPTE, avant);
        simule_panne_ecriture(point, true);
        commit_cloture(contexte, "compte\\ABC-2026.cpt", TDate(31, 12, 2026), partage);
        simule_panne_ecriture(0, false);
        if (contenu_fichier(COMPTE) == avant && fs::exists("compte/ABC.cpt.jnd") &&
            fs::file_size("compte/ABC.cpt.jnd") >= sizeof(Entete_journal) &&
            fs::exists("compte/ABC-2026.cpt.jnd")) {
            Journal journal;
            Entete_journal entete{};
            if (lit_journal(contenu_fichier("compte/ABC.cpt.jnd"), journal, entete)) break;
        }
        for (const char* reste : {"compte/ABC-2026.cpt", "compte/ABC.cpt.jnd",
                                  "compte/ABC-2026.cpt.jnd", "compte/ABC.cpt.nouveau"})
            fs::remove(reste);
    }
    ASSERT_LT(point, 60);
    textattr(ATTR_NORMAL);
    clrscr();
    std::ostringstream erreurs;
    EXPECT_THROW(part2("code.gec", erreurs), FinDuScript);
    EXPECT_EQ(console.ligne_nette(14), "Exercice au 31/12/26 vers ABC-2026.cpt : termin\x82")
        << console.capture();
    EXPECT_EQ(contenu_fichier(COMPTE), compte_attendu());
    EXPECT_EQ(contenu_fichier(ARCHIVE), archive_attendue());
    for (const char* reste : {"compte/ABC.cpt.jnd", "compte/ABC-2026.cpt.jnd",
                              "compte/ABC.cpt.nouveau", "compte/ABC.cpt.clo"})
        EXPECT_FALSE(fs::exists(reste)) << reste;
}

// A mark an older run left is finished once at the next opening, as then: the account already
// replaced, the closing done; else undone, the archive it wrote removed. No mark is made again.
TEST_F(ClotureTest, UneMarqueDUneAncienneVersionEstFinieUneFois) {
    const std::string marque =
        "CLOTURE\r\nABC-2026.cpt\r\n" + std::to_string(TDate(31, 12, 2026).Julian()) + "\r\n";
    const std::string avant = contenu_fichier(COMPTE);
    const struct {
        const char* quoi;
        bool compte_remplace;
        int reprise;
        const char* message;
    } cas[] = {
        {"the account replaced", true, 1,
         "Cl\x93ture interrompue : termin\x82"
         "e"},
        {"the account not replaced", false, 2,
         "Cl\x93ture interrompue : annul\x82"
         "e, le compte est comme avant"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.quoi);
        ecrit_fichier(COMPTE, c.compte_remplace ? compte_attendu() : avant);
        ecrit_fichier(ARCHIVE, archive_attendue());
        ecrit_fichier("compte/ABC.cpt.clo", marque);
        clrscr();
        cloture_a_l_ouverture("compte\\ABC.cpt", 14);
        EXPECT_EQ(console.ligne_nette(14), c.message);
        EXPECT_FALSE(fs::exists("compte/ABC.cpt.clo"));
        EXPECT_EQ(contenu_fichier(COMPTE), c.compte_remplace ? compte_attendu() : avant);
        EXPECT_EQ(fs::exists(ARCHIVE), c.compte_remplace);
        const Etat une_fois = etat_du_dossier();
        EXPECT_EQ(reprise_cloture("compte\\ABC.cpt"), 0);
        EXPECT_EQ(etat_du_dossier(), une_fois);
        fs::remove(ARCHIVE);
    }
}

// The copies of a transfer of 100.00 from ABC to LIVRET stopped once ABC held its entry (the
// transfer out of 01/12/2026): ".vde" beside ABC, ".vcr" beside LIVRET, which has not its side.
void virement_arrete_vers_livret() {
    ctxt livret = entete_abc();
    std::snprintf(livret.numero_compte, sizeof livret.numero_compte, "%s", "999");
    livret.suivant = 1;
    livret.solde_banque = livret.solde_banque_init = TMontant(50, 0);
    livret.solde_reel = livret.solde_reel_init = TMontant(50, 0);
    ecrit_fichier("compte/LIVRET.cpt", octets_de(livret, {}));
    Virement_stocke v{};
    std::memcpy(v.signature, SIGNATURE_VIREMENT, sizeof v.signature);
    ctxt debit_avant = entete_abc();
    debit_avant.suivant = 7;
    debit_avant.solde_reel += TMontant(100, 0);
    const ctxt debit_apres = entete_abc();
    ctxt credit_apres = livret;
    credit_apres.suivant = 2;
    credit_apres.solde_reel += TMontant(100, 0);
    std::snprintf(v.debit.nom_fichier, sizeof v.debit.nom_fichier, "%s", "compte\\ABC.cpt");
    std::memcpy(v.debit.avant, &debit_avant, ENTETE);
    std::memcpy(v.debit.apres, &debit_apres, ENTETE);
    v.debit.fiche = fiches_abc()[2];
    std::snprintf(v.credit.nom_fichier, sizeof v.credit.nom_fichier, "%s", "compte\\LIVRET.cpt");
    std::memcpy(v.credit.avant, &livret, ENTETE);
    std::memcpy(v.credit.apres, &credit_apres, ENTETE);
    v.credit.fiche = fiches_abc()[2];
    v.credit.fiche.montant = TMontant(100, 0);
    v.credit.fiche.Date_Marquage = NON_MARQUEE;
    // The check of the copy: FNV-1a of every byte before it.
    const unsigned char* octets = reinterpret_cast<const unsigned char*>(&v);
    v.controle = 14695981039346656037ULL;
    for (std::size_t i = 0; i < offsetof(Virement_stocke, controle); ++i)
        v.controle = (v.controle ^ octets[i]) * 1099511628211ULL;
    const std::string copie(reinterpret_cast<const char*>(&v), sizeof v);
    ecrit_fichier("compte/ABC.cpt.vde", copie);
    ecrit_fichier("compte/LIVRET.cpt.vcr", copie);
}

// A transfer of ABC still pending (LIVRET held by another program) refuses the closing at F9,
// saying which, nothing written; once LIVRET is free, the opening of ABC finishes the transfer
// and the closing goes through.
TEST_F(ClotureTest, UnVirementEnAttenteRefuseLaCloture) {
    virement_arrete_vers_livret();
    {
        Verrou autre_programme;
        ASSERT_EQ(autre_programme.prend("compte\\LIVRET.cpt"), Verrou::Prise::prise);
        const Etat avant = etat_du_dossier();
        lance([](ConsoleVirtuelle&) {});
        EXPECT_EQ(console.ligne_nette(21), "Cl\x93ture refus\x82"
                                           "e : Virement 1/12/26 100.00 vers LIVRET.cpt en attente")
            << console.capture();
        EXPECT_EQ(console.ligne_nette(17).substr(0, 15), "Nom du fichier ");
        EXPECT_EQ(etat_du_dossier(), avant);
    }
    lance(date_et_nom_offerts);
    EXPECT_EQ(console.ligne_nette(21),
              "Exercice cl\x93tur\x82 : 4 fiches dans compte\\ABC-2026.cpt")
        << console.capture();
    EXPECT_EQ(contenu_fichier(COMPTE), compte_attendu());
    EXPECT_EQ(contenu_fichier(ARCHIVE), archive_attendue());
    EXPECT_FALSE(fs::exists("compte/ABC.cpt.vde"));
    EXPECT_FALSE(fs::exists("compte/LIVRET.cpt.vcr"));
    EXPECT_TRUE(regles(contenu_fichier("compte/LIVRET.cpt")));
    EXPECT_EQ(contenu_fichier("compte/LIVRET.cpt").size(), ENTETE + sizeof(Fiche));
}

// A mark that names a file of another folder, or is not in its form, is removed and nothing
// else touched.
TEST_F(ClotureTest, UneMarqueEndommageeEstEcartee) {
    for (const std::string& marque :
         {std::string("CLOTURE\r\n..\\fichier\r\n2461406\r\n"),
          std::string("CLOTURE\r\nABC-2026.cpt\r\n"), std::string("autre chose")}) {
        ecrit_fichier(ARCHIVE, archive_attendue());
        ecrit_fichier("compte/ABC.cpt.clo", marque);
        const Etat avant = etat_du_dossier();
        EXPECT_EQ(reprise_cloture("compte\\ABC.cpt"), -1) << marque;
        Etat attendu = avant;
        attendu.erase("compte/ABC.cpt.clo");
        EXPECT_EQ(etat_du_dossier(), attendu);
    }
}

// A full account (32,766 entries, one a day from 1990, the first half marked) says at its
// opening that it nears its limit; closed at the end of 2000, the archive takes the marked
// entries of those years and both files keep both rules.
TEST_F(ClotureTest, UnCompteDe32766FichesEstClos) {
    ctxt c = entete_abc();
    c.suivant = MAX_FICHES + 1;
    std::vector<Fiche> fiches;
    std::int64_t reel = 90000, banque = 100000;
    const std::uint32_t debut = TDate(1, 1, 1990).Julian();
    for (int i = 0; i < MAX_FICHES; ++i) {
        Fiche f = fiche(TDate(1, 1, 1990), TYPE_CB, "ACHAT", TMontant(-1, 0));
        const std::uint32_t jour = debut + static_cast<std::uint32_t>(i);
        std::memcpy(static_cast<void*>(&f.Date_Op), &jour, sizeof jour);
        if (i < MAX_FICHES / 2) {
            f.Date_Marquage = f.Date_Op;
            banque -= 100;
        }
        reel -= 100;
        fiches.push_back(f);
    }
    c.solde_reel = TMontant(static_cast<std::int32_t>(reel / 100), 0);
    c.solde_banque = TMontant(static_cast<std::int32_t>(banque / 100), 0);
    const std::string avant = octets_de(c, fiches);
    ASSERT_TRUE(regles(avant));
    ecrit_fichier(COMPTE, avant);

    // Said at the opening, and still there at the main menu.
    textattr(ATTR_NORMAL);
    clrscr();
    std::ostringstream erreurs;
    EXPECT_THROW(part2("code.gec", erreurs), FinDuScript);
    EXPECT_EQ(console.ligne_nette(14),
              "32766 fiches sur 32766 possibles : FICHIER puis F9 pour cl\x93turer un exercice");

    lance([](ConsoleVirtuelle& e) {
        date(e, "31", "12", "2000");
        e.tape("\rO\r");
    });
    const int jusqua_2000 =
        static_cast<int>(TDate(31, 12, 2000).Julian() - TDate(1, 1, 1990).Julian()) + 1;
    const std::string archive = contenu_fichier("compte/ABC-2000.cpt");
    const std::string compte = contenu_fichier(COMPTE);
    EXPECT_TRUE(regles(archive));
    EXPECT_TRUE(regles(compte));
    EXPECT_EQ(archive.size(), ENTETE + static_cast<std::size_t>(jusqua_2000) * sizeof(Fiche));
    EXPECT_EQ(compte.size(), avant.size() - archive.size() + ENTETE);
    EXPECT_EQ(compte.substr(ENTETE, 60), avant.substr(ENTETE + jusqua_2000 * 60, 60));

    clrscr();
    cloture_a_l_ouverture("compte\\ABC.cpt", 14);
    EXPECT_EQ(console.ligne_nette(14), "");
}

} // namespace
