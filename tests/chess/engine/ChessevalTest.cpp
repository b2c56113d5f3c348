#include "chess/engine/Chessengine.h"
#include "tests/chess/engine/Chesstestengine.h"

#include <gtest/gtest.h>
#include <string>

using namespace qvxChess;
using chesstest::Place;
using chesstest::Sq;
using quilbase::clsString;

namespace {

class EvalTest : public ::testing::Test, protected chesstest::CapturedOutput {
protected:
    EvalTest() : engine(output) {}

    // Only parameter index gets weight 1.
    void Only(int index) {
        std::string text = "Only=";
        for (int i = 0; i < 16; ++i)
            text += std::string(i == index ? "1" : "0") + " ";
        engine.LoadParameterSet(text.c_str());
    }

    // The position set up as a search root; the evaluation at its node.
    int Score(const std::string& pieces, int side = 0, std::uint64_t castle = 0) {
        Place(engine, pieces, side);
        engine.Board.CastleSquares = castle;
        engine.ResetSearch();
        engine.RootNode->PawnCacheKey = 1;
        engine.RootNode->RookTargets = 0;
        return engine.Evaluate();
    }

    clsEngineZeltra engine;
};

struct TermCase {
    int index;
    const char* pieces;
    int side;
    std::uint64_t castle;
    int expected;
};

// Each term alone, with pairs of positions that differ in its feature only.
const TermCase kTerms[] = {
    {0, "Ke1 ke8 Nd4 Pa2 pa7", 0, 0, 1},
    {0, "Ke1 ke8 Nb1 Pa2 pa7", 0, 0, 0},
    {0, "Ke1 ke8 Qd4 Pa2 pa7", 0, 0, 0}, // queens do not count
    // Both sides have two minors at home; with the own queen out they count
    // 4, with it at home 2 (the opposing side has no queen on ranks 1-2).
    {1, "Ke1 Qd1 Nb1 Bc1 ke8 nb8 bc8 Pa2 pa7", 0, 0, 2},
    {1, "Ke1 Qd4 Nb1 Bc1 ke8 nb8 bc8 Pa2 pa7", 0, 0, 0},
    {2, "Ke1 Qd4 Nb1 Bc1 ke8 nb8 bc8 Pa2 pa7", 0, 0, 0}, // read by nothing
    {9, "Ke1 Qd4 Nb1 Bc1 ke8 nb8 bc8 Pa2 pa7", 0, 0, 0}, // read by nothing
    {3, "Ke1 ke8 Na4 Pa2 pa7", 0, 0, -1},
    {3, "Ke1 ke8 Nc3 Pa2 pa7", 0, 0, 0},
    {4, "Ke1 ke8 Pa2 Pe4 pa7", 0, 0, 1},
    {4, "Ke1 ke8 Pa2 Pe4 pa7 pf7", 0, 0, 0},
    {4, "Ke1 ke8 Pa2 Pe4 pa7", 1, 0, -1}, // seen from Black
    // Three pawns on two files: the byte sum carries e+e into d, so the
    // two files count as one.
    {4, "Ke1 ke8 Pd2 Pe2 Pe3 nb8", 0, 0, 1},
    {5, "Ke1 ke8 Pe2 Pe3 nb8", 0, 0, -1},
    {5, "Ke1 ke8 Pe2 Pd3 nb8", 0, 0, 0},
    {6, "Ke1 ke8 ra7 Pa2", 0, 0, 7},
    {6, "Ke1 ke8 ra6 Pa2", 0, 0, 8},
    {7, "Ke1 Ra1 Rb1 ke8 Pa2 pa7", 0, 0, 1},
    {7, "Ke1 Ra1 Rh1 ke8 Pa2 pa7", 0, 0, 0},     // between its rooks
    {8, "Ke1 Ra1 Rh1 ke8 ra8 Pa2 pa7", 0, 0, 0}, // the targets are never filled
    {10, "Ke1 ke8 Nd6 Pa2 pa7", 0, 0, 1},
    {10, "Ke1 ke8 Na3 Pa2 pa7", 0, 0, 0},
    // Trade term: t = 1 - 2 * 1; added when ahead in material, else taken.
    {11, "Ke1 ke8 Pa2", 0, 0, -1},
    {11, "Ke1 ke8 Pa2 pa7", 0, 0, 1},
    {12, "Ke1 ke8 Pa2 pa7", 0, Sq("e1") | Sq("h1"), 1},
    {12, "Ke1 ke8 Pa2 pa7", 0, Sq("e8") | Sq("h8"), -1},
    {12, "Ke1 ke8 Pa2 pa7", 0, 0, 0},
    {13, "Ke1 Bc1 Bf1 Bd3 ke8 bc8 Pa2 pa7", 0, 0, 1}, // three count as two
    {13, "Ke1 Bc1 Bf1 ke8 bc8 Pa2 pa7", 0, 0, 1},
    {13, "Ke1 Bc1 ke8 bc8 Pa2 pa7", 0, 0, 0},
    // Shield f2 g2 h2 (+3); the opposing king on e8 is central twice (+2).
    {15, "Kg1 Qd1 Pf2 Pg2 Ph2 ke8 pa7", 0, 0, 5},
    {15, "Kg1 Qd1 Pa2 ke8 pa7", 0, 0, 2},
    // The shifts wrap: from h2 the square "in front, toward a" is a2.
    {15, "Kh2 Qd1 Pa2 ke8", 0, 0, 2},
    {15, "Kh2 Qd1 Pa3 ke8", 0, 0, 1},
    // The mating terms: bonus, edge, and the corner its bishop reaches.
    {14, "Ka8 Bc1 Nb1 kh1", 0, 0, 6},
    {14, "Ka8 Bd1 Nb1 kh1", 0, 0, 2},
    {14, "Kf2 Bd1 Nb1 kh1", 0, 0, 3}, // own king in the zone
};

} // namespace

