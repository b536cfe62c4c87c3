// Speed of the reconciliation's file work: the entries one statement line may be, looked for
// in a full account, and the reading of a statement of 30 to 100,000 lines, with the memory
// that reading takes.
#include "compte_plein.h"
#include "rapprochement.h"
#include "releve.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Dossier = Dossier_banc;

// A full account: 32766 card payments of 12.50, one a day from 1 January 1990.
ctxt compte_plein() {
    ctxt contexte{};
    std::snprintf(contexte.nom_fichier, sizeof contexte.nom_fichier, "bench.cpt");
    contexte.suivant = 32767;
    std::string octets(reinterpret_cast<const char*>(&contexte), 93);
    for (int i = 1; i < contexte.suivant; ++i) {
        Fiche fiche{};
        const std::uint32_t jour = TDate(1, 1, 1990).Julian() + static_cast<std::uint32_t>(i);
        std::memcpy(static_cast<void*>(&fiche.Date_Op), &jour, sizeof jour);
        fiche.mode_paiement = Mode_Paiement{0, TYPE_CB};
        std::snprintf(fiche.libelle, sizeof fiche.libelle, "CB MAGASIN %d", i);
        fiche.montant = TMontant(-12, -50);
        std::snprintf(fiche.code, sizeof fiche.code, "ALIM     ");
        fiche.Date_Marquage = TDate(1, 1, 1970);
        octets.append(reinterpret_cast<const char*>(&fiche), sizeof fiche);
    }
    std::FILE* f = std::fopen("bench.cpt", "wb");
    std::fwrite(octets.data(), 1, octets.size(), f);
    std::fclose(f);
    return contexte;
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
        std::string ofx = "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\n"
                          "ENCODING:USASCII\r\nCHARSET:1252\r\nCOMPRESSION:NONE\r\n"
                          "OLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n<OFX><SIGNONMSGSRSV1><SONRS>"
                          "<STATUS><CODE>0<SEVERITY>INFO</STATUS><DTSERVER>20261220<LANGUAGE>FRA"
                          "</SONRS></SIGNONMSGSRSV1><BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STATUS>"
                          "<CODE>0<SEVERITY>INFO</STATUS><STMTRS><CURDEF>EUR<BANKACCTFROM>"
                          "<BANKID>1<BRANCHID>1<ACCTID>1<ACCTTYPE>CHECKING</BANKACCTFROM>"
                          "<BANKTRANLIST><DTSTART>20260101<DTEND>20261231\r\n";
        for (int i = 0; i < state.range(0); ++i) {
            char ligne[200];
            std::snprintf(ligne, sizeof ligne,
                          "<STMTTRN>\r\n<TRNTYPE>POS\r\n<DTPOSTED>2026%02d%02d\r\n"
                          "<TRNAMT>-%d.%02d\r\n<FITID>T%d\r\n<NAME>CB MAGASIN %d\r\n"
                          "</STMTTRN>\r\n",
                          i % 12 + 1, i % 28 + 1, i, i % 99 + 1, i, i);
            ofx += ligne;
        }
        ofx += "</BANKTRANLIST><LEDGERBAL><BALAMT>0.00<DTASOF>20261231</LEDGERBAL></STMTRS>"
               "</STMTTRNRS></BANKMSGSRSV1></OFX>\r\n";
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

} // namespace
