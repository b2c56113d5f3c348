/*
 * Checks TGraphicChessBoard by calls, set-up commands and simulated mouse input, comparing
 * position strings, events, beeps and drawn pixels. The position string has the squares at 0 to
 * 63, the side at 64, the en-passant file at 65 and four castling flags at 66 to 69.
 * GraphicBoardTest supplies the host's verdict through legal_, counts finished moves and diverts
 * the beep for as long as a test runs. The history starts empty and gains a position with each
 * executed move, or with ResetGame, which stores one that has no move.
 */
#include "chess/boards/Graphicchessboard.h"

#include "platform/vcl/core/Sysutils.h"
#include "platform/vcl/gui/Forms.h"
#include "tests/chess/boards/Boardinput.h"
#include "tests/chess/boards/Boardpictures.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using chesstest::At;
using chesstest::kStart;
using chesstest::Place;

namespace {

std::string Pos(const TGraphicChessBoard& board) {
    return board.GetPosition().Str();
}

// A graphic board of 50-pixel squares without pictures, counting its events
// and the beeps.
class GraphicBoardTest : public ::testing::Test {
protected:
    GraphicBoardTest() : mouse_(&board_) {
        board_.SetBounds(0, 0, 400, 400);
        // The board names the move through GetLastMove before it asks, as the event itself passes
        // only the verdict.
        board_.OnValidateMove = [this](TObject*, bool& legal) {
            validated_.push_back(board_.GetLastMove().Str());
            legal = legal_;
        };
        board_.AfterMove = [this](TObject*) { ++afterMoves_; };
        // The hook is shared by the whole program, so the one it replaces is kept for the
        // destructor.
        previousBeep_ = SetBeepHook([this] { ++beeps_; });
    }
    // The installed hook captures this fixture. It has to be taken out before the fixture goes, or
    // a later beep would call into a destroyed object.
    ~GraphicBoardTest() override { SetBeepHook(std::move(previousBeep_)); }

    static int X(const char* name) { return (name[0] - 'a') * 50 + 25; }
    static int Y(const char* name) { return ('8' - name[1]) * 50 + 25; }
    void MouseMove(const char* from, const char* to) {
        mouse_.DragAndDrop(X(from), Y(from), X(to), Y(to));
    }

    TGraphicChessBoard board_{nullptr};
    chesstest::BoardMouse mouse_;
    bool legal_ = true;
    std::vector<std::string> validated_;
    int afterMoves_ = 0;
    int beeps_ = 0;
    TBeepHook previousBeep_;
};

} // namespace

TEST_F(GraphicBoardTest, ANewBoardShowsTheStartAndTheReadyCursorWithNoHistory) {
    EXPECT_EQ(Pos(board_), kStart);
    EXPECT_EQ(board_.StartingPosition, kStart);
    // Nothing is stored until a move is made or ResetGame runs, so even the start position is not
    // counted here.
    EXPECT_EQ(board_.HistoryCount(), 0);
    EXPECT_FALSE(board_.Locked());
    EXPECT_EQ(board_.Cursor(), crHandPoint);
    EXPECT_EQ(board_.GetSideToMove(), 'W');
    // The side is read from index 64 of the position. It changes with a move, a new position or
    // ImpostaPezzo, not through this setter.
    board_.SetSideToMove('B');
    EXPECT_EQ(board_.GetSideToMove(), 'W') << "writing the side changes nothing";
    board_.SetAlign(alClient);
    EXPECT_EQ(board_.Align(), alClient);
}

TEST_F(GraphicBoardTest, ALockedBoardIgnoresTheMouse) {
    board_.SetLocked(true);
    EXPECT_EQ(board_.Cursor(), crNo);
    MouseMove("e2", "e4");
    EXPECT_EQ(Pos(board_), kStart);
    EXPECT_EQ(board_.SelectedSquare(), -1);
    EXPECT_TRUE(validated_.empty());
    // Locked, the press is ignored before its square is recorded. On an unlocked board even a
    // press on the wrong piece names its square.
    EXPECT_EQ(board_.GetLastMove(), "");

    board_.SetLocked(false);
    EXPECT_EQ(board_.Cursor(), crHandPoint);
    MouseMove("e2", "e4");
    EXPECT_EQ(board_.Square(At("e4")), 'p');
    // 65 - 1 is index 64, the side to move, which Square reads like a square.
    EXPECT_EQ(board_.Square(65 - 1), 'B');
    EXPECT_EQ(afterMoves_, 1);
    EXPECT_EQ(board_.GetMove(1), "e2e4");
}

