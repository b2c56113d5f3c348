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
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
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

// One line of a printed slip: the item, its quantity, its amount.
struct Linea {
    std::string voce, qta, importo;
};

// A slip as the grid holds it.
struct Avviso {
    std::vector<Linea> righe;
    std::string totale;
};

// The text of the free cell at (x, y) among cells; empty when none.
std::string TestoIn(const std::vector<GTableCell*>& cells, int x, int y) {
    for (const GTableCell* c : cells)
        if (c->XDmm == x && c->YDmm == y) return c->Text.ToStd();
    return "";
}

// The slips of a template print read back from the grid by where their
// cells stand: the heading row "Voce", quantity, "Importo" gives the
// columns; below it the amount column's cells are the lines, the last one
// the total. Lines whose amount is empty are not printed lines.
std::vector<Avviso> Avvisi(const TQuilGrid& grid) {
    std::map<std::pair<int, int>, std::vector<GTableCell*>> slips;
    for (int list = 0; list < grid.FreeCellLists(); ++list)
        for (int i = 0; grid.FreeCells(list) && i < grid.FreeCells(list)->Count(); ++i)
            if (GTableCell* c = grid.FreeCells(list)->Get(i))
                slips[{c->Page, c->YDmm / grid.PageVerticalBandDmm()}].push_back(c);
    std::vector<Avviso> out;
    for (const auto& [where, cells] : slips) {
        const auto importo = std::find_if(cells.begin(), cells.end(), [](const GTableCell* c) {
            return c->Text.ToStd() == "Importo \x80";
        });
        if (importo == cells.end()) continue;
        const int top = (*importo)->YDmm;
        std::vector<int> heading;
        for (const GTableCell* c : cells)
            if (c->YDmm == top) heading.push_back(c->XDmm);
        std::sort(heading.begin(), heading.end());
        if (heading.size() != 3) {
            ADD_FAILURE() << "the heading of the lines has " << heading.size() << " cells";
            continue;
        }
        std::vector<const GTableCell*> column;
        for (const GTableCell* c : cells)
            if (c->XDmm == heading[2] && c->YDmm > top) column.push_back(c);
        std::sort(column.begin(), column.end(),
                  [](const GTableCell* a, const GTableCell* b) { return a->YDmm < b->YDmm; });
        Avviso avviso;
        for (size_t i = 0; i + 1 < column.size(); ++i)
            if (!column[i]->Text.IsEmpty())
                avviso.righe.push_back({TestoIn(cells, heading[0], column[i]->YDmm),
                                        TestoIn(cells, heading[1], column[i]->YDmm),
                                        column[i]->Text.ToStd()});
        if (!column.empty()) avviso.totale = column.back()->Text.ToStd();
        out.push_back(avviso);
    }
    return out;
}

// Cents of an amount: a variable's ("1234.56") or a printed one ("1.234,56").
long long Centesimi(const std::string& text) {
    std::string plain;
    const bool printed = text.find(',') != std::string::npos;
    for (char c : text)
        if (!printed || c != '.') plain += printed && c == ',' ? '.' : c;
    return std::llround(std::stod(plain) * 100);
}

// How the bill stands to the amounts the tariff gives.
enum class Residuo { Nessuno, Positivo, Negativo };

// A tariff over the example's units: a band "Consumo" at 0.85 per mc, then
// fixed quotas "Quota 1" ... per unit at uneven prices, so amounts, VAT and
// residual shares all round; item 1 costs 0 when asked.
struct Caso {
    int voci;
    bool dueAliquote; // odd items at 22 %, the others at 10 %
    bool voceZero;
    Residuo residuo;
};

std::string Nome(int k) {
    return k == 0 ? "Consumo" : "Quota " + std::to_string(k);
}

int Aliquota(const Caso& caso, int k) {
    return caso.dueAliquote && k % 2 == 1 ? 22 : 10;
}

std::string Descrivi(const Caso& c) {
    return std::to_string(c.voci) + " items, " + (c.dueAliquote ? "two rates" : "one rate") +
           (c.voceZero ? ", item 1 of 0" : "") +
           (c.residuo == Residuo::Nessuno    ? ", no residual"
            : c.residuo == Residuo::Positivo ? ", residual"
                                             : ", negative residual");
}

