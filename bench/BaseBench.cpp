// Base routines beside their plain baselines, measured in the same run:
// varints written to and read from a text (MB/s beside a plain LEB128 loop
// over a presized buffer, and memcpy of the same bytes), the keyed list's
// lookup by name with letter case ignored (beside a case-insensitive
// std::unordered_map) and a compression block unpacked (beside zlib's
// uncompress of the same stream).
#include "QuilBase/Baseutils.h"
#include "QuilBase/Clscompresslz.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "bench/Timing.h"
#include "bench/Verdict.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>
#include <zlib.h>

using quilbase::clsString;

namespace {

constexpr int kValues = 1 << 16;

std::vector<std::uint32_t> VarintValues() {
    std::vector<std::uint32_t> values;
    unsigned seed = 7;
    for (int i = 0; i < kValues; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Mostly small counts and lengths, some ids, a few large words.
        const unsigned pick = seed >> 28;
        values.push_back(pick < 10 ? (seed >> 8) % 200 : pick < 15 ? (seed >> 4) % 2000000 : seed);
    }
    return values;
}

// The plain loops the varint benchmarks stand beside: LEB128 written into a
// buffer sized for the longest forms, and read back from it.
std::size_t PlainVarintWrite(const std::vector<std::uint32_t>& values, unsigned char* out) {
    unsigned char* p = out;
    for (std::uint32_t v : values) {
        while (v >= 0x80) {
            *p++ = static_cast<unsigned char>(v | 0x80);
            v >>= 7;
        }
        *p++ = static_cast<unsigned char>(v);
    }
    return static_cast<std::size_t>(p - out);
}

std::uint64_t PlainVarintRead(const unsigned char* p, const unsigned char* end) {
    std::uint64_t sum = 0;
    while (p < end) {
        std::uint64_t value = 0;
        int shift = 0;
        unsigned char b;
        do {
            b = *p++;
            value |= std::uint64_t{b & 0x7Fu} << shift;
            shift += 7;
        } while ((b & 0x80) && p < end);
        sum += value;
    }
    return sum;
}

// The values a plain LEB128 reading gets back from bytes, in order; a value
// cut off by the end is left out.
std::vector<std::uint64_t> PlainVarintValues(const clsString& bytes) {
    std::vector<std::uint64_t> values;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.c_str());
    const unsigned char* const end = p + bytes.Length();
    while (p < end) {
        std::uint64_t value = 0;
        int shift = 0;
        unsigned char b = 0x80;
        while ((b & 0x80) && p < end && shift < 64) {
            b = *p++;
            value |= std::uint64_t{b & 0x7Fu} << shift;
            shift += 7;
        }
        if (b & 0x80) break;
        values.push_back(value);
    }
    return values;
}

// The encoded values, and the baselines both varint benchmarks report
// against: the plain loop and a memcpy of the same bytes, timed in the same
// iterations as ours (Baselines), so the machine's other work weighs on
// both alike.
struct VarintCase {
    std::vector<std::uint32_t> values = VarintValues();
    clsString encoded;
    std::size_t bytes = 0;
    double memcpySeconds = 0;
    double plainWriteSeconds = 0;
    double plainReadSeconds = 0;
    std::vector<unsigned char> plain;
    std::vector<char> target;

    VarintCase() {
        for (const std::uint32_t v : values)
            encoded.AppendVarUInt32(v);
        bytes = static_cast<std::size_t>(encoded.Length());
        target.resize(bytes);
        plain.resize(values.size() * 5);
    }

    // Times the baselines once more, beside a timing of ours.
    void Baselines() {
        memcpySeconds = benchsupport::SecondsPerCall([&] {
            std::memcpy(target.data(), encoded.c_str(), bytes);
            benchmark::ClobberMemory();
            return target[0];
        });
        plainWriteSeconds = benchsupport::SecondsPerCall([&] {
            const std::size_t n = PlainVarintWrite(values, plain.data());
            benchmark::ClobberMemory();
            return n;
        });
        plainReadSeconds = benchsupport::SecondsPerCall(
            [&] { return PlainVarintRead(plain.data(), plain.data() + bytes); });
    }

    // ratio: the plain loop's time over ours (1: as fast; the goal is 0.7 or more).
    void Report(benchmark::State& state, double seconds, double plainSeconds) const {
        state.counters["MB/s"] = static_cast<double>(bytes) / seconds / 1e6;
        state.counters["plain_MB/s"] = static_cast<double>(bytes) / plainSeconds / 1e6;
        state.counters["memcpy_MB/s"] = static_cast<double>(bytes) / memcpySeconds / 1e6;
        state.counters["ratio"] = seconds > 0 ? plainSeconds / seconds : 0;
    }
};

void BM_VarintWrite(benchmark::State& state) {
    VarintCase c;
    double ours = 0;
    clsString out;
    bool same = true;
    for (auto _ : state) {
        ours = benchsupport::SecondsPerCall([&] {
            out.Clear(true);
            if (!benchsupport::Broken("varint"))
                for (const std::uint32_t v : c.values)
                    out.AppendVarUInt32(v);
            return out.Length();
        });
        // What the timed calls wrote: the bytes the case holds.
        same = same && out.Length() == c.encoded.Length() &&
               std::memcmp(out.c_str(), c.encoded.c_str(), c.bytes) == 0;
        c.Baselines();
    }
    if (!benchsupport::Succeeded(state, same, "a timed write wrote other bytes")) return;
    // Read back by the plain loop, not by our reader, which a fault of the
    // writer's format could share.
    const std::vector<std::uint64_t> back = PlainVarintValues(out);
    if (!benchsupport::Succeeded(
            state, std::equal(back.begin(), back.end(), c.values.begin(), c.values.end()),
            "the varints written do not read back as the values"))
        return;
    c.Report(state, ours, c.plainWriteSeconds);
}

