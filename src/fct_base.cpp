// Record access to the account file, the entry line and the account view, date entry, the
// screen zones, and keeping entries in date order.
#include "fct_base.h"

#include "annulation.h"
#include "console.h"
#include "fichiers.h"
#include "intention.h"
#include "saisie.h"
#include "sauvegarde.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <vector>

namespace {

// Only its layout counts: the stored header is everything that lies before nb_code.
const ctxt Contexte_const{};
const int Offset_Ctxt = static_cast<int>(reinterpret_cast<const char*>(&Contexte_const.nb_code) -
                                         reinterpret_cast<const char*>(&Contexte_const));

constexpr char PREFIXE_COMPTE[] = "compte\\";

// Byte offset of entry `numero` (1 or more); 64 bits, so no entry number can overflow it.
long position_fiche(int numero) {
    return Offset_Ctxt + (static_cast<long>(numero) - 1) * static_cast<long>(sizeof(Fiche));
}

// Reads entry `numero` into fiche; -1 when the file cannot be opened, else 0 with the number
// of bytes actually read in `lus`. A number below 1 is a caller's mistake: nothing is read.
int lit_fiche(const char* nom, int numero, Fiche& fiche, std::size_t& lus) {
    lus = 0;
    std::FILE* f = ouvre_fichier(nom, "rb");
    if (f == nullptr) return -1;
    if (numero < 1)
        cprintf("Erreur programmation");
    else if (std::fseek(f, position_fiche(numero), SEEK_SET) == 0)
        lus = std::fread(&fiche, 1, sizeof fiche, f);
    std::fclose(f);
    return 0;
}

// Up to `taille` bytes from `position` into `octets`, in one open and one read; the number
// read (0 when the file cannot be opened).
std::size_t lit_octets(const char* nom, long position, std::size_t taille, void* octets) {
    std::FILE* f = ouvre_fichier(nom, "rb");
    if (f == nullptr) return 0;
    std::size_t lus = 0;
    if (std::fseek(f, position, SEEK_SET) == 0) lus = std::fread(octets, 1, taille, f);
    std::fclose(f);
    return lus;
}

// Writes `taille` bytes at `position`, or only says "Erreur programmation" when the record
// number is wrong. Every failure of the file itself is reported and gives -1.
int ecrit_enregistrement(const char* nom, bool numero_correct, long position, const void* octets,
                         std::size_t taille) {
    if (numero_correct) sauvegarde_avant_ecriture(nom);
    std::FILE* f = ouvre_fichier(nom, "r+b");
    if (f == nullptr) {
        cprintf("Erreur ouverture fichier\n");
        return -1;
    }
    if (!numero_correct) {
        cprintf("Erreur programmation\n");
        std::fclose(f);
        return 0;
    }
    bool ecrit = std::fseek(f, position, SEEK_SET) == 0 && ecrit_octets(f, octets, taille);
    ecrit = ferme_fichier(f) && ecrit;
    if (!ecrit) {
        cprintf("Erreur \x82"
                "criture fichier\n");
        return -1;
    }
    return 0;
}

// The number at the start of a typed answer: blanks skipped, optional sign, digits; 0 if none.
int nombre_lu(const char* texte) {
    return static_cast<int>(std::strtol(texte, nullptr, 10));
}

// Asks one part of a date at column 1 of `ligne` until the number typed lies in min..max.
// Returns the answer's result: -1 alternative answer, -2 Esc, 0 with the number in `valeur`.
int saisie_partie(int ligne, const char* question, int lmax, const char* format, unsigned defaut,
                  int mode, int min, int max, int& valeur) {
    char texte_defaut[5];
    char date_char[5];
    std::snprintf(texte_defaut, sizeof texte_defaut, format, defaut);
    do {
        gotoxy(1, ligne);
        cprintf("%s", question);
        if (Saisie_clavier(0, lmax, date_char, texte_defaut, mode) == -1) return -1;
        if (date_char[0] == 27) return -2;
        valeur = nombre_lu(date_char);
    } while (valeur < min || valeur > max);
    return 0;
}

// The day number of the entry whose 60 bytes start at `fiche`.
std::uint32_t jour_de(const unsigned char* fiche) {
    std::uint32_t jour;
    std::memcpy(&jour, fiche + offsetof(Fiche, Date_Op), sizeof jour);
    return jour;
}

// Where entry `indice` of entries 1..dernier, dated `jour_entree`, belongs: back past every
// entry dated after it, or when there is none, forward past every entry dated before it. An
// entry of the same date is never passed. jour_voisin(n, jour) gives the day of entry n, or
// false when it cannot be read, which ends the walk there.
template <class Jour_voisin>
int place_en_ordre(int indice, int dernier, std::uint32_t jour_entree, Jour_voisin jour_voisin) {
    int place = indice;
    std::uint32_t jour = 0;
    while (place > 1 && jour_voisin(place - 1, jour) && jour_entree < jour)
        --place;
    if (place == indice)
        while (place < dernier && jour_voisin(place + 1, jour) && jour < jour_entree)
            ++place;
    return place;
}

// In the entries lying from `fiches`, entry `de` (from 0) taken out and put back at `vers`,
// the entries between closing up.
void deplace_fiche(unsigned char* fiches, int de, int vers) {
    if (de == vers) return;
    unsigned char* const depart = fiches + static_cast<std::size_t>(de) * sizeof(Fiche);
    unsigned char* const arrivee = fiches + static_cast<std::size_t>(vers) * sizeof(Fiche);
    unsigned char entree[sizeof(Fiche)];
    std::memcpy(entree, depart, sizeof entree);
    if (vers < de)
        std::memmove(arrivee + sizeof(Fiche), arrivee, static_cast<std::size_t>(depart - arrivee));
    else
        std::memmove(depart, depart + sizeof(Fiche), static_cast<std::size_t>(arrivee - depart));
    std::memcpy(arrivee, entree, sizeof entree);
}

static_assert(std::is_trivially_copyable<Fiche>::value && std::is_trivially_copyable<ctxt>::value,
              "records are copied as their bytes");

// The entry line being built, with room for the widest values of every column; what lies
// beyond 80 columns is cut afterwards.
struct Ligne_fiche {
    char octets[160];
    std::size_t longueur = 0;

