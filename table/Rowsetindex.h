// Rowsetindex: the lookup maps of a row set, its slots by the value of one
// column and by row id, which equality selects and finds use instead of a
// scan. Internal to the table engine.
//
// A cell is keyed only when it is a plain int or text cell; equality is the
// cells' own (CompareSameType): ints by value, texts by length and by their
// bytes up to the first NUL with ASCII letter case ignored.
//
// Invariants:
//   1. A map answers exactly the slots, ascending, that a scan comparing
//      every slot's cell would find, deleted and marked rows included.
//   2. A map is trusted only while the stamps it was built at hold: the row
//      set's slot stamp, the cell stamp of the one table that owns every
//      data row behind the slots, the column map, and (ids) the process-wide
//      id stamp. Anything else, or a cell of another class, means a scan.
//   3. A map is built on the second lookup at unchanged stamps, so a loop
//      that writes between lookups keeps scanning instead of rebuilding.
#pragma once

#include "QuilBase/Clsstring.h"
#include "table/Clsfield.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zorvan {

class clsRow;
class clsRowSet;

// How a cell stands to an equality key.
enum class CellKey {
    Keyed, // a plain cell of the key's kind: the key is set
    Never, // no cell, or a plain cell of another kind: never equal
    Opaque // a cell whose comparison a map cannot stand for
};

// The key of a text value: its length, then its bytes up to the first NUL,
// letters folded to upper case.
std::string TextKey(std::string_view text);
CellKey IntKeyOf(const clsField* cell, int& key);
CellKey TextKeyOf(const clsField* cell, std::string& key);

struct RowSetLookupMaps {
    struct Column {
        bool built = false;
        bool usable = false;
        std::unordered_map<int, std::vector<int>> ints;
        std::unordered_map<std::string, std::vector<int>> texts;
    };

    // Stamps of the value maps.
    std::uint64_t rowsStamp = 0;
    const clsRowSet* owner = nullptr;
    std::uint64_t ownerStamp = 0;
    bool ownerKnown = false;
    std::vector<int> columnMap;
    // Key: column * 2 + (text ? 1 : 0); wanted before built (invariant 3).
    std::unordered_map<int, Column> columns;
    std::unordered_set<int> wanted;

    // The id map and its stamps.
    bool idsValid = false;
    bool idsWanted = false;
    std::uint64_t idRowsStamp = 0;
    std::uint64_t idEpoch = 0;
    std::unordered_map<std::int32_t, int> ids;

    const std::vector<int> none;
};

} // namespace zorvan
