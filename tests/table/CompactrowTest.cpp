// A row whose values are kept compact (Clsrowcells.h, invariants 8 and 9)
// holds every value its cells would hold: each kind of cell and size of
// text, set on a compact row and on a cell of its class, reads alike,
// writes the same stored forms, and keeps its value through a table's file,
// the cells the row builds when a caller asks for one, and copies between
// rows of either form; a row keeping some of its values and not others
// reads the others empty, whichever order they were set in.
#include "QuilBase/Clscurrency.h"
#include "QuilBase/Clsdatetime.h"
#include "QuilBase/Clsfile.h"
#include "QuilBase/Clsstring.h"
#include "table/Clsfield.h"
#include "table/Clsrow.h"
#include "table/Clsrowset.h"
#include "table/Fieldtypes.h"
#include "tests/support/Hex.h"
#include "tests/support/Rowsets.h"
#include "tests/support/Tablecells.h"
#include "tests/support/Tablehost.h"
#include "tests/support/TempDir.h"

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

using quilbase::clsCurrency;
using quilbase::clsDateTime;
using quilbase::clsFile;
using quilbase::clsString;
using testsupport::HexOf;
using testsupport::Str;
using zorvan::clsField;
using zorvan::clsRow;
using zorvan::clsRowData;
using zorvan::clsRowSet;
using zorvan::CompactCell;

