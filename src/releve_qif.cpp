// QIF statements, read here: a "!Type:Bank" (or CCard, Cash, Oth A, Oth L) header, then one
// record per operation, a field per line named by its first letter (D date, T or U amount,
// N number, P payee, M memo, ...) and "^" at its end. The file gives no closing balance.
//
// Dates are written day first by French banks (15/12/2026, 15/12'26, 15.12.26) and month
// first by others (12/15/26). The order is the file's: month first only when some date
// cannot be read day first and none needs it; a year after "'" is of the 2000s, a two-digit
// year after "/" is 20yy below 69 and 19yy from 69 on.
#include "cp437.h"
#include "messages.h"
#include "releve.h"
#include "textes.h"

#include "type_def.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

namespace {

// A date as written: three numbers, the order of the first two not yet known.
struct Date_ecrite {
    int premier = 0;
    int second = 0;
    int annee = 0;
    bool iso = false; // year first: 2026-12-15
};

bool chiffre(char c) {
    return c >= '0' && c <= '9';
}

// Splits a QIF date; false when it is not three numbers with a year that can be told.
bool decoupe_date(std::string_view texte, Date_ecrite& date) {
    int nombres[3] = {0, 0, 0};
    std::size_t longueurs[3] = {0, 0, 0};
    bool apostrophe = false;
    int n = 0;
    bool dans_nombre = false;
    for (char c : texte) {
        if (c == ' ') continue;
        if (chiffre(c)) {
            if (!dans_nombre) {
                if (n == 3) return false;
                ++n;
                dans_nombre = true;
            }
            if (++longueurs[n - 1] > 8) return false;
            nombres[n - 1] = nombres[n - 1] * 10 + (c - '0');
            continue;
        }
        if (c != '/' && c != '.' && c != '-' && c != '\'') return false;
        if (!dans_nombre) return false;
        dans_nombre = false;
        if (c == '\'') {
            if (n != 2) return false;
            apostrophe = true;
        }
    }
    if (n == 1 && longueurs[0] == 8 && !apostrophe) { // 20261215
        date.iso = true;
        date.annee = nombres[0] / 10000;
        date.premier = nombres[0] / 100 % 100;
        date.second = nombres[0] % 100;
        return true;
    }
    if (n != 3 || !dans_nombre) return false;
    if (longueurs[0] == 4) {
        if (apostrophe) return false;
        date.iso = true;
        date.annee = nombres[0];
        date.premier = nombres[1];
        date.second = nombres[2];
        return longueurs[1] <= 2 && longueurs[2] <= 2;
    }
    if (longueurs[0] > 2 || longueurs[1] > 2 || longueurs[2] == 3) return false;
    date.premier = nombres[0];
    date.second = nombres[1];
    if (longueurs[2] == 4 && !apostrophe)
        date.annee = nombres[2];
    else if (apostrophe && longueurs[2] <= 2)
        date.annee = 2000 + nombres[2];
    else if (longueurs[2] == 2)
        date.annee = nombres[2] < 69 ? 2000 + nombres[2] : 1900 + nombres[2];
    else
        return false;
    return true;
}

// One operation as the file gives it, with the line numbers its messages name.
struct Operation_qif {
    int ligne = 0;         // its first line
    std::string_view date; // the fields: views into the file's bytes
    int ligne_date = 0;
    std::string_view montant_t;
    std::string_view montant_u;
    int ligne_montant = 0;
    std::string_view numero;
    std::string_view beneficiaire;
    std::string_view memo;
    bool vide = true;
};

std::string_view sans_blancs(std::string_view texte) {
    while (!texte.empty() && (texte.front() == ' ' || texte.front() == '\t'))
        texte.remove_prefix(1);
    while (!texte.empty() && (texte.back() == ' ' || texte.back() == '\t'))
        texte.remove_suffix(1);
    return texte;
}

bool type_bancaire(std::string_view type) {
    return egal_sans_casse(type, "Bank") || egal_sans_casse(type, "CCard") ||
           egal_sans_casse(type, "Cash") || egal_sans_casse(type, "Oth A") ||
           egal_sans_casse(type, "Oth L");
}

std::int32_t numero_cheque(std::string_view texte) {
    const std::string_view n = sans_blancs(texte);
    if (n.empty() || n.size() > 10) return 0;
    long long numero = 0;
    for (char c : n) {
        if (!chiffre(c)) return 0;
        numero = numero * 10 + (c - '0');
    }
    return numero > 2147483647 ? 0 : static_cast<std::int32_t>(numero);
}

enum class Etat { entete, operations, autre };

// What is left to check of an operation once its line is made: its date as written, whose
// order of day and month the whole file tells, and what its amount gave.
struct Suite_qif {
    Date_ecrite date;
    int ligne;
    int ligne_date;
    int ligne_montant;
    bool sans_date;
    bool date_lue;
    bool moins;            // its amount's text holds a '-'
    unsigned char montant; // 0 none, 1 unreadable, 2 read
};

// Operation `op` made a line of `releve`, but for its date; what remains to check of it.
Suite_qif fait_ligne(const Operation_qif& op, Releve& releve) {
    Suite_qif suite{};
    suite.ligne = op.ligne;
    suite.ligne_date = op.ligne_date;
    suite.ligne_montant = op.ligne_montant;
    suite.sans_date = op.date.empty();
    suite.date_lue = !suite.sans_date && decoupe_date(op.date, suite.date);
    Ligne_releve ligne{};
    const std::string_view montant = op.montant_t.empty() ? op.montant_u : op.montant_t;
    suite.moins = montant.find('-') != std::string_view::npos;
    suite.montant = montant.empty() ? 0 : lit_montant_releve(montant, true, ligne.montant) ? 2 : 1;
    debute_ligne(releve, ligne, {});
    const std::size_t debut_libelle = releve.textes.size();
    ajoute_libelle_cp437(releve.textes, op.beneficiaire, true);
    if (releve.textes.size() == debut_libelle) ajoute_libelle_cp437(releve.textes, op.memo, true);
    const std::string_view libelle = ferme_libelle(releve, ligne);
    ligne.numero_chq = numero_cheque(op.numero);
    if (ligne.numero_chq == 0) ligne.numero_chq = cheque_selon_libelle(libelle);
    ligne.type = ligne.numero_chq != 0 ? TYPE_CHEQUE : type_selon_libelle(libelle, TYPE_AUTRE);
    releve.lignes.push_back(ligne);
    return suite;
}

} // namespace

