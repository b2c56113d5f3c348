#include "QuilBase/Clsstring.h"
#include "expr/Builtins.h"
#include "expr/Clsoperando.h"
#include "expr/Clsparser.h"
#include "tests/support/Formulas.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

using quilbase::clsString;
using zorvan::clsOperando;
using zorvan::clsParser;

namespace {

using Case = testsupport::FormulaCase;

// Formulas are evaluated by a parser of the formula language, with a few
// variables: x holds the text 10, y the text 2, FE_A the number 7, Price the
// text 5.
class ComputeTest : public testsupport::FormulaTest {
protected:
    void SetUp() override {
        parser.AddVariable("x=10");
        parser.AddVariable("y=2");
        parser.AddVariable("Price=5");
        parser.AddVariable2("FE_A", clsOperando(7.0));
    }
};

#define CHECK_CASES(cases) CHECK_FORMULAS(cases)

} // namespace

TEST_F(ComputeTest, ArithmeticAndPriorities) {
    const Case cases[] = {
        {"1+2*3", "7", 0},
        {"(1+2)*3", "9", 0},
        {"8-3-2", "3", 0},
        {"2^3^2", "64", 0}, // one priority, applied left to right
        {"7\\2", "3", 0},
        {"7/2", "3.5", 0},
        {"0x10+1", "17", 0},
        {"0b101", "5", 0},
        {"~0", "18446744073709551615", 0},
        {"-5", "-5", 0},
        {"5--3", "8", 0},
        {"1+(-3)", "-2", 0},
        // The unary minus waits at priority 2 and negates all to its right.
        {"2*-3", "-6", 0},
        {"2*-3+1", "-8", 0},
        {"(2*-3)+1", "-8", 0},
        {"(-8)^(1/3)", "0", 0}, // a failed power is 0
        {"5>>3", "?", 0},
        {"  1 +\t2 \r\n", "3", 0},
        {"((((1))))", "1", 0},
        {"1/0", "", 14},
        {"(1/0)+1", "", 14},
    };
    CHECK_CASES(cases);
}

TEST_F(ComputeTest, ComparisonsFollowTheLeftOperand) {
    const Case cases[] = {
        {"x>5", "0", 0},   // the text 10 sorts before 5
        {"5<x", "1", 0},   // numbers
        {"x+0>5", "1", 0}, // the sum is a number
        {"'10'>5", "0", 0},
        {"10>'5'", "1", 0},
        {"0x10>15", "1", 0},
        {"1=1", "1", 0},
        {"1<>2", "1", 0},
        {"1<=1", "1", 0},
        {"2>=3", "0", 0},
        {"y=2", "1", 0},
        {"'abc'#'B'", "1", 0},
        {"'abc'#!'b'", "0", 0},
        {"'abc'#!'z'", "1", 0},
        {"'abc'#<'AB'", "1", 0},
        {"'abc'#>'bc'", "1", 0},
        {"'abc'#>'ab'", "0", 0},
        {"'abc'#''", "1", 0}, // an empty text is in any text
        {"'abc'#%'a%'", "1", 0},
        {"'abc'#%'b%'", "0", 0},
        {"12#&10", "8", 0},
        {"12#|3", "15", 0},
        {"12#^10", "6", 0},
        {"x>-1", "", 8}, // the minus after > is binary: > loses its right operand
    };
    CHECK_CASES(cases);
}

TEST_F(ComputeTest, QuotesAndNames) {
    const Case cases[] = {
        {"'a'&'b'", "ab", 0},   {"\"x\"&1", "x1", 0},    {"'it''s'", "it's", 0},
        {"abc'def'", "", 6}, // a name right before a text: refused, never dropped
        {"'a\tb'", "a\tb", 0},  {"''", "", 0},           {"'abc", "", 17},
        {"'a' 'b'", "", 6},     {"Price*2", "10", 0},    {"PRICE", "5", 0},
        {"A1:B3", "A1:B3", 0},  {"CRLF='\r\n'", "1", 0}, {"Missing", "", 4},
        {"FT (x)", "", 4}, // a blank ends the name: FT is read as a variable
        {"FOO(1)", "", 3},
    };
    CHECK_CASES(cases);
}

