// Speed of POINTAGE, the months ahead of EVOLUTION, the completion of a label and the months
// view of BILAN on a full account (32,766 entries, 500 codes, the last 300 not cleared), each
// shown and left with Esc, beside their floor: one read of the account file, a block at a time.
#include "annulation.h"
#include "auto_op.h"
#include "compte_plein.h"
#include "console.h"
#include "fct_base.h"
#include "fichiers.h"
#include "part1.h"
#include "virtual_console.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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

// A statement after every entry at the bank balance offered: the 300 entries not cleared.
void releve(ConsoleVirtuelle& console) {
    for (const char* reponse : {"31", "12", "2030"})
        tape(console, reponse);
    console.touche(key::enter);
}

// The list made and drawn, then Esc.
void BM_Pointage_liste_compte_plein(benchmark::State& state) {
    Dossier_banc dossier;
    ctxt contexte = compte();
    ConsoleVirtuelle console;
    for (auto _ : state) {
        releve(console);
        console.touche(key::esc);
        pointage(&contexte);
    }
}
BENCHMARK(BM_Pointage_liste_compte_plein)->Unit(benchmark::kMillisecond);

// A page of twelve ticked and marked, the difference accepted, in one change F4 can undo; the
// account is put back between two runs, untimed.
void BM_Pointage_douze_compte_plein(benchmark::State& state) {
    Dossier_banc dossier;
    const ctxt depart = compte();
    std::string octets;
    lit_fichier(NOM_COMPTE_PLEIN, octets, TAILLE_MAX_COMPTE);
    ConsoleVirtuelle console;
    for (auto _ : state) {
        state.PauseTiming();
        remplace_fichier(NOM_COMPTE_PLEIN, octets.data(), octets.size());
        annulation_nouvelle_execution();
        annulation_ouverture(NOM_COMPTE_PLEIN);
        ctxt contexte = depart;
        releve(console);
        console.tape("T\rO\r");
        state.ResumeTiming();
        pointage(&contexte);
        Ecriture_entete(contexte);
    }
    annulation_oublie();
}
BENCHMARK(BM_Pointage_douze_compte_plein)->Unit(benchmark::kMillisecond);

// The months ahead of as many monthly operations as the argument, drawn, then Esc.
void BM_Evolution_a_venir_compte_plein(benchmark::State& state) {
    Dossier_banc dossier;
    ctxt contexte = compte();
    std::vector<Op_Auto> ops(static_cast<std::size_t>(state.range(0)));
    for (std::size_t i = 0; i < ops.size(); ++i) {
        ops[i].Frequence = 1;
        ops[i].Date_Suivant = TDate(static_cast<unsigned>(1 + i % 28), 7, 2019);
        ops[i].Fiche_auto.Date_Op = ops[i].Date_Suivant;
        ops[i].Fiche_auto.montant = TMontant(-static_cast<int>(1 + i), 0);
    }
    char nom[LONG_NOM + 1];
    if (derive_Nom_auto(contexte.nom_fichier, nom) != 0 || !Ecriture_op_auto(nom, ops))
        std::abort();
    ConsoleVirtuelle console;
    for (auto _ : state) {
        console.touche(key::tab).touche(key::esc);
        evolution(&contexte);
    }
}
BENCHMARK(BM_Evolution_a_venir_compte_plein)->Arg(20)->Arg(500)->Unit(benchmark::kMillisecond);

// A debit's label completed by Tab (one entry short of full, so that a debit is taken), then
// Esc: with "operation 1" the newest label that begins so is 12,766 entries back; with "zzz"
// none does, and every label is read.
void completion(benchmark::State& state, const char* objet) {
    Dossier_banc dossier;
    ctxt contexte = ecrit_compte_plein(FICHES_PLEIN - 1);
    contexte.date_sys = TDate(15, 6, 2019);
    contexte.again = 2; // no payment menu
    ConsoleVirtuelle console;
    for (auto _ : state) {
        for (const char* reponse : {"15", "6", "2019"})
            tape(console, reponse);
        console.tape(objet).touche(key::tab).touche(key::esc);
        debit(&contexte);
    }
}
void BM_Completion_compte_plein(benchmark::State& state) {
    completion(state, "operation 1");
}
BENCHMARK(BM_Completion_compte_plein)->Unit(benchmark::kMillisecond);
void BM_Completion_aucune_compte_plein(benchmark::State& state) {
    completion(state, "zzz");
}
BENCHMARK(BM_Completion_aucune_compte_plein)->Unit(benchmark::kMillisecond);

// The period of every entry, the months view of the 500 codes drawn, then Esc.
void BM_Bilan_mois_compte_plein(benchmark::State& state) {
    Dossier_banc dossier;
    ctxt contexte = compte();
    ConsoleVirtuelle console;
    for (auto _ : state) {
        for (const char* reponse : {"1", "1", "1980", "31", "12", "2030"})
            tape(console, reponse);
        console.touche(key::tab).touche(key::tab).touche(key::esc);
        bilan(&contexte);
    }
}
BENCHMARK(BM_Bilan_mois_compte_plein)->Unit(benchmark::kMillisecond);

// The floor: every entry of the same file read once, a block at a time.
void BM_Lecture_ecrans_compte_plein(benchmark::State& state) {
    Dossier_banc dossier;
    const ctxt contexte = compte();
    for (auto _ : state)
        benchmark::DoNotOptimize(lit_compte(contexte));
}
BENCHMARK(BM_Lecture_ecrans_compte_plein)->Unit(benchmark::kMillisecond);

} // namespace
