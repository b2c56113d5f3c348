/*
 * Implements a byte string with 1-based positions and its number, hexadecimal and QString
 * conversions. Members that take a position check or clamp it before turning it into a 0-based
 * offset of data_. Integer parsing runs through ParseInt and then ParseInt32; on failure ToInt
 * throws where ToIntDef gives the default. Free functions such as StrToInt and SameText only
 * forward to members, and comparison without case rests on CompareFolded. Text passes to and from
 * QString one character at a time through the Windows-1252 functions.
 */
#include "platform/vcl/core/Ansistring.h"

#include "platform/vcl/core/Sysutils.h"
#include "win/Winpath.h"

#include <QList>
#include <QString>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <vector>

namespace {

unsigned char FoldUpper(unsigned char c) {
    return c >= 'a' && c <= 'z' ? c - 32 : c;
}
unsigned char FoldLower(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? c + 32 : c;
}

[[noreturn]] void ThrowNotInteger(const AnsiString& text) {
    throw EConvertError("'" + text + "' is not a valid integer value");
}

// Leading blanks, a sign, then decimal digits or "$"/"0x" and hexadecimal ones.
bool ParseInt(std::string_view s, std::int64_t& value) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    int base = 10;
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] | 0x20) == 'x') {
        base = 16;
        i += 2;
    }
    // An empty text, a bare sign, "$" or "0x" ends here, with no digits to read.
    if (i == s.size()) return false;
    std::uint64_t magnitude = 0;
    // from_chars takes no sign for an unsigned type and must use up the rest, so "--5" and "12x"
    // fail. A value above 64 bits comes back as an error.
    auto [end, ec] = std::from_chars(s.data() + i, s.data() + s.size(), magnitude, base);
    if (ec != std::errc() || end != s.data() + s.size()) return false;
    // The negative side reaches one further: 0x8000000000000000 is allowed only with a minus.
    // Negating it as unsigned gives the same bits, which are INT64_MIN, with no signed overflow.
    if (magnitude > (negative ? 0x8000000000000000ull : 0x7FFFFFFFFFFFFFFFull)) return false;
    value =
        negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    return true;
}

// value is written only on success. The limits hold for hexadecimal too: "$FFFFFFFF" is 4294967295
// and fails instead of wrapping to -1.
bool ParseInt32(std::string_view s, int& value) {
    std::int64_t v = 0;
    if (!ParseInt(s, v) || v < INT32_MIN || v > INT32_MAX) return false;
    value = static_cast<int>(v);
    return true;
}

// Folding to upper case decides where the characters between Z and a go: '_' (95) sorts after the
// ASCII letters, as 'a' counts as 65. Bytes compare as unsigned, and when one text begins with the
// other the shorter comes first.
int CompareFolded(std::string_view a, std::string_view b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        int d = FoldUpper(a[i]) - FoldUpper(b[i]);
        if (d != 0) return d;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

} // namespace

AnsiString::AnsiString(const char* text, int length) {
    if (text && length > 0) data_.assign(text, static_cast<std::size_t>(length));
}

AnsiString::AnsiString(int value) : data_(std::to_string(value)) {}
AnsiString::AnsiString(std::int64_t value) : data_(std::to_string(value)) {}

char& AnsiString::operator[](int index) {
    if (index < 1 || index > Length()) throw ERangeError("String index out of range");
    return data_[static_cast<std::size_t>(index - 1)];
}

char AnsiString::operator[](int index) const {
    if (index < 1 || index > Length()) throw ERangeError("String index out of range");
    return data_[static_cast<std::size_t>(index - 1)];
}

// An index below 1 moves the start but keeps count, and substr cuts count at the end: on "abcdef",
// (0, 3) gives "abc" and (5, 10) gives "ef".
AnsiString AnsiString::SubString(int index, int count) const {
    if (index < 1) index = 1;
    if (count <= 0 || index > Length()) return AnsiString();
    return AnsiString(
        data_.substr(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(count)));
}

int AnsiString::Pos(const AnsiString& sub) const {
    if (sub.IsEmpty()) return 0;
    std::size_t at = data_.find(sub.data_);
    return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
}

