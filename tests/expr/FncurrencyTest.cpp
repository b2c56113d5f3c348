#include "tests/support/Formulas.h"

namespace {

using testsupport::FormulaCase;
using FncurrencyTest = testsupport::FormulaTest;

TEST_F(FncurrencyTest, AmountsWithADecimalPoint) {
    const FormulaCase cases[] = {
        {"FCURR(1234.5)", "1,234.50", 0},
        {"FCURR(1234.5, 1)", "1234.50", 0},
        {"FCURR(1234.5, 0, 1)", "1.234,50", 0},
        {"FCURR(1234.5, 0, 2)", "1,234.50", 0},
        {"FCURR(1234.5, 1, 9)", "1234.50", 0}, // another mode reads as 0
        {"FCURR(-0.5)", "-0.50", 0},
        {"FCURR(-1234567.891)", "-1,234,567.89", 0},
        {"FCURR(0.005)", "0.01", 0}, // halves away from zero
        {"FCURR(0)", "0.00", 0},
        {"FCURR('')", "0.00", 0},
        {"FCURR('abc')", "0.00", 0},
        {"FCURR('12abc')", "12.00", 0},
        // Separator guessing of the value's text.
        {"FCURR('1.234,5')", "1,234.50", 0}, // both present: the first groups
        {"FCURR('1,234')", "1,234.00", 0},   // three digits after a comma: grouping
        {"FCURR('1,23')", "1.23", 0},
        {"FCURR('1.234')", "1.23", 0}, // a point is the decimal one here
        {"FCURR(1234.567, 0, 3)", "1.234.567,00", 0},
        {"FCURR('1,5', 1, 3)", "1,50", 0},
        {"FCURR(1234.5, 0, 1, 'dropped')", "1.234,50", 0},
        {"FCURR()", "", 8},
    };
    CHECK_FORMULAS(cases);
}

TEST_F(FncurrencyTest, TheDecimalCommaStaysUntilSwitchedOff) {
    EXPECT_FALSE(parser.decimalComma);
    const FormulaCase cases[] = {
        {"FDPIC(1)", "1", 0}, // the argument stays the result
        {"FCURR(1234.5)", "1.234,50", 0},
        {"FCURR(1234.5, 1)", "1234,50", 0},
        {"FCURR(1234.5, 0, 2)", "1,234.50", 0},
        // The text 0.005 has three digits after its only separator, which
        // then groups thousands.
        {"FCURR(0.005)", "5,00", 0},
        {"FCURR('1,5')", "1,50", 0},
        {"FCURR('1.234,5')", "1.234,50", 0},
        {"FDPIC(0)", "0", 0},
        {"FCURR(1234.5)", "1,234.50", 0},
        {"FDPIC('x')", "x", 0}, // a text that is no number is 0: off
        {"FCURR(0.005)", "0.01", 0},
        {"FDPIC()", "", 8},
        {"FDPIC(1, 2)", "", 8},
    };
    CHECK_FORMULAS(cases);
    EXPECT_FALSE(parser.decimalComma);
    EXPECT_EQ(Compute("FDPIC(2)"), "2");
    EXPECT_TRUE(parser.decimalComma);
}

} // namespace
