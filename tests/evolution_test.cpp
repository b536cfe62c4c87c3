// EVOLUTION driven key by key: the balances at each month's end read off the screen against
// sums the test works out from the account file, across a year end, with a negative month and
// a month without entries; the bars around the zero column; the printout's bytes.
#include "compte_auto.h"
#include "compte_fixture.h"

#include "auto_op.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <sstream>

using namespace compte_test;

namespace {

const char PLEIN = '\xdb';
const char AXE = '\xb3';
const char BANQUE = '\xb1';

std::string texte(std::int64_t centimes) {
    std::ostringstream out;
    const std::uint64_t a = centimes < 0 ? 0 - static_cast<std::uint64_t>(centimes)
                                         : static_cast<std::uint64_t>(centimes);
    out << (centimes < 0 ? "-" : "") << a / 100 << '.' << (a % 100 < 10 ? "0" : "") << a % 100;
    return out.str();
}

std::int64_t centimes(const TMontant& m) {
    return std::int64_t{m.Francs} * 100 + m.Centimes;
}

class Evolution : public CompteTest {
  protected:
    void montre() { EXPECT_THROW(evolution(&ctx), FinDuScript) << ecran.capture(); }

    // The real and the bank balance at the end of the day `fin`, from the file.
    void soldes(const TDate& fin, std::int64_t& reel, std::int64_t& banque) const {
        reel = centimes(ctx.solde_reel_init);
        banque = centimes(ctx.solde_banque_init);
        for (int n = 1; n < ctx.suivant; ++n) {
            const Fiche f = fiche(n);
            const TDate op = f.Date_Op;
            const TDate marque = f.Date_Marquage;
            if (op <= fin) reel += centimes(f.montant);
            if (marque.Year() != 1970 && marque <= fin) banque += centimes(f.montant);
        }
    }
    std::vector<std::string> mots(int y) const {
        std::istringstream in(ecran.ligne(y));
        std::vector<std::string> m;
        for (std::string w; in >> w;)
            m.push_back(w);
        return m;
    }
};

TDate fin_du_mois(unsigned mois, unsigned annee) {
    for (unsigned jour = 31;; --jour)
        if (TDate(jour, mois, annee).IsValid()) return TDate(jour, mois, annee);
}

} // namespace

