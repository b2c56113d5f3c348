/*
 * Runs an SQL text through an archive and offers the rows as a cursor with typed reads and checked
 * writes. Reload opens the query; SetCurrentRow moves the cursor and tells the clients, while
 * ReadAt and WriteAt move it silently and RowRestore puts it back. Writes first pass the rules
 * kept by field name, and LinesRefusal puts whole lines of text through the same rules before a
 * merge. Row numbers can change with a reload, so lasting references are ids. A blank row still as
 * made is taken back when the cursor leaves it or a reload comes.
 */
#include "components/controls/Zorvandataset.h"
#include "components/controls/Fieldtext.h"

#include "QuilBase/Scopes.h"
#include "platform/vcl/core/Sysutils.h"
#include "table/Clsrowset.h"
#include "table/Clstableinfo.h"
#include "table/Fieldinput.h"
#include "utilities/core/Utilitiescomuni.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>

using quilbase::clsCInts;
using quilbase::clsCStrings;
using quilbase::clsCurrency;
using quilbase::clsDateTime;
using quilbase::clsString;
using quilbase::clsStrings;
using zorvan::clsTableInfo;

namespace {

// Puts the query's cursor back on a row when a block ends, also by an
// exception.
class RowRestore {
public:
    RowRestore(TZorvanDataSet& dataSet, int row) : dataSet_(dataSet), row_(row) {}
    // Held by code that reads or writes another row, so that the cursor is found again where it
    // was. A remembered row below 0 moves nothing, since SetTemporaryRow takes such rows as
    // staying put.
    ~RowRestore() {
        if (!active_) return;
        // An exception that leaves a destructor ends the program, so a failing move back is
        // dropped.
        quilbase::Quietly([&] { dataSet_.SetTemporaryRow(row_); });
    }
    RowRestore(const RowRestore&) = delete;
    RowRestore& operator=(const RowRestore&) = delete;
    void Cancel() { active_ = false; }

private:
    TZorvanDataSet& dataSet_;
    int row_;
    bool active_ = true;
};

} // namespace

TZorvanDataSet::TZorvanDataSet(TComponent* owner)
    : TZorvanControl(owner), FTableInfo(std::make_unique<clsTableInfo>()) {
    SetVisible(false);
}

TZorvanDataSet::~TZorvanDataSet() {
    BeginDestruction();
}

// --- Query and definition --------------------------------------------------------

int TZorvanDataSet::Handle() const {
    // An id counts only in the archive load it was opened in. Opened as id 2 in load 5, the query
    // answers 2 here until the archive's count becomes 6, and -1 from then on; calls that need an
    // open query pass this instead of FSqlId.
    return FSqlId >= 0 && FZorvanArchive && FZorvanArchive->GetLoadCount() == FSqlLoad ? FSqlId
                                                                                       : -1;
}

// The caller has checked the archive. Id and load count are stored together because Handle()
// compares both; if SqlQuery raises, the id stays at the -1 that SqlClose left.
void TZorvanDataSet::OpenQuery(const clsString& sql) {
    FSqlId = FZorvanArchive->SqlQuery(sql, clsString());
    FSqlLoad = FZorvanArchive->GetLoadCount();
}

void TZorvanDataSet::SetZorvanArchive(TZorvanArchive* value) {
    if (value == FZorvanArchive) return;
    // Closed while FZorvanArchive still names the old archive, the one that gave out the id.
    SqlClose();
    TZorvanArchive* old = FZorvanArchive;
    FZorvanArchive = value;
    LinkSource(this, GetNotify(), "FZorvanArchive", old ? old->GetNotify() : nullptr, value,
               value ? value->GetNotify() : nullptr);
}

void TZorvanDataSet::SetSql(const AnsiString& value) {
    if (value != FSql) FSql = value;
}

int TZorvanDataSet::GetSqlId() const {
    return Handle();
}

bool TZorvanDataSet::Reload(const bool connect) {
    if (!IsDestroying()) {
        // Read again, the rows leave the cursor where they begin
        // (invariant 6).
        RemoveBlankRow();
    }
    // With -1 here the next move to a row is announced even when the number is the old one, as
    // that number may name another row now.
    FLastRow = -1;
    FTableInfo->Clear();
    if (IsDestroying()) return false;
    bool answer = false;
    // connect counts only without a master. RunQuery(true) takes a connected data set down and up,
    // so its clients hear nmDisconnected, nmConnected and then the nmReloaded below; during the
    // Reload(false) that SetConnected itself makes, the data set is not connected yet and
    // nmReloaded is left out.
    if (!FMasterSource) {
        answer = RunQuery(connect);
    } else {
        // A detail follows its master without disconnecting.
        answer = quilbase::KeepingReason(false, FReadError,
                                         [&] { return ReloadFromMasterSources() >= 0; });
    }
    if (GetConnected()) Refresh(nmReloaded);
    return answer;
}

TZorvanDataSet::TRowPlace TZorvanDataSet::Place() {
    TRowPlace place;
    place.row = GetConnected() ? GetCurrentRow() : -1;
    place.id = place.row >= 0 ? GetRowIdObj() : 0;
    return place;
}

void TZorvanDataSet::Reread(const TRowPlace& place) {
    Reload(true);
    const int count = GetConnected() ? GetRowCount() : 0;
    if (count <= 0) return;
    // An id that is not found leaves the old number, held to the rows there are: row 9 with 7 rows
    // left becomes 6.
    int row = place.id > 0 ? FindRowByIdObj(static_cast<unsigned int>(place.id)) : -1;
    // Past the end (the last row deleted): the row that is last now.
    if (row < 0)
        row = place.row == zorvan::clsRowSet::kAfterLast ? count - 1
                                                         : std::clamp(place.row, 0, count - 1);
    SetCurrentRow(row);
}

bool TZorvanDataSet::RunQuery(const bool connect) {
    // The clients hear of the disconnection while the old query is still open; SqlClose comes
    // after. Inside a SetConnected(true) the flag is still false and this does nothing.
    SetConnected(false);
    if (!FZorvanArchive) return false;
    // A query that raises keeps its reason (invariant 5) and leaves the
    // data set disconnected.
    const bool ran = quilbase::KeepingReason(false, FReadError, [&] {
        SqlClose();
        OpenQuery(ToCls(FSql));
        if (FSqlId < 0) return false;
        FLinkedFields = ToAnsi(FZorvanArchive->SqlGetLinkedFields(Handle()));
        if (!LinkedFieldsExtra.IsEmpty())
            FZorvanArchive->SqlMergeLinkedFields(Handle(), ToCls(LinkedFieldsExtra));
        ReloadTableInfo();
        // Connecting runs Reload(false): the query is opened a second time.
        if (connect) SetConnected(true);
        return true;
    });
    // Needed although the run began disconnected: when a listener raises as it hears of the new
    // connection, FConnected is already true.
    if (!ran) SetConnected(false);
    return ran;
}

// Answers -1 when nothing was open, 0 for an id of an earlier load, which the archive is not asked
// about, and otherwise what the archive says. On return the id is forgotten, so a second call
// answers -1.
int TZorvanDataSet::SqlClose() {
    int answer = -1;
    if (FZorvanArchive && FSqlId >= 0) {
        // A handle of an earlier load names nothing of ours any more.
        answer = Handle() >= 0 ? FZorvanArchive->SqlClose(FSqlId) : 0;
    }
    FSqlId = -1;
    return answer;
}

int TZorvanDataSet::AddVariables(const clsString& prefix) {
    if (!FZorvanArchive || Handle() < 0) return 0;
    return quilbase::KeepingReason(
        0, FReadError, [&] { return FZorvanArchive->SqlAddVariables(Handle(), prefix); });
}

clsString TZorvanDataSet::GetQuery() {
    return FZorvanArchive && GetConnected() ? FZorvanArchive->SqlGetQuery(Handle()) : clsString();
}

clsString TZorvanDataSet::GetQueryWhere() {
    return FZorvanArchive && GetConnected() ? FZorvanArchive->SqlGetQueryWhere(Handle())
                                            : clsString();
}

