// Keeping the entries of an account file in date order, checked on the whole file.
#include "fct_base.h"

#include "fichiers.h"
#include "sauvegarde.h"
#include "test_support.h"
#include "tri_fichier.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

const char* const COMPTE = "ABC.cpt";

// What the tests compare of a stored entry. fiche_de puts its entries in December 2026, so the day
// of the month alone gives the order, and the label tells entries of the same day apart.
struct Entree {
    unsigned jour;
    std::string libelle;
    bool operator==(const Entree& autre) const {
        return jour == autre.jour && libelle == autre.libelle;
    }
};

std::ostream& operator<<(std::ostream& out, const Entree& e) {
    return out << e.jour << ' ' << e.libelle;
}

Fiche fiche_de(const Entree& e) {
    // The record starts zeroed, so the unused tails of its text fields are equal from one entry to
    // the next and files can be compared byte by byte.
    Fiche f{};
    f.Date_Op = TDate(e.jour, 12, 2026);
    f.mode_paiement.type = TYPE_VIR;
    std::snprintf(f.libelle, sizeof f.libelle, "%s", e.libelle.c_str());
    f.montant = TMontant(-10, 0);
    std::snprintf(f.code, sizeof f.code, "%s", "ALIM     ");
    f.Date_Marquage = TDate(1, 1, 1970);
    return f;
}

struct CasDeplace {
    const char* quoi;
    std::vector<Entree> avant;
    int indice;
    std::vector<Entree> apres;
};
// Entry numbers count from 1. The direction decides the place among equal dates: an entry going
// back stops after them, as NEW of day 5 after B, while one going forward stops before them, as
// MOD of day 4 before C.
const CasDeplace cas_deplaces[] = {
    {"appended between: after the entries of its date",
     {{3, "A"}, {5, "B"}, {9, "C"}, {5, "NEW"}},
     4,
     {{3, "A"}, {5, "B"}, {5, "NEW"}, {9, "C"}}},
    {"appended before all",
     {{3, "A"}, {5, "B"}, {9, "C"}, {1, "NEW"}},
     4,
     {{1, "NEW"}, {3, "A"}, {5, "B"}, {9, "C"}}},
    {"appended before two entries of its own date",
     {{3, "A"}, {5, "B"}, {5, "C"}, {9, "D"}, {4, "NEW"}},
     5,
     {{3, "A"}, {4, "NEW"}, {5, "B"}, {5, "C"}, {9, "D"}}},
    {"modified later: forward, before the next entry",
     {{1, "A"}, {7, "MOD"}, {6, "C"}, {8, "D"}},
     2,
     {{1, "A"}, {6, "C"}, {7, "MOD"}, {8, "D"}}},
    {"modified later: forward to the end",
     {{1, "A"}, {20, "MOD"}, {6, "C"}, {8, "D"}},
     2,
     {{1, "A"}, {6, "C"}, {8, "D"}, {20, "MOD"}}},
    {"modified later: first of its date",
     {{4, "MOD"}, {2, "B"}, {4, "C"}, {4, "D"}},
     1,
     {{2, "B"}, {4, "MOD"}, {4, "C"}, {4, "D"}}},
    {"modified earlier: backward",
     {{1, "A"}, {4, "B"}, {6, "C"}, {2, "MOD"}, {9, "E"}},
     4,
     {{1, "A"}, {2, "MOD"}, {4, "B"}, {6, "C"}, {9, "E"}}},
};

struct CasEnPlace {
    const char* quoi;
    std::vector<Entree> entrees;
    int indice;
};
// A neighbour of the same date on either side leaves the entry where it is, because both
// comparisons are strict.
const CasEnPlace cas_en_place[] = {
    {"appended on the day of the last entry", {{3, "A"}, {9, "B"}, {9, "NEW"}}, 3},
    {"appended after all", {{3, "A"}, {9, "B"}, {12, "NEW"}}, 3},
    {"single entry", {{9, "A"}}, 1},
    {"modified to the date of the next entry", {{1, "A"}, {8, "MOD"}, {8, "C"}}, 2},
    {"modified to the date of the entry before", {{1, "A"}, {4, "MOD"}, {8, "C"}}, 2},
    {"in place in the middle", {{1, "A"}, {5, "MOD"}, {8, "C"}}, 2},
};

