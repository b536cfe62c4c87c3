// Date entry: day, month and year asked one after the other on lines 17-19.
#include "saisie_date.h"

#include "console.h"
#include "cp437.h"
#include "saisie.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The number at the start of a typed answer: blanks skipped, optional sign, digits; 0 if none.
int nombre_lu(const char* texte) {
    return static_cast<int>(std::strtol(texte, nullptr, 10));
}

// Asks one part of a date at column 1 of `ligne` until the number typed lies in min..max.
// Returns the answer's result: -1 alternative answer, -2 Esc, 0 with the number in `valeur`.
int saisie_partie(int ligne, const char* question, int lmax, unsigned defaut, int mode, int min,
                  int max, int& valeur) {
    char texte_defaut[5];
    char date_char[5];
    std::snprintf(texte_defaut, sizeof texte_defaut, "%.*u", lmax, defaut);
    do {
        gotoxy(1, ligne);
        cprintf("%s", question);
        if (Saisie_clavier(0, lmax, date_char, texte_defaut, mode) == -1) return -1;
        if (date_char[0] == 27) return -2;
        valeur = nombre_lu(date_char);
    } while (valeur < min || valeur > max);
    return 0;
}

} // namespace

int Saisie_date(pctxt contexte, TDate& date, int mode) {
    const TDate cejour;
    for (;;) {
        const TDate reference = contexte != nullptr ? contexte->date_sys : cejour;
        int j = 0;
        int m = 0;
        int a = 0;
        int cr =
            saisie_partie(17, "Jour (2 caract. max.) ", 2, reference.DayOfMonth(), mode, 1, 31, j);
        if (cr != 0) return cr;
        cr = saisie_partie(18, "Mois (2 caract. max.) ", 2, reference.Month(), 0, 1, 12, m);
        if (cr != 0) return cr;
        cr = saisie_partie(19, CP437("Année (4 caract. max.) "), 4, reference.Year(), 0,
                           ANNEE_MIN_SAISIE, ANNEE_MAX_SAISIE, a);
        if (cr != 0) return cr;
        const TDate New_Date(static_cast<unsigned>(j), static_cast<unsigned>(m),
                             static_cast<unsigned>(a));
        if (New_Date.IsValid()) {
            date = New_Date;
            if (contexte != nullptr) contexte->date_sys = New_Date;
            return 0;
        }
    }
}
