#include "print/Quilgrid.h"

#include "QuilBase/Clsxml.h"
#include "QuilBase/Numbertext.h"
#include "QuilBase/Scopes.h"
#include "platform/vcl/core/Modal.h"
#include "platform/vcl/core/Sysutils.h"
#include "platform/vcl/gui/Canvas.h"
#include "platform/vcl/gui/Clipbrd.h"
#include "platform/vcl/gui/Grids.h"
#include "utilities/core/Utilitiescomuni.h"
#include "utilities/gui/Utilitiesgrafiche.h"
#include "win/Winkernel.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using quilbase::clsCInts;
using quilbase::clsPCollection;
using quilbase::clsString;
using quilbase::clsXML;
using quilbase::Decimal;

namespace {

// One page drawing at a time for every grid of the process (invariant 3).
bool drawingGuard = false;

constexpr TColor kGuideColour = 255;

// The resolution rows are measured at for the page breaks (invariant 8): the
// PDF's. At 96 dpi fonts round to other pixel sizes (7 pt is 9 px, 6.75 pt),
// and a preview measured there broke its pages at other rows than the print.
constexpr int kLayoutDpi = 600;

// Keeps only the digits 1 to 9: what is left shows a value that is not zero.
bool ShowsNonZero(const clsString& text) {
    for (int i = 0; i < text.Length(); ++i)
        if (text[i] >= '1' && text[i] <= '9') return true;
    return false;
}

} // namespace

TQuilGrid::TQuilGrid(TComponent* owner) : TQuilPrinter(owner) {}

TQuilGrid::~TQuilGrid() {
    FSelectedCell = nullptr;
    FCheckedCursor = nullptr;
}

// --- Structure ---------------------------------------------------------------------------

GTableColumn* TQuilGrid::Column(int i) {
    if (i < 0) return nullptr;
    while (FColumns.Count() <= i) {
        auto* column = new GTableColumn(this);
        column->Index = FColumns.Count();
        if (FColumns.Add(column) < 0) {
            delete column;
            return nullptr;
        }
        SetDirty(1);
    }
    return FColumns.Get(i);
}

GTableRow* TQuilGrid::Row(int i) {
    if (i == HeaderRowIndex) return &FHeader;
    if (i < 0) return nullptr;
    while (FRows.Count() <= i) {
        auto* row = new GTableRow(this);
        row->Index = FRows.Count();
        if (FRows.Add(row) < 0) {
            delete row;
            return nullptr;
        }
        SetDirty(1);
    }
    return FRows.Get(i);
}

int TQuilGrid::GetColumnWidthDmm(int i) {
    GTableColumn* column = Column(i);
    return column ? column->GetWidthDmm() : 0;
}

int TQuilGrid::GetColumnWidth(int i) {
    GTableColumn* column = Column(i);
    return column ? column->GetWidthPixels() : 0;
}

int TQuilGrid::GetGridWidthDmm() const {
    int sum = 0;
    for (int i = 0; i < FColumns.Count(); ++i)
        sum += std::max(FColumns.Get(i)->WidthDmm, 0);
    return sum;
}

void TQuilGrid::SetColumnWidthDmm(int column, int width) {
    if (GTableColumn* c = Column(column)) c->SetWidthDmm(std::max(width, 0));
}

void TQuilGrid::SetColumnsWidthDmm(int count, int width) {
    for (int i = 0; i < count; ++i)
        SetColumnWidthDmm(i, width);
}

void TQuilGrid::SetColumnsWidthDmm(int count, const int* widths) {
    if (widths) {
        for (int i = 0; i < count; ++i)
            SetColumnWidthDmm(i, widths[i]);
        return;
    }
    const int n = std::max(count < 1 ? GetColumns() : count, 1);
    for (int i = 0; i < n; ++i)
        SetColumnWidthDmm(i, PixelToDmmX(FGridWidth) / n);
}

void TQuilGrid::SetColumnStyle(int column, int style) {
    if (GTableColumn* c = Column(column)) c->SetStyle(style);
}

void TQuilGrid::SetColumnsStyle(int count, int style) {
    for (int i = 0; i < count; ++i)
        SetColumnStyle(i, style);
}

GTableCell* TQuilGrid::SetCellText(int row, int column, const clsString& text) {
    GTableRow* r = Row(row);
    GTableCell* cell = r && column >= 0 ? r->Cell(column) : nullptr;
    if (cell) cell->SetText(text);
    return cell;
}

GTableCell* TQuilGrid::SetCell(int row, int column, const clsString& text, int style) {
    GTableCell* cell = SetCellText(row, column, text);
    if (cell) cell->SetStyle(style);
    return cell;
}

int TQuilGrid::SetRowText(int row, const clsString& text, const char separator) {
    if (!Row(row)) return 0;
    quilbase::clsCStrings pieces;
    pieces.SetText(text, separator, false, 0);
    for (int k = 0; k < pieces.Count(); ++k)
        SetCellText(row, k, pieces.ValueAt(k));
    return pieces.Count();
}

int TQuilGrid::AddRow(const clsString& text, char separator) {
    return SetRowText(GetRows(), text, separator);
}

void TQuilGrid::DestroyRows() {
    // The clicked and found cells go with their rows.
    FSelectedCell = nullptr;
    FCheckedCursor = nullptr;
    FRows.Clear({.deleteItems = true});
    FColumns.Clear({.deleteItems = true});
    FFreeCells.Clear({.deleteItems = true});
    FRotatedPages.Clear({.deleteItems = true});
    SetDirty(1);
}

void TQuilGrid::RemoveRow(int i) {
    GTableRow* row = FRows.Get(i);
    if (!row) return;
    for (int c = 0; c < row->CellCount(); ++c)
        ForgetCell(row->Cells.Get(c));
    FRows.Delete(i, true);
    // The rows below move up: their positions and their cells' follow.
    for (int r = i; r < FRows.Count(); ++r) {
        GTableRow* moved = FRows.Get(r);
        moved->Index = r;
        for (int c = 0; c < moved->CellCount(); ++c)
            moved->Cells.Get(c)->RowIndex = r;
    }
    selRowIndex_ = FRows.Count() - 1;
    SetDirty(1);
}

