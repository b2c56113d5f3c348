/*
 * Checks a seeded random generator, the byte and string fills built on random draws, and the one
 * global generator shared by threads. Fixed seeds make the sequences repeatable, so outputs can be
 * compared with exact numbers; the other checks test ranges, edge arguments and buffer state.
 */
#include "QuilBase/Clsrandom.h"

#include "QuilBase/Clsstring.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <set>
#include <thread>
#include <vector>

using namespace quilbase;

// The published xorshift128+ (23, 18, 5), output taken before the update.
TEST(ClsrandomTest, SeededSequencesAreThePublishedOnes) {
    struct Case {
        std::uint32_t low, high;
        std::vector<std::uint64_t> expected;
    } cases[] = {
        {1, 0, {0x2, 0x800021, 0x840020, 0x400000882400, 0x800000882921}},
        {7,
         5,
         {0xa0000000e, 0x28000a52b8140e7, 0x29400a054dd4ae0, 0x529574a52cf3c650,
          0xa29745aa2cedfe35}},
    };
    for (const auto& c : cases) {
        clsRandom r;
        // High 5 and low 7 make 0x500000007. Both halves of the state start at this seed and the
        // output is their sum, so the first draw is twice the seed, 0xa0000000e.
        const std::uint64_t seed = (std::uint64_t{c.high} << 32) | c.low;
        EXPECT_EQ(r.Seed(c.low, c.high), seed);
        EXPECT_EQ(r.SeedA(), seed);
        EXPECT_EQ(r.SeedB(), seed);
        for (std::uint64_t want : c.expected)
            EXPECT_EQ(r.Next64(), want) << std::hex << seed;
    }
}

TEST(ClsrandomTest, TwoInstancesWithOneSeedAgree) {
    clsRandom a, b;
    a.Seed(0xDEADBEEF, 42);
    b.Seed(0xDEADBEEF, 42);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(a.Next(-50, 50), b.Next(-50, 50)) << i;
}

TEST(ClsrandomTest, SeedZeroTakesTheClock) {
    clsRandom r;
    // The clock may tick during the call, so the seed is held between two readings.
    const auto before = static_cast<std::uint64_t>(std::time(nullptr));
    const std::uint64_t second = r.Seed(0, 0);
    const auto after = static_cast<std::uint64_t>(std::time(nullptr));
    EXPECT_GE(r.SeedA(), before);
    EXPECT_LE(r.SeedA(), after);
    EXPECT_EQ(second, r.SeedB());
    EXPECT_GE(r.SeedB() - r.SeedA(), 0u);
    // The subtraction is unsigned: a SeedB below SeedA would wrap to a huge number and fail here.
    EXPECT_LE(r.SeedB() - r.SeedA(), static_cast<std::uint64_t>(RAND_MAX));
}

TEST(ClsrandomTest, NextStaysInItsRange) {
    clsRandom r;
    r.Seed(12345, 0);
    // min + |low word as signed| mod span, from the sequence of seed 12345.
    const int expected[] = {40, 24, 80, 86, 81, 83};
    for (int want : expected)
        EXPECT_EQ(r.Next(10, 100), want);
    for (int i = 0; i < 2000; ++i) {
        // An empty range answers 0, not its minimum. The maximum is excluded, so the range 0 to 1
        // can give only 0.
        EXPECT_EQ(r.Next(5, 5), 0);
        EXPECT_EQ(r.Next(0, 1), 0);
        const int v = r.Next(-3, 4);
        ASSERT_GE(v, -3);
        ASSERT_LT(v, 4);
        const int m = r.Next(7);
        ASSERT_GE(m, 0);
        ASSERT_LT(m, 7);
    }
    // The widest span must not overflow.
    for (int i = 0; i < 100; ++i) {
        // The span here is 4294967295, which does not fit an int.
        const int v = r.Next(INT_MIN, INT_MAX);
        ASSERT_LT(v, INT_MAX);
    }
}

