// Speed of what touches the files once per record: code lookup, the account view, the sort;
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

Fiche fiche_du(unsigned jour_depuis_1990) {
    Fiche fiche{};
    std::uint32_t jour = TDate(1, 1, 1990).Julian() + jour_depuis_1990;
    std::memcpy(static_cast<void*>(&fiche.Date_Op), &jour, sizeof jour);
    fiche.mode_paiement = Mode_Paiement{0, TYPE_CB};
    std::snprintf(fiche.libelle, sizeof fiche.libelle, "ENTREE %u", jour_depuis_1990);
    fiche.montant = TMontant(-12, -50);
    std::snprintf(fiche.code, sizeof fiche.code, "ALIM     ");
    fiche.Date_Marquage = TDate(1, 1, 1970);
    return fiche;
}

// An account file of `nombre` entries dated one day apart.
ctxt compte_de(int nombre) {
    ctxt contexte{};
    std::snprintf(contexte.nom_fichier, sizeof contexte.nom_fichier, "bench.cpt");
    std::FILE* f = std::fopen("bench.cpt", "wb");
    std::fwrite(&contexte, 1, static_cast<std::size_t>(taille_entete()), f);
    for (int i = 1; i <= nombre; ++i) {
        Fiche fiche = fiche_du(static_cast<unsigned>(i) + 1);
        std::fwrite(&fiche, 1, sizeof fiche, f);
    }
    std::fclose(f);
    contexte.suivant = static_cast<std::int16_t>(nombre + 1);
    return contexte;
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
    ctxt contexte = compte_de(100);
    for (auto _ : state)
        Affiche_compte(contexte.nom_fichier, 89, 100, 2);
}
BENCHMARK(BM_Affiche_compte_12);

// A debit or credit: the new entry, 10 entries from the end, written with the file in one
// replacement (read in blocks, temporary file synced, rename) on a file of `range` entries.
void BM_Ajout_fiche(benchmark::State& state) {
    Dossier dossier;
    const int nombre = static_cast<int>(state.range(0));
    const Fiche nouvelle = fiche_du(static_cast<unsigned>(nombre - 10) + 1);
    for (auto _ : state) {
        state.PauseTiming();
        ctxt contexte = compte_de(nombre);
        Ecriture_ligne(contexte.nom_fichier, 0, contexte);
        state.ResumeTiming();
        if (Ajout_fiche(contexte, nouvelle) != 0) state.SkipWithError("not added");
    }
}
BENCHMARK(BM_Ajout_fiche)->Arg(100)->Arg(1000)->Arg(32000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
