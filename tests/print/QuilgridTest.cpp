#include "print/Quilgrid.h"

#include "QuilBase/Clsxml.h"
#include "platform/pdf/Wppdf.h"
#include "platform/vcl/core/Modal.h"
#include "platform/vcl/gui/Clipbrd.h"
#include "platform/vcl/gui/Grids.h"
#include "platform/vcl/gui/Images.h"
#include "tests/print/Printers.h"
#include "tests/print/Testgrid.h"
#include "tests/support/Fileprinter.h"
#include "tests/support/Surface.h"
#include "tests/support/TempDir.h"
#include "utilities/gui/Utilitiesgrafiche.h"

#include <QImage>
#include <algorithm>
#include <climits>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using printtest::TTestGrid;
using quilbase::clsCInts;
using quilbase::clsString;
using testsupport::FilePrinter;
using testsupport::Surface;
using testsupport::TempDir;

namespace {

// A screen-like surface: the grids below lay out on it at 96 dpi.
struct Screen {
    Surface surface{900, 1200, 96};
    TCanvas* canvas() { return &surface.canvas; }
};

std::vector<int> VerticalPages(TTestGrid& g) {
    std::vector<int> out;
    for (int i = 0; i < g.GetRows(); ++i)
        out.push_back(g.Row(i)->VerticalPage);
    return out;
}

std::vector<int> Tops(TTestGrid& g) {
    std::vector<int> out;
    for (int i = 0; i < g.GetRows(); ++i)
        out.push_back(g.Row(i)->Top);
    return out;
}

std::vector<int> HorizontalPages(TTestGrid& g) {
    std::vector<int> out;
    for (int i = 0; i < g.GetColumns(); ++i)
        out.push_back(g.Column(i)->HorizontalPage);
    return out;
}

using Ints = std::vector<int>;

} // namespace

// --- Vertical pages ----------------------------------------------------------------------

// Rows of 100 pixels in 450: room 450, 350, 250, 150, 50; the fifth row
// starts the second page.
TEST(Quilgrid, RowsOfAHundredPixels) {
    Screen s;
    TTestGrid g;
    for (int i = 0; i < 6; ++i)
        g.FixedRow(i, 100);
    ASSERT_TRUE(g.DrawOn(s.canvas(), 0, 600, 450));
    EXPECT_EQ(g.RowsAreaHeight(), 450);
    EXPECT_EQ(VerticalPages(g), (Ints{0, 0, 0, 0, 1, 1}));
    EXPECT_EQ(Tops(g), (Ints{0, 100, 200, 300, 0, 100}));
    EXPECT_EQ(g.TotalPages(), 2);
}

// A title row of 40 pixels is drawn on every page where the first page has
// it; the rows of a later page start under it.
TEST(Quilgrid, TitleRowsOnLaterPages) {
    Screen s;
    TTestGrid g;
    g.SetTitleRows(1);
    g.FixedRow(0, 40);
    for (int i = 1; i < 7; ++i)
        g.FixedRow(i, 100);
    ASSERT_TRUE(g.DrawOn(s.canvas(), 0, 600, 450));
    EXPECT_EQ(VerticalPages(g), (Ints{0, 0, 0, 0, 0, 1, 1}));
    EXPECT_EQ(Tops(g), (Ints{0, 40, 140, 240, 340, 40, 140}));
    ASSERT_TRUE(g.DrawOn(s.canvas(), 1, 600, 450));
    EXPECT_EQ(g.Row(0)->Cell(0)->Page, 1);
    EXPECT_EQ(g.Row(0)->Cell(0)->Rect.Top, 0);
    EXPECT_EQ(g.Row(5)->Cell(0)->Rect.Top, 40);
    EXPECT_EQ(g.Row(4)->Cell(0)->Page, 0) << "a row of the first page is not drawn again";
}

struct BreakCase {
    const char* name;
    int breakRow;
    Ints pages;
};

