/*
 * Turns sizes kept in dmm into pixels through the grid, and from them measures, draws and
 * hit-tests the elements of a printable table. Column widths come first: a table cell takes its
 * width from its column, measuring wraps the text to that width, and the row then takes the height
 * of its tallest cell. Drawing runs from row to cell, and each cell resolves its style, sets up
 * the canvas, fits the text around its picture and records the rectangle and page where it landed.
 * Hit tests read those records, so they answer for the last drawing and not for the current sizes.
 */
#include "print/Gtable.h"

#include "QuilBase/Scopes.h"
#include "platform/vcl/core/Sysutils.h"
#include "platform/vcl/gui/Canvas.h"
#include "platform/vcl/gui/Graphics.h"
#include "platform/vcl/gui/Images.h"
#include "print/Quilgrid.h"
#include "print/Quilstyle.h"
#include "utilities/core/Utilitiescomuni.h"
#include "utilities/gui/Clsbarcode.h"
#include "utilities/gui/Utilitiesgrafiche.h"
#include "utilities/gui/Utilitiesgrafiche.h"
#include "win/Winkernel.h"

#include <algorithm>

using quilbase::clsCInts;
using quilbase::clsCStrings;
using quilbase::clsString;

namespace {

// TColor keeps blue in its high byte, so this is pure blue, with white for the inner line.
constexpr TColor kCheckedOuter = 0xFF0000;
constexpr TColor kCheckedInner = 0xFFFFFF;
// A cell narrower than its paddings and this many pixels measures no text.
constexpr int kNarrowCellPixels = 16;
// The smallest size a text shrinks to in its cell before it is cut.
constexpr int kReadablePoints = 6;

} // namespace

// --- GTableElement ---------------------------------------------------------------------

void GTableElement::MarkDirty() const {
    if (Printer) Printer->SetDirty(1);
}

// Negative values become 0, so passing GTableUnset here gives a width of zero and does not bring
// back the unset state.
int GTableElement::SetWidthDmm(int value) {
    WidthDmm = std::max(value, 0);
    MarkDirty();
    return WidthDmm;
}

// Without a grid there is no resolution to convert with, and the width is stored as 0 whatever the
// value.
int GTableElement::SetWidthPixels(int value) {
    return SetWidthDmm(Printer ? Printer->PixelToDmmX(value) : 0);
}

// An unset size is no size.
int GTableElement::GetWidthPixels() {
    return Printer && WidthDmm != GTableUnset ? Printer->DmmToPixelX(WidthDmm) : 0;
}

int GTableElement::GetWidthDmm() {
    return WidthDmm;
}

// A widthDmm of 0 means the picture's own width in pixels. The column matters only to a row, whose
// SetText hands the picture to that cell. PictureFailure is not touched, so whoever changes the
// picture sets that as well.
void GTableElement::SetPicture(TGraphic* picture, int column, int mode, int marginDmm,
                               int widthDmm) {
    Picture = picture;
    PictureColumn = column;
    PictureMode = mode;
    PictureMarginDmm = marginDmm;
    PictureWidthDmm = widthDmm;
}

int GTableElement::SetHeightPixels(int value, bool fixed) {
    return SetHeightDmm(Printer ? Printer->PixelToDmmY(value) : 0, fixed);
}

// A fixed height makes ComputeHeight return it without measuring. The flag is rewritten by each
// call, so a later call with fixed false releases the height again.
int GTableElement::SetHeightDmm(int value, bool fixed) {
    HeightFixed = fixed;
    HeightDmm = std::max(value, 0);
    MarkDirty();
    return HeightDmm;
}

int GTableElement::GetHeightPixels() {
    return Printer && HeightDmm != GTableUnset ? Printer->DmmToPixelY(HeightDmm) : 0;
}

int GTableElement::GetHeightDmm() {
    return HeightDmm;
}

void GTableElement::SetStyle(int index) {
    StyleIndex = index;
}

