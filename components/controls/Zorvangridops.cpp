// Zorvangridops: the row and column operations of TZorvanGrid (declared in
// Zorvangrid.h): keys that append and delete rows, moved columns and rows,
// sizes kept in the data set, the double-click fit and the pastes.
//
// A pasted text is cut into lines at CR LF and into cells at TAB, with no
// quoting; a lone CR or LF stays inside its cell:
//
//   text                 lines (cells)
//   "a\tb\r\nc"          [a, b], [c]
//   "a\t\tc"             [a, "", c]      (the empty cell keeps c third)
//   "a\r\n"              [a], [""]       (a final CR LF: one more, empty line)
//   ""                   none
//
// A line's piece in the auto-increment key's column only finds the row the
// line updates, as the text import of the table engine does:
//
//   key piece                          the line
//   names a row of the data set        updates that row
//   names none, is empty, 0 or less    appends a row with the archive's key
//   is no whole number                 refuses the paste (like any piece its
//                                      column does not hold)
#include "QuilBase/Numbertext.h"
#include "QuilBase/Scopes.h"
#include "archive/Clsarchivio.h"
#include "components/controls/Fieldtext.h"
#include "components/controls/Zorvandataset.h"
#include "components/controls/Zorvandatasource.h"
#include "components/controls/Zorvangrid.h"
#include "components/controls/Fieldtext.h"
#include "components/controls/Zorvaninput.h"
#include "components/data/Zorvanarchive.h"
#include "platform/vcl/gui/Clipbrd.h"
#include "table/Clsfield.h"
#include "table/Fieldinput.h"
#include "utilities/core/Utilitiescomuni.h"
#include "utilities/gui/Utilitiesgrafiche.h"

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <vector>

using quilbase::clsCStrings;
using quilbase::clsPCollection;
using quilbase::clsString;

namespace {

// Within this many pixels of a title's border a double click fits a column.
constexpr int kBorderReach = 8;
// Widths up to this are a column hidden by dragging, not a width to keep.
constexpr int kSmallestKeptWidth = 2;

// The cells of text between separator, empty ones and a last empty one kept.
void CutInto(clsCStrings& out, const clsString& text, char separator) {
    int start = 0;
    for (int i = 0; i <= text.Length(); ++i) {
        if (i < text.Length() && text[i] != separator) continue;
        clsString piece;
        piece.Assign(text.c_str() + start, i - start);
        out.AddValue(piece, 1);
        start = i + 1;
    }
}

// The lines of text, each cut into its cells.
void CutLines(clsPCollection<clsCStrings>& lines, const clsString& text) {
    if (text.IsEmpty()) return;
    clsString marked = text;
    constexpr char kLineMark = '\x01';
    const char markText[] = {kLineMark, '\0'};
    marked.Replace("\r\n", markText);
    clsCStrings pieces;
    CutInto(pieces, marked, kLineMark);
    for (int i = 0; i < pieces.Count(); ++i) {
        auto line = std::make_unique<clsCStrings>();
        CutInto(*line, pieces.ValueAt(i), '\t');
        if (lines.Add(line.get()) < 0) throw std::bad_alloc();
        line.release();
    }
}

} // namespace

// --- Keys ---------------------------------------------------------------------------------

void TZorvanGrid::KeyPress(char& key) {
    if (key == '\r') {
        if (!PostEditor()) {
            // Refused: the editor stays open on its text.
            key = 0;
        } else if (Col() < ColCount() - 1) {
            SetCol(Col() + 1);
        } else if (Row() < RowCount() - 1) {
            const int col = FirstEditableCol();
            SetSelection(TGridRect{col, Row() + 1, col, Row() + 1});
        }
        // On the last cell it only ends the value: the key that ends one
        // makes no row, which would be stored empty (an instalment of 0 %
        // still counted); Down and the form's "new" make rows.
    }
    TCustomGrid::KeyPress(key);
}

namespace {

bool NoShift(TShiftState shift) {
    return !shift.Contains(ssShift) && !shift.Contains(ssCtrl) && !shift.Contains(ssAlt);
}

} // namespace

bool TZorvanGrid::KeepsKey(WORD key, TShiftState shift) {
    return (key == VK_DELETE && shift.Contains(ssCtrl)) ||
           (key == VK_INSERT && NoShift(shift) && OnInsertRow);
}

