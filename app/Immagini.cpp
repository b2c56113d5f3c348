/*
 * Paints small pictures with canvas calls and adds them to an image list. AddGlyph prepares a 32 x
 * 32 bitmap, Draw picks the shapes for the glyph, and the helpers above it paint the parts that
 * several glyphs share. Pen, brush and font belong to the canvas and stay as the last call left
 * them, so each shape sets what it needs, and later shapes cover earlier ones. Callers such as the
 * preview's tool bar count on pictures being added in the order of the calls.
 */
#include "app/Immagini.h"

#include "platform/vcl/gui/Images.h"
#include "platform/vcl/gui/Imglist.h"

#include <array>

namespace {

constexpr TColor kInk = 0x00603010; // dark blue (BGR)
constexpr TColor kPaper = 0x00FFFFFF;
constexpr TColor kGreen = 0x00208020;
// The bytes run blue, green, red: here 0x20, 0x20 and 0xC0, which shows as red. A colour written
// as RGB needs its outer bytes swapped.
constexpr TColor kRed = 0x002020C0;
constexpr TColor kYellow = 0x0040C0F0;
constexpr TColor kWater = 0x00E0A040;

// Draws a sheet with its top right corner cut by 6 pixels and a text line every 4. For (6, 3, 24,
// 29) the cut runs from (18, 3) to (24, 9) and the lines stand at y 12, 16, 20 and 24. It leaves
// the ink pen and the paper brush set.
void Page(TCanvas* c, int l, int t, int r, int b) {
    c->Pen()->SetColor(kInk);
    c->Brush()->SetColor(kPaper);
    const std::array<TPoint, 5> sheet{TPoint{l, t}, TPoint{r - 6, t}, TPoint{r, t + 6},
                                      TPoint{r, b}, TPoint{l, b}};
    c->Polygon(sheet);
    for (int y = t + 9; y < b - 3; y += 4) {
        c->MoveTo(l + 3, y);
        c->LineTo(r - 3, y);
    }
}

// (x, y) is the middle of the arrow's flat side, not its tip: the tip lies size pixels to the
// right or left. With x 24, size 9 and right false, the tip is at x 15.
void Arrow(TCanvas* c, bool right, int x, int y, int size, TColor color) {
    c->Pen()->SetColor(color);
    c->Brush()->SetColor(color);
    const int d = right ? size : -size;
    const std::array<TPoint, 3> head{TPoint{x, y - size}, TPoint{x + d, y}, TPoint{x, y + size}};
    c->Polygon(head);
}

void Bar(TCanvas* c, int x, int y, int size, TColor color) {
    c->Brush()->SetColor(color);
    c->Pen()->SetColor(color);
    // FillRect leaves out the right and bottom edges, hence the + 1: with y 16 and size 9 the bar
    // covers rows 7 to 25, the same height as an Arrow of that size beside it.
    c->FillRect(TRect(x, y - size, x + 3, y + size + 1));
}

// The order makes the picture: the grey body covers the foot of the upper sheet, and the lower
// sheet then covers part of the body.
void PrinterBody(TCanvas* c) {
    c->Pen()->SetColor(kInk);
    c->Brush()->SetColor(kPaper);
    c->Rectangle(9, 4, 23, 14);
    c->Brush()->SetColor(0x00A0A0A0);
    c->RoundRect(3, 12, 29, 24, 4, 4);
    c->Brush()->SetColor(kPaper);
    c->Rectangle(9, 20, 23, 29);
}

void Letter(TCanvas* c, const char* text, int x, int y, int size, TColor color) {
    // With a clear brush the text gets no box behind it; the style goes back to solid at the end
    // so that later shapes are filled.
    c->Brush()->SetStyle(bsClear);
    c->Font()->SetName("Verdana");
    c->Font()->SetSize(size);
    c->Font()->SetStyle(TFontStyles{fsBold});
    c->Font()->SetColor(color);
    c->TextOut(x, y, text);
    c->Brush()->SetStyle(bsSolid);
}

void Draw(TCanvas* c, Glyph g) {
    // Some cases widen the pen and leave it so; every glyph starts from width 1.
    c->Pen()->SetWidth(1);
    switch (g) {
    case Glyph::NewFile:
        Page(c, 6, 3, 24, 29);
        Letter(c, "+", 17, 12, 14, kGreen);
        break;
    case Glyph::Open:
    case Glyph::Folder:
        c->Pen()->SetColor(kInk);
        c->Brush()->SetColor(kYellow);
        c->Rectangle(3, 9, 29, 27);
        c->Rectangle(3, 6, 13, 10);
        if (g == Glyph::Open) Arrow(c, true, 16, 18, 5, kInk);
        break;
    case Glyph::Save:
        c->Pen()->SetColor(kInk);
        c->Brush()->SetColor(kWater);
        c->Rectangle(4, 4, 28, 28);
        c->Brush()->SetColor(kPaper);
        c->Rectangle(9, 4, 23, 13);
        c->Rectangle(8, 18, 24, 28);
        break;
    case Glyph::Merge:
    case Glyph::Duplicate:
    case Glyph::Copy:
        Page(c, 3, 3, 19, 23);
        // Drawn second, so it lies in front of the first sheet. Duplicate and Copy share this
        // picture; Merge adds an arrow on the front sheet.
        Page(c, 12, 9, 28, 29);
        if (g == Glyph::Merge) Arrow(c, true, 14, 19, 4, kGreen);
        break;
    case Glyph::Ok:
        c->Pen()->SetColor(kGreen);
        c->Pen()->SetWidth(4);
        c->MoveTo(6, 16);
        c->LineTo(13, 24);
        c->LineTo(26, 8);
        break;
    case Glyph::Plus:
        c->Brush()->SetColor(kGreen);
        c->FillRect(TRect(14, 5, 18, 27));
        c->FillRect(TRect(5, 14, 27, 18));
        break;
    case Glyph::First:
        Bar(c, 7, 16, 9, kInk);
        Arrow(c, false, 24, 16, 9, kInk);
        break;
    case Glyph::Previous:
        Arrow(c, false, 21, 16, 9, kInk);
        break;
    case Glyph::Next:
        Arrow(c, true, 11, 16, 9, kInk);
        break;
    case Glyph::Last:
        Arrow(c, true, 8, 16, 9, kInk);
        Bar(c, 23, 16, 9, kInk);
        break;
    case Glyph::Refresh:
        c->Pen()->SetColor(kGreen);
        c->Pen()->SetWidth(3);
        c->Brush()->SetStyle(bsClear);
        c->Ellipse(6, 6, 26, 26);
        c->Brush()->SetStyle(bsSolid);
        // Back to 1 before the arrow head, whose outline would otherwise be 3 pixels thick and
        // blur so small a shape.
        c->Pen()->SetWidth(1);
        Arrow(c, true, 22, 6, 5, kGreen);
        break;
    case Glyph::Cross:
        c->Pen()->SetColor(kRed);
        c->Pen()->SetWidth(4);
        c->MoveTo(7, 7);
        c->LineTo(25, 25);
        c->MoveTo(25, 7);
        c->LineTo(7, 25);
        break;
    case Glyph::Help:
        c->Pen()->SetColor(kInk);
        c->Brush()->SetColor(kWater);
        c->Ellipse(3, 3, 29, 29);
        Letter(c, "?", 10, 5, 14, kPaper);
        break;
    case Glyph::Pane:
        c->Pen()->SetColor(kInk);
        c->Brush()->SetColor(kPaper);
        c->Rectangle(3, 5, 29, 27);
        c->Brush()->SetColor(kWater);
        c->Rectangle(17, 5, 29, 27);
        break;
    case Glyph::Paste:
        c->Pen()->SetColor(kInk);
        c->Brush()->SetColor(0x003070A0);
        c->Rectangle(5, 5, 25, 29);
        c->Brush()->SetColor(0x00A0A0A0);
        c->Rectangle(10, 3, 20, 8);
        Page(c, 12, 12, 28, 30);
        break;
    case Glyph::Export:
    case Glyph::Import:
        Page(c, 4, 3, 20, 29);
        // Both arrows lie right of the page, whose edge is at x 20: Export's runs from 20 to a tip
        // at 26, Import's from 28 back to a tip at 22.
        Arrow(c, g == Glyph::Export, g == Glyph::Export ? 20 : 28, 16, 6, kGreen);
        break;
    case Glyph::People:
        c->Pen()->SetColor(kInk);
        c->Brush()->SetColor(kWater);
        c->Ellipse(10, 3, 22, 15);
        // Reaches down to y 36, past the bitmap's 32 rows, so the lower edge cuts it into a pair
        // of shoulders.
        c->Ellipse(4, 16, 28, 36);
        break;
    case Glyph::Readings:
        c->Pen()->SetColor(kInk);
        c->Brush()->SetColor(kPaper);
        c->Ellipse(3, 3, 29, 29);
        c->Pen()->SetWidth(2);
        c->MoveTo(16, 16);
        c->LineTo(23, 9);
        break;
    case Glyph::Printer:
        PrinterBody(c);
        break;
    case Glyph::PrinterSetup:
        PrinterBody(c);
        c->Pen()->SetColor(kInk);
        c->Brush()->SetColor(kYellow);
        c->Ellipse(18, 16, 30, 28);
        break;
    case Glyph::Pdf:
        Page(c, 5, 3, 27, 29);
        c->Brush()->SetColor(kRed);
        c->FillRect(TRect(3, 14, 29, 25));
        Letter(c, "PDF", 4, 13, 6, kPaper);
        break;
    case Glyph::Tariff:
        Page(c, 6, 3, 26, 29);
        Letter(c, "\x80", 10, 9, 11, kGreen);
        break;
    case Glyph::Download:
    case Glyph::Update:
        c->Brush()->SetColor(g == Glyph::Update ? kGreen : kWater);
        c->FillRect(TRect(13, 3, 19, 17));
        // Polygon outlines with the pen, so the pen takes the fill's colour and the head joins the
        // shaft without a border.
        c->Pen()->SetColor(g == Glyph::Update ? kGreen : kWater);
        {
            const std::array<TPoint, 3> head{TPoint{6, 16}, TPoint{26, 16}, TPoint{16, 27}};
            c->Polygon(head);
        }
        c->Brush()->SetColor(kInk);
        c->FillRect(TRect(5, 27, 27, 30));
        break;
    case Glyph::Book:
        c->Pen()->SetColor(kInk);
        c->Brush()->SetColor(kRed);
        c->Rectangle(6, 3, 26, 29);
        c->Brush()->SetColor(kPaper);
        c->Rectangle(9, 6, 23, 12);
        break;
    case Glyph::Remote:
        c->Pen()->SetColor(kInk);
        c->Brush()->SetColor(kWater);
        c->Rectangle(3, 5, 29, 22);
        c->Brush()->SetColor(kInk);
        c->FillRect(TRect(12, 22, 20, 26));
        c->FillRect(TRect(8, 26, 24, 28));
        break;
    case Glyph::Zoom:
        c->Pen()->SetColor(kInk);
        c->Pen()->SetWidth(3);
        c->Brush()->SetColor(kPaper);
        c->Ellipse(4, 4, 20, 20);
        // The handle starts at the lens's rim: centre 12 and radius 8 put the rim at about 17.7 on
        // the diagonal.
        c->MoveTo(18, 18);
        c->LineTo(28, 28);
        break;
    }
}

} // namespace

int AddGlyph(TImageList* list, Glyph g) {
    // Drawn at 32 x 32; the list scales it to its own size.
    TBitmap picture;
    picture.SetSize(32, 32);
    TCanvas* c = picture.Canvas();
    c->Brush()->SetColor(clBtnFace);
    // Fills the whole bitmap before drawing, since the glyphs leave much of it uncovered.
    c->FillRect(TRect(0, 0, 32, 32));
    Draw(c, g);
    return list->Add(&picture);
}
