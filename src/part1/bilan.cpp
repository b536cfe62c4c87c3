// BILAN (F6 at the main menu): the totals of a period by accounting code, each with a bar of
// its debits; Tab shows the monthly budgets beside what was spent instead, then the net of each
// code month by month, six months at a time. One pass over the account file gives every sum;
// the budgets come from their own file beside the codes file.
#include "part1.h"

#include "budget.h"
#include "code.h"
#include "console.h"
#include "cp437.h"
#include "fct_base.h"
#include "lignes.h"
#include "messages.h"
#include "questions.h"
#include "rapports.h"
#include "somme.h"
#include "textes.h"
#include "verrou.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using namespace lignes::bilan;

// Widths of the columns: amounts at least LARGEUR_MIN, as wide as the widest.
constexpr int LARGEUR_MIN = 10;
constexpr int LARGEUR_NOMBRE = 5;
constexpr int LARGEUR_PART_MIN = 6;

constexpr char MARQUE_CHOIX = '\x10'; // the line B acts on

const char AIDE[] = "PgUp PgDn  Tab : montants/budgets/mois  B : budget  P : imprimer  Esc : fin";
static_assert(sizeof AIDE <= CONSOLE_COLONNES + 1, "the help fits its line");
constexpr const char* BUDGETS_ENDOMMAGES = CP437("Fichier des budgets endommagé : budgets non lus");
constexpr const char* REMPLACER_BUDGETS =
    CP437("Fichier des budgets endommagé : le remplacer (O/N) ");
constexpr const char* BUDGET_POSITIF = CP437("Un budget est un montant supérieur à 0.00");
constexpr const char* BUDGET_ENREGISTRE = CP437("Budget enregistré");
constexpr const char* BUDGET_NON_ENREGISTRE =
    CP437("Budget non enregistré : écriture impossible dans le fichier");

// The months view: six months across, each net in a cell of LARGEUR_CASE columns.
constexpr int MOIS_VUS = 6;
constexpr int LARGEUR_CASE = 10;

enum class Vue { montants, budgets, mois };

// One code's sums in one month of the period.
struct Mois_code {
    std::int64_t net;
    int mois; // from the period's first month, 0
    int nombre;
};

// One code's line: its sums over the period and its monthly budget.
struct Ligne {
    std::string code; // 9 bytes, blank-padded
    int nombre = 0;
    std::int64_t credits = 0;
    std::int64_t debits = 0; // 0 or less
    std::int64_t budget = 0; // monthly; 0 for none
    int rang = -1; // its months among those of Sommes; -1 for a code met only by its budget

    std::int64_t depense() const { return -debits; }
    bool depasse(int mois) const { return budget > 0 && depense() > budget * mois; }
};

// A code as the lines key it: its first 9 bytes up to its terminator, blank-padded.
std::string cle(const char* code, std::size_t taille) {
    std::string texte(code, strnlen(code, std::min<std::size_t>(taille, LONG_CODE)));
    texte.resize(LONG_CODE, ' ');
    return texte;
}

// Packed into two words, so that a code is found without building a text for each entry.
struct CleRapide {
    std::uint64_t tete;
    std::uint64_t fin;
};

// The lines of the codes met, found by their key: open addressing in a table of a power of two
// cells, never more than half full.
class Index {
  public:
    Index() : cases_(64) {}
    // The number of the key's line; `nouvelle` when it had none, which it then gets.
    std::uint32_t ligne(const CleRapide& cle, std::uint32_t nouvelle) {
        if (2 * (nombre_ + 1) > cases_.size()) agrandit();
        Case& c = trouve(cle.tete, static_cast<unsigned char>(cle.fin));
        if (!c.prise) {
            c = Case{cle.tete, nouvelle, static_cast<unsigned char>(cle.fin), true};
            ++nombre_;
        }
        return c.ligne;
    }

  private:
    // Sixteen bytes, so that the table stays small in the cache: the key's ninth byte alone
    // in its second word.
    struct Case {
        std::uint64_t tete;
        std::uint32_t ligne;
        unsigned char fin;
        bool prise;
    };
    Case& trouve(std::uint64_t tete, unsigned char fin) {
        const std::size_t masque = cases_.size() - 1;
        std::size_t i = static_cast<std::size_t>(
                            (tete ^ (std::uint64_t{fin} << 56)) * 0x9e3779b97f4a7c15ULL >> 40) &
                        masque;
        while (cases_[i].prise && !(cases_[i].tete == tete && cases_[i].fin == fin))
            i = (i + 1) & masque;
        return cases_[i];
    }
    void agrandit() {
        std::vector<Case> anciennes(cases_.size() * 2);
        anciennes.swap(cases_);
        for (const Case& c : anciennes)
            if (c.prise) trouve(c.tete, c.fin) = c;
    }
    std::vector<Case> cases_;
    std::size_t nombre_ = 0;
};

