#include "print/Gtable.h"

#include "platform/vcl/Images.h"
#include "platform/vcl/Sysutils.h"
#include "tests/print/Printers.h"
#include "tests/print/Testgrid.h"
#include "tests/support/Surface.h"

#include <gtest/gtest.h>

using printtest::TTestGrid;
using quilbase::clsString;
using testsupport::Surface;

namespace {

// A grid prepared on a surface of dpi so that its conversions use it.
struct Prepared {
    explicit Prepared(int dpi) : surface(200, 200, dpi) { grid.SetCanvas(&surface.canvas, 0, 0); }
    Surface surface;
    TTestGrid grid;
};

} // namespace

// --- Model -----------------------------------------------------------------------------

TEST(Gtable, InitialValues) {
    TTestGrid g;
    GTableCell* cell = g.Row(0)->Cell(0);
    EXPECT_EQ(cell->StyleIndex, -1);
    EXPECT_EQ(cell->PictureMode, 1);
    EXPECT_EQ(cell->XDmm, GTableUnset);
    EXPECT_EQ(cell->Page, GTableUnset);
    EXPECT_EQ(cell->Span, 0);
    EXPECT_EQ(cell->RowIndex, 0);
    EXPECT_EQ(cell->ColumnIndex, 0);
    EXPECT_NE(HeaderRowIndex, GTableUnset);
    EXPECT_LT(HeaderRowIndex, 0);
}

struct WidthSpecCase {
    const char* spec;
    int cells;
    std::vector<int> widths;
};

TEST(Gtable, WidthSpecifications) {
    const WidthSpecCase cases[] = {
        {"30%,?,200", 3, {600, 1200, 200}},
        {"1500,800", 2, {1500, 500}}, // cut to what is left
        {"2500", 1, {2000}},
        {"3000,500", 2, {2000, 0}},     // nothing left: 0
        {"100,200,300", 2, {100, 200}}, // pieces past the last cell are ignored
    };
    for (const auto& c : cases) {
        TTestGrid g;
        GTableRow* header = g.Header();
        for (int i = 0; i < c.cells; ++i)
            header->Cell(i);
        header->SetWidthDmm(2000);
        header->SetCellWidths(c.spec);
        for (int i = 0; i < c.cells; ++i)
            EXPECT_EQ(header->Cell(i)->WidthDmm, c.widths[i]) << c.spec << " cell " << i;
    }
}

// 100 pixels over three cells: shares of 33, the first takes the remainder.
TEST(Gtable, RowWidthIsSharedOverItsCells) {
    TTestGrid g;
    GTableRow* header = g.Header();
    header->SetText("a\tb\tc");
    header->SetWidthPixels(100);
    EXPECT_EQ(header->Cell(0)->GetWidthPixels(), 34);
    EXPECT_EQ(header->Cell(1)->GetWidthPixels(), 33);
    EXPECT_EQ(header->Cell(2)->GetWidthPixels(), 33);
}

