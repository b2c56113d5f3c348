/*
 * Checks calendar values built from fields, packed bytes, integers, day numbers, doubles, texts
 * and the system clock against expected values worked out by hand. Much of it is table driven: a
 * loop feeds a case to one entry point, then compares the result with a value built by Make, or
 * checks for the all-zero empty value when the input must be refused. Targets often start out
 * non-empty, so that a refused input is seen to clear them. Tests that depend on local time hold a
 * ScopedTimeZone, which changes the TZ variable of the whole process until the end of its scope.
 */
#include "QuilBase/Clsdatetime.h"

#include "QuilBase/Clscurrency.h"
#include "QuilBase/Clsstring.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace quilbase;

namespace {

// The last argument counts milliseconds within the minute, so it runs from 0 to 59999 and 45250
// means 45 seconds and 250 ms. A refused date only records a test failure and the helper still
// returns, so a wrong literal shows up with its year, month and day in the message.
clsDateTime Make(int y, int mo, int d, int h = 0, int mi = 0, int ms = 0) {
    clsDateTime dt;
    EXPECT_TRUE(dt.Set(y, mo, d, h, mi, ms)) << y << "-" << mo << "-" << d;
    return dt;
}

// Compares the raw packed value with zero instead of using operator==, so the check does not lean
// on the comparison operators that other tests examine.
bool IsEmptyValue(const clsDateTime& dt) {
    return dt.Packed() == 0;
}

// Sets TZ for one test and puts the previous value back afterwards.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz) {
        // The text is copied into a string at once, because the pointer from getenv may no longer
        // be good after setenv changes the same variable.
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", tz, 1);
        // The C library keeps its own reading of TZ; tzset makes it take up the new value before
        // the test converts a time.
        tzset();
    }
    ~ScopedTimeZone() {
        // A variable that was not set is removed again instead of being set to an empty text,
        // since the two states can mean different zones.
        if (old_)
            setenv("TZ", old_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Without a value when TZ was not set on entry.
    std::optional<std::string> old_;
};

} // namespace

// Pins the eight-byte layout: two bytes of year, then month, day, hour and minute with one byte
// each, then two bytes of milliseconds. Here 07 E4 is 2020, 05 is May, 11 is 17, 0A is 10, 1E is
// 30 and B0 C2 is 45250.
TEST(ClsdatetimeTest, PackedBytesAreBigEndianFields) {
    const clsDateTime dt = Make(2020, 5, 17, 10, 30, 45250);
    const unsigned char expected[8] = {0x07, 0xE4, 0x05, 0x11, 0x0A, 0x1E, 0xB0, 0xC2};
    EXPECT_EQ(std::memcmp(dt.Bytes(), expected, 8), 0);
    // The integer holds the same bytes with the first one lowest, so 07 ends up as the last hex
    // digits. As a signed number this value is negative, and comparing two such integers does not
    // compare their times; the bytes have to be compared instead.
    EXPECT_EQ(dt.Packed(), static_cast<std::int64_t>(0xC2B01E0A1105E407ull));
    const clsString text = dt.PackedText();
    // An assertion that stops the test, because the next line reads eight bytes from the text.
    ASSERT_EQ(text.Length(), 8);
    EXPECT_EQ(std::memcmp(text.c_str(), expected, 8), 0);

    clsDateTime fromBytes(expected);
    EXPECT_EQ(fromBytes, dt);
    clsDateTime fromPacked(dt.Packed());
    EXPECT_EQ(fromPacked, dt);
    clsDateTime fromText;
    EXPECT_TRUE(fromText.SetPackedText(text));
    EXPECT_EQ(fromText, dt);
    EXPECT_EQ(dt.Second(), 45);
    EXPECT_EQ(dt.MsInMinute(), 45250);
}

