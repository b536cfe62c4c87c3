// OFX (and QFX) statements, read here in one pass over the text, in time and memory that grow
// with the file: the SGML form of OFX 1 (a header of "NAME:VALUE" lines, then elements whose
// value is often left without its end tag) and the XML form of OFX 2 (<?xml?> and <?OFX?>
// first, every element closed). No tree is built: only the stack of open aggregates, and the
// fields of the transaction being read, which becomes its statement line at its end tag.
//
// An element followed at once by another tag is an aggregate; one followed by text is a value.
// An end tag closes its aggregate and whatever is still open inside it; the end tag of a value,
// or of nothing open, is passed over, as SGML allows.
#include "cp437.h"
#include "messages.h"
#include "releve.h"
#include "textes.h"

#include "type_def.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Far deeper than any statement nests; a file deeper still is not one.
constexpr std::size_t PROFONDEUR_MAX = 256;

constexpr const char* TRONQUE = CP437("Relevé OFX tronqué : la fin du fichier manque");
constexpr const char* NON_TERMINEE = CP437("Relevé OFX endommagé : opération non terminée");
constexpr const char* TROP_PROFOND = CP437("Relevé OFX endommagé : balises imbriquées sans fin");

bool lettre_de_nom(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

bool blanc(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Whether `nom` is `mot`: their lengths first, as most names differ in length.
bool est(std::string_view nom, std::string_view mot) {
    return nom == mot;
}

// The aggregates this reader looks into, open even when nothing is in them.
bool agregat_connu(std::string_view nom) {
    return est(nom, "OFX") || est(nom, "STMTRS") || est(nom, "CCSTMTRS") || est(nom, "STMTTRN") ||
           est(nom, "LEDGERBAL") || est(nom, "PAYEE") || est(nom, "BANKACCTTO") ||
           est(nom, "CCACCTTO") || est(nom, "CURRENCY") || est(nom, "ORIGCURRENCY");
}

// Whether the bytes are well-formed UTF-8 (plain ASCII is).
bool utf8_valide(std::string_view texte) {
    for (std::size_t i = 0; i < texte.size();) {
        const unsigned char c = static_cast<unsigned char>(texte[i]);
        const std::size_t suite = c < 0x80                ? 0
                                  : c >= 0xc2 && c < 0xe0 ? 1
                                  : c >= 0xe0 && c < 0xf0 ? 2
                                  : c >= 0xf0 && c < 0xf5 ? 3
                                                          : 4;
        if (suite == 4 || i + suite >= texte.size()) return false;
        for (std::size_t k = 1; k <= suite; ++k)
            if ((static_cast<unsigned char>(texte[i + k]) & 0xc0) != 0x80) return false;
        i += suite + 1;
    }
    return true;
}

// A character named by an entity, in the encoding of the text around it: UTF-8 when that text
// is UTF-8, else one Latin 1 byte ('?' beyond it).
void ajoute_caractere(std::string& texte, char32_t point, bool utf8) {
    if (point < 0x80) {
        texte.push_back(static_cast<char>(point));
    } else if (!utf8) {
        texte.push_back(point < 0x100 ? static_cast<char>(point) : '?');
    } else if (point < 0x800) {
        texte.push_back(static_cast<char>(0xc0 | (point >> 6)));
        texte.push_back(static_cast<char>(0x80 | (point & 0x3f)));
    } else if (point < 0x10000) {
        texte.push_back(static_cast<char>(0xe0 | (point >> 12)));
        texte.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3f)));
        texte.push_back(static_cast<char>(0x80 | (point & 0x3f)));
    } else {
        texte.push_back(static_cast<char>(0xf0 | (point >> 18)));
        texte.push_back(static_cast<char>(0x80 | ((point >> 12) & 0x3f)));
        texte.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3f)));
        texte.push_back(static_cast<char>(0x80 | (point & 0x3f)));
    }
}

