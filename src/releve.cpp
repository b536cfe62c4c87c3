// The statement file: read whole, its kind told by its first bytes, then handed to the OFX,
// the QIF or the CSV reader; and the helpers the readers share (amount text, labels).
#include "releve.h"

#include "cp437.h"
#include "fct_base.h"
#include "fichiers.h"
#include "tailles.h"
#include "textes.h"
#include "type_def.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// The largest 32-bit signed value: amounts and cheque numbers are both tested against it before
// they are narrowed.
constexpr std::int64_t FRANCS_MAX = 2147483647;

bool chiffre(char c) {
    return c >= '0' && c <= '9';
}

bool commence_par_sans_casse(std::string_view texte, std::string_view debut) {
    // Also protects the loop below, which indexes both texts up to the length of debut.
    if (texte.size() < debut.size()) return false;
    for (std::size_t i = 0; i < debut.size(); ++i)
        if (majuscule(texte[i]) != majuscule(debut[i])) return false;
    return true;
}

// Whether `texte` holds `motif`, ASCII letters compared without case.
bool contient_sans_casse(std::string_view texte, std::string_view motif) {
    // Written as a sum because the sizes are unsigned: texte.size() - motif.size() would wrap when
    // the text is the shorter one.
    for (std::size_t i = 0; i + motif.size() <= texte.size(); ++i)
        if (commence_par_sans_casse(texte.substr(i), motif)) return true;
    return false;
}

enum class Sorte { OFX, QIF, inconnue };

// A QIF file opens with a "!" header; an OFX file with its header or its root tag.
Sorte sorte_du_fichier(const std::string& octets) {
    std::string_view texte(octets);
    // A byte order mark comes before any blank, so it is removed first.
    if (texte.substr(0, 3) == "\xef\xbb\xbf") texte.remove_prefix(3);
    while (!texte.empty() && std::isspace(static_cast<unsigned char>(texte.front())))
        texte.remove_prefix(1);
    if (!texte.empty() && texte.front() == '!') return Sorte::QIF;
    // Other lines may stand before the OFX tag, so it is looked for, but only in the first 4096
    // bytes; a shorter file is taken whole.
    const std::string_view debut = texte.substr(0, 4096);
    if (commence_par_sans_casse(debut, "OFXHEADER") || contient_sans_casse(debut, "<OFX>") ||
        contient_sans_casse(debut, "OFXHEADER="))
        return Sorte::OFX;
    return Sorte::inconnue;
}

// The UTF-8 character at `i` of `texte`: its length in bytes, its code point in `point`; 0
// when the bytes there are not well-formed UTF-8.
std::size_t point_utf8(std::string_view texte, std::size_t i, char32_t& point) {
    const unsigned char c = static_cast<unsigned char>(texte[i]);
    // The bytes that follow a lead byte, -1 for a byte that cannot lead.
    const int suite = c < 0x80                ? 0
                      : c >= 0xc2 && c < 0xe0 ? 1
                      : c >= 0xe0 && c < 0xf0 ? 2
                      : c >= 0xf0 && c < 0xf5 ? 3
                                              : -1;
    if (suite < 0 || i + static_cast<std::size_t>(suite) >= texte.size()) return 0;
    static const unsigned char MASQUE[4] = {0x7f, 0x1f, 0x0f, 0x07};
    point = c & MASQUE[suite];
    for (std::size_t k = 1; k <= static_cast<std::size_t>(suite); ++k) {
        const unsigned char s = static_cast<unsigned char>(texte[i + k]);
        if ((s & 0xc0) != 0x80) return 0;
        point = (point << 6) | (s & 0x3f);
    }
    // Overlong forms and points beyond Unicode are not UTF-8.
    if ((suite == 2 && point < 0x800) || (suite == 3 && (point < 0x10000 || point > 0x10ffff)))
        return 0;
    return static_cast<std::size_t>(suite) + 1;
}

