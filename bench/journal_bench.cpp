// The commits under the journal on a full account, each beside its floor: the bytes written
// (what the process handed to write calls) and the time of a statement line accepted with its
// ".rap" line, a marking, a transfer between two full accounts, a deletion and its F4; the
// floors are one sync of a small file in the same folder (a line, a marking), one rewrite of
// the account with its sync (a deletion, its undo), and the transfer's files each written and
// synced once.
#include "annulation.h"
#include "compte_plein.h"
#include "fct_base.h"
#include "fct_base/journal_compte.h"
#include "fichiers.h"
#include "tailles.h"
#include "virement.h"
#include "virtual_console.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Bytes this process has handed to write calls so far.
long long octets_ecrits() {
    std::ifstream io("/proc/self/io");
    std::string cle;
    long long valeur = 0;
    while (io >> cle >> valeur)
        if (cle == "wchar:") return valeur;
    return 0;
}

// The syncs that succeeded since `journal` was set (files and folders), per iteration.
benchmark::Counter syncs(const std::vector<std::string>& journal) {
    long n = 0;
    for (const std::string& ligne : journal)
        n += ligne.compare(0, 5, "fsync") == 0;
    return benchmark::Counter(static_cast<double>(n), benchmark::Counter::kAvgIterations);
}

std::string contenu(const char* nom) {
    std::string octets;
    lit_fichier(nom, octets, TAILLE_MAX_COMPAGNON);
    return octets;
}

// The floor of a commit of a few bytes: 100 bytes appended to a small file of the folder,
// synced.
void BM_plancher_synchronisation(benchmark::State& state) {
    Dossier_banc dossier;
    cree_dossier("compte");
    const std::string ligne(100, 'x');
    for (auto _ : state) {
        std::FILE* f = ouvre_fichier("compte\\petit", "ab");
        ecrit_octets(f, ligne.data(), ligne.size());
        synchronise_fichier(f);
        ferme_fichier(f);
    }
}
BENCHMARK(BM_plancher_synchronisation)->Unit(benchmark::kMicrosecond);

// The floor of a commit that moves entries: the full account rewritten whole and synced.
void BM_plancher_reecriture(benchmark::State& state) {
    Dossier_banc dossier;
    ecrit_compte_plein();
    const std::string octets = contenu(NOM_COMPTE_PLEIN);
    for (auto _ : state)
        remplace_fichier(NOM_COMPTE_PLEIN, octets.data(), octets.size());
}
BENCHMARK(BM_plancher_reecriture)->Unit(benchmark::kMillisecond);

// `octets` written over the whole of `nom` and synced, once.
void ecrit_synchronise(const char* nom, const std::string& octets) {
    std::FILE* f = ouvre_fichier(nom, "wb");
    ecrit_octets(f, octets.data(), octets.size());
    synchronise_fichier(f);
    ferme_fichier(f);
}

// The floor of a deletion: the account less one entry written over the file in one write,
// synced once: one rewrite, one fsync.
void BM_plancher_une_reecriture(benchmark::State& state) {
    Dossier_banc dossier;
    ecrit_compte_plein();
    const std::string octets = contenu(NOM_COMPTE_PLEIN).substr(sizeof(Fiche));
    for (auto _ : state)
        ecrit_synchronise(NOM_COMPTE_PLEIN, octets);
}
BENCHMARK(BM_plancher_une_reecriture)->Unit(benchmark::kMillisecond);