    void texte(const char* texte, std::size_t n) {
        n = std::min(n, sizeof octets - longueur);
        std::memcpy(octets + longueur, texte, n);
        longueur += n;
    }
    void blancs(std::size_t n) {
        n = std::min(n, sizeof octets - longueur);
        std::memset(octets + longueur, ' ', n);
        longueur += n;
    }
    // Right-aligned in `largeur` columns filled with `remplissage`; never cut.
    void nombre(long valeur, std::size_t largeur, char remplissage) {
        char chiffres[24];
        const std::size_t taille = static_cast<std::size_t>(
            std::to_chars(chiffres, chiffres + sizeof chiffres, valeur).ptr - chiffres);
        if (taille < largeur) {
            const std::size_t n_remplissage = std::min(largeur - taille, sizeof octets - longueur);
            std::memset(octets + longueur, remplissage, n_remplissage);
            longueur += n_remplissage;
        }
        texte(chiffres, taille);
    }
    // The amount output at width `largeur`: cut to it, right-aligned.
    void montant(const TMontant& m, std::size_t largeur) {
        char texte_m[LONG_TEXTE_MONTANT + 1];
        const std::size_t taille =
            std::min(static_cast<std::size_t>(texte_montant(m, texte_m)), largeur);
        blancs(largeur - taille);
        texte(texte_m, taille);
    }
};

void efface_lignes(int premiere, int derniere) {
    for (int ligne = premiere; ligne <= derniere; ++ligne)
        efface_ligne(ligne);
}

} // namespace

void efface_ligne(int ligne) {
    gotoxy(1, ligne);
    clreol();
}

int taille_entete() {
    return Offset_Ctxt;
}

int Ajoute_Path(char* nom) {
    constexpr std::size_t place = LONG_NOM + 1 - (sizeof PREFIXE_COMPTE - 1);
    const std::size_t longueur = strnlen(nom, place);
    if (longueur >= place) return -1;
    char nombis[LONG_NOM + 1];
    std::memcpy(nombis, nom, longueur + 1);
    std::memcpy(nom, PREFIXE_COMPTE, sizeof PREFIXE_COMPTE - 1);
    std::memcpy(nom + sizeof PREFIXE_COMPTE - 1, nombis, longueur + 1);
    return 0;
}

int Lecture_ligne(const char* nom, int numero, Fiche& fiche) {
    std::size_t lus;
    return lit_fiche(nom, numero, fiche, lus);
}

