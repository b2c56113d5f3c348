/*
 * Holds the state shared by board controls and turns position letters into pictures on the canvas.
 * The derived class supplies the letters through SquareLetter and PositionText. RePaint brings the
 * board image up to date and ends in Paint, while DisegnaPezzo draws one picture at once and
 * leaves lastPainted_ alone. Changes that affect the look or place of every square therefore call
 * ForgetPainted before RePaint.
 */
#include "chess/boards/Chessboardbase.h"

#include "QuilBase/Scopes.h"
#include "platform/vcl/core/Lists.h"
#include "platform/vcl/gui/Imglist.h"

TChessBoardBase::TChessBoardBase(TComponent* owner)
    : TGraphicControl(owner), moves_(std::make_unique<TStringList>()) {}

TChessBoardBase::~TChessBoardBase() {
    Destroying();
}

void TChessBoardBase::Notification(TComponent* component, TOperation operation) {
    TGraphicControl::Notification(component, operation);
    if (operation == opRemove && component == pictures_) {
        pictures_ = nullptr;
        image_.Free();
    }
}

// --- Properties ------------------------------------------------------------------

void TChessBoardBase::SetBackColor(TColor color) {
    backColor_ = color;
    Paint();
}

void TChessBoardBase::SetPictures(TImageList* list) {
    WatchComponent(pictures_, list);
    // The control is resized before anything is drawn, since SquareX and SquareY work from its
    // width and height. When Build fails, the size stays and RePaint ends in the plain background
    // fill.
    if (image_.Build(pictures_))
        SetBounds(Left(), Top(), image_.BoardWidth(), image_.BoardHeight());
    ForgetPainted();
    RePaint();
}

void TChessBoardBase::SetBlackAtBottom(bool value) {
    blackAtBottom_ = value;
    // Turning the board changes no letter, so the comparison in RePaint alone would find nothing
    // to draw.
    ForgetPainted();
    RePaint();
}

// --- Moves -------------------------------------------------------------------------

AnsiString TChessBoardBase::GetMove(int n) const {
    if (n < 1 || n > moves_->Count()) return "";
    return moves_->Strings(n - 1);
}

int TChessBoardBase::MoveCount() const {
    return moves_->Count();
}

// --- Geometry ----------------------------------------------------------------------

int TChessBoardBase::SquareX(int column) const {
    return chessboards::SquareLeft(column, Width(), blackAtBottom_);
}

int TChessBoardBase::SquareY(int row) const {
    return chessboards::SquareLeft(row, Height(), blackAtBottom_);
}

int TChessBoardBase::SquareUnder(int x, int y) const {
    return chessboards::SquareAt(x, y, Width(), Height(), blackAtBottom_);
}

// --- Drawing -----------------------------------------------------------------------

void TChessBoardBase::Paint() {
    if (!image_.Ready()) {
        Canvas()->Brush()->SetStyle(bsSolid);
        Canvas()->Brush()->SetColor(backColor_);
        Canvas()->FillRect(ClientRect());
        return;
    }
    image_.Stretch(Canvas(), ClientRect());
}

void TChessBoardBase::RePaint() {
    if (pictures_ && image_.Ready()) {
        quilbase::Quietly([&] {
            image_.DrawChanged(
                pictures_, Canvas(), engineInitials_, lastPainted_,
                [this](int index) { return SquareLetter(index); },
                [this](int column, int row) { return TPoint(SquareX(column), SquareY(row)); });
            // Reached only when DrawChanged got through the whole board. If reading a letter
            // throws, the old text stays and the next RePaint compares with it again.
            lastPainted_ = PositionText();
        });
    }
    Paint();
}

void TChessBoardBase::DisegnaPezzo(int image, int x, int y, bool drag) {
    image_.Draw(pictures_, Canvas(), image, x, y, drag);
}

void TChessBoardBase::DisegnaPezzo(int column, int row) {
    char letter = SquareLetter(column + 8 * row);
    // Empty squares alternate between images 0 and 1: a8 (0, 0) gives 0, b8 (1, 0) and a7 (0, 1)
    // give 1, the same pattern as the parity in DrawChanged.
    int image = letter == '-' ? ((column ^ row) & 1) : IconaPezzo(letter);
    DisegnaPezzo(image, SquareX(column), SquareY(row), false);
}

int TChessBoardBase::IconaPezzo(char letter) const {
    return chessboards::PieceImage(engineInitials_, letter);
}

void TChessBoardBase::DragHeldPiece(int x, int y) {
    int w = pictures_ ? pictures_->Width() : 0;
    int h = pictures_ ? pictures_->Height() : 0;
    // Half the picture size centres it on the pointer: a 40 x 40 picture at (100, 60) is drawn
    // from (80, 40).
    DisegnaPezzo(IconaPezzo(selectedPiece_), x - w / 2, y - h / 2, true);
}
