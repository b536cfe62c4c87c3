// The account file, byte by byte: where the header and each entry lie, what a read leaves
// alone, and how every failure is reported.
#include "fct_base.h"

#include "fichiers.h"
#include "test_support.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const COMPTE = "ABC.cpt";

// Every byte of the record set to 0x5a, to see which bytes a call leaves alone.
template <class T> void remplit(T& objet) {
    std::memset(static_cast<void*>(&objet), 0x5a, sizeof objet);
}

// The size is a parameter, not taken from the type, because a ctxt is compared sometimes on its 93
// stored bytes and sometimes whole. Zero bytes inside are kept.
std::string octets_de(const void* donnees, std::size_t taille) {
    return std::string(static_cast<const char*>(donnees), taille);
}

// The 4 little-endian bytes of a 32-bit value.
std::string le32(std::uint32_t v) {
    return {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff),
            static_cast<char>((v >> 16) & 0xff), static_cast<char>((v >> 24) & 0xff)};
}
std::string le16(std::uint16_t v) {
    return {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff)};
}

// The values are chosen to show their place in the file. The number's 12 characters and final zero
// fill its 13 bytes exactly, 0x0203 has two different bytes that reveal their order, and one
// balance is negative, the other too large for 16 bits.
ctxt contexte_exemple() {
    ctxt c{};
    std::snprintf(c.numero_compte, sizeof c.numero_compte, "%s", "0123456789AB");
    c.date_creation = TDate(2, 1, 1994);
    // That is 515, whatever number of entries a file really has. Tests of Lecture_entete() and
    // Ecriture_entete(), which look at the whole account, set their own count.
    c.suivant = 0x0203;
    c.rang_max = 0;
    c.solde_banque = TMontant(-12, -34);
    c.solde_reel = TMontant(70000, 5);
    c.solde_banque_init = TMontant(1, 0);
    c.solde_reel_init = TMontant(2, 0);
    c.date_sys = TDate(5, 3, 1994);
    c.num_chq = 4711;
    c.date_utilisation = TDate(22, 12, 2026);
    c.nb_op_auto = 3;
    std::memset(c.Supplement, 'S', sizeof c.Supplement);
    // From here on the fields lie past byte 93 and are never stored in the account file; a read of
    // the header must leave them alone.
    c.nb_code = 42;
    c.again = 2;
    std::snprintf(c.nom_fichier, sizeof c.nom_fichier, "%s", COMPTE);
    std::snprintf(c.nom_fich_code, sizeof c.nom_fich_code, "%s", "code.gec");
    std::snprintf(c.Nom_auto, sizeof c.Nom_auto, "%s", "ABC.aut");
    return c;
}

// An unmarked cheque. Day and label vary so that entries can be told apart, and the other fields
// stay fixed.
Fiche fiche_exemple(int jour, const char* libelle) {
    Fiche f{};
    f.Date_Op = TDate(static_cast<unsigned>(jour), 3, 1994);
    f.mode_paiement.numero_chq = 1234;
    f.mode_paiement.type = TYPE_CHEQUE;
    std::snprintf(f.libelle, sizeof f.libelle, "%s", libelle);
    f.montant = TMontant(-1234, -50);
    std::snprintf(f.code, sizeof f.code, "%s", "ALIM     ");
    f.Date_Marquage = TDate(1, 1, 1970);
    return f;
}

// Ecriture_entete() takes its file from nom_fichier in the context, not from a parameter, so a
// missing file has to be named there.
ctxt contexte_sur_absent() {
    ctxt c = contexte_exemple();
    std::snprintf(c.nom_fichier, sizeof c.nom_fichier, "%s", "absent.cpt");
    return c;
}

// An account file: the header of contexte_exemple() then `nombre` entries.
std::string cree_compte(int nombre) {
    const ctxt c = contexte_exemple();
    std::string octets = octets_de(&c, 93);
    for (int i = 1; i <= nombre; ++i) {
        const Fiche f = fiche_exemple(i, ("ENTREE " + std::to_string(i)).c_str());
        octets += octets_de(&f, sizeof f);
    }
    ecrit_fichier(COMPTE, octets);
    return octets;
}

class FichierCompte : public DossierTemporaire {
  protected:
    void SetUp() override {
        DossierTemporaire::SetUp();
        textattr(ATTR_NORMAL);
        gotoxy(1, 17);
    }
};

