/*
 * Checks how clipboard text becomes workbook cells by pasting it and reading back the file that
 * results. A paste takes the clipboard's text, puts it into the sheet from a range's top-left cell
 * and writes a new workbook to the temporary folder; setting Visible to true then hands the latest
 * one not yet opened to the opener. Cells and formats add up in the sheet within one test, so
 * later expectations include earlier pastes. Two table tests call the number and address readers
 * directly, without a workbook.
 */
#include "platform/ole/Spreadsheet.h"

#include "platform/ole/Comobj.h"
#include "platform/vcl/gui/Clipbrd.h"
#include "tests/ole/Spreadsheetfixture.h"
#include "tests/support/Workbookcells.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

using oletest::SpreadsheetTest;

using Cells = testsupport::WorkbookCells;
using testsupport::NumberCell;
using testsupport::TextCell;
using testsupport::TextGrid;
using testsupport::WorkbookCellsOf;

class Paste : public SpreadsheetTest {
protected:
    // Pastes text from the range first..last and shows the application; the
    // file handed to the opener.
    std::string PasteAndShow(const char* text, const char* first = "A1", const char* last = "A1") {
        // The order matters: PasteSpecial reads the clipboard, and Visible hands over the workbook
        // the paste has written.
        Clipboard()->SetAsText(text);
        RangeOf(first, last).Exec(Function("PasteSpecial"));
        app.Exec(PropertySet("Visible") << true);
        return opener.Next();
    }
};

TEST_F(Paste, TheTextGoesIntoCellsFromTheRangesTopLeftCell) {
    const std::string file = PasteAndShow("a\tb\nc\td\ne\tf\n", "A1", "B3");
    EXPECT_EQ(file.rfind(Temp(), 0), 0u) << file;
    EXPECT_TRUE(file.ends_with(".xlsx")) << file;
    EXPECT_EQ(WorkbookCellsOf(file), TextGrid({{"a", "b"}, {"c", "d"}, {"e", "f"}}));
    // The top-left cell of the two, whichever comes first; lines of CR LF
    // lose their CR; a last line without LF counts.
    EXPECT_EQ(WorkbookCellsOf(PasteAndShow("x\r\ny\tz", "D4", "C2")),
              TextGrid({{"a", "b"}, {"c", "d", "x"}, {"e", "f", "y", "z"}}));
    // The clipboard keeps what was pasted.
    EXPECT_EQ(Clipboard()->AsText().Str(), "x\r\ny\tz");
}

// An empty piece clears its cell; later pastes keep what earlier ones left.
TEST_F(Paste, EmptyPiecesClearTheirCells) {
    PasteAndShow("a\tb\tc\nd\te\tf\n");
    // The two empty pieces clear A1 and B1, and C goes to C1. The second line is a single empty
    // piece, so it clears A2 alone and e and f stay.
    EXPECT_EQ(WorkbookCellsOf(PasteAndShow("\t\tC\n\n", "A1", "A1")),
              TextGrid({{"", "", "C"}, {"", "e", "f"}}));
}

// A number here is an optional minus and digits, with at most one point that has digits on both
// sides. So 007 turns into 7, while 1. and .5, a comma, a plus sign or an exponent stay text.
TEST_F(Paste, PlainDecimalNumbersAreWrittenAsNumbers) {
    const std::string text = "1.5\t-2\t0.25\t007\t-0.5\n"
                             "1.\t.5\t1,5\t+1\t1e3\n"
                             "12345678901234567\t123456789012345\t1.2.3\t- 1\t12a\n";
    EXPECT_EQ(WorkbookCellsOf(PasteAndShow(text.c_str())),
              (Cells{{"A1", NumberCell("1.5")},
                     {"B1", NumberCell("-2")},
                     {"C1", NumberCell("0.25")},
                     {"D1", NumberCell("7")},
                     {"E1", NumberCell("-0.5")},
                     {"A2", TextCell("1.")},
                     {"B2", TextCell(".5")},
                     {"C2", TextCell("1,5")},
                     {"D2", TextCell("+1")},
                     {"E2", TextCell("1e3")},
                     // More digits than a number holds: kept whole as text.
                     {"A3", TextCell("12345678901234567")},
                     {"B3", NumberCell("123456789012345")},
                     {"C3", TextCell("1.2.3")},
                     {"D3", TextCell("- 1")},
                     {"E3", TextCell("12a")}}));
}