// The key of a code as cle() pads it, made in two words without a text: the bytes from the
// first zero on become blanks.
CleRapide cle_rapide(const char (&code)[LONG_CODE + 1]) {
    constexpr std::uint64_t UNS = 0x0101010101010101ULL;
    constexpr std::uint64_t BLANCS = 0x2020202020202020ULL;
    std::uint64_t tete;
    std::memcpy(&tete, code, sizeof tete);
    std::uint64_t fin = static_cast<unsigned char>(code[8]);
    const std::uint64_t zeros = (tete - UNS) & ~tete & (UNS << 7); // lowest: the first zero
    if (zeros != 0) {
        const int octets = __builtin_ctzll(zeros) / 8;
        const std::uint64_t gardes = octets == 0 ? 0 : ~std::uint64_t{0} >> (64 - 8 * octets);
        tete = (tete & gardes) | (BLANCS & ~gardes);
        fin = ' ';
    } else if (fin == 0) {
        fin = ' ';
    }
    return CleRapide{tete, fin};
}

// Months of one code in the order of months.
struct Mois_de {
    const Mois_code* debut_;
    const Mois_code* fin_;
    const Mois_code* begin() const { return debut_; }
    const Mois_code* end() const { return fin_; }
};

// The sums of a period, in one pass of the account file.
struct Sommes {
    std::int64_t ouverture = 0;  // real balance before the period's first day
    std::int64_t cloture = 0;    // real balance at the end of its last day
    std::vector<Ligne> par_code; // codes with entries in the period, in the order met
    // The months each of them has entries in, in the order of months: those of par_code[r]
    // from debuts[r] to debuts[r + 1].
    std::vector<Mois_code> mois;
    std::vector<std::size_t> debuts{0};

    // The months of line `l` from `premier` to `premier + nombre - 1` that have its entries.
    Mois_de entre(const Ligne& l, int premier, int nombre) const {
        if (l.rang < 0) return Mois_de{nullptr, nullptr};
        const std::size_t r = static_cast<std::size_t>(l.rang);
        const Mois_code* debut = mois.data() + debuts[r];
        const Mois_code* fin = mois.data() + debuts[r + 1];
        const auto avant = [](const Mois_code& a, int cherche) { return a.mois < cherche; };
        debut = std::lower_bound(debut, fin, premier, avant);
        return Mois_de{debut, std::lower_bound(debut, fin, premier + nombre, avant)};
    }
};

// An entry of the period: its line, its month, its amount.
struct Entree_mois {
    std::int64_t montant;
    std::uint32_t ligne;
    int mois;
};

// The entries of each line gathered, in the order of months, those of one month made one.
void range_par_mois(Sommes& sommes, const std::vector<Entree_mois>& entrees) {
    const std::size_t lignes = sommes.par_code.size();
    sommes.debuts.assign(lignes + 1, 0);
    for (std::size_t r = 0; r < lignes; ++r)
        sommes.debuts[r + 1] =
            sommes.debuts[r] + static_cast<std::size_t>(sommes.par_code[r].nombre);
    std::vector<std::size_t> place(sommes.debuts.begin(), sommes.debuts.end() - 1);
    sommes.mois.resize(entrees.size());
    for (const Entree_mois& e : entrees)
        sommes.mois[place[e.ligne]++] = Mois_code{e.montant, e.mois, 1};
    std::size_t garde = 0; // the months kept so far
    for (std::size_t r = 0; r < lignes; ++r) {
        const auto debut = sommes.mois.begin() + static_cast<std::ptrdiff_t>(sommes.debuts[r]);
        const auto fin = sommes.mois.begin() + static_cast<std::ptrdiff_t>(sommes.debuts[r + 1]);
        const auto par_mois = [](const Mois_code& a, const Mois_code& b) {
            return a.mois < b.mois;
        };
        if (!std::is_sorted(debut, fin, par_mois)) std::sort(debut, fin, par_mois);
        sommes.debuts[r] = garde;
        for (auto m = debut; m != fin; ++m) {
            if (garde > sommes.debuts[r] && sommes.mois[garde - 1].mois == m->mois) {
                sommes.mois[garde - 1].net += m->net;
                ++sommes.mois[garde - 1].nombre;
            } else {
                sommes.mois[garde++] = *m;
            }
        }
    }
    sommes.debuts[lignes] = garde;
    sommes.mois.resize(garde);
}

