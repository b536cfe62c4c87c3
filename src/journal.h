// The journal: one change of several files, or of several places of one file, made whole or
// not at all, whatever moment the program is stopped at, a power cut included. It knows files
// and bytes only; what the files are is the business of the rules its caller gives.
//
// A change is a list of actions on the files of one set: the files of one account, named by
// the program from the account's name (Regles_journal::fichiers), each stored by its number
// in that set, never by a name read back; and for a change of two accounts (a transfer, an
// archive), the set of one other account, stored as the bare name of its file beside the
// account or in the account folder. The actions:
//   ecrit     these bytes at this offset (at the old size: an append); the bytes they cover
//             before are in the journal too, as the before-image that undo puts back
//   tronque   the file cut to this size; the bytes cut are in the journal
//   remplace  a prepared file, written and synced before the journal, its size and check in
//             it, put in place of the file (a rename), whose size and check before are there
//             too (checks of whole files by words, controle_fichier: a file of megabytes is
//             checked at the speed of memory); the prepared file may be a second name of a
//             file kept on the disk already (undo's kept state): nothing is copied
//   retire    the file removed (undo taking back a change that made it), its size and check
//             before in the journal: a file already gone is nothing to do, one that is not the
//             file the journal saw is never removed
//
// Before the journal is written, each file it will write is checked: a regular file, of one
// name when it is written in place (the bytes of a second name would change too), or absent
// where the action makes it. Anything else (a link, a pipe, a device, a folder) refuses the
// change undecided, the rules told (Regles_journal::refus), since its write would fail only
// once the change is decided, blocking the account.
//
// The order of writes, and why a stop anywhere is safe:
//  1. Each prepared file written beside its file as a new file, synced. A stop here leaves a
//     prepared file no journal names: the next take-up removes it.
//  2. The journal written and synced: the account's name + ".jnl", written at the start of
//     the file kept there since the account's last change (its first change makes it); for
//     two accounts a copy beside each, ".jnd", both names made new and empty (an empty copy
//     holds none), their folders synced once with those of the prepared files, then written:
//     first the other account's, then the account's, which decides. The folder is synced only
//     when a name was made in it: before a journal written over the kept one, for prepared
//     files; after a journal made new, for its name and theirs together. A journal is as many bytes
//     as its header says from the start of its file (what follows is an older journal's, never
//     read); one that is not whole (its size, its check) is none: dropped, nothing applied; the
//     other account's copy is none until the deciding one is whole. Once the journal is whole and
//     synced, the change is decided.
//  3. The actions applied in order, then every file written synced once, and once each folder
//     where a file was renamed or made. A stop here leaves the journal, which the next take-up
//     applies again: each write puts the same bytes at the same place, each cut the same size,
//     and a file already the prepared one is not replaced again. Before a journal read back is
//     applied, every file it writes must be in its state before, after, or between (each byte
//     of a place written the old or the new one, sizes between the two): any other file was
//     changed by other means, and the journal is refused, nothing written. Its result must be
//     admitted by the rules too (for an account: balances that its entries give).
//  4. Done: one account's journal emptied, and its file kept for the next change: its
//     header cleared in place (a file that is empty or does not begin as a journal does holds
//     none), so that the file keeps its size and its blocks (cut to 0 bytes only past
//     TAILLE_JOURNAL_GARDE). For two accounts, each account's part is applied under that
//     account's lock and marked done in its own copy (one byte outside the check, synced)
//     before that account changes again; a copy goes once both parts are done (the other copy
//     says so, or is gone), removed by the holder of its account's lock. A part marked done is
//     never applied again. The program that makes the change holds both locks: it applies both
//     parts, then removes the other account's copy and the deciding one, marking neither, since
//     neither account changes while its copy lies there unmarked and a part applied again over
//     its own result writes the same bytes.
// Both or neither holds from the decision on: whichever account is locked next applies its
// own part, since the decision lies beside the deciding account and each copy is whole.
// Nothing at a journal's name is written through: the kept file is written in place only when
// it is a regular file of one name, never a link; anything else there is removed, the name
// itself, and made new by an exclusive create.
//
// The syncs, each what a power cut needs and no more (a sync is of a file's bytes and of the
// size that reads them, not its times; a folder's makes its names last):
//  - a prepared file's, before the journal that names it: else a cut could leave a decided
//    journal whose prepared file is not whole, which the take-up refuses, the change lost;
//  - the journal's, before any action: the write-ahead rule; without it a cut could leave
//    files between, with no journal to finish them;
//  - the folder's, only when a name was made there (prepared files, the journal's first
//    change), so that no journal lasts without the names it needs: before a journal written
//    over the kept one, after a journal made new (whose own name then lasts with theirs); a
//    change made in place beside the kept journal makes no name, and syncs no folder; for two
//    accounts, after both copies' names are made empty and before either is written, so that
//    one sync of a folder serves both and each copy then lasts by its own sync;
//  - each file written, and the folder of a file renamed or made, before the journal is
//    emptied: else a cut could leave the journal gone with writes that never reached the disk;
//    a folder once for all the names made in it;
//  - a part of two accounts' marked done, only when it is applied without the other (the other
//    account held elsewhere): its account may then change before the copy goes, and a copy a
//    cut brought back unmarked would apply itself again over that change;
//  - for two accounts, the folder of the other account's copy once it is removed, before the
//    deciding copy is: else a cut could bring back that copy alone, with no decision beside it,
//    and its take-up would tell a change made as one stopped before it was decided;
//  - none for the emptying: a journal a cut brings back finds its files after (applying it
//    again writes the same bytes) unless a write made since put one back as it was before the
//    change, which only undo does, and undo is a journal of its own, written over the same
//    file and synced, so the older journal is gone for good. The other writes of an account's
//    files made without a journal (a ".rap" line kept for good, the ".aut" saved by its
//    editor, the header written back with the working date, a new account, an older record
//    taken up) leave a file that is neither before nor after a journal's change: a journal
//    brought back is then refused, never applied.
// A one-file change made in place (a marking, an append) is thus two syncs of files already
// there: the journal, then the file; with a ".rap" line, three. The journal's own sync changes
// no size once the kept file has grown to the change's, so that it syncs bytes alone. The
// catch-up that must move entries: the prepared account, the folder, the journal, the ".aut"
// written in place, the folder for the rename. A transfer: the copies' folder, each copy, the
// two accounts, each removal's folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct Action_journal;