// The text format keeps a number-like text a text in its cells only; a later
// format lies over an earlier one.
TEST_F(Paste, TheTextFormatKeepsTextsThatReadAsNumbers) {
    const auto format = [&](const char* first, const char* last, const char* put) {
        RangeOf(first, last).Exec(PropertySet("NumberFormat") << put);
    };
    const auto formatOf = [&](const char* cell) {
        return RangeOf(cell, cell).Exec(PropertyGet("NumberFormat")).AsText().ToAnsi().Str();
    };
    EXPECT_EQ(formatOf("A1"), "General");
    format("C2", "B1", "@"); // the cells span B1:C2, whichever comes first
    EXPECT_EQ(formatOf("B1"), "@");
    EXPECT_EQ(formatOf("C2"), "@");
    EXPECT_EQ(formatOf("D2"), "General");
    EXPECT_EQ(formatOf("B3"), "General");
    // Each row repeats one number over columns A to D, so the format of a cell alone decides
    // whether it arrives as a number or as text.
    const char* text = "007\t007\t007\t007\n"
                       "1.5\t1.5\t1.5\t1.5\n"
                       "-2\t-2\t-2\t-2\n";
    EXPECT_EQ(WorkbookCellsOf(PasteAndShow(text)), (Cells{{"A1", NumberCell("7")},
                                                          {"B1", TextCell("007")},
                                                          {"C1", TextCell("007")},
                                                          {"D1", NumberCell("7")},
                                                          {"A2", NumberCell("1.5")},
                                                          {"B2", TextCell("1.5")},
                                                          {"C2", TextCell("1.5")},
                                                          {"D2", NumberCell("1.5")},
                                                          {"A3", NumberCell("-2")},
                                                          {"B3", NumberCell("-2")},
                                                          {"C3", NumberCell("-2")},
                                                          {"D3", NumberCell("-2")}}));

    // Another format over part of it, then the text format again over all.
    format("C1", "C3", "0.00");
    EXPECT_EQ(formatOf("C1"), "0.00");
    EXPECT_EQ(formatOf("B1"), "@");
    Cells cells = WorkbookCellsOf(PasteAndShow(text));
    EXPECT_EQ(cells["B1"], TextCell("007"));
    // C1 lies under 0.00 now, which replaced the text format, so 007 is read as the number 7
    // again.
    EXPECT_EQ(cells["C1"], NumberCell("7"));
    format("A1", "D3", "@");
    cells = WorkbookCellsOf(PasteAndShow(text));
    EXPECT_EQ(cells["A3"], TextCell("-2"));
    EXPECT_EQ(cells["C1"], TextCell("007"));
    EXPECT_EQ(formatOf("C2"), "@");
}

