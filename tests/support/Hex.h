// Hex: byte strings written as hexadecimal pairs, for golden-bytes tables.
#pragma once

#include <string>
#include <string_view>

namespace testsupport {

// "03 61 62" -> the three bytes; blanks between pairs are ignored.
inline std::string BytesOfHex(std::string_view hex) {
    auto digit = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    std::string bytes;
    int high = -1;
    for (char c : hex) {
        if (c == ' ') continue;
        if (high < 0) {
            high = digit(c);
        } else {
            bytes += static_cast<char>(high * 16 + digit(c));
            high = -1;
        }
    }
    return bytes;
}

// The bytes as upper-case pairs separated by blanks.
inline std::string HexOf(std::string_view bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char b : bytes) {
        if (!hex.empty()) hex += ' ';
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return hex;
}

} // namespace testsupport
