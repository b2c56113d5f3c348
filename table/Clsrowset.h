// Clsrowset: clsRowSet, one table of the archive held in memory or one query
// result over such a table, and clsSqlRowSet, the row set of an open query.
//
// A table (kind 4) owns its data rows; a query result (kind 0) holds
// references to the rows of its source and maps its columns onto the
// source's columns, so a write through the result changes the table. The
// root table of a row set is the row set itself without a source, else its
// source's root table; auto-increment and new data rows always go there.
//
// Invariants:
//   1. The cursor is a row index, -1 (before the first row) or -2 (after the
//      last); a row argument of -3 means the row at the cursor.
//   2. A row slot may be empty (a removed row); the cursor never rests on
//      an empty slot except through SetCurrentRow of an existing row.
//   3. Access to a missing row or column never fails: getters answer the
//      type's empty value, setters -1, row flags true.
//   4. Row ids come from the archive's object-id counter; ids read back are
//      noted so new ids stay above them.
//   5. A row set is used by one thread at a time; the one process-wide
//      value here, the count of live query row sets, is atomic.
//   6. Every change of the row slots moves the slot stamp, every cell write
//      to a data row the table owns its cell stamp; the lookup maps
//      (Rowsetindex.h) are trusted only while both hold.
#pragma once

#include "QuilBase/Clscollection.h"
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clscurrency.h"
#include "QuilBase/Clsdatetime.h"
#include "QuilBase/Clspcollection.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "expr/Clsvariabili.h"
#include "table/Clslinkedfield.h"
#include "table/Clsmaster.h"
#include "table/Clsrow.h"
#include "table/Clstableinfo.h"
#include "table/Rowarguments.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace zorvan {

class clsTableHost;
struct RowSetLookupMaps;

class clsRowSet : public clsZorvanId, public clsScopeColumns {
public:
    static constexpr int kKindQuery = 0;
    static constexpr int kKindTable = 4;
    static constexpr int kBeforeFirst = -1;
    static constexpr int kAfterLast = -2;

    clsRowSet(clsTableHost* archive, int kind);
    clsRowSet(const clsRowSet&) = delete;
    clsRowSet& operator=(const clsRowSet&) = delete;
    virtual ~clsRowSet();

    // Rows, source, column map, order and array-index lists, definition and
    // linked fields go; masters, statement, where and extra linked fields stay.
    void Clear();

    clsTableHost* GetArchive() const { return archive_; }
    const quilbase::clsString& GetName() const { return definition_.GetName(); }
    void SetName(const quilbase::clsString& name) { definition_.SetName(name); }
    std::int32_t GetFolder() const { return definition_.GetFolder(); }
    void SetFolder(std::int32_t folder) { definition_.SetFolder(folder); }
    // True when the table's folder is the folder or lies below it.
    bool IsInFolder(int folder) const;
    // Tables read from a file keep their stored id.
    void SetTableId(std::int32_t id) { id_ = id; }
    bool IsDamaged() const { return definition_.IsDamaged(); }
    int GetKind() const { return kind_; }
    clsRowSet* GetSource() const { return source_; }
    void SetSource(clsRowSet* source) { source_ = source; }
    clsRowSet* GetRootTable();
    const clsRowSet* GetRootTable() const;
    quilbase::clsCInts& GetColumnMap() { return columnMap_; }
    quilbase::clsCInts& GetOrderList() { return orderList_; }
    quilbase::clsCInts& GetArrayIndexes() { return arrayIndexes_; }
    clsTableInfo& GetDefinition() { return definition_; }
    const clsTableInfo& GetDefinition() const { return definition_; }
    const quilbase::clsString& GetStatement() const { return statement_; }
    void SetStatement(const quilbase::clsString& text) { statement_ = text; }
    const quilbase::clsString& GetWhere() const { return where_; }
    void SetWhere(const quilbase::clsString& text) { where_ = text; }

