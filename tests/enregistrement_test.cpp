// One change of the account recorded as a whole: the entry in its place in date order and the
// header that counts it, or nothing; a process stopped at any write point leaves the account
// file reading as before or as after. Checked on Ajout_fiche and Remplace_fiche themselves and
// on DEBIT, CREDIT, MODIFICATION and MARQUAGE run through the main loop.
#include "fct_base.h"
#include "fct_base/journal_compte.h"

#include "console.h"
#include "fiche_carte.h"
#include "fichiers.h"
#include "part1.h"
#include "questions.h"
#include "sauvegarde.h"
#include "test_support.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const char NOM[] = "compte\\ABC.cpt";
const char DISQUE[] = "compte/ABC.cpt";
constexpr std::size_t ENTETE = 93;
constexpr std::size_t TAILLE_FICHE = 60;

const std::string NON_ENREGISTREE = "Op\x82ration non enregistr\x82"
                                    "e : \x82"
                                    "criture impossible dans le fichier";

using fiche_carte::fiche_du;
using fiche_carte::octets_de;

// The entries the header of `octets` counts, as labels, or "(short)" when the file is shorter
// than that count.
std::vector<std::string> entrees_comptees(const std::string& octets) {
    if (octets.size() < ENTETE) return {"(short)"};
    std::int16_t suivant;
    std::memcpy(&suivant, octets.data() + offsetof(ctxt, suivant), sizeof suivant);
    std::vector<std::string> libelles;
    for (int n = 1; n < suivant; ++n) {
        const std::size_t debut = ENTETE + static_cast<std::size_t>(n - 1) * TAILLE_FICHE;
        if (octets.size() < debut + TAILLE_FICHE) return {"(short)"};
        Fiche f;
        std::memcpy(static_cast<void*>(&f), octets.data() + debut, sizeof f);
        libelles.push_back(f.libelle);
    }
    return libelles;
}

// `fichier` reads as `reference`: the same header, and the same entries as far as that header
// counts them. Bytes past the counted entries are not read by the program.
bool se_lit_comme(const std::string& fichier, const std::string& reference) {
    if (fichier.size() < ENTETE || fichier.substr(0, ENTETE) != reference.substr(0, ENTETE))
        return false;
    const std::vector<std::string> comptees = entrees_comptees(reference);
    const std::size_t longueur = ENTETE + comptees.size() * TAILLE_FICHE;
    return fichier.size() >= longueur && fichier.compare(0, longueur, reference, 0, longueur) == 0;
}

class Enregistrement : public DossierTemporaire {
  protected:
    void SetUp() override {
        DossierTemporaire::SetUp();
        TDate::SetPrintOption(TDate::EuropeanNumbers);
        textattr(ATTR_NORMAL);
        clrscr();
        std::filesystem::create_directory("compte");
        ecrit_fichier("code.gec", "000000002\r\n601      \r\nALIM     \r\n");
        ecrit_fichier("fichier", std::string(NOM) + "\r\n");
        std::snprintf(ctx.numero_compte, sizeof ctx.numero_compte, "%s", "12345");
        ctx.solde_banque = TMontant(100, 0);
        ctx.solde_reel = TMontant(100, 0);
        ctx.date_sys = TDate(20, 11, 2026);
        ctx.num_chq = 77;
        ctx.nb_code = 2;
        std::snprintf(ctx.nom_fichier, sizeof ctx.nom_fichier, "%s", NOM);
        std::snprintf(ctx.nom_fich_code, sizeof ctx.nom_fich_code, "%s", "code.gec");
        // Entries dated the 10th, 12th, 12th, 14th and 16th.
        const unsigned jours[] = {10, 12, 12, 14, 16};
        const char* const libelles[] = {"A10", "B12", "C12", "D14", "E16"};
        ctx.suivant = 6;
        avant = octets_de(&ctx, ENTETE);
        for (int i = 0; i < 5; ++i) {
            const Fiche f = fiche_du(jours[i], libelles[i]);
            avant += octets_de(&f, sizeof f);
        }
        ecrit_fichier(DISQUE, avant);
        // The run has already kept its backup of the account: the write points are the
        // operation's own.
        sauvegarde_avant_ecriture(NOM);
    }

    ctxt ctx{};
    std::string avant;
};

// A new entry (numero 0, by Ajout_fiche) or entry `numero` changed (by Remplace_fiche).
struct Changement {
    const char* quoi;
    int numero;
    unsigned jour;
    std::vector<std::string> attendues;
};

