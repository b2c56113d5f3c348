// Quilword: TQuilWord, the page engine whose pages are made of positioned
// cells (Clscell). Cells are added with a page number; page 0 holds the
// cells drawn on every page, where their print condition decides whether
// they print. The layout lays every cell out once, in the order added, and
// sorts them into per-page lists; a page draws the cells of page 0 and its
// own, as many times as the print variable "copie" asks (beyond the first),
// each copy shifted by "copia_x" and "copia_y" dmm.
//
// Invariants:
//   1. FCells keeps the order of addition; a cell removed without compaction
//      leaves a null slot, so the page lists of the last layout stay valid.
//   2. A cell whose EffectivePage is negative is laid out but listed on no
//      page: it is never drawn or clicked and adds no page.
//   3. One drawing guard for all cell documents of the process: a nested
//      DrawCustomPage answers false at once; so does one during the layout
//      a print runs. The guard is released whatever happens.
//   4. A cell being removed is first dropped as the target of other cells'
//      links, so no link points at a freed cell.
#pragma once

#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clspcollection.h"
#include "print/Clscell.h"
#include "print/Quilprinter.h"

#include <functional>

using TQuilClickCellEvent = std::function<void(TObject* sender, clsCell* cell)>;

class TQuilWord : public TQuilPrinter {
public:
    explicit TQuilWord(TComponent* owner);
    ~TQuilWord() override;

    // What a new cell takes beside its text, style and rectangle, with the
    // defaults of a plain cell of page 0 without flags or picture.
    struct CellOptions {
        int page = 0;
        ccWichPage flags = 0;
        int spare = 0;
        AnsiString pictureFile{};
        enPicturePos pictureMode = ppStretch;
        int pictureWidthDmm = 0;
        int recordNumber = 0;
        int copy = 0;
        int pictureMarginDmm = 0;
    };
    // A new cell at the end of the list, with the picture of pictureFile
    // (from the engine's background cache) when one is named.
    clsCell* AddCell(const AnsiString& text, const int style, const TRect& rectDmm,
                     const CellOptions& options);
    // A cell of flowing text: under previous (with its edges, gapDmm below
    // it), beside or under the given cells, flowing inside body and on to
    // the next page when body is full. previous becomes the new cell.
    clsCell* LinkBodyCell(const AnsiString& text, clsCell* body, clsCell*& previous,
                          const clsCell* beside, const clsCell* under, int style, int page,
                          int gapDmm, int spare);
    // False when the cell is not held; compact moves the later cells up.
    bool RemoveCell(clsCell* cell, bool compact);
    void DestroyCells();

    void Compute(TCanvas* canvas) override;
    bool DrawCustomPage(TCanvas* canvas, int page) override;

    bool GrayMode() const { return grayMode_; }
    void SetGrayMode(bool value) { grayMode_ = value; }
    TQuilClickCellEvent OnClickCell;

    int CellCount() const { return FCells.Count(); }
    clsCell* Cell(int index) const { return FCells.Get(index); }
    // The cell indexes the last layout listed for page; null for none.
    const quilbase::clsCInts* PageCells(int page) const { return FPageCells.Get(page); }

protected:
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

    quilbase::clsPCollection<clsCell> FCells{1};
    quilbase::clsPCollection<quilbase::clsCInts> FPageCells{1};

private:
    bool grayMode_ = false;
};

namespace Quilword {
// The unit's palette registration: there is no palette here.
void Register();
} // namespace Quilword
