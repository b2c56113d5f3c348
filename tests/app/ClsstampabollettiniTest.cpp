// The generic payment slips: the variable sets Prepare makes from hand-built
// rows and from a computed apportionment, and the slips printed on the
// default template, previewed and read back from a PDF.
#include "app/Clsstampabollettini.h"

#include "QuilBase/Clsdatetime.h"
#include "calc/Calcrecords.h"
#include "platform/pdf/Wppdf.h"
#include "tests/app/Stampe.h"
#include "tests/support/Pdfpages.h"
#include "tests/support/Shots.h"

#include <QImage>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

using apptest::RipartoArchive;
using quilbase::clsDateTime;
using quilbase::clsString;
using quilbase::clsStrings;

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

Pairs PairsOf(const clsStrings* set) {
    Pairs out;
    for (int i = 0; set && i < set->Count(); ++i) {
        const clsString* key = set->GetKey(i);
        out.emplace_back(key ? key->ToStd() : "", set->ValueAt(i).ToStd());
    }
    return out;
}

class BollettiniTest : public RipartoArchive {};

TEST_F(BollettiniTest, OnlyNonZeroAmountsAreNumberedAndOnlyBandsAndTaxesHaveQuantities) {
    clsStampaBollettini stampa(&archive, 0, 0);
    stampa.Variabili.Put("cond_Nome", "Aurora");
    stampa.Variabili.Put("cond_IBAN", "IT00X");
    stampa.Giorni = 181;
    stampa.GiorniAnno = 365;
    ASSERT_EQ(archive.SqlExecute("insert into Persone(idPersona,Nominativo) values(4,'Neri')"), 1);
    auto* interno = new clsInterno(&archive, -1);
    interno->idInterno = 9;
    interno->Interno = "C3";
    interno->idPersona = 4;
    interno->idUso = 2;
    stampa.Interni.Add(9, interno);
    clsVoce a("A", tvFisso, 0), b("B", tvFascia, 0), c("C", tvFascia, 0);
    auto* riga = new clsCalcolo(&stampa, 9, 100, 112.5, clsDateTime(), clsDateTime(), 2.5, false);
    riga->ConsumoInFattura = 12.5;
    riga->LetturaResiduo = 3;
    riga->Totale = 15.5;
    riga->Importi.AddValue(clsImporto(&a, false, 4, 10, 0, false), 1);
    riga->Importi.AddValue(clsImporto(&b, true, 7, 0, 0, false), 1);
    riga->Importi.AddValue(clsImporto(&c, true, 12.5, 5.5, 0, false), 1);
    stampa.Calcoli.Add(riga);
    // The totals row matches no unit and gives no slip.
    stampa.Calcoli.Add(new clsCalcolo(&stampa, -1, 0, 0, clsDateTime(), clsDateTime(), 0, true));

    ASSERT_EQ(stampa.Prepare(0), 1);
    const Pairs expected = {
        {"cond_Nome", "Aurora"}, {"cond_IBAN", "IT00X"}, {"persona", "Neri"},
        {"interno", "C3"},       {"iniziale", "100.00"}, {"finale", "112.50"},
        {"num_persone", "2.50"}, {"consumo", "12.50"},   {"residuo", "3.00"},
        {"somma", "15.50"},      {"uso", "Domestico"},   {"giorni", "181"},
        {"giorni_anno", "365"},  {"voce0", "A"},         {"qta0", ""},
        {"importo0", "10.00"},   {"voce1", "C"},         {"qta1", "12.50"},
        {"importo1", "5.50"},
    };
    EXPECT_EQ(PairsOf(stampa.Sets().GetValue(0)), expected);
    // A second Prepare starts afresh.
    EXPECT_EQ(stampa.Prepare(0), 1);
}

