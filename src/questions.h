// The questions the operations ask the same way: O or N, a choice on one line of the work
// area, an accounting code of the codes file, the payment type and an amount.
#pragma once

#include "type_def.h"

#include <cstdint>

// `question` at column 1 of `ligne`, then a one-character answer (`defaut` offered), asked
// again until it is O or N in either case: 1 yes, 0 no, -1 Esc.
int question_oui_non(int ligne, const char* question, const char* defaut);

// `nombre` items at the columns `colonnes` of `ligne`, item `choix` highlighted; Left and
// Right move it, round the ends. true on Enter, the item in `choix`; false on Esc, the work
// area then blank.
bool menu_horizontal(const char* const* items, int nombre, const int* colonnes, int ligne,
                     int& choix);

// What a question that may be left empty was answered.
enum class Reponse { donnee, vide, echap };

// `question` at column 1 of `ligne`, then a label of at most 29 characters (`defaut` offered,
// the field may be left empty). `donnee` with the text in `libelle` as a record stores it: the
// text, then zero bytes to the end of its 30 bytes; `vide` or `echap`, `libelle` then as it was.
Reponse question_libelle(int ligne, const char* question, const char* defaut, char* libelle);

// The question DEBIT and CREDIT ask for the code, and the refusal of a code the codes file
// does not hold.
extern const char QUESTION_CODE[];
extern const char CODE_INCORRECT[];

// `question` at column 1 of `ligne`, then a code (`defaut` offered), asked again until the
// codes file holds it, `refus` called after each other one: true with the code in `code`
// (LONG_CODE + 1 bytes, upper case, blank-padded), false on Esc with `code` as it was.
bool question_code(const ctxt& contexte, int ligne, const char* question, const char* defaut,
                   char* code, void (*refus)());

// The payment type on line 18 under its title on line 17: Left and Right, then Enter (the
// type chosen last, without the menu, when `again` is set); for a cheque with saisie_cheque
// non-zero and again at most 1, its number asked on line 17. The type's index (0 cheque .. 5
// other), its type and number in mode_paiement; -1 on Esc.
int Mode_paiement(pctxt contexte, Mode_Paiement& mode_paiement, int again, int saisie_cheque);
// The cheque number after `num_chq`, which a debit by cheque offers or takes.
std::int32_t cheque_suivant(std::int32_t num_chq);
// Whether a cheque number fits the 8 characters of its field and of the TYPE column.
bool cheque_tient(long numero);

// Longest typed amount: "-2 147 483 648,99".
constexpr int LONG_MONTANT = 17;
// A typed amount in the text the amount type reads ("-1234.56") into texte (LONG_MONTANT + 2
// bytes). Blanks around it; a sign; the last of '.' and ',' is the decimal mark, with at most
// two decimals; the francs may be grouped by three from it with blanks, non-breaking spaces or
// the other mark ("1 234,56", "1.234,56", "1,234.56"). false for any other text.
bool montant_saisi(const char* saisi, char* texte);
// The refusal of an amount past the limit of the amount type.
extern const char MONTANT_TROP_GRAND[];
// The amount questions of a debit and of a credit.
extern const char* const QUESTION_DEBIT;
extern const char* const QUESTION_CREDIT;

// Asks an amount at column 1 of line `ligne` after `question`, into tampon (15 bytes, at
// most 14 characters, val_defaut or none as default), until its text parses; each text that
// does not parse is announced on line ligne_message, as too large when its francs do not fit.
// `donnee` with the amount, `echap` on Esc; with `vide` non-zero the field may be left empty,
// which gives `vide` and leaves montant as it was.
Reponse Saisie_montant(int ligne, const char* question, const char* val_defaut, int ligne_message,
                       char* tampon, TMontant& montant, int vide = 0);
