// Speed of BILAN and EVOLUTION on a full account (32,766 entries, 500 codes), each shown and left
// with Esc, beside their floor: one read of the account file, a block at a time.
#include "compte_plein.h"
#include "fct_base.h"
#include "part1.h"
#include "virtual_console.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

// The full account, its working date among its last entries.
ctxt compte() {
    ctxt contexte = ecrit_compte_plein();
    if (contexte.suivant == 0) std::abort();
    contexte.date_sys = TDate(15, 6, 2019);
    return contexte;
}

void tape(ConsoleVirtuelle& console, const std::string& texte) {
    console.touche(key::ctrl_del).tape(texte).touche(key::enter);
}

// The period of every entry, the table of the 500 codes drawn, then Esc.
void BM_Bilan_compte_plein(benchmark::State& state) {
    Dossier_banc dossier;
    ctxt contexte = compte();
    ConsoleVirtuelle console;
    for (auto _ : state) {
        for (const char* reponse : {"1", "1", "1980", "31", "12", "2030"})
            tape(console, reponse);
        console.touche(key::esc);
        bilan(&contexte);
    }
}
BENCHMARK(BM_Bilan_compte_plein)->Unit(benchmark::kMillisecond);

// The 12 months computed and drawn, then Esc.
void BM_Evolution_compte_plein(benchmark::State& state) {
    Dossier_banc dossier;
    ctxt contexte = compte();
    ConsoleVirtuelle console;
    for (auto _ : state) {
        console.touche(key::esc);
        evolution(&contexte);
    }
}
BENCHMARK(BM_Evolution_compte_plein)->Unit(benchmark::kMillisecond);

// The floor: every entry of the same file read once, a block at a time.
void BM_Lecture_compte_plein(benchmark::State& state) {
    Dossier_banc dossier;
    const ctxt contexte = compte();
    for (auto _ : state)
        benchmark::DoNotOptimize(lit_compte(contexte));
}
BENCHMARK(BM_Lecture_compte_plein)->Unit(benchmark::kMillisecond);

} // namespace