namespace {

// One column of each single kind, then a second text column that stays
// empty beside the others.
const char* const kLetters = "TBCDFHILSUT";
const char* const kFields = "t,b,c,d,f,h,i,l,s,u,e";

clsString Text(const std::string& bytes) {
    return clsString(std::string_view(bytes));
}

// A value given to a row's column and to a cell of its class alike.
struct Case {
    const char* what;
    char letter;
    std::function<void(clsRow&, int)> onRow;
    std::function<void(clsField&)> onCell;
};

Case ByText(const char* what, char letter, const std::string& bytes) {
    return {what, letter, [=](clsRow& row, int col) { row.SetString(col, Text(bytes), 0); },
            [=](clsField& cell) { cell.SetString(Text(bytes), 0); }};
}

Case ByDouble(const char* what, char letter, double value) {
    return {what, letter, [=](clsRow& row, int col) { row.SetDouble(col, value, 0); },
            [=](clsField& cell) { cell.SetDouble(value, 0); }};
}

Case ByInt(const char* what, char letter, int value) {
    return {what, letter, [=](clsRow& row, int col) { row.SetInt(col, value, 0); },
            [=](clsField& cell) { cell.SetInt(value, 0); }};
}

Case ByInt64(const char* what, char letter, std::uint64_t value) {
    return {what, letter, [=](clsRow& row, int col) { row.SetInt64(col, value, 0); },
            [=](clsField& cell) { cell.SetInt64(value, 0); }};
}

Case ByDate(const char* what, char letter, const clsDateTime& value) {
    return {what, letter, [=](clsRow& row, int col) { row.SetDateTime(col, value, 0); },
            [=](clsField& cell) { cell.SetDateTime(value, 0); }};
}

Case ByMoney(const char* what, char letter, const clsCurrency& value) {
    return {what, letter, [=](clsRow& row, int col) { row.SetCurrency(col, value, 0); },
            [=](clsField& cell) { cell.SetCurrency(value, 0); }};
}

Case Untouched(char letter) {
    return {"empty", letter, [](clsRow&, int) {}, [](clsField&) {}};
}

std::vector<Case> Cases() {
    const std::string inlineLimit(zorvan::CompactText::kInlineBytes, 'c');
    std::vector<Case> cases;
    for (const char* letter = kLetters; *letter; ++letter)
        cases.push_back(Untouched(*letter));
    cases.insert(
        cases.end(),
        {
            ByText("empty text", 'T', ""),
            ByText("one byte", 'T', "a"),
            // Each short length, its bytes all different: every one lands in its place.
            ByText("two bytes", 'T', "ab"),
            ByText("three bytes", 'T', "abc"),
            ByText("four bytes", 'T', "abcd"),
            ByText("five bytes", 'T', "abcde"),
            ByText("six bytes", 'T',
                   "a\xFF"
                   "cdef"),
            ByText("at the inline limit", 'T', inlineLimit),
            ByText("one past the inline limit", 'T', inlineLimit + "d"),
            ByText("a cell's inline limit", 'T', std::string(15, 'e')),
            ByText("past a cell's inline limit", 'T', std::string(16, 'f')),
            ByText("long text", 'T', std::string(3000, 'g')),
            ByText("short text with a nul", 'T', std::string("a\0b", 3)),
            ByText("long text with a nul", 'T', std::string("past the limit\0with a nul", 25)),
            ByText("bytes above ASCII", 'T', "\xE8 gi\xE0 \x80"),
            ByText("bool from text", 'B', "1"),
            ByInt("bool from a number", 'B', 5),
            ByText("money", 'C', "12,50"),
            ByText("negative money", 'C', "-0,01"),
            ByMoney("money of five decimals", 'C', clsCurrency::FromMantissa(123456789, 5)),
            ByDouble("money from a double", 'C', 1234.5678),
            ByDate("date and time", 'D', testsupport::TheDate()),
            ByText("no date", 'D', ""),
            ByText("date from text", 'D', "31/12/2024"),
            ByDouble("double", 'F', 12.5),
            ByDouble("negative zero", 'F', -0.0),
            ByDouble("not a number", 'F', std::numeric_limits<double>::quiet_NaN()),
            ByDouble("largest double", 'F', std::numeric_limits<double>::max()),
            ByInt("char", 'H', 65),
            ByInt("negative char", 'H', -1),
            ByText("short", 'I', "-32768"),
            ByInt("short out of range", 'I', 70000),
            ByText("int", 'L', "2147483647"),
            ByInt("smallest int", 'L', std::numeric_limits<int>::min()),
            ByText("int from text that is no number", 'L', "12abc"),
            ByDouble("int from a double", 'L', 3.99),
            ByText("float", 'S', "1.5"),
            ByDouble("float out of range", 'S', 1e40),
            ByText("largest unsigned", 'U', "18446744073709551615"),
            ByInt64("blob id", 'U', 0x0123456789ABCDEFull),
        });
    return cases;
}

int ColumnOf(char letter) {
    return static_cast<int>(std::string(kLetters).find(letter));
}

// The buffer form of a cell, the bytes every value of it lands in.
std::string BufferOf(const clsField& cell) {
    clsString bytes;
    cell.WriteToBuffer(0, 0, bytes);
    return HexOf(bytes.ToStd());
}

// What a row's column shows: its buffer form and its texts.
std::string Shown(const clsRow& row, int col) {
    CompactCell view;
    const clsField* cell = row.ViewField(col, view);
    if (!cell) return "(none)";
    return BufferOf(*cell) + " | " + Str(cell->GetString(0)) + " | " + Str(cell->GetText("|"));
}

std::string Shown(const clsField& cell) {
    return BufferOf(cell) + " | " + Str(cell.GetString(0)) + " | " + Str(cell.GetText("|"));
}

class CompactRowTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(testsupport::Define(rs, "Kinds", kFields, kLetters)); }

    clsRowData& NewRow(clsRowSet& in) {
        clsRowData* row = in.GetRow(in.NewRow(false))->GetRowData();
        EXPECT_TRUE(row->KeepsValuesCompact());
        return *row;
    }

    // rs written to a file with key, then read back into a new row set:
    // value by value from the file, or (blocks) a batch of records at a
    // time from the bytes read ahead, as an archive loads its tables.
    std::unique_ptr<clsRowSet> ThroughFile(int key, bool blocks = false) {
        const std::string path = dir.File("kinds.bin");
        {
            clsFile file(clsString(path.c_str()), "wb");
            EXPECT_TRUE(rs.WriteTable(file, key, false, false));
        }
        auto back = std::make_unique<clsRowSet>(&host, clsRowSet::kKindTable);
        clsFile file(clsString(path.c_str()), "rb");
        if (blocks) {
            EXPECT_TRUE(file.UseBlocks(64 * 1024));
        }
        back->ReadTable(file, key, 0, 27, false);
        return back;
    }

    testsupport::TempDir dir;
    testsupport::TableHost host;
    clsRowSet rs{&host, clsRowSet::kKindTable};
};

