#include "components/controls/Zorvancombobox.h"

#include "QuilBase/Scopes.h"
#include "components/controls/Fieldtext.h"
#include "components/controls/Zorvandataset.h"
#include "components/controls/Zorvaninput.h"
#include "utilities/core/Utilitiescomuni.h"

#include <algorithm>
#include <cstddef>
#include <vector>


TZorvanComboBox::TZorvanComboBox(TComponent* owner) : TCustomComboBox(owner) {}

TZorvanComboBox::~TZorvanComboBox() {
    Destroying();
    FBinding.Release();
}

void TZorvanComboBox::SetZorvanDataSource(TZorvanDataSource* value) {
    FBinding.SetSource(value);
}

void TZorvanComboBox::SetViewDataSource(TZorvanDataSource* value) {
    FView.Set(this, FBinding.Hub(), value);
}

AnsiString TZorvanComboBox::GetCurrentKey() {
    // What the archive raises goes on to the caller: ShowData's repaint drops
    // it, the drop-down lets the layer show it.
    if (TZorvanDataSet* dataSet = FBinding.DataSet())
        return ToAnsi(dataSet->GetTextFieldByName(ToCls(FieldName), kCurrentRow, kPlainField));
    return AnsiString();
}

bool TZorvanComboBox::SetCurrentKey(const AnsiString& key) {
    TZorvanDataSet* dataSet = FBinding.DataSet();
    return dataSet && dataSet->SetTextFieldByName(ToCls(FieldName), ToCls(key), kCurrentRow, kPlainField);
}

void TZorvanComboBox::WriteKey(const AnsiString& key, bool makeRow) {
    FBinding.WriteBack(
        FieldName, makeRow, [] {}, [&](TZorvanDataSet&) { return SetCurrentKey(key); });
    // The key the field holds now: the one picked, or the one the refused
    // pick left.
    ShowData();
}

void TZorvanComboBox::Dispatch(void* message) {
    if (FBinding.Receive(message, [this](const clsNotifyMessage* m) { return NotifyMe(m); }))
        return;
    TCustomComboBox::Dispatch(message);
}

bool TZorvanComboBox::NotifyMe(const clsNotifyMessage* message) {
    return FBinding.React(
        message, [this] { ShowData(); }, [this] { Clear(); }, &FView);
}

void TZorvanComboBox::ShowData() {
    if (FRefreshing) return;
    const quilbase::clsFlagScope refreshing(FRefreshing);
    FTyped = false;
    quilbase::Quietly([&] {
        AnsiString shown;
        if (TZorvanDataSet* view = FView.ConnectedDataSet()) {
            const AnsiString key = GetCurrentKey();
            for (view->First(); !view->Eof(); view->Next()) {
                if (SameText(ToAnsi(view->GetTextFieldByName(ToCls(ViewKeyFieldName), kCurrentRow, kPlainField)),
                             key)) {
                    shown = ToAnsi(view->GetTextFieldByName(ToCls(ViewFieldName), kCurrentRow, kPlainField));
                    break;
                }
            }
        }
        if (shown != Text()) SetText(shown);
    });
}

void TZorvanComboBox::Clear() {
    SetItemIndex(-1);
    SetText(AnsiString());
    FTyped = false;
}

void TZorvanComboBox::DropDown() {
    // A handler: what it raises reaches the layer, which shows it.
    if (OnEnter) OnEnter(this);
    Items()->Clear();
    FKeys.Clear({.deleteItems = true});
    const AnsiString key = GetCurrentKey();
    TZorvanDataSet* view = FView.ConnectedDataSet();
    if (!view) return;
    view->Reload(true);
    // Reloading disconnects on the way: the view may not have come back.
    view = FView.ConnectedDataSet();
    if (!view) return;
    for (view->First(); !view->Eof(); view->Next()) {
        const AnsiString rowKey =
            ToAnsi(view->GetTextFieldByName(ToCls(ViewKeyFieldName), kCurrentRow, kPlainField));
        FKeys.AddValue(ToCls(rowKey), 1);
        Items()->Add(ToAnsi(view->GetTextFieldByName(ToCls(ViewFieldName), kCurrentRow, kPlainField)));
        if (SameText(rowKey, key)) SetItemIndex(Items()->Count() - 1);
    }
    // Every row of the view shows, not the first ten behind a scroll bar.
    SetDropDownCount(Items()->Count());
}

