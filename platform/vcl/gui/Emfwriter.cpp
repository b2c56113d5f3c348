// The EMF records written, all little-endian, every record starting with
// its type (u32) and its size in bytes (u32, a multiple of 4):
//
//   | record                  | type | after type and size                        |
//   |-------------------------|------|--------------------------------------------|
//   | EMR_HEADER              | 1    | bounds i32[4], frame i32[4], signature     |
//   |                         |      | " EMF" (0x464D4520), version 0x10000,      |
//   |                         |      | bytes u32, records u32, handles u16,       |
//   |                         |      | reserved u16, description chars u32,       |
//   |                         |      | description offset u32 (108), palette u32, |
//   |                         |      | device px i32[2], device mm i32[2], pixel  |
//   |                         |      | format size u32, offset u32, OpenGL u32,   |
//   |                         |      | device um i32[2]; then the description     |
//   | EMR_POLYGON / POLYLINE  | 3/4  | bounds i32[4], count u32, points i32[2n]   |
//   | EMR_EOF                 | 14   | palette entries 0, offset 16, size 20      |
//   | EMR_SETPIXELV           | 15   | point i32[2], colour u32                   |
//   | EMR_SETBKMODE           | 18   | mode u32 (1 transparent)                   |
//   | EMR_SETTEXTALIGN        | 22   | align u32 (24: baseline, left)             |
//   | EMR_SETTEXTCOLOR        | 24   | colour u32 (0x00BBGGRR)                    |
//   | EMR_MOVETOEX / LINETO   | 27/54| point i32[2]                               |
//   | EMR_INTERSECTCLIPRECT   | 30   | rect i32[4]                                |
//   | EMR_SETWORLDTRANSFORM   | 35   | m11 m12 m21 m22 dx dy, f32 each            |
//   | EMR_SELECTOBJECT        | 37   | handle u32                                 |
//   | EMR_CREATEPEN           | 38   | handle u32, style u32, width i32[2],       |
//   |                         |      | colour u32                                 |
//   | EMR_CREATEBRUSHINDIRECT | 39   | handle u32, style u32, colour u32, hatch   |
//   | EMR_DELETEOBJECT        | 40   | handle u32                                 |
//   | EMR_ELLIPSE / RECTANGLE | 42/43| box i32[4]                                 |
//   | EMR_EXTSELECTCLIPRGN    | 75   | region bytes 0, mode 5 (back to no clip)   |
//   | EMR_STRETCHDIBITS       | 81   | bounds i32[4], dest x y, src x y w h,      |
//   |                         |      | info offset, size, bits offset, size,      |
//   |                         |      | usage 0, rop 0xCC0020, dest w h; then a    |
//   |                         |      | 40-byte BITMAPINFOHEADER (32 bits, bottom  |
//   |                         |      | up) and the pixels B G R x                 |
//   | EMR_EXTCREATEFONTINDIRECTW | 82| handle u32, LOGFONTW (92 bytes: height,   |
//   |                         |      | width, escapement, orientation, weight     |
//   |                         |      | i32; italic, underline, strike, charset,   |
//   |                         |      | precisions, quality, pitch u8; face u16[32])|
//   | EMR_EXTTEXTOUTW         | 84   | bounds i32[4], graphics mode u32 (2),      |
//   |                         |      | x and y scale f32, reference i32[2], chars |
//   |                         |      | u32, string offset u32, options u32, rect  |
//   |                         |      | i32[4], advances offset u32; then the      |
//   |                         |      | UTF-16 text padded to 4 and the advances   |
//   |                         |      | i32[chars]                                 |
//
// Drawing runs in the advanced graphics mode: each record's world transform
// is set before it when it differs from the one in force; a clip is set
// under the identity transform, as a rectangle in recorded pixels (the
// bounding box of the recorded clip).
#include "platform/vcl/gui/Emfwriter.h"