// The files a journal may name, as the program names them: nothing read back names a file.
struct Regles_journal {
    // The files of the set of account `compte`, by the number a journal stores for each; an
    // empty name is a number no file has. Each file's prepared file is its name + ".nouveau".
    std::vector<std::string> (*fichiers)(const std::string& compte);
    // The other account that the bare name `nom` stands for, in the folder of `compte` or
    // (dans_comptes) in the account folder, as this system spells it; empty when it is no
    // file that a journal may name.
    std::string (*autre)(const std::string& compte, const std::string& nom, bool dans_comptes);
    // The largest sound size of file `numero` of a set: a file read back larger is refused by
    // its size, before it is read.
    std::size_t (*taille_max)(std::size_t numero);
    // Whether file `numero` of a set may go from `avant` to `apres` by a change read back
    // (`avant` null: there is no such file before).
    bool (*admis)(std::size_t numero, const std::string* avant, const std::string& apres);
    // Called before each action is applied to the file `nom` (one gate for the backups and
    // the old states undo keeps), `reprise` when the journal is one read back; null: nothing.
    void (*avant_action)(const Action_journal& action, const std::string& nom, bool reprise);
    // Called when the change is not made because its file `nom` is none the journal could
    // write (a link, a pipe, a device, a folder, a file with a second name written in place);
    // null: nothing.
    void (*refus)(const std::string& nom);
};

enum class Genre_action : std::uint8_t { ecrit = 1, tronque = 2, remplace = 3, retire = 4 };

// How a replacement's checks of whole files are made: controle_octets (what older journals
// hold), or controle_fichier (what this program writes).
constexpr std::uint8_t CONTROLE_OCTETS = 0;
constexpr std::uint8_t CONTROLE_MOTS = 1;

