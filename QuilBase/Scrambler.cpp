#include "QuilBase/Scrambler.h"

#include "QuilBase/Basesettings.h"
#include "QuilBase/Baseutils.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstring>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace quilbase {

namespace {

// One step of the byte transform's running state, fed the scrambled byte;
// step is (index & 3) + 1. The terms that do not hang on the state are
// formed apart from it, so each byte adds a short chain of dependent steps.
inline std::uint32_t MixByteState(std::uint32_t state, std::uint32_t key, unsigned char scrambled,
                                  std::uint32_t step, std::uint32_t addend) {
    const std::uint32_t mixed = key ^ (std::uint32_t{scrambled} << 8);
    const std::uint32_t added = addend + scrambled;
    state = (state ^ mixed) + added;
    state ^= state >> 13;
    return state + step;
}

// Both directions of the byte transform: the state always takes the
// scrambled byte, which is the output when scrambling and the input when not.
// The fields of a record are short and transformed one by one, so the steps
// go four at a time, each with its constant step, and the tail one by one.
template <bool kScrambling> void RunByteTransform(std::uint64_t key, void* buffer, int length) {
    if (!buffer || length < 1 || key == 0) return;
    const std::uint32_t low = static_cast<std::uint32_t>(key);
    const std::uint32_t addend = GetScramblerSettings().byteAddend;
    auto* p = static_cast<unsigned char*>(buffer);
    std::uint32_t state = low;
    const auto one = [&](int i, std::uint32_t step) {
        const unsigned char in = p[i];
        const auto out = static_cast<unsigned char>(in ^ static_cast<unsigned char>(state));
        p[i] = out;
        state = MixByteState(state, low, kScrambling ? out : in, step, addend);
    };
    int i = 0;
    for (; i + 4 <= length; i += 4) {
        one(i, 1);
        one(i + 1, 2);
        one(i + 2, 3);
        one(i + 3, 4);
    }
    for (; i < length; ++i)
        one(i, static_cast<std::uint32_t>(i & 3) + 1);
}

// A span being scrambled beside others, eight bytes a round: where its next
// bytes are and how many of its bytes are left (0: the lane is idle).
// Sixteen lanes keep the processor busy: eight, one vector's worth, leave it
// waiting on their chain of steps about half the time.
struct Lane {
    unsigned char* p = nullptr;
    int left = 0;
};

constexpr int kLanes = 16;
constexpr int kRoundBytes = 8;

// Fewer spans than this go one ScrambleBytes each: the lanes' set-up would
// cost more than the chains they overlap save.
constexpr int kSpansSideBySide = 8;

// Eight lanes' 32-bit values in one vector: the compiler splits its
// operations over the vector registers the processor has.
using Octet = std::uint32_t __attribute__((vector_size(32)));

// The bytes of a round in and out of the lanes, and the lanes' running
// states and keys' low halves, lane by lane.
struct alignas(32) LaneWords {
    std::uint32_t first[kLanes];  // bytes 0-3 of the round, little-endian
    std::uint32_t second[kLanes]; // bytes 4-7
    std::uint32_t state[kLanes];
    std::uint32_t low[kLanes];
};

// Eight steps of every lane: its round's eight bytes transformed in place in
// first and second, its state moved on. Every lane stands at an index of
// its span that is a multiple of 8, so the steps are 1 2 3 4 1 2 3 4 for
// all. Each step is MixByteState on eight lanes at once, fed the scrambled
// byte (the one written when scrambling, the one read when not), the
// transformed byte put back at its place in the word; the groups of eight
// go side by side, as one group's chain of steps alone leaves the processor
// waiting.
template <bool kScrambling>
[[gnu::always_inline]] inline void TransformRound(LaneWords& w, std::uint32_t addend) {
    constexpr int kGroups = kLanes / 8;
    Octet state[kGroups], low[kGroups];
    for (int g = 0; g < kGroups; ++g) {
        std::memcpy(&state[g], w.state + 8 * g, sizeof(Octet));
        std::memcpy(&low[g], w.low + 8 * g, sizeof(Octet));
    }
    for (std::uint32_t* words : {w.first, w.second}) {
        Octet in[kGroups], out[kGroups];
        for (int g = 0; g < kGroups; ++g)
            std::memcpy(&in[g], words + 8 * g, sizeof(Octet));
        for (int g = 0; g < kGroups; ++g)
            out[g] = in[g];
        for (int i = 0; i < 4; ++i)
            for (int g = 0; g < kGroups; ++g) {
                const Octet scrambled = kScrambling ? ((in[g] >> (8 * i)) ^ state[g]) & 0xFF
                                                    : (in[g] >> (8 * i)) & 0xFF;
                out[g] ^= (state[g] & 0xFF) << (8 * i);
                state[g] = ((state[g] ^ low[g]) ^ (scrambled << 8)) + (scrambled + addend);
                state[g] ^= state[g] >> 13;
                state[g] += static_cast<std::uint32_t>(i) + 1;
            }
        for (int g = 0; g < kGroups; ++g)
            std::memcpy(words + 8 * g, &out[g], sizeof(Octet));
    }
    for (int g = 0; g < kGroups; ++g)
        std::memcpy(w.state + 8 * g, &state[g], sizeof(Octet));
}

// The eight bytes at p as one little-endian word, as many as lie before end
// when fewer do (the rest 0).
std::uint64_t LoadRound(const unsigned char* p, const unsigned char* end) {
    std::uint64_t word = 0;
    if (end - p >= 8) {
        std::memcpy(&word, p, 8);
        if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
        return word;
    }
    for (int i = 0; p + i < end; ++i)
        word |= std::uint64_t{p[i]} << (8 * i);
    return word;
}

template <class T> void StoreLe(unsigned char* p, T value) {
    if constexpr (std::endian::native == std::endian::big) {
        for (std::size_t i = 0; i < sizeof value; ++i)
            p[i] = static_cast<unsigned char>(value >> (8 * i));
    } else {
        std::memcpy(p, &value, sizeof value);
    }
}

// The first n (1..8) bytes of word to p and no byte after them: a shorter
// rest as two stores that overlap, so no byte beyond the span is touched.
void StoreRound(unsigned char* p, std::uint64_t word, int n) {
    if (n >= 8) {
        StoreLe(p, word);
    } else if (n >= 4) {
        StoreLe(p, static_cast<std::uint32_t>(word));
        StoreLe(p + n - 4, static_cast<std::uint32_t>(word >> (8 * (n - 4))));
    } else if (n >= 2) {
        StoreLe(p, static_cast<std::uint16_t>(word));
        StoreLe(p + n - 2, static_cast<std::uint16_t>(word >> (8 * (n - 2))));
    } else {
        *p = static_cast<unsigned char>(word);
    }
}

// The spans transformed side by side (ScrambleSpans, UnscrambleSpans).
template <bool kScrambling>
[[gnu::always_inline]] inline void TransformSpans(unsigned char* base, std::size_t size,
                                                  const ScrambleSpan* spans, int count) {
    if (!base || !spans || count < 1) return;
    if (count < kSpansSideBySide) {
        for (int i = 0; i < count; ++i)
            RunByteTransform<kScrambling>(spans[i].key, base + spans[i].offset,
                                          static_cast<int>(spans[i].length));
        return;
    }
    const std::uint32_t addend = GetScramblerSettings().byteAddend;
    // A round reads its eight bytes at once where they all lie within the
    // size bytes, and byte by byte at their end; it writes only the span's.
    const unsigned char* end = base + size;
    LaneWords words;
    Lane lanes[kLanes];
    const auto load = [&](int k) {
        const std::uint64_t word = LoadRound(lanes[k].p, end);
        words.first[k] = static_cast<std::uint32_t>(word);
        words.second[k] = static_cast<std::uint32_t>(word >> 32);
    };
    int next = 0;
    // The next span with bytes to change into lane k (the byte transform
    // leaves a span of key 0 or no bytes as it is), or false and the lane
    // idle.
    const auto take = [&](int k) {
        while (next < count) {
            const ScrambleSpan& span = spans[next++];
            if (span.length < 1 || span.key == 0) continue;
            if (span.length == 1) {
                // One byte meets the state the key starts it at, and no other.
                base[span.offset] ^= static_cast<unsigned char>(span.key);
                continue;
            }
            lanes[k] = {base + span.offset, static_cast<int>(span.length)};
            words.low[k] = words.state[k] = static_cast<std::uint32_t>(span.key);
            load(k);
            return true;
        }
        lanes[k].left = 0;
        return false;
    };
    int busy = 0;
    for (int k = 0; k < kLanes; ++k) {
        words.first[k] = words.second[k] = words.state[k] = words.low[k] = 0;
        if (take(k)) ++busy;
    }
    // An idle lane goes through the rounds too, its bytes thrown away.
    while (busy > 0) {
        TransformRound<kScrambling>(words, addend);
        for (int k = 0; k < kLanes; ++k) {
            Lane& lane = lanes[k];
            if (lane.left == 0) continue;
            const std::uint64_t out = words.first[k] | std::uint64_t{words.second[k]} << 32;
            if (lane.left > kRoundBytes) {
                StoreRound(lane.p, out, kRoundBytes);
                lane.p += kRoundBytes;
                lane.left -= kRoundBytes;
                load(k);
            } else {
                StoreRound(lane.p, out, lane.left);
                if (!take(k)) --busy;
            }
        }
    }
}

} // namespace

