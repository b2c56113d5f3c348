#include "frame/controls/Dbquillookupcombobox.h"

#include "QuilBase/Scopes.h"
#include "frame/controls/Utilitiesdb.h"

TDBQuilLookupComboBox::TDBQuilLookupComboBox(TComponent* owner) : TDBLookupComboBox(owner) {}

void TDBQuilLookupComboBox::KeyPress(char& key) {
    // The key stays as the inherited handling left it.
    quilbase::Quietly([&] {
        TDBLookupComboBox::KeyPress(key);
        if ((key == '\b' || key == ' ') && Enabled() && DataSource()) {
            TDataSet* dataSet = DataSource()->DataSet();
            if (!IsEditing(dataSet)) DataSource()->Edit();
            if (TField* field = MasterField()) field->Clear();
            CloseUp(false);
        }
    });
}
