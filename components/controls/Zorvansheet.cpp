// Zorvansheet: binding, rebuilding, cell texts, drawing, cursor, sizes, the
// sheet operations and the XBRL import of TZorvanSheet (declared in
// Zorvansheet.h); the instance is read by the archive engine, beside its
// sheet import.
#include "components/controls/Zorvansheet.h"

#include "QuilBase/Baseutils.h"
#include "QuilBase/Clsstrings.h"
#include "QuilBase/Clsxml.h"
#include "QuilBase/Scopes.h"
#include "archive/Clsarchivio.h"
#include "components/controls/Zorvandataset.h"
#include "components/controls/Zorvandatasource.h"
#include "components/controls/Zorvaninput.h"
#include "components/data/Zorvanscope.h"
#include "platform/vcl/core/Sysutils.h"
#include "table/Memorypolicy.h"
#include "utilities/core/Utilitiescomuni.h"
#include "utilities/gui/Utilitiesgrafiche.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

using quilbase::clsCInts;
using quilbase::clsCStrings;
using quilbase::clsString;
using quilbase::clsStrings;
using quilbase::clsXML;

namespace {

// Headers and cells without a record.
constexpr TColor kSheetGrey = 0xC0C0C0;
constexpr TColor kSheetWhite = 0xFFFFFF;
// Format flags of every cell, and of a cell of the plain style.
constexpr int kCellFlags = 1;
constexpr int kPlainFlags = static_cast<int>(0x80000000u);
constexpr int kPlainSize = 10;
// Pixels between a cell's text and its left and right edges.
constexpr int kTextInset = 2;

// The grid's count for the largest address: one empty row or column after
// it, the engine's largest sheet address at most.
int GridCount(int largest, int fixed, int most) {
    return std::clamp(largest, 0, most) + fixed + 1;
}

} // namespace

TZorvanSheet::TZorvanSheet(TComponent* owner) : TCustomGrid(owner) {}

TZorvanSheet::~TZorvanSheet() {
    Destroying();
    FBinding.Release();
}

TZorvanArchive* TZorvanSheet::Archive() const {
    TZorvanDataSet* dataSet = DataSet();
    return dataSet ? dataSet->GetZorvanArchive() : nullptr;
}

int TZorvanSheet::Dmm(int pixels) {
    return PixelsToDmm(Canvas(), pixels, 0);
}

// --- Binding and notifications -------------------------------------------------------

void TZorvanSheet::Dispatch(void* message) {
    if (FBinding.Receive(message, [this](const clsNotifyMessage* m) { return NotifyMe(m); }))
        return;
    TCustomGrid::Dispatch(message);
}

bool TZorvanSheet::NotifyMe(const clsNotifyMessage* message) {
    if (FBusy || !message) return false;
    const quilbase::clsFlagScope busy(FBusy);
    return quilbase::Quietly(false, [&] {
        const bool editing = EditorMode();
        if (FBinding.ReactAsGrid(*this, *message, [this] { ShowData(); }) ==
            TGridReaction::FollowCursor)
            FollowCursor(editing);
        return true;
    });
}

void TZorvanSheet::Notification(TComponent* component, TOperation operation) {
    if (operation == opRemove) FBinding.Forget(component);
    TCustomGrid::Notification(component, operation);
}

void TZorvanSheet::FollowCursor(bool editing) {
    if (FCurrentRow >= 0 && FCurrentCol >= 0) InvalidateCell(FCurrentCol, FCurrentRow);
    TZorvanDataSet* dataSet = DataSet();
    if (!dataSet || dataSet->GetCurrentRow() < 0) return;
    // Wide: a stored address may be anything.
    const std::int64_t row =
        std::int64_t(dataSet->GetIntFieldByColumn(FRowCol, kCurrentRow, kPlainField)) + FixedRows() - 1;
    const std::int64_t col =
        std::int64_t(dataSet->GetIntFieldByColumn(FColumnCol, kCurrentRow, kPlainField)) + FixedCols() - 1;
    if (row < FixedRows() || row >= RowCount() || col < FixedCols() || col >= ColCount()) return;
    FCurrentRow = static_cast<int>(row);
    FCurrentCol = static_cast<int>(col);
    InvalidateCell(FCurrentCol, FCurrentRow);
    SetSelection(TGridRect{FCurrentCol, FCurrentRow, FCurrentCol, FCurrentRow});
    if (editing) ShowEditor();
}