// The steps from year 255 to 256 and from 255 to 256 ms are the ones that expose a wrong byte
// order. Stored high byte first they read 00 FF and 01 00, which ascends; low byte first they
// would read FF 00 and 00 01, which descends.
TEST(ClsdatetimeTest, ByteOrderIsTimeOrder) {
    // Ascending in time; each pair differs in one field, most significant first.
    const std::vector<clsDateTime> ordered = {
        clsDateTime(),
        Make(1, 1, 1),
        Make(255, 12, 31, 23, 59, 59999),
        Make(256, 1, 1),
        Make(2019, 12, 31, 23, 59, 59999),
        Make(2020, 1, 1),
        Make(2020, 1, 1, 0, 0, 1),
        Make(2020, 1, 1, 0, 0, 255),
        Make(2020, 1, 1, 0, 0, 256),
        Make(2020, 1, 1, 0, 1),
        Make(2020, 1, 1, 1, 0),
        Make(2020, 1, 2),
        Make(2020, 2, 1),
        Make(9999, 12, 31, 23, 59, 59999),
    };
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        // Runs over both orders of a pair and over i equal to j, so the operators are also checked
        // for the false answer and for equality with itself.
        for (std::size_t j = 0; j < ordered.size(); ++j) {
            const int bytes = std::memcmp(ordered[i].Bytes(), ordered[j].Bytes(), 8);
            EXPECT_EQ(bytes < 0, i < j) << i << " " << j;
            EXPECT_EQ(ordered[i] < ordered[j], i < j) << i << " " << j;
            EXPECT_EQ(ordered[i] == ordered[j], i == j);
            EXPECT_EQ(ordered[i] >= ordered[j], i >= j);
        }
    }
    EXPECT_EQ(clsDateTime(), clsDateTime(0));
}

// Years divisible by 100 are leap years only when 400 divides them too, hence 2000 and 2400 pass
// with 29 February while 1900 and 2100 fail. The last two rows need the range check to happen on
// the full int: 67556 is 65536 + 2020 and 261 is 256 + 5, so both would look valid once cut to the
// width of their field.
TEST(ClsdatetimeTest, ValidationEdges) {
    struct Case {
        int y, mo, d, h, mi, ms;
        bool valid;
    } cases[] = {
        {2020, 2, 29, 0, 0, 0, true},    {2019, 2, 29, 0, 0, 0, false},
        {1900, 2, 29, 0, 0, 0, false},   {2000, 2, 29, 0, 0, 0, true},
        {2100, 2, 29, 0, 0, 0, false},   {2400, 2, 29, 0, 0, 0, true},
        {2020, 4, 30, 0, 0, 0, true},    {2020, 4, 31, 0, 0, 0, false},
        {2020, 12, 31, 0, 0, 0, true},   {2020, 1, 32, 0, 0, 0, false},
        {2020, 13, 1, 0, 0, 0, false},   {2020, 0, 1, 0, 0, 0, false},
        {2020, 5, 0, 0, 0, 0, false},    {0, 1, 1, 0, 0, 0, false},
        {1, 1, 1, 0, 0, 0, true},        {9999, 12, 31, 23, 59, 59999, true},
        {10000, 1, 1, 0, 0, 0, false},   {2020, 5, 17, 24, 0, 0, false},
        {2020, 5, 17, 23, 60, 0, false}, {2020, 5, 17, 0, 0, 60000, false},
        {2020, 5, 17, -1, 0, 0, false},  {2020, 5, 17, 0, 0, -1, false},
        {67556, 5, 17, 0, 0, 0, false},  // 2020 once cut to 16 bits
        {2020, 261, 17, 0, 0, 0, false}, // May once cut to 8 bits
    };
    for (const auto& c : cases) {
        clsDateTime dt = Make(2001, 2, 3); // starts non-empty: failure must empty it
        EXPECT_EQ(dt.Set(c.y, c.mo, c.d, c.h, c.mi, c.ms), c.valid)
            << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi << ":" << c.ms;
        EXPECT_EQ(dt.IsValid(), c.valid);
        if (!c.valid) {
            EXPECT_TRUE(IsEmptyValue(dt));
        }
    }
    // Year 0 would pass the 4, 100 and 400 rule, but lies below the first accepted year, 1.
    EXPECT_FALSE(clsDateTime::IsLeapYear(0));
    EXPECT_EQ(clsDateTime::DaysInMonth(2020, 2), 29);
    EXPECT_EQ(clsDateTime::DaysInMonth(2021, 2), 28);
    // Months outside 1 to 12 have 0 days, so a comparison of the day with this result lets no day
    // from 1 upward through.
    EXPECT_EQ(clsDateTime::DaysInMonth(2021, 0), 0);
    EXPECT_EQ(clsDateTime::DaysInMonth(2021, 13), 0);
}

