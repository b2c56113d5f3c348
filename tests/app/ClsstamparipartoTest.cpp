// The apportionment table: its columns and widths from hand-built rows, the
// table of a small computed apportionment read back from the grid (headings,
// rows, formats, styles, totals, header), and the same print previewed and
// printed to PDF.
#include "app/Clsstampariparto.h"

#include "QuilBase/Clsdatetime.h"
#include "calc/Calcrecords.h"
#include "platform/pdf/Wppdf.h"
#include "tests/app/Stampe.h"
#include "tests/support/KindFormScope.h"
#include "tests/support/Pdfpages.h"
#include "tests/support/Shots.h"
#include "tests/support/TempDir.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using apptest::RipartoArchive;
using apptest::Stile;
using apptest::Testi;
using apptest::Testo;
using quilbase::clsDateTime;
using quilbase::clsString;
using stampariparto::Colonna;
using stampariparto::Indice;
using stampariparto::kColonneFisse;

namespace {

// A printed amount ("1.234,56") in cents.
long long CentesimiStampati(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '.'), text.end());
    std::replace(text.begin(), text.end(), ',', '.');
    return std::llround(std::stod(text) * 100);
}

// Cell texts with every line break read as a blank.
std::vector<std::string> Righe(std::vector<std::string> texts) {
    for (std::string& text : texts)
        for (char& c : text)
            if (c == '\xA7') c = ' ';
    return texts;
}

class StampaRipartoTest : public RipartoArchive {
protected:
    void SetUp() override {
        RipartoArchive::SetUp();
        grid.SetPageWidthDmm(2100);
        grid.SetPageHeightDmm(2970);
        grid.SetPageOrientation(1);
        modulo = Modulo(0, "Tabella");
    }

    // The print of the apportionment on the template, computed, attached, printed.
    std::unique_ptr<clsStampaRiparto> Stampa(int idRiparto = 1) {
        auto stampa = std::make_unique<clsStampaRiparto>(&archive, modulo, idRiparto);
        EXPECT_TRUE(stampa->Riparto().Calcola());
        stampa->AttachPrinter(&grid, false, clsString(), 0);
        EXPECT_TRUE(stampa->Print(0));
        return stampa;
    }

    // A template variable set before the print attaches.
    void Variabile(const char* name, const char* value) {
        auto stampa = std::make_unique<clsStampaRiparto>(&archive, modulo, 1);
        stampa->AttachPrinter(&grid, false, clsString(), 0);
        grid.SetVarStr(name, value);
    }

    TQuilGrid grid{nullptr};
    int modulo = 0;
};

// --- Hand-built rows -------------------------------------------------------------------

TEST_F(StampaRipartoTest, ColumnsAreTwelvePlusTheItemsColumnsAtLeastTheTemplatesWidths) {
    Variabile("LarghezzaColonne", "150");
    Variabile("LarghezzaNomi", "500");
    clsStampaRiparto stampa(&archive, modulo, 0);
    clsVoce uno("Uno", tvFisso, 0), due("Due", tvLettura, 0), tre("Tre", tvPerPersona, 0);
    clsVoce fascia("Fascia", tvFascia, 0);
    auto* riga = new clsCalcolo(&stampa.Riparto(), 7, 1, 2, clsDateTime(), clsDateTime(), 1, false);
    for (clsVoce* v : {&uno, &due, &fascia, &tre})
        riga->Importi.AddValue(clsImporto({.Voce = v,
                                           .DueColonne = v->Tipo == tvFascia,
                                           .Quantita = 12.25,
                                           .Importo = 1234.5}),
                               1);
    stampa.Riparto().Calcoli.Add(riga);
    EXPECT_EQ(stampa.CountItemColumns(), 5);
    stampa.AttachPrinter(&grid, false, clsString(), 0);
    ASSERT_TRUE(stampa.Print(0));
    ASSERT_EQ(grid.GetColumns(), 17);
    EXPECT_EQ(grid.GetColumnWidthDmm(0), 500) << "the names are narrower";
    // Widened past the template's width where a heading or a value needs it.
    for (int c = 1; c < 17; ++c)
        EXPECT_GE(grid.GetColumnWidthDmm(c), 150) << c;
    EXPECT_GT(grid.GetColumnWidthDmm(15), 150) << "1.234,50 at 10 pt";
    // The one row is also the last: it is written as the totals row.
    EXPECT_EQ(Testo(grid, 2, 0), "TOTALI");
    // The band's quantity and amount, then a one-column amount.
    EXPECT_EQ(Testo(grid, 2, 14), "12,25");
    EXPECT_EQ(Testo(grid, 2, 15), "1.234,50");
    EXPECT_EQ(Testo(grid, 2, 16), "1.234,50");
    stampa.AttachPrinter(nullptr, false, clsString(), 0);
}

