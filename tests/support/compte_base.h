// A folder for accounts with its codes file, and in it the account compte\T.cpt of the tests
// of the operations: made at SetUp from the header of ctx, grown entry by entry, read back entry by
// entry, and its balances checked against its entries. The keys that answer the usual questions are
// here too.
#pragma once

#include "comptes_dossier.h"
#include "console.h"
#include "part1.h"
#include "questions.h"
#include "test_support.h"
#include "type_def.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace compte_base {

inline const char NOM[] = "compte\\T.cpt";
inline const char DISQUE[] = "compte/T.cpt";
constexpr int ENTETE = 93;
constexpr int TAILLE_FICHE = 60;
inline const std::string FLECHE = "\xcd\xcd> ";
inline const TDate NON_MARQUEE(1, 1, 1970);

// The payment types in the order of their menu.
enum Type { CHEQUE, CB, PREL, VIR, TIP, AUTRE };

inline ::testing::AssertionResult meme_montant(const TMontant& m, int francs, int centimes) {
    // Copied out of the packed record before any use by reference.
    const long f = m.Francs;
    const int c = m.Centimes;
    const int v = m.Valid;
    if (f == francs && c == centimes && v == 1) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "amount " << f << " francs " << c << " centimes valid "
                                         << v << ", expected " << francs << " " << centimes;
}

// Entry `numero` of the account file `disque` as its 60 bytes lie; a failure when the file
// holds no such entry.
inline Fiche fiche_du_fichier(const char* disque, int numero) {
    const std::string octets = contenu_fichier(disque);
    const std::size_t debut = ENTETE + static_cast<std::size_t>(numero - 1) * TAILLE_FICHE;
    Fiche lue{};
    if (octets.size() >= debut + TAILLE_FICHE)
        std::memcpy(&lue, octets.data() + debut, TAILLE_FICHE);
    else
        ADD_FAILURE() << "no entry " << numero;
    return lue;
}

// What the account holds before the test adds to it: its codes, and its balances (the
// opening ones, then the current ones).
struct Ouverture {
    std::vector<std::string> codes = {"601", "ALIM"};
    TMontant banque_init;
    TMontant reel_init;
    TMontant banque = TMontant(100, 0);
    TMontant reel = TMontant(100, 0);
    std::int32_t num_chq = 0; // the last cheque's number
};

// A fresh folder for accounts: the folder "compte" and the codes file "code.gec" holding
// `codes`, dates printed day first, text in the normal attribute.
class DossierComptes : public DossierTemporaire {
  protected:
    explicit DossierComptes(std::vector<std::string> codes) : codes_(std::move(codes)) {}

    void SetUp() override {
        DossierTemporaire::SetUp();
        TDate::SetPrintOption(TDate::EuropeanNumbers);
        textattr(ATTR_NORMAL);
        std::filesystem::create_directory("compte");
        ecrit_fichier("code.gec", octets_codes(codes_));
    }

  private:
    std::vector<std::string> codes_;
};

class CompteBase : public DossierComptes {
  protected:
    explicit CompteBase(Ouverture ouverture = {})
        : DossierComptes(ouverture.codes), ouverture_(std::move(ouverture)) {}

    // Account "1", worked on 10/12/2026, no entry yet.
    void SetUp() override {
        DossierComptes::SetUp();
        std::snprintf(ctx.numero_compte, sizeof ctx.numero_compte, "%s", "1");
        ctx.suivant = 1;
        ctx.solde_banque_init = ouverture_.banque_init;
        ctx.solde_reel_init = ouverture_.reel_init;
        ctx.solde_banque = ouverture_.banque;
        ctx.solde_reel = ouverture_.reel;
        ctx.date_sys = TDate(10, 12, 2026);
        ctx.num_chq = ouverture_.num_chq;
        ctx.nb_code = static_cast<std::int16_t>(ouverture_.codes.size());
        std::snprintf(ctx.nom_fichier, sizeof ctx.nom_fichier, "%s", NOM);
        std::snprintf(ctx.nom_fich_code, sizeof ctx.nom_fich_code, "%s", "code.gec");
        ecrit_entete();
    }