void TZorvanGrid::KeyDown(WORD& key, TShiftState shift) {
    const bool deleteRow = key == VK_DELETE && shift.Contains(ssCtrl) && Row() >= FixedRows();
    if (key == VK_INSERT && NoShift(shift) && OnInsertRow) {
        key = 0;
        OnInsertRow(this);
        return;
    }
    if (key == VK_ESCAPE) {
        // The text goes back first; a row made and left as it was made goes
        // with it (a row made by mistake).
        TCustomGrid::KeyDown(key, shift);
        TZorvanDataSet* dataSet = DataSet();
        if (dataSet && dataSet->TakeBackBlankRow()) ShowData();
        return;
    }
    if (key == 'V' && shift.Contains(ssCtrl) && OnPaste && !EditorMode()) {
        key = 0;
        OnPaste(this);
        return;
    }
    if (deleteRow && OnDeleteRow) {
        // The form's delete speaks for itself: nothing here swallows it.
        key = 0;
        OnDeleteRow(this);
        return;
    }
    if (key == VK_DOWN && Row() == RowCount() - 1) {
        // A refused editor's text keeps the grid where it is.
        if (!PostEditor())
            key = 0;
        else
            AppendRow();
    } else if (deleteRow) {
        // A row the data set keeps (its OnBeforeDelete cancelled, or it is
        // read-only) stays in the grid for all to see.
        quilbase::BestEffort(DeleteCurrentRow());
    }
    TCustomGrid::KeyDown(key, shift);
}

// --- Rows -----------------------------------------------------------------------------------

bool TZorvanGrid::AppendRow() {
    TZorvanDataSet* dataSet = DataSet();
    if (!dataSet || !PostEditor()) return false;
    // A blank row: taken back when it is left as it was made, and the one
    // row made while the cursor stays on it.
    const int rows = dataSet->GetRowCount();
    const int r = dataSet->NewBlankRow();
    if (r < 0) return false;
    ShowData();
    // The new row's key is the archive's: the editor opens past it.
    const int col = FirstEditableCol();
    SetSelection(TGridRect{col, r + FixedRows(), col, r + FixedRows()});
    ShowEditor();
    return dataSet->GetRowCount() > rows;
}

bool TZorvanGrid::AppendDataRow() {
    return AppendRow() && Row() > FixedRows();
}

bool TZorvanGrid::DeleteCurrentRow() {
    TZorvanDataSet* dataSet = DataSet();
    if (!dataSet || Row() < FixedRows() || !PostEditor()) return false;
    const int r = Row() - FixedRows();
    const bool editing = EditorMode();
    HideEditor();
    const bool deleted = dataSet->DeleteRow(r);
    ShowData();
    int g = r + FixedRows();
    while (g > FixedRows() && g >= RowCount())
        --g;
    if (g > FixedRows()) SetRow(g);
    if (editing) ShowEditor();
    return deleted;
}

// --- Moves --------------------------------------------------------------------------------------

void TZorvanGrid::ColumnMoved(int fromIndex, int toIndex) {
    if (TZorvanDataSet* dataSet = DataSet()) {
        // The grid shows the data set's order: a move it refuses puts the
        // column back where it was.
        quilbase::BestEffort(
            dataSet->MoveField(FieldOf(fromIndex - FixedCols()), FieldOf(toIndex - FixedCols())));
        ShowData();
    }
    TCustomGrid::ColumnMoved(fromIndex, toIndex);
}

void TZorvanGrid::RowMoved(int fromIndex, int toIndex) {
    TZorvanDataSet* dataSet = RowMovingField.IsEmpty() ? nullptr : DataSet();
    const int key = KeyField();
    // The key names the rows: it is never renumbered.
    const bool byKey = dataSet && key >= 0 &&
                       dataSet->GetFieldName(key).Compare(ToCls(RowMovingField), false) == 0;
    bool moved = false;
    if (dataSet && !byKey) {
        moved =
            dataSet->MoveRow(fromIndex - FixedRows(), toIndex - FixedRows(), ToCls(RowMovingField));
        ShowData();
    }
    TCustomGrid::RowMoved(fromIndex, toIndex);
    if (moved && OnRowMoved) OnRowMoved(this);
}

// --- Sizes
// ----------------------------------------------------------------------------------------

// A width or height a person drags (or a double click fits) is stored at
// once; what the archive raises goes on to the layer, which shows it. The
// grid's own refresh (scroll bars, editor, repaint) comes first, so a store
// that raises still leaves the grid showing its new sizes.
void TZorvanGrid::ColWidthsChanged() {
    TCustomGrid::ColWidthsChanged();
    TZorvanDataSet* dataSet = FRebuilding ? nullptr : DataSet();
    for (int c = 0; dataSet && c < FColumnMap.Count(); ++c) {
        const int field = FieldOf(c);
        if (field < 0 || c + FixedCols() >= ColCount()) continue;
        const int width = ColWidths(c + FixedCols());
        if (width > kSmallestKeptWidth && width != dataSet->GetColWidth(field))
            dataSet->SetColWidth(field, width);
    }
}

void TZorvanGrid::RowHeightsChanged() {
    TCustomGrid::RowHeightsChanged();
    if (TZorvanDataSet* dataSet = FRebuilding ? nullptr : DataSet()) {
        const int rows = std::min(dataSet->GetRowCount(), RowCount() - FixedRows());
        for (int r = 0; r < rows; ++r)
            dataSet->SetRowHeight(r, PixelsToDmm(Canvas(), RowHeights(r + FixedRows()), 0));
    }
}

void TZorvanGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    FMouseX = x;
    FMouseY = y;
    TCustomGrid::MouseDown(button, shift, x, y);
    // A click that the refused text held back leaves it in its cell with
    // the focus, for correction, whatever the click gave the focus to.
    TInplaceEdit* editor = InplaceEditor();
    if (EditorMode() && editor && FRefusedText && *FRefusedText == editor->Text() &&
        editor->CanFocus())
        editor->SetFocus();
}

void TZorvanGrid::DblClick() {
    FitColumn();
    TCustomGrid::DblClick();
}

void TZorvanGrid::FitColumn() {
    int col = -1, row = -1;
    MouseToCell(FMouseX, FMouseY, col, row);
    TZorvanDataSet* dataSet = DataSet();
    if (row != 0 || FixedRows() <= 0 || !dataSet) return;
    const TRect cell = CellRect(col, row);
    if (FMouseX - cell.Left < kBorderReach)
        --col; // the left border: the column before it
    else if (cell.Right - FMouseX >= kBorderReach)
        return;
    const int c = col - FixedCols();
    if (c < 0) return;
    const int n = dataSet->GetMaxColumnWidth(FieldOf(c));
    TCanvas* canvas = Canvas();
    canvas->SetFont(Font());
    const int title = canvas->TextWidth(ToAnsi(FTitles.ValueAt(c)) + AnsiString("x"));
    const int capitals = canvas->TextWidth(AnsiString(std::string(n + 1, 'A').c_str()));
    const int smalls = canvas->TextWidth(AnsiString(std::string(n + 1, 'a').c_str()));
    SetColWidths(col, std::max(title, (capitals + smalls) / 2));
}

// --- Pastes
// ------------------------------------------------------------------------------------------

int TZorvanGrid::MergeFromClipboard() {
    return quilbase::KeepingReason(0, FMergeError, [&] {
        TClipboard* clipboard = Clipboard();
        if (!clipboard->HasFormat(CF_TEXT)) return 0;
        clsPCollection<clsCStrings> lines(1);
        CutLines(lines, ToCls(clipboard->AsText()));
        return MergeLines(lines, false, clipboard->UnheldCharacters());
    });
}

int TZorvanGrid::MergeFromText(const clsString& text, bool firstLineNames) {
    clsPCollection<clsCStrings> lines(1);
    CutLines(lines, text);
    return MergeFromList(lines, firstLineNames);
}

int TZorvanGrid::MergeFromList(const clsPCollection<clsCStrings>& lines, bool firstLineNames) {
    return MergeLines(lines, firstLineNames, AnsiString());
}

namespace {

// The cell of a merge's key piece: the first whose target shows the
// data set's auto-increment key; -1 for none.
template <class FieldOf>
int MergedKeyAt(TZorvanDataSet& dataSet, const quilbase::clsCInts& targets, FieldOf&& fieldOf) {
    const int keyField = dataSet.GetAutoIncColumn();
    for (int i = 0; keyField >= 0 && i < targets.Count(); ++i)
        if (fieldOf(targets.ValueAt(i)) == keyField) return i;
    return -1;
}

// The row a merged line writes: the one its key piece names, else kNoRow
// for a new one.
int MergedRow(TZorvanDataSet& dataSet, const clsCStrings* line, int keyAt) {
    if (keyAt < 0 || !line) return kNoRow;
    const int keyField = dataSet.GetAutoIncColumn();
    const char letter = dataSet.GetFieldTypeByColumn(keyField);
    const int key = zorvan::CheckFieldInput(letter, line->ValueAt(keyAt)).stored.ToInt();
    const int row =
        key >= 1 ? dataSet.FindRowByIntColumn(keyField, key, TZorvanDataSet::dsLocateFirst) : -1;
    return row >= 0 ? row : kNoRow;
}

bool SameText(const clsString& a, const clsString& b) {
    return a.Length() == b.Length() && a.Compare(b, false) == 0;
}

AnsiString Quoted(const clsString& text) {
    return "\"" + ToAnsi(text) + "\"";
}

} // namespace

