#include "QuilBase/Scrambler.h"

#include "QuilBase/Basesettings.h"

#include <algorithm>
#include <memory>
#include <new>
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

// One span's bytes from p on under the state reached so far, its index
// within the span a multiple of 4 (so the steps start again at 1).
std::uint32_t ScrambleRest(unsigned char* p, int length, std::uint32_t state, std::uint32_t low,
                           std::uint32_t addend) {
    for (int i = 0; i < length; ++i) {
        const auto out = static_cast<unsigned char>(p[i] ^ static_cast<unsigned char>(state));
        p[i] = out;
        state = MixByteState(state, low, out, static_cast<std::uint32_t>(i & 3) + 1, addend);
    }
    return state;
}

// A span being scrambled beside others: where it goes on, the bytes left,
// its key's low half and its running state.
struct Lane {
    unsigned char* p = nullptr;
    int left = 0;
    std::uint32_t low = 0;
    std::uint32_t state = 0;
};

constexpr int kLanes = 4;

// The first steps of every span under one key's low half, looked up. Every
// span's state starts at that low half, so after the first byte the state
// hangs on that scrambled byte alone, after the second on the pair: the
// table holds, for each first byte, the state's low byte that scrambles the
// second, and for each pair the state the third byte meets. A row's values
// are a few bytes each, so their first two steps are a large part of all.
struct LeadingSteps {
    std::uint32_t low = 0;
    std::uint32_t addend = 0;
    bool made = false;
    unsigned char second[256] = {};
    std::uint32_t third[256 * 256] = {}; // index: first | second << 8
};

// Enough spans that making the table (65536 steps) is a small part of them.
constexpr int kSpansForTable = 64;

// The calling thread's table for low and addend, made when it holds another
// key; null when its memory cannot be had.
const LeadingSteps* LeadingStepsFor(std::uint32_t low, std::uint32_t addend) {
    thread_local std::unique_ptr<LeadingSteps> steps;
    if (!steps) steps.reset(new (std::nothrow) LeadingSteps);
    if (!steps) return nullptr;
    LeadingSteps& t = *steps;
    if (t.made && t.low == low && t.addend == addend) return &t;
    for (std::uint32_t first = 0; first < 256; ++first) {
        const std::uint32_t state = MixByteState(low, low, static_cast<unsigned char>(first), 1,
                                                 addend);
        t.second[first] = static_cast<unsigned char>(state);
        for (std::uint32_t second = 0; second < 256; ++second)
            t.third[first | second << 8] =
                MixByteState(state, low, static_cast<unsigned char>(second), 2, addend);
    }
    t.low = low;
    t.addend = addend;
    t.made = true;
    return &t;
}

// A lane's span begun with the table: a span of fewer than 4 bytes whole,
// a longer one's first 4 bytes, so the rest starts again at step 1.
void BeginWithTable(Lane& lane, const LeadingSteps& t, std::uint32_t addend) {
    unsigned char* p = lane.p;
    const auto first = static_cast<unsigned char>(p[0] ^ static_cast<unsigned char>(t.low));
    p[0] = first;
    if (lane.left == 1) {
        lane.left = 0;
        return;
    }
    const auto second = static_cast<unsigned char>(p[1] ^ t.second[first]);
    p[1] = second;
    if (lane.left == 2) {
        lane.left = 0;
        return;
    }
    std::uint32_t state = t.third[first | static_cast<std::uint32_t>(second) << 8];
    const auto third = static_cast<unsigned char>(p[2] ^ static_cast<unsigned char>(state));
    p[2] = third;
    if (lane.left == 3) {
        lane.left = 0;
        return;
    }
    state = MixByteState(state, lane.low, third, 3, addend);
    const auto fourth = static_cast<unsigned char>(p[3] ^ static_cast<unsigned char>(state));
    p[3] = fourth;
    lane.p = p + 4;
    lane.left -= 4;
    if (lane.left > 0) lane.state = MixByteState(state, lane.low, fourth, 4, addend);
}

} // namespace

