// The CSV statement reader on any bytes, the layouts file being what follows a first zero byte:
// a statement read has only real dates of the years the date entry accepts, amounts in normal
// form and labels without control characters, each line left has its place and why; a header
// whose columns are not told gives its columns; a file refused has a message that fits a
// screen line.
#include "fct_base.h"
#include "releve.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string entree(reinterpret_cast<const char*>(data), size);
    const std::size_t zero = entree.find('\0');
    const std::string octets = entree.substr(0, zero);
    const std::string dispositions = zero == std::string::npos ? "" : entree.substr(zero + 1);
    Releve releve;
    std::string erreur;
    const int lu = lit_releve_csv(octets, releve, erreur, dispositions);
    if (lu == 0) {
        for (const Ligne_releve& ligne : releve.lignes) {
            if (!ligne.Date_Op.IsValid() || ligne.Date_Op.Year() < ANNEE_MIN_SAISIE ||
                ligne.Date_Op.Year() > ANNEE_MAX_SAISIE)
                std::abort();
            const TMontant& m = ligne.montant;
            if (m.Valid != 1 || m.Centimes > 99 || m.Centimes < -99 ||
                (m.Francs > 0 && m.Centimes < 0) || (m.Francs < 0 && m.Centimes > 0))
                std::abort();
            for (char c : libelle_de(releve, ligne))
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) std::abort();
            if (libelle_de(releve, ligne).size() > 64 || !fitid_de(releve, ligne).empty())
                std::abort();
        }
        for (const Ligne_refusee& refusee : releve.refusees)
            if (refusee.rang < 2 || refusee.raison.empty()) std::abort();
    } else if (lu == -2) {
        if (releve.colonnes.size() < 2 || releve.entete.find('\n') != std::string::npos ||
            !releve.lignes.empty())
            std::abort();
    } else if (lu != -1 || erreur.empty() || erreur.size() > 80) {
        std::abort();
    }
    return 0;
}
