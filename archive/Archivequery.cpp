// Archivequery: query handles of clsArchivio.
//
// A statement runs in a new result row set appended to the archive's
// row-set list; the slot is the handle through which every reader and writer
// outside the table engine reaches the result. Results reference the rows of
// their tables, so writes through a handle change the tables in memory.
// A handle that names nothing answers a fixed value and changes nothing, not
// even the modified flag; so does, for a remote session, a handle of what
// another session made (Clsarchivio.h, invariant 10).
#include "QuilBase/Baseutils.h"
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "archive/Archivescope.h"
#include "archive/Clsarchivio.h"
#include "archive/Clsuser.h"
#include "table/Clsrowset.h"
#include "table/Fieldtypes.h"

#include <exception>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace zorvan {

using quilbase::clsCStrings;
using quilbase::clsCurrency;
using quilbase::clsDateTime;
using quilbase::clsString;
using quilbase::clsStrings;

// Resolves a handle to its row set. A slot holding a table resolves just like one holding a query
// result, so callers that must tell them apart check GetKind, as CloseResult does.
clsRowSet* clsArchivio::Handle(int handle) const {
    clsRowSet* rowSet = rowSets_.Get(handle);
    // The session is asked with the slot and the row set found there, not with the number alone.
    // Sessions that are not remote skip this test and reach whatever the slot holds.
    if (rowSet && current_ && current_->IsRemote() && !current_->Holds(handle, rowSet))
        return nullptr;
    return rowSet;
}

// Used by the setters that change data. The flag is raised when the handle resolves, before the
// column is looked at, so a setter that then answers negative has still marked the archive
// modified. Cursor moves go through Handle and leave the flag alone.
clsRowSet* clsArchivio::HandleForWrite(int handle) {
    clsRowSet* rowSet = Handle(handle);
    if (rowSet) SetModified();
    return rowSet;
}

// --- Statements ------------------------------------------------------------------

bool clsArchivio::RunQuery(clsRowSet& result, const clsString& statement, QueryRows rows) {
    // The scope object must live until Execute has returned, because the statement runs with the
    // current session's variables. Moving it into a smaller block would end it too early.
    const clsVariableScope scope(current_);
    // An empty statement succeeds without executing anything and leaves a bare result.
    // SqlReloadFromMasterSources depends on this to get a result it can fill itself.
    return statement.Length() == 0 || result.Execute(statement, rows) >= 0;
}

