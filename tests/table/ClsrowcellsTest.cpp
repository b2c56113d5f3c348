// The cells of a data row held in one block (Clsrowcells.h): every letter
// built in place, written, read, copied, exchanged and ended, beside cells
// the row is given one at a time. Under AddressSanitizer a cell ended twice,
// deleted instead of ended, or left behind shows at once.
#include "table/Clsrowcells.h"

#include "QuilBase/Clsstring.h"
#include "table/Clsfield.h"
#include "table/Clsfieldcollection.h"
#include "table/Clsformulafield.h"
#include "table/Clsrow.h"
#include "table/Clstableinfo.h"
#include "table/Fieldtypes.h"
#include "table/Memorypolicy.h"
#include "tests/support/FailingHeap.h"
#include "tests/support/Tablecells.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

using quilbase::clsString;
using testsupport::Str;
using zorvan::clsField;
using zorvan::clsRowCells;
using zorvan::clsRowData;
using zorvan::clsRowReference;
using zorvan::clsTableInfo;
using zorvan::clsTField;

namespace {

// Every listed letter, single and array, then an unlisted letter (a text
// cell).
std::string EveryLetter() {
    std::string letters;
    for (const zorvan::FieldType& type : zorvan::kFieldTypes) {
        letters += type.letter;
        letters += static_cast<char>(type.letter - 'A' + 'a');
    }
    return letters + "X";
}

std::string FieldNames(std::size_t n) {
    std::string names;
    for (std::size_t i = 0; i < n; ++i)
        names += (i ? ",c" : "c") + std::to_string(i);
    return names;
}

std::unique_ptr<clsTableInfo> Definition(const std::string& letters) {
    auto def = std::make_unique<clsTableInfo>();
    def->Set(
        nullptr,
        {.name = "Tab", .fields = FieldNames(letters.size()).c_str(), .letters = letters.c_str()});
    return def;
}

// A free row whose cells BuildFields makes from the letters.
std::unique_ptr<clsRowData> BuiltRow(const std::string& letters) {
    auto row = std::make_unique<clsRowData>(nullptr, false);
    row->BuildFields(*Definition(letters));
    row->SetId(7);
    return row;
}

// The same cells, each a heap cell of its own given by AddField, as empty as
// BuildFields leaves them.
std::unique_ptr<clsRowData> AddedRow(const std::string& letters) {
    auto row = std::make_unique<clsRowData>(nullptr, false);
    for (const char letter : letters) {
        clsField* cell = zorvan::NewFieldForLetter(letter);
        if (!zorvan::IsArrayLetter(letter)) cell->SetString(quilbase::EmptyString(), 0);
        EXPECT_GE(row->AddField(cell), 0);
    }
    row->SetId(7);
    return row;
}

// A value every kind keeps as it is given: an array gets two elements.
void Fill(clsRowData& row, const std::string& letters) {
    for (int col = 0; col < static_cast<int>(letters.size()); ++col) {
        const clsString value = std::to_string(col % 2 + 1).c_str();
        row.SetString(col, value, 0);
        if (zorvan::IsArrayLetter(letters[col])) row.SetString(col, "1", 1);
    }
}

std::string BufferOf(const zorvan::clsRow& row) {
    clsString out;
    row.WriteToBuffer(out, 0, 0);
    return std::string(out.c_str(), static_cast<std::size_t>(out.Length()));
}

std::string Texts(const zorvan::clsRow& row) {
    clsString out;
    row.GetLine(out, false, 0, "|");
    return Str(out);
}

} // namespace

// A built row and a row of cells given one at a time hold, write and read
// the same: the empty values, the values set, each stored form.
TEST(RowCells, EveryLetterBuiltInPlaceHoldsWhatHeapCellsHold) {
    const std::string letters = EveryLetter();
    auto built = BuiltRow(letters);
    auto added = AddedRow(letters);
    ASSERT_EQ(built->GetFieldCount(), static_cast<int>(letters.size()));
    for (int col = 0; col < built->GetFieldCount(); ++col) {
        SCOPED_TRACE(letters[col]);
        ASSERT_NE(built->GetField(col), nullptr);
        EXPECT_EQ(typeid(*built->GetField(col)), typeid(*added->GetField(col)));
    }
    EXPECT_EQ(BufferOf(*built), BufferOf(*added));
    EXPECT_EQ(Texts(*built), Texts(*added));

    Fill(*built, letters);
    Fill(*added, letters);
    EXPECT_EQ(BufferOf(*built), BufferOf(*added));
    EXPECT_EQ(Texts(*built), Texts(*added));
    EXPECT_EQ(built->GetValueCount(1), 2); // the text array

    // Read back from the buffer form into a fresh built row.
    auto read = BuiltRow(letters);
    clsString buffer;
    for (int col = 0; col < built->GetFieldCount(); ++col)
        built->GetField(col)->WriteToBuffer(0, 0, buffer);
    ASSERT_TRUE(read->ReadFromBuffer(0, 0, buffer));
    EXPECT_EQ(Texts(*read), Texts(*built));
}

