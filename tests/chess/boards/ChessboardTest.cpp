/*
 * Drives TChessBoard through direct calls and simulated mouse input, then compares position
 * strings, reported events and pixels with expected ones. A position is one string: indexes 0 to
 * 63 are the squares from a8 to h1, lower case for White and upper case for Black, index 64 is the
 * side to move and index 65 the en-passant file. BoardTest joins the board's events to its own
 * lists, so a test can read back what was reported, and legal_ is the host's answer about a move.
 * DrawnBoardTest adds pictures and reads colours from a grab of the widget.
 */
#include "chess/boards/Chessboard.h"

#include "chess/boards/Graphicchessboard.h"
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
using quilbase::clsString;

namespace {

// Gives a plain std::string, so a test can copy the position, change single characters and compare
// the whole text, including the fields after the squares.
std::string Pos(const TChessBoard& board) {
    return board.GetPosition().Str();
}

// A board of 50-pixel squares without pictures, recording its events.
class BoardTest : public ::testing::Test {
protected:
    // mouse_ takes the address of board_, which is built first because it is declared first. Keep
    // that order of the members.
    BoardTest() : mouse_(&board_) {
        // 400 / 8 gives the 50-pixel squares that X and Y count on. A test that changes the size
        // has to set it back before it uses MouseMove.
        board_.SetBounds(0, 0, 400, 400);
        // The event carries no move text, so the handler reads it from the board. This relies on
        // the board setting its last move before it asks for the verdict.
        board_.OnValidateMove = [this](TObject*, bool& legal) {
            validated_.push_back(board_.GetLastMove().Str());
            legal = legal_;
        };
        board_.OnAfterMove = [this](TObject*, const AnsiString& m) { after_.push_back(m.Str()); };
        board_.OnAfterUserMove = [this](TObject*, const AnsiString& m) {
            afterUser_.push_back(m.Str());
        };
    }

    // The centre of a square on the board as it is drawn (White at the bottom).
    static int X(const char* name) { return (name[0] - 'a') * 50 + 25; }
    // Rank 8 is the top row, so the rank is subtracted from '8': e2 gives ('8' - '2') * 50 + 25 =
    // 325 here and 4 * 50 + 25 = 225 in X.
    static int Y(const char* name) { return ('8' - name[1]) * 50 + 25; }
    void MouseMove(const char* from, const char* to) {
        mouse_.DragAndDrop(X(from), Y(from), X(to), Y(to));
    }

    TChessBoard board_{nullptr};
    chesstest::BoardMouse mouse_;
    bool legal_ = true;
    std::vector<std::string> validated_, after_, afterUser_;
};

} // namespace

// --- Geometry ------------------------------------------------------------------------

TEST(ChessboardGeometry, ColumnsRowsAndCornersFollowTheSizeInBothOrientations) {
    // 100 x 90 does not divide by 8: the divisions truncate.
    struct Case {
        // Each row holds two separate checks: v is a pixel given to both Colonna and Riga, c a
        // square number given to both CoordinataX and CoordinataY.
        bool turned;
        int v, colonna, riga;
        int c, coordX, coordY;
    };
    // Pixel 12 tells the axes apart: 12 * 8 / 100 is 0 across, but 12 * 8 / 90 is 1 down. The way
    // back truncates too, so column 3 starts at 3 * 100 / 8 = 37. On a turned board the left edge
    // is the width less a truncated part: column 0 starts at 100 - 100 / 8 = 88, not at 87.
    const Case cases[] =
        {
            {false, 0, 0, 0, 0, 0, 0},    {false, 12, 0, 1, 1, 12, 11},
            {false, 13, 1, 1, 3, 37, 33}, {false, 89, 7, 7, 7, 87, 78},
            {false, 99, 7, 8, 4, 50, 45}, // y 99 lies below a 90-pixel board: row 8
            {true, 0, 7, 7, 0, 88, 79},   {true, 12, 7, 6, 1, 75, 68},
            {true, 13, 6, 6, 3, 50, 45},  {true, 89, 0, 0, 7, 0, 0},
        };
    TChessBoard board(nullptr);
    board.SetBounds(0, 0, 100, 90);
    for (const Case& k : cases) {
        board.SetBlackAtBottom(k.turned);
        EXPECT_EQ(board.Colonna(k.v), k.colonna) << k.turned << " x " << k.v;
        EXPECT_EQ(board.Riga(k.v), k.riga) << k.turned << " y " << k.v;
        EXPECT_EQ(board.CoordinataX(k.c), k.coordX) << k.turned << " column " << k.c;
        EXPECT_EQ(board.CoordinataY(k.c), k.coordY) << k.turned << " row " << k.c;
    }
}

