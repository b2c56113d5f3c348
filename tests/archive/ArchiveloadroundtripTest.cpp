// A load gives back what was saved, whatever the key (none, a usual one, a
// negative one whose high half is all ones), with row records that straddle
// the blocks the file is read in, texts longer than a whole block, arrays of
// every type and empty values among the others; and the auto-increment
// counter the rows' values raise.
#include "QuilBase/Clsdatetime.h"
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "table/Clsrowset.h"
#include "tests/support/Archives.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <climits>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

using quilbase::clsString;

std::string Text(std::mt19937& rng, int length) {
    std::string text(static_cast<std::size_t>(length), ' ');
    for (char& c : text)
        c = static_cast<char>(rng() % 3 == 0 ? 0xA0 + rng() % 0x5F : 0x20 + rng() % 0x5F);
    return text;
}

// One value of the column's letter as the table's text setter takes it;
// every seventh one empty.
std::string Value(std::mt19937& rng, char letter) {
    if (rng() % 7 == 0) return "";
    switch (letter | 0x20) {
    case 't': return Text(rng, static_cast<int>(rng() % 40));
    case 'b': return rng() % 2 ? "1" : "0";
    case 'c': return std::to_string(static_cast<int>(rng() % 200000) - 100000) + "," +
                     std::to_string(rng() % 90 + 10);
    case 'f': return std::to_string(static_cast<int>(rng() % 100000)) + ".25";
    case 'h': return std::string(1, static_cast<char>('a' + rng() % 26));
    case 'i': return std::to_string(static_cast<int>(rng() % 60000) - 30000);
    case 'l': return std::to_string(static_cast<int>(rng()));
    case 's': return std::to_string(static_cast<int>(rng() % 1000)) + ".5";
    case 'u': return std::to_string(static_cast<unsigned long long>(rng()) * 4099u);
    default: return "";
    }
}

void Fill(zorvan::clsArchivio& archive, int rows) {
    const char letters[] = "TBCDFHILSUtbcdfhilsu";
    zorvan::clsRowSet* table = testsupport::AddTable(
        archive, "Tutti", "S0,S1,S2,S3,S4,S5,S6,S7,S8,S9,A0,A1,A2,A3,A4,A5,A6,A7,A8,A9", letters);
    ASSERT_NE(table, nullptr);
    std::mt19937 rng(2024);
    const quilbase::clsDateTime day(clsString("15/06/2024 08:00:00"));
    for (int r = 0; r < rows; ++r) {
        const int row = table->NewRow(false);
        for (int col = 0; col < 20; ++col) {
            const char letter = letters[col];
            const int elements = col < 10 ? 1 : static_cast<int>(rng() % 4);
            for (int e = 0; e < elements; ++e) {
                const int index = col < 10 ? 0 : e;
                if ((letter | 0x20) == 'd') {
                    if (rng() % 5) table->SetDateField(col, day, row, index);
                    continue;
                }
                table->SetTextField(col, clsString(Value(rng, letter).c_str()), row, index);
            }
        }
        // Long texts among the rows, and one longer than a block.
        if (r % 400 == 17) table->SetTextField(0, clsString(Text(rng, 70000).c_str()), row, 0);
        if (r == 1000) table->SetTextField(0, clsString(Text(rng, 300000).c_str()), row, 0);
    }
    zorvan::clsRowSet* after = testsupport::AddTable(archive, "Zdopo", "id,Nome", "LT");
    ASSERT_NE(after, nullptr);
    testsupport::AddValues(*after, {"1", "dopo le righe"});
}

// source saved under key to a file in dir and loaded back into loaded:
// false, the failure said, when either does not succeed.
bool SavedAndLoaded(zorvan::clsArchivio& source, int key, const testsupport::TempDir& dir,
                    zorvan::clsArchivio& loaded) {
    const clsString path(dir.File("contatori.qvx").c_str());
    if (!source.SaveAs(path, 1, key, {}, "")) {
        ADD_FAILURE() << "the archive was not saved";
        return false;
    }
    zorvan::clsArchivio::clsLoadArchive options;
    options.archiveKey = key;
    const int answer = loaded.LoadArchive(path, options);
    EXPECT_EQ(answer, zorvan::clsArchivio::kLoadOk);
    return answer == zorvan::clsArchivio::kLoadOk;
}

} // namespace

