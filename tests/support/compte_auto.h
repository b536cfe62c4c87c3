// An account compte\T.cpt with its recurring operations compte\T.aut, both built and read
// back byte by byte from their stored layouts, for the tests of the update and the editor.
#pragma once

#include "console.h"
#include "test_support.h"
#include "type_def.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace compte_auto {

constexpr std::size_t ENTETE = 93;
constexpr std::size_t TAILLE_FICHE = 60;
constexpr std::size_t TAILLE_OP = 66;
const char NOM[] = "compte\\T.cpt";
const char DISQUE[] = "compte/T.cpt";
const char NOM_AUTO[] = "compte\\T.aut";
const char DISQUE_AUTO[] = "compte/T.aut";

inline TDate date_de(std::uint32_t julien) {
    TDate date;
    std::memcpy(static_cast<void*>(&date), &julien, sizeof julien);
    return date;
}

inline std::int64_t entier(const std::string& octets, std::size_t debut, int largeur) {
    std::uint64_t valeur = 0;
    for (int i = largeur - 1; i >= 0; --i)
        valeur = valeur << 8 | static_cast<unsigned char>(octets[debut + i]);
    if (largeur < 8 && (valeur >> (8 * largeur - 1)) != 0)
        valeur -= std::uint64_t{1} << (8 * largeur);
    return static_cast<std::int64_t>(valeur);
}

inline TDate date_a(const std::string& octets, std::size_t debut) {
    return date_de(static_cast<std::uint32_t>(entier(octets, debut, 4) & 0xffffffff));
}

// Little-endian bytes.
inline void pose(std::string& s, std::int64_t valeur, int largeur) {
    for (int i = 0; i < largeur; ++i)
        s.push_back(static_cast<char>((static_cast<std::uint64_t>(valeur) >> (8 * i)) & 0xff));
}
inline void pose_texte(std::string& s, const std::string& texte, std::size_t largeur) {
    std::string champ = texte.substr(0, largeur);
    champ.resize(largeur, '\0');
    s += champ;
}

// One record of a ".aut" file, as its 66 bytes lie.
struct Op {
    int frequence = 1;
    TDate suivant = TDate(15, 1, 1994);
    std::uint32_t date_op = 0; // the day the schedule keeps; 0: none
    std::int32_t cheque = 0;
    unsigned char type = TYPE_PREL;
    std::string libelle = "LOYER";
    std::int32_t francs = -500;
    std::int16_t centimes = 0;
    std::string code = "LOYER    ";
    std::uint32_t marquage = 0;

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

inline std::vector<OpLue> ops_de(const std::string& octets) {
    std::vector<OpLue> ops;
    for (std::size_t d = 0; d + TAILLE_OP <= octets.size(); d += TAILLE_OP) {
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

class CompteAuto : public DossierTemporaire {
  protected:
    void SetUp() override {
        DossierTemporaire::SetUp();
        TDate::SetPrintOption(TDate::EuropeanNumbers);
        textattr(ATTR_NORMAL);
        std::filesystem::create_directory("compte");
        ecrit_fichier("code.gec", octets_codes({"601", "ALIM", "LOYER", "SALAIRE"}));
        std::snprintf(ctx.numero_compte, sizeof ctx.numero_compte, "%s", "1");
        ctx.suivant = 1;
        ctx.solde_banque = TMontant(100, 0);
        ctx.solde_reel = TMontant(100, 0);
        ctx.date_sys = TDate(10, 12, 2026);
        ctx.nb_code = 4;
        std::snprintf(ctx.nom_fichier, sizeof ctx.nom_fichier, "%s", NOM);
        std::snprintf(ctx.nom_fich_code, sizeof ctx.nom_fich_code, "%s", "code.gec");
        std::snprintf(ctx.Nom_auto, sizeof ctx.Nom_auto, "%s", NOM_AUTO);
        ecrit_entete();
    }

    // The stored part of ctx over the first 93 bytes of the account file.
    void ecrit_entete() {
        std::string octets = contenu_fichier(DISQUE);
        const std::string entete(reinterpret_cast<const char*>(&ctx), ENTETE);
        if (octets.size() < ENTETE)
            octets = entete;
        else
            octets.replace(0, ENTETE, entete);
        ecrit_fichier(DISQUE, octets);
    }

    // An entry appended as the program stores one.
    void ajoute(const TDate& date, const char* libelle) {
        std::string s;
        pose(s, date.Julian(), 4);
        pose(s, 0, 4);
        s.push_back(static_cast<char>(TYPE_CB));
        pose_texte(s, libelle, 30);
        pose(s, -1, 4);
        pose(s, 0, 2);
        s.push_back(1);
        pose_texte(s, "601      ", 10);
        pose(s, TDate(1, 1, 1970).Julian(), 4);
        ecrit_fichier(DISQUE, contenu_fichier(DISQUE) + s);
        ++ctx.suivant;
        ecrit_entete();
    }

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

    ctxt ctx{};
};

} // namespace compte_auto
