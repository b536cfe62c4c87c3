// The split of an account at a closing date, on its bytes alone.
#include "partage_cloture.h"

#include "fct_base.h"
#include "somme.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Centimes into an amount in normal form; false when they pass an amount's limits.
bool en_montant(std::int64_t centimes, TMontant& montant) {
    const std::int64_t francs = centimes / 100;
    // Division and remainder both truncate toward zero, so the two parts share a sign: -150
    // centimes give -1 franc and -50. Checking the francs before the cast keeps it from wrapping.
    if (francs < INT32_MIN || francs > INT32_MAX) return false;
    montant = TMontant(static_cast<std::int32_t>(francs), static_cast<int>(centimes % 100));
    return true;
}

void ajoute(std::vector<unsigned char>& octets, const void* donnees, std::size_t taille) {
    const unsigned char* debut = static_cast<const unsigned char*>(donnees);
    octets.insert(octets.end(), debut, debut + taille);
}

} // namespace

Refus_cloture partage_cloture(const std::vector<unsigned char>& octets, const TDate& date,
                              Partage_cloture& partage) {
    // Cleared before the input is read, so `octets` must not be one of the vectors of `partage`.
    partage = Partage_cloture{};
    const std::size_t entete_taille = static_cast<std::size_t>(taille_entete());
    ctxt entete{};
    if (octets.size() < entete_taille) return Refus_cloture::compte_endomage;
    std::memcpy(static_cast<void*>(&entete), octets.data(), entete_taille);
    // `suivant` is one more than the count of entries: 1 is an empty account, 0 gives -1 and is
    // refused before the cast to an unsigned size.
    const int nombre = entete.suivant - 1;
    if (nombre < 0 ||
        octets.size() < entete_taille + static_cast<std::size_t>(nombre) * sizeof(Fiche))
        return Refus_cloture::compte_endomage;

    std::vector<Fiche> deplacees, gardees;
    // Summed in 64 bits and checked only at the end, so a passing excess that later entries cancel
    // refuses nothing.
    std::int64_t somme = 0;
    for (int i = 0; i < nombre; ++i) {
        Fiche fiche;
        std::memcpy(&fiche,
                    octets.data() + entete_taille + static_cast<std::size_t>(i) * sizeof fiche,
                    sizeof fiche);
        if (est_marquee(fiche) && fiche.Date_Op.Julian() <= date.Julian()) {
            deplacees.push_back(fiche);
            somme += en_centimes(fiche.montant);
        } else {
            gardees.push_back(fiche);
        }
    }
    if (deplacees.empty()) return Refus_cloture::rien_a_deplacer;
    TMontant reel_ouverture, banque_ouverture;
    // Moved entries are all marked, so they count in both balances and one sum serves: openings of
    // 100.00 and 80.00 with -30.00 and +5.00 moved become 75.00 and 55.00.
    if (!en_montant(en_centimes(entete.solde_reel_init) + somme, reel_ouverture) ||
        !en_montant(en_centimes(entete.solde_banque_init) + somme, banque_ouverture))
        return Refus_cloture::limite_depassee;
    // Stable, so entries of the same day keep their order in the file.
    std::stable_sort(deplacees.begin(), deplacees.end(), [](const Fiche& a, const Fiche& b) {
        return a.Date_Op.Julian() < b.Date_Op.Julian();
    });

    ctxt archive = entete;
    archive.suivant = static_cast<std::int16_t>(deplacees.size() + 1);
    archive.rang_max = 0;
    archive.nb_op_auto = 0;
    archive.solde_reel = reel_ouverture;
    archive.solde_banque = banque_ouverture;
    ctxt compte = entete;
    compte.suivant = static_cast<std::int16_t>(gardees.size() + 1);
    // Lowered by the number moved, never below 0: 10 with 4 moved gives 6, 3 with 4 moved gives 0.
    compte.rang_max = static_cast<std::int16_t>(
        std::max(0, entete.rang_max - static_cast<int>(deplacees.size())));
    // The archive's final balances become the opening ones here; `solde_reel` and `solde_banque`
    // stay, since the opening gains what the entries lose.
    compte.solde_reel_init = reel_ouverture;
    compte.solde_banque_init = banque_ouverture;

    ajoute(partage.archive, &archive, entete_taille);
    ajoute(partage.archive, deplacees.data(), deplacees.size() * sizeof(Fiche));
    ajoute(partage.compte, &compte, entete_taille);
    // When every entry has moved, this adds nothing and the account is its header alone.
    ajoute(partage.compte, gardees.data(), gardees.size() * sizeof(Fiche));
    partage.deplacees = static_cast<int>(deplacees.size());
    partage.gardees = static_cast<int>(gardees.size());
    return Refus_cloture::aucun;
}