TEST(ChessboardGeometry, SquaresTheirNamesAndIndexesAgreeOnBothControls) {
    struct Case {
        int column, row, index;
        const char* name;
    };
    // The index is row * 8 + column with row 0 at the top, so e2 is 6 * 8 + 4 = 52.
    const Case cases[] = {
        {0, 0, 0, "a8"}, {7, 0, 7, "h8"}, {4, 6, 52, "e2"}, {0, 7, 56, "a1"}, {7, 7, 63, "h1"}};
    TChessBoard board(nullptr);
    TGraphicChessBoard graphic(nullptr);
    for (const Case& k : cases) {
        EXPECT_EQ(board.Casa(k.column, k.row), k.index);
        EXPECT_EQ(board.ColonnaCasa(k.index), k.column);
        EXPECT_EQ(board.RigaCasa(k.index), k.row);
        EXPECT_EQ(board.Coordinate(k.index).ToStd(), k.name);
        EXPECT_EQ(board.IndiceCasa(k.name), k.index);
        EXPECT_EQ(graphic.Coordinate(k.index), k.name);
        EXPECT_EQ(graphic.IndiceCasa(k.name), k.index);
    }
    EXPECT_EQ(board.IndiceCasa("e2e4"), 52) << "only the first two characters count";
    // In C++ -3 % 8 is -3, so a negative index is not wrapped into the range 0 to 7.
    EXPECT_EQ(board.ColonnaCasa(-3), -3) << "the remainder keeps the sign";
}

// --- State of a new board --------------------------------------------------------------

TEST_F(BoardTest, ANewBoardHoldsTheStartPositionAndNothingToTakeBack) {
    EXPECT_EQ(Pos(board_), kStart);
    EXPECT_EQ(board_.GetStartingPosition(), kStart);
    EXPECT_EQ(board_.GetSideToMove(), 'W');
    // The start position is itself the first history entry, so the count is 1 before a move is
    // made. MoveBack keeps that entry, which is why the call below changes nothing.
    EXPECT_EQ(board_.HistoryCount(), 1);
    EXPECT_EQ(board_.EngineInitials(), "kqrbnpKQRBNP");
    EXPECT_EQ(board_.CursorLocked(), crNo);
    EXPECT_EQ(board_.CursorReady(), crHandPoint);
    board_.MoveBack(1);
    EXPECT_EQ(Pos(board_), kStart);
    EXPECT_EQ(board_.HistoryCount(), 1);
    // Moves are numbered from 1. Number 0 and a number past the end of the list both give an empty
    // text instead of an error.
    EXPECT_EQ(board_.GetMove(0), "");
    EXPECT_EQ(board_.GetMove(1), "");
}

TEST_F(BoardTest, OnlyWAndBBecomeTheSideToMove) {
    board_.SetSideToMove('x');
    EXPECT_EQ(board_.GetSideToMove(), 'W');
    board_.SetSideToMove('B');
    EXPECT_EQ(board_.GetSideToMove(), 'B');
    board_.SwapSideToMove();
    EXPECT_EQ(board_.GetSideToMove(), 'W');
}

// --- Moves with the mouse --------------------------------------------------------------

TEST_F(BoardTest, DraggingAPawnTwoSquaresMovesItAndMarksItsFile) {
    MouseMove("e2", "e4");
    std::string expected = kStart;
    expected[At("e2")] = '-';
    expected[At("e4")] = 'p';
    // The move passes the turn to Black, and the pawn's double step writes its file letter at
    // index 65.
    expected[64] = 'B';
    expected[65] = 'e';
    EXPECT_EQ(Pos(board_), expected);
    EXPECT_EQ(validated_, std::vector<std::string>{"e2e4"});
    EXPECT_EQ(after_, std::vector<std::string>{"e2e4"});
    EXPECT_EQ(afterUser_, std::vector<std::string>{"e2e4"});
    EXPECT_EQ(board_.GetMove(1), "e2e4");
    // Two positions after one move: the start and the one the move led to.
    EXPECT_EQ(board_.HistoryCount(), 2);

    MouseMove("g8", "f6");
    EXPECT_EQ(board_.Pezzo(At("f6")), 'N');
    EXPECT_EQ(board_.Pezzo(65), '-') << "the next move clears the file";
    EXPECT_EQ(board_.GetSideToMove(), 'W');
}

