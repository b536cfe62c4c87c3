// Speed of LISTING on a full account (32,766 entries, 500 codes) printed to a file: the
// all-codes report and the interval of all entries, beside one sequential read of the account
// file and one write of as many bytes as the report holds.
#include "code.h"
#include "compte_plein.h"
#include "console.h"
#include "fct_base.h"
#include "part1.h"
#include "screen.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char RAPPORT[] = "rapport.prn";

using Dossier = Dossier_banc;

// Keys for the questions of one listing; no key is ever waiting between entries.
class Touches : public ConsoleBackend {
  public:
    Touches() { precedent_ = installe_backend(this); }
    ~Touches() override { installe_backend(precedent_); }
    void tape(std::initializer_list<int> touches) { script_.assign(touches); }
    int lire_touche(const Ecran&) override {
        if (script_.empty()) return key::esc;
        const int touche = script_.front();
        script_.pop_front();
        return touche;
    }
    bool touche_prete(const Ecran&) override { return false; }

  private:
    std::deque<int> script_;
    ConsoleBackend* precedent_;
};

std::uintmax_t taille_rapport() {
    std::error_code ignore;
    const std::uintmax_t taille = std::filesystem::file_size(RAPPORT, ignore);
    return ignore ? 0 : taille;
}

// One listing per iteration, each into an empty printer file.
void mesure_listing(benchmark::State& state, std::initializer_list<int> touches) {
    Dossier dossier;
    ctxt contexte = ecrit_compte_plein();
    setenv("TALVINE_IMPRIMANTE", RAPPORT, 1);
    Touches clavier;
    std::uintmax_t octets = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(RAPPORT);
        clavier.tape(touches);
        state.ResumeTiming();
        listing(&contexte);
        octets = taille_rapport();
    }
    unsetenv("TALVINE_IMPRIMANTE");
    state.counters["octets"] = static_cast<double>(octets);
    if (octets == 0) state.SkipWithError("nothing printed");
}

void BM_Listing_tous_codes(benchmark::State& state) {
    // Printer, a selection, CODE COMPTA., every code.
    mesure_listing(state, {key::enter, key::enter, key::right, key::right, key::enter,
                           key::ctrl_del, 'O', key::enter});
}
BENCHMARK(BM_Listing_tous_codes)->Unit(benchmark::kMillisecond);

void BM_Listing_intervalle_complet(benchmark::State& state) {
    // Printer, no selection, bounds 1 and suivant - 1 as offered.
    mesure_listing(state, {key::enter, key::ctrl_del, 'N', key::enter, key::enter, key::enter});
}
BENCHMARK(BM_Listing_intervalle_complet)->Unit(benchmark::kMillisecond);

// One sequential read of the whole account file, a block at a time.
void BM_Lecture_sequentielle_compte(benchmark::State& state) {
    Dossier dossier;
    const ctxt contexte = ecrit_compte_plein();
    for (auto _ : state)
        benchmark::DoNotOptimize(lit_compte(contexte));
}
BENCHMARK(BM_Lecture_sequentielle_compte)->Unit(benchmark::kMillisecond);

// Writing a report's bytes to a file: one 81-byte line per entry, as the reports do.
void BM_Ecriture_octets_rapport(benchmark::State& state) {
    Dossier dossier;
    const std::string ligne(81, 'x');
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(RAPPORT);
        state.ResumeTiming();
        std::FILE* f = std::fopen(RAPPORT, "ab");
        for (int i = 0; i < FICHES_PLEIN; ++i)
            std::fwrite(ligne.data(), 1, ligne.size(), f);
        std::fclose(f);
    }
}
BENCHMARK(BM_Ecriture_octets_rapport)->Unit(benchmark::kMillisecond);

} // namespace