// Code points of `texte`: the UTF-8 ones when `utf8` and the whole text is well-formed UTF-8,
// else one per byte in Latin 1 with the cp1252 characters in 0x80..0x9f.
std::u32string points_de(std::string_view texte, bool utf8) {
    std::u32string points;
    for (std::size_t i = 0; i < texte.size() && utf8;) {
        char32_t point = 0;
        const std::size_t longueur = point_utf8(texte, i, point);
        if (longueur == 0) {
            utf8 = false;
            break;
        }
        points.push_back(point);
        i += longueur;
    }
    if (utf8) return points;

    // cp1252: 0x80..0x9f hold these characters; the rest of the upper half is Latin 1.
    static const char32_t CP1252[32] = {
        0x20ac, 0x0081, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008d, 0x017d, 0x008f, 0x0090, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022,
        0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0x009d, 0x017e, 0x0178};
    points.clear();
    for (char octet : texte) {
        const unsigned char c = static_cast<unsigned char>(octet);
        points.push_back(c >= 0x80 && c < 0xa0 ? CP1252[c - 0x80] : c);
    }
    return points;
}

// The nearest plain text for a character code page 437 lacks.
const char* approche(char32_t point) {
    // U+00C0..U+00FF, letter by letter; "" where the character has no plain form.
    static const char* const LATIN[64] = {
        "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I", "I",
        "D", "N", "O", "O", "O", "O", "O",  "x", "O", "U", "U", "U", "U", "Y", "",  "ss",
        "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
        "d", "n", "o", "o", "o", "o", "o",  "/", "o", "u", "u", "u", "u", "y", "",  "y"};
    // The entries left empty fall through to the switch and come out as "?".
    if (point >= 0xc0 && point <= 0xff && LATIN[point - 0xc0][0] != '\0')
        return LATIN[point - 0xc0];
    switch (point) {
    case 0x2018:
    case 0x2019:
    case 0x201a:
        return "'";
    case 0x201c:
    case 0x201d:
    case 0x201e:
        return "\"";
    case 0x2013:
    case 0x2014:
        return "-";
    case 0x2026:
        return "...";
    case 0x0152:
        return "OE";
    case 0x0153:
        return "oe";
    case 0x20ac:
        return "EUR";
    default:
        return "?";
    }
}

} // namespace

std::string message_releve(const char* format, ...) {
    char texte[96];
    std::va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(texte, sizeof texte, format, arguments);
    va_end(arguments);
    return texte;
}

