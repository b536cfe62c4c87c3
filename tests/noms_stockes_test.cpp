// The names stored in the undo's companion file and in a transfer's copies: a file found beside
// an account is acted on only when every name it holds is one this program writes there.
// Anything else is removed as damaged, with nothing written, removed or cut anywhere (writes are
// confined to the test's folder, so an escape is refused and counted), and the user is told.
#include "annulation.h"
#include "fct_base.h"
#include "fichiers.h"
#include "intention.h"
#include "part1.h"
#include "sauvegarde.h"
#include "test_support.h"
#include "virement.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char ABC[] = "compte\\ABC.cpt";
const char LIVRET[] = "compte\\LIVRET.cpt";
const char ANN[] = "compte/ABC.cpt.ann";
const char ANCIEN[] = "compte/ABC.cpt.ann1"; // an old state the undo keeps

// Every file below the test's folder with its bytes, "/" for a folder.
std::map<std::string, std::string> arbre() {
    std::map<std::string, std::string> fichiers;
    for (const auto& e : fs::recursive_directory_iterator("."))
        fichiers[e.path().lexically_normal().generic_string()] =
            e.is_regular_file() ? contenu_fichier(e.path().string()) : "/";
    return fichiers;
}

// The files whose bytes differ between two trees, or that only one holds.
std::string differences(const std::map<std::string, std::string>& a,
                        const std::map<std::string, std::string>& b) {
    std::string texte;
    for (const auto& [nom, octets] : a)
        if (b.count(nom) == 0 || b.at(nom) != octets) texte += nom + " ";
    for (const auto& [nom, octets] : b)
        if (a.count(nom) == 0) texte += nom + " ";
    return texte;
}

// An account header alone (no entry) numbered `numero`.
std::string entete_de(const char* numero, std::int16_t suivant = 1) {
    ctxt c{};
    std::snprintf(c.numero_compte, sizeof c.numero_compte, "%s", numero);
    c.date_creation = TDate(1, 1, 2026);
    c.date_sys = TDate(12, 12, 2026);
    c.suivant = suivant;
    return std::string(reinterpret_cast<const char*>(&c), 93);
}

// The bytes as the undo file stores an old header.
std::string hex(const std::string& octets) {
    static const char CHIFFRES[] = "0123456789abcdef";
    std::string texte;
    for (unsigned char o : octets) {
        texte.push_back(CHIFFRES[o >> 4]);
        texte.push_back(CHIFFRES[o & 15]);
    }
    return texte;
}

// Names that none of the files of compte\ABC.cpt may be acted on under. `dedans`: the path stays
// in the test's folder, so a file is put there for a wrong check to reach.
struct Nom_hostile {
    const char* quoi;
    std::string nom;
    bool dedans;
};

std::vector<Nom_hostile> noms_hostiles() {
    const std::string ici = fs::current_path().generic_string();
    return {
        {"an absolute path", ici + "/cible.cpt", true},
        {"the account's folder by absolute path", ici + "/compte/LIVRET.cpt", true},
        {"a climb out of the folder", "compte/../cible.cpt", true},
        {"a climb out of the test's folder", "compte/../../cible.cpt", false},
        {"a climb back into the folder", "compte/../compte/LIVRET.cpt", true},
        {"another folder", "autre/X.cpt", true},
        {"a folder below", "compte/sous/Y.cpt", true},
        {"a file with no folder", "cible.cpt", true},
        {"another extension", "compte/LIVRET.txt", true},
        {"the undo file itself", ANN, true},
        {"an empty name", "", false},
        {"a long name", "compte/" + std::string(2000, 'A') + ".cpt", false},
        {"a name of 81 bytes", "compte/" + std::string(70, 'A') + ".cpt", false},
        {"the account, a NUL and more", std::string("compte/ABC.cpt") + '\0' + "/../x", false},
    };
}

class NomsStockes : public DossierTemporaire {
  protected:
    void SetUp() override {
        DossierTemporaire::SetUp();
        for (const char* d : {"compte/sous", "autre"})
            fs::create_directories(d);
        remet();
    }

