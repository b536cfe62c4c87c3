// The OFX statement reader on any bytes: a statement read has only dates of the years the date
// entry accepts, amounts in normal form, labels without control characters, and each line left
// named by its place with a reason that fits its screen line; a file refused has a message
// that fits a screen line.
#include "fct_base.h"
#include "releve.h"
#include "type_def.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string octets(reinterpret_cast<const char*>(data), size);
    Releve releve;
    std::string erreur;
    if (lit_releve_ofx(octets, releve, erreur) != 0) {
        if (erreur.empty() || erreur.size() > 80) std::abort();
        return 0;
    }
    for (const Ligne_releve& ligne : releve.lignes) {
        if (!ligne.Date_Op.IsValid() || ligne.Date_Op.Year() < ANNEE_MIN_SAISIE ||
            ligne.Date_Op.Year() > ANNEE_MAX_SAISIE)
            std::abort();
        const TMontant& m = ligne.montant;
        if (m.Valid != 1 || m.Centimes > 99 || m.Centimes < -99) std::abort();
        if ((m.Francs > 0 && m.Centimes < 0) || (m.Francs < 0 && m.Centimes > 0)) std::abort();
        for (char c : libelle_de(releve, ligne))
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) std::abort();
        if (libelle_de(releve, ligne).size() > 64) std::abort();
        if (ligne.type < TYPE_CHEQUE || ligne.type > TYPE_AUTRE) std::abort();
        if (ligne.numero_chq != 0 && ligne.type != TYPE_CHEQUE) std::abort();
    }
    // "ligne N : why" on one screen line; the places grow in file order.
    int precedent = 0;
    for (const Ligne_refusee& r : releve.refusees) {
        if (r.rang <= precedent || r.raison.empty() || r.raison.size() > 60) std::abort();
        precedent = r.rang;
    }
    if (releve.solde_donne && releve.solde_final.Valid != 1) std::abort();
    // One line of the file at most per transaction tag.
    if (releve.lignes.size() + releve.refusees.size() > size / 9) std::abort();
    return 0;
}
