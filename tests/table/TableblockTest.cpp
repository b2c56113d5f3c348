/*
 * Pins the binary form of a table: its definition and rows written by WriteTable, and the short
 * records of changed rows that ReadDelta applies. Tests either write a table and read the bytes
 * back, or build blocks by hand from varints and counted texts to reach older formats and damage.
 * The bytes pass through a file in a temporary directory. Two results matter after a read, the
 * code returned and IsDamaged, because a code of 0 alone can mean a sound block that ends the file
 * or a failed one. The file position is checked too where a scan must stop at the end marker.
 */
#include "QuilBase/Clscurrency.h"
#include "QuilBase/Clsfile.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Scrambler.h"
#include "table/Clsrow.h"
#include "table/Clsrowset.h"
#include "tests/support/Bounded.h"
#include "tests/support/Hex.h"
#include "tests/support/Rowsets.h"
#include "tests/support/Tablehost.h"
#include "tests/support/TempDir.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using quilbase::clsFile;
using quilbase::clsString;
using testsupport::BytesOfHex;
using testsupport::Define;
using testsupport::HexOf;
using zorvan::clsRowSet;

namespace {

// The format under which blocks from WriteTable are read back; other numbers are given to
// ReadTable or ReadTableBlock to get the rules of older formats.
constexpr int kVersion = 27;

// Seven bits to a byte, the lowest first, with the high bit set while more follow: 300 becomes AC
// 02. The loop runs once even for 0, which takes one zero byte; 32 bits take at most five.
std::string Varint(std::uint32_t x) {
    std::string out;
    do {
        unsigned char b = x & 0x7F;
        x >>= 7;
        if (x) b |= 0x80;
        out += static_cast<char>(b);
    } while (x);
    return out;
}

// A text as the block stores it: its length in bytes as a varint, then the bytes with no
// terminator, so "a,b" becomes 03 61 2C 62.
std::string Counted(const std::string& text) {
    return Varint(static_cast<std::uint32_t>(text.size())) + text;
}

class TableBlockTest : public ::testing::Test {
protected:
    // The bytes WriteTable produces.
    std::string Write(clsRowSet& rs, int key, bool definitionOnly, bool modifiedOnly,
                      bool* ok = nullptr) {
        // The inner braces end the file's life before its bytes are read back. The answer of
        // WriteTable goes out through ok when the caller gives one, because an empty string alone
        // does not tell why nothing was written.
        const std::string path = dir.File("out.bin");
        {
            clsFile file(clsString(path.c_str()), "wb");
            const bool written = rs.WriteTable(file, key, definitionOnly, modifiedOnly);
            if (ok) *ok = written;
        }
        return testsupport::ReadWholeFile(path);
    }
    // Reads bytes into rs; the code of ReadTable.
    int Read(clsRowSet& rs, const std::string& bytes, int key, int version, bool scan = false) {
        const std::string path = dir.File("in.bin");
        testsupport::WriteWholeFile(path, bytes);
        clsFile file(clsString(path.c_str()), "rb");
        // A negative key is accompanied by -1 and any other by 0, the value its sign would extend
        // to; the writer needs only the key itself.
        return rs.ReadTable(file, key, key < 0 ? -1 : 0, version, scan);
    }
    // Calls ReadTableBlock directly, without a scan. Unlike ReadTable, it answers the begin marker
    // for a whole block even when nothing follows it in the file.
    int ReadBlock(clsRowSet& rs, const std::string& bytes, int version, int key = 0) {
        const std::string path = dir.File("in.bin");
        testsupport::WriteWholeFile(path, bytes);
        clsFile file(clsString(path.c_str()), "rb");
        return rs.ReadTableBlock(file, key, key < 0 ? -1 : 0, version);
    }
    // A definition-only block of T(a L, b T) with the flags and tail given.
    static std::string Block(int flags, const std::string& letters, const std::string& tail,
                             int rows = 0, const std::string& records = "") {
        // The fixed part is begin marker, flags, name, column count, row count, names and letters.
        // Whatever depends on the flags or the format goes into tail, which the caller must end
        // with the end marker if the block is to be whole.
        return Varint(clsRowSet::kBeginMarker) + Varint(flags) + Counted("T") + Varint(2) +
               Varint(rows) + Counted("a,b") + Counted(letters) + records + tail;
    }

