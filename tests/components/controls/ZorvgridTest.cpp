/*
 * Checks a grid control in two stages: first a bare grid with its defaults, then a cell grid
 * placed on a shown form and filled with columns 60 pixels wide. Each test sets counts, options or
 * the current cell, lets the grid paint where pixels matter, and compares colours, rectangles, the
 * selection words or the calls the cell grid has recorded. Row height and row-header width are
 * read back from the grid rather than written as numbers, so the expected positions follow the
 * font in use. Several tests depend on whether a paint has already happened.
 */
#include "components/controls/Zorvgrid.h"

#include "components/controls/Zorvmemo.h"
#include "platform/vcl/gui/Graphics.h"
#include "platform/vcl/gui/Scrollbar.h"
#include "tests/support/Cellgrid.h"
#include "tests/support/Ink.h"
#include "tests/support/Shots.h"

#include <QCoreApplication>
#include <QImage>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using quilbase::clsCInts;
using testsupport::ShownForm;
using testsupport::TCellGrid;

namespace {

// Holds a cell grid of 400 by 300 on a form. The grid starts without columns and rows, so a test
// that needs cells calls Fill, while the tests about the time before the first paint set the
// counts by hand instead.
class ZorvGrid : public ::testing::Test {
protected:
    ZorvGrid() { shown.Place(&grid, 0, 0, 400, 300); }

    // Pending events are processed first, so that repaints queued by earlier setters are done
    // before the widget is grabbed. Tests that count cells or headers also call it just to force a
    // paint and ignore the image.
    QImage Shot() {
        QCoreApplication::processEvents();
        return grid.Widget()->grab().toImage();
    }

    // Turns the pixel into a TColor, which lets the tests compare it directly with the kZorv
    // colour constants.
    static TColor PixelOf(const QImage& image, int x, int y) {
        return FromQColor(QColor(image.pixel(x, y)));
    }

    // The width of a text in the grid's font.
    int TextWidth(const char* text) {
        // The canvas must take over the grid's font before measuring, or the width would be that
        // of whatever font the canvas last held.
        grid.Canvas()->Font()->Assign(grid.Font());
        return grid.Canvas()->TextWidth(text);
    }

    // Copies the selected row numbers into a standard vector, which the test macros can compare
    // and print as a whole.
    std::vector<int> Selected() {
        clsCInts rows;
        grid.GetSelectedRows(rows);
        std::vector<int> out;
        for (int i = 0; i < rows.Count(); ++i)
            out.push_back(rows.ValueAt(i));
        return out;
    }

    // The form is declared before the grid, so the grid is destroyed first, while the form it was
    // placed on still exists.
    ShownForm shown;
    TCellGrid grid;
};

} // namespace

// --- Construction and painting ---------------------------------------------------------

TEST(ZorvGridBare, StartsEmptyNotConnectedWithItsDefaults) {
    TZorvGrid grid(nullptr);
    EXPECT_EQ(grid.GetColCount(), 0);
    EXPECT_EQ(grid.GetRowCount(), 0);
    EXPECT_EQ(grid.GetLastVisibleRow(), -1);
    EXPECT_EQ(grid.GetLastVisibleColumn(), -1);
    EXPECT_EQ(grid.InsideMargin, 1);
    EXPECT_TRUE(grid.AutoSizeFixedCol);
    EXPECT_EQ(grid.EditColumn, -1);
    EXPECT_EQ(grid.TextAskDeleteRow, "Delete row #row#?");
    EXPECT_EQ(grid.GetMovingCol(), -1);
    EXPECT_FALSE(grid.GetConnected());
    // The default text is built from column and row alone: cell (3,12) gets an answer although the
    // grid has no columns or rows yet.
    EXPECT_EQ(grid.GetCellText(3, 12).ToStd(), "(3,12)");
    EXPECT_EQ(grid.GetRowHeader(7).ToStd(), "7");
    EXPECT_EQ(grid.GetColHeader(0).ToStd(), "");
    EXPECT_EQ(grid.GetFrame(), 0x02000000);
    grid.SetOptions(TZorvGridOptions{mgLeftLines, mgTopLines, mgRightLines, mgBottomLines});
    // The line options add bits to the frame value and leave the first one in place: 0x100, 0x4,
    // 0x10 and 0x40 together are 0x154, giving 0x02000154.
    EXPECT_EQ(grid.GetFrame(), 0x02000000 | 0x100 | 0x4 | 0x10 | 0x40);
}