Sommes calcule(const ctxt& contexte, const TDate& du, const TDate& au) {
    Sommes sommes;
    // The first day of each month after the period's first.
    const int premier_mois = mois_absolu(du);
    const int nombre_mois = mois_absolu(au) - premier_mois + 1;
    std::vector<std::uint32_t> debuts;
    for (int k = 1; k < nombre_mois; ++k)
        debuts.push_back(premier_jour(premier_mois + k).Julian());
    int courant = 0; // the month of the last entry
    const TMontant initial = contexte.solde_reel_init;
    sommes.ouverture = en_centimes(initial);
    std::int64_t periode = 0;
    const std::uint32_t premier = du.Julian();
    const std::uint32_t dernier = au.Julian();
    std::vector<Entree_mois> entrees;
    // Each line's sums during the pass, apart from its texts, so that they stay in the cache.
    struct Cumul {
        std::int64_t credits = 0;
        std::int64_t debits = 0;
        int nombre = 0;
    };
    std::vector<Cumul> cumuls;
    entrees.reserve(static_cast<std::size_t>(std::max<int>(contexte.suivant - 1, 0)));
    Index index;
    Lecteur_fiches lecteur(contexte.nom_fichier);
    for (int i = 1; i < contexte.suivant; ++i) {
        const Fiche* fiche = lecteur.fiche(i);
        if (fiche == nullptr) break; // the file holds no more entries
        const std::uint32_t jour = fiche->Date_Op.Julian();
        const std::int64_t montant = en_centimes(fiche->montant);
        if (jour < premier) {
            sommes.ouverture += montant;
            continue;
        }
        if (jour > dernier) continue;
        periode += montant;
        const std::uint32_t n = index.ligne(cle_rapide(fiche->code),
                                            static_cast<std::uint32_t>(sommes.par_code.size()));
        if (n == sommes.par_code.size()) {
            sommes.par_code.push_back(Ligne{cle(fiche->code, sizeof fiche->code)});
            sommes.par_code.back().rang = static_cast<int>(n);
            cumuls.push_back(Cumul{});
        }
        Cumul& cumul = cumuls[n];
        ++cumul.nombre;
        (montant > 0 ? cumul.credits : cumul.debits) += montant;
        // In date order the month is the one before or a later one; any other is looked for.
        const auto depuis = debuts.begin() + courant;
        if (jour < (courant == 0 ? premier : debuts[static_cast<std::size_t>(courant - 1)]))
            courant =
                static_cast<int>(std::upper_bound(debuts.begin(), depuis, jour) - debuts.begin());
        else
            while (courant + 1 < nombre_mois && jour >= debuts[static_cast<std::size_t>(courant)])
                ++courant;
        entrees.push_back(Entree_mois{montant, n, courant});
    }
    for (std::size_t r = 0; r < cumuls.size(); ++r) {
        sommes.par_code[r].nombre = cumuls[r].nombre;
        sommes.par_code[r].credits = cumuls[r].credits;
        sommes.par_code[r].debits = cumuls[r].debits;
    }
    range_par_mois(sommes, entrees);
    sommes.cloture = sommes.ouverture + periode;
    return sommes;
}

// The lines shown: the codes of the codes file that have entries in the period or a budget,
// in the file's order, then the other codes so met, in the order of codes.
std::vector<Ligne> assemble(const Sommes& sommes, const std::vector<std::string>& codes,
                            const std::vector<Budget>& budgets) {
    std::unordered_map<std::string, Ligne> restantes;
    for (const Ligne& ligne : sommes.par_code)
        restantes.emplace(ligne.code, ligne);
    for (const Budget& budget : budgets)
        restantes.emplace(budget.code, Ligne{budget.code}).first->second.budget = budget.centimes;

    std::vector<Ligne> lignes;
    for (const std::string& code : codes) {
        const auto trouvee = restantes.find(cle(code.data(), code.size()));
        if (trouvee == restantes.end()) continue;
        lignes.push_back(trouvee->second);
        restantes.erase(trouvee);
    }
    std::vector<Ligne> autres;
    for (const auto& [code, ligne] : restantes)
        autres.push_back(ligne);
    std::sort(autres.begin(), autres.end(), [](const Ligne& a, const Ligne& b) {
        return fct_comparaison(a.code.c_str(), b.code.c_str()) < 0;
    });
    lignes.insert(lignes.end(), autres.begin(), autres.end());
    return lignes;
}

