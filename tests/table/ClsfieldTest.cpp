// Single-value cells: every getter reads through the text form, the setters
// convert as their table says, and the odd results that follow from that
// (rounding toward zero, a char read of 65, an unsigned cell given -1, money
// kept with more decimals by SetValue) hold.
#include "table/Clsfield.h"

#include "QuilBase/Clsvariant.h"
#include "table/Fieldtypes.h"
#include "tests/support/Tablecells.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

using namespace zorvan;
using testsupport::Cell;
using testsupport::Str;
using testsupport::TheDate;

namespace {

// The value is the mantissa divided by ten to the power of decimals: Money(12345, 4) is 1.2345 and
// Money(-50, 2) is -0.50.
clsCurrency Money(std::int64_t mantissa, int decimals) {
    return clsCurrency::FromMantissa(mantissa, decimals);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A text cell that shows another value to its getters and ignores SetValue,
// as the formula cell does.
class ShadowField : public clsTField<clsString> {
public:
    const clsString* GetValueAddress() const override { return &shown_; }
    void SetValue(const clsString&) override {}
    // Stands apart from the value held in the base class, which SetString fills and Clone copies.
    // The tests tell the two apart by giving the held value another text, such as "base".
    clsString shown_ = "shown";
};

} // namespace

TEST(ClsField, NewCellsHoldTheValueOfEmptyText) {
    // The texts follow the order of kFieldTypes. The array takes its size from kFieldTypeCount, so
    // a type added to the table leaves a null pointer at the end until its text is added here.
    const char* expected[kFieldTypeCount] = {"", "0", "0", "", "0", "", "0", "0", "0", "0"};
    for (int i = 0; i < kFieldTypeCount; ++i) {
        SCOPED_TRACE(kFieldTypes[i].letter);
        auto cell = Cell(kFieldTypes[i].letter);
        EXPECT_EQ(cell->GetCount(), 1);
        EXPECT_EQ(Str(cell->GetString(0)), expected[i]);
        // Storing "x" first means that a text or char cell no longer has its initial value when
        // the empty text arrives, so the empty text must really replace what was there.
        auto parsed = Cell(kFieldTypes[i].letter);
        parsed->SetString("x", 0);
        parsed->SetString("", 0);
        EXPECT_EQ(cell->Compare(parsed.get()), 0);
    }
    // The text of a new money cell is a bare "0", yet its getter still reports two decimals, so
    // the scale cannot be told from the text.
    const auto money = Cell('C')->GetCurrency(0);
    EXPECT_EQ(money.Mantissa(), 0);
    EXPECT_EQ(money.Decimals(), 2);
    // A packed value of 0 stands for no date, and its text is empty rather than "0".
    auto date = Cell('D');
    EXPECT_EQ(date->GetDateTime(0).Packed(), 0);
}

TEST(ClsField, SettersConvert) {
    // Integer cells keep the low bits of what they get: 70000 - 65536 = 4464 for a short, 2^32 + 5
    // leaves 5 for an int, and 0x141 leaves 0x41, the letter A, for a char. A double loses its
    // fraction first, so -70000.9 becomes -70000 and then -4464. A char given to a text or number
    // cell counts as its signed code: 'A' gives 65, and 0xE9 gives 233 - 256 = -23. Money from a
    // double is rounded to two decimals, 0.125 to 0.13, while the date cell reads the .5 of a day
    // count as noon.
    struct Case {
        const char* name;
        char letter;
        std::function<void(clsField&)> set;
        std::string text;
    } cases[] = {
        // Doubles are cut toward zero.
        {"int from -3.99", 'L', [](clsField& f) { f.SetDouble(-3.99, 0); }, "-3"},
        {"int from 3.99", 'L', [](clsField& f) { f.SetDouble(3.99, 0); }, "3"},
        {"int from NaN", 'L', [](clsField& f) { f.SetDouble(kNaN, 0); }, "0"},
        {"int from 2^32+5", 'L', [](clsField& f) { f.SetInt64((1ull << 32) + 5, 0); }, "5"},
        {"int from max u64", 'L', [](clsField& f) { f.SetInt64(~0ull, 0); }, "-1"},
        {"short from 70000", 'I', [](clsField& f) { f.SetInt(70000, 0); }, "4464"},
        {"short from text 70000", 'I', [](clsField& f) { f.SetString("70000", 0); }, "4464"},
        {"short from -70000.9", 'I', [](clsField& f) { f.SetDouble(-70000.9, 0); }, "-4464"},
        {"char from 0x141", 'H', [](clsField& f) { f.SetInt(0x141, 0); }, "A"},
        {"char from char A", 'H', [](clsField& f) { f.SetChar('A', 0); }, "A"},
        {"char from 0", 'H', [](clsField& f) { f.SetInt(0, 0); }, ""},
        {"char from text", 'H', [](clsField& f) { f.SetString("xyz", 0); }, "x"},
        // An unsigned cell given -1 holds 2^64 - 1.
        {"u64 from -1", 'U', [](clsField& f) { f.SetInt(-1, 0); }, "18446744073709551615"},
        {"u64 from -1.0", 'U', [](clsField& f) { f.SetDouble(-1.0, 0); }, "18446744073709551615"},
        {"u64 from 1e30", 'U', [](clsField& f) { f.SetDouble(1e30, 0); }, "9223372036854775808"},
        {"text from char A", 'T', [](clsField& f) { f.SetChar('A', 0); }, "65"},
        {"text from true", 'T', [](clsField& f) { f.SetBool(true, 0); }, "1"},
        {"text from -5", 'T', [](clsField& f) { f.SetInt(-5, 0); }, "-5"},
        {"text from max u64", 'T', [](clsField& f) { f.SetInt64(~0ull, 0); },
         "18446744073709551615"},
        {"text from 2.5", 'T', [](clsField& f) { f.SetDouble(2.5, 0); }, "2.5"},
        {"text from money", 'T', [](clsField& f) { f.SetCurrency(Money(12345, 4), 0); }, "1.2345"},
        {"text from -0.50", 'T', [](clsField& f) { f.SetCurrency(Money(-50, 2), 0); }, "-0.50"},
        {"text from date", 'T', [](clsField& f) { f.SetDateTime(TheDate(), 0); },
         std::to_string(static_cast<std::uint64_t>(TheDate().Packed()))},
        {"bool from NaN", 'B', [](clsField& f) { f.SetDouble(kNaN, 0); }, "0"},
        {"bool from 0.5", 'B', [](clsField& f) { f.SetDouble(0.5, 0); }, "1"},
        {"bool from -1", 'B', [](clsField& f) { f.SetInt(-1, 0); }, "1"},
        {"bool from No", 'B', [](clsField& f) { f.SetString("No", 0); }, "0"},
        {"bool from false", 'B', [](clsField& f) { f.SetString("false", 0); }, "0"},
        {"bool from blank yes", 'B', [](clsField& f) { f.SetString(" yes", 0); }, "0"},
        {"bool from yes", 'B', [](clsField& f) { f.SetString("yes", 0); }, "1"},
        {"bool from text -1", 'B', [](clsField& f) { f.SetString("-1", 0); }, "1"},
        // Money set through SetCurrency keeps 2 decimals.
        {"money 1.2345", 'C', [](clsField& f) { f.SetCurrency(Money(12345, 4), 0); }, "1.23"},
        {"money 2.5", 'C', [](clsField& f) { f.SetDouble(2.5, 0); }, "2.5"},
        {"money 0.125", 'C', [](clsField& f) { f.SetDouble(0.125, 0); }, "0.13"},
        {"money 3", 'C', [](clsField& f) { f.SetInt(3, 0); }, "3"},
        {"double 3.0", 'F', [](clsField& f) { f.SetDouble(3.0, 0); }, "3"},
        {"double 2.50", 'F', [](clsField& f) { f.SetString("2.50", 0); }, "2.5"},
        {"double -0.000001", 'F', [](clsField& f) { f.SetDouble(-0.000001, 0); }, "-0.000001"},
        {"double 1e-11", 'F', [](clsField& f) { f.SetDouble(1e-11, 0); }, "0"},
        {"double from char", 'F', [](clsField& f) { f.SetChar('\xE9', 0); }, "-23"},
        // A float shows the six digits it holds of a decimal number, not the
        // widened binary value's 0.1000000015; a double shows fifteen.
        {"float 0.1", 'S', [](clsField& f) { f.SetString("0.1", 0); }, "0.1"},
        {"double 123456789.99", 'F', [](clsField& f) { f.SetString("123456789.99", 0); },
         "123456789.99"},
        {"double 0.1 + 0.2", 'F', [](clsField& f) { f.SetDouble(0.1 + 0.2, 0); }, "0.3"},
        {"float 1e300", 'S', [](clsField& f) { f.SetDouble(1e300, 0); },
         [] {
             // 1e300 is beyond the range of a float, so the cell is expected to hold infinity. The
             // expected text is made by clsString itself, which keeps this row independent of how
             // infinity is spelled.
             clsString t;
             t.SetDouble(std::numeric_limits<double>::infinity(), -1);
             return t.ToStd();
         }()},
        {"date from text", 'D', [](clsField& f) { f.SetString("05/03/2021", 0); }, "05/03/2021"},
        {"date from date", 'D', [](clsField& f) { f.SetDateTime(TheDate(), 0); },
         "05/03/2021 14:07:09.250"},
        {"date from packed", 'D',
         [](clsField& f) { f.SetInt64(static_cast<std::uint64_t>(TheDate().Packed()), 0); },
         "05/03/2021 14:07:09.250"},
        {"date from 0", 'D', [](clsField& f) { f.SetInt(0, 0); }, ""},
        {"date from invalid", 'D', [](clsField& f) { f.SetInt(12345, 0); }, ""},
        {"date from day count", 'D', [](clsField& f) { f.SetDouble(730406.5, 0); },
         "01/01/2000 12:00:00"},
        {"date from nonsense", 'D', [](clsField& f) { f.SetString("nonsense", 0); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new cell, so no result can depend on what an earlier setter left
        // behind.
        auto cell = Cell(c.letter);
        c.set(*cell);
        EXPECT_EQ(Str(cell->GetString(0)), c.text);
    }
}

// Each row stores a text, which the cell converts to its own type, and then reads the cell through
// a getter of another type, which works from the cell's text. A bool cell given "yes" holds true,
// shows "1" and so reads as money 1.00, mantissa 100 with 2 decimals. The detour matters: a double
// cell holding 0.5 reads as false because its text starts with 0, while SetDouble(0.5) on a bool
// cell stores true.
TEST(ClsField, GettersParseTheTextForm) {
    using Get = std::function<std::string(const clsField&)>;
    const Get asInt = [](const clsField& f) { return std::to_string(f.GetInt(0)); };
    // Builds a string of length one even for a zero character, so an empty text cell yields
    // std::string(1, '\0') and not an empty string.
    const Get asChar = [](const clsField& f) { return std::string(1, f.GetChar(0)); };
    const Get asBool = [](const clsField& f) { return std::string(f.GetBool(0) ? "T" : "F"); };
    const Get asU64 = [](const clsField& f) { return std::to_string(f.GetUInt64(0)); };
    const Get asDouble = [](const clsField& f) {
        // std::to_string prints a double with six decimals, which is why the row for "1,5" expects
        // "1.500000".
        return std::to_string(static_cast<double>(f.GetDouble(0)));
    };
    const Get asMoney = [](const clsField& f) {
        const clsCurrency c = f.GetCurrency(0);
        // Shows the mantissa and the scale separately, so that rounding is visible: "12.345"
        // becomes 12.35 and is written as "1235/2".
        return std::to_string(c.Mantissa()) + "/" + std::to_string(c.Decimals());
    };
    const Get asDate = [](const clsField& f) { return Str(clsString(f.GetDateTime(0))); };
    const Get asInt64 = [](const clsField& f) {
        // Goes through the text cell's own class, so this getter fits only rows with the letter T.
        // On another cell the cast to a reference would throw std::bad_cast.
        return std::to_string(dynamic_cast<const clsTField<clsString>&>(f).GetInt64(0));
    };
    struct Case {
        char letter;
        const char* stored;
        // Refers to one of the named getters above, which live until the end of the test and so
        // outlast the table.
        const Get& get;
        std::string expected;
    } cases[] = {
        {'F', "-3.99", asInt, "-3"}, // atol stops at the point
        {'F', "3.99", asInt, "3"},
        {'L', "65", asChar, "6"}, // the first character of "65"
        {'T', "", asChar, std::string(1, '\0')},
        {'F', "0.5", asBool, "F"}, // "0.5" starts with 0
        {'F', "-1", asBool, "T"},
        {'H', "", asInt, "0"},
        {'H', "7", asInt, "7"},
        {'T', "abc", asInt, "0"},
        {'T', "12abc", asInt, "12"},
        {'T', "-5", asInt64, "-5"},
        {'U', "18446744073709551615", asU64, "18446744073709551615"},
        {'U', "18446744073709551615", asInt, "-1"}, // atol wraps at 32 bits
        {'T', "1,5", asDouble, "1.500000"},
        {'D', "05/03/2021", asInt, "5"}, // reads "05", stops at "/"
        {'T', "12.345", asMoney, "1235/2"},
        {'T', "05/03/2021", asDate, "05/03/2021"},
        {'B', "yes", asMoney, "100/2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.letter) + " " + c.stored);
        auto cell = Cell(c.letter);
        cell->SetString(c.stored, 0);
        EXPECT_EQ(c.get(*cell), c.expected);
    }
}

TEST(ClsField, SetValueKeepsMoreDecimalsTheGetterRoundsToTwo) {
    clsTField<clsCurrency> money;
    // SetValue stores the amount unchanged, mantissa 12345 with 4 decimals, and the text shows all
    // four. GetCurrency rounds only what it returns, to 123 with 2 decimals, so reading does not
    // alter the cell.
    money.SetValue(Money(12345, 4));
    EXPECT_EQ(money.GetValueAddress()->Decimals(), 4);
    EXPECT_EQ(Str(money.GetString(0)), "1.2345");
    EXPECT_EQ(money.GetCurrency(0).Mantissa(), 123);
    EXPECT_EQ(money.GetCurrency(0).Decimals(), 2);
    // SetCurrency goes through text: 2 decimals.
    money.SetCurrency(Money(12345, 4), 0);
    // This time the stored value itself has been cut to 1.23. The other two decimals are lost,
    // unlike after SetValue.
    EXPECT_EQ(money.GetValueAddress()->Decimals(), 2);
    EXPECT_EQ(money.GetValueAddress()->Mantissa(), 123);
}

TEST(ClsField, CompareOrdersValuesOfOneClass) {
    struct Case {
        const char* name;
        char letterA;
        std::function<void(clsField&)> setA;
        char letterB;
        std::function<void(clsField&)> setB;
        // Both directions are listed because swapping the cells does not always flip the sign:
        // cells of different classes give 1 both ways, and NaN gives 0 both ways.
        int ab, ba;
    };
    // The inner lambda keeps a copy of the pointer, not of the characters, so it must be given
    // string literals or other text that outlives the table.
    auto text = [](const char* t) { return [t](clsField& f) { f.SetString(t, 0); }; };
    auto number = [](double v) { return [v](clsField& f) { f.SetDouble(v, 0); }; };
    // Texts compare without regard to case, and a shorter text comes before a longer one that
    // starts with it. NaN gives 0 against 1 and against -5, so a result of 0 does not prove that
    // two values are equal. The char 0xE9 sorts before 'A' because its signed code is -23, while
    // 2^63 in an unsigned cell sorts above 1, as it would not if read as signed. Money compares by
    // amount, so 15 with 1 decimal equals 1.50, and a missing date comes before a real one.
    const Case cases[] = {
        {"abc ABC", 'T', text("abc"), 'T', text("ABC"), 0, 0},
        {"ab abc", 'T', text("ab"), 'T', text("abc"), -1, 1},
        {"b abc", 'T', text("b"), 'T', text("abc"), 1, -1},
        {"empty texts", 'T', text(""), 'T', text(""), 0, 0},
        {"int double", 'L', number(1), 'F', number(1), 1, 1},
        {"text int", 'T', text("1"), 'L', number(1), 1, 1},
        {"NaN 1", 'F', number(kNaN), 'F', number(1), 0, 0},
        {"float NaN", 'S', number(kNaN), 'S', number(-5), 0, 0},
        {"char E9 A", 'H', text("\xE9"), 'H', text("A"), -1, 1},
        {"u64 2^63 1", 'U', number(9223372036854775808.0), 'U', number(1), 1, -1},
        {"short -2 1", 'I', number(-2), 'I', number(1), -1, 1},
        {"false true", 'B', text("0"), 'B', text("1"), -1, 1},
        {"money 1.5 1.50", 'C',
         [](clsField& f) { dynamic_cast<clsTField<clsCurrency>&>(f).SetValue(Money(15, 1)); }, 'C',
         text("1.50"), 0, 0},
        {"money 1.5 1.49", 'C', text("1.5"), 'C', text("1.49"), 1, -1},
        {"no date date", 'D', text(""), 'D', [](clsField& f) { f.SetDateTime(TheDate(), 0); }, -1,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = Cell(c.letterA);
        auto b = Cell(c.letterB);
        c.setA(*a);
        c.setB(*b);
        EXPECT_EQ(a->Compare(b.get()), c.ab);
        EXPECT_EQ(b->Compare(a.get()), c.ba);
        // A null cell sorts below any cell used here, and both compare methods answer 1 for it
        // rather than dereferencing it.
        EXPECT_EQ(a->Compare(nullptr), 1);
        EXPECT_EQ(a->CompareSameType(nullptr), 1);
        // CompareSameType gives the same 1 for a cell of another class as for a null one, so its
        // result alone does not tell the two apart.
        if (c.letterA != c.letterB) {
            EXPECT_EQ(a->CompareSameType(b.get()), 1);
        }
    }
}

TEST(ClsField, TextCellAndItsSubclassCompareTheirTexts) {
    // Nothing is stored in this cell, so its held text differs from the "shown" it presents. A
    // match with "SHOWN" can only come from comparing through GetValueAddress, and it has to work
    // from either side.
    ShadowField shadow;
    clsTStringField text;
    text.SetString("SHOWN", 0);
    EXPECT_EQ(text.Compare(&shadow), 0);
    EXPECT_EQ(shadow.Compare(&text), 0);
    text.SetString("other", 0);
    // "other" sorts before "shown", which gives -1 and proves that the 0 above was not just the
    // answer for any pair of these two classes.
    EXPECT_EQ(text.Compare(&shadow), -1);
}

TEST(ClsField, GettersReadThroughTheValueAddressSettersThroughSetValue) {
    ShadowField shadow;
    shadow.SetString("base", 0); // SetString stores directly
    EXPECT_EQ(Str(shadow.GetString(0)), "shown");
    // The export form also reads through the value address, and it adds the quotes that a text
    // cell puts around its value.
    EXPECT_EQ(Str(shadow.GetText("")), "\"shown\"");
    shadow.SetInt(5, 0); // through SetValue: nothing
    shadow.SetDouble(2.5, 0);
    shadow.SetDateTime(TheDate(), 0);
    EXPECT_EQ(Str(shadow.GetString(0)), "shown");
    // Clone copies the held value into a plain text cell.
    std::unique_ptr<clsField> copy(shadow.Clone());
    // The copy is a clsTStringField and not a ShadowField, so its getters show the held "base" and
    // the override is gone.
    EXPECT_EQ(typeid(*copy), typeid(clsTStringField));
    EXPECT_EQ(Str(copy->GetString(0)), "base");
    // The stored forms carry the held value too.
    clsString bytes;
    shadow.WriteToBuffer(0, 0, bytes);
    // The stored form is one byte with the length, 4, followed by the characters. The literal is
    // split because a hex escape takes every hex digit that follows: written in one piece, the b
    // and a of "base" would become part of the escape.
    EXPECT_EQ(Str(bytes), "\x04"
                          "base");
}

// A number cell's double is what its text form reads back as, bit for bit,
// whether the getter makes that text or not: whole numbers, the edges of
// those a double holds exactly, values the text rounds (more digits than it
// keeps, too small for its decimals), zeros of both signs, NaN and
// infinities; and a subclass reads what its value address shows.
TEST(ClsField, ADoubleCellReadsAsItsTextReadsBack) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // Some of these do not survive their own text: 1e-11 shows as "0", so its getter must return
    // what "0" reads as and not the stored number. Any shortcut in the getter that avoids making
    // the text has to leave such values to the text form.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1,
                                  -1,
                                  2,
                                  10,
                                  1234,
                                  -98765,
                                  999999999999999.0,
                                  1e15,
                                  1e16,
                                  0x1p53 - 1,
                                  -(0x1p53 - 1),
                                  0x1p53,
                                  0x1p53 + 2,
                                  0x1p63,
                                  -0x1p64,
                                  1e300,
                                  0.5,
                                  -0.5,
                                  0.01,
                                  0.1 + 0.2,
                                  1234.5678,
                                  1e-11,
                                  -1e-11,
                                  123456789.123456789,
                                  4503599627370495.5,
                                  std::nextafter(1.0, 2.0),
                                  std::nextafter(1.0, 0.0),
                                  std::nextafter(0x1p53, 0.0),
                                  std::numeric_limits<double>::denorm_min(),
                                  std::numeric_limits<double>::max(),
                                  -std::numeric_limits<double>::max(),
                                  kNaN,
                                  kInf,
                                  -kInf};
    // Whole numbers of every size up to 2^53 and past it, of both signs.
    for (int bits = 1; bits <= 60; ++bits)
        for (const double step : {-1.0, 0.0, 1.0}) {
            // For bits = 3 the steps give 7, 8 and 9. Past 2^53 neighbouring doubles are more than
            // 1 apart, so adding or taking away 1 rounds to a nearby double and some values
            // repeat, which does no harm here.
            values.push_back(std::ldexp(1.0, bits) + step);
            // Mirrors the line above: for bits = 3 it adds -7, -8 and -9.
            values.push_back(-std::ldexp(1.0, bits) - step);
        }
    for (const double value : values) {
        SCOPED_TRACE(value);
        clsTField<double> cell(value);
        const double read = static_cast<double>(cell.GetDouble(0));
        // This is the reference value: the cell's text parsed by clsString, with no use of the
        // cell's own double getter.
        const double text = cell.GetString(0).ToDouble(0);
        // NaN is checked apart because its bit pattern may differ between two NaNs. Everything
        // else is compared by bits, since 0.0 == -0.0 holds and a plain comparison would let a
        // lost sign of zero pass.
        if (std::isnan(text))
            EXPECT_TRUE(std::isnan(read));
        else
            EXPECT_EQ(std::bit_cast<std::uint64_t>(read), std::bit_cast<std::uint64_t>(text));
    }

    // A cell that shows another value reads that one.
    class Shown : public clsTField<double> {
    public:
        // A getter that skips the text must still start from this address. Reading the held value
        // directly would pass the loop above and fail here.
        const double* GetValueAddress() const override { return &shown_; }
        double shown_ = 2.5;
    } shown;
    // Gives the held value something other than 2.5, so the result shows which of the two was
    // read.
    shown.SetDouble(7, 0);
    EXPECT_EQ(shown.GetDouble(0), 2.5L);
}

// An integer cell's int is what its text form reads back as, at the ends of
// its range too; a subclass reads what its value address shows.
TEST(ClsField, AnIntegerCellReadsAsItsTextReadsBack) {
    for (const int value : {0, 1, -1, 7, -42, 1000000, std::numeric_limits<int>::max(),
                            std::numeric_limits<int>::min(), std::numeric_limits<int>::max() - 1,
                            std::numeric_limits<int>::min() + 1}) {
        SCOPED_TRACE(value);
        clsTField<int> cell(value);
        // The first check ties the getter to the text form and the second ties it to the stored
        // number, so a text and a getter that were wrong in the same way would still be caught.
        EXPECT_EQ(cell.GetInt(0), quilbase::Atol32(cell.GetString(0).c_str()));
        EXPECT_EQ(cell.GetInt(0), value);
    }
    class Shown : public clsTField<int> {
    public:
        const int* GetValueAddress() const override { return &shown_; }
        int shown_ = 5;
    } shown;
    // The 7 goes to the held value, while the getter has to answer with the 5 found at the value
    // address.
    shown.SetInt(7, 0);
    EXPECT_EQ(shown.GetInt(0), 5);
}

TEST(ClsField, ExportAndImportForms) {
    // A text is exported in quotes with inner quotes doubled, and CR LF becomes the line-break
    // text. Other control characters are written as decimal codes between quoted stretches, and
    // the piece begins and ends with such a stretch even if it is empty: TAB x TAB TAB gives
    // ""#9"x"#9#9"". If the line-break text is empty or is itself a line break, CR LF is written
    // as #13#10. Other types export their plain text without quotes.
    struct Case {
        const char* name;
        char letter;
        std::string value;
        // The placeholder for CR LF. If the value already contains it, in either case, those
        // characters are written as codes, so <BR> becomes #60#66#82#62 and is not read back as a
        // line break.
        std::string lineBreak;
        std::string exported;
    } cases[] = {
        {"two lines", 'T', "a\r\nb", "\\n", "\"a\\nb\""},
        {"quote inside", 'T', "say \"hi\"", "\\n", "\"say \"\"hi\"\"\""},
        {"empty", 'T', "", "\\n", "\"\""},
        {"no line-break text", 'T', "a\r\nb", "", "\"a\"#13#10\"b\""},
        {"a line break a line cannot hold", 'T', "a\r\nb", "\n", "\"a\"#13#10\"b\""},
        {"lone LF", 'T', "a\nb", "<br>", "\"a\"#10\"b\""},
        {"lone CR", 'T', "a\rb", "<br>", "\"a\"#13\"b\""},
        {"TAB", 'T', "a\tb", "<br>", "\"a\"#9\"b\""},
        {"codes at both ends", 'T', "\tx\t\t", "<br>", "\"\"#9\"x\"#9#9\"\""},
        {"the line-break text itself", 'T', "a<BR>\r\n", "<br>", "\"a\"#60#66#82#62\"<br>\""},
        {"a quote and a hash", 'T', "\"#9", "<br>", "\"\"\"#9\""},
        {"int", 'L', "5", "\\n", "5"},
        {"money", 'C', "12.50", "\\n", "12.5"},
        {"date", 'D', "05/03/2021", "\\n", "05/03/2021"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto cell = Cell(c.letter);
        cell->SetString(clsString(c.value), 0);
        const clsString lineBreak(c.lineBreak);
        const clsString out = cell->GetText(lineBreak);
        EXPECT_EQ(Str(out), c.exported);
        auto back = Cell(c.letter);
        back->SetText(out, lineBreak);
        // Compares values and not spellings, so the money case passes although 12.50 was exported
        // as 12.5.
        EXPECT_EQ(back->Compare(cell.get()), 0);
    }

    // Pieces written before the codes, or by hand, read as they always did;
    // only a whole piece of quoted stretches and codes is read as codes.
    struct Piece {
        // A code counts only from 1 to 255 and with few digits: #0, #256 and #0009 make the whole
        // piece plain text. So does a piece that does not end in a quoted stretch. Plain text
        // loses a quote at its start and its end, single or double, even if only one is there, and
        // keeps the inner ones: "a"#9b reads as a"#9b. A doubled quote inside becomes one, and the
        // line-break text becomes CR LF.
        const char* piece;
        const char* lineBreak;
        const char* value;
    } pieces[] = {
        {"it''s", "\\n", "it's"},
        {"a<BR>b", "<br>", "a\r\nb"}, // the placeholder is found without regard to case
        {"a\\nb", "", "a\\nb"},
        {"\"a;b\"", ";", "a\r\nb"},
        {"\"He said \"no\" to it\"", "\\n", "He said \"no\" to it"},
        {"\"a\"#9\"b\"", "\\n", "a\tb"},
        {"\"a\"#9b", "\\n", "a\"#9b"},
        {"\"a\"#9", "\\n", "a\"#9"},
        {"\"a\"#\"b\"", "\\n", "a\"#\"b"},
        {"\"a\"#0\"b\"", "\\n", "a\"#0\"b"},
        {"\"a\"#256\"b\"", "\\n", "a\"#256\"b"},
        {"\"a\"#0009\"b\"", "\\n", "a\"#0009\"b"},
        {"'a'#9'b'", "\\n", "a'#9'b"},
        {"\"a", "\\n", "a"},
    };
    auto text = Cell('T');
    for (const Piece& p : pieces) {
        // The same cell serves all the pieces, so each SetText has to replace the whole earlier
        // value.
        text->SetText(p.piece, p.lineBreak);
        EXPECT_EQ(Str(text->GetString(0)), p.value) << p.piece;
    }
    // Other types take the text as it is: quotes make it no number.
    auto number = Cell('L');
    number->SetText("\"5\"", "\\n");
    EXPECT_EQ(number->GetInt(0), 0);
}

TEST(ClsField, VariantsOfEachKind) {
    struct Case {
        char letter;
        const char* stored;
        int kind; // 0: none
        std::string text;
    } cases[] = {
        {'T', "abc", quilbase::kVariantString, "abc"},
        {'B', "1", quilbase::kVariantBool, "1"},
        {'L', "-7", quilbase::kVariantInt, "-7"},
        {'U', "18446744073709551615", quilbase::kVariantUInt64, "18446744073709551615"},
        {'F', "2.5", quilbase::kVariantDouble, "2.5"},
        {'C', "12.5", quilbase::kVariantCurrency, "12.5"},
        {'D', "05/03/2021", quilbase::kVariantDateTime, "05/03/2021"},
        {'H', "x", 0, ""},
        {'I', "3", 0, ""},
        {'S', "1.5", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letter);
        auto cell = Cell(c.letter);
        cell->SetString(c.stored, 0);
        // The caller owns the variant that GetVariant returns, so it goes straight into a
        // unique_ptr.
        std::unique_ptr<clsVariant> variant(cell->GetVariant(0));
        // Char, short and float cells have no variant and return null. The hasVariant flag in the
        // type table has to agree with what the cell really does, and the later checks are skipped
        // for these types.
        EXPECT_EQ(variant != nullptr, FindFieldType(c.letter)->hasVariant);
        if (!variant) continue;
        EXPECT_EQ(variant->GetKind(), c.kind);
        EXPECT_EQ(Str(variant->GetText()), c.text);
    }
    // Money comes with the getter's 2 decimals.
    clsTField<clsCurrency> money;
    money.SetValue(Money(12345, 4));
    std::unique_ptr<clsVariant> variant(money.GetVariant(0));
    EXPECT_EQ(variant->GetCurrency().Decimals(), 2);
    EXPECT_EQ(variant->GetCurrency().Mantissa(), 123);
}

TEST(ClsField, CloneCopiesTheValueIntoTheSameClass) {
    for (const FieldType& t : kFieldTypes) {
        SCOPED_TRACE(t.letter);
        auto cell = Cell(t.letter);
        // The value must differ from that of empty text for every type, or the inequality check
        // after clearing the copy would fail. "7" makes a true bool, the character 7 or the number
        // 7, while the date cell gets a proper date.
        cell->SetString(t.kind == FieldKind::DateTime ? "05/03/2021" : "7", 0);
        const std::string before = Str(cell->GetString(0));
        std::unique_ptr<clsField> copy(cell->Clone());
        // Both operands are dereferenced, so typeid compares the actual classes of the cells and
        // not the static type clsField.
        EXPECT_EQ(typeid(*copy), typeid(*cell));
        EXPECT_EQ(copy->Compare(cell.get()), 0);
        // Clearing the copy shows that it holds a value of its own: the original must keep the
        // text noted before the clone was made.
        copy->SetString("", 0);
        EXPECT_NE(copy->Compare(cell.get()), 0);
        EXPECT_EQ(Str(cell->GetString(0)), before);
    }
    clsTField<clsCurrency> money;
    money.SetValue(Money(12345, 4));
    std::unique_ptr<clsField> copy(money.Clone());
    // All four decimals survive, so Clone copies the stored amount itself. Passing it through
    // GetCurrency would have left 1.23.
    EXPECT_EQ(Str(copy->GetString(0)), "1.2345");
}
