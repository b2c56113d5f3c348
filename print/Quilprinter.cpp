#include "print/Quilprinter.h"

#include "QuilBase/Numbertext.h"
#include "QuilBase/Scopes.h"
#include "platform/vcl/core/Sysutils.h"
#include "platform/vcl/gui/Jpeg.h"
#include "platform/vcl/gui/Scrollbar.h"
#include "platform/vcl/gui/Stdctrls.h"
#include "print/Quilstyleeditor.h"
#include "utilities/core/Utilitiescomuni.h"
#include "utilities/gui/Utilitiesgrafiche.h"
#include "win/Winkernel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>

using quilbase::clsString;

namespace {

// The remark's TextDraw call: centred, no frame lines.
constexpr int kRemarkFrame = 0x801;
// Ruler lines every 2 mm; every fifth is labelled in the other colour.
constexpr int kRulerStepDmm = 20;
constexpr TColor kRulerMajor = 0xFF0000;
constexpr TColor kRulerMinor = 0xFFFF00;

bool IsZoomed(double w, double h) {
    return w != 1.0 || h != 1.0;
}

// A length in dmm as whole millimetres for a message, grouped as a count
// within a sentence is: "5.000".
clsString Millimetres(int dmm) {
    return quilbase::KindText(quilbase::NumberKind::kCount, dmm / 10);
}

// Why a sheet's preview picture could not be made.
clsString NoPictureText(int widthDmm, int heightDmm) {
    return clsString("Memoria insufficiente per l'anteprima della pagina di ") +
           Millimetres(widthDmm) + " x " + Millimetres(heightDmm) + " mm.";
}

// Why a page was not drawn: what its drawing raised, or nothing.
clsString NotDrawnText(int page, const clsString& raised) {
    clsString text = clsString("Pagina ") + (page + 1) + " non disegnata";
    if (!raised.IsEmpty()) text = text + ": " + raised;
    return text + ".";
}

} // namespace

double SaneZoom(double zoom) {
    return std::isfinite(zoom) && zoom >= 0.01 && zoom <= 2.0 ? zoom : 1.0;
}

namespace Quilprinter {
void Register() {}
} // namespace Quilprinter

TQuilPrinter::TQuilPrinter(TComponent* owner)
    : TImage(owner), remarkFont_(std::make_unique<TFont>()) {}

TQuilPrinter::~TQuilPrinter() {
    Destroying();
    if (styleEditor_) styleEditor_->SetQuilStyle(nullptr);
    SetQuilStyleEditor(nullptr);
    SetCellCursor(nullptr);
    SetCaptionLabel(nullptr);
    SetBackImage(nullptr);
    SetScrollBars(nullptr, nullptr);
}

// --- Virtual operations ------------------------------------------------------------

void TQuilPrinter::SetStyleEditor(TQuilStyle* style, AnsiString text) {
    if (!styleEditor_) return;
    styleEditor_->SetQuilStyle(style);
    styleEditor_->SetText(text);
}

int TQuilPrinter::GetContentWidthDmm() {
    return 0;
}

bool TQuilPrinter::DrawCustomPage(TCanvas* canvas, int) {
    if (FHorizontalPages != 0 && !FComputing && canvas) canvas->TextOut(0, 0, Name());
    return true;
}

void TQuilPrinter::Compute(TCanvas*) {
    FHorizontalPages = 1;
    FVerticalPages = 1;
    FPage = 0;
    FMarginPixels = {ZoomDmmToPixelX(pageLeftMargin_), ZoomDmmToPixelY(pageTopMargin_),
                     ZoomDmmToPixelX(pageRightMargin_), ZoomDmmToPixelY(pageBottomMargin_)};
}

bool TQuilPrinter::ChangeClickedCell() {
    return false;
}

// --- Setters ---------------------------------------------------------------------------

void TQuilPrinter::SetRemarkFont(TFont* font) {
    if (font) remarkFont_->Assign(font);
}

