#include "QuilBase/Clscurrency.h"

#include "QuilBase/Baseutils.h"
#include "QuilBase/Clsstring.h"

#include <cmath>

namespace quilbase {

int clsCurrency::HoldDecimals(int decimals) {
    if (decimals < 0) return kDefaultDecimals;
    return decimals > kMaxDecimals ? kMaxDecimals : decimals;
}

clsCurrency::clsCurrency(double value, int decimals) : decimals_(HoldDecimals(decimals)) {
    SetDouble(value);
}

clsCurrency clsCurrency::FromMantissa(std::int64_t mantissa, int decimals) {
    clsCurrency c;
    c.mantissa_ = mantissa;
    c.decimals_ = HoldDecimals(decimals);
    return c;
}

clsCurrency& clsCurrency::SetDouble(double value) {
    const double product = static_cast<double>(Baseutils::Pow10(decimals_)) * value;
    // Halves move away from zero. A product beyond the 64-bit range cannot be
    // converted (undefined behaviour), so it saturates instead.
    const double rounded = std::round(product);
    constexpr double kLimit = 9223372036854775808.0; // 2^63
    if (std::isnan(rounded))
        mantissa_ = 0;
    else if (rounded >= kLimit)
        mantissa_ = INT64_MAX;
    else if (rounded < -kLimit)
        mantissa_ = INT64_MIN;
    else
        mantissa_ = static_cast<std::int64_t>(rounded);
    return *this;
}

clsCurrency& clsCurrency::operator=(const clsString& text) {
    return *this = text.ToCurrency();
}

long double clsCurrency::ToDouble() const {
    return static_cast<long double>(mantissa_) /
           static_cast<long double>(Baseutils::Pow10(decimals_));
}

long double clsCurrency::AsDouble() const {
    if (decimals_ < 0 || decimals_ > 18) return 0;
    return ToDouble();
}

int clsCurrency::Compare(const clsCurrency& other) const {
    if (&other == this) return 0;
    // Scaled in 128 bits: the 64-bit product of a large amount would overflow.
    __extension__ using Wide = __int128;
    Wide mine = mantissa_;
    Wide theirs = other.mantissa_;
    const int d = decimals_ - other.decimals_;
    if (d > 0) theirs *= Baseutils::Pow10(d);
    if (d < 0) mine *= Baseutils::Pow10(-d);
    if (mine == theirs) return 0;
    return mine > theirs ? 1 : -1;
}

clsString clsCurrency::Format(bool commaDecimal, bool thousands) const {
    const char point = commaDecimal ? ',' : '.';
    const char group = static_cast<char>(point ^ 2);
    const bool negative = mantissa_ < 0;
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(mantissa_)
                                             : static_cast<std::uint64_t>(mantissa_);
    // At least one digit before the decimal places.
    clsString digits;
    digits.SetUInt64(magnitude, false, 10, decimals_ + 1, false);
    const char* d = digits.c_str();
    const int whole = digits.Length() - decimals_;

    clsString out;
    out.Reserve(digits.Length() + whole / 3 + 3, false);
    if (negative) out += '-';
    for (int i = 0; i < whole; ++i) {
        if (thousands && i > 0 && (whole - i) % 3 == 0) out += group;
        out += d[i];
    }
    if (decimals_ > 0) {
        out += point;
        out.Append(d + whole, decimals_);
    }
    return out;
}

// --- clsString members that read and write money -----------------------

clsString::clsString(const clsCurrency& value) : clsString(value.Format(false, false)) {
    // Zero decimals at the end go, and then a point with nothing after it.
    if (value.Decimals() > 0) TrimRight('0').TrimRight('.');
}

clsCurrency clsString::ToCurrency() const {
    // ToDouble's reading: blanks in front are skipped.
    const char* p = c_str();
    while (*p == ' ')
        ++p;
    std::int64_t mantissa = 0;
    if (StrToScaled(p, false, clsCurrency::kDefaultDecimals, mantissa))
        return clsCurrency::FromMantissa(mantissa, clsCurrency::kDefaultDecimals);
    // A base prefix, an exponent or an amount beyond the mantissa: through a
    // double, which saturates.
    return clsCurrency(ToDouble(0, false), clsCurrency::kDefaultDecimals);
}

void clsString::GetValue(clsCurrency& target) const {
    target = ToCurrency();
}

} // namespace quilbase
