// What a loaded row holds, byte for byte, and that holding less reads the
// same: a text cell keeps no pointer of its own for the clsString of
// GetValueAddress() (the process keeps it, for the cells asked, in a store
// of its own), a row's blob id is the id alone, and a small array keeps its
// elements inside the cell.
#include "QuilBase/Clsstring.h"
#include "table/Cellheap.h"
#include "table/Celltext.h"
#include "table/Clsblobid.h"
#include "table/Clsfield.h"
#include "table/Clsfieldcollection.h"
#include "table/Clsrow.h"
#include "table/Clsrowcells.h"
#include "table/Fieldtypes.h"
#include "tests/support/HeapWatch.h"
#include "tests/support/Tablecells.h"

#include <atomic>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

using namespace zorvan;
using testsupport::Cell;
using testsupport::HeapWatch;
using testsupport::Str;

namespace {

clsString Text(const std::string& bytes) {
    return clsString(std::string_view(bytes));
}

// The buffer form of a text cell holding bytes.
clsString BufferOf(const std::string& bytes) {
    clsTStringField source;
    source.SetString(Text(bytes), 0);
    clsString buffer;
    source.WriteToBuffer(0, 0, buffer);
    return buffer;
}

// The texts around the places where a text cell's storage changes.
const std::vector<std::string> kTexts = {
    "",
    "a",
    std::string(CellText::kInlineBytes, 'c'),
    std::string(CellText::kInlineBytes + 1, 'd'),
    "un nome di media lunghezza",
    std::string(300, 'e'),
    std::string("long text with a nul\0past the inline limit", 43),
};

} // namespace

TEST(RowMemory, ATextCellIsItsVtablePointerAndItsSixteenBytes) {
    EXPECT_EQ(sizeof(CellText), 16u);
    for (const char letter : {'T', 'X', '#'}) {
        SCOPED_TRACE(letter);
        EXPECT_LE(FieldBytesForLetter(letter), 24u);
    }
}

// The clsString of GetValueAddress() is kept from the first call until the
// text changes or the cell goes, and only for the cells asked: reading,
// comparing, copying and storing a cell make none.
TEST(RowMemory, ATextCellsClsStringIsKeptOnlyWhileItIsAsked) {
    const std::size_t before = CellText::StringsKept();
    for (const std::string& bytes : kTexts) {
        SCOPED_TRACE(bytes.size());
        const clsString buffer = BufferOf(bytes);
        auto cell = std::make_unique<clsTStringField>();
        ASSERT_EQ(cell->ReadFromBuffer(0, 0, buffer.c_str(), buffer.Length()), buffer.Length());
        EXPECT_EQ(Str(cell->GetString(0)), bytes);
        clsString stored;
        cell->WriteToBuffer(0, 0, stored);
        std::unique_ptr<clsField> clone(cell->Clone());
        EXPECT_EQ(cell->CompareSameType(clone.get()), 0);
        EXPECT_EQ(CellText::StringsKept(), before) << "nothing asked for a clsString";

        const clsString* shown = cell->GetValueAddress();
        EXPECT_EQ(Str(*shown), bytes);
        EXPECT_EQ(cell->GetValueAddress(), shown);
        EXPECT_EQ(CellText::StringsKept(), before + 1);

        // A damaged buffer form changes nothing: the same clsString stays.
        if (!bytes.empty()) {
            EXPECT_EQ(cell->ReadFromBuffer(0, 0, buffer.c_str(), buffer.Length() - 1), -1);
            EXPECT_EQ(cell->GetValueAddress(), shown);
            EXPECT_EQ(CellText::StringsKept(), before + 1);
        }

        cell->SetString(Text(bytes + "+"), 0);
        EXPECT_EQ(CellText::StringsKept(), before) << "a change frees the clsString";
        EXPECT_EQ(Str(*cell->GetValueAddress()), bytes + "+");
        EXPECT_EQ(CellText::StringsKept(), before + 1);
        cell.reset();
        EXPECT_EQ(CellText::StringsKept(), before) << "the cell's end frees the clsString";
    }
}

