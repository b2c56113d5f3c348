/*
 * Draws text, frames, grids and pictures on a canvas, converts between tenths of a millimetre and
 * pixels, and makes images from controls and byte strings. Its centre is TextDrawMeasured:
 * TextDraw, TextBox and FitText all go through it, and it breaks paragraphs with FittingLength and
 * LineBreak, hands bar codes to their drawers and ends with DrawSmartFrame. Several routines hold
 * a clsPushCanvas while they change the tools; these objects share one stack, so they must end in
 * the reverse order of their making. The bar code registry is the other shared state, filled by
 * RegisterBarCode and read while text is drawn.
 */
#include "utilities/gui/Utilitiesgrafiche.h"

#include "QuilBase/Baseutils.h"
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clspcollection.h"
#include "QuilBase/Scopes.h"
#include "platform/vcl/core/Streams.h"
#include "platform/vcl/gui/Jpeg.h"
#include "utilities/core/Utilitiescomuni.h"
#include "utilities/gui/Clsbarcode.h"
#include "win/Winkernel.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

using quilbase::clsCInts;
using quilbase::clsCStrings;
using quilbase::clsPCollection;
using quilbase::clsString;

namespace {

// White and clNone mean "no fill" to every routine here; clDefault too, as it
// names no colour of its own.
bool IsFill(TColor colour) {
    return colour != clNone && colour != clWhite && colour != clDefault;
}

// Adds half a step and truncates: with step 5, 37 gives 7.9 and so 35, while 38 gives 8.1 and so
// 40. The step must not be 0; both callers test it first.
int SnapTo(int value, int step) {
    return static_cast<int>(std::trunc(static_cast<double>(value) / step + 0.5)) * step;
}

// The unit-wide stack of clsPushCanvas: the saved tools of the live objects
// below depth, and above it those of ended ones, kept to be filled again.
struct SavedTools {
    TFont font;
    TBrush brush;
    TPen pen;
};

struct CanvasStack {
    // Held by pointer, so a growing vector leaves the saved tools where they are.
    std::vector<std::unique_ptr<SavedTools>> levels;
    std::size_t depth = 0;
};

CanvasStack& Stack() {
    static CanvasStack stack;
    return stack;
}

} // namespace

// --- Conversions and geometry ---------------------------------------------------

int DmmToDots(int dmm, int dpi) {
    return dpi == 0 ? 0 : MulDiv(dmm, dpi, 254);
}

// Not an exact inverse of DmmToDots, since both round: 100 tenths become 38 dots at 96 dpi, and 38
// dots come back as 101.
int DotsToDmm(int dots, int dpi) {
    return dpi == 0 ? 0 : MulDiv(dots, 254, dpi);
}

// The resolution is the font's PixelsPerInch, not the device's. Snapping is done in tenths before
// the conversion, whereas PixelsToDmm snaps after it, so in both the step is in tenths of a
// millimetre.
int DmmToPixels(TCanvas* canvas, int dmm, int step) {
    if (dmm == 0 || !canvas || !canvas->Font()) return 0;
    if (step > 0) dmm = SnapTo(dmm, step);
    return DmmToDots(dmm, canvas->Font()->PixelsPerInch());
}

int PixelsToDmm(TCanvas* canvas, int pixels, int step) {
    if (pixels == 0 || !canvas || !canvas->Font()) return 0;
    const int ppi = canvas->Font()->PixelsPerInch();
    if (ppi == 0) return 0;
    const int v = DotsToDmm(pixels, ppi);
    return step >= 1 ? SnapTo(v, step) : v;
}

int MmToPixels(TCanvas* canvas, int mm) {
    return canvas ? DmmToPixels(canvas, mm * 10, 0) : 0;
}

void MoveRect(TRect& r, int dx, int dy) {
    r.Left += dx;
    r.Right += dx;
    r.Top += dy;
    r.Bottom += dy;
}

// Tests whether the top left corner of either rectangle lies in the other. The left and top edges
// count as inside, the right and bottom ones do not.
bool InsideRect(int aLeft, int aTop, int aRight, int aBottom, int bLeft, int bTop, int bRight,
                int bBottom) {
    auto cornerIn = [](int x, int y, int left, int top, int right, int bottom) {
        return x >= left && x < right && y >= top && y < bottom;
    };
    return cornerIn(bLeft, bTop, aLeft, aTop, aRight, aBottom) ||
           cornerIn(aLeft, aTop, bLeft, bTop, bRight, bBottom);
}

bool InsideRect(const TRect& a, const TRect& b) {
    return InsideRect(a.Left, a.Top, a.Right, a.Bottom, b.Left, b.Top, b.Right, b.Bottom);
}

bool InsideRect(const TRect& r, int x, int y) {
    return x >= r.Left && x < r.Right && y >= r.Top && y <= r.Bottom;
}

// --- Canvas state ---------------------------------------------------------------

clsPushCanvas::clsPushCanvas(TCanvas* canvas) : canvas_(canvas) {
    // A null canvas makes an object that does nothing at either end, so callers may build one
    // before testing their canvas.
    if (!canvas_) return;
    CanvasStack& s = Stack();
    // A new level is made only when every existing one is in use; otherwise the tools left by an
    // ended object are filled again.
    if (s.depth == s.levels.size()) s.levels.push_back(std::make_unique<SavedTools>());
    SavedTools& saved = *s.levels[s.depth];
    // A copy that holds the tool already needs no assigning.
    if (!saved.font.AssignKeeps(*canvas_->Font())) saved.font.Assign(canvas_->Font());
    saved.brush.Assign(canvas_->Brush());
    saved.pen.Assign(canvas_->Pen());
    // Raised last: if one of the copies throws, the destructor does not run, and the level must
    // still count as free.
    ++s.depth;
}

