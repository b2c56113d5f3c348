// Stringencodings: the escapes and encodings of the library's text formats and
// of the application's network traffic: XML entities, JSON string escapes,
// percent-encoding of URL parts, Base64, MD5 digests and UTF-8 read into the
// system's Windows-1252 text.
//
// Invariants:
//   1. No routine fails: malformed input is read leniently, never past the end
//      of its string, and always gives some text back.
//   2. Hexadecimal digits are written in upper case unless lower case is asked.
//   3. Text outside ASCII is Windows-1252 wherever a code point meets a byte:
//      "&#n;" references carry Unicode code points both ways, and UTF-8 comes in
//      through the one Windows-1252 table of the path funnel. Coming in, the
//      five unassigned bytes have no character: their C1 controls become '?'.
//   4. The XML entity table is constant-initialised, so its lengths are ready
//      before any code of the system runs.
#include "QuilBase/Baseutils.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Slotarray.h"
#include "win/Winpath.h"

#include <climits>
#include <cstring>
#include <new>
#include <string>

namespace quilbase {

namespace {

constexpr int Measure(const char* text) {
    int n = 0;
    while (text[n] != 0)
        ++n;
    return n;
}

constexpr XmlEntity MakeEntity(char character, const char* entity) {
    return {character, entity, Measure(entity)};
}

// Two upper-case hexadecimal digits of a byte.
clsString HexByte(unsigned char byte) {
    clsString hex;
    hex.SetHex(byte, false, 2);
    return hex;
}

// The value of the hexadecimal digits text[0..n).
std::uint64_t ReadHex(const char* text, int n) {
    clsString digits;
    digits.Assign(text, n, 0);
    return digits.HexToUInt64();
}

} // namespace

constinit const XmlEntity kXmlEntities[kXmlEntityCount] = {
    MakeEntity('&', "&amp;"),  MakeEntity('<', "&lt;"), MakeEntity('\'', "&apos;"),
    MakeEntity('"', "&quot;"), MakeEntity('>', "&gt;"), MakeEntity('\r', "&#13;"),
    MakeEntity('\n', "&#10;"),
};

// --- XML ------------------------------------------------------------------

clsString XmlEscape(const clsString* text, bool quote, bool highBytes, bool minimal) {
    clsString out;
    const int length = text ? text->Length() : 0;
    const char* p = text ? text->c_str() : "";
    const int entities = minimal ? 2 : kXmlEntityCount;
    out.Reserve(length + length / 8 + 8, false);
    if (quote) out += '"';
    for (int i = 0; i < length; ++i) {
        const char c = p[i];
        const XmlEntity* hit = nullptr;
        for (int e = 0; e < entities && !hit; ++e)
            if (kXmlEntities[e].character == c) hit = &kXmlEntities[e];
        if (hit) {
            out.Append(hit->entity, hit->length);
        } else if (highBytes && static_cast<unsigned char>(c) >= 128) {
            const auto codePoint =
                static_cast<int>(Cp1252ToCodePoint(static_cast<unsigned char>(c)));
            out += clsString("&#") + codePoint;
            out += ';';
        } else {
            out += c;
        }
    }
    if (quote) out += '"';
    return out;
}

clsString XmlEscape(const clsString& text, bool quote, bool highBytes, bool minimal) {
    return XmlEscape(&text, quote, highBytes, minimal);
}

namespace {

// The Windows-1252 byte of the character reference in text[0..n) (the part
// between "&#" and ";"): decimal digits, or 'x' and hexadecimal digits. '?'
// for a malformed reference or a character Windows-1252 cannot hold.
char CharacterReference(const char* text, int n) {
    constexpr std::uint32_t kMaxCodePoint = 0x10FFFF;
    const bool hex = n > 0 && (text[0] == 'x' || text[0] == 'X');
    const int start = hex ? 1 : 0;
    if (n <= start) return '?';
    std::uint32_t value = 0;
    for (int i = start; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        int digit = -1;
        if (IsAsciiDigit(c))
            digit = c - '0';
        else if (hex && FoldUpper(c) >= 'A' && FoldUpper(c) <= 'F')
            digit = FoldUpper(c) - 'A' + 10;
        if (digit < 0) return '?';
        value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
        if (value > kMaxCodePoint) return '?';
    }
    const int byte = value == 0 ? -1 : CodePointToAssignedCp1252(value);
    return byte < 0 ? '?' : static_cast<char>(byte);
}

} // namespace

clsString XmlUnescape(const clsString& text, bool decodeInQuotes) {
    clsString out;
    const int length = text.Length();
    const char* p = text.c_str();
    out.Reserve(length, false);
    bool inQuotes = false;
    int i = 0;
    while (i < length) {
        const char c = p[i];
        if (c == '"') inQuotes = !inQuotes;
        if (c != '&' || (inQuotes && !decodeInQuotes)) {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < length && p[i + 1] == '#') {
            const int start = i + 2;
            int end = start;
            while (end < length && p[end] != ';')
                ++end;
            out += CharacterReference(p + start, end - start);
            i = end < length ? end + 1 : end;
            continue;
        }
        int skip = 1; // a '&' that starts no entity is dropped
        for (const XmlEntity& e : kXmlEntities) {
            if (e.length <= length - i && std::memcmp(p + i, e.entity, e.length) == 0) {
                out += e.character;
                skip = e.length;
                break;
            }
        }
        i += skip;
    }
    return out;
}

// --- JSON -----------------------------------------------------------------

namespace {

// The bytes written as a backslash and a letter, and the letters read back.
struct JsonShortEscape {
    char character;
    char letter;
};
constexpr JsonShortEscape kJsonShortEscapes[] = {
    {'\b', 'b'}, {'\t', 't'}, {'\n', 'n'}, {'\f', 'f'},
    {'\r', 'r'}, {'"', '"'},  {'/', '/'},  {'\\', '\\'},
};

const JsonShortEscape* FindJsonEscape(char c, bool byLetter) {
    for (const JsonShortEscape& e : kJsonShortEscapes)
        if ((byLetter ? e.letter : e.character) == c) return &e;
    return nullptr;
}

} // namespace

clsString JsonEscape(const clsString& text, bool quoted) {
    clsString out;
    const int length = text.Length();
    const char* p = text.c_str();
    out.Reserve(length + length / 5 + 4, false);
    if (quoted) out += '"';
    for (int i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        if (const JsonShortEscape* e = FindJsonEscape(static_cast<char>(c), false)) {
            out += '\\';
            out += e->letter;
        } else if (c < 32) {
            out.Append("\\u00", 4);
            out += HexByte(c);
        } else if (c >= 128) {
            // Stored data relies on this form: the high byte and the byte after
            // it make one 16-bit unit, the high byte its low half; at the end
            // of the text the partner is the terminating zero.
            const unsigned char next = static_cast<unsigned char>(p[i + 1]);
            if (i + 1 < length) ++i;
            out.Append("\\u", 2);
            out += HexByte(next);
            out += HexByte(c);
        } else {
            out += static_cast<char>(c);
        }
    }
    if (quoted) out += '"';
    return out;
}

clsString JsonUnescape(const clsString& text, bool quoted) {
    clsString out;
    int begin = 0;
    int end = text.Length();
    if (quoted) {
        begin = 1;
        end = end >= 2 ? end - 1 : 1;
    }
    const char* p = text.c_str();
    out.Reserve(end > begin ? end - begin : 0, false);
    int i = begin;
    while (i < end) {
        const char c = p[i];
        if (c != '\\') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 >= end) break; // a lone backslash at the end is dropped
        const char kind = p[i + 1];
        i += 2;
        if (kind == 'u') {
            // Fewer than four characters left: only the \u goes.
            if (end - i < 4) continue;
            const auto unit = static_cast<std::uint32_t>(ReadHex(p + i, 4));
            if (unit & 0xFF) out += static_cast<char>(unit & 0xFF);
            if ((unit >> 8) & 0xFF) out += static_cast<char>((unit >> 8) & 0xFF);
            i += 4;
        } else if (const JsonShortEscape* e = FindJsonEscape(kind, true)) {
            out += e->character;
        } // an unknown escape drops both characters
    }
    return out;
}

