/*
 * Checks SUM over plain values and over ranges of sheet cells, and FRCOUNT over the rows of a
 * table. Cells are rows of one table that point at a row of the sheet table by idSheet, so the
 * fixture makes the sheets first and hands their ids to the cells. Tests that need no cells do not
 * call AddSheets.
 */
#include "archive/Clsarchivio.h"
#include "table/Clsrowset.h"
#include "tests/support/Archives.h"
#include "tests/support/Archiveformulas.h"
#include "tests/support/Sheets.h"

#include <gtest/gtest.h>

using testsupport::AddTable;
using testsupport::AddValues;
using testsupport::FormulaCase;
using zorvan::clsRowSet;

namespace {

class FnsheetTest : public testsupport::ArchiveFormulaTest {
protected:
    // Sheets S1, S2 and one with an empty code; cells with their values.
    void AddSheets() {
        sheets = testsupport::SheetTable(archive, "ZSYST_SHEETS");
        cells = testsupport::SheetTable(archive, "ZSYST_CELLS");
        ASSERT_NE(sheets, nullptr);
        ASSERT_NE(cells, nullptr);
        const int s1 = AddSheet("S1");
        const int s2 = AddSheet("S2");
        const int blank = AddSheet("");
        // The values on S1 are powers of two, so a sum tells which cells went into it: A1:B2 gives
        // 1+2+4+8 = 15, and A1:A3 gives 1+4+16 = 21. Columns count from 1, which makes AA 27 and
        // AB 28.
        AddCell(s1, 1, 1, "1");
        AddCell(s1, 1, 2, "2");
        AddCell(s1, 2, 1, "4");
        AddCell(s1, 2, 2, "8");
        AddCell(s1, 3, 1, "16");
        // A decimal comma reads like a point: 1.5 + 2.25 gives the 3.75 expected of A1:B1, while
        // A1:A1 takes just the first of the two cells.
        AddCell(s2, 1, 1, "1,5");
        AddCell(s2, 1, 1, "2.25");
        AddCell(0, 1, 1, "100");
        AddCell(blank, 0, 0, "1000");
        AddCell(s1, 1, 27, "");
        AddCell(s1, 1, 28, "32");
    }

    int AddSheet(const char* code) {
        const int row = sheets->NewRow(false);
        sheets->SetTextFieldByName("Code", code, row);
        // Nothing here sets idSheet, so this is the id the row got when it was made, not its
        // index.
        return sheets->GetIntFieldByName("idSheet", row);
    }

    void AddCell(int sheet, int row, int column, const char* value) {
        const int at = cells->NewRow(false);
        cells->SetIntFieldByName("idSheet", sheet, at);
        cells->SetIntFieldByName("Row", row, at);
        cells->SetIntFieldByName("Column", column, at);
        cells->SetTextFieldByName("Value", value, at);
    }

    clsRowSet* sheets = nullptr;
    clsRowSet* cells = nullptr;
};

} // namespace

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
    // AddSheets is not called, so the range finds no cell and adds nothing to the 2.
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
    // T is the one table added; a row set left in the archive by a formula, also by one that
    // failed, would raise this count.
    EXPECT_EQ(archive.GetRowSetCount(), 19 + 1); // with the system tables
}
