// Speed of the export of a full account (32,766 entries) into a pipe that another thread drains,
// as a shell pipeline reads it: both CSV forms and the journal, and the journal of the account
// with its archive and a second account. Beside them their floor: one read of the account file a
// block at a time, then the bytes the export gives written to the same pipe in blocks of 64 KiB.
// The export must stay within 3 times its floor; BM_Rapport_* time both in turn and give the
// ratio.
#include "compte_plein.h"
#include "export.h"
#include "fct_base.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <thread>

namespace {

const char* const COMPTE = NOM_COMPTE_PLEIN;

// A pipe whose reading end a thread empties; the writing end as a stream, its bytes counted.
class Tube : public std::streambuf {
  public:
    Tube() {
        if (pipe(fd_) != 0) fd_[0] = fd_[1] = -1;
        lecteur_ = std::thread([this] {
            char tampon[65536];
            while (read(fd_[0], tampon, sizeof tampon) > 0) {
            }
        });
    }
    ~Tube() override {
        close(fd_[1]);
        lecteur_.join();
        close(fd_[0]);
    }
    Tube(const Tube&) = delete;
    Tube& operator=(const Tube&) = delete;
    long long octets = 0;

  protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        std::streamsize ecrits = 0;
        while (ecrits < n) {
            const ssize_t r = write(fd_[1], s + ecrits, static_cast<std::size_t>(n - ecrits));
            if (r <= 0) break;
            ecrits += r;
        }
        octets += ecrits;
        return ecrits;
    }
    int_type overflow(int_type c) override {
        if (c == traits_type::eof()) return c;
        const char octet = static_cast<char>(c);
        return xsputn(&octet, 1) == 1 ? c : traits_type::eof();
    }

  private:
    int fd_[2] = {-1, -1};
    std::thread lecteur_;
};

void mesure_export(benchmark::State& state, Format_export format) {
    Dossier_banc dossier;
    ecrit_compte_plein();
    Tube tube;
    std::ostream sortie(&tube);
    for (auto _ : state) {
        std::ostringstream erreurs;
        if (exporte_compte(COMPTE, format, sortie, erreurs) != 0) state.SkipWithError("refused");
    }
    state.counters["octets"] = static_cast<double>(tube.octets) / state.iterations();
}

void BM_Export_csv(benchmark::State& state) {
    mesure_export(state, Format_export::csv);
}
BENCHMARK(BM_Export_csv)->Unit(benchmark::kMillisecond);

void BM_Export_csv_fr(benchmark::State& state) {
    mesure_export(state, Format_export::csv_fr);
}
BENCHMARK(BM_Export_csv_fr)->Unit(benchmark::kMillisecond);

void BM_Export_journal(benchmark::State& state) {
    mesure_export(state, Format_export::journal);
}
BENCHMARK(BM_Export_journal)->Unit(benchmark::kMillisecond);

// Floor: one read of the account, then the export's bytes into the pipe.
void mesure_plancher(benchmark::State& state, Format_export format) {
    Dossier_banc dossier;
    const ctxt contexte = ecrit_compte_plein();
    std::ostringstream texte, erreurs;
    exporte_compte(COMPTE, format, texte, erreurs);
    const std::string octets = texte.str();
    Tube tube;
    std::ostream sortie(&tube);
    for (auto _ : state) {
        benchmark::DoNotOptimize(lit_compte(contexte));
        for (std::size_t debut = 0; debut < octets.size(); debut += 65536)
            sortie.write(octets.data() + debut, static_cast<std::streamsize>(std::min<std::size_t>(
                                                    65536, octets.size() - debut)));
    }
    state.counters["octets"] = static_cast<double>(octets.size());
}

void BM_Plancher_csv(benchmark::State& state) {
    mesure_plancher(state, Format_export::csv);
}
BENCHMARK(BM_Plancher_csv)->Unit(benchmark::kMillisecond);

void BM_Plancher_csv_fr(benchmark::State& state) {
    mesure_plancher(state, Format_export::csv_fr);
}
BENCHMARK(BM_Plancher_csv_fr)->Unit(benchmark::kMillisecond);

