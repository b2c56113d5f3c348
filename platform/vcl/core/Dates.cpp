/*
 * Turns day numbers into calendar fields and text, and back. Decoding goes through ToStamp, which
 * splits a value into a whole day and its milliseconds, and CivilFromDays turns the day into year,
 * month and day; encoding checks the fields first and then uses DaysFromCivil. Formatting walks
 * the format one run of equal letters at a time and calls itself for formats that stand for other
 * formats. Reading tries a date with an optional time, then a time alone, over a small scanner.
 * FormatSettings is read afresh on each call, so a change to it takes effect at once.
 */
#include "platform/vcl/core/Dates.h"

#include "platform/vcl/core/Sysutils.h"

#include <cmath>
#include <ctime>

namespace {

// Days from 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's algorithm).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // January and February count as the last months of the year before. The leap day then ends the
    // year, and the day-of-year formula needs no leap case.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted first to round down: y = -1
    // gives era -1 and year 399 of that era, not era 0.
    std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Months count from March as 0, and (153 * month + 2) / 5 gives the days before each: April is
    // month 1, 155 / 5 = 31.
    unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years have 146097 days, and 719468 days lie between 1 March of year 0 and 1970-01-01.
    // For 1970-01-01 the era is 4 and doe is 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Undoes DaysFromCivil step by step: era, day of era, year of era, day of a year that starts in
// March, then month and day.
void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing by 365. On the last day of an era, 146096 - 100 + 4
    // - 1 = 145999, which gives year 399; without the corrections it would give 400.
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Inverse of the 153 formula: day 30 gives 152 / 153 = 0, March, and day 31 gives 157 / 153 =
    // 1, April.
    unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February were counted with the year before, so they get their calendar year back
    // here.
    y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
}

// 30/12/1899 is day 0 of a TDateTime; 1970-01-01 is day 25569.
constexpr std::int64_t kUnixDay = 25569;

// days may be negative, while msecs counts forward from midnight on either side of day 0.
struct Stamp {
    std::int64_t days; // since 30/12/1899
    int msecs;         // within the day
};

// The whole part is the day and the fraction's size is the time, whatever the sign: -1.25 is day
// -1 at 06:00, not six hours before day -1.
Stamp ToStamp(TDateTime value) {
    double whole = std::trunc(value);
    std::int64_t days = static_cast<std::int64_t>(whole);
    std::int64_t ms = std::llround(std::fabs(value - whole) * MSecsPerDay);
    // Rounding can fill up the day: 0.9999999999 rounds to 86400000 ms, which must become day 1 at
    // 0 ms, or the hour would decode as 24.
    if (ms >= 86400000) {
        ms -= 86400000;
        days += value < 0 ? -1 : 1;
    }
    return {days, static_cast<int>(ms)};
}

