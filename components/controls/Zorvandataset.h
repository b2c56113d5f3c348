// Zorvandataset: TZorvanDataSet, a cursor over one query of an archive
// component, and the hidden component through which every form shows and
// edits its tables.
//
// It keeps the query text and the handle of the open query, a copy of the
// result's table definition, and reads and writes fields at any row through
// the archive interface; it tells its clients (data sources, detail data
// sets) of every change. What it sends, and when:
//
//   kinds       when
//   1, 2        every change of its connection (the control base)
//   4           the end of every reload while connected
//   32, 64      before and after every cursor move (SetCurrentRow; a
//               search that moves the cursor)
//   32, 128     before and after the shown element of an array field
//               changes (SetFieldArrayIndex)
//   32, 256     before NewDataRow adds a row / after it, and after a
//               reloading DuplicateRow
//   16          after a by-name write at the row that was current
//   any         what Refresh is given; what its sources send (passed on)
//
// Row kCurrentRow (-3) is the current row wherever a row is passed, array
// index kPlainField (-1) a plain field, kNoRow (-2) no row (GetCurrentRow
// without an archive; a search that found nothing).
//
// Invariants:
//   1. The query handle is closed only while the archive's load count is
//      the one kept with it; a handle of an earlier load is forgotten, never
//      closed and never used again (it may name another data set's query,
//      or a table): every operation passes -1 for it. A data set never
//      closes a query it did not open.
//   2. Nothing is written (no typed write, no row made, copied, moved or
//      deleted, no text merged, no width, height or definition changed)
//      while the data set is read-only, while the archive component is not
//      connected, or without a live handle; a typed write also needs its row
//      (row -3: a current row); a refused write leaves Modified
//      as it was, fires no event and reloads nothing. AddLocalField alone
//      asks the archive whatever the data set's own state (read-only or
//      disconnected); a disconnected archive still refuses it itself. Every
//      such write answers whether it was made, and its caller reads the
//      answer: dropping it does not build ([[nodiscard]]).
//   3. A getter leaves the cursor where it found it: other rows are visited
//      silently (SetTemporaryRow) and the remembered row set back.
//   4. ZorvanArchive and MasterSource are cleared when the component they
//      name is destroyed, after its kind 8 has disconnected the data set;
//      without its archive the data set answers as one that never had one.
//   5. When the archive raises (a remote archive that lost its connection),
//      a read either
//        answers its fallback, and GetReadError keeps what was raised until
//        the next such failure: Reload (false), GetRowCount, GetRowIdObj,
//        FindRowByIdObj and SelectRowByIdObj (-1), AddVariables (0), the
//        silent move SetTemporaryRow (false) and every typed read other than
//        text (0, 0.0, a currency 0, the empty date); or
//        lets the raise go on to its caller: the text reads
//        (GetTextFieldByColumn, GetTextFieldByName), as an empty text would
//        pass for a value; the moves that notify (SetCurrentRow, First, Last,
//        Next, Previous, PostChanges), so no client hears 64 for a move that
//        was not made; GetCurrentRow, Eof and Bof.
//   6. An empty row is not kept: the blank row of NewBlankRow, while it
//      holds what it was made with, is deleted when the cursor moves to
//      another row (the row asked for is found again by its id), before a
//      reload and before the rows are read again from the master. A write
//      into a row of a detail (other than its new-record event's) forgets
//      the blank row of each master it stands on, which then stays.
//   7. The field rules (SetFieldRequired, SetInputRange, the field's type,
//      its input check, a lookup's entries, the row's owner) hold whoever
//      writes, judged by the one rule JudgeFieldText (Fieldtext.h), in the
//      same words on every path: a person's text (every bound control, grid
//      cell and paste asks it), a line of a text merge or an import by
//      LinesRefusal, which reads the engine's own text of a value (and a
//      key 0 where the field allows none) as that value, a setter's value by the
//      setter (false, Modified as it was, no event; WriteRefusal says why),
//      a text merge or a grid's paste before anything of it is written
//      (WrittenRowRefusal, asked of each line); a merge whose names are not
//      of the table (a name of no field, or the key missing) is refused
//      whole. A row made empty
//      (NewDataRow) is posted by the command that confirms it, which asks
//      IncompleteRow; the engine's own copies of rows (DuplicateRow,
//      CopyRow) copy rows that already hold their values.
//
// A detail (a data set with a MasterSource) holds the rows of its query
// whose detail fields equal the master's fields at the master's current row;
// the archive rebuilds the query from Sql (its where part dropped), the
// links and MasterExtraWhere. It reads its rows again when the master's
// cursor moves, its data change or it reloads, and never disconnects to do
// so: its clients then hear kind 4 twice.
//
// The declarations are grouped by the file that implements them (this
// unit's .cpp unless the heading names another).
#pragma once

