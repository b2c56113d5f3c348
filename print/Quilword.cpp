/*
 * Lays out a document of cells linked to each other and draws it page by page. AddCell and
 * LinkBodyCell fill FCells; Compute finds the page of each cell and notes in FPageCells which
 * positions of FCells a page holds; DrawCustomPage draws from those lists. So Compute has to run
 * after cells change and before a page is drawn. MouseDown relies on the page and rectangle of a
 * cell to find the one under the pointer.
 */
#include "print/Quilword.h"

#include "QuilBase/Scopes.h"
#include "platform/vcl/gui/Canvas.h"
#include "utilities/core/Utilitiescomuni.h"

#include <algorithm>
#include <cmath>

namespace {

// Invariant 3: one flag for every cell document.
bool gDrawing = false;

// The placement LinkBodyCell gives: under the previous cell (with its left
// and right edges), beside a cell (at its height, on its page), under
// another, flowing inside the body.
constexpr unsigned kUnderWithEdges = 0x308;
// kUnderWithEdges without its 0x008 bit, for a cell whose distance from the previous one is given
// by a link of its own.
constexpr unsigned kEdges = 0x300;
constexpr unsigned kBeside = 0x2000C00;
constexpr int kBodyCellFlags = 0x40;

} // namespace

namespace Quilword {
void Register() {}
} // namespace Quilword

TQuilWord::TQuilWord(TComponent* owner) : TQuilPrinter(owner) {}

TQuilWord::~TQuilWord() {
    Destroying();
}

clsCell* TQuilWord::AddCell(const AnsiString& text, const int style, const TRect& rectDmm,
                            const CellOptions& o) {
    auto* cell =
        new clsCell(text, style, rectDmm, o.page, o.flags, o.spare, o.recordNumber, o.copy);
    if (!o.pictureFile.IsEmpty())
        cell->SetPicture(GetBackground(ToCls(o.pictureFile), &cell->PictureFailure), o.pictureMode,
                         o.pictureWidthDmm, o.pictureMarginDmm);
    // A cell that the list does not take is deleted here, so the caller gets null and has nothing
    // to free. Otherwise the cell belongs to FCells.
    if (FCells.Add(cell) < 0) {
        delete cell;
        return nullptr;
    }
    return cell;
}

clsCell* TQuilWord::LinkBodyCell(const AnsiString& text, clsCell* body, clsCell*& previous,
                                 const clsCell* beside, const clsCell* under, int style, int page,
                                 int gapDmm, int) {
    clsCell* cell =
        AddCell(text, style, TRect(0, 0, 10, 10), {.page = page, .flags = kBodyCellFlags});
    if (!cell) return nullptr;
    // A gap needs two links: the one below carries the distance, the one for the edges carries 0,
    // so that the gap does not shift left and right as well.
    if (gapDmm != 0) {
        cell->AddLink(previous, linkflags::kBelow, gapDmm);
        cell->AddLink(previous, kEdges, 0);
    } else {
        cell->AddLink(previous, kUnderWithEdges, 0);
    }
    // Links never change their target.
    cell->AddLink(const_cast<clsCell*>(beside), kBeside, 0);
    cell->AddLink(const_cast<clsCell*>(under), linkflags::kBelow, 0);
    cell->AddLink(body, linkflags::kFlow, 0);
    // The caller's variable moves on to the new cell, so repeated calls build a chain downwards.
    // When AddCell fails it keeps the last good cell.
    previous = cell;
    return cell;
}

// Links to the cell go before the cell itself, or they would point to freed memory. FPageCells
// holds positions in FCells, so after a removal with compact the pages need a new Compute.
bool TQuilWord::RemoveCell(clsCell* cell, bool compact) {
    const int at = cell ? FCells.IndexOf(cell) : -1;
    if (at < 0) return false;
    // Invariant 4.
    for (int i = 0; i < FCells.Count(); ++i) {
        clsCell* other = FCells.Get(i);
        if (!other || other == cell) continue;
        // Runs backwards because a deletion moves the later links down by one.
        for (int k = other->Links.Count() - 1; k >= 0; --k)
            if (const clsLinkCell* link = other->Links.Get(k); link && link->Target == cell)
                other->Links.Delete(k, true);
    }
    FCells.Delete(at, compact);
    return true;
}

