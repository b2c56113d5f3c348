// Clsbarcode: the drawers of one-dimensional bar codes on a canvas
// (clsBarCode) and the Code 39 drawer (clsBarCodeEAN39, the class name the
// system stores for it), with the characters printed under the bars and a
// two-part caption below them.
//
// Invariants:
//   1. The pattern table is one constant table, indexed by symbol value:
//      entry 0 is the start/stop character "*", entry v + 1 the data
//      character of Code 39 value v (kCode39Symbols[v]). Each entry holds the
//      nine elements bar, space, bar, ... bar; bit i (least significant
//      first) set when element i is wide. Exactly three of nine are wide.
//   2. The encoded form holds one byte a symbol; the text is read in capitals
//      (Code 39 has no small letters: "abc" is "ABC"), and characters outside
//      the Code 39 set are skipped; no check character:
//
//        byte     value
//        0        0xFF  start (pattern 0)
//        1 .. n   Code 39 value + 1 of each data character kept
//        n + 1    0xFF  stop (pattern 0)
//   3. A character is 7 narrow and 3 wide elements with its gap; wide is
//      2.7 narrow, so a symbol is 151 tenths of a narrow element. Each side
//      of the bars keeps a quiet zone of kCode39QuietModules narrow elements,
//      painted in the space colour, without which a scanner finds no start.
//      Narrow is the drawing width over the code's tenths and the quiet
//      zones', wide 2.7 narrow, both truncated, so the bars and their quiet
//      zones never reach past the rectangle's width.
//   4. Draw leaves the canvas's font, brush and pen as it found them.
#pragma once

#include "QuilBase/Clsstring.h"
#include "platform/vcl/gui/Canvas.h"

#include <cstdint>

class clsBarCode {
public:
    explicit clsBarCode(const std::uint16_t* patterns) : patterns(patterns) {}
    // Virtual operations, in slot order.
    virtual ~clsBarCode() = default;
    // Draws into rect; with pixelUnits the rectangle and margins are pixels,
    // else millimetres. Font sizes are points.
    virtual void Draw(TCanvas* canvas, const TRect& rect, bool pixelUnits, int verticalMargin,
                      int horizontalMargin, int characterFontSize, int captionFontSize) = 0;
    virtual quilbase::clsString GetEncoded() = 0;

    const std::uint16_t* patterns;
    quilbase::clsString text;
    // First line printed at the left under the code, last line at the right.
    quilbase::clsString caption;
};

// The Code 39 characters in value order (0-9 = 0-9, A-Z = 10-35, then 36-42).
inline constexpr char kCode39Symbols[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
inline constexpr int kCode39SymbolCount = 43;
// Invariant 1: entry 0 "*", entry v + 1 the character of value v.
inline constexpr std::uint16_t kCode39Patterns[kCode39SymbolCount + 1] = {
    0x052, 0x058, 0x109, 0x10C, 0x00D, 0x118, 0x019, 0x01C, 0x148, 0x049, 0x04C,
    0x121, 0x124, 0x025, 0x130, 0x031, 0x034, 0x160, 0x061, 0x064, 0x070, 0x181,
    0x184, 0x085, 0x190, 0x091, 0x094, 0x1C0, 0x0C1, 0x0C4, 0x0D0, 0x103, 0x106,
    0x007, 0x112, 0x013, 0x016, 0x142, 0x043, 0x046, 0x02A, 0x08A, 0x0A2, 0x0A8};
inline constexpr TColor kCode39BarColour = 0x000000;
inline constexpr TColor kCode39SpaceColour = 0xFFFFFF;
// The start/stop byte of the encoded form.
inline constexpr unsigned char kCode39StartStop = 0xFF;
// The quiet zone on each side, in narrow elements (invariant 3).
inline constexpr int kCode39QuietModules = 10;

// The Code 39 value of a character, or -1 when it has none (a small letter
// has none: GetEncoded reads it as its capital).
int Code39Value(char c);

class clsBarCodeEAN39 : public clsBarCode {
public:
    clsBarCodeEAN39() : clsBarCode(kCode39Patterns) {}
    void Draw(TCanvas* canvas, const TRect& rect, bool pixelUnits, int verticalMargin,
              int horizontalMargin, int characterFontSize, int captionFontSize) override;
    // 0xFF, value + 1 of each Code 39 character of text in capitals, 0xFF.
    quilbase::clsString GetEncoded() override;
    // Why Draw, given the same arguments, would draw no bars: the rectangle
    // too low for them under the characters and caption, or too narrow for
    // the narrowest element; empty when the bars fit.
    quilbase::clsString RoomFault(TCanvas* canvas, const TRect& rect, bool pixelUnits,
                                  int verticalMargin, int horizontalMargin, int characterFontSize,
                                  int captionFontSize);

private:
    // The narrow element and the bars' height Draw works with; the canvas's
    // font left at the character size.
    struct Room {
        int x0 = 0, y0 = 0, width = 0, height = 0;
        int narrow = 0, barHeight = 0, captionHeight = 0;
    };
    Room Measure(TCanvas* canvas, const TRect& rect, bool pixelUnits, int verticalMargin,
                 int horizontalMargin, int characterFontSize, int captionFontSize, int symbols);
};

// The text a Code 39 bar code writes for text, as a person reads it: in
// capitals, a comma between two digits as the point Code 39 holds ("6,50"
// is "6.50"), and in a number with such a comma the points that group its
// thousands left out ("3.372,13" is "3372.13"). Empty, with why in fault,
// when text holds a character Code 39 has not (drawn without it, the code
// would read as another text). *capitals, when given, to how the code
// writes a text that holds small letters, which it writes as capitals (a
// scanner reads "ABC 6.50" for "abc 6,50"), so the person can be told;
// empty otherwise.
quilbase::clsString Code39Text(const quilbase::clsString& text, quilbase::clsString& fault,
                               quilbase::clsString* capitals = nullptr);
