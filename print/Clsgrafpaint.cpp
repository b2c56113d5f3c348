// Painting of flowchart graphs and boxes on a canvas: the page and its grid,
// the boxes by kind, the selection frame, the run-state flags and the links
// with their end marks (a square at the source, a circle at the target).
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Images.h"
#include "platform/vcl/Sysutils.h"
#include "print/Clsbox.h"
#include "print/Clsgraf.h"
#include "utilities/Utilitiescomuni.h"
#include "utilities/Utilitiesgrafiche.h"

#include <memory>

namespace quilgrafica {

namespace {

// The frame word of box texts: four single lines, centred, shadow bands at
// the right and bottom, no syllable breaks, a raised edge.
constexpr int kBoxTextStyle = 0x1A00954;
// The frame word of the run-state flags: four single lines.
constexpr int kFlagStyle = 340;
// TColor keeps blue in the high byte and red in the low one, so 0xFF0000 is blue and 0x0000FF
// below is red.
constexpr TColor kSelectionColour = 0xFF0000;
constexpr TColor kFlagShadow = 0x808080;
constexpr TColor kRaisedFlag = 0x00FF00;
constexpr TColor kLoweredFlag = 0x0000FF;

} // namespace

// Draws back to front: page, grid, boxes in collection order, then links. A later box covers an
// earlier one where they overlap. An exception ends the drawing at that point and does not reach
// the caller.
void clsGraf::Paint(TCanvas* canvas, bool fill, bool drawFlags, bool showText, bool showName) {
    if (!canvas) return;
    try {
        // Without ETO_OPAQUE, text output does not fill its own background, so what lies behind
        // the letters stays visible. The flag is not put back on return.
        canvas->SetTextFlags(canvas->TextFlags() & ~ETO_OPAQUE);
        canvas->Brush()->SetColor(clWhite);
        if (fill) canvas->FillRect(TRect(0, 0, PageWidth, PageHeight));
        if (GridShow) DrawGrid(canvas, PageWidth, PageHeight, CharsX, CharsY, GridColor);
        canvas->Pen()->SetColor(clBlack);
        canvas->Pen()->SetStyle(psSolid);
        for (int i = 0; i < Count(); ++i)
            if (clsBox* box = GetValue(i))
                box->Paint(canvas, box == Selected, drawFlags, showText, showName);
        canvas->Pen()->SetColor(kSelectionColour);
        // Links need a second pass: drawn together with their box, they could be covered by boxes
        // painted later.
        for (int i = 0; i < Count(); ++i)
            if (clsBox* box = GetValue(i)) box->PaintLinks(canvas, this);
        canvas->Pen()->SetColor(clBlack);
    } catch (...) {
        // What was drawn stays.
    }
}

void clsBox::Paint(TCanvas* canvas, bool, bool drawFlags, bool, bool) {
    if (drawFlags) PaintState(canvas);
}

// An empty name or a size of 0 leaves what the canvas already has, which may be the font of the
// box painted before; the colour is set in every case.
void clsBox::ApplyFont(TCanvas* canvas) const {
    TFont* font = canvas->Font();
    if (FontName.Length() > 0) font->SetName(ToAnsi(FontName));
    if (FontSize != 0) font->SetSize(FontSize);
    font->SetColor(FontColor);
}

// The side a link leaves from is chosen by position, vertical separation first. With Frame
// (100,100,200,150), a target at (300,200,400,250) and LinkSize 4, the target counts as below
// although it is also to the right: the line runs from (158,150) to (358,200) before alignment.
// The shift of 2 * LinkSize off the centre has opposite signs for opposite directions, so two
// boxes linked to each other get two separate lines.
void clsBox::PaintLinks(TCanvas* canvas, clsGraf* graph) {
    if (!canvas || !graph || Links.Count() == 0) return;
    const TColor brushWas = canvas->Brush()->Color();
    const int l2 = 2 * LinkSize;
    const int cx = (Frame.Left + Frame.Right) / 2, cy = (Frame.Top + Frame.Bottom) / 2;
    for (int i = 0; i < Links.Count(); ++i) {
        const clsBox* target = Links.GetValue(i);
        if (!target) continue;
        const TRect& t = target->Frame;
        const int tcx = (t.Left + t.Right) / 2, tcy = (t.Top + t.Bottom) / 2;
        TPoint start, end;
        if (t.Bottom < Frame.Top) { // wholly above
            start = {cx - l2, Frame.Top};
            end = {tcx - l2, t.Bottom};
        } else if (Frame.Bottom < t.Top) { // wholly below
            start = {cx + l2, Frame.Bottom};
            end = {tcx + l2, t.Top};
        } else if (t.Right < Frame.Left) { // to the left
            start = {Frame.Left, cy - l2};
            end = {t.Right, tcy - l2};
        } else {
            // Besides targets to the right, this takes those that overlap or touch the box, since
            // the tests above are strict.
            start = {Frame.Right, cy + l2};
            end = {t.Left, tcy + l2};
        }
        // Both ends are aligned before anything is drawn, so the line and its two marks share the
        // same points.
        start = {graph->AlignX(start.x), graph->AlignY(start.y)};
        end = {graph->AlignX(end.x), graph->AlignY(end.y)};
        const TColor penWas = canvas->Pen()->Color();
        canvas->Pen()->SetColor(LinkLineColor);
        DrawLine(canvas, start.x, start.y, end.x, end.y);
        canvas->Pen()->SetColor(penWas);
        canvas->Brush()->SetColor(LinkSrcColor);
        canvas->FillRect(
            TRect(start.x - LinkSize, start.y - LinkSize, start.x + LinkSize, start.y + LinkSize));
        canvas->Brush()->SetColor(LinkDstColor);
        canvas->Ellipse(end.x - LinkSize, end.y - LinkSize, end.x + LinkSize, end.y + LinkSize);
    }
    canvas->Brush()->SetColor(brushWas);
}

// The flag lies outside the frame and scales with ShadowWidth. For a corner at (100,100) and a
// width of 2, state 2 fills (88,80) to (100,88) on an upright pole, and state 3 fills (80,100) to
// (88,112) on a level one. Other states draw nothing.
void clsBox::PaintState(TCanvas* canvas) {
    const int s = ShadowWidth;
    const int l = Frame.Left, t = Frame.Top;
    if (RunState == 2) {
        DrawSmartFrame(canvas, kFlagStyle, l - 6 * s, t - 10 * s, l, t - 6 * s, 1, 1, s,
                       kFlagShadow, kRaisedFlag, 0);
        DrawLine(canvas, l, t, l, t - 10 * s);
    } else if (RunState == 3) {
        DrawSmartFrame(canvas, kFlagStyle, l - 10 * s, t, l - 6 * s, t + 6 * s, 1, 1, s,
                       kFlagShadow, kLoweredFlag, 0);
        DrawLine(canvas, l - 10 * s, t, l, t);
    }
}

void clsBoxRectangle::Paint(TCanvas* canvas, bool selected, bool drawFlags, bool showText,
                            bool showName) {
    ApplyFont(canvas);
    clsString shown = showName ? Name : clsString();
    if (showText && Text.Length() > 0) {
        if (showName) shown += '\n';
        shown += Text;
    }
    // The selection frame is widened by twice ShadowWidth on each side, so it surrounds the box
    // instead of being covered by the text drawn next.
    if (selected) {
        const int w = 2 * ShadowWidth;
        DrawFrame(canvas, TRect(Frame.Left - w, Frame.Top - w, Frame.Right + w, Frame.Bottom + w),
                  kSelectionColour, ShadowWidth);
    }
    TextDraw(canvas, shown, Frame, kBoxTextStyle, 1, 1, 0, 0, false, ShadowWidth, ShadowColor,
             FillColor, 0, 0, 0);
    if (drawFlags) PaintState(canvas);
}

void clsBoxLine::Paint(TCanvas* canvas, bool, bool, bool, bool) {
    DrawLine(canvas, Frame.Left, Frame.Top, Frame.Right, Frame.Bottom);
}

// The rectangle is painted first and the picture stretched over its whole Frame, so the text stays
// as the fallback for a missing or unreadable file. The state flag and selection frame lie outside
// Frame and remain visible.
void clsBoxPicture::Paint(TCanvas* canvas, bool selected, bool drawFlags, bool showText,
                          bool showName) {
    clsBoxRectangle::Paint(canvas, selected, drawFlags, showText, showName);
    if (FileName.Length() == 0 || !FileExists(ToAnsi(FileName))) return;
    try {
        TPicture picture;
        picture.LoadFromFile(ToAnsi(FileName));
        canvas->StretchDraw(Frame, picture.Graphic());
    } catch (...) {
        // An unreadable picture leaves the plain rectangle.
    }
}

} // namespace quilgrafica
