/*
 * Tests the recomputation of sheets and the flags built from a style. The first group adds cells
 * with a formula, a value and sometimes an old error, runs ComputeSheets, and reads the fields
 * back. Cell values become variables such as $S1.B1, through which formulas reach each other, and
 * further passes run until the values settle. The order in which cells are added matters, since a
 * formula that comes before the cell it needs settles only in a later pass.
 */
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "table/Clsrowset.h"
#include "tests/support/Sheets.h"

#include <gtest/gtest.h>

using quilbase::clsString;

namespace {

class ComputeSheetsTest : public testsupport::SheetArchive {};

} // namespace

TEST_F(ComputeSheetsTest, ACellUsedBeforeItIsComputedSettlesInTheNextPass) {
    const int s1 = AddSheet("S1");
    // Row 1, column 1 is A1. It comes before B1, which it needs, so it reaches 21 * 2 = 42 only
    // after B1 has been computed.
    AddCell(s1, 1, 1, "$S1.B1*2", "");
    AddCell(s1, 1, 2, "20+1", "");
    // A cell without a formula takes part too: its value is kept, but its old error is cleared.
    AddCell(s1, 2, 1, "", "5", "old error");

    EXPECT_TRUE(archive.ComputeSheets());
    EXPECT_EQ(Field(s1, 1, 2, "Value"), "21");
    EXPECT_EQ(Field(s1, 1, 1, "Value"), "42");
    EXPECT_EQ(Field(s1, 2, 1, "Error"), "");
    // Every cell stays a variable of the session, markers or not.
    EXPECT_EQ(archive.Compute("$S1.A1+$S1.$A$2"), "47");
}

TEST_F(ComputeSheetsTest, FormulasReachCellsOfOtherSheets) {
    const int s1 = AddSheet("S1");
    const int s2 = AddSheet("Tot");
    AddCell(s1, 3, 2, "", "10");
    AddCell(s2, 1, 1, "$S1.B3*3", "");
    EXPECT_TRUE(archive.ComputeSheets());
    EXPECT_EQ(Field(s2, 1, 1, "Value"), "30");
}

TEST_F(ComputeSheetsTest, AChainListedBackwardsSettles) {
    // Each cell needs the one below it: one more pass per link.
    const int s1 = AddSheet("S1");
    AddCell(s1, 1, 1, "$S1.A2+1", "");
    AddCell(s1, 2, 1, "$S1.A3+1", "");
    AddCell(s1, 3, 1, "$S1.A4+1", "");
    AddCell(s1, 4, 1, "$S1.A5+1", "");
    // A5 gives 1 and each of the four links above adds 1, so A1 ends at 5.
    AddCell(s1, 5, 1, "1", "");
    EXPECT_TRUE(archive.ComputeSheets());
    EXPECT_EQ(Field(s1, 1, 1, "Value"), "5");
}

TEST_F(ComputeSheetsTest, AValueDifferingOnlyInLetterCaseIsNotWrittenBack) {
    const int s1 = AddSheet("S1");
    // Both formulas give ABC. The stored "abc" counts as equal and stays, while "abd" is a
    // different text and is replaced.
    AddCell(s1, 1, 1, "'ABC'", "abc");
    AddCell(s1, 1, 2, "'ABC'", "abd");
    EXPECT_TRUE(archive.ComputeSheets());
    EXPECT_EQ(Field(s1, 1, 1, "Value"), "abc");
    EXPECT_EQ(Field(s1, 1, 2, "Value"), "ABC");
}

TEST_F(ComputeSheetsTest, RecordsOutsideTheGridTakeNoPart) {
    const int s1 = AddSheet("S1");
    // Row 0 is outside the grid, so the formula is not computed, the error is not cleared and
    // $S1.A0 has no value.
    AddCell(s1, 0, 1, "1+1", "", "kept");
    AddCell(s1, 1, 1, "", "plain", "gone");
    EXPECT_TRUE(archive.ComputeSheets());
    EXPECT_EQ(Field(s1, 0, 1, "Value"), "");
    EXPECT_EQ(Field(s1, 0, 1, "Error"), "kept");
    EXPECT_EQ(Field(s1, 1, 1, "Error"), "");
    EXPECT_EQ(archive.Compute("$S1.A0"), "");
}

