// Zorvangrid: TZorvanGrid, the data grid: every row of the bound data set as
// a grid row, every field of its query not named in HiddenColumns as a
// column, a title row made from the field names and, with ShowRowNumber,
// row numbers in the last fixed column. Cells are edited in place. A plain
// field takes each keystroke's text as far as its type holds it, silently,
// so a save in the middle of typing loses nothing; the text is checked with
// a warning when its editor closes (Enter, a move, HideEditor) or the focus
// leaves the editor, through the one door for typed text (Zorvaninput); a
// linked field shows its looked-up text, is drawn italic
// and is edited through a pick list whose pick writes the field's key at
// once.
//
// A cell in a row one line high shows one line, a higher row wraps; a text
// or title longer than its cell ends in an ellipsis. A column whose width
// was never chosen (the table's default width) is as wide as its title and
// a usual content of its type; a width the user drags is stored and kept.
//
// Grid column c + FixedCols is data column c, grid row r + FixedRows is
// data row r. The grid keeps no texts: each comes from the data set.
//
//   kind                      reaction
//   1, 8, 2048                hide the editor, repaint (8: the source is
//                             forgotten)
//   2, 4                      ShowData
//   16, 128, 512, 1024        repaint; an open editor not edited reads its
//                             cell again
//   32                        the current grid row becomes the last row
//   64                        follow the data set's cursor; a row just
//                             appended grows the grid by one; an open
//                             editor not edited reads its cell again
//   256, any other            nothing
//
//   a plain field's editor    writes
//   typed into                the text when its type holds it as typed,
//                             else the value the editor opened on; no word
//   closed or left            the text, when AcceptTyped holds it; else one
//                             warning, the editor stays open on the text and
//                             the move, Enter or operation that closed it
//                             does not happen; the same text closed or left
//                             again is refused without a second warning
//   closed as it opened       nothing (a value not edited is never written)
//   Escape                    the value the editor opened on
//   closed by code            the text when held; else the warning, and the
//   (HideEditor)              editor closes all the same
//
// Invariants:
//   1. ShowData holds the grid's own hub: what the rebuild itself raises
//      never reaches the grid again. While the rebuilding flag is set
//      nothing is written into the data set (no text, width or height); a
//      text left in the editor then is dropped.
//   2. A linked field's text is written only when it names one of the
//      field's values (then its key); a text naming none is refused once,
//      naming the field and its entries, writes nothing, makes no row, and
//      stays in the editor for correction. A hand-over equal to the text the editor opened with
//      puts back the value the cell had, so Escape undoes a pick; it puts
//      it back only over what the editor itself wrote, so a value another
//      control wrote into the cell while the editor stood open stays.
//   3. Nothing the grid writes is coerced by a setter: a typed text goes
//      through AcceptTyped (with the editor's UnheldCharacters), a pasted
//      piece and SetLinkedFieldValue through the field's type check and the
//      range the data set keeps for it; a refused text leaves the stored
//      value as it was.
//   4. The grid never writes the source table's auto-increment key
//      (TZorvanDataSet::GetAutoIncColumn): the editor does not open on it,
//      SetEditText and SetLinkedFieldValue skip it, a pasted key only finds
//      the row to update, new rows take the archive's next key and a
//      RowMovingField naming it moves nothing.
//   5. With the hub's UpdatesEnabled false (EnableUpdates) every
//      notification is ignored, 2 and 4 included.
//   6. A refused text is told by the warnings of invariant 3, and by one
//      warning naming the field when a finished text (closed, left, or
//      handed over by code) is not taken by the data set. A keystroke's
//      write is provisional and silent: what the archive raises at it is
//      its answer, kept in GetKeystrokeError, and its text is judged when
//      the editor closes. What the archive raises in a handler (a size dragged, a pick,
//      the editor opening, its pick list) goes on to the layer, which shows
//      it; the merges answer 0 and keep why in GetMergeError, the paste of
//      PasteClipboard and PasteText names it in its refusal.
//   7. The binding rules of Zorvanbinding.h hold (key "FZorvanDataSource",
//      every kind).
//   8. The data set's other views (the pane of fields beside the grid, the
//      details) show what the grid wrote once it is finished: a text closed
//      or left, a pick, a hand-back tell kind 16 at the current row; a paste,
//      which holds both hubs while it writes, ends with the cursor records
//      on the row it began on. A keystroke's provisional write tells
//      nothing.
//
// The row and column operations (keys, moves, sizes, the fit and the
// pastes) are in Zorvangridops.cpp.
#pragma once

#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clspcollection.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "components/controls/Zorvanbinding.h"
#include "platform/vcl/gui/Grids.h"