TEST_F(Evolution, TwelveMonthsAcrossAYearEnd) {
    ctx.date_sys = TDate(15, 2, 2027);
    ajoute(marquee(entree(TDate(10, 1, 2026), "AVANT", TMontant(1000, 0)), TDate(20, 3, 2026)));
    ajoute(marquee(entree(TDate(31, 3, 2026), "MARS", TMontant(-300, -50)), TDate(1, 4, 2026)));
    ajoute(entree(TDate(1, 5, 2026), "MAI", TMontant(-2500, 0))); // negative from May
    ajoute(marquee(entree(TDate(20, 12, 2026), "SALAIRE", TMontant(2100, 0)), TDate(4, 1, 2027)));
    ajoute(entree(TDate(31, 12, 2026), "SAINT-SYLVESTRE", TMontant(-45, -99)));
    ajoute(entree(TDate(27, 2, 2027), "APRES LA DATE", TMontant(-10, 0))); // in February still
    ajoute(entree(TDate(1, 3, 2027), "MOIS SUIVANT", TMontant(5000, 0)));  // after the last month
    montre();

    EXPECT_EQ(mots(1), (std::vector<std::string>{"MOIS", "SOLDE", "REEL", "SOLDE", "BANQUE"}));
    std::size_t axe = std::string::npos;
    for (int k = 0; k < 12; ++k) {
        const unsigned mois = (3 + k - 1) % 12 + 1;
        const unsigned annee = k < 10 ? 2026 : 2027;
        char nom[8];
        std::snprintf(nom, sizeof nom, "%02u/%u", mois, annee);
        SCOPED_TRACE(nom);
        std::int64_t reel = 0;
        std::int64_t banque = 0;
        soldes(fin_du_mois(mois, annee), reel, banque);
        const int y = 2 + k;
        const std::vector<std::string> m = mots(y);
        ASSERT_GE(m.size(), 3u) << ecran.capture();
        EXPECT_EQ(m[0], nom);
        EXPECT_EQ(m[1], texte(reel));
        EXPECT_EQ(m[2], texte(banque));
        // One zero column for every month; the real balance's bar on its side of it; the bank
        // balance's end marked once.
        const std::string ligne = ecran.ligne(y);
        const std::size_t zero = ligne.find(AXE);
        if (axe == std::string::npos) axe = zero;
        EXPECT_EQ(zero, axe);
        ASSERT_NE(zero, std::string::npos);
        const std::string gauche = ligne.substr(0, zero);
        const std::string droite = ligne.substr(zero + 1);
        EXPECT_EQ(std::count(ligne.begin(), ligne.end(), BANQUE), 1);
        if (reel < 0) {
            EXPECT_NE(gauche.find(PLEIN), std::string::npos);
            EXPECT_EQ(droite.find(PLEIN), std::string::npos);
        } else {
            EXPECT_EQ(gauche.find(PLEIN), std::string::npos);
            EXPECT_EQ(droite.find(PLEIN) == std::string::npos, reel == 0);
        }
    }
    // April has no entry but the marking of March's: the real balance of March, another bank
    // balance. May to November are negative; the salary of December is marked in January.
    EXPECT_EQ(mots(3)[1], mots(2)[1]);
    EXPECT_EQ(mots(3)[2], "799.50");
    EXPECT_EQ(mots(4)[1], "-1600.50");
    EXPECT_EQ(mots(11)[1], "453.51");
    EXPECT_EQ(mots(11)[2], "799.50");
    EXPECT_EQ(mots(13)[1], "443.51");
    EXPECT_EQ(mots(13)[2], "2899.50");
    EXPECT_EQ(ecran.ligne_nette(16), "Tab : mois \x85 venir  P : imprimer  Esc : fin");
    EXPECT_EQ(ctx.date_sys, TDate(15, 2, 2027));
}

TEST_F(Evolution, TheBarsShareOneScaleAroundTheZeroColumn) {
    // Opening balances 200.00 and 100.00; in December the real balance goes to -200.00.
    ajoute(entree(TDate(5, 12, 2026), "DEBIT", TMontant(-400, 0)));
    montre();
    const std::string janvier = ecran.ligne(2);
    const std::string decembre = ecran.ligne(13);
    const std::size_t zero = janvier.find(AXE);
    ASSERT_EQ(decembre.find(AXE), zero);
    // 200.00 to the right and -200.00 to the left take as many cells.
    const auto pleins = [](const std::string& s) {
        return std::count(s.begin(), s.end(), PLEIN) + std::count(s.begin(), s.end(), BANQUE);
    };
    EXPECT_EQ(pleins(janvier.substr(zero + 1)), pleins(decembre.substr(0, zero)));
    EXPECT_GT(pleins(janvier.substr(zero + 1)), 0);
}

TEST_F(Evolution, PrintsTheFigures) {
    ctx.date_sys = TDate(3, 1, 2027);
    ajoute(marquee(entree(TDate(5, 12, 2026), "SALAIRE", TMontant(1000, 0)), TDate(2, 1, 2027)));
    ajoute(entree(TDate(2, 1, 2027), "LOYER", TMontant(-1300, -25)));
    ecran.tape("P");
    montre();
    EXPECT_EQ(ecran.ligne_nette(21), "Impression termin\x82"
                                     "e");
    std::string attendu = "\rEVOLUTION DES SOLDES DE 02/2026 A 01/2027 LE : 03/01/2027\r\r"
                          "MOIS      SOLDE REEL SOLDE BANQUE\r";
    for (const char* mois : {"02/2026", "03/2026", "04/2026", "05/2026", "06/2026", "07/2026",
                             "08/2026", "09/2026", "10/2026", "11/2026"})
        attendu += std::string(mois) + "       200.00       100.00\r";
    attendu += "12/2026      1200.00       100.00\r"
               "01/2027      -100.25      1100.00\r\r\r";
    EXPECT_EQ(contenu_fichier(imprimante), attendu);
    ecran.touche(key::esc);
    evolution(&ctx);
    for (int y = 2; y <= 14; ++y)
        EXPECT_EQ(ecran.ligne_nette(y), "");
    zone_de_travail_vide();
}