// The character of entity `nom` (between "&" and ";"), 0 when it names none.
char32_t entite(std::string_view nom) {
    if (nom == "amp") return '&';
    if (nom == "lt") return '<';
    if (nom == "gt") return '>';
    if (nom == "quot") return '"';
    if (nom == "apos") return '\'';
    if (nom == "nbsp") return 0xa0;
    if (nom.size() < 2 || nom[0] != '#') return 0;
    const bool hexa = nom[1] == 'x' || nom[1] == 'X';
    const std::string_view chiffres = nom.substr(hexa ? 2 : 1);
    if (chiffres.empty()) return 0;
    char32_t point = 0;
    for (char c : chiffres) {
        int valeur;
        if (c >= '0' && c <= '9')
            valeur = c - '0';
        else if (hexa && c >= 'a' && c <= 'f')
            valeur = c - 'a' + 10;
        else if (hexa && c >= 'A' && c <= 'F')
            valeur = c - 'A' + 10;
        else
            return 0;
        point = point * (hexa ? 16 : 10) + static_cast<char32_t>(valeur);
        if (point > 0x10ffff) return 0;
    }
    return point;
}

// A value as the file writes it, its entities (&amp;, &#233;...) made characters; an "&" that
// starts no entity stays as it is.
std::string sans_entites(std::string_view brut) {
    if (brut.find('&') == std::string_view::npos) return std::string(brut);
    const bool utf8 = utf8_valide(brut);
    std::string texte;
    for (std::size_t i = 0; i < brut.size(); ++i) {
        const std::size_t fin = brut[i] == '&' ? brut.find(';', i) : std::string_view::npos;
        const char32_t point = fin != std::string_view::npos && fin - i <= 10
                                   ? entite(brut.substr(i + 1, fin - i - 1))
                                   : 0;
        if (point == 0) {
            texte.push_back(brut[i]);
            continue;
        }
        ajoute_caractere(texte, point, utf8);
        i = fin;
    }
    return texte;
}

// The fields of one <STMTTRN> as the file gives them; the first of each kind counts. Each is
// a view of the file, or of its copy in `copies` once its entities are made characters.
struct Transaction {
    enum Champ { type, date, montant, fitid, cheque, nom, memo, beneficiaire, nombre };
    int rang = 0;                    // its place among the file's transactions, from 1
    std::string_view champs[nombre]; // beneficiaire: the NAME of its PAYEE aggregate
    std::string copies[nombre];
    const std::string_view& operator[](Champ c) const { return champs[c]; }
    void vide() {
        for (std::string_view& champ : champs)
            champ = std::string_view();
    }
    // The value `texte` of field `c` unless it has one, its entities made characters; in
    // upper case with `capitales`.
    void garde_premier(Champ c, std::string_view texte, bool capitales = false) {
        if (!champs[c].empty()) return;
        if (!capitales && texte.find('&') == std::string_view::npos) {
            champs[c] = texte;
            return;
        }
        copies[c] = sans_entites(texte);
        if (capitales)
            for (char& octet : copies[c])
                octet = majuscule(octet);
        champs[c] = copies[c];
    }
};

void garde_premier(std::string& champ, std::string valeur) {
    if (champ.empty()) champ = std::move(valeur);
}

// An OFX date begins with YYYYMMDD; the time and zone that may follow are not needed.
bool decoupe_date_ofx(std::string_view texte, long& annee, int& mois, int& jour) {
    if (texte.size() < 8) return false;
    for (std::size_t i = 0; i < 8; ++i)
        if (texte[i] < '0' || texte[i] > '9') return false;
    const auto nombre = [&texte](std::size_t debut, std::size_t longueur) {
        int n = 0;
        for (std::size_t i = debut; i < debut + longueur; ++i)
            n = n * 10 + (texte[i] - '0');
        return n;
    };
    annee = nombre(0, 4);
    mois = nombre(4, 2);
    jour = nombre(6, 2);
    return date_du_calendrier(annee, mois, jour);
}

