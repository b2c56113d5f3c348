#include "QuilBase/Scrambler.h"

#include "QuilBase/Basesettings.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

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
// register each instead of two: each direction is built twice and the
// first call picks the copy the processor runs. (Picked by the program
// itself rather than by the loader, whose choice runs before the
// sanitizers' runtimes are ready.)
using SpansFunction = void (*)(unsigned char*, std::size_t, const ScrambleSpan*, int);

template <bool kScrambling>
void SpansPlain(unsigned char* base, std::size_t size, const ScrambleSpan* spans, int count) {
    TransformSpans<kScrambling>(base, size, spans, count);
}

#if defined(__x86_64__) || defined(__i386__)
template <bool kScrambling>
[[gnu::target("avx2")]] void SpansAvx2(unsigned char* base, std::size_t size,
                                       const ScrambleSpan* spans, int count) {
    TransformSpans<kScrambling>(base, size, spans, count);
}
#endif

template <bool kScrambling> SpansFunction PickSpans() {
#if defined(__x86_64__) || defined(__i386__)
    if (__builtin_cpu_supports("avx2")) return &SpansAvx2<kScrambling>;
#endif
    return &SpansPlain<kScrambling>;
}

} // namespace

void ScrambleSpans(unsigned char* base, std::size_t size, const ScrambleSpan* spans, int count) {
    static const SpansFunction run = PickSpans<true>();
    run(base, size, spans, count);
}

void UnscrambleSpans(unsigned char* base, std::size_t size, const ScrambleSpan* spans, int count) {
    static const SpansFunction run = PickSpans<false>();
    run(base, size, spans, count);
}

namespace {

std::uint32_t ReadLe32(const unsigned char* p) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
           (std::uint32_t{p[3]} << 24);
}

void WriteLe32(unsigned char* p, std::uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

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