bool TZorvanDataSet::ReloadTableInfo() {
    FTableInfo->Clear();
    return FZorvanArchive && FZorvanArchive->SqlGetTableInfo(Handle(), *FTableInfo);
}

int TZorvanDataSet::GetColCount() {
    return FTableInfo->GetFieldCount();
}

clsString TZorvanDataSet::GetFieldName(const int column) const {
    return FTableInfo->GetFieldName(column);
}

int TZorvanDataSet::GetFieldColumn(const clsString& name) {
    return FTableInfo->FindField(name);
}

char TZorvanDataSet::GetFieldTypeByColumn(const int column) const {
    const clsString& letters = FTableInfo->GetTypeLetters();
    // A column outside the table gives '\0'. Callers fold the letter with | 0x20, which turns 'T'
    // (0x54) into 't' (0x74) and the '\0' into a blank, and a blank equals none of the letters
    // they compare with.
    return column >= 0 && column < letters.Length() ? letters[column] : '\0';
}

int TZorvanDataSet::GetFieldNames(clsStrings& out) const {
    return out.Split(FTableInfo->GetFieldsText(), ',');
}

clsString TZorvanDataSet::GetFieldTypes() const {
    return FTableInfo->GetTypeLetters();
}

bool TZorvanDataSet::IsArray(const int column) {
    return FZorvanArchive && FTableInfo->IsArray(column);
}

bool TZorvanDataSet::GetTableInfo(clsTableInfo& out) {
    if (!GetConnected()) return false;
    out.Assign(*FTableInfo);
    return true;
}

// --- Cursor ---------------------------------------------------------------------------

int TZorvanDataSet::GetCurrentRow() {
    return FZorvanArchive ? FZorvanArchive->SqlGetCurrentRow(Handle()) : kNoRow;
}

void TZorvanDataSet::SetCurrentRow(const int asked) {
    int row = asked;
    // Leaving a blank row still as made takes it back; the row asked for is
    // found again among the rows read again (invariant 6).
    if (row >= 0 && FBlank && !FMakingRow) {
        const int blank = BlankRowAsMade();
        // The drop reads the rows again, and the row asked for is followed by its id: with the
        // blank at 2 and the order unchanged, a move to 5 goes to 4. If its id is not found, the
        // old number is held to the last row.
        if (blank >= 0 && blank != row)
            if (const std::optional<int> found = DropBlankRowKeeping(row))
                row = *found >= 0 ? *found : std::min(row, std::max(0, GetRowCount() - 1));
    }
    const int before = GetCurrentRow();
    // Nothing is sent only if the archive's cursor and the row last announced both equal the one
    // asked for. Comparing the cursor alone would swallow a move that the archive had already made
    // before this call, as can be the case in Step.
    if (before == FLastRow && row == before) return;
    FLastRow = row;
    clsComponentNotify* hub = GetNotify();
    const clsNotifyMessage willChange(this, nmCursorWillChange, 0, before);
    if (hub) hub->Broadcast(&willChange);
    if (FZorvanArchive) {
        FZorvanArchive->SqlSetCurrentRow(Handle(), row);
        SetTemporaryRow(row);
    }
    // Carries the row the archive stands on now, which may not be the one asked for, as after a
    // move past the end.
    const clsNotifyMessage changed(this, nmCursorChanged, Handle(), GetCurrentRow());
    if (hub) hub->Broadcast(&changed);
    // A notification: the move is made whatever its listener does.
    if (OnCursorChanged) quilbase::Quietly([&] { OnCursorChanged(this); });
}

// Moves the archive's cursor without telling a client. A row below 0 asks for the place the cursor
// is at and counts as done.
bool TZorvanDataSet::SetTemporaryRow(const int row) {
    if (!FZorvanArchive) return false;
    if (row < 0) return true;
    return quilbase::KeepingReason(
        false, FReadError, [&] { return FZorvanArchive->SqlSetCurrentRow(Handle(), row) != -1; });
}

// 0 means the query has no rows; -1 means they could not be counted, with the reason in FReadError
// when the archive raised it.
int TZorvanDataSet::GetRowCount() {
    if (!FZorvanArchive) return -1;
    return quilbase::KeepingReason(-1, FReadError,
                                   [&] { return FZorvanArchive->SqlGetRowCount(Handle()); });
}

// refused is the answer without a connection. With one, the answer is the cursor read again after
// SetCurrentRow, so it also holds when a blank row was taken back on the way and the numbers
// moved.
int TZorvanDataSet::Step(int (TZorvanArchive::*move)(const int), const int refused) {
    if (!FZorvanArchive || !GetConnected()) return refused;
    SetCurrentRow((FZorvanArchive->*move)(Handle()));
    return GetCurrentRow();
}

int TZorvanDataSet::First() {
    return Step(&TZorvanArchive::SqlFirst, -1);
}

int TZorvanDataSet::Last() {
    return Step(&TZorvanArchive::SqlLast, kNoRow);
}

int TZorvanDataSet::Next() {
    return Step(&TZorvanArchive::SqlNext, kNoRow);
}

int TZorvanDataSet::Previous() {
    return Step(&TZorvanArchive::SqlPrevious, -1);
}

bool TZorvanDataSet::Eof() const {
    // True without a connection, so a loop of First, Eof and Next over a closed data set ends
    // before its first pass.
    return !FZorvanArchive || !GetConnected() || FZorvanArchive->SqlEof(Handle());
}

bool TZorvanDataSet::Bof() const {
    return !FZorvanArchive || !GetConnected() || FZorvanArchive->SqlBof(Handle());
}

void TZorvanDataSet::PostChanges() {
    const int row = GetCurrentRow();
    // Passing through -1 sets FLastRow to -1, so the second call counts as a move and sends its
    // records for the same row. A blank row under the cursor stays: the first call's row is below
    // 0 and the second's is the blank itself.
    SetCurrentRow(-1);
    SetCurrentRow(row);
}

int TZorvanDataSet::GetRowIdObj() {
    if (!FZorvanArchive) return -1;
    return quilbase::KeepingReason(-1, FReadError, [&] {
        return static_cast<int>(FZorvanArchive->SqlGetRowIdObj(Handle(), -3));
    });
}

int TZorvanDataSet::FindRowByIdObj(const unsigned int id) const {
    if (!FZorvanArchive) return -1;
    return quilbase::KeepingReason(-1, FReadError,
                                   [&] { return FZorvanArchive->SqlFindRowByIdObj(Handle(), id); });
}

int TZorvanDataSet::SelectRowByIdObj(const unsigned int id) {
    const int row = FindRowByIdObj(id);
    if (row >= 0) SetCurrentRow(row);
    return row;
}

void TZorvanDataSet::Refresh(enmNotifyMessage kind) {
    if (clsComponentNotify* hub = GetNotify()) hub->Notify(kind);
}

// --- Typed access ------------------------------------------------------------------------

template <class T, class Read>
T TZorvanDataSet::ReadAt(const int row, const T& fallback, Read&& read) {
    // The row to come back to is read inside: an archive that raises there
    // already answers the fallback (invariant 5).
    return quilbase::KeepingReason(fallback, FReadError, [&]() -> T {
        // Declared before the move, so the cursor goes back on every way out, after the value has
        // been read. A row that cannot be reached gives the fallback, not the value of the row the
        // cursor was on.
        const RowRestore restore(*this, GetCurrentRow());
        if (SetTemporaryRow(row)) return read(*FZorvanArchive, Handle());
        return fallback;
    });
}

clsString TZorvanDataSet::GetTextFieldByColumn(const int column, const int row, const int index) {
    // The text reads name the row in the archive call and so need no RowRestore; there is no
    // KeepingReason here, so what the archive raises reaches the caller.
    if (column < 0 || !FZorvanArchive) return clsString();
    return FZorvanArchive->SqlGetTextFieldByColumnRow(Handle(), row, column, index);
}