TEST_F(StampaRipartoTest, NoRowsGiveTwelveColumnsNoHeadingsAndOneEmptyRow) {
    clsStampaRiparto stampa(&archive, modulo, 0);
    stampa.AttachPrinter(&grid, false, clsString(), 0);
    ASSERT_TRUE(stampa.Print(0));
    EXPECT_EQ(grid.GetColumns(), 12);
    EXPECT_EQ(grid.GetRows(), 1);
    EXPECT_TRUE(Testi(grid, 0).empty() || Testi(grid, 0)[0].empty());
    stampa.AttachPrinter(nullptr, false, clsString(), 0);
}

TEST_F(StampaRipartoTest, WithoutReadingsTheUnitOfMeasureIsMc) {
    clsStampaRiparto stampa(&archive, modulo, 0);
    clsVoce fisso("Fisso", tvFisso, 0);
    auto* riga = new clsCalcolo(&stampa.Riparto(), 1, 1, 2, clsDateTime(), clsDateTime(), 1, false);
    riga->Importi.AddValue(clsImporto({.Voce = &fisso, .DueColonne = false, .Importo = 5}), 1);
    stampa.Riparto().Calcoli.Add(riga);
    stampa.AttachPrinter(&grid, false, clsString(), 0);
    stampa.Print(0);
    EXPECT_EQ(Testo(grid, 1, 3), "mc");
    EXPECT_EQ(Testo(grid, 1, 10), "mc");
    // A unit not among the apportionment's units keeps its row with "?".
    ASSERT_TRUE(stampa.Riparto().Interni.Count() == 0);
    stampa.AttachPrinter(nullptr, false, clsString(), 0);
}

// A band's bounds in the printed table's heading read as the table of
// formats writes a reading: by its Lettura row, as the band's own form
// shows them, "fascia 0-1000"; were the row grouped, "fascia 0-1.000".
// Before, the heading wrote them as a form shows a field whatever the row.
TEST_F(StampaRipartoTest, ABandsBoundsInItsHeadingReadAsTheTableWritesAReading) {
    const auto fasce = [&] {
        clsStampaRiparto stampa(&archive, modulo, 0);
        clsVoce prima("Prima", tvFascia, 0), seconda("Seconda", tvFascia, 0);
        prima.Massimo = 1000;
        seconda.Minimo = 1000;
        seconda.Infinito = true;
        auto* riga =
            new clsCalcolo(&stampa.Riparto(), 7, 1, 2, clsDateTime(), clsDateTime(), 1, false);
        for (clsVoce* v : {&prima, &seconda})
            riga->Importi.AddValue(clsImporto({.Voce = v, .Quantita = 12.25, .Importo = 1234.5}),
                                   1);
        stampa.Riparto().Calcoli.Add(riga);
        stampa.AttachPrinter(&grid, false, clsString(), 0);
        EXPECT_TRUE(stampa.Print(0));
        std::vector<std::string> intestazioni;
        for (const std::string& t : Righe(Testi(grid, 0)))
            if (t.find("fascia") != std::string::npos) intestazioni.push_back(t);
        stampa.AttachPrinter(nullptr, false, clsString(), 0);
        return intestazioni;
    };
    EXPECT_EQ(fasce(),
              (std::vector<std::string>{"Prima fascia 0-1000 mc ", "Seconda fascia oltre 1000 mc "}));
    const testsupport::KindFormScope raggruppata(
        quilbase::NumberKind::kReading, {quilbase::NumberForm::kHeld, quilbase::NumberForm::kFixed,
                                         quilbase::NumberForm::kGrouped});
    EXPECT_EQ(fasce(),
              (std::vector<std::string>{"Prima fascia 0-1.000 mc ", "Seconda fascia oltre 1.000 mc "}));
}

// --- A computed apportionment -------------------------------------------------------------

