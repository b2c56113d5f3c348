/*
 * Tests edits to the structure of a sheet: inserting, removing, hiding and filling rows and
 * columns. The rewriting of references is tested alone first, because insertion and removal apply
 * it to formulas on the edited sheet and on others. Cells are records of their own, while row
 * heights and column widths are lists in the sheet's record, where the entry at index n belongs to
 * row or column n and index 0 to none. An edit has to keep cells, sizes and references in step.
 */
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "table/Clsrowset.h"
#include "tests/support/Sheets.h"

#include <climits>
#include <gtest/gtest.h>
#include <vector>

using quilbase::clsCInts;
using quilbase::clsString;
using zorvan::clsArchivio;

namespace {

class SheetStructureTest : public testsupport::SheetArchive {};

// Copying into a vector lets one comparison check the length and each entry.
std::vector<int> Values(const clsCInts& list) {
    std::vector<int> values;
    for (int i = 0; i < list.Count(); ++i)
        values.push_back(list.ValueAt(i));
    return values;
}

} // namespace

TEST_F(SheetStructureTest, FormulaReferencesMove) {
    struct Case {
        const char* formula;
        // A reference moves when its row is at or after firstRow and its column at or after
        // firstColumn. With 3, 2, 1, 0, B4 becomes B6 and B2 stays. A $ before the row or the
        // column holds that part in place: B$4 keeps row 4, while $B4 still moves down.
        int firstRow, rowDelta, firstColumn, columnDelta;
        // Rewritten references lose their inner $ and take the prefix as passed, so $s1.a5 becomes
        // $S1.A7. Both ends of a range are judged separately, and a third part is dropped. Quoted
        // text, other sheets, names such as $S1.Total and addresses without the prefix stay as
        // they are.
        const char* moved;
    } cases[] = {
        {"$S1.B4", 3, 2, 1, 0, "$S1.B6"},
        {"$S1.B2", 3, 2, 1, 0, "$S1.B2"},
        {"$S1.B$4", 3, 2, 1, 0, "$S1.B4"},
        {"$S1.$B4", 3, 2, 1, 0, "$S1.B6"},
        {"$S1.A2:B4", 3, 2, 1, 0, "$S1.A2:B6"},
        {"$S1.A2:B4:C9", 3, 2, 1, 0, "$S1.A2:B6"},
        {"SUM($S1.A1:A5)+$S2.A5*$s1.a5", 3, 2, 1, 0, "SUM($S1.A1:A7)+$S2.A5*$S1.A7"},
        {"'$S1.B4'&\"$S1.B4\"", 3, 2, 1, 0, "'$S1.B4'&\"$S1.B4\""},
        {"$S1.Total+$S1.B4", 3, 2, 1, 0, "$S1.Total+$S1.B6"},
        {"$S1.B4&'open", 3, 2, 1, 0, "$S1.B6&'open"},
        {"A4 + B9", 3, 2, 1, 0, "A4 + B9"},
        // Columns: only cells at or after both firsts move.
        {"$S1.A1+$S1.B1+$S1.Z1", 1, 0, 2, 1, "$S1.A1+$S1.C1+$S1.AA1"},
        {"$S1.C1+$S1.C5", 3, 0, 2, 1, "$S1.C1+$S1.D5"},
        {"$S1.$C5", 1, 0, 2, 1, "$S1.C5"},
        // Removal: references into the removed band land on its first row.
        {"$S1.B2+$S1.B3+$S1.B4+$S1.B5+$S1.B6", 3, -2, 1, 0, "$S1.B2+$S1.B3+$S1.B3+$S1.B3+$S1.B4"},
        {"SUM($S1.B1:B6)", 3, -2, 1, 0, "SUM($S1.B1:B4)"},
        {"$S1.D1", 1, 0, 2, -2, "$S1.B1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(archive.UpdateSheetFormula(c.formula, "$S1.", c.firstRow, c.rowDelta,
                                             c.firstColumn, c.columnDelta),
                  c.moved)
            << c.formula;
    // An empty prefix yields an empty text, not the unchanged formula.
    EXPECT_EQ(archive.UpdateSheetFormula("$S1.B4", "", 1, 1, 1, 0), "");
}