// Copies between rows, exchanges and moves keep every value with its column;
// a copy of another class takes the column's place, and building again ends
// every cell of the old block.
TEST(RowCells, CopyExchangeMoveAndRebuildKeepTheValues) {
    const std::string letters = EveryLetter();
    auto source = BuiltRow(letters);
    Fill(*source, letters);
    auto copy = BuiltRow(letters);
    clsField* const firstCell = copy->GetField(0);
    ASSERT_TRUE(copy->CopyFrom(source.get(), 0, false));
    EXPECT_EQ(Texts(*copy), Texts(*source));
    EXPECT_EQ(copy->GetField(0), firstCell); // copied into the cell in place
    // The copy owns its values: changing the source leaves it alone.
    source->SetString(0, "changed", 0);
    source->SetString(1, "changed", 1);
    EXPECT_EQ(Str(copy->GetString(0, 0)), "1");
    EXPECT_EQ(Str(copy->GetString(1, 1)), "1");

    // A cell of another class (an int into a text column) replaces the cell.
    auto ints = BuiltRow("L");
    ints->SetInt(0, 42, 0);
    ASSERT_TRUE(copy->CopyFrom(ints.get(), 0, false));
    EXPECT_EQ(typeid(*copy->GetField(0)), typeid(clsTField<int>));
    EXPECT_EQ(copy->GetInt(0, 0), 42);

    const std::string before = Texts(*copy);
    ASSERT_TRUE(copy->ExchangeFields(0, 5));
    EXPECT_EQ(copy->GetInt(5, 0), 42);
    ASSERT_TRUE(copy->ExchangeFields(0, 5));
    ASSERT_TRUE(copy->MoveField(0, 10));
    EXPECT_EQ(copy->GetInt(10, 0), 42);
    ASSERT_TRUE(copy->MoveField(10, 0));
    EXPECT_EQ(Texts(*copy), before);
    EXPECT_FALSE(copy->ExchangeFields(0, copy->GetFieldCount()));
    EXPECT_FALSE(copy->MoveField(-1, 0));

    // Again over the same row: every cell of the first block ends.
    EXPECT_EQ(copy->BuildFields(*Definition(letters)), static_cast<int>(letters.size()));
    EXPECT_EQ(Texts(*copy), Texts(*AddedRow(letters)));
}

// Cells given one at a time after the built ones: they are read and set as
// the built ones, move among them, and leave by RemoveField as they do.
TEST(RowCells, AddedCellsMixWithBuiltCells) {
    auto row = BuiltRow("LTd");
    auto* added = new clsTField<clsString>;
    ASSERT_EQ(row->AddField(added), 3);
    ASSERT_EQ(row->AddField(zorvan::NewFieldForLetter('l')), 4);
    ASSERT_EQ(row->AddField(nullptr), 5);
    EXPECT_EQ(row->GetFieldCount(), 6);
    row->SetInt(0, 9, 0);
    row->SetString(1, "built", 0);
    row->SetString(3, "added", 0);
    row->SetInt(4, 3, 2);
    EXPECT_EQ(row->GetField(3), added);
    EXPECT_EQ(row->GetValueCount(4), 3);
    EXPECT_EQ(row->GetValueCount(5), -1);

    ASSERT_TRUE(row->ExchangeFields(1, 3));
    EXPECT_EQ(Str(row->GetString(1, 0)), "added");
    EXPECT_EQ(Str(row->GetString(3, 0)), "built");
    // A built cell and a given one leave alike; the trailing null goes with
    // the first removal, as a list drops trailing empty slots.
    ASSERT_TRUE(row->RemoveField(3));
    EXPECT_EQ(row->GetFieldCount(), 4);
    ASSERT_TRUE(row->RemoveField(0));
    ASSERT_TRUE(row->RemoveField(1));
    EXPECT_EQ(row->GetFieldCount(), 2);
    EXPECT_FALSE(row->RemoveField(2));
    EXPECT_EQ(Str(row->GetString(0, 0)), "added");
    EXPECT_EQ(row->GetValueCount(1), 3);
}

// A formula column's cell is the row's own, given to the block's slot.
TEST(RowCells, AFormulaColumnGetsACellOfItsRow) {
    const auto def = Definition("L=T");
    auto row = std::make_unique<clsRowData>(nullptr, false);
    ASSERT_EQ(row->BuildFields(*def), 3);
    using Formula = zorvan::clsTFormulaField<clsString>;
    EXPECT_NE(dynamic_cast<Formula*>(row->GetField(1)), nullptr);
    auto other = std::make_unique<clsRowData>(nullptr, false);
    other->BuildFields(*def);
    // A formula cell copied into a formula column stays one, of the new row.
    ASSERT_TRUE(other->CopyFrom(row.get(), 0, false));
    EXPECT_NE(dynamic_cast<Formula*>(other->GetField(1)), nullptr);
    EXPECT_NE(other->GetField(1), row->GetField(1));
}