TEST_F(GraphicBoardTest, MousePressesPickUpOnlyThePiecesOfTheSideToMove) {
    mouse_.Press(X("e7"), Y("e7"));
    EXPECT_EQ(board_.SelectedSquare(), -1);
    EXPECT_EQ(board_.GetLastMove(), "e7") << "the square pressed is named all the same";
    mouse_.Release(X("e5"), Y("e5"));
    EXPECT_EQ(Pos(board_), kStart);

    mouse_.Press(X("e4"), Y("e4"));
    EXPECT_EQ(board_.SelectedSquare(), -1) << "an empty square";

    // A piece dropped on its own square goes to Move, which refuses it at once.
    MouseMove("g1", "g1");
    EXPECT_EQ(Pos(board_), kStart);
    EXPECT_TRUE(validated_.empty());
    // Still the origin alone, as the press left it: the refusal of an equal target comes before
    // the host is asked and does not empty the text.
    EXPECT_EQ(board_.GetLastMove(), "g1");

    // Released off the board: back on its square, nothing moves.
    mouse_.Press(X("g1"), Y("g1"));
    EXPECT_EQ(board_.Square(At("g1")), '-');
    // x is 430 on a board 400 pixels wide, so the release names no square.
    mouse_.Drag(430, 20);
    mouse_.Release(430, 20);
    EXPECT_EQ(Pos(board_), kStart);
    EXPECT_TRUE(validated_.empty());
}

TEST_F(GraphicBoardTest, APieceWhoseReleaseWasNeverSeenGoesBack) {
    mouse_.Press(X("e2"), Y("e2"));
    EXPECT_EQ(board_.Square(At("e2")), '-');
    mouse_.Hover(X("e4"), Y("e4"));
    EXPECT_EQ(Pos(board_), kStart);
    mouse_.Release(X("e4"), Y("e4"));
    EXPECT_EQ(Pos(board_), kStart);

    mouse_.Press(X("d2"), Y("d2"));
    mouse_.Press(X("g1"), Y("g1")); // a second press, the first release lost
    // The second press first puts the pawn back on d2 and then lifts the knight, so one piece at
    // most is in the hand.
    EXPECT_EQ(board_.Square(At("d2")), 'p');
    EXPECT_EQ(board_.Square(At("g1")), '-');
    mouse_.Release(X("f3"), Y("f3"));
    EXPECT_EQ(board_.Square(At("f3")), 'n');
    // One entry only: the drag from d2 that was cut short never reached the host.
    EXPECT_EQ(validated_, std::vector<std::string>{"g1f3"});
}

TEST_F(GraphicBoardTest, AKingTwoSquaresFromTheEdgeMovesNoRookOffTheBoard) {
    // The king goes two files, which looks like castling. The rook would be sought right of h1, at
    // 63 + 1 = 64, where the side to move is kept. Moving that letter would spoil the position.
    board_.SetPosition(Place({{"f1", 'k'}, {"g1", 'n'}}).c_str());
    ASSERT_TRUE(board_.Move("f1h1"));
    std::string expected = Place({{"h1", 'k'}, {"g1", 'n'}}, 'B');
    // White's two castling flags are cleared all the same, although no rook moved.
    expected[66] = expected[67] = '-';
    EXPECT_EQ(Pos(board_), expected) << "the side field is no rook";
}

