// The reader of a companion file of handled statement lines on any file: it always reads it,
// and a line written after whatever the file holds (a line cut short by a stop included, once
// ended as the next write ends it) reads back with the entry it names, then done.
#include "fichier_fuzz.h"
#include "rapprochement.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

const char CLE[] = "F FUZZ";

void lit_ou_arrete(const std::string& octets, Lignes_traitees& traitees) {
    const Fichier_fuzz fichier(reinterpret_cast<const std::uint8_t*>(octets.data()), octets.size());
    if (!traitees.lit(fichier.nom())) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string octets(reinterpret_cast<const char*>(data), size);
    Lignes_traitees traitees;
    lit_ou_arrete(octets, traitees);

    // As Lignes_traitees::ajoute ends a cut line before its own.
    if (!octets.empty() && octets.back() != '\n') octets += "\r\n";
    octets += std::string(CLE) + "\t2461376 2461377\r\n";
    lit_ou_arrete(octets, traitees);
    const Fiche_traitee* fiche = traitees.fiche(CLE);
    if (!traitees.contient(CLE) || fiche == nullptr || fiche->jour_op != 2461376 ||
        fiche->jour_marquage != 2461377 || traitees.confirmee(CLE))
        std::abort();

    lit_ou_arrete(octets + CLE + "\r\n", traitees);
    if (!traitees.confirmee(CLE) || traitees.fiche(CLE) == nullptr) std::abort();
    // Cut short, the line that says it done is no line.
    lit_ou_arrete(octets + CLE, traitees);
    if (traitees.confirmee(CLE)) std::abort();
    return 0;
}
