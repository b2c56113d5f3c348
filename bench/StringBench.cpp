// clsString against std::string doing the same work. Each benchmark times both
// in the same iteration and reports the average time of one piece of work for
// each (cls_ns, std_ns) and their ratio (clsString / std::string; below 1 means
// clsString is faster). Small pieces of work are repeated between two clock
// reads so that the clock itself does not weigh on the figures. Each case
// first checks that clsString gives what std::string gives.
#include "QuilBase/Clsstring.h"
#include "bench/Timing.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <new>
#include <string>
#include <vector>

using quilbase::clsString;

namespace {

// Runs of one piece of work between two clock reads: enough for about 4 KiB of text.
int RoundsFor(int bytes) {
    return bytes >= 4096 ? 1 : 4096 / (bytes > 0 ? bytes : 1);
}

template <class ClsWork, class StdWork>
void TimePair(benchmark::State& state, int rounds, ClsWork&& clsWork, StdWork&& stdWork) {
    benchsupport::TimeSideBySide(state, rounds, "cls_ns", clsWork, "std_ns", stdWork);
}

// Whether clsString gave std::string's text; the case stops when not.
bool Same(benchmark::State& state, const clsString& ours, const std::string& theirs) {
    return benchsupport::Succeeded(state, ours.ToStd() == theirs,
                                   "clsString does not give std::string's text");
}

// Words of a text to search and edit; "cat" occurs once in every 8 words.
std::string SampleText(int words) {
    static const char* const kWords[] = {"the",  "quick", "cat",  "jumps",
                                         "over", "lazy",  "dogs", "again"};
    std::string text;
    for (int i = 0; i < words; ++i) {
        text += kWords[i % 8];
        text += ' ';
    }
    return text;
}

void AppendByte(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    clsString ours;
    std::string theirs;
    for (int i = 0; i < n; ++i) {
        ours += static_cast<char>('a' + (i & 15));
        theirs += static_cast<char>('a' + (i & 15));
    }
    if (!Same(state, ours, theirs)) return;
    TimePair(
        state, RoundsFor(n),
        [n] {
            clsString s;
            for (int i = 0; i < n; ++i)
                s += static_cast<char>('a' + (i & 15));
            benchmark::DoNotOptimize(s.c_str());
        },
        [n] {
            std::string s;
            for (int i = 0; i < n; ++i)
                s += static_cast<char>('a' + (i & 15));
            benchmark::DoNotOptimize(s.c_str());
        });
}
BENCHMARK(AppendByte)->Arg(64)->Arg(4096)->Arg(1 << 16);

void AppendBlock(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    static const char kBlock[] = "0123456789abcdef0123456789ABCDEF";
    const int size = static_cast<int>(state.range(1));
    clsString ours;
    for (int i = 0; i < n; ++i)
        ours.Append(kBlock, size);
    std::string theirs;
    for (int i = 0; i < n; ++i)
        theirs.append(kBlock, size);
    if (!Same(state, ours, theirs)) return;
    TimePair(
        state, RoundsFor(n * size),
        [n, size] {
            clsString s;
            for (int i = 0; i < n; ++i)
                s.Append(kBlock, size);
            benchmark::DoNotOptimize(s.c_str());
        },
        [n, size] {
            std::string s;
            for (int i = 0; i < n; ++i)
                s.append(kBlock, size);
            benchmark::DoNotOptimize(s.c_str());
        });
}
BENCHMARK(AppendBlock)->Args({256, 8})->Args({256, 32})->Args({4096, 32});

// One piece of work is 1000 assignments here, and 1000 copies below.
void Assign(benchmark::State& state) {
    // Assigning texts of varied length to one target, as a row reader does.
    const std::string text = SampleText(64);
    const int rounds = 1000;
    clsString clsTarget;
    std::string stdTarget;
    if (!Same(state, clsTarget.Assign(text.data(), 71), text.substr(0, 71))) return;
    TimePair(
        state, 1,
        [&] {
            for (int i = 0; i < rounds; ++i) {
                clsTarget.Assign(text.data(), 8 + (i & 63));
                benchmark::DoNotOptimize(clsTarget.c_str());
            }
        },
        [&] {
            for (int i = 0; i < rounds; ++i) {
                stdTarget.assign(text.data(), 8 + (i & 63));
                benchmark::DoNotOptimize(stdTarget.c_str());
            }
        });
}
BENCHMARK(Assign);

void CopyConstruct(benchmark::State& state) {
    const int length = static_cast<int>(state.range(0));
    const std::string text = SampleText(length / 4 + 1).substr(0, length);
    const clsString clsSource(text);
    if (!Same(state, clsString(clsSource), text)) return;
    const int rounds = 1000;
    TimePair(
        state, 1,
        [&] {
            for (int i = 0; i < rounds; ++i) {
                clsString copy(clsSource);
                benchmark::DoNotOptimize(copy.c_str());
            }
        },
        [&] {
            for (int i = 0; i < rounds; ++i) {
                std::string copy(text);
                benchmark::DoNotOptimize(copy.c_str());
            }
        });
}
BENCHMARK(CopyConstruct)->Arg(8)->Arg(200);

// The same copies made at every word of a page, the copy of each side put
// there in turn: where a string lands differs from process to process (the
// stack starts at a random place), and a copy whose stores straddle two
// pages takes many times as long as one within a page. Each place keeps its
// fastest round over the iterations, so a round slowed by the machine's
// other work is not taken for a slow place. Counters: the median and the
// slowest place of each side (ns a copy) and ratio_worst, the slowest place
// of clsString over the median of std::string.
void CopyConstructAtEveryPlace(benchmark::State& state) {
    const int length = static_cast<int>(state.range(0));
    const std::string text = SampleText(length / 4 + 1).substr(0, length);
    const clsString clsSource(text);
    constexpr int kPage = 4096;
    constexpr int kPlaces = kPage / 8;
    constexpr int kRounds = 256;
    alignas(kPage) static unsigned char area[2 * kPage];
    bool same = true;
    for (int place = 0; place < kPlaces; ++place) {
        const auto* copy = new (area + 8 * place) clsString(clsSource);
        same = copy->ToStd() == text && same;
        copy->~clsString();
    }
    if (!Same(state, same ? clsSource : clsString(), text)) return;
    using Clock = std::chrono::steady_clock;
    std::vector<double> ours(kPlaces, 1e30), theirs(kPlaces, 1e30);
    const auto fastest = [](double& kept, Clock::time_point from, Clock::time_point to) {
        kept = std::min(kept, std::chrono::duration<double, std::nano>(to - from).count() / kRounds);
    };
    for (auto _ : state) {
        for (int place = 0; place < kPlaces; ++place) {
            unsigned char* at = area + 8 * place;
            const auto t0 = Clock::now();
            for (int r = 0; r < kRounds; ++r) {
                const auto* copy = new (at) clsString(clsSource);
                benchmark::DoNotOptimize(copy->c_str());
                copy->~clsString();
            }
            const auto t1 = Clock::now();
            for (int r = 0; r < kRounds; ++r) {
                const auto* copy = new (at) std::string(text);
                benchmark::DoNotOptimize(copy->c_str());
                copy->~basic_string();
            }
            const auto t2 = Clock::now();
            fastest(ours[static_cast<std::size_t>(place)], t0, t1);
            fastest(theirs[static_cast<std::size_t>(place)], t1, t2);
        }
    }
    const auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    const double oursMedian = median(ours);
    const double theirsMedian = median(theirs);
    const double oursWorst = *std::max_element(ours.begin(), ours.end());
    state.counters["cls_median_ns"] = oursMedian;
    state.counters["cls_worst_ns"] = oursWorst;
    state.counters["std_median_ns"] = theirsMedian;
    state.counters["std_worst_ns"] = *std::max_element(theirs.begin(), theirs.end());
    state.counters["ratio_worst"] = theirsMedian > 0 ? oursWorst / theirsMedian : 0;
}
BENCHMARK(CopyConstructAtEveryPlace)->Arg(8)->Arg(17)->Iterations(20);

void Find(benchmark::State& state) {
    // The needle sits only at the very end of the text.
    std::string text = SampleText(static_cast<int>(state.range(0)));
    text += "needle";
    const clsString clsText(text);
    const clsString clsNeedle("needle");
    if (!benchsupport::Succeeded(state,
                                 clsText.Find(clsNeedle) == static_cast<int>(text.find("needle")),
                                 "clsString does not find the needle where std::string does"))
        return;
    TimePair(
        state, RoundsFor(static_cast<int>(text.size())),
        [&] { benchmark::DoNotOptimize(clsText.Find(clsNeedle)); },
        [&] { benchmark::DoNotOptimize(text.find("needle")); });
}
BENCHMARK(Find)->Arg(64)->Arg(8192);

// std::string's way of replacing every occurrence: one pass into a new string.
std::string StdReplaceAll(const std::string& text, const std::string& find,
                          const std::string& with) {
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(find, from)) != std::string::npos;
         from = at + find.size()) {
        out.append(text, from, at - from);
        out += with;
    }
    out.append(text, from, std::string::npos);
    return out;
}

void Replace(benchmark::State& state) {
    const std::string text = SampleText(static_cast<int>(state.range(0)));
    static const char* const kWith[] = {"", "dog", "tiger"}; // shrink, same, grow
    const std::string with = kWith[state.range(1)];
    const clsString clsText(text);
    const clsString clsFind("cat");
    const clsString clsWith(with);
    clsString replaced(clsText);
    replaced.Replace(clsFind, clsWith);
    if (!Same(state, replaced, StdReplaceAll(text, "cat", with))) return;
    TimePair(
        state, RoundsFor(static_cast<int>(text.size())),
        [&] {
            clsString s(clsText);
            s.Replace(clsFind, clsWith);
            benchmark::DoNotOptimize(s.c_str());
        },
        [&] {
            std::string s(text);
            s = StdReplaceAll(s, "cat", with);
            benchmark::DoNotOptimize(s.c_str());
        });
}
BENCHMARK(Replace)->ArgsProduct({{64, 4096}, {0, 1, 2}});

} // namespace
