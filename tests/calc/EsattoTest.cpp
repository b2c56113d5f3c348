#include "calc/Esatto.h"
#include "calc/Grande.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string>
#include <vector>

using esatti::Esatto;
using esatti::Grande;

namespace {

Esatto D(double valore) {
    return Esatto::Decimale(valore);
}

// 1 + a half cent, as a fraction of some hundred bits over as many: the
// rounding of numbers longer than two machine words.
Esatto UnoEMezzoCentesimoLungo() {
    Esatto uno = Esatto::Intero(1);
    for (int i = 0; i < 30; ++i)
        uno = uno * (D(1.5) / D(1.5));
    return uno + D(0.005);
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
        {"a half over hundreds of bits", UnoEMezzoCentesimoLungo(), 101},
        {"its opposite", Esatto() - UnoEMezzoCentesimoLungo(), -101},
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

// The digits of the shortest text that reads back as valore, as the
// standard library writes it, with no zero at their end: the yardstick.
std::pair<std::int64_t, int> PiuBreve(double valore) {
    char testo[64];
    const auto scritto =
        std::to_chars(testo, testo + sizeof testo, valore, std::chars_format::scientific);
    const std::string s(testo, scritto.ptr);
    const std::size_t e = s.find('e');
    std::string cifre;
    int decimali = 0;
    bool dopo = false;
    for (std::size_t i = 0; i < e; ++i) {
        if (s[i] == '.') dopo = true;
        else if (s[i] != '-') {
            cifre += s[i];
            decimali += dopo ? 1 : 0;
        }
    }
    std::int64_t n = std::stoll(cifre);
    int esponente = std::stoi(s.substr(e + 1)) - decimali;
    for (; n != 0 && n % 10 == 0; n /= 10)
        ++esponente;
    if (n == 0) esponente = 0;
    return {valore < 0 ? -n : n, esponente};
}

// Every number reads as the shortest decimal that gives it back: money,
// readings and days as people write them, and the doubles of no short
// decimal, tiny, huge and negative.
TEST(Esatto, ANumberReadsAsTheShortestDecimalThatGivesItBack) {
    std::vector<double> valori = {0,      -0.0,      1,          105,     48.449,  1.005,
                                  0.1,    0.3,       1e15,       1e15 - 1, 123456789012345.0,
                                  0.1 + 0.2, 1.0 / 3, 2.5e-9,    1e-300,  1e300,   -4929.5075,
                                  9007199254740993.0, 99999999.99999999, 5e-324};
    std::mt19937_64 caso(20261217);
    for (int i = 0; i < 20000; ++i) {
        const int decimali = static_cast<int>(caso() % 10);
        const auto intero = static_cast<std::int64_t>(caso() % 100000000000ULL);
        valori.push_back((i % 2 ? -1 : 1) * static_cast<double>(intero) / std::pow(10.0, decimali));
        valori.push_back(std::ldexp(static_cast<double>(caso() >> 11), -static_cast<int>(caso() % 80)));
    }
    for (const double v : valori) {
        std::int64_t cifre = 0;
        int esponente = 0;
        ASSERT_TRUE(esatti::LeggiDecimale(v, cifre, esponente)) << v;
        std::int64_t n = cifre;
        int e = esponente;
        for (; n != 0 && n % 10 == 0; n /= 10)
            ++e;
        ASSERT_EQ(std::make_pair(n, n == 0 ? 0 : e), PiuBreve(v)) << v;
    }
    std::int64_t cifre = 0;
    int esponente = 0;
    EXPECT_FALSE(esatti::LeggiDecimale(INFINITY, cifre, esponente));
    EXPECT_FALSE(esatti::LeggiDecimale(NAN, cifre, esponente));
}

// A whole number grown past the words it keeps in itself and brought back
// by exact division is the number it was, at every size on the way.
TEST(Grande, AValueGrownPastItsOwnWordsAndBackIsTheSame) {
    const Grande inizio(-987654321987654321);
    std::vector<Grande> passi = {inizio};
    for (int i = 0; i < 24; ++i)
        passi.push_back(passi.back().Per(4000000007));
    for (std::size_t i = passi.size() - 1; i > 0; --i) {
        SCOPED_TRACE(i);
        const Grande& questo = passi[i];
        const Grande& prima = passi[i - 1];
        Grande diviso = questo;
        EXPECT_EQ(diviso.DividiPer(4000000007), 0u);
        EXPECT_EQ(Confronta(diviso, prima), 0);
        EXPECT_TRUE((questo - questo).Zero());
        EXPECT_EQ(Confronta(questo + questo - questo, questo), 0);
        const Grande spostato = std::move(diviso);
        EXPECT_EQ(Confronta(spostato * inizio, prima * inizio), 0);
    }
}

} // namespace
