// Stringnumbers: the number text of clsString.
//
// Integers in any base and in the letter columns of a spreadsheet, doubles
// with either decimal separator, hexadecimal text of values and byte strings,
// booleans, and the readers through which the table engine's typed fields take
// a cell's text.
//
// Invariants:
//   1. Nothing here consults the C locale: digits are read by hand and written
//      through std::to_chars, so "." and "," mean what the caller says.
//   2. Readers never fail: they stop at the first byte they cannot use (or take
//      every byte as a digit, the ParseInt family) and answer what they have.
//      StrToScaled alone refuses: it answers whether the text was a plain
//      decimal number, so that its caller can read any other text otherwise.
//   3. Integer readers wrap: the 32-bit ones modulo 2^32 (Windows' long is 32
//      bits), the 64-bit ones modulo 2^64. The double reader instead carries
//      long digit strings in extended precision.
//   4. Writers never overrun: each works in a buffer sized for its largest text.
#include "QuilBase/Baseutils.h"
#include "QuilBase/Clsstring.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace quilbase {
namespace {

constexpr unsigned char kNoGroup = 255;
// Fraction digits beyond these add nothing a long double can hold.
constexpr int kMaxFractionDigits = 40;
// "1.1e1.1e1.1e..." reads each exponent as a number of its own; deeper chains
// than this are already infinite or 1, and must not exhaust the stack.
constexpr int kMaxExponentDepth = 16;
// Decimals that SetDouble prints at most: every double's fixed form ends
// within 1074 decimals.
constexpr int kMaxDecimals = 1100;
// Largest fixed form: sign, 309 integer digits, point, decimals.
constexpr int kFixedRoom = 1 + 309 + 1 + kMaxDecimals + 8;

const char kUpperDigits[] = "0123456789ABCDEF";
const char kLowerDigits[] = "0123456789abcdef";

// Digit value of a byte in bases up to 36, or -1.
int DigitValue(unsigned char c) {
    if (IsAsciiDigit(c)) return c - '0';
    if (IsAsciiLetter(c)) return FoldLower(c) - 'a' + 10;
    return -1;
}

// The base prefix of ParseUInt64: "0x" or "0b" at position 0, or at position 1
// behind one character that is not a digit (a sign). A text that is not empty
// is NUL-terminated, so each byte read here exists.
int DetectBase(const char* text, int* digitsAt) {
    auto prefixAt = [text](int i) {
        if (text[i] != '0') return 0;
        return text[i + 1] == 'x' ? 16 : text[i + 1] == 'b' ? 2 : 0;
    };
    int base = prefixAt(0);
    if (base != 0) {
        *digitsAt = 2;
        return base;
    }
    // A digit in front is part of the number: "10b1" is ten, not 0b1.
    if (!IsAsciiDigit(static_cast<unsigned char>(text[0]))) {
        base = prefixAt(1);
        if (base != 0) {
            *digitsAt = 3;
            return base;
        }
    }
    *digitsAt = 0;
    return 10;
}

// The digit scan of ParseUInt64: hands each digit to `add` and answers the
// byte that stopped it. The grouping character is skipped wherever it stands.
template <typename Add>
const char* ScanDigits(const char* p, int base, unsigned char group, Add&& add) {
    for (;; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == group && group != kNoGroup && c != 0) continue;
        // A decimal digit needs no look at letters.
        const int digit = static_cast<unsigned>(c - '0') < 10u ? c - '0' : DigitValue(c);
        if (digit < 0 || digit >= base) return p;
        add(digit);
    }
}

// The reader of the ParseInt family: every byte is a digit, '-' anywhere
// negates; computed in the unsigned type U so that it wraps.
template <typename U> U ParseEveryByte(const char* text, int length, int base, bool letters) {
    // A base below 1 is a caller's mistake; it reads as nothing.
    if (base < 1 || !text || length < 1) return 0;
    U value = 0;
    bool negative = false;
    for (int i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '-') {
            negative = true;
            continue;
        }
        const int digit = letters ? c - 'A' : c > '9' ? c - 55 : c - '0';
        value = value * static_cast<U>(base) + static_cast<U>(digit);
        // Letter columns are bijective: "A" = 0, "AA" = 26.
        if (letters && i < length - 1) value += 1;
    }
    return negative ? static_cast<U>(U{0} - value) : value;
}

