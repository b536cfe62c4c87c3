// Recurring operations of an account: its ".aut" file beside the account file, a plain
// sequence of 66-byte records, no header, little-endian:
//
//   0 Frequence (16 bits)   2 Date_Suivant   6 Fiche_auto (a 60-byte entry):
//   6 Date_Op (the day of the month the schedule keeps)   10 numero_chq   14 type
//   15 libelle[30]   45 montant   52 code[10]   62 Date_Marquage (not used)
#pragma once

#include "tailles.h"
#include "type_def.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#pragma pack(push, 1)
class Op_Auto {
  public:
    std::int16_t Frequence; // months from one occurrence to the next
    TDate Date_Suivant;     // the next occurrence not yet applied
    Fiche Fiche_auto;       // the entry appended at each occurrence

    // Empty: dates today, amount 0.00, the other bytes 0.
    Op_Auto();

    // Every occurrence dated before `aujourdhui`, oldest first, added to `occurrences` as the
    // entry it makes, while the account has room and its real balance can take it exactly;
    // each is counted in contexte (suivant, solde_reel), which stands for the account as it
    // will be, and Date_Suivant moves past it. 1 when at least one occurrence was taken. The
    // dry run and the update are this one walk: Echue alone says what is due.
    int Mise_A_Jour(pctxt contexte, std::vector<Fiche>& occurrences,
                    const TDate& aujourdhui = TDate());

    // The schedule can be followed: a Frequence of at least 1 and a Date_Suivant that is a
    // calendar date.
    bool Valide() const;
    // An occurrence is due: valid, and Date_Suivant before `aujourdhui`.
    bool Echue(const TDate& aujourdhui) const;
    // The day of the month of every occurrence (1 to 31); a month without it has its last
    // day. It is Fiche_auto.Date_Op's when that date fits the schedule (a whole number of
    // Frequence months before Date_Suivant, which falls on that day or on the last day of its
    // month), else Date_Suivant's.
    unsigned Jour_voulu() const;
    // Date_Suivant moves Frequence months on, to the day wanted; Fiche_auto.Date_Op is made
    // to hold that day when it did not.
    void Avance();
};
#pragma pack(pop)

static_assert(std::is_trivially_copyable<Op_Auto>::value, "records are read and written as bytes");
static_assert(sizeof(Op_Auto) == 66, "Op_Auto layout");
static_assert(offsetof(Op_Auto, Date_Suivant) == 2, "Op_Auto layout");
static_assert(offsetof(Op_Auto, Fiche_auto) == 6, "Op_Auto layout");
static_assert(offsetof(Op_Auto, Fiche_auto) + offsetof(Fiche, mode_paiement) == 10,
              "Op_Auto layout");
static_assert(offsetof(Op_Auto, Fiche_auto) + offsetof(Fiche, libelle) == 15, "Op_Auto layout");
static_assert(offsetof(Op_Auto, Fiche_auto) + offsetof(Fiche, montant) == 45, "Op_Auto layout");
static_assert(offsetof(Op_Auto, Fiche_auto) + offsetof(Fiche, code) == 52, "Op_Auto layout");
static_assert(offsetof(Op_Auto, Fiche_auto) + offsetof(Fiche, Date_Marquage) == 62,
              "Op_Auto layout");

// Records a ".aut" file may hold: as many as the header's 16-bit count nb_op_auto can say.
constexpr int MAX_OP_AUTO = 32767;
static_assert(TAILLE_MAX_OP_AUTO == (MAX_OP_AUTO + 1) * sizeof(Op_Auto) - 1, "largest .aut");

// The whole records of the file `nom` into ops, in file order; a shorter piece at its end is
// ignored. 0 read, -1 the file cannot be opened, -2 it holds more than MAX_OP_AUTO records
// (refused by its size before it is read: ops then empty).
int Lecture_op_auto(const char* nom, std::vector<Op_Auto>& ops);
// The file `nom` replaced by ops, 66 bytes a record, or left as it was; false on failure.
bool Ecriture_op_auto(const char* nom, const std::vector<Op_Auto>& ops);

// Nom_auto (LONG_NOM + 1 bytes): nom_fichier with its extension, or at its end, ".aut".
// -1, Nom_auto empty, when that name would be longer than LONG_NOM.
int derive_Nom_auto(const char* nom_fichier, char* Nom_auto);

// At start and after FICHIER: applies the recurring operations of Nom_auto that have fallen
// due, in one commit of the account, and writes their advanced dates back, the pair exactly
// once whatever stops the program. 1 when the file held at least one record (the
// header then holds changes to write back), 0 otherwise.
int Mise_A_Jour_Auto(pctxt contexte);

// OP. AUTO.: lists the recurring operations of the current account, adds, changes and
// deletes them; each change is written to the ".aut" file at once.
void edite_op_auto(pctxt contexte);