const Changement changements[] = {
    {"new, after the last", 0, 20, {"A10", "B12", "C12", "D14", "E16", "NEW"}},
    {"new, on the day of the last", 0, 16, {"A10", "B12", "C12", "D14", "E16", "NEW"}},
    {"new, before every entry", 0, 1, {"NEW", "A10", "B12", "C12", "D14", "E16"}},
    {"new, after the entries of its day", 0, 12, {"A10", "B12", "C12", "NEW", "D14", "E16"}},
    {"changed, moved back", 4, 11, {"A10", "NEW", "B12", "C12", "E16"}},
    {"changed, moved forward", 2, 15, {"A10", "C12", "D14", "NEW", "E16"}},
    {"changed, in place", 3, 13, {"A10", "B12", "NEW", "D14", "E16"}},
};

int enregistre(ctxt& contexte, int numero, const Fiche& fiche) {
    return numero == 0 ? Ajout_fiche(contexte, fiche) : Remplace_fiche(contexte, numero, fiche);
}

TEST_F(Enregistrement, TheEntryTakesItsPlaceAndTheHeaderCountsIt) {
    for (const Changement& c : changements) {
        SCOPED_TRACE(c.quoi);
        ecrit_fichier(DISQUE, avant);
        ctxt entete = ctx;
        entete.solde_reel = TMontant(42, 50);
        entete.num_chq = 78;
        entete.suivant = 999; // the file's count is the one that counts
        ctxt contexte = entete;
        ASSERT_EQ(enregistre(contexte, c.numero, fiche_du(c.jour, "NEW")), 0);
        const std::string apres = contenu_fichier(DISQUE);
        EXPECT_EQ(entrees_comptees(apres), c.attendues);
        EXPECT_EQ(apres.size(), ENTETE + c.attendues.size() * TAILLE_FICHE);
        entete.suivant = static_cast<std::int16_t>(c.attendues.size() + 1);
        EXPECT_EQ(apres.substr(0, ENTETE), octets_de(&entete, ENTETE));
        EXPECT_EQ(octets_de(&contexte, sizeof contexte), octets_de(&entete, sizeof entete));
        EXPECT_FALSE(fichier_existe("compte/ABC.cpt.tmp"));
        EXPECT_EQ(console.capture(), std::string(25, '\n'));
    }
}

// Stopped at each write point it passes (that point and every later one failing, as for a
// killed process), the change reports a failure with the context untouched before its journal
// is whole, success once it is; the next opening (the take-up of its journal) then finds the
// file as before or as after as it was told, nothing left beside.
TEST_F(Enregistrement, StoppedAtAnyWritePointTheFileReadsAsBeforeOrAfter) {
    for (const Changement& c : changements) {
        SCOPED_TRACE(c.quoi);
        ecrit_fichier(DISQUE, avant);
        ctxt entete = ctx;
        const Fiche nouvelle = fiche_du(c.jour, "NEW");
        // The balance moved by the entry recorded (a change replaces one of the same amount),
        // as the take-up of its journal checks.
        if (c.numero == 0) entete.solde_reel += nouvelle.montant;
        ctxt contexte = entete;
        simule_panne_ecriture(0, false);
        ASSERT_EQ(enregistre(contexte, c.numero, nouvelle), 0);
        const int points = points_ecriture();
        const std::string apres = contenu_fichier(DISQUE);
        EXPECT_EQ(octets_de(&contexte, ENTETE), apres.substr(0, ENTETE));
        for (int rang = 1; rang <= points; ++rang) {
            SCOPED_TRACE(testing::Message() << "stopped at write point " << rang);
            ecrit_fichier(DISQUE, avant);
            contexte = entete;
            simule_panne_ecriture(rang, true);
            const int resultat = enregistre(contexte, c.numero, nouvelle);
            simule_panne_ecriture(0, false);
            if (resultat != 0) {
                EXPECT_EQ(resultat, -1);
                EXPECT_EQ(octets_de(&contexte, sizeof contexte), octets_de(&entete, sizeof entete));
            }
            Reprend_journaux(NOM, regles_compte());
            const std::string fichier = contenu_fichier(DISQUE);
            EXPECT_EQ(fichier, resultat == 0 ? apres : avant)
                << testing::PrintToString(entrees_comptees(fichier));
            for (const char* reste : {"compte/ABC.cpt.jnl", "compte/ABC.cpt.nouveau"})
                EXPECT_FALSE(journal_restant(reste)) << reste;
        }
        clrscr();
    }
}