// --- Rebuilding ----------------------------------------------------------------------------

void TZorvanSheet::SetShowHidden(bool value) {
    if (value == FShowHidden) return;
    FShowHidden = value;
    ShowData();
}

void TZorvanSheet::SetSheetID(int value) {
    FSheetFound = false;
    if (value == FSheetID) return;
    FSheetID = value;
    ShowData();
}

bool TZorvanSheet::FindSheetID(TZorvanDataSet& dataSet, int& id) {
    if (TZorvanDataSet* master = dataSet.GetMasterSource()) {
        id = master->GetIntFieldByName("idSheet", kCurrentRow, kPlainField);
        return true;
    }
    const clsString sql = ToCls(dataSet.GetSql());
    const clsString key("idSheet=");
    const int at = sql.Find(key, 0, {.caseSensitive = false});
    if (at <= 0) return false;
    int pos = at + key.Length();
    const clsString number = quilbase::GetToken(sql, ' ', pos);
    const int digit = number.Length() > 0 && number[0] == '-' ? 1 : 0;
    if (number.Length() <= digit || number[digit] < '0' || number[digit] > '9') return false;
    id = number.ToInt();
    return true;
}

void TZorvanSheet::ShowData() {
    quilbase::Quietly([&] {
        HideEditor();
        const quilbase::clsFlagScope loading(FLoading);
        FShownCols.Clear({.deleteItems = true});
        FShownRows.Clear({.deleteItems = true});
        FRowCol = FColumnCol = FFormulaCol = FValueCol = FErrorCol = -1;
        SetColCount(FixedCols() + 1);
        SetRowCount(FixedRows() + 1);
        // From the default sizes: a sheet without sizes may have had its
        // cells hidden while drawn, and ShowHidden must show them again.
        SetColWidths(FixedCols(), DefaultColWidth());
        SetRowHeights(FixedRows(), DefaultRowHeight());
        TZorvanDataSet* dataSet = DataSet();
        TZorvanArchive* archive = Archive();
        if (dataSet && archive) {
            if (dataSet->GetRowCount() == 0) HideEditor();
            FRowCol = dataSet->GetFieldColumn("Row");
            FColumnCol = dataSet->GetFieldColumn("Column");
            FFormulaCol = dataSet->GetFieldColumn("Formula");
            FValueCol = dataSet->GetFieldColumn("Value");
            FErrorCol = dataSet->GetFieldColumn("Error");
            FStyleCol = dataSet->GetFieldColumn("idStyle");
            // A sheet found from the data set is found again: a detail's
            // master may have moved to another sheet.
            if (int id = -1; (FSheetID < 0 || FSheetFound) && FindSheetID(*dataSet, id)) {
                FSheetID = id;
                FSheetFound = true;
            }
            const clsString where = clsString(" where idSheet=") + FSheetID;
            SetRowCount(GridCount(
                archive->QueryInt("select Row from ZSYST_CELLS" + where + " order by Row desc", 0),
                FixedRows(), zorvan::clsArchivio::kSheetMaxRow));
            SetColCount(GridCount(archive->QueryInt("select Column from ZSYST_CELLS" + where +
                                                        " order by Column desc",
                                                    0),
                                  FixedCols(), zorvan::clsArchivio::kSheetMaxColumn));
            ReadSizes(*archive);
        }
    });
    Invalidate();
}

void TZorvanSheet::ReadSizes(TZorvanArchive& archive) {
    const TZorvanQueryHandle query(archive, clsString("select * from ZSYST_SHEETS where idSheet=") +
                                                FSheetID);
    const int handle = query.Get();
    if (handle < 0) return;
    archive.SqlFirst(handle);
    if (archive.SqlEof(handle)) return;
    // Stored tenths of a millimetre to shown pixels: 0 the default, negative
    // hidden unless ShowHidden.
    const auto shown = [&](const char* field, int index, int fallback) {
        const int stored = archive.SqlGetIntFieldByName(handle, field, index);
        if (stored == 0) return fallback;
        if (stored < 0 && !FShowHidden) return 0;
        return DmmToPixels(Canvas(), stored < 0 ? -stored : stored, 0);
    };
    for (int c = FixedCols(); c < ColCount(); ++c) {
        const int width = shown("ColumnWidths", c - FixedCols() + 1, DefaultColWidth());
        SetColWidths(c, width);
        FShownCols.AddValue(width, 1);
    }
    for (int r = FixedRows(); r < RowCount(); ++r) {
        const int height = shown("RowHeights", r - FixedRows() + 1, DefaultRowHeight());
        SetRowHeights(r, height);
        FShownRows.AddValue(height, 1);
    }
}