void TQuilGrid::RemoveFromRow(GTableRow* row) {
    while (GetRows() > 0) {
        const bool last = FRows.Last() == row;
        RemoveLastRow();
        if (last) return;
    }
}

bool TQuilGrid::MoveColumn(int from, int to) {
    if (FColumns.Move(from, to)) {
        for (int i = 0; i < FColumns.Count(); ++i)
            FColumns.Get(i)->Index = i;
        for (int r = 0; r < FRows.Count(); ++r)
            FRows.Get(r)->MoveCell(from, to);
        SetDirty(1);
    }
    return true;
}

void TQuilGrid::SetTitleRows(int value) {
    if (value == titleRows_) return;
    titleRows_ = value;
    SetDirty(1);
}

void TQuilGrid::SetTitleColumns(int value) {
    if (value == titleColumns_) return;
    titleColumns_ = value;
    SetDirty(1);
}

// --- Building row by row ---------------------------------------------------------------

GTableCell* TQuilGrid::SelectFirstCell() {
    selColIndex_ = selRowIndex_ = 0;
    GTableRow* row = Row(0);
    return row ? row->Cell(0) : nullptr;
}

GTableCell* TQuilGrid::AddCell(const clsString& text, int style, int widthDmm) {
    const int c = selColIndex_;
    selColIndex_ = c + 1;
    GTableCell* cell = SetCell(selRowIndex_, c, text, style);
    if (widthDmm >= 0) SetColumnWidthDmm(c, widthDmm);
    return cell;
}

GTableCell* TQuilGrid::AddCells(int count, int style, const clsString& text, int widthDmm) {
    if (count == -1) count = GetColumns() - selColIndex_;
    GTableCell* last = nullptr;
    for (int i = 0; i < count; ++i)
        last = AddCell(text, style, widthDmm);
    return last;
}

GTableRow* TQuilGrid::SelectNextRow(NextRowOptions options) {
    selRowIndex_ += 1;
    if (options.resetColumn) selColIndex_ = 0;
    GTableRow* row = Row(selRowIndex_);
    if (row) {
        row->PageBreak = options.pageBreak;
        row->SpaceBeforeDmm = options.spaceBeforeDmm;
    }
    return row;
}

GTableCell* TQuilGrid::SelectCell(int column) {
    selColIndex_ = column;
    GTableRow* row = Row(selRowIndex_);
    return row ? row->Cell(column) : nullptr;
}

GTableCell* TQuilGrid::SelectNextCell() {
    return SelectCell(selColIndex_ + 1);
}

// --- Header, footer, memo, free cells ----------------------------------------------------

void TQuilGrid::SetHeader(const clsString& text, int style, const clsString& widths,
                          int pictureColumn, AnsiString pictureFile, enPicturePos mode,
                          int pictureWidthDmm, int pictureMarginDmm) {
    if (style >= 0) FHeader.SetStyle(style);
    FHeader.SetPicture(GetBackground(ToCls(pictureFile), &FHeader.PictureFailure), pictureColumn,
                       mode, pictureMarginDmm, pictureWidthDmm);
    FHeader.SetText(text.ReplaceChar('|', '\t'));
    FHeaderWidths = widths;
    if (const TQuilStyle* s = style >= 0 ? GetStyleP(style) : nullptr)
        FHeader.SetCellStyles(s->Name);
}

void TQuilGrid::SetFooter(const clsString& text, int style, AnsiString pictureFile,
                          enPicturePos mode, int pictureWidthDmm, int pictureMarginDmm) {
    FFooter.SetText(text);
    if (style >= 0) FFooter.SetStyle(style);
    FFooter.SetPicture(GetBackground(ToCls(pictureFile), &FFooter.PictureFailure), 0, mode,
                       pictureMarginDmm, pictureWidthDmm);
}

void TQuilGrid::SetMemo(const clsString& text, int style) {
    FMemo.SetText(text);
    if (style >= 0) FMemo.SetStyle(style);
}

GTableCell* TQuilGrid::AddFreeCell(const clsString& text, int page, int freeCellPage, TRect rectDmm,
                                   int style, int sourceId, int recordNumber,
                                   const clsString& pictureFile) {
    // The last int has no list after it (list page + 1).
    if (page < -1 || page == INT_MAX) return nullptr;
    auto cell = std::make_unique<GTableCell>(this);
    cell->XDmm = rectDmm.Left;
    cell->YDmm = rectDmm.Top;
    cell->WidthDmm = rectDmm.Width();
    cell->HeightDmm = rectDmm.Height();
    cell->Page = page;
    cell->FreeCellPage = freeCellPage;
    cell->SourceId = sourceId;
    cell->RecordNumber = recordNumber;
    cell->Text = text;
    cell->StyleIndex = style;
    cell->SetPicture(GetBackground(pictureFile, &cell->PictureFailure), 0, ppStretch, 0, 0);
    while (FFreeCells.Count() <= page + 1) {
        auto list = std::make_unique<clsPCollection<GTableCell>>(1);
        if (FFreeCells.Add(list.get()) < 0) return nullptr;
        list.release();
    }
    if (FFreeCells.Get(page + 1)->Add(cell.get()) < 0) return nullptr;
    if (page >= FVerticalPages) FVerticalPages = page + 1;
    SetDirty(1);
    return cell.release();
}

clsString TQuilGrid::PictureFailure() const {
    for (const GTableElement* e : {static_cast<const GTableElement*>(&FHeader),
                                   static_cast<const GTableElement*>(&FFooter)})
        if (!e->PictureFailure.IsEmpty()) return e->PictureFailure;
    for (int list = 0; list < FFreeCells.Count(); ++list)
        if (const auto* cells = FFreeCells.Get(list))
            for (int i = 0; i < cells->Count(); ++i)
                if (const GTableCell* cell = cells->Get(i); cell && !cell->PictureFailure.IsEmpty())
                    return cell->PictureFailure;
    return clsString();
}

clsString CellTextName(const clsString& text) {
    std::string line = text.ToStd();
    line = line.substr(0, line.find_first_of("\r\n"));
    constexpr std::size_t kLongest = 40;
    if (line.size() > kLongest) line = line.substr(0, kLongest) + "...";
    if (line.find_first_not_of(' ') == std::string::npos) return clsString();
    return "\xAB" + clsString(line.c_str()) + "\xBB";
}