    // The account, its companions, an old state of its undo, and another account.
    void remet() {
        ecrit_fichier("compte/ABC.cpt", entete_de("111"));
        ecrit_fichier("compte/LIVRET.cpt", entete_de("222"));
        ecrit_fichier("compte/ABC.aut", "AUT");
        ecrit_fichier("compte/ABC.rap", "RAP");
        ecrit_fichier(ANCIEN, "ANCIEN ETAT");
        sauvegardes_nouvelle_execution();
    }

    // The undo file `texte` of ABC and an old state of it, then the tree expected once both are
    // removed as damaged (the old states of an earlier run go at the opening).
    std::map<std::string, std::string> annulation_posee(const std::string& texte) {
        ecrit_fichier(ANN, texte);
        ecrit_fichier(ANCIEN, "ANCIEN ETAT");
        auto attendu = arbre();
        attendu.erase(ANN);
        attendu.erase(ANCIEN);
        clrscr();
        return attendu;
    }

    // The opening of `compte` in a new run, its writes confined to the test's folder: none
    // escapes it.
    static void ouverture_confinee(const char* compte) {
        annulation_nouvelle_execution();
        confine_ecritures(".");
        annulation_ouverture(compte);
        EXPECT_EQ(ecritures_hors_dossier(), 0);
        confine_ecritures(nullptr);
    }

    // The opening of `compte` removes its undo file as damaged: the tree left is `attendu`, and
    // the user is told that nothing was put back.
    void ouverture_refusee(const char* compte, const std::map<std::string, std::string>& attendu) {
        ouverture_confinee(compte);
        EXPECT_EQ(differences(arbre(), attendu), "");
        EXPECT_EQ(console.ligne_nette(14), "Fichier d'annulation endommag\x82 : \x82"
                                           "cart\x82, aucun fichier remis");
    }

    // A file at each hostile path that stays in the test's folder: what a wrong check would
    // remove, replace or cut, holding ABC's header so that a transfer would take it too.
    void cibles() {
        for (const Nom_hostile& h : noms_hostiles())
            if (h.dedans && !fs::exists(h.nom)) ecrit_fichier(h.nom, entete_de("111"));
    }
};

// The lines of an undo file of compte\ABC.cpt, `nom` in one place where a name is stored.
struct Role {
    const char* quoi;
    std::string (*texte)(const std::string& nom);
};

const Role ROLES[] = {
    {"a file removed", [](const std::string& n) { return "D\tcompte/ABC.cpt\nA\t" + n + "\n"; }},
    {"an account removed",
     [](const std::string& n) { return "D\tcompte/ABC.cpt\ncA\t" + n + "\n"; }},
    {"a file replaced",
     [](const std::string& n) {
         return "D\tcompte/ABC.cpt\nL\t" + n + "\t" + std::string(ANCIEN) + "\n";
     }},
    {"an account cut",
     [](const std::string& n) { return "D\tcompte/ABC.cpt\ncP\t" + n + "\t0\t\n"; }},
    {"the old state read",
     [](const std::string& n) { return "D\tcompte/ABC.cpt\nL\tcompte/ABC.aut\t" + n + "\n"; }},
    {"the deciding account",
     [](const std::string& n) { return "D\t" + n + "\nA\tcompte/ABC.rap\n"; }},
};

TEST_F(NomsStockes, AnUndoFileThatNamesAnotherFileActsOnNothing) {
    cibles();
    for (const Role& role : ROLES) {
        SCOPED_TRACE(role.quoi);
        for (const Nom_hostile& h : noms_hostiles()) {
            SCOPED_TRACE(h.quoi);
            const std::string texte = role.texte(h.nom);
            // Decided beside the account it names, when that lies in the folder.
            if (h.dedans && std::string(role.quoi) == "the deciding account" && h.nom != ANN)
                ecrit_fichier(h.nom + ".ann", texte);
            ouverture_refusee(ABC, annulation_posee(texte));
            if (h.dedans && h.nom != ANN) fs::remove(h.nom + ".ann");
        }
    }
    annulation_nouvelle_execution();
}

// A copy beside an account that the change it undoes did not write is none of ours either.
TEST_F(NomsStockes, AnUndoCopyBesideAnAccountItDoesNotNameActsOnNothing) {
    const std::string texte = "D\tcompte/ABC.cpt\nA\tcompte/ABC.rap\ncA\tcompte/AUTRE.cpt\n";
    ecrit_fichier("compte/LIVRET.cpt.ann", texte);
    ecrit_fichier(ANN, texte);
    auto attendu = arbre();
    attendu.erase("compte/LIVRET.cpt.ann");
    ouverture_refusee(LIVRET, attendu);
    annulation_nouvelle_execution();
}