class TriFichier : public DossierTemporaire {
  protected:
    // The file holds `entrees` in this order; the context says `suivant`.
    void cree_compte(const std::vector<Entree>& entrees, int suivant = 0) {
        contexte = ctxt{};
        // suivant is the number of the next entry, one more than the entries held. The argument 0
        // stands for the right count, so a test that wants 0 itself must set it afterwards.
        contexte.suivant = static_cast<std::int16_t>(suivant != 0 ? suivant : entrees.size() + 1);
        std::snprintf(contexte.nom_fichier, sizeof contexte.nom_fichier, "%s", COMPTE);
        // The header is the first 93 bytes of the context as it lies in memory; entry n then
        // starts at 93 + (n - 1) * sizeof(Fiche).
        std::string octets(reinterpret_cast<const char*>(&contexte), 93);
        for (const Entree& e : entrees) {
            const Fiche f = fiche_de(e);
            octets.append(reinterpret_cast<const char*>(&f), sizeof f);
        }
        ecrit_fichier(COMPTE, octets);
    }

    // Every entry of the file, in file order, read straight from its bytes.
    std::vector<Entree> entrees_du_fichier() {
        const std::string octets = contenu_fichier(COMPTE);
        std::vector<Entree> resultat;
        // Only whole records are read; the remainder is checked after the loop. The file must hold
        // at least its header, as the sizes are unsigned.
        for (std::size_t debut = 93; debut + sizeof(Fiche) <= octets.size();
             debut += sizeof(Fiche)) {
            Fiche f;
            std::memcpy(static_cast<void*>(&f), octets.data() + debut, sizeof f);
            const TDate date = f.Date_Op;
            resultat.push_back({date.DayOfMonth(), std::string(f.libelle)});
        }
        EXPECT_EQ((octets.size() - 93) % sizeof(Fiche), 0u) << "a partial entry at the end";
        return resultat;
    }

    ctxt contexte{};
};

TEST_F(TriFichier, MovesTheEntryToItsPlace) {
    for (const CasDeplace& k : cas_deplaces) {
        SCOPED_TRACE(k.quoi);
        cree_compte(k.avant);
        const std::string entete = contenu_fichier(COMPTE).substr(0, 93);
        tri_fichier(&contexte, k.indice);
        EXPECT_EQ(entrees_du_fichier(), k.apres);
        EXPECT_EQ(contenu_fichier(COMPTE).substr(0, 93), entete);
        const int suivant = contexte.suivant;
        EXPECT_EQ(suivant, static_cast<int>(k.avant.size()) + 1);
        // A capture of 25 line ends is a blank screen: the move has shown no message.
        EXPECT_EQ(console.capture(), std::string(25, '\n'));
    }
}

// An entry in its place is not written at all: the file is made unwritable, and any write
// would fail with a message on the screen.
TEST_F(TriFichier, AnEntryInPlaceIsNotRewritten) {
    for (const CasEnPlace& k : cas_en_place) {
        SCOPED_TRACE(k.quoi);
        cree_compte(k.entrees);
        const std::string avant = contenu_fichier(COMPTE);
        simule_fichier_protege(COMPTE);
        tri_fichier(&contexte, k.indice);
        simule_fichier_protege(nullptr);
        EXPECT_EQ(contenu_fichier(COMPTE), avant);
        EXPECT_EQ(console.capture(), std::string(25, '\n'));
    }
}

// When the entries cannot all be moved, none is lost or doubled.
TEST_F(TriFichier, AFailedMoveLosesNoEntry) {
    cree_compte({{3, "A"}, {5, "B"}, {9, "C"}, {1, "NEW"}});
    const std::string avant = contenu_fichier(COMPTE);
    simule_fichier_protege(COMPTE);
    gotoxy(1, 17);
    tri_fichier(&contexte, 4);
    simule_fichier_protege(nullptr);
    EXPECT_EQ(contenu_fichier(COMPTE), avant);
    EXPECT_EQ(console.ligne_nette(17), "Erreur ouverture fichier");
    EXPECT_EQ(console.ligne_nette(18), "");
}

