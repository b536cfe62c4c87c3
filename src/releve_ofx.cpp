// OFX (and QFX) statements. The OFX library parses the file and gives each transaction (its
// id, name, memo, cheque number, kind). It gives amounts as floating-point numbers only, so
// the amount, the posting date and the closing balance are taken from the file's own text:
// a small scan finds every <STMTTRN> block, in file order, which is the order of the
// library's transactions, and the two are checked against each other (count and FITID).
// The scan also tells a truncated file (no </OFX>, a block never closed), which the library
// reports no differently from a harmless deviation of a bank's file from the standard.
#include "releve.h"

#include "fichiers.h"
#include "type_def.h"

#include <dlfcn.h>
#include <libofx/libofx.h>

#include <cstdio>
#include <cstring>

namespace {

// Bounded copy of a text field of the library, whose terminator is not trusted.
template <std::size_t N> std::string champ(const char (&texte)[N]) {
    return std::string(texte, strnlen(texte, N));
}

struct Transaction_lue {
    std::string fitid;
    std::string nom;
    std::string memo;
    std::string cheque;
    bool type_donne = false;
    TransactionType type = OFX_OTHER;
};

struct Lecture_ofx {
    std::vector<Transaction_lue> transactions;
};

int recoit_transaction(const struct OfxTransactionData data, void* lecture) {
    Transaction_lue t;
    if (data.fi_id_valid) t.fitid = champ(data.fi_id);
    if (data.name_valid) t.nom = champ(data.name);
    if (data.memo_valid) t.memo = champ(data.memo);
    if (data.check_number_valid) t.cheque = champ(data.check_number);
    t.type_donne = data.transactiontype_valid != 0;
    t.type = data.transactiontype;
    static_cast<Lecture_ofx*>(lecture)->transactions.push_back(t);
    return 0;
}

// What the scan of the text finds in one <STMTTRN> block.
struct Bloc_ofx {
    std::string fitid;
    std::string montant;
    std::string date;
};

struct Texte_ofx {
    bool fin = false;            // </OFX> is there
    bool blocs_fermes = true;    // every <STMTTRN> has its </STMTTRN>
    int releves = 0;             // bank or card statements in the file
    std::vector<Bloc_ofx> blocs; // in file order
    bool solde = false;          // a <LEDGERBAL> with its amount
    std::string solde_montant;
    std::string solde_date;
};

std::string majuscules(const std::string& texte) {
    std::string m = texte;
    for (char& c : m)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return m;
}

std::size_t compte(const std::string& texte, const char* motif) {
    std::size_t n = 0;
    for (std::size_t i = texte.find(motif); i != std::string::npos; i = texte.find(motif, i + 1))
        ++n;
    return n;
}

// The text of element `balise` within [debut, fin) of the file: from after its tag to the
// next tag or line end, blanks trimmed. Empty when the element is not there.
std::string valeur(const std::string& octets, const std::string& maj, std::size_t debut,
                   std::size_t fin, const char* balise) {
    const std::size_t position = maj.find(balise, debut);
    if (position == std::string::npos || position >= fin) return std::string();
    std::size_t i = position + std::strlen(balise);
    std::size_t j = i;
    while (j < fin && octets[j] != '<' && octets[j] != '\r' && octets[j] != '\n')
        ++j;
    while (i < j && (octets[i] == ' ' || octets[i] == '\t'))
        ++i;
    while (j > i && (octets[j - 1] == ' ' || octets[j - 1] == '\t'))
        --j;
    return octets.substr(i, j - i);
}

Texte_ofx parcourt(const std::string& octets) {
    Texte_ofx texte;
    const std::string maj = majuscules(octets);
    texte.fin = maj.find("</OFX>") != std::string::npos;
    texte.releves = static_cast<int>(compte(maj, "<STMTRS>") + compte(maj, "<CCSTMTRS>"));
    for (std::size_t debut = maj.find("<STMTTRN>"); debut != std::string::npos;) {
        const std::size_t fin = maj.find("</STMTTRN>", debut);
        const std::size_t suivant = maj.find("<STMTTRN>", debut + 1);
        if (fin == std::string::npos || fin > suivant) {
            texte.blocs_fermes = false;
            break;
        }
        texte.blocs.push_back({valeur(octets, maj, debut, fin, "<FITID>"),
                               valeur(octets, maj, debut, fin, "<TRNAMT>"),
                               valeur(octets, maj, debut, fin, "<DTPOSTED>")});
        debut = suivant;
    }
    const std::size_t solde = maj.find("<LEDGERBAL>");
    if (solde != std::string::npos) {
        const std::size_t fin_solde = maj.find("</LEDGERBAL>", solde);
        const std::size_t fin = fin_solde == std::string::npos ? maj.size() : fin_solde;
        texte.solde_montant = valeur(octets, maj, solde, fin, "<BALAMT>");
        texte.solde_date = valeur(octets, maj, solde, fin, "<DTASOF>");
        texte.solde = !texte.solde_montant.empty();
    }
    return texte;
}

// An OFX date begins with YYYYMMDD; the time and zone that may follow are not needed.
bool lit_date_ofx(const std::string& texte, TDate& date) {
    if (texte.size() < 8) return false;
    for (std::size_t i = 0; i < 8; ++i)
        if (texte[i] < '0' || texte[i] > '9') return false;
    const unsigned annee = static_cast<unsigned>(std::stoul(texte.substr(0, 4)));
    const unsigned mois = static_cast<unsigned>(std::stoul(texte.substr(4, 2)));
    const unsigned jour = static_cast<unsigned>(std::stoul(texte.substr(6, 2)));
    if (annee < 1900) return false;
    date = TDate(jour, mois, annee);
    return date.IsValid();
}

std::string message(const char* format, const std::string& texte) {
    char ligne[96];
    std::snprintf(ligne, sizeof ligne, format, texte.c_str());
    return ligne;
}

unsigned char type_de(const Transaction_lue& t, const std::string& libelle) {
    if (t.type_donne) {
        switch (t.type) {
        case OFX_CHECK:
            return TYPE_CHEQUE;
        case OFX_POS:
        case OFX_ATM:
            return TYPE_CB;
        case OFX_DIRECTDEBIT:
        case OFX_REPEATPMT:
            return TYPE_PREL;
        case OFX_XFER:
        case OFX_DIRECTDEP:
            return TYPE_VIR;
        default:
            break;
        }
    }
    return type_selon_libelle(libelle, TYPE_AUTRE);
}

std::int32_t cheque_de(const std::string& texte) {
    if (texte.empty() || texte.size() > 10) return 0;
    long long numero = 0;
    for (char c : texte) {
        if (c < '0' || c > '9') return 0;
        numero = numero * 10 + (c - '0');
    }
    return numero > 2147483647 ? 0 : static_cast<std::int32_t>(numero);
}

constexpr std::size_t LONG_LIBELLE_RELEVE = 64;

} // namespace

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SOUS_CONTROLE_DES_FUITES 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(SOUS_CONTROLE_DES_FUITES)
// The OFX library keeps a few of its own allocations after some damaged files: not this
// program's to report when it runs under the leak checker.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libofx.so\n";
}
#endif

