// Fieldbytes: the fixed-width bytes of a value and its file form, inline, for
// FieldValue (Fieldvalue.cpp) and for the writers and readers of a whole row
// of cells at a time (Clsrow.cpp), which a call per value would slow down.
//
//   type        fixed bytes (LayOut), little-endian     file form (WriteValueFile)
//   bool        1: 1 or 0                               the fixed bytes, keyed
//   money       mantissa 8, decimals 4, 4 zero bytes    the fixed bytes, keyed
//   date-time   the 8 packed bytes                      keyed string of them; 00
//                                                       for the empty date
//   text        (none)                                  keyed string
//   the others  the value's width                       the fixed bytes, keyed
#pragma once

#include "QuilBase/Clsfile.h"
#include "table/Clsfield.h"
#include "table/Clsfieldcollection.h"
#include "table/Fieldvalue.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace zorvan {

// The width of the fixed form, or 0 for the counted text form.
template <class T> inline constexpr int kFixedWidth = FieldValue<T>::kType.bufferWidth;

inline std::uint64_t GetLittleEndian(const unsigned char* in, int n) {
    std::uint64_t bits = 0;
    for (int i = 0; i < n; ++i)
        bits |= std::uint64_t{in[i]} << (8 * i);
    return bits;
}

inline void PutLittleEndian(std::uint64_t bits, int n, unsigned char* out) {
    for (int i = 0; i < n; ++i)
        out[i] = static_cast<unsigned char>(bits >> (8 * i));
}

// Fixed-width bytes of a value (buffer form; the file form of every fixed
// type but the date-time, which the file counts).
template <class T> inline void LayOut(const T& v, unsigned char* out) {
    constexpr int n = kFixedWidth<T>;
    if constexpr (std::is_same_v<T, bool>) {
        out[0] = v ? 1 : 0;
    } else if constexpr (std::is_same_v<T, float>) {
        PutLittleEndian(std::bit_cast<std::uint32_t>(v), n, out);
    } else if constexpr (std::is_same_v<T, double>) {
        PutLittleEndian(std::bit_cast<std::uint64_t>(v), n, out);
    } else if constexpr (std::is_same_v<T, clsCurrency>) {
        PutLittleEndian(static_cast<std::uint64_t>(v.Mantissa()), 8, out);
        PutLittleEndian(static_cast<std::uint32_t>(v.Decimals()), 4, out + 8);
        PutLittleEndian(0, 4, out + 12); // padding: no meaning
    } else if constexpr (std::is_same_v<T, clsDateTime>) {
        std::memcpy(out, v.Bytes(), n);
    } else {
        PutLittleEndian(static_cast<std::uint64_t>(v), n, out);
    }
}

// The value from its fixed-width bytes; false when they hold none (money with
// a decimal count outside 0..18). A date-time is validated.
template <class T> inline bool TakeIn(const unsigned char* in, T& v) {
    constexpr int n = kFixedWidth<T>;
    if constexpr (std::is_same_v<T, bool>) {
        v = in[0] != 0;
    } else if constexpr (std::is_same_v<T, float>) {
        v = std::bit_cast<float>(static_cast<std::uint32_t>(GetLittleEndian(in, n)));
    } else if constexpr (std::is_same_v<T, double>) {
        v = std::bit_cast<double>(GetLittleEndian(in, n));
    } else if constexpr (std::is_same_v<T, clsCurrency>) {
        const auto decimals = static_cast<std::int32_t>(GetLittleEndian(in + 8, 4));
        if (decimals < 0 || decimals >= clsCurrency::kMaxDecimals) return false;
        v = clsCurrency::FromMantissa(static_cast<std::int64_t>(GetLittleEndian(in, 8)), decimals);
    } else if constexpr (std::is_same_v<T, clsDateTime>) {
        v = clsDateTime(in);
    } else {
        v = static_cast<T>(GetLittleEndian(in, n));
    }
    return true;
}

// --- Values of records held in memory ------------------------------------------------
//
// A batch of row records lies unscrambled in the file's buffer (Rowbatch.h),
// walked whole and found well formed. The row reads them from there as its
// cells' ReadFromFile would under the key 0: the same values, the same
// answers, p moved past the bytes that read takes, also when it fails.

