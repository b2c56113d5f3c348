/*
 * Ties a text edit and a lookup combo box to one field of a data set. Data set events reach the
 * link, which finds its field by name and calls the control's DataChange to show the value; input
 * goes back through link_->Edit() and then into the field. The combo box uses a second link for
 * the records it lists and keeps keys_ parallel to its items, so one index serves both.
 */
#include "platform/vcl/gui/Dbctrls.h"

#include "QuilBase/Scopes.h"

#include <QComboBox>
#include <QLineEdit>

// --- Field data link ----------------------------------------------------------------

TFieldDataLink::~TFieldDataLink() = default;

void TFieldDataLink::SetFieldName(const AnsiString& value) {
    if (value == fieldName_) return;
    fieldName_ = value;
    UpdateField();
}

void TFieldDataLink::UpdateField() {
    TDataSet* ds = DataSet();
    field_ = Active() && !fieldName_.IsEmpty() ? ds->FindField(fieldName_) : nullptr;
    if (OnDataChange) OnDataChange(this);
}

void TFieldDataLink::ActiveChanged() {
    UpdateField();
    if (OnActiveChange) OnActiveChange(this);
}

void TFieldDataLink::LayoutChanged() {
    UpdateField();
}

void TFieldDataLink::RecordChanged(TField* field) {
    // A null field stands for the whole record; a change to some other field is ignored.
    if (!field || field == field_)
        if (OnDataChange) OnDataChange(this);
}

void TFieldDataLink::EditingChanged() {
    if (OnEditingChange) OnEditingChange(this);
}

// --- Data-aware edit ----------------------------------------------------------------

TDBEdit::TDBEdit(TComponent* owner)
    : TCustomEdit(owner), link_(std::make_unique<TFieldDataLink>()) {
    link_->OnDataChange = [this](TObject*) { DataChange(); };
}

TDBEdit::~TDBEdit() {
    Destroying();
    link_.reset();
}

void TDBEdit::DataChange() {
    // While loading_ is set, Change() does not write the shown text back, so showing a record does
    // not put its data set into editing.
    const quilbase::clsFlagScope loading(loading_);
    TField* field = Field();
    SetText(field ? field->Text() : AnsiString());
}

void TDBEdit::Change() {
    if (!loading_ && Field() && link_->Edit()) Field()->SetText(Text());
    TCustomEdit::Change();
}

// --- Lookup combo box ---------------------------------------------------------------

TDBLookupComboBox::TDBLookupComboBox(TComponent* owner)
    : TCustomComboBox(owner), link_(std::make_unique<TFieldDataLink>()),
      listLink_(std::make_unique<TFieldDataLink>()) {
    Combo()->lineEdit()->setReadOnly(true);
    link_->OnDataChange = [this](TObject*) { DataChange(); };
    // The list link reacts to opening and closing but not to cursor moves, because FillList itself
    // walks that cursor.
    listLink_->OnActiveChange = [this](TObject*) { DataChange(); };
}

TDBLookupComboBox::~TDBLookupComboBox() {
    Destroying();
    link_.reset();
    listLink_.reset();
}

void TDBLookupComboBox::SetListField(const AnsiString& value) {
    listField_ = value;
    DataChange();
}

void TDBLookupComboBox::SetKeyField(const AnsiString& value) {
    keyField_ = value;
    DataChange();
}

TField* TDBLookupComboBox::MasterField() const {
    TField* field = Field();
    if (field && field->FieldKind() == fkLookup)
        return field->DataSet()->FindField(field->KeyFields());
    return field;
}

TFieldValue TDBLookupComboBox::KeyValue() const {
    TField* key = MasterField();
    return key ? key->Value() : TFieldValue();
}

void TDBLookupComboBox::FillList() {
    // Both are emptied before the checks, so a closed list or a missing field name leaves no stale
    // items.
    keys_.clear();
    Items()->Clear();
    TDataSet* list = listLink_->DataSet();
    if (!list || !list->Active() || listField_.IsEmpty() || keyField_.IsEmpty()) return;
    TField* shown = list->FieldByName(listField_);
    TField* key = list->FieldByName(keyField_);
    const int at = list->RecNo();
    list->DisableControls();
    try {
        for (list->First(); !list->Eof(); list->Next()) {
            Items()->Add(shown->AsString());
            keys_.push_back(key->Value());
        }
        // RecNo counts from 1, so with at = 5 the cursor goes to the first record and then 4
        // further.
        list->First();
        if (at > 1) list->MoveBy(at - 1);
    } catch (...) {
        list->EnableControls();
        throw;
    }
    list->EnableControls();
}

void TDBLookupComboBox::DataChange() {
    FillList();
    TFieldValue key = KeyValue();
    // The index stays -1 for a null key or one not listed; with duplicate keys the last wins, so 7
    // in {3, 7, 7} gives 2.
    int index = -1;
    if (!std::holds_alternative<std::monostate>(key))
        for (size_t i = 0; i < keys_.size(); ++i)
            if (keys_[i] == key) index = static_cast<int>(i);
    SetItemIndex(index);
}

void TDBLookupComboBox::DropDown() {
    listVisible_ = true;
    TCustomComboBox::DropDown();
}

void TDBLookupComboBox::CloseUp(bool accept) {
    const int picked = ItemIndex();
    listVisible_ = false;
    Combo()->hidePopup();
    if (!accept) return;
    TField* key = MasterField();
    if (!key || picked < 0 || picked >= static_cast<int>(keys_.size())) return;
    if (link_->Edit()) key->SetValue(keys_[picked]);
}

void TDBLookupComboBox::Select() {
    // The key is stored before the base class handles the pick.
    CloseUp(true);
    TCustomComboBox::Select();
}