    // --- Definition -------------------------------------------------------
    int GetColCount() const { return definition_.GetFieldCount(); }
    // 'T' for a column out of range.
    char GetFieldType(int col) const;
    // 'L' for "DummyROWID".
    char GetFieldTypeByName(const quilbase::clsString& name) const;
    quilbase::clsString GetFieldTypes() const { return definition_.GetTypeLetters(); }
    quilbase::clsString GetFieldName(int col) const { return definition_.GetFieldName(col); }
    int FindField(const quilbase::clsString& name) const { return definition_.FindField(name); }
    bool HasField(const quilbase::clsString& name) const { return FindField(name) >= 0; }
    // col itself without a map; the mapped column, or -1 outside the map.
    int MapColumn(int col) const;
    int FindSourceColumn(const quilbase::clsString& name) const {
        return MapColumn(FindField(name));
    }
    quilbase::clsString GetFieldsText() const { return definition_.GetFieldsText(); }
    bool IsArray(int col) const { return definition_.IsArray(col); }
    bool GetTableInfo(clsTableInfo& out) const;
    // False (old definition kept) when letters and fields differ in number
    // or a field is one the file cannot carry (clsTableInfo::HasStorableFields).
    bool SetTableInfo(const clsTableInfo& def);
    bool GetSourceTableInfo(clsTableInfo& out) const { return GetRootTable()->GetTableInfo(out); }
    bool SetSourceTableInfo(const clsTableInfo& def) { return GetRootTable()->SetTableInfo(def); }
    quilbase::clsString GetLinkedFieldsText() const;
    int SetLinkedFieldsText(const quilbase::clsString& text);
    void SetOrderBy(const quilbase::clsString& text);
    int GetColWidth(int col) const;
    int SetColWidth(int col, int width);
    // clsTableInfo::SetPrefix on this row set's definition.
    bool SetPrefix(const quilbase::clsString& prefix, bool keepQualifier);

    // --- Cursor -----------------------------------------------------------
    int First();
    int Next();
    int Last();
    int Previous();
    int SetCurrentRow(int row);
    int GetCurrentRow() const { return cursor_; }
    bool Eof() const { return cursor_ == kAfterLast || rows_.Count() == 0; }
    bool Bof() const { return cursor_ == kBeforeFirst || rows_.Count() == 0; }
    // Row slots, empty ones included.
    int GetRowCount() const { return rows_.Count(); }

    // --- Typed access -------------------------------------------------------
    // A negative index means the column's current array index.
    int GetArrayIndex(int col, int index) const;
    void SetFieldArrayIndex(int col, int index);
    int GetFieldArrayIndex(int col) const;
    // The cell's value count; -1 when the row or cell is missing.
    int GetFieldArrayCount(int col, int row) const;

    quilbase::clsString GetTextField(int col, int row = kCurrentRow, int index = kPlainField) const;
    int GetIntField(int col, int row = kCurrentRow, int index = kPlainField) const;
    std::uint64_t GetU64Field(int col, int row = kCurrentRow, int index = kPlainField) const;
    bool GetBoolField(int col, int row = kCurrentRow, int index = kPlainField) const;
    long double GetDoubleField(int col, int row = kCurrentRow, int index = kPlainField) const;
    quilbase::clsCurrency GetCurrField(int col, int row = kCurrentRow,
                                       int index = kPlainField) const;
    quilbase::clsDateTime GetDateField(int col, int row = kCurrentRow,
                                       int index = kPlainField) const;
    quilbase::clsString GetTextFieldByName(const quilbase::clsString& name, int row = kCurrentRow,
                                           int index = kPlainField) const;
    int GetIntFieldByName(const quilbase::clsString& name, int row = kCurrentRow,
                          int index = kPlainField) const;
    std::uint64_t GetU64FieldByName(const quilbase::clsString& name, int row = kCurrentRow,
                                    int index = kPlainField) const;
    long double GetDoubleFieldByName(const quilbase::clsString& name, int row = kCurrentRow,
                                     int index = kPlainField) const;
    quilbase::clsCurrency GetCurrFieldByName(const quilbase::clsString& name, int row = kCurrentRow,
                                             int index = kPlainField) const;
    quilbase::clsDateTime GetDateFieldByName(const quilbase::clsString& name, int row = kCurrentRow,
                                             int index = kPlainField) const;