// The pointer is looked up afresh and not kept, so an index that no longer names a style simply
// gives null and the callers use their defaults.
TQuilStyle* GTableElement::GetOwnStyleP() const {
    return Printer && StyleIndex >= 0 ? Printer->GetStyleP(StyleIndex) : nullptr;
}

void GTableElement::SetFrame(int frame) {
    if (TQuilStyle* style = GetOwnStyleP()) style->SetFrame(frame);
}

void GTableElement::SetExtraFrame(int extraFrame) {
    if (TQuilStyle* style = GetOwnStyleP()) style->SetExtraFrame(extraFrame);
}

// Without a style of its own the element answers 0 here, while GTableCell::GetFrame answers
// GTableUnset when no style is found.
int GTableElement::GetFrame() {
    const TQuilStyle* style = GetOwnStyleP();
    return style ? style->Frame : 0;
}

int GTableElement::GetExtraFrame() {
    const TQuilStyle* style = GetOwnStyleP();
    return style ? style->ExtraFrame : 0;
}

TFont* GTableElement::GetFont() {
    const TQuilStyle* style = GetOwnStyleP();
    return style ? style->Font() : nullptr;
}

TPen* GTableElement::GetPen() {
    const TQuilStyle* style = GetOwnStyleP();
    return style ? style->Pen() : nullptr;
}

TBrush* GTableElement::GetBrush() {
    const TQuilStyle* style = GetOwnStyleP();
    return style ? style->Brush() : nullptr;
}

// XDmm and YDmm start as GTableUnset and are converted unchecked, so they must be set before this
// is called.
void GTableElement::Draw(TCanvas* canvas, int page) {
    if (!Printer) return;
    DrawAt(canvas, Printer->DmmToPixelX(XDmm), Printer->DmmToPixelY(YDmm), page);
}

clsString GTableElement::GetStyleName() const {
    const TQuilStyle* style = GetOwnStyleP();
    return style ? style->Name : clsString();
}

// --- GTableColumn ----------------------------------------------------------------------

GTableCell* GTableColumn::GetAt(int, int, int) {
    return nullptr;
}

void GTableColumn::DrawAt(TCanvas*, int, int, int) {
    throw Exception("GTableColumn::DrawAt()");
}

// --- GTableCell ------------------------------------------------------------------------

GTableRow* GTableCell::GetRow() {
    // The index goes to the grid unfiltered, negative ones included. The height getters take a
    // null answer as "no row" and fall back on the cell's own height.
    return Printer ? Printer->Row(RowIndex) : nullptr;
}

GTableColumn* GTableCell::GetColumn() {
    return Printer && ColumnIndex >= 0 ? Printer->Column(ColumnIndex) : nullptr;
}

// The test is on the style found, not on the index. A cell whose StyleIndex names a removed style
// goes on to the row's style, then to the column's, as if it had none.
TQuilStyle* GTableCell::GetStyleP() {
    if (TQuilStyle* own = GetOwnStyleP()) return own;
    if (GTableRow* row = GetRow())
        if (TQuilStyle* style = row->GetOwnStyleP()) return style;
    if (GTableColumn* column = GetColumn()) return column->GetOwnStyleP();
    return nullptr;
}

// A table cell whose column the grid does not give has width 0; its own WidthDmm is not used in
// its place.
int GTableCell::GetWidthPixels() {
    if (ColumnIndex < 0) return GTableElement::GetWidthPixels();
    GTableColumn* column = GetColumn();
    return column ? column->GetWidthPixels() : 0;
}

int GTableCell::GetWidthDmm() {
    if (ColumnIndex < 0) return WidthDmm;
    GTableColumn* column = GetColumn();
    return column ? column->GetWidthDmm() : 0;
}

// The row's height wins even when the cell has one of its own, so a height set on a table cell
// alone does not show until the row is given it.
int GTableCell::GetHeightPixels() {
    GTableRow* row = GetRow();
    return row ? row->GetHeightPixels() : GTableElement::GetHeightPixels();
}