void ScrambleSpans(unsigned char* base, const ScrambleSpan* spans, int count) {
    if (!base || !spans || count < 1) return;
    std::size_t reach = 0;
    for (int i = 0; i < count; ++i) {
        const std::size_t spanEnd = std::size_t{spans[i].offset} + spans[i].length;
        reach = std::max(reach, spans[i].length > 0 ? spanEnd : 0);
    }
    ScrambleSpans(base, reach, spans, count);
}

namespace {

// On a processor with AVX2 the rounds' vectors of eight lanes are one
// register each instead of two, and with AVX-512 the rounds take a form of
// their own (SpansAvx512): each direction is built in every form and the
// first call picks the widest the processor runs. (Picked by the program
// itself rather than by the loader, whose choice runs before the
// sanitizers' runtimes are ready.)
using SpansFunction = void (*)(unsigned char*, std::size_t, const ScrambleSpan*, int);

template <bool kScrambling>
void SpansPlain(unsigned char* base, std::size_t size, const ScrambleSpan* spans, int count) {
    TransformSpans<kScrambling>(base, size, spans, count);
}

// The single bytes of runs, either way: each meets the state the key
// starts at, and no other.
void TransformSingles(unsigned char* base, const ScrambleRunList& runs) {
    if (!runs.singles) return;
    const auto state = static_cast<unsigned char>(runs.key);
    for (int i = 0; i < runs.singleCount; ++i)
        base[runs.singles[i]] ^= state;
}

// Runs through a form of the spans: a stretch of them at a time as spans.
void RunsBySpans(SpansFunction run, unsigned char* base, std::size_t size,
                 const ScrambleRunList& runs) {
    if (!base || runs.key == 0) return;
    TransformSingles(base, runs);
    if (!runs.offsets || !runs.lengths || runs.count < 1) return;
    constexpr int kStretch = 256;
    ScrambleSpan spans[kStretch];
    for (int first = 0; first < runs.count; first += kStretch) {
        const int n = std::min(kStretch, runs.count - first);
        for (int i = 0; i < n; ++i)
            spans[i] = {runs.offsets[first + i], runs.lengths[first + i], runs.key};
        run(base, size, spans, n);
    }
}

#if defined(__x86_64__)
template <bool kScrambling>
[[gnu::target("avx2")]] void SpansAvx2(unsigned char* base, std::size_t size,
                                       const ScrambleSpan* spans, int count) {
    TransformSpans<kScrambling>(base, size, spans, count);
}

// With AVX-512 the sixteen lanes are one register, and what the rounds of
// TransformSpans do lane by lane in scalar steps is done for all of them at
// once: the spans are sorted into a queue sixteen at a time (runs of one
// key come sorted so, in lists of their own), the free lanes take the next
// ones by an expanding load from it, the lanes' words
// are gathered and stored back lane by lane, and a rest shorter than a
// word is written under a mask of its bytes. A round's words are
// gathered before the round before it is written back, so the rounds'
// chains of steps overlap the memory's work: a lane reads only bytes of its
// own span that no lane has written yet, and throws away those it reads
// past its span. (Two groups of sixteen lanes side by side were slower:
// the rounds wait less on their chains than on the lanes' bookkeeping.)
constexpr int kQueuedSpans = 256;

// The spans waiting for a lane, as ScrambleSpan's fields in rows of their
// own, and after the last of them a lane's worth of empty ones: a lane that
// takes one stays idle.
struct SpanQueue {
    alignas(64) std::uint32_t offset[kQueuedSpans + kLanes];
    alignas(64) std::uint32_t length[kQueuedSpans + kLanes];
    alignas(64) std::uint32_t low[kQueuedSpans + kLanes];
    int next = 0; // the first not taken
    int end = 0;  // after the last queued
};

static_assert(sizeof(ScrambleSpan) == 16 && offsetof(ScrambleSpan, offset) == 0 &&
                  offsetof(ScrambleSpan, length) == 4 && offsetof(ScrambleSpan, key) == 8,
              "the queue reads a span as four 32-bit words");

// The queue topped up from spans[taken...]: a span of key 0 or no bytes is
// left as it is, one of one byte changed at once (the byte meets only the
// state the key starts at), the others queued.
[[gnu::target("avx512f,avx512bw,avx512vl")]] void
FillQueue(SpanQueue& queue, unsigned char* base, const ScrambleSpan* spans, int count, int& taken) {
    const int kept = std::max(queue.end - queue.next, 0);
    for (int i = 0; i < kept; ++i) {
        queue.offset[i] = queue.offset[queue.next + i];
        queue.length[i] = queue.length[queue.next + i];
        queue.low[i] = queue.low[queue.next + i];
    }
    // Counted in locals: the stores into the queue would make the compiler
    // read the members back after each.
    int end = kept, next = taken;
    // Sixteen spans at a time: their words sorted into offsets, lengths and
    // keys' halves, the spans to queue packed together at the queue's end
    // (the vector stored whole: the queue has a lane's worth of room after
    // it).
    const __m512i firstHalf =
        _mm512_setr_epi32(0, 4, 8, 12, 16, 20, 24, 28, 1, 5, 9, 13, 17, 21, 25, 29);
    const __m512i secondHalf =
        _mm512_setr_epi32(2, 6, 10, 14, 18, 22, 26, 30, 3, 7, 11, 15, 19, 23, 27, 31);
    const __m512i lows = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22, 23);
    const __m512i highs =
        _mm512_setr_epi32(8, 9, 10, 11, 12, 13, 14, 15, 24, 25, 26, 27, 28, 29, 30, 31);
    const __m512i one = _mm512_set1_epi32(1);
    for (; end <= kQueuedSpans - kLanes && next <= count - kLanes; next += kLanes) {
        const auto* words = reinterpret_cast<const std::uint32_t*>(spans + next);
        const __m512i a = _mm512_loadu_si512(words), b = _mm512_loadu_si512(words + 16);
        const __m512i c = _mm512_loadu_si512(words + 32), d = _mm512_loadu_si512(words + 48);
        // Spans 0-7 then 8-15: offsets and lengths, keys' low and high halves.
        const __m512i placesAB = _mm512_permutex2var_epi32(a, firstHalf, b);
        const __m512i placesCD = _mm512_permutex2var_epi32(c, firstHalf, d);
        const __m512i keysAB = _mm512_permutex2var_epi32(a, secondHalf, b);
        const __m512i keysCD = _mm512_permutex2var_epi32(c, secondHalf, d);
        const __m512i offset = _mm512_permutex2var_epi32(placesAB, lows, placesCD);
        const __m512i length = _mm512_permutex2var_epi32(placesAB, highs, placesCD);
        const __m512i keyLow = _mm512_permutex2var_epi32(keysAB, lows, keysCD);
        const __m512i keyHigh = _mm512_permutex2var_epi32(keysAB, highs, keysCD);
        const __mmask16 keyed = _mm512_test_epi32_mask(_mm512_or_si512(keyLow, keyHigh),
                                                       _mm512_or_si512(keyLow, keyHigh));
        const __mmask16 queued = _mm512_mask_cmpgt_epu32_mask(keyed, length, one);
        for (unsigned single = _mm512_mask_cmpeq_epi32_mask(keyed, length, one); single != 0;
             single &= single - 1) {
            const ScrambleSpan& span = spans[next + std::countr_zero(single)];
            base[span.offset] ^= static_cast<unsigned char>(span.key);
        }
        _mm512_storeu_si512(queue.offset + end, _mm512_maskz_compress_epi32(queued, offset));
        _mm512_storeu_si512(queue.length + end, _mm512_maskz_compress_epi32(queued, length));
        _mm512_storeu_si512(queue.low + end, _mm512_maskz_compress_epi32(queued, keyLow));
        end += std::popcount(static_cast<unsigned>(queued));
    }
    for (; end < kQueuedSpans && next < count; ++next) {
        const ScrambleSpan& span = spans[next];
        if (span.length < 1 || span.key == 0) continue;
        if (span.length == 1) {
            base[span.offset] ^= static_cast<unsigned char>(span.key);
            continue;
        }
        queue.offset[end] = span.offset;
        queue.length[end] = span.length;
        queue.low[end] = static_cast<std::uint32_t>(span.key);
        ++end;
    }
    std::memset(queue.offset + end, 0, sizeof queue.offset[0] * kLanes);
    std::memset(queue.length + end, 0, sizeof queue.length[0] * kLanes);
    std::memset(queue.low + end, 0, sizeof queue.low[0] * kLanes);
    queue.next = 0;
    queue.end = end;
    taken = next;
}