    // 0, or -1 when the row does not exist.
    int SetTextField(int col, const quilbase::clsString& value, int row = kCurrentRow,
                     int index = kPlainField);
    int SetTextFieldByName(const quilbase::clsString& name, const quilbase::clsString& value,
                           int row = kCurrentRow, int index = kPlainField);
    int SetIntField(int col, int value, int row = kCurrentRow, int index = kPlainField);
    int SetIntFieldByName(const quilbase::clsString& name, int value, int row = kCurrentRow,
                          int index = kPlainField);
    int SetU64Field(int col, std::uint64_t value, int row = kCurrentRow, int index = kPlainField);
    int SetDoubleField(int col, double value, int row = kCurrentRow, int index = kPlainField);
    int SetCurrField(int col, const quilbase::clsCurrency& value, int row = kCurrentRow,
                     int index = kPlainField);
    int SetDateField(int col, const quilbase::clsDateTime& value, int row = kCurrentRow,
                     int index = kPlainField);

    // --- Rows ---------------------------------------------------------------
    // The row (-3: at the cursor), or null.
    clsRow* GetRow(int row) const;
    std::int32_t GetRowId(int row) const;
    int FindRowById(std::int32_t id) const;
    int NewRow(bool mark);
    clsRowData* NewRowData();
    // A new row of this table; without build, one without cells, for a
    // reader that builds them (clsRowData::ReadHeldRecord with a layout).
    clsRowData* CreateRow(bool build = true);
    int AddRowReference(clsRowData* dataRow);
    bool AddRowFromBuffer(const quilbase::clsString& buffer);
    bool DeleteRow(int row, bool force);
    void DeleteRows(const quilbase::clsCInts& rows);
    void RemoveRow(int row);
    // Whether this row set's references may reach rows of the table: it
    // took a reference into it since its rows were last cleared.
    bool ReachesRowsOf(const clsRowSet* table) const;
    // The tables of the rows deleted through this row set that no file
    // held then (clsRow::IsUnwritten), each once: rows no file is owed.
    // Noted as they are deleted, so that they are found without reading
    // the rows again.
    const std::vector<clsRowSet*>& TablesOfUnwrittenDeleted() const { return owing_; }
    // The table is among them (from a result closed while this one still
    // reached the table: the last to close lets the rows go).
    void NoteOwing(clsRowSet* table);
    // The table goes: this row set no longer reaches it nor owes it.
    void NoteTableGone(const clsRowSet* table);
    // Drops such rows of this table: their slots go, the rows after them
    // move up (the slot stamp moves) and the cursor stays on its row. Only
    // for a table no other row set reaches, as a reference to a dropped row
    // would dangle, and never while the table is walked: the archive sees
    // to it. The count dropped.
    int DropUnwrittenDeleted();
    bool IsRowDeleted(int row) const;
    bool IsRowMarked(int row) const;
    int CopyRow(int fromRow, int toRow);
    int DuplicateRow(int row, bool mark);
    // Rows of other by row id: found here they take its values, else they
    // are added. With take, only the rows of other it answers true for.
    bool MergeRows(clsRowSet& other, bool copyIds, const std::function<bool(int)>& take = {});
    void ClearRows();
    void ClearAll();
    void TrimAll();
    int GetRowHeight(int row) const;
    void SetRowHeight(int height, int row);
    // Takes ownership of the row (a data row of this table or a reference);
    // the index, or -1 (row deleted) when it cannot be stored.
    int AppendRow(clsRow* row);
    std::int32_t NewRowId();
    void NoteRowId(std::int32_t id);

    // --- Auto-increment (on the root table) ---------------------------------
    int GetAutoIncColumn() const;
    bool ApplyAutoInc(int row, bool increment);
    int NewAutoIncValue();
    bool SetAutoIncValue(int value);
    bool SetAutoIncIndex(int col);
    int SetAutoInc(int col, int value);

    // --- Linked fields ------------------------------------------------------
    void SetupLinkedFields();
    int MergeLinkedFields(const quilbase::clsString& text);
    quilbase::clsString GetLinkedFieldValue(const quilbase::clsString& name,
                                            const quilbase::clsString& key);
    quilbase::clsString GetLinkedFieldKey(const quilbase::clsString& name,
                                          const quilbase::clsString& text);
    int ReloadLinkedField(const quilbase::clsString& name, int row);
    int GetLinkedFieldValues(const quilbase::clsString& name, quilbase::clsStrings& out);