double StrToDoubleAt(const char* text, bool commaDecimal, int depth) {
    if (!text) return 0;

    const unsigned char group = GuessGroup(text, commaDecimal);
    const char* p = text;
    const bool negative = *p == '-';
    if (negative) ++p;

    long double whole = 0;
    const char* stop = p;
    if (*p != 0) {
        int at = 0;
        const int base = DetectBase(p, &at);
        stop = ScanDigits(p + at, base, group, [&](int d) { whole = whole * base + d; });
    }

    long double fraction = 0;
    int decimals = 0;
    long double exponent = 0;
    if (*stop == '.' || *stop == ',') {
        const char* f = stop + 1;
        const char* end = f;
        if (*f != 0) {
            int at = 0;
            const int base = DetectBase(f, &at);
            int kept = 0;
            end = ScanDigits(f + at, base, kNoGroup, [&](int d) {
                if (kept < kMaxFractionDigits) {
                    fraction = fraction * base + d;
                    ++kept;
                }
            });
            decimals = at + kept;
        }
        // Only a number with a fraction part has an exponent.
        if ((*end == 'e' || *end == 'E') && depth < kMaxExponentDepth)
            exponent = StrToDoubleAt(end + 1, false, depth + 1);
    }

    long double value = whole;
    if (fraction != 0) {
        value += decimals <= 11 ? fraction / Baseutils::P10(decimals)
                                : fraction * std::pow(10.0L, static_cast<long double>(-decimals));
    }
    if (negative) value = -value;
    if (exponent != 0 && value != 0) value *= std::pow(10.0L, exponent);

    // From half a unit above the largest double on, the answer is an infinity,
    // never an undefined cast.
    const long double overflow = std::ldexp(1.0L, 1024) - std::ldexp(1.0L, 970);
    if (value >= overflow) return std::numeric_limits<double>::infinity();
    if (value <= -overflow) return -std::numeric_limits<double>::infinity();
    return static_cast<double>(value);
}

} // namespace

// --- Free readers -----------------------------------------------------------

unsigned char GuessGroup(const char* text, bool commaDecimal) {
    unsigned char group = commaDecimal ? '.' : ',';
    char first = 0;
    char last = 0;
    int lastAt = -1;
    int n = 0;
    for (; text[n] != 0; ++n) {
        if (text[n] == '.' || text[n] == ',') {
            if (first == 0) first = text[n];
            last = text[n];
            lastAt = n;
        }
    }
    if (first != 0) {
        if (first != last)
            group = static_cast<unsigned char>(first);
        else if ((n - lastAt - 1) % 3 != 0)
            group = static_cast<unsigned char>(last ^ 2);
    }
    return group;
}

std::uint64_t ParseUInt64(const char* text, const char** end, char groupChar) {
    if (!text || *text == 0) {
        if (end) *end = text;
        return 0;
    }
    int at = 0;
    const int base = DetectBase(text, &at);
    std::uint64_t value = 0;
    if (base == 10 && static_cast<unsigned char>(groupChar) == kNoGroup) {
        // The usual call: plain decimal digits, nothing to skip.
        const char* p = text + at;
        for (unsigned d; (d = static_cast<unsigned char>(*p) - unsigned{'0'}) < 10u; ++p)
            value = value * 10u + d;
        if (end) *end = p;
        return value;
    }
    const auto add = [&](int d) { value = value * static_cast<unsigned>(base) + d; };
    // The usual decimal text: the same scan with the base a constant.
    const char* stop =
        base == 10 ? ScanDigits(text + at, 10, static_cast<unsigned char>(groupChar),
                                [&](int d) { value = value * 10u + d; })
                   : ScanDigits(text + at, base, static_cast<unsigned char>(groupChar), add);
    if (end) *end = stop;
    return value;
}

// The separator guess, for the texts that hold "." or ",":
//   | both kinds            | the first one met groups, the other is the point |
//   | one kind, the count   | not a multiple of 3: it is the decimal point     |
//   |  of bytes after its   | a multiple of 3 (0 too): the default holds:      |
//   |  last one             |   "." groups when commaDecimal, "," otherwise    |
double StrToDouble(const char* text, bool commaDecimal) {
    return StrToDoubleAt(text, commaDecimal, 0);
}

