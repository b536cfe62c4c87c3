// Speed of the reconciliation's file work: the entries one statement line may be, looked for
// in a full account, the reading of a statement of 30 to 100,000 lines, with the memory that
// reading takes, and a statement of 100,000 lines in OFX, QIF or CSV read and matched against
// the full account beside its floor, one read of the statement's bytes, and beside two bounds
// of that work: the statement's line ends found, the account read into one array.
#include "compte_plein.h"
#include "console.h"
#include "fct_base.h"
#include "fichiers.h"
#include "part1.h"
#include "rapprochement.h"
#include "releve.h"
#include "virtual_console.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <malloc.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Dossier = Dossier_banc;

// An OFX statement around its transactions.
const char DEBUT_OFX[] = "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\n"
                         "ENCODING:USASCII\r\nCHARSET:1252\r\nCOMPRESSION:NONE\r\n"
                         "OLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n<OFX><SIGNONMSGSRSV1><SONRS>"
                         "<STATUS><CODE>0<SEVERITY>INFO</STATUS><DTSERVER>20261220<LANGUAGE>FRA"
                         "</SONRS></SIGNONMSGSRSV1><BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STATUS>"
                         "<CODE>0<SEVERITY>INFO</STATUS><STMTRS><CURDEF>EUR<BANKACCTFROM>"
                         "<BANKID>1<BRANCHID>1<ACCTID>1<ACCTTYPE>CHECKING</BANKACCTFROM>"
                         "<BANKTRANLIST><DTSTART>19900101<DTEND>20261231\r\n";
const char FIN_OFX[] = "</BANKTRANLIST><LEDGERBAL><BALAMT>0.00<DTASOF>20261231</LEDGERBAL></STMTRS>"
                       "</STMTTRNRS></BANKMSGSRSV1></OFX>\r\n";

// The full account of card payments of 12.50, one a day.
ctxt compte_plein() {
    return ecrit_compte_plein(FICHES_PLEIN, paiement_du_jour);
}

// One statement line against the full account: an amount no entry has (the whole file read,
// nothing kept), and one every entry has (the entries of 21 days kept and sorted).
void BM_candidats_compte_plein(benchmark::State& state) {
    Dossier dossier;
    const ctxt contexte = compte_plein();
    Ligne_releve ligne{};
    ligne.Date_Op = TDate(15, 6, 2050);
    ligne.montant = state.range(0) == 0 ? TMontant(-99, -99) : TMontant(-12, -50);
    for (auto _ : state)
        benchmark::DoNotOptimize(candidats(contexte, ligne));
}
BENCHMARK(BM_candidats_compte_plein)->Arg(0)->Arg(1);

// An OFX statement of `range` lines, one tag a line as banks write them, read whole. The
// counters give the peak memory of a process that reads it once, and what the read added to
// the process (KiB).
void BM_lit_releve_ofx(benchmark::State& state) {
    Dossier dossier;
    {
        std::string ofx = DEBUT_OFX;
        for (int i = 0; i < state.range(0); ++i) {
            char ligne[200];
            std::snprintf(ligne, sizeof ligne,
                          "<STMTTRN>\r\n<TRNTYPE>POS\r\n<DTPOSTED>2026%02d%02d\r\n"
                          "<TRNAMT>-%d.%02d\r\n<FITID>T%d\r\n<NAME>CB MAGASIN %d\r\n"
                          "</STMTTRN>\r\n",
                          i % 12 + 1, i % 28 + 1, i, i % 99 + 1, i, i);
            ofx += ligne;
        }
        ofx += FIN_OFX;
        std::FILE* f = std::fopen("releve.ofx", "wb");
        std::fwrite(ofx.data(), 1, ofx.size(), f);
        std::fclose(f);
    }
    Releve releve;
    std::string erreur;
    for (auto _ : state) {
        if (lit_releve("releve.ofx", releve, erreur) != 0) state.SkipWithError(erreur.c_str());
        benchmark::DoNotOptimize(releve.lignes.data());
    }
    releve = Releve{};

    // One read in a child of its own: its peak, and its peak less what it started with.
    const pid_t enfant = fork();
    if (enfant == 0) {
        rusage avant{};
        getrusage(RUSAGE_SELF, &avant);
        Releve lu;
        std::string message;
        const int cr = lit_releve("releve.ofx", lu, message);
        rusage apres{};
        getrusage(RUSAGE_SELF, &apres);
        // The growth is passed back in the exit status, in MiB.
        _exit(cr != 0 ? 255
                      : static_cast<int>(
                            std::min<long>((apres.ru_maxrss - avant.ru_maxrss) / 1024, 254)));
    }
    int statut = 0;
    rusage usage{};
    if (enfant > 0 && wait4(enfant, &statut, 0, &usage) == enfant && WIFEXITED(statut) &&
        WEXITSTATUS(statut) != 255) {
        state.counters["pic_Kio"] = static_cast<double>(usage.ru_maxrss);
        state.counters["ajout_Mio"] = WEXITSTATUS(statut);
    }
}
BENCHMARK(BM_lit_releve_ofx)
    ->Arg(30)
    ->Arg(500)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