// Everything the screen shows, and the printout.
struct Bilan {
    TDate du, au;
    int mois = 1; // months the period touches
    Sommes sommes;
    std::vector<std::string> codes;
    std::string nom_budgets;
    std::vector<Budget> budgets;
    EtatBudgets etat = EtatBudgets::lus;
    std::vector<Ligne> lignes;
    Vue vue = Vue::montants;
    int choisie = 0; // index of the line B acts on
    int mois_vu = 0; // the months view's first month, from the period's first

    void rassemble() {
        lignes = assemble(sommes, codes, budgets);
        choisie = std::clamp(choisie, 0, std::max(static_cast<int>(lignes.size()) - 1, 0));
    }
};

std::string part_texte(std::int64_t depense, std::int64_t budget) {
    return budget > 0 ? std::to_string(depense * 100 / budget) + " %" : std::string();
}

std::uint64_t grandeur(std::int64_t v) {
    return v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
}

// The length of std::to_string(v), without the text.
std::size_t largeur_entier(std::int64_t v) {
    std::size_t n = v < 0 ? 2 : 1;
    for (std::uint64_t g = grandeur(v); g >= 10; g /= 10)
        ++n;
    return n;
}

// The length of texte_centimes(centimes), without the text.
std::size_t largeur_centimes(std::int64_t centimes) {
    return (centimes < 0 ? 1 : 0) +
           largeur_entier(static_cast<std::int64_t>(grandeur(centimes) / 100)) + 3;
}

// The length of part_texte(depense, budget), without the text.
std::size_t largeur_part(std::int64_t depense, std::int64_t budget) {
    return budget > 0 ? largeur_entier(depense * 100 / budget) + 2 : 0;
}

// The column titles, one text per line, then the totals: 80 columns at most, the first one
// left for the mark of the chosen line. The screen has only the lines of its page made; the
// widths are those of every line.
struct Table {
    std::string titres;
    std::vector<std::string> lignes;
    std::string total;
};

// The lines `premiere` to `premiere + nombre - 1` of b's lines, as far as there are.
struct Tranche {
    std::size_t premiere;
    std::size_t fin;
    Tranche(const Bilan& b, std::size_t debut, std::size_t nombre)
        : premiere(std::min(debut, b.lignes.size())),
          fin(premiere + std::min(nombre, b.lignes.size() - premiere)) {}
};

Table table_montants(const Bilan& b, const Tranche& tranche) {
    Ligne total{"TOTAL    "};
    std::uint64_t plus_grand = 0;
    for (const Ligne& l : b.lignes) {
        total.nombre += l.nombre;
        total.credits += l.credits;
        total.debits += l.debits;
        plus_grand = std::max(plus_grand, static_cast<std::uint64_t>(l.depense()));
    }
    std::size_t w = LARGEUR_MIN;
    auto mesure = [&w](const Ligne& l) {
        for (std::int64_t v : {l.credits, l.debits, l.credits + l.debits})
            w = std::max(w, largeur_centimes(v));
    };
    for (const Ligne& l : b.lignes)
        mesure(l);
    mesure(total);
    const int largeur = static_cast<int>(w);
    const int cases =
        CONSOLE_COLONNES - (1 + LONG_CODE + 1 + LARGEUR_NOMBRE + 3 * (largeur + 1) + 1);
    auto colonnes = [&](const std::string& code, const std::string& nombre, const std::string& cr,
                        const std::string& de, const std::string& net) {
        return " " + cadre(code, LONG_CODE) + " " + a_droite(nombre, LARGEUR_NOMBRE) + " " +
               a_droite(cr, largeur) + " " + a_droite(de, largeur) + " " + a_droite(net, largeur) +
               " ";
    };
    auto sommes = [&](const Ligne& l) {
        return colonnes(l.code, std::to_string(l.nombre), texte_centimes(l.credits),
                        texte_centimes(l.debits), texte_centimes(l.credits + l.debits));
    };
    Table t;
    t.titres = colonnes("CODE", "NB", "CREDITS", "DEBITS", "NET") +
               cadre("PART DES DEBITS", std::max(cases, 0));
    for (std::size_t i = tranche.premiere; i < tranche.fin; ++i) {
        const Ligne& l = b.lignes[i];
        t.lignes.push_back(sommes(l) + barre(demi_cases(static_cast<std::uint64_t>(l.depense()),
                                                        plus_grand, cases)));
    }
    t.total = sommes(total);
    return t;
}

