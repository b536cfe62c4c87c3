/*
 * Checks the file layer against a real disk: names written with backslashes and in another letter
 * case, the rights of what is made, whole-file reads, and replacements through a temporary file.
 * The tests work on names relative to the fixture's folder, which is also the working directory.
 * Many of them first arm a switch held by the file layer (a protected name, a failing write point,
 * a power cut, a journal, a confinement), then call the ordinary functions and read the disk back.
 * The switches outlast the call that sets them, so a rank of 0 or a null pointer turns them off
 * again. Write points are numbered from 1 after each arming, which makes the order of the calls
 * part of what is tested.
 */
#include "fichiers.h"

#include "test_support.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Fichiers = DossierTemporaire;

// The whole content of `nom` read through ouvre_fichier; "(null)" when it cannot be opened.
std::string lu(const char* nom, const char* mode = "rb") {
    // The name goes through the same translation as the program's own opens, so a test can read a
    // file back by a spelling that differs from the one on disk.
    std::FILE* f = ouvre_fichier(nom, mode);
    if (f == nullptr) return "(null)";
    std::string octets;
    // `c` is an int so that the byte 0xff, returned as 255, stays distinct from EOF. With a char
    // the loop could stop at the last byte of the five written by the first test.
    for (int c; (c = std::fgetc(f)) != EOF;)
        octets += static_cast<char>(c);
    std::fclose(f);
    return octets;
}

// True only when the open, the whole write and the close succeed. It writes with plain fwrite and
// fclose, not with ecrit_octets and ferme_fichier.
bool ecrit(const char* nom, const char* mode, const std::string& octets) {
    std::FILE* f = ouvre_fichier(nom, mode);
    if (f == nullptr) return false;
    const bool ok = std::fwrite(octets.data(), 1, octets.size(), f) == octets.size();
    // The close comes first in the condition so that it runs even after a short write. It also
    // counts in the result, since buffered bytes may fail to reach the file only then.
    return std::fclose(f) == 0 && ok;
}

} // namespace

TEST_F(Fichiers, BackslashIsTheFolderSeparator) {
    fs::create_directory("compte");
    // The length is given because the fourth byte is zero: built from the literal alone, the
    // string would stop after 3 bytes. The pair \r\n and the 0xff would show a conversion or an
    // early end of file.
    const std::string octets("\x01\r\n\x00\xff", 5);
    EXPECT_EQ(chemin_systeme("compte\\ABC.cpt"), "compte/ABC.cpt");
    ASSERT_TRUE(ecrit("compte\\ABC.cpt", "wb", octets));
    EXPECT_EQ(contenu_fichier("compte/ABC.cpt"), octets);
    EXPECT_EQ(lu("compte\\ABC.cpt"), octets);
    // Each separator is translated, not just the first, and no folder of that name has to exist.
    EXPECT_EQ(chemin_systeme("a\\b\\c"), "a/b/c");
}

// The "t" of a mode must be accepted and change nothing: \r\n is not shortened on reading, and the
// lone \n appended is not widened on writing. The backslash inside the content stays too, as only
// names are translated.
TEST_F(Fichiers, TextModeBytesPassUnchanged) {
    ASSERT_TRUE(ecrit("fichier", "wt", "compte\\ABC.cpt\r\n"));
    ASSERT_TRUE(ecrit("fichier", "at", "x\n"));
    EXPECT_EQ(contenu_fichier("fichier"), "compte\\ABC.cpt\r\nx\n");
    EXPECT_EQ(lu("fichier", "rt"), "compte\\ABC.cpt\r\nx\n");
    EXPECT_EQ(lu("fichier", "r+t"), "compte\\ABC.cpt\r\nx\n");
}

TEST_F(Fichiers, NameInAnotherLetterCaseIsFound) {
    struct Cas {
        const char* sur_disque;
        const char* demande;
        const char* mode;
    };
    // Folder and file names are matched one component at a time: in the last row `A\b\C\d.TXT` has
    // to find `a/B/c/D.txt`, where all four parts differ in case.
    const Cas cas[] = {
        {"compte/abc.cpt", "COMPTE\\ABC.CPT", "rb"},  {"COMPTE/ABC.CPT", "compte\\abc.cpt", "rb"},
        {"Compte/abc.CPT", "compte\\ABC.cpt", "rt"},  {"CODE.GEC", "code.gec", "r"},
        {"COMPTE/ABC.CPT", "compte\\abc.cpt", "r+b"}, {"a/B/c/D.txt", "A\\b\\C\\d.TXT", "rb"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::string(c.sur_disque) + " as " + c.demande);
        const fs::path chemin(c.sur_disque);
        if (chemin.has_parent_path()) fs::create_directories(chemin.parent_path());
        ecrit_fichier(c.sur_disque, "contenu");
        EXPECT_EQ(chemin_systeme(c.demande), c.sur_disque);
        EXPECT_EQ(lu(c.demande, c.mode), "contenu");
        // Removes the first component, and so the whole tree of the case. If `compte/abc.cpt` of
        // the first row stayed, the second row would find it as an exact match instead of reaching
        // `COMPTE/ABC.CPT`.
        fs::remove_all(*chemin.begin());
    }
}

TEST_F(Fichiers, ExactNameIsPreferred) {
    ecrit_fichier("CODE.GEC", "majuscules");
    ecrit_fichier("code.gec", "minuscules");
    ecrit_fichier("Code.gec", "mixte");
    EXPECT_EQ(lu("code.gec"), "minuscules");
    EXPECT_EQ(lu("CODE.GEC"), "majuscules");
    EXPECT_EQ(lu("Code.gec"), "mixte");
    // No file has exactly this name, so three candidates remain. Capitals sort before small
    // letters in ASCII, which puts CODE.GEC before Code.gec and code.gec.
    EXPECT_EQ(lu("code.GEC"), "majuscules") << "several matches: the first in byte order";
}

