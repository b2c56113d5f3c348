// Text cells: the cell keeps its text in a few bytes of its own (a short
// text inside the cell, a longer one in a block of its own) and makes the
// clsString of GetValueAddress() only when asked. The edges of that are
// checked here: the inline limit and one over, a text changing length in
// place, a text taken from the cell's own clsString, copies, order, and
// several threads asking for the clsString at once.
#include "table/Clsfield.h"

#include "table/Fieldtypes.h"

#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace zorvan;

namespace {

constexpr int kInline = CellText::kInlineBytes;

clsString Text(const std::string& bytes) {
    return clsString(std::string_view(bytes));
}

std::string Bytes(const clsString& text) {
    return std::string(text.View());
}

// A text cell holding bytes, set the way a loaded cell is: from its buffer
// form.
std::unique_ptr<clsTStringField> Loaded(const std::string& bytes) {
    clsTStringField source;
    source.SetString(Text(bytes), 0);
    clsString buffer;
    source.WriteToBuffer(0, 0, buffer);
    auto cell = std::make_unique<clsTStringField>();
    EXPECT_EQ(cell->ReadFromBuffer(0, 0, buffer.c_str(), buffer.Length()), buffer.Length());
    return cell;
}

// Everything a reader sees of the cell agrees with bytes.
void ExpectHolds(const clsTStringField& cell, const std::string& bytes) {
    EXPECT_EQ(Bytes(cell.GetString(0)), bytes);
    EXPECT_EQ(std::string(cell.ShownText()), bytes);
    const clsString* shown = cell.GetValueAddress();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(Bytes(*shown), bytes);
    EXPECT_EQ(shown->c_str()[shown->Length()], '\0');
    EXPECT_EQ(cell.GetValueAddress(), shown) << "the same clsString while the text is unchanged";
}

// The lengths around the places where the storage changes.
const std::vector<std::string> kTexts = {
    "",
    "a",
    std::string(kInline - 1, 'b'),
    std::string(kInline, 'c'),
    std::string(kInline + 1, 'd'),
    std::string(300, 'e'),
    std::string("nul\0inside", 10),
    std::string("long text with a nul\0past the inline limit", 43),
};

} // namespace

TEST(TextCell, IsSmallerThanAClsString) {
    // The vtable pointer and the text's 16 bytes (the clsString made on
    // demand is kept outside the cell).
    EXPECT_LE(sizeof(clsTStringField), 32u);
    EXPECT_LT(sizeof(clsTStringField), sizeof(clsString));
    for (const char letter : {'T', 'X', '#'}) {
        SCOPED_TRACE(letter);
        EXPECT_LE(FieldBytesForLetter(letter), 32u);
    }
}

TEST(TextCell, HoldsEveryLengthThroughEveryPath) {
    for (const std::string& bytes : kTexts) {
        SCOPED_TRACE(bytes.size());
        clsTStringField set;
        set.SetString(Text(bytes), 0);
        ExpectHolds(set, bytes);

        clsTStringField value(Text(bytes));
        ExpectHolds(value, bytes);

        ExpectHolds(*Loaded(bytes), bytes);

        std::unique_ptr<clsField> clone(set.Clone());
        ASSERT_EQ(typeid(*clone), typeid(clsTStringField));
        ExpectHolds(static_cast<const clsTStringField&>(*clone), bytes);
        EXPECT_EQ(set.CompareSameType(clone.get()), 0);

        clsTStringField copied;
        copied.SetString(Text("old text longer than the inline room"), 0);
        ASSERT_TRUE(CopyFieldValue(copied, set));
        ExpectHolds(copied, bytes);
    }
}

TEST(TextCell, ChangesLengthInPlace) {
    // Every pair of lengths in turn, through inline and heap storage, on one
    // cell whose clsString is taken before each change.
    clsTStringField cell;
    for (const std::string& from : kTexts) {
        for (const std::string& to : kTexts) {
            SCOPED_TRACE(std::to_string(from.size()) + " to " + std::to_string(to.size()));
            cell.SetString(Text(from), 0);
            ExpectHolds(cell, from);
            cell.SetValue(Text(to));
            ExpectHolds(cell, to);
        }
    }
}

TEST(TextCell, TakesItsOwnTextBackAfterTheAddressWasTaken) {
    for (const std::string& bytes : kTexts) {
        SCOPED_TRACE(bytes.size());
        clsTStringField cell;
        cell.SetString(Text(bytes), 0);
        // The clsString the cell made is freed by the change it feeds.
        cell.SetValue(*cell.GetValueAddress());
        ExpectHolds(cell, bytes);
        cell.SetString(*cell.GetValueAddress() + "+", 0);
        ExpectHolds(cell, bytes + "+");
    }
}