class BollettiniTest : public RipartoArchive {
protected:
    // Tariff and apportionment `id` over the example's units and readings,
    // the bill set so that the residual is what the case asks.
    void Riparto(int id, const Caso& caso) {
        const std::string n = std::to_string(id);
        Riga("Tariffe", "idTariffa,Ordine,Nome,Data", n + "," + n + ",'T" + n + "','01/01/2023'");
        const char* voce = "idVoce,idTariffa,Ordine,idUso,Tipo,Nome,Prezzo,Minimo,Massimo,"
                           "Infinito,Riproporziona,PerNumPersone,Formula,IVA";
        for (int k = 0; k < caso.voci; ++k) {
            const std::string prezzo = k == 0                    ? "0.85"
                                       : k == 1 && caso.voceZero ? "0"
                                                                 : std::to_string(k) + ".37";
            Riga("Voci", voce,
                 std::to_string(id * 100 + k) + "," + n + "," + std::to_string(k + 1) + ",0," +
                     (k == 0 ? "0" : "2") + ",'" + Nome(k) + "'," + prezzo + ",0,0,1,0,0,''," +
                     std::to_string(Aliquota(caso, k)));
        }
        Riga("Riparti",
             "idRiparto,idCondominio,idTariffa,idLetturaIniziale,idLetturaFinale,"
             "idLetturaResiduo,Data,DataInizio,DataFine,Totale,Qta,TipoResiduo",
             n + ",1," + n + ",10,11,0,'15/07/2023','01/01/2023','30/06/2023',100000,0,0");
        clsStampaBollettini prova(&archive, 0, id);
        ASSERT_TRUE(prova.Riparto().Calcola());
        const double scarto = caso.residuo == Residuo::Positivo   ? 51.9
                              : caso.residuo == Residuo::Negativo ? -5.3
                                                                  : 0;
        const std::string bolletta =
            clsString().SetDouble(prova.Riparto().TotaleImporti + scarto).ToStd();
        ASSERT_EQ(archive.SqlExecute(
                      ("update Riparti set Totale=" + bolletta + " where idRiparto=" + n).c_str()),
                  1);
    }

    // The apportionment printed on the default generic slip.
    std::vector<Avviso> Stampa(int id, const char* shot = nullptr) {
        TQuilGrid grid(nullptr);
        clsStampaBollettini stampa(&archive, Predefinito("Bollettini generici"), id);
        EXPECT_TRUE(stampa.Riparto().Calcola());
        stampa.AttachPrinter(&grid, false, clsString(), 0);
        EXPECT_TRUE(stampa.Print(id));
        if (shot) {
            grid.ShowPage(0);
            grid.Picture()->Bitmap()->Image().save(
                QString::fromStdString(testsupport::ShotPath(shot)));
        }
        std::vector<Avviso> avvisi = Avvisi(grid);
        stampa.AttachPrinter(nullptr, false, clsString(), 0);
        return avvisi;
    }
};