namespace {

// A free cell as a person finds it on its page: by its text's first line,
// or, without one, by where it starts.
clsString CellName(const GTableCell& cell) {
    if (const clsString name = CellTextName(cell.Text); !name.IsEmpty()) return name;
    const auto count = [](int v) { return quilbase::KindText(quilbase::NumberKind::kCount, v); };
    return "senza testo (X " + count(cell.XDmm) + ", Y " + count(cell.YDmm) + ")";
}

} // namespace

template <class Visit>
void TQuilGrid::EachDrawnCell(Visit visit) {
    for (int r = 0; r < FRows.Count(); ++r)
        if (GTableRow* row = FRows.Get(r))
            for (int c = 0; c < row->CellCount(); ++c)
                if (GTableCell* cell = row->Cells.Get(c)) visit(*cell, false);
    for (int list = 1; list < FFreeCells.Count(); ++list)
        if (const auto* cells = FFreeCells.Get(list))
            for (int i = 0; i < cells->Count(); ++i)
                if (GTableCell* cell = cells->Get(i)) visit(*cell, true);
}

std::vector<TQuilGrid::TLeftOut> TQuilGrid::LeftOut() {
    std::vector<TLeftOut> out;
    const auto add = [&out](TLeftOut::Kind kind, const clsString& why) {
        for (TLeftOut& known : out)
            if (known.kind == kind) {
                ++known.others;
                return;
            }
        out.push_back({kind, why, 0});
    };
    // The sheet as it lies, from the corner of the margins free cells are
    // placed from.
    const std::int64_t left = PageLeftMargin(), top = PageTopMargin();
    const std::int64_t width = RealPageWidth(), height = RealPageHeight();
    // The table's cells first: a style of its own, its headings' too, may
    // draw bars; an empty cell draws none to leave out.
    EachDrawnCell([&](GTableCell& cell, bool free) {
        if (!free && cell.Text.IsEmpty()) return;
        if (const clsString fault = cell.BarCodeFault(Canvas()); !fault.IsEmpty())
            add(TLeftOut::kBarCode, fault);
        // A cell of no size (a record's mark) has nothing to cut; the table's
        // cells are laid out on the page.
        if (!free || cell.WidthDmm <= 0 || cell.HeightDmm <= 0) return;
        const std::int64_t x = left + cell.XDmm, y = top + cell.YDmm;
        const char* edge = x < 0                          ? "sinistro"
                           : x + cell.WidthDmm > width    ? "destro"
                           : y < 0                        ? "superiore"
                           : y + cell.HeightDmm > height  ? "inferiore"
                                                          : nullptr;
        if (!edge) return;
        add(TLeftOut::kCut, "a pagina " + Decimal(cell.Page + 1) + ", la cella " + CellName(cell) +
                                " esce dal bordo " + edge + " del foglio");
    });
    return out;
}

clsString TQuilGrid::BarCodeCapitals() {
    clsString first;
    EachDrawnCell([&first](GTableCell& cell, bool) {
        if (first.IsEmpty()) first = cell.BarCodeCapitals();
    });
    return first;
}

void TQuilGrid::ForgetCell(const GTableCell* cell) {
    if (cell == FSelectedCell) FSelectedCell = nullptr;
    if (cell == FCheckedCursor) FCheckedCursor = nullptr;
}

int TQuilGrid::GetFreeCellPage() {
    const clsPCollection<GTableCell>* list = FFreeCells.Get(Page() + 1);
    if (!list) return 0;
    for (int i = 0; i < list->Count(); ++i)
        if (const GTableCell* cell = list->Get(i); cell && cell->FreeCellPage > 0)
            return cell->FreeCellPage;
    return 0;
}

// --- Layout ------------------------------------------------------------------------------

int TQuilGrid::CalcolaHeights(TCanvas* canvas) {
    FHeaderHeight = FFooterHeight = FMemoHeight = 0;
    FGridTop = ZoomDmmToPixelY(gridTopDmm_, 0);
    FHeaderHeight = FHeader.ComputeHeight(canvas);
    if (FFooter.Text.Length() > 0) FFooterHeight = FFooter.ComputeHeight(canvas);
    if (FMemo.Text.Length() > 0) FMemoHeight = FMemo.ComputeHeight(canvas);
    FRowsAreaHeight = FCanvasHeight - FHeaderHeight - FGridTop - FFooterHeight - FMemoHeight;
    return FFooterHeight;
}