// The single-field setters keep the low bits of what they get, where Set refuses the same input.
// 257 leaves month 1, 65536 + 2021 leaves 2021, and 65536 + 7 leaves 7.
TEST(ClsdatetimeTest, FieldSettersCutAndCopiesValidate) {
    clsDateTime dt = Make(2020, 5, 17);
    dt.SetMonth(257);
    EXPECT_EQ(dt.Month(), 1);
    dt.SetYear(65536 + 2021);
    EXPECT_EQ(dt.Year(), 2021);
    dt.SetMsInMinute(65536 + 7);
    EXPECT_EQ(dt.MsInMinute(), 7);
    // An invalid value held through the field setters does not survive a copy.
    dt.SetDay(31);
    // Day 31 was still possible in January; changing the month afterwards makes it 31 February,
    // and the setter stores that without looking at the other fields.
    dt.SetMonth(2);
    EXPECT_FALSE(dt.IsValid());
    clsDateTime copy(dt);
    EXPECT_TRUE(IsEmptyValue(copy));
    clsDateTime assigned = Make(2000, 1, 1);
    assigned = dt;
    EXPECT_TRUE(IsEmptyValue(assigned));
    // Unlike IsValid, Validate changes the object: it clears an invalid value. It comes after the
    // copy and the assignment because both need the invalid date still in place.
    EXPECT_FALSE(dt.Validate());
    EXPECT_TRUE(IsEmptyValue(dt));
    clsDateTime self = Make(2000, 1, 1);
    // Assignment must not clear its target before it has read the source, or the value would be
    // lost here.
    self = self;
    EXPECT_EQ(self, Make(2000, 1, 1));
    // The cast picks the constructor that takes bytes; a bare nullptr or 0 would not say which one
    // is meant.
    EXPECT_TRUE(IsEmptyValue(clsDateTime(static_cast<const unsigned char*>(nullptr))));
}

TEST(ClsdatetimeTest, PackedIntegersAndTexts) {
    EXPECT_TRUE(IsEmptyValue(clsDateTime(0)));
    EXPECT_TRUE(IsEmptyValue(clsDateTime(-1))); // every byte 0xFF: invalid
    clsDateTime dt;
    EXPECT_FALSE(dt.SetPacked64(-1));
    EXPECT_TRUE(IsEmptyValue(dt));
    EXPECT_FALSE(dt.SetPackedText(clsString("\x07\xE4\x05")));
    EXPECT_TRUE(IsEmptyValue(dt)); // padded with zero bytes: no day
    EXPECT_FALSE(dt.SetPackedText(clsString()));
    // The empty value is written as no text at all and not as eight zero bytes, which matches the
    // refusal of an empty text just above.
    EXPECT_EQ(clsDateTime().PackedText().Length(), 0);
    // A longer text: only the first eight bytes count.
    const std::string nine("\x07\xE4\x05\x11\x00\x00\x00\x00Z", 9);
    // The string was built with an explicit length of 9, since its zero bytes would otherwise end
    // it after the day. The ninth byte, Z, has no effect on the result.
    EXPECT_TRUE(dt.SetPackedText(clsString(nine)));
    EXPECT_EQ(dt, Make(2020, 5, 17));
}

// Two-digit years up to 53 belong to 20xx and from 54 to 19xx, so 530517 is 2053 and 540517 is
// 1954. The input is a plain number, which means leading zeros are gone: 517 stands for 000517 and
// gives 17 May 2000.
TEST(ClsdatetimeTest, YymmddAndYyyymmdd) {
    struct Case {
        bool twoDigits;
        int n;
        int y, mo, d; // y == 0: empty
    } cases[] = {
        {false, 20200517, 2020, 5, 17}, {false, 20200231, 0, 0, 0},
        {false, -20200517, 0, 0, 0},    {true, 200517, 2020, 5, 17},
        {true, 530517, 2053, 5, 17},    {true, 540517, 1954, 5, 17},
        {true, 990101, 1999, 1, 1},     {true, 517, 2000, 5, 17},
        {true, 2147483647, 0, 0, 0}, // must not overflow
    };
    for (const auto& c : cases) {
        clsDateTime dt;
        const bool ok = c.twoDigits ? dt.SetYYMMDD(c.n) : dt.SetYYYYMMDD(c.n);
        // The expected year doubles as the expected answer, because 0 is no valid year.
        EXPECT_EQ(ok, c.y != 0) << c.n;
        if (c.y != 0) {
            EXPECT_EQ(dt, Make(c.y, c.mo, c.d)) << c.n;
        } else {
            EXPECT_TRUE(IsEmptyValue(dt)) << c.n;
        }
    }
}