TEST_F(EvalTest, EachTermAlone) {
    for (const TermCase& c : kTerms) {
        Only(c.index);
        EXPECT_EQ(Score(c.pieces, c.side, c.castle), c.expected)
            << "P" << c.index << " " << c.pieces << " side " << c.side;
    }
}

TEST_F(EvalTest, TooLittleToMateIsADrawWhateverTheWeights) {
    const char* draws[] = {"Ke1 ke8", "Ke1 Nb1 ke8", "Ke1 Bb1 ke8", "Ke1 Nb1 Nc1 ke8",
                           "Ke1 Ra1 Rh1 ke8"};
    for (const char* pieces : draws)
        EXPECT_EQ(Score(pieces), kDrawScore) << pieces;
    // Bishop and knight can mate: the mating terms, not a draw.
    EXPECT_NE(Score("Ke1 Bc1 Nb1 ke8"), kDrawScore);
    // A bare king on the move side is no draw of its own.
    EXPECT_NE(Score("Ke1 ke8 nb8 bc8"), kDrawScore);
}

TEST_F(EvalTest, PawnScoreIsCachedPerNodeAndPawnBoard) {
    Only(4);
    EXPECT_EQ(Score("Ke1 ke8 Pa2 Pe4 pa7"), 1);
    EXPECT_EQ(engine.RootNode->PawnCacheKey, engine.Board.Pawns);
    // Pawns unchanged: the stored part is used as it stands.
    engine.RootNode->PawnScore = 40;
    EXPECT_EQ(engine.Evaluate(), 40);
    // Starting the node's list invalidates it.
    engine.GenerateMoves(0);
    EXPECT_EQ(engine.RootNode->PawnCacheKey, 1u);
    EXPECT_EQ(engine.Evaluate(), 1);
}

TEST_F(EvalTest, TradeTermSignFollowsWhoIsAhead) {
    Only(11);
    // Same own counts (t = -1); ahead it is added, behind or level taken.
    EXPECT_EQ(Score("Ke1 ke8 Pa2"), -1);
    EXPECT_EQ(Score("Ke1 ke8 Pa2 pa7"), 1);
    EXPECT_EQ(Score("Ke1 ke8 Pa2 pa7 pb7"), 1);
}

// --- Parameter sets ------------------------------------------------------------------

TEST_F(EvalTest, ConstructionLoadsSimple5) {
    EXPECT_EQ(engine.ParameterSetName.ToStd(), "Simple5");
    EXPECT_EQ(engine.GetParameterText().ToStd(),
              "7\t20\t20\t5\t5\t8\t8\t10\t10\t20\t5\t1\t5\t15\t5\t10\t");
}

