#include "table/Fieldinput.h"

#include "QuilBase/Baseutils.h"
#include "QuilBase/Clscurrency.h"
#include "QuilBase/Clsdatetime.h"
#include "QuilBase/Numbertext.h"
#include "table/Clsfield.h"
#include "table/Fieldtypes.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

namespace zorvan {
namespace {

__extension__ using Wide = unsigned __int128;

// A number as typed: sign, the digits before the decimal point (grouping
// characters dropped, leading zeros kept) and those after it.
struct TypedNumber {
    bool negative = false;
    std::string whole;
    std::string fraction;
};

// The thousands separator of a typed number, 0 for none: of "." and ","
// both present, the first; one of them present more than once, that one; a
// lone one is the decimal separator, as an Italian writes it ("0,125" is an
// eighth, never 125; ".500" a half). A lone "." after digits and before
// exactly three more reads two ways and is refused before this, unless
// both readings are the same number ("0.000").
char GroupOf(std::string_view text) {
    const std::size_t first = text.find_first_of(".,");
    if (first == std::string_view::npos) return 0;
    const char mark = text[first];
    const char other = mark == '.' ? ',' : '.';
    if (text.find(other) != std::string_view::npos) return mark;
    return text.find(mark, first + 1) != std::string_view::npos ? mark : 0;
}

// The whole text as one decimal number (GroupOf); false when any character
// is left over, there is no digit, or the thousands are not grouped as
// thousands are: one to three digits, then groups of three ("1.23.4").
bool ReadNumber(std::string_view text, TypedNumber& out) {
    const char group = GroupOf(text);
    std::size_t i = 0;
    out.negative = i < text.size() && text[i] == '-';
    if (out.negative) ++i;
    int inGroup = 0; // digits since the start or the last separator
    bool grouped = false;
    for (; i < text.size() && (quilbase::IsAsciiDigit(text[i]) || (group && text[i] == group)); ++i) {
        if (text[i] != group) {
            out.whole += text[i];
            ++inGroup;
            continue;
        }
        if (inGroup == 0 || (grouped ? inGroup != 3 : inGroup > 3)) return false;
        grouped = true;
        inGroup = 0;
    }
    if (grouped && inGroup != 3) return false;
    if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
        for (++i; i < text.size() && quilbase::IsAsciiDigit(text[i]); ++i)
            out.fraction += text[i];
    }
    return i == text.size() && !(out.whole.empty() && out.fraction.empty());
}

// The digits as a number, or false beyond limit.
bool DigitsWithin(const std::string& digits, Wide limit, Wide& value) {
    value = 0;
    for (char c : digits) {
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > limit) return false;
    }
    return true;
}

bool AllZeros(const std::string& digits) {
    return digits.find_first_not_of('0') == std::string::npos;
}

std::string WithoutTrailingZeros(std::string digits) {
    digits.erase(digits.find_last_not_of('0') + 1);
    return digits;
}

FieldInput Accept(const clsString& stored) {
    FieldInput answer;
    answer.accepted = true;
    answer.stored = stored;
    return answer;
}

FieldInput Refuse(const clsString& takes = clsString()) {
    FieldInput answer;
    answer.takes = takes;
    return answer;
}

// A whole number from -(lowest) to highest. The checks of a type answer a
// refusal without its words, which CheckType adds.
FieldInput CheckWhole(std::string_view text, Wide lowest, Wide highest) {
    TypedNumber n;
    Wide value = 0;
    if (!ReadNumber(text, n) || !AllZeros(n.fraction) ||
        !DigitsWithin(n.whole, n.negative ? lowest : highest, value))
        return Refuse();
    clsString stored;
    stored.SetUInt64(static_cast<std::uint64_t>(value), n.negative && value != 0);
    return Accept(stored);
}

FieldInput CheckMoney(std::string_view text) {
    TypedNumber n;
    if (!ReadNumber(text, n)) return Refuse();
    std::string cents = WithoutTrailingZeros(n.fraction);
    if (cents.size() > 2) return Refuse();
    cents.resize(2, '0');
    Wide value = 0;
    if (!DigitsWithin(n.whole + cents, static_cast<Wide>(INT64_MAX), value)) return Refuse();
    const auto mantissa = static_cast<std::int64_t>(value);
    return Accept(quilbase::clsCurrency::FromMantissa(n.negative ? -mantissa : mantissa, 2)
                      .Format(false, false));
}

// A number whose magnitude stays below limit (the first value that rounds to
// an infinity in the cell's type).
FieldInput CheckReal(std::string_view text, double limit) {
    TypedNumber n;
    if (!ReadNumber(text, n)) return Refuse();
    std::string plain = n.negative ? "-" : "";
    plain += n.whole.empty() ? "0" : n.whole;
    const std::string fraction = WithoutTrailingZeros(n.fraction);
    if (!fraction.empty()) plain += "." + fraction;
    const clsString stored(plain.c_str());
    const double value = stored.ToDouble(0, false);
    if (!(std::fabs(value) < limit)) return Refuse();
    return Accept(stored);
}

