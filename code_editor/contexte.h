// The context record of code_editor (66 bytes, never stored): of its fields only
// nom_fich_code and nb_code are used.
#pragma once

#include <cstdint>

constexpr int LONG_NOM_CONTEXTE = 19;

#pragma pack(push, 1)
struct ctxt {
    std::int16_t suivant;
    std::int16_t rang_max;
    std::int16_t nb_code;
    char nom_fichier[LONG_NOM_CONTEXTE + 1];
    char nom_fich_code[LONG_NOM_CONTEXTE + 1];
    std::int32_t solde_banque;
    std::int32_t solde_reel;
    std::int16_t mois_sys;
    std::int16_t jour_sys;
    std::int16_t annee_sys;
    std::int16_t again;
    std::int32_t num_chq;
};
#pragma pack(pop)
typedef ctxt* pctxt;

static_assert(sizeof(ctxt) == 66, "ctxt layout");
