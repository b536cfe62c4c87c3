// Whole operations on a full account (32,766 entries, 500 codes) and, beside them, their
// floors from the same run: one sequential read and one rewrite of the account file.
#include "compte_plein.h"
#include "console.h"
#include "fct_base.h"
#include "fichiers.h"
#include "part1.h"
#include "virtual_console.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string contenu(const char* nom) {
    std::string octets;
    std::FILE* f = ouvre_fichier(nom, "rb");
    if (f == nullptr) return octets;
    char bloc[65536];
    for (std::size_t lus; (lus = std::fread(bloc, 1, sizeof bloc, f)) > 0;)
        octets.append(bloc, lus);
    std::fclose(f);
    return octets;
}

bool ecrit_tout(const char* nom, const std::string& octets) {
    std::FILE* f = ouvre_fichier(nom, "wb");
    if (f == nullptr) return false;
    const bool ecrit = ecrit_octets(f, octets.data(), octets.size());
    return ferme_fichier(f) && ecrit;
}

// Floor: the whole account file in one open and one read.
void BM_Plein_lecture(benchmark::State& state) {
    Dossier_banc dossier;
    ecrit_compte_plein();
    std::vector<Fiche> fiches(FICHES_PLEIN);
    for (auto _ : state)
        benchmark::DoNotOptimize(Lecture_bloc(NOM_COMPTE_PLEIN, 1, FICHES_PLEIN, fiches.data()));
    state.SetBytesProcessed(state.iterations() * FICHES_PLEIN * static_cast<long>(sizeof(Fiche)));
}
BENCHMARK(BM_Plein_lecture)->Unit(benchmark::kMillisecond);

// Floor: the whole account file written over in one open, one write and one close.
void BM_Plein_reecriture(benchmark::State& state) {
    Dossier_banc dossier;
    ecrit_compte_plein();
    const std::string octets = contenu(NOM_COMPTE_PLEIN);
    for (auto _ : state)
        benchmark::DoNotOptimize(ecrit_tout(NOM_COMPTE_PLEIN, octets));
    state.SetBytesProcessed(state.iterations() * static_cast<long>(octets.size()));
}
BENCHMARK(BM_Plein_reecriture)->Unit(benchmark::kMillisecond);

// The same rewrite made safe: written beside, synced, renamed over.
void BM_Plein_remplacement(benchmark::State& state) {
    Dossier_banc dossier;
    ecrit_compte_plein();
    const std::string octets = contenu(NOM_COMPTE_PLEIN);
    for (auto _ : state)
        benchmark::DoNotOptimize(remplace_fichier(NOM_COMPTE_PLEIN, octets.data(), octets.size()));
    state.SetBytesProcessed(state.iterations() * static_cast<long>(octets.size()));
}
BENCHMARK(BM_Plein_remplacement)->Unit(benchmark::kMillisecond);

// Start-up to the first screen: the codes, the pointer file, the header, the account view and
// the menu drawn, until the first key is awaited.
void BM_Plein_demarrage(benchmark::State& state) {
    Dossier_banc dossier;
    ecrit_compte_plein();
    for (auto _ : state) {
        ConsoleVirtuelle console;
        try {
            part2("code.gec");
        } catch (const FinDuScript&) {
        }
    }
}
BENCHMARK(BM_Plein_demarrage)->Unit(benchmark::kMillisecond);

// A debit chosen with Ctrl+R (no payment menu) dated `jour`/`mois`/`annee`, on an account one
// entry short of full, then the header written back as the main loop does.
void debit_plein(benchmark::State& state, const char* jour, const char* mois, const char* annee) {
    Dossier_banc dossier;
    const ctxt depart = ecrit_compte_plein(FICHES_PLEIN - 1);
    const std::string octets = contenu(NOM_COMPTE_PLEIN);
    ConsoleVirtuelle console;
    bool enregistre = true;
    for (auto _ : state) {
        state.PauseTiming();
        // Synced, so that the debit's own sync does not flush it.
        remplace_fichier(NOM_COMPTE_PLEIN, octets.data(), octets.size());
        ctxt contexte = depart;
        contexte.again = 2;
        for (const char* partie : {jour, mois, annee})
            console.touche(key::ctrl_del).tape(partie).touche(key::enter);
        console.tape("BANC\r1\rC000\r");
        state.ResumeTiming();
        debit(&contexte);
        Ecriture_ligne(contexte.nom_fichier, 0, contexte);
        enregistre = enregistre && contexte.suivant == FICHES_PLEIN + 1;
    }
    if (!enregistre) state.SkipWithError("the debit was not recorded");
}

// Dated before every entry: every entry moves one place.
void BM_Plein_debit_avant_tout(benchmark::State& state) {
    debit_plein(state, "01", "01", "1980");
}
BENCHMARK(BM_Plein_debit_avant_tout)->Unit(benchmark::kMillisecond);

// Dated after every entry: written in place, then counted.
void BM_Plein_debit_apres_tout(benchmark::State& state) {
    debit_plein(state, "01", "01", "2030");
}
BENCHMARK(BM_Plein_debit_apres_tout)->Unit(benchmark::kMillisecond);

} // namespace
