// Rules from label to accounting code: read and written whole, the code they give a label,
// and their screen.
#include "regles.h"

#include "code.h"
#include "console.h"
#include "cp437.h"
#include "fct_base.h"
#include "fichiers.h"
#include "libelle.h"
#include "lignes.h"
#include "questions.h"
#include "saisie.h"
#include "tailles.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char FICHIER_REGLES[] = "regles.txt";
constexpr const char* ECHEC_ECRITURE = CP437("Erreur d'écriture : fichier des règles inchangé");

// Rule texts are compared with each other and with labels in this folded form only: both sides
// must pass through it, or equal texts would no longer match. The stored text itself stays
// unfolded.
std::string plie(const std::string& texte) {
    return forme_comparee(texte.c_str(), texte.size());
}

// A text of a rule as one line of the file holds it: no line end, no tab.
std::string sur_une_ligne(const std::string& texte) {
    std::string net;
    for (char c : texte)
        net.push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? ' ' : c);
    return net;
}

std::string sans_blancs_finaux(std::string texte) {
    while (!texte.empty() && texte.back() == ' ')
        texte.pop_back();
    return texte;
}

// `texte` -> `code` added at the end of `regles`, in place of a rule of the same folded text.
void ajoute_regle(std::vector<Regle>& regles, const std::string& texte, const std::string& code) {
    // Folded once, before the loop that folds each existing rule to compare with it.
    const std::string plie_texte = plie(texte);
    std::vector<Regle> gardees;
    for (Regle& regle : regles)
        if (plie(regle.texte) != plie_texte) gardees.push_back(std::move(regle));
    // The list is full, so its first rule, the one longest in place, makes room. Replacing a rule
    // in a full list drops no other, since the loop has already left out the old one.
    if (gardees.size() >= REGLES_MAX) gardees.erase(gardees.begin());
    gardees.push_back({sur_une_ligne(texte), sans_blancs_finaux(code)});
    regles = std::move(gardees);
}

} // namespace

// Keeps the codes file's directory with its separator: "compta\codes.dat" and "regles.txt" give
// "compta\regles.txt". A codes name without a separator gives `nom` alone. strnlen bounds the read
// to the size of the context's field.
std::string nom_pres_des_codes(const char* nom_fich_code, const char* nom) {
    const std::string codes(nom_fich_code, strnlen(nom_fich_code, LONG_NOM + 1));
    const std::size_t separateur = codes.find_last_of("\\/");
    return (separateur == std::string::npos ? std::string() : codes.substr(0, separateur + 1)) +
           nom;
}

std::string nom_des_regles(const ctxt& contexte) {
    return nom_pres_des_codes(contexte.nom_fich_code, FICHIER_REGLES);
}

// An absent file counts as no rules and gives true; false means that something is there but could
// not be read. Callers that write rely on the difference, so as not to replace rules they never
// saw.
bool lit_regles(const char* nom, std::vector<Regle>& regles) {
    regles.clear();
    if (!fichier_ordinaire(nom)) {
        // Opening is tried only to learn why the name is not an ordinary file. errno is cleared
        // first so that an ENOENT left by an earlier call is not taken for this one; only a true
        // absence gives true.
        errno = 0;
        std::FILE* f = ouvre_fichier(nom, "rb");
        if (f != nullptr) std::fclose(f);
        return f == nullptr && errno == ENOENT;
    }
    std::string octets;
    if (!lit_fichier(nom, octets, TAILLE_MAX_REGLES)) return false;
    std::size_t debut = 0;
    while (debut < octets.size() && regles.size() < REGLES_MAX) {
        std::size_t fin = octets.find('\n', debut);
        // A last line without its line end is still read; `debut` then passes the size and ends
        // the loop.
        if (fin == std::string::npos) fin = octets.size();
        std::string ligne = octets.substr(debut, fin - debut);
        debut = fin + 1;
        if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
        const std::size_t tab = ligne.find('\t');
        if (tab == std::string::npos) continue;
        // Only the first tab separates: a later one, within the code, becomes a blank. Both parts
        // are cut to the lengths the program's fields hold.
        Regle regle{sur_une_ligne(ligne.substr(0, std::min<std::size_t>(tab, LONG_LIBELLE))),
                    sur_une_ligne(ligne.substr(tab + 1, LONG_CODE))};
        regle.code = sans_blancs_finaux(regle.code);
        // An empty text would be found in every label, so such a line is skipped, as is one
        // without a code.
        if (plie(regle.texte).empty() || regle.code.empty()) continue;
        regles.push_back(std::move(regle));
    }
    return true;
}