AnsiString& AnsiString::Insert(const AnsiString& text, int index) {
    if (index < 1) index = 1;
    if (index > Length() + 1) index = Length() + 1;
    data_.insert(static_cast<std::size_t>(index - 1), text.data_);
    return *this;
}

AnsiString& AnsiString::Delete(int index, int count) {
    if (index < 1 || index > Length() || count <= 0) return *this;
    data_.erase(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(count));
    return *this;
}

AnsiString& AnsiString::SetLength(int length) {
    // Growing fills with NUL bytes; a negative length empties the string.
    data_.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return *this;
}

AnsiString AnsiString::Trim() const {
    return TrimLeft().TrimRight();
}

AnsiString AnsiString::TrimLeft() const {
    std::size_t i = 0;
    // Without the cast, bytes 128..255 would be negative where char is signed and would be trimmed
    // as blanks.
    while (i < data_.size() && static_cast<unsigned char>(data_[i]) <= ' ')
        ++i;
    return AnsiString(data_.substr(i));
}

AnsiString AnsiString::TrimRight() const {
    std::size_t n = data_.size();
    while (n > 0 && static_cast<unsigned char>(data_[n - 1]) <= ' ')
        --n;
    return AnsiString(data_.substr(0, n));
}

AnsiString AnsiString::UpperCase() const {
    AnsiString r(*this);
    for (char& c : r.data_)
        c = static_cast<char>(FoldUpper(c));
    return r;
}

AnsiString AnsiString::LowerCase() const {
    AnsiString r(*this);
    for (char& c : r.data_)
        c = static_cast<char>(FoldLower(c));
    return r;
}

int AnsiString::ToInt() const {
    int value = 0;
    if (!ParseInt32(data_, value)) ThrowNotInteger(*this);
    return value;
}

int AnsiString::ToIntDef(int defaultValue) const {
    int value = 0;
    return ParseInt32(data_, value) ? value : defaultValue;
}

// Copies the number into plain with '.' as the separator, then has from_chars read it, which
// ignores the locale. With ',' as DecimalSeparator, " 1,5e3" becomes 1.5e3 and gives 1500. A text
// like "inf" does not get past the scan.
double AnsiString::ToDouble() const {
    // Sign, digits, the decimal separator, digits, an exponent; blanks around.
    std::string_view s = data_;
    std::size_t i = 0, n = s.size();
    while (i < n && s[i] == ' ')
        ++i;
    while (n > i && s[n - 1] == ' ')
        --n;
    std::string plain;
    std::size_t j = i;
    if (j < n && (s[j] == '-' || s[j] == '+')) plain += s[j++];
    // Counts the digits on both sides of the separator, so with '.' as separator ".5" and "5."
    // pass but "." does not.
    int digits = 0;
    while (j < n && s[j] >= '0' && s[j] <= '9')
        plain += s[j++], ++digits;
    if (j < n && s[j] == FormatSettings.DecimalSeparator) {
        plain += '.';
        ++j;
        while (j < n && s[j] >= '0' && s[j] <= '9')
            plain += s[j++], ++digits;
    }
    if (digits > 0 && j < n && (s[j] | 0x20) == 'e') {
        plain += 'e';
        ++j;
        if (j < n && (s[j] == '-' || s[j] == '+')) plain += s[j++];
        int expDigits = 0;
        while (j < n && s[j] >= '0' && s[j] <= '9')
            plain += s[j++], ++expDigits;
        // An "e" without digits makes the whole text invalid; the test below looks for this zero.
        if (expDigits == 0) digits = 0;
    }
    if (digits == 0 || j != n)
        throw EConvertError("'" + *this + "' is not a valid floating point value");
    // from_chars accepts no leading plus. plain is not empty here, as at least one digit was
    // found.
    if (plain[0] == '+') plain.erase(0, 1);
    double value = 0;
    auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (ec != std::errc() || end != plain.data() + plain.size())
        throw EConvertError("'" + *this + "' is not a valid floating point value");
    return value;
}

int AnsiString::LastDelimiter(const AnsiString& delimiters) const {
    std::size_t at = data_.find_last_of(delimiters.data_);
    return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
}