// One action; part 0 is the set of the account the change is made from, part 1 the other
// account's.
struct Action_journal {
    Genre_action genre = Genre_action::ecrit;
    std::uint8_t part = 0;
    std::uint8_t fichier = 0;
    std::int64_t position = 0;        // ecrit: the offset; tronque: the size left
    std::int64_t taille_avant = 0;    // the file's size before (-1: no file)
    std::int64_t taille_apres = 0;    // retire: 0
    std::uint64_t controle_avant = 0; // remplace, retire: the check of the whole file before
    std::uint64_t controle_apres = 0; // remplace: the check of the prepared file
    std::uint8_t forme_controle = CONTROLE_MOTS; // remplace: how those two checks are made
    std::string avant;                           // ecrit, tronque: the bytes there before
    std::string apres;                           // ecrit: the bytes written
};

struct Journal {
    std::string autre; // bare name of the other account's file; empty for one account
    bool autre_dans_comptes = false;
    // What the change is, as the user is told of it when it is taken up ("Virement 11/12/26
    // 250.50 vers LIVRET.cpt"): printable text only, never a name written to.
    std::string description;
    std::vector<Action_journal> actions;
};

// The check the journal keeps of a file's bytes (FNV-1a, 64 bits).
std::uint64_t controle_octets(const void* octets, std::size_t taille, std::uint64_t depuis = 0);
// The check of a whole file that a replacement keeps: its 64-bit words mixed in four lanes at
// once, then its last bytes and its size, so that a file of megabytes is checked at the speed
// of memory rather than one multiply a byte.
std::uint64_t controle_fichier(const void* octets, std::size_t taille);
// The check of a whole file in the form `forme` (CONTROLE_OCTETS or CONTROLE_MOTS).
std::uint64_t controle_selon(std::uint8_t forme, const void* octets, std::size_t taille);

// The journal names beside an account: its own changes, and its copy of a two-account one.
std::string nom_journal(const std::string& compte);
std::string nom_journal_deux(const std::string& compte);
std::string nom_prepare(const std::string& fichier);

// A change being prepared on the set of `compte` (as the program names it), then made.
class Changement_journal {
  public:
    Changement_journal(std::string compte, const Regles_journal& regles);
    // The other account, named `nom` (a bare file name) in the folder of the account or in the
    // account folder; false, nothing set, when the rules give no such file.
    bool autre_compte(const std::string& nom, bool dans_comptes);
    // The other account as this system spells it; empty for one account.
    const std::string& autre() const { return autre_; }
    // What the change is, as its take-up tells it beside this account and beside the other.
    void decrit(const std::string& ici, const std::string& la_bas);
    // `octets` written at `position` of file `fichier` of `part`, which now holds `avant` there
    // (up to its size `taille`, -1 when there is no file).
    void ecrit(int part, int fichier, std::int64_t position, std::string avant, std::string octets,
               std::int64_t taille);
    // Appended at the end of a file of `taille` bytes (-1 when there is no file).
    void ajoute(int part, int fichier, std::int64_t taille, std::string octets);
    // The file, of `taille` bytes holding `coupes` past `garde`, cut to `garde`.
    void tronque(int part, int fichier, std::int64_t taille, std::int64_t garde,
                 std::string coupes);
    // The file replaced whole by `octets` (now written and synced as its prepared file);
    // `actuel` is its content now (null when there is none). false when the prepared file
    // could not be written: the change is then not made.
    bool remplace(int part, int fichier, const std::string* actuel, const std::string& octets);
    // The file, of `taille` bytes of check `controle` now (-1: no file), replaced whole by the
    // file `garde`, of `taille_garde` bytes of check `controle_garde`, a second name of it made
    // its prepared file: nothing copied. false, the change then not made, when that name
    // cannot be made.
    bool remplace_par(int part, int fichier, std::int64_t taille, std::uint64_t controle,
                      const std::string& garde, std::int64_t taille_garde,
                      std::uint64_t controle_garde);
    // The file, holding `actuel` now, removed.
    void retire_fichier(int part, int fichier, const std::string& actuel);
    bool vide() const { return journal_.actions.empty(); }
    const Journal& journal() const { return journal_; }

    enum class Issue {
        faite,         // every action applied
        non_commencee, // the journal could not be written: nothing changed
        en_attente,    // decided, but a write failed: the next take-up finishes it
    };
    // Written, applied, done. Both accounts' locks are held by the caller for two.
    Issue fait();

  private:
    std::string compte_;
    std::string autre_;
    const Regles_journal& regles_;
    Journal journal_;
    std::string description_la_bas_;
    bool prepare_manque_ = false;
};