TEST(Gtable, CellCreatesUpToItsIndex) {
    TTestGrid g;
    GTableRow* row = g.Row(1);
    row->Cell(1);
    GTableCell* fifth = row->Cell(5);
    ASSERT_NE(fifth, nullptr);
    EXPECT_EQ(row->CellCount(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(row->Cell(i)->ColumnIndex, i);
        EXPECT_EQ(row->Cell(i)->RowIndex, 1);
    }
    EXPECT_EQ(row->Cell(-1), nullptr);
    EXPECT_EQ(row->CellCount(), 6);
}

TEST(Gtable, NegativeSpanCoversEveryColumnToTheLast) {
    TTestGrid g;
    for (int i = 0; i < 6; ++i)
        g.SetColumnWidthDmm(i, 100 * (i + 1));
    GTableCell* cell = g.Row(0)->Cell(2);
    cell->SetSpan(-1);
    EXPECT_EQ(cell->GetSpanWidthDmm(), 300 + 400 + 500 + 600);
    cell->SetSpan(1);
    EXPECT_EQ(cell->GetSpanWidthDmm(), 300 + 400);
    cell->SetSpan(10); // capped at the last column
    EXPECT_EQ(cell->GetSpanWidthDmm(), 300 + 400 + 500 + 600);
}

// Header texts: cells past the last piece keep their text.
TEST(Gtable, HeaderTextByTabs) {
    TTestGrid g;
    g.Header()->SetText("a\tb\tc");
    g.Header()->SetText("x\ty");
    EXPECT_EQ(g.Header()->GetText(), clsString("x\ty\tc"));
    EXPECT_EQ(g.Header()->Cell(2)->RowIndex, HeaderRowIndex);
    EXPECT_LT(g.Header()->Cell(2)->ColumnIndex, 0);
}

TEST(Gtable, ResolvedStyleOwnRowColumn) {
    TTestGrid g;
    const int own = g.PlainStyle("own");
    const int row = g.PlainStyle("row");
    const int column = g.PlainStyle("column");
    GTableCell* cell = g.Row(0)->Cell(1);
    EXPECT_EQ(cell->GetStyleP(), nullptr);
    EXPECT_EQ(cell->GetFrame(), GTableUnset);
    g.SetColumnStyle(1, column);
    EXPECT_EQ(cell->GetStyleP(), g.GetStyleP(column));
    g.Row(0)->SetStyle(row);
    EXPECT_EQ(cell->GetStyleP(), g.GetStyleP(row));
    cell->SetStyle(own);
    EXPECT_EQ(cell->GetStyleP(), g.GetStyleP(own));
    EXPECT_EQ(cell->GetStyleName(), clsString("own"));
}

TEST(Gtable, HitTestIncludesRightAndBottomEdges) {
    TTestGrid g;
    GTableCell* cell = g.Row(0)->Cell(0);
    cell->Rect = TRect(10, 20, 30, 40);
    cell->Page = 2;
    EXPECT_EQ(cell->GetAt(30, 40, 2), cell);
    EXPECT_EQ(cell->GetAt(10, 20, GTableUnset), cell);
    EXPECT_EQ(cell->GetAt(31, 40, 2), nullptr);
    EXPECT_EQ(cell->GetAt(20, 30, 1), nullptr);
    EXPECT_EQ(g.Column(0)->GetAt(20, 30, 2), nullptr);
}

TEST(Gtable, ColumnIsNeverDrawn) {
    TTestGrid g;
    Surface s(10, 10, 96);
    try {
        g.Column(0)->DrawAt(&s.canvas, 0, 0, 0);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.Message().c_str()), "GTableColumn::DrawAt()");
    }
}

TEST(Gtable, MoveCellRenumbers) {
    TTestGrid g;
    g.SetRowText(0, "a;b;c;d", ';');
    GTableRow* row = g.Row(0);
    EXPECT_TRUE(row->MoveCell(0, 2));
    EXPECT_EQ(row->Cell(0)->Text, clsString("b"));
    EXPECT_EQ(row->Cell(2)->Text, clsString("a"));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(row->Cell(i)->ColumnIndex, i);
    EXPECT_TRUE(row->MoveCell(1, 9)); // out of range: nothing moves
    EXPECT_EQ(row->Cell(1)->Text, clsString("c"));
}

TEST(Gtable, SetCellStylesGivesEachCellItsOwnCopy) {
    TTestGrid g;
    const int base = g.PlainStyle("Testa");
    g.Header()->SetText("a\tb");
    g.Header()->SetCellStyles("Testa");
    EXPECT_EQ(g.Header()->Cell(0)->GetStyleName(), clsString("Testa0"));
    EXPECT_EQ(g.Header()->Cell(1)->GetStyleName(), clsString("Testa1"));
    EXPECT_EQ(g.GetStyleP("Testa1")->Font()->Name(), g.GetStyleP(base)->Font()->Name());
}

// --- Measuring ---------------------------------------------------------------------------

class GtableMeasure : public ::testing::TestWithParam<int> {};

// Each resolution: an empty cell is one line of "M"; a long text wraps to
// more lines in a narrow column; a cell no wider than its paddings and 16
// pixels measures 0; a fixed height stays.
TEST_P(GtableMeasure, LinesAndNarrowCells) {
    Prepared p(GetParam());
    TTestGrid& g = p.grid;
    TCanvas* canvas = &p.surface.canvas;
    const int style = g.PlainStyle("Cella");
    g.SetColumnWidthDmm(0, 400);
    g.SetColumnWidthDmm(1, 400);
    GTableCell* empty = g.SetCell(0, 0, "", style);
    GTableCell* one = g.SetCell(0, 1, "M", style);
    const int line = empty->ComputeHeight(canvas);
    EXPECT_GT(line, 0);
    EXPECT_EQ(one->ComputeHeight(canvas), line);

    GTableCell* wrapped = g.SetCell(1, 0, "uno due tre quattro cinque sei sette otto nove", style);
    const int lines = wrapped->ComputeHeight(canvas);
    EXPECT_GT(2 * lines, 3 * line) << "two lines at least";

    // 2 x padding + 16 pixels is too narrow to measure.
    const int pad = g.DmmToPixelX(g.CellPaddingDmm);
    g.SetColumnWidthDmm(2, g.PixelToDmmX(2 * pad + 16));
    ASSERT_LE(g.GetColumnWidth(2), 2 * pad + 16);
    GTableCell* narrow = g.SetCell(0, 2, "testo", style);
    EXPECT_EQ(narrow->ComputeHeight(canvas), 0);

    GTableCell* fixed = g.SetCell(2, 0, "a\nb\nc\nd", style);
    fixed->SetHeightDmm(50, true);
    EXPECT_EQ(fixed->ComputeHeight(canvas), g.DmmToPixelY(50));

    // The row takes its tallest cell's height into every cell.
    g.SetCell(1, 1, "", style);
    const int rowHeight = g.Row(1)->ComputeHeight(canvas);
    EXPECT_EQ(rowHeight, lines);
    EXPECT_EQ(g.Row(1)->Cell(1)->GetHeightPixels(), g.Row(1)->GetHeightPixels());
    EXPECT_GT(g.Row(0)->Cell(0)->GetNaturalWidth(canvas), 0);
    EXPECT_EQ(g.Row(0)->Cell(0)->GetNaturalWidth(nullptr), 0);
}