#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clscurrency.h"
#include "QuilBase/Clsdatetime.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "components/controls/Zorvancontrol.h"
#include "components/data/Zorvanarchive.h"
#include "platform/vcl/core/Ansistring.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zorvan {
class clsMaster;
class clsTableInfo;
struct FieldInput;
struct FieldRange;
} // namespace zorvan

using TBeforeDeleteEvent =
    std::function<void(TObject* sender, quilbase::clsCInts& records, bool& cancel)>;
using TAfterSaveFieldEvent =
    std::function<void(TObject* sender, const quilbase::clsString& fieldName)>;

class TZorvanDataSet : public TZorvanControl {
public:
    // How a search runs (Datasetsearch.cpp): where it starts, and whether
    // the cursor moves to what it found.
    enum dsFindOptions : int {
        dsFindFirst = 0,   // from the first row; moves
        dsFindNext = 1,    // after the current row; moves
        dsLocateFirst = 2, // from the first row; the cursor stays
        dsLocateNext = 3,  // after the current row; the cursor stays
    };

    explicit TZorvanDataSet(TComponent* owner);
    ~TZorvanDataSet() override;

    // --- Query and definition ----------------------------------------------------
    // Linking only: nothing connects or reloads. A handle open on the old
    // archive is closed there (invariant 1).
    void SetZorvanArchive(TZorvanArchive* value);
    TZorvanArchive* GetZorvanArchive() const { return FZorvanArchive; }
    // Runs nothing: the text is used at the next reload.
    void SetSql(const AnsiString& value);
    AnsiString GetSql() const { return FSql; }
    // The handle of the open query; -1 when none or forgotten (invariant 1).
    int GetSqlId() const;
    // Without a master: disconnects (kind 1 when connected), runs the query
    // again and connects when asked (kind 2); a connected data set then
    // sends kind 4. A detail reloads from its master instead. False when
    // the query cannot run.
    bool Reload(const bool connect) override;
    // Where the cursor stands: the row and its object id (0 for none).
    struct TRowPlace {
        int row = -1;
        int id = 0;
    };
    TRowPlace Place();
    // Reads the rows again and stands on the row of the place (found by its
    // object id), or, when that row is gone, on the one now in its place
    // (the last row when it was past the end), so what shows is what the
    // archive holds. A detail follows its master: reread the masters first,
    // with the places all taken before.
    void Reread(const TRowPlace& place);
    // Closes the query (invariant 1); -1 without one, 0 for a forgotten one.
    int SqlClose();
    // The current row's fields as expression variables under the prefix.
    int AddVariables(const quilbase::clsString& prefix);
    quilbase::clsString GetQuery();
    quilbase::clsString GetQueryWhere();
    bool ReloadTableInfo();
    int GetColCount();
    quilbase::clsString GetFieldName(const int column) const;
    int GetFieldColumn(const quilbase::clsString& name);
    // NUL for a column outside the definition.
    char GetFieldTypeByColumn(const int column) const;
    int GetFieldNames(quilbase::clsStrings& out) const;
    quilbase::clsString GetFieldTypes() const;
    bool IsArray(const int column);
    bool GetTableInfo(zorvan::clsTableInfo& out);

    // --- Cursor ------------------------------------------------------------------
    int GetCurrentRow();
    // Sends 32 (the row before) and 64 (the handle, the row after), then
    // OnCursorChanged; nothing when asked again for the row it stands on.
    // Leaving a blank row still as made takes it back first (invariant 6):
    // the cursor then stands on the row asked for in the rows read again.
    void SetCurrentRow(const int row);
    // Moves the query's cursor without notifying; a negative row leaves it
    // where it is (true).
    bool SetTemporaryRow(const int row);
    int GetRowCount();
    int First();
    int Last();
    int Next();
    int Previous();
    bool Eof() const;
    bool Bof() const;
    // The cursor leaves and comes back, so every client sees it move.
    void PostChanges();
    int GetRowIdObj();
    int FindRowByIdObj(const unsigned int id) const;
    // Invariant 5: why the last read that answered its fallback failed.
    const quilbase::clsString& GetReadError() const { return FReadError; }
    int SelectRowByIdObj(const unsigned int id);
    // Sends the kind to the clients with this data set as Sender.
    void Refresh(enmNotifyMessage kind);

