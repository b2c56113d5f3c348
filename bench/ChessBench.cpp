// The chess engine's inner steps against their plain baselines, both timed in
// the same iteration over the same data:
//   - a 64-bit population count as the sum of eight PopCount8 lookups
//     against std::popcount (table_ns, std_ns);
//   - making a move the way the search does, a board copy plus MakeMove,
//     against the board copy alone (make_ns, copy_ns), so the ratio shows what
//     MakeMove (with its key recomputation) adds to the copy;
//   - perft of the engine against the reference program stockfish running
//     "go perft" on the same position in the same run, as a child process
//     over pipes timed from "go perft" to its "Nodes searched" line
//     (ours_ns, stockfish_ns per leaf); the label says whether the two
//     counts agree, or that the program is missing and the comparison was
//     skipped (Verdict.h: the program names it, and exits 0 for it); a
//     program there that does not answer is an error. Depth 6 from the
//     start, 5 on kiwipete (the second case),
//     4 on the other test positions;
//   - the search at a fixed depth of 4 and 6 (one iteration) against perft at
//     depth 4 on the same positions, as nodes per second (search_nps,
//     perft_nps; ratio = search / perft), so the ratio shows what the
//     evaluation, the table and the staged generation cost per node; with
//     the table's figures of the last search: its hits (tt_hits, positions
//     found filed under their own key), the entries that hold a stored
//     score after it (tt_stored) and the highest draft among them
//     (tt_draft), against the search's depth that a probe asks for;
//   - Evaluate on the same positions, pawn cache cleared for every call,
//     against a board copy plus MakeMove (eval_ns, make_ns), with the calls
//     per second (eval_per_s).
// The ratio counter is ours / baseline; below 1 means ours is faster.
#include "bench/Timing.h"
#include "bench/Verdict.h"
#include "chess/engine/Chessengine.h"
#include "chess/engine/Chessposition.h"
#include "tests/chess/engine/Chesstestengine.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <bit>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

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
        if (!benchsupport::Succeeded(state, a == b, "the two counts differ")) break;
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
    clsEngineZeltra engine;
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
    for (const clsMove& m : moves) {
        const clsBoard saved = engine.Board;
        engine.MakeMove(m);
        const bool moved = engine.Board.Key != saved.Key;
        engine.Board = saved;
        if (!benchsupport::Succeeded(state, moved, "a move left the board as it was")) return;
    }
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

// --- Perft against the reference program ----------------------------------------

const char* const kStockfish = "/usr/games/stockfish";

// The reference program as a child process spoken to over two pipes.
class UciChild {
public:
    UciChild() : installed_(access(kStockfish, X_OK) == 0) {
        if (!installed_) return;
        int in[2], out[2];
        if (pipe(in) != 0) return;
        if (pipe(out) != 0) {
            close(in[0]);
            close(in[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        char* argv[] = {const_cast<char*>(kStockfish), nullptr};
        const bool started = posix_spawn(&pid_, kStockfish, &actions, nullptr, argv, environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        if (!started) {
            close(in[1]);
            close(out[0]);
            pid_ = -1;
            return;
        }
        // A child that dies must not end the benchmark with SIGPIPE.
        std::signal(SIGPIPE, SIG_IGN);
        to_ = fdopen(in[1], "w");
        from_ = fdopen(out[0], "r");
        if (!Send("uci") || !WaitFor("uciok") || !Send("isready") || !WaitFor("readyok")) Stop();
    }
    ~UciChild() { Stop(); }
    UciChild(const UciChild&) = delete;
    UciChild& operator=(const UciChild&) = delete;

    // Whether the program is there to be started; Running whether it
    // started and answered its greeting.
    bool Installed() const { return installed_; }
    bool Running() const { return to_ && from_; }

    // Leaves of the position at depth and the nanoseconds from "go perft" to
    // the "Nodes searched" line; false when the program did not answer.
    bool Perft(const char* fen, int depth, std::uint64_t& nodes, double& ns) {
        if (!Send(std::string("position fen ") + fen) || !Send("isready") || !WaitFor("readyok"))
            return false;
        const auto start = std::chrono::steady_clock::now();
        if (!Send("go perft " + std::to_string(depth))) return false;
        std::string line;
        while (ReadLine(line)) {
            if (line.rfind("Nodes searched:", 0) != 0) continue;
            ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
                     .count();
            nodes = std::stoull(line.substr(15));
            return true;
        }
        return false;
    }

private:
    bool Send(const std::string& line) {
        return to_ && std::fputs((line + "\n").c_str(), to_) >= 0 && std::fflush(to_) == 0;
    }
    bool ReadLine(std::string& line) {
        line.clear();
        if (!from_) return false;
        for (int c; (c = std::fgetc(from_)) != EOF;) {
            if (c == '\n') return true;
            line += static_cast<char>(c);
        }
        return !line.empty();
    }
    bool WaitFor(const char* word) {
        std::string line;
        while (ReadLine(line))
            if (line == word) return true;
        return false;
    }
    void Stop() {
        if (to_) {
            Send("quit");
            std::fclose(to_);
        }
        if (from_) std::fclose(from_);
        to_ = from_ = nullptr;
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    bool installed_;
    pid_t pid_ = -1;
    std::FILE* to_ = nullptr;
    std::FILE* from_ = nullptr;
};

UciChild& Reference() {
    static UciChild child;
    return child;
}

// A position, the depth counted and the leaves every right move generator
// counts there, and at depth 4 (the published perft figures of these test
// positions), so a count that went wrong never passes, with stockfish or
// without it.
struct PerftCase {
    const char* fen;
    int depth;
    std::uint64_t leaves;
    std::uint64_t leavesAt4;
};

const PerftCase kPerftCases[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 6, 119060324, 197281},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 5, 193690690,
     4085603},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 4, 43238, 43238},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 4, 422333, 422333},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 4, 2103487, 2103487},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 4, 3894594,
     3894594},
};

