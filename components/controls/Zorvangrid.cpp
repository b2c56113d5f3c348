// Zorvangrid: binding, rebuilding, cell texts, drawing, cursor and editing of
// TZorvanGrid (declared in Zorvangrid.h).
#include "components/controls/Zorvangrid.h"

#include "QuilBase/Scopes.h"
#include "components/controls/Fieldtext.h"
#include "components/controls/Zorvandataset.h"
#include "components/controls/Zorvandatasource.h"
#include "components/controls/Zorvaninput.h"
#include "platform/vcl/gui/Clipbrd.h"
#include "table/Clstableinfo.h"
#include "table/Fieldinput.h"
#include "utilities/core/Clsmousewait.h"
#include "utilities/core/Utilitiescomuni.h"
#include "utilities/gui/Utilitiesgrafiche.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>

using quilbase::clsString;
using quilbase::clsStrings;

namespace {

// The light grey of the even grid rows.
constexpr TColor kShade = 0xF6F6F6;
// Text flags of a data cell: linked (italic, left), text-like (left), other.
constexpr int kLinkedFlags = kTsLeft | kFsItalic;
constexpr int kLeftFlags = kTsLeft;
constexpr int kRightFlags = kTsRight;

// The usual contents a column is made wide enough for before the user
// sizes it: a date, an amount, a whole number, a 64-bit code (a meter's
// serial number) and a name of 25 characters.
constexpr const char* kUsualDate = "00/00/0000";
constexpr const char* kUsualAmount = "000.000,00";
constexpr const char* kUsualNumber = "000000";
constexpr const char* kUsualCode = "0000000000000";
constexpr const char* kUsualName = "Condominio Via Universita";

bool IsCapital(char c) {
    return c >= 'A' && c <= 'Z';
}

// Formula, date, text, date array, text array: drawn left-aligned.
bool IsLeftType(char type) {
    return type == '=' || type == 'D' || type == 'T' || type == 'd' || type == 't';
}

// A cell's text in rect, with no indent, margins or shadow.
clsTextOutUG TextBlock(TCanvas* canvas, const clsString& text, const TRect& rect, int flags) {
    return {.canvas = canvas,
            .text = text,
            .rect = rect,
            .style = flags,
            .indent = 0,
            .topOffset = 0,
            .marginX = 0,
            .marginY = 0,
            .shadowWidth = 0,
            .shadowColour = 0};
}

// The text cut to one line as wide as rect with an ellipsis when it is
// wider, in the canvas's font as it is; a rect lower than the line cuts
// nothing more.
clsString OneLineText(TCanvas* canvas, const clsString& text, const TRect& rect, int flags) {
    TRect line = rect;
    line.Bottom = std::max(line.Bottom, line.Top + canvas->TextHeight("M"));
    return FitText(TextBlock(canvas, text, line, flags | kTsSingleLine), canvas->Font()->Size());
}

} // namespace

// The pick-list editor of the grid; it tells the grid what the cell held when
// it opened, and writes its text when the focus leaves it, as every bound
// control does on exit.
class TZorvanGridEditor : public TInplaceEditList {
public:
    explicit TZorvanGridEditor(TZorvanGrid* grid) : TInplaceEditList(grid), FGrid(grid) {}

protected:
    void UpdateContents() override {
        TInplaceEditList::UpdateContents();
        FGrid->EditorOpened(EditCol(), EditRow());
    }
    // A refused text keeps the focus, for correction, as a pane's field
    // does: whatever the focus left for (a page's tab, another row, a
    // command) finds the entry still open and stops over it.
    // A refused text keeps the focus, for correction, as a pane's field
    // does: whatever the focus left for (a page's tab, another row, a
    // command) finds the entry still open and stops over it. Left again
    // as it was, the refusal is not said twice: what stops is.
    void DoExit() override {
        TInplaceEditList::DoExit();
        const bool saidBefore = FGrid->FRefusedText && *FGrid->FRefusedText == Text();
        if (FGrid->PostEditor() || !FGrid->EditorMode()) return;
        if (saidBefore) AppWarning(HeldTextRefusal(FGrid->ColumnFieldName(EditCol()), Text()));
        if (CanFocus()) SetFocus();
    }
    // The text the field's rules refused when the editor closed or was left.
    bool HoldsUnwrittenEntry() const override {
        return FGrid->FRefusedText && *FGrid->FRefusedText == Text();
    }
    // A table on the clipboard goes to the grid's paste; a single value
    // into the text being edited.
    void KeyDown(WORD& key, TShiftState shift) override {
        if (key == 'V' && shift.Contains(ssCtrl) && FGrid->OnPaste && ClipboardHoldsTable()) {
            key = 0;
            FGrid->OnPaste(FGrid);
            return;
        }
        TInplaceEditList::KeyDown(key, shift);
    }

private:
    static bool ClipboardHoldsTable() {
        const AnsiString text = Clipboard()->AsText();
        return text.Pos("\t") > 0 || text.Pos("\n") > 0 || text.Pos("\r") > 0;
    }

