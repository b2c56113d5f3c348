#include "expr/Clsoperando.h"
#include "tests/support/Formulas.h"

namespace {

using testsupport::FormulaCase;
using FnlistTest = testsupport::FormulaTest;

TEST_F(FnlistTest, NorepEmptiesRepetitionsInPlace) {
    const FormulaCase cases[] = {
        {"FNOREP('a,b,a,c,b', ',')", "a,b,,c,", 0},
        {"FNOREP('', ',')", "", 0},
        {"FNOREP('a,A', ',')", "a,", 0}, // letter case ignored
        {"FNOREP('a,,b,', ',')", "a,,b", 0},
        {"FNOREP('a,a,,a', ',')", "a,,,", 0},
        {"FNOREP('ab,a', ',')", "ab,a", 0},
        {"FNOREP('a,b', ',,')", "", 12},
        {"FNOREP('a,b', '')", "", 12},
        {"FNOREP('a,b', ',', '**')", "", 13},
        {"FNOREP('a,b', ',', '')", "", 13},
        {"FNOREP('a')", "", 8},
        {"FNOREP('a', ',', '*', 1)", "", 8},
    };
    CHECK_FORMULAS(cases);
}

TEST_F(FnlistTest, NorepAddsUpCountsInFrontOfTheKey) {
    const FormulaCase cases[] = {
        {"FNOREP('2*x;1*y;3*x', ';', '*')", "5*x;1*y;", 0},
        {"FNOREP('2*x;1*Y;3*y;x', ';', '*')", "2*x;4*y;;x", 0}, // the later key is written
        {"FNOREP('1*x;2*x;4*x', ';', '*')", "7*x;;", 0},
        {"FNOREP(' 2 *x;-5*x', ';', '*')", "-3*x;", 0},
        {"FNOREP('a*x;b*x', ';', '*')", "0*x;", 0},
        {"FNOREP('2147483647*x;1*x', ';', '*')", "2147483648*x;", 0},
        // Items without a count separator share the empty key.
        {"FNOREP('5;7', ';', '*')", "12*;", 0},
        // A repetition's empty place is no item of its own: the 5 after it
        // is not taken for a second repetition (nor is the empty item).
        {"FNOREP('2*x;2*x;5', ';', '*')", "4*x;;5", 0},
        {"FNOREP('2*x;2*x;;1*y', ';', '*')", "4*x;;;1*y", 0},
    };
    CHECK_FORMULAS(cases);
}

TEST_F(FnlistTest, AnyEvaluatesTheFormulaForEachItem) {
    const FormulaCase cases[] = {
        {"FANY('1,2,3', ',', '#ANY#*2', '+')", "2+4+6", 0},
        {"FANY('a,b', ',', '|<#any#>|', '')", "<a><b>", 0},
        {"FANY('a,,b', ',', '|[#ANY#]|', ' ')", "[a] [] [b]", 0},
        {"FANY('3', ',', '#ANY#+#ANY#', ';')", "6", 0},
        {"FANY('', ',', 'Missing', ',')", "", 0}, // nothing is evaluated
        {"FANY('1,2', ',', '#ANY#+qq', ',')", "", 4},
        {"FANY('1,2', ',', '#ANY#+', ',')", "", 16},
        {"FANY('1,2', ',', '', ',')", ",", 0},
        // Nested: the outer item replaces #ANY# in the inner call too.
        {"FANY('1,2', ',', 'FANY(|3,4|, |,|, |#ANY#|, |+|)', ';')", "1+1;2+2", 0},
        {"FANY('1', ',,', '1', '')", "", 8},
        {"FANY('1', '', '1', '')", "", 8},
        {"FANY('1', ',', '1')", "", 8},
    };
    CHECK_FORMULAS(cases);
}

TEST_F(FnlistTest, AnyLeavesTheOuterEvaluationUntouched) {
    // Operands and pending operators on both sides of the call survive it.
    EXPECT_EQ(Compute("1+FANY('1,2', ',', '#ANY#*10', '')*2"), "2041");
    EXPECT_EQ(Compute("FS('<', FANY('a,b', ',', 'FS(|#ANY#|, 1+2*3)', '-'), '>')"), "<a7-b7>");
    EXPECT_EQ(Compute("(2+3)*(FANY('1', ',', '(4+5)*(6+7)', '')+1)"), "590");
    EXPECT_EQ(parser.GetLevel(), 0);

    // A failing item fails the call at its name, with the item's own code,
    // and the outer level is the current one again.
    EXPECT_EQ(Compute("'z'&FANY('1,2', ',', '#ANY#+qq', ',')"), "error 4");
    EXPECT_EQ(Error(), "Unknown variable: FANY('1,2', ',', '#ANY#+qq', ',')");
    EXPECT_EQ(parser.GetLevel(), 0);
    EXPECT_EQ(Compute("1+1"), "2");
}

TEST_F(FnlistTest, AnyNestsOnlyAsDeepAsTheLimit) {
    // A formula that calls itself through a variable fails instead of
    // recursing without end.
    ASSERT_TRUE(parser.AddVariable("loop=FANY('1', ',', loop, '')"));
    EXPECT_EQ(Compute("FANY('1', ',', loop, '')"), "error 1");
    EXPECT_EQ(parser.GetLevel(), 0);
}

TEST_F(FnlistTest, AnyEvaluatesAsTheOuterFormulaDoes) {
    // In smart-expression mode an item formula without "=" is its own text.
    parser.smartExpression = true;
    EXPECT_EQ(Compute("=FANY('1,2', ',', '#ANY#*2', '+')"), "1*2+2*2");
    EXPECT_EQ(Compute("=FANY('1,2', ',', '=#ANY#*2', '+')"), "2+4");
    parser.smartExpression = false;

    // Substitutions reach the item formulas only when the outer asked.
    parser.AddSubstitution("2", "two");
    EXPECT_EQ(Compute("FANY('1,2', ',', '#ANY#*2', '+')", true), "two+4");
    EXPECT_EQ(Compute("FANY('1,2', ',', '#ANY#*2', '+')", false), "2+4");

    // Variables are not scoped by the nested level.
    parser.AddVariable2("Total", zorvan::clsOperando(3.0));
    EXPECT_EQ(Compute("FANY('1,2', ',', 'Total*#ANY#', ',')"), "3,6");
}

TEST_F(FnlistTest, MixPairsTheItemsOfTwoLists) {
    const FormulaCase cases[] = {
        {"FMIX('a,b,c', ',', '1;2', ';', '=', '&')", "a=1&b=2&c=", 0},
        {"FMIX('a', ',', '1;2;3', ';', ':', ' ')", "a:1 :2 :3", 0},
        {"FMIX('', ',', '1;2', ';', '=', '&')", "=1&=2", 0},
        {"FMIX('', ',', '', ';', '=', '&')", "", 0},
        {"FMIX('a,,b', ',', 'x,y,', ',', '', '|')", "ax|y|b", 0},
        {"FMIX('a', '', 'b', ';', '=', '&')", "", 8},
        {"FMIX('a', ',', 'b', ';;', '=', '&')", "", 8},
        {"FMIX('a', ',', 'b', ';', '=')", "", 8},
    };
    CHECK_FORMULAS(cases);
}

} // namespace
