/*
 * Converts between points, square indexes and names, picks pictures for letters, and keeps an
 * off-screen bitmap of the board. Build must succeed before a BoardImage draws; until then Draw
 * and Stretch return at once. Draw puts each picture on both the board bitmap and the given
 * canvas, so Stretch can later show the same board without drawing its squares again.
 */
#include "chess/boards/Chessboardimage.h"

#include "platform/vcl/gui/Images.h"
#include "platform/vcl/gui/Imglist.h"

namespace chessboards {

int SquareColumn(int v, int length, bool turned) {
    if (length <= 0) return 0;
    // Multiplying first keeps the integer division useful: with length 400, v = 120 gives 960 /
    // 400 = 2, or column 5 when turned. SquareLeft puts both at 100.
    int c = v * 8 / length;
    return turned ? 7 - c : c;
}

int SquareLeft(int c, int length, bool turned) {
    return turned ? length - (c + 1) * length / 8 : c * length / 8;
}

int SquareAt(int x, int y, int width, int height, bool turned) {
    // Truncation toward zero would put a point just left of or above the
    // control on the first column or row: test the point itself.
    if (x < 0 || y < 0 || x >= width || y >= height) return -1;
    return SquareColumn(x, width, turned) + 8 * SquareColumn(y, height, turned);
}

std::string SquareName(int index) {
    std::string name(2, ' ');
    name[0] = static_cast<char>('a' + index % 8);
    name[1] = static_cast<char>('8' - index / 8);
    return name;
}

int SquareIndex(char file, char rank) {
    // "e2" gives 4 + 8 * 6 = 52. Nothing is checked here, so names go through IsSquareName first:
    // "i2" would give 56, which is a1.
    return (file - 'a') + 8 * (7 - (rank - '1'));
}

bool IsSquareName(char file, char rank) {
    return file >= 'a' && file <= 'h' && rank >= '1' && rank <= '8';
}

int PieceImage(const AnsiString& initials, char letter) {
    std::string_view letters = initials.View();
    std::size_t at = letters.find(letter);
    // Images 0 and 1 are the empty squares, so the first initial has image 2. An unknown letter
    // gets image 1.
    return at == std::string_view::npos ? 1 : 2 + static_cast<int>(at);
}

bool IsPieceLetter(const AnsiString& initials, char letter) {
    return initials.View().find(letter) != std::string_view::npos;
}

char PromotionLetter(char answer) {
    switch (answer & 0xDF) {
    case 'A':
    case 'B':
        return 'B';
    case 'C':
    case 'N':
        return 'N';
    case 'R':
    case 'T':
        return 'R';
    default:
        return 'Q';
    }
}

BoardImage::BoardImage() = default;

BoardImage::~BoardImage() = default;

void BoardImage::Free() {
    board_.reset();
    square_.reset();
    background_.reset();
}

bool BoardImage::Build(const TImageList* list) {
    Free();
    if (!list) return false;
    try {
        auto square = std::make_unique<TBitmap>();
        square->SetSize(list->Width(), list->Height());
        auto background = std::make_unique<TBitmap>();
        background->SetSize(list->Width(), list->Height());
        auto board = std::make_unique<TBitmap>();
        board->SetSize(list->Width() * 8, list->Height() * 8);
        // The members take over only after all three bitmaps have their size, so a failure on the
        // way leaves no half-built image.
        square_ = std::move(square);
        background_ = std::move(background);
        board_ = std::move(board);
        squareRect_ = TRect(0, 0, list->Width(), list->Height());
        return true;
    } catch (...) {
        Free();
        return false;
    }
}

int BoardImage::BoardWidth() const {
    return board_ ? board_->Width() : 0;
}

int BoardImage::BoardHeight() const {
    return board_ ? board_->Height() : 0;
}

void BoardImage::Draw(const TImageList* list, TCanvas* canvas, int image, int x, int y, bool drag) {
    if (!board_ || !list) return;
    TRect r(x, y, x + square_->Width(), y + square_->Height());
    if (drag) {
        // The old place is restored before the new background is saved; otherwise the saved copy
        // could contain the dragged piece and leave a trail. An image of -1 stops after this step,
        // which is how DropDragImage removes the piece.
        board_->Canvas()->CopyRect(dragRect_, background_->Canvas(), squareRect_);
        if (canvas) canvas->CopyRect(dragRect_, background_->Canvas(), squareRect_);
        dragRect_ = r;
        background_->Canvas()->CopyRect(squareRect_, board_->Canvas(), r);
    }
    if (image >= 0) {
        list->Draw(board_->Canvas(), x, y, image);
        if (canvas) list->Draw(canvas, x, y, image);
    }
}

void BoardImage::DrawChanged(const TImageList* list, TCanvas* canvas, const AnsiString& initials,
                             std::string_view lastPainted, const std::function<char(int)>& letter,
                             const std::function<TPoint(int, int)>& place) {
    int parity = 0;
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            int index = column + 8 * row;
            char piece = letter(index);
            // Squares beyond the end of lastPainted count as changed, so an empty text draws all
            // 64.
            if (index >= static_cast<int>(lastPainted.size()) ||
                lastPainted[static_cast<std::size_t>(index)] != piece) {
                TPoint at = place(column, row);
                Draw(list, canvas, parity, at.x, at.y, false);
                // The check is needed because PieceImage answers 1 for unknown letters, which
                // would put an empty-square picture over the one just drawn.
                if (IsPieceLetter(initials, piece))
                    Draw(list, canvas, PieceImage(initials, piece), at.x, at.y, false);
            }
            parity ^= 1;
        }
        // Eight flips bring parity back to its value at the row's start; this extra one makes the
        // next row begin with the other colour.
        parity ^= 1;
    }
}

void BoardImage::Stretch(TCanvas* canvas, const TRect& r) {
    if (!board_ || !canvas) return;
    canvas->StretchDraw(r, board_.get());
}

} // namespace chessboards
