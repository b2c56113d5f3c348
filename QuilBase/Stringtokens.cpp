// Stringtokens: splitting, quoting and compaction over clsString.
//
// The separator tokenizer that walks delimited lists, the one-pass lexer,
// extraction between markers, quoting with doubled quotes, whitespace
// compaction, counting runs of a byte, the escape that makes a text safe
// inside a byte-separated record, and the 32-bit word signature of a text.
//
// Invariants:
//   1. Everything is byte-oriented; letters and digits are ASCII only.
//   2. A token position is left on the byte after the separator that ended
//      the token, or -1 once the text is used up; positions outside the text
//      give an empty token and -1.
//   3. Unquote and Compact rewrite the buffer in place and never grow it.
//   4. The record escape is reversible:
//        | byte in the text        | written as      |
//        | 0x00, 0x01, separator c | 0x01, c - 0x80  |
//        | any other               | itself          |
#include "QuilBase/Stringtokens.h"

#include "QuilBase/Baseutils.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace quilbase {

// Entry k is row[k % 8] << (k / 8) with the row 0x1, 0x10, 0x100, 0x1000,
// 0x10000000, 0x1000000, 0x100000, 0x10000.
const std::uint32_t kWordMaskBits[32] = {
    0x1, 0x10, 0x100, 0x1000, 0x10000000, 0x1000000, 0x100000, 0x10000,
    0x2, 0x20, 0x200, 0x2000, 0x20000000, 0x2000000, 0x200000, 0x20000,
    0x4, 0x40, 0x400, 0x4000, 0x40000000, 0x4000000, 0x400000, 0x40000,
    0x8, 0x80, 0x800, 0x8000, 0x80000000, 0x8000000, 0x800000, 0x80000,
};

namespace {

bool IsLineSpace(char c) {
    return c == ' ' || c == '\r' || c == '\n';
}

bool IsAsciiPunct(unsigned char c) {
    return c > ' ' && c < 127 && !IsAsciiAlnum(c);
}

// A new string of n bytes, to be filled through Buffer().
clsString Sized(int n) {
    return Replicate(' ', n);
}

// The index of the first separator or NUL in s from i on; the text's own
// NUL at n ends the scan. Eight bytes at a time while eight are left: a byte
// is flagged when it, or its difference from the separator, is zero, and the
// lowest flag is always a true one (the first byte on a little-endian
// machine; elsewhere the byte loop finds it).
int SeparatorOrNul(const char* s, int i, int n, char separator) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
    const std::uint64_t spread = kOnes * static_cast<unsigned char>(separator);
    for (; n - i >= 8; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, s + i, 8);
        const std::uint64_t other = word ^ spread;
        const std::uint64_t flags =
            ((word - kOnes) & ~word & kHighs) | ((other - kOnes) & ~other & kHighs);
        if (flags != 0) {
            if constexpr (std::endian::native == std::endian::little)
                return i + std::countr_zero(flags) / 8;
            break; // the byte loop finds it
        }
    }
    while (s[i] != separator && s[i] != 0)
        ++i;
    return i;
}

} // namespace

// --- The separator tokenizer ------------------------------------------------

clsString GetToken(const clsString& text, char separator, int& pos, bool respectQuotes,
                   bool skipEmpty, char quoteChar) {
    const int n = text.Length();
    const char* s = text.c_str();
    while (pos >= 0 && pos < n) {
        const int start = pos;
        int i = start;
        if (!respectQuotes) {
            // Quotes change nothing: the token ends at the separator or a NUL.
            i = SeparatorOrNul(s, start, n, separator);
        } else {
            const char quote = (s[start] == quoteChar || s[start] == '"') ? s[start] : quoteChar;
            bool inQuotes = false;
            for (; s[i] != 0; ++i) {
                // The last byte still ends the token inside quotes.
                if (s[i] == separator && !(inQuotes && s[i + 1] != 0)) break;
                if (s[i] == quote) inQuotes = !inQuotes;
            }
        }
        if (i > start) {
            pos = i + 1 < n ? i + 1 : -1;
            return clsString(std::string_view(s + start, static_cast<std::size_t>(i - start)));
        }
        // A separator (or a NUL) at the start: an empty token.
        pos = start + 1;
        if (!skipEmpty) break;
    }
    if (pos < 0 || pos >= n) pos = -1;
    return clsString();
}

clsString GetFirstToken(const clsString& text, char separator) {
    int pos = 0;
    return GetToken(text, separator, pos);
}

clsString GetTokenAt(const clsString& text, char separator, int& pos, int n) {
    clsString token;
    for (std::int64_t k = 0; k <= n; ++k) {
        token = GetToken(text, separator, pos);
        // Past the end every further call is empty and leaves -1: a large n
        // (it may come from a formula) must not spin through them.
        if (pos < 0 && k < n) return clsString();
    }
    return token;
}

clsString ExtractBetweenChars(const clsString& text, char open, char close, int& pos) {
    const int at = text.Find(open, pos, false);
    if (at < 0) {
        pos = -1;
        return clsString();
    }
    pos = at + 1;
    return GetToken(text, close, pos);
}

clsString ExtractBetween(const clsString& text, const clsString& startMarker,
                         const clsString& endMarker, int from, int quoteMode, int* position) {
    if (position) *position = -1;
    const bool xmlMode = quoteMode == 2;
    const clsString::FindOptions options{.quote1 = quoteMode != 0 ? '\'' : '\0',
                                         .quote2 = quoteMode != 0 ? '"' : '\0',
                                         .xmlMode = xmlMode,
                                         .caseSensitive = false};
    const int at = text.Find(startMarker, from, options);
    if (at < 0) return clsString();
    if (position) *position = at;
    const int after = at + startMarker.Length();
    // In tag mode the search starts on the start marker itself, so that the tag
    // it opens is in force and a quoted ">" inside an attribute does not end it.
    int end = text.Find(endMarker, xmlMode ? at : after, options);
    if (xmlMode && end >= 0 && end < after) end = text.Find(endMarker, after, options);
    if (end <= after) return clsString();
    return SubString(text, after, end - after);
}

// --- The lexer --------------------------------------------------------------

namespace {

// The lexer itself, over any callable sink: the list form calls its own sink
// directly instead of through a std::function for every token.
template <typename Sink>
int Lex(const clsString& text, const char* delimiters, Sink&& sink, bool keepQuoted, char quote1,
        char quote2, char escape, const char* commentOpen, const char* commentClose) {
    if (!text.HasBuffer()) return 0;
    bool isDelimiter[256] = {};
    for (const char* d = delimiters ? delimiters : ""; *d != 0; ++d)
        isDelimiter[static_cast<unsigned char>(*d)] = true;
    const int openLength = commentOpen ? static_cast<int>(std::strlen(commentOpen)) : 0;
    const int closeLength = commentClose ? static_cast<int>(std::strlen(commentClose)) : 0;

    const char* s = text.c_str();
    const int n = text.Length();
    int count = 0;
    auto add = [&](int from, int to) {
        sink(std::string_view(s + from, static_cast<std::size_t>(to - from)));
        ++count;
    };
    auto addTrimmed = [&](int from, int to) {
        while (from < to && s[from] == ' ')
            ++from;
        while (to > from && s[to - 1] == ' ')
            --to;
        add(from, to);
    };
    auto startsWith = [&](int i, const char* marker, int length) {
        return length > 0 && n - i >= length && std::memcmp(s + i, marker, length) == 0;
    };

    int start = 0;  // the pending token
    char quote = 0; // the byte that opened the quotes, 0 outside
    bool inComment = false;
    int i = 0;
    while (i <= n) {
        const char c = s[i];
        if (inComment) {
            if (startsWith(i, commentClose, closeLength)) {
                add(start, i);
                i += closeLength;
                start = i;
                inComment = false;
            } else {
                ++i;
            }
            continue;
        }
        if (quote != 0) {
            // Without an escape byte the end of the text acts as one: the open
            // quoted run is dropped.
            const bool escaped = i < n ? (escape != 0 && c == escape) : escape == 0;
            if (escaped) {
                i += 2;
            } else if (i < n && c == quote && s[i + 1] == quote) {
                i += 2;
            } else if (c == quote || i == n) {
                quote = 0;
                if (keepQuoted) {
                    addTrimmed(start - 1, i + 1);
                    start = i + 1;
                }
                ++i;
            } else {
                ++i;
            }
            continue;
        }
        if (startsWith(i, commentOpen, openLength)) {
            if (start < i) addTrimmed(start, i);
            inComment = true;
            i += openLength;
            start = i;
            continue;
        }
        if (i < n && c != 0 && (c == quote1 || c == quote2)) {
            quote = c;
            // So a quoted run right after a delimiter is one token with its quotes.
            if (keepQuoted) ++start;
            ++i;
            continue;
        }
        if (i == n || isDelimiter[static_cast<unsigned char>(c)]) {
            if (start < i) addTrimmed(start, i);
            add(i, i == n ? i : i + 1);
            start = i + 1;
        }
        ++i;
    }
    return count;
}

} // namespace

