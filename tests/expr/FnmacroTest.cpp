/*
 * Runs formulas that store, fill, evaluate and delete macros, and checks the text or error code
 * that comes back. The fixture stores the macro AREA before the body of a test runs, so each test
 * starts from that one entry. Tables of cases go through CHECK_FORMULAS, while steps that build on
 * a macro stored earlier in the same test call Compute in order. The parser and its macro store
 * live through all the calls of one test, so moving a line can change what later lines find.
 */
#include "expr/Clsparser.h"
#include "tests/support/Formulas.h"

#include <gtest/gtest.h>

using testsupport::FormulaCase;

namespace {

class FnmacroTest : public testsupport::FormulaTest {
protected:
    // A fatal failure here makes googletest skip the test body, so no test runs without AREA.
    void SetUp() override { ASSERT_EQ(Compute("FMACROADD('AREA','#1#*#2#')"), "AREA"); }
};

} // namespace

// FMACROGET gives the filled body as text and FMACRO evaluates it: 3 and 4 give "3*4" and 12.
// Filling goes placeholder by placeholder: '#2#' put into #1# makes "#2#*#2#", and 'B' then
// replaces both.
TEST_F(FnmacroTest, PlaceholdersAreFilledInOrder) {
    const FormulaCase cases[] = {
        {"FMACROGET('AREA',3,4)", "3*4", 0},
        {"FMACROGET('AREA',3)", "3*#2#", 0},
        {"FMACROGET('area')", "#1#*#2#", 0},
        {"FMACROGET('NOSUCH',1)", "NOSUCH", 0},
        {"FMACRO('NOSUCH')", "NOSUCH", 0},
        {"FMACROGET(5)+1", "6", 0}, // the name comes back with its kind
        {"FMACRO('AREA',3,4)", "12", 0},
        {"FMACRO('Area',2.5,2)", "5", 0},
        // A value holding a later placeholder is filled by the later step.
        {"FMACROGET('AREA','#2#','B')", "B*B", 0},
        {"FMACRO()", "", 18},
        {"FMACROGET()", "", 18},
        {"FMACROADD('A')", "", 18},
        {"FMACROADD('A','b','c')", "", 18},
        {"FMACRODEL()", "", 18},
        {"FMACRODEL('A','B')", "", 18},
        {"FMACROCLEAR(1)", "", 18},
    };
    CHECK_FORMULAS(cases);
    EXPECT_EQ(Compute("FMACRO()"), "error 18");
    EXPECT_EQ(Error(), "Error in macro: FMACRO()");
}

// The closing # is part of the placeholder, so filling #1# leaves #10# alone. The second call
// computes 50-8.
TEST_F(FnmacroTest, TenPlaceholdersDoNotMix) {
    ASSERT_EQ(Compute("FMACROADD('TEN','#1#-#10#')"), "TEN");
    EXPECT_EQ(Compute("FMACROGET('TEN',1,2,3,4,5,6,7,8,9,'X')"), "1-X");
    EXPECT_EQ(Compute("FMACRO('TEN',50,2,3,4,5,6,7,8,9,8)"), "42");
}

TEST_F(FnmacroTest, AddReplacesDeleteAndClearRemove) {
    EXPECT_EQ(Compute("FMACROADD('Area','x')"), "Area");
    EXPECT_EQ(Compute("FMACROGET('AREA')"), "x");
    EXPECT_EQ(Compute("FMACROADD('AREA','y')"), "AREA");
    EXPECT_EQ(Compute("FMACROGET('area')"), "y");
    // Names match without regard to case, so 'Area' replaced the entry of AREA and the count stays
    // 1.
    EXPECT_EQ(parser.Macros().Count(), 1);
    EXPECT_EQ(Compute("FMACROADD('','x')"), "");
    EXPECT_EQ(parser.Macros().Count(), 1);
    EXPECT_EQ(Compute("FMACRODEL('nosuch')"), "nosuch");
    EXPECT_EQ(Compute("FMACRODEL('AREA')"), "AREA");
    EXPECT_EQ(Compute("FMACROGET('AREA',1)"), "AREA");
    ASSERT_EQ(Compute("FMACROADD('B','1')"), "B");
    // FMACROCLEAR writes no value: alone it leaves no result.
    EXPECT_EQ(Compute("FMACROCLEAR()"), "error 6");
    EXPECT_EQ(parser.Macros().Count(), 0);
}

TEST_F(FnmacroTest, QuoteMarksInBodies) {
    ASSERT_EQ(Compute("FMACROADD('Q','say ^^hi^^')"), "Q");
    EXPECT_EQ(parser.Macros().ValueOf("Q").ToStd(), "say \"hi\"");
    // The literal is split because the letter a is a hex digit: written together, the escape \xB0
    // would swallow it.
    ASSERT_EQ(Compute("FMACROADD('T','FS(\xC2\xB0"
                      "a\xC2\xB0,#1#)')"),
              "T");
    EXPECT_EQ(parser.Macros().ValueOf("T").ToStd(), "FS('a',#1#)");
    EXPECT_EQ(Compute("FMACRO('T',7)"), "a7");
    ASSERT_EQ(Compute("FMACROADD('U','^^^^')"), "U");
    EXPECT_EQ(Compute("FMACRO('U')"), ""); // the body "" is an empty text
}

TEST_F(FnmacroTest, FailingBodyGivesEmptyTextAndTheFormulaGoesOn) {
    ASSERT_EQ(Compute("FMACROADD('BAD','1+nosuchvar')"), "BAD");
    EXPECT_EQ(Compute("FMACRO('BAD')"), "");
    EXPECT_EQ(Compute("FS('<',FMACRO('BAD'),'>')"), "<>");
    // The empty text reads as 0 in the sum, which leaves 0+1.
    EXPECT_EQ(Compute("FMACRO('BAD')+1"), "1");
}

TEST_F(FnmacroTest, MacrosNestAndLeaveTheOuterEvaluationIntact) {
    ASSERT_EQ(Compute("FMACROADD('VOL','FMACRO(^^AREA^^,#1#,#2#)*#3#')"), "VOL");
    EXPECT_EQ(Compute("FMACRO('VOL',2,3,4)"), "24");
    // The terms are 1, 24*2 and 1*1, which add up to 50. A nested evaluation that disturbed the
    // waiting operands would change the sum.
    EXPECT_EQ(Compute("1+FMACRO('VOL',2,3,4)*2+FMACRO('AREA',1,1)"), "50");
    // The inner call gives 3, the outer one 2*3, and (1+2)*6-1 is 17.
    EXPECT_EQ(Compute("(1+2)*FMACRO('AREA',2,FMACRO('AREA',1,3))-1"), "17");
    EXPECT_EQ(parser.GetLevel(), 0);
    // A body's own error stays in its level.
    ASSERT_EQ(Compute("FMACROADD('BAD','1/0')"), "BAD");
    EXPECT_EQ(Compute("FMACRO('AREA',2,3)&FMACRO('BAD')"), "6");
    EXPECT_EQ(Error(), "Ok");
}

TEST_F(FnmacroTest, AMacroThatCallsItselfEnds) {
    ASSERT_EQ(Compute("FMACROADD('LOOP','1+FMACRO(^^LOOP^^)')"), "LOOP");
    // The deepest call fails, the one above it reads the empty text as 0,
    // and every level above adds its 1.
    EXPECT_EQ(Compute("FS('<',FMACRO('LOOP'),'>')"), "<63>");
    // Each nested level must have been left again, also after the failure at the bottom.
    EXPECT_EQ(parser.GetLevel(), 0);
    EXPECT_EQ(Compute("2+2"), "4");
}