struct PictureCase {
    int mode;
    bool counts; // the picture's height takes part
    bool adds;   // added to the text's height instead of compared
};

// A picture 40 x 100 pixels (own width): modes 0, 2, 3 take the larger
// height, 4 and 5 add it, 1 leaves it out.
TEST_P(GtableMeasure, PictureModes) {
    Prepared p(GetParam());
    TTestGrid& g = p.grid;
    TCanvas* canvas = &p.surface.canvas;
    const int style = g.PlainStyle("Cella");
    g.SetColumnWidthDmm(0, 600);
    const int text = g.SetCell(0, 0, "", style)->ComputeHeight(canvas);
    TBitmap picture;
    picture.SetSize(40, 100);
    const PictureCase cases[] = {{0, true, false}, {1, false, false}, {2, true, false},
                                 {3, true, false}, {4, true, true},   {5, true, true}};
    for (const auto& c : cases) {
        GTableCell* cell = g.SetCell(1 + c.mode, 0, "", style);
        cell->SetPicture(&picture, 0, c.mode, 0, 0);
        const int expected = !c.counts ? text : c.adds ? text + 100 : std::max(text, 100);
        EXPECT_EQ(cell->ComputeHeight(canvas), expected) << "mode " << c.mode;
    }
    // A width of its own scales the height: 40 -> 80 pixels gives 200.
    GTableCell* scaled = g.SetCell(8, 0, "", style);
    scaled->SetPicture(&picture, 0, 2, 0, g.PixelToDmmX(80));
    EXPECT_NEAR(scaled->ComputeHeight(canvas), 200, 2 * GetParam() / 96 + 2);
}

INSTANTIATE_TEST_SUITE_P(Resolutions, GtableMeasure, ::testing::Values(96, 600));

// --- Drawing -----------------------------------------------------------------------------

// A grayed cell is drawn on light grey; a checked one gets a blue frame with
// a white one inside it.
TEST(Gtable, GrayedAndCheckedCells) {
    Surface s(300, 100, 96);
    TTestGrid g;
    g.SetCanvas(&s.canvas, 0, 0);
    const int style = g.PlainStyle("Cella");
    g.SetColumnWidthDmm(0, 500);
    g.SetColumnWidthDmm(1, 500);
    GTableCell* grayed = g.SetCell(0, 0, "", style);
    GTableCell* checked = g.SetCell(0, 1, "", style);
    g.Row(0)->SetHeightPixels(60, true);
    grayed->Grayed = true;
    checked->Checked = true;
    grayed->DrawAt(&s.canvas, 0, 0, 0);
    checked->DrawAt(&s.canvas, g.GetColumnWidth(0), 0, 0);
    EXPECT_EQ(grayed->Rect, TRect(0, 0, g.GetColumnWidth(0), 60));
    EXPECT_EQ(s.At(g.GetColumnWidth(0) / 2, 30), TColor(0xDFDFDF));
    const int x = checked->Rect.Left;
    EXPECT_EQ(s.At(x + checked->Rect.Width() / 2, 30), clWhite);
    EXPECT_EQ(s.At(x + checked->Rect.Width() / 2, 1), TColor(0xFF0000));
    EXPECT_EQ(checked->Page, 0);
}

// Nothing is drawn for a cell without width; the cell remembers where it
// was asked to go.
TEST(Gtable, CellWithoutWidthDrawsNothing) {
    Surface s(100, 100, 96);
    TTestGrid g;
    g.SetCanvas(&s.canvas, 0, 0);
    GTableCell* cell = g.SetCell(0, 0, "testo", g.PlainStyle("Cella"));
    g.Row(0)->SetHeightPixels(30, true);
    cell->DrawAt(&s.canvas, 10, 10, 3);
    EXPECT_FALSE(s.AnyInk(TRect(0, 0, 100, 100)));
    EXPECT_EQ(cell->Page, 3);
}