TEST_F(GraphicBoardTest, MovesKeepTheEnPassantFileAndTheCastlingFlags) {
    // expected gives the squares and the side after the move. The en-passant mark comes from
    // enPassant, and the castling flags are worked out in the loop.
    struct Case {
        std::string position;
        const char* move;
        std::string expected; // side already swapped; 65 is set below
        char enPassant;
    };
    const Case cases[] = {
        // The rook moves with its king; both flags of the side go.
        {Place({{"e1", 'k'}, {"h1", 'r'}}), "e1g1", Place({{"g1", 'k'}, {"f1", 'r'}}, 'B'), '+'},
        {Place({{"e1", 'k'}, {"a1", 'r'}}), "e1c1", Place({{"c1", 'k'}, {"d1", 'r'}}, 'B'), '+'},
        {Place({{"e8", 'K'}, {"h8", 'R'}}, 'B'), "e8g8", Place({{"g8", 'K'}, {"f8", 'R'}}), '+'},
        // Other king moves keep the flags.
        {Place({{"e1", 'k'}}), "e1e2", Place({{"e2", 'k'}}, 'B'), '+'},
        // A rook leaving its corner loses its own flag; from elsewhere, none.
        {Place({{"h1", 'r'}}), "h1h5", Place({{"h5", 'r'}}, 'B'), '+'},
        {Place({{"a1", 'r'}}), "a1a5", Place({{"a5", 'r'}}, 'B'), '+'},
        {Place({{"b1", 'r'}}), "b1b5", Place({{"b5", 'r'}}, 'B'), '+'},
        {Place({{"a8", 'R'}}, 'B'), "a8a5", Place({{"a5", 'R'}}), '+'},
        // A pawn's double step marks its file.
        {Place({{"e2", 'p'}}), "e2e4", Place({{"e4", 'p'}}, 'B'), 'e'},
        {Place({{"d7", 'P'}}, 'B'), "d7d5", Place({{"d5", 'P'}}), 'd'},
        // En passant takes the pawn passed; a capture shows only the taker.
        {Place({{"e5", 'p'}, {"d5", 'P'}}), "e5d6", Place({{"d6", 'p'}}, 'B'), '+'},
        {Place({{"e5", 'p'}, {"d6", 'N'}}), "e5d6", Place({{"d6", 'p'}}, 'B'), '+'},
        {Place({{"d4", 'P'}, {"e4", 'p'}}, 'B'), "d4e3", Place({{"e3", 'P'}}), '+'},
        // A fifth character becomes the piece, whatever moves.
        {Place({{"e7", 'p'}}), "e7e8q", Place({{"e8", 'q'}}, 'B'), '+'},
        {Place({{"g1", 'n'}}), "g1f3r", Place({{"f3", 'r'}}, 'B'), '+'},
        {Place({{"b2", 'P'}}, 'B'), "b2b1n", Place({{"b1", 'N'}}), '+'},
    };
    // Index 66 goes with the h1 rook, 67 with a1, 68 with h8 and 69 with a8: White's pair first,
    // the king's side before the queen's.
    const int flagOf[] = {66, 67, 68, 69};
    for (const Case& k : cases) {
        board_.SetPosition(k.position.c_str());
        ASSERT_TRUE(board_.Move(k.move)) << k.move;
        std::string expected = k.expected;
        expected[65] = k.enPassant;
        const std::string& before = k.position;
        std::string wantFlags = "++++";
        // Work out which flags the move takes, as the cases say.
        std::string m = k.move;
        bool white = before[64] == 'W';
        char piece = before[At(m.substr(0, 2).c_str())];
        // Setting bit 0x20 makes an ASCII letter lower case, so one comparison serves both
        // colours. The moves are listed because e1e2 is a king move too and must keep its flags.
        if ((piece | 0x20) == 'k' && (m == "e1g1" || m == "e1c1" || m == "e8g8"))
            wantFlags.replace(white ? 0 : 2, 2, "--");
        if ((piece | 0x20) == 'r') {
            int from = At(m.substr(0, 2).c_str());
            // 0 is a8 and 56 is a1; 7 is h8 and 63 is h1. For h1h5 the rook leaves 63 with White
            // to move, so wantFlags[0], index 66, is cleared. For b1b5 neither line applies.
            if (from == 0 || from == 56) wantFlags[white ? 1 : 3] = '-';
            if (from == 7 || from == 63) wantFlags[white ? 0 : 2] = '-';
        }
        for (int f = 0; f < 4; ++f)
            expected[flagOf[f]] = wantFlags[f];
        EXPECT_EQ(Pos(board_), expected) << k.move;
    }
    // One event for each move, also when castling moves two pieces or en passant clears a third
    // square.
    EXPECT_EQ(afterMoves_, static_cast<int>(std::size(cases)));
}

