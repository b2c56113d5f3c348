/*
 * Draws lines, shapes, text and images through a QPainter while keeping the rules of GDI, and
 * gives the HDC functions the same canvas to work on. A drawing method asks Prepare for the
 * painter, draws only if it gets one, and ends with Changed. Prepare opens the painter on demand
 * and compares the wanted pen, brush and mode with those recorded in Held, so repeated calls set
 * nothing twice. Transform, clip, stretch mode and brush origin live in State, which outlasts any
 * single painter; ApplyTransformAndClip copies them to the open painter after each change and to
 * each newly opened one. Closing a painter marks Held invalid, because a new painter starts with
 * none of those settings.
 */
#include "platform/vcl/gui/Canvas.h"

#include "platform/vcl/core/Sysutils.h"
#include "platform/vcl/gui/Images.h"

#include <QFontMetrics>
#include <QImage>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QRegion>
#include <QTransform>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// The raster operations combine the bits of the pen's colour with those of the pixel below. pmCopy
// has no case of its own: like any unlisted value it takes the default, ordinary painting.
QPainter::CompositionMode PenModeComposition(TPenMode mode) {
    switch (mode) {
    case pmBlack:
        return QPainter::RasterOp_ClearDestination;
    case pmWhite:
        return QPainter::RasterOp_SetDestination;
    case pmNop:
        return QPainter::CompositionMode_Destination;
    case pmNot:
        return QPainter::RasterOp_NotDestination;
    case pmNotCopy:
        return QPainter::RasterOp_NotSource;
    case pmMergePenNot:
        return QPainter::RasterOp_SourceOrNotDestination;
    case pmMaskPenNot:
        return QPainter::RasterOp_SourceAndNotDestination;
    case pmMergeNotPen:
        return QPainter::RasterOp_NotSourceOrDestination;
    case pmMaskNotPen:
        return QPainter::RasterOp_NotSourceAndDestination;
    case pmMerge:
        return QPainter::RasterOp_SourceOrDestination;
    case pmNotMerge:
        return QPainter::RasterOp_NotSourceAndNotDestination;
    case pmMask:
        return QPainter::RasterOp_SourceAndDestination;
    case pmNotMask:
        return QPainter::RasterOp_NotSourceOrNotDestination;
    case pmXor:
        return QPainter::RasterOp_SourceXorDestination;
    case pmNotXor:
        return QPainter::RasterOp_NotSourceXorDestination;
    default:
        return QPainter::CompositionMode_SourceOver;
    }
}

// cmSrcCopy and unknown codes reach the default, Source, which replaces the target pixel together
// with its alpha, where SourceOver would blend a translucent source into it.
QPainter::CompositionMode CopyModeComposition(TCopyMode mode) {
    switch (mode) {
    case cmSrcPaint:
        return QPainter::RasterOp_SourceOrDestination;
    case cmSrcAnd:
        return QPainter::RasterOp_SourceAndDestination;
    case cmSrcInvert:
        return QPainter::RasterOp_SourceXorDestination;
    case cmNotSrcCopy:
        return QPainter::RasterOp_NotSource;
    case cmDstInvert:
        return QPainter::RasterOp_NotDestination;
    case cmBlackness:
        return QPainter::RasterOp_ClearDestination;
    case cmWhiteness:
        return QPainter::RasterOp_SetDestination;
    default:
        return QPainter::CompositionMode_Source;
    }
}

// The shape QPainter strokes for the corners of a GDI figure: QPainter's
// one-pixel outline covers width + 1 pixels, GDI's leaves out the right and
// bottom edges unless the mode is GM_ADVANCED.
QRect FigureRect(int x1, int y1, int x2, int y2, int graphicsMode) {
    // For corners 0 and 10 the shape is 9 wide, and its outline covers pixels 0 to 9, that is Left
    // to Right-1. In GM_ADVANCED it is 10 wide and covers 0 to 10.
    int shrink = graphicsMode == GM_ADVANCED ? 0 : 1;
    // The corners may come in any order: the smaller coordinates give the origin and the absolute
    // differences the size.
    int left = std::min(x1, x2), top = std::min(y1, y2);
    return QRect(left, top, std::abs(x2 - x1) - shrink, std::abs(y2 - y1) - shrink);
}

// Rounds outwards, forgiving the float noise of a mapped edge.
int FloorEdge(double v) {
    // An edge that a transform leaves at 2.9999999 counts as 3; a plain floor would give 2 and
    // make the box a unit too large.
    return static_cast<int>(std::floor(v + 1e-6));
}
// The counterpart for right and bottom edges: 3.0000001 stays 3, while 3.2 becomes 4.
int CeilEdge(double v) {
    return static_cast<int>(std::ceil(v - 1e-6));
}

