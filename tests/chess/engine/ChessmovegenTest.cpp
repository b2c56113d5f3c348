#include "QuilBase/Clstsafeoutput.h"
#include "chess/engine/Chessengine.h"
#include "tests/chess/engine/Chesstestengine.h"

#include <gtest/gtest.h>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

using namespace qvxChess;
using chesstest::Sq;
using chesstest::TestEngine;
using quilbase::clsString;

namespace {

const char* const kStart = chesstest::kStartFen;

class MovegenTest : public ::testing::Test, protected chesstest::CapturedOutput {
protected:
    MovegenTest() : engine(output) {}

    void Set(const char* fen) { ASSERT_TRUE(engine.SetFen(fen)) << fen; }

    // The current node's list.
    std::vector<clsMove> List() {
        clsSimpleNode& node = *engine.CurrentNode;
        return std::vector<clsMove>(node.MoveList, engine.ListEnd(node));
    }

    // The long forms of the current node's list, separated by blanks.
    std::string Texts() {
        std::string text;
        for (const clsMove& m : List())
            text += (text.empty() ? "" : " ") + engine.MoveToText(&m, true).ToStd();
        return text;
    }

    bool HasCastle() {
        for (const clsMove& m : List())
            if (m.Flags & MoveCastle) return true;
        return false;
    }

    TestEngine engine;
};

} // namespace

TEST_F(MovegenTest, StagesOfTheStartPosition) {
    Set(kStart);
    clsSimpleNode& root = *engine.RootNode;
    struct Want {
        int stage;
        std::uint64_t total;
    };
    const Want want[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 4}, {5, 20}};
    for (const Want& w : want) {
        clsMove* end = engine.ListEnd(root);
        EXPECT_EQ(engine.GenerateMoves(w.stage), w.total) << w.stage;
        EXPECT_EQ(root.Current, end) << "the stage's first move";
        EXPECT_EQ(root.Generated, static_cast<int>(w.total));
        EXPECT_TRUE(engine.ListEnd(root)->Flags & MoveVoid) << "end mark";
    }
    EXPECT_EQ(Texts(), "Ng1-h3 Ng1-f3 Nb1-c3 Nb1-a3 Ph2-h3 Pg2-g3 Pf2-f3 Pe2-e3 Pd2-d3 Pc2-c3 "
                       "Pb2-b3 Pa2-a3 Ph2-h4 Pg2-g4 Pf2-f4 Pe2-e4 Pd2-d4 Pc2-c4 Pb2-b4 Pa2-a4");
    const std::vector<clsMove> list = List();
    for (std::size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ((list[i].Flags & MoveDoublePush) != 0, i >= 12) << i;
    EXPECT_FALSE(root.InCheck);
    EXPECT_EQ(root.OwnKing, Sq("e1"));
    EXPECT_EQ(root.PinMask, Sq("e1"));
    EXPECT_EQ(root.PawnCacheKey, 1u);

    // Stages outside the table append nothing; -1 starts again with all.
    EXPECT_EQ(engine.GenerateMoves(6), 20u);
    EXPECT_EQ(engine.GenerateAll(), 20u);
    EXPECT_EQ(List().size(), 20u);
}

TEST_F(MovegenTest, GenerationStopsAtTheEndOfTheMoveStack) {
    // A list that starts three records before the last one the add routines
    // write keeps to them, and its end mark takes the last record.
    Set(kStart);
    clsSimpleNode& root = *engine.RootNode;
    root.MoveList = engine.MoveLimit - 3;
    EXPECT_EQ(engine.GenerateAll(), 3u);
    EXPECT_EQ(engine.ListEnd(root), engine.MoveLimit);
    EXPECT_TRUE(engine.MoveLimit->Flags & MoveVoid);
    EXPECT_EQ(engine.FilterLegal(), 3);
    // Castling comes last and finds no room either.
    Set("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
    root.MoveList = engine.MoveLimit - 1;
    EXPECT_EQ(engine.GenerateAll(), 1u);
    EXPECT_FALSE(root.MoveList->Flags & MoveCastle);
}

TEST_F(MovegenTest, PromotionsInTheirOrder) {
    Set("7k/1P6/8/8/8/8/8/4K3 w - -");
    engine.GenerateAll();
    std::vector<clsMove> toB8;
    for (const clsMove& m : List())
        if (m.To == Sq("b8")) toB8.push_back(m);
    ASSERT_EQ(toB8.size(), 4u);
    const unsigned kinds[] = {KindQueen, KindKnight, KindBishop, KindRook};
    const int gains[] = {835, 198, 198, 395};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(toB8[i].Promotion, kinds[i]);
        EXPECT_EQ(toB8[i].Gain, gains[i]);
        EXPECT_EQ(toB8[i].From, Sq("b7"));
        EXPECT_EQ(toB8[i].Piece, KindPawn);
    }
}