unsigned char type_de(std::string_view type, std::string_view libelle) {
    if (est(type, "CHECK")) return TYPE_CHEQUE;
    if (est(type, "POS") || est(type, "ATM")) return TYPE_CB;
    if (est(type, "DIRECTDEBIT") || est(type, "REPEATPMT")) return TYPE_PREL;
    if (est(type, "XFER") || est(type, "DIRECTDEP")) return TYPE_VIR;
    return type_selon_libelle(libelle, TYPE_AUTRE);
}

// The label of a line with neither name nor memo: its kind, in French words.
std::string type_en_mots(std::string_view type) {
    static const char* const MOTS[][2] = {
        {"CREDIT", "CREDIT"},
        {"DEBIT", "DEBIT"},
        {"INT", "INTERETS"},
        {"DIV", "DIVIDENDE"},
        {"FEE", "FRAIS"},
        {"SRVCHG", "FRAIS DE SERVICE"},
        {"DEP", "DEPOT"},
        {"ATM", "RETRAIT"},
        {"POS", "PAIEMENT PAR CARTE"},
        {"XFER", "VIREMENT"},
        {"CHECK", "CHEQUE"},
        {"PAYMENT", "PAIEMENT"},
        {"CASH", "RETRAIT ESPECES"},
        {"DIRECTDEP", "VIREMENT RECU"},
        {"DIRECTDEBIT", "PRELEVEMENT"},
        {"REPEATPMT", "PRELEVEMENT PERIODIQUE"},
        {"HOLD", "MONTANT RESERVE"},
        {"OTHER", "AUTRE"},
    };
    for (const auto& mot : MOTS)
        if (type == mot[0]) return mot[1];
    return libelle_cp437(type);
}

std::int32_t cheque_de(std::string_view texte) {
    if (texte.empty() || texte.size() > 10) return 0;
    long long numero = 0;
    for (char c : texte) {
        if (c < '0' || c > '9') return 0;
        numero = numero * 10 + (c - '0');
    }
    return numero > 2147483647 ? 0 : static_cast<std::int32_t>(numero);
}

// The reading of one file: the markup walked once, each event handed to what needs it.
class Lecture_ofx {
  public:
    Lecture_ofx(const std::string& octets, Releve& releve) : octets_(octets), releve_(releve) {}
    int lit(std::string& erreur);

  private:
    void balise_fermante(std::string_view nom);
    void ouvre(std::string_view nom);
    void valeur(std::string_view nom, std::string_view texte);
    void fin_de_transaction();
    void endommage(const char* raison) {
        if (dommage_.empty()) dommage_ = raison;
    }
    // Whether the innermost aggregate within the transaction is one of its own (a payee, an
    // account, a currency), whose values are not the transaction's.
    const std::string* sous_agregat() const;

    const std::string& octets_;
    Releve& releve_;
    std::vector<std::string> ouverts_;   // the open aggregates, outermost first, in upper case
    std::size_t niveau_transaction_ = 0; // 1 + the place of the open <STMTTRN>, 0 when none
    std::size_t niveau_solde_ = 0;       // the same for the first <LEDGERBAL>
    bool solde_vu_ = false;
    std::string solde_montant_;
    std::string solde_date_;
    Transaction transaction_;
    int transactions_ = 0;
    int releves_ = 0;          // bank and card statements in the file
    bool fin_ = false;         // </OFX> is there
    std::string dommage_;      // the first fault of the structure
    std::string erreur_ligne_; // the first transaction that makes the file unreadable
};

const std::string* Lecture_ofx::sous_agregat() const {
    for (std::size_t i = ouverts_.size(); i > niveau_transaction_; --i) {
        const std::string& nom = ouverts_[i - 1];
        if (est(nom, "PAYEE") || est(nom, "BANKACCTTO") || est(nom, "CCACCTTO") ||
            est(nom, "CURRENCY") || est(nom, "ORIGCURRENCY"))
            return &nom;
    }
    return nullptr;
}

