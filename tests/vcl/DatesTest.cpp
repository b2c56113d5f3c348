/*
 * Pins down the day-number form of dates: whole days counted from a fixed day zero, with the time
 * of day as the fraction. The tests take dates and times through encoding and decoding, join the
 * two by plain addition, and check bad fields, rounding and format strings. The formatting test
 * sets no language of its own, so Italian names and separators must already be in force.
 */
#include "platform/vcl/Dates.h"

#include "platform/vcl/Sysutils.h"
#include "tests/vcl/Printers.h"

#include <gtest/gtest.h>

TEST(Dates, EncodeCountsDaysFrom30December1899) {
    struct Case {
        int y, m, d;
        double days;
    } cases[] = {
        {1899, 12, 30, 0},    {1899, 12, 31, 1},     {1900, 1, 1, 2},    {1900, 3, 1, 61},
        {2000, 2, 29, 36585}, {2023, 12, 25, 45285}, {1, 1, 1, -693593}, {9999, 12, 31, 2958465},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(EncodeDate(c.y, c.m, c.d), c.days) << c.y << "-" << c.m << "-" << c.d;
        int y = 0, m = 0, d = 0;
        DecodeDate(c.days, y, m, d);
        // Packing the fields into one number compares all three at once: 29 February 2000 becomes
        // 20000229.
        EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d);
    }
}

TEST(Dates, InvalidFieldsThrowOrAnswerFalse) {
    EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
    EXPECT_THROW(EncodeDate(2023, 13, 1), EConvertError);
    EXPECT_THROW(EncodeDate(0, 1, 1), EConvertError);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    TDateTime t = -1;
    EXPECT_FALSE(TryEncodeTime(1, 60, 0, 0, t));
    // A failed try leaves the output as it was, here the -1 set above.
    EXPECT_DOUBLE_EQ(t, -1);
}

TEST(Dates, DecodingRoundsToTheMillisecond) {
    // The extra 0.6 ms rounds 23:59:59.999 up to midnight, and the carry has to reach the date as
    // well: 31 January becomes 1 February at 00:00.
    TDateTime value = EncodeDate(2024, 1, 31) + EncodeTime(23, 59, 59, 999) + 0.6 / MSecsPerDay;
    int y = 0, m = 0, d = 0, h = 0, n = 0, s = 0, ms = 0;
    DecodeDate(value, y, m, d);
    DecodeTime(value, h, n, s, ms);
    EXPECT_EQ(y * 10000 + m * 100 + d, 20240201);
    EXPECT_EQ(h + n + s + ms, 0);
    DecodeTime(EncodeTime(10, 30, 15, 250), h, n, s, ms);
    EXPECT_EQ(h * 10000000 + n * 100000 + s * 1000 + ms, 103015250);
}

TEST(Dates, FormatDateTimeUsesTheItalianSettings) {
    TDateTime value = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 45);
    struct Case {
        const char* format;
        const char* expected;
    } cases[] = {
        {"dd/mm/yyyy", "05/03/2024"},
        {"d/m/yy", "5/3/24"},
        {"hh:nn:ss", "14:07:09"},
        {"hh:mm", "14:07"}, // m right after the hour is minutes
        {"h.mm", "14.07"},
        {"zzz", "045"},
        {"dddd d mmmm", "marted\xEC 5 marzo"},
        {"ddd mmm", "mar mar"},
        {"yyyy'-'mm\"m\"", "2024-03m"},
        {"c", "05/03/2024 14:07:09"},
        {"h:nn am/pm", "2:07 pm"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatDateTime(c.format, value), c.expected) << c.format;
    EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 3, 5)), "05/03/2024");
    // Tuesday as 3 means that the count starts with Sunday as 1.
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 3, 5)), 3); // Tuesday
}