TEST_F(StampaRipartoTest, TheComputedTableReadsBackCellByCell) {
    Esempio();
    auto stampa = Stampa();
    // Base (band: 2), Quota fissa (1), VAT 10 % (2), the row's total (1).
    ASSERT_EQ(grid.GetColumns(), 18);
    const std::vector<std::string> titoli1 = {
        "Persona",
        "Interno",
        "Data\xA7iniziale",
        "Lettura\xA7iniziale",
        "Data\xA7"
        "finale",
        "Lettura\xA7"
        "Finale",
        "Giorni",
        "Consumo\xA7letto",
        "Consumo\xA7periodo",
        "Consumo\xA7"
        "fatturato\xA7\xA7"
        "01/01/23\xA7"
        "30/06/23",
        "Consumo\xA7"
        "annuo\xA7stimato",
        "Numero\xA7Persone",
        "ogni uso\xA7"
        "Base\xA7"
        "fascia oltre 0 mc\xA7",
        "",
        "ogni uso\xA7Quota fissa",
        // The items the calculation adds name no use.
        "Imposta",
        "",
        "Totale",
    };
    // Headings may break at their blanks to fit their columns.
    EXPECT_EQ(Righe(Testi(grid, 0)), Righe(titoli1));
    const std::vector<std::string> titoli2 = {"",   "",     "",     "mc",     "",        "mc",
                                              "",   "mc",   "mc",   "mc",     "mc",      "",
                                              "mc", "\x80", "\x80", "Impon.", "IVA 10%", "\x80"};
    EXPECT_EQ(Righe(Testi(grid, 1)), Righe(titoli2));
    // The two-column headings span their second column.
    EXPECT_EQ(grid.Row(0)->Cell(12)->GetSpan(), 1);
    EXPECT_EQ(grid.Row(0)->Cell(15)->GetSpan(), 1);
    EXPECT_EQ(grid.Row(0)->Cell(14)->GetSpan(), 0);
    EXPECT_EQ(grid.TitleRows(), 2) << "both heading rows on every page";

    const std::vector<std::string> a1 = {"Rossi Mario", "A1",   "01/01/23", "100",   "01/07/23",
                                         "150",         "181",  "50,00",    "50,00", "50,00",
                                         "100,83",      "2",    "50,00",    "50,00", "10,00",
                                         "60,00",       "6,00", "66,00"};
    EXPECT_EQ(Testi(grid, 2), a1);
    EXPECT_EQ(Testo(grid, 4, 3), "1234,5") << "a reading: the decimal comma, as its form shows it";
    EXPECT_EQ(Testo(grid, 3, 12), "12,50") << "a band quantity";
    EXPECT_EQ(Testo(grid, 3, 16), "2,25");
    // Consumptions, persons and amounts add up; readings, dates and days do
    // not and stay empty.
    const std::vector<std::string> totali = {
        "TOTALI", " ",      "",  "",       "",       "",      "",       "162,50", "162,50",
        "162,50", "327,70", "6", "162,50", "162,50", "30,00", "192,50", "19,25",  "211,75"};
    EXPECT_EQ(Testi(grid, 5), totali);
    // One empty row after the last written one.
    EXPECT_EQ(grid.GetRows(), 7);
    for (const std::string& text : Testi(grid, 6))
        EXPECT_EQ(text, "");

    // Every style: by column on a unit row, every cell of the totals row.
    const std::vector<std::string> stili = {
        "STILE_PERSONE", "STILE_INTERNI", "STILE_DATE", "STILE_LETTURE", "STILE_DATE",
        "STILE_LETTURE", "STILE_GIORNI", "STILE_LETTURE", "STILE_LETTURE", "STILE_LETTURE",
        "STILE_LETTURE", "STILE_NUMPERSONE", "STILE_LETTURE", "STILE_IMPORTI", "STILE_IMPORTI",
        // The calculation flags each row's own total as a total.
        "STILE_IMPONIBILI", "STILE_IMPORTI", "STILE_TOTALI"};
    for (int c = 0; c < 18; ++c) {
        EXPECT_EQ(Stile(grid, 2, c), stili[static_cast<std::size_t>(c)]) << c;
        EXPECT_EQ(Stile(grid, 5, c), "STILE_TOTALI") << c;
        EXPECT_EQ(Stile(grid, 0, c), "STILE_TITOLI") << c;
    }
    stampa.reset();
}

// The totals row sums the fixed columns that add up from the units' rows, by
// the column table. Before, it printed the sums the calculation kept on its
// own totals row, one field at a time: a column added to the table whose
// sum nobody kept there printed 0, as these do with the kept sums cleared.
TEST_F(StampaRipartoTest, TheTotalsRowSumsTheUnitsRowsByTheColumnTable) {
    Esempio();
    auto stampa = std::make_unique<clsStampaRiparto>(&archive, modulo, 1);
    ASSERT_TRUE(stampa->Riparto().Calcola());
    clsCalcolo& totali = *stampa->Riparto().Calcoli.Get(stampa->Riparto().Calcoli.Count() - 1);
    ASSERT_TRUE(totali.IsTotale);
    totali.Consumo = totali.ConsumoInPeriodo = totali.ConsumoInFattura = totali.ConsumoAnnuo = 0;
    totali.NumPersone = 0;
    stampa->AttachPrinter(&grid, false, clsString(), 0);
    ASSERT_TRUE(stampa->Print(0));
    const std::vector<std::string> texts = Testi(grid, 5);
    ASSERT_GE(texts.size(), static_cast<std::size_t>(kColonneFisse));
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + kColonneFisse),
              (std::vector<std::string>{"TOTALI", " ", "", "", "", "", "", "162,50", "162,50",
                                        "162,50", "327,70", "6"}));
    stampa.reset();
}

