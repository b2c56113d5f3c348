/*
 * Fills the grid from a data set and carries what the user types, pastes, moves or deletes back to
 * it. Reload rebuilds the headers and the list of source columns together, and from then on a
 * shown column reaches its field through that list. Typed text is first judged, then stored in the
 * form the judgement gave; a paste judges its whole text before the first write. While the grid is
 * disconnected, cell reads give empty text and cell writes do nothing, which lets a reload empty
 * and refill it quietly.
 */
#include "components/controls/Zorvgridtcp.h"
#include "components/controls/Fieldtext.h"

#include "QuilBase/Scopes.h"
#include "components/controls/Zorvandataset.h"
#include "components/controls/Zorvandatasource.h"
#include "components/controls/Zorvaninput.h"
#include "components/controls/Zorvarrayindex.h"
#include "components/controls/Zorvmemo.h"
#include "table/Fieldinput.h"
#include "utilities/core/Utilitiescomuni.h"

#include <algorithm>
#include <optional>
#include <vector>

using quilbase::clsCInts;
using quilbase::clsString;
using quilbase::clsStrings;

namespace {

// Three buttons of 18 pixels: room for "0", "<" and ">".
constexpr int kArrayIndexWidth = 54;

} // namespace

TZorvGridTcp::TZorvGridTcp(TComponent* owner) : TZorvGridZorvan(owner) {
    // In the designer no child is made, so FArrayIndex stays null and every use of it is tested
    // first.
    if (ComponentState().Contains(csDesigning)) return;
    FArrayIndex = new TZorvArrayIndex(this);
    FArrayIndex->SetParent(this);
    FArrayIndex->SetBounds(0, 0, kArrayIndexWidth, 20);
    FArrayIndex->SetVisible(false);
}

TZorvGridTcp::~TZorvGridTcp() {
    // Called while this class's overrides are still in place: once this body ends, virtual calls
    // reach only the base versions.
    BeginDestruction();
}

void TZorvGridTcp::Loaded() {
    if (FArrayIndex) {
        FArrayIndex->SetName(Name() + "_ArrayIndex");
        // In the constructor ZorvanDataSource is still null, so the child can be bound only here.
        FArrayIndex->SetZorvanDataSource(ZorvanDataSource);
    }
    TZorvGridZorvan::Loaded();
}

int TZorvGridTcp::GetSourceCol(int ACol) const {
    // With fields 0 to 3 and field 1 hidden the list holds 0, 2, 3: shown column 1 gives 2, shown
    // column 3 gives -1.
    const int* column = FSourceCols.Get(ACol);
    return column ? *column : -1;
}

TZorvanDataSet* TZorvGridTcp::LiveDataSet() const {
    TZorvanDataSet* dataSet = GetZorvanDataSet();
    return GetConnected() && dataSet && dataSet->GetConnected() ? dataSet : nullptr;
}

void TZorvGridTcp::FollowWithArrayIndex(bool show) {
    if (!FArrayIndex) return;
    FArrayIndex->SetColumn(GetSourceCol(Col));
    FArrayIndex->Reload(show);
}

// --- Reloading ----------------------------------------------------------------------------