int lit_releve(const char* nom, Releve& releve, std::string& erreur, const char* dispositions) {
    releve = Releve{};
    erreur.clear();
    errno = 0;
    std::FILE* f = ouvre_fichier(nom, "rb");
    if (f == nullptr) {
        erreur = message_releve(errno == ENOENT ? "Fichier introuvable : %.60s"
                                                : "Lecture impossible du fichier %.55s",
                                nom);
        return -1;
    }
    std::string octets;
    // The whole file read at once into its own room when its size can be told, then whatever
    // it grew by since.
    if (std::fseek(f, 0, SEEK_END) == 0) {
        const long taille = std::ftell(f);
        std::rewind(f);
        if (taille > 0) {
            octets.resize(std::min(static_cast<std::size_t>(taille), TAILLE_MAX_RELEVE + 1));
            octets.resize(std::fread(&octets[0], 1, octets.size(), f));
        }
    }
    char bloc[65536];
    std::size_t lus;
    while (octets.size() <= TAILLE_MAX_RELEVE && (lus = std::fread(bloc, 1, sizeof bloc, f)) > 0)
        octets.append(bloc, lus);
    const bool erreur_lecture = std::ferror(f) != 0;
    std::fclose(f);
    if (erreur_lecture) {
        erreur = message_releve("Lecture impossible du fichier %.55s", nom);
        return -1;
    }
    if (octets.size() > TAILLE_MAX_RELEVE) {
        erreur = CP437("Fichier trop grand pour un relevé bancaire");
        return -1;
    }

    // The lines' texts are fewer bytes than the file, but for a few characters written longer
    // in code page 437: room for them at once, the rest given back once they are read.
    releve.textes.reserve(octets.size());
    int cr;
    switch (sorte_du_fichier(octets)) {
    case Sorte::OFX:
        cr = lit_releve_ofx(octets, releve, erreur);
        releve.format = Format_releve::OFX;
        break;
    case Sorte::QIF:
        cr = lit_releve_qif(octets, releve, erreur);
        releve.format = Format_releve::QIF;
        break;
    default: {
        if (octets.empty()) {
            erreur = CP437("Fichier vide : ce n'est pas un relevé bancaire");
            return -1;
        }
        // A layouts file that cannot be read holds no layout: the columns are asked again.
        std::string lues;
        if (dispositions != nullptr && !lit_fichier(dispositions, lues, TAILLE_MAX_DISPOSITIONS))
            lues.clear();
        cr = lit_releve_csv(octets, releve, erreur, lues);
        releve.format = Format_releve::CSV;
        if (cr == -2) return -2;
        break;
    }
    }
    if (cr != 0) {
        const Format_releve format = releve.format;
        releve = Releve{};
        releve.format = format;
        return -1;
    }
    // Oldest first, lines of one date in file order: their places sorted, then the lines moved
    // once each.
    std::vector<Ligne_releve>& lignes = releve.lignes;
    const auto plus_ancienne = [](const Ligne_releve& a, const Ligne_releve& b) {
        return a.Date_Op < b.Date_Op;
    };
    if (!std::is_sorted(lignes.begin(), lignes.end(), plus_ancienne)) {
        const std::size_t total = lignes.size();
        std::uint32_t premier = lignes[0].Date_Op.Julian();
        std::uint32_t dernier = premier;
        for (const Ligne_releve& ligne : lignes) {
            premier = std::min(premier, ligne.Date_Op.Julian());
            dernier = std::max(dernier, ligne.Date_Op.Julian());
        }
        std::vector<std::uint32_t> ordre(total);
        for (std::size_t k = 0; k < total; ++k)
            ordre[k] = static_cast<std::uint32_t>(k);
        if (dernier - premier <= 4 * total) {
            // Counted by day, the days of the lines being few.
            std::vector<std::uint32_t> debuts(dernier - premier + 2, 0);
            for (const Ligne_releve& ligne : lignes)
                ++debuts[ligne.Date_Op.Julian() - premier + 1];
            for (std::size_t j = 1; j < debuts.size(); ++j)
                debuts[j] += debuts[j - 1];
            for (std::size_t k = 0; k < total; ++k)
                ordre[debuts[lignes[k].Date_Op.Julian() - premier]++] =
                    static_cast<std::uint32_t>(k);
        } else {
            std::stable_sort(ordre.begin(), ordre.end(),
                             [&lignes](std::uint32_t a, std::uint32_t b) {
                                 return lignes[a].Date_Op < lignes[b].Date_Op;
                             });
        }
        std::vector<Ligne_releve> triees;
        triees.reserve(total);
        for (const std::uint32_t k : ordre)
            triees.push_back(std::move(lignes[k]));
        lignes = std::move(triees);
    }
    lignes.shrink_to_fit();
    releve.textes.shrink_to_fit();
    return 0;
}