    testsupport::TempDir dir;
    testsupport::TableHost host;
};

TEST_F(TableBlockTest, DefinitionOnlyGoldenBytes) {
    clsRowSet rs(&host, clsRowSet::kKindTable);
    ASSERT_TRUE(Define(rs, "T", "a,b", "LT"));
    rs.SetOrderBy("a");
    rs.NewRow(false);
    // Key 0 leaves the bytes in clear. The row added above leaves no trace: after the name 01 54
    // and the column count 02, the row count is 00.
    EXPECT_EQ(HexOf(Write(rs, 0, true, false)),
              "87 AD 8D 92 01 03 01 54 02 00 03 61 2C 62 02 4C 54 00 01 61 50 50 80 FC B7 D6 0B");
}

TEST_F(TableBlockTest, ModifiedOnlyWithoutChangesWritesThePlaceholder) {
    clsRowSet rs(&host, clsRowSet::kKindTable);
    ASSERT_TRUE(Define(rs, "T", "a", "T"));
    rs.NewRow(false);
    // With its flag cleared the row is no change, so a changes-only write has nothing to say and
    // puts down the placeholder alone, without the definition, and still succeeds.
    rs.GetRow(0)->ClearModified();
    bool ok = false;
    EXPECT_EQ(HexOf(Write(rs, 0, false, true, &ok)), "CB B4 A1 C3 07");
    EXPECT_TRUE(ok);

    // A table with no definition cannot be written: the answer is false and the file stays empty.
    clsRowSet nameless(&host, clsRowSet::kKindTable);
    EXPECT_EQ(Write(nameless, 0, false, false, &ok), "");
    EXPECT_FALSE(ok);
}

TEST_F(TableBlockTest, RoundTripKeepsRowsAndDefinition) {
    // No key, a positive one and a negative one, since the sign changes what Read passes along
    // with the key.
    for (int key : {0, 0x5A17, -77}) {
        clsRowSet rs(&host, clsRowSet::kKindTable);
        zorvan::clsTableInfo def;
        // One width below and one just above what is kept, and the largest kept: 0 and 701 come
        // back as 80, while 700 comes back as it was.
        const int widths[] = {0, 701, 700};
        def.Set(nullptr, {.name = "Units",
                          .fields = "id,Code,Price",
                          .letters = "LTF",
                          .keyFields = "Code",
                          .defaultOrder = "Code desc",
                          .filter = "Price > 1",
                          .filterOn = true,
                          .widths = widths,
                          .folder = 4,
                          .autoIncColumn = 0,
                          .odbcDatabase = "odbc1",
                          .odbcStatement = true,
                          .extraText = "extra",
                          .formulas = "Calc=1+1"});
        ASSERT_TRUE(rs.SetTableInfo(def));
        for (const char* code : {"A", "B", "gone", "hidden", "C"}) {
            const int at = rs.NewRow(false);
            rs.SetTextField(1, code, at);
            rs.SetDoubleField(2, 2.5, at);
        }
        // The deleted row keeps its slot, so slot 3 is still "hidden". Neither of the two is
        // written, which leaves A, B and C of the five.
        rs.DeleteRow(2, false);
        rs.GetRow(3)->SetMarked();

        const std::string bytes = Write(rs, key, false, false);
        clsRowSet back(&host, clsRowSet::kKindTable);
        EXPECT_EQ(Read(back, bytes, key, kVersion), 0) << key; // at the file's end
        EXPECT_FALSE(back.IsDamaged());
        ASSERT_EQ(back.GetRowCount(), 3) << key;
        const char* codes[] = {"A", "B", "C"};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(back.GetTextField(1, i).ToStd(), codes[i]);
            // Row ids travel with the rows: C is third in the table read but sat in slot 4 of the
            // one written.
            EXPECT_EQ(back.GetRowId(i), rs.GetRowId(i == 2 ? 4 : i));
            EXPECT_FALSE(back.GetRow(i)->IsModified());
        }
        const zorvan::clsTableInfo& got = back.GetDefinition();
        EXPECT_EQ(got.GetName().ToStd(), "Units");
        EXPECT_EQ(got.GetTypeLetters().ToStd(), "LTF");
        EXPECT_EQ(got.GetDefaultOrder().ToStd(), "Code desc");
        EXPECT_EQ(got.GetKeyFields().ToStd(), "Code");
        EXPECT_EQ(got.GetFilter().ToStd(), "Price > 1");
        EXPECT_TRUE(got.GetFilterOn());
        EXPECT_EQ(got.GetOdbcDatabase().ToStd(), "odbc1");
        EXPECT_TRUE(got.GetOdbcStatement());
        EXPECT_EQ(got.GetExtraText().ToStd(), "extra");
        EXPECT_EQ(got.GetFormulasText().ToStd(), def.GetFormulasText().ToStd());
        EXPECT_EQ(got.GetFolder(), 4);
        EXPECT_EQ(got.GetWidth(0), 80);
        EXPECT_EQ(got.GetWidth(1), 80);
        EXPECT_EQ(got.GetWidth(2), 700);
        EXPECT_EQ(got.GetAutoIncColumn(), 0);
        // Five calls of NewRow each took a number from column 0, so C, the last row, holds 5, and
        // the counter does not fall back to the three rows that were written.
        EXPECT_EQ(got.GetAutoIncCounter(), 5);
        // New ids stay above the ids read.
        EXPECT_GT(back.GetRowId(back.NewRow(false)), rs.GetRowId(4));
    }
}

