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

constexpr int NB_FICHES = 32766;
constexpr int NB_CODES = 500;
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

// The full account: entries one day apart, their codes taken in turn from the 500 codes.
ctxt compte_plein() {
    static char table[NB_CODES][LONG_CODE + 1];
    for (int i = 0; i < NB_CODES; ++i)
        std::snprintf(table[i], sizeof table[i], "C%08d", i);
    ctxt contexte{};
    std::snprintf(contexte.nom_fich_code, sizeof contexte.nom_fich_code, "code.gec");
    std::snprintf(contexte.nom_fichier, sizeof contexte.nom_fichier, "plein.cpt");
    contexte.nb_code = NB_CODES;
    contexte.suivant = NB_FICHES + 1;
    contexte.date_sys = TDate(10, 12, 2026);
    Enregistre_codes(&contexte, table);

    std::FILE* f = std::fopen("plein.cpt", "wb");
    std::fwrite(&contexte, 1, static_cast<std::size_t>(taille_entete()), f);
    const std::uint32_t premier_jour = TDate(1, 1, 1990).Julian();
    for (int i = 1; i <= NB_FICHES; ++i) {
        Fiche fiche{};
        const std::uint32_t jour = premier_jour + static_cast<std::uint32_t>(i);
        std::memcpy(static_cast<void*>(&fiche.Date_Op), &jour, sizeof jour);
        fiche.mode_paiement = Mode_Paiement{0, TYPE_CB};
        std::snprintf(fiche.libelle, sizeof fiche.libelle, "ENTREE %d", i);
        fiche.montant = TMontant(i % 3 == 0 ? 1234 : -56, i % 3 == 0 ? 50 : -78);
        std::memcpy(fiche.code, table[(i * 7) % NB_CODES], sizeof fiche.code);
        fiche.Date_Marquage = i % 2 == 0 ? TDate(1, 1, 1970) : TDate(2, 1, 1990);
        std::fwrite(&fiche, 1, sizeof fiche, f);
    }
    std::fclose(f);
    return contexte;
}

std::uintmax_t taille_rapport() {
    std::error_code ignore;
    const std::uintmax_t taille = std::filesystem::file_size(RAPPORT, ignore);
    return ignore ? 0 : taille;
}

// One listing per iteration, each into an empty printer file.
void mesure_listing(benchmark::State& state, std::initializer_list<int> touches) {
    Dossier dossier;
    ctxt contexte = compte_plein();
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
    const ctxt contexte = compte_plein();
    for (auto _ : state) {
        Lecteur_fiches lecteur(contexte.nom_fichier);
        long somme = 0;
        for (int i = 1; i < contexte.suivant; ++i)
            somme += lecteur.fiche(i)->libelle[7];
        benchmark::DoNotOptimize(somme);
    }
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
        for (int i = 0; i < NB_FICHES; ++i)
            std::fwrite(ligne.data(), 1, ligne.size(), f);
        std::fclose(f);
    }
}
BENCHMARK(BM_Ecriture_octets_rapport)->Unit(benchmark::kMillisecond);

} // namespace
