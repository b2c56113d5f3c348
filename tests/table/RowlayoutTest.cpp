// The layout of a row's block (Clsrowcells.cpp), worked out once per table
// letters and kept by the thread: rows of tables whose letters differ, come
// in turn, outnumber the kept layouts, change under the same length or go
// past the widest kept layout each get the cells of their own letters, in
// any thread; and rows of letters laid out once the layouts' numbers have
// run out hold and change their cells as the others do.
#include "QuilBase/Clsstring.h"
#include "table/Clsfield.h"
#include "table/Clsrowcells.h"
#include "table/Fieldtypes.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

using quilbase::clsString;
using zorvan::clsField;
using zorvan::clsRowCells;

namespace {

// Whether cells holds, column by column, a cell of the class NewFieldForLetter
// makes for the letter (none for '='), each inside the block.
::testing::AssertionResult HoldsCellsOf(const clsRowCells& cells, const std::string& letters) {
    if (cells.Count() != static_cast<int>(letters.size()))
        return ::testing::AssertionFailure() << "count " << cells.Count();
    for (int i = 0; i < cells.Count(); ++i) {
        const std::unique_ptr<clsField> expected(zorvan::NewFieldForLetter(letters[i]));
        const clsField* cell = cells.Get(i);
        if (!expected) {
            if (cell) return ::testing::AssertionFailure() << "column " << i << ": a cell for '='";
            continue;
        }
        if (!cell || typeid(*cell) != typeid(*expected) || !cells.InBlock(cell))
            return ::testing::AssertionFailure() << "column " << i << " of " << letters;
    }
    return ::testing::AssertionSuccess();
}

// A table of n columns cycling through every listed letter, both cases, and
// a text letter.
std::string Wide(int n) {
    const std::string cycle = "TtBbCcDdFfHhIiLlSsUuX=";
    std::string letters;
    for (int i = 0; i < n; ++i)
        letters += cycle[static_cast<std::size_t>(i) % cycle.size()];
    return letters;
}

} // namespace

// Rows of more tables than the thread keeps layouts of, built in turn and
// again, among them letters of the same length that differ in one place,
// a table wider than the kept layouts and one of a single column.
TEST(RowLayout, EveryRowGetsTheCellsOfItsOwnLetters) {
    const std::vector<std::string> tables = {
        "LTTFCDBUl", "LTTFCDBUt", "TLTFCDBUl", "=T",      "D",
        "bcdfhilsu", "X",         Wide(129),   Wide(300), "LTTFCDBUl",
    };
    std::vector<std::unique_ptr<clsRowCells>> rows;
    for (int round = 0; round < 3; ++round)
        for (const std::string& letters : tables) {
            auto& row = rows.emplace_back(std::make_unique<clsRowCells>());
            row->Build(clsString(letters.c_str()));
            EXPECT_TRUE(HoldsCellsOf(*row, letters));
        }
    // The cells built first still hold their own values once the others are
    // built: no two rows share a block.
    for (const auto& row : rows)
        for (int col = 0; col < row->Count(); ++col)
            if (clsField* cell = row->Get(col)) cell->SetString(clsString().SetInt(col), 0);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string& letters = tables[i % tables.size()];
        for (int col = 0; col < rows[i]->Count(); ++col) {
            const std::unique_ptr<clsField> expected(zorvan::NewFieldForLetter(letters[col]));
            if (!expected) continue;
            expected->SetString(clsString().SetInt(col), 0);
            EXPECT_EQ(rows[i]->Get(col)->GetString(0), expected->GetString(0)) << i << " " << col;
        }
    }
}

