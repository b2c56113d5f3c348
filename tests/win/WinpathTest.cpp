/*
 * Checks the conversion between the program's Windows-1252 paths and the system's UTF-8 ones, in
 * both directions and down to single code points. Two ways back are told apart: names must survive
 * a round trip byte for byte, while text accepts only assigned characters.
 */
#include "win/Winpath.h"

#include "win/Winkernel.h"

#include <chrono>
#include <gtest/gtest.h>

TEST(Winpath, OsPathTurnsBackslashesAndConvertsToUtf8) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"C:\\dati\\archivio.dat", "C:/dati/archivio.dat"},
        {"a/b\\c", "a/b/c"},
        {"citt\xE0", "citt\xC3\xA0"},         // a grave
        {"\x80 costi", "\xE2\x82\xAC costi"}, // euro sign
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OsPath(c.in), c.out) << c.in;
}

// Covers the 255 byte values from 1 to 255, so a file name with any of them can be found again.
TEST(Winpath, FromOsPathRoundTripsEveryByte) {
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

// Names coming back keep the five unassigned bytes (their C1 controls);
// text read in as real Windows-1252 has no byte for those controls.
TEST(Winpath, OnlyNamesTakeTheUnassignedBytesBack) {
    // -1 means that no byte exists. Code point 0x80 has none although byte 0x80 does, because that
    // byte stands for the euro sign, 0x20AC.
    struct Case {
        char32_t codePoint;
        int name, text;
    } cases[] = {
        {0x81, 0x81, -1},     {0x8D, 0x8D, -1},   {0x8F, 0x8F, -1},   {0x90, 0x90, -1},
        {0x9D, 0x9D, -1},     {0x80, -1, -1},     {0x9F, -1, -1},     {0x20AC, 0x80, 0x80},
        {0x0178, 0x9F, 0x9F}, {0xA0, 0xA0, 0xA0}, {0xFF, 0xFF, 0xFF}, {0x100, -1, -1},
    };
    for (const auto& c : cases) {
        const auto shown = static_cast<unsigned>(c.codePoint);
        EXPECT_EQ(CodePointToCp1252(c.codePoint), c.name) << std::hex << shown;
        EXPECT_EQ(CodePointToAssignedCp1252(c.codePoint), c.text) << std::hex << shown;
    }
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    std::string assigned = all;
    // The string starts at byte 1, so byte b sits at index b - 1: 0x81 is at 128.
    for (const unsigned char unassigned : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        assigned[unassigned - 1] = '?';
    EXPECT_EQ(Utf8ToAssignedCp1252(Cp1252ToUtf8(all)), assigned);
    EXPECT_EQ(FromOsPath(Cp1252ToUtf8(all)), all);
}

// A complete character that has no Windows-1252 byte gives one question mark for all its bytes,
// while the overlong pair gives one for each byte.
TEST(Winpath, MalformedAndForeignUtf8BecomeQuestionMarks) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"\xE4\xB8\xAD", "?"},    // CJK character, not in Windows-1252
        {"a\xC3", "a?"},          // truncated sequence
        {"\xC0\xAF", "??"},       // overlong "/"
        {"\xE2\x82\xAC", "\x80"}, // euro sign
        {"\xFF", "?"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FromOsPath(c.in), c.out);
}

// Only the lower bound is checked, since a busy system may wake the thread later.
TEST(Winkernel, SleepWaitsAtLeastTheGivenTime) {
    auto start = std::chrono::steady_clock::now();
    Sleep(20);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
}
