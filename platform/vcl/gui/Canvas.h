// Canvas: TCanvas, the drawing surface of bitmaps, controls and printers, over
// QPainter, and the GDI calls that act on a canvas through its HDC.
//
// A canvas draws on one device (an image, a printer, a PDF writer) whose
// resolution it knows. On an image the painter is opened when the first
// drawing call comes and closed by Release(), so the owner of the image may
// resize or read it. On a paged device (printer, PDF) the painter is the
// document: BeginDoc opens it (or the first drawing call does), NewPage
// starts the next page with the canvas state re-applied, and only EndDoc, a
// new device or the canvas's end close it; Release does nothing there. A
// device that cannot be opened raises EInvalidOperation; an empty image is
// nothing to draw on and draws nothing. Invariants (the Windows geometry the
// system's layouts rely on):
//   1. Rectangles leave out their right and bottom edge: FillRect fills
//      Left..Right-1; Rectangle and Ellipse draw inside Left..Right-1 with a
//      one-pixel pen (in GM_ADVANCED the edges are included, as in GDI).
//      RoundRect takes the corner ellipse's diameters.
//   2. LineTo leaves out its end pixel and moves the pen position there.
//   3. TextOut's y is the top of the text cell; with a brush that is not clear
//      the cell behind the text is painted with the brush colour first. The
//      font's Orientation turns the text about (x, y). The text is measured
//      only for that cell or when PenPos is read.
//   4. The canvas font's PixelsPerInch is the device's resolution (screen
//      canvases 96), so Size gives the same physical size on every device.
//   5. Pen modes other than pmCopy (and the copy modes of CopyRect) work on
//      raster devices; elsewhere they draw as pmCopy.
//   6. The world transform (GM_ADVANCED only) and the clip region persist
//      across painter sessions; the clip is kept in device units, so a later
//      transform does not move it. GetClipBox answers it mapped back through
//      the inverse transform, rounded outwards, in logical units.
//   7. TextFlags are kept for the callers that set and read them: TextOut
//      passes no rectangle, so ETO_OPAQUE and ETO_CLIPPED change nothing it
//      draws (invariant 3 decides the background), as with ExtTextOut.
//   8. The brush origin (SetBrushOrgEx) is part of the device state: a fresh
//      state puts it back to (0, 0); SaveDC does not keep it, as in GDI.
#pragma once

#include "platform/vcl/core/Types.h"
#include "platform/vcl/gui/Graphics.h"
#include "win/Winkernel.h"

#include <memory>
#include <span>
#include <string_view>

class QPaintDevice;
class QPainter;
class QImage;
class QRegion;
class QPainterPath;
class TCanvas;
class TGraphic;
struct XFORM;

struct HDC__ {
    TCanvas* canvas;
};
using HDC = HDC__*;

using TCopyMode = DWORD;
constexpr TCopyMode cmSrcCopy = 0x00CC0020;
constexpr TCopyMode cmSrcPaint = 0x00EE0086;
constexpr TCopyMode cmSrcAnd = 0x008800C6;
constexpr TCopyMode cmSrcInvert = 0x00660046;
constexpr TCopyMode cmNotSrcCopy = 0x00330008;
constexpr TCopyMode cmDstInvert = 0x00550009;
constexpr TCopyMode cmBlackness = 0x00000042;
constexpr TCopyMode cmWhiteness = 0x00FF0062;

class TCanvas : public TPersistent {
public:
    TCanvas();
    ~TCanvas() override;

    // Binds the canvas to a device of the given resolution (null: nothing to
    // draw on). The font takes the resolution; transform and clip are reset.
    // A paged device's margins become the smallest it allows, so the canvas's
    // origin is the corner of the printable area, as on Windows.
    void SetDevice(QPaintDevice* device, int pixelsPerInch);
    QPaintDevice* Device() const { return device_; }
    int PixelsPerInch() const { return pixelsPerInch_; }
    // True for image devices, where raster operations work.
    bool IsRaster() const;
    // True for printers and PDF writers.
    bool IsPaged() const;
    // Ends the painter of an image; the next drawing call opens a new one. On
    // a paged device it does nothing: the document goes on.
    void Release();