void Lecture_ofx::ouvre(std::string_view nom) {
    if (ouverts_.size() >= PROFONDEUR_MAX) {
        endommage(TROP_PROFOND);
        return;
    }
    if (est(nom, "STMTTRN")) {
        if (niveau_transaction_ != 0) {
            endommage(NON_TERMINEE);
            return;
        }
        transaction_.vide();
        transaction_.rang = ++transactions_;
        niveau_transaction_ = ouverts_.size() + 1;
    } else if (est(nom, "LEDGERBAL") && !solde_vu_ && niveau_solde_ == 0) {
        niveau_solde_ = ouverts_.size() + 1;
    } else if (est(nom, "STMTRS") || est(nom, "CCSTMTRS")) {
        ++releves_;
    }
    ouverts_.emplace_back(nom);
}

void Lecture_ofx::balise_fermante(std::string_view nom) {
    if (est(nom, "OFX")) fin_ = true;
    std::size_t niveau = ouverts_.size();
    while (niveau > 0 && ouverts_[niveau - 1] != nom)
        --niveau;
    if (niveau == 0) return; // the end of a value, or of nothing open
    if (niveau_transaction_ != 0 && niveau <= niveau_transaction_) {
        if (niveau == niveau_transaction_)
            fin_de_transaction();
        else
            endommage(NON_TERMINEE);
        niveau_transaction_ = 0;
    }
    if (niveau_solde_ != 0 && niveau <= niveau_solde_) {
        niveau_solde_ = 0;
        solde_vu_ = true;
    }
    ouverts_.resize(niveau - 1);
}

void Lecture_ofx::valeur(std::string_view nom, std::string_view texte) {
    // Amounts, dates and ids end with their line; a label may run on.
    const bool libelle = est(nom, "NAME") || est(nom, "MEMO");
    if (!libelle) {
        std::size_t fin = 0;
        while (fin < texte.size() && texte[fin] != '\r' && texte[fin] != '\n')
            ++fin;
        texte = texte.substr(0, fin);
        while (!texte.empty() && blanc(texte.back()))
            texte.remove_suffix(1);
    }
    if (niveau_transaction_ != 0) {
        const std::string* sous = sous_agregat();
        if (sous != nullptr) {
            if (est(*sous, "PAYEE") && est(nom, "NAME"))
                transaction_.garde_premier(Transaction::beneficiaire, texte);
            return;
        }
        Transaction& t = transaction_;
        if (est(nom, "TRNTYPE"))
            t.garde_premier(Transaction::type, texte, true);
        else if (est(nom, "DTPOSTED"))
            t.garde_premier(Transaction::date, texte);
        else if (est(nom, "TRNAMT"))
            t.garde_premier(Transaction::montant, texte);
        else if (est(nom, "FITID"))
            t.garde_premier(Transaction::fitid, texte);
        else if (est(nom, "CHECKNUM"))
            t.garde_premier(Transaction::cheque, texte);
        else if (est(nom, "NAME"))
            t.garde_premier(Transaction::nom, texte);
        else if (est(nom, "MEMO"))
            t.garde_premier(Transaction::memo, texte);
    } else if (niveau_solde_ != 0 && ouverts_.size() == niveau_solde_) {
        if (est(nom, "BALAMT"))
            garde_premier(solde_montant_, sans_entites(texte));
        else if (est(nom, "DTASOF"))
            garde_premier(solde_date_, sans_entites(texte));
    }
}