    TZorvanGrid* FGrid;
};

TZorvanGrid::TZorvanGrid(TComponent* owner) : TCustomGrid(owner) {}

TZorvanGrid::~TZorvanGrid() {
    Destroying();
    FBinding.Release();
}

void TZorvanGrid::SetHiddenColumns(const AnsiString& value) {
    if (value != FHiddenColumns) FHiddenColumns = value;
}

clsString TZorvanGrid::TitleOf(const clsString& fieldName) {
    clsString name = fieldName;
    if (name.Length() >= 2 && name[0] == 'i' && name[1] == 'd') name.DropLeft(2);
    clsString title;
    for (int i = 0; i < name.Length(); ++i) {
        if (IsCapital(name[i]) && (i == 0 || !IsCapital(name[i - 1]))) title += ' ';
        title += name[i];
    }
    return title;
}

// --- Shown columns ------------------------------------------------------------------

clsString TZorvanGrid::ShownName(int c) const {
    const clsString* key = FShownNames.GetKey(c);
    return key ? *key : clsString();
}

bool TZorvanGrid::IsLinked(int c) const {
    if (c < 0 || c >= FShownNames.Count() || FLinkedFields.Count() == 0) return false;
    return FLinkedFields.Find(ShownName(c)) >= 0;
}

int TZorvanGrid::FieldOf(int c) const {
    if (c < 0 || c >= FColumnMap.Count()) return -1;
    return FColumnMap.ValueAt(c);
}

AnsiString TZorvanGrid::ColumnTitle(int col) const {
    const int c = col - FixedCols();
    return c >= 0 && c < FTitles.Count() ? ToAnsi(FTitles.ValueAt(c)) : AnsiString();
}

AnsiString TZorvanGrid::ColumnFieldName(int col) const {
    const TZorvanDataSet* dataSet = DataSet();
    const int c = col - FixedCols();
    const int field = dataSet && c >= 0 && c < FTitles.Count() ? FieldOf(c) : -1;
    return field < 0 ? Trim(ColumnTitle(col)) : FieldTitle(*dataSet, field);
}

AnsiString TZorvanGrid::FieldTitle(const TZorvanDataSet& dataSet, int field) const {
    // The form's label, where the form gives the field one, is what every
    // message about it says.
    if (dataSet.HasFieldLabel(field)) return dataSet.FieldLabel(field);
    for (int c = 0; c < FColumnMap.Count(); ++c)
        if (FColumnMap.ValueAt(c) == field) return Trim(ToAnsi(FTitles.ValueAt(c)));
    return dataSet.FieldLabel(field);
}

int TZorvanGrid::KeyField() const {
    TZorvanDataSet* dataSet = DataSet();
    return dataSet ? dataSet->GetAutoIncColumn() : -1;
}

bool TZorvanGrid::IsKey(int c) const {
    const int field = FieldOf(c);
    return field >= 0 && field == KeyField();
}

int TZorvanGrid::FirstEditableCol() const {
    const int key = KeyField();
    for (int c = 0; c < FColumnMap.Count(); ++c)
        if (key < 0 || FieldOf(c) != key) return c + FixedCols();
    return FixedCols();
}

// --- Rebuilding ------------------------------------------------------------------------

void TZorvanGrid::ShowData() {
    clsMouseWait wait;
    clsComponentNotify* hub = FBinding.Hub();
    if (hub) hub->BeginNotify();
    quilbase::Quietly([&] {
        // Set first: the editor's last hand-over must not write into a
        // layout that is going away.
        const quilbase::clsFlagScope rebuilding(FRebuilding);
        HideEditor();
        Rebuild(DataSet());
    });
    if (hub) hub->EndNotify();
    Invalidate();
}

void TZorvanGrid::Rebuild(TZorvanDataSet* dataSet) {
    FColumnMap.Clear({.deleteItems = true});
    FTitles.Clear(true);
    FShownNames.Clear(true);
    FLinkedFields.Clear(true);
    FFieldTypes.Clear();
    SetColCount(FixedCols() + 1);
    SetRowCount(FixedRows() + 1);
    if (dataSet) {
        // The data set lists whole definitions, "name=lookup": keyed by name.
        clsStrings definitions;
        dataSet->GetLinkedFields(definitions);
        for (int i = 0; i < definitions.Count(); ++i) {
            const clsString definition = definitions.ValueAt(i);
            clsString name = quilbase::GetFirstToken(definition, '=');
            name.Trim(' ');
            if (!name.IsEmpty()) FLinkedFields.Put(name, definition);
        }
        clsStrings hidden;
        int pos = 0;
        const clsString text = ToCls(FHiddenColumns);
        while (pos >= 0 && pos < text.Length()) {
            clsString piece = quilbase::GetToken(text, ',', pos);
            piece.Trim(' ');
            if (!piece.IsEmpty()) hidden.Put(piece, piece);
        }
        clsStrings names;
        dataSet->GetFieldNames(names);
        FFieldTypes = dataSet->GetFieldTypes();
        for (int i = 0; i < names.Count(); ++i) {
            const clsString name = names.ValueAt(i);
            if (hidden.Find(name) >= 0) continue;
            FShownNames.Put(name, name);
            FColumnMap.AddValue(i, 1);
            FTitles.Add(TitleOf(name));
        }
        SetColCount(FixedCols() + std::max(1, FShownNames.Count()));
        const int rows = dataSet->GetRowCount();
        SetRowCount(FixedRows() + std::max(1, rows));
        // A width the user never chose is the table's default one: such a
        // column gets the width of its title and of a usual content.
        for (int c = 0; c < FColumnMap.Count(); ++c)
            if (const int width = dataSet->GetColWidth(FColumnMap.ValueAt(c)); width != 0)
                SetColWidths(c + FixedCols(),
                             width == zorvan::clsTableInfo::kDefaultWidth ? UsualWidth(c) : width);
        for (int r = 0; r < rows; ++r)
            if (const int height = dataSet->GetRowHeight(r); height != 0)
                SetRowHeights(r + FixedRows(), DmmToPixels(Canvas(), height, 0));
        if (rows == 0) HideEditor();
    }
    if (FixedCols() > 0) {
        Canvas()->SetFont(Font());
        SetColWidths(0, Canvas()->TextWidth(AnsiString(std::to_string(RowCount() + 1).c_str()) +
                                            AnsiString("x")));
    }
}

int TZorvanGrid::UsualWidth(int c) {
    const int field = FieldOf(c);
    const char type =
        field >= 0 && field < FFieldTypes.Length() && !IsLinked(c)
            ? static_cast<char>(std::toupper(static_cast<unsigned char>(FFieldTypes[field])))
            : 'T';
    const char* sample = kUsualName;
    if (type == 'D')
        sample = kUsualDate;
    else if (type == 'C' || type == 'F' || type == 'S')
        sample = kUsualAmount;
    else if (type == 'U')
        sample = kUsualCode;
    else if (type == 'L' || type == 'I' || type == 'H' || type == 'B')
        sample = kUsualNumber;
    TCanvas* canvas = Canvas();
    canvas->SetFont(Font());
    const AnsiString room("x");
    return std::max(canvas->TextWidth(ToAnsi(FTitles.ValueAt(c)) + room),
                    canvas->TextWidth(AnsiString(sample) + room));
}

// --- Notifications -----------------------------------------------------------------------

void TZorvanGrid::Dispatch(void* message) {
    if (FBinding.Receive(message, [this](const clsNotifyMessage* m) { return NotifyMe(m); }))
        return;
    TCustomGrid::Dispatch(message);
}

bool TZorvanGrid::NotifyMe(const clsNotifyMessage* message) {
    clsComponentNotify* hub = FBinding.Hub();
    if (!message || !hub || !hub->UpdatesEnabled) return false;
    quilbase::Quietly([&] {
        switch (FBinding.ReactAsGrid(*this, *message, [this] { ShowData(); })) {
        case TGridReaction::CursorWillMove:
            FLastRow = Row();
            break;
        case TGridReaction::FollowCursor:
            FollowCursor();
            break;
        case TGridReaction::Repaint:
            InvalidateEditor();
            break;
        default:
            break;
        }
    });
    return true;
}

