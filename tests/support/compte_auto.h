// An account compte\T.cpt with its recurring operations compte\T.aut, both built and read
// back byte by byte from their stored layouts, for the tests of the update and the editor.
#pragma once

#include "compte_base.h"
#include "console.h"
#include "octets_stockes.h"
#include "test_support.h"
#include "type_def.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace compte_auto {

using compte_base::DISQUE;
using compte_base::NOM;
using octets_stockes::date_a;
using octets_stockes::date_de;
using octets_stockes::pose;
using octets_stockes::pose_texte;

// Taken over as std::size_t, since the offsets below are added to and compared with string sizes,
// which are unsigned.
constexpr std::size_t ENTETE = compte_base::ENTETE;
constexpr std::size_t TAILLE_FICHE = compte_base::TAILLE_FICHE;
constexpr std::size_t TAILLE_OP = 66;
// The same file under two spellings: the backslash form goes into ctx.Nom_auto, the slash form is
// the one the helpers here read and write.
const char NOM_AUTO[] = "compte\\T.aut";
const char DISQUE_AUTO[] = "compte/T.aut";

inline std::int64_t entier(const std::string& octets, std::size_t debut, int largeur) {
    return octets_stockes::entier_a(octets, debut, largeur);
}

// One record of a ".aut" file, as its 66 bytes lie.
struct Op {
    int frequence = 1;
    TDate suivant = TDate(15, 1, 1994);
    // Kept as a raw day number rather than a TDate, so that 0 reaches the file unchanged.
    std::uint32_t date_op = 0; // the day the schedule keeps; 0: none
    std::int32_t cheque = 0;
    unsigned char type = TYPE_PREL;
    std::string libelle = "LOYER";
    std::int32_t francs = -500;
    std::int16_t centimes = 0;
    std::string code = "LOYER    ";
    std::uint32_t marquage = 0;

    // The order and widths are the file layout: 2+4+4+4+1+30+4+2+1+10+4 = 66 bytes, which must
    // stay equal to TAILLE_OP and in step with the offsets in ops_de.
    std::string octets() const {
        std::string s;
        pose(s, frequence, 2);
        pose(s, suivant.Julian(), 4);
        pose(s, date_op, 4);
        pose(s, cheque, 4);
        s.push_back(static_cast<char>(type));
        pose_texte(s, libelle, 30);
        pose(s, francs, 4);
        pose(s, centimes, 2);
        // The amount's validity byte, at offset 51; ops_de gives it back as `valid`.
        s.push_back(1);
        pose_texte(s, code, 10);
        pose(s, marquage, 4);
        return s;
    }
};

// A record read back from the bytes of a ".aut" file.
struct OpLue {
    int frequence;
    TDate suivant;
    TDate date_op;
    std::int32_t cheque;
    unsigned char type;
    std::string libelle; // up to its terminator
    std::int32_t francs;
    int centimes;
    int valid;
    std::string code; // all 10 bytes
    TDate marquage;
};

// Offsets are relative to the start `d` of each record. The casts are needed because brace
// initialisation refuses to narrow the 64-bit result of `entier`.
inline std::vector<OpLue> ops_de(const std::string& octets) {
    std::vector<OpLue> ops;
    // Only whole records are read: 140 bytes give those at 0 and 66, and the last 8 bytes are
    // ignored. Adding to `d` instead of subtracting from the size keeps an empty file from
    // wrapping round.
    for (std::size_t d = 0; d + TAILLE_OP <= octets.size(); d += TAILLE_OP) {
        // With no terminator in the 30 bytes, find returns npos and the whole field is kept.
        const std::string libelle = octets.substr(d + 15, 30);
        ops.push_back({static_cast<int>(entier(octets, d, 2)), date_a(octets, d + 2),
                       date_a(octets, d + 6), static_cast<std::int32_t>(entier(octets, d + 10, 4)),
                       static_cast<unsigned char>(octets[d + 14]),
                       libelle.substr(0, libelle.find('\0')),
                       static_cast<std::int32_t>(entier(octets, d + 45, 4)),
                       static_cast<int>(entier(octets, d + 49, 2)),
                       static_cast<int>(entier(octets, d + 51, 1)), octets.substr(d + 52, 10),
                       date_a(octets, d + 62)});
    }
    return ops;
}

// An entry of the account read back from its 60 bytes.
struct Entree {
    TDate date;
    std::int32_t cheque;
    unsigned char type;
    std::string libelle;
    std::int32_t francs;
    int centimes;
    std::string code; // all 10 bytes
    TDate marquage;
};

class CompteAuto : public compte_base::CompteBase {
  protected:
    // `ouverture` has to be static, as it runs before the base class is constructed.
    CompteAuto() : CompteBase(ouverture()) {}

    void SetUp() override {
        CompteBase::SetUp();
        std::snprintf(ctx.Nom_auto, sizeof ctx.Nom_auto, "%s", NOM_AUTO);
    }

    // Replaces the whole file with these records in the order given; an empty list leaves an empty
    // file.
    static void ecrit_ops(const std::vector<Op>& ops) {
        std::string octets;
        for (const Op& op : ops)
            octets += op.octets();
        ecrit_fichier(DISQUE_AUTO, octets);
    }
    static std::vector<OpLue> ops_du_fichier() { return ops_de(contenu_fichier(DISQUE_AUTO)); }

    // Every entry the account file holds past its header, in file order.
    static std::vector<Entree> entrees() {
        const std::string o = contenu_fichier(DISQUE);
        std::vector<Entree> resultat;
        // Goes by the file's size, not the header's count: 213 bytes give entries at 93 and 153.
        // Byte 45 of an entry, the amount's validity, is not read back.
        for (std::size_t d = ENTETE; d + TAILLE_FICHE <= o.size(); d += TAILLE_FICHE) {
            const std::string libelle = o.substr(d + 9, 30);
            resultat.push_back(
                {date_a(o, d), static_cast<std::int32_t>(entier(o, d + 4, 4)),
                 static_cast<unsigned char>(o[d + 8]), libelle.substr(0, libelle.find('\0')),
                 static_cast<std::int32_t>(entier(o, d + 39, 4)),
                 static_cast<int>(entier(o, d + 43, 2)), o.substr(d + 46, 10), date_a(o, d + 56)});
        }
        return resultat;
    }
    static std::vector<TDate> dates_des_entrees() {
        std::vector<TDate> dates;
        for (const Entree& e : entrees())
            dates.push_back(e.date);
        return dates;
    }

  private:
    static compte_base::Ouverture ouverture() {
        compte_base::Ouverture o;
        // Includes LOYER, the code an Op carries by default. The base SetUp writes these four to
        // code.gec and sets ctx.nb_code from their number; the balances keep their defaults.
        o.codes = {"601", "ALIM", "LOYER", "SALAIRE"};
        return o;
    }
};

} // namespace compte_auto
