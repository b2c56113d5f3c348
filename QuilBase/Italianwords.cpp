/*
 * Spells whole numbers and money amounts in Italian by splitting a value into magnitude groups and
 * taking the small counts from a table. Both public functions go through Words, which has
 * AppendWords build the raw text and then applies the elision. AppendWords calls itself for the
 * count in front of a group, so the table can stop at 100.
 */
#include "QuilBase/Italianwords.h"

#include <cmath>
#include <cstdint>

namespace quilbase {

namespace {

// AppendWords indexes this directly by value, so entry n must hold the words of n.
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

// The order matters: each row divides the remainder left by the row before it, which keeps the
// hundreds count to 9 and the units count to 99.
constexpr Group kGroups[] = {
    {1000000000u, "miliardo", "miliardi"},
    {1000000u, "milione", "milioni"},
    {1000u, "mille", "mila"},
    {100u, "cento", "cento"},
    {1u, "uno", ""},
};

// 1234 gives "mille", then 234 gives "due" and "cento", then 34 gives "trentaquattro" with an
// empty ending. The recursion ends because a count is always smaller than the value it came from.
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
    // Works on the finished text because the two halves come from different groups: 180 is first
    // "cento" plus "ottanta".
    return out.Replace("centoottant", "centottant");
}

} // namespace

clsString NumberInWords(std::int64_t value) {
    if (value < 0) return clsString();
    return Words(static_cast<std::uint64_t>(value));
}

clsString AmountInWords(double amount, int /*unused*/) {
    // The small addend rescues products that land just below a whole cent: 0.29 * 100 is
    // 28.999999999999996 as a double. Larger fractions are dropped, not rounded: 1.999 gives 199
    // cents.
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

} // namespace quilbase