// width is a minimum, so longer numbers are not cut: Pad(7, 3) is "007" and Pad(2024, 2) is
// "2024".
AnsiString Pad(int value, int width) {
    AnsiString s(value);
    while (s.Length() < width)
        s.Insert("0", 1);
    return s;
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// Only s is folded, so word must be given in lower case. at must not exceed s.size(), because the
// subtraction is unsigned.
bool StartsWithNoCase(std::string_view s, std::size_t at, std::string_view word) {
    if (s.size() - at < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (Lower(s[at + i]) != word[i]) return false;
    return true;
}

void AppendFormatted(AnsiString& out, std::string_view f, TDateTime value, int depth);

// The hour in 12-hour form when the format has an am/pm marker anywhere.
bool HasHalfDayMarker(std::string_view f) {
    // In "h:nn am/pm" the hour is written before the marker is reached, so the whole format has to
    // be searched beforehand.
    for (std::size_t i = 0; i < f.size(); ++i)
        if (StartsWithNoCase(f, i, "am/pm") || StartsWithNoCase(f, i, "a/p") ||
            StartsWithNoCase(f, i, "ampm"))
            return true;
    return false;
}

void AppendFormatted(AnsiString& out, std::string_view f, TDateTime value, int depth) {
    // The caller's format runs at depth 0. A "c" in it runs ShortDateFormat at depth 1, a "ddddd"
    // in that runs at depth 2, and anything nested deeper adds no text.
    if (depth > 2) return; // formats that name each other cannot loop
    const TFormatSettings& fs = FormatSettings;
    // The value is rounded once for all fields, so date and time agree when rounding carries into
    // the next day.
    Stamp st = ToStamp(value);
    int y = 0, mo = 0, d = 0;
    CivilFromDays(st.days - kUnixDay, y, mo, d);
    int h = st.msecs / 3600000, mi = st.msecs / 60000 % 60, s = st.msecs / 1000 % 60,
        ms = st.msecs % 1000;
    // Decided for this format alone: a nested time format looks for its own marker.
    bool halfDay = HasHalfDayMarker(f);
    bool afterHour = false;
    std::size_t i = 0;
    while (i < f.size()) {
        char c = Lower(f[i]);
        // Letters are compared folded, so "Dd" is one run of two. A case that uses fewer letters
        // lowers run, and the rest are read again as a new run: "hhh" acts as "hh" followed by
        // "h".
        std::size_t run = 1;
        while (i + run < f.size() && Lower(f[i + run]) == c)
            ++run;
        bool wasHour = false;
        switch (c) {
        case '\'':
        case '"': {
            // Only the same quote character closes the literal, so the other kind can stand inside
            // it. Without a closing quote the rest of the format is literal. The continue skips
            // the afterHour update below, so in "h'h'm" the m still means minutes.
            std::size_t close = f.find(f[i], i + 1);
            if (close == std::string_view::npos) close = f.size();
            out += AnsiString(f.substr(i + 1, close - i - 1));
            i = close + 1;
            continue;
        }
        case 'c':
            AppendFormatted(out, fs.ShortDateFormat.View(), value, depth + 1);
            // Tests the rounded milliseconds, so a value that rounds to midnight shows its date
            // only.
            if (st.msecs != 0) {
                out += ' ';
                AppendFormatted(out, fs.LongTimeFormat.View(), value, depth + 1);
            }
            run = 1;
            break;
        case 'd':
            if (run >= 6) run = 6;
            if (run == 1)
                out += AnsiString(d);
            else if (run == 2)
                out += Pad(d, 2);
            else if (run == 3)
                out += fs.ShortDayNames[DayOfWeek(value) - 1];
            else if (run == 4)
                out += fs.LongDayNames[DayOfWeek(value) - 1];
            else
                AppendFormatted(out, (run == 5 ? fs.ShortDateFormat : fs.LongDateFormat).View(),
                                value, depth + 1);
            break;
        case 'm':
            if (run > 4) run = 4;
            // Only one or two letters can mean minutes; "mmm" after an hour is still a month name.
            if (afterHour && run <= 2)
                out += run == 1 ? AnsiString(mi) : Pad(mi, 2);
            else if (run == 1)
                out += AnsiString(mo);
            else if (run == 2)
                out += Pad(mo, 2);
            else if (run == 3)
                out += fs.ShortMonthNames[mo - 1];
            else
                out += fs.LongMonthNames[mo - 1];
            break;
        case 'y':
            // The whole run is consumed, so one y acts as two and three act as four: 2005 gives
            // "05" or "2005".
            out += run <= 2 ? Pad(y % 100, 2) : Pad(y, 4);
            break;
        case 'h': {
            if (run > 2) run = 2;
            // Hours 0 and 12 both show as 12, and 13 shows as 1.
            int hour = halfDay ? (h % 12 == 0 ? 12 : h % 12) : h;
            out += run == 1 ? AnsiString(hour) : Pad(hour, 2);
            wasHour = true;
            break;
        }
        case 'n':
            if (run > 2) run = 2;
            out += run == 1 ? AnsiString(mi) : Pad(mi, 2);
            break;
        case 's':
            if (run > 2) run = 2;
            out += run == 1 ? AnsiString(s) : Pad(s, 2);
            break;
        case 'z':
            run = run >= 3 ? 3 : 1;
            out += run == 1 ? AnsiString(ms) : Pad(ms, 3);
            break;
        case 't':
            run = run >= 2 ? 2 : 1;
            AppendFormatted(out, (run == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat).View(), value,
                            depth + 1);
            break;
        // run counted only the leading a, so each marker sets its own length to be skipped whole.
        // The text written does not follow the case used in the format, and an a that starts no
        // marker is copied.
        case 'a':
            if (StartsWithNoCase(f, i, "am/pm")) {
                out += h < 12 ? "am" : "pm";
                run = 5;
            } else if (StartsWithNoCase(f, i, "a/p")) {
                out += h < 12 ? "a" : "p";
                run = 3;
            } else if (StartsWithNoCase(f, i, "ampm")) {
                out += h < 12 ? "AM" : "PM";
                run = 4;
            } else {
                out += f[i];
                run = 1;
            }
            break;
        case '/':
            out += fs.DateSeparator;
            run = 1;
            break;
        case ':':
            out += fs.TimeSeparator;
            run = 1;
            break;
        default:
            out += f[i];
            run = 1;
            break;
        }
        // "m" right after an hour (blanks and separators between allowed) means minutes.
        if (wasHour)
            afterHour = true;
        else if (c != ' ' && c != ':' && c != '.' && c != '/')
            afterHour = false;
        // Every case leaves run at 1 or more, which is what makes the loop end.
        i += run;
    }
}

} // namespace

TDateTime Now() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    TDateTime date = 0, time = 0;
    TryEncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, date);
    // The system may report second 60 for a leap second. TryEncodeTime would refuse it and leave
    // time at 0, turning the result into midnight.
    TryEncodeTime(local.tm_hour, local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec,
                  static_cast<int>(ts.tv_nsec / 1000000), time);
    return date + time;
}

