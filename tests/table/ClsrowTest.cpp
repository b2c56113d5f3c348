#include "table/Clsrow.h"

#include "QuilBase/Clsfile.h"
#include "table/Clsformulafield.h"
#include "table/Clstableinfo.h"
#include "tests/support/Hex.h"
#include "tests/support/Tablecells.h"
#include "tests/support/Tablehost.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>

using quilbase::clsCInts;
using quilbase::clsCStrings;
using quilbase::clsFile;
using quilbase::clsString;
using testsupport::BytesOfHex;
using testsupport::HexOf;
using testsupport::Str;
using zorvan::clsField;
using zorvan::clsRow;
using zorvan::clsRowData;
using zorvan::clsRowReference;
using zorvan::clsTableInfo;

namespace {

clsString Bytes(const std::string& hex) {
    const std::string bytes = BytesOfHex(hex);
    return clsString(std::string_view(bytes));
}

// A free row with the cells of the letters, id 5.
std::unique_ptr<clsRowData> MakeRow(const char* fields, const char* letters) {
    clsTableInfo def;
    def.Set(nullptr, {.name = "Tab", .fields = fields, .letters = letters});
    auto row = std::make_unique<clsRowData>(nullptr, false);
    row->BuildFields(def);
    row->SetId(5);
    return row;
}

// n = 258, s = "ab": the cells of the golden records.
std::unique_ptr<clsRowData> GoldenRow() {
    auto row = MakeRow("n,s", "LT");
    row->SetInt(0, 258, 0);
    row->SetString(1, "ab", 0);
    return row;
}

class RowFile : public ::testing::Test {
protected:
    std::string Write(const clsRow& row, bool writeDeleted, bool* ok = nullptr) {
        const std::string path = dir_.File("row.bin");
        clsFile file;
        EXPECT_TRUE(file.Open(path.c_str(), "wb"));
        const bool written = row.WriteToFile(0, 0, file, writeDeleted);
        if (ok) *ok = written;
        file.Close();
        return HexOf(testsupport::ReadWholeFile(path));
    }
    bool Read(clsRow& row, const std::string& hex, bool hasStatus) {
        const std::string path = dir_.File("in.bin");
        testsupport::WriteWholeFile(path, BytesOfHex(hex));
        clsFile file;
        EXPECT_TRUE(file.Open(path.c_str(), "rb"));
        return row.ReadFromFile(0, 0, file, hasStatus);
    }
    testsupport::TempDir dir_;
};

} // namespace

TEST(Clsrow, BuildFieldsMakesOneEmptyCellPerLetter) {
    auto row = MakeRow("t,b,c,d,f,h,i,l,s,u,arr,x,q", "TBCDFHILSUtXq");
    EXPECT_EQ(row->GetFieldCount(), 13);
    EXPECT_EQ(Str(row->GetString(2, 0)), "0");
    EXPECT_EQ(row->GetCurrency(2, 0).Decimals(), 2);
    EXPECT_EQ(row->GetValueCount(10), 0); // an array starts empty
    EXPECT_EQ(row->GetValueCount(12), 1); // an unlisted lower-case letter is a text
    EXPECT_EQ(row->GetValueCount(13), -1);
    EXPECT_TRUE(row->IsModified());

    // A formula cell keeps its row.
    auto formula = MakeRow("a,f", "T=");
    EXPECT_EQ(formula->GetFieldCount(), 2);
    const auto* cell =
        dynamic_cast<const zorvan::clsTFormulaField<clsString>*>(formula->GetField(1));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->GetRowData(), formula.get());
}

