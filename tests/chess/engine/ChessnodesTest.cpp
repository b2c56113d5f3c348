/*
 * Checks the engine's per-ply node stack, its transposition table and its move sorting. The reset
 * test dirties an engine first, so that the values it then reads must come from ResetSearch and
 * not from construction. The table test changes process-wide chess settings through a scope
 * object, which has to exist before the engine that reads them. The sorting test overwrites the
 * gains and scores of a generated list and reads the list back after each sort.
 */
#include "chess/engine/Chessnodes.h"

#include "QuilBase/Basesettings.h"
#include "chess/engine/Chessengine.h"
#include "tests/chess/engine/Chesstestengine.h"

#include <gtest/gtest.h>
#include <vector>

using namespace qvxChess;
using chesstest::TestEngine;

namespace {

// Bit 0 is h1 and each rank takes eight bits, so rank 2 is bits 8 to 15 and rank 7 bits 48 to 55.
const std::uint64_t kRank2 = 0xFF00;
const std::uint64_t kRank7 = 0x00FF000000000000ULL;

// Restores the chess settings when it goes.
class ChessSettingsScope {
public:
    explicit ChessSettingsScope(std::uint64_t entries) : saved_(quilbase::GetChessSettings()) {
        quilbase::ChessSettings settings = saved_;
        settings.transpositionEntries = entries;
        quilbase::SetChessSettings(settings);
    }
    // Runs even when a failed ASSERT leaves the test early, so later tests still see the old
    // settings.
    ~ChessSettingsScope() { quilbase::SetChessSettings(saved_); }

private:
    quilbase::ChessSettings saved_;
};

} // namespace

TEST(ChessNodes, ResetSearchLeavesAnEmptyRootAndUnscoredNodes) {
    for (const char* fen : {"4k3/8/8/8/8/8/8/4K3 w - -", "4k3/8/8/8/8/8/8/4K3 b - -"}) {
        TestEngine engine;
        ASSERT_TRUE(engine.SetFen(fen));
        engine.Perft(2, false); // leaves lists, scores and a current node behind
        engine.Node(5).Best = 12;
        engine.Node(7).Current = &engine.RootMove();
        engine.CurrentNode = &engine.Node(3);
        engine.ResetSearch();

        EXPECT_EQ(engine.CurrentNode, engine.RootNode);
        EXPECT_EQ(engine.RootNode, &engine.Node(1));
        EXPECT_EQ(engine.Node(0).MoveList, &engine.RootMove());
        EXPECT_EQ(engine.Node(1).MoveList, &engine.RootMove() + 1);
        // Node 2 starts where node 1 does because the root's list is empty after the reset.
        EXPECT_EQ(engine.Node(2).MoveList, &engine.RootMove() + 1);
        EXPECT_EQ(engine.Node(0).Current, &engine.RootMove()); // the link to RootMove
        const bool white = engine.Board.SideToMove == 0;
        // Node 0 is left out of the null check below, since its Current must point at RootMove.
        for (int i = 0; i < clsEngineZeltra::kNodes; ++i) {
            const clsSimpleNode& node = engine.Node(i);
            EXPECT_EQ(node.Best, kNoScore) << i;
            EXPECT_EQ(node.Ply, i);
            if (i > 0) {
                EXPECT_EQ(node.Current, nullptr) << i;
            }
            // White moves at the root when it is White's turn, then every
            // other node.
            const bool whiteHere = (i % 2 == 1) == white;
            // With Black to move, node 1 gives (true == false), so Black is on move there and its
            // seventh rank is rank 2.
            EXPECT_EQ(node.SeventhRank, whiteHere ? kRank7 : kRank2) << fen << " " << i;
            EXPECT_EQ(node.SecondRank, whiteHere ? kRank2 : kRank7) << fen << " " << i;
        }
    }
}

TEST(ChessNodes, TheEngineCreatesItsTable) {
    {
        TestEngine engine;
        ASSERT_NE(engine.TT, nullptr);
        EXPECT_EQ(engine.TT->Size, quilbase::GetChessSettings().transpositionEntries);
        EXPECT_EQ(quilbase::DefaultChessSettings().transpositionEntries, 1u << 16);
    }
    struct Case {
        std::uint64_t setting, size;
    };
    // A setting of 0 still gives a table of one entry.
    for (Case c : {Case{8, 8}, Case{1, 1}, Case{0, 1}}) {
        ChessSettingsScope scope(c.setting);
        TestEngine engine;
        ASSERT_EQ(engine.TT->Size, c.size) << c.setting;
        for (std::uint64_t i = 0; i < c.size; ++i) {
            const clsTTEntry& e = engine.TT->Entries[i];
            // A bit set in any field survives the OR, so one comparison covers the whole entry.
            EXPECT_EQ(e.Key | e.Move | static_cast<std::uint64_t>(e.Draft | e.Score | e.Flags), 0u);
        }
        // Keys wrap at the table size: with 8 entries key 9 lands on entry 1, with one entry key 2
        // lands on entry 0.
        EXPECT_EQ(&engine.TT->EntryOf(c.size + 1), &engine.TT->Entries[1 % c.size]);
    }
}

TEST(ChessNodes, SortsLargestFirst) {
    TestEngine engine;
    ASSERT_TRUE(engine.SetFen("4k3/8/8/8/8/8/8/4K3 w - -"));
    engine.GenerateAll();
    clsSimpleNode& root = *engine.RootNode;
    // The king on e1 has five moves; the loops below index exactly that many records.
    ASSERT_EQ(root.Generated, 5);
    const int gains[] = {3, -7, 40, 3, 0};
    const int scores[] = {-15000, 9, 9, 250, -3};
    for (int i = 0; i < 5; ++i) {
        root.MoveList[i].Gain = static_cast<std::int16_t>(gains[i]);
        root.MoveList[i].Score = static_cast<std::int16_t>(scores[i]);
    }
    engine.SortByGain();
    std::vector<int> got;
    for (int i = 0; i < 5; ++i)
        got.push_back(root.MoveList[i].Gain);
    EXPECT_EQ(got, (std::vector<int>{40, 3, 3, 0, -7}));
    engine.SortByScore();
    got.clear();
    for (int i = 0; i < 5; ++i)
        got.push_back(root.MoveList[i].Score);
    EXPECT_EQ(got, (std::vector<int>{250, 9, 9, -3, -15000}));
    // The list keeps its records: the end mark stays after them.
    EXPECT_TRUE(engine.ListEnd(root)->Flags & MoveVoid);
}