TEST_F(GraphicBoardTest, TheEnPassantFieldGoesBackToPlusAtTheNextMove) {
    ASSERT_TRUE(board_.Move("e2e4"));
    EXPECT_EQ(Pos(board_)[65], 'e');
    ASSERT_TRUE(board_.Move("g8f6"));
    // This board marks the absence of a file with '+', where TChessBoard writes '-'.
    EXPECT_EQ(Pos(board_)[65], '+');
    EXPECT_EQ(board_.HistoryCount(), 2);
    EXPECT_EQ(board_.GetMove(2), "g8f6");
}

TEST_F(GraphicBoardTest, ARefusedOrEmptyMoveChangesNothing) {
    EXPECT_FALSE(board_.Move("e2e2"));
    EXPECT_TRUE(validated_.empty()) << "the same square asks nobody";
    // Too short in the first two, then rank 9 and file z, which are off the board. The host is not
    // asked about them.
    for (const char* bad : {"", "e2", "e2e9", "z2e4"})
        EXPECT_FALSE(board_.Move(bad)) << bad;
    EXPECT_TRUE(validated_.empty());

    legal_ = false;
    EXPECT_FALSE(board_.Move("e2e4"));
    EXPECT_EQ(validated_, std::vector<std::string>{"e2e4"});
    EXPECT_EQ(board_.GetLastMove(), "");
    EXPECT_EQ(Pos(board_), kStart);
    // A refused move must not leave its position in the history, or a later MoveBack would stop at
    // a step that never happened.
    EXPECT_EQ(board_.HistoryCount(), 0);
    EXPECT_EQ(afterMoves_, 0);
}

TEST_F(GraphicBoardTest, AShortPositionStringAnswersFalseAndRaisesWhereItIsRead) {
    // The string ends with the squares, so indexes 64 and up do not exist. Move answers false for
    // it, while reading the side raises.
    board_.SetPosition("RNBQKBNRPPPPPPPP--------------------------------pppppppprnbqkbnr");
    EXPECT_FALSE(board_.Move("e2e4")) << "no field for the en-passant file";
    EXPECT_THROW(board_.GetSideToMove(), ERangeError);
    EXPECT_EQ(afterMoves_, 0);

    board_.SetPosition("RNBQ");
    // Index 10 is a valid square number but lies past the four characters, so it raises. A number
    // outside the squares is handled differently, as the next test shows.
    EXPECT_THROW(board_.Square(10), ERangeError);
    EXPECT_FALSE(board_.SetSquare("Ke1"));
    MouseMove("e2", "e4"); // the mouse finds no square and no side: nothing happens
    EXPECT_EQ(Pos(board_), "RNBQ");
    // The answer is false because 64 squares could not be cleared, yet the four that exist are. A
    // false result does not mean that the position is unchanged.
    EXPECT_FALSE(board_.SetSquare("#"));
    EXPECT_EQ(Pos(board_), "----") << "the squares there were are cleared";
}

TEST_F(GraphicBoardTest, IndexesOutsideTheSquaresUseTheSpareSquare) {
    EXPECT_EQ(board_.Square(70), '\0');
    // There is one spare square for all such indexes: what is written at 100 is read back at -1,
    // and the position stays as it was.
    board_.ImpostaPezzo('x', 100);
    EXPECT_EQ(board_.Square(-1), 'x');
    EXPECT_EQ(Pos(board_), kStart);
    board_.ImpostaPezzo('B', 64);
    EXPECT_EQ(board_.GetSideToMove(), 'B') << "index 64 is the side field";
}