bool Lecture_ligne_entiere(const char* nom, int numero, Fiche& fiche) {
    std::size_t lus;
    return lit_fiche(nom, numero, fiche, lus) == 0 && lus == sizeof fiche;
}

int Lecture_ligne(const char* nom, int numero, ctxt& contexte) {
    std::FILE* f = ouvre_fichier(nom, "rb");
    if (f == nullptr) return -1;
    if (numero != 0)
        cprintf("Erreur programmation");
    else if (std::fseek(f, 0, SEEK_SET) == 0)
        (void)std::fread(&contexte, 1, static_cast<std::size_t>(Offset_Ctxt), f);
    std::fclose(f);
    return 0;
}

namespace {

// Lecture_entete in one open; with `derniere`, also the date of the last entry (0 when the
// account has none).
int lit_entete(const char* nom, ctxt& contexte, TDate* derniere) {
    std::FILE* f = ouvre_fichier(nom, "rb");
    if (f == nullptr) return -1;
    ctxt lu{};
    const std::size_t lus = std::fread(&lu, 1, static_cast<std::size_t>(Offset_Ctxt), f);
    long taille = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) taille = std::ftell(f);
    const bool compte = lus == static_cast<std::size_t>(Offset_Ctxt) && lu.suivant >= 1 &&
                        position_fiche(lu.suivant) <= taille;
    std::uint32_t jour = 0;
    if (compte && derniere != nullptr && lu.suivant > 1 &&
        std::fseek(f, position_fiche(lu.suivant - 1) + static_cast<long>(offsetof(Fiche, Date_Op)),
                   SEEK_SET) == 0 &&
        std::fread(&jour, 1, sizeof jour, f) != sizeof jour)
        jour = 0;
    std::fclose(f);
    if (!compte) return -2;
    std::memcpy(static_cast<void*>(&contexte), &lu, static_cast<std::size_t>(Offset_Ctxt));
    if (derniere != nullptr) std::memcpy(static_cast<void*>(derniere), &jour, sizeof jour);
    return 0;
}

} // namespace

int Lecture_entete(const char* nom, ctxt& contexte) {
    return lit_entete(nom, contexte, nullptr);
}

int Lecture_entete(const char* nom, ctxt& contexte, TDate& derniere) {
    return lit_entete(nom, contexte, &derniere);
}

int Lecture_bloc(const char* nom, int premier, int nombre, Fiche* fiches) {
    if (premier < 1 || nombre < 1) return 0;
    std::FILE* f = ouvre_fichier(nom, "rb");
    if (f == nullptr) return 0;
    std::size_t lus = 0;
    if (std::fseek(f, position_fiche(premier), SEEK_SET) == 0)
        lus = std::fread(fiches, sizeof(Fiche), static_cast<std::size_t>(nombre), f);
    std::fclose(f);
    return static_cast<int>(lus);
}

// The block starts as copies of one blank entry: a blank entry reads the clock for its dates.
Lecteur_fiches::Lecteur_fiches(const char* nom, bool arriere)
    : nom_(nom), arriere_(arriere), bloc_(FICHES_PAR_BLOC, Fiche{}) {}

const Fiche* Lecteur_fiches::fiche(int numero) {
    if (numero < 1) return nullptr;
    if (nombre_ == 0 || numero < premier_ || numero >= premier_ + nombre_) {
        const bool arriere = nombre_ == 0 ? arriere_ : numero < premier_;
        premier_ = arriere ? std::max(1, numero - FICHES_PAR_BLOC + 1) : numero;
        nombre_ = Lecture_bloc(nom_, premier_, FICHES_PAR_BLOC, bloc_.data());
        if (numero >= premier_ + nombre_) return nullptr;
    }
    return &bloc_[numero - premier_];
}

int Ecriture_ligne(const char* nom, int numero, const Fiche& fiche) {
    return ecrit_enregistrement(nom, numero >= 1, numero >= 1 ? position_fiche(numero) : 0, &fiche,
                                sizeof fiche);
}

int Ecriture_ligne(const char* nom, int numero, const ctxt& contexte) {
    return ecrit_enregistrement(nom, numero == 0, 0, &contexte,
                                static_cast<std::size_t>(Offset_Ctxt));
}

