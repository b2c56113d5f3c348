#include "chess/engine/Chessengine.h"
#include "tests/chess/engine/Chesstestengine.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <thread>

using namespace qvxChess;
using quilbase::clsString;

namespace {

// White mates in two (Kg6, then Ra8), not in one.
const char* const kMateInTwo = "7k/R7/5K2/8/8/8/8/8 w - -";
// White to move: Ra8 mates, Rg7 stalemates (the a-pawn keeps Kxg7 from
// leaving the two kings alone, which would score 0 untested).
const char* const kMateOrStalemate = "7k/R7/6K1/8/8/8/P7/8 w - -";

class SearchTest : public ::testing::Test, protected chesstest::CapturedOutput {
protected:
    SearchTest() : engine(output) {}

    // Whether the coordinate move is legal in the position.
    bool IsLegal(const std::string& fen, const std::string& move) {
        clsEngineZeltra check(output);
        return check.SetFen(fen.c_str()) && check.PlayTextMove(move.c_str());
    }

    const clsMove* RootMove(const char* from, const char* to) {
        for (clsMove* m = engine.RootNode->MoveList; m < engine.ListEnd(*engine.RootNode); ++m)
            if (m->From == chesstest::Sq(from) && m->To == chesstest::Sq(to)) return m;
        return nullptr;
    }

    std::string Best() {
        int score = 0;
        return engine.GetBestMove(false, score).ToStd();
    }

    // White to move can take the black king (k7/8/8/8/8/8/8/R3K3 w): a
    // position SetFen refuses.
    void PlaceKingEnPrise() { chesstest::PlaceUnreachable(engine, "ka8 Ra1 Ke1", 0); }

    // Spins until the worker has got this far; the search never ends on its
    // own, so the condition always comes.
    template <class Condition> void WaitFor(Condition condition) {
        while (!condition())
            std::this_thread::yield();
    }

    clsEngineZeltra engine;
};

} // namespace

TEST_F(SearchTest, ARootMoveThatTakesTheKingWins) {
    PlaceKingEnPrise();
    engine.GenerateAll();
    engine.SortByGain();
    EXPECT_EQ(engine.RootSearch(2), kKingTakenScore);
    EXPECT_TRUE(engine.BestMove.Flags & MoveWinning);
    EXPECT_EQ(Best(), "a1a8");
}

TEST_F(SearchTest, TakingTheKingIsReportedAsAWinNotALoss) {
    PlaceKingEnPrise();
    engine.SingleIteration = true;
    EXPECT_TRUE(engine.RunSearch());
    EXPECT_TRUE(engine.BestMove.Flags & MoveWinning);
    EXPECT_FALSE(engine.BestMove.Flags & MoveLosing);
    EXPECT_EQ(engine.GetThinkingLine().ToStd().substr(0, 9), "2 100000 ");
}

TEST_F(SearchTest, MateFoundAtDepthFour) {
    ASSERT_TRUE(engine.SetFen(kMateInTwo));
    engine.Verbose = true;
    EXPECT_TRUE(engine.RunSearch());
    EXPECT_EQ(engine.Depth, 4);
    EXPECT_EQ(engine.BestMove.MateIn, 1);
    EXPECT_TRUE(engine.BestMove.Flags & MoveWinning);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "#  engine's running");
    EXPECT_EQ(lines[1].substr(0, 3), "#  ");
    EXPECT_NE(lines[1].find(" moves to analyze"), std::string::npos);
    EXPECT_EQ(lines[2], "# I'll win in 1 moves playing " + Best());
    EXPECT_EQ(lines[3], "#  engine stopped");
    EXPECT_TRUE(IsLegal(kMateInTwo, Best()));
    EXPECT_EQ(engine.GetThinkingLine().ToStd().substr(0, 9), "4 100001 ");
}

TEST_F(SearchTest, MateAndStalemateAtTheRoot) {
    ASSERT_TRUE(engine.SetFen("R6k/6pp/8/8/8/8/8/6K1 b - -"));
    EXPECT_TRUE(engine.RunSearch());
    ASSERT_TRUE(engine.SetFen("7k/5Q2/6K1/8/8/8/8/8 b - -"));
    EXPECT_FALSE(engine.RunSearch());
}

TEST_F(SearchTest, MateAndStalemateBelowTheRoot) {
    ASSERT_TRUE(engine.SetFen(kMateOrStalemate));
    std::uint64_t nodes = 0;
    EXPECT_EQ(engine.SearchDepth(2, nodes), -kMatedScore);
    EXPECT_GT(nodes, 0u);
    const clsMove* stalemate = RootMove("a7", "g7");
    const clsMove* mate = RootMove("a7", "a8");
    ASSERT_TRUE(stalemate && mate);
    EXPECT_EQ(stalemate->Score, -kDrawScore);
    EXPECT_EQ(mate->Score, -kMatedScore);
    EXPECT_EQ(engine.Node(2).Best, kMatedScore);
}