#include <optional>
#include <vector>

class TZorvanDataSet;
class TZorvanDataSource;

// What PasteText did: the rows found by their key whose values changed, those
// already holding the pasted values, the rows added; or, in refusal, why
// nothing was written. stopped says why the writing ended early (a row the
// data set would not make, a value it would not take), after the rows
// counted.
struct TGridPaste {
    int changed = 0;
    int same = 0;
    int added = 0;
    AnsiString refusal;
    AnsiString stopped;
};

class TZorvanGrid : public TCustomGrid {
public:
    explicit TZorvanGrid(TComponent* owner);
    ~TZorvanGrid() override;

    // --- Binding and rebuilding (Zorvangrid.cpp) -------------------------------------
    // Linking only: the grid shows data at the source's next notification.
    void SetZorvanDataSource(TZorvanDataSource* value) { FBinding.SetSource(value); }
    TZorvanDataSource* GetZorvanDataSource() const { return FBinding.Source.Get(); }
    // Assigns when it differs; the grid is not rebuilt.
    void SetHiddenColumns(const AnsiString& value);
    AnsiString GetHiddenColumns() const { return FHiddenColumns; }
    // The grid's hub; null while it is destroyed.
    clsComponentNotify* GetNotify() const { return FBinding.Hub(); }

    // Rebuilds columns, titles and sizes from the data set (invariant 1).
    void ShowData();
    // The title of a field name: "id" dropped at the start, a blank before
    // every capital that follows no capital.
    static quilbase::clsString TitleOf(const quilbase::clsString& fieldName);
    // The title grid column col shows; empty past the columns.
    AnsiString ColumnTitle(int col) const;
    // The name every message gives the field of grid column col: the
    // form's label where the form gives it one, else the column's title.
    AnsiString ColumnFieldName(int col) const;
    // Writes one cell's text (data column, data row) into set; a linked
    // field's text becomes its key (invariant 2). False when nothing was
    // written: the key column, a text the field does not hold as written
    // (invariants 3, 4), a row past the one after the last.
    bool SetLinkedFieldValue(TZorvanDataSet* set, int column, int row,
                             const quilbase::clsString& text);

    void Dispatch(void* message) override;
    bool NotifyMe(const clsNotifyMessage* message);

    // --- Row and column operations (Zorvangridops.cpp) ---------------------------------
    // Keys: Return goes right along the row, then to the first editable
    // column of the next row, and on the last cell only ends the value;
    // Down on the last row appends a row; Ctrl+Delete deletes one; Escape
    // gives the editor's text back, and on a row appended and still as it
    // was made takes the row back too.
    //
    // Each of these first writes the open editor's text and does nothing
    // (false, 0) when it is refused.
    //
    // Appends a blank data row (TZorvanDataSet::NewBlankRow: left as it was
    // made, it goes again when the grid leaves it; while the grid stands on
    // it no other is made) and opens the editor on it, in the first column
    // that is not the key; true when a row was made and the grid's row is
    // then below the first data row.
    bool AppendDataRow();
    // Deletes the data row under the cursor, which stays on the same grid row
    // (the last one when the last was deleted); false on a fixed row,
    // without a connected data set, or when the data set kept the row.
    bool DeleteCurrentRow();
    // Why the last merge that raised wrote nothing (MergeFromClipboard,
    // MergeFromText, MergeFromList); kept until the next such failure.
    const quilbase::clsString& GetMergeError() const { return FMergeError; }
    // Why the last keystroke in the open editor was not written as typed:
    // what the archive raised at its write, or at putting back the value the
    // editor opened on. Empty after a keystroke written or held back
    // silently, when the editor opens, and once PostEditor judges the
    // closing text (it tells a refusal of its own).
    const quilbase::clsString& GetKeystrokeError() const { return FKeystrokeError; }
    // The clipboard's text to MergeFromText; 0 without text. A piece with
    // characters Windows-1252 cannot hold refuses the paste as a whole.
    int MergeFromClipboard();
    // Lines cut at CR LF (a final CR LF gives a last, empty line), cells at
    // TAB, to MergeFromList.
    int MergeFromText(const quilbase::clsString& text, bool firstLineNames);
    // One row per line (after the first with firstLineNames, whose cells
    // name the target columns): the row whose key the line's key piece
    // names, else a new row with the archive's next key. A piece its column
    // does not hold refuses the paste as a whole, with one warning naming
    // the line, the field and the piece, before anything is written. Both
    // hubs are held while the rows are written. The rows written; ShowData
    // follows in every case but a refused open editor.
    int MergeFromList(const quilbase::clsPCollection<quilbase::clsCStrings>& lines,
                      bool firstLineNames);
    // The paste a person asks for, which says what it did rather than
    // showing anything (see Zorvangridops.cpp): the clipboard's text, or a
    // refusal when it holds none.
    TGridPaste PasteClipboard();
    // Blank lines are left out; a first line naming the table's fields or
    // the columns' titles maps the cells, else they fill the shown columns
    // in order. An empty cell over a row the key names empties its field. A
    // key that names no row, a column the table does not have, a linked
    // value or key naming nothing, an empty cell over a linked value, a piece
    // its field does not hold (a hidden field's too, which is not written):
    // each refuses the whole paste, before anything is written. unheld as for
    // MergeLines.
    TGridPaste PasteText(const quilbase::clsString& text,
                         const AnsiString& unheld = AnsiString());
    // Sets the hub's UpdatesEnabled; its previous value (false without hub).
    bool EnableUpdates(bool enable);