// The lanes' places, as the rounds move them on.
struct Avx512Lanes {
    __m512i offset; // where the next round's bytes are
    __m512i left;   // the span's bytes from there; none: the lane is idle
    __m512i low;    // the key's low half
};

// Where the rounds take their next spans from: the spans sorted into a
// queue (SpanFeed), or runs of one key given as lists of their own
// (RunFeed). Take puts the next ones into the lanes of free, in lane order;
// a lane left without one is idle (no bytes left).
struct SpanFeed {
    SpanFeed(unsigned char* base, const ScrambleSpan* spans, int count)
        : base(base), spans(spans), count(count) {}

    SpanQueue queue; // filled as the lanes take its spans
    unsigned char* base;
    const ScrambleSpan* spans;
    int count;
    int taken = 0;

    [[gnu::target("avx512f,avx512bw,avx512vl")]] void Take(__mmask16 free, Avx512Lanes& lanes) {
        if (queue.end - queue.next < kLanes && taken < count)
            FillQueue(queue, base, spans, count, taken);
        const int at = queue.next;
        lanes.offset = _mm512_mask_expandloadu_epi32(lanes.offset, free, queue.offset + at);
        lanes.left = _mm512_mask_expandloadu_epi32(lanes.left, free, queue.length + at);
        lanes.low = _mm512_mask_expandloadu_epi32(lanes.low, free, queue.low + at);
        queue.next = std::min(at + std::popcount(static_cast<unsigned>(free)), queue.end);
    }
};

