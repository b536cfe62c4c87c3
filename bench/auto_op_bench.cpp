// Speed of the update of recurring operations after a year away: ten monthly operations, 120
// occurrences appended to an account of 1,000 older entries, each put in date order among the
// occurrences of the operations before it, and the ".aut" file written back. Then five years
// away on an account of 30,000 entries, beside its floors: one rewrite of that account, and
// each file the update changes written and synced once.
#include "auto_op.h"
#include "compte_plein.h"

#include "console.h"
#include "fct_base.h"
#include "fichiers.h"
#include "screen.h"
#include "tailles.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int ENTREES = 1000;
constexpr int OPERATIONS = 10;
constexpr int MOIS = 12;

using Dossier = Dossier_banc;

// A screen for the update's message; no key is ever asked.
class Ecran_seul : public ConsoleBackend {
  public:
    Ecran_seul() : precedent_(installe_backend(this)) {}
    ~Ecran_seul() override { installe_backend(precedent_); }
    Ecran_seul(const Ecran_seul&) = delete;
    Ecran_seul& operator=(const Ecran_seul&) = delete;
    int lire_touche(const Ecran&) override { std::abort(); }
    bool touche_prete(const Ecran&) override { return false; }

  private:
    ConsoleBackend* precedent_;
};

// The account, ENTREES card debits in date order in 1992-1994, and the operations, monthly
// from January 1995 on different days.
ctxt fichiers() {
    ctxt contexte{};
    std::snprintf(contexte.nom_fichier, sizeof contexte.nom_fichier, "bench.cpt");
    std::snprintf(contexte.Nom_auto, sizeof contexte.Nom_auto, "bench.aut");
    contexte.suivant = static_cast<std::int16_t>(ENTREES + 1);
    std::vector<Fiche> entrees(ENTREES);
    for (int i = 0; i < ENTREES; ++i) {
        Fiche& fiche = entrees[static_cast<std::size_t>(i)];
        const unsigned n = static_cast<unsigned>(i);
        fiche = Fiche{};
        fiche.Date_Op = TDate(1 + n % 28, 1 + n / 28 % 12, 1992 + n / 336);
        fiche.mode_paiement = Mode_Paiement{0, TYPE_CB};
        fiche.montant = TMontant(-12, -50);
        std::memcpy(fiche.code, "ALIM     ", sizeof fiche.code);
        fiche.Date_Marquage = TDate(1, 1, 1970);
    }
    std::FILE* f = std::fopen("bench.cpt", "wb");
    if (f == nullptr) std::abort();
    std::fwrite(&contexte, 1, 93, f);
    std::fwrite(entrees.data(), sizeof(Fiche), entrees.size(), f);
    std::fclose(f);

    std::vector<Op_Auto> ops(OPERATIONS);
    for (int i = 0; i < OPERATIONS; ++i) {
        Op_Auto& op = ops[static_cast<std::size_t>(i)];
        op.Frequence = 1;
        op.Date_Suivant = TDate(static_cast<unsigned>(2 + 2 * i), 1, 1995);
        op.Fiche_auto.Date_Op = op.Date_Suivant;
        op.Fiche_auto.mode_paiement = Mode_Paiement{0, TYPE_PREL};
        op.Fiche_auto.montant = TMontant(-100, 0);
        std::memcpy(op.Fiche_auto.code, "LOYER    ", sizeof op.Fiche_auto.code);
    }
    if (!Ecriture_op_auto(contexte.Nom_auto, ops)) std::abort();
    return contexte;
}

TDate premier_janvier_1996() {
    return TDate(1, 1, 1996);
}

void BM_Mise_A_Jour_Auto_un_an(benchmark::State& state) {
    Dossier dossier;
    Ecran_seul ecran;
    remplace_aujourdhui(premier_janvier_1996);
    for (auto _ : state) {
        state.PauseTiming();
        ctxt contexte = fichiers();
        state.ResumeTiming();
        benchmark::DoNotOptimize(Mise_A_Jour_Auto(&contexte));
        if (contexte.suivant != ENTREES + 1 + OPERATIONS * MOIS) std::abort();
    }
    remplace_aujourdhui(nullptr);
    state.SetItemsProcessed(state.iterations() * OPERATIONS * MOIS);
}
BENCHMARK(BM_Mise_A_Jour_Auto_un_an)->Unit(benchmark::kMillisecond);

// Five years away: ten monthly operations from January 2011, 610 occurrences that fall among
// the 30,000 entries of the account (1990 to 2017), so that the account is replaced whole.
constexpr int ENTREES_CINQ_ANS = 30000;
constexpr int OCCURRENCES_CINQ_ANS = 610;

TDate premier_fevrier_2016() {
    return TDate(1, 2, 2016);
}

std::string octets_du(const char* nom) {
    std::string octets;
    if (!lit_fichier(nom, octets, TAILLE_MAX_COMPAGNON)) std::abort();
    return octets;
}

