#include "QuilBase/Clsdatetime.h"

#include "QuilBase/Baseutils.h"
#include "QuilBase/Clscriticalsection.h"
#include "QuilBase/Clscurrency.h"
#include "QuilBase/Clsmutex.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace quilbase {

namespace {

constexpr int kDaysInMonth[2][12] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};
constexpr int kDaysBeforeMonth[2][12] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};

// Anchors of the day count.
constexpr int kFirstDay1580 = 577014;
constexpr int kFirstDay1582 = 577745;
constexpr int kFirstDay1583 = 578100;
constexpr int kMsPerDay = 24 * 60 * 60000;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Gregorian leap years in 1..n.
std::int64_t GregorianLeapsUpTo(std::int64_t n) {
    return n / 4 - n / 100 + n / 400;
}

// Writes value in decimal, zero-padded to width digits; answers the end.
char* PutNumber(char* out, unsigned value, int width) {
    char digits[12];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n < width)
        digits[n++] = '0';
    while (n > 0)
        *out++ = digits[--n];
    return out;
}

} // namespace

clsDateTime::clsDateTime(const clsCurrency& amount) {
    SetDouble(static_cast<double>(amount.AsDouble()));
}

// --- Fields -------------------------------------------------------------------

void clsDateTime::SetYear(int year) {
    bytes_[0] = static_cast<unsigned char>(year >> 8);
    bytes_[1] = static_cast<unsigned char>(year);
}
void clsDateTime::SetMonth(int month) {
    bytes_[2] = static_cast<unsigned char>(month);
}
void clsDateTime::SetDay(int day) {
    bytes_[3] = static_cast<unsigned char>(day);
}
void clsDateTime::SetHour(int hour) {
    bytes_[4] = static_cast<unsigned char>(hour);
}
void clsDateTime::SetMinute(int minute) {
    bytes_[5] = static_cast<unsigned char>(minute);
}
void clsDateTime::SetMsInMinute(int ms) {
    bytes_[6] = static_cast<unsigned char>(ms >> 8);
    bytes_[7] = static_cast<unsigned char>(ms);
}

clsDateTime& clsDateTime::Clear() {
    std::memset(bytes_, 0, sizeof bytes_);
    return *this;
}

// --- Setting the whole value ----------------------------------------------------

bool clsDateTime::Set(int year, int month, int day, int hour, int minute, int msInMinute) {
    // Checked at full width: a year of 67556 must not pass as 2020 once cut to
    // 16 bits, nor a month of 261 as May.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        msInMinute < 0 || msInMinute > 59999) {
        Clear();
        return false;
    }
    SetYear(year);
    SetMonth(month);
    SetDay(day);
    SetHour(hour);
    SetMinute(minute);
    SetMsInMinute(msInMinute);
    return true;
}

bool clsDateTime::SetPacked64(std::int64_t packed) {
    const auto bits = static_cast<std::uint64_t>(packed);
    for (int i = 0; i < 8; ++i)
        bytes_[i] = static_cast<unsigned char>(bits >> (8 * i));
    return Validate();
}

bool clsDateTime::SetPackedText(const clsString& text) {
    Clear();
    const int n = text.Length() < 8 ? text.Length() : 8;
    if (n > 0) std::memcpy(bytes_, text.c_str(), static_cast<std::size_t>(n));
    return Validate();
}

bool clsDateTime::SetYYYYMMDD(int n) {
    return Set(n / 10000, (n % 10000) / 100, n % 100, 0, 0, 0);
}

bool clsDateTime::SetYYMMDD(int n) {
    // Kept as the system reads two-digit years here: 54..99 are 1954..1999,
    // 00..53 are 2000..2053. Computed wide so no n can overflow.
    const std::int64_t full = std::int64_t{n} + (n / 10000 > 53 ? 19000000 : 20000000);
    if (full > INT_MAX) {
        Clear();
        return false;
    }
    return SetYYYYMMDD(static_cast<int>(full));
}

bool clsDateTime::SetDayNumber(int n) {
    Clear();
    if (n == kFirstDay1580) return Set(1580, 1, 1);
    if (n == kFirstDay1582) return Set(1582, 1, 1);
    if (n == kFirstDay1583) return Set(1583, 1, 1);
    // Outside years 1..9999 there is no date; checking first also bounds the
    // search below.
    if (n < YearDayNumber(1) || n >= YearDayNumber(10000)) return false;
    int year = 0;
    int base = 0;
    do {
        int step = (n - base) / 366;
        if (step < 1) step = 1;
        year += step;
        base = YearDayNumber(year);
    } while (n - base >= (IsLeapYear(year) ? 366 : 365));
    const int r = n - base;
    const int* before = kDaysBeforeMonth[IsLeapYear(year) ? 1 : 0];
    const int month = FindInSortedInts(r, before, 0, 11);
    if (month < 0) return false;
    return Set(year, month + 1, r - before[month] + 1, 0, 0, 0);
}

