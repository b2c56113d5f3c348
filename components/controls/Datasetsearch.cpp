// Datasetsearch: the searches of TZorvanDataSet, the shown element of its
// array fields, the column widths and row heights its grids show, and the
// changes of the table definition under its query (declared in
// Zorvandataset.h).
//
// A search asks the archive with two flags drawn from the options:
//
//   option          starts             archive's cursor   data set's cursor
//   dsFindFirst     at the first row   to the answer      to the answer
//   dsFindNext      after the current  to the answer      to the answer
//   dsLocateFirst   at the first row   stays              stays
//   dsLocateNext    after the current  stays              stays
//
// The archive has already moved when the data set sets its cursor, so the
// kind 32 record of a moving search carries the new row, as does its 64.
// A value outside the table searches from the first row and moves nothing.
#include "components/controls/Zorvandataset.h"
#include "table/Clstableinfo.h"

using quilbase::clsCInts;
using quilbase::clsString;
using zorvan::clsTableInfo;

namespace {

bool StartsAfterCurrent(TZorvanDataSet::dsFindOptions options) {
    return options == TZorvanDataSet::dsFindNext || options == TZorvanDataSet::dsLocateNext;
}

bool MovesCursor(TZorvanDataSet::dsFindOptions options) {
    return options == TZorvanDataSet::dsFindFirst || options == TZorvanDataSet::dsFindNext;
}

} // namespace

// --- Searching ------------------------------------------------------------------------

template <class Search> int TZorvanDataSet::Find(dsFindOptions options, Search&& search) {
    if (!FZorvanArchive) return -1;
    const int row =
        search(*FZorvanArchive, Handle(), StartsAfterCurrent(options), MovesCursor(options));
    return ReturnFromFind(row, options);
}

int TZorvanDataSet::FindRowByIntColumn(const int column, const int value, dsFindOptions options) {
    return Find(options, [&](TZorvanArchive& a, int h, bool fromNext, bool move) {
        return a.SqlFindRowByIntColumn(h, column, value, fromNext, move);
    });
}

int TZorvanDataSet::FindRowByStrColumn(const int column, const clsString& text,
                                       dsFindOptions options) {
    return Find(options, [&](TZorvanArchive& a, int h, bool fromNext, bool move) {
        return a.SqlFindRowByStrColumn(h, column, text, fromNext, move);
    });
}

int TZorvanDataSet::FindRowByIntName(const clsString& name, const int value,
                                     dsFindOptions options) {
    return Find(options, [&](TZorvanArchive& a, int h, bool fromNext, bool move) {
        return a.SqlFindRowByIntName(h, name, value, fromNext, move);
    });
}

int TZorvanDataSet::FindRowByStrName(const clsString& name, const clsString& text,
                                     dsFindOptions options) {
    return Find(options, [&](TZorvanArchive& a, int h, bool fromNext, bool move) {
        return a.SqlFindRowByStrName(h, name, text, fromNext, move);
    });
}

int TZorvanDataSet::FindRowByColumns(const clsCInts& columns, const clsCInts& values,
                                     dsFindOptions options) {
    return Find(options, [&](TZorvanArchive& a, int h, bool fromNext, bool move) {
        return a.SqlFindRowByColumns(h, columns, values, fromNext, move);
    });
}

int TZorvanDataSet::ReturnFromFind(int row, dsFindOptions options) {
    // Whatever came back, -2 and -1 included: the archive's cursor is there
    // already and the clients must hear it.
    if (MovesCursor(options)) SetCurrentRow(row);
    return row;
}

// --- Array elements -------------------------------------------------------------------

int TZorvanDataSet::SetFieldArrayIndex(const int column, const int index) {
    if (!FZorvanArchive) return 0;
    Refresh(nmCursorWillChange);
    const int answer = FZorvanArchive->SqlSetFieldArrayIndex(Handle(), column, index);
    if (clsComponentNotify* hub = GetNotify()) {
        const clsNotifyMessage changed(this, nmArrayIndexChanged, 0, GetCurrentRow());
        hub->Broadcast(&changed);
    }
    return answer;
}

int TZorvanDataSet::GetFieldArrayIndex(const int column) {
    return FZorvanArchive ? FZorvanArchive->SqlGetFieldArrayIndex(Handle(), column) : 0;
}

int TZorvanDataSet::GetFieldArrayCount(const int column, const int row) {
    return FZorvanArchive ? FZorvanArchive->SqlGetFieldArrayCount(Handle(), column, row) : 0;
}

// --- Widths and heights -----------------------------------------------------------------

int TZorvanDataSet::GetColWidth(const int column) const {
    return FZorvanArchive ? FZorvanArchive->SqlGetColWidth(Handle(), column) : 0;
}

int TZorvanDataSet::SetColWidth(const int column, const int width) {
    if (!CanChangeRows()) return 0;
    const int answer = FZorvanArchive->SqlSetColWidth(Handle(), column, width);
    ReloadTableInfo();
    return answer;
}

int TZorvanDataSet::GetRowHeight(int row) {
    return FZorvanArchive && GetConnected() ? FZorvanArchive->SqlGetRowHeight(Handle(), row) : 0;
}

void TZorvanDataSet::SetRowHeight(int row, int height) {
    // The archive takes the height first.
    if (CanChangeRows()) FZorvanArchive->SqlSetRowHeight(Handle(), height, row);
}

int TZorvanDataSet::GetMaxColumnWidth(const int column) {
    return FZorvanArchive ? FZorvanArchive->SqlGetMaxColumnWidth(Handle(), column) : 0;
}

// --- Changes of the definition ------------------------------------------------------------

bool TZorvanDataSet::SetTableInfo(const clsTableInfo& info) {
    if (!CanChangeRows()) return false;
    const bool set = FZorvanArchive->SqlSetTableInfo(Handle(), info);
    const bool reread = ReloadTableInfo();
    return set && reread;
}

bool TZorvanDataSet::GetSourceTableInfo(clsTableInfo& out) {
    return FZorvanArchive && GetConnected() && FZorvanArchive->SqlGetSourceTableInfo(Handle(), out);
}

int TZorvanDataSet::GetAutoIncColumn() {
    clsTableInfo source;
    if (!GetSourceTableInfo(source)) return -1;
    const int key = source.GetAutoIncColumn();
    if (key < 0 || key >= source.GetFieldCount()) return -1;
    return GetFieldColumn(source.GetFieldName(key));
}

bool TZorvanDataSet::SetSourceTableInfo(const clsTableInfo& info) {
    return WriteAndReload([&] { return FZorvanArchive->SqlSetSourceTableInfo(Handle(), info); });
}

bool TZorvanDataSet::ExchangeFields(const int column1, const int column2) {
    return WriteAndReload(
        [&] { return FZorvanArchive->SqlExchangeFields(Handle(), column1, column2); });
}

bool TZorvanDataSet::MoveField(const int from, const int to) {
    return WriteAndReload([&] { return FZorvanArchive->SqlMoveField(Handle(), from, to); });
}

int TZorvanDataSet::AddLocalField(const clsString& name, const char type, const clsString& text,
                                  bool toExtra) {
    if (!FZorvanArchive) return 0;
    const int column = FZorvanArchive->SqlAddField(Handle(), name, type, text, toExtra);
    ReloadTableInfo();
    return column;
}
