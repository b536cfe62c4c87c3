// The bank's statement file, OFX (QFX), QIF or CSV: its lines and, when it gives one, its
// closing balance. Amounts are read from their text, never through a floating-point number.
#pragma once

#include "montant.h"
#include "tdate.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class Format_releve { OFX, QIF, CSV };

// A line of the statement. Its bank id then its label lie one after the other in the
// statement's `textes` from place `texte`: read them with fitid_de and libelle_de.
struct Ligne_releve {
    TDate Date_Op = TDate(0, 0, 0); // posting date
    std::int32_t numero_chq;        // the cheque number, 0 when the line gives none
    std::uint32_t texte;            // where its id begins in Releve::textes
    TMontant montant;               // debits negative, as for an entry
    unsigned char type;             // payment type of an entry made from the line (TYPE_CHEQUE..)
    std::uint8_t long_libelle;      // code page 437, blanks trimmed and collapsed
    std::uint16_t long_fitid;       // the bank's id of the transaction (OFX); 0 when none
};
static_assert(sizeof(Ligne_releve) == 24, "a statement line is 24 bytes, its texts apart");

// Longest bank id of a line (far beyond the 255 characters OFX allows).
constexpr std::size_t LONG_FITID_MAX = 65535;

// A line of the file that cannot be reconciled, and why ("sans date").
struct Ligne_refusee {
    int rang;           // its place among the file's lines, from 1, in file order
    std::string raison; // code page 437
};

struct Releve {
    Format_releve format = Format_releve::OFX;
    std::vector<Ligne_releve> lignes;    // oldest first; lines of one date as in the file
    std::string textes;                  // the lines' ids and labels, in file order
    std::vector<Ligne_refusee> refusees; // in file order
    bool solde_donne = false;            // whether the statement gives its closing balance
    TMontant solde_final;
    TDate date_solde = TDate(0, 0, 0); // the date of that balance, 0 when not given
    // A CSV header whose columns cannot be told (lit_releve gives -2): the line as written,
    // and its columns' names in code page 437.
    std::string entete;
    std::vector<std::string> colonnes;
};

// The columns of a CSV statement chosen by hand, each a place from 0, -1 for none: a date, a
// label, and one signed amount or a debit and a credit column.
struct Colonnes_csv {
    int date = -1;
    int libelle = -1;
    int montant = -1;
    int debit = -1;
    int credit = -1;
};

// Longest label kept of a statement line.
constexpr std::size_t LONG_LIBELLE_RELEVE = 64;
static_assert(LONG_LIBELLE_RELEVE <= UINT8_MAX && LONG_FITID_MAX <= UINT16_MAX,
              "a line's lengths fit its record");

// The label and the bank's id of a line of `releve`: views of its `textes`.
std::string_view libelle_de(const Releve& releve, const Ligne_releve& ligne);
std::string_view fitid_de(const Releve& releve, const Ligne_releve& ligne);

// The readers' way to add a line: its id (LONG_FITID_MAX bytes at most) appended to the
// statement's texts, then its label appended by the reader, then the line closed: its label
// cut to LONG_LIBELLE_RELEVE and returned, so that its cheque number and type can be told from
// it before it is kept.
void debute_ligne(Releve& releve, Ligne_releve& ligne, std::string_view fitid);
std::string_view ferme_libelle(Releve& releve, Ligne_releve& ligne);

// Longest statement file read: far beyond any bank's monthly or yearly statement.
constexpr std::size_t TAILLE_MAX_RELEVE = 16u << 20;
// A character of the file is at most three bytes of a label ("EUR"): every place in the texts
// fits a line's record.
static_assert(3 * TAILLE_MAX_RELEVE < UINT32_MAX, "a place in the texts fits 32 bits");

// Reads the statement file `nom` (OFX, QIF or CSV, told by its content), a CSV header whose
// columns cannot be told looked up in the layouts file `dispositions` (none when null). 0 when
// read; -1 with a short French message (code page 437) in `erreur`, the statement then empty;
// -2 for a CSV header the layouts file does not hold, its columns in `entete` and `colonnes`.
int lit_releve(const char* nom, Releve& releve, std::string& erreur,
               const char* dispositions = nullptr);

// The readers, on the bytes of the file; `dispositions`, the bytes of the layouts file.
int lit_releve_ofx(const std::string& octets, Releve& releve, std::string& erreur);
int lit_releve_qif(const std::string& octets, Releve& releve, std::string& erreur);
int lit_releve_csv(const std::string& octets, Releve& releve, std::string& erreur,
                   const std::string& dispositions);

// The columns of the CSV header `entete` remembered in the layouts file `nom` (one layout a
// line, written whole), in place of any older ones of that header. false when not written.
bool retiens_disposition(const char* nom, const std::string& entete, const Colonnes_csv& colonnes);

// An amount as written in a statement: optional sign, "." or "," as decimal separator, at
// most two decimals that are not zero. With `milliers`, blanks, apostrophes and the other
// separator may group the thousands ("1 234,56", "1.234,56", "1,234.56"); a single separator
// followed by three digits is then a thousands separator. false when the text is not an
// amount in centimes or does not fit.
bool lit_montant_releve(std::string_view texte, bool milliers, TMontant& montant);

// A label of the file (UTF-8 when it is valid UTF-8, else Latin 1 with cp1252) in code page 437:
// control characters made blanks, blanks trimmed and collapsed; a character code page 437
// lacks is written as its plain form ("A" for an A with a grave accent, "EUR" for the euro
// sign), or '?' when it has none.
std::string libelle_cp437(std::string_view texte);
// The same, the text taken as UTF-8 when `utf8`, else as Latin 1 with cp1252.
std::string libelle_cp437(std::string_view texte, bool utf8);
// The same appended to `sortie`.
void ajoute_libelle_cp437(std::string& sortie, std::string_view texte, bool utf8);
// How many times `octet` is in `texte`, looked for as the C library looks for a byte.
std::size_t compte_octet(std::string_view texte, char octet);
// Whether `texte` is well-formed UTF-8.
bool est_utf8(std::string_view texte);

// Why a line of year `annee` (as the file writes it) and of amount `montant`, read from the
// text `montant_ecrit`, is left: a year the date entry refuses, or an amount of -0. Empty when
// the line is sound. (A line of 1970 is read: the reconciliation leaves it, saying why.)
std::string raison_du_refus(long annee, std::string_view montant_ecrit, const TMontant& montant);

// A message of the readers, formatted as printf formats it, cut to 95 bytes.
std::string message_releve(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Whether day `jour` of month `mois` of year `annee` is a date of the calendar.
bool date_du_calendrier(long annee, int mois, int jour);

// The payment type that a French bank's label announces ("CB ...", "PRLV ...", "VIR ...",
// "CHQ ..."); `defaut` when it announces none.
unsigned char type_selon_libelle(std::string_view libelle, unsigned char defaut);

// The cheque number of a label such as "CHEQUE 1234567" or "CHQ N.1234567"; 0 when none.
std::int32_t cheque_selon_libelle(std::string_view libelle);
