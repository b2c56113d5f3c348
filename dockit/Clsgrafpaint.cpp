// Painting of flowchart graphs and boxes on a canvas: the page and its grid,
// the boxes by kind, the selection frame, the run-state flags and the links
// with their end marks (a square at the source, a circle at the target).
#include "QuilBase/Scopes.h"
#include "dockit/Clsbox.h"
#include "dockit/Clsgraf.h"
#include "platform/vcl/core/Sysutils.h"
#include "platform/vcl/gui/Canvas.h"
#include "platform/vcl/gui/Images.h"
#include "utilities/core/Utilitiescomuni.h"
#include "utilities/gui/Utilitiesgrafiche.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace quilgrafica {

namespace {

// The frame word of box texts: four single lines, centred, shadow bands at
// the right and bottom, no syllable breaks, a raised edge.
constexpr int kBoxTextStyle = 0x1A00954;
// The frame word of the run-state flags: four single lines.
constexpr int kFlagStyle = 340;
// TColor keeps blue in the high byte and red in the low one, so 0xFF0000 is pure blue, and
// 0x0000FF below is pure red.
constexpr TColor kSelectionColour = 0xFF0000;
constexpr TColor kFlagShadow = 0x808080;
constexpr TColor kRaisedFlag = 0x00FF00;
constexpr TColor kLoweredFlag = 0x0000FF;

// Frames and sizes read from a text may be anything: sums and offsets are
// taken in 64 bits and kept within what a canvas can take.
constexpr std::int64_t kFar = std::int64_t(1) << 28;

// Clamping comes before the cast, so the narrowing to int cannot overflow: 3000000000 comes out as
// 268435456, and values within the limit pass unchanged.
int Fit(std::int64_t v) {
    return static_cast<int>(std::clamp(v, -kFar, kFar));
}

TRect Fit(const TRect& r) {
    return TRect(Fit(r.Left), Fit(r.Top), Fit(r.Right), Fit(r.Bottom));
}

} // namespace

// Paints in two passes over the boxes, bodies first and links second, so that a link line is never
// hidden under a box painted later. The page size and character grid must be set beforehand, as
// DrawOn does with SetPage.
void clsGraf::Paint(TCanvas* canvas, bool fill, bool drawFlags, bool showText, bool showName) {
    if (!canvas) return;
    // What was drawn stays.
    quilbase::Quietly([&] {
        // Without the opaque flag, text output does not fill the rectangle behind the letters.
        canvas->SetTextFlags(canvas->TextFlags() & ~ETO_OPAQUE);
        canvas->Brush()->SetColor(clWhite);
        if (fill) canvas->FillRect(TRect(0, 0, PageWidth, PageHeight));
        if (GridShow) DrawGrid(canvas, PageWidth, PageHeight, CharsX, CharsY, GridColor);
        canvas->Pen()->SetColor(clBlack);
        canvas->Pen()->SetStyle(psSolid);
        for (int i = 0; i < Count(); ++i)
            if (clsBox* box = GetValue(i))
                box->Paint(canvas, box == Selected, drawFlags, showText, showName);
        // This pen outlines the circles at the link targets. PaintLinks changes the pen only for
        // the line itself and then puts this colour back.
        canvas->Pen()->SetColor(kSelectionColour);
        for (int i = 0; i < Count(); ++i)
            if (clsBox* box = GetValue(i)) box->PaintLinks(canvas, this);
        canvas->Pen()->SetColor(clBlack);
    });
}

void clsBox::Paint(TCanvas* canvas, bool, bool drawFlags, bool, bool) {
    if (drawFlags) PaintState(canvas);
}

// An empty FontName or a zero FontSize keeps whatever the canvas font holds at that moment; the
// colour is set on each call.
void clsBox::ApplyFont(TCanvas* canvas) const {
    TFont* font = canvas->Font();
    if (FontName.Length() > 0) font->SetName(ToAnsi(FontName));
    if (FontSize != 0) font->SetSize(FontSize);
    font->SetColor(FontColor);
}

// Draws one line per link, from the edge of this box that faces the target to the opposite edge of
// the target. Null entries in Links are skipped. The brush colour is restored at the end, and the
// early return comes before anything on the canvas is changed.
void clsBox::PaintLinks(TCanvas* canvas, clsGraf* graph) {
    if (!canvas || !graph || Links.Count() == 0) return;
    const TColor brushWas = canvas->Brush()->Color();
    // Links leave and arrive l2 off the centre, on a side that depends on the direction, so A to B
    // and B to A run in separate lanes. With LinkSize 4 a link going down lies 8 to the right of
    // the centres and one going up 8 to the left.
    const std::int64_t L = LinkSize, l2 = 2 * L;
    // The sum of two edges may exceed 32 bits, so one operand is widened first. Edges 10 and 110
    // give a centre of 60.
    const std::int64_t cx = (std::int64_t(Frame.Left) + Frame.Right) / 2;
    const std::int64_t cy = (std::int64_t(Frame.Top) + Frame.Bottom) / 2;
    for (int i = 0; i < Links.Count(); ++i) {
        const clsBox* target = Links.GetValue(i);
        if (!target) continue;
        const TRect& t = target->Frame;
        const std::int64_t tcx = (std::int64_t(t.Left) + t.Right) / 2;
        const std::int64_t tcy = (std::int64_t(t.Top) + t.Bottom) / 2;
        TPoint start, end;
        // The vertical tests come first: a target both above and to the left is joined through the
        // top edge. The last branch takes targets to the right and also those that overlap or
        // touch this box.
        if (t.Bottom < Frame.Top) { // wholly above
            start = {Fit(cx - l2), Frame.Top};
            end = {Fit(tcx - l2), t.Bottom};
        } else if (Frame.Bottom < t.Top) { // wholly below
            start = {Fit(cx + l2), Frame.Bottom};
            end = {Fit(tcx + l2), t.Top};
        } else if (t.Right < Frame.Left) { // to the left
            start = {Frame.Left, Fit(cy - l2)};
            end = {t.Right, Fit(tcy - l2)};
        } else {
            start = {Frame.Right, Fit(cy + l2)};
            end = {t.Left, Fit(tcy + l2)};
        }
        // Both ends are aligned before drawing, so the line and its end marks share the same
        // aligned points.
        start = {graph->AlignX(start.x), graph->AlignY(start.y)};
        end = {graph->AlignX(end.x), graph->AlignY(end.y)};
        const TColor penWas = canvas->Pen()->Color();
        canvas->Pen()->SetColor(LinkLineColor);
        DrawLine(canvas, start.x, start.y, end.x, end.y);
        canvas->Pen()->SetColor(penWas);
        canvas->Brush()->SetColor(LinkSrcColor);
        // The mark reaches L to each side of the start point, so its side is 2 * L; the circle at
        // the other end has the same extent.
        canvas->FillRect(
            TRect(Fit(start.x - L), Fit(start.y - L), Fit(start.x + L), Fit(start.y + L)));
        canvas->Brush()->SetColor(LinkDstColor);
        canvas->Ellipse(Fit(end.x - L), Fit(end.y - L), Fit(end.x + L), Fit(end.y + L));
    }
    canvas->Brush()->SetColor(brushWas);
}

