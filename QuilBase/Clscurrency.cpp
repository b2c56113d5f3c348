#include "QuilBase/Clscurrency.h"

#include "QuilBase/Baseutils.h"
#include "QuilBase/Clsstring.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace quilbase {

namespace {

// What lifts a value stored just below its half over it.
constexpr double kHalf = 0.50000000001;
// Factors this large could overflow while they are split: their products
// are far beyond any amount and saturate anyway.
constexpr double kSplittable = 0x1p900;

// a x b as hi + lo exactly, hi the rounded product (Dekker's product: each
// factor split into halves of 26 bits, whose products are exact).
void ExactProduct(double a, double b, double& hi, double& lo) {
    hi = a * b;
    if (a > kSplittable || b > kSplittable) {
        lo = 0;
        return;
    }
    constexpr double kSplit = 134217729.0; // 2^27 + 1
    const double ta = kSplit * a;
    const double ah = ta - (ta - a);
    const double al = a - ah;
    const double tb = kSplit * b;
    const double bh = tb - (tb - b);
    const double bl = b - bh;
    lo = ((ah * bh - hi) + ah * bl + al * bh) + al * bl;
}

} // namespace

std::int64_t RoundHalfAway(double value, double scale, double divisor) {
    if (std::isnan(value) || std::isnan(scale) || std::isnan(divisor)) return 0;
    // The rule is the same on both sides of zero: worked on magnitudes.
    const bool negative = ((value < 0) != (scale < 0)) != (divisor < 0);
    constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
    const std::int64_t saturated = negative ? std::numeric_limits<std::int64_t>::min() : kMost;
    const double d = std::fabs(divisor);
    double hi = 0;
    double lo = 0;
    ExactProduct(std::fabs(value), std::fabs(scale), hi, lo);
    if (d != 1) {
        // The quotient, and what its rounding left out: hi - q x d is exact.
        const double q = hi / d;
        double ph = 0;
        double pl = 0;
        ExactProduct(q, d, ph, pl);
        lo = (((hi - ph) - pl) + lo) / d;
        hi = q;
    }
    // 2^63 and beyond, infinity and a division by 0 included.
    if (!(hi < 0x1p63)) return saturated;
    const double whole = std::trunc(hi);
    // The exact value is whole + fraction; below 2^52 the fraction is under
    // 1 and its sum with the bias decides alone.
    const double t = ((hi - whole) + lo) + kHalf;
    std::int64_t n = static_cast<std::int64_t>(whole);
    if (t >= 1 && t < 2)
        ++n;
    else if (!(t >= 0 && t < 1))
        n += static_cast<std::int64_t>(std::floor(t));
    return negative ? -n : n;
}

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
    mantissa_ = RoundHalfAway(value, static_cast<double>(Baseutils::Pow10(decimals_)));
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
