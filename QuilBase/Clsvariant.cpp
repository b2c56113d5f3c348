// Clsvariant: the variant interface's own operations and its eight kinds.
#include "QuilBase/Clsvariant.h"

#include "QuilBase/Baseutils.h"
#include "QuilBase/Clsfile.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <memory>
#include <system_error>
#include <type_traits>

namespace quilbase {

// --- Cuts toward zero ---------------------------------------------------------

std::int64_t TowardZero(long double value) {
    // NaN fails the test as well.
    if (value >= -0x1p63L && value < 0x1p63L) return static_cast<std::int64_t>(value);
    // NaN and everything outside the signed 64-bit range share this one answer, because casting
    // such a value to an integer would be undefined behaviour.
    return INT64_MIN;
}

// Values from 2^63 up to 2^64 fit only here, so they are tested first. The rest take the signed
// cut and keep its bits: -1.5 becomes -1 and so 18446744073709551615, while NaN or 2^64 gives
// 2^63, the bits of INT64_MIN.
std::uint64_t TowardZeroUnsigned(long double value) {
    if (value >= 0 && value < 0x1p64L) return static_cast<std::uint64_t>(value);
    return static_cast<std::uint64_t>(TowardZero(value));
}

// --- clsVariant ---------------------------------------------------------------

clsVariant::~clsVariant() = default;

// The kind stands in front of the value, so that Read can refuse bytes that were stored by another
// kind before it interprets them.
bool clsVariant::WriteKind(clsString& buffer) const {
    buffer.AppendVarUInt32(static_cast<std::uint32_t>(GetKind()));
    return true;
}

// Only compares: a variant never changes its kind to suit the buffer, so the caller must already
// hold an object of the stored kind.
bool clsVariant::ReadKind(const clsString& buffer, int& pos) const {
    return buffer.ReadVarUInt64(pos) == static_cast<std::uint64_t>(GetKind());
}

bool clsVariant::Write(clsString& buffer) const {
    return WriteKind(buffer) && WriteValue(buffer);
}

// A mismatched kind clears the value, just as the failing ReadValue methods here do, so a false
// answer never leaves the old value standing.
bool clsVariant::Read(const clsString& buffer, int& pos) {
    if (ReadKind(buffer, pos)) return ReadValue(buffer, pos);
    Clear();
    return false;
}

// A null source counts as no value and clears this one. Any other source goes to the Assign of the
// concrete kind, which picks the getter to read it with.
clsVariant& clsVariant::Assign(const clsVariant* other) {
    if (other) return Assign(*other);
    Clear();
    return *this;
}

// The buffer is scratch space whose former content is dropped; afterwards it holds the encoded
// value. The answer is the number of bytes, or 0 when encoding or writing failed.
int clsVariant::WriteToFile(clsFile& file, clsString& buffer) const {
    buffer.Truncate(0);
    if (!Write(buffer)) return 0;
    // With no file open the answer still tells how many bytes the value takes.
    if (file.Handle() && !file.WriteText(buffer)) return 0;
    return buffer.Length();
}

namespace {

// Appends up to `limit` bytes from the file's position; true when the file
// ended before the limit.
bool AppendFromFile(clsFile& file, clsString& buffer, int limit) {
    // Reads in pieces of at most 4096 bytes and never past the limit. With 64 as the limit and an
    // empty buffer, the first pass asks for 64 bytes and, if it gets them, the loop ends. A short
    // read counts as the end of the file, and so does a read that brings nothing.
    char chunk[4096];
    while (buffer.Length() < limit) {
        const int want = std::min<int>(static_cast<int>(sizeof chunk), limit - buffer.Length());
        const int got = file.Read(chunk, want);
        if (got > 0) buffer.Append(chunk, got);
        if (got < want) return true;
    }
    // The limit was reached with full reads, so the end has not been seen; this is the answer even
    // when the file happens to stop exactly here.
    return false;
}

} // namespace

// Answers how many bytes the value took, kind included, with the file standing just behind them.
// On failure the answer is 0, the value is cleared and, if the starting position was known, the
// file is back at it. The buffer may hold more than the value, since it is filled by reading
// ahead.
int clsVariant::ReadFromFile(clsFile& file, clsString& buffer) {
    // Nothing ends a stored value but its own form, so the value is read from
    // the bytes that follow and the file is put back behind what it took. A
    // few bytes settle every value that ends inside them; a value that fails
    // or runs to their end is read again from the rest of the file.
    constexpr int kFirstLook = 64;
    // The limit is for the whole buffer, the first 64 bytes included, and keeps lengths and
    // positions well inside an int. The second attempt counts only when the end of the file was
    // met within it.
    constexpr int kMostBytes = INT_MAX / 2;
    buffer.Truncate(0);
    const std::int64_t start = file.Tell();
    // Without a known starting position the file could not be put back after reading ahead, so
    // nothing is read at all.
    if (start < 0) {
        Clear();
        return 0;
    }
    bool atEnd = AppendFromFile(file, buffer, kFirstLook);
    int pos = 0;
    bool ok = Read(buffer, pos);
    // Success alone is not enough. A number's ReadValue sets pos to -1 when it used the buffer to
    // its last byte, and its digits might go on in the file: a number cut at byte 64 would still
    // parse, but as a shorter one. Once the end of the file was seen, the first result stands.
    if (!atEnd && (!ok || pos < 0)) {
        // The file already stands behind the first bytes, so the rest is added after them and the
        // value is parsed again from the beginning of the buffer.
        atEnd = AppendFromFile(file, buffer, kMostBytes);
        pos = 0;
        ok = atEnd && Read(buffer, pos);
    }
    // A negative pos stands for a buffer that was used up, so the value took its whole length.
    const int used = pos < 0 ? buffer.Length() : pos;
    if (!ok || used <= 0) {
        Clear();
        file.Seek(start);
        return 0;
    }
    // Gives back what was read ahead: with start 100 and a value of 9 bytes, the file moves from
    // 164 back to 109, where the next value begins.
    file.Seek(start + used);
    return used;
}

// --- clsVariantNumeric<T> -----------------------------------------------------

namespace {

template <typename T> T FromSigned(std::int64_t value) {
    return static_cast<T>(value); // narrower: the low bits; double: rounded
}

template <typename T> T FromUnsigned(std::uint64_t value) {
    return static_cast<T>(value);
}

// Integers are cut to 64 bits first and narrowed afterwards, so no cast from floating point is
// ever out of range. For a 32-bit T, 12.9 gives 12 and 3000000000.0 wraps to -1294967296.
template <typename T> T FromFloating(long double value) {
    if constexpr (std::is_floating_point_v<T>)
        return static_cast<T>(value);
    else if constexpr (std::is_same_v<T, std::uint64_t>)
        return TowardZeroUnsigned(value);
    else
        return static_cast<T>(TowardZero(value));
}

// The value as a signed 64-bit integer (sign-extended, same bits, or cut).
template <typename T> std::int64_t SignedBits(T value) {
    if constexpr (std::is_floating_point_v<T>)
        return TowardZero(value);
    else
        return static_cast<std::int64_t>(value);
}

// A negative integer is sign-extended before it is taken as unsigned, so a 32-bit -1 gives
// 18446744073709551615 and not 4294967295.
template <typename T> std::uint64_t UnsignedBits(T value) {
    if constexpr (std::is_floating_point_v<T>)
        return TowardZeroUnsigned(value);
    else
        return static_cast<std::uint64_t>(value);
}

// The other variant's value through the getter of T's type.
template <typename T> T ValueOf(const clsVariant& other) {
    // Integer kinds ask for an integer, so a 64-bit value is copied without passing through a
    // double, which would keep only 53 bits. A type not named here falls into the double branch.
    if constexpr (std::is_same_v<T, std::int32_t>)
        return other.GetInt();
    else if constexpr (std::is_same_v<T, std::int64_t>)
        return other.GetInt64();
    else if constexpr (std::is_same_v<T, std::uint64_t>)
        return other.GetUInt64();
    else
        return static_cast<double>(other.GetDouble());
}

// NaN is neither equal nor greater, so a NaN on either side gives -1.
int Sign(long double a, long double b) {
    if (a == b) return 0;
    return a > b ? 1 : -1;
}

// Bytes a stored number text can hold: digits, sign, point, "inf" and "nan".
bool IsNumberTextByte(char c) {
    // This set only decides where a number's text ends; whether the bytes form a number is left to
    // ParseWhole. "1-2" is gathered whole and then refused there.
    return IsAsciiDigit(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == 'i' ||
           c == 'n' || c == 'f' || c == 'a';
}

// The whole text as a T, range checked.
template <typename T> bool ParseWhole(const char* first, int n, T& value) {
    // from_chars skips no blanks, takes no plus sign and ignores the locale. Requiring the end to
    // match refuses leftovers: "12.5" as an integer stops at the point and fails, and
    // "99999999999" is out of range for 32 bits.
    const auto [end, ec] = std::from_chars(first, first + n, value);
    return ec == std::errc{} && end == first + n;
}

// Builds an object of the concrete kind K and fills it through that kind's own Assign. The
// unique_ptr frees the copy if Assign throws; after release the caller owns it.
template <typename K> clsVariant* CloneOf(const clsVariant& source) {
    auto copy = std::make_unique<K>();
    copy->Assign(source);
    return copy.release();
}

} // namespace

template <typename T> void clsVariantNumeric<T>::Clear() {
    value_ = T{};
}

// What arrives is decided by the source's getter: a currency of 12.99 reaches an integer kind as
// 12, and a date reaches a 64-bit kind as its packed bits.
template <typename T> clsVariant& clsVariantNumeric<T>::Assign(const clsVariant& other) {
    value_ = ValueOf<T>(other);
    return *this;
}

// A null counts as lower than every value. A text on the other side takes part through its
// GetDouble, that is, as the number it reads as.
template <typename T> int clsVariantNumeric<T>::Compare(const clsVariant* other) const {
    if (!other) return 1;
    // Both sides in extended precision: two equal 64-bit values compare equal.
    return Sign(GetDouble(), other->GetDouble());
}

// Each type has its own formatter so that no digit is lost or misread: an unsigned value above
// 2^63 - 1 would come out negative from the signed one.
template <typename T> clsString clsVariantNumeric<T>::GetText() const {
    clsString text;
    if constexpr (std::is_floating_point_v<T>)
        text.SetDouble(value_);
    else if constexpr (std::is_same_v<T, std::uint64_t>)
        text.SetUInt64(value_);
    else if constexpr (std::is_same_v<T, std::int64_t>)
        text.SetInt64(value_);
    else
        text.SetInt(value_);
    return text;
}

// Keeps the low 32 bits without a range check: a 64-bit 4294967297 answers 1. A double is cut
// toward zero to 64 bits before that.
template <typename T> std::int32_t clsVariantNumeric<T>::GetInt() const {
    return static_cast<std::int32_t>(SignedBits(value_));
}

// Tests the stored value itself, not its integer cut, so a double of 0.5 is true although GetInt
// answers 0.
template <typename T> bool clsVariantNumeric<T>::GetBool() const {
    return value_ != 0;
}

template <typename T> std::int64_t clsVariantNumeric<T>::GetInt64() const {
    return SignedBits(value_);
}

// Does not share the signed route of the other integer getters: a double of 1e19 fits an unsigned
// 64-bit integer, but the signed cut would turn it into INT64_MIN.
template <typename T> std::uint64_t clsVariantNumeric<T>::GetUInt64() const {
    return UnsignedBits(value_);
}

template <typename T> std::int32_t clsVariantNumeric<T>::GetLong() const {
    return static_cast<std::int32_t>(SignedBits(value_));
}

template <typename T> std::uint32_t clsVariantNumeric<T>::GetULong() const {
    return static_cast<std::uint32_t>(SignedBits(value_));
}

// This getter and the three after it wrap rather than saturate. 70000 answers 4464 here, 40000
// answers -25536 here but 40000 as unsigned, and 200 answers -56 from GetChar.
template <typename T> std::int16_t clsVariantNumeric<T>::GetShort() const {
    return static_cast<std::int16_t>(SignedBits(value_));
}

template <typename T> std::uint16_t clsVariantNumeric<T>::GetUShort() const {
    return static_cast<std::uint16_t>(SignedBits(value_));
}

template <typename T> std::int8_t clsVariantNumeric<T>::GetChar() const {
    return static_cast<std::int8_t>(SignedBits(value_));
}

template <typename T> std::uint8_t clsVariantNumeric<T>::GetUChar() const {
    return static_cast<std::uint8_t>(SignedBits(value_));
}

template <typename T> long double clsVariantNumeric<T>::GetDouble() const {
    return static_cast<long double>(value_);
}

// The value goes through a double, here and in GetCurrency, so a 64-bit integer beyond 2^53 may
// lose its lowest bits on the way.
template <typename T> clsDateTime clsVariantNumeric<T>::GetDateTime() const {
    return clsDateTime(static_cast<double>(value_));
}

template <typename T> clsCurrency clsVariantNumeric<T>::GetCurrency() const {
    return clsCurrency(static_cast<double>(value_), 2);
}

// The text is read as a floating number and then cut, so "12.9" leaves 12 in an integer kind.
// ReadValue is stricter: it parses T directly and refuses such a text.
template <typename T> clsVariant& clsVariantNumeric<T>::SetText(const clsString& text) {
    value_ = FromFloating<T>(text.ToDouble(0));
    return *this;
}

template <typename T> clsVariant& clsVariantNumeric<T>::SetInt(std::int32_t value) {
    value_ = FromSigned<T>(value);
    return *this;
}

template <typename T> clsVariant& clsVariantNumeric<T>::SetBool(bool value) {
    value_ = FromSigned<T>(value ? 1 : 0);
    return *this;
}

template <typename T> clsVariant& clsVariantNumeric<T>::SetInt64(std::int64_t value) {
    value_ = FromSigned<T>(value);
    return *this;
}

template <typename T> clsVariant& clsVariantNumeric<T>::SetUInt64(std::uint64_t value) {
    value_ = FromUnsigned<T>(value);
    return *this;
}

template <typename T> clsVariant& clsVariantNumeric<T>::SetLong(std::int32_t value) {
    value_ = FromSigned<T>(value);
    return *this;
}

template <typename T> clsVariant& clsVariantNumeric<T>::SetULong(std::uint32_t value) {
    value_ = FromUnsigned<T>(value);
    return *this;
}

template <typename T> clsVariant& clsVariantNumeric<T>::SetShort(std::int16_t value) {
    value_ = FromSigned<T>(value);
    return *this;
}

template <typename T> clsVariant& clsVariantNumeric<T>::SetUShort(std::uint16_t value) {
    value_ = FromUnsigned<T>(value);
    return *this;
}

template <typename T> clsVariant& clsVariantNumeric<T>::SetChar(std::int8_t value) {
    value_ = FromSigned<T>(value);
    return *this;
}

template <typename T> clsVariant& clsVariantNumeric<T>::SetUChar(std::uint8_t value) {
    value_ = FromUnsigned<T>(value);
    return *this;
}

template <typename T> clsVariant& clsVariantNumeric<T>::SetDouble(double value) {
    value_ = FromFloating<T>(value);
    return *this;
}

// Stores the packed form as an unsigned number, so a double kind holds the same non-negative
// amount that clsVariantDateTime::GetDouble reports for the date.
template <typename T> clsVariant& clsVariantNumeric<T>::SetDateTime(const clsDateTime& value) {
    value_ = FromUnsigned<T>(static_cast<std::uint64_t>(value.Packed()));
    return *this;
}

// An integer kind drops the decimals: 12.99 is stored as 12 and -12.99 as -12.
template <typename T> clsVariant& clsVariantNumeric<T>::SetCurrency(const clsCurrency& value) {
    value_ = FromFloating<T>(static_cast<double>(value.AsDouble()));
    return *this;
}

// | TAB, when the buffer already holds bytes |
// | the value's text (GetText)               |
template <typename T> bool clsVariantNumeric<T>::WriteValue(clsString& buffer) const {
    // In a full Write the kind is already in the buffer, so the TAB always stands between kind and
    // digits. Called on an empty buffer, this writes the digits alone; ReadValue accepts both
    // forms.
    buffer.AppendWithSeparator(GetText(), "\t", false);
    return true;
}

// Takes an optional TAB, the number and one TAB behind it. In "\t42\t7" from pos 0 the number
// spans bytes 1 and 2, the TAB at 3 is taken and pos becomes 4; the next call reads 7, meets the
// end and sets pos to -1.
template <typename T> bool clsVariantNumeric<T>::ReadValue(const clsString& buffer, int& pos) {
    const int n = buffer.Length();
    const char* bytes = buffer.c_str();
    int at = pos;
    if (at >= 0 && at < n && bytes[at] == '\t') ++at;
    const int start = at;
    while (at >= 0 && at < n && IsNumberTextByte(bytes[at]))
        ++at;
    // The exact reader of T: a 64-bit integer never passes through a double.
    T value{};
    // A pos of -1 from an earlier read to the end also lands here, since nothing is gathered from
    // it. The value becomes zero, and pos stays as it was.
    if (at <= start || !ParseWhole(bytes + start, at - start, value)) {
        Clear();
        return false;
    }
    value_ = value;
    if (at < n && bytes[at] == '\t') ++at;
    // -1 says that no byte is left, even when the last one was the closing TAB. ReadFromFile
    // relies on it to know that the number may have been cut short.
    pos = at < n ? at : -1;
    return true;
}

template <typename T> clsString clsVariantNumeric<T>::GetLiteral() const {
    return GetText();
}

// The left operand decides how two kinds are compared. The integer 5 equals the text "5.0" here
// because both become numbers, while clsVariantString::EqualTo compares "5.0" with "5" and answers
// false.
template <typename T> bool clsVariantNumeric<T>::EqualTo(const clsVariant& other) const {
    return GetDouble() == other.GetDouble();
}

template <typename T> bool clsVariantNumeric<T>::GreaterThan(const clsVariant& other) const {
    return GetDouble() > other.GetDouble();
}

template <typename T> bool clsVariantNumeric<T>::LessThan(const clsVariant& other) const {
    return GetDouble() < other.GetDouble();
}

// Written out rather than as the opposite of LessThan, because with a NaN every one of these
// ordering tests must be false.
template <typename T> bool clsVariantNumeric<T>::GreaterOrEqual(const clsVariant& other) const {
    return GetDouble() >= other.GetDouble();
}

template <typename T> bool clsVariantNumeric<T>::LessOrEqual(const clsVariant& other) const {
    return GetDouble() <= other.GetDouble();
}

// The template bodies live in this source file, so the types that other files can link against are
// exactly those listed here. A further type also needs a look at ValueOf and GetText, whose last
// branches would take it as a double or an int.
template class clsVariantNumeric<std::int32_t>;
template class clsVariantNumeric<std::int64_t>;
template class clsVariantNumeric<std::uint64_t>;
template class clsVariantNumeric<double>;

// --- The numeric kinds --------------------------------------------------------

clsVariant* clsVariantInt::Clone() const {
    return CloneOf<clsVariantInt>(*this);
}

clsVariant* clsVariantBool::Clone() const {
    return CloneOf<clsVariantBool>(*this);
}

// Asks the source for its truth instead of its number, so 7 and 0.5 are both stored as 1.
clsVariant& clsVariantBool::Assign(const clsVariant& other) {
    return SetBool(other.GetBool());
}

// Only the literal uses words. GetText still gives the stored number, which WriteValue needs,
// since ReadValue could not parse "true".
clsString clsVariantBool::GetLiteral() const {
    return clsString(value_ != 0 ? "true" : "false");
}

clsVariant* clsVariantInt64::Clone() const {
    return CloneOf<clsVariantInt64>(*this);
}

clsVariant* clsVariantUInt64::Clone() const {
    return CloneOf<clsVariantUInt64>(*this);
}

clsVariant* clsVariantDouble::Clone() const {
    return CloneOf<clsVariantDouble>(*this);
}

// --- clsVariantCurrency -------------------------------------------------------

namespace {

double Amount(const clsCurrency& value) {
    return static_cast<double>(value.AsDouble());
}

} // namespace

void clsVariantCurrency::Clear() {
    // Not through SetDouble: 19 decimals cannot be scaled, and a clear never fails.
    value_ = clsCurrency::FromMantissa(0, value_.Decimals());
}

clsVariant* clsVariantCurrency::Clone() const {
    return CloneOf<clsVariantCurrency>(*this);
}

// A currency source hands over its own value, with no double in between that could change digits.
clsVariant& clsVariantCurrency::Assign(const clsVariant& other) {
    value_ = other.GetCurrency();
    return *this;
}

// The other side is turned into a currency first, whereas EqualTo and the ordering tests below
// compare floating values. The two ways can differ for a number that changes in that conversion.
int clsVariantCurrency::Compare(const clsVariant* other) const {
    if (!other) return 1;
    const int r = value_.Compare(other->GetCurrency());
    // Reduces the result to its sign: 5 gives 1 - 0 = 1, -3 gives 0 - 1 = -1, and 0 stays 0.
    return (r > 0) - (r < 0);
}

clsString clsVariantCurrency::GetText() const {
    // From the integer form: every digit exact, no double's binary tail.
    return clsString(value_);
}

std::int32_t clsVariantCurrency::GetInt() const {
    return static_cast<std::int32_t>(TowardZero(value_.AsDouble()));
}

// Any amount other than zero is true, so 0.01 is true although every integer getter answers 0 for
// it.
bool clsVariantCurrency::GetBool() const {
    return value_.AsDouble() != 0;
}

std::int64_t clsVariantCurrency::GetInt64() const {
    return TowardZero(value_.AsDouble());
}

// Keeps amounts from 2^63 up to 2^64, which the signed cut could not hold; a negative one wraps,
// -1.50 to 18446744073709551615.
std::uint64_t clsVariantCurrency::GetUInt64() const {
    return TowardZeroUnsigned(value_.AsDouble());
}

std::int32_t clsVariantCurrency::GetLong() const {
    return static_cast<std::int32_t>(TowardZero(value_.AsDouble()));
}

std::uint32_t clsVariantCurrency::GetULong() const {
    return static_cast<std::uint32_t>(TowardZero(value_.AsDouble()));
}

std::int16_t clsVariantCurrency::GetShort() const {
    return static_cast<std::int16_t>(TowardZero(value_.AsDouble()));
}

std::uint16_t clsVariantCurrency::GetUShort() const {
    return static_cast<std::uint16_t>(TowardZero(value_.AsDouble()));
}

std::int8_t clsVariantCurrency::GetChar() const {
    return static_cast<std::int8_t>(TowardZero(value_.AsDouble()));
}

std::uint8_t clsVariantCurrency::GetUChar() const {
    return static_cast<std::uint8_t>(TowardZero(value_.AsDouble()));
}

long double clsVariantCurrency::GetDouble() const {
    return value_.AsDouble();
}

clsDateTime clsVariantCurrency::GetDateTime() const {
    return clsDateTime(value_);
}

clsCurrency clsVariantCurrency::GetCurrency() const {
    return value_;
}

clsVariant& clsVariantCurrency::SetText(const clsString& text) {
    value_ = text;
    return *this;
}

clsVariant& clsVariantCurrency::SetInt(std::int32_t value) {
    value_.SetDouble(static_cast<double>(value));
    return *this;
}

clsVariant& clsVariantCurrency::SetBool(bool value) {
    value_.SetDouble(value ? 1.0 : 0.0);
    return *this;
}

// The double holds 53 bits, so larger integers are rounded before they arrive: 9007199254740993 is
// taken as 9007199254740992.
clsVariant& clsVariantCurrency::SetInt64(std::int64_t value) {
    value_.SetDouble(static_cast<double>(value));
    return *this;
}

// Converted straight from unsigned, so a value above 2^63 stays positive.
clsVariant& clsVariantCurrency::SetUInt64(std::uint64_t value) {
    value_.SetDouble(static_cast<double>(value));
    return *this;
}

clsVariant& clsVariantCurrency::SetLong(std::int32_t value) {
    value_.SetDouble(static_cast<double>(value));
    return *this;
}

clsVariant& clsVariantCurrency::SetULong(std::uint32_t value) {
    value_.SetDouble(static_cast<double>(value));
    return *this;
}

clsVariant& clsVariantCurrency::SetShort(std::int16_t value) {
    value_.SetDouble(static_cast<double>(value));
    return *this;
}

clsVariant& clsVariantCurrency::SetUShort(std::uint16_t value) {
    value_.SetDouble(static_cast<double>(value));
    return *this;
}

clsVariant& clsVariantCurrency::SetChar(std::int8_t value) {
    value_.SetDouble(static_cast<double>(value));
    return *this;
}

clsVariant& clsVariantCurrency::SetUChar(std::uint8_t value) {
    value_.SetDouble(static_cast<double>(value));
    return *this;
}

clsVariant& clsVariantCurrency::SetDouble(double value) {
    value_.SetDouble(value);
    return *this;
}

clsVariant& clsVariantCurrency::SetDateTime(const clsDateTime& value) {
    value_ = value;
    return *this;
}

clsVariant& clsVariantCurrency::SetCurrency(const clsCurrency& value) {
    value_ = value;
    return *this;
}

// | varint  mantissa, its 64-bit two's complement |
// | varint  decimal count, 0..19                  |
bool clsVariantCurrency::WriteValue(clsString& buffer) const {
    // Mantissa and decimal count together keep the amount exact: 12.50 with two decimals is stored
    // as 1250 and 2. The cast only reinterprets a negative mantissa, and ReadValue casts it back.
    buffer.AppendVarUInt64(static_cast<std::uint64_t>(value_.Mantissa()));
    buffer.AppendVarUInt32(static_cast<std::uint32_t>(value_.Decimals()));
    return true;
}

bool clsVariantCurrency::ReadValue(const clsString& buffer, int& pos) {
    int at = pos;
    std::uint64_t mantissa = 0;
    std::uint64_t decimals = 0;
    // The count is checked while it still has 64 bits; cast to int first, a damaged 4294967298
    // would pass as 2. Reading moves the copy in at, so pos is unchanged after a failure.
    if (!buffer.ReadVarUInt64(at, mantissa) || !buffer.ReadVarUInt64(at, decimals) ||
        decimals > static_cast<std::uint64_t>(clsCurrency::kMaxDecimals)) {
        Clear();
        return false;
    }
    value_ =
        clsCurrency::FromMantissa(static_cast<std::int64_t>(mantissa), static_cast<int>(decimals));
    pos = at;
    return true;
}

clsString clsVariantCurrency::GetLiteral() const {
    return GetText();
}

// Compares by number whatever the other kind is: a text is parsed, and a date stands for its
// packed bits.
bool clsVariantCurrency::EqualTo(const clsVariant& other) const {
    return value_.AsDouble() == other.GetDouble();
}

bool clsVariantCurrency::GreaterThan(const clsVariant& other) const {
    return value_.AsDouble() > other.GetDouble();
}

bool clsVariantCurrency::LessThan(const clsVariant& other) const {
    return value_.AsDouble() < other.GetDouble();
}

bool clsVariantCurrency::GreaterOrEqual(const clsVariant& other) const {
    return value_.AsDouble() >= other.GetDouble();
}

bool clsVariantCurrency::LessOrEqual(const clsVariant& other) const {
    return value_.AsDouble() <= other.GetDouble();
}

// --- clsVariantDateTime -------------------------------------------------------

namespace {

// Unsigned, so that a packed form with its top bit set becomes a large positive number in
// GetDouble and GetCurrency instead of a negative one.
std::uint64_t PackedBits(const clsDateTime& value) {
    return static_cast<std::uint64_t>(value.Packed());
}

} // namespace

void clsVariantDateTime::Clear() {
    value_.Clear();
}

clsVariant* clsVariantDateTime::Clone() const {
    return CloneOf<clsVariantDateTime>(*this);
}

clsVariant& clsVariantDateTime::Assign(const clsVariant& other) {
    value_ = other.GetDateTime();
    return *this;
}

// Both sides are compared as dates, the other one converted by its own GetDateTime, so a text is
// read as a date and not compared letter by letter.
int clsVariantDateTime::Compare(const clsVariant* other) const {
    if (!other) return 1;
    const auto order = value_ <=> other->GetDateTime();
    return (order > 0) - (order < 0);
}

clsString clsVariantDateTime::GetText() const {
    return value_.Text();
}

// Only the low half of the packed date, which is not enough to rebuild it. GetInt64 and GetUInt64
// carry all the bits, and SetInt64 and SetUInt64 take them back.
std::int32_t clsVariantDateTime::GetInt() const {
    return static_cast<std::int32_t>(value_.Packed());
}

// Truth means that a valid date is held; SetBool(false) matches this by clearing it.
bool clsVariantDateTime::GetBool() const {
    return value_.IsValid();
}

std::int64_t clsVariantDateTime::GetInt64() const {
    return value_.Packed();
}

std::uint64_t clsVariantDateTime::GetUInt64() const {
    return PackedBits(value_);
}

std::int32_t clsVariantDateTime::GetLong() const {
    return static_cast<std::int32_t>(value_.Packed());
}

std::uint32_t clsVariantDateTime::GetULong() const {
    return static_cast<std::uint32_t>(value_.Packed());
}

// The 16-bit and 8-bit getters likewise give just the lowest bytes of the packed form, not a part
// of the date chosen by meaning.
std::int16_t clsVariantDateTime::GetShort() const {
    return static_cast<std::int16_t>(value_.Packed());
}

std::uint16_t clsVariantDateTime::GetUShort() const {
    return static_cast<std::uint16_t>(value_.Packed());
}

std::int8_t clsVariantDateTime::GetChar() const {
    return static_cast<std::int8_t>(value_.Packed());
}

std::uint8_t clsVariantDateTime::GetUChar() const {
    return static_cast<std::uint8_t>(value_.Packed());
}

long double clsVariantDateTime::GetDouble() const {
    return static_cast<long double>(PackedBits(value_));
}

clsDateTime clsVariantDateTime::GetDateTime() const {
    return value_;
}

// A double keeps 53 bits, so a larger packed form may lose its lowest bits here; GetInt64 is the
// exact way out.
clsCurrency clsVariantDateTime::GetCurrency() const {
    return clsCurrency(static_cast<double>(PackedBits(value_)), 2);
}

clsVariant& clsVariantDateTime::SetText(const clsString& text) {
    value_.Parse(text);
    return *this;
}

// The number is taken as a packed date, with its sign extended to 64 bits. SetPacked64 reports
// whether the bits were accepted, but the setters of this kind do not pass that answer on.
clsVariant& clsVariantDateTime::SetInt(std::int32_t value) {
    value_.SetPacked64(value);
    return *this;
}

// No particular date could stand for true, so true leaves the present value as it is.
clsVariant& clsVariantDateTime::SetBool(bool value) {
    if (!value) value_.Clear();
    return *this;
}

clsVariant& clsVariantDateTime::SetInt64(std::int64_t value) {
    value_.SetPacked64(value);
    return *this;
}

clsVariant& clsVariantDateTime::SetUInt64(std::uint64_t value) {
    value_.SetPacked64(static_cast<std::int64_t>(value));
    return *this;
}

clsVariant& clsVariantDateTime::SetLong(std::int32_t value) {
    value_.SetPacked64(value);
    return *this;
}

// Widened without a sign: 4294967295 stays that number, while the same bits given to SetLong would
// arrive as -1.
clsVariant& clsVariantDateTime::SetULong(std::uint32_t value) {
    value_.SetPacked64(static_cast<std::int64_t>(value));
    return *this;
}

clsVariant& clsVariantDateTime::SetShort(std::int16_t value) {
    value_.SetPacked64(value);
    return *this;
}

clsVariant& clsVariantDateTime::SetUShort(std::uint16_t value) {
    value_.SetPacked64(static_cast<std::int64_t>(value));
    return *this;
}

clsVariant& clsVariantDateTime::SetChar(std::int8_t value) {
    value_.SetPacked64(value);
    return *this;
}

clsVariant& clsVariantDateTime::SetUChar(std::uint8_t value) {
    value_.SetPacked64(static_cast<std::int64_t>(value));
    return *this;
}

// The counterpart of GetDouble: the unsigned cut keeps packed forms of 2^63 and above, and the
// cast back to signed leaves their bits alone.
clsVariant& clsVariantDateTime::SetDouble(double value) {
    value_.SetPacked64(static_cast<std::int64_t>(TowardZeroUnsigned(value)));
    return *this;
}

clsVariant& clsVariantDateTime::SetDateTime(const clsDateTime& value) {
    value_ = value;
    return *this;
}

// The amount is itself read as a packed date, with any decimals cut off.
clsVariant& clsVariantDateTime::SetCurrency(const clsCurrency& value) {
    value_.SetPacked64(static_cast<std::int64_t>(TowardZeroUnsigned(Amount(value))));
    return *this;
}

// | varint  the eight packed bytes as one little-endian integer (0: no date) |
bool clsVariantDateTime::WriteValue(clsString& buffer) const {
    buffer.AppendVarUInt64(PackedBits(value_));
    return true;
}

// The date is already set by the test itself, so success only has to move pos. Zero passes even if
// SetPacked64 refuses it, because that is how an empty date is stored.
bool clsVariantDateTime::ReadValue(const clsString& buffer, int& pos) {
    int at = pos;
    std::uint64_t packed = 0;
    // The writer stores a valid date or 0; anything else is damage.
    if (!buffer.ReadVarUInt64(at, packed) ||
        (!value_.SetPacked64(static_cast<std::int64_t>(packed)) && packed != 0)) {
        Clear();
        return false;
    }
    pos = at;
    return true;
}

// Uses the ISO form in single quotes, whereas GetText gives the form of clsDateTime::Text.
clsString clsVariantDateTime::GetLiteral() const {
    return Quote(value_.IsoText(false), '\'');
}

bool clsVariantDateTime::EqualTo(const clsVariant& other) const {
    return value_ == other.GetDateTime();
}

bool clsVariantDateTime::GreaterThan(const clsVariant& other) const {
    return value_ > other.GetDateTime();
}

bool clsVariantDateTime::LessThan(const clsVariant& other) const {
    return value_ < other.GetDateTime();
}

bool clsVariantDateTime::GreaterOrEqual(const clsVariant& other) const {
    return value_ >= other.GetDateTime();
}

bool clsVariantDateTime::LessOrEqual(const clsVariant& other) const {
    return value_ <= other.GetDateTime();
}

// --- clsVariantString ---------------------------------------------------------

void clsVariantString::Clear() {
    value_.Clear(true);
}

clsVariant* clsVariantString::Clone() const {
    return CloneOf<clsVariantString>(*this);
}

// Takes the text form of the source, so a currency arrives with exact digits, while SetCurrency
// goes through a double.
clsVariant& clsVariantString::Assign(const clsVariant& other) {
    value_ = other.GetText();
    return *this;
}

int clsVariantString::Compare(const clsVariant* other) const {
    if (!other) return 1;
    // The empty case below works with 0 and 1: "a" against an empty text gives 1 - 0 = 1, the
    // reverse gives -1, and two empty texts give 0.
    const clsString text = other->GetText();
    // An empty text is below any other, whether or not it holds a buffer.
    if (value_.IsEmpty() || text.IsEmpty()) return !value_.IsEmpty() - !text.IsEmpty();
    const int r = value_.Match(text, clsString::kMatchCompare, false);
    return (r > 0) - (r < 0);
}

clsString clsVariantString::GetText() const {
    return value_;
}

std::int32_t clsVariantString::GetInt() const {
    return Atol32(value_.c_str());
}

bool clsVariantString::GetBool() const {
    return value_.ToBool(false);
}

std::int64_t clsVariantString::GetInt64() const {
    return value_.ToInt64Or(0);
}

// Has its own unsigned reader, because values above 2^63 - 1 would not fit the signed one.
std::uint64_t clsVariantString::GetUInt64() const {
    return value_.ToUInt64Or(0);
}

std::int32_t clsVariantString::GetLong() const {
    return Atol32(value_.c_str());
}

std::uint32_t clsVariantString::GetULong() const {
    return static_cast<std::uint32_t>(Atol32(value_.c_str()));
}

// The narrow getters read a 32-bit number and keep its low bits, so "70000" answers 4464 here and
// 112 from GetChar.
std::int16_t clsVariantString::GetShort() const {
    return static_cast<std::int16_t>(Atol32(value_.c_str()));
}

std::uint16_t clsVariantString::GetUShort() const {
    return static_cast<std::uint16_t>(Atol32(value_.c_str()));
}

std::int8_t clsVariantString::GetChar() const {
    return static_cast<std::int8_t>(Atol32(value_.c_str()));
}

std::uint8_t clsVariantString::GetUChar() const {
    return static_cast<std::uint8_t>(Atol32(value_.c_str()));
}

long double clsVariantString::GetDouble() const {
    return value_.ToDouble(0);
}

clsDateTime clsVariantString::GetDateTime() const {
    return clsDateTime(value_);
}

clsCurrency clsVariantString::GetCurrency() const {
    return value_.ToCurrency();
}

clsVariant& clsVariantString::SetText(const clsString& text) {
    value_ = text;
    return *this;
}

clsVariant& clsVariantString::SetInt(std::int32_t value) {
    value_ = static_cast<int>(value);
    return *this;
}

// Stores digits, not the words that clsVariantBool::GetLiteral uses.
clsVariant& clsVariantString::SetBool(bool value) {
    value_ = value ? "1" : "0";
    return *this;
}

clsVariant& clsVariantString::SetInt64(std::int64_t value) {
    value_.SetInt64(value);
    return *this;
}

clsVariant& clsVariantString::SetUInt64(std::uint64_t value) {
    // Every digit: a double would keep only the first 53 bits.
    value_.SetUInt64(value);
    return *this;
}

clsVariant& clsVariantString::SetLong(std::int32_t value) {
    value_ = static_cast<int>(value);
    return *this;
}

// Goes through the 64-bit formatter, since a cast to int would write 4294967295 as -1.
clsVariant& clsVariantString::SetULong(std::uint32_t value) {
    value_.SetUInt64(value);
    return *this;
}

clsVariant& clsVariantString::SetShort(std::int16_t value) {
    value_ = static_cast<int>(value);
    return *this;
}

clsVariant& clsVariantString::SetUShort(std::uint16_t value) {
    value_.SetUInt64(value);
    return *this;
}

// The cast to int makes the value a number and not a character: 65 is stored as "65", not as "A".
clsVariant& clsVariantString::SetChar(std::int8_t value) {
    value_ = static_cast<int>(value);
    return *this;
}

clsVariant& clsVariantString::SetUChar(std::uint8_t value) {
    value_.SetUInt64(value);
    return *this;
}

clsVariant& clsVariantString::SetDouble(double value) {
    value_.SetDouble(value);
    return *this;
}

// Stores the date as a number, whereas Assign from a date variant stores its readable text.
clsVariant& clsVariantString::SetDateTime(const clsDateTime& value) {
    value_.SetDouble(value.ToDouble());
    return *this;
}

clsVariant& clsVariantString::SetCurrency(const clsCurrency& value) {
    value_.SetDouble(Amount(value));
    return *this;
}

// | varint  length n (0 for the empty text) |
// | n bytes                                 |
bool clsVariantString::WriteValue(clsString& buffer) const {
    // The length in front makes the text self-delimiting, so TABs and NUL bytes inside it need no
    // escaping. "abc" is stored as 3 and its three bytes.
    const int n = value_.Length();
    buffer.AppendVarUInt32(static_cast<std::uint32_t>(n));
    if (n > 0) buffer.Append(value_.c_str(), n);
    return true;
}

bool clsVariantString::ReadValue(const clsString& buffer, int& pos) {
    int at = pos;
    std::uint64_t n = 0;
    // The length is held against the bytes that remain before it is cast to int: with 10 bytes and
    // at on 4, at most 6 are accepted. A text running past the first 64 bytes of ReadFromFile
    // fails here, which makes that method read on and try again.
    if (!buffer.ReadVarUInt64(at, n) || n > static_cast<std::uint64_t>(buffer.Length() - at)) {
        Clear();
        return false;
    }
    if (n == 0)
        value_.Clear(true);
    else
        value_ = ReadBytes(buffer, at, static_cast<int>(n));
    pos = at;
    return true;
}

clsString clsVariantString::GetLiteral() const {
    return Quote(value_, '\'');
}

// Texts of different length are unequal without being compared.
bool clsVariantString::EqualTo(const clsVariant& other) const {
    const clsString text = other.GetText();
    return value_.Length() == text.Length() && value_.Compare(text, false) == 0;
}

// The ordering tests compare characters, not amounts: the text "10" is below the integer 9,
// because '1' comes before '9'.
bool clsVariantString::GreaterThan(const clsVariant& other) const {
    return value_.Compare(other.GetText(), false) > 0;
}

bool clsVariantString::LessThan(const clsVariant& other) const {
    return value_.Compare(other.GetText(), false) < 0;
}

bool clsVariantString::GreaterOrEqual(const clsVariant& other) const {
    return value_.Compare(other.GetText(), false) >= 0;
}

bool clsVariantString::LessOrEqual(const clsVariant& other) const {
    return value_.Compare(other.GetText(), false) <= 0;
}

} // namespace quilbase
