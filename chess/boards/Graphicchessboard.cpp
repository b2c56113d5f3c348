/*
 * Keeps a chess game as one text (64 square letters, side to move, en-passant file, four castling
 * flags) and changes it by mouse drags, move texts and set-up commands. A drag takes the piece out
 * of the text; the release puts it back before passing a move text to Move, so mouse and program
 * moves share the path through DoMove. Pieces are placed by ImpostaPezzo, which writes the letter
 * and redraws the square. An executed move is stored with the resulting position, which MoveBack
 * needs to restore an earlier one.
 */
#include "chess/boards/Graphicchessboard.h"

#include "platform/vcl/core/Lists.h"
#include "platform/vcl/core/Sysutils.h"
#include "platform/vcl/gui/Forms.h"

namespace Graphicchessboard {
void Register() {}
} // namespace Graphicchessboard

namespace {

// Text positions of the fields after the squares (index + 1).
constexpr int kSide = 65;
constexpr int kEnPassant = 66;
constexpr int kWhiteKingSide = 67;

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

} // namespace

// position_ can copy StartingPosition because that member is declared earlier in the class and so
// is built first. The history starts empty; taking back the first move then shows
// StartingPosition.
TGraphicChessBoard::TGraphicChessBoard(TComponent* owner)
    : TChessBoardBase(owner), StartingPosition(chessboards::kStartPosition),
      position_(StartingPosition), history_(std::make_unique<TStringList>()) {
    SetLocked(false);
}

// The history's list is complete here.
TGraphicChessBoard::~TGraphicChessBoard() = default;

// --- Properties ------------------------------------------------------------------

void TGraphicChessBoard::SetPosition(const AnsiString& position) {
    position_ = position;
    RePaint();
}

void TGraphicChessBoard::SetLocked(bool value) {
    SetCursor(value ? cursorLocked_ : cursorReady_);
    locked_ = value;
}

char TGraphicChessBoard::GetSideToMove() const {
    return position_[kSide];
}

void TGraphicChessBoard::SetSideToMove(char) {}

// --- Squares ---------------------------------------------------------------------

AnsiString TGraphicChessBoard::Coordinate(int index) const {
    return AnsiString(chessboards::SquareName(index));
}

int TGraphicChessBoard::IndiceCasa(const AnsiString& name) const {
    return chessboards::SquareIndex(name[1], name[2]);
}

char TGraphicChessBoard::Square(int index) const {
    return index >= 0 && index <= 64 ? position_[index + 1] : spare_;
}

char& TGraphicChessBoard::SquareRef(int index) {
    return index >= 0 && index <= 64 ? position_[index + 1] : spare_;
}

// --- Moves -------------------------------------------------------------------------

bool TGraphicChessBoard::Move(const AnsiString& move) {
    try {
        return DoMove(move);
    } catch (const ERangeError&) {
        return false;
    }
}