// The differences between the anchors show the calendar in use. From 1580 to 1581 there are 366
// days, from 1581 to 1582 there are 365, and from 1582 to 1583 only 355. From 1600 to 2000 the
// count grows by 146097, which is 400 Gregorian years.
TEST(ClsdatetimeTest, DayNumberAnchors) {
    struct Case {
        int year, firstDay;
    } cases[] = {{1583, 578100}, {1582, 577745}, {1581, 577380}, {1580, 577014},
                 {2000, 730406}, {1584, 578465}, {1600, 584309}};
    for (const auto& c : cases) {
        EXPECT_EQ(clsDateTime::YearDayNumber(c.year), c.firstDay) << c.year;
        clsDateTime dt;
        EXPECT_TRUE(dt.SetDayNumber(c.firstDay)) << c.year;
        EXPECT_EQ(dt, Make(c.year, 1, 1)) << c.year;
        // Goes the other way, so that the two conversions are tied to the same anchor and cannot
        // be wrong together by the same offset.
        EXPECT_EQ(Make(c.year, 1, 1).DayNumber(), c.firstDay);
    }
    // 1582 counts 355 days: its 21 December is the day before 1 January 1583.
    EXPECT_EQ(Make(1582, 12, 21).DayNumber(), 578099);
}

// Walks about three million days one at a time. Day numbers must convert both ways without loss,
// neighbouring dates must be one day apart, and later numbers must compare as later dates.
TEST(ClsdatetimeTest, DayNumbersRoundTripFrom1583) {
    clsDateTime first = Make(1583, 1, 11);
    const int start = first.DayNumber();
    const int end = Make(9999, 12, 31).DayNumber();
    clsDateTime previous;
    for (int n = start; n <= end; ++n) {
        clsDateTime dt;
        // Assertions are used inside this loop so that it ends at the first bad day; otherwise one
        // mistake could be reported for a great many days.
        ASSERT_TRUE(dt.SetDayNumber(n)) << n;
        ASSERT_EQ(dt.DayNumber(), n);
        ASSERT_TRUE(dt.HasNoTime());
        // On the first pass there is no previous day yet, only the empty value.
        if (n > start) {
            ASSERT_EQ(dt.DaysSince(previous), 1);
            ASSERT_GT(dt, previous);
        }
        previous = dt;
    }
    clsDateTime beyond;
    // The number after 31 December 9999 would need the year 10000, which the type does not accept.
    EXPECT_FALSE(beyond.SetDayNumber(end + 1));
    EXPECT_TRUE(IsEmptyValue(beyond));
}

// 284 is the last number before year 1. Counting back from 577380 for 1581, 1580 years with a leap
// day every fourth year make 577095 days, which puts 1 January of year 1 at 285. The two int
// limits check that the search for the year copes with extreme input.
TEST(ClsdatetimeTest, DayNumbersOutsideTheYearsGiveNothing) {
    for (int n : {0, 17, -1, -578100, 284, std::numeric_limits<int>::min(),
                  std::numeric_limits<int>::max()}) {
        clsDateTime dt = Make(2020, 1, 1);
        EXPECT_FALSE(dt.SetDayNumber(n)) << n;
        EXPECT_TRUE(IsEmptyValue(dt)) << n;
    }
    // Year 1 starts at the Julian count below 1582.
    clsDateTime first;
    EXPECT_TRUE(first.SetDayNumber(clsDateTime::YearDayNumber(1)));
    EXPECT_EQ(first, Make(1, 1, 1));
    // Every number up to 1583 either gives a date or nothing, never loops.
    for (int n = clsDateTime::YearDayNumber(1); n < 578110; n += 97) {
        clsDateTime dt;
        // Only a successful conversion is examined. The step of 97 samples about 6000 numbers of
        // this range, enough to land on many different days of the year without visiting them all.
        if (dt.SetDayNumber(n)) {
            EXPECT_TRUE(dt.IsValid());
        }
    }
}