void TQuilPrinter::SetAutoZoom(bool value) {
    if (value == autoZoom_) return;
    autoZoom_ = value;
    ZoomChanged();
}

void TQuilPrinter::SetPageZoomWidth(double value) {
    value = SaneZoom(value);
    if (value == pageZoomWidth_) return;
    pageZoomWidth_ = value;
    ZoomChanged();
}

void TQuilPrinter::SetPageZoomHeight(double value) {
    value = SaneZoom(value);
    if (value == pageZoomHeight_) return;
    pageZoomHeight_ = value;
    ZoomChanged();
}

// The picture shown is of the old zoom: a preview with pages shows the new
// one now rather than at whatever draws it next.
void TQuilPrinter::ZoomChanged() {
    if (ComponentState().Contains(csDestroying) || FPrinting || FComputing) return;
    if (TotalPages() == 0) {
        Invalidate();
        return;
    }
    Preview();
}

void TQuilPrinter::SetPageFrame(int value) {
    if (value == pageFrame_) return;
    pageFrame_ = value;
    Invalidate();
}

// The pointers to other components are cleared when those go (invariant 6).

void TQuilPrinter::SetCellCursor(TControl* value) {
    WatchComponent(cellCursor_, value);
}

void TQuilPrinter::SetQuilStyleEditor(TQuilStyleEditor* value) {
    WatchComponent(styleEditor_, value);
}

void TQuilPrinter::SetCaptionLabel(TLabel* value) {
    WatchComponent(captionLabel_, value);
}

void TQuilPrinter::SetBackImage(TImage* value) {
    if (value == backImage_) return;
    WatchComponent(backImage_, value);
    Redraw();
}

void TQuilPrinter::SetBackImageShow(bool value) {
    if (value == backImageShow_) return;
    backImageShow_ = value;
    Redraw();
}

void TQuilPrinter::SetBackImageOnly(bool value) {
    if (value == backImageOnly_) return;
    backImageOnly_ = value;
    Redraw();
}

void TQuilPrinter::Redraw() {
    if (ComponentState().Contains(csDestroying)) return;
    quilbase::Quietly([&] { DrawPage(Canvas(), FPage, 0, 0); });
}

void TQuilPrinter::Notification(TComponent* component, TOperation operation) {
    TImage::Notification(component, operation);
    if (operation != opRemove) return;
    if (component == cellCursor_) cellCursor_ = nullptr;
    if (component == styleEditor_) styleEditor_ = nullptr;
    if (component == captionLabel_) captionLabel_ = nullptr;
    if (component == backImage_) backImage_ = nullptr;
    if (component == viewHorizontal_) viewHorizontal_ = nullptr;
    if (component == viewVertical_) viewVertical_ = nullptr;
}

// --- Navigation ------------------------------------------------------------------------

// A page move: the drawing keeps its own failure (DrawFailure); what the
// page handler raises goes on to whoever moved the page.
int TQuilPrinter::SetPage(int page) {
    if (page >= 0 && page < TotalPages()) {
        FPage = page;
        if (OnSelectPage) OnSelectPage(this, page);
    }
    DrawPage(Canvas(), FPage, 0, 0);
    return FPage;
}

void TQuilPrinter::SetFirstPageNumber(int n) {
    if (n > 0) FFirstPageNumber = n;
}

bool TQuilPrinter::Preview() {
    FNeedsCompute = true;
    quilbase::Quietly([&] {
        // The page shown is one of this layout now: told with its count, as a
        // page chosen before the layout was told with the old one.
        if (DrawPage(Canvas(), FPage, 0, 0) && OnSelectPage) OnSelectPage(this, FPage);
    });
    return drawFailure_.IsEmpty();
}

// --- Geometry --------------------------------------------------------------------------

