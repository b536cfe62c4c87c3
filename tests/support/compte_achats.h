// A small account file of card purchases, as several tests plant it whole: its bytes, to write
// where the test needs them.
#pragma once

#include "fct_base.h"
#include "type_def.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace compte_achats {

// Account `numero` opened on 1 December 2026 with 500.00 on both balances, then `fiches` card
// debits of 10.00 ("ACHAT 1" on the 1st, "ACHAT 2" on the 2nd, ...), code 601, none marked.
inline std::string octets(const char* numero, int fiches) {
    ctxt entete{};
    std::snprintf(entete.numero_compte, sizeof entete.numero_compte, "%s", numero);
    entete.date_creation = TDate(1, 12, 2026);
    entete.suivant = static_cast<std::int16_t>(fiches + 1);
    entete.solde_banque_init = TMontant(500, 0);
    entete.solde_reel_init = TMontant(500, 0);
    entete.solde_banque = entete.solde_banque_init;
    entete.solde_reel = TMontant(500 - 10 * fiches, 0);
    entete.date_sys = TDate(20, 12, 2026);
    entete.date_utilisation = TDate(20, 12, 2026);
    std::string octets(reinterpret_cast<const char*>(&entete), 93);
    for (int i = 1; i <= fiches; ++i) {
        Fiche fiche{};
        fiche.Date_Op = TDate(static_cast<unsigned>(i), 12, 2026);
        fiche.mode_paiement = Mode_Paiement{0, TYPE_CB};
        std::snprintf(fiche.libelle, sizeof fiche.libelle, "ACHAT %d", i);
        fiche.montant = TMontant(-10, 0);
        std::memcpy(fiche.code, "601      ", sizeof fiche.code);
        fiche.Date_Marquage = date_non_marquee();
        octets.append(reinterpret_cast<const char*>(&fiche), sizeof fiche);
    }
    return octets;
}

} // namespace compte_achats
