// LISTING driven key by key: the printer device's bytes compared whole, the screen pages read
// in the file area, Esc between entries, and printer faults.
#include "aide.h"
#include "code.h"
#include "console.h"
#include "fct_base.h"
#include "fichiers.h"
#include "part1.h"
#include "test_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iomanip>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The account's name as the program holds it in ctx, with a backslash. ecrit_compte writes the
// same account under DISQUE, with a slash, so these tests depend on the program turning the one
// into the other when it opens the file.
const char NOM[] = "compte\\T.cpt";
const char DISQUE[] = "compte/T.cpt";
// Bytes of ctx that open the account file. The entries follow without a gap, so entry i starts at
// 93 + (i - 1) * sizeof(Fiche), which is how rapport_code_par_code finds them.
constexpr int ENTETE = 93;

constexpr int IMPRIMANTE = 0;
constexpr int ECRAN = 1;
// The order is that of the sort menu: selection presses Right as many times as the enumerator's
// value, so NON_DEBITE is three presses from the first choice. Moving an enumerator makes the
// tests pick another sort.
enum Tri { CHEQUE, CB, CODE, NON_DEBITE };

const std::string COLONNES =
    "No   DATE    TYPE       OBJET                 CREDIT   DEBIT     CODE      MARQ.\r"
    "---- ----- -------- ------------------------- -------- --------- --------- -----\r";
// The literal is cut after each \x82 because a hexadecimal escape takes in every hexadecimal digit
// that follows, and the next letter is an e. The same cuts come back wherever an accented letter
// stands before a to f.
const std::string AUCUNE = "Aucune donn\x82"
                           "e trouv\x82"
                           "e\r";

// The six entries of the small account, as their entry lines are printed.
const std::string L1 =
    "   1 05/03 00004711 LOYER MARS                           -650.00 LOYER          \r";
const std::string L2 =
    "   2 06/03 CB.      RESTAURANT                            -45.50 ALIM      10/03\r";
const std::string L3 =
    "   3 07/03 VIR.     SALAIRE                    2100.00           601       08/03\r";
const std::string L4 =
    "   4 08/03 CB.      SUPERMARCHE                          -123.45 ALIM           \r";
const std::string L5 =
    "   5 09/03 00004712 ANNULE                                  0.00 ANNULE         \r";
const std::string L6 =
    "   6 10/03 PREL.    EDF                                   -80.00 DIVERS         \r";

// tri is given padded to 12 columns, as in "CB.         ", since the reports are compared byte for
// byte. The date is the one SetUp puts in ctx.date_sys, not the day of the run.
std::string titre_tri(const std::string& tri) {
    return "\rTRI SUR " + tri + "\rLE : 10/12/2026\r\r" + COLONNES;
}
const std::string TITRE_TOUS =
    "\rLISTING AVEC TRI SUR TOUS LES CODES COMPTA.\rLE : 10/12/2026\r\r" + COLONNES;

// Both amounts come already laid out, right-aligned in 14 columns, as in "       -650.00". A
// longer one is passed at its full length.
std::string totaux(const std::string& credit, const std::string& debit) {
    return "\rCr\x82"
           "dit : " +
           credit + "\rD\x82" + "bit : " + debit + "\r";
}
// An interval ends with the two balances from ctx, 1234.50 and -56.00 as set in SetUp, where the
// sorted listings end with totaux.
const std::string SOLDES = "\rSolde Banque :        1234.50\rSolde R\x82"
                           "el :         -56.00\r\r\r";

// The scripted console, but the polls between entries see no key unless a test arms one: a
// user who presses keys when the program waits for them.
class Clavier : public ConsoleVirtuelle {
  public:
    // Only the poll `rang` from now (1: the next one) sees the keys left in the script.
    void frappe_au_sondage(int rang) { arme_ = sondages_ + rang; }
    // Polls made since the fixture was built, over all its listings. A test takes the difference
    // of two readings to know how far one listing went.
    int sondages() const { return sondages_; }
    // Every poll is counted, but the script is looked at just on the armed one. With 5 polls done,
    // frappe_au_sondage(3) arms the 8th. Without this, the first poll would swallow a key meant
    // for the question or the pause that comes after the entries.
    bool touche_prete(const Ecran& ecran) override {
        return ++sondages_ == arme_ && ConsoleVirtuelle::touche_prete(ecran);
    }

  private:
    int sondages_ = 0;
    // 0 arms nothing, since the count is already 1 at the first poll.
    int arme_ = 0;
};

// The destination the program remembers for the run (a static there, so here too).
int destination_retenue = IMPRIMANTE;

// A test queues its keys in clavier, then calls listing, which uses them up. When listing waits
// for a key and none is left, FinDuScript comes out of it with the screen as it stood, and that is
// how the tests look at a question or a page halfway. touches_restantes() == 0 checks the reverse,
// that no queued key went unread.
class Listing : public DossierTemporaire {
  protected:
    void SetUp() override {
        DossierTemporaire::SetUp();
        textattr(ATTR_NORMAL);
        // ecrit_compte writes into this directory, so it has to exist before the call that ends
        // SetUp.
        fs::create_directory("compte");
        // These are the codes the program accepts. ANNULE and DIVERS, which petit_compte uses, are
        // left out on purpose of the all-codes tests.
        codes({"601", "ALIM", "LOYER"});
        std::snprintf(ctx.numero_compte, sizeof ctx.numero_compte, "%s", "1");
        // The number the next entry would take, so 1 is an account without entries and the last
        // valid number is suivant - 1.
        ctx.suivant = 1;
        ctx.solde_banque = TMontant(1234, 50);
        ctx.solde_reel = TMontant(-56, 0);
        ctx.date_sys = TDate(10, 12, 2026);
        std::snprintf(ctx.nom_fichier, sizeof ctx.nom_fichier, "%s", NOM);
        std::snprintf(ctx.nom_fich_code, sizeof ctx.nom_fich_code, "%s", "code.gec");
        // Comes last because the file's header is copied from ctx as it is at this moment.
        ecrit_compte();
    }

