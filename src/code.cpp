// talvine's side of the codes file (fichier_codes.h): the codes read in one open, the count
// of codes, the lookup of a code by binary search in the file.
#include "code.h"

#include "fichiers.h"
#include "tailles.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

std::vector<std::string> Lecture_codes(const char* nom_fich, int nombre) {
    std::vector<std::string> codes(static_cast<std::size_t>(std::max(0, nombre)));
    std::FILE* f = ouvre_en_lecture(nom_fich, TAILLE_MAX_CODES);
    if (f == nullptr) return codes;
    // The count record and the code records asked for, in one read.
    std::vector<char> octets(static_cast<std::size_t>(TAILLE_ENREGISTREMENT_CODE) *
                             (codes.size() + 1));
    const std::size_t lus = std::fread(octets.data(), 1, octets.size(), f);
    std::fclose(f);
    // Each as Lecture_code reads it: at most 9 characters, stopping after a line feed;
    // the text ends at its first zero byte.
    for (std::size_t k = 0; k < codes.size(); ++k) {
        const std::size_t debut = static_cast<std::size_t>(TAILLE_ENREGISTREMENT_CODE) * (k + 1);
        const char* code = octets.data() + debut;
        std::size_t n = 0;
        while (debut + n < lus && n < LONG_CODE)
            if (code[n++] == '\n') break;
        codes[k].assign(code, strnlen(code, n));
    }
    return codes;
}

int Nombre_codes(const char* nom_fich) {
    return std::max(0, Lecture_nombre_codes(nom_fich));
}

int Code_bon(const char* nom_fich, int max, char* code) {
    majuscules_code(code);
    // Each code read is compared in upper case, and a code found is given as stored.
    const auto ordre_de = [&](const char* code_lu) {
        char lu[LONG_CODE + 1];
        std::memcpy(lu, code_lu, sizeof lu);
        majuscules_code(lu);
        return fct_comparaison(lu, code);
    };
    int inf = 1;
    int sup = std::min(max, MAX_CODES);
    while (inf <= sup) {
        const int milieu = (inf + sup) / 2;
        char code_lu[LONG_CODE + 1];
        Lecture_code(nom_fich, milieu, code_lu);
        const int ordre = ordre_de(code_lu);
        if (ordre == 0) {
            std::memcpy(code, code_lu, sizeof code_lu);
            return 0;
        }
        if (ordre > 0)
            sup = milieu - 1;
        else
            inf = milieu + 1;
    }
    // A file written in lower case is not in the order of upper case: looked through whole.
    for (const std::string& lu : Lecture_codes(nom_fich, std::min(max, MAX_CODES))) {
        char code_lu[LONG_CODE + 1] = {};
        std::memcpy(code_lu, lu.data(), std::min(lu.size(), sizeof code_lu - 1));
        if (ordre_de(code_lu) == 0) {
            std::memcpy(code, code_lu, sizeof code_lu);
            return 0;
        }
    }
    return -1;
}

int Enregistre_codes(pctxt contexte, char tab_code[][LONG_CODE + 1]) {
    const std::string nom(contexte->nom_fich_code,
                          strnlen(contexte->nom_fich_code, sizeof contexte->nom_fich_code));
    return ecrit_codes(nom.c_str(), contexte->nb_code, tab_code);
}