void BM_VarintRead(benchmark::State& state) {
    VarintCase c;
    double ours = 0;
    std::uint64_t written = 0;
    for (const std::uint32_t v : c.values)
        written += v;
    bool same = true;
    const bool broken = benchsupport::Broken("varint");
    for (auto _ : state) {
        ours = benchsupport::SecondsPerCall([&] {
            std::uint64_t sum = 0;
            int pos = 0;
            while (pos < c.encoded.Length() && !broken)
                sum += c.encoded.ReadVarUInt64(pos);
            same = sum == written && same;
            return sum;
        });
        c.Baselines();
    }
    if (!benchsupport::Succeeded(state, same, "the varints read back differ")) return;
    c.Report(state, ours, c.plainReadSeconds);
}

struct NoCaseHash {
    std::size_t operator()(const std::string& s) const {
        std::size_t h = 1469598103934665603ull;
        for (const char c : s)
            h = (h ^ quilbase::FoldUpper(static_cast<unsigned char>(c))) * 1099511628211ull;
        return h;
    }
};
struct NoCaseEqual {
    bool operator()(const std::string& a, const std::string& b) const {
        return a.size() == b.size() &&
               quilbase::CompareBytes(a.data(), b.data(), static_cast<int>(a.size()), false) == 0;
    }
};

// Lookups of every name, written in another letter case, in a sorted keyed
// list of n names. Each name holds a value of its own, so a lookup that
// finds another name shows.
void BM_KeyedListLookup(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    quilbase::clsStrings list;
    std::unordered_map<std::string, std::string, NoCaseHash, NoCaseEqual> map;
    std::vector<clsString> probes;
    std::vector<std::string> stdProbes;
    std::vector<std::string> values;
    for (int i = 0; i < n; ++i) {
        const std::string name = "Variable_" + std::to_string(i * 7919 % 100003);
        values.push_back("value " + std::to_string(i));
        list.Put(name.c_str(), values.back().c_str(), false);
        map.emplace(name, values.back());
        std::string upper = name;
        for (char& c : upper)
            c = static_cast<char>(quilbase::FoldUpper(static_cast<unsigned char>(c)));
        probes.emplace_back(upper.c_str());
        stdProbes.push_back(upper);
    }
    list.Sort(nullptr);
    double plain = 0;
    double ours = 0;
    bool everyTime = true;
    for (auto _ : state) {
        ours = benchsupport::SecondsPerCall([&] {
            int found = 0;
            if (!benchsupport::Broken("keyed"))
                for (const clsString& p : probes)
                    found += list.Get(p) != nullptr;
            everyTime = found == n && everyTime;
            return found;
        });
        // The baseline in the same iteration as ours.
        plain = benchsupport::SecondsPerCall([&] {
            std::size_t found = 0;
            for (const std::string& p : stdProbes)
                found += map.find(p) != map.end();
            return found;
        });
    }
    // Outside the timing: every name finds its own value.
    bool right = everyTime;
    for (int i = 0; right && i < n; ++i) {
        const clsString* value = list.Get(probes[static_cast<std::size_t>(i)]);
        right = value && value->ToStd() == values[static_cast<std::size_t>(i)];
    }
    if (!benchsupport::Succeeded(state, right, "a name was not found, or found another's value"))
        return;
    state.counters["ns_ours"] = ours / n * 1e9;
    state.counters["ns_map"] = plain / n * 1e9;
    state.counters["ratio"] = plain > 0 ? ours / plain : 0;
}

// One block of 1 MB of table-like text unpacked, beside uncompress on the
// zlib stream inside it.
void BM_BlockUnpack(benchmark::State& state) {
    std::string text;
    for (int i = 0; text.size() < (1u << 20); ++i)
        text += "row " + std::to_string(i) + "\tCondominio Via Roma " + std::to_string(i % 37) +
                "\t" + std::to_string(i * 0.25) + "\n";
    quilbase::clsCompressLZ packer(6);
    if (!packer.Pack(text.data(), static_cast<std::int32_t>(text.size()))) {
        state.SkipWithError("pack failed");
        return;
    }
    const std::vector<unsigned char> block(packer.Result(),
                                           packer.Result() + packer.ResultLength());
    std::vector<unsigned char> out(text.size());
    int inflated = Z_OK;
    const double plain = benchsupport::SecondsPerCall([&] {
        uLongf length = static_cast<uLongf>(out.size());
        return inflated = uncompress(out.data(), &length, block.data() + 16,
                                     static_cast<uLong>(block.size() - 16));
    });
    quilbase::clsCompressLZ unpacker(6);
    double ours = 0;
    bool unpacked = true;
    for (auto _ : state) {
        ours = benchsupport::SecondsPerCall([&] {
            return unpacked =
                       unpacker.Unpack(block.data(), static_cast<std::int32_t>(block.size())) &&
                       unpacked;
        });
    }
    const bool same = unpacked &&
                      unpacker.ResultLength() == static_cast<std::int32_t>(text.size()) &&
                      std::memcmp(unpacker.Result(), text.data(), text.size()) == 0;
    if (!benchsupport::Succeeded(state, same && inflated == Z_OK, "the block did not unpack"))
        return;
    state.counters["ms_ours"] = ours * 1e3;
    state.counters["ms_zlib"] = plain * 1e3;
    state.counters["ratio"] = plain > 0 ? ours / plain : 0;
}

BENCHMARK(BM_VarintWrite)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VarintRead)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyedListLookup)->Arg(16)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlockUnpack)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