int Tokenize(const clsString& text, const char* delimiters, const TokenSink& sink, bool keepQuoted,
             char quote1, char quote2, char escape, const char* commentOpen,
             const char* commentClose) {
    return Lex(text, delimiters, sink, keepQuoted, quote1, quote2, escape, commentOpen,
               commentClose);
}

int Tokenize(const clsString& text, const char* delimiters, std::vector<clsString>& list,
             bool keepQuoted, char quote1, char quote2, char escape, const char* commentOpen,
             const char* commentClose) {
    // A text that is itself an item of the list is read from a copy.
    for (const clsString& item : list) {
        if (&item == &text) {
            const clsString copy(text);
            return Tokenize(copy, delimiters, list, keepQuoted, quote1, quote2, escape, commentOpen,
                            commentClose);
        }
    }
    // Items already in the list are assigned, so their buffers serve again.
    std::size_t used = 0;
    auto add = [&list, &used](std::string_view token) {
        if (used < list.size())
            list[used].Assign(token.data(), static_cast<int>(token.size()));
        else
            list.emplace_back(token);
        ++used;
    };
    Lex(text, delimiters, add, keepQuoted, quote1, quote2, escape, commentOpen, commentClose);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(used), list.end());
    return static_cast<int>(list.size());
}

// --- Quotes -----------------------------------------------------------------

clsString Quote(const clsString& text, char quoteChar) {
    if (quoteChar == 0) return text;
    const char* s = text.c_str();
    const int n = text.Length();
    int quotes = 0;
    for (int i = 0; i < n; ++i)
        quotes += s[i] == quoteChar;
    clsString quoted = Sized(n + quotes + 2);
    char* w = quoted.Buffer();
    *w++ = quoteChar;
    for (int i = 0; i < n; ++i) {
        *w++ = s[i];
        if (s[i] == quoteChar) *w++ = quoteChar;
    }
    *w = quoteChar;
    return quoted;
}

clsString& clsString::Unquote(bool stripOuter, char quoteChar) {
    char* b = Buffer();
    if (!b) return *this;
    const int n = StrNLen(b, Length());
    const char first = b[0];
    char quote1 = quoteChar != 0 ? quoteChar : '\'';
    char quote2 = quoteChar != 0 ? quoteChar : '"';
    int w = 0;
    for (int r = 0; r < n; ++r) {
        const char c = b[r];
        if (c == quote1 || c == quote2) {
            if (stripOuter && (r == 0 || r == n - 1)) {
                // The opening quote decides which quote counts from here on.
                quote1 = quote2 = first;
                continue;
            }
            if (r + 1 < n && b[r + 1] == c) ++r;
        }
        b[w++] = c;
    }
    return Truncate(w);
}