// Many cells asked at once, some changed and asked again, the store growing
// under them: each answers its own text, one clsString each, all freed with
// the cells.
TEST(RowMemory, ManyTextCellsEachKeepTheirOwnClsString) {
    const std::size_t before = CellText::StringsKept();
    constexpr int kCells = 5000;
    std::vector<std::unique_ptr<clsTStringField>> cells;
    std::vector<const clsString*> shown;
    for (int i = 0; i < kCells; ++i) {
        cells.push_back(std::make_unique<clsTStringField>());
        cells.back()->SetString(clsString().SetInt(i) + (i % 2 ? "" : " past the inline limit"), 0);
        shown.push_back(cells.back()->GetValueAddress());
    }
    EXPECT_EQ(CellText::StringsKept(), before + kCells);
    for (int i = 0; i < kCells; i += 3) {
        cells[i]->SetString(clsString("changed ") + clsString().SetInt(i), 0);
        shown[i] = nullptr;
    }
    for (int i = 0; i < kCells; ++i) {
        SCOPED_TRACE(i);
        const std::string expected =
            i % 3 == 0 ? "changed " + std::to_string(i)
                       : std::to_string(i) + (i % 2 ? "" : " past the inline limit");
        if (shown[i]) {
            EXPECT_EQ(cells[i]->GetValueAddress(), shown[i]);
        }
        EXPECT_EQ(Str(*cells[i]->GetValueAddress()), expected);
    }
    EXPECT_EQ(CellText::StringsKept(), before + kCells);
    cells.clear();
    EXPECT_EQ(CellText::StringsKept(), before);
}

// Readers find their cells' clsStrings without the store's lock while
// another thread makes and frees clsStrings of its own cells, so that the
// store grows under the readers.
TEST(RowMemory, ReadersFindTheirClsStringsWhileTheStoreChanges) {
    constexpr int kReaders = 3;
    constexpr int kCells = 200;
    std::vector<std::vector<std::unique_ptr<clsTStringField>>> owned(kReaders);
    std::vector<std::vector<const clsString*>> first(kReaders);
    for (int t = 0; t < kReaders; ++t)
        for (int i = 0; i < kCells; ++i) {
            owned[t].push_back(std::make_unique<clsTStringField>());
            owned[t].back()->SetString(clsString().SetInt(t * kCells + i), 0);
            first[t].push_back(owned[t].back()->GetValueAddress());
        }
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kReaders; ++t)
        threads.emplace_back([&, t] {
            while (!stop.load()) {
                for (int i = 0; i < kCells; ++i) {
                    const clsString* at = owned[t][i]->GetValueAddress();
                    if (at != first[t][i] || Str(*at) != std::to_string(t * kCells + i))
                        wrong.fetch_add(1);
                }
            }
        });
    // The writer's own cells: asked for in growing numbers, then all freed.
    for (int round = 0; round < 20; ++round) {
        std::vector<std::unique_ptr<clsTStringField>> mine;
        for (int i = 0; i < 64 << (round % 6); ++i) {
            mine.push_back(std::make_unique<clsTStringField>());
            mine.back()->SetString(clsString("w") + clsString().SetInt(i), 0);
            ASSERT_EQ(Str(*mine.back()->GetValueAddress()), "w" + std::to_string(i));
        }
    }
    stop = true;
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(RowMemory, ARowsBlobIdIsTheIdAlone) {
    EXPECT_EQ(sizeof(clsBlobID), 8u);
    EXPECT_FALSE(std::is_polymorphic_v<clsBlobID>);
}

