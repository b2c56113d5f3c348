// Array cells: growth to an index, element-wise conversion and comparison,
// the separator forms, variants and clones. The stored forms are in
// FieldvalueTest.cpp with those of the single values.
#include "table/Clsfieldcollection.h"

#include "QuilBase/Clsvariant.h"
#include "table/Fieldtypes.h"
#include "tests/support/FailingHeap.h"
#include "tests/support/Tablecells.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>

using namespace zorvan;
using testsupport::Cell;
using testsupport::Str;
using testsupport::TheDate;

namespace {

// The elements' text forms joined with "|".
std::string Elements(const clsField& f) {
    return Str(f.GetText("|"));
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

TEST(ClsFieldCollection, NewArraysAreEmpty) {
    for (const FieldType& t : kFieldTypes) {
        // The table holds capital letters and adding 32 gives the lower-case one, 'L' (76)
        // becoming 'l' (108), which makes Cell build the array type instead of the single-value
        // type.
        const char letter = static_cast<char>(t.letter + 32);
        SCOPED_TRACE(letter);
        auto cell = Cell(letter);
        EXPECT_EQ(cell->GetCount(), 0);
        EXPECT_EQ(Str(cell->GetText(";")), "");
        EXPECT_EQ(Str(cell->GetString(0)), "");
        EXPECT_EQ(cell->GetInt(0), 0);
        EXPECT_EQ(cell->GetChar(0), 0);
        // Past the end, the other getters fall back to empty text or zero, but a variant is null,
        // so callers must test the pointer before using it.
        EXPECT_EQ(cell->GetVariant(0), nullptr);
        // Index 5 lies well past an empty array. The zero amount still carries two decimals,
        // whatever the element type.
        EXPECT_EQ(cell->GetCurrency(5).Decimals(), 2);
        EXPECT_EQ(cell->GetCurrency(5).Mantissa(), 0);
        EXPECT_EQ(cell->GetDateTime(5).Packed(), 0);
    }
}

TEST(ClsFieldCollection, SettersGrowToTheIndex) {
    auto ints = Cell('l');
    // Writing index 3 of an empty array first fills slots 0 to 2 with the type's default, so the
    // count becomes 4 and not 1.
    ints->SetInt(7, 3);
    EXPECT_EQ(ints->GetCount(), 4);
    EXPECT_EQ(Str(ints->GetText(",")), "0,0,0,7");
    ints->SetInt(9, 1); // inside: replaced, no growth
    EXPECT_EQ(Str(ints->GetText(",")), "0,9,0,7");

    auto texts = Cell('t');
    texts->SetCurrency(clsCurrency::FromMantissa(1250, 2), 2);
    EXPECT_EQ(texts->GetCount(), 3);
    // The text default is the empty string, so the two filled slots show up only as the leading
    // separators.
    EXPECT_EQ(Elements(*texts), "||12.50");

    auto dates = Cell('d');
    dates->SetString("05/03/2021", 1);
    EXPECT_EQ(Elements(*dates), "|05/03/2021");
}

TEST(ClsFieldCollection, IndexesOutsideTheBoundStoreNothing) {
    // Each setter is listed because each must refuse a bad index by itself; the loops below run
    // every one of them against every index.
    const std::function<void(clsField&, int)> setters[] = {
        [](clsField& f, int i) { f.SetString("1", i); },
        [](clsField& f, int i) { f.SetInt(1, i); },
        [](clsField& f, int i) { f.SetChar('1', i); },
        [](clsField& f, int i) { f.SetBool(true, i); },
        [](clsField& f, int i) { f.SetInt64(1, i); },
        [](clsField& f, int i) { f.SetDouble(1, i); },
        [](clsField& f, int i) { f.SetCurrency(clsCurrency(1.0), i); },
        [](clsField& f, int i) { f.SetDateTime(TheDate(), i); },
    };
    // kMaxElements is itself refused, so the highest usable index is below it. INT32_MAX covers
    // the case where a count of index + 1 would overflow an int.
    for (int idx : {-1, -2, clsFieldCollection<int>::kMaxElements, INT32_MAX}) {
        for (const auto& set : setters) {
            auto cell = Cell('l');
            // A filled array, "0,5", makes either kind of mistake visible: an overwritten element
            // or an added one.
            cell->SetInt(5, 1);
            set(*cell, idx);
            EXPECT_EQ(Str(cell->GetText(",")), "0,5") << idx;
        }
    }
}

TEST(ClsFieldCollection, GrowthStopsWhenMemoryRunsOut) {
    clsFieldCollection<int> ints;
    {
        // The slot array can be made once (2 slots), never grown.
        testsupport::FailingHeap heap(1, 100);
        // Running out of memory raises nothing here. Index 5 is never reached, so the 7 is dropped
        // and only the two default slots remain.
        ints.SetInt(7, 5);
    }
    EXPECT_EQ(ints.GetCount(), 2); // the defaults that fitted stay
    EXPECT_EQ(Str(ints.GetText(",")), "0,0");
    // The heap limit ended with the block above, so the same call now resumes from two elements,
    // fills 2 to 4 with zeros and stores the 7 at 5.
    ints.SetInt(7, 5);
    EXPECT_EQ(Str(ints.GetText(",")), "0,0,0,0,0,7");
}

TEST(ClsFieldCollection, SetTextSplitsAtTheFirstCharacterOfTheSeparator) {
    struct Case {
        const char* text;
        const char* separator;
        const char* elements; // joined with "|"
        int count;
    } cases[] = {
        {"a;b;c", ";", "a|b|c", 3},
        {"a;;c", ";", "a||c", 3},   // an empty piece between two separators
        {";a", ";", "|a", 2},       // and before a leading one
        {"a;b;", ";", "a|b", 2},    // no empty last piece
        {"", ";", "", 1},           // one empty piece
        {";", ";", "", 1},          // one empty piece, too
        {"a;b", ";x", "a|b", 2},    // only ';' separates
        {"a;b", "", "a;b", 1},      // no separator: one piece
        {"'a;b'", ";", "'a|b'", 2}, // quotes mean nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.separator);
        auto cell = Cell('t');
        // The count is checked beside the joined text because the text alone cannot tell an array
        // with one empty element from an array with none: both join to "".
        cell->SetText(c.text, c.separator);
        EXPECT_EQ(cell->GetCount(), c.count);
        EXPECT_EQ(Elements(*cell), c.elements);
    }
    auto cell = Cell('t');
    cell->SetText("a;b;c", ";");
    cell->SetText("x", ";"); // elements beyond the last piece stay
    EXPECT_EQ(Elements(*cell), "x|b|c");
    // Numbers parse each piece.
    auto ints = Cell('l');
    // A piece that is not a number still takes its place as 0, so the pieces after it keep their
    // indexes.
    ints->SetText("1;x;-3", ";");
    EXPECT_EQ(Str(ints->GetText(",")), "1,0,-3");
}

TEST(ClsFieldCollection, GetTextJoinsWithTheWholeSeparator) {
    auto cell = Cell('t');
    cell->SetText("a;b", ";");
    // Joining and splitting differ for long separators: SetText with ";x" would cut "a;xb" at ';'
    // alone and give "a" and "xb". Only a one-character separator can round-trip.
    EXPECT_EQ(Str(cell->GetText(";x")), "a;xb");
    // An element holding the separator is not escaped: it comes back as two.
    auto one = Cell('t');
    one->SetString("a;b", 0);
    EXPECT_EQ(Str(one->GetText(";")), "a;b");
    auto back = Cell('t');
    back->SetText(one->GetText(";"), ";");
    EXPECT_EQ(back->GetCount(), 2);
    // Money elements come back with 2 decimals.
    auto money = Cell('c');
    money->SetDouble(2.5, 0);
    money->SetInt(3, 1);
    auto moneyBack = Cell('c');
    moneyBack->SetText(money->GetText(";"), ";");
    EXPECT_EQ(moneyBack->Compare(money.get()), 0);
}

TEST(ClsFieldCollection, SettersConvertEachElementDirectly) {
    // Worked values: '\xE9' is a negative char, 233 - 256 = -23, which as an unsigned 64-bit
    // number is 2^64 - 23 = 18446744073709551593. 0x141 keeps only its low byte, 0x41, which is
    // 'A'. Doubles lose their fraction towards zero, so -3.99 gives -3. In a day count the
    // fraction is the time of day, so .5 is noon.
    struct Case {
        const char* name;
        char letter;
        std::function<void(clsField&)> set;
        std::string element;
    } cases[] = {
        // Unlike single cells, SetChar and SetBool do not go through SetInt.
        {"text char A", 't', [](clsField& f) { f.SetChar('A', 0); }, "A"},
        {"text char 0", 't', [](clsField& f) { f.SetChar(0, 0); }, ""},
        {"text bool", 't', [](clsField& f) { f.SetBool(true, 0); }, "1"},
        {"text money", 't',
         [](clsField& f) { f.SetCurrency(clsCurrency::FromMantissa(12345, 4), 0); }, "1.2345"},
        {"text date", 't', [](clsField& f) { f.SetDateTime(TheDate(), 0); },
         std::to_string(static_cast<std::uint64_t>(TheDate().Packed()))},
        {"text double", 't', [](clsField& f) { f.SetDouble(0.5, 0); }, "0.5"},
        {"int char A", 'l', [](clsField& f) { f.SetChar('A', 0); }, "65"},
        {"int char E9", 'l', [](clsField& f) { f.SetChar('\xE9', 0); }, "-23"},
        {"int money", 'l',
         [](clsField& f) { f.SetCurrency(clsCurrency::FromMantissa(12345, 4), 0); }, "1"},
        {"int -3.99", 'l', [](clsField& f) { f.SetDouble(-3.99, 0); }, "-3"},
        {"short char E9", 'i', [](clsField& f) { f.SetChar('\xE9', 0); }, "-23"},
        {"char 0x141", 'h', [](clsField& f) { f.SetInt(0x141, 0); }, "A"},
        {"u64 -1", 'u', [](clsField& f) { f.SetInt(-1, 0); }, "18446744073709551615"},
        {"u64 char E9", 'u', [](clsField& f) { f.SetChar('\xE9', 0); }, "18446744073709551593"},
        {"bool NaN", 'b', [](clsField& f) { f.SetDouble(kNaN, 0); }, "0"},
        {"bool char", 'b', [](clsField& f) { f.SetChar('x', 0); }, "1"},
        {"bool date", 'b', [](clsField& f) { f.SetDateTime(TheDate(), 0); }, "1"},
        {"money 2.5", 'c', [](clsField& f) { f.SetDouble(2.5, 0); }, "2.5"},
        {"money 3", 'c', [](clsField& f) { f.SetInt(3, 0); }, "3"},
        {"money bool", 'c', [](clsField& f) { f.SetBool(true, 0); }, "1"},
        {"money 1.2345", 'c',
         [](clsField& f) { f.SetCurrency(clsCurrency::FromMantissa(12345, 4), 0); }, "1.23"},
        {"date date", 'd', [](clsField& f) { f.SetDateTime(TheDate(), 0); },
         "05/03/2021 14:07:09.250"},
        {"date invalid", 'd', [](clsField& f) { f.SetInt(12345, 0); }, ""},
        {"date day count", 'd', [](clsField& f) { f.SetDouble(730406.5, 0); },
         "01/01/2000 12:00:00"},
        {"float 0.1", 's', [](clsField& f) { f.SetString("0.1", 0); }, "0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto cell = Cell(c.letter);
        // A date goes into a text element as its packed number but into a date element as a date,
        // so the expected text depends on the target type as much as on the setter.
        c.set(*cell);
        EXPECT_EQ(cell->GetCount(), 1);
        EXPECT_EQ(Str(cell->GetString(0)), c.element);
    }
}

TEST(ClsFieldCollection, GettersParseTheElementText) {
    auto bools = Cell('b');
    // A stored false is still an element: it reads "0" and yields a variant, unlike a missing
    // element, whose variant is null.
    bools->SetBool(false, 0);
    EXPECT_EQ(Str(bools->GetString(0)), "0");
    EXPECT_FALSE(bools->GetBool(0));
    // The caller owns the variant that GetVariant returns, hence the unique_ptr here and below.
    std::unique_ptr<clsVariant> flag(bools->GetVariant(0));
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->GetKind(), quilbase::kVariantBool);
    EXPECT_FALSE(flag->GetBool());

    auto ints = Cell('l');
    ints->SetInt(0, 0);
    ints->SetInt(65, 1);
    EXPECT_FALSE(ints->GetBool(0));
    // The getter takes the first character of the text "65", not the character with code 65, so
    // the result is '6' and not 'A'. SetChar followed by GetChar therefore does not round-trip on
    // a number array.
    EXPECT_EQ(ints->GetChar(1), '6');

    auto texts = Cell('t');
    // Splitting keeps blanks, so the third piece is " yes" with its leading space, and that does
    // not count as true while "yes" does.
    texts->SetText("No;false; yes;yes;-1;-5", ";");
    const bool truth[] = {false, false, false, true, true};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(texts->GetBool(i), truth[i]) << i;
    // GetInt64 is called on the concrete array type. The reference cast throws std::bad_cast if
    // Cell ever builds another type for 't'.
    EXPECT_EQ(dynamic_cast<clsFieldCollection<clsString>&>(*texts).GetInt64(5), -5);
    EXPECT_EQ(Str(texts->GetString(6)), "");

    auto doubles = Cell('f');
    doubles->SetDouble(0.5, 0);
    doubles->SetDouble(-3.99, 1);
    // 0.5 is not zero, yet it reads as false; a fraction below one does not make an element true.
    EXPECT_FALSE(doubles->GetBool(0));
    EXPECT_EQ(doubles->GetInt(1), -3);

    auto money = Cell('c');
    money->SetDouble(2.5, 0);
    money->SetInt(3, 1);
    std::unique_ptr<clsVariant> amount(money->GetVariant(1));
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->GetKind(), quilbase::kVariantCurrency);
    // SetInt(3) is stored as an amount scaled to two decimals, so the mantissa is 300.
    EXPECT_EQ(amount->GetCurrency().Mantissa(), 300);
    EXPECT_EQ(amount->GetCurrency().Decimals(), 2);
    EXPECT_EQ(money->GetVariant(2), nullptr);
    EXPECT_EQ(money->GetVariant(-1), nullptr);
}

TEST(ClsFieldCollection, VariantsFollowTheTypeTable) {
    for (const FieldType& t : kFieldTypes) {
        const char letter = static_cast<char>(t.letter + 32);
        SCOPED_TRACE(letter);
        auto cell = Cell(letter);
        // The element must exist first: an empty array returns null for every type, which would
        // hide what hasVariant says.
        cell->SetString("1", 0);
        std::unique_ptr<clsVariant> variant(cell->GetVariant(0));
        EXPECT_EQ(variant != nullptr, t.hasVariant);
    }
}

TEST(ClsFieldCollection, CompareElementByElement) {
    // Both directions are listed because they are not always mirror images: arrays of different
    // types, such as int and short, answer 1 from either side. Otherwise the first differing
    // element decides, so an empty first date loses to a set one although its array is longer;
    // length counts only when the shared elements are equal.
    struct Case {
        const char* name;
        char letterA;
        const char* a;
        char letterB;
        const char* b;
        int ab, ba;
    } cases[] = {
        {"case ignored", 't', "a;B", 't', "A;b", 0, 0},
        {"shorter is smaller", 't', "a", 't', "a;b", -1, 1},
        {"empty arrays", 'l', nullptr, 'l', nullptr, 0, 0},
        {"empty and one", 'l', nullptr, 'l', "0", -1, 1},
        {"ints", 'l', "1;2", 'l', "1;3", -1, 1},
        {"chars signed", 'h', "\xE9", 'h', "A", -1, 1},
        {"u64 unsigned", 'u', "9223372036854775808", 'u', "1", 1, -1},
        {"int and short", 'l', "1", 'i', "1", 1, 1},
        {"money scaled", 'c', "1.5", 'c', "1.50", 0, 0},
        {"dates", 'd', ";05/03/2021", 'd', "05/03/2021", -1, 1},
        {"bools", 'b', "0", 'b', "1", -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = Cell(c.letterA);
        auto b = Cell(c.letterB);
        // A null text leaves the array with no elements. Passing "" to SetText would store one
        // empty piece and test something else.
        if (c.a) a->SetText(c.a, ";");
        if (c.b) b->SetText(c.b, ";");
        EXPECT_EQ(a->Compare(b.get()), c.ab);
        EXPECT_EQ(b->Compare(a.get()), c.ba);
        EXPECT_EQ(a->Compare(nullptr), 1);
    }
}

TEST(ClsFieldCollection, NaNElementIsTheSmallerEitherWay) {
    for (char letter : {'f', 's'}) {
        auto nan = Cell(letter);
        auto one = Cell(letter);
        nan->SetDouble(kNaN, 0);
        one->SetDouble(1.0, 0);
        // With a NaN the answer is -1 whichever side holds it, so swapping the operands does not
        // flip the sign and Compare gives no usable order for such elements.
        EXPECT_EQ(nan->Compare(one.get()), -1) << letter;
        EXPECT_EQ(one->Compare(nan.get()), -1) << letter;
    }
}

TEST(ClsFieldCollection, ArrayAndSingleValueNeverCompare) {
    auto array = Cell('l');
    auto single = Cell('L');
    array->SetInt(1, 0);
    single->SetInt(1, 0);
    EXPECT_EQ(array->Compare(single.get()), 1);
    EXPECT_EQ(single->Compare(array.get()), 1);
    // CompareSameType is called directly to show that it checks the type itself and does not rely
    // on Compare having done so.
    EXPECT_EQ(array->CompareSameType(single.get()), 1);
}

TEST(ClsFieldCollection, CloneSharesNothing) {
    auto source = std::make_unique<clsFieldCollection<clsString>>();
    source->SetText("a;b", ";");
    std::unique_ptr<clsField> copy(source->Clone());
    // typeid looks through the clsField pointer at the object's real type, so a clone that came
    // back as another cell class would fail here.
    EXPECT_EQ(typeid(*copy), typeid(clsFieldCollection<clsString>));
    EXPECT_EQ(copy->Compare(source.get()), 0);
    copy->SetString("z", 0);
    EXPECT_EQ(Elements(*source), "a|b");
    // Destroying the source first means the last check would read freed memory if the copy still
    // pointed at the source's strings.
    source.reset();
    EXPECT_EQ(Elements(*copy), "z|b");

    auto empty = Cell('d');
    std::unique_ptr<clsField> emptyCopy(empty->Clone());
    EXPECT_EQ(emptyCopy->GetCount(), 0);
}

TEST(ClsFieldCollection, CloneRaisesWhenTheListCannotBeSized) {
    clsFieldCollection<int> ints;
    ints.SetText("1;2;3", ";");
    // The limit starts only after the source is filled, so the failure can come from Clone alone.
    testsupport::FailingHeap heap(0, 1);
    try {
        // Clone hands over ownership; the delete keeps a clone that unexpectedly succeeds from
        // leaking before FAIL reports it.
        delete ints.Clone();
        FAIL() << "no error raised";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "clsPCollection: not enough memory");
    }
}