TEST_F(ComputeTest, StructureErrors) {
    const Case cases[] = {
        {"(1+2", "", 5}, {"1+2)", "", 5}, {"1 2", "", 6}, {"1,2", "", 6},
        {"FN()", "", 6}, // a call without arguments leaves no result
        {"1+", "", 16},  {"-", "", 16},   {"~", "", 16},  {"   ", "", 6},
    };
    CHECK_CASES(cases);
}

TEST_F(ComputeTest, WordOperators) {
    const Case cases[] = {
        {"(x=10) AND (y=2)", "1", 0},
        {"(x=1) and (y=2)", "0", 0},
        {"x=1 AND y=2", "", 6}, // the pending = is discarded
        {"1 AND 1", "", 2},
        {"(1) AND (0)", "0", 0},
        {"(2) AND ('x')", "0", 0},
        {"(0) OR ('3')", "1", 0},
        {"(1/0) AND (1)", "0", 0},
        {"(1/0) OR (1)", "0", 0},
        {"NOT 0", "1", 0},
        {"NOT 5", "0", 0},
        {"NOT '0'", "1", 0},
        {"NOT 'abc'", "0", 0},
        {"NOT ''", "0", 0},
        {"NOT (0)", "1", 0}, // the keyword
        {"NOT(0)", "1", 0},  // the function
        {"NOT (1/0)", "0", 0},
        {"NEG (1/0)", "0", 0},
        {"NEG 0x5", "-5", 0},
        {"neg 5", "-5", 0},
        {"(1) AND", "", 8},
        {"1=1 AND", "", 8},
    };
    CHECK_CASES(cases);
}

TEST_F(ComputeTest, ArgumentAndTextFunctions) {
    const Case cases[] = {
        {"FP(2, 'a', 'b', 'c')", "b", 0},
        {"FP(0, 'a')", "", 0},
        {"FP(4, 'a', 'b')", "", 0},
        {"FP(0-1, 'a')", "", 0},
        // Kept: the unary minus waits at priority 2 until the end, and then
        // finds two operands after it.
        {"FP(-1, 'a')", "", 8},
        {"FP(1, 5)", "5", 0},
        {"1 & FP(1, 'x')", "1x", 0},
        {"FN('12.5')", "12.5", 0},
        {"FN('abc')", "0", 0},
        {"FN('3', 'x')+1", "4", 0},
        {"FE('A')", "7", 0},
        {"FE('a')*2", "14", 0},
        {"FE('B')", "", 9},
        {"FE('A', 1)", "", 10},
        {"FE()", "", 10},
        {"FQ('it''s')", "'it''s'", 0},
        {"FQ('a', 'b')", "", 10},
        {"FS('a', 1, 'b')", "a1b", 0},
        {"FS('a', 1/0, 'b')", "ab", 0}, // an error counts as its empty text
        {"FS()", "", 8},
        {"FSS(', ', 'a', 'b', 'c')", "a, b, c", 0},
        {"FSS(';', 'a')", "a", 0},
        {"FSS(';')", "", 8},
        {"FSUBST('Abcabc', 'B', 'x')", "Axcaxc", 0},
        {"FSUBST('aaa', 'aa', 'b')", "ba", 0},
        {"FSUBST('abc', '', 'x')", "abc", 0},
        {"FSUBST('', 'a', 'b')", "", 0},
        {"FSUBST('a', 'b')", "", 8},
        {"FMID('abcdef', 2, 3)", "bcd", 0},
        {"FMID('abcdef', 3)", "cdef", 0},
        {"FMID('abc', 0)", "", 0},
        {"FMID('abc', 4)", "", 0},
        {"FMID('abcdef', 5, 10)", "ef", 0},
        {"FMID('abcdef', 5, -3)", "ef", 0},
        {"FMID('abc', -1e20)", "", 0},
        {"FMID('abc')", "", 8},
        {"fmid('abc', 2)", "bc", 0},
    };
    CHECK_CASES(cases);
}

