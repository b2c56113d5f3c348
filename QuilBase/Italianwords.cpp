#include "QuilBase/Italianwords.h"

#include "QuilBase/Baseutils.h"
#include "QuilBase/Clscstrings.h"

#include <cmath>
#include <cstdint>

namespace quilbase {

namespace {

constexpr const char* kWords[101] = {
    "zero",
    "uno",
    "due",
    "tre",
    "quattro",
    "cinque",
    "sei",
    "sette",
    "otto",
    "nove",
    "dieci",
    "undici",
    "dodici",
    "tredici",
    "quattordici",
    "quindici",
    "sedici",
    "diciassette",
    "diciotto",
    "diciannove",
    "venti",
    "ventuno",
    "ventidue",
    "ventitre",
    "ventiquattro",
    "venticinque",
    "ventisei",
    "ventisette",
    "ventotto",
    "ventinove",
    "trenta",
    "trentuno",
    "trentadue",
    "trentatre",
    "trentaquattro",
    "trentacinque",
    "trentasei",
    "trentasette",
    "trentotto",
    "trentanove",
    "quaranta",
    "quarantuno",
    "quarantadue",
    "quarantatre",
    "quarantaquattro",
    "quarantacinque",
    "quarantasei",
    "quarantasette",
    "quarantotto",
    "quarantanove",
    "cinquanta",
    "cinquantuno",
    "cinquantadue",
    "cinquantatre",
    "cinquantaquattro",
    "cinquantacinque",
    "cinquantasei",
    "cinquantasette",
    "cinquantotto",
    "cinquantanove",
    "sessanta",
    "sessantuno",
    "sessantadue",
    "sessantatre",
    "sessantaquattro",
    "sessantacinque",
    "sessantasei",
    "sessantasette",
    "sessantotto",
    "sessantanove",
    "settanta",
    "settantuno",
    "settantadue",
    "settantatre",
    "settantaquattro",
    "settantacinque",
    "settantasei",
    "settantasette",
    "settantotto",
    "settantanove",
    "ottanta",
    "ottantuno",
    "ottantadue",
    "ottantatre",
    "ottantaquattro",
    "ottantacinque",
    "ottantasei",
    "ottantasette",
    "ottantotto",
    "ottantanove",
    "novanta",
    "novantuno",
    "novantadue",
    "novantatre",
    "novantaquattro",
    "novantacinque",
    "novantasei",
    "novantasette",
    "novantotto",
    "novantanove",
    "cento",
};

struct Group {
    std::uint64_t divisor;
    const char* one;
    const char* many;
};

constexpr Group kGroups[] = {
    {1000000000u, "miliardo", "miliardi"},
    {1000000u, "milione", "milioni"},
    {1000u, "mille", "mila"},
    {100u, "cento", "cento"},
    {1u, "uno", ""},
};

void AppendWords(std::uint64_t value, clsString& out) {
    if (value <= 100) {
        out += kWords[value];
        return;
    }
    std::uint64_t rest = value;
    for (const Group& g : kGroups) {
        if (rest == 0) break;
        const std::uint64_t count = rest / g.divisor;
        rest %= g.divisor;
        if (count == 0) continue;
        if (count == 1) {
            out += g.one;
        } else {
            AppendWords(count, out);
            out += g.many;
        }
    }
}

clsString Words(std::uint64_t value) {
    clsString out;
    AppendWords(value, out);
    return out.Replace("centoottant", "centottant");
}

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

clsString NumberInWords(std::int64_t value) {
    if (value < 0) return clsString();
    return Words(static_cast<std::uint64_t>(value));
}

clsString AmountInWords(double amount, int /*unused*/) {
    const double scaled = std::floor(std::fabs(amount) * 100 + 0.000001);
    // NaN and infinities fail this test too.
    if (!(scaled < 9.0e18)) return clsString();
    const auto cents = static_cast<std::int64_t>(scaled);
    clsString text = amount < 0 ? "-" : "";
    text += Words(static_cast<std::uint64_t>(cents / 100));
    text += '/';
    clsString two;
    two.SetInt(static_cast<int>(cents % 100), 10, 2);
    text += two;
    return text;
}

// Boundaries by the rules of Italian: a single vowel starts a word's first
// syllable, doubled letters split, a consonant goes with the vowel after it,
// consonant groups split after their first letter (a liquid stays with the
// consonant before it, an s with the consonant after it), and i or u between
// vowels does not split.
int clsString::Syllabify(clsCInts& out) const {
    out.Clear(true, true);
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
        out.Clear(true, true);
    else if (out.Count() > 1)
        out.AddValue(len, 1);
    return out.Count();
}

} // namespace quilbase
