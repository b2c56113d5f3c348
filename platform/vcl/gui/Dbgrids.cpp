/*
 * Shows a window of data set records as grid rows, with headings above and a current-record arrow
 * at the left. The link buffers as many records as fit, and the fixed rows plus its ActiveRecord
 * give the current grid row. Data set events pass through the link to LayoutGrid, Scroll or
 * Invalidate, while keys and cell selection move the data set's cursor. The flags syncing_ and
 * selecting_ stop these two directions from setting each other off.
 */
#include "platform/vcl/gui/Dbgrids.h"

#include "QuilBase/Scopes.h"

#include <algorithm>

// --- Columns ------------------------------------------------------------------------

TColumn* TDBGridColumns::Items(int index) const {
    // Null is a normal answer: with no columns defined, the layout and drawing code still asks and
    // then falls back to the field.
    if (index < 0 || index >= Count()) return nullptr;
    return columns_[index].get();
}

TColumn* TDBGridColumns::Add(const AnsiString& fieldName) {
    // Each column has its own unique_ptr, so the returned pointer stays good when a later Add
    // grows the vector.
    columns_.push_back(std::make_unique<TColumn>());
    columns_.back()->FieldName = fieldName;
    return columns_.back().get();
}

// --- Link ---------------------------------------------------------------------------

void TGridDataLink::ActiveChanged() {
    grid_->LayoutGrid();
}

void TGridDataLink::DataSetChanged() {
    grid_->LayoutGrid();
}

void TGridDataLink::DataSetScrolled(int distance) {
    grid_->Scroll(distance);
}

void TGridDataLink::RecordChanged(TField*) {
    grid_->Invalidate();
}

void TGridDataLink::LayoutChanged() {
    grid_->LayoutGrid();
}

// --- Grid ---------------------------------------------------------------------------

TCustomDBGrid::TCustomDBGrid(TComponent* owner)
    : TCustomGrid(owner), link_(std::make_unique<TGridDataLink>(this)),
      columns_(std::make_unique<TDBGridColumns>()) {
    SetDefaultRowHeight(18);
    SetColCount(2);
    SetRowCount(2);
    SetColWidths(0, 12);
}

TCustomDBGrid::~TCustomDBGrid() {
    // Destroying() comes first because LayoutGrid returns at once under csDestroying, so a
    // notification sent as the link goes does no layout.
    Destroying();
    link_.reset();
}

void TCustomDBGrid::SetDataSource(TDataSource* value) {
    link_->SetDataSource(value);
    LayoutGrid();
}

int TCustomDBGrid::ColumnCount() const {
    if (columns_->Count() > 0) return columns_->Count();
    TDataSet* ds = link_->DataSet();
    return ds && ds->Active() ? ds->FieldCount() : 0;
}

TField* TCustomDBGrid::ColumnField(int index) const {
    TDataSet* ds = link_->DataSet();
    if (!ds || !ds->Active() || index < 0) return nullptr;
    if (columns_->Count() > 0) {
        TColumn* column = columns_->Items(index);
        return column ? ds->FindField(column->FieldName) : nullptr;
    }
    return ds->Fields(index);
}

TField* TCustomDBGrid::SelectedField() const {
    return ColumnField(SelectedIndex());
}

void TCustomDBGrid::LayoutGrid() {
    if (ComponentState().Contains(csDestroying)) return;
    const int columns = std::max(1, ColumnCount());
    // Widths are worked out only when the number of columns changes, so a layout caused by new
    // data leaves the present widths alone.
    if (ColCount() != columns + 1) {
        SetColCount(columns + 1);
        SetColWidths(0, 12);
        for (int i = 0; i < ColumnCount(); ++i) {
            TColumn* column = columns_->Items(i);
            TField* field = ColumnField(i);
            // A width set on the column wins. Otherwise a field 10 characters wide gives 10 * 7 +
            // 8 = 78, one of 50 is capped at 30 and gives 218, and a missing field counts as 10.
            int width = column && column->Width > 0
                            ? column->Width
                            : (field ? std::min(field->DisplayWidth(), 30) : 10) * 7 + 8;
            SetColWidths(i + 1, width);
        }
    }
    // The window holds the rows that fit.
    const int rowsShown = std::max(1, ClientHeight() / (DefaultRowHeight() + 1) - FixedRows());
    // With a client height of 200, a row height of 18 and one fixed row, this is 200 / 19 - 1 = 9
    // records.
    if (link_->BufferCount() != rowsShown) link_->SetBufferCount(rowsShown);
    // One blank data row remains when there are no records. The count must be set before
    // ShowCurrentRow, which skips rows beyond it.
    SetRowCount(FixedRows() + std::max(1, link_->RecordCount()));
    ShowCurrentRow();
    Invalidate();
}

