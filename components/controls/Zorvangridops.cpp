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
#include "QuilBase/Scopes.h"
#include "components/controls/Zorvandataset.h"
#include "components/controls/Zorvandatasource.h"
#include "components/controls/Zorvangrid.h"
#include "components/controls/Zorvaninput.h"
#include "platform/vcl/gui/Clipbrd.h"
#include "table/Fieldinput.h"
#include "utilities/core/Utilitiescomuni.h"
#include "utilities/gui/Utilitiesgrafiche.h"

#include <algorithm>
#include <memory>
#include <new>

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

// The warning of a refused paste: the line (from 1, a line of names
// included) and what its piece is refused for.
AnsiString PasteRefusal(int line, const AnsiString& refusal) {
    return "Non ho incollato nulla (riga " + IntToStr(line) + " del testo). " + refusal;
}

} // namespace

// --- Keys ---------------------------------------------------------------------------------

void TZorvanGrid::KeyPress(char& key) {
    if (key == '\r') {
        quilbase::Quietly([&] {
            if (!PostEditor()) {
                // Refused: the editor stays open on its text.
                key = 0;
            } else if (Col() < ColCount() - 1) {
                SetCol(Col() + 1);
            } else if (Row() == RowCount() - 1) {
                // The editor opened on the new row stays open.
                if (AppendRow()) key = 0;
            } else {
                const int col = FirstEditableCol();
                SetSelection(TGridRect{col, Row() + 1, col, Row() + 1});
            }
        });
    }
    TCustomGrid::KeyPress(key);
}

void TZorvanGrid::KeyDown(WORD& key, TShiftState shift) {
    const bool deleteRow = key == VK_DELETE && shift.Contains(ssCtrl) && Row() >= FixedRows();
    if (deleteRow && OnDeleteRow) {
        // The form's delete speaks for itself: nothing here swallows it.
        key = 0;
        OnDeleteRow(this);
        return;
    }
    quilbase::Quietly([&] {
        if (key == VK_DOWN && Row() == RowCount() - 1) {
            // A refused editor's text keeps the grid where it is.
            if (!PostEditor())
                key = 0;
            else
                AppendRow();
        } else if (deleteRow) {
            DeleteCurrentRow();
        }
    });
    TCustomGrid::KeyDown(key, shift);
}

// --- Rows -----------------------------------------------------------------------------------

bool TZorvanGrid::AppendRow() {
    TZorvanDataSet* dataSet = DataSet();
    if (!dataSet || !PostEditor()) return false;
    const int r = dataSet->NewDataRow(true, false);
    if (r < 0) return false;
    ShowData();
    // The new row's key is the archive's: the editor opens past it.
    const int col = FirstEditableCol();
    SetSelection(TGridRect{col, r + FixedRows(), col, r + FixedRows()});
    ShowEditor();
    return true;
}

bool TZorvanGrid::AppendDataRow() {
    return quilbase::Quietly(false, [&] { return AppendRow() && Row() > FixedRows(); });
}

bool TZorvanGrid::DeleteCurrentRow() {
    return quilbase::Quietly(false, [&] {
        TZorvanDataSet* dataSet = DataSet();
        if (!dataSet || Row() < FixedRows() || !PostEditor()) return false;
        const int r = Row() - FixedRows();
        const bool editing = EditorMode();
        HideEditor();
        dataSet->DeleteRow(r);
        ShowData();
        int g = r + FixedRows();
        while (g > FixedRows() && g >= RowCount())
            --g;
        if (g > FixedRows()) SetRow(g);
        if (editing) ShowEditor();
        return true;
    });
}

// --- Moves --------------------------------------------------------------------------------------

void TZorvanGrid::ColumnMoved(int fromIndex, int toIndex) {
    quilbase::Quietly([&] {
        if (TZorvanDataSet* dataSet = DataSet()) {
            dataSet->MoveField(FieldOf(fromIndex - FixedCols()), FieldOf(toIndex - FixedCols()));
            ShowData();
        }
    });
    TCustomGrid::ColumnMoved(fromIndex, toIndex);
}

void TZorvanGrid::RowMoved(int fromIndex, int toIndex) {
    quilbase::Quietly([&] {
        TZorvanDataSet* dataSet = RowMovingField.IsEmpty() ? nullptr : DataSet();
        const int key = KeyField();
        // The key names the rows: it is never renumbered.
        const bool byKey = dataSet && key >= 0 &&
                           dataSet->GetFieldName(key).Compare(ToCls(RowMovingField), false) == 0;
        if (dataSet && !byKey) {
            dataSet->MoveRow(fromIndex - FixedRows(), toIndex - FixedRows(), ToCls(RowMovingField));
            ShowData();
        }
    });
    TCustomGrid::RowMoved(fromIndex, toIndex);
}

// --- Sizes
// ----------------------------------------------------------------------------------------

void TZorvanGrid::ColWidthsChanged() {
    quilbase::Quietly([&] {
        TZorvanDataSet* dataSet = FRebuilding ? nullptr : DataSet();
        for (int c = 0; dataSet && c < FColumnMap.Count(); ++c) {
            const int field = FieldOf(c);
            if (field < 0 || c + FixedCols() >= ColCount()) continue;
            const int width = ColWidths(c + FixedCols());
            if (width > kSmallestKeptWidth && width != dataSet->GetColWidth(field))
                dataSet->SetColWidth(field, width);
        }
    });
    TCustomGrid::ColWidthsChanged();
}