clsPushCanvas::~clsPushCanvas() {
    if (!canvas_) return;
    CanvasStack& s = Stack();
    if (s.depth == 0) return;
    // Takes the top level whatever canvas it was saved from, hence the strict reverse order. The
    // level stays in the vector for the next object.
    SavedTools& saved = *s.levels[--s.depth];
    canvas_->SetFont(&saved.font);
    canvas_->SetBrush(&saved.brush);
    canvas_->SetPen(&saved.pen);
}

// --- Drawing --------------------------------------------------------------------

void DrawLine(TCanvas* canvas, int x1, int y1, int x2, int y2) {
    if (!canvas) return;
    quilbase::Quietly([&] {
        canvas->MoveTo(x1, y1);
        canvas->LineTo(x2, y2);
    });
}

void DrawCircle(TCanvas* canvas, int x, int y, int r) {
    if (canvas) canvas->Ellipse(x - r, y - r, x + r, y + r);
}

// Saves and restores only the two pen properties it sets; the pen's style is the caller's and
// shapes the frame.
void DrawFrame(TCanvas* canvas, const TRect& r, TColor colour, int width) {
    if (!canvas) return;
    TPen* pen = canvas->Pen();
    const TColor oldColour = pen->Color();
    const int oldWidth = pen->Width();
    pen->SetColor(colour);
    pen->SetWidth(width);
    // The first corner is repeated at the end because a polyline does not close itself.
    const TPoint corners[] = {{r.Left, r.Top},
                              {r.Right, r.Top},
                              {r.Right, r.Bottom},
                              {r.Left, r.Bottom},
                              {r.Left, r.Top}};
    canvas->Polyline(corners);
    pen->SetColor(oldColour);
    pen->SetWidth(oldWidth);
}

void DrawSmartFrame(const clsSmartFrameUG& frame) {
    TCanvas* canvas = frame.canvas;
    const int flags = frame.flags, penWord = frame.penWord;
    const int left = frame.rect.Left, top = frame.rect.Top;
    const int right = frame.rect.Right, bottom = frame.rect.Bottom;
    const int dx2 = frame.dx2, dy2 = frame.dy2;
    const TColor fill = frame.fill;
    // With none of these flags nothing is painted, not even the fill.
    if (!canvas || (flags & (kTsFrameLines | kTsShadows | kTsRaised)) == 0) return;
    quilbase::Quietly([&] {
        clsPushCanvas saved(canvas);
        TBrush* brush = canvas->Brush();
        if (fill != clNone && fill != clWhite) {
            brush->SetStyle(bsSolid);
            brush->SetColor(fill);
            // FillRect leaves out the right and bottom edges, so the added 1 brings the fill under
            // the frame's own lines.
            canvas->FillRect(TRect(left, top, right + 1, bottom + 1));
        }
        if (flags & kTsShadows) {
            const int b = frame.bandWidth;
            brush->SetStyle(bsSolid);
            brush->SetColor(frame.bandColour);
            // Each band reaches outwards by b where the neighbouring band is drawn too, which
            // fills the corner, and stops b short where it is not. With only right and bottom on a
            // rectangle 0, 0, 100, 50 and b 4, the right band is 100 to 104 by 4 to 54 and the
            // bottom one 4 to 104 by 50 to 54: a shadow shifted down and right.
            const int y2 = (flags & kTsShadowBottom) ? bottom + b : bottom - b;
            const int y1 = (flags & kTsShadowTop) ? top - b : top + b;
            const int x2 = (flags & kTsShadowRight) ? right + b : right - b;
            const int x1 = (flags & kTsShadowLeft) ? left - b : left + b;
            if (flags & kTsShadowLeft) canvas->FillRect(TRect(left - b, y1, left, y2));
            if (flags & kTsShadowRight) canvas->FillRect(TRect(right, y1, right + b, y2));
            if (flags & kTsShadowTop) canvas->FillRect(TRect(x1, top - b, x2, top));
            if (flags & kTsShadowBottom) canvas->FillRect(TRect(x1, bottom, x2, bottom + b));
        }
        TPen* pen = canvas->Pen();
        const int penStyle = (penWord >> kToPenStyleShift) & kToPenStyleMask;
        // The style comes from an option field that can hold more values than there are pen
        // styles, so a number beyond psInsideFrame draws solid.
        pen->SetStyle(penStyle <= psInsideFrame ? static_cast<TPenStyle>(penStyle) : psSolid);
        // Windows draws simple dashed and dotted pens only at width 1; a thicker one would come
        // out solid.
        if (pen->Style() != psSolid) pen->SetWidth(1);

        // The frame's lines in one call: a cell's four sides are one path
        // of a PDF page, not four.
        TPoint ends[16];
        std::size_t n = 0;
        const auto line = [&](int x1, int y1, int x2, int y2) {
            ends[n++] = {x1, y1};
            ends[n++] = {x2, y2};
        };
        // The second pass draws the inner lines, moved inwards by dx2 and dy2. With both at 0 they
        // would lie on the first ones, so it is left out.
        const int passes = (dx2 != 0 || dy2 != 0) ? 2 : 1;
        for (int k = 0; k < passes; ++k) {
            const int dx = k == 0 ? 0 : dx2;
            const int dy = k == 0 ? 0 : dy2;
            // The second lines are the first ones shifted one bit up.
            const int top1 = kTsTopLine << k, right1 = kTsRightLine << k;
            const int bottom1 = kTsBottomLine << k, left1 = kTsLeftLine << k;
            if (flags & top1) line(left + dx, top + dy, right - dx, top + dy);
            if (flags & right1) line(right - dx, top + dy, right - dx, bottom - dy);
            if (flags & bottom1) line(right - dx, bottom - dy, left + dx, bottom - dy);
            if (flags & left1) line(left + dx, bottom - dy, left + dx, top + dy);
        }
        canvas->LineSegments(std::span<const TPoint>(ends, n));
        if (flags & kTsRaised) {
            // The relief lies one pixel inside the frame: grey below and at the right, white above
            // and at the left, as if lit from the top left.
            const int t = top + 1, b = bottom - 1;
            // The middle line below is drawn in the frame's own colour.
            const TColor colour = pen->Color();
            pen->SetColor(clGray);
            DrawLine(canvas, left + 1, b, right - 1, b);
            DrawLine(canvas, right - 1, b, right - 1, t);
            pen->SetColor(clWhite);
            DrawLine(canvas, left + 1, t, right - 1, t);
            DrawLine(canvas, left + 1, t, left + 1, b);
            pen->SetColor(colour);
        }
        if (penWord & kToMiddleLine) {
            const int x = (left + right) / 2;
            DrawLine(canvas, x, top + 1, x, bottom - 1);
        }
    });
}

