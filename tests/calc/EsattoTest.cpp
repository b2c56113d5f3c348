#include "calc/Esatto.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

using esatti::Esatto;

namespace {

Esatto D(double valore) {
    return Esatto::Decimale(valore);
}

// Each value is worked out from the numbers as written and rounded once,
// half away from zero, on the value itself.
TEST(Esatto, CentsRoundHalfAwayFromZeroOnTheValueAsWritten) {
    const struct {
        const char* cosa;
        Esatto valore;
        std::optional<std::int64_t> centesimi;
    } cases[] = {
        {"48,449 x 105: the double product lies below the half", D(48.449) * D(105), 508715},
        {"1,005 as written, not the double below it", D(1.005), 101},
        {"a negative half goes down", D(-2.345), -235},
        {"just below a half stays", D(2.344999), 234},
        {"a third", Esatto::Intero(100) / Esatto::Intero(3), 3333},
        {"a sixth of a cent above a half", D(0.005) + Esatto::Intero(1) / Esatto::Intero(600),
         1},
        {"90 days of 365 of 4.929,5075", D(4929.5075) * D(90) / D(365), 121550},
        {"a difference of readings", D(1040.3) - D(1000.1), 4020},
        {"divided by zero is no number", D(5) / Esatto(), std::nullopt},
        {"infinity is no number", D(INFINITY) * D(2), std::nullopt},
        {"beyond 2^62 cents", D(1e300), std::nullopt},
        {"zero", Esatto(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cosa);
        EXPECT_EQ(c.valore.Centesimi(), c.centesimi);
    }
}

// Many terms over their least common denominator: the sum is the exact
// one, also of thousands of rows of different days.
TEST(Esatto, ASumOfManyRowsIsExact) {
    std::vector<Esatto> termini;
    double circa = 0;
    for (int riga = 1; riga <= 2000; ++riga) {
        termini.push_back(D(60.25) * D(90) / Esatto::Intero(riga % 97 + 1));
        circa += 60.25 * 90 / (riga % 97 + 1);
    }
    const Esatto somma = Esatto::Somma(termini);
    Esatto aDueADue;
    for (int i = 0; i < 200; ++i)
        aDueADue = aDueADue + termini[static_cast<std::size_t>(i)];
    EXPECT_EQ(Confronta(Esatto::Somma({termini.begin(), termini.begin() + 200}), aDueADue), 0);
    EXPECT_GT(somma.Segno(), 0);
    const std::optional<std::int64_t> centesimi = somma.Centesimi();
    ASSERT_TRUE(centesimi.has_value());
    EXPECT_NEAR(static_cast<double>(*centesimi), circa * 100, 1);
}

} // namespace
