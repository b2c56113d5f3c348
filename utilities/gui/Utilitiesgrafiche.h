// Utilitiesgrafiche: the drawing kit shared by grids, prints and the page
// designer: conversions between tenths of a millimetre (dmm, the unit of
// every stored position) and canvas pixels, frames with double lines, shadow
// bands and a raised edge, grids, fonts, pictures, screen captures, images
// read from bytes, the saved canvas state (clsPushCanvas), and the text
// drawing engine (TextDraw and its parameter block clsTextOutUG) that draws
// every cell text.
//
// Invariants:
//   1. pixels = DmmToDots(dmm, PixelsPerInch of the canvas font); the same
//      layout has the same physical size on every device.
//   2. The style word and the options word of TextDraw are stored with every
//      cell style: their bits below are fixed and never renumbered. The frame
//      bits of the style word are DrawSmartFrame's flag word.
//   3. TextDraw, TextBox, DrawSmartFrame and the bar code leave the canvas's
//      font, brush and pen as they found them. clsPushCanvas keeps its saved
//      states in unit-wide stacks, so nested objects go in reverse order.
//   4. Routines given a null canvas, a null picture or sizes they cannot use
//      draw nothing; exceptions of the canvas are swallowed where noted.
//   5. In texts drawn by the engine, the byte 0xA7 ("section sign") is a line
//      break and "|" a TAB.
//   6. TextDraw's text area is rect less marginX at both sides, indent at the
//      left and rightInset at the right; wrapped lines stay within it, a
//      single-line text may not (FitText makes it).
// Everything runs on the main thread.
#pragma once

#include "QuilBase/Clsstring.h"
#include "platform/vcl/gui/Canvas.h"
#include "platform/vcl/gui/Controls.h"
#include "platform/vcl/gui/Images.h"

#include <memory>
#include <string_view>

namespace quilbase {
class clsCStrings;
}
class TMemoryStream;
class clsBarCode;

// --- Style word of TextDraw (stored; invariant 2) -----------------------------
//
//   bits        meaning
//   0x4 / 0x8   top line / second top line (0x10/0x20 right, 0x40/0x80
//               bottom, 0x100/0x200 left)
//   0x400       left-aligned     0x800 centred     0x1000 right-aligned
//   0x2000      three columns    0x4000 alternating, half-line steps
//   0x8000      alternating      0x8000000 alternating in pairs
//   0x20000     keep half an "M" free at the right
//   0x80000     Code 39 bar code
//   0xF00000    shadow bands outside left, right, top, bottom
//   0x1000000   no syllable breaks   0x2000000 raised edge
//   0x4000000   nothing when the digits read 0
//   0x10000000  character cells  0x20000000 one line, no wrap
//   0x40000000  only the first wrapped line
inline constexpr int kTsTopLine = 0x4;
inline constexpr int kTsTopLine2 = 0x8;
inline constexpr int kTsRightLine = 0x10;
inline constexpr int kTsRightLine2 = 0x20;
inline constexpr int kTsBottomLine = 0x40;
inline constexpr int kTsBottomLine2 = 0x80;
inline constexpr int kTsLeftLine = 0x100;
inline constexpr int kTsLeftLine2 = 0x200;
inline constexpr int kTsLeft = 0x400;
inline constexpr int kTsCentre = 0x800;
inline constexpr int kTsRight = 0x1000;
inline constexpr int kTsThreeColumns = 0x2000;
inline constexpr int kTsAlternateHalf = 0x4000;
inline constexpr int kTsAlternate = 0x8000;
inline constexpr int kTsKeepHalfM = 0x20000;
inline constexpr int kTsBarCode = 0x80000;
inline constexpr int kTsShadowLeft = 0x100000;
inline constexpr int kTsShadowRight = 0x200000;
inline constexpr int kTsShadowTop = 0x400000;
inline constexpr int kTsShadowBottom = 0x800000;
inline constexpr int kTsNoSyllables = 0x1000000;
inline constexpr int kTsRaised = 0x2000000;
inline constexpr int kTsZeroBlank = 0x4000000;
inline constexpr int kTsAlternatePairs = 0x8000000;
inline constexpr int kTsCharCells = 0x10000000;
inline constexpr int kTsSingleLine = 0x20000000;
inline constexpr int kTsFirstLine = 0x40000000;
inline constexpr int kTsFrameLines = 0x3FC;
inline constexpr int kTsShadows = 0xF00000;
// Four single frame lines, left-aligned: the parameter block's default.
inline constexpr int kTsDefault = 0x554;