TEST_F(TableBlockTest, EmptyTableReadsBackWhole) {
    clsRowSet rs(&host, clsRowSet::kKindTable);
    ASSERT_TRUE(Define(rs, "E", "x,y", "TL"));
    clsRowSet back(&host, clsRowSet::kKindTable);
    // The extra byte keeps the block from ending the file, where ReadTable would answer 0 instead
    // of the begin marker.
    EXPECT_EQ(Read(back, Write(rs, 0, false, false) + "Z", 0, kVersion), clsRowSet::kBeginMarker);
    EXPECT_EQ(back.GetRowCount(), 0);
    EXPECT_EQ(back.GetFieldsText().ToStd(), "x,y");
    EXPECT_EQ(back.GetDefinition().GetFolder(), 1); // folder 0 reads as 1
}

TEST_F(TableBlockTest, OlderFormats) {
    const std::string end = Varint(clsRowSet::kEndMarker);
    // One width for each of the two columns that Block declares.
    const std::string widths = Varint(80) + Varint(80);
    struct Case {
        const char* what;
        std::string bytes;
        int version;
        const char* letters;
        const char* filter;
    };
    const std::string begin = Varint(clsRowSet::kBeginMarker);
    // Under 15 the letters D and d are read as F and f; from 16 on they stay. A filter text is
    // expected whatever the flags say in 15 and 16, only with flag 0x40 in 20, and not at all in
    // 13 even with the flag. A reader that took the wrong branch would not stand at the end marker
    // afterwards, and the block would count as damaged. The legacy pairs are a count of 2 followed
    // by four numbers.
    const std::vector<Case> cases = {
        {"repeated begin markers", begin + begin + begin + Block(2, "LT", Varint(1) + widths + end),
         kVersion, "LT", ""},
        {"dates were doubles", Block(2, "Dd", Varint(1) + widths + Counted("") + end), 15, "Ff",
         ""},
        {"dates kept", Block(2, "Dd", Varint(1) + widths + Counted("") + end), 16, "Dd", ""},
        {"filter always in 15", Block(2, "LT", Varint(1) + widths + Counted("f1") + end), 15, "LT",
         "f1"},
        {"filter needs its flag in 20", Block(2, "LT", Varint(1) + widths + end), 20, "LT", ""},
        {"filter with its flag in 20",
         Block(2 | 0x40, "LT", Varint(1) + widths + Counted("f2") + end), 20, "LT", "f2"},
        {"no filter in 13", Block(2 | 0x40, "LT", Varint(1) + widths + end), 13, "LT", ""},
        {"legacy pairs skipped",
         Block(2 | 0x10, "LT",
               Varint(1) + widths + Varint(2) + Varint(1) + Varint(2) + Varint(3) + Varint(4) +
                   end),
         kVersion, "LT", ""},
    };
    for (const Case& c : cases) {
        clsRowSet rs(&host, clsRowSet::kKindTable);
        EXPECT_EQ(ReadBlock(rs, c.bytes, c.version), clsRowSet::kBeginMarker) << c.what;
        EXPECT_EQ(rs.GetFieldTypes().ToStd(), c.letters) << c.what;
        EXPECT_EQ(rs.GetDefinition().GetFilter().ToStd(), c.filter) << c.what;
        EXPECT_FALSE(rs.IsDamaged()) << c.what;
    }
}

TEST_F(TableBlockTest, AutoIncrementCounterCoversTheRows) {
    clsRowSet rs(&host, clsRowSet::kKindTable);
    ASSERT_TRUE(Define(rs, "T", "a,b", "LT", 0, 0));
    rs.NewRow(false);
    rs.SetIntField(0, 9, 0);
    // The counter is set to 5, below the 9 already in the row. Reading back has to give 9, or
    // later rows could repeat a number in use.
    rs.SetAutoIncValue(5);
    clsRowSet back(&host, clsRowSet::kKindTable);
    Read(back, Write(rs, 0, false, false), 0, kVersion);
    EXPECT_EQ(back.GetDefinition().GetAutoIncCounter(), 9);
    EXPECT_EQ(back.GetDefinition().GetAutoIncColumn(), 0);
}