    // Writes the codes file and sets ctx.nb_code to match it. A test that writes code.gec itself
    // has to set nb_code by hand.
    void codes(const std::vector<std::string>& liste) {
        ecrit_fichier("code.gec", octets_codes(liste));
        ctx.nb_code = static_cast<std::int16_t>(liste.size());
    }
    // Rewrites the whole file: the first ENTETE bytes of ctx, then the entries as they lie in
    // memory. A change to ctx or fiches reaches the disk at the next call.
    void ecrit_compte() {
        std::string octets(reinterpret_cast<const char*>(&ctx), ENTETE);
        for (const Fiche& f : fiches)
            octets.append(reinterpret_cast<const char*>(&f), sizeof f);
        ecrit_fichier(DISQUE, octets);
    }
    // Keeps the three in step: the list, ctx.suivant and the file. After six entries suivant is 7.
    // As each call rewrites the file, the tests with 3000 entries fill fiches themselves and write
    // once.
    void ajoute(const Fiche& fiche) {
        fiches.push_back(fiche);
        ctx.suivant = static_cast<std::int16_t>(fiches.size() + 1);
        ecrit_compte();
    }
    // Dates fall in March 2026. The default marquage, 1 January 1970, stands for an entry not yet
    // cleared: its MARQ. column prints blank, as in L1, and the NON_DEBITE selection keeps it.
    static Fiche entree(unsigned jour, unsigned char type, std::int32_t cheque, const char* libelle,
                        std::int32_t francs, int centimes, const char* code,
                        TDate marquage = TDate(1, 1, 1970)) {
        Fiche f{};
        f.Date_Op = TDate(jour, 3, 2026);
        f.mode_paiement.numero_chq = cheque;
        f.mode_paiement.type = type;
        std::snprintf(f.libelle, sizeof f.libelle, "%s", libelle);
        // Francs and centimes carry the same sign: -45 and -50 make -45.50.
        f.montant = TMontant(francs, centimes);
        // Codes are compared over their full width, blanks included, so ALIM has to be stored as
        // "ALIM     ".
        std::snprintf(f.code, sizeof f.code, "%-9s", code);
        f.Date_Marquage = marquage;
        return f;
    }
    // The six entries of L1 to L6.
    void petit_compte() {
        // The entries are spread so that each selection keeps a different set: cards 2 and 4, not
        // cleared 1, 4, 5 and 6, code ALIM 2 and 4, code LOYER 1. Entry 5 has a zero amount, and
        // entries 5 and 6 have codes missing from the codes file.
        ajoute(entree(5, TYPE_CHEQUE, 4711, "LOYER MARS", -650, 0, "LOYER"));
        ajoute(entree(6, TYPE_CB, 0, "RESTAURANT", -45, -50, "ALIM", TDate(10, 3, 2026)));
        ajoute(entree(7, TYPE_VIR, 0, "SALAIRE", 2100, 0, "601", TDate(8, 3, 2026)));
        ajoute(entree(8, TYPE_CB, 0, "SUPERMARCHE", -123, -45, "ALIM"));
        ajoute(entree(9, TYPE_CHEQUE, 4712, "ANNULE", 0, 0, "ANNULE"));
        ajoute(entree(10, TYPE_PREL, 0, "EDF", -80, 0, "DIVERS"));
    }

    // Keys: an answer typed over the field's default.
    void reponse(const std::string& texte) {
        // Ctrl-Del empties the field first, so the result does not depend on the default offered
        // there.
        clavier.touche(key::ctrl_del).tape(texte).touche(key::enter);
    }
    // The menu opens on the destination of the previous listing, so Right is queued just when
    // another one is wanted; with two choices it serves both ways. The memory outlives a test
    // while the fixture does not, hence a variable outside the class. It is updated as the keys
    // are queued, so each call must be followed by its listing before the next call.
    void destination(int dest) {
        if (dest != destination_retenue) clavier.touche(key::right);
        clavier.touche(key::enter);
        destination_retenue = dest;
    }
    // N turns down the sort, which leads to the two bounds. The bounds are typed even when they
    // equal the defaults.
    void intervalle(int dest, int inf, int sup) {
        destination(dest);
        reponse("N");
        reponse(std::to_string(inf));
        reponse(std::to_string(sup));
    }
    // O accepts the sort and opens its menu. For CHEQUE, tri is 0 and no Right is queued.
    void selection(int dest, Tri tri) {
        destination(dest);
        reponse("O");
        clavier.touche(key::right, tri).touche(key::enter);
    }
    // N turns down all the codes, then the code itself is typed. On the printer the caller still
    // has to queue the key that the end of the report waits for.
    void un_code(int dest, const std::string& code) {
        selection(dest, CODE);
        reponse("N");
        reponse(code);
    }
    void tous_les_codes(int dest) {
        selection(dest, CODE);
        reponse("O");
    }

    std::string imprime() const { return contenu_fichier(imprimante); }
    void zone_de_travail(int ligne, const std::string& texte) const {
        for (int y = 16; y <= 21; ++y)
            EXPECT_EQ(clavier.ligne_nette(y), y == ligne ? texte : "") << clavier.capture();
    }
    // The file area: entry lines from line 2 on, the other lines blank.
    void zone_fichier(const std::vector<std::string>& lignes) const {
        for (int y = 2; y <= 14; ++y) {
            const std::size_t i = static_cast<std::size_t>(y - 2);
            std::string attendu = i < lignes.size() ? lignes[i] : "";
            // L1 to L6 end in a carriage return and the lines built by Pages::lignes do not; both
            // are accepted here.
            if (!attendu.empty() && attendu.back() == '\r') attendu.pop_back();
            // Trailing blanks go, as ligne_nette gives lines without them. For an empty string the
            // search yields npos, npos + 1 is 0, and nothing is erased.
            attendu.erase(attendu.find_last_not_of(' ') + 1);
            EXPECT_EQ(clavier.ligne_nette(y), attendu) << "line " << y << '\n' << clavier.capture();
        }
    }

    ctxt ctx{};
    std::vector<Fiche> fiches;
    Clavier clavier;
};

TEST_F(Listing, Interval3To3OnThePrinter) {
    petit_compte();
    intervalle(IMPRIMANTE, 3, 3);
    listing(&ctx);
    EXPECT_EQ(clavier.touches_restantes(), 0);
    EXPECT_EQ(imprime(),
              "\rLISTING DES LIGNES 3 A 3 LE :10/12/2026\r\r\r" + COLONNES + L3 + SOLDES);
    // After a printed interval the message stays in the work area, whereas the sorted listings
    // leave it blank.
    zone_de_travail(16, "Edition sur l'IMPRIMANTE ...");
    zone_fichier({});
}

