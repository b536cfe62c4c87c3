// Speed of what touches the files once per record: code lookup and the account view;
// and of a new entry written with its whole file.
#include "code.h"
#include "compte_plein.h"
#include "fct_base.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using Dossier = Dossier_banc;

void ecrit_codes(int nombre) {
    static char table[MAX_CODES][LONG_CODE + 1];
    for (int i = 0; i < nombre; ++i)
        std::snprintf(table[i], sizeof table[i], "C%08u", static_cast<unsigned>(i) % 100000000u);
    ctxt contexte{};
    std::snprintf(contexte.nom_fich_code, sizeof contexte.nom_fich_code, "code.gec");
    contexte.nb_code = static_cast<std::int16_t>(nombre);
    Enregistre_codes(&contexte, table);
}

void BM_Code_bon(benchmark::State& state) {
    Dossier dossier;
    const int nombre = static_cast<int>(state.range(0));
    ecrit_codes(nombre);
    char code[LONG_CODE + 1];
    int i = 0;
    for (auto _ : state) {
        std::snprintf(code, sizeof code, "c%08u", static_cast<unsigned>(i++ % nombre) % 100000000u);
        benchmark::DoNotOptimize(Code_bon("code.gec", nombre, code));
    }
}
BENCHMARK(BM_Code_bon)->Arg(12)->Arg(500);

void BM_Affiche_compte_12(benchmark::State& state) {
    Dossier dossier;
    ctxt contexte = ecrit_compte_plein(100, paiement_du_jour);
    for (auto _ : state)
        Affiche_compte(contexte.nom_fichier, 89, 100, 2);
}
BENCHMARK(BM_Affiche_compte_12);

// A debit or credit: the new entry, 10 entries from the end, written with the file in one
// replacement (read in blocks, temporary file synced, rename) on a file of `range` entries.
void BM_Ajout_fiche(benchmark::State& state) {
    Dossier dossier;
    const int nombre = static_cast<int>(state.range(0));
    const Fiche nouvelle = paiement_du_jour(nombre - 10, nombre);
    for (auto _ : state) {
        state.PauseTiming();
        ctxt contexte = ecrit_compte_plein(nombre, paiement_du_jour);
        Ecriture_ligne(contexte.nom_fichier, 0, contexte);
        state.ResumeTiming();
        if (Ajout_fiche(contexte, nouvelle) != 0) state.SkipWithError("not added");
    }
}
BENCHMARK(BM_Ajout_fiche)->Arg(100)->Arg(1000)->Arg(32000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