#include "platform/vcl/gui/Metafile.h"
#include "platform/vcl/gui/Metalist.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// These numbers are fixed by the EMF format and go out as the first four bytes of a record, so a
// new entry must take the format's own number.
enum : std::uint32_t {
    kHeader = 1,
    kPolygon = 3,
    kPolyline = 4,
    kEof = 14,
    kSetPixel = 15,
    kSetBkMode = 18,
    kSetTextAlign = 22,
    kSetTextColor = 24,
    kMoveTo = 27,
    kIntersectClip = 30,
    kSetWorldTransform = 35,
    kSelectObject = 37,
    kCreatePen = 38,
    kCreateBrush = 39,
    kDeleteObject = 40,
    kEllipse = 42,
    kRectangle = 43,
    kLineTo = 54,
    kSelectClipRegion = 75,
    kStretchDiBits = 81,
    kCreateFont = 82,
    kTextOutW = 84,
};

constexpr std::uint32_t kSignature = 0x464D4520;
// Bytes of the fixed part of the header record, from its type to the device size in micrometres.
// Header also writes it as the description's offset, so adding a field to the header means
// changing this too.
constexpr std::uint32_t kHeaderSize = 108;
// Six slots plus handle 0, which the format keeps for the picture itself: pens take 1 and 2,
// brushes 3 and 4, fonts 5 and 6. Another kind of object would need its own pair of slots and a
// larger count here.
constexpr std::uint32_t kHandles = 7;

// Red goes in the lowest byte and alpha is dropped: red 255, green 128, blue 0 gives 0x000080FF.
std::uint32_t Colour(const QColor& c) {
    return static_cast<std::uint32_t>(c.red()) | static_cast<std::uint32_t>(c.green()) << 8 |
           static_cast<std::uint32_t>(c.blue()) << 16;
}

// Halves go away from zero, so 2.5 gives 3 and -2.5 gives -3.
int Round(double v) {
    return static_cast<int>(std::lround(v));
}

// One record being built: type, a size filled in at the end, the body.
class Record {
public:
    explicit Record(std::uint32_t type) {
        U32(type);
        // Holds the place of the size at byte offset 4, which Finish overwrites once the length is
        // known.
        U32(0);
    }
    Record& U32(std::uint32_t v) {
        // The value's bytes are copied as they lie in memory, which is the little-endian form on a
        // little-endian host.
        bytes_.append(reinterpret_cast<const char*>(&v), 4);
        return *this;
    }
    // The cast keeps the two's complement pattern, so -1 goes out as 0xFFFFFFFF, the signed value
    // a reader takes back.
    Record& I32(int v) { return U32(static_cast<std::uint32_t>(v)); }
    Record& F32(float v) {
        bytes_.append(reinterpret_cast<const char*>(&v), 4);
        return *this;
    }
    Record& U16(std::uint16_t v) {
        bytes_.append(reinterpret_cast<const char*>(&v), 2);
        return *this;
    }
    Record& U8(std::uint8_t v) {
        bytes_.push_back(static_cast<char>(v));
        return *this;
    }
    Record& Rect(int l, int t, int r, int b) { return I32(l).I32(t).I32(r).I32(b); }
    Record& Raw(const void* data, std::size_t n) {
        bytes_.append(static_cast<const char*>(data), n);
        return *this;
    }
    std::size_t Size() const { return bytes_.size(); }
    // Pads the body with zeros to a multiple of 4, then writes the padded length at offset 4. A
    // background mode record is type, size and one value, so its size is 12. The bytes are moved
    // out, so a record can be finished only once.
    std::string Finish() {
        while (bytes_.size() % 4)
            bytes_.push_back('\0');
        const auto size = static_cast<std::uint32_t>(bytes_.size());
        std::memcpy(bytes_.data() + 4, &size, 4);
        return std::move(bytes_);
    }

private:
    std::string bytes_;
};

// The count is in UTF-16 units, so a character outside the basic plane counts as two. The string
// is copied because the pointer from utf16() lasts no longer than the local QString.
std::u16string Utf16(const AnsiString& text) {
    const QString q = ToQString(text);
    return std::u16string(reinterpret_cast<const char16_t*>(q.utf16()),
                          static_cast<std::size_t>(q.size()));
}

