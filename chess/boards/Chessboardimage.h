// Chessboardimage: what the two board controls share: the square geometry
// of a control, the square names, the image of a piece letter, and the board
// image that the squares are drawn into and a dragged piece moves over.
//
// Squares are numbered 0 (a8) to 63 (h1): file index mod 8, row index / 8,
// row 0 the 8th rank. The image list holds square images 0 (the colour of
// a8) and 1, then the piece images in the order of the piece letters.
//
// Invariants:
//   1. Geometry divides with truncation toward zero; a turned board shows
//      Black at the bottom. A point outside the control lies on no square.
//   2. The board image is 8 x 8 squares of the image list's size; the square
//      and background images are one square. All three exist together, only
//      while an image list is given.
//   3. Every drawing goes into the board image and onto the control's canvas
//      at the same place, so the canvas shows what the board image holds
//      while the control has the board image's size.
//   4. A drag saves the board image under the piece before drawing it and
//      puts that part back before the next drawing, so only the area under
//      the piece is ever redrawn while a piece moves.
#pragma once

#include "platform/vcl/core/Ansistring.h"
#include "platform/vcl/core/Types.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class TBitmap;
class TCanvas;
class TImageList;
class TObject;

// The host's say on a move: moveIsLegal comes in true; false refuses it.
using TValidateMoveEvent = std::function<void(TObject* sender, bool& moveIsLegal)>;

namespace chessboards {

// The position a new board shows and a game starts from: Black on the 8th
// and 7th ranks, White to move, every flag '+'.
inline constexpr const char* kStartPosition =
    "RNBQKBNRPPPPPPPP--------------------------------pppppppprnbqkbnrW+++++";

// Column (or row) of coordinate v on a side of the given length.
int SquareColumn(int v, int length, bool turned);
// Left (or top) of column (or row) c on a side of the given length.
int SquareLeft(int c, int length, bool turned);
// The square under (x, y) of a width x height control, -1 off the board.
int SquareAt(int x, int y, int width, int height, bool turned);
// "e2" for index 52.
std::string SquareName(int index);
// The index of the name "e2"; only the first two characters count, each
// given as a character.
int SquareIndex(char file, char rank);
// True when the two characters name a square of the board.
bool IsSquareName(char file, char rank);
// 1 + the 1-based place of letter among the piece letters (1 when absent).
int PieceImage(const AnsiString& initials, char letter);
// True when letter is one of the piece letters.
bool IsPieceLetter(const AnsiString& initials, char letter);
// The piece letter a promotion answer chooses, in upper case: A or B a
// bishop, C or N a knight, R or T a rook, D or Q (or anything else) a queen.
char PromotionLetter(char answer);

class BoardImage {
public:
    BoardImage();
    ~BoardImage();
    BoardImage(const BoardImage&) = delete;
    BoardImage& operator=(const BoardImage&) = delete;

    // Frees the images, then builds them at the size of list; false, with
    // no images, without a list or when they cannot be made.
    bool Build(const TImageList* list);
    void Free();
    bool Ready() const { return board_ != nullptr; }
    int BoardWidth() const;
    int BoardHeight() const;

    // Image image of list at (x, y), into the board image and onto canvas;
    // with drag the last dragged image is taken off first (invariant 4). A
    // negative image draws nothing more. Nothing without the images.
    void Draw(const TImageList* list, TCanvas* canvas, int image, int x, int y, bool drag);
    // Redraws the squares whose letter differs from lastPainted (all of
    // them past its end) at the places the control gives: the square image
    // of the square's colour, then the piece image of a piece letter.
    // letter(index) may throw; drawing then stops there.
    void DrawChanged(const TImageList* list, TCanvas* canvas, const AnsiString& initials,
                     std::string_view lastPainted, const std::function<char(int)>& letter,
                     const std::function<TPoint(int column, int row)>& place);
    // The board image stretched over r of canvas.
    void Stretch(TCanvas* canvas, const TRect& r);

private:
    std::unique_ptr<TBitmap> board_;
    std::unique_ptr<TBitmap> square_;
    std::unique_ptr<TBitmap> background_;
    TRect dragRect_{0, 0, 0, 0};
    TRect squareRect_{0, 0, 0, 0};
};

} // namespace chessboards
