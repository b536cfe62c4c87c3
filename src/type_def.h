// The records the account operations share, byte-packed and little-endian: the same bytes
// in memory and in the account file.
//
//   Mode_Paiement  5 bytes   0 numero_chq (long)   4 type (0x80 + payment type index)
//   Fiche         60 bytes   0 Date_Op   4 mode_paiement   9 libelle[30]   39 montant
//                            46 code[10]   56 Date_Marquage
//   ctxt         340 bytes   stored header, bytes 0..92:
//                            0 numero_compte[13]   13 date_creation   17 suivant
//                            19 rang_max   21 solde_banque   28 solde_reel
//                            35 solde_banque_init   42 solde_reel_init   49 date_sys
//                            53 num_chq   57 date_utilisation   61 nb_op_auto
//                            63 Supplement[30]
//                            in memory only, from byte 93:
//                            93 nb_code   95 again   97 nom_fichier[81]
//                            178 nom_fich_code[81]   259 Nom_auto[81]
#pragma once

#include "fichier_codes.h"
#include "montant.h"
#include "tdate.h"

#include <cstddef>
#include <cstdint>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "records are stored little-endian");

// Payment types: the stored type byte is TYPE_CHEQUE + the index in the payment menu.
constexpr unsigned char TYPE_CHEQUE = 0x80;
constexpr unsigned char TYPE_CB = 0x81;
constexpr unsigned char TYPE_PREL = 0x82;
constexpr unsigned char TYPE_VIR = 0x83;
constexpr unsigned char TYPE_TIP = 0x84;
constexpr unsigned char TYPE_AUTRE = 0x85;

// Longest texts of the stored fields, without their terminator.
constexpr int LONG_NUMERO_COMPTE = 12;
constexpr int LONG_LIBELLE = 29;
// LONG_CODE: fichier_codes.h.
constexpr int LONG_NOM = 80;

// Entries an account holds at most: suivant, a 16-bit count, can go no higher than 32767.
constexpr int MAX_FICHES = 32766;

#pragma pack(push, 1)

struct Mode_Paiement {
    std::int32_t numero_chq; // 0 for every type but a numbered cheque
    unsigned char type;
};

struct Fiche {
    TDate Date_Op;
    Mode_Paiement mode_paiement;
    char libelle[LONG_LIBELLE + 1];
    TMontant montant;         // > 0.00 credit, <= 0.00 debit
    char code[LONG_CODE + 1]; // 9 characters, upper case, blank-padded
    TDate Date_Marquage;      // year 1970: not cleared by the bank
};

struct ctxt {
    char numero_compte[LONG_NUMERO_COMPTE + 1];
    TDate date_creation;
    std::int16_t suivant; // next free entry number
    std::int16_t rang_max;
    TMontant solde_banque;
    TMontant solde_reel;
    TMontant solde_banque_init;
    TMontant solde_reel_init;
    TDate date_sys; // working date
    std::int32_t num_chq;
    TDate date_utilisation;
    std::int16_t nb_op_auto;
    char Supplement[30];
    // Not stored from here on.
    std::int16_t nb_code;
    std::int16_t again; // 0 Enter, 1 Ctrl+A, 2 Ctrl+R
    char nom_fichier[LONG_NOM + 1];
    char nom_fich_code[LONG_NOM + 1];
    char Nom_auto[LONG_NOM + 1];
};
typedef ctxt* pctxt;

#pragma pack(pop)

static_assert(sizeof(Mode_Paiement) == 5, "Mode_Paiement layout");
static_assert(offsetof(Mode_Paiement, type) == 4, "Mode_Paiement layout");

static_assert(sizeof(Fiche) == 60, "Fiche layout");
static_assert(offsetof(Fiche, mode_paiement) == 4, "Fiche layout");
static_assert(offsetof(Fiche, libelle) == 9, "Fiche layout");
static_assert(offsetof(Fiche, montant) == 39, "Fiche layout");
static_assert(offsetof(Fiche, code) == 46, "Fiche layout");
static_assert(offsetof(Fiche, Date_Marquage) == 56, "Fiche layout");

static_assert(sizeof(ctxt) == 340, "ctxt layout");
static_assert(offsetof(ctxt, date_creation) == 13, "ctxt layout");
static_assert(offsetof(ctxt, suivant) == 17, "ctxt layout");
static_assert(offsetof(ctxt, rang_max) == 19, "ctxt layout");
static_assert(offsetof(ctxt, solde_banque) == 21, "ctxt layout");
static_assert(offsetof(ctxt, solde_reel) == 28, "ctxt layout");
static_assert(offsetof(ctxt, solde_banque_init) == 35, "ctxt layout");
static_assert(offsetof(ctxt, solde_reel_init) == 42, "ctxt layout");
static_assert(offsetof(ctxt, date_sys) == 49, "ctxt layout");
static_assert(offsetof(ctxt, num_chq) == 53, "ctxt layout");
static_assert(offsetof(ctxt, date_utilisation) == 57, "ctxt layout");
static_assert(offsetof(ctxt, nb_op_auto) == 61, "ctxt layout");
static_assert(offsetof(ctxt, Supplement) == 63, "ctxt layout");
static_assert(offsetof(ctxt, nb_code) == 93, "ctxt layout: the stored header is 93 bytes");
static_assert(offsetof(ctxt, again) == 95, "ctxt layout");
static_assert(offsetof(ctxt, nom_fichier) == 97, "ctxt layout");
static_assert(offsetof(ctxt, nom_fich_code) == 178, "ctxt layout");
static_assert(offsetof(ctxt, Nom_auto) == 259, "ctxt layout");