TEST_F(Enregistrement, WhatNamesNoPlaceIsRefused) {
    struct Cas {
        const char* quoi;
        int numero;
        std::string fichier;
    };
    ctxt plein = ctx;
    plein.suivant = 32767;
    std::string octets_plein = octets_de(&plein, ENTETE) + avant.substr(ENTETE);
    octets_plein.resize(ENTETE + 32766 * TAILLE_FICHE);
    ctxt vide = ctx;
    vide.suivant = 0;
    const Cas cas[] = {
        {"entry -1", -1, avant},
        {"the next free entry, to change", 6, avant},
        {"past the next free entry", 7, avant},
        {"a count below 1, new", 0, octets_de(&vide, ENTETE)},
        {"a full file, new", 0, octets_plein},
        {"a file shorter than its count, new", 0, avant.substr(0, ENTETE + 4 * TAILLE_FICHE)},
        {"a file shorter than its count, changed", 2, avant.substr(0, ENTETE + 4 * TAILLE_FICHE)},
        {"no file, new", 0, ""},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.quoi);
        if (k.fichier.empty())
            std::filesystem::remove(DISQUE);
        else
            ecrit_fichier(DISQUE, k.fichier);
        ctxt contexte = ctx;
        EXPECT_EQ(enregistre(contexte, k.numero, fiche_du(1, "NEW")), -1);
        EXPECT_EQ(contenu_fichier(DISQUE), k.fichier);
        EXPECT_EQ(octets_de(&contexte, sizeof contexte), octets_de(&ctx, sizeof ctx));
        EXPECT_FALSE(fichier_existe(DISQUE) && k.fichier.empty());
    }
}

// DEBIT, CREDIT, MODIFICATION and MARQUAGE through the main loop, which writes the header back
// after them: a clean run gives the file after; stopped at each of its write points, the run
// leaves the file as before when the operation said it was not recorded, as after otherwise.
enum class Operation { debit, credit, modification, marquage };

class OperationArretee : public Enregistrement {
  protected:
    void date(unsigned jour) {
        console.touche(key::ctrl_del).tape(std::to_string(jour)).touche(key::enter);
        console.touche(key::ctrl_del).tape("11").touche(key::enter);
        console.touche(key::ctrl_del).tape("2026").touche(key::enter);
    }
    // A debit or a credit by card dated `jour` of November, 12.50; or entry 2 re-dated to
    // `jour` and its debit made 45.00; or entry 2 marked on `jour` of November.
    void touches(Operation operation, unsigned jour) {
        if (operation == Operation::marquage) {
            console.touche(key::right, 2).touche(key::enter); // MARQUAGE
            console.touche(key::enter);                       // by number
            console.touche(key::ctrl_del).tape("2").touche(key::enter);
            console.tape("O").touche(key::enter); // the entry shown is the one
            date(jour);
            return;
        }
        if (operation == Operation::modification) {
            console.touche(key::right, 3).touche(key::enter); // MODIFICATION
            console.touche(key::enter).touche(key::enter);    // DONNEE TALVINE, by number
            console.touche(key::ctrl_del).tape("2").touche(key::enter);
            console.tape("O").touche(key::enter); // the entry shown is the one
            console.touche(key::enter);           // DATE
            date(jour);
            console.touche(key::right, 5).touche(key::enter).touche(key::ctrl_del).tape("45\r");
            console.touche(key::enter); // RETOUR MENU
            return;
        }
        if (operation == Operation::credit) console.touche(key::right);
        console.touche(key::enter);
        date(jour);
        Mode_Paiement ignore{};
        const int courant = Mode_paiement(&ctx, ignore, 1, 0);
        console.touche(key::right, (1 - courant + 6) % 6).touche(key::enter);
        console.tape("NEW\r12.50\r601\r");
    }
    // The whole program, from start-up until the keys run out.
    void lance(Operation operation, unsigned jour) {
        clrscr();
        touches(operation, jour);
        EXPECT_THROW(part2("code.gec"), FinDuScript);
    }
};