void TQuilPrinter::SetCanvas(TCanvas* canvas, int widthPixels, int heightPixels) {
    FCanvasPrinter = std::make_unique<clsCanvasQuilPrinter>(this);
    if (!canvas) return;
    HDC dc = canvas->Handle();

    canvas->Brush()->SetStyle(bsSolid);
    SetStretchBltMode(dc, HALFTONE);
    SetBrushOrgEx(dc, 0, 0, nullptr);

    if (autoZoom_) {
        const int content = GetContentWidthDmm() + pageLeftMargin_ + pageRightMargin_ + 20;
        if (content > 0 && GetPageWidthDmm() != 0) {
            double zoom = static_cast<double>(GetPageWidthDmm()) / content - 0.02;
            if (zoom >= 1) zoom = 1.0;
            if (zoom <= 0.01) zoom = 0.01;
            pageZoomWidth_ = pageZoomHeight_ = zoom;
        }
    }

    const bool zoomed = IsZoomed(pageZoomWidth_, pageZoomHeight_);
    if (zoomed) {
        RECT clip{};
        GetClipBox(dc, &clip);
        canvas->FillRect(TRect(0, 0, clip.Width() + 1, clip.Height() + 1));
        SetGraphicsMode(dc, GM_ADVANCED);
        const XFORM scale{static_cast<float>(pageZoomWidth_),  0, 0,
                          static_cast<float>(pageZoomHeight_), 0, 0};
        SetWorldTransform(dc, &scale);
    }

    FDpiX = GetDeviceCaps(dc, LOGPIXELSX);
    FDpiY = GetDeviceCaps(dc, LOGPIXELSY);
    if (FDpiX < 1) FDpiX = 96;
    if (FDpiY < 1) FDpiY = 96;

    if (FPrinting) {
        // Read after the zoom: already in logical units.
        RECT clip{};
        GetClipBox(dc, &clip);
        FCanvasWidth = widthPixels ? widthPixels : clip.Right - clip.Left;
        FCanvasHeight = heightPixels ? heightPixels : clip.Bottom - clip.Top;
    } else {
        FCanvasWidth = widthPixels ? widthPixels : DmmToPixelX(RealPageWidth());
        FCanvasHeight = heightPixels ? heightPixels : DmmToPixelY(RealPageHeight());
        SetBounds(Left(), Top(), FCanvasWidth, FCanvasHeight);
    }
    if (zoomed && (!FPrinting || widthPixels != 0 || heightPixels != 0)) {
        FCanvasWidth = static_cast<int>(FCanvasWidth / pageZoomWidth_);
        FCanvasHeight = static_cast<int>(FCanvasHeight / pageZoomHeight_);
    }

    FMarginPixels = {ZoomDmmToPixelX(pageLeftMargin_), ZoomDmmToPixelY(pageTopMargin_),
                     ZoomDmmToPixelX(pageRightMargin_), ZoomDmmToPixelY(pageBottomMargin_)};
    FCanvasWidth -= FMarginPixels.Left + FMarginPixels.Right;
    FCanvasHeight -= FMarginPixels.Top + FMarginPixels.Bottom;

    if (!remark_.IsEmpty()) {
        canvas->SetFont(remarkFont_.get());
        FCanvasHeight -= canvas->TextHeight("M");
    }

    FContentRect = TRect(FMarginPixels.Left, FMarginPixels.Top, FMarginPixels.Left + FCanvasWidth,
                         FMarginPixels.Top + FCanvasHeight);
    FInsideMarginPixels =
        TRect(DmmToPixelX(insideMargin_.Left), DmmToPixelY(insideMargin_.Top),
              DmmToPixelX(insideMargin_.Right), DmmToPixelY(insideMargin_.Bottom));
    FCanvasPrinter->SetCanvas(canvas, FContentRect, FInsideMarginPixels);

    canvas->SetTextFlags(canvas->TextFlags() & ~ETO_OPAQUE);
    RECT clip{};
    GetClipBox(dc, &clip);
    canvas->FillRect(clip);

    // Styles read without a pen have none to size.
    for (int i = 0; i < FStyles.Count(); ++i)
        if (TQuilStyle* style = FStyles.GetValue(i); style && style->Pen())
            style->Pen()->SetWidth(std::max(1, DmmToPixelY(style->PenWidthDmm)));
}