TEST_F(EvalTest, SelectingASet) {
    struct Case {
        const char* name;
        const char* option;
        const char* soulSwitch;
        const char* expectedName;
        const char* expectedText; // null: the values stay as they were
    };
    const Case cases[] = {
        {"", nullptr, nullptr, "Simple5",
         "7\t20\t20\t5\t5\t8\t8\t10\t10\t20\t5\t1\t5\t15\t5\t10\t"},
        {"gen_26_12_3", nullptr, nullptr, "GEN_26_12_3",
         "33\t80\t20\t5\t88\t8\t32\t10\t10\t20\t5\t1\t5\t10\t5\t10\t"},
        {"", "GEN_28_18_1", "GEN_26_12_2", "GEN_28_18_1",
         "7\t70\t20\t5\t5\t8\t8\t15\t87\t99\t5\t1\t5\t10\t5\t10\t"},
        {"", nullptr, "gen_26_12_2", "GEN_26_12_2",
         "7\t70\t20\t46\t46\t8\t8\t10\t10\t20\t5\t1\t5\t64\t5\t10\t"},
        // Same letters but not the same length: no set.
        {"Simple", nullptr, nullptr, "Simple", nullptr},
        {"Nobody", nullptr, nullptr, "Nobody", nullptr},
    };
    for (const Case& c : cases) {
        clsEngineZeltra fresh(output);
        fresh.LoadParameterSet("Mark=1 2 3");
        if (c.option) fresh.SetOption("soul", c.option);
        if (c.soulSwitch) fresh.Switches.Put("-soul", c.soulSwitch, true);
        fresh.SelectParameterSet(c.name);
        EXPECT_EQ(fresh.ParameterSetName.ToStd(), c.expectedName) << c.name;
        EXPECT_EQ(fresh.GetParameterText().ToStd(),
                  c.expectedText ? c.expectedText
                                 : "1\t2\t3\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t")
            << c.name;
    }
}

TEST_F(EvalTest, LoadingReadsUpTo16DecimalPieces) {
    engine.LoadParameterSet("X=-4 +5 x 7 ");
    EXPECT_EQ(engine.ParameterSetName.ToStd(), "X");
    EXPECT_EQ(engine.GetParameterText().ToStd(),
              "-4\t5\t0\t7\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t");
    engine.LoadParameterSet("NoValues");
    EXPECT_EQ(engine.ParameterSetName.ToStd(), "NoValues");
    EXPECT_EQ(engine.GetParameterText().ToStd(),
              "0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t");
}

TEST_F(EvalTest, CrossingWithItselfKeepsEveryValueNotRedrawn) {
    engine.LoadParameterSet("Wide=200 300 400 500 600 700 800 900 1000 1100 1200 1300 1400 1500 "
                            "1600 1700");
    for (int round = 0; round < 20; ++round) {
        engine.CrossParameters(engine);
        // A redrawn value lies in 0...104, below every value of this set.
        for (int i = 0; i < 16; ++i)
            EXPECT_TRUE(engine.ParameterSet[i] == 200 + 100 * i || engine.ParameterSet[i] < 105);
    }
    EXPECT_EQ(engine.ParameterSetName.ToStd(), "Wide");
}

TEST_F(EvalTest, CrossingTakesTheOtherSetsValues) {
    clsEngineZeltra other(output);
    other.LoadParameterSet("Other=50 50 50 50 50 50 50 50 50 50 50 50 50 50 50 50");
    engine.LoadParameterSet("Mine=10 10 10 10 10 10 10 10 10 10 10 10 10 10 10 10");
    engine.Random.Seed(7, 0);
    engine.CrossParameters(other);
    int taken = 0;
    for (const int value : engine.ParameterSet)
        if (value == 50) ++taken;
    // 60 % of the draws take the other value: over 16 some are expected.
    EXPECT_GT(taken, 0);
    for (const int value : engine.ParameterSet)
        EXPECT_TRUE(value == 10 || value == 50 || value == 30 || value < 105);
}

// --- Book ----------------------------------------------------------------------------