struct RunFeed {
    const std::uint32_t* offsets;
    const std::uint32_t* lengths;
    int count;
    std::uint32_t low;
    int next = 0;

    [[gnu::target("avx512f,avx512bw,avx512vl")]] void Take(__mmask16 free, Avx512Lanes& lanes) {
        // The free lanes past the last run stay idle.
        unsigned got = free;
        while (std::popcount(got) > count - next)
            got &= ~(1u << (31 - std::countl_zero(got)));
        const auto taking = static_cast<__mmask16>(got);
        lanes.offset = _mm512_mask_expandloadu_epi32(lanes.offset, taking, offsets + next);
        lanes.left = _mm512_mask_expandloadu_epi32(
            _mm512_mask_mov_epi32(lanes.left, free, _mm512_setzero_si512()), taking,
            lengths + next);
        lanes.low =
            _mm512_mask_mov_epi32(lanes.low, free, _mm512_set1_epi32(static_cast<int>(low)));
        next += std::popcount(got);
    }
};

// A round's eight bytes of every busy lane from base + offset, as two
// vectors of eight little-endian words (lanes 0-7, 8-15). A lane whose
// eight bytes do not all lie before base + size reads those that do.
[[gnu::target("avx512f,avx512bw,avx512vl")]] inline void
GatherRound(const unsigned char* base, std::size_t size, const Avx512Lanes& lanes, __mmask16 busy,
            __m512i& in0, __m512i& in1) {
    // Every offset fits in 31 bits (the caller's size does), as the
    // gather's signed indexes need.
    const __mmask16 whole =
        size >= kRoundBytes
            ? _mm512_mask_cmple_epu32_mask(
                  busy, lanes.offset, _mm512_set1_epi32(static_cast<int>(size - kRoundBytes)))
            : 0;
    in0 = _mm512_mask_i32gather_epi64(_mm512_setzero_si512(), static_cast<__mmask8>(whole),
                                      _mm512_maskz_extracti64x4_epi64(0xFF, lanes.offset, 0),
                                      base, 1);
    in1 = _mm512_mask_i32gather_epi64(_mm512_setzero_si512(), static_cast<__mmask8>(whole >> 8),
                                      _mm512_maskz_extracti64x4_epi64(0xFF, lanes.offset, 1),
                                      base, 1);
    const unsigned cut = busy & static_cast<__mmask16>(~whole);
    if (cut == 0) return;
    alignas(64) std::uint32_t at[kLanes];
    alignas(64) std::uint64_t words[kLanes] = {};
    _mm512_store_si512(at, lanes.offset);
    for (unsigned rest = cut; rest != 0; rest &= rest - 1) {
        const int k = std::countr_zero(rest);
        words[k] = LoadRound(base + at[k], base + size);
    }
    in0 = _mm512_mask_load_epi64(in0, static_cast<__mmask8>(cut), words);
    in1 = _mm512_mask_load_epi64(in1, static_cast<__mmask8>(cut >> 8), words + 8);
}