    // Slots after those of the base: the button of an ellipsis editor does
    // nothing; the pick list of a linked field holds its values for the row.
    virtual void MyOnEditButtonClick(TObject* sender);
    virtual void MyOnGetPickListItems(int col, int row, TStrings* items);

    // --- Published -------------------------------------------------------------------
    int DropDownRowCount = 10;
    // The field holding the rows' display order; empty: rows are not moved
    // in the data.
    AnsiString RowMovingField;
    bool ShowRowNumber = false;
    // When set, Ctrl+Delete on a data row runs it instead of DeleteCurrentRow:
    // the form decides how a row goes (its question, the rows that depend on
    // it).
    TNotifyEvent OnDeleteRow;
    // When set, Ctrl+V runs it: the form pastes and says what it did. In an
    // open editor only a text of more than one cell (a TAB or a line end in
    // it) goes to it; a single value is pasted into the editor's text.
    TNotifyEvent OnPaste;
    // Runs after a person moved a row and the data set rewrote
    // RowMovingField: the form brings along what keeps that order elsewhere.
    TNotifyEvent OnRowMoved;
    // When set, Ins (also in an open editor) runs it, whatever the window's
    // short cuts make of the key elsewhere: the form decides which rows a
    // new one belongs to.
    TNotifyEvent OnInsertRow;

protected:
    TInplaceEdit* CreateEditor() override;
    void DrawCell(int col, int row, const TRect& rect, TGridDrawState state) override;
    bool SelectCell(int col, int row) override;
    AnsiString GetEditText(int col, int row) override;
    void SetEditText(int col, int row, const AnsiString& value) override;
    TEditStyle GetEditStyle(int col, int row) override;
    // Not on the key column (invariant 4).
    bool CanEditShow() override;
    void ColWidthsChanged() override;
    void RowHeightsChanged() override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(char& key) override;
    // Ctrl+Canc deletes the grid's own row, and Ins with OnInsertRow makes
    // one, whatever the window's short cuts make of them elsewhere.
    bool KeepsKey(WORD key, TShiftState shift) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void DblClick() override;
    void ColumnMoved(int fromIndex, int toIndex) override;
    void RowMoved(int fromIndex, int toIndex) override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class TZorvanGridEditor;

