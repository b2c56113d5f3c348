/*
 * Tests the life of a print bound to a template row: it is built from an archive and a key,
 * attached to a grid, printed or exported, and destroyed. Attaching reads the stored configuration
 * into the grid, adds the default styles and fills header and footer; destroying an attached print
 * writes the grid's state back to the row. Many tests therefore depend on when the row is read,
 * before or after the print goes out of scope. The last test checks that a refused configuration
 * changes neither the grid nor the row.
 */
#include "print/Clsstampa.h"

#include "QuilBase/Clsxml.h"
#include "platform/vcl/core/Dates.h"
#include "platform/vcl/core/Sysutils.h"
#include "print/Quilstyle.h"
#include "tests/print/Cuts.h"
#include "tests/print/Templates.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using quilbase::clsString;
using quilbase::clsXML;

namespace printtest {
namespace {

// The base print with its fields open to the tests.
class TOpenStampa : public clsStampa {
public:
    using clsStampa::clsStampa;
    TQuilGrid* Attached() const { return Printer; }
    // The order of this array is the order of the kStyles table in the default styles test, and
    // index 1 is the note style the placeholder uses. The argument is not checked, so it must stay
    // within 0 to 5.
    int StyleIndex(int which) const {
        const int fields[] = {StyleTitoli, StyleNote,    StyleFooter,
                              StyleHeader, StyleImporti, StyleSpazi};
        return fields[which];
    }
    // The result is a pointer to the mapped style index, so callers check it for null before
    // reading through it.
    const int* SheetStyle(const char* id) const { return StyleMap.Get(clsString(id)); }
};

// The grid is a fixture member so that it outlives the prints declared in the test bodies. An
// attached print still reads the grid when it is destroyed.
class ClsstampaTest : public TemplateArchiveTest {
protected:
    void SetTemplate(int key, const clsString& nome, const clsString& configuration) {
        // Exactly one row must change, so a key that is not in the archive fails here. The
        // assertion leaves only this helper; the calling test goes on.
        ASSERT_EQ(archive.SqlExecute(clsString("update ZSYSMODULI set Nome=") +
                                     quilbase::Quote(nome) +
                                     ",Configurazione=" + quilbase::Quote(configuration) +
                                     " where idModulo=" + Number(key)),
                  1);
    }
    clsString HeaderText() { return grid.Header()->Cell(0)->Text; }