int Ecriture_entete(const ctxt& contexte) {
    ctxt stocke{};
    const int lu = Lecture_entete(contexte.nom_fichier, stocke);
    if (lu == 0 && std::memcmp(&stocke, &contexte, static_cast<std::size_t>(Offset_Ctxt)) == 0)
        return 0;
    if (lu == -2) {
        cprintf("Fichier endommag\x82 : en-t\x88te non \x82"
                "crit\n");
        return -1;
    }
    if (Reprise_intention(contexte.nom_fichier) == -1) {
        cprintf("Erreur \x82"
                "criture fichier\n");
        return -1;
    }
    return Ecriture_ligne(contexte.nom_fichier, 0, contexte);
}

namespace {

// The entries of an account, as their bytes lie from entry 1.
unsigned char* fiche_a(std::vector<unsigned char>& octets, int numero) {
    return octets.data() + position_fiche(numero);
}

// Undoes an append on f that failed: the old header back when the new one may have been begun,
// then the file cut back to `taille`. As much as can be: a stopped program cannot.
void defait_ajout(std::FILE* f, const ctxt& avant, long taille, bool entete_commence) {
    std::clearerr(f);
    if (entete_commence && std::fseek(f, 0, SEEK_SET) == 0)
        (void)ecrit_octets(f, &avant, static_cast<std::size_t>(Offset_Ctxt));
    (void)tronque_fichier(f, taille);
}

// `nombre` entries written past entry avant.suivant - 1, then the header `entete` that counts
// them, in one open. The file reads as before until that header is in place; with
// `synchronise`, the entries are on the disk before the header, and the header before the end.
// Any failure puts the file back as it was (old header, old size) as far as it can.
int ajoute_en_fin(const char* nom, const ctxt& avant, const ctxt& entete, const Fiche* fiches,
                  int nombre, bool synchronise) {
    sauvegarde_avant_ecriture(nom);
    std::FILE* f = ouvre_fichier(nom, "r+b");
    if (f == nullptr) {
        cprintf("Erreur ouverture fichier\n");
        return -1;
    }
    long taille = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) taille = std::ftell(f);
    const std::size_t octets = static_cast<std::size_t>(nombre) * sizeof(Fiche);
    const bool fiches_ecrites =
        taille >= 0 && std::fseek(f, position_fiche(avant.suivant), SEEK_SET) == 0 &&
        ecrit_octets(f, fiches, octets) && (!synchronise || synchronise_fichier(f));
    const bool entete_ecrit = fiches_ecrites && std::fseek(f, 0, SEEK_SET) == 0 &&
                              ecrit_octets(f, &entete, static_cast<std::size_t>(Offset_Ctxt)) &&
                              (!synchronise || synchronise_fichier(f));
    if (!entete_ecrit && taille >= 0) defait_ajout(f, avant, taille, fiches_ecrites);
    bool ferme = ferme_fichier(f);
    if (!ferme && entete_ecrit) {
        // What the close did not write may have been written in part: the file as before.
        std::FILE* g = ouvre_fichier(nom, "r+b");
        if (g != nullptr) {
            defait_ajout(g, avant, taille, true);
            (void)ferme_fichier(g);
        }
    }
    if (!entete_ecrit || !ferme) {
        cprintf("Erreur \x82"
                "criture fichier\n");
        return -1;
    }
    return 0;
}

// The new entries (in date order, those of one date in their order) among the old ones: each
// after every old entry dated on or before it that the walk back from the end meets first, as
// one append followed by its move into place would put it.
std::vector<unsigned char> fusionne(const ctxt& entete, const std::vector<unsigned char>& anciennes,
                                    int nombre_anciennes, const std::vector<Fiche>& nouvelles) {
    const int total = nombre_anciennes + static_cast<int>(nouvelles.size());
    std::vector<unsigned char> octets(static_cast<std::size_t>(position_fiche(total + 1)));
    std::memcpy(octets.data(), &entete, static_cast<std::size_t>(Offset_Ctxt));
    // apres[j]: the old entries that stand before new entry j.
    std::vector<int> apres(nouvelles.size());
    int i = nombre_anciennes;
    for (std::size_t j = nouvelles.size(); j-- > 0;) {
        const std::uint32_t jour = nouvelles[j].Date_Op.Julian();
        while (i >= 1 &&
               jour < jour_de(anciennes.data() + static_cast<std::size_t>(i - 1) * sizeof(Fiche)))
            --i;
        apres[j] = i;
    }
    int copiees = 0;
    unsigned char* vers = fiche_a(octets, 1);
    const auto copie_anciennes = [&](int jusqua) {
        const std::size_t n = static_cast<std::size_t>(jusqua - copiees) * sizeof(Fiche);
        std::memcpy(vers, anciennes.data() + static_cast<std::size_t>(copiees) * sizeof(Fiche), n);
        vers += n;
        copiees = jusqua;
    };
    for (std::size_t j = 0; j < nouvelles.size(); ++j) {
        copie_anciennes(apres[j]);
        std::memcpy(vers, &nouvelles[j], sizeof(Fiche));
        vers += sizeof(Fiche);
    }
    copie_anciennes(nombre_anciennes);
    return octets;
}