void TZorvanComboBox::Select() {
    TCustomComboBox::Select();
    TZorvanDataSet* view = FView.ConnectedDataSet();
    const int row = ItemIndex();
    if (view && row >= 0)
        WriteKey(ToAnsi(view->GetTextFieldByName(ToCls(ViewKeyFieldName), row, kPlainField)), true);
}

void TZorvanComboBox::Change() {
    FTyped = true;
    TCustomComboBox::Change();
}

std::optional<AnsiString> TZorvanComboBox::TypedKey(const AnsiString& typed) {
    TZorvanDataSet* dataSet = FBinding.DataSet();
    const int column = dataSet ? dataSet->GetFieldColumn(ToCls(FieldName)) : -1;
    // An emptied name empties the key, as Backspace does.
    if (Trim(typed).IsEmpty() || column < 0) return AnsiString();
    // The entries are the ones the list shows: the field's judgement reads
    // a name of one as its key.
    std::vector<TZorvanDataSet::LinkChoice> entries;
    if (TZorvanDataSet* view = FView.ConnectedDataSet()) {
        const bool numeric = (dataSet->GetFieldTypeByColumn(column) | 0x20) == 'l';
        for (int row = 0; row < view->GetRowCount(); ++row)
            entries.push_back(
                {LinkKeyText(view->GetTextFieldByName(ToCls(ViewKeyFieldName), row, kPlainField),
                             numeric),
                 view->GetTextFieldByName(ToCls(ViewFieldName), row, kPlainField)});
    }
    const TZorvanDataSet::TFieldText judged =
        JudgeFieldText(*dataSet, column, ToCls(typed), {.choices = &entries});
    if (judged.accepted) return ToAnsi(judged.stored);
    AppWarning(judged.refusal);
    return std::nullopt;
}

void TZorvanComboBox::DoExit() {
    TZorvanDataSet* dataSet = FBinding.DataSet();
    if (FTyped && dataSet) {
        const AnsiString typed = Text();
        if (const std::optional<AnsiString> key = TypedKey(typed)) {
            // An emptied name empties the key, as Backspace does: only on a
            // row, which it does not make.
            if (!key->IsEmpty() || dataSet->GetCurrentRow() >= 0)
                WriteKey(*key, !key->IsEmpty());
            else
                FTyped = false;
        } else {
            // Still typed, for correction.
            if (CanFocus()) SetFocus();
            SelectAll();
        }
    }
    TCustomComboBox::DoExit();
}

void TZorvanComboBox::KeyDown(WORD& key, TShiftState shift) {
    if (key == VK_ESCAPE && FTyped) {
        ShowData();
        key = 0;
        return;
    }
    TCustomComboBox::KeyDown(key, shift);
}

void TZorvanComboBox::KeyPress(char& key) {
    if (key != '\b') {
        TCustomComboBox::KeyPress(key);
        return;
    }
    SetItemIndex(-1);
    SetText(AnsiString());
    // Without a row there is no key to empty.
    TZorvanDataSet* dataSet = FBinding.DataSet();
    if (dataSet && dataSet->GetCurrentRow() >= 0) WriteKey(AnsiString(), false);
    key = 0;
}

void TZorvanComboBox::Notification(TComponent* component, TOperation operation) {
    if (operation == opRemove) FBinding.Forget(component, &FView);
    TCustomComboBox::Notification(component, operation);
}
