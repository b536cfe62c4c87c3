// Date entry: day, month and year asked one after the other on lines 17-19.
#include "saisie_date.h"

#include "console.h"
#include "cp437.h"
#include "lignes.h"
#include "messages.h"
#include "saisie.h"
#include "zones.h"

#include <cstdio>
#include <cstdlib>

namespace {

using lignes::LIGNE_MESSAGE;

constexpr const char* QUESTION_ANNEE = CP437("Année (4 caract. max.) ");

// The number at the start of a typed answer: blanks skipped, optional sign, digits; 0 if none.
int nombre_lu(const char* texte) {
    return static_cast<int>(std::strtol(texte, nullptr, 10));
}

// Whether an answer is one or two digits, blanks around: a year given by its last two digits.
bool deux_chiffres(const char* texte) {
    while (*texte == ' ')
        ++texte;
    int chiffres = 0;
    for (; *texte >= '0' && *texte <= '9'; ++texte)
        ++chiffres;
    while (*texte == ' ')
        ++texte;
    return *texte == '\0' && chiffres >= 1 && chiffres <= 2;
}

// Asks one part of a date at column 1 of `ligne` until the number typed lies in min..max.
// Returns the answer's result: -1 alternative answer, -2 Esc, 0 with the number in `valeur`.
// A year of two digits is 2000-2068 below 69 and 1969-1999 from 69 on, and is shown whole.
int saisie_partie(int ligne, const char* question, int lmax, unsigned defaut, int mode, int min,
                  int max, int& valeur, bool annee = false) {
    char texte_defaut[5];
    char date_char[5];
    std::snprintf(texte_defaut, sizeof texte_defaut, "%.*u", lmax, defaut);
    do {
        gotoxy(1, ligne);
        cprintf("%s", question);
        if (Saisie_clavier(0, lmax, date_char, texte_defaut, mode) == -1) return -1;
        if (date_char[0] == 27) return -2;
        valeur = nombre_lu(date_char);
        if (annee && deux_chiffres(date_char)) {
            valeur += valeur < 69 ? 2000 : 1900;
            efface_ligne(ligne);
            cprintf("%s%s", question, FLECHE_SAISIE);
            cprintf("%.*u", lmax, static_cast<unsigned>(valeur));
        }
    } while (valeur < min || valeur > max);
    return 0;
}

} // namespace

int Saisie_date(pctxt contexte, TDate& date, int mode) {
    const TDate reference = contexte != nullptr ? contexte->date_sys : TDate();
    // A date refused whole is said, and its month and year are offered again.
    unsigned mois_offert = reference.Month();
    unsigned annee_offerte = reference.Year();
    bool refusee = false;
    for (;;) {
        int j = 0;
        int m = 0;
        int a = 0;
        int cr =
            saisie_partie(17, "Jour (2 caract. max.) ", 2, reference.DayOfMonth(), mode, 1, 31, j);
        if (cr != 0) return cr;
        cr = saisie_partie(18, "Mois (2 caract. max.) ", 2, mois_offert, 0, 1, 12, m);
        if (cr != 0) return cr;
        cr = saisie_partie(19, QUESTION_ANNEE, 4, annee_offerte, 0, ANNEE_MIN_SAISIE,
                           ANNEE_MAX_SAISIE, a, true);
        if (cr != 0) return cr;
        const TDate New_Date(static_cast<unsigned>(j), static_cast<unsigned>(m),
                             static_cast<unsigned>(a));
        if (New_Date.IsValid()) {
            if (refusee) efface_ligne(LIGNE_MESSAGE);
            date = New_Date;
            if (contexte != nullptr) contexte->date_sys = New_Date;
            return 0;
        }
        efface_ligne(LIGNE_MESSAGE);
        cprintf("Date impossible : %.2i/%.2i/%.4i", j, m, a);
        refusee = true;
        mois_offert = static_cast<unsigned>(m);
        annee_offerte = static_cast<unsigned>(a);
        // The month and year lines show what Enter takes there now.
        gotoxy(1, 18);
        cprintf("Mois (2 caract. max.) %s%.2u", FLECHE_SAISIE, mois_offert);
        clreol();
        gotoxy(1, 19);
        cprintf("%s%s%.4u", QUESTION_ANNEE, FLECHE_SAISIE, annee_offerte);
        clreol();
    }
}