// The account file replaced whole by `octets`, its old self kept for the backups and undo.
bool remplace_compte(const char* nom, const std::vector<unsigned char>& octets) {
    sauvegarde_avant_remplacement(nom);
    annulation_garde_remplacement(nom, true);
    if (remplace_fichier(nom, octets.data(), octets.size())) return true;
    remplacement_manque(nom);
    return false;
}

// Adds `nouvelles` in one commit; see Ajout_fiches.
int ajoute_fiches(ctxt& contexte, std::vector<Fiche> nouvelles, bool synchronise) {
    const char* nom = contexte.nom_fichier;
    ctxt stocke{};
    if (nouvelles.empty() || Lecture_entete(nom, stocke) != 0) return -1;
    const int suivant = stocke.suivant;
    const int nombre = static_cast<int>(nouvelles.size());
    if (suivant - 1 + nombre > MAX_FICHES) return -1;
    std::stable_sort(nouvelles.begin(), nouvelles.end(), [](const Fiche& a, const Fiche& b) {
        return a.Date_Op.Julian() < b.Date_Op.Julian();
    });
    ctxt entete = contexte;
    entete.suivant = static_cast<std::int16_t>(suivant + nombre);

    // All on or after the last entry: written past the end, where the file still reads as
    // before, then counted by the header written after them. Else one whole replacement.
    Fiche derniere;
    if (suivant == 1 || (Lecture_ligne_entiere(nom, suivant - 1, derniere) &&
                         !(nouvelles.front().Date_Op.Julian() < derniere.Date_Op.Julian()))) {
        annulation_garde_en_place(nom, static_cast<std::size_t>(Offset_Ctxt), true);
        if (ajoute_en_fin(nom, stocke, entete, nouvelles.data(), nombre, synchronise) != 0)
            return -1;
    } else {
        std::vector<unsigned char> anciennes(static_cast<std::size_t>(suivant - 1) * sizeof(Fiche));
        if (lit_octets(nom, Offset_Ctxt, anciennes.size(), anciennes.data()) != anciennes.size())
            return -1;
        if (!remplace_compte(nom, fusionne(entete, anciennes, suivant - 1, nouvelles))) return -1;
    }
    for (const Fiche& fiche : nouvelles)
        annulation_fait(&fiche);
    contexte.suivant = entete.suivant;
    return 0;
}

// Entry `numero` replaced by fiche and put in its place in date order, with the header of
// contexte, in one whole replacement; see Remplace_fiche.
int remplace_en_place(ctxt& contexte, int numero, const Fiche& fiche) {
    const char* nom = contexte.nom_fichier;
    ctxt stocke{};
    if (Lecture_entete(nom, stocke) != 0) return -1;
    const int suivant = stocke.suivant;
    if (numero < 1 || numero >= suivant) return -1;
    ctxt entete = contexte;
    entete.suivant = static_cast<std::int16_t>(suivant);
    const int total = suivant - 1;
    std::vector<unsigned char> octets(static_cast<std::size_t>(position_fiche(total + 1)));
    const std::size_t a_lire = static_cast<std::size_t>(total) * sizeof(Fiche);
    if (lit_octets(nom, Offset_Ctxt, a_lire, fiche_a(octets, 1)) != a_lire) return -1;
    std::memcpy(octets.data(), &entete, static_cast<std::size_t>(Offset_Ctxt));
    unsigned char* const fiches = fiche_a(octets, 1);
    std::memcpy(fiche_a(octets, numero), &fiche, sizeof fiche);
    const int place =
        place_en_ordre(numero, total, fiche.Date_Op.Julian(), [&](int n, std::uint32_t& jour) {
            jour = jour_de(fiche_a(octets, n));
            return true;
        });
    deplace_fiche(fiches, numero - 1, place - 1);
    if (!remplace_compte(nom, octets)) return -1;
    annulation_fait(&fiche);
    contexte.suivant = entete.suivant;
    return 0;
}