// The rounds over every span the feed gives, until none is left.
template <bool kScrambling, class Feed>
[[gnu::target("avx512f,avx512bw,avx512vl")]] void LanesAvx512(unsigned char* base, std::size_t size,
                                                              Feed& feed) {
    const __m512i addend = _mm512_set1_epi32(static_cast<int>(GetScramblerSettings().byteAddend));
    const __m512i lowByte = _mm512_set1_epi32(0xFF);
    const __m512i zero = _mm512_setzero_si512();
    const __m512i eight = _mm512_set1_epi32(kRoundBytes);
    // Byte i of every word moved to its lowest byte, the others cleared
    // (0x80 clears; the words are picked within each 16 bytes).
    __m512i pick[4];
    for (int i = 0; i < 4; ++i) {
        alignas(64) std::uint32_t control[kLanes];
        for (int k = 0; k < kLanes; ++k)
            control[k] = 0x80808000u | static_cast<std::uint32_t>(4 * (k % 4) + i);
        pick[i] = _mm512_load_si512(control);
    }
    // Every word's lowest byte moved to its second, the others cleared.
    alignas(64) std::uint32_t second[kLanes];
    for (int k = 0; k < kLanes; ++k)
        second[k] = 0x80800080u | static_cast<std::uint32_t>(4 * (k % 4)) << 8;
    const __m512i toSecond = _mm512_load_si512(second);
    // The lanes' first and second words from their eight-byte words, and
    // back.
    const __m512i firstWords =
        _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    const __m512i secondWords =
        _mm512_setr_epi32(1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);
    const __m512i wholeLow =
        _mm512_setr_epi32(0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
    const __m512i wholeHigh =
        _mm512_setr_epi32(8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);

    Avx512Lanes lanes{zero, zero, zero};
    feed.Take(0xFFFF, lanes);
    __m512i state = lanes.low;
    __mmask16 busy = _mm512_cmpgt_epi32_mask(lanes.left, zero);
    __m512i in0, in1;
    GatherRound(base, size, lanes, busy, in0, in1);
    while (busy != 0) {
        // The next round's lanes: on along their spans, or a span taken
        // where one ends now; their bytes gathered before this round's are
        // written.
        Avx512Lanes next = lanes;
        next.offset = _mm512_add_epi32(lanes.offset, eight);
        next.left = _mm512_sub_epi32(lanes.left, eight);
        const __mmask16 ending = _mm512_cmple_epi32_mask(next.left, zero);
        if (ending != 0) feed.Take(ending, next);
        const __mmask16 busyNext = _mm512_cmpgt_epi32_mask(next.left, zero);
        __m512i next0, next1;
        GatherRound(base, size, next, busyNext, next0, next1);

        // This round's eight steps, as MixByteState takes them: the state
        // is fed the scrambled byte, the one written when scrambling and
        // the one read when not.
        __m512i out[2];
        const __m512i words[2] = {_mm512_permutex2var_epi32(in0, firstWords, in1),
                                  _mm512_permutex2var_epi32(in0, secondWords, in1)};
        for (int w = 0; w < 2; ++w) {
            for (int i = 0; i < 4; ++i) {
                const __m512i read = _mm512_shuffle_epi8(words[w], pick[i]);
                // (read ^ state) & 0xFF: the byte written.
                const __m512i written = _mm512_ternarylogic_epi32(read, state, lowByte, 0x28);
                const __m512i fed = kScrambling ? written : read;
                const __m512i moved = _mm512_maskz_slli_epi32(0xFFFF, written, 8 * i);
                out[w] = i == 0 ? written : _mm512_or_si512(out[w], moved);
                // state ^ low ^ (fed << 8), then + fed + addend. Scrambling,
                // fed << 8 is (read << 8) ^ ((state & 0xFF) << 8): the
                // state's byte moved up by a shuffle is one step of the
                // chain where the written byte's shift would be two.
                const __m512i readHigh = _mm512_maskz_slli_epi32(0xFFFF, read, 8);
                __m512i mixed =
                    kScrambling
                        ? _mm512_ternarylogic_epi32(state, _mm512_xor_si512(lanes.low, readHigh),
                                                    _mm512_shuffle_epi8(state, toSecond), 0x96)
                        : _mm512_ternarylogic_epi32(state, lanes.low, readHigh, 0x96);
                mixed = _mm512_add_epi32(mixed, _mm512_add_epi32(fed, addend));
                mixed = _mm512_xor_si512(mixed, _mm512_maskz_srli_epi32(0xFFFF, mixed, 13));
                state = _mm512_add_epi32(mixed, _mm512_set1_epi32(i + 1));
            }
        }
        const __m512i out0to7 = _mm512_permutex2var_epi32(out[0], wholeLow, out[1]);
        const __m512i out8to15 = _mm512_permutex2var_epi32(out[0], wholeHigh, out[1]);

        // Each busy lane's word stored back: whole, or a rest under a mask
        // of its bytes. (Lane by lane: a scatter of eight words costs more
        // than the eight stores.)
        {
            alignas(64) std::uint32_t at[kLanes], bytes[kLanes];
            alignas(64) std::uint64_t outWords[kLanes];
            _mm512_store_si512(at, lanes.offset);
            _mm512_store_si512(bytes, lanes.left);
            _mm512_store_si512(outWords, out0to7);
            _mm512_store_si512(outWords + 8, out8to15);
            const unsigned whole = _mm512_mask_cmpge_epi32_mask(busy, lanes.left, eight);
            for (unsigned rest = whole; rest != 0; rest &= rest - 1) {
                const int k = std::countr_zero(rest);
                std::memcpy(base + at[k], &outWords[k], kRoundBytes);
            }
            for (unsigned rest = busy & ~whole; rest != 0; rest &= rest - 1) {
                const int k = std::countr_zero(rest);
                _mm_mask_storeu_epi8(base + at[k], static_cast<__mmask16>((1u << bytes[k]) - 1),
                                     _mm_cvtsi64_si128(static_cast<long long>(outWords[k])));
            }
        }

        // A lane that took a span starts its chain at the span's key.
        state = _mm512_mask_mov_epi32(state, ending, next.low);
        lanes = next;
        busy = busyNext;
        in0 = next0;
        in1 = next1;
    }
}

template <bool kScrambling>
[[gnu::target("avx512f,avx512bw,avx512vl")]] void
SpansAvx512(unsigned char* base, std::size_t size, const ScrambleSpan* spans, int count) {
    if (!base || !spans || count < 1) return;
    if (count < kSpansSideBySide || size > std::size_t{INT32_MAX}) {
        SpansAvx2<kScrambling>(base, size, spans, count);
        return;
    }
    SpanFeed feed(base, spans, count);
    LanesAvx512<kScrambling>(base, size, feed);
}

template <bool kScrambling>
[[gnu::target("avx512f,avx512bw,avx512vl")]] void RunsAvx512(unsigned char* base, std::size_t size,
                                                             const ScrambleRunList& runs) {
    if (!base || runs.key == 0) return;
    if (runs.count < kSpansSideBySide || !runs.offsets || !runs.lengths ||
        size > std::size_t{INT32_MAX}) {
        RunsBySpans(SpansAvx2<kScrambling>, base, size, runs);
        return;
    }
    TransformSingles(base, runs);
    RunFeed feed{.offsets = runs.offsets,
                 .lengths = runs.lengths,
                 .count = runs.count,
                 .low = static_cast<std::uint32_t>(runs.key)};
    LanesAvx512<kScrambling>(base, size, feed);
}
#endif

template <bool kScrambling> SpansFunction PickSpans() {
#if defined(__x86_64__)
    if (SpansFormRuns(SpansForm::kAvx512)) return &SpansAvx512<kScrambling>;
    if (SpansFormRuns(SpansForm::kAvx2)) return &SpansAvx2<kScrambling>;
#endif
    return &SpansPlain<kScrambling>;
}

using RunsFunction = void (*)(unsigned char*, std::size_t, const ScrambleRunList&);

template <bool kScrambling>
void RunsPlain(unsigned char* base, std::size_t size, const ScrambleRunList& runs) {
    RunsBySpans(SpansPlain<kScrambling>, base, size, runs);
}

#if defined(__x86_64__)
template <bool kScrambling>
void RunsAvx2(unsigned char* base, std::size_t size, const ScrambleRunList& runs) {
    RunsBySpans(SpansAvx2<kScrambling>, base, size, runs);
}
#endif

template <bool kScrambling> RunsFunction PickRuns() {
#if defined(__x86_64__)
    if (SpansFormRuns(SpansForm::kAvx512)) return &RunsAvx512<kScrambling>;
    if (SpansFormRuns(SpansForm::kAvx2)) return &RunsAvx2<kScrambling>;
#endif
    return &RunsPlain<kScrambling>;
}

} // namespace

