// The postal payment slips: one variable set per positive instalment of the
// three-way left join, every variable with its format, and the slips of a
// computed apportionment printed on the default template, previewed and read
// back from a PDF.
#include "app/Clsstampabollettinipostali.h"

#include "calc/Calcrecords.h"
#include "platform/pdf/Wppdf.h"
#include "tests/app/Stampe.h"
#include "tests/support/Longtext.h"
#include "tests/support/Pdfpages.h"
#include "tests/support/Shots.h"

#include <QImage>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using apptest::RipartoArchive;
using quilbase::clsString;
using quilbase::clsStrings;

namespace {

using testsupport::Words;

class PostaliTest : public RipartoArchive {
protected:
    void Rata(int interno, int persona, const char* data, const char* importo, int ordine,
              int riparto = 5) {
        Riga("TotaliRate", "idRiparto,idInterno,idPersona,Data,Importo,Ordine",
             std::to_string(riparto) + "," + std::to_string(interno) + "," +
                 std::to_string(persona) + ",'" + data + "'," + importo + "," +
                 std::to_string(ordine));
    }
};

TEST_F(PostaliTest, EveryVariableOfASlipInItsOrderAndFormat) {
    Esempio();
    Rata(1, 2, "31/07/2023", "50", 1);
    clsStampaBollettiniPostali stampa(&archive, 0, 5);
    EXPECT_EQ(stampa.Prepare(5), 0);
    ASSERT_EQ(stampa.Sets().Count(), 1);
    const clsStrings* set = stampa.Sets().GetValue(0);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"ratanetta", "50.00\x80"},
        // As a person reads it, for the template to print.
        {"ratanetta_testo", "50,00"},
        {"ratanettacent", "5000"},
        {"ratanetta_99", "cinquanta/00"},
        {"totrata", "50.00\x80"},
        {"totrata_testo", "50,00"},
        {"totratacent", "5000"},
        {"totrata_99", "cinquanta/00"},
        {"ok", "OK"},
        {"numerorata", "1"},
        {"datarata", "31/07/2023"},
        {"interno", "A1"},
        {"condominio", "Condominio Aurora"},
        {"cond_indirizzo", "Via Roma 1"},
        {"cond_indirizzo2", ""},
        {"cond_cap", "27100"},
        {"cond_comune", "Pavia"},
        {"cond_provincia", "PV"},
        // Typed in lower case with blanks.
        {"cond_iban", "IT60X0542811101000000123456"},
        {"cond_abi", "5428"},
        {"cond_cab", "11101"},
        {"cond_conto", "000000123456"},
        // The instalment's person, not the unit's.
        {"persona", "Bianchi Anna"},
        {"per_indirizzo", "Via Po 5"},
        {"per_indirizzo2", ""},
        {"per_cap", "27100"},
        {"per_comune", "Pavia"},
        {"per_provincia", "PV"},
    };
    std::vector<std::pair<std::string, std::string>> got;
    for (int i = 0; i < set->Count(); ++i)
        got.emplace_back(set->KeyAt(i).ToStd(), set->ValueAt(i).ToStd());
    EXPECT_EQ(got, expected);
}

TEST_F(PostaliTest, OnlyPositiveInstalmentsGiveSlipsNumberedByTheirOrder) {
    Esempio();
    Rata(3, 3, "31/07/2023", "100", 1);
    Rata(3, 3, "31/08/2023", "100", 2);
    Rata(3, 3, "30/09/2023", "0", 3);
    Rata(3, 3, "31/10/2023", "-4", 4);
    Rata(3, 3, "31/10/2023", "180", 5, 6); // another apportionment
    clsStampaBollettiniPostali stampa(&archive, 0, 5);
    stampa.Prepare(5);
    ASSERT_EQ(stampa.Sets().Count(), 2);
    EXPECT_EQ(stampa.Sets().GetValue(0)->ValueOf("numerorata").ToStd(), "1");
    EXPECT_EQ(stampa.Sets().GetValue(1)->ValueOf("numerorata").ToStd(), "2");
    EXPECT_EQ(stampa.Sets().GetValue(1)->ValueOf("ratanetta_99").ToStd(), "cento/00");
    stampa.Prepare(6);
    EXPECT_EQ(stampa.Sets().GetValue(2)->ValueOf("ratanetta_99").ToStd(), "centottanta/00");
}