    TTemplateGrid grid;
};

TEST_F(ClsstampaTest, ConstructionReadsTheNameAndLeavesTheStylesUnset) {
    Connect();
    TOpenStampa print(&archive, 1);
    EXPECT_EQ(print.ModuleName(), "Bollettino");
    EXPECT_EQ(print.IdModulo(), 1);
    EXPECT_EQ(print.Attached(), nullptr);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(print.StyleIndex(i), -1) << i;
    // No archive: no name, the key names the template.
    EXPECT_EQ(TOpenStampa(nullptr, 7).ModuleName(), "Modulo7");
}

TEST_F(ClsstampaTest, AnEmptyConfigurationIsWrittenBackWithTheGridsStylesAndVariables) {
    Connect();
    grid.PlainStyle("PRECEDENTE");
    grid.SetVarStr("nota", "l'anno"); // a quote inside the stored text
    {
        TOpenStampa print(&archive, 1);
        print.AttachPrinter(&grid, false, "piede", 0);
        EXPECT_EQ(print.Attached(), &grid);
        // Read while the print is still alive, so the text found here was written by AttachPrinter
        // and not by the write-back at destruction.
        const clsString stored = Configuration(1);
        ASSERT_FALSE(stored.IsEmpty());
        clsXML document(stored);
        clsXML* module = document.FindPath("Module", "Name", "Bollettino");
        ASSERT_NE(module, nullptr) << stored.c_str();
        for (const char* name : {"PRECEDENTE", "STILE_TITOLI", "STILE_NOTE", "STILE_FOOTER",
                                 "STILE_HEADER", "STILE_IMPORTI", "STILE_SPAZI"})
            EXPECT_NE(module->Child("Styles")->FindByAttribute("Name", name, "Style"), nullptr)
                << name;
        // The test never sets versione: attaching adds it to the grid's variables, next to the
        // nota set above.
        EXPECT_EQ(module->PathText("Parameters/versione"), "1");
        EXPECT_EQ(module->PathText("Parameters/nota"), "l'anno");
    }
    // Checked after the print is gone: a style that was in the grid before an empty configuration
    // was attached survives both the attach and the write-back.
    EXPECT_GE(grid.GetStyle("PRECEDENTE"), 0);
}

TEST_F(ClsstampaTest, TheDefaultStylesHaveTheirSizesAndFrames) {
    Connect();
    TOpenStampa print(&archive, 1);
    print.AttachPrinter(&grid, false, "", 0);
    const struct {
        const char* name;
        int size;
        int frame;
    } kStyles[] = {{"STILE_TITOLI", 10, 0x10954}, {"STILE_NOTE", 10, 0x154},
                   {"STILE_FOOTER", 8, 0x4004},   {"STILE_HEADER", 10, 0x41F4},
                   {"STILE_IMPORTI", 10, 0x1154}, {"STILE_SPAZI", 10, 1}};
    // Each row is matched with StyleIndex by position, so the name, the index kept by the print
    // and the grid's own lookup must all lead to the same style.
    for (int i = 0; i < 6; ++i) {
        TQuilStyle* style = grid.GetStyleP(kStyles[i].name);
        ASSERT_NE(style, nullptr) << kStyles[i].name;
        EXPECT_EQ(grid.GetStyle(kStyles[i].name), print.StyleIndex(i));
        EXPECT_EQ(style->Font()->Size(), kStyles[i].size) << kStyles[i].name;
        EXPECT_EQ(style->Frame, kStyles[i].frame) << kStyles[i].name;
        EXPECT_EQ(style->Font()->Name(), "Verdana");
    }
    EXPECT_EQ(grid.GetVarStr("versione"), "1");
}

TEST_F(ClsstampaTest, AConfigurationDefiningANoteStyleKeepsItAndDropsEarlierStyles) {
    Connect();
    TTestGrid model;
    model.CreateStyle("STILE_NOTE", "Arial", 14, 1, TFontStyles(), clBlack, 1, clBlack, clWhite,
                      bsSolid, 0);
    // A second grid produces the stored text, so the configuration has the form the print itself
    // would write, with a note style unlike the default one.
    clsXML document;
    ASSERT_TRUE(model.ExportConfiguration(&document, "Ricevuta"));
    SetTemplate(2, "Ricevuta", document.ToXmlText(clsString(), true));
    grid.PlainStyle("PRECEDENTE");

    TOpenStampa print(&archive, 2);
    print.AttachPrinter(&grid, false, "", 0);
    ASSERT_NE(grid.GetStyleP("STILE_NOTE"), nullptr);
    // The stored 14 point Arial wins over the default 10 point Verdana. STILE_TITOLI is not in the
    // document and is still created, while PRECEDENTE, known only to the grid, is dropped.
    EXPECT_EQ(grid.GetStyleP("STILE_NOTE")->Font()->Size(), 14);
    EXPECT_EQ(grid.GetStyleP("STILE_NOTE")->Font()->Name(), "Arial");
    EXPECT_NE(grid.GetStyleP("STILE_TITOLI"), nullptr);
    EXPECT_LT(grid.GetStyle("PRECEDENTE"), 0);
}

TEST_F(ClsstampaTest, TheModuleNameComesFromTheDocumentTheRowOrTheKey) {
    ASSERT_TRUE(AddTemplate(engine, 7, "", "Senza nome", "<Module Name=\"\"/>"));
    Connect();
    const struct {
        int key;
        const char* configuration;
        const char* name;
    } kCases[] = {
        // The older brace text is turned into XML before it is read.
        {2, "{Nuovo\t}\t", "Nuovo"},
        {2, "<Module Name=\"Altro\"/>", "Altro"},
        // An empty Name takes the row's Nome, and with none the key.
        {2, "<Module Name=\"\"/>", "Ricevuta"},
        {7, "<Module Name=\"\"/>", "Modulo7"},
    };
    for (const auto& c : kCases) {
        // The text is set again for each case because the print of the previous round wrote its
        // configuration back when it was destroyed. Key 7 keeps the row added at the start.
        if (c.key == 2) SetTemplate(2, "Ricevuta", c.configuration);
        TOpenStampa print(&archive, c.key);
        print.AttachPrinter(&grid, false, "", 0);
        EXPECT_EQ(print.ModuleName(), c.name) << c.configuration;
    }
}

TEST_F(ClsstampaTest, TheHeaderCarriesTheDateOnlyWhenTheOptionAsksForIt) {
    Connect();
    const clsString date = clsString(" - ") + DateToStr(Date()).c_str() + " ";
    const struct {
        const char* option; // null: no option row
        bool dated;
    } kCases[] = {{nullptr, false}, {"1", true}, {"0", false}, {"", false}};
    // The missing option first: an option once set stays set.
    for (const auto& c : kCases) {
        if (c.option) archive.SetOption("PRINT_DATE", c.option, false);
        TOpenStampa print(&archive, 1);
        print.AttachPrinter(&grid, false, "Piede", 0);
        // The header is the template's title, the page mark and, if asked for, the date between
        // its separators. Only the value 1 turns the date on; 0, an empty value and a missing row
        // all leave it out.
        const clsString expected =
            clsString("Bollettino postale (pag.#N#)") + (c.dated ? date : clsString());
        EXPECT_EQ(HeaderText().ToStd(), expected.ToStd()) << (c.option ? c.option : "missing");
        EXPECT_EQ(grid.Footer()->Text, "Piede");
        EXPECT_TRUE(grid.Memo()->Text.IsEmpty());
        // The remark takes the same dated ending as the header, after its own fixed suffix.
        print.SetRemark("Riparto");
        EXPECT_EQ(std::string(grid.Remark().c_str()),
                  (clsString("Riparto - Quil") + (c.dated ? date : clsString())).ToStd());
    }
}

TEST_F(ClsstampaTest, APrintNeverAttachedWritesNothingAndAnAttachedOneWritesBack) {
    Connect();
    // Built and destroyed without a grid, so there is nothing to write back and the configuration
    // stays empty.
    delete new TOpenStampa(&archive, 1);
    EXPECT_TRUE(Configuration(1).IsEmpty());

    auto print = std::make_unique<TOpenStampa>(&archive, 1);
    print->AttachPrinter(&grid, false, "", 0);
    grid.PlainStyle("CAMBIATO");
    // The style was added after the attach had written the row, so the stored text does not have
    // it yet. Only the reset below brings it in.
    EXPECT_FALSE(Configuration(1).Contains("CAMBIATO"));
    print.reset();
    EXPECT_TRUE(Configuration(1).Contains("CAMBIATO"));
}

TEST_F(ClsstampaTest, WithoutAGridNothingIsTouched) {
    Connect();
    TOpenStampa print(&archive, 1);
    EXPECT_FALSE(print.Print(1));
    print.PrintHeader("x");
    print.CreateStyles();
    // Saving without a grid answers true although nothing is written, whereas Print answers false
    // in the same state.
    EXPECT_TRUE(print.SaveConfiguration());
    EXPECT_EQ(print.StyleIndex(1), -1);
    EXPECT_TRUE(Configuration(1).IsEmpty());
    EXPECT_TRUE(print.GetExtraText().IsEmpty());
}

TEST_F(ClsstampaTest, SheetStylesAreMappedByTheirKeyAndTheTemplateIsNotRead) {
    Connect();
    TOpenStampa print(&archive, 1);
    // The second argument selects the sheet styles, which are found by their id in the style map
    // instead of by the STILE_ names.
    print.AttachPrinter(&grid, true, "", 0);
    const int* titolo = print.SheetStyle("10");
    const int* cifre = print.SheetStyle("11");
    ASSERT_NE(titolo, nullptr);
    ASSERT_NE(cifre, nullptr);
    TQuilStyle* t = grid.GetStyleP(*titolo);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Font()->Size(), 12);
    EXPECT_TRUE(t->Font()->Style().Contains(fsBold));
    // Only the low 16 bits of the frame are compared; 340 is 0x154, the frame value of the default
    // note style.
    EXPECT_EQ(t->Frame & 0xFFFF, 340);
    TQuilStyle* c = grid.GetStyleP(*cifre);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->Font()->Style().Contains(fsItalic));
    EXPECT_EQ(HeaderText().ToStd(), " (pag.#N#)"); // no title on this path
    // The same empty configuration is filled in by an ordinary attach, so finding it still empty
    // shows that this path skips the write as well.
    EXPECT_TRUE(Configuration(1).IsEmpty());
}