void BM_Plancher_journal(benchmark::State& state) {
    mesure_plancher(state, Format_export::journal);
}
BENCHMARK(BM_Plancher_journal)->Unit(benchmark::kMillisecond);

// The export and its floor in turn, each iteration timing both, so that both meet the same load
// of the machine: the counter is the export's time over the floor's (3 at most).
void mesure_rapport(benchmark::State& state, Format_export format) {
    Dossier_banc dossier;
    const ctxt contexte = ecrit_compte_plein();
    std::ostringstream texte, erreurs;
    exporte_compte(COMPTE, format, texte, erreurs);
    const std::string octets = texte.str();
    Tube tube;
    std::ostream sortie(&tube);
    std::chrono::duration<double> export_total{0}, plancher_total{0};
    for (auto _ : state) {
        const auto debut = std::chrono::steady_clock::now();
        if (exporte_compte(COMPTE, format, sortie, erreurs) != 0) state.SkipWithError("refused");
        const auto milieu = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(lit_compte(contexte));
        for (std::size_t i = 0; i < octets.size(); i += 65536)
            sortie.write(octets.data() + i, static_cast<std::streamsize>(
                                                std::min<std::size_t>(65536, octets.size() - i)));
        const auto fin = std::chrono::steady_clock::now();
        export_total += milieu - debut;
        plancher_total += fin - milieu;
    }
    state.counters["fois_le_plancher"] = export_total.count() / plancher_total.count();
}

void BM_Rapport_csv(benchmark::State& state) {
    mesure_rapport(state, Format_export::csv);
}
BENCHMARK(BM_Rapport_csv)->Unit(benchmark::kMillisecond);

void BM_Rapport_csv_fr(benchmark::State& state) {
    mesure_rapport(state, Format_export::csv_fr);
}
BENCHMARK(BM_Rapport_csv_fr)->Unit(benchmark::kMillisecond);

void BM_Rapport_journal(benchmark::State& state) {
    mesure_rapport(state, Format_export::journal);
}
BENCHMARK(BM_Rapport_journal)->Unit(benchmark::kMillisecond);

// The full account, a copy of it as its archive, and a second account of another number: the
// merge of three files of 32,766 entries, beside three reads and the bytes written.
void journal_de_trois(benchmark::State& state, bool plancher) {
    Dossier_banc dossier;
    ctxt contexte = ecrit_compte_plein();
    namespace fs = std::filesystem;
    fs::copy_file("compte/PLEIN.cpt", "compte/PLEIN-1990.cpt");
    fs::copy_file("compte/PLEIN.cpt", "compte/AUTRE.cpt");
    {
        ctxt autre{};
        Lecture_ligne("compte/AUTRE.cpt", 0, autre);
        autre.numero_compte[0] = 'Z';
        Ecriture_ligne("compte/AUTRE.cpt", 0, autre);
    }
    const char* noms[] = {"compte/PLEIN.cpt", "compte/PLEIN-1990.cpt", "compte/AUTRE.cpt"};
    std::ostringstream texte, erreurs;
    exporte_journal(noms, 3, texte, erreurs);
    const std::string octets = texte.str();
    Tube tube;
    std::ostream sortie(&tube);
    for (auto _ : state) {
        if (plancher) {
            for (int i = 0; i < 3; ++i)
                benchmark::DoNotOptimize(lit_compte(contexte));
            for (std::size_t debut = 0; debut < octets.size(); debut += 65536)
                sortie.write(octets.data() + debut,
                             static_cast<std::streamsize>(
                                 std::min<std::size_t>(65536, octets.size() - debut)));
        } else if (exporte_journal(noms, 3, sortie, erreurs) != 0) {
            state.SkipWithError("refused");
        }
    }
    state.counters["octets"] = static_cast<double>(octets.size());
}

void BM_Export_journal_trois_comptes(benchmark::State& state) {
    journal_de_trois(state, false);
}
BENCHMARK(BM_Export_journal_trois_comptes)->Unit(benchmark::kMillisecond);

void BM_Plancher_journal_trois_comptes(benchmark::State& state) {
    journal_de_trois(state, true);
}
BENCHMARK(BM_Plancher_journal_trois_comptes)->Unit(benchmark::kMillisecond);

} // namespace
