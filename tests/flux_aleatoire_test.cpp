// Random key streams run against the whole program: from a seed, keys (menu keys weighted,
// words, digits, dates, amounts, Esc, Alt+Enter, Ctrl+A, Ctrl+R, arrows, F1, F3 to F8, Del, Tab),
// most of them chosen from what the screen asks, are typed into part2 in a scratch folder that
// starts from prepared or damaged files. Each stream runs in a child process, so that a crash is
// caught and every stream starts from the same state. Whenever the program waits for a key,
// the files are checked: each account file the program has named has the size its count
// gives, its entries in date order and balances that add up; a damaged file keeps its bytes
// until it is replaced by a valid account; the codes file is sorted and holds at most 500
// codes in their stored form. Between two keys the console calls and the file operations are
// bounded, so that a loop without end is caught without a clock.
//
// TALVINE_GRAINE=N replays stream N alone; TALVINE_FLUX=N runs streams 1 to N;
// TALVINE_TOUCHES=N gives each stream N keys (a stream is the prefix of a longer one of the
// same seed); TALVINE_PARALLELE=N runs N streams at a time. TALVINE_TRACE=1 writes each
// screen and the key that follows to the standard error stream.
#include "part1.h"

#include "code.h"
#include "fichiers.h"
#include "octets_stockes.h"
#include "test_support.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace fs = std::filesystem;