TEST_F(BoardTest, DroppingAPieceOnItsOwnSquareExecutesNothing) {
    MouseMove("e2", "e2");
    EXPECT_EQ(Pos(board_), kStart);
    EXPECT_TRUE(validated_.empty());
    // The press recorded the origin and the release added no target, so the text stays two
    // characters long.
    EXPECT_EQ(board_.GetLastMove(), "e2");
    EXPECT_EQ(board_.HistoryCount(), 1);
}

TEST_F(BoardTest, APressOnAPieceOfTheOtherSideSelectsNothing) {
    mouse_.Press(X("e7"), Y("e7"));
    EXPECT_EQ(board_.SelectedSquare(), -1);
    EXPECT_EQ(Pos(board_), kStart) << "the pawn stays on its square";
    mouse_.Drag(X("e5"), Y("e5"));
    mouse_.Release(X("e5"), Y("e5"));
    EXPECT_EQ(Pos(board_), kStart);
    EXPECT_TRUE(validated_.empty());
    // The press on e7 did not record its square, because White is to move and no piece was picked
    // up.
    EXPECT_EQ(board_.GetLastMove(), "");
}

TEST_F(BoardTest, AReleaseOffTheBoardPutsThePieceBack) {
    // One point past each edge of the 400-pixel board: right, left, top and bottom. Each round
    // needs the pawn back on a2, as the next one picks it up again.
    for (auto [x, y] : {std::pair{450, 325}, {-5, 325}, {25, -3}, {25, 420}}) {
        mouse_.Press(X("a2"), Y("a2"));
        // A held piece is taken out of the position itself, not just hidden on the screen, so the
        // end of a drag has to place it or put it back.
        EXPECT_EQ(board_.Pezzo(At("a2")), '-') << "picked up";
        mouse_.Drag(x, y);
        mouse_.Release(x, y);
        EXPECT_EQ(Pos(board_), kStart) << x << "," << y;
    }
    EXPECT_TRUE(validated_.empty());
}

TEST_F(BoardTest, APieceWhoseReleaseWasNeverSeenGoesBack) {
    // The button came up where the board did not hear it: the next move
    // without the button puts the pawn back, and a late release does nothing.
    mouse_.Press(X("e2"), Y("e2"));
    mouse_.Drag(X("e3"), Y("e3"));
    EXPECT_EQ(board_.Pezzo(At("e2")), '-');
    mouse_.Hover(X("e4"), Y("e4"));
    EXPECT_EQ(Pos(board_), kStart);
    mouse_.Release(X("e4"), Y("e4"));
    EXPECT_EQ(Pos(board_), kStart);
    EXPECT_TRUE(validated_.empty());

    // After a move, a second release must not bring the pawn back to e2.
    MouseMove("e2", "e4");
    const std::string moved = Pos(board_);
    mouse_.Release(X("e4"), Y("e4"));
    EXPECT_EQ(Pos(board_), moved);
    // Still one entry: the late release did not ask the host a second time.
    EXPECT_EQ(validated_.size(), 1u);
}

TEST_F(BoardTest, HoveringShowsWhetherAPieceMayBePickedUp) {
    struct Case {
        const char* square;
        TCursor cursor;
    };
    // White is to move, so e2 and b1 offer a piece. The empty e4 and the Black pawn on e7 both
    // give the refusing cursor.
    const Case cases[] = {{"e4", crNo}, {"e2", crHandPoint}, {"e7", crNo}, {"b1", crHandPoint}};
    for (const Case& k : cases) {
        mouse_.Hover(X(k.square), Y(k.square));
        EXPECT_EQ(board_.Cursor(), k.cursor) << k.square;
        EXPECT_EQ(board_.SelectedSquare(), -1) << "the hover leaves nothing selected";
    }
    board_.SetSideToMove('B');
    mouse_.Hover(X("e7"), Y("e7"));
    EXPECT_EQ(board_.Cursor(), crHandPoint);
}

// --- Executing moves -------------------------------------------------------------------