TEST_F(CompactRowTest, EveryKindAndSizeOfValueKeepsItsValue) {
    const std::vector<Case> cases = Cases();
    // One row per case, each with its column set and the others empty.
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " " + c.letter);
        const int col = ColumnOf(c.letter);
        clsRowData& row = NewRow(rs);
        c.onRow(row, col);
        const auto cell = testsupport::Cell(c.letter);
        c.onCell(*cell);
        expected.push_back(Shown(*cell));
        EXPECT_EQ(Shown(row, col), expected.back());
        EXPECT_TRUE(row.KeepsValuesCompact()) << "reading and writing build no cells";
        EXPECT_EQ(Str(row.GetString(col, 0)), Str(cell->GetString(0)));
        EXPECT_EQ(row.GetInt(col, 0), cell->GetInt(0));
        EXPECT_EQ(Str(row.GetDateTime(col, 0).PackedText()),
                  Str(cell->GetDateTime(0).PackedText()));
    }
    const zorvan::RowCellLayout& layout = zorvan::clsRowCells::LayoutOf(kLetters);
    const auto check = [&](const clsRowSet& in, bool compact) {
        ASSERT_EQ(in.GetRowCount(), static_cast<int>(cases.size()));
        for (std::size_t r = 0; r < cases.size(); ++r) {
            SCOPED_TRACE(std::string(cases[r].what) + " " + cases[r].letter);
            clsRow& row = *in.GetRow(static_cast<int>(r));
            EXPECT_EQ(row.GetRowData()->KeepsValuesCompact(), compact);
            // Only built cells sit where the layout of the letters puts them.
            EXPECT_EQ(row.GetRowData()->BlockLaidOutBy(layout) != nullptr, !compact);
            const int set = ColumnOf(cases[r].letter);
            for (int col = 0; col < in.GetColCount(); ++col)
                EXPECT_EQ(Shown(row, col),
                          col == set ? expected[r] : Shown(*testsupport::Cell(kLetters[col])))
                    << col;
        }
    };
    check(rs, true);
    // Through the table's file, plain and keyed, read value by value and a
    // batch at a time: the rows read are compact.
    for (const int key : {0, 0x5A17})
        for (const bool blocks : {false, true}) {
            SCOPED_TRACE(std::to_string(key) + (blocks ? " in blocks" : ""));
            const auto back = ThroughFile(key, blocks);
            check(*back, true);
        }
    // A cell asked for builds every cell of its row, each holding its value.
    for (int r = 0; r < rs.GetRowCount(); ++r) {
        const clsField* cell = rs.GetRow(r)->GetField(ColumnOf(cases[r].letter));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(typeid(*cell), typeid(*testsupport::Cell(cases[r].letter)));
    }
    check(rs, false);
    // Copied from cells into compact values, then from those into others.
    clsRowSet copies(&host, clsRowSet::kKindTable);
    clsRowSet again(&host, clsRowSet::kKindTable);
    ASSERT_TRUE(testsupport::Define(copies, "Copies", kFields, kLetters));
    ASSERT_TRUE(testsupport::Define(again, "Again", kFields, kLetters));
    for (int r = 0; r < rs.GetRowCount(); ++r) {
        ASSERT_TRUE(NewRow(copies).CopyFrom(rs.GetRow(r), 0, false));
        ASSERT_TRUE(NewRow(again).CopyFrom(copies.GetRow(r), 0, false));
    }
    check(copies, true);
    check(again, true);
}

// The buffer form of a row without its tag, its id (a varint) and its end:
// the cells' forms alone.
std::string CellsOf(const clsRow& row) {
    clsString buffer;
    row.WriteToBuffer(buffer, 0, 0);
    const std::string bytes = buffer.ToStd();
    std::size_t cells = 1;
    while (static_cast<unsigned char>(bytes[cells]) & 0x80)
        ++cells;
    ++cells;
    return bytes.substr(cells, bytes.size() - cells - 1);
}