bool AnsiString::IsDelimiter(const AnsiString& delimiters, int index) const {
    if (index < 1 || index > Length()) return false;
    return delimiters.data_.find(data_[static_cast<std::size_t>(index - 1)]) != std::string::npos;
}

int AnsiString::AnsiCompare(const AnsiString& other) const {
    return data_.compare(other.data_);
}

int AnsiString::AnsiCompareIC(const AnsiString& other) const {
    return CompareFolded(data_, other.data_);
}

AnsiString AnsiString::StringOfChar(char c, int count) {
    return AnsiString(std::string(count > 0 ? static_cast<std::size_t>(count) : 0, c));
}

AnsiString IntToStr(int value) {
    return AnsiString(value);
}
AnsiString IntToStr(std::int64_t value) {
    return AnsiString(value);
}

AnsiString IntToHex(std::int64_t value, int digits) {
    static const char kHex[] = "0123456789ABCDEF";
    // As unsigned, a negative value shifts down to 0 and shows its two's complement: -1 gives
    // sixteen F's.
    std::uint64_t v = static_cast<std::uint64_t>(value);
    std::string out;
    do {
        out.insert(out.begin(), kHex[v & 15]);
        v >>= 4;
    } while (v != 0);
    if (digits > 16) digits = 16;
    // Compared as int, so a negative digits adds nothing. digits pads but does not cut: (255, 4)
    // gives "00FF" and (255, 1) gives "FF".
    if (static_cast<int>(out.size()) < digits)
        out.insert(0, static_cast<std::size_t>(digits) - out.size(), '0');
    return AnsiString(std::move(out));
}

int StrToInt(const AnsiString& text) {
    return text.ToInt();
}
int StrToIntDef(const AnsiString& text, int defaultValue) {
    return text.ToIntDef(defaultValue);
}
AnsiString Trim(const AnsiString& text) {
    return text.Trim();
}
AnsiString UpperCase(const AnsiString& text) {
    return text.UpperCase();
}
AnsiString LowerCase(const AnsiString& text) {
    return text.LowerCase();
}
int CompareText(const AnsiString& a, const AnsiString& b) {
    return a.AnsiCompareIC(b);
}
bool SameText(const AnsiString& a, const AnsiString& b) {
    return a.AnsiCompareIC(b) == 0;
}

// Each byte becomes one QChar, as Windows-1252 has no character beyond U+FFFF, so S[n] is found at
// n - 1 in the result.
QString ToQString(const AnsiString& text) {
    QString out;
    out.reserve(text.Length());
    for (char c : text.View())
        out += QChar(static_cast<char16_t>(Cp1252ToCodePoint(static_cast<unsigned char>(c))));
    return out;
}

AnsiString UnheldCharacters(const QString& text) {
    constexpr int kNamed = 8;
    std::vector<char32_t> unheld;
    bool more = false;
    for (char32_t cp : text.toUcs4()) {
        // Repeats are skipped before the limit is tested, so only a ninth different character
        // stops the loop and sets more.
        if (CodePointToCp1252(cp) >= 0 ||
            std::find(unheld.begin(), unheld.end(), cp) != unheld.end())
            continue;
        if (static_cast<int>(unheld.size()) == kNamed) {
            more = true;
            break;
        }
        unheld.push_back(cp);
    }
    std::string out;
    for (char32_t cp : unheld) {
        // The longest entry, ", U+10FFFF", takes 10 characters and the NUL.
        char name[16];
        std::snprintf(name, sizeof name, "%sU+%04X", out.empty() ? "" : ", ",
                      static_cast<unsigned>(cp));
        out += name;
    }
    if (more) out += ", ...";
    return AnsiString(std::move(out));
}

// The result can be shorter than text, as a surrogate pair is two QChars but one byte here;
// positions in the two may then differ.
AnsiString FromQString(const QString& text) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    // Whole code points, so a surrogate pair gives one '?', not two.
    for (char32_t cp : text.toUcs4()) {
        int b = CodePointToCp1252(cp);
        out += b < 0 ? '?' : static_cast<char>(b);
    }
    return AnsiString(std::move(out));
}
