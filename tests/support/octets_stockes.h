// The stored records as little-endian bytes: built field by field, and read back the same way.
#pragma once

#include "tdate.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace octets_stockes {

// `largeur` bytes of `valeur`, low byte first, appended to s.
inline void pose(std::string& s, std::int64_t valeur, int largeur) {
    for (int i = 0; i < largeur; ++i)
        s.push_back(static_cast<char>((static_cast<std::uint64_t>(valeur) >> (8 * i)) & 0xff));
}
// A text field of `largeur` bytes: the text cut to it, or padded with NULs.
inline void pose_texte(std::string& s, const std::string& texte, std::size_t largeur) {
    std::string champ = texte.substr(0, largeur);
    champ.resize(largeur, '\0');
    s += champ;
}

// The signed number of `largeur` bytes from `debut`.
inline std::int64_t entier_a(const std::string& octets, std::size_t debut, int largeur) {
    std::uint64_t valeur = 0;
    for (int i = largeur - 1; i >= 0; --i)
        valeur =
            valeur << 8 | static_cast<unsigned char>(octets[debut + static_cast<std::size_t>(i)]);
    if (largeur < 8 && (valeur >> (8 * largeur - 1)) != 0)
        valeur -= std::uint64_t{1} << (8 * largeur);
    return static_cast<std::int64_t>(valeur);
}

// The date of a stored day number, whatever it is.
inline TDate date_de(std::uint32_t julien) {
    TDate date;
    std::memcpy(static_cast<void*>(&date), &julien, sizeof julien);
    return date;
}
inline TDate date_a(const std::string& octets, std::size_t debut) {
    return date_de(static_cast<std::uint32_t>(entier_a(octets, debut, 4) & 0xffffffff));
}

// A record built field by field.
struct Octets {
    std::string s;
    Octets& entier(std::int64_t valeur, int largeur) {
        pose(s, valeur, largeur);
        return *this;
    }
    Octets& texte(const std::string& t, std::size_t largeur) {
        pose_texte(s, t, largeur);
        return *this;
    }
    Octets& date(const TDate& d) { return entier(d.Julian(), 4); }
    // An amount in normal form from centimes.
    Octets& montant(std::int64_t centimes) {
        return entier(centimes / 100, 4).entier(centimes % 100, 2).entier(1, 1);
    }
};

// An intention in its stored layout: signature, the account's headers before and after, its
// size before, each file's name and bytes, then the FNV-1a check of all that.
inline std::string
octets_intention(const std::string& avant, const std::string& apres, std::int64_t taille,
                 const std::vector<std::pair<std::string, std::string>>& fichiers) {
    std::string s = "TALVINT1" + avant + apres;
    pose(s, taille, 8);
    pose(s, static_cast<std::int64_t>(fichiers.size()), 4);
    for (const auto& f : fichiers) {
        pose(s, static_cast<std::int64_t>(f.first.size()), 2);
        s += f.first;
        pose(s, static_cast<std::int64_t>(f.second.size()), 4);
        s += f.second;
    }
    std::uint64_t h = 14695981039346656037ULL;
    for (const char c : s)
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    pose(s, static_cast<std::int64_t>(h), 8);
    return s;
}

} // namespace octets_stockes