TEST_F(FichierCompte, HeaderAndEntriesLieWhereTheLayoutPutsThem) {
    // The file has to exist beforehand: Ecriture_ligne() does not create one.
    ecrit_fichier(COMPTE, "");
    const ctxt c = contexte_exemple();
    ASSERT_EQ(Ecriture_ligne(COMPTE, 0, c), 0);
    const std::string entete = contenu_fichier(COMPTE);
    ASSERT_EQ(entete.size(), 93u);
    // The length of 13 is given because the text contains its final zero, which a plain C string
    // would drop.
    EXPECT_EQ(entete.substr(0, 13), std::string("0123456789AB\0", 13));
    EXPECT_EQ(entete.substr(13, 4), le32(TDate(2, 1, 1994).Julian()));
    EXPECT_EQ(entete.substr(17, 2), le16(0x0203));
    // An amount takes 7 bytes: francs on 4, centimes on 2, then a byte of 1. For -12.34 both parts
    // are negative: -12 is FFFFFFF4 and -34 is FFDE.
    EXPECT_EQ(entete.substr(21, 7), le32(0xfffffff4) + le16(0xffde) + "\x01");
    EXPECT_EQ(entete.substr(28, 4), le32(70000));
    EXPECT_EQ(entete.substr(49, 4), le32(TDate(5, 3, 1994).Julian()));
    EXPECT_EQ(entete.substr(53, 4), le32(4711));
    EXPECT_EQ(entete.substr(61, 2), le16(3));
    EXPECT_EQ(entete.substr(63, 30), std::string(30, 'S'));

    const Fiche premiere = fiche_exemple(5, "RESTAURANT");
    ASSERT_EQ(Ecriture_ligne(COMPTE, 1, premiere), 0);
    const std::string un = contenu_fichier(COMPTE);
    ASSERT_EQ(un.size(), 153u);
    EXPECT_EQ(un.substr(0, 93), entete);
    // Within an entry: date at 0, cheque number at 4, type at 8, label at 9, amount at 39, code at
    // 46, marking date at 56, and 60 bytes in all with no padding between them.
    const std::string fiche = un.substr(93);
    EXPECT_EQ(fiche.substr(0, 4), le32(TDate(5, 3, 1994).Julian()));
    EXPECT_EQ(fiche.substr(4, 5), le32(1234) + "\x80");
    EXPECT_EQ(fiche.substr(9, 11), std::string("RESTAURANT\0", 11));
    EXPECT_EQ(fiche.substr(39, 7), le32(static_cast<std::uint32_t>(-1234)) + le16(0xffce) + "\x01");
    EXPECT_EQ(fiche.substr(46, 10), std::string("ALIM     \0", 10));
    // 2440588 is the Julian day number of 1 January 1970, the marking date fiche_exemple() gives.
    EXPECT_EQ(fiche.substr(56, 4), le32(2440588));

    const Fiche deuxieme = fiche_exemple(9, "LOYER");
    ASSERT_EQ(Ecriture_ligne(COMPTE, 2, deuxieme), 0);
    const std::string deux = contenu_fichier(COMPTE);
    ASSERT_EQ(deux.size(), 213u);
    // The second entry is added at byte 153, and what was there before must be unchanged: a write
    // goes to one place and does not truncate the file.
    EXPECT_EQ(deux.substr(0, 153), un);
    EXPECT_EQ(deux.substr(153), octets_de(&deuxieme, sizeof deuxieme));
}

// The whole header is rewritten with other values while three entries follow it. Opening the file
// in a way that empties it would lose them, and the size comparison would show it.
TEST_F(FichierCompte, WritingTheHeaderChangesBytes0To92Only) {
    const std::string avant = cree_compte(3);
    ctxt autre = contexte_exemple();
    std::snprintf(autre.numero_compte, sizeof autre.numero_compte, "%s", "999");
    autre.solde_reel = TMontant(5, 0);
    autre.suivant = 4;
    ASSERT_EQ(Ecriture_ligne(COMPTE, 0, autre), 0);
    const std::string apres = contenu_fichier(COMPTE);
    ASSERT_EQ(apres.size(), avant.size());
    EXPECT_EQ(apres.substr(0, 93), octets_de(&autre, 93));
    EXPECT_EQ(apres.substr(93), avant.substr(93));
}