bool TZorvGridTcp::Reload(const bool connect) {
    if (!IsDestroying()) {
        // Disconnecting comes first, so that LiveDataSet answers null for as long as the columns
        // and rows are being replaced.
        SetConnected(false);
        try {
            FColHeaders.Clear(true);
            FSourceCols.Clear({.deleteItems = true});
            SetRowCount(0);
            SetColCount(0);
            // Invariant 3: straight to (0, 0), so the data set's cursor
            // does not follow the emptied grid to its first row.
            Col = 0;
            Row = 0;
            SetEditor(false, false);
            TZorvanDataSource* source = ZorvanDataSource;
            TZorvanDataSet* dataSet = GetZorvanDataSet();
            if (source && source->GetConnected() && dataSet && dataSet->GetConnected()) {
                clsStrings hidden;
                hidden.Split(ToCls(HiddenColumns), ',', clsStrings::kSplitValue, {.trim = true});
                dataSet->GetFieldNames(FColHeaders);
                // A hidden field's header is blanked rather than removed, so that i stays the
                // field's number during the loop; RemoveEmpty closes the gaps afterwards. With
                // fields A, B, C and B hidden, FSourceCols becomes 0, 2 and the headers become A,
                // C.
                for (int i = 0; i < FColHeaders.Count(); ++i) {
                    if (hidden.IndexOfText(FColHeaders.ValueAt(i)) < 0)
                        FSourceCols.AddValue(i, 1);
                    else
                        FColHeaders.SetValueAt(i, clsString());
                }
                FColHeaders.RemoveEmpty();
                SetColCount(FSourceCols.Count());
                SetRowCount(dataSet->GetRowCount());
                TZorvGrid::Reload(false);
                for (int c = 0; c < ColCount; ++c)
                    FColWidths.AddValue(dataSet->GetColWidth(GetSourceCol(c)), 1);
                SetEditor(false, false);
                SetCol(0);
                // The row comes from the cursor itself, so handing it back through RowColChanged
                // moves the data set nowhere.
                SetRow(dataSet->GetCurrentRow());
                // Connecting is the last step, once columns, rows and widths agree. With connect
                // false the result is still true, but the cells read as empty until the grid is
                // connected.
                if (connect) SetConnected(true);
                return true;
            }
        } catch (...) {
            // An exception goes no further than this: the editor is hidden, the grid stays
            // disconnected and the caller gets false.
            SetEditor(false, false);
            SetConnected(false);
        }
    }
    Invalidate();
    return false;
}

// --- Cells ----------------------------------------------------------------------------------

clsString TZorvGridTcp::GetCellText(int ACol, int ARow) {
    TZorvanDataSet* dataSet = LiveDataSet();
    return dataSet ? dataSet->GetShownTextFieldByColumn(GetSourceCol(ACol), ARow, kPlainField)
                   : clsString();
}

int TZorvGridTcp::WrittenColumn(TZorvanDataSet& dataSet, int ACol) {
    // One test, column < 0, covers both a position outside the shown columns and the key column.
    // SetEditor applies the same test to make the editor read-only, so typing and storing follow
    // one rule.
    const int column = GetSourceCol(ACol);
    return column == dataSet.GetAutoIncColumn() ? -1 : column;
}

void TZorvGridTcp::SetCellText(int ACol, int ARow, const clsString& Text) {
    TZorvanDataSet* dataSet = LiveDataSet();
    const int column = dataSet ? WrittenColumn(*dataSet, ACol) : -1;
    if (column < 0) return;
    // What is written is the form AcceptTyped returns, not Text itself; a refused text leaves the
    // cell as it was.
    if (const std::optional<clsString> stored = AcceptTyped(*dataSet, column, ToAnsi(Text)))
        StoreTyped(*dataSet, ToAnsi(dataSet->GetFieldName(column)), ARow, [&] {
            return dataSet->SetTextFieldByColumn(column, *stored, ARow, kPlainField);
        });
}

bool TZorvGridTcp::SaveCellText(int ACol, int ARow, const clsString& Text) {
    TZorvanDataSet* dataSet = LiveDataSet();
    // True means that nothing is left pending, so a hidden or unchanged editor and a column that
    // is not written all count as saved. False comes only from a text refused or not stored, and
    // callers such as MoveColumn then stop before they reload.
    if (!dataSet || !EditorVisible() || !Modified()) return true;
    const int column = WrittenColumn(*dataSet, ACol);
    if (column < 0) return true;
    const std::optional<clsString> stored =
        AcceptTyped(*dataSet, column, ToAnsi(Text), FEditor->UnheldCharacters());
    return stored && StoreTyped(*dataSet, ToAnsi(dataSet->GetFieldName(column)), ARow, [&] {
               return dataSet->SetTextFieldByColumn(column, *stored, ARow, kPlainField);
           });
}

bool TZorvGridTcp::IsArray(int ACol) {
    TZorvanDataSet* dataSet = GetZorvanDataSet();
    return GetConnected() && dataSet && dataSet->IsArray(GetSourceCol(ACol));
}