// True for scaling, mirroring and shifting only. The test is exact, so a quarter turn fails it
// too, and a clip made under one is reported as COMPLEXREGION.
bool KeepsRectangles(const QTransform& t) {
    return t.m12() == 0 && t.m21() == 0;
}

} // namespace

// The device context as GDI callers see it. SetDevice and ResetState replace it whole, which also
// drops the saved levels.
struct TCanvas::State {
    struct Saved {
        int graphicsMode;
        QTransform world;
        bool hasClip;
        bool clipIsRect;
        QPainterPath clip;
        int stretchMode;
    };
    // Together with world this keeps a rule: outside GM_ADVANCED the transform is the identity.
    // The setters refuse whatever would break it, and RestoreDC brings back both from one saved
    // level.
    int graphicsMode = GM_COMPATIBLE;
    QTransform world;
    // While this is false the clip path means nothing and drawing is bounded by the device alone.
    bool hasClip = false;
    // Decides only which region kind the clip functions answer; the painter clips by the path in
    // either case.
    bool clipIsRect = true;
    QPainterPath clip; // device units
    int stretchMode = BLACKONWHITE;
    QPoint brushOrigin;
    // Level n of SaveDC is the element at index n - 1.
    std::vector<Saved> saved;
};

// What the open painter holds, as keys of what the canvas gave it, so a call
// that needs the same ink, brush, composition or font sets nothing; and the
// text whose width the pen position still waits for.
struct TCanvas::Held {
    // While false, the ink, brush, mode and font entries below describe a painter that is gone or
    // was set up directly, and Prepare sets everything anew. The pending text does not depend on
    // it.
    bool valid = false;
    Ink ink = Ink::None;
    std::uint64_t inkKey = 0; // the pen's version, or the text colour
    bool brush = false;
    std::uint64_t brushVersion = 0;
    // -1 equals no composition mode, so the next UseMode is sure to set one.
    int mode = -1;
    bool font = false;
    std::uint64_t fontVersion = 0;

    QString pendingText;
    // Having a value is the sign that a text is waiting to be measured; pendingText counts only
    // then.
    std::optional<QFontMetrics> pendingMetrics;
};

TCanvas::TCanvas()
    : font_(std::make_unique<TFont>()), pen_(std::make_unique<TPen>()),
      brush_(std::make_unique<TBrush>()), state_(std::make_unique<State>()),
      held_(std::make_unique<Held>()) {}

TCanvas::~TCanvas() {
    EndPainter();
}

void TCanvas::SetDevice(QPaintDevice* device, int pixelsPerInch) {
    // An open painter is ended on the old device, so that device must still exist at this point.
    // It also means that the margins below are changed with no painter open.
    EndPainter();
    device_ = device;
    if (auto* paged = dynamic_cast<QPagedPaintDevice*>(device)) {
        QPageLayout layout = paged->pageLayout();
        paged->setPageMargins(layout.minimumMargins(), layout.units());
    }
    // The size is read under the old resolution and set again under the new one, so text keeps its
    // physical size. A resolution of zero or less leaves the canvas and its font as they were.
    if (pixelsPerInch > 0 && pixelsPerInch != pixelsPerInch_) {
        int size = font_->Size();
        pixelsPerInch_ = pixelsPerInch;
        font_->SetPixelsPerInch(pixelsPerInch);
        font_->SetSize(size);
    }
    *state_ = State();
}

void TCanvas::ResetState() {
    *state_ = State();
    // An open painter still has the old transform and clip and must be told; with none open this
    // does nothing, and Painter applies the fresh state later.
    ApplyTransformAndClip();
}

void TCanvas::ClipToRegion(const QRegion& region) {
    QPainterPath area;
    area.addRegion(region);
    // An empty region counts as rectangular too, having no rectangles at all.
    IntersectClip(area, region.rectCount() <= 1);
}

void TCanvas::IntersectClip(const QPainterPath& deviceArea, bool rectangular) {
    State& st = *state_;
    // The first clip starts from the whole device area. Intersecting with the empty path of a
    // fresh state would leave nothing to draw in.
    if (!st.hasClip && device_) {
        st.clip = QPainterPath();
        st.clip.addRect(QRectF(0, 0, device_->width(), device_->height()));
    }
    st.clip = st.clip.intersected(deviceArea);
    st.hasClip = true;
    // Once an area that is not a rectangle has gone in, the flag stays false through further
    // narrowing, even if the remaining area happens to be a rectangle. RestoreDC or a fresh state
    // sets it back.
    st.clipIsRect = st.clipIsRect && rectangular;
    ApplyTransformAndClip();
}

bool TCanvas::IsRaster() const {
    return RasterImage() != nullptr;
}

QImage* TCanvas::RasterImage() const {
    // The device type is checked first because the static cast below verifies nothing itself.
    if (!device_ || device_->devType() != QInternal::Image) return nullptr;
    return static_cast<QImage*>(device_);
}