    // Layer use (printer, PDF): the document. BeginDoc opens the painter and
    // the first page; NewPage ends the page and starts the next with the
    // transform, clip, pen, brush and font re-applied; EndDoc ends the
    // document. EInvalidOperation when the device cannot be opened, and
    // from NewPage on a device without pages.
    void BeginDoc();
    void NewPage();
    void EndDoc();

    HDC Handle() { return &handle_; }
    TFont* Font() { return font_.get(); }
    TPen* Pen() { return pen_.get(); }
    TBrush* Brush() { return brush_.get(); }
    // Assign the tool; one that holds it already is left as it is.
    void SetFont(TFont* font);
    void SetPen(TPen* pen);
    void SetBrush(TBrush* brush);
    // After TextOut the end of the text, measured only when read.
    TPoint PenPos() const;
    void SetPenPos(const TPoint& p);
    TCopyMode CopyMode() const { return copyMode_; }
    void SetCopyMode(TCopyMode mode) { copyMode_ = mode; }
    // ETO_ flags (invariant 7).
    int TextFlags() const { return textFlags_; }
    void SetTextFlags(int flags) { textFlags_ = flags; }
    TRect ClipRect();

    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    // Each pair of points one line from the first to the second, as MoveTo
    // and LineTo draw it, all in one call (a PDF page takes them as one
    // path); the pen ends at the last point. An odd last point is left out.
    void LineSegments(std::span<const TPoint> ends);
    void Polyline(std::span<const TPoint> points);
    void Polygon(std::span<const TPoint> points);
    void Rectangle(int x1, int y1, int x2, int y2);
    void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    void FillRect(const TRect& r);
    // The outline of r in the brush colour, one pixel wide.
    void FrameRect(const TRect& r);
    // The outline of r inverted (XOR with white) on a raster canvas; a second
    // call on the same rectangle puts the pixels back. Nothing elsewhere.
    void DrawFocusRect(const TRect& r);
    void Ellipse(int x1, int y1, int x2, int y2);
    void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
    void RoundRect(int x1, int y1, int x2, int y2, int width, int height);

    void TextOut(int x, int y, const AnsiString& text);
    // Text at (x, y) clipped to r; with a brush that is not clear the whole of
    // r is painted first.
    void TextRect(const TRect& r, int x, int y, const AnsiString& text);
    int TextWidth(const AnsiString& text);
    int TextHeight(const AnsiString& text);
    TSize TextExtent(const AnsiString& text);
    // How many leading characters of text fit in width pixels as TextWidth
    // measures them (0 when not even the first one does).
    int TextFit(std::string_view text, int width);

    void Draw(int x, int y, TGraphic* graphic);
    void StretchDraw(const TRect& r, TGraphic* graphic);
    // Copies src of source (a raster canvas) into dest with CopyMode.
    void CopyRect(const TRect& dest, TCanvas* source, const TRect& src);

    TColor Pixels(int x, int y);
    void SetPixels(int x, int y, TColor color);

    // Called before every drawing call and every read of the device's pixels
    // (a bitmap brings its pixels up to date then), and after every drawing
    // call (a control shows its backing image then).
    TNotifyEvent OnChanging;
    TNotifyEvent OnChange;

    // Layer use: the painter, opened with the canvas state, or null without a
    // device (or with an empty image). Valid until Release() on an image,
    // until EndDoc() on a paged device. Whoever changes its pen, brush, font
    // or composition puts them back (save and restore), since the canvas
    // sets only what differs from what it last set.
    QPainter* Painter();
    // A fresh device context: GM_COMPATIBLE, identity transform, no clip, no
    // saved levels, the stretch mode of a new one. Pen, brush and font stay.
    void ResetState();
    // Narrows the clip to region, in device units (a control's damaged area).
    void ClipToRegion(const QRegion& region);
    // Device caps answered for this canvas (see GetDeviceCaps).
    virtual int DeviceCaps(int index);
    // Draws source of image stretched over dest with CopyMode and the stretch
    // mode (graphics draw themselves through it).
    void DrawImage(const TRect& dest, const QImage& image, const TRect& source);

private:
    friend int SetGraphicsMode(HDC, int);
    friend BOOL SetWorldTransform(HDC, const XFORM*);
    friend BOOL GetWorldTransform(HDC, XFORM*);
    friend BOOL ModifyWorldTransform(HDC, const XFORM*, DWORD);
    friend int GetClipBox(HDC, RECT*);
    friend int IntersectClipRect(HDC, int, int, int, int);
    friend int SaveDC(HDC);
    friend BOOL RestoreDC(HDC, int);
    friend int SetStretchBltMode(HDC, int);
    friend int GetStretchBltMode(HDC);
    friend BOOL SetBrushOrgEx(HDC, int, int, POINT*);