TEST_F(TableBlockTest, DamagedBlocksFailCleanly) {
    clsRowSet rs(&host, clsRowSet::kKindTable);
    ASSERT_TRUE(Define(rs, "T", "a,b", "LT"));
    for (int i = 0; i < 3; ++i) {
        rs.NewRow(false);
        rs.SetTextField(1, "row", i);
    }
    const std::string whole = Write(rs, 0x1234, false, false);
    const std::string end = Varint(clsRowSet::kEndMarker);

    // No end marker: rows kept, table damaged.
    clsRowSet cut(&host, clsRowSet::kKindTable);
    // The end marker gives way to a lone 1. All three rows come before it, so they stay, and only
    // the answer and the damage flag tell that the block is not whole.
    std::string noEnd = whole.substr(0, whole.size() - end.size()) + "\x01";
    EXPECT_EQ(ReadBlock(cut, noEnd, kVersion, 0x1234), 0);
    EXPECT_EQ(cut.GetRowCount(), 3);
    EXPECT_TRUE(cut.IsDamaged());

    // Every truncation reads without going out of bounds and never as whole.
    for (std::size_t n = 0; n < whole.size(); ++n) {
        clsRowSet part(&host, clsRowSet::kKindTable);
        const int code = Read(part, whole.substr(0, n), 0x1234, kVersion);
        EXPECT_NE(code, clsRowSet::kBeginMarker) << n;
        // For the empty file only the answer is checked, not the damage flag.
        if (n > 0) {
            EXPECT_TRUE(part.IsDamaged()) << n;
        }
    }

    struct Case {
        const char* what;
        std::string bytes;
        int version;
    };
    // Each block breaks one rule: a format too old, an unknown letter, three columns announced
    // with two named, flags whose top bit makes them negative as an int, and counts or lengths far
    // beyond the bytes that follow. All of them must answer 0 and mark the table damaged.
    const std::vector<Case> cases = {
        {"too old", Block(2, "LT", Varint(1) + end), 6},
        {"bad letter", Block(2, "LX", Varint(1) + end), kVersion},
        {"field count",
         Varint(clsRowSet::kBeginMarker) + Varint(2) + Counted("T") + Varint(3) + Varint(0) +
             Counted("a,b") + Counted("LT") + Varint(1) + end,
         kVersion},
        {"negative flags", Varint(clsRowSet::kBeginMarker) + Varint(0x80000000u), kVersion},
        {"huge row count", Block(2, "LT", "", 0x7FFFFFFF), kVersion},
        {"huge text length", Varint(clsRowSet::kBeginMarker) + Varint(2) + Varint(0x7FFFFFF0),
         kVersion},
        {"huge legacy count", Block(0x10, "LT", Varint(1) + Varint(0x7FFFFFFF)), kVersion},
    };
    for (const Case& c : cases) {
        clsRowSet bad(&host, clsRowSet::kKindTable);
        // With bytes after the block, an answer of 0 can only mean failure and not that the file
        // ended.
        EXPECT_EQ(Read(bad, c.bytes + "tail", 0, c.version), 0) << c.what;
        EXPECT_TRUE(bad.IsDamaged()) << c.what;
    }

    // A code that is no begin marker is handed back; the scan finds the end.
    clsRowSet scanned(&host, clsRowSet::kKindTable);
    // The scan passes over "xyz" to the end marker. Since "next" still follows, the answer is the
    // 99 that was read, with the table marked as damaged.
    const std::string junk = Varint(99) + "xyz" + end + "next";
    EXPECT_EQ(Read(scanned, junk, 0, kVersion, true), 99);
    EXPECT_TRUE(scanned.IsDamaged());
    clsRowSet placeholder(&host, clsRowSet::kKindTable);
    // A placeholder stands for a table without changes, so its code comes back and the table is
    // not damaged.
    EXPECT_EQ(Read(placeholder, Varint(clsRowSet::kPlaceholder) + "x", 0, kVersion),
              clsRowSet::kPlaceholder);
    EXPECT_FALSE(placeholder.IsDamaged());
}

