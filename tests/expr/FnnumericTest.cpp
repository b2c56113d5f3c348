/*
 * Checks the numeric functions through whole formulas: absolute value, trigonometry, roots,
 * remainders, distance and the rounding family. Most tests hand a table of formula, expected text
 * and error code to CHECK_FORMULAS. The tests of failures also read the message, and the last one
 * skips the formula text and applies an operator straight to the parser's stack.
 */
#include "expr/Builtins.h"
#include "expr/Clsoperando.h"
#include "expr/Clsparser.h"
#include "tests/support/Formulas.h"

#include <gtest/gtest.h>

using testsupport::FormulaCase;
using zorvan::clsOperando;

namespace {

// m holds the number -2.5 and n the number -1.25: a minus written inside a
// call's arguments would be the unary minus of the evaluator.
class FnnumericTest : public testsupport::FormulaTest {
protected:
    void SetUp() override {
        parser.AddVariable2("m", clsOperando(-2.5));
        parser.AddVariable2("n", clsOperando(-1.25));
    }
};

} // namespace

// Results show at most ten decimals here, so half of pi reads 1.5707963268. A text argument such
// as '-3' is read as a number.
TEST_F(FnnumericTest, AbsoluteValueAndTrigonometry) {
    const FormulaCase cases[] = {
        {"FABS(m)", "2.5", 0},
        {"FABS(7)", "7", 0},
        {"FABS('-3')", "3", 0},
        {"FABS(1/0)", "0", 0}, // an error operand reads 0 and is not passed on
        {"FSIN(0)", "0", 0},
        {"FCOS(0)", "1", 0},
        {"FTAN(0)", "0", 0},
        {"FASIN(1)", "1.5707963268", 0},
        {"FACOS(1)", "0", 0},
        {"FATAN(1)", "0.7853981634", 0},
        {"FSIN(FRAD(90))", "1", 0},
        // Extended precision in between: the double pi, and back to 180.
        {"FRAD(180)", "3.1415926536", 0},
        {"FRAD(180)=FACOS(0-1)", "1", 0},
        {"FDEG(FRAD(180))=180", "1", 0},
        {"FDEG(FACOS(0-1))", "180", 0},
    };
    CHECK_FORMULAS(cases);
}

// The remainder takes the sign of the dividend, so -7 by 3 gives -1 and not 2. A negative root
// fails with 19 and a zero divisor with 20. The last distance fixes the argument order: the points
// (1,2,3) and (1,2,8) differ by 5 in z alone.
TEST_F(FnnumericTest, RootsRemaindersAndDistance) {
    const FormulaCase cases[] = {
        {"FSQR(16)", "4", 0},           {"FSQR(0)", "0", 0},
        {"FSQR(0-0.0001)", "", 19},     {"FMOD(0-7,3)", "-1", 0},
        {"FMOD(7.5,2)", "1.5", 0},      {"FMOD(1,0)", "", 20},
        {"FDIST(0,0,0,3,4,0)", "5", 0}, {"FDIST(1,1,1,1,1,1)", "0", 0},
        {"FDIST(1,2,3,1,2,8)", "5", 0}, // x1 y1 z1, then x2 y2 z2
    };
    CHECK_FORMULAS(cases);
}

// FINT without a mode, or with mode 0, rounds to the nearest whole number with halves away from
// zero. Mode -1 goes down (-2.2 to -3), mode 1 goes up (2.1 to 3), and mode 5 gives 0. FROUND with
// a step cuts the quotient toward zero: -7.5/2 is -3.75, cut to -3, times 2 is -6.
TEST_F(FnnumericTest, WholeNumbersByMode) {
    const FormulaCase cases[] = {
        {"FINT(2.5)", "3", 0},        {"FINT(m)", "-3", 0},
        {"FINT(2.4)", "2", 0},        {"FINT(2.7,0-1)", "2", 0},
        {"FINT(0-2.2,0-1)", "-3", 0}, {"FINT(2.1,1)", "3", 0},
        {"FINT(2.7,0)", "3", 0},      {"FINT(2.7,5)", "0", 0},
        {"FINT(2.7,1,9)", "3", 0}, // three arguments: the mode is not read
        {"FROUND(2.5)", "3", 0},      {"FROUND(m)", "-3", 0},
        {"FROUND(7.5,2)", "6", 0},    {"FROUND(0-7.5,2)", "-6", 0},
        {"FROUND(7.5,0-2)", "6", 0},  {"FROUND(7.5,0)", "", 20},
        {"FROUND(1,2,3)", "", 8},     {"FINT()", "", 8},
    };
    CHECK_FORMULAS(cases);
}

