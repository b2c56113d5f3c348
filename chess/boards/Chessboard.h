// Chessboard: TChessBoard, a graphic control that shows a chess position from
// an image list and lets the user move the pieces of the side to move by drag
// and drop. It carries out the mechanics of a move (the rook of a castling,
// the pawn taken en passant, promotion, the side to move) but knows no rules:
// the host says through OnValidateMove whether a move may be made.
//
// Position string, 70 characters, one per field:
//
//   index   meaning              values
//   0-63    squares, a8 .. h1    '-' empty; White "kqrbnp", Black "KQRBNP"
//                                (lower case is White, the reverse of FEN)
//   64      side to move         'W' or 'B'
//   65      en-passant file      'a'..'h' after a pawn's double step; '-'
//                                after any other move of this control
//   66-69   castling flags       '+' kept, '-' lost (White king side, White
//                                queen side, Black king side, Black queen
//                                side); this control never changes them
//
// Invariants:
//   1. Square i has file i mod 8 and row i / 8 (row 0 the 8th rank); its name
//      is the file letter and the rank digit ("e2"). A move text is two
//      names and, for a promotion, the letter of the piece ("e7e8q").
//   2. The history holds the position after every executed move, the first
//      entry being the position the game started from; MoveBack never removes
//      that one. The move list holds the text of every executed move.
//   3. A move changes nothing until OnValidateMove has let it pass; a refused
//      one empties LastMove and leaves position, history and move list alone.
//      A move text that does not name two squares of the board is refused
//      the same way before the host is asked.
//   4. Only squares whose letter changed since the last drawing are drawn
//      again; a piece being dragged redraws only the area under it.
//   5. A press or release outside the 8 x 8 squares picks up nothing and
//      moves nothing; a piece released there goes back to its square, as
//      does a piece still held when a move without the button or a new
//      press comes (its release was never seen). A release with no piece
//      held does nothing.
//   6. Without an image list the position still changes as it should; the
//      control then shows BackColor only.
#pragma once

#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "chess/boards/Chessboardbase.h"

using TChessMoveEvent = std::function<void(TObject* sender, const AnsiString& move)>;

class TChessBoard : public TChessBoardBase {
public:
    explicit TChessBoard(TComponent* owner);

    // --- Properties of its own (the others are TChessBoardBase's) ---
    AnsiString GetPosition() const;
    // Any text is taken as it is; every square is drawn again.
    void SetPosition(const AnsiString& position);
    // Fired after a move was carried out, stored and listed.
    TChessMoveEvent OnAfterMove;
    // Fired after OnAfterMove for a move made with the mouse.
    TChessMoveEvent OnAfterUserMove;
    AnsiString GetStartingPosition() const;
    // Stores without drawing.
    void SetStartingPosition(const AnsiString& position);
    char GetSideToMove() const { return Pezzo(64); }
    // Only 'W' and 'B' are stored; nothing is drawn, nothing fired.
    void SetSideToMove(char side);
    void SwapSideToMove();

    // --- Geometry and reading ---
    int Colonna(int x) const;
    int Riga(int y) const;
    int CoordinataX(int column) const { return SquareX(column); }
    int CoordinataY(int row) const { return SquareY(row); }
    int Casa(int column, int row) const { return column + 8 * row; }
    int ColonnaCasa(int index) const { return index % 8; }
    int RigaCasa(int index) const { return index / 8; }
    // The letter at index, NUL outside the position string.
    char Pezzo(int index) const;
    char Pezzo(int column, int row) const { return Pezzo(Casa(column, row)); }
    quilbase::clsString Coordinate(int index) const;
    int IndiceCasa(const quilbase::clsString& name) const;

    // --- Moves and history ---
    // Asks the host, then moves, swaps the side, stores and lists the move.
    bool ExecMove(const quilbase::clsString& move);
    // Moves without asking anybody.
    void SpostaPezzo(const quilbase::clsString& move);
    void SpostaPezzo(int from, int to, char promotion);
    void SpostaPezzoXY(int from, int x, int y);
    // Store the letter at index (when the position string holds it) and
    // draw the square.
    void ImpostaPezzo(int index, char letter);
    void CancellaPezzo(int index) { ImpostaPezzo(index, '-'); }
    void CancellaPezzo(int column, int row) { CancellaPezzo(Casa(column, row)); }
    void StorePosition();
    // Takes count moves back, never the first position of the history.
    virtual void MoveBack(int count);
    int HistoryCount() const { return history_.Count(); }
    void ResetGame();
    // Placement and side to move of a FEN record; false, nothing changed,
    // when a piece lies beyond the 64th square.
    bool SetPositionFromFEN(const quilbase::clsString& fen);

    // --- Mouse ---
    // Selects the piece under (x, y); true when there is one.
    bool ScegliPezzo(int x, int y);
    // True when the selected piece belongs to the side to move.
    bool PezzoSceltoOk() const;

protected:
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    // The promotion dialog's answer, as a piece letter in upper case.
    char AskPromotion() const;
    // A piece picked up goes back to its square and its image off the board.
    void PutBackHeldPiece();
    void SetChar(int index, char c);
    // The base draws what Pezzo reads.
    char SquareLetter(int index) const override { return Pezzo(index); }
    std::string_view PositionText() const override { return position_.View(); }

    quilbase::clsString position_;
    quilbase::clsString startingPosition_;
    quilbase::clsStrings history_;
    // A piece is off its square, following the mouse.
    bool held_ = false;
};

namespace Chessboard {
// The unit's palette registration (page "QuilGrafica"): there is no palette
// here.
void Register();
} // namespace Chessboard
