// The codes file: its exact bytes, record reading, the count, and lookup in the file.
#include "code.h"

#include "fichiers.h"
#include "test_support.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Holds what Enregistre_codes takes: a context with the file name and the number of codes, and the
// table of codes. Both start zeroed, so a test fills only the rows it needs.
class CodesFichier : public DossierTemporaire {
  protected:
    void SetUp() override {
        DossierTemporaire::SetUp();
        std::snprintf(contexte.nom_fich_code, sizeof contexte.nom_fich_code, "code.gec");
    }

    ctxt contexte{};
    // The extra byte in each row is for the terminating zero.
    char table[MAX_CODES][LONG_CODE + 1] = {};
};

TEST_F(CodesFichier, EnregistreTroisCodesEn44Octets) {
    const char* codes[] = {"ABC      ", "LOYER    ", "Z9       "};
    for (int i = 0; i < 3; ++i)
        std::snprintf(table[i], sizeof table[i], "%s", codes[i]);
    contexte.nb_code = 3;
    // The old content is 58 bytes, longer than the 44 to be written, so a write over it that did
    // not cut the file would leave a tail and fail the checks below.
    ecrit_fichier("code.gec", "ancien contenu beaucoup plus long que le nouveau fichier\r\n");

    ASSERT_EQ(Enregistre_codes(&contexte, table), 0);

    EXPECT_EQ(contenu_fichier("code.gec"), "000000003\r\nABC      \r\nLOYER    \r\nZ9       \r\n");
    // Every record is nine characters plus CR LF, 11 bytes. The count line and three codes make 4
    // x 11 = 44.
    EXPECT_EQ(contenu_fichier("code.gec").size(), 44u);
    EXPECT_FALSE(fichier_existe("code.gec.tmp"));
}

TEST_F(CodesFichier, EnregistreAuPlus500Codes) {
    for (auto& code : table)
        std::snprintf(code, sizeof code, "X        ");
    // The context claims 507 codes but the table has 500 rows. Both the count line and the records
    // must stop at 500, or the save would read past the table.
    contexte.nb_code = MAX_CODES + 7;

    ASSERT_EQ(Enregistre_codes(&contexte, table), 0);

    const std::string octets = contenu_fichier("code.gec");
    EXPECT_EQ(octets.substr(0, 11), "000000500\r\n");
    EXPECT_EQ(octets.size(), 11u * 501);
}

// A save that fails returns -1 and must leave what stands under the real name untouched, whichever
// step fails.
TEST_F(CodesFichier, EcritureImpossibleGardeLAncienFichier) {
    const std::string ancien = octets_codes({"AA", "BB"});
    std::snprintf(table[0], sizeof table[0], "NOUVEAU  ");
    contexte.nb_code = 1;

    // The temporary file cannot be made.
    ecrit_fichier("code.gec", ancien);
    simule_fichier_protege("code.gec.tmp");
    EXPECT_EQ(Enregistre_codes(&contexte, table), -1);
    EXPECT_EQ(contenu_fichier("code.gec"), ancien);
    // The simulated failure is lifted so that the second case gets as far as replacing the old
    // name.
    simule_fichier_protege(nullptr);

    // The temporary is complete but cannot replace the old name (a folder stands there).
    std::filesystem::remove("code.gec");
    std::filesystem::create_directory("code.gec");
    EXPECT_EQ(Enregistre_codes(&contexte, table), -1);
    EXPECT_TRUE(std::filesystem::is_directory("code.gec"));
    // After a failed replacement the temporary file must be removed too, not only after a success.
    EXPECT_FALSE(fichier_existe("code.gec.tmp"));
}

TEST_F(CodesFichier, LectureDesEnregistrements) {
    ecrit_fichier("code.gec", octets_codes({"AA", "BB", "CC"}));
    char code[LONG_CODE + 1];

    // Record 0 is the count line, so the codes are numbered from 1.
    Lecture_code("code.gec", 0, code);
    EXPECT_STREQ(code, "000000003");
    Lecture_code("code.gec", 1, code);
    EXPECT_STREQ(code, "AA       ");
    Lecture_code("code.gec", 3, code);
    EXPECT_STREQ(code, "CC       ");
    // A record past the end gives an empty string, exactly as a missing file does; the caller
    // cannot tell the two apart.
    Lecture_code("code.gec", 4, code);
    EXPECT_STREQ(code, "");
    Lecture_code("absent.gec", 0, code);
    EXPECT_STREQ(code, "");

    // A short line stops at its line feed.
    ecrit_fichier("court.gec", "12\r\nAB");
    Lecture_code("court.gec", 0, code);
    // The CR and the line feed stay in the result, and "AB" after them is not read.
    EXPECT_STREQ(code, "12\r\n");
}

