/*
 * Binds the in-place editor to one column of a data set's current row. Reload turns FieldName into
 * FColumn, passes the column to the array-index child and loads the editor, a second time once
 * connected. Reads and writes both go through LiveDataSet, which is null while disconnected, so a
 * disconnected edit shows an empty text and stores nothing. SetEditor and EditorResized also keep
 * the child in step with the editor's visibility and place.
 */
#include "components/controls/Zorvedittcp.h"

#include "components/controls/Zorvandataset.h"
#include "components/controls/Zorvandatasource.h"
#include "components/controls/Zorvaninput.h"
#include "components/controls/Zorvarrayindex.h"
#include "components/controls/Zorvmemo.h"
#include "utilities/core/Utilitiescomuni.h"

#include <optional>

using quilbase::clsString;

namespace {

// Three buttons of 18 pixels: room for "0", "<" and ">".
constexpr int kArrayIndexWidth = 54;

} // namespace

TZorvEditTcp::TZorvEditTcp(TComponent* owner) : TZorvEdit(owner) {
    // No child is made in a form designer, hence the null tests on FArrayIndex in the other
    // methods.
    if (!ComponentState().Contains(csDesigning)) {
        FArrayIndex = new TZorvArrayIndex(this);
        FArrayIndex->SetParent(this);
        FArrayIndex->SetBounds(0, 0, kArrayIndexWidth, Height());
        FArrayIndex->SetVisible(false);
    }
    // Places the editor hidden; with no source linked yet it holds the empty text.
    SetEditor(false, false);
}

TZorvEditTcp::~TZorvEditTcp() {
    BeginDestruction();
}

void TZorvEditTcp::Loaded() {
    // Done here and not in the constructor, because the edit's own name and source are known only
    // after its properties are loaded.
    if (FArrayIndex) {
        FArrayIndex->SetName(Name() + "_ArrayIndex");
        FArrayIndex->SetZorvanDataSource(ZorvanDataSource);
    }
    TZorvEdit::Loaded();
}

void TZorvEditTcp::SetZorvanDataSource(TZorvanDataSource* value) {
    if (value == ZorvanDataSource) return;
    TZorvanDataSource* old = ZorvanDataSource;
    // The member is changed before LinkSource runs, and the old source is kept aside so that its
    // link can be undone.
    ZorvanDataSource = value;
    LinkSource(this, GetNotify(), "FZorvanDataSource", old ? old->GetNotify() : nullptr, value,
               value ? value->GetNotify() : nullptr);
}

TZorvanDataSet* TZorvEditTcp::GetZorvanDataSet() const {
    return ZorvanDataSource ? ZorvanDataSource->GetZorvanDataSet() : nullptr;
}

TZorvanDataSet* TZorvEditTcp::LiveDataSet() const {
    return GetConnected() ? GetZorvanDataSet() : nullptr;
}

void TZorvEditTcp::Notification(TComponent* component, TOperation operation) {
    TZorvEdit::Notification(component, operation);
    if (operation == opRemove && component && component == ZorvanDataSource)
        ZorvanDataSource = nullptr;
}

bool TZorvEditTcp::Reload(const bool connect) {
    if (IsDestroying()) return false;
    // Disconnected first, so the notification hooks stay idle while the column and the editor
    // change.
    SetConnected(false);
    if (!ZorvanDataSource) return false;
    try {
        TZorvanDataSet* dataSet = GetZorvanDataSet();
        if (!dataSet) return false;
        // Looked up at each reload, so a changed FieldName takes effect here; a negative answer
        // makes the text methods skip the data set.
        FColumn = dataSet->GetFieldColumn(ToCls(FieldName));
        if (FArrayIndex) FArrayIndex->SetColumn(FColumn);
        if (FEditor) {
            FEditor->SetWantReturns(WantReturns);
            FEditor->SetWantTabs(WantTabs);
            FEditor->SetWordWrap(WordWrap);
        }
        SetEditor(EditorVisible(), false);
        Invalidate();
        if (connect) {
            SetConnected(true);
            // Invariant 3: the load above ran disconnected and found nothing.
            if (GetConnected()) SetEditor(EditorVisible(), false);
        }
        return true;
    } catch (...) {
        SetConnected(false);
        return false;
    }
}