// Replays a recorded picture as EMF records, keeping a copy of the state already written
// (transform, clip, pen, brush, font, text colour) so that a record goes out only when that state
// changes. Object slots, record count and bounds build up as it goes. A Writer serves for one Run:
// a second would append to the body already closed by its end record.
class Writer {
public:
    explicit Writer(const EmfPicture& picture) : picture_(picture) {}

    std::string Run() {
        // Gaps in text, hatches and dashed lines leave what is under them untouched.
        Emit(Record(kSetBkMode).U32(1));
        // With the baseline as reference, Text can write the recorded position as it is, without
        // taking off the ascent.
        Emit(Record(kSetTextAlign).U32(24));
        if (const TMetaList* list = picture_.list)
            for (const TMetaRecord& r : list->records) {
                // The state must come before the drawing: Draw relies on the transform, pen and
                // brush being in force, and Grow cuts by the clip that UseState stores. The index
                // is not checked, so each record's state must be a valid index into the list's
                // states.
                UseState(list->states[static_cast<std::size_t>(r.state)]);
                Draw(r, list->states[static_cast<std::size_t>(r.state)]);
            }
        // The last value repeats the record's own size: five values of 4 bytes make 20.
        Emit(Record(kEof).U32(0).U32(16).U32(20));
        // The header comes first in the file but is built last, since it holds the total bytes,
        // the record count and the bounds, known only when the body is complete. With a null list
        // the body is just the two settings and the end record, and the header counts 4 records.
        return Header() + body_;
    }

private:
    void Emit(Record r) {
        // Each body record must pass through here, because the header's record count comes from
        // records_ and its byte count from body_.
        body_ += r.Finish();
        ++records_;
    }

    // The bounds take in what a record drew: its box on the device, cut by
    // the clip in force.
    void Grow(const QRectF& logical, const QTransform& m) {
        // The clip is kept in device pixels, so the box is mapped to the device before the two are
        // intersected.
        QRectF device = m.mapRect(logical);
        if (clipped_) device = device.intersected(clip_.boundingRect());
        // A box without width or height adds nothing, which is why callers give lines and points
        // an extent of at least one unit.
        if (device.isEmpty()) return;
        bounds_ = hasBounds_ ? bounds_.united(device) : device;
        hasBounds_ = true;
    }

    void SetTransform(const QTransform& m) {
        // transformSet_ makes the first transform go out even when it is the identity, which a
        // default transform_ would otherwise match.
        if (transformSet_ && m == transform_) return;
        Emit(Record(kSetWorldTransform)
                 .F32(static_cast<float>(m.m11()))
                 .F32(static_cast<float>(m.m12()))
                 .F32(static_cast<float>(m.m21()))
                 .F32(static_cast<float>(m.m22()))
                 .F32(static_cast<float>(m.dx()))
                 .F32(static_cast<float>(m.dy())));
        transform_ = m;
        transformSet_ = true;
    }

    // Invariant 4: the free slot of the kind, select, delete the old one.
    void Replace(int& slot, int first, Record create) {
        const int fresh = Next(slot, first);
        Emit(std::move(create));
        Emit(Record(kSelectObject).U32(static_cast<std::uint32_t>(fresh)));
        if (slot != 0) Emit(Record(kDeleteObject).U32(static_cast<std::uint32_t>(slot)));
        slot = fresh;
    }
    // Switches between the two handles of a kind: for pens, with first 1, slot 0 gives 1, 1 gives
    // 2 and 2 gives 1. The handle in use is therefore never the one being created.
    int Next(int slot, int first) const { return slot == first ? first + 1 : first; }

