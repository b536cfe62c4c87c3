// Speed of the search of one entry on a full account (32,766 entries) when nothing matches,
// beside one sequential read of the same file and an entry-by-entry read of it.
#include "compte_plein.h"
#include "console.h"
#include "fct_base.h"
#include "part1.h"
#include "screen.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using Dossier = Dossier_banc;

// The keys of the search, given in order; installed for its lifetime.
class Clavier : public ConsoleBackend {
  public:
    Clavier() : precedent_(installe_backend(this)) {}
    ~Clavier() override { installe_backend(precedent_); }
    Clavier(const Clavier&) = delete;
    Clavier& operator=(const Clavier&) = delete;

    void tape(const char* texte) {
        for (; *texte != '\0'; ++texte)
            touches_.push_back(static_cast<unsigned char>(*texte));
    }
    void touche(int code) { touches_.push_back(code); }
    int lire_touche(const Ecran&) override {
        if (touches_.empty()) std::abort();
        const int code = touches_.front();
        touches_.pop_front();
        return code;
    }
    bool touche_prete(const Ecran&) override { return !touches_.empty(); }

  private:
    std::deque<int> touches_;
    ConsoleBackend* precedent_;
};

// The full account of card payments of 12.50, one a day.
ctxt compte_plein() {
    return ecrit_compte_plein(FICHES_PLEIN, paiement_du_jour);
}

// A search by label (OBJET) for a text no label holds: every entry is read and compared, none
// is offered.
void BM_Recherche_ligne_sans_resultat(benchmark::State& state) {
    Dossier dossier;
    ctxt contexte = compte_plein();
    Clavier clavier;
    // The criterion menu opens on the entry number at the first search of the run: Left takes
    // the label, the last criterion, which the searches then reuse as Ctrl+A does.
    static bool objet_choisi = false;
    Fiche fiche{};
    if (!objet_choisi) {
        contexte.again = 0;
        clavier.touche(key::left);
        clavier.touche(key::enter);
        clavier.tape("ZZZ\r");
        if (Recherche_ligne(&contexte, fiche, 0) != -1) std::abort();
        objet_choisi = true;
    }
    contexte.again = 1;
    for (auto _ : state) {
        clavier.tape("ZZZ\r");
        benchmark::DoNotOptimize(Recherche_ligne(&contexte, fiche, 0));
    }
    state.SetItemsProcessed(state.iterations() * FICHES_PLEIN);
}
BENCHMARK(BM_Recherche_ligne_sans_resultat)->Unit(benchmark::kMillisecond);

// One sequential read of the whole file, a block at a time, each entry looked at once.
void BM_Lecture_sequentielle(benchmark::State& state) {
    Dossier dossier;
    const ctxt contexte = compte_plein();
    for (auto _ : state)
        benchmark::DoNotOptimize(lit_compte(contexte));
    state.SetItemsProcessed(state.iterations() * FICHES_PLEIN);
}
BENCHMARK(BM_Lecture_sequentielle)->Unit(benchmark::kMillisecond);

// The same file read entry by entry, one open and close each: what the block scan avoids.
void BM_Lecture_fiche_par_fiche(benchmark::State& state) {
    Dossier dossier;
    const ctxt contexte = compte_plein();
    for (auto _ : state) {
        long francs = 0;
        Fiche fiche{};
        for (int i = 1; i < contexte.suivant; ++i) {
            Lecture_ligne(contexte.nom_fichier, i, fiche);
            francs += fiche.montant.Francs;
        }
        benchmark::DoNotOptimize(francs);
    }
    state.SetItemsProcessed(state.iterations() * FICHES_PLEIN);
}
BENCHMARK(BM_Lecture_fiche_par_fiche)->Unit(benchmark::kMillisecond);

} // namespace
