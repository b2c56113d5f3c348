// The table of formats: each kind of number as a person reads it, and as a
// slip hands it to its template's formulas.
#include "app/Formati.h"

#include "QuilBase/Clsdatetime.h"
#include "QuilBase/Numbertext.h"
#include "table/Fieldinput.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>

using formati::Formato;
using quilbase::clsString;

namespace {

const char* Nome(Formato f) {
    switch (f) {
    case Formato::Importo:
        return "Importo";
    case Formato::Lettura:
        return "Lettura";
    case Formato::Consumo:
        return "Consumo";
    case Formato::Quantita:
        return "Quantita";
    case Formato::Percentuale:
        return "Percentuale";
    case Formato::Conteggio:
        return "Conteggio";
    case Formato::Limite:
        return "Limite";
    case Formato::Numero:
        return "Numero";
    }
    return "?";
}

} // namespace

TEST(Formati, EachKindAsAPersonReadsItAndAsFormulasReadIt) {
    const struct {
        Formato formato;
        double valore;
        const char* testo;
        const char* variabile;
    } cases[] = {
        {Formato::Importo, 1234.5, "1.234,50", "1234.50"},
        {Formato::Importo, -3.456, "-3,46", "-3.46"},
        // Money rounds by its own rule: halves up, 1.005 (held just below)
        // to 1.01.
        {Formato::Importo, 1.005, "1,01", "1.01"},
        {Formato::Importo, 249804.53, "249.804,53", "249804.53"},
        // A big amount keeps its cents, never a double's binary tail.
        {Formato::Importo, 123456789.99, "123.456.789,99", "123456789.99"},
        {Formato::Importo, 0, "0,00", "0.00"},
        // A reading: the decimal comma, never grouped, as a form shows it;
        // "1.125" would read as a thousand and more.
        {Formato::Lettura, 1.125, "1,125", "1.125"},
        {Formato::Lettura, 1234.5, "1234,5", "1234.5"},
        {Formato::Lettura, 100, "100", "100"},
        // Consumption beside amounts: grouped as they are.
        {Formato::Consumo, 450181.875, "450.181,88", "450181.88"},
        {Formato::Consumo, 20, "20,00", "20.00"},
        {Formato::Consumo, -3.456, "-3,46", "-3.46"},
        {Formato::Consumo, 123456789.99, "123.456.789,99", "123456789.99"},
        {Formato::Quantita, 1.125, "1,13", "1.13"},
        {Formato::Quantita, 12.25, "12,25", "12.25"},
        {Formato::Percentuale, 10, "10", "10"},
        {Formato::Percentuale, 10.5, "10,5", "10.5"},
        {Formato::Percentuale, 100.0 / 3, "33,3333333333", "33.3333333333"},
        // Counts without decimals, a part of a person with them.
        {Formato::Conteggio, 1000, "1.000", "1000"},
        {Formato::Conteggio, 2.5, "2,5", "2.5"},
        {Formato::Conteggio, 181, "181", "181"},
        {Formato::Conteggio, 1001, "1.001", "1001"},
        // A bound keeps every decimal: "fino a 0,125", "da 0 a 50.000".
        {Formato::Limite, 50000, "50.000", "50000"},
        {Formato::Limite, 0.125, "0,125", "0.125"},
        {Formato::Limite, -2147483648.0, "-2.147.483.648", "-2147483648"},
        {Formato::Numero, 1234, "1234", "1234"},
        {Formato::Numero, 7, "7", "7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(Nome(c.formato)) + " " + std::to_string(c.valore));
        EXPECT_EQ(formati::Testo(c.formato, c.valore).ToStd(), c.testo);
        EXPECT_EQ(formati::Variabile(c.formato, c.valore).ToStd(), c.variabile);
    }
}

// Amounts from their cents, exact at any size; in words and in cents as the
// postal slips print them.
TEST(Formati, AmountsFromTheirCents) {
    const struct {
        std::int64_t centesimi;
        const char* testo;
        const char* variabile;
        const char* cifre;
        const char* lettere;
    } cases[] = {
        {11412, "114,12", "114.12", "11412", "centoquattordici/12"},
        {123450, "1.234,50", "1234.50", "123450", "milleduecentotrentaquattro/50"},
        {5, "0,05", "0.05", "5", "zero/05"},
        {18000, "180,00", "180.00", "18000", "centottanta/00"},
        {INT64_MAX, "92.233.720.368.547.758,07", "92233720368547758.07", "9223372036854775807",
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.centesimi);
        EXPECT_EQ(formati::Importo(c.centesimi).ToStd(), c.testo);
        EXPECT_EQ(formati::VariabileImporto(c.centesimi).ToStd(), c.variabile);
        EXPECT_EQ(formati::CentesimiInCifre(c.centesimi).ToStd(), c.cifre);
        if (c.lettere) {
            EXPECT_EQ(formati::InLettere(c.centesimi).ToStd(), c.lettere);
        }
    }
}

TEST(Formati, Dates) {
    const quilbase::clsDateTime data(clsString("31/12/2025"));
    EXPECT_EQ(formati::Data(data).ToStd(), "31/12/2025");
    EXPECT_EQ(formati::DataBreve(data).ToStd(), "31/12/25");
    EXPECT_EQ(formati::DataEOra(data).ToStd(), "31/12/2025");
    const quilbase::clsDateTime ora(clsString("31/12/2025 10:30"));
    EXPECT_EQ(formati::Data(ora).ToStd(), "31/12/2025");
    EXPECT_EQ(formati::DataEOra(ora).ToStd(), "31/12/2025 10:30:00");
    EXPECT_EQ(formati::Data(quilbase::clsDateTime()).ToStd(), "");
    EXPECT_EQ(formati::DataBreve(quilbase::clsDateTime()).ToStd(), "");
}

// A reading and a rate print as their field shows them in a form.
TEST(Formati, ReadingsAndRatesAsTheirFormsShowThem) {
    for (const char* stored : {"1.125", "1234.5", "100", "0.001", "-2.5", "10.5"}) {
        const double valore = clsString(stored).ToDouble(0, false);
        const std::string forma = zorvan::ShownFieldText('F', stored).ToStd();
        EXPECT_EQ(formati::Testo(Formato::Lettura, valore).ToStd(), forma) << stored;
        EXPECT_EQ(formati::Testo(Formato::Percentuale, valore).ToStd(), forma) << stored;
    }
}

// The layers below the application write their kinds of number in the
// forms of the rows the table maps them to; the test program installs the
// table as the program does at start.
TEST(Formati, TheLayersBelowWriteEachKindAsItsRow) {
    using quilbase::NumberKind;
    const struct {
        NumberKind tipo;
        Formato formato;
    } cases[] = {
        {NumberKind::kReading, Formato::Lettura},  {NumberKind::kPercent, Formato::Percentuale},
        {NumberKind::kCount, Formato::Conteggio},  {NumberKind::kBound, Formato::Limite},
        {NumberKind::kKey, Formato::Numero},
    };
    for (const auto& c : cases)
        for (const double valore : {1000.0, 1234.5, 1.125, -0.5, 2147483647.0, 100.0 / 3}) {
            SCOPED_TRACE(std::string(Nome(c.formato)) + " " + std::to_string(valore));
            EXPECT_EQ(quilbase::KindText(c.tipo, valore).ToStd(),
                      formati::Testo(c.formato, valore).ToStd());
        }
}