// --- Columns --------------------------------------------------------------------------------

bool TZorvGridTcp::ChangeColWidth(const int ACol, const int Delta) {
    if (!TZorvGridZorvan::ChangeColWidth(ACol, Delta)) return false;
    TZorvanDataSet* dataSet = GetZorvanDataSet();
    if (!dataSet) return false;
    // The width is read back from the grid instead of being worked out from Delta, so the data set
    // keeps what the base class really applied.
    dataSet->SetColWidth(GetSourceCol(ACol), ColWidth(ACol));
    return true;
}

void TZorvGridTcp::ExchangeColumns(int From, int To) {
    TZorvanDataSet* dataSet = GetZorvanDataSet();
    // The reload would drop what the editor holds.
    if (!dataSet || !SaveEditorChanges(EditorVisible())) return;
    // The reload shows the data set's order: an exchange it refuses leaves
    // the columns where they were.
    quilbase::BestEffort(dataSet->ExchangeFields(GetSourceCol(From), GetSourceCol(To)));
    FColHeaders.Clear(true);
    // GetConnected() is evaluated before Reload disconnects the grid, so a connected grid comes
    // back connected and a disconnected one stays so.
    Reload(GetConnected());
}

void TZorvGridTcp::MoveColumn(int From, int To) {
    TZorvanDataSet* dataSet = GetZorvanDataSet();
    // From and To are shown positions, valid only until the reload below, so the pending text is
    // saved while they still name the same columns.
    if (!dataSet || !SaveEditorChanges(EditorVisible())) return;
    // As for an exchange: a move refused leaves the column where it was.
    quilbase::BestEffort(dataSet->MoveField(GetSourceCol(From), GetSourceCol(To)));
    FColHeaders.Clear(true);
    Reload(GetConnected());
}

// --- Rows -----------------------------------------------------------------------------------

bool TZorvGridTcp::AddRows(int Count) {
    TZorvanDataSet* dataSet = GetZorvanDataSet();
    if (!dataSet) return false;
    // Stops at the first row refused and keeps those already made: if the second of three fails,
    // one row stays and the answer is false.
    for (int i = 0; i < Count; ++i)
        if (dataSet->NewDataRow({.move = true}) < 0) return false;
    return true;
}