// --- Cell texts --------------------------------------------------------------------------------

int TZorvanSheet::SelectDataSetRow(int row, int col, bool move) {
    TZorvanDataSet* dataSet = DataSet();
    if (!dataSet) return -1;
    clsCInts columns, address;
    columns.AddValue(FRowCol, 1);
    columns.AddValue(FColumnCol, 1);
    address.AddValue(row - FixedRows() + 1, 1);
    address.AddValue(col - FixedCols() + 1, 1);
    return dataSet->FindRowByColumns(
        columns, address, move ? TZorvanDataSet::dsFindFirst : TZorvanDataSet::dsLocateFirst);
}

AnsiString TZorvanSheet::GetEditText(int col, int row) {
    bool failed = false;
    return CellText(col, row, failed);
}

AnsiString TZorvanSheet::CellText(int col, int row, bool& failed) {
    failed = false;
    TZorvanDataSet* dataSet = DataSet();
    if (!dataSet) return AnsiString();
    if (row >= FixedRows() && col >= FixedCols()) {
        const int at = SelectDataSetRow(row, col, false);
        if (at < 0) return AnsiString();
        const clsString formula = dataSet->GetTextFieldByColumn(FFormulaCol, at, kPlainField);
        if (formula.IsEmpty())
            return ToAnsi(dataSet->GetTextFieldByColumn(FValueCol, at, kPlainField));
        clsString error;
        const clsString value = Evaluate(formula, error, failed);
        // Kept in the cell's row at every draw; a row that keeps its old
        // value still shows the one computed here.
        quilbase::BestEffort(dataSet->SetTextFieldByColumn(FValueCol, value, at, kPlainField));
        quilbase::BestEffort(dataSet->SetTextFieldByColumn(FErrorCol, error, at, kPlainField));
        return ToAnsi(value);
    }
    if (row == 0 && col >= FixedCols()) return ToAnsi(quilbase::ColumnName(col - FixedCols() + 1));
    if (col == 0 && row >= FixedRows()) return ToAnsi(clsString() + (row - FixedRows() + 1));
    return AnsiString();
}

AnsiString TZorvanSheet::GetCellText(int col, int row) {
    return GetEditText(col, row);
}

// A person's typing: what the archive raises goes on to the layer, and so
// does a write the data set refuses, as an error naming the field and why.
void TZorvanSheet::SetEditText(int col, int row, const AnsiString& value) {
    TZorvanDataSet* dataSet = DataSet();
    const int sheetRow = row - FixedRows() + 1, sheetCol = col - FixedCols() + 1;
    if (!dataSet || sheetRow < 1 || sheetCol < 1) return;
    const auto written = [&](bool taken, const AnsiString& field) {
        if (!taken) throw Exception(UnwrittenRefusal(field, dataSet->WriteRefusal(kCurrentRow)));
    };
    if (SelectDataSetRow(row, col, true) < 0) {
        // Closing the editor on an empty cell hands over an empty text.
        if (value.IsEmpty()) return;
        if (dataSet->NewDataRow({.move = true}) < 0) return;
        written(dataSet->SetIntFieldByColumn(FRowCol, sheetRow, kCurrentRow, kPlainField),
                dataSet->FieldLabel(FRowCol));
        written(dataSet->SetIntFieldByColumn(FColumnCol, sheetCol, kCurrentRow, kPlainField),
                dataSet->FieldLabel(FColumnCol));
        // Else the record would belong to no sheet.
        if (FSheetID >= 0)
            written(dataSet->SetIntFieldByName("idSheet", FSheetID, kCurrentRow, kPlainField),
                    dataSet->FieldLabel(clsString("idSheet")));
    }
    written(dataSet->SetTextFieldByColumn(FValueCol, ToCls(value), kCurrentRow, kPlainField),
            dataSet->FieldLabel(FValueCol));
}