int GTableCell::GetHeightDmm() {
    GTableRow* row = GetRow();
    return row ? row->GetHeightDmm() : HeightDmm;
}

// GTableUnset as the page matches a cell on whichever page it was drawn. Page and Rect come from
// the last DrawAt. All four edges count as inside, so a point on a border shared by two cells
// belongs to the one asked first.
GTableCell* GTableCell::GetAt(int x, int y, int page) {
    if (page != GTableUnset && page != Page) return nullptr;
    if (x < Rect.Left || x > Rect.Right || y < Rect.Top || y > Rect.Bottom) return nullptr;
    return this;
}

int GTableCell::GetFrame() {
    const TQuilStyle* style = GetStyleP();
    return style ? style->Frame : GTableUnset;
}

TFont* GTableCell::GetFont() {
    const TQuilStyle* style = GetStyleP();
    return style ? style->Font() : nullptr;
}

TPen* GTableCell::GetPen() {
    const TQuilStyle* style = GetStyleP();
    return style ? style->Pen() : nullptr;
}

TBrush* GTableCell::GetBrush() {
    const TQuilStyle* style = GetStyleP();
    return style ? style->Brush() : nullptr;
}

void GTableCell::SetText(const clsString& text) {
    Text = text;
    MarkDirty();
}

namespace {

// Whether two texts hold the same letters, line breaks and blanks aside.
bool SameLetters(std::string_view a, std::string_view b) {
    // Gives the index of the next character at or after i that is neither a blank nor a break, or
    // the text's size when none is left.
    const auto skip = [](std::string_view t, std::size_t i) {
        while (i < t.size() && (t[i] == ' ' || t[i] == '\n' || t[i] == kLineBreakMark)) ++i;
        return i;
    };
    std::size_t i = skip(a, 0), j = skip(b, 0);
    while (i < a.size() && j < b.size()) {
        if (a[i] != b[j]) return false;
        i = skip(a, i + 1);
        j = skip(b, j + 1);
    }
    // Both texts must be used up: "ab cd" matches "ab\ncd", but "ab" against "abc" stops with a
    // letter left over and fails. Trailing blanks were already skipped, so they make no
    // difference.
    return i == a.size() && j == b.size();
}

} // namespace

// The result refers to a member of the cell, so it must be copied before the text is changed or
// the cell is deleted.
const clsString& GTableCell::UnbrokenText() const {
    return !Unbroken.IsEmpty() && SameLetters(Unbroken.View(), Text.View()) ? Unbroken : Text;
}

clsString GTableCell::GetText() {
    return Text;
}

// A negative Span reaches to the last column, and a longer one is cut there: with 5 columns, a
// cell in column 2 with Span 3 ends at min(5, 4) = 4. Printer is used unchecked, so callers make
// sure of it first.
int GTableCell::SpanEnd() const {
    const int last = Printer->GetColumns() - 1;
    return Span < 0 ? last : std::min(ColumnIndex + Span, last);
}

int GTableCell::GetSpanWidth() {
    if (ColumnIndex < 0 || !Printer) return GetWidthPixels();
    int sum = 0;
    for (int i = ColumnIndex; i <= SpanEnd(); ++i)
        sum += Printer->GetColumnWidth(i);
    return sum;
}

// Stops at the first covered column on another horizontal page. With widths 50, 60 and 70 and the
// third column on the next page, a cell spanning all three is 110 wide here, while GetSpanWidth
// gives 180.
int GTableCell::SpanWidthOnPage() {
    GTableColumn* own = GetColumn();
    if (!own) return GetSpanWidth();
    int sum = 0;
    for (int i = ColumnIndex; i <= SpanEnd(); ++i) {
        if (i > ColumnIndex && Printer->Column(i)->HorizontalPage != own->HorizontalPage) break;
        sum += Printer->GetColumnWidth(i);
    }
    return sum;
}