bool StrToScaled(const char* text, bool commaDecimal, int decimals, std::int64_t& scaled) {
    if (!text || decimals < 0 || decimals > 18) return false;
    const unsigned char group = GuessGroup(text, commaDecimal);
    const char* p = text;
    const bool negative = *p == '-';
    if (negative) ++p;

    // The magnitude in 64 unsigned bits; past them it is only noted, as the
    // answer cannot fit anyway.
    std::uint64_t magnitude = 0;
    bool tooBig = false;
    const auto shift = [&](int digit) {
        const auto d = static_cast<std::uint64_t>(digit);
        if (magnitude > (std::numeric_limits<std::uint64_t>::max() - d) / 10)
            tooBig = true;
        else
            magnitude = magnitude * 10 + d;
    };
    int seen = 0;
    const char* stop = ScanDigits(p, 10, group, [&](int d) {
        ++seen;
        shift(d);
    });
    int kept = 0;
    bool roundUp = false;
    if (*stop == '.' || *stop == ',') {
        stop = ScanDigits(stop + 1, 10, kNoGroup, [&](int d) {
            ++seen;
            // The first digit past the kept ones decides the rounding, half
            // away from zero; the later ones cannot change it.
            if (kept < decimals)
                shift(d);
            else if (kept == decimals)
                roundUp = d >= 5;
            ++kept;
        });
    }
    for (; kept < decimals; ++kept)
        shift(0);
    if (roundUp) {
        if (magnitude == std::numeric_limits<std::uint64_t>::max())
            tooBig = true;
        else
            ++magnitude;
    }
    while (*stop == ' ')
        ++stop;
    if (*stop != 0 || seen == 0 || tooBig) return false;

    const std::uint64_t limit = std::uint64_t{1} << 63; // |INT64_MIN|
    if (magnitude > (negative ? limit : limit - 1)) return false;
    scaled = static_cast<std::int64_t>(negative ? 0 - magnitude : magnitude);
    return true;
}

int ParseInt(const char* text, int length, int base, bool letters) {
    return static_cast<std::int32_t>(ParseEveryByte<std::uint32_t>(text, length, base, letters));
}

std::int32_t ParseLong(const char* text, int length, int base, bool letters) {
    return static_cast<std::int32_t>(ParseEveryByte<std::uint32_t>(text, length, base, letters));
}

std::int64_t ParseInt64(const char* text, int length, int base, bool letters) {
    return static_cast<std::int64_t>(ParseEveryByte<std::uint64_t>(text, length, base, letters));
}

std::uint64_t ParseUInt64Text(const char* text, int length, int base, bool letters) {
    return ParseEveryByte<std::uint64_t>(text, length, base, letters);
}

std::int32_t Atol32(const char* text) {
    if (!text) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    std::uint32_t value = 0;
    for (; IsAsciiDigit(*p); ++p)
        value = value * 10u + static_cast<std::uint32_t>(*p - '0');
    return static_cast<std::int32_t>(negative ? 0u - value : value);
}

// --- Free writers -----------------------------------------------------------

clsString Decimal(int value) {
    clsString text;
    text.SetInt(value);
    return text;
}

clsString ColumnName(int column) {
    clsString name;
    name.SetInt64(static_cast<std::int64_t>(column) - 1, 26, 0, true);
    return name;
}

clsString CellName(int row, int column, int flags) {
    const clsString letters = ColumnName(column);
    char text[96];
    int n = 0;
    if (flags & 2) text[n++] = '$';
    const int room = static_cast<int>(sizeof text) - 16;
    const int take = std::min(letters.Length(), room);
    std::memcpy(text + n, letters.c_str(), static_cast<std::size_t>(take));
    n += take;
    if (flags & 1) text[n++] = '$';
    n = static_cast<int>(std::to_chars(text + n, text + sizeof text, row).ptr - text);
    return clsString(std::string_view(text, static_cast<std::size_t>(n)));
}

clsString ToHex(const clsString& data, const char* separator, bool lowerCase, bool quoted) {
    const std::int64_t separatorLength = separator ? std::strlen(separator) : 0;
    const std::int64_t size = (separatorLength + 2) * data.Length() + (quoted ? 2 : 0);
    if (size == 0 || size > std::numeric_limits<std::int32_t>::max() - 16) return clsString();
    clsString hex = Replicate(' ', static_cast<int>(size));
    const char* digits = lowerCase ? kLowerDigits : kUpperDigits;
    char* w = hex.Buffer();
    if (quoted) *w++ = '"';
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.c_str());
    for (int i = 0; i < data.Length(); ++i) {
        *w++ = digits[bytes[i] >> 4];
        *w++ = digits[bytes[i] & 15];
        std::memcpy(w, separator, static_cast<std::size_t>(separatorLength));
        w += separatorLength;
    }
    if (quoted) *w = '"';
    return hex;
}