bool SpansFormRuns(SpansForm form) {
    switch (form) {
    case SpansForm::kPlain:
        return true;
#if defined(__x86_64__)
    case SpansForm::kAvx2:
        return __builtin_cpu_supports("avx2");
    case SpansForm::kAvx512:
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
               __builtin_cpu_supports("avx512vl");
#else
    case SpansForm::kAvx2:
    case SpansForm::kAvx512:
        return false;
#endif
    }
    return false;
}

void TransformSpansIn(SpansForm form, bool scrambling, unsigned char* base, std::size_t size,
                      const ScrambleSpan* spans, int count) {
    SpansFunction run = scrambling ? &SpansPlain<true> : &SpansPlain<false>;
#if defined(__x86_64__)
    if (form == SpansForm::kAvx2) run = scrambling ? &SpansAvx2<true> : &SpansAvx2<false>;
    if (form == SpansForm::kAvx512) run = scrambling ? &SpansAvx512<true> : &SpansAvx512<false>;
#endif
    run(base, size, spans, count);
}

void TransformRunsIn(SpansForm form, bool scrambling, unsigned char* base, std::size_t size,
                     const ScrambleRunList& runs) {
    RunsFunction run = scrambling ? &RunsPlain<true> : &RunsPlain<false>;
#if defined(__x86_64__)
    if (form == SpansForm::kAvx2) run = scrambling ? &RunsAvx2<true> : &RunsAvx2<false>;
    if (form == SpansForm::kAvx512) run = scrambling ? &RunsAvx512<true> : &RunsAvx512<false>;
#endif
    run(base, size, runs);
}