// Draws the run-state flag at the top left corner, all measures being multiples of ShadowWidth;
// states other than 2 and 3 draw nothing. With ShadowWidth 4 and the corner at (100, 100), state 2
// fills (76, 60) to (100, 76) on a pole rising to (100, 60). State 3 fills (60, 100) to (76, 124)
// under a pole lying along y = 100.
void clsBox::PaintState(TCanvas* canvas) {
    const std::int64_t s = ShadowWidth;
    const std::int64_t l = Frame.Left, t = Frame.Top;
    const int band = Fit(s);
    if (RunState == 2) {
        DrawSmartFrame({.canvas = canvas,
                        .flags = kFlagStyle,
                        .rect = TRect(Fit(l - 6 * s), Fit(t - 10 * s), Fit(l), Fit(t - 6 * s)),
                        .dx2 = 1,
                        .dy2 = 1,
                        .bandWidth = band,
                        .bandColour = kFlagShadow,
                        .fill = kRaisedFlag});
        DrawLine(canvas, Fit(l), Fit(t), Fit(l), Fit(t - 10 * s));
    } else if (RunState == 3) {
        DrawSmartFrame({.canvas = canvas,
                        .flags = kFlagStyle,
                        .rect = TRect(Fit(l - 10 * s), Fit(t), Fit(l - 6 * s), Fit(t + 6 * s)),
                        .dx2 = 1,
                        .dy2 = 1,
                        .bandWidth = band,
                        .bandColour = kFlagShadow,
                        .fill = kLoweredFlag});
        DrawLine(canvas, Fit(l - 10 * s), Fit(t), Fit(l), Fit(t));
    }
}

void clsBoxRectangle::Paint(TCanvas* canvas, bool selected, bool drawFlags, bool showText,
                            bool showName) {
    ApplyFont(canvas);
    // Name and text are joined by a line break only when the name is shown, so text alone does not
    // begin with a blank line, and an empty text adds nothing after the name.
    clsString shown = showName ? Name : clsString();
    if (showText && Text.Length() > 0) {
        if (showName) shown += '\n';
        shown += Text;
    }
    const int shadow = Fit(ShadowWidth);
    // The selection frame lies outside the box by twice the shadow width: a box from 100 to 200
    // with shadow 4 gets a frame from 92 to 208. Adding in 64 bits keeps extreme frames from
    // overflowing before Fit.
    if (selected) {
        const std::int64_t w = 2 * std::int64_t(shadow);
        DrawFrame(canvas,
                  TRect(Fit(Frame.Left - w), Fit(Frame.Top - w), Fit(Frame.Right + w),
                        Fit(Frame.Bottom + w)),
                  kSelectionColour, shadow);
    }
    TextDraw({.canvas = canvas,
              .text = shown,
              .rect = Fit(Frame),
              .style = kBoxTextStyle,
              .marginX = 0,
              .marginY = 0,
              .shadowWidth = shadow,
              .shadowColour = ShadowColor,
              .background = FillColor});
    if (drawFlags) PaintState(canvas);
}

// Frame serves here as two end points, not as an area: the line runs from (Left, Top) to (Right,
// Bottom) in the canvas's current pen. Selection, flags and texts are ignored.
void clsBoxLine::Paint(TCanvas* canvas, bool, bool, bool, bool) {
    const TRect line = Fit(Frame);
    DrawLine(canvas, line.Left, line.Top, line.Right, line.Bottom);
}

// The rectangle is painted first and the picture is stretched over its whole frame, on top of the
// text. With no file name or a missing file only the rectangle remains. The file is loaded again
// on each paint.
void clsBoxPicture::Paint(TCanvas* canvas, bool selected, bool drawFlags, bool showText,
                          bool showName) {
    clsBoxRectangle::Paint(canvas, selected, drawFlags, showText, showName);
    if (FileName.Length() == 0 || !FileExists(ToAnsi(FileName))) return;
    // An unreadable picture leaves the plain rectangle.
    quilbase::Quietly([&] {
        TPicture picture;
        picture.LoadFromFile(ToAnsi(FileName));
        canvas->StretchDraw(Fit(Frame), picture.Graphic());
    });
}

} // namespace quilgrafica
