// ScrambleSpans with many spans under one key: the bytes must be those of one
// ScrambleBytes per span for every span length from 0 to 300 and for keys
// whose low half starts the state at every low byte, including a key of a
// high half alone (the state starts at 0) and keys that follow one another
// on a thread.
#include "QuilBase/Scrambler.h"

#include "tests/QuilBase/Laidspans.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

using quilbase::ScrambleSpan;

namespace {

constexpr int kLongest = 300;

std::vector<std::uint64_t> Keys() {
    std::mt19937_64 rng(99);
    std::vector<std::uint64_t> keys;
    // Every low byte of the starting state, with random bits above it.
    for (std::uint64_t low = 0; low < 256; ++low)
        keys.push_back((rng() & ~std::uint64_t{0xFF}) | low);
    keys.push_back(quilbase::ScrambleKey(0, 1));
    keys.push_back(quilbase::ScrambleKey(1, 0));
    keys.push_back(quilbase::ScrambleKey(0xFFFFFFFF, 0xFFFFFFFF));
    return keys;
}

using Laid = quilbasetest::LaidSpans;

// One span of every length, in random order, laid one after the other.
Laid Lay(std::uint64_t key, std::mt19937& rng) {
    std::vector<std::uint32_t> lengths;
    for (std::uint32_t n = 0; n <= kLongest; ++n)
        lengths.push_back(n);
    std::shuffle(lengths.begin(), lengths.end(), rng);
    return quilbasetest::LayEndToEnd(
        lengths, [key](std::size_t) { return key; }, rng);
}

TEST(ScrambleLeadingSteps, SameBytesAsScrambleBytesForEveryLengthAndStartingByte) {
    std::mt19937 rng(5);
    for (const std::uint64_t key : Keys()) {
        SCOPED_TRACE("key " + std::to_string(key));
        Laid laid = Lay(key, rng);
        const std::vector<unsigned char> plain = laid.bytes;
        const std::vector<unsigned char> expected = quilbasetest::ScrambledSpanBySpan(laid);
        quilbase::ScrambleSpans(laid.bytes.data(), laid.spans.data(),
                                static_cast<int>(laid.spans.size()));
        ASSERT_EQ(laid.bytes, expected);
        // And back: the bytes of every span come out as they went in.
        for (const ScrambleSpan& span : laid.spans)
            quilbase::UnscrambleBytes(span.key, laid.bytes.data() + span.offset,
                                      static_cast<int>(span.length));
        EXPECT_EQ(laid.bytes, plain);
    }
}

} // namespace