void ClearCanvas(TCanvas* canvas, int width, int height) {
    DrawSmartFrame(
        {.canvas = canvas, .flags = 1, .rect = TRect(0, 0, width, height), .fill = clWhite});
}

// The changes stay on the canvas, as nothing is saved here; a caller that needs the old tools back
// holds a clsPushCanvas around the call.
void SelectColors(TCanvas* canvas, TColor pen, TColor brush, TColor font, int penWidth) {
    if (!canvas) return;
    canvas->Pen()->SetStyle(psSolid);
    canvas->Pen()->SetColor(pen);
    canvas->Pen()->SetWidth(penWidth);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(brush);
    canvas->Font()->SetColor(font);
}

void DrawGrid(TCanvas* canvas, int width, int height, int columns, int rows, TColor colour) {
    if (!canvas || width <= 0 || height <= 0 || columns <= 0 || rows <= 0) return;
    TPen* pen = canvas->Pen();
    const TColor oldColour = pen->Color();
    pen->SetColor(colour);
    // In this mode drawing the same line a second time brings back what was under it.
    pen->SetMode(pmNotXor);
    auto widthFor = [](int n) { return 1 + (n % 5 == 0 ? 1 : 0) + (n % 10 == 0 ? 1 : 0); };
    for (int n = 0; n < columns; ++n) {
        // Computed from n each time, so rounding does not add up: 3 columns in 100 pixels start at
        // 0, 33 and 67.
        const int x = MulDiv(n, width, columns);
        if (n % 5 == 0) canvas->TextOut(x, 0, IntToStr(n));
        pen->SetWidth(widthFor(n));
        DrawLine(canvas, x, 0, x, height);
    }
    for (int n = 0; n < rows; ++n) {
        const int y = MulDiv(n, height, rows);
        if (n % 2 == 0) canvas->TextOut(0, y, IntToStr(n));
        pen->SetWidth(widthFor(n));
        DrawLine(canvas, 0, y, width, y);
    }
    // Width and mode end at 1 and pmCopy whatever they were before; only the colour is put back.
    pen->SetWidth(1);
    pen->SetMode(pmCopy);
    pen->SetColor(oldColour);
}

// Despite its name it makes no object: it sets up the canvas's own font and answers a pointer to
// it, which the caller must not delete. A null canvas or an empty name answers null and changes
// nothing.
TFont* NewFont(TCanvas* canvas, const clsString& name, int points, int weight, TColor colour,
               bool italic, bool underline, bool strikeOut, int angle) {
    if (!canvas || name.IsEmpty()) return nullptr;
    // A face name holds at most 32 characters.
    constexpr int kFaceChars = 32;
    // A weight of 1 stands for plain "bold", so callers may pass a yes or no as well as a real
    // weight.
    const int w = weight == 1 ? 700 : weight;
    TFont* font = canvas->Font();
    font->SetName(AnsiString(name.View().substr(0, kFaceChars)));
    font->SetCharset(DEFAULT_CHARSET);
    TFontStyles style;
    // Semi-bold and heavier draw bold.
    if (w >= 600) style.Include(fsBold);
    if (italic) style.Include(fsItalic);
    if (underline) style.Include(fsUnderline);
    if (strikeOut) style.Include(fsStrikeOut);
    font->SetStyle(style);
    font->SetOrientation(angle);
    // A negative height asks for the height of the characters without the leading above them: 12
    // points at 96 dpi is -16.
    font->SetHeight(-MulDiv(points, GetDeviceCaps(canvas->Handle(), LOGPIXELSY), 72));
    font->SetColor(colour);
    return font;
}