Table table_budgets(const Bilan& b, const Tranche& tranche) {
    Ligne total{"TOTAL    "};
    for (const Ligne& l : b.lignes)
        if (l.budget > 0) {
            total.budget += l.budget;
            total.debits += l.debits;
        }
    std::size_t w = LARGEUR_MIN;
    std::size_t wp = LARGEUR_PART_MIN;
    auto mesure = [&](const Ligne& l) {
        w = std::max({w, largeur_centimes(l.budget * b.mois), largeur_centimes(l.depense())});
        wp = std::max(wp, largeur_part(l.depense(), l.budget * b.mois));
    };
    for (const Ligne& l : b.lignes)
        mesure(l);
    mesure(total);
    const int largeur = static_cast<int>(w);
    const int largeur_part = static_cast<int>(wp);
    const int cases = CONSOLE_COLONNES - (1 + LONG_CODE + 1 + 2 * (largeur + 1) + largeur_part + 1);
    auto colonnes = [&](const std::string& code, const std::string& budget,
                        const std::string& depense, const std::string& part) {
        return " " + cadre(code, LONG_CODE) + " " + a_droite(budget, largeur) + " " +
               a_droite(depense, largeur) + " " + a_droite(part, largeur_part) + " ";
    };
    auto sommes = [&](const Ligne& l) {
        const std::int64_t budget = l.budget * b.mois;
        return colonnes(l.code, budget > 0 ? texte_centimes(budget) : std::string(),
                        texte_centimes(l.depense()), part_texte(l.depense(), budget));
    };
    Table t;
    t.titres =
        colonnes("CODE", "BUDGET", "DEPENSE", "PART") + cadre("BUDGET UTILISE", std::max(cases, 0));
    for (std::size_t i = tranche.premiere; i < tranche.fin; ++i) {
        const Ligne& l = b.lignes[i];
        t.lignes.push_back(sommes(l) +
                           barre(demi_cases(static_cast<std::uint64_t>(l.depense()),
                                            static_cast<std::uint64_t>(l.budget * b.mois), cases)));
    }
    t.total = sommes(total);
    return t;
}

std::string texte_mois(int mois) {
    char texte[16];
    std::snprintf(texte, sizeof texte, "%.2i/%.4i", mois % 12 + 1, mois / 12);
    return texte;
}

// A net in `largeur` columns: exact, else in whole francs (rounded), else a row of stars.
std::string net_dans(std::int64_t centimes, std::size_t largeur) {
    std::string texte = texte_centimes(centimes);
    if (texte.size() <= largeur) return texte;
    texte = std::to_string((centimes + (centimes < 0 ? -50 : 50)) / 100);
    return texte.size() <= largeur ? texte : std::string(largeur, '*');
}

