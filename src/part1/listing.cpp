// LISTING: entries on the screen, 12 a page in the file area, or on the printer device as one
// report with its title and totals: an interval of entry numbers, or a selection (cheque
// number, card, one code or every code of the codes file, not yet cleared by the bank).
// Each listing reads the account file in one pass, a block at a time.
#include "part1.h"

#include "code.h"
#include "console.h"
#include "cp437.h"
#include "fct_base.h"
#include "lignes.h"
#include "messages.h"
#include "printer.h"
#include "questions.h"
#include "rapports.h"
#include "saisie.h"
#include "somme.h"
#include "textes.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int NB_DESTINATIONS = 2;
constexpr int IMPRIMANTE = 0;
constexpr int ECRAN = 1;
const char* const pm[NB_DESTINATIONS] = {"IMPRIMANTE ", "ECRAN      "};

constexpr int NB_TRIS = 4;
constexpr int TRI_CHEQUE = 0;
constexpr int TRI_CB = 1;
constexpr int TRI_CODE = 2;
const char* const pm2[NB_TRIS] = {"N. DE CHEQUE", "CB.         ", "CODE COMPTA.", "NON DEBITE  "};

// The lines of LISTING: on the screen a page fills the file area.
using namespace lignes::listing;

constexpr int LONG_BORNE = 6;
constexpr int LONG_CHEQUE = 8;

// The column titles and their rule, over the columns of the entry line.
const char COLONNES[] =
    "No   DATE    TYPE       OBJET                 CREDIT   DEBIT     CODE      MARQ.\r"
    "---- ----- -------- ------------------------- -------- --------- --------- -----\r";
static_assert(sizeof COLONNES == 2 * (LONG_LIGNE_FICHE + 1) + 1, "two lines of 80 columns");

const std::string AUCUNE_DONNEE = std::string(AUCUNE_DONNEE_TROUVEE) + "\r";
const char IMPRIMANTE_ABSENTE[] = "Imprimante non disponible";
const char ERREUR_IMPRESSION[] = "Erreur d'impression";

// How a listing ended.
enum class Issue {
    terminee,
    abandon,  // Esc at a question: the work area is blank
    echappee, // Esc between two entries: nothing cleared
    absente,  // the printer device could not be opened
    panne,    // the printer device refused a byte
};