    void UsePen(const QPen& pen) {
        // The slot test makes the first pen go out even when it equals a default QPen, which is
        // what pen_ starts as.
        if (penSlot_ != 0 && pen == pen_) return;
        std::uint32_t style = 0;
        switch (pen.style()) {
        case Qt::NoPen:
            style = 5;
            break;
        case Qt::DashLine:
            style = 1;
            break;
        case Qt::DotLine:
            style = 2;
            break;
        case Qt::DashDotLine:
            style = 3;
            break;
        case Qt::DashDotDotLine:
            style = 4;
            break;
        // Solid stands in for the styles without a case here, a custom dash pattern among them.
        default:
            style = 0;
        }
        // Width 0 gives a line one pixel wide whatever the transform, which is what a cosmetic pen
        // means. Other widths are in logical units and scale with the world transform. The width
        // is written as a point, whose y is unused and stays 0.
        const int width = pen.isCosmetic() ? 0 : Round(pen.widthF());
        Record r(kCreatePen);
        r.U32(static_cast<std::uint32_t>(Next(penSlot_, 1)))
            .U32(style)
            .I32(width)
            .I32(0)
            .U32(Colour(pen.color()));
        Replace(penSlot_, 1, std::move(r));
        pen_ = pen;
    }

    void UseBrush(const QBrush& brush) {
        if (brushSlot_ != 0 && brush == brush_) return;
        std::uint32_t style = 0, hatch = 0;
        switch (brush.style()) {
        case Qt::NoBrush:
            // Style 1 is the null brush: shapes drawn with it keep their outline and get no fill.
            style = 1;
            break;
        case Qt::SolidPattern:
            style = 0;
            break;
        case Qt::HorPattern:
            // Style 2 is a hatched brush, and only then does the hatch number count.
            style = 2, hatch = 0;
            break;
        case Qt::VerPattern:
            style = 2, hatch = 1;
            break;
        case Qt::FDiagPattern:
            style = 2, hatch = 2;
            break;
        case Qt::BDiagPattern:
            style = 2, hatch = 3;
            break;
        case Qt::CrossPattern:
            style = 2, hatch = 4;
            break;
        case Qt::DiagCrossPattern:
            style = 2, hatch = 5;
            break;
        // Gradients, textures and the dense patterns come out as a solid fill in the brush's
        // colour.
        default:
            style = 0;
        }
        Record r(kCreateBrush);
        r.U32(static_cast<std::uint32_t>(Next(brushSlot_, 3)))
            .U32(style)
            .U32(Colour(brush.color()))
            .U32(hatch);
        Replace(brushSlot_, 3, std::move(r));
        brush_ = brush;
    }

    // Called from Text and not from UseState, so a picture without text holds no font records and
    // a font change between drawings costs nothing.
    void UseFont(const QFont& font) {
        if (fontSlot_ != 0 && font == font_) return;
        // pixelSize() is -1 for a font set in points, which is then converted at 96 pixels per
        // inch: 12 points give 12 * 96 / 72 = 16.
        const int pixels =
            font.pixelSize() > 0 ? font.pixelSize() : Round(font.pointSizeF() * 96 / 72);
        Record r(kCreateFont);
        // A negative height asks for the size of the characters themselves, without the internal
        // leading, as a pixel size does in Qt. Escapement and orientation stay 0 because turned
        // text gets its angle from the world transform.
        r.U32(static_cast<std::uint32_t>(Next(fontSlot_, 5)))
            .I32(-pixels)
            .I32(0)
            .I32(0)
            .I32(0)
            .I32(font.weight() >= QFont::Bold ? 700 : 400)
            .U8(font.italic() ? 1 : 0)
            .U8(font.underline() ? 1 : 0)
            .U8(font.strikeOut() ? 1 : 0)
            .U8(1) // DEFAULT_CHARSET
            .U8(0)
            .U8(0)
            .U8(0)
            .U8(0);
        char16_t face[32] = {};
        // At most 31 units are copied, so the last of the 32 stays zero and ends the name.
        const QString family = font.family().left(31);
        for (int i = 0; i < family.size(); ++i)
            face[i] = family.at(i).unicode();
        r.Raw(face, sizeof face);
        Replace(fontSlot_, 5, std::move(r));
        font_ = font;
    }

