// The catch-up's entries and the files beside the account, in one journal.
#include "intention.h"

#include "fct_base.h"
#include "fct_base/journal_compte.h"
#include "fichiers.h"
#include "journal.h"
#include "tailles.h"

#include <algorithm>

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
        if (!c.remplace(0, numeros[i], existe ? &actuel : nullptr, fichiers[i].octets))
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