TEST_F(OperationArretee, TheAccountReadsAsBeforeOrAfterAtEveryWritePoint) {
    const std::string MODIFICATION_NON_ENREGISTREE = "Modification non enregistr\x82"
                                                     "e : \x82"
                                                     "criture impossible dans le fichier";
    const std::string MARQUAGE_NON_ENREGISTRE = "Marquage non enregistr\x82 : \x82"
                                                "criture impossible dans le fichier";
    struct Cas {
        const char* quoi;
        Operation operation;
        unsigned jour;
        std::vector<std::string> attendues;
        const char* solde_reel;
        const char* solde_banque = "       100.00";
    };
    const Cas cas[] = {
        {"debit after the last entry",
         Operation::debit,
         20,
         {"A10", "B12", "C12", "D14", "E16", "NEW"},
         "        87.50"},
        {"debit before every entry",
         Operation::debit,
         2,
         {"NEW", "A10", "B12", "C12", "D14", "E16"},
         "        87.50"},
        {"credit between entries",
         Operation::credit,
         13,
         {"A10", "B12", "C12", "NEW", "D14", "E16"},
         "       112.50"},
        {"entry 2 re-dated later, its debit changed",
         Operation::modification,
         15,
         {"A10", "C12", "D14", "B12", "E16"},
         "        56.00"},
        {"entry 2 marked",
         Operation::marquage,
         20,
         {"A10", "B12", "C12", "D14", "E16"},
         "       100.00",
         "        99.00"},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.quoi);
        const bool modification = k.operation == Operation::modification;
        ecrit_fichier(DISQUE, avant);
        simule_panne_ecriture(0, false);
        lance(k.operation, k.jour);
        const int points = points_ecriture();
        const std::string apres = contenu_fichier(DISQUE);
        ASSERT_EQ(entrees_comptees(apres), k.attendues);
        EXPECT_EQ(console.ligne_nette(15), std::string("TALVINE 10.0b2         SOLDE BANQUE: ") +
                                               k.solde_banque + "    SOLDE REEL: " + k.solde_reel);
        int vus_avant = 0;
        for (int rang = 1; rang <= points; ++rang) {
            SCOPED_TRACE(testing::Message() << "stopped at write point " << rang);
            ecrit_fichier(DISQUE, avant);
            // What the stop before left: its temporary file, its journal.
            for (const char* reste :
                 {"compte/ABC.cpt.tmp", "compte/ABC.cpt.jnl", "compte/ABC.cpt.nouveau"})
                std::filesystem::remove(reste);
            simule_panne_ecriture(rang, true);
            lance(k.operation, k.jour);
            simule_panne_ecriture(0, false);
            // The next opening takes up what the stop left.
            Reprend_journaux(NOM, regles_compte());
            const std::string fichier = contenu_fichier(DISQUE);
            const bool refusee =
                modification ? console.ligne_nette(21) == MODIFICATION_NON_ENREGISTREE
                             : console.ligne_nette(16) == (k.operation == Operation::marquage
                                                               ? MARQUAGE_NON_ENREGISTRE
                                                               : NON_ENREGISTREE);
            vus_avant += refusee;
            EXPECT_TRUE(se_lit_comme(fichier, refusee ? avant : apres))
                << (refusee ? "not recorded, yet the file changed: " : "recorded, yet the file is ")
                << testing::PrintToString(entrees_comptees(fichier)) << "\n"
                << console.capture();
        }
        EXPECT_GT(vus_avant, 0);
    }
}

} // namespace

