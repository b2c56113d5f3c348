// Dbquillookupcombobox: TDBQuilLookupComboBox, the data-aware lookup combo
// box whose Backspace and Space clear the looked-up value.
//
// Invariants:
//   1. Backspace or Space, as the inherited key handling leaves it, on an
//      enabled control with a data source: the data set goes into editing
//      (unless it is editing or inserting already), the key field behind the
//      lookup is set to null and the list closes without a pick.
//   2. The key itself is left as the inherited handling left it; errors of
//      the data set go on to the layer, which shows them.
#pragma once

#include "platform/vcl/gui/Dbctrls.h"

class TDBQuilLookupComboBox : public TDBLookupComboBox {
public:
    explicit TDBQuilLookupComboBox(TComponent* owner);

protected:
    void KeyPress(char& key) override;
};
