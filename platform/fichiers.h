// Every file is opened here. Stored names keep the PC's backslash ("compte\ABC.cpt");
// a backslash becomes this system's separator, and a name to open that does not exist as
// written is also looked for with another letter case (files copied from a PC).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// fopen with the name translated; the mode's "t" (text) is accepted and means nothing here.
// A file it creates is readable and writable by its owner only (0600), whatever the umask.
std::FILE* ouvre_fichier(const char* nom, const char* mode);

// The name as this system spells it: separators translated, letter case found on disk.
std::string chemin_systeme(const char* nom);

// While one is open, a folder listed to find a name's letter case is listed once: later names
// missing as written are looked for in that listing, which every write by name made here (an
// open for writing, a create, remove, rename or link) forgets. For the few lookups of one change,
// made under the account's lock; each change opens its own, so no listing outlives it.
class Portee_noms {
  public:
    Portee_noms();
    ~Portee_noms();
    Portee_noms(const Portee_noms&) = delete;
    Portee_noms& operator=(const Portee_noms&) = delete;
};

// Whether the folder exists or could be made; one it makes is its owner's only (0700).
bool cree_dossier(const char* nom);

// Whether nom is an existing regular file (not a folder or a device).
bool fichier_ordinaire(const char* nom);
// Whether the two names are one file on disk (the same file by another spelling or letter
// case); false when either cannot be found.
bool meme_fichier(const char* a, const char* b);
// The size of the open file f, its position then at its end; -1 when it cannot be told.
long taille_fichier(std::FILE* f);
// The size of the file nom; -1 when it cannot be opened.
long taille_fichier(const char* nom);
// nom opened for reading ("rb") when it is a regular file of at most taille_max bytes, its
// size taken from the open file before a byte is read, so that a huge file costs nothing and a
// pipe or a device is never waited on. Null otherwise: errno EFBIG for a file too large,
// EISDIR for a folder, EINVAL for anything else that is no file.
std::FILE* ouvre_en_lecture(const char* nom, std::uintmax_t taille_max);
// The whole content of nom into octets, by ouvre_en_lecture: false when it is no regular
// file, is larger than taille_max (refused before it is read, errno EFBIG) or cannot be read
// whole.
bool lit_fichier(const char* nom, std::string& octets, std::size_t taille_max);
// What is at nom, a link at its name not followed, in one look: a regular file (its size in
// `taille`), a link (dangling or not), anything else (a folder, a pipe, a device), or nothing.
// For a regular file, `noms` is how many names it has (above 1: hard links).
enum class Nature_fichier { absent, ordinaire, lien, autre };
Nature_fichier nature_fichier(const char* nom, std::int64_t* taille = nullptr,
                              std::uint64_t* noms = nullptr);
// What is at nom as nature_fichier tells it, and for a regular file its size into `taille` and
// its first bytes, up to `place`, into `octets` (the number read into `lus`), in one open that
// follows no link and waits on no pipe. A regular file that cannot be opened or read is `autre`.
Nature_fichier lit_debut_fichier(const char* nom, void* octets, std::size_t place, std::size_t& lus,
                                 std::int64_t& taille);
// Whether nom is a symbolic link, whatever it points to. A write never goes through one.
bool est_un_lien(const char* nom);
// The names in folder nom, "." and ".." left out, in byte order; none when it cannot be read.
std::vector<std::string> liste_dossier(const char* nom);

// Test seam: opening `nom` for writing fails, as for a read-only file, until cleared
// with null. Tests run as root, for whom a read-only file can still be written.
void simule_fichier_protege(const char* nom);

// nom opened for reading and writing as a descriptor that no started program inherits,
// created empty (0600) when missing; a file for a lock, to which no byte is written, so no write
// point. -1 on failure.
int ouvre_pour_verrou(const char* nom);

// remove with the name translated; false on failure.
bool supprime_fichier(const char* nom);
// What a stopped write left at nom (a temporary file) removed: a file or a link, dangling or
// not, itself and never what it points to; a folder is left. false when something is still
// there.
bool retire_restant(const char* nom);

// rename with both names translated; false on failure.
bool renomme_fichier(const char* ancien, const char* nouveau);

// A second name, `nouveau`, for the file `existant` (a hard link: no byte is copied); false
// on failure, for instance on a file system without links.
bool lie_fichier(const char* existant, const char* nouveau);

// Writes that tests can make fail. Every write the program makes passes one or more write
// points: an open for writing, each ecrit_octets, ferme_fichier of a file opened for writing,
// each rename and each remove.
bool ecrit_octets(std::FILE* f, const void* octets, std::size_t taille);
// Flushes and closes; false when a byte written may not have reached the file (when its
// write point fails, the bytes still buffered are dropped, as by a killed process).
bool ferme_fichier(std::FILE* f);