    // --- Typed access ------------------------------------------------------------
    // Text is read at the row itself; every other type by a silent visit.
    // A row that cannot be set reads as 0, 0.0, a currency 0 with two
    // decimals or the empty date.
    quilbase::clsString GetTextFieldByColumn(const int column, const int row, const int index);
    quilbase::clsString GetTextFieldByName(const quilbase::clsString& name, const int row,
                                           const int index);
    // The text a person reads of the field (zorvan::ShownFieldText): a
    // number with the decimal comma, which CheckInput reads back as the
    // same value; any other field as GetTextFieldBy* gives it.
    quilbase::clsString GetShownTextFieldByColumn(const int column, const int row, const int index);
    quilbase::clsString GetShownTextFieldByName(const quilbase::clsString& name, const int row,
                                                const int index);
    int GetIntFieldByColumn(const int column, const int row, const int index);
    int GetIntFieldByName(const quilbase::clsString& name, const int row, const int index);
    std::uint64_t GetU64FieldByColumn(const int column, const int row, const int index);
    std::uint64_t GetU64FieldByName(const quilbase::clsString& name, const int row,
                                    const int index);
    double GetDoubleFieldByColumn(const int column, const int row, const int index);
    double GetDoubleFieldByName(const quilbase::clsString& name, const int row, const int index);
    quilbase::clsDateTime GetDateFieldByColumn(const int column, const int row, const int index);
    quilbase::clsDateTime GetDateFieldByName(const quilbase::clsString& name, const int row,
                                             const int index);
    quilbase::clsCurrency GetCurrFieldByColumn(const int column, const int row, const int index);
    quilbase::clsCurrency GetCurrFieldByName(const quilbase::clsString& name, const int row,
                                             const int index);

    // Each writes at the row (invariant 2), marks Modified and fires
    // OnAfterSaveField; true when the value reached the archive. A write
    // the archive refuses (a row it no longer holds, a field the query
    // lacks) is refused like the others: false, Modified as it was, no
    // event. A by-name write whose row is the number of the row that was
    // current sends kind 16 (refused or not); row -3 never does.
    [[nodiscard]] bool SetTextFieldByName(const quilbase::clsString& name,
                                          const quilbase::clsString& value, const int row,
                                          const int index);
    [[nodiscard]] bool SetTextFieldByColumn(const int column, const quilbase::clsString& value,
                                            const int row, const int index);
    [[nodiscard]] bool SetIntFieldByName(const quilbase::clsString& name, const int value,
                                         const int row, const int index);
    [[nodiscard]] bool SetIntFieldByColumn(const int column, const int value, const int row,
                                           const int index);
    [[nodiscard]] bool SetU64FieldByName(const quilbase::clsString& name, const std::uint64_t value,
                                         const int row, const int index);
    [[nodiscard]] bool SetU64FieldByColumn(const int column, const std::uint64_t value,
                                           const int row, const int index);
    [[nodiscard]] bool SetDoubleFieldByName(const quilbase::clsString& name, const double value,
                                            const int row, const int index);
    [[nodiscard]] bool SetDoubleFieldByColumn(const int column, const double value, const int row,
                                              const int index);
    [[nodiscard]] bool SetCurrFieldByName(const quilbase::clsString& name,
                                          const quilbase::clsCurrency& value, const int row,
                                          const int index);
    [[nodiscard]] bool SetCurrFieldByColumn(const int column, const quilbase::clsCurrency& value,
                                            const int row, const int index);
    [[nodiscard]] bool SetDateFieldByName(const quilbase::clsString& name,
                                          const quilbase::clsDateTime& value, const int row,
                                          const int index);
    [[nodiscard]] bool SetDateFieldByColumn(const int column, const quilbase::clsDateTime& value,
                                            const int row, const int index);
    // Why the last typed write was refused for its value (a field rule,
    // invariant 7), else why a typed write at the row would be refused now
    // (invariant 2), in the program's words ("i dati sono di sola lettura");
    // empty when it would be taken.
    AnsiString WriteRefusal(const int row);
    // Why a row would not be made, copied, moved or deleted now (invariant
    // 2), in the same words; empty when it would be.
    AnsiString RowRefusal() const;
    // The current row's values, while connected.
    bool GetAllFieldValues(quilbase::clsCStrings& out) const;
    // Writes the current row's values while connected (the archive too),
    // then OnAfterSaveField with "*"; no Modified, no read-only test, no
    // notification. False, with no event, when the archive refuses them.
    [[nodiscard]] bool SetAllFieldValues(const quilbase::clsCStrings& values);