// Entry `numero` taken out, the entries after it one number up, with the header of contexte,
// in one whole replacement; see Supprime_fiche.
int supprime_en_place(ctxt& contexte, int numero) {
    const char* nom = contexte.nom_fichier;
    ctxt stocke{};
    if (Lecture_entete(nom, stocke) != 0 || numero < 1 || numero >= stocke.suivant) return -1;
    const int suivant = stocke.suivant;
    std::vector<unsigned char> octets(static_cast<std::size_t>(position_fiche(suivant)));
    const std::size_t a_lire = static_cast<std::size_t>(suivant - 1) * sizeof(Fiche);
    if (lit_octets(nom, Offset_Ctxt, a_lire, fiche_a(octets, 1)) != a_lire) return -1;
    Fiche supprimee;
    unsigned char* const place = fiche_a(octets, numero);
    std::memcpy(&supprimee, place, sizeof supprimee);
    std::memmove(place, place + sizeof(Fiche),
                 static_cast<std::size_t>(octets.data() + octets.size() - place) - sizeof(Fiche));
    octets.resize(octets.size() - sizeof(Fiche));
    ctxt entete = contexte;
    entete.suivant = static_cast<std::int16_t>(suivant - 1);
    std::memcpy(octets.data(), &entete, static_cast<std::size_t>(Offset_Ctxt));
    if (!remplace_compte(nom, octets)) return -1;
    annulation_fait(&supprimee);
    contexte.suivant = entete.suivant;
    return 0;
}

} // namespace

int Ajout_fiche(ctxt& contexte, const Fiche& fiche) {
    return Ajout_fiches(contexte, std::vector<Fiche>{fiche});
}

int Ajout_fiches(ctxt& contexte, const std::vector<Fiche>& fiches) {
    if (Reprise_intention(contexte.nom_fichier) == -1) return -1;
    return ajoute_fiches(contexte, fiches, false);
}

int Ajout_fiches_couvertes(ctxt& contexte, const std::vector<Fiche>& fiches) {
    return ajoute_fiches(contexte, fiches, true);
}

int Remplace_fiche(ctxt& contexte, int numero, const Fiche& fiche) {
    if (numero < 1 || Reprise_intention(contexte.nom_fichier) == -1) return -1;
    return remplace_en_place(contexte, numero, fiche);
}

int Marque_fiche(pctxt contexte, int numero, const Fiche& marquee) {
    if (!somme_exacte(contexte->solde_banque, marquee.montant)) return -2;
    ctxt apres = *contexte;
    apres.solde_banque += TMontant(marquee.montant);
    if (Remplace_fiche(apres, numero, marquee) != 0) return -1;
    *contexte = apres;
    return 0;
}

int Supprime_fiche(ctxt& contexte, int numero) {
    if (numero < 1 || Reprise_intention(contexte.nom_fichier) == -1) return -1;
    return supprime_en_place(contexte, numero);
}

const char* mode2str(const Mode_Paiement& mode_paiement) {
    static const char Type_chaine[6][9] = {"CHEQUE  ", "CB.     ", "PREL.   ",
                                           "VIR.    ", "TIP     ", "AUTRE   "};
    static char Chaine[9];
    const unsigned char type = mode_paiement.type;
    const long numero = mode_paiement.numero_chq;
    if (type == TYPE_CHEQUE && numero != 0) {
        // A number of more than 8 characters keeps its first 8.
        char texte[16];
        std::snprintf(texte, sizeof texte, "%08ld", numero);
        std::memcpy(Chaine, texte, sizeof Chaine - 1);
        Chaine[sizeof Chaine - 1] = '\0';
    } else if (type >= TYPE_CHEQUE && type <= TYPE_AUTRE)
        std::memcpy(Chaine, Type_chaine[type - TYPE_CHEQUE], sizeof Chaine);
    else
        std::snprintf(Chaine, sizeof Chaine, "%8s", "");
    return Chaine;
}

TDate date_non_marquee() {
    return TDate(1, 1, ANNEE_NON_MARQUEE);
}