// Threads building rows of different tables at once each lay out their own.
TEST(RowLayout, ThreadsBuildTheirOwnTablesAtOnce) {
    const std::vector<std::string> tables = {"LTTFCDBUl", "TLTFCDBUl", "bcdfhilsu", "UUUU"};
    std::vector<std::thread> threads;
    std::vector<int> wrong(tables.size(), 0);
    for (std::size_t t = 0; t < tables.size(); ++t)
        threads.emplace_back([&, t] {
            for (int r = 0; r < 200; ++r) {
                clsRowCells row;
                row.Build(clsString(tables[t].c_str()));
                row.Build(clsString(tables[(t + 1) % tables.size()].c_str()));
                if (!HoldsCellsOf(row, tables[(t + 1) % tables.size()])) ++wrong[t];
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (std::size_t t = 0; t < tables.size(); ++t)
        EXPECT_EQ(wrong[t], 0) << tables[t];
}

namespace {

// The k-th string of four letters, each case of each listed letter.
std::string FourLetters(int k) {
    const std::string letters = "TBCDFHILSUtbcdfhilsu";
    const auto n = static_cast<int>(letters.size());
    std::string out;
    for (int i = 0; i < 4; ++i, k /= n)
        out += letters[static_cast<std::size_t>(k % n)];
    return out;
}

// Rows built of more new letters than layouts are numbered: what goes wrong,
// empty when nothing does.
std::string RowsPastTheNumbers() {
    std::string wrong;
    const auto note = [&](const std::string& what) { wrong += what + "\n"; };
    int plain = 0, slotted = 0;
    bool slottedSeen = false;
    std::unique_ptr<clsRowCells> numbered, unnumbered;
    std::string numberedLetters, unnumberedLetters;
    for (int k = 0; k < static_cast<int>(zorvan::RowCellLayout::kNumbers) + 16; ++k) {
        const std::string letters = FourLetters(k);
        auto row = std::make_unique<clsRowCells>();
        row->Build(clsString(letters.c_str()));
        if (!HoldsCellsOf(*row, letters)) note("cells of " + letters);
        // Once a layout comes without a number, every later one does.
        if (row->HasSlots()) {
            ++slotted;
            slottedSeen = true;
            if (!unnumbered) unnumbered = std::move(row), unnumberedLetters = letters;
        } else {
            ++plain;
            if (slottedSeen) note("a number after the last: " + letters);
            if (!numbered) numbered = std::move(row), numberedLetters = letters;
        }
    }
    if (plain >= static_cast<int>(zorvan::RowCellLayout::kNumbers))
        note("more numbers than there are");
    if (slotted < 16) note("too few rows past the numbers");
    if (!numbered || !unnumbered) return wrong + "no row of each kind\n";

    // The row past the numbers: written, read, changed, built again.
    for (int col = 0; col < 4; ++col)
        unnumbered->Get(col)->SetString(clsString().SetInt(col + 1), 0);
    unnumbered->Get(0)->SetString("7", 0);
    if (!unnumbered->Swap(0, 3) || !unnumbered->Remove(1) || unnumbered->Count() != 3)
        note("swap and remove");
    const clsField* moved = unnumbered->Get(2);
    if (!moved || moved->GetString(0) != clsString("7") || !unnumbered->InBlock(moved))
        note("the swapped cell");
    unnumbered->Build(clsString(numberedLetters.c_str()));
    if (unnumbered->HasSlots() || !HoldsCellsOf(*unnumbered, numberedLetters))
        note("built again of numbered letters");
    numbered->Build(clsString(unnumberedLetters.c_str()));
    if (!numbered->HasSlots() || !HoldsCellsOf(*numbered, unnumberedLetters))
        note("built again of letters past the numbers");
    numbered->Clear();
    if (numbered->Count() != 0 || numbered->Get(0)) note("cleared");
    return wrong;
}

} // namespace

// In a process of its own: the layouts made stay numbered or unnumbered for
// the rest of the process.
TEST(RowLayoutNumbersDeathTest, RowsPastTheLayoutsNumbersHoldTheirCells) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::string wrong = RowsPastTheNumbers();
            std::fputs(wrong.c_str(), stderr);
            std::exit(wrong.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
