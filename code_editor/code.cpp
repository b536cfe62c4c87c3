// The codes file (a count record then the codes, 11 bytes each: 9 characters and CR LF,
// written explicitly so that the file has the same bytes on every system) and the codes
// editor, which keeps the table in the order typed until RETOUR MENU sorts and writes it.
#include "code.h"

#include "console.h"
#include "ecran.h"
#include "fichiers.h"
#include "saisie.h"

// The editor's text (talvine's), after the functions it calls.
#include "code_editeur.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr long TAILLE_ENREGISTREMENT = LONG_CODE + 2;

// Record num of an open file into code: at most 9 characters, stopping after a line feed.
void lit_enregistrement(std::FILE* f, int num, char* code) {
    int n = 0;
    if (std::fseek(f, TAILLE_ENREGISTREMENT * num, SEEK_SET) == 0) {
        while (n < LONG_CODE) {
            const int c = std::fgetc(f);
            if (c == EOF) break;
            code[n++] = static_cast<char>(c);
            if (c == '\n') break;
        }
    }
    code[n] = '\0';
}

void majuscules(char* code) {
    for (int i = 0; i < LONG_CODE && code[i] != '\0'; ++i)
        if (code[i] >= 'a' && code[i] <= 'z') code[i] = static_cast<char>(code[i] - 'a' + 'A');
}

struct Variante {
    using Contexte = ctxt;
    static constexpr bool TITRE_PERMANENT = false;
    static constexpr bool TRI_APRES_ACTION = false;
    static constexpr const char* NOUVEAU_CODE = "";
    static constexpr bool NOUVEAU_SUR_ANCIEN = false;
    static constexpr bool ECHAP_AVANT_LE_PREMIER = false;

    // The field editor of this program has no default answer.
    static int saisie(char* tampon, const char*) { return Saisie_clavier(0, LONG_CODE, tampon, 0); }
    // main holds the lock of the codes file for the whole run.
    static bool verrouille(Verrou&, const char*) { return true; }
    // Leaving blanks the work area and the file area; the program ends after the editor, and
    // a backup that could not be made is said once the terminal is given back.
    static void quitte(int, const char*) {
        ::eff_esp_trav();
        ::eff_esp_fich();
    }
};

} // namespace

void Lecture_code(const char* nom_fich, int num, char* code) {
    code[0] = '\0';
    if (num < 0) return;
    std::FILE* f = ouvre_fichier(nom_fich, "rb");
    if (f == nullptr) return;
    lit_enregistrement(f, num, code);
    std::fclose(f);
}

int Lecture_nombre_codes(const char* nom_fich) {
    std::FILE* f = ouvre_fichier(nom_fich, "rb");
    if (f == nullptr) return -1;
    char compte[LONG_CODE + 1];
    lit_enregistrement(f, 0, compte);
    long taille = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) taille = std::ftell(f);
    std::fclose(f);

    const char* p = compte;
    while (*p == ' ')
        ++p;
    if (*p < '0' || *p > '9') return -1;
    long nombre = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        nombre = nombre * 10 + (*p - '0');
    // Only the code records the file really holds (the last one may lack its line end).
    const long presents = taille < 0 ? 0 : (taille + 2) / TAILLE_ENREGISTREMENT - 1;
    return static_cast<int>(std::min({nombre, presents, static_cast<long>(MAX_CODES)}));
}

int Enregistre_codes(pctxt contexte, char tab_code[][LONG_CODE + 1]) {
    // The new table goes to a file beside the old one, which it replaces only once complete.
    const std::string nom(contexte->nom_fich_code,
                          strnlen(contexte->nom_fich_code, sizeof contexte->nom_fich_code));
    const int nb = std::clamp(static_cast<int>(contexte->nb_code), 0, MAX_CODES);
    std::string octets;
    char ligne[16];
    std::snprintf(ligne, sizeof ligne, "%-9.9i\r\n", nb);
    octets += ligne;
    for (int i = 0; i < nb; ++i) {
        std::snprintf(ligne, sizeof ligne, "%-9.9s\r\n", tab_code[i]);
        octets += ligne;
    }
    return remplace_fichier(nom.c_str(), octets.data(), octets.size()) ? 0 : -1;
}

int fct_comparaison(const void* chaine1, const void* chaine2) {
    const unsigned char* a = static_cast<const unsigned char*>(chaine1);
    const unsigned char* b = static_cast<const unsigned char*>(chaine2);
    for (int i = 0; i <= LONG_CODE; ++i) {
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
        if (a[i] == '\0') return 0;
    }
    return 0;
}

void normalise_code(char* code, int longueur) {
    const int n = static_cast<int>(strnlen(code, std::clamp(longueur, 0, LONG_CODE)));
    for (int i = n; i < LONG_CODE; ++i)
        code[i] = ' ';
    code[LONG_CODE] = '\0';
    majuscules(code);
}

void edite_code(pctxt contexte) {
    editeur_codes::Editeur<Variante>::edite(contexte);
}