clsString TQuilPrinter::SheetRefusal() const {
    const int w = RealPageWidth();
    const int h = RealPageHeight();
    const clsString sheet = clsString("Pagina di ") + Millimetres(w) + " x " + Millimetres(h) +
                            " mm non stampata: ";
    if (std::abs(std::int64_t(w)) > kMaxPageDmm || std::abs(std::int64_t(h)) > kMaxPageDmm)
        return sheet + "un lato supera il massimo di " + Millimetres(kMaxPageDmm) + " mm.";
    // Margins that reach across the sheet leave its content nothing: every
    // page would go out blank. A sheet without margins is left to its
    // canvas (a bare engine draws on the size it is given).
    const auto noRoom = [&](const char* sides, int first, int second, int side) {
        const std::int64_t margins = std::int64_t(first) + second;
        if (margins <= 0 || margins < side) return clsString();
        return sheet + "i margini " + sides + " (" + Millimetres(first) + " + " +
               Millimetres(second) + " mm) non lasciano spazio alla stampa.";
    };
    if (clsString why = noRoom("sinistro e destro", pageLeftMargin_, pageRightMargin_, w);
        !why.IsEmpty())
        return why;
    return noRoom("superiore e inferiore", pageTopMargin_, pageBottomMargin_, h);
}

bool TQuilPrinter::DrawPage(TCanvas* canvas, int page, int widthPixels, int heightPixels) {
    if (FComputing || !canvas) return false;
    // Refused before any picture of that size is asked for (invariant 12).
    drawFailure_ = SheetRefusal();
    if (!drawFailure_.IsEmpty()) return false;
    clsPushCanvas saved(canvas);
    // What the drawing raised: a repaint goes on without it, a print stops
    // with it (DrawFailure).
    clsString raised;
    bool laidOut = false; // the page is one of the layout
    const bool drawn = quilbase::KeepingReason(false, raised, [&] {
        bool content = false;
        SetCanvas(canvas, widthPixels, heightPixels);
        if (!FPrinting) {
            TBitmap* own = Picture()->Bitmap();
            const int w = DmmToPixels(canvas, RealPageWidth());
            const int h = DmmToPixels(canvas, RealPageHeight());
            if (own->Width() != w || own->Height() != h) {
                try {
                    own->SetSize(w, h);
                } catch (const EOutOfResources&) {
                    drawFailure_ = NoPictureText(RealPageWidth(), RealPageHeight());
                    throw;
                } catch (const std::bad_alloc&) {
                    drawFailure_ = NoPictureText(RealPageWidth(), RealPageHeight());
                    throw;
                }
                // A resized bitmap gives its canvas a fresh state: prepare the
                // own canvas again, or its first page would lose the zoom.
                if (canvas == own->Canvas()) SetCanvas(canvas, widthPixels, heightPixels);
            }
        }
        if (FNeedsCompute) {
            if (OnExternalCompute) {
                FHorizontalPages = FVerticalPages = 0;
                OnExternalCompute(this, canvas, FCanvasWidth, FCanvasHeight, FVerticalPages,
                                  FHorizontalPages);
            } else {
                Compute(canvas);
            }
            FNeedsCompute = false;
        }
        if (page >= 0 && page < TotalPages()) {
            laidOut = true;
            ClearCanvas(canvas, FCanvasWidth, FCanvasHeight);
            if (backImage_ && backImageShow_) StretchPaintPicture(backImage_->Picture(), canvas);
            if (backImageOnly_) {
                content = true;
            } else if (OnExternalDraw) {
                OnExternalDraw(this, canvas, page);
                content = true;
            } else {
                // A page whose content was not drawn is no page (invariant 16).
                content = DrawCustomPage(canvas, page);
            }
        }
        if (pageFrame_ != 0)
            DrawFrame(canvas, FContentRect, clBlack, DmmToPixels(canvas, pageFrame_));
        ResetCanvas(canvas);
        return content;
    });
    // The canvas never stays zoomed for whoever draws on it next.
    if (!raised.IsEmpty()) quilbase::Quietly([&] { ResetCanvas(canvas); });
    // A sheet without room said so already.
    if (!drawn && (laidOut || !raised.IsEmpty()) && drawFailure_.IsEmpty())
        drawFailure_ = NotDrawnText(page, raised);
    Invalidate();
    // The picture may have changed size (a zoom, another sheet).
    if (!FPrinting) quilbase::Quietly([&] { UpdateView(); });
    return drawn;
}