bool TZorvanGrid::PasteHeld(TZorvanDataSet& dataSet, const clsPCollection<clsCStrings>& lines,
                            int first, const quilbase::clsCInts& targets,
                            const AnsiString& unheld, MergeValues& values) {
    const int keyField = dataSet.GetAutoIncColumn();
    const int keyAt = MergedKeyAt(dataSet, targets, [&](int c) { return FieldOf(c); });
    TZorvanDataSet::LinkKeys seen;
    for (int l = first; l < lines.Count(); ++l) {
        const clsCStrings* line = lines.Get(l);
        const auto refuse = [&](const AnsiString& why) {
            AppWarning(PasteRefusal(l + 1, why));
            return false;
        };
        const int row = MergedRow(dataSet, line, keyAt);
        std::vector<std::optional<clsString>>& cells = values.emplace_back(
            static_cast<std::size_t>(std::max(targets.Count(), 0)));
        std::vector<std::optional<clsString>> fields(
            static_cast<std::size_t>(std::max(dataSet.GetColCount(), 0)));
        for (int i = 0; line && i < targets.Count(); ++i) {
            const int target = targets.ValueAt(i);
            const clsString piece = line->ValueAt(i);
            if (target < 0 || piece.IsEmpty()) continue;
            const int field = FieldOf(target);
            const AnsiString name = FieldTitle(dataSet, field);
            // Each character the source could not hold came as a '?'.
            if (!unheld.IsEmpty() && piece.Find('?') >= 0)
                return refuse(UnheldRefusal(name, unheld));
            std::optional<clsString> value;
            clsString text = piece;
            // A blank piece of a linked field writes the empty value where
            // that is one of its own, and nothing elsewhere.
            if (IsLinked(target) && text.Trim(' ').IsEmpty()) {
                if (dataSet.EmptyLinkAllowed(field)) value = clsString();
            } else {
                // A linked field's piece is the text of one of its values
                // (invariant 2), as the row reads its lookup.
                const TZorvanDataSet::TFieldText judged =
                    JudgeFieldText(dataSet, field, piece,
                                   {.from = TZorvanDataSet::TTextFrom::Line,
                                    .rowValue = dataSet.ValuesAt(row),
                                    .seen = &seen,
                                    .label = name});
                if (!judged.accepted) return refuse(judged.refusal);
                value = judged.stored;
            }
            // The key only finds the row.
            if (!value || field == keyField) continue;
            cells[static_cast<std::size_t>(i)] = value;
            fields[static_cast<std::size_t>(field)] = value;
        }
        if (const AnsiString why = dataSet.WrittenRowRefusal(row, fields, seen); !why.IsEmpty())
            return refuse(why);
    }
    return true;
}

int TZorvanGrid::MergeLines(const clsPCollection<clsCStrings>& lines, bool firstLineNames,
                            const AnsiString& unheld) {
    // A refused editor's text stays open for correction: no paste, and no
    // rebuild that would drop it.
    if (!PostEditor()) return 0;
    clsComponentNotify* hub = FBinding.Hub();
    TZorvanDataSource* source = GetZorvanDataSource();
    clsComponentNotify* sourceHub = source ? source->GetNotify() : nullptr;
    TZorvanDataSet* dataSet = DataSet();
    const int row = dataSet ? dataSet->GetCurrentRow() : -1;
    const int merged = quilbase::KeepingReason(0, FMergeError, [&] {
        if (!hub || !sourceHub || !dataSet || lines.Count() == 0) return 0;
        quilbase::clsCInts targets;
        if (firstLineNames) {
            const clsCStrings* names = lines.Get(0);
            for (int i = 0; names && i < names->Count(); ++i)
                targets.AddValue(FShownNames.Find(names->ValueAt(i)), 1);
        } else {
            for (int c = 0; c < FShownNames.Count(); ++c)
                targets.AddValue(c, 1);
        }
        const int first = firstLineNames ? 1 : 0;
        MergeValues values;
        if (!PasteHeld(*dataSet, lines, first, targets, unheld, values)) return 0;
        hub->BeginNotify();
        sourceHub->BeginNotify();
        // Whatever the paste raises, the notifications end as they began.
        const int pasted = quilbase::KeepingReason(
            0, FMergeError, [&] { return PasteLines(*dataSet, lines, first, targets, values); });
        sourceHub->EndNotify();
        hub->EndNotify();
        return pasted;
    });
    ShowPasted(dataSet, row);
    return merged;
}

int TZorvanGrid::PasteLines(TZorvanDataSet& dataSet, const clsPCollection<clsCStrings>& lines,
                            int first, const quilbase::clsCInts& targets,
                            const MergeValues& values) {
    const int keyAt = MergedKeyAt(dataSet, targets, [&](int c) { return FieldOf(c); });
    int merged = 0;
    for (int l = first; l < lines.Count(); ++l) {
        int r = MergedRow(dataSet, lines.Get(l), keyAt);
        if (r < 0) r = dataSet.NewDataRow({.move = true});
        if (r < 0) continue;
        ++merged;
        const std::vector<std::optional<clsString>>& cells =
            values[static_cast<std::size_t>(l - first)];
        for (int i = 0; i < targets.Count(); ++i)
            if (const std::optional<clsString>& value = cells[static_cast<std::size_t>(i)])
                PutCell(dataSet, targets.ValueAt(i), r, *value);
    }
    return merged;
}