TEST_F(ClsstampaTest, ExportPrintsThroughItsOwnGridAndLeavesThePrintDetached) {
    Connect();
    TOpenStampa print(&archive, 1);
    print.AttachPrinter(&grid, false, "", 0);
    const clsString plain = print.Export(1, false, "Piede");
    EXPECT_TRUE(plain.Contains("stampa non definita")) << plain.c_str();
    EXPECT_EQ(print.Attached(), nullptr);
    // The print is already detached by the first export, so this call also shows that Export needs
    // no attached grid. With the flag set the result holds the template's name besides the
    // placeholder.
    const clsString full = print.Export(1, true, "Piede");
    EXPECT_TRUE(full.Contains("Bollettino")) << full.c_str();
    EXPECT_TRUE(full.Contains("stampa non definita"));
    EXPECT_EQ(print.Attached(), nullptr);
}

TEST_F(ClsstampaTest, TheBasePrintShowsAPlaceholder) {
    Connect();
    TOpenStampa print(&archive, 1);
    print.AttachPrinter(&grid, false, "", 0);
    ASSERT_TRUE(print.Print(1));
    EXPECT_EQ(grid.TitleRows(), 1);
    EXPECT_EQ(grid.GetColumnWidthDmm(0), 2000);
    ASSERT_EQ(grid.GetRows(), 1);
    EXPECT_EQ(grid.Row(0)->Cell(0)->Text, "stampa non definita");
    EXPECT_EQ(grid.Row(0)->Cell(0)->StyleIndex, print.StyleIndex(1));
}

