// Labels as people compare them: "Électricité  EDF" and "electricite edf" are the same text.
#pragma once

#include <cstddef>
#include <string>

// A label as compared: upper case, accents off the letters of code page 437, blanks trimmed
// and repeated blanks made one. Stops at a 0 byte or after `longueur` bytes.
std::string forme_comparee(const char* libelle, std::size_t longueur);

// Whether the label (at most `longueur` bytes) holds `cherche`, a text already in the form
// forme_comparee gives; an empty `cherche` is in every label.
bool libelle_contient(const char* libelle, std::size_t longueur, const std::string& cherche);