    // --- Rows ----------------------------------------------------------------------
    // move: the cursor goes to the new row; mark: the engine marks it.
    struct NewRowOptions {
        bool move = false;
        bool mark = false;
    };
    // -1 when refused (invariant 2, or not connected), and in a detail
    // whose connected master stands on no row.
    [[nodiscard]] int NewDataRow(NewRowOptions options);
    // Whether a row made now has a master row to belong to: true without a
    // master or while the master is not connected.
    bool MasterHasRow();
    // A row made for a person to fill in (Down on a grid's last row, "Nuovo"):
    // NewDataRow({.move = true}), remembered as blank with the values it was
    // made with, OnNewRecord's included. While it holds them and nothing is
    // written into a row of a detail under it, it is taken back as the
    // cursor leaves it (invariant 6). While the cursor stands on a blank row
    // still as made that row is answered and none is made; another blank
    // row still as made is taken back first.
    [[nodiscard]] int NewBlankRow();
    // NewDataRow({.move = true}) for a row a paste fills in: OnNewRecord can
    // tell it (MakingPastedRow) and leave it what the pasted text gives.
    [[nodiscard]] int NewPastedRow();
    bool MakingPastedRow() const { return FMakingPastedRow; }
    // Set while NewDataRow makes its row: its moves are no person's.
    bool MakingRow() const { return FMakingRow; }
    // Takes the blank row back when it still holds what it was made with:
    // deleted without OnBeforeDelete (nothing of a person's goes), the rows
    // read again, the cursor on the row it stood on, or on the row before
    // the blank one when it stood there. Whether a row went; the blank row
    // is forgotten either way.
    bool TakeBackBlankRow();
    // reload: the rows are read again after the copy; mark: the engine
    // marks the copy.
    struct DuplicateOptions {
        bool reload = false;
        bool mark = false;
    };
    // The copy's row, or -1 when refused (a copy the archive refuses leaves
    // no row).
    [[nodiscard]] int DuplicateRow(const int row, DuplicateOptions options);
    // Copies the values of one row onto another and reloads; the cursor
    // stays on the row it stood on, wherever the new values sort it. The
    // archive's answer: 0 when copied, -1 when refused (invariant 2 too).
    [[nodiscard]] int CopyRow(const int from, const int to);
    [[nodiscard]] bool DeleteRow(const int row);
    [[nodiscard]] bool DeleteRows(const quilbase::clsCInts& rows);
    bool GetDeleted(const int row);
    [[nodiscard]] bool MoveRow(int from, int to, const quilbase::clsString& orderField);

    // --- Hooks -----------------------------------------------------------------------
    // A data change is handled as a cursor change at the current row.
    void DataChanged(const clsNotifyMessage* message) override;
    // A detail reloads from its master, then OnCursorChanged fires.
    void CursorChanged(const clsNotifyMessage* message) override;

    // --- Master/detail and linked fields (Datasetmaster.cpp) -------------------------
    // Linking only; the data set itself is refused as its own master.
    void SetMasterSource(TZorvanDataSet* value);
    TZorvanDataSet* GetMasterSource() const { return FMasterSource; }
    // Assigns only: nothing reloads.
    void SetMasterExtraWhere(const AnsiString& value);
    AnsiString GetMasterExtraWhere() const { return FMasterExtraWhere; }
    // Fills the query again from the master (a new empty query when the data
    // set is not connected), then sends kind 4, connected or not. The
    // archive's answer; -1 without an archive or a master.
    int ReloadFromMasterSources();
    void ClearMasterSources();
    int AddMasterSource(const zorvan::clsMaster& link);
    // The detail's columns the links bind.
    int GetMasterDestFields(quilbase::clsCInts& out) const;
    // Only while connected: the archive's definitions then replace the text;
    // otherwise nothing changes, the text included.
    void SetLinkedFields(const AnsiString& text);
    // The definitions as the archive last reported them.
    AnsiString GetLinkedFields() const { return FLinkedFields; }
    int GetLinkedFields(quilbase::clsStrings& out) const;
    quilbase::clsString GetLinkedFieldValue(const quilbase::clsString& field,
                                            const quilbase::clsString& key) const;
    quilbase::clsString GetLinkedFieldKey(const quilbase::clsString& field,
                                          const quilbase::clsString& value) const;
    int ReloadLinkedField(const quilbase::clsString& field, int row);
    int GetLinkedFieldValues(const quilbase::clsString& field, quilbase::clsStrings& out) const;