// Each listing call starts again from the destination menu, so the first two runs stop one
// question further each time and the third goes to the end.
TEST_F(Listing, WholeIntervalOnThePrinterAndTheAnswersOnTheWay) {
    petit_compte();
    destination(IMPRIMANTE);
    reponse("N");
    EXPECT_THROW(listing(&ctx), FinDuScript);
    EXPECT_EQ(clavier.ligne_nette(16), "Edition sur l'IMPRIMANTE");
    EXPECT_EQ(clavier.ligne_nette(17), "Entrez les bornes de l'intervalle");
    EXPECT_EQ(clavier.ligne_nette(18), "Borne Inf\x82rieure \xcd\xcd> 1");
    EXPECT_EQ(clavier.ligne_nette(19), "");
    EXPECT_EQ(clavier.ligne_nette(20), "") << "the numbers' form is as it always was";

    destination(IMPRIMANTE);
    reponse("N");
    clavier.touche(key::enter);
    EXPECT_THROW(listing(&ctx), FinDuScript);
    // The upper bound offered is the last entry, suivant - 1.
    EXPECT_EQ(clavier.ligne_nette(19), "Borne Sup\x82rieure \xcd\xcd> 6");

    destination(IMPRIMANTE);
    reponse("N");
    // The two Enter keys accept 1 and 6 as offered.
    clavier.touche(key::enter, 2);
    listing(&ctx);
    EXPECT_EQ(imprime(), "\rLISTING DES LIGNES 1 A 6 LE :10/12/2026\r\r\r" + COLONNES + L1 + L2 +
                             L3 + L4 + L5 + L6 + SOLDES);
}

// The lower bound offered (1) is replaced by what is typed over it: D asks for dates; a
// deleting key first edits it.
TEST_F(Listing, TheBoundOfferedIsTypedOverOrEdited) {
    petit_compte();
    destination(IMPRIMANTE);
    reponse("N");
    // tape without the Ctrl-Del of reponse: the first character has to replace the default by
    // itself. Had D been added to the 1, the first date would not be asked for.
    clavier.tape("D").touche(key::enter);
    EXPECT_THROW(listing(&ctx), FinDuScript);
    EXPECT_EQ(clavier.ligne_nette(20), "Premi\x8are date de l'intervalle");

    destination(IMPRIMANTE);
    reponse("N");
    // Del removes the 1 offered and the 3 then goes into the emptied field; the Enter after it
    // accepts 6 as the upper bound.
    clavier.touche(key::del).tape("3").touche(key::enter);
    clavier.touche(key::enter);
    listing(&ctx);
    EXPECT_EQ(clavier.touches_restantes(), 0);
    EXPECT_EQ(imprime().substr(0, 25), "\rLISTING DES LIGNES 3 A 6");
}

TEST_F(Listing, BoundsOutOfRangeAreAskedAgain) {
    petit_compte();
    // inf and sup hold the answers typed in turn at each bound. Just the last of each is accepted,
    // and those are premier and dernier.
    struct Cas {
        const char* nom;
        std::vector<std::string> inf;
        std::vector<std::string> sup;
        int premier, dernier;
    };
    // With six entries suivant is 7, so 0 and 7 are refused at both ends of the range. In the last
    // case the upper bound 2 is refused for being below 3, then 6 is taken.
    const Cas cas[] = {
        {"lower 0, then 7", {"0", "7", "2"}, {"4"}, 2, 4},
        {"lower not a number", {"x", "5"}, {"5"}, 5, 5},
        {"upper = suivant, larger, below the lower", {"3"}, {"7", "100", "2", "6"}, 3, 6},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // Empties the device between cases, so that the comparison of the whole file sees one
        // report.
        ecrit_fichier(imprimante, "");
        destination(IMPRIMANTE);
        reponse("N");
        for (const std::string& r : c.inf)
            reponse(r);
        for (const std::string& r : c.sup)
            reponse(r);
        listing(&ctx);
        EXPECT_EQ(clavier.touches_restantes(), 0);
        const std::string lignes[] = {L1, L2, L3, L4, L5, L6};
        std::string attendu = "\rLISTING DES LIGNES " + std::to_string(c.premier) + " A " +
                              std::to_string(c.dernier) + " LE :10/12/2026\r\r\r" + COLONNES;
        for (int i = c.premier; i <= c.dernier; ++i)
            attendu += lignes[i - 1];
        EXPECT_EQ(imprime(), attendu + SOLDES);
    }
}

// LISTING's help page says it too, beside the question that leads to the bounds.
TEST_F(Listing, TheHelpPageSaysThatDGivesDates) {
    bool dit = false;
    // rfind with position 0 can match only at the start of the line, so this tests a prefix, and
    // what follows it on the help line is left free.
    for (const std::string& ligne : lignes_aide(Page_aide::listing))
        dit = dit || ligne.rfind("Borne Inf\x82rieure D : les \x82"
                                 "critures entre deux dates",
                                 0) == 0;
    EXPECT_TRUE(dit);
}