TEST_F(Fichiers, AbsoluteNamesAreLookedUpToo) {
    fs::create_directory("COMPTE");
    ecrit_fichier("COMPTE/ABC.CPT", "absolu");
    // The name mixes both separators: the folder's own part keeps its slashes and the rest uses
    // backslashes. The expected result leaves the first part as it is and corrects the case of the
    // second.
    const std::string demande = dossier + "\\compte\\abc.cpt";
    EXPECT_EQ(chemin_systeme(demande.c_str()), dossier + "/COMPTE/ABC.CPT");
    EXPECT_EQ(lu(demande.c_str()), "absolu");
}

TEST_F(Fichiers, MissingNameIsNotOpened) {
    fs::create_directory("COMPTE");
    // Cleared so that the ENOENT checked below can only come from the call that follows.
    errno = 0;
    EXPECT_EQ(ouvre_fichier("compte\\absent.cpt", "rb"), nullptr);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(ouvre_fichier("ailleurs\\absent.cpt", "r+b"), nullptr);
    // A missing file still gets the part of its path that exists: the folder takes its spelling on
    // disk, COMPTE, and the last name stays as asked. This is what lets a new file land in the
    // existing folder.
    EXPECT_EQ(chemin_systeme("compte\\absent.cpt"), "COMPTE/absent.cpt");
    // When the folder is missing too, only the separators change and the letter case is kept.
    EXPECT_EQ(chemin_systeme("ailleurs\\Absent.cpt"), "ailleurs/Absent.cpt");
}

TEST_F(Fichiers, AFolderIsNotAFile) {
    fs::create_directories("compte/ABC.cpt");
    // On Linux fopen opens a folder for reading without complaint and only the reads fail, so the
    // refusal with EISDIR has to come from ouvre_fichier itself.
    for (const char* mode : {"r", "rb", "rt"}) {
        errno = 0;
        EXPECT_EQ(ouvre_fichier("compte\\ABC.cpt", mode), nullptr) << mode;
        EXPECT_EQ(errno, EISDIR) << mode;
    }
    EXPECT_EQ(ouvre_fichier("compte", "rb"), nullptr);
}

TEST_F(Fichiers, WritingReusesTheNameFoundOnDisk) {
    fs::create_directory("COMPTE");
    ecrit_fichier("CODE.GEC", "ancien");
    ASSERT_TRUE(ecrit("code.gec", "w", "nouveau"));
    EXPECT_EQ(contenu_fichier("CODE.GEC"), "nouveau");
    // Both names may exist only if they lead to the same file, as they do where the file system
    // ignores case. Otherwise the write would have made a second file beside the first.
    EXPECT_FALSE(fs::exists("code.gec") && !fs::equivalent("code.gec", "CODE.GEC"));
    ASSERT_TRUE(ecrit("compte\\nouveau.cpt", "wb", "x"));
    EXPECT_EQ(contenu_fichier("COMPTE/nouveau.cpt"), "x");
    // The new file went into COMPTE, so no second folder in small letters may have appeared.
    EXPECT_FALSE(fs::exists("compte"));
}

TEST_F(Fichiers, CreatesFolders) {
    EXPECT_TRUE(cree_dossier("compte"));
    EXPECT_TRUE(fs::is_directory("compte"));
    // A folder that is already there counts as success, so callers can ask for it without looking
    // first.
    EXPECT_TRUE(cree_dossier("compte"));
    EXPECT_TRUE(cree_dossier("COMPTE")) << "the existing folder in another case";
    EXPECT_FALSE(fs::exists("COMPTE") && !fs::equivalent("COMPTE", "compte"));
    EXPECT_TRUE(cree_dossier("compte\\archives"));
    EXPECT_TRUE(fs::is_directory("compte/archives"));
    // Only the last folder of a path is made: a missing parent is a failure, not something created
    // on the way.
    EXPECT_FALSE(cree_dossier("manquant\\dossier"));
    ecrit_fichier("fichier", "");
    // The name is taken by an ordinary file, so success here would promise a folder that does not
    // exist.
    EXPECT_FALSE(cree_dossier("fichier"));
}

TEST_F(Fichiers, RenamesAndRemovesWithTranslatedNames) {
    fs::create_directory("COMPTE");
    ecrit_fichier("COMPTE/A.CPT", "a");
    // The old name is looked up in any case and becomes COMPTE/A.CPT. For the new one only the
    // folder is matched, and B.cpt keeps the case it was asked with.
    EXPECT_TRUE(renomme_fichier("compte\\a.cpt", "compte\\B.cpt"));
    EXPECT_EQ(contenu_fichier("COMPTE/B.cpt"), "a");
    EXPECT_FALSE(fs::exists("COMPTE/A.CPT"));
    // The source went away with the first rename, so a second one has nothing to move and must say
    // so.
    EXPECT_FALSE(renomme_fichier("compte\\a.cpt", "compte\\c.cpt"));
    EXPECT_TRUE(supprime_fichier("compte\\b.CPT"));
    EXPECT_FALSE(fs::exists("COMPTE/B.cpt"));
    EXPECT_FALSE(supprime_fichier("compte\\b.cpt"));
}

