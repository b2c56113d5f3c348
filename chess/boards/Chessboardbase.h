// Chessboardbase: TChessBoardBase, the graphic control the two board controls
// (TChessBoard, Chessboard.h; TGraphicChessBoard, Graphicchessboard.h) are
// built on: the properties they publish alike, the image list they watch,
// the board image they draw squares into and stretch over the control, the
// move list, and the piece the mouse holds. Each control keeps its own
// position string and its own rules for moves, history and the mouse; it
// answers the letter of a square and the position string as a text.
//
// Invariants:
//   1. Pictures is watched: when the image list goes, the control forgets it
//      and frees the board image; it shows BackColor from then on.
//   2. RePaint draws only the squares whose letter differs from the last
//      drawing's (every square after ForgetPainted, a new image list or a
//      turned board), then Paint; a letter that cannot be read stops the
//      drawing there and the next RePaint tries again.
//   3. A square is drawn at the place the control's size and BlackAtBottom
//      give it (chessboards::SquareLeft); a point lies on the square
//      chessboards::SquareAt finds, none off the board.
#pragma once

#include "chess/boards/Chessboardimage.h"
#include "platform/vcl/gui/Controls.h"

#include <memory>
#include <string>
#include <string_view>

class TImageList;
class TList;
class TStringList;

class TChessBoardBase : public TGraphicControl {
public:
    ~TChessBoardBase() override;

    // --- Properties both controls publish ---
    TColor GetBackColor() const { return backColor_; }
    // Stores and paints.
    void SetBackColor(TColor color);
    TImageList* GetPictures() const { return pictures_; }
    // Builds the board images at the list's size, sizes the control to the
    // board and draws every square.
    void SetPictures(TImageList* list);
    AnsiString EngineInitials() const { return engineInitials_; }
    void SetEngineInitials(const AnsiString& value) { engineInitials_ = value; }
    AnsiString GetLastMove() const { return lastMove_; }
    void SetLastMove(const AnsiString& move) { lastMove_ = move; }
    TNotifyEvent OnGameRestarted;
    // Fired before a move changes anything, LastMove holding it.
    TValidateMoveEvent OnValidateMove;
    bool GetBlackAtBottom() const { return blackAtBottom_; }
    // Stores and draws every square again.
    void SetBlackAtBottom(bool value);
    // Held for the host; the control does not read them.
    TList* ListForMoves() const { return listForMoves_; }
    void SetListForMoves(TList* list) { listForMoves_ = list; }
    AnsiString StandardInitials() const { return standardInitials_; }
    void SetStandardInitials(const AnsiString& value) { standardInitials_ = value; }
    TCursor CursorLocked() const { return cursorLocked_; }
    void SetCursorLocked(TCursor cursor) { cursorLocked_ = cursor; }
    TCursor CursorReady() const { return cursorReady_; }
    void SetCursorReady(TCursor cursor) { cursorReady_ = cursor; }

    // --- Moves ---
    // The n-th move, the first being 1; "" outside the moves.
    AnsiString GetMove(int n) const;
    int MoveCount() const;

    // --- Drawing ---
    // The board image stretched over the control (BackColor without one).
    void Paint() override;
    // Draws the squares that changed since the last drawing, then Paint.
    void RePaint();
    void DisegnaPezzo(int image, int x, int y, bool drag);
    void DisegnaPezzo(int column, int row);
    void DisegnaPezzo(int index) { DisegnaPezzo(index % 8, index / 8); }
    int IconaPezzo(char letter) const;
    int SelectedSquare() const { return selectedSquare_; }

protected:
    explicit TChessBoardBase(TComponent* owner);

    // The letter of square index as the position string holds it; it may
    // raise for a square the string does not reach.
    virtual char SquareLetter(int index) const = 0;
    // The position string as a text, for the next drawing to compare with.
    virtual std::string_view PositionText() const = 0;

    void Notification(TComponent* component, TOperation operation) override;

    // The next RePaint draws every square.
    void ForgetPainted() { lastPainted_.clear(); }
    // Left and top of a column and a row on the control (invariant 3).
    int SquareX(int column) const;
    int SquareY(int row) const;
    // The square under a point, -1 off the board (invariant 3).
    int SquareUnder(int x, int y) const;
    // The held piece drawn centred on the point, over the board image.
    void DragHeldPiece(int x, int y);
    // The dragged image taken off the board.
    void DropDragImage() { DisegnaPezzo(-1, Width(), Height(), true); }

    std::unique_ptr<TStringList> moves_;
    AnsiString lastMove_;
    AnsiString engineInitials_ = "kqrbnpKQRBNP";
    bool blackAtBottom_ = false;
    TCursor cursorLocked_ = crNo;
    TCursor cursorReady_ = crHandPoint;
    int selectedSquare_ = -1;
    signed char selectedPiece_ = -1;

private:
    TImageList* pictures_ = nullptr;
    TColor backColor_ = clWhite;
    AnsiString standardInitials_ = "kqrbnpKQRBNP";
    TList* listForMoves_ = nullptr;
    chessboards::BoardImage image_;
    std::string lastPainted_;
};