// Whole calendar days are counted, whatever the clock says. On the third line the two moments lie
// just 2 ms more than one day apart, yet the answer is 2, because 29 February 2020 lies between
// the two dates.
TEST(ClsdatetimeTest, DaysSinceIgnoresTheTime) {
    EXPECT_EQ(Make(2020, 3, 1).DaysSince(Make(2020, 2, 28)), 2);
    EXPECT_EQ(Make(2019, 3, 1).DaysSince(Make(2019, 2, 28)), 1);
    EXPECT_EQ(Make(2020, 3, 1, 0, 0, 1).DaysSince(Make(2020, 2, 28, 23, 59, 59999)), 2);
    EXPECT_EQ(Make(2020, 2, 28).DaysSince(Make(2020, 3, 1)), -2);
    EXPECT_EQ(Make(2021, 1, 1).DaysSince(Make(2020, 1, 1)), 366);
    // The day of the year counts from 0, so 31 December is 365 in a leap year and 364 otherwise.
    EXPECT_EQ(Make(2020, 12, 31).DayOfYear(), 365);
    EXPECT_EQ(Make(2019, 12, 31).DayOfYear(), 364);
    // The empty value answers 0, a number that SetDayNumber refuses, so it cannot be mistaken for
    // a date.
    EXPECT_EQ(clsDateTime().DayNumber(), 0);
}

// The whole part of the double is the day number and the fraction is the part of the day gone by:
// .5 is 12:00 and .75 is 18:00.
TEST(ClsdatetimeTest, DoubleForm) {
    EXPECT_DOUBLE_EQ(Make(2000, 1, 1, 12).ToDouble(), 730406.5);
    EXPECT_DOUBLE_EQ(Make(2000, 1, 1).ToDouble(), 730406.0);
    clsDateTime dt;
    EXPECT_TRUE(dt.SetDouble(730406.75));
    EXPECT_EQ(dt, Make(2000, 1, 1, 18));
    EXPECT_EQ(clsDateTime(730406.75), Make(2000, 1, 1, 18));
    // Whole minutes survive the round trip.
    const clsDateTime when = Make(2021, 7, 4, 13, 47, 0);
    // 13:47 is 827/1440 of a day, which has no exact binary form. The comparison therefore stops
    // at the day and the hour instead of asking for the same millisecond.
    EXPECT_EQ(clsDateTime(when.ToDouble()).DayNumber(), when.DayNumber());
    EXPECT_EQ(clsDateTime(when.ToDouble()).Hour(), 13);
    // Converting a double outside the range of int, or a NaN, to int is undefined in C++, so such
    // values have to be turned away before the conversion. 17.25 is an ordinary number but lies
    // before year 1.
    for (double bad : {0.0, -1.5, 17.25, 1e300, -1e300, std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity()}) {
        clsDateTime e = Make(2020, 1, 1);
        EXPECT_FALSE(e.SetDouble(bad)) << bad;
        EXPECT_TRUE(IsEmptyValue(e)) << bad;
    }
    EXPECT_TRUE(IsEmptyValue(clsDateTime(0.0)));
}

// The time part appears only when there is something to show: Text drops it at midnight, and the
// milliseconds are written only when they are not zero, so 5006 becomes 05.006 and 1000 becomes
// 00:00:01. The empty value gives empty texts except in the two ISO forms, which write zeros.
// CompactText leaves the milliseconds out, while the compact ISO form appends them.
TEST(ClsdatetimeTest, TextFormsWritten) {
    struct Case {
        clsDateTime dt;
        const char *date, *date2, *time, *text, *iso, *isoCompact, *compact;
    } cases[] = {
        {clsDateTime(), "", "", "", "", "0000-00-00", "00000000", ""},
        {Make(2020, 5, 17), "17/05/2020", "17/05/20", "00:00:00", "17/05/2020",
         "2020-05-17 00:00:00", "20200517000000", "20200517000000"},
        {Make(2020, 5, 17, 10, 30, 45250), "17/05/2020", "17/05/20", "10:30:45.250",
         "17/05/2020 10:30:45.250", "2020-05-17 10:30:45.250", "20200517103045250",
         "20200517103045"},
        {Make(7, 1, 2, 3, 4, 5006), "02/01/0007", "02/01/07", "03:04:05.006",
         "02/01/0007 03:04:05.006", "0007-01-02 03:04:05.006", "00070102030405006",
         "00070102030405"},
        {Make(1999, 12, 31, 0, 0, 1000), "31/12/1999", "31/12/99", "00:00:01",
         "31/12/1999 00:00:01", "1999-12-31 00:00:01", "19991231000001", "19991231000001"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.dt.DateText(false).ToStd(), c.date);
        EXPECT_EQ(c.dt.DateText(true).ToStd(), c.date2);
        EXPECT_EQ(c.dt.TimeText().ToStd(), c.time);
        EXPECT_EQ(c.dt.Text().ToStd(), c.text);
        // Building a clsString from a date must give the same text as Text.
        EXPECT_EQ(clsString(c.dt).ToStd(), c.text);
        EXPECT_EQ(c.dt.IsoText(false).ToStd(), c.iso);
        EXPECT_EQ(c.dt.IsoText(true).ToStd(), c.isoCompact);
        EXPECT_EQ(c.dt.CompactText().ToStd(), c.compact);
    }
}

