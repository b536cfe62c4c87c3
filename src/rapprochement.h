// Reconciliation from the bank's statement: the entries a statement line may be, the
// companion file of the lines already handled, the code proposed for a line recorded as a
// new entry, and the marking of one entry.
#pragma once

#include "fct_base/enregistrement.h"
#include "releve.h"
#include "tailles.h"
#include "type_def.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

static_assert(SUIVANT_MAX <= 32767, "an entry's number fits in 16 bits");

// Most days between an entry's date and the posting date of the line that clears it.
constexpr int ECART_MAX_JOURS = 10;

// The entries (their numbers) that may be `ligne`: not marked, of the same amount, of the
// same cheque number when the line gives one, dated within ECART_MAX_JOURS of the posting
// date. Closest date first; at the same distance the entry dated before the line, then the
// lower number. The account file is read in blocks.
std::vector<int> candidats(const ctxt& contexte, const Ligne_releve& ligne);

// The key under which each line of the statement is remembered once handled: "F " and its
// FITID, or for a line without one (QIF) "L ", its date, amount and label; the k-th line of
// the statement with the same key (k from 2) gets " #k" after it, so that two equal lines
// stay two lines, and the same two in an overlapping statement get the same two keys.
std::vector<std::string> cles_des_lignes(const Releve& releve);

// The same keys, each made again from its line when asked: only the ranks of the lines that
// are not the first of their key are held. `releve` is kept by address.
class Cles_lignes {
  public:
    explicit Cles_lignes(const Releve& releve);
    std::size_t size() const { return total_; }
    std::string operator[](std::size_t k) const;

  private:
    const Releve& releve_;
    std::size_t total_;
    // (k, r): line k is the r-th of its key, r from 2; in line order.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> rangs_;
};

// The companion file of an account: its name with ".rap" for its extension (compte\ABC.rap
// beside compte\ABC.cpt), into nom (LONG_NOM + 1 bytes). -1 when it would not fit.
int nom_compagnon(const char* nom_fichier, char* nom);

// The entry that answers for a handled line, as the companion file names it: its date and
// its marking date (day numbers).
struct Fiche_traitee {
    std::uint32_t jour_op;
    std::uint32_t jour_marquage;
};

static_assert(TAILLE_MAX_RAP >= 4 * TAILLE_MAX_RELEVE, "a .rap holds lines of many statements");

// The lines handled, as the companion file lists them, one a line, CR LF: each line's key,
// added in the same journal as the change of the account it stands for (its entry marked or
// recorded), so that both are there or neither. An older version wrote a line first with a
// tab and the two day numbers of the entry that would answer for it, then its key alone once
// the account held the change: such a line is read as then, its entry deciding (there, the
// line is handled; not there, it is offered again, see Correspondances). A line written alone
// is handled whatever became of its entry since (a deletion included). A last line without its
// line end, cut short by a stop, is no line.
class Lignes_traitees {
  public:
    // false when the file is there but cannot be read, or is larger than TAILLE_MAX_RAP; no
    // file is no line.
    bool lit(const char* nom);
    bool contient(const std::string& cle) const { return lignes_.count(cle) != 0; }
    // The entry the file names for the line (the last one written), null when none.
    const Fiche_traitee* fiche(const std::string& cle) const;
    // Whether the account held the line's change when the line was last written.
    bool confirmee(const std::string& cle) const;
    // The bytes that add the line `cle`, handled, at the end of the file: given to the commit
    // of its entry (Ajout_compagnon), so that the line and the entry are recorded together.
    std::string ligne(const std::string& cle) const;
    // The line so added, once its commit is done.
    void ajoutee(const std::string& cle);
    // The line added alone at the end of the file, synced: a line passed for good, whose entry
    // does not change. false when it could not be written.
    bool confirme(const char* nom, const std::string& cle);

  private:
    struct Ligne {
        std::optional<Fiche_traitee> fiche;
        bool confirmee = false;
    };
    bool ecrit(const char* nom, const std::string& texte);
    std::map<std::string, Ligne> lignes_;
    bool termine_ = true; // the file ends with a line end (or is empty)
};

// For every line of a statement, the entries of its amount (and cheque number) dated within
// ECART_MAX_JOURS of it, marked or not, from one read of the account, then kept as the walk
// marks and records: each marked entry answers for one line at most, so that two real lines of
// one amount stay two, and a line whose marked entry answers for no other line is known as
// already marked. The entries are indexed by amount then date, so that each line looks only at
// the entries of its amount within the window. The card entries not marked are kept too, for the
// deferred card debits.
class Correspondances {
  public:
    // false, nothing held, when the account cannot be read whole. `releve` is kept by address.
    bool lit(const ctxt& contexte, const Releve& releve);
    // The unmarked entries line k may be, in the order of candidats().
    std::vector<int> libres(int k) const;
    // The marked entries of line k that answer for no line yet, closest first.
    std::vector<int> deja_marquees(int k) const;
    const Fiche& fiche(int numero) const { return fiches_[place_fiche(numero)]; }
    // A line of the companion file: its entry (the one `traitee` names, or without one the
    // closest marked one) answers for it now; or it is a deferred card debit whose entries are
    // all marked on its date. false when that entry is not there and the line is not
    // `confirmee`: the change of the account it stood for never happened.
    bool reclame(int k, const Fiche_traitee* traitee, bool confirmee);
    // Entry `numero` answers for a line from now on: passed as already marked, or marked on
    // `date`.
    void prend(int numero);
    void marque(int numero, const TDate& date);
    // `fiche`, recorded (Ajout_fiche) for a line, answers for it; the entries it passes are
    // numbered one more.
    void insere(const Fiche& fiche);