namespace {

// An append whose write fails, at any of its write points, after any number of the bytes of
// that write reached the disk (a disk filling up midway): before its journal is whole, it
// reports a failure and leaves the file exactly as it was (no entry, nor part of one, past the
// end, and the old header); once decided, the write is made again at once and the entries
// are there, whole. Also on an account the append fills.
TEST_F(Enregistrement, AFailedAppendLeavesTheFileAtItsOldSize) {
    struct Cas {
        const char* quoi;
        std::vector<Fiche> fiches;
        int remplissage = 0; // entries of the last day put before, to leave room for these only
    };
    const Cas cas[] = {
        {"one entry", {fiche_du(20, "NEW")}},
        {"three entries", {fiche_du(17, "X"), fiche_du(18, "Y"), fiche_du(30, "Z")}},
        {"the last free entry", {fiche_du(20, "NEW")}, MAX_FICHES - 6},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        ctxt depart = ctx;
        depart.suivant = static_cast<std::int16_t>(ctx.suivant + c.remplissage);
        std::string octets_depart = octets_de(&depart, ENTETE) + avant.substr(ENTETE);
        const Fiche derniere = fiche_du(16, "E16");
        for (int n = 0; n < c.remplissage; ++n)
            octets_depart += octets_de(&derniere, sizeof derniere);
        ecrit_fichier(DISQUE, octets_depart);
        // The balance moved by the entries, as the take-up of a journal checks.
        ctxt entete = depart;
        for (const Fiche& f : c.fiches)
            entete.solde_reel += f.montant;
        ctxt contexte = entete;
        simule_panne_ecriture(0, false);
        ASSERT_EQ(Ajout_fiches(contexte, c.fiches), 0);
        const int points = points_ecriture();
        const std::string apres = contenu_fichier(DISQUE);
        ASSERT_EQ(apres.size(), octets_depart.size() + c.fiches.size() * TAILLE_FICHE);
        const std::size_t octets = c.fiches.size() * TAILLE_FICHE;
        for (int rang = 1; rang <= points; ++rang) {
            // Byte by byte through the data write, but on the full account.
            const std::size_t pas = rang == 2 && c.remplissage == 0 ? 1 : 31;
            for (std::size_t ecrits = 0; ecrits <= octets; ecrits += pas) {
                SCOPED_TRACE(testing::Message()
                             << "write point " << rang << ", " << ecrits << " bytes written");
                ecrit_fichier(DISQUE, octets_depart);
                contexte = entete;
                simule_panne_ecriture(rang, false, ecrits);
                const int resultat = Ajout_fiches(contexte, c.fiches);
                simule_panne_ecriture(0, false);
                EXPECT_EQ(contenu_fichier(DISQUE), resultat == 0 ? apres : octets_depart);
                EXPECT_EQ(+contexte.suivant,
                          resultat == 0 ? +depart.suivant + static_cast<int>(c.fiches.size())
                                        : +depart.suivant);
                EXPECT_FALSE(journal_restant("compte/ABC.cpt.jnl"));
            }
        }
        clrscr();
    }
}

// Several entries in one commit: each where one append followed by its move into place would
// put it, those of one date in the order given, after the entries of that date already there;
// the file is the one the same entries added one at a time would give.
TEST_F(Enregistrement, SeveralEntriesInOneCommitTakeTheirPlaces) {
    struct Cas {
        const char* quoi;
        std::vector<std::pair<unsigned, const char*>> nouvelles;
        std::vector<std::string> attendues;
        int remplacements; // whole replacements of the file: 0 when appended past the end
    };
    const Cas cas[] = {
        {"all after the last",
         {{16, "P"}, {20, "Q"}, {18, "R"}},
         {"A10", "B12", "C12", "D14", "E16", "P", "R", "Q"},
         0},
        {"mixed, same dates kept in order",
         {{12, "X"}, {1, "Y"}, {16, "Z"}, {12, "W"}},
         {"Y", "A10", "B12", "C12", "X", "W", "D14", "E16", "Z"},
         1},
        {"all before the first",
         {{2, "U"}, {2, "V"}},
         {"U", "V", "A10", "B12", "C12", "D14", "E16"},
         1},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        std::vector<Fiche> fiches;
        for (const auto& n : c.nouvelles)
            fiches.push_back(fiche_du(n.first, n.second));

        // One at a time, in date order (stable), as the reference.
        std::vector<Fiche> triees = fiches;
        std::stable_sort(triees.begin(), triees.end(), [](const Fiche& a, const Fiche& b) {
            return a.Date_Op.Julian() < b.Date_Op.Julian();
        });
        ecrit_fichier(DISQUE, avant);
        ctxt un_a_un = ctx;
        for (const Fiche& f : triees)
            ASSERT_EQ(Ajout_fiche(un_a_un, f), 0);
        const std::string reference = contenu_fichier(DISQUE);

        ecrit_fichier(DISQUE, avant);
        ctxt contexte = ctx;
        std::vector<std::string> journal;
        journal_fichiers(&journal);
        ASSERT_EQ(Ajout_fiches(contexte, fiches), 0);
        journal_fichiers(nullptr);
        const std::string apres = contenu_fichier(DISQUE);
        EXPECT_EQ(entrees_comptees(apres), c.attendues);
        EXPECT_EQ(apres, reference);
        EXPECT_EQ(+contexte.suivant, static_cast<int>(c.attendues.size()) + 1);
        EXPECT_EQ(std::count(journal.begin(), journal.end(),
                             "rename compte/ABC.cpt.nouveau compte/ABC.cpt"),
                  c.remplacements);
    }
}

} // namespace