namespace {

// The months ahead from the working date 10/12/2026 and a real balance of 200.00: a salary on
// the 1st, a subscription on the 31st (the last day of a shorter month, then the 31st again), a
// quarterly interest, a yearly tax, and a bonus next due after the twelve months.
class MoisAVenir : public Evolution {
  protected:
    void SetUp() override {
        Evolution::SetUp();
        const auto op = [](int frequence, const TDate& suivant, const char* libelle, int francs) {
            compte_auto::Op o;
            o.frequence = frequence;
            o.suivant = suivant;
            o.date_op = suivant.Julian();
            o.libelle = libelle;
            o.francs = francs;
            return o.octets();
        };
        ecrit_fichier(compte_auto::DISQUE_AUTO,
                      op(1, TDate(1, 1, 2027), "SALAIRE", 1000) +
                          op(1, TDate(31, 12, 2026), "ABONNEMENT", -1000) +
                          op(3, TDate(15, 1, 2027), "INTERETS", 150) +
                          op(12, TDate(20, 3, 2027), "TAXE", -1200) +
                          op(12, TDate(15, 12, 2027), "PRIME", 5000));
    }
    // Every occurrence within the twelve months, by hand.
    struct Occurrence {
        TDate le;
        std::int64_t centimes;
    };
    static std::vector<Occurrence> occurrences() {
        std::vector<Occurrence> o;
        for (unsigned mois = 1; mois <= 11; ++mois)
            o.push_back({TDate(1, mois, 2027), 100000});
        const TDate fins[] = {TDate(31, 12, 2026), TDate(31, 1, 2027),  TDate(28, 2, 2027),
                              TDate(31, 3, 2027),  TDate(30, 4, 2027),  TDate(31, 5, 2027),
                              TDate(30, 6, 2027),  TDate(31, 7, 2027),  TDate(31, 8, 2027),
                              TDate(30, 9, 2027),  TDate(31, 10, 2027), TDate(30, 11, 2027)};
        for (const TDate& fin : fins)
            o.push_back({fin, -100000});
        for (unsigned mois : {1u, 4u, 7u, 10u})
            o.push_back({TDate(15, mois, 2027), 15000});
        o.push_back({TDate(20, 3, 2027), -120000});
        return o;
    }
    void montre_a_venir() {
        ecran.touche(key::tab);
        montre();
    }
};

} // namespace