// Months `premier` to `premier + nombre - 1` of the period: each code's net in each, blank for
// a month without its entries, and the totals. On the screen (`exacte` false) the cells are
// LARGEUR_CASE wide; printed, as wide as the widest net.
Table table_mois(const Bilan& b, int premier, int nombre, bool exacte, const Tranche& tranche) {
    const std::size_t n = static_cast<std::size_t>(nombre);
    std::vector<Mois_code> totaux(n, Mois_code{0, 0, 0});
    std::size_t largeur = LARGEUR_CASE;
    for (const Ligne& l : b.lignes)
        for (const Mois_code& m : b.sommes.entre(l, premier, nombre)) {
            Mois_code& total = totaux[static_cast<std::size_t>(m.mois - premier)];
            total.net += m.net;
            total.nombre += m.nombre;
            if (exacte) largeur = std::max(largeur, largeur_centimes(m.net));
        }
    if (exacte)
        for (const Mois_code& total : totaux)
            largeur = std::max(largeur, largeur_centimes(total.net));
    const int w = static_cast<int>(largeur);
    const auto cellule = [&](const Mois_code* m) {
        if (m == nullptr || m->nombre == 0) return std::string();
        return exacte ? texte_centimes(m->net) : net_dans(m->net, largeur);
    };
    const int debut = mois_absolu(b.du) + premier;
    Table t;
    t.titres = " " + cadre("CODE", LONG_CODE);
    for (int k = 0; k < nombre; ++k)
        t.titres += " " + a_droite(texte_mois(debut + k), w);
    for (std::size_t i = tranche.premiere; i < tranche.fin; ++i) {
        const Ligne& l = b.lignes[i];
        std::vector<const Mois_code*> cellules(n, nullptr);
        for (const Mois_code& m : b.sommes.entre(l, premier, nombre))
            cellules[static_cast<std::size_t>(m.mois - premier)] = &m;
        std::string texte = " " + cadre(l.code, LONG_CODE);
        for (const Mois_code* m : cellules)
            texte += " " + a_droite(cellule(m), w);
        t.lignes.push_back(texte);
    }
    t.total = " " + cadre("TOTAL", LONG_CODE);
    for (const Mois_code& m : totaux)
        t.total += " " + a_droite(cellule(&m), w);
    return t;
}

int mois_affiches(const Bilan& b) {
    return std::min(MOIS_VUS, b.mois - b.mois_vu);
}

// The table of the view, its lines from `premiere` to `premiere + nombre - 1` made.
Table table(const Bilan& b, std::size_t premiere, std::size_t nombre) {
    const Tranche tranche(b, premiere, nombre);
    switch (b.vue) {
    case Vue::budgets:
        return table_budgets(b, tranche);
    case Vue::mois:
        return table_mois(b, b.mois_vu, mois_affiches(b), false, tranche);
    case Vue::montants:
        break;
    }
    return table_montants(b, tranche);
}

// Line 2: the period and the real balances at its two ends; a shorter form when the balances
// are too wide for the longer one.
std::string texte_periode(const Bilan& b) {
    const std::string periode = "Du " + texte_date_longue(b.du) + " au " + texte_date_longue(b.au);
    const std::string debut = texte_centimes(b.sommes.ouverture);
    const std::string fin = texte_centimes(b.sommes.cloture);
    const std::string long_texte =
        periode + CP437("  Solde réel  début : ") + debut + "  fin : " + fin;
    if (long_texte.size() <= static_cast<std::size_t>(CONSOLE_COLONNES)) return long_texte;
    return periode + " : " + debut + " -> " + fin;
}

void dessine(const Bilan& b) {
    const int premiere = b.choisie / LIGNES_PAGE * LIGNES_PAGE;
    const Table t = table(b, static_cast<std::size_t>(premiere), LIGNES_PAGE);
    ligne_rapport(1, t.titres, ATTR_SURBRILLANCE);
    ligne_rapport(LIGNE_PERIODE, texte_periode(b), ATTR_NORMAL);
    for (int k = 0; k < LIGNES_PAGE; ++k) {
        const int i = premiere + k;
        if (i >= static_cast<int>(b.lignes.size())) {
            ligne_rapport(PREMIERE_LIGNE + k, i == 0 ? AUCUNE_DONNEE_TROUVEE : std::string(),
                          ATTR_NORMAL);
            continue;
        }
        std::string texte = t.lignes[static_cast<std::size_t>(k)];
        if (i == b.choisie) texte[0] = MARQUE_CHOIX;
        const bool depasse =
            b.vue == Vue::budgets && b.lignes[static_cast<std::size_t>(i)].depasse(b.mois);
        ligne_rapport(PREMIERE_LIGNE + k, texte, depasse ? ATTR_SURBRILLANCE : ATTR_NORMAL);
    }
    ligne_rapport(LIGNE_TOTAL, t.total, ATTR_NORMAL);

    efface_ligne(LIGNE_AIDE);
    cprintf("%s", AIDE);
    efface_ligne(LIGNE_QUESTION);
    if (b.vue == Vue::budgets) cprintf("Budgets sur %i mois", b.mois);
    if (b.vue == Vue::mois)
        cprintf(CP437("Gauche, Droite : mois   (%i à %i sur %i)"), b.mois_vu + 1,
                b.mois_vu + mois_affiches(b), b.mois);
    efface_ligne(LIGNE_ETAT);
    if (b.etat == EtatBudgets::endommage) cprintf("%s", BUDGETS_ENDOMMAGES);
}