// As found: the totals row added the quantities as held and printed 49,87
// under figures that add up to 49,88 (16,63 and 33,25). A column's total is
// the sum of its figures as printed, for the fixed columns of consumption
// and persons and for an item's quantity alike.
TEST_F(StampaRipartoTest, TheTotalsOfQuantitiesAddTheFiguresAsPrinted) {
    Esempio();
    auto stampa = std::make_unique<clsStampaRiparto>(&archive, modulo, 1);
    ASSERT_TRUE(stampa->Riparto().Calcola());
    int righe = 0;
    for (int i = 0; i < stampa->Riparto().Calcoli.Count(); ++i) {
        clsCalcolo& r = *stampa->Riparto().Calcoli.Get(i);
        if (r.IsTotale) continue;
        const double quanto = righe == 0 ? 16.626 : righe == 1 ? 33.246 : 0;
        r.ConsumoInFattura = quanto;
        r.NumPersone = righe == 0 ? 1.004 : righe == 1 ? 1.004 : 0;
        ASSERT_TRUE(r.Importi.Get(0)->DueColonne);
        r.Importi.Get(0)->Quantita = quanto;
        ++righe;
    }
    ASSERT_EQ(righe, 3);
    stampa->AttachPrinter(&grid, false, clsString(), 0);
    ASSERT_TRUE(stampa->Print(0));
    // One empty row after the last written one.
    const int totali = grid.GetRows() - 2;
    ASSERT_EQ(Testo(grid, totali, 0), "TOTALI");
    EXPECT_EQ(Testo(grid, 2, Indice(Colonna::ConsumoInFattura)), "16,63");
    EXPECT_EQ(Testo(grid, 3, Indice(Colonna::ConsumoInFattura)), "33,25");
    EXPECT_EQ(Testo(grid, totali, Indice(Colonna::ConsumoInFattura)), "49,88");
    EXPECT_EQ(Testo(grid, totali, kColonneFisse), "49,88");
    EXPECT_EQ(Testo(grid, totali, Indice(Colonna::NumeroPersone)), "2");
    stampa.reset();
}

// Each column's numbers as the table of formats writes its kind. Before, a
// reading printed "1.125", which an Italian reads as eleven hundred, persons
// "2.5", and consumptions "450181,88" beside amounts "450.191,88".
TEST_F(StampaRipartoTest, EachColumnPrintsItsKindAsATableOfFormatsWritesIt) {
    EsempioDiOgniMisura();
    auto stampa = Stampa();
    // Person, unit, dates, readings, days, four consumptions, persons; then
    // Base (quantity, amount), Quota fissa, VAT 10 % (taxable base, VAT),
    // the residual and the total.
    const std::vector<std::string> a1 = {
        "Rossi Mario", "A1",     "01/01/23", "1,125",  "01/07/23", "150", "181", "148,88",
        "148,88",      "148,88", "300,22",   "2",      "148,88",   "148,88"};
    const std::vector<std::string> texts = Testi(grid, 2);
    ASSERT_GE(texts.size(), 14u);
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 14), a1);
    EXPECT_EQ(Testo(grid, 3, Indice(Colonna::NumeroPersone)), "2,5") << "a part of a person";
    EXPECT_EQ(Testo(grid, 4, 3), "1234,5") << "a reading: the decimal comma, not grouped";
    EXPECT_EQ(Testo(grid, 4, 5), "451416,375");
    const std::vector<std::string> consumi = {"450.181,88", "450.181,88", "450.181,88",
                                              "907.825,33"};
    const std::vector<std::string> b1 = Testi(grid, 4);
    ASSERT_GE(b1.size(), 14u);
    EXPECT_EQ(std::vector<std::string>(b1.begin() + 7, b1.begin() + 11), consumi);
    EXPECT_EQ(Testo(grid, 4, 12), "450.181,88") << "a band's quantity, grouped";
    EXPECT_EQ(Testo(grid, 4, 13), "450.181,88") << "its amount";
    EXPECT_EQ(Testo(grid, 5, 7), "450.343,26") << "the consumptions' total, as printed";
    EXPECT_EQ(Testo(grid, 5, Indice(Colonna::NumeroPersone)), "7,5") << "the persons' total";
    stampa.reset();
}

// Every row of the table adds up on paper: the amounts a row prints (the
// columns headed "€" or by a VAT rate; band quantities and taxable bases
// left out) make the total it prints, and each cell of the totals row is
// its column's sum, so its total is the units'. The rows from row 2 on; the
// last of them is the totals row.
void EveryRowAddsUp(TQuilGrid& grid, int righe) {
    const int totale = grid.GetColumns() - 1;
    ASSERT_EQ(Testo(grid, 0, totale), "Totale");
    std::vector<long long> colonne(static_cast<std::size_t>(totale + 1), 0);
    const int ultima = 2 + righe - 1;
    ASSERT_EQ(Testo(grid, ultima, 0), "TOTALI");
    for (int r = 2; r <= ultima; ++r) {
        long long somma = 0;
        for (int c = kColonneFisse; c <= totale; ++c) {
            const long long cella = CentesimiStampati(Testo(grid, r, c));
            if (r < ultima) colonne[c] += cella;
            const std::string titolo = Testo(grid, 1, c);
            if (c < totale && (titolo == "\x80" || titolo.rfind("IVA ", 0) == 0)) somma += cella;
        }
        ASSERT_EQ(somma, CentesimiStampati(Testo(grid, r, totale))) << "row " << r;
    }
    for (int c = kColonneFisse; c <= totale; ++c)
        EXPECT_EQ(CentesimiStampati(Testo(grid, ultima, c)), colonne[c]) << "column " << c;
}

