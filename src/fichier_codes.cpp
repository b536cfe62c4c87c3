#include "fichier_codes.h"

#include "fichiers.h"
#include "textes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Record num of an open file into code: at most 9 characters, stopping after a line feed.
void lit_enregistrement(std::FILE* f, int num, char* code) {
    int n = 0;
    if (std::fseek(f, TAILLE_ENREGISTREMENT_CODE * num, SEEK_SET) == 0) {
        while (n < LONG_CODE) {
            const int c = std::fgetc(f);
            if (c == EOF) break;
            code[n++] = static_cast<char>(c);
            if (c == '\n') break;
        }
    }
    code[n] = '\0';
}

} // namespace

void Lecture_code(const char* nom_fich, int num, char* code) {
    code[0] = '\0';
    if (num < 0) return;
    std::FILE* f = ouvre_en_lecture(nom_fich, TAILLE_MAX_CODES);
    if (f == nullptr) return;
    lit_enregistrement(f, num, code);
    std::fclose(f);
}

int Lecture_nombre_codes(const char* nom_fich) {
    std::FILE* f = ouvre_en_lecture(nom_fich, TAILLE_MAX_CODES);
    if (f == nullptr) return -1;
    char compte[LONG_CODE + 1];
    lit_enregistrement(f, 0, compte);
    const long taille = taille_fichier(f);
    std::fclose(f);

    const char* p = compte;
    while (*p == ' ')
        ++p;
    if (*p < '0' || *p > '9') return -1;
    long nombre = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        nombre = nombre * 10 + (*p - '0');
    // Only the code records the file really holds (the last one may lack its line end).
    const long presents = taille < 0 ? 0 : (taille + 2) / TAILLE_ENREGISTREMENT_CODE - 1;
    return static_cast<int>(std::min({nombre, presents, static_cast<long>(MAX_CODES)}));
}

int ecrit_codes(const char* nom, int nb, const char (*tab_code)[LONG_CODE + 1]) {
    // The new table goes to a file beside the old one, which it replaces only once complete.
    nb = std::clamp(nb, 0, MAX_CODES);
    std::string octets;
    char ligne[16];
    // The precision pads with zeros: 12 is written 000000012, which the reader takes as decimal.
    std::snprintf(ligne, sizeof ligne, "%-9.9i\r\n", nb);
    octets += ligne;
    for (int i = 0; i < nb; ++i) {
        std::snprintf(ligne, sizeof ligne, "%-9.9s\r\n", tab_code[i]);
        octets += ligne;
    }
    return remplace_fichier(nom, octets.data(), octets.size()) ? 0 : -1;
}

int fct_comparaison(const void* chaine1, const void* chaine2) {
    // Unsigned, so bytes above 127 sort after the ASCII letters.
    const unsigned char* a = static_cast<const unsigned char*>(chaine1);
    const unsigned char* b = static_cast<const unsigned char*>(chaine2);
    for (int i = 0; i <= LONG_CODE; ++i) {
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
        if (a[i] == '\0') return 0;
    }
    return 0;
}

void normalise_code(char* code, int longueur) {
    // Characters past longueur become blanks too: ABCDEF with longueur 3 keeps ABC and six blanks.
    const int n = static_cast<int>(strnlen(code, std::clamp(longueur, 0, LONG_CODE)));
    for (int i = n; i < LONG_CODE; ++i)
        code[i] = ' ';
    code[LONG_CODE] = '\0';
    majuscules_code(code);
}

void majuscules_code(char* code) {
    // Code page 437's lower-case letters that have an upper-case form, and that form.
    static constexpr unsigned char PAIRES[][2] = {
        {0x81, 0x9a}, {0x82, 0x90}, {0x84, 0x8e}, {0x86, 0x8f},
        {0x87, 0x80}, {0x91, 0x92}, {0x94, 0x99}, {0xa4, 0xa5},
    };
    for (int i = 0; i < LONG_CODE && code[i] != '\0'; ++i) {
        code[i] = majuscule(code[i]);
        for (const auto& paire : PAIRES)
            if (static_cast<unsigned char>(code[i]) == paire[0])
                code[i] = static_cast<char>(paire[1]);
    }
}