    // --- Searching, array elements, widths, heights, definition (Datasetsearch.cpp) ---
    // The matching row; kNoRow for none, -1 without an archive or while it
    // is not connected. A moving search (dsFindFirst, dsFindNext) leaves the
    // cursor on whatever it answered, kNoRow included, with kinds 32 and 64.
    int FindRowByIntColumn(const int column, const int value, dsFindOptions options);
    int FindRowByStrColumn(const int column, const quilbase::clsString& text,
                           dsFindOptions options);
    int FindRowByIntName(const quilbase::clsString& name, const int value, dsFindOptions options);
    int FindRowByStrName(const quilbase::clsString& name, const quilbase::clsString& text,
                         dsFindOptions options);
    int FindRowByColumns(const quilbase::clsCInts& columns, const quilbase::clsCInts& values,
                         dsFindOptions options);
    // A moving option sets the cursor to the row; the row.
    int ReturnFromFind(int row, dsFindOptions options);
    // Sends 32, chooses the element, sends 128 with the current row; the
    // archive's answer (0 without an archive).
    int SetFieldArrayIndex(const int column, const int index);
    int GetFieldArrayIndex(const int column);
    int GetFieldArrayCount(const int column, const int row);
    // Widths are pixels per field, heights tenths of a millimetre per row;
    // the archive keeps both with the table.
    int GetColWidth(const int column) const;
    // 0 when refused (invariant 2); then the copy of the definition is read
    // again.
    int SetColWidth(const int column, const int width);
    int GetRowHeight(int row);
    void SetRowHeight(int row, int height);
    // The longest text of the column.
    int GetMaxColumnWidth(const int column);
    // The result's definition; the copy is read again.
    [[nodiscard]] bool SetTableInfo(const zorvan::clsTableInfo& info);
    bool GetSourceTableInfo(zorvan::clsTableInfo& out);
    // The column of the result that holds the source table's auto-increment
    // key; -1 when the table has none, the query does not show it or the
    // data set is not connected.
    int GetAutoIncColumn();
    // These three change the definition of the table behind the query and
    // reload the data set (kinds 1, 2, 4).
    [[nodiscard]] bool SetSourceTableInfo(const zorvan::clsTableInfo& info);
    [[nodiscard]] bool ExchangeFields(const int column1, const int column2);
    [[nodiscard]] bool MoveField(const int from, const int to);
    // A field computed from text (a formula or an initial value) added to
    // the result; no connection or read-only test (invariant 2). The new
    // column, 0 without an archive.
    [[nodiscard]] int AddLocalField(const quilbase::clsString& name, const char type,
                                    const quilbase::clsString& text, bool toExtra);

    // --- Text exchange (Datasettext.cpp) ---------------------------------------------
    // Merges tab-separated lines into the rows and reloads (kinds 1, 2, 4);
    // the flags are the engine's. False when refused (invariant 2), or when
    // a line would leave a required field empty or put a number beyond its
    // range (invariant 7): then nothing is merged and MergeRefusal says
    // which line and why.
    [[nodiscard]] bool MergeFromTxt(const quilbase::clsString& path,
                                    zorvan::TextMergeOptions options);
    [[nodiscard]] bool MergeFromList(const quilbase::clsCStrings& lines,
                                     zorvan::TextMergeOptions options);
    // The clipboard's text, cut at its line breaks (empty lines kept), to
    // MergeFromList without a header and without clearing. A header, when
    // given, is a line of its own before the text and sets the merge's
    // last flag as unpivot does. False without text on the clipboard; what
    // the merge raises goes on to the caller, as MergeFromList's does.
    [[nodiscard]] bool MergeFromClipboard(bool trim, bool unpivot,
                                          const quilbase::clsString& header);
    // Why the last merge was refused by a field rule ("riga 3: ..."); empty
    // when it was not.
    const AnsiString& MergeRefusal() const { return FMergeRefusal; }
    // How the rows are written: cells trimmed, mode 0 TAB or 1 ";", only
    // the rows of rows (listedOnly), a line of field names first.
    struct TextExportOptions {
        bool trim = false;
        int mode = 0;
        bool listedOnly = false;
        bool header = false;
    };
    // The rows as the table engine writes them, while connected.
    [[nodiscard]] bool SaveToTxt(const quilbase::clsString& path, TextExportOptions options,
                                 const quilbase::clsCInts& rows = quilbase::clsCInts()) const;
    bool SaveToList(quilbase::clsStrings& out, TextExportOptions options,
                    const quilbase::clsCInts& rows = quilbase::clsCInts()) const;

    // --- Typed input ---------------------------------------------------------------------
    // The range the application keeps a field's typed numbers in (by name,
    // letter case ignored), beyond what its type holds: a rate from 0 to
    // 100. The last range given for a name holds; nothing is checked here:
    // the one judgement of a field's text (Fieldtext.h) reads it.
    void SetInputRange(const quilbase::clsString& field, const zorvan::FieldRange& range);
    zorvan::FieldRange GetInputRange(const int column) const;
    // A check of the application's own on a person's text for a field (by
    // name, letter case ignored), asked once the field's type took the text:
    // empty when it takes it too, else what the field takes and why the text
    // is not that, in the program's words ("una formula ..."), which the
    // refusal says. The last check given for a name holds.
    using TInputCheck = std::function<quilbase::clsString(const quilbase::clsString& typed)>;
    void SetInputCheck(const quilbase::clsString& field, TInputCheck check);
    // The value of a field of the row being written, by name.
    using RowValue = std::function<quilbase::clsString(const quilbase::clsString& field)>;
    // The same check reading the row the text goes to as well (a name no
    // other row may have): the row's values, that of a row still to be made
    // empty.
    using TRowInputCheck =
        std::function<quilbase::clsString(const quilbase::clsString& typed, const RowValue& row)>;
    void SetInputCheck(const quilbase::clsString& field, TRowInputCheck check);
    // Where a text for a field comes from: a person's typing into a control,
    // or a piece of a line of rows (a paste, an import), which also reads the
    // engine's own text of a value, as a copy or an export writes it, as that
    // value (Fieldinput invariant 6).
    enum class TTextFrom { Typed, Line };
    // A person's text for the column: its type's check, its range, the
    // required value and the application's check; the part of the one
    // judgement (JudgeFieldText, Fieldtext.h) for a field of no entries.
    // The application's check reads row's values, the current row's when
    // none are given.
    zorvan::FieldInput CheckInput(const int column, const quilbase::clsString& typed,
                                  TTextFrom from = TTextFrom::Typed, const RowValue& row = {});