void TQuilWord::DestroyCells() {
    FCells.Clear({.deleteItems = true});
}

void TQuilWord::Compute(TCanvas*) {
    FVerticalPages = 0;
    FHorizontalPages = 1;
    FPageCells.Clear({.deleteItems = true});
    const int origin[2] = {0, 0};
    for (int i = 0; i < FCells.Count(); ++i) {
        clsCell* cell = FCells.Get(i);
        if (!cell) continue;
        bool printed = false;
        // The page of the cell is read only after this call, which works it out without printing.
        cell->Draw(FCanvasPrinter.get(), 0, true, NoFrames(), &printed, origin);
        const int p = cell->EffectivePage;
        if (p < 0) continue; // invariant 2
        // Pages without cells get empty lists, so that the index into FPageCells is the page
        // number.
        while (FPageCells.Count() <= p)
            FPageCells.Add(new quilbase::clsCInts());
        FPageCells.Get(p)->AddValue(i, 1);
        if (cell->RecordNumber != 0) FPageRecords.SetValue(p, cell->RecordNumber, 0);
        FVerticalPages = std::max(FVerticalPages, p);
    }
    // Until here the field held the highest page index: cells on pages 0 to 2 give 3 pages, and a
    // document without cells has 1.
    FVerticalPages += 1;
}

bool TQuilWord::DrawCustomPage(TCanvas*, int page) {
    if (gDrawing || FComputing) return false;
    const quilbase::clsFlagScope guard(gDrawing);
    // What a cell raises goes on to DrawPage, which keeps why.
    quilbase::clsCInts listed;
    // The cells of page 0 are drawn on every page, before the page's own, which therefore lie on
    // top.
    if (const quilbase::clsCInts* common = FPageCells.Get(0)) listed = *common;
    if (page != 0)
        if (const quilbase::clsCInts* own = FPageCells.Get(page))
            for (int k = 0; k < own->Count(); ++k)
                if (listed.IndexOf(own->ValueAt(k)) < 0) listed.AddValue(own->ValueAt(k), 1);
    if (listed.Count() == 0 || !FCanvasPrinter) return true;
    TCanvas* canvas = FCanvasPrinter->GetCanvas();
    if (!canvas) return true;
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(clWhite);
    canvas->FillRect(FCanvasPrinter->ContentRect);
    const int copies = GetVarInt("copie", 0);
    const int dx = GetVarInt("copia_x", 0);
    const int dy = GetVarInt("copia_y", 0);
    // "copie" counts the copies beyond the first: with 2, and "copia_x" at 100, the cells are
    // drawn three times, moved by 0, 100 and 200.
    for (int i = 0; i <= copies; ++i) {
        const int offset[2] = {dx * i, dy * i};
        for (int k = 0; k < listed.Count(); ++k) {
            clsCell* cell = FCells.Get(listed.ValueAt(k));
            // A cell with Copy 0 appears in every copy; one with Copy 2 only in the second pass,
            // where i is 1.
            if (!cell || (cell->Copy != 0 && cell->Copy != i + 1)) continue;
            bool printed = false;
            cell->Draw(FCanvasPrinter.get(), page, false, NoFrames(), &printed, offset);
        }
    }
    return true;
}

void TQuilWord::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TQuilPrinter::MouseDown(button, shift, x, y);
    // What the cell handler raises goes on to the event loop, which shows it.
    const int px = static_cast<int>(std::trunc(x / PageZoomWidth()));
    // Cell rectangles are not zoomed, so the pointer is divided back: 300 at a zoom of 2 is 150.
    const int py = static_cast<int>(std::trunc(y / PageZoomHeight()));
    for (int i = 0; i < FCells.Count(); ++i) {
        clsCell* cell = FCells.Get(i);
        if (!cell || cell->EffectivePage != Page() || !cell->Clickable) continue;
        const TRect& r = cell->Rect;
        if (px < r.Left || px > r.Right || py < r.Top || py > r.Bottom) continue;
        // The cell changes and the page is redrawn before OnClickCell runs, so the handler sees
        // the new state.
        if (grayMode_) {
            cell->Grayed = !cell->Grayed;
            DrawPage(Canvas(), Page(), 0, 0);
        }
        if (OnClickCell) OnClickCell(this, cell);
        // Where cells overlap, the first match in the order of FCells takes the click.
        break;
    }
}