// What the undo writes is still put back, however its names are spelled: the account and its
// companions, its old states, and an account file beside it.
TEST_F(NomsStockes, TheNamesTheUndoWritesArePutBack) {
    struct Cas {
        const char* quoi;
        std::string texte;
        const char* fichier;
        const char* apres; // its bytes once put back, null when removed
    };
    const std::string abc = entete_de("111");
    const Cas cas[] = {
        {"its .aut replaced", "D\tcompte/ABC.cpt\nL\tcompte/ABC.aut\tcompte/ABC.cpt.ann1\n",
         "compte/ABC.aut", "ANCIEN ETAT"},
        {"its .aut in the other separator and case",
         "D\tcompte\\ABC.cpt\nL\tcompte\\abc.AUT\tcompte\\ABC.cpt.ann1\n", "compte/ABC.aut",
         "ANCIEN ETAT"},
        {"its .rap removed", "D\tcompte/ABC.cpt\nA\tcompte/ABC.rap\n", "compte/ABC.rap", nullptr},
        {"the account cut to its header",
         "D\tcompte/ABC.cpt\ncP\tcompte/ABC.cpt\t93\t" + hex(abc) + "\n", "compte/ABC.cpt",
         nullptr},
        {"another account beside it", "D\tcompte/ABC.cpt\ncA\tcompte/livret.CPT\n",
         "compte/LIVRET.cpt", nullptr},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        remet();
        ecrit_fichier("compte/ABC.cpt", abc + std::string(60, 'x'));
        ecrit_fichier(ANN, c.texte);
        ouverture_confinee(ABC);
        EXPECT_FALSE(fichier_existe(ANN));
        if (std::string(c.fichier) == "compte/ABC.cpt")
            EXPECT_EQ(contenu_fichier(c.fichier), abc);
        else if (c.apres == nullptr)
            EXPECT_FALSE(fichier_existe(c.fichier));
        else
            EXPECT_EQ(contenu_fichier(c.fichier), c.apres);
        EXPECT_EQ(console.ligne_nette(14), "");
    }
    annulation_nouvelle_execution();
}

// An undo file whose names are all right but that would put an account back as no account: a
// size that cuts entries its stored header counts, leaves bytes past them, or lies past the
// file; a stored header that is none. Removed as damaged, nothing in it put back, not even its
// sound lines.
TEST_F(NomsStockes, AnUndoFileThatWouldLeaveNoAccountPutsNothingBack) {
    const std::string fiche(60, 'f');
    ecrit_fichier("compte/ABC.cpt", entete_de("111", 3) + fiche + fiche); // 213 bytes
    ecrit_fichier("compte/LIVRET.cpt", entete_de("222", 2) + fiche);      // 153 bytes
    const auto remise = [](const char* compte, const std::string& entete, long taille) {
        return std::string("cP\t") + compte + "\t" + std::to_string(taille) + "\t" + hex(entete) +
               "\n";
    };
    const std::string abc_sain = remise("compte/ABC.cpt", entete_de("111", 2), 153);
    struct Cas {
        const char* quoi;
        std::string lignes;
    };
    const Cas cas[] = {
        {"cut to nothing", remise("compte/ABC.cpt", entete_de("111", 2), 0)},
        {"cut inside its header", remise("compte/ABC.cpt", entete_de("111"), 92)},
        {"one entry short", remise("compte/ABC.cpt", entete_de("111", 3), 153)},
        {"one byte past its entries", remise("compte/ABC.cpt", entete_de("111", 2), 154)},
        {"the entries' end, past the file", remise("compte/ABC.cpt", entete_de("111", 5), 333)},
        {"a header counting more than the size holds",
         remise("compte/ABC.cpt", entete_de("111", 4), 213)},
        {"a header counting no entry number", remise("compte/ABC.cpt", entete_de("111", 0), 93)},
        {"a header counting below zero", remise("compte/ABC.cpt", entete_de("111", -1), 93)},
        {"a header cut short", remise("compte/ABC.cpt", entete_de("111").substr(0, 92), 93)},
        {"a header one byte long", remise("compte/ABC.cpt", entete_de("111") + "x", 93)},
        {"no header", remise("compte/ABC.cpt", "", 93)},
        {"the other account of a transfer cut",
         abc_sain + remise("compte/LIVRET.cpt", entete_de("222", 2), 93)},
        {"the other account of a transfer past its file",
         abc_sain + remise("compte/LIVRET.cpt", entete_de("222", 4), 273)},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        const std::string texte = "D\tcompte/ABC.cpt\nA\tcompte/ABC.rap\nL\tcompte/ABC.aut\t" +
                                  std::string(ANCIEN) + "\n" + c.lignes;
        ouverture_refusee(ABC, annulation_posee(texte));
    }
    annulation_nouvelle_execution();
}