void ecrit(const char* nom, const std::string& octets) {
    std::FILE* f = ouvre_fichier(nom, "wb");
    if (f == nullptr || !ecrit_octets(f, octets.data(), octets.size()) || !ferme_fichier(f))
        std::abort();
}

// The account and its ".aut" file, written once; their bytes.
struct Cinq_ans {
    ctxt contexte;
    std::string compte;
    std::string aut;
};

Cinq_ans cinq_ans() {
    Cinq_ans c{ecrit_compte_plein(ENTREES_CINQ_ANS), {}, {}};
    if (c.contexte.suivant == 0) std::abort();
    std::snprintf(c.contexte.Nom_auto, sizeof c.contexte.Nom_auto, "compte\\PLEIN.aut");
    std::vector<Op_Auto> ops(OPERATIONS);
    for (int i = 0; i < OPERATIONS; ++i) {
        Op_Auto& op = ops[static_cast<std::size_t>(i)];
        op.Frequence = 1;
        op.Date_Suivant = TDate(static_cast<unsigned>(2 + 2 * i), 1, 2011);
        op.Fiche_auto.Date_Op = op.Date_Suivant;
        op.Fiche_auto.mode_paiement = Mode_Paiement{0, TYPE_PREL};
        op.Fiche_auto.montant = TMontant(-100, 0);
        std::memcpy(op.Fiche_auto.code, "C001     ", sizeof op.Fiche_auto.code);
    }
    if (!Ecriture_op_auto(c.contexte.Nom_auto, ops)) std::abort();
    c.compte = octets_du(c.contexte.nom_fichier);
    c.aut = octets_du(c.contexte.Nom_auto);
    return c;
}

void BM_Mise_A_Jour_Auto_cinq_ans(benchmark::State& state) {
    Dossier dossier;
    Ecran_seul ecran;
    const Cinq_ans depart = cinq_ans();
    remplace_aujourdhui(premier_fevrier_2016);
    std::vector<std::string> journal;
    for (auto _ : state) {
        state.PauseTiming();
        ecrit(depart.contexte.nom_fichier, depart.compte);
        ecrit(depart.contexte.Nom_auto, depart.aut);
        ctxt contexte = depart.contexte;
        journal.clear();
        journal_fichiers(&journal);
        state.ResumeTiming();
        benchmark::DoNotOptimize(Mise_A_Jour_Auto(&contexte));
        state.PauseTiming();
        journal_fichiers(nullptr);
        if (contexte.suivant != ENTREES_CINQ_ANS + 1 + OCCURRENCES_CINQ_ANS) std::abort();
        state.ResumeTiming();
    }
    remplace_aujourdhui(nullptr);
    long syncs = 0;
    for (const std::string& ligne : journal)
        syncs += ligne.compare(0, 5, "fsync") == 0;
    state.counters["syncs"] = static_cast<double>(syncs);
    state.SetItemsProcessed(state.iterations() * OCCURRENCES_CINQ_ANS);
}
BENCHMARK(BM_Mise_A_Jour_Auto_cinq_ans)->Unit(benchmark::kMillisecond);

// Floor: the account file as the update leaves it (30,610 entries) written over in one open,
// one write and one close.
void BM_Cinq_ans_reecriture(benchmark::State& state) {
    Dossier dossier;
    const Cinq_ans depart = cinq_ans();
    const std::string octets =
        depart.compte + std::string(OCCURRENCES_CINQ_ANS * sizeof(Fiche), '\0');
    for (auto _ : state)
        ecrit(depart.contexte.nom_fichier, octets);
    state.SetBytesProcessed(state.iterations() * static_cast<long>(octets.size()));
}
BENCHMARK(BM_Cinq_ans_reecriture)->Unit(benchmark::kMillisecond);

// The floor of the update: each file it must change written once and synced once, nothing
// more: the account as the update leaves it (30,610 entries) written over whole and its ".aut"
// written over, each synced.
void BM_Cinq_ans_plancher(benchmark::State& state) {
    Dossier dossier;
    const Cinq_ans depart = cinq_ans();
    const std::string octets =
        depart.compte + std::string(OCCURRENCES_CINQ_ANS * sizeof(Fiche), '\0');
    const auto ecrit_synchronise = [](const char* nom, const std::string& contenu) {
        std::FILE* f = ouvre_fichier(nom, "wb");
        if (f == nullptr || !ecrit_octets(f, contenu.data(), contenu.size()) ||
            !synchronise_fichier(f) || !ferme_fichier(f))
            std::abort();
    };
    for (auto _ : state) {
        ecrit_synchronise(depart.contexte.nom_fichier, octets);
        ecrit_synchronise(depart.contexte.Nom_auto, depart.aut);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long>(octets.size()));
}
BENCHMARK(BM_Cinq_ans_plancher)->Unit(benchmark::kMillisecond);

} // namespace
