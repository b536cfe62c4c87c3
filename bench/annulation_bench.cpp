// Undo on a full account: what keeping the old state adds to a debit (a second name for a
// replaced file, the old size and header of an append), and F4 putting the debit back, beside
// the floors of operations_bench (one read, one rewrite, one safe replacement of the file).
#include "annulation.h"
#include "compte_plein.h"
#include "console.h"
#include "fct_base.h"
#include "fichiers.h"
#include "part1.h"
#include "tailles.h"
#include "virtual_console.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string contenu(const char* nom) {
    std::string octets;
    lit_fichier(nom, octets, TAILLE_MAX_COMPAGNON);
    return octets;
}

// A debit of the full account less one entry, dated `annee`, made as the main loop makes it
// inside a change that F4 can undo; with `annule`, F4 and O then put it back, and only that is
// timed.
void debit_annule(benchmark::State& state, const char* annee, bool annule) {
    Dossier_banc dossier;
    const ctxt depart = ecrit_compte_plein(FICHES_PLEIN - 1);
    const std::string octets = contenu(NOM_COMPTE_PLEIN);
    ConsoleVirtuelle console;
    bool juste = true;
    for (auto _ : state) {
        state.PauseTiming();
        remplace_fichier(NOM_COMPTE_PLEIN, octets.data(), octets.size());
        annulation_nouvelle_execution();
        annulation_ouverture(NOM_COMPTE_PLEIN);
        ctxt contexte = depart;
        contexte.again = 2;
        for (const char* partie : {"01", "01", annee})
            console.touche(key::ctrl_del).tape(partie).touche(key::enter);
        console.tape("BANC\r1\rC000\r");
        if (!annule) state.ResumeTiming();
        {
            const Changement changement("DEBIT");
            debit(&contexte);
            Ecriture_entete(contexte);
        }
        if (annule) {
            console.tape("O\r");
            state.ResumeTiming();
            annulation(&contexte);
            state.PauseTiming();
            juste = juste && contenu(NOM_COMPTE_PLEIN) == octets;
            state.ResumeTiming();
        } else {
            juste = juste && annulations_possibles() == 1;
        }
    }
    annulation_oublie();
    if (!juste) state.SkipWithError("the debit was not kept, or not put back");
}

// Dated before every entry: the file replaced, its old self kept by a second name.
void BM_Plein_debit_garde_avant_tout(benchmark::State& state) {
    debit_annule(state, "1980", false);
}
BENCHMARK(BM_Plein_debit_garde_avant_tout)->Unit(benchmark::kMillisecond);

// Dated after every entry: appended, its old size and header kept.
void BM_Plein_debit_garde_apres_tout(benchmark::State& state) {
    debit_annule(state, "2030", false);
}
BENCHMARK(BM_Plein_debit_garde_apres_tout)->Unit(benchmark::kMillisecond);

// F4 on the first: the old file read and put back by a safe replacement.
void BM_Plein_annulation_avant_tout(benchmark::State& state) {
    debit_annule(state, "1980", true);
}
BENCHMARK(BM_Plein_annulation_avant_tout)->Unit(benchmark::kMillisecond);

// F4 on the second: the old header written back and the file cut to its old size.
void BM_Plein_annulation_apres_tout(benchmark::State& state) {
    debit_annule(state, "2030", true);
}
BENCHMARK(BM_Plein_annulation_apres_tout)->Unit(benchmark::kMillisecond);

} // namespace