TEST(ClsrandomTest, FillBytesKeepsToItsBytes) {
    clsRandom r;
    r.Seed(99, 0);
    std::vector<unsigned char> bytes(4096);
    EXPECT_EQ(r.FillBytes(bytes.data(), static_cast<int>(bytes.size()), 1, 255), 4096);
    for (unsigned char b : bytes)
        ASSERT_NE(b, 0);
    // Unlike Next, both bounds can occur. A null buffer or a count of zero or less writes nothing
    // and answers 0.
    EXPECT_EQ(r.FillBytes(bytes.data(), static_cast<int>(bytes.size()), 'A', 'C'), 4096);
    bool seen[3] = {};
    for (unsigned char b : bytes) {
        ASSERT_GE(b, 'A');
        ASSERT_LE(b, 'C');
        seen[b - 'A'] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]); // high is inclusive
    EXPECT_EQ(r.FillBytes(nullptr, 10, 0, 255), 0);
    EXPECT_EQ(r.FillBytes(bytes.data(), 0, 0, 255), 0);
    EXPECT_EQ(r.FillBytes(bytes.data(), -5, 0, 255), 0);
}

TEST(ClsrandomTest, FillRandomFillsTheWholeCapacity) {
    clsString s("text that goes away");
    s.FillRandom(16, '0', '9', true);
    EXPECT_EQ(s.Length(), 16);
    ASSERT_GE(s.Capacity(), 16);
    // Runs to the capacity, which may be more than the 16 asked for: the fill covers the spare
    // room as well.
    for (int i = 0; i < s.Capacity(); ++i) {
        ASSERT_GE(s.Buffer()[i], '0') << i;
        ASSERT_LE(s.Buffer()[i], '9') << i;
    }
    // Past the capacity the allocation stays NUL, so c_str() ends inside it.
    EXPECT_EQ(s.Buffer()[s.Capacity()], 0);
    EXPECT_EQ(s.Buffer()[s.Capacity() + 1], 0);
    EXPECT_EQ(s.Buffer()[s.Capacity() + 2], 0);

    clsString noLength;
    // With false the buffer is filled but the length stays 0, so the string still counts as empty.
    noLength.FillRandom(8, 1, 255, false);
    EXPECT_EQ(noLength.Length(), 0);
    EXPECT_TRUE(noLength.HasBuffer());

    clsString nothing;
    nothing.FillRandom(0, 1, 255, true);
    EXPECT_FALSE(nothing.HasBuffer());
    EXPECT_EQ(nothing.Length(), 0);
}

TEST(ClsrandomTest, WipeFreesTheBuffer) {
    clsString secret("do not leave me in memory");
    // Afterwards the string is as if it never had a buffer: c_str() still gives a valid empty
    // text, and a string without a buffer can be wiped too.
    secret.Wipe();
    EXPECT_FALSE(secret.HasBuffer());
    EXPECT_EQ(secret.Length(), 0);
    EXPECT_EQ(secret.Capacity(), 0);
    EXPECT_STREQ(secret.c_str(), "");
    clsString never;
    never.Wipe();
    EXPECT_FALSE(never.HasBuffer());
}

TEST(ClsrandomTest, GlobalGeneratorIsOneObject) {
    EXPECT_EQ(&GlobalRandom(), &GlobalRandom());
    EXPECT_NE(GlobalRandom().SeedA(), 0u);
}

// Archives are made on connection threads too, and the global generator's
// draws name their blob files: drawn on several threads at once, the draws
// are those of one generator, each once.
TEST(ClsrandomTest, TheGlobalGeneratorServesSeveralThreadsAtOnce) {
    constexpr int kThreads = 4;
    constexpr int kDraws = 20000;
    GlobalRandom().Seed(12345, 678);
    // Sized before the threads start: each thread appends only to its own vector, so the recording
    // needs no lock.
    std::vector<std::vector<std::uint64_t>> drawn(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&drawn, t] {
            for (int i = 0; i < kDraws; ++i)
                drawn[static_cast<std::size_t>(t)].push_back(GlobalRandom().Next64());
        });
    for (std::thread& thread : threads)
        thread.join();
    // Reseeds from the clock, so that later users of the global generator do not continue the
    // fixed sequence.
    GlobalRandom().Seed(0, 0);

    // Which thread gets which draw is left open, so order is ignored, but a multiset still counts
    // repeats: all 80000 draws must match a single generator with the same seed.
    std::multiset<std::uint64_t> all;
    for (const std::vector<std::uint64_t>& one : drawn)
        all.insert(one.begin(), one.end());
    clsRandom alone;
    alone.Seed(12345, 678);
    std::multiset<std::uint64_t> expected;
    for (int i = 0; i < kThreads * kDraws; ++i)
        expected.insert(alone.Next64());
    EXPECT_TRUE(all == expected);
}