TEST_F(MoisAVenir, TheTwelveMonthEndsAndTheLowestBalance) {
    const std::string compte = contenu_fichier(DISQUE);
    const std::string aut = contenu_fichier(compte_auto::DISQUE_AUTO);
    montre_a_venir();
    EXPECT_EQ(mots(1), (std::vector<std::string>{"MOIS", "SOLDE", "PREVU"}));
    const std::vector<Occurrence> toutes = occurrences();
    std::size_t axe = std::string::npos;
    for (int k = 0; k < 12; ++k) {
        const unsigned mois = k == 0 ? 12 : static_cast<unsigned>(k);
        const unsigned annee = k == 0 ? 2026 : 2027;
        std::int64_t attendu = 20000;
        for (const Occurrence& o : toutes)
            if (o.le <= fin_du_mois(mois, annee)) attendu += o.centimes;
        char nom[8];
        std::snprintf(nom, sizeof nom, "%02u/%u", mois, annee);
        SCOPED_TRACE(nom);
        const std::vector<std::string> m = mots(2 + k);
        ASSERT_GE(m.size(), 2u) << ecran.capture();
        EXPECT_EQ(m[0], nom);
        EXPECT_EQ(m[1], texte(attendu));
        // The bars as EVOLUTION draws them, without a bank balance's end.
        const std::string ligne = ecran.ligne(2 + k);
        const std::size_t zero = ligne.find(AXE);
        ASSERT_NE(zero, std::string::npos);
        if (axe == std::string::npos) axe = zero;
        EXPECT_EQ(zero, axe);
        EXPECT_EQ(ligne.find(BANQUE), std::string::npos);
        EXPECT_EQ(ligne.substr(0, zero).find(PLEIN) != std::string::npos, attendu < 0);
    }
    // The lowest balance after each day's occurrences, from 200.00 on the working date.
    std::vector<Occurrence> par_date = toutes;
    std::stable_sort(par_date.begin(), par_date.end(),
                     [](const Occurrence& a, const Occurrence& b) { return a.le < b.le; });
    std::int64_t solde = 20000;
    std::int64_t plus_bas = solde;
    TDate le(10, 12, 2026);
    for (std::size_t i = 0; i < par_date.size(); ++i) {
        solde += par_date[i].centimes;
        if ((i + 1 == par_date.size() || !(par_date[i + 1].le == par_date[i].le)) &&
            solde < plus_bas) {
            plus_bas = solde;
            le = par_date[i].le;
        }
    }
    ASSERT_EQ(le, TDate(31, 3, 2027)); // the 31st again after February's 28th
    EXPECT_EQ(ecran.ligne_nette(14), "Solde le plus bas : " + texte(plus_bas) + " le 31/03/2027");
    EXPECT_EQ(ecran.ligne_nette(16), "Tab : mois pass\x82s  P : imprimer  Esc : fin");
    // Nothing is written.
    EXPECT_EQ(contenu_fichier(DISQUE), compte);
    EXPECT_EQ(contenu_fichier(compte_auto::DISQUE_AUTO), aut);
}

TEST_F(MoisAVenir, TabGoesBackAndPPrintsThem) {
    ecran.touche(key::tab).touche(key::tab);
    montre();
    EXPECT_EQ(mots(1), (std::vector<std::string>{"MOIS", "SOLDE", "REEL", "SOLDE", "BANQUE"}));
    EXPECT_EQ(mots(13)[0], "12/2026");
    ecran.touche(key::tab).tape("P");
    montre();
    std::string attendu = "\rPREVISION DES SOLDES DE 12/2026 A 11/2027 LE : 10/12/2026\r\r"
                          "MOIS     SOLDE PREVU\r";
    const char* const soldes[12] = {"-800.00",  "-650.00",  "-650.00",  "-1850.00",
                                    "-1700.00", "-1700.00", "-1700.00", "-1550.00",
                                    "-1550.00", "-1550.00", "-1400.00", "-1400.00"};
    for (int k = 0; k < 12; ++k) {
        char ligne[32];
        std::snprintf(ligne, sizeof ligne, "%02d/%d %12s\r", k == 0 ? 12 : k, k == 0 ? 2026 : 2027,
                      soldes[k]);
        attendu += ligne;
    }
    attendu += "\rSolde le plus bas : -1850.00 le 31/03/2027\r\r\r";
    EXPECT_EQ(contenu_fichier(imprimante), attendu);
}

// No recurring operations: every month ends on the current real balance.
TEST_F(Evolution, WithoutRecurringOperationsTheMonthsAheadKeepTheBalance) {
    ecran.touche(key::tab);
    montre();
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(mots(2 + k)[1], "200.00") << k;
    EXPECT_EQ(ecran.ligne_nette(14), "Solde le plus bas : 200.00 le 10/12/2026");
}