clsString TZorvanSheet::Compute(const clsString& formula, clsString& error) {
    bool failed = false;
    return Evaluate(formula, error, failed);
}

clsString TZorvanSheet::Evaluate(const clsString& formula, clsString& error, bool& failed) {
    failed = false;
    // What the archive raises (a remote one that lost its connection) is the
    // cell's error, as one that it reports.
    clsString raised;
    const clsString result = quilbase::KeepingReason(clsString(), raised, [&] {
        TZorvanArchive* archive = Archive();
        if (!archive) return clsString();
        const clsString computed = archive->Compute(formula);
        failed = archive->GetError(error) != 0;
        return computed;
    });
    if (!raised.IsEmpty()) {
        error = raised;
        failed = true;
    }
    return result;
}

// --- Drawing and the cursor ----------------------------------------------------------------------

bool TZorvanSheet::SelectCell(int col, int row) {
    if (FSelecting) return true;
    const quilbase::clsFlagScope selecting(FSelecting);
    // A cursor move: what it raises goes on to the layer.
    if (DataSet() && row >= FixedRows() && col >= FixedCols()) SelectDataSetRow(row, col, true);
    FCurrentRow = row;
    FCurrentCol = col;
    if (FixedCols() > 0) InvalidateCell(col, row);
    return true;
}

void TZorvanSheet::ApplyStyle(TZorvanArchive& archive, int style, clsString& text, int& flags,
                              TColor& background) {
    TFont* font = Canvas()->Font();
    const TZorvanQueryHandle query(archive, clsString("select * from ZSYST_STYLES where idStyle=") +
                                                std::max(style, 0));
    const int handle = style < 1 ? -1 : query.Get();
    if (handle >= 0) archive.SqlFirst(handle);
    // A style that names no record draws as the plain one, not black on black.
    if (handle < 0 || archive.SqlEof(handle)) {
        flags = kPlainFlags;
        font->SetColor(clBlack);
        font->SetSize(kPlainSize);
        background = kSheetWhite;
        return;
    }
    const int styleFlags = archive.SqlGetSheetFontStyles(handle);
    flags |= styleFlags;
    // The style's font flags shape the font; the drawing routine ignores them.
    TFontStyles fontStyle = font->Style();
    const TFontStyles fromStyle = FrameFontStyle(styleFlags);
    for (TFontStyle s : {fsBold, fsItalic, fsUnderline, fsStrikeOut})
        if (fromStyle.Contains(s)) fontStyle << s;
    font->SetStyle(fontStyle);
    font->SetColor(archive.SqlGetIntFieldByName(handle, "Color", kPlainField));
    if (const int size =
            static_cast<int>(archive.SqlGetDoubleFieldByName(handle, "Size", kPlainField));
        size > 0)
        font->SetSize(size);
    background = archive.SqlGetIntFieldByName(handle, "BackColor", kPlainField);
    const clsString drawFormula = archive.SqlGetTextFieldByName(handle, "DrawFormula", kPlainField);
    if (drawFormula.IsEmpty()) return;
    const TZorvanVariableScope scope(&archive);
    archive.AddVariable2("#TEXT#", text);
    text = archive.Compute(drawFormula);
}

