#include "calc/Calcrecords.h"

#include "QuilBase/Clscurrency.h"
#include "calc/Clsriparto.h"
#include "tests/calc/Support.h"
#include "tests/support/KindFormScope.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

using quilbase::clsDateTime;
using quilbase::clsString;

namespace {

TEST(CalcRounding, HalvesGoAwayFromZero) {
    const struct {
        double in, out;
    } cases[] = {
        {0.125, 0.13}, {-0.125, -0.13}, {1.005, 1.01},        {-2.346, -2.35}, {0, 0},
        {2.345, 2.35}, {-2.345, -2.35}, {145.574999, 145.57}, {1e300, 0},      {NAN, 0},
    };
    for (const auto& c : cases) {
        const double got = ArrotondaCentesimi(c.in);
        if (std::abs(c.in) > 1e100) {
            // Far beyond any bill: saturates instead of wrapping round.
            EXPECT_GT(got, 9e16) << c.in;
        } else {
            EXPECT_DOUBLE_EQ(got, c.out) << c.in;
        }
    }
}

TEST(CalcRounding, CentsAreWholeAndRoundedAsAmountsAre) {
    const struct {
        double in;
        std::int64_t out;
    } cases[] = {{0.125, 13}, {-0.125, -13}, {1.005, 101}, {114.12, 11412}, {0.1 + 0.2, 30}};
    for (const auto& c : cases)
        EXPECT_EQ(Centesimi(c.in), c.out) << c.in;
}

// An amount's cents are what the archive's money values make of it, ties of
// both signs and large amounts alike: one rule, half away from zero.
TEST(CalcRounding, CentsAreWhatTheArchivesMoneyMakesOfAnAmount) {
    const double cases[] = {2.345,  -2.345,       0.005,           -0.005,           1.005,
                            -1.005, 0.125,        -0.125,          -2.346,           145.574999,
                            -43.25, 1e12 + 0.125, -(1e12 + 0.125), 90071992547409.91};
    for (const double x : cases)
        EXPECT_EQ(Centesimi(x), quilbase::clsCurrency(x, 2).Mantissa()) << x;
    std::mt19937_64 caso(10);
    std::uniform_real_distribution<double> importo(-1e9, 1e9);
    for (int i = 0; i < 100000; ++i) {
        // Whole cents and a half, as a decimal tie comes.
        const double x = (std::floor(importo(caso)) + 0.5) / 100;
        ASSERT_EQ(Centesimi(x), quilbase::clsCurrency(x, 2).Mantissa()) << x;
    }
}

TEST(CalcRounding, APercentageOfCentsRoundsItsHalvesAwayFromZeroAtAnySize) {
    const struct {
        std::int64_t centesimi;
        double percentuale;
        std::int64_t attesi;
    } cases[] = {
        {4325, 10, 433},
        {-4325, 10, -433},
        {12345, 10.5, 1296}, // 1296.2250
        {1000, 0, 0},
        // 1024.265 and 640.015 euro: 0.01 x 4655.75 x 22 as a double is
        // just under the half cent, and would round down.
        {465575, 22, 102427},
        {640015, 10, 64002},
        {123456789012, 22, 27160493583}, // 27160493582.64
    };
    for (const auto& c : cases)
        EXPECT_EQ(PercentualeCentesimi(c.centesimi, c.percentuale), c.attesi)
            << c.centesimi << " " << c.percentuale;
}

// Cents held as an amount round to themselves again below 2^50 cents: what
// lets a row add a cell's cents to the sum of the cells before it.
TEST(CalcRounding, CentsHeldAsAnAmountRoundToThemselves) {
    constexpr std::int64_t kStabili = std::int64_t{1} << 50;
    std::vector<std::int64_t> centesimi = {
        0, 1, -1, 5, 99, 100, 101, 11412, -11412, kStabili - 1, -(kStabili - 1)};
    std::mt19937_64 caso(11);
    for (int i = 0; i < 100000; ++i) {
        const auto c = static_cast<std::int64_t>(caso() % (std::uint64_t{1} << (caso() % 51)));
        centesimi.push_back(caso() & 1 ? -c : c);
    }
    for (const std::int64_t c : centesimi) {
        ASSERT_TRUE(CentesimiStabili(c)) << c;
        ASSERT_EQ(Centesimi(DaCentesimi(c)), c);
        ASSERT_EQ(ArrotondaCentesimi(DaCentesimi(c)), DaCentesimi(c)) << c;
    }
    EXPECT_FALSE(CentesimiStabili(kStabili));
    EXPECT_FALSE(CentesimiStabili(-kStabili));
}

// A cell appended to a row makes its cells and total what rounding and
// summing every cell again makes them: amounts rounded or not, large ones,
// and one past 2^52 cents that moves by a cent when rounded.
TEST(CalcCells, AnAppendedCellTotalsAsTheWholeRowDoes) {
    const double oltre = DaCentesimi(7928840101510754);
    const struct {
        std::vector<double> prima, aggiunte;
    } cases[] = {
        {{0.125, 33.3333, 9.394, -2.345}, {4.6827, 1.005, 0, -0.005}},
        {{}, {0.1, 0.2}},
        {{1e12 + 0.123}, {7e12 + 0.555, 3.3}},
        {{oltre, 0.1}, {9.394, 0.7}},
        {{0.1}, {oltre, 4.6827, 0.2}},
    };
    clsRiparto riparto(nullptr, 1);
    for (const auto& c : cases) {
        clsCalcolo aggiunte(&riparto, 1, 0, 0, clsDateTime(), clsDateTime(), 0, false);
        clsCalcolo intere(&riparto, 1, 0, 0, clsDateTime(), clsDateTime(), 0, false);
        for (const double importo : c.prima) {
            aggiunte.Importi.AddValue(clsImporto({.DueColonne = false, .Importo = importo}), 1);
            intere.Importi.AddValue(clsImporto({.DueColonne = false, .Importo = importo}), 1);
        }
        aggiunte.CalcolaTotale();
        intere.CalcolaTotale();
        for (const double importo : c.aggiunte) {
            SCOPED_TRACE(std::to_string(importo));
            const clsImporto cella({.DueColonne = false, .Importo = importo});
            aggiunte.AggiungiCella(cella);
            intere.Importi.AddValue(cella, 1);
            intere.CalcolaTotale();
            ASSERT_EQ(aggiunte.Importi.Count(), intere.Importi.Count());
            for (int k = 0; k < intere.Importi.Count(); ++k)
                EXPECT_EQ(aggiunte.GetImporto(k).Importo, intere.GetImporto(k).Importo) << k;
            EXPECT_EQ(aggiunte.Totale, intere.Totale);
        }
    }
}

TEST(CalcCells, SumAddsAllFourNumbersAndZeroKeepsItemAndFlags) {
    clsVoce voce("Imposta", tvImposta, 10);
    clsImporto a({.Voce = &voce,
                  .DueColonne = false,
                  .Quantita = 1,
                  .Importo = 2,
                  .IVA = 10,
                  .IsTotale = true});
    a.Imponibile = 3;
    clsImporto b = a;
    b.Somma(a);
    EXPECT_EQ(b.Quantita, 2);
    EXPECT_EQ(b.Imponibile, 6);
    EXPECT_EQ(b.Importo, 4);
    EXPECT_EQ(b.IVA, 20);
    b.Azzera();
    EXPECT_EQ(b.Quantita + b.Imponibile + b.Importo + b.IVA, 0);
    EXPECT_EQ(b.Voce, &voce);
    EXPECT_FALSE(b.DueColonne);
    EXPECT_TRUE(b.IsTotale);
    clsImporto c({.Voce = &voce, .DueColonne = false, .Importo = 2.345});
    EXPECT_DOUBLE_EQ(c.Arrotonda(), 2.35);
    EXPECT_DOUBLE_EQ(c.Importo, 2.35);
}

TEST(CalcItems, OnlyBandsAndVatItemsHaveTwoColumns) {
    for (int tipo = tvFascia; tipo <= tvTotale; ++tipo) {
        clsVoce voce("x", tipo, 0);
        EXPECT_EQ(voce.NumeroColonne(), tipo == tvFascia || tipo == tvImposta ? 2 : 1) << tipo;
    }
    EXPECT_EQ(clsVoce("Imposta", tvImposta, 10).Intestazione().ToStd(), "Imposta\tImpon.\tIVA 10%");
    // The rate as its form shows it: before, "10.5", which an Italian reads
    // as a hundred and five.
    EXPECT_EQ(clsVoce("Imposta", tvImposta, 10.5).Intestazione().ToStd(),
              "Imposta\tImpon.\tIVA 10,5%");
}

// A heading's bounds and rate are written by their kinds, in the forms the
// application's table installs at start: a band's bound as a reading, the
// rate as a percentage. Before, always as a form shows a field, whatever
// the table said.
TEST(CalcItems, HeadingsWriteBoundsAndRatesInTheFormsOfTheirKinds) {
    using quilbase::NumberForm;
    using quilbase::NumberKind;
    clsVoce fascia("Base", tvFascia, 0);
    fascia.Minimo = 1000;
    fascia.Massimo = 2500.5;
    const clsVoce imposta("Imposta", tvImposta, 10);
    EXPECT_EQ(fascia.Intestazione().ToStd(), "Base\xA7"
                                             "fascia 1000-2500,5 #um#\xA7\t#um#\t\x80");
    EXPECT_EQ(imposta.Intestazione().ToStd(), "Imposta\tImpon.\tIVA 10%");
    const testsupport::KindFormScope lettura(
        NumberKind::kReading, {NumberForm::kHeld, NumberForm::kFixed, NumberForm::kGrouped});
    const testsupport::KindFormScope percento(NumberKind::kPercent,
                                              {2, NumberForm::kFixed, NumberForm::kPlain});
    EXPECT_EQ(fascia.Intestazione().ToStd(), "Base\xA7"
                                             "fascia 1.000-2.500,5 #um#\xA7\t#um#\t\x80");
    EXPECT_EQ(imposta.Intestazione().ToStd(), "Imposta\tImpon.\tIVA 10,00%");
}

// A band item over a tariff without archive, so the bounds alone decide.
struct PerPersona {
    double persone;
    const char* minimi;
    const char* massimi;
    double attesa;
};

TEST(CalcBands, PerPersonBoundsFollowThePersonsAndTheShortLists) {
    const PerPersona cases[] = {
        {0, "0,40,60", "40,60,100", 40},   // k = 0: 0..40 of 70
        {2.7, "0,40,60", "40,60,100", 20}, // k = 1 (1.7 truncated): 40..60
        {10, "0,40,60", "40,60,100", 10},  // k = 2, the last: 60..100
        {2.7, "0,40,60", "40", 0},         // no upper bound at k = 1: 0
        {2, "", "", 20},                   // no lists: 10 x 2 .. 20 x 2
    };
    for (const auto& c : cases) {
        clsRiparto riparto(nullptr, 1);
        InsiemeUsi usi(true);
        riparto.Tariffa = std::make_unique<clsTariffa>(nullptr, -1, usi);
        auto* voce = new clsVoce();
        voce->Tipo = tvFascia;
        voce->PerNumPersone = true;
        voce->Minimo = 10;
        voce->Massimo = 20;
        voce->Prezzo = 1;
        if (*c.minimi) voce->Minimi.SetText(c.minimi, ',', true, 0);
        if (*c.massimi) voce->Massimi.SetText(c.massimi, ',', true, 0);
        riparto.Tariffa->Voci.Add(voce);
        clsCalcolo riga(&riparto, 1, 0, 70, clsDateTime(), clsDateTime(), c.persone, false);
        riga.ConsumoInFattura = 70;
        riga.CalcolaImporti();
        ASSERT_EQ(riga.Importi.Count(), 1);
        EXPECT_DOUBLE_EQ(riga.GetImporto(0).Quantita, c.attesa) << c.persone << " " << c.massimi;
        EXPECT_DOUBLE_EQ(riga.Totale, c.attesa);
    }
}

TEST(CalcBands, BandQuantitiesAndRowOrder) {
    const struct {
        double minimo, massimo;
        bool infinito;
        double quantita;
    } cases[] = {{0, 50, false, 50}, {50, 0, true, 20}, {80, 120, false, 0}};
    for (const auto& c : cases) {
        clsRiparto riparto(nullptr, 1);
        InsiemeUsi usi(true);
        riparto.Tariffa = std::make_unique<clsTariffa>(nullptr, -1, usi);
        auto* voce = new clsVoce();
        voce->Minimo = c.minimo;
        voce->Massimo = c.massimo;
        voce->Infinito = c.infinito;
        voce->Prezzo = 1.2;
        riparto.Tariffa->Voci.Add(voce);
        clsCalcolo riga(&riparto, 1, 100, 170, clsDateTime(), clsDateTime(), 1, false);
        riga.ConsumoInFattura = 70;
        riga.CalcolaImporti();
        EXPECT_DOUBLE_EQ(riga.GetImporto(0).Quantita, c.quantita);
        EXPECT_DOUBLE_EQ(riga.GetImporto(0).Importo, ArrotondaCentesimi(1.2 * c.quantita));
    }
    clsRiparto riparto(nullptr, 1);
    clsCalcolo a(&riparto, 1, 0, 0, clsDateTime(), clsDateTime(), 0, false);
    clsCalcolo b(&riparto, 2, 0, 0, clsDateTime(), clsDateTime(), 0, false);
    a.Ordine = 3;
    b.Ordine = 1;
    EXPECT_GT(ConfrontaOrdine(&a, &b), 0);
    EXPECT_LT(ConfrontaOrdine(&b, &a), 0);
    EXPECT_EQ(ConfrontaOrdine(&a, &a), 0);
    EXPECT_LT(ConfrontaOrdine(nullptr, &a), 0);
    // A cell beyond the row is a default one.
    EXPECT_EQ(a.GetImporto(5).Voce, nullptr);
    EXPECT_TRUE(a.GetImporto(5).DueColonne);
}

} // namespace