bool TCanvas::IsPaged() const {
    return dynamic_cast<QPagedPaintDevice*>(device_) != nullptr;
}

void TCanvas::Release() {
    if (!IsPaged()) EndPainter();
}

void TCanvas::EndPainter() {
    // On a printer or PDF writer, ending the painter finishes the document, which is why Release
    // keeps away from paged devices.
    if (painter_) painter_->end();
    painter_.reset();
    // Only the validity is cleared: a text waiting in Held keeps its own metrics, so PenPos can
    // still be read after the painter has closed.
    held_->valid = false;
}

void TCanvas::BeginDoc() {
    // A painter left open by earlier drawing is closed first, so the document begins with a new
    // one.
    EndPainter();
    if (!Painter()) throw EInvalidOperation("Canvas does not allow drawing: there is no device");
}

void TCanvas::NewPage() {
    auto* paged = dynamic_cast<QPagedPaintDevice*>(device_);
    if (!paged) throw EInvalidOperation("Canvas does not allow drawing: the device has no pages");
    QPainter* p = Painter(); // a page started before any drawing is kept
    if (!paged->newPage()) throw EInvalidOperation("Canvas does not allow drawing: no new page");
    // From here the painter is given the whole canvas state again for the new page: first
    // transform and clip, then the three tools.
    ApplyTransformAndClip();
    p->setPen(pen_->ToQPen());
    p->setBrush(brush_->ToQBrush());
    p->setFont(font_->QtFont());
    held_->valid = false; // the next call sets its own tools again
}

void TCanvas::EndDoc() {
    EndPainter();
}

// Opens the painter at the first need and hands out the same one until EndPainter. Null means
// there is nothing to draw on and is no error; a device that refuses to open is one and throws.
QPainter* TCanvas::Painter() {
    if (!device_) return nullptr;
    if (!painter_) {
        QImage* image = RasterImage();
        if (image && image->isNull()) return nullptr; // an empty bitmap draws nothing
        auto painter = std::make_unique<QPainter>();
        if (!painter->begin(device_))
            throw EInvalidOperation("Canvas does not allow drawing: the device cannot be opened");
        // Shapes are drawn without smoothing, so each pixel is either painted or left alone; only
        // text gets smoothed edges.
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setRenderHint(QPainter::TextAntialiasing, true);
        // Stored only after begin has succeeded, so an exception leaves the canvas without a
        // half-opened painter.
        painter_ = std::move(painter);
        held_->valid = false;
        ApplyTransformAndClip();
    }
    return painter_.get();
}

void TCanvas::ApplyTransformAndClip() {
    if (!painter_) return;
    // QPainter reads a clip path in its current coordinates, while the stored clip is in device
    // units, so the clip is set under the identity and the world transform follows. Under a scale
    // of 2, a clip 100 units wide would otherwise cover 200 pixels.
    painter_->setWorldTransform(QTransform());
    if (state_->hasClip)
        painter_->setClipPath(state_->clip);
    else
        painter_->setClipping(false);
    painter_->setBrushOrigin(state_->brushOrigin);
    painter_->setWorldTransform(state_->world);
    // Of the four stretch modes only HALFTONE smooths; the other three give the same result here.
    painter_->setRenderHint(QPainter::SmoothPixmapTransform, state_->stretchMode == HALFTONE);
}

void TCanvas::Changing() {
    if (OnChanging) OnChanging(this);
}

void TCanvas::Changed() {
    if (OnChange) OnChange(this);
}