void TQuilGrid::Compute(TCanvas* canvas) {
    std::unique_ptr<clsPushCanvas> saved;
    if (canvas) saved = std::make_unique<clsPushCanvas>(canvas);
    if (hideZeroFrom_ >= 0 && hideZeroFrom_ <= hideZeroTo_)
        HideZeroColumns(hideZeroFrom_, hideZeroTo_);
    TQuilPrinter::Compute(canvas);

    FGridWidth = FCanvasWidth;
    FHeader.SetWidthPixels(FGridWidth);
    FFooter.SetWidthPixels(FGridWidth);
    FMemo.SetWidthPixels(FGridWidth);
    FHeader.SetCellWidths(FHeaderWidths);
    CalcolaHeights(canvas);

    // Vertical pages: rows by their heights in dmm, measured at the layout
    // resolution whatever the canvas (invariant 8); rows keep their Top in
    // pixels of the canvas.
    const double zoom = PageZoomHeight();
    auto logical = [zoom](int dmm) { return static_cast<int>(std::trunc(dmm / zoom)); };
    std::vector<int> heights;
    int headerDmm = 0, footerDmm = 0, memoDmm = 0, remarkDmm = 0;
    {
        TCanvas measure;
        measure.SetDevice(nullptr, kLayoutDpi);
        const int dpiX = FDpiX, dpiY = FDpiY;
        FDpiX = FDpiY = kLayoutDpi;
        try {
            TCanvas* on = canvas ? &measure : nullptr; // no canvas, no heights
            headerDmm = PixelToDmmY(FHeader.ComputeHeight(on));
            if (FFooter.Text.Length() > 0) footerDmm = PixelToDmmY(FFooter.ComputeHeight(on));
            if (FMemo.Text.Length() > 0) memoDmm = PixelToDmmY(FMemo.ComputeHeight(on));
            if (on && !Remark().IsEmpty()) {
                measure.SetFont(RemarkFont());
                remarkDmm = PixelToDmmY(measure.TextHeight("M"));
            }
            heights.reserve(static_cast<std::size_t>(FRows.Count()));
            for (int j = 0; j < FRows.Count(); ++j) {
                GTableRow* row = FRows.Get(j);
                row->ComputeHeight(on);
                heights.push_back(std::max(row->GetHeightDmm(), 0));
            }
        } catch (...) {
            FDpiX = dpiX;
            FDpiY = dpiY;
            throw;
        }
        FDpiX = dpiX;
        FDpiY = dpiY;
    }
    const int gridTop = logical(gridTopDmm_);
    // The sheet's room; a printer that cannot print all of it (its printable
    // area more than a millimetre smaller) gives its own.
    int content = logical(RealPageHeight()) - logical(PageTopMargin()) -
                  logical(PageBottomMargin()) - remarkDmm;
    if (const int printable = PixelToDmmY(FCanvasHeight); printable + 10 < content)
        content = printable;
    int area = content - headerDmm - gridTop - footerDmm - memoDmm;
    // The page breaks follow the dmm; the positions add up the canvas's
    // pixels, so each row starts where the one above it ends.
    const int top = FMarginPixels.Top;
    FVerticalPages = 1;
    int y = top + FHeaderHeight + FGridTop;
    int room = area;
    int titles = 0, titlesDmm = 0;
    int onPage = 0;
    for (int j = 0; j < FRows.Count(); ++j) {
        GTableRow* row = FRows.Get(j);
        int hd = heights[static_cast<std::size_t>(j)];
        if (fixedRows_ != 0) {
            hd = area / fixedRows_;
            row->SetHeightDmm(hd, false);
        }
        const int h = row->GetHeightPixels();
        if (hd > room || (row->PageBreak && onPage >= 1)) {
            if (FirstPageOnlyHeader() && FVerticalPages == 1) {
                area += headerDmm;
                FHeaderHeight = 0;
            }
            y = top + FHeaderHeight + titles;
            if (gridTop != 0) {
                if (gridTopFirstPage_) {
                    if (FVerticalPages == 1) area += gridTop;
                } else {
                    y += FGridTop;
                }
            }
            room = area - titlesDmm;
            onPage = 0;
            FVerticalPages += 1;
        }
        if (j < titleRows_) {
            titles += h;
            titlesDmm += hd;
        }
        row->VerticalPage = FVerticalPages - 1;
        const int s = ZoomDmmToPixelY(row->SpaceBeforeDmm, 0);
        y += s;
        row->Top = y;
        y += h;
        room -= logical(row->SpaceBeforeDmm) + hd;
        onPage += 1;
    }

    // Horizontal pages: columns by their dmm widths; an exact fit breaks.
    const int left = FMarginPixels.Left;
    FHorizontalPages = 1;
    int x = left;
    int titlePx = 0;
    int titleDmm = 0;
    const int width = PageRoomDmm();
    int roomDmm = width;
    // A title row's cell spanning columns keeps them on one page: the page
    // breaks before the first of them when they do not fit together.
    auto titleSpanEnd = [&](int i) {
        int end = i;
        for (int r = 0; r < std::min(titleRows_, FRows.Count()); ++r) {
            const GTableRow* row = FRows.Get(r);
            const GTableCell* cell = i < row->CellCount() ? row->Cells.Get(i) : nullptr;
            if (cell && cell->Span != 0)
                end =
                    std::max(end, cell->Span < 0 ? FColumns.Count() - 1
                                                 : std::min(i + cell->Span, FColumns.Count() - 1));
        }
        return end;
    };
    int spanEnd = -1;
    for (int i = 0; i < FColumns.Count(); ++i) {
        GTableColumn* column = FColumns.Get(i);
        int wpx = column->GetWidthPixels();
        int wdmm = std::max(column->GetWidthDmm(), 0); // unset: no width
        if (fixedColumns_ != 0) {
            wpx = FCanvasWidth / fixedColumns_;
            column->SetWidthPixels(wpx);
            wdmm = PixelToDmmX(wpx, 0);
        }
        int needDmm = wdmm;
        if (i > spanEnd && i >= titleColumns_ && fixedColumns_ == 0) {
            spanEnd = titleSpanEnd(i);
            for (int k = i + 1; k <= spanEnd; ++k)
                needDmm += std::max(FColumns.Get(k)->GetWidthDmm(), 0);
        }
        if (needDmm >= roomDmm) {
            x = left + titlePx;
            roomDmm = width - titleDmm;
            FHorizontalPages += 1;
        }
        column->HorizontalPage = FHorizontalPages - 1;
        column->X = x;
        x += wpx;
        roomDmm -= wdmm;
        if (i < titleColumns_) {
            titlePx += wpx;
            titleDmm += wdmm;
        }
    }

    pageShifts_.assign(FHorizontalPages, 0);
    if (CenterStyle() > 0 && width > 0 && canvas) {
        for (int hp = 0; hp < FHorizontalPages; ++hp) {
            // A page's width counts the title columns it repeats.
            int sum = hp == 0 ? 0 : titlePx;
            for (int i = 0; i < FColumns.Count(); ++i)
                if (FColumns.Get(i)->HorizontalPage == hp) sum += FColumns.Get(i)->GetWidthPixels();
            const int free = DmmToPixels(canvas, width) - sum;
            const int shift = CenterStyle() == 1 ? free / 2 : CenterStyle() == 2 ? free : 0;
            pageShifts_[hp] = shift;
            for (int i = 0; i < FColumns.Count(); ++i)
                if (FColumns.Get(i)->HorizontalPage == hp) FColumns.Get(i)->X += shift;
        }
    }

    for (int k = 0; k < FFreeCells.Count(); ++k) {
        const clsPCollection<GTableCell>* list = FFreeCells.Get(k);
        for (int i = 0; list && i < list->Count(); ++i) {
            GTableCell* cell = list->Get(i);
            cell->OffsetX = FMarginPixels.Left;
            cell->OffsetY = FMarginPixels.Top;
            if (cell->Page >= FVerticalPages) FVerticalPages = cell->Page + 1;
            if (cell->RecordNumber != 0 && cell->Page >= 0)
                FPageRecords.SetValue(cell->Page, cell->RecordNumber, 0);
        }
    }
    SetDirty(0);
}