void TZorvanGrid::FollowCursor() {
    const bool editing = EditorMode();
    if (FLastRow >= 0 && FLastRow < RowCount()) InvalidateRow(FLastRow);
    TZorvanDataSet* dataSet = DataSet();
    if (!dataSet) return;
    const int r = dataSet->GetCurrentRow();
    if (r < 0) return;
    const int g = r + FixedRows();
    if (g > RowCount()) return;
    // A row just appended that the grid does not show yet.
    if (g == RowCount()) SetRowCount(RowCount() + 1);
    // A write at the grid's own row (the first typed character on the blank
    // row of an empty data set) must not take the cell from the open editor.
    const bool moved = g != Row();
    FLastRow = g;
    SetRow(g);
    // The open editor's text was refused: the grid stays with it.
    if (Row() != g) return;
    InvalidateRow(g);
    if (editing) {
        ShowEditor();
        // Still on its cell, unedited: it shows what the cell holds now.
        InvalidateEditor();
    }
    if (moved) SetSelection(TGridRect{1, g, 1, g});
}

void TZorvanGrid::Notification(TComponent* component, TOperation operation) {
    if (operation == opRemove) FBinding.Forget(component);
    TCustomGrid::Notification(component, operation);
}

// --- Cell texts and drawing -----------------------------------------------------------------

// Read for the paint (DrawCell leaves a cell it cannot draw) and for the
// editor a person opens, whose failure goes on to the layer.
AnsiString TZorvanGrid::GetEditText(int col, int row) {
    TZorvanDataSet* dataSet = DataSet();
    if (!dataSet || FColumnMap.Count() == 0) return AnsiString();
    const int c = col - FixedCols(), r = row - FixedRows();
    if (r >= 0 && c >= 0) {
        if (!IsLinked(c))
            return ToAnsi(dataSet->GetShownTextFieldByColumn(FieldOf(c), r, kPlainField));
        const clsString name = ShownName(c);
        dataSet->ReloadLinkedField(name, r);
        return ToAnsi(dataSet->GetLinkedFieldValue(
            name, dataSet->GetTextFieldByColumn(FieldOf(c), r, kPlainField)));
    }
    if (r == -1) return c >= 0 ? ToAnsi(FTitles.ValueAt(c)) : AnsiString();
    if (c == -1 && r >= 0 && ShowRowNumber) return AnsiString(std::to_string(r + 1).c_str());
    return AnsiString();
}

void TZorvanGrid::DrawCell(int col, int row, const TRect& rect, TGridDrawState) {
    quilbase::Quietly([&] {
        TCanvas* canvas = Canvas();
        if (row < FixedRows() || col < FixedCols()) {
            // A heading longer than its column ends in an ellipsis.
            const clsString fitted = OneLineText(
                canvas, ToCls(GetEditText(col, row)),
                TRect(rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom), kTsLeft);
            canvas->TextRect(rect, rect.Left + 1, rect.Top + 1, ToAnsi(fitted));
            return;
        }
        const TColor brush = canvas->Brush()->Color();
        const TColor font = canvas->Font()->Color();
        const bool current =
            (col == Col() && row == Row()) || (row == Row() && Options().Contains(goRowSelect));
        if (!current && row % 2 == 0) {
            canvas->Brush()->SetColor(kShade);
            canvas->Font()->SetColor(clBlack);
        }
        const AnsiString text = GetEditText(col, row);
        const int c = col - FixedCols();
        const int field = FieldOf(c);
        int flags = kRightFlags;
        if (IsLinked(c))
            flags = kLinkedFlags;
        else if (field >= 0 && field < FFieldTypes.Length() && IsLeftType(FFieldTypes[field]))
            flags = kLeftFlags;
        canvas->Font()->SetStyle(FrameFontStyle(flags));
        const TRect area(rect.Left + 1, rect.Top + 1, rect.Right - 2, rect.Bottom - 2);
        // A row with room for one line shows one, never a word broken into
        // a second line it has no room for; a higher row wraps. Either way
        // what does not fit ends in an ellipsis.
        const bool oneLine = area.Height() < 2 * canvas->TextHeight("M");
        if (oneLine) flags |= kTsSingleLine;
        const clsString shown =
            oneLine ? OneLineText(canvas, ToCls(text), area, flags)
                    : FitText(TextBlock(canvas, ToCls(text), area, flags), canvas->Font()->Size());
        clsTextOutUG block = TextBlock(canvas, shown, area, flags);
        block.background = canvas->Brush()->Color();
        TextDraw(block);
        canvas->Font()->SetColor(font);
        canvas->Brush()->SetColor(brush);
    });
}