TEST_F(PostaliTest, MissingUnitOrPersonGivesEmptyTextsAndAForeignIbanNoItalianCoordinates) {
    Esempio();
    ASSERT_EQ(archive.SqlExecute("update Condomini set IBAN='DE89 3704 0044 0532 0130 00'"), 1);
    Rata(44, 55, "31/07/2023 10:30", "12.34", 1);
    Rata(1, 1, "31/07/2023", "1", 2);
    clsStampaBollettiniPostali stampa(&archive, 0, 5);
    stampa.Prepare(5);
    ASSERT_EQ(stampa.Sets().Count(), 2);
    // The orphan instalment has no unit to order by: the sets are told by
    // their instalment.
    const clsStrings* orfana = nullptr;
    const clsStrings* tedesca = nullptr;
    for (int i = 0; i < 2; ++i) {
        const clsStrings* set = stampa.Sets().GetValue(i);
        (set->ValueOf("numerorata").ToStd() == "1" ? orfana : tedesca) = set;
    }
    ASSERT_TRUE(orfana && tedesca);
    EXPECT_EQ(orfana->ValueOf("interno").ToStd(), "");
    EXPECT_EQ(orfana->ValueOf("condominio").ToStd(), "");
    EXPECT_EQ(orfana->ValueOf("persona").ToStd(), "");
    EXPECT_EQ(orfana->ValueOf("cond_iban").ToStd(), "");
    // Without an IBAN: no ABI, no account.
    EXPECT_EQ(orfana->ValueOf("cond_abi").ToStd(), "");
    EXPECT_EQ(orfana->ValueOf("cond_conto").ToStd(), "");
    EXPECT_EQ(orfana->ValueOf("ratanettacent").ToStd(), "1234");
    EXPECT_EQ(orfana->ValueOf("datarata").ToStd(), "31/07/2023 10:30:00");
    EXPECT_EQ(tedesca->ValueOf("interno").ToStd(), "A1");
    EXPECT_EQ(tedesca->ValueOf("cond_iban").ToStd(), "DE89370400440532013000");
    // A German IBAN holds no ABI, CAB or account of an Italian one: before,
    // its digits at the Italian places were printed as such.
    EXPECT_EQ(tedesca->ValueOf("cond_abi").ToStd(), "");
    EXPECT_EQ(tedesca->ValueOf("cond_cab").ToStd(), "");
    EXPECT_EQ(tedesca->ValueOf("cond_conto").ToStd(), "");
}

TEST_F(PostaliTest, TheComputedSlipsPrintOnTheDefaultTemplateAndIntoAPdf) {
    Esempio();
    const int modulo = Predefinito("Bollettini postali");
    ASSERT_GT(modulo, 0);
    TQuilGrid grid(nullptr);
    clsStampaBollettiniPostali stampa(&archive, modulo, 1);
    ASSERT_TRUE(stampa.Riparto().Calcola());
    // One more instalment after those the calculation wrote.
    Rata(2, 2, "31/12/2023", "50", 3, 1);
    stampa.AttachPrinter(&grid, false, clsString(), 0);
    ASSERT_TRUE(stampa.Print(1));
    // Two instalments for each of three units, and the one added.
    EXPECT_EQ(stampa.Sets().Count(), 7);
    ASSERT_EQ(grid.TotalPages(), 3);
    for (int p = 0; p < grid.TotalPages(); ++p) {
        grid.ShowPage(p);
        grid.Picture()->Bitmap()->Image().save(QString::fromStdString(
            testsupport::ShotPath("stampa-postali-" + std::to_string(p + 1) + ".png")));
    }
    TWPPDFPrinter pdf(nullptr);
    pdf.SetFileName(File("postali.pdf").c_str());
    EXPECT_EQ(grid.PrintAll(&pdf, 0, {}, nullptr, nullptr), 3);
    EXPECT_EQ(testsupport::PdfPagesToPng(File("postali.pdf"), "stampa-postali-pdf", 100).size(),
              3u);
    const std::string text = testsupport::PdfText(File("postali.pdf"));
    for (const char* word : {"IT60X0542811101000000123456", "50,00 \xE2\x82\xAC", "cinquanta/00",
                             "Condominio Aurora", "Verdi Luca", "33,00 \xE2\x82\xAC", "5428"})
        EXPECT_NE(text.find(word), std::string::npos) << word;
    stampa.AttachPrinter(nullptr, false, clsString(), 0);
}

// A postal slip's cents per unit ("interno"), added up over its instalments.
std::map<std::string, long long> CentesimiPerInterno(const clsStampaBollettiniPostali& stampa) {
    std::map<std::string, long long> out;
    for (int i = 0; i < stampa.Sets().Count(); ++i) {
        const clsStrings* set = stampa.Sets().GetValue(i);
        out[set->ValueOf("interno").ToStd()] += std::stoll(set->ValueOf("ratanettacent").ToStd());
    }
    return out;
}

// The worked two units: a slip for each instalment with the cents TotaliRate
// holds, adding up to the unit's total as the table and the generic slip
// print it, 114.12 and 56.69.
TEST_F(PostaliTest, TheWorkedTwoUnitsInstalmentsAddUpToTheirTotals) {
    testsupport::WorkedTwoUnits(Inserisci());
    clsStampaBollettiniPostali stampa(&archive, 0, 20);
    ASSERT_TRUE(stampa.Riparto().Calcola());
    stampa.Prepare(20);
    std::set<std::string> slips;
    for (int i = 0; i < stampa.Sets().Count(); ++i) {
        const clsStrings* set = stampa.Sets().GetValue(i);
        slips.insert(set->ValueOf("interno").ToStd() + " " + set->ValueOf("numerorata").ToStd() +
                     " " + set->ValueOf("ratanetta").ToStd() + " " +
                     set->ValueOf("ratanetta_99").ToStd());
    }
    EXPECT_EQ(slips,
              (std::set<std::string>{
                  "Int. 1 1 34.24\x80 trentaquattro/24", "Int. 1 2 34.23\x80 trentaquattro/23",
                  "Int. 1 3 45.65\x80 quarantacinque/65", "Int. 2 1 17.01\x80 diciassette/01",
                  "Int. 2 2 17.01\x80 diciassette/01", "Int. 2 3 22.67\x80 ventidue/67"}));
    EXPECT_EQ(CentesimiPerInterno(stampa),
              (std::map<std::string, long long>{{"Int. 1", 11412}, {"Int. 2", 5669}}));
}