// The common start of the drawing calls. withBrush asks for the canvas brush as the fill of a
// shape, and withPenMode lets the pen's raster operation apply. OnChanging fires before the
// painter is fetched, and also when there turns out to be none; callers then skip the drawing but
// still report Changed.
QPainter* TCanvas::Prepare(Ink ink, bool withBrush, bool withPenMode) {
    Changing();
    QPainter* p = Painter();
    if (!p) return nullptr;
    Held& h = *held_;
    // For text the key is the resolved colour, so changing the font's name or size does not set
    // the pen again. The cast to 32 unsigned bits keeps a colour value from being sign-extended in
    // the 64-bit key.
    std::uint64_t inkKey = ink == Ink::Pen ? pen_->Version()
                           : ink == Ink::Text
                               ? static_cast<std::uint32_t>(ColorToRGB(font_->Color()))
                               : 0;
    bool held = h.valid && h.ink == ink && h.inkKey == inkKey;
    // Text takes nothing of a pen but its colour: the canvas's visible pen
    // of the font's colour (a cell's frame, drawn in turn with its text)
    // stays, where another pen for the text and the frame's again would
    // both go into a PDF page for every cell.
    if (!held && ink == Ink::Text && h.valid && h.ink == Ink::Pen) {
        const QPen& current = p->pen();
        held = current.style() != Qt::NoPen && current.color() == ToQColor(font_->Color());
    }
    // When text borrows the pen already set, this block is skipped and the recorded ink stays Pen
    // with the pen's version. The next stroke with that pen therefore finds it in place and sets
    // nothing either.
    if (!held) {
        if (ink == Ink::Pen)
            p->setPen(pen_->ToQPen());
        else if (ink == Ink::Text)
            p->setPen(ToQColor(font_->Color()));
        else
            p->setPen(Qt::NoPen);
        h.ink = ink;
        h.inkKey = inkKey;
    }
    // The brush version matters only if a brush is wanted: two calls without one set nothing
    // between them, even if the canvas brush has changed. Going from no brush to a brush does set
    // it.
    if (!h.valid || h.brush != withBrush || (withBrush && h.brushVersion != brush_->Version())) {
        p->setBrush(withBrush ? brush_->ToQBrush() : QBrush(Qt::NoBrush));
        h.brush = withBrush;
        h.brushVersion = brush_->Version();
    }
    // Comes after the pen and brush checks, which rely on valid still being false. Mode and font
    // are marked unknown here, so UseMode and UseFont set them on the new painter.
    if (!h.valid) {
        h.mode = -1;
        h.font = false;
        h.valid = true;
    }
    // Raster operations need an image to work on; elsewhere, and for calls that do not ask for the
    // pen mode, plain painting is used.
    bool raster = IsRaster() && withPenMode;
    UseMode(p, raster ? PenModeComposition(pen_->Mode()) : QPainter::CompositionMode_SourceOver);
    return p;
}

// DrawFocusRect and DrawImage call this after Prepare to override the mode it chose. They need not
// put it back, since the next Prepare asks for its own mode.
void TCanvas::UseMode(QPainter* p, int mode) {
    if (held_->mode == mode) return;
    p->setCompositionMode(static_cast<QPainter::CompositionMode>(mode));
    held_->mode = mode;
}

void TCanvas::UseFont(QPainter* p) {
    Held& h = *held_;
    // Validity is not tested here because Prepare runs first and clears the font flag for a new
    // painter.
    if (h.font && h.fontVersion == font_->Version()) return;
    p->setFont(font_->QtFont());
    h.font = true;
    h.fontVersion = font_->Version();
}

void TCanvas::SetFont(TFont* font) {
    if (font && font_->AssignKeeps(*font)) return;
    font_->Assign(font);
}

void TCanvas::SetPen(TPen* pen) {
    // A pen equal in these four properties is not assigned, so this call gives Prepare no reason
    // to set the painter's pen again. A null pen goes on to Assign.
    if (pen && pen->Color() == pen_->Color() && pen->Width() == pen_->Width() &&
        pen->Style() == pen_->Style() && pen->Mode() == pen_->Mode())
        return;
    pen_->Assign(pen);
}

void TCanvas::SetBrush(TBrush* brush) {
    if (brush && brush->Color() == brush_->Color() && brush->Style() == brush_->Style()) return;
    brush_->Assign(brush);
}

// Adds the width of the last transparent text when first asked. After a text of 35 pixels drawn at
// x = 10, the stored position is 10 and this answers 45; the pending text is then dropped, so a
// second read does not add the 35 again.
TPoint TCanvas::PenPos() const {
    Held& h = *held_;
    if (h.pendingMetrics) {
        penPos_.x += h.pendingMetrics->horizontalAdvance(h.pendingText);
        h.pendingMetrics.reset();
        h.pendingText.clear();
    }
    return penPos_;
}

void TCanvas::SetPenPos(const TPoint& p) {
    // Without this, the next PenPos would add the width of an earlier text to the new position.
    held_->pendingMetrics.reset();
    penPos_ = p;
}

TRect TCanvas::ClipRect() {
    TRect r;
    GetClipBox(Handle(), &r);
    return r;
}

void TCanvas::MoveTo(int x, int y) {
    SetPenPos({x, y});
}

void TCanvas::LineTo(int x, int y) {
    TPoint from = PenPos();
    if (QPainter* p = Prepare(Ink::Pen, false, true))
        p->drawLine(QPoint(from.x, from.y), QPoint(x, y));
    // The position moves even when there is no painter, so a series of LineTo calls stays
    // consistent.
    SetPenPos({x, y});
    Changed();
}

void TCanvas::LineSegments(std::span<const TPoint> ends) {
    // Whole pairs only: five points give two lines, and the pen ends at the fourth point.
    const std::size_t pairs = ends.size() / 2;
    if (pairs == 0) return;
    QVarLengthArray<QLine, 8> lines;
    for (std::size_t i = 0; i < pairs; ++i)
        lines.append(QLine(ends[2 * i].x, ends[2 * i].y, ends[2 * i + 1].x, ends[2 * i + 1].y));
    if (QPainter* p = Prepare(Ink::Pen, false, true))
        p->drawLines(lines.data(), static_cast<int>(lines.size()));
    SetPenPos(ends[2 * pairs - 1]);
    Changed();
}

