// Speed of COMPTES on a folder of 20 full accounts (32,766 entries each), shown and left with
// Esc, beside the floor: the 20 headers read one after the other.
#include "compte_plein.h"
#include "fct_base.h"
#include "fichiers.h"
#include "part1.h"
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
    if (!lit_fichier(NOM_COMPTE_PLEIN, octets)) std::abort();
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

} // namespace