// The name of the account's own file is among the fields past byte 93. A read that filled the
// whole structure would replace it with bytes of the first entry; the ten entries make sure there
// are bytes there to be taken.
TEST_F(FichierCompte, ReadingTheHeaderLeavesTheInMemoryFieldsAlone) {
    cree_compte(10);
    ctxt c{};
    remplit(c);
    ASSERT_EQ(Lecture_ligne(COMPTE, 0, c), 0);
    const ctxt attendu = contexte_exemple();
    EXPECT_EQ(octets_de(&c, 93), octets_de(&attendu, 93));
    EXPECT_EQ(octets_de(&c, sizeof c).substr(93), std::string(sizeof c - 93, '\x5a'));
}

TEST_F(FichierCompte, EntriesReadBackAsWritten) {
    const std::string octets = cree_compte(3);
    Fiche f{};
    ASSERT_EQ(Lecture_ligne(COMPTE, 2, f), 0);
    // Entry 2 starts at 93 + 60 = 153 and entry 3 at 213.
    EXPECT_EQ(octets_de(&f, sizeof f), octets.substr(153, 60));
    Fiche g{};
    EXPECT_TRUE(Lecture_ligne_entiere(COMPTE, 3, g));
    EXPECT_EQ(octets_de(&g, sizeof g), octets.substr(213, 60));
    EXPECT_EQ(console.ligne_nette(17), "");
}

TEST_F(FichierCompte, AnEntryPastTheEndIsLeftAsItWasOrPartlyRead) {
    const std::string octets = cree_compte(2);
    // The second entry is cut after 20 of its bytes.
    ecrit_fichier(COMPTE, octets.substr(0, 153 + 20));
    // Lecture_ligne() returns 0 here although it got nothing or a part, so its result cannot tell
    // a caller that an entry is complete. Lecture_ligne_entiere() can, and must be used where that
    // matters.
    Fiche f{};
    remplit(f);
    EXPECT_EQ(Lecture_ligne(COMPTE, 3, f), 0);
    EXPECT_EQ(octets_de(&f, sizeof f), std::string(60, '\x5a'));
    EXPECT_FALSE(Lecture_ligne_entiere(COMPTE, 3, f));

    EXPECT_EQ(Lecture_ligne(COMPTE, 2, f), 0);
    // The 20 bytes that exist are copied and the other 40 keep the filler, so a record partly read
    // mixes new and old values. This also shows that the earlier refused reads left the record
    // untouched.
    EXPECT_EQ(octets_de(&f, sizeof f), octets.substr(153, 20) + std::string(40, '\x5a'));
    EXPECT_FALSE(Lecture_ligne_entiere(COMPTE, 2, f));
    EXPECT_TRUE(Lecture_ligne_entiere(COMPTE, 1, f));
    EXPECT_EQ(console.ligne_nette(17), "");
}

TEST_F(FichierCompte, AMissingFileIsReadSilentlyAndNeverCreated) {
    Fiche f{};
    remplit(f);
    ctxt c{};
    remplit(c);
    EXPECT_EQ(Lecture_ligne("absent.cpt", 1, f), -1);
    EXPECT_FALSE(Lecture_ligne_entiere("absent.cpt", 1, f));
    EXPECT_EQ(Lecture_ligne("absent.cpt", 0, c), -1);
    EXPECT_EQ(octets_de(&f, sizeof f), std::string(sizeof f, '\x5a'));
    EXPECT_EQ(octets_de(&c, sizeof c), std::string(sizeof c, '\x5a'));
    EXPECT_EQ(console.ligne_nette(17), "");

    EXPECT_EQ(Ecriture_ligne("absent.cpt", 1, f), -1);
    EXPECT_EQ(console.ligne_nette(17), "Erreur ouverture fichier");
    EXPECT_EQ(console.curseur_x(), 1);
    EXPECT_EQ(console.curseur_y(), 18);
    EXPECT_EQ(Ecriture_ligne("absent.cpt", 0, c), -1);
    EXPECT_EQ(console.ligne_nette(18), "Erreur ouverture fichier");
    EXPECT_FALSE(fichier_existe("absent.cpt"));
}

