// Speed of COMPTES on a folder of 20 full accounts (32,766 entries each), shown and left with
// Esc, beside the floor: the 20 headers read one after the other. Also a transfer between two
// accounts of 30,000 entries dated before their last entries, beside two synced replacements
// of such a file.
#include "compte_plein.h"
#include "fct_base.h"
#include "fichiers.h"
#include "part1.h"
#include "tailles.h"
#include "virement.h"
#include "virtual_console.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int NOMBRE_COMPTES = 20;

// The full account and 19 copies of it beside it; their names.
std::vector<std::string> vingt_comptes_pleins(ctxt& contexte) {
    contexte = ecrit_compte_plein();
    if (contexte.suivant == 0) std::abort();
    std::string octets;
    if (!lit_fichier(NOM_COMPTE_PLEIN, octets, TAILLE_MAX_COMPTE)) std::abort();
    std::vector<std::string> noms = {NOM_COMPTE_PLEIN};
    for (int n = 1; n < NOMBRE_COMPTES; ++n) {
        char nom[32];
        std::snprintf(nom, sizeof nom, "compte\\P%02d.cpt", n);
        if (!remplace_fichier(nom, octets.data(), octets.size())) std::abort();
        noms.push_back(nom);
    }
    return noms;
}

// The whole screen: the folder listed, each file's header, size and last date read, the
// table and its totals drawn, then Esc.
void BM_Comptes_vingt_pleins(benchmark::State& state) {
    Dossier_banc dossier;
    ctxt contexte{};
    vingt_comptes_pleins(contexte);
    ConsoleVirtuelle console;
    for (auto _ : state) {
        console.touche(key::esc);
        benchmark::DoNotOptimize(comptes(&contexte));
    }
    state.SetItemsProcessed(state.iterations() * NOMBRE_COMPTES);
}
BENCHMARK(BM_Comptes_vingt_pleins)->Unit(benchmark::kMicrosecond);

// The floor: the 20 headers read by name, one open each.
void BM_Vingt_entetes(benchmark::State& state) {
    Dossier_banc dossier;
    ctxt contexte{};
    const std::vector<std::string> noms = vingt_comptes_pleins(contexte);
    for (auto _ : state) {
        for (const std::string& nom : noms) {
            ctxt entete{};
            benchmark::DoNotOptimize(Lecture_entete(nom.c_str(), entete));
        }
    }
    state.SetItemsProcessed(state.iterations() * NOMBRE_COMPTES);
}
BENCHMARK(BM_Vingt_entetes)->Unit(benchmark::kMicrosecond);

// Two accounts of 30,000 entries (room is left for the entries the runs add); their contexts.
void deux_comptes(ctxt& debit, ctxt& credit) {
    debit = ecrit_compte_plein(30000);
    if (debit.suivant == 0) std::abort();
    std::string octets;
    if (!lit_fichier(NOM_COMPTE_PLEIN, octets, TAILLE_MAX_COMPTE) ||
        !remplace_fichier("compte\\AUTRE.cpt", octets.data(), octets.size()))
        std::abort();
    credit = debit;
    std::snprintf(credit.nom_fichier, sizeof credit.nom_fichier, "compte\\AUTRE.cpt");
}

// The transfer's commit: both copies written, both accounts rewritten whole (the entry falls
// before their last ones), the copies removed.
void BM_Virement_deux_comptes(benchmark::State& state) {
    Dossier_banc dossier;
    ctxt debit{};
    ctxt credit{};
    deux_comptes(debit, credit);
    Fiche fiche{};
    fiche.Date_Op = TDate(1, 6, 2000);
    fiche.mode_paiement = Mode_Paiement{0, TYPE_VIR};
    std::snprintf(fiche.libelle, sizeof fiche.libelle, "EPARGNE");
    std::snprintf(fiche.code, sizeof fiche.code, "C001     ");
    fiche.Date_Marquage = TDate(1, 1, 1970);
    for (auto _ : state)
        if (Enregistre_virement(debit, credit, fiche, TMontant(10, 0)) != Issue_virement::fait)
            std::abort();
}
BENCHMARK(BM_Virement_deux_comptes)->Unit(benchmark::kMillisecond)->Iterations(200);

// The floor: the two files replaced whole, each synced.
void BM_Deux_remplacements(benchmark::State& state) {
    Dossier_banc dossier;
    ctxt debit{};
    ctxt credit{};
    deux_comptes(debit, credit);
    std::string octets;
    if (!lit_fichier(NOM_COMPTE_PLEIN, octets, TAILLE_MAX_COMPTE)) std::abort();
    for (auto _ : state)
        if (!remplace_fichier(NOM_COMPTE_PLEIN, octets.data(), octets.size()) ||
            !remplace_fichier(credit.nom_fichier, octets.data(), octets.size()))
            std::abort();
}
BENCHMARK(BM_Deux_remplacements)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace
