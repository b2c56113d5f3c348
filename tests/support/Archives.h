// Archives: tables of a real archive for the archive tests, owned by the
// archive's row-set list like the tables a file brings.
#pragma once

#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "table/Clsrowset.h"
#include "tests/support/Rowsets.h"

#include <initializer_list>

namespace testsupport {

// A table of the owner session with the fields and letters; null when the
// definition is refused.
inline zorvan::clsRowSet* AddTable(zorvan::clsArchivio& archive, const char* name,
                                   const char* fields, const char* letters, int autoIncCol = -1,
                                   int counter = 0) {
    auto* table = new zorvan::clsRowSet(&archive, zorvan::clsRowSet::kKindTable);
    if (!Define(*table, name, fields, letters, autoIncCol, counter)) {
        delete table;
        return nullptr;
    }
    return archive.AddNamedRowSet(name, table) < 0 ? nullptr : table;
}

// Appends a row with the texts in column order; the row index.
inline int AddValues(zorvan::clsRowSet& table, std::initializer_list<const char*> values) {
    const int row = table.NewRow(false);
    int col = 0;
    for (const char* value : values)
        table.SetTextField(col++, value, row, 0);
    return row;
}

} // namespace testsupport