void TCanvas::Polyline(std::span<const TPoint> points) {
    // Fewer than two points draw nothing and raise neither event. The pen position is not moved by
    // this method.
    if (points.size() < 2) return;
    QPolygon polygon;
    for (const TPoint& pt : points)
        polygon << QPoint(pt.x, pt.y);
    if (QPainter* p = Prepare(Ink::Pen, false, true)) p->drawPolyline(polygon);
    Changed();
}

void TCanvas::Polygon(std::span<const TPoint> points) {
    if (points.size() < 2) return;
    QPolygon polygon;
    for (const TPoint& pt : points)
        polygon << QPoint(pt.x, pt.y);
    // QPainter joins the last point to the first itself, so callers need not repeat it.
    if (QPainter* p = Prepare(Ink::Pen, true, true)) p->drawPolygon(polygon);
    Changed();
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    QRect shape = FigureRect(x1, y1, x2, y2, state_->graphicsMode);
    if (QPainter* p = Prepare(Ink::Pen, true, true)) {
        // QPainter centres a wide pen on the outline, so half of it would fall outside the
        // rectangle. With a width of 4, a shape 19 wide starting at 0 becomes 15 wide starting at
        // 2.
        if (pen_->Style() == psInsideFrame && pen_->Width() > 1) {
            int half = pen_->Width() / 2;
            shape.adjust(half, half, -half, -half);
        }
        p->drawRect(shape);
    }
    Changed();
}

void TCanvas::FillRect(const TRect& r) {
    if (r.Width() <= 0 || r.Height() <= 0 || brush_->Style() == bsClear) return;
    // The fill is passed with each fillRect call, so neither pen nor brush of the painter is
    // needed.
    if (QPainter* p = Prepare(Ink::None, false, false)) {
        QRect area(r.Left, r.Top, r.Width(), r.Height());
        if (brush_->Style() == bsSolid)
            p->fillRect(area, ToQColor(brush_->Color()));
        else
            p->fillRect(area, brush_->ToQBrush());
    }
    Changed();
}

// Uses the brush's colour whatever its style, so a clear brush still draws a frame. The corner
// pixels are filled twice with the same colour, which plain painting allows.
void TCanvas::FrameRect(const TRect& r) {
    if (r.Width() <= 0 || r.Height() <= 0) return;
    if (QPainter* p = Prepare(Ink::None, false, false)) {
        QBrush b(ToQColor(brush_->Color()));
        p->fillRect(QRect(r.Left, r.Top, r.Width(), 1), b);
        p->fillRect(QRect(r.Left, r.Bottom - 1, r.Width(), 1), b);
        p->fillRect(QRect(r.Left, r.Top, 1, r.Height()), b);
        p->fillRect(QRect(r.Right - 1, r.Top, 1, r.Height()), b);
    }
    Changed();
}

void TCanvas::DrawFocusRect(const TRect& r) {
    // On a device without raster operations the outline could not be taken back by a second call,
    // so nothing is drawn and no event is raised.
    if (!IsRaster() || r.Width() <= 0 || r.Height() <= 0) return;
    if (QPainter* p = Prepare(Ink::None, false, false)) {
        // Each pixel of the outline once, so that XOR twice restores it.
        UseMode(p, QPainter::RasterOp_SourceXorDestination);
        // XOR with white flips every bit of the colour channels, so the outline differs from any
        // background.
        const QBrush white(Qt::white);
        p->fillRect(QRect(r.Left, r.Top, r.Width(), 1), white);
        // These conditions stop a side from being flipped twice in thin rectangles. A height of 1
        // gets the top row alone, and a width of 1 the left column without the right. For 5 by 4
        // the rows take 10 pixels and the sides 2 each: 14, the whole outline.
        if (r.Height() > 1) p->fillRect(QRect(r.Left, r.Bottom - 1, r.Width(), 1), white);
        if (r.Height() > 2) {
            p->fillRect(QRect(r.Left, r.Top + 1, 1, r.Height() - 2), white);
            if (r.Width() > 1) p->fillRect(QRect(r.Right - 1, r.Top + 1, 1, r.Height() - 2), white);
        }
    }
    Changed();
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    QRect shape = FigureRect(x1, y1, x2, y2, state_->graphicsMode);
    if (QPainter* p = Prepare(Ink::Pen, true, true)) p->drawEllipse(shape);
    Changed();
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int width, int height) {
    QRectF shape = FigureRect(x1, y1, x2, y2, state_->graphicsMode);
    // QPainter takes radii where GDI takes the diameters of the corner ellipse, so a width of 10
    // becomes a radius of 5.
    if (QPainter* p = Prepare(Ink::Pen, true, true))
        p->drawRoundedRect(shape, std::abs(width) / 2.0, std::abs(height) / 2.0, Qt::AbsoluteSize);
    Changed();
}