// --- The paste a person asks for ---------------------------------------------------------
//
// PasteText cuts the text as the pastes above do, checks every line before
// it writes anything, writes through the same cell writes, and answers what
// it did instead of showing it:
//
//   text                                   what happens
//   no line with a piece that is not blank refused: nothing to paste
//   a first line with a cell naming a      a line of names: every cell of it must
//   field (or a shown column's title)      name one, else refused naming the others;
//                                          a hidden field other than the key is left out,
//                                          its pieces checked as a shown field's are
//   no such line                           the cells fill the shown columns in order;
//                                          a piece past them refuses
//   a piece between double quotes          read as the archive's text import reads a
//                                          text (the program's own copy writes so)
//   the key's piece names a row            that row is updated
//   ... is empty, 0 or less                a new row with the archive's next key
//   ... names no row                       refused: no row has it (the key only finds)
//   a linked field named by its field name the piece is its key, which it must list
//   a linked field by title, or no names   the piece is the text shown, which must name
//                                          one of its values
//   a blank line, a cell past the line's   nothing; a new row that would lack a
//   end, an empty piece of a new row       field its data set requires refuses
//   an empty piece of a row the key names  empties the field (0, no date, empty text),
//                                          as a person empties a cell; a linked field
//                                          holding a value refuses the paste
//   a value the cell already holds         not written; the row counts as the same
//                                          only when no cell changed it

struct TZorvanGrid::PastePlan {
    // Per cell: the data column it writes, or -1 (a hidden field, an empty
    // name, a cell past the names); and whether its line of names gave the
    // field's own name, so that a linked field's piece is its key rather
    // than the text the grid shows.
    quilbase::clsCInts targets;
    std::vector<bool> byName;
    // Per cell: the field a line of names gave that the grid hides (the key
    // aside), whose pieces are checked and not written; -1 otherwise.
    std::vector<int> hidden;
    // The cell of the auto-increment key, which only finds a row; -1.
    int keyAt = -1;
    // The lines of values (blank lines left out), the row each one's key
    // names (-1: a new row) and the value each cell stores (none: the cell
    // writes nothing).
    std::vector<int> lines;
    std::vector<int> rows;
    std::vector<std::vector<std::optional<clsString>>> values;
};

namespace {

// A piece as the program's own copy writes a text, between double quotes:
// read back as the archive's text import reads it.
clsString PieceValue(const clsString& piece, const clsString& lineBreak) {
    if (piece.Length() >= 2 && piece[0] == '"' && piece[piece.Length() - 1] == '"')
        return zorvan::TextFromLinePiece(piece, lineBreak);
    return piece;
}

// What the archive writes for a line break inside a text of a line; a line
// feed, its default, when the archive's engine is not in this process.
clsString LineBreakOf(TZorvanDataSet& dataSet) {
    if (TZorvanArchive* archive = dataSet.GetZorvanArchive())
        if (zorvan::clsArchivio* engine = archive->GetEngine()) return engine->GetArraySeparator();
    return "\n";
}

bool BlankLine(const clsCStrings* line) {
    for (int i = 0; line && i < line->Count(); ++i) {
        clsString piece = line->ValueAt(i);
        if (!piece.Trim(' ').IsEmpty()) return false;
    }
    return true;
}

} // namespace

TGridPaste TZorvanGrid::PasteClipboard() {
    clsString text;
    AnsiString unheld;
    clsString why;
    if (!quilbase::KeepingReason(false, why, [&] {
            TClipboard* clipboard = Clipboard();
            if (!clipboard->HasFormat(CF_TEXT)) return false;
            text = ToCls(clipboard->AsText());
            unheld = clipboard->UnheldCharacters();
            return true;
        })) {
        TGridPaste result;
        result.refusal = why.IsEmpty()
                             ? AnsiString("Non ho incollato nulla: negli appunti non c'\xE8 testo.")
                             : "Non ho incollato nulla: non riesco a leggere gli appunti (" +
                                   WithoutFinalStops(ToAnsi(why)) + ").";
        return result;
    }
    return PasteText(text, unheld);
}

