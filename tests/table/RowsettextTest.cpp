/*
 * Checks that a table's rows survive the trip to delimited text and back. The fixture fills one
 * table and leaves a second with the same columns empty; tests save the first with SaveToList or
 * SaveToTxt, hand the lines or the file to MergeFromList or MergeFromTxt, and compare the target's
 * rows as joined text. A merge answers the number of rows the table then holds, or -1 when the
 * file is cut or missing. Two tests feed hand-written lines instead, to pin how keys match rows
 * and how a wide grid becomes rows.
 */
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "table/Clsrowset.h"
#include "tests/support/Rowsets.h"
#include "tests/support/Tablehost.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using quilbase::clsCInts;
using quilbase::clsCStrings;
using quilbase::clsString;
using quilbase::clsStrings;
using testsupport::Define;
using testsupport::Lines;
using testsupport::RowsText;
using testsupport::Texts;
using zorvan::clsRowSet;
using zorvan::clsSqlRowSet;

namespace {

// The export fills a clsStrings but MergeFromList is given a clsCStrings, so the lines are carried
// over in order and a header stays first.
clsCStrings Copy(const clsStrings& lines) {
    clsCStrings out;
    for (int i = 0; i < lines.Count(); ++i)
        out.AddValue(lines.ValueAt(i), 1);
    return out;
}

// Usi(idUso L auto-increment, Nome T, Quota F) with ids 1..4 and a copy
// Copia of the same definition, empty.
class RowsetTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Define(usi, "Usi", "idUso,Nome,Quota", "LTF", 0, 0));
        ASSERT_TRUE(Define(copia, "Copia", "idUso,Nome,Quota", "LTF", 0, 0));
        // Quotes, quotes already doubled and a semicolon: the characters a delimited format could
        // take for its own syntax.
        const char* names[] = {"Cucina", "Box \"grande\"", "say \"\"hi\"\"", "a;b"};
        for (int i = 0; i < 4; ++i) {
            const int at = usi.NewRow(false);
            usi.SetTextField(1, names[i], at);
            usi.SetDoubleField(2, 0.5 * (i + 1), at);
        }
        host.Register("Usi", &usi);
        host.Register("Copia", &copia);
    }

    // Declared before the tables that take its address, so it is built first and destroyed last.
    testsupport::TableHost host;
    clsRowSet usi{&host, clsRowSet::kKindTable};
    clsRowSet copia{&host, clsRowSet::kKindTable};
};

TEST_F(RowsetTextTest, ExportWritesAHeaderAndTheLiveUnmarkedRows) {
    // Deleting leaves the row in its slot, so GetRow(2) below is still the row with id 3.
    usi.DeleteRow(1, false);
    usi.GetRow(2)->SetMarked();
    clsStrings lines;
    EXPECT_TRUE(usi.SaveToList(lines, false, 0, "§", false, clsCInts(), true));
    EXPECT_EQ(Texts(lines), (std::vector<std::string>{"\"idUso\"\t\"Nome\"\t\"Quota\"",
                                                      "1\t\"Cucina\"\t0.5", "4\t\"a;b\"\t2"}));
    // The list is refilled, not added to: the header and tabs of the first save are gone.
    EXPECT_TRUE(usi.SaveToList(lines, true, 1, "§", false, clsCInts(), false));
    EXPECT_EQ(Texts(lines), (std::vector<std::string>{"1;\"Cucina\";0.5", "4;\"a;b\";2"}));
    // Listed rows come out in the list's order, and being listed does not bring back a deleted
    // row: slot 3 gives id 4, slot 1 is skipped, slot 0 gives id 1.
    clsCInts listed;
    listed.AddValue(3, 1);
    listed.AddValue(1, 1);
    listed.AddValue(0, 1);
    EXPECT_TRUE(usi.SaveToList(lines, false, 0, "§", true, listed, false));
    EXPECT_EQ(Texts(lines), (std::vector<std::string>{"4\t\"a;b\"\t2", "1\t\"Cucina\"\t0.5"}));
}