FieldInput CheckBool(const clsString& text) {
    static constexpr const char* kTrue[] = {"1", "vero", "si", "s\xEC", "true", "yes"};
    static constexpr const char* kFalse[] = {"0", "falso", "no", "false"};
    const clsString folded = quilbase::LowerCase(text);
    for (const char* word : kTrue)
        if (folded == word) return Accept("1");
    for (const char* word : kFalse)
        if (folded == word) return Accept("0");
    return Refuse();
}

FieldInput CheckDate(const clsString& text) {
    quilbase::clsDateTime date;
    if (!date.Parse(text)) return Refuse();
    return Accept(clsString(date));
}

// A bound as the table of formats writes one: "50.000", "0,125". The
// type's own bounds come as their plain digits, which a double may not hold.
clsString BoundText(const clsString& plain) {
    return quilbase::KindText(quilbase::NumberKind::kBound, plain);
}

clsString BoundText(double value) {
    return quilbase::KindText(quilbase::NumberKind::kBound, value);
}

clsString WholeWords(const char* lowest, const char* highest) {
    return "un numero intero da " + BoundText(lowest) + " a " + BoundText(highest);
}

// What each kind takes, in the program's words.
clsString TypeWords(FieldKind kind) {
    switch (kind) {
    case FieldKind::Bool:
        return "vero o falso (1 o 0)";
    case FieldKind::Currency:
        return "un importo con al massimo 2 decimali, fino a " +
               BoundText(clsString("92233720368547758.07"));
    case FieldKind::DateTime:
        return "una data che esista, come 31/12/2024";
    case FieldKind::Double:
    case FieldKind::Float:
        return "un numero, con la virgola o il punto prima dei decimali";
    case FieldKind::Char:
        return "un solo carattere";
    case FieldKind::Short:
        return WholeWords("-32768", "32767");
    case FieldKind::Int:
        return WholeWords("-2147483648", "2147483647");
    case FieldKind::UInt64:
        return WholeWords("0", "18446744073709551615");
    case FieldKind::Text:
        break;
    }
    return clsString();
}

FieldInput CheckTypeOnly(FieldKind kind, const clsString& text) {
    const std::string_view view = text.View();
    switch (kind) {
    case FieldKind::Bool:
        return CheckBool(text);
    case FieldKind::Currency:
        return CheckMoney(view);
    case FieldKind::DateTime:
        return CheckDate(text);
    case FieldKind::Double:
        return CheckReal(view, std::numeric_limits<double>::infinity());
    case FieldKind::Float:
        return CheckReal(view, std::ldexp(1.0, 128) - std::ldexp(1.0, 103));
    case FieldKind::Short:
        return CheckWhole(view, 32768, 32767);
    case FieldKind::Int:
        return CheckWhole(view, Wide{1} << 31, (Wide{1} << 31) - 1);
    case FieldKind::UInt64:
        return CheckWhole(view, 0, UINT64_MAX);
    case FieldKind::Char:
    case FieldKind::Text:
        break;
    }
    return Accept(text);
}

// What the type holds, blanks trimmed and not empty; no range. A character
// is judged as typed by the caller. The words of a refusal are written only
// for a refusal.
FieldInput CheckType(FieldKind kind, const clsString& text) {
    FieldInput answer = CheckTypeOnly(kind, text);
    if (!answer.accepted) answer.takes = TypeWords(kind);
    return answer;
}

// What a range speaks of for a numeric kind; null for the others.
const char* RangeNoun(FieldKind kind) {
    switch (kind) {
    case FieldKind::Currency:
        return "un importo";
    case FieldKind::Double:
    case FieldKind::Float:
        return "un numero";
    case FieldKind::Short:
    case FieldKind::Int:
    case FieldKind::UInt64:
        return "un numero intero";
    default:
        return nullptr;
    }
}

// "un numero da 0 a 100", "un importo non negativo".
clsString RangeWords(const char* noun, const FieldRange& range) {
    const bool low = std::isfinite(range.lowest), high = std::isfinite(range.highest);
    clsString words = noun;
    if (low && high)
        words += " da " + BoundText(range.lowest) + " a " + BoundText(range.highest);
    else if (low)
        words += range.lowest == 0 ? clsString(" non negativo")
                                   : " da " + BoundText(range.lowest) + " in su";
    else if (high)
        words += " fino a " + BoundText(range.highest);
    return words;
}

// The type's check, then the range's (an empty text is no number).
FieldInput CheckInRange(FieldKind kind, const clsString& text, const FieldRange& range) {
    FieldInput answer = CheckType(kind, text);
    const char* noun = RangeNoun(kind);
    // A text that is no number, for a field of whole numbers, is told what
    // the field takes: never of decimals it does not take.
    if (!answer.accepted && noun && range.whole) answer.takes = RangeWords("un numero intero", range);
    if (!answer.accepted || !noun || answer.stored.IsEmpty()) return answer;
    const double value = answer.stored.ToDouble(0, false);
    const bool whole = !range.whole || value == std::trunc(value);
    if (whole && value >= range.lowest && value <= range.highest) return answer;
    return Refuse(RangeWords(range.whole ? "un numero intero" : noun, range));
}