TEST(ArchiveLoadRoundTrip, LoadsWhatWasSavedUnderEveryKindOfKey) {
    struct Case {
        const char* name;
        int key;
    };
    const Case cases[] = {
        {"a usual key", 0x3C5A9E71},
        {"a negative key: its high half is all ones", -123456789},
        // The records are read as they stand.
        {"no key", 0},
    };
    testsupport::TempDir dir;
    zorvan::clsArchivio source;
    Fill(source, 2500);
    const std::string expected = testsupport::DumpTables(source, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const clsString path(dir.File("righe.qvx").c_str());
        ASSERT_TRUE(source.SaveAs(path, 1, c.key, {}, ""));
        zorvan::clsArchivio loaded;
        zorvan::clsArchivio::clsLoadArchive options;
        options.archiveKey = c.key;
        ASSERT_EQ(loaded.LoadArchive(path, options), zorvan::clsArchivio::kLoadOk);
        const std::string dump = testsupport::DumpTables(loaded);
        EXPECT_EQ(dump.size(), expected.size());
        EXPECT_TRUE(dump == expected);
    }
}

// After the rows, the auto-increment counter becomes the largest of the
// stored counter and the column's values, the extremes included.
TEST(ArchiveLoadRoundTrip, AutoIncrementCounterIsTheLargestOfCounterAndColumn) {
    struct Case {
        const char* name;
        const char* letters;
        int counter;
        std::vector<const char*> values;
        int key = 0x3C5A9E71; // 0: the rows are read one by one, not in batches
    };
    const Case cases[] = {
        {"an integer column above the counter", "LT", 0, {"5", "900", "-3"}},
        {"rows read one by one", "LT", 0, {"5", "900", "-3"}, 0},
        {"an integer column below the counter", "LT", 5000, {"1", "2"}},
        {"the largest value in the first row", "LT", 10, {"2147483647", "-2147483648", "7"}},
        {"no rows", "LT", 12, {}},
        // Not an integer cell: the texts' numbers, read in a pass of its own.
        {"a text column", "TT", 3, {"40", "7", "-8"}},
    };
    testsupport::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zorvan::clsArchivio source;
        zorvan::clsRowSet* table =
            testsupport::AddTable(source, "Contatori", "id,Nome", c.letters, 0, c.counter);
        ASSERT_NE(table, nullptr);
        int largest = INT_MIN;
        for (const char* value : c.values) {
            testsupport::AddValues(*table, {value, "x"});
            largest = std::max(largest, clsString(value).ToInt());
        }
        const int expected = std::max(table->GetDefinition().GetAutoIncCounter(), largest);
        zorvan::clsArchivio loaded;
        ASSERT_TRUE(SavedAndLoaded(source, c.key, dir, loaded));
        zorvan::clsRowSet* back = loaded.FindRowSet("Contatori");
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetDefinition().GetAutoIncCounter(), expected);
    }
}

// The same over rows kept compact, whether a row keeps every value (each
// then at a place of its own, the column after wider ones) or only some
// (an empty value kept by none): the counter is the column's largest, never
// another integer column's.
TEST(ArchiveLoadRoundTrip, AutoIncrementCounterReadsTheColumnOfCompactRows) {
    struct Case {
        const char* name;
        int counter;
        std::vector<std::vector<const char*>> rows; // Nome, Peso, Quota, id
        int largest;                                // of the id column
        int key = 0x3C5A9E71;
    };
    const Case cases[] = {
        {"every value kept",
         0,
         {{"a", "1.5", "700", "12"}, {"b", "2.5", "800", "40"}, {"c", "3.5", "-1", "-9"}},
         40},
        {"every value kept, read one by one",
         0,
         {{"a", "1.5", "700", "12"}, {"b", "2.5", "800", "40"}},
         40,
         0},
        {"some values kept",
         0,
         {{"", "", "", "55"}, {"d", "0", "0", "0"}, {"", "1.5", "900", "3"}},
         55},
        {"no value kept", 6, {{"", "", "", ""}, {"", "", "", ""}}, 0},
        {"the extremes",
         0,
         {{"x", "1", "2147483647", "-2147483648"}, {"y", "1", "5", "2147483647"}},
         2147483647},
    };
    testsupport::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zorvan::clsArchivio source;
        zorvan::clsRowSet* table =
            testsupport::AddTable(source, "Contatori", "Nome,Peso,Quota,id", "TFLL", 3, c.counter);
        ASSERT_NE(table, nullptr);
        for (const auto& values : c.rows) {
            const int row = table->NewRow(false);
            for (int col = 0; col < 4; ++col)
                table->SetTextField(col, values[static_cast<std::size_t>(col)], row, 0);
        }
        // Each new row took the counter on: the file stores it so.
        const int expected = std::max(table->GetDefinition().GetAutoIncCounter(), c.largest);
        zorvan::clsArchivio loaded;
        ASSERT_TRUE(SavedAndLoaded(source, c.key, dir, loaded));
        zorvan::clsRowSet* back = loaded.FindRowSet("Contatori");
        ASSERT_NE(back, nullptr);
        for (int i = 0; i < back->GetRowCount(); ++i)
            ASSERT_TRUE(back->GetRow(i)->GetRowData()->KeepsValuesCompact()) << i;
        EXPECT_EQ(back->GetDefinition().GetAutoIncCounter(), expected);
    }
}