// The rules of chess are not checked here, only the form of the text. OnValidateMove decides the
// rest, and without a handler the move counts as legal.
bool TGraphicChessBoard::DoMove(const AnsiString& move) {
    if (move.Length() < 4 || !chessboards::IsSquareName(move[1], move[2]) ||
        !chessboards::IsSquareName(move[3], move[4]))
        return false;
    int from = IndiceCasa(move.SubString(1, 2));
    int to = IndiceCasa(move.SubString(3, 2));
    char promotion = move.Length() >= 5 ? move[5] : '\0';
    if (from == to) return false;

    char piece = Square(from);
    bool pawn = piece == engineInitials_[6] || piece == engineInitials_[12];
    bool king = piece == engineInitials_[1] || piece == engineInitials_[7];
    bool rook = piece == engineInitials_[3] || piece == engineInitials_[9];

    // Set before the event, so that the handler can find out which move it is asked about; the
    // position is still unchanged then.
    lastMove_ = move;
    bool legal = true;
    if (OnValidateMove) OnValidateMove(this, legal);
    if (!legal) {
        lastMove_ = "";
        return false;
    }

    // An en-passant chance lasts one move, so the old file goes once the new move is accepted; a
    // double step below writes a new one.
    position_[kEnPassant] = '+';
    char side = position_[kSide];
    int passed = -1;
    if (pawn) {
        int d = side == 'W' ? -8 : 8;
        // Rows add multiples of 8, so a step to the next file changes the parity of the index;
        // onto an empty square that is an en-passant capture. White e5-d6 is 28 to 19: 28 ^ 19 =
        // 15 is odd, and passed becomes 19 + 8 = 27, d5. The target must still be unwritten here.
        if (((from ^ to) & 1) && Square(to) == '-')
            passed = to - d;
        else if (to - from == 16 || from - to == 16)
            position_[kEnPassant] = move[1];
    }
    int kingSide = side == 'W' ? kWhiteKingSide : kWhiteKingSide + 2;
    int queenSide = kingSide + 1;
    if (king && (to - from == 2 || from - to == 2)) {
        // The rook's squares must be squares: next to the edge they would
        // be the side field or the spare square.
        int rookFrom = to % 8 == 2 ? to - 2 : to + 1;
        // Kingside, e1-g1 ends on 62 and takes the rook from 63 to 61; queenside, e1-c1 ends on 58
        // and takes it from 56 to 59.
        int rookTo = to % 8 == 2 ? to + 1 : to - 1;
        if (rookFrom >= 0 && rookFrom < 64 && rookTo >= 0 && rookTo < 64)
            SpostaPezzo(rookFrom, rookTo);
        position_[kingSide] = '-';
        position_[queenSide] = '-';
    }
    if (rook) {
        if (from == 0 || from == 56) position_[queenSide] = '-';
        if (from == 7 || from == 63) position_[kingSide] = '-';
    }
    // The new letter is written on the from square, so that the SpostaPezzo below carries it to
    // the target like any other piece. White's letters are lower case, Black's upper case.
    if (promotion) ImpostaPezzo(side == 'W' ? Lower(promotion) : Upper(promotion), from);
    SpostaPezzo(from, to);
    if (passed >= 0) CancellaPezzo(passed);

    // 'W' is 0x57 and 'B' is 0x42. They differ by 0x15, so the xor turns either one into the
    // other.
    position_[kSide] = static_cast<char>(position_[kSide] ^ 0x15);
    // The handler sees the new position and side, but the history does not hold this move yet.
    if (AfterMove) AfterMove(this);
    StorePosition();
    return true;
}

void TGraphicChessBoard::SpostaPezzo(int from, int to) {
    // The letter is read before either square is written. The two squares must differ, or the last
    // step would clear the piece just placed.
    char piece = Square(from);
    CancellaPezzo(to);
    ImpostaPezzo(piece, to);
    CancellaPezzo(from);
}

void TGraphicChessBoard::SpostaPezzo(int from, int x, int y) {
    int column = chessboards::SquareColumn(x, Width(), blackAtBottom_);
    int row = chessboards::SquareColumn(y, Height(), blackAtBottom_);
    SpostaPezzo(from, column + 8 * row);
}

void TGraphicChessBoard::SpostaPezzo(const AnsiString& move) {
    SpostaPezzo(IndiceCasa(move.SubString(1, 2)), IndiceCasa(move.SubString(3, 2)));
}

void TGraphicChessBoard::ImpostaPezzo(char letter, int index) {
    SquareRef(index) = letter;
    if (index >= 0 && index < 64) DisegnaPezzo(index % 8, index / 8);
}

// --- Set-up ------------------------------------------------------------------------

bool TGraphicChessBoard::SetSquare(const AnsiString& command) {
    if (command.IsEmpty()) return false;
    try {
        char c = command[1];
        static constexpr std::string_view kKinds = "KQRBNP";
        std::size_t kind = kKinds.find(c);
        if (c == '#') {
            ClearPosition();
            setupBlack_ = false;
        } else if (c == 'c') {
            setupBlack_ = !setupBlack_;
        } else if (kind != std::string_view::npos) {
            if (command.Length() < 3 || !chessboards::IsSquareName(command[2], command[3]))
                return false;
            // The piece letters run K Q R B N P, White's at 1 to 6 and Black's at 7 to 12. "Re1"
            // finds kind 2 and takes letter 3, or letter 9 while the set-up colour is Black.
            char letter = engineInitials_[static_cast<int>(kind) + (setupBlack_ ? 7 : 1)];
            ImpostaPezzo(letter, IndiceCasa(command.SubString(2, 2)));
        }
        return true;
    } catch (const ERangeError&) {
        return false;
    }
}

