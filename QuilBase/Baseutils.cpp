/*
 * Compares texts and raw bytes with ASCII-only folding, and gathers small search, byte-order,
 * error and log helpers. CompareTextNoCase and CompareTextViews both rest on CompareText, while
 * CompareBytes runs its own loop because it must not stop at a NUL. Callers may rely only on the
 * sign of a comparison, since some paths answer -1 or 1 and others a byte difference.
 */
#include "QuilBase/Baseutils.h"

#include "win/Winkernel.h"

#include <cstring>
#include <stdexcept>

namespace quilbase {

// An initializer in another unit may run before this one and still read false; code that runs that
// early should call IsLittleEndian() itself.
const bool gIsLittleEndian = IsLittleEndian();

// A negative length compares up to the NUL, and length 0 is equal even for null pointers.
// Otherwise null orders before any text, the empty one included. Exactly, "a" against "B" gives 1
// (97 over 66); folded it gives 65 - 66 = -1.
int CompareText(const char* a, const char* b, int length, bool caseSensitive) {
    if (length == 0) return 0;
    if (!a) return b ? -1 : 0;
    if (!b) return 1;
    const auto* pa = reinterpret_cast<const unsigned char*>(a);
    const auto* pb = reinterpret_cast<const unsigned char*>(b);
    if (caseSensitive) {
        for (int i = 0; length < 0 || i < length; ++i) {
            if (pa[i] != pb[i]) return pa[i] < pb[i] ? -1 : 1;
            // The bytes are equal here, so a NUL ends both texts at once; had only one ended, the
            // line above would have answered.
            if (pa[i] == 0) return 0;
        }
        return 0;
    }
    for (int i = 0; length < 0 || i < length; ++i) {
        // Equal bytes need no folding.
        if (pa[i] == pb[i]) {
            if (pa[i] == 0) return 0;
            continue;
        }
        int d = FoldUpper(pa[i]) - FoldUpper(pb[i]);
        if (d != 0) return d;
    }
    return 0;
}

int CompareTextNoCase(const char* a, const char* b, int length) {
    return CompareText(a, b, length, false);
}

int CompareTextViews(std::string_view a, std::string_view b, bool caseSensitive) {
    if (a.empty()) return b.empty() ? 0 : -1;
    if (b.empty()) return 1;
    const std::size_t m = a.size() < b.size() ? a.size() : b.size();
    const int r = CompareText(a.data(), b.data(), static_cast<int>(m), caseSensitive);
    if (r != 0) return r;
    // Reached when the common part is equal, so the shorter text comes first. Both sizes must fit
    // an int.
    return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

int CompareBytes(const void* a, const void* b, int n, bool caseSensitive) {
    const auto* pa = static_cast<const unsigned char*>(a);
    const auto* pb = static_cast<const unsigned char*>(b);
    for (int i = 0; i < n; ++i) {
        int ca = caseSensitive ? pa[i] : FoldUpper(pa[i]);
        int cb = caseSensitive ? pb[i] : FoldUpper(pb[i]);
        if (ca != cb) return ca - cb;
    }
    return 0;
}

// Answers the index of the last value not above key, or -1 when key is below values[lo]. Both
// bounds are inclusive and must be readable. With 10, 20, 30, 40, 50 and key 35, the middle 30
// moves lo to 2, then 35 < 40 answers 2.
int FindInSortedInts(int key, const int* values, int lo, int hi) {
    while (true) {
        if (key < values[lo]) return -1;
        if (key == values[lo]) return lo;
        if (key >= values[hi]) return hi;
        // Here values[lo] < key < values[hi], so with nothing between them lo is the answer.
        if (hi - lo <= 1) return lo;
        if (hi - lo == 2) return key < values[lo + 1] ? lo : lo + 1;
        int mid = lo + (hi - lo) / 2;
        if (key == values[mid]) return mid;
        if (key > values[mid])
            lo = mid;
        else
            hi = mid;
    }
}

void* ReverseBytes(void* buffer, int n) {
    auto* p = static_cast<unsigned char*>(buffer);
    for (int i = 0, j = n - 1; i < j; ++i, --j) {
        unsigned char t = p[i];
        p[i] = p[j];
        p[j] = t;
    }
    return buffer;
}

bool IsLittleEndian() {
    // 101 is the code of 'e', so the lowest-addressed byte is 'e' only when the least significant
    // byte comes first.
    int value = 101;
    unsigned char first;
    std::memcpy(&first, &value, 1);
    return first == 'e';
}

void SleepMilliseconds(int ms) {
    // A negative count cast to DWORD would become a huge wait: -1 turns into 4294967295, which the
    // Windows API takes as endless.
    Sleep(ms > 0 ? static_cast<DWORD>(ms) : 0);
}

void ThrowError(const char* text) {
    // Constructing a std::string from a null pointer is undefined, hence the empty text.
    throw std::runtime_error(text ? text : "");
}

bool IsVowel(char c) {
    // a-grave, e-grave, e-acute, i-grave, o-grave, u-grave, then upper case.
    static constexpr unsigned char kAccented[12] = {0xE0, 0xE8, 0xE9, 0xEC, 0xF2, 0xF9,
                                                    0xC0, 0xC8, 0xC9, 0xCC, 0xD2, 0xD9};
    const auto b = static_cast<unsigned char>(c);
    // FoldLower leaves bytes from 128 up alone, so the accented vowels need both cases in the
    // table.
    switch (FoldLower(b)) {
    case 'a':
    case 'e':
    case 'i':
    case 'o':
    case 'u':
    case 'y':
    case 'j':
        return true;
    default:
        break;
    }
    for (unsigned char v : kAccented)
        if (b == v) return true;
    return false;
}

namespace Baseutils {

double P10(int n) {
    static constexpr double kTable[12] = {1e0, 1e1, 1e2, 1e3, 1e4,  1e5,
                                          1e6, 1e7, 1e8, 1e9, 1e10, 1e11};
    if (n < 0 || n > 11) ThrowError("Baseutils::P10");
    return kTable[n];
}

std::int64_t Pow10(int n) {
    static constexpr std::int64_t kTable[19] = {
        1LL,
        10LL,
        100LL,
        1000LL,
        10000LL,
        100000LL,
        1000000LL,
        10000000LL,
        100000000LL,
        1000000000LL,
        10000000000LL,
        100000000000LL,
        1000000000000LL,
        10000000000000LL,
        100000000000000LL,
        1000000000000000LL,
        10000000000000000LL,
        100000000000000000LL,
        1000000000000000000LL,
    };
    // The table ends at 18 because 10^19 no longer fits a signed 64-bit integer.
    if (n < 0 || n > 18) ThrowError("Baseutils::Pow10");
    return kTable[n];
}

} // namespace Baseutils

std::string OneLogLine(std::string_view text, std::size_t maxBytes) {
    std::string line(text.substr(0, maxBytes));
    // Without the unsigned cast, bytes from 0x80 up would be negative where char is signed and
    // would be blanked too. Replacement is one for one, so the length stays within maxBytes.
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    return line;
}

} // namespace quilbase