TEST_F(GraphicBoardTest, MovingBackBeepsForAPositionThatHasNoMove) {
    board_.ResetGame();
    // ResetGame stored the start position without a move, which is the case that makes MoveBack
    // beep.
    EXPECT_EQ(board_.HistoryCount(), 1);
    board_.SetPosition(Place({{"e1", 'k'}}).c_str());
    board_.MoveBack(1);
    EXPECT_EQ(beeps_, 1);
    EXPECT_EQ(Pos(board_), kStart);

    // A second board, whose history has no entry from ResetGame. Its beeps would reach the same
    // counter, as the hook is not tied to one board.
    TGraphicChessBoard fresh(nullptr);
    ASSERT_TRUE(fresh.Move("e2e4"));
    fresh.MoveBack(1);
    EXPECT_EQ(fresh.GetPosition(), kStart);
    EXPECT_EQ(beeps_, 1) << "a move came with the position: no beep";

    ASSERT_TRUE(fresh.Move("e2e4"));
    const std::string afterFirst = fresh.GetPosition().Str();
    ASSERT_TRUE(fresh.Move("e7e5"));
    ASSERT_TRUE(fresh.Move("g1f3"));
    // Three moves were made, so taking back two leaves the position after e2e4 and one move in the
    // list.
    fresh.MoveBack(2);
    EXPECT_EQ(fresh.GetPosition(), afterFirst.c_str());
    EXPECT_EQ(fresh.MoveCount(), 1);
    fresh.MoveBack(-1);
    EXPECT_EQ(fresh.GetPosition(), kStart) << "a negative count takes everything back";
    EXPECT_EQ(fresh.HistoryCount(), 0);
    EXPECT_EQ(beeps_, 1);
}

TEST_F(GraphicBoardTest, ResetGameStoresTheStartWithoutAMove) {
    int restarted = 0;
    board_.OnGameRestarted = [&](TObject*) { ++restarted; };
    board_.StartingPosition = Place({{"e1", 'k'}, {"e8", 'K'}}).c_str();
    // A move first, so that there is a history and a move list for ResetGame to replace. It starts
    // from the position on the board, since writing StartingPosition alone does not change that.
    ASSERT_TRUE(board_.Move("e2e4"));
    board_.ResetGame();
    EXPECT_EQ(Pos(board_), Place({{"e1", 'k'}, {"e8", 'K'}}));
    EXPECT_EQ(board_.HistoryCount(), 1);
    EXPECT_EQ(board_.MoveCount(), 0);
    EXPECT_EQ(restarted, 1);
}

TEST_F(GraphicBoardTest, SetUpCommandsPlacePiecesOfTheSetUpColour) {
    // # clears the squares, a letter with a square places a piece, and c switches the set-up
    // colour. Ke1 therefore gives 'k' at 7 * 8 + 4 = 60, and Ke8 after c gives 'K' at 4.
    for (const char* command : {"#", "Ke1", "c", "Ke8"})
        EXPECT_TRUE(board_.SetSquare(command));
    std::string expected = kStart;
    for (int i = 0; i < 64; ++i)
        expected[static_cast<std::size_t>(i)] = '-';
    expected[60] = 'k';
    expected[4] = 'K';
    EXPECT_EQ(Pos(board_), expected) << "the side and the flags stay as they were";
    EXPECT_TRUE(board_.SetupBlack());

    struct Case {
        const char* command;
        bool answer;
        int square;
        char letter;
    };
    // The rows run in order on one board and share the set-up colour. It is Black from the loop
    // above, so Qd8 places 'Q'; the c in the third row switches it, so Nb1 places 'n'. A square of
    // -1 means that no piece is placed.
    const Case cases[] =
        {
            {"Qd8", true, 3, 'Q'},  {"Pa7", true, 8, 'P'},  {"c", true, -1, 0},
            {"Nb1", true, 57, 'n'}, {"Rh1", true, 63, 'r'}, {"Bc1", true, 58, 'b'},
            {"x", true, -1, 0},    // an unknown command does nothing
            {"", false, -1, 0},    // an empty one is refused
            {"K", false, -1, 0},   // a piece without a square
            {"Kz9", false, -1, 0}, // a square off the board
            {"#", true, -1, 0},
        };
    for (const Case& k : cases) {
        // Read afresh for each command, so a row is checked only for its own change against what
        // the rows before it left.
        std::string before = Pos(board_);
        EXPECT_EQ(board_.SetSquare(k.command), k.answer) << k.command;
        if (k.square >= 0) before[static_cast<std::size_t>(k.square)] = k.letter;
        if (std::string(k.command) == "#")
            for (int i = 0; i < 64; ++i)
                before[static_cast<std::size_t>(i)] = '-';
        EXPECT_EQ(Pos(board_), before) << k.command;
    }
    EXPECT_FALSE(board_.SetupBlack()) << "# goes back to White";
}

