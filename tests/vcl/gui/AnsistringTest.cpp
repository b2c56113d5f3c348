/*
 * Checks the byte string class and the number and text helpers around it, comparing each result
 * with a literal. Positions count from 1 throughout: a bad index raises, while cutting and
 * inserting mostly clamp. Case folding and number parsing are checked not to depend on the C
 * locale, and the conversion to and from QString is checked byte by byte against Windows-1252. One
 * test changes the global FormatSettings and puts it back, because the other tests in the process
 * share it.
 */
#include "platform/vcl/core/Ansistring.h"

#include "platform/vcl/core/Sysutils.h"
#include "tests/support/Printers.h"

#include <QString>
#include <gtest/gtest.h>

TEST(Ansistring, IndexingIsOneBasedAndChecked) {
    AnsiString s("abc");
    EXPECT_EQ(s[1], 'a');
    EXPECT_EQ(s[3], 'c');
    s[2] = 'X';
    EXPECT_EQ(s, "aXc");
    EXPECT_THROW(s[0], ERangeError);
    EXPECT_THROW(s[4], ERangeError);
    // A const string, so the index goes through the const access. With length 0 even position 1 is
    // out of range, yet c_str() still gives a terminated string.
    const AnsiString empty;
    EXPECT_THROW(empty[1], ERangeError);
    EXPECT_STREQ(empty.c_str(), "");
}

TEST(Ansistring, CuttingAndSearchingClampAsTheVclDoes) {
    const AnsiString s("abcdef");
    struct Case {
        int index, count;
        const char* expected;
    } subs[] = {
        {1, 3, "abc"}, {4, 99, "def"}, {0, 2, "ab"}, {-5, 2, "ab"},
        {6, 1, "f"},   {7, 1, ""},     {2, 0, ""},   {2, -1, ""},
    };
    // An index below 1 is moved to 1 without shortening the count, so (-5, 2) still gives "ab". A
    // count that runs past the end is cut, so (4, 99) gives "def", and a start past the end gives
    // an empty string.
    for (const Case& c : subs)
        EXPECT_EQ(s.SubString(c.index, c.count), c.expected) << c.index << "," << c.count;

    EXPECT_EQ(s.Pos("cd"), 3);
    EXPECT_EQ(s.Pos("x"), 0);
    // An empty pattern counts as not found, unlike std::string::find, which reports a match at the
    // start.
    EXPECT_EQ(s.Pos(""), 0);
    EXPECT_EQ(AnsiString("abc").Insert("XY", 2), "aXYbc");
    EXPECT_EQ(AnsiString("abc").Insert("XY", 0), "XYabc");
    EXPECT_EQ(AnsiString("abc").Insert("XY", 9), "abcXY");
    EXPECT_EQ(AnsiString("abcdef").Delete(2, 3), "aef");
    EXPECT_EQ(AnsiString("abcdef").Delete(5, 99), "abcd");
    // Unlike Insert, Delete does not clamp its index: positions 0 and 4 lie outside "abc" and
    // nothing is removed. Only its count is cut to what is left.
    EXPECT_EQ(AnsiString("abc").Delete(0, 1), "abc");
    EXPECT_EQ(AnsiString("abc").Delete(4, 1), "abc");
    // The argument is a set of characters, not a substring. The dots stand at 2 and 4, and the
    // last one wins although '/' does not occur.
    EXPECT_EQ(AnsiString("a.b.c").LastDelimiter("./"), 4);
}

TEST(Ansistring, BytesKeepEveryValueAndCaseFoldingIsAscii) {
    // The explicit length carries the string past the embedded zero byte.
    AnsiString s("a\0b", 3);
    EXPECT_EQ(s.Length(), 3);
    EXPECT_EQ(s[2], '\0');
    // The space ends the hex escape here; an 'A' directly after \xE0 would be read as another hex
    // digit.
    EXPECT_EQ(AnsiString("citt\xE0 Abc").UpperCase(), "CITT\xE0 ABC");
    EXPECT_EQ(AnsiString("\xC8XY").LowerCase(), "\xC8xy");
    EXPECT_TRUE(SameText("Mario", "mARIO"));
    EXPECT_FALSE(SameText("\xE8", "\xC8"));
    EXPECT_EQ(AnsiString(" \t x y \r\n").Trim(), "x y");
}

TEST(Ansistring, NumbersAreReadWithoutTheCLocale) {
    EXPECT_EQ(AnsiString("42").ToInt(), 42);
    EXPECT_EQ(AnsiString("  -7").ToInt(), -7);
    EXPECT_EQ(AnsiString("$1F").ToInt(), 31);
    EXPECT_EQ(AnsiString("0x10").ToInt(), 16);
    EXPECT_THROW(AnsiString("12 ").ToInt(), EConvertError);
    EXPECT_THROW(AnsiString("").ToInt(), EConvertError);
    // Eleven digits exceed a 32-bit int, and the overflow raises instead of wrapping.
    EXPECT_THROW(AnsiString("99999999999").ToInt(), EConvertError);
    EXPECT_EQ(AnsiString("x").ToIntDef(-1), -1);
    EXPECT_EQ(IntToHex(255, 4), "00FF");
    EXPECT_EQ(IntToStr(-12), "-12");

    char saved = FormatSettings.DecimalSeparator;
    FormatSettings.DecimalSeparator = ',';
    EXPECT_DOUBLE_EQ(AnsiString(" 1,25 ").ToDouble(), 1.25);
    EXPECT_DOUBLE_EQ(AnsiString("-2,5e2").ToDouble(), -250.0);
    // With the comma in force the point is no separator, so the text is refused instead of being
    // read as 1 or 125.
    EXPECT_THROW(AnsiString("1.25").ToDouble(), EConvertError);
    EXPECT_THROW(AnsiString(",").ToDouble(), EConvertError);
    FormatSettings.DecimalSeparator = '.';
    EXPECT_DOUBLE_EQ(AnsiString("1.25").ToDouble(), 1.25);
    FormatSettings.DecimalSeparator = saved;
}

TEST(Ansistring, QStringConversionGoesThroughTheWindows1252Table) {
    struct Case {
        const char* bytes;
        char16_t unicode;
    } cases[] = {
        {"\x80", u'\u20AC'}, // euro sign: not Latin-1
        {"\xA7", u'\u00A7'}, // section sign
        {"\xE8", u'\u00E8'}, // e grave
        {"\x9C", u'\u0153'}, // oe ligature
        {"\x81", u'\u0081'}, // unassigned byte keeps its value
    };
    for (const Case& c : cases) {
        QString q = ToQString(AnsiString(c.bytes));
        // Stops the test here on a wrong size, since q.at(0) needs at least one character.
        ASSERT_EQ(q.size(), 1);
        EXPECT_EQ(q.at(0).unicode(), c.unicode);
        EXPECT_EQ(FromQString(q), c.bytes);
    }
    EXPECT_EQ(FromQString(QString::fromUtf8("S\xC3\xAC \xE2\x82\xAC")), "S\xEC \x80");
    // Characters Windows-1252 cannot hold become one '?' each, surrogate pairs included.
    EXPECT_EQ(FromQString(QString::fromUtf8("a\xE4\xB8\xAD"
                                            "b\xF0\x9F\x98\x80"
                                            "c")),
              "a?b?c");
}