TEST(Quilgrid, PageBreakRows) {
    const BreakCase cases[] = {
        {"first row of its page anyway", 4, {0, 0, 0, 0, 1, 1}},
        {"in the middle", 2, {0, 0, 1, 1, 1, 1}},
        {"first row of the grid", 0, {0, 0, 0, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        Screen s;
        TTestGrid g;
        for (int i = 0; i < 6; ++i)
            g.FixedRow(i, 100);
        g.Row(c.breakRow)->PageBreak = true;
        ASSERT_TRUE(g.DrawOn(s.canvas(), 0, 600, 450));
        EXPECT_EQ(VerticalPages(g), c.pages) << c.name;
        EXPECT_EQ(g.TotalPages(), 2) << c.name;
    }
}

struct HeaderCase {
    bool gridTopFirstPage;
    bool grid; // expected: the grid top space is kept on later pages
};

// Later pages have no header; their first row starts at the top margin, plus
// the grid top space unless it is kept for the first page; the footer sits
// at the bottom of every page.
TEST(Quilgrid, FirstPageOnlyHeader) {
    for (const HeaderCase c : {HeaderCase{false, true}, HeaderCase{true, false}}) {
        Screen s;
        TTestGrid g;
        const int style = g.PlainStyle("Testo");
        g.SetFirstPageOnlyHeader(true);
        g.SetGridTopFirstPage(c.gridTopFirstPage);
        g.SetGridTopDmm(100);
        g.SetHeader("Testata", style, "", 0, "", ppStretch, 0, 0);
        g.SetFooter("Piede", style, "", ppStretch, 0, 0);
        for (int i = 0; i < 12; ++i)
            g.FixedRow(i, 100);
        ASSERT_TRUE(g.DrawOn(s.canvas(), 0, 600, 700));
        const int top = g.GridTop();
        ASSERT_EQ(top, 37);
        const int header = g.Header()->Cell(0)->Rect.Height();
        ASSERT_GT(header, 0);
        EXPECT_EQ(g.Row(0)->Top, header + top);
        const int footer = g.FooterHeight();
        EXPECT_EQ(g.Footer()->Rect.Bottom, 700);
        int first = 0;
        while (g.Row(first)->VerticalPage == 0)
            ++first;
        EXPECT_EQ(g.Row(first)->Top, c.grid ? top : 0) << c.gridTopFirstPage;
        ASSERT_TRUE(g.DrawOn(s.canvas(), 1, 600, 700));
        EXPECT_EQ(g.Header()->Cell(0)->Page, 0) << "no header on page 2";
        EXPECT_EQ(g.Footer()->Rect.Top, 700 - footer);
        EXPECT_EQ(g.Row(first)->Cell(0)->Rect.Top, c.grid ? top : 0);
    }
}

// With two horizontal pages, the second page of the first row of pages
// shows the header its rows were laid out under.
TEST(Quilgrid, FirstPageOnlyHeaderAcrossHorizontalPages) {
    Screen s;
    TTestGrid g;
    g.SetPageWidthDmm(1000);
    g.SetFirstPageOnlyHeader(true);
    g.SetHeader("Testata", g.PlainStyle("Testo"), "", 0, "", ppStretch, 0, 0);
    g.SetColumnsWidthDmm(2, 600);
    g.FixedRow(0, 100);
    ASSERT_TRUE(g.DrawOn(s.canvas(), 1, 600, 700));
    ASSERT_EQ(g.HorizontalPages(), 2);
    EXPECT_EQ(g.Header()->Cell(0)->Page, 1);
    EXPECT_EQ(g.Row(0)->Cell(1)->Rect.Top, g.Header()->Cell(0)->Rect.Bottom);
}

TEST(Quilgrid, FixedRows) {
    Screen s;
    TTestGrid g;
    g.SetFixedRows(3);
    for (int i = 0; i < 4; ++i)
        g.SetRowText(i, "x", ';');
    ASSERT_TRUE(g.DrawOn(s.canvas(), 0, 600, 450));
    EXPECT_EQ(VerticalPages(g), (Ints{0, 0, 0, 1}));
    EXPECT_EQ(Tops(g), (Ints{0, 150, 300, 0}));
}

// --- Horizontal pages --------------------------------------------------------------------

struct ColumnCase {
    const char* name;
    Ints widths;
    int titleColumns;
    Ints pages;
    int spanned = -1; // the column whose title-row cell spans the next one
};

// A page 1000 dmm wide without margins.
TEST(Quilgrid, HorizontalPagesByDmm) {
    const ColumnCase cases[] = {
        {"an exact fit breaks", {400, 400, 200}, 0, {0, 0, 1}},
        {"one dmm narrower stays", {400, 400, 199}, 0, {0, 0, 0}},
        // A first column as wide as the page leaves the first page empty.
        {"as wide as the page", {1000, 100}, 0, {1, 2}},
        {"title columns take room on every page", {300, 400, 400, 400}, 1, {0, 0, 1, 2}},
        // A heading over two columns never has them on two pages.
        {"a spanning heading's columns break together", {400, 300, 300}, 0, {0, 1, 1}, 1},
        {"a spanning heading's columns that fit stay", {400, 300, 299}, 0, {0, 0, 0}, 1},
    };
    for (const auto& c : cases) {
        Screen s;
        TTestGrid g;
        g.SetPageWidthDmm(1000);
        g.SetTitleColumns(c.titleColumns);
        for (int i = 0; i < static_cast<int>(c.widths.size()); ++i)
            g.SetColumnWidthDmm(i, c.widths[i]);
        g.FixedRow(0, 50);
        if (c.spanned >= 0) {
            g.SetTitleRows(1);
            g.Row(0)->Cell(c.spanned)->SetSpan(1);
        }
        ASSERT_TRUE(g.DrawOn(s.canvas(), 0, 600, 450));
        EXPECT_EQ(HorizontalPages(g), c.pages) << c.name;
        if (c.titleColumns > 0) {
            EXPECT_EQ(g.Column(2)->X, g.GetColumnWidth(0)) << c.name;
            EXPECT_EQ(g.Column(3)->X, g.GetColumnWidth(0)) << c.name;
        }
    }
}

TEST(Quilgrid, CenterStyles) {
    for (const int style : {0, 1, 2, 3}) {
        Screen s;
        TTestGrid g;
        g.SetPageWidthDmm(1000);
        g.SetCenterStyle(style);
        g.SetColumnsWidthDmm(2, 300);
        g.FixedRow(0, 50);
        ASSERT_TRUE(g.DrawOn(s.canvas(), 0, 600, 450));
        const int free = DmmToPixels(s.canvas(), 1000) - 2 * g.GetColumnWidth(0);
        const int shift = style == 1 ? free / 2 : style == 2 ? free : 0;
        EXPECT_EQ(g.Column(0)->X, shift) << style;
        EXPECT_EQ(g.Column(1)->X, shift + g.GetColumnWidth(0)) << style;
    }
}

// A centred second page holds its repeated title column: both are centred
// together, the title column right before the page's own.
TEST(Quilgrid, CenterStylesCountTheTitleColumnsOfEveryPage) {
    for (const int style : {1, 2}) {
        Screen s;
        TTestGrid g;
        g.SetPageWidthDmm(1000);
        g.SetCenterStyle(style);
        g.SetTitleColumns(1);
        for (const auto& [column, width] : {std::pair{0, 300}, {1, 600}, {2, 200}})
            g.SetColumnWidthDmm(column, width);
        g.FixedRow(0, 50);
        ASSERT_TRUE(g.DrawOn(s.canvas(), 1, 600, 450));
        ASSERT_EQ(g.HorizontalPages(), 2);
        const int free = DmmToPixels(s.canvas(), 1000) - g.GetColumnWidth(0) - g.GetColumnWidth(2);
        const int shift = style == 1 ? free / 2 : free;
        EXPECT_EQ(g.Row(0)->Cell(0)->Rect.Left, shift) << style;
        EXPECT_EQ(g.Row(0)->Cell(2)->Rect.Left, shift + g.GetColumnWidth(0)) << style;
    }
}

// Columns 2 to 4 without a digit 1 to 9 are hidden at the layout.
TEST(Quilgrid, HideZeroColumns) {
    Screen s;
    TTestGrid g;
    g.SetHideZeroFrom(2);
    g.SetHideZeroTo(5);
    g.SetColumnsWidthDmm(7, 200);
    g.AddRow("Nome;Quota;Consumo;Lettura 2;Fisso;Vuota;Totale", ';');
    g.AddRow("Rossi;0,00;0,00;0,00;0,00;0;5", ';');
    g.AddRow("Bianchi;0;0,00;0,00;10;;7", ';');
    clsCInts counts;
    EXPECT_EQ(g.GetNotZeroCount(counts), 3);
    EXPECT_EQ(counts.GetText(","), clsString("0,0,0,1,1,0,2"));
    ASSERT_TRUE(g.DrawOn(s.canvas(), 0, 600, 450));
    const Ints expected{200, 200, 0, 200, 200, 200, 200};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(g.GetColumnWidthDmm(i), expected[i]) << "column " << i;
    EXPECT_FALSE(g.HideZeroColumns(2, 5)) << "nothing left to hide";
    EXPECT_TRUE(g.HideZeroColumns(0, 9));
    EXPECT_EQ(g.GetColumnWidthDmm(5), 0);
}

// --- Free cells ------------------------------------------------------------------------

TEST(Quilgrid, FreeCellsByPage) {
    Screen s;
    TTestGrid g;
    const int style = g.PlainStyle("Cella");
    EXPECT_EQ(g.AddFreeCell("no", -2, 0, TRect(0, 0, 100, 100), style, 0, 0, ""), nullptr);
    EXPECT_EQ(g.AddFreeCell("no", INT_MAX, 0, TRect(0, 0, 100, 100), style, 0, 0, ""), nullptr);
    GTableCell* never = g.AddFreeCell("mai", -1, 0, TRect(0, 0, 300, 100), style, 0, 0, "");
    GTableCell* third = g.AddFreeCell("terza", 2, 4, TRect(100, 100, 400, 200), style, 9, 7, "");
    ASSERT_NE(never, nullptr);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(g.FreeCells(0)->Get(0), never);
    EXPECT_EQ(g.FreeCells(3)->Get(0), third);
    g.FixedRow(0, 50);
    ASSERT_TRUE(g.DrawOn(s.canvas(), 0, 600, 450));
    EXPECT_EQ(g.TotalPages(), 3);
    EXPECT_EQ(g.PageRecords().GetText(","), clsString("0,0,7"));
    EXPECT_TRUE((third->Rect.Width() == 0));
    for (int p = 0; p < 3; ++p)
        ASSERT_TRUE(g.DrawOn(s.canvas(), p, 600, 450));
    EXPECT_TRUE((never->Rect.Width() == 0)) << "page -1 is never drawn";
    EXPECT_EQ(third->Rect.Left, g.DmmToPixelX(100));
    g.SetPage(2);
    EXPECT_EQ(g.GetFreeCellPage(), 4);
    EXPECT_EQ(g.GetCellAt(third->Rect.Left + 2, third->Rect.Top + 2), third);
    EXPECT_EQ(g.GetCellAt(5, 2), nullptr) << "page -1 is never hit";
}

// --- Page drawing ----------------------------------------------------------------------

TEST(Quilgrid, BadPagesAndIndexes) {
    Screen s;
    TTestGrid g;
    EXPECT_EQ(g.Row(-1), nullptr);
    EXPECT_EQ(g.Row(-5), nullptr);
    EXPECT_EQ(g.Row(HeaderRowIndex), g.Header());
    EXPECT_EQ(g.Column(-1), nullptr);
    EXPECT_EQ(g.SetCellText(-1, 0, "x"), nullptr);
    EXPECT_EQ(g.SetCellText(0, -1, "x"), nullptr);
    EXPECT_EQ(g.GetColumnWidthDmm(-1), 0);
    EXPECT_EQ(g.AddCells(0, -1, "", -1), nullptr);
    g.FixedRow(0, 50);
    ASSERT_TRUE(g.DrawOn(s.canvas(), 0, 600, 450));
    EXPECT_FALSE(g.DrawCustomPage(s.canvas(), -1));
    EXPECT_FALSE(g.DrawCustomPage(s.canvas(), 1));
    EXPECT_FALSE(g.DrawCustomPage(nullptr, 0));
    EXPECT_TRUE(g.DrawCustomPage(s.canvas(), 0)) << "the guard was released";
    g.ShowGrid(nullptr);
}

// --- Building and structure ---------------------------------------------------------------

TEST(Quilgrid, BuildingRowByRow) {
    TTestGrid g;
    g.SetColumnsWidthDmm(10, 100);
    g.SelectFirstCell();
    g.AddCell("a", -1, 250);
    g.SelectCell(3);
    EXPECT_NE(g.AddCells(-1, -1, "x", -1), nullptr);
    EXPECT_EQ(g.GetSelColIndex(), 10) << "seven cells from column 3";
    EXPECT_EQ(g.GetColumnWidthDmm(0), 250);
    EXPECT_EQ(g.Row(0)->Cell(9)->Text, clsString("x"));
    GTableRow* next = g.SelectNextRow({.resetColumn = true, .pageBreak = true, .spaceBeforeDmm = 30});
    EXPECT_TRUE(next->PageBreak);
    EXPECT_EQ(next->SpaceBeforeDmm, 30);
    EXPECT_EQ(g.SetRowText(0, "x;y;z", ';'), 3);
    EXPECT_EQ(g.Row(0)->Cell(2)->Text, clsString("z"));
    EXPECT_EQ(g.GetGridWidthDmm(), 250 + 9 * 100);
}

TEST(Quilgrid, MoveColumnMovesWidthsAndCells) {
    TTestGrid g;
    g.SetColumnWidthDmm(0, 100);
    g.SetColumnWidthDmm(1, 200);
    g.SetColumnWidthDmm(2, 300);
    g.AddRow("a;b;c", ';');
    g.AddRow("d;e;f", ';');
    EXPECT_TRUE(g.MoveColumn(0, 2));
    EXPECT_EQ(g.GetColumnWidthDmm(2), 100);
    EXPECT_EQ(g.Column(2)->Index, 2);
    EXPECT_EQ(g.Export(false, ""), clsString("b\tc\ta\t\ne\tf\td\t\n"));
    EXPECT_EQ(g.Row(1)->Cell(2)->GetWidthDmm(), 100);
    EXPECT_TRUE(g.MoveColumn(0, 7)) << "out of range: nothing moves";
}

// The rows under a removed row move up with their cells.
TEST(Quilgrid, RemoveRowKeepsPositions) {
    TTestGrid g;
    for (const char* text : {"a", "b", "c", "d"})
        g.AddRow(text, ';');
    g.RemoveRow(1);
    EXPECT_EQ(g.GetRows(), 3);
    EXPECT_EQ(g.GetSelRowIndex(), 2);
    GTableCell* c = g.Row(1)->Cell(0);
    EXPECT_EQ(c->Text, clsString("c"));
    EXPECT_EQ(g.Row(1)->Index, 1);
    EXPECT_EQ(c->GetRow(), g.Row(1));
    g.RemoveFromRow(g.Row(1));
    EXPECT_EQ(g.GetRows(), 1);
    g.RemoveLastRow();
    EXPECT_EQ(g.GetSelRowIndex(), -1);
}

// --- Output as text ----------------------------------------------------------------------

TEST(Quilgrid, ExportAndClipboard) {
    TTestGrid g;
    g.SetColumnsWidthDmm(2, 100);
    g.AddRow("a;b", ';');
    g.AddRow("c;d", ';');
    EXPECT_EQ(g.Export(false, ""), clsString("a\tb\t\nc\td\t\n"));
    g.Row(1)->Cell(0)->SetText("c\nx");
    EXPECT_EQ(g.Export(false, ""), clsString("a\tb\t\nc|x\td\t\n"));
    // The copy is for a spreadsheet: a cell's line breaks, its own and the
    // drawn texts' mark, are blanks there.
    g.Row(0)->Cell(1)->SetText("b\xA7y");
    g.CopyToClipBoard();
    EXPECT_EQ(std::string(Clipboard()->AsText().c_str()), "a\tb y\t\r\nc x\td\t\r\n");
}

// The cells drawn on the pages are copied too: a line for each band of a
// page (a slip), its cells in the order they were added, the empty mark of a
// band's record left out. A print without text copies nothing.
TEST(Quilgrid, TheCellsOfThePagesAreCopiedABandALine) {
    struct Cella {
        const char* text;
        int page, y, w, h;
    };
    struct Caso {
        const char* what;
        int bands, bandDmm;
        std::vector<Cella> cells;
        const char* copy; // nullptr: nothing copied
    };
    const Caso cases[] = {
        {"three slips on a page", 3, 990,
         {{"Rossi", 0, 10, 100, 40}, {"66,00", 0, 50, 100, 40}, {"Bianchi", 0, 1000, 100, 40},
          {"24,75", 0, 1040, 100, 40}, {"Verdi", 0, 1990, 100, 40}, {"121,00", 0, 2030, 100, 40}},
         "Rossi\t66,00\t\r\nBianchi\t24,75\t\r\nVerdi\t121,00\t\r\n"},
        {"a slip a page, an empty cell keeping its column", 1, 990,
         {{"Rossi", 0, 10, 100, 40},
          {"", 0, 30, 100, 40},
          {"Bianchi", 1, 10, 100, 40},
          {"x", 1, 30, 100, 40}},
         "Rossi\t\t\r\nBianchi\tx\t\r\n"},
        {"the mark of a record, a tab in a text", 2, 990,
         {{"", 0, 0, 0, 0}, {"a\tb", 0, 10, 100, 40}, {"c", 0, 1000, 100, 40}},
         "a b\t\r\nc\t\r\n"},
        {"frames without text", 3, 990, {{"", 0, 0, 100, 40}, {" ", 0, 1000, 100, 40}}, nullptr},
        {"nothing on the pages", 3, 990, {}, nullptr},
    };
    for (const Caso& c : cases) {
        SCOPED_TRACE(c.what);
        TTestGrid g;
        g.SetPageVerticalBands(c.bands);
        g.SetPageVerticalBandDmm(c.bandDmm);
        for (const Cella& cell : c.cells)
            ASSERT_NE(g.AddFreeCell(cell.text, cell.page, 0,
                                    TRect(0, cell.y, cell.w, cell.y + cell.h), -1, 0, 0,
                                    clsString()),
                      nullptr);
        Clipboard()->SetAsText("prima");
        EXPECT_EQ(g.CopyToClipBoard(), c.copy != nullptr);
        EXPECT_EQ(std::string(Clipboard()->AsText().c_str()), c.copy ? c.copy : "prima");
    }
}

TEST(Quilgrid, ExportWithConfiguration) {
    TTestGrid g;
    const int style = g.PlainStyle("Numero");
    g.SetColumnsWidthDmm(2, 100);
    g.SetCell(0, 0, "1", style);
    g.SetCell(0, 1, "2", -1);
    const clsString out = g.Export(true, "Riparto");
    const int ff = out.Find('\f');
    ASSERT_GT(ff, 0);
    quilbase::clsXML expected;
    g.ExportConfiguration(&expected, "Riparto");
    clsString xml;
    xml.Assign(out.c_str(), ff);
    EXPECT_EQ(xml, expected.ToXmlText("\t"));
    clsString rest;
    rest.Assign(out.c_str() + ff + 1, out.Length() - ff - 1);
    EXPECT_EQ(rest, clsString("Numero\f1\t\f2\t\n"));
}

TEST(Quilgrid, ShowGridFillsAStringGrid) {
    TTestGrid g;
    g.SetColumnWidthDmm(0, 360);
    g.Column(1);
    g.AddRow("a\tb;x\ry", ';');
    g.AddRow("c;d\ne", ';');
    TStringGrid grid(nullptr);
    g.ShowGrid(&grid);
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.ColCount(), 2);
    EXPECT_EQ(grid.ColWidths(0), 192);
    EXPECT_EQ(grid.ColWidths(1), 96) << "no width: 180";
    EXPECT_EQ(std::string(grid.Cells(0, 0).c_str()), "a b");
    EXPECT_EQ(std::string(grid.Cells(1, 0).c_str()), "x y");
    EXPECT_EQ(std::string(grid.Cells(1, 1).c_str()), "d e");
}

// --- Search ------------------------------------------------------------------------------

TEST(Quilgrid, CheckCellsAndSelectChecked) {
    Screen s;
    TTestGrid g;
    g.SetColumnsWidthDmm(3, 200);
    g.AddRow("x;y;ROSSI MARIO", ';');
    g.AddRow("Rossi Anna;y;z", ';');
    g.AddRow("x;y;z", ';');
    ASSERT_TRUE(g.DrawOn(s.canvas(), 0, 600, 450));
    EXPECT_EQ(g.CheckCells("rossi"), 2);
    GTableCell* first = g.Row(0)->Cell(2);
    GTableCell* second = g.Row(1)->Cell(0);
    EXPECT_TRUE(first->Checked);
    EXPECT_EQ(g.CheckedCursor(), first);
    // From the last column the walk goes on in the next row.
    EXPECT_EQ(g.SelectCheckedNext(), second);
    EXPECT_EQ(g.SelectCheckedNext(), nullptr);
    EXPECT_EQ(g.SelectCheckedLast(), second);
    EXPECT_EQ(g.SelectCheckedPrevious(), first);
    EXPECT_EQ(g.SelectCheckedPrevious(), nullptr);
    EXPECT_EQ(g.UnCheckCells(), 9);
    EXPECT_FALSE(first->Checked);
    EXPECT_EQ(g.SelectCheckedFirst(), nullptr);
}

// --- Mouse -------------------------------------------------------------------------------

TEST(Quilgrid, CellAtUnderAZoom) {
    TTestGrid g;
    GTableCell* cell = g.Row(0)->Cell(0);
    cell->Rect = TRect(390, 190, 410, 210);
    cell->Page = 0;
    g.SetPageZoomWidth(0.5);
    g.SetPageZoomHeight(0.5);
    EXPECT_EQ(g.GetCellAt(200, 100), cell);
    EXPECT_EQ(g.GetCellAt(400, 200), nullptr);
}

struct AutoCase {
    const char* name;
    lgrdAutoAlign align;
    lgrdAutoDim dim;
    TRect cell;     // x, y, x + width, y + height after the click
    TRect autoRect; // the placement rectangle after it
};

// The placement rectangle is (100, 200) - (500, 600); the free cell starts
// at (0, 0), 100 x 50.
TEST(Quilgrid, ClickInEachAutoMode) {
    const TRect start(100, 200, 500, 600);
    const AutoCase cases[] = {
        {"left", gaLeft, adNone, {100, 0, 200, 50}, start},
        {"right", gaRight, adNone, {400, 0, 500, 50}, start},
        {"top", gaTop, adNone, {0, 200, 100, 250}, start},
        {"bottom", gaBottom, adNone, {0, 550, 100, 600}, start},
        {"beside", gaBeside, adNone, {500, 0, 600, 50}, {500, 200, 600, 600}},
        {"append", gaAppend, adNone, {0, 600, 100, 650}, {100, 600, 500, 650}},
        {"width", gaNone, adWidth, {0, 0, 400, 50}, start},
        {"height", gaNone, adHeight, {0, 0, 100, 400}, start},
        {"both, left", gaLeft, adBoth, {100, 0, 500, 400}, start},
    };
    for (const auto& c : cases) {
        TTestGrid g;
        GTableCell* cell = g.AddFreeCell("libera", 0, 0, TRect(0, 0, 100, 50), -1, 0, 0, "");
        g.Preview();
        g.SetAutoRect(start);
        g.SetAutoAlignMode(c.align);
        g.SetAutoDimMode(c.dim);
        std::vector<GTableCell*> clicked, moved;
        g.OnClickCell = [&](TObject*, GTableCell* hit) { clicked.push_back(hit); };
        g.OnCellMoved = [&](TObject*, GTableCell* hit) { moved.push_back(hit); };
        g.ClickAt(5, 5);
        const TRect got(cell->XDmm, cell->YDmm, cell->XDmm + cell->WidthDmm,
                        cell->YDmm + cell->HeightDmm);
        EXPECT_EQ(got, c.cell) << c.name;
        EXPECT_EQ(g.AutoRect(), c.autoRect) << c.name;
        EXPECT_EQ(clicked, std::vector<GTableCell*>{cell}) << c.name;
        EXPECT_EQ(moved, std::vector<GTableCell*>{cell}) << c.name;
        EXPECT_EQ(g.SelectedCell(), cell) << c.name;
    }
}

TEST(Quilgrid, GrayModeClickAndEditing) {
    TTestGrid g;
    g.SetColumnWidthDmm(0, 500);
    GTableCell* cell = g.SetCell(0, 0, "vecchio", g.PlainStyle("Cella"));
    g.Preview();
    EXPECT_FALSE(g.ChangeClickedCell()) << "nothing clicked yet";
    g.ClickAt(5, 5);
    EXPECT_FALSE(cell->Grayed) << "no gray mode";
    g.SetGrayMode(true);
    g.ClickAt(5, 5);
    EXPECT_TRUE(cell->Grayed);
    g.ClickAt(5, 5);
    EXPECT_FALSE(cell->Grayed);
    g.ClickAt(800, 1100); // nothing there
    EXPECT_EQ(g.SelectedCell(), cell);

    std::vector<std::string> asked;
    TModalHookScope hook([&](TModalRequest& r) {
        asked.push_back(std::string(r.Caption.c_str()) + "|" + r.Text.c_str() + "|" +
                        r.Value.c_str());
        r.Value = "nuovo";
        return IDOK;
    });
    EXPECT_TRUE(g.ChangeClickedCell());
    EXPECT_EQ(asked, std::vector<std::string>{"Contenuto cella|Inserisci il testo|vecchio"});
    EXPECT_EQ(cell->Text, clsString("nuovo"));

    std::vector<GTableCell*> doubled;
    g.OnDblClickCell = [&](TObject*, GTableCell* hit) { doubled.push_back(hit); };
    ASSERT_EQ(g.GetCellAt(5, 5), cell);
    EXPECT_EQ(g.Header()->CellCount(), 0) << "drawing made no header";
    g.DoubleClickAt(5, 5);
    EXPECT_EQ(doubled, std::vector<GTableCell*>{cell});
}

// The cell's box cancelled changes nothing, whatever it held when it was
// left. Before, a cancel answered the text offered and counted as an edit.
TEST(Quilgrid, ACancelledCellTextChangesNothing) {
    TTestGrid g;
    g.SetColumnWidthDmm(0, 500);
    GTableCell* cell = g.SetCell(0, 0, "vecchio", g.PlainStyle("Cella"));
    g.Preview();
    g.ClickAt(5, 5);
    ASSERT_EQ(g.SelectedCell(), cell);
    TModalHookScope hook([](TModalRequest& r) {
        r.Value = "scartato";
        return IDCANCEL;
    });
    EXPECT_FALSE(g.ChangeClickedCell());
    EXPECT_EQ(cell->Text, clsString("vecchio"));
}

// The clicked cell goes with the rows: editing it afterwards finds nothing.
TEST(Quilgrid, DestroyRowsForgetsTheClickedCell) {
    TTestGrid g;
    g.SetColumnWidthDmm(0, 500);
    g.SetCell(0, 0, "testo", -1);
    g.Preview();
    g.ClickAt(5, 5);
    ASSERT_NE(g.SelectedCell(), nullptr);
    g.DestroyRows();
    EXPECT_EQ(g.SelectedCell(), nullptr);
    EXPECT_FALSE(g.ChangeClickedCell());
    EXPECT_EQ(g.GetRows(), 0);
    EXPECT_EQ(g.GetColumns(), 0);
}

TEST(Quilgrid, MouseMovePlacesTheCellCursor) {
    TTestGrid g;
    g.SetBounds(20, 30, 800, 1100);
    g.SetColumnWidthDmm(0, 500);
    GTableCell* cell = g.SetCell(0, 0, "testo", -1);
    g.Preview();
    TImage cursor(nullptr);
    cursor.SetVisible(false);
    g.SetCellCursor(&cursor);
    std::vector<GTableCell*> over;
    g.OnMouseMoveOnCell = [&](TObject*, GTableCell* hit) { over.push_back(hit); };
    g.MoveTo(5, 5);
    EXPECT_EQ(over, std::vector<GTableCell*>{cell});
    EXPECT_TRUE(cursor.Visible());
    EXPECT_EQ(cursor.Left(), g.Left() + cell->Rect.Left);
    EXPECT_EQ(cursor.Width(), cell->Rect.Width());
    g.SetCellCursor(nullptr);
}

// --- Printed -----------------------------------------------------------------------------

namespace {

// A pixel of a page picture near (x, y) within r that satisfies test.
template <class F> bool PixelNear(const QImage& image, int x, int y, int r, F&& test) {
    for (int yy = std::max(0, y - r); yy <= std::min(image.height() - 1, y + r); ++yy)
        for (int xx = std::max(0, x - r); xx <= std::min(image.width() - 1, x + r); ++xx)
            if (test(QColor(image.pixel(xx, yy)))) return true;
    return false;
}

// dmm on the sheet to pixels of a page picture at dpi.
int Px(int dmm, int dpi) {
    return MulDiv(dmm, dpi, 254);
}

// A grid on A4 with margins of 100 dmm and no grid top space.
void Sheet(TTestGrid& g) {
    g.SetPageLeftMargin(100);
    g.SetPageTopMargin(100);
    g.SetPageRightMargin(100);
    g.SetPageBottomMargin(100);
}

} // namespace

// Three horizontal pages over two vertical ones: labels 1a ... 2c and page
// numbers 1 to 6 in the header; the header keeps its own text afterwards.
TEST(Quilgrid, PrintedLabelsAndPageNumbers) {
    TempDir dir;
    FilePrinter file(dir.File("grid.pdf"), 100);
    TTestGrid g;
    Sheet(g);
    const int style = g.PlainStyle("Testo");
    g.SetHeader("Pagina #N# #PAGE#/#MAXPAGE#", style, "", 0, "", ppStretch, 0, 0);
    g.SetFooter("Fine #PAGE#", style, "", ppStretch, 0, 0);
    g.SetColumnsWidthDmm(6, 800);
    g.AddRow("a;b;c;d;e;f", ';');
    g.AddRow("g;h;i;j;k;l", ';');
    g.Row(1)->PageBreak = true;
    g.Preview();
    ASSERT_EQ(g.PrintAll("", 1, false, 1, -1, nullptr, nullptr), 6);
    EXPECT_EQ(g.HorizontalPages(), 3);
    EXPECT_EQ(g.VerticalPages(), 2);
    const std::string text = testsupport::PdfText(file.Path());
    const char* labels[] = {"1a 1/6", "1b 2/6", "1c 3/6", "2a 4/6", "2b 5/6", "2c 6/6"};
    const char* cells[] = {"a", "c", "e", "g", "i", "k"};
    size_t from = 0;
    for (int p = 0; p < 6; ++p) {
        const size_t end = text.find('\f', from);
        ASSERT_NE(end, std::string::npos) << p;
        const std::string page = text.substr(from, end - from);
        EXPECT_NE(page.find(std::string("Pagina ") + labels[p]), std::string::npos) << page;
        EXPECT_NE(page.find("Fine " + std::to_string(p + 1)), std::string::npos) << page;
        EXPECT_NE(page.find(cells[p]), std::string::npos) << page;
        from = end + 1;
    }
    EXPECT_EQ(g.Header()->GetText(), clsString("Pagina #N# #PAGE#/#MAXPAGE#"));
    EXPECT_EQ(g.Footer()->GetText(), clsString("Fine #PAGE#"));
}

// Read back as pictures: a grayed cell on light grey, a checked cell framed
// in blue, a free cell (filled black) only on its page.
TEST(Quilgrid, PrintedCellsAsPictures) {
    TempDir dir;
    const int dpi = 100;
    FilePrinter file(dir.File("cells.pdf"), dpi);
    TTestGrid g;
    Sheet(g);
    const int style = g.PlainStyle("Cella");
    const int black = g.PlainStyle("Nero", clBlack);
    g.SetColumnsWidthDmm(2, 500);
    g.SetCell(0, 0, "", style)->Grayed = true;
    g.SetCell(0, 1, "", style)->Checked = true;
    g.Row(0)->SetHeightDmm(300, true);
    g.SetCell(1, 0, "seconda", style);
    g.Row(1)->PageBreak = true;
    g.AddFreeCell("", 1, 0, TRect(1000, 1000, 1500, 1500), black, 0, 0, "");
    g.Preview();
    ASSERT_EQ(g.PrintAll("", 1, false, 1, -1, nullptr, nullptr), 2);
    const std::vector<std::string> pages = file.Pages("grid-cells", dpi);
    ASSERT_EQ(pages.size(), 2u);
    const QImage first(QString::fromStdString(pages[0]));
    const QImage second(QString::fromStdString(pages[1]));
    const auto grey = [](const QColor& c) {
        return std::abs(c.red() - 0xDF) < 8 && std::abs(c.blue() - 0xDF) < 8;
    };
    const auto blue = [](const QColor& c) { return c.blue() > 200 && c.red() < 80; };
    const auto dark = [](const QColor& c) { return qGray(c.rgb()) < 60; };
    EXPECT_TRUE(PixelNear(first, Px(350, dpi), Px(250, dpi), 1, grey));
    EXPECT_TRUE(PixelNear(first, Px(850, dpi), Px(100, dpi), 4, blue));
    EXPECT_FALSE(PixelNear(first, Px(850, dpi), Px(250, dpi), 3, blue)) << "only a frame";
    EXPECT_FALSE(PixelNear(first, Px(1350, dpi), Px(1350, dpi), 3, dark));
    EXPECT_TRUE(PixelNear(second, Px(1350, dpi), Px(1350, dpi), 0, dark));
    EXPECT_FALSE(PixelNear(second, Px(350, dpi), Px(250, dpi), 3, grey));
}

// --- Screenshot ------------------------------------------------------------------------

namespace {

// A small logo as a BMP file: a blue disc with white letters.
std::string WriteLogo(const TempDir& dir) {
    TBitmap logo;
    logo.SetSize(120, 60);
    TCanvas* c = logo.Canvas();
    c->Brush()->SetColor(clWhite);
    c->FillRect(TRect(0, 0, 120, 60));
    c->Brush()->SetColor(TColor(0xA05000));
    c->Pen()->SetColor(TColor(0xA05000));
    c->Ellipse(2, 2, 58, 58);
    c->Font()->SetName("Arial");
    c->Font()->SetSize(14);
    c->Font()->SetColor(clWhite);
    c->Brush()->SetStyle(bsClear);
    c->TextOut(12, 18, "AQ");
    const std::string path = dir.File("logo.bmp");
    logo.SaveToFile(path.c_str());
    return path;
}

} // namespace

// A header set again holds the pieces of its new text and no more, and a
// picture only where the new header names one. Before, cells past the new
// text kept their old text and the first its old picture: a logo cleared
// left the heading printed twice side by side, and over other prints on
// the same grid.
TEST(Quilgrid, AHeaderSetAgainHoldsOnlyItsNewText) {
    TempDir dir;
    const std::string logo = WriteLogo(dir);
    TTestGrid g;
    Sheet(g);
    const int style = g.PlainStyle("Testata");
    g.SetHeader("|Condominio Aurora", style, "300,?", 0, logo.c_str(), ppLeft, 250, 10);
    ASSERT_EQ(g.Header()->CellCount(), 2);
    ASSERT_NE(g.Header()->Cell(0)->Picture, nullptr);
    const struct {
        const char* text;
        std::vector<std::string> cells;
    } cases[] = {
        {"Condominio Aurora", {"Condominio Aurora"}},
        {"", {""}},
        {"a|b|c", {"a", "b", "c"}},
        {"d", {"d"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        g.SetHeader(c.text, style, "", 0, "", ppStretch, 0, 0);
        std::vector<std::string> cells;
        for (int i = 0; i < g.Header()->CellCount(); ++i) {
            cells.push_back(g.Header()->Cell(i)->Text.ToStd());
            EXPECT_EQ(g.Header()->Cell(i)->Picture, nullptr) << i;
        }
        EXPECT_EQ(cells, c.cells);
        EXPECT_TRUE(g.Preview());
    }
}

// A table like the apportionment table: a title row, 30 units over 8
// columns, a logo at the left of the header, a footer with page numbers;
// printed to PDF, its pages turned into pictures in the shots folder.
TEST(Quilgrid, ApportionmentTableScreenshot) {
    TempDir dir;
    const std::string logo = WriteLogo(dir);
    TTestGrid g;
    Sheet(g);
    g.SetGridTopDmm(40);
    const int text = g.CreateStyle("Testo", "Arial", 9, 0x554, TFontStyles(), clBlack, 1, clBlack,
                                   clWhite, bsSolid, 0);
    const int number = g.CreateStyle("Numero", "Arial", 9, 0x154 | 0x1000, TFontStyles(), clBlack,
                                     1, clBlack, clWhite, bsSolid, 0);
    const int title = g.CreateStyle("Titolo", "Arial", 9, 0x154 | 0x800, TFontStyles{fsBold},
                                    clBlack, 1, clBlack, TColor(0xE0E0E0), bsSolid, 0);
    const int header = g.CreateStyle("Testata", "Arial", 14, 0x40 | 0x400, TFontStyles{fsBold},
                                     TColor(0x804000), 1, clBlack, clWhite, bsSolid, 0);
    const int footer = g.CreateStyle("Piede", "Arial", 8, 0x4 | 0x1000, TFontStyles(), clGray, 1,
                                     clBlack, clWhite, bsSolid, 0);
    for (const int s : {text, number, title, header, footer})
        g.GetStyleP(s)->DoubleBorderSizeDmm = 4;
    g.SetHeader("|Ripartizione spese acqua - Condominio Aurora\nEsercizio 2025 - pagina #PAGE# di "
                "#MAXPAGE#",
                header, "300,?", 0, logo.c_str(), ppLeft, 250, 10);
    g.SetFooter("Nimbra - stampato il 13/12/2026 - #N#", footer, "", ppStretch, 0, 0);
    g.SetTitleRows(1);
    // 1860 of the 1900 dmm between the margins: an exact fit would break.
    const int widths[] = {150, 380, 200, 220, 220, 240, 200, 250};
    g.SetColumnsWidthDmm(8, widths);
    g.SelectFirstCell();
    for (const char* t : {"Unit\xE0", "Condomino", "Millesimi", "Lettura prec.", "Lettura att.",
                          "Consumo m\xB3", "Quota fissa", "Totale \x80"})
        g.AddCell(t, title, -1);
    const char* names[] = {"Rossi Mario",    "Bianchi Anna", "Verdi Luca",
                           "Esposito Carla", "Romano Paolo", "Colombo Giulia"};
    for (int i = 0; i < 30; ++i) {
        g.SelectNextRow({.resetColumn = true});
        const int previous = 1200 + 37 * i;
        const int consumption = 40 + (i * 13) % 90;
        const double total = 35.5 + consumption * 1.87;
        char buffer[64];
        g.AddCell(std::to_string(i + 1).c_str(), number, -1);
        g.AddCell(names[i % 6], text, -1);
        std::snprintf(buffer, sizeof buffer, "%d,%03d", 20 + i % 15, (i * 71) % 1000);
        g.AddCell(buffer, number, -1);
        g.AddCell(std::to_string(previous).c_str(), number, -1);
        g.AddCell(std::to_string(previous + consumption).c_str(), number, -1);
        g.AddCell(std::to_string(consumption).c_str(), number, -1);
        g.AddCell("35,50", number, -1);
        std::snprintf(buffer, sizeof buffer, "%.2f", total);
        clsString value(buffer);
        g.AddCell(value.ReplaceChar('.', ','), number, -1);
    }
    g.Preview();
    TWPPDFPrinter pdf(nullptr);
    pdf.SetFileName(dir.File("riparto.pdf").c_str());
    const int printed = g.PrintAll(&pdf, 0, {}, nullptr, nullptr);
    EXPECT_EQ(printed, g.TotalPages());
    const std::vector<std::string> pages =
        testsupport::PdfPagesToPng(dir.File("riparto.pdf"), "grid-apportionment", 100);
    ASSERT_EQ(static_cast<int>(pages.size()), g.TotalPages());
    const std::string words = testsupport::PdfText(dir.File("riparto.pdf"));
    EXPECT_NE(words.find("Condominio Aurora"), std::string::npos);
    EXPECT_NE(words.find("pagina 1 di"), std::string::npos);
    EXPECT_NE(words.find("Rossi Mario"), std::string::npos);
    // The logo sits in the header's first cell: blue ink near its centre.
    const QImage first(QString::fromStdString(pages[0]));
    const auto blue = [](const QColor& c) { return c.blue() > 120 && c.red() < 60; };
    EXPECT_TRUE(PixelNear(first, Px(100 + 10 + 60, 100), Px(100 + 10 + 60, 100), 12, blue));
}

// --- Drawing guard ---------------------------------------------------------------------

namespace {

// A picture whose drawing asks another grid for a page, and may raise.
class TNestingPicture : public TBitmap {
public:
    TQuilGrid* other = nullptr;
    bool raise = false;
    std::vector<bool> nested;

protected:
    void Draw(TCanvas* canvas, const TRect& r) override {
        nested.push_back(other->DrawCustomPage(canvas, 0));
        if (raise) throw Exception("picture");
        TBitmap::Draw(canvas, r);
    }
};

} // namespace

// One guard for every grid: a page drawn from inside another grid's page
// answers false; a drawing that raises lets the guard go, and its error
// goes on to whoever drew the page.
TEST(Quilgrid, DrawingGuardIsShared) {
    Screen s;
    TTestGrid inner;
    inner.FixedRow(0, 50);
    ASSERT_TRUE(inner.DrawOn(s.canvas(), 0, 600, 450));
    TNestingPicture picture;
    picture.SetSize(10, 10);
    picture.other = &inner;
    TTestGrid outer;
    outer.FixedRow(0, 50)->Cell(0)->SetPicture(&picture, 0, ppStretch, 0, 0);
    ASSERT_TRUE(outer.DrawOn(s.canvas(), 0, 600, 450));
    EXPECT_EQ(picture.nested, std::vector<bool>{false});
    EXPECT_TRUE(inner.DrawCustomPage(s.canvas(), 0));
    picture.raise = true;
    EXPECT_THROW(outer.DrawCustomPage(s.canvas(), 0), Exception);
    EXPECT_TRUE(inner.DrawCustomPage(s.canvas(), 0)) << "released after the failure";
}

// --- Widths from content -------------------------------------------------------------------

namespace {

// The lines a cell draws in: its height against cells of "0", "0§0" ... in
// the same style and column, laid out on canvas.
int LinesDrawn(TTestGrid& g, TCanvas* canvas, int row, int column) {
    const int height = g.Row(row)->Cell(column)->ComputeHeight(canvas);
    GTableCell* probe = g.Row(g.GetRows())->Cell(column);
    probe->SetStyle(g.Row(row)->Cell(column)->StyleIndex);
    int lines = 0;
    std::string text = "0";
    for (int n = 1; n <= 8 && lines == 0; ++n) {
        probe->SetText(text.c_str());
        if (probe->ComputeHeight(canvas) == height) lines = n;
        text += "\xA7"
                "0";
    }
    g.RemoveLastRow();
    return lines;
}

} // namespace

// Widened columns draw each value on one line and each word whole, on a
// screen and on paper, up to the limit past which a word breaks inside
// itself; hidden and wide enough columns keep their widths; a spanning cell
// widens the last column it covers.
TEST(Quilgrid, WidenColumnsToWhatTheyHold) {
    struct Caso {
        const char* name;
        const char* text;
        bool words;
        int width;   // dmm before
        int span;    // further columns the cell covers (column 1 is 100 dmm)
        int frame;   // style word
        int widened; // -1: wider than before; otherwise the width after
        int limit = std::numeric_limits<int>::max();
        const char* broken = nullptr; // with words: the text after BreakLines
    };
    const Caso casi[] = {
        {"an amount", "250.000,00", false, 50, 0, 1, -1},
        {"a style keeping half an M free", "2001160,00", false, 50, 0, 1 | 0x20000, -1},
        {"a heading's longest word", "Parti uguali", true, 50, 0, 1, -1, 1000, "Parti\xA7uguali"},
        {"a word past the limit", "Precipitevolissimevolmente", true, 50, 0, 1, 150, 150},
        {"past the limit together", "250.000,00 250.000,00", false, 50, 1, 1, 50, 250},
        {"already past the limit", "250.000,00", false, 400, 0, 1, 400, 150},
        {"already wide enough", "12,25", false, 2000, 0, 1, 2000},
        {"hidden", "250.000,00", false, 0, 0, 1, 0},
        {"spanning: the last column widens", "250.000,00 250.000,00", false, 50, 1, 1, 50},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.name);
        TTestGrid g;
        Surface screen{900, 1200, 96};
        g.SetCanvas(&screen.canvas, 0, 0);
        const int style = g.PlainStyle("Cella");
        g.GetStyleP(style)->Frame = c.frame;
        g.SetColumnWidthDmm(0, c.width);
        g.SetColumnWidthDmm(1, 100);
        g.SetCell(0, 0, c.text, style)->SetSpan(c.span);
        g.WidenColumns(0, 0, 0, 1, c.words, c.limit);
        if (c.widened >= 0) {
            EXPECT_EQ(g.GetColumnWidthDmm(0), c.widened);
        } else {
            EXPECT_GT(g.GetColumnWidthDmm(0), c.width);
        }
        if (c.span > 0 && c.limit < std::numeric_limits<int>::max()) {
            EXPECT_EQ(g.GetColumnWidthDmm(0) + g.GetColumnWidthDmm(1), c.limit);
        } else if (c.span > 0) {
            EXPECT_GT(g.GetColumnWidthDmm(1), 100);
        }
        if (c.width == 0) continue;
        for (const int ppi : {96, 600}) {
            Surface s{900, 1200, ppi};
            g.SetCanvas(&s.canvas, 0, 0);
            if (c.words) {
                // The lines the breaks make, no more and no fewer.
                g.BreakLines(0, 0, 0, 0);
                const std::string text = g.Row(0)->Cell(0)->Text.ToStd();
                if (c.broken) {
                    EXPECT_EQ(text, c.broken) << ppi;
                }
                const auto breaks = std::count(text.begin(), text.end(), '\xA7');
                EXPECT_GE(breaks, 1) << ppi;
                EXPECT_EQ(LinesDrawn(g, &s.canvas, 0, 0), breaks + 1) << ppi;
            } else if (c.limit == std::numeric_limits<int>::max()) {
                EXPECT_EQ(LinesDrawn(g, &s.canvas, 0, 0), 1) << ppi;
            }
        }
    }
}

// Lines break only where they would not fit: at the last blank that fits,
// and a word wider than the cell inside the word; nothing is lost, and the
// breaks already there stay.
// A table cell of a bar code style that draws no bars (a heading in the
// titles' style, a character Code 39 lacks) is left out as a free cell is,
// and a heading in small letters is written in capitals: the printing
// commands say both. Before, only the free cells were looked at, and a
// table's headings went blank without a word.
TEST(Quilgrid, ATableCellOfBarsThatCannotBeDrawnIsLeftOut) {
    TTestGrid g;
    Surface s{900, 1200, 96};
    g.SetCanvas(&s.canvas, 0, 0);
    const int plain = g.PlainStyle("Cella");
    const int bars = g.PlainStyle("Barre");
    g.GetStyleP(bars)->Frame |= kTsBarCode;
    g.SetColumnWidthDmm(0, 1500);
    g.SetCell(0, 0, "Importo \x80", plain);
    EXPECT_TRUE(g.LeftOut().empty());
    EXPECT_TRUE(g.BarCodeCapitals().IsEmpty());
    g.SetCell(1, 0, "", bars);
    EXPECT_TRUE(g.LeftOut().empty()) << "an empty cell draws nothing to leave out";
    g.FixedRow(2, 60);
    g.SetCell(2, 0, "Persona", bars);
    EXPECT_NE(g.BarCodeCapitals().ToStd().find("PERSONA"), std::string::npos)
        << g.BarCodeCapitals().ToStd();
    g.SetCell(3, 0, "Importo \x80", bars);
    g.SetCell(4, 0, "Totale \x80", bars);
    const std::vector<TQuilGrid::TLeftOut> fuori = g.LeftOut();
    ASSERT_EQ(fuori.size(), 1u);
    EXPECT_EQ(fuori[0].kind, TQuilGrid::TLeftOut::kBarCode);
    EXPECT_NE(fuori[0].why.ToStd().find("\"\x80\""), std::string::npos) << fuori[0].why.ToStd();
    EXPECT_EQ(fuori[0].others, 1);
}

TEST(Quilgrid, BreakLinesOnlyWhereALineDoesNotFit) {
    TTestGrid g;
    Surface s{900, 1200, 96};
    g.SetCanvas(&s.canvas, 0, 0);
    const int style = g.PlainStyle("Cella");
    const char* texts[] = {"Depurazione", "ogni uso\xA7Parti uguali fra tutti", "IVA 10%",
                           "Consumo\xA7periodo", "Precipitevolissimevolmente"};
    for (int r = 0; r < 5; ++r)
        g.SetCell(r, 0, texts[r], style);
    // As wide as "Depurazione" needs: "IVA 10%" and "Parti uguali" fit, "Parti
    // uguali fra" does not.
    g.SetColumnWidthDmm(0, 1);
    g.WidenColumns(0, 0, 0, 0, true);
    EXPECT_EQ(g.BreakLines(0, 4, 0, 0), 2);
    const char* expected[] = {"Depurazione",
                              "ogni uso\xA7Parti uguali\xA7"
                              "fra tutti",
                              "IVA 10%", "Consumo\xA7periodo"};
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(g.Row(r)->Cell(0)->Text.ToStd(), expected[r]) << r;
    std::string word = g.Row(4)->Cell(0)->Text.ToStd();
    EXPECT_NE(word.find('\xA7'), std::string::npos) << word;
    word.erase(std::remove(word.begin(), word.end(), '\xA7'), word.end());
    EXPECT_EQ(word, texts[4]);
    EXPECT_EQ(g.BreakLines(0, 4, 0, 0), 0) << "a second pass changes nothing";
    // A copy takes the texts as written: a word broken inside is whole, a
    // break at a blank its blank. Before, each break became a blank, inside
    // the word too. A text written since is copied as it stands.
    g.Row(0)->Cell(0)->SetText("Acqua");
    ASSERT_TRUE(g.CopyToClipBoard());
    EXPECT_EQ(std::string(Clipboard()->AsText().c_str()),
              "Acqua\t\r\nogni uso Parti uguali fra tutti\t\r\nIVA 10%\t\r\nConsumo periodo\t\r\n"
              "Precipitevolissimevolmente\t\r\n");
}

// Columns as wide as their widest cell, the first row left out.
TEST(Quilgrid, MaxColumnsWidth) {
    Screen s;
    TTestGrid g;
    g.SetCanvas(s.canvas(), 0, 0);
    const int style = g.PlainStyle("Cella");
    g.SetCell(0, 0, "un titolo molto lungo che non conta", style);
    g.SetCell(1, 0, "abc", style);
    GTableCell* widest = g.SetCell(2, 0, "abcdef", style);
    g.SetCell(1, 1, "", style);
    g.SetMaxColumnsWidth(s.canvas());
    EXPECT_EQ(g.GetColumnWidthDmm(0), g.PixelToDmmX(widest->GetNaturalWidth(s.canvas())));
    EXPECT_EQ(g.GetColumnWidthDmm(1), g.PixelToDmmX(g.Row(1)->Cell(1)->GetNaturalWidth(s.canvas())))
        << "one M";
}
