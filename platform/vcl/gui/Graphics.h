// Graphics: colours and the three drawing tools of a canvas (TFont, TPen,
// TBrush).
//
// Invariants:
//   1. TColor is 0x00BBGGRR. clNone (0x1FFFFFFF) and clDefault (0x20000000)
//      are marks, not colours; negative values are system colours
//      (0xFF000000 | index) answered from one fixed table, so every machine
//      draws them alike.
//   2. A font's Height is in pixels of its resolution: negative for the
//      character height, positive for the cell height. Size (points) is
//      derived: Height = -MulDiv(Size, PixelsPerInch, 72). PixelsPerInch is
//      the resolution of the canvas the font belongs to.
//   3. Assigning a font of another resolution keeps its Size, as the VCL does.
//   4. Windows face names map to metric-compatible installed families: Arial,
//      Tahoma and MS Sans Serif to Liberation Sans, Times New Roman to
//      Liberation Serif, Courier New to Liberation Mono, Verdana to DejaVu
//      Sans. The Name property keeps what was set.
//   5. Every change of a tool calls its OnChange.
//   6. Fonts take no hinting, whatever the desktop says, so a width measured
//      here is the same on every machine. A positive Height is the cell: the
//      pixel size is the largest whose ascent + descent fits in it.
//   7. A font keeps its Qt font and metrics until it changes (any property,
//      or the resolution), so measuring and drawing text builds nothing.
//   8. Latin text is drawn glyph by glyph, without ligatures ("ff", "fi"), as
//      Windows draws ordinary text: a PDF's text then reads back letter by
//      letter, so a search for "Tariffa" finds it.
//   9. Fonts alike in face, size, style and resolution share one Qt font and
//      its metrics, kept per thread: assigning or restoring a font rebuilds
//      nothing. A text of printable characters measures as the sum of its
//      characters' advances, kept per font, which is what Qt's text layout
//      adds up for text drawn without shaping or kerning (invariants 6 and
//      8); a text with others (TAB, controls, soft hyphen) is laid out by Qt.
#pragma once

#include "platform/vcl/core/Classes.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class QColor;
class QFont;
class QFontMetrics;
class QPen;
class QBrush;

using TColor = std::int32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clLtGray = 0xC0C0C0;
constexpr TColor clDkGray = 0x808080;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

constexpr TColor SystemColor(int index) {
    return static_cast<TColor>(0xFF000000u | static_cast<unsigned>(index));
}
constexpr TColor clScrollBar = SystemColor(0);
constexpr TColor clBackground = SystemColor(1);
constexpr TColor clActiveCaption = SystemColor(2);
constexpr TColor clInactiveCaption = SystemColor(3);
constexpr TColor clMenu = SystemColor(4);
constexpr TColor clWindow = SystemColor(5);
constexpr TColor clWindowFrame = SystemColor(6);
constexpr TColor clMenuText = SystemColor(7);
constexpr TColor clWindowText = SystemColor(8);
constexpr TColor clCaptionText = SystemColor(9);
constexpr TColor clActiveBorder = SystemColor(10);
constexpr TColor clInactiveBorder = SystemColor(11);
constexpr TColor clAppWorkSpace = SystemColor(12);
constexpr TColor clHighlight = SystemColor(13);
constexpr TColor clHighlightText = SystemColor(14);
constexpr TColor clBtnFace = SystemColor(15);
constexpr TColor clBtnShadow = SystemColor(16);
constexpr TColor clGrayText = SystemColor(17);
constexpr TColor clBtnText = SystemColor(18);
constexpr TColor clInactiveCaptionText = SystemColor(19);
constexpr TColor clBtnHighlight = SystemColor(20);
constexpr TColor cl3DDkShadow = SystemColor(21);
constexpr TColor cl3DLight = SystemColor(22);
constexpr TColor clInfoText = SystemColor(23);
constexpr TColor clInfoBk = SystemColor(24);
constexpr TColor clHotLight = SystemColor(26);
constexpr TColor clGradientActiveCaption = SystemColor(27);
constexpr TColor clGradientInactiveCaption = SystemColor(28);
constexpr TColor clMenuHighlight = SystemColor(29);
constexpr TColor clMenuBar = SystemColor(30);

// System colours become their table value; every other value is kept.
TColor ColorToRGB(TColor color);
// The colour as Qt draws it (ColorToRGB, low 24 bits).
QColor ToQColor(TColor color);
TColor FromQColor(const QColor& color);

constexpr int GetRValue(TColor c) {
    return c & 0xFF;
}
constexpr int GetGValue(TColor c) {
    return (c >> 8) & 0xFF;
}
constexpr int GetBValue(TColor c) {
    return (c >> 16) & 0xFF;
}
constexpr TColor RGB(int r, int g, int b) {
    return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}