// A stored configuration cut at every element boundary and at random points
// (as XML and as the older module text), or holding a sheet beyond the
// largest: AttachPrinter raises naming the template and the line, the grid
// keeps its page, styles, variables and rows, the print stays detached and
// the stored text is never written over, also when the print goes.
TEST_F(ClsstampaTest, ADamagedConfigurationIsRefusedAndNothingIsWrittenOver) {
    Connect();
    TTestGrid model;
    model.SetPageWidthDmm(2100);
    model.CreateStyle("STILE_NOTE", "Arial", 14, 1, TFontStyles(), clBlack, 1, clBlack, clWhite,
                      bsSolid, 0);
    model.SetVarStr("copie", "2");
    clsXML document;
    ASSERT_TRUE(model.ExportConfiguration(&document, "Ricevuta"));
    // One configuration in both stored forms, so that the same kinds of cut can be tried on the
    // XML and on the older brace text.
    const std::string xml = document.ToXmlText().c_str();
    const std::string moduleText =
        "{Ricevuta\t{Page\tPageWidth=2100\t}\t{Styles\t*STILE_NOTE\tFrame=1\t}\t}\t";
    struct Damaged {
        std::string text;
        std::string message;
    };
    std::vector<Damaged> damaged;
    // XML is cut with the closing angle bracket as its boundary and module text with the tab. Each
    // prefix must be reported with a line number, whichever form it came from.
    for (const auto& [text, boundary] : {std::pair{xml, '>'}, std::pair{moduleText, '\t'}})
        for (int cut : CutPoints(text, boundary))
            damaged.push_back({text.substr(0, cut), "danneggiata o incompleta (riga "});
    damaged.push_back({"<Module Name=\"Ricevuta\"><Page><Width>60000</Width></Page></Module>",
                       "rifiutata, Width 60000 oltre il massimo di 50000."});

    // Gives the grid a page width, a style, a variable and a row of its own, so that a refused
    // attach that had already changed part of it would show below.
    grid.SetPageWidthDmm(1234);
    grid.PlainStyle("PRECEDENTE");
    grid.SetVarStr("nota", "x");
    grid.SelectFirstCell();
    grid.AddCell("riga", -1, -1);
    for (const Damaged& d : damaged) {
        SCOPED_TRACE(d.text);
        SetTemplate(2, "Ricevuta", d.text.c_str());
        {
            TOpenStampa print(&archive, 2);
            try {
                print.AttachPrinter(&grid, false, "", 0);
                // Reached only if AttachPrinter returns normally, so a damaged text that is
                // accepted is reported as a failure.
                ADD_FAILURE() << "attached";
            } catch (const Exception& e) {
                const std::string message = e.Message().c_str();
                EXPECT_EQ(message.rfind("Modulo \xABRicevuta\xBB: configurazione di stampa ", 0),
                          0u)
                    << message;
                EXPECT_NE(message.find(d.message), std::string::npos) << message;
            }
            EXPECT_EQ(print.Attached(), nullptr);
            EXPECT_EQ(print.ModuleName(), "Ricevuta");
        }
        // Read after the print's scope has closed, so it covers the destructor too: a print left
        // detached by the refusal must not write the grid over the damaged text.
        EXPECT_EQ(Configuration(2).ToStd(), d.text);
        EXPECT_EQ(grid.PageWidthDmm(), 1234);
        // Still one style: neither the stored styles nor the six defaults were added before the
        // refusal.
        EXPECT_EQ(grid.GetStylesCount(), 1);
        EXPECT_GE(grid.GetStyle("PRECEDENTE"), 0);
        EXPECT_EQ(grid.GetVarStr("nota"), "x");
        EXPECT_FALSE(grid.VarExists("copie"));
        EXPECT_EQ(grid.GetRows(), 1);
    }
    // The whole text is read.
    SetTemplate(2, "Ricevuta", xml.c_str());
    // The same grid that refused each damaged text now takes the whole one, so the earlier
    // failures left nothing behind that blocks a later attach.
    TOpenStampa print(&archive, 2);
    print.AttachPrinter(&grid, false, "", 0);
    EXPECT_EQ(grid.GetStyleP("STILE_NOTE")->Font()->Size(), 14);
    EXPECT_EQ(grid.GetVarStr("copie"), "2");
}

} // namespace
} // namespace printtest
