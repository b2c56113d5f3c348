#include "frame/controls/Dbquillookupcombobox.h"

#include "frame/controls/Utilitiesdb.h"

TDBQuilLookupComboBox::TDBQuilLookupComboBox(TComponent* owner) : TDBLookupComboBox(owner) {}

void TDBQuilLookupComboBox::KeyPress(char& key) {
    // A key handler: a write that fails reaches the layer, which shows it.
    TDBLookupComboBox::KeyPress(key);
    if ((key == '\b' || key == ' ') && Enabled() && DataSource()) {
        TDataSet* dataSet = DataSource()->DataSet();
        if (!IsEditing(dataSet)) DataSource()->Edit();
        if (TField* field = MasterField()) field->Clear();
        CloseUp(false);
    }
}
