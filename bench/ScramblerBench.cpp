// The keyed byte transform of many short values: side by side (ScrambleSpans,
// UnscrambleSpans) beside one ScrambleBytes or UnscrambleBytes per value,
// timed in turn in every iteration over the same bytes. The values are those
// of a row of the archive bench (bench/ArchiveBench.cpp: 4, 8, 26, 8, 16, 8,
// 1, 8, 4 and 4 bytes, one byte of count or tag between them), a batch of
// 2048 at a time as the table block's reader hands them over. Counters:
// spans_ns and bytes_ns, a batch's nanoseconds each way, and their ratio
// (spans / bytes; below 1 the side-by-side form is the faster).
#include "QuilBase/Basesettings.h"
#include "QuilBase/Scrambler.h"
#include "bench/Timing.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <vector>

using quilbase::ScrambleSpan;

namespace {

constexpr int kSpansPerBatch = 2048;

// The batch: the row's values laid one after the other under the archive's
// default key, over bytes of noise.
struct Batch {
    Batch() {
        const unsigned lengths[] = {4, 8, 26, 8, 16, 8, 1, 8, 4, 4};
        const auto key = static_cast<std::uint32_t>(quilbase::GetArchiveSettings().defaultKey);
        std::uint32_t at = 0;
        for (int i = 0; i < kSpansPerBatch; ++i) {
            at += 1;
            const unsigned length = lengths[i % 10];
            spans.push_back({at, length, key});
            at += length;
        }
        bytes.resize(at);
        std::uint32_t seed = 12345;
        for (unsigned char& b : bytes) {
            seed = seed * 1103515245u + 12345u;
            b = static_cast<unsigned char>(seed >> 16);
        }
    }
    std::vector<ScrambleSpan> spans;
    std::vector<unsigned char> bytes;
};

template <class SideBySide, class OneByOne>
void TimeBatch(benchmark::State& state, SideBySide&& sideBySide, OneByOne&& oneByOne) {
    Batch batch;
    // Both ways give the same bytes, or the figures mean nothing.
    std::vector<unsigned char> other = batch.bytes;
    sideBySide(batch.bytes.data(), batch);
    oneByOne(other.data(), batch);
    if (!benchsupport::Succeeded(state, other == batch.bytes, "the two ways gave different bytes"))
        return;
    using Clock = std::chrono::steady_clock;
    double spansNs = 0, bytesNs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        sideBySide(batch.bytes.data(), batch);
        const auto t1 = Clock::now();
        oneByOne(other.data(), batch);
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(batch.bytes.data());
        benchmark::DoNotOptimize(other.data());
        spansNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        bytesNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    benchsupport::SetPairCounters(state, static_cast<double>(state.iterations()), "spans_ns",
                                  spansNs, "bytes_ns", bytesNs);
}

void BM_UnscrambleSpansVsBytes(benchmark::State& state) {
    TimeBatch(
        state,
        [](unsigned char* bytes, const Batch& b) {
            quilbase::UnscrambleSpans(bytes, b.bytes.size(), b.spans.data(), kSpansPerBatch);
        },
        [](unsigned char* bytes, const Batch& b) {
            for (const ScrambleSpan& s : b.spans)
                quilbase::UnscrambleBytes(s.key, bytes + s.offset, static_cast<int>(s.length));
        });
}
BENCHMARK(BM_UnscrambleSpansVsBytes);

void BM_ScrambleSpansVsBytes(benchmark::State& state) {
    TimeBatch(
        state,
        [](unsigned char* bytes, const Batch& b) {
            quilbase::ScrambleSpans(bytes, b.bytes.size(), b.spans.data(), kSpansPerBatch);
        },
        [](unsigned char* bytes, const Batch& b) {
            for (const ScrambleSpan& s : b.spans)
                quilbase::ScrambleBytes(s.key, bytes + s.offset, static_cast<int>(s.length));
        });
}
BENCHMARK(BM_ScrambleSpansVsBytes);

} // namespace