void Lecture_ofx::fin_de_transaction() {
    const Transaction& t = transaction_;
    if (!erreur_ligne_.empty()) return;
    Ligne_releve ligne{};
    const std::string_view montant = t[Transaction::montant];
    if (montant.empty()) {
        erreur_ligne_ = CP437("Relevé OFX : opération sans montant");
        return;
    }
    if (!lit_montant_releve(montant, false, ligne.montant)) {
        erreur_ligne_ = message_releve(CP437("Montant illisible dans le relevé : %.40s"),
                                       std::string(montant).c_str());
        return;
    }
    const std::string_view date = t[Transaction::date];
    if (date.empty()) {
        releve_.refusees.push_back({t.rang, "sans date"});
        return;
    }
    long annee = 0;
    int mois = 0;
    int jour = 0;
    if (!decoupe_date_ofx(date, annee, mois, jour)) {
        erreur_ligne_ = message_releve(CP437("Date illisible dans le relevé : %.40s"),
                                       std::string(date).c_str());
        return;
    }
    std::string raison = raison_du_refus(annee, montant, ligne.montant);
    if (!raison.empty()) {
        releve_.refusees.push_back({t.rang, std::move(raison)});
        return;
    }
    // An id cut short could name another line: the line is left.
    if (t[Transaction::fitid].size() > LONG_FITID_MAX) {
        releve_.refusees.push_back({t.rang, "identifiant trop long"});
        return;
    }
    ligne.Date_Op = TDate(static_cast<unsigned>(jour), static_cast<unsigned>(mois),
                          static_cast<unsigned>(annee));
    debute_ligne(releve_, ligne, t[Transaction::fitid]);
    // The name, completed by the memo unless the memo only repeats it; else the memo, else
    // the kind of the transaction in words.
    std::string& textes = releve_.textes;
    const std::size_t debut = textes.size();
    const std::string_view nom =
        t[Transaction::nom].empty() ? t[Transaction::beneficiaire] : t[Transaction::nom];
    ajoute_libelle_cp437(textes, nom, true);
    const std::size_t fin_nom = textes.size();
    if (fin_nom > debut) textes.push_back(' ');
    ajoute_libelle_cp437(textes, t[Transaction::memo], true);
    if (fin_nom > debut) {
        const std::string_view ecrits(textes);
        const std::string_view nom_ecrit = ecrits.substr(debut, fin_nom - debut);
        const std::string_view memo = ecrits.substr(fin_nom + 1);
        if (memo.empty() || memo.substr(0, nom_ecrit.size()) == nom_ecrit) textes.resize(fin_nom);
    }
    if (textes.size() == debut) textes += type_en_mots(t[Transaction::type]);
    const std::string_view libelle = ferme_libelle(releve_, ligne);
    ligne.numero_chq = cheque_de(t[Transaction::cheque]);
    if (ligne.numero_chq == 0) ligne.numero_chq = cheque_selon_libelle(libelle);
    ligne.type = ligne.numero_chq != 0 ? TYPE_CHEQUE : type_de(t[Transaction::type], libelle);
    releve_.lignes.push_back(ligne);
}