TEST(ZorvGridBare, PaintsOnlyItsBackgroundAndFrameWithoutColumnWidths) {
    ShownForm shown;
    TZorvGrid grid(nullptr);
    shown.Place(&grid, 0, 0, 300, 200);
    // Columns and rows are counted but no column gets a width, so there is no cell area to paint
    // and the inside must stay background.
    grid.SetColCount(3);
    grid.SetRowCount(5);
    ASSERT_TRUE(grid.Reload(true));
    QCoreApplication::processEvents();
    const QImage image = grid.Widget()->grab().toImage();
    const TRect free = grid.FreeRect();
    // One pixel from the middle serves as the reference; the loop below then requires the same
    // value of the whole inside, leaving out the one-pixel border where the frame is drawn.
    const QRgb ground = image.pixel(free.Right / 2, free.Bottom / 2);
    EXPECT_EQ(FromQColor(QColor(ground)), FromQColor(ToQColor(clWindow)));
    for (int y = 1; y < free.Bottom - 1; ++y)
        for (int x = 1; x < free.Right - 1; ++x)
            ASSERT_EQ(image.pixel(x, y), ground) << x << "," << y;
    EXPECT_EQ(FromQColor(QColor(image.pixel(0, 10))), clBlack);
    EXPECT_EQ(FromQColor(QColor(image.pixel(free.Right - 1, 10))), clBlack);
    // Without widths no column counts as visible even though there are three, while the row height
    // has still been measured.
    EXPECT_EQ(grid.GetLastVisibleColumn(), -1);
    EXPECT_GT(grid.GetRowHeight(), 6);
    // Takes the grid off the form by hand before the two locals are destroyed.
    grid.SetParent(nullptr);
}

TEST_F(ZorvGrid, PaintsTheColoursOfHeadersSelectionCurrentAndBandedRows) {
    grid.Fill(3, 6);
    grid.SetRow(1); // an odd current row takes its own colour
    grid.SelectRow(2);
    const QImage image = Shot();
    const int rh = grid.GetRowHeight(), fx = grid.GetFixedColWidth();
    // A blank point of a cell: the texts are short and start at the left.
    const auto at = [&](int col, int row) {
        // Data cells are sampled 50 pixels into their 60, row headers 3 pixels before their right
        // edge, and both 4 pixels above the bottom of the row. The header row is row -1, so row 2
        // is sampled at 3 * rh + rh - 4.
        const int left = col < 0 ? 0 : fx + 60 * col;
        return PixelOf(image, left + (col < 0 ? fx - 3 : 50), (row + 1) * rh + rh - 4);
    };
    // The header and six rows take up 7 * rh, so a point at 8 * rh + 5 lies on bare background.
    const TColor ground = PixelOf(image, 100, rh * 8 + 5); // below the rows
    EXPECT_EQ(at(0, -1), kZorvHeaderColor);
    EXPECT_EQ(at(-1, 0), kZorvHeaderColor);
    // The selection is checked in the row-header column, where the selected row differs from its
    // neighbour row 0, which keeps the header colour.
    EXPECT_EQ(at(-1, 2), kZorvSelectedColor);
    EXPECT_EQ(at(1, 1), kZorvCurrentRowColor);
    EXPECT_EQ(at(1, 3), kZorvOddRowColor);
    EXPECT_EQ(at(1, 0), ground); // even rows are left unfilled
    EXPECT_EQ(at(1, 4), ground);
    EXPECT_EQ(ground, FromQColor(ToQColor(clWindow)));
}