    void UseState(const TMetaState& st) {
        // The first state always enters, as clipSet_ is still false. Later ones enter when
        // clipping goes on or off, or when the path differs while clipping; with clipping off the
        // paths are not compared.
        if (!clipSet_ || st.clipped != clipped_ || (st.clipped && st.clip != clip_)) {
            // A clip rectangle can only narrow the clip in force, so the old one is dropped first;
            // otherwise a wider clip would stay cut to the former one. Before the first state
            // there is nothing to drop.
            if (clipSet_) {
                SetTransform(QTransform());
                Emit(Record(kSelectClipRegion).U32(0).U32(5));
            }
            if (st.clipped) {
                SetTransform(QTransform());
                const QRect box = st.clip.boundingRect().toAlignedRect();
                // QRect's right() is the last pixel inside, while the record's right edge lies
                // just outside: a box from 10 with width 20 has right() 29 and is written as 30.
                // The same holds for the bottom.
                Emit(Record(kIntersectClip)
                         .Rect(box.left(), box.top(), box.right() + 1, box.bottom() + 1));
            }
            clipSet_ = true;
            clipped_ = st.clipped;
            clip_ = st.clip;
        }
        // Comes after the clip, which may have left the identity transform in force.
        SetTransform(st.transform);
        UsePen(st.pen);
        UseBrush(st.brush);
    }

    // Serves closed polygons and open polylines alike, as their records differ only in type. An
    // empty one writes nothing.
    void Polygon(std::uint32_t type, const QPolygonF& polygon, const QTransform& m) {
        if (polygon.isEmpty()) return;
        const QRect box = polygon.boundingRect().toAlignedRect();
        Record r(type);
        r.Rect(box.left(), box.top(), box.right(), box.bottom())
            .U32(static_cast<std::uint32_t>(polygon.size()));
        for (const QPointF& p : polygon)
            r.I32(Round(p.x())).I32(Round(p.y()));
        Emit(std::move(r));
        Grow(polygon.boundingRect(), m);
    }

    void Draw(const TMetaRecord& r, const TMetaState& st) {
        const QTransform& m = st.transform;
        switch (r.kind) {
        case TMetaRecord::Kind::Lines:
            // Each line sets its own start, so none depends on the position the one before it left
            // behind.
            for (const QLineF& l : r.lines) {
                Emit(Record(kMoveTo).I32(Round(l.x1())).I32(Round(l.y1())));
                Emit(Record(kLineTo).I32(Round(l.x2())).I32(Round(l.y2())));
                // A level or upright line has a box without height or width, which Grow would
                // skip. One more unit each way makes it count: (0,5) to (10,5) becomes a box of 11
                // by 1.
                Grow(QRectF(l.p1(), l.p2()).normalized().adjusted(0, 0, 1, 1), m);
            }
            break;
        case TMetaRecord::Kind::Rects:
            for (const QRectF& rect : r.rects) {
                Emit(Record(kRectangle)
                         .Rect(Round(rect.left()), Round(rect.top()), Round(rect.right()),
                               Round(rect.bottom())));
                Grow(rect, m);
            }
            break;
        case TMetaRecord::Kind::Ellipse: {
            // An ellipse must carry at least one rectangle, since front() has no meaning on an
            // empty list.
            const QRectF& rect = r.rects.front();
            Emit(Record(kEllipse).Rect(Round(rect.left()), Round(rect.top()), Round(rect.right()),
                                       Round(rect.bottom())));
            Grow(rect, m);
            break;
        }
        case TMetaRecord::Kind::Polygon:
            Polygon(kPolygon, r.polygon, m);
            break;
        case TMetaRecord::Kind::Polyline:
            Polygon(kPolyline, r.polygon, m);
            break;
        case TMetaRecord::Kind::Path:
            // Curves are flattened into straight pieces, and each subpath becomes a polygon record
            // of its own.
            for (const QPolygonF& part : r.path.toSubpathPolygons())
                Polygon(kPolygon, part, m);
            break;
        case TMetaRecord::Kind::Points:
            for (const QPointF& p : r.polygon) {
                // This record carries its own colour, so the pen's colour is given here and the
                // selected pen plays no part.
                Emit(Record(kSetPixel)
                         .I32(Round(p.x()))
                         .I32(Round(p.y()))
                         .U32(Colour(st.pen.color())));
                Grow(QRectF(p, QSizeF(1, 1)), m);
            }
            break;
        case TMetaRecord::Kind::Text:
            Text(r, st);
            break;
        case TMetaRecord::Kind::Image:
            Image(r, m);
            break;
        }
    }

