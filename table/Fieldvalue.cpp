#include "table/Fieldvalue.h"

#include "QuilBase/Baseutils.h"
#include "QuilBase/Clsfile.h"
#include "QuilBase/Clsvariant.h"
#include "QuilBase/Scrambler.h"
#include "table/Clsfield.h"
#include "table/Compactcells.h"
#include "table/Fieldbytes.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <type_traits>

namespace zorvan {

namespace {

using quilbase::ScrambleBytes;
using quilbase::ScrambleKey;
using quilbase::UnscrambleBytes;

std::uint64_t KeyOf(int keyA, int keyB) {
    return ScrambleKey(static_cast<std::uint32_t>(keyA), static_cast<std::uint32_t>(keyB));
}

// From half a unit above the largest float on, the value is an infinity, as
// the hardware rounds it (a plain cast would be undefined there).
float NarrowToFloat(double v) {
    const double overflow = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
    if (v >= overflow) return std::numeric_limits<float>::infinity();
    if (v <= -overflow) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(v);
}

} // namespace

bool ReadBufferCount(const char* src, int length, int& count, int& used) {
    constexpr int kMaxVarIntBytes = 10;
    if (!src || length <= 0) return false;
    clsString head;
    head.SetBytes(src, length < kMaxVarIntBytes ? length : kMaxVarIntBytes);
    int pos = 0;
    std::uint64_t value = 0;
    if (!head.ReadVarUInt64(pos, value) || value > std::numeric_limits<int>::max()) return false;
    count = static_cast<int>(value);
    used = pos;
    return true;
}

// --- Text form and parser ------------------------------------------------------

template <class T> clsString FieldValue<T>::Text(const T& v) {
    clsString text;
    if constexpr (std::is_same_v<T, clsString>) {
        text = v;
    } else if constexpr (std::is_same_v<T, bool>) {
        text = v ? "1" : "0";
    } else if constexpr (std::is_same_v<T, clsCurrency> || std::is_same_v<T, clsDateTime>) {
        text = clsString(v);
    } else if constexpr (std::is_floating_point_v<T>) {
        text.SetReal(static_cast<double>(v), std::numeric_limits<T>::digits10);
    } else if constexpr (std::is_same_v<T, char>) {
        if (v != 0) text = v;
    } else if constexpr (std::is_same_v<T, std::uint64_t>) {
        text.SetUInt64(v);
    } else {
        text.SetInt(v);
    }
    return text;
}

template <class T> void FieldValue<T>::Parse(const clsString& text, T& v) {
    text.GetValue(v);
}

// --- Direct conversions ----------------------------------------------------------

namespace {

// SetInt and SetInt64 alike: a signed argument is sign-extended, an unsigned
// one taken as it is; integers keep the low bits, float and double convert,
// money takes the number with 2 decimals, a date-time takes the 64 bits as
// its packed value (validated).
template <class T, class I> T FromInteger(I v) {
    if constexpr (std::is_same_v<T, clsString>) {
        clsString text;
        if constexpr (std::is_signed_v<I>)
            text.SetInt64(v);
        else
            text.SetUInt64(v);
        return text;
    } else if constexpr (std::is_same_v<T, clsCurrency>) {
        return clsCurrency(static_cast<double>(v), clsCurrency::kDefaultDecimals);
    } else if constexpr (std::is_same_v<T, clsDateTime>) {
        return clsDateTime(static_cast<std::int64_t>(v));
    } else if constexpr (std::is_same_v<T, bool>) {
        return v != 0;
    } else {
        return static_cast<T>(v);
    }
}

} // namespace

template <class T> T FieldValue<T>::FromInt(int v) {
    return FromInteger<T>(v);
}

template <class T> T FieldValue<T>::FromUInt64(std::uint64_t v) {
    return FromInteger<T>(v);
}

template <class T> T FieldValue<T>::FromDouble(double v) {
    if constexpr (std::is_same_v<T, clsString>) {
        clsString text;
        text.SetDouble(v);
        return text;
    } else if constexpr (std::is_same_v<T, clsCurrency>) {
        return clsCurrency(v, clsCurrency::kDefaultDecimals);
    } else if constexpr (std::is_same_v<T, clsDateTime>) {
        return clsDateTime(v); // a day count with a fraction of a day
    } else if constexpr (std::is_same_v<T, bool>) {
        return v != 0 && !std::isnan(v);
    } else if constexpr (std::is_same_v<T, double>) {
        return v;
    } else if constexpr (std::is_same_v<T, float>) {
        return NarrowToFloat(v);
    } else {
        return static_cast<T>(quilbase::TowardZero(v)); // NaN, out of range: -2^63
    }
}

template <class T> T FieldValue<T>::FromChar(char c) {
    if constexpr (std::is_same_v<T, clsString>) {
        clsString text;
        if (c != 0) text = c;
        return text;
    } else {
        return FromInt(static_cast<signed char>(c));
    }
}

// --- Order -------------------------------------------------------------------------

// clsString::Compare's order without letter case, answered as -1, 0 or 1.
int CompareCellTexts(std::string_view a, std::string_view b) {
    const int r = quilbase::CompareTextViews(a, b, false);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

template <class T> int FieldValue<T>::Compare(const T& a, const T& b, int nanOrder) {
    if constexpr (std::is_same_v<T, clsString>) {
        return CompareCellTexts(a.View(), b.View());
    } else if constexpr (std::is_same_v<T, clsCurrency>) {
        return a.Compare(b);
    } else if constexpr (std::is_same_v<T, clsDateTime>) {
        const auto r = a <=> b;
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    } else if constexpr (std::is_same_v<T, char>) {
        const auto x = static_cast<signed char>(a), y = static_cast<signed char>(b);
        return x < y ? -1 : (y < x ? 1 : 0);
    } else {
        if constexpr (std::is_floating_point_v<T>)
            if (std::isnan(a) || std::isnan(b)) return nanOrder;
        return a < b ? -1 : (b < a ? 1 : 0);
    }
}

// --- File form ---------------------------------------------------------------------
//
//   type        bytes
//   text        varint n, then the n bytes (keyed)
//   date-time   varint n, then n bytes (keyed): 0, or the 8 packed bytes
//   the others  their fixed width (keyed as a whole), see LayOut

template <class T> bool FieldValue<T>::WriteFile(int keyA, int keyB, clsFile& file, const T& v) {
    const auto low = static_cast<std::uint32_t>(keyA), high = static_cast<std::uint32_t>(keyB);
    if constexpr (std::is_same_v<T, clsString>) {
        return file.WriteString(low, high, v);
    } else if constexpr (std::is_same_v<T, clsDateTime>) {
        return file.WriteDateTime(low, high, v);
    } else {
        unsigned char bytes[kFixedWidth<T>];
        LayOut(v, bytes);
        return file.WriteKeyed(low, high, bytes, kFixedWidth<T>);
    }
}

template <class T> bool FieldValue<T>::ReadFile(int keyA, int keyB, clsFile& file, T& v) {
    const auto low = static_cast<std::uint32_t>(keyA), high = static_cast<std::uint32_t>(keyB);
    if constexpr (std::is_same_v<T, clsString>) {
        clsString text;
        if (!file.ReadString(low, high, text)) return false;
        // The text read hands its buffer over; an empty one leaves the cell
        // its buffer, as assigning it would.
        if (text.IsEmpty())
            v.Clear(false, false);
        else
            v = std::move(text);
        return true;
    } else if constexpr (std::is_same_v<T, clsDateTime>) {
        // The current form or the older day number, as the switch says.
        clsDateTime date;
        if (!file.ReadDateTime(low, high, date)) return false;
        v = date;
        return true;
    } else {
        unsigned char bytes[kFixedWidth<T>];
        return file.ReadKeyed(low, high, bytes, kFixedWidth<T>) && TakeIn(bytes, v);
    }
}

// --- Buffer form -------------------------------------------------------------------
//
//   type        bytes
//   text        varint n, then the n bytes (keyed)
//   the others  their fixed width (keyed as a whole); a date-time is its 8
//               packed bytes, all 0 when there is no date

template <class T> void FieldValue<T>::WriteBuffer(int keyA, int keyB, clsString& dst, const T& v) {
    if constexpr (std::is_same_v<T, clsString>) {
        dst.AppendVarUInt32(static_cast<std::uint32_t>(v.Length()));
        clsString bytes(v);
        bytes.Scramble(KeyOf(keyA, keyB));
        dst.Append(bytes.c_str(), bytes.Length());
    } else {
        unsigned char bytes[kFixedWidth<T>];
        LayOut(v, bytes);
        ScrambleBytes(KeyOf(keyA, keyB), bytes, kFixedWidth<T>);
        dst.Append(reinterpret_cast<const char*>(bytes), kFixedWidth<T>);
    }
}

namespace {

// The text entry at src (varint n, then n keyed bytes): room(bytes, n) copies
// the n bytes where the value keeps them and answers that place, where they
// are then turned back (null: the value could not take them and stays
// empty). The bytes used, or -1 (room never called) when the
// entry does not fit in the length bytes at src.
template <class Room>
int ReadTextEntry(int keyA, int keyB, const char* src, int length, Room&& room) {
    int n = 0, used = 0;
    if (!ReadBufferCount(src, length, n, used) || n > length - used) return -1;
    if (char* at = room(src + used, n)) UnscrambleBytes(KeyOf(keyA, keyB), at, n);
    return used + n;
}

} // namespace

template <class T>
int FieldValue<T>::ReadBuffer(int keyA, int keyB, const char* src, int length, T& v) {
    if constexpr (std::is_same_v<T, clsString>) {
        clsString text;
        const int used = ReadTextEntry(keyA, keyB, src, length, [&](const char* bytes, int n) {
            text.SetBytes(bytes, n);
            return text.Length() == n ? text.Buffer() : nullptr;
        });
        if (used >= 0) v = text;
        return used;
    } else {
        constexpr int n = kFixedWidth<T>;
        if (!src || length < n) return -1;
        unsigned char bytes[n];
        std::memcpy(bytes, src, n);
        UnscrambleBytes(KeyOf(keyA, keyB), bytes, n);
        return TakeIn(bytes, v) ? n : -1;
    }
}

int ReadTextBuffer(int keyA, int keyB, const char* src, int length, CellText& text) {
    return ReadTextEntry(keyA, keyB, src, length, [&](const char* bytes, int n) {
        char* at = text.Resize(static_cast<std::size_t>(n));
        if (n > 0) std::memcpy(at, bytes, static_cast<std::size_t>(n));
        return at;
    });
}

namespace {

// FieldValue<clsString>::ReadFile into a text's own bytes: resize(n) makes
// the text n bytes long and answers where they go, assign(view) takes a
// copy of a text.
template <class Resize, class Assign>
bool ReadTextFileInto(int keyA, int keyB, clsFile& file, Resize&& resize, Assign&& assign) {
    int n = 0;
    if (!file.ReadVarInt(n) || n < 0) return false;
    // Bytes the file's block holds go straight into the cell, turned back
    // there: the read cannot fall short.
    if (n > 0 && static_cast<std::size_t>(n) <= file.HeldAhead().size() && file.IsOk()) {
        char* at = resize(static_cast<std::size_t>(n));
        file.Read(at, n);
        UnscrambleBytes(KeyOf(keyA, keyB), at, n);
        return true;
    }
    // Else a short text comes through a buffer on the stack; a longer one
    // through the clsString reader, which allocates only for bytes the file
    // holds.
    constexpr int kStackBytes = 256;
    if (n > kStackBytes) {
        clsString read;
        if (!read.ReadFrom(file, n)) return false;
        read.Unscramble(KeyOf(keyA, keyB));
        assign(read.View());
        return true;
    }
    char bytes[kStackBytes];
    if ((n > 0 && file.Read(bytes, n) != n) || !file.IsOk()) return false;
    UnscrambleBytes(KeyOf(keyA, keyB), bytes, n);
    assign(std::string_view(bytes, static_cast<std::size_t>(n)));
    return true;
}

} // namespace

bool ReadTextFile(int keyA, int keyB, clsFile& file, CellText& text) {
    return ReadTextFileInto(
        keyA, keyB, file, [&](std::size_t n) { return text.Resize(n); },
        [&](std::string_view bytes) { text.Assign(bytes); });
}

bool ReadCompactTextFile(int keyA, int keyB, clsFile& file, char* text) {
    return ReadTextFileInto(
        keyA, keyB, file, [&](std::size_t n) { return CompactText::Resize(text, n); },
        [&](std::string_view bytes) { CompactText::Assign(text, bytes); });
}

// --- Variants ----------------------------------------------------------------------

template <class T> clsVariant* FieldValue<T>::NewVariant(const clsField& field, int idx) {
    using namespace quilbase;
    if constexpr (!kType.hasVariant) {
        return nullptr;
    } else if constexpr (std::is_same_v<T, clsString>) {
        auto* variant = new clsVariantString;
        variant->SetText(field.GetString(idx));
        return variant;
    } else if constexpr (std::is_same_v<T, bool>) {
        auto* variant = new clsVariantBool;
        variant->SetBool(field.GetBool(idx));
        return variant;
    } else if constexpr (std::is_same_v<T, int>) {
        auto* variant = new clsVariantInt;
        variant->SetInt(field.GetInt(idx));
        return variant;
    } else if constexpr (std::is_same_v<T, std::uint64_t>) {
        auto* variant = new clsVariantUInt64;
        variant->SetUInt64(field.GetUInt64(idx));
        return variant;
    } else if constexpr (std::is_same_v<T, double>) {
        auto* variant = new clsVariantDouble;
        variant->SetDouble(static_cast<double>(field.GetDouble(idx)));
        return variant;
    } else if constexpr (std::is_same_v<T, clsCurrency>) {
        auto* variant = new clsVariantCurrency;
        variant->SetCurrency(field.GetCurrency(idx));
        return variant;
    } else {
        static_assert(std::is_same_v<T, clsDateTime>);
        auto* variant = new clsVariantDateTime;
        variant->SetDateTime(field.GetDateTime(idx));
        return variant;
    }
}

template struct FieldValue<clsString>;
template struct FieldValue<bool>;
template struct FieldValue<clsCurrency>;
template struct FieldValue<clsDateTime>;
template struct FieldValue<double>;
template struct FieldValue<char>;
template struct FieldValue<short>;
template struct FieldValue<int>;
template struct FieldValue<float>;
template struct FieldValue<std::uint64_t>;

} // namespace zorvan
