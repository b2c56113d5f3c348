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
#include "platform/vcl/gui/Images.h"
#include "tests/print/Cellpages.h"
#include "tests/print/Pagedprinter.h"
#include "tests/print/Testgrid.h"
#include "tests/support/Fileprinter.h"
#include "tests/support/Pdfpages.h"
#include "tests/support/Raised.h"
#include "tests/support/TempDir.h"

#include <QImage>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>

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
        EXPECT_EQ(Raised([&] { p.PrintAll(&pdf, 0, {}, nullptr, nullptr); }), why);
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

namespace {

// A page of each kind that names a picture file for its header, its footer,
// a free cell or a document's cell.
struct PicturePlace {
    const char* where;
    std::function<std::unique_ptr<TQuilPrinter>(const std::string& file)> make;
};

std::unique_ptr<TQuilPrinter> GridWith(const std::function<void(TTestGrid&, int)>& place) {
    auto grid = std::make_unique<TTestGrid>();
    const int style = grid->PlainStyle("Cella");
    grid->SetColumnWidthDmm(0, 500);
    grid->SetCell(0, 0, "primo", style);
    place(*grid, style);
    return grid;
}

const PicturePlace kPicturePlaces[] = {
    {"header",
     [](const std::string& file) {
         return GridWith([&](TTestGrid& g, int style) {
             g.SetHeader("Intestazione", style, "", 0, file.c_str(), ppLeft, 300, 0);
         });
     }},
    {"footer",
     [](const std::string& file) {
         return GridWith([&](TTestGrid& g, int style) {
             g.SetFooter("Piede", style, file.c_str(), ppLeft, 300, 0);
         });
     }},
    {"free cell",
     [](const std::string& file) {
         return GridWith([&](TTestGrid& g, int style) {
             g.AddFreeCell("libera", 0, 0, TRect(100, 600, 900, 900), style, 0, 0, file.c_str());
         });
     }},
    {"document cell",
     [](const std::string& file) -> std::unique_ptr<TQuilPrinter> {
         auto cells = std::make_unique<TCellPages>();
         cells->AddCell(
             "cella", cells->text, TRect(100, 100, 500, 300),
             {.flags = cellflags::kOwnPage, .pictureFile = file.c_str(), .pictureWidthDmm = 300});
         return cells;
     }},
};

} // namespace

// A picture named for a header, a footer or a cell that does not decode
// printed without it and without a word. On paper and to PDF the print
// stops at its page saying which picture and why, and leaves no file; the
// preview draws the page without it.
TEST(Erroririportati, APictureThatDoesNotDecodeStopsPaperAndPdfWithTheReason) {
    TempDir pictures;
    const std::string broken = pictures.File("logo.jpg");
    testsupport::WriteWholeFile(broken, "\xFF\xD8 not a picture");
    for (const PicturePlace& place : kPicturePlaces) {
        SCOPED_TRACE(place.where);
        std::unique_ptr<TQuilPrinter> engine = place.make(broken);
        TQuilPrinter& p = *engine;
        EXPECT_TRUE(p.Preview()) << "the screen draws the page without the picture";
        EXPECT_TRUE(p.DrawFailure().IsEmpty()) << p.DrawFailure().ToStd();
        ASSERT_EQ(p.TotalPages(), 1);
        // A grid answers why, for its window to say.
        if (auto* grid = dynamic_cast<TQuilGrid*>(&p)) {
            EXPECT_EQ(grid->PictureFailure().ToStd(),
                      broken + " non \xE8 un'immagine JPEG leggibile");
        }

        // In the program's words, not the picture library's English.
        const std::string why =
            "Pagina 1 non disegnata: " + broken + " non \xE8 un'immagine JPEG leggibile";
        TempDir dir;
        TWPPDFPrinter pdf(nullptr);
        pdf.SetFileName(AnsiString(dir.File("job.pdf").c_str()));
        const std::string toPdf = Raised([&] { p.PrintAll(&pdf, 0, {}, nullptr, nullptr); });
        EXPECT_EQ(toPdf, why + ".");
        {
            testsupport::FilePrinter paper(dir.File("carta.pdf"), 100);
            const std::string toPaper =
                Raised([&] { p.PrintAll("", 1, false, 1, -1, nullptr, nullptr); });
            EXPECT_EQ(toPaper, toPdf);
        }
        EXPECT_TRUE(std::filesystem::is_empty(dir.Path())) << "no file is left";
        EXPECT_FALSE(p.IsPrinting());
        EXPECT_TRUE(p.Preview()) << "the screen still draws the page";
    }
}