// A compact row keeps only the values that are not empty: a value of every
// column set one after the other, first to last and last to first (each
// then lands before the others), grows the row value by value; each value
// changed again, to a text of another length too, and each set back to
// empty, reads as the cell of its class; and the row keeps them through
// the table's file and the cells it builds.
TEST_F(CompactRowTest, ValuesSetInAnyOrderAndBackToEmptyKeepTheirValues) {
    // Per column but the last, the first case that sets it to a value that
    // is not empty, and a second one.
    std::vector<Case> first, second;
    for (const Case& c : Cases()) {
        if (std::string(c.what) == "empty" || std::string(c.what) == "empty text" ||
            std::string(c.what) == "no date")
            continue;
        const auto taken = [&](const std::vector<Case>& in) {
            for (const Case& s : in)
                if (s.letter == c.letter) return true;
            return false;
        };
        if (!taken(first))
            first.push_back(c);
        else if (!taken(second))
            second.push_back(c);
    }
    ASSERT_EQ(first.size(), std::string(kLetters).size() - 1) << "every letter but the last";
    const auto expectShown = [&](const clsRow& row, const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            const auto cell = testsupport::Cell(c.letter);
            c.onCell(*cell);
            EXPECT_EQ(Shown(row, ColumnOf(c.letter)), Shown(*cell)) << c.what;
        }
    };
    for (const bool reverse : {false, true}) {
        SCOPED_TRACE(reverse ? "last to first" : "first to last");
        clsRowData& row = NewRow(rs);
        clsRowData& untouched = NewRow(rs);
        for (std::size_t k = 0; k < first.size(); ++k) {
            const Case& c = first[reverse ? first.size() - 1 - k : k];
            c.onRow(row, ColumnOf(c.letter));
            // Those set so far keep their values, the others stay empty.
            for (std::size_t j = 0; j <= k; ++j) {
                const Case& set = first[reverse ? first.size() - 1 - j : j];
                const auto cell = testsupport::Cell(set.letter);
                set.onCell(*cell);
                EXPECT_EQ(Shown(row, ColumnOf(set.letter)), Shown(*cell)) << set.what;
            }
            const int last = static_cast<int>(std::string(kLetters).size()) - 1;
            EXPECT_EQ(Shown(row, last), Shown(untouched, last));
        }
        expectShown(row, first);
        for (const Case& c : second)
            c.onRow(row, ColumnOf(c.letter));
        expectShown(row, second);
        EXPECT_TRUE(row.KeepsValuesCompact());

        // Through the file, plain and keyed, the row read keeps them all.
        for (const int key : {0, 0x5A17}) {
            const auto back = ThroughFile(key, key != 0);
            const int r = rs.GetRowCount() - 2;
            ASSERT_GT(back->GetRowCount(), r);
            EXPECT_TRUE(back->GetRow(r)->GetRowData()->KeepsValuesCompact());
            expectShown(*back->GetRow(r), second);
            EXPECT_EQ(HexOf(CellsOf(*back->GetRow(r))), HexOf(CellsOf(row)));
        }

        // Back to empty, one column after the other, through each path that
        // writes a value: the empty text, an empty cell's buffer form.
        for (std::size_t k = 0; k < first.size(); ++k) {
            const int col = ColumnOf(first[k].letter);
            if (first[k].letter == 'T') {
                row.SetString(col, clsString(), 0);
            } else {
                clsString bytes;
                testsupport::Cell(first[k].letter)->WriteToBuffer(0, 0, bytes);
                ASSERT_GE(row.ReadCellBuffer(col, bytes.c_str(), bytes.Length()), 0);
            }
            EXPECT_EQ(Shown(row, col), Shown(untouched, col)) << first[k].what;
        }
        EXPECT_EQ(HexOf(CellsOf(row)), HexOf(CellsOf(untouched)));
        EXPECT_TRUE(row.KeepsValuesCompact());
    }
    // The cells a row builds hold its values, kept and empty.
    clsRowData& row = NewRow(rs);
    for (std::size_t k = 0; k < first.size(); k += 2)
        first[k].onRow(row, ColumnOf(first[k].letter));
    const std::string before = HexOf(CellsOf(row));
    ASSERT_NE(row.GetField(0), nullptr);
    EXPECT_FALSE(row.KeepsValuesCompact());
    EXPECT_EQ(HexOf(CellsOf(row)), before);
}

// A table whose file ends inside a row's values is refused wherever it
// ends, read value by value or a batch at a time, and the values read of
// the row cut short are given back (the sanitizers' leak check watches):
// a long and a short text, a row with empty values between kept ones.
TEST_F(CompactRowTest, AFileCutInsideARowsValuesIsRefused) {
    clsRowData& full = NewRow(rs);
    full.SetString(ColumnOf('T'), Text(std::string(40, 'g')), 0);
    full.SetString(ColumnOf('C'), Text("12,50"), 0);
    full.SetDateTime(ColumnOf('D'), testsupport::TheDate(), 0);
    full.SetInt(ColumnOf('L'), 7, 0);
    full.SetString(10, Text("short"), 0);
    clsRowData& gaps = NewRow(rs);
    gaps.SetString(ColumnOf('T'), Text(std::string(20, 'h')), 0);
    gaps.SetInt64(ColumnOf('U'), 42, 0);
    const std::string path = dir.File("kinds.bin");
    {
        clsFile file(clsString(path.c_str()), "wb");
        ASSERT_TRUE(rs.WriteTable(file, 0x5A17, false, false));
    }
    const std::string bytes = testsupport::ReadWholeFile(path);
    ASSERT_FALSE(bytes.empty());
    const std::string cutPath = dir.File("cut.bin");
    for (const bool blocks : {false, true})
        for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
            SCOPED_TRACE(std::to_string(cut) + (blocks ? " in blocks" : ""));
            testsupport::WriteWholeFile(cutPath, bytes.substr(0, cut));
            clsRowSet back(&host, clsRowSet::kKindTable);
            clsFile file(clsString(cutPath.c_str()), "rb");
            if (blocks) {
                ASSERT_TRUE(file.UseBlocks(64 * 1024));
            }
            int read = 0;
            try {
                read = back.ReadTable(file, 0x5A17, 0, 27, false);
            } catch (const std::exception&) {
                read = -1;
            }
            EXPECT_NE(read, clsRowSet::kBeginMarker);
        }
}

