// Archiverows: row and field operations of clsArchivio.
//
// Callers outside the table engine reach rows, fields and whole tables of
// the archive through these operations. Each names its row set by query
// handle or by table name and hands the call to the row set; a target that
// names nothing answers a fixed value and changes nothing, not even the
// modified flag. The bulk setters work through a query over the table, so
// their writes reach the table rows the query refers to.
#include "QuilBase/Baseutils.h"
#include "QuilBase/Clscollection.h"
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "archive/Archivescope.h"
#include "archive/Clsarchivio.h"
#include "table/Clsfield.h"
#include "table/Clsmaster.h"
#include "table/Clsrowset.h"
#include "table/Clstableinfo.h"

#include <memory>

namespace zorvan {

using quilbase::clsCInts;
using quilbase::clsCStrings;
using quilbase::clsString;
using quilbase::clsStrings;

namespace {

// A plain decimal number: optional sign, digits, at most one point. Values
// pasted into a where for non-text keys must be this and nothing more.
bool IsPlainNumber(const clsString& text) {
    // Reads the text in one pass with i moving on only: "-12.5" skips the sign, counts three
    // digits and one point, and passes. "1e5" stops at the e, "1.2.3" at the second point, and a
    // leading or trailing blank is refused too.
    int i = 0;
    const int n = text.Length();
    if (i < n && (text[i] == '-' || text[i] == '+')) ++i;
    int digits = 0;
    bool point = false;
    for (; i < n; ++i) {
        const char c = text[i];
        // Plain char may be signed, and the cast keeps bytes above 127 from arriving as negative
        // values.
        if (quilbase::IsAsciiDigit(static_cast<unsigned char>(c))) {
            ++digits;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    // At least one digit is required, so an empty text, a lone sign and a lone point are refused,
    // while "5." and ".5" pass.
    return digits > 0;
}

// The current row's values of the listed fields as name=value pairs
// appended to out; the count of out.
int FieldValuesOf(clsRowSet& rowSet, const clsString& fields, clsStrings& out) {
    // The values belong to the row set's current row, so the caller positions the row set first.
    clsCStrings values;
    rowSet.GetFieldValues(fields, values);
    // The row set answers one value per name of the list, in list order.
    int pos = 0;
    // GetToken moves pos past the name it returns, which keeps name and value in step: for "a,b"
    // the first pass pairs a with value 0, the second b with value 1. The loop stops at whichever
    // runs out first, names or values.
    for (int i = 0; i < values.Count() && pos >= 0 && pos < fields.Length(); ++i)
        out.Put(quilbase::GetToken(fields, ',', pos), values.ValueAt(i), false);
    // This counts the whole list, and out is not cleared here, so pairs that the caller left in it
    // are part of the answer.
    return out.Count();
}

// The table of that name; the archive marked modified when there is one.
clsRowSet* TableForWrite(clsArchivio& archive, const clsString& table) {
    clsRowSet* rowSet = archive.FindRowSet(table);
    // The flag is set before the caller's operation runs, so it stays set even when the row set
    // then refuses the operation. A method that must refuse without touching the flag has to look
    // up the table itself, as SetAutoInc does.
    if (rowSet) archive.SetModified();
    return rowSet;
}

// Runs write with the handle at every row of "select field from table where
// condition"; the writes reach the table through the result.
template <class Write>
void ForEachSelected(clsArchivio& archive, const clsString& table, const clsString& field,
                     const clsString& condition, Write write) {
    // The condition enters the statement as it stands, so text values in it must already be
    // quoted. The query object holds the handle and has to outlive the loop below, since write
    // works on that handle.
    const clsQueryHandle query(
        archive, "select " + field + " from " + table + " where " + condition, QueryRows::All);
    const int handle = query.Get();
    // A negative handle means that there is no result to walk, so write is not called at all.
    if (handle < 0) return;
    // The loop moves the result's current row, and write is expected to act on that row. It must
    // not reposition the handle itself, or rows would be skipped or visited twice.
    for (archive.SqlFirst(handle); !archive.SqlEof(handle); archive.SqlNext(handle))
        write(handle);
}

} // namespace

// --- Forwarders by handle ------------------------------------------------------

int clsArchivio::SqlGetColWidth(int handle, int col) {
    const clsRowSet* rowSet = Handle(handle);
    // An unknown handle answers the default width, so the result cannot tell the caller whether
    // the handle was valid.
    return rowSet ? rowSet->GetColWidth(col) : clsTableInfo::kDefaultWidth;
}

int clsArchivio::SqlSetColWidth(int handle, int col, int width) {
    clsRowSet* rowSet = HandleForWrite(handle);
    return rowSet ? rowSet->SetColWidth(col, width) : 0;
}

int clsArchivio::SqlNewDataRow(int handle, bool mark) {
    clsRowSet* rowSet = HandleForWrite(handle);
    // Row numbers start at 0, so a missing row set answers -1 here rather than the 0 used by
    // methods that return a count or a yes or no.
    return rowSet ? rowSet->NewRow(mark) : -1;
}

int clsArchivio::SqlCopyRow(int handle, int fromRow, int toRow) {
    clsRowSet* rowSet = HandleForWrite(handle);
    return rowSet ? rowSet->CopyRow(fromRow, toRow) : -1;
}

int clsArchivio::SqlDuplicateRow(int handle, int row, bool mark) {
    clsRowSet* rowSet = HandleForWrite(handle);
    return rowSet ? rowSet->DuplicateRow(row, mark) : -1;
}

bool clsArchivio::SqlDeleteRow(int handle, int row) {
    clsRowSet* rowSet = HandleForWrite(handle);
    return rowSet ? rowSet->DeleteRow(row, false) : false;
}

// True says that the handle named a row set, not that rows were removed: DeleteRows is called
// without looking at an outcome.
bool clsArchivio::SqlDeleteRows(int handle, const clsCInts& rows) {
    clsRowSet* rowSet = HandleForWrite(handle);
    if (!rowSet) return false;
    rowSet->DeleteRows(rows);
    return true;
}

int clsArchivio::SqlGetDeleted(int handle, int row) {
    const clsRowSet* rowSet = Handle(handle);
    // The && binds tighter than the ?:, so 0 stands both for a row that is not deleted and for an
    // unknown handle.
    return rowSet && rowSet->IsRowDeleted(row) ? 1 : 0;
}

int clsArchivio::SqlFilterRows(int handle, const clsString& condition) {
    clsRowSet* rowSet = HandleForWrite(handle);
    return rowSet ? rowSet->FilterRows(condition) : 0;
}

int clsArchivio::SqlFindRowByIntColumn(int handle, int col, int value, bool fromNext,
                                       bool makeCurrent) {
    // The searches take the row set through Handle, as they change no data, but the pointer is not
    // const because makeCurrent may move the current row.
    clsRowSet* rowSet = Handle(handle);
    return rowSet ? rowSet->FindRowByIntColumn(col, value, fromNext, makeCurrent) : -1;
}

int clsArchivio::SqlFindRowByStrColumn(int handle, int col, const clsString& value, bool fromNext,
                                       bool makeCurrent) {
    clsRowSet* rowSet = Handle(handle);
    return rowSet ? rowSet->FindRowByStrColumn(col, value, fromNext, makeCurrent) : -1;
}

int clsArchivio::SqlFindRowByIntName(int handle, const clsString& field, int value, bool fromNext,
                                     bool makeCurrent) {
    clsRowSet* rowSet = Handle(handle);
    return rowSet ? rowSet->FindRowByIntName(field, value, fromNext, makeCurrent) : -1;
}

int clsArchivio::SqlFindRowByStrName(int handle, const clsString& field, const clsString& value,
                                     bool fromNext, bool makeCurrent) {
    clsRowSet* rowSet = Handle(handle);
    return rowSet ? rowSet->FindRowByStrName(field, value, fromNext, makeCurrent) : -1;
}

// The two lists are handed on as they come; their lengths are not compared here.
int clsArchivio::SqlFindRowByColumns(int handle, const clsCInts& columns, const clsCInts& values,
                                     bool fromNext, bool makeCurrent) {
    clsRowSet* rowSet = Handle(handle);
    return rowSet ? rowSet->FindRowByColumns(columns, values, fromNext, makeCurrent) : -1;
}

int clsArchivio::SqlGetFieldValues(int handle, const clsString& fields, clsStrings& out) {
    clsRowSet* rowSet = Handle(handle);
    // Reads the current row, so the handle must be positioned before the call. With an unknown
    // handle out keeps what it held and the answer is 0.
    return rowSet ? FieldValuesOf(*rowSet, fields, out) : 0;
}

int clsArchivio::SqlGetMasterDestFields(int handle, clsCInts& out) {
    const clsRowSet* rowSet = Handle(handle);
    return rowSet ? rowSet->GetMasterDestFields(out) : 0;
}

int clsArchivio::SqlSetAllFieldValues(int handle, const clsCStrings& values) {
    clsRowSet* rowSet = HandleForWrite(handle);
    // Both tests come before the write: without a current row there is nothing to receive the
    // values, and the answer is -1. Success is 0 here, unlike the methods nearby that answer 1 for
    // success and 0 for failure.
    if (!rowSet || !rowSet->GetRow(kCurrentRow)) return -1;
    rowSet->SetAllFieldValues(values);
    return 0;
}

void clsArchivio::SqlGetAllFieldValues(int handle, clsCStrings& out) {
    // An unknown handle leaves out untouched, so a list reused from an earlier call would still
    // show the earlier row's values.
    if (const clsRowSet* rowSet = Handle(handle)) rowSet->GetAllFieldValues(out);
}

int clsArchivio::SqlSort(int handle, const clsString& order) {
    clsRowSet* rowSet = HandleForWrite(handle);
    return rowSet && rowSet->Sort(order) ? 1 : 0;
}

void clsArchivio::SqlClearMasterSources(int handle) {
    if (clsRowSet* rowSet = Handle(handle)) rowSet->ClearMasterSources();
}

int clsArchivio::SqlAddMasterSource(int handle, const clsMaster& master) {
    clsRowSet* rowSet = Handle(handle);
    return rowSet ? rowSet->AddMasterSource(master) : -1;
}

int clsArchivio::SqlDistinctRows(int handle, const clsString& fields, const clsString& mergeField,
                                 const clsString& separator, bool allRows, const clsCInts& rows) {
    clsRowSet* rowSet = HandleForWrite(handle);
    return rowSet ? rowSet->DistinctRows(fields, mergeField, separator, allRows, rows) : 0;
}

bool clsArchivio::SqlMergeFromTxt(int handle, const clsString& path, bool trim, bool withHeader,
                                  bool clearFirst, bool unpivot) {
    clsRowSet* rowSet = HandleForWrite(handle);
    // The archive's own separator is used here and in the save methods, so a text saved and merged
    // back splits at the same character as long as that member is unchanged. The row set's count
    // is reduced to a yes or no: a merge that answers 0 is reported as false, like an error.
    return rowSet && rowSet->MergeFromTxt(path, arraySeparator_,
                                          {.trim = trim,
                                           .withHeader = withHeader,
                                           .clearFirst = clearFirst,
                                           .unpivot = unpivot}) > 0;
}

bool clsArchivio::SqlMergeFromList(int handle, const clsCStrings& lines, bool trim, bool withHeader,
                                   bool clearFirst, bool unpivot) {
    clsRowSet* rowSet = HandleForWrite(handle);
    return rowSet && rowSet->MergeFromList(lines, arraySeparator_,
                                           {.trim = trim,
                                            .withHeader = withHeader,
                                            .clearFirst = clearFirst,
                                            .unpivot = unpivot}) > 0;
}

bool clsArchivio::SqlSaveToTxt(int handle, const clsString& path, bool trim, int mode,
                               bool listedOnly, const clsCInts& rows, bool header) {
    // Saving goes through Handle and not HandleForWrite, since it writes to the outside and not to
    // the archive.
    clsRowSet* rowSet = Handle(handle);
    return rowSet && rowSet->SaveToTxt(path, trim, mode, arraySeparator_, listedOnly, rows, header);
}

bool clsArchivio::SqlSaveToList(int handle, clsStrings& out, bool trim, int mode, bool listedOnly,
                                const clsCInts& rows, bool header) {
    clsRowSet* rowSet = Handle(handle);
    return rowSet && rowSet->SaveToList(out, trim, mode, arraySeparator_, listedOnly, rows, header);
}

int clsArchivio::SqlAddField(int handle, const clsString& name, char letter, const clsString& text,
                             bool toExtra) {
    clsRowSet* rowSet = HandleForWrite(handle);
    return rowSet ? rowSet->AddField(name, letter, text, toExtra) : -1;
}

int clsArchivio::SqlUpdateField(int handle, const clsString& field, const clsString& expression,
                                bool allRows, bool quote, bool rowNumbers, const clsCInts& rows) {
    clsRowSet* rowSet = HandleForWrite(handle);
    return rowSet && rowSet->UpdateField(field, expression, allRows, quote, rowNumbers, rows) ? 1
                                                                                              : 0;
}

int clsArchivio::SqlSplitColumn(int handle, const clsString& field, char separator, bool allRows,
                                const clsCInts& rows) {
    clsRowSet* rowSet = HandleForWrite(handle);
    return rowSet && rowSet->SplitColumn(field, separator, allRows, rows) ? 1 : 0;
}

int clsArchivio::SqlMergeColumn(int handle, const clsString& field, char separator, bool allRows,
                                const clsCInts& rows) {
    clsRowSet* rowSet = HandleForWrite(handle);
    // The row set's MergeColumn takes a text where SplitColumn takes a char, so the separator
    // becomes a one-character string: ',' gives {',', 0}. A separator of 0 gives an empty text.
    const char text[2] = {separator, 0};
    return rowSet ? rowSet->MergeColumn(field, text, allRows, rows) : 0;
}

bool clsArchivio::SqlExchangeFields(int handle, int a, int b) {
    clsRowSet* rowSet = HandleForWrite(handle);
    return rowSet && rowSet->ExchangeFields(a, b);
}

bool clsArchivio::SqlMoveField(int handle, int from, int to) {
    clsRowSet* rowSet = HandleForWrite(handle);
    return rowSet && rowSet->MoveField(from, to);
}

bool clsArchivio::SqlMoveRow(int handle, int from, int to, const clsString& orderField) {
    clsRowSet* rowSet = HandleForWrite(handle);
    return rowSet && rowSet->MoveRow(from, to, orderField);
}

// --- Forwarders by table name --------------------------------------------------

int clsArchivio::SetAutoInc(const clsString& table, int col, int counter) {
    // Looks up the table with FindRowSet because TableForWrite would set the modified flag at
    // once, before the arguments are checked.
    clsRowSet* rowSet = FindRowSet(table);
    if (!rowSet) return 0;
    // The column is checked before anything changes, so a refused counter
    // leaves the column as it was.
    if (counter < -1 || col < 0 || col >= rowSet->GetRootTable()->GetColCount()) return 0;
    // From here the arguments are in range: with three columns, col is 0 to 2 and counter is -1 or
    // more. A call with col 3 has already left with 0 and the flag untouched.
    SetModified();
    return rowSet->SetAutoInc(col, counter);
}

int clsArchivio::SetAutoIncIndex(const clsString& table, int col) {
    clsRowSet* rowSet = TableForWrite(*this, table);
    // A 0 can mean an unknown table or a refused column; in the second case the archive is already
    // marked modified.
    return rowSet && rowSet->SetAutoIncIndex(col) ? 1 : 0;
}

int clsArchivio::SetAutoIncValue(const clsString& table, int counter) {
    clsRowSet* rowSet = TableForWrite(*this, table);
    return rowSet && rowSet->SetAutoIncValue(counter) ? 1 : 0;
}

int clsArchivio::AddField(const clsString& table, const clsString& name, char letter,
                          const clsString& text, bool toExtra) {
    clsRowSet* rowSet = TableForWrite(*this, table);
    return rowSet ? rowSet->AddField(name, letter, text, toExtra) : -1;
}

int clsArchivio::UpdateField(const clsString& table, const clsString& field,
                             const clsString& expression, bool allRows, bool quote, bool rowNumbers,
                             const clsCInts& rows) {
    clsRowSet* rowSet = TableForWrite(*this, table);
    return rowSet && rowSet->UpdateField(field, expression, allRows, quote, rowNumbers, rows) ? 1
                                                                                              : 0;
}

int clsArchivio::SplitColumn(const clsString& table, const clsString& field, char separator,
                             bool allRows, const clsCInts& rows) {
    clsRowSet* rowSet = TableForWrite(*this, table);
    return rowSet && rowSet->SplitColumn(field, separator, allRows, rows) ? 1 : 0;
}

int clsArchivio::MergeColumn(const clsString& table, const clsString& field, char separator,
                             bool allRows, const clsCInts& rows) {
    clsRowSet* rowSet = TableForWrite(*this, table);
    // Same conversion as in SqlMergeColumn: the char and a closing 0 form the text that the row
    // set expects.
    const char text[2] = {separator, 0};
    return rowSet ? rowSet->MergeColumn(field, text, allRows, rows) : 0;
}

int clsArchivio::RemoveField(const clsString& table, const clsString& field) {
    clsRowSet* rowSet = TableForWrite(*this, table);
    return rowSet && rowSet->RemoveField(field) ? 1 : 0;
}

int clsArchivio::RenameField(const clsString& table, const clsString& oldName,
                             const clsString& newName) {
    clsRowSet* rowSet = TableForWrite(*this, table);
    return rowSet && rowSet->RenameField(oldName, newName) ? 1 : 0;
}

bool clsArchivio::ExchangeFields(const clsString& table, int a, int b) {
    clsRowSet* rowSet = TableForWrite(*this, table);
    return rowSet && rowSet->ExchangeFields(a, b);
}

bool clsArchivio::MoveRow(const clsString& table, int from, int to, const clsString& orderField) {
    clsRowSet* rowSet = TableForWrite(*this, table);
    return rowSet && rowSet->MoveRow(from, to, orderField);
}

// Joins into the result given by handle, or into a new one when handle is negative. The name is
// used only for a new result; an existing one keeps its own. After a -1 the caller must not use
// the handle it passed in, because it has been closed.
int clsArchivio::SqlJoin(const clsString& name, int kind, const clsString& fields,
                         const clsString& ownKeys, const clsString& otherKeys,
                         const clsString& otherTable, int handle) {
    // The caller's result or a new one; a failed join closes it.
    clsQueryHandle result(*this, handle < 0 ? SqlQuery(clsString(), QueryRows::All, name) : handle);
    // The handle is read back from result, as it may be the one just created and not the
    // parameter.
    clsRowSet* rowSet = Handle(result.Get());
    if (!rowSet) return -1;
    // A failed join empties the result's definition, its name with it; the
    // name comes back so that closing the result also drops its name entry.
    const clsString registered = rowSet->GetName();
    // Zero counts as success, so a join is failed only when negative. Release ends the ownership
    // of result, without which the destructor would close the handle that is being returned.
    if (rowSet->Join(kind, fields, ownKeys, otherKeys, otherTable) >= 0) return result.Release();
    // This must happen before the return, because result is closed as it goes out of scope there
    // and needs the name by then.
    rowSet->SetName(registered);
    return -1;
}

// --- Operations that do more than forward --------------------------------------

int clsArchivio::SqlGetRecords(int handle, const clsString& fields,
                               quilbase::clsCollection<clsStrings, clsString>& out) {
    // Walks the whole result and turns each row into a list of its own. The walk moves the current
    // row and leaves the row set at its end, so a caller that needs its old position must restore
    // it.
    clsRowSet* rowSet = Handle(handle);
    if (!rowSet) return 0;
    for (rowSet->First(); !rowSet->Eof(); rowSet->Next()) {
        // A fresh list per row is needed because FieldValuesOf appends; a shared list would carry
        // values over from the rows before.
        auto record = std::make_unique<clsStrings>();
        FieldValuesOf(*rowSet, fields, *record);
        // On success the collection owns the record, so the unique_ptr gives it up only after Add
        // has accepted it. When Add answers a negative number, the unique_ptr keeps the record and
        // frees it at the end of the pass.
        if (out.Add(record.get()) >= 0) record.release();
    }
    // Records that were in out before the call are counted as well, since out is not cleared.
    return out.Count();
}

int clsArchivio::SqlFindRowByRange(int handle, const clsString& fromField, const clsString& toField,
                                   int value, bool makeCurrent) {
    clsRowSet* rowSet = Handle(handle);
    if (!rowSet) return -1;
    // The row set takes the value to search for as a field object, so the int is wrapped in a
    // local field that exists just for this call.
    clsTIntField probe;
    probe.SetInt(value, 0);
    return rowSet->FindRowByRange(fromField, toField, &probe, makeCurrent);
}

void clsArchivio::SetIntFields(const clsString& table, const clsString& field,
                               const clsString& condition, int value) {
    // The select lists field alone, so it is column 0 of the result. If field held a list such as
    // "a,b", only a would be written.
    ForEachSelected(*this, table, field, condition,
                    [&](int handle) { SqlSetIntFieldByColumn(handle, 0, value); });
}

void clsArchivio::SetTextFields(const clsString& table, const clsString& field,
                                const clsString& condition, const clsString& value) {
    // The new value goes through the field setter and not into the statement, so unlike the
    // condition it needs no quoting.
    ForEachSelected(*this, table, field, condition,
                    [&](int handle) { SqlSetTextFieldByColumn(handle, 0, value); });
}

// Builds a condition from the table's key fields and the keys given in the same order, then lets
// SetTextFields write. With key fields "id,code", where code is text, and keys 7 and A, the
// condition is id=7 and code= the quoted A.
void clsArchivio::SetTextFieldsByPrimaryKey(const clsString& table, const clsString& field,
                                            const clsCStrings& keys, const clsString& value) {
    // The definition is needed to learn the key fields and their types, so an unknown table ends
    // the call before a query is built.
    const clsRowSet* rowSet = FindRowSet(table);
    if (!rowSet) return;
    clsTableInfo definition;
    rowSet->GetTableInfo(definition);
    const clsString keyFields = definition.GetKeyFields();
    clsString condition;
    int pos = 0;
    int i = 0;
    // The position is advanced by GetToken at the top of the body, which is why the continue below
    // cannot loop on the same name.
    while (pos >= 0 && pos < keyFields.Length()) {
        clsString name = quilbase::GetToken(keyFields, ',', pos);
        name.TrimBlanks();
        // A blank name is skipped before a key is taken, so the keys stay aligned: names "a,,b"
        // with keys 1 and 2 give a=1 and b=2.
        if (name.IsEmpty()) continue;
        // A key missing from the list becomes an empty text. For a text field it is quoted and
        // compared as empty; for another type IsPlainNumber refuses it and the whole call ends
        // without a write. Keys beyond the number of key fields are ignored.
        clsString key = i < keys.Count() ? keys.ValueAt(i) : clsString();
        ++i;
        // The type letter decides how the key enters the condition: T or t is quoted, and every
        // other letter requires a plain number. One refused key abandons the call even when
        // earlier keys were accepted, because a condition with fewer terms could match more rows
        // than the one meant.
        const char letter = definition.GetFieldTypeByName(name);
        if (letter == 'T' || letter == 't') {
            key = quilbase::Quote(key);
        } else if (!IsPlainNumber(key)) {
            // Anything else would become part of the where itself.
            return;
        }
        // The joining word goes in front of each term but the first, so no trailing "and" has to
        // be removed.
        if (!condition.IsEmpty()) condition += " and ";
        condition += name;
        condition += "=";
        condition += key;
    }
    // A table without key fields leaves the condition empty, and then nothing is written, since no
    // row has been singled out.
    if (!condition.IsEmpty()) SetTextFields(table, field, condition, value);
}

} // namespace zorvan