bool lit_montant_releve(std::string_view texte, bool milliers, TMontant& montant) {
    // Most amounts are plain: a sign, digits, and a separator before one or two decimals.
    {
        std::size_t i = 0;
        int signe = 1;
        if (i < texte.size() && (texte[i] == '-' || texte[i] == '+'))
            signe = texte[i++] == '-' ? -1 : 1;
        const std::size_t debut = i;
        std::int64_t francs = 0;
        while (i < texte.size() && chiffre(texte[i]) && i - debut < 10)
            francs = francs * 10 + (texte[i++] - '0');
        const std::size_t fin_francs = i;
        int centimes = 0;
        std::size_t decimales = 0;
        if (i < texte.size() && (texte[i] == '.' || texte[i] == ',')) {
            ++i;
            while (i < texte.size() && chiffre(texte[i]) && decimales < 3) {
                centimes = centimes * 10 + (texte[i++] - '0');
                ++decimales;
            }
            if (decimales == 0 || decimales > 2) i = 0;
        }
        if (i == texte.size() && fin_francs > debut && francs <= FRANCS_MAX) {
            if (decimales == 1) centimes *= 10;
            montant = TMontant(static_cast<std::int32_t>(signe * francs), signe * centimes);
            return true;
        }
    }
    // The text as signs, digits and separators; 'g' stands for a blank or an apostrophe
    // between digits, which can only group thousands.
    std::string s;
    for (std::size_t i = 0; i < texte.size();) {
        const unsigned char c = static_cast<unsigned char>(texte[i]);
        std::size_t blanc = 0;
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0xa0 || c == '\'')
            blanc = 1;
        else if (texte.substr(i, 2) == "\xc2\xa0")
            blanc = 2;
        else if (texte.substr(i, 3) == "\xe2\x80\xaf" || texte.substr(i, 3) == "\xe2\x80\x89")
            blanc = 3;
        if (blanc != 0) {
            s.push_back('g');
            i += blanc;
            continue;
        }
        if (!chiffre(static_cast<char>(c)) && c != '.' && c != ',' && c != '-' && c != '+')
            return false;
        s.push_back(static_cast<char>(c));
        ++i;
    }
    // Blanks around the amount, and between its sign and its digits, are only padding.
    const std::size_t debut = s.find_first_not_of('g');
    if (debut == std::string::npos) return false;
    s = s.substr(debut, s.find_last_not_of('g') - debut + 1);
    int signe = 1;
    if (s[0] == '-' || s[0] == '+') {
        signe = s[0] == '-' ? -1 : 1;
        s.erase(0, 1);
        s.erase(0, s.find_first_not_of('g'));
    }
    if (s.empty() || s.find_first_of("+-") != std::string::npos) return false;
    if (!milliers && s.find('g') != std::string::npos) return false;

    // The decimal separator, if any: its position in s.
    std::size_t decimal = std::string::npos;
    const std::size_t dernier_point = s.rfind('.');
    const std::size_t derniere_virgule = s.rfind(',');
    const std::size_t nb_points = static_cast<std::size_t>(std::count(s.begin(), s.end(), '.'));
    const std::size_t nb_virgules = static_cast<std::size_t>(std::count(s.begin(), s.end(), ','));
    if (!milliers) {
        if (nb_points + nb_virgules > 1) return false;
        decimal = nb_points == 1 ? dernier_point : derniere_virgule;
    } else if (nb_points > 0 && nb_virgules > 0) {
        decimal = std::max(dernier_point, derniere_virgule);
        if ((s[decimal] == '.' ? nb_points : nb_virgules) != 1) return false;
    } else if (nb_points + nb_virgules == 1) {
        const std::size_t position = nb_points == 1 ? dernier_point : derniere_virgule;
        const std::string avant = s.substr(0, position);
        const bool groupe =
            s.size() - position - 1 == 3 && avant.find_first_not_of("0g") != std::string::npos;
        if (!groupe) decimal = position;
    }

    const std::string entier = s.substr(0, decimal);
    const std::string decimales = decimal == std::string::npos ? "" : s.substr(decimal + 1);
    if (entier.empty() && decimales.empty()) return false;
    if (decimales.find_first_not_of("0123456789") != std::string::npos) return false;
    // Thousands: a first group of 1 to 3 digits, then groups of exactly 3.
    std::string chiffres;
    std::size_t groupe = 0;
    bool groupes = false;
    for (std::size_t i = 0; i <= entier.size(); ++i) {
        if (i == entier.size() || !chiffre(entier[i])) {
            if (i < entier.size()) {
                if (groupe == 0 || (groupes ? groupe != 3 : groupe > 3)) return false;
                groupes = true;
            } else if (groupes && groupe != 3) {
                return false;
            }
            groupe = 0;
            continue;
        }
        chiffres.push_back(entier[i]);
        ++groupe;
    }
    if (decimales.size() > 2 && decimales.find_first_not_of('0', 2) != std::string::npos)
        return false;

    std::int64_t francs = 0;
    for (char c : chiffres) {
        francs = francs * 10 + (c - '0');
        if (francs > FRANCS_MAX) return false;
    }
    int centimes = 0;
    for (std::size_t i = 0; i < 2; ++i)
        centimes = centimes * 10 + (i < decimales.size() ? decimales[i] - '0' : 0);
    montant = TMontant(static_cast<std::int32_t>(signe * francs), signe * centimes);
    return true;
}

