#include "print/Gtable.h"

#include "platform/vcl/core/Sysutils.h"
#include "platform/vcl/gui/Images.h"
#include "platform/vcl/gui/Metafile.h"
#include "platform/vcl/gui/Metalist.h"
#include "tests/print/Printers.h"
#include "tests/print/Testgrid.h"
#include "tests/support/Longtext.h"
#include "tests/support/Surface.h"
#include "utilities/gui/Utilitiesgrafiche.h"

#include <QFontMetricsF>
#include <QString>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>

using printtest::TTestGrid;
using quilbase::clsString;
using testsupport::Surface;

namespace {

using testsupport::Words;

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

// Header texts: a cell a piece and no more. Cells past the last piece used
// to keep their text, and a shorter header printed it beside the new.
TEST(Gtable, HeaderTextByTabs) {
    TTestGrid g;
    g.Header()->SetText("a\tb\tc");
    g.Header()->SetText("x\ty");
    EXPECT_EQ(g.Header()->GetText(), clsString("x\ty"));
    EXPECT_EQ(g.Header()->CellCount(), 2);
    EXPECT_EQ(g.Header()->Cell(1)->RowIndex, HeaderRowIndex);
    EXPECT_LT(g.Header()->Cell(1)->ColumnIndex, 0);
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
    const int pad = g.DmmToPixelX(g.CellPaddingXDmm);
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

namespace {

// What a cell drew at (10, 10), read back from a metafile it was drawn on
// (96 dpi): its texts joined, the smallest font in points, the box round the
// texts and whether every text's box lies inside the cell's rectangle.
struct Drawn {
    QString text;
    double smallestPoints = 1000;
    QRectF box;
    bool inside = true;
};

Drawn DrawOnMetafile(GTableCell* cell) {
    TMetafile m;
    m.SetWidth(600);
    m.SetHeight(400);
    {
        TMetafileCanvas canvas(&m, nullptr);
        cell->DrawAt(&canvas, 10, 10, 0);
    }
    Drawn d;
    const TMetaList* list = m.Records();
    if (!list) return d;
    const QRectF rect(cell->Rect.Left, cell->Rect.Top, cell->Rect.Width(), cell->Rect.Height());
    for (const TMetaRecord& r : list->records) {
        if (r.kind != TMetaRecord::Kind::Text) continue;
        const QFont& font = list->states[r.state].font;
        const QFontMetricsF metrics(font);
        const QRectF box(r.at.x(), r.at.y() - metrics.ascent(), metrics.horizontalAdvance(r.text),
                         metrics.ascent() + metrics.descent());
        // A pixel for the rounding of the canvas's whole-pixel metrics.
        d.inside = d.inside && rect.adjusted(-1, -1, 1, 1).contains(box);
        d.smallestPoints = std::min(d.smallestPoints, font.pixelSize() * 72.0 / 96);
        d.box = d.box.united(box);
        d.text += r.text;
    }
    return d;
}

} // namespace

// A free cell 61 mm wide, one line (5 mm) or two lines (9 mm) high, in Arial
// 10: its text wraps, then shrinks a point at a time, but not below 6
// points, and past that is cut with an ellipsis; no text leaves the cell.
TEST(Gtable, ALongTextShrinksThenIsCutInsideItsCell) {
    Prepared p(96);
    TTestGrid& g = p.grid;
    const int plain = g.PlainStyle("Cella");
    const int single = g.PlainStyle("Riga");
    g.GetStyleP(single)->Frame |= kTsSingleLine;
    struct Case {
        const char* what;
        std::size_t length;
        int heightDmm;
        int style;
        bool shrunk;
        bool cut;
    } cases[] = {
        {"fits", 20, 50, plain, false, false},
        {"wraps onto the second line", 40, 90, plain, false, false},
        {"one line: smaller", 40, 50, plain, true, false},
        {"one line: cut at the floor", 200, 50, plain, true, true},
        {"two lines: cut at the floor", 200, 90, plain, true, true},
        {"single-line style: smaller to its width", 40, 90, single, true, false},
        {"single-line style: cut to its width", 200, 90, single, true, true},
    };
    for (const Case& c : cases) {
        const std::string text = Words("Condominio Residenziale Parco dei Tigli", c.length);
        GTableCell* cell =
            g.AddFreeCell(text.c_str(), 0, 0, TRect(100, 100, 710, 100 + c.heightDmm), c.style, 0,
                          0, clsString());
        ASSERT_NE(cell, nullptr);
        const Drawn d = DrawOnMetafile(cell);
        EXPECT_TRUE(d.inside) << c.what;
        EXPECT_GE(d.smallestPoints, 6) << c.what;
        // Ten points are 13 pixels at 96 dpi.
        EXPECT_EQ(d.smallestPoints < 13 * 72.0 / 96, c.shrunk)
            << c.what << ": " << d.smallestPoints;
        // The lines joined: a line break drops the blanks between them.
        QString drawn = d.text;
        const QString whole = QString::fromLatin1(text.c_str()).remove(' ');
        drawn.remove(' ');
        if (c.cut) {
            ASSERT_TRUE(drawn.endsWith(QChar(0x2026))) << c.what;
            EXPECT_TRUE(whole.startsWith(drawn.chopped(1))) << c.what;
        } else {
            EXPECT_EQ(drawn, whole) << c.what;
        }
    }
}

// Columns of 400 dmm on a page 1000 dmm wide: the third starts the second
// horizontal page, so a cell of the second spanning the third ends with the
// second on the first page instead of running off the sheet.
TEST(Gtable, ASpanEndsWithTheColumnsOfItsPage) {
    Surface s(900, 200, 96);
    TTestGrid g;
    g.SetPageWidthDmm(1000);
    const int style = g.PlainStyle("Cella");
    g.GetStyleP(style)->Frame = kTsTopLine | kTsRightLine | kTsBottomLine | kTsLeftLine;
    for (int i = 0; i < 3; ++i)
        g.SetColumnWidthDmm(i, 400);
    g.FixedRow(0, 40);
    g.SetCell(0, 1, "Quota fissa", style)->SetSpan(1);
    ASSERT_TRUE(g.DrawOn(&s.canvas, 0, 900, 200));
    ASSERT_EQ(g.Column(2)->HorizontalPage, 1);
    const int end = g.Column(1)->X + g.GetColumnWidth(1);
    EXPECT_TRUE(s.AnyInk(TRect(end - 2, 0, end + 1, 40))) << "its right line";
    EXPECT_FALSE(s.AnyInk(TRect(end + 1, 0, 900, 200)));
}

// A right-aligned number keeps the cell padding from its right line, as a
// text keeps it from its left one ("1" beside "Rossi Mario" in the next
// column).
TEST(Gtable, ARightAlignedNumberKeepsThePaddingFromItsRightLine) {
    Prepared p(96);
    TTestGrid& g = p.grid;
    g.CellPaddingXDmm = 20;
    const int lines = kTsTopLine | kTsRightLine | kTsBottomLine | kTsLeftLine;
    const int number = g.PlainStyle("Numero");
    g.GetStyleP(number)->Frame = lines | kTsRight;
    const int name = g.PlainStyle("Nome");
    g.GetStyleP(name)->Frame = lines | kTsLeft;
    g.SetColumnWidthDmm(0, 200);
    g.SetColumnWidthDmm(1, 400);
    GTableCell* one = g.SetCell(0, 0, "1", number);
    GTableCell* rossi = g.SetCell(0, 1, "Rossi Mario", name);
    g.Row(0)->ComputeHeight(&p.surface.canvas);
    const int pad = g.DmmToPixelX(g.CellPaddingXDmm);
    ASSERT_GT(pad, 4);
    const Drawn right = DrawOnMetafile(one);
    const Drawn left = DrawOnMetafile(rossi);
    EXPECT_LE(right.box.right(), one->Rect.Right - pad + 0.5);
    EXPECT_GE(left.box.left(), rossi->Rect.Left + pad - 0.5);
}