TEST_F(SearchTest, OnlyKingsLeftScoresZero) {
    // Kxc2 leaves the two kings alone: 0, untested and not counted; Kb1 and
    // Kd1 are the other legal moves.
    ASSERT_TRUE(engine.SetFen("7k/8/8/8/8/8/2r5/2K5 w - -"));
    std::uint64_t nodes = 0;
    EXPECT_EQ(engine.SearchDepth(1, nodes), 0);
    EXPECT_EQ(nodes, 2u);
    const clsMove* take = RootMove("c1", "c2");
    ASSERT_TRUE(take);
    EXPECT_EQ(take->Score, 0);
}

TEST_F(SearchTest, SearchDepthZeroSearchesNothing) {
    ASSERT_TRUE(engine.SetFen(""));
    std::uint64_t nodes = 7;
    EXPECT_EQ(engine.SearchDepth(0, nodes), 0);
    EXPECT_EQ(nodes, 0u);
}

TEST_F(SearchTest, EnPassantThatOpensALineOnTheKingIsNotSearched) {
    // exd6 would take the d5 pawn off the b7-g2 diagonal.
    const char* fen = "7k/1b6/8/3pP3/8/8/6K1/8 w - d6";
    ASSERT_TRUE(engine.SetFen(fen));
    const std::uint64_t legal = engine.Perft(1, false);
    ASSERT_TRUE(engine.SetFen(fen));
    std::uint64_t nodes = 0;
    engine.SearchDepth(1, nodes);
    EXPECT_EQ(nodes, legal);
    // Deeper, no position without a king is ever met.
    ASSERT_TRUE(engine.SetFen(fen));
    EXPECT_LT(engine.SearchDepth(3, nodes), kMateBound);
}

TEST_F(SearchTest, IterationsAndLimits) {
    struct Case {
        bool single;
        int fixed;
        bool random;
        int depthAfter;
    };
    // Without SingleIteration the loop leaves Depth one step past the last
    // iteration.
    const Case cases[] = {
        {true, 0, false, 2},  // one iteration at 2
        {true, 3, false, 3},  // one iteration at the fixed depth
        {false, 0, true, 4},  // "-random" alone stops after depth 2
        {false, 3, false, 5}, // the fixed depth is the limit
    };
    for (const Case& c : cases) {
        clsEngineZeltra fresh(output);
        ASSERT_TRUE(fresh.SetFen(""));
        fresh.SingleIteration = c.single;
        fresh.FixedDepth = c.fixed;
        if (c.random) fresh.Switches.Put("-random", "", true);
        EXPECT_TRUE(fresh.RunSearch());
        EXPECT_EQ(fresh.Depth, c.depthAfter) << c.fixed;
        int score = 0;
        const std::string move = fresh.GetBestMove(false, score).ToStd();
        EXPECT_TRUE(IsLegal(chesstest::kStartFen, move)) << move;
    }
}

TEST_F(SearchTest, ProportionalPercent) {
    struct Case {
        const char* value; // null: no switch
        int expected;
    };
    const Case cases[] = {{nullptr, 60}, {"100", 100}, {"", 60}, {"abc", 0}, {"25x", 25}};
    for (const Case& c : cases) {
        clsEngineZeltra fresh(output);
        if (c.value) fresh.Switches.Put("-proportional", c.value, true);
        EXPECT_EQ(fresh.ProportionalPercent(), c.expected) << (c.value ? c.value : "none");
    }
}

TEST_F(SearchTest, ProportionalWithHundredTakesTheBestScoredMove) {
    ASSERT_TRUE(engine.SetFen(""));
    engine.SingleIteration = true;
    engine.Switches.Put("-random", "", true);
    engine.Switches.Put("-proportional", "100", true);
    EXPECT_TRUE(engine.RunSearch());
    const clsMove& first = *engine.RootNode->MoveList;
    ASSERT_GT(first.Score, -940);
    EXPECT_EQ(engine.BestMove.From, first.From);
    EXPECT_EQ(engine.BestMove.To, first.To);
}

TEST_F(SearchTest, RandomChoiceIsALegalMoveFromTheEnginesGenerator) {
    ASSERT_TRUE(engine.SetFen(""));
    engine.Switches.Put("-random", "", true);
    engine.Random.Seed(3, 4);
    EXPECT_TRUE(engine.RunSearch());
    const std::string first = Best();
    EXPECT_TRUE(IsLegal(chesstest::kStartFen, first));
    // The same seed draws the same move.
    ASSERT_TRUE(engine.SetFen(""));
    engine.Random.Seed(3, 4);
    EXPECT_TRUE(engine.RunSearch());
    EXPECT_EQ(Best(), first);
}