int Lecture_ofx::lit(std::string& erreur) {
    const std::string& o = octets_;
    const std::size_t taille = o.size();
    std::string en_attente; // an element whose text is not known yet
    std::string capitales;  // a name the file writes in lower case, in upper case
    bool attente = false;
    std::size_t debut_texte = 0;
    std::size_t i = 0;
    while (i < taille) {
        const std::size_t chevron = o.find('<', i);
        const std::size_t fin_texte = chevron == std::string::npos ? taille : chevron;
        // What follows: a tag (its name and where it ends), or text.
        bool fermante = false;
        std::size_t apres = std::string::npos; // just past the markup
        std::size_t debut_nom = 0;
        std::size_t fin_nom = 0;
        bool autre = false; // a comment, a declaration, a processing instruction
        if (chevron != std::string::npos) {
            std::size_t k = chevron + 1;
            if (k + 2 < taille && o[k] == '!' && o[k + 1] == '-' && o[k + 2] == '-') {
                const std::size_t fin = o.find("-->", k + 3);
                apres = fin == std::string::npos ? taille : fin + 3;
                autre = true;
            } else if (k < taille && (o[k] == '?' || o[k] == '!')) {
                const std::size_t fin = o.find('>', k);
                apres = fin == std::string::npos ? taille : fin + 1;
                autre = true;
            } else {
                if (k < taille && o[k] == '/') {
                    fermante = true;
                    ++k;
                }
                debut_nom = k;
                while (k < taille && lettre_de_nom(o[k]))
                    ++k;
                fin_nom = k;
                while (k < taille && (o[k] == ' ' || o[k] == '\t'))
                    ++k;
                if (fin_nom > debut_nom && k < taille && o[k] == '>') apres = k + 1;
            }
        }
        if (chevron != std::string::npos && apres == std::string::npos) {
            // A "<" that starts no tag is text.
            i = chevron + 1;
            continue;
        }

        // The name in upper case: the file's own bytes when it writes it so, as most do.
        std::string_view nom;
        if (chevron != std::string::npos && !autre) {
            nom = std::string_view(o.data() + debut_nom, fin_nom - debut_nom);
            if (std::any_of(nom.begin(), nom.end(), [](char c) { return c >= 'a' && c <= 'z'; })) {
                capitales.assign(nom);
                for (char& c : capitales)
                    c = majuscule(c);
                nom = capitales;
            }
        }
        if (attente) {
            attente = false;
            std::string_view texte(o.data() + debut_texte, fin_texte - debut_texte);
            while (!texte.empty() && blanc(texte.front()))
                texte.remove_prefix(1);
            if (!texte.empty()) {
                valeur(en_attente, texte);
            } else if (fermante && nom == en_attente) {
                i = apres; // an empty value, <MEMO></MEMO>
                continue;
            } else {
                ouvre(en_attente);
            }
        }
        if (chevron == std::string::npos) break;
        i = apres;
        if (autre) continue;
        if (fermante) {
            balise_fermante(nom);
        } else if (agregat_connu(nom)) {
            ouvre(nom);
        } else {
            en_attente.assign(nom);
            attente = true;
            debut_texte = apres;
        }
    }
    if (attente) {
        std::string_view texte(o.data() + debut_texte, taille - debut_texte);
        while (!texte.empty() && blanc(texte.front()))
            texte.remove_prefix(1);
        if (!texte.empty()) valeur(en_attente, texte);
    }
    if (niveau_transaction_ != 0) endommage(NON_TERMINEE);

    if (!fin_) {
        erreur = TRONQUE;
        return -1;
    }
    if (!dommage_.empty()) {
        erreur = dommage_;
        return -1;
    }
    if (releves_ == 0) {
        erreur = CP437("Ce fichier OFX ne contient pas de relevé de compte bancaire");
        return -1;
    }
    if (releves_ > 1) {
        erreur = RELEVES_DE_PLUSIEURS_COMPTES;
        return -1;
    }
    if (!erreur_ligne_.empty()) {
        erreur = erreur_ligne_;
        return -1;
    }
    if (!solde_montant_.empty()) {
        if (!lit_montant_releve(solde_montant_, false, releve_.solde_final)) {
            erreur = message_releve(CP437("Solde illisible dans le relevé : %.40s"),
                                    solde_montant_.c_str());
            return -1;
        }
        releve_.solde_donne = true;
        long annee = 0;
        int mois = 0;
        int jour = 0;
        if (decoupe_date_ofx(solde_date_, annee, mois, jour) && annee >= 1900)
            releve_.date_solde = TDate(static_cast<unsigned>(jour), static_cast<unsigned>(mois),
                                       static_cast<unsigned>(annee));
    }
    return 0;
}

} // namespace

int lit_releve_ofx(const std::string& octets, Releve& releve, std::string& erreur) {
    Lecture_ofx lecture(octets, releve);
    return lecture.lit(erreur);
}