TDateTime Date() {
    // Date and Time each read the clock anew, so a pair of calls around midnight can belong to
    // different days; take both parts from one Now() instead.
    return std::trunc(Now());
}

TDateTime Time() {
    TDateTime now = Now();
    return now - std::trunc(now);
}

bool IsLeapYear(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

bool TryEncodeDate(int year, int month, int day, TDateTime& date) {
    // DaysInMonth answers 0 for a bad month, so no day passes the test and the month needs no
    // check of its own.
    if (year < 1 || year > 9999 || day < 1 || day > DaysInMonth(year, month)) return false;
    date = static_cast<double>(
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + kUnixDay);
    return true;
}

bool TryEncodeTime(int hour, int minute, int second, int millisecond, TDateTime& time) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        millisecond < 0 || millisecond > 999)
        return false;
    // The largest time is 86399999 / 86400000, below 1, so adding a time to a date does not reach
    // the next day. Noon is exactly 0.5.
    time = (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + millisecond) / MSecsPerDay;
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime date = 0;
    if (!TryEncodeDate(year, month, day, date))
        throw EConvertError("Invalid argument to date encode");
    return date;
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
    TDateTime time = 0;
    if (!TryEncodeTime(hour, minute, second, millisecond, time))
        throw EConvertError("Invalid argument to time encode");
    return time;
}

// Uses the rounded day, so a time within half a millisecond of midnight decodes as the following
// date, in step with DecodeTime.
void DecodeDate(TDateTime date, int& year, int& month, int& day) {
    CivilFromDays(ToStamp(date).days - kUnixDay, year, month, day);
}

void DecodeTime(TDateTime time, int& hour, int& minute, int& second, int& millisecond) {
    int ms = ToStamp(time).msecs;
    hour = ms / 3600000;
    minute = ms / 60000 % 60;
    second = ms / 1000 % 60;
    millisecond = ms % 1000;
}

int DayOfWeek(TDateTime date) {
    // 30/12/1899 was a Saturday (7).
    std::int64_t r = (ToStamp(date).days + 6) % 7;
    // The remainder takes the sign of the dividend: day -7 gives -1, which becomes 6 and then 7, a
    // Saturday like day 0.
    if (r < 0) r += 7;
    return static_cast<int>(r) + 1;
}

AnsiString FormatDateTime(const AnsiString& format, TDateTime value) {
    AnsiString out;
    AppendFormatted(out, format.IsEmpty() ? std::string_view("c") : format.View(), value, 0);
    return out;
}

AnsiString DateToStr(TDateTime date) {
    return FormatDateTime(FormatSettings.ShortDateFormat, date);
}
AnsiString TimeToStr(TDateTime time) {
    return FormatDateTime(FormatSettings.LongTimeFormat, time);
}
AnsiString DateTimeToStr(TDateTime value) {
    return FormatDateTime("c", value);
}

namespace {

// Reads text left to right for the date and time readers.
class TDateScanner {
public:
    // Keeps a view and no copy, so the text must outlive the scanner.
    explicit TDateScanner(std::string_view text) : s_(text) {}

