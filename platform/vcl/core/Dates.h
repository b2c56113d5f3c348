// Dates: TDateTime and the VCL's date routines.
//
// A TDateTime is a double: whole days since 30/12/1899 plus the fraction of the
// day. Invariants:
//   1. Decoding rounds to the nearest millisecond first, so 23:59:59.9996 is
//      the next day's midnight, as the VCL decodes it.
//   2. Encoding checks its fields (years 1..9999, real calendar days, 24-hour
//      times) and throws EConvertError otherwise; the Try forms answer false.
//   3. FormatDateTime and the readers use separators, names and the order of
//      day, month and year from FormatSettings only, never a locale.
#pragma once

#include "platform/vcl/core/Ansistring.h"

using TDateTime = double;

constexpr double MSecsPerDay = 86400000.0;

TDateTime Now();
TDateTime Date();
TDateTime Time();

bool IsLeapYear(int year);
// 1..31; 0 for a month outside 1..12.
int DaysInMonth(int year, int month);

bool TryEncodeDate(int year, int month, int day, TDateTime& date);
bool TryEncodeTime(int hour, int minute, int second, int millisecond, TDateTime& time);
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int millisecond);
void DecodeDate(TDateTime date, int& year, int& month, int& day);
void DecodeTime(TDateTime time, int& hour, int& minute, int& second, int& millisecond);
// 1 = Sunday .. 7 = Saturday.
int DayOfWeek(TDateTime date);

// The VCL format letters (case ignored): c, d dd ddd dddd ddddd dddddd, m mm
// mmm mmmm (minutes right after h or hh), yy yyyy, h hh, n nn, s ss, z zzz,
// t tt, am/pm a/p ampm, "/" and ":" (the separators of FormatSettings) and
// quoted literals in '...' or "...". An empty format is "c".
AnsiString FormatDateTime(const AnsiString& format, TDateTime value);
// ShortDateFormat; LongTimeFormat; both, the time left out at midnight.
AnsiString DateToStr(TDateTime date);
AnsiString TimeToStr(TDateTime time);
AnsiString DateTimeToStr(TDateTime value);

// Reads a date, a date and a time, or a time alone, the way the VCL reads
// them. A date is three numbers (or two: the year left out is this year) in
// the order ShortDateFormat gives (its first d, m or y decides), separated by
// DateSeparator; a year of one or two digits is the one within 50 years
// before and 49 after this year. A time is hours, TimeSeparator, minutes,
// optionally TimeSeparator and seconds, then "." and milliseconds. Blanks may
// surround the parts. False (value unchanged) for anything else and for
// fields that make no real date or time.
bool TryStrToDateTime(const AnsiString& text, TDateTime& value);
// The same; EConvertError naming the text when it is no date or time.
TDateTime StrToDateTime(const AnsiString& text);