// --- Options word of TextDraw (stored; invariant 2) ---------------------------
//
//   bits        meaning
//   0x1         vertical line through the middle of the frame
//   0x2         bar code from the registry; 0xFC its entry (bits 2-7)
//   0xFFF00     text angle, tenths of a degree (bits 8-19)
//   0x700000    TPenStyle of the frame lines (bits 20-22)
//   0x800000    frame only when the text is not empty
//   0x1F000000  character-cell boxes v (bits 24-28): inset DmmToPixels(v - 15)
//   0x40000000  line breaks drawn as blanks
inline constexpr int kToMiddleLine = 0x1;
inline constexpr int kToRegistryBarCode = 0x2;
inline constexpr int kToRegistryShift = 2, kToRegistryMask = 0x3F;
inline constexpr int kToAngleShift = 8, kToAngleMask = 0xFFF;
inline constexpr int kToPenStyleShift = 20, kToPenStyleMask = 0x7;
inline constexpr int kToFrameIfText = 0x800000;
inline constexpr int kToCellBoxShift = 24, kToCellBoxMask = 0x1F;
inline constexpr int kToBreaksAsBlanks = 0x40000000;

// Font style bits of a cell's style word (FrameFontStyle).
inline constexpr int kFsBold = 0x10000;
inline constexpr int kFsItalic = 0x20000;
inline constexpr int kFsUnderline = 0x40000;
inline constexpr int kFsStrikeOut = 0x2;

// The line break and TAB marks of drawn texts (Windows-1252 bytes), and the
// ellipsis that ends a text cut to its rectangle (U+2026 in Windows-1252).
inline constexpr char kLineBreakMark = '\xA7';
inline constexpr char kTabMark = '|';
inline constexpr char kEllipsis = '\x85';

// --- Conversions and geometry -------------------------------------------------

// The one conversion between tenths of a millimetre and the dots of a device
// of dpi dots per inch (MulDiv's rounding: halves away from zero); 0 for a
// dpi of 0. Every other conversion of the print path goes through these.
int DmmToDots(int dmm, int dpi);
int DotsToDmm(int dots, int dpi);
// dmm to pixels (invariant 1); with step > 0 dmm is first snapped to a
// multiple of step. 0 for dmm 0 or a null canvas.
int DmmToPixels(TCanvas* canvas, int dmm, int step = 0);
// Pixels to dmm; with step >= 1 the result is snapped to a multiple of step.
int PixelsToDmm(TCanvas* canvas, int pixels, int step = 0);
int MmToPixels(TCanvas* canvas, int mm);
void MoveRect(TRect& r, int dx, int dy);
// True when b's top-left corner lies in a or a's top-left corner lies in b
// (left and top edges inside, right and bottom outside).
bool InsideRect(const TRect& a, const TRect& b);
bool InsideRect(int aLeft, int aTop, int aRight, int aBottom, int bLeft, int bTop, int bRight,
                int bBottom);
// left <= x < right and top <= y <= bottom: the bottom edge counts as inside.
bool InsideRect(const TRect& r, int x, int y);

// --- Canvas state ---------------------------------------------------------------

// Saves copies of the canvas's font, brush and pen; the destructor puts them
// back. Destroy in reverse order of construction (invariant 3).
class clsPushCanvas {
public:
    explicit clsPushCanvas(TCanvas* canvas);
    virtual ~clsPushCanvas();
    clsPushCanvas(const clsPushCanvas&) = delete;
    clsPushCanvas& operator=(const clsPushCanvas&) = delete;

private:
    TCanvas* canvas_;
};

// --- Drawing ------------------------------------------------------------------