// D at the lower bound gives the interval as two dates: the report is the one of the numbers
// of the first and the last entry dated between them.
TEST_F(Listing, ByDatesTheEntriesOfTheNumbersThatBoundThem) {
    petit_compte();
    struct Cas {
        const char* nom;
        std::vector<std::string> du, au; // day, month, year
        int premier, dernier;
    };
    // The dates need not be those of entries: 1/2 to 9/3 begins before the first entry, dated 5/3,
    // and gives 1 to 5, while 10/3 to 15/3 goes past the last and gives 6 to 6.
    const Cas cas[] = {
        {"inside", {"6", "3", "2026"}, {"8", "3", "2026"}, 2, 4},
        {"one day", {"7", "3", "2026"}, {"7", "3", "2026"}, 3, 3},
        {"wider than the entries", {"1", "1", "2026"}, {"31", "12", "2026"}, 1, 6},
        {"from between two dates", {"1", "2", "2026"}, {"9", "3", "2026"}, 1, 5},
        {"to the last day", {"10", "3", "2026"}, {"15", "3", "2026"}, 6, 6},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        ecrit_fichier(imprimante, "");
        destination(IMPRIMANTE);
        reponse("N");
        // A small d is accepted like the capital.
        reponse("d");
        for (const auto* date : {&c.du, &c.au})
            for (const std::string& r : *date)
                reponse(r);
        listing(&ctx);
        EXPECT_EQ(clavier.touches_restantes(), 0);
        const std::string par_dates = imprime();

        ecrit_fichier(imprimante, "");
        // The same report is asked for by numbers, and the two must be equal byte for byte.
        intervalle(IMPRIMANTE, c.premier, c.dernier);
        listing(&ctx);
        EXPECT_EQ(par_dates, imprime());
        const std::string titre = "\rLISTING DES LIGNES " + std::to_string(c.premier) + " A " +
                                  std::to_string(c.dernier) + " LE :";
        // Equality alone would also hold for two empty or equally wrong reports; the title pins
        // the numbers found.
        EXPECT_EQ(par_dates.substr(0, titre.size()), titre);
    }
    // Asking for dates must leave the system date alone, as the report titles print it.
    EXPECT_EQ(ctx.date_sys, TDate(10, 12, 2026));

    // The dates offered, a last date before the first, and dates with no entry between them.
    destination(ECRAN);
    reponse("N");
    reponse("D");
    EXPECT_THROW(listing(&ctx), FinDuScript);
    // The first date is offered from day 01, although the first entry is of the 5th.
    EXPECT_EQ(clavier.ligne_nette(17), "Jour (2 caract. max.) \xcd\xcd> 01");
    EXPECT_EQ(clavier.ligne_nette(18), "");
    EXPECT_EQ(clavier.ligne_nette(20), "Premi\x8are date de l'intervalle");
    destination(ECRAN);
    reponse("N");
    reponse("D");
    // Three Enter keys accept day, month and year of the first date, which brings up the last one.
    clavier.touche(key::enter, 3);
    EXPECT_THROW(listing(&ctx), FinDuScript);
    EXPECT_EQ(clavier.ligne_nette(17), "Jour (2 caract. max.) \xcd\xcd> 10");
    EXPECT_EQ(clavier.ligne_nette(20), "Derni\x8are date de l'intervalle");
    destination(ECRAN);
    reponse("N");
    reponse("D");
    for (const char* r : {"8", "3", "2026", "7", "3", "2026"})
        reponse(r);
    EXPECT_THROW(listing(&ctx), FinDuScript);
    EXPECT_EQ(clavier.ligne_nette(21), "La derni\x8are date pr\x82"
                                       "c\x8a"
                                       "de la premi\x8are");
    destination(ECRAN);
    reponse("N");
    reponse("D");
    for (const char* r : {"11", "3", "2026", "20", "3", "2026"})
        reponse(r);
    EXPECT_THROW(listing(&ctx), FinDuScript);
    EXPECT_EQ(clavier.ligne_nette(21), "Aucune ligne entre ces dates");
    // With no entry between the dates, the questions start over from the first date and the
    // message stays visible below.
    EXPECT_EQ(clavier.ligne_nette(20), "Premi\x8are date de l'intervalle");
    // This is a new call, so Esc answers the destination menu and the leftovers of the previous
    // run must be wiped.
    clavier.touche(key::esc);
    listing(&ctx);
    zone_de_travail(0, "");
    EXPECT_EQ(ctx.date_sys, TDate(10, 12, 2026));
}

TEST_F(Listing, EachSelectionOnThePrinterWithMatchesAndWithNone) {
    struct Cas {
        const char* nom;
        Tri tri;
        const char* cheque; // the number typed for a cheque
        // That entry is a transfer already cleared, so neither the card selection nor the
        // uncleared one takes it.
        bool vide;          // an account whose one entry no selection keeps
        std::string attendu;
    };
    const std::string zero = "          0.00";
    // The expected debits are sums of the kept entries: cards 45.50 + 123.45 = 168.95, not cleared
    // 650.00 + 123.45 + 0.00 + 80.00 = 853.45. The salary of 2100.00 is in none of these
    // selections, so credit stays at zero.
    const Cas cas[] = {
        {"cheque 4711", CHEQUE, "4711", false,
         titre_tri("N. DE CHEQUE") + L1 + totaux(zero, "       -650.00")},
        {"cheque 0 asked again, then 99", CHEQUE, "0", false,
         titre_tri("N. DE CHEQUE") + AUCUNE + totaux(zero, zero)},
        {"card", CB, nullptr, false,
         titre_tri("CB.         ") + L2 + L4 + totaux(zero, "       -168.95")},
        {"card, none", CB, nullptr, true, titre_tri("CB.         ") + AUCUNE + totaux(zero, zero)},
        {"not cleared", NON_DEBITE, nullptr, false,
         titre_tri("NON DEBITE  ") + L1 + L4 + L5 + L6 + totaux(zero, "       -853.45")},
        {"not cleared, none", NON_DEBITE, nullptr, true,
         titre_tri("NON DEBITE  ") + AUCUNE + totaux(zero, zero)},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // The fixture is shared by the cases of the loop, so the entries of the previous one must
        // go; ajoute then brings suivant and the file back in step.
        fiches.clear();
        if (c.vide)
            ajoute(entree(7, TYPE_VIR, 0, "SALAIRE", 2100, 0, "601", TDate(8, 3, 2026)));
        else
            petit_compte();
        ecrit_fichier(imprimante, "");
        selection(IMPRIMANTE, c.tri);
        if (c.cheque != nullptr) reponse(c.cheque);
        // The 0 is refused and the number asked again, so a second answer is needed. 99 belongs to
        // no cheque, which gives the empty report.
        if (c.cheque != nullptr && std::string(c.cheque) == "0") reponse("99");
        // A sorted report on the printer waits for a key at its end. The polls between entries do
        // not see this x, as no poll is armed.
        clavier.touche('x');
        listing(&ctx);
        EXPECT_EQ(clavier.touches_restantes(), 0);
        EXPECT_EQ(imprime(), c.attendu);
        zone_de_travail(0, "");
    }
}

// Totals past what one amount holds are exact, in a field as wide as they need.
TEST_F(Listing, TotalsPastAnAmountsLimitArePrintedWhole) {
    // Ten withdrawals of -2147483648.99 make -21474836489.90, and three deposits of 2147483647.99
    // make 6442450943.97. The lowest value is written -2147483647 - 1 because 2147483648 does not
    // fit an int.
    for (int i = 0; i < 10; ++i)
        ajoute(entree(1, TYPE_CB, 0, "RETRAIT", -2147483647 - 1, -99, "ALIM"));
    for (int i = 0; i < 3; ++i)
        ajoute(entree(2, TYPE_CB, 0, "DEPOT", 2147483647, 99, "ALIM"));
    // A transfer with the same code: the card selection leaves it out and the code selection
    // counts it, so the two debits differ by 5.00.
    ajoute(entree(3, TYPE_VIR, 0, "AUTRE", -5, 0, "ALIM"));
    for (const bool un_code_seul : {false, true}) {
        SCOPED_TRACE(un_code_seul ? "one code" : "card");
        ecrit_fichier(imprimante, "");
        if (un_code_seul)
            un_code(IMPRIMANTE, "ALIM");
        else
            selection(IMPRIMANTE, CB);
        clavier.touche('x');
        listing(&ctx);
        EXPECT_EQ(clavier.touches_restantes(), 0);
        // The credit fills 13 of its 14 columns, hence the blank before it; the debit takes 15 and
        // widens the field.
        const std::string fin = un_code_seul ? totaux(" 6442450943.97", "-21474836494.90")
                                             : totaux(" 6442450943.97", "-21474836489.90");
        const std::string rapport = imprime();
        // A fatal check, because with a shorter report the subtraction below would wrap round and
        // substr would throw.
        ASSERT_GE(rapport.size(), fin.size());
        EXPECT_EQ(rapport.substr(rapport.size() - fin.size()), fin);
    }
}

