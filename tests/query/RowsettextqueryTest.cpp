// A row set's text import and export as the archive runs them: through its
// query results and with its own line break.
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "archive/Clsarchivio.h"
#include "archive/Clsuser.h"
#include "table/Clsrowset.h"
#include "tests/support/Rowsets.h"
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
using zorvan::clsArchivio;
using zorvan::clsRowSet;
using zorvan::clsSqlRowSet;

namespace {

// The values a line form must carry, each a row of Usi.
std::vector<std::string> HostileValues() {
    std::string long64k;
    while (long64k.size() < 64 * 1024)
        long64k += "riga \"lunga\";\tcon a capo\r\n";
    return {
        "a\r\nb",      // CR LF
        "\r\n",        // alone
        "a\rb",        // lone CR
        "\r",          // alone
        "a\nb",        // lone LF
        "\n\n",        // LF LF
        "\n\r",        // LF CR: no pair
        "a\tb",        // TAB
        "\t",          // alone
        "a;b",         // the other separator
        "say \"hi\"",  // quotes
        "\"",          // a quote alone
        "\"\"",        // two
        "  at ends  ", // blanks at both ends
        "",            // empty
        "#9",          // a code's form as text
        "\"#9\"",      // a quoted code's form
        "'it''s'",     // apostrophes
        "a\xA7"
        "b",               // Windows-1252
        "\xC2\xA7",        // a two-byte line-break text
        "a|b",             // a one-byte line-break text
        "C:\\dati\\nuovi", // backslashes
        long64k,           // longer than a line the list reader keeps whole
    };
}

// Usi(idUso L auto-increment, Nome T, Quota F) with ids 1..4 and a copy
// Copia of the same definition, empty.
class RowsetTextSqlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(archive.Reset(), 1);
        ASSERT_TRUE(Define(usi, "Usi", "idUso,Nome,Quota", "LTF", 0, 0));
        ASSERT_TRUE(Define(copia, "Copia", "idUso,Nome,Quota", "LTF", 0, 0));
        const char* names[] = {"Cucina", "Box \"grande\"", "say \"\"hi\"\"", "a;b"};
        for (int i = 0; i < 4; ++i) {
            const int at = usi.NewRow(false);
            usi.SetTextField(1, names[i], at);
            usi.SetDoubleField(2, 0.5 * (i + 1), at);
        }
        zorvan::clsUser* user = archive.GetCurrentUser();
        user->RegisterRowSet("Usi", &usi);
        user->RegisterRowSet("Copia", &copia);
    }

    clsArchivio archive;
    clsRowSet usi{&archive, clsRowSet::kKindTable};
    clsRowSet copia{&archive, clsRowSet::kKindTable};
};

// Every value comes back exactly through a file, whatever text stands for a
// line break: the archive's own (LF unless set), a text a line can hold, one
// of two bytes, or none; no row is lost or added.
TEST_F(RowsetTextSqlTest, EveryTextValueRoundTripsThroughAFile) {
    const std::vector<std::string> values = HostileValues();
    for (int i = 0; i < usi.GetRowCount(); ++i)
        usi.DeleteRow(i, false);
    for (const std::string& v : values)
        usi.SetTextField(1, clsString(v), usi.NewRow(false));
    testsupport::TempDir dir;
    const clsString path(dir.File("usi.txt").c_str());
    ASSERT_EQ(archive.GetArraySeparator().ToStd(), "\n");
    for (const std::string& lineBreak : {archive.GetArraySeparator().ToStd(), std::string("|"),
                                         std::string("\xC2\xA7"), std::string()}) {
        SCOPED_TRACE("line break \"" + lineBreak + "\"");
        copia.ClearAll();
        ASSERT_TRUE(usi.SaveToTxt(path, false, 0, clsString(lineBreak), false, clsCInts(), true));
        // One line per row, each ending in CR LF, and no TAB but the separators.
        const std::string text = testsupport::ReadWholeFile(path.ToStd());
        std::size_t lines = 0, tabs = 0;
        for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; ++at, ++lines)
            EXPECT_EQ(text[at - 1], '\r');
        for (char c : text)
            tabs += c == '\t' ? 1 : 0;
        EXPECT_EQ(lines, values.size() + 1);
        EXPECT_EQ(tabs, 2 * lines);
        EXPECT_EQ(copia.MergeFromTxt(path, clsString(lineBreak), {.withHeader = true}),
                  static_cast<int>(values.size()));
        ASSERT_EQ(copia.GetRowCount(), static_cast<int>(values.size()));
        for (std::size_t k = 0; k < values.size(); ++k) {
            const int row = static_cast<int>(k);
            EXPECT_EQ(copia.GetTextField(1, row).ToStd(), values[k]) << "value " << k;
            EXPECT_EQ(copia.GetIntField(0, row), usi.GetIntField(0, row + 4)) << "value " << k;
        }
    }
}

// The archive's own text import and export, as the page commands reach it.
TEST_F(RowsetTextSqlTest, TheArchiveRoundTripsEveryTextValueWithItsOwnLineBreak) {
    const std::vector<std::string> values = HostileValues();
    for (const std::string& v : values)
        usi.SetTextField(1, clsString(v), usi.NewRow(false));
    testsupport::TempDir dir;
    const clsString path(dir.File("usi.txt").c_str());
    // A new archive's line break is LF; ";" is one a line can hold.
    for (const char* separator : {"\n", ";"}) {
        SCOPED_TRACE(separator);
        if (*separator != '\n') archive.SetArraySeparator(separator);
        ASSERT_EQ(archive.GetArraySeparator().ToStd(), separator);
        copia.ClearAll();
        const int from = archive.SqlQuery("select * from Usi", zorvan::QueryRows::All);
        const int to = archive.SqlQuery("select * from Copia", zorvan::QueryRows::All);
        ASSERT_GE(from, 0);
        ASSERT_GE(to, 0);
        ASSERT_TRUE(archive.SqlSaveToTxt(from, path, false, 0, false, clsCInts(), true));
        EXPECT_TRUE(archive.SqlMergeFromTxt(to, path, false, true, false, false));
        EXPECT_EQ(RowsText(copia), RowsText(usi));
        archive.SqlClose(from);
        archive.SqlClose(to);
    }
}

TEST_F(RowsetTextSqlTest, ClearFirstReplacesTheTableBehindAQuery) {
    clsSqlRowSet rs(&archive);
    ASSERT_EQ(rs.Execute("select * from Usi"), 4);
    EXPECT_EQ(rs.MergeFromList(Lines({"idUso\tNome\tQuota", "0\tSolo\t3"}), "§",
                               {.withHeader = true, .clearFirst = true}),
              1);
    EXPECT_EQ(RowsText(usi), "5|Solo|3");
    EXPECT_EQ(RowsText(rs), "5|Solo|3");
}

TEST_F(RowsetTextSqlTest, AQueryExportsItsOwnColumns) {
    clsSqlRowSet rs(&archive);
    ASSERT_EQ(rs.Execute("select Quota,idUso from Usi where idUso<3"), 2);
    clsStrings lines;
    ASSERT_TRUE(rs.SaveToList(lines, false, 0, "§", false, clsCInts(), true));
    EXPECT_EQ(Texts(lines), (std::vector<std::string>{"\"Quota\"\t\"idUso\"", "0.5\t1", "1\t2"}));
}

} // namespace