namespace {

// The OFX library is loaded the first time a statement is read, not at every start: it brings
// a large SGML parser and the shared C++ runtime, more memory than all the rest of talvine.
struct Bibliotheque_ofx {
    decltype(&libofx_get_new_context) nouveau_contexte;
    decltype(&ofx_set_transaction_cb) rappel_transaction;
    decltype(&libofx_proc_file) lit_fichier;
    decltype(&libofx_free_context) libere_contexte;
};

template <class Fonction> bool trouve(void* poignee, const char* nom, Fonction& fonction) {
    fonction = reinterpret_cast<Fonction>(dlsym(poignee, nom));
    return fonction != nullptr;
}

Bibliotheque_ofx* charge_bibliotheque() {
    void* poignee = dlopen(BIBLIOTHEQUE_OFX, RTLD_NOW | RTLD_LOCAL);
    if (poignee == nullptr) return nullptr;
    static Bibliotheque_ofx bibliotheque;
    if (!trouve(poignee, "libofx_get_new_context", bibliotheque.nouveau_contexte) ||
        !trouve(poignee, "ofx_set_transaction_cb", bibliotheque.rappel_transaction) ||
        !trouve(poignee, "libofx_proc_file", bibliotheque.lit_fichier) ||
        !trouve(poignee, "libofx_free_context", bibliotheque.libere_contexte)) {
        dlclose(poignee);
        return nullptr;
    }
    // The library's own messages would be written over the screen: none is wanted.
    for (const char* reglage :
         {"ofx_PARSER_msg", "ofx_DEBUG_msg", "ofx_DEBUG1_msg", "ofx_DEBUG2_msg", "ofx_DEBUG3_msg",
          "ofx_DEBUG4_msg", "ofx_DEBUG5_msg", "ofx_STATUS_msg", "ofx_INFO_msg", "ofx_WARNING_msg",
          "ofx_ERROR_msg", "ofx_show_position"})
        if (int* valeur = static_cast<int*>(dlsym(poignee, reglage))) *valeur = 0;
    return &bibliotheque;
}

// The library, loaded once; null when it cannot be.
const Bibliotheque_ofx* bibliotheque_ofx() {
    static const Bibliotheque_ofx* const bibliotheque = charge_bibliotheque();
    return bibliotheque;
}

} // namespace

