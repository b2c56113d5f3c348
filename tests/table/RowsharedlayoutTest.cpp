// A built row keeps its cells where the shared layout of its letters puts
// them and no slot per column (Clsrowcells.h): the block holds the cells
// alone, rows of one table share one layout, and a row takes slots of its
// own only when a cell is given to it or its columns change order or number,
// the values staying where they were. A refused slot array leaves the row as
// it was.
#include "table/Clsrowcells.h"

#include "QuilBase/Clsstring.h"
#include "table/Clsfield.h"
#include "table/Clsrow.h"
#include "table/Clstableinfo.h"
#include "table/Fieldtypes.h"
#include "tests/support/FailingHeap.h"
#include "tests/support/Tablecells.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

using quilbase::clsString;
using testsupport::Str;
using zorvan::clsField;
using zorvan::clsRowCells;
using zorvan::clsRowData;
using zorvan::clsTField;

namespace {

const char* At(const clsField* cell) {
    return reinterpret_cast<const char*>(cell);
}

const clsField* FieldAt(const char* at) {
    return reinterpret_cast<const clsField*>(at);
}

// Every column's value as text ("-" for a missing cell), joined by '|'.
std::string Values(const clsRowCells& cells) {
    std::string out;
    for (int i = 0; i < cells.Count(); ++i) {
        const clsField* cell = cells.Get(i);
        out += (i ? "|" : "") + (cell ? Str(cell->GetString(0)) : std::string("-"));
    }
    return out;
}

// Built cells, column i holding i + 1.
void BuildFilled(clsRowCells& cells, const char* letters) {
    cells.Build(letters);
    for (int i = 0; i < cells.Count(); ++i)
        if (clsField* cell = cells.Get(i)) cell->SetString(clsString().SetInt(i + 1), 0);
}

std::unique_ptr<zorvan::clsTableInfo> Definition(const std::string& letters) {
    std::string names;
    for (std::size_t i = 0; i < letters.size(); ++i)
        names += (i ? ",c" : "c") + std::to_string(i);
    auto def = std::make_unique<zorvan::clsTableInfo>();
    def->Set(nullptr, {.name = "Tab", .fields = names.c_str(), .letters = letters.c_str()});
    return def;
}

} // namespace

// The block starts with column 0's cell and ends with the last one's: no
// slot per column before the cells, nothing after them.
TEST(RowSharedLayout, TheBlockHoldsTheCellsAlone) {
    const std::string letters = "LTTFCDBUl";
    clsRowCells cells;
    cells.Build(letters.c_str());
    ASSERT_EQ(cells.Count(), static_cast<int>(letters.size()));
    EXPECT_FALSE(cells.HasSlots());
    const char* first = At(cells.Get(0));
    EXPECT_FALSE(cells.InBlock(FieldAt(first - 1)));
    std::size_t at = 0;
    for (std::size_t i = 0; i < letters.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(At(cells.Get(static_cast<int>(i))), first + at);
        at += zorvan::FieldBytesForLetter(letters[i]);
    }
    EXPECT_TRUE(cells.InBlock(FieldAt(first + at - 1)));
    EXPECT_FALSE(cells.InBlock(FieldAt(first + at)));

    // Another row of the same letters lays its cells out alike, in a block
    // of its own.
    clsRowCells other;
    other.Build(letters.c_str());
    EXPECT_FALSE(other.HasSlots());
    EXPECT_FALSE(cells.InBlock(other.Get(0)));
    for (int i = 0; i < other.Count(); ++i)
        EXPECT_EQ(At(other.Get(i)) - At(other.Get(0)), At(cells.Get(i)) - first) << i;
}