    // --- Master links -------------------------------------------------------
    // The new link's index; -1 when it cannot be stored.
    int AddMasterSource(const clsMaster& master);
    void ClearMasterSources() { masters_.Clear({.deleteItems = true}); }
    int GetMasterDestFields(quilbase::clsCInts& out) const;
    int GetMasterCount() const { return masters_.Count(); }
    // The link at index; null outside the list.
    const clsMaster* GetMaster(int index) const { return masters_.Get(index); }
    // Writes each master query's current key into the row's detail field.
    void ApplyMasters(int row);

    // --- Sorting and searching (Rowsetsearch.cpp) --------------------------
    // Order text "Field [desc], ...": false (rows and cursor untouched) when
    // a name is no field; else the rows are sorted, empty slots dropped and
    // the cursor set to 0.
    bool Sort(const quilbase::clsString& orderText);
    // By the order list of a's row set; a missing row a sorts first.
    static int CompareRows(const clsRow* a, const clsRow* b);
    // Finds answer the index, or -2 when no row qualifies; with moveCursor
    // the cursor follows. fromCurrent starts after the cursor.
    int FindRowByField(int col, const clsField* value, bool fromCurrent, bool moveCursor);
    int FindRowByIntColumn(int col, int value, bool fromCurrent, bool moveCursor);
    int FindRowByStrColumn(int col, const quilbase::clsString& value, bool fromCurrent,
                           bool moveCursor);
    int FindRowByIntName(const quilbase::clsString& name, int value, bool fromCurrent,
                         bool moveCursor);
    int FindRowByStrName(const quilbase::clsString& name, const quilbase::clsString& value,
                         bool fromCurrent, bool moveCursor);
    int FindRowByColumns(const quilbase::clsCInts& columns, const quilbase::clsCInts& values,
                         bool fromCurrent, bool moveCursor);
    // The first row whose fromField cell <= value <= its toField cell.
    int FindRowByRange(const quilbase::clsString& fromField, const quilbase::clsString& toField,
                       const clsField* value, bool moveCursor);
    // For each text, the id of the first row matching it (in the named
    // column, or in any cell); true when every text was found.
    bool SearchRows(const quilbase::clsString& name, const quilbase::clsCStrings& texts,
                    quilbase::clsCInts& out, int flags);
    int GetMaxColumnWidth(int col) const;
    // Rows for which the formula is not 0 (stopping at the first with
    // firstOnly).
    int CountRows(const quilbase::clsString& expression, bool firstOnly);
    // Removes the rows for which the formula is 0; the row slots left.
    int FilterRows(const quilbase::clsString& expression);

    // --- SQL statements (Rowsetstatements.cpp) -----------------------------
    // The statements stand on the archive, one floor above: the SQL floor
    // (query/Sqlstatements.h) defines them and the steps they are made of.
    // The table store and the archive run them only through these members,
    // which pass them to the statements installed (table/Rowsetstatements.h)
    // and answer -1 while none are.
    //
    // The row count of a select or update, 1 for an insert, 0 for a delete;
    // -1 on failure (the row set is emptied when an error is raised).
    int Execute(const quilbase::clsString& statement, QueryRows rows = QueryRows::All);
    // Whether Execute runs the statement as a select, one that only reads.
    static bool IsSelect(const quilbase::clsString& statement);
    // Runs the stored select again; -1 when there is none.
    int Reload();
    const quilbase::clsString& GetQuery() const { return statement_; }
    const quilbase::clsString& GetQueryWhere() const { return where_; }
    // One data row into this table's root, its cells written by fill: 1, or
    // -1 when fill raised, with no row left behind and the auto-increment
    // counter where it was (no statement).
    int AddFilledRow(const std::function<void(clsRowData&)>& fill);
    // Runs the statement's select and order by again with the where text
    // joined to one condition per master link (detail field = the master
    // query's current value); the statement's own where is not used. The
    // result of Reload, or -1.
    int ReloadFromMasterSources(const quilbase::clsString& statement,
                                const quilbase::clsString& where);
    // One join step (kind 1 left, 2 right, 3 inner) merging table's rows by
    // the comma lists of fields; the row count, or -1 (row set emptied).
    int Join(int kind, const quilbase::clsString& selectList, const quilbase::clsString& leftFields,
             const quilbase::clsString& rightFields, const quilbase::clsString& table);

