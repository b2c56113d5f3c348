#include "frame/controls/Dbquillookupcombobox.h"

#include "frame/controls/Utilitiesdb.h"

TDBQuilLookupComboBox::TDBQuilLookupComboBox(TComponent* owner) : TDBLookupComboBox(owner) {}

void TDBQuilLookupComboBox::KeyPress(char& key) {
    try {
        TDBLookupComboBox::KeyPress(key);
        if ((key == '\b' || key == ' ') && Enabled() && DataSource()) {
            TDataSet* dataSet = DataSource()->DataSet();
            if (!IsEditing(dataSet)) DataSource()->Edit();
            if (TField* field = MasterField()) field->Clear();
            CloseUp(false);
        }
    } catch (...) {
        // The key stays as the inherited handling left it.
    }
}
