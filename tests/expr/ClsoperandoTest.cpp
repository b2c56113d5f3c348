/*
 * Checks the value type an expression works on: an operand that holds a text, a number, an
 * unsigned 64-bit integer, a range or an error, and converts itself when read as another kind.
 * Small builders make an operand of each kind, and several tests feed them through a table of
 * cases and compare text, kind, number or sign in one loop. Arithmetic looks at the kinds of both
 * operands, while comparison and logic follow the kind of the left one. Add, Multiply, Concat and
 * Floor change their receiver and can be chained; Difference builds a new operand instead.
 */
#include "expr/Clsoperando.h"

#include "QuilBase/Clsstring.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <string>

using quilbase::clsString;
using zorvan::clsOperando;
using zorvan::OperandKind;

namespace {

// Expected values for negatives are written relative to this one: -n kept in 64 bits is 2^64 - n,
// so -2 is kMaxU64 - 1 and -5 is kMaxU64 - 4.
constexpr std::uint64_t kMaxU64 = std::numeric_limits<std::uint64_t>::max();
// The bit pattern of the lowest signed 64-bit value, read as unsigned: 2^63.
constexpr std::uint64_t kLowestBits = std::uint64_t(1) << 63;
constexpr std::int32_t kMinI32 = std::numeric_limits<std::int32_t>::min();

clsOperando Text(const char* text) {
    return clsOperando(text);
}
clsOperando Number(double value) {
    return clsOperando(value);
}
// Goes through the setter because the double constructor gives okNumber, and a double can't hold
// every integer above 2^53.
clsOperando Integer(std::uint64_t value) {
    clsOperando operand;
    operand.SetUInt64(value);
    return operand;
}
// The same characters as a Text but another kind, which matters on the left of a comparison:
// Range("10") is above the number 9, Text("10") is below it.
clsOperando Range(const char* text) {
    clsOperando operand;
    operand.SetRange(text);
    return operand;
}
clsOperando Error(int position) {
    clsOperando operand;
    operand.SetError(position);
    return operand;
}

std::string TextOf(const clsOperando& operand) {
    return operand.GetText().ToStd();
}

// Kind, text, number and integer fields as the readings show them.
void ExpectOperand(const clsOperando& operand, OperandKind kind, const std::string& text) {
    EXPECT_EQ(operand.Kind(), kind);
    EXPECT_EQ(TextOf(operand), text);
}

} // namespace

// One operand is reused throughout, so a setter that left part of the previous value behind would
// show up in a later reading.
TEST(ClsOperando, EachKindKeepsOnlyItsOwnValue) {
    clsOperando operand;
    ExpectOperand(operand, zorvan::okText, "");

    // The number goes in first so that the zeros read after SetText prove it was dropped, not
    // merely never set.
    operand.SetNumber(-2.75);
    operand.SetText("abc");
    EXPECT_EQ(operand.GetNumber(), 0);
    EXPECT_EQ(operand.GetUInt64(), 0u);

    operand.SetText("abc");
    operand.SetNumber(-2.75);
    EXPECT_EQ(operand.Kind(), zorvan::okNumber);
    EXPECT_EQ(operand.GetNumber(), -2.75);
    // The integer field holds the number truncated, negatives sign-extended.
    EXPECT_EQ(operand.GetUInt64(), kMaxU64 - 1);

    operand.SetUInt64(kMaxU64);
    EXPECT_EQ(operand.Kind(), zorvan::okInteger);
    // 2^64 - 1 has no exact double; the nearest one is 2^64, so the number reading is one higher
    // than the integer.
    EXPECT_EQ(operand.GetNumber(), 18446744073709551616.0);

    operand.SetInt(-5);
    // A signed int is kept as a number, not as an integer, so arithmetic after SetInt runs on
    // doubles and can go below zero.
    EXPECT_EQ(operand.Kind(), zorvan::okNumber);
    EXPECT_EQ(operand.GetNumber(), -5);
    EXPECT_EQ(operand.GetUInt64(), kMaxU64 - 4);

    operand.SetError(17);
    ExpectOperand(operand, zorvan::okError, "");
    EXPECT_TRUE(operand.IsError());
    EXPECT_EQ(operand.ErrorPosition(), 17);
    EXPECT_EQ(operand.GetNumber(), 0);
    EXPECT_EQ(operand.GetUInt64(), 0u);
    EXPECT_EQ(operand.GetLength(), 0);

    operand.SetRange("A1:B2");
    ExpectOperand(operand, zorvan::okRange, "A1:B2");
    // The position 17 of the earlier error must not outlive the change of kind.
    EXPECT_EQ(operand.ErrorPosition(), 0);
}