int GTableCell::GetSpanWidthDmm() {
    if (ColumnIndex < 0 || !Printer) return GetWidthDmm();
    int sum = 0;
    // A negative column width, such as the unset value, counts as 0; added as it is, it would
    // swallow the widths of the other columns.
    for (int i = ColumnIndex; i <= SpanEnd(); ++i)
        sum += std::max(Printer->GetColumnWidthDmm(i), 0);
    return sum;
}

void GTableCell::ApplyStyle(TCanvas* canvas) {
    if (!canvas) return;
    // Font, pen and brush are set in that order, and a failure in one leaves the later ones as the
    // canvas had them.
    const auto apply = [&] {
        const TQuilStyle* style = GetStyleP();
        if (!style) return;
        if (canvas->Font() && style->Font()) canvas->SetFont(style->Font());
        if (canvas->Pen() && style->Pen()) canvas->SetPen(style->Pen());
        if (canvas->Brush() && style->Brush()) canvas->SetBrush(style->Brush());
    };
    if (Printer && Printer->IsPrinting())
        apply();
    else
        quilbase::Quietly(apply);
}

// Across and down are converted separately because a device may have different resolutions on the
// two axes. Without a grid all four values are 0, and without a style only the paddings are set.
GTableCell::Metrics GTableCell::MetricsFor(TQuilStyle* style) const {
    Metrics m;
    if (!Printer) return m;
    m.padX = Printer->DmmToPixelX(Printer->CellPaddingXDmm);
    m.padY = Printer->DmmToPixelY(Printer->CellPaddingYDmm);
    if (style) {
        m.bX = Printer->DmmToPixelX(style->DoubleBorderSizeDmm);
        m.bY = Printer->DmmToPixelY(style->DoubleBorderSizeDmm);
    }
    return m;
}

int GTableCell::PictureWidthPixels(TCanvas* canvas) const {
    if (!Picture) return 0;
    return PictureWidthDmm != 0 ? DmmToPixels(canvas, PictureWidthDmm) : Picture->Width();
}

int GTableCell::PictureScaledHeight(TCanvas* canvas) const {
    if (!Picture) return 0;
    // Keeps the picture's proportions: a 200 by 100 picture set to 300 wide becomes 150 high. It
    // divides by the picture's width, so callers check that this is above 0 first.
    return MulDiv(PictureWidthPixels(canvas), Picture->Height(), Picture->Width());
}

// Besides returning the height in pixels, this stores it in the cell in dmm and marks the grid
// dirty. Column widths must be final, since the text wraps to the span's width.
int GTableCell::ComputeHeight(TCanvas* canvas) {
    if (!canvas) return 0;
    if (HeightFixed) return Printer ? Printer->DmmToPixelY(HeightDmm) : 0;
    const int w = GetSpanWidth();
    TQuilStyle* style = GetStyleP();
    const Metrics m = MetricsFor(style);
    int h = 0;
    // With padX 4 and bX 1 the limit is 8 + 2 + 16 = 26, so text is measured from 27 pixels on. In
    // a narrower cell the text adds no height; only a picture can.
    if (w > 2 * m.padX + 2 * m.bX + kNarrowCellPixels) {
        clsPushCanvas saved(canvas);
        ApplyStyle(canvas);
        // An empty cell is measured as one letter, so an empty row still gets the height of a
        // line.
        const clsString text = Text.Length() == 0 ? clsString("M") : Text;
        const int measured = TextDraw({.canvas = canvas,
                                       .text = text,
                                       .rect = TRect(0, 0, w, GetHeightPixels()),
                                       .style = style ? style->Frame : 1,
                                       .options = style ? style->ExtraFrame : 0,
                                       .indent = m.padX,
                                       .topOffset = m.padY,
                                       .marginX = m.bX,
                                       .marginY = m.bY,
                                       .measureOnly = true,
                                       .shadowColour = kGridShadowColor,
                                       .background = clNone,
                                       .rightInset = m.padX});
        h = measured + 2 * (m.bY + m.padY);
    }
    if (Picture && Picture->Width() > 0) {
        const int ph = PictureScaledHeight(canvas);
        switch (PictureMode) {
        // A picture beside or behind the text shares its height, while one above or below adds to
        // it: text of 40 and a picture of 60 give 60 in the first case and 100 in the second.
        // Other modes, such as ppStretch, follow the cell's size and ask for no height.
        case ppTopLeft:
        case ppLeft:
        case ppRight:
            h = std::max(h, ph);
            break;
        case ppTop:
        case ppBelowText:
            h += ph;
            break;
        default:
            break;
        }
    }
    SetHeightPixels(h, false);
    return h;
}