TEST_F(BoardTest, CastlingMovesTheRookToo) {
    struct Case {
        std::string position;
        const char* move;
        std::string expected;
    };
    // The king's two-square step decides which rook goes along: e1g1 brings h1 to f1, e1c1 brings
    // a1 to d1, and e8c8 brings a8 to d8. The extra rook in the first and last case has to stay
    // where it is.
    const Case cases[] = {
        {Place({{"e1", 'k'}, {"h1", 'r'}, {"a1", 'r'}}), "e1g1",
         Place({{"g1", 'k'}, {"f1", 'r'}, {"a1", 'r'}}, 'B')},
        {Place({{"e1", 'k'}, {"a1", 'r'}}), "e1c1", Place({{"c1", 'k'}, {"d1", 'r'}}, 'B')},
        {Place({{"e8", 'K'}, {"a8", 'R'}, {"h8", 'R'}}, 'B'), "e8c8",
         Place({{"c8", 'K'}, {"d8", 'R'}, {"h8", 'R'}})},
    };
    for (const Case& k : cases) {
        board_.SetPosition(k.position.c_str());
        ASSERT_TRUE(board_.ExecMove(k.move));
        std::string expected = k.expected;
        // These moves leave '-' at index 65 on this board. The fields after it are expected just
        // as Place wrote them, although the king has castled.
        expected[65] = '-';
        EXPECT_EQ(Pos(board_), expected) << k.move;
    }
}

TEST_F(BoardTest, APawnMovingAcrossOntoAnEmptySquareTakesThePawnBesideIt) {
    // The pawn changes file and d6 is empty, so the capture is en passant and d5 is cleared. The
    // pawn on c5 shows that only the one on the target's file goes. The test does not mark file d
    // in the position first.
    board_.SetPosition(Place({{"e5", 'p'}, {"d5", 'P'}, {"c5", 'P'}}).c_str());
    ASSERT_TRUE(board_.ExecMove("e5d6"));
    std::string expected = Place({{"d6", 'p'}, {"c5", 'P'}}, 'B');
    expected[65] = '-';
    EXPECT_EQ(Pos(board_), expected);
}

TEST_F(BoardTest, APromotionAsksForThePieceUnlessTheMoveNamesIt) {
    struct Case {
        const char* answer; // null: the dialog is cancelled
        char white, black;
    };
    // Italian and English names are accepted, in upper or lower case, and so is a single letter.
    // The answer picks the kind of piece; its case on the board comes from the side that promotes.
    const Case cases[] = {
        {"Donna", 'q', 'Q'},   {"torre", 'r', 'R'},  {"T", 'r', 'R'},
        {"Alfiere", 'b', 'B'}, {"bishop", 'b', 'B'}, {"Cavallo", 'n', 'N'},
        {"Nut", 'n', 'N'},     {"", 'q', 'Q'}, // an empty answer gives a queen
        {"xyz", 'q', 'Q'},                     // so does an answer that names nothing
        {nullptr, 'q', 'Q'},                   // a cancelled box answers its default, Q
    };
    for (const Case& k : cases) {
        std::vector<TModalRequest> asked;
        // Answers the input box in place of a person and records each request. It refers to asked,
        // which is declared first and so outlives it.
        TModalHookScope responder([&](TModalRequest& r) {
            asked.push_back(r);
            // r.Value is left alone here, so the box falls back on its default.
            if (!k.answer) return IDCANCEL;
            r.Value = k.answer;
            return IDOK;
        });
        // Both pawns stand one step from promotion, so one position serves White's e7e8 and then
        // Black's d2d1. Each must open exactly one box.
        board_.SetPosition(Place({{"e7", 'p'}, {"d2", 'P'}}).c_str());
        ASSERT_TRUE(board_.ExecMove("e7e8"));
        EXPECT_EQ(board_.Pezzo(At("e8")), k.white) << (k.answer ? k.answer : "cancel");
        ASSERT_TRUE(board_.ExecMove("d2d1"));
        EXPECT_EQ(board_.Pezzo(At("d1")), k.black) << (k.answer ? k.answer : "cancel");
        ASSERT_EQ(asked.size(), 2u);
        EXPECT_EQ(asked[0].Kind, mkInputBox);
        EXPECT_EQ(asked[0].Caption, "Promote to:");
        EXPECT_EQ(asked[0].Text, "Queen/Rook/Bishop/Nut");
    }

    int asked = 0;
    // A box, if one opened, would be cancelled and give a queen. The knight below can therefore
    // come only from the fifth character of the move.
    TModalHookScope responder([&](TModalRequest&) {
        ++asked;
        return IDCANCEL;
    });
    board_.SetPosition(Place({{"e7", 'p'}}).c_str());
    ASSERT_TRUE(board_.ExecMove("e7e8n"));
    EXPECT_EQ(board_.Pezzo(At("e8")), 'n');
    EXPECT_EQ(asked, 0);
}