// Writes the whole list as text, tab, code, CR LF. The texts are cleaned again here, since a tab
// or line end inside one would break the format lit_regles splits on.
bool ecrit_regles(const char* nom, const std::vector<Regle>& regles) {
    std::string texte;
    for (const Regle& regle : regles)
        texte += sur_une_ligne(regle.texte) + "\t" + sur_une_ligne(regle.code) + "\r\n";
    return remplace_fichier(nom, texte.data(), texte.size());
}

bool code_existe(const ctxt& contexte, const std::string& code) {
    char cherche[LONG_CODE + 1];
    // Padded with blanks to exactly LONG_CODE characters, because rules keep their code without
    // its final blanks.
    std::snprintf(cherche, sizeof cherche, "%-*.*s", LONG_CODE, LONG_CODE, code.c_str());
    return Code_bon(contexte.nom_fich_code, Nombre_codes(contexte.nom_fich_code), cherche) == 0;
}

// The longest folded text contained in the label wins. With rules "LOYER" and "LOYER GARAGE", the
// label "VIR LOYER GARAGE" takes the second, 12 characters against 5. Empty when no rule applies
// or the file cannot be read.
std::string code_de_regle(const ctxt& contexte, const std::string& libelle) {
    std::vector<Regle> regles;
    if (!lit_regles(nom_des_regles(contexte).c_str(), regles)) return std::string();
    const std::string cherche = plie(libelle);
    std::string code;
    std::size_t longueur = 0;
    for (const Regle& regle : regles) {
        const std::string texte = plie(regle.texte);
        // With <=, the earlier rule wins between two of the same length.
        if (texte.size() <= longueur || cherche.find(texte) == std::string::npos) continue;
        // Tested before the rule is retained, so that a long rule whose code was deleted does not
        // hide a shorter one that still works. Coming last, it consults the codes file only for a
        // rule that would win.
        if (!code_existe(contexte, regle.code)) continue;
        code = regle.code;
        longueur = texte.size();
    }
    return code;
}

// `code` must hold LONG_CODE + 1 bytes; it is left untouched when null is returned.
const char* code_offert(const ctxt& contexte, const char* libelle, char* code) {
    const std::string trouve =
        code_de_regle(contexte, std::string(libelle, strnlen(libelle, LONG_LIBELLE)));
    if (trouve.empty()) return nullptr;
    std::snprintf(code, LONG_CODE + 1, "%s", trouve.c_str());
    return code;
}

// Keeps the words before the first one holding a digit, so that dates and references do not tie
// the rule to a single line: "ACHAT BOULANGERIE 1203 LYON" gives "ACHAT BOULANGERIE". The first
// word is kept even with digits, so the text is empty only for a blank label.
std::string texte_de_regle(const std::string& libelle) {
    std::string texte;
    std::size_t debut = 0;
    while (debut < libelle.size()) {
        std::size_t fin = libelle.find(' ', debut);
        if (fin == std::string::npos) fin = libelle.size();
        const std::string mot = libelle.substr(debut, fin - debut);
        debut = fin + 1;
        // Repeated blanks yield empty words; skipping them leaves one blank between words.
        if (mot.empty()) continue;
        if (!texte.empty() && mot.find_first_of("0123456789") != std::string::npos) break;
        if (!texte.empty()) texte += ' ';
        texte += mot;
    }
    return texte.substr(0, LONG_LIBELLE);
}

// The file is read again before each addition, so the rule joins what it holds now. False when it
// could not be read, with nothing written, or when the write failed.
bool retiens_regle(const ctxt& contexte, const std::string& texte, const std::string& code) {
    const std::string nom = nom_des_regles(contexte);
    std::vector<Regle> regles;
    if (!lit_regles(nom.c_str(), regles)) return false;
    ajoute_regle(regles, texte, code);
    return ecrit_regles(nom.c_str(), regles);
}