void ScrambleRuns(unsigned char* base, std::size_t size, const ScrambleRunList& runs) {
    static const RunsFunction run = PickRuns<true>();
    run(base, size, runs);
}

void UnscrambleRuns(unsigned char* base, std::size_t size, const ScrambleRunList& runs) {
    static const RunsFunction run = PickRuns<false>();
    run(base, size, runs);
}

void ScrambleSpans(unsigned char* base, std::size_t size, const ScrambleSpan* spans, int count) {
    static const SpansFunction run = PickSpans<true>();
    run(base, size, spans, count);
}

void UnscrambleSpans(unsigned char* base, std::size_t size, const ScrambleSpan* spans, int count) {
    static const SpansFunction run = PickSpans<false>();
    run(base, size, spans, count);
}

namespace {

// Both directions of the state transform. ScrambleWithState feeds its state
// the bytes it writes; the inverse feeds the bytes it reads, which are the
// same bytes, so the two walk the same states.
void RunStateTransform(void* buffer, int length, std::uint32_t keyLow, std::uint32_t keyHigh,
                       std::uint64_t& state, bool feedWritten) {
    state = 0;
    if (!buffer || length < 1) return;
    const ScramblerSettings& settings = GetScramblerSettings();
    const std::uint64_t key = ScrambleKey(keyLow, keyHigh);
    std::uint64_t s =
        ScrambleKey(0u - keyLow + settings.stateOffsetLow, 0u - keyHigh + settings.stateOffsetHigh);
    auto* p = static_cast<unsigned char*>(buffer);
    const int blocks = length / 8;
    for (int b = 0; b < blocks; ++b, p += 8) {
        const std::uint64_t in = ScrambleKey(ReadLe32(p), ReadLe32(p + 4));
        const std::uint64_t out = in ^ s;
        WriteLe32(p, static_cast<std::uint32_t>(out));
        WriteLe32(p + 4, static_cast<std::uint32_t>(out >> 32));
        // 64-bit arithmetic carries from the low word into the high one.
        s = ~(s << 9) + (s >> 7) + (key ^ (feedWritten ? out : in));
    }
    const auto keyByte = static_cast<unsigned char>(keyLow);
    auto running = static_cast<unsigned char>(settings.tailStart - blocks * 8);
    for (int i = blocks * 8; i < length; ++i, ++p) {
        const unsigned char in = *p;
        const auto out = static_cast<unsigned char>(in ^ running);
        *p = out;
        const unsigned char fed = feedWritten ? out : in;
        running = static_cast<unsigned char>(((running << 1) | (running >> 7)) ^ fed);
        running = static_cast<unsigned char>(running + keyByte);
    }
    state = s ^ running;
}

} // namespace