TEST(Clsrow, FlagsFollowTheirTable) {
    auto row = MakeRow("a", "T");
    row->ClearModified();
    EXPECT_EQ(row->GetFlags(), 0u);
    row->SetMarked();
    EXPECT_EQ(row->GetFlags(), clsRow::kMarked | clsRow::kModified);
    row->ClearModified();
    row->ClearMarked();
    EXPECT_EQ(row->GetFlags(), clsRow::kModified);
    row->MarkDeleted();
    EXPECT_TRUE(row->IsDeleted());
    row->ClearModified();
    row->Undelete();
    EXPECT_EQ(row->GetFlags(), clsRow::kModified);
    row->ClearModified();
    row->SetHeight(9);
    row->SetValues(clsCStrings("x", ','), clsCInts());
    EXPECT_FALSE(row->IsModified()); // neither height nor SetValues marks the row
    EXPECT_EQ(Str(row->GetString(0, 0)), "x");
    row->SetString(7, "ignored", 0);
    EXPECT_FALSE(row->IsModified());
    row->SetString(0, "y", 0);
    EXPECT_TRUE(row->IsModified());
}

TEST_F(RowFile, GoldenRecordsOfLiveDeletedAndHeightRows) {
    auto row = GoldenRow();
    bool ok = false;
    EXPECT_EQ(Write(*row, false, &ok), "54 05 02 01 00 00 02 61 62 AA");
    EXPECT_TRUE(ok);
    row->SetHeight(300);
    EXPECT_EQ(Write(*row, false), "54 05 02 01 00 00 02 61 62 B0 AC 02 AA");

    clsString buffer;
    EXPECT_TRUE(row->WriteToBuffer(buffer, 0, 0));
    EXPECT_EQ(HexOf(buffer.View()), "54 05 02 01 00 00 02 61 62 B0 AC 02 AA");

    row->MarkDeleted();
    EXPECT_EQ(Write(*row, false, &ok), "");
    EXPECT_TRUE(ok);
    EXPECT_EQ(Write(*row, true), "45 05");
}

