// Zorvanimport: TZorvanArchive::ImportArchive, rows of chosen tables copied
// from another archive component.
//
// Each item is "table,idField[,keyField]" (no quotes). A source row whose
// keyField text names a row of this archive is that row; any other is
// appended with the identifier this archive gives it and every other field
// copied as text. The map from idField + TAB + old identifier to the new one
// lives for one call (the caller's, when it passes one); references in an appended row are
// rewritten through it for the identifier fields of the items before it and its own excepted:
//
//   items "A,idA" then "B,idB":  a B row's idA follows the new A row;
//   items "B,idB" then "A,idA":  it keeps the source's old value.
//
// Both components are reached only through the archive interface.
//
// Invariants:
//   1. Nothing is read or written unless this component and the source are
//      both connected; the answer is then false. So too for a source the
//      engine read only in part (IsCorrupted): the tables it lacks would
//      leave the rows it has without theirs.
//   2. The identifier field of an appended row is never copied: its value is
//      this archive's own.
//   3. A row found by its key is left as it is.
//   4. The source and target queries of an item are closed when its rows are
//      done, also when an operation raises.
//   5. A source row whose field named like an earlier item's identifier
//      field holds a value other than 0 that the map does not turn into a
//      row here (the source has no such row, or it was left out) is left
//      out, and counted: here it would belong to whichever row has that
//      key. Its own identifier maps to 0, so the rows under it follow it.
//   6. A field this archive's table lacks is left out of an appended row; a
//      row or a field this archive refuses although its table holds them
//      stops the import at once, answering false (the rows copied before
//      stay). A table this archive lacks copies nothing, as the source
//      lacking it does.
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "components/data/Zorvanarchive.h"
#include "components/data/Zorvanscope.h"
#include "table/Clstableinfo.h"

#include <vector>

using quilbase::clsCStrings;
using quilbase::clsIntegers;
using quilbase::clsString;

namespace {

bool SameName(const clsString& a, const clsString& b) {
    return a.Compare(b, false) == 0;
}

clsString MapKey(const clsString& idField, int id) {
    return idField + "\t" + id;
}

// An item processed: its table and identifier field.
struct Item {
    clsString table;
    clsString idField;
};

// The item before the current one whose row the source row refers to and
// that did not come; null when every row it refers to came (invariant 5).
const Item* MissingParent(TZorvanArchive& source, int from, const zorvan::clsTableInfo& info,
                          const std::vector<Item>& items, const clsString& idField,
                          const clsIntegers& map) {
    for (const Item& item : items) {
        if (SameName(item.idField, idField) || info.FindField(item.idField) < 0) continue;
        const int value = source.SqlGetIntFieldByName(from, item.idField, kPlainField);
        if (value == 0) continue;
        const int* mapped = map.Get(MapKey(item.idField, value));
        if (!mapped || *mapped < 1) return &item;
    }
    return nullptr;
}

void CountLeftOut(std::vector<TImportLeftOut>* leftOut, const clsString& table,
                  const clsString& parent) {
    if (!leftOut) return;
    for (TImportLeftOut& counted : *leftOut)
        if (SameName(counted.table, table) && SameName(counted.parent, parent)) {
            ++counted.rows;
            return;
        }
    leftOut->push_back({table, parent, 1});
}

// Copies the rows of one item; items holds the items so far, this one last.
// False at the first row or field refused (invariant 6).
bool ImportItem(TZorvanArchive& target, TZorvanArchive& source, const std::vector<Item>& items,
                const clsString& keyField, clsIntegers& map, std::vector<TImportLeftOut>* leftOut) {
    const clsString& table = items.back().table;
    const clsString& idField = items.back().idField;
    const clsString select = "select * from " + table;
    const TZorvanQueryHandle from(source, select);
    zorvan::clsTableInfo info;
    source.SqlGetTableInfo(from.Get(), info);
    const TZorvanQueryHandle to(target, select);
    const int h = to.Get();

    while (!source.SqlEof(from.Get())) {
        const int old = source.SqlGetIntFieldByName(from.Get(), idField, kPlainField);
        int id = 0;
        if (!keyField.IsEmpty()) {
            const clsString key = source.SqlGetTextFieldByName(from.Get(), keyField, kPlainField);
            id = target.QueryInt("select " + idField + " from " + table + " where " + keyField +
                                     "=" + quilbase::Quote(key),
                                 0);
        }
        const Item* missing =
            id < 1 ? MissingParent(source, from.Get(), info, items, idField, map) : nullptr;
        if (missing) CountLeftOut(leftOut, table, missing->table);
        if (id < 1 && !missing && h >= 0) {
            if (target.SqlNewDataRow(h, false) < 0) return false;
            id = target.SqlGetIntFieldByName(h, idField, kPlainField);
            for (int i = 0; i < info.GetFieldCount(); ++i) {
                const clsString field = info.GetFieldName(i);
                if (SameName(field, idField) || target.SqlGetFieldColumn(h, field) < 0) continue;
                if (target.SqlSetTextFieldByName(
                        h, field, source.SqlGetTextFieldByName(from.Get(), field, kPlainField),
                        kPlainField) != 0)
                    return false;
            }
            for (const Item& item : items) {
                if (SameName(item.idField, idField) ||
                    target.SqlGetFieldColumn(h, item.idField) < 0)
                    continue;
                const int value = target.SqlGetIntFieldByName(h, item.idField, kPlainField);
                if (const int* mapped = map.Get(MapKey(item.idField, value));
                    mapped && target.SqlSetIntFieldByName(h, item.idField, *mapped, kPlainField) != 0)
                    return false;
            }
        }
        // Also after a failed append or a row left out: a later reference
        // to old then gets 0 (or less), which names no row.
        map.Put(MapKey(idField, old), id);
        source.SqlNext(from.Get());
    }
    return true;
}

} // namespace

bool TZorvanArchive::ImportArchive(TZorvanArchive* source, const clsCStrings& items) {
    clsIntegers map;
    return ImportArchiveWithMap(source, items, map);
}

bool TZorvanArchive::ImportArchiveWithMap(TZorvanArchive* source, const clsCStrings& items,
                                          clsIntegers& map, std::vector<TImportLeftOut>* leftOut) {
    if (leftOut) leftOut->clear();
    if (!GuardC() || !source || !source->GetConnected() || source->IsCorrupted()) return false;
    std::vector<Item> done;
    for (int i = 0; i < items.Count(); ++i) {
        const clsString item = items.ValueAt(i);
        int pos = 0;
        const clsString table = quilbase::GetToken(item, ',', pos);
        const clsString idField = quilbase::GetToken(item, ',', pos);
        const clsString keyField = quilbase::GetToken(item, ',', pos);
        done.push_back({table, idField});
        if (!ImportItem(*this, *source, done, keyField, map, leftOut)) return false;
    }
    return true;
}