    // The header of ctx over the first 93 bytes of the account file.
    void ecrit_entete() {
        std::string octets = contenu_fichier(DISQUE);
        const std::string entete(reinterpret_cast<const char*>(&ctx), ENTETE);
        if (octets.size() < entete.size())
            octets = entete;
        else
            octets.replace(0, entete.size(), entete);
        ecrit_fichier(DISQUE, octets);
    }
    // Appends an entry and counts it in the header; the balances are left as they are.
    void ajoute_fiche(const Fiche& fiche) {
        ecrit_fichier(DISQUE, contenu_fichier(DISQUE) +
                                  std::string(reinterpret_cast<const char*>(&fiche), sizeof fiche));
        ++ctx.suivant;
        ecrit_entete();
    }
    // A card debit of 1.00 coded 601, not marked, appended as above.
    void ajoute(const TDate& date, const char* libelle) {
        Fiche fiche{};
        fiche.Date_Op = date;
        fiche.mode_paiement.type = TYPE_CB;
        std::snprintf(fiche.libelle, sizeof fiche.libelle, "%s", libelle);
        fiche.montant = TMontant(-1, 0);
        std::snprintf(fiche.code, sizeof fiche.code, "%s", "601      ");
        fiche.Date_Marquage = NON_MARQUEE;
        ajoute_fiche(fiche);
    }
    Fiche fiche(int numero) const { return fiche_du_fichier(DISQUE, numero); }

    // The balance rule against the entries of the file: real = opening real + every amount,
    // bank = opening bank + the amounts of the marked entries.
    void verifie_soldes() const {
        const std::string octets = contenu_fichier(DISQUE);
        ASSERT_EQ(octets.size(),
                  static_cast<std::size_t>(ENTETE + (ctx.suivant - 1) * TAILLE_FICHE));
        const auto centimes = [](const TMontant& m) {
            return static_cast<long long>(m.Francs) * 100 + m.Centimes;
        };
        const comptes_test::Sommes s = comptes_test::sommes(comptes_test::lit(octets));
        const long long reel = centimes(ctx.solde_reel_init) + s.toutes;
        const long long banque = centimes(ctx.solde_banque_init) + s.marquees;
        EXPECT_TRUE(meme_montant(ctx.solde_reel, static_cast<int>(reel / 100),
                                 static_cast<int>(reel % 100)))
            << "real balance";
        EXPECT_TRUE(meme_montant(ctx.solde_banque, static_cast<int>(banque / 100),
                                 static_cast<int>(banque % 100)))
            << "bank balance";
    }

    // The console the keys go to.
    virtual ConsoleVirtuelle& clavier() { return console; }

    // Keys: an answer typed over the field's default; a date of the working month and year.
    void reponse(const std::string& texte) {
        clavier().touche(key::ctrl_del).tape(texte).touche(key::enter);
    }
    void date(const std::string& jour) {
        reponse(jour);
        clavier().touche(key::enter, 2);
    }
    void date(const std::string& jour, const std::string& mois, const std::string& annee) {
        reponse(jour);
        reponse(mois);
        reponse(annee);
    }
    // The keys that move the payment menu from the type chosen last to `type` and take it.
    void choisit_type(Type type) {
        Mode_Paiement ignore{};
        const int courant = Mode_paiement(&ctx, ignore, 1, 0);
        clavier().touche(key::right, (type - courant + 6) % 6).touche(key::enter);
    }

    void zone_de_travail_vide() {
        for (int y = 16; y <= 21; ++y)
            EXPECT_EQ(clavier().ligne_nette(y), "") << clavier().capture();
    }

    ctxt ctx{};

  private:
    Ouverture ouverture_;
};

} // namespace compte_base