// What the take-up of an account's journals found.
enum class Reprise_journal {
    rien,       // no journal
    terminee,   // a decided change is now applied (every part, or this account's)
    abandonnee, // a change stopped before its decision: dropped, nothing written
    en_attente, // this account's part is done; the other account is held by another program
    bloquee,    // a write failed: still pending, the account must not change meanwhile
    refusee,    // a journal naming no file of the set, or whose files changed by other means:
                // removed, nothing written from it
};

// The journals beside account `compte` (its lock held), taken up: prepared files no journal
// names removed, a decided change applied, an undecided one dropped. `tenus` are the other
// accounts whose locks the caller holds (the other part is then applied too); any other is
// locked here for its part when it can be. `description`: what the change taken up is.
Reprise_journal Reprend_journaux(const std::string& compte, const Regles_journal& regles,
                                 const std::vector<std::string>& tenus = {},
                                 std::string* description = nullptr);

// Whether a journal beside `compte` still has this account's part to apply: the account must
// not change before Reprend_journaux has applied it.
bool journal_en_attente(const std::string& compte);

// The stored form, little-endian: this header, then each action's fixed part followed by its
// bytes before and after. The check covers every byte but its own and `fait`.
#pragma pack(push, 1)
struct Entete_journal {
    char signature[8];          // SIGNATURE_JOURNAL
    std::uint64_t taille;       // bytes of the whole journal
    std::uint64_t controle;     // FNV-1a of the journal, this field and `fait` taken as 0
    std::uint8_t fait;          // a two-account copy: 1 once its account's part is applied
    std::uint8_t genre;         // 0 one account; 1 the deciding copy of two; 2 the other copy
    std::uint64_t identifiant;  // the change, the same in both copies
    std::uint8_t autre_comptes; // 1: the other account lies in the account folder
    char autre[81];             // its bare file name, NUL-terminated; empty for one account
    char description[64];       // NUL-terminated printable text
    std::uint32_t nombre_actions;
};
struct Action_stockee {
    std::uint8_t genre;
    std::uint8_t part;
    std::uint8_t fichier;
    std::uint8_t forme_controle; // remplace: CONTROLE_OCTETS or CONTROLE_MOTS; else 0
    std::int64_t position;
    std::int64_t taille_avant;
    std::int64_t taille_apres;
    std::uint64_t controle_avant;
    std::uint64_t controle_apres;
    std::uint32_t long_avant;
    std::uint32_t long_apres;
};
#pragma pack(pop)
static_assert(sizeof(Entete_journal) == 184, "journal layout");
static_assert(offsetof(Entete_journal, taille) == 8, "journal layout");
static_assert(offsetof(Entete_journal, controle) == 16, "journal layout");
static_assert(offsetof(Entete_journal, fait) == 24, "journal layout");
static_assert(offsetof(Entete_journal, identifiant) == 26, "journal layout");
static_assert(offsetof(Entete_journal, autre) == 35, "journal layout");
static_assert(offsetof(Entete_journal, description) == 116, "journal layout");
static_assert(offsetof(Entete_journal, nombre_actions) == 180, "journal layout");
static_assert(sizeof(Action_stockee) == 52, "journal action layout");
static_assert(offsetof(Action_stockee, position) == 4, "journal action layout");
static_assert(offsetof(Action_stockee, controle_avant) == 28, "journal action layout");
static_assert(offsetof(Action_stockee, long_avant) == 44, "journal action layout");

constexpr char SIGNATURE_JOURNAL[8] = {'T', 'A', 'L', 'V', 'J', 'N', 'L', '1'};
// A journal larger than this is none of ours: refused by its size before it is read.
constexpr std::uint64_t TAILLE_MAX_JOURNAL = 16u * 1024u * 1024u;
// An account's journal file up to this size is kept, its head cleared, once its change is
// made; a larger one is cut to 0 bytes.
constexpr std::uint64_t TAILLE_JOURNAL_GARDE = 64u * 1024u;

// The bytes of a journal, and back. lit_journal: false when the bytes are not one whole
// journal (torn, its check wrong, sizes past its end, regions of one file that overlap).
std::string octets_journal(const Journal& journal, std::uint8_t genre, std::uint64_t identifiant);
bool lit_journal(const std::string& octets, Journal& journal, Entete_journal& entete);