TEST_F(Fichiers, ProtectedFileCannotBeOpenedForWriting) {
    fs::create_directory("compte");
    ecrit_fichier("compte/ABC.cpt", "garde");
    ecrit_fichier("compte/autre.cpt", "libre");
    // Set with one spelling, the protection has to hold for the others: the loop tries the
    // backslash, the slash and another letter case.
    simule_fichier_protege("compte\\ABC.cpt");
    // The modes that can change a file: those starting with w or a, and r with a "+" wherever it
    // stands, as in "r+b" and "rb+".
    for (const char* mode : {"w", "wb", "wt", "a", "ab", "at", "r+", "r+b", "rb+", "r+t", "w+b"}) {
        SCOPED_TRACE(mode);
        errno = 0;
        EXPECT_EQ(ouvre_fichier("compte\\ABC.cpt", mode), nullptr);
        EXPECT_EQ(errno, EACCES);
        EXPECT_EQ(ouvre_fichier("compte/ABC.cpt", mode), nullptr);
        EXPECT_EQ(ouvre_fichier("COMPTE\\abc.CPT", mode), nullptr);
    }
    // None of the refused "w" modes may have emptied the file before the refusal, and reading it
    // stays allowed.
    EXPECT_EQ(contenu_fichier("compte/ABC.cpt"), "garde");
    EXPECT_EQ(lu("compte\\ABC.cpt", "rb"), "garde");
    EXPECT_EQ(lu("compte\\ABC.cpt", "rt"), "garde");
    EXPECT_TRUE(ecrit("compte\\autre.cpt", "ab", "!"));
    EXPECT_EQ(contenu_fichier("compte/autre.cpt"), "libre!");

    // A null name lifts the protection, after which the same file takes an append.
    simule_fichier_protege(nullptr);
    EXPECT_TRUE(ecrit("compte\\ABC.cpt", "ab", "!"));
    EXPECT_EQ(contenu_fichier("compte/ABC.cpt"), "garde!");
}

TEST_F(Fichiers, ProtectionCoversAFileNotYetMade) {
    // No file has this name yet. The refusal must come before the open, which in mode "wt" would
    // create it.
    simule_fichier_protege("fichier");
    EXPECT_EQ(ouvre_fichier("fichier", "wt"), nullptr);
    EXPECT_FALSE(fichier_existe("fichier"));
}

// A replaced file holds the old bytes or the new ones whichever write point fails, and the
// process may be killed at any of them.
TEST_F(Fichiers, ReplacedFileIsOldOrNewAtEveryWritePoint) {
    ecrit_fichier("compte.cpt", "ancien");
    // Rank 0 makes no point fail but starts the count again, so the replacement below gives the
    // number of points the loops then go through.
    simule_panne_ecriture(0, false);
    ASSERT_TRUE(remplace_fichier("compte.cpt", "nouveau", 7));
    const int points = points_ecriture();
    EXPECT_EQ(points, 4); // open, write, close, rename
    EXPECT_EQ(contenu_fichier("compte.cpt"), "nouveau");
    EXPECT_FALSE(fichier_existe("compte.cpt.tmp"));
    // With false, one point fails and the ones after it work, as with a passing error. With true,
    // all later points fail as well, which stands for a process stopped there.
    for (bool suivantes : {false, true}) {
        for (int rang = 1; rang <= points; ++rang) {
            SCOPED_TRACE(testing::Message() << "point " << rang << (suivantes ? " and after" : ""));
            // The old content is put back before the failure is armed, so that this write does not
            // use up the rank meant for the replacement.
            ecrit_fichier("compte.cpt", "ancien");
            simule_panne_ecriture(rang, suivantes);
            EXPECT_FALSE(remplace_fichier("compte.cpt", "nouveau", 7));
            EXPECT_EQ(contenu_fichier("compte.cpt"), "ancien");
            // The temporary file must be gone only if the points after the failure work. When they
            // all fail it may stay behind, as it would after a kill.
            if (!suivantes) {
                EXPECT_FALSE(fichier_existe("compte.cpt.tmp"));
            }
        }
    }
    simule_panne_ecriture(0, false);
}

