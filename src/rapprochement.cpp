// Reconciliation from the bank's statement, without the screen: which entries a line may be,
// which lines were handled before, the code a new line is offered, and the writes that mark
// an entry or record a new one, each written before any balance moves.
#include "rapprochement.h"

#include "annulation.h"
#include "code.h"
#include "fct_base.h"
#include "fichiers.h"
#include "libelle.h"
#include "part1.h"
#include "textes.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

constexpr std::size_t LONG_COMPARAISON = 12;
constexpr std::size_t LONG_COMPARAISON_MIN = 3;

// A key is one line of the companion file: no line end, no other control character.
std::string sans_controle(const std::string& texte) {
    std::string net = texte;
    for (char& c : net)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return net;
}

} // namespace

std::vector<int> candidats(const ctxt& contexte, const Ligne_releve& ligne) {
    struct Candidat {
        long ecart;
        int numero;
    };
    std::vector<Candidat> trouves;
    const long date_ligne = static_cast<long>(ligne.Date_Op.Julian());
    Lecteur_fiches lecteur(contexte.nom_fichier);
    for (int numero = 1; numero < contexte.suivant; ++numero) {
        const Fiche* fiche = lecteur.fiche(numero);
        if (fiche == nullptr) break;
        if (est_marquee(*fiche) || !(TMontant(fiche->montant) == ligne.montant)) continue;
        const Mode_Paiement mode = fiche->mode_paiement;
        if (ligne.numero_chq != 0 &&
            (mode.type != TYPE_CHEQUE || mode.numero_chq != ligne.numero_chq))
            continue;
        const long ecart = static_cast<long>(TDate(fiche->Date_Op).Julian()) - date_ligne;
        if (std::labs(ecart) <= ECART_MAX_JOURS) trouves.push_back({ecart, numero});
    }
    std::stable_sort(trouves.begin(), trouves.end(), [](const Candidat& a, const Candidat& b) {
        if (std::labs(a.ecart) != std::labs(b.ecart))
            return std::labs(a.ecart) < std::labs(b.ecart);
        return a.ecart < b.ecart;
    });
    std::vector<int> numeros;
    for (const Candidat& c : trouves)
        numeros.push_back(c.numero);
    return numeros;
}

std::vector<std::string> cles_des_lignes(const Releve& releve) {
    std::vector<std::string> cles;
    std::map<std::string, int> vues;
    for (const Ligne_releve& ligne : releve.lignes) {
        std::string cle;
        if (!ligne.fitid.empty()) {
            cle = "F " + ligne.fitid;
        } else {
            char date[16];
            std::snprintf(date, sizeof date, "%04u%02u%02u", ligne.Date_Op.Year(),
                          ligne.Date_Op.Month(), ligne.Date_Op.DayOfMonth());
            cle =
                std::string("L ") + date + " " + texte_montant(ligne.montant) + " " + ligne.libelle;
        }
        cle = sans_controle(cle);
        const int rang = ++vues[cle];
        if (rang > 1) cle += " #" + std::to_string(rang);
        cles.push_back(cle);
    }
    return cles;
}

int nom_compagnon(const char* nom_fichier, char* nom) {
    // The same rule as the recurring-operations file: the extension replaced, or added.
    if (derive_Nom_auto(nom_fichier, nom) != 0) return -1;
    std::memcpy(nom + std::strlen(nom) - 4, ".rap", 4);
    return 0;
}

bool Lignes_traitees::lit(const char* nom) {
    lignes_.clear();
    cles_.clear();
    errno = 0;
    std::FILE* f = ouvre_fichier(nom, "rb");
    if (f == nullptr) return errno == ENOENT;
    std::string octets;
    char bloc[4096];
    std::size_t lus;
    while ((lus = std::fread(bloc, 1, sizeof bloc, f)) > 0)
        octets.append(bloc, lus);
    const bool lu = std::ferror(f) == 0;
    std::fclose(f);
    if (!lu) return false;
    std::size_t debut = 0;
    while (debut < octets.size()) {
        std::size_t fin = octets.find('\n', debut);
        if (fin == std::string::npos) fin = octets.size();
        std::string ligne = octets.substr(debut, fin - debut);
        debut = fin + 1;
        if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
        if (ligne.empty()) continue;
        lignes_.push_back(ligne);
        cles_.insert(ligne);
    }
    return true;
}