TEST_F(RowsetTextTest, ExportThenImportRoundTripsQuotesAndLineBreaks) {
    usi.SetTextField(1, "first\r\nsecond \"line\"", 0);
    usi.DeleteRow(2, false);
    clsStrings lines;
    ASSERT_TRUE(usi.SaveToList(lines, false, 0, "§", false, clsCInts(), true));
    // The line break inside the value becomes the § given, and each inner quote is doubled; of the
    // three quotes at the end, two are the value's and one closes it.
    EXPECT_EQ(lines.ValueAt(1).ToStd(), "1\t\"first§second \"\"line\"\"\"\t0.5");
    EXPECT_EQ(copia.MergeFromList(Copy(lines), "§", {.withHeader = true}), 3);
    EXPECT_EQ(RowsText(copia), "1|first\r\nsecond \"line\"|0.5;2|Box \"grande\"|1;4|a;b|2");
    // Imported keys raise the counter: the next row does not repeat one.
    EXPECT_EQ(copia.GetIntField(0, copia.NewRow(false)), 5);
}

// A file cut short: a cut at a line end leaves whole rows, which come in;
// any other cut is refused before a row changes, clearing first included.
TEST_F(RowsetTextTest, ACutFileBringsInOnlyWholeRowsOrNothing) {
    usi.SetTextField(1, "due\r\nrighe\tcon TAB", 1);
    testsupport::TempDir dir;
    const clsString path(dir.File("usi.txt").c_str());
    // Here breaks and tabs leave the quoted text as #13#10 and #9, so a row takes exactly one line
    // of the file.
    ASSERT_TRUE(usi.SaveToTxt(path, false, 0, "\n", false, clsCInts(), true));
    const std::string text = testsupport::ReadWholeFile(path.ToStd());
    const std::string header = "\"idUso\"\t\"Nome\"\t\"Quota\"\r\n";
    const std::string second = "2\t\"due\"#13#10\"righe\"#9\"con TAB\"\t1\r\n";
    // 16 is the length of the first row's line: 1, tab, "Cucina" with its quotes, tab, 0.5, CR and
    // LF make 1+1+8+1+3+2.
    ASSERT_EQ(text.substr(header.size() + 16, second.size()), second);
    const std::size_t rows2 = header.size() + 16 + second.size();

    const clsString cut(dir.File("cut.txt").c_str());
    // Each import gets a new table already holding one row. With clearFirst set, that row
    // surviving shows the refusal came before the clearing.
    const auto import = [&](std::size_t size, std::string& rows) {
        testsupport::WriteWholeFile(cut.ToStd(), text.substr(0, size));
        clsRowSet target(&host, clsRowSet::kKindTable);
        EXPECT_TRUE(Define(target, "Target", "idUso,Nome,Quota", "LTF", 0, 0));
        target.SetTextField(1, "Vecchia", target.NewRow(false));
        const int answer = target.MergeFromTxt(cut, "\n", {.withHeader = true, .clearFirst = true});
        rows = RowsText(target);
        return answer;
    };
    // The header alone is a complete file of no rows, so it clears the table and answers 0. The
    // cut inside a code ends after the "#1" of "#10".
    struct Case {
        const char* what;
        std::size_t size;
        int answer;
        std::string rows;
    } cases[] = {
        {"empty", 0, -1, "1|Vecchia|0"},
        {"inside the header", 5, -1, "1|Vecchia|0"},
        {"the header alone", header.size(), 0, ""},
        {"inside a code", header.size() + 16 + 12, -1, "1|Vecchia|0"},
        {"between CR and LF", rows2 - 1, -1, "1|Vecchia|0"},
        {"two whole rows", rows2, 2, "1|Cucina|0.5;2|due\r\nrighe\tcon TAB|1"},
        {"whole", text.size(), 4, RowsText(usi)},
    };
    for (const Case& c : cases) {
        std::string rows;
        EXPECT_EQ(import(c.size, rows), c.answer) << c.what;
        EXPECT_EQ(rows, c.rows) << c.what;
    }
    // Every cut point: whole rows or nothing.
    std::size_t lineEnds = 0;
    for (std::size_t size = 1; size <= text.size(); ++size) {
        const bool atLineEnd = text[size - 1] == '\n';
        // Breaks inside values are written as codes, so a line feed in the file ends the header or
        // a row and nothing else.
        lineEnds += atLineEnd ? 1 : 0;
        std::string rows;
        const int answer = import(size, rows);
        if (!atLineEnd) {
            EXPECT_EQ(answer, -1) << size;
            EXPECT_EQ(rows, "1|Vecchia|0") << size;
            continue;
        }
        const int whole = static_cast<int>(lineEnds) - 1;
        EXPECT_EQ(answer, whole) << size;
        std::string expected;
        for (int row = 0; row < whole; ++row) {
            if (row) expected += ";";
            expected += std::to_string(usi.GetIntField(0, row)) + "|" +
                        usi.GetTextField(1, row).ToStd() + "|" + usi.GetTextField(2, row).ToStd();
        }
        EXPECT_EQ(rows, expected) << size;
    }
}