// --- Pictures for a person to look at --------------------------------------------------------

TEST(GraphicchessboardShots, StartTurnedAndMidDrag) {
    TImageList pictures(nullptr);
    chesstest::MakeBoardPictures(pictures, 48);
    TGraphicChessBoard board(nullptr);
    board.SetPictures(&pictures);
    ASSERT_EQ(board.Width(), 384);
    const QRect all(0, 0, 384, 384);

    QImage start = chesstest::Shot(&board, "graphicchessboard-start");
    chesstest::WhiteHalves white = chesstest::CountWhite(start, all);
    EXPECT_GT(white.bottom, 1000);
    EXPECT_EQ(white.top, 0);

    board.SetBlackAtBottom(true);
    white = chesstest::CountWhite(chesstest::Shot(&board, "graphicchessboard-turned"), all);
    EXPECT_GT(white.top, 1000);
    EXPECT_EQ(white.bottom, 0);

    // Turned, e2 is on the 7th row from the top, 4th column from the right:
    // the pawn goes from there towards e4, held half way.
    chesstest::BoardMouse mouse(&board);
    // A turned board draws column 4 at 7 - 4 = 3 from the left, so x is 168. Rank 2 is row 1 from
    // the top, so the press is at y = 72.
    const int x = (7 - 4) * 48 + 24;
    mouse.Press(x, 1 * 48 + 24);
    mouse.Drag(x, 2 * 48 + 30);
    QImage dragged = chesstest::Shot(&board, "graphicchessboard-drag");
    // The pixel is the centre of e2, where the pawn would show. The cursor is at y = 126, 54
    // pixels further down, so the held picture does not cover it.
    EXPECT_EQ(FromQColor(dragged.pixelColor(x, 1 * 48 + 24)), chesstest::kLightSquare)
        << "e2 is empty while the pawn is held";
    mouse.Drag(x, 3 * 48 + 24);
    mouse.Release(x, 3 * 48 + 24);
    EXPECT_EQ(board.Square(At("e4")), 'p');
    // The move is named by its real squares, although the mouse went down the screen on the turned
    // board.
    EXPECT_EQ(board.GetLastMove(), "e2e4");
}

TEST(GraphicchessboardDrawing, OnlyTheSquaresThatChangedAreDrawnAgain) {
    // New square colours in the list show which squares were drawn since.
    TImageList pictures(nullptr);
    chesstest::MakeBoardPictures(pictures, 20);
    TGraphicChessBoard board(nullptr);
    board.SetPictures(&pictures);
    // The list is filled again after the board has drawn itself. Squares drawn from now on turn
    // red or blue, and the others keep their old colours.
    chesstest::MakeBoardPictures(pictures, 20, clRed, clBlue);
    auto colourOf = [&](const char* square) {
        int i = At(square);
        QImage shown = board.Widget()->grab().toImage();
        return FromQColor(shown.pixelColor(i % 8 * 20 + 1, i / 8 * 20 + 1));
    };

    ASSERT_TRUE(board.Move("e2e4"));
    EXPECT_EQ(colourOf("e2"), clRed);
    EXPECT_EQ(colourOf("e4"), clRed);
    EXPECT_EQ(colourOf("e3"), chesstest::kDarkSquare);

    std::string next = board.GetPosition().Str();
    next[At("a7")] = '-';
    // The new position differs from the current one on a7 alone. The board compares the two and
    // draws just that square, unlike TChessBoard, which draws them all.
    board.SetPosition(next.c_str());
    EXPECT_EQ(colourOf("a7"), clBlue);
    EXPECT_EQ(colourOf("a8"), chesstest::kLightSquare) << "a square that did not change";

    board.MoveBack(1);
    EXPECT_EQ(colourOf("a8"), clRed) << "taking a move back draws every square";
}