// --- Members: readers -------------------------------------------------------

double clsString::ToDouble(double defaultValue, bool commaDecimal) const {
    if (!HasBuffer()) return defaultValue;
    const char* p = c_str();
    while (*p == ' ')
        ++p;
    if (*p == 0) return defaultValue;
    return StrToDouble(p, commaDecimal);
}

std::uint64_t clsString::ToUInt64Or(std::uint64_t defaultValue) const {
    if (!HasBuffer()) return defaultValue;
    const char* p = c_str();
    if (*p == '-') ++p;
    while (*p == ' ')
        ++p;
    if (*p == 0) return defaultValue;
    return ParseUInt64(p, nullptr, static_cast<char>(kNoGroup));
}

std::int64_t clsString::ToInt64Or(std::int64_t defaultValue) const {
    if (!HasBuffer()) return defaultValue;
    const std::uint64_t value = ToUInt64Or(0);
    return static_cast<std::int64_t>(c_str()[0] == '-' ? 0 - value : value);
}

int clsString::ToInt(int base, bool letters) const {
    return ParseInt(Buffer(), Length(), base, letters);
}

std::int32_t clsString::ToLong(int base, bool letters) const {
    return ParseLong(Buffer(), Length(), base, letters);
}

std::int64_t clsString::ToInt64(int base, bool letters) const {
    return ParseInt64(Buffer(), Length(), base, letters);
}

std::uint64_t clsString::ToUInt64(int base, bool letters) const {
    return ParseUInt64Text(Buffer(), Length(), base, letters);
}

bool clsString::ToBool(bool defaultValue) const {
    if (IsEmpty()) return defaultValue;
    switch (c_str()[0]) {
    case ' ':
    case '0':
    case 'F':
    case 'N':
    case 'f':
    case 'n':
        return false;
    default:
        return true;
    }
}

std::uint64_t clsString::HexToUInt64() const {
    std::uint64_t value = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(c_str());
    for (int i = 0; i < Length(); ++i) {
        const int digit = IsAsciiDigit(p[i]) ? p[i] - '0' : FoldUpper(p[i]) - 55;
        value = value * 16 + static_cast<std::uint64_t>(static_cast<std::int64_t>(digit));
    }
    return value;
}

int clsString::ParseCellName(int& row, int& column) const {
    row = 0;
    column = 0;
    const int n = Length();
    if (n == 0) return 0;
    const char* p = c_str();
    int flags = 0;
    int i = 0;
    if (p[0] == '$') {
        flags |= 2;
        i = 1;
    }
    std::uint32_t letters = 0;
    for (; i < n && !IsAsciiDigit(static_cast<unsigned char>(p[i])); ++i) {
        if (p[i] == '$') {
            flags |= 1;
            continue;
        }
        // Upper case expected; nothing is folded.
        letters =
            letters * 26 + static_cast<std::uint32_t>(static_cast<unsigned char>(p[i]) - 'A' + 1);
    }
    column = static_cast<std::int32_t>(letters);
    row = ParseInt(p + i, n - i, 10, false);
    return flags;
}

void clsString::GetValue(clsString& target) const {
    if (&target != this) target = *this;
}

void clsString::GetValue(short& target) const {
    target = static_cast<short>(HasBuffer() ? Atol32(c_str()) : 0);
}

void clsString::GetValue(int& target) const {
    target = HasBuffer() ? Atol32(c_str()) : 0;
}

void clsString::GetValue(char& target) const {
    target = HasBuffer() ? c_str()[0] : 0;
}

void clsString::GetValue(bool& target) const {
    target = ToBool(false);
}

void clsString::GetValue(std::uint64_t& target) const {
    target = ToUInt64(10, false);
}

void clsString::GetValue(float& target) const {
    const double value = ToDouble(0, false);
    // From half a unit above the largest float on, the value is an infinity, as
    // the hardware rounds it.
    const double overflow = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
    if (value >= overflow)
        target = std::numeric_limits<float>::infinity();
    else if (value <= -overflow)
        target = -std::numeric_limits<float>::infinity();
    else
        target = static_cast<float>(value);
}