// A file is taken as an account only when it holds its whole header and the entries its
// count names; anything else is refused and leaves the context as it was.
TEST_F(FichierCompte, OnlyAWholeAccountGivesItsHeader) {
    struct Cas {
        const char* quoi;
        int taille;  // bytes of the file
        int suivant; // stored count, when the file holds the count's bytes
        int resultat;
    };
    // A count n needs n to be at least 1 and the file to hold 93 + 60 * (n - 1) bytes. With 3 that
    // is 213 bytes: 212 are refused, 213 and 220 accepted. With 2 the 93 bytes of a bare header
    // are not enough.
    const Cas cas[] = {
        {"empty file", 0, 0, -2},
        {"10 bytes", 10, 0, -2},
        {"header cut by one byte", 92, 1, -2},
        {"new account", 93, 1, 0},
        {"count 0", 93, 0, -2},
        {"count -1", 93, -1, -2},
        {"count past the end", 93, 2, -2},
        {"last entry cut short", 93 + 2 * 60 - 1, 3, -2},
        {"two whole entries", 93 + 2 * 60, 3, 0},
        {"bytes past the last entry", 93 + 2 * 60 + 7, 3, 0},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.quoi);
        ctxt stocke = contexte_exemple();
        stocke.suivant = static_cast<std::int16_t>(k.suivant);
        std::string octets = octets_de(&stocke, 93);
        // Cuts the header when the size is below 93 and pads with filler above it. The entries'
        // content plays no part in the result.
        octets.resize(static_cast<std::size_t>(k.taille), 'E');
        ecrit_fichier(COMPTE, octets);

        ctxt c{};
        remplit(c);
        EXPECT_EQ(Lecture_entete(COMPTE, c), k.resultat);
        if (k.resultat == 0) {
            EXPECT_EQ(octets_de(&c, 93), octets_de(&stocke, 93));
            EXPECT_EQ(octets_de(&c, sizeof c).substr(93), std::string(sizeof c - 93, '\x5a'));
        } else {
            // Refused means untouched: a caller can go on using the context it had before the
            // attempt. -2 is for a file that is there but is not a whole account, -1 for one that
            // cannot be opened.
            EXPECT_EQ(octets_de(&c, sizeof c), std::string(sizeof c, '\x5a'));
        }
        EXPECT_EQ(contenu_fichier(COMPTE), octets);
    }
    ctxt c{};
    remplit(c);
    EXPECT_EQ(Lecture_entete("absent.cpt", c), -1);
    EXPECT_EQ(octets_de(&c, sizeof c), std::string(sizeof c, '\x5a'));
    EXPECT_EQ(console.ligne_nette(17), "");
}

// The header goes back only where it changed, and never to a file that is no account.
TEST_F(FichierCompte, TheHeaderIsWrittenBackOnlyWhereItChanged) {
    ctxt c = contexte_exemple();
    // The count must agree with the two entries written below: 3 is the number of the next one.
    c.suivant = 3;
    std::string octets = octets_de(&c, 93);
    for (int i = 1; i <= 2; ++i) {
        const Fiche f = fiche_exemple(i, "ENTREE");
        octets += octets_de(&f, sizeof f);
    }
    ecrit_fichier(COMPTE, octets);

    simule_panne_ecriture(0, false);
    EXPECT_EQ(Ecriture_entete(c), 0);
    EXPECT_EQ(points_ecriture(), 0) << "unchanged: nothing written";
    c.solde_reel = TMontant(7, 0);
    // Changed together with a stored field to show that it does not reach the file: the comparison
    // further down covers the 93 header bytes and the entries after them.
    c.nb_code = 99; // not stored: no difference
    EXPECT_EQ(Ecriture_entete(c), 0);
    EXPECT_GT(points_ecriture(), 0);
    const std::string apres = contenu_fichier(COMPTE);
    EXPECT_EQ(apres.substr(0, 93), octets_de(&c, 93));
    EXPECT_EQ(apres.substr(93), octets.substr(93));
    EXPECT_EQ(console.ligne_nette(17), "");

    // Five bytes cannot hold a header. Writing one over them would make an unrelated or cut file
    // look like an account, so the file must keep its content.
    ecrit_fichier(COMPTE, "court");
    EXPECT_EQ(Ecriture_entete(c), -1);
    EXPECT_EQ(contenu_fichier(COMPTE), "court");
    // The string is split after \x82 because a hexadecimal escape takes all the hexadecimal digits
    // that follow, and the "c" of "crit" is one.
    EXPECT_EQ(console.ligne_nette(17), "Fichier endommag\x82 : en-t\x88te non \x82"
                                       "crit");
    EXPECT_EQ(Ecriture_entete(contexte_sur_absent()), -1);
    EXPECT_EQ(console.ligne_nette(18), "Erreur ouverture fichier");
    EXPECT_FALSE(fichier_existe("absent.cpt"));
}