// A compact value compares as the cell of its value would: in a where
// clause's test against a constant of any class, against a cell's value,
// and against another row's column, kept compact or in cells.
TEST_F(CompactRowTest, CompactValuesCompareAsTheirCells) {
    const std::vector<Case> cases = Cases();
    clsRowSet cells(&host, clsRowSet::kKindTable);
    ASSERT_TRUE(testsupport::Define(cells, "Cells", kFields, kLetters));
    // Each case on a compact row, and on a row of the same value whose
    // cells are built; each also as a constant.
    zorvan::FieldList constants{1};
    for (const Case& c : cases) {
        const int col = ColumnOf(c.letter);
        c.onRow(NewRow(rs), col);
        clsRowData& built = NewRow(cells);
        c.onRow(built, col);
        ASSERT_NE(built.GetField(col), nullptr);
        auto constant = testsupport::Cell(c.letter);
        c.onCell(*constant);
        constants.Add(constant.release());
    }
    // Compare, less, greater, their mixes and negations; texts contained,
    // starting, ending, and a pattern; no test.
    const int flags[] = {0x010, 0x020, 0x040, 0x030, 0x050, 0x011, 0x021,
                         0x080, 0x0A0, 0x0C0, 0x180, 0x081, 0x280, 0x400};
    for (std::size_t r = 0; r < cases.size(); ++r) {
        SCOPED_TRACE(std::string(cases[r].what) + " " + cases[r].letter);
        const clsRowData& compact = *rs.GetRow(static_cast<int>(r))->GetRowData();
        const clsRowData& built = *cells.GetRow(static_cast<int>(r))->GetRowData();
        const int col = ColumnOf(cases[r].letter);
        const clsField* cell = built.GetField(col);
        for (std::size_t k = 0; k < cases.size(); ++k) {
            SCOPED_TRACE(std::string("against ") + cases[k].what + " " + cases[k].letter);
            const clsField* other = constants.Get(static_cast<int>(k));
            for (const int f : flags)
                EXPECT_EQ(compact.TestCondition(col, -static_cast<int>(k) - 1, f, &constants),
                          built.TestCondition(col, -static_cast<int>(k) - 1, f, &constants))
                    << f;
            EXPECT_EQ(compact.CompareFieldValue(col, other), cell->CompareSameType(other));
            const int otherCol = ColumnOf(cases[k].letter);
            const int expected =
                cell->CompareSameType(cells.GetRow(static_cast<int>(k))->GetField(otherCol));
            EXPECT_EQ(compact.CompareField(col, rs.GetRow(static_cast<int>(k)), otherCol), expected);
            EXPECT_EQ(compact.CompareField(col, cells.GetRow(static_cast<int>(k)), otherCol),
                      expected);
        }
        EXPECT_EQ(compact.CompareFieldValue(col, nullptr), cell->CompareSameType(nullptr));
        EXPECT_EQ(compact.CompareField(col, nullptr, 0), cell->CompareSameType(nullptr));
        // Two columns of the row itself; a constant that is not there.
        EXPECT_EQ(compact.TestCondition(col, 0, 0x010, &constants),
                  built.TestCondition(col, 0, 0x010, &constants));
        EXPECT_FALSE(compact.TestCondition(col, -static_cast<int>(cases.size()) - 1, 0x010,
                                           &constants));
        EXPECT_FALSE(compact.TestCondition(col, -1, 0x010, nullptr));
        EXPECT_TRUE(compact.KeepsValuesCompact()) << "comparing builds no cells";
    }
    for (int r = 0; r < rs.GetRowCount(); ++r)
        EXPECT_TRUE(rs.GetRow(r)->GetRowData()->KeepsValuesCompact());
}

