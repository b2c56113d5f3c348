// Errors that reach whoever can tell the user: what a cell or page handler
// raises during a gesture or a page move goes on to the caller (the event
// loop, which shows it), and a page picture that cannot be saved keeps the
// reason beside its false.
#include "print/Quilgrid.h"
#include "print/Quilprinter.h"
#include "print/Quilstyleeditor.h"
#include "print/Quilword.h"

#include "platform/pdf/Wppdf.h"
#include "platform/vcl/core/Sysutils.h"
#include "platform/vcl/gui/Graphics.h"
#include "tests/print/Cellpages.h"
#include "tests/print/Pagedprinter.h"
#include "tests/print/Testgrid.h"
#include "tests/support/Fileprinter.h"
#include "tests/support/Pdfpages.h"
#include "tests/support/Raised.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

using printtest::TCellPages;
using printtest::TPagedPrinter;
using printtest::TTestGrid;
using testsupport::Raised;
using testsupport::TempDir;

namespace {

// A grid with one cell under (5, 5), drawn.
struct OneCell : TTestGrid {
    OneCell() {
        SetColumnWidthDmm(0, 500);
        cell = SetCell(0, 0, "testo", PlainStyle("Cella"));
        Preview();
    }
    GTableCell* cell = nullptr;
};

} // namespace

TEST(Erroririportati, ACellHandlerErrorInAGestureReachesTheCaller) {
    struct Case {
        const char* gesture;
        std::function<void(OneCell&)> arm;
        std::function<void(OneCell&)> act;
    };
    const Case cases[] = {
        {"click",
         [](OneCell& g) {
             g.OnClickCell = [](TObject*, GTableCell*) { throw Exception("cella rifiutata"); };
         },
         [](OneCell& g) { g.ClickAt(5, 5); }},
        {"double click",
         [](OneCell& g) {
             g.OnDblClickCell = [](TObject*, GTableCell*) { throw Exception("cella rifiutata"); };
         },
         [](OneCell& g) { g.DoubleClickAt(5, 5); }},
        {"mouse over a cell",
         [](OneCell& g) {
             g.OnMouseMoveOnCell = [](TObject*, GTableCell*) {
                 throw Exception("cella rifiutata");
             };
         },
         [](OneCell& g) { g.MoveTo(5, 5); }},
    };
    for (const Case& c : cases) {
        OneCell g;
        c.arm(g);
        EXPECT_EQ(Raised([&] { c.act(g); }), "cella rifiutata") << c.gesture;
        // The cell under the mouse was reached before the handler ran.
        EXPECT_EQ(g.SelectedCell(), g.cell) << c.gesture;
    }
}

// A page move tells the page handler; its error goes on to whoever moved
// the page, the page moved all the same.
TEST(Erroririportati, APageHandlerErrorReachesWhoMovedThePage) {
    TPagedPrinter p(3);
    p.SetPageWidthDmm(1000);
    p.SetPageHeightDmm(800);
    p.Preview();
    p.OnSelectPage = [](TObject*, int page) {
        throw Exception("pagina " + AnsiString(std::to_string(page + 1).c_str()) + " rifiutata");
    };
    EXPECT_EQ(Raised([&] { p.SetPage(2); }), "pagina 3 rifiutata");
    EXPECT_EQ(p.Page(), 2);
    p.OnSelectPage = nullptr;
    EXPECT_EQ(p.SetPage(1), 1);
}

// A form's clickable cell: the click handler's error reaches the caller.
TEST(Erroririportati, AFormCellHandlerErrorReachesTheCaller) {
    TCellPages w;
    w.Add("primo", TRect(100, 100, 500, 300), 0, 0x04);
    int clicks = 0;
    w.OnClickCell = [&](TObject*, clsCell*) {
        ++clicks;
        throw Exception("modulo rifiutato");
    };
    w.Preview();
    const int inside = MulDiv(200, 96, 254);
    EXPECT_EQ(Raised([&] { w.Click(inside, inside); }), "modulo rifiutato");
    EXPECT_EQ(clicks, 1);
}

// The style sample's click handler: its error reaches the caller.
TEST(Erroririportati, AStyleSampleClickHandlerErrorReachesTheCaller) {
    TQuilStyleEditor editor(nullptr);
    editor.SetBounds(0, 0, 120, 40);
    editor.OnClick = [](TObject*) { throw Exception("stile rifiutato"); };
    EXPECT_EQ(Raised([&] {
                  editor.WidgetMousePress(mbLeft, TShiftState(), 5, 5, false);
                  editor.WidgetMouseRelease(mbLeft, TShiftState(), 5, 5);
              }),
              "stile rifiutato");
}

