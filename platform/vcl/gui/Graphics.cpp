#include "platform/vcl/gui/Graphics.h"

#include "platform/vcl/core/Sysutils.h"
#include "win/Winkernel.h"
#include "win/Winpath.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPen>
#include <QString>
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <iterator>
#include <vector>

namespace {

// The Windows default system colours, as 0xRRGGBB, by COLOR_ index.
constexpr std::uint32_t kSystemColors[] = {
    0xC8C8C8, // 0 scroll bar
    0x000000, // 1 desktop
    0x99B4D1, // 2 active caption
    0xBFCDDB, // 3 inactive caption
    0xF0F0F0, // 4 menu
    0xFFFFFF, // 5 window
    0x646464, // 6 window frame
    0x000000, // 7 menu text
    0x000000, // 8 window text
    0x000000, // 9 caption text
    0xB4B4B4, // 10 active border
    0xF4F7FC, // 11 inactive border
    0xABABAB, // 12 application workspace
    0x3399FF, // 13 highlight
    0xFFFFFF, // 14 highlight text
    0xF0F0F0, // 15 button face
    0xA0A0A0, // 16 button shadow
    0x6D6D6D, // 17 grey text
    0x000000, // 18 button text
    0x434E54, // 19 inactive caption text
    0xFFFFFF, // 20 button highlight
    0x696969, // 21 3D dark shadow
    0xE3E3E3, // 22 3D light
    0x000000, // 23 tooltip text
    0xFFFFE1, // 24 tooltip background
    0x000000, // 25 (unused)
    0x0066CC, // 26 hot light
    0xB9D1EA, // 27 active caption gradient
    0xD7E4F2, // 28 inactive caption gradient
    0x3399FF, // 29 menu highlight
    0xF0F0F0, // 30 menu bar
};

struct FontMapping {
    const char* windowsName;
    const char* family;
};

// Metric-compatible where one is installed; Tahoma and MS Sans Serif are
// narrower than DejaVu Sans, so captions laid out for them fit in Liberation
// Sans and would be cut in DejaVu Sans.
constexpr FontMapping kFontMap[] = {
    {"Arial", "Liberation Sans"},       {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"}, {"Verdana", "DejaVu Sans"},
    {"Tahoma", "Liberation Sans"},      {"MS Sans Serif", "Liberation Sans"},
};

int FontCellHeight(const QFont& font) {
    QFontMetrics metrics(font);
    return metrics.ascent() + metrics.descent();
}

// A character's advance not yet asked for, and one that Qt measures only
// with its text (invariant 9).
constexpr std::int32_t kAdvanceUnknown = -1;
constexpr std::int32_t kAdvanceInText = -2;
// Resolved fonts a font keeps besides its own, for the others it is assigned
// in turn (the styles of a print's cells on one canvas).
constexpr std::size_t kKnownFonts = 8;

QString FromCp1252(std::string_view text) {
    QString out;
    out.reserve(static_cast<qsizetype>(text.size()));
    for (char c : text)
        out += QChar(static_cast<char16_t>(Cp1252ToCodePoint(static_cast<unsigned char>(c))));
    return out;
}

// Qt's text layout keeps advances in 1/64 pixel and rounds their sum half up.
int RoundedAdvance(std::int64_t sixtyFourths) {
    return static_cast<int>((sixtyFourths + 32) >> 6);
}

} // namespace

TColor ColorToRGB(TColor color) {
    if (color >= 0) return color;
    unsigned index = static_cast<unsigned>(color) & 0xFF;
    if (index >= std::size(kSystemColors)) return clBlack;
    std::uint32_t rgb = kSystemColors[index];
    return RGB(static_cast<int>(rgb >> 16), static_cast<int>((rgb >> 8) & 0xFF),
               static_cast<int>(rgb & 0xFF));
}

QColor ToQColor(TColor color) {
    TColor c = ColorToRGB(color);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

TColor FromQColor(const QColor& color) {
    return RGB(color.red(), color.green(), color.blue());
}

void TGraphicsObject::Changed() {
    ++version_;
    if (OnChange) OnChange(this);
}

// --- TFont ---------------------------------------------------------------------

// What a font resolves to: the Qt font and what measuring it asks, for the
// properties in key (invariant 9).
namespace {

// The properties a Qt font is made from.
struct FontKey {
    AnsiString name;
    int height = 0;
    int pixelsPerInch = 0; // only for the default size (height 0)
    std::uint64_t style = 0;
    TFontPitch pitch = fpDefault;
    bool operator==(const FontKey&) const = default;
};

FontKey KeyOf(const AnsiString& name, int height, int pixelsPerInch, TFontStyles style,
              TFontPitch pitch) {
    return {name, height, height == 0 ? pixelsPerInch : 0, style.Bits(), pitch};
}

} // namespace

struct TFont::Cache {
    Cache(FontKey k, const QFont& f)
        : key(std::move(k)), font(f), metrics(f), exact(f),
          cellHeight(metrics.ascent() + metrics.descent()) {
        for (auto& a : advances)
            a.store(kAdvanceUnknown, std::memory_order_relaxed);
    }

    // The advance of a Windows-1252 character in 1/64 pixel, kAdvanceInText
    // for those measured only with their text.
    std::int32_t Advance(unsigned char c) const {
        std::int32_t a = advances[c].load(std::memory_order_relaxed);
        if (a != kAdvanceUnknown) return a;
        const QChar ch(static_cast<char16_t>(Cp1252ToCodePoint(c)));
        // Controls, TAB, the soft hyphen and marks take their width from
        // where they stand.
        if (!ch.isPrint() || ch.unicode() == 0xAD || ch.category() == QChar::Mark_NonSpacing)
            a = kAdvanceInText;
        else
            a = static_cast<std::int32_t>(std::lround(exact.horizontalAdvance(ch) * 64));
        advances[c].store(a, std::memory_order_relaxed);
        return a;
    }

    FontKey key;
    QFont font;
    QFontMetrics metrics;
    QFontMetricsF exact;
    int cellHeight;
    mutable std::array<std::atomic<std::int32_t>, 256> advances;
};

TFont::TFont() = default;

TFont::~TFont() = default;

void TFont::Changed() {
    cache_.reset();
    TGraphicsObject::Changed();
}

void TFont::Assign(TPersistent* source) {
    auto* font = dynamic_cast<TFont*>(source);
    if (!font) {
        TPersistent::Assign(source);
        return;
    }
    if (font == this) return;
    name_ = font->name_;
    height_ = HeightFrom(*font);
    color_ = font->color_;
    style_ = font->style_;
    charset_ = font->charset_;
    pitch_ = font->pitch_;
    orientation_ = font->orientation_;
    Changed();
    // A font alike in what resolves it lends its Qt font (invariant 9).
    if (font->cache_ && font->cache_->key == KeyOf(name_, height_, pixelsPerInch_, style_, pitch_))
        cache_ = font->cache_;
}

int TFont::HeightFrom(const TFont& source) const {
    return source.pixelsPerInch_ == pixelsPerInch_ ? source.height_
                                                   : -MulDiv(source.Size(), pixelsPerInch_, 72);
}

bool TFont::AssignKeeps(const TFont& source) const {
    return &source == this ||
           (name_ == source.name_ && height_ == HeightFrom(source) && color_ == source.color_ &&
            style_ == source.style_ && charset_ == source.charset_ && pitch_ == source.pitch_ &&
            orientation_ == source.orientation_);
}

void TFont::SetName(const AnsiString& name) {
    if (name.IsEmpty() || name == name_) return;
    name_ = name;
    Changed();
}

void TFont::SetHeight(int height) {
    if (height == height_) return;
    height_ = height;
    Changed();
}

int TFont::Size() const {
    return -MulDiv(height_, 72, pixelsPerInch_);
}

void TFont::SetSize(int points) {
    SetHeight(-MulDiv(points, pixelsPerInch_, 72));
}

void TFont::SetColor(TColor color) {
    if (color == color_) return;
    color_ = color;
    Changed();
}

void TFont::SetStyle(TFontStyles style) {
    if (style == style_) return;
    style_ = style;
    Changed();
}

void TFont::SetCharset(int charset) {
    if (charset == charset_) return;
    charset_ = charset;
    Changed();
}

void TFont::SetPitch(TFontPitch pitch) {
    if (pitch == pitch_) return;
    pitch_ = pitch;
    Changed();
}

void TFont::SetOrientation(int tenths) {
    if (tenths == orientation_) return;
    orientation_ = tenths;
    Changed();
}

void TFont::SetPixelsPerInch(int ppi) {
    if (ppi <= 0 || ppi == pixelsPerInch_) return;
    pixelsPerInch_ = ppi;
    Changed();
}

QFont TFont::ToQFont() const {
    return Resolved().font;
}

const QFont& TFont::QtFont() const {
    return Resolved().font;
}

const QFontMetrics& TFont::Metrics() const {
    return Resolved().metrics;
}

int TFont::CellHeight() const {
    return Resolved().cellHeight;
}

int TFont::TextWidth(std::string_view text) const {
    const Cache& c = Resolved();
    std::int64_t sum = 0;
    for (char ch : text) {
        const std::int32_t a = c.Advance(static_cast<unsigned char>(ch));
        if (a < 0) return c.metrics.horizontalAdvance(FromCp1252(text));
        sum += a;
    }
    return RoundedAdvance(sum);
}

int TFont::FitLength(std::string_view text, int width) const {
    const Cache& c = Resolved();
    std::int64_t sum = 0;
    const int n = static_cast<int>(text.size());
    for (int i = 0; i < n; ++i) {
        const std::int32_t a = c.Advance(static_cast<unsigned char>(text[i]));
        if (a < 0) {
            // Laid out by Qt: the longest beginning that fits, by bisection on
            // its length (widths grow with it).
            const QString all = FromCp1252(text);
            int lo = 0, hi = n;
            while (lo < hi) {
                const int mid = lo + (hi - lo + 1) / 2;
                if (c.metrics.horizontalAdvance(all.left(mid)) <= width)
                    lo = mid;
                else
                    hi = mid - 1;
            }
            return lo;
        }
        sum += a;
        if (RoundedAdvance(sum) > width) return i;
    }
    return n;
}

const TFont::Cache& TFont::Resolved() const {
    if (cache_) return *cache_;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        throw EInvalidOperation("Fonts need the application object (TApplication)");
    FontKey key = KeyOf(name_, height_, pixelsPerInch_, style_, pitch_);
    for (const auto& known : known_)
        if (known->key == key) {
            cache_ = known;
            return *cache_;
        }
    QFont font(ToQString(MapFontName(name_)));
    if (pitch_ == fpFixed) font.setStyleHint(QFont::TypeWriter);
    font.setBold(style_.Contains(fsBold));
    font.setItalic(style_.Contains(fsItalic));
    font.setUnderline(style_.Contains(fsUnderline));
    font.setStrikeOut(style_.Contains(fsStrikeOut));
    // Windows does not kern ordinary text output: widths add up glyph by glyph.
    font.setKerning(false);
    // Nor does it join letters into ligatures (invariant 8).
    font.setStyleStrategy(QFont::PreferNoShaping);
    font.setHintingPreference(QFont::PreferNoHinting);
    if (height_ < 0) {
        font.setPixelSize(-height_);
    } else if (height_ > 0) {
        // A cell height: start from the proportional guess, then step so that
        // ascent + descent is the largest that fits.
        font.setPixelSize(height_);
        int cell = FontCellHeight(font);
        int size = cell > 0 ? std::max(1, MulDiv(height_, height_, cell)) : height_;
        font.setPixelSize(size);
        while (size > 1 && FontCellHeight(font) > height_)
            font.setPixelSize(--size);
        for (;;) {
            font.setPixelSize(size + 1);
            if (FontCellHeight(font) > height_) break;
            ++size;
        }
        font.setPixelSize(size);
    } else {
        font.setPixelSize(MulDiv(8, pixelsPerInch_, 72)); // 0: the default size
    }
    cache_ = std::make_shared<const Cache>(std::move(key), font);
    if (known_.size() == kKnownFonts) known_.pop_back();
    known_.insert(known_.begin(), cache_);
    return *cache_;
}

AnsiString MapFontName(const AnsiString& name) {
    for (const FontMapping& m : kFontMap)
        if (SameText(name, m.windowsName)) return m.family;
    return name;
}

// --- TPen ----------------------------------------------------------------------

void TPen::Assign(TPersistent* source) {
    auto* pen = dynamic_cast<TPen*>(source);
    if (!pen) {
        TPersistent::Assign(source);
        return;
    }
    color_ = pen->color_;
    width_ = pen->width_;
    style_ = pen->style_;
    mode_ = pen->mode_;
    Changed();
}

void TPen::SetColor(TColor color) {
    if (color == color_) return;
    color_ = color;
    Changed();
}

void TPen::SetWidth(int width) {
    if (width < 0 || width == width_) return;
    width_ = width;
    Changed();
}

void TPen::SetStyle(TPenStyle style) {
    if (style == style_) return;
    style_ = style;
    Changed();
}

void TPen::SetMode(TPenMode mode) {
    if (mode == mode_) return;
    mode_ = mode;
    Changed();
}

QPen TPen::ToQPen() const {
    if (style_ == psClear) return QPen(Qt::NoPen);
    QPen pen(ToQColor(color_));
    // A one-pixel line leaves out its last pixel; wider pens are Windows
    // geometric pens with round ends and joins, so separate lines meet cleanly.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    if ((style_ == psSolid || style_ == psInsideFrame) && width_ > 1) {
        pen.setWidth(width_);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        return pen;
    }
    // Thin and dashed pens are cosmetic, as Windows draws them: one device
    // pixel whatever the world transform, where a one-unit pen under a zoom
    // below 1 would come out grey.
    pen.setWidth(1);
    pen.setCosmetic(true);
    if (style_ == psSolid || style_ == psInsideFrame) return pen;
    // The Windows dash patterns, in device pixels.
    switch (style_) {
    case psDash:
        pen.setDashPattern({18, 6});
        break;
    case psDot:
        pen.setDashPattern({3, 3});
        break;
    case psDashDot:
        pen.setDashPattern({9, 6, 3, 6});
        break;
    default:
        pen.setDashPattern({9, 3, 3, 3, 3, 3});
        break;
    }
    return pen;
}

// --- TBrush --------------------------------------------------------------------

void TBrush::Assign(TPersistent* source) {
    auto* brush = dynamic_cast<TBrush*>(source);
    if (!brush) {
        TPersistent::Assign(source);
        return;
    }
    color_ = brush->color_;
    style_ = brush->style_;
    Changed();
}

void TBrush::SetColor(TColor color) {
    if (color == color_ && style_ != bsClear) return;
    color_ = color;
    if (style_ == bsClear) style_ = bsSolid;
    Changed();
}

void TBrush::SetStyle(TBrushStyle style) {
    if (style == style_) return;
    style_ = style;
    Changed();
}

QBrush TBrush::ToQBrush() const {
    static constexpr Qt::BrushStyle kStyles[] = {
        Qt::SolidPattern, Qt::NoBrush,      Qt::HorPattern,   Qt::VerPattern,
        Qt::FDiagPattern, Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    return QBrush(ToQColor(color_), kStyles[style_]);
}