// A context that counts more entries than the file holds, or a number outside the file,
// moves nothing: no entry past the end is invented from a record left over.
TEST_F(TriFichier, EntriesMissingFromTheFileAreNotInvented) {
    const std::vector<Entree> entrees = {{3, "A"}, {5, "B"}, {9, "C"}};
    cree_compte(entrees, 6);
    const std::string avant = contenu_fichier(COMPTE);
    // The context counts five entries where the file holds three. Entry 3 is in place after day 5;
    // 4 and 5 are counted but cannot be read; 0 and -1 are below the first number, 6 and 7 above
    // the last one counted.
    for (int indice : {3, 4, 5, 0, -1, 6, 7}) {
        SCOPED_TRACE(indice);
        tri_fichier(&contexte, indice);
        EXPECT_EQ(contenu_fichier(COMPTE), avant);
        EXPECT_EQ(console.capture(), std::string(25, '\n'));
    }
}

// The form that moves one neighbour at a time, each read and written on its own: the block
// form must leave the same bytes.
void tri_une_par_une(pctxt contexte, int Indice_Ajout) {
    const char* nom = contexte->nom_fichier;
    const int dernier = contexte->suivant - 1;
    if (Indice_Ajout < 1 || Indice_Ajout > dernier) return;
    Fiche fiche_prim{};
    Fiche fiche_sec{};
    if (!Lecture_ligne_entiere(nom, Indice_Ajout, fiche_prim)) return;
    const TDate date_prim = fiche_prim.Date_Op;
    int index_sec = Indice_Ajout;
    // Each step copies the neighbour one place up over the free slot, which moves down by one. The
    // entry itself is held in fiche_prim, so overwriting its record loses nothing.
    while (index_sec > 1 && Lecture_ligne_entiere(nom, index_sec - 1, fiche_sec) &&
           date_prim < TDate(fiche_sec.Date_Op)) {
        Ecriture_ligne(nom, index_sec, fiche_sec);
        --index_sec;
    }
    if (index_sec == Indice_Ajout)
        while (index_sec < dernier && Lecture_ligne_entiere(nom, index_sec + 1, fiche_sec) &&
               TDate(fiche_sec.Date_Op) < date_prim) {
            Ecriture_ligne(nom, index_sec, fiche_sec);
            ++index_sec;
        }
    // The last shift leaves its neighbour in two places; this write puts the entry over the stale
    // copy. With no shift there is nothing to write.
    if (index_sec != Indice_Ajout) Ecriture_ligne(nom, index_sec, fiche_prim);
}

// The bytes of the file `octets` after `tri` placed entry `indice`.
std::string apres_tri(const std::string& octets, int indice, void (*tri)(pctxt, int)) {
    ecrit_fichier(COMPTE, octets);
    ctxt contexte{};
    std::snprintf(contexte.nom_fichier, sizeof contexte.nom_fichier, "%s", COMPTE);
    // The count comes from the size, so the header bytes in octets need not agree: 93 bytes plus
    // four records give suivant 5.
    contexte.suivant = static_cast<std::int16_t>((octets.size() - 93) / sizeof(Fiche) + 1);
    tri(&contexte, indice);
    return contenu_fichier(COMPTE);
}

TEST_F(TriFichier, SameFileAsOneEntryAtATimeOnTheCases) {
    auto compare = [&](const char* quoi, const std::vector<Entree>& entrees, int indice) {
        SCOPED_TRACE(quoi);
        cree_compte(entrees);
        const std::string avant = contenu_fichier(COMPTE);
        EXPECT_EQ(apres_tri(avant, indice, tri_fichier), apres_tri(avant, indice, tri_une_par_une));
    };
    for (const CasDeplace& k : cas_deplaces)
        compare(k.quoi, k.avant, k.indice);
    for (const CasEnPlace& k : cas_en_place)
        compare(k.quoi, k.entrees, k.indice);
}