TEST_F(Fichiers, FailedWritePointFailsTheWriteAndTheClose) {
    // The open is point 1, so rank 2 hits the first write. The second write and the close then go
    // through, and the file holds "def" with nothing of "abc".
    simule_panne_ecriture(2, false);
    std::FILE* f = ouvre_fichier("a.bin", "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(ecrit_octets(f, "abc", 3));
    EXPECT_TRUE(ecrit_octets(f, "def", 3));
    EXPECT_TRUE(ferme_fichier(f));
    EXPECT_EQ(contenu_fichier("a.bin"), "def");
    // Arming again restarts the count: the "r+b" open is point 1 and is refused, although the file
    // exists and its content would not be touched by the open.
    simule_panne_ecriture(1, false);
    EXPECT_EQ(ouvre_fichier("a.bin", "r+b"), nullptr);
    EXPECT_EQ(points_ecriture(), 1);
    f = ouvre_fichier("a.bin", "rb"); // reading passes no write point
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(ferme_fichier(f));
    EXPECT_EQ(points_ecriture(), 1);
    simule_panne_ecriture(0, false);
}

// A protected file is not replaced either, whether it exists or not: the rename would
// otherwise put new bytes where the file may not be written.
TEST_F(Fichiers, ProtectedFileIsNotReplaced) {
    fs::create_directory("compte");
    ecrit_fichier("compte/ABC.cpt", "garde");
    simule_fichier_protege("compte\\ABC.cpt");
    EXPECT_FALSE(remplace_fichier("compte\\ABC.cpt", "nouveau", 7));
    // The protection is compared after the name is translated, so a replacement asked in another
    // case is refused as well.
    EXPECT_FALSE(remplace_fichier("COMPTE\\abc.CPT", "nouveau", 7));
    EXPECT_EQ(contenu_fichier("compte/ABC.cpt"), "garde");
    EXPECT_FALSE(fichier_existe("compte/ABC.cpt.tmp"));
    // This file does not exist: the refusal must leave no new file under the protected name.
    simule_fichier_protege("compte\\NEW.cpt");
    EXPECT_FALSE(remplace_fichier("compte\\NEW.cpt", "nouveau", 7));
    EXPECT_FALSE(fichier_existe("compte/NEW.cpt"));
    simule_fichier_protege(nullptr);
    EXPECT_TRUE(remplace_fichier("compte\\ABC.cpt", "nouveau", 7));
    EXPECT_EQ(contenu_fichier("compte/ABC.cpt"), "nouveau");
}

TEST_F(Fichiers, WholeFilesAndFoldersAreRead) {
    fs::create_directories("compte/sous");
    // Large enough to need many reads with an ordinary buffer. The zero byte and the \r\n added
    // after it show that the end is neither cut nor converted.
    const std::string grand(200000, '\x5a');
    ecrit_fichier("compte/ABC.cpt", grand + std::string("\0\r\n", 3));
    ecrit_fichier("compte/B", "");
    std::string octets = "ancien";
    // The bound is inclusive: 200003 bytes are read with a bound of 200003. The earlier content of
    // `octets` is replaced, not added to.
    EXPECT_TRUE(lit_fichier("COMPTE\\abc.cpt", octets, grand.size() + 3));
    EXPECT_EQ(octets, grand + std::string("\0\r\n", 3));
    // An empty file is a success even with a bound of 0, and it must clear the long content left
    // by the read before.
    EXPECT_TRUE(lit_fichier("compte\\B", octets, 0));
    EXPECT_EQ(octets, "");
    // /dev/null can be opened and read, but it is not an ordinary file and is refused like the
    // folders and the missing name.
    for (const char* nom : {"compte\\absent", "compte", "compte\\sous", "/dev/null"}) {
        SCOPED_TRACE(nom);
        EXPECT_FALSE(fichier_ordinaire(nom));
        EXPECT_FALSE(lit_fichier(nom, octets, 1u << 20));
    }
    EXPECT_TRUE(fichier_ordinaire("compte\\ABC.cpt"));

    // The names come without their folder, in byte order, with subfolders among the files and
    // without "." or "..".
    EXPECT_EQ(liste_dossier("compte"), (std::vector<std::string>{"ABC.cpt", "B", "sous"}));
    EXPECT_EQ(liste_dossier("COMPTE"), (std::vector<std::string>{"ABC.cpt", "B", "sous"}));
    // A missing folder and a plain file both give an empty list, so a caller cannot tell them from
    // an empty folder by the result.
    EXPECT_TRUE(liste_dossier("compte\\absent").empty());
    EXPECT_TRUE(liste_dossier("compte\\ABC.cpt").empty());

    // The size, by the name in another letter case or of an open file left at its end.
    EXPECT_EQ(taille_fichier("COMPTE\\abc.cpt"), 200003);
    EXPECT_EQ(taille_fichier("compte\\B"), 0);
    // -1 keeps a missing file apart from an empty one, whose size is 0.
    EXPECT_EQ(taille_fichier("compte\\absent"), -1);
    std::FILE* f = ouvre_fichier("compte\\ABC.cpt", "rb");
    ASSERT_NE(f, nullptr);
    // Measuring an open file leaves it at its end, as the EOF below shows. A caller that wants to
    // read afterwards has to go back to the start first.
    EXPECT_EQ(taille_fichier(f), 200003);
    EXPECT_EQ(std::fgetc(f), EOF);
    std::fclose(f);
}

// The replacement is safe only in this order: the temporary file on the disk before its rename,
// the folder synced after it, so that a crash leaves the old file or the new one, for good.
TEST_F(Fichiers, AReplacementSyncsBeforeItRenamesAndSyncsTheFolderAfter) {
    fs::create_directory("compte");
    // The first pass makes the file and the second replaces the one the first left, so the pair
    // covers both cases without any cleaning between them.
    for (const bool existe : {false, true}) {
        SCOPED_TRACE(existe ? "over a file" : "a new file");
        std::vector<std::string> journal;
        // The file layer writes into this local vector, so it must be detached with a null pointer
        // before the vector goes out of scope.
        journal_fichiers(&journal);
        ASSERT_TRUE(remplace_fichier("compte\\ABC.cpt", "NOUVEAU", 7));
        journal_fichiers(nullptr);
        // The lines carry the names as they are on disk, with slashes, and the last one names the
        // folder and not the file.
        EXPECT_EQ(journal, (std::vector<std::string>{"fsync compte/ABC.cpt.tmp",
                                                     "rename compte/ABC.cpt.tmp compte/ABC.cpt",
                                                     "fsync-dossier compte"}));
        EXPECT_EQ(contenu_fichier("compte/ABC.cpt"), "NOUVEAU");
    }
}

// A sync is recorded once it succeeded: bytes that cannot reach the disk (a full device) make
// no line, so that a test sees a sync that did not happen.
TEST_F(Fichiers, ASyncThatFailsIsNotRecorded) {
    std::vector<std::string> journal;
    journal_fichiers(&journal);
    // Linux accepts the open of /dev/full and fails each write with ENOSPC. The fputc still
    // succeeds because the byte only reaches the stream's buffer; the failure appears when the
    // sync pushes it out.
    std::FILE* plein = ouvre_fichier("/dev/full", "wb");
    ASSERT_NE(plein, nullptr);
    ASSERT_EQ(std::fputc('x', plein), 'x');
    EXPECT_FALSE(synchronise_fichier(plein));
    std::fclose(plein);
    std::FILE* f = ouvre_fichier("bon", "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(synchronise_fichier(f));
    EXPECT_TRUE(ferme_fichier(f));
    journal_fichiers(nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"fsync bon"}));
}