TEST_F(RowsetTextTest, MergeUpdatesByTheAutoIncrementKeyOrAddsRows) {
    // Columns are matched by header name, so their order may differ and the unknown "Nessuno" is
    // dropped. Key 2 updates its row and leaves Quota alone, 0 and an empty key take the next ids
    // 5 and 6, the empty line is skipped, and 9 matches no row and is added with its own key.
    const clsCStrings lines = Lines(
        {"\"Nome\"\t\"idUso\"\t\"Nessuno\"", "Orto\t2\tx", "Nuovo\t0", "Vuoto\t", "", "Nove\t9"});
    // The answer counts the table's rows, not the lines: 4 held plus 3 added.
    EXPECT_EQ(usi.MergeFromList(lines, "§", {.withHeader = true}), 7);
    EXPECT_EQ(RowsText(usi), "1|Cucina|0.5;2|Orto|1;3|say \"\"hi\"\"|1.5;4|a;b|2;5|Nuovo|0;"
                             "6|Vuoto|0;9|Nove|0");
    EXPECT_EQ(usi.GetDefinition().GetAutoIncCounter(), 9);
    // Without a header the key is the auto-increment column itself.
    EXPECT_EQ(usi.MergeFromList(Lines({"9\tNono\t7"}), "§", {}), 7);
    EXPECT_EQ(usi.GetTextField(1, 6).ToStd(), "Nono");
}

TEST_F(RowsetTextTest, UnpivotMakesARowPerWideCell) {
    clsRowSet wide(&host, clsRowSet::kKindTable);
    ASSERT_TRUE(Define(wide, "Wide", "Mese,Codice,Tipo,Valore", "TLTL"));
    EXPECT_EQ(
        wide.MergeFromList(Lines({"X\tJan\tFeb", "7\t10\t20", "8\t30"}), "§", {.unpivot = true}),
        3);
    EXPECT_EQ(RowsText(wide), "Jan|7|X|10;Feb|7|X|20;Jan|8|X|30");
    clsRowSet narrow(&host, clsRowSet::kKindTable);
    // With three columns there is no place for the corner text, and the value goes to the third.
    ASSERT_TRUE(Define(narrow, "Narrow", "Mese,Codice,Valore", "TLL"));
    EXPECT_EQ(narrow.MergeFromList(Lines({"\tJan", "7\t10"}), "§", {.unpivot = true}), 1);
    EXPECT_EQ(RowsText(narrow), "Jan|7|10");
}

TEST_F(RowsetTextTest, FilesRoundTripAndAMissingFileFails) {
    testsupport::TempDir dir;
    const clsString path(dir.File("usi.txt").c_str());
    ASSERT_TRUE(usi.SaveToTxt(path, false, 0, "§", false, clsCInts(), true));
    EXPECT_EQ(copia.MergeFromTxt(path, "§", {.withHeader = true}), 4);
    EXPECT_EQ(RowsText(copia), RowsText(usi));
    EXPECT_EQ(
        copia.MergeFromTxt(clsString(dir.File("none.txt").c_str()), "§", {.withHeader = true}), -1);
    EXPECT_FALSE(usi.SaveToTxt(clsString(dir.File("no/such/dir/x.txt").c_str()), false, 0, "§",
                               false, clsCInts(), true));
}

} // namespace