int lit_releve_ofx(const char* nom, const std::string& octets, Releve& releve,
                   std::string& erreur) {
    const Texte_ofx texte = parcourt(octets);
    if (!texte.fin) {
        erreur = "Relev\x82 OFX tronqu\x82 : la fin du fichier manque";
        return -1;
    }
    if (!texte.blocs_fermes) {
        erreur = "Relev\x82 OFX endommag\x82 : op\x82ration non termin\x82"
                 "e";
        return -1;
    }
    if (texte.releves == 0) {
        erreur = "Ce fichier OFX ne contient pas de relev\x82 de compte bancaire";
        return -1;
    }
    if (texte.releves > 1) {
        erreur = "Ce fichier contient les relev\x82s de plusieurs comptes : un seul \x85 la fois";
        return -1;
    }

    const Bibliotheque_ofx* ofx = bibliotheque_ofx();
    if (ofx == nullptr) {
        erreur =
            message("Lecture OFX impossible : biblioth\x8aque %.40s introuvable", BIBLIOTHEQUE_OFX);
        return -1;
    }
    Lecture_ofx lecture;
    LibofxContextPtr contexte = ofx->nouveau_contexte();
    ofx->rappel_transaction(contexte, recoit_transaction, &lecture);
    ofx->lit_fichier(contexte, chemin_systeme(nom).c_str(), OFX);
    ofx->libere_contexte(contexte);

    if (lecture.transactions.size() != texte.blocs.size()) {
        erreur = "Relev\x82 OFX endommag\x82 : op\x82rations illisibles";
        return -1;
    }
    for (std::size_t k = 0; k < texte.blocs.size(); ++k) {
        const Bloc_ofx& bloc = texte.blocs[k];
        const Transaction_lue& t = lecture.transactions[k];
        if (t.fitid != bloc.fitid) {
            erreur = "Relev\x82 OFX endommag\x82 : op\x82rations illisibles";
            return -1;
        }
        Ligne_releve ligne{};
        if (bloc.montant.empty() || bloc.date.empty()) {
            erreur = bloc.montant.empty() ? "Relev\x82 OFX : op\x82ration sans montant"
                                          : "Relev\x82 OFX : op\x82ration sans date";
            return -1;
        }
        if (!lit_montant_releve(bloc.montant, false, ligne.montant)) {
            erreur = message("Montant illisible dans le relev\x82 : %.40s", bloc.montant);
            return -1;
        }
        if (!lit_date_ofx(bloc.date, ligne.Date_Op)) {
            erreur = message("Date illisible dans le relev\x82 : %.40s", bloc.date);
            return -1;
        }
        ligne.fitid = bloc.fitid;
        const std::string nom_ligne = libelle_cp437(t.nom);
        const std::string memo = libelle_cp437(t.memo);
        ligne.libelle = nom_ligne.empty() ? memo : nom_ligne;
        // The memo completes the name, unless it only repeats it.
        if (!nom_ligne.empty() && !memo.empty() &&
            memo.compare(0, nom_ligne.size(), nom_ligne) != 0)
            ligne.libelle += " " + memo;
        if (ligne.libelle.size() > LONG_LIBELLE_RELEVE) ligne.libelle.resize(LONG_LIBELLE_RELEVE);
        ligne.numero_chq = cheque_de(t.cheque);
        if (ligne.numero_chq == 0) ligne.numero_chq = cheque_selon_libelle(ligne.libelle);
        ligne.type = ligne.numero_chq != 0 ? TYPE_CHEQUE : type_de(t, ligne.libelle);
        releve.lignes.push_back(ligne);
    }
    if (texte.solde) {
        if (!lit_montant_releve(texte.solde_montant, false, releve.solde_final)) {
            erreur = message("Solde illisible dans le relev\x82 : %.40s", texte.solde_montant);
            return -1;
        }
        releve.solde_donne = true;
        if (!lit_date_ofx(texte.solde_date, releve.date_solde)) releve.date_solde = TDate(0, 0, 0);
    }
    return 0;
}