TEST_F(ComputeTest, LogicAndAggregateFunctions) {
    const Case cases[] = {
        {"IF(0, 1, 2)", "2", 0},
        {"IF('0', 1, 2)", "2", 0},
        {"IF('', 1, 2)", "1", 0}, // kept: the empty text is true
        {"IF('abc', 1, 2)", "1", 0},
        {"IF(0.0001, 'a', 'b')", "a", 0},
        {"IF(1/0, 1, 2)", "2", 0},
        {"IF(1, 1/0, 2)", "", 14}, // the chosen error operand is kept
        {"IF(1, 2)", "", 8},
        {"AND('abc', 1)", "0", 0}, // AND reads numbers, IF compares with 0
        {"IF('abc', 1, 0)", "1", 0},
        {"AND(1, 2, 3)", "1", 0},
        {"AND(1, 0, 5)", "0", 0},
        {"OR(0, 0)", "0", 0},
        {"OR(0, 3)", "1", 0},
        {"NOT(0, 0)", "1", 0},
        {"NOT(0, 1)", "0", 0},
        {"AND()", "", 8},
        {"OR()", "", 8},
        {"NOT()", "", 8},
        {"NEG()", "", 8},
        {"NEG(5)", "-5", 0},
        {"NEG(5, 7)", "-7", 0},
        {"MIN(3, 1, 2)", "1", 0},
        {"MAX(1.5, 2.25)", "2.25", 0},
        {"AVG(1, 2)", "1.5", 0},
        {"AVG(1, 2, 4)", "2.3333333333", 0},
        {"MIN('x', 5)", "0", 0},
        {"MAX(1, 1/0)", "1", 0},
        {"MAX(1, 2) & '!'", "2!", 0},
        {"MAX(1, 2)+1", "3", 0},
        {"MIN()", "", 6},
    };
    CHECK_CASES(cases);
}

TEST_F(ComputeTest, ErrorTextsQuoteTheFormulaFromThePosition) {
    struct {
        const char* formula;
        const char* error;
    } cases[] = {
        {"Price+Qty*2", "Unknown variable: Qty*2"},
        {"2+FOO(1)", "Unknown function: FOO(1)"},
        {"1+FS()", "Too many or missing parameters: FS()"},
        {"FE('B')", "Error in FE: FE('B')"},
        {"3+1/0", "Error in Function: 3+1/0"},
        {"1 AND 1", "clsParser error: AND 1"},
        {"x>-1", "Too many or missing parameters: x>-1"},
        {"'abc", "Missing last \": 'abc"},
        {"1+2", "Ok"},
    };
    for (const auto& c : cases) {
        clsString result;
        parser.Compute(c.formula, result, false);
        EXPECT_EQ(Error(), c.error) << c.formula;
    }
}

// Every error of the text's form says where the text breaks: the quote left
// open, the parenthesis that matches none, the value written after another
// without an operator, the name nothing defines.
TEST_F(ComputeTest, AFormulaThatDoesNotParseTellsWhereItBreaks) {
    const struct {
        const char* formula;
        int code;
        int position;
    } cases[] = {
        {"'Avviso' & pippo(", zorvan::kErrUnknownFunction, 11},
        {"'Avviso' Z", zorvan::kErrUnknownVariable, 9},
        {"'Avviso' x", zorvan::kErrMissingOperator, 9},
        {"'Avviso' & (x", zorvan::kErrParentheses, 11},
        {"(1+(2*3)", zorvan::kErrParentheses, 0},
        {"((1)+2))+3", zorvan::kErrParentheses, 7},
        {"'(' & (x", zorvan::kErrParentheses, 6},
        {"x & 'abc", zorvan::kErrMissingQuote, 4},
        {"'it''s", zorvan::kErrMissingQuote, 0},
        {"1 2", zorvan::kErrMissingOperator, 2},
        {"1+2 3", zorvan::kErrMissingOperator, 4},
        {"(1+2) 3", zorvan::kErrMissingOperator, 6},
        {"x 'a' & 'b'", zorvan::kErrMissingOperator, 2},
        // Letters right after a closed text were dropped unread: 'TEST'X
        // gave "TEST".
        {"'TEST'X", zorvan::kErrMissingOperator, 6},
        // Its mirror lost the letters before the text: X'TEST' gave "TEST".
        {"X'TEST'", zorvan::kErrMissingOperator, 1},
        {"x & pre\"TEST\"", zorvan::kErrMissingOperator, 7},
        {"12'a' & 'b'", zorvan::kErrMissingOperator, 2},
        {"MAX'a'(1)", zorvan::kErrMissingOperator, 3},
        {"'a'1 & 'b'", zorvan::kErrMissingOperator, 3},
        {"x & \"TEST\"X", zorvan::kErrMissingOperator, 10},
        {"   ", zorvan::kErrMissingOperator, 0},
        {"'a' &", zorvan::kErrParameterCount, 4},
    };
    for (const auto& c : cases) {
        // A stale position of an earlier error must not show through.
        parser.SetError(zorvan::kErrMacro, 99);
        clsString result;
        EXPECT_EQ(parser.Compute(c.formula, result, false), c.code) << c.formula;
        EXPECT_EQ(parser.GetState()->errorPosition, c.position) << c.formula;
    }
    // Well formed, the same shapes evaluate.
    for (const char* formula :
         {"'Avviso' & x", "'(' & (x)", "'it''s'", "(1+2)*3", "'a'&'b'", "'a' ", "('a')"}) {
        clsString result;
        EXPECT_EQ(parser.Compute(formula, result, false), 0) << formula;
    }
}