// Empties the squares only; the side, the en-passant file and the castling flags keep their
// values.
void TGraphicChessBoard::ClearPosition() {
    for (int i = 0; i < 64; ++i)
        CancellaPezzo(i);
}

// --- History -----------------------------------------------------------------------

void TGraphicChessBoard::StorePosition() {
    history_->Add(position_);
    moves_->Add(lastMove_);
}

void TGraphicChessBoard::MoveBack(int count) {
    // A negative count moves away from 0, so the loop then ends when the history is empty. After a
    // move the last entry is the current position, hence it is deleted and the one before it
    // shown.
    while (count != 0 && history_->Count() > 0) {
        history_->Delete(history_->Count() - 1);
        if (moves_->Count() > 0)
            moves_->Delete(moves_->Count() - 1);
        else
            Beep();
        --count;
    }
    // Every square is drawn again, whatever the last drawing showed.
    ForgetPainted();
    SetPosition(history_->Count() > 0 ? history_->Strings(history_->Count() - 1)
                                      : StartingPosition);
}

int TGraphicChessBoard::HistoryCount() const {
    return history_->Count();
}

void TGraphicChessBoard::ResetGame() {
    moves_->Clear();
    history_->Clear();
    SetPosition(StartingPosition);
    history_->Add(position_);
    if (OnGameRestarted) OnGameRestarted(this);
}

// --- Mouse -------------------------------------------------------------------------

void TGraphicChessBoard::PutBackHeldPiece() {
    if (selectedSquare_ < 0) return;
    int square = selectedSquare_;
    // Reset before the letter is written, so that nothing counts as held if the write raises a
    // range error.
    selectedSquare_ = -1;
    DropDragImage();
    try {
        ImpostaPezzo(static_cast<char>(selectedPiece_), square);
    } catch (const ERangeError&) {
        // The position was replaced by a shorter one while the piece was held.
    }
}

void TGraphicChessBoard::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (!locked_ && button == mbLeft) {
        PutBackHeldPiece();
        try {
            int square = SquareUnder(x, y);
            if (square >= 0 && Square(square) != '-') {
                lastMove_ = Coordinate(square);
                selectedPiece_ = static_cast<signed char>(Square(square));
                char side = GetSideToMove();
                if ((selectedPiece_ >= 'a' && side == 'W') ||
                    (selectedPiece_ < 'a' && side == 'B')) {
                    selectedSquare_ = square;
                    // From here until PutBackHeldPiece runs, the held piece is missing from the
                    // position text.
                    CancellaPezzo(square);
                }
            }
        } catch (const ERangeError&) {
            selectedSquare_ = -1;
        }
    }
    TGraphicControl::MouseDown(button, shift, x, y);
}

void TGraphicChessBoard::MouseMove(TShiftState shift, int x, int y) {
    if (!locked_ && selectedSquare_ >= 0) {
        if (shift.Contains(ssLeft)) {
            DragHeldPiece(x, y);
        } else {
            PutBackHeldPiece();
        }
    }
    TGraphicControl::MouseMove(shift, x, y);
}

void TGraphicChessBoard::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (!locked_ && button == mbLeft && selectedSquare_ >= 0) {
        int from = selectedSquare_;
        int target = SquareUnder(x, y);
        // Move reads the piece from its square, so it must be back there first. This call resets
        // selectedSquare_, which is why from was copied. A release on the same square is turned
        // down by DoMove.
        PutBackHeldPiece();
        if (target >= 0) Move(Coordinate(from) + Coordinate(target));
    }
    TGraphicControl::MouseUp(button, shift, x, y);
}
