// The commit of a closing and its taking up after a stop.
#include "cloture.h"

#include "annulation.h"
#include "fct_base.h"
#include "fct_base/journal_compte.h"
#include "fichiers.h"
#include "intention.h"
#include "journal.h"
#include "tailles.h"
#include "textes.h"
#include "verrou.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr char SIGNATURE_MARQUE[] = "CLOTURE";
// The mark: its signature, a bare file name and a day number, each on its line.
constexpr std::size_t TAILLE_MAX_MARQUE = 4096;

// The folder part of `compte` with its backslash ("compte\"), or nothing.
std::string dossier_de(const char* compte) {
    const char* fin = std::strrchr(compte, '\\');
    const char* barre = std::strrchr(compte, '/');
    if (barre != nullptr && (fin == nullptr || barre > fin)) fin = barre;
    return fin == nullptr ? std::string() : std::string(compte, fin + 1);
}

// The mark read back: the archive's bare name and the closing date; false when it is not in
// that form.
bool lit_marque(const std::string& texte, std::string& nom, TDate& date) {
    const std::string entete = std::string(SIGNATURE_MARQUE) + "\r\n";
    if (texte.compare(0, entete.size(), entete) != 0) return false;
    const std::size_t fin_nom = texte.find("\r\n", entete.size());
    if (fin_nom == std::string::npos) return false;
    nom = texte.substr(entete.size(), fin_nom - entete.size());
    const std::string jour = texte.substr(fin_nom + 2);
    if (jour.size() < 3 || jour.size() > 12 || jour[0] < '0' || jour[0] > '9' ||
        jour.compare(jour.size() - 2, 2, "\r\n") != 0)
        return false;
    char* fin = nullptr;
    const unsigned long julien = std::strtoul(jour.c_str(), &fin, 10);
    if (fin != jour.c_str() + jour.size() - 2 || julien == 0 || julien > UINT32_MAX) return false;
    const std::uint32_t valeur = static_cast<std::uint32_t>(julien);
    std::memcpy(static_cast<void*>(&date), &valeur, sizeof valeur);
    return date.IsValid();
}

void retire(const std::string& nom) {
    if (fichier_ordinaire(nom.c_str())) supprime_fichier(nom.c_str());
}

// The copies of two-account changes beside other files of the account's folder that name this
// account, or that are not whole beside no file (an archive a stopped closing never made):
// taken up under that file's lock, both locks held, so that a closing stopped at any point
// leaves nothing beside its archive once the account is opened.
void reprend_copies_voisines(const char* compte) {
    const std::string ici = chemin_systeme(compte);
    const std::size_t separateur = ici.find_last_of('/');
    const std::string dossier = separateur == std::string::npos ? "." : ici.substr(0, separateur);
    const std::string suffixe = nom_journal_deux("");
    for (const std::string& entree : liste_dossier(dossier.c_str())) {
        if (entree.size() <= suffixe.size() ||
            entree.compare(entree.size() - suffixe.size(), suffixe.size(), suffixe) != 0)
            continue;
        const std::string voisin =
            regles_compte().autre(compte, entree.substr(0, entree.size() - suffixe.size()), false);
        if (voisin.empty() || voisin == ici) continue;
        std::string octets;
        Journal journal;
        Entete_journal entete{};
        const bool entier =
            lit_fichier(nom_journal_deux(voisin).c_str(), octets, TAILLE_MAX_JOURNAL) &&
            lit_journal(octets, journal, entete);
        if (entier ? regles_compte().autre(voisin, journal.autre, journal.autre_dans_comptes) != ici
                   : fichier_ordinaire(voisin.c_str()))
            continue;
        Verrou verrou;
        if (verrou.prend(voisin.c_str()) == Verrou::Prise::prise)
            (void)Reprend_journaux(voisin, regles_compte(), {ici});
    }
}

} // namespace

std::string nom_marque_cloture(const char* compte) {
    return std::string(compte) + ".clo";
}

std::string nom_archive(const char* compte, const char* nom) {
    std::string simple(nom);
    if (simple.empty() || simple.find_first_of("\\/: ") != std::string::npos ||
        simple.find_first_not_of('.') == std::string::npos || simple.front() == '.')
        return std::string();
    const std::size_t point = simple.rfind('.');
    if (point == std::string::npos)
        simple += EXTENSION_COMPTE;
    else if (!egal_sans_casse(std::string_view(simple).substr(point), EXTENSION_COMPTE))
        return std::string();
    const std::string complet = dossier_de(compte) + simple;
    return complet.size() > static_cast<std::size_t>(LONG_NOM) ? std::string() : complet;
}

