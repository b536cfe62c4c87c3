// The catch-up's entries and the files beside the account, in one journal.
#include "intention.h"

#include "fct_base.h"
#include "fct_base/journal_compte.h"
#include "fichiers.h"
#include "journal.h"
#include "tailles.h"

#include <algorithm>

namespace {

// File `numero`, which holds `actuel`, given the bytes `octets` of the same size by writing in
// place the span where they differ (the ".aut" of a catch-up: the dates of a few records), so
// that nothing is made, renamed or copied; false, nothing added, when the sizes differ or the
// span is too large for the journal kept between changes (a replacement then costs less).
bool ecrit_en_place(Changement_journal& c, int numero, const std::string& actuel,
                    const std::string& octets) {
    if (actuel.size() != octets.size()) return false;
    const auto premier = std::mismatch(actuel.begin(), actuel.end(), octets.begin());
    if (premier.first == actuel.end()) return true;
    const auto dernier = std::mismatch(actuel.rbegin(), actuel.rend(), octets.rbegin());
    const std::size_t debut = static_cast<std::size_t>(premier.first - actuel.begin());
    const std::size_t fin =
        actuel.size() - static_cast<std::size_t>(dernier.first - actuel.rbegin());
    if (2 * (fin - debut) > TAILLE_JOURNAL_GARDE / 2) return false;
    c.ecrit(0, numero, static_cast<std::int64_t>(debut), actuel.substr(debut, fin - debut),
            octets.substr(debut, fin - debut), static_cast<std::int64_t>(actuel.size()));
    return true;
}

} // namespace

Issue_intention Ajout_fiches_et_fichiers(ctxt& contexte, const std::vector<Fiche>& fiches,
                                         const std::vector<Fichier_intention>& fichiers) {
    const char* compte = contexte.nom_fichier;
    const std::vector<std::string> noms = regles_compte().fichiers(compte);
    std::vector<int> numeros;
    for (const Fichier_intention& f : fichiers) {
        const std::string designe = compagnon_designe(compte, f.nom);
        const auto trouve = std::find(noms.begin(), noms.end(), designe);
        if (designe.empty() || trouve == noms.end()) return Issue_intention::non_commencee;
        numeros.push_back(static_cast<int>(trouve - noms.begin()));
    }
    if (Reprise_intention(compte) == -1) return Issue_intention::non_commencee;
    if (!fichier_remplacable(compte)) return Issue_intention::compte_inchange;
    // The entries and the files in one journal: the account's actions, each file replaced.
    Changement_journal c(compte, regles_compte());
    ctxt apres{};
    if (!Prepare_ajout_fiches(c, 0, contexte, fiches, apres))
        return Issue_intention::compte_inchange;
    for (std::size_t i = 0; i < fichiers.size(); ++i) {
        std::string actuel;
        const bool existe = fichier_ordinaire(fichiers[i].nom.c_str()) &&
                            lit_fichier(fichiers[i].nom.c_str(), actuel, TAILLE_MAX_COMPAGNON);
        if (!(existe && ecrit_en_place(c, numeros[i], actuel, fichiers[i].octets)) &&
            !c.remplace(0, numeros[i], existe ? &actuel : nullptr, fichiers[i].octets))
            return Issue_intention::non_commencee;
    }
    switch (c.fait()) {
    case Changement_journal::Issue::faite:
        break;
    case Changement_journal::Issue::non_commencee:
        return Issue_intention::non_commencee;
    case Changement_journal::Issue::en_attente:
        // Decided: tried again now, else before the next change of the account.
        if (Reprend_journaux(compte, regles_compte()) != Reprise_journal::terminee) {
            contexte.suivant = apres.suivant;
            return Issue_intention::en_attente;
        }
        break;
    }
    std::vector<Fiche> triees = fiches;
    std::stable_sort(triees.begin(), triees.end(), [](const Fiche& a, const Fiche& b) {
        return a.Date_Op.Julian() < b.Date_Op.Julian();
    });
    for (const Fiche& fiche : triees)
        ecriture_faite(&fiche);
    contexte.suivant = apres.suivant;
    return Issue_intention::faite;
}
