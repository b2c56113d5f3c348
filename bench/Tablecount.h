// Tablecount: what an archive in memory holds, counted the same way in the
// benchmark's process and in the loading program it starts: a load that
// left a table or a row behind cannot pass for a fast one.
#pragma once

#include "archive/Clsarchivio.h"
#include "table/Clsrowset.h"

#include <cstdint>

namespace benchsupport {

// The tables of the archive's row-set list and the rows they hold.
struct TableCount {
    int tables = 0;
    std::int64_t rows = 0;

    bool operator==(const TableCount&) const = default;
};

inline TableCount CountTables(const zorvan::clsArchivio& archive) {
    TableCount count;
    for (int i = 0; i < archive.GetRowSetCount(); ++i)
        if (const zorvan::clsRowSet* rowSet = archive.GetQueryRowSet(i);
            rowSet && rowSet->GetKind() == zorvan::clsRowSet::kKindTable) {
            ++count.tables;
            count.rows += rowSet->GetRowCount();
        }
    return count;
}

} // namespace benchsupport
