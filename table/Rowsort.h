// Rowsort: the two halves of clsRowSet::Sort for rows that all belong to the
// row set sorting them: the order list read from an order text, and the order
// of the rows from their key cells alone. A join reads every row's cells in
// one pass in slot order; with these it puts the rows in exactly the order
// Sort would, without reading them again in that order.
//
// Invariants:
//   1. ReadOrderList answers the list Sort keeps: for each "name [desc]"
//      item, col + 1, or -(col + 1) with "desc" in any case; empty items are
//      skipped. False, keys untouched, for a name that is no column.
//   2. SortByKeyCells puts order in the order Sort gives the same rows in the
//      same slots: Sort orders its own rows with it, and runs of equal keys
//      depend on the way taken. Keys all in integer cells go to
//      SortByIntValues; other keys to the tolerant quicksort, which is not
//      stable.
//   3. SortByIntValues is stable (rows with equal keys keep the order they
//      come in) and takes time linear in the rows: per key, one counting
//      pass over the slots when the key's values span less than twice the
//      rows (the usual ids), else counting passes over eight-byte items, one
//      per byte of the key that the rows do not share.
#pragma once

#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"
#include "table/Clsfield.h"

#include <span>
#include <vector>

namespace zorvan {

class clsRowSet;

bool ReadOrderList(const clsRowSet& rowSet, const quilbase::clsString& orderText,
                   quilbase::clsCInts& keys);

// order holds the slots of the rows, 0..count-1 as they stand; cells holds
// row i's key cells from i * orderList.Count() on, as its GetField answers
// them (null for a key 0). order comes back sorted by orderList.
void SortByKeyCells(const quilbase::clsCInts& orderList, std::span<const clsField* const> cells,
                    std::vector<int>& order);
// The same when every key cell is a plain integer cell (clsTField<int>):
// values holds their values where cells would hold them (any value for a
// key 0).
void SortByIntValues(const quilbase::clsCInts& orderList, std::span<const int> values,
                     std::vector<int>& order);
// Where each of the rows 0..places.size()-1 goes in the order SortByIntValues
// gives them (places[slot]: its position), without the list of slots in
// that order: for one key whose values span less than twice the rows (the
// usual ids), one counting pass over the rows as they stand gives each its
// place, so a join's side of many rows is not put in order once and then
// read back in that order to learn where each row went.
void PlaceByIntValues(const quilbase::clsCInts& orderList, std::span<const int> values,
                      std::span<int> places);

} // namespace zorvan