void TQuilGrid::SetMaxColumnsWidth(TCanvas* canvas) {
    clsCInts widths;
    for (int r = 1; r < FRows.Count(); ++r)
        FRows.Get(r)->MaxNaturalWidths(canvas, widths);
    for (int i = 0; i < widths.Count(); ++i)
        if (GTableColumn* column = Column(i)) column->SetWidthDmm(PixelToDmmX(widths.ValueAt(i)));
}

namespace {

// Widths of texts at the styles' own point sizes, on a canvas of its own at
// a fine resolution: a device's whole-pixel font sizes round the points, so
// a width measured on a screen can be short on paper.
constexpr int kMeasurePpi = 720;
// Room past the measured text for a device's rounding of glyph widths.
constexpr int kMeasureSlackDmm = 10;

class CellMeasure {
public:
    explicit CellMeasure(const TQuilGrid& grid) : padding_(grid.CellPaddingXDmm) {
        canvas_.Font()->SetPixelsPerInch(kMeasurePpi);
    }

    // The text in the current style's font, dmm rounded up.
    int Dmm(std::string_view text) {
        const int pixels = canvas_.TextWidth(AnsiString(text));
        return (pixels * 254 + kMeasurePpi - 1) / kMeasurePpi;
    }

    // The characters of rest that the drawing puts on a line of dmm: up to
    // the last blank that fits, or the part of a longer word that fits.
    int Line(std::string_view rest, int dmm, bool syllables) {
        const int len = FittingLength(&canvas_, rest, dmm * kMeasurePpi / 254);
        return len < static_cast<int>(rest.size()) ? LineBreak(rest, len, syllables) : len;
    }

    // What a cell of the style draws beside its text: paddings, frame
    // margins and the half M some styles keep free at the right.
    int Margins(TQuilStyle* style) {
        Use(style);
        int margins = 2 * padding_ + kMeasureSlackDmm;
        if (style) {
            margins += 2 * style->DoubleBorderSizeDmm;
            if (style->Frame & kTsKeepHalfM) margins += Dmm("M") / 2;
        }
        return margins;
    }

    // The widest line of text, or with words its widest word.
    int Widest(const clsString& text, bool words) {
        const std::string_view all = text.View();
        int widest = 0;
        std::size_t start = 0;
        for (std::size_t i = 0; i <= all.size(); ++i) {
            const bool end = i == all.size() || all[i] == kLineBreakMark || all[i] == '\n' ||
                             (words && all[i] == ' ');
            if (!end) continue;
            if (i > start) widest = std::max(widest, Dmm(all.substr(start, i - start)));
            start = i + 1;
        }
        return widest;
    }

    void Use(TQuilStyle* style) {
        if (style == style_ && used_) return;
        style_ = style;
        used_ = true;
        canvas_.SetFont(style && style->Font() ? style->Font() : &plain_);
    }

private:
    int padding_;
    TCanvas canvas_;
    TFont plain_;
    TQuilStyle* style_ = nullptr;
    bool used_ = false;
};

} // namespace

void TQuilGrid::WidenColumns(int firstRow, int lastRow, int firstColumn, int lastColumn, bool words,
                             int limitDmm) {
    CellMeasure measure(*this);
    const int columns = std::min(lastColumn + 1, FColumns.Count());
    const int rows = std::min(lastRow + 1, FRows.Count());
    for (int c = std::max(firstColumn, 0); c < columns; ++c)
        for (int r = std::max(firstRow, 0); r < rows; ++r) {
            GTableRow* row = FRows.Get(r);
            GTableCell* cell = c < row->CellCount() ? row->Cells.Get(c) : nullptr;
            if (!cell || cell->Text.IsEmpty() || GetColumnWidthDmm(c) <= 0) continue;
            TQuilStyle* style = cell->GetStyleP();
            const int margins = measure.Margins(style);
            const int end = cell->Span < 0 ? FColumns.Count() - 1
                                           : std::min(c + cell->Span, FColumns.Count() - 1);
            int have = 0;
            int widened = c;
            for (int k = c; k <= end; ++k) {
                const int w = GetColumnWidthDmm(k);
                have += std::max(w, 0);
                if (w > 0) widened = k;
            }
            const int need =
                std::min(margins + measure.Widest(cell->Text, words), std::max(have, limitDmm));
            if (need > have) SetColumnWidthDmm(widened, GetColumnWidthDmm(widened) + need - have);
        }
}

int TQuilGrid::BreakLines(int firstRow, int lastRow, int firstColumn, int lastColumn) {
    CellMeasure measure(*this);
    int changed = 0;
    const int rows = std::min(lastRow + 1, FRows.Count());
    for (int r = std::max(firstRow, 0); r < rows; ++r) {
        GTableRow* row = FRows.Get(r);
        const int columns = std::min(lastColumn + 1, row->CellCount());
        for (int c = std::max(firstColumn, 0); c < columns; ++c) {
            GTableCell* cell = row->Cells.Get(c);
            if (!cell || cell->Text.IsEmpty()) continue;
            TQuilStyle* style = cell->GetStyleP();
            const int room = cell->GetSpanWidthDmm() - measure.Margins(style);
            if (room <= 0) continue;
            const bool syllables = !(style && (style->Frame & kTsNoSyllables));
            const std::string_view all = cell->Text.View();
            std::string text;
            std::size_t start = 0;
            // Paragraph by paragraph: a line takes what fits, the blanks
            // where it breaks go, and the rest goes on in the next line.
            for (std::size_t i = 0; i <= all.size(); ++i) {
                if (i < all.size() && all[i] != kLineBreakMark && all[i] != '\n') continue;
                std::string_view rest = all.substr(start, i - start);
                while (!rest.empty()) {
                    const int len = measure.Line(rest, room, syllables);
                    text += rest.substr(0, static_cast<std::size_t>(len));
                    rest.remove_prefix(static_cast<std::size_t>(len));
                    if (rest.empty()) break;
                    while (!rest.empty() && rest.front() == ' ')
                        rest.remove_prefix(1);
                    if (!rest.empty()) text += kLineBreakMark;
                }
                if (i < all.size()) text += all[i];
                start = i + 1;
            }
            if (text == all) continue;
            // A copy takes the words as written, not split where the
            // lines break (inside a word too).
            cell->Unbroken = cell->UnbrokenText();
            cell->SetText(clsString(std::string_view(text)));
            ++changed;
        }
    }
    return changed;
}