bool clsDateTime::SetDouble(double days) {
    Clear();
    // NaN fails both tests; so does anything beyond the range of a day number.
    if (!(days > static_cast<double>(INT_MIN) - 1.0 && days < static_cast<double>(INT_MAX) + 1.0))
        return false;
    const double whole = std::trunc(days);
    if (!SetDayNumber(static_cast<int>(whole))) return false;
    double f = (days - whole) * 24.0;
    const int hour = static_cast<int>(f);
    f = (f - hour) * 60.0;
    const int minute = static_cast<int>(f);
    const int ms = static_cast<int>((f - minute) * 60000.0);
    SetHour(hour);
    SetMinute(minute);
    SetMsInMinute(ms);
    return Validate();
}

bool clsDateTime::SetFromTm(const std::tm* tm) {
    Clear();
    if (!tm) return false;
    // Fields far out of range would overflow the arithmetic below.
    if (tm->tm_year < -1900 || tm->tm_year > 9999 || tm->tm_sec < 0 || tm->tm_sec > 60)
        return false;
    return Set(tm->tm_year + 1900, tm->tm_mon + 1, tm->tm_mday, tm->tm_hour, tm->tm_min,
               tm->tm_sec * 1000);
}

bool clsDateTime::SetFromTime(std::time_t t) {
    // The reentrant conversion: no shared buffer, so no lock is needed here.
    std::tm local{};
    return SetFromTm(localtime_r(&t, &local));
}

namespace {

// The process-wide local-time lock, made on first use; a function-local static
// is created once even when two threads ask for it together.
clsMutex& LocalTimeLock() {
    static clsMutex lock;
    return lock;
}

} // namespace

clsDateTime& clsDateTime::SetNow() {
    clsMutex& lock = LocalTimeLock();
    const std::time_t now = std::time(nullptr);
    const clsCriticalSection guard(lock);
    if (!guard.Locked()) return *this;
    std::tm local{};
    SetFromTm(localtime_r(&now, &local));
    return *this;
}

// --- Packed forms ----------------------------------------------------------------

std::int64_t clsDateTime::Packed() const {
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | bytes_[i];
    return static_cast<std::int64_t>(bits);
}

clsString clsDateTime::PackedText() const {
    clsString text;
    if (!HasNoDate()) text.SetBytes(bytes_, 8);
    return text;
}

// --- Calendar ----------------------------------------------------------------------