TEST_F(ComputeTest, WithoutAnArchiveNothingIsApplied) {
    clsParser alone(nullptr);
    clsString result;
    EXPECT_EQ(alone.Compute("1+2", result, false), zorvan::kErrArchiveClosed);
    clsString text;
    alone.GetError(text);
    EXPECT_EQ(text.ToStd(), "Archive is closed: 1+2");
    EXPECT_EQ(alone.Compute("IF(1, 2, 3)", result, false), zorvan::kErrArchiveClosed);
    // A lone value needs no operator.
    EXPECT_EQ(alone.Compute("5", result, false), 0);
    EXPECT_EQ(result.ToStd(), "5");
}

TEST_F(ComputeTest, SmartExpressions) {
    parser.smartExpression = true;
    EXPECT_EQ(Compute("Price"), "Price");
    EXPECT_EQ(Compute("=2+2"), "4");
    EXPECT_EQ(Compute("=Price"), "5");
}

TEST_F(ComputeTest, SubstitutionsReplaceWholeResults) {
    parser.AddSubstitution("4", "four");
    EXPECT_EQ(Compute("2+2", true), "four");
    EXPECT_EQ(Compute("2+2", false), "4");
    EXPECT_EQ(Compute("'x4'", true), "x4");
}

TEST_F(ComputeTest, EntryPoints) {
    clsString same("1+1");
    EXPECT_EQ(parser.Compute(same, same, false), -1);
    EXPECT_EQ(same.ToStd(), "1+1");

    // An empty formula answers at once and leaves the previous code.
    clsString result("old");
    EXPECT_EQ(parser.Compute("Missing", result, false), zorvan::kErrUnknownVariable);
    EXPECT_EQ(parser.Compute("", result, false), 0);
    EXPECT_EQ(result.ToStd(), "");
    EXPECT_EQ(parser.GetState()->errorCode, zorvan::kErrUnknownVariable);

    // A failing formula gives no partial result; an own level keeps the
    // outer state.
    EXPECT_EQ(parser.ComputeText("1+", false, false).ToStd(), "");
    EXPECT_EQ(parser.ComputeText("6*7", false, true).ToStd(), "42");
    EXPECT_EQ(parser.GetLevel(), 0);
    EXPECT_EQ(parser.GetState()->errorCode, zorvan::kErrMissingParameter);
    EXPECT_EQ(parser.Solve("6*7", result, false, false), 0);
    EXPECT_EQ(result.ToStd(), "42");
}

TEST_F(ComputeTest, QuestionMarkLinesStoreTheirResult) {
    EXPECT_TRUE(parser.AddVariable("?Total=2*3"));
    EXPECT_TRUE(parser.AddVariable("Plain=2*3"));
    EXPECT_TRUE(parser.AddVariable("?Bad=2*"));
    EXPECT_EQ(Compute("Total"), "6");
    EXPECT_EQ(Compute("Plain"), "2*3");
    EXPECT_EQ(Compute("Bad"), "");
}

