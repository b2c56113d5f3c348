/*
 * Checks the functions that read, set, swap and list variables, and those for options and notes.
 * Formulas write into the parser's scopes and later formulas of the same test read them back, so
 * the order of the calls matters. Some tests go to the parser directly, to push or clear a scope
 * or to ask which kind a variable has.
 */
#include "expr/Clsoperando.h"
#include "expr/Clsparser.h"
#include "expr/Clsvariabili.h"
#include "tests/support/Formulas.h"

#include <gtest/gtest.h>

using testsupport::FormulaCase;
using zorvan::clsOperando;

namespace {

class FnvariableTest : public testsupport::FormulaTest {
protected:
    // The kind of a variable as a formula left it.
    zorvan::OperandKind KindOf(const char* name) {
        // If the lookup fails, the EXPECT records it with the name and the test goes on, so the
        // kind returned is then that of a default operand.
        clsOperando value;
        EXPECT_TRUE(parser.LookupVariable(name, value)) << name;
        return value.Kind();
    }
};

} // namespace

// A missing variable is no error: FV gives an empty text, FVAR and FVARN give 0. Only a wrong
// number of arguments fails.
TEST_F(FnvariableTest, ReadingAMissingVariable) {
    const FormulaCase cases[] = {
        {"FV('x')", "", 0},      {"FVAR('x')", "0", 0},      {"FVARN('x')", "0", 0},
        {"FVAROK('x')", "0", 0}, {"FVARKO('x')", "1", 0},    {"FV()", "", 8},
        {"FV('a','b')", "", 8},  {"FVAR()", "", 8},          {"FVARN('a','b')", "", 8},
        {"FVAROK()", "", 8},     {"FVARKO('a','b')", "", 8},
    };
    CHECK_FORMULAS(cases);
}

// FVAR hands the value back with its kind, FVARN always as a number, so 'abc' reads 0. Names match
// without regard to case.
TEST_F(FnvariableTest, SettingAndReadingKeepTheKind) {
    EXPECT_EQ(Compute("FSET('x','12')"), "12");
    EXPECT_EQ(KindOf("x"), zorvan::okText);
    EXPECT_EQ(Compute("FVAR('x')"), "12");
    EXPECT_EQ(Compute("FVARN('X')+1"), "13");
    EXPECT_EQ(Compute("FVAR('x')>5"), "0"); // a text: "12" sorts before "5"
    EXPECT_EQ(Compute("FVARN('x')>5"), "1");
    EXPECT_EQ(Compute("FSET('x',12)"), "12");
    EXPECT_EQ(KindOf("x"), zorvan::okNumber);
    EXPECT_EQ(Compute("FVAR('x')>5"), "1");
    EXPECT_EQ(Compute("FVAROK('X')"), "1");
    EXPECT_EQ(Compute("FVARKO('x')"), "0");
    EXPECT_EQ(Compute("FSET('t','abc')"), "abc");
    EXPECT_EQ(Compute("FVARN('t')"), "0");
}

TEST_F(FnvariableTest, SetPairs) {
    // Pairs are set from left to right and the last value is the result.
    EXPECT_EQ(Compute("FSET('a',1,'b',2)"), "2");
    EXPECT_EQ(Compute("a+b"), "3");
    EXPECT_EQ(Compute("FSET('c',1,'d')"), "error 8");
    EXPECT_EQ(Compute("FSET('c')"), "error 8");
    // The odd argument count is caught before anything is stored, so even the complete pair 'c',1
    // was not written.
    EXPECT_EQ(Compute("FVAROK('c')"), "0");
    // The setter writes the current scope and outlives the formula.
    parser.PushVariables();
    EXPECT_EQ(Compute("FSET('a',5)"), "5");
    // The new scope's a hides the outer one while b is still found further out: 5+2. After the
    // pop, a is 1 again.
    EXPECT_EQ(Compute("a+b"), "7");
    parser.PopVariables();
    EXPECT_EQ(Compute("a+b"), "3");
}

// The third argument decides whether the existing variables stay: 1 keeps them, 0 clears them
// first. The result counts the pieces of the text, so the nameless '=5' still counts, and an empty
// text counts as one piece.
TEST_F(FnvariableTest, SetVariablesFromAssignmentText) {
    EXPECT_EQ(Compute("FSETVARS('a=1;b=2',';',1)"), "2");
    EXPECT_EQ(KindOf("a"), zorvan::okText);
    EXPECT_EQ(Compute("a&b"), "12");
    EXPECT_EQ(Compute("FSETVARS('c=1;=5;d=2',';',1)"), "3");
    EXPECT_EQ(Compute("FVAROK('c')+FVAROK('d')"), "2");
    EXPECT_EQ(Compute("FSETVARS('',';',1)"), "1");
    // Without a separator the value runs to the end.
    EXPECT_EQ(Compute("FSETVARS('e=1;f=2','',1)"), "1");
    EXPECT_EQ(Compute("e"), "1;f=2");
    EXPECT_EQ(Compute("FSETVARS('a=1',';')"), "error 8");
}