namespace {

class BookTest : public EvalTest {
protected:
    // A book entry for the position after the move; the book kept sorted.
    void AddEntry(const char* move, int won, int lost, int drawn) {
        clsEngineZeltra probe(output);
        ASSERT_TRUE(probe.SetFen(engine.GetFen()));
        ASSERT_TRUE(probe.PlayTextMove(move));
        engine.Book.Add(new clsBookEntry(won, lost, drawn, probe.GetBookKey()));
        engine.Book.Sort(CompareBookSlots);
    }
};

} // namespace

TEST_F(BookTest, BookMovesAreFoundAndSortedByScore) {
    ASSERT_TRUE(engine.SetFen(""));
    AddEntry("e2e4", 5, 5, 0);
    AddEntry("d2d4", 9, 1, 0);
    quilbase::clsPCollection<clsBookEntryExt> entries(1);
    ASSERT_EQ(engine.GetBookMoves(entries, true), 2);
    EXPECT_EQ(entries.Get(0)->MoveText.ToStd(), "Pe2-e4");
    EXPECT_EQ(entries.Get(1)->MoveText.ToStd(), "Pd2-d4");
    EXPECT_EQ(entries.Get(1)->Won, 9);
    // The position is left as it was.
    EXPECT_EQ(engine.GetFen().ToStd(), chesstest::kStartFen);
}

TEST_F(BookTest, WeightsCutEntriesBelowTwoPercent) {
    struct Case {
        int firstGames, secondGames;
        bool secondPlayable;
    };
    // sqrt(2500) = 50 against 1: 1/51 is below 2 %; sqrt(100) = 10 against 1: 1/11 stays.
    const Case cases[] = {{2500, 1, false}, {100, 1, true}};
    for (const Case& c : cases) {
        engine.Book.Clear({.deleteItems = true});
        ASSERT_TRUE(engine.SetFen(""));
        AddEntry("e2e4", c.firstGames, 0, 0);
        AddEntry("g1f3", c.secondGames, 0, 0);
        engine.Random.Seed(1, 2);
        bool sawFirst = false, sawSecond = false;
        for (int i = 0; i < 16; ++i) {
            ASSERT_TRUE(engine.PlayBookMove());
            int score = 0;
            const std::string move = engine.GetBestMove(true, score).ToStd();
            sawFirst |= move == "e2e4";
            sawSecond |= move == "g1f3";
            EXPECT_TRUE(move == "e2e4" || move == "g1f3") << move;
        }
        EXPECT_TRUE(sawFirst);
        EXPECT_EQ(sawSecond, c.secondPlayable) << c.firstGames;
        EXPECT_EQ(engine.GetFen().ToStd(), chesstest::kStartFen);
    }
}

TEST_F(BookTest, AnEmptyBookPlaysNothingAndListsUnknowns) {
    ASSERT_TRUE(engine.SetFen(""));
    EXPECT_FALSE(engine.PlayBookMove());
    EXPECT_EQ(engine.ListBookMoves(), 1);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 21u);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(lines[i].size(), 2 + 16 + 1 + 6 + 4) << lines[i];
        EXPECT_EQ(lines[i].substr(lines[i].size() - 4), " ???") << lines[i];
    }
    EXPECT_EQ(lines[20], " <--- best entry");
}

TEST_F(BookTest, ListingNamesTheBestEntry) {
    ASSERT_TRUE(engine.SetFen(""));
    AddEntry("e2e4", 3, 1, 2); // 666 per mille
    AddEntry("d2d4", 0, 0, 0); // no games: scores 0
    EXPECT_EQ(engine.ListBookMoves(), 1);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_NE(lines[20].find("Pe2-e4 3 2 1 66.60% <--- best entry"), std::string::npos)
        << lines[20];
    bool sawEmpty = false;
    for (const std::string& line : lines)
        sawEmpty |= line.find("Pd2-d4 0 0 0 0.00%") != std::string::npos;
    EXPECT_TRUE(sawEmpty);
}

TEST_F(BookTest, PlayedBookMoveIsPrintedWhenVerbose) {
    ASSERT_TRUE(engine.SetFen(""));
    AddEntry("e2e4", 10, 0, 0);
    engine.Verbose = true;
    ASSERT_TRUE(engine.PlayBookMove());
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "#  book move Pe2-e4");
}
