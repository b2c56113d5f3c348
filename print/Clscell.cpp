/*
 * Lays out one cell and draws it, both through Draw. With layout set it turns RectDmm into pixels,
 * fits it to the content area, applies the links in their order and measures the text, repeating
 * while the text makes the cell taller. Without layout it draws from the Rect, EffectiveStyle and
 * EffectivePage that the last layout left, so a layout call must come first. Links read those same
 * fields from their target cells, so a target has to be laid out before the cells that point to
 * it.
 */
#include "print/Clscell.h"

#include "QuilBase/Scopes.h"
#include "platform/vcl/core/Sysutils.h"
#include "platform/vcl/gui/Graphics.h"
#include "platform/vcl/gui/Images.h"
#include "print/Clscanvasquilprinter.h"
#include "print/Quilprinter.h"
#include "print/Quilstyle.h"
#include "utilities/core/Utilitiescomuni.h"
#include "utilities/gui/Utilitiesgrafiche.h"
#include "win/Winkernel.h"

#include <algorithm>

using quilbase::clsString;

namespace {

constexpr int kPasses = 3;
// Frame flags and shadow of a cell without a style (its colour a new
// style's, kStyleShadowColor).
constexpr int kDefaultFrame = 340;
constexpr int kDefaultShadowDmm = 30;

// Dmm to pixels through the engine behind the surface, or at the canvas's
// resolution without one.
struct Scale {
    TQuilPrinter* printer;
    TCanvas* canvas;
    int X(int dmm) const { return printer ? printer->DmmToPixelX(dmm) : DmmToPixels(canvas, dmm); }
    int Y(int dmm) const { return printer ? printer->DmmToPixelY(dmm) : DmmToPixels(canvas, dmm); }
};

// The cell's own flags against the content area C.
void PlaceOnContent(TRect& r, const TRect& saved, int flags, const TRect& c) {
    using namespace cellflags;
    // Plain edges are set first, since the width and height rules below build on them. With
    // content from 100 to 500 and a saved width of 50, kRightKeepWidth gives Right 500 and Left
    // 450; kLeftEdge with kRightEdge stretches the cell from 100 to 500.
    if (flags & (kLeftEdge | kLeftKeepWidth)) r.Left = c.Left;
    if (flags & (kRightEdge | kRightKeepWidth)) r.Right = c.Right;
    if (flags & (kTopEdge | kTopKeepHeight)) r.Top = c.Top;
    if (flags & (kBottomEdge | kBottomKeepHeight)) r.Bottom = c.Bottom;
    if (flags & kLeftKeepWidth) r.Right = r.Left + saved.Width();
    if (flags & kRightKeepWidth) r.Left = r.Right - saved.Width();
    if (flags & kTopKeepHeight) r.Bottom = r.Top + saved.Height();
    if (flags & kBottomKeepHeight) r.Top = r.Bottom - saved.Height();
}

// One link's rules, in the order of the table in Clslinkcell.h.
void ApplyLink(clsCell& cell, const clsLinkCell& link, const Scale& scale) {
    using namespace linkflags;
    const clsCell& target = *link.Target;
    const TRect& t = target.Rect;
    const std::uint32_t f = link.Flags;
    const int gx = scale.X(link.GapDmm);
    const int gy = scale.Y(link.GapDmm);
    TRect& r = cell.Rect;
    // Sizes are taken before any rule moves an edge, so the rules below that shift the whole cell
    // keep this width and height.
    const int w = (f & kTargetWidth) ? t.Width() : r.Width();
    const int h = (f & kTargetHeight) ? t.Height() : r.Height();
    // Compared before this link can change the page. The bottom of a target on an earlier page
    // says nothing about room on this one, so the two rules that use it are skipped.
    const bool targetEarlier = target.EffectivePage < cell.EffectivePage;

    // These eight move the whole cell. With t.Right 200, gx 5 and w 50, kRightOf gives 205 to 255.
    // Flags add up, and a later line wins for an edge that two of them set.
    if (f & kLeftOf) r.Right = t.Left - gx, r.Left = r.Right - w;
    if (f & kAbove) r.Bottom = t.Top - gy, r.Top = r.Bottom - h;
    if (f & kRightOf) r.Left = t.Right + gx, r.Right = r.Left + w;
    if (f & kBelow) r.Top = t.Bottom + gy, r.Bottom = r.Top + h;
    if (f & kAlignLeft) r.Left = t.Left + gx, r.Right = r.Left + w;
    if (f & kAlignTop) r.Top = t.Top + gy, r.Bottom = r.Top + h;
    if (f & kAlignRight) r.Right = t.Right - gx, r.Left = r.Right - w;
    if (f & kAlignBottom) r.Bottom = t.Bottom - gy, r.Top = r.Bottom - h;
    if (f & kSameLeft) r.Left = t.Left;
    if (f & kSameTop) r.Top = t.Top;
    if (f & kSameRight) r.Right = t.Right;
    if (f & kSameBottom) r.Bottom = t.Bottom;
    if (f & kMinLeft) r.Left = std::min(t.Left, r.Left);
    if (f & kMinTop) r.Top = std::min(t.Top, r.Top);
    if (f & kMaxRight) r.Right = std::max(t.Right, r.Right);
    if ((f & kMaxBottom) && !targetEarlier) r.Bottom = std::max(t.Bottom, r.Bottom);
    if ((f & kTopBelow) && !targetEarlier) r.Top = std::max(t.Bottom, r.Top);
    if (f & kRightToLeft) r.Right = t.Left - gx;
    if (f & kBottomToTop) r.Bottom = t.Top - gy;
    if (f & kLeftToRight) r.Left = t.Right + gx;
    if (f & kTopToBottom) r.Top = t.Bottom + gy;
    if (f & kSameStyle) cell.EffectiveStyle = target.EffectiveStyle;
    if (f & kTakesPage) cell.EffectivePage = target.EffectivePage;
    if (f & kNextPage) cell.EffectivePage = target.EffectivePage + 1;
    if (f & kFlow) {
        // Moves a cell that starts above the target down to its top, and one that ends below it to
        // the top of the next page. With the target from 50 to 700 and h 30, a cell at 690 to 720
        // goes to 50 to 80 and EffectivePage rises by 1.
        if (t.Top > r.Top) r.Top = t.Top, r.Bottom = r.Top + h;
        if (t.Bottom < r.Bottom) {
            r.Top = t.Top;
            r.Bottom = r.Top + h;
            cell.EffectivePage += 1;
        }
    }
    if (f & kOffset) {
        r.Left += link.Offset[0];
        r.Top += link.Offset[1];
        r.Right += link.Offset[2];
        r.Bottom += link.Offset[3];
    }
}

// A style that cannot be put on the canvas stops paper and PDF with why; on
// the screen the cell draws with what is there.
void UseStyle(TCanvas* canvas, const TQuilStyle* style, bool printing) {
    if (!style) return;
    const auto use = [&] {
        if (style->Font()) canvas->SetFont(style->Font());
        if (style->Pen()) canvas->SetPen(style->Pen());
        if (style->Brush()) canvas->SetBrush(style->Brush());
    };
    if (printing)
        use();
    else
        quilbase::Quietly(use);
}

// The page counts from 0. With first 5, page 2 and total 10, #PAGE# becomes 7, #MAXPAGE# 14 and
// #N# 7/14. Replacing #PAGE# first leaves #MAXPAGE# whole, as that has no # before PAGE.
clsString Numbered(const clsString& text, int page, int first, int total) {
    const clsString number = clsString() + (first + page);
    const clsString last = clsString() + (first + total - 1);
    clsString out = quilbase::Replace(text, "#PAGE#", number);
    out = quilbase::Replace(out, "#MAXPAGE#", last);
    return quilbase::Replace(out, "#N#", number + "/" + last);
}

} // namespace