// --- URL ------------------------------------------------------------------

namespace {

bool NeedsPercent(unsigned char c) {
    static constexpr char kReserved[] = " \"#$%&'+,/:;<=>?@[\\]^`{|}~";
    if (c < 32 || c >= 128) return true;
    return std::memchr(kReserved, c, sizeof kReserved - 1) != nullptr;
}

} // namespace

clsString UrlEncode(const clsString& text) {
    clsString out;
    const int length = text.Length();
    const char* p = text.c_str();
    out.Reserve(length + length / 2 + 4, false);
    for (int i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        if (NeedsPercent(c)) {
            out += '%';
            out += HexByte(c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

clsString UrlDecode(const clsString& text) {
    clsString out;
    const int length = text.Length();
    const char* p = text.c_str();
    out.Reserve(length, false);
    for (int i = 0; i < length; ++i) {
        if (p[i] != '%') {
            out += p[i];
            continue;
        }
        if (length - i < 3) break; // a cut escape ends the text
        out += static_cast<char>(ReadHex(p + i + 1, 2) & 0xFF);
        i += 2;
    }
    return out;
}

// --- Base64 ---------------------------------------------------------------
//
// Three bytes make four characters, most significant bits first:
//
//   | bytes      | b0 (8 bits)     | b1 (8 bits)     | b2 (8 bits)   |
//   | characters | c0 (6) | c1 (2+4)        | c2 (4+2)      | c3 (6) |
//
// A group of one byte ends in "==", a group of two bytes in "=".

namespace {

constexpr char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return 0;
}

} // namespace

clsString& clsString::Base64Encode(int lineLength, const char* lineBreak) {
    const int length = Length();
    const int groupsPerLine = (lineLength > 0 && lineBreak) ? lineLength / 4 : 0;
    const int breakLength = lineBreak ? static_cast<int>(std::strlen(lineBreak)) : 0;
    std::string out;
    const std::size_t groups = (static_cast<std::size_t>(length) + 2) / 3;
    out.reserve(groups * 4 + (groupsPerLine > 0 ? groups / groupsPerLine * breakLength : 0));
    const auto* p = reinterpret_cast<const unsigned char*>(c_str());
    int inLine = 0;
    for (int i = 0; i < length; i += 3) {
        const int n = length - i < 3 ? length - i : 3;
        const std::uint32_t bits = (static_cast<std::uint32_t>(p[i]) << 16) |
                                   (n > 1 ? static_cast<std::uint32_t>(p[i + 1]) << 8 : 0) |
                                   (n > 2 ? static_cast<std::uint32_t>(p[i + 2]) : 0);
        out += kBase64Alphabet[(bits >> 18) & 63];
        out += kBase64Alphabet[(bits >> 12) & 63];
        out += n > 1 ? kBase64Alphabet[(bits >> 6) & 63] : '=';
        out += n > 2 ? kBase64Alphabet[bits & 63] : '=';
        if (groupsPerLine > 0 && ++inLine == groupsPerLine) {
            out.append(lineBreak, static_cast<std::size_t>(breakLength));
            inLine = 0;
        }
    }
    if (out.size() > static_cast<std::size_t>(INT32_MAX - 16)) {
        CountRefusedAllocation(); // no text holds it: a refusal like the heap's
        throw std::bad_alloc();
    }
    return Assign(out.data(), static_cast<int>(out.size()), 0);
}

clsString& clsString::Base64Decode() {
    const int length = Length();
    const auto* p = reinterpret_cast<const unsigned char*>(c_str());
    std::string out;
    out.reserve(static_cast<std::size_t>(length) / 4 * 3 + 3);
    std::uint32_t bits = 0;
    int held = 0; // bits waiting in `bits`
    for (int i = 0; i < length; ++i) {
        const unsigned char c = p[i];
        if (c == '\r' || c == '\n' || c == '=' || c == ' ' || c == '\t') continue;
        bits = (bits << 6) | static_cast<std::uint32_t>(Base64Value(c));
        held += 6;
        if (held >= 8) {
            held -= 8;
            out += static_cast<char>((bits >> held) & 0xFF);
            bits &= (1u << held) - 1;
        }
    }
    return Assign(out.data(), static_cast<int>(out.size()), 0);
}

// --- Byte groups and MD5 --------------------------------------------------

clsString& clsString::ReverseGroups(int size) {
    const int length = Length();
    if (size < 1) return *this;
    for (std::int64_t i = 0; 2 * (i + size) <= length; i += size) {
        char* left = buffer_ + i;
        char* right = buffer_ + (length - i - size);
        for (int k = 0; k < size; ++k) {
            const char t = left[k];
            left[k] = right[k];
            right[k] = t;
        }
    }
    return *this;
}

namespace {

// The 64-byte blocks of MD5 and SHA-256: the bytes as they come, then 0x80,
// zeros up to 56 bytes of the last block and the bit count in 8 bytes
// (little-endian for MD5, big-endian for SHA-256). Each full block goes to
// the transform.
class Blocks {
public:
    template <class Transform>
    void Feed(const unsigned char* data, std::size_t n, Transform&& transform) {
        for (std::size_t i = 0; i < n; ++i) {
            block_[used_++] = data[i];
            if (used_ == 64) {
                transform(block_);
                used_ = 0;
            }
        }
        bytes_ += n;
    }

    template <class Transform> void Pad(bool bigEndianLength, Transform&& transform) {
        const std::uint64_t bits = bytes_ * 8;
        const unsigned char pad = 0x80;
        const unsigned char zero = 0;
        Feed(&pad, 1, transform);
        while (used_ != 56)
            Feed(&zero, 1, transform);
        unsigned char length[8];
        for (int i = 0; i < 8; ++i)
            length[i] = static_cast<unsigned char>(bits >> (bigEndianLength ? 56 - 8 * i : 8 * i));
        Feed(length, 8, transform);
    }

private:
    unsigned char block_[64] = {};
    std::size_t used_ = 0;
    std::uint64_t bytes_ = 0;
};

// A digest's words in hexadecimal, eight digits each: MD5 writes a word's
// bytes least significant first, SHA-256 most significant first.
enum class TByteOrder { LittleEndian, BigEndian };
clsString DigestText(const std::uint32_t* words, int count, TByteOrder order, bool lowerCase) {
    clsString digest;
    for (int i = 0; i < count; ++i) {
        clsString word;
        word.SetUInt64(words[i], false, 16, 8, false);
        digest += order == TByteOrder::LittleEndian ? word.ReverseGroups(2) : word;
    }
    return lowerCase ? LowerCase(digest) : digest;
}

// RFC 1321, written for clarity rather than speed.
class Md5 {
public:
    void Update(const unsigned char* data, std::size_t n) {
        blocks_.Feed(data, n, [this](const unsigned char* block) { Transform(block); });
    }

    // The four state words after the padding and the length.
    const std::uint32_t* Finish() {
        blocks_.Pad(false, [this](const unsigned char* block) { Transform(block); });
        return state_;
    }

private:
    static std::uint32_t Rotate(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

    void Transform(const unsigned char* block) {
        static constexpr std::uint32_t kSine[64] = {
            0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613,
            0xfd469501, 0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193,
            0xa679438e, 0x49b40821, 0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d,
            0x02441453, 0xd8a1e681, 0xe7d3fbc8, 0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed,
            0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a, 0xfffa3942, 0x8771f681, 0x6d9d6122,
            0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70, 0x289b7ec6, 0xeaa127fa,
            0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665, 0xf4292244,
            0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
            0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb,
            0xeb86d391,
        };
        static constexpr int kShift[4][4] = {
            {7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
        std::uint32_t x[16];
        for (int i = 0; i < 16; ++i)
            x[i] = static_cast<std::uint32_t>(block[4 * i]) |
                   static_cast<std::uint32_t>(block[4 * i + 1]) << 8 |
                   static_cast<std::uint32_t>(block[4 * i + 2]) << 16 |
                   static_cast<std::uint32_t>(block[4 * i + 3]) << 24;
        std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
        for (int i = 0; i < 64; ++i) {
            const int round = i / 16;
            std::uint32_t f;
            int g;
            switch (round) {
            case 0:
                f = (b & c) | (~b & d), g = i;
                break;
            case 1:
                f = (d & b) | (~d & c), g = (5 * i + 1) % 16;
                break;
            case 2:
                f = b ^ c ^ d, g = (3 * i + 5) % 16;
                break;
            default:
                f = c ^ (b | ~d), g = (7 * i) % 16;
                break;
            }
            const std::uint32_t t = d;
            d = c;
            c = b;
            b = b + Rotate(a + f + kSine[i] + x[g], kShift[round][i % 4]);
            a = t;
        }
        state_[0] += a;
        state_[1] += b;
        state_[2] += c;
        state_[3] += d;
    }

    std::uint32_t state_[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    Blocks blocks_;
};

} // namespace

clsString Md5Digest(const clsString& text, bool lowerCase) {
    Md5 md5;
    md5.Update(reinterpret_cast<const unsigned char*>(text.c_str()),
               static_cast<std::size_t>(text.Length()));
    return DigestText(md5.Finish(), 4, TByteOrder::LittleEndian, lowerCase);
}

namespace {

// FIPS 180-4, one block at a time.
class Sha256 {
public:
    void Update(const unsigned char* data, std::size_t n) {
        blocks_.Feed(data, n, [this](const unsigned char* block) { Transform(block); });
    }

    // The eight state words after the padding and the big-endian length.
    const std::uint32_t* Finish() {
        blocks_.Pad(true, [this](const unsigned char* block) { Transform(block); });
        return state_;
    }

private:
    static std::uint32_t Rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

    void Transform(const unsigned char* block) {
        static constexpr std::uint32_t kRound[64] = {
            0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4,
            0xab1c5ed5, 0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe,
            0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f,
            0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7,
            0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc,
            0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b,
            0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116,
            0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
            0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7,
            0xc67178f2,
        };
        std::uint32_t w[64];
        for (int i = 0; i < 16; ++i)
            w[i] = static_cast<std::uint32_t>(block[4 * i]) << 24 |
                   static_cast<std::uint32_t>(block[4 * i + 1]) << 16 |
                   static_cast<std::uint32_t>(block[4 * i + 2]) << 8 |
                   static_cast<std::uint32_t>(block[4 * i + 3]);
        for (int i = 16; i < 64; ++i) {
            const std::uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const std::uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        std::uint32_t v[8];
        for (int i = 0; i < 8; ++i)
            v[i] = state_[i];
        for (int i = 0; i < 64; ++i) {
            const std::uint32_t e = v[4];
            const std::uint32_t a = v[0];
            const std::uint32_t t1 = v[7] + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) +
                                     ((e & v[5]) ^ (~e & v[6])) + kRound[i] + w[i];
            const std::uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) +
                                     ((a & v[1]) ^ (a & v[2]) ^ (v[1] & v[2]));
            for (int j = 7; j > 0; --j)
                v[j] = v[j - 1];
            v[4] += t1;
            v[0] = t1 + t2;
        }
        for (int i = 0; i < 8; ++i)
            state_[i] += v[i];
    }

    std::uint32_t state_[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                               0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    Blocks blocks_;
};

} // namespace

clsString Sha256Digest(const clsString& text, bool lowerCase) {
    Sha256 sha;
    sha.Update(reinterpret_cast<const unsigned char*>(text.c_str()),
               static_cast<std::size_t>(text.Length()));
    return DigestText(sha.Finish(), 8, TByteOrder::BigEndian, lowerCase);
}

// --- UTF-8 ----------------------------------------------------------------

clsString clsString::Utf8ToAnsi(const clsString& text) {
    clsString out(Utf8ToAssignedCp1252(text.View()));
    return out.RemoveChar('\0');
}

std::int32_t clsString::Utf8CodePointAt(int pos) const {
    const int length = Length();
    if (pos < 0 || pos >= length) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(buffer_);
    const unsigned char lead = p[pos];
    if (lead < 0x80) return lead;
    int follow;
    std::int32_t value;
    if ((lead & 0xE0) == 0xC0)
        follow = 1, value = lead & 0x1F;
    else if ((lead & 0xF0) == 0xE0)
        follow = 2, value = lead & 0x0F;
    else if ((lead & 0xF8) == 0xF0)
        follow = 3, value = lead & 0x07;
    else
        return 0; // a continuation byte, or 11111xxx
    for (int i = pos + 1; follow > 0 && i < length && !(p[i] & 0x40); ++i, --follow)
        value = value * 64 + (p[i] & 0x3F);
    return value;
}

int clsString::Utf8Advance(int pos, int n) const {
    const int step = n >= 1 ? 1 : -1;
    const int length = Length();
    if (length == 0 || pos < 0 || pos > length) {
        // Outside the text there is nothing to skip: one byte either way.
        if ((step > 0 && pos == INT32_MAX) || (step < 0 && pos == INT32_MIN)) return pos;
        return pos + step;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(buffer_);
    auto isContinuation = [p](int i) { return (p[i] & 0xC0) == 0x80; };
    const std::int64_t count = n < 0 ? -static_cast<std::int64_t>(n) : n;
    for (std::int64_t k = 0; k < count && pos >= 0 && pos < length; ++k) {
        pos += step;
        while (pos > 0 && pos < length && isContinuation(pos))
            pos += step;
    }
    return pos;
}

std::int32_t clsString::Utf8Next(int& pos) const {
    const std::int32_t codePoint = Utf8CodePointAt(pos);
    pos = Utf8Advance(pos, 1);
    return codePoint;
}

} // namespace quilbase