void Draw(TCanvas* canvas, const clsCStrings& lines, int linesPerInch) {
    if (!canvas) return;
    int d = GetDeviceCaps(canvas->Handle(), LOGPIXELSY);
    int n = linesPerInch;
    if (linesPerInch == 0) {
        d = canvas->TextHeight("X");
        n = 1;
    }
    for (int i = 0; i < lines.Count(); ++i) {
        const clsString line = lines.ValueAt(i);
        // An empty line prints nothing but keeps its row, because the position comes from the
        // index.
        if (!line.IsEmpty()) canvas->TextOut(0, MulDiv(i, d, n), ToAnsi(line));
    }
}

void PaintPicture(TPicture* picture, TCanvas* canvas, bool tile) {
    if (!picture || !canvas || !picture->Graphic()) return;
    quilbase::Quietly([&] {
        const int w = picture->Width(), h = picture->Height();
        // A picture without size would divide by zero just below and keep the tiling loops from
        // ever advancing.
        if (w <= 0 || h <= 0) return;
        const TRect clip = canvas->ClipRect();
        // Rounds down to a multiple of the picture's size, so tiles stay aligned with the canvas
        // origin whichever part is repainted: with w 50 and a clip starting at 130 the first tile
        // lies at 100.
        const int x0 = (clip.Left / w) * w;
        const int y0 = (clip.Top / h) * h;
        if (!tile) {
            canvas->Draw(x0, y0, picture->Graphic());
            return;
        }
        for (int y = y0; y < clip.Bottom; y += h)
            for (int x = x0; x < clip.Right; x += w)
                canvas->Draw(x, y, picture->Graphic());
    });
}

void StretchPaintPicture(TPicture* picture, TCanvas* canvas) {
    if (!picture || !canvas || !picture->Graphic()) return;
    canvas->StretchDraw(canvas->ClipRect(), picture->Graphic());
}

bool DrawMetaFile(TCanvas* canvas, const clsString& fileName, const TRect& r) {
    TMetafile metafile;
    // Loaded before the canvas is looked at, so the file is read even when there is nothing to
    // draw on. The answer is true whenever the call returns.
    metafile.LoadFromFile(ToAnsi(fileName));
    if (canvas) canvas->StretchDraw(r, &metafile);
    return true;
}

void PixelStretchBitmap(TCanvas* canvas, TBitmap* bitmap, int left, int top, int width,
                        int height) {
    if (!canvas || !bitmap || bitmap->Empty()) return;
    const int w = bitmap->Width(), h = bitmap->Height();
    if (w <= 0 || h <= 0) return;
    clsPushCanvas saved(canvas);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(clBlack);
    for (int r = 0; r < h; ++r) {
        // The rows are read as one bit a pixel, so the bitmap must be in that format. The highest
        // bit is the leftmost pixel; a 0 bit is painted black and a 1 bit leaves the canvas as it
        // is.
        const auto* row = static_cast<const unsigned char*>(bitmap->ScanLine(r));
        for (int byte = 0; byte < w / 8; ++byte)
            for (int j = 0; j < 8; ++j) {
                if (row[byte] & (0x80 >> j)) continue;
                const int p = 8 * byte + j;
                // Both edges are scaled from the pixel number, so neighbours share an edge and
                // leave no gap: 8 pixels stretched to 20 put pixel 0 at 0 to 3 and pixel 1 at 3 to
                // 5.
                canvas->FillRect(TRect(left + MulDiv(p, width, w), top + MulDiv(r, height, h),
                                       left + MulDiv(p + 1, width, w),
                                       top + MulDiv(r + 1, height, h)));
            }
    }
}

// --- Capture and images -----------------------------------------------------------

void ControlToBmp(TWinControl* control, TMemoryStream* out, TGraphic* format, TBitmap* previous) {
    if (!control || !out) return;
    TBitmap bitmap;
    bitmap.SetSize(control->Width(), control->Height());
    control->PaintTo(bitmap.Canvas(), 0, 0);
    // Takes the plain capture, before format has encoded it, so a lossy format does not affect
    // this copy.
    if (previous) previous->Assign(&bitmap);
    if (format) {
        format->Assign(&bitmap);
        format->SaveToStream(out);
    } else {
        bitmap.SaveToStream(out);
    }
}

void ControlToBmp(TWinControl* control, const clsString& fileName, TGraphic* format,
                  TBitmap* previous) {
    // The image is finished in memory first, so a failing capture leaves no half-written file.
    TMemoryStream stream;
    ControlToBmp(control, &stream, format, previous);
    stream.SaveToFile(ToAnsi(fileName));
}

void SnapShot(TWinControl* control) {
    const clsString file = TempFileName("Snap", "bmp", false);
    if (file.IsEmpty()) return;
    ControlToBmp(control, file);
    ShellOpen(ToAnsi(file));
}

// Picks the class from the first two bytes: "BM" in any case is a bitmap, 0xFF 0xD8 a JPEG.
// Anything else, or fewer than two bytes, answers null. Otherwise the graphic is handed back
// whatever the load gave, so the caller must look at *why as well as at the pointer.
std::unique_ptr<TGraphic> LoadImage(const clsString& data, clsString* why) {
    std::unique_ptr<TGraphic> graphic;
    const int n = data.Length();
    if (n >= 2 && quilbase::FoldLower(static_cast<unsigned char>(data[0])) == 'b' &&
        quilbase::FoldLower(static_cast<unsigned char>(data[1])) == 'm')
        graphic = std::make_unique<TBitmap>();
    else if (n >= 2 && static_cast<unsigned char>(data[0]) == 0xFF &&
             static_cast<unsigned char>(data[1]) == 0xD8)
        graphic = std::make_unique<TJPEGImage>();
    else
        return nullptr;
    clsString raised;
    quilbase::KeepingReason(false, raised, [&] {
        TMemoryStream stream;
        stream.Write(data.c_str(), n);
        // Writing leaves the position at the end, where the load would find no data.
        stream.SetPosition(0);
        graphic->LoadFromStream(&stream);
        return true;
    });
    // Left untouched when there is no reason to tell, so the caller must start with it empty.
    if (why && !raised.IsEmpty()) *why = raised;
    return graphic;
}