// An account holding bytes past its entries (an append stopped before its header) is still
// undone: the undo, stopped at each of its writes, is finished or not begun at the next
// opening, never refused; finished, the account is as before the change, without those bytes.
TEST_F(NomsStockes, AnAccountWithBytesPastItsEntriesIsStillUndone) {
    const std::string abc = entete_de("111");
    Fiche fiche{};
    fiche.Date_Op = TDate(12, 12, 2026);
    std::string apres;
    int points = 0;
    int finies = 0;
    for (int rang = 0; rang == 0 || rang <= points; ++rang) {
        SCOPED_TRACE(rang);
        remet();
        ecrit_fichier("compte/ABC.cpt", abc + std::string(60, 'x'));
        annulation_nouvelle_execution();
        annulation_ouverture(ABC);
        ctxt contexte{};
        ASSERT_EQ(Lecture_entete(ABC, contexte), 0);
        std::snprintf(contexte.nom_fichier, sizeof contexte.nom_fichier, "%s", ABC);
        {
            const Changement changement("DEBIT");
            ASSERT_EQ(Ajout_fiche(contexte, fiche), 0);
        }
        ASSERT_EQ(annulations_possibles(), 1);
        if (rang == 0) apres = contenu_fichier("compte/ABC.cpt");
        console.tape("O\r");
        simule_panne_ecriture(rang, rang != 0);
        annulation(&contexte);
        if (rang == 0) points = points_ecriture();
        simule_panne_ecriture(0, false);
        if (rang == 0) {
            EXPECT_EQ(contenu_fichier("compte/ABC.cpt"), abc);
            ASSERT_GT(points, 2);
            continue;
        }
        clrscr();
        annulation_nouvelle_execution();
        // The next opening: the undo's journal taken up first.
        (void)Reprend_journaux(chemin_systeme(ABC), regles_compte());
        annulation_ouverture(ABC);
        EXPECT_EQ(console.ligne_nette(14).rfind("Fichier d'annulation", 0), std::string::npos);
        const std::string maintenant = contenu_fichier("compte/ABC.cpt");
        EXPECT_TRUE(maintenant == abc || maintenant == apres);
        finies += maintenant == abc;
        EXPECT_FALSE(fichier_existe(ANN));
    }
    EXPECT_GT(finies, 0);
    annulation_nouvelle_execution();
}

std::uint64_t controle(const Virement_stocke& v) {
    const unsigned char* octets = reinterpret_cast<const unsigned char*>(&v);
    std::uint64_t h = 14695981039346656037ULL;
    for (std::size_t i = 0; i < offsetof(Virement_stocke, controle); ++i)
        h = (h ^ octets[i]) * 1099511628211ULL;
    return h;
}

// A transfer from ABC (header of "111") to LIVRET (header of "222"), not yet written: both
// accounts at their header before, the names as given.
Virement_stocke virement_de(const std::string& debit, const std::string& credit) {
    Virement_stocke v{};
    std::memcpy(v.signature, SIGNATURE_VIREMENT, sizeof v.signature);
    const auto cote = [](Cote_virement& c, const std::string& nom, const char* numero,
                         const TMontant& montant) {
        std::snprintf(c.nom_fichier, sizeof c.nom_fichier, "%.*s", LONG_NOM, nom.c_str());
        std::memcpy(c.avant, entete_de(numero).data(), 93);
        std::memcpy(c.apres, entete_de(numero, 2).data(), 93);
        c.fiche.Date_Op = TDate(12, 12, 2026);
        std::snprintf(c.fiche.libelle, sizeof c.fiche.libelle, "%s", "EPARGNE");
        c.fiche.montant = montant;
    };
    cote(v.debit, debit, "111", TMontant(-10, 0));
    cote(v.credit, credit, "222", TMontant(10, 0));
    v.controle = controle(v);
    return v;
}

