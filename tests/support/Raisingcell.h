// Raisingcell: a table cell that raises whenever it is read, for tests that
// follow an exception out of the blocks that read tables (a value that
// cannot be read, as a damaged or unreachable one would be).
#pragma once

#include "QuilBase/Clsstring.h"
#include "table/Clsfield.h"
#include "table/Clsrow.h"
#include "table/Clsrowset.h"

#include <stdexcept>
#include <vector>

namespace testsupport {

class RaisingCell : public zorvan::clsTField<quilbase::clsString> {
public:
    const quilbase::clsString* GetValueAddress() const override {
        throw std::runtime_error("unreadable cell");
    }
};

// Every data row of the table gets a raising cell in the field's place; the
// other cells keep their values. False when the table has no such field.
inline bool MakeColumnRaise(zorvan::clsRowSet& table, const char* field) {
    const int col = table.FindField(field);
    if (col < 0) return false;
    for (int r = 0; r < table.GetRowCount(); ++r) {
        zorvan::clsRow* row = table.GetRow(r);
        if (!row || row->GetFieldCount() <= col) continue;
        std::vector<zorvan::clsField*> after;
        for (int c = col + 1; c < row->GetFieldCount(); ++c)
            after.push_back(row->GetField(c)->Clone());
        while (row->GetFieldCount() > col)
            row->RemoveField(row->GetFieldCount() - 1);
        row->AddField(new RaisingCell);
        for (zorvan::clsField* cell : after)
            row->AddField(cell);
    }
    return true;
}

} // namespace testsupport