int SetTabStops(TWinControl* control, int width) {
    if (!control) return 0;
    int stops = width;
    // A count of 1 makes the edit control repeat the one distance for all its tab stops.
    // SendMessage returns only after the message is handled, so the address of a local is enough.
    return static_cast<int>(
        SendMessage(control->Handle(), EM_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stops)));
}

// --- Bar code registry -------------------------------------------------------------

namespace {

std::vector<std::pair<clsString, std::unique_ptr<clsBarCode>>>& Registry() {
    // Built at the first call, so a drawer can be registered even while other static objects are
    // still being constructed.
    static std::vector<std::pair<clsString, std::unique_ptr<clsBarCode>>> registry;
    return registry;
}

} // namespace

// Takes over the drawer. A name already present has its old drawer destroyed, which ends any
// pointer RegisteredBarCode gave out for it.
void RegisterBarCode(const clsString& className, std::unique_ptr<clsBarCode> drawer) {
    for (auto& [name, held] : Registry())
        if (name.Compare(className, true) == 0) {
            held = std::move(drawer);
            return;
        }
    Registry().emplace_back(className, std::move(drawer));
}

// An entry out of range falls back to 0. Null means that the entry has no name or that no drawer
// was registered under it; the drawer answered still belongs to the registry.
clsBarCode* RegisteredBarCode(int entry) {
    if (entry < 0 || entry >= kBarCodeRegistryEntries) entry = 0;
    const char* name = kBarCodeRegistryNames[entry];
    if (!*name) return nullptr;
    for (auto& [key, held] : Registry())
        if (key.Compare(name, true) == 0) return held.get();
    return nullptr;
}

// --- Text drawing engine -----------------------------------------------------------

namespace {

// CR LF and the line break mark become LF, the TAB mark a TAB; with
// breaksAsBlanks every LF then becomes a blank.
clsString NormaliseText(const clsString& text, bool breaksAsBlanks) {
    const std::string_view all = text.View();
    // Text with nothing to replace is returned as it is, without being rebuilt character by
    // character.
    const bool plain = std::none_of(all.begin(), all.end(), [breaksAsBlanks](char c) {
        return c == '\r' || c == kLineBreakMark || c == kTabMark || (c == '\n' && breaksAsBlanks);
    });
    if (plain) return text;
    clsString out;
    const int n = text.Length();
    for (int i = 0; i < n; ++i) {
        char c = text[i];
        // Only a CR directly before an LF is dropped; a lone CR is kept.
        if (c == '\r' && i + 1 < n && text[i + 1] == '\n') continue;
        // The mark must become LF before the blank test below, or breaksAsBlanks would miss it.
        if (c == kLineBreakMark) c = '\n';
        if (c == kTabMark) c = '\t';
        if (c == '\n' && breaksAsBlanks) c = ' ';
        out += c;
    }
    return out;
}

// True when the digits of text read as zero (no digits at all included).
bool DigitsReadZero(const clsString& text) {
    // Signs, commas and letters are passed over: "0,00" and "-" read as zero, "0,10" does not.
    for (int i = 0; i < text.Length(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (quilbase::IsAsciiDigit(c) && c != '0') return false;
    }
    return true;
}

// The loop runs one step past the last character so that the closing piece is stored too: "a\n"
// gives "a" and an empty piece, and an empty text gives one empty piece. The pieces are views, so
// text must outlive them.
void SplitLines(std::string_view text, std::vector<std::string_view>& pieces) {
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == '\n') {
            pieces.push_back(text.substr(start, i - start));
            start = i + 1;
        }
}

std::vector<clsString> SplitLines(const clsString& text) {
    std::vector<std::string_view> views;
    SplitLines(text.View(), views);
    return {views.begin(), views.end()};
}

} // namespace

// Answers at least 1 for a rest that is not empty, even when its first character is too wide;
// otherwise the line loop would never advance. An empty rest answers 0.
int FittingLength(TCanvas* canvas, std::string_view rest, int width) {
    const int fit = canvas->TextFit(rest, width);
    return fit == static_cast<int>(rest.size()) ? fit : std::max(fit, 1);
}

namespace {

// Cuts len back to the last syllable boundary of rest not beyond it, when
// there is one after the first character.
int SyllableCut(std::string_view rest, int len) {
    clsCInts points;
    clsString(rest).Syllabify(points);
    int best = 0;
    for (int i = 0; i < points.Count(); ++i) {
        const int p = points.ValueAt(i);
        // A boundary at 0 would give an empty line and one beyond len would not fit; the largest
        // of the others fills the line best.
        if (p >= 1 && p <= len) best = std::max(best, p);
    }
    return best > 0 ? best : len;
}

} // namespace