// The printout: a title, the period's balances, then the table shown, every page of it; for
// the months view, every month of the period, six months a block.
std::string rapport(const Bilan& b, const TDate& le) {
    const bool budgets = b.vue == Vue::budgets;
    std::string octets = "\r" +
                         std::string(budgets              ? "BUDGETS"
                                     : b.vue == Vue::mois ? "BILAN PAR MOIS"
                                                          : "BILAN") +
                         " DU " + texte_date_longue(b.du) + " AU " + texte_date_longue(b.au);
    if (budgets) octets += " (" + std::to_string(b.mois) + " MOIS)";
    octets += " LE : " + texte_date_longue(le) + "\r\r";
    octets += CP437("Solde réel au début : ") + texte_centimes(b.sommes.ouverture) + "\r";
    octets += CP437("Solde réel à la fin : ") + texte_centimes(b.sommes.cloture) + "\r\r";
    auto ligne = [&octets](std::string texte) {
        texte.erase(0, 1);
        texte.erase(texte.find_last_not_of(' ') + 1);
        octets += texte + "\r";
    };
    const auto tableau = [&](const Table& t) {
        ligne(t.titres);
        for (const std::string& texte : t.lignes)
            ligne(texte);
        if (t.lignes.empty()) octets += std::string(AUCUNE_DONNEE_TROUVEE) + "\r";
        ligne(t.total);
    };
    if (b.vue != Vue::mois) {
        tableau(table(b, 0, b.lignes.size()));
    } else {
        for (int premier = 0; premier < b.mois; premier += MOIS_VUS) {
            if (premier > 0) octets += "\r";
            tableau(table_mois(b, premier, std::min(MOIS_VUS, b.mois - premier), true,
                               Tranche(b, 0, b.lignes.size())));
        }
    }
    octets += "\r\r";
    return octets;
}

// The period, from the first day of the working date's month to the working date by default;
// the working date stays as it was. false on Esc.
bool periode(const ctxt& contexte, TDate& du, TDate& au) {
    ctxt copie = contexte;
    const TDate travail = date_de_travail(contexte);
    copie.date_sys = premier_jour(mois_absolu(travail));
    eff_esp_trav();
    gotoxy(1, LIGNE_AIDE);
    cprintf(CP437("BILAN : premier jour de la période"));
    if (Saisie_date(&copie, du, 0) != 0) {
        eff_esp_trav();
        return false;
    }
    for (;;) {
        copie.date_sys = travail;
        efface_ligne(LIGNE_AIDE);
        cprintf(CP437("BILAN : dernier jour de la période (du %s)"), texte_date_longue(du).c_str());
        if (Saisie_date(&copie, au, 0) != 0) {
            eff_esp_trav();
            return false;
        }
        if (au >= du) break;
        efface_ligne(LIGNE_ETAT);
        cprintf(CP437("La fin de la période précède son début"));
    }
    eff_esp_trav();
    return true;
}