    // --- Column and row operations (Rowsetcolumns.cpp) ---------------------
    // A new column on this row set's definition; every data row gets a cell
    // set from the text evaluated for it (empty text: an empty cell). The
    // column, or -1 when the name exists.
    int AddField(const quilbase::clsString& name, char letter, const quilbase::clsString& text,
                 bool toExtra);
    // Sets the column of each row taken (every slot, or the listed indexes)
    // from the expression evaluated for it; quote stores the text as it is,
    // rowNumbers the row's position among those taken. False for no field.
    bool UpdateField(const quilbase::clsString& name, const quilbase::clsString& expression,
                     bool allRows, bool quote, bool rowNumbers, const quilbase::clsCInts& rowList);
    // The first piece of the column's text stays in the row; each further
    // piece goes to a copy of the row appended at the end.
    bool SplitColumn(const quilbase::clsString& name, char separator, bool allRows,
                     const quilbase::clsCInts& rowList);
    // On a query result these go to the source table by mapped column.
    bool ExchangeFields(int a, int b);
    bool MoveField(int from, int to);
    // Both go to the root table by name.
    bool RemoveField(const quilbase::clsString& name);
    bool RenameField(const quilbase::clsString& oldName, const quilbase::clsString& newName);
    // Writes into the int field every row's position once the row at from
    // has moved to to; the rows stay in their slots.
    bool MoveRow(int from, int to, const quilbase::clsString& orderField);
    // Keeps one row per distinct value of the fields ("*" or empty: all);
    // a duplicate is marked deleted after its mergeField text is appended to
    // the kept row's. The row slots afterwards; -1 when a field is unknown.
    int DistinctRows(const quilbase::clsString& fields, const quilbase::clsString& mergeField,
                     const quilbase::clsString& separator, bool allRows,
                     const quilbase::clsCInts& rowList);
    // DistinctRows over every field but column, merging column's texts.
    int MergeColumn(const quilbase::clsString& column, const quilbase::clsString& separator,
                    bool allRows, const quilbase::clsCInts& rowList);

    // --- Text export and import (Rowsettext.cpp) ---------------------------
    // One line per row that is neither marked nor deleted (rowList indexes
    // with onlyListed), cells separated by TAB (mode 0) or ';' (mode 1),
    // after a header of quoted field names with withHeader.
    bool SaveToList(quilbase::clsStrings& out, bool trim, int mode,
                    const quilbase::clsString& lineBreak, bool onlyListed,
                    const quilbase::clsCInts& rowList, bool withHeader);
    // The same lines into a file; false when it cannot be written.
    bool SaveToTxt(const quilbase::clsString& path, bool trim, int mode,
                   const quilbase::clsString& lineBreak, bool onlyListed,
                   const quilbase::clsCInts& rowList, bool withHeader);
    // Merges TAB-separated lines into the root table: a line naming an
    // existing auto-increment value updates that row (one deleted comes
    // back), any other makes a new row. unpivot turns every cell of a wide line into a row of its own.
    // The stored select run again, or the row slots when there is none; -1
    // when a file cannot be read.
    int MergeFromList(const quilbase::clsCStrings& lines, const quilbase::clsString& lineBreak,
                      TextMergeOptions options);
    int MergeFromTxt(const quilbase::clsString& path, const quilbase::clsString& lineBreak,
                     TextMergeOptions options);
    // The rows an unpivoted merge makes of a wide line, each as a line of
    // the table's columns in their order: for every value after the line's
    // first, the wide name over it, the line's first value, the first wide
    // name when it is not empty, then the value. What the merge writes and
    // what a check of its rows reads.
    static void UnpivotedLines(const quilbase::clsStrings& wideNames,
                               const quilbase::clsString& line, quilbase::clsStrings& out);

    // --- Equality lookups (Rowsetindex.cpp) ---------------------------------
    void NoteCellWrite() { ++cellStamp_; }
    void NoteRowsChanged() { ++rowsStamp_; }
    // Off: equality selects and finds scan every row, as they do for any
    // other test; the answers are the same either way.
    void SetLookupMaps(bool on) { lookupMaps_ = on; }
    bool GetLookupMaps() const { return lookupMaps_; }
    // The slots, ascending, whose cell at col equals value (CompareSameType);
    // null when no map answers and the caller scans.
    const std::vector<int>* FindEqualSlots(int col, const clsField& value);

