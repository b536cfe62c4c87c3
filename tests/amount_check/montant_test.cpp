// The older amount module of amount_check: only the sign fix normalises, there is no carry.
#include "montant.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>

namespace {

struct CasSansRetenue {
    int francs, centimes;
    int francs_attendus, centimes_attendus;
    // The whole amount fills the 13 columns, sign and point included, whatever the number of
    // centime digits.
    const char* texte_largeur_13;
};

class SansRetenue : public ::testing::TestWithParam<CasSansRetenue> {};

TEST_P(SansRetenue, SignFixAloneNormalises) {
    const CasSansRetenue& cas = GetParam();
    TMontant m(cas.francs, cas.centimes);
    EXPECT_EQ(m.Francs, cas.francs_attendus);
    EXPECT_EQ(m.Centimes, cas.centimes_attendus);
    std::ostringstream out;
    out << std::setw(13) << m;
    EXPECT_EQ(out.str(), cas.texte_largeur_13);
}

// A franc is borrowed as long as one is left and the signs differ: 5 and -150 become 4 and -50,
// then 3 and 50, but 1 and -250 stop at 0 and -150, where the minus can come only from the
// centimes.
INSTANTIATE_TEST_SUITE_P(AmountCheck, SansRetenue,
                         ::testing::Values(CasSansRetenue{0, 250, 0, 250, "        0.250"},
                                           CasSansRetenue{1, -250, 0, -150, "       -0.150"},
                                           CasSansRetenue{5, -150, 3, 50, "         3.50"},
                                           CasSansRetenue{1, -11, 0, 89, "         0.89"}));

TEST(AmountCheck, SumOfTheDriver) {
    // The parts add up to 1 and -11, so the sum needs the sign fix too to give 0.89.
    TMontant somme = TMontant(1, 1) + TMontant(0, -12);
    std::ostringstream out;
    out << std::setw(13) << somme;
    EXPECT_EQ(out.str(), "         0.89");
}

} // namespace
