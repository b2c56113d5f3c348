#include "expr/Clsparser.h"
#include "tests/support/Formulas.h"

#include <gtest/gtest.h>

using testsupport::FormulaCase;

namespace {

class FnchoiceTest : public testsupport::FormulaTest {};

} // namespace

TEST_F(FnchoiceTest, SelectByKey) {
    const FormulaCase cases[] = {
        {"FSELECT('b','a',1,'B',2,'c',3)", "2", 0},
        {"FSELECT('x','a',1,'b',2,'c',3)", "", 0},
        {"FSELECT(1,'1','one','2','two')", "one", 0},
        {"FSELECT('1.0',1,'one',2,'two')", "", 0}, // texts of equal length only
        {"FSELECT('ab','abc',1,'ab',2)", "2", 0},
        {"FSELECT('a','a',1,'a',2)", "1", 0}, // the first match wins
        {"FSELECT('a','b',1)", "", 8},
        {"FSELECT('a')", "", 8},
        // An even count: the last candidate has no value.
        {"FSELECT('c','a',1,'c')", "", 0},
        {"FSELECT('q','a',1,'c')", "", 0},
        {"FS('<',FSELECT('c','a',1,'c'),'>')", "<>", 0},
    };
    CHECK_FORMULAS(cases);
}

TEST_F(FnchoiceTest, SelectNeverReadsAboveItsArguments) {
    // Leave a text in the slot just above where FSELECT's arguments end.
    ASSERT_EQ(Compute("FS('a','b','c','d','LEAK')"), "abcdLEAK");
    EXPECT_EQ(Compute("FSELECT('c','a',1,'c')"), "");
}

TEST_F(FnchoiceTest, EqualToAnyCandidate) {
    const FormulaCase cases[] = {
        {"FEQ('abc','x','ABC')", "1", 0},
        {"FEQ('abc','ab')", "0", 0},
        {"FEQ(1,'1.0','1')", "1", 0},
        {"FEQ(2,1)+1", "1", 0}, // a text "0": the sum reads it as 0
        {"FEQ('a')", "", 8},
        {"FEQ()", "", 8},
    };
    CHECK_FORMULAS(cases);
}

TEST_F(FnchoiceTest, ValidateTakesTheFirstValueThatPasses) {
    const FormulaCase cases[] = {
        {"FVALIDATE('$>5',3,'$>5',7)", "7", 0},
        {"FVALIDATE('$>5',3)", "", 0},
        // $ holds a text: the text 10 sorts before 5.
        {"FVALIDATE('$>5',10)", "", 0},
        {"FVALIDATE('$+0>5',10)", "10", 0},
        // A failing test is only a test not passed.
        {"FVALIDATE('qq+1',3,'1',4)", "4", 0},
        {"FVALIDATE('(((',3,'0',4,'2',5)", "5", 0},
        {"FVALIDATE('1',2,'3')", "", 8},
        {"FVALIDATE('1')", "", 8},
        // The calling formula goes on with its own stack.
        {"1+FVALIDATE('$>5',3,'$>5',7)*2", "15", 0},
        {"FS(FVALIDATE('$=2',1,'$=2',2),'|',FVALIDATE('$=9',9))", "2|9", 0},
    };
    CHECK_FORMULAS(cases);
}

TEST_F(FnchoiceTest, ValidateLeavesTheLastValueTried) {
    EXPECT_EQ(Compute("FVALIDATE('$>5',3,'$>5',7,'1',8)"), "7");
    EXPECT_EQ(Compute("FV('$')"), "7");
    EXPECT_EQ(Compute("FVALIDATE('0',3,'0',4)"), "");
    EXPECT_EQ(Compute("FV('$')"), "4");
}

TEST_F(FnchoiceTest, ValidateInSmartExpressionMode) {
    parser.smartExpression = true;
    // A test without "=" is its own text and passes when it reads non-zero.
    EXPECT_EQ(Compute("=FVALIDATE('0',1,'2',5)"), "5");
    EXPECT_EQ(Compute("=FVALIDATE('abc',1)"), "");
    EXPECT_EQ(Compute("=FVALIDATE('=$>5',3,'=$>5',7)"), "7");
    parser.smartExpression = false;
}

TEST_F(FnchoiceTest, ParseListsTheNamesOfAFormula) {
    const FormulaCase cases[] = {
        {"FPARSE('p','a+b*a')", "a,b", 0},
        {"FPARSE('PARAMETERS','2*3')", "2,3", 0},
        {"FPARSE('Parameters','2*Price')", "2,Price", 0},
        {"FPARSE('P',\"FE('Water')*Qty+FNOTA('Note1')\")", "FE_Water,Qty,NOTA_Note1", 0},
        {"FPARSE('P',\"FVAR('Rate')+FVAROK('Set')\")", "Rate,Set", 0},
        {"FPARSE('P','A+a')", "a", 0}, // once, letter case ignored, last spelling
        {"FPARSE('P','')", "", 0},
        {"FPARSE('P','1+(2')", "1,2", 0},
        {"FPARSE('X','a')", "", 8},
        {"FPARSE('PARAM','a')", "", 8},
        {"FPARSE('p')", "", 8},
        {"FPARSE('p','a','b')", "", 8},
    };
    CHECK_FORMULAS(cases);
}