TEST(TextCell, ACloneKeepsItsTextWhenTheOriginalChanges) {
    clsTStringField cell;
    cell.SetString(Text(std::string(40, 'x')), 0);
    const clsString* before = cell.GetValueAddress();
    std::unique_ptr<clsField> clone(cell.Clone());
    const clsString* cloneShown = static_cast<clsTStringField&>(*clone).GetValueAddress();
    EXPECT_NE(cloneShown, before);
    cell.SetString("short", 0);
    EXPECT_EQ(Bytes(*cloneShown), std::string(40, 'x'));
    EXPECT_EQ(Bytes(clone->GetString(0)), std::string(40, 'x'));
    EXPECT_EQ(Bytes(cell.GetString(0)), "short");
}

TEST(TextCell, OrdersAsClsStringCompareWithoutCase) {
    const std::vector<std::string> texts = {
        "",
        "a",
        "A",
        "ab",
        "AB",
        "b",
        std::string(kInline, 'm'),
        std::string(kInline + 1, 'm'),
        std::string(kInline + 1, 'M'),
        std::string("m\0", 2),
        "\xE8 accent",
        "zeta",
    };
    for (const std::string& a : texts) {
        for (const std::string& b : texts) {
            SCOPED_TRACE("'" + a + "' with '" + b + "'");
            const auto x = Loaded(a), y = Loaded(b);
            const int expected = Text(a).Compare(Text(b), false);
            const int sign = expected < 0 ? -1 : (expected > 0 ? 1 : 0);
            EXPECT_EQ(x->CompareSameType(y.get()), sign);
            EXPECT_EQ(x->Compare(y.get()), sign);
        }
    }
    // Sorting cells by their order gives the order of the texts.
    std::vector<std::unique_ptr<clsTStringField>> cells;
    for (const char* text : {"pera", "Mela", "", "mela verde", "arancia", "MELA"})
        cells.push_back(Loaded(text));
    std::stable_sort(cells.begin(), cells.end(),
                     [](const auto& x, const auto& y) { return x->CompareSameType(y.get()) < 0; });
    std::vector<std::string> sorted;
    for (const auto& cell : cells)
        sorted.push_back(Bytes(cell->GetString(0)));
    EXPECT_EQ(sorted, (std::vector<std::string>{"", "arancia", "Mela", "MELA", "mela verde",
                                                "pera"}));
}

TEST(TextCell, ASubclassIsReadThroughItsAddress) {
    // A plain cell compared with a subclass reads the subclass's shown text,
    // not the text it holds.
    class Shown : public clsTStringField {
    public:
        const clsString* GetValueAddress() const override { return &shown_; }
        clsString shown_ = std::string_view("shown text past the inline limit");
    };
    Shown shadow;
    shadow.SetString("held", 0);
    EXPECT_EQ(std::string(shadow.ShownText()), "shown text past the inline limit");
    EXPECT_EQ(Bytes(shadow.GetString(0)), "shown text past the inline limit");
    const auto plain = Loaded("SHOWN TEXT PAST THE INLINE LIMIT");
    EXPECT_EQ(plain->CompareSameType(&shadow), 0);
    EXPECT_EQ(shadow.CompareSameType(plain.get()), 0);
    // Its held text is what it stores and clones.
    clsString stored;
    shadow.WriteToBuffer(0, 0, stored);
    clsTStringField back;
    back.ReadFromBuffer(0, 0, stored.c_str(), stored.Length());
    EXPECT_EQ(Bytes(back.GetString(0)), "held");
}

TEST(TextCell, ThreadsAskingForTheAddressAtOnceShareOneClsString) {
    for (const std::string& bytes : {std::string("short"), std::string(100, 'q')}) {
        clsTStringField cell;
        cell.SetString(Text(bytes), 0);
        constexpr int kThreads = 4;
        std::vector<const clsString*> seen(kThreads, nullptr);
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                ready.fetch_add(1);
                while (ready.load() < kThreads) {
                }
                seen[t] = cell.GetValueAddress();
            });
        }
        for (auto& thread : threads)
            thread.join();
        for (const clsString* shown : seen) {
            EXPECT_EQ(shown, seen[0]);
            EXPECT_EQ(Bytes(*shown), bytes);
        }
    }
}