    void Text(const TMetaRecord& r, const TMetaState& st) {
        UseFont(st.font);
        // Text takes the pen's colour. The flag makes the first colour go out whatever textColour_
        // starts as.
        if (!textColourSet_ || st.pen.color() != textColour_) {
            Emit(Record(kSetTextColor).U32(Colour(st.pen.color())));
            textColour_ = st.pen.color();
            textColourSet_ = true;
        }
        const std::u16string text(reinterpret_cast<const char16_t*>(r.text.utf16()),
                                  static_cast<std::size_t>(r.text.size()));
        const QFontMetricsF metrics(st.font);
        std::vector<int> advances;
        double x = 0;
        int placed = 0;
        for (char16_t c : text) {
            // The running total is rounded, not each advance, so the error never grows along the
            // text. Three characters of 5.4 reach 5.4, 10.8 and 16.2, placed at 5, 11 and 16, so
            // the advances are 5, 6 and 5; rounded singly they would end at 15.
            x += metrics.horizontalAdvance(QChar(c));
            const int next = Round(x);
            advances.push_back(next - placed);
            placed = next;
        }
        // The recorded point lies on the baseline, so the box starts one ascent above it.
        const QRectF box(r.at.x(), r.at.y() - metrics.ascent(), x, metrics.height());
        // Bytes from the record's start to the end of its fixed fields. The advances follow the
        // padded text: 3 characters take 6 bytes, padded to 8, so they start at 84.
        const std::uint32_t stringOffset = 76;
        const std::uint32_t padded = static_cast<std::uint32_t>((text.size() * 2 + 3) / 4 * 4);
        Record rec(kTextOutW);
        const QRect b = st.transform.mapRect(box).toAlignedRect();
        rec.Rect(b.left(), b.top(), b.right(), b.bottom())
            .U32(2)
            .F32(0)
            .F32(0)
            .I32(Round(r.at.x()))
            .I32(Round(r.at.y()))
            .U32(static_cast<std::uint32_t>(text.size()))
            .U32(stringOffset)
            .U32(0)
            .Rect(0, 0, -1, -1)
            .U32(stringOffset + padded);
        rec.Raw(text.data(), text.size() * 2);
        // The padding must come before the advances, to bring them to the offset written above;
        // the padding in Finish would come too late.
        while (rec.Size() % 4)
            rec.U8(0);
        for (int a : advances)
            rec.I32(a);
        Emit(std::move(rec));
        Grow(box, st.transform);
    }