bool date_du_calendrier(long annee, int mois, int jour) {
    static const int JOURS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked before it is used as an index into JOURS.
    if (mois < 1 || mois > 12 || jour < 1) return false;
    // 2000 is a leap year, 1900 is not.
    const bool bissextile = (annee % 4 == 0 && annee % 100 != 0) || annee % 400 == 0;
    return jour <= JOURS[mois - 1] + (mois == 2 && bissextile ? 1 : 0);
}

std::string raison_du_refus(long annee, std::string_view montant_ecrit, const TMontant& montant) {
    if (annee < static_cast<long>(ANNEE_MIN_SAISIE) ||
        annee > static_cast<long>(ANNEE_MAX_SAISIE)) {
        char texte[64];
        std::snprintf(texte, sizeof texte, CP437("date hors des années %u à %u"), ANNEE_MIN_SAISIE,
                      ANNEE_MAX_SAISIE);
        return texte;
    }
    if (montant == TMontant(0, 0) && montant_ecrit.find('-') != std::string_view::npos)
        return CP437("montant -0, ni débit ni crédit");
    return std::string();
}

std::size_t compte_octet(std::string_view texte, char octet) {
    std::size_t nombre = 0;
    const char* fin = texte.data() + texte.size();
    for (const char* p = texte.data();; ++p, ++nombre) {
        p = static_cast<const char*>(std::memchr(p, octet, static_cast<std::size_t>(fin - p)));
        if (p == nullptr) return nombre;
    }
}

bool est_utf8(std::string_view texte) {
    for (std::size_t i = 0; i < texte.size();) {
        // Plain ASCII passed over eight bytes at a time.
        if (i + 8 <= texte.size()) {
            std::uint64_t huit;
            std::memcpy(&huit, texte.data() + i, 8);
            if ((huit & 0x8080808080808080u) == 0) {
                i += 8;
                continue;
            }
        }
        char32_t point = 0;
        const std::size_t longueur = point_utf8(texte, i, point);
        if (longueur == 0) return false;
        i += longueur;
    }
    return true;
}

std::string libelle_cp437(std::string_view texte) {
    return libelle_cp437(texte, true);
}

std::string libelle_cp437(std::string_view texte, bool utf8) {
    std::string libelle;
    ajoute_libelle_cp437(libelle, texte, utf8);
    return libelle;
}

void ajoute_libelle_cp437(std::string& sortie, std::string_view texte, bool utf8) {
    // Plain ASCII with single blanks between words, as most labels are, is its own form once
    // the blanks and control characters around it are taken off.
    std::string_view milieu = texte;
    const auto blanc_ascii = [](char c) {
        const unsigned char octet = static_cast<unsigned char>(c);
        return octet <= 0x20 || octet == 0x7f;
    };
    while (!milieu.empty() && blanc_ascii(milieu.front()))
        milieu.remove_prefix(1);
    while (!milieu.empty() && blanc_ascii(milieu.back()))
        milieu.remove_suffix(1);
    bool tel_quel = true;
    for (std::size_t i = 0; i < milieu.size() && tel_quel; ++i) {
        const unsigned char c = static_cast<unsigned char>(milieu[i]);
        tel_quel = c >= 0x20 && c < 0x7f && !(c == ' ' && milieu[i + 1] == ' ');
    }
    if (tel_quel) {
        sortie.append(milieu);
        return;
    }
    std::string libelle;
    for (char32_t point : points_de(texte, utf8)) {
        if (point < 0x20 || (point >= 0x7f && point < 0xa0) || point == 0xa0 || point == 0x202f) {
            libelle.push_back(' ');
            continue;
        }
        if (point < 0x7f) {
            libelle.push_back(static_cast<char>(point));
            continue;
        }
        const int octet = unicode_vers_cp437(point);
        if (octet >= 0x80)
            libelle.push_back(static_cast<char>(octet));
        else
            libelle += approche(point);
    }
    const std::size_t debut = sortie.size();
    for (char c : libelle) {
        if (c == ' ' && (sortie.size() == debut || sortie.back() == ' ')) continue;
        sortie.push_back(c);
    }
    if (sortie.size() > debut && sortie.back() == ' ') sortie.pop_back();
}

