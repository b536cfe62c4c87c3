// EVOLUTION (F7 at the main menu): the real and the bank balance at the end of each of the last
// 12 months up to the working date's month, with a bar of the real balance from a zero column
// (negative months to its left) and the bank balance's end marked on it. One pass over the
// account file gives every month. Tab shows the months ahead instead: the real balance at the
// end of the working date's month and of the 11 after it, from the current real balance and
// the recurring operations still to come, and the lowest balance they reach.
#include "part1.h"

#include "auto_op.h"
#include "console.h"
#include "cp437.h"
#include "fct_base.h"
#include "lignes.h"
#include "rapports.h"
#include "somme.h"
#include "textes.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

constexpr int NB_MOIS = 12;
using namespace lignes::evolution;
constexpr int LARGEUR_MIN = 12;
constexpr int LARGEUR_MOIS = 7; // 12/2026

constexpr const char* AIDE = CP437("Tab : mois à venir  P : imprimer  Esc : fin");
constexpr const char* AIDE_A_VENIR = CP437("Tab : mois passés  P : imprimer  Esc : fin");

// The balances at the end of each month, the first month first.
struct Evolution {
    int premier_mois = 0; // as mois_absolu counts them
    std::array<std::int64_t, NB_MOIS> reel{};
    std::array<std::int64_t, NB_MOIS> banque{};
    bool avec_banque = true;   // false for the months ahead, which have no bank balance
    std::int64_t plus_bas = 0; // the months ahead: the lowest real balance, and its day
    TDate date_plus_bas;
};

// The month of `jour` among the 12 (0 to 11), -1 before the first, NB_MOIS after the last;
// `debuts` holds the day numbers of the first days of the 12 months and of the month after.
int rang_du_mois(std::uint32_t jour, const std::array<std::uint32_t, NB_MOIS + 1>& debuts) {
    if (jour < debuts[0]) return -1;
    return static_cast<int>(std::upper_bound(debuts.begin(), debuts.end(), jour) - debuts.begin()) -
           1;
}

Evolution calcule(const ctxt& contexte) {
    Evolution e;
    e.premier_mois = mois_absolu(date_de_travail(contexte)) - (NB_MOIS - 1);
    std::array<std::uint32_t, NB_MOIS + 1> debuts{};
    for (int k = 0; k <= NB_MOIS; ++k)
        debuts[static_cast<std::size_t>(k)] = premier_jour(e.premier_mois + k).Julian();

    // What each month adds, then the running sums from the opening balances.
    std::array<std::int64_t, NB_MOIS> reel{};
    std::array<std::int64_t, NB_MOIS> banque{};
    const TMontant reel_init = contexte.solde_reel_init;
    const TMontant banque_init = contexte.solde_banque_init;
    std::int64_t avant_reel = en_centimes(reel_init);
    std::int64_t avant_banque = en_centimes(banque_init);
    Lecteur_fiches lecteur(contexte.nom_fichier);
    for (int i = 1; i < contexte.suivant; ++i) {
        const Fiche* fiche = lecteur.fiche(i);
        if (fiche == nullptr) break; // the file holds no more entries
        const std::int64_t montant = en_centimes(fiche->montant);
        const int op = rang_du_mois(fiche->Date_Op.Julian(), debuts);
        if (op < 0)
            avant_reel += montant;
        else if (op < NB_MOIS)
            reel[static_cast<std::size_t>(op)] += montant;
        if (!est_marquee(*fiche)) continue;
        const int marque = rang_du_mois(fiche->Date_Marquage.Julian(), debuts);
        if (marque < 0)
            avant_banque += montant;
        else if (marque < NB_MOIS)
            banque[static_cast<std::size_t>(marque)] += montant;
    }
    for (std::size_t k = 0; k < NB_MOIS; ++k) {
        avant_reel += reel[k];
        avant_banque += banque[k];
        e.reel[k] = avant_reel;
        e.banque[k] = avant_banque;
    }
    return e;
}