// A value put as held, as a join puts it, lands as a cell of its class
// would take it, compact or in a built cell; a column of another class
// takes nothing.
TEST_F(CompactRowTest, HeldValuesPutAsTheirCellsTakeThem) {
    const std::string longText(40, 'x');
    for (const bool built : {false, true}) {
        SCOPED_TRACE(built ? "built cells" : "compact");
        clsRowData& row = NewRow(rs);
        if (built) {
            ASSERT_NE(row.GetField(0), nullptr);
        }
        const int t = ColumnOf('T'), l = ColumnOf('L'), f = ColumnOf('F');
        EXPECT_TRUE(row.PutHeld<int>(l, -7));
        EXPECT_TRUE(row.PutHeld<double>(f, 2.25));
        EXPECT_TRUE(row.PutHeld<clsString>(t, std::string_view("short")));
        zorvan::clsTField<int> intCell;
        intCell.AssignHeld(-7);
        zorvan::clsTField<double> doubleCell;
        doubleCell.AssignHeld(2.25);
        EXPECT_EQ(Shown(row, l), Shown(intCell));
        EXPECT_EQ(Shown(row, f), Shown(doubleCell));
        EXPECT_EQ(Str(row.GetString(t, 0)), "short");
        EXPECT_TRUE(row.PutHeld<clsString>(t, std::string_view(longText)));
        EXPECT_EQ(Str(row.GetString(t, 0)), longText);
        // Another class, or a column the row has not: nothing taken.
        const std::string before = Shown(row, ColumnOf('S'));
        EXPECT_FALSE(row.PutHeld<int>(ColumnOf('S'), 5));
        EXPECT_FALSE(row.PutHeld<double>(l, 1.0));
        EXPECT_FALSE(row.PutHeld<clsString>(ColumnOf('D'), std::string_view("x")));
        EXPECT_FALSE(row.PutHeld<int>(rs.GetColCount(), 5));
        EXPECT_EQ(Shown(row, ColumnOf('S')), before);
        EXPECT_EQ(row.GetInt(l, 0), -7);
        EXPECT_EQ(row.KeepsValuesCompact(), !built);
    }
}

// The forms a row is written in and read from, kept compact: its buffer
// form and its line form come back as its cells would give them.
TEST_F(CompactRowTest, BufferAndLineFormsReadBackIntoCompactValues) {
    clsRowData& row = NewRow(rs);
    for (const Case& c : Cases())
        c.onRow(row, ColumnOf(c.letter));
    clsString line;
    ASSERT_TRUE(row.GetLine(line, false, 0, "|"));

    clsRowData& fromBuffer = NewRow(rs);
    ASSERT_TRUE(fromBuffer.ReadFromBuffer(0, 0, Text(CellsOf(row))));
    for (int col = 0; col < rs.GetColCount(); ++col)
        EXPECT_EQ(Shown(fromBuffer, col), Shown(row, col)) << col;
    // Each piece of the line as the cell of its column reads it.
    clsRowData& fromLine = NewRow(rs);
    ASSERT_TRUE(fromLine.SetFromLine(line, false, "|", false, nullptr, -1));
    const std::string pieces = Str(line) + "\t";
    std::size_t start = 0;
    for (int col = 0; col < rs.GetColCount(); ++col) {
        const std::size_t tab = pieces.find('\t', start);
        ASSERT_NE(tab, std::string::npos);
        const auto cell = testsupport::Cell(kLetters[col]);
        cell->SetText(Text(pieces.substr(start, tab - start)), "|");
        EXPECT_EQ(Shown(fromLine, col), Shown(*cell)) << col;
        start = tab + 1;
    }
    EXPECT_TRUE(fromBuffer.KeepsValuesCompact());
    EXPECT_TRUE(fromLine.KeepsValuesCompact());
    // A column the row has not: no cell, the empty value, nothing set.
    const int none = rs.GetColCount();
    CompactCell view;
    EXPECT_EQ(row.ViewField(none, view), nullptr);
    EXPECT_EQ(row.GetValueCount(none), -1);
    EXPECT_EQ(Str(row.GetString(none, 0)), "");
    row.SetString(none, "x", 0);
    EXPECT_EQ(row.GetFieldCount(), none);
}

} // namespace