TEST_F(ZorvGrid, AsksOnlyTheVisibleCellsAndNoneForHeadersOnlyOrUnconnected) {
    grid.Fill(30, 1000);
    const int rh = grid.GetRowHeight();
    // An upper limit for the rows one paint can touch: those that fit in the height and one more
    // that is cut at the bottom, but no more than the grid has.
    const int rows = std::min(grid.GetGridHeight() / rh + 1, 1000);
    // Columns get the same kind of limit. If the grid were 380 pixels wide, 380 / 60 + 2 would
    // allow 8 columns, counting the ones cut at the edges. The count comes from the paint that
    // Fill brings about, so no Shot is needed.
    EXPECT_LE(grid.cellsDrawn, rows * (grid.GetGridWidth() / 60 + 2));
    EXPECT_GT(grid.cellsDrawn, 0);
    // One row height goes to the column headers. If 14 heights fit, 13 rows are visible, numbered
    // 0 to 12, and the last visible row is 13, the one after the whole rows.
    EXPECT_EQ(grid.GetVisibleRows(), grid.GetGridHeight() / rh - 1);
    EXPECT_EQ(grid.GetLastVisibleRow(), grid.GetVisibleRows());

    grid.cellsDrawn = 0;
    // With true the repaint is limited to the headers, so the counter reset just before must stay
    // at 0.
    grid.RePaint(true);
    EXPECT_EQ(grid.cellsDrawn, 0);

    // An unconnected grid paints its header row but asks for neither cell texts nor row headers,
    // although the row count is still 1000.
    grid.SetConnected(false);
    grid.rowHeaders.clear();
    Shot();
    EXPECT_EQ(grid.cellsDrawn, 0);
    EXPECT_TRUE(grid.rowHeaders.empty()); // the header row only
}

TEST_F(ZorvGrid, RowHeadersCountFromZeroOrFromOne) {
    grid.Fill(2, 3);
    // The cell grid records each row-header number it is asked for, in painting order. The list
    // keeps growing from paint to paint, so it is cleared before the next one.
    EXPECT_EQ(grid.rowHeaders, (std::vector<int>{0, 1, 2}));
    grid.rowHeaders.clear();
    grid.SetOptions(TZorvGridOptions{mgRowHeadersStartFromOne});
    Shot();
    EXPECT_EQ(grid.rowHeaders, (std::vector<int>{1, 2, 3}));
}

TEST_F(ZorvGrid, TheRowHeaderColumnFitsTheLargerOfRowCountAndTenThousand) {
    grid.Fill(2, 12);
    // With 12 rows the text measured is "10000", because 10000 is the larger number; the inside
    // margin of 1 is added on both sides, hence + 2.
    EXPECT_EQ(grid.GetFixedColWidth(), TextWidth("10000") + 2);
    grid.SetInsideMargin(4);
    grid.SetRowCount(123456);
    Shot();
    // Now the row count is the larger number, so its six digits are measured, and a margin of 4 on
    // both sides adds 8.
    EXPECT_EQ(grid.GetFixedColWidth(), TextWidth("123456") + 8);
    // With automatic sizing off, a paint must leave the width set by hand alone.
    grid.AutoSizeFixedCol = false;
    grid.SetFixedColWidth(30);
    Shot();
    EXPECT_EQ(grid.GetFixedColWidth(), 30);
}

TEST_F(ZorvGrid, ConnectingReloadsAndConnects) {
    // Connecting reloads without connecting first: that reload has to
    // answer its success, not the connection it has yet to make.
    grid.SetColCount(2);
    grid.SetRowCount(3);
    int changes = 0;
    grid.OnConnectedChanged = [&](TObject*) { ++changes; };
    grid.SetConnected(true);
    EXPECT_TRUE(grid.GetConnected());
    // Connecting reloads on the way, yet the handler may be called just once for the whole step.
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(grid.Reload(true));
    EXPECT_TRUE(grid.GetConnected());
    // The bars take the counts as their maximum, not the last index: 3 for rows 0 to 2 and 2 for
    // columns 0 and 1.
    EXPECT_EQ(grid.GetVerticalScrollBar()->Max(), 3);
    EXPECT_EQ(grid.GetHorizontalScrollBar()->Max(), 2);
    // The argument of Reload is the connection state wanted afterwards and the result is its
    // success, so Reload(false) answers true and leaves the grid unconnected.
    EXPECT_TRUE(grid.Reload(false));
    EXPECT_FALSE(grid.GetConnected());
}