void TZorvGridTcp::PasteLines(const clsStrings& lines, int ACol, int ARow,
                              const AnsiString& unheld) {
    // Works in three stages: judge the pieces and give each line a row, test the planned rows
    // together, then write. A return from the first two leaves the data set untouched.
    TZorvanDataSet* dataSet = LiveDataSet();
    if (!dataSet) return;
    const int keyColumn = dataSet->GetAutoIncColumn();
    // Stays valid through the planning, since no row is made before the last stage.
    const int rowCount = dataSet->GetRowCount();
    // A line to write: where it stands in the text, the row it updates
    // (kNoRow: a new one) and the value of each column it writes.
    struct Line {
        int line;
        int row;
        // Indexed by the data set's column, not the shown one. An entry without a value leaves its
        // field alone, while an empty text is a value and is written.
        std::vector<std::optional<clsString>> values;
    };
    std::vector<Line> planned;
    const auto refuse = [](int line, const AnsiString& why) {
        AppWarning(PasteRefusal(line + 1, why));
    };

    // Invariant 8: every piece is checked before anything is written, each
    // as a person's text, then each line's row by the data set's rules.
    bool rowsRunOut = false;
    for (int i = 0; i < lines.Count(); ++i) {
        const clsString line = lines.ValueAt(i);
        // A blank line is skipped but still takes its place: pasted at row 5, the lines "a", "",
        // "b" go to rows 5 and 7.
        if (line.IsEmpty()) continue;
        Line planning{i, kNoRow, std::vector<std::optional<clsString>>(
                                     static_cast<std::size_t>(dataSet->GetColCount()))};
        // The key its key piece gives, 0 for a new row, -1 without one.
        int key = -1;
        int col = ACol;
        // GetToken moves pos on and makes it negative after the last piece. The column advances in
        // the loop header, so a piece skipped by continue still uses up its column; pieces beyond
        // the last shown column are dropped.
        for (int pos = 0; pos >= 0; ++col) {
            const clsString piece = quilbase::GetToken(line, '\t', pos);
            const int column = GetSourceCol(col);
            if (column < 0) continue;
            const AnsiString label = dataSet->FieldLabel(column);
            // The characters Windows-1252 cannot hold read as '?'.
            if (!unheld.IsEmpty() && piece.Find('?') >= 0) {
                refuse(i, UnheldRefusal(label, unheld));
                return;
            }
            const TZorvanDataSet::TFieldText judged =
                JudgeFieldText(*dataSet, column, piece,
                               {.by = TZorvanDataSet::TLinkBy::KeyOrText, .label = label});
            if (!judged.accepted) {
                refuse(i, judged.refusal);
                return;
            }
            // The key goes into key and never into values, so it is not written. A key below 1
            // becomes 0, which keeps it apart from -1, a line with no key piece.
            if (column == keyColumn)
                key = std::max(judged.stored.ToInt(), 0);
            else
                planning.values[static_cast<std::size_t>(column)] = judged.stored;
        }
        if (rowsRunOut) continue;
        // Found by its key, else the line's own place from ARow on; a new
        // row past the end.
        int row = key < 0 ? ARow + i : -1;
        if (key > 0)
            row = dataSet->FindRowByIntColumn(keyColumn, key, TZorvanDataSet::dsLocateFirst);
        if (row < 0 || row >= rowCount) {
            if (Options.Contains(mgNoAutomaticAddRow)) {
                // When rows may not be added, a keyless line past the end means that the later
                // places are past it too, so no further line is planned, though their pieces are
                // still judged. A keyed line without a row drops only itself.
                rowsRunOut = key < 0;
                continue;
            }
            row = kNoRow;
        }
        planning.row = row;
        planned.push_back(std::move(planning));
    }
    // One set is handed from line to line in text order, so the check of a line can take the
    // earlier ones into account.
    TZorvanDataSet::LinkKeys seen;
    for (const Line& l : planned) {
        if (const AnsiString why = dataSet->WrittenRowRefusal(l.row, l.values, seen);
            !why.IsEmpty()) {
            refuse(l.line, why);
            return;
        }
    }
    if (planned.empty()) return;
    // This refusal belongs to no single line, so its warning carries no line number.
    if (const AnsiString why = dataSet->RowRefusal(); !why.IsEmpty()) {
        AppWarning("Non ho incollato nulla: " + why + ".");
        return;
    }

    // A write the data set still does not take is told and ends the paste.
    for (const Line& l : planned) {
        // New rows are made one at a time, just before their values are written; if a later step
        // fails, nothing here takes back the rows and cells already written.
        const int row = l.row == kNoRow ? dataSet->NewDataRow({}) : l.row;
        if (row < 0) {
            AppWarning("Ho smesso di incollare alla riga " + CountText(l.line + 1) +
                       " del testo: la tabella non ha preso una riga nuova.");
            return;
        }
        for (std::size_t column = 0; column < l.values.size(); ++column) {
            const std::optional<clsString>& value = l.values[column];
            const int c = static_cast<int>(column);
            if (value && !StoreTyped(*dataSet, ToAnsi(dataSet->GetFieldName(c)), row, [&] {
                    return dataSet->SetTextFieldByColumn(c, *value, row, kPlainField);
                }))
                return;
        }
    }
}

int TZorvGridTcp::DuplicateRow(const int ARow) {
    TZorvanDataSet* dataSet = GetZorvanDataSet();
    // The data set answers with a row number, where 0 is a valid row and a negative one a failure;
    // the grid turns it into 1 or 0.
    return dataSet && dataSet->DuplicateRow(ARow, {}) >= 0 ? 1 : 0;
}

int TZorvGridTcp::DeleteRow(const int ARow) {
    TZorvanDataSet* dataSet = GetZorvanDataSet();
    return dataSet && dataSet->DeleteRow(ARow) ? 1 : 0;
}

