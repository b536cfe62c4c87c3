// A transfer between two accounts, both or neither; see virement.h for the protocol.
#include "virement.h"

#include "fct_base.h"
#include "fct_base/journal_compte.h"
#include "fichiers.h"
#include "intention.h"
#include "journal.h"
#include "tailles.h"
#include "textes.h"
#include "verrou.h"

#include <cstdio>
#include <cstring>
#include <type_traits>

namespace {

constexpr std::size_t TAILLE_ENTETE = 93;

static_assert(std::is_trivially_copyable<Virement_stocke>::value, "stored as its bytes");

std::uint64_t controle(const Virement_stocke& v) {
    const unsigned char* octets = reinterpret_cast<const unsigned char*>(&v);
    std::uint64_t h = 14695981039346656037ULL;
    for (std::size_t i = 0; i < offsetof(Virement_stocke, controle); ++i) {
        h ^= octets[i];
        h *= 1099511628211ULL;
    }
    return h;
}

// The transfer a copy holds; false when the file is missing or is not a whole copy.
bool lit_virement(const std::string& nom, Virement_stocke& v) {
    std::string octets;
    if (!lit_fichier(nom.c_str(), octets, sizeof v) || octets.size() != sizeof v) return false;
    std::memcpy(&v, octets.data(), sizeof v);
    return std::memcmp(v.signature, SIGNATURE_VIREMENT, sizeof v.signature) == 0 &&
           v.controle == controle(v) && v.debit.nom_fichier[LONG_NOM] == '\0' &&
           v.credit.nom_fichier[LONG_NOM] == '\0';
}

bool meme_virement(const Virement_stocke& a, const Virement_stocke& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Whether the copy `nom` holds the transfer v.
bool copie_de(const std::string& nom, const Virement_stocke& v) {
    Virement_stocke lu;
    return lit_virement(nom, lu) && meme_virement(lu, v);
}

bool retire(const std::string& nom) {
    return supprime_fichier(nom.c_str());
}

enum class Etat_cote { avant, apres, change, illisible };

Etat_cote etat_de(const Cote_virement& cote) {
    ctxt lu{};
    if (Lecture_entete(cote.nom_fichier, lu) != 0) return Etat_cote::illisible;
    if (std::memcmp(&lu, cote.avant, TAILLE_ENTETE) == 0) return Etat_cote::avant;
    if (std::memcmp(&lu, cote.apres, TAILLE_ENTETE) == 0) return Etat_cote::apres;
    return Etat_cote::change;
}

// The side's entry in its account, added when the account still has its header before; false
// when it could not be written, or the account cannot be read.
bool ajoute_cote(const Cote_virement& cote) {
    switch (etat_de(cote)) {
    case Etat_cote::avant: {
        ctxt contexte{};
        std::memcpy(static_cast<void*>(&contexte), cote.apres, TAILLE_ENTETE);
        std::snprintf(contexte.nom_fichier, sizeof contexte.nom_fichier, "%s", cote.nom_fichier);
        return Ajout_fiche(contexte, cote.fiche) == 0;
    }
    case Etat_cote::apres:
    case Etat_cote::change:
        return true;
    case Etat_cote::illisible:
        break;
    }
    return false;
}

// Whether the names of the copy v read beside `compte` are those this program writes there:
// its own side (the credited one for a ".vcr") `compte`, the other an account file in its
// folder. Into `n`, v with the names this run gives those accounts, to be written under.
bool noms_admis(const char* compte, bool credite, const Virement_stocke& v, Virement_stocke& n) {
    const Cote_virement& soi = credite ? v.credit : v.debit;
    const Cote_virement& autre = credite ? v.debit : v.credit;
    const std::string ici = chemin_systeme(compte);
    const std::string voisin = compte_voisin(compte, autre.nom_fichier);
    if (!nom_stockable(soi.nom_fichier) ||
        (std::strcmp(soi.nom_fichier, compte) != 0 && chemin_systeme(soi.nom_fichier) != ici) ||
        voisin.empty() || voisin == ici)
        return false;
    n = v;
    Cote_virement& n_soi = credite ? n.credit : n.debit;
    Cote_virement& n_autre = credite ? n.debit : n.credit;
    const int long_soi = std::snprintf(n_soi.nom_fichier, sizeof n_soi.nom_fichier, "%s", compte);
    const int long_autre =
        std::snprintf(n_autre.nom_fichier, sizeof n_autre.nom_fichier, "%s", voisin.c_str());
    return long_soi > 0 && long_soi <= LONG_NOM && long_autre > 0 && long_autre <= LONG_NOM;
}

// The credited side of a transfer whose ".vcr" lies beside its account (its lock held); v as
// stored, n with the names to write under.
Reprise_virement reprend_credit(const std::string& nom, const Virement_stocke& v,
                                const Virement_stocke& n) {
    Reprise_virement reprise;
    reprise.virement = v;
    const bool decide = copie_de(nom_virement_debit(n.debit.nom_fichier), v);
    if (decide && !ajoute_cote(n.credit)) {
        reprise.etat = Reprise_virement::bloquee;
        return reprise;
    }
    reprise.etat = decide ? Reprise_virement::terminee : Reprise_virement::annulee;
    if (!retire(nom) || !decide) return reprise;
    // The debited side too, when no other program holds it.
    Verrou verrou;
    if (verrou.prend(n.debit.nom_fichier) == Verrou::Prise::prise && ajoute_cote(n.debit))
        retire(nom_virement_debit(n.debit.nom_fichier));
    return reprise;
}

// The debiting side of a transfer whose ".vde" lies beside its account (its lock held); v as
// stored, n with the names to write under.
Reprise_virement reprend_debit(const std::string& nom, const Virement_stocke& v,
                               const Virement_stocke& n) {
    Reprise_virement reprise;
    reprise.virement = v;
    if (!ajoute_cote(n.debit)) {
        reprise.etat = Reprise_virement::bloquee;
        return reprise;
    }
    const std::string credit = nom_virement_credit(n.credit.nom_fichier);
    if (copie_de(credit, v)) {
        Verrou verrou;
        reprise.etat = Reprise_virement::en_attente;
        if (verrou.prend(n.credit.nom_fichier) != Verrou::Prise::prise || !ajoute_cote(n.credit) ||
            !retire(credit))
            return reprise;
    }
    reprise.etat = Reprise_virement::terminee;
    retire(nom);
    return reprise;
}

} // namespace

std::string nom_virement_debit(const char* compte) {
    return std::string(compte) + ".vde";
}

std::string nom_virement_credit(const char* compte) {
    return std::string(compte) + ".vcr";
}

Reprise_virement Reprise_virements(const char* compte) {
    Reprise_virement reprise;
    Virement_stocke v;
    Virement_stocke n;
    // A copy's temporary file left by a stop: only the holder of this account's lock writes them.
    for (const std::string& copie : {nom_virement_credit(compte), nom_virement_debit(compte)}) {
        const std::string temporaire = copie + ".tmp";
        if (fichier_ordinaire(temporaire.c_str())) retire(temporaire);
    }
    // Written by a rename, a copy is whole or absent: other bytes there are none of ours, nor
    // are names this program does not give; nothing is written from such a copy.
    const std::string credit = nom_virement_credit(compte);
    if (fichier_ordinaire(credit.c_str())) {
        if (!lit_virement(credit, v)) {
            retire(credit);
        } else if (!noms_admis(compte, true, v, n)) {
            retire(credit);
            reprise.etat = Reprise_virement::endommagee;
        } else {
            reprise = reprend_credit(credit, v, n);
        }
        if (reprise.etat == Reprise_virement::bloquee) return reprise;
    }
    const std::string debit = nom_virement_debit(compte);
    if (fichier_ordinaire(debit.c_str())) {
        if (!lit_virement(debit, v)) {
            retire(debit);
            return reprise;
        }
        if (!noms_admis(compte, false, v, n)) {
            retire(debit);
            if (reprise.etat == Reprise_virement::rien) reprise.etat = Reprise_virement::endommagee;
            return reprise;
        }
        const Reprise_virement de_debit = reprend_debit(debit, v, n);
        if (de_debit.etat != Reprise_virement::terminee || reprise.etat == Reprise_virement::rien)
            reprise = de_debit;
    }
    return reprise;
}

Issue_virement Enregistre_virement(ctxt& debit, ctxt& credit, const Fiche& fiche,
                                   const TMontant& montant) {
    // Only another account beside the debited one, or in the account folder.
    const std::string voisin = compte_voisin(debit.nom_fichier, credit.nom_fichier);
    if (voisin.empty() || voisin == chemin_systeme(debit.nom_fichier))
        return Issue_virement::non_fait;
    Changement_journal c(debit.nom_fichier, regles_compte());
    const std::size_t separateur = voisin.find_last_of('/');
    const std::string nu = separateur == std::string::npos ? voisin : voisin.substr(separateur + 1);
    const auto nomme = [&](bool dans_comptes) {
        return c.autre_compte(nu, dans_comptes) && chemin_systeme(c.autre().c_str()) == voisin;
    };
    if (!nomme(false) && !nomme(true)) return Issue_virement::non_fait;
    const std::string debite = chemin_systeme(debit.nom_fichier);
    const std::string quoi = "Virement " + texte_date(fiche.Date_Op) + " " + texte_montant(montant);
    c.decrit(quoi + " vers " + nu, quoi + " de " + debite.substr(debite.find_last_of('/') + 1));
    // Each side: its stored header with the entry's amount in its real balance.
    ctxt cotes[2] = {debit, credit};
    Fiche fiches[2] = {fiche, fiche};
    fiches[0].montant = -montant;
    fiches[1].montant = montant;
    ctxt apres[2];
    for (int part = 0; part < 2; ++part) {
        ctxt stocke{};
        if (Lecture_entete(cotes[part].nom_fichier, stocke) != 0 || stocke.suivant >= SUIVANT_MAX ||
            !somme_exacte(stocke.solde_reel, fiches[part].montant))
            return Issue_virement::non_fait;
        ctxt entete = cotes[part];
        std::memcpy(static_cast<void*>(&entete), &stocke, TAILLE_ENTETE);
        entete.date_sys = cotes[part].date_sys;
        entete.solde_reel += fiches[part].montant;
        if (!Prepare_ajout_fiches(c, part, entete, {fiches[part]}, apres[part]))
            return Issue_virement::non_fait;
    }
    switch (c.fait()) {
    case Changement_journal::Issue::faite:
        break;
    case Changement_journal::Issue::non_commencee:
        return Issue_virement::non_fait;
    case Changement_journal::Issue::en_attente:
        // Decided: finished now when the files let it, else at the next opening of either.
        if (Reprend_journaux(debit.nom_fichier, regles_compte(), {credit.nom_fichier}) !=
            Reprise_journal::terminee)
            return Issue_virement::en_attente;
        break;
    }
    for (const Fiche& f : fiches)
        ecriture_faite(&f);
    debit = apres[0];
    credit = apres[1];
    return Issue_virement::fait;
}