void TCanvas::TextOut(int x, int y, const AnsiString& text) {
    const QFontMetrics& metrics = font_->Metrics();
    QString s = ToQString(text);
    const bool opaque = brush_->Style() != bsClear;
    // Measuring is left out for a clear brush, where the width is needed only if PenPos is read
    // later.
    int width = opaque ? font_->TextWidth(text.View()) : 0;
    if (QPainter* p = Prepare(Ink::Text, false, false)) {
        UseFont(p);
        if (font_->Orientation() == 0) {
            if (opaque)
                p->fillRect(QRect(x, y, width, metrics.ascent() + metrics.descent()),
                            ToQColor(brush_->Color()));
            // QPainter places text by its baseline, while y is the top of the cell: with y = 20
            // and an ascent of 12 the baseline lies at 32.
            p->drawText(QPointF(x, y + metrics.ascent()), s);
        } else {
            // Save and restore keep the turn within this text; Held then still describes the
            // painter correctly.
            p->save();
            p->translate(x, y);
            // Orientation counts tenths of a degree counter-clockwise, QPainter whole degrees
            // clockwise. 900 becomes -90, and the text runs upwards.
            p->rotate(-font_->Orientation() / 10.0);
            if (opaque)
                p->fillRect(QRect(0, 0, width, metrics.ascent() + metrics.descent()),
                            ToQColor(brush_->Color()));
            p->drawText(QPointF(0, metrics.ascent()), s);
            p->restore();
        }
    }
    if (opaque) {
        SetPenPos({x + width, y});
    } else {
        // Measured when PenPos is read, with the font of this call.
        penPos_ = {x, y};
        held_->pendingText = std::move(s);
        held_->pendingMetrics = metrics;
    }
    Changed();
}

void TCanvas::TextRect(const TRect& r, int x, int y, const AnsiString& text) {
    const QFontMetrics& metrics = font_->Metrics();
    if (QPainter* p = Prepare(Ink::Text, false, false)) {
        UseFont(p);
        p->save();
        QRect clip(r.Left, r.Top, r.Width(), r.Height());
        // Intersecting keeps the canvas's own clip in force; replacing it would let text out of a
        // control's damaged area. The restore below removes this extra clip again.
        p->setClipRect(clip, Qt::IntersectClip);
        if (brush_->Style() != bsClear && !clip.isEmpty())
            p->fillRect(clip, ToQColor(brush_->Color()));
        p->drawText(QPointF(x, y + metrics.ascent()), ToQString(text));
        p->restore();
    }
    Changed();
}

int TCanvas::TextWidth(const AnsiString& text) {
    return TextExtent(text).cx;
}

int TCanvas::TextHeight(const AnsiString& text) {
    return TextExtent(text).cy;
}

// The height is that of the font's cell and does not depend on the text, so an empty string has it
// too.
TSize TCanvas::TextExtent(const AnsiString& text) {
    return {font_->TextWidth(text.View()), font_->CellHeight()};
}

int TCanvas::TextFit(std::string_view text, int width) {
    return font_->FitLength(text, width);
}

void TCanvas::Draw(int x, int y, TGraphic* graphic) {
    if (!graphic || graphic->Empty()) return;
    // The graphic draws itself at its natural size, one pixel to one logical unit.
    graphic->Draw(this, TRect(x, y, x + graphic->Width(), y + graphic->Height()));
}

void TCanvas::StretchDraw(const TRect& r, TGraphic* graphic) {
    if (!graphic || graphic->Empty()) return;
    graphic->Draw(this, r);
}

void TCanvas::DrawImage(const TRect& dest, const QImage& image, const TRect& source) {
    if (image.isNull() || dest.Width() == 0 || dest.Height() == 0) return;
    if (QPainter* p = Prepare(Ink::None, false, false)) {
        // Must follow Prepare, which has just set plain painting.
        UseMode(p,
                IsRaster() ? CopyModeComposition(copyMode_) : QPainter::CompositionMode_SourceOver);
        p->drawImage(QRectF(dest.Left, dest.Top, dest.Width(), dest.Height()), image,
                     QRectF(source.Left, source.Top, source.Width(), source.Height()));
    }
    Changed();
}

void TCanvas::CopyRect(const TRect& dest, TCanvas* source, const TRect& src) {
    if (!source) return;
    // Lets the source bring its pixels up to date before its image is read. A source that is not
    // an image copies nothing.
    source->Changing();
    QImage* image = source->RasterImage();
    if (!image) return;
    if (source == this) {
        // Reading and writing one image: copy the part first.
        Release();
        QImage part = image->copy(src.Left, src.Top, src.Width(), src.Height());
        // The part is an image of its own, so its source rectangle starts at (0, 0) and no longer
        // at src.
        DrawImage(dest, part, TRect(0, 0, part.width(), part.height()));
        return;
    }
    DrawImage(dest, *image, src);
}