// The months ahead. Each recurring operation's occurrences, as the catch-up would append them
// (its next date, then every Frequence months on the day it keeps, or its month's last day), up
// to the last day of the 12th month; the balance moves on each day one falls on. The months are
// stepped through in order, each operation waiting in the list of the month of its next
// occurrence, so that every occurrence costs one addition to its day of the month.
Evolution a_venir(const ctxt& contexte, const std::vector<Op_Auto>& ops) {
    Evolution e;
    e.avec_banque = false;
    const TDate travail = date_de_travail(contexte);
    e.premier_mois = mois_absolu(travail);
    const int dernier_mois = e.premier_mois + NB_MOIS - 1;
    const TDate fin = premier_jour(dernier_mois + 1);
    struct Echeance {
        int frequence;
        unsigned jour; // the day wanted, 1 to 31
        std::int64_t montant;
        int suivante; // the next operation due in the same month, -1 after the last
    };
    std::vector<Echeance> echeances;
    std::vector<int> mois_depart; // each one's first month, as mois_absolu counts them
    int premier = e.premier_mois;
    for (const Op_Auto& op : ops) {
        if (!op.Valide() || !(op.Date_Suivant < fin)) continue;
        const int mois = mois_absolu(op.Date_Suivant);
        if (mois > dernier_mois) continue; // a working date the calendar cannot follow
        echeances.push_back(
            Echeance{op.Frequence, op.Jour_voulu(), en_centimes(op.Fiche_auto.montant), -1});
        mois_depart.push_back(mois);
        premier = std::min(premier, mois);
    }
    // The operations due in each month from the first, by the index of the first of them.
    std::vector<int> dus(static_cast<std::size_t>(dernier_mois - premier + 1), -1);
    const auto attend = [&](int i, int mois) {
        int& tete = dus[static_cast<std::size_t>(mois - premier)];
        echeances[static_cast<std::size_t>(i)].suivante = tete;
        tete = i;
    };
    for (std::size_t i = 0; i < echeances.size(); ++i)
        attend(static_cast<int>(i), mois_depart[i]);

    std::int64_t solde = en_centimes(contexte.solde_reel);
    e.plus_bas = solde;
    e.date_plus_bas = travail;
    for (int mois = premier; mois <= dernier_mois; ++mois) {
        const unsigned longueur = jours_du_mois(static_cast<unsigned>(mois % 12 + 1), mois / 12);
        std::array<std::int64_t, 32> par_jour{};
        int i = dus[static_cast<std::size_t>(mois - premier)];
        while (i >= 0) {
            Echeance& op = echeances[static_cast<std::size_t>(i)];
            const int suivante = op.suivante;
            par_jour[std::min(op.jour, longueur)] += op.montant;
            if (op.frequence <= dernier_mois - mois) attend(i, mois + op.frequence);
            i = suivante;
        }
        // A day whose occurrences add up to nothing leaves the balance and its lowest as they were.
        for (unsigned jour = 1; jour <= longueur; ++jour) {
            if (par_jour[jour] == 0) continue;
            solde += par_jour[jour];
            if (solde < e.plus_bas) {
                e.plus_bas = solde;
                e.date_plus_bas = TDate(jour, static_cast<unsigned>(mois % 12 + 1),
                                        static_cast<unsigned>(mois / 12));
            }
        }
        if (mois >= e.premier_mois) e.reel[static_cast<std::size_t>(mois - e.premier_mois)] = solde;
    }
    return e;
}

// The recurring operations of the account; none when its ".aut" file cannot be read.
std::vector<Op_Auto> operations_automatiques(const ctxt& contexte) {
    char nom[LONG_NOM + 1];
    std::vector<Op_Auto> ops;
    if (derive_Nom_auto(contexte.nom_fichier, nom) == 0) Lecture_op_auto(nom, ops);
    return ops;
}

std::string texte_mois(int mois) {
    char texte[16];
    std::snprintf(texte, sizeof texte, "%.2i/%.4i", mois % 12 + 1, mois / 12);
    return texte;
}

std::uint64_t grandeur(std::int64_t v) {
    return v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
}

// The figures' columns and the width of the bars.
struct Mise_en_page {
    int largeur = LARGEUR_MIN;
    int cases = 0;           // cells of the bar zone
    int zero = 0;            // cell of the zero column in it
    std::uint64_t plus = 0;  // largest positive balance
    std::uint64_t moins = 0; // largest magnitude of a negative one
};

Mise_en_page mise_en_page(const Evolution& e) {
    Mise_en_page m;
    for (std::size_t k = 0; k < NB_MOIS; ++k)
        for (std::int64_t v : {e.reel[k], e.avec_banque ? e.banque[k] : e.reel[k]}) {
            m.largeur = std::max(m.largeur, static_cast<int>(texte_centimes(v).size()));
            (v < 0 ? m.moins : m.plus) = std::max(v < 0 ? m.moins : m.plus, grandeur(v));
        }
    m.cases = CONSOLE_COLONNES - (LARGEUR_MOIS + (e.avec_banque ? 2 : 1) * (m.largeur + 1) + 1);
    // The zero column parts the zone as the largest negative and positive balances do.
    if (m.moins == 0)
        m.zero = 0;
    else if (m.plus == 0)
        m.zero = m.cases - 1;
    else
        m.zero = std::clamp(static_cast<int>(static_cast<unsigned __int128>(m.cases - 1) * m.moins /
                                             (m.moins + m.plus)),
                            1, m.cases - 2);
    return m;
}

std::string figures(const Evolution& e, std::size_t k, int largeur) {
    std::string texte = texte_mois(e.premier_mois + static_cast<int>(k)) + " " +
                        a_droite(texte_centimes(e.reel[k]), largeur) + " ";
    if (e.avec_banque) texte += a_droite(texte_centimes(e.banque[k]), largeur) + " ";
    return texte;
}