// A record number of the wrong kind transfers nothing: a message, result 0.
TEST_F(FichierCompte, AWrongRecordNumberTransfersNothing) {
    // The two flags choose the call: entete selects the overload for a ctxt, which accepts number
    // 0 alone, or the one for a Fiche, which needs 1 or more; ecriture selects writing or reading.
    struct Cas {
        const char* appel;
        int numero;
        bool entete;
        bool ecriture;
    };
    const Cas cas[] = {
        {"read entry 0", 0, false, false}, {"read entry -1", -1, false, false},
        {"read header 1", 1, true, false}, {"read header -1", -1, true, false},
        {"write entry 0", 0, false, true}, {"write entry -5", -5, false, true},
        {"write header 1", 1, true, true}, {"write header 2", 2, true, true},
    };
    const std::string octets = cree_compte(2);
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.appel);
        // Both lines are cleared and the cursor put back, since the message and the cursor's final
        // place are checked for each case.
        gotoxy(1, 17);
        clreol();
        gotoxy(1, 18);
        clreol();
        gotoxy(1, 17);
        Fiche f{};
        remplit(f);
        ctxt c{};
        remplit(c);
        int cr;
        if (k.ecriture)
            cr = k.entete ? Ecriture_ligne(COMPTE, k.numero, c)
                          : Ecriture_ligne(COMPTE, k.numero, f);
        else
            cr = k.entete ? Lecture_ligne(COMPTE, k.numero, c) : Lecture_ligne(COMPTE, k.numero, f);
        // The result is 0, as for a successful transfer, so a caller cannot detect this mistake
        // from it; the message is the one sign.
        EXPECT_EQ(cr, 0);
        EXPECT_EQ(console.ligne_nette(17), "Erreur programmation");
        // Writes end the message with a line end, reads do not.
        EXPECT_EQ(console.curseur_y(), k.ecriture ? 18 : 17);
        // The message has 20 characters, which leaves the cursor at column 21 when no line end
        // follows.
        EXPECT_EQ(console.curseur_x(), k.ecriture ? 1 : 21);
        EXPECT_EQ(octets_de(&f, sizeof f), std::string(sizeof f, '\x5a'));
        EXPECT_EQ(octets_de(&c, sizeof c), std::string(sizeof c, '\x5a'));
        EXPECT_EQ(contenu_fichier(COMPTE), octets);
    }
}

// A write that the file refuses, at the open or later, is a failure: -1 and a message.
TEST_F(FichierCompte, AFailedWriteIsReportedAndGivesMinusOne) {
    struct Cas {
        const char* quoi;
        const char* nom;
        bool protege;
        const char* message;
    };
    // The two cases fail at different moments. The protected file is refused when opened;
    // /dev/full opens normally and refuses the data, so the error comes when the bytes are really
    // sent.
    const Cas cas[] = {
        {"read-only file", COMPTE, true, "Erreur ouverture fichier"},
        {"full disk", "/dev/full", false,
         "Erreur \x82"
         "criture fichier"},
    };
    const std::string octets = cree_compte(2);
    const Fiche f = fiche_exemple(5, "RESTAURANT");
    const ctxt c = contexte_exemple();
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.quoi);
        if (k.protege) simule_fichier_protege(k.nom);
        gotoxy(1, 17);
        EXPECT_EQ(Ecriture_ligne(k.nom, 3, f), -1);
        EXPECT_EQ(console.ligne_nette(17), k.message);
        EXPECT_EQ(Ecriture_ligne(k.nom, 0, c), -1);
        EXPECT_EQ(console.ligne_nette(18), k.message);
        EXPECT_EQ(console.curseur_x(), 1);
        EXPECT_EQ(console.curseur_y(), 19);
        EXPECT_EQ(contenu_fichier(COMPTE), octets);
        simule_fichier_protege(nullptr);
        // The first case's message is one character longer than the second's, so its last letter
        // could remain on the line and spoil the next comparison.
        for (int y = 17; y <= 18; ++y) {
            gotoxy(1, y);
            clreol();
        }
    }
}