// The row: its vtable pointer, its id, flags and height in one word, its
// owner and its cells' word; what few rows have (a record-store key, a blob
// id, a height beyond 16 bits) is kept outside it, each value apart from
// the others, and a row made where an ended row was has none of them.
TEST(RowMemory, ARowIsFourWordsAndKeepsWhatFewRowsHaveOutside) {
    EXPECT_LE(sizeof(clsRowCells), 8u);
    EXPECT_LE(sizeof(clsRowData), 32u);
    EXPECT_LE(sizeof(clsRowReference), 32u);
    struct Kept {
        std::uint64_t storeKey;
        std::uint64_t blobId;
        int height;
    };
    constexpr int kRows = 50;
    const auto kept = [](int i) -> Kept {
        const auto n = static_cast<std::uint64_t>(i);
        return {i % 2 ? 0x1000000000ull + n : 0, i % 3 ? 0 : ~n,
                i % 5 == 0   ? 70000 + i
                : i % 5 == 1 ? -40000 - i
                : i % 5 == 2 ? 32767 - i
                             : -i};
    };
    std::vector<std::unique_ptr<clsRowData>> rows;
    for (int i = 0; i < kRows; ++i) {
        rows.push_back(std::make_unique<clsRowData>(nullptr, false));
        clsRowData& row = *rows.back();
        EXPECT_EQ(row.GetStoreKey(), 0u);
        EXPECT_EQ(row.GetBlobId().GetId(), 0u);
        EXPECT_EQ(row.GetHeight(), 0);
        const Kept k = kept(i);
        row.SetStoreKey(k.storeKey);
        row.SetBlobId(clsBlobID(k.blobId));
        row.SetHeight(k.height);
        row.MarkDeleted();
        EXPECT_EQ(row.GetFlags(), clsRow::kDeleted | clsRow::kModified) << i;
    }
    // Taken back one at a time, each leaving the others.
    rows[1]->SetStoreKey(0);
    rows[3]->SetBlobId(clsBlobID());
    rows[5]->SetHeight(12);
    rows[6]->SetHeight(-32768);
    rows[0]->SetStoreKey(~std::uint64_t{0});
    for (int i = 0; i < kRows; ++i) {
        SCOPED_TRACE(i);
        Kept expected = kept(i);
        if (i == 1) expected.storeKey = 0;
        if (i == 3) expected.blobId = 0;
        if (i == 5) expected.height = 12;
        if (i == 6) expected.height = -32768;
        if (i == 0) expected.storeKey = ~std::uint64_t{0};
        const clsRowData& row = *rows[static_cast<std::size_t>(i)];
        EXPECT_EQ(row.GetStoreKey(), expected.storeKey);
        EXPECT_EQ(row.GetBlobId().GetId(), expected.blobId);
        EXPECT_EQ(row.GetHeight(), expected.height);
        EXPECT_TRUE(row.IsDeleted());
    }
    // Rows made where ended rows with kept values were have none.
    rows.clear();
    for (int i = 0; i < kRows; ++i) {
        const auto row = std::make_unique<clsRowData>(nullptr, false);
        EXPECT_EQ(row->GetStoreKey(), 0u);
        EXPECT_EQ(row->GetBlobId().GetId(), 0u);
        EXPECT_EQ(row->GetHeight(), 0);
    }
}

