// Fieldbytes: the fixed-width bytes of a value and its file form, inline, for
// FieldValue (Fieldvalue.cpp) and for the writers of a whole row of cells at a
// time (Clsrow.cpp), which a call per value would slow down.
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
#include "table/Fieldvalue.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace zorvan {

// The width of the fixed form, or 0 for the counted text form.
template <class T> inline constexpr int kFixedWidth = FieldValue<T>::kType.bufferWidth;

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