    // --- Table block (Tableblock.cpp) --------------------------------------
    static constexpr int kBeginMarker = 0x12435687;
    static constexpr int kEndMarker = static_cast<int>(0xBACDFE00u);
    static constexpr int kPlaceholder = 0x78685A4B;
    // The block (or, modified-only with nothing modified, the placeholder);
    // false without a name or when a write fails.
    bool WriteTable(quilbase::clsFile& file, int key, bool definitionOnly, bool modifiedOnly);
    // Reads one block; 0 when the file is at its end afterwards, else the
    // code of ReadTableBlock. A code other than the begin marker or the
    // placeholder marks the table damaged (and may scan for the end marker).
    int ReadTable(quilbase::clsFile& file, int keyA, int keyB, int version, bool scanOnDamage);
    // The begin marker when read whole; the first varint when it is no begin
    // marker; 0 on any failure (rows read before it stay).
    int ReadTableBlock(quilbase::clsFile& file, int keyA, int keyB, int version);
    // True when the delta records end with byte 7.
    bool ReadDelta(quilbase::clsFile& file, int keyA, int keyB);

    // --- Values and variables -----------------------------------------------
    // Publishes the row's fields (not the formula fields) and $ROW_INDEX to
    // the current session's parser; the field count.
    int AddVariables(const quilbase::clsString& prefix, int row);
    int GetFieldValues(const quilbase::clsString& names, quilbase::clsCStrings& out);
    int GetAllFieldValues(quilbase::clsCStrings& out) const;
    void SetAllFieldValues(const quilbase::clsCStrings& values);

private:
    friend struct clsRowSetSlots; // the row slots as the SQL statements rebuild them

    // The row set as the columns of a variable scope (expr/Clsvariabili.h).
    quilbase::clsString ScopeName() const override { return GetName(); }
    int ScopeColumnCount() const override { return GetColCount(); }
    int ScopeFindColumn(const quilbase::clsString& field) const override {
        return FindField(field);
    }
    quilbase::clsString ScopeColumnName(int col) const override { return GetFieldName(col); }
    quilbase::clsString ScopeColumnText(int col) const override {
        return GetTextField(col, kCurrentRow);
    }

    // Resolves -3 to the cursor; -1 when the row does not exist.
    int ResolveRow(int row) const;
    int StepForward(int from);
    int StepBack(int from);
    // The first row from the start or after the cursor that passes test.
    template <class Test> int FindFirst(bool fromCurrent, bool moveCursor, Test test);
    // The formula's integer value for the row, its fields published first.
    int EvaluateForRow(const quilbase::clsString& expression, int row);

    quilbase::clsPCollection<clsRow> rows_{1};
    quilbase::clsCInts orderList_;
    quilbase::clsCInts columnMap_;
    quilbase::clsCInts arrayIndexes_;
    std::int32_t cursor_ = kBeforeFirst;
    clsTableHost* archive_;
    clsRowSet* source_ = nullptr;
    quilbase::clsString statement_;
    quilbase::clsString where_;
    quilbase::clsPCollection<clsMaster> masters_{1};
    quilbase::clsString extraLinkedFields_;
    quilbase::clsCollection<clsLinkedField, quilbase::clsString> linkedFields_{true};
    clsTableInfo definition_{this};
    std::int32_t kind_;
    std::uint64_t rowsStamp_ = 0;
    std::vector<clsRowSet*> reached_;
    std::vector<clsRowSet*> owing_;
    std::uint64_t cellStamp_ = 0;
    bool lookupMaps_ = true;
    mutable std::unique_ptr<RowSetLookupMaps> maps_;
    // The maps, emptied of whatever a moved stamp made stale.
    RowSetLookupMaps& FreshMaps() const;
    int ScanForId(std::int32_t id) const;
    // Sort's order for rows that are all this row set's (Rowsetsearch.cpp).
    void SortOwnRows(std::vector<clsRow*>& order) const;
};

class clsSqlRowSet : public clsRowSet {
public:
    explicit clsSqlRowSet(clsTableHost* archive);
    ~clsSqlRowSet() override;
    // Query row sets alive in the process; an atomic count, so row sets may
    // be made and freed on any thread.
    static int GetLiveCount();
};

} // namespace zorvan