clsString TZorvanDataSet::GetTextFieldByName(const clsString& name, const int row,
                                             const int index) {
    if (name.IsEmpty() || !FZorvanArchive) return clsString();
    return FZorvanArchive->SqlGetTextFieldByNameRow(Handle(), row, name, index);
}

clsString TZorvanDataSet::GetShownTextFieldByColumn(const int column, const int row,
                                                    const int index) {
    return zorvan::ShownFieldText(GetFieldTypeByColumn(column),
                                  GetTextFieldByColumn(column, row, index));
}

clsString TZorvanDataSet::GetShownTextFieldByName(const clsString& name, const int row,
                                                  const int index) {
    return zorvan::ShownFieldText(GetFieldTypeByColumn(GetFieldColumn(name)),
                                  GetTextFieldByName(name, row, index));
}

int TZorvanDataSet::GetIntFieldByColumn(const int column, const int row, const int index) {
    return ReadAt(row, 0, [&](TZorvanArchive& a, int h) {
        return a.SqlGetIntFieldByColumn(h, column, index);
    });
}

int TZorvanDataSet::GetIntFieldByName(const clsString& name, const int row, const int index) {
    return ReadAt(row, 0,
                  [&](TZorvanArchive& a, int h) { return a.SqlGetIntFieldByName(h, name, index); });
}

std::uint64_t TZorvanDataSet::GetU64FieldByColumn(const int column, const int row,
                                                  const int index) {
    return ReadAt(row, std::uint64_t{0}, [&](TZorvanArchive& a, int h) {
        return a.SqlGetU64FieldByColumn(h, column, index);
    });
}

std::uint64_t TZorvanDataSet::GetU64FieldByName(const clsString& name, const int row,
                                                const int index) {
    return ReadAt(row, std::uint64_t{0},
                  [&](TZorvanArchive& a, int h) { return a.SqlGetU64FieldByName(h, name, index); });
}

double TZorvanDataSet::GetDoubleFieldByColumn(const int column, const int row, const int index) {
    return ReadAt(row, 0.0, [&](TZorvanArchive& a, int h) {
        return a.SqlGetDoubleFieldByColumn(h, column, index);
    });
}

double TZorvanDataSet::GetDoubleFieldByName(const clsString& name, const int row, const int index) {
    return ReadAt(row, 0.0, [&](TZorvanArchive& a, int h) {
        return a.SqlGetDoubleFieldByName(h, name, index);
    });
}

clsDateTime TZorvanDataSet::GetDateFieldByColumn(const int column, const int row, const int index) {
    return ReadAt(row, clsDateTime(), [&](TZorvanArchive& a, int h) {
        return a.SqlGetDateFieldByColumn(h, column, index);
    });
}

clsDateTime TZorvanDataSet::GetDateFieldByName(const clsString& name, const int row,
                                               const int index) {
    return ReadAt(row, clsDateTime(), [&](TZorvanArchive& a, int h) {
        return a.SqlGetDateFieldByName(h, name, index);
    });
}

clsCurrency TZorvanDataSet::GetCurrFieldByColumn(const int column, const int row, const int index) {
    return ReadAt(row, clsCurrency(), [&](TZorvanArchive& a, int h) {
        return a.SqlGetCurrFieldByColumn(h, column, index);
    });
}

clsCurrency TZorvanDataSet::GetCurrFieldByName(const clsString& name, const int row,
                                               const int index) {
    return ReadAt(row, clsCurrency(), [&](TZorvanArchive& a, int h) {
        return a.SqlGetCurrFieldByName(h, name, index);
    });
}

// refusal is what the field rules said before the call; name is a callable so that the name is
// looked up only after a write, for a handler that is set. The row's own refusal is asked last and
// has a second job: it leaves the cursor on the row that write then changes.
template <class Write, class FieldName>
bool TZorvanDataSet::WriteAt(const int row, const bool notifyAtRow, const AnsiString& refusal,
                             Write&& write, FieldName&& name) {
    const int remembered = GetCurrentRow();
    RowRestore restore(*this, remembered);
    bool written = false;
    // Stored even when empty, so that WriteRefusal tells of this write and not of an earlier one.
    FValueRefusal = refusal;
    if (refusal.IsEmpty() && RefusalAt(row).IsEmpty()) {
        const bool wasModified = FModified;
        FModified = true;
        // The archive's answer says whether it took the value: 0 when written.
        written = write(*FZorvanArchive, Handle()) == 0;
        if (!written) {
            FModified = wasModified;
        } else {
            KeepMastersBlankRows();
            if (OnAfterSaveField) OnAfterSaveField(this, name());
        }
    }
    // Announced when row is the very number the cursor stood on. The guard is cancelled first, so
    // that a listener which moves the cursor on hearing the record is not moved back.
    if (notifyAtRow && row == remembered) {
        restore.Cancel();
        Refresh(nmDataChanged);
    }
    return written;
}

AnsiString TZorvanDataSet::WriteRefusal(const int row) {
    // To be asked right after a write that answered false: the stored field refusal comes first,
    // and without one the row's conditions are tried again.
    if (!FValueRefusal.IsEmpty()) return FValueRefusal;
    const RowRestore restore(*this, GetCurrentRow());
    return RefusalAt(row);
}

// The conditions that bar a write whatever the row. The accented letters are Latin-1 escapes, and
// a hex escape goes on through any following hex digit, so the character after one must not be 0
// to 9 or a to f.
AnsiString TZorvanDataSet::RowRefusal() const {
    // The archive's answer -2 to a move does not show a disconnected
    // archive, so its connection is asked directly.
    if (!FZorvanArchive || !FZorvanArchive->GetConnected()) return "l'archivio non \xE8 aperto";
    if (GetReadOnly()) return "i dati sono di sola lettura";
    if (Handle() < 0) return "i dati non sono pi\xF9 collegati all'archivio";
    return AnsiString();
}

// An empty answer leaves the cursor on the row, which WriteAt relies on; the callers hold a
// RowRestore to take it back.
AnsiString TZorvanDataSet::RefusalAt(const int row) {
    if (AnsiString why = RowRefusal(); !why.IsEmpty()) return why;
    // Row -3 and the other negative rows stay where the cursor is. A row
    // past the end leaves the cursor after the last one.
    if (!SetTemporaryRow(row) || GetCurrentRow() < 0)
        return "non c'\xE8 una scheda in cui scriverlo";
    return AnsiString();
}

// The writers come in pairs. By name they pass true, and a write that gives the cursor's own row
// number is announced; by column they pass false and send no record, so a caller that fills
// several fields can call Refresh once.
bool TZorvanDataSet::SetTextFieldByName(const clsString& name, const clsString& value,
                                        const int row, const int index) {
    return WriteAt(
        row, true, KeyedRefusal(FTableInfo->FindField(name), value, row),
        [&](TZorvanArchive& a, int h) { return a.SqlSetTextFieldByName(h, name, value, index); },
        [&] { return name; });
}

bool TZorvanDataSet::SetTextFieldByColumn(const int column, const clsString& value, const int row,
                                          const int index) {
    return WriteAt(
        row, false, KeyedRefusal(column, value, row),
        [&](TZorvanArchive& a, int h) {
            return a.SqlSetTextFieldByColumn(h, column, value, index);
        },
        [&] { return FZorvanArchive->SqlGetFieldName(Handle(), column); });
}

bool TZorvanDataSet::SetIntFieldByName(const clsString& name, const int value, const int row,
                                       const int index) {
    return WriteAt(
        row, true, KeyedRefusal(FTableInfo->FindField(name), value, row),
        [&](TZorvanArchive& a, int h) { return a.SqlSetIntFieldByName(h, name, value, index); },
        [&] { return name; });
}

bool TZorvanDataSet::SetIntFieldByColumn(const int column, const int value, const int row,
                                         const int index) {
    return WriteAt(
        row, false, KeyedRefusal(column, value, row),
        [&](TZorvanArchive& a, int h) { return a.SqlSetIntFieldByColumn(h, column, value, index); },
        [&] { return FZorvanArchive->SqlGetFieldName(Handle(), column); });
}