// --- Cursor ---------------------------------------------------------------------------------

bool TZorvanGrid::SelectCell(int col, int row) {
    TZorvanDataSet* dataSet = DataSet();
    if (!dataSet) return false;
    // A refused text keeps the cursor, and the editor open on it.
    if (!PostEditor()) return false;
    const int r = row - FixedRows();
    const bool allowed = r >= 0;
    if (allowed) {
        dataSet->SetCurrentRow(r);
        // A blank row left as it was made went, and the rows were read
        // again: the grid has followed the cursor to the row asked for,
        // which may have another number now.
        const int now = dataSet->GetCurrentRow();
        if (now != r && now >= 0 && now + FixedRows() < RowCount()) {
            SetSelection(TGridRect{col, now + FixedRows(), col, now + FixedRows()});
            return false;
        }
    }
    FLastCol = col;
    FLastRow = row;
    if (FixedCols() >= 1) InvalidateCol(0);
    return allowed;
}

// --- Editing ----------------------------------------------------------------------------------

TEditStyle TZorvanGrid::GetEditStyle(int col, int) {
    return IsLinked(col - FixedCols()) ? esPickList : esSimple;
}

bool TZorvanGrid::CanEditShow() {
    return TCustomGrid::CanEditShow() && !IsKey(Col() - FixedCols());
}

TInplaceEdit* TZorvanGrid::CreateEditor() {
    auto* editor = new TZorvanGridEditor(this);
    editor->SetDropDownRows(DropDownRowCount);
    editor->OnGetPickListItems = [this](int col, int row, TStrings* items) {
        MyOnGetPickListItems(col, row, items);
    };
    editor->OnEditButtonClick = [this](TObject* sender) { MyOnEditButtonClick(sender); };
    return editor;
}

void TZorvanGrid::MyOnEditButtonClick(TObject*) {}

// The drop-down's handler: what the archive raises goes on to the layer.
void TZorvanGrid::MyOnGetPickListItems(int col, int row, TStrings* items) {
    items->Clear();
    TZorvanDataSet* dataSet = DataSet();
    const int c = col - FixedCols(), r = row - FixedRows();
    if (!dataSet || r < 0 || c < 0 || !IsLinked(c)) return;
    const clsString name = ShownName(c);
    // A lookup the data set keeps to some rows lists the entries its rule
    // takes for this row, as the pane's list does.
    if (dataSet->HasLinkFilter(name)) {
        TZorvanDataSet::LinkKeys seen;
        const TZorvanDataSet::LinkLookup* lookup =
            dataSet->LinkedChoices(FieldOf(c), dataSet->ValuesAt(r), seen);
        if (lookup && lookup->choices) {
            for (const TZorvanDataSet::LinkChoice& choice : *lookup->choices)
                items->Add(ToAnsi(choice.text));
            return;
        }
    }
    dataSet->ReloadLinkedField(name, r);
    clsStrings values;
    dataSet->GetLinkedFieldValues(name, values);
    for (int i = 0; i < values.Count(); ++i)
        items->Add(ToAnsi(values.ValueAt(i)));
    dataSet->ReloadLinkedField(name, -2);
}

void TZorvanGrid::EditorOpened(int col, int row) {
    FOpenCol = col;
    FOpenRow = row;
    FOpenText = InplaceEditor() ? InplaceEditor()->Text() : AnsiString();
    FOpenHadRow = false;
    FOpenValue.Clear();
    FEditorWrote.reset();
    FRefusedText.reset();
    FKeystrokeError.Clear();
    // The editor opening is a person's key or click: a failed read goes on.
    TZorvanDataSet* dataSet = DataSet();
    const int c = col - FixedCols(), r = row - FixedRows();
    if (!dataSet || c < 0 || r < 0 || r >= dataSet->GetRowCount()) return;
    FOpenValue = dataSet->GetTextFieldByColumn(FieldOf(c), r, kPlainField);
    FOpenHadRow = true;
}

void TZorvanGrid::SetEditText(int col, int row, const AnsiString& value) {
    if (FRebuilding) return;
    TZorvanDataSet* dataSet = DataSet();
    const int c = col - FixedCols(), r = row - FixedRows();
    if (!dataSet || FColumnMap.Count() == 0 || r < 0 || c < 0 || IsKey(c)) return;
    const bool opening = col == FOpenCol && row == FOpenRow && value == FOpenText;
    // The opening text (Escape's hand-back): the cell's value then, over
    // what the editor wrote since; a value another control wrote into the
    // cell meanwhile (a date picked beside the grid) stays. Whether it wrote.
    const auto handBack = [&] {
        const std::optional<clsString> own = std::exchange(FEditorWrote, std::nullopt);
        return FOpenHadRow && own && own->Compare(FOpenValue) != 0 &&
               dataSet->GetTextFieldByColumn(FieldOf(c), r, kPlainField).Compare(*own) == 0 &&
               dataSet->SetTextFieldByColumn(FieldOf(c), FOpenValue, r, kPlainField);
    };
    // A write of the open editor: what the cell holds after it is the
    // editor's own.
    const auto wrote = [&](bool written) {
        if (written && col == FOpenCol && row == FOpenRow)
            FEditorWrote = dataSet->GetTextFieldByColumn(FieldOf(c), r, kPlainField);
        return written;
    };
    if (opening) {
        if (handBack()) TellWritten(*dataSet, r);
        return;
    }
    if (IsLinked(c)) {
        // A pick is a finished value, not a keystroke on the way to one.
        if (wrote(SetLinkedFieldValue(dataSet, c, r, ToCls(value)))) TellWritten(*dataSet, r);
        return;
    }
    TInplaceEdit* editor = InplaceEditor();
    const bool fromEditor = editor && editor->EditCol() == col && editor->EditRow() == row;
    const AnsiString unheld = fromEditor ? editor->UnheldCharacters() : AnsiString();
    if (EditorMode()) {
        // A plain field's keystroke writes the text as far as the field
        // holds it, silently ("1e" is on its way to a value, or not);
        // otherwise the field holds the value the editor opened on, so
        // a save in the middle of typing keeps no text the field cannot
        // hold. A write (or hand-back) the archive refuses by raising is a
        // provisional write's answer: false, and why in FKeystrokeError. The
        // closing text is judged again, and a refusal told once, by
        // PostEditor.
        FKeystrokeError.Clear();
        if (unheld.IsEmpty() && quilbase::KeepingReason(false, FKeystrokeError, [&] {
                return wrote(WriteCell(dataSet, c, r, ToCls(value)));
            }))
            return;
        quilbase::KeepingReason(false, FKeystrokeError, [&] {
            handBack();
            return true;
        });
        return;
    }
    if (const std::optional<clsString> stored = AcceptTypedFor(
            FieldTitle(*dataSet, FieldOf(c)), *dataSet, FieldOf(c), value, unheld))
        StoreCell(*dataSet, c, r, *stored);
}

