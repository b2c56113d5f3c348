// Graphicchessboard: TGraphicChessBoard, the second board control. It shows
// the position string of TChessBoard (Chessboard.h) with the same image list
// and drag and drop, and differs in this: it can be locked against the
// mouse; Move carries out a whole move, keeping the en-passant file and the
// castling flags of the position string up to date and taking the promotion
// piece from the move text; SetSquare sets up positions through a small
// command language; each position and each move are stored side by side.
//
// Set-up commands (one a call):
//
//   first character     effect
//   '#'                 every square cleared; the set-up colour becomes White
//   'c'                 the set-up colour changes (White, Black)
//   K Q R B N P         that piece of the set-up colour on the square named
//                       by the next two characters ("Ke1")
//   anything else       nothing
//
// Invariants:
//   1. Squares 0-64 live in the position string at text position index + 1;
//      reading or writing one past the end of a shorter string raises
//      ERangeError. Indexes outside 0-64 read and write the spare square.
//   2. Index 65 is '+' after every move and the file letter after a pawn's
//      double step; indexes 66-69 are the castling flags, '-' once the king
//      or the rook has left its square.
//   3. The history and the move list grow and shrink together, except that
//      ResetGame stores its position with no move; taking back a position
//      that has no move beeps.
//   4. A move whose two squares are the same, or that does not name two
//      squares of the board, changes nothing and fires nothing; a refused one
//      empties LastMove. A range error half way through a move answers false
//      and keeps what was already changed.
//   5. While Locked the mouse changes nothing. A piece released outside the
//      8 x 8 squares goes back to its square and nothing moves, as does a
//      piece still held when a move without the button or a new press comes
//      (its release was never seen).
//   6. Writing SideToMove changes nothing; Position sets the side.
//   7. The rook of a castling moves only when both its squares are squares
//      of the board.
#pragma once

#include "chess/boards/Chessboardbase.h"

#include <memory>

class TStringList;

class TGraphicChessBoard : public TChessBoardBase {
public:
    explicit TGraphicChessBoard(TComponent* owner);
    ~TGraphicChessBoard() override;

    // --- Properties of its own (the others are TChessBoardBase's) ---
    AnsiString GetPosition() const { return position_; }
    // Stores the text; only the squares that changed are drawn again.
    void SetPosition(const AnsiString& position);
    // Fired after every executed move.
    TNotifyEvent AfterMove;
    AnsiString StartingPosition;
    bool Locked() const { return locked_; }
    // Shows CursorLocked when locking, CursorReady when not.
    void SetLocked(bool value);
    // ERangeError when the position string has no side.
    char GetSideToMove() const;
    void SetSideToMove(char side);

    // --- Squares ---
    AnsiString Coordinate(int index) const;
    // ERangeError when name is shorter than two characters.
    int IndiceCasa(const AnsiString& name) const;
    // The letter of square index (invariant 1).
    char Square(int index) const;

    // --- Moves ---
    // True when the move was carried out.
    bool Move(const AnsiString& move);
    // Moves the letter of from to to, each square drawn; no check, no event.
    void SpostaPezzo(int from, int to);
    void SpostaPezzo(int from, int x, int y);
    void SpostaPezzo(const AnsiString& move);
    void ImpostaPezzo(char letter, int index);
    void CancellaPezzo(int index) { ImpostaPezzo('-', index); }
    void CancellaPezzo(int column, int row) { CancellaPezzo(column + 8 * row); }

    // --- Set-up ---
    // False for an empty command, a square name off the board or a range
    // error.
    bool SetSquare(const AnsiString& command);
    void ClearPosition();
    bool SetupBlack() const { return setupBlack_; }

    // --- History ---
    void StorePosition();
    // Takes count positions back (all of them when negative).
    virtual void MoveBack(int count);
    int HistoryCount() const;
    void ResetGame();

    // Align and SetAlign, published here, are TControl's.

protected:
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    char& SquareRef(int index);
    // A piece picked up goes back to its square and its image off the board.
    void PutBackHeldPiece();
    bool DoMove(const AnsiString& move);
    // The base draws what Square reads, a range error included.
    char SquareLetter(int index) const override { return Square(index); }
    std::string_view PositionText() const override { return position_.View(); }

    AnsiString position_;
    std::unique_ptr<TStringList> history_;
    bool locked_ = false;
    bool setupBlack_ = false;
    char spare_ = '\0';
};

namespace Graphicchessboard {
// The unit's palette registration (page "QuilGrafica"): there is no palette
// here.
void Register();
} // namespace Graphicchessboard
