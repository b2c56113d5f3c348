// Rowsetslots: clsRowSetSlots, the row slots of a row set for the SQL
// statements (query/Sqlstatements.h), which rebuild a result's rows in two
// ways the row set's own members do not offer: a where applied in place packs
// the slots it emptied, and a join takes every row out and puts the merged
// rows back. A sheet's merge (archive/Archivesheetimport.cpp) makes room with
// it for the many rows it is about to add; nothing else uses it.
//
// Invariants:
//   1. Pack and TakeRows move the row set's slot stamp (Clsrowset.h,
//      invariant 6), so no lookup map outlives them.
#pragma once

#include "QuilBase/Clspcollection.h"
#include "table/Clsrow.h"

namespace zorvan {

class clsRowSet;

struct clsRowSetSlots {
    // Drops the empty slots; the rows keep their order.
    static void Pack(clsRowSet& rowSet);
    // Moves every row into out, which owns them afterwards; the row set is
    // left without slots and its cursor before the first row. Raises when
    // out cannot hold them (nothing moved then).
    static void TakeRows(clsRowSet& rowSet, quilbase::clsPCollection<clsRow>& out);
    // Room for count slots at once; raises when memory is short.
    static void Reserve(clsRowSet& rowSet, int count);
    // The same, answering false when memory is short (nothing changed).
    static bool TryReserve(clsRowSet& rowSet, int count);
    // Room for count more rows made one after the other: their slots, and
    // their rows and blocks of cells in the cell heap (cellheap::Expect).
    // False, nothing changed, when memory is short for the slots.
    static bool ReserveRows(clsRowSet& rowSet, int count);
};

} // namespace zorvan