void TQuilPrinter::DecoratePage(TCanvas* canvas) {
    if (!canvas) return;
    if (!remark_.IsEmpty()) {
        canvas->SetFont(remarkFont_.get());
        const int h = canvas->TextHeight("M");
        const TRect strip(FMarginPixels.Left, FMarginPixels.Top + FCanvasHeight,
                          FMarginPixels.Left + FCanvasWidth, FMarginPixels.Top + FCanvasHeight + h);
        TextDraw({.canvas = canvas,
                  .text = ToCls(remark_),
                  .rect = strip,
                  .style = kRemarkFrame,
                  .indent = 0,
                  .topOffset = 0,
                  .marginX = 2,
                  .marginY = 2,
                  .background = clNone});
    }
    if (drawRuler_) DrawRulerLines(canvas);
}

// The loops compare the absolute position with the content's size, not with
// its right or bottom edge, as the layouts that use the ruler expect.
void TQuilPrinter::DrawRulerLines(TCanvas* canvas) {
    TPen* pen = canvas->Pen();
    pen->SetMode(pmNotXor);
    const int left = FMarginPixels.Left;
    const int top = FMarginPixels.Top;
    for (int i = 0, x = left; x < FCanvasWidth; ++i, x = left + DmmToPixelX(kRulerStepDmm * i)) {
        if (i % 5 == 0) canvas->TextOut(x, top, IntToStr(i / 5));
        pen->SetColor(i % 5 == 0 ? kRulerMajor : kRulerMinor);
        canvas->MoveTo(x, top);
        canvas->LineTo(x, top + FCanvasHeight);
    }
    for (int i = 0, y = top; y < FCanvasHeight; ++i, y = top + DmmToPixelY(kRulerStepDmm * i)) {
        if (i % 5 == 0) canvas->TextOut(left, y, IntToStr(i / 5));
        pen->SetColor(i % 5 == 0 ? kRulerMajor : kRulerMinor);
        canvas->MoveTo(left, y);
        canvas->LineTo(left + FCanvasWidth, y);
    }
    pen->SetMode(pmCopy);
}

void TQuilPrinter::ResetCanvas(TCanvas* canvas) {
    if (canvas) ModifyWorldTransform(canvas->Handle(), nullptr, MWT_IDENTITY);
}

// --- Conversions -----------------------------------------------------------------------

int TQuilPrinter::Snap(int value, int step) {
    if (step <= 0) return value;
    int q = value / step;
    if (q < 0) q += 1; // trunc(q + 0.5) of a negative whole number
    return q * step;
}

int TQuilPrinter::DmmToPixelX(int dmm, int step) const {
    return DmmToDots(Snap(dmm, step), FDpiX);
}

int TQuilPrinter::DmmToPixelY(int dmm, int step) const {
    return DmmToDots(Snap(dmm, step), FDpiY);
}

int TQuilPrinter::PixelToDmmX(int pixels, int step) const {
    if (FDpiX == 0) return 0;
    const int d = DotsToDmm(pixels, FDpiX);
    return step >= 1 ? Snap(d, step) : d;
}