namespace {

constexpr int ENTETE = 93;
constexpr int TAILLE_FICHE = 60;
// Bounds between two keys, far above what any operation on the files of a stream needs.
constexpr long APPELS_CONSOLE_MAX = 2'000'000;
constexpr long OPERATIONS_FICHIERS_MAX = 1'000'000;

// A small generator of our own, so that a seed gives the same stream everywhere.
class Hasard {
  public:
    explicit Hasard(std::uint64_t graine) : etat_(graine) {}
    std::uint64_t suivant() {
        std::uint64_t z = (etat_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // 0 .. n - 1
    int sous(int n) { return static_cast<int>(suivant() % static_cast<std::uint64_t>(n)); }
    int entre(int min, int max) { return min + sous(max - min + 1); }
    bool chance(int pour_cent) { return sous(100) < pour_cent; }
    template <typename T> const T& parmi(const std::vector<T>& v) {
        return v[static_cast<std::size_t>(sous(static_cast<int>(v.size())))];
    }

  private:
    std::uint64_t etat_;
};

// ---- The keys of a stream ----

const std::vector<std::string> MOTS_FICHIERS = {"A",     "B",    "C",     "a",
                                                "COURT", "VIDE", "TROP",  "TRONQUE",
                                                "ZERO",  "NEUF", "X.DAT", "compte\\B.cpt"};
const std::vector<std::string> MOTS_LIBELLES = {"LOYER", "annule",           "COURSES", "ANNULE",
                                                "EDF",   "SALAIRE DECEMBRE", "x"};
const std::vector<std::string> MOTS_CODES = {"601", "ALIM", "alim", "LOYER", "SALAIRE",
                                             "ZZZ", "702",  "EDF",  "A1"};
const std::vector<std::string> MOTS_RELEVES = {"releve.qif", "releve.ofx", "RELEVE.QIF",
                                               "absent.qif", "code.gec",   "abime.qif",
                                               "vide.ofx",   "releve.csv", "inconnu.csv"};
const std::vector<std::string> MOTS_REPONSES = {"O", "N", "o", "n"};
const std::vector<std::string> MONTANTS = {"12.34", "-5",   "1000", "0",         "0.5",   "12,50",
                                           "abc",   "250",  "1.1",  "-0.01",     "99.99", "7",
                                           "45.3",  "2100", "650",  "999999.99", "3.141"};
// Amounts that take a balance to its limit or past it.
const std::vector<std::string> GRANDS_MONTANTS = {"2147483647", "-2147483648.99", "99999999999",
                                                  "123456789.99", "2147483647.99"};
const std::vector<std::string> ANNEES = {"2026", "26", "2027", "1970", "94", "0", "9999", "2025"};

// What the program waits for, read from the screen: a field (the cursor shows) and the
// question written before it, the main menu, or another menu or question.
enum class Attente {
    menu_principal,
    comptes,
    menu,
    jour,
    mois,
    annee,
    libelle,
    montant,
    code,
    fichier,
    releve,
    nombre,
    reponse,
    rapport,
    pointage,
    autre_champ
};

// The text of the line the cursor is on, before the field's arrow.
std::string question(const ConsoleVirtuelle& ecran) {
    const std::string ligne = ecran.ligne(ecran.curseur_y());
    const std::size_t fleche = ligne.find("\xcd\xcd>");
    return ligne.substr(0, std::min(fleche, static_cast<std::size_t>(ecran.curseur_x())));
}

bool contient(const std::string& texte, const char* mot) {
    return texte.find(mot) != std::string::npos;
}

Attente attente(const ConsoleVirtuelle& ecran) {
    if (ecran.forme_curseur() == CURSEUR_CACHE) {
        if (ecran.texte(1, 16, 5) == "Page " && contient(ecran.ligne(16), "V : virement"))
            return Attente::comptes;
        if (contient(ecran.ligne(16), "Esc : fin")) return Attente::rapport;
        if (ecran.texte(1, 16, 12) == "POINTAGE du ") return Attente::pointage;
        for (int y = 16; y <= 21; ++y) {
            const std::string ligne = ecran.ligne(y);
            if (contient(ligne, "(O/N)") || contient(ligne, "continuer")) return Attente::reponse;
            for (int x = 1; x <= CONSOLE_COLONNES; ++x)
                if (ecran.attribut(x, y) == ATTR_SURBRILLANCE) return Attente::menu;
        }
        if (ecran.texte(1, 22, 12) != "DEBIT       " || ecran.texte(61, 23, 12) != "FIN         ")
            return Attente::menu;
        return Attente::menu_principal;
    }
    const std::string q = question(ecran);
    if (contient(q, "Jour")) return Attente::jour;
    if (contient(q, "Mois")) return Attente::mois;
    if (contient(q, "Ann\x82")) return Attente::annee;
    if (contient(q, "Objet") || contient(q, "OBJET") || contient(q, "ibell"))
        return Attente::libelle;
    if (contient(q, "bit") || contient(q, "dit") || contient(q, "Solde") || contient(q, "ontant") ||
        contient(q, "ONTANT") || contient(q, "udget"))
        return Attente::montant;
    if (contient(q, "ode") || contient(q, "ODE")) return Attente::code;
    if (contient(q, "Nom du fichier")) return Attente::fichier;
    if (contient(q, "Relev")) return Attente::releve;
    if (contient(q, "(O/N)") || contient(q, "creer")) return Attente::reponse;
    if (contient(q, "ch\x8aque") || contient(q, "CHEQUE") || contient(q, "Borne") ||
        contient(q, "N\xf8") || contient(q, "Num\x82ro") || contient(q, "NUMERO") ||
        contient(q, "mois") || contient(q, "requence"))
        return Attente::nombre;
    return Attente::autre_champ;
}

// The keys of a stream, a piece at a time: what a user would type next on the screen shown,
// or now and then anything at all. The same seed and the same screens give the same keys.
class Pilote {
  public:
    explicit Pilote(std::uint64_t graine) : h_(graine * 2) {}

    // F8 at the main menu; off, the keys are those of the generator before COMPTES existed.
    static inline bool avec_comptes = true;
    // F6 and F7 at the main menu; off, the keys are those of the generator before BILAN and
    // EVOLUTION existed.
    static inline bool avec_rapports = true;
    // F1 and F4 at the main menu, Del in the field menu of MODIFICATION, Alt+Enter at the
    // name of FICHIER; off, the keys are those of the generator before they existed.
    static inline bool avec_corrections = true;
    // F3 at the main menu, Tab at a label, Left and Right in the reports; off, the keys are
    // those of the generator before they existed.
    static inline bool avec_pointage = true;

    void morceau(const ConsoleVirtuelle& ecran, std::vector<int>& suite) {
        touches_ = &suite;
        if (h_.chance(15)) return au_hasard();
        switch (attente(ecran)) {
        case Attente::menu_principal:
            return operation(ecran);
        case Attente::comptes: {
            static const std::vector<int> touches = {key::up,   key::down, key::down, key::pgup,
                                                     key::pgdn, key::home, key::end,  key::enter,
                                                     'v',       'V',       'p',       key::esc};
            return touche(h_.parmi(touches));
        }
        case Attente::menu:
            if (avec_corrections && ecran.ligne_nette(19) == "Suppr : supprimer cette fiche" &&
                h_.chance(10))
                return touche(key::del);
            return dans_un_menu();
        case Attente::reponse:
            if (h_.chance(70)) {
                texte(h_.parmi(MOTS_REPONSES));
                return entree_parfois(50);
            }
            return dans_un_menu();
        case Attente::jour:
            return partie_de_date(31);
        case Attente::mois:
            return partie_de_date(12);
        case Attente::annee:
            if (h_.chance(50)) return touche(key::enter);
            texte(h_.parmi(ANNEES));
            return entree_parfois(90);
        case Attente::libelle:
            if (avec_pointage && h_.chance(20)) {
                texte(h_.parmi(MOTS_LIBELLES).substr(0, static_cast<std::size_t>(h_.entre(0, 3))));
                touche(key::tab);
                if (h_.chance(40)) touche(key::tab);
                return entree_parfois(70);
            }
            return mot_ou_autre(MOTS_LIBELLES);
        case Attente::montant:
            return mot_ou_autre(montants());
        case Attente::code:
            return mot_ou_autre(MOTS_CODES);
        case Attente::fichier:
            if (avec_corrections && h_.chance(8)) return touche(key::alt_enter);
            return mot_ou_autre(MOTS_FICHIERS);
        case Attente::releve:
            return mot_ou_autre(MOTS_RELEVES);
        case Attente::nombre:
            if (h_.chance(30)) return touche(key::enter);
            chiffres();
            return entree_parfois(80);
        case Attente::pointage: {
            static const std::vector<int> touches = {
                key::space, key::space, key::space, 't',       'T',      key::up,    key::down,
                key::down,  key::pgup,  key::pgdn,  key::home, key::end, key::enter, key::esc};
            return touche(h_.parmi(touches));
        }
        case Attente::rapport: {
            if (avec_pointage && h_.chance(15))
                return touche(h_.chance(50) ? key::left : key::right);
            static const std::vector<int> touches = {
                key::pgup, key::pgdn, key::up, key::down, key::tab,   'B',    'b',
                'P',       'p',       'x',     key::esc,  key::enter, key::f6};
            return touche(h_.parmi(touches));
        }
        case Attente::autre_champ:
            return au_hasard();
        }
    }

  private:
    void touche(int t) { touches_->push_back(t); }
    void texte(const std::string& t) {
        for (char c : t)
            touche(static_cast<unsigned char>(c));
    }
    void entree_parfois(int pour_cent) {
        if (h_.chance(pour_cent)) touche(key::enter);
    }
    const std::vector<std::string>& montants() { return h_.chance(5) ? GRANDS_MONTANTS : MONTANTS; }
    void chiffres() {
        const int n = h_.entre(1, 9);
        for (int i = 0; i < n; ++i)
            touche('0' + h_.sous(10));
    }

    // At the main menu: the arrows to an operation, then the key that chooses it.
    void operation(const ConsoleVirtuelle& ecran) {
        if (h_.chance(8)) { // the account view scrolled
            static const std::vector<int> vue = {key::home, key::end, key::pgup, key::pgdn};
            return touche(h_.parmi(vue));
        }
        if (avec_comptes && h_.chance(5)) return touche(key::f8);
        if (avec_rapports && h_.chance(8)) return touche(h_.chance(60) ? key::f6 : key::f7);
        if (avec_corrections && h_.chance(6)) return touche(h_.chance(70) ? key::f4 : key::f1);
        if (avec_pointage && h_.chance(6)) {
            touche(key::f3);
            if (h_.chance(60)) // a statement of the working date at the balance offered
                for (int i = 0; i < 4; ++i)
                    touche(key::enter);
            return;
        }
        if (h_.chance(6)) {
            touche(key::f5);
            if (h_.chance(70)) {
                texte(h_.parmi(MOTS_RELEVES));
                touche(key::enter);
            }
            return;
        }
        // DEBIT CREDIT MARQUAGE MODIFICATION RECHERCHE LISTING FICHIER FIN
        static const int poids[8] = {22, 14, 14, 16, 8, 10, 10, 6};
        int tirage = h_.sous(100);
        int voulue = 0;
        while (tirage >= poids[voulue])
            tirage -= poids[voulue++];
        int choisie = 0;
        for (int i = 0; i < 8; ++i)
            if (ecran.attribut(i % 4 * 20 + 1, 22 + i / 4) == ATTR_SURBRILLANCE) choisie = i;
        if (choisie / 4 != voulue / 4) touche(h_.chance(50) ? key::down : key::up);
        for (int i = choisie % 4; i < voulue % 4; ++i)
            touche(key::right);
        for (int i = choisie % 4; i > voulue % 4; --i)
            touche(key::left);
        const int tirage_touche = h_.sous(100);
        touche(tirage_touche < 80 ? key::enter : tirage_touche < 92 ? key::ctrl_a : key::ctrl_r);
    }

    void dans_un_menu() {
        static const std::vector<int> menus = {key::right, key::right, key::left,  key::up,
                                               key::down,  key::space, key::enter, key::enter,
                                               key::enter, key::enter, key::esc};
        touche(h_.parmi(menus));
    }

    void partie_de_date(int max) {
        if (h_.chance(60)) return touche(key::enter);
        texte(std::to_string(h_.entre(0, max + 1)));
        entree_parfois(90);
    }

    void mot_ou_autre(const std::vector<std::string>& mots) {
        const int tirage = h_.sous(100);
        if (tirage < 70) {
            texte(h_.parmi(mots));
            return entree_parfois(90);
        }
        if (tirage < 80) return touche(key::enter);
        if (tirage < 87) return touche(key::esc);
        au_hasard();
    }

    // Any piece, whatever the screen shows.
    void au_hasard() {
        const int tirage = h_.sous(100);
        if (tirage < 15) {
            static const std::vector<int> fleches = {key::right, key::left,  key::up,
                                                     key::down,  key::space, key::home,
                                                     key::end,   key::pgup,  key::pgdn};
            touche(h_.parmi(fleches));
        } else if (tirage < 30) {
            touche(key::enter);
        } else if (tirage < 34) {
            touche(key::ctrl_a);
        } else if (tirage < 37) {
            touche(key::ctrl_r);
        } else if (tirage < 39) {
            touche(key::f5);
        } else if (tirage < 46) {
            touche(key::esc);
        } else if (tirage < 50) {
            touche(key::alt_enter);
        } else if (tirage < 58) {
            static const std::vector<const std::vector<std::string>*> listes = {
                &MOTS_FICHIERS, &MOTS_LIBELLES, &MOTS_CODES, &MOTS_RELEVES, &MOTS_REPONSES};
            texte(h_.parmi(*h_.parmi(listes)));
            entree_parfois(60);
        } else if (tirage < 66) {
            chiffres();
            entree_parfois(60);
        } else if (tirage < 72) { // a whole date
            texte(std::to_string(h_.entre(0, 32)));
            touche(key::enter);
            texte(std::to_string(h_.entre(0, 13)));
            touche(key::enter);
            texte(h_.parmi(ANNEES));
            touche(key::enter);
        } else if (tirage < 78) {
            texte(h_.parmi(montants()));
            entree_parfois(70);
        } else if (tirage < 86) { // editing keys of a field
            static const std::vector<int> edition = {key::backspace, key::del,  key::ins,
                                                     key::ctrl_del,  key::home, key::end,
                                                     key::left,      key::right};
            touche(h_.parmi(edition));
        } else if (tirage < 93) { // any character
            touche(h_.entre(32, 255));
        } else if (tirage < 96) { // a long text
            texte(std::string(static_cast<std::size_t>(h_.entre(10, 90)),
                              static_cast<char>('A' + h_.sous(26))));
            entree_parfois(60);
        } else {
            static const std::vector<int> autres = {key::f9, key::f10, key::extended + 59, 9, 0x7f};
            touche(h_.parmi(autres));
        }
    }

    Hasard h_;
    std::vector<int>* touches_ = nullptr;
};

// ---- The files a stream starts from ----

using octets_stockes::Octets;

// A valid account: `nombre` entries in date order, some marked, balances that add up.
std::string compte_valide(Hasard& h, const std::string& numero, int nombre) {
    std::string fiches;
    std::int64_t total = 0, marquees = 0;
    std::uint32_t jour = TDate(1, 1, 2026).Julian();
    static const std::vector<std::string> codes = {"601      ", "ALIM     ", "LOYER    ",
                                                   "SALAIRE  "};
    for (int n = 1; n <= nombre; ++n) {
        jour += static_cast<std::uint32_t>(h.sous(12));
        const std::int64_t montant = h.chance(20) ? h.entre(1, 300000) : -h.entre(0, 60000);
        const int type = h.sous(6);
        const bool marquee = h.chance(50);
        Octets o;
        o.entier(jour, 4).entier(type == 0 ? h.entre(1000, 1200) : 0, 4).entier(0x80 + type, 1);
        o.texte("OPERATION " + std::to_string(n), 30).montant(montant);
        o.texte(h.parmi(codes), 10);
        o.date(marquee ? TDate(28, 12, 2026) : TDate(1, 1, 1970));
        fiches += o.s;
        total += montant;
        if (marquee) marquees += montant;
    }
    const std::int64_t banque = h.entre(-50000, 500000), reel = h.entre(-50000, 500000);
    Octets o;
    o.texte(numero, 13).date(TDate(1, 1, 2026)).entier(nombre + 1, 2).entier(0, 2);
    o.montant(banque + marquees).montant(reel + total).montant(banque).montant(reel);
    o.date(TDate(5, 12, 2026)).entier(h.chance(50) ? 1100 : 0, 4).date(TDate(1, 12, 2026));
    o.entier(0, 2).texte("", 30);
    return o.s + fiches;
}

constexpr std::size_t TAILLE_OP_AUTO = 66;

// One record of a recurring-operations file.
std::string op_auto(int frequence, const TDate& suivant, unsigned char type, const char* libelle,
                    std::int64_t centimes, const char* code) {
    Octets o;
    o.entier(frequence, 2).date(suivant).date(suivant).entier(0, 4).entier(type, 1);
    o.texte(libelle, 30).montant(centimes).texte(code, 10).date(TDate(1, 1, 1970));
    return o.s;
}

// One monthly rent due since November, one quarterly salary.
std::string ops_auto() {
    return op_auto(1, TDate(5, 11, 2026), TYPE_PREL, "LOYER", -65000, "LOYER    ") +
           op_auto(3, TDate(30, 9, 2026), TYPE_VIR, "SALAIRE", 210000, "SALAIRE  ");
}

enum class Depart {
    prepare,
    premier,
    codes_pleins,
    compte_endommage,
    endommages_a_cote,
    codes_abimes
};
const char* const NOMS_DEPARTS[] = {
    "prepared files",  "first start",          "500 codes",
    "damaged account", "damaged files beside", "damaged codes file"};

struct Scene {
    Depart depart;
    // Files of compte/ that are not valid accounts: their bytes must not change.
    std::map<std::string, std::string> endommages;
    std::string codes_initiaux;
    bool codes_endommages = false;
};

std::string octets_endommages(Hasard& h, const std::string& sorte) {
    const std::string modele = compte_valide(h, "99999", 6);
    if (sorte == "COURT") return modele.substr(0, static_cast<std::size_t>(h.entre(1, ENTETE - 1)));
    if (sorte == "VIDE") return std::string();
    if (sorte == "TROP") { // a count beyond the file's size
        std::string s = modele;
        const int suivant = h.entre(8, 3000);
        s[17] = static_cast<char>(suivant & 0xff);
        s[18] = static_cast<char>(suivant >> 8);
        return s;
    }
    if (sorte == "ZERO") { // a count below 1
        std::string s = modele;
        const int suivant = h.chance(50) ? 0 : -h.entre(1, 30000);
        s[17] = static_cast<char>(suivant & 0xff);
        s[18] = static_cast<char>((suivant >> 8) & 0xff);
        return s;
    }
    // TRONQUE: the last entry cut short.
    return modele.substr(0, modele.size() - static_cast<std::size_t>(h.entre(1, TAILLE_FICHE - 1)));
}

const std::vector<std::string> SORTES_ENDOMMAGEES = {"COURT", "VIDE", "TROP", "ZERO", "TRONQUE"};

std::string codes_abimes(Hasard& h) {
    switch (h.sous(5)) {
    case 0: { // bytes of nothing
        std::string s;
        const int n = h.entre(1, 200);
        for (int i = 0; i < n; ++i)
            s.push_back(static_cast<char>(h.sous(256)));
        return s;
    }
    case 1:
        return "ABCDEFGHI\r\n601      \r\n";
    case 2: // a count beyond the records
        return "000000450\r\n601      \r\nALIM     \r\n";
    case 3: // codes out of order
        return "000000003\r\nZZZ      \r\nALIM     \r\n601      \r\n";
    default: // the last record cut
        return "000000002\r\n601      \r\nAL";
    }
}

// The first draw of a stream's scene.
Depart depart_de(Hasard& h) {
    const int tirage = h.sous(100);
    return tirage < 40   ? Depart::prepare
           : tirage < 50 ? Depart::premier
           : tirage < 55 ? Depart::codes_pleins
           : tirage < 72 ? Depart::compte_endommage
           : tirage < 87 ? Depart::endommages_a_cote
                         : Depart::codes_abimes;
}

bool comptes_endommages(Depart depart) {
    return depart == Depart::compte_endommage || depart == Depart::endommages_a_cote;
}

Scene prepare_scene(std::uint64_t graine) {
    Hasard h(graine * 2 + 1);
    Scene scene;
    scene.depart = depart_de(h);
    for (const char* releve : {"releve_decembre.qif", "releve_decembre.ofx"}) {
        const std::string extension = fs::path(releve).extension().string();
        fs::copy_file(fs::path(TALVINE_FIXTURES) / releve, "releve" + extension);
    }
    if (scene.depart == Depart::premier) {
        if (h.chance(50)) fs::create_directory("compte");
        return scene;
    }
    fs::create_directory("compte");
    std::vector<std::string> codes = {"601", "702", "ALIM", "EDF", "LOYER", "SALAIRE"};
    if (scene.depart == Depart::codes_pleins) {
        codes = codes_numerotes(MAX_CODES);
        codes[0] = "601";
        std::sort(codes.begin(), codes.end());
    }
    scene.codes_initiaux = octets_codes(codes);
    if (scene.depart == Depart::codes_abimes) {
        scene.codes_initiaux = codes_abimes(h);
        scene.codes_endommages = true;
    }
    ecrit_fichier("code.gec", scene.codes_initiaux);
    ecrit_fichier("compte/A.cpt", compte_valide(h, "00012345678", h.entre(0, 40)));
    const bool aut = h.chance(70);
    ecrit_fichier("compte/B.cpt", compte_valide(h, "B", h.entre(0, 3)));
    std::string courant = "A";
    if (comptes_endommages(scene.depart)) {
        for (const std::string& sorte : SORTES_ENDOMMAGEES) {
            const std::string octets = octets_endommages(h, sorte);
            ecrit_fichier("compte/" + sorte + ".cpt", octets);
            scene.endommages["compte/" + sorte + ".cpt"] = octets;
        }
        if (scene.depart == Depart::compte_endommage) courant = h.parmi(SORTES_ENDOMMAGEES);
    }
    std::string pointeur = "compte\\" + courant + ".cpt\r\n";

    // Odd files besides, from draws of their own: a damaged recurring-operations file, a
    // pointer file that names no account, statements that cannot be read.
    Hasard v(~graine);
    if (aut) {
        std::string ops = ops_auto();
        if (v.chance(15)) // a short piece at its end
            for (int i = v.entre(1, 65); i > 0; --i)
                ops.push_back(static_cast<char>(v.sous(256)));
        else if (v.chance(10)) // a record that cannot be followed
            ops += std::string(TAILLE_OP_AUTO, '\0');
        else if (v.chance(6)) // a credit no balance can take twice
            ops += op_auto(1, TDate(1, 10, 2026), TYPE_VIR, "GROS", 214748364799, "702      ");
        ecrit_fichier("compte/A.aut", ops);
    }
    const int tirage = v.sous(100);
    if (tirage < 5)
        pointeur = "";
    else if (tirage < 9)
        pointeur = "compte\\ABSENT.cpt\r\n";
    else if (tirage < 12)
        pointeur = std::string(100, 'P') + "\r\n";
    else if (tirage < 14)
        pointeur = "compte\r\n";
    ecrit_fichier("fichier", pointeur);
    ecrit_fichier("abime.qif", "!Type:Bank\nDxx/13/2026\nT1,2,3\n^^\n\x01\x02");
    ecrit_fichier("releve.csv",
                  "Solde au 20/12/26 : 1 000,00 EUR;\r\nDate;Libell\xe9;D\xe9"
                  "bit;Cr\xe9"
                  "dit;\r\n06/12/2026;CB CARREFOUR 05/12;45,30;;\r\n"
                  "10/12/2026;\"CB PHARMACIE\r\n10/12\";12,00;;\r\nTotal;;57,30;;\r\n");
    ecrit_fichier("inconnu.csv", "Jour;Texte;Somme\n01/12/2026;VIR SALAIRE;2100,00\n");
    ecrit_fichier("vide.ofx", "");
    return scene;
}

// ---- What is checked whenever a key is awaited ----

std::int64_t entier_a(const std::string& o, std::size_t debut, int largeur) {
    std::uint64_t v = 0;
    for (int i = largeur - 1; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(o[debut + static_cast<std::size_t>(i)]);
    if ((v >> (8 * largeur - 1)) != 0) v -= std::uint64_t{1} << (8 * largeur);
    return static_cast<std::int64_t>(v);
}
std::int64_t centimes_a(const std::string& o, std::size_t debut) {
    return entier_a(o, debut, 4) * 100 + entier_a(o, debut + 4, 2);
}
unsigned annee_de(std::uint32_t julien) {
    TDate date;
    std::memcpy(static_cast<void*>(&date), &julien, sizeof julien);
    return date.Year();
}
std::uint32_t date_a(const std::string& o, std::size_t debut) {
    return static_cast<std::uint32_t>(entier_a(o, debut, 4) & 0xffffffff);
}

// Empty when the bytes are a sound account, else what is wrong.
std::string defaut_compte(const std::string& o) {
    std::ostringstream e;
    if (o.size() < static_cast<std::size_t>(ENTETE)) {
        e << "file of " << o.size() << " bytes, shorter than its header";
        return e.str();
    }
    const std::int64_t suivant = entier_a(o, 17, 2);
    if (suivant < 1 ||
        o.size() != static_cast<std::size_t>(ENTETE + TAILLE_FICHE * (suivant - 1))) {
        e << "file of " << o.size() << " bytes with suivant " << suivant;
        return e.str();
    }
    std::int64_t total = 0, marquees = 0;
    std::uint32_t precedente = 0;
    for (std::int64_t n = 1; n < suivant; ++n) {
        const std::size_t d = static_cast<std::size_t>(ENTETE + TAILLE_FICHE * (n - 1));
        const std::uint32_t date = date_a(o, d);
        if (date < precedente) {
            e << "entry " << n << " dated before entry " << n - 1;
            return e.str();
        }
        precedente = date;
        const std::int64_t montant = centimes_a(o, d + 39);
        total += montant;
        if (annee_de(date_a(o, d + 56)) != 1970) marquees += montant;
    }
    const std::int64_t banque = centimes_a(o, 21), reel = centimes_a(o, 28);
    const std::int64_t banque_init = centimes_a(o, 35), reel_init = centimes_a(o, 42);
    if (reel != reel_init + total)
        e << "real balance " << reel << " centimes, opening " << reel_init << " + entries " << total
          << "; ";
    if (banque != banque_init + marquees)
        e << "bank balance " << banque << " centimes, opening " << banque_init
          << " + marked entries " << marquees;
    return e.str();
}

// Empty when the bytes are a sound codes file.
std::string defaut_codes(const std::string& o) {
    std::ostringstream e;
    const std::size_t ligne = LONG_CODE + 2;
    if (o.size() < ligne || o.size() % ligne != 0) {
        e << "codes file of " << o.size() << " bytes";
        return e.str();
    }
    const std::size_t nombre = o.size() / ligne - 1;
    const std::string compte = o.substr(0, LONG_CODE);
    if (compte.find_first_not_of("0123456789") != std::string::npos ||
        std::stoul(compte) != nombre || nombre > static_cast<std::size_t>(MAX_CODES)) {
        e << "codes file counting \"" << compte << "\" with " << nombre << " records";
        return e.str();
    }
    std::string precedent;
    for (std::size_t k = 0; k <= nombre; ++k) {
        if (o.compare(k * ligne + LONG_CODE, 2, "\r\n") != 0) {
            e << "codes file record " << k << " without its line end";
            return e.str();
        }
        if (k == 0) continue;
        const std::string code = o.substr(k * ligne, LONG_CODE);
        if (code.find_first_of(std::string("\0\r\nabcdefghijklmnopqrstuvwxyz", 29)) !=
            std::string::npos) {
            e << "code \"" << code << "\" with a lower-case letter or a control byte";
            return e.str();
        }
        // Unsigned bytes, as the lookup compares them. A code typed twice is kept twice.
        if (k > 1 && std::lexicographical_compare(code.begin(), code.end(), precedent.begin(),
                                                  precedent.end(), [](char a, char b) {
                                                      return static_cast<unsigned char>(a) <
                                                             static_cast<unsigned char>(b);
                                                  })) {
            e << "code \"" << code << "\" after \"" << precedent << "\"";
            return e.str();
        }
        precedent = code;
    }
    return e.str();
}

// The bytes of a file, read past the program's file layer so that they count in none of its
// operations; false when it is not a file that can be read.
bool lit(const std::string& chemin, std::string& octets) {
    std::error_code erreur;
    if (!fs::is_regular_file(chemin, erreur)) return false;
    std::FILE* f = std::fopen(chemin.c_str(), "rb");
    if (f == nullptr) return false;
    octets.clear();
    char tampon[65536];
    std::size_t n;
    while ((n = std::fread(tampon, 1, sizeof tampon, f)) > 0)
        octets.append(tampon, n);
    std::fclose(f);
    return true;
}

// Figures of one stream, handed from the child to the parent.
struct Chiffres {
    long touches = 0;
    long executions = 0; // runs of part2
    long verifications = 0;
    long max_appels = 0;
    long max_operations = 0;
    long creations = 0; // keys awaited at the question of a new account's number
    int depart = 0;     // the Depart of the stream
};

class ConsoleFlux;
ConsoleFlux* console_active = nullptr;

[[noreturn]] void echoue(int statut, const std::string& message, int pipe_fd) {
    const std::string texte = message + "\n";
    if (::write(pipe_fd, texte.data(), texte.size()) < 0) std::fputs(texte.c_str(), stderr);
    ::_exit(statut);
}

constexpr int STATUT_DEFAUT = 3;
constexpr int STATUT_BLOQUE = 4;

// The scripted console of a stream: before each key it checks the files, and it bounds what
// the program does between two keys.
class ConsoleFlux : public ConsoleVirtuelle {
  public:
    ConsoleFlux(const Scene& scene, std::uint64_t graine, int nombre, int pipe_fd)
        : scene_(scene), pilote_(graine), restantes_(nombre), pipe_(pipe_fd) {
        for (const auto& [chemin, octets] : scene.endommages)
            suivis_[chemin] = Suivi{octets, false, true};
        for (const char* valide : {"compte/A.cpt", "compte/B.cpt"})
            if (fs::exists(valide)) suivis_[valide] = Suivi{};
        console_active = this;
        observe_fichiers([] { console_active->operation_fichier(); });
    }
    ~ConsoleFlux() override {
        observe_fichiers(nullptr);
        console_active = nullptr;
    }

    int lire_touche(const Ecran& ecran) override {
        verifie();
        if (trace_)
            std::fprintf(stderr, "%ld console calls, %ld file operations\n%s", appels_, operations_,
                         capture().c_str());
        if (touches_restantes() == 0 && restantes_ > 0) {
            std::vector<int> morceau;
            pilote_.morceau(*this, morceau);
            for (std::size_t i = 0; i < morceau.size() && restantes_ > 0; ++i, --restantes_)
                touche(morceau[i]);
        }
        if (touches_restantes() > 0) ++chiffres.touches;
        chiffres.max_appels = std::max(chiffres.max_appels, appels_);
        chiffres.max_operations = std::max(chiffres.max_operations, operations_);
        appels_ = 0;
        operations_ = 0;
        const int touche = ConsoleVirtuelle::lire_touche(ecran);
        if (trace_) std::fprintf(stderr, "---- key %ld: %d\n", chiffres.touches, touche);
        return touche;
    }
    // A key is always waiting while the stream has keys left.
    bool touche_prete(const Ecran& ecran) override {
        return restantes_ > 0 || ConsoleVirtuelle::touche_prete(ecran);
    }
    void appel_console() override {
        if (++appels_ > APPELS_CONSOLE_MAX)
            echoue(STATUT_BLOQUE,
                   "more than " + std::to_string(APPELS_CONSOLE_MAX) +
                       " console calls without a key awaited after key " +
                       std::to_string(chiffres.touches) + "\n" + capture(),
                   pipe_);
    }
    void operation_fichier() {
        if (++operations_ > OPERATIONS_FICHIERS_MAX)
            echoue(STATUT_BLOQUE,
                   "more than " + std::to_string(OPERATIONS_FICHIERS_MAX) +
                       " file operations without a key awaited after key " +
                       std::to_string(chiffres.touches) + "\n" + capture(),
                   pipe_);
    }

    Chiffres chiffres;

  private:
    struct Suivi {
        std::string octets;
        bool verifie = false;   // octets are a sound account
        bool endommage = false; // octets are the damaged bytes the stream started from
    };

    [[noreturn]] void faute(const std::string& quoi) {
        echoue(STATUT_DEFAUT,
               "before key " + std::to_string(chiffres.touches + 1) + ": " + quoi + "\n" +
                   capture(),
               pipe_);
    }

    void verifie() {
        ++chiffres.verifications;
        if (texte(1, 16, 11) == "Num\x82ro de c") {
            creation_vue_ = true;
            ++chiffres.creations;
        }
        std::string pointeur;
        if (lit("fichier", pointeur)) {
            std::istringstream mots(pointeur);
            std::string nom;
            if (mots >> nom) {
                const std::string chemin = chemin_systeme(nom.c_str());
                suivis_.try_emplace(chemin);
            }
        }
        // The other accounts of the folder too, which a transfer from COMPTES writes to.
        std::error_code erreur;
        for (const auto& entree : fs::directory_iterator("compte", erreur)) {
            const std::string chemin = entree.path().string();
            if (entree.path().extension() == ".cpt" && scene_.endommages.count(chemin) == 0)
                suivis_.try_emplace(chemin);
        }
        for (auto& [chemin, suivi] : suivis_) {
            std::string octets;
            if (!lit(chemin, octets)) {
                if (suivi.verifie || suivi.endommage) faute(chemin + " has gone");
                continue;
            }
            if (octets == suivi.octets && (suivi.verifie || suivi.endommage)) continue;
            if (suivi.endommage && !creation_vue_)
                faute("the damaged file " + chemin +
                      " was written to: " + std::to_string(suivi.octets.size()) + " bytes became " +
                      std::to_string(octets.size()));
            const std::string defaut = defaut_compte(octets);
            if (!defaut.empty()) faute(chemin + ": " + defaut);
            suivi = Suivi{octets, true, false};
        }
        creation_vue_ = false;

        std::string codes;
        if (lit("code.gec", codes) && codes != codes_sains_) {
            if (scene_.codes_endommages && codes == scene_.codes_initiaux) return;
            const std::string defaut = defaut_codes(codes);
            if (!defaut.empty()) faute("code.gec: " + defaut);
            codes_sains_ = codes;
        }
    }

    const Scene& scene_;
    Pilote pilote_;
    int restantes_; // keys of the stream not yet made
    int pipe_;
    std::map<std::string, Suivi> suivis_;
    std::string codes_sains_;
    bool creation_vue_ = false;
    const bool trace_ = std::getenv("TALVINE_TRACE") != nullptr;
    long appels_ = 0;
    long operations_ = 0;
};

// Runs the stream in the current folder, in this (child) process.
Chiffres joue_flux(std::uint64_t graine, int nombre, int pipe_fd) {
    const Scene scene = prepare_scene(graine);
    ConsoleFlux console(scene, graine, nombre, pipe_fd);
    console.chiffres.depart = static_cast<int>(scene.depart);
    std::ostringstream erreurs;
    // FIN ends a run; the program is started again while keys are left.
    for (;;) {
        TDate::SetPrintOption(TDate::EuropeanNumbers);
        textattr(ATTR_NORMAL);
        clrscr();
        _setcursortype(CURSEUR_CACHE);
        const long lues = console.chiffres.touches;
        try {
            part2("code.gec", erreurs);
        } catch (const FinDuScript&) {
            break;
        }
        ++console.chiffres.executions;
        if (console.chiffres.touches == lues) break;
    }
    return console.chiffres;
}

struct Issue {
    bool reussi = false;
    std::string message;
    Chiffres chiffres;
};

// A stream running in its child process, in its own folder.
struct Enfant {
    std::uint64_t graine;
    fs::path dossier;
    int tube; // what the child reports
    pid_t pid;
};

Enfant demarre_flux(std::uint64_t graine, int nombre, const std::string& racine) {
    const fs::path dossier = fs::path(racine) / ("flux-" + std::to_string(graine));
    fs::create_directories(dossier);
    int tube[2];
    if (::pipe(tube) != 0) {
        std::perror("pipe");
        std::abort();
    }
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        std::perror("fork");
        std::abort();
    }
    if (pid == 0) {
        ::close(tube[0]);
        fs::current_path(dossier);
        const Chiffres chiffres = joue_flux(graine, nombre, tube[1]);
        if (::write(tube[1], &chiffres, sizeof chiffres) < 0) ::_exit(5);
#if defined(__SANITIZE_ADDRESS__)
        __lsan_do_leak_check();
#endif
        ::_exit(0);
    }
    ::close(tube[1]);
    return Enfant{graine, dossier, tube[0], pid};
}

// What the child that ended with `statut` reported.
Issue issue_de(const Enfant& enfant, int statut) {
    std::string recu;
    char tampon[4096];
    ssize_t n;
    while ((n = ::read(enfant.tube, tampon, sizeof tampon)) > 0)
        recu.append(tampon, static_cast<std::size_t>(n));
    ::close(enfant.tube);
    std::error_code ignore;
    fs::remove_all(enfant.dossier, ignore);
    Issue issue;
    if (WIFEXITED(statut) && WEXITSTATUS(statut) == 0 && recu.size() == sizeof(Chiffres)) {
        std::memcpy(&issue.chiffres, recu.data(), sizeof(Chiffres));
        issue.reussi = true;
    } else if (WIFEXITED(statut) && WEXITSTATUS(statut) == STATUT_DEFAUT) {
        issue.message = "fault " + recu;
    } else if (WIFEXITED(statut) && WEXITSTATUS(statut) == STATUT_BLOQUE) {
        issue.message = "hang: " + recu;
    } else if (WIFSIGNALED(statut)) {
        issue.message = "killed by signal " + std::to_string(WTERMSIG(statut)) + " " + recu;
    } else {
        issue.message = "crash, exit status " + std::to_string(WEXITSTATUS(statut)) +
                        " (the sanitizer's report is above) " + recu;
    }
    return issue;
}

long nombre_env(const char* nom, long defaut) {
    const char* valeur = std::getenv(nom);
    return valeur != nullptr && *valeur != '\0' ? std::strtol(valeur, nullptr, 10) : defaut;
}

// Runs the streams of `graines`, `paralleles` children at a time; the issues by seed. Each
// child's report is small enough to wait in its pipe until the child is reaped.
std::map<std::uint64_t, Issue> lance_flux(const std::vector<std::uint64_t>& graines, int nombre,
                                          const std::string& racine, int paralleles) {
    std::map<std::uint64_t, Issue> issues;
    std::map<pid_t, Enfant> en_cours;
    std::size_t prochaine = 0;
    while (prochaine < graines.size() || !en_cours.empty()) {
        while (prochaine < graines.size() && static_cast<int>(en_cours.size()) < paralleles) {
            const Enfant enfant = demarre_flux(graines[prochaine++], nombre, racine);
            en_cours.emplace(enfant.pid, enfant);
        }
        int statut = 0;
        const pid_t fini = ::waitpid(-1, &statut, 0);
        const auto enfant = en_cours.find(fini);
        if (enfant == en_cours.end()) continue;
        issues[enfant->second.graine] = issue_de(enfant->second, statut);
        en_cours.erase(enfant);
    }
    return issues;
}

class FluxAleatoire : public DossierTemporaire {};

TEST_F(FluxAleatoire, StreamsKeepTheFilesSound) {
    const long touches = nombre_env("TALVINE_TOUCHES", 500);
    std::vector<std::uint64_t> graines;
    if (std::getenv("TALVINE_GRAINE") != nullptr)
        graines.push_back(static_cast<std::uint64_t>(nombre_env("TALVINE_GRAINE", 1)));
    else
        for (long g = 1; g <= nombre_env("TALVINE_FLUX", 40); ++g)
            graines.push_back(static_cast<std::uint64_t>(g));

    const auto issues = lance_flux(graines, static_cast<int>(touches), dossier,
                                   static_cast<int>(nombre_env("TALVINE_PARALLELE", 4)));
    Chiffres total;
    std::map<int, long> par_depart;
    int echecs = 0;
    for (const auto& [graine, issue] : issues) {
        if (!issue.reussi) {
            ++echecs;
            ADD_FAILURE() << "TALVINE_GRAINE=" << graine << " TALVINE_TOUCHES=" << touches << ": "
                          << issue.message;
            continue;
        }
        const Chiffres& c = issue.chiffres;
        total.touches += c.touches;
        total.executions += c.executions;
        total.verifications += c.verifications;
        total.creations += c.creations;
        total.max_appels = std::max(total.max_appels, c.max_appels);
        total.max_operations = std::max(total.max_operations, c.max_operations);
        ++par_depart[c.depart];
    }
    std::ostringstream bilan;
    bilan << graines.size() << " streams of " << touches << " keys run, " << echecs << " failed; "
          << total.touches << " keys read by the streams that passed, " << total.executions
          << " runs ended by FIN or a refusal, " << total.creations
          << " keys at the question of a new account; at most " << total.max_appels
          << " console calls and " << total.max_operations << " file operations between two keys.";
    for (const auto& [depart, nombre] : par_depart)
        bilan << "\n  " << NOMS_DEPARTS[depart] << ": " << nombre;
    std::printf("%s\n", bilan.str().c_str());
}

// Streams that found faults, replayed up to the key where the files went wrong.
TEST_F(FluxAleatoire, StreamsThatFoundFaultsPass) {
    struct Cas {
        std::uint64_t graine;
        int touches;
        const char* faute;
    };
    const Cas cas[] = {
        {72, 774, "MARQUAGE took the bank balance past its limit"},
        {173, 1738, "a statement line recorded as a new entry took both balances past it"},
        {13, 1, "a recurring operation at start-up took the real balance past its limit"},
        {59, 1793, "recurring operations after FICHIER took the real balance past it"},
        {33, 1184, "MODIFICATION took both balances past their limit"},
    };
    // Found before F1, F3, F4, F6, F7 and F8 existed: replayed with the keys of their time.
    Pilote::avec_comptes = false;
    Pilote::avec_rapports = false;
    Pilote::avec_corrections = false;
    Pilote::avec_pointage = false;
    for (const Cas& c : cas) {
        const auto issues = lance_flux({c.graine}, c.touches, dossier, 1);
        const Issue& issue = issues.at(c.graine);
        EXPECT_TRUE(issue.reussi) << c.faute << "\nTALVINE_GRAINE=" << c.graine
                                  << " TALVINE_TOUCHES=" << c.touches << ": " << issue.message;
    }
    Pilote::avec_comptes = true;
    Pilote::avec_rapports = true;
    Pilote::avec_corrections = true;
    Pilote::avec_pointage = true;
}

} // namespace