// What gives a row slots of its own and what does not; in every case the
// cells keep their values and their places.
TEST(RowSharedLayout, ARowTakesSlotsOnlyWhenItsCellsChange) {
    struct Case {
        const char* name;
        std::function<void(clsRowCells&)> change;
        bool slots;
        const char* values;
    } cases[] = {
        {"read and write", [](clsRowCells& c) { c.Get(1)->SetString("abc", 0); }, false, "1|abc|3"},
        {"swap with itself", [](clsRowCells& c) { EXPECT_TRUE(c.Swap(1, 1)); }, false, "1|2|3"},
        {"replace by itself", [](clsRowCells& c) { EXPECT_TRUE(c.Replace(2, c.Get(2))); }, false,
         "1|2|3"},
        {"out of range", [](clsRowCells& c) { EXPECT_FALSE(c.Remove(3)); }, false, "1|2|3"},
        {"swap", [](clsRowCells& c) { EXPECT_TRUE(c.Swap(0, 2)); }, true, "3|2|1"},
        {"move", [](clsRowCells& c) { EXPECT_TRUE(c.Move(0, 2)); }, true, "2|3|1"},
        {"remove", [](clsRowCells& c) { EXPECT_TRUE(c.Remove(0)); }, true, "2|3"},
        {"replace", [](clsRowCells& c) { EXPECT_TRUE(c.Replace(1, new clsTField<int>(7))); }, true,
         "1|7|3"},
        {"add", [](clsRowCells& c) { EXPECT_EQ(c.Add(new clsTField<int>(4)), 3); }, true,
         "1|2|3|4"},
        {"add nothing", [](clsRowCells& c) { EXPECT_EQ(c.Add(nullptr), 3); }, true, "1|2|3|-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clsRowCells cells;
        BuildFilled(cells, "LTF");
        const clsField* text = cells.Get(1);
        c.change(cells);
        EXPECT_EQ(cells.HasSlots(), c.slots);
        EXPECT_EQ(Values(cells), c.values);
        // The block's text cell has not moved, wherever its column is now.
        bool found = false;
        for (int i = 0; i < cells.Count(); ++i)
            found = found || cells.Get(i) == text;
        EXPECT_TRUE(found || std::string(c.name) == "replace");
    }
}

// A refused slot array: Add answers -1, the others raise, and the row holds
// what it held, on the layout still; Replace ends the cell it was given (the
// leak checker sees it otherwise).
TEST(RowSharedLayout, ARefusedSlotArrayLeavesTheRowAsItWas) {
    struct Case {
        const char* name;
        std::function<void(clsRowCells&)> change;
    } cases[] = {
        {"add",
         [](clsRowCells& c) {
             auto* cell = new clsTField<int>(4);
             EXPECT_EQ(c.Add(cell), -1);
             delete cell;
         }},
        {"replace",
         [](clsRowCells& c) { EXPECT_THROW(c.Replace(0, new clsTField<int>(7)), std::bad_alloc); }},
        {"remove", [](clsRowCells& c) { EXPECT_THROW(c.Remove(0), std::bad_alloc); }},
        {"swap", [](clsRowCells& c) { EXPECT_THROW(c.Swap(0, 1), std::bad_alloc); }},
        {"move", [](clsRowCells& c) { EXPECT_THROW(c.Move(0, 1), std::bad_alloc); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clsRowCells cells;
        BuildFilled(cells, "LTF");
        {
            const testsupport::FailingHeap refuse(0, 1);
            c.change(cells);
        }
        EXPECT_FALSE(cells.HasSlots());
        EXPECT_EQ(Values(cells), "1|2|3");
        // Once the heap gives, the same change goes through.
        ASSERT_TRUE(cells.Swap(0, 2));
        EXPECT_EQ(Values(cells), "3|2|1");
    }
}

// Formula letters alone, or among others, leave their columns empty for the
// row's own cells; the empty and the single-column row.
TEST(RowSharedLayout, FormulaColumnsAndTheSmallestRows) {
    struct Case {
        const char* letters;
        const char* built;
    } cases[] = {{"=", "-"}, {"==", "-|-"}, {"=L=", "-|0|-"}, {"T", ""}, {"", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letters);
        clsRowCells cells;
        cells.Build(c.letters);
        EXPECT_EQ(cells.Count(), static_cast<int>(std::string(c.letters).size()));
        EXPECT_EQ(Values(cells), c.built);
        EXPECT_EQ(cells.Get(-1), nullptr);
        EXPECT_EQ(cells.Get(cells.Count()), nullptr);
        if (cells.Count() == 0) continue;
        ASSERT_TRUE(cells.Replace(0, new clsTField<int>(9)));
        EXPECT_EQ(Str(cells.Get(0)->GetString(0)), "9");
        // Built again: the slots go with the cells.
        cells.Build(c.letters);
        EXPECT_FALSE(cells.HasSlots());
        EXPECT_EQ(Values(cells), c.built);
    }
}

// Rows of a table: copied into one another, a column added to one of them,
// its cells exchanged; each keeps its values through it all.
TEST(RowSharedLayout, RowsCopyGrowAndExchangeOnTheSharedLayout) {
    const auto def = Definition("LTFd");
    clsRowData a(nullptr, false), b(nullptr, false);
    ASSERT_EQ(a.BuildFields(*def), 4);
    ASSERT_EQ(b.BuildFields(*def), 4);
    a.SetInt(0, 5, 0);
    a.SetString(1, "a text long enough to live outside any cell", 0);
    a.SetDouble(2, 2.5, 0);
    a.SetString(3, "7", 1);
    ASSERT_TRUE(b.CopyFrom(&a, 0, false));
    for (int col = 0; col < 4; ++col)
        EXPECT_EQ(Str(b.GetString(col, 0)), Str(a.GetString(col, 0))) << col;
    EXPECT_EQ(b.GetValueCount(3), 2);
    // The copy wrote into b's own cells.
    for (int col = 0; col < 4; ++col)
        EXPECT_NE(b.GetField(col), a.GetField(col));

    // The table gains a column: the row takes it beside its block's cells.
    ASSERT_EQ(a.AddField(zorvan::NewFieldForLetter('T')), 4);
    a.SetString(4, "new", 0);
    ASSERT_TRUE(a.ExchangeFields(0, 4));
    EXPECT_EQ(Str(a.GetString(0, 0)), "new");
    EXPECT_EQ(a.GetInt(4, 0), 5);
    ASSERT_TRUE(a.RemoveField(0));
    EXPECT_EQ(a.GetFieldCount(), 4);
    EXPECT_EQ(Str(a.GetString(0, 0)), "a text long enough to live outside any cell");
    EXPECT_EQ(a.GetInt(3, 0), 5);

    // A clone of each cell holds its value.
    for (int col = 0; col < 4; ++col) {
        const std::unique_ptr<clsField> clone(b.GetField(col)->Clone());
        EXPECT_EQ(clone->Compare(b.GetField(col)), 0) << col;
    }
}

// Threads making rows of the same new letters at once share one layout:
// each row's cells lie at the same distances from its first.
TEST(RowSharedLayout, ThreadsMakingTheSameNewLayoutAgree) {
    const std::string letters = "UTLbTCDFdHIS";
    constexpr int kThreads = 6;
    std::vector<std::vector<std::ptrdiff_t>> seen(kThreads);
    std::vector<int> slotted(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int r = 0; r < 50; ++r) {
                clsRowCells row;
                row.Build(letters.c_str());
                if (row.HasSlots()) ++slotted[t];
                if (r > 0) continue;
                for (int i = 0; i < row.Count(); ++i)
                    seen[t].push_back(At(row.Get(i)) - At(row.Get(0)));
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(slotted[t], 0);
        EXPECT_EQ(seen[t], seen[0]) << t;
    }
}
