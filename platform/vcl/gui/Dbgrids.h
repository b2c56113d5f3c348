// Dbgrids: TDBGrid, the grid that shows the records of a data set, one row
// per record of its data link's window and one column per TColumn.
//
// Invariants:
//   1. Column 0 is the indicator column and row 0 the titles (both fixed);
//      the data rows show the records of the link's window, the current
//      record on the grid's current row (FixedRows + ActiveRecord).
//   2. Columns come from Columns() when it holds any, else one per field of
//      the data set, in field order.
//   3. A data cell is drawn with the link's active record set to its row and
//      put back afterwards; OnDrawColumnCell runs after the default drawing.
//   4. Every move of the data set's cursor runs Scroll with the records the
//      window moved by (0 when it did not move); Up, Down and the page keys,
//      and a click on another row, move the cursor.
//   5. Ctrl+Delete deletes the current record, after a confirmation with
//      dgConfirmDelete in Options.
#pragma once

#include "platform/vcl/core/Db.h"
#include "platform/vcl/gui/Grids.h"

class TCustomDBGrid;

class TColumn {
public:
    AnsiString FieldName;
    AnsiString Title; // empty: the field's DisplayLabel
    int Width = 0;    // 0: from the field's DisplayWidth
};

class TDBGridColumns {
public:
    int Count() const { return static_cast<int>(columns_.size()); }
    // Null outside 0 .. Count() - 1.
    TColumn* Items(int index) const;
    TColumn* Add(const AnsiString& fieldName = AnsiString());
    void Clear() { columns_.clear(); }

private:
    std::vector<std::unique_ptr<TColumn>> columns_;
};

enum TDBGridOption {
    dgEditing,
    dgAlwaysShowEditor,
    dgTitles,
    dgIndicator,
    dgColumnResize,
    dgColLines,
    dgRowLines,
    dgTabs,
    dgRowSelect,
    dgAlwaysShowSelection,
    dgConfirmDelete,
    dgCancelOnExit,
    dgMultiSelect
};
using TDBGridOptions = TSet<TDBGridOption>;

class TGridDataLink : public TDataLink {
public:
    explicit TGridDataLink(TCustomDBGrid* grid) : grid_(grid) {}

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void DataSetScrolled(int distance) override;
    void RecordChanged(TField* field) override;
    void LayoutChanged() override;

private:
    TCustomDBGrid* grid_;
};

using TDrawColumnCellEvent = std::function<void(TObject* sender, const TRect& rect, int dataCol,
                                                TColumn* column, TGridDrawState state)>;

class TCustomDBGrid : public TCustomGrid {
public:
    explicit TCustomDBGrid(TComponent* owner);
    ~TCustomDBGrid() override;

    TDataSource* DataSource() const { return link_->DataSource(); }
    void SetDataSource(TDataSource* value);
    TGridDataLink* DataLink() const { return link_.get(); }
    TDBGridColumns* Columns() const { return columns_.get(); }
    // The grid's columns as shown (invariant 2).
    int ColumnCount() const;
    // The field shown in data column index, or null.
    TField* ColumnField(int index) const;
    // The field of the current column, or null.
    TField* SelectedField() const;
    int SelectedIndex() const { return Col() - FixedCols(); }
    TDBGridOptions DBOptions() const { return dbOptions_; }
    void SetDBOptions(TDBGridOptions value) { dbOptions_ = value; }
    // Shows the data set afresh: columns, rows and the current row.
    void LayoutGrid();

    TDrawColumnCellEvent OnDrawColumnCell;

protected:
    friend class TGridDataLink;
    void DrawCell(int col, int row, const TRect& rect, TGridDrawState state) override;
    bool SelectCell(int col, int row) override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void Resize() override;
    // The window moved by distance records (invariant 4).
    virtual void Scroll(int distance);

private:
    void ShowCurrentRow();
    std::unique_ptr<TGridDataLink> link_;
    std::unique_ptr<TDBGridColumns> columns_;
    TDBGridOptions dbOptions_{dgTitles,   dgIndicator, dgColumnResize,  dgColLines,
                              dgRowLines, dgTabs,      dgConfirmDelete, dgCancelOnExit};
    bool syncing_ = false;
    bool selecting_ = false;
};

class TDBGrid : public TCustomDBGrid {
public:
    using TCustomDBGrid::TCustomDBGrid;
};