    // The bound data set while it is connected, else null.
    TZorvanDataSet* DataSet() const { return FBinding.DataSet(); }
    // The shown name of data column c, or empty.
    quilbase::clsString ShownName(int c) const;
    bool IsLinked(int c) const;
    // The data set's field index of data column c, or -1.
    int FieldOf(int c) const;
    // How a refusal names the data set's field: the label the form gives it
    // (TZorvanDataSet::FieldLabel), as every message about the field does;
    // without one, the title of its column, as the person reads it over the
    // cell, or the data set's name for a field the grid does not show.
    AnsiString FieldTitle(const TZorvanDataSet& dataSet, int field) const;
    // The data set's auto-increment column, or -1.
    int KeyField() const;
    bool IsKey(int c) const;
    // The grid column of the first data column that is not the key.
    int FirstEditableCol() const;
    // Writes the open editor's text, when it was edited, and leaves the
    // editor open; false after the warning of a refused text or write.
    bool PostEditor();
    // What data column c stores for text: a linked field's key, else the
    // text as the field's type and range hold it; nothing for a text they
    // refuse, a linked text naming no value, or the key column.
    std::optional<quilbase::clsString> CellValue(TZorvanDataSet* set, int c, int r,
                                                 const quilbase::clsString& text);
    // Writes a value at (c, r), the blank row past the last made first;
    // whether the data set took it.
    bool PutCell(TZorvanDataSet& set, int c, int r, const quilbase::clsString& value);
    // CellValue, then PutCell; silent.
    bool WriteCell(TZorvanDataSet* set, int c, int r, const quilbase::clsString& text);
    // PutCell for a person's finished text: a write not taken is told
    // (Zorvaninput's StoreTyped), one taken goes to TellWritten.
    bool StoreCell(TZorvanDataSet& set, int c, int r, const quilbase::clsString& value);
    // A finished write at the data set's current row r goes out as kind 16
    // (invariant 8).
    void TellWritten(TZorvanDataSet& set, int r);
    // The end of a paste that held both hubs: the rebuild, then the data
    // set's cursor back on row (the first row when it names none), told to
    // every view (invariant 8).
    void ShowPasted(TZorvanDataSet* dataSet, int row);
    void Rebuild(TZorvanDataSet* dataSet);
    // The width of data column c before the user sizes it: its title's and
    // that of a usual content of its type (a date, an amount, a number, a
    // 13-digit code, a name of 25 characters for texts and linked fields),
    // the wider.
    int UsualWidth(int c);
    void FollowCursor();
    // The editor opened on a cell: the cell's value then (invariant 2).
    void EditorOpened(int col, int row);
    // AppendDataRow's work: whether a row was made.
    bool AppendRow();
    // MergeFromList's work; unheld names the characters the lines' source
    // could not hold, shown as '?' in its pieces.
    int MergeLines(const quilbase::clsPCollection<quilbase::clsCStrings>& lines,
                   bool firstLineNames, const AnsiString& unheld);
    // Per line from first, per cell: the value its data column stores
    // (a linked field's key), none for a cell that writes nothing.
    using MergeValues = std::vector<std::vector<std::optional<quilbase::clsString>>>;
    // The paste's pieces (lines from first, cell i to data column
    // targets[i]) checked before anything is written, each as a person's
    // text (a linked one must name one of its values), each line's row by
    // the data set's WrittenRowRefusal; false after the one warning, else
    // values filled.
    bool PasteHeld(TZorvanDataSet& dataSet,
                   const quilbase::clsPCollection<quilbase::clsCStrings>& lines, int first,
                   const quilbase::clsCInts& targets, const AnsiString& unheld,
                   MergeValues& values);
    // Writes the checked values, each line into the row its key piece names
    // or a new one; the rows written.
    int PasteLines(TZorvanDataSet& dataSet,
                   const quilbase::clsPCollection<quilbase::clsCStrings>& lines, int first,
                   const quilbase::clsCInts& targets, const MergeValues& values);
    void FitColumn();
    // PasteText's parts: the cells' targets (from a line of names or in
    // the shown order) and the pieces checked, before anything is written;
    // then the writing.
    struct PastePlan;
    bool PlanPaste(TZorvanDataSet& dataSet,
                   const quilbase::clsPCollection<quilbase::clsCStrings>& lines, PastePlan& plan,
                   AnsiString& refusal);
    bool CheckPaste(TZorvanDataSet& dataSet,
                    const quilbase::clsPCollection<quilbase::clsCStrings>& lines, PastePlan& plan,
                    const AnsiString& unheld, AnsiString& refusal);
    void WritePaste(TZorvanDataSet& dataSet, const PastePlan& plan, TGridPaste& result);

    clsBinding FBinding{this};
    AnsiString FHiddenColumns;
    // Per shown column, in the data set's field order: name (as key), field
    // index, title; the type letters per field index; the linked fields.
    quilbase::clsStrings FShownNames;
    quilbase::clsCInts FColumnMap;
    quilbase::clsStrings FTitles;
    quilbase::clsString FFieldTypes;
    quilbase::clsStrings FLinkedFields;
    bool FRebuilding = false;
    quilbase::clsString FMergeError;
    quilbase::clsString FKeystrokeError;
    int FLastCol = -1, FLastRow = -1;
    int FMouseX = -1, FMouseY = -1;
    // The cell the editor opened on and its value then; a text written by
    // PostEditor becomes the opening text.
    int FOpenCol = -1, FOpenRow = -1;
    bool FOpenHadRow = false;
    AnsiString FOpenText;
    quilbase::clsString FOpenValue;
    // What the open editor's keystrokes and picks last wrote into its cell
    // (none yet): the hand-back undoes only that, never a value another
    // control wrote into the cell meanwhile.
    std::optional<quilbase::clsString> FEditorWrote;
    // The text PostEditor last refused by the field's rules, in the open
    // editor's cell: left again as it was (a click on the check mark after
    // Enter), it is refused without a second warning.
    std::optional<AnsiString> FRefusedText;
};