void TCustomDBGrid::ShowCurrentRow() {
    const int row = FixedRows() + link_->ActiveRecord();
    if (selecting_ || row >= RowCount() || row == Row()) return;
    // SetRow can lead to SelectCell, which would take the new row for a user's choice and move the
    // data set again.
    const quilbase::clsFlagScope syncing(syncing_);
    SetRow(row);
}

void TCustomDBGrid::Scroll(int distance) {
    (void)distance;
    SetRowCount(FixedRows() + std::max(1, link_->RecordCount()));
    ShowCurrentRow();
    Invalidate();
}

void TCustomDBGrid::Resize() {
    TCustomGrid::Resize();
    LayoutGrid();
}

bool TCustomDBGrid::SelectCell(int col, int row) {
    if (syncing_ || !link_->Active()) return TCustomGrid::SelectCell(col, row);
    // With one fixed row and ActiveRecord 2 the current row is 3, so selecting row 5 moves the
    // data set by 2.
    const int current = FixedRows() + link_->ActiveRecord();
    if (row != current && row >= FixedRows()) {
        // The base call below places the selection, so ShowCurrentRow stays out of the way during
        // the move.
        const quilbase::clsFlagScope selecting(selecting_);
        link_->DataSet()->MoveBy(row - current);
    }
    return TCustomGrid::SelectCell(col, row);
}

void TCustomDBGrid::KeyDown(WORD& key, TShiftState shift) {
    TDataSet* ds = link_->DataSet();
    if (link_->Active()) {
        const int page = std::max(1, link_->BufferCount());
        switch (key) {
        case VK_UP:
            ds->MoveBy(-1);
            // A key handled here is cleared so that the base KeyDown does not act on it as well.
            key = 0;
            break;
        case VK_DOWN:
            ds->MoveBy(1);
            key = 0;
            break;
        case VK_PRIOR:
            ds->MoveBy(-page);
            key = 0;
            break;
        case VK_NEXT:
            ds->MoveBy(page);
            key = 0;
            break;
        case VK_DELETE:
            if (shift.Contains(ssCtrl)) {
                // Cleared even if the user cancels or there is nothing to delete; Delete without
                // Ctrl goes on to the base class.
                key = 0;
                if (!ds->IsEmpty() && (!dbOptions_.Contains(dgConfirmDelete) ||
                                       ModalMessageBox("Delete record?", AnsiString(),
                                                       MB_OKCANCEL | MB_ICONQUESTION) == IDOK))
                    ds->Delete();
            }
            break;
        default:
            break;
        }
    }
    TCustomGrid::KeyDown(key, shift);
}

void TCustomDBGrid::DrawCell(int col, int row, const TRect& rect, TGridDrawState state) {
    TCustomGrid::DrawCell(col, row, rect, state);
    TCanvas* canvas = Canvas();
    const int dataCol = col - FixedCols();
    if (row < FixedRows()) {
        if (dataCol < 0) return;
        TColumn* column = columns_->Items(dataCol);
        TField* field = ColumnField(dataCol);
        AnsiString title = column && !column->Title.IsEmpty() ? column->Title
                           : field                            ? field->DisplayLabel()
                                                              : AnsiString();
        canvas->TextRect(rect, rect.Left + 2, rect.Top + 2, title);
        return;
    }
    if (!link_->Active()) return;
    const int record = row - FixedRows();
    if (dataCol < 0) {
        // The indicator: a small arrow on the current record.
        if (record == link_->ActiveRecord()) {
            const int cy = (rect.Top + rect.Bottom) / 2;
            canvas->Brush()->SetColor(clBlack);
            canvas->Pen()->SetColor(clBlack);
            const TPoint arrow[3] = {TPoint(rect.Left + 3, cy - 4), TPoint(rect.Left + 7, cy),
                                     TPoint(rect.Left + 3, cy + 4)};
            canvas->Polygon(arrow);
        }
        return;
    }
    // This is the blank row kept for an empty data set.
    if (record >= link_->RecordCount()) return;
    const int active = link_->ActiveRecord();
    // Fields read from the link's active record, so it is pointed at the row being drawn without
    // moving the cursor. It must be put back on every way out, or the arrow and ShowCurrentRow
    // would take the drawn row for the current one.
    link_->SetActiveRecord(record);
    try {
        TField* field = ColumnField(dataCol);
        const AnsiString text = field ? field->DisplayText() : AnsiString();
        int x = rect.Left + 2;
        if (field && field->IsNumeric()) x = rect.Right - 2 - canvas->TextWidth(text);
        canvas->TextRect(rect, x, rect.Top + 2, text);
        // The handler runs before the active record is restored, so fields it reads belong to this
        // row.
        if (OnDrawColumnCell)
            OnDrawColumnCell(this, rect, dataCol, columns_->Items(dataCol), state);
    } catch (...) {
        link_->SetActiveRecord(active);
        throw;
    }
    link_->SetActiveRecord(active);
}