TEST_F(MovegenTest, EnPassantFromTheDoubleStepBefore) {
    Set("4k3/p7/8/1P6/8/8/8/4K3 b - -");
    ASSERT_TRUE(engine.PlayTextMove("a7a5"));
    const clsMove& root = engine.RootMove();
    EXPECT_EQ(engine.Node(0).Current, &root);
    EXPECT_TRUE(root.Flags & MoveDoublePush);
    EXPECT_EQ(root.From, Sq("a7"));
    EXPECT_EQ(root.To, Sq("a5"));

    EXPECT_EQ(engine.GenerateMoves(0), 1u);
    const clsMove m = List()[0];
    EXPECT_EQ(engine.MoveToText(&m, true).ToStd(), "Pb5xPa6");
    EXPECT_EQ(m.Extra, Sq("a5"));
    EXPECT_TRUE(m.Flags & MoveEnPassant);
    EXPECT_EQ(m.Gain, 105);
}

TEST_F(MovegenTest, EnPassantOnlyAgainstThePawnThatStepped) {
    // The en passant field is read as written; a square no double step can
    // have passed offers no capture (it would take the mover's own pawn or
    // jump onto a piece).
    struct Case {
        const char* fen;
        std::uint64_t moves;
    };
    const Case cases[] = {
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", 7}, // the real one: exd6 e.p.
        {"4k3/8/8/3pP3/8/8/8/4K3 w - -", 6},
        {"4k3/8/3n4/3pP3/8/8/8/4K3 w - d6", 7}, // d6 taken by a knight: exd6 only
        {"4k3/8/8/8/3PP3/8/8/4K3 w - e5", 7},   // own pawns on the square behind
        {"4k3/8/8/8/3PP3/8/8/4K3 w - -", 7},
        {"4k3/8/8/8/8/8/8/4K3 w - h8", 5},
    };
    for (const Case& c : cases) {
        Set(c.fen);
        EXPECT_EQ(engine.Perft(1, false), c.moves) << c.fen;
    }
}

TEST_F(MovegenTest, CastlingThroughAndIntoAttackedSquares) {
    // f1 attacked: not generated.
    Set("4kr2/8/8/8/8/8/8/4K2R w K -");
    engine.GenerateAll();
    EXPECT_FALSE(HasCastle());

    // Only g1 attacked: generated, then removed by the legality test.
    Set("4k1r1/8/8/8/8/8/8/4K2R w K -");
    engine.GenerateAll();
    ASSERT_TRUE(HasCastle());
    const clsMove castle = List().back();
    EXPECT_EQ(castle.Piece, KindKing);
    EXPECT_EQ(castle.To, Sq("g1"));
    EXPECT_EQ(castle.Extra, Sq("h1") | Sq("f1"));
    EXPECT_EQ(castle.Gain, 0);
    const int before = static_cast<int>(List().size());
    EXPECT_EQ(engine.FilterLegal(), before - 1);
    EXPECT_FALSE(HasCastle());

    // a-side: b1 may be attacked, d1 may not; the king's own square in
    // check stops both.
    Set("1r2k3/8/8/8/8/8/8/R3K3 w Q -");
    engine.GenerateAll();
    EXPECT_TRUE(HasCastle());
    Set("3rk3/8/8/8/8/8/8/R3K3 w Q -");
    engine.GenerateAll();
    EXPECT_FALSE(HasCastle());
    Set("4k3/8/8/8/8/8/8/R3K2q w Q -");
    engine.GenerateAll();
    EXPECT_FALSE(HasCastle());

    // A right without its rook gives nothing.
    chesstest::PlaceUnreachable(engine, "ke8 Ke1 Nh1", 0, kWhiteKingSide);
    engine.GenerateAll();
    EXPECT_FALSE(HasCastle());
    // Black castles on rank 8, rook side first.
    Set("r3k2r/8/8/8/8/8/8/4K3 b kq -");
    engine.GenerateAll();
    const std::vector<clsMove> list = List();
    ASSERT_GE(list.size(), 2u);
    EXPECT_EQ(engine.MoveToText(&list[list.size() - 2], false).ToStd(), "e8g8");
    EXPECT_EQ(engine.MoveToText(&list.back(), false).ToStd(), "e8c8");
    EXPECT_EQ(list.back().Extra, Sq("a8") | Sq("d8"));
}