// Neither the span nor a picture enters here: a spanning cell reports the width of its whole text.
int GTableCell::GetNaturalWidth(TCanvas* canvas) {
    if (!canvas) return 0;
    const Metrics m = MetricsFor(GetStyleP());
    clsPushCanvas saved(canvas);
    ApplyStyle(canvas);
    const clsString text = Text.Length() == 0 ? clsString("M") : Text;
    return canvas->TextWidth(ToAnsi(text)) + 2 * (m.padX + m.bX);
}

// The text is only measured, with the cell's drawn width and current height as its room, so
// columns, pages and row heights must be laid out before the answer means anything.
clsString GTableCell::BarCodeFault(TCanvas* canvas) {
    TQuilStyle* style = GetStyleP();
    if (!canvas || !style || !(style->Frame & kTsBarCode)) return clsString();
    clsPushCanvas saved(canvas);
    const Metrics m = MetricsFor(style);
    ApplyStyle(canvas);
    clsString fault;
    TextDraw({.canvas = canvas,
              .text = Text,
              .rect = TRect(0, 0, SpanWidthOnPage(), GetHeightPixels()),
              .style = style->Frame,
              .options = style->ExtraFrame,
              .indent = m.padX,
              .topOffset = m.padY,
              .marginX = m.bX,
              .marginY = m.bY,
              .measureOnly = true,
              .rightInset = m.padX,
              .bottomInset = m.padY,
              .barCodeFault = &fault});
    return fault;
}

// Only the letters are looked at here, not the room, so no canvas is needed. A text that Code 39
// cannot hold gives empty, even if some capitals were already written.
clsString GTableCell::BarCodeCapitals() {
    TQuilStyle* style = GetStyleP();
    if (!style || !(style->Frame & kTsBarCode)) return clsString();
    clsString fault, capitals;
    Code39Text(Text, fault, &capitals);
    return fault.IsEmpty() ? capitals : clsString();
}