    void Image(const TMetaRecord& r, const QTransform& m) {
        // Cut to the image, so that copy() adds no pixels from outside it. When nothing is left,
        // no record is written.
        const QRect source = r.source.toAlignedRect().intersected(r.image.rect());
        if (source.isEmpty()) return;
        // Rows are stored bottom up, as the positive height in the info header announces, hence
        // the vertical flip. RGB32 lies in memory as B, G, R and an unused byte on a little-endian
        // host, which is the order the record needs.
        const QImage pixels =
            r.image.copy(source).convertToFormat(QImage::Format_RGB32).mirrored(false, true);
        const QRectF& dest = r.rects.front();
        // The fixed fields take 80 bytes and the info header 40, so the pixels start at 120. An
        // image of 10 by 4 has 160 bytes of pixels and makes a record of 280.
        const std::uint32_t infoOffset = 80, infoSize = 40;
        const auto bitsSize = static_cast<std::uint32_t>(pixels.width() * pixels.height() * 4);
        const QRect b = m.mapRect(dest).toAlignedRect();
        Record rec(kStretchDiBits);
        rec.Rect(b.left(), b.top(), b.right(), b.bottom())
            .I32(Round(dest.left()))
            .I32(Round(dest.top()))
            .I32(0)
            .I32(0)
            .I32(pixels.width())
            .I32(pixels.height())
            .U32(infoOffset)
            .U32(infoSize)
            .U32(infoOffset + infoSize)
            .U32(bitsSize)
            .U32(0)
            .U32(0xCC0020)
            .I32(Round(dest.width()))
            .I32(Round(dest.height()));
        rec.U32(40)
            .I32(pixels.width())
            .I32(pixels.height())
            .U16(1)
            .U16(32)
            .U32(0)
            .U32(bitsSize)
            .I32(3780)
            .I32(3780)
            .U32(0)
            .U32(0);
        for (int y = 0; y < pixels.height(); ++y)
            rec.Raw(pixels.constScanLine(y), static_cast<std::size_t>(pixels.width()) * 4);
        Emit(std::move(rec));
        Grow(dest, m);
    }

    // Must run after the whole body is written, since it reads body_, records_ and the bounds.
    std::string Header() {
        const std::u16string creator = Utf16(picture_.creator);
        const std::u16string description = Utf16(picture_.description);
        // Creator and description each end with a zero, and one more zero closes the pair; the
        // character count written below includes all three.
        std::u16string text = creator + u'\0' + description + u'\0' + u'\0';
        Record r(kHeader);
        if (hasBounds_) {
            const QRect b = bounds_.toAlignedRect();
            r.Rect(b.left(), b.top(), b.right(), b.bottom());
        } else {
            // An empty rectangle tells that nothing was drawn.
            r.Rect(0, 0, -1, -1);
        }
        r.Rect(0, 0, picture_.mmWidth - 1, picture_.mmHeight - 1);
        // Works out ahead the size Finish will give this record, as the file's total must be
        // written inside it. With creator "A" and description "B" the text has 5 units, 10 bytes
        // padded to 12, so the header takes 120.
        const std::size_t headerBytes = kHeaderSize + (text.size() * 2 + 3) / 4 * 4;
        r.U32(kSignature)
            .U32(0x10000)
            .U32(static_cast<std::uint32_t>(headerBytes + body_.size()))
            .U32(static_cast<std::uint32_t>(records_ + 1))
            .U16(kHandles)
            .U16(0)
            .U32(static_cast<std::uint32_t>(text.size()))
            .U32(kHeaderSize)
            .U32(0)
            .I32(picture_.width)
            .I32(picture_.height)
            .I32(picture_.mmWidth / 100)
            .I32(picture_.mmHeight / 100)
            .U32(0)
            .U32(0)
            .U32(0)
            .I32(picture_.mmWidth * 10)
            .I32(picture_.mmHeight * 10);
        r.Raw(text.data(), text.size() * 2);
        return r.Finish();
    }

    // A reference, so the picture must outlive the Writer.
    const EmfPicture& picture_;
    std::string body_;
    std::uint32_t records_ = 0;
    QRectF bounds_;
    bool hasBounds_ = false;
    QTransform transform_;
    bool transformSet_ = false;
    bool clipSet_ = false, clipped_ = false;
    // The clip in force, in device pixels; it counts only while clipped_ is true.
    QPainterPath clip_;
    QPen pen_;
    QBrush brush_;
    QFont font_;
    // The handle now selected for each kind, or 0 before the first; pen_, brush_ and font_ mean
    // something only once their slot is not 0.
    int penSlot_ = 0, brushSlot_ = 0, fontSlot_ = 0;
    QColor textColour_;
    bool textColourSet_ = false;
};

} // namespace

std::string WriteEmf(const EmfPicture& picture) {
    return Writer(picture).Run();
}