    // The lookup of a linked column as one write or one merge reads it: its
    // entries (the key, in its plain form for a number, and the text the
    // grid shows), read once per filled statement; no entries when it cannot
    // be read (it names a table the archive lacks).
    struct LinkChoice {
        std::string key;
        quilbase::clsString text;
    };
    struct LinkLookup {
        bool fixedList = false;
        std::optional<std::vector<LinkChoice>> choices;
    };
    struct LinkKeys {
        std::optional<quilbase::clsStrings> definitions;
        std::map<std::string, LinkLookup> read;
    };
    // The values a filtered lookup reads for a row: the row's own, and where
    // it holds none (empty or 0; or for kNoRow, a row still to be made) the
    // master's.
    RowValue ValuesAt(const int row);
    // The lookup of the column for a row whose values rowValue gives;
    // nullptr for a column that is no linked field.
    const LinkLookup* LinkedChoices(const int column, const RowValue& rowValue, LinkKeys& seen);
    // What a linked column says of a key written to it: empty when the key
    // names an entry of its lookup, when it is empty or, in a table lookup,
    // 0 (no row), or when the lookup cannot be read; else "Il campo "X" non
    // ha un valore di chiave "9"." A key kept as the row already holds it is
    // the caller's to let through.
    AnsiString LinkRefusal(const int column, const quilbase::clsString& value,
                           const RowValue& rowValue, LinkKeys& seen);
    // The rules of invariant 7 over a row as a write of several of its
    // fields leaves it, asked before the first of them is written: row is a
    // row of the data set, or kNoRow for one still to be made, which holds
    // only what is given; values holds a value by column (the stored form
    // CheckInput answers), none where the row keeps its own. Each value is
    // judged as a setter judges it (a required field, a range, a key of its
    // lookup; a key the row already holds passes), a filtered lookup reading
    // the values given, then the row's (a new row's: the master's). Empty
    // when the row keeps them all, else the first rule it breaks, in the
    // program's words. Every paste and text merge asks it of each line.
    AnsiString WrittenRowRefusal(const int row,
                                 const std::vector<std::optional<quilbase::clsString>>& values,
                                 LinkKeys& seen);
    // --- The rule of a field's text (Fieldtext.h) ---------------------------------
    // How a linked column's text names its entry: by the text a person reads
    // only (a pane's list, a grid's pick list, a grid's merge), by that text
    // or else by the key it stores (a piece under a column's title), or by
    // the key or else the text (a piece under the field's own name).
    enum class TLinkBy { Text, TextOrKey, KeyOrText };
    struct TFieldText {
        bool accepted = false;
        // What the field stores for the text: a linked field's key, else the
        // text as its type and range hold it (CheckInput's stored text).
        quilbase::clsString stored;
        // Why not, in one sentence naming the field by its label.
        AnsiString refusal;
    };
    // The one rule for a text written into a field is JudgeFieldText
    // (Fieldtext.h), which reads the parts above and below.
    // The links of MasterFields, each a master's field and the detail's
    // field it binds (the same name where the item names one).
    struct TMasterLink {
        quilbase::clsString master;
        quilbase::clsString detail;
    };
    std::vector<TMasterLink> MasterLinks() const;
    // The owner a column of the row names, where the column is one: a
    // column the master links bind (a unit's condominium, an item's tariff,
    // an instalment's bill, a value's reading) or, up the masters, a column
    // of the name a master's own link binds (a reading's values'
    // condominium). key is the master's at its current row; nothing for any
    // other column, or while the master stands on no row.
    struct TOwner {
        quilbase::clsString key;
        TZorvanDataSet* master = nullptr;
        quilbase::clsString masterField;
    };
    std::optional<TOwner> Owner(const int column);
    std::optional<quilbase::clsString> OwnerKey(const int column) {
        const std::optional<TOwner> owner = Owner(column);
        return owner ? std::optional<quilbase::clsString>(owner->key) : std::nullopt;
    }
    // A person's name for a row of an owner column's table, quoted: its
    // lookup's text, else the text of the owner's first column that is no
    // whole number (a condominium's name, a reading's date, a bill's
    // number); empty where no row has the key.
    AnsiString OwnerName(const int column, const quilbase::clsString& key, LinkKeys& seen);
    // A label the application gave the field (SetFieldLabel).
    bool HasFieldLabel(const int column) const;
    // A linked field (by name, letter case ignored) whose empty value names
    // no row and means something (an item of no use bills every use): an
    // empty cell written into it is that value, not a text that names none.
    void SetEmptyLinkAllowed(const quilbase::clsString& field);
    // A condition the entries of a linked field's lookup keep besides the
    // link's own, "#name#" standing for the written row's value of name
    // (its own, or its master's for a row still to be made): a bill's
    // reading is one of the bill's condominium.
    void SetLinkFilter(const quilbase::clsString& field, const quilbase::clsString& condition);
    bool HasLinkFilter(const quilbase::clsString& field) const;
    bool EmptyLinkAllowed(const int column) const;
    // --- Field rules ----------------------------------------------------------------------
    // A field every row holds a value in (by name, letter case ignored; a
    // text of blanks is none), whoever writes the row (invariant 7). missing
    // is what a person reads when it is left empty, the field's label said
    // after it: "La persona non ha un nome" gives "La persona non ha un
    // nome: scrivilo nel campo "Nome della persona"."; without it, "Il campo
    // "Data di riferimento" non pu\xF2 restare vuoto: scrivi una data." (a
    // date) or "...: scrivi un valore." The last rule given for a name holds.
    void SetFieldRequired(const quilbase::clsString& field,
                          const AnsiString& missing = AnsiString());
    bool IsFieldRequired(const int column) const;
    // The sentence a person reads when the column would be left empty;
    // empty for a column no rule requires.
    AnsiString RequiredRefusal(const int column) const;
    // The first required column the row leaves empty (row -3: the current
    // row); -1 when it holds them all.
    int MissingField(const int row);
    // A row to be confirmed: the current row, or one of the rows NewDataRow
    // made since, that lacks a required value; kNoRow when none does. The
    // rows made that hold every value, or are gone, are forgotten.
    int IncompleteRow();
    // The rows NewDataRow made since that still lack a required value, by
    // their object ids (GetRowIdObj) in the order made, the current one
    // among them; the rows made that hold every value, or are gone, are
    // forgotten.
    std::vector<unsigned int> IncompleteMadeRows();