// Half cells of `v` on its side of the zero column, at the scale both sides share.
int demis(std::int64_t v, const Mise_en_page& m) {
    const int gauche = m.zero;
    const int droite = m.cases - 1 - m.zero;
    // The scale: the side that needs the most value per cell.
    const bool par_gauche =
        gauche > 0 && (droite == 0 || static_cast<unsigned __int128>(m.moins) * droite >
                                          static_cast<unsigned __int128>(m.plus) * gauche);
    const std::uint64_t plein = par_gauche ? m.moins : m.plus;
    const int cases = par_gauche ? gauche : droite;
    return std::min(demi_cases(grandeur(v), plein, cases), 2 * (v < 0 ? gauche : droite));
}

// The bar zone of month k: the zero column, the bar of the real balance, the bank balance's end.
std::string zone_barre(const Evolution& e, std::size_t k, const Mise_en_page& m) {
    if (m.cases < 3) return std::string();
    std::string zone(static_cast<std::size_t>(m.cases), ' ');
    const std::size_t zero = static_cast<std::size_t>(m.zero);
    zone[zero] = AXE;
    const int d = demis(e.reel[k], m);
    if (e.reel[k] >= 0) {
        const std::string b = barre(d);
        zone.replace(zero + 1, b.size(), b);
    } else {
        for (int i = 1; i <= d / 2; ++i)
            zone[zero - static_cast<std::size_t>(i)] = BLOC_PLEIN;
        if (d % 2 != 0) zone[zero - static_cast<std::size_t>(d / 2 + 1)] = BLOC_DROIT;
    }
    if (!e.avec_banque) return zone;
    const int db = demis(e.banque[k], m);
    const int pas = (db + 1) / 2;
    zone[e.banque[k] >= 0 ? zero + static_cast<std::size_t>(pas)
                          : zero - static_cast<std::size_t>(pas)] = DEMI_TEINTE;
    return zone;
}

std::string titres(const Evolution& e, int largeur) {
    if (!e.avec_banque) return cadre("MOIS", LARGEUR_MOIS) + " " + a_droite("SOLDE PREVU", largeur);
    return cadre("MOIS", LARGEUR_MOIS) + " " + a_droite("SOLDE REEL", largeur) + " " +
           a_droite("SOLDE BANQUE", largeur);
}

// Line 14 of the months ahead, and the last line of their printout.
std::string texte_plus_bas(const Evolution& e) {
    return "Solde le plus bas : " + texte_centimes(e.plus_bas) + " le " +
           texte_date_longue(e.date_plus_bas);
}

void dessine(const Evolution& e) {
    const Mise_en_page m = mise_en_page(e);
    ligne_rapport(1, titres(e, m.largeur), ATTR_SURBRILLANCE);
    for (std::size_t k = 0; k < NB_MOIS; ++k)
        ligne_rapport(PREMIERE_LIGNE + static_cast<int>(k),
                      figures(e, k, m.largeur) + zone_barre(e, k, m), ATTR_NORMAL);
    ligne_rapport(LIGNE_LEGENDE,
                  e.avec_banque
                      ? std::string(CP437("█ solde réel   ▒ fin du solde banque   │ zéro"))
                      : texte_plus_bas(e),
                  ATTR_NORMAL);
    efface_ligne(LIGNE_AIDE);
    cprintf("%s", e.avec_banque ? AIDE : AIDE_A_VENIR);
}

std::string rapport(const Evolution& e, const TDate& le) {
    const Mise_en_page m = mise_en_page(e);
    std::string octets = std::string(e.avec_banque ? "\rEVOLUTION" : "\rPREVISION") +
                         " DES SOLDES DE " + texte_mois(e.premier_mois) + " A " +
                         texte_mois(e.premier_mois + NB_MOIS - 1) +
                         " LE : " + texte_date_longue(le) + "\r\r" + titres(e, m.largeur) + "\r";
    for (std::size_t k = 0; k < NB_MOIS; ++k) {
        std::string ligne = figures(e, k, m.largeur);
        ligne.pop_back();
        octets += ligne + "\r";
    }
    if (!e.avec_banque) octets += "\r" + texte_plus_bas(e) + "\r";
    return octets + "\r\r";
}

} // namespace

void evolution(pctxt contexte) {
    eff_esp_trav();
    const Evolution passes = calcule(*contexte);
    const Evolution prevus = a_venir(*contexte, operations_automatiques(*contexte));
    bool a_venir_vus = false;
    for (;;) {
        const Evolution& e = a_venir_vus ? prevus : passes;
        dessine(e);
        const int touche = getkey();
        if (touche == key::tab) {
            a_venir_vus = !a_venir_vus;
            efface_ligne(LIGNE_MESSAGE);
            continue;
        }
        if (touche == key::esc) {
            eff_esp_fich();
            eff_esp_trav();
            return;
        }
        if (touche == 'p' || touche == 'P')
            imprime_rapport(rapport(e, date_de_travail(*contexte)), LIGNE_MESSAGE);
    }
}
