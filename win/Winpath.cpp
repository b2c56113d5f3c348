/*
 * Converts text between Windows-1252 and UTF-8, one code point at a time, and builds the path
 * conversions on top of that. Going out, each byte becomes a code point through kHighControls and
 * is then encoded; coming back, one shared decoder checks the UTF-8 and hands each code point to
 * the byte mapping its caller chose. No state is kept between calls.
 */
#include "win/Winpath.h"

namespace {

// Code points of the bytes 0x80..0x9F; the five unassigned bytes keep their C1 value.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The branch sets the sequence length: 0x20AC takes three bytes, E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

char32_t Cp1252ToCodePoint(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0) return kHighControls[byte - 0x80];
    return byte;
}

// A code point in 0x80..0x9F goes through the table too, so 0x81 is found there and 0x80 gives -1.
int CodePointToCp1252(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] == cp) return 0x80 + i;
    return -1;
}

int CodePointToAssignedCp1252(char32_t cp) {
    // Below 0xA0 only the C1 controls that kHighControls keeps for the
    // unassigned bytes map to themselves.
    if (cp >= 0x80 && cp < 0xA0) return -1;
    return CodePointToCp1252(cp);
}

std::string Cp1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    for (unsigned char c : text)
        AppendUtf8(out, Cp1252ToCodePoint(c));
    return out;
}

namespace {

std::string Utf8To(std::string_view text, int (*toByte)(char32_t)) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        int extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        // The mask keeps the lead byte's payload bits: five, four or three for one, two or three
        // continuation bytes.
        char32_t cp = extra > 0 ? c & (0x3F >> extra) : 0;
        // Tested before the loop, so a sequence cut off by the end of the text is never read past
        // it.
        bool ok = extra > 0 && i + static_cast<std::size_t>(extra) < text.size();
        for (int k = 1; ok && k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(text[i + k]);
            ok = (cc & 0xC0) == 0x80;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms are malformed: they must not smuggle in "/" or ".".
        static constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
        // !ok must come first: extra may be -1 here, which cannot index kMin.
        if (!ok || cp < kMin[extra]) {
            out += '?';
            // Only the lead byte is dropped, so a good character after it survives: C3 41 gives
            // "?A".
            ++i;
            continue;
        }
        i += static_cast<std::size_t>(extra) + 1;
        int b = toByte(cp);
        out += b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

} // namespace

std::string Utf8ToCp1252(std::string_view text) {
    return Utf8To(text, CodePointToCp1252);
}

std::string Utf8ToAssignedCp1252(std::string_view text) {
    return Utf8To(text, CodePointToAssignedCp1252);
}

// Replacing after the conversion is sound because UTF-8 uses bytes below 0x80 only for ASCII
// itself.
std::string OsPath(std::string_view systemPath) {
    std::string utf8 = Cp1252ToUtf8(systemPath);
    for (char& c : utf8)
        if (c == '\\') c = '/';
    return utf8;
}

// Takes the mapping that keeps C1 controls, so byte 0x81, sent out as C2 81, returns as 0x81.
std::string FromOsPath(std::string_view osPath) {
    return Utf8ToCp1252(osPath);
}