// The floors of a transfer: its two entries with their headers written in place in the two
// accounts, each synced (two syncs); and with them each copy of its journal (884 bytes) written
// and synced beside its account, one fsync per file written (four).
void plancher_virement(benchmark::State& state, bool copies) {
    Dossier_banc dossier;
    ecrit_compte_plein(FICHES_PLEIN - 300);
    const std::string octets = contenu(NOM_COMPTE_PLEIN);
    ecrit_synchronise("compte\\AUTRE.cpt", octets);
    const std::string copie(884, 'j');
    const std::string fiche(sizeof(Fiche), 'f');
    const long fin = static_cast<long>(octets.size());
    for (auto _ : state)
        for (const char* compte : {NOM_COMPTE_PLEIN, "compte\\AUTRE.cpt"}) {
            if (copies) ecrit_synchronise((std::string(compte) + ".jnd").c_str(), copie);
            std::FILE* f = ouvre_fichier(compte, "r+b");
            std::fseek(f, fin, SEEK_SET);
            ecrit_octets(f, fiche.data(), fiche.size());
            std::fseek(f, 0, SEEK_SET);
            ecrit_octets(f, octets.data(), 93);
            synchronise_fichier(f);
            ferme_fichier(f);
        }
}

void BM_plancher_virement_comptes(benchmark::State& state) {
    plancher_virement(state, false);
}
BENCHMARK(BM_plancher_virement_comptes)->Unit(benchmark::kMicrosecond);

void BM_plancher_virement_fichiers(benchmark::State& state) {
    plancher_virement(state, true);
}
BENCHMARK(BM_plancher_virement_fichiers)->Unit(benchmark::kMicrosecond);

// One entry of the full account marked in place, with (`ligne`) or without the statement
// line's ".rap" line in the same commit, as F5 and MARQUAGE commit them; the entries marked are
// the last 300, which the generator leaves uncleared.
void marquages(benchmark::State& state, bool ligne) {
    Dossier_banc dossier;
    ctxt contexte = ecrit_compte_plein();
    const std::string octets = contenu(NOM_COMPTE_PLEIN);
    const ctxt depart = contexte;
    int numero = FICHES_PLEIN - 299;
    long long ecrits = 0;
    bool juste = true;
    for (auto _ : state) {
        if (numero > FICHES_PLEIN) {
            state.PauseTiming();
            remplace_fichier(NOM_COMPTE_PLEIN, octets.data(), octets.size());
            std::remove("compte/PLEIN.rap");
            contexte = depart;
            numero = FICHES_PLEIN - 299;
            state.ResumeTiming();
        }
        Fiche fiche;
        Lecture_ligne(NOM_COMPTE_PLEIN, numero, fiche);
        fiche.Date_Marquage = fiche.Date_Op;
        const Ajout_compagnon rap{FICHIER_RAPPROCHEMENTS,
                                  "F BANC" + std::to_string(numero) + "\r\n"};
        const long long avant = octets_ecrits();
        juste = juste && Marque_fiche(&contexte, numero, fiche, ligne ? &rap : nullptr) == 0;
        ecrits += octets_ecrits() - avant;
        ++numero;
    }
    state.counters["octets"] =
        benchmark::Counter(static_cast<double>(ecrits), benchmark::Counter::kAvgIterations);
    if (!juste) state.SkipWithError("a marking was not recorded");
}

void BM_ligne_f5(benchmark::State& state) {
    marquages(state, true);
}
BENCHMARK(BM_ligne_f5)->Unit(benchmark::kMicrosecond);

void BM_marquage(benchmark::State& state) {
    marquages(state, false);
}
BENCHMARK(BM_marquage)->Unit(benchmark::kMicrosecond);