void ScrambleSpans(unsigned char* base, const ScrambleSpan* spans, int count) {
    if (!base || !spans || count < 1) return;
    const std::uint32_t addend = GetScramblerSettings().byteAddend;
    // The table for the first span's key, which the spans of a file share.
    const LeadingSteps* table = nullptr;
    if (count >= kSpansForTable && spans[0].key != 0)
        table = LeadingStepsFor(static_cast<std::uint32_t>(spans[0].key), addend);
    int next = 0;
    // The next span with bytes to change (ScrambleBytes leaves a span of
    // key 0 or no bytes as it is), or false when none is left.
    const auto take = [&](Lane& lane) {
        while (next < count) {
            const ScrambleSpan& span = spans[next++];
            if (span.length < 1 || span.key == 0) continue;
            lane.p = base + span.offset;
            lane.left = static_cast<int>(span.length);
            lane.low = static_cast<std::uint32_t>(span.key);
            lane.state = lane.low;
            if (table && lane.low == table->low) BeginWithTable(lane, *table, addend);
            return true;
        }
        return false;
    };
    // A span of 4 bytes or more into the lane, spans shorter than that
    // finished alone on the way; false when no span is left.
    const auto fill = [&](Lane& lane) {
        while (take(lane)) {
            if (lane.left >= 4) return true;
            ScrambleRest(lane.p, lane.left, lane.state, lane.low, addend);
            lane.left = 0;
        }
        return false;
    };
    Lane lanes[kLanes];
    for (;;) {
        // Every lane with 4 bytes or more to go, a shorter rest finished
        // first; once the spans run out the lanes left finish alone.
        bool full = true;
        for (Lane& lane : lanes) {
            if (lane.left > 0 && lane.left < 4) {
                ScrambleRest(lane.p, lane.left, lane.state, lane.low, addend);
                lane.left = 0;
            }
            if (lane.left == 0 && !fill(lane)) full = false;
        }
        if (!full) break;
        int rounds = lanes[0].left;
        for (const Lane& lane : lanes)
            rounds = std::min(rounds, lane.left);
        rounds /= 4;
        std::uint32_t s0 = lanes[0].state, s1 = lanes[1].state, s2 = lanes[2].state,
                      s3 = lanes[3].state;
        unsigned char *p0 = lanes[0].p, *p1 = lanes[1].p, *p2 = lanes[2].p, *p3 = lanes[3].p;
        const std::uint32_t k0 = lanes[0].low, k1 = lanes[1].low, k2 = lanes[2].low,
                            k3 = lanes[3].low;
        const auto one = [addend](unsigned char* p, std::uint32_t& state, std::uint32_t low,
                                  std::uint32_t step) {
            const auto out = static_cast<unsigned char>(*p ^ static_cast<unsigned char>(state));
            *p = out;
            state = MixByteState(state, low, out, step, addend);
        };
        for (int r = 0; r < rounds; ++r, p0 += 4, p1 += 4, p2 += 4, p3 += 4)
            for (std::uint32_t step = 1; step <= 4; ++step) {
                one(p0 + step - 1, s0, k0, step);
                one(p1 + step - 1, s1, k1, step);
                one(p2 + step - 1, s2, k2, step);
                one(p3 + step - 1, s3, k3, step);
            }
        lanes[0] = {p0, lanes[0].left - 4 * rounds, k0, s0};
        lanes[1] = {p1, lanes[1].left - 4 * rounds, k1, s1};
        lanes[2] = {p2, lanes[2].left - 4 * rounds, k2, s2};
        lanes[3] = {p3, lanes[3].left - 4 * rounds, k3, s3};
    }
    for (Lane& lane : lanes)
        if (lane.left > 0) ScrambleRest(lane.p, lane.left, lane.state, lane.low, addend);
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