TEST_F(Listing, OneCodeTypedInLowerCase) {
    petit_compte();
    un_code(IMPRIMANTE, "zz");
    // The unknown code is refused and the question put again with an empty field, where the script
    // ends.
    EXPECT_THROW(listing(&ctx), FinDuScript);
    EXPECT_EQ(clavier.ligne_nette(16), "Code compta. \xcd\xcd>");
    EXPECT_EQ(clavier.ligne_nette(17), "Code compta Incorrect");
    // The title is not sent before a code has been accepted.
    EXPECT_EQ(imprime(), "");

    un_code(IMPRIMANTE, "zz");
    reponse("alim");
    // The key awaited at the end of the report.
    clavier.touche(key::enter);
    listing(&ctx);
    EXPECT_EQ(clavier.touches_restantes(), 0);
    EXPECT_EQ(imprime(),
              titre_tri("CODE COMPTA.") + L2 + L4 + totaux("          0.00", "       -168.95"));

    ecrit_fichier(imprimante, "");
    un_code(IMPRIMANTE, "Loyer");
    clavier.touche(key::enter);
    listing(&ctx);
    EXPECT_EQ(imprime(),
              titre_tri("CODE COMPTA.") + L1 + totaux("          0.00", "       -650.00"));
}

TEST_F(Listing, OneCodeWithoutEntries) {
    petit_compte();
    // BANQUE has to be in the codes file, otherwise the answer would be refused instead of giving
    // an empty report.
    codes({"601", "ALIM", "BANQUE", "LOYER"});
    un_code(IMPRIMANTE, "banque");
    clavier.touche(key::enter);
    listing(&ctx);
    EXPECT_EQ(imprime(),
              titre_tri("CODE COMPTA.") + AUCUNE + totaux("          0.00", "          0.00"));
}

TEST_F(Listing, AllCodesOnThePrinter) {
    petit_compte();
    // BANQUE has no entries; ANNULE and DIVERS are not in the codes file.
    codes({"601", "ALIM", "BANQUE", "LOYER"});
    tous_les_codes(IMPRIMANTE);
    listing(&ctx);
    EXPECT_EQ(clavier.touches_restantes(), 0);
    // The order is that of the codes file, then of the entries: 601 gives 3, ALIM 2 and 4, LOYER
    // 1. BANQUE leaves no trace, and entries 5 and 6 are neither listed nor counted: 45.50 +
    // 123.45 + 650.00 = 818.95. No final key is queued, as this report does not wait for one.
    EXPECT_EQ(imprime(),
              TITRE_TOUS + L3 + L2 + L4 + L1 + totaux("       2100.00", "       -818.95"));
    zone_de_travail(0, "");
    zone_fichier({});
}

TEST_F(Listing, AllCodesListsAnEntryOncePerOccurrenceOfItsCode) {
    petit_compte();
    // Written by hand to hold ALIM twice: a count on nine digits, then one code of nine characters
    // per line.
    ecrit_fichier("code.gec", "000000003\r\nALIM     \r\n601      \r\nALIM     \r\n");
    ctx.nb_code = 3;
    tous_les_codes(IMPRIMANTE);
    listing(&ctx);
    // The ALIM entries also count twice in the total, 2 * 168.95 = 337.90, while the salary counts
    // once.
    EXPECT_EQ(imprime(),
              TITRE_TOUS + L2 + L4 + L3 + L2 + L4 + totaux("       2100.00", "       -337.90"));
}

TEST_F(Listing, AccountWithoutEntries) {
    const std::string zero = totaux("          0.00", "          0.00");
    // petit_compte is not called, so the account is just its header and suivant is 1.
    selection(IMPRIMANTE, NON_DEBITE);
    clavier.touche(key::enter);
    listing(&ctx);
    EXPECT_EQ(imprime(), titre_tri("NON DEBITE  ") + AUCUNE + zero);

    ecrit_fichier(imprimante, "");
    tous_les_codes(IMPRIMANTE);
    listing(&ctx);
    // Unlike a single selection, the all-codes report does not say that nothing was found; the
    // title is followed at once by the totals.
    EXPECT_EQ(imprime(), TITRE_TOUS + zero);

    // No lower bound is accepted: only Esc leaves, and nothing is printed.
    ecrit_fichier(imprimante, "");
    destination(IMPRIMANTE);
    reponse("N");
    // Both the typed 1 and the default accepted by Enter are refused, since 1 is not below
    // suivant.
    reponse("1");
    clavier.touche(key::enter).touche(key::esc);
    listing(&ctx);
    EXPECT_EQ(clavier.touches_restantes(), 0);
    EXPECT_EQ(imprime(), "");
    zone_de_travail(0, "");

    // On the screen: one empty page per code, each awaiting a key.
    tous_les_codes(ECRAN);
    EXPECT_THROW(listing(&ctx), FinDuScript);
    EXPECT_EQ(clavier.ligne_nette(17), "Code compta : 601");
    EXPECT_EQ(clavier.ligne_nette(18), "Aucune donn\x82"
                                       "e trouv\x82"
                                       "e");
    tous_les_codes(ECRAN);
    // Two keys pass the pages of 601 and ALIM, and the third page is left waiting.
    clavier.touche('x', 2);
    EXPECT_THROW(listing(&ctx), FinDuScript);
    EXPECT_EQ(clavier.ligne_nette(17), "Code compta : LOYER");
    tous_les_codes(ECRAN);
    clavier.touche('x', 3);
    listing(&ctx);
    EXPECT_EQ(clavier.touches_restantes(), 0);
    zone_de_travail(0, "");
}

TEST_F(Listing, EscAtAQuestionOrAMenuLeavesABlankWorkArea) {
    petit_compte();
    // Each script ends in Esc at another place, going from the destination menu to the sort
    // question, the sort menu, the bounds, the code questions and the cheque number.
    const std::vector<std::vector<int>> scripts = {
        {key::esc},
        {key::enter, key::esc},
        {key::enter, key::enter, key::esc},
        {key::enter, key::ctrl_del, 'N', key::enter, key::esc},
        {key::enter, key::ctrl_del, 'N', key::enter, key::enter, key::esc},
        {key::enter, key::enter, key::right, key::right, key::enter, key::esc},
        {key::enter, key::enter, key::right, key::right, key::enter, key::enter, key::esc},
        {key::enter, key::enter, key::enter, key::esc},
    };
    for (const auto& script : scripts) {
        // Enter alone at the first menu keeps the destination remembered, so destination_retenue
        // stays true without a call to destination.
        for (int t : script)
            clavier.touche(t);
        listing(&ctx);
        EXPECT_EQ(clavier.touches_restantes(), 0);
        zone_de_travail(0, "");
        EXPECT_EQ(imprime(), "");
    }
}