TEST(ClsdatetimeTest, LocalTimeFollowsTheTimeZone) {
    // 2020-05-17 08:30:45 UTC.
    const std::time_t t = 1589704245;
    {
        // With zero offset the local time is the UTC time, which checks the conversion without any
        // zone rule.
        ScopedTimeZone tz("UTC0");
        clsDateTime dt;
        EXPECT_TRUE(dt.SetFromTime(t));
        EXPECT_EQ(dt, Make(2020, 5, 17, 8, 30, 45000));
    }
    {
        // In this POSIX notation the sign is reversed: CET-1 lies one hour ahead of UTC. Summer
        // time runs from the last Sunday of March to the last Sunday of October, so in May the
        // same instant reads two hours later, 10:30 instead of 08:30.
        ScopedTimeZone tz("CET-1CEST,M3.5.0,M10.5.0/3");
        clsDateTime dt;
        EXPECT_TRUE(dt.SetFromTime(t));
        EXPECT_EQ(dt, Make(2020, 5, 17, 10, 30, 45000));
    }
}

TEST(ClsdatetimeTest, FromTm) {
    std::tm tm{};
    // A tm counts years from 1900 and months from 0, so 120 is 2020 and 4 is May.
    tm.tm_year = 120;
    tm.tm_mon = 4;
    tm.tm_mday = 17;
    tm.tm_hour = 10;
    tm.tm_min = 30;
    tm.tm_sec = 45;
    clsDateTime dt;
    EXPECT_TRUE(dt.SetFromTm(&tm));
    EXPECT_EQ(dt, Make(2020, 5, 17, 10, 30, 45000));
    tm.tm_sec = 60; // a leap second is no valid value
    EXPECT_FALSE(dt.SetFromTm(&tm));
    EXPECT_TRUE(IsEmptyValue(dt));
    // The seconds are made valid again so that the year alone causes the next refusal. Adding 1900
    // to the largest int would overflow, so the reader has to cope with that before it has a year
    // to check.
    tm.tm_sec = 0;
    tm.tm_year = std::numeric_limits<int>::max();
    EXPECT_FALSE(dt.SetFromTm(&tm));
    EXPECT_FALSE(dt.SetFromTm(nullptr));
}

