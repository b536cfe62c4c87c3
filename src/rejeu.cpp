// talvine fed from a key script on the scripted console; the final screen printed in UTF-8.
// The messages of this module are for the terminal, so they are UTF-8 text too.
#include "rejeu.h"

#include "console.h"
#include "cp437.h"
#include "fichiers.h"
#include "screen.h"
#include "session.h"
#include "textes.h"
#include "virtual_console.h"

#include <istream>
#include <ostream>
#include <sstream>

namespace {

// Pairs a name as written between the angle brackets with the key code pushed for it.
struct Nom_touche {
    const char* nom;
    int code;
};

// The same code as <Ctrl+I>, which code_du_nom works out as 'I' - 'A' + 1 = 9.
constexpr int TAB = 9;
// A keys file larger than this is refused before it is read.
constexpr std::size_t TAILLE_MAX_TOUCHES = 16u << 20;
constexpr int SCAN_F1 = 59; // F1 to F10 are scan codes 59 to 68

// Only the names that follow no pattern; code_du_nom computes F1 to F10 and Ctrl with a letter.
// Their order is free, since the whole name is compared.
const Nom_touche NOMS[] = {
    {"Enter", key::enter},
    {"Esc", key::esc},
    {"Tab", TAB},
    {"Space", key::space},
    {"Backspace", key::backspace},
    {"Alt+Enter", key::alt_enter},
    {"Up", key::up},
    {"Down", key::down},
    {"Left", key::left},
    {"Right", key::right},
    {"Home", key::home},
    {"End", key::end},
    {"PgUp", key::pgup},
    {"PgDn", key::pgdn},
    {"Ins", key::ins},
    {"Del", key::del},
    {"Ctrl+Del", key::ctrl_del},
};

// The code of the key named `nom` (without its brackets), or -1.
int code_du_nom(const std::string& nom) {
    for (const Nom_touche& t : NOMS)
        if (egal_sans_casse(nom, t.nom)) return t.code;
    // Tested apart because the rule below takes a single digit: 59 + 9 gives scan code 68.
    if (egal_sans_casse(nom, "F10")) return key::extended + SCAN_F1 + 9;
    // <F3> gives scan code 59 + 2 = 61; <F0> and <F11> fall through to -1.
    if (nom.size() == 2 && majuscule(nom[0]) == 'F' && nom[1] >= '1' && nom[1] <= '9')
        return key::extended + SCAN_F1 + (nom[1] - '1');
    // back() on an empty string is undefined, and "<>" does give an empty name; the '\0' then
    // leads to -1.
    const char lettre = nom.empty() ? '\0' : majuscule(nom.back());
    if (nom.size() == 6 && egal_sans_casse(nom.substr(0, 5), "Ctrl+") && lettre >= 'A' &&
        lettre <= 'Z')
        return lettre - 'A' + 1;
    return -1;
}

// The character of `texte` that starts at `i`, i moved past it; false when the bytes there
// are not UTF-8.
bool caractere_suivant(const std::string& texte, std::size_t& i, char32_t& point) {
    // The caller guarantees i < texte.size(); the subtraction in the length test below relies on
    // it too.
    const unsigned char tete = static_cast<unsigned char>(texte[i]);
    int suite;
    // The smallest point that needs this many bytes. The bytes C0 AF would decode to 0x2F, below
    // 0x80, and are refused as an overlong form.
    char32_t minimum;
    if (tete < 0x80) {
        point = tete;
        ++i;
        return true;
    }
    if ((tete & 0xE0) == 0xC0) {
        suite = 1;
        point = tete & 0x1F;
        minimum = 0x80;
    } else if ((tete & 0xF0) == 0xE0) {
        suite = 2;
        point = tete & 0x0F;
        minimum = 0x800;
    } else if ((tete & 0xF8) == 0xF0) {
        suite = 3;
        point = tete & 0x07;
        minimum = 0x10000;
    } else {
        // A continuation byte (80 to BF) or F8 and above cannot start a character.
        return false;
    }
    if (texte.size() - i <= static_cast<std::size_t>(suite)) return false;
    for (int k = 1; k <= suite; ++k) {
        const unsigned char octet =
            static_cast<unsigned char>(texte[i + static_cast<std::size_t>(k)]);
        if ((octet & 0xC0) != 0x80) return false;
        // Six more bits from each following byte: C3 A9 gives 0x03, then 0x03 << 6 | 0x29 = 0xE9.
        point = (point << 6) | (octet & 0x3F);
    }
    // i has moved even when the range test below refuses the point, so a caller must not go on
    // reading after false.
    i += static_cast<std::size_t>(suite) + 1;
    return point >= minimum && point <= 0x10FFFF && (point < 0xD800 || point > 0xDFFF);
}

// The byte that types `point`, or -1: a control character is typed by its name only.
int octet_tape(char32_t point) {
    if (point >= 0x20 && point < 0x7F) return static_cast<int>(point);
    const int octet = unicode_vers_cp437(point);
    // A result below 0x20, negative ones included, or 0x7F would act as a control key and not as
    // text, so it becomes -1.
    return octet < 0x20 || octet == 0x7F ? -1 : octet;
}

// The reverse of caractere_suivant: 0xE9 is appended as C3 A9. The point is not checked here.
void ajoute_utf8(std::string& texte, char32_t point) {
    if (point < 0x80) {
        texte += static_cast<char>(point);
    } else if (point < 0x800) {
        texte += static_cast<char>(0xC0 | (point >> 6));
        texte += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        texte += static_cast<char>(0xE0 | (point >> 12));
        texte += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        texte += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        texte += static_cast<char>(0xF0 | (point >> 18));
        texte += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        texte += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        texte += static_cast<char>(0x80 | (point & 0x3F));
    }
}

// The screen model, one line per row without its trailing blanks.
std::string ecran_utf8() {
    std::string texte;
    for (const auto& ligne : ecran_console().cellules) {
        std::string l;
        for (const Cellule& cellule : ligne)
            ajoute_utf8(l, cp437_vers_unicode(cellule.caractere));
        // On a blank row find_last_not_of returns npos, and npos + 1 wraps to 0: the whole row is
        // erased and an empty line remains.
        l.erase(l.find_last_not_of(' ') + 1);
        texte += l;
        texte += '\n';
    }
    return texte;
}

// Returns false in every case, so that a caller can set the message and leave in one statement.
bool echec(std::string& erreur, int ligne, const std::string& raison) {
    erreur = "ligne " + std::to_string(ligne) + " : " + raison;
    return false;
}

} // namespace

