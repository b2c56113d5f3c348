// The chess engine's inner steps against their plain baselines, both timed in
// the same iteration over the same data:
//   - a 64-bit population count as the sum of eight PopCount8 lookups
//     against std::popcount (table_ns, std_ns);
//   - making a move the way the search does, a board copy plus MakeMove,
//     against the board copy alone (make_ns, copy_ns), so the ratio shows what
//     MakeMove (with its key recomputation) adds to the copy.
// The ratio counter is ours / baseline; below 1 means ours is faster.
#include "bench/Timing.h"
#include "chess/Chessengine.h"
#include "chess/Chessposition.h"
#include "tests/chess/Chesstestengine.h"

#include <benchmark/benchmark.h>
#include <bit>
#include <chrono>
#include <cstdint>
#include <vector>

using namespace qvxChess;

namespace {

using Clock = std::chrono::steady_clock;

int TablePopCount(std::uint64_t m) {
    int n = 0;
    for (int b = 0; b < 8; ++b, m >>= 8)
        n += PopCount8[m & 0xFF];
    return n;
}

std::vector<std::uint64_t> Masks() {
    std::vector<std::uint64_t> masks(4096);
    std::uint64_t state[2] = {1, 2};
    for (auto& m : masks)
        m = XorShift128Next(state);
    return masks;
}

void BM_PopCount8AgainstStdPopcount(benchmark::State& state) {
    const std::vector<std::uint64_t> masks = Masks();
    double tableNs = 0, stdNs = 0;
    for (auto _ : state) {
        int a = 0, b = 0;
        const auto t0 = Clock::now();
        for (std::uint64_t m : masks)
            a += TablePopCount(m);
        benchmark::DoNotOptimize(a);
        const auto t1 = Clock::now();
        for (std::uint64_t m : masks)
            b += std::popcount(m);
        benchmark::DoNotOptimize(b);
        const auto t2 = Clock::now();
        if (a != b) state.SkipWithError("the two counts differ");
        tableNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        stdNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    benchsupport::SetPairCounters(state, static_cast<double>(state.iterations()) * masks.size(),
                                  "table_ns", tableNs, "std_ns", stdNs);
}
BENCHMARK(BM_PopCount8AgainstStdPopcount);

clsMove Move(unsigned piece, const char* from, const char* to, unsigned captured = KindNone,
             std::uint8_t flags = 0, std::uint64_t extra = 0) {
    clsMove m{};
    m.Piece = static_cast<std::uint8_t>(piece);
    m.Captured = static_cast<std::uint8_t>(captured);
    m.Flags = flags;
    m.From = chesstest::Sq(from);
    m.To = chesstest::Sq(to);
    m.Extra = extra;
    return m;
}

void BM_MakeMoveAgainstBoardCopy(benchmark::State& state) {
    chesstest::TestEngine engine;
    chesstest::Place(engine,
                     "Ke1 Qd1 Ra1 Rh1 Bc1 Bf1 Nb1 Ng1 Pa2 Pb2 Pc2 Pd2 Pe4 Pf2 Pg2 Ph2 "
                     "ke8 qd8 ra8 rh8 bc8 bf8 nb8 ng8 pa7 pb7 pc7 pd5 pe7 pf7 pg7 ph7",
                     0);
    engine.Board.CastleSquares = kWhiteKingSide | kWhiteQueenSide | kBlackKingSide;
    ZobristKey(engine.Board);
    const clsMove moves[] = {
        Move(KindKnight, "g1", "f3"),
        Move(KindPawn, "e4", "d5", KindPawn),
        Move(KindPawn, "a2", "a4", KindNone, MoveDoublePush),
        Move(KindQueen, "d1", "g4"),
    };
    constexpr int kRounds = 256;
    double makeNs = 0, copyNs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int r = 0; r < kRounds; ++r) {
            for (const clsMove& m : moves) {
                const clsBoard saved = engine.Board;
                engine.MakeMove(m);
                benchmark::DoNotOptimize(engine.Board);
                engine.Board = saved;
            }
        }
        const auto t1 = Clock::now();
        for (int r = 0; r < kRounds; ++r) {
            for (const clsMove& m : moves) {
                const clsBoard saved = engine.Board;
                benchmark::DoNotOptimize(m);
                benchmark::DoNotOptimize(engine.Board);
                engine.Board = saved;
            }
        }
        const auto t2 = Clock::now();
        makeNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        copyNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    benchsupport::SetPairCounters(
        state, static_cast<double>(state.iterations()) * kRounds * (sizeof moves / sizeof moves[0]),
        "make_ns", makeNs, "copy_ns", copyNs);
}
BENCHMARK(BM_MakeMoveAgainstBoardCopy);

} // namespace
