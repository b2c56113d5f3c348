/*
 * Checks SUM over plain values and over cell ranges of stored sheets, and FRCOUNT over a table. A
 * range names a sheet by its Code, which leads to an idSheet, and the cells are then picked by
 * that id, row and column. Tests that need sheets call AddSheets first, and the others run on an
 * archive without those tables.
 */
#include "archive/Clsarchivio.h"
#include "table/Clsrowset.h"
#include "tests/support/Archives.h"
#include "tests/support/Formulas.h"

#include <gtest/gtest.h>

using testsupport::AddTable;
using testsupport::AddValues;
using testsupport::FormulaCase;
using zorvan::clsRowSet;

namespace {

class FnsheetTest : public testsupport::FormulaTest {
protected:
    // The values on sheet 1 are powers of two, so a sum tells exactly which cells were added:
    // A1:B2 gives 1+2+4+8 = 15, and A1:A3 gives 1+4+16 = 21. A failed ASSERT leaves only this
    // helper, not the test that called it.
    void AddSheets() {
        clsRowSet* sheets = AddTable(archive, "ZSYST_SHEETS", "idSheet,Code", "LT");
        ASSERT_NE(sheets, nullptr);
        AddValues(*sheets, {"1", "S1"});
        AddValues(*sheets, {"2", "S2"});
        AddValues(*sheets, {"3", ""});
        clsRowSet* cells = AddTable(archive, "ZSYST_CELLS", "idSheet,Row,Column,Value", "LLLT");
        ASSERT_NE(cells, nullptr);
        AddValues(*cells, {"1", "1", "1", "1"});
        AddValues(*cells, {"1", "1", "2", "2"});
        AddValues(*cells, {"1", "2", "1", "4"});
        AddValues(*cells, {"1", "2", "2", "8"});
        AddValues(*cells, {"1", "3", "1", "16"});
        // The comma is read as a decimal mark, so this cell and the next one, at the same place,
        // add up to 3.75. The range A1:A1 counts only this first one.
        AddValues(*cells, {"2", "1", "1", "1,5"});
        AddValues(*cells, {"2", "1", "1", "2.25"});
        AddValues(*cells, {"0", "1", "1", "100"});
        AddValues(*cells, {"3", "0", "0", "1000"});
        // Columns count on after Z, so 27 is AA and 28 is AB.
        AddValues(*cells, {"1", "1", "27", ""});
        AddValues(*cells, {"1", "1", "28", "32"});
    }
};

} // namespace

// An argument without a numeric value adds 0 and does not fail the sum.
TEST_F(FnsheetTest, SumOfValues) {
    const FormulaCase cases[] = {
        {"SUM(1, 2, '3')", "6", 0},
        {"SUM(FT('T', 'x'), 5)", "5", 0},
        {"SUM()", "", 6},
        {"SUM('abc', 1.5)", "1.5", 0},
    };
    CHECK_FORMULAS(cases);
}

TEST_F(FnsheetTest, SumOfCellRanges) {
    AddSheets();
    const FormulaCase cases[] = {
        {"SUM($S1.A1:B2)", "15", 0},
        {"SUM($S1.A1:A3, 1)", "22", 0},
        {"SUM(S1.B2:A1)", "0", 0},
        // Two cells at one place both add.
        {"SUM($S2.A1:B1)", "3.75", 0},
        {"SUM($S2.A1:A1)", "1.5", 0},
        // A missing sheet reads as sheet 0: kept as the sheets expect.
        {"SUM($Nope.A1:A1)", "100", 0},
        // Without a sheet part: the cell at row 0, column 0 of the sheet
        // whose Code is empty.
        {"SUM(A1:B2)", "1000", 0},
        // An empty Value counts as found and adds 0.
        {"SUM($S1.AA1:AB1)", "32", 0},
    };
    CHECK_FORMULAS(cases);
}

TEST_F(FnsheetTest, SumWithoutTheCellTable) {
    // AddSheets was not called, so the range adds nothing and only the 2 is left.
    EXPECT_EQ(Compute("SUM($S1.A1:B2, 2)"), "2");
}

TEST_F(FnsheetTest, RowCount) {
    clsRowSet* t = AddTable(archive, "T", "x", "L");
    ASSERT_NE(t, nullptr);
    AddValues(*t, {"1"});
    AddValues(*t, {"2"});
    AddValues(*t, {"3"});
    const FormulaCase cases[] = {
        {"FRCOUNT('T', '')", "3", 0},
        {"FRCOUNT('T', 'x>1')", "2", 0},
        {"FRCOUNT('T', 'x>5')", "0", 0},
        {"FRCOUNT('Missing', '')", "", 8},
        {"FRCOUNT('T')", "", 8},
        {"FRADD(1, 2, 3)", "1", 0},
        {"FRZERO()", "", 6},
    };
    CHECK_FORMULAS(cases);
    // The filtered counts must leave no row set of their own behind in the archive.
    EXPECT_EQ(archive.GetRowSetCount(), 1);
}