namespace {

// Random recurring operations: frequencies of 1, 3 and 12 months and others, days past their
// month's end, schedule days that fit and that do not, some overdue, some next due after the
// twelve months, some that cannot be followed.
std::vector<compte_auto::Op> ops_au_hasard(std::mt19937& alea) {
    const auto tirage = [&](unsigned n) { return static_cast<unsigned>(alea() % n); };
    std::vector<compte_auto::Op> ops(1 + tirage(30));
    for (compte_auto::Op& o : ops) {
        static const int frequences[] = {1, 1, 3, 3, 12, 12, 2, 6, 0, -1};
        o.frequence = tirage(4) == 0 ? 1 + static_cast<int>(tirage(30))
                                     : frequences[tirage(sizeof frequences / sizeof(int))];
        const unsigned jour = 1 + tirage(31);
        const unsigned rang = 2025 * 12 + tirage(40); // January 2025 to April 2028
        const TDate fin = fin_du_mois(rang % 12 + 1, rang / 12);
        o.suivant = TDate(std::min(jour, fin.DayOfMonth()), rang % 12 + 1, rang / 12);
        if (tirage(20) == 0) o.suivant = TDate(31, 2, 2027);
        switch (tirage(4)) {
        case 0: { // the schedule's day some whole number of periods back; none (0) where
                  // that month has no such day
            const unsigned r = rang - tirage(4) * static_cast<unsigned>(std::max(o.frequence, 0));
            o.date_op = TDate(jour, r % 12 + 1, r / 12).Julian();
            break;
        }
        case 1: // a day that does not fit the schedule
            o.date_op = o.suivant.Julian() + 1 + tirage(400);
            break;
        case 2:
            o.date_op = o.suivant.Julian();
            break;
        default:
            o.date_op = 0;
        }
        o.francs = static_cast<std::int32_t>(tirage(3001)) - 1500;
    }
    return ops;
}

} // namespace

// The months ahead against a walk one day at a time that applies, each day, the occurrences
// the catch-up's own schedule puts on it.
TEST_F(Evolution, TheMonthsAheadOfRandomOperationsAreThoseOfADayByDayWalk) {
    const TDate travail = ctx.date_sys;
    const unsigned premier = travail.Year() * 12 + travail.Month() - 1;
    const TDate fin(1, (premier + 12) % 12 + 1, (premier + 12) / 12);
    for (unsigned graine = 1; graine <= 60; ++graine) {
        SCOPED_TRACE(graine);
        std::mt19937 alea(graine);
        std::string octets;
        for (const compte_auto::Op& o : ops_au_hasard(alea))
            octets += o.octets();
        ecrit_fichier(compte_auto::DISQUE_AUTO, octets);
        std::vector<Op_Auto> ops;
        ASSERT_EQ(Lecture_op_auto(compte_auto::DISQUE_AUTO, ops), 0);

        std::int64_t solde = centimes(ctx.solde_reel);
        std::int64_t plus_bas = solde;
        TDate le = travail;
        std::vector<std::int64_t> fins_de_mois;
        for (unsigned rang = 2025 * 12; rang < premier + 12; ++rang) {
            const unsigned mois = rang % 12 + 1;
            const unsigned annee = rang / 12;
            for (unsigned jour = 1; jour <= fin_du_mois(mois, annee).DayOfMonth(); ++jour) {
                const TDate date(jour, mois, annee);
                for (Op_Auto& op : ops)
                    while (op.Echue(fin) && TDate(op.Date_Suivant) == date) {
                        solde += centimes(op.Fiche_auto.montant);
                        op.Avance();
                    }
                if (solde < plus_bas) {
                    plus_bas = solde;
                    le = date;
                }
            }
            if (rang >= premier) fins_de_mois.push_back(solde);
        }
        for (const Op_Auto& op : ops)
            ASSERT_FALSE(op.Echue(fin)) << "an occurrence before the walk's first day";

        ecran.touche(key::tab);
        montre();
        for (std::size_t k = 0; k < fins_de_mois.size(); ++k)
            EXPECT_EQ(mots(2 + static_cast<int>(k))[1], texte(fins_de_mois[k])) << k;
        char date[16];
        std::snprintf(date, sizeof date, "%02u/%02u/%u", le.DayOfMonth(), le.Month(), le.Year());
        EXPECT_EQ(ecran.ligne_nette(14), "Solde le plus bas : " + texte(plus_bas) + " le " + date);
    }
}