TEST_F(Listing, CtrlASkipsTheDestinationMenu) {
    petit_compte();
    // This run is there to make ECRAN the remembered destination; Esc then leaves at the sort
    // question.
    destination(ECRAN);
    clavier.touche(key::esc);
    listing(&ctx);

    ctx.again = 1;
    EXPECT_THROW(listing(&ctx), FinDuScript);
    EXPECT_EQ(clavier.ligne_nette(16), "Edition sur l'ECRAN");
    // ligne_nette hides trailing blanks, so the raw text is read to check that the name is padded
    // over what stood there.
    EXPECT_EQ(clavier.texte(1, 16, 25), "Edition sur l'ECRAN      ");
    EXPECT_EQ(clavier.ligne_nette(17), "Voulez-vous un tri (O/N) \xcd\xcd> O");

    ctx.again = 0;
    EXPECT_THROW(listing(&ctx), FinDuScript);
    EXPECT_EQ(clavier.texte(1, 16, 11), "IMPRIMANTE ");
    EXPECT_EQ(clavier.attribut(1, 16), ATTR_NORMAL);
    EXPECT_EQ(clavier.texte(20, 16, 11), "ECRAN      ");
    // The menu comes back with the remembered destination highlighted.
    EXPECT_EQ(clavier.attribut(20, 16), ATTR_SURBRILLANCE);
}

// 14 entries, 13 of them by card: entry 7 is a transfer.
class Pages : public Listing {
  protected:
    void SetUp() override {
        Listing::SetUp();
        for (unsigned i = 1; i <= 14; ++i)
            ajoute(entree(i, i == 7 ? TYPE_VIR : TYPE_CB, 0, "ACHAT", -static_cast<int>(i), 0,
                          "ALIM"));
    }
    // Uses the program's own formatte_fiche, so these tests check which entries are shown and
    // where; their layout is checked by the literal lines L1 to L6. Numbers start at 1, hence n -
    // 1 as index.
    std::vector<std::string> lignes(const std::vector<int>& numeros) const {
        std::vector<std::string> resultat;
        for (int n : numeros) {
            char ligne[LONG_LIGNE_FICHE + 1];
            formatte_fiche(fiches[static_cast<std::size_t>(n - 1)], ligne, n);
            resultat.push_back(ligne);
        }
        return resultat;
    }
};

TEST_F(Pages, ThirteenMatchingEntriesOnTheScreen) {
    // Entry 7 is passed over without leaving a blank line, and entry 13 is the twelfth match.
    const std::vector<int> page_1 = {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13};
    selection(ECRAN, CB);
    EXPECT_THROW(listing(&ctx), FinDuScript);
    zone_fichier(lignes(page_1));

    selection(ECRAN, CB);
    clavier.touche('x');
    EXPECT_THROW(listing(&ctx), FinDuScript);
    zone_fichier(lignes({14}));

    selection(ECRAN, CB);
    // The first key turns the page and the second closes the last one, which wipes both areas.
    clavier.touche('x', 2);
    listing(&ctx);
    EXPECT_EQ(clavier.touches_restantes(), 0);
    zone_fichier({});
    zone_de_travail(0, "");
    EXPECT_EQ(imprime(), "");
}

