// Reconciliation from the bank's statement, without the screen: which entries a line may be,
// which lines were handled before, the code a new line is offered, and the writes that mark
// an entry or record a new one, each written before any balance moves.
#include "rapprochement.h"

#include "annulation.h"
#include "code.h"
#include "fct_base.h"
#include "fct_base/journal_compte.h"
#include "fichiers.h"
#include "libelle.h"
#include "somme.h"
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
    Releve releve;
    releve.lignes.push_back(ligne);
    Correspondances correspondances;
    if (!correspondances.lit(contexte, releve)) return {};
    return correspondances.libres(0);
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
    const std::string derive = nom_derive(nom_fichier, ".rap");
    std::snprintf(nom, LONG_NOM + 1, "%s", derive.c_str());
    return derive.empty() ? -1 : 0;
}

bool Lignes_traitees::lit(const char* nom) {
    lignes_.clear();
    termine_ = true;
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
    termine_ = octets.empty() || octets.back() == '\n';
    std::size_t debut = 0;
    for (;;) {
        const std::size_t fin = octets.find('\n', debut);
        if (fin == std::string::npos) break;
        std::string texte = octets.substr(debut, fin - debut);
        debut = fin + 1;
        if (!texte.empty() && texte.back() == '\r') texte.pop_back();
        const std::size_t tab = texte.find('\t');
        const std::string cle = texte.substr(0, tab);
        if (cle.empty()) continue;
        Ligne& ligne = lignes_[cle];
        if (tab == std::string::npos) {
            ligne.confirmee = true;
            continue;
        }
        unsigned long op = 0;
        unsigned long marquage = 0;
        char reste = 0;
        if (std::sscanf(texte.c_str() + tab + 1, "%lu %lu%c", &op, &marquage, &reste) != 2)
            continue;
        ligne.fiche =
            Fiche_traitee{static_cast<std::uint32_t>(op), static_cast<std::uint32_t>(marquage)};
        ligne.confirmee = false;
    }
    return true;
}

const Fiche_traitee* Lignes_traitees::fiche(const std::string& cle) const {
    const auto trouve = lignes_.find(cle);
    return trouve == lignes_.end() || !trouve->second.fiche ? nullptr : &*trouve->second.fiche;
}

bool Lignes_traitees::confirmee(const std::string& cle) const {
    const auto trouve = lignes_.find(cle);
    return trouve != lignes_.end() && trouve->second.confirmee;
}

bool Lignes_traitees::ecrit(const char* nom, const std::string& texte) {
    // Undone by cutting the file back to its size now (or removing it when it is not there).
    annulation_garde_en_place(nom, 0);
    const std::string octets = ligne(texte);
    if (!ajoute_au_fichier(nom, octets.data(), octets.size(), true)) {
        termine_ = false;
        return false;
    }
    annulation_fait(nullptr);
    termine_ = true;
    return true;
}

std::string Lignes_traitees::ligne(const std::string& cle) const {
    // What a stop cut short before it ends here, so that it spoils no line.
    return (termine_ ? "" : "\r\n") + cle + "\r\n";
}

void Lignes_traitees::ajoutee(const std::string& cle) {
    lignes_[cle].confirmee = true;
    termine_ = true;
}

bool Lignes_traitees::confirme(const char* nom, const std::string& cle) {
    if (!ecrit(nom, cle)) return false;
    lignes_[cle].confirmee = true;
    return true;
}

bool Correspondances::lit(const ctxt& contexte, const Releve& releve) {
    par_ligne_.assign(releve.lignes.size(), {});
    fiches_.clear();
    prises_.clear();
    jours_.clear();
    // The lines by amount, so that each entry is compared with the lines of its amount only.
    std::map<std::int64_t, std::vector<int>> par_montant;
    for (std::size_t k = 0; k < releve.lignes.size(); ++k)
        par_montant[en_centimes(releve.lignes[k].montant)].push_back(static_cast<int>(k));
    struct Candidat {
        long ecart;
        int numero;
    };
    std::vector<std::vector<Candidat>> trouves(releve.lignes.size());
    Lecteur_fiches lecteur(contexte.nom_fichier);
    for (int numero = 1; numero < contexte.suivant; ++numero) {
        const Fiche* fiche = lecteur.fiche(numero);
        if (fiche == nullptr) {
            par_ligne_.assign(releve.lignes.size(), {});
            fiches_.clear();
            jours_.clear();
            return false;
        }
        const std::uint32_t jour = TDate(fiche->Date_Op).Julian();
        jours_.push_back(jour);
        const TMontant montant = fiche->montant;
        const auto lignes = par_montant.find(en_centimes(montant));
        if (lignes == par_montant.end()) continue;
        for (const int k : lignes->second) {
            const Ligne_releve& ligne = releve.lignes[static_cast<std::size_t>(k)];
            if (!(montant == ligne.montant)) continue;
            const Mode_Paiement mode = fiche->mode_paiement;
            if (ligne.numero_chq != 0 &&
                (mode.type != TYPE_CHEQUE || mode.numero_chq != ligne.numero_chq))
                continue;
            const long ecart = static_cast<long>(jour) - static_cast<long>(ligne.Date_Op.Julian());
            if (std::labs(ecart) > ECART_MAX_JOURS) continue;
            trouves[static_cast<std::size_t>(k)].push_back({ecart, numero});
            fiches_[numero] = *fiche;
        }
    }
    for (std::size_t k = 0; k < trouves.size(); ++k) {
        std::stable_sort(trouves[k].begin(), trouves[k].end(),
                         [](const Candidat& a, const Candidat& b) {
                             if (std::labs(a.ecart) != std::labs(b.ecart))
                                 return std::labs(a.ecart) < std::labs(b.ecart);
                             return a.ecart < b.ecart;
                         });
        for (const Candidat& c : trouves[k])
            par_ligne_[k].push_back(c.numero);
    }
    return true;
}

