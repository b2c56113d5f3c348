/*
 * Implements a value that holds a text, a double, an unsigned integer, a range name or an error,
 * and converts between them on demand. The setters write the kind and all the fields together, so
 * a value that changes kind keeps nothing of its old one. The readings pick the field the kind
 * makes valid, or convert the text. The four basic operations first settle errors through
 * TakeError, then read both sides and store through a setter, so the receiver may change kind.
 * Comparisons and logic change neither side and let the left kind choose the readings.
 */
#include "expr/Clsoperando.h"

#include "QuilBase/Clsvariant.h"

#include <cmath>
#include <limits>

using quilbase::clsString;

namespace zorvan {

namespace {

// Out of range (and NaN) gives the lowest value, as the signed 64-bit cut does.
std::int32_t TowardZeroInt32(double value) {
    // The cut to 64 bits comes first so that the range test works on a whole number: -2.7 gives
    // -2, while 3000000000 passes the 32-bit maximum and gives -2147483648.
    const std::int64_t whole = quilbase::TowardZero(value);
    if (whole < std::numeric_limits<std::int32_t>::min() ||
        whole > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(whole);
}

} // namespace

clsOperando::clsOperando(double value) {
    SetNumber(value);
}

clsOperando::clsOperando(const char* text) {
    SetText(text);
}

// Every variable a caller sets comes through here: the copy construction
// puts a short text straight in place, where an assignment takes the general
// path. It also copies the flag byte, which an assignment never does: that
// goes back to 0, as SetText leaves it.
clsOperando::clsOperando(const clsString& text) : text_(text) {
    text_.SetFlag(0);
}

// --- Setters ---------------------------------------------------------------

void clsOperando::SetText(const char* text) {
    SetText(clsString(text));
}

void clsOperando::SetText(const clsString& text) {
    kind_ = okText;
    text_ = text;
    number_ = 0;
    integer_ = 0;
    errorPosition_ = 0;
}

// The integer field is filled here, once, because GetUInt64 answers it without converting again:
// 2.7 keeps 2, and -1 keeps the bits of -1, read as 18446744073709551615.
void clsOperando::SetNumber(double value) {
    kind_ = okNumber;
    text_.Clear();
    number_ = value;
    integer_ = quilbase::TowardZeroUnsigned(value);
    errorPosition_ = 0;
}

// The double is exact only up to 2^53; larger values may be rounded in number_, so integer_ is the
// one to rely on for this kind.
void clsOperando::SetUInt64(std::uint64_t value) {
    kind_ = okInteger;
    text_.Clear();
    number_ = static_cast<double>(value);
    integer_ = value;
    errorPosition_ = 0;
}

// The kind is number, not integer, so later arithmetic runs on doubles: 7 set here and divided by
// 2 gives 3.5, where SetUInt64 on both sides would give 3.
void clsOperando::SetInt(std::int32_t value) {
    kind_ = okNumber;
    text_.Clear();
    number_ = value;
    integer_ = static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
    errorPosition_ = 0;
}

void clsOperando::SetRange(const clsString& text) {
    SetText(text);
    // Has to follow SetText, which sets the kind to okText.
    kind_ = okRange;
}

void clsOperando::SetError(std::int32_t position) {
    kind_ = okError;
    text_.Clear();
    number_ = 0;
    integer_ = 0;
    errorPosition_ = position;
}

// Copies only what the source's kind makes valid and resets the rest, which keeps the field
// invariants whatever this operand held before.
void clsOperando::Assign(const clsOperando& other) {
    if (&other == this) return;
    kind_ = other.kind_;
    switch (other.kind_) {
    case okText:
    case okRange:
        text_ = other.text_;
        number_ = 0;
        integer_ = 0;
        errorPosition_ = 0;
        break;
    case okError:
        text_.Clear();
        number_ = other.number_;
        integer_ = other.integer_;
        errorPosition_ = other.errorPosition_;
        break;
    default:
        text_.Clear();
        number_ = other.number_;
        integer_ = other.integer_;
        errorPosition_ = 0;
        break;
    }
}

// --- Readings --------------------------------------------------------------

clsString clsOperando::GetText() const {
    // Stays empty for an error, which is why joining an error on the right adds nothing.
    clsString text;
    switch (kind_) {
    case okNumber:
        text.SetDouble(number_);
        break;
    case okInteger:
        text.SetUInt64(integer_);
        break;
    case okError:
        break;
    default:
        text = text_;
        break;
    }
    return text;
}

double clsOperando::GetNumber(bool commaDecimal) const {
    switch (kind_) {
    case okText:
    case okRange:
        return text_.ToDouble(0, commaDecimal);
    case okNumber:
        return number_;
    case okInteger:
        return static_cast<double>(integer_);
    default:
        return 0;
    }
}

std::uint64_t clsOperando::GetUInt64() const {
    switch (kind_) {
    case okText:
    case okRange:
        return text_.ToUInt64Or(0);
    case okNumber:
    case okInteger:
        return integer_;
    default:
        return 0;
    }
}

std::int32_t clsOperando::GetInt() const {
    // Goes through the double for integers too, so an integer of 5000000000 is out of range and
    // gives the lowest 32-bit value.
    return TowardZeroInt32(GetNumber(false));
}

int clsOperando::GetLength() const {
    switch (kind_) {
    case okText:
        // A text is measured in place, without the copy GetText would make; a number has to be
        // formatted first, so 12.5 has length 4.
        return text_.Length();
    case okError:
        return 0;
    default:
        return GetText().Length();
    }
}

// --- Arithmetic ------------------------------------------------------------

bool clsOperando::TakeError(const clsOperando& right) {
    // An error on the left wins and keeps its own position, even when the right side is an error
    // as well.
    if (kind_ == okError) return true;
    if (right.kind_ == okError) {
        SetError(right.errorPosition_);
        return true;
    }
    return false;
}

// Integers stay integers only when both sides are; an integer plus a number or a text becomes a
// number. Both readings are taken before the setter runs, so an operand can be added to itself.
clsOperando& clsOperando::Add(const clsOperando& right) {
    if (TakeError(right)) return *this;
    if (BothIntegers(right))
        SetUInt64(integer_ + right.integer_);
    else
        SetNumber(GetNumber(false) + right.GetNumber(false));
    return *this;
}

// Between two integers a negative result wraps: 2 - 5 gives 18446744073709551613. Between numbers
// it gives -3.
clsOperando& clsOperando::Subtract(const clsOperando& right) {
    if (TakeError(right)) return *this;
    if (BothIntegers(right))
        SetUInt64(integer_ - right.integer_);
    else
        SetNumber(GetNumber(false) - right.GetNumber(false));
    return *this;
}

clsOperando& clsOperando::Multiply(const clsOperando& right) {
    if (TakeError(right)) return *this;
    if (BothIntegers(right))
        SetUInt64(integer_ * right.integer_);
    else
        SetNumber(GetNumber(false) * right.GetNumber(false));
    return *this;
}

clsOperando& clsOperando::Divide(const clsOperando& right) {
    if (TakeError(right)) return *this;
    if (BothIntegers(right)) {
        // Tested apart from the double case because dividing integers by zero is undefined in C++,
        // not an infinity.
        if (right.integer_ == 0)
            SetError(0);
        else
            SetUInt64(integer_ / right.integer_);
        return *this;
    }
    // A text divisor is converted here, so an empty text counts as zero and makes the error.
    const double divisor = right.GetNumber(false);
    if (divisor == 0 || std::isnan(divisor))
        SetError(0);
    else
        SetNumber(GetNumber(false) / divisor);
    return *this;
}

clsOperando clsOperando::Difference(const clsOperando& left, const clsOperando& right) {
    clsOperando result(left);
    result.Subtract(right);
    return result;
}

clsOperando& clsOperando::Concat(const clsOperando& right) {
    // Only the left side is tested. The result is a text whatever the kinds were: the numbers 1
    // and 2 give the text "12".
    if (kind_ == okError) return *this;
    SetText(GetText() + right.GetText());
    return *this;
}

clsOperando& clsOperando::Floor() {
    // Integers are already whole and keep their kind; the others become numbers, rounded downward
    // and not toward zero, so -2.5 gives -3.
    if (kind_ == okError || kind_ == okInteger) return *this;
    SetNumber(std::floor(GetNumber(false)));
    return *this;
}

// --- Comparison and logic --------------------------------------------------

int clsOperando::Compare(const clsOperando& right) const {
    switch (kind_) {
    case okText:
        return right.kind_ == okText || right.kind_ == okRange
                   ? text_.Compare(right.text_, false)
                   : text_.Compare(right.GetText(), false);
    case okNumber:
    case okRange: {
        const double a = GetNumber(false);
        const double b = right.GetNumber(false);
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    case okInteger: {
        // The right side is cut to an integer first, so the order of the operands matters: integer
        // 2 against number 2.7 is equal, but number 2.7 against integer 2 is greater.
        const std::uint64_t b = right.GetUInt64();
        return integer_ < b ? -1 : (integer_ > b ? 1 : 0);
    }
    default:
        return -1;
    }
}

// The error test is needed beside Compare, since an error on the right reads as 0 and would equal
// the number 0.
bool clsOperando::IsEqual(const clsOperando& right) const {
    return !EitherIsError(right) && Compare(right) == 0;
}

// Not the negation of IsEqual: with an error on either side both are false.
bool clsOperando::IsNotEqual(const clsOperando& right) const {
    return !EitherIsError(right) && Compare(right) != 0;
}

bool clsOperando::IsGreater(const clsOperando& right) const {
    return !EitherIsError(right) && Compare(right) > 0;
}

bool clsOperando::IsGreaterOrEqual(const clsOperando& right) const {
    return !EitherIsError(right) && Compare(right) >= 0;
}

bool clsOperando::IsLess(const clsOperando& right) const {
    return !EitherIsError(right) && Compare(right) < 0;
}

bool clsOperando::IsLessOrEqual(const clsOperando& right) const {
    return !EitherIsError(right) && Compare(right) < 1;
}

bool clsOperando::And(const clsOperando& right) const {
    if (EitherIsError(right)) return false;
    // The unsigned reading drops fractions: integer 1 and number 0.5 give false, while number 1
    // and number 0.5 give true.
    if (kind_ == okInteger) return integer_ != 0 && right.GetUInt64() != 0;
    return GetNumber(false) != 0 && right.GetNumber(false) != 0;
}

bool clsOperando::Or(const clsOperando& right) const {
    // An error on the right makes this false even when the left side is nonzero.
    if (EitherIsError(right)) return false;
    if (kind_ == okInteger) return integer_ != 0 || right.GetUInt64() != 0;
    return GetNumber(false) != 0 || right.GetNumber(false) != 0;
}

} // namespace zorvan