// Every picture a page names that cannot be drawn takes the path of a JPEG
// that does not decode: a file that is not there, a PNG (whole or cut), a
// kind the engine does not read, a BMP cut short. Before, all but the JPEG
// and the BMP were dropped without a word: paper and PDF went out without
// the picture and the print answered as done.
TEST(Erroririportati, EveryPictureThatCannotBeDrawnStopsPaperAndPdfWithTheReason) {
    TempDir pictures;
    const std::string png = pictures.File("logo.png");
    {
        QImage red(120, 60, QImage::Format_RGB32);
        red.fill(Qt::red);
        ASSERT_TRUE(red.save(QString::fromStdString(png), "PNG"));
    }
    const std::string whole = testsupport::ReadWholeFile(png);
    testsupport::WriteWholeFile(pictures.File("meta.png"), whole.substr(0, whole.size() / 2));
    testsupport::WriteWholeFile(pictures.File("logo.gif"), "GIF89a");
    {
        TBitmap bmp;
        bmp.SetSize(120, 60);
        bmp.SaveToFile(pictures.File("intero.bmp").c_str());
        const std::string bytes = testsupport::ReadWholeFile(pictures.File("intero.bmp"));
        testsupport::WriteWholeFile(pictures.File("tagliato.bmp"), bytes.substr(0, 200));
    }
    const std::string notRead = " non \xE8 un'immagine JPEG o BMP, le sole che so stampare";
    const struct {
        std::string file;
        std::string why;
    } cases[] = {
        {pictures.File("manca.jpg"), pictures.File("manca.jpg") + " non esiste"},
        {pictures.File("manca.png"), pictures.File("manca.png") + " non esiste"},
        {png, png + notRead},
        {pictures.File("meta.png"), pictures.File("meta.png") + notRead},
        {pictures.File("logo.gif"), pictures.File("logo.gif") + notRead},
        {pictures.File("tagliato.bmp"),
         pictures.File("tagliato.bmp") + " non \xE8 un'immagine BMP leggibile"},
    };
    for (const auto& c : cases) {
        for (const PicturePlace& place : kPicturePlaces) {
            SCOPED_TRACE(c.file + " in the " + place.where);
            std::unique_ptr<TQuilPrinter> engine = place.make(c.file);
            TQuilPrinter& p = *engine;
            EXPECT_TRUE(p.Preview()) << "the screen draws the page without the picture";
            ASSERT_EQ(p.TotalPages(), 1);
            if (auto* grid = dynamic_cast<TQuilGrid*>(&p)) {
                EXPECT_EQ(grid->PictureFailure().ToStd(), c.why);
            }
            const std::string why = "Pagina 1 non disegnata: " + c.why + ".";
            TempDir dir;
            TWPPDFPrinter pdf(nullptr);
            pdf.SetFileName(AnsiString(dir.File("job.pdf").c_str()));
            EXPECT_EQ(Raised([&] { p.PrintAll(&pdf, 0, {}, nullptr, nullptr); }), why);
            {
                testsupport::FilePrinter paper(dir.File("carta.pdf"), 100);
                EXPECT_EQ(Raised([&] { p.PrintAll("", 1, false, 1, -1, nullptr, nullptr); }), why);
            }
            EXPECT_TRUE(std::filesystem::is_empty(dir.Path())) << "no file is left";
        }
    }
}

// A style whose font, pen or brush the canvas cannot take: the screen draws
// with what the canvas has, paper and PDF stop at the page with the reason,
// as a page that cannot be drawn does, and leave no file.
TEST(Erroririportati, AStyleTheCanvasCannotTakeStopsPaperAndPdfWithTheReason) {
    // The canvas refuses the next font it is given (a style's), and takes
    // back the one it had.
    const auto refuse = [](TCanvas* canvas) {
        auto refused = std::make_shared<bool>(false);
        canvas->Font()->OnChange = [refused](TObject*) {
            if (std::exchange(*refused, true)) return;
            throw Exception("carattere non disponibile");
        };
    };
    const struct {
        const char* kind;
        std::function<std::unique_ptr<TQuilPrinter>()> make;
    } kinds[] = {
        {"grid", [] { return GridWith([](TTestGrid&, int) {}); }},
        {"cell document",
         []() -> std::unique_ptr<TQuilPrinter> {
             // Two fonts, so the page's drawing changes the canvas's.
             auto cells = std::make_unique<TCellPages>();
             cells->Add("cella", TRect(100, 100, 500, 300), 0, cellflags::kOwnPage);
             const int cifre = cells->CreateStyle("Cifre", "Courier New", 10, 0x400,
                                                  TFontStyles(), clBlack, 1, clBlack, clWhite,
                                                  bsSolid, 0);
             cells->AddCell("123", cifre, TRect(100, 400, 500, 600),
                            {.flags = cellflags::kOwnPage});
             return cells;
         }},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        std::unique_ptr<TQuilPrinter> engine = k.make();
        TQuilPrinter& p = *engine;
        ASSERT_TRUE(p.Preview());
        refuse(p.Canvas());
        p.ShowFirstPage();
        EXPECT_TRUE(p.DrawFailure().IsEmpty()) << "the screen: " << p.DrawFailure().ToStd();
        p.Canvas()->Font()->OnChange = nullptr;

        const std::string why = "Pagina 1 non disegnata: carattere non disponibile.";
        TempDir dir;
        TWPPDFPrinter pdf(nullptr);
        pdf.SetFileName(AnsiString(dir.File("job.pdf").c_str()));
        // Armed once the layout is made, for the page's drawing.
        p.OnPrintPage = [&](TObject*, int, bool&, bool&, bool&) { refuse(pdf.Canvas()); };
        EXPECT_EQ(Raised([&] { p.PrintAll(&pdf, 0, {}, nullptr, nullptr); }), why);
        {
            testsupport::FilePrinter paper(dir.File("carta.pdf"), 100);
            p.OnPrintPage = [&](TObject*, int, bool&, bool&, bool&) {
                refuse(paper.Printer()->Canvas());
            };
            EXPECT_EQ(Raised([&] { p.PrintAll("", 1, false, 1, -1, nullptr, nullptr); }), why);
        }
        EXPECT_TRUE(std::filesystem::is_empty(dir.Path())) << "no file is left";
        p.OnPrintPage = nullptr;
    }
}