TEST_F(BoardTest, ARefusedMoveChangesNothingAndEmptiesLastMove) {
    // One accepted move first, so the counts are no longer those of a new board. The refusals
    // below must leave them at two positions and one move.
    MouseMove("e2", "e4");
    legal_ = false;
    const std::string before = Pos(board_);
    EXPECT_FALSE(board_.ExecMove("e7e5"));
    EXPECT_EQ(validated_.back(), "e7e5") << "the host sees the move it refuses";
    // The text was e7e5 while the host was asked and is emptied after the refusal, so a host that
    // needs the move must read it during the event.
    EXPECT_EQ(board_.GetLastMove(), "");
    EXPECT_EQ(Pos(board_), before);
    EXPECT_EQ(board_.HistoryCount(), 2);
    EXPECT_EQ(board_.MoveCount(), 1);
    EXPECT_EQ(after_.size(), 1u);

    // The drag has already lifted the pawn from e7 when the host refuses, so here the board must
    // also put it back.
    MouseMove("e7", "e5");
    EXPECT_EQ(Pos(board_), before) << "a refused drag leaves the board as it was";
    EXPECT_EQ(afterUser_.size(), 1u);
}

TEST_F(BoardTest, AMoveTextThatNamesNoTwoSquaresIsRefusedBeforeTheHostIsAsked) {
    // Too short in the first three, rank 9 and file i off the board in the next two, and
    // upper-case files in the last, which are not taken as squares.
    for (const char* bad : {"", "e2", "e2e", "e2e9", "i2e4", "E2E4"}) {
        EXPECT_FALSE(board_.ExecMove(bad)) << bad;
        EXPECT_EQ(board_.GetLastMove(), "") << bad;
    }
    EXPECT_TRUE(validated_.empty());
    EXPECT_EQ(Pos(board_), kStart);
    EXPECT_EQ(board_.HistoryCount(), 1);
}

TEST_F(BoardTest, AnyLetterMovesAndMayLandOnItsOwnSide) {
    // b1 holds White's own knight, which the rook replaces. The board applies no rules of chess
    // here; whether a move is legal is left to OnValidateMove.
    ASSERT_TRUE(board_.ExecMove("a1b1"));
    EXPECT_EQ(board_.Pezzo(At("b1")), 'r');
    EXPECT_EQ(board_.Pezzo(At("a1")), '-');
}

// --- History -----------------------------------------------------------------------------

TEST_F(BoardTest, MovingBackShowsAnEarlierPositionAndNeverTheFirstOneAway) {
    MouseMove("e2", "e4");
    const std::string afterFirst = Pos(board_);
    MouseMove("e7", "e5");
    EXPECT_EQ(board_.GetMove(2), "e7e5");
    EXPECT_EQ(board_.GetMove(3), "");

    board_.MoveBack(0);
    EXPECT_EQ(board_.HistoryCount(), 3) << "a count of 0 takes nothing back";
    // The history is start, e2e4, e7e5. Dropping the last entry shows the position after e2e4
    // again, with Black to move.
    board_.MoveBack(1);
    EXPECT_EQ(Pos(board_), afterFirst);
    EXPECT_EQ(board_.GetSideToMove(), 'B');
    EXPECT_EQ(board_.MoveCount(), 2) << "the move list stays";
    EXPECT_EQ(board_.GetLastMove(), "e7e5");

    // Black is to move after the step back, so the drag from d7 is accepted and adds a position to
    // the shortened history.
    MouseMove("d7", "d5");
    // Ten is more than there are moves to undo. The count is cut so that the first position
    // remains.
    board_.MoveBack(10);
    EXPECT_EQ(Pos(board_), kStart);
    EXPECT_EQ(board_.HistoryCount(), 1);
    board_.MoveBack(10);
    EXPECT_EQ(Pos(board_), kStart);
}