int TZorvGridTcp::DeleteRows(const clsCInts& Rows) {
    TZorvanDataSet* dataSet = GetZorvanDataSet();
    // The answer is 1 for success, not the number of rows: deleting three rows also gives 1.
    return dataSet && dataSet->DeleteRows(Rows) ? 1 : 0;
}

namespace {

// The data set's export of the listed rows, as the grid's options ask.
TZorvanDataSet::TextExportOptions ListedRows(TZorvGrid::RowTextOptions o) {
    return {.trim = o.trim, .mode = o.mode, .listedOnly = true, .header = o.header};
}

} // namespace

bool TZorvGridTcp::SaveToList(clsStrings& List, const clsCInts& Rows, RowTextOptions options) {
    TZorvanDataSet* dataSet = GetZorvanDataSet();
    return dataSet && dataSet->SaveToList(List, ListedRows(options), Rows);
}

bool TZorvGridTcp::SaveToTxt(const clsString& FileName, const clsCInts& Rows,
                             RowTextOptions options) const {
    TZorvanDataSet* dataSet = GetZorvanDataSet();
    return dataSet && dataSet->SaveToTxt(FileName, ListedRows(options), Rows);
}

// --- Current cell and the editor ----------------------------------------------------------

void TZorvGridTcp::RowColChanged(int OldCol, int OldRow) {
    if (TZorvanDataSet* dataSet = GetZorvanDataSet()) {
        // The cursor moves before the child and the base class react, so both find the data set on
        // the new row.
        if (OldRow != Row) dataSet->SetCurrentRow(Row);
        FollowWithArrayIndex(EditorVisible());
    }
    TZorvGridZorvan::RowColChanged(OldCol, OldRow);
}

bool TZorvGridTcp::SetEditor(bool visible, bool focus) {
    // The base class goes first, because the read-only state below is set on the editor it leaves
    // in place. That state is worked out again at each call, since one editor serves all the
    // cells.
    const bool answer = TZorvGridZorvan::SetEditor(visible, focus);
    if (FEditor) {
        TZorvanDataSet* dataSet = LiveDataSet();
        FEditor->SetReadOnly(GetReadOnly() || (dataSet && WrittenColumn(*dataSet, Col) < 0));
    }
    FollowWithArrayIndex(visible && EditorVisible());
    return answer;
}

void TZorvGridTcp::EditorResized(const TRect& frame) {
    TZorvGrid::EditorResized(frame);
    const int h = frame.Bottom - frame.Top;
    if (FArrayIndex) {
        FArrayIndex->SetColumn(GetSourceCol(Col));
        FArrayIndex->Reload(true);
    }
    if (FEditor) {
        if (MaximizeEditor) {
            // The maximized editor starts one cell height down and fills the rest: with GridHeight
            // 300 and h 20 it has top 20 and height 279.
            FEditor->SetTop(h);
            FEditor->SetHeight(GridHeight - FEditor->Top() - 1);
        }
        // Only the maximized editor keeps Return for itself, in step with EditorKeyPress, which
        // otherwise moves to another cell.
        FEditor->SetWantReturns(MaximizeEditor);
        FEditor->SetWantTabs(MaximizeEditor);
        FEditor->SetWordWrap(MaximizeEditor);
    }
    if (!FArrayIndex || !FEditor) return;
    // Reloaded again now that the editor has its place, because the Visible test below decides
    // whether the editor gives up any width.
    FArrayIndex->Reload(true);
    if (!FArrayIndex->Visible()) return;
    const int editorWidth = FEditor->Width();
    const int width = FArrayIndex->Width();
    // The child takes its width from the editor's right end: an editor at 100, 200 wide, with a
    // child of 54 shrinks to 146 and the child starts at 246. The full width was read beforehand
    // for that reason.
    FEditor->SetWidth(editorWidth - width);
    FArrayIndex->SetBounds(FEditor->Left() + editorWidth - width, FEditor->Top(), width, h);
    FArrayIndex->SetParent(this);
    FArrayIndex->BringToFront();
    FArrayIndex->Reload(true);
}
