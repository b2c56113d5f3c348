// The byte transform against its definition, one byte at a time: every
// archive on disk holds its output, so any faster form of it must give the
// same bytes for every length, position in memory and key. The reference
// below is the transform as the archive format defines it; the cases walk
// the lengths around every unrolling a faster form could use (4, 8, 16, 64
// bytes) and buffers that do not start on a word boundary.
#include "QuilBase/Basesettings.h"
#include "QuilBase/Scrambler.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

using namespace quilbase;

namespace {

// The running-state transform one byte at a time: output = input XOR the
// state's low byte; the state takes the scrambled byte, the key's low half,
// the addend and the index's step (index & 3) + 1.
std::string Reference(std::uint64_t key, std::string bytes, bool scrambling) {
    if (bytes.empty() || key == 0) return bytes;
    const auto low = static_cast<std::uint32_t>(key);
    const std::uint32_t addend = GetScramblerSettings().byteAddend;
    std::uint32_t state = low;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto in = static_cast<unsigned char>(bytes[i]);
        const auto out = static_cast<unsigned char>(in ^ (state & 0xFF));
        bytes[i] = static_cast<char>(out);
        const std::uint32_t fed = scrambling ? out : in;
        state = (state ^ (low ^ (fed << 8))) + (addend + fed);
        state ^= state >> 13;
        state += static_cast<std::uint32_t>(i & 3) + 1;
    }
    return bytes;
}

// The transform run on the bytes placed `offset` bytes into a buffer, with
// guard bytes around them that must stay as they were.
std::string Transformed(std::uint64_t key, const std::string& bytes, int offset, bool scrambling) {
    const std::string guard(16, '\x5A');
    std::string buffer = guard.substr(0, static_cast<std::size_t>(offset)) + bytes + guard;
    char* at = buffer.data() + offset;
    if (scrambling)
        ScrambleBytes(key, at, static_cast<int>(bytes.size()));
    else
        UnscrambleBytes(key, at, static_cast<int>(bytes.size()));
    EXPECT_EQ(buffer.substr(0, static_cast<std::size_t>(offset)),
              guard.substr(0, static_cast<std::size_t>(offset)));
    EXPECT_EQ(buffer.substr(static_cast<std::size_t>(offset) + bytes.size()), guard);
    return buffer.substr(static_cast<std::size_t>(offset), bytes.size());
}

std::string Noise(std::mt19937& rng, std::size_t n) {
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(rng() & 0xFF);
    return s;
}

const std::uint64_t kKeys[] = {
    ScrambleKey(1, 0),
    ScrambleKey(0xFFFFFFFF, 0xFFFFFFFF),
    ScrambleKey(0x00000100, 0), // a low byte of 0: the first byte passes unchanged
    ScrambleKey(0, 0x00000001), // high half only: the state starts at 0
    ScrambleKey(0x9E3779B9, 0x7F4A7C15),
};

TEST(ScramblerReference, BoundaryLengthsOffsetsAndKeys) {
    const int lengths[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 127, 1000};
    std::mt19937 rng(17);
    for (const std::uint64_t key : kKeys) {
        for (const int length : lengths) {
            const std::string plain = Noise(rng, static_cast<std::size_t>(length));
            for (const int offset : {0, 1, 3, 7}) {
                SCOPED_TRACE("key " + std::to_string(key) + ", length " + std::to_string(length) +
                             ", offset " + std::to_string(offset));
                const std::string scrambled = Transformed(key, plain, offset, true);
                ASSERT_EQ(scrambled, Reference(key, plain, true));
                ASSERT_EQ(Transformed(key, scrambled, offset, false), plain);
                ASSERT_EQ(Reference(key, scrambled, false), plain);
            }
        }
    }
}

TEST(ScramblerReference, RandomLengthsOffsetsAndKeys) {
    std::mt19937 rng(23);
    for (int trial = 0; trial < 2000; ++trial) {
        const std::uint64_t key = (std::uint64_t{rng()} << 32) | rng();
        const std::string plain = Noise(rng, rng() % 300);
        const int offset = static_cast<int>(rng() % 8);
        SCOPED_TRACE("trial " + std::to_string(trial));
        ASSERT_EQ(Transformed(key, plain, offset, true), Reference(key, plain, true));
        ASSERT_EQ(Transformed(key, plain, offset, false), Reference(key, plain, false));
    }
}

} // namespace
