// Archiverecords: lists and copies of the records of clsArchivio that share
// one int key field.
//
// The application copies a parent's child records (a tariff's items, a print
// template's cells) by duplicating every record of the old parent key and
// moving the copies to the new key.
//
// Invariants:
//   1. A copy is a new row of the table with the values of its original and a
//      key of its own (the table's auto-increment); the original is never
//      changed.
//   2. Copies are appended to the same result after the rows found, and only
//      the rows found are visited, so a copy is never copied again.
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"
#include "archive/Archivescope.h"
#include "archive/Clsarchivio.h"
#include "table/Clsrowset.h"

namespace zorvan {

using quilbase::clsCInts;
using quilbase::clsString;

int clsArchivio::ListRecords(const clsString& table, const clsString& keyField, int key,
                             const clsString& idField, clsCInts& ids, const clsString& order) {
    ids.Clear({.deleteItems = true});
    clsString statement = "select * from " + table + " where " + keyField + "=" + key;
    if (!order.IsEmpty()) statement += " order by " + order;
    const clsQueryHandle query(*this, statement, QueryRows::All);
    const int handle = query.Get();
    if (handle < 0) return ids.Count();
    for (SqlFirst(handle); !SqlEof(handle); SqlNext(handle))
        ids.AddValue(SqlGetIntFieldByName(handle, idField), 1);
    return ids.Count();
}

int clsArchivio::DuplicateRecords(const clsString& table, const clsString& keyField, int oldKey,
                                  int newKey, const clsString& idField, clsCInts& ids,
                                  const clsString& extraField, int extraValue, bool mark) {
    ids.Clear({.deleteItems = true});
    const clsQueryHandle query(
        *this, "select * from " + table + " where " + keyField + "=" + oldKey, QueryRows::All);
    const int handle = query.Get();
    clsRowSet* rowSet = HandleForWrite(handle);
    if (!rowSet) return 0;
    const int found = rowSet->GetRowCount();
    for (int i = 0; i < found; ++i) {
        if (rowSet->DuplicateRow(i, mark) < 0) continue;
        ids.AddValue(SqlGetIntFieldByName(handle, idField), 1);
        if (newKey != oldKey) SqlSetIntFieldByName(handle, keyField, newKey);
        if (extraValue != 0 && !extraField.IsEmpty())
            SqlSetIntFieldByName(handle, extraField, extraValue);
    }
    return ids.Count();
}

int clsArchivio::DuplicateRecord(const clsString& table, const clsString& idField, int id,
                                 const clsString& extraField, int extraValue, bool mark) {
    clsCInts ids;
    if (DuplicateRecords(table, idField, id, id, idField, ids, extraField, extraValue, mark) < 1)
        return -1;
    return ids.ValueAt(0);
}

} // namespace zorvan
