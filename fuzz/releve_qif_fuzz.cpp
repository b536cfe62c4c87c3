// The QIF statement reader and the statement amount parser on any bytes: a statement read
// has only real dates of the years the date entry accepts, amounts in normal form and labels
// without control characters; a file refused has a message that fits a screen line; an amount
// read prints and reads back the same.
#include "fct_base.h"
#include "releve.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

void verifie_montant(const TMontant& m) {
    if (m.Centimes > 99 || m.Centimes < -99) std::abort();
    if ((m.Francs > 0 && m.Centimes < 0) || (m.Francs < 0 && m.Centimes > 0)) std::abort();
    if (m.Valid != 1) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string octets(reinterpret_cast<const char*>(data), size);
    Releve releve;
    std::string erreur;
    if (lit_releve_qif(octets, releve, erreur) == 0) {
        for (const Ligne_releve& ligne : releve.lignes) {
            if (!ligne.Date_Op.IsValid() || ligne.Date_Op.Year() < ANNEE_MIN_SAISIE ||
                ligne.Date_Op.Year() > ANNEE_MAX_SAISIE)
                std::abort();
            verifie_montant(ligne.montant);
            for (char c : libelle_de(releve, ligne))
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) std::abort();
            if (libelle_de(releve, ligne).size() > 64) std::abort();
        }
    } else if (erreur.empty() || erreur.size() > 80) {
        std::abort();
    }

    for (bool milliers : {false, true}) {
        TMontant m;
        if (!lit_montant_releve(octets, milliers, m)) continue;
        verifie_montant(m);
        std::ostringstream texte;
        texte << m;
        TMontant relu;
        if (!lit_montant_releve(texte.str(), false, relu) || !(relu == m)) std::abort();
    }
    return 0;
}
