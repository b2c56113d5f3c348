/*
 * Checks the conversion of paths between Windows-1252 with backslashes and UTF-8 with slashes,
 * what becomes of text that cannot be converted, and the shortest time Sleep may take.
 */
#include "platform/win/Winpath.h"

#include "platform/win/Winkernel.h"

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

TEST(Winpath, FromOsPathRoundTripsEveryByte) {
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

// A well-formed character without a Windows-1252 code gives one question mark for its three bytes,
// while the overlong pair C0 AF gives one for each byte.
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

TEST(Winkernel, SleepWaitsAtLeastTheGivenTime) {
    auto start = std::chrono::steady_clock::now();
    Sleep(20);
    // Only the lower bound is checked, since a sleep may last longer on a busy system.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
}