// The whole of `nom` replaced by `taille` bytes, or left as it was: the bytes go to a
// temporary file beside it (nom + ".tmp"), synced, then renamed over it, keeping the rights
// of the file it replaces (a new file gets 0600), and the folder is synced so that the rename
// lasts. false on failure,
// the temporary file then removed. A file that may not be written (read-only, or protected
// by the seam below) is not replaced, nor is a symbolic link (errno ELOOP). The temporary
// file is made new, exclusively and without following a link: what a stopped run left at its
// name (a file, or a link planted there) is removed first, never written through.
bool remplace_fichier(const char* nom, const void* octets, std::size_t taille);
// Whether remplace_fichier may replace nom: it does not exist yet, or it may be written (not
// read-only, not protected by the seam, not a symbolic link).
bool fichier_remplacable(const char* nom);
// The same, and from the same look what is at nom, as nature_fichier tells it (its names in
// `noms` for a regular file).
bool fichier_remplacable(const char* nom, Nature_fichier& nature, std::uint64_t& noms);

// `nom` made new and empty (0600) for writing, by an exclusive create that never follows a
// link: what is at the name (a file a stopped run left, a link planted there, dangling or not)
// is removed first, the name itself and never what it points to, and the create made once
// more; a second failure is the failure (null), never a fall-back to the name as it is.
std::FILE* cree_sans_lien(const char* nom);
// `nom`, an existing regular file, opened for reading and writing in place ("r+b") without
// following a link at its name: null for a link (errno ELOOP), a missing file (ENOENT), a pipe
// or a device (EINVAL, never waited on), and with `seul_nom` a file that has another name too
// (EMLINK: a hard link, whose bytes are another file's as well). A write point, as every open
// for writing.
std::FILE* ouvre_en_place(const char* nom, bool seul_nom = false);

// The bytes written to f so far on the disk, and its size (flushed, then fdatasync: what
// reading it back needs, not its times); false on failure.
bool synchronise_fichier(std::FILE* f);
// The folder that holds nom synced, so that a rename or a removal in it lasts; false on failure.
bool synchronise_dossier(const char* nom);
// f (open for writing) flushed and cut to `taille` bytes; a write point. false on failure.
bool tronque_fichier(std::FILE* f, long taille);

// `taille` bytes added at the end of `nom` (made when missing), with `synchronise` synced
// before the return. false on failure, the file then cut back to its old size, or removed
// when it was made for them (a process killed midway may still leave part of the bytes).
// A symbolic link at nom, dangling or not, is refused (errno ELOOP), never followed.
bool ajoute_au_fichier(const char* nom, const void* octets, std::size_t taille,
                       bool synchronise = true);

// Test seam: write point `rang` (1 is the next one) fails, and with `suivantes` every one
// after it too, as if the process had been killed there. 0 clears it. When the failing point
// is an ecrit_octets, its first `octets_ecrits` bytes still reach the file, as on a disk that
// fills up in the middle of a write.
void simule_panne_ecriture(int rang, bool suivantes, std::size_t octets_ecrits = 0);
// Write points passed since the last simule_panne_ecriture.
int points_ecriture();

// Test seam: while set, a write by name (open for writing, folder made, remove, rename, link,
// lock file) to a file outside the folder `dossier` or below it, links and ".." resolved, fails
// as for a protected file and is counted; the count starts again at 0. Null: none.
void confine_ecritures(const char* dossier);
// Writes refused by confine_ecritures since it was last set.
int ecritures_hors_dossier();

// Test seam: while `journal` is set, every sync that succeeded, and every rename and removal,
// adds one line to it, with the names as this system spells them: "fsync NAME" (a file),
// "fsync-dossier FOLDER", "rename OLD NEW", "remove NAME". Null: none.
void journal_fichiers(std::vector<std::string>* journal);

// Test seam: `observateur` is called at every open, link, rename and remove, so that a test can
// bound the file operations made between two keys. Null: none.
void observe_fichiers(void (*observateur)());

// Test seam: a power cut at write point `rang` (counted as by simule_panne_ecriture, that
// point and every later one failing, as for a program that stops there). From the call on,
// what each successful sync makes durable under `dossier` is followed: a file's bytes (a sync
// of the file), a folder's names (a sync of the folder). applique_coupure then leaves the
// folder as the disk would after the cut: every name no sync of its folder covered is gone or
// back, every file holds its bytes of its last sync, dropping the writes made since; with
// `coupees`, the first half of what changed since is kept, as a write cut short. The follow-up
// ends there. Null: none.
void simule_coupure(const char* dossier, int rang);
void applique_coupure(bool coupees);