// --- Texts ----------------------------------------------------------------------------------

AnsiString TZorvEditTcp::GetSourceText() {
    TZorvanDataSet* dataSet = LiveDataSet();
    if (!dataSet || FColumn < 0) return AnsiString();
    return ToAnsi(dataSet->GetShownTextFieldByColumn(FColumn, kCurrentRow, kPlainField));
}

bool TZorvEditTcp::SetSourceText(AnsiString text) {
    TZorvanDataSet* dataSet = LiveDataSet();
    if (!dataSet || FColumn < 0) return true; // nowhere to write: nothing refused
    // An empty result means AcceptTyped refused the text. The test below then stops before
    // StoreTyped, and the typed text stays in the editor because SetEditText is not reached.
    const std::optional<clsString> stored =
        AcceptTyped(*dataSet, FColumn, text, FEditor ? FEditor->UnheldCharacters() : AnsiString());
    if (!stored || !StoreTyped(*dataSet, ToAnsi(dataSet->GetFieldName(FColumn)), kCurrentRow, [&] {
            return dataSet->SetTextFieldByColumn(FColumn, *stored, kCurrentRow, kPlainField);
        }))
        return false;
    // What the field holds now, as a person reads it ("1,50" shows 1,5).
    SetEditText(GetSourceText());
    return true;
}

AnsiString TZorvEditTcp::GetEditText() {
    return FEditor ? FEditor->Text() : AnsiString();
}

void TZorvEditTcp::SetEditText(AnsiString text) {
    if (FEditor) FEditor->SetText(text);
    // A text set by code counts as loaded, so Modified answers false until something is typed.
    OldText = text;
}

bool TZorvEditTcp::EditorKeyDown(WORD& Key, TShiftState /*Shift*/) {
    if (Key != VK_ESCAPE) return false;
    UndoEditorChanges();
    // A key of 0 keeps the memo from handling Escape as well.
    Key = 0;
    return true;
}

// --- The editor -----------------------------------------------------------------------------

bool TZorvEditTcp::SetEditor(bool visible, bool focus) {
    const bool answer = TZorvEdit::SetEditor(visible, focus);
    // Passed on at each call, even when the base answered false, so changed settings reach an
    // existing editor.
    if (FEditor) {
        FEditor->SetAlignment(Alignment);
        FEditor->SetWantReturns(WantReturns);
        FEditor->SetWantTabs(WantTabs);
        FEditor->SetWordWrap(WordWrap);
        FEditor->SetScrollBars(ScrollBars);
    }
    // EditorResized may have shown the child just to measure it; this call has the last word and
    // hides it along with the editor.
    if (FArrayIndex) FArrayIndex->Reload(visible);
    return answer;
}

void TZorvEditTcp::EditorResized(const TRect& /*frame*/) {
    if (!FArrayIndex) return;
    FArrayIndex->Reload(true);
    if (!FArrayIndex->Visible() || !FEditor) return;
    // The child takes its width from the editor's right end: an editor at 0 and 199 wide, with a
    // child 54 wide, becomes 145 wide and the child starts at 145. The base sets the full width
    // again before each call, so the cut does not add up.
    const int editorWidth = FEditor->Width();
    const int width = FArrayIndex->Width();
    FEditor->SetWidth(editorWidth - width);
    FArrayIndex->SetBounds(FEditor->Left() + editorWidth - width, FEditor->Top(), width, Height());
    FArrayIndex->SetParent(this);
    FArrayIndex->BringToFront();
    FArrayIndex->Reload(true);
}