// The range is judged on a double, exact for whole numbers up to 2^53 (9007199254740992); beyond
// that a neighbouring value may be judged, while the archive still receives all 64 bits.
bool TZorvanDataSet::SetU64FieldByName(const clsString& name, const std::uint64_t value,
                                       const int row, const int index) {
    return WriteAt(
        row, true, NumberRefusal(FTableInfo->FindField(name), static_cast<double>(value)),
        [&](TZorvanArchive& a, int h) { return a.SqlSetU64FieldByName(h, name, value, index); },
        [&] { return name; });
}

bool TZorvanDataSet::SetU64FieldByColumn(const int column, const std::uint64_t value, const int row,
                                         const int index) {
    return WriteAt(
        row, false, NumberRefusal(column, static_cast<double>(value)),
        [&](TZorvanArchive& a, int h) { return a.SqlSetU64FieldByColumn(h, column, value, index); },
        [&] { return FZorvanArchive->SqlGetFieldName(Handle(), column); });
}

bool TZorvanDataSet::SetDoubleFieldByName(const clsString& name, const double value, const int row,
                                          const int index) {
    return WriteAt(
        row, true, NumberRefusal(FTableInfo->FindField(name), value),
        [&](TZorvanArchive& a, int h) { return a.SqlSetDoubleFieldByName(h, name, value, index); },
        [&] { return name; });
}

bool TZorvanDataSet::SetDoubleFieldByColumn(const int column, const double value, const int row,
                                            const int index) {
    return WriteAt(
        row, false, NumberRefusal(column, value),
        [&](TZorvanArchive& a, int h) {
            return a.SqlSetDoubleFieldByColumn(h, column, value, index);
        },
        [&] { return FZorvanArchive->SqlGetFieldName(Handle(), column); });
}

bool TZorvanDataSet::SetCurrFieldByName(const clsString& name, const clsCurrency& value,
                                        const int row, const int index) {
    return WriteAt(
        row, true,
        NumberRefusal(FTableInfo->FindField(name), static_cast<double>(value.AsDouble())),
        [&](TZorvanArchive& a, int h) { return a.SqlSetCurrFieldByName(h, name, value, index); },
        [&] { return name; });
}

bool TZorvanDataSet::SetCurrFieldByColumn(const int column, const clsCurrency& value, const int row,
                                          const int index) {
    return WriteAt(
        row, false, NumberRefusal(column, static_cast<double>(value.AsDouble())),
        [&](TZorvanArchive& a, int h) {
            return a.SqlSetCurrFieldByColumn(h, column, value, index);
        },
        [&] { return FZorvanArchive->SqlGetFieldName(Handle(), column); });
}

// An invalid date is judged as an empty text, so a required date field refuses it while another
// field passes it on to the archive.
bool TZorvanDataSet::SetDateFieldByName(const clsString& name, const clsDateTime& value,
                                        const int row, const int index) {
    return WriteAt(
        row, true,
        ValueRefusal(FTableInfo->FindField(name), value.IsValid() ? value.DateText() : clsString()),
        [&](TZorvanArchive& a, int h) { return a.SqlSetDateFieldByName(h, name, value, index); },
        [&] { return name; });
}

bool TZorvanDataSet::SetDateFieldByColumn(const int column, const clsDateTime& value, const int row,
                                          const int index) {
    return WriteAt(
        row, false, ValueRefusal(column, value.IsValid() ? value.DateText() : clsString()),
        [&](TZorvanArchive& a, int h) {
            return a.SqlSetDateFieldByColumn(h, column, value, index);
        },
        [&] { return FZorvanArchive->SqlGetFieldName(Handle(), column); });
}

bool TZorvanDataSet::GetAllFieldValues(clsCStrings& out) const {
    if (!FZorvanArchive || !GetConnected()) return false;
    FZorvanArchive->SqlGetAllFieldValues(Handle(), out);
    return true;
}

bool TZorvanDataSet::SetAllFieldValues(const clsCStrings& values) {
    if (!FZorvanArchive || !GetConnected() || !FZorvanArchive->GetConnected() || Handle() < 0)
        return false;
    // All values are judged before the first is written, so a refusal leaves the row untouched.
    // Position c of the list is column c.
    for (int c = 0; c < values.Count(); ++c)
        if (!KeyedRefusal(c, values.ValueAt(c), kCurrentRow).IsEmpty()) return false;
    // Without a current row the archive takes nothing.
    if (FZorvanArchive->SqlSetAllFieldValues(Handle(), values) != 0) return false;
    KeepMastersBlankRows();
    if (OnAfterSaveField) OnAfterSaveField(this, "*");
    return true;
}

// --- Typed input --------------------------------------------------------------------------

void TZorvanDataSet::SetInputRange(const clsString& field, const zorvan::FieldRange& range) {
    for (InputRange& kept : FInputRanges)
        if (SameText(ToAnsi(kept.field), ToAnsi(field))) {
            kept.lowest = range.lowest;
            kept.highest = range.highest;
            kept.whole = range.whole;
            return;
        }
    FInputRanges.push_back({field, range.lowest, range.highest, range.whole});
}

zorvan::FieldRange TZorvanDataSet::GetInputRange(const int column) const {
    const AnsiString field = ToAnsi(GetFieldName(column));
    if (field.IsEmpty()) return {};
    for (const InputRange& kept : FInputRanges)
        if (SameText(ToAnsi(kept.field), field)) return {kept.lowest, kept.highest, kept.whole};
    return {};
}

namespace {

// What a list of (field name, value) holds for the field (letter case
// ignored); null when nothing.
template <class List>
auto ByName(List& list, const AnsiString& field) -> decltype(&list.front().second) {
    // The answer points into the list and holds until PutByName adds to it, which may move the
    // entries. The front() in the return type is not evaluated, so an empty list can be passed
    // too.
    if (field.IsEmpty()) return nullptr;
    for (auto& [name, kept] : list)
        if (SameText(ToAnsi(name), field)) return &kept;
    return nullptr;
}

// Puts value for the field: the last one given for a name holds.
template <class V>
void PutByName(std::vector<std::pair<clsString, V>>& list, const clsString& field, V value) {
    if (V* kept = ByName(list, ToAnsi(field)))
        *kept = std::move(value);
    else
        list.emplace_back(field, std::move(value));
}

} // namespace

void TZorvanDataSet::SetInputCheck(const clsString& field, TInputCheck check) {
    TRowInputCheck onRow;
    // An empty check stays an empty function: wrapped in a lambda it would count as set, and
    // ownCheck in LinesRefusal, which tests for that, would judge the field.
    if (check) onRow = [check = std::move(check)](const clsString& typed, const RowValue&) {
        return check(typed);
    };
    SetInputCheck(field, std::move(onRow));
}

void TZorvanDataSet::SetInputCheck(const clsString& field, TRowInputCheck check) {
    PutByName(FInputChecks, field, std::move(check));
}

void TZorvanDataSet::SetLinkFilter(const clsString& field, const clsString& condition) {
    PutByName(FLinkFilters, field, condition);
}

bool TZorvanDataSet::HasLinkFilter(const clsString& field) const {
    return ByName(FLinkFilters, ToAnsi(field)) != nullptr;
}

void TZorvanDataSet::SetEmptyLinkAllowed(const clsString& field) {
    for (const clsString& name : FEmptyLinks)
        if (SameText(ToAnsi(name), ToAnsi(field))) return;
    FEmptyLinks.push_back(field);
}

bool TZorvanDataSet::EmptyLinkAllowed(const int column) const {
    const AnsiString field = ToAnsi(GetFieldName(column));
    return !field.IsEmpty() &&
           std::any_of(FEmptyLinks.begin(), FEmptyLinks.end(),
                       [&](const clsString& name) { return SameText(ToAnsi(name), field); });
}

void TZorvanDataSet::SetFieldLabel(const clsString& field, const AnsiString& label) {
    PutByName(FFieldLabels, field, label);
}

