// Zorvgridtcp: TZorvGridTcp, the virtual grid filled from the data set of
// its source: one column per field except the hidden ones, one row per row
// of the query result, the widths kept by the data set, cell texts read
// from and written to the fields, rows added, duplicated and deleted in the
// data set, and the grid's current row tied to the data set's cursor. On an
// array column the array-index child sits at the right end of the editor.
//
// Invariants:
//   1. The grid is empty (no rows, no columns) and disconnected until a
//      reload finds a connected source with a connected data set; every
//      reload rebuilds the columns, rows and widths from the data set, and
//      forgets the selection.
//   2. FColHeaders and FSourceCols run in parallel over the shown columns:
//      shown column c is the data set's field GetSourceCol(c).
//   3. Emptying the grid puts the current cell at (0, 0) without moving the
//      data set's cursor: a reload leaves the cursor where it was and the
//      grid on the cursor's row.
//   4. A move to another row moves the data set's cursor there; a move
//      within the row does not.
//   5. The array-index child follows the data set's column of the current
//      cell and shows only with the editor, and only on an array column.
//   6. A width dragged by the user is stored in the data set and comes back
//      at the next reload.
//   7. The child is named Name + "_ArrayIndex" and bound to the grid's
//      source in Loaded: a grid built in code without EndLoading leaves it
//      unnamed and unbound.
//   8. A person's text reaches a field only through AcceptTyped: typed in
//      the editor, given to SetCellText or pasted. A paste is checked whole
//      before any cell is written or row made (each piece as a typed text,
//      each line's row by the data set's WrittenRowRefusal, a new row
//      holding only what its line gives): one refusal, one warning naming
//      the line, nothing written.
//      A typed text the data set does not take is told (StoreTyped) and,
//      from the editor, stays there as a refused one.
//   9. The auto-increment key column (TZorvanDataSet::GetAutoIncColumn) is
//      never written: its editor opens read-only, SetCellText and the
//      editor's write-back leave it, new and duplicated rows take their key
//      from the table. A pasted key only finds the row its line updates; a
//      key that is empty, below 1 or names no row makes the line a new row.
//      So no grid operation leaves two rows with one key or a key of 0.
// Left out: the palette registration of a form designer.
#pragma once

#include "components/controls/Zorvgridzorvan.h"

class TZorvArrayIndex;

class TZorvGridTcp : public TZorvGridZorvan {
public:
    explicit TZorvGridTcp(TComponent* owner);
    ~TZorvGridTcp() override;

    // --- Virtual operations, in slot order ----------------------------------
    virtual bool IsArray(int ACol);

    bool Reload(const bool connect) override;
    void EditorResized(const TRect& frame) override;
    bool SetEditor(bool visible, bool focus) override;
    bool ChangeColWidth(const int ACol, const int Delta) override;
    bool SaveCellText(int ACol, int ARow, const quilbase::clsString& Text) override;
    void RowColChanged(int OldCol, int OldRow) override;
    void ExchangeColumns(int From, int To) override;
    void MoveColumn(int From, int To) override;
    quilbase::clsString GetCellText(int ACol, int ARow) override;
    void SetCellText(int ACol, int ARow, const quilbase::clsString& Text) override;
    bool AddRows(int Count) override;
    void PasteLines(const quilbase::clsStrings& lines, int ACol, int ARow,
                    const AnsiString& unheld) override;
    int DuplicateRow(const int ARow) override;
    int DeleteRow(const int ARow) override;
    int DeleteRows(const quilbase::clsCInts& Rows) override;
    bool SaveToList(quilbase::clsStrings& List, const quilbase::clsCInts& Rows,
                    RowTextOptions options) override;
    bool SaveToTxt(const quilbase::clsString& FileName, const quilbase::clsCInts& Rows,
                   RowTextOptions options) const override;

    // The data set's field of shown column ACol; -1 out of range.
    int GetSourceCol(int ACol) const;
    // Field names separated by commas; takes effect at the next reload.
    AnsiString HiddenColumns;

    TZorvArrayIndex* ArrayIndex() const { return FArrayIndex; }

protected:
    void Loaded() override;

private:
    // The data set while it and the grid are connected, else null.
    TZorvanDataSet* LiveDataSet() const;
    // Invariant 5.
    void FollowWithArrayIndex(bool show);
    // The data set's column that shown column ACol writes; -1 for none and
    // for the key column (invariant 9).
    int WrittenColumn(TZorvanDataSet& dataSet, int ACol);

    TZorvArrayIndex* FArrayIndex = nullptr;
    quilbase::clsCInts FSourceCols;
};