TEST_F(SearchTest, Statistics) {
    engine.NodeCount = 3000000;
    engine.TableHits = 150000;
    EXPECT_EQ(engine.GetStatistics(1500).ToStd(), "1500 ms 2000 Knps, TT hits: 150000 5.00%, "
                                                  "Rept.Hits: 0");
    engine.NodeCount = 0;
    engine.TableHits = 0;
    EXPECT_EQ(engine.GetStatistics(0).ToStd(), "");
    EXPECT_EQ(engine.GetStatistics(10).ToStd(), "10 ms 0 Knps");
}

TEST_F(SearchTest, PlayedTextMovePresetsTheRootEntry) {
    ASSERT_TRUE(engine.SetFen(""));
    ASSERT_TRUE(engine.PlayTextMove("e2e4"));
    const clsTTEntry* e = engine.RootNode->Entry;
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e, &engine.TT->EntryOf(TranspositionKey(engine.Board)));
    EXPECT_EQ(e->Key, TranspositionKey(engine.Board));
    EXPECT_EQ(e->Score, kDrawScore);
    EXPECT_EQ(e->Flags, TTPresetBit3 | TTPresetBit5);
    EXPECT_EQ(e->Draft, 1000);
    EXPECT_EQ(e->Move, 0u);
    // A refused move leaves the entry alone.
    engine.RootNode->Entry = nullptr;
    EXPECT_FALSE(engine.PlayTextMove("e2e5"));
    EXPECT_EQ(engine.RootNode->Entry, nullptr);
}

// --- The search on the engine's thread ------------------------------------------------------

TEST_F(SearchTest, TheWorkerRunsTheSearchToItsEnd) {
    ASSERT_TRUE(engine.SetFen(kMateInTwo));
    // Go's answer is not read: a worker that is done before Go looks at it
    // makes the thread report that it does not run. LastAnswer shows it ran.
    engine.Go();
    engine.Join(); // the search ends by itself at the mate
    EXPECT_TRUE(engine.LastAnswer);
    EXPECT_TRUE(engine.BestMove.Flags & MoveWinning);
    EXPECT_TRUE(IsLegal(kMateInTwo, Best()));
}

TEST_F(SearchTest, StopEndsALongSearchWithALegalMove) {
    ASSERT_TRUE(engine.SetFen(""));
    ASSERT_TRUE(engine.Go());
    WaitFor([&] { return engine.Depth >= 4; }); // depth 2 done
    EXPECT_TRUE(engine.Stop());
    EXPECT_FALSE(engine.IsRunning());
    const std::string move = Best();
    ASSERT_FALSE(move.empty());
    EXPECT_TRUE(IsLegal(chesstest::kStartFen, move)) << move;
    // A second search starts afresh after the stop.
    ASSERT_TRUE(engine.SetFen(kMateInTwo));
    engine.LastAnswer = false;
    engine.Go(); // a quick search: its answer is not read (see above)
    engine.Join();
    EXPECT_TRUE(engine.LastAnswer);
    EXPECT_TRUE(engine.BestMove.Flags & MoveWinning);
}

TEST_F(SearchTest, StopRightAfterGoIsNeverLost) {
    ASSERT_TRUE(engine.SetFen(""));
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(engine.Go());
        EXPECT_TRUE(engine.Stop()); // returns: the worker saw the flag
        EXPECT_FALSE(engine.IsRunning());
    }
}

TEST_F(SearchTest, ADepthBeyondTheStackIsClamped) {
    ASSERT_TRUE(engine.SetFen(""));
    engine.FixedDepth = 200;
    ASSERT_TRUE(engine.Go());
    WaitFor([&] { return engine.NodeCount > 20000; });
    EXPECT_TRUE(engine.Stop());
    EXPECT_EQ(engine.Depth, clsEngineZeltra::kMaxSearchDepth);
    EXPECT_TRUE(engine.CurrentNode == engine.RootNode);
    EXPECT_EQ(engine.GetFen().ToStd(), chesstest::kStartFen);
}

// --- The process-wide engine ---------------------------------------------------------------

TEST(ProcessEngine, MadeOnFirstUseAndKept) {
    clsEngineZeltra& engine = ProcessEngine();
    EXPECT_TRUE(ProcessEngineMade());
    EXPECT_EQ(&engine, &ProcessEngine());
    EXPECT_EQ(engine.ParameterSetName.ToStd(), "Simple5");
}

TEST(ProcessEngineDeathTest, ExitWhileItSearchesEndsCleanly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            clsEngineZeltra& engine = ProcessEngine();
            engine.OutputMode = 2;
            engine.SetFen("");
            engine.Go();
            std::exit(ProcessEngineMade() ? 3 : 4);
        },
        ::testing::ExitedWithCode(3), "");
}