TEST_F(BollettiniTest, OnlyNonZeroAmountsAreNumberedAndOnlyBandsAndTaxesHaveQuantities) {
    clsStampaBollettini stampa(&archive, 0, 0);
    stampa.Riparto().Variabili.Put("cond_Nome", "Aurora");
    stampa.Riparto().Variabili.Put("cond_IBAN", "IT00X");
    stampa.Riparto().Giorni = 181;
    stampa.Riparto().GiorniAnno = 365;
    ASSERT_EQ(archive.SqlExecute("insert into Persone(idPersona,Nominativo) values(4,'Neri')"), 1);
    auto* interno = new clsInterno(&archive, -1);
    interno->idInterno = 9;
    interno->Interno = "C3";
    interno->idPersona = 4;
    interno->idUso = 2;
    stampa.Riparto().Interni.Add(9, interno);
    clsVoce a("A", tvFisso, 0), b("B", tvFascia, 0), c("C", tvFascia, 0);
    auto* riga =
        new clsCalcolo(&stampa.Riparto(), 9, 100, 112.5, clsDateTime(), clsDateTime(), 2.5, false);
    riga->ConsumoInFattura = 12.5;
    riga->LetturaResiduo = 3;
    riga->Totale = 15.5;
    riga->Importi.AddValue(
        clsImporto({.Voce = &a, .DueColonne = false, .Quantita = 4, .Importo = 10}), 1);
    riga->Importi.AddValue(clsImporto({.Voce = &b, .Quantita = 7}), 1);
    riga->Importi.AddValue(clsImporto({.Voce = &c, .Quantita = 12.5, .Importo = 5.5}), 1);
    stampa.Riparto().Calcoli.Add(riga);
    // The totals row matches no unit and gives no slip.
    stampa.Riparto().Calcoli.Add(
        new clsCalcolo(&stampa.Riparto(), -1, 0, 0, clsDateTime(), clsDateTime(), 0, true));

    ASSERT_EQ(stampa.Prepare(0), 1);
    // Each number as the formulas read it, then as a person reads it: the
    // readings and persons with the digits they hold.
    const Pairs expected = {
        {"cond_Nome", "Aurora"},
        {"cond_IBAN", "IT00X"},
        {"persona", "Neri"},
        {"interno", "C3"},
        {"iniziale", "100"},
        {"iniziale_testo", "100"},
        {"finale", "112.5"},
        {"finale_testo", "112,5"},
        {"num_persone", "2.5"},
        {"num_persone_testo", "2,5"},
        {"consumo", "12.50"},
        {"consumo_testo", "12,50"},
        {"residuo", "3"},
        {"residuo_testo", "3"},
        {"somma", "15.50"},
        {"somma_testo", "15,50"},
        {"uso", "Domestico"},
        {"giorni", "181"},
        {"giorni_testo", "181"},
        {"giorni_anno", "365"},
        {"giorni_anno_testo", "365"},
        {"voce0", "A"},
        {"qta0", ""},
        {"qta0_testo", ""},
        {"importo0", "10.00"},
        {"importo0_testo", "10,00"},
        {"voce1", "C"},
        {"qta1", "12.50"},
        {"qta1_testo", "12,50"},
        {"importo1", "5.50"},
        {"importo1_testo", "5,50"},
        {"riga_voce0", "A"},
        {"riga_qta0", ""},
        {"riga_qta0_testo", ""},
        {"riga_importo0", "10.00"},
        {"riga_importo0_testo", "10,00"},
        {"riga_voce1", "C"},
        {"riga_qta1", "12.50"},
        {"riga_qta1_testo", "12,50"},
        {"riga_importo1", "5.50"},
        {"riga_importo1_testo", "5,50"},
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
    stampa.Riparto().Interni.Add(1, interno);
    stampa.Riparto().Calcoli.Add(
        new clsCalcolo(&stampa.Riparto(), 1, 0, 0, clsDateTime(), clsDateTime(), 0, false));
    ASSERT_EQ(stampa.Prepare(0), 1);
    const clsStrings* set = stampa.Sets().GetValue(0);
    EXPECT_EQ(set->ValueOf("persona").ToStd(), "");
    EXPECT_EQ(set->ValueOf("uso").ToStd(), "");
    EXPECT_EQ(set->Find(clsString("voce0")), -1);
}

TEST_F(BollettiniTest, AComputedApportionmentGivesOneSlipPerUnitInTheRowsOrder) {
    Esempio();
    clsStampaBollettini stampa(&archive, 0, 1);
    ASSERT_TRUE(stampa.Riparto().Calcola());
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
    // The slip's lines leave the total's own cell out; the VAT line names
    // its rate over its taxable base.
    const Pairs righe = {
        {"riga_voce0", "Base"},        {"riga_qta0", "50.00"}, {"riga_importo0", "50.00"},
        {"riga_voce1", "Quota fissa"}, {"riga_qta1", ""},      {"riga_importo1", "10.00"},
        {"riga_voce2", "IVA 10%"},     {"riga_qta2", "60.00"}, {"riga_importo2", "6.00"}};
    for (const auto& [name, value] : righe)
        EXPECT_EQ(a1->ValueOf(name.c_str()).ToStd(), value) << name;
    EXPECT_EQ(a1->Find(clsString("riga_voce3")), -1);
    EXPECT_EQ(a1->ValueOf("uso").ToStd(), "Domestico");
}

TEST_F(BollettiniTest, TheDefaultTemplatePrintsThreeSlipsOnAPageAndIntoAPdf) {
    Esempio();
    const int modulo = Predefinito("Bollettini generici");
    ASSERT_GT(modulo, 0);
    TQuilGrid grid(nullptr);
    clsStampaBollettini stampa(&archive, modulo, 1);
    ASSERT_TRUE(stampa.Riparto().Calcola());
    stampa.AttachPrinter(&grid, false, clsString(), 0);
    ASSERT_TRUE(stampa.Print(1));
    EXPECT_EQ(grid.PageVerticalBands(), 3);
    ASSERT_EQ(grid.TotalPages(), 1);
    grid.ShowPage(0);
    grid.Picture()->Bitmap()->Image().save(
        QString::fromStdString(testsupport::ShotPath("stampa-bollettini-1.png")));
    TWPPDFPrinter pdf(nullptr);
    pdf.SetFileName(File("bollettini.pdf").c_str());
    EXPECT_EQ(grid.PrintAll(&pdf, 0, {}, nullptr, nullptr), 1);
    EXPECT_EQ(
        testsupport::PdfPagesToPng(File("bollettini.pdf"), "stampa-bollettini-pdf", 100).size(),
        1u);
    // The PDF writes "fi" as one ligature: "Quota" stands for the item.
    const std::string text = testsupport::PdfText(File("bollettini.pdf"));
    for (const char* word : {"Condominio Aurora", "Rossi Mario", "Bianchi Anna", "Verdi Luca",
                             "Quota", "66,00", "24,75", "121,00", "181"})
        EXPECT_NE(text.find(word), std::string::npos) << word;
    stampa.AttachPrinter(nullptr, false, clsString(), 0);
}

TEST_F(BollettiniTest, FourItemsTwoRatesAndAResidualStandOnTheSlipAndAddUpToItsTotal) {
    Esempio();
    Riparto(2, {4, true, false, Residuo::Positivo});
    const std::vector<Avviso> avvisi = Stampa(2, "stampa-bollettini-righe.png");
    ASSERT_EQ(avvisi.size(), 3u);
    // A2: 12.5 mc.
    const Avviso& a2 = avvisi[1];
    long long somma = 0;
    for (const Linea& l : a2.righe)
        somma += Centesimi(l.importo);
    EXPECT_EQ(somma, Centesimi(a2.totale));
    std::vector<std::string> voci;
    for (const Linea& l : a2.righe)
        voci.push_back(l.voce);
    EXPECT_EQ(voci, (std::vector<std::string>{"Consumo", "Quota 1", "Quota 2", "Quota 3", "IVA 10%",
                                              "IVA 22%", "Residuo"}));
    ASSERT_EQ(a2.righe.size(), 7u);
    // 10.625 + 2.37 (10 %), the base shown in cents as the amounts are;
    // 1.37 + 3.37 (22 %).
    EXPECT_EQ(a2.righe[0].qta, "12,50");
    EXPECT_EQ(a2.righe[4].qta, "13,00");
    EXPECT_EQ(a2.righe[4].importo, "1,30");
    EXPECT_EQ(a2.righe[5].qta, "4,74");
    EXPECT_EQ(a2.righe[5].importo, "1,04");
    EXPECT_EQ(a2.righe[6].qta, "");
    // 5190 cents by 50 : 12.5 : 100 are 1596.92, 399.23 and 3193.85: the two
    // cents the floors leave go to A1 and B1. A2 pays 10.63 + 1.37 + 2.37 +
    // 3.37 + 1.30 + 1.04 + 3.99, what its lines show.
    EXPECT_EQ(a2.righe[6].importo, "3,99");
    EXPECT_EQ(a2.totale, "24,07");
}

// The worked two units on the default slip: each slip's lines add up to its
// total with no line of rounding, and the totals are the ones the table
// prints and the instalments add up to.
TEST_F(BollettiniTest, TheWorkedTwoUnitsSlipsAddUpWithoutARoundingLine) {
    testsupport::WorkedTwoUnits(Inserisci());
    const std::vector<Avviso> avvisi = Stampa(20, "stampa-bollettini-due-interni.png");
    ASSERT_EQ(avvisi.size(), 2u);
    const auto righe = [](const Avviso& a) {
        std::vector<std::string> out;
        for (const Linea& l : a.righe)
            out.push_back(l.voce + " | " + l.qta + " | " + l.importo);
        return out;
    };
    EXPECT_EQ(righe(avvisi[0]),
              (std::vector<std::string>{"Acqua |  | 93,94", "Quota fissa |  | 5,00",
                                        "IVA 10% | 93,94 | 9,39", "IVA 22% | 5,00 | 1,10",
                                        "Residuo |  | 4,69"}));
    EXPECT_EQ(avvisi[0].totale, "114,12");
    EXPECT_EQ(righe(avvisi[1]),
              (std::vector<std::string>{"Acqua |  | 44,00", "Quota fissa |  | 5,00",
                                        "IVA 10% | 44,00 | 4,40", "IVA 22% | 5,00 | 1,10",
                                        "Residuo |  | 2,19"}));
    EXPECT_EQ(avvisi[1].totale, "56,69");
}

// Two thousand units whose amounts, VAT and residual shares all round: each
// slip's lines add up to its "somma", which is its row's total, and so to
// the cents the unit's instalments are.
TEST_F(BollettiniTest, TwoThousandSlipsAddUpToTheirRowsTotals) {
    testsupport::ManyUnits(Inserisci(), 2000);
    clsStampaBollettini stampa(&archive, 0, 30);
    ASSERT_TRUE(stampa.Riparto().Calcola());
    ASSERT_EQ(stampa.Prepare(30), 2000);
    std::map<std::string, long long> rate;
    const int h = archive.SqlQuery("select * from TotaliRate left join Interni on "
                                   "TotaliRate.idInterno=Interni.idInterno where "
                                   "TotaliRate.idRiparto=30",
                                   clsString());
    for (; !archive.SqlEof(h); archive.SqlNext(h))
        rate[archive.SqlGetTextFieldByName(h, "Interni.Interno", kPlainField).ToStd()] +=
            ::Centesimi(archive.SqlGetDoubleFieldByName(h, "TotaliRate.Importo", kPlainField));
    archive.SqlClose(h);
    ASSERT_EQ(rate.size(), 2000u);
    for (int i = 0; i < 2000; ++i) {
        const clsStrings* set = stampa.Sets().GetValue(i);
        const clsCalcolo& riga = *stampa.Riparto().Calcoli.Get(i);
        const std::string interno = set->ValueOf("interno").ToStd();
        SCOPED_TRACE(interno);
        long long somma = 0;
        for (int k = 0; set->Find(clsString(("riga_voce" + std::to_string(k)).c_str())) >= 0; ++k) {
            EXPECT_NE(set->ValueOf(("riga_voce" + std::to_string(k)).c_str()).ToStd(),
                      "Arrotondamento");
            somma += Centesimi(set->ValueOf(("riga_importo" + std::to_string(k)).c_str()).ToStd());
        }
        EXPECT_EQ(somma, Centesimi(set->ValueOf("somma").ToStd()));
        EXPECT_EQ(somma, ::Centesimi(riga.Totale));
        EXPECT_EQ(somma, rate[interno]);
    }
}

// More VAT rates than the slip has room for beside the one item: with no
// item left to sum, the last lines of all share the "Altre voci" line.
TEST_F(BollettiniTest, WhenVatLinesAloneFillTheRoomTheLastLinesAreSummed) {
    clsStampaBollettini stampa(&archive, 0, 0);
    auto* interno = new clsInterno(&archive, -1);
    interno->idInterno = 1;
    stampa.Riparto().Interni.Add(1, interno);
    clsVoce a("A", tvFisso, 0);
    std::vector<std::unique_ptr<clsVoce>> imposte;
    auto* riga = new clsCalcolo(&stampa.Riparto(), 1, 0, 0, clsDateTime(), clsDateTime(), 0, false);
    riga->Importi.AddValue(clsImporto({.Voce = &a, .DueColonne = false, .Importo = 100}), 1);
    riga->Totale = 100;
    for (int aliquota = 1; aliquota <= 9; ++aliquota) {
        imposte.push_back(std::make_unique<clsVoce>("Imposta", tvImposta, aliquota));
        const double tasso = aliquota;
        clsImporto iva({.Voce = imposte.back().get(), .Importo = tasso, .IVA = tasso});
        iva.Imponibile = 100;
        riga->Importi.AddValue(iva, 1);
        riga->Totale += aliquota;
    }
    stampa.Riparto().Calcoli.Add(riga);
    ASSERT_EQ(stampa.Prepare(0), 1);
    const clsStrings* set = stampa.Sets().GetValue(0);
    std::vector<std::string> voci;
    for (int k = 0; set->Find(clsString(("riga_voce" + std::to_string(k)).c_str())) >= 0; ++k)
        voci.push_back(set->ValueOf(("riga_voce" + std::to_string(k)).c_str()).ToStd());
    EXPECT_EQ(voci, (std::vector<std::string>{"A", "IVA 1%", "IVA 2%", "IVA 3%", "IVA 4%", "IVA 5%",
                                              "IVA 6%", "Altre voci"}));
    EXPECT_EQ(set->ValueOf("riga_qta1").ToStd(), "100.00");
    EXPECT_EQ(set->ValueOf("riga_importo7").ToStd(), "24.00") << "7 + 8 + 9";
    EXPECT_EQ(set->ValueOf("somma").ToStd(), "145.00");
}

// Every amount of the total stands on the slip, each as its own line while
// the room lasts; past it the tariff's last items share one "Altre voci"
// line and VAT and residual lines stay. The printed lines add up to the
// printed total to the cent, with no line of rounding.
TEST_F(BollettiniTest, ThePrintedLinesAreEveryAmountAndAddUpToTheTotal) {
    Esempio();
    std::vector<Caso> casi;
    for (int voci = 1; voci <= 10; ++voci)
        for (const bool due : {false, true})
            for (const Residuo r : {Residuo::Nessuno, Residuo::Positivo, Residuo::Negativo}) {
                casi.push_back({voci, due, false, r});
                // Item 1 of 0: no line, no number, and with two items the
                // 22 % rate has nothing to tax.
                if (voci >= 2 && r != Residuo::Negativo) casi.push_back({voci, due, true, r});
            }
    int id = 100;
    for (const Caso& caso : casi) {
        SCOPED_TRACE(Descrivi(caso));
        ++id;
        Riparto(id, caso);
        std::vector<std::string> voci;
        std::set<int> aliquote;
        for (int k = 0; k < caso.voci; ++k)
            if (!(k == 1 && caso.voceZero)) {
                voci.push_back(Nome(k));
                aliquote.insert(Aliquota(caso, k));
            }
        const size_t proprie = voci.size();
        for (const int a : aliquote)
            voci.push_back("IVA " + std::to_string(a) + "%");
        if (caso.residuo != Residuo::Nessuno) voci.push_back("Residuo");
        const std::vector<Avviso> avvisi = Stampa(id);
        ASSERT_EQ(avvisi.size(), 3u);
        for (const Avviso& a : avvisi) {
            std::vector<std::string> stampate;
            long long somma = 0;
            for (const Linea& l : a.righe) {
                stampate.push_back(l.voce);
                somma += Centesimi(l.importo);
                if (l.voce.rfind("IVA ", 0) == 0) {
                    EXPECT_NE(l.qta, "0.00") << l.voce;
                }
            }
            EXPECT_EQ(somma, Centesimi(a.totale)) << "total " << a.totale;
            std::vector<std::string> attese = voci;
            if (attese.size() > clsStampaBollettini::kRighe) {
                const size_t unite = attese.size() - clsStampaBollettini::kRighe + 1;
                ASSERT_GE(proprie, unite) << "the case folds the tariff's own items only";
                const auto primo = attese.begin() + static_cast<long>(proprie - unite);
                attese.insert(attese.erase(primo, primo + static_cast<long>(unite)), "Altre voci");
            }
            EXPECT_EQ(stampate, attese);
        }
    }
}

// Twelve items with two rates and a residual: the quotas that do not fit
// are summed into one line where the first of them would stand, and the
// VAT and residual lines stay; the shot shows it.
TEST_F(BollettiniTest, ALongTariffSumsTheItemsPastTheRoomIntoOneLine) {
    Esempio();
    Riparto(2, {12, true, false, Residuo::Positivo});
    const std::vector<Avviso> avvisi = Stampa(2, "stampa-bollettini-altre-voci.png");
    ASSERT_EQ(avvisi.size(), 3u);
    for (const Avviso& a : avvisi) {
        ASSERT_EQ(a.righe.size(), size_t(clsStampaBollettini::kRighe));
        size_t altre = 0;
        while (altre < a.righe.size() && a.righe[altre].voce != "Altre voci")
            ++altre;
        ASSERT_LT(altre, a.righe.size());
        for (size_t k = 0; k < altre; ++k)
            EXPECT_EQ(a.righe[k].voce, Nome(static_cast<int>(k)));
        EXPECT_EQ(a.righe[altre].qta, "");
        // Quotas k.37 from the first one summed to the last, Quota 11.
        long long quote = 0;
        for (size_t k = altre; k <= 11; ++k)
            quote += static_cast<long long>(k) * 100 + 37;
        EXPECT_EQ(Centesimi(a.righe[altre].importo), quote);
        EXPECT_EQ(a.righe[altre + 1].voce, "IVA 10%");
        EXPECT_EQ(a.righe[altre + 2].voce, "IVA 22%");
        EXPECT_EQ(a.righe[altre + 3].voce, "Residuo");
    }
}

} // namespace