// Before the first paint the grid measures its rows as the paint will, so
// placing the editor has rows to scroll by and finds the cell in view.
TEST_F(ZorvGrid, BeforeTheFirstPaintTheGridMeasuresItsRowsAndScrollsNothing) {
    // The counts are set directly because Fill would already paint the grid, and this test needs
    // one that has not been painted.
    grid.SetColCount(2);
    grid.SetRowCount(1000);
    grid.SetRow(0);
    ASSERT_TRUE(grid.SetEditor(false, false));
    EXPECT_EQ(grid.GetFirstRow(), 0);
    const int measured = grid.GetRowHeight();
    EXPECT_GT(measured, 0);
    // Both start at 5, a value that the lookup must overwrite, so the row 0 expected below cannot
    // be left over from the initialisation.
    int col = 5, row = 5;
    grid.GetCell(grid.GetFixedColWidth() + 1, measured + 1, col, row);
    EXPECT_EQ(row, 0);
    // The first real paint must arrive at the height measured earlier; a different one would shift
    // the rows under an editor already placed.
    Shot();
    EXPECT_EQ(grid.GetRowHeight(), measured);
}

TEST_F(ZorvGrid, WithoutBarsCellsAreCutAtTheClientArea) {
    grid.SetShowScrollBars(false);
    grid.Fill(8, 100);
    // Without scroll bars the cell area is the whole control less one pixel of frame on each side:
    // 398 by 298.
    EXPECT_EQ(grid.GetGridWidth(), 400 - 2);
    EXPECT_EQ(grid.GetGridHeight(), 300 - 2);
    TRect rect;
    ASSERT_TRUE(grid.GetCellRect(rect, 6, 0));
    // By its width column 6 would end at fx + 7 * 60 + 1, which is fx + 421, so its rectangle is
    // cut at the client width of 400 plus one.
    EXPECT_EQ(rect.Right, 401);
    EXPECT_GT(grid.GetLastVisibleColumn(), 3);
}

// --- Selection bitset --------------------------------------------------------------------

TEST_F(ZorvGrid, TheBitsetHoldsThirtyTwoRowsAWord) {
    grid.Fill(3, 40);
    // Forty rows need two words: rows 0 to 31 lie in word 0 and rows 32 to 39 in word 1.
    ASSERT_EQ(grid.SelectedWords().Count(), 2);
    grid.SelectRow(35);
    // Row 35 is bit 35 - 32 = 3 of the second word, and 1 << 3 is 8.
    EXPECT_EQ(grid.SelectedWords().ValueAt(1), 8);
    EXPECT_TRUE(grid.RowIsSelected(35));
    EXPECT_FALSE(grid.RowIsSelected(40));
    EXPECT_FALSE(grid.RowIsSelected(-1));
    grid.ToggleRow(35);
    grid.ToggleRow(3);
    grid.SelectRow(40); // beyond the rows: nothing
    EXPECT_EQ(Selected(), (std::vector<int>{3}));

    // All the bits of the last word, also those past RowCount, which
    // RowIsSelected ignores.
    grid.SelectAllRows();
    // With all 32 bits set the word reads as -1 when taken as a signed integer, although just 8 of
    // its bits stand for rows.
    EXPECT_EQ(grid.SelectedWords().ValueAt(1), -1);
    EXPECT_TRUE(grid.RowIsSelected(39));
    EXPECT_FALSE(grid.RowIsSelected(40));
    EXPECT_EQ(Selected().size(), 40u);
    // Rows 1 to 39 are still selected at this point, so flipping them all leaves row 0 as the
    // single selected one.
    grid.UnSelectRow(0);
    grid.ToggleAllRows();
    EXPECT_EQ(Selected(), (std::vector<int>{0}));
    grid.UnSelectAllRows();
    EXPECT_TRUE(Selected().empty());
}

TEST_F(ZorvGrid, TheBitsetGrowsWithTheRowsAndStartsAfreshAtReload) {
    grid.Fill(3, 40);
    grid.SelectRow(5);
    grid.SetRowCount(70);
    // Seventy rows need three words, since two hold no more than 64. Growing has to keep the bits
    // already set, so row 5 stays selected.
    EXPECT_EQ(grid.SelectedWords().Count(), 3);
    grid.SetRowCount(10);
    EXPECT_EQ(grid.SelectedWords().Count(), 3); // never shrinks
    EXPECT_TRUE(grid.RowIsSelected(5));
    grid.Reload(true);
    // Reload sizes the bitset for the present 10 rows, which fit in one word, and drops the
    // selection with it.
    EXPECT_EQ(grid.SelectedWords().Count(), 1);
    EXPECT_FALSE(grid.RowIsSelected(5));
}