// A varint at p before end, its usual one byte without a call; false when cut
// off (p unmoved).
inline bool TakeHeldVarInt(const unsigned char*& p, const unsigned char* end, int& value) {
    if (p != end && *p < 0x80) {
        value = *p++;
        return true;
    }
    return quilbase::TakeVarInt(p, end, value);
}

// FieldValue<T>::ReadFile of a fixed type or of the date-time in its current
// form (counted, its first eight bytes packed).
template <class T>
inline bool TakeHeldValue(const unsigned char*& p, const unsigned char* end, T& v) {
    if constexpr (std::is_same_v<T, clsDateTime>) {
        int n = 0;
        if (!TakeHeldVarInt(p, end, n) || n < 0 || n > end - p) return false;
        if (n >= 8) {
            // The form every save writes: its eight bytes taken where they lie.
            v.SetPacked(p);
        } else {
            unsigned char packed[8] = {};
            std::memcpy(packed, p, static_cast<std::size_t>(n));
            v.SetPacked(packed);
        }
        p += n;
        return true;
    } else {
        constexpr int n = kFixedWidth<T>;
        if (end - p < n) return false;
        const bool taken = TakeIn(p, v);
        p += n;
        return taken;
    }
}

template <class T>
inline bool clsTField<T>::TakeFileForm(const unsigned char*& at, const unsigned char* end) {
    if constexpr (std::is_same_v<T, clsString>) {
        int n = 0;
        if (!TakeHeldVarInt(at, end, n) || n < 0 || n > end - at) return false;
        if (n == 0) {
            value_.Assign({});
            return true;
        }
        char* room = value_.Resize(static_cast<std::size_t>(n));
        std::memcpy(room, at, static_cast<std::size_t>(n));
        at += n;
        return true;
    } else {
        return TakeHeldValue(at, end, value_);
    }
}

// Here rather than with the class: a load reads every array cell of its
// rows so, and the call would cost as much as most of their values.
template <class T>
bool clsFieldCollection<T>::TakeFileForm(
    const unsigned char*& at,
    const unsigned char* end) requires(FieldValue<T>::kType.fileWidth > 0) {
    int count = 0;
    if (!TakeHeldVarInt(at, end, count) || count < 0 || count > kMaxElements) return false;
    if (end - at < std::int64_t{count} * FieldValue<T>::kMinFileBytes) return false;
    if (count > capacity_ - count_) {
        // A fresh cell whose values fit in it takes them there, as Resize
        // would, without the call: nothing is allocated, so nothing can be
        // refused.
        if (capacity_ == 0 && FitsInCell(count))
            capacity_ = count;
        else if (!Resize(count_ + count))
            return false;
    }
    T* const data = Data();
    for (int i = 0; i < count; ++i) {
        T value{};
        if (!TakeHeldValue(at, end, value)) return false;
        ::new (static_cast<void*>(data + count_)) T(std::move(value));
        ++count_;
    }
    return true;
}

// The file form of a value at the file's position, as FieldValue<T>::WriteFile
// writes it (which a fixed value meets only when the file's block has no
// room for it); a text given by its bytes. False when a byte was not written.
template <class T>
inline bool WriteValueFile(std::uint32_t low, std::uint32_t high, clsFile& file, const T& v) {
    if constexpr (std::is_same_v<T, clsString>) {
        return file.WriteStringBytes(low, high, v.View());
    } else if constexpr (std::is_same_v<T, std::string_view>) {
        return file.WriteStringBytes(low, high, v);
    } else if constexpr (std::is_same_v<T, clsDateTime>) {
        return file.WriteDateTime(low, high, v);
    } else {
        // Laid out where the file keeps it: bytes stored one way and read
        // back at once another would wait for each other.
        if (unsigned char* room = file.KeyedRoom(low, high, kFixedWidth<T>)) {
            LayOut(v, room);
            return true;
        }
        return FieldValue<T>::WriteFile(static_cast<int>(low), static_cast<int>(high), file, v);
    }
}

} // namespace zorvan
