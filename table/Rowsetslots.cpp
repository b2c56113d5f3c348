// Rowsetslots: the row slots as the SQL statements rebuild them.
#include "table/Rowsetslots.h"

#include "QuilBase/Baseutils.h"
#include "table/Clsrowset.h"

namespace zorvan {

void clsRowSetSlots::Pack(clsRowSet& rowSet) {
    rowSet.rows_.Pack();
    rowSet.NoteRowsChanged();
}

void clsRowSetSlots::TakeRows(clsRowSet& rowSet, quilbase::clsPCollection<clsRow>& out) {
    if (!out.SetCapacity(rowSet.rows_.Count()))
        quilbase::ThrowError("clsPCollection: not enough memory");
    for (int i = 0; i < rowSet.rows_.Count(); ++i)
        if (clsRow* row = rowSet.rows_.Get(i)) out.Add(row);
    rowSet.rows_.Clear({});
    rowSet.NoteRowsChanged();
    rowSet.cursor_ = clsRowSet::kBeforeFirst;
}

void clsRowSetSlots::Reserve(clsRowSet& rowSet, int count) {
    if (!TryReserve(rowSet, count)) quilbase::ThrowError("clsPCollection: not enough memory");
}

bool clsRowSetSlots::TryReserve(clsRowSet& rowSet, int count) {
    return rowSet.rows_.SetCapacity(count);
}

} // namespace zorvan