bool lit_compte_entier(const char* nom, std::vector<unsigned char>& octets) {
    ctxt entete{};
    if (Lecture_entete(nom, entete) != 0) return false;
    const std::size_t taille = static_cast<std::size_t>(taille_entete());
    const int nombre = entete.suivant - 1;
    octets.assign(taille + static_cast<std::size_t>(nombre) * sizeof(Fiche), 0);
    std::memcpy(octets.data(), static_cast<const void*>(&entete), taille);
    return nombre == 0 ||
           Lecture_bloc(nom, 1, nombre, reinterpret_cast<Fiche*>(octets.data() + taille)) == nombre;
}

int commit_cloture(ctxt& contexte, const std::string& archive, const TDate& date,
                   const Partage_cloture& partage) {
    const char* nom = contexte.nom_fichier;
    if (Reprise_intention(nom) == -1) return -1;
    // The archive is made under its own lock: no other program makes a file of that name
    // meanwhile, and none takes up the change before it is whole.
    Verrou verrou_archive;
    if (verrou_archive.prend(archive.c_str()) != Verrou::Prise::prise ||
        fichier_ordinaire(archive.c_str()) || est_un_lien(archive.c_str()))
        return -1;
    const std::string nu = archive.substr(dossier_de(archive.c_str()).size());
    Changement_journal c(nom, regles_compte());
    std::string actuel;
    if (!c.autre_compte(nu, false) || !lit_fichier(nom, actuel, TAILLE_MAX_COMPTE)) return -1;
    const std::string quoi = "Exercice au " + texte_date(date);
    c.decrit(quoi + " vers " + nu, quoi + " de " + std::string(nom).substr(dossier_de(nom).size()));
    // The account replaced whole; the archive, a new file, written whole from the journal.
    if (!c.remplace(0, FICHIER_COMPTE, &actuel,
                    std::string(partage.compte.begin(), partage.compte.end())))
        return -1;
    c.ajoute(1, FICHIER_COMPTE, -1, std::string(partage.archive.begin(), partage.archive.end()));
    switch (c.fait()) {
    case Changement_journal::Issue::faite:
        break;
    case Changement_journal::Issue::non_commencee:
        return -1;
    case Changement_journal::Issue::en_attente:
        // Decided, so done as every commit counts it: finished now when the files let it, else
        // before the account's next change or at its next opening.
        (void)Reprend_journaux(nom, regles_compte(), {c.autre()});
        break;
    }
    annulation_nomme("CLOTURE");
    ecriture_faite(nullptr);
    std::memcpy(static_cast<void*>(&contexte), partage.compte.data(),
                static_cast<std::size_t>(taille_entete()));
    return 0;
}

int reprise_cloture(const char* compte) {
    reprend_copies_voisines(compte);
    const std::string marque = nom_marque_cloture(compte);
    retire(marque + ".tmp");
    if (!fichier_ordinaire(marque.c_str())) return 0;
    std::string texte, nom;
    TDate date;
    std::string archive;
    if (!lit_fichier(marque.c_str(), texte, TAILLE_MAX_MARQUE) || !lit_marque(texte, nom, date) ||
        (archive = nom_archive(compte, nom.c_str())).empty() ||
        archive != dossier_de(compte) + nom) {
        retire(marque);
        return -1;
    }
    retire(archive + ".tmp");
    std::vector<unsigned char> octets;
    if (!lit_compte_entier(compte, octets)) return 0;
    Partage_cloture partage;
    if (partage_cloture(octets, date, partage) == Refus_cloture::rien_a_deplacer) {
        retire(marque);
        return 1;
    }
    // The account as before the closing: the archive goes if it is the one the closing wrote.
    std::vector<unsigned char> ecrite;
    const std::size_t entete = static_cast<std::size_t>(taille_entete());
    if (lit_compte_entier(archive.c_str(), ecrite) && ecrite.size() == partage.archive.size() &&
        std::memcmp(ecrite.data() + entete, partage.archive.data() + entete,
                    ecrite.size() - entete) == 0 &&
        !supprime_fichier(archive.c_str()))
        return 0;
    retire(marque);
    return 2;
}