TEST_F(BollettiniTest, AMissingPersonOrUseGivesEmptyTextsAndNoRowsNoSets) {
    clsStampaBollettini stampa(&archive, 0, 0);
    EXPECT_EQ(stampa.Prepare(0), 0);
    auto* interno = new clsInterno(&archive, -1);
    interno->idInterno = 1;
    interno->idPersona = 77;
    interno->idUso = 77;
    stampa.Interni.Add(1, interno);
    stampa.Calcoli.Add(new clsCalcolo(&stampa, 1, 0, 0, clsDateTime(), clsDateTime(), 0, false));
    ASSERT_EQ(stampa.Prepare(0), 1);
    const clsStrings* set = stampa.Sets().GetValue(0);
    EXPECT_EQ(set->ValueOf("persona").ToStd(), "");
    EXPECT_EQ(set->ValueOf("uso").ToStd(), "");
    EXPECT_EQ(set->IndexOfText("voce0"), -1);
}

TEST_F(BollettiniTest, AComputedApportionmentGivesOneSlipPerUnitInTheRowsOrder) {
    Esempio();
    clsStampaBollettini stampa(&archive, 0, 1);
    ASSERT_TRUE(stampa.Calcola());
    ASSERT_EQ(stampa.Prepare(1), 3);
    const char* persone[] = {"Rossi Mario", "Bianchi Anna", "Verdi Luca"};
    for (int i = 0; i < 3; ++i) {
        const clsStrings* set = stampa.Sets().GetValue(i);
        EXPECT_EQ(set->ValueOf("persona").ToStd(), persone[i]);
        EXPECT_EQ(set->ValueOf("cond_Nome").ToStd(), "Condominio Aurora");
        EXPECT_EQ(set->KeyAt(0).ToStd(), "cond_Nome") << "the condominium's fields come first";
        EXPECT_EQ(set->ValueOf("giorni").ToStd(), "181");
    }
    const clsStrings* a1 = stampa.Sets().GetValue(0);
    const Pairs voci = {{"voce0", "Base"},        {"qta0", "50.00"}, {"importo0", "50.00"},
                        {"voce1", "Quota fissa"}, {"qta1", ""},      {"importo1", "10.00"},
                        {"voce2", "Imposta"},     {"qta2", "0.00"},  {"importo2", "6.00"},
                        {"voce3", "Totale"},      {"qta3", ""},      {"importo3", "66.00"}};
    for (const auto& [name, value] : voci)
        EXPECT_EQ(a1->ValueOf(name.c_str()).ToStd(), value) << name;
    EXPECT_EQ(a1->ValueOf("somma").ToStd(), "66.00");
    EXPECT_EQ(a1->ValueOf("uso").ToStd(), "Domestico");
}

TEST_F(BollettiniTest, TheDefaultTemplatePrintsThreeSlipsOnAPageAndIntoAPdf) {
    Esempio();
    const int modulo = Predefinito("Bollettini generici");
    ASSERT_GT(modulo, 0);
    TQuilGrid grid(nullptr);
    clsStampaBollettini stampa(&archive, modulo, 1);
    ASSERT_TRUE(stampa.Calcola());
    stampa.AttachPrinter(&grid, false, clsString(), 0);
    ASSERT_TRUE(stampa.Print(1));
    EXPECT_EQ(grid.PageVerticalBands(), 3);
    ASSERT_EQ(grid.TotalPages(), 1);
    grid.ShowPage(0);
    grid.Picture()->Bitmap()->Image().save(
        QString::fromStdString(testsupport::ShotPath("stampa-bollettini-1.png")));
    TWPPDFPrinter pdf(nullptr);
    pdf.SetFileName(File("bollettini.pdf").c_str());
    EXPECT_EQ(grid.PrintAll(&pdf, 0, false, false, nullptr, nullptr), 1);
    EXPECT_EQ(
        testsupport::PdfPagesToPng(File("bollettini.pdf"), "stampa-bollettini-pdf", 100).size(),
        1u);
    // The PDF writes "fi" as one ligature: "Quota" stands for the item.
    const std::string text = testsupport::PdfText(File("bollettini.pdf"));
    for (const char* word : {"Condominio Aurora", "Rossi Mario", "Bianchi Anna", "Verdi Luca",
                             "Quota", "66.00", "24.75", "121.00", "181"})
        EXPECT_NE(text.find(word), std::string::npos) << word;
    stampa.AttachPrinter(nullptr, false, clsString(), 0);
}

} // namespace