int TQuilPrinter::PixelToDmmY(int pixels, int step) const {
    if (FDpiY == 0) return 0;
    const int d = DotsToDmm(pixels, FDpiY);
    return step >= 1 ? Snap(d, step) : d;
}

int TQuilPrinter::ZoomDmmToPixelX(int dmm, int step) const {
    if (pageZoomWidth_ == 0) return 0;
    return static_cast<int>(
        std::trunc(Snap(dmm, step) * static_cast<double>(FDpiX) / (254 * pageZoomWidth_)));
}

int TQuilPrinter::ZoomDmmToPixelY(int dmm, int step) const {
    if (pageZoomHeight_ == 0) return 0;
    return static_cast<int>(
        std::trunc(Snap(dmm, step) * static_cast<double>(FDpiY) / (254 * pageZoomHeight_)));
}

int TQuilPrinter::GetPageWidthPixels() const {
    return DmmToDots(RealPageWidth(), FDpiX);
}

int TQuilPrinter::GetPageHeightPixels() const {
    return DmmToDots(RealPageHeight(), FDpiY);
}

// --- Backgrounds -----------------------------------------------------------------------

TGraphic* TQuilPrinter::GetBackground(const clsString& fileName, clsString* failure) {
    if (failure) failure->Truncate(0);
    if (TGraphic* cached = FBackgrounds.Get(fileName)) return cached;
    if (fileName.IsEmpty()) return nullptr;
    std::unique_ptr<TGraphic> graphic;
    const char* kind = nullptr;
    if (fileName.EndsWith(".jpg", false) || fileName.EndsWith(".jpeg", false)) {
        graphic = std::make_unique<TJPEGImage>();
        kind = "JPEG";
    } else if (fileName.EndsWith(".bmp", false)) {
        graphic = std::make_unique<TBitmap>();
        kind = "BMP";
    }
    // Every picture that cannot be drawn says why, in the program's words
    // (the picture library's are English): a page without it is no print
    // of what the template names.
    clsString why;
    const AnsiString path = ToAnsi(fileName);
    if (!FileExists(path)) {
        why = fileName + " non esiste";
    } else if (!graphic) {
        why = fileName + " non \xE8 un'immagine JPEG o BMP, le sole che so stampare";
    } else {
        clsString raised;
        const bool decoded = quilbase::KeepingReason(false, raised, [&] {
            graphic->LoadFromFile(path);
            return !graphic->Empty();
        });
        if (!decoded) why = fileName + " non \xE8 un'immagine " + kind + " leggibile";
    }
    if (!why.IsEmpty()) {
        graphic.reset();
        if (failure) *failure = why;
    }
    TGraphic* result = graphic.get();
    if (FBackgrounds.Set(fileName, result) < 0) return nullptr; // not kept: freed here
    graphic.release();
    return result;
}

// --- Mouse -----------------------------------------------------------------------------

// The kit's mouse handlers keep what they reached when a handler raises, and
// why it raised (MouseError).
void TQuilPrinter::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    mousePreviousX_ = FMouseX = x;
    mousePreviousY_ = FMouseY = y;
    quilbase::KeepingReason(false, mouseError_, [&] {
        TImage::MouseDown(button, shift, x, y);
        return true;
    });
}

void TQuilPrinter::MouseMove(TShiftState shift, int x, int y) {
    FMouseX = x;
    FMouseY = y;
    quilbase::KeepingReason(false, mouseError_, [&] {
        TImage::MouseMove(shift, x, y);
        return true;
    });
}

void TQuilPrinter::DblClick() {
    if (!styleEditor_ || !cellCursor_) return;
    styleEditor_->SetBounds(cellCursor_->Left(), cellCursor_->Top(), cellCursor_->Width(),
                            cellCursor_->Height());
    styleEditor_->SetVisible(true);
    styleEditor_->Repaint();
}