TEST_F(BoardTest, ResetGameGoesBackToTheStartingPosition) {
    int restarted = 0;
    board_.OnGameRestarted = [&](TObject*) { ++restarted; };
    MouseMove("e2", "e4");
    const std::string custom = Place({{"e1", 'k'}, {"e8", 'K'}});
    board_.SetStartingPosition(custom.c_str());
    EXPECT_NE(Pos(board_), custom) << "a starting position is only stored";
    // ResetGame is what puts the stored position on the board. It also leaves that position as the
    // single history entry and empties the move list.
    board_.ResetGame();
    EXPECT_EQ(Pos(board_), custom);
    EXPECT_EQ(board_.HistoryCount(), 1);
    EXPECT_EQ(board_.MoveCount(), 0);
    EXPECT_EQ(restarted, 1);
}

// --- FEN -----------------------------------------------------------------------------------

TEST_F(BoardTest, AFenRecordGivesItsPlacementAndSideToMove) {
    // FEN writes White in upper case, the reverse of the board's own letters, so P on e4 becomes
    // 'p'. The e3 field is not carried over: index 65 is expected as in kStart, whereas the same
    // move by mouse marks file e.
    ASSERT_TRUE(
        board_.SetPositionFromFEN("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"));
    std::string expected = kStart;
    expected[At("e2")] = '-';
    expected[At("e4")] = 'p';
    expected[64] = 'B';
    EXPECT_EQ(Pos(board_), expected);

    // The first rank names four squares only. The slash moves on to index 8, and seven blanks more
    // give 15, which is h7. Counting straight on would give 4 + 7 = 11, which is d7.
    ASSERT_TRUE(board_.SetPositionFromFEN("4/7K/8/8/8/8/8/k7"));
    EXPECT_EQ(Pos(board_), Place({{"h7", 'k'}, {"a1", 'K'}}))
        << "a short rank goes on at the next one; without a blank White moves";

    const std::string before = Pos(board_);
    // Both records put their last king at index 64, one past h1: the first by a ninth rank, the
    // second by a ninth square in the last rank. They are refused as a whole.
    EXPECT_FALSE(board_.SetPositionFromFEN("8/8/8/8/8/8/8/8/k"));
    EXPECT_FALSE(board_.SetPositionFromFEN("8/8/8/8/8/8/8/7kk"));
    EXPECT_EQ(Pos(board_), before) << "a piece beyond the 64th square changes nothing";
}

// --- Drawing ---------------------------------------------------------------------------------

namespace {

// pictures_ belongs to the derived class, so it is destroyed before board_. The board therefore
// has to let go of a list that disappears, as a test below checks.
class DrawnBoardTest : public BoardTest {
protected:
    DrawnBoardTest() {
        chesstest::MakeBoardPictures(pictures_, 40);
        board_.SetPictures(&pictures_);
    }
    QImage Shown() { return board_.Widget()->grab().toImage(); }
    TImageList pictures_{nullptr};
};

} // namespace

TEST_F(DrawnBoardTest, PicturesSizeTheBoardAndADragRestoresWhatItPassedOver) {
    EXPECT_EQ(board_.Width(), 320);
    EXPECT_EQ(board_.Height(), 320);
    const QImage start = Shown();
    // Two pixels in from the corner of the square, where the piece picture leaves the square's
    // colour visible: a8 holds a rook here.
    EXPECT_EQ(FromQColor(start.pixelColor(2, 2)), chesstest::kLightSquare) << "a8 is light";
    EXPECT_EQ(FromQColor(start.pixelColor(42, 2)), chesstest::kDarkSquare);

    // A refused drag over several squares leaves every pixel as it was.
    legal_ = false;
    // With 40-pixel squares (100, 260) is column 2, row 6, which is c2. The release at (260, 100)
    // is column 6, row 2, which is g6.
    mouse_.Press(100, 260);
    for (int x = 100; x <= 260; x += 30)
        mouse_.Drag(x, 260 - (x - 100));
    // Proves that the held piece was really drawn; without this the comparison after the release
    // could pass with nothing painted at all.
    EXPECT_NE(Shown(), start);
    mouse_.Release(260, 100);
    EXPECT_EQ(validated_, std::vector<std::string>{"c2g6"});
    EXPECT_EQ(Shown(), start);
}