int TQuilGrid::PageRoomDmm() const {
    return static_cast<int>(
        std::trunc(GetPageWidthDmm() / PageZoomWidth() - PageLeftMargin() - PageRightMargin()));
}

// --- Page drawing ----------------------------------------------------------------------

// "#N#" is the page label, "#PAGE#" the page number, "#MAXPAGE#" the last.
void TQuilGrid::PageTexts(clsString& text, int page) const {
    const int h = std::max(FHorizontalPages, 1);
    clsString label = Decimal(FFirstPageNumber + page / h);
    label += static_cast<char>('a' + page % h);
    text.Replace("#N#", label);
    text.Replace("#PAGE#", Decimal(FFirstPageNumber + page));
    text.Replace("#MAXPAGE#", Decimal(FFirstPageNumber + TotalPages() - 1));
}

bool TQuilGrid::DrawCustomPage(TCanvas* canvas, int page) {
    if (drawingGuard || FComputing || !canvas) return false;
    if (page < 0 || page >= TotalPages()) return false;
    const quilbase::clsFlagScope guard(drawingGuard);
    const clsString headerText = FHeader.GetText();
    const clsString footerText = FFooter.Text;
    // The texts with page numbers never stay in the header and the footer.
    const auto restore = [&] {
        quilbase::Quietly([&] {
            if (FHeader.CellCount() > 0) FHeader.SetText(headerText);
            FFooter.Text = footerText;
        });
    };
    // What the content raises goes on to DrawPage, which keeps why.
    bool drawn = false;
    try {
        drawn = DrawPageContent(canvas, page);
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return drawn;
}

void TQuilGrid::DrawAutoGuides() {
    // Drawn on the own canvas, where the placement is done.
    TCanvas* own = Canvas();
    const TRect r(DmmToPixels(own, FAutoRect.Left), DmmToPixels(own, FAutoRect.Top),
                  DmmToPixels(own, FAutoRect.Right), DmmToPixels(own, FAutoRect.Bottom));
    DrawFrame(own, r, kGuideColour, 2);
    own->Brush()->SetColor(kGuideColour);
    switch (autoAlignMode_) {
    case gaLeft:
        DrawLine(own, r.Left, 0, r.Left, FCanvasHeight);
        break;
    case gaRight:
    case gaBeside:
        DrawLine(own, r.Right, 0, r.Right, FCanvasHeight);
        break;
    case gaTop:
        DrawLine(own, 0, r.Top, FCanvasWidth, r.Top);
        break;
    case gaBottom:
    case gaAppend:
        DrawLine(own, 0, r.Bottom, FCanvasWidth, r.Bottom);
        break;
    default:
        break;
    }
    own->Brush()->SetColor(clBlack);
}

bool TQuilGrid::DrawPageContent(TCanvas* canvas, int page) {
    const int hpages = std::max(FHorizontalPages, 1);
    const int vp = page / hpages;
    const int hp = page % hpages;
    const int left = FMarginPixels.Left;
    CalcolaHeights(canvas);
    if (autoAlignMode_ != gaNone || autoDimMode_ != adNone) DrawAutoGuides();

    int y = FMarginPixels.Top;
    // Later vertical pages: a header only on the first, as the layout kept it.
    if (FirstPageOnlyHeader() && vp != 0) {
        FRowsAreaHeight += FHeaderHeight;
    } else if (FHeader.CellCount() > 0) {
        // A header without cells has nothing to number (and gets none).
        clsString text = FHeader.GetText();
        PageTexts(text, page);
        FHeader.SetText(text);
        if (text.Length() > 0) {
            FHeader.DrawAt(canvas, left, y, page);
            y += FHeaderHeight;
        }
    }
    y += FGridTop;

    std::vector<int> visible;
    for (int c = 0; c < FColumns.Count(); ++c)
        if (c < titleColumns_ || FColumns.Get(c)->HorizontalPage == hp) visible.push_back(c);
    // Title columns laid out on another page move with this page's centring.
    auto columnX = [&](int c) {
        const GTableColumn* column = FColumns.Get(c);
        const int from = column->HorizontalPage;
        if (from == hp || from < 0 || hp >= static_cast<int>(pageShifts_.size()) ||
            from >= static_cast<int>(pageShifts_.size()))
            return column->X;
        return column->X - pageShifts_[from] + pageShifts_[hp];
    };

    for (int j = 0; j < FRows.Count(); ++j) {
        GTableRow* row = FRows.Get(j);
        if (j >= titleRows_ && row->VerticalPage < vp) continue;
        if (row->VerticalPage > vp) break;
        int top = row->Top;
        if (row->VerticalPage < vp) {
            if (FirstPageOnlyHeader()) top -= FHeaderHeight;
            if (gridTopFirstPage_) top -= FGridTop;
        }
        int skip = 0;
        for (const int c : visible) {
            if (skip > 0) {
                --skip;
                continue;
            }
            GTableCell* cell = row->Cell(c);
            if (!cell) continue;
            cell->DrawAt(canvas, columnX(c), top, page);
            skip = cell->Span;
        }
    }

    for (const int k : {0, page + 1}) {
        const clsPCollection<GTableCell>* list = FFreeCells.Get(k);
        for (int i = 0; list && i < list->Count(); ++i) {
            GTableCell* cell = list->Get(i);
            if (cell->Page != page) continue;
            cell->OffsetX = FMarginPixels.Left;
            cell->OffsetY = FMarginPixels.Top;
            cell->Draw(canvas, page);
        }
    }

    y += FRowsAreaHeight;
    if (FMemoHeight != 0) {
        FMemo.DrawAt(canvas, left, y, page);
        y += FMemoHeight;
    }
    clsString footer = FFooter.Text;
    PageTexts(footer, page);
    FFooter.Text = footer;
    if (footer.Length() > 0) FFooter.DrawAt(canvas, left, y, page);
    DecoratePage(canvas);
    return true;
}

// --- Hit test and search ---------------------------------------------------------------

GTableCell* TQuilGrid::GetCellAt(int x, int y) {
    const int px = static_cast<int>(std::trunc(x / PageZoomWidth()));
    const int py = static_cast<int>(std::trunc(y / PageZoomHeight()));
    const int page = Page();
    if (const clsPCollection<GTableCell>* list = FFreeCells.Get(page + 1))
        for (int i = list->Count() - 1; i >= 0; --i)
            if (GTableCell* hit = list->Get(i)->GetAt(px, py, page)) return hit;
    if (GTableCell* hit = FHeader.GetAt(px, py, page)) return hit;
    if (GTableCell* hit = FFooter.GetAt(px, py, page)) return hit;
    if (GTableCell* hit = FMemo.GetAt(px, py, page)) return hit;
    for (int r = 0; r < FRows.Count(); ++r)
        if (GTableCell* hit = FRows.Get(r)->GetAt(px, py, page)) return hit;
    return nullptr;
}

int TQuilGrid::CheckCells(const clsString& text) {
    FCheckedCursor = nullptr;
    const clsString wanted = LowerCase(text);
    int found = 0;
    for (int c = 0; c < GetColumns(); ++c)
        for (int r = 0; r < GetRows(); ++r) {
            GTableCell* cell = Row(r)->Cell(c);
            if (!cell) continue;
            cell->Checked = LowerCase(cell->Text).Contains(wanted);
            if (cell->Checked) ++found;
        }
    SelectCheckedFirst();
    return found;
}

int TQuilGrid::UnCheckCells() {
    FCheckedCursor = nullptr;
    int visited = 0;
    for (int c = 0; c < GetColumns(); ++c)
        for (int r = 0; r < GetRows(); ++r)
            if (GTableCell* cell = Row(r)->Cell(c)) {
                cell->Checked = false;
                ++visited;
            }
    return visited;
}

GTableCell* TQuilGrid::SelectChecked(int direction) {
    const int d = direction < 0 ? -1 : 1;
    const int rows = GetRows();
    const int columns = GetColumns();
    if (rows == 0 || columns == 0) return FCheckedCursor = nullptr;
    int r = 0;
    int c = 0;
    if (FCheckedCursor && FCheckedCursor->RowIndex >= 0 && FCheckedCursor->ColumnIndex >= 0) {
        // From the cell after the cursor: past its row's end the walk goes on
        // in the next row rather than starting over.
        r = FCheckedCursor->RowIndex;
        c = FCheckedCursor->ColumnIndex + d;
    } else if (d < 0) {
        r = rows - 1;
        c = columns - 1;
    }
    FCheckedCursor = nullptr;
    while (r >= 0 && r < rows) {
        for (; c >= 0 && c < columns; c += d) {
            GTableCell* cell = Row(r)->Cell(c);
            if (cell && cell->Checked) {
                FCheckedCursor = cell;
                const GTableColumn* column = Column(c);
                const int page = column->HorizontalPage + Row(r)->VerticalPage * FHorizontalPages;
                if (column->HorizontalPage >= 0 && Row(r)->VerticalPage >= 0) SetPage(page);
                Invalidate();
                return cell;
            }
        }
        r += d;
        c = d > 0 ? 0 : columns - 1;
    }
    return nullptr;
}

GTableCell* TQuilGrid::SelectCheckedFirst() {
    FCheckedCursor = nullptr;
    return SelectChecked(1);
}

GTableCell* TQuilGrid::SelectCheckedLast() {
    FCheckedCursor = nullptr;
    return SelectChecked(-1);
}

// --- Output as text ----------------------------------------------------------------------

namespace {

// The rows as lines of cells, each cell's text as cellText gives it and
// ended by a TAB.
template <class F> clsString CellsText(TQuilGrid& grid, F cellText) {
    clsString out;
    for (int r = 0; r < grid.GetRows(); ++r) {
        for (int c = 0; c < grid.GetColumns(); ++c) {
            GTableCell* cell = grid.Row(r)->Cell(c);
            if (!cell) continue;
            out += cellText(*cell);
            out += '\t';
        }
        out += '\n';
    }
    return out;
}

} // namespace

// The exports below let what they raise go on to the command that asked:
// a text cut short is no copy of the print.
clsString TQuilGrid::Export(bool withConfiguration, const clsString& moduleName) {
    clsString out;
    if (withConfiguration) {
        clsXML document;
        ExportConfiguration(&document, moduleName);
        out += document.ToXmlText("\t");
        out += '\f';
    }
    out += CellsText(*this, [withConfiguration](GTableCell& cell) {
        clsString text;
        if (withConfiguration) {
            text += cell.GetStyleName();
            text += '\f';
        }
        return text + cell.Text.ReplaceChar('\n', '|');
    });
    return out;
}

namespace {

// The free cells drawn on the pages (a template's slips), one line per band
// of a page, the pages in order and their bands from the top; a band's
// cells in the order they were added, each cell's text as cellText gives it
// and ended by a TAB. Without bands a page is one line. The empty marks of
// a band's record (no text, no room) are no cells of it.
template <class F> clsString FreeCellsText(const TQuilGrid& grid, F cellText) {
    const int bands = std::max(1, grid.PageVerticalBands());
    const int bandDmm = grid.PageVerticalBandDmm();
    clsString out;
    // List 0 holds the cells drawn on no page.
    for (int list = 1; list < grid.FreeCellLists(); ++list) {
        const auto* cells = grid.FreeCells(list);
        if (!cells) continue;
        std::vector<clsString> lines(static_cast<std::size_t>(bands));
        for (int i = 0; i < cells->Count(); ++i) {
            GTableCell* cell = cells->Get(i);
            if (!cell || (cell->Text.IsEmpty() && cell->WidthDmm == 0 && cell->HeightDmm == 0))
                continue;
            const int band = bandDmm > 0 ? std::clamp(cell->YDmm / bandDmm, 0, bands - 1) : 0;
            clsString& line = lines[static_cast<std::size_t>(band)];
            line += cellText(*cell);
            line += '\t';
        }
        for (const clsString& line : lines)
            if (!line.IsEmpty()) {
                out += line;
                out += '\n';
            }
    }
    return out;
}

// Whether text holds anything but the separators a copy puts in it.
bool HoldsText(const clsString& text) {
    for (int i = 0; i < text.Length(); ++i)
        if (text[i] != '\t' && text[i] != '\n' && text[i] != ' ') return true;
    return false;
}

} // namespace

bool TQuilGrid::CopyToClipBoard() {
    // A spreadsheet takes the copy: a cell's text as written, before the
    // grid broke it into lines; its own line breaks and the drawn texts'
    // mark (the headings'), and its tabs, become blanks.
    const auto spreadsheet = [](const GTableCell& cell) {
        return cell.UnbrokenText().ReplaceChar('\n', ' ')
            .ReplaceChar('\r', ' ')
            .ReplaceChar('\t', ' ')
            .ReplaceChar(kLineBreakMark, ' ');
    };
    clsString text;
    // The table, then the cells drawn on its pages: of the two, what holds text.
    for (const clsString& part : {CellsText(*this, spreadsheet), FreeCellsText(*this, spreadsheet)})
        if (HoldsText(part)) text += part;
    if (text.IsEmpty()) return false;
    text.Replace("\n", "\r\n");
    Clipboard()->SetAsText(ToAnsi(text));
    return true;
}

void TQuilGrid::ShowGrid(TStringGrid* grid) {
    if (!grid) return;
    grid->SetRowCount(GetRows());
    grid->SetColCount(GetColumns());
    for (int r = 0; r < GetRows(); ++r)
        for (int c = 0; c < GetColumns(); ++c) {
            if (r == 0) {
                const int w = GetColumnWidthDmm(c);
                grid->SetColWidths(c, MulDiv(w > 0 ? w : 180, 96, 180));
            }
            GTableCell* cell = Row(r)->Cell(c);
            if (!cell) continue;
            const clsString text =
                cell->Text.ReplaceChar('\n', ' ').ReplaceChar('\r', ' ').ReplaceChar('\t', ' ');
            grid->SetCells(c, r, ToAnsi(text));
        }
    grid->Refresh();
}

int TQuilGrid::GetNotZeroCount(clsCInts& counts) {
    counts.Clear({.deleteItems = true});
    counts.AddValue(0, GetColumns());
    for (int r = 0; r < GetRows(); ++r) {
        GTableRow* row = FRows.Get(r);
        for (int i = 0; i < row->CellCount() && i < counts.Count(); ++i)
            if (ShowsNonZero(row->Cells.Get(i)->Text)) counts.SetValue(i, counts.ValueAt(i) + 1, 0);
    }
    return GetRows();
}

bool TQuilGrid::HideZeroColumns(int from, int to) {
    clsCInts counts;
    GetNotZeroCount(counts);
    bool changed = false;
    for (int i = std::max(from, 0); i < std::min(to, GetColumns()); ++i)
        if (counts.ValueAt(i) == 0 && GetColumnWidthDmm(i) != 0) {
            SetColumnWidthDmm(i, 0);
            changed = true;
        }
    return changed;
}

// --- Mouse -------------------------------------------------------------------------------

bool TQuilGrid::ChangeClickedCell() {
    if (!FSelectedCell) return false;
    AnsiString text = ToAnsi(FSelectedCell->Text);
    if (!InputQuery("Contenuto cella", "Inserisci il testo", text)) return false;
    FSelectedCell->SetText(ToCls(text));
    Preview();
    return true;
}

void TQuilGrid::ShowCurrentPage() {
    quilbase::Quietly([&] { DrawPage(Canvas(), Page(), 0, 0); });
}

void TQuilGrid::ApplyAutoModes(GTableCell* cell) {
    TRect& a = FAutoRect;
    if (autoDimMode_ == adWidth || autoDimMode_ == adBoth) cell->WidthDmm = a.Width();
    if (autoDimMode_ == adHeight || autoDimMode_ == adBoth) cell->HeightDmm = a.Height();
    const int w = cell->GetWidthDmm();
    const int h = cell->GetHeightDmm();
    switch (autoAlignMode_) {
    case gaLeft:
        cell->XDmm = a.Left;
        cell->SetWidthDmm(w);
        break;
    case gaRight:
        cell->XDmm = a.Right - w;
        break;
    case gaTop:
        cell->YDmm = a.Top;
        break;
    case gaBottom:
        cell->YDmm = a.Bottom - h;
        break;
    case gaBeside:
        cell->XDmm = a.Right;
        a.Left = a.Right;
        a.Right = cell->XDmm + w;
        break;
    case gaAppend:
        cell->YDmm = a.Bottom;
        a.Top = a.Bottom;
        a.Bottom = cell->YDmm + h;
        break;
    default:
        break;
    }
}

// The gestures below run on the cells' places, worked out when the page was
// drawn; what a cell handler raises goes on to the event loop, which shows it.
void TQuilGrid::Click() {
    if (GTableCell* cell = GetCellAt(FMouseX, FMouseY)) {
        FSelectedCell = cell;
        if (autoAlignMode_ != gaNone || autoDimMode_ != adNone) {
            ApplyAutoModes(cell);
            if (OnCellMoved) OnCellMoved(this, cell);
            Preview();
        } else if (grayMode_) {
            cell->Grayed = !cell->Grayed;
            ShowCurrentPage();
        }
        if (OnClickCell) OnClickCell(this, cell);
    }
    TQuilPrinter::Click();
}

void TQuilGrid::DblClick() {
    if (GTableCell* cell = GetCellAt(FMouseX, FMouseY)) {
        FSelectedCell = cell;
        SetStyleEditor(cell->GetStyleP(), ToAnsi(cell->Text));
        if (OnDblClickCell) OnDblClickCell(this, cell);
    }
    TQuilPrinter::DblClick();
}

void TQuilGrid::MouseMove(TShiftState shift, int x, int y) {
    if (CellCursor() || OnMouseMoveOnCell)
        if (GTableCell* cell = GetCellAt(x, y)) {
            FSelectedCell = cell;
            if (TControl* cursor = CellCursor()) {
                cursor->SetBounds(Left() + cell->Rect.Left, Top() + cell->Rect.Top,
                                  cell->Rect.Width(), cell->Rect.Height());
                cursor->SetVisible(true);
            }
            if (OnMouseMoveOnCell) OnMouseMoveOnCell(this, cell);
        }
    TQuilPrinter::MouseMove(shift, x, y);
}

namespace Quilgrid {
void Register() {}
} // namespace Quilgrid
