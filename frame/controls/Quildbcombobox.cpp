/*
 * Fills a combo box from the rows of a data set and keeps the data set's current row in step with
 * the chosen item. RefreshList rereads the rows and ends in Click, which moves the data set to the
 * chosen key and then refreshes the linked box, so a choice travels down a chain of boxes. Change
 * only matches typed text to an item and does not move the data set.
 */
#include "frame/controls/Quildbcombobox.h"

#include "QuilBase/Scopes.h"
#include "frame/controls/Utilitiesdb.h"
#include "utilities/core/Utilitiescomuni.h"

#include <cstdint>

namespace {

// The item's object slot holds the key itself, not an address: KeyOf casts it back and nothing may
// dereference it.
TObject* KeyObject(int key) {
    return reinterpret_cast<TObject*>(static_cast<std::intptr_t>(key));
}

} // namespace

bool TQuilDbComboBox::matching_ = false;

TQuilDbComboBox::TQuilDbComboBox(TComponent* owner) : TComboBox(owner) {}

TQuilDbComboBox::~TQuilDbComboBox() {
    Destroying();
}

TDataSet* TQuilDbComboBox::DataSet() const {
    return dataSource_ ? dataSource_->DataSet() : nullptr;
}

void TQuilDbComboBox::SetDataSource(TDataSource* value) {
    WatchComponent(dataSource_, value);
}

void TQuilDbComboBox::SetListField(const AnsiString& value) {
    if (value != listField_) listField_ = value;
}

// Click compares with this field at once, while the list holds keys read from the earlier one
// until RefreshList runs, so a new name calls for a refresh.
void TQuilDbComboBox::SetKeyField(const AnsiString& value) {
    if (value != keyField_) keyField_ = value;
}

void TQuilDbComboBox::SetLinkedTo(TQuilDbComboBox* value) {
    if (value == linkedTo_) return;
    // Refuses, without a word, a link that would close a ring, since refreshes would then chase
    // each other endlessly. If A links to B, linking B to A walks from A to B and stops.
    for (TQuilDbComboBox* link = value; link; link = link->linkedTo_)
        if (link == this) return;
    WatchComponent(linkedTo_, value);
}

void TQuilDbComboBox::Notification(TComponent* component, TOperation operation) {
    TComboBox::Notification(component, operation);
    if (operation != opRemove) return;
    if (component == dataSource_) dataSource_ = nullptr;
    if (component == linkedTo_) linkedTo_ = nullptr;
}

int TQuilDbComboBox::KeyOf(int index) const {
    if (index < 0 || index >= Items()->Count()) return 0;
    return static_cast<int>(reinterpret_cast<std::intptr_t>(Items()->Objects(index)));
}

void TQuilDbComboBox::RefreshList() {
    TDataSet* dataSet = DataSet();
    // Read before the list is cleared; without a selection it is 0.
    const int remembered = KeyOf(ItemIndex());
    try {
        // A data set that cannot be read again leaves the list as it was,
        // and the caller is told why.
        AnsiString why;
        if (dataSet && !RefreshDataSet(dataSet, &why))
            throw EDatabaseError("Non riesco a rileggere l'elenco: " + why);
        Items()->Clear();
        if (dataSet) {
            TControlsDisabled disabled(dataSet);
            int chosen = -1;
            for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
                const AnsiString text = FieldText(dataSet, listField_);
                const int key = FieldInteger(dataSet, keyField_);
                const int index = Items()->AddObject(text, KeyObject(key));
                // The scan goes on after a match, so with duplicate keys the last row wins. If the
                // key is gone, the first item is chosen.
                if (key == remembered) chosen = index;
            }
            SetItemIndex(chosen >= 0 ? chosen : 0);
        }
    } catch (...) {
        Click();
        throw;
    }
    Click();
}

void TQuilDbComboBox::Click() {
    TDataSet* dataSet = DataSet();
    // busy_ stops a Click raised by the SetItemIndex below from starting a second scan.
    if (!dataSet || busy_) return;
    try {
        const quilbase::clsFlagScope busy(busy_);
        const int key = KeyOf(ItemIndex());
        TControlsDisabled disabled(dataSet);
        dataSet->First();
        while (!dataSet->Eof() && FieldInteger(dataSet, keyField_) != key)
            dataSet->Next();
        // The chosen row no longer exists in the data set, so the box shows no selection.
        if (dataSet->Eof()) SetItemIndex(-1);
    } catch (...) {
        if (linkedTo_) linkedTo_->RefreshList();
        throw;
    }
    // By now the busy flag and the disabled controls are released and the data set stands on the
    // chosen row, which the linked box's reread may depend on.
    if (linkedTo_) linkedTo_->RefreshList();
}

void TQuilDbComboBox::Change() {
    // The flag is static, so while one box is matching, a Change in another box skips the search
    // too; the inherited Change still runs.
    if (!matching_) {
        const quilbase::clsFlagScope matching(matching_);
        // The change handler: what fails reaches the layer, which shows it.
        const AnsiString text = Text();
        for (int i = 0; i < Items()->Count(); ++i)
            if (Items()->Strings(i) == text) {
                // Choosing an item can rewrite the text and move the caret, which would disturb
                // the user's typing.
                const int caret = SelStart();
                SetItemIndex(i);
                SetSelStart(caret);
                break;
            }
    }
    TComboBox::Change();
}