// All the records in one read, each as Lecture_code reads it alone.
TEST_F(CodesFichier, LectureDeTousLesCodes) {
    // A line feed inside a record, a zero byte, a last record cut short.
    const std::string zero("QR\0ST    \r\n", 11);
    // The odd records keep the 11-byte width: "AB\nCDEFGH\r\n" is 2 + 1 + 6 + 2. The record with
    // the zero byte is built with an explicit length, as a plain C string would end at that byte.
    const std::string fichiers[] = {
        octets_codes({"AA", "BB", "CC"}),
        "000000004\r\nAB\nCDEFGH\r\n" + zero + "ABCDEFGHI\r\nUV",
        "",
    };
    for (const std::string& octets : fichiers) {
        ecrit_fichier("code.gec", octets);
        // Six is more than any of these files holds: the result still has six entries, with empty
        // strings for the missing records.
        const std::vector<std::string> codes = Lecture_codes("code.gec", 6);
        ASSERT_EQ(codes.size(), 6u);
        for (int k = 1; k <= 6; ++k) {
            char code[LONG_CODE + 1];
            Lecture_code("code.gec", k, code);
            // Entry k - 1 holds record k. The comparison is with a C string, so the record
            // "QR\0ST" must come back as just "QR".
            EXPECT_EQ(codes[static_cast<std::size_t>(k - 1)], code) << "record " << k;
        }
    }
    EXPECT_EQ(Lecture_codes("absent.gec", 2), std::vector<std::string>(2));
    EXPECT_TRUE(Lecture_codes("code.gec", 0).empty());
}

TEST_F(CodesFichier, NombreDeCodes) {
    // The two counts differ only when the count line is unusable or the file is missing: -1 from
    // one, 0 from the other.
    struct Cas {
        const char* nom;
        std::string octets;
        int lu;     // Lecture_nombre_codes
        int nombre; // Nombre_codes
    };
    // Both counts are limited by the records present: a count line of 5 with two codes gives 2. A
    // last code without CR LF still counts, although the file is then 31 bytes, not a multiple of
    // 11.
    const std::vector<Cas> cas = {
        {"trois codes", octets_codes({"AA", "BB", "CC"}), 3, 3},
        {"aucun code", "000000000\r\n", 0, 0},
        {"fichier vide", "", -1, 0},
        {"pas un nombre", "abcdefghi\r\nAA       \r\n", -1, 0},
        {"negatif", "-00000001\r\nAA       \r\n", -1, 0},
        {"blancs devant", "        2\r\nAA       \r\nBB       \r\n", 2, 2},
        {"dernier sans fin de ligne", "000000002\r\nAA       \r\nBB       ", 2, 2},
        {"moins de codes que le compte", "000000005\r\nAA       \r\nBB       \r\n", 2, 2},
        {"plus de 500", octets_codes(codes_numerotes(600)), 500, 500},
    };
    for (const Cas& c : cas) {
        ecrit_fichier("code.gec", c.octets);
        EXPECT_EQ(Lecture_nombre_codes("code.gec"), c.lu) << c.nom;
        EXPECT_EQ(Nombre_codes("code.gec"), c.nombre) << c.nom;
    }
    EXPECT_EQ(Lecture_nombre_codes("absent.gec"), -1);
    EXPECT_EQ(Nombre_codes("absent.gec"), 0);
}

TEST_F(CodesFichier, CodeBonCherche) {
    const std::vector<std::string> codes = {"ABC", "ALIM", "E\x82T\x82", "LOYER", "ZZZ"};
    ecrit_fichier("code.gec", octets_codes(codes));
    struct Cas {
        const char* tape;
        int attendu;
    };
    // The misses fall before the first code, between two codes and after the last one, with a
    // blank code and a byte above 127 as well.
    const Cas cas[] = {
        {"abc      ", 0},     {"ALIM     ", 0},  {"e\x82t\x82     ", 0}, {"Loyer    ", 0},
        {"zzz      ", 0},     {"AAA      ", -1}, {"         ", -1},      {"ZZZZ     ", -1},
        {"\xff        ", -1}, {"B        ", -1},
    };
    for (const Cas& c : cas) {
        // Code_bon writes into its argument, so each case needs its own writable copy.
        char code[LONG_CODE + 1];
        std::snprintf(code, sizeof code, "%s", c.tape);
        EXPECT_EQ(Code_bon("code.gec", 5, code), c.attendu) << c.tape;
    }
    char code[LONG_CODE + 1] = "abc      ";
    Code_bon("code.gec", 5, code);
    EXPECT_STREQ(code, "ABC      ");
    std::snprintf(code, sizeof code, "%s", "zzz      ");
    EXPECT_EQ(Code_bon("absent.gec", 5, code), -1);
    // The typed code is put in upper case even when the file is missing and nothing can be found.
    EXPECT_STREQ(code, "ZZZ      ");
}