    struct State;
    struct Held;
    // What a drawing call strokes with: nothing, the pen, or the font's colour.
    enum class Ink { None, Pen, Text };
    QPainter* Prepare(Ink ink, bool withBrush, bool withPenMode);
    void UseMode(QPainter* p, int mode);
    void UseFont(QPainter* p);
    void EndPainter();
    void Changing();
    void Changed();
    void ApplyTransformAndClip();
    // Narrows the clip to an area in device units.
    void IntersectClip(const QPainterPath& deviceArea, bool rectangular);
    QImage* RasterImage() const;

    HDC__ handle_{this};
    QPaintDevice* device_ = nullptr;
    int pixelsPerInch_ = 96;
    std::unique_ptr<QPainter> painter_;
    std::unique_ptr<TFont> font_;
    std::unique_ptr<TPen> pen_;
    std::unique_ptr<TBrush> brush_;
    mutable TPoint penPos_;
    TCopyMode copyMode_ = cmSrcCopy;
    int textFlags_ = 0;
    std::unique_ptr<State> state_;
    std::unique_ptr<Held> held_;
};

// --- GDI calls on a canvas ---------------------------------------------------------

constexpr int HORZSIZE = 4; // millimetres
constexpr int VERTSIZE = 6;
constexpr int HORZRES = 8; // pixels
constexpr int VERTRES = 10;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int PHYSICALWIDTH = 110;
constexpr int PHYSICALHEIGHT = 111;
constexpr int PHYSICALOFFSETX = 112;
constexpr int PHYSICALOFFSETY = 113;

// LOGPIXELSX/Y: the canvas resolution; HORZRES/VERTRES: the drawable size in
// pixels, HORZSIZE/VERTSIZE in millimetres; PHYSICALWIDTH/HEIGHT: the whole
// paper of a paged device (the image's size otherwise); PHYSICALOFFSETX/Y:
// where the printable area starts on the paper (0 for images). 0 for other
// indexes or a null canvas.
int GetDeviceCaps(HDC dc, int index);

struct XFORM {
    float eM11, eM12, eM21, eM22, eDx, eDy;
};
constexpr int GM_COMPATIBLE = 1;
constexpr int GM_ADVANCED = 2;
constexpr DWORD MWT_IDENTITY = 1;
constexpr DWORD MWT_LEFTMULTIPLY = 2;
constexpr DWORD MWT_RIGHTMULTIPLY = 3;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;
constexpr int RGN_ERROR = 0;
constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;
constexpr int ETO_OPAQUE = 0x2;
constexpr int ETO_CLIPPED = 0x4;

// Answers the previous mode; 0 when leaving GM_ADVANCED with a transform set.
int SetGraphicsMode(HDC dc, int mode);
// x' = x * eM11 + y * eM21 + eDx, y' = x * eM12 + y * eM22 + eDy. Fails
// outside GM_ADVANCED.
BOOL SetWorldTransform(HDC dc, const XFORM* xform);
BOOL GetWorldTransform(HDC dc, XFORM* xform);
// MWT_LEFTMULTIPLY applies xform before the current transform,
// MWT_RIGHTMULTIPLY after it; MWT_IDENTITY resets.
BOOL ModifyWorldTransform(HDC dc, const XFORM* xform, DWORD mode);
// The clip region's bounding box in logical units (invariant 6); answers the
// region kind.
int GetClipBox(HDC dc, RECT* rect);
// Narrows the clip region to the logical rectangle; answers the region kind.
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
// Saves transform, graphics mode, clip and stretch mode; answers the level.
int SaveDC(HDC dc);
// Restores the state of that level (negative: relative to the newest).
BOOL RestoreDC(HDC dc, int savedDC);
// HALFTONE stretches smoothly; the others pick pixels. Answers the old mode.
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);
// Where hatched brushes start, in device units; the old origin goes to old
// when given. FALSE for a null canvas.
BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* old);