TEST_F(ComputeTest, StacksAreNeverOverrun) {
    // Pending operators: each parenthesis keeps one entry.
    std::string deep = std::string(500, '(') + "1" + std::string(500, ')');
    EXPECT_EQ(Compute(deep.c_str()), "1");
    deep = std::string(600, '(') + "1" + std::string(600, ')');
    EXPECT_EQ(Compute(deep.c_str()), "error 2");
    // Operands: the arguments of one call stay on the stack.
    std::string call = "FS(1";
    for (int i = 1; i < 511; ++i)
        call += ",1";
    call += ")";
    EXPECT_EQ(Compute(call.c_str()), std::string(511, '1'));
    call = "FS(1";
    for (int i = 1; i < 600; ++i)
        call += ",1";
    call += ")";
    EXPECT_EQ(Compute(call.c_str()), "error 2");
    // After a failure the next evaluation starts afresh.
    EXPECT_EQ(Compute("1+1"), "2");
}

TEST(BuiltinTable, EveryNameHasItsIdAndIdsAreUnique) {
    testsupport::FormulaSession session;
    clsParser& parser = session.parser;
    std::set<int> ids;
    for (const zorvan::BuiltinName& builtin : zorvan::kBuiltinNames) {
        EXPECT_EQ(parser.FindFunction(builtin.name), builtin.id) << builtin.name;
        EXPECT_EQ(parser.FindFunction(quilbase::LowerCase(builtin.name)), builtin.id);
        EXPECT_GE(builtin.id, zorvan::kFirstBuiltinId);
        EXPECT_LE(builtin.id, zorvan::kLastBuiltinId);
        EXPECT_TRUE(ids.insert(builtin.id).second) << builtin.name;
    }
    // The unnamed ids: two gaps and the word operators.
    for (int id : {276, 365, 352, 353, 354, 355})
        EXPECT_EQ(ids.count(id), 0u) << id;
    EXPECT_EQ(ids.size(), 107u);
    EXPECT_EQ(parser.FindFunction("FOO"), -1);
    EXPECT_NE(zorvan::FindBuiltin(zorvan::fnFP), nullptr);
    EXPECT_NE(zorvan::FindBuiltin(zorvan::fnAVG), nullptr);
    EXPECT_EQ(zorvan::FindBuiltin(zorvan::ipAnd), nullptr);
    EXPECT_EQ(zorvan::FindBuiltin(999), nullptr);
}

// The names a formula reads are those the evaluator looks up: with each of
// them given a value, no formula fails for a variable it does not know.
TEST(NamesRead, AreTheNamesTheEvaluatorLooksUp) {
    const struct {
        const char* formula;
        std::vector<std::string> names;
    } cases[] = {
        {"A+PREZZO", {"A", "PREZZO"}},
        {"  a\t* 2 + B ", {"a", "B"}},
        {"FABS(A)-FMAX(B,C)", {"A", "B", "C"}},
        // Texts, functions' names and keywords are no names.
        {"'A'&\"B\"&FLEN('it''s C')", {}},
        {"x AND NOT y OR z", {"x", "y", "z"}},
        {"FV(\"C\")+1", {}},
        // Two-character operators end a name as one.
        {"x#!y", {"x", "y"}},
        {"x<=y", {"x", "y"}},
        {"x<>y", {"x", "y"}},
        {"$S1.B3*2+_t", {"$S1.B3", "_t"}},
        {"1.5+2e3", {}},
        {"=x", {"x"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        std::vector<std::string> names;
        testsupport::FormulaSession session;
        for (const clsString& name : zorvan::NamesRead(c.formula)) {
            names.push_back(name.ToStd());
            session.parser.AddVariable2(name, clsOperando(1.0));
        }
        EXPECT_EQ(names, c.names);
        clsString result;
        EXPECT_NE(session.parser.Compute(c.formula, result, false), zorvan::kErrUnknownVariable);
    }
}