void clsString::GetValue(double& target) const {
    target = ToDouble(0, false);
}

namespace {

// The text of SetDouble(value, -1) for a value below 2^30 in size, worked out
// in integers: value = m * 2^e exactly, so value * 10^10 = m * 5^10 *
// 2^(e + 10), which 128 bits hold, rounded half to even as the fixed
// conversion rounds it, trailing zeros dropped. Statements and formulas take
// numbers in this form by the thousand (a calculation writes every cell of
// every unit for its formulas), and the general conversion costs several
// times as much. Answers the length, 0 for a value beyond that range (or not
// finite).
int TenDecimals(double value, char* text) {
    __extension__ using Wide = unsigned __int128;
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const int biased = static_cast<int>(bits >> 52 & 0x7FF);
    if (biased >= 1023 + 30) return 0;
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    int exponent = -1074;
    if (biased != 0) {
        mantissa |= std::uint64_t{1} << 52;
        exponent = biased - 1075;
    }
    // At least 13: the value is below 2^30 and its mantissa 53 bits long.
    const int shift = -(exponent + 10);
    // From 78 on the product, below 2^77, is less than half a unit.
    std::uint64_t scaled = 0;
    if (shift < 78) {
        const Wide product = static_cast<Wide>(mantissa) * 9765625u;
        const Wide whole = product >> shift;
        const Wide rest = product - (whole << shift);
        const Wide half = Wide{1} << (shift - 1);
        scaled = static_cast<std::uint64_t>(whole);
        if (rest > half || (rest == half && (scaled & 1) != 0)) ++scaled;
    }
    constexpr std::uint64_t kScale = 10'000'000'000;
    int n = 0;
    // The fixed conversion keeps the sign of a negative value that rounds to 0.
    if (bits >> 63 != 0) text[n++] = '-';
    n = static_cast<int>(std::to_chars(text + n, text + 24, scaled / kScale).ptr - text);
    std::uint64_t fraction = scaled % kScale;
    if (fraction == 0) return n;
    int digits = 10;
    for (; fraction % 10 == 0; fraction /= 10)
        --digits;
    text[n] = '.';
    for (int i = digits; i > 0; --i, fraction /= 10)
        text[n + i] = static_cast<char>('0' + fraction % 10);
    return n + 1 + digits;
}

} // namespace

// --- Members: writers -------------------------------------------------------

clsString& clsString::operator=(int value) {
    char text[16];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return Assign(text, static_cast<int>(end - text));
}

clsString& clsString::operator=(double value) {
    return SetDouble(value);
}

clsString& clsString::SetReal(double value, int significant) {
    int decimals = 10;
    if (std::isfinite(value) && value != 0) {
        const int whole = static_cast<int>(std::floor(std::log10(std::fabs(value)))) + 1;
        decimals = std::clamp(significant - whole, 0, 10);
    }
    SetDouble(value, decimals, false, false);
    const int point = Find('.');
    if (point < 0) return *this;
    int n = Length();
    while (n - 1 > point && c_str()[n - 1] == '0')
        --n;
    if (n - 1 == point) --n;
    return Truncate(n);
}

clsString& clsString::SetDouble(double value, int precision, bool commaDecimal, bool thousands) {
    // As "%-.*lf" prints it: a negative precision other than -1 means six.
    const int decimals = precision == -1 ? 10
                         : precision < 0 ? 6
                                         : std::min(precision, kMaxDecimals);
    char text[kFixedRoom];
    int n = precision == -1 ? TenDecimals(value, text) : 0;
    if (n == 0) {
        const auto printed =
            std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
        n = static_cast<int>(printed.ptr - text);
        if (printed.ec != std::errc{}) {
            text[0] = '0';
            n = 1;
        }
    }

    const char point = commaDecimal ? ',' : '.';
    int pointAt = -1;
    for (int i = n - 1; i > 0; --i) {
        if (text[i] == '.') {
            text[i] = point;
            pointAt = i;
            break;
        }
    }
    if (precision == -1 && pointAt > 0) {
        while (n - 1 > pointAt && text[n - 1] == '0')
            --n;
        if (n - 1 == pointAt) --n;
    }
    if (!thousands) return Assign(text, n);

    const int sign = text[0] == '-' ? 1 : 0;
    int integerEnd = sign;
    while (integerEnd < n && text[integerEnd] != point && text[integerEnd] != 'e' &&
           text[integerEnd] != 'E')
        ++integerEnd;
    const int digits = integerEnd - sign;
    if (digits <= 3) return Assign(text, n);

    const char group = commaDecimal ? '.' : ',';
    char grouped[kFixedRoom + kFixedRoom / 3];
    int w = 0;
    if (sign) grouped[w++] = '-';
    for (int k = 0; k < digits; ++k) {
        if (k > 0 && (digits - k) % 3 == 0) grouped[w++] = group;
        grouped[w++] = text[sign + k];
    }
    std::memcpy(grouped + w, text + integerEnd, static_cast<std::size_t>(n - integerEnd));
    w += n - integerEnd;
    return Assign(grouped, w);
}