TEST_F(MovegenTest, CheckAndPins) {
    // In check: the king's square alone.
    Set("4k3/8/8/8/8/8/8/r3K2R w K -");
    engine.GenerateMoves(0);
    EXPECT_TRUE(engine.RootNode->InCheck);
    EXPECT_EQ(engine.RootNode->PinMask, Sq("e1"));

    // Not in check: the king's lines that an opposing rook stands on.
    Set("4k3/4r3/8/8/8/8/4N3/4K3 w - -");
    engine.GenerateMoves(0);
    EXPECT_FALSE(engine.RootNode->InCheck);
    EXPECT_EQ(engine.RootNode->PinMask, Sq("e1") | RookRays[SquareIndex(Sq("e1"))]);
    engine.RootNode->Saved = engine.Board;
    engine.GenerateAll();
    EXPECT_EQ(engine.FilterLegal(), 4); // the pinned knight stays; the king's four moves
    for (const clsMove& m : List())
        EXPECT_EQ(m.Piece, KindKing);
    EXPECT_EQ(engine.ListEnd(*engine.RootNode), engine.RootNode->MoveList + 4);
    EXPECT_TRUE(engine.ListEnd(*engine.RootNode)->Flags & MoveVoid);
}

TEST_F(MovegenTest, AttackTest) {
    Set("4k3/8/8/3p4/8/8/8/R3K3 w - -");
    struct Case {
        const char* square;
        bool byOwn;
        bool attacked;
    };
    const Case cases[] = {
        {"e4", false, true},                        // a Black pawn takes downward
        {"c4", false, true},  {"d4", false, false}, // not straight ahead
        {"c6", false, false},                       // nor backward
        {"d7", false, true},                        // the Black king
        {"a8", true, true},                         // the rook up the open file
        {"d1", true, true},   {"h1", true, false},  // the king blocks the rook and stands too far
        {"f2", true, true},                         // the White king
        {"a1", true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine.IsAttacked(Sq(c.square), c.byOwn), c.attacked) << c.square;
    EXPECT_FALSE(engine.IsAttacked(0, false));

    // Rays stop at the first piece, whoever owns it.
    Set("4k3/8/8/b7/1P6/8/8/4K2q w - -");
    EXPECT_FALSE(engine.IsAttacked(Sq("c3"), false)); // behind the pawn
    EXPECT_TRUE(engine.IsAttacked(Sq("b4"), false));
    EXPECT_TRUE(engine.IsAttacked(Sq("f1"), false)); // the queen along the rank
    EXPECT_FALSE(engine.IsAttacked(Sq("d1"), false));
}

// --- Perft ----------------------------------------------------------------------

TEST_F(MovegenTest, PerftDepthZeroCountsNothing) {
    Set(kStart);
    engine.NodeCount = 77;
    EXPECT_EQ(engine.Perft(0, true), 0u);
    EXPECT_EQ(engine.NodeCount, 0u);
    EXPECT_EQ(engine.Pop().ToStd(), "");
}

TEST_F(MovegenTest, PerftOfTheStartPosition) {
    Set(kStart);
    const std::uint64_t published[] = {20, 400, 8902, 197281, 4865609};
    for (int depth = 1; depth <= 5; ++depth) {
        EXPECT_EQ(engine.Perft(depth, false), published[depth - 1]) << depth;
        EXPECT_EQ(engine.NodeCount, published[depth - 1]);
        EXPECT_EQ(engine.MaxDepth, depth);
    }
    // Perft leaves the position as it found it.
    EXPECT_EQ(engine.GetFen().ToStd(), kStart);
    EXPECT_EQ(engine.CurrentNode, engine.RootNode);
}

struct Published {
    const char* name;
    const char* fen;
    std::vector<std::uint64_t> counts; // depth 1, 2, ...

    friend void PrintTo(const Published& p, std::ostream* out) { *out << p.name; }
};

class PublishedPerft : public ::testing::TestWithParam<Published> {};

TEST_P(PublishedPerft, Counts) {
    TestEngine engine;
    ASSERT_TRUE(engine.SetFen(GetParam().fen));
    const std::vector<std::uint64_t>& counts = GetParam().counts;
    for (std::size_t depth = 1; depth <= counts.size(); ++depth)
        EXPECT_EQ(engine.Perft(static_cast<int>(depth), false), counts[depth - 1]) << depth;
}

// Positions rich in castling, en passant, promotions and pins, with the
// counts published for them.
INSTANTIATE_TEST_SUITE_P(
    Chess, PublishedPerft,
    ::testing::Values(
        Published{"Kiwipete",
                  "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
                  {48, 2039, 97862, 4085603}},
        Published{"EndgamePins",
                  "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
                  {14, 191, 2812, 43238, 674624}},
        Published{"Promotions",
                  "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
                  {6, 264, 9467, 422333}},
        Published{"PromotionsMirrored",
                  "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
                  {6, 264, 9467, 422333}},
        Published{"Discovered",
                  "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
                  {44, 1486, 62379, 2103487}},
        Published{"Middlegame",
                  "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
                  {46, 2079, 89890, 3894594}}),
    [](const ::testing::TestParamInfo<Published>& info) { return std::string(info.param.name); });

TEST_F(MovegenTest, LeafCountAgreesWithTheFilteredList) {
    // Perft counts its last ply from the masks; each case here is a motif
    // that count must get right, checked against generating and filtering.
    struct Case {
        const char* what;
        const char* fen;
    };
    const Case cases[] = {
        {"start", kStart},
        {"kiwipete: castling both ways, pins",
         "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -"},
        {"en passant that would open the rank to the king", "8/8/8/KPp4r/8/8/8/7k w - c6 0 1"},
        {"en passant along the diagonal its pawn is pinned on",
         "1b5k/8/8/3pP3/8/6K1/8/8 w - d6 0 1"},
        {"pinned pawn that may only take its pinner", "4k3/8/8/8/8/2b5/3P4/4K3 w - - 0 1"},
        {"pinned pawn pushing along its file", "4r2k/8/8/8/8/8/4P3/4K3 w - - 0 1"},
        {"pinned rook and bishop", "4r2k/8/8/8/7q/4R3/5B2/4K3 w - - 0 1"},
        {"pinned pawn taking its pinner with promotion", "4k2b/6P1/8/4K3/8/8/8/8 w - - 0 1"},
        {"king next to the opposing king's squares", "8/8/8/3k4/8/3K4/8/8 w - - 0 1"},
        {"castling through an attacked square", "4k3/8/8/8/8/8/5r2/R3K2R w KQ - 0 1"},
        {"black promotions", "4k3/8/8/8/8/8/1p5p/R3K3 b - - 0 1"},
    };
    for (const Case& c : cases) {
        Set(c.fen);
        std::uint64_t counted = 99;
        ASSERT_TRUE(engine.CountLeafMoves(counted)) << c.what;
        engine.SetupRoot();
        engine.GenerateAll();
        EXPECT_EQ(counted, static_cast<std::uint64_t>(engine.FilterLegal())) << c.what;
    }

    // In check every move is tested on the list: the count declines.
    Set("4k3/8/8/8/8/8/4r3/4K3 w - - 0 1");
    std::uint64_t counted = 99;
    EXPECT_FALSE(engine.CountLeafMoves(counted));
    EXPECT_EQ(counted, 99u);
    // A king that can be taken makes the position count nothing.
    chesstest::PlaceUnreachable(engine, "ke8 re2 Ke1", 1);
    EXPECT_TRUE(engine.CountLeafMoves(counted));
    EXPECT_EQ(counted, 0u);
}

TEST_F(MovegenTest, PrintingPerftGivesOneLinePerRootMove) {
    for (int depth : {1, 3}) {
        Set("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
        const std::uint64_t total = engine.Perft(depth, true);
        std::vector<std::string> lines;
        for (clsString line; !(line = engine.Pop()).IsEmpty();)
            lines.push_back(line.ToStd());
        ASSERT_EQ(lines.size(), 48u) << depth;
        std::uint64_t sum = 0;
        for (const std::string& line : lines) {
            const std::size_t blank = line.find(' ');
            ASSERT_NE(blank, std::string::npos) << line;
            sum += std::stoull(line.substr(blank + 1));
        }
        EXPECT_EQ(sum, total) << depth;
        EXPECT_EQ(lines[0].substr(0, lines[0].find(' ')), "Pg2xPh3") << depth;
        EXPECT_EQ(stream.str(), "") << "the lines go to the process-wide output";
    }
    // Printing stays off when it is not asked for.
    engine.Perft(2, false);
    EXPECT_EQ(engine.Pop().ToStd(), "");
}

TEST_F(MovegenTest, PerftOfImpossiblePositions) {
    // The side to move can take the king: nothing is counted.
    chesstest::PlaceUnreachable(engine, "ke8 re2 Ke1", 1);
    EXPECT_EQ(engine.Perft(1, false), 0u);
    EXPECT_EQ(engine.Perft(3, false), 0u);
    // Stalemate and mate have no leaves; a depth beyond the stacks is held
    // to the deepest they allow.
    Set("7k/5Q2/6K1/8/8/8/8/8 b - -");
    EXPECT_EQ(engine.Perft(1000, false), 0u);
    EXPECT_EQ(engine.MaxDepth, clsEngineZeltra::kMaxSearchDepth);
}
