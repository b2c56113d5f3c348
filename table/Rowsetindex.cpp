// Rowsetindex: the lookup maps of a row set (see Rowsetindex.h). Part of
// clsRowSet.
#include "table/Rowsetindex.h"

#include "QuilBase/Baseutils.h"
#include "QuilBase/Clscurrency.h"
#include "QuilBase/Clsdatetime.h"
#include "table/Clsrowset.h"

#include <algorithm>
#include <typeinfo>

namespace zorvan {

using quilbase::clsString;

namespace {

// A cell of exactly one of the ten value classes compares by its value
// alone; a subclass (a formula cell, an array) may not.
bool IsPlainCell(const std::type_info& type) {
    return type == typeid(clsTField<clsString>) || type == typeid(clsTField<bool>) ||
           type == typeid(clsTField<quilbase::clsCurrency>) ||
           type == typeid(clsTField<quilbase::clsDateTime>) || type == typeid(clsTField<double>) ||
           type == typeid(clsTField<char>) || type == typeid(clsTField<short>) ||
           type == typeid(clsTField<int>) || type == typeid(clsTField<float>) ||
           type == typeid(clsTField<std::uint64_t>);
}

// The test is on the exact dynamic type, so a class derived from clsTField<T> is not Keyed and
// comes out Opaque. With T as int, a plain double cell gives Never, and a missing cell does too.
template <class T> CellKey KindOf(const clsField* cell) {
    if (!cell) return CellKey::Never;
    const std::type_info& type = typeid(*cell);
    if (type == typeid(clsTField<T>)) return CellKey::Keyed;
    return IsPlainCell(type) ? CellKey::Never : CellKey::Opaque;
}

} // namespace

// The length counts the whole text, while the copied bytes stop at the first NUL. "Ab" becomes the
// int 2 followed by "AB", so "aB" shares its key. Two four-byte texts that differ only after a NUL
// share one as well, but "ab" and "ab" with a trailing NUL do not, since their lengths are 2 and
// 3.
std::string TextKey(std::string_view text) {
    const int length = static_cast<int>(text.size());
    std::string key;
    key.reserve(static_cast<std::size_t>(length) + sizeof(length));
    // The raw bytes of the int serve only for comparing keys within the running process, so their
    // byte order does not matter.
    key.append(reinterpret_cast<const char*>(&length), sizeof(length));
    const char* bytes = text.data();
    for (int i = 0; i < length && bytes[i] != 0; ++i)
        key.push_back(static_cast<char>(quilbase::FoldUpper(static_cast<unsigned char>(bytes[i]))));
    return key;
}

// Writes key only when the answer is Keyed; otherwise it still holds whatever the caller last had
// there, so the kind must be tested first. Keyed also guarantees a non-null cell of the exact
// type, which the cast relies on.
CellKey IntKeyOf(const clsField* cell, int& key) {
    const CellKey kind = KindOf<int>(cell);
    if (kind == CellKey::Keyed) key = *static_cast<const clsTField<int>*>(cell)->GetValueAddress();
    return kind;
}

// Builds the key from ShownText, as FindEqualSlots does for the value it looks up; the two must
// stay alike or equal texts would miss each other.
CellKey TextKeyOf(const clsField* cell, std::string& key) {
    const CellKey kind = KindOf<clsString>(cell);
    if (kind == CellKey::Keyed)
        key = TextKey(static_cast<const clsTField<clsString>*>(cell)->ShownText());
    return kind;
}

// Returns the maps with their columns kept when all stamps still hold, and otherwise emptied and
// stamped anew. It never fills a column itself; FindEqualSlots does that.
RowSetLookupMaps& clsRowSet::FreshMaps() const {
    if (!maps_) maps_ = std::make_unique<RowSetLookupMaps>();
    RowSetLookupMaps& maps = *maps_;
    // ownerKnown is false in new maps, so the first call takes the stamping path even if the
    // stamps happen to be equal.
    bool held = maps.ownerKnown && maps.rowsStamp == rowsStamp_;
    if (held && maps.owner) held = maps.owner->cellStamp_ == maps.ownerStamp;
    if (held) {
        // The column map is compared entry by entry, so a change that keeps the count, such as 0,
        // 1 becoming 1, 0, is noticed too.
        const int n = columnMap_.Count();
        held = static_cast<int>(maps.columnMap.size()) == n;
        for (int i = 0; held && i < n; ++i)
            held = maps.columnMap[static_cast<std::size_t>(i)] == columnMap_.ValueAt(i);
    }
    if (held) return maps;
    // Clearing wanted along with the columns makes the next lookup of each column a scan again.
    // The id map is left alone because it has stamps of its own.
    maps.columns.clear();
    maps.wanted.clear();
    maps.rowsStamp = rowsStamp_;
    // The table of the first data row; a build checks that it owns them all.
    maps.owner = nullptr;
    for (int i = 0; i < rows_.Count() && !maps.owner; ++i)
        if (clsRow* row = rows_.Get(i))
            if (clsRowData* data = row->GetRowData()) maps.owner = data->GetOwner();
    maps.ownerStamp = maps.owner ? maps.owner->cellStamp_ : 0;
    maps.ownerKnown = true;
    maps.columnMap.clear();
    for (int i = 0; i < columnMap_.Count(); ++i)
        maps.columnMap.push_back(columnMap_.ValueAt(i));
    return maps;
}

// Null means the maps cannot answer and the caller must scan; an empty list means that no row is
// equal. The list belongs to the maps, so use it before anything changes the rows or their cells.
const std::vector<int>* clsRowSet::FindEqualSlots(int col, const clsField& value) {
    if (!lookupMaps_ || col < 0) return nullptr;
    const std::type_info& type = typeid(value);
    const bool text = type == typeid(clsTField<clsString>);
    if (!text && type != typeid(clsTField<int>)) return nullptr;
    RowSetLookupMaps& maps = FreshMaps();
    // One column can have an int map and a text map side by side: column 3 uses 6 for ints and 7
    // for texts.
    const int slot = col * 2 + (text ? 1 : 0);
    auto at = maps.columns.find(slot);
    if (at == maps.columns.end()) {
        // Built on the second lookup only (Rowsetindex.h, invariant 3).
        if (maps.wanted.insert(slot).second) return nullptr;
        RowSetLookupMaps::Column& column = maps.columns[slot];
        column.usable = true;
        std::string textKey;
        int intKey = 0;
        // Walking the slots upwards leaves each list ascending, which FindRowByField needs for its
        // binary search.
        for (int i = 0; i < rows_.Count() && column.usable; ++i) {
            clsRow* row = rows_.Get(i);
            if (!row) continue;
            // Every data row must be the noted table's, or its writes go unseen.
            const clsRowData* data = row->GetRowData();
            if (data && data->GetOwner() != maps.owner) {
                column.usable = false;
                break;
            }
            // The cell may live in view, so its key is taken before the iteration ends.
            CompactCell view;
            const clsField* cell = row->ViewField(col, view);
            const CellKey kind = text ? TextKeyOf(cell, textKey) : IntKeyOf(cell, intKey);
            // A single opaque cell gives up the whole column, since a map without that row could
            // miss an equal one.
            if (kind == CellKey::Opaque) column.usable = false;
            if (kind != CellKey::Keyed) continue;
            if (text)
                column.texts[textKey].push_back(i);
            else
                column.ints[intKey].push_back(i);
        }
        // Without an owning table there is no cell stamp to reveal later writes.
        if (!maps.owner) column.usable = false;
        // The emptied entry stays in columns, so further lookups at the same stamps go straight to
        // the scan instead of trying the build again.
        if (!column.usable) {
            column.ints.clear();
            column.texts.clear();
        }
        column.built = true;
        at = maps.columns.find(slot);
    }
    const RowSetLookupMaps::Column& column = at->second;
    if (!column.usable) return nullptr;
    if (text) {
        const auto found = column.texts.find(
            TextKey(static_cast<const clsTField<clsString>&>(value).ShownText()));
        return found == column.texts.end() ? &maps.none : &found->second;
    }
    const auto found =
        column.ints.find(*static_cast<const clsTField<int>&>(value).GetValueAddress());
    return found == column.ints.end() ? &maps.none : &found->second;
}

int clsRowSet::ScanForId(std::int32_t id) const {
    for (int i = 0; i < rows_.Count(); ++i)
        if (const clsRow* r = rows_.Get(i); r && r->GetId() == id) return i;
    return -1;
}

// The first lookup at new stamps scans and notes the stamps, the second builds the map, and later
// ones read it. Both ways answer -1 for an unknown id.
int clsRowSet::FindRowById(std::int32_t id) const {
    if (!lookupMaps_) return ScanForId(id);
    if (!maps_) maps_ = std::make_unique<RowSetLookupMaps>();
    RowSetLookupMaps& maps = *maps_;
    const std::uint64_t epoch = clsRow::IdEpoch();
    if (!maps.idsValid || maps.idRowsStamp != rowsStamp_ || maps.idEpoch != epoch) {
        // Must be worked out before the stamps below are overwritten, or it would compare them
        // with themselves and build at once.
        const bool build =
            maps.idsWanted && maps.idRowsStamp == rowsStamp_ && maps.idEpoch == epoch;
        maps.idsValid = false;
        maps.idsWanted = true;
        maps.idRowsStamp = rowsStamp_;
        maps.idEpoch = epoch;
        if (!build) return ScanForId(id);
        maps.ids.clear();
        maps.ids.reserve(static_cast<std::size_t>(rows_.Count()));
        // try_emplace keeps the first entry, so a repeated id answers its lowest slot as ScanForId
        // does: an id at slots 2 and 5 gives 2.
        for (int i = 0; i < rows_.Count(); ++i)
            if (const clsRow* r = rows_.Get(i)) maps.ids.try_emplace(r->GetId(), i);
        maps.idsValid = true;
    }
    const auto found = maps.ids.find(id);
    return found == maps.ids.end() ? -1 : found->second;
}

} // namespace zorvan
