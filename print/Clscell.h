// Clscell: clsCell, a rectangle of text, and optionally a picture, placed on
// a page of a cell document. Its rectangle is given in dmm and may be tied
// to the content area's edges (its own flags) and to earlier cells (its
// links, Clslinkcell). Laying a cell out and drawing it are one routine,
// Draw, run in two modes: the layout converts, places and measures (the cell
// grows to the height its text needs), the drawing draws what the layout
// placed.
//
// Flags of a cell (ccWichPage):
//   0x04, 0x10, 0x20  printed on every page it is drawn on
//   0x01, 0x40        printed on its EffectivePage
//   0x02 / 0x08       printed on the first / the last page
//   0x0080 0x0100 0x0200 0x0400  left / top / right / bottom := the content's
//   0x0800 0x1000 0x2000 0x4000  the same, keeping the width / height
//   0x8000            "#PAGE#", "#MAXPAGE#", "#N#" replaced by page numbers
//
// Invariants:
//   1. The layout makes at most three passes: a cell whose text needs more
//      than its rectangle grows and is placed again, at most twice.
//   2. Rect, EffectivePage and EffectiveStyle are what the last layout made;
//      drawing reads them and changes nothing of the cell.
//   3. Links and their order belong to the cell; a link target is not owned.
//   4. Without a surface or a canvas Draw answers 0 and changes nothing.
#pragma once

#include "QuilBase/Clspcollection.h"
#include "platform/vcl/core/Ansistring.h"
#include "platform/vcl/core/Types.h"
#include "print/Clslinkcell.h"
#include "print/Picturepos.h"

#include <cstdint>

class clsCanvas;
class TGraphic;

using ccWichPage = int;

namespace cellflags {
inline constexpr int kEveryPage = 0x04 | 0x10 | 0x20;
inline constexpr int kOwnPage = 0x01 | 0x40;
inline constexpr int kFirstPage = 0x02;
inline constexpr int kLastPage = 0x08;
inline constexpr int kLeftEdge = 0x0080;
inline constexpr int kTopEdge = 0x0100;
inline constexpr int kRightEdge = 0x0200;
inline constexpr int kBottomEdge = 0x0400;
inline constexpr int kLeftKeepWidth = 0x0800;
inline constexpr int kTopKeepHeight = 0x1000;
inline constexpr int kRightKeepWidth = 0x2000;
inline constexpr int kBottomKeepHeight = 0x4000;
inline constexpr int kPageNumbers = 0x8000;
// Frame bits TextDraw keeps without frames: lines (bits 2-9) and pen style
// bits 20-23 go.
inline constexpr int kNoFramesMask = static_cast<int>(0xFF0FFC03u);
} // namespace cellflags

class clsCell {
public:
    clsCell(const AnsiString& text, int style, const TRect& rectDmm, int page, int flags, int spare,
            int recordNumber, int copy);
    clsCell(const clsCell&) = delete;
    clsCell& operator=(const clsCell&) = delete;

    // A new link at the end; nothing for a null target. Answers the cell.
    clsCell* AddLink(clsCell* target, unsigned flags, int gapDmm);
    void SetPicture(TGraphic* picture, int mode, int widthDmm, int marginDmm);
    // Lays out (layout) or draws the cell for page; offsetDmm (x, y) moves
    // the drawing; *printed gets the print condition. The text height.
    int Draw(clsCanvas* surface, int page, bool layout, bool noFrames, bool* printed,
             const int* offsetDmm);

    TRect RectDmm;
    TRect Rect;
    TRect SavedRect;
    TGraphic* Picture = nullptr;
    // Why the picture named for the cell gave none: drawn for paper or PDF
    // the cell raises it, on the screen it draws without the picture.
    quilbase::clsString PictureFailure;
    enPicturePos PictureMode = ppStretch;
    int PictureWidthDmm = 0;
    int PictureMarginDmm = 0;
    int StyleIndex;
    int EffectiveStyle;
    int Page;
    int EffectivePage;
    int Copy;
    ccWichPage Flags;
    int RecordNumber;
    AnsiString Text;
    bool Grayed = false;
    bool Clickable = true;
    quilbase::clsPCollection<clsLinkCell> Links{1};
    int Spare;
};