// A few thousand entries, many on the same day: entries appended or changed at the ends, in
// the middle and on both sides of the reader's block boundaries, moved by one place or by
// thousands.
TEST_F(TriFichier, SameFileAsOneEntryAtATimeOnThousandsOfEntries) {
    constexpr int NOMBRE = 3000;
    // With 3000 entries and 701 possible days, equal dates are certain; the fixed seed makes a
    // failure repeatable with a given library.
    std::mt19937 alea(20261222);
    std::vector<std::uint32_t> jours(NOMBRE);
    const std::uint32_t premier_jour = TDate(1, 1, 2020).Julian();
    for (std::uint32_t& jour : jours)
        jour = premier_jour + std::uniform_int_distribution<std::uint32_t>(0, 700)(alea);
    std::sort(jours.begin(), jours.end());
    auto fiche_du = [](std::uint32_t jour, int numero) {
        // Day 1 is a placeholder, replaced by the day number so that dates can lie outside
        // December 2026. The number goes into the label, which makes two entries of one day differ
        // in their bytes.
        Fiche f = fiche_de({1, "E" + std::to_string(numero)});
        std::memcpy(static_cast<void*>(&f.Date_Op), &jour, sizeof jour);
        return f;
    };
    std::string trie(93, '\0');
    for (int i = 0; i < NOMBRE; ++i) {
        const Fiche f = fiche_du(jours[static_cast<std::size_t>(i)], i + 1);
        trie.append(reinterpret_cast<const char*>(&f), sizeof f);
    }
    const auto jour_de = [&](int numero) { return jours[static_cast<std::size_t>(numero - 1)]; };
    // The list reaches before the first entry, after the last, and onto days already held, where
    // the order among equal dates decides the place.
    const std::uint32_t dates_essayees[] = {
        premier_jour - 1, premier_jour,      jour_de(1),        jour_de(2) + 1,
        jour_de(1500),    jour_de(1500) + 1, jour_de(NOMBRE),   jour_de(NOMBRE) + 1,
        jour_de(1092),    jour_de(1093),     jour_de(2185) - 1, jour_de(2186)};

    // Appended after the last entry.
    for (const std::uint32_t jour : dates_essayees) {
        SCOPED_TRACE(testing::Message() << "appended, day " << jour - premier_jour);
        const Fiche nouvelle = fiche_du(jour, 0);
        const std::string octets =
            trie + std::string(reinterpret_cast<const char*>(&nouvelle), sizeof nouvelle);
        // With EXPECT_TRUE a failure prints the trace and not two files of 3001 binary records.
        EXPECT_TRUE(apres_tri(octets, NOMBRE + 1, tri_fichier) ==
                    apres_tri(octets, NOMBRE + 1, tri_une_par_une));
    }
    // An entry changed in place.
    for (const int numero : {1, 1093, 1500, 2186, NOMBRE}) {
        // The days send the entry to the front, to the end, to the middle or some 600 entries
        // back; max keeps entry 1 from asking for number -599.
        for (const std::uint32_t jour : {premier_jour - 1, jour_de(NOMBRE) + 1, jour_de(1500),
                                         jour_de(std::max(1, numero - 600))}) {
            SCOPED_TRACE(testing::Message()
                         << "entry " << numero << " changed to day " << jour - premier_jour);
            std::string octets = trie;
            const Fiche changee = fiche_du(jour, -numero);
            octets.replace(93 + static_cast<std::size_t>(numero - 1) * sizeof(Fiche),
                           sizeof changee, reinterpret_cast<const char*>(&changee), sizeof changee);
            EXPECT_TRUE(apres_tri(octets, numero, tri_fichier) ==
                        apres_tri(octets, numero, tri_une_par_une));
        }
    }
}

// However far the entry goes, the file is written once: one open, one write, one close.
TEST_F(TriFichier, AMoveIsOneWrite) {
    std::vector<Entree> entrees;
    // Days run from 2 to 30, which leaves 1 and 31 free for NEW.
    for (int i = 0; i < 2500; ++i)
        entrees.push_back({static_cast<unsigned>(2 + i % 29), "E" + std::to_string(i)});
    // std::sort may reorder entries of one day, which does not matter as only the place of NEW is
    // checked.
    std::sort(entrees.begin(), entrees.end(),
              [](const Entree& a, const Entree& b) { return a.jour < b.jour; });
    for (const unsigned jour : {1u, 31u}) {
        SCOPED_TRACE(jour);
        std::vector<Entree> avec = entrees;
        // Both moves span the whole file: day 1 is appended as entry 2501 and goes to the front,
        // day 31 is inserted as entry 1 and goes to the end, index 2500.
        const int indice = jour == 1 ? 2501 : 1;
        avec.insert(jour == 1 ? avec.end() : avec.begin(), {jour, "NEW"});
        cree_compte(avec);
        // The run's backup of the account is kept before its first write, and is not counted.
        sauvegarde_avant_ecriture(COMPTE);
        // Counting starts over here, so this must come after the backup and before the move.
        simule_panne_ecriture(0, false);
        tri_fichier(&contexte, indice);
        EXPECT_EQ(points_ecriture(), 3);
        const std::vector<Entree> apres = entrees_du_fichier();
        EXPECT_EQ(apres[jour == 1 ? 0 : 2500], (Entree{jour, "NEW"}));
    }
}