// The worked two units: unit 1's cells make 114,12, the total it prints, and
// the totals row's make the bill, 170,81.
TEST_F(StampaRipartoTest, EveryPrintedRowAddsUpToItsPrintedTotal) {
    testsupport::WorkedTwoUnits(Inserisci());
    auto stampa = Stampa(20);
    // Acqua, Quota fissa, VAT 10 % and 22 % (two columns each), the
    // residual, the total.
    ASSERT_EQ(grid.GetColumns(), 20);
    const auto importi = [&](int row) {
        const std::vector<std::string> texts = Testi(grid, row);
        return std::vector<std::string>(texts.begin() + kColonneFisse, texts.end());
    };
    EXPECT_EQ(Testo(grid, 2, 1), "Int. 1");
    EXPECT_EQ(importi(2), (std::vector<std::string>{"93,94", "5,00", "93,94", "9,39", "5,00",
                                                    "1,10", "4,69", "114,12"}));
    EXPECT_EQ(importi(3), (std::vector<std::string>{"44,00", "5,00", "44,00", "4,40", "5,00",
                                                    "1,10", "2,19", "56,69"}));
    EXPECT_EQ(Testo(grid, 4, 0), "TOTALI");
    EXPECT_EQ(importi(4), (std::vector<std::string>{"137,94", "10,00", "137,94", "13,79", "10,00",
                                                    "2,20", "6,88", "170,81"}));
    EveryRowAddsUp(grid, 3);
    for (int p = 0; p < grid.TotalPages(); ++p) {
        grid.ShowPage(p);
        grid.Picture()->Bitmap()->Image().save(QString::fromStdString(
            testsupport::ShotPath("stampa-riparto-due-interni-" + std::to_string(p + 1) + ".png")));
    }
}

// Two thousand units whose amounts, VAT and residual shares all round: row
// by row the table adds up, and its totals row to the bill.
TEST_F(StampaRipartoTest, TwoThousandRowsAddUpOnPaper) {
    testsupport::ManyUnits(Inserisci(), 2000);
    auto stampa = Stampa(30);
    EveryRowAddsUp(grid, 2001);
    EXPECT_EQ(CentesimiStampati(Testo(grid, 2002, grid.GetColumns() - 1)),
              Centesimi(stampa->Riparto().Totale));
}

TEST_F(StampaRipartoTest, EveryStyleHasItsFrameWordUnlessTheTemplateHoldsItsOwn) {
    Esempio();
    auto stampa = Stampa();
    const std::pair<const char*, int> frames[] = {
        {"STILE_INTERNI", 340},  {"STILE_PERSONE", 340},     {"STILE_LETTURE", 135508},
        {"STILE_DATE", 4436},    {"STILE_GIORNI", 4436},     {"STILE_IMPONIBILI", 4436},
        {"STILE_TOTALI", 69972}, {"STILE_NUMPERSONE", 2388}, {"STILE_TITOLI", 67924},
    };
    for (const auto& [name, frame] : frames) {
        const TQuilStyle* s = grid.GetStyleP(clsString(name));
        ASSERT_NE(s, nullptr) << name;
        EXPECT_EQ(s->Frame, frame) << name;
        EXPECT_EQ(s->Font()->Name().Str(), "Verdana") << name;
    }
    EXPECT_TRUE(grid.GetStyleP(clsString("STILE_LETTURE"))->Font()->Style().Contains(fsItalic));
    EXPECT_TRUE(grid.GetStyleP(clsString("STILE_TOTALI"))->Font()->Style().Contains(fsBold));
    // A style stored with the template keeps its own frame.
    stampa.reset();
    const int stored = Modulo(0, "Mia tabella");
    {
        clsStampaRiparto prima(&archive, stored, 1);
        prima.AttachPrinter(&grid, false, clsString(), 0);
        grid.GetStyleP(clsString("STILE_DATE"))->Frame = 0x954;
    }
    clsStampaRiparto seconda(&archive, stored, 1);
    seconda.AttachPrinter(&grid, false, clsString(), 0);
    EXPECT_EQ(grid.GetStyleP(clsString("STILE_DATE"))->Frame, 0x954);
    seconda.AttachPrinter(nullptr, false, clsString(), 0);
}