std::string_view libelle_de(const Releve& releve, const Ligne_releve& ligne) {
    return std::string_view(releve.textes)
        .substr(ligne.texte + ligne.long_fitid, ligne.long_libelle);
}

std::string_view fitid_de(const Releve& releve, const Ligne_releve& ligne) {
    return std::string_view(releve.textes).substr(ligne.texte, ligne.long_fitid);
}

void debute_ligne(Releve& releve, Ligne_releve& ligne, std::string_view fitid) {
    ligne.texte = static_cast<std::uint32_t>(releve.textes.size());
    fitid = fitid.substr(0, LONG_FITID_MAX);
    ligne.long_fitid = static_cast<std::uint16_t>(fitid.size());
    releve.textes.append(fitid);
}

std::string_view ferme_libelle(Releve& releve, Ligne_releve& ligne) {
    const std::size_t debut = std::size_t{ligne.texte} + ligne.long_fitid;
    if (releve.textes.size() > debut + LONG_LIBELLE_RELEVE)
        releve.textes.resize(debut + LONG_LIBELLE_RELEVE);
    ligne.long_libelle = static_cast<std::uint8_t>(releve.textes.size() - debut);
    return libelle_de(releve, ligne);
}

namespace {

// The first word of a label in upper case, its letters up to the first other character, into
// `mot`; a word longer than any the types name is cut, and so names none.
std::string_view premier_mot(std::string_view libelle, char (&mot)[16], std::size_t& longueur) {
    longueur = 0;
    std::size_t n = 0;
    for (char c : libelle) {
        const char m = majuscule(c);
        if (m < 'A' || m > 'Z') break;
        if (n < sizeof mot) mot[n++] = m;
        ++longueur;
    }
    return std::string_view(mot, n < sizeof mot ? n : 0);
}

} // namespace

unsigned char type_selon_libelle(std::string_view libelle, unsigned char defaut) {
    char premier[16];
    std::size_t longueur = 0;
    const std::string_view mot = premier_mot(libelle, premier, longueur);
    if (mot == "CHQ" || mot == "CHEQUE") return TYPE_CHEQUE;
    if (mot == "CB" || mot == "CARTE") return TYPE_CB;
    if (mot == "PRLV" || mot == "PRELEVEMENT" || mot == "PRLVT") return TYPE_PREL;
    if (mot == "VIR" || mot == "VIREMENT" || mot == "VIRT") return TYPE_VIR;
    if (mot == "TIP") return TYPE_TIP;
    return defaut;
}

std::int32_t cheque_selon_libelle(std::string_view libelle) {
    char premier[16];
    std::size_t i = 0;
    const std::string_view mot = premier_mot(libelle, premier, i);
    if (mot != "CHQ" && mot != "CHEQUE") return 0;
    // "No", "N.", "N°", ":" and blanks may stand before the number.
    while (i < libelle.size() && std::strchr(CP437(" .:#°nNoO"), libelle[i]) != nullptr)
        ++i;
    std::int64_t numero = 0;
    const std::size_t debut = i;
    for (; i < libelle.size() && chiffre(libelle[i]); ++i) {
        numero = numero * 10 + (libelle[i] - '0');
        if (numero > FRANCS_MAX) return 0;
    }
    if (i == debut || (i < libelle.size() && libelle[i] != ' ')) return 0;
    return static_cast<std::int32_t>(numero);
}