// --- Geometry ------------------------------------------------------------------------------

TEST_F(ZorvGrid, GetCellFindsTheCellUnderAPoint) {
    grid.Fill(4, 20);
    const int rh = grid.GetRowHeight(), fx = grid.GetFixedColWidth();
    // Points lie on both sides of each limit. Four columns of 60 end at fx + 240, so fx + 239 is
    // still column 3 and fx + 240 finds nothing; y = 3 * rh gives row 2 because the header takes
    // the first row height.
    const struct {
        int x, y, firstCol;
        bool found;
        int col, row;
    } cases[] = {
        {fx - 1, rh + 1, 0, true, -1, 0}, // the row-header column: FirstCol - 1
        {fx, 2 * rh + 1, 0, true, 0, 1},   {fx + 60, 1, 0, true, 1, -1},  // the header row
        {fx + 239, 3 * rh, 0, true, 3, 2}, {fx + 240, 5, 0, false, 0, 0}, // past the last column
        {fx, rh, 2, true, 2, 0},           {fx - 1, rh, 2, true, 1, 0},
    };
    for (const auto& c : cases) {
        grid.SetFirstCol(c.firstCol);
        int col = 0, row = 0;
        EXPECT_EQ(grid.GetCell(c.x, c.y, col, row), c.found) << c.x << "," << c.y;
        // For a point outside the cells only the answer false is checked, not what is left in col
        // and row.
        if (!c.found) continue;
        EXPECT_EQ(col, c.col) << c.x << "," << c.y;
        EXPECT_EQ(row, c.row) << c.x << "," << c.y;
    }
}

TEST_F(ZorvGrid, GetCellRectPlacesCellsAndRefusesThoseOutOfView) {
    grid.Fill(4, 20);
    const int rh = grid.GetRowHeight(), fx = grid.GetFixedColWidth();
    const int barTop = grid.GetHorizontalScrollBar()->Top();
    // A rectangle reaches one pixel past its cell, so neighbours share a line. Cell (2,3) starts
    // at fx + 2 * 60 and at 4 * rh, one height being the header; with row 2 shown first its top is
    // (3 - 2 + 1) * rh = 2 * rh.
    const struct {
        int col, row, firstRow;
        bool ok;
        TRect rect;
    } cases[] = {
        {0, 0, 0, true, TRect(fx, rh, fx + 61, 2 * rh + 1)},
        {2, 3, 0, true, TRect(fx + 120, 4 * rh, fx + 181, 5 * rh + 1)},
        {2, 3, 2, true, TRect(fx + 120, 2 * rh, fx + 181, 3 * rh + 1)},
        {0, 20, 19, true, TRect(fx, 2 * rh, fx + 61, 3 * rh + 1)}, // RowCount itself
        {0, 20, 0, true, TRect(fx, 21 * rh, fx + 61, barTop)},     // cut at the bar
        {0, 21, 0, false, TRect(0, 0, 1, 1)},
        {4, 0, 0, false, TRect(0, 0, 1, 1)},
        {-1, 0, 0, false, TRect(0, 0, 1, 1)},
        {0, 1, 2, false, TRect(0, 0, 1, 1)}, // above the first row shown
    };
    for (const auto& c : cases) {
        grid.SetFirstRow(c.firstRow);
        // The rectangle starts with other values, so that a refused cell proves that (0, 0, 1, 1)
        // was written by the call.
        TRect rect(5, 5, 9, 9);
        EXPECT_EQ(grid.GetCellRect(rect, c.col, c.row), c.ok) << c.col << "," << c.row;
        EXPECT_EQ(rect, c.rect) << c.col << "," << c.row;
    }

    grid.SetFirstRow(0);
    grid.SetOptions(TZorvGridOptions{mgNoRowHeaders, mgNoColumnHeaders});
    TRect rect;
    ASSERT_TRUE(grid.GetCellRect(rect, 1, 1));
    // Without headers nothing is added for them: column 1 starts at 60 and row 1 at one row
    // height.
    EXPECT_EQ(rect, TRect(60, rh, 121, 2 * rh + 1));

    grid.SetBounds(0, 0, 150, 300); // the last column reaches under the bar
    ASSERT_TRUE(grid.GetCellRect(rect, 2, 0));
    // At a width of 150, column 2 would run from 120 to 181, so its rectangle ends where the
    // vertical bar begins.
    EXPECT_EQ(rect.Right, grid.GetVerticalScrollBar()->Left());
}