std::string octets(const Virement_stocke& v) {
    return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}

// A copy beside an account whose own side or other side names any other file is removed, and
// nothing is added anywhere, even to a file there with the header the copy expects.
TEST_F(NomsStockes, ATransferCopyThatNamesAnotherFileWritesNothing) {
    struct Cote {
        const char* quoi;
        const char* compte; // opened
        const char* copie;  // beside it
        bool debit_hostile; // else the credited side's name is
    };
    const Cote cotes[] = {
        {"a .vcr naming another credited account", LIVRET, "compte/LIVRET.cpt.vcr", false},
        {"a .vcr naming another debited account", LIVRET, "compte/LIVRET.cpt.vcr", true},
        {"a .vde naming another debited account", ABC, "compte/ABC.cpt.vde", true},
        {"a .vde naming another credited account", ABC, "compte/ABC.cpt.vde", false},
    };
    cibles();
    for (const Cote& c : cotes) {
        SCOPED_TRACE(c.quoi);
        for (const Nom_hostile& h : noms_hostiles()) {
            // A stored name is a C string of at most LONG_NOM bytes.
            if (h.nom.size() > static_cast<std::size_t>(LONG_NOM) ||
                h.nom.find('\0') != std::string::npos)
                continue;
            SCOPED_TRACE(h.quoi);
            const Virement_stocke v = c.debit_hostile ? virement_de(h.nom, "compte\\LIVRET.cpt")
                                                      : virement_de("compte\\ABC.cpt", h.nom);
            // Decided, and due on both sides wherever they are said to be.
            ecrit_fichier(c.copie, octets(v));
            ecrit_fichier("compte/ABC.cpt.vde", octets(v));
            if (h.dedans) {
                ecrit_fichier(h.nom + ".vde", octets(v));
                ecrit_fichier(h.nom + ".vcr", octets(v));
            }
            // Every copy beside the account opened goes, whichever name led there.
            auto attendu = arbre();
            for (const char* fin : {".vde", ".vcr"})
                attendu.erase(chemin_systeme(c.compte) + fin);
            clrscr();
            confine_ecritures(".");
            EXPECT_EQ(reprise_virements(c.compte, 14), 0);
            EXPECT_EQ(ecritures_hors_dossier(), 0);
            confine_ecritures(nullptr);
            if (std::string(c.compte) != ABC) {
                // The .vde beside ABC is refused too when ABC is opened.
                EXPECT_EQ(Reprise_virements(ABC).etat, Reprise_virement::endommagee);
                for (const char* fin : {".vde", ".vcr"})
                    attendu.erase(std::string("compte/ABC.cpt") + fin);
            }
            EXPECT_EQ(differences(arbre(), attendu), "");
            EXPECT_EQ(console.ligne_nette(14), "Fichier de virement endommag\x82 : \x82"
                                               "cart\x82, aucun compte \x82"
                                               "crit");
            for (const char* fin : {".vde", ".vcr"})
                if (h.dedans) fs::remove(h.nom + fin);
            fs::remove("compte/ABC.cpt.vde");
        }
    }
}