void TZorvanSheet::DrawCell(int col, int row, const TRect& rect, TGridDrawState state) {
    quilbase::Quietly([&] {
        TCanvas* canvas = Canvas();
        canvas->Font()->SetColor(clBlack);
        canvas->Brush()->SetColor(kSheetGrey);
        TFontStyles fontStyle;
        if (state.Contains(gdSelected)) fontStyle << fsBold;
        canvas->Font()->SetStyle(fontStyle);
        TZorvanArchive* archive = Archive();
        if (!archive) return;
        bool failed = false;
        clsString text = ToCls(CellText(col, row, failed));
        int flags = kCellFlags;
        TColor background = kSheetGrey;
        if (row >= FixedRows() && col >= FixedCols()) {
            // Hidden while drawing: this reaches ColWidthsChanged
            // (RowHeightsChanged) like any other change.
            if (!FShowHidden && FShownCols.ValueAt(col - FixedCols()) < 1 && rect.Width() >= 0) {
                SetColWidths(col, 0);
                return;
            }
            if (!FShowHidden && FShownRows.ValueAt(row - FixedRows()) < 1 && rect.Height() > 0) {
                SetRowHeights(row, 0);
                return;
            }
            if (const int at = SelectDataSetRow(row, col, false); at >= 0)
                ApplyStyle(*archive, DataSet()->GetIntFieldByColumn(FStyleCol, at, kPlainField),
                           text, flags, background);
            // A formula that failed shows the mark, not its empty result.
            if (failed) text = kErrorMark;
        }
        canvas->Brush()->SetColor(background);
        if (RowHeights(row) <= 0) return;
        // The text kept off the grid lines, and in the middle of a row
        // higher than it.
        clsTextOutUG block{.canvas = canvas,
                           .text = text,
                           .rect = rect,
                           .style = flags,
                           .indent = 0,
                           .topOffset = 0,
                           .marginX = kTextInset,
                           .marginY = 0,
                           .measureOnly = true,
                           .shadowWidth = 0,
                           .shadowColour = 0,
                           .background = background};
        const int height = TextDraw(block);
        block.topOffset = std::max(0, (rect.Height() - height) / 2);
        block.measureOnly = false;
        TextDraw(block);
    });
}

// --- Sizes
// ------------------------------------------------------------------------------------------

// The grid's own refresh first: a store that raises still leaves the sheet
// showing its new sizes.
void TZorvanSheet::ColWidthsChanged() {
    TCustomGrid::ColWidthsChanged();
    StoreSizes(true);
}

void TZorvanSheet::RowHeightsChanged() {
    TCustomGrid::RowHeightsChanged();
    StoreSizes(false);
}

// A size a person drags: what the archive raises goes on to the layer (a
// hidden column's width set while drawing stays inside the paint).
void TZorvanSheet::StoreSizes(bool columns) {
    if (FLoading) return;
    TZorvanArchive* archive = Archive();
    if (!archive) return;
    clsCInts sizes;
    sizes.AddValue(0, 1);
    if (columns)
        for (int c = FixedCols(); c < ColCount(); ++c)
            sizes.AddValue(Dmm(ColWidths(c)), 1);
    else
        for (int r = FixedRows(); r < RowCount(); ++r)
            sizes.AddValue(Dmm(RowHeights(r)), 1);
    archive->SetSheetColRowDims(FSheetID, sizes, columns);
}

// --- Sheet operations
// -----------------------------------------------------------------------------------

template <class Result, class Operation>
Result TZorvanSheet::OnSheet(Result refused, Operation&& operation) {
    const Result result = quilbase::KeepingReason(refused, FSheetError, [&]() -> Result {
        TZorvanArchive* archive = Archive();
        return archive ? operation(*archive) : refused;
    });
    Invalidate();
    return result;
}

bool TZorvanSheet::Compute() {
    return OnSheet(false, [](TZorvanArchive& archive) { return archive.ComputeSheets(); });
}

bool TZorvanSheet::FillSheet() {
    return OnSheet(
        false, [this](TZorvanArchive& archive) { return archive.FillSheet(FSheetID, 0, 0) > 0; });
}

void TZorvanSheet::DefaultSheetColumnWidths() {
    OnSheet(false, [this](TZorvanArchive& archive) {
        archive.DefaultSheetColRowDim(FSheetID, true, Dmm(DefaultColWidth()));
        return true;
    });
}

void TZorvanSheet::DefaultSheetRowHeights() {
    OnSheet(false, [this](TZorvanArchive& archive) {
        archive.DefaultSheetColRowDim(FSheetID, false, Dmm(DefaultRowHeight()));
        return true;
    });
}

bool TZorvanSheet::MergeSheetFromCSV(int row, int col, const clsCStrings& lines, char separator,
                                     char quote) {
    return OnSheet(false, [&](TZorvanArchive& archive) {
        return archive.MergeSheetFromCSV(FSheetID, row - FixedRows() + 1, col - FixedCols() + 1,
                                         lines, separator, quote);
    });
}