std::string texte(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string texte(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copie;
    va_copy(copie, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string resultat(static_cast<std::size_t>(std::max(n, 0)) + 1, '\0');
    std::vsnprintf(resultat.data(), resultat.size(), format, copie);
    va_end(copie);
    resultat.pop_back();
    return resultat;
}

// Where the listing goes: the printer device, or the screen at the cursor. Bytes for the
// printer are gathered and handed over in large blocks.
class Sortie {
  public:
    explicit Sortie(int destination) : ecran_(destination == ECRAN) {}
    ~Sortie() {
        if (imprimante_ != nullptr) ferme_imprimante(imprimante_);
    }
    Sortie(const Sortie&) = delete;
    Sortie& operator=(const Sortie&) = delete;

    bool ecran() const { return ecran_; }
    // The printer device; false when it cannot be opened.
    bool ouvre() {
        imprimante_ = ouvre_imprimante();
        tampon_.reserve(TAILLE_BLOC);
        return imprimante_ != nullptr;
    }
    // false once the printer has refused a byte.
    bool ecrit(const char* octets, std::size_t taille) {
        if (ecran_) {
            cputs_n(octets, static_cast<int>(taille));
            return true;
        }
        tampon_.append(octets, taille);
        return tampon_.size() < TAILLE_BLOC || vide();
    }
    bool ecrit(const std::string& octets) { return ecrit(octets.data(), octets.size()); }
    bool ecrit(const char* octets) { return ecrit(octets, std::strlen(octets)); }
    // The entry line of entry `numero`, ended by a carriage return.
    bool ecrit_fiche(const Fiche& fiche, int numero) {
        char ligne[LONG_LIGNE_FICHE + 2];
        formatte_fiche(fiche, ligne, numero);
        const std::size_t longueur = std::strlen(ligne);
        ligne[longueur] = '\r';
        return ecrit(ligne, longueur + 1);
    }
    // Hands over what is left and closes the printer device; false when a byte was not
    // delivered.
    bool ferme() {
        if (imprimante_ == nullptr) return true;
        const bool vide_ok = vide();
        std::FILE* imprimante = imprimante_;
        imprimante_ = nullptr;
        return ferme_imprimante(imprimante) && vide_ok;
    }

  private:
    static constexpr std::size_t TAILLE_BLOC = 65536;

    bool vide() {
        const bool ecrit =
            imprimante_ != nullptr && ecrit_imprimante(imprimante_, tampon_.data(), tampon_.size());
        tampon_.clear();
        return ecrit;
    }

    bool ecran_;
    std::FILE* imprimante_ = nullptr;
    std::string tampon_;
};

// A total in centimes as an amount is written ("-12.50"), right-aligned in the amount's
// width, or wider when it needs more: a total may pass what one amount can hold.
std::string texte_total(std::int64_t centimes) {
    return texte("%*s", LARGEUR_MONTANT, texte_centimes(centimes).c_str());
}

// The sums of the amounts listed, exact in centimes: credits (and entries of 0.00), debits,
// and their count.
struct Totaux {
    std::int64_t cr = 0;
    std::int64_t de = 0;
    int co = 0;

    void ajoute(const TMontant& montant) {
        static const TMontant zero(0, 0);
        const std::int64_t centimes = en_centimes(montant);
        if (montant >= zero)
            cr += centimes;
        else
            de += centimes;
        ++co;
    }
    std::string texte_fin() const {
        return texte(CP437("\rCrédit : %s\rDébit : %s\r"), texte_total(cr).c_str(),
                     texte_total(de).c_str());
    }
};

// `message` alone in the work area.
void annonce(const char* message) {
    eff_esp_trav();
    gotoxy(1, LIGNE_ANNONCE);
    cprintf("%s", message);
}

long nombre(const char* reponse) {
    return std::strtol(reponse, nullptr, 10);
}

// An answer typed at the cursor (no empty answer); false on Esc, the work area then blank.
bool repond(int lmax, char* reponse, const char* defaut) {
    Saisie_clavier(0, lmax, reponse, defaut, 0);
    if (reponse[0] == 27) {
        eff_esp_trav();
        return false;
    }
    return true;
}

// O/N answered after `question` at column 1 of `ligne`: 1 yes, 0 no, -1 Esc, the work
// area then blank.
int oui_non(int ligne, const char* question, const char* defaut) {
    const int reponse = question_oui_non(ligne, question, defaut);
    if (reponse < 0) eff_esp_trav();
    return reponse;
}

// The destination, asked unless the menu entry was chosen with Ctrl+A or Ctrl+R: then the one
// chosen last. -1 on Esc.
int destination(int again) {
    static int c = IMPRIMANTE;
    static const int colonnes[NB_DESTINATIONS] = {1, 20};
    if (again == 0 && !menu_horizontal(pm, NB_DESTINATIONS, colonnes, LIGNE_DESTINATION, c))
        return -1;
    efface_ligne(LIGNE_DESTINATION);
    cprintf("Edition sur l'%s", pm[c]);
    clreol();
    return c;
}

// Escape poll, before each entry: a key waiting is read, and Esc ends the listing.
bool echappe() {
    return kbhit() && getkey() == key::esc;
}

// At a full page on the screen the next page waits for a key. With `echap_arrete`, Esc there
// ends the listing (false); otherwise any key shows the next page.
bool page_suivante(bool echap_arrete) {
    const int touche = getkey();
    return !(echap_arrete && touche == key::esc);
}

// The day, month and four-digit year of the working date, as the titles print them.
std::string date_titre(const ctxt& contexte) {
    const TDate date = contexte.date_sys;
    return texte("%.2u/%.2u/%.2u", date.DayOfMonth(), date.Month(), date.Year());
}

// The date of entry `numero`; an entry that cannot be read sorts after every date.
std::uint32_t jour_de(const ctxt& contexte, int numero) {
    Fiche fiche{};
    if (!Lecture_ligne_entiere(contexte.nom_fichier, numero, fiche)) return UINT32_MAX;
    return fiche.Date_Op.Julian();
}

// The first entry dated after `jour` (strictly with `apres`, else on or after), by halves of
// the entries, which are in date order; suivant when there is none.
int premiere_apres(const ctxt& contexte, std::uint32_t jour, bool apres) {
    int bas = 1;
    int haut = contexte.suivant;
    while (bas < haut) {
        const int milieu = bas + (haut - bas) / 2;
        const std::uint32_t date = jour_de(contexte, milieu);
        if (apres ? date > jour : date >= jour)
            haut = milieu;
        else
            bas = milieu + 1;
    }
    return bas;
}

// The bounds given as two dates: the first and the last entry dated between them, both days
// included. The dates offered run from the first day of the working date's month to the
// working date, which stays as it was. false on Esc.
bool bornes_dates(const ctxt& contexte, int& inf, int& sup) {
    ctxt copie = contexte;
    const TDate travail = date_de_travail(contexte);
    for (;;) {
        for (int ligne = LIGNE_BORNES; ligne <= LIGNE_DATE_BORNE; ++ligne)
            efface_ligne(ligne);
        gotoxy(1, LIGNE_DATE_BORNE);
        cprintf(CP437("Première date de l'intervalle"));
        copie.date_sys = premier_jour(mois_absolu(travail));
        TDate du;
        TDate au;
        if (Saisie_date(&copie, du, 0) != 0) {
            eff_esp_trav();
            return false;
        }
        do {
            efface_ligne(LIGNE_DATE_BORNE);
            cprintf(CP437("Dernière date de l'intervalle"));
            copie.date_sys = travail;
            if (Saisie_date(&copie, au, 0) != 0) {
                eff_esp_trav();
                return false;
            }
            efface_ligne(LIGNE_MESSAGE);
            if (au < du) cprintf(CP437("La dernière date précède la première"));
        } while (au < du);
        inf = premiere_apres(contexte, du.Julian(), false);
        sup = premiere_apres(contexte, au.Julian(), true) - 1;
        if (inf <= sup) return true;
        cprintf("Aucune ligne entre ces dates");
    }
}

// The bounds of the interval, asked until 1 <= inf <= sup < suivant, or given as two dates
// when the lower bound is answered with D; false on Esc.
bool bornes(const ctxt& contexte, int& inf, int& sup) {
    const long suivant = contexte.suivant;
    char reponse[LONG_BORNE + 1];
    gotoxy(1, LIGNE_BORNES);
    cprintf("Entrez les bornes de l'intervalle");
    long n;
    do {
        gotoxy(1, LIGNE_BORNE_INF);
        cprintf(CP437("Borne Inférieure "));
        if (!repond(LONG_BORNE, reponse, "1")) return false;
        if (majuscule(reponse[0]) == 'D' && reponse[1] == '\0')
            return bornes_dates(contexte, inf, sup);
        n = nombre(reponse);
    } while (n < 1 || n >= suivant);
    inf = static_cast<int>(n);
    const std::string defaut = texte("%li", suivant - 1);
    do {
        gotoxy(1, LIGNE_BORNE_SUP);
        cprintf(CP437("Borne Supérieure "));
        if (!repond(LONG_BORNE, reponse, defaut.c_str())) return false;
        n = nombre(reponse);
    } while (n < inf || n >= suivant);
    sup = static_cast<int>(n);
    return true;
}

Issue liste_intervalle(const ctxt& contexte, Sortie& sortie, int dest) {
    int inf = 0;
    int sup = 0;
    if (!bornes(contexte, inf, sup)) return Issue::abandon;
    eff_esp_trav();
    gotoxy(1, LIGNE_DESTINATION);
    cprintf("Edition sur l'%s...", pm[dest]);
    if (sortie.ecran()) {
        eff_esp_fich();
    } else {
        if (!sortie.ouvre()) return Issue::absente;
        const std::string titre = texte("\rLISTING DES LIGNES %i A %i LE :%s\r\r\r%s", inf, sup,
                                        date_titre(contexte).c_str(), COLONNES);
        if (!sortie.ecrit(titre)) return Issue::panne;
    }

    Lecteur_fiches lecteur(contexte.nom_fichier);
    int nligne = PREMIERE_LIGNE;
    for (int i = inf; i <= sup; ++i) {
        if (echappe()) return Issue::echappee;
        if (sortie.ecran() && nligne == PAGE_PLEINE) {
            nligne = PREMIERE_LIGNE;
            if (!page_suivante(true)) return Issue::echappee;
            eff_esp_fich();
        }
        const Fiche* fiche = lecteur.fiche(i);
        if (fiche == nullptr) break; // the file holds no more entries
        if (sortie.ecran()) gotoxy(1, nligne);
        if (!sortie.ecrit_fiche(*fiche, i)) return Issue::panne;
        ++nligne;
    }

    if (sortie.ecran()) {
        getkey();
        eff_esp_fich();
        eff_esp_trav();
    } else {
        const TMontant solde_banque = contexte.solde_banque;
        const TMontant solde_reel = contexte.solde_reel;
        const std::string fin = texte(CP437("\rSolde Banque : %s\rSolde Réel : %s\r\r\r"),
                                      texte_montant_aligne(solde_banque).c_str(),
                                      texte_montant_aligne(solde_reel).c_str());
        if (!sortie.ecrit(fin) || !sortie.ferme()) return Issue::panne;
    }
    eff_esp_fich();
    return Issue::terminee;
}

// What a selection of one kind keeps.
struct Critere {
    int tri = TRI_CHEQUE;
    std::int32_t cheque = 0;
    char code[LONG_CODE + 1] = {};
};

// Codes are compared over their first 9 characters, or up to the terminator of a shorter one.
bool meme_code(const char* code_fiche, const char* code) {
    return std::strncmp(code_fiche, code, LONG_CODE) == 0;
}

bool retenue(const Fiche& fiche, const Critere& critere) {
    switch (critere.tri) {
    case TRI_CHEQUE:
        return fiche.mode_paiement.numero_chq == critere.cheque;
    case TRI_CB:
        return fiche.mode_paiement.type == TYPE_CB;
    case TRI_CODE:
        return meme_code(fiche.code, critere.code);
    default:
        return !est_marquee(fiche);
    }
}

// A selection of one kind over entries 1 .. suivant - 1, with its totals.
Issue liste_selection(const ctxt& contexte, Sortie& sortie, const Critere& critere) {
    if (!sortie.ecran()) {
        if (!sortie.ouvre()) return Issue::absente;
        const std::string titre = texte("\rTRI SUR %s\rLE : %s\r\r%s", pm2[critere.tri],
                                        date_titre(contexte).c_str(), COLONNES);
        if (!sortie.ecrit(titre)) return Issue::panne;
    }
    Totaux totaux;
    int nligne = PREMIERE_LIGNE;
    if (sortie.ecran()) eff_esp_fich();

    Lecteur_fiches lecteur(contexte.nom_fichier);
    for (int i = 1; i < contexte.suivant; ++i) {
        if (echappe()) return Issue::echappee;
        const Fiche* fiche = lecteur.fiche(i);
        if (fiche == nullptr) break; // the file holds no more entries
        if (!retenue(*fiche, critere)) continue;
        if (sortie.ecran()) {
            if (nligne == PAGE_PLEINE) {
                if (!page_suivante(critere.tri == TRI_CODE)) return Issue::echappee;
                nligne = PREMIERE_LIGNE;
                eff_esp_fich();
            }
            gotoxy(1, nligne);
        }
        if (!sortie.ecrit_fiche(*fiche, i)) return Issue::panne;
        ++nligne;
        totaux.ajoute(fiche->montant);
    }

    if (!sortie.ecran()) {
        if (totaux.co == 0 && !sortie.ecrit(AUCUNE_DONNEE)) return Issue::panne;
        if (!sortie.ecrit(totaux.texte_fin()) || !sortie.ferme()) return Issue::panne;
    }
    eff_esp_trav();
    if (sortie.ecran() && totaux.co == 0) {
        gotoxy(1, critere.tri == TRI_CODE ? LIGNE_VIDE_CODE : LIGNE_VIDE);
        sortie.ecrit(AUCUNE_DONNEE);
    }
    getkey();
    eff_esp_fich();
    return Issue::terminee;
}

// A code by its first 9 characters up to its terminator, zero-filled: codes that compare
// equal have equal keys.
struct Cle {
    std::uint64_t tete; // the first 8 bytes, the first one highest
    unsigned char fin;  // the ninth

    bool operator==(const Cle& autre) const { return tete == autre.tete && fin == autre.fin; }
};

Cle cle_de(const char* code, std::size_t longueur) {
    unsigned char octets[LONG_CODE] = {};
    std::memcpy(octets, code, std::min(longueur, sizeof octets));
    Cle cle{0, octets[LONG_CODE - 1]};
    for (int i = 0; i < LONG_CODE - 1; ++i)
        cle.tete = cle.tete << 8 | octets[i];
    return cle;
}

struct Hache_cle {
    std::size_t operator()(const Cle& cle) const {
        return std::hash<std::uint64_t>()(cle.tete * 31 + cle.fin);
    }
};

// The entries of the account filed under the codes of the codes file, in one pass.
struct Classement {
    struct Entree {
        int numero;
        Fiche fiche;
    };
    std::vector<Entree> entrees;     // the entries whose code is in the codes file, in order
    std::vector<int> ordre;          // indexes into entrees, by distinct code, each in order
    std::vector<int> debut;          // per distinct code: where its indexes start in ordre
    std::vector<int> groupe_du_code; // per code of the codes file: its distinct code

    // The entries of code number k (from 0) of the codes file, in the order of their numbers.
    // `action` returns false to stop.
    template <typename Action> void pour_chaque(std::size_t k, Action action) const {
        const std::size_t g = static_cast<std::size_t>(groupe_du_code[k]);
        for (int i = debut[g]; i < debut[g + 1]; ++i)
            if (!action(entrees[static_cast<std::size_t>(ordre[static_cast<std::size_t>(i)])]))
                return;
    }
};

Classement classe(const ctxt& contexte, const std::vector<std::string>& codes) {
    Classement classement;
    std::unordered_map<Cle, int, Hache_cle> groupes;
    for (const std::string& code : codes) {
        const auto place =
            groupes.emplace(cle_de(code.data(), code.size()), static_cast<int>(groupes.size()));
        classement.groupe_du_code.push_back(place.first->second);
    }

    // One pass: each entry kept with its distinct code, and the entries of each code counted.
    std::vector<int> groupe_de;
    std::vector<int> nombre(groupes.size() + 1, 0);
    const std::size_t attendues = static_cast<std::size_t>(std::max(contexte.suivant - 1, 0));
    classement.entrees.reserve(attendues);
    groupe_de.reserve(attendues);
    Lecteur_fiches lecteur(contexte.nom_fichier);
    for (int i = 1; i < contexte.suivant; ++i) {
        const Fiche* fiche = lecteur.fiche(i);
        if (fiche == nullptr) break; // the file holds no more entries
        const auto trouve = groupes.find(cle_de(fiche->code, strnlen(fiche->code, LONG_CODE)));
        if (trouve == groupes.end()) continue;
        groupe_de.push_back(trouve->second);
        ++nombre[static_cast<std::size_t>(trouve->second) + 1];
        classement.entrees.push_back({i, *fiche});
    }

    // The indexes laid out code after code, keeping the order of the entries.
    classement.debut.resize(nombre.size());
    for (std::size_t g = 1; g < nombre.size(); ++g)
        classement.debut[g] = classement.debut[g - 1] + nombre[g];
    std::vector<int> suivante(classement.debut.begin(), classement.debut.end() - 1);
    classement.ordre.resize(classement.entrees.size());
    for (std::size_t e = 0; e < groupe_de.size(); ++e)
        classement
            .ordre[static_cast<std::size_t>(suivante[static_cast<std::size_t>(groupe_de[e])]++)] =
            static_cast<int>(e);
    return classement;
}

// Every code of the codes file in its order, each with its entries; the totals over them all.
Issue liste_tous_codes(const ctxt& contexte, Sortie& sortie) {
    if (!sortie.ecran()) {
        if (!sortie.ouvre()) return Issue::absente;
        const std::string titre = texte("\rLISTING AVEC TRI SUR TOUS LES CODES COMPTA.\rLE : "
                                        "%s\r\r%s",
                                        date_titre(contexte).c_str(), COLONNES);
        if (!sortie.ecrit(titre)) return Issue::panne;
    }
    const int nb_code = std::clamp(static_cast<int>(contexte.nb_code), 0, MAX_CODES);
    const std::vector<std::string> codes = Lecture_codes(contexte.nom_fich_code, nb_code);
    const Classement classement = classe(contexte, codes);

    Totaux totaux;
    for (std::size_t k = 0; k < codes.size(); ++k) {
        int co = 0;
        if (sortie.ecran()) {
            gotoxy(1, LIGNE_CODE_LISTE);
            sortie.ecrit("Code compta : " + codes[k]);
            clreol();
            eff_esp_fich();
        }
        int nligne = PREMIERE_LIGNE;
        Issue issue = Issue::terminee;
        classement.pour_chaque(k, [&](const Classement::Entree& entree) {
            if (echappe()) {
                issue = Issue::echappee;
                return false;
            }
            if (sortie.ecran()) {
                if (nligne == PAGE_PLEINE) {
                    getkey();
                    nligne = PREMIERE_LIGNE;
                    eff_esp_fich();
                }
                gotoxy(1, nligne);
            }
            if (!sortie.ecrit_fiche(entree.fiche, entree.numero)) {
                issue = Issue::panne;
                return false;
            }
            ++nligne;
            ++co;
            totaux.ajoute(entree.fiche.montant);
            return true;
        });
        if (issue != Issue::terminee) return issue;
        if (sortie.ecran()) {
            if (co == 0) {
                gotoxy(1, LIGNE_CODE_VIDE);
                sortie.ecrit(AUCUNE_DONNEE);
            }
            getkey();
            efface_ligne(LIGNE_CODE_VIDE);
        }
    }

    if (!sortie.ecran() && (!sortie.ecrit(totaux.texte_fin()) || !sortie.ferme()))
        return Issue::panne;
    eff_esp_trav();
    eff_esp_fich();
    return Issue::terminee;
}

// The question of each kind of selection, then the listing.
Issue liste_triee(const ctxt& contexte, Sortie& sortie) {
    static const int colonnes[NB_TRIS] = {1, 21, 41, 61};
    gotoxy(1, LIGNE_TRI);
    clreol();
    cprintf("Tri sur quoi ?");
    Critere critere;
    if (!menu_horizontal(pm2, NB_TRIS, colonnes, LIGNE_MENU_TRI, critere.tri))
        return Issue::abandon;
    eff_esp_trav();

    if (critere.tri == TRI_CHEQUE) {
        char reponse[LONG_CHEQUE + 1];
        gotoxy(1, LIGNE_CRITERE);
        cprintf("%s", pm2[TRI_CHEQUE]);
        for (;;) {
            if (!repond(LONG_CHEQUE, reponse, nullptr)) return Issue::abandon;
            critere.cheque = static_cast<std::int32_t>(nombre(reponse));
            if (critere.cheque != 0) break;
            // A number of 0 is asked again at the cursor, after it, while the line has room
            // for the field; then from the question again.
            if (wherex() + 4 + LONG_CHEQUE > CONSOLE_COLONNES) {
                efface_ligne(LIGNE_CRITERE);
                cprintf("%s", pm2[TRI_CHEQUE]);
            }
        }
    } else if (critere.tri == TRI_CODE) {
        const int tous = oui_non(LIGNE_CRITERE, "Tous les codes compta (O/N) ? ", "N");
        if (tous < 0) return Issue::abandon;
        if (tous == 1) return liste_tous_codes(contexte, sortie);
        if (!question_code(contexte, LIGNE_CRITERE, "Code compta. ", nullptr, critere.code, [] {
                gotoxy(1, LIGNE_CODE_INCORRECT);
                cprintf("Code compta Incorrect");
            })) {
            eff_esp_trav();
            return Issue::abandon;
        }
    }
    return liste_selection(contexte, sortie, critere);
}

} // namespace

void listing(pctxt contexte) {
    eff_esp_trav();
    const int dest = destination(contexte->again);
    if (dest < 0) return;
    const int tri = oui_non(LIGNE_TRI, "Voulez-vous un tri (O/N) ", "O");
    if (tri < 0) return;

    Sortie sortie(dest);
    Issue issue =
        tri == 0 ? liste_intervalle(*contexte, sortie, dest) : liste_triee(*contexte, sortie);
    // A report stopped by Esc keeps what was written, if the printer took it.
    if (issue == Issue::echappee && !sortie.ferme()) issue = Issue::panne;
    if (issue == Issue::absente) annonce(IMPRIMANTE_ABSENTE);
    if (issue == Issue::panne) annonce(ERREUR_IMPRESSION);
}