// Two thousand units whose amounts, VAT and residual shares all round: each
// unit's slips add up to its row's total, and all of them to the bill.
TEST_F(PostaliTest, TwoThousandUnitsSlipsAddUpToTheirRowsTotals) {
    testsupport::ManyUnits(Inserisci(), 2000);
    clsStampaBollettiniPostali stampa(&archive, 0, 30);
    ASSERT_TRUE(stampa.Riparto().Calcola());
    stampa.Prepare(30);
    std::map<std::string, long long> totali;
    for (int i = 0; i < stampa.Riparto().Calcoli.Count(); ++i) {
        const clsCalcolo& riga = *stampa.Riparto().Calcoli.Get(i);
        if (const clsInterno* interno = stampa.Riparto().Interni.Get(riga.idInterno))
            totali[interno->Interno.ToStd()] = Centesimi(riga.Totale);
    }
    ASSERT_EQ(totali.size(), 2000u);
    const std::map<std::string, long long> slips = CentesimiPerInterno(stampa);
    EXPECT_EQ(slips, totali);
    long long bolletta = 0;
    for (const auto& [interno, centesimi] : slips)
        bolletta += centesimi;
    EXPECT_EQ(bolletta, Centesimi(stampa.Riparto().Totale));
}

// Names, streets and towns of 40, 60 and 200 characters on the default
// template, printed into a PDF: no two words of a page overlap and none
// leaves the sheet; every word of a name of 40 or 60 characters prints
// whole, and one of 200 ends cut, with an ellipsis.
TEST_F(PostaliTest, LongNamesAndAddressesStayInTheirCells) {
    Esempio();
    const int modulo = Predefinito("Bollettini postali");
    ASSERT_GT(modulo, 0);
    const auto [width, height] = std::pair<double, double>(595.3, 841.9); // A4 in points
    for (const std::size_t length : {40, 60, 200}) {
        const std::string n = std::to_string(length);
        const std::string condominio = Words("Condominio Residenziale Parco dei Tigli", length);
        const std::string via = Words("Corso Vittorio Emanuele II 123/B scala C", length);
        const std::string comune = Words("San Giorgio di Lomellina", length);
        const std::string persona = Words("Maria Vittoria Colombo Bianchi", length);
        ASSERT_EQ(archive.SqlExecute(("update Condomini set Nome='" + condominio + "',Indirizzo='" +
                                      via + "',Comune='" + comune + "'")
                                         .c_str()),
                  1);
        ASSERT_EQ(
            archive.SqlExecute(("update Persone set Nominativo='" + persona + "',Indirizzo='" +
                                via + "',Comune='" + comune + "' where idPersona=1")
                                   .c_str()),
            1);
        TQuilGrid grid(nullptr);
        clsStampaBollettiniPostali stampa(&archive, modulo, 1);
        ASSERT_TRUE(stampa.Riparto().Calcola());
        stampa.AttachPrinter(&grid, false, clsString(), 0);
        ASSERT_TRUE(stampa.Print(1));
        const std::string file = File(("lunghi-" + n + ".pdf").c_str());
        TWPPDFPrinter pdf(nullptr);
        pdf.SetFileName(file.c_str());
        EXPECT_EQ(grid.PrintAll(&pdf, 0, {}, nullptr, nullptr), 2);
        stampa.AttachPrinter(nullptr, false, clsString(), 0);
        testsupport::PdfPagesToPng(file, "stampa-postali-lunghi-" + n, 100);

        const std::vector<std::vector<testsupport::PdfWord>> pages = testsupport::PdfWords(file);
        ASSERT_EQ(pages.size(), 2u) << n;
        std::set<std::string> words;
        bool cut = false;
        for (const auto& page : pages) {
            for (const auto& [a, b] : testsupport::OverlappingWords(page))
                ADD_FAILURE() << n << ": \"" << a.text << "\" overlaps \"" << b.text << "\"";
            for (const testsupport::PdfWord& w : page) {
                EXPECT_TRUE(w.xMin >= 0 && w.yMin >= 0 && w.xMax <= width && w.yMax <= height)
                    << n << ": " << w.text;
                words.insert(w.text);
                cut = cut || w.text.ends_with("\xE2\x80\xA6");
            }
        }
        EXPECT_EQ(cut, length == 200) << n;
        if (length == 200) continue;
        for (const std::string& name : {condominio, via, comune, persona}) {
            std::istringstream parts(name);
            for (std::string word; parts >> word;)
                EXPECT_TRUE(words.count(word)) << n << ": \"" << word << "\" of " << name;
        }
    }
}

} // namespace