// The power cut: what no sync covered is lost (a file's bytes, without a sync of it; a new
// name or a rename, without a sync of its folder), or with `coupees` kept in half; what a sync
// covered stays. A replacement, synced before its rename and its folder after, is old or new.
TEST_F(Fichiers, APowerCutLosesWhatNoSyncCovered) {
    fs::create_directory("d");
    struct Cas {
        const char* ecrit;
        bool synchronise;
        bool dossier;
        bool coupees;
        const char* reste; // "(absent)" for no file
    };
    // The folder's sync decides whether the name survives, the file's sync whether its bytes do.
    // Without the first the file is absent even if its bytes were synced; without the second it is
    // there but empty. When torn, half of the 7 bytes stay: 7 / 2 = 3, hence "NOU".
    const Cas cas[] = {
        {"NOUVEAU", false, false, false, "(absent)"}, {"NOUVEAU", true, false, false, "(absent)"},
        {"NOUVEAU", false, true, false, ""},          {"NOUVEAU", true, true, false, "NOUVEAU"},
        {"NOUVEAU", false, true, true, "NOU"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::string(c.ecrit) + (c.synchronise ? " synced" : "") +
                     (c.dossier ? " folder synced" : "") + (c.coupees ? " torn" : ""));
        // Removed before the simulation starts, so that each row begins with a name that is new to
        // the folder.
        fs::remove("d/f");
        simule_coupure(".", 1000);
        std::FILE* f = ouvre_fichier("d/f", "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(ecrit_octets(f, c.ecrit, std::strlen(c.ecrit)));
        if (c.synchronise) {
            ASSERT_TRUE(synchronise_fichier(f));
        }
        ASSERT_TRUE(ferme_fichier(f));
        if (c.dossier) {
            // Takes the name of the file and syncs the folder that holds it.
            ASSERT_TRUE(synchronise_dossier("d/f"));
        }
        applique_coupure(c.coupees);
        EXPECT_EQ(fichier_existe("d/f") ? contenu_fichier("d/f") : "(absent)", c.reste);
    }
    ecrit_fichier("d/f", "ANCIEN");
    simule_coupure(".", 0);
    // The last argument asks for no sync, so the two bytes may not outlive the cut, while those
    // present when the simulation began do.
    ASSERT_TRUE(ajoute_au_fichier("d\\f", "++", 2, false));
    applique_coupure(false);
    EXPECT_EQ(contenu_fichier("d/f"), "ANCIEN") << "an append not synced";
    // A replacement passes four write points, so rank 5 lies beyond the last of them.
    for (int rang = 1; rang <= 5; ++rang) {
        SCOPED_TRACE(rang);
        ecrit_fichier("d/f", "ANCIEN");
        simule_coupure(".", rang);
        const bool fait = remplace_fichier("d\\f", "NOUVEAU", 7);
        applique_coupure(true);
        const std::string reste = contenu_fichier("d/f");
        EXPECT_TRUE(reste == "ANCIEN" || reste == "NOUVEAU") << reste;
        // Once the replacement has reported success, old content is no longer an acceptable
        // result: the new bytes must outlast the cut.
        if (fait) {
            EXPECT_EQ(reste, "NOUVEAU");
        }
    }
}

// A write that fails once part of its bytes reached the file: those bytes are there, the rest
// is not, and the write says it failed.
TEST_F(Fichiers, AWriteCanFailAfterSomeOfItsBytes) {
    // None, some and all of the bytes. With 9 the whole text is in the file and the write must
    // still report a failure; with 3 the file holds "ABC".
    for (const std::size_t ecrits : {std::size_t{0}, std::size_t{3}, std::size_t{9}}) {
        SCOPED_TRACE(ecrits);
        std::FILE* f = ouvre_fichier("partiel", "wb");
        ASSERT_NE(f, nullptr);
        // Armed after the open, so that point 1 is the write. It is turned off again before the
        // close, which would otherwise be counted too.
        simule_panne_ecriture(1, false, ecrits);
        EXPECT_FALSE(ecrit_octets(f, "ABCDEFGHI", 9));
        simule_panne_ecriture(0, false);
        EXPECT_TRUE(ferme_fichier(f));
        EXPECT_EQ(contenu_fichier("partiel"), std::string("ABCDEFGHI").substr(0, ecrits));
    }
}

// As a user other than root, for whom the rights of a file count: a read-only file is not
// replaced (its folder would let a rename through), a writable one is. Run in a child process
// that gives up root when it has it.
TEST_F(Fichiers, AReadOnlyFileIsNotReplacedForANormalUser) {
    // Giving up root cannot be undone, so it is done in a child and the other tests keep their
    // rights.
    const pid_t enfant = ::fork();
    ASSERT_NE(enfant, -1);
    // The child must leave through _exit on all its paths. Returning from here would run the
    // remaining tests a second time, and a failed EXPECT in it would not reach the parent, so
    // results travel in the exit status.
    if (enfant == 0) {
        if (::geteuid() == 0) {
            const passwd* personne = ::getpwnam("nobody");
            // The order matters: the extra groups and the group are dropped while the process is
            // still root, since after setuid it would no longer be allowed to change them.
            if (personne == nullptr || ::setgroups(0, nullptr) != 0 ||
                ::setgid(personne->pw_gid) != 0 || ::setuid(personne->pw_uid) != 0)
                ::_exit(10);
        }
        char modele[] = "/tmp/talvine-lecture-seule-XXXXXX";
        // The child makes a folder of its own, because the user it has become may have no right to
        // write in the fixture's.
        if (::mkdtemp(modele) == nullptr || ::chdir(modele) != 0) ::_exit(11);
        int echecs = 0;
        for (const char* nom : {"lecture", "ecriture"}) {
            std::FILE* f = std::fopen(nom, "wb");
            if (f == nullptr || std::fputs("AVANT", f) < 0 || std::fclose(f) != 0) ::_exit(12);
        }
        ::chmod("lecture", 0444);
        // Each failed check sets its own bit, so one status can report several: 3 means the file
        // was called replaceable and was also replaced.
        if (fichier_remplacable("lecture")) echecs |= 1;
        if (remplace_fichier("lecture", "APRES", 5)) echecs |= 2;
        if (contenu_fichier("lecture") != "AVANT") echecs |= 4;
        if (!remplace_fichier("ecriture", "APRES", 5) || contenu_fichier("ecriture") != "APRES")
            echecs |= 8;
        fs::remove_all(fs::path(modele));
        ::_exit(echecs);
    }
    int statut = 0;
    ASSERT_EQ(::waitpid(enfant, &statut, 0), enfant);
    // A child ended by a signal has no exit status, so this is checked before the status is read.
    ASSERT_TRUE(WIFEXITED(statut));
    EXPECT_EQ(WEXITSTATUS(statut), 0)
        << "1 said replaceable, 2 replaced, 4 changed, 8 a writable file not replaced; 10-12 the "
           "child could not be set up";
}

namespace {

mode_t droits(const char* nom) {
    // Starts at zero, so a stat that fails records the failure and then gives 0. The mask at the
    // return drops the file type and keeps the permission bits, which can then be compared with
    // values such as 0600.
    struct stat etat {};
    EXPECT_EQ(::stat(nom, &etat), 0) << nom;
    return etat.st_mode & 07777;
}

// Restores the umask the test changed.
class Umask {
  public:
    // umask returns the mask it replaces, so a single call both sets the new one and saves the
    // old.
    explicit Umask(mode_t masque) : avant_(::umask(masque)) {}
    // The mask belongs to the whole process. Restoring it in the destructor covers the early
    // return of a failed ASSERT as well.
    ~Umask() { ::umask(avant_); }

  private:
    mode_t avant_;
};

} // namespace

// Every file and folder the program makes is its owner's only, whatever the umask; a file
// written again or replaced keeps its own rights.
TEST_F(Fichiers, WhatIsMadeIsItsOwnersOnlyWhatIsReplacedKeepsItsRights) {
    // 0 would let wide rights through and 0277 takes away the owner's own write: 0700 & ~0277 is
    // 0500 and 0600 & ~0277 is 0400. The expected 0700 and 0600 therefore cannot come from the
    // creation mode alone.
    for (mode_t masque : {mode_t{0}, mode_t{022}, mode_t{077}, mode_t{0277}}) {
        SCOPED_TRACE(masque);
        fs::remove_all("d");
        ASSERT_TRUE(cree_dossier("d"));
        // Lives until the end of the pass, so the removal at the start of the next one runs under
        // the ordinary mask.
        Umask umask(masque);
        ASSERT_TRUE(cree_dossier("d\\sauvegardes"));
        EXPECT_EQ(droits("d/sauvegardes"), 0700u);
        ASSERT_TRUE(ecrit("d\\nouveau.cpt", "wb", "x"));
        EXPECT_EQ(droits("d/nouveau.cpt"), 0600u);
        ASSERT_TRUE(ecrit("d\\imprimante.prn", "ab", "x"));
        EXPECT_EQ(droits("d/imprimante.prn"), 0600u);
        ASSERT_TRUE(remplace_fichier("d\\fichier", "x", 1));
        EXPECT_EQ(droits("d/fichier"), 0600u);
        // A bare descriptor, negative on failure, which the caller has to close.
        const int verrou = ouvre_pour_verrou("d\\ABC.lck");
        ASSERT_GE(verrou, 0);
        ::close(verrou);
        EXPECT_EQ(droits("d/ABC.lck"), 0600u);
        // A temporary file left by an earlier run does not give its rights to a new file.
        ASSERT_TRUE(ecrit("d\\code.gec.tmp", "wb", "vieux"));
        // Rights wider than a new file may have. If the replacement reused this leftover, the
        // rename would carry 0666 over to code.gec.
        ASSERT_EQ(::chmod("d/code.gec.tmp", 0666), 0);
        ASSERT_TRUE(remplace_fichier("d\\code.gec", "x", 1));
        EXPECT_EQ(droits("d/code.gec"), 0600u);

        // Opening an existing file keeps its rights by itself, but a replacement puts a new file
        // under the name and has to carry 0644 over, even under a mask such as 077.
        ASSERT_EQ(::chmod("d/nouveau.cpt", 0644), 0);
        ASSERT_TRUE(ecrit("d\\nouveau.cpt", "ab", "y"));
        ASSERT_TRUE(ecrit("d\\nouveau.cpt", "wb", "z"));
        EXPECT_EQ(droits("d/nouveau.cpt"), 0644u);
        ASSERT_TRUE(remplace_fichier("d\\nouveau.cpt", "w", 1));
        EXPECT_EQ(droits("d/nouveau.cpt"), 0644u);
        EXPECT_EQ(lu("d\\nouveau.cpt"), "w");
    }
}

// A write confined to a folder reaches nothing outside it, by any name or link, and each
// attempt is counted; inside it, every write goes on.
TEST_F(Fichiers, ConfinedWritesReachNothingOutsideTheFolder) {
    fs::create_directories("dedans/sous");
    fs::create_directory("dehors");
    ecrit_fichier("dedans/la", "LA");
    ecrit_fichier("dehors/cible", "CIBLE");
    fs::create_symlink(fs::absolute("dehors/cible"), "dedans/lien");
    fs::create_directory_symlink(fs::absolute("dehors"), "dedans/vers_dehors");
    // Taken before the cases run; each names a file x that does not exist yet.
    const std::string absolu_dehors = fs::absolute("dehors/x").string();
    const std::string absolu_dedans = fs::absolute("dedans/x").string();
    struct Cas {
        const char* quoi;
        // A plain function pointer, which the lambdas below can convert to because they capture
        // nothing.
        bool (*ecrit)(const char* nom);
        std::string nom;
        bool dedans;
    };
    const auto ouvre = [](const char* nom) {
        std::FILE* f = ouvre_fichier(nom, "wb");
        return f != nullptr && ferme_fichier(f);
    };
    // "r+b" opens only what exists and does not empty it, so through the link it would reach the
    // outside file itself.
    const auto complete = [](const char* nom) {
        std::FILE* f = ouvre_fichier(nom, "r+b");
        return f != nullptr && ferme_fichier(f);
    };
    const auto remplace = [](const char* nom) { return remplace_fichier(nom, "R", 1); };
    const auto cree_le_dossier = [](const char* nom) { return cree_dossier(nom); };
    const auto vers = [](const char* nom) { return renomme_fichier("dedans\\la", nom); };
    const auto depuis = [](const char* nom) { return renomme_fichier(nom, "dedans\\venu"); };
    const auto lie = [](const char* nom) { return lie_fichier("dedans\\la", nom); };
    const auto retire = [](const char* nom) { return supprime_fichier(nom); };
    const auto verrou = [](const char* nom) {
        const int d = ouvre_pour_verrou(nom);
        return d >= 0 && ::close(d) == 0;
    };
    // What counts is where a name leads, not how it begins: `dedans\..\x` starts with the folder
    // and is outside, while an absolute name into it is inside. A rename is refused if either end
    // is outside.
    const Cas cas[] = {
        {"a new file inside", ouvre, "dedans\\nouveau", true},
        {"a file below", remplace, "dedans\\sous\\x", true},
        {"an absolute name inside", ouvre, absolu_dedans, true},
        {"a folder inside", cree_le_dossier, "dedans\\fait", true},
        {"the folder above", ouvre, "dedans\\..\\x", false},
        {"an absolute name outside", remplace, absolu_dehors, false},
        {"through a link to a file outside", complete, "dedans\\lien", false},
        {"through a link to a folder outside", remplace, "dedans\\vers_dehors\\x", false},
        {"a missing folder outside", ouvre, "nulle\\part\\x", false},
        {"a folder outside", cree_le_dossier, "dehors\\fait", false},
        {"renamed to outside", vers, "dehors\\la", false},
        {"renamed from outside", depuis, "dehors\\cible", false},
        {"linked outside", lie, "dehors\\lie", false},
        {"removed outside", retire, "dehors\\cible", false},
        {"a lock file outside", verrou, "dehors\\verrou", false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        // Set again for each case because this also restarts the count, so that each outside
        // attempt gives exactly 1.
        confine_ecritures("dedans");
        EXPECT_EQ(c.ecrit(c.nom.c_str()), c.dedans);
        EXPECT_EQ(ecritures_hors_dossier(), c.dedans ? 0 : 1);
        EXPECT_EQ(contenu_fichier("dehors/cible"), "CIBLE");
        // A refused rename or link must leave its source in place.
        EXPECT_EQ(contenu_fichier("dedans/la"), "LA");
        EXPECT_FALSE(fs::exists("dehors/x") || fs::exists("x") || fs::exists("dehors/la") ||
                     fs::exists("dehors/lie") || fs::exists("dehors/fait") ||
                     fs::exists("dehors/verrou"));
    }
    confine_ecritures(nullptr);
    EXPECT_TRUE(remplace_fichier("dehors\\x", "R", 1)) << "no longer confined";
    EXPECT_EQ(ecritures_hors_dossier(), 0);
}

// No write goes through a link at the name it writes: a link planted at a temporary name is
// removed and a new file made, a file to replace or to append to that is a link is refused.
// Writes are confined to the folder: not one is even tried outside it, and nothing there
// changes.
TEST_F(Fichiers, NoWriteGoesThroughALinkAtItsName) {
    struct Cas {
        const char* quoi;
        const char* lien;  // made in dedans/, to `cible`
        const char* cible; // relative to dedans/
        bool (*ecrit)();
        bool ecrite;       // whether the write is made
        int erreur;        // errno when it is not
        const char* nom;   // the file written, in dedans/
        const char* apres; // its bytes after, or "-> TARGET" for the link left
    };
    // These take no argument because each case differs by the link planted beforehand, not by the
    // name written.
    const auto remplace = [] { return remplace_fichier("dedans\\ABC.cpt", "NOUVEAU", 7); };
    const auto pointeur = [] { return remplace_fichier("dedans\\fichier", "NOUVEAU", 7); };
    const auto ajoute = [] { return ajoute_au_fichier("dedans\\ABC.rap", "LIGNE", 5); };
    const auto remplacable = [] { return fichier_remplacable("dedans\\ABC.cpt"); };
    // The first three rows plant the link at the temporary name and the write goes through. In the
    // others the link stands at the name itself and must still be there afterwards. The question
    // whether a file is replaceable writes nothing, and its refusal leaves errno at 0.
    const Cas cas[] = {
        {"a dangling link at the temporary name", "ABC.cpt.tmp", "../dehors/vole", remplace, true,
         0, "ABC.cpt", "NOUVEAU"},
        {"the temporary name linked to a file outside", "fichier.tmp", "../dehors/cible", pointeur,
         true, 0, "fichier", "NOUVEAU"},
        {"the temporary name linked to a folder outside", "ABC.cpt.tmp", "../dehors", remplace,
         true, 0, "ABC.cpt", "NOUVEAU"},
        {"the file replaced is a link to a file outside", "ABC.cpt", "../dehors/cible", remplace,
         false, ELOOP, "ABC.cpt", "-> ../dehors/cible"},
        {"the file replaced is a dangling link", "ABC.cpt", "../dehors/vole", remplace, false,
         ELOOP, "ABC.cpt", "-> ../dehors/vole"},
        {"a link is not replaceable", "ABC.cpt", "../dehors/cible", remplacable, false, 0,
         "ABC.cpt", "-> ../dehors/cible"},
        {"the file appended to is a link to a file outside", "ABC.rap", "../dehors/cible", ajoute,
         false, ELOOP, "ABC.rap", "-> ../dehors/cible"},
        {"the file appended to is a dangling link", "ABC.rap", "../dehors/vole", ajoute, false,
         ELOOP, "ABC.rap", "-> ../dehors/vole"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        fs::remove_all("dedans");
        fs::remove_all("dehors");
        fs::create_directories("dedans");
        fs::create_directories("dehors/sous");
        ecrit_fichier("dehors/cible", "CIBLE");
        ecrit_fichier("dehors/sous/x", "X");
        // The target is resolved from the folder that holds the link, so "../dehors" leads from
        // dedans/ to its neighbour.
        fs::create_symlink(c.cible, std::string("dedans/") + c.lien);
        const auto dehors = arbre_de("dehors");

        confine_ecritures("dedans");
        errno = 0;
        EXPECT_EQ(c.ecrit(), c.ecrite);
        if (!c.ecrite) {
            EXPECT_EQ(errno, c.erreur);
        }
        // Zero means the link was noticed before any write was tried, not merely stopped by the
        // confinement.
        EXPECT_EQ(ecritures_hors_dossier(), 0) << "no write tried outside";
        confine_ecritures(nullptr);

        EXPECT_EQ(arbre_de("dehors"), dehors);
        const std::string nom = std::string("dedans/") + c.nom;
        const std::string apres(c.apres);
        // True when the expected text starts with "-> ": rfind from position 0 can only match at
        // the very beginning.
        if (apres.rfind("-> ", 0) == 0) {
            ASSERT_TRUE(fs::is_symlink(nom));
            EXPECT_EQ("-> " + fs::read_symlink(nom).string(), apres);
        } else {
            EXPECT_FALSE(fs::is_symlink(nom));
            EXPECT_EQ(contenu_fichier(nom), apres);
        }
        // Both questions are needed, because exists follows links and answers false for a dangling
        // one.
        EXPECT_FALSE(fs::is_symlink(nom + ".tmp") || fs::exists(nom + ".tmp"));
    }
}

// What a stopped write left at a temporary name goes, a link itself and never what it points
// to; a folder stays.
TEST_F(Fichiers, ALeftoverGoesALinkItselfNeverWhatItPointsTo) {
    struct Cas {
        const char* quoi;
        void (*pose)();
        bool retire;
    };
    // The result says whether the name is free afterwards, so nothing there counts as success. The
    // folder is the one case that stays and gives false.
    const Cas cas[] = {
        {"nothing there", [] {}, true},
        {"a file", [] { ecrit_fichier("dedans/ABC.cpt.tmp", "partiel"); }, true},
        {"a dangling link", [] { fs::create_symlink("../dehors/vole", "dedans/ABC.cpt.tmp"); },
         true},
        {"a link to a file outside",
         [] { fs::create_symlink("../dehors/cible", "dedans/ABC.cpt.tmp"); }, true},
        {"a link to a folder outside",
         [] { fs::create_directory_symlink("../dehors", "dedans/ABC.cpt.tmp"); }, true},
        {"a folder", [] { fs::create_directories("dedans/ABC.cpt.tmp/x"); }, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        fs::remove_all("dedans");
        fs::remove_all("dehors");
        fs::create_directories("dedans");
        fs::create_directories("dehors");
        ecrit_fichier("dehors/cible", "CIBLE");
        c.pose();
        const auto dehors = arbre_de("dehors");
        confine_ecritures("dedans");
        EXPECT_EQ(retire_restant("dedans\\ABC.cpt.tmp"), c.retire);
        EXPECT_EQ(ecritures_hors_dossier(), 0);
        confine_ecritures(nullptr);
        // symlink_status looks at the link itself. A plain exists would call a dangling link
        // absent and hide that it was left.
        EXPECT_EQ(fs::exists(fs::symlink_status("dedans/ABC.cpt.tmp")), !c.retire);
        EXPECT_EQ(arbre_de("dehors"), dehors);
    }
}

// A file read back is refused by its size before a byte of it is read: one byte over the bound
// is too large, a sparse file of 5 GB is refused at once, and a pipe is never waited on.
TEST_F(Fichiers, AFileReadBackIsRefusedByItsSizeBeforeItIsRead) {
    fs::create_directory("compte");
    ecrit_fichier("compte/ABC.rap", "F 1\r\nF 2\r\n");
    const int gros = ::open("compte/GROS.aut", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(gros, 0);
    // 5LL << 30 is 5368709120, too large for 32 bits, hence the LL. The file gets this length
    // without its bytes being written.
    ASSERT_EQ(::ftruncate(gros, 5LL << 30), 0) << "a sparse file of 5 GB";
    ::close(gros);
    // Opening a pipe for reading normally waits for a writer, and there is none here: a plain open
    // would hang the test.
    ASSERT_EQ(::mkfifo("compte/tube", 0600), 0);
    struct Cas {
        const char* nom;
        std::size_t borne;
        int erreur; // 0: read
    };
    // The text is 10 bytes, two lines of 5 with their \r\n, so a bound of 10 reads it and 9 is
    // already too small.
    const Cas cas[] = {
        {"compte\\ABC.rap", 10, 0},
        {"compte\\ABC.rap", 9, EFBIG},
        {"compte\\GROS.aut", 1u << 30, EFBIG},
        {"compte\\tube", 1u << 20, EINVAL},
        {"compte", 1u << 20, EISDIR},
        {"compte\\absent", 1u << 20, ENOENT},
    };
    // Restarts the count, so that the 0 expected at the end concerns the reads alone.
    simule_panne_ecriture(0, false);
    for (const Cas& c : cas) {
        SCOPED_TRACE(testing::Message() << c.nom << " within " << c.borne);
        std::string octets = "ancien";
        errno = 0;
        EXPECT_EQ(lit_fichier(c.nom, octets, c.borne), c.erreur == 0);
        // On success errno must still be the 0 set above, so the reading may not leave a stray
        // error behind.
        EXPECT_EQ(errno, c.erreur);
        // A refusal empties the string, so a caller that ignores the result does not go on with
        // the old content.
        EXPECT_EQ(octets, c.erreur == 0 ? "F 1\r\nF 2\r\n" : "");
        errno = 0;
        std::FILE* f = ouvre_en_lecture(c.nom, c.borne);
        EXPECT_EQ(f != nullptr, c.erreur == 0);
        EXPECT_EQ(errno, c.erreur);
        if (f != nullptr) {
            // The size check must leave the stream at its start: the first byte read is the first
            // of the file.
            EXPECT_EQ(std::fgetc(f), 'F');
            std::fclose(f);
        }
    }
    EXPECT_EQ(points_ecriture(), 0) << "reading passes no write point";
}