namespace {

using namespace lignes::regles;

void dessine(const ctxt& contexte, const std::vector<Regle>& regles, int page) {
    clrscr();
    gotoxy(1, LIGNE_TITRE);
    cprintf(CP437("Règles : un texte contenu dans le libellé donne le code compta"));
    const int nombre = static_cast<int>(regles.size());
    for (int i = 0; i < PAR_PAGE && page * PAR_PAGE + i < nombre; ++i) {
        // Numbered across pages, from 1 on screen: the number supprime() expects.
        const int k = page * PAR_PAGE + i;
        const Regle& regle = regles[static_cast<std::size_t>(k)];
        gotoxy(1, PREMIERE_LIGNE + i);
        cprintf("%4d  %-*.*s  %-9.9s%s", k + 1, LONG_LIBELLE, LONG_LIBELLE, regle.texte.c_str(),
                regle.code.c_str(),
                code_existe(contexte, regle.code) ? "" : CP437("  code supprimé, jamais proposé"));
    }
    gotoxy(1, LIGNE_PAGE);
    if (nombre == 0)
        cprintf(CP437("Aucune règle"));
    else
        cprintf("Page %d/%d", page + 1, (nombre + PAR_PAGE - 1) / PAR_PAGE);
}

void signale(const char* texte) {
    gotoxy(1, LIGNE_MESSAGE);
    clreol();
    cprintf("%s", texte);
}

// AJOUT: a text and a code the codes file holds; false on Esc or an empty text.
bool ajoute(const ctxt& contexte, std::vector<Regle>& regles) {
    char texte[LONG_LIBELLE + 1];
    if (question_libelle(LIGNE_QUESTION, CP437("Texte contenu dans le libellé "), nullptr, texte) !=
        Reponse::donnee)
        return false;
    char code[LONG_CODE + 1];
    if (!question_code(contexte, LIGNE_QUESTION + 1, QUESTION_CODE, nullptr, code,
                       [] { signale(CODE_INCORRECT); }))
        return false;
    // Reached only once both answers are given, so giving up midway leaves the list as it was.
    ajoute_regle(regles, texte, code);
    return true;
}

// SUPPRESSION: the rule of the number typed; false on Esc or a number of no rule.
bool supprime(std::vector<Regle>& regles) {
    gotoxy(1, LIGNE_QUESTION);
    cprintf(CP437("Numéro de la règle à supprimer "));
    char reponse[5];
    Saisie_clavier(0, 4, reponse, nullptr, 0);
    if (reponse[0] == 27) return false;
    // atoi gives 0 for an answer that is no number, which the range test below refuses.
    const int numero = std::atoi(reponse);
    if (numero < 1 || numero > static_cast<int>(regles.size())) return false;
    regles.erase(regles.begin() + (numero - 1));
    return true;
}

} // namespace

void edite_regles(pctxt contexte) {
    // The codes as the codes file holds them, whatever the editor has not yet written.
    ctxt codes = *contexte;
    codes.nb_code = static_cast<std::int16_t>(Nombre_codes(contexte->nom_fich_code));
    const std::string nom = nom_des_regles(*contexte);
    std::vector<Regle> regles;
    const bool lisible = lit_regles(nom.c_str(), regles);
    int page = 0;
    int choix = 0;
    const char* message = lisible ? nullptr : CP437("Lecture impossible du fichier des règles");
    static const char* const ITEMS[] = {"AJOUT", "SUPPRESSION", "PAGE SUIVANTE", "RETOUR MENU"};
    static const int COLONNES[] = {1, 11, 26, 43};
    for (;;) {
        // Rounded up, and at least 1 for an empty list, which also keeps the modulo of PAGE
        // SUIVANTE from dividing by zero.
        const int pages = std::max(1, (static_cast<int>(regles.size()) + PAR_PAGE - 1) / PAR_PAGE);
        // Deleting the only rule of the last page removes that page; the display falls back to the
        // one before.
        page = std::min(page, pages - 1);
        dessine(codes, regles, page);
        // Shown after dessine(), which clears the screen, then reset so that it lasts for one
        // display.
        if (message != nullptr) signale(message);
        message = nullptr;
        if (!menu_horizontal(ITEMS, 4, COLONNES, LIGNE_MENU, choix) || choix == 3) break;
        if (choix == 2) {
            page = (page + 1) % pages;
            continue;
        }
        // A file that cannot be read is not written over.
        if (!lisible) {
            message = CP437("Lecture impossible du fichier des règles");
            continue;
        }
        // The change is made on a copy, which replaces the list only once written: after a failed
        // write, the screen still shows the rules as they were before the change.
        std::vector<Regle> nouvelles = regles;
        const bool change = choix == 0 ? ajoute(codes, nouvelles) : supprime(nouvelles);
        if (!change) continue;
        if (!ecrit_regles(nom.c_str(), nouvelles)) {
            message = ECHEC_ECRITURE;
            continue;
        }
        regles = std::move(nouvelles);
        // A new rule goes at the end, so the last page is the one that shows it.
        if (choix == 0) page = (static_cast<int>(regles.size()) - 1) / PAR_PAGE;
    }
    clrscr();
}
