/*
 * Turns dates and amounts into strings, through their stream operators or a local buffer, and
 * folds or compares text byte by byte with majuscule, so accented letters must match exactly.
 */
#include "textes.h"

#include <cstdio>
#include <iomanip>
#include <sstream>

std::string texte_date(const TDate& date) {
    std::ostringstream texte;
    texte << date;
    return texte.str();
}

std::string texte_date_longue(const TDate& date) {
    char texte[32];
    // Built from the date's own fields, so the print option set for operator<< has no effect here.
    std::snprintf(texte, sizeof texte, "%02u/%02u/%04u", date.DayOfMonth(), date.Month(),
                  date.Year());
    return texte;
}

std::string texte_montant(const TMontant& montant) {
    char texte[LONG_TEXTE_MONTANT + 1];
    const int longueur = texte_montant(montant, texte);
    return std::string(texte, static_cast<std::size_t>(longueur));
}

std::string texte_montant_aligne(const TMontant& montant) {
    std::ostringstream texte;
    texte << std::setw(LARGEUR_MONTANT) << montant;
    return texte.str();
}

std::string majuscules(std::string_view texte) {
    std::string m(texte);
    for (char& c : m)
        c = majuscule(c);
    return m;
}

void en_majuscules(char* texte) {
    for (; *texte != '\0'; ++texte)
        *texte = majuscule(*texte);
}

bool egal_sans_casse(std::string_view a, std::string_view b) {
    // Equal lengths keep b[i] in range below: "Bank" against "Ban" stops here.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (majuscule(a[i]) != majuscule(b[i])) return false;
    return true;
}