// MoveTo, LineTo with the current pen; exceptions swallowed.
void DrawLine(TCanvas* canvas, int x1, int y1, int x2, int y2);
void DrawCircle(TCanvas* canvas, int x, int y, int r);
// Closed outline through the four corners with that pen colour and width.
void DrawFrame(TCanvas* canvas, const TRect& r, TColor colour, int width);
// The parameters of DrawSmartFrame with their defaults: no second lines,
// no bands, no fill, pen word 0; a site names the fields it changes.
struct clsSmartFrameUG {
    TCanvas* canvas = nullptr;
    int flags = 0;
    TRect rect;
    int dx2 = 0;
    int dy2 = 0;
    int bandWidth = 0;
    TColor bandColour = 0x808080;
    TColor fill = clNone;
    int penWord = 0;
};
// Fill, shadow bands, single and second lines (dx2, dy2 inside the first),
// raised edge and middle line as the flag word (the frame bits of the style
// word) and the pen word (the options word: bit 0 middle line, bits 20-22
// pen style) ask. Nothing unless the flag word has a line, band or
// raised-edge bit.
void DrawSmartFrame(const clsSmartFrameUG& frame);
// DrawSmartFrame with flag word 1 and a white fill: it leaves the canvas as
// it is (kept as the callers know it).
void ClearCanvas(TCanvas* canvas, int width, int height);
void SelectColors(TCanvas* canvas, TColor pen, TColor brush, TColor font, int penWidth);
// A grid of columns x rows lines in not-xor mode (drawing it twice erases
// it), numbered every fifth column and every second row.
void DrawGrid(TCanvas* canvas, int width, int height, int columns, int rows, TColor colour);
// Selects a font into the canvas font and answers it; null for a null canvas
// or an empty name. weight 1 means bold (700); angle in tenths of a degree.
TFont* NewFont(TCanvas* canvas, const quilbase::clsString& name, int points, int weight,
               TColor colour, bool italic, bool underline, bool strikeOut, int angle);
// Each non-empty line i at (0, MulDiv(i, d, n)): d the vertical resolution and
// n linesPerInch, or d the height of "X" and n 1 when linesPerInch is 0.
void Draw(TCanvas* canvas, const quilbase::clsCStrings& lines, int linesPerInch);
// The picture at its size from the first multiple of its size that covers
// the clip rectangle's top-left corner; tiled over the clip rectangle when
// tile is set.
void PaintPicture(TPicture* picture, TCanvas* canvas, bool tile);
void StretchPaintPicture(TPicture* picture, TCanvas* canvas);
// Metafiles from files load empty here, so nothing is drawn; true.
bool DrawMetaFile(TCanvas* canvas, const quilbase::clsString& fileName, const TRect& r);
// A 1-bit bitmap enlarged into (left, top, width, height): black cells where
// its pixels are 0.
void PixelStretchBitmap(TCanvas* canvas, TBitmap* bitmap, int left, int top, int width, int height);

// --- Capture and images -------------------------------------------------------

// The control's own pixels (children included) as a bitmap written to out:
// as format when given (format->Assign(bitmap), then its SaveToStream), else
// as BMP. previous, when given, receives a copy of the capture.
void ControlToBmp(TWinControl* control, TMemoryStream* out, TGraphic* format = nullptr,
                  TBitmap* previous = nullptr);
void ControlToBmp(TWinControl* control, const quilbase::clsString& fileName,
                  TGraphic* format = nullptr, TBitmap* previous = nullptr);
// Captures the control into a temporary "Snap" BMP file and opens it with
// the default viewer.
void SnapShot(TWinControl* control);
// A new TBitmap for bytes starting "BM" (any case), a new TJPEGImage for
// bytes starting FF D8; null otherwise. A load error leaves the graphic
// empty, and why (when given) then holds what the load raised; the caller
// frees the graphic.
std::unique_ptr<TGraphic> LoadImage(const quilbase::clsString& data,
                                    quilbase::clsString* why = nullptr);
// One tab stop of width dialog units; 0 for a null control.
int SetTabStops(TWinControl* control, int width);

// --- Text drawing engine --------------------------------------------------------