bool Lignes_traitees::ajoute(const char* nom, const std::string& cle) {
    std::string octets;
    for (const std::string& ligne : lignes_)
        octets += ligne + "\r\n";
    octets += cle + "\r\n";
    annulation_garde_remplacement(nom);
    if (!remplace_fichier(nom, octets.data(), octets.size())) return false;
    annulation_fait(nullptr);
    lignes_.push_back(cle);
    cles_.insert(cle);
    return true;
}

bool commence_de_meme(const char* libelle1, const char* libelle2) {
    const std::string a = forme_comparee(libelle1, LONG_LIBELLE + 1);
    const std::string b = forme_comparee(libelle2, LONG_LIBELLE + 1);
    if (a.size() < LONG_COMPARAISON_MIN || b.size() < LONG_COMPARAISON_MIN) return false;
    const std::size_t n = std::min({LONG_COMPARAISON, a.size(), b.size()});
    return a.compare(0, n, b, 0, n) == 0;
}

std::string code_propose(const ctxt& contexte, const std::string& libelle) {
    char cherche[LONG_LIBELLE + 1];
    std::snprintf(cherche, sizeof cherche, "%s", libelle.c_str());
    Lecteur_fiches lecteur(contexte.nom_fichier, true);
    for (int numero = contexte.suivant - 1; numero >= 1; --numero) {
        const Fiche* fiche = lecteur.fiche(numero);
        if (fiche == nullptr) continue;
        if (!commence_de_meme(fiche->libelle, cherche)) continue;
        char code[LONG_CODE + 1];
        std::memcpy(code, fiche->code, LONG_CODE);
        code[LONG_CODE] = '\0';
        if (Code_bon(contexte.nom_fich_code, contexte.nb_code, code) == 0) return code;
    }
    return std::string();
}

Fiche fiche_de_ligne(const Ligne_releve& ligne, const char* code) {
    Fiche fiche{};
    fiche.Date_Op = ligne.Date_Op;
    fiche.mode_paiement.type = ligne.type;
    fiche.mode_paiement.numero_chq = ligne.type == TYPE_CHEQUE ? ligne.numero_chq : 0;
    std::snprintf(fiche.libelle, sizeof fiche.libelle, "%.*s", LONG_LIBELLE, ligne.libelle.c_str());
    fiche.montant = ligne.montant;
    std::snprintf(fiche.code, sizeof fiche.code, "%-*.*s", LONG_CODE, LONG_CODE, code);
    fiche.Date_Marquage = ligne.Date_Op;
    return fiche;
}

int marque_fiche(pctxt contexte, int numero, Fiche& fiche, const TDate& date) {
    if (est_marquee(fiche)) return -3;
    if (!date.IsValid() || date.Year() == ANNEE_NON_MARQUEE) return -2;
    Fiche marquage = fiche;
    marquage.Date_Marquage = date;
    // As MARQUAGE records it: the entry and the bank balance together.
    const int marque = Marque_fiche(contexte, numero, marquage);
    if (marque == -2) return -4;
    if (marque != 0) return -1;
    fiche = marquage;
    return 0;
}

int enregistre_fiche(pctxt contexte, const Fiche& fiche) {
    if (contexte->suivant >= SUIVANT_MAX) return -2;
    if (contexte->suivant < 1) return -3;
    if (!somme_exacte(contexte->solde_reel, fiche.montant) ||
        (est_marquee(fiche) && !somme_exacte(contexte->solde_banque, fiche.montant)))
        return -4;
    // The entry in date order, its count and the balances, recorded together.
    ctxt apres = *contexte;
    apres.solde_reel += TMontant(fiche.montant);
    if (est_marquee(fiche)) apres.solde_banque += TMontant(fiche.montant);
    if (Ajout_fiche(apres, fiche) != 0) return -1;
    *contexte = apres;
    return 0;
}
