/*
 * Tests how separated text and XML facts are imported into sheet cells. The text tests pass a list
 * of lines, a start address, a separator and a quote character to MergeSheetFromCSV, then read the
 * cells back by row and column. The XML tests first store an expression in the Reference field of
 * some cells, because SheetImportXML turns the document's facts into variables and puts the
 * results of those expressions into the cells' values. Counting the live cells shows whether an
 * import added more or fewer than it should.
 */
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "table/Clsrowset.h"
#include "tests/support/Sheets.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

using quilbase::clsCStrings;
using quilbase::clsString;
using zorvan::clsArchivio;

namespace {

class SheetImportTest : public testsupport::SheetArchive {};

// The position of a text in the list decides its row: with a start row of 2, the second text lands
// in row 3.
clsCStrings Lines(std::initializer_list<const char*> texts) {
    clsCStrings lines;
    for (const char* text : texts)
        lines.AddValue(clsString(text), 1);
    return lines;
}

} // namespace

TEST_F(SheetImportTest, SeparatedTextLandsInTheCellsFromTheGivenAddress) {
    const int s1 = AddSheet("S1");
    // The start address already holds a cell with a formula and a value, so the import has to
    // reuse that cell and clear its formula.
    const int existing = AddCell(s1, 2, 3, "=9", "old");
    AddCell(s1, 5, 5, "", "untouched");
    // The fields spread right and down from row 2, column 3: "a" and "b" fill row 2, an empty
    // field and "=1+1" fill row 3. A text starting with "=" goes to Formula and leaves Value
    // empty.
    ASSERT_TRUE(archive.MergeSheetFromCSV(s1, 2, 3, Lines({"a;b", ";=1+1"}), ';', 0));
    EXPECT_EQ(CellAt(s1, 2, 3), existing);
    EXPECT_EQ(Field(s1, 2, 3, "Value"), "a");
    EXPECT_EQ(Field(s1, 2, 3, "Formula"), "");
    EXPECT_EQ(Field(s1, 2, 4, "Value"), "b");
    EXPECT_EQ(Field(s1, 3, 3, "Value"), "");
    EXPECT_EQ(Field(s1, 3, 3, "Formula"), "");
    EXPECT_EQ(Field(s1, 3, 4, "Formula"), "=1+1");
    EXPECT_EQ(Field(s1, 3, 4, "Value"), "");
    EXPECT_EQ(Field(s1, 5, 5, "Value"), "untouched");
    // Two cells were there before and three are new. The empty field before the separator counts
    // as one of them, at row 3, column 3.
    EXPECT_EQ(LiveCells(), 5);
}

TEST_F(SheetImportTest, QuotesDoNotProtectSeparators) {
    const int s1 = AddSheet("S1");
    // The separator inside the quotes still splits, so the line yields three fields, and x and y
    // each lose the one quote mark left on them. With ' as the quote character, double quotes are
    // ordinary text and stay as they are.
    ASSERT_TRUE(archive.MergeSheetFromCSV(s1, 1, 1, Lines({"'x;y';\"it\"\"s\""}), ';', '\''));
    EXPECT_EQ(Field(s1, 1, 1, "Value"), "x");
    EXPECT_EQ(Field(s1, 1, 2, "Value"), "y");
    EXPECT_EQ(Field(s1, 1, 3, "Value"), "\"it\"\"s\"");
    // A quote character of 0 accepts both kinds of mark: the outer pair goes, and the doubled mark
    // inside becomes one.
    ASSERT_TRUE(archive.MergeSheetFromCSV(s1, 2, 1, Lines({"\"it\"\"s\";'a'"}), ';', 0));
    EXPECT_EQ(Field(s1, 2, 1, "Value"), "it\"s");
    EXPECT_EQ(Field(s1, 2, 2, "Value"), "a");
}

TEST_F(SheetImportTest, TrailingSeparatorsAndEmptyLinesAddNoCells) {
    const int s1 = AddSheet("S1");
    // The empty line adds no cell but still uses up row 2, so "c" lands in row 3.
    ASSERT_TRUE(archive.MergeSheetFromCSV(s1, 1, 1, Lines({"a;", "", "c"}), ';', 0));
    EXPECT_EQ(LiveCells(), 2);
    EXPECT_EQ(Field(s1, 1, 1, "Value"), "a");
    EXPECT_EQ(Field(s1, 3, 1, "Value"), "c");
}