AnsiString TZorvanDataSet::FieldLabel(const clsString& field) const {
    for (const auto& [name, label] : FFieldLabels)
        if (SameText(ToAnsi(name), ToAnsi(field)) && !label.IsEmpty()) return label;
    return ToAnsi(field);
}

bool TZorvanDataSet::HasFieldLabel(const int column) const {
    const AnsiString field = ToAnsi(GetFieldName(column));
    for (const auto& [name, label] : FFieldLabels)
        if (SameText(ToAnsi(name), field) && !label.IsEmpty()) return true;
    return false;
}

AnsiString TZorvanDataSet::FieldLabel(const int column) const {
    return FieldLabel(GetFieldName(column));
}

// --- Field rules ----------------------------------------------------------------------------

void TZorvanDataSet::SetFieldRequired(const clsString& field, const AnsiString& missing) {
    PutByName(FRequired, field, missing);
}

bool TZorvanDataSet::IsFieldRequired(const int column) const {
    return !FRequired.empty() && ByName(FRequired, ToAnsi(GetFieldName(column)));
}

AnsiString TZorvanDataSet::RequiredRefusal(const int column) const {
    const AnsiString* missing = ByName(FRequired, ToAnsi(GetFieldName(column)));
    if (!missing) return AnsiString();
    const AnsiString label = FieldLabel(column);
    // The text given to SetFieldRequired opens the message: "Manca la data" for a field labelled
    // Data gives: Manca la data: scrivilo nel campo "Data". Without one a general sentence is
    // built, asking for a date or for a value by the field's type.
    if (!missing->IsEmpty()) return *missing + ": scrivilo nel campo \"" + label + "\".";
    const bool data = (GetFieldTypeByColumn(column) | 0x20) == 'd';
    return "Il campo \"" + label + "\" non pu\xF2 restare vuoto: scrivi " +
           (data ? "una data." : "un valore.");
}

AnsiString TZorvanDataSet::ValueRefusal(const int column, const clsString& value) const {
    // A column of -1 is a field the table does not have; no rule applies and the archive's own
    // answer decides.
    if (column < 0) return AnsiString();
    // A text of blanks counts as empty here, so spaces do not fill a required field.
    if (IsFieldRequired(column) && clsString(value).Trim().IsEmpty())
        return RequiredRefusal(column);
    // A number written as text keeps its range as a number written as one.
    if (FInputRanges.empty() || value.IsEmpty()) return AnsiString();
    const zorvan::FieldRange range = GetInputRange(column);
    // Without a bound or the whole-number flag there is nothing to judge, and a plain text must
    // not be read as a number.
    if (std::isinf(range.lowest) && std::isinf(range.highest) && !range.whole) return AnsiString();
    return NumberRefusal(column, value.ToDouble(0, false));
}

AnsiString TZorvanDataSet::KeyedRefusal(const int column, const clsString& value, const int row) {
    AnsiString why = ValueRefusal(column, value);
    return why.IsEmpty() ? LinkRefusalAt(column, value, row) : why;
}

// A number goes by its range and not by the required rule: a 0 fills a required field. The link is
// then judged on the number's decimal text, 12 as "12".
AnsiString TZorvanDataSet::KeyedRefusal(const int column, const int value, const int row) {
    AnsiString why = NumberRefusal(column, value);
    return why.IsEmpty() ? LinkRefusalAt(column, quilbase::Decimal(value), row) : why;
}

AnsiString TZorvanDataSet::NumberRefusal(const int column, const double value) const {
    if (column < 0 || FInputRanges.empty()) return AnsiString();
    const zorvan::FieldRange range = GetInputRange(column);
    // Both bounds belong to the range: with 1 to 10, 10 passes and 11 does not. For a whole-number
    // field 2.5 differs from its truncated 2 and is refused even inside the bounds.
    const bool whole = !range.whole || value == std::trunc(value);
    if (whole && !(value < range.lowest) && !(value > range.highest)) return AnsiString();
    // Said as a person's text for the field would be: the number as the
    // forms show it, and what the field takes.
    const char letter = GetFieldTypeByColumn(column);
    const clsString shown = zorvan::ShownFieldText(letter, clsString().SetDouble(value));
    return ToAnsi(zorvan::InputRefusal(ToCls(FieldLabel(column)), shown,
                                       zorvan::CheckFieldInput(letter, shown, range)));
}

// Answers the first empty required column in table order, with -1 both for a complete row and when
// there are no rules or no connection to judge by.
int TZorvanDataSet::MissingField(const int row) {
    if (FRequired.empty() || !GetConnected()) return -1;
    for (int c = 0; c < GetColCount(); ++c)
        if (IsFieldRequired(c) && GetTextFieldByColumn(c, row, kPlainField).Trim().IsEmpty())
            return c;
    return -1;
}

int TZorvanDataSet::IncompleteRow() {
    if (FRequired.empty() || !GetConnected()) {
        FMadeRows.clear();
        return kNoRow;
    }
    // The current row comes first, whoever made it; after it the rows made here, oldest first.
    const int current = GetCurrentRow();
    if (current >= 0 && MissingField(current) >= 0) return current;
    for (auto made = FMadeRows.begin(); made != FMadeRows.end();) {
        const int row = FindRowByIdObj(*made);
        if (row >= 0 && MissingField(row) >= 0) return row;
        // Complete now, or gone from the rows: it is dropped from the list. erase answers the
        // following element, so the loop has no step of its own.
        made = FMadeRows.erase(made);
    }
    return kNoRow;
}

std::vector<unsigned int> TZorvanDataSet::IncompleteMadeRows() {
    std::vector<unsigned int> rows;
    if (FRequired.empty() || !GetConnected()) {
        FMadeRows.clear();
        return rows;
    }
    // The same walk as in IncompleteRow, but it goes through to the end and keeps the incomplete
    // ones in the list. It answers ids, since row numbers may change before the caller uses them.
    for (auto made = FMadeRows.begin(); made != FMadeRows.end();) {
        const int row = FindRowByIdObj(*made);
        if (row >= 0 && MissingField(row) >= 0) {
            rows.push_back(*made);
            ++made;
        } else {
            made = FMadeRows.erase(made);
        }
    }
    return rows;
}

namespace {

// The pieces of a line again, TAB between them, the empty ones kept.
clsString Joined(const clsStrings& pieces) {
    clsString line;
    for (int k = 0; k < pieces.Count(); ++k) {
        if (k > 0) line += '\t';
        line += pieces.ValueAt(k);
    }
    return line;
}

} // namespace

