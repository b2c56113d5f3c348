#include "QuilBase/Clsstring.h"
#include "QuilBase/Clstsafeoutput.h"
#include "chess/engine/Chessengine.h"
#include "tests/chess/engine/Chesstestengine.h"

#include <cstring>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

using namespace qvxChess;
using chesstest::Sq;
using chesstest::TestEngine;
using quilbase::clsString;

namespace {

const char* const kStart = chesstest::kStartFen;
const char* const kCorners = chesstest::kCornersFen;

class NotationTest : public ::testing::Test, protected chesstest::CapturedOutput {
protected:
    NotationTest() : engine(output) {}

    // Sets the position, then plays the coordinate moves, each of which must
    // be legal.
    void Setup(const char* fen, const std::string& moves = "") {
        ASSERT_TRUE(engine.SetFen(fen)) << fen;
        std::istringstream in(moves);
        for (std::string move; in >> move;)
            ASSERT_TRUE(engine.PlayTextMove(move.c_str())) << move;
    }

    TestEngine engine;
};

bool SameBoard(const clsBoard& a, const clsBoard& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

// --- Squares ----------------------------------------------------------------

TEST_F(NotationTest, SquareText) {
    struct Case {
        const char* text;
        std::uint64_t square;
    };
    const Case cases[] = {
        {"e4", std::uint64_t{1} << 27},
        {"h1", 1},
        {"a1", 0x80},
        {"a8", std::uint64_t{1} << 63},
        {"e4xyz", std::uint64_t{1} << 27}, // only the first two characters count
        {"i1", 0},
        {"a9", 0},
        {"a0", 0},
        {"A1", 0}, // files are lower case
        {"e", 0},  // the missing rank reads as NUL
        {"", 0},
        {"-", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine.TextToSquare(c.text), c.square) << c.text;

    EXPECT_EQ(engine.SquareToText(1).ToStd(), "h1");
    EXPECT_EQ(engine.SquareToText(std::uint64_t{1} << 63).ToStd(), "a8");
    for (int n = 0; n < 64; ++n)
        EXPECT_EQ(engine.TextToSquare(engine.SquareToText(SquareMask[n])), SquareMask[n]) << n;
    // No square, or more than one: no name.
    EXPECT_EQ(engine.SquareToText(0).ToStd(), "??");
    EXPECT_EQ(engine.SquareToText(3).ToStd(), "??");

    char out[3] = {'x', 'x', 'x'};
    engine.SquareToChars(Sq("c6"), out);
    EXPECT_EQ(std::string(out, 3), "c6x"); // two characters, no terminator

    EXPECT_EQ(clsEngineInterface::FileIndex(Sq("a5")), 0);
    EXPECT_EQ(clsEngineInterface::FileIndex(Sq("h5")), 7);
    EXPECT_EQ(clsEngineInterface::RankIndex(Sq("c1")), 0);
    EXPECT_EQ(clsEngineInterface::RankIndex(Sq("c8")), 7);
    EXPECT_EQ(clsEngineInterface::FileIndex(0), -1);
    EXPECT_EQ(clsEngineInterface::RankIndex(Sq("c8") | Sq("c1")), -1);
}

// --- FEN ----------------------------------------------------------------------------

TEST_F(NotationTest, EmptyTextGivesTheStartPosition) {
    ASSERT_TRUE(engine.SetFen(""));
    EXPECT_EQ(engine.GetFen().ToStd(), kStart);
    const clsBoard& b = engine.Board;
    EXPECT_EQ(b.SideToMove, 0);
    EXPECT_EQ(b.OwnPieces, 0xFFFFu);
    EXPECT_EQ(b.OppPieces, 0xFFFFull << 48);
    EXPECT_EQ(b.CastleSquares, kWhiteKingSide | kWhiteQueenSide | kBlackKingSide | kBlackQueenSide);
    EXPECT_EQ(b.EnPassant, 0u);
    EXPECT_EQ(b.Material, 0);
    EXPECT_EQ(b.PawnCount[0], 8);
    EXPECT_EQ(b.PieceCount[1], 8);
    EXPECT_EQ(b.Key, ZobristKey(engine.Board));
    EXPECT_EQ(engine.HalfmoveClock, 0);
    EXPECT_EQ(engine.FullmoveNumber, 1);
    EXPECT_EQ(engine.StartFen.ToStd(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
}

TEST_F(NotationTest, BlackToMoveExchangesTheColourBoards) {
    ASSERT_TRUE(engine.SetFen("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -"));
    const clsBoard& b = engine.Board;
    EXPECT_EQ(b.SideToMove, 1);
    EXPECT_TRUE(b.OwnPieces & Sq("e5"));
    EXPECT_TRUE(b.OwnPieces & Sq("e8"));
    EXPECT_TRUE(b.OppPieces & Sq("e4"));
    EXPECT_EQ(b.Occupied, b.OwnPieces | b.OppPieces);
    EXPECT_FALSE(engine.IsWhiteToMove());
    EXPECT_EQ(engine.GetFen().ToStd(), "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -");
}

TEST_F(NotationTest, BishopAndQueenLettersOfOtherLanguages) {
    ASSERT_TRUE(engine.SetFen("rnsmkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNSMKSNR w KQkq -"));
    EXPECT_EQ(engine.GetFen().ToStd(), kStart);
    EXPECT_EQ(engine.Board.Bishops & Sq("c1"), Sq("c1"));
    EXPECT_EQ(engine.Board.Queens & Sq("d8"), Sq("d8"));
}

TEST_F(NotationTest, EpdFieldsCountersAndOperations) {
    ASSERT_TRUE(engine.SetFen(
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 5 20 bm e5; id x1;"));
    EXPECT_EQ(engine.Board.EnPassant, Sq("e3"));
    EXPECT_EQ(engine.HalfmoveClock, 5);
    EXPECT_EQ(engine.FullmoveNumber, 20);
    ASSERT_EQ(engine.EpdOperations.Count(), 2);
    EXPECT_EQ(engine.EpdOperations.ValueOf("bm").ToStd(), "e5");
    EXPECT_EQ(engine.EpdOperations.ValueOf("id").ToStd(), "x1");
    EXPECT_EQ(engine.GetFen().ToStd(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3");

    // Without counters the operations follow the en passant field; a new
    // text clears what the last one set.
    ASSERT_TRUE(engine.SetFen(std::string(kCorners).append(" bm O-O; bm O-O-O").c_str()));
    EXPECT_EQ(engine.HalfmoveClock, 0);
    EXPECT_EQ(engine.FullmoveNumber, 0);
    ASSERT_EQ(engine.EpdOperations.Count(), 2); // a repeated name adds an entry
    EXPECT_EQ(engine.EpdOperations.ValueAt(1).ToStd(), "O-O-O");
    EXPECT_EQ(engine.Board.EnPassant, 0u);

    // A counter too large for an int stops at the largest one.
    ASSERT_TRUE(engine.SetFen(std::string(kCorners).append(" 99999999999 7").c_str()));
    EXPECT_EQ(engine.HalfmoveClock, 2147483647);
    EXPECT_EQ(engine.FullmoveNumber, 7);
}

TEST_F(NotationTest, CastlingLettersNeedTheKingAndTheRook) {
    ASSERT_TRUE(engine.SetFen(kCorners));
    EXPECT_EQ(engine.GetFen().ToStd(), kCorners);
    struct Case {
        std::uint64_t castle;
        const char* field;
    };
    const Case cases[] = {
        {kWhiteKingSide, "K"},
        {Sq("h1"), "-"}, // the rook alone
        {Sq("e1"), "-"}, // the king alone
        {kWhiteKingSide | Sq("a1"), "KQ"},
        {kBlackQueenSide | Sq("h8"), "kq"},
        {kBlackQueenSide, "q"},
        {0, "-"},
    };
    for (const Case& c : cases) {
        engine.Board.CastleSquares = c.castle;
        EXPECT_EQ(engine.GetFen().ToStd(),
                  std::string("r3k2r/8/8/8/8/8/8/R3K2R w ") + c.field + " -")
            << c.field;
    }
    ASSERT_TRUE(engine.SetFen("r3k2r/8/8/8/8/8/8/R3K2R b Kq -"));
    EXPECT_EQ(engine.Board.CastleSquares, kWhiteKingSide | kBlackQueenSide);
}

TEST_F(NotationTest, RefusedTextsKeepThePosition) {
    ASSERT_TRUE(engine.SetFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1 id a;"));
    const clsBoard before = engine.Board;
    const std::string fen = engine.GetFen().ToStd();

    const char* const refused[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1BNR w kq -",       // no White king
        "rnbqkbnr/pppppppp/8/8/8/3k4/PPPPPPPP/RNBQKBNR w KQkq -",   // two Black kings
        "rnbqkbnr/pppppppp/8/8/4P4/8/PPPP1PPP/RNBQKBNR b KQkq -",   // a rank of nine squares
        "rnbqkbnr/pppppppp/8/8/7/8/PPPPPPPP/RNBQKBNR w KQkq -",     // a rank of seven
        "rnbqkbnr/pppppppp/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",       // seven ranks
        "rnbqkbnr/pppppppp/8/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",   // nine ranks
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/ w KQkq -",    // a ninth, empty rank
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq -",     // side "x"
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR white KQkq -", // side not one letter
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",              // no side at all
        "8/8/8/8/8/8/8/8 w - -",                                    // no king at all
        "hello world",
        // Positions no game reaches: the side not to move in check ...
        "4k3/8/8/8/8/8/8/4R1K1 w - -", // by a rook
        "4k3/8/3N4/8/8/8/8/4K3 w - -", // by a knight
        "4k3/8/8/8/8/8/3p4/4K3 b - -", // by a pawn
        "8/8/8/3kK3/8/8/8/8 w - -",    // kings side by side
        "8/8/8/3k4/4K3/8/8/8 b - -",   // kings corner to corner
        // ... or a castling right without its king or rook there.
        "r3k2r/8/8/8/8/8/8/R3K3 w K -",  // no rook on h1
        "r3k2r/8/8/8/8/8/8/R4K1R w Q -", // the king away from e1
        "r3k2q/8/8/8/8/8/8/R3K2R w k -", // a queen, not a rook, on h8
        "R3k2r/8/8/8/8/8/8/4K2R b q -",  // a White rook on a8
    };
    for (const char* text : refused) {
        stream.str("");
        EXPECT_FALSE(engine.SetFen(text)) << text;
        EXPECT_TRUE(SameBoard(engine.Board, before)) << text;
        EXPECT_EQ(engine.GetFen().ToStd(), fen) << text;
        EXPECT_EQ(engine.EpdOperations.Count(), 1) << text;
        EXPECT_EQ(Lines(), std::vector<std::string>{std::string("# invalid FEN: ") + text});
    }
    // Other fields are read as written: an unknown castling letter or en
    // passant text sets nothing.
    EXPECT_TRUE(engine.SetFen("4k3/8/8/8/8/8/8/4K3 w XYZ zz"));
    EXPECT_EQ(engine.GetFen().ToStd(), "4k3/8/8/8/8/8/8/4K3 w - -");
}

// The near misses of the refused positions stand: the side to move may be
// in check, a blocked line gives none, kings two squares apart are fine.
TEST_F(NotationTest, PositionsThatCanStandAreRead) {
    for (const char* text : {
             "4k3/8/8/8/8/8/8/4R1K1 b - -",
             "4k3/4p3/8/8/8/8/8/4R1K1 w - -",
             "8/8/8/2k1K3/8/8/8/8 w - -",
             "r3k2r/8/8/8/8/8/8/R3K2R b KQkq -",
             "r3k3/8/8/8/8/8/8/4K2R w Kq -",
         }) {
        stream.str("");
        EXPECT_TRUE(engine.SetFen(text)) << text;
        EXPECT_EQ(engine.GetFen().ToStd(), text);
        EXPECT_TRUE(Lines().empty()) << text;
    }
    // A move SAN finds is one that can be played.
    ASSERT_TRUE(engine.SetFen("r3k3/8/8/8/8/8/8/4K2R w Kq -"));
    const clsString castle = engine.SanToCoordinate("O-O", true);
    EXPECT_EQ(castle.ToStd(), "e1g1");
    EXPECT_TRUE(engine.PlayTextMove(castle));
}

TEST_F(NotationTest, DiagramOfTheStartPosition) {
    ASSERT_TRUE(engine.SetFen(""));
    EXPECT_EQ(engine.BoardDiagram().ToStd(), "rnbqkbnr\r\npppppppp\r\n--------\r\n--------\r\n"
                                             "--------\r\n--------\r\nPPPPPPPP\r\nRNBQKBNR");
    engine.ShowBoard();
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], "# rnbqkbnr");
    EXPECT_EQ(lines[4], "# --------");
    EXPECT_EQ(lines[7], "# RNBQKBNR");
    EXPECT_EQ(lines[8], std::string("# white [") + kStart + "]");
    EXPECT_EQ(lines[9], "# ");

    Setup(kStart, "g1f3");
    stream.str("");
    engine.OutputMode = 1;
    engine.ShowBoard();
    EXPECT_EQ(Lines()[5], "info string -----N--");
    EXPECT_EQ(Lines()[8],
              "info string black [rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq -]");
}

// --- Move text and SAN --------------------------------------------------------------

TEST_F(NotationTest, MoveText) {
    clsMove move{};
    move.Piece = KindPawn;
    move.Captured = KindRook;
    move.Promotion = KindQueen;
    move.From = Sq("e7");
    move.To = Sq("d8");
    EXPECT_EQ(engine.MoveToText(&move, true).ToStd(), "Pe7xRd8=q");
    EXPECT_EQ(engine.MoveToText(&move, false).ToStd(), "e7d8=q");
    move.Captured = KindNone;
    move.Promotion = KindKnight;
    EXPECT_EQ(engine.MoveToText(&move, true).ToStd(), "Pe7-d8=n");
    move.Promotion = KindKing; // no letter for it
    EXPECT_EQ(engine.MoveToText(&move, false).ToStd(), "e7d8=?");
    EXPECT_EQ(engine.MoveToText(nullptr, true).ToStd(), "------");
}

TEST(ChessSan, Patterns) {
    struct Case {
        const char* san;
        const char* pattern;
    };
    const Case cases[] = {
        {"Nf3", "N?\?-f3"},
        {"exd5", "?e?x?d5"},
        {"Nbd7", "Nb?-d7"},
        {"R1e2", "R?1-e2"},
        {"e4", "P?\?-e4"},
        {"Qxe5+", "Q??x?e5"},
        {"O-O", "Ke?-g?"},
        {"O-O-O", "Ke?-c?"},
        {"O-O+", "Ke?-g?"},
        {" Nxe5# ", "N??x?e5"},
        {"Ng1f3", "Ng1-f3"},
        {"Nbxd7", "Nb?x?d7"},
        {"e8=Q", "P?\?-e8=Q"},
        {"exd8=Q", "Pe?x?d8=Q"},
        {"Oh", ""},
        // Nothing given fits nothing (the steps would make "???-??", which
        // fits every move).
        {"", ""},
        {" +# ", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(clsEngineZeltra::SanToPattern(c.san).ToStd(), c.pattern) << c.san;
}

TEST_F(NotationTest, SanToCoordinate) {
    struct Case {
        const char* fen;
        const char* played;
        const char* san;
        const char* coordinate;
    };
    // Both knights reach f3; the one on g1 is pinned by the rook and comes
    // first in the list.
    const char* const pinned = "k7/8/8/8/3N4/8/8/2r3NK w - -";
    const char* const promotion = "k7/4P3/8/8/8/8/8/4K3 w - -";
    const Case cases[] = {
        {kStart, "e2e4 e7e5", "Bc4", "f1c4"},
        {kStart, "e2e4 e7e5 g1f3 b8c6", "Nxe5+", "f3e5"},
        {kStart, "", "e4", "e2e4"},
        {kStart, "", "Nf6", ""}, // not White's move
        {kStart, "", "", ""},
        {kCorners, "", "O-O", "e1g1"},
        {kCorners, "", "O-O-O", "e1c1"},
        {kCorners, "a1b1", "O-O", "e8g8"},
        {kCorners, "a1b1", "O-O-O", "e8c8"},
        {promotion, "", "e8", "e7e8q"}, // the first promotion in list order
        {promotion, "", "e8=Q", "e7e8q"},
        {promotion, "", "e8=q", "e7e8q"},
        {promotion, "", "e8=N", "e7e8n"},
        // The letter follows the squares once: a bishop is not "e7e8bb".
        {promotion, "", "e8=B", "e7e8b"},
        {pinned, "", "Nf3", "d4f3"},
        {pinned, "", "Ne2", "d4e2"},
    };
    for (const Case& c : cases) {
        Setup(c.fen, c.played);
        EXPECT_EQ(engine.SanToCoordinate(c.san, true).ToStd(), c.coordinate)
            << c.fen << " " << c.played << " " << c.san;
    }
    // The answer plays.
    Setup(pinned);
    EXPECT_TRUE(engine.PlayTextMove(engine.SanToCoordinate("Nf3", true)));
    EXPECT_TRUE(engine.Board.OppPieces & Sq("f3"));
}

TEST_F(NotationTest, SanMatchesTheMovesOfThePositionJustPlayed) {
    // Without generating first the root's list is used as it stands; after a
    // played move it is the new position's, en passant included.
    Setup(kStart, "e2e4 d7d5 e4e5 f7f5");
    EXPECT_EQ(engine.SanToCoordinate("exf6", false).ToStd(), "e5f6");
    Setup(kStart, "e2e4");
    EXPECT_EQ(engine.SanToCoordinate("Nf6", false).ToStd(), "g8f6");
    // A position set from FEN text: its own en passant square.
    Setup("4k3/8/8/3pP3/8/8/8/4K3 w - d6");
    EXPECT_EQ(engine.SanToCoordinate("exd6", false).ToStd(), "e5d6");
}

TEST_F(NotationTest, PlayTextMoveForms) {
    struct Case {
        const char* text;
        bool played;
        const char* on;
        unsigned kind;
    };
    const Case cases[] = {
        {"e7e8q", true, "e8", KindQueen},   {"e7e8=q", true, "e8", KindQueen},
        {"e7e8=N", true, "e8", KindKnight}, {"e7e8r", true, "e8", KindRook},
        {"e7e8", false, "e7", KindPawn}, // no promotion letter
        {"e7e8x", false, "e7", KindPawn},   {"e1d1", true, "d1", KindKing},
        {"e1e3", false, "e1", KindKing},    {"e1", false, "e1", KindKing},
        {"", false, "e1", KindKing},        {"zz99", false, "e1", KindKing},
    };
    for (const Case& c : cases) {
        Setup("k7/4P3/8/8/8/8/8/4K3 w - -");
        const clsBoard before = engine.Board;
        EXPECT_EQ(engine.PlayTextMove(c.text), c.played) << c.text;
        EXPECT_TRUE(*KindBoard(engine.Board, c.kind) & Sq(c.on)) << c.text;
        if (!c.played) {
            EXPECT_TRUE(SameBoard(engine.Board, before)) << c.text;
        }
    }
}

TEST_F(NotationTest, MoveListText) {
    Setup(kStart);
    EXPECT_EQ(engine.MoveListText(false).ToStd(),
              "g1h3 g1f3 b1c3 b1a3 h2h3 g2g3 f2f3 e2e3 d2d3 c2c3 b2b3 a2a3 "
              "h2h4 g2g4 f2f4 e2e4 d2d4 c2c4 b2b4 a2a4 ");
    // Void records are listed too.
    engine.Node(1).MoveList->Flags |= MoveVoid;
    EXPECT_EQ(engine.MoveListText(true).ToStd().substr(0, 14), "Ng1-h3 Ng1-f3 ");
    // Away from the root there is no list.
    engine.CurrentNode = &engine.Node(2);
    EXPECT_EQ(engine.MoveListText(false).ToStd(), "");
    EXPECT_EQ(engine.MatchMovePattern("N?\?-c3").ToStd(), "");
    engine.CurrentNode = engine.RootNode;
    // The matching skips the void move.
    EXPECT_EQ(engine.MatchMovePattern("N?\?-??").ToStd(), "g1f3");
}

TEST_F(NotationTest, PrintedMoveLines) {
    clsMove move{};
    move.Piece = KindPawn;
    move.Captured = KindPawn;
    move.Gain = 105;
    move.From = Sq("e4");
    move.To = Sq("d5");
    engine.PrintMoveLine(&move);
    move.Score = -210;
    move.Flags = MoveVoid | MoveLosing | MoveWinning | MoveRefuted;
    engine.PrintMoveLine(&move);
    engine.PrintMoveLine(nullptr);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"# Pe4xPd5 a(1.00) v(0.00)",
                                                 "# Pe4xPd5 a(1.00) v(-2.00) * ? # \\", "# ???"}));

    Setup("k7/8/8/8/8/8/8/K7 w - -");
    stream.str("");
    engine.GenerateAll();
    engine.DumpMoves(0);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"#  __moves__", "# Ka1-b1 a(0.00) v(0.00)",
                                                 "# Ka1-b2 a(0.00) v(0.00)",
                                                 "# Ka1-a2 a(0.00) v(0.00)", "#  ^^^"}));
}
