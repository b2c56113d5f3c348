/*
 * Records what is painted on a metafile canvas as a display list and replays such a list onto a
 * painter. The canvas constructor hands a fresh list to the metafile and binds a recording device;
 * QPainter then drives that device's engine, which gathers state changes in updateState and
 * appends a record for each drawing call. The list is shared between metafile, canvas and engine,
 * so it outlives the canvas. PlayMetaList walks the records in order, restoring the state each was
 * made under.
 */
#include "platform/vcl/gui/Metafile.h"

#include "platform/vcl/gui/Metalist.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QTextItem>

namespace {

constexpr int kMetafileDpi = 96;

// Turns each painter call into a record of the list.
class RecordingEngine final : public QPaintEngine {
public:
    // Claiming all features keeps QPainter from emulating some of them, so calls arrive as they
    // were made, with pen, brush and transform as state.
    explicit RecordingEngine(std::shared_ptr<TMetaList> list)
        : QPaintEngine(QPaintEngine::AllFeatures), list_(std::move(list)) {}

    bool begin(QPaintDevice*) override {
        current_ = TMetaState();
        // Forces a new state before the first record, so a painter begun again does not draw under
        // the last one's pen or clip.
        changed_ = true;
        return true;
    }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState& st) override {
        const DirtyFlags dirty = st.state();
        if (dirty & DirtyPen) current_.pen = st.pen();
        if (dirty & DirtyBrush) current_.brush = st.brush();
        if (dirty & DirtyFont) current_.font = st.font();
        if (dirty & DirtyTransform) current_.transform = st.transform();
        if (dirty & (DirtyClipPath | DirtyClipRegion)) {
            // Kept in device pixels (invariant 2).
            QPainterPath area;
            if (dirty & DirtyClipPath)
                area = st.clipPath();
            else
                area.addRegion(st.clipRegion());
            // The transform may change after the clip is set, so the area is mapped now: a clip 10
            // wide set under a scale of 2 is kept as 20 device pixels.
            area = st.transform().map(area);
            switch (st.clipOperation()) {
            case Qt::NoClip:
                current_.clipped = false;
                current_.clip = QPainterPath();
                break;
            case Qt::IntersectClip:
                // With no clip in force there is nothing to intersect: current_.clip may be empty
                // or switched off, and the area alone becomes the clip.
                current_.clip = current_.clipped ? current_.clip.intersected(area) : area;
                current_.clipped = true;
                break;
            default:
                current_.clip = area;
                current_.clipped = true;
                break;
            }
        }
        // Switches the clip without touching its path, so clipping turned off and on again finds
        // the same area.
        if (dirty & DirtyClipEnabled) current_.clipped = st.isClipEnabled();
        changed_ = true;
    }

    using QPaintEngine::drawEllipse;
    using QPaintEngine::drawLines;
    using QPaintEngine::drawPoints;
    using QPaintEngine::drawPolygon;
    using QPaintEngine::drawRects;

    // Integer lines, rectangles and points come here too: QPaintEngine's own overloads convert
    // them and call the floating-point ones.
    void drawLines(const QLineF* lines, int count) override {
        TMetaRecord& r = Add(TMetaRecord::Kind::Lines);
        r.lines.assign(lines, lines + count);
    }
    void drawRects(const QRectF* rects, int count) override {
        TMetaRecord& r = Add(TMetaRecord::Kind::Rects);
        r.rects.assign(rects, rects + count);
    }
    void drawEllipse(const QRectF& rect) override {
        Add(TMetaRecord::Kind::Ellipse).rects = {rect};
    }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
        TMetaRecord& r =
            Add(mode == PolylineMode ? TMetaRecord::Kind::Polyline : TMetaRecord::Kind::Polygon);
        r.polygon = QPolygonF(QList<QPointF>(points, points + count));
    }
    void drawPoints(const QPointF* points, int count) override {
        Add(TMetaRecord::Kind::Points).polygon = QPolygonF(QList<QPointF>(points, points + count));
    }
    void drawPath(const QPainterPath& path) override { Add(TMetaRecord::Kind::Path).path = path; }
    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        // The item's font is the one the text was laid out in.
        QFont font = item.font();
        // The layout may have chosen another font than the painter's last one; without a new state
        // the text would be replayed in the wrong font.
        if (!(font == current_.font)) {
            current_.font = font;
            changed_ = true;
        }
        TMetaRecord& r = Add(TMetaRecord::Kind::Text);
        r.text = item.text();
        r.at = p;
    }
    void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override {
        drawImage(r, pm.toImage(), sr, Qt::AutoColor);
    }
    void drawImage(const QRectF& r, const QImage& image, const QRectF& sr,
                   Qt::ImageConversionFlags) override {
        TMetaRecord& rec = Add(TMetaRecord::Kind::Image);
        rec.rects = {r};
        rec.image = image;
        rec.source = sr;
    }