// Judges the lines without merging them and answers the first refusal, or an empty text when they
// pass. read, when given, receives the lines as judged, up to the refused one, so that a merge can
// write just what was checked.
AnsiString TZorvanDataSet::LinesRefusal(const clsCStrings& lines, zorvan::TextMergeOptions options,
                                        const char* source, clsCStrings* read) {
    const bool withHeader = options.withHeader;
    const bool clearFirst = options.clearFirst;
    const bool unpivot = options.unpivot;
    // A header that leaves out a column of the rows' owner gives every line
    // the owner the page shows, as a row a person adds here holds it.
    if (withHeader && !unpivot && lines.Count() > 0) {
        clsStrings names;
        names.Split(lines.ValueAt(0), '\t');
        clsString ownerNames;
        clsString ownerKeys;
        for (int c = 0; c < GetColCount(); ++c) {
            const std::optional<clsString> owner = OwnerKey(c);
            bool named = false;
            for (int k = 0; owner && !named && k < names.Count(); ++k) {
                clsString name = names.ValueAt(k);
                named = SameText(ToAnsi(name.Unquote(true, 0)), ToAnsi(GetFieldName(c)));
            }
            if (!owner || named) continue;
            // For columns Id, Cliente and Nome under owner 12, a header of "Id" and "Nome" gains
            // "Cliente" and a filled line gains a last piece of 12. An empty line stays empty, as
            // it is skipped below.
            ownerNames += "\t\"" + GetFieldName(c) + "\"";
            ownerKeys += "\t" + *owner;
        }
        if (!ownerNames.IsEmpty()) {
            clsCStrings whole;
            whole.AddValue(lines.ValueAt(0) + ownerNames, 1);
            for (int l = 1; l < lines.Count(); ++l) {
                const clsString line = lines.ValueAt(l);
                whole.AddValue(line.IsEmpty() ? line : line + ownerKeys, 1);
            }
            // The widened header names the owner columns, so the second call does not come here
            // again. The line count is the same, which keeps the line numbers in refusals right.
            return LinesRefusal(whole, options, source, read);
        }
    }
    if (read) read->Clear({.deleteItems = true});
    // Where each column's piece stands in a line, as the engine reads it:
    // by the header's names, or the columns in their order.
    const int columns = GetColCount();
    // at[c] is the place of column c's piece in a line, -1 when the header does not name the
    // column.
    std::vector<int> at(static_cast<std::size_t>(std::max(columns, 0)), -1);
    std::vector<int> inOrder(at.size());
    for (int c = 0; c < columns; ++c)
        inOrder[static_cast<std::size_t>(c)] = c;
    int next = 0;
    if (withHeader) {
        if (lines.Count() == 0) return AnsiString();
        clsStrings names;
        names.Split(lines.ValueAt(next), '\t');
        if (read) read->AddValue(lines.ValueAt(next), 1);
        ++next;
        // Walked backwards so that the first of two equal names wins: for A, B, A the place of A
        // is set to 2 and then to 0.
        for (int k = names.Count() - 1; k >= 0; --k) {
            clsString name = names.ValueAt(k);
            const int c = FTableInfo->FindField(name.Unquote(true, 0));
            if (c >= 0 && c < columns) at[static_cast<std::size_t>(c)] = k;
        }
        // An unpivoted merge names its columns by the wide line below.
        if (!unpivot)
            if (const AnsiString why = ColumnsRefusal(names, at, source); !why.IsEmpty())
                return why;
    } else {
        at = inOrder;
    }
    const int key = GetAutoIncColumn();
    LinkKeys seen;
    // What the rule says of the row a line writes, its pieces placed by
    // where; kept tells each piece as the rule read it (a linked field's
    // key, a number's stored text), so the engine writes what was judged.
    const auto refusal = [&](const clsString& line, const std::vector<int>& where,
                             clsStrings* kept) -> AnsiString {
        clsStrings pieces;
        pieces.Split(line, '\t');
        // No piece and an empty piece differ: a column that is not named or a line that ends early
        // gives nullopt, and WrittenRowRefusal leaves such a field of an existing row alone, while
        // an empty piece is judged as a value.
        const auto piece = [&](int c) -> std::optional<clsString> {
            const int k = c >= 0 ? where[static_cast<std::size_t>(c)] : -1;
            if (k < 0 || k >= pieces.Count()) return std::nullopt;
            clsString p = pieces.ValueAt(k);
            return p.Unquote(true, 0);
        };
        // A line whose key names a row changes that row; any other makes one.
        int row = kNoRow;
        // The key counts only in a plain merge: after a clear there is no old row to change, and
        // unpivoted lines make new ones. A key below 1 makes a new row as well.
        if (const std::optional<clsString> id =
                key >= 0 && !clearFirst && !unpivot ? piece(key) : std::nullopt)
            if (const int wanted = id->ToInt(); wanted >= 1) {
                row = FindRowByIntColumn(key, wanted, dsLocateFirst);
                // Not shown here, but perhaps in the table: a key taken elsewhere is refused, a
                // free one makes a new row.
                if (row < 0)
                    if (AnsiString why = KeyElsewhereRefusal(wanted); !why.IsEmpty()) return why;
            }
        const RowValue held = ValuesAt(row);
        std::vector<std::optional<clsString>> values;
        // A text with a check of its own (a bank coordinate) is judged too.
        const auto ownCheck = [&](int c) {
            const AnsiString name = ToAnsi(GetFieldName(c));
            return std::any_of(FInputChecks.begin(), FInputChecks.end(), [&](const auto& f) {
                return f.second && SameText(ToAnsi(f.first), name);
            });
        };
        for (int c = 0; c < columns; ++c) {
            std::optional<clsString> value = piece(c);
            const bool text = (GetFieldTypeByColumn(c) | 0x20) == 't';
            // A key only finds its row; any other text is the engine's to read.
            if (value && c != key && (!text || ownCheck(c))) {
                const TFieldText judged =
                    JudgeFieldText(*this, c, *value,
                                   {.from = TTextFrom::Line,
                                    .by = TLinkBy::KeyOrText,
                                    .rowValue = held,
                                    .seen = &seen});
                // A value the row already holds stays as it is: a row of an
                // older archive goes back unchanged.
                const bool unchanged = row >= 0 &&
                                       GetTextFieldByColumn(c, row, kPlainField).Trim() ==
                                           clsString(*value).Trim();
                if (!judged.accepted && !unchanged) return judged.refusal;
                // A text goes to the engine as written, in its own form.
                if (!text) {
                    // A piece that names a linked entry by its text is replaced by the key, say
                    // Nord by 3, both for the row rule below and in the line handed to the merge.
                    // A value let through only because it is unchanged goes on as written.
                    if (judged.accepted) value = judged.stored;
                    const int k = where[static_cast<std::size_t>(c)];
                    if (kept && k >= 0 && k < kept->Count()) kept->SetValueAt(k, *value);
                }
            }
            values.push_back(std::move(value));
        }
        return WrittenRowRefusal(row, values, seen);
    };
    // An unpivoted merge makes a new row of each value of a wide line, under
    // a line of wide names; its lines go to the engine as they are.
    clsStrings wideNames;
    if (unpivot && next < lines.Count()) {
        wideNames.Split(lines.ValueAt(next), '\t');
        if (read) read->AddValue(lines.ValueAt(next), 1);
        ++next;
    }
    for (; next < lines.Count(); ++next) {
        const clsString line = lines.ValueAt(next);
        AnsiString why;
        clsStrings kept;
        if (line.IsEmpty()) {
            // Skipped by the engine as by the rule.
        } else if (unpivot) {
            clsStrings narrow;
            zorvan::clsRowSet::UnpivotedLines(wideNames, line, narrow);
            // Narrow lines are read in the table's own column order, whatever the header said, so
            // they go by inOrder. The loop ends with the first refusal.
            for (int k = 0; k < narrow.Count() && why.IsEmpty(); ++k)
                why = refusal(narrow.ValueAt(k), inOrder, nullptr);
        } else {
            kept.Split(line, '\t');
            why = refusal(line, at, &kept);
        }
        // Lines are counted from 1 with the header among them: index 2 is told as riga 3.
        if (!why.IsEmpty()) return "riga " + CountText(next + 1) + ": " + why;
        if (read) read->AddValue(line.IsEmpty() || unpivot ? line : Joined(kept), 1);
    }
    return AnsiString();
}

// Judges one row from the values given for its columns. A field not given is kept on an existing
// row and so is not judged; on a new row it would stay empty, so a required one is refused: with
// Nome required, a line without it may change row 5 but not make a row.
AnsiString TZorvanDataSet::WrittenRowRefusal(const int row,
                                             const std::vector<std::optional<clsString>>& values,
                                             LinkKeys& seen) {
    if (!FTableInfo || !GetConnected()) return AnsiString();
    const bool existing = row >= 0;
    const auto given = [&](int c) -> const clsString* {
        const std::size_t at = static_cast<std::size_t>(c);
        return c >= 0 && at < values.size() && values[at] ? &*values[at] : nullptr;
    };
    // A filtered lookup reads the values given, then the row's, then the
    // master's a new row is made under.
    const RowValue held = ValuesAt(existing ? row : kNoRow);
    const RowValue rowValue = [&](const clsString& field) {
        if (const clsString* p = given(FTableInfo->FindField(field))) return *p;
        return held(field);
    };
    for (int c = 0; c < GetColCount(); ++c) {
        const clsString* p = given(c);
        // A value a row already holds, a key among them, is kept as it is: a
        // row of an older archive goes back unchanged.
        if (p && existing &&
            GetTextFieldByColumn(c, row, kPlainField).Trim() == clsString(*p).Trim())
            continue;
        // A new row holds only what is given.
        AnsiString why = p ? ValueRefusal(c, *p)
                           : (!existing && IsFieldRequired(c) ? RequiredRefusal(c) : AnsiString());
        // Asked through rowValue, so a link whose choices depend on another field sees the value
        // given for that field, not the one it replaces.
        if (why.IsEmpty() && p) why = LinkRefusal(c, *p, rowValue, seen);
        if (!why.IsEmpty()) return why;
    }
    return AnsiString();
}

