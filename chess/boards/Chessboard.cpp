/*
 * Plays moves on a board kept as one text. A mouse press lifts a piece, dragging moves its image,
 * and the release builds a move text for ExecMove, which checks the names, asks the host and then
 * moves, swaps the side and stores the position. Single squares are written and drawn together by
 * ImpostaPezzo, whole positions come in through SetPosition. MoveBack steps back through history_,
 * whose first entry comes from the constructor or ResetGame.
 */
#include "chess/boards/Chessboard.h"

#include "platform/vcl/core/Lists.h"
#include "platform/vcl/core/Modal.h"
#include "platform/vcl/gui/Forms.h"

using quilbase::clsString;

namespace Chessboard {
void Register() {}
} // namespace Chessboard

namespace {

// The character at i, NUL outside the text.
char CharAt(const clsString& text, int i) {
    return i >= 0 && i < text.Length() ? text[i] : '\0';
}

AnsiString ToAnsi(const clsString& text) {
    return AnsiString(text.View());
}

clsString ToCls(const AnsiString& text) {
    return clsString(text.View());
}

} // namespace

TChessBoard::TChessBoard(TComponent* owner)
    : TChessBoardBase(owner), position_(chessboards::kStartPosition),
      startingPosition_(chessboards::kStartPosition) {
    history_.Add(position_);
}

// --- Properties ------------------------------------------------------------------

AnsiString TChessBoard::GetPosition() const {
    return ToAnsi(position_);
}

void TChessBoard::SetPosition(const AnsiString& position) {
    // ImpostaPezzo draws squares without updating the text RePaint compares with. After e2e4 and a
    // MoveBack the old text would match again and the pawn would stay drawn on e4, so every square
    // is drawn anew.
    ForgetPainted();
    position_ = ToCls(position);
    RePaint();
}

AnsiString TChessBoard::GetStartingPosition() const {
    return ToAnsi(startingPosition_);
}

void TChessBoard::SetStartingPosition(const AnsiString& position) {
    startingPosition_ = ToCls(position);
}

void TChessBoard::SetSideToMove(char side) {
    if (side == 'W' || side == 'B') SetChar(64, side);
}

void TChessBoard::SwapSideToMove() {
    // 'W' is 0x57 and 'B' is 0x42, so XOR with 0x15 turns each into the other.
    SetChar(64, static_cast<char>(Pezzo(64) ^ 0x15));
}

void TChessBoard::SetChar(int index, char c) {
    if (index >= 0 && index < position_.Length()) position_[index] = c;
}

// --- Geometry --------------------------------------------------------------------

int TChessBoard::Colonna(int x) const {
    return chessboards::SquareColumn(x, Width(), blackAtBottom_);
}

int TChessBoard::Riga(int y) const {
    return chessboards::SquareColumn(y, Height(), blackAtBottom_);
}

char TChessBoard::Pezzo(int index) const {
    return CharAt(position_, index);
}

clsString TChessBoard::Coordinate(int index) const {
    return clsString(chessboards::SquareName(index));
}

int TChessBoard::IndiceCasa(const clsString& name) const {
    return chessboards::SquareIndex(CharAt(name, 0), CharAt(name, 1));
}

// --- Moves and history -------------------------------------------------------------

bool TChessBoard::ExecMove(const clsString& move) {
    lastMove_ = ToAnsi(move);
    if (!chessboards::IsSquareName(CharAt(move, 0), CharAt(move, 1)) ||
        !chessboards::IsSquareName(CharAt(move, 2), CharAt(move, 3))) {
        lastMove_ = "";
        return false;
    }
    bool legal = true;
    if (OnValidateMove) OnValidateMove(this, legal);
    if (!legal) {
        lastMove_ = "";
        return false;
    }
    SpostaPezzo(move);
    // The side is swapped before the position is stored, so that a position taken back from the
    // history names the right side to move.
    SwapSideToMove();
    StorePosition();
    moves_->Add(lastMove_);
    if (OnAfterMove) OnAfterMove(this, lastMove_);
    return true;
}