namespace {

int lit_qif(const std::string& octets, Releve& releve, std::string& erreur) {
    // Each operation made a line as it ends, what its date and amount gave kept beside it;
    // one operation at most per "^", each of four bytes at least ("X\n^\n").
    std::vector<Suite_qif> suites;
    const std::size_t attendues = std::min(compte_octet(octets, '^'), octets.size() / 4);
    suites.reserve(attendues);
    releve.lignes.reserve(attendues);
    Operation_qif courante;
    Etat etat = Etat::entete;
    std::string_view type_autre;
    int comptes_utilises = 0; // "!Account" blocks followed by operations
    bool compte_en_cours = false;

    std::size_t debut = octets.compare(0, 3, "\xef\xbb\xbf") == 0 ? 3 : 0;
    int numero_ligne = 0;
    while (debut < octets.size()) {
        const void* saut = std::memchr(octets.data() + debut, '\n', octets.size() - debut);
        const std::size_t fin =
            saut == nullptr
                ? octets.size()
                : static_cast<std::size_t>(static_cast<const char*>(saut) - octets.data());
        std::string_view ligne(octets.data() + debut, fin - debut);
        debut = fin + 1;
        ++numero_ligne;
        if (!ligne.empty() && ligne.back() == '\r') ligne.remove_suffix(1);
        if (sans_blancs(ligne).empty()) continue;

        if (ligne[0] == '!') {
            if (!courante.vide) {
                erreur = message_releve(
                    CP437("Relevé QIF endommagé : opération non terminée avant la ligne %d"),
                    numero_ligne);
                return -1;
            }
            const std::string_view entete = sans_blancs(ligne);
            if (egal_sans_casse(entete.substr(0, 6), "!Type:")) {
                const std::string_view type = sans_blancs(entete.substr(6));
                if (type_bancaire(type)) {
                    etat = Etat::operations;
                    if (compte_en_cours) ++comptes_utilises;
                    compte_en_cours = false;
                } else {
                    etat = Etat::autre;
                    if (type_autre.empty()) type_autre = type;
                }
            } else if (egal_sans_casse(entete, "!Account")) {
                etat = Etat::autre;
                compte_en_cours = true;
            }
            // "!Option:..." and "!Clear:..." only set the reader's options.
            continue;
        }
        if (etat == Etat::entete) {
            erreur = message_releve(CP437("Relevé QIF illisible : ligne %d hors d'une section"),
                                    numero_ligne);
            return -1;
        }
        if (etat == Etat::autre) continue;

        const char code = ligne[0];
        const std::string_view valeur = ligne.substr(1);
        if (code == '^') {
            if (!courante.vide) suites.push_back(fait_ligne(courante, releve));
            courante = Operation_qif{};
            continue;
        }
        if (courante.vide) courante.ligne = numero_ligne;
        courante.vide = false;
        switch (code) {
        case 'D':
            courante.date = sans_blancs(valeur);
            courante.ligne_date = numero_ligne;
            break;
        case 'T':
            courante.montant_t = valeur;
            courante.ligne_montant = numero_ligne;
            break;
        case 'U':
            courante.montant_u = valeur;
            if (courante.montant_t.empty()) courante.ligne_montant = numero_ligne;
            break;
        case 'N':
            courante.numero = valeur;
            break;
        case 'P':
            courante.beneficiaire = valeur;
            break;
        case 'M':
            courante.memo = valeur;
            break;
        default: // cleared flag, category, address, splits: not needed here
            break;
        }
    }
    if (!courante.vide) {
        erreur = CP437("Relevé QIF tronqué : la dernière opération n'est pas terminée");
        return -1;
    }
    if (comptes_utilises > 1) {
        erreur = RELEVES_DE_PLUSIEURS_COMPTES;
        return -1;
    }
    if (suites.empty() && !type_autre.empty()) {
        char texte[96];
        std::snprintf(texte, sizeof texte,
                      CP437("Fichier QIF sans opérations bancaires (type %.20s)"),
                      libelle_cp437(type_autre).c_str());
        erreur = texte;
        return -1;
    }

    // The dates first, all of them, to learn the order of day and month. A record without one
    // is left, and said.
    bool premier_jour = false; // some date has a first number that can only be a day
    bool second_jour = false;  // some date has a second number that can only be a day
    for (const Suite_qif& suite : suites) {
        if (suite.sans_date) continue;
        if (!suite.date_lue) {
            erreur =
                message_releve(CP437("Relevé QIF : date illisible ligne %d"), suite.ligne_date);
            return -1;
        }
        if (suite.date.iso) continue;
        premier_jour = premier_jour || suite.date.premier > 12;
        second_jour = second_jour || suite.date.second > 12;
    }
    if (premier_jour && second_jour) {
        erreur = CP437("Relevé QIF : dates écrites jour d'abord et mois d'abord");
        return -1;
    }
    const bool mois_d_abord = second_jour;

    // The lines kept moved down over those left.
    std::size_t gardees = 0;
    for (std::size_t k = 0; k < suites.size(); ++k) {
        const Suite_qif& suite = suites[k];
        const Date_ecrite& d = suite.date;
        const int rang = static_cast<int>(k) + 1;
        Ligne_releve& ligne = releve.lignes[k];
        const int jour = d.iso || mois_d_abord ? d.second : d.premier;
        const int mois = d.iso || mois_d_abord ? d.premier : d.second;
        if (!suite.sans_date && !date_du_calendrier(d.annee, mois, jour)) {
            erreur =
                message_releve(CP437("Relevé QIF : date impossible ligne %d"), suite.ligne_date);
            return -1;
        }
        if (suite.montant == 0) {
            erreur = message_releve(CP437("Relevé QIF : opération sans montant (ligne %d)"),
                                    suite.ligne);
            return -1;
        }
        if (suite.montant == 1) {
            erreur = message_releve(CP437("Relevé QIF : montant illisible ligne %d"),
                                    suite.ligne_montant);
            return -1;
        }
        if (suite.sans_date) {
            releve.refusees.push_back({rang, "sans date"});
            continue;
        }
        std::string raison = raison_du_refus(d.annee, suite.moins ? "-" : "", ligne.montant);
        if (!raison.empty()) {
            releve.refusees.push_back({rang, std::move(raison)});
            continue;
        }
        ligne.Date_Op = TDate(static_cast<unsigned>(jour), static_cast<unsigned>(mois),
                              static_cast<unsigned>(d.annee));
        releve.lignes[gardees++] = ligne;
    }
    releve.lignes.resize(gardees);
    return 0;
}

} // namespace

int lit_releve_qif(const std::string& octets, Releve& releve, std::string& erreur) {
    const int cr = lit_qif(octets, releve, erreur);
    if (cr != 0) {
        releve.lignes.clear();
        releve.textes.clear();
    }
    return cr;
}