// Tells why a key that this query does not show cannot be merged here, or an empty text when the
// table has no such row. It asks the source table itself, past the query's own conditions.
AnsiString TZorvanDataSet::KeyElsewhereRefusal(const int id) {
    const int key = GetAutoIncColumn();
    zorvan::clsTableInfo info;
    if (key < 0 || !FZorvanArchive || !FZorvanArchive->SqlGetSourceTableInfo(Handle(), info))
        return AnsiString();
    const clsString keyName = GetFieldName(key);
    const clsString from =
        " from " + info.GetName() + " where " + keyName + "=" + quilbase::Decimal(id);
    if (FZorvanArchive->QueryInt("select " + keyName + from, 0) != id) return AnsiString();
    const AnsiString whose = "la scheda di chiave " + CountText(id);
    // The master row it belongs to, by the first field that links the two.
    clsString field = ToCls(MasterFields);
    // Pairs are split by ; and the two names of a pair by a comma, with this table's field second:
    // IdCliente,Cliente;Anno,Anno is cut to IdCliente,Cliente and then to Cliente. A name without
    // a comma is taken as it is.
    if (const int end = field.Find(';'); end >= 0) field.Truncate(end);
    if (const int comma = field.Find(','); comma >= 0) field.DropLeft(comma + 1);
    field.Trim(' ');
    const int column = field.IsEmpty() ? -1 : FTableInfo->FindField(field);
    if (column < 0) return whose + " c'\xE8 gi\xE0, ma questa pagina non la mostra.";
    const clsString master = FZorvanArchive->QueryStr("select " + field + from, "");
    AnsiString name = ToAnsi(master);
    LinkKeys seen;
    if (const LinkLookup* lookup = LinkedChoices(column, ValuesAt(kNoRow), seen);
        lookup && lookup->choices)
        for (const LinkChoice& choice : *lookup->choices)
            if (choice.key == master.ToStd()) name = ToAnsi(choice.text);
    return whose + " appartiene a \"" + name + "\" (" + FieldLabel(column) +
           "), non a quello scelto: scegli \"" + name + "\" per cambiarla.";
}

AnsiString TZorvanDataSet::ColumnsRefusal(const clsStrings& names, const std::vector<int>& at,
                                          const char* source) {
    // Names as a person reads them: "a", "a e b", "a, b e c".
    const auto elenco = [](const std::vector<AnsiString>& items) {
        AnsiString text;
        for (std::size_t i = 0; i < items.size(); ++i)
            text += (i == 0 ? "" : i + 1 == items.size() ? " e " : ", ") + items[i];
        return text;
    };
    std::vector<AnsiString> estranee, delFile, dellaTabella;
    for (int k = 0; k < names.Count(); ++k) {
        clsString name = names.ValueAt(k);
        name.Unquote(true, 0);
        if (name.Trim().IsEmpty()) continue;
        delFile.push_back(ToAnsi(name));
        if (FTableInfo->FindField(name) < 0) estranee.push_back("\"" + ToAnsi(name) + "\"");
    }
    for (int c = 0; c < GetColCount(); ++c)
        dellaTabella.push_back(ToAnsi(GetFieldName(c)));
    const int key = GetAutoIncColumn();
    // Only the key column is demanded; other columns may be left out without a word.
    const bool senzaChiave = key >= 0 && at[static_cast<std::size_t>(key)] < 0;
    if (estranee.empty() && !senzaChiave) return AnsiString();
    const AnsiString chiave = senzaChiave ? "\"" + ToAnsi(GetFieldName(key)) + "\"" : AnsiString();
    AnsiString why = "perch\xE9 ";
    if (!estranee.empty())
        why += (estranee.size() == 1 ? "la colonna " : "le colonne ") + elenco(estranee) + " del " +
               source + (estranee.size() == 1 ? " non \xE8" : " non sono") + " di questa tabella" +
               (senzaChiave ? " e manca la sua colonna " + chiave : AnsiString());
    else
        why += "manca la colonna " + chiave + " di questa tabella";
    const auto colonne = [&](const std::vector<AnsiString>& items) {
        AnsiString text;
        for (std::size_t i = 0; i < items.size(); ++i)
            text += (i == 0 ? "" : ", ") + items[i];
        return text;
    };
    return why + ". Il " + source + " ha le colonne " + colonne(delFile) +
           "; questa tabella ha le colonne " + colonne(dellaTabella) + ".";
}

// --- Rows -----------------------------------------------------------------------------------

bool TZorvanDataSet::CanChangeRows() const {
    return FZorvanArchive && GetConnected() && !GetReadOnly() && FZorvanArchive->GetConnected() &&
           Handle() >= 0;
}

bool TZorvanDataSet::WriteAndReload(const std::function<bool()>& write) {
    if (!CanChangeRows()) return false;
    const bool answer = write();
    // Also after a refused write, so that the rows shown are those the archive holds.
    Reload(true);
    return answer;
}

int TZorvanDataSet::NewDataRow(NewRowOptions options) {
    if (!CanChangeRows() || !MasterHasRow()) return -1;
    // A handler's exception abandons the row and reaches the caller.
    if (OnBeforeNewRecord) OnBeforeNewRecord(this);
    // Making the row and filling it in is not a person's writing, nor
    // leaving a blank row: the rows a caller counts on keep their numbers.
    const quilbase::clsFlagScope making(FMakingRow);
    // Sent before the row exists, so clients hear of the change while the old row is still
    // current.
    Refresh(nmCursorWillChange);
    const int row = FZorvanArchive->SqlNewDataRow(Handle(), options.mark);
    // Without a row, OnNewRecord would fill in whatever row is current.
    if (row < 0) return -1;
    // Made empty: posted when a command confirms it (invariant 7).
    if (!FRequired.empty()) FMadeRows.push_back(FZorvanArchive->SqlGetRowIdObj(Handle(), row));
    if (options.move) {
        // Through kNoRow, so the cursor records go out even when the archive
        // already stands on the new row.
        SetCurrentRow(kNoRow);
        SetCurrentRow(row);
    }
    Refresh(nmRowAdded);
    // Comes last, when clients know of the row, and fills in a row that is already current if move
    // was asked. The handler may reload, and then the number answered below can be out of date.
    if (OnNewRecord) OnNewRecord(this);
    return row;
}

bool TZorvanDataSet::MasterHasRow() {
    // A row made under no master row would belong to none: no page shows it.
    return !FMasterSource || !FMasterSource->GetConnected() || FMasterSource->GetCurrentRow() >= 0;
}

int TZorvanDataSet::NewPastedRow() {
    const quilbase::clsFlagScope pasting(FMakingPastedRow);
    return NewDataRow({.move = true});
}

int TZorvanDataSet::NewBlankRow() {
    if (FBlank) {
        const int current = GetCurrentRow();
        // Asked for twice, the same untouched row is answered instead of a second one. An
        // untouched row that the cursor has left is taken back first.
        if (current >= 0 && BlankRowAsMade() == current) return current;
        TakeBackBlankRow();
    }
    const int row = NewDataRow({.move = true});
    if (row < 0) return row;
    // The new-record event may have read the rows again: the cursor tells
    // which is the new one.
    BlankRow blank;
    blank.id = static_cast<unsigned int>(GetRowIdObj());
    // BlankRowAsMade compares with these values later, so they are read after the new-record event
    // has filled in its defaults. Without an id the row is not remembered and counts as an
    // ordinary one.
    if (blank.id != 0 && GetAllFieldValues(blank.values)) FBlank = std::move(blank);
    return row;
}

