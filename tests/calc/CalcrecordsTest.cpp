#include "calc/Calcrecords.h"

#include "calc/Clsriparto.h"
#include "tests/calc/Support.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

using quilbase::clsDateTime;
using quilbase::clsString;

namespace {

TEST(CalcRounding, HalvesGoUpOnBothSidesOfZero) {
    const struct {
        double in, out;
    } cases[] = {
        {0.125, 0.13}, {-0.125, -0.12}, {1.005, 1.01},        {-2.346, -2.35}, {0, 0},
        {2.345, 2.35}, {-2.345, -2.34}, {145.574999, 145.57}, {1e300, 0},      {NAN, 0},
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

TEST(CalcCells, SumAddsAllFourNumbersAndZeroKeepsItemAndFlags) {
    clsVoce voce("Imposta", tvImposta, 10);
    clsImporto a(&voce, false, 1, 2, 10, true);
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
    clsImporto c(&voce, false, 0, 2.345, 0, false);
    EXPECT_DOUBLE_EQ(c.Arrotonda(), 2.35);
    EXPECT_DOUBLE_EQ(c.Importo, 2.35);
}

TEST(CalcItems, OnlyBandsAndVatItemsHaveTwoColumns) {
    for (int tipo = tvFascia; tipo <= tvTotale; ++tipo) {
        clsVoce voce("x", tipo, 0);
        EXPECT_EQ(voce.NumeroColonne(), tipo == tvFascia || tipo == tvImposta ? 2 : 1) << tipo;
    }
    EXPECT_EQ(clsVoce("Imposta", tvImposta, 10).Intestazione().ToStd(), "Imposta\tImpon.\tIVA 10%");
    EXPECT_EQ(clsVoce("Imposta", tvImposta, 10.5).Intestazione().ToStd(),
              "Imposta\tImpon.\tIVA 10.5%");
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
