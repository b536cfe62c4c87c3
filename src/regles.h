// Rules from label to accounting code: the file "regles.txt" beside the codes file, one rule a
// line (a text, a tab, a code), CR LF, written whole; the code a label is offered; the screen
// that edits them, reached from the codes editor.
#pragma once

#include "type_def.h"

#include <string>
#include <vector>

struct Regle {
    std::string texte; // code page 437, as typed; compared folded
    std::string code;  // without its padding
};

// Most rules kept; the lines after them are not read.
constexpr std::size_t REGLES_MAX = 2000;

// The file `nom` in the folder of the codes file `nom_fich_code`.
std::string nom_pres_des_codes(const char* nom_fich_code, const char* nom);
// The rules file of the codes file of `contexte`.
std::string nom_des_regles(const ctxt& contexte);

// The rules of `nom`, in file order; none when it is missing. false when it cannot be read.
bool lit_regles(const char* nom, std::vector<Regle>& regles);
// `nom` replaced whole by `regles` (a new file readable by its owner only). false when not.
bool ecrit_regles(const char* nom, const std::vector<Regle>& regles);

// Whether the codes file of `contexte` holds `code`.
bool code_existe(const ctxt& contexte, const std::string& code);

// The code of the rule whose text is the longest one contained in `libelle` (case, accents
// and repeated blanks folded), among the rules whose code the codes file still holds. Empty
// when no rule gives one.
std::string code_de_regle(const ctxt& contexte, const std::string& libelle);

// The code the rules offer a label typed at DEBIT or CREDIT: into `code` (LONG_CODE + 1
// bytes), which is returned; null when no rule gives one.
const char* code_offert(const ctxt& contexte, const char* libelle, char* code);

// The text a rule learnt from a statement label keeps: its first word, then the words after it
// up to the first that holds a digit (a date, a card number).
std::string texte_de_regle(const std::string& libelle);

// The rule `texte` -> `code` added to the rules file of `contexte`, in place of one of the same
// folded text. false when the file could not be read or written (it is then as it was).
bool retiens_regle(const ctxt& contexte, const std::string& texte, const std::string& code);

// The rules screen: the rules listed, a code no longer in the codes file shown as such;
// AJOUT, SUPPRESSION, PAGE and RETOUR MENU. Each change is written at once.
void edite_regles(pctxt contexte);
