/*
 * Checks the formula functions that turn a value into a character, a digest, hexadecimal or binary
 * digits, or a text with its groups exchanged. Tables pair a formula with its expected text and
 * error code. Code 8 here marks a wrong number of arguments, while the failed operand 1/0 raises
 * no error and reads as 0.
 */
#include "tests/support/Formulas.h"

#include <string>

namespace {

using testsupport::FormulaCase;
using FncodeTest = testsupport::FormulaTest;

TEST_F(FncodeTest, CharAndDigest) {
    // 321 is 256 + 65, so its low byte gives A; 256 leaves a low byte of 0, which yields an empty
    // text.
    const FormulaCase cases[] = {
        {"FCHAR(65)", "A", 0},
        {"FCHAR(321)", "A", 0}, // only the low 8 bits count
        {"FCHAR(233)", "\xE9", 0},
        {"FCHAR(65.9)", "A", 0},
        {"FCHAR(0)", "", 0},
        {"FCHAR(256)", "", 0},
        {"FCHAR(1/0)", "", 0},
        {"FCHAR()", "", 8},
        {"FCHAR(65, 66)", "", 8},
        {"FMD5('')", "D41D8CD98F00B204E9800998ECF8427E", 0},
        {"FMD5('abc')", "900150983CD24FB0D6963F7D28E17F72", 0},
        {"FMD5(12)", "C20AD4D76FE97759AA27A0C99BFF6710", 0}, // the text "12"
        {"FMD5()", "", 8},
        {"FMD5('a', 'b')", "", 8},
    };
    CHECK_FORMULAS(cases);
}

TEST_F(FncodeTest, DigitsOfTheUnsignedReading) {
    // F64 texts: eight lines of eight digits, each ended by a line feed.
    std::string zeros;
    std::string ones;
    // Seven lines only: the eighth, added below, carries the digit that differs. The highest bit
    // comes first, so 1 ends the last line.
    for (int i = 0; i < 7; ++i) {
        zeros += "00000000\n";
        ones += "11111111\n";
    }
    const std::string f64One = zeros + "00000001\n";
    const std::string f64Top = "10000000\n" + zeros;
    const std::string f64All = ones + "11111111\n";
    // The c_str() pointers hold only while the strings live unchanged, hence named locals instead
    // of temporaries.
    const FormulaCase cases[] = {
        {"FHEX(255)", "00000000000000FF", 0},
        {"FHEX(-1)", "FFFFFFFFFFFFFFFF", 0},   // two's complement of the number
        {"FHEX('-1')", "0000000000000001", 0}, // the text reading skips the sign
        {"FHEX('0x1F')", "000000000000001F", 0},
        {"FHEX(0x8000000000000000)", "8000000000000000", 0},
        {"FHEX(1/0)", "0000000000000000", 0},
        {"FBIN(5)", "101", 0},
        {"FBIN(0)", "0", 0},
        {"FBIN('0b1100')", "1100", 0},
        {"F64(1)", f64One.c_str(), 0},
        {"F64(0x8000000000000000)", f64Top.c_str(), 0},
        {"F64(-1)", f64All.c_str(), 0},
        {"FHEX()", "", 8},
        {"FBIN(1, 2)", "", 8},
        {"F64()", "", 8},
    };
    CHECK_FORMULAS(cases);
    // Eight lines of eight digits plus a line feed: 8 * 9 = 72.
    EXPECT_EQ(Compute("FLEN(F64(5))"), "72");
}

TEST_F(FncodeTest, ReverseExchangesGroupsFromBothEnds) {
    // With size 2, 'abcde' swaps ab and de around c; in 'abc' two such groups would overlap, so
    // nothing moves.
    const FormulaCase cases[] = {
        {"FREVERSE('aabbcc', 2)", "ccbbaa", 0},
        {"FREVERSE('abcd', 1)", "dcba", 0},
        {"FREVERSE('abcdefgh', 4)", "efghabcd", 0},
        {"FREVERSE('abcde', 2)", "decab", 0}, // the middle byte stays
        {"FREVERSE('abc', 2)", "abc", 0},
        {"FREVERSE('abc', 0)", "abc", 0},
        {"FREVERSE('abc', -1)", "abc", 0},
        {"FREVERSE('abc', 1.5e20)", "abc", 0},
        {"FREVERSE('', 1)", "", 0},
        {"FREVERSE('abc')", "", 8},
    };
    CHECK_FORMULAS(cases);
}

} // namespace
