/*
 * Keeps rows in numbered slots with a cursor over them, and reads, writes, adds, copies, merges
 * and deletes them. Typed access resolves the row argument against the cursor, then hands the cell
 * work to the row found. A new row is made in the root table; a query result then stores a
 * reference to it, so the definition's auto-increment counter, linked-field text and default order
 * are also taken from the root. Code that changes the slots must move the slot stamp, and the
 * lists of tables reached and owed must be kept in step with the rows, because they hold plain
 * pointers.
 */
#include "table/Clsrowset.h"

#include "QuilBase/Baseutils.h"
#include "expr/Clsoperando.h"
#include "expr/Clsparser.h"
#include "table/Rowsetindex.h"
#include "table/Tablehost.h"

#include <algorithm>
#include <atomic>
#include <unordered_map>
#include <vector>

namespace zorvan {

using quilbase::clsCInts;
using quilbase::clsCStrings;
using quilbase::clsCurrency;
using quilbase::clsDateTime;
using quilbase::clsString;
using quilbase::Decimal;

namespace {

// This name is no column of the definition: GetFieldTypeByName and GetFieldValues test for it
// before they look a field up, and answer from the row's id.
constexpr const char* kRowIdName = "DummyROWID";
// Query row sets are made and freed on whichever thread runs a session.
std::atomic<int> liveQueryRowSets{0};

// Adds the table to the list unless it is there already.
void NoteOnce(std::vector<clsRowSet*>& tables, clsRowSet* table) {
    if (std::find(tables.begin(), tables.end(), table) == tables.end()) tables.push_back(table);
}

} // namespace

clsRowSet::clsRowSet(clsTableHost* archive, int kind) : archive_(archive), kind_(kind) {
    storeKey_ = 0;
    // Without an archive there is no id counter, so the id is -1. SetTableId replaces the id drawn
    // here for a table read from a file.
    id_ = archive ? archive->NewObjectId() : -1;
}

clsRowSet::~clsRowSet() {
    Clear();
    // Clear leaves the master links alone, so the destructor has to free them itself.
    masters_.Clear({.deleteItems = true});
}

void clsRowSet::Clear() {
    rows_.Clear({.deleteItems = true});
    // Both lists describe the references just freed. Left filled, they would go on naming tables
    // this row set no longer touches, and those tables may be freed before it.
    reached_.clear();
    owing_.clear();
    // The stamp moves on and is not reset to 0, so lookup maps built for the old rows cannot pass
    // for maps of the new ones.
    NoteRowsChanged();
    source_ = nullptr;
    columnMap_.Clear({.deleteItems = true});
    orderList_.Clear({.deleteItems = true});
    arrayIndexes_.Clear({.deleteItems = true});
    definition_.Clear();
    linkedFields_.Clear(true);
    cursor_ = kBeforeFirst;
}

bool clsRowSet::IsInFolder(int folder) const {
    // The table's own folder is compared first, so an exact match is answered even without an
    // archive; only the search through the folders above needs one.
    if (GetFolder() == folder) return true;
    return archive_ && archive_->IsInFolder(folder, GetFolder());
}

// Follows the sources until a row set has none or names itself as its source. The answer is never
// null. In a cycle of two row sets the walk stops after 64 steps, back on the one it started from.
clsRowSet* clsRowSet::GetRootTable() {
    clsRowSet* at = this;
    // A source chain is short; the bound guards a cycle built by mistake.
    for (int hops = 0; at->source_ && at->source_ != at && hops < 64; ++hops)
        at = at->source_;
    return at;
}

const clsRowSet* clsRowSet::GetRootTable() const {
    // The walk only reads the source pointers, so casting const away changes nothing here, and the
    // result is const again for the caller.
    return const_cast<clsRowSet*>(this)->GetRootTable();
}

// --- Definition ---------------------------------------------------------------

char clsRowSet::GetFieldType(int col) const {
    const clsString& letters = definition_.GetTypeLetters();
    // The letters are a separate text and may be fewer than the fields, so the column is checked
    // against both counts before it indexes them.
    if (col < 0 || col >= GetColCount() || col >= letters.Length()) return 'T';
    return letters[col];
}

char clsRowSet::GetFieldTypeByName(const clsString& name) const {
    if (name.Compare(kRowIdName, false) == 0) return 'L';
    // An unknown name comes out of FindField as a negative column and so gets 'T', the same answer
    // as a column out of range.
    return GetFieldType(FindField(name));
}

// An empty map means the columns are the source's own, one to one. With the map {2, 0}, column 0
// gives 2, column 1 gives 0 and column 2 gives -1.
int clsRowSet::MapColumn(int col) const {
    if (columnMap_.Count() == 0) return col;
    if (col < 0 || col >= columnMap_.Count()) return -1;
    return columnMap_.ValueAt(col);
}

bool clsRowSet::GetTableInfo(clsTableInfo& out) const {
    out.Assign(definition_);
    return true;
}

// Takes over the settings of def but keeps three things of this table: its extra fields text, its
// damaged flag and its row count. They are read before Set and given back with it or after it.
bool clsRowSet::SetTableInfo(const clsTableInfo& def) {
    // A field the file cannot carry is refused here, before the table changes.
    if (!def.HasStorableFields()) return false;
    std::vector<int> widths;
    for (int i = 0; i < def.GetFieldCount(); ++i)
        widths.push_back(def.GetWidth(i));
    const clsString extra = definition_.GetExtraFieldsText();
    const bool damaged = definition_.IsDamaged();
    const int rowCount = definition_.GetRowCount();
    const clsString fields = def.GetFieldsText();
    const clsString linked = def.GetLinkedFieldsText();
    const clsString formulas = def.GetFormulasText();
    definition_.Set(this, {.name = def.GetName().c_str(),
                           .fields = fields.c_str(),
                           .letters = def.GetTypeLetters().c_str(),
                           .keyFields = def.GetKeyFields().c_str(),
                           .defaultOrder = def.GetDefaultOrder().c_str(),
                           .filter = def.GetFilter(),
                           .filterOn = def.GetFilterOn(),
                           .widths = widths.empty() ? nullptr : widths.data(),
                           .folder = def.GetFolder(),
                           .autoIncColumn = def.GetAutoIncColumn(),
                           .autoIncCounter = def.GetAutoIncCounter(),
                           .removeDeleted = def.GetRemoveDeleted(),
                           .odbcDatabase = def.GetOdbcDatabase(),
                           .odbcStatement = def.GetOdbcStatement(),
                           .extraFields = extra.c_str(),
                           .linkedFields = linked.c_str(),
                           .extraText = def.GetExtraText().c_str(),
                           .formulas = formulas.c_str()});
    definition_.SetDamaged(damaged);
    definition_.SetRowCount(rowCount);
    return true;
}

clsString clsRowSet::GetLinkedFieldsText() const {
    // The text belongs to the root table, so every result over one table sees the same linked
    // fields, and setting it through a result changes the table for the others too.
    return GetRootTable()->definition_.GetLinkedFieldsText();
}

int clsRowSet::SetLinkedFieldsText(const clsString& text) {
    return GetRootTable()->definition_.SetLinkedFieldsText(text);
}

void clsRowSet::SetOrderBy(const clsString& text) {
    GetRootTable()->definition_.SetDefaultOrder(text);
}

// Each level maps the column through its own map before it asks its source, so the number is right
// for the row set that finally answers. There the row in slot 0 holds the width; when that slot is
// empty the definition's width is used.
int clsRowSet::GetColWidth(int col) const {
    const int mapped = MapColumn(col);
    if (mapped < 0) return clsTableInfo::kDefaultWidth;
    if (source_) return source_->GetColWidth(mapped);
    if (const clsRow* first = rows_.Get(0)) return first->GetColWidth(mapped);
    return definition_.GetWidth(mapped);
}

// Takes the same path as GetColWidth, but the width is stored only in the row at slot 0. Without
// such a row nothing is kept and the answer is 0.
int clsRowSet::SetColWidth(int col, int width) {
    const int mapped = MapColumn(col);
    if (mapped < 0) return 0;
    if (source_) return source_->SetColWidth(mapped, width);
    if (clsRow* first = rows_.Get(0)) return first->SetColWidth(mapped, width);
    return 0;
}

bool clsRowSet::SetPrefix(const clsString& prefix, bool keepQualifier) {
    return definition_.SetPrefix(prefix, keepQualifier);
}

// --- Cursor -------------------------------------------------------------------

int clsRowSet::StepForward(int from) {
    // Empty slots are stepped over, so the cursor ends on a row or after the last one. A start
    // beyond the last slot is allowed and gives kAfterLast at once.
    for (int i = from; i < rows_.Count(); ++i)
        if (rows_.Get(i)) return cursor_ = i;
    return cursor_ = kAfterLast;
}

// A start beyond the end is pulled back to the last slot: with 3 slots, 7 begins at 2. A negative
// start skips the loop and gives kBeforeFirst.
int clsRowSet::StepBack(int from) {
    for (int i = from < rows_.Count() ? from : rows_.Count() - 1; i >= 0; --i)
        if (rows_.Get(i)) return cursor_ = i;
    return cursor_ = kBeforeFirst;
}

int clsRowSet::First() {
    return StepForward(0);
}

int clsRowSet::Next() {
    // This test must come before the one for negative values, as kAfterLast is negative too.
    // Otherwise a loop calling Next would begin again at the first row instead of staying at the
    // end.
    if (cursor_ == kAfterLast) return cursor_;
    if (cursor_ < 0) return First();
    return StepForward(cursor_ + 1);
}

int clsRowSet::Last() {
    return StepBack(rows_.Count() - 1);
}

int clsRowSet::Previous() {
    // The mirror of Next: from after the last row the way back starts at the last row, and this
    // must be told apart from the other negative position, which stays where it is.
    if (cursor_ == kAfterLast) return Last();
    if (cursor_ < 0) return cursor_ = kBeforeFirst;
    return StepBack(cursor_ - 1);
}

int clsRowSet::SetCurrentRow(int row) {
    if (row == kBeforeFirst || row == kAfterLast) return cursor_ = row;
    if (row == kCurrentRow) row = cursor_;
    // Only a slot that holds a row is accepted as it is. A removed row in the middle counts as
    // past the end: with slot 1 of 3 empty, asking for 1 gives kAfterLast.
    if (row >= 0 && rows_.Get(row)) return cursor_ = row;
    return cursor_ = row < 0 ? kBeforeFirst : kAfterLast;
}

// The one check behind GetRow and the row operations. An empty slot, an index out of range and a
// cursor before the first or after the last row all become -1, so callers need to test for one
// value only.
int clsRowSet::ResolveRow(int row) const {
    if (row == kCurrentRow) row = cursor_;
    return row >= 0 && rows_.Get(row) ? row : -1;
}

// --- Typed access ---------------------------------------------------------------

int clsRowSet::GetArrayIndex(int col, int index) const {
    if (index >= 0) return index;
    return GetFieldArrayIndex(col);
}

void clsRowSet::SetFieldArrayIndex(int col, int index) {
    // A column beyond the list is ignored, since the list is not grown here; GetFieldArrayIndex
    // then answers 0 for it.
    if (col >= 0 && col < arrayIndexes_.Count()) arrayIndexes_.SetValue(col, index, 0);
}

int clsRowSet::GetFieldArrayIndex(int col) const {
    return col >= 0 && col < arrayIndexes_.Count() ? arrayIndexes_.ValueAt(col) : 0;
}

int clsRowSet::GetFieldArrayCount(int col, int row) const {
    const clsRow* r = GetRow(row);
    return r ? r->GetValueCount(col) : -1;
}

clsRow* clsRowSet::GetRow(int row) const {
    const int at = ResolveRow(row);
    return at < 0 ? nullptr : rows_.Get(at);
}

clsString clsRowSet::GetTextField(int col, int row, int index) const {
    // A name that FindField does not know arrives here as a negative column and gives the empty
    // text without asking the row.
    const clsRow* r = col < 0 ? nullptr : GetRow(row);
    return r ? r->GetString(col, GetArrayIndex(col, index)) : clsString();
}

int clsRowSet::GetIntField(int col, int row, int index) const {
    const clsRow* r = GetRow(row);
    return r ? r->GetInt(col, GetArrayIndex(col, index)) : 0;
}

std::uint64_t clsRowSet::GetU64Field(int col, int row, int index) const {
    const clsRow* r = GetRow(row);
    return r ? r->GetUInt64(col, GetArrayIndex(col, index)) : 0;
}

bool clsRowSet::GetBoolField(int col, int row, int index) const {
    // Read through the integer value, so any cell whose integer is not 0 counts as true.
    return GetIntField(col, row, index) != 0;
}

long double clsRowSet::GetDoubleField(int col, int row, int index) const {
    const clsRow* r = GetRow(row);
    return r ? r->GetDouble(col, GetArrayIndex(col, index)) : 0;
}

clsCurrency clsRowSet::GetCurrField(int col, int row, int index) const {
    const clsRow* r = GetRow(row);
    return r ? r->GetCurrency(col, GetArrayIndex(col, index)) : clsCurrency();
}

clsDateTime clsRowSet::GetDateField(int col, int row, int index) const {
    const clsRow* r = GetRow(row);
    return r ? r->GetDateTime(col, GetArrayIndex(col, index)) : clsDateTime();
}

clsString clsRowSet::GetTextFieldByName(const clsString& name, int row, int index) const {
    return GetTextField(FindField(name), row, index);
}

int clsRowSet::GetIntFieldByName(const clsString& name, int row, int index) const {
    return GetIntField(FindField(name), row, index);
}

std::uint64_t clsRowSet::GetU64FieldByName(const clsString& name, int row, int index) const {
    return GetU64Field(FindField(name), row, index);
}

long double clsRowSet::GetDoubleFieldByName(const clsString& name, int row, int index) const {
    return GetDoubleField(FindField(name), row, index);
}

clsCurrency clsRowSet::GetCurrFieldByName(const clsString& name, int row, int index) const {
    return GetCurrField(FindField(name), row, index);
}

clsDateTime clsRowSet::GetDateFieldByName(const clsString& name, int row, int index) const {
    return GetDateField(FindField(name), row, index);
}

int clsRowSet::SetTextField(int col, const clsString& value, int row, int index) {
    clsRow* r = GetRow(row);
    if (!r) return -1;
    r->SetString(col, value, GetArrayIndex(col, index));
    return 0;
}

int clsRowSet::SetTextFieldByName(const clsString& name, const clsString& value, int row,
                                  int index) {
    return SetTextField(FindField(name), value, row, index);
}

int clsRowSet::SetIntField(int col, int value, int row, int index) {
    clsRow* r = GetRow(row);
    if (!r) return -1;
    r->SetInt(col, value, GetArrayIndex(col, index));
    return 0;
}

int clsRowSet::SetIntFieldByName(const clsString& name, int value, int row, int index) {
    return SetIntField(FindField(name), value, row, index);
}

int clsRowSet::SetU64Field(int col, std::uint64_t value, int row, int index) {
    clsRow* r = GetRow(row);
    if (!r) return -1;
    r->SetInt64(col, value, GetArrayIndex(col, index));
    return 0;
}

int clsRowSet::SetDoubleField(int col, double value, int row, int index) {
    clsRow* r = GetRow(row);
    if (!r) return -1;
    r->SetDouble(col, value, GetArrayIndex(col, index));
    return 0;
}

int clsRowSet::SetCurrField(int col, const clsCurrency& value, int row, int index) {
    clsRow* r = GetRow(row);
    if (!r) return -1;
    r->SetCurrency(col, value, GetArrayIndex(col, index));
    return 0;
}

int clsRowSet::SetDateField(int col, const clsDateTime& value, int row, int index) {
    clsRow* r = GetRow(row);
    if (!r) return -1;
    r->SetDateTime(col, value, GetArrayIndex(col, index));
    return 0;
}

// --- Rows -----------------------------------------------------------------------

std::int32_t clsRowSet::GetRowId(int row) const {
    const clsRow* r = GetRow(row);
    return r ? r->GetId() : 0;
}

// The row is freed here when it cannot be stored, so after -1 the caller must not touch its
// pointer again.
int clsRowSet::AppendRow(clsRow* row) {
    if (!row) return -1;
    const int at = rows_.Add(row);
    // The stamp moves even if Add failed; at worst the lookup maps are built again for nothing.
    NoteRowsChanged();
    if (at < 0) delete row;
    return at;
}

clsRowData* clsRowSet::CreateRow(bool build) {
    auto* row = new clsRowData(this, build);
    const int at = AppendRow(row);
    if (at < 0) return nullptr;
    // The row must already be in its slot, because ApplyAutoInc finds it by index. With the
    // counter at 7, the new row gets 8 and the counter stays at 8.
    ApplyAutoInc(at, true);
    cursor_ = at;
    return row;
}

// Passes the request down the chain of sources, so the row is created in the root table and moves
// that table's cursor. Row sets on the way get no reference; NewRow adds one for the result it was
// called on.
clsRowData* clsRowSet::NewRowData() {
    if (source_ && source_ != this) return source_->NewRowData();
    return CreateRow();
}

int clsRowSet::AddRowReference(clsRowData* dataRow) {
    if (!dataRow) return -1;
    // A select's references are all into one table: the last one reached
    // answers almost every time.
    clsRowSet* table = dataRow->GetOwner();
    // The table is noted before the reference is stored, and stays noted when a single reference
    // is removed later. The list may therefore name a table too many, but not miss one that is
    // still referred to.
    if (reached_.empty() || reached_.back() != table) NoteOnce(reached_, table);
    return AppendRow(new clsRowReference(this, dataRow));
}

// On a result the data row is made in the source and a reference to it is appended here; on a
// table the row itself is appended. Either way it stands in the last slot and the cursor moves to
// it. On failure the cursor goes before the first row.
int clsRowSet::NewRow(bool mark) {
    int at = -1;
    if (source_ && source_ != this) {
        if (clsRowData* data = source_->NewRowData()) at = AddRowReference(data);
    } else if (CreateRow()) {
        at = rows_.Count() - 1;
    }
    cursor_ = at;
    if (at < 0) return -1;
    clsRow* row = rows_.Get(at);
    if (mark)
        row->SetMarked();
    else
        row->ClearMarked();
    // Done last, because the detail fields are written into the data row, which must exist and be
    // found through its index.
    ApplyMasters(at);
    return at;
}

void clsRowSet::ApplyMasters(int row) {
    clsRow* target = GetRow(row);
    if (!target || !archive_ || masters_.Count() == 0) return;
    // For a reference this is the table's row behind it, whose cells are numbered as in the root
    // table; the column found in the root below fits only that row.
    clsRowData* data = target->GetRowData();
    const clsRowSet* root = GetRootTable();
    if (!data || !root) return;
    // The key goes to the detail field of the table itself, found by name,
    // so a query that does not list that field still gets its detail rows.
    for (int i = 0; i < masters_.Count(); ++i) {
        const clsMaster* master = masters_.Get(i);
        if (!master) continue;
        const int col = root->FindField(master->GetDetailField());
        // A link whose detail field the root table lacks is passed over, and the remaining links
        // are still applied.
        if (col < 0) continue;
        data->SetInt(
            col,
            archive_->SqlGetIntFieldByName(master->GetMasterHandle(), master->GetMasterField()), 0);
    }
}

bool clsRowSet::AddRowFromBuffer(const clsString& buffer) {
    // The row goes into the root table only: a result this is called on gets no reference to it.
    clsRowData* row = GetRootTable()->NewRowData();
    return row && row->ReadFromBuffer(0, 0, buffer);
}

// There are two ways to delete. With the remove-deleted setting of this row set's own definition,
// or with force, the slot is emptied and the answer is true even for a missing row. Otherwise the
// row stays in its slot, marked as deleted, and a missing row gives false.
bool clsRowSet::DeleteRow(int row, bool force) {
    const int at = ResolveRow(row);
    if (definition_.GetRemoveDeleted() || force) {
        RemoveRow(at);
        return true;
    }
    if (at < 0) return false;
    clsRow* deleted = rows_.Get(at);
    deleted->MarkDeleted();
    // A table's row deleted through a result that no file holds: the result
    // lets the table drop it when it closes (clsArchivio::CloseResult).
    const clsRowData* data = deleted->GetRowData();
    clsRowSet* table = data && data->IsUnwritten() ? data->GetOwner() : nullptr;
    // Only a table other than this row set is noted: a table deleting its own row directly owes
    // nothing to itself.
    if (table && table != this) NoteOwing(table);
    return true;
}

void clsRowSet::DeleteRows(const clsCInts& list) {
    // Deleting empties or marks a slot and moves no other row, so the indexes in the list stay
    // right in any order, and a repeated index does no harm.
    for (int i = 0; i < list.Count(); ++i)
        DeleteRow(list.ValueAt(i), false);
}

void clsRowSet::RemoveRow(int row) {
    const int at = ResolveRow(row);
    if (at < 0) return;
    // The slot is kept and left empty so that the rows after it keep their indexes; the loops over
    // rows test for null for this reason.
    rows_.SetItem(at, nullptr, false);
    NoteRowsChanged();
}

bool clsRowSet::ReachesRowsOf(const clsRowSet* table) const {
    return std::find(reached_.begin(), reached_.end(), table) != reached_.end();
}

void clsRowSet::NoteOwing(clsRowSet* table) {
    NoteOnce(owing_, table);
}

void clsRowSet::NoteTableGone(const clsRowSet* table) {
    // The lists hold plain pointers, so this has to run before the table is freed. NoteOnce lets a
    // table in once, so one erase on each list is enough.
    std::erase(reached_, table);
    std::erase(owing_, table);
}

int clsRowSet::DropUnwrittenDeleted() {
    // Only a table owns data rows. The rows of a query result are references, which are not
    // dropped this way.
    if (kind_ != kKindTable) return 0;
    int dropped = 0;
    for (int i = 0; i < rows_.Count(); ++i) {
        const clsRow* row = rows_.Get(i);
        if (!row || !row->IsDeleted() || !row->IsUnwritten()) continue;
        rows_.SetItem(i, nullptr, false);
        ++dropped;
    }
    // With nothing dropped the slots, the stamp and the cursor stay untouched, and slots that were
    // empty before are not packed away either.
    if (dropped == 0) return 0;
    // The cursor stays on its row, counted among the slots that stay; on a
    // row that went it goes before the first.
    int cursor = cursor_ < 0 ? cursor_ : kBeforeFirst;
    if (cursor_ >= 0 && rows_.Get(cursor_)) {
        // With rows left in slots 0, 3 and 4 and the cursor on 4, two filled slots lie before it,
        // so the cursor becomes 2, the index that row has after Pack.
        cursor = 0;
        for (int i = 0; i < cursor_; ++i)
            if (rows_.Get(i)) ++cursor;
    }
    // The cursor had to be worked out before this, since closing the gaps changes the indexes,
    // including gaps left by rows removed earlier.
    rows_.Pack();
    NoteRowsChanged();
    cursor_ = cursor;
    return dropped;
}

bool clsRowSet::IsRowDeleted(int row) const {
    const clsRow* r = GetRow(row);
    // A missing row counts as deleted, so a loop that leaves out deleted rows leaves out empty
    // slots with the same test. IsRowMarked answers in the same way.
    return !r || r->IsDeleted();
}

bool clsRowSet::IsRowMarked(int row) const {
    const clsRow* r = GetRow(row);
    return !r || r->IsMarked();
}

int clsRowSet::CopyRow(int fromRow, int toRow) {
    clsRow* from = GetRow(fromRow);
    clsRow* to = GetRow(toRow);
    if (!from || !to) return -1;
    // Two rows over data rows copy data row to data row: a reference's cell
    // numbers are its query's, not the table's.
    clsRowData* fromData = from->GetRowData();
    clsRowData* toData = to->GetRowData();
    if (fromData && toData)
        toData->CopyFrom(fromData, 0, false);
    else
        to->CopyFrom(from, 0, false);
    // The copy brought the source row's auto-increment value along. The counter's current value is
    // written over it without moving the counter, which fits a target that has just drawn that
    // value: DuplicateRow draws 8, the copy puts 3 there, and this restores 8.
    ApplyAutoInc(ResolveRow(toRow), false);
    return 0;
}

int clsRowSet::DuplicateRow(int row, bool mark) {
    // The index is settled before NewRow moves the cursor; otherwise "the row at the cursor" would
    // mean the new row, which would then be copied onto itself.
    const int from = ResolveRow(row);
    if (from < 0) return -1;
    const int at = NewRow(mark);
    if (at < 0 || CopyRow(from, at) < 0) return -1;
    return at;
}

bool clsRowSet::MergeRows(clsRowSet& other, bool copyIds, const std::function<bool(int)>& take) {
    // The first slot of each id, as FindRowById answers, kept here across
    // the merge's own writes: a row found keeps its id, a new row that lands
    // in this row set adds its final id.
    std::unordered_map<std::int32_t, int> firstSlot;
    firstSlot.reserve(static_cast<std::size_t>(rows_.Count()));
    // try_emplace keeps an entry that is already there, so of several rows with one id the lowest
    // slot wins.
    for (int i = 0; i < rows_.Count(); ++i)
        if (const clsRow* r = rows_.Get(i)) firstSlot.try_emplace(r->GetId(), i);
    for (int i = 0; i < other.GetRowCount(); ++i) {
        const clsRow* theirs = other.rows_.Get(i);
        if (!theirs || (take && !take(i))) continue;
        int mine = -1;
        // With the lookup maps switched off, the slots are scanned for each row instead; the row
        // found is meant to be the same.
        if (!lookupMaps_) {
            mine = ScanForId(theirs->GetId());
        } else if (const auto found = firstSlot.find(theirs->GetId()); found != firstSlot.end()) {
            mine = found->second;
        }
        const int before = rows_.Count();
        // An id not found here gives a new row in the root table. If this row set is a query
        // result, its own slots do not grow, since no reference is added.
        clsRow* target = mine >= 0 ? rows_.Get(mine) : NewRowData();
        // Rows merged before this point stay merged; the false tells only that the rest was not
        // done.
        if (!target) return false;
        target->CopyFrom(theirs, 0, copyIds);
        // Covers just the slots this step added. It runs after CopyFrom because with copyIds the
        // row has only then its final id, so a later row of other with the same id finds it and
        // overwrites it.
        for (int k = before; k < rows_.Count(); ++k)
            if (const clsRow* r = rows_.Get(k)) firstSlot.try_emplace(r->GetId(), k);
    }
    return true;
}

// Unlike Clear, this keeps the source, the column map and the definition, of which only the row
// count is set to 0, so the row set can be filled again.
void clsRowSet::ClearRows() {
    rows_.Clear({.deleteItems = true});
    reached_.clear();
    owing_.clear();
    NoteRowsChanged();
    definition_.SetRowCount(0);
    cursor_ = kBeforeFirst;
}

// Empties the table behind a result as well. The table is found through the row in slot 0, and the
// pointer is taken before any row is freed.
void clsRowSet::ClearAll() {
    if (const clsRow* first = rows_.Get(0)) {
        clsRowSet* owner = first->GetDataOwner();
        if (owner && owner != this) owner->ClearRows();
    }
    ClearRows();
}

void clsRowSet::TrimAll() {
    for (int i = 0; i < rows_.Count(); ++i)
        if (clsRow* r = rows_.Get(i)) r->TrimTexts();
}

int clsRowSet::GetRowHeight(int row) const {
    const clsRow* r = GetRow(row);
    return r ? r->GetHeight() : 0;
}

void clsRowSet::SetRowHeight(int height, int row) {
    if (clsRow* r = GetRow(row)) r->SetHeight(height);
}

std::int32_t clsRowSet::NewRowId() {
    return archive_ ? archive_->NewObjectId() : -1;
}

void clsRowSet::NoteRowId(std::int32_t id) {
    if (archive_) archive_->UpdateObjectId(id);
}

// --- Auto-increment -------------------------------------------------------------

int clsRowSet::GetAutoIncColumn() const {
    return GetRootTable()->definition_.GetAutoIncColumn();
}

bool clsRowSet::ApplyAutoInc(int row, bool increment) {
    clsRowSet* root = GetRootTable();
    const int col = root->definition_.GetAutoIncColumn();
    if (col < 0 || root->GetFieldType(col) != 'L') return false;
    // The row is looked up before the counter is touched, so a missing row uses up no value.
    clsRow* r = GetRow(row);
    if (!r) return false;
    int value = root->definition_.GetAutoIncCounter();
    if (increment) value = root->NewAutoIncValue();
    // The row is this row set's: on a query it maps back to the table column.
    if (r->GetOwner() == root)
        r->SetInt(col, value, 0);
    else if (clsRowData* data = r->GetRowData())
        data->SetInt(col, value, 0);
    return true;
}

// The counter holds the last value given out, not the next one: at 7 this stores and returns 8.
int clsRowSet::NewAutoIncValue() {
    clsTableInfo& def = GetRootTable()->definition_;
    const int value = def.GetAutoIncCounter() + 1;
    def.SetAutoIncCounter(value);
    return value;
}

bool clsRowSet::SetAutoIncValue(int value) {
    // -1 is the lowest value allowed, and with it the next row gets 0.
    if (value < -1) return false;
    GetRootTable()->definition_.SetAutoIncCounter(value);
    return true;
}

bool clsRowSet::SetAutoIncIndex(int col) {
    clsRowSet* root = GetRootTable();
    if (col < 0 || col >= root->GetColCount()) return false;
    root->definition_.SetAutoIncColumn(col);
    return true;
}

// The answer tells whether the column was accepted. A value below -1 leaves the counter as it was.
int clsRowSet::SetAutoInc(int col, int value) {
    if (!SetAutoIncIndex(col)) return 0;
    SetAutoIncValue(value);
    return 1;
}

// --- Linked fields ----------------------------------------------------------------

void clsRowSet::SetupLinkedFields() {
    // The fields are always built anew from the texts, so that a definition taken out of a text
    // does not linger.
    linkedFields_.Clear(true);
    const clsString own = GetLinkedFieldsText();
    // Most results have none: nothing to cut.
    if (own.IsEmpty() && extraLinkedFields_.IsEmpty()) return;
    quilbase::clsStrings pieces;
    clsLinkedField::SplitDefinitions(own + "," + extraLinkedFields_, pieces);
    for (int i = 0; i < pieces.Count(); ++i) {
        auto* field = new clsLinkedField(this, pieces.ValueAt(i));
        // The collection owns the field once it is stored; a field it refuses must be freed here.
        if (linkedFields_.Set(field->GetName(), field) < 0) delete field;
    }
}

int clsRowSet::MergeLinkedFields(const clsString& text) {
    // Replaces the extra definitions of an earlier call instead of adding to them. The root
    // table's own text is not changed, and the two are joined in SetupLinkedFields.
    extraLinkedFields_ = text;
    SetupLinkedFields();
    return 0;
}

clsString clsRowSet::GetLinkedFieldValue(const clsString& name, const clsString& key) {
    clsLinkedField* field = linkedFields_.Get(name);
    return field ? field->GetDescription(key) : clsString();
}

clsString clsRowSet::GetLinkedFieldKey(const clsString& name, const clsString& text) {
    clsLinkedField* field = linkedFields_.Get(name);
    return field ? field->GetKey(text) : clsString();
}

int clsRowSet::ReloadLinkedField(const clsString& name, int row) {
    clsLinkedField* field = linkedFields_.Get(name);
    return field ? field->Load(row) : 0;
}

int clsRowSet::GetLinkedFieldValues(const clsString& name, quilbase::clsStrings& out) {
    // Emptied before the lookup, so an unknown name leaves no values of an earlier call behind.
    out.Clear(true);
    clsLinkedField* field = linkedFields_.Get(name);
    if (!field) return 0;
    const quilbase::clsStrings& values = field->GetLookup();
    for (int i = 0; i < values.Count(); ++i)
        out.Put(values.KeyAt(i), values.ValueAt(i), false);
    return out.Count();
}

// --- Master links -----------------------------------------------------------------

int clsRowSet::AddMasterSource(const clsMaster& master) {
    // The row set keeps a copy of its own, so the caller's object may go away after the call.
    auto* copy = new clsMaster(master);
    const int at = masters_.Add(copy);
    if (at < 0) delete copy;
    return at;
}

// Adds to out without clearing it, so the count returned includes what was there before. A link
// whose detail field is not among this row set's own fields adds -1.
int clsRowSet::GetMasterDestFields(clsCInts& out) const {
    for (int i = 0; i < masters_.Count(); ++i)
        if (const clsMaster* m = masters_.Get(i)) out.AddValue(FindField(m->GetDetailField()), 1);
    return out.Count();
}

// --- Values and variables ---------------------------------------------------------

int clsRowSet::AddVariables(const clsString& prefix, int row) {
    clsString stem = prefix;
    // The prefix "Orders" gives names such as "Orders.$ROW_INDEX"; an empty prefix gives the bare
    // names, without a leading dot.
    if (!stem.IsEmpty() && stem[stem.Length() - 1] != '.') stem += ".";
    clsParser* parser = archive_ ? archive_->GetCurrentUser() : nullptr;
    const int count = GetColCount();
    if (!parser) return count;
    // The published index is the cursor's real position, not the marker -3. For a missing row the
    // fields below are still published, as empty texts, so no values of an earlier row remain in
    // them.
    const int at = row == kCurrentRow ? cursor_ : row;
    parser->AddVariable2(stem + "$ROW_INDEX", clsOperando(Decimal(at)));
    for (int col = 0; col < count; ++col) {
        if (GetFieldType(col) == '=') continue;
        parser->AddVariable2(stem + GetFieldName(col), clsOperando(GetTextField(col, row)));
    }
    // Counts all columns, including the formula fields that were not published.
    return count;
}

// Adds one value for each name, so the values line up with the names. "Name,=1+2,DummyROWID" adds
// the text of the cell, the result of the formula and the row id; an unknown field adds an empty
// text. Without a row at the cursor nothing is added.
int clsRowSet::GetFieldValues(const clsString& names, clsCStrings& out) {
    if (!GetRow(kCurrentRow)) return out.Count();
    int pos = 0;
    while (pos >= 0 && pos < names.Length()) {
        clsString name = quilbase::GetToken(names, ',', pos);
        if (!name.IsEmpty() && name[0] == '=') {
            name = quilbase::Rest(name, 1);
            out.AddValue(archive_ ? archive_->Compute(name) : clsString(), 1);
        } else if (name.Compare(kRowIdName, false) == 0) {
            out.AddValue(Decimal(GetRowId(kCurrentRow)), 1);
        } else {
            out.AddValue(GetTextFieldByName(name), 1);
        }
    }
    return out.Count();
}

int clsRowSet::GetAllFieldValues(clsCStrings& out) const {
    const clsRow* r = GetRow(kCurrentRow);
    return r ? r->GetValues(out) : 0;
}

void clsRowSet::SetAllFieldValues(const clsCStrings& values) {
    clsRow* r = GetRow(kCurrentRow);
    if (!r) return;
    clsCInts skip;
    // The detail fields are handed over as columns to skip, so that the values written do not cut
    // the row off from its master record.
    GetMasterDestFields(skip);
    r->SetValues(values, skip);
    const int col = GetAutoIncColumn();
    // A 0 in this column counts as not set. The row then gets the counter's current value, and the
    // counter itself does not move.
    if (col >= 0 && r->GetInt(col, 0) == 0) ApplyAutoInc(kCurrentRow, false);
}

// --- clsSqlRowSet -------------------------------------------------------------------

clsSqlRowSet::clsSqlRowSet(clsTableHost* archive) : clsRowSet(archive, kKindQuery) {
    // Relaxed order is enough, because the count stands alone: no thread relies on it to see other
    // data.
    liveQueryRowSets.fetch_add(1, std::memory_order_relaxed);
}

clsSqlRowSet::~clsSqlRowSet() {
    liveQueryRowSets.fetch_sub(1, std::memory_order_relaxed);
}

int clsSqlRowSet::GetLiveCount() {
    // The number is a snapshot; other threads may have made or freed row sets by the time the
    // caller uses it.
    return liveQueryRowSets.load(std::memory_order_relaxed);
}

} // namespace zorvan
