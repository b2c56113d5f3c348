// ScrambleSpans beside one ScrambleBytes per span, and the block mode of
// clsFile that defers its keyed values to it: the same bytes whatever the
// spans' lengths (short rests, empty spans), keys (0, a high half alone),
// count and order, and whatever number of values waits in a block.
#include "QuilBase/Clsfile.h"
#include "QuilBase/Scrambler.h"

#include "tests/QuilBase/Laidspans.h"
#include "tests/support/TempDir.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

using quilbase::ScrambleSpan;

namespace {

struct SpansCase {
    const char* name;
    int count;
    int longest; // lengths are drawn from 0..longest
    bool mixedKeys; // else one key for every span
};

using Laid = quilbasetest::LaidSpans;

// A buffer of noise with count spans laid one after the other, some with
// gaps between them.
Laid Lay(const SpansCase& c, unsigned seed) {
    std::mt19937 rng(seed);
    const std::uint64_t keys[] = {0x0123456789ABCDEFull, 0, std::uint64_t{0x77} << 32, 0x5EED1234,
                                  0xFFFFFFFFFFFFFFFFull};
    Laid laid;
    std::uint32_t at = 0;
    for (int i = 0; i < c.count; ++i) {
        at += rng() % 3 == 0 ? rng() % 5 : 0;
        const auto length = static_cast<std::uint32_t>(rng() % (c.longest + 1));
        const std::uint64_t key = c.mixedKeys ? keys[rng() % 5] : keys[0];
        laid.spans.push_back({at, length, key});
        at += length;
    }
    laid.bytes.resize(at + 8);
    for (unsigned char& b : laid.bytes)
        b = static_cast<unsigned char>(rng());
    return laid;
}

} // namespace

TEST(ScrambleSpans, SameBytesAsOneScrambleBytesPerSpan) {
    const SpansCase cases[] = {
        {"one span", 1, 40, false},          {"two spans", 2, 40, false},
        {"three spans", 3, 9, true},          {"four spans", 4, 16, true},
        {"five spans", 5, 6, true},           {"short spans only", 300, 3, true},
        {"empty spans among others", 200, 2, true}, {"fields of a row", 257, 30, true},
        {"long spans", 9, 5000, false},       {"many spans, one key", 1000, 20, false},
    };
    for (const SpansCase& c : cases)
        for (unsigned seed = 1; seed <= 5; ++seed) {
            SCOPED_TRACE(std::string(c.name) + " seed " + std::to_string(seed));
            Laid laid = Lay(c, seed);
            const std::vector<unsigned char> expected = quilbasetest::ScrambledSpanBySpan(laid);
            quilbase::ScrambleSpans(laid.bytes.data(), laid.spans.data(),
                                    static_cast<int>(laid.spans.size()));
            EXPECT_EQ(laid.bytes, expected);
        }
}

TEST(ScrambleSpans, NothingToDo) {
    unsigned char byte = 42;
    const ScrambleSpan span{0, 1, 7};
    quilbase::ScrambleSpans(nullptr, &span, 1);
    quilbase::ScrambleSpans(&byte, nullptr, 1);
    quilbase::ScrambleSpans(&byte, &span, 0);
    EXPECT_EQ(byte, 42);
}

// Keyed values under keys of their own, more of them than a block notes at
// once, and texts longer than a block: the file holds what a plain stream
// writes.
TEST(ScrambleSpans, BlockWritesOfManyKeyedValuesMatchAPlainStream) {
    testsupport::TempDir dir;
    const auto write = [&](const std::string& name, int block) {
        quilbase::clsFile file;
        EXPECT_TRUE(file.Open(dir.File(name).c_str(), "wb"));
        if (block > 0) {
            EXPECT_TRUE(file.UseBlocks(block));
        }
        std::mt19937 rng(99);
        for (int i = 0; i < 5000; ++i) {
            const auto low = static_cast<std::uint32_t>(rng());
            const auto high = static_cast<std::uint32_t>(rng() % 2 ? rng() : 0);
            if (i % 3 == 0) {
                const int n = i % 500 == 0 ? 9000 : static_cast<int>(rng() % 30);
                std::string text(static_cast<std::size_t>(n), 'a');
                for (char& ch : text)
                    ch = static_cast<char>(rng());
                quilbase::clsString value;
                value.Assign(text.data(), n);
                EXPECT_TRUE(file.WriteString(low, high, value));
            } else {
                const std::uint64_t v = rng();
                EXPECT_TRUE(file.WriteKeyed(low, high, &v, 1 + static_cast<int>(rng() % 8)));
            }
            if (i % 700 == 0) {
                EXPECT_TRUE(file.WriteVarInt(i) > 0);
            }
        }
        EXPECT_TRUE(file.Close());
        return testsupport::ReadWholeFile(dir.File(name));
    };
    const std::string plain = write("plain", 0);
    ASSERT_GT(plain.size(), 60000u);
    EXPECT_EQ(write("small", 4096), plain);
    EXPECT_EQ(write("large", 1 << 20), plain);
}