// Keys are appended to `touches`, which is not cleared first; after a failure it still holds those
// read before the bad one.
bool lit_script_touches(std::istream& script, std::vector<int>& touches, std::string& erreur) {
    int numero = 0;
    for (std::string ligne; std::getline(script, ligne);) {
        ++numero;
        // getline removes only the LF; the CR of a CR LF script would otherwise be refused as a
        // control character.
        if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
        for (std::size_t i = 0; i < ligne.size();) {
            // Tested before the names, or the second "<" would be read as part of one. "<<Enter>"
            // thus types "<Enter>" as plain text.
            if (ligne[i] == '<' && i + 1 < ligne.size() && ligne[i + 1] == '<') {
                touches.push_back('<');
                i += 2;
            } else if (ligne[i] == '<') {
                // Searched in this line only: a name cannot run over a line end.
                const std::size_t fin = ligne.find('>', i + 1);
                if (fin == std::string::npos)
                    return echec(erreur, numero, "« < » sans « > » (« << » tape « < »)");
                const std::string nom = ligne.substr(i + 1, fin - i - 1);
                const int code = code_du_nom(nom);
                if (code < 0) return echec(erreur, numero, "touche inconnue <" + nom + ">");
                touches.push_back(code);
                i = fin + 1;
            } else {
                char32_t point;
                if (!caractere_suivant(ligne, i, point))
                    return echec(erreur, numero, "texte qui n'est pas en UTF-8");
                const int octet = octet_tape(point);
                // A character with no byte of its own may have a close text, typed as one key per
                // byte. caractere_suivant has already moved i, so nothing is left to advance.
                if (const char* proche = octet < 0 ? texte_cp437_proche(point) : nullptr) {
                    for (; *proche != '\0'; ++proche)
                        touches.push_back(static_cast<unsigned char>(*proche));
                    continue;
                }
                // The message gives the number, as the raw character would not show in a terminal.
                if (octet < 0 && (point < 0x20 || point == 0x7F))
                    return echec(erreur, numero,
                                 "caractère de contrôle " + std::to_string(point) +
                                     " dans le texte : une touche se tape par son nom (<Tab>)");
                if (octet < 0) {
                    std::string caractere;
                    ajoute_utf8(caractere, point);
                    return echec(erreur, numero,
                                 "caractère « " + caractere + " » impossible à taper");
                }
                touches.push_back(octet);
            }
        }
    }
    return true;
}

int rejoue(const char* nom, std::ostream& sortie, std::ostream& erreurs) {
    std::string texte;
    if (!lit_fichier(nom, texte, TAILLE_MAX_TOUCHES)) {
        erreurs << "talvine : « " << nom << " » : fichier absent ou illisible\n";
        return STATUT_USAGE;
    }
    // The whole script is parsed before the console exists, so a malformed key on the last line
    // still means nothing is run.
    std::istringstream script(texte);
    std::vector<int> touches;
    std::string erreur;
    if (!lit_script_touches(script, touches, erreur)) {
        erreurs << "talvine : « " << nom << " », " << erreur << "\n";
        return STATUT_USAGE;
    }

    // The console set up as for a run in the terminal. What the program writes to the
    // standard error waits until the scripted console is gone.
    std::ostringstream messages;
    std::string ecran;
    // Set on both paths below, by the session's own end or by the handler; any other exception
    // leaves the function before it is read.
    int resultat;
    {
        // This block bounds the console's life. Every key is queued before the session starts, as
        // nothing can feed it afterwards.
        ConsoleVirtuelle console;
        for (const int touche : touches)
            console.touche(touche);
        try {
            resultat = lance_session(messages);
        } catch (const FinDuScript&) {
            resultat = 0;
        }
        // Reached by both endings, and placed inside the block so that the screen is copied while
        // the scripted console still stands.
        ecran = ecran_utf8();
    }
    sortie << ecran;
    erreurs << messages.str();
    return resultat;
}