TEST_F(DrawnBoardTest, AMoveDrawsItsSquaresAndANewPositionDrawsThemAll) {
    // New square colours in the list show which squares were drawn since.
    chesstest::MakeBoardPictures(pictures_, 40, clRed, clBlue);
    auto colourOf = [&](const char* square) {
        int i = At(square);
        return FromQColor(Shown().pixelColor(i % 8 * 40 + 1, i / 8 * 40 + 1));
    };
    ASSERT_TRUE(board_.ExecMove("e2e4"));
    EXPECT_EQ(colourOf("e2"), clRed);
    EXPECT_EQ(colourOf("e4"), clRed);
    EXPECT_EQ(colourOf("e3"), chesstest::kDarkSquare);
    // The same position is set again, yet e3 and a8 take the new colours: this board draws all
    // squares on SetPosition without comparing.
    board_.SetPosition(Pos(board_).c_str());
    EXPECT_EQ(colourOf("e3"), clBlue);
    EXPECT_EQ(colourOf("a8"), clRed);
}

TEST_F(DrawnBoardTest, WithoutPicturesOnlyTheBackColourShowsAndMovesStillWork) {
    board_.SetPictures(nullptr);
    // The pictures had shrunk the board to 320 pixels. MouseMove needs the 50-pixel squares back.
    board_.SetBounds(0, 0, 400, 400);
    board_.SetBackColor(clYellow);
    EXPECT_EQ(FromQColor(Shown().pixelColor(100, 100)), clYellow);
    MouseMove("e2", "e4");
    EXPECT_EQ(board_.Pezzo(At("e4")), 'p');
    EXPECT_EQ(FromQColor(Shown().pixelColor(225, 325)), clYellow);
}

TEST_F(DrawnBoardTest, AnImageListThatGoesTakesTheBoardImagesWithIt) {
    {
        // The list dies at the end of this block while the board still uses it, and the board must
        // then forget the pointer.
        TImageList brief(nullptr);
        chesstest::MakeBoardPictures(brief, 20);
        board_.SetPictures(&brief);
        EXPECT_EQ(board_.GetPictures(), &brief);
    }
    EXPECT_EQ(board_.GetPictures(), nullptr);
    EXPECT_EQ(board_.Width(), 160) << "the board keeps the size the list gave it";
    board_.SetBounds(0, 0, 400, 400);
    MouseMove("e2", "e4");
    EXPECT_EQ(board_.Pezzo(At("e4")), 'p');
}

// --- Pictures for a person to look at --------------------------------------------------------

TEST(ChessboardShots, StartTurnedAndMidDrag) {
    TImageList pictures(nullptr);
    chesstest::MakeBoardPictures(pictures, 48);
    TChessBoard board(nullptr);
    board.SetPictures(&pictures);
    ASSERT_EQ(board.Width(), 384);
    const QRect all(0, 0, 384, 384);

    QImage start = chesstest::Shot(&board, "chessboard-start");
    chesstest::WhiteHalves white = chesstest::CountWhite(start, all);
    EXPECT_GT(white.bottom, 1000) << "the White pieces stand at the bottom";
    // Zero at the top also shows that neither the Black pieces nor the light squares are counted
    // as white, so the counts measure White's pieces alone.
    EXPECT_EQ(white.top, 0);

    board.SetBlackAtBottom(true);
    white = chesstest::CountWhite(chesstest::Shot(&board, "chessboard-turned"), all);
    EXPECT_GT(white.top, 1000) << "turned: White at the top";
    EXPECT_EQ(white.bottom, 0);
    board.SetBlackAtBottom(false);
    // Turning there and back must give the first picture again, pixel for pixel.
    EXPECT_EQ(board.Widget()->grab().toImage(), start);

    // The knight of g1 on its way to f3, held half way.
    chesstest::BoardMouse mouse(&board);
    mouse.Press(6 * 48 + 24, 7 * 48 + 24);
    mouse.Drag(6 * 48, 6 * 48);
    mouse.Drag(5 * 48 + 40, 5 * 48 + 40);
    QImage dragged = chesstest::Shot(&board, "chessboard-drag");
    EXPECT_EQ(FromQColor(dragged.pixelColor(6 * 48 + 24, 7 * 48 + 24)), chesstest::kDarkSquare)
        << "g1 is empty while the knight is held";
    // The cursor is at 5 * 48 + 40 = 280 both ways, so the 48-pixel square from 256 is centred on
    // it. The held piece is drawn around the cursor, not snapped to f3.
    EXPECT_GT(chesstest::CountWhite(dragged, QRect(5 * 48 + 16, 5 * 48 + 16, 48, 48)).Total(), 50)
        << "the knight under the cursor";
    mouse.Release(5 * 48 + 24, 5 * 48 + 24);
    EXPECT_EQ(board.Pezzo(At("f3")), 'n');
}
