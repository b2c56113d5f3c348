#include "QuilBase/Numbertext.h"

#include "QuilBase/Baseutils.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace quilbase {
namespace {

// A number as plain decimal digits: its sign, the digits before the point
// and those after it.
struct Digits {
    bool negative = false;
    std::string whole;
    std::string fraction;
};

// "-", digits, and at most one "." followed by digits; false for any other text.
bool Split(std::string_view text, Digits& out) {
    out.negative = !text.empty() && text.front() == '-';
    if (out.negative) text.remove_prefix(1);
    const std::size_t point = text.find('.');
    out.whole = std::string(text.substr(0, point));
    out.fraction = point == std::string_view::npos ? std::string() : std::string(text.substr(point + 1));
    if (out.whole.empty() || (point != std::string_view::npos && out.fraction.empty()))
        return false;
    for (char c : out.whole + out.fraction)
        if (!IsAsciiDigit(c)) return false;
    return true;
}

// Adds one to the last digit of the whole part followed by the fraction,
// carrying leftwards; a carry out of the first digit adds a digit in front.
void RoundUp(Digits& d) {
    std::string all = d.whole + d.fraction;
    int i = static_cast<int>(all.size()) - 1;
    for (; i >= 0 && all[static_cast<std::size_t>(i)] == '9'; --i)
        all[static_cast<std::size_t>(i)] = '0';
    if (i >= 0)
        ++all[static_cast<std::size_t>(i)];
    else
        all.insert(all.begin(), '1');
    const std::size_t whole = all.size() - d.fraction.size();
    d.whole = all.substr(0, whole);
    d.fraction = all.substr(whole);
}

// The digits in the form (invariants 2 and 4).
clsString Written(Digits d, const NumberForm& form) {
    if (form.decimals >= 0) {
        const auto keep = static_cast<std::size_t>(form.decimals);
        if (d.fraction.size() > keep) {
            const bool up = d.fraction[keep] >= '5';
            d.fraction.resize(keep);
            if (up) RoundUp(d);
        } else if (!form.trim) {
            d.fraction.resize(keep, '0');
        }
    }
    if (form.trim) d.fraction.erase(d.fraction.find_last_not_of('0') + 1);
    const std::size_t first = d.whole.find_first_not_of('0');
    d.whole = first == std::string::npos ? "0" : d.whole.substr(first);

    std::string text;
    if (d.negative && (d.whole + d.fraction).find_first_not_of('0') != std::string::npos)
        text += '-';
    for (std::size_t i = 0; i < d.whole.size(); ++i) {
        if (form.grouping && i > 0 && (d.whole.size() - i) % 3 == 0) text += '.';
        text += d.whole[i];
    }
    if (!d.fraction.empty()) text += ',' + d.fraction;
    return clsString(std::string_view(text));
}

// Each kind's form, in the order of NumberKind: the defaults, then what
// the application installs at start (invariant 7).
constexpr std::array<NumberForm, kKinds> kDefaultKindForms = {{
    kFieldForm,
    kFieldForm,
    {2, NumberForm::kTrimmed, NumberForm::kGrouped},
    {NumberForm::kHeld, NumberForm::kFixed, NumberForm::kGrouped},
    {0, NumberForm::kFixed, NumberForm::kPlain},
}};
std::array<NumberForm, kKinds> gKindForms = kDefaultKindForms;
static_assert(static_cast<int>(NumberKind::kKey) + 1 == kKinds, "one form a kind");

std::size_t IndexOf(NumberKind kind) {
    return static_cast<std::size_t>(kind);
}

} // namespace

clsString NumberText(double value, const NumberForm& form) {
    if (form.decimals == NumberForm::kHeld) return DecimalText(clsString().SetReal(value), form);
    // The shortest fixed text that reads back as value: the digits a person
    // typed (invariant 2). A double's fixed form ends within 1100 characters.
    char text[1100];
    const auto printed = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    if (printed.ec != std::errc{}) return clsString().SetDouble(value);
    Digits d;
    const std::string_view plain(text, static_cast<std::size_t>(printed.ptr - text));
    if (!Split(plain, d)) return clsString(plain);
    return Written(d, form);
}

clsString ScaledText(std::int64_t mantissa, int scale, const NumberForm& form) {
    Digits d;
    d.negative = mantissa < 0;
    // The magnitude in unsigned arithmetic: INT64_MIN has none as a signed value.
    const std::uint64_t magnitude =
        d.negative ? std::uint64_t{0} - static_cast<std::uint64_t>(mantissa)
                   : static_cast<std::uint64_t>(mantissa);
    std::string digits = std::to_string(magnitude);
    const auto decimals = static_cast<std::size_t>(scale < 0 ? 0 : scale > 18 ? 18 : scale);
    if (digits.size() <= decimals) digits.insert(0, decimals + 1 - digits.size(), '0');
    d.whole = digits.substr(0, digits.size() - decimals);
    d.fraction = digits.substr(digits.size() - decimals);
    return Written(d, form);
}

clsString DecimalText(const clsString& plain, const NumberForm& form) {
    Digits d;
    if (!Split(plain.View(), d)) return plain;
    return Written(d, form);
}

clsString KindText(NumberKind kind, double value) {
    return NumberText(value, KindForm(kind));
}

clsString KindText(NumberKind kind, const clsString& plain) {
    return DecimalText(plain, KindForm(kind));
}

NumberForm KindForm(NumberKind kind) {
    return gKindForms[IndexOf(kind)];
}

NumberForm DefaultKindForm(NumberKind kind) {
    return kDefaultKindForms[IndexOf(kind)];
}

void SetKindForm(NumberKind kind, const NumberForm& form) {
    gKindForms[IndexOf(kind)] = form;
}

} // namespace quilbase