// Runs a statement and answers the slot of its result, or -1 when there is no session, no memory,
// a failing statement or no slot. The statement is logged first, so one that is refused or fails
// still shows in the log. Exceptions thrown by the statement itself pass through to the caller;
// SqlExecute and SqlExecuteCount catch them.
int clsArchivio::SqlQuery(const clsString& statement, QueryRows rows, const clsString& name) {
    if (debugFlags_ & kLogStatements) Log(statement);
    if (!current_) return -1;
    // Until it is released into the row-set list the result belongs to this pointer, so a failed
    // or throwing statement frees it and takes no slot.
    std::unique_ptr<clsSqlRowSet> result;
    try {
        result = std::make_unique<clsSqlRowSet>(this);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    // Taken before the statement runs, so the handle is entered with the session that started it,
    // whatever current_ is afterwards.
    clsUser* user = current_;
    if (!RunQuery(*result, statement, rows)) return -1;
    result->SetName(name);
    // Ownership passes with release(). The slot number is the handle in both cases; a named result
    // can also be found by its name.
    const int handle =
        name.IsEmpty() ? AppendRowSet(result.release()) : AddNamedRowSet(name, result.release());
    if (handle < 0) return -1;
    // A result that its session could not list would stay open with no record of whose it is, so
    // it is closed again at once. CloseResult works on the slot directly and does not go through
    // the session check in Handle.
    if (user->GetOpenHandles().AddValue(handle, 1) < 0) {
        CloseResult(handle);
        return -1;
    }
    return handle;
}

// Runs a statement for its effect and drops the result on return. The archive is marked modified
// before the run, because a statement that fails halfway may already have changed rows.
bool clsArchivio::SqlExecute(const clsString& statement, QueryRows rows) {
    SetModified();
    try {
        const clsQueryHandle result(*this, statement, rows);
        return result.Valid();
    } catch (const std::exception&) {
        return false;
    }
}

// Like SqlExecute, but answers the row count of the result. Failure is -2, so 0 stays free for a
// statement that ran and gave no rows.
int clsArchivio::SqlExecuteCount(const clsString& statement) {
    SetModified();
    try {
        const clsQueryHandle result(*this, statement, QueryRows::First);
        if (!result.Valid()) return -2;
        // The count is read before the scope object goes out of scope; after that the slot must
        // not be used.
        return Handle(result.Get())->GetRowCount();
    } catch (const std::exception&) {
        return -2;
    }
}

// The check through Handle comes first, so a session closes what it may reach and nothing else.
// Answers 1 when a result was closed and 0 for a table, an empty slot or a handle that does not
// resolve.
int clsArchivio::SqlClose(int handle) {
    return Handle(handle) ? CloseResult(handle) : 0;
}

// Closes the result in a slot without asking which session holds it. The order matters: first the
// names go, then the tables with deleted rows are noted, then the result is destroyed, and last
// those tables are tidied.
int clsArchivio::CloseResult(int handle) {
    clsRowSet* rowSet = rowSets_.Get(handle);
    // Only query results close: a table answers at its slot like a handle,
    // and a stale handle whose slot now holds a table must not destroy it.
    if (!rowSet || rowSet->GetKind() != clsRowSet::kKindQuery) return 0;
    // A named result must not stay reachable by its name, also when an
    // operation on it cleared the name it was registered under.
    for (int i = 0; i < sessions_.Count(); ++i) {
        // All sessions are searched, not just the current one, since the closing session need not
        // be the one that registered the name.
        clsUser* user = sessions_.Get(i);
        if (!user) continue;
        NamedRowSets* names = user->GetNamedRowSets();
        // The search is repeated after each removal because one result can stand under several
        // names, and packing the list shifts the positions behind the removed entry.
        for (int at = names->IndexOfValue(rowSet); at >= 0; at = names->IndexOfValue(rowSet))
            names->DeleteAt(at, {.pack = true});
    }
    // Only a result that rows no file holds were deleted through lets them
    // go: a select made while a statement walks the table (a lookup in its
    // where) deletes nothing, so the walk never sees its slots move.
    const std::vector<clsRowSet*> owing = rowSet->TablesOfUnwrittenDeleted();
    // The list above has to be taken before this line, as the result is gone after it. The tables
    // can be tidied only afterwards, or the closing result would itself count as one that still
    // reaches their rows.
    DestroyRowSet(handle);
    for (clsRowSet* table : owing)
        DropUnreachedDeleted(table);
    return 1;
}

// Lets a table drop its deleted rows that were never written, provided no open row set still
// reaches them; otherwise the duty is handed on to those that do.
void clsArchivio::DropUnreachedDeleted(clsRowSet* table) {
    // A result still open may show its deleted rows (the archive's own
    // tables never hold references): the last of them to close lets them go.
    bool reached = false;
    for (int i = 0; i < rowSets_.Count(); ++i) {
        clsRowSet* other = rowSets_.Get(i);
        if (!other || other == table || !other->ReachesRowsOf(table)) continue;
        // Noted on all results that reach the table, without stopping at the first, since any of
        // them may be the last to close. Example: A deletes a row that B also shows. Closing A
        // finds B and notes the table there; closing B then finds nobody and the row is dropped.
        other->NoteOwing(table);
        reached = true;
    }
    if (!reached) table->DropUnwrittenDeleted();
}

// Answers what the row set's own reload answers, or -1 when the handle names nothing.
int clsArchivio::SqlReload(int handle) {
    clsRowSet* rowSet = Handle(handle);
    return rowSet ? rowSet->Reload() : -1;
}

// Reloads the result at the handle, or a temporary one when the handle names nothing, and answers
// the outcome of the reload. In the second case the caller learns the outcome but gets no handle.
int clsArchivio::SqlReloadFromMasterSources(int handle, const clsString& statement,
                                            const clsString& where) {
    if (clsRowSet* rowSet = Handle(handle))
        return rowSet->ReloadFromMasterSources(statement, where);
    // No result at that handle: the reload runs in a result of its own, which
    // nobody could reach afterwards, so it is closed when the count is known.
    const clsQueryHandle own(*this, clsString(), QueryRows::All);
    // The empty statement made a bare result for the reload to fill. If even that could not be
    // made, there is nothing at the handle and the answer is -1.
    clsRowSet* rowSet = Handle(own.Get());
    return rowSet ? rowSet->ReloadFromMasterSources(statement, where) : -1;
}

clsString clsArchivio::SqlGetQuery(int handle) const {
    const clsRowSet* rowSet = Handle(handle);
    return rowSet ? rowSet->GetQuery() : clsString();
}

clsString clsArchivio::SqlGetQueryWhere(int handle) const {
    const clsRowSet* rowSet = Handle(handle);
    return rowSet ? rowSet->GetQueryWhere() : clsString();
}

// --- Single values ---------------------------------------------------------------

template <class T, class Read, class Write>
T clsArchivio::QueryValue(const clsString& statement, const T& value, bool writeBack, Read read,
                          Write write) {
    // Shared body of QueryInt, QueryDouble and QueryStr: read supplies the typed getter, write the
    // typed setter. The passed value comes back when there is no session, when the statement is no
    // select, or when it fails.
    if (debugFlags_ & kLogStatements) Log(statement);
    // A single value is read: a statement that would change data is not run
    // at all, whatever the write-back asks (only a select's row is written).
    if (!current_ || !clsRowSet::IsSelect(statement)) return value;
    // In a result of its own that no handle names: made and listed on the
    // heap for each value, a result cost more than its select.
    clsSqlRowSet result(this);
    if (!RunQuery(result, statement, QueryRows::First)) return value;
    // From here the select has succeeded, so a result without rows answers 0, 0.0 or an empty
    // text, not the passed value. Callers must not count on their default for a select that
    // matches nothing.
    T answer{};
    // Reads the first column of the first row, at the array element the select left current for
    // that column.
    if (result.GetRow(0)) answer = read(result, result.GetFieldArrayIndex(0));
    // Writing comes after reading, so the caller gets the old content. Results reference the rows
    // of their tables, so the write reaches the table.
    if (writeBack) write(result);
    return answer;
}

// The value serves twice: as the answer when the select cannot run and as the number written back.
// With 3 stored and a value of 5, a write-back call answers 3 and then sets the field to 5.
int clsArchivio::QueryInt(const clsString& statement, int value, bool writeBack) {
    return QueryValue<int>(
        statement, value, writeBack,
        [](clsRowSet& rs, int index) { return rs.GetIntField(0, 0, index); },
        [&](clsRowSet& rs) { rs.SetIntField(0, value, 0, 0); });
}

double clsArchivio::QueryDouble(const clsString& statement, double value, bool writeBack) {
    return QueryValue<double>(
        statement, value, writeBack,
        [](clsRowSet& rs, int index) {
            return static_cast<double>(rs.GetDoubleField(0, 0, index));
        },
        [&](clsRowSet& rs) { rs.SetDoubleField(0, value, 0, 0); });
}

// Text form of QueryInt with the same double use of value; without write-back the table stays as
// it is.
clsString clsArchivio::QueryStr(const clsString& statement, const clsString& value,
                                bool writeBack) {
    return QueryValue<clsString>(
        statement, value, writeBack,
        [](clsRowSet& rs, int index) { return rs.GetTextField(0, 0, index); },
        [&](clsRowSet& rs) { rs.SetTextField(0, value, 0, 0); });
}

// --- Records ---------------------------------------------------------------------

bool clsArchivio::AddRecord(const clsString& table, const clsString& fields,
                            const clsString& values) {
    SetModified();
    // Field list and values are joined into the statement as they stand, so the caller must
    // already have quoted its texts. AddRecords, by contrast, quotes the cells of text fields
    // itself.
    return SqlExecute("insert into " + table + "(" + fields + ") values(" + values + ")",
                      QueryRows::All);
}

namespace {

// Compares with ASCII ranges instead of using the locale's character classes, so accented letters
// and other bytes above 127 are not plain and send their row through the insert statement.
bool IsPlainByte(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// A table or field name that an insert statement reads back as it stands.
bool IsPlainName(const clsString& name) {
    // An empty name is refused, as the loop below would otherwise pass it without testing a byte.
    if (name.Length() == 0) return false;
    for (int i = 0; i < name.Length(); ++i)
        if (!IsPlainByte(name[i])) return false;
    return true;
}

// A value that an insert statement reads back as it stands, quoted or not:
// no blank, quote, comma or bracket, not empty and not the word NULL.
bool IsPlainValue(const clsString& value) {
    // NULL is compared without regard to case, because an insert statement would read the bare
    // word as a null and not as four letters.
    if (value.Length() == 0 || value.Compare("NULL", false) == 0) return false;
    for (int i = 0; i < value.Length(); ++i) {
        // The extra signs let through the usual forms of numbers and times, such as -12.5 or
        // 10:30. A text of two words fails on its blank.
        const char c = value[i];
        if (!IsPlainByte(c) && c != '.' && c != '/' && c != ':' && c != '+' && c != '-')
            return false;
    }
    return true;
}

} // namespace

// Inserts many rows from one flat list that holds the cells row after row, in the order of the
// field list. The answer is 1 or 0 for the last complete row alone, so an earlier failure does not
// show in it; without a table, fields or a complete row it is 0.
int clsArchivio::AddRecords(const clsString& table, const clsString& fields,
                            const clsCStrings& values) {
    SetModified();
    clsRowSet* rowSet = FindRowSet(table);
    if (!rowSet) return 0;
    clsStrings names;
    names.Split(fields, ',', clsStrings::kSplitValue);
    const int n = names.Count();
    if (n == 0) return 0;
    // Holds one upper-case type letter per field in field order, so the k-th value of the flat
    // list has the type letters[k % n].
    clsString letters;
    for (int i = 0; i < n; ++i)
        letters += static_cast<char>(quilbase::FoldUpper(
            static_cast<unsigned char>(rowSet->GetFieldTypeByName(names.ValueAt(i)))));

    // A row whose statement would read back every name and value as they
    // stand is written straight into the table, as its statement would
    // write it; any other row goes through its insert statement.
    const clsTableInfo& definition = rowSet->GetDefinition();
    // Decided once for the call. Logging turns the direct way off because that way writes no log
    // line. Without a session it is off too: the rows then go to SqlExecute, which refuses them,
    // so nothing is written.
    bool direct = current_ && (debugFlags_ & kLogStatements) == 0 && IsPlainName(table) &&
                  definition.GetOdbcDatabase().IsEmpty() &&
                  definition.GetTypeLetters().Find(kFormulaLetter) < 0;
    // Column of each field, in field order. A field the table lacks keeps its place as a negative
    // number so that cols and cells stay aligned. The list may end early when a name is not plain,
    // but then direct is false and it is not read.
    std::vector<int> cols;
    for (int i = 0; direct && i < n; ++i) {
        direct =
            IsPlainName(names.ValueAt(i)) && names.ValueAt(i).Compare("DummyROWID", false) != 0;
        cols.push_back(rowSet->FindField(names.ValueAt(i)));
    }

    int answer = 0;
    std::vector<clsString> cells;
    for (int k = 0; k < values.Count(); ++k) {
        // Values of fields that are not text may carry a decimal comma, which would split them in
        // the insert statement: 12,5 becomes 12.5. Only the first comma changes, so a second one
        // makes the value fail IsPlainValue.
        clsString value = values.ValueAt(k);
        // A decimal comma is rare: the text is looked at before it is copied.
        if (letters[k % n] != 'T' && value.Find(',') >= 0) value.Replace(",", ".", {.firstOnly = true, .caseSensitive = false});
        cells.push_back(std::move(value));
        // A row is complete with its last cell: with 3 fields that is at k = 2, 5, 8. Of 7 values
        // the first six make two rows, while the seventh is collected and never inserted.
        if (k % n != n - 1) continue;
        // Tested per row, so the rows of one call can take different ways while still being
        // written in the order given.
        bool plain = direct;
        for (int i = 0; plain && i < n; ++i)
            plain = IsPlainValue(cells[static_cast<std::size_t>(i)]);
        if (plain) {
            // The answer turns into 1 when a row was added and 0 when not, matching the bool that
            // the statement way gives.
            answer = rowSet->AddFilledRow([&](clsRowData& data) {
                // Cells whose field the table lacks are passed over; the other cells of the row
                // are still set.
                for (int i = 0; i < n; ++i)
                    if (const int col = cols[static_cast<std::size_t>(i)]; col >= 0)
                        data.SetString(col, cells[static_cast<std::size_t>(i)], 0);
            }) > 0;
        } else {
            clsString row;
            for (int i = 0; i < n; ++i) {
                if (i > 0) row += ",";
                const clsString& cell = cells[static_cast<std::size_t>(i)];
                // Text cells are quoted here, so a comma or blank inside them stays part of the
                // value. Cells of other types go in bare, and an empty one leaves nothing between
                // its commas.
                row += letters[i] == 'T' ? quilbase::Quote(cell) : cell;
            }
            // SqlExecute turns exceptions from the statement into false, so a row that fails does
            // not keep the following rows from being tried.
            answer = SqlExecute("insert into " + table + "(" + fields + ") values(" + row + ")",
                                QueryRows::All);
        }
        // Must happen on both ways, as the next row fills the list from index 0 again.
        cells.clear();
    }
    return answer;
}

// --- Per-handle reads ------------------------------------------------------------

clsString clsArchivio::SqlGetTextFieldByColumnRow(int handle, int row, int col, int index) {
    clsRowSet* rs = Handle(handle);
    return rs ? rs->GetTextField(col, row, index) : clsString();
}

clsString clsArchivio::SqlGetTextFieldByColumn(int handle, int col, int index) {
    // kCurrentRow stands for the row under the result's cursor, so the answer depends on the last
    // First, Next or SetCurrentRow on this handle.
    return SqlGetTextFieldByColumnRow(handle, kCurrentRow, col, index);
}

clsString clsArchivio::SqlGetTextFieldByNameRow(int handle, int row, const clsString& name,
                                                int index) {
    clsRowSet* rs = Handle(handle);
    return rs ? rs->GetTextFieldByName(name, row, index) : clsString();
}

clsString clsArchivio::SqlGetTextFieldByName(int handle, const clsString& name, int index) {
    return SqlGetTextFieldByNameRow(handle, kCurrentRow, name, index);
}

// The 0 for a handle that names nothing looks like a stored 0. A caller who has to tell them apart
// can ask SqlGetRowCount, which answers -1 for such a handle.
int clsArchivio::SqlGetIntFieldByColumn(int handle, int col, int index) {
    clsRowSet* rs = Handle(handle);
    return rs ? rs->GetIntField(col, kCurrentRow, index) : 0;
}

int clsArchivio::SqlGetIntFieldByName(int handle, const clsString& name, int index) {
    clsRowSet* rs = Handle(handle);
    return rs ? rs->GetIntFieldByName(name, kCurrentRow, index) : 0;
}

// Reads by name at a given row by moving the cursor there and back, so a loop running on the same
// handle keeps its place. A row the cursor cannot be set to answers 0.
int clsArchivio::SqlGetIntFieldByNameRow(int handle, int row, const clsString& name, int index) {
    clsRowSet* rs = Handle(handle);
    if (!rs) return 0;
    const int cursor = rs->GetCurrentRow();
    int value = 0;
    if (rs->SetCurrentRow(row) >= 0) value = rs->GetIntFieldByName(name, kCurrentRow, index);
    // Restored also when the move was refused, so the cursor ends where it began in both cases.
    rs->SetCurrentRow(cursor);
    return value;
}

std::uint64_t clsArchivio::SqlGetU64FieldByColumn(int handle, int col, int index) {
    clsRowSet* rs = Handle(handle);
    return rs ? rs->GetU64Field(col, kCurrentRow, index) : 0;
}

std::uint64_t clsArchivio::SqlGetU64FieldByName(int handle, const clsString& name, int index) {
    clsRowSet* rs = Handle(handle);
    return rs ? rs->GetU64FieldByName(name, kCurrentRow, index) : 0;
}

double clsArchivio::SqlGetDoubleFieldByColumn(int handle, int col, int index) {
    clsRowSet* rs = Handle(handle);
    return rs ? static_cast<double>(rs->GetDoubleField(col, kCurrentRow, index)) : 0.0;
}

double clsArchivio::SqlGetDoubleFieldByName(int handle, const clsString& name, int index) {
    clsRowSet* rs = Handle(handle);
    return rs ? static_cast<double>(rs->GetDoubleFieldByName(name, kCurrentRow, index)) : 0.0;
}

clsCurrency clsArchivio::SqlGetCurrFieldByColumn(int handle, int col, int index) {
    clsRowSet* rs = Handle(handle);
    return rs ? rs->GetCurrField(col, kCurrentRow, index) : clsCurrency(0, 2);
}

clsCurrency clsArchivio::SqlGetCurrFieldByName(int handle, const clsString& name, int index) {
    clsRowSet* rs = Handle(handle);
    return rs ? rs->GetCurrFieldByName(name, kCurrentRow, index) : clsCurrency(0, 2);
}

clsDateTime clsArchivio::SqlGetDateFieldByColumn(int handle, int col, int index) {
    clsRowSet* rs = Handle(handle);
    return rs ? rs->GetDateField(col, kCurrentRow, index) : clsDateTime();
}

clsDateTime clsArchivio::SqlGetDateFieldByName(int handle, const clsString& name, int index) {
    clsRowSet* rs = Handle(handle);
    return rs ? rs->GetDateFieldByName(name, kCurrentRow, index) : clsDateTime();
}

// --- Per-handle writes -----------------------------------------------------------

namespace {

// The typed setters through a handle answer 0 when the value is written,
// -1 for a handle that names nothing, for no current row, or for a column
// that is no field; a name that is no field answers the negative column
// index. Nothing is written whenever the answer is negative.
template <class Set> int SetByColumn(clsRowSet* rs, int col, Set set) {
    // The column is tested here, so the typed setter never sees one outside 0 to GetColCount() -
    // 1. Whether the row exists is left to the setter, whose answer is passed on.
    if (!rs || col < 0 || col >= rs->GetColCount()) return -1;
    return set(*rs, col);
}

// The null test must come before the name is looked up, since HandleForWrite gives null for a
// handle that names nothing.
template <class Set> int SetByName(clsRowSet* rs, const clsString& name, Set set) {
    if (!rs) return -1;
    const int col = rs->FindField(name);
    return col < 0 ? col : set(*rs, col);
}

} // namespace

// The one column setter that takes a row; SqlSetTextFieldByColumn comes here with the current row.
int clsArchivio::SqlSetTextFieldByColumnRow(int handle, int row, int col, const clsString& text,
                                            int index) {
    return SetByColumn(HandleForWrite(handle), col,
                       [&](clsRowSet& rs, int c) { return rs.SetTextField(c, text, row, index); });
}

int clsArchivio::SqlSetTextFieldByColumn(int handle, int col, const clsString& text, int index) {
    return SqlSetTextFieldByColumnRow(handle, kCurrentRow, col, text, index);
}

int clsArchivio::SqlSetTextFieldByName(int handle, const clsString& name, const clsString& text,
                                       int index) {
    return SetByName(HandleForWrite(handle), name, [&](clsRowSet& rs, int col) {
        return rs.SetTextField(col, text, kCurrentRow, index);
    });
}

// Writes at the cursor's row. The other typed setters have the same shape and differ in the row
// set method they call and in finding the column by number or by name.
int clsArchivio::SqlSetIntFieldByColumn(int handle, int col, int value, int index) {
    return SetByColumn(HandleForWrite(handle), col, [&](clsRowSet& rs, int c) {
        return rs.SetIntField(c, value, kCurrentRow, index);
    });
}

int clsArchivio::SqlSetIntFieldByName(int handle, const clsString& name, int value, int index) {
    return SetByName(HandleForWrite(handle), name, [&](clsRowSet& rs, int col) {
        return rs.SetIntField(col, value, kCurrentRow, index);
    });
}

// The row goes straight to the setter, so unlike SqlGetIntFieldByNameRow this never touches the
// cursor.
int clsArchivio::SqlSetIntFieldByNameRow(int handle, int row, const clsString& name, int value,
                                         int index) {
    return SetByName(HandleForWrite(handle), name, [&](clsRowSet& rs, int col) {
        return rs.SetIntField(col, value, row, index);
    });
}

int clsArchivio::SqlSetU64FieldByColumn(int handle, int col, std::uint64_t value, int index) {
    return SetByColumn(HandleForWrite(handle), col, [&](clsRowSet& rs, int c) {
        return rs.SetU64Field(c, value, kCurrentRow, index);
    });
}

int clsArchivio::SqlSetDoubleFieldByColumn(int handle, int col, double value, int index) {
    return SetByColumn(HandleForWrite(handle), col, [&](clsRowSet& rs, int c) {
        return rs.SetDoubleField(c, value, kCurrentRow, index);
    });
}

int clsArchivio::SqlSetCurrFieldByColumn(int handle, int col, const clsCurrency& value, int index) {
    return SetByColumn(HandleForWrite(handle), col, [&](clsRowSet& rs, int c) {
        return rs.SetCurrField(c, value, kCurrentRow, index);
    });
}

int clsArchivio::SqlSetDateFieldByColumn(int handle, int col, const clsDateTime& value, int index) {
    return SetByColumn(HandleForWrite(handle), col, [&](clsRowSet& rs, int c) {
        return rs.SetDateField(c, value, kCurrentRow, index);
    });
}

int clsArchivio::SqlSetU64FieldByName(int handle, const clsString& name, std::uint64_t value,
                                      int index) {
    return SetByName(HandleForWrite(handle), name, [&](clsRowSet& rs, int col) {
        return rs.SetU64Field(col, value, kCurrentRow, index);
    });
}

int clsArchivio::SqlSetDoubleFieldByName(int handle, const clsString& name, double value,
                                         int index) {
    return SetByName(HandleForWrite(handle), name, [&](clsRowSet& rs, int col) {
        return rs.SetDoubleField(col, value, kCurrentRow, index);
    });
}

int clsArchivio::SqlSetCurrFieldByName(int handle, const clsString& name, const clsCurrency& value,
                                       int index) {
    return SetByName(HandleForWrite(handle), name, [&](clsRowSet& rs, int col) {
        return rs.SetCurrField(col, value, kCurrentRow, index);
    });
}

int clsArchivio::SqlSetDateFieldByName(int handle, const clsString& name, const clsDateTime& value,
                                       int index) {
    return SetByName(HandleForWrite(handle), name, [&](clsRowSet& rs, int col) {
        return rs.SetDateField(col, value, kCurrentRow, index);
    });
}

// --- Per-handle shape and cursor ---------------------------------------------------

int clsArchivio::SqlGetRowCount(int handle) {
    // The -1 sets a handle that names nothing apart from a result with no rows, which answers 0.
    clsRowSet* rs = Handle(handle);
    return rs ? rs->GetRowCount() : -1;
}

int clsArchivio::SqlGetColCount(int handle) {
    clsRowSet* rs = Handle(handle);
    return rs ? rs->GetColCount() : -1;
}

int clsArchivio::SqlGetFieldTypeByColumn(int handle, int col) {
    clsRowSet* rs = Handle(handle);
    // The cast through unsigned char keeps a type byte above 127 from coming back negative, so the
    // answer lies between 0 and 255.
    return rs ? static_cast<unsigned char>(rs->GetFieldType(col)) : 255;
}

clsString clsArchivio::SqlGetFieldName(int handle, int col) {
    clsRowSet* rs = Handle(handle);
    return rs ? rs->GetFieldName(col) : clsString();
}

int clsArchivio::SqlGetFieldColumn(int handle, const clsString& name) {
    clsRowSet* rs = Handle(handle);
    return rs ? rs->FindField(name) : -1;
}

int clsArchivio::SqlGetMaxColumnWidth(int handle, int col) {
    clsRowSet* rs = Handle(handle);
    return rs ? rs->GetMaxColumnWidth(col) : 0;
}

int clsArchivio::SqlGetRowHeight(int handle, int row) {
    clsRowSet* rs = Handle(handle);
    return rs ? rs->GetRowHeight(row) : 0;
}

// Answers the height read back from the row set, which shows the caller what was kept and not
// merely what was asked for. Marks the archive modified, unlike the cursor calls.
int clsArchivio::SqlSetRowHeight(int handle, int height, int row) {
    clsRowSet* rs = HandleForWrite(handle);
    if (!rs) return 0;
    rs->SetRowHeight(height, row);
    return rs->GetRowHeight(row);
}

bool clsArchivio::SqlIsArray(int handle, int col) {
    clsRowSet* rs = Handle(handle);
    return rs && rs->IsArray(col);
}

// Chooses which element of an array column is current and answers the index read back. This
// changes how the result is read and not its data, so it goes through Handle and raises no
// modified flag.
int clsArchivio::SqlSetFieldArrayIndex(int handle, int col, int index) {
    clsRowSet* rs = Handle(handle);
    if (!rs) return -1;
    rs->SetFieldArrayIndex(col, index);
    return rs->GetFieldArrayIndex(col);
}

int clsArchivio::SqlGetFieldArrayIndex(int handle, int col) {
    clsRowSet* rs = Handle(handle);
    return rs ? rs->GetFieldArrayIndex(col) : -1;
}

int clsArchivio::SqlGetFieldArrayCount(int handle, int col, int row) {
    clsRowSet* rs = Handle(handle);
    return rs ? rs->GetFieldArrayCount(col, row) : -1;
}

bool clsArchivio::SqlBof(int handle) {
    clsRowSet* rs = Handle(handle);
    // A handle that names nothing is at both ends at once, so a loop that runs until SqlBof or
    // SqlEof stops before its first turn.
    return !rs || rs->Bof();
}

bool clsArchivio::SqlEof(int handle) {
    clsRowSet* rs = Handle(handle);
    return !rs || rs->Eof();
}

// Moves the cursor to the first row and answers its number. Together with SqlNext this gives the
// usual walk, which goes on while the answer is 0 or more; a handle that names nothing gives -1
// and the walk makes no turn.
int clsArchivio::SqlFirst(int handle) {
    clsRowSet* rs = Handle(handle);
    return rs ? rs->First() : -1;
}

int clsArchivio::SqlLast(int handle) {
    clsRowSet* rs = Handle(handle);
    return rs ? rs->Last() : -1;
}

int clsArchivio::SqlNext(int handle) {
    clsRowSet* rs = Handle(handle);
    return rs ? rs->Next() : -1;
}

int clsArchivio::SqlPrevious(int handle) {
    clsRowSet* rs = Handle(handle);
    return rs ? rs->Previous() : -1;
}

int clsArchivio::SqlGetCurrentRow(int handle) {
    clsRowSet* rs = Handle(handle);
    return rs ? rs->GetCurrentRow() : -1;
}

// Moving the cursor changes no data but does change what the readers and setters using kCurrentRow
// act on.
int clsArchivio::SqlSetCurrentRow(int handle, int row) {
    clsRowSet* rs = Handle(handle);
    return rs ? rs->SetCurrentRow(row) : -1;
}

std::int32_t clsArchivio::SqlGetRowIdObj(int handle, int row) {
    clsRowSet* rs = Handle(handle);
    if (!rs) return 0;
    const std::int32_t id = rs->GetRowId(row);
    // Negative ids are folded into 0, so callers have one value to test for no id, the same as for
    // a handle that names nothing.
    return id < 0 ? 0 : id;
}

int clsArchivio::SqlFindRowByIdObj(int handle, std::int32_t id) {
    clsRowSet* rs = Handle(handle);
    return rs ? rs->FindRowById(id) : -1;
}

int clsArchivio::SqlAddVariables(int handle, const clsString& prefix) {
    clsRowSet* rs = Handle(handle);
    return rs ? rs->AddVariables(prefix, kCurrentRow) : -1;
}

int clsArchivio::SqlSetPrefix(int handle, const clsString& prefix, bool keepQualifier) {
    clsRowSet* rs = Handle(handle);
    return rs ? (rs->SetPrefix(prefix, keepQualifier) ? 1 : 0) : 0;
}

// Gives the field names as a list and their type letters as one text. On -1 both outputs keep what
// they held before the call.
int clsArchivio::SqlGetFields(int handle, clsStrings& names, clsString& letters) {
    clsRowSet* rs = Handle(handle);
    if (!rs) return -1;
    names.Split(rs->GetFieldsText(), ',', clsStrings::kSplitValue);
    letters = rs->GetFieldTypes();
    return 0;
}

// --- Linked fields ---------------------------------------------------------------

int clsArchivio::SqlGetLinkedFields(int handle, clsStrings& out) {
    clsRowSet* rs = Handle(handle);
    if (!rs) return -1;
    // A comma between apostrophes belongs to the definition.
    const clsString text = rs->GetLinkedFieldsText();
    // Cleared only once the handle has resolved, so a failed call leaves the caller's list alone.
    out.Clear(true);
    clsString piece;
    bool quoted = false;
    for (int i = 0; i < text.Length(); ++i) {
        const char c = text[i];
        // The apostrophe flips the state and is still copied into the piece below. A doubled
        // apostrophe flips it twice, so the splitting goes on as before.
        if (c == '\'') quoted = !quoted;
        if (c == ',' && !quoted) {
            out.Add(piece);
            piece.Clear();
        } else {
            piece += c;
        }
    }
    // The last piece has no comma behind it and is added here. An empty text gives an empty list
    // and not a list with one empty piece.
    if (text.Length() != 0) out.Add(piece);
    return 0;
}

clsString clsArchivio::SqlGetLinkedFieldsText(int handle) {
    clsRowSet* rs = Handle(handle);
    return rs ? rs->GetLinkedFieldsText() : clsString();
}

void clsArchivio::SqlSetLinkedFields(int handle, const clsString& text) {
    // Goes through Handle, so this call raises no modified flag itself, and a handle that names
    // nothing is passed over without a sign to the caller.
    if (clsRowSet* rs = Handle(handle)) rs->SetLinkedFieldsText(text);
}

clsString clsArchivio::SqlGetLinkedFieldValue(int handle, const clsString& field,
                                              const clsString& key) {
    clsRowSet* rs = Handle(handle);
    return rs ? rs->GetLinkedFieldValue(field, key) : clsString();
}

clsString clsArchivio::SqlGetLinkedFieldKey(int handle, const clsString& field,
                                            const clsString& value) {
    clsRowSet* rs = Handle(handle);
    return rs ? rs->GetLinkedFieldKey(field, value) : clsString();
}

int clsArchivio::SqlReloadLinkedField(int handle, const clsString& field, int row) {
    clsRowSet* rs = Handle(handle);
    return rs ? rs->ReloadLinkedField(field, row) : 0;
}

int clsArchivio::SqlGetLinkedFieldValues(int handle, const clsString& field, clsStrings& out) {
    clsRowSet* rs = Handle(handle);
    // When the handle names nothing, the answer is 0 and out is not touched, so old entries in it
    // must not be taken for values.
    return rs ? rs->GetLinkedFieldValues(field, out) : 0;
}

int clsArchivio::SqlMergeLinkedFields(int handle, const clsString& text) {
    clsRowSet* rs = Handle(handle);
    return rs ? rs->MergeLinkedFields(text) : 0;
}

clsString clsArchivio::GetLinkedFields(const clsString& table) {
    // Goes by table name instead of handle, so no query has to be open. An unknown table gives an
    // empty text, the same as a table without linked fields.
    clsRowSet* rs = FindRowSet(table);
    return rs ? rs->GetLinkedFieldsText() : clsString();
}

void clsArchivio::SetLinkedFields(const clsString& table, const clsString& text) {
    if (clsRowSet* rs = FindRowSet(table)) rs->SetLinkedFieldsText(text);
}

// Sets the order text of a table found by name. The 1 says that the table exists and the text was
// passed on, not that the order was checked.
int clsArchivio::SetOrderBy(const clsString& table, const clsString& order) {
    clsRowSet* rs = FindRowSet(table);
    if (!rs) return 0;
    rs->SetOrderBy(order);
    return 1;
}

} // namespace zorvan