TEST_F(StampaRipartoTest, AHiddenColumnKeepsItsCellsAndTakesNoRoom) {
    Esempio();
    Variabile("StampaInterni", "No");
    Variabile("StampaGiorni", "n");
    Variabile("StampaNumeroPersone", "0");
    auto stampa = Stampa();
    int nascoste = 0;
    for (const stampariparto::ColonnaFissa& c : stampariparto::kColonne) {
        const int i = stampariparto::Indice(c.colonna);
        if (*c.nascostaDa) {
            EXPECT_EQ(grid.GetColumnWidthDmm(i), 0) << c.nascostaDa;
            ++nascoste;
        } else if (c.colonna != Colonna::Persona) {
            EXPECT_GE(grid.GetColumnWidthDmm(i), 200) << i;
        }
    }
    EXPECT_EQ(nascoste, 3) << "each variable set above hides its column";
    EXPECT_EQ(grid.GetColumnWidthDmm(0), 400);
    EXPECT_EQ(Testo(grid, 0, 1), "Interno");
    EXPECT_EQ(Testo(grid, 2, 1), "A1");
}

TEST_F(StampaRipartoTest, AMissingUnitShowsQuestionMarksAndAMissingPersonNothing) {
    Esempio();
    auto stampa = std::make_unique<clsStampaRiparto>(&archive, modulo, 1);
    ASSERT_TRUE(stampa->Riparto().Calcola());
    stampa->Riparto().Interni.Delete(2, {.pack = true});
    ASSERT_EQ(archive.SqlExecute("delete from Persone where idPersona=3"), 1);
    stampa->AttachPrinter(&grid, false, clsString(), 0);
    stampa->Print(0);
    EXPECT_EQ(Testo(grid, 3, 0), "?");
    EXPECT_EQ(Testo(grid, 3, 1), "?");
    EXPECT_EQ(Stile(grid, 3, 0), "STILE_PERSONE");
    EXPECT_EQ(Stile(grid, 3, 1), "STILE_INTERNI");
    EXPECT_EQ(Testo(grid, 3, 3), "200") << "the row keeps its place and values";
    EXPECT_EQ(Testo(grid, 4, 0), "");
    EXPECT_EQ(Testo(grid, 4, 1), "B1");
}

// --- Header -------------------------------------------------------------------------------

TEST_F(StampaRipartoTest, TheFirstBuildAlreadyShowsTheHeadersThreeLines) {
    Esempio();
    auto stampa = Stampa();
    const clsString oggi = clsDateTime().SetNow().DateText(false);
    EXPECT_EQ(grid.Header()->Cell(0)->Text.ToStd(),
              "Condominio Aurora\nRiparto del " + oggi.ToStd() + " (pag.#N#)\nTariffa 2023");
    EXPECT_EQ(grid.GetVarStr("Logo").ToStd(), "");
    EXPECT_EQ(grid.GetVarInt("LogoDmm", -1), 300);
    stampa.reset();
    // The defaults were stored with the template.
    EXPECT_TRUE(Configurazione(modulo).Contains("LarghezzaColonne", false));
    EXPECT_TRUE(Configurazione(modulo).Contains("Intestazione", false));
}

TEST_F(StampaRipartoTest, HeaderMacrosMatchInAnyCaseAndTheIbanIsParsed) {
    Esempio();
    Variabile("Intestazione", "#Cond_IBAN#|abi #COND_ABI# cab #cond_cab# conto #cond_Conto#");
    auto stampa = Stampa();
    EXPECT_EQ(grid.Header()->Cell(0)->Text.ToStd(), "IT60X0542811101000000123456");
    EXPECT_EQ(grid.Header()->Cell(1)->Text.ToStd(), "abi 5428 cab 11101 conto 000000123456");
    const quilbase::clsStrings& m = stampa->Macros();
    EXPECT_EQ(m.ValueOf("#condominio#").ToStd(), "Condominio Aurora");
    EXPECT_EQ(m.ValueOf("#cond_provincia#").ToStd(), "PV");
    EXPECT_EQ(m.ValueOf("#tariffa#").ToStd(), "Tariffa 2023");
}

TEST_F(StampaRipartoTest, ALogoTakesTheFirstHeaderCellOnlyWithAFileAndAWidth) {
    Esempio();
    const std::string logo = File("logo.bmp");
    {
        TBitmap picture;
        picture.SetSize(40, 20);
        picture.SaveToFile(logo.c_str());
    }
    Variabile("Logo", logo.c_str());
    auto stampa = Stampa();
    ASSERT_GE(grid.Header()->CellCount(), 2);
    EXPECT_EQ(grid.Header()->Cell(0)->Text.ToStd(), "");
    EXPECT_TRUE(grid.Header()->Cell(1)->Text.Contains("Condominio Aurora", true));
    stampa.reset();
    Variabile("LogoDmm", "0");
    stampa = Stampa();
    EXPECT_TRUE(grid.Header()->Cell(0)->Text.Contains("Condominio Aurora", true));
}