    // The words a person reads for a field: the label its form shows it
    // with (by name, letter case ignored), which every message about the
    // field uses. The last label given for a name holds; a field with none
    // is named as the table names it.
    void SetFieldLabel(const quilbase::clsString& field, const AnsiString& label);
    AnsiString FieldLabel(const quilbase::clsString& field) const;
    AnsiString FieldLabel(const int column) const;

    bool GetModified() const { return FModified; }
    void SetModified(bool value) { FModified = value; }

    // --- Published fields and events ---------------------------------------------------
    TNotifyEvent OnCursorChanged;
    TNotifyEvent OnNewRecord;
    TNotifyEvent OnBeforeNewRecord;
    TBeforeDeleteEvent OnBeforeDelete;
    TAfterSaveFieldEvent OnAfterSaveField;
    // Stored for the forms that set it; nothing reads it.
    bool OldChangeRowNotify = false;
    // The links: items "master[,detail]" separated by ";" (a detail field
    // left out has the master's name).
    AnsiString MasterFields;
    // Definitions merged into the query at each reload of a data set
    // without a master; not part of LinkedFields.
    AnsiString LinkedFieldsExtra;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    // The handle of invariant 1.
    int Handle() const;
    // Reload of a data set without a master.
    bool RunQuery(const bool connect);
    // Runs sql as the data set's query; the handle and the load count.
    void OpenQuery(const quilbase::clsString& sql);
    // Invariant 2, for the row operations.
    bool CanChangeRows() const;
    // A refusable write (invariant 2) after which the rows are read again:
    // the write's answer, false when refused.
    bool WriteAndReload(const std::function<bool()>& write);
    // Reads at the row by a silent visit (invariant 3).
    template <class T, class Read> T ReadAt(const int row, const T& fallback, Read&& read);
    // WriteRefusal, leaving the query's cursor on the row when it is reached.
    AnsiString RefusalAt(const int row);
    // The common path of the twelve setters; refusal is what the field's
    // rules say of the value (invariant 7), empty when they take it.
    template <class Write, class FieldName>
    bool WriteAt(const int row, const bool notifyAtRow, const AnsiString& refusal, Write&& write,
                 FieldName&& name);
    // What the column's rules say of a value written to it: a text, a number
    // (its shown text) or a date (empty when it has none); empty when taken.
    AnsiString ValueRefusal(const int column, const quilbase::clsString& value) const;
    AnsiString NumberRefusal(const int column, const double value) const;
    // ValueRefusal or NumberRefusal, then LinkRefusalAt: every rule of a
    // setter's value at its row.
    AnsiString KeyedRefusal(const int column, const quilbase::clsString& value, const int row);
    AnsiString KeyedRefusal(const int column, const int value, const int row);
    // What invariant 7 says of the lines of a text merge, "riga N: ..."
    // (counted from 1), or of its names (ColumnsRefusal); empty when every
    // line keeps the rules.
    // source names where the lines come from ("file", "testo").
    // read, when given, receives the lines as the rule read them (each
    // piece of a field that is no text as it is stored: a linked field's
    // key, a number's plain form), for the engine to merge what was judged.
    AnsiString LinesRefusal(const quilbase::clsCStrings& lines, zorvan::TextMergeOptions options,
                            const char* source, quilbase::clsCStrings* read = nullptr);
    // Why a line may not write the row of the table whose key is id when the
    // data set does not hold it (another master's row: its filter hides
    // it); empty when no row of the table has that key.
    AnsiString KeyElsewhereRefusal(const int id);
    // What LinesRefusal says of a merge's names (at: the name's place for
    // each column, -1 for none): a name that is no field of the table, or
    // the table's key missing, refuses the whole text, which is then of
    // another table; the refusal lists the text's names and the table's.
    // Empty when every name is a field and the key is there.
    AnsiString ColumnsRefusal(const quilbase::clsStrings& names, const std::vector<int>& at,
                              const char* source);
    // LinkRefusal for a setter's value at a row: a key the row already holds
    // passes, so a row kept from an older archive can still be edited.
    AnsiString LinkRefusalAt(const int column, const quilbase::clsString& value, const int row);
    // The master's value of a field of the same name at its current row: what
    // a row made under it stands for where it holds none (a new reading's
    // condominium); empty when the master has no such field.
    quilbase::clsString MasterValue(const quilbase::clsString& field);
    template <class Delete> bool DeleteWith(quilbase::clsCInts& list, Delete&& remove);
    // First, Last, Next, Previous.
    int Step(int (TZorvanArchive::*move)(const int), const int refused);
    // The blank row's number while it still holds what it was made with,
    // else kNoRow, the blank row forgotten.
    int BlankRowAsMade();
    // Deletes the blank row when it is still as made, without reading the
    // rows again (the caller does); forgets it either way. Nothing while
    // NewDataRow makes its row. Whether it went.
    bool RemoveBlankRow();
    // RemoveBlankRow, then the rows read again: where the row that stood at
    // keep stands now (-1 when it is gone or keep named none); nothing when
    // no row went.
    std::optional<int> DropBlankRowKeeping(const int keep);
    // A row of this data set written: each master keeps the blank row its
    // cursor stands on (invariant 6).
    void KeepMastersBlankRows();
    // The five searches: the archive's search with the options' two flags.
    template <class Search> int Find(dsFindOptions options, Search&& search);