bool TZorvanDataSet::TakeBackBlankRow() {
    const int blank = BlankRowAsMade();
    if (blank < 0) return false;
    const int current = GetCurrentRow();
    // Where the cursor comes back to: its row, or the one before the blank.
    const std::optional<int> found =
        DropBlankRowKeeping(current >= 0 && current != blank ? current : blank - 1);
    // nullopt says the row could not be removed; a number below 0 says it is gone but the row to
    // come back to was not found, as when the blank was row 0 and the one before it is -1.
    if (!found) return false;
    if (*found >= 0)
        SetCurrentRow(*found);
    else if (GetRowCount() > 0)
        SetCurrentRow(0);
    return true;
}

// keep's id is read before the delete, since numbers move afterwards. Callers have found the blank
// row through BlankRowAsMade, which answers a row only with an archive, so the archive is not
// tested here.
std::optional<int> TZorvanDataSet::DropBlankRowKeeping(const int keep) {
    const unsigned int id = keep >= 0 ? FZorvanArchive->SqlGetRowIdObj(Handle(), keep) : 0;
    if (!RemoveBlankRow()) return std::nullopt;
    Reload(true);
    return id != 0 ? FindRowByIdObj(id) : -1;
}

// Compares the row's values now with those kept by NewBlankRow. When one differs or the row is not
// found, the blank is forgotten: it is then a row like the others, which no move or reload takes
// back.
int TZorvanDataSet::BlankRowAsMade() {
    if (!FBlank) return kNoRow;
    const int row = FindRowByIdObj(FBlank->id);
    clsCStrings now;
    bool same = row >= 0 && FZorvanArchive && GetConnected();
    if (same) {
        const RowRestore restore(*this, GetCurrentRow());
        same =
            SetTemporaryRow(row) && GetAllFieldValues(now) && now.Count() == FBlank->values.Count();
        for (int i = 0; same && i < now.Count(); ++i)
            same = now.ValueAt(i).Compare(FBlank->values.ValueAt(i)) == 0;
    }
    if (!same) {
        FBlank.reset();
        return kNoRow;
    }
    return row;
}

bool TZorvanDataSet::RemoveBlankRow() {
    // The row being made keeps the numbers of the rows its caller counts on.
    if (!FBlank || FMakingRow) return false;
    // An archive that raises leaves the row, and keeps why (invariant 5).
    return quilbase::KeepingReason(false, FReadError, [&] {
        const int blank = BlankRowAsMade();
        // Forgotten before the delete: the reload that follows comes through here again and must
        // find nothing, and a delete that fails is not tried twice.
        FBlank.reset();
        return blank >= 0 && CanChangeRows() && FZorvanArchive->SqlDeleteRow(Handle(), blank);
    });
}

void TZorvanDataSet::KeepMastersBlankRows() {
    if (FMakingRow) return;
    // A master row with something written under it is in use even if its own fields are untouched;
    // deleting it would leave the written row without an owner. The whole chain is walked, and the
    // blank mark goes where a master's cursor stands on its blank row.
    for (TZorvanDataSet* master = FMasterSource; master; master = master->FMasterSource)
        if (master->FBlank &&
            static_cast<unsigned int>(master->GetRowIdObj()) == master->FBlank->id)
            master->FBlank.reset();
}

int TZorvanDataSet::DuplicateRow(const int row, DuplicateOptions options) {
    if (!CanChangeRows()) return -1;
    const int from = row == kCurrentRow ? GetCurrentRow() : row;
    if (from < 0) return -1;
    // The archive makes the row directly: OnBeforeNewRecord, OnNewRecord and the list of made rows
    // have no part in a copy.
    int copy = FZorvanArchive->SqlNewDataRow(Handle(), options.mark);
    if (copy < 0) return -1;
    if (FZorvanArchive->SqlCopyRow(Handle(), from, copy) < 0) {
        // A row that holds nothing of the one it was to copy goes again.
        quilbase::AfterFailure(FZorvanArchive->SqlDeleteRow(Handle(), copy));
        return -1;
    }
    if (options.reload) {
        // Read before the reload; afterwards copy may number another row, so the new row is found
        // by its id.
        const unsigned int id = FZorvanArchive->SqlGetRowIdObj(Handle(), copy);
        Reload(true);
        Refresh(nmRowAdded);
        copy = FZorvanArchive->SqlFindRowByIdObj(Handle(), id);
    }
    SetCurrentRow(copy);
    return copy;
}

int TZorvanDataSet::CopyRow(const int from, const int to) {
    if (!CanChangeRows()) return -1;
    const int remembered = GetCurrentRow();
    const unsigned int id = FZorvanArchive->SqlGetRowIdObj(Handle(), remembered);
    const int answer = FZorvanArchive->SqlCopyRow(Handle(), from, to);
    Reload(true);
    // The copied values may sort the row elsewhere: the cursor follows the
    // row it stood on, not its old number, which may now name another.
    const int found = remembered >= 0 ? FZorvanArchive->SqlFindRowByIdObj(Handle(), id) : -1;
    SetCurrentRow(found >= 0 ? found : remembered);
    return answer;
}

// Shared by both deletes: the handler can cancel or, for DeleteRows, change the list. The cursor
// is read after the handler, so a move made there counts.
template <class Delete> bool TZorvanDataSet::DeleteWith(clsCInts& list, Delete&& remove) {
    if (!CanChangeRows()) return false;
    bool cancel = false;
    if (OnBeforeDelete) OnBeforeDelete(this, list, cancel);
    if (cancel) return false;
    const int remembered = GetCurrentRow();
    const bool answer = remove();
    Reload(true);
    // The same number: now the next row, or past the end.
    SetCurrentRow(remembered);
    return answer;
}

bool TZorvanDataSet::DeleteRow(const int row) {
    clsCInts list;
    list.AddValue(row, 1);
    return DeleteWith(list, [&] { return FZorvanArchive->SqlDeleteRow(Handle(), row); });
}

bool TZorvanDataSet::DeleteRows(const clsCInts& rows) {
    clsCInts list(rows);
    // The rows as the handler left them.
    return DeleteWith(list, [&] { return FZorvanArchive->SqlDeleteRows(Handle(), list); });
}

bool TZorvanDataSet::GetDeleted(const int row) {
    return FZorvanArchive && GetConnected() && FZorvanArchive->SqlGetDeleted(Handle(), row);
}

bool TZorvanDataSet::MoveRow(int from, int to, const clsString& orderField) {
    return WriteAndReload(
        [&] { return FZorvanArchive->SqlMoveRow(Handle(), from, to, orderField); });
}

// --- Hooks and links ---------------------------------------------------------------------------

void TZorvanDataSet::DataChanged(const clsNotifyMessage* /*message*/) {
    // A change in the source's data is treated as a move of its cursor, since it may change the
    // values the detail is read by. The record names this data set as sender for an override that
    // reads it.
    const clsNotifyMessage record(this, nmCursorChanged, Handle(), GetCurrentRow());
    CursorChanged(&record);
}

void TZorvanDataSet::CursorChanged(const clsNotifyMessage* /*message*/) {
    // The detail rows are read again before the handler runs, so it finds those of the new master
    // row. There is no Quietly here because NotifyMe, which calls this hook, already holds one.
    if (FMasterSource) ReloadFromMasterSources();
    if (OnCursorChanged) OnCursorChanged(this);
}

void TZorvanDataSet::Notification(TComponent* component, TOperation operation) {
    TZorvanControl::Notification(component, operation);
    if (operation != opRemove || !component) return;
    if (component == FZorvanArchive) {
        // Its engine, and every handle in it, went with it.
        FZorvanArchive = nullptr;
        FSqlId = -1;
    }
    // CursorChanged and KeepMastersBlankRows follow this pointer, so it must not outlive the
    // master.
    if (component == FMasterSource) FMasterSource = nullptr;
}