// The rows record quirks that callers may rely on. Milliseconds count after a blank (45 250 gives
// 45250) but are dropped after a point (45.250 gives 45000). ISO dates need a T before the time.
// The two-digit pivot depends on the form: 17/05/40 is 1940 while 17 Mag 53 is 2053. Oversized
// fields such as month 261 or year 67556 fail instead of being cut to 5 or 2020.
TEST(ClsdatetimeTest, EveryAcceptedTextForm) {
    struct Case {
        const char* text;
        int y, mo, d, h, mi, ms; // y == 0: the empty value and false
    } cases[] = {
        // Numeric forms.
        {"17/05/2020", 2020, 5, 17, 0, 0, 0},
        {"17-05-2020", 2020, 5, 17, 0, 0, 0},
        {"17.05.2020", 2020, 5, 17, 0, 0, 0},
        {"1.5.2020", 2020, 5, 1, 0, 0, 0},
        {"17052020", 2020, 5, 17, 0, 0, 0},
        {"170520", 2020, 5, 17, 0, 0, 0},
        {"17/5/20 10:30", 2020, 5, 17, 10, 30, 0},
        {"17/05/2020 10.30", 2020, 5, 17, 10, 30, 0},
        {"17.05.2020 10.30", 2020, 5, 17, 10, 30, 0},
        {"17/05/2020 10:30:45 250", 2020, 5, 17, 10, 30, 45250},
        {"17/05/2020 10:30:45.250", 2020, 5, 17, 10, 30, 45000},
        {" 17/05/2020", 2020, 5, 17, 0, 0, 0},
        {"31/02/2020", 0, 0, 0, 0, 0, 0},
        {"29/02/2019", 0, 0, 0, 0, 0, 0},
        {"17/13/2020", 0, 0, 0, 0, 0, 0},
        {"17/261/2020", 0, 0, 0, 0, 0, 0},
        {"17/05/67556", 0, 0, 0, 0, 0, 0},
        {"17/05/2020 24:00", 0, 0, 0, 0, 0, 0},
        {"17/05/2020 10:30:60", 0, 0, 0, 0, 0, 0},
        {"10.30", 0, 0, 0, 0, 0, 0}, // a lone "10.30" reads as day 10, month 30
        {"garbage", 0, 0, 0, 0, 0, 0},
        {"", 0, 0, 0, 0, 0, 0},
        // Two-digit years of the numeric form pivot at 40.
        {"17/05/39", 2039, 5, 17, 0, 0, 0},
        {"17/05/40", 1940, 5, 17, 0, 0, 0},
        {"17/05/99", 1999, 5, 17, 0, 0, 0},
        {"17/05/00", 2000, 5, 17, 0, 0, 0},
        {"17/05", 2000, 5, 17, 0, 0, 0}, // a missing year is 0, hence 2000
        {"17/05/100", 100, 5, 17, 0, 0, 0},
        // Month words; their two-digit years pivot at 53.
        {"17 maggio 2020", 2020, 5, 17, 0, 0, 0},
        {"17 MAG 2020", 2020, 5, 17, 0, 0, 0},
        {"17 Mag 20", 2020, 5, 17, 0, 0, 0},
        {"1 gennaio 2021", 2021, 1, 1, 0, 0, 0},
        {"31 Dicembre 1999", 1999, 12, 31, 0, 0, 0},
        {"5 settembre 2020", 2020, 9, 5, 0, 0, 0},
        {"17 Mag 54", 1954, 5, 17, 0, 0, 0},
        {"17 Mag 53", 2053, 5, 17, 0, 0, 0},
        {"17 Foo 2020", 0, 0, 0, 0, 0, 0},
        {"31 feb 2020", 0, 0, 0, 0, 0, 0},
        {"17 Ma 2020", 0, 0, 0, 0, 0, 0},
        {"17 mag 99999999999", 0, 0, 0, 0, 0, 0},
        // ISO.
        {"2020-05-17T10:30:45", 2020, 5, 17, 10, 30, 45000},
        {"2020-05-17T10:30:45.999", 2020, 5, 17, 10, 30, 45000},
        {"2020-05-17", 2020, 5, 17, 0, 0, 0},
        {"2020-05-17 10:30:45", 2020, 5, 17, 0, 0, 0}, // a blank hides the time
        {"2020-02-30", 0, 0, 0, 0, 0, 0},
        {"2020-05-17T10:30:75", 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        clsDateTime dt = Make(2001, 2, 3, 4, 5, 6); // a failed read must empty it
        const bool ok = dt.Parse(clsString(c.text));
        EXPECT_EQ(ok, c.y != 0) << c.text;
        if (c.y != 0) {
            EXPECT_EQ(dt, Make(c.y, c.mo, c.d, c.h, c.mi, c.ms)) << c.text;
        } else {
            EXPECT_TRUE(IsEmptyValue(dt)) << c.text;
        }
        // The constructor, ToDateTime and GetValue are further ways to read the same text; they
        // must agree with Parse, including on the empty value for bad input.
        EXPECT_EQ(clsDateTime(clsString(c.text)), dt) << c.text;
        EXPECT_EQ(clsString(c.text).ToDateTime(), dt) << c.text;
        clsDateTime viaGetValue;
        clsString(c.text).GetValue(viaGetValue);
        EXPECT_EQ(viaGetValue, dt) << c.text;
    }
}

TEST(ClsdatetimeTest, NumbersAloneAreDayNumbers) {
    clsDateTime dt;
    // Six and eight digits are always ddmmyy and ddmmyyyy.
    EXPECT_FALSE(dt.Parse(clsString("730406"))); // day 73: no date
    // Five digits fit neither date form, so the text is taken as a day number.
    EXPECT_TRUE(dt.Parse(clsString("12345")));
    EXPECT_EQ(dt.DayNumber(), 12345);
    // The trailing slash takes the text out of the six-digit form: the same digits that failed
    // above as day 73 now read as day number 730406, which is 1 January 2000.
    EXPECT_TRUE(dt.Parse(clsString("730406/")));
    EXPECT_EQ(dt, Make(2000, 1, 1));
    EXPECT_TRUE(dt.Parse(clsString("1234567")));
    EXPECT_EQ(dt.DayNumber(), 1234567);
    EXPECT_FALSE(dt.Parse(clsString("17/"))); // day number 17 lies before year 1
    EXPECT_TRUE(IsEmptyValue(dt));
}

TEST(ClsdatetimeTest, TextReadsBackToTheSecond) {
    const clsDateTime values[] = {Make(2020, 5, 17), Make(2020, 5, 17, 10, 30, 45250),
                                  Make(100, 1, 1, 0, 0, 1000), Make(9999, 12, 31, 23, 59, 59999),
                                  Make(1940, 2, 29, 12)};
    for (const auto& v : values) {
        clsDateTime back;
        EXPECT_TRUE(back.Parse(v.Text())) << v.Text().ToStd();
        clsDateTime wholeSeconds = v;
        // Parse drops the digits after the decimal point, so the expected value loses them too:
        // 45250 ms becomes 45 * 1000 = 45000.
        wholeSeconds.SetMsInMinute(v.Second() * 1000);
        EXPECT_EQ(back, wholeSeconds) << v.Text().ToStd();
        clsDateTime fromIso;
        // IsoText puts a blank at index 10, after the ten characters of the date. It is replaced
        // by T because Parse ignores the time that follows a blank in this form.
        EXPECT_TRUE(fromIso.Parse(clsString(v.IsoText().ToStd().replace(10, 1, "T"))));
        EXPECT_EQ(fromIso, wholeSeconds);
    }
    // The pivot applies to four written digits too: years 1..99 come back in 19xx or 20xx.
    clsDateTime early;
    EXPECT_TRUE(early.Parse(Make(1, 1, 1).Text()));
    // Year 1 is written as 0001, read as 1, and being below 40 it is moved to 2001.
    EXPECT_EQ(early, Make(2001, 1, 1));
}

TEST(ClsdatetimeTest, MoneyAsADayCount) {
    // An amount is read like the double form, with the fraction as the time of day: .75 gives
    // 18:00.
    EXPECT_EQ(clsDateTime(clsCurrency(730406.75, 2)), Make(2000, 1, 1, 18));
    EXPECT_EQ(clsDateTime(clsCurrency(730406, 0)), Make(2000, 1, 1));
    EXPECT_TRUE(IsEmptyValue(clsDateTime(clsCurrency(0, 2))));
    // 19 decimals cannot be scaled: the amount reads as 0, the empty value.
    EXPECT_TRUE(IsEmptyValue(clsDateTime(clsCurrency::FromMantissa(7304060, 19))));

    clsCurrency amount(1.5, 3);
    // Going the other way only the day number is taken over. With three decimals 730406 is stored
    // as 730406 * 1000.
    amount = Make(2000, 1, 1, 18, 30);
    EXPECT_EQ(amount.Decimals(), 3);         // the decimals are kept
    EXPECT_EQ(amount.Mantissa(), 730406000); // the time of day is not taken
    clsCurrency none(9, 2);
    none = clsDateTime();
    EXPECT_EQ(none.Mantissa(), 0);
}

TEST(ClsdatetimeTest, NowIsTheLocalClock) {
    ScopedTimeZone tz("UTC0");
    // The clock is read before and after SetNow, since the second may change in between. The
    // result must lie between the two readings, with both ends allowed.
    const std::time_t before = std::time(nullptr);
    clsDateTime now;
    now.SetNow();
    const std::time_t after = std::time(nullptr);
    ASSERT_TRUE(now.IsValid());
    clsDateTime low, high;
    low.SetFromTime(before);
    high.SetFromTime(after);
    EXPECT_GE(now, low);
    EXPECT_LE(now, high);
    EXPECT_EQ(now.MsInMinute() % 1000, 0); // whole seconds
}

TEST(ClsdatetimeTest, NowFromManyThreadsAtOnce) {
    // TZ is set before the threads start and restored after they have been joined, because
    // changing the environment while other threads read it is a data race.
    ScopedTimeZone tz("UTC0");
    std::vector<std::thread> threads;
    std::vector<clsDateTime> results(8);
    // The vector already has its eight elements, so the references stay good, and each thread
    // writes to its own element. What the threads may share is the conversion to local time; a
    // static buffer like that of std::localtime could mix their fields.
    for (auto& r : results)
        threads.emplace_back([&r] {
            for (int i = 0; i < 200; ++i)
                r.SetNow();
        });
    for (auto& t : threads)
        t.join();
    for (const auto& r : results)
        EXPECT_TRUE(r.IsValid());
}