// A reference reaches the built cells of its data row and writes through.
TEST(RowCells, AReferenceReachesTheBlockCells) {
    auto data = BuiltRow("LTf");
    clsRowReference ref(nullptr, data.get());
    EXPECT_EQ(ref.GetField(2), data->GetField(2));
    ref.SetInt(0, 5, 0);
    ref.SetString(1, "via ref", 0);
    ref.SetDouble(2, 1.5, 1);
    EXPECT_EQ(data->GetInt(0, 0), 5);
    EXPECT_EQ(Str(data->GetString(1, 0)), "via ref");
    EXPECT_EQ(data->GetValueCount(2), 2);
    ASSERT_TRUE(ref.ExchangeFields(0, 1));
    EXPECT_EQ(Str(ref.GetString(0, 0)), "via ref");
    ref.Clear();
    EXPECT_EQ(ref.GetField(0), nullptr);
    EXPECT_EQ(Str(data->GetString(0, 0)), "via ref");
}

// The container alone: a slot replaced, removed, grown past the block, and a
// refused slot array that changes nothing.
TEST(RowCells, SlotsBeyondTheBlockAndARefusedGrowth) {
    clsRowCells cells;
    cells.Build("LT=");
    ASSERT_EQ(cells.Count(), 3);
    EXPECT_TRUE(cells.InBlock(cells.Get(0)));
    EXPECT_EQ(cells.Get(2), nullptr); // the formula letter's slot waits for its cell
    auto* given = new clsTField<int>(4);
    ASSERT_TRUE(cells.Replace(2, given));
    EXPECT_FALSE(cells.InBlock(given));
    // A block cell replaced by a given one, and a given one by another.
    ASSERT_TRUE(cells.Replace(0, new clsTField<int>(1)));
    ASSERT_TRUE(cells.Replace(2, new clsTField<int>(2)));
    auto outside = std::make_unique<clsTField<int>>(3);
    EXPECT_FALSE(cells.Replace(3, outside.get())); // out of range: stays the caller's
    {
        const testsupport::FailingHeap refuse(0, 1);
        auto* refused = new clsTField<int>(3);
        EXPECT_EQ(cells.Add(refused), -1);
        delete refused;
    }
    EXPECT_EQ(cells.Count(), 3);
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(cells.Add(new clsTField<int>(i)), 3 + i);
    EXPECT_EQ(cells.Get(22)->GetInt(0), 19);
    EXPECT_EQ(cells.Get(2)->GetInt(0), 2);
    ASSERT_TRUE(cells.Move(22, 0));
    EXPECT_EQ(cells.Get(0)->GetInt(0), 19);
    ASSERT_TRUE(cells.Remove(1)); // a given cell
    ASSERT_TRUE(cells.Remove(0));
    EXPECT_TRUE(cells.InBlock(cells.Get(0))); // the text cell of the block
    cells.Clear();
    EXPECT_EQ(cells.Count(), 0);
    EXPECT_EQ(cells.Get(0), nullptr);
}

// CopyFieldValue copies between cells of one plain class only.
TEST(RowCells, ValuesCopyOnlyBetweenCellsOfOneClass) {
    clsTField<int> a(5), b(0);
    EXPECT_TRUE(zorvan::CopyFieldValue(b, a));
    EXPECT_EQ(b.GetInt(0), 5);
    clsTField<double> d(1.5);
    EXPECT_FALSE(zorvan::CopyFieldValue(b, d));
    zorvan::clsFieldCollection<int> list, other;
    list.SetInt(7, 2);
    ASSERT_TRUE(zorvan::CopyFieldValue(other, list));
    EXPECT_EQ(other.GetCount(), 3);
    EXPECT_EQ(other.GetInt(2), 7);
    ASSERT_TRUE(zorvan::CopyFieldValue(other, other));
    EXPECT_EQ(other.GetCount(), 3);
    zorvan::clsTFormulaField<clsString> formula(nullptr, "1+1");
    clsTField<clsString> text;
    EXPECT_FALSE(zorvan::CopyFieldValue(text, formula));
    EXPECT_FALSE(zorvan::CopyFieldValue(formula, text));
}

// The memory policy is made once: every caller, on any thread, gets the
// same answer.
TEST(MemoryPolicy, KeepFreedMemoryIsMadeOnceForEveryCaller) {
    const bool first = zorvan::KeepFreedMemory();
    std::vector<char> answers(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < answers.size(); ++i)
        threads.emplace_back([&answers, i] { answers[i] = zorvan::KeepFreedMemory(); });
    for (std::thread& t : threads)
        t.join();
    for (const char answer : answers)
        EXPECT_EQ(answer != 0, first);
    EXPECT_EQ(zorvan::KeepFreedMemory(), first);
}
