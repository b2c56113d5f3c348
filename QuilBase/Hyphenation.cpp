// Hyphenation: the syllable splitter (clsString::Syllabify) with which the
// text drawing routines hyphenate words at line ends.
//
// Invariants:
//   1. The boundaries found are the starts of the text's syllables, then its
//      length; a text of one syllable has none.
//   2. Every boundary lies inside the text (0 .. length), whatever its bytes.
#include "QuilBase/Baseutils.h"
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"

namespace quilbase {

namespace {

// Consonants after which an l or an r stays in the same syllable.
bool JoinsLiquid(char c) {
    switch (c) {
    case 'b':
    case 'c':
    case 'd':
    case 'f':
    case 'g':
    case 'p':
    case 't':
    case 'v':
        return true;
    default:
        return false;
    }
}

} // namespace

// Boundaries by the rules of Italian: a single vowel starts a word's first
// syllable, doubled letters split, a consonant goes with the vowel after it,
// consonant groups split after their first letter (a liquid stays with the
// consonant before it, an s with the consonant after it), and i or u between
// vowels does not split.
int clsString::Syllabify(clsCInts& out) const {
    out.Clear({.deleteItems = true, .keepBuffer = true});
    const int len = Length();
    const char* s = c_str();
    // Lower case; NUL outside the text (the end is not a vowel).
    auto ch = [&](int k) -> char {
        return (k >= 0 && k < len) ? static_cast<char>(FoldLower(static_cast<unsigned char>(s[k])))
                                   : 0;
    };
    auto vowel = [&](int k) { return IsVowel(ch(k)); };
    auto alnum = [&](int k) { return IsAsciiAlnum(static_cast<unsigned char>(ch(k))); };

    int pos = 0;
    int start = 0;
    while (pos < len && ch(pos) != 0) {
        const int it = pos;
        if (!alnum(pos)) {
            // Each byte that is no letter or digit is a break of its own.
            if (start == 0) out.AddValue(0, 1);
            while (pos < len && ch(pos) != 0 && !alnum(pos)) {
                out.AddValue(pos, 1);
                ++pos;
            }
            start = pos;
            continue;
        }
        int b;
        if (pos == 0 && vowel(0) && !vowel(1) && vowel(2))
            b = 0;
        else if (ch(pos) == ch(pos + 1))
            b = pos + 1;
        else if (!vowel(pos) && vowel(pos + 1))
            b = (ch(pos) == 'q' || (!vowel(pos + 2) && !vowel(pos + 3))) ? pos + 3 : pos + 2;
        else if (vowel(pos) && !vowel(pos + 1) && !vowel(pos + 2))
            b = pos + 2;
        else if (vowel(pos) && vowel(pos - 1) && !vowel(pos + 1))
            b = pos;
        else {
            ++pos;
            continue;
        }

        if ((ch(b) == 'l' || ch(b) == 'r') && JoinsLiquid(ch(b - 1))) --b;
        if ((ch(b - 1) == 'i' || ch(b - 1) == 'u') && vowel(b) && b != it) {
            pos = b > it ? b : it + 1;
            continue;
        }
        if (ch(b - 1) == 's' && ch(b) != 's' && !vowel(b) && b > 1) --b;
        if (vowel(b - 1) && (ch(b) == 'i' || ch(b) == 'u') && b != it) {
            pos = b > it ? b : it + 1;
            continue;
        }
        if (b == start) ++b;
        out.AddValue(start, 1);
        start = b;
        pos = b;
    }
    if (out.Count() == 1)
        out.Clear({.deleteItems = true, .keepBuffer = true});
    else if (out.Count() > 1)
        out.AddValue(len, 1);
    return out.Count();
}

} // namespace quilbase