// len must be less than rest's length, as rest[len] is read: a blank just after the fitting part
// lets all of it stay. "casa bella" with len 6 goes back to the blank at 4 and gives "casa".
// Blanks that only open the text are no break, and then the cut falls to a syllable or to len
// itself.
int LineBreak(std::string_view rest, int len, bool syllables) {
    for (int i = len; i > 0; --i) {
        if (rest[i] != ' ') continue;
        int end = i;
        while (end > 0 && rest[end - 1] == ' ')
            --end;
        if (end > 0) return end;
    }
    return syllables && len > 1 ? SyllableCut(rest, len) : len;
}

namespace {

// Spreads the characters over equal cells. It answers 0, so the text asks for no height beyond
// that of the rectangle.
int TextHeightOfCells(TCanvas* canvas, const clsString& text, const TRect& area, int topOffset,
                      int options, bool measureOnly) {
    const int n = text.Length();
    if (n == 0 || measureOnly) return 0;
    const int width = area.Right - area.Left + 1;
    const int cell = width / n;
    const int boxes = (options >> kToCellBoxShift) & kToCellBoxMask;
    // The field holds the inset plus 15, so that 0 can mean no boxes: 15 draws on the cell's edge,
    // 20 half a millimetre inside it and 10 half a millimetre outside.
    const int inset = boxes ? DmmToPixels(canvas, boxes - 15, 0) : 0;
    for (int i = 0; i < n; ++i) {
        const char c = text[i] == '\n' ? ' ' : text[i];
        const AnsiString one(c);
        // Scaled from i rather than added up, so the lost fractions are spread: 3 cells in 100
        // pixels start at 0, 33 and 67, each 33 wide.
        const int left = area.Left + MulDiv(i, width, n);
        canvas->TextOut(left + (cell - canvas->TextWidth(one)) / 2, area.Top + topOffset, one);
        if (boxes)
            canvas->Rectangle(left + inset, area.Top + topOffset + inset, left + cell - inset,
                              area.Bottom - inset);
    }
    return 0;
}

// TextDraw; *tooWide, when given, is set when a line is wider than the
// text's area (one line of a single-line style, or one character);
// *barCodeFault, when given, to why a bar code style draws no bars (empty
// when it does, or for another style).
int TextDrawMeasured(TCanvas* canvas, const clsString& text, const TRect& rect, int style,
                     int indent, int topOffset, int marginX, int marginY, bool measureOnly,
                     int shadowWidth, TColor shadowColour, TColor background, int options,
                     int rightInset, int bottomInset, bool* tooWide,
                     clsString* barCodeFault = nullptr) {
    if (!canvas) return topOffset;
    // Needed while measuring too, since the angle below changes the font; every return puts it
    // back.
    clsPushCanvas saved(canvas);
    const int h = canvas->TextHeight("M");
    clsString s = NormaliseText(text, (options & kToBreaksAsBlanks) != 0);
    if (rect.Width() <= 0) return topOffset;

    if (!measureOnly && IsFill(background)) {
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(background);
        canvas->FillRect(rect);
    }

    int textHeight = 0;
    if (style & kTsBarCode) {
        // Bars that would read as another text, or that have no room, are
        // not drawn: the caller hears why.
        clsString fault;
        clsBarCodeEAN39 code;
        // A text that passes holds nothing GetEncoded would skip, so the bars carry all of it. On
        // a fault the result is empty and the room is not checked.
        code.text = Code39Text(s, fault);
        const int size = canvas->Font()->Size();
        // No caption is set here, yet Measure still keeps its height free, so this size lowers the
        // bars.
        const int captionSize = MulDiv(size, 7, 9);
        if (fault.IsEmpty())
            fault = code.RoomFault(canvas, rect, true, topOffset, indent, size, captionSize);
        if (!measureOnly && fault.IsEmpty())
            code.Draw(canvas, rect, true, topOffset, indent, size, captionSize);
        if (barCodeFault) *barCodeFault = fault;
        // Counts as one line of text: the bars fill the rectangle they are given and do not make
        // it grow.
        textHeight = h;
    } else if (options & kToRegistryBarCode) {
        const int entry = (options >> kToRegistryShift) & kToRegistryMask;
        if (clsBarCode* code = RegisteredBarCode(entry); code && !measureOnly) {
            // The drawer is shared by all callers, so the text is set before each drawing and
            // stays in it afterwards.
            code->text = s;
            code->Draw(canvas, rect, true, topOffset, indent, 0, 8);
        }
        textHeight = h;
    } else {
        // TextOut paints the ground behind the characters with the brush; a clear one leaves the
        // background visible.
        canvas->Brush()->SetStyle(bsClear);
        TRect area = rect;
        if (!(style & kTsCharCells)) {
            area.Left += marginX;
            area.Right -= marginX;
            area.Top += marginY;
            area.Bottom -= marginY;
        }
        // Margins larger than the rectangle would turn the area upside down, so it is given one
        // line of height.
        if (area.Bottom < area.Top) area.Bottom = area.Top + h;
        area.Left += indent;
        area.Right -= rightInset;
        area.Bottom -= bottomInset;

        if (style & kTsCharCells) {
            textHeight = TextHeightOfCells(canvas, s, area, topOffset, options, measureOnly);
        } else if ((style & kTsThreeColumns) && style >= 0) {
            TRect column = rect;
            column.Right -= rightInset;
            column.Bottom -= bottomInset;
            static constexpr int kAlign[] = {kTsLeft, kTsCentre, kTsRight};
            const std::vector<clsString> pieces = SplitLines(s);
            for (int k = 0; k < static_cast<int>(pieces.size()); ++k) {
                // Clears bits 2 to 15 of the style and then adds the column's own alignment.
                // Pieces go left, centre, right in turn: of "a\nb\nc\nd" the d opens a second row
                // at the left.
                const int pieceStyle = (style & static_cast<int>(0xFFFF0003u)) | kAlign[k % 3];
                // The insets are already taken off column and the options are not passed on, so
                // neither is applied twice to a piece.
                const int height = TextDraw({.canvas = canvas,
                                             .text = pieces[k],
                                             .rect = column,
                                             .style = pieceStyle,
                                             .indent = indent,
                                             .topOffset = topOffset,
                                             .marginX = marginX,
                                             .marginY = marginY,
                                             .measureOnly = measureOnly,
                                             .shadowWidth = shadowWidth,
                                             .shadowColour = shadowColour,
                                             .background = clNone});
                if (k % 3 == 2) column.Top += height;
                if (column.Top >= column.Bottom) column.Bottom += height;
                textHeight = std::max(textHeight, height);
            }
        } else {
            // "0,00" is cleared and "12,00" stays; a text with no digit at all is cleared as well.
            // The frame test at the end sees the cleared text, so kToFrameIfText then draws no
            // frame.
            if ((style & kTsZeroBlank) && DigitsReadZero(s)) s.Clear();
            // The maximum keeps the right edge from passing the left one in a very narrow area.
            if (style & kTsKeepHalfM)
                area.Right = std::max(area.Left, area.Right - canvas->TextWidth("M") / 2);
            const int available = area.Right - area.Left;
            if (const int angle = (options >> kToAngleShift) & kToAngleMask)
                canvas->Font()->SetOrientation(angle);

            const bool alternating =
                (style & (kTsAlternateHalf | kTsAlternate | kTsAlternatePairs)) != 0;
            int y = area.Top + topOffset;
            // Views into s, which must not change from here on.
            std::vector<std::string_view> paragraphs;
            // An empty text gets no paragraph at all, because SplitLines would give it one; its
            // height is set after the loop.
            if (!s.IsEmpty()) SplitLines(s.View(), paragraphs);
            bool stop = false;
            for (int p = 0; p < static_cast<int>(paragraphs.size()) && !stop; ++p) {
                const bool odd = p % 2 == 0; // paragraphs count from 1
                std::string_view rest = paragraphs[p];
                // The test comes last so that an empty paragraph still takes up its line.
                do {
                    int len = static_cast<int>(rest.size());
                    // A single-line text is not broken, however wide; *tooWide is then the only
                    // sign that it does not fit.
                    if (!(style & kTsSingleLine)) {
                        len = FittingLength(canvas, rest, available);
                        if (len < static_cast<int>(rest.size()))
                            len = LineBreak(rest, len, !(style & kTsNoSyllables));
                    }
                    const bool broken = len < static_cast<int>(rest.size());
                    const AnsiString piece(rest.substr(0, len));
                    const int width = canvas->TextWidth(piece);
                    if (tooWide && width > available) *tooWide = true;
                    int x = area.Left, step = h, growth = h;
                    if (alternating) {
                        x = odd ? area.Left : area.Right - width;
                        if (style & kTsAlternateHalf)
                            step = h / 2;
                        else if ((style & kTsAlternatePairs) && odd)
                            step = 0;
                        growth = odd ? ((style & kTsAlternatePairs) && p > 0 ? 0 : h) : step;
                    } else if (style & kTsCentre) {
                        x = area.Left + (available - width) / 2;
                    } else if (style & kTsRight) {
                        x = area.Right - width;
                    }
                    if (!measureOnly) canvas->TextOut(x, y, piece);
                    // Counted the same way whether or not the text is printed, so a measuring call
                    // and a drawing call agree.
                    textHeight += growth;
                    y += step;
                    rest.remove_prefix(len);
                    // Blanks are dropped only where a line was broken; those that open a paragraph
                    // are kept as its indent.
                    while (broken && !rest.empty() && rest.front() == ' ')
                        rest.remove_prefix(1);
                    // Ends both loops, so the later paragraphs are dropped along with the rest of
                    // this one.
                    if (style & (kTsSingleLine | kTsFirstLine)) stop = true;
                } while (!rest.empty() && !stop);
            }
            if (s.IsEmpty()) textHeight = h;
        }
    }

    // Drawn after the text, with its bottom edge lowered when the text is taller than the
    // rectangle.
    if (!measureOnly && !((options & kToFrameIfText) && s.IsEmpty()))
        DrawSmartFrame({.canvas = canvas,
                        .flags = style,
                        .rect = TRect(rect.Left, rect.Top, rect.Right,
                                      std::max(rect.Bottom, rect.Top + textHeight + marginY)),
                        .dx2 = marginX,
                        .dy2 = marginY,
                        .bandWidth = shadowWidth,
                        .bandColour = shadowColour,
                        .penWord = options});
    // Counts only one of the two vertical margins; FitText adds the other.
    return topOffset + marginY + textHeight;
}

} // namespace

