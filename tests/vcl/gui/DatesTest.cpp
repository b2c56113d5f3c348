/*
 * Checks how dates and times turn into a TDateTime and back, and how they are written as text and
 * read from it. The value is a day count with the time of day as its fraction, so a test can add
 * an encoded time to an encoded date. Formatting and reading depend on the global FormatSettings.
 * The reading test changes those settings case by case through a guard object, while the other
 * tests use them as they find them.
 */
#include "platform/vcl/core/Dates.h"

#include "platform/vcl/core/Sysutils.h"
#include "tests/support/Printers.h"

#include <gtest/gtest.h>

// Each row is checked in both directions. 1 January 1900 is day 2, and January's 31 days plus 28
// in February make 1 March day 61, so 1900 has no leap day.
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
        // Folding the fields into one number, 20231225 for 25 December 2023, lets one comparison
        // cover all three.
        EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d);
    }
}

TEST(Dates, InvalidFieldsThrowOrAnswerFalse) {
    EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
    EXPECT_THROW(EncodeDate(2023, 13, 1), EConvertError);
    EXPECT_THROW(EncodeDate(0, 1, 1), EConvertError);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    // The -1 is a marker: a refused time must leave the caller's variable untouched.
    TDateTime t = -1;
    EXPECT_FALSE(TryEncodeTime(1, 60, 0, 0, t));
    EXPECT_DOUBLE_EQ(t, -1);
}

TEST(Dates, DecodingRoundsToTheMillisecond) {
    // The value lies 0.4 ms before midnight, so rounding carries it into 1 February at 00:00. Date
    // and time must round alike: a date cut off instead would give 31 January with a time of zero.
    TDateTime value = EncodeDate(2024, 1, 31) + EncodeTime(23, 59, 59, 999) + 0.6 / MSecsPerDay;
    int y = 0, m = 0, d = 0, h = 0, n = 0, s = 0, ms = 0;
    DecodeDate(value, y, m, d);
    DecodeTime(value, h, n, s, ms);
    EXPECT_EQ(y * 10000 + m * 100 + d, 20240201);
    EXPECT_EQ(h + n + s + ms, 0);
    DecodeTime(EncodeTime(10, 30, 15, 250), h, n, s, ms);
    // Packed as hours, minutes, seconds and milliseconds, 10:30:15.250 becomes 103015250.
    EXPECT_EQ(h * 10000000 + n * 100000 + s * 1000 + ms, 103015250);
}

TEST(Dates, FormatDateTimeUsesTheItalianSettings) {
    // Day, month, minute, second and millisecond all need padding here, so "d" and "dd" give
    // different text. The day name is expected with the single byte EC for its accented letter,
    // not a UTF-8 pair.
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
    // With no time of day the text is the date alone, unlike the "c" case above.
    EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 3, 5)), "05/03/2024");
    // Days count from Sunday as 1.
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 3, 5)), 3); // Tuesday
}

namespace {

// FormatSettings changed for one test and put back afterwards.
class FormatScope {
public:
    // Copies all the settings, so the guard must exist before the first change.
    FormatScope() : saved_(FormatSettings) {}
    ~FormatScope() { FormatSettings = saved_; }

private:
    TFormatSettings saved_;
};

} // namespace

TEST(Dates, TextIsReadInTheOrderAndWithTheSeparatorsOfTheSettings) {
    int thisYear = 0, month = 0, day = 0;
    // A text without a year takes the current one, so that expected value has to come from the
    // clock.
    DecodeDate(Date(), thisYear, month, day);
    const TDateTime eve = EncodeDate(2024, 12, 31);
    struct Case {
        const char* format;
        char separator;
        const char* text;
        bool read;
        // Compared only when the text is readable. The -1.25 is day -1 with a quarter day taken
        // away: before day zero the fraction grows downwards, so 06:00 does not give -0.75.
        TDateTime value;
    } cases[] = {
        {"dd/mm/yyyy", '/', "31/12/2024", true, eve},
        {"dd/mm/yyyy", '/', " 31 / 12 / 2024 ", true, eve},
        {"dd/mm/yyyy", '/', "31/12/24", true, eve},                  // two digits: this century
        {"dd/mm/yyyy", '/', "1/1/99", true, EncodeDate(1999, 1, 1)}, // within 50 years back
        {"dd/mm/yyyy", '/', "31/12", true, EncodeDate(thisYear, 12, 31)},
        {"dd/mm/yyyy", '/', "31/12/2024 14:30", true, eve + EncodeTime(14, 30, 0, 0)},
        {"dd/mm/yyyy", '/', "31/12/2024 14:30:15.250", true, eve + EncodeTime(14, 30, 15, 250)},
        {"dd/mm/yyyy", '/', "14:30", true, EncodeTime(14, 30, 0, 0)},
        {"dd/mm/yyyy", '/', "29/12/1899 06:00", true, -1.25}, // the time counts up
        {"dd/mm/yyyy", '/', "12/31/2024", false, 0},          // no month 31
        {"dd/mm/yyyy", '/', "29/02/2023", false, 0},
        {"dd/mm/yyyy", '/', "2024-12-31", false, 0},
        {"dd/mm/yyyy", '/', "31.12.2024", false, 0},
        {"dd/mm/yyyy", '/', "31/12/2024x", false, 0},
        {"dd/mm/yyyy", '/', "31/12/2024 25:00", false, 0},
        {"dd/mm/yyyy", '/', "31/12/20245", false, 0},
        {"dd/mm/yyyy", '/', "", false, 0},
        {"mm/dd/yyyy", '-', "12-31-2024", true, eve},
        {"yyyy/mm/dd", '.', "2024.12.31", true, eve},
    };
    for (const Case& c : cases) {
        // Declared inside the loop, so every case starts from the original settings and the checks
        // after the loop see them again.
        FormatScope scope;
        FormatSettings.ShortDateFormat = c.format;
        FormatSettings.DateSeparator = c.separator;
        // An arbitrary start value that a refused text must leave in place.
        TDateTime value = 7;
        EXPECT_EQ(TryStrToDateTime(c.text, value), c.read) << c.text;
        // The tolerance of 1e-9 days is about 0.09 ms, finer than the millisecond the texts can
        // express.
        EXPECT_NEAR(value, c.read ? c.value : 7, 1e-9) << c.text;
    }
    EXPECT_THROW(StrToDateTime("31/02/2024"), EConvertError);
    EXPECT_DOUBLE_EQ(StrToDateTime("31/12/2024"), eve);
}