void TChessBoard::SpostaPezzo(const clsString& move) {
    int from = IndiceCasa(move);
    int to = chessboards::SquareIndex(CharAt(move, 2), CharAt(move, 3));
    SpostaPezzo(from, to, CharAt(move, 4));
}

void TChessBoard::SpostaPezzo(int from, int to, char promotion) {
    // Both ends must be squares: a rook of a castling from the edge of the
    // board would otherwise land in the side or flag fields.
    if (from < 0 || from > 63 || to < 0 || to > 63) return;
    char piece = Pezzo(from);
    // Read before the target is overwritten: an empty target is what tells en passant from an
    // ordinary pawn capture below.
    char taken = Pezzo(to);
    SetChar(65, '-');
    CancellaPezzo(to);
    ImpostaPezzo(to, piece);
    CancellaPezzo(from);
    if (piece == 'K' || piece == 'k') {
        // A king step of two columns is a castling. From e1 (60) to g1 (62) the rook goes from 63
        // to 61; from e1 to c1 (58) it goes from 56 to 59.
        if (to - from == 2) SpostaPezzo(to + 1, from + 1, '\0');
        if (to - from == -2) SpostaPezzo(to - 2, to + 1, '\0');
    } else if (piece == 'P' || piece == 'p') {
        // A pawn that changes column onto an empty square takes en passant: for e5d6 the captured
        // pawn is in the column of d6 and the row of e5, on d5.
        if (ColonnaCasa(from) != ColonnaCasa(to) && taken == '-') {
            CancellaPezzo(ColonnaCasa(to), RigaCasa(from));
        } else if (RigaCasa(to) == 0 || RigaCasa(to) == 7) {
            // A move text of four characters leaves promotion NUL and opens the dialog, while the
            // pawn already stands on the last row in position_.
            char letter = promotion ? chessboards::PromotionLetter(promotion) : AskPromotion();
            // The mask 0xDF gives the upper-case letter and bit 0x20 of the pawn restores the
            // colour: 'Q' becomes 'q' for a pawn 'p' and stays 'Q' for 'P'.
            ImpostaPezzo(to, static_cast<char>((letter & 0xDF) | (piece & 0x20)));
        } else if (RigaCasa(to) - RigaCasa(from) > 1 || RigaCasa(from) - RigaCasa(to) > 1) {
            SetChar(65, static_cast<char>('a' + ColonnaCasa(to)));
        }
    }
}

char TChessBoard::AskPromotion() const {
    AnsiString answer = InputBox("Promote to:", "Queen/Rook/Bishop/Nut", "Q");
    return chessboards::PromotionLetter(answer.IsEmpty() ? 'Q' : answer[1]);
}

void TChessBoard::SpostaPezzoXY(int from, int x, int y) {
    SpostaPezzo(from, Casa(Colonna(x), Riga(y)), '\0');
}

void TChessBoard::ImpostaPezzo(int index, char letter) {
    // Stored first, since DisegnaPezzo reads the letter back from position_. Fields from 64 on
    // have no square to draw.
    SetChar(index, letter);
    if (index >= 0 && index < 64) DisegnaPezzo(index % 8, index / 8);
}

void TChessBoard::StorePosition() {
    history_.Add(position_);
}

void TChessBoard::MoveBack(int count) {
    if (history_.Count() < 2) return;
    for (int n = count; n > 0 && history_.Count() > 1; --n)
        history_.DeleteAt(history_.Count() - 1, {.pack = true});
    SetPosition(ToAnsi(history_.ValueAt(history_.Count() - 1)));
}

void TChessBoard::ResetGame() {
    moves_->Clear();
    history_.Clear(true);
    SetPosition(ToAnsi(startingPosition_));
    history_.Add(position_);
    if (OnGameRestarted) OnGameRestarted(this);
}

