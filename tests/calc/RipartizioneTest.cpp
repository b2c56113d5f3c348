// The sharing of a sum of cents by largest remainder, worked out exactly:
// the cases of each kind of weight, ties that are exact only in decimal,
// and the equal parts of weights that give no share.
#include "calc/Ripartizione.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

TEST(Ripartizione, EveryCentGoesToTheLargestRemaindersInTurn) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* perche;
        std::int64_t centesimi;
        std::vector<double> pesi;
        std::vector<std::int64_t> attese;
        bool uguali = false; // the weights gave no share
    } cases[] = {
        {"exact shares", 600, {1, 2, 3}, {100, 200, 300}},
        {"ties go to the earlier row", 100, {1, 1, 1}, {34, 33, 33}},
        {"ties go to the earlier row, two cents", 2, {5, 5, 5}, {1, 1, 0}},
        // 528.48 and 247.52: the larger fraction takes the cent, not the first row.
        {"the larger fraction first", 776, {85.4, 40}, {528, 248}},
        {"a negative sum", -100, {1, 1, 1}, {-33, -33, -34}},
        // -1.25 and -3.75 floor to -2 and -4; the cent left goes to -2.
        {"a negative sum by weights", -5, {1, 3}, {-1, -4}},
        {"nothing to share", 0, {1, 2}, {0, 0}},
        {"all weights 0: equal parts", 10, {0, 0, 0}, {4, 3, 3}, true},
        {"all weights 0: equal parts of a negative sum", -10, {0, 0, 0}, {-3, -3, -4}, true},
        {"weights that cancel: equal parts", 10, {1, -1}, {5, 5}, true},
        // As written, 0.1 + 0.2 - 0.3 is 0 (in binary, 5.6e-17).
        {"weights that cancel: equal parts", 3, {0.1, 0.2, -0.3}, {1, 1, 1}, true},
        {"a weight that is not a number: equal parts", 7, {1, nan}, {4, 3}, true},
        {"one row takes it all", 12345, {7}, {12345}},
        {"one row of weight 0 too", 12345, {0}, {12345}, true},
        {"a row of weight 0 among others gets nothing", 100, {0, 1, 1}, {0, 50, 50}},
        // Ten instalments of 10 % of 5 cents: rounded one by one each would
        // be a cent, and the last -4 cents.
        {"more rows than cents", 5, std::vector<double>(10, 10), {1, 1, 1, 1, 1, 0, 0, 0, 0, 0}},
        {"no rows", 100, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.perche);
        bool uguali = !c.uguali;
        EXPECT_EQ(RipartisciCentesimi(c.centesimi, c.pesi, &uguali), c.attese);
        EXPECT_EQ(uguali, c.uguali);
    }
}

// Uneven weights of many rows: the shares add up to the sum and none is
// a cent or more from its exact share.
TEST(Ripartizione, SharesAddUpAndStayWithinACentOfTheExactOnes) {
    std::uint64_t seme = 12345;
    const auto caso = [&](std::uint64_t limite) {
        seme = seme * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::int64_t>((seme >> 33) % limite);
    };
    for (int prova = 0; prova < 200; ++prova) {
        const std::int64_t centesimi = caso(20000000) - 5000000;
        std::vector<double> pesi(static_cast<std::size_t>(1 + caso(40)));
        double totale = 0;
        for (double& peso : pesi) {
            peso = static_cast<double>(caso(100000)) / 7;
            totale += peso;
        }
        const std::vector<std::int64_t> parti = RipartisciCentesimi(centesimi, pesi);
        ASSERT_EQ(parti.size(), pesi.size());
        std::int64_t somma = 0;
        for (std::size_t i = 0; i < parti.size(); ++i) {
            somma += parti[i];
            const double esatta = totale > 0 ? centesimi * pesi[i] / totale
                                             : static_cast<double>(centesimi) / pesi.size();
            EXPECT_LT(std::fabs(parti[i] - esatta), 1) << prova << " " << i;
        }
        EXPECT_EQ(somma, centesimi) << prova;
    }
}

// Shares that are exact halves as written, whatever their binary values:
// 5.051,05 : 1.010,21 : 6.061,26 of 6.061,26 (in cents) gives 2.525,525,
// 505,105 and 3.030,63; the floors leave a cent, which goes to the first of
// the two rows that tie. Worked in binary fractions, the rounding noise of
// the shares gave it to the second.
TEST(Ripartizione, RemaindersThatAreEqualAsWrittenTieWhateverTheirBinaryValues) {
    const struct {
        const char* perche;
        std::int64_t centesimi;
        std::vector<Peso> pesi;
        std::vector<std::int64_t> attese;
    } cases[] = {
        {"cents",
         606126,
         {Peso::Intero(505105), Peso::Intero(101021), Peso::Intero(606126)},
         {252553, 50510, 303063}},
        {"cents, a negative sum",
         -606126,
         {Peso::Intero(505105), Peso::Intero(101021), Peso::Intero(606126)},
         {-252552, -50511, -303063}},
        {"numbers as written",
         642,
         {Peso::Decimale(5.35), Peso::Decimale(1.07), Peso::Decimale(6.42)},
         {268, 53, 321}},
        {"numbers as written, in another order",
         642,
         {Peso::Decimale(1.07), Peso::Decimale(5.35), Peso::Decimale(6.42)},
         {54, 267, 321}},
        // Consumptions 5,25, 1,05 and 6,30 over the same days.
        {"differences over days",
         630,
         {Peso::Differenza(105.25, 100, 181), Peso::Differenza(201.05, 200, 181),
          Peso::Differenza(306.3, 300, 181)},
         {263, 52, 315}},
        // 10/3, 10/6 and 10/2 are 2 : 1 : 3: 1,00 of 6,00, 3,00 and 2,00.
        {"differences over other days",
         600,
         {Peso::Differenza(10, 0, 3), Peso::Differenza(10, 0, 6), Peso::Differenza(10, 0, 2)},
         {200, 100, 300}},
        // A third of 1,00 each (1,1 - 0,1 is 1 as written): the first by its place.
        {"differences over other days, a tie",
         100,
         {Peso::Differenza(2, 1, 3), Peso::Differenza(4, 2, 6), Peso::Differenza(1.1, 0.1, 3)},
         {34, 33, 33}},
        // 1e-300 is 10^-300 as written: its row's share is far below a cent.
        {"weights far apart", 100, {Peso::Decimale(1e-300), Peso::Decimale(1e300)}, {0, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.perche);
        bool uguali = true;
        EXPECT_EQ(RipartisciCentesimi(c.centesimi, c.pesi, &uguali), c.attese);
        EXPECT_FALSE(uguali);
    }
}

// Weights that nearly cancel would give shares beyond any bill: they share
// in equal parts.
TEST(Ripartizione, WeightsThatNearlyCancelShareInEqualParts) {
    bool uguali = false;
    EXPECT_EQ(
        RipartisciCentesimi(
            100, {Peso::Decimale(1e300), Peso::Decimale(-1e300), Peso::Decimale(1e-300)}, &uguali),
        (std::vector<std::int64_t>{34, 33, 33}));
    EXPECT_TRUE(uguali);
}

} // namespace
