// The layout of a row's block (Clsrowcells.cpp), worked out once per table
// letters and kept by the thread: rows of tables whose letters differ, come
// in turn, outnumber the kept layouts, change under the same length or go
// past the widest kept layout each get the cells of their own letters, in
// any thread.
#include "table/Clsrowcells.h"

#include "QuilBase/Clsstring.h"
#include "table/Clsfield.h"
#include "table/Fieldtypes.h"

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
        "LTTFCDBUl", "LTTFCDBUt", "TLTFCDBUl", "=T", "D", "bcdfhilsu", "X", Wide(129), Wide(300),
        "LTTFCDBUl",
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