int TextDraw(TCanvas* canvas, const clsString& text, const TRect& rect, int style, int indent,
             int topOffset, int marginX, int marginY, bool measureOnly, int shadowWidth,
             TColor shadowColour, TColor background, int options, int rightInset, int bottomInset) {
    return TextDrawMeasured(canvas, text, rect, style, indent, topOffset, marginX, marginY,
                            measureOnly, shadowWidth, shadowColour, background, options, rightInset,
                            bottomInset, nullptr);
}

// Tries the text as it is, then at smaller font sizes down to the floor, and last cuts it and adds
// the ellipsis. The canvas's font is left at the size reached, so that the caller draws the answer
// at that size; a caller that needs the old size must save it first.
clsString FitText(TCanvas* canvas, const clsString& text, const TRect& rect, int style, int indent,
                  int topOffset, int marginX, int marginY, int options, int rightInset,
                  int bottomInset, int floorPoints) {
    // Bar codes, cells, columns and turned text do not flow in lines, so they come back unchanged.
    const bool laidOut = (style & (kTsBarCode | kTsCharCells | kTsThreeColumns)) ||
                         (options & kToRegistryBarCode) ||
                         ((options >> kToAngleShift) & kToAngleMask) != 0;
    if (!canvas || text.IsEmpty() || laidOut || rect.Width() <= 0) return text;
    // The room TextDraw's area leaves: marginY and bottomInset at the bottom.
    const auto fits = [&](const clsString& t) {
        bool tooWide = false;
        // Measures only, so nothing is painted. The call restores the font to the size being
        // tried, not to the first one.
        const int used =
            TextDrawMeasured(canvas, t, rect, style, indent, topOffset, marginX, marginY, true, 0,
                             clNone, clNone, options, rightInset, bottomInset, &tooWide);
        return !tooWide && used + marginY + bottomInset <= rect.Height();
    };
    if (fits(text)) return text;
    TFont* font = canvas->Font();
    // Never above the present size nor below 1: with size 8 and a floor of 10 the floor is 8, and
    // the loop, starting at 7, does not run.
    const int floor = std::max(1, std::min(font->Size(), floorPoints));
    // Steps on the size asked for, never on the one read back: at a low
    // resolution a point less can give the same height, which reads back as
    // the size it was. A step that leaves the height as it was is not
    // measured again.
    for (int size = font->Size() - 1; size >= floor; --size) {
        const int height = font->Height();
        font->SetSize(size);
        if (font->Height() != height && fits(text)) return text;
    }
    // The longest beginning that fits with the ellipsis, by bisection on its
    // length; a rectangle lower than one line keeps the ellipsis alone.
    const auto cut = [&text](int length) {
        clsString t(text.View().substr(0, length));
        // Trims blanks and breaks so that the ellipsis follows a word directly and does not fall
        // on a line of its own.
        while (t.Length() > 0 && (t[t.Length() - 1] == ' ' || t[t.Length() - 1] == '\r' ||
                                  t[t.Length() - 1] == '\n' || t[t.Length() - 1] == kLineBreakMark))
            t.DropRight(1);
        t += kEllipsis;
        return t;
    };
    // hi starts one short of the whole text, which is known not to fit; lo starts at 0, the
    // ellipsis alone, which is accepted without a test.
    int lo = 0, hi = text.Length() - 1;
    while (lo < hi) {
        // Rounded up so that lo = mid always moves: with lo 3 and hi 4, mid is 4, while rounding
        // down would give 3 again without end.
        const int mid = lo + (hi - lo + 1) / 2;
        if (fits(cut(mid)))
            lo = mid;
        else
            hi = mid - 1;
    }
    return cut(lo);
}