// A code typed is compared with the codes in upper case, accented letters too, accents kept;
// a code found is given as stored, even written in lower case by an older table.
TEST_F(CodesFichier, CodeBonSansCasseAvecAccents) {
    // These codes are not in byte order: \x82 is greater than 'L', yet \x82PARGNE stands before
    // LOYER. A binary search on raw bytes would go right of LOYER and miss it.
    ecrit_fichier("code.gec", octets_codes({"AB", "\x82PARGNE", "LOYER", "\x90NERGIE", "ZZ"}));
    // \x90 is the capital of \x82, so either one typed finds the code, and the buffer then
    // receives the stored bytes: \x90pargne becomes \x82PARGNE. Without the accent there is no
    // match.
    const struct {
        const char* tape;
        int attendu;
        const char* donne;
    } cas[] = {
        {"\x82nergie  ", 0, "\x90NERGIE  "}, {"\x90nergie  ", 0, "\x90NERGIE  "},
        {"\x90NERGIE  ", 0, "\x90NERGIE  "}, {"energie  ", -1, "ENERGIE  "},
        {"\x90pargne  ", 0, "\x82PARGNE  "}, {"\x82pargne  ", 0, "\x82PARGNE  "},
        {"epargne  ", -1, "EPARGNE  "},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.tape);
        char code[LONG_CODE + 1];
        std::snprintf(code, sizeof code, "%s", c.tape);
        EXPECT_EQ(Code_bon("code.gec", 5, code), c.attendu);
        EXPECT_STREQ(code, c.donne);
    }
}

TEST_F(CodesFichier, CodeBonSur500Codes) {
    const std::vector<std::string> codes = codes_numerotes(MAX_CODES);
    ecrit_fichier("code.gec", octets_codes(codes));
    // Both ends, their neighbours and the middle, where a wrong search bound would show.
    for (int i : {0, 1, 249, 498, 499}) {
        char code[LONG_CODE + 1];
        std::snprintf(code, sizeof code, "%-9.9s", codes[i].c_str());
        EXPECT_EQ(Code_bon("code.gec", MAX_CODES, code), 0) << codes[i];
    }
    char code[LONG_CODE + 1] = "C1500    ";
    // The count passed, 9999, is far beyond the 500 records in the file; the search must still end
    // with a miss.
    EXPECT_EQ(Code_bon("code.gec", 9999, code), -1);
}

TEST(Codes, Ordre) {
    struct Cas {
        const char* a;
        const char* b;
        int attendu;
    };
    // The results are exactly -1, 0 or 1, not just a sign. Bytes compare as unsigned: \x82 comes
    // after 'Z', whereas as a signed char it would be negative and come first.
    const Cas cas[] = {
        {"AB       ", "AB       ", 0},  {"A        ", "AB       ", -1},
        {"AB       ", "A        ", 1},  {"ZZ       ", "\x82       ", -1},
        {"1        ", "A        ", -1}, {"", "A        ", -1},
    };
    for (const Cas& c : cas) {
        char a[LONG_CODE + 1];
        char b[LONG_CODE + 1];
        std::snprintf(a, sizeof a, "%s", c.a);
        std::snprintf(b, sizeof b, "%s", c.b);
        EXPECT_EQ(fct_comparaison(a, b), c.attendu) << c.a << " / " << c.b;
    }
}

TEST(Codes, NormaliseCode) {
    struct Cas {
        const char* tape;
        // Number of characters typed; the rest of the nine is filled with blanks.
        int longueur;
        const char* attendu;
    };
    const Cas cas[] = {
        {"abc", 3, "ABC      "},
        {"e\x82z", 3, "E\x90Z      "},
        {"123456789", 9, "123456789"},
        {"\x87\x81\x84\x86\x91\x94\xa4", 7, "\x80\x9a\x8e\x8f\x92\x99\xa5  "},
        {"\x8a\x85\x88", 3, "\x8a\x85\x88      "}, // no upper case in the code page
        {"a b", 3, "A B      "},
        {"", 0, "         "},
    };
    for (const Cas& c : cas) {
        char code[LONG_CODE + 1];
        std::snprintf(code, sizeof code, "%s", c.tape);
        // The code is rewritten in place, so the buffer must hold nine characters and the zero
        // however short the text: a length of 0 still gives nine blanks.
        normalise_code(code, c.longueur);
        EXPECT_STREQ(code, c.attendu) << c.tape;
    }
}

} // namespace
