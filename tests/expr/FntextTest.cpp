/*
 * Checks the text functions: trimming, collapsing repeats, length, letter case, searching, picking
 * the first non-empty text and reading a file. All but the last test are tables of formula,
 * expected text and error code. The file test writes its own files into a temporary folder and
 * builds each formula around a path.
 */
#include "tests/support/Formulas.h"
#include "tests/support/TempDir.h"

#include <string>

namespace {

using testsupport::FormulaCase;
using FntextTest = testsupport::FormulaTest;

// The character to trim must be exactly one: an empty text and 'ab' both fail with 12. Only runs
// at the ends go, so the '-' inside 'a-b' stays.
TEST_F(FntextTest, TrimRemovesRunsOfOneCharacter) {
    const FormulaCase cases[] = {
        {"FTRIM('--a-b--', '-')", "a-b", 0}, {"FTRIML('--a--', '-')", "a--", 0},
        {"FTRIMR('--a--', '-')", "--a", 0},  {"FTRIM('---', '-')", "", 0},
        {"FTRIML('---', '-')", "", 0},       {"FTRIMR('---', '-')", "", 0},
        {"FTRIM('', '-')", "", 0},           {"FTRIM('xAx', 'X')", "xAx", 0}, // bytes, not letters
        {"FTRIM(100, 0)", "1", 0}, // the text forms: "100" and "0"
        {"FTRIM('xx', 'ab')", "", 12},       {"FTRIM('xx', '')", "", 12},
        {"FTRIML('xx', '')", "", 12},        {"FTRIMR('xx')", "", 8},
        {"FTRIM('xx', 'x', 'x')", "", 8},
    };
    CHECK_FORMULAS(cases);
}

// A pair of repeats is replaced by the second argument as written, which is why 'A' comes out as
// 'a'. An empty second argument leaves the text as it is.
TEST_F(FntextTest, OnlyOneCollapsesRepeatsIgnoringLetterCase) {
    const FormulaCase cases[] = {
        {"FONLYONE('a    b', ' ')", "a b", 0},
        {"FONLYONE('xAaAy', 'a')", "xay", 0}, // two passes: xaAy, then xay
        {"FONLYONE('abababc', 'ab')", "abc", 0},
        {"FONLYONE('abc', '')", "abc", 0},
        {"FONLYONE('', 'a')", "", 0},
        {"FONLYONE('aaa')", "", 8},
    };
    CHECK_FORMULAS(cases);
}

// Mode 0 raises all letters and mode 1 lowers them. Mode 2 raises the first letter and keeps the
// rest ('aBC' gives "ABC"), while mode 3 raises the first letter of each word and lowers the
// others.
TEST_F(FntextTest, LengthAndLetterCase) {
    const FormulaCase cases[] = {
        {"FLEN(12.50)", "4", 0}, // the text of the number is 12.5
        {"FLEN('')", "0", 0},
        {"FLEN(1/0)", "0", 0},
        {"FLEN('abc')*2", "6", 0},
        {"FLEN()", "", 8},
        {"FLEN('a', 'b')", "", 8},
        {"FCASE('hello wORLD-x1y', 3)", "Hello World-X1y", 0},
        {"FCASE('abc dEF', 0)", "ABC DEF", 0},
        {"FCASE('ABC dEF', 1)", "abc def", 0},
        {"FCASE('abc', 2)", "Abc", 0},
        {"FCASE('aBC', 2)", "ABC", 0},
        {"FCASE(12, 7)", "12", 0},
        // Another mode keeps the argument with its kind: a number compares
        // as a number, a text as a text.
        {"FCASE(10, 7) > 9", "1", 0},
        {"FCASE('10', 7) > 9", "0", 0},
        {"FCASE('abc')", "", 8},
    };
    CHECK_FORMULAS(cases);
}

// Positions count from 0, letter case is ignored and -1 means not found. A start at the text's
// length finds nothing, not even the empty text.
TEST_F(FntextTest, InstrFindsFromAStartPosition) {
    const FormulaCase cases[] = {
        {"FINSTR('B', 'abcb')", "1", 0},    {"FINSTR('b', 'abcb', 2)", "3", 0},
        {"FINSTR('z', 'abc')", "-1", 0},    {"FINSTR('a', 'abc', -1)", "-1", 0},
        {"FINSTR('a', 'abc', 3)", "-1", 0}, {"FINSTR('a', 'abc', 1.5e20)", "-1", 0},
        {"FINSTR('', 'abc')", "0", 0}, // found where the search starts
        {"FINSTR('', 'abc', 2)", "2", 0},   {"FINSTR('', 'abc', 3)", "-1", 0},
        {"FINSTR('a', '')", "-1", 0},       {"FINSTR('abcd', 'abc')", "-1", 0},
        {"FINSTR('''', 'it''s')", "2", 0}, // quotes are plain bytes here
        {"FINSTR('b', 'abc')+1", "2", 0},   {"FINSTR('a')", "", 8},
        {"FINSTR('a', 'b', 0, 1)", "", 8},
    };
    CHECK_FORMULAS(cases);
}

// An error operand counts as empty and is passed over. When no argument has text the result is
// empty, without an error.
TEST_F(FntextTest, NotEmptyTakesTheFirstText) {
    const FormulaCase cases[] = {
        {"FNE('', '', 0, 'x')", "0", 0}, // the number 0 is the text "0"
        {"FNE('', 'a', 'b')", "a", 0},
        {"FNE(1/0, 'b')", "b", 0},
        {"FNE('', '')", "", 0},
        {"FNE('x')", "x", 0},
        {"FNE()", "", 8},
    };
    CHECK_FORMULAS(cases);
}

TEST_F(FntextTest, TextReadsAFileUpToItsFirstNul) {
    testsupport::TempDir dir;
    const std::string plain = dir.File("plain.txt");
    const std::string withNul = dir.File("nul.bin");
    const std::string empty = dir.File("empty.txt");
    testsupport::WriteWholeFile(plain, "line 1\r\nl\xE8gne 2");
    // The length 5 is needed: built from the literal alone, the string would end at the NUL and
    // the file would hold just "ab".
    testsupport::WriteWholeFile(withNul, std::string("ab\0cd", 5));
    testsupport::WriteWholeFile(empty, "");
    // The path goes between single quotes, so a quote inside it would end the text early.
    const auto call = [](const std::string& path) { return "FTEXT('" + path + "')"; };

    EXPECT_EQ(Compute(call(plain).c_str()), "line 1\r\nl\xE8gne 2");
    EXPECT_EQ(Compute(call(withNul).c_str()), "ab");
    EXPECT_EQ(Compute(call(empty).c_str()), "");
    EXPECT_EQ(Compute(("FLEN(" + call(plain) + ")").c_str()), "15");
    EXPECT_EQ(Compute(call(dir.File("missing.txt")).c_str()), "error 22");
    EXPECT_EQ(Error(), "File not found: " + call(dir.File("missing.txt")));
    // An empty path fails with the same code as a file that does not exist.
    EXPECT_EQ(Compute("FTEXT('')"), "error 22");
    EXPECT_EQ(Compute("FTEXT()"), "error 8");
    EXPECT_EQ(Compute(("FTEXT('" + plain + "', 1)").c_str()), "error 8");
}

} // namespace