void GTableCell::DrawAt(TCanvas* canvas, int x, int y, int page) {
    if (!canvas) return;
    clsPushCanvas saved(canvas);
    // Recorded before the return for an empty size, so that GetAt tests against this drawing and
    // not an earlier one.
    Page = page;
    Rect = TRect(x + OffsetX, y + OffsetY, x + OffsetX + SpanWidthOnPage(),
                 y + OffsetY + GetHeightPixels());
    // This comes before the picture failure is raised, so a cell of no width or height does not
    // stop a print because of its picture.
    if (Rect.Width() <= 0 || Rect.Height() <= 0) return;
    // Paper and PDF never go out without the picture (invariant 4).
    if (!PictureFailure.IsEmpty() && Printer && Printer->IsPrinting())
        throw Exception(ToAnsi(PictureFailure));

    TQuilStyle* style = GetStyleP();
    const Metrics m = MetricsFor(style);
    const int frame = style ? style->Frame : 1;
    const int extra = style ? style->ExtraFrame : 0;
    const int shadow = style ? style->ShadowSizeDmm : 0;
    const TColor shadowColour = style ? style->ShadowColor : kGridShadowColor;
    ApplyStyle(canvas);

    const bool picture = Picture && Picture->Width() > 0;
    TRect p = Rect;
    TPictureRoom room;
    if (picture) {
        const int pw = PictureWidthPixels(canvas);
        const int margin = DmmToPixels(canvas, PictureMarginDmm);
        // A stretched picture keeps the cell's whole height; the others take the height that fits
        // their width.
        if (PictureMode != ppStretch) p.Bottom = p.Top + PictureScaledHeight(canvas);
        PlaceAtEdge(PictureMode, pw, p, room);
        switch (PictureMode) {
        case ppTopLeft:
            p.Right = p.Left + pw;
            p.Bottom = p.Top + Picture->Height();
            break;
        case ppTop:
            // Taken before the margin shrinks p, so the text starts below the picture's full
            // height, its margin included.
            room.top = p.Bottom - p.Top;
            break;
        default:
            break;
        }
        // The margin is cut out of the picture's own rectangle: it makes the picture smaller and
        // takes no further room from the text.
        p = ShrunkBy(p, margin);
        // A top-left picture goes down before the text, which is then written over it; other modes
        // are drawn after the text.
        if (PictureMode == ppTopLeft) canvas->StretchDraw(p, Picture);
    }

    // The brush holds the style's colour only once ApplyStyle has run, so this cannot be moved
    // above that call.
    const TColor background = Grayed ? kGrayedBackground : canvas->Brush()->Color();
    // The text keeps the padding on every side, and the room of a picture
    // drawn under it; it shrinks, or is cut, to stay in the cell.
    const int left = m.padX + room.left, top = m.padY + room.top, right = m.padX + room.right;
    const int bottom =
        m.padY + (picture && PictureMode == ppBelowText ? PictureScaledHeight(canvas) : 0);
    // FitText and TextDraw must be given the same insets, or a text found to fit would be drawn in
    // a different room.
    const clsString text = FitText(canvas, Text, Rect, frame, left, top, m.bX, m.bY, extra, right,
                                   bottom, kReadablePoints);
    const int t = TextDraw({.canvas = canvas,
                            .text = text,
                            .rect = Rect,
                            .style = frame,
                            .options = extra,
                            .indent = left,
                            .topOffset = top,
                            .marginX = m.bX,
                            .marginY = m.bY,
                            .shadowWidth = shadow,
                            .shadowColour = shadowColour,
                            .background = background,
                            .rightInset = right,
                            .bottomInset = bottom});
    if (picture && PictureMode != ppTopLeft) {
        // The picture moves down by the height TextDraw returned, so this mode cannot be drawn
        // before the text. A text 30 high puts the picture 30 pixels lower.
        if (PictureMode == ppBelowText) p = TRect(p.Left, p.Top + t, p.Right, p.Bottom + t);
        canvas->StretchDraw(p, Picture);
    }
    if (Checked) {
        // The mark comes last so that text and picture do not cover it, and the white frame
        // follows the blue one, which would otherwise hide it.
        DrawFrame(canvas, Rect, kCheckedOuter, 5);
        DrawFrame(canvas, Rect, kCheckedInner, 2);
    }
}

// --- GTableRow ---------------------------------------------------------------------------

GTableRow::~GTableRow() = default;

// Both tests are needed: the row must be the one the grid holds as its header, and must have no
// index as a table row.
bool GTableRow::IsHeader() const {
    return Printer && Index == GTableUnset && Printer->Header() == this;
}

// The cells up to index are made as they are asked for; no cell answers a
// negative index.
GTableCell* GTableRow::Cell(int index) {
    if (index < 0) return nullptr;
    while (Cells.Count() <= index) {
        auto* cell = new GTableCell(Printer);
        // Header cells keep ColumnIndex unset, which makes them use their own widths, and they
        // copy the row's style index as it is now; a later change of the row's style does not
        // reach them. A table cell copies nothing and finds the row's style at each use.
        if (IsHeader()) {
            cell->RowIndex = HeaderRowIndex;
            cell->StyleIndex = StyleIndex;
        } else {
            cell->RowIndex = Index;
            // The count before adding is the position the new cell will take.
            cell->ColumnIndex = Cells.Count();
        }
        // A refused cell is not yet owned by the collection, so it is deleted here. The cells
        // added before it stay.
        if (Cells.Add(cell) < 0) {
            delete cell;
            return nullptr;
        }
        MarkDirty();
    }
    return Cells.Get(index);
}