bool clsDateTime::IsLeapYear(int year) {
    if (year == 0) return false;
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int clsDateTime::DaysInMonth(int year, int month) {
    if (month < 1 || month > 12) return 0;
    return kDaysInMonth[IsLeapYear(year) ? 1 : 0][month - 1];
}

int clsDateTime::YearDayNumber(int year) {
    std::int64_t days;
    if (year >= 1583) {
        // Gregorian years from 1583 on.
        const std::int64_t years = std::int64_t{year} - 1583;
        days =
            kFirstDay1583 + 365 * years + GregorianLeapsUpTo(year - 1) - GregorianLeapsUpTo(1582);
    } else if (year == 1582) {
        days = kFirstDay1582;
    } else {
        // Julian years before the reform: every fourth year has 366 days.
        const std::int64_t years = 1581 - std::int64_t{year} + 1;
        const std::int64_t leaps = FloorDiv(1581, 4) - FloorDiv(std::int64_t{year} - 1, 4);
        days = kFirstDay1582 - 365 * years - leaps;
    }
    if (days > INT_MAX) return INT_MAX;
    if (days < INT_MIN) return INT_MIN;
    return static_cast<int>(days);
}

int clsDateTime::DayOfYear() const {
    const int month = Month();
    if (month < 1 || month > 12) return Day() - 1;
    return Day() - 1 + kDaysBeforeMonth[IsLeapYear() ? 1 : 0][month - 1];
}

int clsDateTime::DayNumber() const {
    if (HasNoDate()) return 0;
    return YearDayNumber(Year()) + DayOfYear();
}

double clsDateTime::ToDouble() const {
    const int ms = (Hour() * 60 + Minute()) * 60000 + MsInMinute();
    return DayNumber() + static_cast<double>(ms) / kMsPerDay;
}

// --- Text ----------------------------------------------------------------------------

clsString clsDateTime::DateText(bool twoDigitYear) const {
    clsString text;
    if (HasNoDate()) return text;
    char buffer[16];
    char* p = PutNumber(buffer, static_cast<unsigned>(Day()), 2);
    *p++ = '/';
    p = PutNumber(p, static_cast<unsigned>(Month()), 2);
    *p++ = '/';
    if (twoDigitYear)
        p = PutNumber(p, static_cast<unsigned>(Year() % 100), 2);
    else
        p = PutNumber(p, static_cast<unsigned>(Year()), 4);
    text.Assign(buffer, static_cast<int>(p - buffer));
    return text;
}

clsString clsDateTime::TimeText() const {
    clsString text;
    if (HasNoDate()) return text;
    char buffer[16];
    char* p = PutNumber(buffer, static_cast<unsigned>(Hour()), 2);
    *p++ = ':';
    p = PutNumber(p, static_cast<unsigned>(Minute()), 2);
    *p++ = ':';
    p = PutNumber(p, static_cast<unsigned>(Second()), 2);
    const int ms = MsInMinute() % 1000;
    if (ms != 0) {
        *p++ = '.';
        p = PutNumber(p, static_cast<unsigned>(ms), 3);
    }
    text.Assign(buffer, static_cast<int>(p - buffer));
    return text;
}

clsString clsDateTime::Text() const {
    clsString text = DateText(false);
    if (!text.IsEmpty() && !HasNoTime()) {
        text += ' ';
        text += TimeText();
    }
    return text;
}

clsString clsDateTime::IsoText(bool compact) const {
    char buffer[16];
    char* p = PutNumber(buffer, static_cast<unsigned>(Year()), 4);
    *p++ = '-';
    p = PutNumber(p, static_cast<unsigned>(Month()), 2);
    *p++ = '-';
    p = PutNumber(p, static_cast<unsigned>(Day()), 2);
    clsString text(std::string_view(buffer, static_cast<std::size_t>(p - buffer)));
    // A dated value always carries its time, midnight included.
    if (!HasNoDate()) {
        text += ' ';
        text += TimeText();
    }
    if (compact) text.KeepAlnum();
    return text;
}

clsString clsDateTime::CompactText() const {
    clsString text;
    if (HasNoDate()) return text;
    char buffer[24];
    char* p = PutNumber(buffer, static_cast<unsigned>(Year()), 4);
    p = PutNumber(p, static_cast<unsigned>(Month()), 2);
    p = PutNumber(p, static_cast<unsigned>(Day()), 2);
    p = PutNumber(p, static_cast<unsigned>(Hour()), 2);
    p = PutNumber(p, static_cast<unsigned>(Minute()), 2);
    p = PutNumber(p, static_cast<unsigned>(Second()), 2);
    text.Assign(buffer, static_cast<int>(p - buffer));
    return text;
}

// --- Reading text ----------------------------------------------------------------------

namespace {

// The Italian month names, read only; the first three letters of each are its
// abbreviation ("Gen", "Feb", ...).
constexpr const char* kMonthNames[12] = {"Gennaio",   "Febbraio", "Marzo",    "Aprile",
                                         "Maggio",    "Giugno",   "Luglio",   "Agosto",
                                         "Settembre", "Ottobre",  "Novembre", "Dicembre"};
constexpr const char* kMonthAbbreviations[12] = {"Gen", "Feb", "Mar", "Apr", "Mag", "Giu",
                                                 "Lug", "Ago", "Set", "Ott", "Nov", "Dic"};

// 1..12, or 13 when the word names no month.
int MonthFromWord(const clsString& word) {
    for (int m = 0; m < 12; ++m) {
        if (CompareTextNoCase(word.c_str(), kMonthNames[m], -1) == 0) return m + 1;
        if (word.Length() >= 3 && CompareTextNoCase(word.c_str(), kMonthAbbreviations[m], 3) == 0)
            return m + 1;
    }
    return 13;
}

// The next piece up to the separator, read as a decimal integer from its start.
int NextNumber(const clsString& text, char separator, int& pos) {
    return Atol32(GetToken(text, separator, pos).c_str());
}

} // namespace

bool clsDateTime::Parse(const clsString& text) {
    Clear();
    const int length = text.Length();
    if (length == 0) return false;
    const char* p = text.c_str();
    if (length > 7 && p[4] == '-' && p[7] == '-') return ParseISO(text);

    int blanks = 0;
    for (int i = 0; i < length; ++i)
        if (p[i] == ' ') ++blanks;
    if (blanks == 2) {
        // Day, month word, year: "17 maggio 2020", "17 Mag 20". When the middle
        // piece names no month the numeric form below still gets its turn, so
        // "17/05/2020 10:30:45 250" is read; "17 Foo 2020" is no date either way.
        int pos = 0;
        const std::int64_t day = NextNumber(text, ' ', pos);
        const int month = MonthFromWord(GetToken(text, ' ', pos));
        if (month <= 12) {
            const std::int64_t year = NextNumber(text, ' ', pos);
            const std::int64_t n = year * 10000 + month * 100 + day;
            if (n < INT_MIN || n > INT_MAX) return false;
            return n > 999999 ? SetYYYYMMDD(static_cast<int>(n)) : SetYYMMDD(static_cast<int>(n));
        }
    }

    clsString work(text);
    char* w = work.Buffer();
    for (int i = 0; i < length; ++i)
        if (w[i] == '-') w[i] = '/';
    // A first "." within the first three characters, with the next one (if
    // any) less than four characters after it, separates day and month:
    // 1.5.2020 and 01.05.2020 are dates.
    const int firstDot = work.Find('.');
    if (firstDot >= 0 && firstDot <= 2) {
        const int nextDot = work.Find('.', firstDot + 1);
        if (nextDot < 0 || nextDot - firstDot < 4) {
            w[firstDot] = '/';
            if (nextDot >= 0) w[nextDot] = '/';
        }
    }
    // Any other "." separates hours and minutes: 10.30.
    for (int i = 0; i < length; ++i)
        if (w[i] == '.') w[i] = ':';
    // ddmmyyyy and ddmmyy.
    if ((length == 8 || length == 6) && work.Find('/') < 0) {
        work.InsertChar(4, '/');
        work.InsertChar(2, '/');
    }

    int pos = 0;
    const int day = NextNumber(work, '/', pos);
    // A number alone (or followed only by a final "/") is a day number.
    if (pos < 0) return SetDayNumber(day);
    const int month = NextNumber(work, '/', pos);
    std::int64_t year = NextNumber(work, ' ', pos);
    // Kept as the system reads two-digit years here: below 40 is 20xx, 40..99 is 19xx.
    if (year < 40)
        year += 2000;
    else if (year <= 99)
        year += 1900;
    const int hour = NextNumber(work, ':', pos);
    const int minute = NextNumber(work, ':', pos);
    const std::int64_t seconds = NextNumber(work, ' ', pos);
    const std::int64_t ms = NextNumber(work, ' ', pos);
    const std::int64_t msInMinute = seconds * 1000 + ms;
    if (msInMinute < INT_MIN || msInMinute > INT_MAX) return false;
    // year fits: at most INT_MAX, and only values below 40 were raised.
    return Set(static_cast<int>(year), month, day, hour, minute, static_cast<int>(msInMinute));
}

bool clsDateTime::ParseISO(const clsString& text) {
    int pos = 0;
    const int year = NextNumber(text, '-', pos);
    const int month = NextNumber(text, '-', pos);
    const int day = NextNumber(text, 'T', pos);
    const int hour = NextNumber(text, ':', pos);
    const int minute = NextNumber(text, ':', pos);
    const std::int64_t seconds = NextNumber(text, ':', pos);
    if (seconds < 0 || seconds > 59) {
        Clear();
        return false;
    }
    return Set(year, month, day, hour, minute, static_cast<int>(seconds * 1000));
}

// --- Comparison ------------------------------------------------------------------------

bool operator==(const clsDateTime& a, const clsDateTime& b) {
    return std::memcmp(a.bytes_, b.bytes_, sizeof a.bytes_) == 0;
}

std::strong_ordering operator<=>(const clsDateTime& a, const clsDateTime& b) {
    // memcmp compares as unsigned bytes.
    const int c = std::memcmp(a.bytes_, b.bytes_, sizeof a.bytes_);
    return c < 0 ? std::strong_ordering::less
                 : (c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
}

// --- clsString members -------------------------------------------------------------------

clsString::clsString(const clsDateTime& value) : clsString(value.Text()) {}

clsDateTime clsString::ToDateTime() const {
    return clsDateTime(*this);
}

void clsString::GetValue(clsDateTime& target) const {
    target.Parse(*this);
}

// --- clsCurrency members ---------------------------------------------------------------

clsCurrency& clsCurrency::operator=(const clsDateTime& date) {
    return SetDouble(date.DayNumber());
}

} // namespace quilbase
