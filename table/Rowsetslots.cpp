// Rowsetslots: the row slots as the SQL statements rebuild them.
#include "table/Rowsetslots.h"

#include "QuilBase/Baseutils.h"
#include "table/Cellheap.h"
#include "table/Clsrow.h"
#include "table/Clsrowset.h"
#include "table/Fieldtypes.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>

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

bool clsRowSetSlots::ReserveRows(clsRowSet& rowSet, int count) {
    if (count <= 0) return true;
    const std::int64_t slots = std::int64_t(rowSet.rows_.Count()) + count;
    if (slots > INT_MAX || !TryReserve(rowSet, static_cast<int>(slots))) return false;
    // A row's block holds a cell per letter, one after the other, or the
    // values it keeps where they are kept compact, in the room a new row of
    // its table starts with (Clsrowcells.h); one above the heap's largest
    // class is not its.
    const clsString& letters = rowSet.GetDefinition().GetTypeLetters();
    std::size_t block = 0;
    if (!letters.IsEmpty()) {
        const RowCellLayout& layout = clsRowCells::LayoutOf(letters);
        block = layout.compacts
                    ? std::max<std::size_t>(layout.startRoom.load(std::memory_order_relaxed), 1) * 8
                    : layout.bytes;
    }
    if (block > cellheap::kLargest) block = 0;
    cellheap::Expect(static_cast<std::size_t>(count) * (sizeof(clsRowData) + block));
    return true;
}

} // namespace zorvan