// A height past what the row holds in itself (16 bits) is written and read
// back as any other, through the file and the buffer forms; one that fits
// again lies in the row again.
TEST_F(RowFile, HeightsOfEveryWidthComeBackAsTheyWere) {
    struct Case {
        int height;
        const char* part; // the record's height part, empty for none
    } cases[] = {
        {32767, "B0 FF FF 01 "},
        {32768, "B0 80 80 02 "},
        {70000, "B0 F0 A2 04 "},
        {2147483647, "B0 FF FF FF FF 07 "},
        {-40000, ""},
        {-1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        auto row = GoldenRow();
        row->SetHeight(c.height);
        EXPECT_EQ(row->GetHeight(), c.height);
        const std::string record = std::string("54 05 02 01 00 00 02 61 62 ") + c.part + "AA";
        EXPECT_EQ(Write(*row, false), record);
        clsString buffer;
        EXPECT_TRUE(row->WriteToBuffer(buffer, 0, 0));
        EXPECT_EQ(HexOf(buffer.View()), record);

        auto read = MakeRow("n,s", "LT");
        read->SetHeight(-70000);
        ASSERT_TRUE(Read(*read, record, false));
        EXPECT_EQ(read->GetHeight(), c.height > 0 ? c.height : 0);
        EXPECT_EQ(Write(*read, false), record);

        row->SetHeight(9);
        EXPECT_EQ(row->GetHeight(), 9);
        EXPECT_EQ(Write(*row, false), "54 05 02 01 00 00 02 61 62 B0 09 AA");
    }
    // A negative height read from a record is kept as it was read.
    auto read = MakeRow("n,s", "LT");
    ASSERT_TRUE(Read(*read, "54 05 02 01 00 00 02 61 62 B0 C0 C7 FD FF 0F AA", false));
    EXPECT_EQ(read->GetHeight(), -40000);
}

TEST_F(RowFile, RecordsReadBackIntoPrebuiltCells) {
    auto row = MakeRow("n,s", "LT");
    ASSERT_TRUE(Read(*row, "54 07 02 01 00 00 02 61 62 B0 AC 02 AA", false));
    EXPECT_EQ(row->GetId(), 7);
    EXPECT_EQ(row->GetInt(0, 0), 258);
    EXPECT_EQ(Str(row->GetString(1, 0)), "ab");
    EXPECT_EQ(row->GetHeight(), 300);

    // U: no id, a status byte when the block says so; no height part.
    ASSERT_TRUE(Read(*row, "55 00 03 00 00 00 01 7A AA", true));
    EXPECT_EQ(row->GetId(), 7);
    EXPECT_EQ(row->GetInt(0, 0), 3);
    EXPECT_EQ(row->GetHeight(), 0);
    EXPECT_FALSE(row->IsDeleted());
    ASSERT_TRUE(Read(*row, "55 02 04 00 00 00 00 AA", true));
    EXPECT_TRUE(row->IsDeleted());

    // E: deleted, same id, cells untouched.
    auto deleted = GoldenRow();
    ASSERT_TRUE(Read(*deleted, "45 09", false));
    EXPECT_TRUE(deleted->IsDeleted());
    EXPECT_EQ(deleted->GetId(), 9);
    EXPECT_EQ(deleted->GetInt(0, 0), 258);
}

TEST_F(RowFile, DamagedRecordsFailCleanly) {
    const char* damaged[] = {
        "",                                    // nothing there
        "58 05 AA",                            // unknown tag
        "54 85",                               // id cut off
        "54 05 02 01",                         // int cell cut off
        "54 05 02 01 00 00 05 61 62",          // text longer than the file
        "54 05 02 01 00 00 FF FF FF FF 07 61", // text length beyond any file
        "54 05 02 01 00 00 02 61 62",          // no end byte
        "54 05 02 01 00 00 02 61 62 00",       // wrong end byte
        "54 05 02 01 00 00 02 61 62 B0",       // height cut off
        "54 05 02 01 00 00 02 61 62 B0 05",    // end byte missing after the height
        "55 02",                               // status, then nothing
    };
    for (const char* hex : damaged) {
        SCOPED_TRACE(hex);
        auto row = MakeRow("n,s", "LT");
        EXPECT_FALSE(Read(*row, hex, std::string(hex).rfind("55", 0) == 0));
    }
}

// A row whose cells lie where its table's layout puts them writes each by
// its class; one whose cells it reaches through slots of its own (after an
// exchange of columns, undone) through each cell's WriteToFile. Both write
// the same record, for every type, single and array, under a key and
// without, through a file's blocks and straight to its stream.
TEST(Clsrow, CellsInTheSharedBlockAndBehindSlotsWriteTheSameRecord) {
    const char* fields = "t,b,c,d,f,h,i,l,s,u,ta,ba,ca,da,fa,ha,ia,la,sa,ua,x";
    const char* letters = "TBCDFHILSUtbcdfhilsuX";
    const char* values[] = {"uno \"due\"", "1", "-12,50", "", "3.25", "q", "-7", "2147483647",
                            "0.5", "18446744073709551615"};
    const auto fill = [&](clsRowData& row) {
        for (int col = 0; col < 10; ++col) {
            row.SetString(col, values[col], 0);
            // Arrays of two, three and no elements.
            for (int idx = 0; idx < (col % 3 == 2 ? 0 : 2 + col % 2); ++idx)
                row.SetString(10 + col, values[(col + idx) % 10], idx);
        }
        row.SetDateTime(3, quilbase::clsDateTime(clsString("25/12/2023 10:30:00")), 0);
        row.SetString(20, "una riga di testo oltre i quindici byte", 0);
        row.SetHeight(12);
    };
    auto shared = MakeRow(fields, letters);
    auto slotted = MakeRow(fields, letters);
    ASSERT_TRUE(slotted->ExchangeFields(0, 1));
    ASSERT_TRUE(slotted->ExchangeFields(0, 1));
    fill(*shared);
    fill(*slotted);

    testsupport::TempDir dir;
    const auto write = [&](const clsRow& row, int key, bool blocks) {
        const std::string path = dir.File("row.bin");
        clsFile file;
        EXPECT_TRUE(file.Open(path.c_str(), "wb"));
        if (blocks) {
            EXPECT_TRUE(file.UseBlocks(4096));
        }
        EXPECT_TRUE(row.WriteToFile(key, key < 0 ? -1 : 0, file, false));
        EXPECT_TRUE(file.Close());
        return testsupport::ReadWholeFile(path);
    };
    for (const int key : {0, 0x1234567, -5}) {
        for (const bool blocks : {false, true}) {
            SCOPED_TRACE("key " + std::to_string(key) + (blocks ? ", blocks" : ""));
            const std::string record = write(*shared, key, blocks);
            EXPECT_GT(record.size(), 150u);
            EXPECT_EQ(record, write(*slotted, key, blocks));
            EXPECT_EQ(record, write(*shared, key, !blocks));
        }
    }
    // Neither writes to a file that is not open.
    clsFile closed;
    EXPECT_FALSE(shared->WriteToFile(0, 0, closed, false));
    EXPECT_FALSE(slotted->WriteToFile(0, 0, closed, false));
}

TEST(Clsrow, BufferAndPackedFormsReadOnlyWhatTheyHold) {
    auto row = MakeRow("n,s", "LT");
    EXPECT_TRUE(row->ReadFromBuffer(0, 0, Bytes("02 01 00 00 02 61 62")));
    EXPECT_EQ(row->GetInt(0, 0), 258);
    EXPECT_EQ(Str(row->GetString(1, 0)), "ab");
    EXPECT_FALSE(row->ReadFromBuffer(0, 0, Bytes("03 00 00 00 09 61")));
    EXPECT_FALSE(row->ReadFromBuffer(0, 0, Bytes("")));

    // Offsets: cell 1 starts at 8, ends at 11.
    const clsString packed = Bytes("08 00 0B 00 04 00 00 00 02 78 79");
    EXPECT_EQ(row->GetPackedOffset(packed, 0, 2), 4);
    EXPECT_EQ(row->GetPackedOffset(packed, 2, 2), 11);
    EXPECT_EQ(row->GetPackedOffset(packed, 3, 2), -1);
    ASSERT_TRUE(row->ReadPacked(packed));
    EXPECT_EQ(row->GetInt(0, 0), 4);
    EXPECT_EQ(Str(row->GetString(1, 0)), "xy");
    // An empty slice keeps the value.
    ASSERT_TRUE(row->ReadPacked(Bytes("04 00 07 00 02 7A 7A")));
    EXPECT_EQ(row->GetInt(0, 0), 4);
    EXPECT_EQ(Str(row->GetString(1, 0)), "zz");

    const char* damaged[] = {
        "08",                               // offset table cut off
        "08 00 40 00 04 00 00 00",          // end beyond the buffer
        "08 00 06 00 04 00 00 00 00",       // ends before it starts
        "FF FF 0B 00 04 00 00 00 00 00 00", // negative offset
        "06 00 08 00 04 00",                // an int slice too short
        "08 00 0B 00 04 00 00 00 09 78 79", // text longer than its slice
    };
    for (const char* hex : damaged) {
        SCOPED_TRACE(hex);
        EXPECT_FALSE(row->ReadPacked(Bytes(hex)));
    }
}

TEST(Clsrow, LineFormsExportAndImport) {
    auto row = MakeRow("id,s,n", "LTF");
    row->SetInt(0, 4, 0);
    row->SetString(1, " a ", 0);
    row->SetDouble(2, 1.5, 0);
    clsString line;
    EXPECT_TRUE(row->GetLine(line, false, 0, "\n"));
    EXPECT_EQ(Str(line), "4\t\" a \"\t1.5"); // a text cell exports itself quoted
    EXPECT_TRUE(row->GetLine(line, true, 1, "\n"));
    EXPECT_EQ(Str(line), "4;\" a \";1.5");
    EXPECT_TRUE(row->GetLine(line, true, 2, "\n"));
    EXPECT_EQ(Str(line), "");

    row->SetHeight(3);
    EXPECT_TRUE(row->SetFromLine("0\tb", false, "\n", false, nullptr, 0));
    EXPECT_EQ(row->GetInt(0, 0), 4); // an auto-increment piece below 1 keeps the value
    EXPECT_EQ(Str(row->GetString(1, 0)), "b");
    EXPECT_EQ(row->GetDouble(2, 0), 0); // pieces that are not there read as empty
    EXPECT_EQ(row->GetHeight(), 0);
    EXPECT_TRUE(row->SetFromLine("9\t 7 ", true, "\n", false, nullptr, 0));
    EXPECT_EQ(row->GetInt(0, 0), 9);

    clsCInts map;
    map.AddValue(2, 1);
    map.AddValue(8, 1);
    map.AddValue(1, 1);
    EXPECT_TRUE(row->SetFromLine("2.5\tlost\tc", false, "\n", true, &map, -1));
    EXPECT_EQ(row->GetDouble(2, 0), 2.5);
    EXPECT_EQ(Str(row->GetString(1, 0)), "c");
}

TEST(Clsrow, ConditionsCompareOrMatchTexts) {
    auto row = MakeRow("n,s", "LT");
    row->SetInt(0, 5, 0);
    row->SetString(1, "Rossi Mario  ", 0);
    zorvan::FieldList constants{1};
    constants.Add(zorvan::NewFieldForLetter('L'));
    constants.Get(0)->SetInt(5, 0);
    constants.Add(zorvan::NewFieldForLetter('T'));
    constants.Get(1)->SetString("rossi", 0);
    constants.Add(zorvan::NewFieldForLetter('T'));
    constants.Get(2)->SetString("Ros%", 0); // a pattern: the exchange bit makes it the pattern
    struct Case {
        int a, b, flags;
        bool holds;
    };
    const Case cases[] = {
        {0, -1, 0x010, true},  {0, -1, 0x020, false}, {0, -1, 0x011, false},
        {0, -1, 0x060, false}, {0, -1, 0x400, true},  {0, 9, 0x011, false},
        {0, -4, 0x001, false}, {1, -2, 0x0A0, true}, // starts with, letter case ignored
        {1, -3, 0x180, false}, {1, -3, 0x380, true},  {1, 0, 0x080, false},
        {1, -2, 0x081, false}, // contains "rossi" whatever the case, negated
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(row->TestCondition(c.a, c.b, c.flags, &constants), c.holds);
    }
    constants.Get(1)->SetString("Mario", 0);
    EXPECT_TRUE(row->TestCondition(1, -2, 0x0C0, &constants)); // ends with, trailing blanks
    EXPECT_TRUE(row->TestCondition(1, -2, 0x080, &constants)); // contains

    clsCStrings texts;
    texts.AddValue("5", 1);
    texts.AddValue("ROSSI MARIO  ", 1);
    EXPECT_TRUE(row->MatchTexts(texts));
    texts.SetValue(1, "ROSSI MARIO", clsString());
    EXPECT_FALSE(row->MatchTexts(texts));
    EXPECT_TRUE(row->MatchTexts(clsCStrings()));
}

TEST(Clsrow, CellEditsCopiesAndComparisons) {
    auto row = MakeRow("a,b,c,d", "TTTT");
    for (int i = 0; i < 4; ++i)
        row->SetString(i, clsString("v") + i, 0);
    EXPECT_TRUE(row->MoveField(3, 0));
    EXPECT_EQ(Str(row->GetString(0, 0)), "v3");
    EXPECT_EQ(Str(row->GetString(1, 0)), "v0");
    EXPECT_EQ(Str(row->GetString(3, 0)), "v2");
    EXPECT_FALSE(row->MoveField(1, 1));
    EXPECT_TRUE(row->ExchangeFields(0, 3));
    EXPECT_FALSE(row->ExchangeFields(0, 4));
    EXPECT_TRUE(row->RemoveField(1));
    EXPECT_FALSE(row->RemoveField(3));
    EXPECT_EQ(row->GetFieldCount(), 3);
    EXPECT_EQ(row->GetColWidth(0), 80);

    auto copy = MakeRow("x,a,b,c", "LTTT");
    copy->SetId(11);
    EXPECT_TRUE(copy->CopyFrom(row.get(), 1, true));
    EXPECT_EQ(Str(copy->GetString(1, 0)), "v2");
    EXPECT_EQ(Str(copy->GetString(3, 0)), "v3");
    EXPECT_EQ(copy->GetId(), 5);
    EXPECT_FALSE(copy->CopyFrom(nullptr, 0, false));
    EXPECT_TRUE(copy->CopyFrom(row.get(), 3, false)); // only column 3 is there
    EXPECT_EQ(copy->GetFieldCount(), 4);

    clsCStrings values;
    EXPECT_EQ(copy->GetValues(values), 4);
    EXPECT_EQ(Str(values.GetText(",")), "0,v2,v1,v2");

    // Without an owner no two cells are ordered.
    EXPECT_EQ(row->CompareField(0, copy.get(), 1), -1);
    EXPECT_EQ(row->CompareFieldValue(0, copy->GetField(1)), 0);
    EXPECT_EQ(row->CompareFieldValue(7, copy->GetField(1)), -1);

    row->SetString(0, "  Mario Rossi  ", 0);
    EXPECT_EQ(row->GetWordMask(0), clsString("Mario Rossi").WordMask());
    EXPECT_EQ(row->GetWordMask(9), 0u);
    EXPECT_TRUE(row->TrimTexts());
    EXPECT_EQ(Str(row->GetString(0, 0)), "  Mario Rossi");
    EXPECT_THROW(row->GetFieldEx(0), std::runtime_error);
}

TEST(Clsrow, EvaluateFieldSolvesOrTakesTheTextAsItIs) {
    testsupport::TableHost host;
    auto row = MakeRow("n,s", "FT");
    EXPECT_EQ(row->EvaluateField(&host, nullptr, "n", 'F', "2*3+1", false, false, 0), 0);
    EXPECT_EQ(row->GetDouble(0, 0), 7);
    EXPECT_EQ(row->EvaluateField(&host, nullptr, "s", 'T', "2*3+1", false, true, 1), 1);
    EXPECT_EQ(Str(row->GetString(1, 0)), "2*3+1");
    EXPECT_EQ(row->EvaluateField(&host, nullptr, "x", 'L', "4", true, false, 1), 1);
    EXPECT_EQ(row->GetFieldCount(), 3);
    EXPECT_EQ(row->GetInt(2, 0), 4);
    EXPECT_EQ(row->EvaluateField(&host, nullptr, "y", 'L', "4", false, false, 8), -1);
}

TEST(Clsrow, AWriteThroughAReferenceChangesTheTableRow) {
    auto data = MakeRow("n,s", "LT");
    data->ClearModified();
    clsRowReference ref(nullptr, data.get());
    EXPECT_EQ(ref.GetId(), 5);
    EXPECT_EQ(ref.GetRowData(), data.get());
    ref.SetInt(0, 42, 0);
    ref.SetString(1, "via query", 0);
    EXPECT_EQ(data->GetInt(0, 0), 42);
    EXPECT_EQ(Str(data->GetString(1, 0)), "via query");
    EXPECT_TRUE(data->IsModified());
    EXPECT_EQ(ref.GetInt(0, 0), 42);
    ref.MarkDeleted();
    EXPECT_TRUE(data->IsDeleted());
    ref.SetHeight(12);
    EXPECT_EQ(data->GetHeight(), 12);
    EXPECT_EQ(ref.GetFieldCount(), 2);

    ref.Clear(); // forgets the data row, never deletes it
    EXPECT_EQ(ref.GetField(0), nullptr);
    EXPECT_EQ(ref.GetInt(0, 0), 0);
    ref.SetInt(0, 1, 0);
    EXPECT_EQ(data->GetInt(0, 0), 42);

    EXPECT_THROW(clsRowReference(nullptr, nullptr), std::runtime_error);
}