// A number that reads two ways: "-" or nothing, digits, one ".", exactly
// three digits. Both readings as the program writes them unambiguously:
// fifteen hundred "1500", one and a half "1,5".
struct TwoReadings {
    std::string thousands;
    std::string decimal;
};

// A plain decimal text ("-0012.5") as the forms show it ("-12,5"): never
// grouped, as a reading offered must itself read one way.
std::string Shown(const std::string& plain) {
    return quilbase::DecimalText(clsString(plain.c_str()), quilbase::kFieldForm).ToStd();
}

bool AllDigits(std::string_view text) {
    for (char c : text)
        if (!quilbase::IsAsciiDigit(c)) return false;
    return !text.empty();
}

bool ReadsTwoWays(std::string_view text, TwoReadings& out) {
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) text.remove_prefix(1);
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos) return false;
    const std::string whole(text.substr(0, dot));
    const std::string fraction(text.substr(dot + 1));
    if (!AllDigits(whole) || fraction.size() != 3 || !AllDigits(fraction)) return false;
    // "0.000": nought either way.
    if (AllZeros(whole) && AllZeros(fraction)) return false;
    // Each reading as the forms show it (leading zeros and, after the
    // comma, trailing ones dropped).
    const std::string sign = negative ? "-" : "";
    out.thousands = Shown(sign + whole + fraction);
    const std::string decimals = WithoutTrailingZeros(fraction);
    out.decimal = Shown(sign + whole + (decimals.empty() ? "" : "." + decimals));
    return true;
}

} // namespace

clsString ShownFieldText(char letter, const clsString& stored) {
    const FieldType* type = FindFieldType(letter);
    const FieldKind kind = type ? type->kind : FieldKind::Text;
    const bool decimal =
        kind == FieldKind::Currency || kind == FieldKind::Double || kind == FieldKind::Float;
    // A text that is no plain decimal number comes back as it is.
    return decimal ? quilbase::DecimalText(stored, quilbase::kFieldForm) : stored;
}

clsString InputRefusal(const clsString& field, const clsString& typed, const clsString& takes) {
    return "Il campo \"" + field + "\" non accetta \"" + typed + "\": vi si scrive " + takes + ".";
}

clsString InputRefusal(const clsString& field, const clsString& typed, const FieldInput& answer) {
    if (!answer.refusal.IsEmpty()) return answer.refusal;
    if (answer.advice.IsEmpty()) return InputRefusal(field, typed, answer.takes);
    return "Il campo \"" + field + "\" non accetta \"" + typed + "\", che si legge in due modi. " +
           answer.advice + ".";
}

FieldInput CheckFieldInput(char letter, const clsString& typed, const FieldRange& range) {
    const FieldType* type = FindFieldType(letter);
    const FieldKind kind = type ? type->kind : FieldKind::Text;
    if (kind == FieldKind::Text) return Accept(typed);

    clsString text(typed);
    text.TrimBlanks();
    if (text.IsEmpty()) return Accept(text);
    if (kind == FieldKind::Char)
        return typed.Length() <= 1 ? Accept(typed) : Refuse(TypeWords(kind));
    TwoReadings readings;
    if (!RangeNoun(kind) || !ReadsTwoWays(text.View(), readings))
        return CheckInRange(kind, text, range);

    // Invariant 4: only the readings the column holds are offered.
    std::string held;
    for (const std::string& reading : {readings.thousands, readings.decimal}) {
        if (!CheckInRange(kind, clsString(reading.c_str()), range).accepted) continue;
        held += (held.empty() ? "Scrivi " : " oppure ") + reading;
    }
    // Neither held: the refusal says what the column takes.
    if (held.empty()) return CheckInRange(kind, clsString(readings.thousands.c_str()), range);
    FieldInput answer = Refuse(TypeWords(kind));
    answer.advice = clsString(held.c_str());
    return answer;
}

FieldInput CheckLineText(char letter, const clsString& piece, const FieldRange& range) {
    const FieldType* type = FindFieldType(letter);
    const FieldKind kind = type ? type->kind : FieldKind::Text;
    if (kind == FieldKind::Text || kind == FieldKind::Char) return CheckFieldInput(letter, piece, range);
    clsString text(piece);
    text.TrimBlanks();
    // The engine's own text of a value reads back as itself through the cell.
    if (!text.IsEmpty()) {
        const std::unique_ptr<clsField> cell(NewFieldForLetter(FieldTypeOf(kind).letter));
        if (cell) {
            cell->SetText(text, clsString());
            if (cell->GetText(clsString()) == text) return CheckInRange(kind, text, range);
        }
    }
    return CheckFieldInput(letter, piece, range);
}

} // namespace zorvan