TEST_F(SheetStructureTest, InsertingRowsMovesCellsSizesAndReferences) {
    const int s1 = AddSheet("S1");
    const int s2 = AddSheet("S2");
    SetSizes(s1, "RowHeights", {0, 10, 20, 30, 40, 50});
    SetSizes(s1, "ColumnWidths", {0, 100, 100});
    for (int row = 1; row <= 5; ++row)
        AddCell(s1, row, 2, "", clsString("r") + row);
    // This cell lies above the insertion and keeps its place, yet its formula changes: B4 moves to
    // B6 and B2 stays.
    AddCell(s1, 1, 1, "$S1.B4+$S1.B2", "");
    AddCell(s2, 1, 1, "$S1.B4*2", "");
    // The same address on sheet S2 must not move, since only S1 is edited.
    AddCell(s2, 5, 2, "$S2.B4", "");

    // Two rows 70 high go in before row 3, so r3 moves to row 5 and r5 to row 7.
    ASSERT_TRUE(archive.InsertSheetElements(s1, 3, 2, 1, 0, 70, 0));
    EXPECT_EQ(Field(s1, 1, 2, "Value"), "r1");
    EXPECT_EQ(Field(s1, 2, 2, "Value"), "r2");
    EXPECT_EQ(Field(s1, 5, 2, "Value"), "r3");
    EXPECT_EQ(Field(s1, 7, 2, "Value"), "r5");
    EXPECT_EQ(Sizes(s1, "RowHeights"), (std::vector<int>{0, 10, 20, 70, 70, 30, 40, 50}));
    EXPECT_EQ(Field(s1, 1, 1, "Formula"), "$S1.B6+$S1.B2");
    EXPECT_EQ(Field(s2, 1, 1, "Formula"), "$S1.B6*2");
    EXPECT_EQ(Field(s2, 5, 2, "Formula"), "$S2.B4");
    // The grid is filled up to the new last row, every address once.
    for (int row = 1; row <= 7; ++row)
        for (int column = 1; column <= 2; ++column)
            EXPECT_GE(CellAt(s1, row, column), 0) << row << "," << column;
}

TEST_F(SheetStructureTest, InsertingColumnsPastTheStoredWidthsPadsThem) {
    const int s1 = AddSheet("S1");
    SetSizes(s1, "ColumnWidths", {0, 100});
    // The stored widths end at column 1. Columns 2 to 4 are padded with 0 so that the new width 70
    // lands at index 5.
    ASSERT_TRUE(archive.InsertSheetElements(s1, 1, 0, 5, 1, 0, 70));
    EXPECT_EQ(Sizes(s1, "ColumnWidths"), (std::vector<int>{0, 100, 0, 0, 0, 70}));
}

TEST_F(SheetStructureTest, RemovingRowsDeletesTheBandAndMovesTheRestBack) {
    const int s1 = AddSheet("S1");
    SetSizes(s1, "RowHeights", {0, 10, 20, 30, 40, 50});
    for (int row = 1; row <= 5; ++row)
        AddCell(s1, row, 1, "", clsString("r") + row);
    AddCell(s1, 1, 2, "$S1.A5-$S1.A3", "");

    // Rows 2 and 3 go, which leaves four of the six cells. In the formula A5 becomes A3, while A3
    // pointed into the removed band and now names its first row, A2.
    ASSERT_TRUE(archive.RemoveSheetElements(s1, 2, 2, 1, 0));
    EXPECT_EQ(LiveCells(), 4);
    EXPECT_EQ(Field(s1, 1, 1, "Value"), "r1");
    EXPECT_EQ(Field(s1, 2, 1, "Value"), "r4");
    EXPECT_EQ(Field(s1, 3, 1, "Value"), "r5");
    EXPECT_EQ(CellAt(s1, 4, 1), -1);
    EXPECT_EQ(Field(s1, 1, 2, "Formula"), "$S1.A3-$S1.A2");
    // The heights after the band move up and zeros fill the end, so the list keeps its length.
    EXPECT_EQ(Sizes(s1, "RowHeights"), (std::vector<int>{0, 10, 40, 50, 0, 0}));
}

TEST_F(SheetStructureTest, RefusedEdits) {
    const int s1 = AddSheet("S1");
    AddCell(s1, 2, 2, "", "x");
    // With both counts at zero there is nothing to insert, and the call reports failure.
    EXPECT_FALSE(archive.InsertSheetElements(s1, 1, 0, 1, 0, 0, 0));
    EXPECT_FALSE(archive.RemoveSheetElements(s1, 1, 0, 1, -3));
    EXPECT_FALSE(archive.ShiftSheetElements(-1, 1, 1, 1, 0, 0, 0));
    EXPECT_FALSE(archive.InsertSheetElements(s1, 1, clsArchivio::kSheetMaxRow + 1, 1, 0, 0, 0));
    // INT_MIN has no positive counterpart in an int, so this count is refused like one that is too
    // large.
    EXPECT_FALSE(archive.ShiftSheetElements(s1, 1, INT_MIN, 1, 0, 0, 0));
    // A negative count does not turn an insertion into a removal.
    EXPECT_TRUE(archive.InsertSheetElements(s1, 1, -1, 5, 1, 0, 0));
    EXPECT_EQ(Field(s1, 2, 2, "Value"), "x");
    archive.SetUserId(99);
    EXPECT_FALSE(archive.InsertSheetElements(s1, 1, 1, 1, 0, 0, 0));
    EXPECT_FALSE(archive.HideShowSheetElements(s1, 1, 1, 1, 1));
}