// A logo that does not decode printed the header without it and without a
// word. The preview shows the table; the PDF stops at the first page saying
// which picture, and is not left behind.
TEST_F(StampaRipartoTest, ALogoThatDoesNotDecodeStopsThePdfSayingWhichPicture) {
    Esempio();
    const std::string logo = File("logo.jpg");
    testsupport::WriteWholeFile(logo, "\xFF\xD8 not a picture");
    Variabile("Logo", logo.c_str());
    auto stampa = Stampa();
    EXPECT_TRUE(grid.DrawFailure().IsEmpty()) << grid.DrawFailure().ToStd();
    EXPECT_TRUE(grid.Header()->Cell(1)->Text.Contains("Condominio Aurora", true));
    const std::string pdf = File("logo.pdf");
    TWPPDFPrinter printer(nullptr);
    printer.SetFileName(pdf.c_str());
    std::string why;
    try {
        grid.PrintAll(&printer, 0, {}, nullptr, nullptr);
    } catch (const std::exception& e) {
        why = e.what();
    }
    const std::string said = "Pagina 1 non disegnata: " + logo + " non \xE8 un'immagine JPEG leggibile";
    EXPECT_EQ(why, said + ".");
    EXPECT_FALSE(std::filesystem::exists(pdf));
    stampa.reset();
}

// A condominium name wider than the page wraps onto lines of its own: no
// line of the header prints over another or over the header's frame. Read
// from the preview's pixels: the inked rows inside the frame.
TEST_F(StampaRipartoTest, ALongNameWrapsInsideTheHeader) {
    Esempio();
    std::string nome = "Condominio";
    while (nome.size() < 190)
        nome += " Residenziale Parco dei Tigli";
    ASSERT_EQ(archive.SqlExecute(
                  ("update Condomini set Nome='" + nome + "' where idCondominio=1").c_str()),
              1);
    modulo = Predefinito("Tabella di riparto");
    auto stampa = Stampa();
    grid.ShowPage(0);
    const QImage shot = grid.Picture()->Bitmap()->Image();
    shot.save(QString::fromStdString(testsupport::ShotPath("stampa-riparto-intestazione.png")));
    GTableCell* header = grid.Header()->Cell(0);
    TCanvas* canvas = grid.Picture()->Bitmap()->Canvas();
    header->ApplyStyle(canvas);
    // The grid lays out in logical pixels; a zoom scales them onto the picture.
    const double zoom = grid.PageZoomHeight();
    const double line = canvas->TextHeight("M") * zoom;
    const int inset = 4;
    const TRect logical = header->Rect;
    const TRect r(static_cast<int>(logical.Left * zoom), static_cast<int>(logical.Top * zoom),
                  static_cast<int>(logical.Right * zoom), static_cast<int>(logical.Bottom * zoom));
    int first = -1, last = -1;
    for (int y = r.Top + inset; y < r.Bottom - inset; ++y)
        for (int x = r.Left + inset; x < r.Right - inset; ++x)
            if (shot.pixel(x, y) != qRgb(255, 255, 255)) {
                if (first < 0) first = y;
                last = y;
                break;
            }
    ASSERT_GE(first, 0);
    EXPECT_LT(last, r.Bottom - inset - 1) << "text reaches the frame's bottom line";
    // Four lines one under the other (the name on two, the date, the
    // tariff): lines half a line apart would ink little more than two.
    EXPECT_GE(last - first, 3.2 * line);
}

// --- Preview and PDF --------------------------------------------------------------------------

TEST_F(StampaRipartoTest, ThePreviewAndThePdfShowTheTableOnTheDefaultTemplate) {
    Esempio();
    modulo = Predefinito("Tabella di riparto");
    auto stampa = Stampa();
    EXPECT_GE(grid.GetColumnWidthDmm(2), 100);
    ASSERT_GE(grid.TotalPages(), 1);
    for (int p = 0; p < grid.TotalPages(); ++p) {
        grid.ShowPage(p);
        const QImage shot = grid.Picture()->Bitmap()->Image();
        ASSERT_FALSE(shot.isNull());
        shot.save(QString::fromStdString(
            testsupport::ShotPath("stampa-riparto-" + std::to_string(p + 1) + ".png")));
    }
    TWPPDFPrinter pdf(nullptr);
    pdf.SetFileName(File("riparto.pdf").c_str());
    EXPECT_EQ(grid.PrintAll(&pdf, 0, {}, nullptr, nullptr), grid.TotalPages());
    const std::vector<std::string> pages =
        testsupport::PdfPagesToPng(File("riparto.pdf"), "stampa-riparto-pdf", 100);
    EXPECT_EQ(static_cast<int>(pages.size()), grid.TotalPages());
    const std::string text = testsupport::PdfText(File("riparto.pdf"));
    for (const char* word : {"Condominio Aurora", "Rossi Mario", "Bianchi Anna", "Verdi Luca", "A1",
                             "A2", "B1", "TOTALI", "211,75", "162,50", "Impon."})
        EXPECT_NE(text.find(word), std::string::npos) << word;
}

// --- A four-item tariff with large amounts -----------------------------------------------