// B: the monthly budget of the chosen line's code set, changed, or removed (an empty answer),
// then the whole budgets file written. A damaged file is replaced only when the user says so.
void change_budget(Bilan& b) {
    if (b.lignes.empty()) return;
    const Ligne& ligne = b.lignes[static_cast<std::size_t>(b.choisie)];
    eff_esp_trav();
    // Another talvine, on another account of the folder, may change the budgets too: the file
    // is locked, then read again, so that a budget it set since is not written over.
    Verrou verrou;
    const Verrou::Prise prise = verrou.prend(b.nom_budgets.c_str());
    if (prise != Verrou::Prise::prise) {
        efface_ligne(LIGNE_MESSAGE);
        cprintf("%s", prise == Verrou::Prise::occupee
                          ? CP437("Budgets modifiés par un autre programme : réessayez plus tard")
                      : prise == Verrou::Prise::lien
                          ? CP437("Fichier des budgets refusé : c'est un lien symbolique")
                          : "Verrou impossible pour le fichier des budgets");
        return;
    }
    b.etat = Lecture_budgets(b.nom_budgets.c_str(), b.budgets);
    if (b.etat == EtatBudgets::endommage &&
        question_oui_non(LIGNE_QUESTION, REMPLACER_BUDGETS, "N") != 1) {
        eff_esp_trav();
        return;
    }
    std::vector<Budget> budgets =
        b.etat == EtatBudgets::endommage ? std::vector<Budget>() : b.budgets;
    const auto place = std::find_if(budgets.begin(), budgets.end(), [&](const Budget& x) {
        return std::strncmp(x.code, ligne.code.c_str(), LONG_CODE) == 0;
    });
    const std::string defaut =
        place == budgets.end() ? std::string() : texte_centimes(place->centimes);
    const std::string question = "Budget mensuel de " + ligne.code + " (vide : aucun) ";
    efface_ligne(LIGNE_QUESTION);
    char tampon[LONG_MONTANT + 1];
    TMontant montant;
    Reponse lu;
    for (;;) {
        lu = Saisie_montant(LIGNE_QUESTION, question.c_str(),
                            defaut.empty() ? nullptr : defaut.c_str(), LIGNE_REPONSE, tampon,
                            montant, 1);
        if (lu == Reponse::echap) {
            eff_esp_trav();
            return;
        }
        if (lu == Reponse::vide || en_centimes(montant) > 0) break;
        efface_ligne(LIGNE_REPONSE);
        cprintf("%s", BUDGET_POSITIF);
    }
    if (place != budgets.end()) budgets.erase(place);
    if (lu == Reponse::donnee) {
        Budget nouveau{};
        std::memcpy(nouveau.code, ligne.code.data(), LONG_CODE);
        nouveau.centimes = en_centimes(montant);
        budgets.push_back(nouveau);
    }
    eff_esp_trav();
    if (!Enregistre_budgets(b.nom_budgets.c_str(), budgets)) {
        efface_ligne(LIGNE_MESSAGE);
        cprintf("%s", BUDGET_NON_ENREGISTRE);
        return;
    }
    Lecture_budgets(b.nom_budgets.c_str(), b.budgets);
    b.etat = EtatBudgets::lus;
    b.vue = Vue::budgets;
    b.rassemble();
    efface_ligne(LIGNE_MESSAGE);
    cprintf("%s", BUDGET_ENREGISTRE);
}

} // namespace

void bilan(pctxt contexte) {
    Bilan b;
    if (!periode(*contexte, b.du, b.au)) return;
    b.mois = mois_absolu(b.au) - mois_absolu(b.du) + 1;
    b.codes = Lecture_codes(contexte->nom_fich_code,
                            std::clamp(static_cast<int>(contexte->nb_code), 0, MAX_CODES));
    b.nom_budgets = nom_fichier_budgets(contexte->nom_fich_code);
    b.etat = Lecture_budgets(b.nom_budgets.c_str(), b.budgets);
    b.sommes = calcule(*contexte, b.du, b.au);
    b.rassemble();

    for (;;) {
        dessine(b);
        const int derniere = std::max(static_cast<int>(b.lignes.size()) - 1, 0);
        switch (getkey()) {
        case key::esc:
            eff_esp_fich();
            eff_esp_trav();
            return;
        case key::pgdn:
            if (b.choisie / LIGNES_PAGE < derniere / LIGNES_PAGE)
                b.choisie = std::min(b.choisie + LIGNES_PAGE, derniere);
            break;
        case key::pgup:
            if (b.choisie >= LIGNES_PAGE) b.choisie -= LIGNES_PAGE;
            break;
        case key::down:
            b.choisie = std::min(b.choisie + 1, derniere);
            break;
        case key::up:
            b.choisie = std::max(b.choisie - 1, 0);
            break;
        case key::tab:
            b.vue = b.vue == Vue::montants  ? Vue::budgets
                    : b.vue == Vue::budgets ? Vue::mois
                                            : Vue::montants;
            efface_ligne(LIGNE_MESSAGE);
            break;
        case key::left:
            if (b.vue == Vue::mois) b.mois_vu = std::max(b.mois_vu - 1, 0);
            break;
        case key::right:
            if (b.vue == Vue::mois)
                b.mois_vu = std::min(b.mois_vu + 1, std::max(b.mois - MOIS_VUS, 0));
            break;
        case 'b':
        case 'B':
            change_budget(b);
            break;
        case 'p':
        case 'P':
            imprime_rapport(rapport(b, date_de_travail(*contexte)), LIGNE_MESSAGE);
            break;
        default:
            break;
        }
    }
}
