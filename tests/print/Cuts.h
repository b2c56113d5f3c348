// Cuts: the lengths a table of damaged files cuts a text to: after every
// boundary character (">" ends each tag of an XML text, a TAB each item of a
// module text) and at a few fixed pseudo-random points. Never the whole text
// nor what differs from it only by trailing blanks; never empty.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace printtest {

inline std::vector<int> CutPoints(const std::string& text, char boundary) {
    std::size_t whole = text.find_last_not_of(" \t\r\n");
    whole = whole == std::string::npos ? 0 : whole + 1;
    std::set<int> cuts;
    for (std::size_t i = 0; i + 1 < whole; ++i)
        if (text[i] == boundary) cuts.insert(static_cast<int>(i + 1));
    // A fixed sequence, so every run cuts at the same points.
    std::uint32_t state = 2463534242u;
    for (int i = 0; i < 8 && whole > 1; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        cuts.insert(1 + static_cast<int>(state % (whole - 1)));
    }
    return {cuts.begin(), cuts.end()};
}

} // namespace printtest