// The parameters of TextDraw with their defaults. The defaults draw the
// grey-shadowed label: drawn, not measured, with a 30-wide grey shadow where
// the style asks for one, no options and no insets; a site names the fields
// it changes (TextDraw({.canvas = c, .text = t, .rect = r, .marginX = 3})).
struct clsTextOutUG {
    TCanvas* canvas = nullptr;
    quilbase::clsString text;
    TRect rect;
    int style = kTsDefault;
    int options = 0;
    int indent = 1;
    int topOffset = 1;
    int marginX = 1;
    int marginY = 1;
    bool measureOnly = false;
    int shadowWidth = 30;
    TColor shadowColour = 0x808080;
    TColor background = clDefault;
    int rightInset = 0;
    int bottomInset = 0;
    // Set, when given, to why a bar code style draws no bars (the text
    // holds what Code 39 has not, or the rectangle has no room for them);
    // empty when it draws them, or for another style.
    quilbase::clsString* barCodeFault = nullptr;
};

// How TextDraw breaks a line. FittingLength: the longest prefix of rest no
// wider than width on the canvas, at least one character when rest does not
// fit whole. LineBreak: where a line of rest breaks when its first len
// characters fit: after the last whole word of them (the blanks of the break
// go to neither line); in a word longer than the line, at its last syllable
// boundary not beyond len when syllables are allowed, else after len.
int FittingLength(TCanvas* canvas, std::string_view rest, int width);
int LineBreak(std::string_view rest, int len, bool syllables);

// Draws text into rect (unless measureOnly) and answers the height used:
// topOffset + marginY + the text height. Nothing for a rectangle without
// width (answers topOffset).
int TextDraw(TCanvas* canvas, const quilbase::clsString& text, const TRect& rect, int style,
             int indent, int topOffset, int marginX, int marginY, bool measureOnly, int shadowWidth,
             TColor shadowColour, TColor background, int options, int rightInset = 0,
             int bottomInset = 0);
int TextDraw(const clsTextOutUG& block);
// The text that TextDraw, given these arguments and the canvas as it stands,
// keeps inside rect: its lines no wider than the text's area (invariant 6)
// and their height within rect less marginY and bottomInset at the bottom.
// A text that does not fit makes the canvas font smaller, a point at a time
// down to floorPoints (a smaller font stays), and the canvas keeps the size
// found; past the floor the text is cut at its end and given kEllipsis (the
// ellipsis alone when not even one line fits). Bar codes, character cells,
// three-column and turned texts come back as they are.
quilbase::clsString FitText(TCanvas* canvas, const quilbase::clsString& text, const TRect& rect,
                            int style, int indent, int topOffset, int marginX, int marginY,
                            int options, int rightInset, int bottomInset, int floorPoints);
// The same, the block's fields standing for the arguments of the same names
// (its measureOnly, shadow and background unused).
quilbase::clsString FitText(const clsTextOutUG& block, int floorPoints);
// Measures, grows the rectangle to the text when it is lower, then draws
// (the block's measureOnly unused).
int TextBox(const clsTextOutUG& block);
// Rectangle with the current pen and brush, the text inside it at its
// top-left corner.
void RectText(TCanvas* canvas, const TRect& rect, const quilbase::clsString& text);
TFontStyles FrameFontStyle(int bits);
// Copies one byte from source to destination when the two differ: a set of
// font styles is one byte wide in the stored formats, so its copy is one
// byte too.
void MoveChar(unsigned char& destination, unsigned char source);

// --- Bar code registry ----------------------------------------------------------

// The class names of the registry entries 0..11 (0: none).
inline constexpr const char* kBarCodeRegistryNames[] = {"",
                                                        "clsBarCodeDataMatrixECC200",
                                                        "clsBarCodeEAN39",
                                                        "clsBarCodeC128A",
                                                        "clsBarCodeC128B",
                                                        "clsBarCodeC128C",
                                                        "clsBarCodePDF417",
                                                        "clsBarCode25i",
                                                        "clsBarCodeITF6",
                                                        "clsBarCodeITF14",
                                                        "clsBarCodeITF16",
                                                        "clsBarCodeQR"};
inline constexpr int kBarCodeRegistryEntries = 12;
// Hands a drawer to the registry under its class name (replacing one of the
// same name). The registry starts empty.
void RegisterBarCode(const quilbase::clsString& className, std::unique_ptr<clsBarCode> drawer);
// The drawer of a registry entry number (above 11 counts as 0), or null.
clsBarCode* RegisteredBarCode(int entry);