TEST_F(FnnumericTest, RoundingToDigits) {
    const FormulaCase cases[] = {
        {"ROUND(2.5,0)", "3", 0},
        {"ROUND(m,0)", "-3", 0},
        {"ROUND(2.45,1)", "2.5", 0},
        {"ROUND(1.005,2)", "1", 0}, // 100.49999... in binary
        {"ROUND(1234.5678,2)", "1234.57", 0},
        {"ROUNDUP(n,1)", "-1.2", 0},
        {"ROUNDDOWN(n,1)", "-1.3", 0},
        {"ROUNDUP(1.21,1)", "1.3", 0},
        {"ROUNDDOWN(1.29,1)", "1.2", 0},
        {"ROUNDUP(2,0)", "2", 0},
        // Ten digits are served; the text form alone would round the last one up.
        {"ROUNDDOWN(1.23456789016,10)", "1.2345678901", 0},
        {"ROUND(1.2345,2.9)", "1.23", 0}, // the digits are cut to 2
        {"ROUND(1,11)", "", 12},
        {"ROUND(1,0-1)", "", 12},
        {"ROUNDUP(1,11)", "", 12},
        {"ROUNDDOWN(1,0-1)", "", 12},
        {"ROUND(1)", "", 8},
        {"ROUNDUP(1,2,3)", "", 8},
    };
    CHECK_FORMULAS(cases);
}

TEST_F(FnnumericTest, ArgumentCounts) {
    const char* const formulas[] = {
        "FABS()",    "FABS(1,2)",    "FSIN(1,2)",   "FCOS()",           "FTAN(1,2)",
        "FASIN()",   "FACOS(1,2)",   "FATAN(1,2)",  "FRAD()",           "FDEG(1,2)",
        "FSQR(1,2)", "FMOD(1)",      "FMOD(1,2,3)", "FDIST(1,2,3,4,5)", "FDIST(1,2,3,4,5,6,7)",
        "FROUND()",  "ROUNDDOWN(1)",
    };
    for (const char* formula : formulas) {
        // All the formulas share one EXPECT line, so the trace is what names the formula that
        // failed.
        SCOPED_TRACE(formula);
        EXPECT_EQ(Compute(formula), "error 8");
    }
}

TEST_F(FnnumericTest, FailuresNameTheFunctionAndStopTheFormula) {
    EXPECT_EQ(Compute("1+FSQR(0-1)*2"), "error 19");
    // The message quotes from the failing function to the end of the formula: the "1+" before it
    // is missing and the "*2" after it is kept.
    EXPECT_EQ(Error(), "Value<0 in sqrt: FSQR(0-1)*2");
    EXPECT_EQ(Compute("2*ROUND(1,12)"), "error 12");
    EXPECT_EQ(Error(), "Bad parameter 2 for Function: ROUND(1,12)");
    EXPECT_EQ(Compute("FMOD(5,0)+1"), "error 20");
    EXPECT_EQ(Error(), "Division by zero: FMOD(5,0)+1");
    // The next formula at the level starts clean.
    EXPECT_EQ(Compute("1+FINT(2.5)*2"), "7");
}

TEST_F(FnnumericTest, WholeResultsAreNumbersWithTheirIntegerPart) {
    // This is the parser's own stack, so the test empties it before use and again at the end.
    zorvan::clsStack& stack = parser.GetState()->stack;
    stack.Clear();
    ASSERT_TRUE(stack.Push(clsOperando(-2.5)));
    const zorvan::OperatorEntry entry{zorvan::fnFINT, 1, 0, 0};
    ASSERT_EQ(parser.ApplyOperator(stack, entry, false), 0);
    // The count is asserted first because the next line dereferences the top entry.
    ASSERT_EQ(stack.GetCount(), 1);
    const clsOperando& value = *stack.Get(0);
    EXPECT_EQ(value.Kind(), zorvan::okNumber);
    EXPECT_EQ(value.GetNumber(), -3.0);
    // The integer part is handed out unsigned, so it must be cast back before it can compare equal
    // to -3.
    EXPECT_EQ(static_cast<std::int64_t>(value.GetUInt64()), -3);
    stack.Clear();
}