bool TZorvanGrid::PostEditor() {
    TInplaceEdit* editor = InplaceEditor();
    if (FRebuilding || !EditorMode() || !editor) return true;
    // The closing text is judged on its own: what a keystroke's write
    // answered is superseded.
    FKeystrokeError.Clear();
    TZorvanDataSet* dataSet = DataSet();
    const int col = editor->EditCol(), row = editor->EditRow();
    const int c = col - FixedCols(), r = row - FixedRows();
    const AnsiString text = editor->Text();
    if (!dataSet || FColumnMap.Count() == 0 || r < 0 || c < 0 || IsKey(c)) return true;
    if (col == FOpenCol && row == FOpenRow && text == FOpenText) return true;
    // Said once: the text refused before, left again as it is.
    if (FRefusedText && *FRefusedText == text) return false;
    if (IsLinked(c)) {
        // A pick was written at once (invariant 2); one the data set did not
        // take is written again here, and a refusal told. A typed text is an
        // entry's (letter case aside) or refused as the form's list refuses
        // it, the editor staying open on it. The opening value stays, so
        // Escape still undoes the pick. An emptied cell writes the empty
        // value only where it is one of the field's own.
        clsString typed = ToCls(text);
        std::optional<clsString> key;
        if (typed.Trim(' ').IsEmpty()) {
            key = CellValue(dataSet, c, r, typed);
        } else {
            TZorvanDataSet::LinkKeys seen;
            const TZorvanDataSet::TFieldText judged =
                JudgeFieldText(*dataSet, FieldOf(c), ToCls(text),
                               {.rowValue = dataSet->ValuesAt(r),
                                .seen = &seen,
                                .label = FieldTitle(*dataSet, FieldOf(c))});
            if (!judged.accepted) {
                FRefusedText = text;
                AppWarning(judged.refusal);
                return false;
            }
            key = judged.stored;
        }
        FRefusedText.reset();
        if (!key || (r < dataSet->GetRowCount() &&
                     dataSet->GetTextFieldByColumn(FieldOf(c), r, kPlainField).Compare(*key) == 0))
            return true;
        return StoreCell(*dataSet, c, r, *key);
    }
    const std::optional<clsString> stored =
        AcceptTypedFor(FieldTitle(*dataSet, FieldOf(c)), *dataSet, FieldOf(c), text,
                       editor->UnheldCharacters());
    // A text the archive failed to take may be taken when tried again.
    if (!stored) {
        FRefusedText = text;
        return false;
    }
    FRefusedText.reset();
    if (!StoreCell(*dataSet, c, r, *stored)) return false;
    // Written: the editor's closing hand-over and Escape find nothing
    // new to write or to hand back.
    FOpenCol = col;
    FOpenRow = row;
    FOpenText = text;
    FOpenValue = dataSet->GetTextFieldByColumn(FieldOf(c), r, kPlainField);
    FOpenHadRow = true;
    FEditorWrote.reset();
    return true;
}

bool TZorvanGrid::SetLinkedFieldValue(TZorvanDataSet* set, int column, int row,
                                      const clsString& text) {
    // A pick in the list: what the archive raises goes on to the layer.
    return set && WriteCell(set, column, row, text);
}

std::optional<clsString> TZorvanGrid::CellValue(TZorvanDataSet* set, int c, int r,
                                                const clsString& text) {
    if (!set || r < 0 || c < 0 || FColumnMap.Count() == 0) return std::nullopt;
    const int field = FieldOf(c);
    if (field < 0 || field == set->GetAutoIncColumn()) return std::nullopt;
    if (!IsLinked(c)) {
        const TZorvanDataSet::TFieldText judged = JudgeFieldText(*set, field, text);
        if (!judged.accepted) return std::nullopt;
        return judged.stored;
    }
    // An emptied cell of a link whose empty value is one of its own writes
    // it, as the form's combo does.
    clsString trimmed = text;
    if (trimmed.Trim(' ').IsEmpty() && set->EmptyLinkAllowed(field)) return clsString();
    const clsString name = ShownName(c);
    set->ReloadLinkedField(name, r);
    const clsString key = set->GetLinkedFieldKey(name, text);
    // A text naming none of the values (a part typed so far, or nothing)
    // writes nothing: the cell keeps its key.
    if (key.IsEmpty()) return std::nullopt;
    return key;
}

bool TZorvanGrid::PutCell(TZorvanDataSet& set, int c, int r, const clsString& value) {
    // The blank row of an empty data set becomes its first row.
    const int rows = set.GetRowCount();
    if (r > rows || (r == rows && set.NewDataRow({.move = true}) != r)) return false;
    return set.SetTextFieldByColumn(FieldOf(c), value, r, kPlainField);
}

bool TZorvanGrid::WriteCell(TZorvanDataSet* set, int c, int r, const clsString& text) {
    const std::optional<clsString> value = CellValue(set, c, r, text);
    return value && PutCell(*set, c, r, *value);
}

bool TZorvanGrid::StoreCell(TZorvanDataSet& set, int c, int r, const clsString& value) {
    if (!StoreTypedFor(FieldTitle(set, FieldOf(c)), set, r,
                       [&] { return PutCell(set, c, r, value); }))
        return false;
    TellWritten(set, r);
    return true;
}

void TZorvanGrid::TellWritten(TZorvanDataSet& set, int r) {
    // A write by column tells nothing by itself; the bound controls' write
    // at the cursor tells the grid the same way.
    if (r >= 0 && r == set.GetCurrentRow()) set.Refresh(nmDataChanged);
}