int GTableRow::SetWidthPixels(int value) {
    const int result = GTableElement::SetWidthPixels(value);
    const int n = Cells.Count();
    if (n == 0) return result;
    int sum = 0;
    for (int i = 0; i < n; ++i) {
        Cells.Get(i)->SetWidthPixels(value / n);
        sum += value / n;
    }
    // What the division leaves over goes to the first cell: 100 pixels over 3 cells give 33 each,
    // 99 in all, and the first becomes 34.
    if (sum < value) {
        GTableCell* first = Cells.Get(0);
        first->SetWidthPixels(first->GetWidthPixels() + value - sum);
    }
    return result;
}

// Only the row keeps the fixed flag; its cells get the same height unfixed, so they can be
// measured again once the row is released. The argument is in pixels but the result is in dmm.
int GTableRow::SetHeightPixels(int value, bool fixed) {
    GTableElement::SetHeightPixels(value, fixed);
    for (int i = 0; i < Cells.Count(); ++i)
        Cells.Get(i)->SetHeightPixels(value, false);
    return HeightDmm;
}

// Cells are asked from the left, so where a spanning cell's rectangle overlaps its neighbours' the
// spanning cell answers.
GTableCell* GTableRow::GetAt(int x, int y, int page) {
    for (int i = 0; i < Cells.Count(); ++i)
        if (GTableCell* hit = Cells.Get(i)->GetAt(x, y, page)) return hit;
    return nullptr;
}

void GTableRow::DrawAt(TCanvas* canvas, int x, int y, int page) {
    if (!canvas) return;
    clsPushCanvas saved(canvas);
    for (int i = 0; i < Cells.Count(); ++i) {
        GTableCell* cell = Cells.Get(i);
        cell->DrawAt(canvas, x, y, page);
        // The step is the cell's own column, not its span: a cell spanning columns of 50 and 60
        // draws 110 wide, yet the next cell still starts 50 further on, at its own column.
        x += cell->GetWidthPixels();
    }
}

void GTableRow::SetText(const clsString& text) {
    clsCStrings pieces;
    pieces.SetText(text, '\t', false, 0);
    // An empty text is one empty piece: it clears the first cell.
    if (pieces.Count() == 0) pieces.Add(new clsString());
    // No more cells than pieces: a cell left from a longer text would print
    // its old text (and picture) beside the new.
    while (Cells.Count() > pieces.Count()) {
        // The grid has to let go of its pointer before Delete frees the cell. Going from the end
        // keeps the indexes of the remaining cells unchanged.
        if (Printer) Printer->ForgetCell(Cells.Get(Cells.Count() - 1));
        Cells.Delete(Cells.Count() - 1, true);
        MarkDirty();
    }
    for (int k = 0; k < pieces.Count(); ++k) {
        GTableCell* cell = Cells.Get(k);
        if (!cell) {
            cell = Cell(k);
            if (!cell) return;
            // Set again after Cell(), which gives a row that is not the grid's header a real row
            // and column index; cells made here use their own widths in either case.
            cell->RowIndex = HeaderRowIndex;
            cell->ColumnIndex = GTableUnset;
            cell->StyleIndex = StyleIndex;
        }
        // The row's picture, and only in its column: none left from before.
        cell->SetPicture(k == PictureColumn ? Picture : nullptr, 0, PictureMode, PictureMarginDmm,
                         PictureWidthDmm);
        // Always written, so a cell that no longer carries the picture also loses its old failure
        // and does not stop a print.
        cell->PictureFailure = k == PictureColumn ? PictureFailure : clsString();
        cell->SetText(pieces.ValueAt(k));
    }
}