bool TChessBoard::SetPositionFromFEN(const clsString& fen) {
    // Built aside so that a refused record leaves position_ untouched. The castling flags stay
    // '+', as reading ends with the side to move.
    clsString result(std::string(64, '-') + "W+++++");
    int n = 0;
    for (int i = 0; i < fen.Length(); ++i) {
        char c = fen[i];
        if (c == ' ') {
            result[64] = CharAt(fen, i + 1) == 'w' ? 'W' : 'B';
            break;
        }
        if (c >= '0' && c <= '9') {
            n += c - '0';
        } else if (c == '/') {
            // A rank given short is filled up with empty squares: n = 11 goes on to 16, while n =
            // 8 after a full rank stays.
            if (n % 8 != 0) n = n / 8 * 8 + 8;
        } else {
            if (n >= 64) return false;
            // Flipping bit 0x20 swaps the case, so White's 'K' in FEN becomes 'k'.
            result[n++] = static_cast<char>(c ^ 0x20);
        }
    }
    SetPosition(ToAnsi(result));
    return true;
}

// --- Mouse -------------------------------------------------------------------------

void TChessBoard::PutBackHeldPiece() {
    if (!held_) return;
    held_ = false;
    // The drag image goes first: the background saved under it may show this square empty, and
    // restoring that later would wipe out the piece.
    DropDragImage();
    ImpostaPezzo(selectedSquare_, static_cast<char>(selectedPiece_));
}

bool TChessBoard::ScegliPezzo(int x, int y) {
    selectedSquare_ = SquareUnder(x, y);
    if (selectedSquare_ < 0) {
        selectedPiece_ = -1;
        return false;
    }
    if (Pezzo(selectedSquare_) == '-')
        selectedSquare_ = -1;
    else
        selectedPiece_ = static_cast<signed char>(Pezzo(selectedSquare_));
    return selectedPiece_ >= 0;
}

bool TChessBoard::PezzoSceltoOk() const {
    char side = GetSideToMove();
    return (side == 'W' && selectedPiece_ >= 'a' && selectedPiece_ <= 'z') ||
           (side == 'B' && selectedPiece_ >= 'A' && selectedPiece_ <= 'Z');
}

void TChessBoard::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft) {
        PutBackHeldPiece();
        if (ScegliPezzo(x, y) && PezzoSceltoOk()) {
            lastMove_ = ToAnsi(Coordinate(selectedSquare_));
            CancellaPezzo(selectedSquare_);
            held_ = true;
        } else {
            selectedSquare_ = -1;
            selectedPiece_ = -1;
        }
    }
    TGraphicControl::MouseDown(button, shift, x, y);
}

void TChessBoard::MouseMove(TShiftState shift, int x, int y) {
    if (held_ && shift.Contains(ssLeft)) {
        DragHeldPiece(x, y);
    } else {
        PutBackHeldPiece();
        bool found = ScegliPezzo(x, y);
        TCursor cursor = found && PezzoSceltoOk() ? cursorReady_ : cursorLocked_;
        if (cursor != Cursor()) {
            SetCursor(cursor);
            if (Application) Application->ProcessMessages();
        }
        selectedSquare_ = -1;
        selectedPiece_ = -1;
    }
    TGraphicControl::MouseMove(shift, x, y);
}

void TChessBoard::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft && held_) {
        int from = selectedSquare_;
        int target = SquareUnder(x, y);
        // The piece must be back in position_ before ExecMove, because SpostaPezzo reads it from
        // its square; a refused move then needs no undoing.
        PutBackHeldPiece();
        if (target >= 0 && target != from) {
            clsString move = Coordinate(from);
            move += Coordinate(target);
            if (ExecMove(move) && OnAfterUserMove) OnAfterUserMove(this, lastMove_);
        }
    }
    TGraphicControl::MouseUp(button, shift, x, y);
}
