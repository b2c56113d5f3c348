#include "platform/vcl/gui/Graphics.h"

#include "platform/vcl/core/Sysutils.h"
#include "win/Winkernel.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPen>
#include <algorithm>
#include <iterator>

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

int CellHeight(const QFont& font) {
    QFontMetrics metrics(font);
    return metrics.ascent() + metrics.descent();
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

struct TFont::Cache {
    QFont font;
    QFontMetrics metrics;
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
    height_ = font->pixelsPerInch_ == pixelsPerInch_ ? font->height_
                                                     : -MulDiv(font->Size(), pixelsPerInch_, 72);
    color_ = font->color_;
    style_ = font->style_;
    charset_ = font->charset_;
    pitch_ = font->pitch_;
    orientation_ = font->orientation_;
    Changed();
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

const TFont::Cache& TFont::Resolved() const {
    if (cache_) return *cache_;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        throw EInvalidOperation("Fonts need the application object (TApplication)");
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
        int cell = CellHeight(font);
        int size = cell > 0 ? std::max(1, MulDiv(height_, height_, cell)) : height_;
        font.setPixelSize(size);
        while (size > 1 && CellHeight(font) > height_)
            font.setPixelSize(--size);
        for (;;) {
            font.setPixelSize(size + 1);
            if (CellHeight(font) > height_) break;
            ++size;
        }
        font.setPixelSize(size);
    } else {
        font.setPixelSize(MulDiv(8, pixelsPerInch_, 72)); // 0: the default size
    }
    cache_ = std::make_unique<Cache>(Cache{font, QFontMetrics(font)});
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