// A page picture that cannot be written answers false, as before, and says
// why; a later save that works leaves no reason behind.
TEST(Erroririportati, APagePictureThatCannotBeSavedKeepsTheReason) {
    TempDir dir;
    TPagedPrinter p(3);
    p.SetPageWidthDmm(2100);
    p.SetPageHeightDmm(2970);
    p.Preview();
    const std::string missing = dir.File("manca/pagina");
    EXPECT_FALSE(p.SaveEmf(1, missing.c_str(), ""));
    EXPECT_NE(p.SaveFailure().ToStd().find(missing), std::string::npos) << p.SaveFailure().ToStd();
    EXPECT_FALSE(p.SaveEmf(4, dir.File("pagina").c_str(), "")) << "no such page";
    EXPECT_TRUE(p.SaveFailure().IsEmpty()) << "a page not drawn raises nothing";
    EXPECT_TRUE(p.SaveEmf(1, dir.File("pagina").c_str(), ""));
    EXPECT_TRUE(p.SaveFailure().IsEmpty());
}

namespace {

// A picture that cannot be drawn, as one too large for the memory left.
class TBrokenPicture : public TBitmap {
protected:
    void Draw(TCanvas*, const TRect&) override { throw Exception("memoria esaurita"); }
};

// Two pages whose second holds the broken picture: a grid whose second row
// starts a page, or a cell document with a cell on each page. The grid's
// header numbers its pages.
struct TwoPages {
    std::unique_ptr<TQuilPrinter> engine;
    TTestGrid* grid = nullptr;
};

TwoPages GridPages(TBrokenPicture& broken) {
    auto grid = std::make_unique<TTestGrid>();
    const int style = grid->PlainStyle("Cella");
    grid->SetHeader("Pagina #PAGE#", style, "", -1, "", ppStretch, 0, 0);
    grid->SetColumnWidthDmm(0, 500);
    grid->SetCell(0, 0, "primo", style);
    grid->SetCell(1, 0, "secondo", style);
    grid->Row(1)->PageBreak = true;
    grid->Row(1)->Cell(0)->SetPicture(&broken, 0, ppStretch, 0, 0);
    TwoPages pages;
    pages.grid = grid.get();
    pages.engine = std::move(grid);
    return pages;
}

TwoPages CellPages(TBrokenPicture& broken) {
    auto cells = std::make_unique<TCellPages>();
    cells->Add("primo", TRect(100, 100, 500, 300), 0, cellflags::kOwnPage);
    cells->Add("secondo", TRect(100, 100, 500, 300), 1, cellflags::kOwnPage)
        ->SetPicture(&broken, ppStretch, 0, 0);
    TwoPages pages;
    pages.engine = std::move(cells);
    return pages;
}

} // namespace

// A page whose content raises is no page: a print to a PDF file, to the
// printer (a file form) and to a picture stops at it, says which page and
// why and leaves no file, never a blank page in its place. The preview's
// page moves go on without a word and keep why; the grid's header keeps its
// page-number mark.
TEST(Erroririportati, APageWhoseContentRaisesStopsEveryPrintWithTheReason) {
    const std::string why = "Pagina 2 non disegnata: memoria esaurita.";
    const struct {
        const char* kind;
        TwoPages (*make)(TBrokenPicture&);
    } kinds[] = {{"grid", GridPages}, {"cell document", CellPages}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        TBrokenPicture broken;
        broken.SetSize(10, 10);
        TwoPages pages = k.make(broken);
        TQuilPrinter& p = *pages.engine;
        p.Preview();
        ASSERT_EQ(p.TotalPages(), 2);
        EXPECT_TRUE(p.DrawFailure().IsEmpty()) << "the first page draws";

        // The preview: a page move raises nothing and keeps why.
        EXPECT_EQ(Raised([&] { p.ShowNextPage(); }), "");
        EXPECT_EQ(p.Page(), 1);
        EXPECT_EQ(p.DrawFailure().ToStd(), why);
        if (pages.grid) {
            EXPECT_EQ(pages.grid->Row(HeaderRowIndex)->GetText().ToStd(), "Pagina #PAGE#");
        }
        p.ShowFirstPage();

        TempDir dir;
        TWPPDFPrinter pdf(nullptr);
        pdf.SetFileName(AnsiString(dir.File("job.pdf").c_str()));
        EXPECT_EQ(Raised([&] { p.PrintAll(&pdf, 0, false, false, nullptr, nullptr); }), why);
        {
            testsupport::FilePrinter paper(dir.File("carta.pdf"), 100);
            EXPECT_EQ(Raised([&] { p.PrintAll("", 1, false, 1, -1, nullptr, nullptr); }), why);
        }
        EXPECT_FALSE(p.SaveEmf(2, dir.File("pagina").c_str(), ""));
        EXPECT_EQ(p.SaveFailure().ToStd(), why);
        EXPECT_TRUE(std::filesystem::is_empty(dir.Path())) << "no file is left";
        EXPECT_FALSE(p.IsPrinting());

        // The first page alone prints.
        testsupport::FilePrinter paper(dir.File("prima.pdf"), 100);
        EXPECT_EQ(p.PrintAll("", 1, false, 1, 1, nullptr, nullptr), 1);
        EXPECT_EQ(testsupport::PdfPageCount(dir.File("prima.pdf")), 1);
    }
}