private:
    // States are stored lazily: several pen and brush changes before one call cost one state, and
    // calls with no change between them share it. After one pen change, two lines calls give two
    // records with the same state index. The reference returned holds until the next Add, which
    // may move the records.
    TMetaRecord& Add(TMetaRecord::Kind kind) {
        if (changed_ || list_->states.empty()) {
            list_->states.push_back(current_);
            changed_ = false;
        }
        TMetaRecord& r = list_->records.emplace_back();
        r.kind = kind;
        r.state = static_cast<int>(list_->states.size()) - 1;
        return r;
    }

    std::shared_ptr<TMetaList> list_;
    TMetaState current_;
    bool changed_ = true;
};

// A device of the metafile's size at 96 dpi whose painter records.
class RecordingDevice final : public QPaintDevice {
public:
    RecordingDevice(std::shared_ptr<TMetaList> list, int width, int height)
        : engine_(std::move(list)), width_(width), height_(height) {}
    ~RecordingDevice() override = default;

    QPaintEngine* paintEngine() const override { return const_cast<RecordingEngine*>(&engine_); }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
            return width_;
        case PdmHeight:
            return height_;
        case PdmWidthMM:
            // Millimetres from pixels at 25.4 mm an inch, in whole numbers: 960 pixels give 960 *
            // 254 / 960 = 254 mm.
            return width_ * 254 / (kMetafileDpi * 10);
        case PdmHeightMM:
            return height_ * 254 / (kMetafileDpi * 10);
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return kMetafileDpi;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    RecordingEngine engine_;
    int width_, height_;
};

// A pixel size wins over the metric one. With none, 2540 hundredths of a millimetre (one inch)
// give 96 pixels; the floor of 1 keeps a metafile without any size from getting an empty device.
int Side(int pixels, int hundredthsMm) {
    if (pixels > 0) return pixels;
    return std::max(1, MulDiv(hundredthsMm, kMetafileDpi, 2540));
}

} // namespace

TMetafileCanvas::TMetafileCanvas(TMetafile* metafile, HDC reference)
    : TMetafileCanvas(metafile, reference, "", "") {}

TMetafileCanvas::TMetafileCanvas(TMetafile* metafile, HDC, const AnsiString& creator,
                                 const AnsiString& description)
    : metafile_(metafile), list_(std::make_shared<TMetaList>()) {
    // Without a metafile the canvas gets no recording device and the list stays empty.
    if (!metafile_) return;
    const int w = Side(metafile_->Width(), metafile_->MMWidth());
    const int h = Side(metafile_->Height(), metafile_->MMHeight());
    metafile_->SetWidth(w);
    metafile_->SetHeight(h);
    metafile_->Record(list_, creator, description);
    device_ = std::make_unique<RecordingDevice>(list_, w, h);
    SetDevice(device_.get(), kMetafileDpi);
}

TMetafileCanvas::~TMetafileCanvas() {
    // The painter ends before its device goes (invariant 3).
    SetDevice(nullptr, 0);
    device_.reset();
    // Last, once the painter has ended and no further record can reach the list.
    if (metafile_) metafile_->Recorded();
}

void PlayMetaList(const TMetaList& list, int width, int height, QPainter* p, const QRectF& target) {
    // The recorded size divides the target's below, so it must not be zero.
    if (!p || width <= 0 || height <= 0) return;
    const QTransform base = p->worldTransform();
    // Scales recorded pixels to the target, then moves them there: a 100 x 50 list on a 200 x 100
    // target at (10, 20) puts pixel (5, 5) at (20, 30).
    const QTransform place(target.width() / width, 0, 0, target.height() / height, target.left(),
                           target.top());
    for (const TMetaRecord& r : list.records) {
        const TMetaState& st = list.states[static_cast<std::size_t>(r.state)];
        p->save();
        if (st.clipped) {
            // The clip is already in recorded pixels, so the record's own transform must not apply
            // to it. Intersecting keeps the painter's own clip in force, and save and restore keep
            // one record's clip from narrowing the next.
            p->setWorldTransform(place * base);
            p->setClipPath(st.clip, Qt::IntersectClip);
        }
        // Qt applies the left factor first: logical to recorded pixels, then to the target, then
        // the painter's own transform.
        p->setWorldTransform(st.transform * place * base);
        p->setPen(st.pen);
        p->setBrush(st.brush);
        p->setFont(st.font);
        switch (r.kind) {
        case TMetaRecord::Kind::Lines:
            p->drawLines(r.lines.data(), static_cast<int>(r.lines.size()));
            break;
        case TMetaRecord::Kind::Rects:
            p->drawRects(r.rects.data(), static_cast<int>(r.rects.size()));
            break;
        case TMetaRecord::Kind::Ellipse:
            // The engine stores exactly one rectangle for an ellipse, as for an image.
            p->drawEllipse(r.rects.front());
            break;
        case TMetaRecord::Kind::Polygon:
            p->drawPolygon(r.polygon);
            break;
        case TMetaRecord::Kind::Polyline:
            p->drawPolyline(r.polygon);
            break;
        case TMetaRecord::Kind::Points:
            p->drawPoints(r.polygon);
            break;
        case TMetaRecord::Kind::Path:
            p->drawPath(r.path);
            break;
        case TMetaRecord::Kind::Text:
            p->drawText(r.at, r.text);
            break;
        case TMetaRecord::Kind::Image:
            p->drawImage(r.rects.front(), r.image, r.source);
            break;
        }
        p->restore();
    }
}