// The small example with unit B1 at 250,000 mc, four items (a band, a fixed
// quota, equal parts, a price per mc) and a bill that leaves a residual.
class StampaRipartoGrande : public StampaRipartoTest {
protected:
    void Grande() {
        Esempio();
        ASSERT_EQ(archive.SqlExecute(
                      "update Dettagli set Lettura=251234.5 where idLettura=11 and idInterno=3"),
                  1);
        const char* voce = "idVoce,idTariffa,Ordine,idUso,Tipo,Nome,Prezzo,Minimo,Massimo,"
                           "Infinito,Riproporziona,PerNumPersone,Formula,IVA";
        Riga("Voci", voce, "3,1,3,0,3,'Parti uguali',3000,0,0,0,0,0,'',10");
        Riga("Voci", voce, "4,1,4,0,1,'Depurazione',0.5,0,0,0,0,0,'',10");
        ASSERT_EQ(archive.SqlExecute("update Riparti set Totale=500000 where idRiparto=1"), 1);
    }

    // The pages as the preview shows them, in the shots folder.
    void Foto(const std::string& name) {
        for (int p = 0; p < grid.TotalPages(); ++p) {
            grid.ShowPage(p);
            grid.Picture()->Bitmap()->Image().save(QString::fromStdString(
                testsupport::ShotPath(name + "-" + std::to_string(p + 1) + ".png")));
        }
    }
};

// A word pdftotext reads back as written: plain ASCII, no "fi", "ff" or "fl"
// a PDF may draw as one glyph.
bool Leggibile(const std::string& word) {
    for (const char c : word)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    for (const char* pair : {"fi", "ff", "fl"})
        if (word.find(pair) != std::string::npos) return false;
    return !word.empty();
}

std::vector<std::string> Parole(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : text + " ") {
        if (c == ' ' || c == '\xA7' || c == '\n') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    return words;
}

// On paper every amount stands whole in its cell and a heading breaks only
// between its words: pdftotext finds each value and each heading word.
TEST_F(StampaRipartoGrande, AmountsStayWholeAndHeadingsBreakBetweenWords) {
    Grande();
    modulo = Predefinito("Tabella di riparto");
    auto stampa = Stampa();
    const int totali = grid.GetRows() - 2;
    ASSERT_EQ(Testo(grid, totali, 0), "TOTALI");
    bool grande = false;
    for (int c = 0; c < grid.GetColumns(); ++c)
        grande = grande || Testo(grid, 4, c) == "250.000,00";
    ASSERT_TRUE(grande) << "B1's band amount";
    Foto("stampa-riparto-grande");
    TWPPDFPrinter pdf(nullptr);
    pdf.SetFileName(File("grande.pdf").c_str());
    ASSERT_EQ(grid.PrintAll(&pdf, 0, {}, nullptr, nullptr), grid.TotalPages());
    testsupport::PdfPagesToPng(File("grande.pdf"), "stampa-riparto-grande-pdf", 100);
    std::string text = testsupport::PdfText(File("grande.pdf"));
    for (char& c : text)
        if (c == '\n' || c == '\f') c = ' ';
    text = " " + text + " ";
    for (int r = 2; r <= totali; ++r)
        for (int c = 1; c < grid.GetColumns(); ++c) {
            const std::string value = Testo(grid, r, c);
            if (Leggibile(value) && value != " ") {
                EXPECT_NE(text.find(value), std::string::npos) << r << "," << c << ": " << value;
            }
        }
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < grid.GetColumns(); ++c)
            for (const std::string& word : Parole(Testo(grid, r, c)))
                if (Leggibile(word)) {
                    EXPECT_NE(text.find(" " + word + " "), std::string::npos)
                        << r << "," << c << ": " << word;
                }
}

// Page "1b" and on start with the person and the unit whose amounts they show.
TEST_F(StampaRipartoGrande, ThePersonAndTheUnitStartEveryHorizontalPage) {
    Grande();
    auto stampa = Stampa();
    EXPECT_EQ(grid.TitleColumns(), 2);
    grid.ShowPage(0);
    ASSERT_GE(grid.HorizontalPages(), 2) << "a four-item tariff at 10 pt";
    const int left = grid.Row(2)->Cell(0)->Rect.Left;
    for (int hp = 0; hp < grid.HorizontalPages(); ++hp) {
        SCOPED_TRACE(hp);
        grid.ShowPage(hp);
        GTableCell* persona = grid.Row(2)->Cell(0);
        GTableCell* interno = grid.Row(2)->Cell(1);
        EXPECT_EQ(persona->Text.ToStd(), "Rossi Mario");
        EXPECT_EQ(persona->Page, hp);
        EXPECT_EQ(interno->Page, hp);
        EXPECT_EQ(persona->Rect.Left, left);
        EXPECT_EQ(interno->Rect.Left, persona->Rect.Right);
        // The page's own first column follows them.
        for (int c = 2; c < grid.GetColumns(); ++c)
            if (grid.Column(c)->HorizontalPage == hp && grid.GetColumnWidthDmm(c) > 0) {
                EXPECT_EQ(grid.Row(2)->Cell(c)->Rect.Left, interno->Rect.Right) << c;
                break;
            }
    }
    Foto("stampa-riparto-pagine");
}

} // namespace