// --- Compaction and counting -------------------------------------------------

clsString& clsString::Compact(bool dropAfterPunctuation) {
    char* b = Buffer();
    if (!b) return *this;
    const int n = StrNLen(b, Length());
    int w = 0;
    int r = 0;
    while (r < n) {
        const char c = b[r];
        if (IsLineSpace(c)) {
            while (r < n && IsLineSpace(b[r]))
                ++r;
            const bool afterPunct =
                w > 0 && b[w - 1] != '*' && IsAsciiPunct(static_cast<unsigned char>(b[w - 1]));
            if (!(dropAfterPunctuation && afterPunct)) b[w++] = ' ';
            continue;
        }
        b[w++] = c;
        ++r;
        if (c == '\'' || c == '"') {
            // A quoted stretch is copied as it stands, through its closing quote.
            while (r < n) {
                const char q = b[r++];
                b[w++] = q;
                if (q == c) break;
            }
        }
    }
    while (w > 0 && b[w - 1] == ' ')
        --w;
    return Truncate(w);
}

clsString Compact(const clsString& text, bool dropAfterPunctuation) {
    clsString copy(text);
    copy.Compact(dropAfterPunctuation);
    return copy;
}

int clsString::CountChar(char c, int mode, char quoteChar) const {
    const char* s = c_str();
    const int n = Length();
    bool inQuotes = false;
    int count = 0;
    // The quote state flips before the byte is counted, so a closing quote
    // equal to c counts.
    auto flip = [&](char b) {
        if (quoteChar != 0 && b == quoteChar) inQuotes = !inQuotes;
    };
    switch (mode) {
    case 0:
        for (int i = 0; i < n; ++i) {
            flip(s[i]);
            if (!inQuotes && s[i] == c) ++count;
        }
        return count;
    case 1:
        for (int i = 0; i < n; ++i) {
            flip(s[i]);
            if (inQuotes) continue;
            if (s[i] != c) break;
            ++count;
        }
        return count;
    case 2:
        for (int i = n - 1; i >= 0; --i) {
            flip(s[i]);
            if (inQuotes) continue;
            if (s[i] != c) break;
            ++count;
        }
        return count;
    default:
        return 0;
    }
}

// --- Records and signatures --------------------------------------------------

clsString EscapeSeparator(const clsString& text, char separator) {
    const char* s = text.c_str();
    const int n = text.Length();
    auto needsEscape = [separator](char c) { return c == 0 || c == 1 || c == separator; };
    int escapes = 0;
    for (int i = 0; i < n; ++i)
        escapes += needsEscape(s[i]);
    if (escapes == 0) return text;
    clsString escaped = Sized(n + escapes);
    char* w = escaped.Buffer();
    for (int i = 0; i < n; ++i) {
        if (needsEscape(s[i])) {
            *w++ = 1;
            *w++ = static_cast<char>(static_cast<unsigned char>(s[i]) - 128);
        } else {
            *w++ = s[i];
        }
    }
    return escaped;
}

// A word adds one bit, picked by its first two bytes, and only when a byte that
// is not a letter or digit stands before it: the counter climbs by two for
// each letter or digit and restarts at one after any other byte.
std::uint32_t clsString::WordMask() const {
    const auto* s = reinterpret_cast<const unsigned char*>(c_str());
    const int n = Length();
    std::uint32_t mask = 0;
    unsigned a = 0;
    unsigned i = 0;
    for (int k = 0; k < n && s[k] != 0; ++k) {
        if (IsAsciiAlnum(s[k])) {
            ++i;
            a ^= s[k] * i;
        } else {
            a = 0;
            i = 0;
        }
        if (i == 4) mask |= kWordMaskBits[a & 31];
        ++i;
    }
    return mask;
}

} // namespace quilbase