TEST_F(ZorvGrid, ScrollingKeepsTheFirstRowAndColumnInRange) {
    grid.Fill(4, 20);
    grid.SetFirstRow(5);
    EXPECT_EQ(grid.GetFirstRow(), 5);
    EXPECT_EQ(grid.GetVerticalScrollBar()->Position(), 5);
    grid.SetFirstRow(20);
    // A first row equal to the row count is ignored and the old position stays, while a negative
    // one goes to row 0. Columns past the end are ignored in the same way.
    EXPECT_EQ(grid.GetFirstRow(), 5);
    grid.SetFirstRow(-3);
    EXPECT_EQ(grid.GetFirstRow(), 0);
    grid.SetFirstCol(2);
    EXPECT_EQ(grid.GetFirstCol(), 2);
    grid.SetFirstCol(4);
    EXPECT_EQ(grid.GetFirstCol(), 2);
    // The bars move the grid.
    grid.GetVerticalScrollBar()->SetPosition(7);
    EXPECT_EQ(grid.GetFirstRow(), 7);
    grid.GetHorizontalScrollBar()->SetPosition(1);
    EXPECT_EQ(grid.GetFirstCol(), 1);
}

// --- The current cell ------------------------------------------------------------------------

TEST_F(ZorvGrid, MovingTheCurrentCellTellsOnRowColChanged) {
    grid.Fill(4, 20);
    std::vector<std::vector<int>> seen;
    // The four numbers are old row, old column, new row and new column. SetColRow names the column
    // first, so moving to column 2, row 3 is reported as {0, 0, 3, 2}.
    grid.OnRowColChanged = [&](TObject* sender, int a, int b, int c, int d) {
        EXPECT_EQ(sender, &grid);
        seen.push_back({a, b, c, d});
    };
    EXPECT_TRUE(grid.SetColRow(2, 3, false));
    // Setting the same cell again must not call the handler, nor may the refused column below;
    // that is why just two calls are expected in the end.
    grid.SetColRow(2, 3, false);
    grid.SetCol(9); // beyond the columns: the column stays
    grid.SetRow(5);
    EXPECT_EQ(seen, (std::vector<std::vector<int>>{{0, 0, 3, 2}, {3, 2, 5, 2}}));
    // A cursor message that carries 7 moves the grid to row 7 as well.
    const clsNotifyMessage moved(&shown.other, nmCursorChanged, 0, 7);
    grid.CursorChanged(&moved);
    EXPECT_EQ(grid.GetRow(), 7);
}

TEST_F(ZorvGrid, SelectCellAtRowCountAppendsARowUnlessTold) {
    grid.Fill(3, 5);
    // The rows are 0 to 4, so row 5 equals the row count and is the single row past the end that
    // can be asked for; it is appended and becomes current.
    EXPECT_TRUE(grid.SelectCell(1, 5, false));
    EXPECT_EQ(grid.GetRowCount(), 6);
    EXPECT_EQ(grid.GetRow(), 5);
    EXPECT_EQ(grid.GetCol(), 1);

    grid.SetOptions(TZorvGridOptions{mgNoAutomaticAddRow});
    // When rows may not be appended the call still answers true, but neither the row count nor the
    // current cell changes. The answer alone does not tell that the grid moved.
    EXPECT_TRUE(grid.SelectCell(2, 6, false));
    EXPECT_EQ(grid.GetRowCount(), 6);
    EXPECT_EQ(grid.GetRow(), 5);
    EXPECT_EQ(grid.GetCol(), 1);
    EXPECT_FALSE(grid.SelectCell(-1, 0, false));
    EXPECT_FALSE(grid.SelectCell(3, 0, false));
    EXPECT_FALSE(grid.SelectCell(0, -1, false));
}