    AnsiString FSql;
    bool FModified = false;
    TZorvanDataSet* FMasterSource = nullptr;
    AnsiString FMasterExtraWhere;
    int FLastRow = -1;
    AnsiString FLinkedFields;
    TZorvanArchive* FZorvanArchive = nullptr;
    int FSqlId = -1;
    // The archive's load count when FSqlId was opened.
    std::uint64_t FSqlLoad = 0;
    // Invariant 5; the const readers keep it too.
    mutable quilbase::clsString FReadError;
    std::unique_ptr<zorvan::clsTableInfo> FTableInfo;
    // SetInputRange's ranges, by field name.
    struct InputRange {
        quilbase::clsString field;
        double lowest;
        double highest;
        bool whole;
    };
    std::vector<InputRange> FInputRanges;
    // SetInputCheck's checks, by field name.
    std::vector<std::pair<quilbase::clsString, TRowInputCheck>> FInputChecks;
    // SetFieldLabel's labels, by field name.
    std::vector<std::pair<quilbase::clsString, AnsiString>> FFieldLabels;
    // SetEmptyLinkAllowed's fields.
    std::vector<quilbase::clsString> FEmptyLinks;
    // SetLinkFilter's conditions, by field name.
    std::vector<std::pair<quilbase::clsString, quilbase::clsString>> FLinkFilters;
    // SetFieldRequired's fields, with what a person reads when one is empty.
    std::vector<std::pair<quilbase::clsString, AnsiString>> FRequired;
    // The object ids of the rows NewDataRow made, until IncompleteRow finds
    // them whole or gone.
    std::vector<unsigned int> FMadeRows;
    // Why the last typed write, and the last text merge, were refused by a
    // field rule.
    AnsiString FValueRefusal;
    AnsiString FMergeRefusal;
    // The blank row of NewBlankRow: its id and its values as made.
    struct BlankRow {
        unsigned int id = 0;
        quilbase::clsCStrings values;
    };
    std::optional<BlankRow> FBlank;
    // Set while NewDataRow makes its row: its moves and its new-record
    // event's writes neither take back nor keep a blank row.
    bool FMakingRow = false;
    // Set while NewPastedRow makes its row.
    bool FMakingPastedRow = false;
};