TEST_F(SheetStructureTest, HidingTwiceShowsAgain) {
    const int s1 = AddSheet("S1");
    SetSizes(s1, "ColumnWidths", {0, 0, 120});
    SetSizes(s1, "RowHeights", {0, 40});
    // The arguments are first row, row count, first column and column count. Hiding negates a
    // size, so the original is kept for showing it again; the 0 of column 1 has no sign to change.
    ASSERT_TRUE(archive.HideShowSheetElements(s1, 1, 1, 1, 2));
    EXPECT_EQ(Sizes(s1, "ColumnWidths"), (std::vector<int>{0, 0, -120}));
    EXPECT_EQ(Sizes(s1, "RowHeights"), (std::vector<int>{0, -40}));
    ASSERT_TRUE(archive.HideShowSheetElements(s1, 0, 0, 2, 1));
    EXPECT_EQ(Sizes(s1, "ColumnWidths"), (std::vector<int>{0, 0, 120}));
    // A sheet id that is not found counts as success, while two zero counts do not.
    EXPECT_TRUE(archive.HideShowSheetElements(77, 1, 1, 1, 1));
    EXPECT_FALSE(archive.HideShowSheetElements(s1, 1, 0, 1, 0));
}

TEST_F(SheetStructureTest, StoredSizesReadWriteAndReset) {
    const int s1 = AddSheet("S1");
    SetSizes(s1, "ColumnWidths", {0, 100, -80, 0});
    clsCInts sizes;
    // Reading replaces each 0 with the default 55, index 0 included. The negative width of a
    // hidden column comes back unchanged.
    EXPECT_EQ(archive.GetSheetColRowDims(s1, sizes, true, 55), 4);
    EXPECT_EQ(Values(sizes), (std::vector<int>{55, 100, -80, 55}));
    EXPECT_EQ(archive.GetSheetColRowDims(s1, sizes, false, 55), 0);
    EXPECT_EQ(archive.GetSheetColRowDims(-1, sizes, true, 55), 0);
    EXPECT_EQ(archive.GetSheetColRowDims(77, sizes, true, 55), 0);

    sizes.Clear({.deleteItems = true});
    for (int size : {0, 110, 90})
        sizes.AddValue(size, 1);
    // With the last argument true, a hidden column keeps its negative width; with false, 90
    // replaces -80. The fourth entry has no counterpart in the list and is left alone.
    archive.SetSheetColRowDims(s1, sizes, true, true);
    EXPECT_EQ(Sizes(s1, "ColumnWidths"), (std::vector<int>{0, 110, -80, 0}));
    archive.SetSheetColRowDims(s1, sizes, true, false);
    EXPECT_EQ(Sizes(s1, "ColumnWidths"), (std::vector<int>{0, 110, 90, 0}));

    // The reset reaches each stored entry, including index 0, and would overwrite hidden sizes
    // too.
    archive.DefaultSheetColRowDim(s1, true, 60);
    EXPECT_EQ(Sizes(s1, "ColumnWidths"), (std::vector<int>{60, 60, 60, 60}));
}

TEST_F(SheetStructureTest, FillSheetAddsEachMissingAddressOnce) {
    const int s1 = AddSheet("S1");
    EXPECT_EQ(archive.FillSheet(s1, 3, 2), 6);
    EXPECT_EQ(archive.FillSheet(s1, 3, 2), 0);
    EXPECT_EQ(LiveCells(), 6);
    EXPECT_EQ(Sizes(s1, "RowHeights").size(), 4u);
    EXPECT_EQ(Sizes(s1, "ColumnWidths").size(), 3u);
    // An existing cell further out widens the grid.
    AddCell(s1, 1, 4, "", "far");
    // The cell in column 4 and the existing three rows make a grid of 3 by 4. Seven of its twelve
    // addresses are taken, so five are added although only 1 by 1 was asked for.
    EXPECT_EQ(archive.FillSheet(s1, 1, 1), 5);
    EXPECT_EQ(CellAt(s1, 3, 3) >= 0 && CellAt(s1, 3, 4) >= 0, true);
    // A grid beyond the limits is refused whole.
    EXPECT_EQ(archive.FillSheet(s1, clsArchivio::kSheetMaxRow, clsArchivio::kSheetMaxColumn), -1);
    EXPECT_EQ(LiveCells(), 12);
}