class TGraphicsObject : public TPersistent {
public:
    TNotifyEvent OnChange;
    // Layer use: grows with every change, so a canvas knows whether the tool
    // it gave its painter is still the one it has.
    std::uint64_t Version() const { return version_; }

protected:
    virtual void Changed();

private:
    std::uint64_t version_ = 0;
};

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;
enum TFontPitch { fpDefault, fpVariable, fpFixed };
constexpr int DEFAULT_CHARSET = 1;
constexpr int ANSI_CHARSET = 0;

class TFont : public TGraphicsObject {
public:
    TFont();
    ~TFont() override;
    void Assign(TPersistent* source) override;

    const AnsiString& Name() const { return name_; }
    void SetName(const AnsiString& name);
    int Height() const { return height_; }
    void SetHeight(int height);
    int Size() const;
    void SetSize(int points);
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles style);
    int Charset() const { return charset_; }
    void SetCharset(int charset);
    TFontPitch Pitch() const { return pitch_; }
    void SetPitch(TFontPitch pitch);
    // Text angle in tenths of a degree, counter-clockwise.
    int Orientation() const { return orientation_; }
    void SetOrientation(int tenths);
    int PixelsPerInch() const { return pixelsPerInch_; }
    // Keeps Height; Size follows.
    void SetPixelsPerInch(int ppi);

    // The Qt font in pixels of this font's resolution; EInvalidOperation
    // without the application object.
    QFont ToQFont() const;
    // Layer use: the kept Qt font and its metrics (invariant 7), valid until
    // the font changes.
    const QFont& QtFont() const;
    const QFontMetrics& Metrics() const;
    // Layer use (invariant 9): a Windows-1252 text's width in pixels, the
    // same as Metrics().horizontalAdvance of the text; the number of its
    // leading characters that fit in width pixels (0 when not even the first
    // does); the cell height, ascent + descent.
    int TextWidth(std::string_view text) const;
    int FitLength(std::string_view text, int width) const;
    int CellHeight() const;
    // Layer use: true when Assign(source) would leave this font as it is.
    bool AssignKeeps(const TFont& source) const;

protected:
    void Changed() override;

private:
    struct Cache;
    const Cache& Resolved() const;
    // The Height that Assign(source) gives this font (invariant 3).
    int HeightFrom(const TFont& source) const;

    mutable std::shared_ptr<const Cache> cache_;
    // The last resolutions made here, newest first (invariant 9).
    mutable std::vector<std::shared_ptr<const Cache>> known_;
    AnsiString name_ = "Tahoma";
    int height_ = -11;
    TColor color_ = clWindowText;
    TFontStyles style_;
    int charset_ = DEFAULT_CHARSET;
    TFontPitch pitch_ = fpDefault;
    int orientation_ = 0;
    int pixelsPerInch_ = 96;
};

// The installed family for a Windows face name (invariant 4).
AnsiString MapFontName(const AnsiString& name);

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TPenMode {
    pmBlack,
    pmWhite,
    pmNop,
    pmNot,
    pmCopy,
    pmNotCopy,
    pmMergePenNot,
    pmMaskPenNot,
    pmMergeNotPen,
    pmMaskNotPen,
    pmMerge,
    pmNotMerge,
    pmMask,
    pmNotMask,
    pmXor,
    pmNotXor
};

class TPen : public TGraphicsObject {
public:
    void Assign(TPersistent* source) override;
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    int Width() const { return width_; }
    void SetWidth(int width);
    TPenStyle Style() const { return style_; }
    void SetStyle(TPenStyle style);
    TPenMode Mode() const { return mode_; }
    void SetMode(TPenMode mode);

    // Width 0 or 1, and every style other than solid, draw one device pixel
    // wide at any world transform (cosmetic), with flat caps, so a line leaves
    // out its end pixel; wider solid pens scale and have round caps and joins.
    QPen ToQPen() const;

private:
    TColor color_ = clBlack;
    int width_ = 1;
    TPenStyle style_ = psSolid;
    TPenMode mode_ = pmCopy;
};

enum TBrushStyle {
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross
};

class TBrush : public TGraphicsObject {
public:
    void Assign(TPersistent* source) override;
    TColor Color() const { return color_; }
    // A clear brush given a colour becomes solid, as in the VCL.
    void SetColor(TColor color);
    TBrushStyle Style() const { return style_; }
    void SetStyle(TBrushStyle style);

    QBrush ToQBrush() const;

private:
    TColor color_ = clWhite;
    TBrushStyle style_ = bsSolid;
};