TEST_F(ZorvGrid, SetCellFocusOpensTheEditorOnlyInTheEditColumn) {
    grid.Fill(4, 20);
    grid.SetOptions(TZorvGridOptions{mgEditing});
    grid.EditColumn = 2;
    // The result says whether the editor was opened, not whether the move took place: column 1 is
    // not the edit column, so the answer is false.
    EXPECT_FALSE(grid.SetCellFocus(1, 2));
    EXPECT_EQ(grid.GetCol(), 1); // moved all the same
    EXPECT_EQ(grid.GetRow(), 2);
    EXPECT_FALSE(grid.EditorVisible());

    EXPECT_TRUE(grid.SetCellFocus(2, 3));
    EXPECT_TRUE(grid.Editor()->Focused());
    EXPECT_EQ(grid.Editor()->Text(), "2:3");
    TRect cell;
    ASSERT_TRUE(grid.GetCellRect(cell, 2, 3));
    EXPECT_EQ(grid.Editor()->Left(), cell.Left);
    EXPECT_EQ(grid.Editor()->Top(), cell.Top);
}

TEST_F(ZorvGrid, TheEditorFrameScrollsTheCurrentCellIntoView) {
    grid.Fill(8, 100);
    grid.SetOptions(TZorvGridOptions{mgEditing});
    // Eight columns of 60 are wider than the control and row 60 lies far below it, so opening the
    // editor here has to scroll both ways.
    ASSERT_TRUE(grid.SetCellFocus(7, 60));
    EXPECT_GT(grid.GetFirstRow(), 0);
    EXPECT_GT(grid.GetFirstCol(), 0);
    TRect cell;
    ASSERT_TRUE(grid.GetCellRect(cell, 7, 60));
    EXPECT_LE(cell.Bottom, grid.GetGridHeight());
    EXPECT_LE(cell.Right, grid.GetGridWidth());
    EXPECT_TRUE(grid.SetCellFocus(0, 1));
    // Going back scrolls no further than needed: row 1 becomes the first row shown, not row 0.
    EXPECT_EQ(grid.GetFirstRow(), 1);
    EXPECT_EQ(grid.GetFirstCol(), 0);
}

TEST_F(ZorvGrid, LeavingTheCellWritesTheEditedTextBack) {
    grid.Fill(4, 20);
    grid.SetOptions(TZorvGridOptions{mgEditing});
    ASSERT_TRUE(grid.SetCellFocus(1, 1));
    grid.Editor()->SetText("nuovo");
    grid.SetColRow(2, 2, false);
    // The text is saved once, under the cell being left and not under the new one, which requires
    // the save to come before the move.
    EXPECT_EQ(grid.log, (std::vector<std::string>{"save 1,1=nuovo"}));
    EXPECT_EQ(grid.Cell(1, 1), "nuovo");
    EXPECT_FALSE(grid.EditorVisible());
}

// --- Before the first paint ---------------------------------------------------------------

