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
#include "chess/boards/Chessboardimage.h"
#include "platform/vcl/gui/Controls.h"

#include <memory>

class TImageList;
class TList;
class TStringList;

using TChessMoveEvent = std::function<void(TObject* sender, const AnsiString& move)>;

class TChessBoard : public TGraphicControl {
public:
    explicit TChessBoard(TComponent* owner);
    ~TChessBoard() override;

    // --- Properties, in their published order ---
    TColor GetBackColor() const { return backColor_; }
    // Stores and paints.
    void SetBackColor(TColor color);
    TImageList* GetPictures() const { return pictures_; }
    // Builds the board images at the list's size, sizes the control to the
    // board and draws every square.
    void SetPictures(TImageList* list);
    AnsiString GetPosition() const;
    // Any text is taken as it is; every square is drawn again.
    void SetPosition(const AnsiString& position);
    AnsiString EngineInitials() const { return engineInitials_; }
    void SetEngineInitials(const AnsiString& value) { engineInitials_ = value; }
    AnsiString GetLastMove() const { return lastMove_; }
    void SetLastMove(const AnsiString& move) { lastMove_ = move; }
    TNotifyEvent OnGameRestarted;
    // Fired before a move changes anything, LastMove holding it.
    TValidateMoveEvent OnValidateMove;
    // Fired after a move was carried out, stored and listed.
    TChessMoveEvent OnAfterMove;
    // Fired after OnAfterMove for a move made with the mouse.
    TChessMoveEvent OnAfterUserMove;
    bool GetBlackAtBottom() const { return blackAtBottom_; }
    void SetBlackAtBottom(bool value);
    // Held for the host; the control does not read them.
    TList* ListForMoves() const { return listForMoves_; }
    void SetListForMoves(TList* list) { listForMoves_ = list; }
    AnsiString StandardInitials() const { return standardInitials_; }
    void SetStandardInitials(const AnsiString& value) { standardInitials_ = value; }
    AnsiString GetStartingPosition() const;
    // Stores without drawing.
    void SetStartingPosition(const AnsiString& position);
    TCursor CursorLocked() const { return cursorLocked_; }
    void SetCursorLocked(TCursor cursor) { cursorLocked_ = cursor; }
    TCursor CursorReady() const { return cursorReady_; }
    void SetCursorReady(TCursor cursor) { cursorReady_ = cursor; }
    char GetSideToMove() const { return Pezzo(64); }
    // Only 'W' and 'B' are stored; nothing is drawn, nothing fired.
    void SetSideToMove(char side);
    void SwapSideToMove();

    // --- Geometry and reading ---
    int Colonna(int x) const;
    int Riga(int y) const;
    int CoordinataX(int column) const;
    int CoordinataY(int row) const;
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
    // The n-th move, the first being 1; "" outside the moves.
    AnsiString GetMove(int n) const;
    int MoveCount() const;
    int HistoryCount() const { return history_.Count(); }
    void ResetGame();
    // Placement and side to move of a FEN record; false, nothing changed,
    // when a piece lies beyond the 64th square.
    bool SetPositionFromFEN(const quilbase::clsString& fen);

    // --- Drawing ---
    // The board image stretched over the control (BackColor without one).
    void Paint() override;
    // Draws the squares that changed since the last drawing, then Paint.
    void RePaint();
    void DisegnaPezzo(int image, int x, int y, bool drag);
    void DisegnaPezzo(int column, int row);
    void DisegnaPezzo(int index) { DisegnaPezzo(index % 8, index / 8); }
    int IconaPezzo(char letter) const;
    // Selects the piece under (x, y); true when there is one.
    bool ScegliPezzo(int x, int y);
    // True when the selected piece belongs to the side to move.
    bool PezzoSceltoOk() const;
    int SelectedSquare() const { return selectedSquare_; }

protected:
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    // The promotion dialog's answer, as a piece letter in upper case.
    char AskPromotion() const;
    // A piece picked up goes back to its square and its image off the board.
    void PutBackHeldPiece();
    void SetChar(int index, char c);

    quilbase::clsString position_;
    quilbase::clsString lastPainted_;
    quilbase::clsString startingPosition_;
    quilbase::clsStrings history_;
    std::unique_ptr<TStringList> moves_;
    AnsiString lastMove_;
    TImageList* pictures_ = nullptr;
    TColor backColor_ = clWhite;
    AnsiString engineInitials_ = "kqrbnpKQRBNP";
    AnsiString standardInitials_ = "kqrbnpKQRBNP";
    TList* listForMoves_ = nullptr;
    bool blackAtBottom_ = false;
    TCursor cursorLocked_ = crNo;
    TCursor cursorReady_ = crHandPoint;
    chessboards::BoardImage image_;
    int selectedSquare_ = -1;
    signed char selectedPiece_ = -1;
    // A piece is off its square, following the mouse.
    bool held_ = false;
};

namespace Chessboard {
// The unit's palette registration (page "QuilGrafica"): there is no palette
// here.
void Register();
} // namespace Chessboard