// Ajout_fiche puts a new entry where appending it and tri_fichier would, and writes the
// header of the context with the count raised.
TEST_F(TriFichier, AnAddedEntryTakesThePlaceTriFichierGivesIt) {
    // In the last list, day 5 goes back past Z and stops at Y of day 2, giving X, Y, NEW, Z; X of
    // day 9 is not reached.
    const std::vector<std::vector<Entree>> fichiers = {
        {},
        {{3, "A"}},
        {{3, "A"}, {5, "B"}, {9, "C"}},
        {{3, "A"}, {5, "B"}, {5, "C"}, {9, "D"}},
        {{9, "X"}, {2, "Y"}, {7, "Z"}}, // not in order: only the entries after it are passed
    };
    for (const std::vector<Entree>& existantes : fichiers) {
        for (unsigned jour : {1u, 3u, 5u, 8u, 9u, 20u}) {
            SCOPED_TRACE(testing::Message() << existantes.size() << " entries, day " << jour);
            const Entree nouvelle{jour, "NEW"};
            std::vector<Entree> ajoutees = existantes;
            ajoutees.push_back(nouvelle);
            cree_compte(ajoutees);
            tri_fichier(&contexte, static_cast<int>(ajoutees.size()));
            const std::vector<Entree> attendues = entrees_du_fichier();

            cree_compte(existantes);
            // These values are not in the header cree_compte wrote, so the comparison below fails
            // if Ajout_fiche leaves the stored header alone.
            contexte.solde_reel = TMontant(-10, 0);
            contexte.num_chq = 42;
            EXPECT_EQ(Ajout_fiche(contexte, fiche_de(nouvelle)), 0);
            EXPECT_EQ(entrees_du_fichier(), attendues);
            // The unary plus passes an int copy, so the macro binds no reference to the field.
            // With n entries before, the count goes from n + 1 to n + 2.
            EXPECT_EQ(+contexte.suivant, static_cast<int>(existantes.size()) + 2);
            ctxt stocke{};
            ASSERT_EQ(Lecture_entete(COMPTE, stocke), 0);
            EXPECT_EQ(std::memcmp(&stocke, &contexte, 93), 0) << "the header of the context";
            EXPECT_EQ(console.capture(), std::string(25, '\n'));
        }
    }
}

TEST_F(TriFichier, AnEntryIsAddedToAWholeAccountOnly) {
    struct Cas {
        const char* quoi;
        int suivant;
        bool protege;
    };
    // A count of 6 claims five entries where three are stored; 32767 is the largest value the
    // 16-bit count can hold, so it cannot be raised; the last case has the right count and only
    // the file refuses.
    const Cas cas[] = {{"count past the end", 6, false},
                       {"count 0", -1, false},
                       {"full file", 32767, false},
                       {"read-only file", 0, true}};
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.quoi);
        cree_compte({{3, "A"}, {5, "B"}, {9, "C"}}, k.suivant);
        if (k.suivant == 32767) {
            std::string octets = contenu_fichier(COMPTE);
            // The file is filled with zeroed records up to 32766 entries, so that it agrees with
            // the count and fullness is the ground for refusal.
            octets.resize(93 + 32766 * sizeof(Fiche));
            ecrit_fichier(COMPTE, octets);
        }
        if (k.suivant == -1) {
            // cree_compte takes 0 as the right count, so -1 marks this case and the real 0 is set
            // here. The file is then reduced to its header.
            contexte.suivant = 0;
            ecrit_fichier(COMPTE, std::string(reinterpret_cast<const char*>(&contexte), 93));
        }
        const std::string avant = contenu_fichier(COMPTE);
        const int suivant = contexte.suivant;
        if (k.protege) simule_fichier_protege(COMPTE);
        EXPECT_EQ(Ajout_fiche(contexte, fiche_de({4, "NEW"})), -1);
        simule_fichier_protege(nullptr);
        EXPECT_EQ(contenu_fichier(COMPTE), avant);
        EXPECT_EQ(+contexte.suivant, suivant);
        EXPECT_FALSE(fichier_existe(std::string(COMPTE) + ".tmp"));
    }
}

} // namespace