    bool AtEnd() {
        SkipBlanks();
        return at_ == s_.size();
    }
    void SkipBlanks() {
        while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t'))
            ++at_;
    }
    // Up to maxDigits decimal digits after blanks; digits counts them.
    bool Number(int& value, int& digits, int maxDigits = 4) {
        SkipBlanks();
        value = 0;
        digits = 0;
        // The digit limit also keeps value well inside an int. value and digits are overwritten
        // even when the read fails.
        while (at_ < s_.size() && s_[at_] >= '0' && s_[at_] <= '9' && digits < maxDigits) {
            value = value * 10 + (s_[at_++] - '0');
            ++digits;
        }
        // A digit left over means the number was too long: "12345" with a limit of 4 fails instead
        // of being split in two.
        return digits > 0 && !(at_ < s_.size() && s_[at_] >= '0' && s_[at_] <= '9');
    }
    // Blanks stay consumed when c does not follow, so callers with an optional separator take a
    // Mark and Reset to it.
    bool Char(char c) {
        SkipBlanks();
        if (at_ < s_.size() && s_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    std::size_t Mark() const { return at_; }
    void Reset(std::size_t mark) { at_ = mark; }

private:
    std::string_view s_;
    std::size_t at_ = 0;
};

// The year a one- or two-digit year stands for: within 50 years before and 49
// after this year, as the VCL's century window of 50 places it.
int WindowedYear(int year) {
    int thisYear = 0, month = 0, day = 0;
    DecodeDate(Date(), thisYear, month, day);
    int pivot = thisYear - 50;
    // In 2024 the pivot is 1974 and its century 1900: 74 stays 1974, while 73 gives 1973, below
    // the pivot, and becomes 2073.
    int y = year + pivot / 100 * 100;
    if (y < pivot) y += 100;
    return y;
}

bool ScanDate(TDateScanner& in, TDateTime& date) {
    // The order of day, month and year: the first of them in ShortDateFormat.
    char first = 'd';
    for (char c : FormatSettings.ShortDateFormat.View()) {
        char l = Lower(c);
        if (l == 'd' || l == 'm' || l == 'y') {
            first = l;
            break;
        }
    }
    const char sep = FormatSettings.DateSeparator;
    int n[3] = {0, 0, 0}, digits[3] = {0, 0, 0};
    if (!in.Number(n[0], digits[0]) || !in.Char(sep) || !in.Number(n[1], digits[1])) return false;
    int count = 2;
    std::size_t mark = in.Mark();
    if (in.Char(sep)) {
        // Once a second separator is there a third number must follow, so a date ending in a
        // separator is refused.
        if (!in.Number(n[2], digits[2])) return false;
        count = 3;
    } else {
        in.Reset(mark);
    }
    int y = 0, m = 0, d = 0, yearDigits = 0, thisMonth = 0, thisDay = 0;
    if (count == 2) {
        // No year: this year, the other two in their order.
        DecodeDate(Date(), y, thisMonth, thisDay);
        // Marks the year as complete, so the century window below leaves it alone.
        yearDigits = 4;
        if (first == 'm') {
            m = n[0];
            d = n[1];
        } else {
            d = n[0];
            m = n[1];
        }
    } else if (first == 'y') {
        y = n[0];
        yearDigits = digits[0];
        m = n[1];
        d = n[2];
    } else {
        y = n[2];
        yearDigits = digits[2];
        d = first == 'm' ? n[1] : n[0];
        m = first == 'm' ? n[0] : n[1];
    }
    // The digits typed decide, not the value: "24" is placed in the window, while "0024" stays
    // year 24.
    if (yearDigits <= 2) y = WindowedYear(y);
    return TryEncodeDate(y, m, d, date);
}

bool ScanTime(TDateScanner& in, TDateTime& time) {
    const char sep = FormatSettings.TimeSeparator;
    int h = 0, mi = 0, s = 0, ms = 0, digits = 0;
    if (!in.Number(h, digits, 2) || !in.Char(sep) || !in.Number(mi, digits, 2)) return false;
    std::size_t mark = in.Mark();
    if (in.Char(sep)) {
        if (!in.Number(s, digits, 2)) return false;
        mark = in.Mark();
        if (in.Char('.')) {
            // The digits count milliseconds and are no decimal fraction: "10:20:30.5" means 5 ms.
            // They are accepted only after seconds.
            if (!in.Number(ms, digits, 3)) return false;
        } else {
            in.Reset(mark);
        }
    } else {
        in.Reset(mark);
    }
    return TryEncodeTime(h, mi, s, ms, time);
}

} // namespace

bool TryStrToDateTime(const AnsiString& text, TDateTime& value) {
    TDateScanner in(text.View());
    TDateTime date = 0, time = 0;
    if (ScanDate(in, date)) {
        // Once a date was read, the rest must be a time or blank; the text is not tried again as a
        // time alone. Day -1 with 06:00 gives -1.25, which ToStamp reads back as the same day and
        // hour.
        if (!in.AtEnd() && !(ScanTime(in, time) && in.AtEnd())) return false;
        // Before 30/12/1899 the day counts down and the time still counts up.
        value = date < 0 ? date - time : date + time;
        return true;
    }
    // The first scanner has moved by now, so the time-only attempt starts again from the beginning
    // of the text.
    TDateScanner again(text.View());
    if (!ScanTime(again, time) || !again.AtEnd()) return false;
    value = time;
    return true;
}

TDateTime StrToDateTime(const AnsiString& text) {
    TDateTime value = 0;
    if (!TryStrToDateTime(text, value))
        throw EConvertError("'" + text + "' is not a valid date and time");
    return value;
}
