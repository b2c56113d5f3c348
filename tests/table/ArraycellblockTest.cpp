// Array cells keep their elements side by side in one block: a stored array
// is read into a block of its exact size, taken once, and the elements keep
// their values as the block grows, moves or is copied over.
#include "QuilBase/Clsfile.h"
#include "table/Clsfieldcollection.h"
#include "table/Fieldbytes.h"
#include "tests/support/FailingHeap.h"
#include "tests/support/Tablecells.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>

using namespace zorvan;
using testsupport::Cell;
using testsupport::Str;
using testsupport::TempDir;

namespace {

// The elements' text forms joined with "|".
std::string Elements(const clsField& f) {
    return Str(f.GetText("|"));
}

// The cell's file form under the key 0, written to a file in dir: its path.
std::string WrittenCell(const clsField& cell, const TempDir& dir) {
    const std::string path = dir.File("array.bin");
    clsFile file;
    EXPECT_TRUE(file.Open(clsString(path.c_str()), "wb") && cell.WriteToFile(0, 0, file) &&
                file.Close());
    return path;
}

// A text long enough to live in a heap block of its own.
std::string Long(char c) {
    return std::string(60, c);
}

} // namespace

// The file form of an array is read with one block for all its elements (a
// refused second block would cut the read short), appended after the
// elements the cell holds.
TEST(ArrayCellBlock, FileFormIsReadIntoOneBlockOfItsSize) {
    struct Case {
        char letter;
        const char* held;   // the cell's elements before the read, ";" separated
        const char* stored; // the elements written
        const char* after;
    } cases[] = {
        {'l', "", "1;2;3;4;5;6;7", "1|2|3|4|5|6|7"},
        {'t', "", "uno;due;tre;quattro;cinque", "uno|due|tre|quattro|cinque"},
        {'f', "9", "1.5;2.5;3.5", "9|1.5|2.5|3.5"},
        {'u', "", "1", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letter);
        auto source = Cell(c.letter);
        source->SetText(c.stored, ";");
        TempDir dir;
        const clsString path(WrittenCell(*source, dir).c_str());
        auto target = Cell(c.letter);
        if (*c.held) target->SetText(c.held, ";");
        clsFile file;
        ASSERT_TRUE(file.Open(path, "rb"));
        {
            testsupport::FailingHeap heap(1, 100);
            EXPECT_EQ(target->ReadFromFile(0, 0, file), source->GetCount());
        }
        EXPECT_EQ(Elements(*target), c.after);
    }
}

// The same form taken from bytes a load holds (TakeFileForm): values that
// fit in the cell stay there, taken without a block, so a heap that refuses
// every block refuses only a longer list (the cell then as it was); the
// elements grow on into a block as any others do.
TEST(ArrayCellBlock, ValuesTakenFromHeldBytesStayInTheCellWhenTheyFit) {
    struct Case {
        const char* held;   // the cell's elements before the take
        const char* stored; // the elements written
        bool refusing;      // every block refused during the take
        const char* after;  // null when the take is refused
    } cases[] = {
        {"", "", false, ""},
        {"", "7", false, "7"},
        {"", "7;-8", false, "7|-8"},
        {"", "7;-8;9", false, "7|-8|9"},
        {"", "7", true, "7"},
        {"", "7;-8", true, "7|-8"},
        {"", "7;-8;9", true, nullptr},
        {"4", "7", false, "4|7"},
        {"4", "7;-8", false, "4|7|-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.held) + " + " + c.stored + (c.refusing ? ", refused" : ""));
        auto source = Cell('l');
        if (*c.stored) source->SetText(c.stored, ";");
        TempDir dir;
        const std::string bytes = testsupport::ReadWholeFile(WrittenCell(*source, dir));
        // Exactly the bytes, in a block of their own: a read past them is caught.
        std::unique_ptr<unsigned char[]> held(new unsigned char[bytes.size()]);
        std::copy(bytes.begin(), bytes.end(), held.get());
        auto target = Cell('l');
        if (*c.held) target->SetText(c.held, ";");
        auto& ints = static_cast<clsFieldCollection<int>&>(*target);
        const unsigned char* at = held.get();
        bool took = false;
        {
            testsupport::FailingHeap heap(0, c.refusing ? 100 : 0);
            took = ints.TakeFileForm(at, held.get() + bytes.size());
        }
        if (!c.after) {
            EXPECT_FALSE(took);
            EXPECT_EQ(Elements(*target), c.held);
            continue;
        }
        ASSERT_TRUE(took);
        EXPECT_EQ(at, held.get() + bytes.size());
        EXPECT_EQ(Elements(*target), c.after);
        const int count = target->GetCount();
        target->SetInt(5, count + 1);
        EXPECT_EQ(Elements(*target), std::string(c.after) + (count > 0 ? "|" : "") + "0|5");
    }
}

// Text elements in heap blocks of their own move with the array's block as
// it grows and is copied over, and each copy owns its texts.
TEST(ArrayCellBlock, TextElementsSurviveGrowthAndCopies) {
    clsFieldCollection<clsString> texts;
    std::string expected;
    for (int i = 0; i < 40; ++i) {
        texts.SetString(Long(static_cast<char>('a' + i % 26)).c_str(), i);
        expected += (i > 0 ? "|" : "") + Long(static_cast<char>('a' + i % 26));
    }
    EXPECT_EQ(Elements(texts), expected);

    // Over a smaller array, a larger one and itself.
    clsFieldCollection<clsString> smaller, larger;
    smaller.SetText("x;y", ";");
    for (int i = 0; i < 60; ++i)
        larger.SetString("z", i);
    smaller.AssignFrom(texts);
    larger.AssignFrom(texts);
    texts.AssignFrom(texts);
    EXPECT_EQ(Elements(smaller), expected);
    EXPECT_EQ(Elements(larger), expected);
    EXPECT_EQ(Elements(texts), expected);

    std::unique_ptr<clsField> copy(texts.Clone());
    texts.SetString("cambiato", 0);
    EXPECT_EQ(Elements(*copy), expected);
    EXPECT_EQ(copy->Compare(&larger), 0);
    EXPECT_EQ(texts.Compare(&larger), 1);
}
