// ScrambleSpans steps sixteen spans side by side, eight bytes of each a
// round, and refills a lane as its span ends: the bytes must be those of one
// ScrambleBytes per span whatever the mix of lengths the lanes meet at once
// (a lane ending mid-round while others go on, rests of 1 to 7 bytes written
// without touching the next span, spans of one byte, which take no lane),
// whatever the number of spans beside the lanes' count and beside the count
// from which the lanes are used, and for keys that start the state
// anywhere, told the buffer's size or not. And the bytes scramble back, one
// span at a time and side by side (UnscrambleSpans, which on any bytes gives
// those of one UnscrambleBytes per span). Spans under one key give the same
// bytes as runs (ScrambleRuns, UnscrambleRuns).
#include "QuilBase/Scrambler.h"
#include "tests/QuilBase/Laidspans.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

using quilbase::ScrambleSpan;

namespace {

// A group of spans: the lengths taken in turn until count spans are laid.
struct LanesCase {
    const char* name;
    std::vector<std::uint32_t> lengths;
    int count;
};

const LanesCase kCases[] = {
    {"one byte, fewer spans than the lanes are used from", {1}, 7},
    {"one byte, as many as the lanes are used from", {1}, 8},
    // A span of one byte takes no lane: the lanes go on with the others.
    {"one-byte spans among longer ones", {1, 9, 1, 1, 16, 1, 2}, 45},
    {"rests of every length 0..7", {0, 1, 2, 3, 4, 5, 6, 7}, 40},
    {"around a round: 7 8 9", {7, 8, 9}, 33},
    {"around two rounds and four: 15 16 17 31 32 33", {15, 16, 17, 31, 32, 33}, 48},
    {"around eight rounds: 63 64 65", {63, 64, 65}, 17},
    // One long span keeps its lane while the others turn over many times.
    {"one long span among short ones", {1000, 3, 1, 2, 5, 4, 6, 7, 9}, 90},
    {"long ones, fewer than the lanes", {300, 257, 1000}, 5},
    // The lanes' count and one short of it and one past it.
    {"as many as the lanes", {12, 5}, 16},
    {"one fewer than the lanes", {12, 5}, 15},
    {"one more than the lanes", {12, 5}, 17},
    {"empty spans only", {0}, 20},
    {"a row's fields", {4, 7, 26, 8, 8, 8, 1, 8, 4, 4}, 256},
};

// Keys by how they start the state: the low half drives the bytes.
const std::uint64_t kKeys[] = {
    0x0123456789ABCDEFull,
    quilbase::ScrambleKey(0x7F, 0),       // low half of one byte only
    quilbase::ScrambleKey(0, 0x12345678), // high half only: the state starts at 0
    quilbase::ScrambleKey(1, 0),
    0, // leaves its span as it is
    0xFFFFFFFFFFFFFFFFull,
    quilbase::ScrambleKey(0xFFFFFF00, 0x1), // a low byte of 0 under set bits
};

// The spans laid end to end from the case's lengths (so one span's rest and
// the next span share an eight-byte word), under one key or a key each.
quilbasetest::LaidSpans Lay(const LanesCase& c, std::uint64_t key, bool keyEach, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::uint32_t> lengths;
    for (int i = 0; i < c.count; ++i)
        lengths.push_back(c.lengths[static_cast<std::size_t>(i) % c.lengths.size()]);
    const auto keyOf = [&](std::size_t) { return keyEach ? kKeys[rng() % std::size(kKeys)] : key; };
    return quilbasetest::LayEndToEnd(lengths, keyOf, rng);
}

// The forms this processor runs (SpansForm), by name.
std::vector<std::pair<const char*, quilbase::SpansForm>> FormsThatRun() {
    std::vector<std::pair<const char*, quilbase::SpansForm>> forms;
    for (const auto& [name, form] : {std::pair{"plain", quilbase::SpansForm::kPlain},
                                     std::pair{"AVX2", quilbase::SpansForm::kAvx2},
                                     std::pair{"AVX-512", quilbase::SpansForm::kAvx512}})
        if (quilbase::SpansFormRuns(form)) forms.emplace_back(name, form);
    return forms;
}

// Every form the processor runs, told the buffer's size, both ways: the
// bytes of one ScrambleBytes per span, and of one UnscrambleBytes per span
// on any bytes.
void CheckEveryForm(const quilbasetest::LaidSpans& laid, std::size_t size) {
    const std::vector<unsigned char> expected = quilbasetest::ScrambledSpanBySpan(laid);
    std::vector<unsigned char> back = laid.bytes;
    for (const ScrambleSpan& span : laid.spans)
        quilbase::UnscrambleBytes(span.key, back.data() + span.offset,
                                  static_cast<int>(span.length));
    const auto count = static_cast<int>(laid.spans.size());
    // Spans under one key are also given as runs, their single bytes in a
    // list of their own (ScrambleRunList).
    const bool oneKey = std::all_of(laid.spans.begin(), laid.spans.end(), [&](const auto& span) {
        return span.key == laid.spans.front().key;
    });
    std::vector<std::uint32_t> offsets, lengths, singles;
    for (const ScrambleSpan& span : laid.spans) {
        if (span.length == 1) {
            singles.push_back(span.offset);
        } else {
            offsets.push_back(span.offset);
            lengths.push_back(span.length);
        }
    }
    const quilbase::ScrambleRunList runs{offsets.data(),
                                         lengths.data(),
                                         static_cast<int>(offsets.size()),
                                         singles.data(),
                                         static_cast<int>(singles.size()),
                                         laid.spans.empty() ? 0 : laid.spans.front().key};
    for (const auto& [name, form] : FormsThatRun()) {
        SCOPED_TRACE(name);
        std::vector<unsigned char> bytes = laid.bytes;
        quilbase::TransformSpansIn(form, true, bytes.data(), size, laid.spans.data(), count);
        ASSERT_EQ(bytes, expected);
        bytes = laid.bytes;
        quilbase::TransformSpansIn(form, false, bytes.data(), size, laid.spans.data(), count);
        ASSERT_EQ(bytes, back);
        if (!oneKey) continue;
        bytes = laid.bytes;
        quilbase::TransformRunsIn(form, true, bytes.data(), size, runs);
        ASSERT_EQ(bytes, expected) << "as runs";
        bytes = laid.bytes;
        quilbase::TransformRunsIn(form, false, bytes.data(), size, runs);
        ASSERT_EQ(bytes, back) << "as runs";
    }
}

// Both forms: the one that seeks the spans' furthest end and the one told
// the buffer's size (here exactly that end, the spans being laid to it).
// And every form the processor runs.
void CheckSideBySide(quilbasetest::LaidSpans laid) {
    CheckEveryForm(laid, laid.bytes.size());
    const std::vector<unsigned char> plain = laid.bytes;
    const std::vector<unsigned char> expected = quilbasetest::ScrambledSpanBySpan(laid);
    std::vector<unsigned char> sized = laid.bytes;
    quilbase::ScrambleSpans(laid.bytes.data(), laid.spans.data(),
                            static_cast<int>(laid.spans.size()));
    ASSERT_EQ(laid.bytes, expected);
    quilbase::ScrambleSpans(sized.data(), sized.size(), laid.spans.data(),
                            static_cast<int>(laid.spans.size()));
    ASSERT_EQ(sized, expected);
    for (const ScrambleSpan& span : laid.spans)
        quilbase::UnscrambleBytes(span.key, laid.bytes.data() + span.offset,
                                  static_cast<int>(span.length));
    EXPECT_EQ(laid.bytes, plain);
    // The way back side by side: the scrambled bytes give the plain ones,
    // and any bytes those of one UnscrambleBytes per span.
    quilbase::UnscrambleSpans(sized.data(), sized.size(), laid.spans.data(),
                              static_cast<int>(laid.spans.size()));
    EXPECT_EQ(sized, plain);
    std::vector<unsigned char> noise = plain;
    for (const ScrambleSpan& span : laid.spans)
        quilbase::UnscrambleBytes(span.key, noise.data() + span.offset,
                                  static_cast<int>(span.length));
    quilbase::UnscrambleSpans(laid.bytes.data(), laid.bytes.size(), laid.spans.data(),
                              static_cast<int>(laid.spans.size()));
    EXPECT_EQ(laid.bytes, noise);
}

TEST(ScrambleLanes, SameBytesAsOneScrambleBytesPerSpan) {
    for (const LanesCase& c : kCases) {
        for (const std::uint64_t key : kKeys) {
            SCOPED_TRACE(std::string(c.name) + ", key " + std::to_string(key));
            CheckSideBySide(Lay(c, key, false, 1));
        }
        SCOPED_TRACE(std::string(c.name) + ", a key each");
        for (unsigned seed = 1; seed <= 3; ++seed)
            CheckSideBySide(Lay(c, 0, true, seed));
    }
}

// Spans of random lengths (rests of every length, one byte, none) with
// random gaps and keys (0 among them), laid from every place in a word, the
// buffer ending where the furthest span does or a little after: every form
// gives the bytes of one transform per span.
TEST(ScrambleLanes, EveryFormOverRandomSpansFromEveryPlaceInAWord) {
    std::mt19937 rng(31);
    for (int trial = 0; trial < 300; ++trial) {
        const auto start = static_cast<std::uint32_t>(trial % 8);
        const int count = 1 + static_cast<int>(rng() % (trial % 3 == 0 ? 40 : 400));
        quilbasetest::LaidSpans laid;
        std::uint32_t at = start;
        for (int i = 0; i < count; ++i) {
            at += rng() % 4 == 0 ? rng() % 4 : 0;
            const auto length = static_cast<std::uint32_t>(rng() % (rng() % 8 == 0 ? 70 : 12));
            // A third of the trials under one key, which are also given as runs.
            const std::uint64_t key = trial % 3 == 1   ? kKeys[0]
                                      : rng() % 9 == 0 ? 0
                                                       : kKeys[rng() % std::size(kKeys)];
            laid.spans.push_back({at, length, key});
            at += length;
        }
        const std::size_t size = at + rng() % 3;
        laid.bytes.resize(size);
        for (unsigned char& b : laid.bytes)
            b = static_cast<unsigned char>(rng());
        SCOPED_TRACE("trial " + std::to_string(trial));
        CheckEveryForm(laid, size);
    }
}

// The spans need not lie in order: a lane may read past its span into one
// that another lane has already written, and must leave those bytes alone.
TEST(ScrambleLanes, SpansOutOfOrder) {
    for (unsigned seed = 1; seed <= 5; ++seed)
        for (const bool keyEach : {true, false}) {
            SCOPED_TRACE("seed " + std::to_string(seed) + (keyEach ? ", a key each" : ""));
            quilbasetest::LaidSpans laid = Lay(kCases[2], kKeys[0], keyEach, seed);
            std::mt19937 rng(seed);
            std::shuffle(laid.spans.begin(), laid.spans.end(), rng);
            CheckSideBySide(laid);
        }
}

} // namespace