// Reads the image directly, ignoring the clip, after mapping the logical point through the world
// transform. -1 stands for no image or a point outside it.
TColor TCanvas::Pixels(int x, int y) {
    Changing();
    QImage* image = RasterImage();
    if (!image) return -1;
    QPointF mapped = state_->world.map(QPointF(x, y));
    // Rounding down matters left of and above the image: -0.5 becomes -1 and is rejected, where a
    // plain cast would give 0 and read the edge pixel.
    QPoint device(FloorEdge(mapped.x()), FloorEdge(mapped.y()));
    if (!image->rect().contains(device)) return -1;
    return FromQColor(QColor(image->pixel(device)));
}

void TCanvas::SetPixels(int x, int y, TColor color) {
    // Filling a unit rectangle makes the point follow transform and clip; under a scale of 2 it
    // covers 2 by 2 pixels.
    if (QPainter* p = Prepare(Ink::None, false, false))
        p->fillRect(QRect(x, y, 1, 1), ToQColor(color));
    Changed();
}

int TCanvas::DeviceCaps(int index) {
    if (!device_) return 0;
    int w = device_->width(), h = device_->height();
    QRect paper(0, 0, w, h), printable = paper;
    // For paged devices the paper and its printable part come from the page layout; for an image
    // both are the image itself, so the physical offsets are 0.
    if (auto* paged = dynamic_cast<QPagedPaintDevice*>(device_)) {
        QPageLayout layout = paged->pageLayout();
        paper = layout.fullRectPixels(device_->logicalDpiX());
        printable = layout.paintRectPixels(device_->logicalDpiX());
    }
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY:
        return pixelsPerInch_;
    case HORZRES:
        return w;
    case VERTRES:
        return h;
    case PHYSICALWIDTH:
        return paper.width();
    case PHYSICALHEIGHT:
        return paper.height();
    case PHYSICALOFFSETX:
        return printable.left() - paper.left();
    case PHYSICALOFFSETY:
        return printable.top() - paper.top();
    case HORZSIZE:
        // Millimetres are pixels * 25.4 / resolution, scaled by ten to stay in integers: 960
        // pixels at 96 per inch give 960 * 254 / 960 = 254 mm.
        return MulDiv(w, 254, pixelsPerInch_ * 10);
    case VERTSIZE:
        return MulDiv(h, 254, pixelsPerInch_ * 10);
    default:
        return 0;
    }
}

// --- GDI calls ---------------------------------------------------------------------

int GetDeviceCaps(HDC dc, int index) {
    return dc && dc->canvas ? dc->canvas->DeviceCaps(index) : 0;
}

int SetGraphicsMode(HDC dc, int mode) {
    if (!dc || (mode != GM_COMPATIBLE && mode != GM_ADVANCED)) return 0;
    TCanvas::State& st = *dc->canvas->state_;
    int old = st.graphicsMode;
    // Compatible mode has no transform, so the caller must set the identity before leaving
    // GM_ADVANCED. On refusal the mode stays as it was.
    if (mode == GM_COMPATIBLE && !st.world.isIdentity()) return 0;
    st.graphicsMode = mode;
    return old;
}

// Both types multiply a row vector from the left, so the six values go over in the same order with
// no transposing.
static QTransform ToQTransform(const XFORM& x) {
    return QTransform(x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy);
}

BOOL SetWorldTransform(HDC dc, const XFORM* xform) {
    if (!dc || !xform || dc->canvas->state_->graphicsMode != GM_ADVANCED) return 0;
    QTransform t = ToQTransform(*xform);
    // A transform that flattens the plane, such as one with eM11 and eM12 both 0, is refused,
    // because GetClipBox has to invert it.
    if (!t.isInvertible()) return 0;
    dc->canvas->state_->world = t;
    dc->canvas->ApplyTransformAndClip();
    return 1;
}

// Answers in either graphics mode; in GM_COMPATIBLE the result is the identity.
BOOL GetWorldTransform(HDC dc, XFORM* xform) {
    if (!dc || !xform) return 0;
    const QTransform& t = dc->canvas->state_->world;
    *xform = {static_cast<float>(t.m11()), static_cast<float>(t.m12()), static_cast<float>(t.m21()),
              static_cast<float>(t.m22()), static_cast<float>(t.dx()),  static_cast<float>(t.dy())};
    return 1;
}