TEST_F(SheetImportTest, NothingIsWrittenOutsideTheGrid) {
    const int s1 = AddSheet("S1");
    // Row 0, column 0 and a negative sheet id are skipped without an error: the merge returns true
    // and writes nothing.
    EXPECT_TRUE(archive.MergeSheetFromCSV(s1, 0, 1, Lines({"a"}), ';', 0));
    EXPECT_TRUE(archive.MergeSheetFromCSV(s1, 1, 0, Lines({"a"}), ';', 0));
    EXPECT_TRUE(archive.MergeSheetFromCSV(-1, 1, 1, Lines({"a"}), ';', 0));
    // "a" takes the last row and "b" would fall one row past it, so "b" is dropped and one cell
    // remains.
    EXPECT_TRUE(
        archive.MergeSheetFromCSV(s1, clsArchivio::kSheetMaxRow, 1, Lines({"a", "b"}), ';', 0));
    EXPECT_EQ(LiveCells(), 1);
    // Without a session nothing can be written: the merge says so.
    archive.SetUserId(99);
    EXPECT_FALSE(archive.MergeSheetFromCSV(s1, 1, 1, Lines({"a"}), ';', 0));
    EXPECT_FALSE(archive.SheetImportXML("<a/>"));
    ASSERT_TRUE(archive.SetUserId(1));
    EXPECT_EQ(LiveCells(), 1);
}

TEST_F(SheetImportTest, FactsOfAnXmlDocumentFillTheReferencesOfEverySheet) {
    const int s1 = AddSheet("S1");
    const int s2 = AddSheet("S2");
    const int a = AddCell(s1, 1, 1, "", "");
    // A fact is named by its element and its contextRef, joined by a colon. With 100 for Ricavi in
    // context c1, this cell becomes 200.
    cells->SetTextFieldByName("Reference", "FV('Ricavi:c1')*2", a);
    const int b = AddCell(s2, 4, 2, "", "old");
    cells->SetTextFieldByName("Reference", "FV('Costi:c2')", b);
    // The document has no Utile fact, so the old value is replaced by an empty text instead of
    // being kept.
    const int missing = AddCell(s2, 5, 2, "", "old");
    cells->SetTextFieldByName("Reference", "FV('Utile:c1')", missing);
    // Without a Reference the cell takes no part in the import and keeps its value.
    AddCell(s2, 6, 2, "", "plain");

    // A name given twice holds its last text.
    ASSERT_TRUE(archive.SheetImportXML("<xbrl><Costi contextRef=\"c2\">39</Costi><Ricavi "
                                       "contextRef=\"c1\">100</Ricavi><Costi "
                                       "contextRef=\"c2\">40</Costi></xbrl>"));
    EXPECT_EQ(archive.Compute("FV('Ricavi:c1')"), "100");
    EXPECT_EQ(Field(s1, 1, 1, "Value"), "200");
    EXPECT_EQ(Field(s2, 4, 2, "Value"), "40");
    EXPECT_EQ(Field(s2, 5, 2, "Value"), "");
    EXPECT_EQ(Field(s2, 6, 2, "Value"), "plain");
}

// Cut at every tag's edge and at random points, a document is refused with
// the line where it ends; no variable is defined and no cell recomputed.
TEST_F(SheetImportTest, ADocumentCutShortChangesNothing) {
    const int s1 = AddSheet("S1");
    const int cell = AddCell(s1, 1, 1, "", "old");
    cells->SetTextFieldByName("Reference", "FV('Ricavi:c1') & '|' & FV('Costi:c1')", cell);
    const std::string text = "<?xml version=\"1.0\"?>\n<!-- bilancio -->\n<xbrl>\n"
                             "  <Ricavi contextRef=\"c1\">100</Ricavi>\n"
                             "  <Costi contextRef=\"c1\">\"40\"</Costi>\n</xbrl>\n";
    // Every cut before the root's last ">".
    const std::size_t whole = text.rfind('>');
    std::vector<std::size_t> cuts;
    // Position 0 is itself a "<", so the empty document is among the cuts; the check at > 0 keeps
    // text[at - 1] inside the string.
    for (std::size_t at = 0; at <= whole; ++at)
        if (text[at] == '<' || (at > 0 && text[at - 1] == '>')) cuts.push_back(at);
    // The fixed seed repeats the same 40 extra cuts on each run, so a failure can be reproduced.
    std::mt19937 random(68);
    for (int i = 0; i < 40; ++i)
        cuts.push_back(std::uniform_int_distribution<std::size_t>(0, whole)(random));
    for (const std::size_t at : cuts) {
        const std::string piece = text.substr(0, at);
        SCOPED_TRACE(piece);
        const std::string ended = piece.substr(0, piece.find_last_not_of(" \n") + 1);
        const auto lines = 1 + std::count(ended.begin(), ended.end(), '\n');
        clsString refusal;
        EXPECT_FALSE(archive.SheetImportXML(clsString(std::string_view(piece)), &refusal));
        EXPECT_NE(refusal.ToStd().find("riga " + std::to_string(lines)), std::string::npos)
            << refusal.ToStd();
        EXPECT_EQ(archive.Compute("FV('Ricavi:c1')"), "");
        EXPECT_EQ(Field(s1, 1, 1, "Value"), "old");
    }
    // The uncut text is accepted, so the refusals above come from the cuts alone. The quote marks
    // around 40 are part of the fact and stay in the result.
    ASSERT_TRUE(archive.SheetImportXML(clsString(std::string_view(text))));
    EXPECT_EQ(Field(s1, 1, 1, "Value"), "100|\"40\"");
}