TGridPaste TZorvanGrid::PasteText(const clsString& text, const AnsiString& unheld) {
    TGridPaste result;
    // A refused editor's text stays open for correction (its warning told
    // why).
    if (!PostEditor()) {
        result.refusal = "Non ho incollato nulla: prima correggi il valore della cella che "
                         "stai scrivendo.";
        return result;
    }
    TZorvanDataSet* dataSet = DataSet();
    clsComponentNotify* hub = FBinding.Hub();
    TZorvanDataSource* source = GetZorvanDataSource();
    clsComponentNotify* sourceHub = source ? source->GetNotify() : nullptr;
    if (!dataSet || !hub || !sourceHub) {
        result.refusal =
            "Non ho incollato nulla: la tabella non \xE8 collegata a un archivio aperto.";
        return result;
    }
    clsPCollection<clsCStrings> lines(1);
    PastePlan plan;
    clsString why;
    const bool planned = quilbase::KeepingReason(false, why, [&] {
        CutLines(lines, text);
        return PlanPaste(*dataSet, lines, plan, result.refusal) &&
               CheckPaste(*dataSet, lines, plan, unheld, result.refusal);
    });
    if (!planned) {
        // What the checks raised (an archive that lost its connection) is
        // the reason; a refusal they wrote stands.
        if (!why.IsEmpty())
            result.refusal = "Non ho incollato nulla: " + WithoutFinalStops(ToAnsi(why)) + ".";
        else if (result.refusal.IsEmpty())
            result.refusal = "Non ho incollato nulla: il testo non si legge.";
        return result;
    }
    const int row = dataSet->GetCurrentRow();
    hub->BeginNotify();
    sourceHub->BeginNotify();
    try {
        WritePaste(*dataSet, plan, result);
    } catch (const Exception& e) {
        result.stopped = e.Message();
    } catch (...) {
        result.stopped = "l'archivio non ha preso i valori";
    }
    sourceHub->EndNotify();
    hub->EndNotify();
    ShowPasted(dataSet, row);
    return result;
}

void TZorvanGrid::ShowPasted(TZorvanDataSet* dataSet, int row) {
    ShowData();
    // The held hubs kept the rows written, and the cursor the new ones
    // took, from every view but the data set's details: the cursor goes back
    // to the row the paste began on and each view shows it. The detour
    // makes the records go out also when the cursor already stands there.
    if (!dataSet || dataSet != DataSet()) return;
    const int rows = dataSet->GetRowCount();
    if (rows <= 0) return;
    dataSet->SetCurrentRow(kNoRow);
    dataSet->SetCurrentRow(std::clamp(row, 0, rows - 1));
}

bool TZorvanGrid::PlanPaste(TZorvanDataSet& dataSet, const clsPCollection<clsCStrings>& lines,
                            PastePlan& plan, AnsiString& refusal) {
    int first = 0;
    while (first < lines.Count() && BlankLine(lines.Get(first)))
        ++first;
    if (first >= lines.Count()) {
        refusal = "Non ho incollato nulla: il testo negli appunti \xE8 vuoto.";
        return false;
    }
    const int keyField = dataSet.GetAutoIncColumn();
    const clsString lineBreak = LineBreakOf(dataSet);
    // A column's title as a person reads it, without the blank before its
    // first capital.
    const auto Title = [&](int c) {
        clsString title = FTitles.ValueAt(c);
        return title.Trim(' ');
    };
    // The shown column of a field, -1 for a hidden one.
    const auto shownOf = [&](int field) {
        for (int c = 0; c < FColumnMap.Count(); ++c)
            if (FColumnMap.ValueAt(c) == field) return c;
        return -1;
    };

    // A first line with a cell naming a field, or the title of a shown
    // column, is a line of names; then every cell of it must name one.
    const clsCStrings* names = lines.Get(first);
    bool header = false;
    AnsiString unknown;
    int unknownCount = 0;
    for (int i = 0; names && i < names->Count(); ++i) {
        clsString name = PieceValue(names->ValueAt(i), lineBreak);
        name.Trim(' ');
        int target = -1;
        int hidden = -1;
        bool byName = false;
        bool found = false;
        for (int f = 0; !name.IsEmpty() && f < dataSet.GetColCount() && !found; ++f) {
            if (!SameText(dataSet.GetFieldName(f), name)) continue;
            found = byName = true;
            if (f == keyField) {
                plan.keyAt = plan.keyAt < 0 ? i : plan.keyAt;
            } else {
                target = shownOf(f);
                if (target < 0) hidden = f;
            }
        }
        for (int c = 0; !name.IsEmpty() && c < FTitles.Count() && !found; ++c) {
            if (!SameText(Title(c), name)) continue;
            found = true;
            if (FieldOf(c) == keyField)
                plan.keyAt = plan.keyAt < 0 ? i : plan.keyAt;
            else
                target = c;
        }
        header = header || found;
        if (!found && !name.IsEmpty()) {
            if (unknownCount++ > 0) unknown += ", ";
            unknown += Quoted(name);
        }
        plan.targets.AddValue(target, 1);
        plan.byName.push_back(byName);
        plan.hidden.push_back(hidden);
    }
    if (header && unknownCount > 0) {
        AnsiString shown;
        for (int c = 0; c < FTitles.Count(); ++c)
            shown += (c > 0 ? ", " : "") + ToAnsi(Title(c));
        refusal = "Non ho incollato nulla: " +
                  AnsiString(unknownCount == 1 ? "la colonna " : "le colonne ") + unknown +
                  (unknownCount == 1 ? " del testo non \xE8" : " del testo non sono") +
                  " di questa tabella, che ha le colonne " + shown + ".";
        return false;
    }
    if (header) {
        ++first;
    } else {
        // No names: the cells fill the shown columns in their order.
        plan.targets.Clear({.deleteItems = true});
        plan.byName.clear();
        plan.hidden.clear();
        plan.keyAt = -1;
        for (int c = 0; c < FColumnMap.Count(); ++c) {
            const bool key = FieldOf(c) == keyField;
            if (key) plan.keyAt = c;
            plan.targets.AddValue(key ? -1 : c, 1);
            plan.byName.push_back(false);
            plan.hidden.push_back(-1);
        }
    }
    for (int l = first; l < lines.Count(); ++l) {
        const clsCStrings* line = lines.Get(l);
        if (BlankLine(line)) continue;
        // A value past the columns would be lost.
        for (int i = plan.targets.Count(); line && i < line->Count(); ++i) {
            clsString piece = line->ValueAt(i);
            if (piece.Trim(' ').IsEmpty()) continue;
            refusal = "Non ho incollato nulla: la riga " + CountText(l + 1) + " del testo ha " +
                      CountText(line->Count()) + " colonne, " +
                      (header ? "la riga dei nomi " + CountText(plan.targets.Count())
                              : "la tabella ne mostra " + CountText(plan.targets.Count())) +
                      ".";
            return false;
        }
        plan.lines.push_back(l);
    }
    if (plan.lines.empty()) {
        refusal = "Non ho incollato nulla: il testo ha solo i nomi delle colonne, nessuna riga di "
                  "valori.";
        return false;
    }
    return true;
}