TEST_F(FichierCompte, AjoutePathPutsTheNameInTheAccountFolder) {
    // A vector of exactly the field's size puts any byte written too far outside the allocation,
    // where a memory checker can report it.
    std::vector<char> nom(LONG_NOM + 1);
    std::snprintf(nom.data(), nom.size(), "%s", "ABC.cpt");
    EXPECT_EQ(Ajoute_Path(nom.data()), 0);
    EXPECT_STREQ(nom.data(), "compte\\ABC.cpt");
}

// The result must fit the 81 bytes of a name field; the buffers here are exactly that size.
TEST_F(FichierCompte, AjoutePathRefusesANameThatWouldNotFit) {
    std::vector<char> nom(LONG_NOM + 1);
    // The prefix "compte\" has 7 characters: a name of 73 gives 80, and the final zero fills the
    // 81st byte. With 74 there is no room for that zero, so the name must be refused and left
    // unchanged.
    const std::string juste(LONG_NOM - 7, 'N');
    std::snprintf(nom.data(), nom.size(), "%s", juste.c_str());
    EXPECT_EQ(Ajoute_Path(nom.data()), 0);
    EXPECT_EQ(std::string(nom.data()), "compte\\" + juste);

    const std::string trop(LONG_NOM - 6, 'N');
    std::snprintf(nom.data(), nom.size(), "%s", trop.c_str());
    EXPECT_EQ(Ajoute_Path(nom.data()), -1);
    EXPECT_EQ(std::string(nom.data()), trop);

    // The longest name the field can hold: the buffer is already full, so even moving the text by
    // one place would overrun it.
    const std::string plein(LONG_NOM, 'N');
    std::snprintf(nom.data(), nom.size(), "%s", plein.c_str());
    EXPECT_EQ(Ajoute_Path(nom.data()), -1);
    EXPECT_EQ(std::string(nom.data()), plein);
}

} // namespace

// The block reader gives every entry as Lecture_ligne_entiere does, walking forward, walking
// backward and jumping, across block boundaries; nothing past the end.
TEST_F(FichierCompte, BlockReaderGivesTheEntriesOfTheOneByOneRead) {
    // Two full blocks and a partial one, so the reader has to load further blocks and to handle a
    // last one that is not full.
    const int nombre = 2 * Lecteur_fiches::FICHES_PAR_BLOC + 7;
    cree_compte(nombre);
    // The one-by-one read is the reference. The entry is compared right after it is obtained,
    // before another call to fiche() could load a different block.
    auto verifie = [&](Lecteur_fiches& lecteur, int i) {
        Fiche attendue{};
        ASSERT_TRUE(Lecture_ligne_entiere(COMPTE, i, attendue)) << i;
        const Fiche* lue = lecteur.fiche(i);
        ASSERT_NE(lue, nullptr) << i;
        EXPECT_EQ(octets_de(lue, sizeof *lue), octets_de(&attendue, sizeof attendue)) << i;
    };
    Lecteur_fiches avant(COMPTE);
    for (int i = 1; i <= nombre; ++i)
        verifie(avant, i);
    EXPECT_EQ(avant.fiche(nombre + 1), nullptr);
    EXPECT_EQ(avant.fiche(0), nullptr);
    // The second argument prepares the reader for a walk backward. The same reader then serves the
    // jumps, so the hint must affect how it loads and not what it gives.
    Lecteur_fiches arriere(COMPTE, true);
    for (int i = nombre; i >= 1; --i)
        verifie(arriere, i);
    for (int i : {5, nombre, 1, Lecteur_fiches::FICHES_PAR_BLOC + 1, 3})
        verifie(arriere, i);
    // A missing file is not reported by the constructor; it shows as a null pointer when an entry
    // is asked for.
    Lecteur_fiches absent("absent.cpt");
    EXPECT_EQ(absent.fiche(1), nullptr);
}

TEST_F(FichierCompte, ALastEntryCutShortIsNotGiven) {
    std::string octets = cree_compte(3);
    // One byte less leaves 59 of the third entry's 60. Where Lecture_ligne() would copy that part,
    // the block reader gives nothing, and the complete entry before it must remain available.
    ecrit_fichier(COMPTE, octets.substr(0, octets.size() - 1));
    Lecteur_fiches lecteur(COMPTE);
    EXPECT_NE(lecteur.fiche(2), nullptr);
    EXPECT_EQ(lecteur.fiche(3), nullptr);
}
