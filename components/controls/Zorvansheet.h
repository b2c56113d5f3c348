// Zorvansheet: TZorvanSheet, the spreadsheet grid over the cell records
// (ZSYST_CELLS) of one sheet of an archive, bound through a data source to a
// data set whose query returns them. It shows each cell at its Row and
// Column, computes formula cells as it draws them, applies the display
// styles of ZSYST_STYLES, shows and stores the row and column sizes of the
// sheet's ZSYST_SHEETS record, writes what is typed into Value, follows the
// data set's cursor, and offers the sheet operations of the archive and an
// import of XBRL instance documents.
//
// Addresses: grid row r >= FixedRows is sheet row r - FixedRows + 1, grid
// column c >= FixedCols sheet column c - FixedCols + 1; grid row 0 shows the
// column letters, grid column 0 the row numbers.
//
// Stored sizes: element n of ColumnWidths (RowHeights) is column (row) n in
// tenths of a millimetre, element 0 the header, 0 the default size, a
// negative value hidden with its absolute value as the size when shown.
//
//   kind                      reaction
//   1, 8, 2048                hide the editor, repaint (8: the source is
//                             forgotten)
//   2, 4                      ShowData
//   16, 128, 512, 1024        repaint
//   64                        follow the data set's cursor
//   any other                 nothing
//
// Invariants:
//   1. The grid keeps no texts: each comes from GetEditText. Drawing a
//      formula cell computes it and writes its Value and Error, so drawing
//      marks the archive modified.
//      A formula whose evaluation fails (a division by zero) is drawn as
//      kErrorMark; its Value stays the empty result, its Error the
//      archive's text.
//   2. While the loading flag is set (ShowData) no size is stored; every
//      other width or height change, a width of 0 set while drawing a hidden
//      column included, stores all the sheet's sizes, element 0 as 0 and
//      hidden ones kept hidden.
//   3. The busy flag keeps NotifyMe, the selecting flag SelectCell, from
//      running inside itself; SelectCell allows every cell.
//   4. Typed text goes into Value, never into Formula; a new cell record
//      carries the sheet's id, and an empty text makes no record.
//   5. ImportXBRL reads and checks the whole instance before it changes
//      anything: a text cut short or damaged, or whose root is no xbrl
//      element, is refused with a warning (naming the line where the reading
//      stopped) and leaves the variables and the cells as they were.
//      Elements are known by their local name, whatever their prefix.
//      Imported texts are values, never formulas, keep their quotes and keep
//      to their five columns.
//   6. The sheet operations and ImportXBRL answer false after a failure and
//      keep what the archive raised in GetSheetError; what a person's typing,
//      cursor move or dragged size raises goes on to the layer, which shows
//      it; the paint leaves a cell it cannot draw.
//   7. The binding rules of Zorvanbinding.h hold (key "FZorvanDataSource",
//      every kind).
//
// The unit leaves the cell records to the archive's sheet operations; after
// any of them but HideSheetElements the grid keeps its size until the next
// ShowData.
#pragma once

#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"
#include "components/controls/Zorvanbinding.h"
#include "platform/vcl/gui/Grids.h"

class TZorvanArchive;
class TZorvanDataSet;

// What a cell whose formula fails shows.
inline constexpr const char* kErrorMark = "#ERR";
class TZorvanDataSource;

class TZorvanSheet : public TCustomGrid {
public:
    explicit TZorvanSheet(TComponent* owner);
    ~TZorvanSheet() override;

    // --- Binding -----------------------------------------------------------------
    // Linking only: the sheet shows data at the source's next notification.
    void SetZorvanDataSource(TZorvanDataSource* value) { FBinding.SetSource(value); }
    TZorvanDataSource* GetZorvanDataSource() const { return FBinding.Source.Get(); }
    // The sheet's hub; null while it is destroyed.
    clsComponentNotify* GetNotify() const { return FBinding.Hub(); }

    void Dispatch(void* message) override;
    bool NotifyMe(const clsNotifyMessage* message);