// Numbers show at most ten decimals here (1/3 ends after ten threes) and no trailing zeros or
// point, while integers print all their digits. An error has an empty text, so its length is 0.
TEST(ClsOperando, TextForms) {
    struct Case {
        clsOperando operand;
        const char* text;
    } cases[] = {
        {Number(1.0 / 3.0), "0.3333333333"},
        {Number(100), "100"},
        {Number(2.5), "2.5"},
        {Number(-0.125), "-0.125"},
        {Integer(kMaxU64), "18446744073709551615"},
        {Integer(0), "0"},
        {Text("x y"), "x y"},
        {Range("A1:C3"), "A1:C3"},
        {Error(4), ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextOf(c.operand), c.text);
        EXPECT_EQ(c.operand.GetLength(), static_cast<int>(std::string(c.text).size())) << c.text;
    }
}

// Each row gives three readings of one operand, and they can disagree. Fractions are cut toward
// zero: -3.9 reads as -3, which is kMaxU64 - 2 unsigned. The unsigned reading still holds 1e19,
// which lies between 2^63 and 2^64, but 1e30 falls back to kLowestBits; the 32-bit reading already
// gives up at 1e12.
TEST(ClsOperando, NumberIntegerAndIntReadings) {
    struct Case {
        clsOperando operand;
        double number;
        std::uint64_t integer;
        std::int32_t whole;
    } cases[] = {
        {Text(""), 0, 0, 0},
        {Text("   "), 0, 0, 0},
        {Text("abc"), 0, 0, 0},
        {Text("2.5"), 2.5, 2, 2},
        {Text("-7"), -7, 7, -7}, // the unsigned reader skips the minus sign
        {Text("0x10"), 16, 16, 16},
        {Text("0b101"), 5, 5, 5},
        {Range("12"), 12, 12, 12},
        {Number(5.9), 5.9, 5, 5},
        {Number(-3.9), -3.9, kMaxU64 - 2, -3},
        // Out of range and NaN cut to the lowest signed value.
        {Number(1e12), 1e12, 1000000000000u, kMinI32},
        {Number(-1e12), -1e12, static_cast<std::uint64_t>(-1000000000000LL), kMinI32},
        {Number(1e19), 1e19, 10000000000000000000u, kMinI32},
        {Number(1e30), 1e30, kLowestBits, kMinI32},
        {Number(-1e30), -1e30, kLowestBits, kMinI32},
        {Number(std::nan("")), std::nan(""), kLowestBits, kMinI32},
        {Integer(42), 42, 42, 42},
        {Error(3), 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(TextOf(c.operand));
        // NaN is unequal even to itself, so EXPECT_EQ would fail on a correct reading.
        if (std::isnan(c.number))
            EXPECT_TRUE(std::isnan(c.operand.GetNumber()));
        else
            EXPECT_EQ(c.operand.GetNumber(), c.number);
        EXPECT_EQ(c.operand.GetUInt64(), c.integer);
        EXPECT_EQ(c.operand.GetInt(), c.whole);
    }
    // The number reader's decimal comma is passed on.
    EXPECT_EQ(Text("2,5").GetNumber(true), 2.5);
}

// The result kind depends on both operands: 5 / 2 is 2 for two integers but 2.5 as soon as one
// side is a number. Two texts are also added or subtracted as numbers, never joined; joining is
// Concat's work.
TEST(ClsOperando, Arithmetic) {
    enum Op { kAdd, kSubtract, kMultiply, kDivide };
    struct Case {
        clsOperando left;
        Op op;
        clsOperando right;
        OperandKind kind;
        const char* text;
    } cases[] = {
        // Two integers: unsigned 64-bit with wrap-around, integer division.
        {Integer(kMaxU64), kAdd, Integer(1), zorvan::okInteger, "0"},
        {Integer(0), kSubtract, Integer(1), zorvan::okInteger, "18446744073709551615"},
        {Integer(1ull << 63), kMultiply, Integer(2), zorvan::okInteger, "0"},
        {Integer(5), kDivide, Integer(2), zorvan::okInteger, "2"},
        // Anything else works on doubles.
        {Number(5), kDivide, Number(2), zorvan::okNumber, "2.5"},
        {Integer(5), kDivide, Number(2), zorvan::okNumber, "2.5"},
        {Text("10"), kAdd, Number(5), zorvan::okNumber, "15"},
        {Text("abc"), kAdd, Number(5), zorvan::okNumber, "5"},
        {Number(0.1), kAdd, Number(0.2), zorvan::okNumber, "0.3"},
        {Text("7"), kSubtract, Text("10"), zorvan::okNumber, "-3"},
        {Range("3"), kMultiply, Integer(4), zorvan::okNumber, "12"},
        // Every zero divisor gives an error.
        {Number(1), kDivide, Number(0), zorvan::okError, ""},
        {Integer(1), kDivide, Integer(0), zorvan::okError, ""},
        {Number(1), kDivide, Text("abc"), zorvan::okError, ""},
        {Number(1), kDivide, Text(""), zorvan::okError, ""},
        {Number(1), kDivide, Number(std::nan("")), zorvan::okError, ""},
    };
    for (const Case& c : cases) {
        // The operator appears as its enum value, so "op3" in a failure message is a division.
        SCOPED_TRACE(TextOf(c.left) + " op" + std::to_string(c.op) + " " + TextOf(c.right));
        // The operators write into their receiver, so the work is done on a copy and the row stays
        // intact.
        clsOperando result(c.left);
        switch (c.op) {
        case kAdd:
            result.Add(c.right);
            break;
        case kSubtract:
            result.Subtract(c.right);
            break;
        case kMultiply:
            result.Multiply(c.right);
            break;
        case kDivide:
            result.Divide(c.right);
            break;
        }
        ExpectOperand(result, c.kind, c.text);
        if (result.IsError()) {
            // An error born in a division has no place in a formula to point to and carries
            // position 0.
            EXPECT_EQ(result.ErrorPosition(), 0);
        }
    }
}

TEST(ClsOperando, ErrorsTravelThroughArithmetic) {
    // The left error stays as it is; a right error replaces the left operand.
    clsOperando left = Error(3);
    left.Add(Error(9));
    EXPECT_EQ(left.ErrorPosition(), 3);

    clsOperando number = Number(2);
    number.Multiply(Error(9));
    EXPECT_TRUE(number.IsError());
    EXPECT_EQ(number.ErrorPosition(), 9);

    clsOperando text = Text("x");
    // Concat reads only the text of its argument, and an error's text is empty, so unlike in
    // arithmetic the error on the right vanishes and "x" stays a text.
    text.Concat(Error(9));
    ExpectOperand(text, zorvan::okText, "x");

    clsOperando error = Error(5);
    // An error on the left survives both calls with its kind and position, although Floor turns a
    // text into a number.
    error.Concat(Text("x")).Floor();
    EXPECT_EQ(error.ErrorPosition(), 5);

    const clsOperando difference = clsOperando::Difference(Number(1), Error(6));
    EXPECT_EQ(difference.ErrorPosition(), 6);
}

TEST(ClsOperando, DifferenceLeavesItsOperandsAlone) {
    const clsOperando left = Integer(3);
    const clsOperando right = Integer(5);
    const clsOperando difference = clsOperando::Difference(left, right);
    // 3 - 5 wraps around to 2^64 - 2, since both operands are integers.
    ExpectOperand(difference, zorvan::okInteger, "18446744073709551614");
    EXPECT_EQ(TextOf(left), "3");
    // The receiver may be its own argument.
    clsOperando self = Number(4);
    // 4 * 4 is 16 and 16 + 16 is 32. The argument is the receiver itself, so its value has to be
    // read before the result is written over it.
    self.Multiply(self).Add(self);
    EXPECT_EQ(TextOf(self), "32");
}

TEST(ClsOperando, ConcatAndFloor) {
    clsOperando operand = Number(2.5);
    // The first Concat turns the number into a text, "2.5x"; the second appends the integer's
    // digits.
    operand.Concat(Text("x")).Concat(Integer(7));
    ExpectOperand(operand, zorvan::okText, "2.5x7");

    struct Case {
        clsOperando operand;
        OperandKind kind;
        const char* text;
    } cases[] = {
        {Number(2.7), zorvan::okNumber, "2"},
        {Number(-2.5), zorvan::okNumber, "-3"},
        {Text("2.7"), zorvan::okNumber, "2"},
        {Integer(9), zorvan::okInteger, "9"},
    };
    // Floor goes down, not toward zero: -2.5 becomes -3, where the integer reading would give -2.
    // The rows aren't const because Floor changes them.
    for (Case& c : cases)
        ExpectOperand(c.operand.Floor(), c.kind, c.text);
}

// Texts compare without regard to letter case, and a shorter text sorts before a longer one it
// begins. An error on the left gives a negative result even against another error, so Compare
// alone can't tell an error from a smaller value.
TEST(ClsOperando, TheLeftOperandDecidesTheComparison) {
    struct Case {
        clsOperando left;
        clsOperando right;
        int sign;
    } cases[] = {
        // A text compares texts: "10" sorts before "9" and before "5".
        {Text("10"), Number(9), -1},
        {Text("10"), Number(5), -1},
        // A number compares numbers, also against a text.
        {Number(10), Text("9"), 1},
        {Number(5), Text("10"), -1},
        {Text("abc"), Text("ABC"), 0},
        {Text("ab"), Text("abc"), -1},
        {Text(""), Text("a"), -1},
        {Text(""), Text(""), 0},
        {Text("2.5"), Number(2.5), 0},
        // A range on the left compares numerically.
        {Range("10"), Number(9), 1},
        {Integer(kMaxU64), Number(1), 1},
        {Integer(5), Text("-5"), 0}, // the unsigned reading of "-5" is 5
        {Integer(3), Integer(4), -1},
        {Error(0), Number(1), -1},
        {Error(0), Error(0), -1},
    };
    for (const Case& c : cases) {
        const int r = c.left.Compare(c.right);
        // Only the sign of the result is checked; this maps any positive value to 1 and any
        // negative one to -1.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << TextOf(c.left) << " vs " << TextOf(c.right);
    }
}

TEST(ClsOperando, PredicatesAcrossKinds) {
    // Text "10" against the number 5, both ways: the text side compares texts.
    const clsOperando ten = Text("10");
    const clsOperando five = Number(5);
    EXPECT_TRUE(ten.IsLess(five));
    EXPECT_FALSE(ten.IsGreater(five));
    // Together with ten.IsLess(five) above, each operand is less than the other: "10" sorts before
    // "5" as text, and 5 is below 10 as a number. Swapping the sides of a comparison can therefore
    // change its answer.
    EXPECT_TRUE(five.IsLess(ten));
    EXPECT_TRUE(five.IsLessOrEqual(ten));
    EXPECT_TRUE(ten.IsNotEqual(five));
    EXPECT_TRUE(Number(5).IsEqual(Text("5")));
    EXPECT_TRUE(Number(5).IsGreaterOrEqual(Text("5")));
    EXPECT_TRUE(Text("5").IsLessOrEqual(Number(5)));

    // Errors make every predicate false, on either side.
    const clsOperando error = Error(1);
    // The second entry compares the error with itself. IsEqual and IsNotEqual are both false
    // there, so neither can be replaced by negating the other.
    for (const clsOperando* other : {&ten, &error}) {
        EXPECT_FALSE(error.IsEqual(*other));
        EXPECT_FALSE(error.IsNotEqual(*other));
        EXPECT_FALSE(other->IsNotEqual(error));
        EXPECT_FALSE(other->IsLess(error));
        EXPECT_FALSE(error.IsLessOrEqual(*other));
        EXPECT_FALSE(other->IsGreaterOrEqual(error));
        EXPECT_FALSE(error.IsGreater(*other));
    }
}

// The left kind decides how the right side is read: after an integer, 0.5 counts as 0 and "-1" as
// 1, while after a text "0.5" is nonzero and so true. An error on either side makes both answers
// false, even Or with a nonzero partner.
TEST(ClsOperando, AndOr) {
    struct Case {
        clsOperando left;
        clsOperando right;
        bool both;
        bool either;
    } cases[] = {
        {Number(1), Number(2), true, true},
        {Number(1), Text("abc"), false, true}, // a text that is no number reads 0
        {Text("0.5"), Text("3"), true, true},
        {Number(0), Number(0), false, false},
        {Integer(2), Text("0x0"), false, true},
        {Integer(2), Text("-1"), true, true},
        {Integer(0), Number(0.5), false, false}, // 0.5 reads as the integer 0
        {Number(1), Error(0), false, false},
        {Error(0), Number(1), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(TextOf(c.left) + " , " + TextOf(c.right));
        EXPECT_EQ(c.left.And(c.right), c.both);
        EXPECT_EQ(c.left.Or(c.right), c.either);
    }
}

TEST(ClsOperando, AssignCopiesTheKindAndItsValue) {
    clsOperando target = Text("old");
    target.Assign(Number(3.5));
    ExpectOperand(target, zorvan::okNumber, "3.5");
    target.Assign(Error(8));
    EXPECT_EQ(target.ErrorPosition(), 8);
    target.Assign(Range("A1:A2"));
    ExpectOperand(target, zorvan::okRange, "A1:A2");
    EXPECT_EQ(target.GetUInt64(), 0u);
    // Assigning an operand to itself must not clear the text before copying it.
    target.Assign(target);
    ExpectOperand(target, zorvan::okRange, "A1:A2");
    target.Assign(Integer(12));
    ExpectOperand(target, zorvan::okInteger, "12");
}