clsString& clsString::SetHex(std::uint32_t value, bool trimZeros, int width) {
    if (width <= 0) width = 8;
    // Digits are written from the right while the value lasts and room is left.
    char digits[8];
    int written = 0;
    for (; value != 0 && written < width; value >>= 4)
        digits[7 - written++] = kUpperDigits[value & 15];
    if (trimZeros) return Assign(digits + 8 - written, written);
    *this = Replicate('0', width - written);
    return Append(digits + 8 - written, written);
}

clsString& clsString::SetInt(int value, int base, int minDigits, bool letters) {
    return SetInt64(static_cast<std::int64_t>(value), base, minDigits, letters);
}

clsString& clsString::SetInt64(std::int64_t value, int base, int minDigits, bool letters) {
    if (base == 10 && minDigits <= 1 && !letters) {
        // The usual call: the sign and digits straight into place.
        char text[24];
        const char* stop = std::to_chars(text, text + sizeof text, value).ptr;
        return Assign(text, static_cast<int>(stop - text));
    }
    const bool negative = value < 0;
    const auto magnitude = negative ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                                    : static_cast<std::uint64_t>(value);
    return SetUInt64(magnitude, negative, base, minDigits, letters);
}

clsString& clsString::SetInt64FromDouble(double value, int base, int minDigits, bool letters) {
    // Truncated toward zero; out of range it holds at the nearest end, NaN is 0.
    std::int64_t whole = 0;
    if (std::isnan(value))
        whole = 0;
    else if (value >= 9223372036854775808.0)
        whole = std::numeric_limits<std::int64_t>::max();
    else if (value < -9223372036854775808.0)
        whole = std::numeric_limits<std::int64_t>::min();
    else
        whole = static_cast<std::int64_t>(value);
    return SetInt64(whole, base, minDigits, letters);
}

clsString& clsString::SetUInt64(std::uint64_t value, bool negative, int base, int minDigits,
                                bool letters) {
    // Bases outside 2..36 have no digits (base 1 would never end): empty text.
    if (base < 2 || base > 36) return Clear();
    minDigits = std::clamp(minDigits, 0, 64);
    char text[1 + 64];
    int w = 0;
    if (negative) text[w++] = '-';
    char digits[64];
    int n = 0;
    if (!letters) {
        // Plain digits: the standard conversion, upper-cased, zeros in front.
        if (base <= 10 && minDigits <= 1) {
            // No letters to raise and no zeros to add: straight into place.
            const char* stop = base == 10
                                   ? std::to_chars(text + w, text + sizeof text, value).ptr
                                   : std::to_chars(text + w, text + sizeof text, value, base).ptr;
            return Assign(text, static_cast<int>(stop - text));
        }
        n = static_cast<int>(std::to_chars(digits, digits + sizeof digits, value, base).ptr -
                             digits);
        for (int k = n; k < minDigits; ++k)
            text[w++] = '0';
        for (int k = 0; k < n; ++k)
            text[w++] = static_cast<char>(FoldUpper(digits[k]));
        return Assign(text, w);
    }
    // Letter columns are bijective: each digit after the first counts from 1.
    while ((value != 0 || n == 0 || n < minDigits) && n < 64) {
        if (n > 0 && value != 0) --value;
        digits[n++] = static_cast<char>('A' + value % static_cast<unsigned>(base));
        value /= static_cast<unsigned>(base);
    }
    while (n > 0)
        text[w++] = digits[--n];
    return Assign(text, w);
}

} // namespace quilbase