BOOL ModifyWorldTransform(HDC dc, const XFORM* xform, DWORD mode) {
    if (!dc || dc->canvas->state_->graphicsMode != GM_ADVANCED) return 0;
    QTransform& world = dc->canvas->state_->world;
    QTransform result;
    if (mode == MWT_IDENTITY) {
        result = QTransform();
    } else if (!xform) {
        return 0;
    } else if (mode == MWT_LEFTMULTIPLY) {
        // In QTransform's product the left factor acts first. With a world that shifts by 10 and
        // an xform that scales by 2, x = 5 gives 20 here and 30 with MWT_RIGHTMULTIPLY.
        result = ToQTransform(*xform) * world;
    } else if (mode == MWT_RIGHTMULTIPLY) {
        result = world * ToQTransform(*xform);
    } else {
        return 0;
    }
    // The product is built aside and stored only after this check, so a failed call leaves the
    // current transform intact.
    if (!result.isInvertible()) return 0;
    world = result;
    dc->canvas->ApplyTransformAndClip();
    return 1;
}

int GetClipBox(HDC dc, RECT* rect) {
    if (!dc || !rect) return RGN_ERROR;
    TCanvas* canvas = dc->canvas;
    const TCanvas::State& st = *canvas->state_;
    QRectF device = canvas->device_
                        ? QRectF(0, 0, canvas->device_->width(), canvas->device_->height())
                        : QRectF();
    // A clip may reach past the device, so its bounding box is cut to the device area before
    // mapping back.
    if (st.hasClip) device = device.intersected(st.clip.boundingRect());
    if (device.isEmpty()) {
        *rect = TRect();
        return NULLREGION;
    }
    bool invertible = false;
    QTransform inverse = st.world.inverted(&invertible);
    if (!invertible) return RGN_ERROR;
    // With a scale of 3, a device 100 pixels wide ends at 33.33 logical units, and the box is
    // rounded out to 34.
    QRectF logical = inverse.mapRect(device);
    *rect = TRect(FloorEdge(logical.left()), FloorEdge(logical.top()), CeilEdge(logical.right()),
                  CeilEdge(logical.bottom()));
    return st.hasClip && !st.clipIsRect ? COMPLEXREGION : SIMPLEREGION;
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
    if (!dc) return RGN_ERROR;
    TCanvas* canvas = dc->canvas;
    TCanvas::State& st = *canvas->state_;
    QPainterPath area;
    // The rectangle is mapped as a polygon, so under a rotation the clip is the turned rectangle
    // and not its larger bounding box.
    area.addPolygon(st.world.map(QPolygonF(QRectF(left, top, right - left, bottom - top))));
    area.closeSubpath();
    canvas->IntersectClip(area, KeepsRectangles(st.world));
    if (st.clip.boundingRect().isEmpty()) return NULLREGION;
    return st.clipIsRect ? SIMPLEREGION : COMPLEXREGION;
}

int SaveDC(HDC dc) {
    if (!dc) return 0;
    TCanvas::State& st = *dc->canvas->state_;
    st.saved.push_back(
        {st.graphicsMode, st.world, st.hasClip, st.clipIsRect, st.clip, st.stretchMode});
    return static_cast<int>(st.saved.size());
}

BOOL RestoreDC(HDC dc, int savedDC) {
    if (!dc) return 0;
    TCanvas::State& st = *dc->canvas->state_;
    // Negative values count back from the newest: with three levels saved, -1 is level 3 and -3 is
    // level 1. Both 0 and -4 fail the range check below.
    int level = savedDC < 0 ? static_cast<int>(st.saved.size()) + savedDC + 1 : savedDC;
    if (level < 1 || level > static_cast<int>(st.saved.size())) return 0;
    // Copied before the resize, which destroys this level along with those saved after it.
    TCanvas::State::Saved s = st.saved[static_cast<std::size_t>(level - 1)];
    st.saved.resize(static_cast<std::size_t>(level - 1));
    st.graphicsMode = s.graphicsMode;
    st.world = s.world;
    st.hasClip = s.hasClip;
    st.clipIsRect = s.clipIsRect;
    st.clip = s.clip;
    st.stretchMode = s.stretchMode;
    dc->canvas->ApplyTransformAndClip();
    return 1;
}

int SetStretchBltMode(HDC dc, int mode) {
    if (!dc || mode < BLACKONWHITE || mode > HALFTONE) return 0;
    int old = dc->canvas->state_->stretchMode;
    dc->canvas->state_->stretchMode = mode;
    // Passes the smoothing hint to an open painter at once; without one, the mode waits in State.
    dc->canvas->ApplyTransformAndClip();
    return old;
}

int GetStretchBltMode(HDC dc) {
    return dc ? dc->canvas->state_->stretchMode : 0;
}

BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* old) {
    if (!dc) return false;
    QPoint& origin = dc->canvas->state_->brushOrigin;
    // The old origin is written out before the reference is overwritten.
    if (old) {
        old->x = origin.x();
        old->y = origin.y();
    }
    origin = QPoint(x, y);
    dc->canvas->ApplyTransformAndClip();
    return true;
}
