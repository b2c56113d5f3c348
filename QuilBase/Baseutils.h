// Baseutils: small routines the whole base library shares.
//
// C-string and byte comparison (ASCII-only case folding), the byte-order flag,
// 32-bit words stored least significant byte first,
// powers of ten, the library's one way of raising an error, a sleep wrapper,
// a binary search over sorted integers, a prefetch and the snapping of a value to a grid.
//
// Invariants:
//   1. Case folding maps a-z to A-Z only; bytes 128..255 compare exactly.
//   2. ThrowError raises std::runtime_error carrying its text and never returns.
//   3. gIsLittleEndian is set once, before main, from IsLittleEndian().
//   4. OneLogLine answers at most maxBytes bytes and no control character:
//      whatever a text carries, it stays one line of a log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quilbase {

int CompareText(const char* a, const char* b, int length, bool caseSensitive);
int CompareTextNoCase(const char* a, const char* b, int length);
// The order of two counted texts, as clsString::Compare answers it: an empty
// text before any other, then CompareText over the shorter length, then the
// shorter first (negative, 0 or positive).
int CompareTextViews(std::string_view a, std::string_view b, bool caseSensitive);
int CompareBytes(const void* a, const void* b, int n, bool caseSensitive);
int FindInSortedInts(int key, const int* values, int lo, int hi);
// Asks for the memory at p to be brought into the cache ahead of its use,
// for a loop that reads things lying anywhere in memory (nothing is read).
inline void Prefetch(const void* p) {
#if defined(__GNUC__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}
void* ReverseBytes(void* buffer, int n);
bool IsLittleEndian();
void SleepMilliseconds(int ms);
[[noreturn]] void ThrowError(const char* text);
// text as one line of a log: its first maxBytes bytes, each control
// character (a line break among them) a space.
inline constexpr std::size_t kLogLineBytes = 400;
std::string OneLogLine(std::string_view text, std::size_t maxBytes = kLogLineBytes);
// value cut to a multiple of step, toward zero, as a pointer snaps to a grid;
// a step below 1 leaves it as it is.
inline int Snap(int value, int step) {
    return step < 1 ? value : value / step * step;
}
// Vowels of the syllable splitter: a e i o u, y and j in both cases, and the
// Windows-1252 accented vowels of Italian (grave and acute, both cases). The
// NUL byte is not a vowel, so the end of a word never acts as one.
bool IsVowel(char c);

extern const bool gIsLittleEndian;

// ASCII-only character classes and folding; the C locale is never consulted.
inline bool IsAsciiLetter(unsigned char c) {
    return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
}
inline bool IsAsciiDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}
inline bool IsAsciiAlnum(unsigned char c) {
    return IsAsciiLetter(c) || IsAsciiDigit(c);
}
// A 32-bit word as the stored headers hold it, least significant byte
// first, whatever the machine's own order.
inline std::uint32_t ReadLe32(const unsigned char* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}
inline void WriteLe32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}
inline unsigned char FoldUpper(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
}
inline unsigned char FoldLower(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}

namespace Baseutils {
double P10(int n);         // 10^n for n in 0..11
std::int64_t Pow10(int n); // 10^n for n in 0..18
} // namespace Baseutils

} // namespace quilbase