clsCell::clsCell(const AnsiString& text, int style, const TRect& rectDmm, int page, int flags,
                 int spare, int recordNumber, int copy)
    : RectDmm(rectDmm), StyleIndex(style), EffectiveStyle(style), Page(page), EffectivePage(page),
      Copy(copy), Flags(flags), RecordNumber(recordNumber), Text(text), Spare(spare) {}

// A null target adds nothing; returning the cell either way lets calls be chained.
clsCell* clsCell::AddLink(clsCell* target, unsigned flags, int gapDmm) {
    if (target) Links.Add(new clsLinkCell(target, flags, gapDmm));
    return this;
}

void clsCell::SetPicture(TGraphic* picture, int mode, int widthDmm, int marginDmm) {
    Picture = picture;
    PictureMode = static_cast<enPicturePos>(mode);
    PictureWidthDmm = widthDmm;
    PictureMarginDmm = marginDmm;
}

int clsCell::Draw(clsCanvas* surface, int page, bool layout, bool noFrames, bool* printed,
                  const int* offsetDmm) {
    bool ignored = false;
    if (!printed) printed = &ignored;
    *printed = false;
    if (!surface) return 0;
    TCanvas* canvas = surface->GetCanvas();
    if (!canvas) return 0;
    auto* bound = dynamic_cast<clsCanvasQuilPrinter*>(surface);
    TQuilPrinter* p = bound ? bound->Printer : nullptr;
    const Scale scale{p, canvas};
    // Without an engine there are 0 pages, so kLastPage matches no page from 0 up.
    const int total = p ? p->TotalPages() : 0;
    const int first = p ? p->GetFirstPageNumber() : 1;

    bool firstPass = true;
    for (int passesLeft = kPasses;; --passesLeft) {
        if (layout) {
            // Only the first pass starts from RectDmm; the later ones keep the height that the
            // text has grown to.
            if (firstPass)
                Rect = TRect(scale.X(RectDmm.Left), scale.Y(RectDmm.Top), scale.X(RectDmm.Right),
                             scale.Y(RectDmm.Bottom));
            SavedRect = Rect;
            // Reset on every pass, so a style or page taken from a link is worked out anew and not
            // left from the pass before.
            EffectiveStyle = StyleIndex;
            EffectivePage = Page;
            PlaceOnContent(Rect, SavedRect, Flags, surface->ContentRect);
            for (int i = 0; i < Links.Count(); ++i)
                if (const clsLinkCell* link = Links.Get(i); link && link->Target)
                    ApplyLink(*this, *link, scale);
        }
        firstPass = false;

        // Looked up after the links, because kSameStyle may have replaced EffectiveStyle.
        const TQuilStyle* style = p ? p->GetStyleP(EffectiveStyle) : nullptr;
        const bool printing = p && p->IsPrinting();
        UseStyle(canvas, style, printing);

        *printed = (Flags & cellflags::kEveryPage) != 0 ||
                   ((Flags & cellflags::kOwnPage) != 0 && page == EffectivePage) ||
                   ((Flags & cellflags::kFirstPage) != 0 && page == 0) ||
                   ((Flags & cellflags::kLastPage) != 0 && page == total - 1);

        int frame = style ? style->Frame : kDefaultFrame;
        int extra = style ? style->ExtraFrame : 0;
        const int shadow = DmmToPixels(canvas, style ? style->ShadowSizeDmm : kDefaultShadowDmm);
        const TColor shadowColour = style ? style->ShadowColor : kStyleShadowColor;
        TColor background = style && style->Brush() ? style->Brush()->Color() : clNone;
        const int xm = DmmToPixels(canvas, style ? style->xMarginDmm : 0);
        const int ym = DmmToPixels(canvas, style ? style->yMarginDmm : 0);
        if (Grayed) background = kGrayedBackground;

        clsString text = ToCls(Text);
        if (Flags & cellflags::kPageNumbers) text = Numbered(text, page, first, total);

        const int dx = DmmToPixels(canvas, offsetDmm ? offsetDmm[0] : 0);
        const int dy = DmmToPixels(canvas, offsetDmm ? offsetDmm[1] : 0);
        // A copy, so offsetDmm shifts this drawing alone and Rect, which linked cells read, stays
        // in place.
        TRect r = Rect;
        MoveRect(r, dx, dy);
        TRect q = r;
        TPictureRoom room;

        // Paper and PDF never go out without the picture.
        if (*printed && !layout && printing && !PictureFailure.IsEmpty())
            throw Exception(ToAnsi(PictureFailure));
        const bool withPicture = *printed && Picture && !layout && Picture->Width() > 0;
        if (withPicture) {
            const int pw =
                PictureWidthDmm != 0 ? DmmToPixels(canvas, PictureWidthDmm) : Picture->Width();
            const int pm = DmmToPixels(canvas, PictureMarginDmm);
            PlaceAtEdge(PictureMode, pw, q, room);
            switch (PictureMode) {
            case ppRightAbove:
                q.Left = q.Right - pw;
                room.top = Picture->Height();
                break;
            case ppRightBehind:
                q.Left = q.Right - pw;
                break;
            default:
                break;
            }
            // Height follows the width in proportion: a 200 by 50 picture drawn 100 wide is 25
            // high. The width test in withPicture keeps the divisor above 0.
            if (PictureMode != ppStretch)
                q.Bottom = q.Top + MulDiv(pw, Picture->Height(), Picture->Width());
            q = ShrunkBy(q, pm);
            if (PictureMode != ppRightBehind) canvas->StretchDraw(q, Picture);
        }

        int h;
        if (*printed || layout) {
            const TRect& inside = surface->InsideMargins;
            h = TextDraw({.canvas = canvas,
                          .text = text,
                          .rect = r,
                          .style = noFrames ? frame & cellflags::kNoFramesMask : frame,
                          .options = noFrames ? extra & ~1 : extra,
                          .indent = inside.Left + xm + room.left,
                          .topOffset = inside.Top + ym + room.top,
                          .marginX = inside.Right + xm - room.right,
                          .marginY = inside.Bottom + ym,
                          .measureOnly = layout,
                          .shadowWidth = shadow,
                          .shadowColour = shadowColour,
                          .background = background});
        } else {
            h = Rect.Height();
        }

        // A cell grows to fit its text but never shrinks: 20 high with 50 measured becomes 50,
        // with 12 measured it stays 20.
        const bool grown = layout && h > Rect.Height();
        if (grown) Rect.Bottom = Rect.Top + h;

        // With a coloured background the picture is drawn after the text call, which received that
        // background and would otherwise cover it.
        if (withPicture && background != clNone && background != clWhite && PictureMode >= ppLeft &&
            PictureMode <= ppRightBehind)
            canvas->StretchDraw(q, Picture);

        // Another pass lets the placement rules use the new height: a cell kept on the bottom edge
        // moves its top up, to 50 above that edge instead of 20. passesLeft runs 3, 2, 1, so the
        // third pass returns even if it grew the cell.
        if (!(grown && passesLeft - 1 > 0)) return h;
    }
}