void ScrambleBytes(std::uint64_t key, void* buffer, int length) {
    RunByteTransform<true>(key, buffer, length);
}

void UnscrambleBytes(std::uint64_t key, void* buffer, int length) {
    RunByteTransform<false>(key, buffer, length);
}

std::uint32_t PasswordKey(int dataLength, const clsString& password) {
    const ScramblerSettings& settings = GetScramblerSettings();
    const int slot = ((dataLength % 7) + 7) % 7;
    std::uint32_t value = settings.passwordTable[slot] ^ settings.passwordXor;
    const auto* bytes = reinterpret_cast<const unsigned char*>(password.c_str());
    for (int i = 0; i < password.Length(); ++i) {
        const std::uint32_t b = bytes[i];
        value = ((value + b) * settings.passwordMultiplier) ^ (b + settings.passwordAddend);
    }
    return value;
}

void ScrambleWithState(void* buffer, int length, std::uint32_t keyLow, std::uint32_t keyHigh,
                       std::uint64_t& state) {
    RunStateTransform(buffer, length, keyLow, keyHigh, state, true);
}

void ScrambleWithStateInverse(void* buffer, int length, std::uint32_t keyLow, std::uint32_t keyHigh,
                              std::uint64_t& state) {
    RunStateTransform(buffer, length, keyLow, keyHigh, state, false);
}

// --- clsString members ----------------------------------------------------

clsString& clsString::Scramble(std::uint64_t key) {
    ScrambleBytes(key, buffer_, Length());
    return *this;
}

clsString& clsString::Unscramble(std::uint64_t key) {
    UnscrambleBytes(key, buffer_, Length());
    return *this;
}

namespace {

// The key of a password pass: the 32-bit key with its high half sign-extended.
std::uint64_t SignExtendedKey(std::uint32_t key) {
    return static_cast<std::uint64_t>(std::int64_t{static_cast<std::int32_t>(key)});
}

void SwapEnds(char* bytes, int length) {
    const char first = bytes[0];
    bytes[0] = bytes[length - 1];
    bytes[length - 1] = first;
}

} // namespace

clsString& clsString::EncryptToHex(const clsString& password) {
    const int n = Length();
    if (n == 0) return *this;
    const std::uint32_t key = PasswordKey(n, password);
    const std::uint32_t second = key ^ GetScramblerSettings().hexSecondPassXor;
    ScrambleBytes(SignExtendedKey(key), buffer_, n);
    SwapEnds(buffer_, n);
    ScrambleBytes(SignExtendedKey(second), buffer_, n);
    *this = ToHex(*this);
    return *this;
}

clsString& clsString::DecryptFromHex(const clsString& password) {
    const int n = Length() / 2;
    if (n == 0) {
        // One lone digit holds no byte.
        if (Length() > 0) Truncate(0);
        return *this;
    }
    for (int i = 0; i < n; ++i)
        buffer_[i] = static_cast<char>(ParseInt(buffer_ + 2 * i, 2, 16, false));
    Truncate(n);
    const std::uint32_t key = PasswordKey(n, password);
    const std::uint32_t second = key ^ GetScramblerSettings().hexSecondPassXor;
    UnscrambleBytes(SignExtendedKey(second), buffer_, n);
    SwapEnds(buffer_, n);
    UnscrambleBytes(SignExtendedKey(key), buffer_, n);
    return *this;
}

// Eight random bytes in front make the same text come out different each time.
constexpr int kObfuscationPrefix = 8;

clsString& clsString::Obfuscate() {
    clsString whole;
    whole.FillRandom(kObfuscationPrefix, 1, 255, true);
    whole.PutNul(kObfuscationPrefix); // FillRandom leaves no terminator
    whole += *this;
    ScrambleBytes(GetScramblerSettings().obfuscationKey, whole.buffer_, whole.Length());
    whole.Base64Encode(0, nullptr);
    *this = std::move(whole);
    return *this;
}

clsString& clsString::Deobfuscate() {
    Base64Decode();
    UnscrambleBytes(GetScramblerSettings().obfuscationKey, buffer_, Length());
    DropLeft(kObfuscationPrefix);
    return *this;
}

clsString Deobfuscate(const char* text) {
    clsString plain(text);
    plain.Deobfuscate();
    return plain;
}

clsString& clsString::ScrambleWithState(std::uint32_t keyLow, std::uint32_t keyHigh,
                                        std::uint64_t& state) {
    quilbase::ScrambleWithState(buffer_, Length(), keyLow, keyHigh, state);
    return *this;
}

} // namespace quilbase