// The reverse of SetText: texts "A" and "" give "A\t", the tab after the last cell being dropped.
// A row without cells and a row with one empty cell both give an empty text.
clsString GTableRow::GetText() {
    clsString text;
    for (int i = 0; i < Cells.Count(); ++i) {
        text += Cells.Get(i)->GetText();
        text += '\t';
    }
    if (text.Length() > 0) text.DropRight(1);
    return text;
}

// Each cell first stores its own height, then SetHeightPixels evens them all out to the largest. A
// row without cells gets height 0.
int GTableRow::ComputeHeight(TCanvas* canvas) {
    if (HeightFixed) return Printer ? Printer->DmmToPixelY(HeightDmm) : 0;
    int largest = 0;
    for (int i = 0; i < Cells.Count(); ++i)
        largest = std::max(largest, Cells.Get(i)->ComputeHeight(canvas));
    SetHeightPixels(largest, false);
    return largest;
}

// Widths already in the list are only raised, so one list passed through row after row ends with
// the widest text of each column.
void GTableRow::MaxNaturalWidths(TCanvas* canvas, clsCInts& widths) {
    for (int i = 0; i < Cells.Count(); ++i) {
        const int w = Cells.Get(i)->GetNaturalWidth(canvas);
        widths.SetValue(i, std::max(widths.ValueAt(i), w), 0);
    }
}

// The row's WidthDmm must be set first. For a width of 1000, "30%,?,200" gives 300, then 0 for the
// open cell, then 200, and the open cell finally takes the remaining 500. Pieces beyond the last
// cell are ignored, and cells beyond the last piece keep their width.
void GTableRow::SetCellWidths(const clsString& spec) {
    if (spec.Length() == 0) return;
    const int total = WidthDmm;
    int sum = 0;
    GTableCell* rest = nullptr;
    clsCStrings pieces;
    pieces.SetText(spec, ',', false, 0);
    for (int k = 0; k < pieces.Count(); ++k) {
        GTableCell* cell = Cells.Get(k);
        if (!cell) break;
        const clsString piece = pieces.ValueAt(k);
        int a = 0;
        const char last = piece.Length() > 0 ? piece[piece.Length() - 1] : '\0';
        if (last == '%') {
            clsString number = piece;
            number.DropRight(1);
            // Multiplied in 64 bits, since a wide row times its percentage could pass the int
            // range before the division.
            a = static_cast<int>(static_cast<long long>(number.ToInt()) * total / 100);
        } else if (last == '?') {
            // Only the last '?' is remembered; an earlier one stays at width 0.
            rest = cell;
        } else {
            a = piece.ToInt();
        }
        // A piece gets no more than is left: "80%,50%" of 1000 gives 800 and 200, and whatever
        // follows gets 0.
        if (sum + a > total) {
            a = total - sum;
            if (a < 1) a = 0;
        }
        cell->SetWidthDmm(a);
        sum += a;
    }
    if (rest) rest->SetWidthDmm(std::max(total - sum, 0));
}

// The result is true even when the move was refused. Every cell is renumbered to its new place,
// which also ties a cell that used its own width to a column. The grid is not marked dirty.
bool GTableRow::MoveCell(int from, int to) {
    Cells.Move(from, to); // refuses bad or equal indexes
    for (int i = 0; i < Cells.Count(); ++i)
        if (GTableCell* cell = Cells.Get(i)) cell->ColumnIndex = i;
    return true;
}

// Each cell gets a style named after its position, such as "Head0" and "Head1" for the base
// "Head", asked of the grid with the base as its model. Cells created later are not covered.
void GTableRow::SetCellStyles(const clsString& baseName) {
    if (!Printer) return;
    for (int i = 0; i < Cells.Count(); ++i) {
        clsString name = baseName;
        name += clsString().SetInt(i);
        Cells.Get(i)->SetStyle(Printer->NeedStyleSimilarTo(name, baseName));
    }
}