bool TZorvanGrid::CheckPaste(TZorvanDataSet& dataSet, const clsPCollection<clsCStrings>& lines,
                             PastePlan& plan, const AnsiString& unheld, AnsiString& refusal) {
    const int keyField = dataSet.GetAutoIncColumn();
    const clsString lineBreak = LineBreakOf(dataSet);
    TZorvanDataSet::LinkKeys seen;
    for (const int l : plan.lines) {
        const clsCStrings* line = lines.Get(l);
        const auto refuse = [&](const AnsiString& why) {
            refusal = PasteRefusal(l + 1, why);
            return false;
        };
        const auto piece = [&](int i) {
            clsString p = PieceValue(line ? line->ValueAt(i) : clsString(), lineBreak);
            return p.Trim(' ');
        };
        // The field a cell's pieces are checked against: a shown one, the
        // key or a hidden one; -1 for a cell left out unread.
        const auto checked = [&](int i) {
            const int c = plan.targets.ValueAt(i);
            if (c >= 0) return FieldOf(c);
            return i == plan.keyAt ? keyField : plan.hidden[static_cast<std::size_t>(i)];
        };
        // Each character the source could not hold came as a '?'.
        for (int i = 0; !unheld.IsEmpty() && i < plan.targets.Count(); ++i) {
            const int field = checked(i);
            if (field < 0 || piece(i).Find('?') < 0) continue;
            return refuse(UnheldRefusal(FieldTitle(dataSet, field), unheld));
        }
        // A hidden field is not written, but a piece it would refuse (a
        // number that is none, another owner than the page's) is refused as
        // a shown one's is: nothing pasted goes unread.
        for (int i = 0; i < plan.targets.Count(); ++i) {
            const int field = plan.targets.ValueAt(i) < 0 && i != plan.keyAt ? checked(i) : -1;
            const clsString text = field >= 0 ? piece(i) : clsString();
            if (text.IsEmpty()) continue;
            const TZorvanDataSet::TFieldText judged =
                JudgeFieldText(dataSet, field, text,
                               {.from = TZorvanDataSet::TTextFrom::Line,
                                .by = TZorvanDataSet::TLinkBy::KeyOrText,
                                .rowValue = dataSet.ValuesAt(kNoRow),
                                .seen = &seen,
                                .label = FieldTitle(dataSet, field)});
            if (!judged.accepted) return refuse(judged.refusal);
        }
        int row = -1;
        if (plan.keyAt >= 0) {
            const clsString key = piece(plan.keyAt);
            const AnsiString keyName = FieldTitle(dataSet, keyField);
            const TZorvanDataSet::TFieldText judged = JudgeFieldText(
                dataSet, keyField, key,
                {.from = TZorvanDataSet::TTextFrom::Line, .seen = &seen, .label = keyName});
            if (!judged.accepted) return refuse(judged.refusal);
            const int id = judged.stored.ToInt();
            if (!key.IsEmpty() && id >= 1) {
                row = dataSet.FindRowByIntColumn(keyField, id, TZorvanDataSet::dsLocateFirst);
                if (row < 0)
                    return refuse("Nessuna riga di questa tabella ha \"" + keyName + "\" " +
                                  ToAnsi(quilbase::KindText(quilbase::NumberKind::kKey, id)) +
                                  ": per aggiungerla come riga nuova lascia vuota "
                                  "quella colonna.");
            }
        }
        std::vector<std::optional<clsString>> values;
        for (int i = 0; i < plan.targets.Count(); ++i) {
            const int c = plan.targets.ValueAt(i);
            const clsString text = piece(i);
            // A new row takes only what the line gives; a cell past the
            // line's end gives nothing.
            if (c < 0 || (text.IsEmpty() && (row < 0 || !line || i >= line->Count()))) {
                values.emplace_back();
                continue;
            }
            const int field = FieldOf(c);
            const AnsiString name = FieldTitle(dataSet, field);
            // An empty cell over a row empties its field, as a person's
            // emptied cell does; a linked field has no empty value to pick,
            // unless its empty value is one of its own (no use: every use).
            if (text.IsEmpty() && IsLinked(c)) {
                if (GetEditText(c + FixedCols(), row + FixedRows()).IsEmpty()) {
                    values.emplace_back();
                    continue;
                }
                if (dataSet.EmptyLinkAllowed(field)) {
                    values.emplace_back(clsString());
                    continue;
                }
                return refuse("Il campo \"" + name +
                              "\" non accetta una cella vuota: vi si scrive uno dei suoi valori.");
            }
            // A piece of a linked field is the key the field stores or the
            // text the grid shows: under the field's own name the key, under
            // its title the text. The lookup as the row reads it: the row's
            // filter values, and a new row's from the master it is made under.
            const TZorvanDataSet::TFieldText judged = JudgeFieldText(
                dataSet, field, text,
                {.from = TZorvanDataSet::TTextFrom::Line,
                 .by = plan.byName[static_cast<std::size_t>(i)]
                           ? TZorvanDataSet::TLinkBy::KeyOrText
                           : TZorvanDataSet::TLinkBy::TextOrKey,
                 .rowValue = dataSet.ValuesAt(row >= 0 ? row : kNoRow),
                 .seen = &seen,
                 .label = name});
            // A value the row already holds stays as it is, as a key does:
            // a row of an older archive pasted back unchanged.
            if (!judged.accepted && !IsLinked(c) && row >= 0 &&
                dataSet.GetTextFieldByColumn(field, row, kPlainField).Trim() == text) {
                values.emplace_back(text);
                continue;
            }
            if (!judged.accepted) return refuse(judged.refusal);
            values.emplace_back(judged.stored);
        }
        // A new row holds only what the line gives: a field it must hold
        // is given too, or the paste is refused.
        for (int field = 0; row < 0 && field < dataSet.GetColCount(); ++field) {
            if (!dataSet.IsFieldRequired(field)) continue;
            bool given = false;
            for (int i = 0; !given && i < plan.targets.Count(); ++i)
                given = plan.targets.ValueAt(i) >= 0 && FieldOf(plan.targets.ValueAt(i)) == field &&
                        values[static_cast<std::size_t>(i)] &&
                        !clsString(*values[static_cast<std::size_t>(i)]).Trim().IsEmpty();
            if (!given) return refuse(dataSet.RequiredRefusal(field));
        }
        plan.rows.push_back(row);
        plan.values.push_back(std::move(values));
    }
    return true;
}