clsString FitText(const clsTextOutUG& b, int floorPoints) {
    return FitText(b.canvas, b.text, b.rect, b.style, b.indent, b.topOffset, b.marginX, b.marginY,
                   b.options, b.rightInset, b.bottomInset, floorPoints);
}

int TextDraw(const clsTextOutUG& b) {
    return TextDrawMeasured(b.canvas, b.text, b.rect, b.style, b.indent, b.topOffset, b.marginX,
                            b.marginY, b.measureOnly, b.shadowWidth, b.shadowColour, b.background,
                            b.options, b.rightInset, b.bottomInset, nullptr, b.barCodeFault);
}

// Measures first and then draws in a rectangle made tall enough: one 20 high whose text needs 32
// gets its bottom at top + 32. It never shrinks, and the work is done on a copy, so the caller's
// block keeps its own rectangle.
int TextBox(const clsTextOutUG& given) {
    clsTextOutUG block = given;
    block.measureOnly = true;
    const int height = TextDraw(block);
    if (block.rect.Height() < height) block.rect.Bottom = block.rect.Top + height;
    block.measureOnly = false;
    return TextDraw(block);
}

void RectText(TCanvas* canvas, const TRect& rect, const clsString& text) {
    if (!canvas) return;
    quilbase::Quietly([&] {
        canvas->Rectangle(rect);
        const int w = canvas->Pen()->Width();
        // Smaller by the pen's width on each side, so the clipped text does not run over the
        // border.
        const TRect inner(rect.Left + w, rect.Top + w, rect.Right - w, rect.Bottom - w);
        canvas->TextRect(inner, inner.Left, inner.Top, ToAnsi(text));
    });
}

void MoveChar(unsigned char& destination, unsigned char source) {
    if (destination != source) destination = source;
}

// Each bit is tested on its own, so styles combine freely and unknown bits are ignored.
TFontStyles FrameFontStyle(int bits) {
    TFontStyles style;
    if (bits & kFsBold) style.Include(fsBold);
    if (bits & kFsItalic) style.Include(fsItalic);
    if (bits & kFsUnderline) style.Include(fsUnderline);
    if (bits & kFsStrikeOut) style.Include(fsStrikeOut);
    return style;
}