TEST_F(Pages, EscAtAFullPageShowsTheNextOneExceptForOneCode) {
    // Any key shows the next page of a card selection, Esc included.
    selection(ECRAN, CB);
    clavier.touche(key::esc);
    EXPECT_THROW(listing(&ctx), FinDuScript);
    zone_fichier(lignes({14}));

    // For one code and for an interval, Esc at a full page ends the listing there.
    un_code(ECRAN, "alim");
    clavier.touche(key::esc);
    listing(&ctx);
    EXPECT_EQ(clavier.touches_restantes(), 0);
    // The page stays on the screen after the listing has ended, entry 7 included this time.
    zone_fichier(lignes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));

    // 2 to 14 makes 13 entries, one more than a page, so there is a next page for Esc to give up.
    intervalle(ECRAN, 2, 14);
    clavier.touche(key::esc);
    listing(&ctx);
    EXPECT_EQ(clavier.touches_restantes(), 0);
    zone_fichier(lignes({2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
}

TEST_F(Pages, IntervalOnTheScreenKeepsItsLastPageUntilAKey) {
    intervalle(ECRAN, 1, 13);
    EXPECT_THROW(listing(&ctx), FinDuScript);
    zone_fichier(lignes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    zone_de_travail(16, "Edition sur l'ECRAN      ...");

    intervalle(ECRAN, 1, 13);
    clavier.touche('x');
    EXPECT_THROW(listing(&ctx), FinDuScript);
    zone_fichier(lignes({13}));

    intervalle(ECRAN, 1, 13);
    // One key for the full page and one for the last, even though that one holds a single entry.
    clavier.touche('x', 2);
    listing(&ctx);
    EXPECT_EQ(clavier.touches_restantes(), 0);
    zone_fichier({});
    zone_de_travail(0, "");
}

TEST_F(Pages, NoMatchOnTheScreen) {
    selection(ECRAN, CHEQUE);
    reponse("4711");
    EXPECT_THROW(listing(&ctx), FinDuScript);
    zone_de_travail(17, "Aucune donn\x82"
                        "e trouv\x82"
                        "e");
    zone_fichier({});

    un_code(ECRAN, "601");
    EXPECT_THROW(listing(&ctx), FinDuScript);
    zone_de_travail(16, "Aucune donn\x82"
                        "e trouv\x82"
                        "e");
}

// A cheque number of 0 is asked again at the cursor, the field opening after the answer;
// once the line has no room for another field, from the question again.
TEST_F(Pages, ChequeNumberZeroIsAskedAgainAtTheCursor) {
    selection(ECRAN, CHEQUE);
    reponse("0");
    EXPECT_THROW(listing(&ctx), FinDuScript);
    EXPECT_EQ(clavier.ligne_nette(16), "N. DE CHEQUE\xcd\xcd> 0\xcd\xcd>");
    // The question takes 12 columns, its arrow and blank 4, the answer 1, the second arrow and
    // blank 4: 21 in all, so the cursor waits in column 22.
    EXPECT_EQ(clavier.curseur_x(), 22);
    EXPECT_EQ(clavier.ligne_nette(17), "");

    selection(ECRAN, CHEQUE);
    // Each refused answer takes 9 columns, five zeros and the 4 of a new arrow. After the 16 of
    // the question, thirteen of them would reach column 133, far past the 80 of the line.
    for (int i = 0; i < 13; ++i)
        reponse("00000");
    EXPECT_THROW(listing(&ctx), FinDuScript);
    // The index counts from 0, so 79 is the last column. A blank line would give npos and fail as
    // well.
    EXPECT_LE(clavier.ligne(16).find_last_not_of(' '), 79u);
    EXPECT_EQ(clavier.ligne_nette(16).substr(0, 16), "N. DE CHEQUE\xcd\xcd> ");
    EXPECT_EQ(clavier.ligne_nette(17), "") << "no field runs on over the next line";
}

TEST_F(Pages, AllCodesOnTheScreenOnePagePerCode) {
    // 601: none; ALIM: 13 entries on two pages; LOYER: none.
    tous_les_codes(ECRAN);
    EXPECT_THROW(listing(&ctx), FinDuScript);
    EXPECT_EQ(clavier.ligne_nette(17), "Code compta : 601");
    EXPECT_EQ(clavier.ligne_nette(18), "Aucune donn\x82"
                                       "e trouv\x82"
                                       "e");
    zone_fichier({});

    tous_les_codes(ECRAN);
    clavier.touche('x');
    EXPECT_THROW(listing(&ctx), FinDuScript);
    EXPECT_EQ(clavier.ligne_nette(17), "Code compta : ALIM");
    EXPECT_EQ(clavier.ligne_nette(18), "");
    zone_fichier(lignes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));

    tous_les_codes(ECRAN);
    // The first Esc closes the page of 601 and the second the full page of ALIM: here Esc just
    // goes on, as it does for a card selection.
    clavier.touche(key::esc, 2);
    EXPECT_THROW(listing(&ctx), FinDuScript);
    zone_fichier(lignes({13, 14}));

    tous_les_codes(ECRAN);
    clavier.touche('x', 3);
    EXPECT_THROW(listing(&ctx), FinDuScript);
    EXPECT_EQ(clavier.ligne_nette(17), "Code compta : LOYER");
    zone_fichier({});

    tous_les_codes(ECRAN);
    // Four pages in all: 601, two for ALIM, then LOYER.
    clavier.touche('x', 4);
    listing(&ctx);
    EXPECT_EQ(clavier.touches_restantes(), 0);
    zone_de_travail(0, "");
    zone_fichier({});
}

TEST_F(Listing, EscBetweenEntriesStopsAPrintedListingWithoutTotals) {
    petit_compte();
    const std::string titre = "\rLISTING DES LIGNES 1 A 6 LE :10/12/2026\r\r\r" + COLONNES;

    intervalle(IMPRIMANTE, 1, 6);
    clavier.touche(key::esc);
    // Arming comes after the keys and right before listing, as it counts from the polls already
    // made. The third poll falls before entry 3, so L1 and L2 are out.
    clavier.frappe_au_sondage(3);
    listing(&ctx);
    EXPECT_EQ(clavier.touches_restantes(), 0);
    EXPECT_EQ(imprime(), titre + L1 + L2);
    zone_de_travail(16, "Edition sur l'IMPRIMANTE ...");

    ecrit_fichier(imprimante, "");
    intervalle(IMPRIMANTE, 1, 6);
    clavier.touche('x');
    // A key other than Esc is taken at the poll and the report goes on to its balances.
    clavier.frappe_au_sondage(3);
    listing(&ctx);
    EXPECT_EQ(clavier.touches_restantes(), 0);
    EXPECT_EQ(imprime(), titre + L1 + L2 + L3 + L4 + L5 + L6 + SOLDES);

    ecrit_fichier(imprimante, "");
    selection(IMPRIMANTE, NON_DEBITE);
    clavier.touche(key::esc);
    // The report stops before entry 4 is printed, and no totals follow L1. No further key is
    // queued, so a wait at the end would throw FinDuScript.
    clavier.frappe_au_sondage(2);
    listing(&ctx);
    EXPECT_EQ(clavier.touches_restantes(), 0);
    EXPECT_EQ(imprime(), titre_tri("NON DEBITE  ") + L1);

    ecrit_fichier(imprimante, "");
    codes({"601", "ALIM", "BANQUE", "LOYER"});
    tous_les_codes(IMPRIMANTE);
    clavier.touche(key::esc);
    // Listed entries are what counts here: 601 gives entry 3, ALIM gives entry 2, and the third
    // poll stops the report before entry 4.
    clavier.frappe_au_sondage(3);
    listing(&ctx);
    EXPECT_EQ(clavier.touches_restantes(), 0);
    EXPECT_EQ(imprime(), TITRE_TOUS + L3 + L2);
}

// The all-codes report as a reading code by code gives it: for each code of the codes file,
// every entry of the account compared with it.
std::string rapport_code_par_code(const ctxt& ctx, const std::string& compte) {
    std::string rapport = TITRE_TOUS;
    TMontant cr(0, 0);
    TMontant de(0, 0);
    // Number of whole entries really in the file. The inner loop is bounded by it as well as by
    // suivant, so memcpy stays within compte.
    const int nombre = (static_cast<int>(compte.size()) - ENTETE) / static_cast<int>(sizeof(Fiche));
    for (int k = 1; k <= ctx.nb_code; ++k) {
        char code[LONG_CODE + 1];
        Lecture_code(ctx.nom_fich_code, k, code);
        for (int i = 1; i < ctx.suivant && i <= nombre; ++i) {
            Fiche f;
            // Copied out rather than read through a pointer, because entries start at byte 93 and
            // need not be aligned for a Fiche.
            std::memcpy(&f, compte.data() + ENTETE + static_cast<std::size_t>(i - 1) * sizeof f,
                        sizeof f);
            // The comparison heeds case and padding: "c1001    " does not match C1001, and a C1002
            // ended by a zero byte does not match the same code followed by blanks.
            if (std::strncmp(f.code, code, LONG_CODE) != 0) continue;
            char ligne[LONG_LIGNE_FICHE + 1];
            formatte_fiche(f, ligne, i);
            rapport += std::string(ligne) + "\r";
            const TMontant m = f.montant;
            // A zero amount goes to the credit side, which changes neither total.
            if (m >= TMontant(0, 0))
                cr += m;
            else
                de += m;
        }
    }
    std::ostringstream c, d;
    // setw gives a minimum width, so a longer total would widen the field.
    c << std::setw(14) << cr;
    d << std::setw(14) << de;
    return rapport + totaux(c.str(), d.str());
}

TEST_F(Listing, AllCodesReportIsTheCodeByCodeReading) {
    // 300 codes, one of them twice and one out of order; entries spread over 280 of them and
    // over codes the file does not hold (lower case, cut short, unknown), and a code field
    // filled to its last byte, which counts by its first 9 characters.
    std::vector<std::string> liste = codes_numerotes(300);
    liste.insert(liste.begin() + 10, "C1005");
    liste.push_back("C1001");
    codes(liste);
    // A fixed seed, so that a failure can be reproduced with the same entries.
    std::srand(12345);
    for (int i = 1; i <= 3000; ++i) {
        const int r = std::rand();
        Fiche f =
            entree(static_cast<unsigned>(1 + i % 28), static_cast<unsigned char>(0x80 + r % 6),
                   r % 6 == 0 ? r % 100000 : 0, ("ENTREE " + std::to_string(i)).c_str(),
                   (r % 3 == 0 ? 1 : -1) * (r % 5000), (r / 7) % 100, "");
        // Gives C1000 to C1279. The exceptions below overwrite it, and where two apply to the same
        // i the later line wins.
        const std::string code = "C" + std::to_string(1000 + (r / 11) % 280);
        std::snprintf(f.code, sizeof f.code, "%-9s", code.c_str());
        if (i % 97 == 0) std::snprintf(f.code, sizeof f.code, "%s", "c1001    ");
        if (i % 89 == 0) std::snprintf(f.code, sizeof f.code, "%s", "C1002");
        if (i % 83 == 0) std::snprintf(f.code, sizeof f.code, "%s", "ANNULE   ");
        // Ten characters copied without a final zero: the X fills the tenth byte, beyond the nine
        // compared, so the entry still counts under C1003.
        if (i % 79 == 0) std::memcpy(f.code, "C1003    X", sizeof f.code);
        if (i % 5 == 0) f.Date_Marquage = TDate(static_cast<unsigned>(1 + i % 28), 4, 2026);
        fiches.push_back(f);
    }
    ctx.suivant = static_cast<std::int16_t>(fiches.size() + 1);
    ecrit_compte();

    tous_les_codes(IMPRIMANTE);
    listing(&ctx);
    const std::string attendu = rapport_code_par_code(ctx, contenu_fichier(DISQUE));
    // Keeps the test from passing on two nearly empty reports: at least 2800 lines of 80
    // characters and a carriage return are expected.
    EXPECT_GT(attendu.size(), 2800u * 81u);
    // Compared as a plain condition, so a failure gives the two sizes rather than the text of both
    // reports, each over 226800 bytes.
    EXPECT_TRUE(imprime() == attendu)
        << "report of " << imprime().size() << " bytes, expected " << attendu.size();
}

// A printer that cannot take the report: the reason in the work area, the listing stopped,
// nothing waited for, and the program goes on.
struct CasPanne {
    // Value given to the environment variable that names the printer: a path, or a command after a
    // bar.
    const char* imprimante;
    const char* message;
    int point = 0; // the write point made to fail in each listing (1 the open), or none
};

// googletest calls this to describe the parameter in its messages, in place of a dump of its
// bytes.
void PrintTo(const CasPanne& cas, std::ostream* os) {
    *os << cas.imprimante;
    if (cas.point != 0) *os << " failing at write point " << cas.point;
}

class ImprimanteEnPanne : public Listing, public ::testing::WithParamInterface<CasPanne> {
  protected:
    void SetUp() override {
        Listing::SetUp();
        setenv("TALVINE_IMPRIMANTE", GetParam().imprimante, 1);
    }
};

TEST_P(ImprimanteEnPanne, SaysSoAndStops) {
    petit_compte();
    // Functions, not keys queued at once: each one runs just before its own listing, which keeps
    // destination_retenue right. None adds the key a finished report would wait for, so a pause
    // after the fault would throw FinDuScript.
    const std::vector<std::function<void()>> listings = {
        [this] { intervalle(IMPRIMANTE, 1, 6); },
        [this] { selection(IMPRIMANTE, CB); },
        [this] { un_code(IMPRIMANTE, "alim"); },
        [this] { tous_les_codes(IMPRIMANTE); },
    };
    for (const auto& touches : listings) {
        touches();
        // Armed anew for each listing, after the keys and right before the call; 0 leaves the
        // device to fail by itself.
        if (GetParam().point != 0) simule_panne_ecriture(GetParam().point, false);
        listing(&ctx);
        EXPECT_EQ(clavier.touches_restantes(), 0);
        zone_de_travail(17, GetParam().message);
    }
}

TEST_P(ImprimanteEnPanne, ALongReportStopsAtTheFirstRefusedByte) {
    // 3000 entries make a report far longer than one block, so the refusal has to come while
    // entries are still being read.
    for (unsigned i = 1; i <= 3000; ++i)
        fiches.push_back(entree(1 + i % 28, TYPE_CB, 0, "ACHAT", -1, 0, "ALIM"));
    ctx.suivant = static_cast<std::int16_t>(fiches.size() + 1);
    ecrit_compte();
    const int avant = clavier.sondages();
    selection(IMPRIMANTE, CB);
    if (GetParam().point != 0) simule_panne_ecriture(GetParam().point, false);
    listing(&ctx);
    EXPECT_EQ(clavier.touches_restantes(), 0);
    zone_de_travail(17, GetParam().message);
    if (std::string(GetParam().message) == "Erreur d'impression") {
        // Fewer than 2000 polls for 3000 entries shows that the listing stopped on the way instead
        // of noticing the fault at the end.
        EXPECT_LT(clavier.sondages() - avant, 2000);
    }
}

// The first case fails at the open, its directory not existing. /dev/full opens but refuses what
// is written, and true ends without reading its pipe. The last one uses an ordinary file whose
// second write point, the first after the open, is made to fail.
INSTANTIATE_TEST_SUITE_P(Cases, ImprimanteEnPanne,
                         ::testing::Values(CasPanne{"absent/imprimante.prn",
                                                    "Imprimante non disponible"},
                                           CasPanne{"/dev/full", "Erreur d'impression"},
                                           CasPanne{"|true", "Erreur d'impression"},
                                           // The one block of a short report, written at its end.
                                           CasPanne{"imprimante.prn", "Erreur d'impression", 2}));

} // namespace