TEST_F(TableBlockTest, TheScanPastADamagedBlockStopsAtTheEndOfTheFile) {
    const std::string begin = Varint(clsRowSet::kBeginMarker);
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Inputs in which the scan meets no end marker. "\x80" announces another byte that is not
    // there, and the cut names are shorter than their stated length.
    const Case cases[] = {
        {"no end marker after the damage", Varint(99) + "xyz"},
        {"a varint cut by the end", Varint(99) + "\x80"},
        {"negative flags", begin + Varint(0x80000000u)},
        {"cut names", begin + Varint(2) + Counted("T") + Varint(2) + Varint(0) + "\x09a,"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.File("scan" + std::to_string(n++) + ".bin");
        testsupport::WriteWholeFile(path, c.bytes);
        // The lambda takes only the path and makes its own host, table and file, so nothing of the
        // fixture is used inside the bounded call.
        const int code = testsupport::WithinBound([&path] {
            testsupport::TableHost owner;
            clsRowSet rs(&owner, clsRowSet::kKindTable);
            clsFile file(clsString(path.c_str()), "rb");
            const int read = rs.ReadTable(file, 0, 0, kVersion, true);
            // An undamaged table would give -1, which cannot pass for the 0 expected below.
            return rs.IsDamaged() ? read : -1;
        });
        EXPECT_EQ(code, 0);
    }
}

// The rows of a block read in blocks take their values unscrambled a batch
// at a time. When a row refuses its value, the scan for the end marker must
// meet the bytes of the file: here a later row's text is, in clear, the end
// marker itself, and only its scrambled bytes let the scan go on to the
// block's real end.
TEST_F(TableBlockTest, TheScanAfterARefusedValueMeetsTheFilesBytes) {
    constexpr int key = 0x31415926;
    const std::string marker = Varint(clsRowSet::kEndMarker);
    // Records of (C money, T text) under the key: money of 99 decimals is
    // refused.
    const auto records = [&] {
        const std::string path = dir.File("rows.bin");
        {
            clsFile file(clsString(path.c_str()), "wb");
            // A money value takes 16 bytes: the mantissa from byte 0, the number of decimals in
            // four bytes from byte 8, the rest zero. With 2 decimals this one is 0.05.
            const auto money = [&](std::int32_t decimals) {
                unsigned char bytes[16] = {5};
                std::memcpy(bytes + 8, &decimals, 4);
                file.WriteKeyed(key, 0, bytes, 16);
            };
            for (int row = 0; row < 3; ++row) {
                // A row's record is its tag, its id, the cells in column order and an end mark;
                // the ids here run from 1 to 3.
                file.PutChar(zorvan::clsRow::kTagLive);
                file.WriteVarInt(row + 1);
                // The middle row is the one refused, so one good row lies before the damage and
                // the row holding the marker text lies after it, where the scan has to pass.
                money(row == 1 ? 99 : 2);
                file.WriteStringBytes(key, 0, row == 2 ? marker : std::string("riga"));
                file.PutChar(zorvan::clsRow::kEndMark);
            }
        }
        return testsupport::ReadWholeFile(path);
    }();
    const std::string block = Block(
        2, "CT", Varint(1) + Varint(80) + Varint(80) + Varint(clsRowSet::kEndMarker), 3, records);
    const std::string path = dir.File("damaged.bin");
    testsupport::WriteWholeFile(path, block + "tail");
    clsFile file(clsString(path.c_str()), "rb");
    // Reading in blocks is switched on before the table is read, as this is the way of reading
    // that unscrambles values ahead.
    ASSERT_TRUE(file.UseBlocks(4096));
    clsRowSet rs(&host, clsRowSet::kKindTable);
    // Below format 27 the block's own texts are plain; the rows are keyed.
    rs.ReadTable(file, key, 0, 26, true);
    EXPECT_TRUE(rs.IsDamaged());
    // The row read before the refusal stays in the damaged table.
    EXPECT_EQ(rs.GetTextField(1, 0).ToStd(), "riga");
    // The position is just past the real end marker, with "tail" unread. Had the scan met the
    // third row's text unscrambled, it would have stopped inside that row.
    EXPECT_EQ(file.Tell(), static_cast<std::int64_t>(block.size()));
}

// The rows of a block read in blocks take their records from the file's
// buffer, a batch at a time; read without blocks, one record at a time with
// the key. Both hold the same rows, flags, cells and heights and leave the
// file at the same place: for every letter single and array, texts of the
// lengths a cell keeps inline and apart, empty dates and arrays, in clear
// and under keys; where a money value of 99 decimals is refused midway; and
// in a changes-only block, whose deleted rows' records end with their ids
// (their rows have every cell all the same, empty).
TEST_F(TableBlockTest, RowsReadInBlocksHoldWhatRowsReadOneByOneHold) {
    // Ten letters for single values, then the same ten in lower case for arrays.
    const std::string letters = "TBCDFHILSUtbcdfhilsu";
    std::string names;
    for (std::size_t c = 0; c < letters.size(); ++c)
        names += (c ? ",c" : "c") + std::to_string(c);
    // A value's text for a letter, by the row and the element.
    const auto text = [](char letter, int row, int element) -> std::string {
        // Rows are seven apart and arrays have at most three elements, so no two values of a
        // column share an n.
        const int n = row * 7 + element;
        switch (letter) {
        case 'T':
        case 't':
            // Lengths run from 0 to 39. Row 1, element 0 has n = 7, and 91 % 40 gives eleven
            // letters h.
            return std::string(static_cast<std::size_t>(n * 13 % 40), 'a' + n % 26);
        case 'B':
        case 'b':
            return n % 2 ? "1" : "0";
        case 'C':
        case 'c':
            return std::to_string(n * 37) + ",5";
        case 'D':
        case 'd':
            // A third of the dates are empty. Minutes and seconds start at 10, so both have two
            // digits without padding.
            return n % 3
                       ? std::to_string(1 + n % 28) + "/06/2024 08:" + std::to_string(10 + n % 50) +
                             ":" + std::to_string(10 + n % 49)
                       : "";
        case 'F':
        case 'f':
            return std::to_string(n) + ",25";
        default:
            // Whole numbers stay within 0 to 126, which even a signed byte can hold.
            return std::to_string(n * 1001 % 127);
        }
    };
    struct Case {
        const char* what;
        int key;
        bool refusal;     // row 1's money of 99 decimals
        bool changesOnly; // every seventh row deleted
    };
    const Case cases[] = {
        {"in clear", 0, false, false},
        {"keyed", 0x5A17, false, false},
        {"keyed by a negative key", -77, false, false},
        {"a refused money value", 0x31415926, true, false},
        {"changes only", 0x5A17, false, true},
    };
    for (const Case& c : cases) {
        clsRowSet rs(&host, clsRowSet::kKindTable);
        zorvan::clsTableInfo def;
        def.Set(
            nullptr,
            {.name = "Tutto", .fields = names.c_str(), .letters = letters.c_str(), .folder = 1});
        ASSERT_TRUE(rs.SetTableInfo(def));
        for (int r = 0; r < 40; ++r) {
            const int at = rs.NewRow(false);
            for (std::size_t col = 0; col < letters.size(); ++col) {
                const char letter = letters[col];
                const bool array = letter >= 'a';
                // Arrays get 0 to 3 elements in turn, so rows 0, 4, 8 and so on have empty ones.
                for (int e = 0; e < (array ? r % 4 : 1); ++e)
                    rs.GetRow(at)
                        ->GetField(static_cast<int>(col))
                        ->SetString(clsString(text(letter, r, e).c_str()), e);
            }
            // Only rows 2, 7, 12 and so on get a height, so records with and without one are mixed
            // within a batch.
            if (r % 5 == 2) rs.GetRow(at)->SetHeight(r * 3);
            // The rows are marked, not removed: rows 3, 10, 17 and so on are still written in a
            // changes-only block, and all 40 rows come back.
            if (c.changesOnly && r % 7 == 3) rs.GetRow(at)->MarkDeleted();
        }
        // A mantissa unlike the other values, so that its eight bytes can be searched for in the
        // clear block. Column 2 is the single money letter C.
        constexpr std::int64_t kMantissa = 0x0123456789AB;
        rs.GetRow(1)->GetField(2)->SetCurrency(quilbase::clsCurrency::FromMantissa(kMantissa, 2),
                                               0);
        std::string bytes = Write(rs, c.key, false, c.changesOnly);
        if (c.refusal) {
            // Row 1's money, found in the block written in clear (the same
            // layout), its decimals made 99 and keyed as the value was.
            const std::string clear = Write(rs, 0, false, false);
            unsigned char money[16] = {};
            std::memcpy(money, &kMantissa, 8);
            const std::size_t at = clear.find(std::string(reinterpret_cast<char*>(money), 8));
            ASSERT_NE(at, std::string::npos);
            // Equal sizes back the assumption that the key changes bytes but not their places, so
            // the offset found in clear holds in the keyed block too.
            ASSERT_EQ(clear.size(), bytes.size());
            // All 16 bytes are taken from the clear block, so that after the change below only the
            // decimals differ from what was written.
            std::memcpy(money, clear.data() + at, 16);
            const std::int32_t decimals = 99;
            std::memcpy(money + 8, &decimals, 4);
            // Scrambling starts afresh from the key for this value, so its 16 bytes can be keyed
            // alone, without those before them.
            quilbase::ScrambleBytes(quilbase::ScrambleKey(static_cast<std::uint32_t>(c.key), 0),
                                    money, 16);
            bytes.replace(at, 16, reinterpret_cast<const char*>(money), 16);
        }
        const std::string path = dir.File("rows.bin");
        testsupport::WriteWholeFile(path, bytes + "tail");
        // Both readings go through the same file and arguments and differ only in UseBlocks. The
        // position returned shows whether they consumed the same bytes, also after a scan.
        const auto readBack = [&](bool blocks, clsRowSet& into) {
            clsFile file(clsString(path.c_str()), "rb");
            if (blocks) {
                EXPECT_TRUE(file.UseBlocks(4096)) << c.what;
            }
            into.ReadTable(file, c.key, c.key < 0 ? -1 : 0, kVersion, true);
            return file.Tell();
        };
        clsRowSet batched(&host, clsRowSet::kKindTable), single(&host, clsRowSet::kKindTable);
        EXPECT_EQ(readBack(true, batched), readBack(false, single)) << c.what;
        EXPECT_EQ(batched.IsDamaged(), single.IsDamaged()) << c.what;
        EXPECT_EQ(batched.IsDamaged(), c.refusal) << c.what;
        ASSERT_EQ(batched.GetRowCount(), single.GetRowCount()) << c.what;
        // After a refusal the two readings must agree on the number of rows, but it is not 40 that
        // they must agree on.
        if (!c.refusal) {
            ASSERT_EQ(batched.GetRowCount(), 40) << c.what;
        }
        for (int r = 0; r < batched.GetRowCount(); ++r) {
            EXPECT_EQ(batched.GetRowId(r), single.GetRowId(r)) << c.what;
            EXPECT_EQ(batched.GetRow(r)->GetFlags(), single.GetRow(r)->GetFlags()) << c.what;
            EXPECT_EQ(batched.GetRow(r)->IsDeleted(), c.changesOnly && r % 7 == 3) << c.what;
            EXPECT_EQ(batched.GetRow(r)->GetHeight(), single.GetRow(r)->GetHeight()) << c.what;
            for (std::size_t col = 0; col < letters.size(); ++col) {
                const zorvan::clsField* got = batched.GetRow(r)->GetField(static_cast<int>(col));
                const zorvan::clsField* want = single.GetRow(r)->GetField(static_cast<int>(col));
                ASSERT_TRUE(got && want) << c.what;
                EXPECT_EQ(got->GetText(";").ToStd(), want->GetText(";").ToStd())
                    << c.what << ", row " << r << ", column " << letters[col];
                // The two readings are compared for all rows, but the source only where it can
                // match: a refused value spoils the block, and a deleted row comes back with empty
                // cells while the source still has its values.
                if (c.refusal || batched.GetRow(r)->IsDeleted()) continue;
                EXPECT_EQ(got->GetText(";").ToStd(),
                          rs.GetRow(r)->GetField(static_cast<int>(col))->GetText(";").ToStd())
                    << c.what << ", row " << r << ", column " << letters[col];
            }
        }
    }
}

TEST_F(TableBlockTest, ABlockWhoseNamesWouldNotReadBackIsNotWritten) {
    // Names no entry takes any more, as a damaged definition may hold them.
    for (const char* names : {"a,Importo (EUR)", "a,Note(1)", "a,b(T)"}) {
        SCOPED_TRACE(names);
        clsRowSet rs(&host, clsRowSet::kKindTable);
        ASSERT_TRUE(Define(rs, "T", "a,b", "LT"));
        rs.NewRow(false);
        // The names are put into the definition directly, after Define has accepted plain ones.
        // The count must stay at 2, so that the refusal below comes from the names and not from a
        // mismatch with the letters.
        rs.GetDefinition().SetFieldsText(names);
        ASSERT_EQ(rs.GetDefinition().GetFieldCount(), 2);
        // Starts as true, so the false expected must come from WriteTable; the second half of the
        // test starts from false for the same reason.
        bool ok = true;
        Write(rs, 0, false, false, &ok);
        EXPECT_FALSE(ok);
    }
    clsRowSet rs(&host, clsRowSet::kKindTable);
    // An apostrophe is a name that does read back, so this block is written and keeps it.
    ASSERT_TRUE(Define(rs, "T", "l'a,b", "LT"));
    bool ok = false;
    clsRowSet back(&host, clsRowSet::kKindTable);
    // Bytes after the block, as in an archive: a read to the end answers 0.
    EXPECT_EQ(Read(back, Write(rs, 0, false, false, &ok) + "tail", 0, kVersion),
              clsRowSet::kBeginMarker);
    EXPECT_TRUE(ok);
    EXPECT_EQ(back.GetFieldsText(), "l'a,b");
}

TEST_F(TableBlockTest, DeltaRecordsUpdateAndAppendRows) {
    clsRowSet rs(&host, clsRowSet::kKindTable);
    ASSERT_TRUE(Define(rs, "T", "a", "T"));
    rs.NewRow(false);
    rs.SetTextField(0, "old", 0);
    const int id = rs.GetRowId(0);

    // Records of a second table with the new values.
    clsRowSet other(&host, clsRowSet::kKindTable);
    ASSERT_TRUE(Define(other, "T", "a", "T"));
    other.NewRow(false);
    // Given the id of the first table's row, this row's record must update that row; the second
    // row keeps its own id and must be appended.
    other.GetRow(0)->SetId(id);
    other.SetTextField(0, "new", 0);
    other.NewRow(false);
    other.SetTextField(0, "added", 1);
    const std::string path = dir.File("delta.bin");
    {
        clsFile file(clsString(path.c_str()), "wb");
        for (int i = 0; i < 2; ++i) {
            // A trailer is a run of records, each a 6, the id of the row to find and the row
            // itself, closed by a 7.
            file.PutChar(6);
            file.WriteVarInt(other.GetRowId(i));
            other.GetRow(i)->WriteToFile(0, 0, file, false);
        }
        file.PutChar(7);
    }
    const std::string bytes = testsupport::ReadWholeFile(path);
    {
        clsFile file(clsString(path.c_str()), "rb");
        EXPECT_TRUE(rs.ReadDelta(file, 0, 0));
    }
    ASSERT_EQ(rs.GetRowCount(), 2);
    EXPECT_EQ(rs.GetTextField(0, 0).ToStd(), "new");
    EXPECT_EQ(rs.GetTextField(0, 1).ToStd(), "added");
    EXPECT_EQ(rs.GetRowId(1), other.GetRowId(1));

    // Cuts of the trailer, from nothing up to two bytes short, must all answer false. The table is
    // the one already updated, and only the answer is checked.
    for (std::size_t n = 0; n + 1 < bytes.size(); ++n) {
        testsupport::WriteWholeFile(path, bytes.substr(0, n));
        clsFile file(clsString(path.c_str()), "rb");
        EXPECT_FALSE(rs.ReadDelta(file, 0, 0)) << n;
    }
}

// Records that reach a row appended earlier in the same trailer, or a row
// whose id an earlier record changed, find the row FindRowById finds.
TEST_F(TableBlockTest, DeltaRecordsFollowRowsTheTrailerAddsOrRenumbers) {
    clsRowSet rs(&host, clsRowSet::kKindTable);
    ASSERT_TRUE(Define(rs, "T", "a", "T"));
    rs.NewRow(false);
    rs.SetTextField(0, "x", 0);
    rs.NewRow(false);
    rs.SetTextField(0, "y", 1);
    const int a = rs.GetRowId(0);
    const int b = rs.GetRowId(1);
    // Far from the ids in use, so that neither number finds a row before a record brings it in.
    const int added = a + 1000;
    const int renamed = a + 2000;
    // The outer id says which row to find, the inner one is the id the row has afterwards. With
    // the two equal a row is updated or appended; with different ones it is renumbered.
    const auto record = [](int outer, int inner, const std::string& text) {
        return "\x06" + Varint(outer) + "T" + Varint(inner) + Counted(text) + "\xAA";
    };
    // "n1" is appended in slot 2 and "n2" finds it there. The third record turns the first row's
    // id from a into renamed, and "again" finds that row by its new id. By then no row has the id
    // a, so "fresh" is appended in slot 3 instead of changing slot 0.
    const std::string bytes = record(added, added, "n1") + record(added, added, "n2") +
                              record(a, renamed, "renamed") + record(renamed, renamed, "again") +
                              record(a, a, "fresh") + "\x07";
    const std::string path = dir.File("delta.bin");
    testsupport::WriteWholeFile(path, bytes);
    {
        clsFile file(clsString(path.c_str()), "rb");
        EXPECT_TRUE(rs.ReadDelta(file, 0, 0));
    }
    ASSERT_EQ(rs.GetRowCount(), 4);
    const std::vector<std::pair<int, std::string>> expected = {
        {renamed, "again"}, {b, "y"}, {added, "n2"}, {a, "fresh"}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rs.GetRowId(i), expected[i].first);
        EXPECT_EQ(rs.GetTextField(0, i).ToStd(), expected[i].second);
    }
}