    // The sure lines among those not `exclues`, in statement order: a line whose only
    // unmarked entry is the only entry of no other such line, with no marked entry of its
    // amount that answers for no line yet (a twin marked already), dated after 1970.
    std::vector<int> sures(const Releve& releve, const std::vector<bool>& exclues) const;

    // A deferred card debit: the card entries a statement line totals, and their dates.
    struct Debit_differe {
        std::vector<int> numeros; // in date order
        TDate du;
        TDate au;
    };
    // Whether line k of `releve`, a debit, equals the sum of the card entries not marked of the
    // calendar month before its own, or else of those dated from the previous line of the same
    // label up to the day before it; those entries in `debit`.
    bool differe(const Releve& releve, int k, Debit_differe& debit) const;
    // Whether card entry `numero`, kept for the deferred debits, is marked.
    bool carte_marquee(int numero) const;

  private:
    struct Carte {
        int numero;
        TDate date;
        TDate marquage;
        TMontant montant;
    };
    // The card entries of days du to au (excluded) not marked, or marked on `jour_ligne`, into
    // `debit` when they total `centimes`.
    bool somme_cartes(std::uint32_t du, std::uint32_t au, std::int64_t centimes,
                      std::uint32_t jour_ligne, Debit_differe& debit) const;
    // The place of entry `numero` in cartes_, its size when it is not there.
    std::size_t place_carte(int numero) const;
    // The entries of line k, closest first.
    struct Numeros {
        const std::int16_t* debut;
        const std::int16_t* fin;
        const std::int16_t* begin() const { return debut; }
        const std::int16_t* end() const { return fin; }
    };
    Numeros de_la_ligne(int k) const;

    // The lines that have entries, as bits, and how many of them come before each word of
    // bits; the r-th of them has numeros_[debuts_[r], debuts_[r + 1]).
    std::size_t lignes_ = 0;
    std::vector<std::uint64_t> avec_;
    std::vector<std::uint32_t> avant_;
    std::vector<std::uint32_t> debuts_;
    // Every line's entries, line after line (an entry's number fits in 16 bits: SUIVANT_MAX).
    std::vector<std::int16_t> numeros_;
    // The place of entry `numero` in fiches_; std::out_of_range when numeros_ names it not.
    std::size_t place_fiche(int numero) const;

    std::vector<std::int16_t> numeros_fiches_; // the entries named by numeros_, in number order
    std::vector<Fiche> fiches_;                // those entries, in the same order
    std::unordered_set<int> prises_;           // the marked entries that answer for a line
    std::vector<std::uint32_t> jours_;         // every entry's date, for the place of an insert
    std::vector<Carte> cartes_;                // by number, the card entries
    const Releve* releve_ = nullptr;           // the statement read, for the deferred debits
};

// Whether two labels begin the same way: compared in upper case, accents and repeated blanks
// ignored, on their first 12 characters, or on the whole of the shorter one when it is
// shorter; a label of fewer than 3 characters begins like none.
bool commence_de_meme(const char* libelle1, const char* libelle2);

// The code proposed for an entry made from a line labelled `libelle`: that of the latest
// entry whose label begins the same way and whose code the codes file still holds. Empty
// when there is none.
std::string code_propose(const ctxt& contexte, const std::string& libelle);

// The entry line `ligne` of `releve` becomes when it is recorded: its date, payment type, cheque
// number, label (cut to 29 characters) and amount, the code given, marked on its posting date.
Fiche fiche_de_ligne(const Releve& releve, const Ligne_releve& ligne, const char* code);

// What a statement line's commit gave; nothing changed but for `faite`.
enum class Issue_ligne {
    faite,
    non_ecrite,   // the file could not be written (the reason said at the cursor)
    date_1970,    // a marking dated in 1970, which would read as not marked
    deja_marquee, // the entry is marked already
    fichier_plein,
    entete_endommage, // the header's count names no place for an entry
    solde_hors_limite // a balance could not take the amount exactly
};

// Marks entry `numero`, read into `fiche`, on `date`, with `compagnon` in the same commit: the
// entry and its amount in the bank balance together. Never fichier_plein nor entete_endommage.
Issue_ligne marque_fiche(pctxt contexte, int numero, Fiche& fiche, const TDate& date,
                         const Ajout_compagnon* compagnon = nullptr);

// Appends `fiche` as a new entry, recorded whole (Ajout_fiche) with `compagnon`: put in date order,
// counted, its amount into the real balance, and into the bank balance too when it is marked.
// Never date_1970 nor deja_marquee.
Issue_ligne enregistre_fiche(pctxt contexte, const Fiche& fiche,
                             const Ajout_compagnon* compagnon = nullptr);