// F5 on the full account with a statement of `range` card payments of 12.50, the last days of
// the account, every line accepted on the entry proposed first: each line marks one entry
// (one replacement of the account) and is remembered (one append to the companion file). The
// time is that of the whole walk; "ms_par_ligne" divides it by the lines. Run with TMPDIR on a
// memory file system for the time beside the syncs.
void BM_F5_compte_plein_tout_accepte(benchmark::State& state) {
    const int lignes = static_cast<int>(state.range(0));
    Dossier dossier;
    std::string ofx = DEBUT_OFX;
    for (int i = 0; i < lignes; ++i) {
        // The date of entry FICHES_PLEIN - lignes + i + 1 of compte_plein().
        const TDate jour = paiement_du_jour(FICHES_PLEIN - lignes + i + 1, FICHES_PLEIN).Date_Op;
        char ligne[160];
        std::snprintf(ligne, sizeof ligne,
                      "<STMTTRN><TRNTYPE>POS<DTPOSTED>%04u%02u%02u<TRNAMT>-12.50<FITID>T%d"
                      "<NAME>CB MAGASIN %d</STMTTRN>\r\n",
                      jour.Year(), jour.Month(), jour.DayOfMonth(), i, i);
        ofx += ligne;
    }
    ofx += FIN_OFX;
    std::FILE* f = std::fopen("releve.ofx", "wb");
    std::fwrite(ofx.data(), 1, ofx.size(), f);
    std::fclose(f);
    for (auto _ : state) {
        state.PauseTiming();
        ctxt contexte = compte_plein();
        std::remove("compte/PLEIN.rap");
        ConsoleVirtuelle console;
        console.touche(key::ctrl_del).tape("releve.ofx").touche(key::enter);
        console.touche(key::enter, lignes);
        state.ResumeTiming();
        try {
            rapprochement(&contexte);
        } catch (const FinDuScript&) {
            state.SkipWithError(("the walk asked more: " + console.capture()).c_str());
            break;
        }
        state.PauseTiming();
        if (console.touches_restantes() != 0 ||
            console.ligne_nette(17).find("Rapproch\x82"
                                         "es : " +
                                         std::to_string(lignes)) != 0)
            state.SkipWithError("the walk did not accept every line");
        state.ResumeTiming();
    }
    state.counters["ms_par_ligne"] = benchmark::Counter(
        static_cast<double>(lignes) * 1e-3,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_F5_compte_plein_tout_accepte)
    ->Arg(500)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

enum Format { OFX, QIF, CSV };
const char* const NOMS_FORMAT[] = {"releve.ofx", "releve.qif", "releve.csv"};

// A statement of `lignes` lines in `format` against the full account of card payments of 12.50
// one a day: one line in ten is such a payment on its day, the others amounts no entry has.
// Returns its size in bytes.
std::size_t ecrit_releve(Format format, int lignes) {
    std::string texte = format == OFX   ? DEBUT_OFX
                        : format == QIF ? "!Type:Bank\r\n"
                                        : "Date;Libell\xe9;D\xe9"
                                          "bit;Cr\xe9"
                                          "dit\r\n";
    for (int i = 0; i < lignes; ++i) {
        const TDate jour = paiement_du_jour(i % FICHES_PLEIN + 1, FICHES_PLEIN).Date_Op;
        const int francs = i % 10 == 0 ? 12 : 1000 + i;
        const int centimes = i % 10 == 0 ? 50 : i % 99;
        char ligne[200];
        if (format == OFX)
            std::snprintf(ligne, sizeof ligne,
                          "<STMTTRN>\r\n<TRNTYPE>POS\r\n<DTPOSTED>%04u%02u%02u\r\n"
                          "<TRNAMT>-%d.%02d\r\n<FITID>T%d\r\n<NAME>CB MAGASIN %d\r\n"
                          "</STMTTRN>\r\n",
                          jour.Year(), jour.Month(), jour.DayOfMonth(), francs, centimes, i, i);
        else if (format == QIF)
            std::snprintf(ligne, sizeof ligne,
                          "D%02u/%02u/%04u\r\nT-%d,%02d\r\nPCB MAGASIN %d\r\n^\r\n",
                          jour.DayOfMonth(), jour.Month(), jour.Year(), francs, centimes, i);
        else
            std::snprintf(ligne, sizeof ligne, "%02u/%02u/%04u;CB MAGASIN %d;%d,%02d;\r\n",
                          jour.DayOfMonth(), jour.Month(), jour.Year(), i, francs, centimes);
        texte += ligne;
    }
    if (format == OFX) texte += FIN_OFX;
    std::FILE* f = std::fopen(NOMS_FORMAT[format], "wb");
    std::fwrite(texte.data(), 1, texte.size(), f);
    std::fclose(f);
    return texte.size();
}

// The floor: the statement's bytes read once into memory of their own.
void BM_releve_100000_octets_lus(benchmark::State& state) {
    Dossier dossier;
    const Format format = static_cast<Format>(state.range(0));
    const std::size_t taille = ecrit_releve(format, 100000);
    for (auto _ : state) {
        std::string octets;
        if (!lit_fichier(NOMS_FORMAT[format], octets, TAILLE_MAX_RELEVE))
            state.SkipWithError("not read");
        benchmark::DoNotOptimize(octets.data());
    }
    state.counters["taille_Kio"] = static_cast<double>(taille) / 1024;
}
BENCHMARK(BM_releve_100000_octets_lus)->Arg(OFX)->Arg(QIF)->Arg(CSV)->Unit(benchmark::kMillisecond);

// The statement read only, without its keys or its matches: the reader's share of the whole.
void BM_releve_100000_lu_seul(benchmark::State& state) {
    Dossier dossier;
    const Format format = static_cast<Format>(state.range(0));
    ecrit_releve(format, 100000);
    for (auto _ : state) {
        Releve releve;
        std::string erreur;
        if (lit_releve(NOMS_FORMAT[format], releve, erreur) != 0) state.SkipWithError("not read");
        benchmark::DoNotOptimize(releve.lignes.data());
    }
}
BENCHMARK(BM_releve_100000_lu_seul)->Arg(OFX)->Arg(QIF)->Arg(CSV)->Unit(benchmark::kMillisecond);

// Two bounds of the reading and matching, beside their floor: every line end of the statement
// found once in its bytes already in memory ("lignes": the lines of the file), and the full
// account read whole into one array.
void BM_releve_100000_fins_de_ligne(benchmark::State& state) {
    Dossier dossier;
    const Format format = static_cast<Format>(state.range(0));
    ecrit_releve(format, 100000);
    std::string octets;
    if (!lit_fichier(NOMS_FORMAT[format], octets, TAILLE_MAX_RELEVE))
        state.SkipWithError("not read");
    std::size_t lignes = 0;
    for (auto _ : state) {
        lignes = 0;
        for (const char* p = octets.data();
             const void* fin =
                 std::memchr(p, '\n', static_cast<std::size_t>(octets.data() + octets.size() - p));
             p = static_cast<const char*>(fin) + 1)
            ++lignes;
        benchmark::DoNotOptimize(lignes);
    }
    state.counters["lignes"] = static_cast<double>(lignes);
}
BENCHMARK(BM_releve_100000_fins_de_ligne)
    ->Arg(OFX)
    ->Arg(QIF)
    ->Arg(CSV)
    ->Unit(benchmark::kMillisecond);

void BM_compte_plein_lu_en_un_tableau(benchmark::State& state) {
    Dossier dossier;
    const ctxt contexte = compte_plein();
    const int nombre = contexte.suivant - 1;
    for (auto _ : state) {
        std::vector<Fiche> fiches(static_cast<std::size_t>(nombre), Fiche{});
        if (Lecture_bloc(contexte.nom_fichier, 1, nombre, fiches.data()) != nombre)
            state.SkipWithError("not read");
        benchmark::DoNotOptimize(fiches.data());
    }
}
BENCHMARK(BM_compte_plein_lu_en_un_tableau)->Unit(benchmark::kMillisecond);

// The heap in use: its arena and its blocks of their own, so that a large block counts too.
std::size_t tas_utilise() {
    const struct mallinfo2 tas = mallinfo2();
    return tas.uordblks + tas.hblkhd;
}

// The statement read, its lines' keys made and every line matched against the full account
// (read whole), as F5 does before its first question. The counters: the statement's size, the
// memory the heap holds once it is matched, the statement, its keys and the matches alive
// (KiB), and both beside their floors: "fois_plancher", the time over the fastest of a few
// reads of the statement's bytes into memory of their own, and "fois_taille", that memory over
// the statement's size.
void BM_releve_100000_lu_et_apparie(benchmark::State& state) {
    Dossier dossier;
    const Format format = static_cast<Format>(state.range(0));
    const ctxt contexte = compte_plein();
    const std::size_t taille = ecrit_releve(format, 100000);
    const auto lit_et_apparie = [&contexte, format](std::size_t* tenu) {
        const std::size_t avant = tas_utilise();
        Releve releve;
        std::string erreur;
        if (lit_releve(NOMS_FORMAT[format], releve, erreur) != 0) return false;
        const Cles_lignes cles(releve);
        Correspondances correspondances;
        if (!correspondances.lit(contexte, releve)) return false;
        benchmark::DoNotOptimize(&cles);
        if (tenu != nullptr) *tenu = tas_utilise() - avant;
        return releve.lignes.size() == 100000 && !correspondances.libres(0).empty();
    };
    using Horloge = std::chrono::steady_clock;
    double plancher = 0;
    for (int i = 0; i < 20; ++i) {
        const Horloge::time_point debut = Horloge::now();
        std::string octets;
        if (!lit_fichier(NOMS_FORMAT[format], octets, TAILLE_MAX_RELEVE))
            state.SkipWithError("not read");
        benchmark::DoNotOptimize(octets.data());
        const double duree = std::chrono::duration<double>(Horloge::now() - debut).count();
        plancher = i == 0 ? duree : std::min(plancher, duree);
    }
    double total = 0;
    for (auto _ : state) {
        const Horloge::time_point debut = Horloge::now();
        if (!lit_et_apparie(nullptr)) state.SkipWithError("not read or not matched");
        total += std::chrono::duration<double>(Horloge::now() - debut).count();
    }
    std::size_t tenu = 0;
    if (lit_et_apparie(&tenu)) {
        state.counters["tenu_Kio"] = static_cast<double>(tenu) / 1024;
        state.counters["fois_taille"] = static_cast<double>(tenu) / static_cast<double>(taille);
    }
    state.counters["taille_Kio"] = static_cast<double>(taille) / 1024;
    state.counters["plancher_ms"] = plancher * 1e3;
    state.counters["fois_plancher"] = total / static_cast<double>(state.iterations()) / plancher;
}
BENCHMARK(BM_releve_100000_lu_et_apparie)
    ->Arg(OFX)
    ->Arg(QIF)
    ->Arg(CSV)
    ->Unit(benchmark::kMillisecond);

} // namespace