// A small array's elements lie in the cell; a larger one's in a block of the
// cell heap, and the elements keep their values as they move between the
// two. (The heap's bytes are counted where AddressSanitizer's allocator
// counts them and every cell goes to the general heap.)
TEST(RowMemory, ASmallArrayKeepsItsElementsInTheCell) {
    if (!HeapWatch::Available() || cellheap::UsesSlabs())
        GTEST_SKIP() << "the cells are not on the counted general heap in this build";
    struct Case {
        char letter;
        const char* stored; // ";" separated
        const char* shown;  // "|" separated
        bool setInCell;     // through the setters, which grow the room 2, 4, 6, 8, 11...
        bool readInCell;    // through the buffer form, read into a room of its size
    } cases[] = {
        {'l', "7", "7", true, true},
        {'l', "65535;12", "65535|12", true, true},
        {'l', "1;2;3", "1|2|3", false, false},
        {'b', "1;0;1;1;0;0;1;1", "1|0|1|1|0|0|1|1", true, true},
        {'b', "1;0;1;1;0;0;1;1;1", "1|0|1|1|0|0|1|1|1", false, false},
        {'u', "1234567890123", "1234567890123", false, true}, // the setter's room is two
        {'u', "1;2", "1|2", false, false},
        {'t', "a", "a", false, false}, // a clsString never fits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.letter) + " " + c.stored);
        auto cell = Cell(c.letter);
        std::int64_t before = HeapWatch::Now();
        cell->SetText(c.stored, ";");
        EXPECT_EQ(HeapWatch::Now() == before, c.setInCell);
        EXPECT_EQ(Str(cell->GetText("|")), c.shown);

        clsString buffer;
        cell->WriteToBuffer(0, 0, buffer);
        auto read = Cell(c.letter);
        before = HeapWatch::Now();
        EXPECT_EQ(read->ReadFromBuffer(0, 0, buffer.c_str(), buffer.Length()), buffer.Length());
        EXPECT_EQ(HeapWatch::Now() == before, c.readInCell);
        EXPECT_EQ(Str(read->GetText("|")), c.shown);

        // Into a cell holding more, out of its block; a clone; a damaged form
        // leaves the elements as they were; growing out of the cell keeps
        // them.
        auto larger = Cell(c.letter);
        larger->SetText("1;2;3;4;5;6;7;8;9;10", ";");
        EXPECT_EQ(larger->ReadFromBuffer(0, 0, buffer.c_str(), buffer.Length()), buffer.Length());
        EXPECT_EQ(Str(larger->GetText("|")), c.shown);
        std::unique_ptr<clsField> clone(larger->Clone());
        EXPECT_EQ(Str(clone->GetText("|")), c.shown);
        EXPECT_EQ(clone->CompareSameType(cell.get()), 0);
        EXPECT_EQ(larger->ReadFromBuffer(0, 0, buffer.c_str(), buffer.Length() - 1), -1);
        EXPECT_EQ(Str(larger->GetText("|")), c.shown);
        larger->SetString(larger->GetString(0), 11);
        EXPECT_EQ(Str(larger->GetString(11)), Str(larger->GetString(0)));
        EXPECT_EQ(Str(larger->GetText("|")).rfind(c.shown, 0), 0u);
    }
}

// A built row of the columns of many loaded archives (a key, a code, a name,
// an amount, money, a day, a flag, a big number, two small numbers): its
// block and its one text too long to lie in its cell, nothing else.
TEST(RowMemory, ARowHoldsItsBlockAndItsLongTextsAlone) {
    if (!HeapWatch::Available() || cellheap::UsesSlabs())
        GTEST_SKIP() << "the cells are not on the counted general heap in this build";
    const char* letters = "LTTFCDBUl";
    const std::string name = "un nome di media lunghezza";
    std::size_t block = 0;
    for (const char* letter = letters; *letter; ++letter)
        block += FieldBytesForLetter(*letter);
    clsRowCells().Build(letters); // the layout of the letters, made once and kept
    const std::int64_t before = HeapWatch::Now();
    {
        clsRowCells cells;
        cells.Build(letters);
        cells.Get(0)->SetInt(1, 0);
        cells.Get(1)->SetString("C123456", 0);
        cells.Get(2)->SetString(Text(name), 0);
        cells.Get(3)->SetDouble(12.5, 0);
        cells.Get(4)->SetString("12,50", 0);
        cells.Get(5)->SetDateTime(testsupport::TheDate(), 0);
        cells.Get(6)->SetBool(true, 0);
        cells.Get(7)->SetInt64(1234567890123ull, 0);
        cells.Get(8)->SetInt(65535, 0);
        cells.Get(8)->SetInt(12, 1);
        EXPECT_EQ(HeapWatch::Now() - before, static_cast<std::int64_t>(block + name.size()));
        EXPECT_EQ(Str(cells.Get(2)->GetString(0)), name);
        EXPECT_EQ(Str(cells.Get(8)->GetText("|")), "65535|12");
    }
    EXPECT_EQ(HeapWatch::Now(), before);
}