// The editor placed on a grid never painted keeps row 0 and column 0 in view,
// lies over its cell after the paint, and shows its text where the cell
// below draws the same text.
TEST_F(ZorvGrid, TheEditorPlacedBeforeTheFirstPaintScrollsNothingAndSitsOnItsCell) {
    grid.SetColCount(5);
    grid.SetRowCount(30);
    grid.Reload(true);
    // The same text goes into the cell to be edited and into the one below, so that the editor's
    // text can be compared with text the grid paints itself.
    grid.cells[{2, 3}] = "Wgj";
    grid.cells[{2, 4}] = "Wgj";
    grid.SetOptions(TZorvGridOptions{mgEditing});
    ASSERT_TRUE(grid.rowHeaders.empty()); // not painted yet
    ASSERT_TRUE(grid.SelectCell(2, 3, true));
    ASSERT_TRUE(grid.EditorVisible());
    EXPECT_EQ(grid.GetFirstRow(), 0);
    EXPECT_EQ(grid.GetFirstCol(), 0);
    const QImage image = Shot();
    image.save(QString::fromStdString(testsupport::ShotPath("virtual-grid-editor.png")));
    EXPECT_EQ(grid.GetFirstRow(), 0);
    EXPECT_EQ(grid.GetFirstCol(), 0);
    // The paint asked for row header 0, so the top row really was drawn and not merely reported as
    // the first.
    EXPECT_NE(std::find(grid.rowHeaders.begin(), grid.rowHeaders.end(), 0), grid.rowHeaders.end());
    TRect cell, below;
    ASSERT_TRUE(grid.GetCellRect(cell, 2, 3));
    ASSERT_TRUE(grid.GetCellRect(below, 2, 4));
    EXPECT_EQ(grid.Editor()->Left(), cell.Left);
    EXPECT_EQ(grid.Editor()->Top(), cell.Top);
    const testsupport::InkBox typed = testsupport::DarkInk(image, cell);
    const testsupport::InkBox drawn = testsupport::DarkInk(image, below);
    ASSERT_FALSE(typed.Empty());
    ASSERT_FALSE(drawn.Empty());
    // The cells lie one row apart, so the ink boxes are compared as positions within each cell.
    // One pixel of difference is allowed between editor and painted text.
    EXPECT_NEAR(typed.left, drawn.left, 1);
    EXPECT_NEAR(typed.top, drawn.top, 1);
    EXPECT_NEAR(typed.right, drawn.right, 1);
    EXPECT_NEAR(typed.bottom, drawn.bottom, 1);
}

TEST_F(ZorvGrid, TheCornerStaysBlankWhenColumnsAreScrolledOut) {
    grid.Fill(6, 20);
    for (int c = 0; c < 6; ++c)
        grid.ColHeaders().Add(quilbase::clsString(("Titolo " + std::to_string(c)).c_str()));
    // With column 2 shown first, the row-header column counts as column 1, which has a title of
    // its own. A corner painted like any other header would show that title.
    grid.SetFirstCol(2);
    const QImage image = Shot();
    image.save(QString::fromStdString(testsupport::ShotPath("virtual-grid-corner.png")));
    const int fixed = grid.GetFixedColWidth(), height = grid.GetRowHeight();
    // Two pixels are left out on every side, so that lines and frame do not count as ink.
    EXPECT_TRUE(testsupport::DarkInk(image, TRect(2, 2, fixed - 2, height - 2)).Empty());
    // The first column shown has its title.
    EXPECT_FALSE(testsupport::DarkInk(image, TRect(fixed + 2, 2, fixed + 58, height - 2)).Empty());
}

// --- Screenshot --------------------------------------------------------------------------------

TEST_F(ZorvGrid, AScreenshotShowsASelectedRowTheCurrentRowAndAColumnPickedForAMove) {
    grid.SetOptions(
        TZorvGridOptions{mgLeftLines, mgTopLines, mgRightLines, mgBottomLines, mgCanSelectRow});
    grid.Fill(5, 30);
    grid.ColHeaders().Add("Interno");
    grid.ColHeaders().Add("Nome");
    grid.ColHeaders().Add("Lettura");
    grid.ColHeaders().Add("Data");
    grid.ColHeaders().Add("Quota");
    grid.SetRow(3);
    grid.SelectRow(1);
    // The point is 150 pixels into the columns, and 150 / 60 gives column 2; half a row height
    // down is inside the header row.
    grid.MouseDown(mbLeft, TShiftState{ssCtrl}, grid.GetFixedColWidth() + 150,
                   grid.GetRowHeight() / 2);
    EXPECT_EQ(grid.GetMovingCol(), 2);
    // The pick redraws the headers only; the whole grid for the picture.
    grid.Invalidate();
    const QImage image = Shot();
    const int rh = grid.GetRowHeight(), fx = grid.GetFixedColWidth();
    // A column picked for a move has its header filled with the selection colour, sampled here 50
    // pixels into column 2.
    EXPECT_EQ(PixelOf(image, fx + 120 + 50, rh - 4), kZorvSelectedColor);
    EXPECT_TRUE(image.save(QString::fromStdString(testsupport::ShotPath("virtual-grid.png"))));
}