void TZorvanGrid::WritePaste(TZorvanDataSet& dataSet, const PastePlan& plan, TGridPaste& result) {
    for (std::size_t k = 0; k < plan.rows.size() && result.stopped.IsEmpty(); ++k) {
        int r = plan.rows[k];
        const bool added = r < 0;
        // A pasted row holds what its line gives and what an empty row
        // holds: nothing of the row a person would make repeats.
        if (added) r = dataSet.NewPastedRow();
        if (r < 0) {
            result.stopped = "la tabella non ha preso una riga nuova";
            break;
        }
        bool changed = false;
        for (int i = 0; i < plan.targets.Count(); ++i) {
            const std::optional<clsString>& value = plan.values[k][static_cast<std::size_t>(i)];
            if (!value) continue;
            const int c = plan.targets.ValueAt(i);
            const int field = FieldOf(c);
            const clsString before = dataSet.GetTextFieldByColumn(field, r, kPlainField);
            if (before.Compare(*value) == 0) continue;
            if (!PutCell(dataSet, c, r, *value)) {
                result.stopped = "il campo \"" + FieldTitle(dataSet, field) + "\" non ha preso " +
                                 Quoted(*value);
                break;
            }
            // An emptied number that held 0 is still the same value.
            changed =
                changed || dataSet.GetTextFieldByColumn(field, r, kPlainField).Compare(before) != 0;
        }
        if (added)
            ++result.added;
        else if (changed)
            ++result.changed;
        else
            ++result.same;
    }
}

bool TZorvanGrid::EnableUpdates(bool enable) {
    clsComponentNotify* hub = FBinding.Hub();
    if (!hub) return false;
    const bool previous = hub->UpdatesEnabled;
    hub->UpdatesEnabled = enable;
    return previous;
}