TEST_F(ComputeSheetsTest, ACellOfNoSheetIsNamedByItsAddress) {
    // No sheet has the id 99, so the variable gets no sheet prefix and is plain C1, giving 7 * 2 =
    // 14.
    AddCell(99, 1, 3, "", "7");
    EXPECT_TRUE(archive.ComputeSheets());
    EXPECT_EQ(archive.Compute("C1*2"), "14");
}

TEST_F(ComputeSheetsTest, CyclesStopWithFailure) {
    const int s1 = AddSheet("S1");
    // A1 needs itself, while A2 and B2 need each other; neither cycle can settle, so the passes
    // must end with false.
    AddCell(s1, 1, 1, "$S1.A1+1", "0");
    AddCell(s1, 2, 1, "$S1.B2+1", "");
    AddCell(s1, 2, 2, "$S1.A2+1", "");
    AddCell(s1, 3, 1, "4", "");
    EXPECT_FALSE(archive.ComputeSheets());
    // The cells outside the cycle still settled and were written.
    EXPECT_EQ(Field(s1, 3, 1, "Value"), "4");
    // Cells of a cycle are written as well. The number A1 reaches is left open here; it just may
    // not be the starting 0.
    EXPECT_NE(Field(s1, 1, 1, "Value"), "0");
}

TEST_F(ComputeSheetsTest, NoSessionComputesNothing) {
    const int s1 = AddSheet("S1");
    AddCell(s1, 1, 1, "1+1", "");
    // Selecting a session that does not exist leaves none current, so the formula is not computed
    // and its value stays empty.
    archive.SetUserId(99);
    EXPECT_FALSE(archive.ComputeSheets());
    ASSERT_TRUE(archive.SetUserId(1));
    EXPECT_EQ(Field(s1, 1, 1, "Value"), "");
}

TEST_F(ComputeSheetsTest, StyleFlags) {
    // Any non-zero number switches a flag on, as Italic 5 shows. Align adds a flag for 1, 2 and 3,
    // and nothing for values outside that range.
    struct Case {
        int bold, italic, underline, strike, align, flags;
    } cases[] = {
        {0, 0, 0, 0, 0, 0},       {1, 0, 0, 0, 0, 0x10000},
        {0, 5, 0, 0, 0, 0x20000}, {0, 0, 1, 0, 0, 0x40000},
        {0, 0, 0, 1, 0, 0x2},     {0, 0, 0, 0, 1, 0x400},
        {0, 0, 0, 0, 2, 0x800},   {1, 1, 1, 1, 3, 0x10000 | 0x20000 | 0x40000 | 0x2 | 0x1000},
        {0, 0, 0, 0, 4, 0},       {0, 0, 0, 0, -1, 0},
    };
    for (const Case& c : cases) {
        const int row = styles->NewRow(false);
        styles->SetIntFieldByName("Bold", c.bold, row);
        styles->SetIntFieldByName("Italic", c.italic, row);
        styles->SetIntFieldByName("Underline", c.underline, row);
        styles->SetIntFieldByName("Strikethrough", c.strike, row);
        styles->SetIntFieldByName("Align", c.align, row);
        // The flags are looked up by style id, not by row number, so the id given to the new row
        // is read back.
        const int id = styles->GetIntFieldByName("idStyle", row);
        EXPECT_EQ(archive.GetSheetFontStyles(id), c.flags) << "style " << id;
    }
    // Ids below 1 read the first style; a missing style reads nothing.
    EXPECT_EQ(archive.GetSheetFontStyles(0), 0);
    EXPECT_EQ(archive.GetSheetFontStyles(1000), 0);
    EXPECT_EQ(archive.SqlGetSheetFontStyles(-1), 0);
}