std::vector<int> Correspondances::libres(int k) const {
    std::vector<int> numeros;
    for (const int numero : par_ligne_.at(static_cast<std::size_t>(k)))
        if (!est_marquee(fiches_.at(numero))) numeros.push_back(numero);
    return numeros;
}

std::vector<int> Correspondances::deja_marquees(int k) const {
    std::vector<int> numeros;
    for (const int numero : par_ligne_.at(static_cast<std::size_t>(k)))
        if (est_marquee(fiches_.at(numero)) && prises_.count(numero) == 0)
            numeros.push_back(numero);
    return numeros;
}

bool Correspondances::reclame(int k, const Fiche_traitee* traitee, bool confirmee) {
    for (const int numero : deja_marquees(k)) {
        const Fiche& fiche = fiches_.at(numero);
        if (traitee == nullptr || (TDate(fiche.Date_Op).Julian() == traitee->jour_op &&
                                   TDate(fiche.Date_Marquage).Julian() == traitee->jour_marquage)) {
            prises_.insert(numero);
            return true;
        }
    }
    return confirmee;
}

void Correspondances::prend(int numero) {
    prises_.insert(numero);
}

void Correspondances::marque(int numero, const TDate& date) {
    fiches_.at(numero).Date_Marquage = date;
    prises_.insert(numero);
}

void Correspondances::insere(const Fiche& fiche) {
    // Where Ajout_fiche puts it: after the last entry, back past those dated after it.
    const std::uint32_t jour = TDate(fiche.Date_Op).Julian();
    std::size_t place = jours_.size();
    while (place > 0 && jour < jours_[place - 1])
        --place;
    jours_.insert(jours_.begin() + static_cast<std::ptrdiff_t>(place), jour);
    const int numero = static_cast<int>(place) + 1;
    const auto decale = [numero](int n) { return n >= numero ? n + 1 : n; };
    for (std::vector<int>& numeros : par_ligne_)
        for (int& n : numeros)
            n = decale(n);
    std::map<int, Fiche> fiches;
    for (const auto& [n, f] : fiches_)
        fiches.emplace(decale(n), f);
    fiches_ = std::move(fiches);
    std::set<int> prises;
    for (const int n : prises_)
        prises.insert(decale(n));
    prises_ = std::move(prises);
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

int marque_fiche(pctxt contexte, int numero, Fiche& fiche, const TDate& date,
                 const Ajout_compagnon* compagnon) {
    if (est_marquee(fiche)) return -3;
    if (!date.IsValid() || date.Year() == ANNEE_NON_MARQUEE) return -2;
    Fiche marquage = fiche;
    marquage.Date_Marquage = date;
    // As MARQUAGE records it: the entry and the bank balance together.
    const int marque = Marque_fiche(contexte, numero, marquage, compagnon);
    if (marque == -2) return -4;
    if (marque != 0) return -1;
    fiche = marquage;
    return 0;
}

int enregistre_fiche(pctxt contexte, const Fiche& fiche, const Ajout_compagnon* compagnon) {
    if (contexte->suivant >= SUIVANT_MAX) return -2;
    if (contexte->suivant < 1) return -3;
    if (!somme_exacte(contexte->solde_reel, fiche.montant) ||
        (est_marquee(fiche) && !somme_exacte(contexte->solde_banque, fiche.montant)))
        return -4;
    // The entry in date order, its count and the balances, recorded together.
    ctxt apres = *contexte;
    apres.solde_reel += TMontant(fiche.montant);
    if (est_marquee(fiche)) apres.solde_banque += TMontant(fiche.montant);
    if (Ajout_fiche(apres, fiche, compagnon) != 0) return -1;
    *contexte = apres;
    return 0;
}
