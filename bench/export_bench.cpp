// Speed of the export of a full account (32,766 entries) to a file, CSV and journal, beside
// their floors: one sequential read of the account file, and one write of as many bytes as
// the export gives, to the same kind of stream.
#include "compte_plein.h"
#include "export.h"
#include "fct_base.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

namespace {

const char SORTIE[] = "export.txt";
const char* const COMPTE = NOM_COMPTE_PLEIN;

void mesure_export(benchmark::State& state, Format_export format) {
    Dossier_banc dossier;
    ecrit_compte_plein();
    for (auto _ : state) {
        std::ofstream sortie(SORTIE, std::ios::binary | std::ios::trunc);
        std::ostringstream erreurs;
        if (exporte_compte(COMPTE, format, sortie, erreurs) != 0) state.SkipWithError("refused");
    }
    std::ifstream lu(SORTIE, std::ios::binary | std::ios::ate);
    state.counters["octets"] = static_cast<double>(lu.tellg());
}

void BM_Export_csv(benchmark::State& state) {
    mesure_export(state, Format_export::csv);
}
BENCHMARK(BM_Export_csv)->Unit(benchmark::kMillisecond);

void BM_Export_journal(benchmark::State& state) {
    mesure_export(state, Format_export::journal);
}
BENCHMARK(BM_Export_journal)->Unit(benchmark::kMillisecond);

// Floor: the bytes of the journal written in blocks of 64 KiB to a file stream.
void BM_Ecriture_octets_journal(benchmark::State& state) {
    Dossier_banc dossier;
    ecrit_compte_plein();
    std::ostringstream texte, erreurs;
    exporte_compte(COMPTE, Format_export::journal, texte, erreurs);
    const std::string octets = texte.str();
    for (auto _ : state) {
        std::ofstream sortie(SORTIE, std::ios::binary | std::ios::trunc);
        for (std::size_t debut = 0; debut < octets.size(); debut += 65536)
            sortie.write(octets.data() + debut, static_cast<std::streamsize>(std::min<std::size_t>(
                                                    65536, octets.size() - debut)));
    }
    state.counters["octets"] = static_cast<double>(octets.size());
}
BENCHMARK(BM_Ecriture_octets_journal)->Unit(benchmark::kMillisecond);

} // namespace