// A transfer between two full accounts (entries appended past the last one in each), in one
// journal beside each.
void BM_virement(benchmark::State& state) {
    Dossier_banc dossier;
    ctxt debit = ecrit_compte_plein(FICHES_PLEIN - 300);
    const std::string octets = contenu(NOM_COMPTE_PLEIN);
    std::FILE* f = ouvre_fichier("compte\\AUTRE.cpt", "wb");
    ecrit_octets(f, octets.data(), octets.size());
    ferme_fichier(f);
    ctxt credit = debit;
    std::snprintf(credit.nom_fichier, sizeof credit.nom_fichier, "compte\\AUTRE.cpt");
    const ctxt debit_depart = debit;
    const ctxt credit_depart = credit;
    Fiche fiche{};
    fiche.Date_Op = TDate(31, 12, 2099);
    fiche.mode_paiement.type = TYPE_VIR;
    std::snprintf(fiche.libelle, sizeof fiche.libelle, "VIREMENT");
    std::snprintf(fiche.code, sizeof fiche.code, "C000     ");
    fiche.Date_Marquage = TDate(1, 1, 1970);
    int faits = 0;
    long long ecrits = 0;
    bool juste = true;
    std::vector<std::string> journal;
    for (auto _ : state) {
        if (++faits == 300) {
            state.PauseTiming();
            remplace_fichier(NOM_COMPTE_PLEIN, octets.data(), octets.size());
            remplace_fichier("compte\\AUTRE.cpt", octets.data(), octets.size());
            debit = debit_depart;
            credit = credit_depart;
            faits = 0;
            state.ResumeTiming();
        }
        const long long avant = octets_ecrits();
        journal_fichiers(&journal);
        juste = juste &&
                Enregistre_virement(debit, credit, fiche, TMontant(1, 0)) == Issue_virement::fait;
        journal_fichiers(nullptr);
        ecrits += octets_ecrits() - avant;
    }
    state.counters["octets"] =
        benchmark::Counter(static_cast<double>(ecrits), benchmark::Counter::kAvgIterations);
    state.counters["syncs"] = syncs(journal);
    if (!juste) state.SkipWithError("a transfer was not recorded");
}
BENCHMARK(BM_virement)->Unit(benchmark::kMicrosecond);

// A deletion from the full account alone (a whole replacement), beside the floor of one
// rewrite; the account put back between two, untimed.
void BM_suppression(benchmark::State& state) {
    Dossier_banc dossier;
    const ctxt depart = ecrit_compte_plein();
    const std::string octets = contenu(NOM_COMPTE_PLEIN);
    bool juste = true;
    long long ecrits = 0;
    std::vector<std::string> journal;
    for (auto _ : state) {
        state.PauseTiming();
        remplace_fichier(NOM_COMPTE_PLEIN, octets.data(), octets.size());
        ctxt contexte = depart;
        state.ResumeTiming();
        const long long avant = octets_ecrits();
        journal_fichiers(&journal);
        juste = juste && Supprime_fiche(contexte, 100) == 0;
        journal_fichiers(nullptr);
        ecrits += octets_ecrits() - avant;
    }
    state.counters["octets"] =
        benchmark::Counter(static_cast<double>(ecrits), benchmark::Counter::kAvgIterations);
    state.counters["syncs"] = syncs(journal);
    if (!juste) state.SkipWithError("the deletion was not recorded");
}
BENCHMARK(BM_suppression)->Unit(benchmark::kMillisecond);

// A deletion from the full account (a whole replacement), then F4 putting it back.
void BM_suppression_et_f4(benchmark::State& state) {
    Dossier_banc dossier;
    const ctxt depart = ecrit_compte_plein();
    const std::string octets = contenu(NOM_COMPTE_PLEIN);
    ConsoleVirtuelle console;
    bool juste = true;
    long long ecrits = 0;
    for (auto _ : state) {
        state.PauseTiming();
        remplace_fichier(NOM_COMPTE_PLEIN, octets.data(), octets.size());
        annulation_nouvelle_execution();
        annulation_ouverture(NOM_COMPTE_PLEIN);
        ctxt contexte = depart;
        state.ResumeTiming();
        const long long avant = octets_ecrits();
        {
            const Changement changement("SUPPRESSION");
            juste = juste && Supprime_fiche(contexte, 100) == 0;
        }
        console.tape("O\r");
        annulation(&contexte);
        ecrits += octets_ecrits() - avant;
        state.PauseTiming();
        juste = juste && contenu(NOM_COMPTE_PLEIN) == octets;
        state.ResumeTiming();
    }
    annulation_oublie();
    state.counters["octets"] =
        benchmark::Counter(static_cast<double>(ecrits), benchmark::Counter::kAvgIterations);
    if (!juste) state.SkipWithError("the deletion was not put back");
}
BENCHMARK(BM_suppression_et_f4)->Unit(benchmark::kMillisecond);

} // namespace
