// Clsdatetime: clsDateTime, the system's one date-and-time value.
//
// Eight bytes hold a local date and time to the millisecond, or nothing. The
// archive files and the remote packets carry the eight bytes as they are, and
// a plain byte comparison orders them, because every field is stored most
// significant first:
//
//   byte  field                                          valid range
//   0-1   year, unsigned 16 bits, big-endian             1 .. 9999
//   2     month                                          1 .. 12
//   3     day                                            1 .. days of the month
//   4     hour                                           0 .. 23
//   5     minute                                         0 .. 59
//   6-7   ms within the minute (s * 1000 + ms),          0 .. 59999
//         unsigned 16 bits, big-endian
//
// The packed integer is the same eight bytes read as one little-endian 64-bit
// integer (byte 0 lowest); its numeric order is not time order.
//
// Day numbers count days: 1 January 1583 is 578100, 1 January 2000 is 730406.
// From 1583 on the calendar is Gregorian; 1582 counts 355 days from 577745,
// and earlier years step back by Julian year lengths. Round trips through a
// day number are exact from 11 January 1583 on. The double form is the day
// number plus the time of day as a fraction of a day.
//
// Invariants:
//   1. Exactly eight bytes, no virtual operations.
//   2. Every operation that sets the whole value ends by validating it: the
//      value is valid or all eight bytes are zero (the empty value, no date).
//      Only the field setters (SetYear ... SetMsInMinute) store a field
//      unchecked, cut to its width.
//   3. The empty value sorts before every date; a time without a date does
//      not exist.
//   4. Nothing throws; readers of text read what they can and leave the empty
//      value when the text is no date.
//   5. Local time only, no time zone stored. SetNow converts under the
//      process-wide local-time lock, which every thread takes; conversions use
//      the reentrant localtime_r, so SetFromTime shares no buffer with it.
#pragma once

#include "QuilBase/Clsstring.h"

#include <compare>
#include <cstdint>
#include <cstring>
#include <ctime>

namespace quilbase {

class clsCurrency;

class clsDateTime {
public:
    clsDateTime() = default;
    explicit clsDateTime(const unsigned char* packed) { SetPacked(packed); }
    explicit clsDateTime(std::int64_t packed) { SetPacked64(packed); }
    // Sign-extended and taken as a packed integer: 0 gives the empty value.
    explicit clsDateTime(int value) { SetPacked64(value); }
    explicit clsDateTime(double days) { SetDouble(days); }
    explicit clsDateTime(const clsString& text) { Parse(text); }
    // The amount as a day count (clsCurrency::AsDouble): 0, and so the empty
    // value, when its decimal count is outside 0..18.
    explicit clsDateTime(const clsCurrency& amount);
    clsDateTime(const clsDateTime& other) { SetPacked(other.bytes_); }
    clsDateTime& operator=(const clsDateTime& other) { return SetPacked(other.bytes_); }

    // --- Setting the whole value (true when the result is valid) ---------
    bool Set(int year, int month, int day, int hour = 0, int minute = 0, int msInMinute = 0);
    // Inline with IsValid and Validate: a load sets every date it reads so.
    clsDateTime& SetPacked(const unsigned char* packed) {
        if (!packed) return Clear();
        if (packed != bytes_) std::memmove(bytes_, packed, sizeof bytes_);
        Validate();
        return *this;
    }
    bool SetPacked64(std::int64_t packed);
    bool SetPackedText(const clsString& text);
    bool SetYYYYMMDD(int n);
    bool SetYYMMDD(int n);
    bool SetDayNumber(int n);
    bool SetDouble(double days);
    bool Parse(const clsString& text);
    bool ParseISO(const clsString& text);
    bool SetFromTm(const std::tm* tm);
    bool SetFromTime(std::time_t t);
    clsDateTime& SetNow();
    clsDateTime& Clear();

    // --- Fields -----------------------------------------------------------
    int Year() const { return (bytes_[0] << 8) | bytes_[1]; }
    int Month() const { return bytes_[2]; }
    int Day() const { return bytes_[3]; }
    int Hour() const { return bytes_[4]; }
    int Minute() const { return bytes_[5]; }
    int MsInMinute() const { return (bytes_[6] << 8) | bytes_[7]; }
    int Second() const { return MsInMinute() / 1000; }

    // Each stores the low 16 (year, ms) or 8 bits of its argument, unchecked.
    void SetYear(int year);
    void SetMonth(int month);
    void SetDay(int day);
    void SetHour(int hour);
    void SetMinute(int minute);
    void SetMsInMinute(int ms);

    bool HasNoTime() const { return bytes_[4] == 0 && bytes_[5] == 0 && MsInMinute() == 0; }
    // Zero year, month or day: no date to write (PackedText is empty).
    bool HasNoDate() const { return Year() == 0 || Month() == 0 || Day() == 0; }
    bool IsValid() const {
        const int year = Year();
        const int month = Month();
        const int day = Day();
        if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
        // Only the days every month has not take the calendar's call.
        if (day > 28 && day > DaysInMonth(year, month)) return false;
        return Hour() <= 23 && Minute() <= 59 && MsInMinute() <= 59999;
    }
    bool Validate() {
        if (IsValid()) return true;
        Clear();
        return false;
    }

    // --- Packed forms -----------------------------------------------------
    std::int64_t Packed() const;
    // The eight bytes as a text of length 8; empty when there is no date.
    clsString PackedText() const;
    const unsigned char* Bytes() const { return bytes_; }

    // --- Calendar ---------------------------------------------------------
    bool IsLeapYear() const { return IsLeapYear(Year()); }
    int DaysInMonth() const { return DaysInMonth(Year(), Month()); }
    int DayOfYear() const;
    // 0 for the empty value.
    int DayNumber() const;
    double ToDouble() const;
    int DaysSince(const clsDateTime& other) const { return DayNumber() - other.DayNumber(); }

    static bool IsLeapYear(int year);
    // 0 for a month outside 1..12.
    static int DaysInMonth(int year, int month);
    static int YearDayNumber(int year);

    // --- Text -------------------------------------------------------------
    clsString DateText(bool twoDigitYear = false) const;
    clsString TimeText() const;
    clsString Text() const;
    clsString IsoText(bool compact = false) const;
    clsString CompactText() const;

    // --- Comparison: the eight bytes, unsigned --------------------------------
    friend bool operator==(const clsDateTime& a, const clsDateTime& b);
    friend std::strong_ordering operator<=>(const clsDateTime& a, const clsDateTime& b);

private:
    unsigned char bytes_[8] = {};
};

static_assert(sizeof(clsDateTime) == 8);

} // namespace quilbase
