/*
 * Generates an account whose content depends only on the entry count and the generator, and
 * supplies the temporary folder it is written in. File names are relative, so a Dossier_banc built
 * first makes ecrit_compte_plein write there, and its destruction deletes the files. A generator
 * turns an entry number into a Fiche; ecrit_compte_plein sums these into the header balances, and
 * lit_compte later reads them back through that header.
 */
#include "compte_plein.h"

#include "code.h"
#include "fct_base.h"
#include "fichiers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int NON_MARQUEES = 300;

// Copies the day number over the first four bytes of a TDate, so it relies on the object starting
// with the value that Julian() returns.
TDate jour_numero(std::uint32_t julien) {
    TDate date;
    std::memcpy(static_cast<void*>(&date), &julien, sizeof julien);
    return date;
}

} // namespace

Fiche fiche_variee(int i, int nombre) {
    Fiche fiche{};
    // Integer division puts entries 1 and 2 on 1 January 1990, 3 to 5 on the 2nd, and so on.
    fiche.Date_Op = jour_numero(TDate(1, 1, 1990).Julian() + static_cast<std::uint32_t>(i / 3));
    const int type = i % 6;
    fiche.mode_paiement.type = static_cast<unsigned char>(TYPE_CHEQUE + type);
    fiche.mode_paiement.numero_chq = type == 0 ? 1000000 + i : 0;
    std::snprintf(fiche.libelle, sizeof fiche.libelle, "OPERATION %05d", i);
    const std::int32_t francs = 1 + i % 997;
    const std::int16_t centimes = static_cast<std::int16_t>(i % 100);
    // Both parts carry the sign: entry 7 is -8 francs and -7 centimes, entry 10 a credit of 99
    // francs 10.
    fiche.montant = i % 10 == 0 ? TMontant(francs * 9, centimes) : TMontant(-francs, -centimes);
    // 7 and 500 share no factor, so 500 consecutive entries use every code once; entry 72 gives
    // 504 % 500, hence C004.
    std::snprintf(fiche.code, sizeof fiche.code, "C%03u     ",
                  static_cast<unsigned>(i * 7) % CODES_PLEIN);
    // The year 1970 stands for "not cleared", and ecrit_compte_plein tests it. With 300 entries or
    // fewer, none is cleared.
    fiche.Date_Marquage =
        i <= nombre - NON_MARQUEES ? jour_numero(fiche.Date_Op.Julian() + 5) : TDate(1, 1, 1970);
    return fiche;
}

Fiche paiement_du_jour(int numero, int) {
    Fiche fiche{};
    fiche.Date_Op = jour_numero(TDate(1, 1, 1990).Julian() + static_cast<std::uint32_t>(numero));
    fiche.mode_paiement = Mode_Paiement{0, TYPE_CB};
    std::snprintf(fiche.libelle, sizeof fiche.libelle, "ENTREE %d", numero);
    fiche.montant = TMontant(-12, -50);
    std::snprintf(fiche.code, sizeof fiche.code, "C000     ");
    fiche.Date_Marquage = TDate(1, 1, 1970);
    return fiche;
}

ctxt ecrit_compte_plein(int nombre, Fiche_generee fiche_de) {
    ctxt contexte{};
    std::snprintf(contexte.nom_fich_code, sizeof contexte.nom_fich_code, "code.gec");
    static char codes[MAX_CODES][LONG_CODE + 1];
    for (int i = 0; i < CODES_PLEIN; ++i)
        std::snprintf(codes[i], sizeof codes[i], "C%03d     ", i);
    contexte.nb_code = CODES_PLEIN;
    if (Enregistre_codes(&contexte, codes) != 0 || !cree_dossier("compte")) return ctxt{};

    std::snprintf(contexte.numero_compte, sizeof contexte.numero_compte, "BANC");
    contexte.date_creation = TDate(1, 1, 1990);
    // One past the last entry: 32766 gives 32767, the largest value an int16_t holds, so `nombre`
    // cannot go higher.
    contexte.suivant = static_cast<std::int16_t>(nombre + 1);
    contexte.rang_max = 0;
    contexte.solde_banque_init = TMontant(5000, 0);
    contexte.solde_reel_init = TMontant(5000, 0);
    contexte.solde_banque = contexte.solde_banque_init;
    contexte.solde_reel = contexte.solde_reel_init;
    contexte.date_utilisation = TDate(1, 1, 1990);
    contexte.nb_op_auto = 0;
    std::memset(contexte.Supplement, 0, sizeof contexte.Supplement);
    std::snprintf(contexte.nom_fichier, sizeof contexte.nom_fichier, "%s", NOM_COMPTE_PLEIN);

    std::vector<Fiche> fiches;
    fiches.reserve(static_cast<std::size_t>(nombre));
    for (int i = 1; i <= nombre; ++i) {
        const Fiche fiche = fiche_de(i, nombre);
        contexte.solde_reel += fiche.montant;
        // The bank balance takes cleared entries only, the real balance all of them.
        if (fiche.Date_Marquage.Year() != 1970) contexte.solde_banque += fiche.montant;
        if (fiche.mode_paiement.numero_chq != 0) contexte.num_chq = fiche.mode_paiement.numero_chq;
        contexte.date_sys = fiche.Date_Op;
        fiches.push_back(fiche);
    }
    // Taken after the loop, since the header bytes must hold the final balances, cheque number and
    // last date.
    std::string octets(reinterpret_cast<const char*>(&contexte),
                       static_cast<std::size_t>(taille_entete()));
    octets.append(reinterpret_cast<const char*>(fiches.data()), fiches.size() * sizeof(Fiche));
    const std::string pointeur = std::string(NOM_COMPTE_PLEIN) + "\r\n";
    // The pointer file is written only once the account it names is in place.
    if (!remplace_fichier(NOM_COMPTE_PLEIN, octets.data(), octets.size()) ||
        !remplace_fichier("fichier", pointeur.data(), pointeur.size()))
        return ctxt{};
    return contexte;
}

long lit_compte(const ctxt& contexte) {
    Lecteur_fiches lecteur(contexte.nom_fichier);
    long francs = 0;
    for (int i = 1; i < contexte.suivant; ++i) {
        const Fiche* fiche = lecteur.fiche(i);
        if (fiche == nullptr) std::abort();
        francs += fiche->montant.Francs;
    }
    return francs;
}

Dossier_banc::Dossier_banc() {
    std::string modele = (std::filesystem::temp_directory_path() / "talvine-bench-XXXXXX").string();
    // mkdtemp fills in the X's inside `modele` itself, so the path is copied afterwards.
    if (mkdtemp(modele.data()) == nullptr) std::abort();
    chemin_ = modele;
    precedent_ = std::filesystem::current_path();
    std::filesystem::current_path(chemin_);
}

Dossier_banc::~Dossier_banc() {
    // Leaves the folder before deleting it, so the process is never left in a removed directory.
    std::filesystem::current_path(precedent_);
    std::filesystem::remove_all(chemin_);
}