// A record for a row that already holds an array replaces its elements, as
// the row's other cells are replaced.
TEST_F(TableBlockTest, DeltaRecordsReplaceTheElementsOfArrayCells) {
    clsRowSet rs(&host, clsRowSet::kKindTable);
    ASSERT_TRUE(Define(rs, "T", "a", "t"));
    rs.NewRow(false);
    rs.SetTextField(0, "x", 0, 0);
    rs.SetTextField(0, "y", 0, 1);
    const int a = rs.GetRowId(0);
    // An array cell is written as its element count and then the elements, here one text after the
    // id.
    const std::string bytes =
        "\x06" + Varint(a) + "T" + Varint(a) + Varint(1) + Counted("z") + "\xAA" + "\x07";
    const std::string path = dir.File("delta.bin");
    testsupport::WriteWholeFile(path, bytes);
    {
        clsFile file(clsString(path.c_str()), "rb");
        EXPECT_TRUE(rs.ReadDelta(file, 0, 0));
    }
    ASSERT_EQ(rs.GetRowCount(), 1);
    // The row held x and y. Adding to them would give three elements and writing over the first
    // would leave y behind; one element shows the old ones were cleared first.
    EXPECT_EQ(rs.GetRow(0)->GetField(0)->GetCount(), 1);
    EXPECT_EQ(rs.GetTextField(0, 0, 0).ToStd(), "z");
}

} // namespace