void BM_PerftAgainstStockfish(benchmark::State& state) {
    const PerftCase& c = kPerftCases[state.range(0)];
    clsEngineZeltra engine;
    if (!engine.SetFen(c.fen)) {
        state.SkipWithError("the engine refused the position");
        return;
    }
    UciChild& reference = Reference();
    double oursNs = 0, theirsNs = 0;
    std::uint64_t ours = 0, theirs = 0;
    bool compared = reference.Running();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        ours = engine.Perft(c.depth, false);
        oursNs += std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
        double ns = 0;
        if (compared && reference.Perft(c.fen, c.depth, theirs, ns))
            theirsNs += ns;
        else
            compared = false;
    }
    if (!benchsupport::Succeeded(state, ours == c.leaves,
                                 "the engine's leaves differ from the position's known count"))
        return;
    const double leaves = static_cast<double>(state.iterations()) * static_cast<double>(ours);
    state.counters["ours_nps"] = oursNs > 0 ? leaves * 1e9 / oursNs : 0;
    state.counters["depth"] = c.depth;
    // Without the program the comparison is skipped; a program there that
    // did not start or stopped answering is a failure of the case.
    if (!reference.Installed()) {
        benchsupport::SkipComparison(state, std::string("stockfish not found at ") + kStockfish);
        return;
    }
    if (!benchsupport::Succeeded(state, compared, "stockfish did not answer every perft")) return;
    if (!benchsupport::Succeeded(state, ours == theirs,
                                 "the engine's leaves differ from stockfish's"))
        return;
    state.counters["stockfish_nps"] = theirsNs > 0 ? leaves * 1e9 / theirsNs : 0;
    benchsupport::SetPairCounters(state, leaves, "ours_ns", oursNs, "stockfish_ns", theirsNs);
    state.SetLabel(ours == theirs ? "counts agree (" + std::to_string(ours) + ")"
                                  : "counts DIFFER: ours " + std::to_string(ours) + ", stockfish " +
                                        std::to_string(theirs));
}
BENCHMARK(BM_PerftAgainstStockfish)
    ->DenseRange(0, static_cast<int>(std::size(kPerftCases)) - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// --- Search and evaluation -------------------------------------------------------------

// The depth of the counts beside the searches (PerftCase::leavesAt4).
constexpr int kPerftDepthForSearch = 4;

// range(0): position; range(1): the search's fixed depth.
void BM_SearchAgainstPerft(benchmark::State& state) {
    const PerftCase& c = kPerftCases[state.range(0)];
    const int depth = static_cast<int>(state.range(1));
    clsEngineZeltra engine;
    engine.OutputMode = 2;
    engine.SingleIteration = true;
    engine.FixedDepth = depth;
    double searchNs = 0, perftNs = 0, searchNodes = 0, perftNodes = 0, tableHits = 0;
    for (auto _ : state) {
        if (!engine.SetFen(c.fen)) {
            state.SkipWithError("the engine refused the position");
            return;
        }
        const auto t0 = Clock::now();
        engine.RunSearch();
        const auto t1 = Clock::now();
        searchNodes += static_cast<double>(engine.NodeCount);
        tableHits = static_cast<double>(engine.TableHits);
        if (!benchsupport::Succeeded(state, engine.SetFen(c.fen),
                                     "the engine refused the position"))
            return;
        const auto t2 = Clock::now();
        perftNodes += static_cast<double>(engine.Perft(kPerftDepthForSearch, false));
        const auto t3 = Clock::now();
        searchNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        perftNs += std::chrono::duration<double, std::nano>(t3 - t2).count();
    }
    const double iterations = static_cast<double>(state.iterations());
    if (!benchsupport::Succeeded(state, searchNodes > 0, "the search visited nothing") ||
        !benchsupport::Succeeded(state,
                                 perftNodes == iterations * static_cast<double>(c.leavesAt4),
                                 "the count's leaves differ from the position's known count"))
        return;
    // The table after the last search: the entries holding a stored score
    // and their highest draft.
    double stored = 0;
    int highestDraft = -1;
    for (std::uint64_t i = 0; i < engine.TT->Size; ++i) {
        const clsTTEntry& e = engine.TT->Entries[i];
        if (!(e.Flags & TTUsable)) continue;
        ++stored;
        highestDraft = std::max(highestDraft, static_cast<int>(e.Draft));
    }
    state.counters["tt_hits"] = tableHits;
    state.counters["tt_stored"] = stored;
    state.counters["tt_draft"] = highestDraft;
    const double searchNps = searchNs > 0 ? searchNodes * 1e9 / searchNs : 0;
    const double perftNps = perftNs > 0 ? perftNodes * 1e9 / perftNs : 0;
    state.counters["search_nps"] = searchNps;
    state.counters["perft_nps"] = perftNps;
    state.counters["ratio"] = perftNps > 0 ? searchNps / perftNps : 0;
}
BENCHMARK(BM_SearchAgainstPerft)
    ->ArgsProduct({benchmark::CreateDenseRange(0, static_cast<int>(std::size(kPerftCases)) - 1, 1),
                   {4, 6}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_EvaluateAgainstMakeMove(benchmark::State& state) {
    std::vector<std::unique_ptr<clsEngineZeltra>> engines;
    for (const PerftCase& c : kPerftCases) {
        engines.push_back(std::make_unique<clsEngineZeltra>());
        const bool set = engines.back()->SetFen(c.fen);
        engines.back()->GenerateAll();
        clsEngineZeltra& e = *engines.back();
        if (!benchsupport::Succeeded(state, set && e.RootNode->MoveList != e.ListEnd(*e.RootNode),
                                     "a position has no moves to make"))
            return;
    }
    constexpr int kRounds = 256;
    // The scores before the timing: the timed calls must give them again.
    std::vector<int> scores;
    for (auto& e : engines) {
        e->RootNode->PawnCacheKey = 1;
        scores.push_back(e->Evaluate());
    }
    double evalNs = 0, makeNs = 0;
    long calls = 0;
    bool same = true;
    for (auto _ : state) {
        int sum = 0;
        const auto t0 = Clock::now();
        for (int r = 0; r < kRounds; ++r) {
            for (auto& e : engines) {
                e->RootNode->PawnCacheKey = 1;
                sum += e->Evaluate();
            }
        }
        const auto t1 = Clock::now();
        for (int r = 0; r < kRounds; ++r) {
            for (auto& e : engines) {
                const clsBoard saved = e->Board;
                e->MakeMove(*e->RootNode->MoveList);
                benchmark::DoNotOptimize(e->Board);
                e->Board = saved;
            }
        }
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(sum);
        int expected = 0;
        for (const int score : scores)
            expected += score;
        same = sum == expected * kRounds && same;
        calls += kRounds * static_cast<long>(engines.size());
        evalNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        makeNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    // Every move made changed its board; the evaluations scored as before.
    bool moved = true;
    for (auto& e : engines) {
        const clsBoard saved = e->Board;
        e->MakeMove(*e->RootNode->MoveList);
        moved = e->Board.Key != saved.Key && moved;
        e->Board = saved;
    }
    if (!benchsupport::Succeeded(state, same && moved,
                                 "an evaluation scored otherwise or a move left its board"))
        return;
    benchsupport::SetPairCounters(state, static_cast<double>(calls), "eval_ns", evalNs, "make_ns",
                                  makeNs);
    state.counters["eval_per_s"] = evalNs > 0 ? static_cast<double>(calls) * 1e9 / evalNs : 0;
}
BENCHMARK(BM_EvaluateAgainstMakeMove);

} // namespace