bool est_marquee(const Fiche& fiche) {
    return TDate(fiche.Date_Marquage).Year() != ANNEE_NON_MARQUEE;
}

void formatte_fiche(const Fiche& fiche, char* chaine, int Num) {
    const TDate date_op = fiche.Date_Op;
    const TDate date_marquage = fiche.Date_Marquage;
    const TMontant montant = fiche.montant;

    Ligne_fiche ligne;
    ligne.nombre(Num, 4, ' ');
    ligne.blancs(1);
    ligne.nombre(date_op.DayOfMonth(), 2, '0');
    ligne.texte("/", 1);
    ligne.nombre(date_op.Month(), 2, '0');
    ligne.blancs(1);
    const char* type = mode2str(fiche.mode_paiement);
    ligne.texte(type, std::strlen(type));
    ligne.blancs(1);
    // The label is shown on at most 25 columns, the code on its 9.
    const std::size_t long_libelle = strnlen(fiche.libelle, 25);
    ligne.texte(fiche.libelle, long_libelle);
    ligne.blancs(25 - long_libelle + 1);
    static const TMontant zero(0, 0);
    if (montant > zero) {
        ligne.montant(montant, 8);
        ligne.blancs(1 + 9);
    } else {
        ligne.blancs(8 + 1);
        ligne.montant(montant, 9);
    }
    ligne.blancs(1);
    ligne.texte(fiche.code, strnlen(fiche.code, LONG_CODE));
    ligne.blancs(1);
    // est_marquee, as a range of day numbers: the listings format every entry.
    static const std::uint32_t debut_1970 = date_non_marquee().Julian();
    static const std::uint32_t fin_1970 = TDate(31, 12, ANNEE_NON_MARQUEE).Julian();
    if (date_marquage.Julian() >= debut_1970 && date_marquage.Julian() <= fin_1970) {
        ligne.blancs(5);
    } else {
        ligne.nombre(date_marquage.DayOfMonth(), 2, '0');
        ligne.texte("/", 1);
        ligne.nombre(date_marquage.Month(), 2, '0');
    }

    // Wider values (a fifth digit of Num) are cut: the line never outgrows its buffer.
    const std::size_t longueur = std::min(ligne.longueur, std::size_t{LONG_LIGNE_FICHE});
    std::memcpy(chaine, ligne.octets, longueur);
    chaine[longueur] = '\0';
}

void Affiche_compte(const char* nom_fich, int debut, int fin, int ligne_1) {
    for (long i = debut; i <= fin; ++i) {
        Fiche fiche{};
        char ligne[LONG_LIGNE_FICHE + 1];
        const bool lue = Lecture_ligne_entiere(nom_fich, static_cast<int>(i), fiche);
        if (lue) formatte_fiche(fiche, ligne, static_cast<int>(i));
        // Blanked first: a whole line carries the cursor on to the next line, which is not
        // this range's. An entry that cannot be read leaves its line blank.
        gotoxy(1, static_cast<int>(ligne_1 + (i - debut)));
        clreol();
        if (lue) cprintf("%s", ligne);
    }
}

int Saisie_date(pctxt contexte, TDate& date, int mode) {
    const TDate cejour;
    for (;;) {
        const TDate reference = contexte != nullptr ? contexte->date_sys : cejour;
        int j = 0;
        int m = 0;
        int a = 0;
        int cr = saisie_partie(17, "Jour (2 caract. max.) ", 2, "%.2u", reference.DayOfMonth(),
                               mode, 1, 31, j);
        if (cr != 0) return cr;
        cr = saisie_partie(18, "Mois (2 caract. max.) ", 2, "%.2u", reference.Month(), 0, 1, 12, m);
        if (cr != 0) return cr;
        cr = saisie_partie(19,
                           "Ann\x82"
                           "e (4 caract. max.) ",
                           4, "%.4u", reference.Year(), 0, ANNEE_MIN_SAISIE, ANNEE_MAX_SAISIE, a);
        if (cr != 0) return cr;
        const TDate New_Date(static_cast<unsigned>(j), static_cast<unsigned>(m),
                             static_cast<unsigned>(a));
        if (New_Date.IsValid()) {
            date = New_Date;
            if (contexte != nullptr) contexte->date_sys = New_Date;
            return 0;
        }
    }
}

void eff_esp_trav() {
    efface_lignes(16, 21);
}

void eff_esp_fich() {
    efface_lignes(2, 14);
}