void TZorvanGrid::RowHeightsChanged() {
    quilbase::Quietly([&] {
        TZorvanDataSet* dataSet = FRebuilding ? nullptr : DataSet();
        if (dataSet) {
            const int rows = std::min(dataSet->GetRowCount(), RowCount() - FixedRows());
            for (int r = 0; r < rows; ++r)
                dataSet->SetRowHeight(r, PixelsToDmm(Canvas(), RowHeights(r + FixedRows()), 0));
        }
    });
    TCustomGrid::RowHeightsChanged();
}

void TZorvanGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    FMouseX = x;
    FMouseY = y;
    TCustomGrid::MouseDown(button, shift, x, y);
}

void TZorvanGrid::DblClick() {
    quilbase::Quietly([&] { FitColumn(); });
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
    return quilbase::Quietly(0, [&] {
        TClipboard* clipboard = Clipboard();
        if (!clipboard->HasFormat(CF_TEXT)) return 0;
        clsPCollection<clsCStrings> lines(1);
        CutLines(lines, ToCls(clipboard->AsText()));
        return MergeLines(lines, false, clipboard->UnheldCharacters());
    });
}

int TZorvanGrid::MergeFromText(const clsString& text, bool firstLineNames) {
    clsPCollection<clsCStrings> lines(1);
    if (!quilbase::Quietly(false, [&] {
            CutLines(lines, text);
            return true;
        }))
        lines.Clear(true, false);
    return MergeFromList(lines, firstLineNames);
}

int TZorvanGrid::MergeFromList(const clsPCollection<clsCStrings>& lines, bool firstLineNames) {
    return MergeLines(lines, firstLineNames, AnsiString());
}

bool TZorvanGrid::PasteHeld(TZorvanDataSet& dataSet, const clsPCollection<clsCStrings>& lines,
                            int first, const quilbase::clsCInts& targets,
                            const AnsiString& unheld) {
    for (int l = first; l < lines.Count(); ++l) {
        const clsCStrings* line = lines.Get(l);
        for (int i = 0; line && i < targets.Count(); ++i) {
            const int target = targets.ValueAt(i);
            const clsString piece = line->ValueAt(i);
            if (target < 0 || piece.IsEmpty()) continue;
            const int field = FieldOf(target);
            const AnsiString name = ToAnsi(dataSet.GetFieldName(field));
            // Each character the source could not hold came as a '?'.
            if (!unheld.IsEmpty() && piece.Find('?') >= 0) {
                AppWarning(PasteRefusal(l + 1, UnheldRefusal(name, unheld)));
                return false;
            }
            // A linked field's piece is looked up by its text (invariant 2).
            if (IsLinked(target)) continue;
            const zorvan::FieldInput input = dataSet.CheckInput(field, piece);
            if (!input.accepted) {
                AppWarning(PasteRefusal(l + 1, TypedRefusal(name, ToAnsi(piece), input)));
                return false;
            }
        }
    }
    return true;
}

int TZorvanGrid::MergeLines(const clsPCollection<clsCStrings>& lines, bool firstLineNames,
                            const AnsiString& unheld) {
    // A refused editor's text stays open for correction: no paste, and no
    // rebuild that would drop it.
    if (!PostEditor()) return 0;
    int merged = 0;
    clsComponentNotify* hub = FBinding.Hub();
    TZorvanDataSource* source = GetZorvanDataSource();
    clsComponentNotify* sourceHub = source ? source->GetNotify() : nullptr;
    TZorvanDataSet* dataSet = DataSet();
    try {
        if (hub && sourceHub && dataSet && lines.Count() > 0) {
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
            if (PasteHeld(*dataSet, lines, first, targets, unheld)) {
                hub->BeginNotify();
                sourceHub->BeginNotify();
                merged = quilbase::Quietly(
                    0, [&] { return PasteLines(*dataSet, lines, first, targets); });
                sourceHub->EndNotify();
                hub->EndNotify();
            }
        }
    } catch (...) {
        merged = 0;
    }
    ShowData();
    return merged;
}

int TZorvanGrid::PasteLines(TZorvanDataSet& dataSet, const clsPCollection<clsCStrings>& lines,
                            int first, const quilbase::clsCInts& targets) {
    const int keyField = dataSet.GetAutoIncColumn();
    int keyAt = -1;
    for (int i = 0; keyField >= 0 && keyAt < 0 && i < targets.Count(); ++i)
        if (FieldOf(targets.ValueAt(i)) == keyField) keyAt = i;
    int merged = 0;
    for (int l = first; l < lines.Count(); ++l) {
        const clsCStrings* line = lines.Get(l);
        int r = -1;
        if (keyAt >= 0 && line) {
            const char letter = dataSet.GetFieldTypeByColumn(keyField);
            const int key = zorvan::CheckFieldInput(letter, line->ValueAt(keyAt)).stored.ToInt();
            if (key >= 1)
                r = dataSet.FindRowByIntColumn(keyField, key, TZorvanDataSet::dsLocateFirst);
        }
        if (r < 0) r = dataSet.NewDataRow(true, false);
        if (r < 0) continue;
        ++merged;
        for (int i = 0; line && i < targets.Count(); ++i) {
            const clsString piece = line->ValueAt(i);
            const int target = targets.ValueAt(i);
            if (!piece.IsEmpty() && target >= 0 && i != keyAt)
                WriteCell(&dataSet, target, r, piece);
        }
    }
    return merged;
}

bool TZorvanGrid::EnableUpdates(bool enable) {
    clsComponentNotify* hub = FBinding.Hub();
    if (!hub) return false;
    const bool previous = hub->UpdatesEnabled;
    hub->UpdatesEnabled = enable;
    return previous;
}