// The copies of a transfer an older version left midway, taken up at the opening of either
// account (the other free): decided (both copies, the same transfer), each side written once,
// even where its account already holds it or has changed since; undecided (the credited copy
// alone, or the debited one not whole: a byte changed), in neither and said so; a torn copy
// or a copy's temporary file removed. No copy is
// left, and both accounts hold the transfer or neither does.
TEST_F(NomsStockes, AnOldTransferLeftMidwayIsFinishedOnceOrDropped) {
    const Virement_stocke v = virement_de(ABC, LIVRET);
    const std::string LIVRET_CHANGE = entete_de("223");
    std::string change = octets(v);
    change[offsetof(Virement_stocke, debit) + offsetof(Cote_virement, fiche) +
           offsetof(Fiche, libelle)] ^= 1;
    struct Cas {
        const char* quoi;
        std::vector<std::pair<std::string, std::string>> fichiers; // beside the accounts
        const char* ouvert;
        Reprise_virement::Etat etat;
        int entrees; // the transfer's entries in each account after both openings
    };
    const Cas cas[] = {
        {"decided, opened on the credited side",
         {{"compte/ABC.cpt.vde", octets(v)}, {"compte/LIVRET.cpt.vcr", octets(v)}},
         LIVRET,
         Reprise_virement::terminee,
         1},
        {"decided, the credited account changed since",
         {{"compte/ABC.cpt.vde", octets(v)},
          {"compte/LIVRET.cpt.vcr", octets(v)},
          {"compte/LIVRET.cpt", LIVRET_CHANGE}},
         LIVRET,
         Reprise_virement::terminee,
         -1},
        {"undecided: the credited copy alone",
         {{"compte/LIVRET.cpt.vcr", octets(v)}},
         LIVRET,
         Reprise_virement::annulee,
         0},
        {"the debited copy with a byte changed",
         {{"compte/ABC.cpt.vde", change}, {"compte/LIVRET.cpt.vcr", octets(v)}},
         LIVRET,
         Reprise_virement::annulee,
         0},
        {"a torn debited copy",
         {{"compte/ABC.cpt.vde", octets(v).substr(0, 40)}},
         ABC,
         Reprise_virement::rien,
         0},
        {"a copy's temporary file",
         {{"compte/LIVRET.cpt.vcr.tmp", octets(v)}},
         LIVRET,
         Reprise_virement::rien,
         0},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        remet();
        for (const auto& [nom, octets_copie] : c.fichiers)
            ecrit_fichier(nom, octets_copie);
        EXPECT_EQ(Reprise_virements(c.ouvert).etat, c.etat);
        const char* autre = std::string(c.ouvert) == ABC ? LIVRET : ABC;
        EXPECT_EQ(Reprise_virements(autre).etat, Reprise_virement::rien);
        EXPECT_EQ(Reprise_virements(c.ouvert).etat, Reprise_virement::rien);
        // The entries each account holds past its header; -1: the changed account as it was.
        const std::size_t debit = contenu_fichier("compte/ABC.cpt").size();
        const std::string livret = contenu_fichier("compte/LIVRET.cpt");
        if (c.entrees < 0) {
            EXPECT_EQ(livret, LIVRET_CHANGE);
            EXPECT_EQ(debit, 93u + 60u);
        } else {
            EXPECT_EQ(debit, 93u + 60u * static_cast<std::size_t>(c.entrees));
            EXPECT_EQ(livret.size(), 93u + 60u * static_cast<std::size_t>(c.entrees));
        }
        for (const auto& e : fs::directory_iterator("compte")) {
            const std::string nom = e.path().filename().string();
            EXPECT_EQ(nom.find(".vde"), std::string::npos) << nom;
            EXPECT_EQ(nom.find(".vcr"), std::string::npos) << nom;
        }
    }
}

// Nor does a transfer to a file that is no account beside the debited one start: nothing
// written.
TEST_F(NomsStockes, NoTransferGoesToAFileThatIsNoAccountBesideIt) {
    cibles();
    for (const Nom_hostile& h : noms_hostiles()) {
        if (h.nom.size() > static_cast<std::size_t>(LONG_NOM) || h.nom == ANN) continue;
        SCOPED_TRACE(h.quoi);
        ctxt debit{};
        ASSERT_EQ(Lecture_entete(ABC, debit), 0);
        std::snprintf(debit.nom_fichier, sizeof debit.nom_fichier, "%s", ABC);
        ctxt credit{};
        if (h.dedans) {
            ASSERT_EQ(Lecture_entete(h.nom.c_str(), credit), 0);
        }
        std::snprintf(credit.nom_fichier, sizeof credit.nom_fichier, "%s", h.nom.c_str());
        Fiche fiche{};
        fiche.Date_Op = TDate(12, 12, 2026);
        const auto avant = arbre();
        confine_ecritures(".");
        EXPECT_EQ(Enregistre_virement(debit, credit, fiche, TMontant(10, 0)),
                  Issue_virement::non_fait);
        EXPECT_EQ(ecritures_hors_dossier(), 0);
        confine_ecritures(nullptr);
        EXPECT_EQ(differences(arbre(), avant), "");
    }
}

} // namespace
