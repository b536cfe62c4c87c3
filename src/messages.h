// The texts that several screens and modules write, each in one place.
#pragma once

#include "cp437.h"

inline constexpr const char* IMPRESSION_TERMINEE = CP437("Impression terminée");
inline constexpr const char* ERREUR_ECRITURE_FICHIER = CP437("Erreur écriture fichier\n");
inline constexpr const char* AUCUNE_DONNEE_TROUVEE = CP437("Aucune donnée trouvée");
inline constexpr const char* RELEVES_DE_PLUSIEURS_COMPTES =
    CP437("Ce fichier contient les relevés de plusieurs comptes : un seul à la fois");
// The prompt arrow of the field editors.
inline constexpr const char* FLECHE_SAISIE = CP437("══> ");

// A printf format (%i: the longest name), kept in UTF-8 so that its uses are checked:
// cprintf(CP437(NOM_FICHIER_TROP_LONG), LONG_NOM).
inline constexpr char NOM_FICHIER_TROP_LONG[] =
    "Nom de fichier trop long (%i caractères au plus, dossier et extension compris)";