TEST_F(FnvariableTest, SetVariablesAfterClearing) {
    ASSERT_EQ(Compute("FSET('old',1)"), "1");
    EXPECT_EQ(Compute("FSETVARS('a=1',';',0)"), "1");
    EXPECT_EQ(Compute("FVAROK('old')"), "0");
    EXPECT_EQ(Compute("a"), "1");
    // The host's own variables come back with the clearing.
    EXPECT_EQ(Compute("FVAROK('TAB')"), "1");
    // Clearing must empty the scopes without changing how many there are.
    EXPECT_EQ(parser.GetScopeCount(), 2);
}

// FSWAP returns the old value, or 0 when there was none, and stores the new one as a text even
// when a number was given.
TEST_F(FnvariableTest, SwapGivesThePreviousValue) {
    ASSERT_EQ(Compute("FSET('x',3)"), "3");
    EXPECT_EQ(Compute("FSWAP('x',5)"), "3");
    EXPECT_EQ(KindOf("x"), zorvan::okText);
    EXPECT_EQ(Compute("x"), "5");
    EXPECT_EQ(Compute("FSWAP('y',5)"), "0");
    // The operands are evaluated from left to right, so y is read after the swap and already gives
    // 6.
    EXPECT_EQ(Compute("FSWAP('y',6)&'|'&y"), "5|6");
    EXPECT_EQ(Compute("FSWAP('y')"), "error 8");
}

TEST_F(FnvariableTest, Options) {
    EXPECT_EQ(Compute("FSETOPT('MyOpt',7)"), "7");
    EXPECT_EQ(Compute("FGETOPT('MyOpt')"), "7");
    EXPECT_EQ(Compute("FGETOPT('Other')"), "");
    EXPECT_EQ(Compute("FSETOPT('MyOpt','x')&FGETOPT('MyOpt')"), "xx");
    // FT_FIELD is tied to the parser's own field setting: it has a value before any formula sets
    // it, and writing it under another letter case shows in FtField().
    EXPECT_EQ(Compute("FGETOPT('FT_FIELD')"), "@0");
    EXPECT_EQ(Compute("FSETOPT('ft_field','Code')"), "Code");
    EXPECT_EQ(parser.FtField().ToStd(), "Code");
    EXPECT_EQ(Compute("FSETOPT('a')"), "error 8");
    EXPECT_EQ(Compute("FGETOPT()"), "error 8");
    EXPECT_EQ(Compute("FGETOPT('a','b')"), "error 8");
}

// Each argument may be a list of names separated by commas, and one name with a NOTA_ variable is
// enough for 1. The empty item in 'a,,b' does not end the search.
TEST_F(FnvariableTest, Notes) {
    parser.AddVariable("NOTA_b=1");
    const FormulaCase cases[] = {
        {"FNOTA('a,b')", "1", 0},  {"FNOTA('a','c,d')", "0", 0}, {"FNOTA('x','y','B')", "1", 0},
        {"FNOTA('a,,b')", "1", 0}, {"FNOTA()", "", 8},
    };
    CHECK_FORMULAS(cases);
}

// The first argument filters the names without regard to case, and an empty one lets all through.
// A second argument serves as the separator and also turns each entry into name=value.
TEST_F(FnvariableTest, ListingVariableNames) {
    parser.GetScope(0)->Clear(); // no host variables in the listings
    parser.AddVariable2("Alpha", clsOperando(1.0));
    parser.AddVariable2("beta", clsOperando(2.0));
    const FormulaCase cases[] = {
        {"FVARNAMES('')", "Alpha,beta", 0},
        {"FVARNAMES('AL')", "Alpha", 0},
        {"FVARNAMES('', ';')", "Alpha=1;beta=2", 0},
        {"FVARNAMES('zz')", "", 0},
        {"FVARNAMES()", "", 8},
        {"FVARNAMES('','',1)", "", 8},
    };
    CHECK_FORMULAS(cases);
}

TEST_F(FnvariableTest, ListingKeepsTheSeparatorBeforeAnEmptyScope) {
    parser.GetScope(0)->Clear();
    parser.SetGlobalVariable("x", "1");
    // The comma stands between scopes, not only between names: the scope after the global one is
    // empty, so nothing follows it.
    EXPECT_EQ(Compute("FVARNAMES('')"), "x,");
    parser.AddVariable("y=2");
    EXPECT_EQ(Compute("FVARNAMES('', ';')"), "x=1;y=2");
    parser.PushVariables();
    // The pushed scope is a third, empty one and adds its own trailing comma.
    EXPECT_EQ(Compute("FVARNAMES('')"), "x,y,");
    parser.PopVariables();
}