// The limit is 15 significant digits: 1.23456789012345 has 15 and is a number, while one more
// digit makes 16 and is refused. The value with three zeros at either end still counts 15.
TEST(PlainNumbers, SignificantDigitsDecide) {
    struct Case {
        const char* text;
        bool number;
        double value;
    };
    const Case cases[] = {
        {"0", true, 0},
        {"-0.000000000000000000001", true, -1e-21},
        // Leading and trailing zeros are no significant digits.
        {"000123456789012345000", true, 123456789012345000.0},
        {"1.23456789012345", true, 1.23456789012345},
        {"1.234567890123456", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"--1", false, 0},
        {" 1", false, 0},
        {"1 ", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Compared only for accepted texts; what a refused one leaves here is not checked.
        double value = -99;
        EXPECT_EQ(ReadPlainNumber(c.text, value), c.number);
        if (c.number) {
            EXPECT_DOUBLE_EQ(value, c.value);
        }
    }
}

// Cells are read back as UTF-8: 0x80 becomes E2 82 AC and 0xE9 becomes C3 A9. The signs <, & and >
// are markup in the XML of an xlsx file, yet have to come back as plain text.
TEST_F(Paste, Windows1252TextArrivesAsItsCharacters) {
    EXPECT_EQ(WorkbookCellsOf(PasteAndShow("\x80 caf\xE9\t<&>\"")),
              (Cells{{"A1", TextCell("\xE2\x82\xAC caf\xC3\xA9")}, {"B1", TextCell("<&>\"")}}));
}

// Each paste made visible is opened once; a paste not yet shown is replaced
// by the next one.
TEST_F(Paste, TheOpenerGetsTheLastPasteOnceWhenMadeVisible) {
    const Variant range = RangeOf("A1", "A1");
    const auto paste = [&](const char* text) {
        Clipboard()->SetAsText(text);
        range.Exec(Function("PasteSpecial"));
    };
    const auto show = [&](bool visible) { app.Exec(PropertySet("Visible") << visible); };
    show(true);
    EXPECT_TRUE(opener.Drain().empty());
    paste("one");
    show(true);
    const std::string first = opener.Next();
    show(true);
    EXPECT_TRUE(opener.Drain().empty());
    paste("two");
    paste("three");
    // Hiding opens nothing and does not lose the waiting paste, which the next show(true) hands
    // over.
    show(false);
    EXPECT_TRUE(opener.Drain().empty());
    show(true);
    const std::string last = opener.Next();
    EXPECT_TRUE(opener.Drain().empty());
    EXPECT_NE(first, last);
    EXPECT_EQ(WorkbookCellsOf(first), (Cells{{"A1", TextCell("one")}}));
    EXPECT_EQ(WorkbookCellsOf(last), (Cells{{"A1", TextCell("three")}}));
    // All three pastes wrote a file, also "two", which was replaced before it was shown.
    EXPECT_EQ(Written().size(), 3u);
    EXPECT_TRUE(app.Exec(PropertyGet("Visible")).AsBool());
}

TEST_F(Paste, TheOpenedFileIsNeverTouched) {
    const std::string before = testsupport::ReadWholeFile(Book());
    // Kept along with the bytes, since rewriting the same content would change only the time.
    const auto time = std::filesystem::last_write_time(Book());
    PasteAndShow("a\tb\n");
    PasteAndShow("c\n", "B2", "B2");
    EXPECT_EQ(testsupport::ReadWholeFile(Book()), before);
    EXPECT_EQ(std::filesystem::last_write_time(Book()), time);
    EXPECT_EQ(Written().size(), 2u);
}

// A paste that cannot be written raises, writes nothing and leaves the sheet
// as it was.
TEST_F(Paste, APasteThatDoesNotFitChangesNothing) {
    // Leaves one written file and a filled A1, which the failing cases below must not change.
    PasteAndShow("kept");
    struct Case {
        const char* what;
        std::string text;
        const char* cell;
    };
    // Three cases go one step over a limit: XFD is the last column and 1048576 the last row, so
    // the second piece falls outside, and 32768 characters are one more than a cell holds.
    const Case cases[] = {
        {"no text", "", "A1"},
        {"past the last column", "a\tb", "XFD1"},
        {"past the last row", "a\nb", "A1048576"},
        {"a text longer than a cell", std::string(32768, 'x'), "B1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Clipboard()->SetAsText(c.text.c_str());
        const Variant range = RangeOf(c.cell, c.cell);
        EXPECT_THROW(range.Exec(Function("PasteSpecial")), EOleError);
        app.Exec(PropertySet("Visible") << true);
        EXPECT_TRUE(opener.Drain().empty());
        EXPECT_EQ(Written().size(), 1u);
    }
    // Had a failed case changed the sheet, this later workbook would show it: A1 cleared by the
    // empty text, or a stray cell.
    EXPECT_EQ(WorkbookCellsOf(PasteAndShow("new", "B1", "B1")),
              (Cells{{"A1", TextCell("kept")}, {"B1", TextCell("new")}}));
}

// The error names the workbook it tried and the system's reason apart.
TEST_F(Paste, AMissingTemporaryFolderFailsThePaste) {
    // The paste itself writes the file, so PasteSpecial raises, not the later change of Visible.
    std::filesystem::remove_all(Temp());
    Clipboard()->SetAsText("a");
    try {
        RangeOf("A1", "A1").Exec(Function("PasteSpecial"));
        ADD_FAILURE() << "the paste went through";
    } catch (const EWorkbookError& e) {
        EXPECT_EQ(e.Path().Str().rfind(Temp(), 0), 0u) << e.Path().Str();
        EXPECT_TRUE(e.Path().Str().ends_with(".xlsx")) << e.Path().Str();
        EXPECT_EQ(e.Reason().Str(), std::strerror(ENOENT));
        EXPECT_EQ(e.Message().Str(),
                  "The workbook " + e.Path().Str() + " cannot be written: " + e.Reason().Str());
    }
    app.Exec(PropertySet("Visible") << true);
    EXPECT_TRUE(opener.Drain().empty());
}

// Rows and columns count from 0. Letters are digits in base 26 with A as 1: AZ is 26 + 26 = 52, so
// column 51, and XFD is 24 * 676 + 6 * 26 + 4 = 16384, so column 16383.
TEST(CellAddresses, LettersThenARowWithinTheSheet) {
    struct Case {
        const char* address;
        bool cell;
        int row;
        int column;
    };
    // The last two addresses stand for numbers beyond an int; they must be refused, not wrap round
    // to a cell that exists.
    const Case cases[] = {
        {"A1", true, 0, 0},
        {"b3", true, 2, 1},
        {"Z9", true, 8, 25},
        {"AA10", true, 9, 26},
        {"AZ1", true, 0, 51},
        {"XFD1048576", true, 1048575, 16383},
        {"A01", true, 0, 0},
        {"B0", false, 0, 0},
        {"XFE1", false, 0, 0},
        {"A1048577", false, 0, 0},
        {"$A$1", false, 0, 0},
        {"A", false, 0, 0},
        {"1", false, 0, 0},
        {"A1 ", false, 0, 0},
        {"AAAAAAAAAAAAAAAAA1", false, 0, 0},
        {"A99999999999999999999", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        int row = -1;
        int column = -1;
        EXPECT_EQ(ReadCellAddress(c.address, row, column), c.cell);
        if (c.cell) {
            EXPECT_EQ(row, c.row);
            EXPECT_EQ(column, c.column);
        }
    }
}