bool TZorvanSheet::InsertSheetElements(int row, int rowCount, int col, int colCount) {
    return OnSheet(false, [&](TZorvanArchive& archive) {
        return archive.InsertSheetElements(FSheetID, row - FixedRows() + 1, rowCount,
                                           col - FixedCols() + 1, colCount, Dmm(DefaultRowHeight()),
                                           Dmm(DefaultColWidth()));
    });
}

bool TZorvanSheet::RemoveSheetElements(int row, int rowCount, int col, int colCount) {
    return OnSheet(false, [&](TZorvanArchive& archive) {
        return archive.RemoveSheetElements(FSheetID, row - FixedRows() + 1, rowCount,
                                           col - FixedCols() + 1, colCount);
    });
}

bool TZorvanSheet::HideSheetElements(int row, int rowCount, int col, int colCount) {
    return OnSheet(false, [&](TZorvanArchive& archive) {
        const bool done = archive.HideShowSheetElements(FSheetID, row - FixedRows() + 1, rowCount,
                                                        col - FixedCols() + 1, colCount);
        ShowData();
        return done;
    });
}

// --- XBRL import
// -------------------------------------------------------------------------------------------

bool TZorvanSheet::ImportXBRL(const clsString& xml) {
    return quilbase::KeepingReason(false, FSheetError, [&] {
        TZorvanArchive* archive = Archive();
        if (!archive || FSheetID < 0) return false;
        // The whole instance is read and its lines made before anything
        // changes: a text refused leaves the variables and the cells as they
        // were.
        zorvan::clsArchivio::XbrlInstance instance;
        clsString refusal;
        if (!zorvan::clsArchivio::ReadXbrlInstance(xml, instance, refusal)) {
            AppWarning("Non ho importato nulla. " + ToAnsi(refusal));
            return false;
        }

        archive->ClearVariables();
        for (const auto& [name, id] : instance.variables)
            archive->AddVariable2(name, id);
        // The instance's values, read with it, reach the variables and the
        // Reference cells without reading the text again.
        if (zorvan::clsArchivio* engine = archive->GetConnected() ? archive->GetEngine() : nullptr)
            engine->SheetImportValues(instance.values);
        const clsString sheet = clsString() + FSheetID;
        // A refused write stops the import, its reason kept as a raise's.
        const auto written = [](bool taken) {
            if (!taken) quilbase::ThrowError("l'archivio non ha accettato le celle importate");
        };
        written(archive->SqlExecute("delete from ZSYST_CELLS where idSheet=" + sheet +
                                    " and Row>1") == 1);
        // What the reading made and no longer needs (the document, its
        // values) goes back to the system before the cells are made: they
        // take as much again from the cell heap's own pages, and the two
        // would stand one on top of the other in the process's peak.
        instance.values = {};
        zorvan::GiveBackFreedMemory();
        // Quote TAB: no piece holds one, so a fact's quotes stay as they came.
        // Facts that did not reach their cells are no import.
        if (!MergeSheetFromCSV(2, 1, instance.lines, '\t', '\t')) return false;

        // The merge takes a text beginning with "=" for a formula: a fact is
        // outside data and stays a value. Only a line holding "=" can have
        // made one, so the cells are read again only then.
        bool formulas = false;
        for (int i = 0; !formulas && i < instance.lines.Count(); ++i)
            if (const clsString* line = instance.lines.Get(i)) formulas = line->Find('=') >= 0;
        if (formulas) {
            const TZorvanQueryHandle imported(
                *archive, "select * from ZSYST_CELLS where idSheet=" + sheet + " and Row>1");
            const int handle = imported.Get();
            const int formulaCol = archive->SqlGetFieldColumn(handle, "Formula");
            const int valueCol = archive->SqlGetFieldColumn(handle, "Value");
            for (archive->SqlFirst(handle); handle >= 0 && !archive->SqlEof(handle);
                 archive->SqlNext(handle)) {
                const clsString formula =
                    archive->SqlGetTextFieldByColumn(handle, formulaCol, kPlainField);
                if (formula.IsEmpty()) continue;
                written(archive->SqlSetTextFieldByColumn(handle, valueCol, formula, kPlainField) ==
                        0);
                written(archive->SqlSetTextFieldByColumn(handle, formulaCol, clsString(),
                                                         kPlainField) == 0);
            }
        }
        Invalidate();
        return true;
    });
}
