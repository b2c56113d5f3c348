// UnscrambleSpans beside one UnscrambleBytes per span, on the values a row
// record holds: fixed widths of every column type, counted texts of every
// length from empty to long, keys of every form, in every order and count;
// and ScrambleSpans turns the result back into the bytes it started from.
#include "QuilBase/Scrambler.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

using quilbase::ScrambleSpan;

namespace {

struct RecordsCase {
    const char* name;
    int values;
    std::vector<int> widths; // drawn from; 0 draws a text length of 0..texts
    int texts;
    int keys; // how many of the keys below are drawn from
};

// Values laid out one after the other with a byte or two between some of
// them, as lengths and tags lie between the values of a record.
struct Laid {
    std::vector<unsigned char> bytes;
    std::vector<ScrambleSpan> spans;
};

Laid Lay(const RecordsCase& c, unsigned seed) {
    // A usual key, a high half alone, a sign-extended negative key, a low
    // half alone, and 0 (no effect).
    const std::uint64_t keys[] = {0x1F2E3D4Cull, std::uint64_t{0x12} << 32, 0xFFFFFFFF8000ABCDull,
                                  0x7, 0};
    std::mt19937 rng(seed);
    Laid laid;
    std::uint32_t at = 0;
    for (int i = 0; i < c.values; ++i) {
        at += static_cast<std::uint32_t>(rng() % 3);
        const int width = c.widths[rng() % c.widths.size()];
        const auto length = static_cast<std::uint32_t>(width > 0 ? width : rng() % (c.texts + 1));
        laid.spans.push_back({at, length, keys[rng() % static_cast<unsigned>(c.keys)]});
        at += length;
    }
    laid.bytes.resize(at + 4);
    for (unsigned char& b : laid.bytes)
        b = static_cast<unsigned char>(rng());
    return laid;
}

} // namespace

TEST(UnscrambleSpans, SameBytesAsOneUnscrambleBytesPerValue) {
    const RecordsCase cases[] = {
        {"one int", 1, {4}, 0, 1},
        {"one long text", 1, {0}, 3000, 1},
        // Fewer values than lanes: the lanes that find none stay idle.
        {"three values", 3, {8}, 0, 2},
        {"bools and chars only: every value shorter than a step of four", 200, {1}, 0, 4},
        {"shorts and 3-byte texts", 150, {2, 0}, 3, 5},
        {"a row of every type", 10, {0, 1, 16, 0, 8, 1, 2, 4, 4, 8}, 40, 1},
        {"many rows of every type, mixed keys", 2000, {0, 1, 16, 0, 8, 1, 2, 4, 4, 8}, 60, 5},
        // Empty texts among the others: a lane skips them.
        {"mostly empty texts", 500, {0}, 1, 3},
        {"money and long texts", 300, {16, 0}, 700, 2},
    };
    for (const RecordsCase& c : cases)
        for (unsigned seed = 1; seed <= 4; ++seed) {
            SCOPED_TRACE(std::string(c.name) + " seed " + std::to_string(seed));
            Laid laid = Lay(c, seed);
            const std::vector<unsigned char> original = laid.bytes;
            std::vector<unsigned char> expected = laid.bytes;
            for (const ScrambleSpan& span : laid.spans)
                quilbase::UnscrambleBytes(span.key, expected.data() + span.offset,
                                          static_cast<int>(span.length));
            const int count = static_cast<int>(laid.spans.size());
            quilbase::UnscrambleSpans(laid.bytes.data(), laid.spans.data(), count);
            EXPECT_EQ(laid.bytes, expected);
            quilbase::ScrambleSpans(laid.bytes.data(), laid.spans.data(), count);
            EXPECT_EQ(laid.bytes, original);
        }
}

TEST(UnscrambleSpans, NothingToDo) {
    unsigned char byte = 42;
    const ScrambleSpan span{0, 1, 7};
    quilbase::UnscrambleSpans(nullptr, &span, 1);
    quilbase::UnscrambleSpans(&byte, nullptr, 1);
    quilbase::UnscrambleSpans(&byte, &span, 0);
    EXPECT_EQ(byte, 42);
}
