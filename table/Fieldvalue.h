// Fieldvalue: what the cells do with one value of a column type, shared by the
// single-value fields (Clsfield) and the array fields (Clsfieldcollection).
//
// For each of the ten value types T it gives the text form, the text parser,
// the direct conversions of the numeric setters, the order of two values and
// the file and buffer forms. The fields decide which of these a member uses;
// nothing here holds state.
//
// Invariants:
//   1. Every conversion goes through the base library's text renderers and
//      parsers; a number never reaches a date-time or money value unchecked
//      (date-times are validated; stored money must have 0..18 decimals, the
//      scale the base library can turn into text and compare: a stored 19
//      would make every later read of the cell raise).
//   2. A double becomes an integer by cutting toward zero to 64 bits (NaN
//      and values out of range give -2^63, as the processor's conversion
//      does); narrower integers keep the low bits of that.
//   3. Readers never read beyond the bytes they are given or the file holds,
//      and never allocate for more than that. A form cut short or lying about
//      its length is damaged: the reader answers false (or -1) and leaves the
//      value as it was.
//   4. Multi-byte numbers are stored little-endian whatever the machine. Money
//      is 16 bytes (mantissa 8, decimals 4, then 4 zero bytes that readers
//      ignore); a bool is written 1 or 0 and any non-zero byte reads as true.
//   5. A non-zero key passes the value's bytes (never a count) through the
//      base library's keyed transform, each value on its own.
#pragma once

#include "QuilBase/Clscurrency.h"
#include "QuilBase/Clsdatetime.h"
#include "QuilBase/Clsstring.h"
#include "table/Celltext.h"
#include "table/Fieldtypes.h"

#include <cstdint>
#include <string_view>

namespace quilbase {
class clsFile;
class clsVariant;
} // namespace quilbase

namespace zorvan {

using quilbase::clsCurrency;
using quilbase::clsDateTime;
using quilbase::clsFile;
using quilbase::clsString;
using quilbase::clsVariant;

// The varint count in front of a buffer entry, read from the length bytes at
// src: count and the bytes it took. False when it is cut off, longer than ten
// bytes or beyond the int range.
bool ReadBufferCount(const char* src, int length, int& count, int& used);

// The order of two texts: -1, 0 or 1, letter case ignored (ASCII), a text
// before every longer text it begins (quilbase::CompareTextViews, as
// clsString::Compare orders). Text values compare this way.
int CompareCellTexts(std::string_view a, std::string_view b);

// The kind of each of the ten value types; clsString is the text.
template <class T> inline constexpr FieldKind kKindOf = FieldKind::Text;
template <> inline constexpr FieldKind kKindOf<bool> = FieldKind::Bool;
template <> inline constexpr FieldKind kKindOf<clsCurrency> = FieldKind::Currency;
template <> inline constexpr FieldKind kKindOf<clsDateTime> = FieldKind::DateTime;
template <> inline constexpr FieldKind kKindOf<double> = FieldKind::Double;
template <> inline constexpr FieldKind kKindOf<char> = FieldKind::Char;
template <> inline constexpr FieldKind kKindOf<short> = FieldKind::Short;
template <> inline constexpr FieldKind kKindOf<int> = FieldKind::Int;
template <> inline constexpr FieldKind kKindOf<float> = FieldKind::Float;
template <> inline constexpr FieldKind kKindOf<std::uint64_t> = FieldKind::UInt64;

// visit.template operator()<T>() with the value type T of kind (clsString
// for the text): code for each of the ten types, picked by a kind known only
// when it runs.
template <class Visit> decltype(auto) VisitValueType(FieldKind kind, Visit&& visit) {
    switch (kind) {
    case FieldKind::Bool:
        return visit.template operator()<bool>();
    case FieldKind::Currency:
        return visit.template operator()<clsCurrency>();
    case FieldKind::DateTime:
        return visit.template operator()<clsDateTime>();
    case FieldKind::Double:
        return visit.template operator()<double>();
    case FieldKind::Char:
        return visit.template operator()<char>();
    case FieldKind::Short:
        return visit.template operator()<short>();
    case FieldKind::Int:
        return visit.template operator()<int>();
    case FieldKind::Float:
        return visit.template operator()<float>();
    case FieldKind::UInt64:
        return visit.template operator()<std::uint64_t>();
    case FieldKind::Text:
        break;
    }
    return visit.template operator()<clsString>();
}

template <class T> struct FieldValue {
    static constexpr const FieldType& kType = FieldTypeOf(kKindOf<T>);

    // The text form, from which every getter parses.
    static clsString Text(const T& value);
    // The text parser of the type (clsString::GetValue).
    static void Parse(const clsString& text, T& value);

    // The direct conversions of SetInt, SetInt64 and SetDouble.
    static T FromInt(int v);
    static T FromUInt64(std::uint64_t v);
    static T FromDouble(double v);
    // An array's SetChar: a text element takes the character itself (empty
    // for 0), every other type the character's signed value.
    static T FromChar(char c);

    // -1, 0 or 1. nanOrder is the answer when either float value is a NaN.
    static int Compare(const T& a, const T& b, int nanOrder);

    // The fewest bytes the file form of one value takes.
    static constexpr int kMinFileBytes = kType.fileWidth > 0 ? kType.fileWidth : 1;

    // File form at the file's position. WriteFile is false when a byte was not
    // written; ReadFile false (value unchanged) when the form is cut short,
    // lies about its length, or no file is open.
    static bool WriteFile(int keyA, int keyB, clsFile& file, const T& value);
    static bool ReadFile(int keyA, int keyB, clsFile& file, T& value);

    // Buffer form. ReadBuffer answers the bytes used, or -1 (value unchanged)
    // when the form does not fit in the length bytes at src.
    static void WriteBuffer(int keyA, int keyB, clsString& dst, const T& value);
    static int ReadBuffer(int keyA, int keyB, const char* src, int length, T& value);

    // A new variant of the type's kind set from the field's getter at idx;
    // null for char, short and float. The caller owns it.
    static clsVariant* NewVariant(const clsField& field, int idx);
};

// FieldValue<clsString>::ReadBuffer into a text cell's own bytes, without a
// clsString between: the bytes used, or -1 (text unchanged).
int ReadTextBuffer(int keyA, int keyB, const char* src, int length, CellText& text);
// FieldValue<clsString>::ReadFile into a text cell's own bytes: a short text
// makes no clsString on the way. False (text unchanged) as ReadFile.
bool ReadTextFile(int keyA, int keyB, clsFile& file, CellText& text);
// The same into the 8 bytes of a compact text at text (Compactcells.h).
bool ReadCompactTextFile(int keyA, int keyB, clsFile& file, char* text);

extern template struct FieldValue<clsString>;
extern template struct FieldValue<bool>;
extern template struct FieldValue<clsCurrency>;
extern template struct FieldValue<clsDateTime>;
extern template struct FieldValue<double>;
extern template struct FieldValue<char>;
extern template struct FieldValue<short>;
extern template struct FieldValue<int>;
extern template struct FieldValue<float>;
extern template struct FieldValue<std::uint64_t>;

} // namespace zorvan