    // --- Grid ----------------------------------------------------------------------
    // Rebuilds the grid's size and its row and column sizes from the sheet.
    void ShowData();
    // The data-set row of the cell, or a negative value; with move the
    // data set's cursor goes to it.
    int SelectDataSetRow(int row, int col, bool move);
    AnsiString GetCellText(int col, int row);
    // The archive's evaluation of formula and its error text (what the
    // archive raised is the error too); the empty text, error untouched,
    // without a data set or an archive.
    quilbase::clsString Compute(const quilbase::clsString& formula, quilbase::clsString& error);

    bool GetShowHidden() const { return FShowHidden; }
    // Stores the value; ShowData when it changed.
    void SetShowHidden(bool value);
    int GetSheetID() const { return FSheetID; }
    // Stores the value; ShowData when it changed. -1: found from the data set.
    void SetSheetID(int value);

    // --- Sheet operations (each repaints) -------------------------------------------
    // Why the last operation (or ImportXBRL) that raised answered false;
    // kept until the next such failure.
    const quilbase::clsString& GetSheetError() const { return FSheetError; }
    // Recalculates every sheet of the archive.
    bool Compute();
    // True when records were added.
    bool FillSheet();
    void DefaultSheetColumnWidths();
    void DefaultSheetRowHeights();
    bool MergeSheetFromCSV(int row, int col, const quilbase::clsCStrings& lines, char separator,
                           char quote);
    bool InsertSheetElements(int row, int rowCount, int col, int colCount);
    bool RemoveSheetElements(int row, int rowCount, int col, int colCount);
    // Toggles hidden, then ShowData.
    bool HideSheetElements(int row, int rowCount, int col, int colCount);

    // Replaces the sheet's rows below the first by the facts of an XBRL
    // instance, the elements that carry a contextRef (invariant 5).
    bool ImportXBRL(const quilbase::clsString& xml);

protected:
    void DrawCell(int col, int row, const TRect& rect, TGridDrawState state) override;
    bool SelectCell(int col, int row) override;
    AnsiString GetEditText(int col, int row) override;
    void SetEditText(int col, int row, const AnsiString& value) override;
    void ColWidthsChanged() override;
    void RowHeightsChanged() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    // The bound data set while it is connected, else null.
    TZorvanDataSet* DataSet() const { return FBinding.DataSet(); }
    // The connected data set's archive component, else null.
    TZorvanArchive* Archive() const;
    // SheetID found from the data set's master or its query text; false
    // when neither gives one.
    bool FindSheetID(TZorvanDataSet& dataSet, int& id);
    void ReadSizes(TZorvanArchive& archive);
    void FollowCursor(bool editing);
    // Stores every width (columns) or height as the sheet's sizes.
    void StoreSizes(bool columns);
    // Applies the cell's style to the canvas; the text drawn may change.
    void ApplyStyle(TZorvanArchive& archive, int style, quilbase::clsString& text, int& flags,
                    TColor& background);
    // GetEditText's text; failed tells a formula cell whose evaluation
    // failed.
    AnsiString CellText(int col, int row, bool& failed);
    // Compute, with failed set when the archive reports an error.
    quilbase::clsString Evaluate(const quilbase::clsString& formula, quilbase::clsString& error,
                                 bool& failed);
    // Pixels and tenths of a millimetre on the sheet's canvas.
    int Dmm(int pixels);
    // A sheet operation: operation's answer with the archive, refused
    // without one or after a failure; the sheet repaints either way.
    template <class Result, class Operation> Result OnSheet(Result refused, Operation&& operation);

    // The link to ZorvanDataSource and the sheet's own hub.
    clsBinding FBinding{this};
    bool FBusy = false;
    // Shown pixel sizes of the data columns and rows; 0 hidden.
    quilbase::clsCInts FShownCols;
    quilbase::clsCInts FShownRows;
    bool FShowHidden = false;
    int FSheetID = -1;
    bool FLoading = false;
    bool FSelecting = false;
    quilbase::clsString FSheetError;
    // The query's columns of Row, Column, Formula, Value, Error, idStyle.
    int FRowCol = -1, FColumnCol = -1, FFormulaCol = -1, FValueCol = -1, FErrorCol = -1,
        FStyleCol = -1;
    int FCurrentRow = -1, FCurrentCol = -1;
    // SheetID came from the data set, so each ShowData finds it again.
    bool FSheetFound = false;
};
