// Sqljoin: selects whose from clause joins more tables. The first table is
// selected as for a single-table select and its columns are qualified with
// its name; each join clause then merges the rows of one more table, by a
// sort-merge on the field pairs after "on", into new data rows that copy the
// values of both sides. The result is not written through to the tables and
// stands on its own afterwards (no source, no column map).
//
// Join clause (blank-separated words):
//
//   kind [join] table on left=right [left=right ...]
//
//   kind: left 1, right 2, inner 3 (any case); a clause without "on" ends
//   the select with -3.
//
// Invariants:
//   1. Building joined rows never touches an auto-increment counter: the
//      rows are copies and take no value from any table's counter.
//   2. Every row of one side meets every row of the other side with an equal
//      key; a row of the kept side that meets none is emitted alone, with
//      empty cells on the other side.
//   3. A failed step leaves an empty row set and the select answers -1.
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "archive/Clsarchivio.h"
#include "query/Sqlstatements.h"
#include "table/Clsfield.h"
#include "table/Clsrowset.h"
#include "table/Fieldtypes.h"
#include "table/Rowsetindex.h"
#include "table/Rowsetslots.h"

#include <algorithm>
#include <exception>
#include <typeinfo>
#include <vector>

namespace zorvan {

using quilbase::clsString;
using quilbase::clsStrings;

namespace {

constexpr int kJoinLeft = 1;
constexpr int kJoinRight = 2;
constexpr int kJoinInner = 3;

int JoinKind(const clsString& word) {
    if (word.Compare("left", false) == 0) return kJoinLeft;
    if (word.Compare("right", false) == 0) return kJoinRight;
    if (word.Compare("inner", false) == 0) return kJoinInner;
    return 0;
}

clsString TrimmedText(clsString text) {
    text.Trim();
    return text;
}

// The pairs left=right of a condition into two comma lists; reading stops at
// the first pair with a side missing ("a = b" gives no pair at all).
void ReadPairs(const clsString& condition, clsString& lefts, clsString& rights) {
    int pos = 0;
    while (pos >= 0 && pos < condition.Length()) {
        const clsString left = TrimmedText(quilbase::GetToken(condition, '=', pos));
        if (pos < 0) return;
        const clsString right = TrimmedText(quilbase::GetToken(condition, ' ', pos));
        if (left.IsEmpty() || right.IsEmpty()) return;
        if (!lefts.IsEmpty()) {
            lefts += ",";
            rights += ",";
        }
        lefts += left;
        rights += right;
    }
}

// Asks for the memory at p to be brought into the cache ahead of its use.
// The rows of a join are read in key order, which is no order in memory:
// without this every row read waits for memory.
inline void Prefetch(const void* p) {
#if defined(__GNUC__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

// How many rows ahead of the one being read a prefetch asks for its memory.
constexpr int kAhead = 8;

// One side of a join step, read in one pass in its sorted order: each row's
// cells as its GetField answers them, up to the joined rows' columns (cols
// per row, count of them the row has), whether the row is deleted, and
// its key cells; or, keys all held in integer cells of rows of a row set,
// the keys' values, which then stand in for the key cells.
struct JoinSide {
    int cols = 0;
    std::vector<const clsField*> cells;
    std::vector<int> counts;
    std::vector<char> deleted;
    std::vector<char> owned;
    std::vector<const clsField*> keyCells;
    std::vector<int> keyValues;

    // The cells a joined row copies from row r, or null when it copies none.
    const clsField* const* CopiedCells(int r) const {
        return deleted[static_cast<std::size_t>(r)]
                   ? nullptr
                   : cells.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(cols);
    }
    int Count(int r) const { return counts[static_cast<std::size_t>(r)]; }
    bool Deleted(int r) const { return deleted[static_cast<std::size_t>(r)] != 0; }
    // Brings row r's cells into the cache.
    void PrefetchCells(int r) const {
        const std::size_t at = static_cast<std::size_t>(r) * static_cast<std::size_t>(cols);
        for (int c = 0; c < cols && at < cells.size(); ++c)
            if (const clsField* cell = cells[at + static_cast<std::size_t>(c)]) Prefetch(cell);
    }
};

// Reads rows 0..count-1 (row(r) answers each, null for none) into side: the
// first cols cells of each, and the cells of the key columns.
template <class RowAt>
void ReadJoinSide(JoinSide& side, int count, RowAt row, int cols, const std::vector<int>& keyCols,
                  bool cellsToo) {
    const std::size_t rows = static_cast<std::size_t>(count);
    const std::size_t keys = keyCols.size();
    side.cols = cellsToo ? cols : 0;
    side.cells.assign(rows * static_cast<std::size_t>(side.cols), nullptr);
    side.counts.assign(rows, 0);
    side.deleted.assign(rows, 0);
    side.owned.assign(rows, 0);
    side.keyCells.assign(rows * keys, nullptr);
    for (int r = 0; r < count; ++r) {
        // The row object two steps ahead, and the data row behind the one
        // one step ahead (which the first prefetch brought in).
        if (r + 2 * kAhead < count) Prefetch(row(r + 2 * kAhead));
        if (r + kAhead < count)
            if (clsRow* next = row(r + kAhead)) Prefetch(next->GetRowData());
        if (r + kAhead / 2 < count && keys > 0)
            if (const clsRow* next = row(r + kAhead / 2)) Prefetch(next->GetField(keyCols[0]));
        const clsRow* at = row(r);
        if (!at) continue;
        const std::size_t i = static_cast<std::size_t>(r);
        side.owned[i] = at->GetOwner() != nullptr;
        side.deleted[i] = at->IsDeleted();
        const int n = std::min(at->GetFieldCount(), side.cols);
        side.counts[i] = std::max(n, 0);
        for (int c = 0; c < n; ++c)
            side.cells[i * static_cast<std::size_t>(side.cols) + static_cast<std::size_t>(c)] =
                at->GetField(c);
        for (std::size_t k = 0; k < keys; ++k)
            side.keyCells[i * keys + k] = at->GetField(keyCols[k]);
    }
}

// The values of the key cells when they are all plain integer cells; false,
// values unset, when one is missing or of another kind.
bool IntegerValues(const std::vector<const clsField*>& cells, std::vector<int>& values) {
    values.resize(cells.size());
    for (std::size_t c = 0; c < cells.size(); ++c)
        if (IntKeyOf(cells[c], values[c]) != CellKey::Keyed) return false;
    return true;
}

// The sort-merge of one join step: both sides sorted by their key columns;
// joined rows are appended to target, right cells from firstRightCol on.
void MergeJoin(clsRowSet& target, int kind, const quilbase::clsPCollection<clsRow>& leftRows,
               const std::vector<int>& leftCols, const clsRowSet& other,
               const std::vector<int>& rightCols, int firstRightCol) {
    const int leftCount = leftRows.Count();
    const int rightCount = other.GetRowCount();
    const bool keepRight = kind == kJoinRight;
    // Without formula columns a joined cell is a plain copy of its side's.
    const bool copiesOnly = target.GetDefinition().GetTypeLetters().Find(kFormulaLetter) < 0;
    int i = 0;
    int j = 0;
    int markLeft = 0;
    int markRight = 0;
    bool matched = false;
    // Every row's cells and key cells, read once: the merge compares a row
    // many times and a joined row copies it, and in key order each read of
    // a row would otherwise wait for memory. A row of no row set compares
    // below any other, as CompareField has it.
    const std::size_t keys = leftCols.size();
    const int columns = target.GetColCount();
    JoinSide left;
    JoinSide right;
    ReadJoinSide(
        left, leftCount, [&](int r) { return leftRows.Get(r); }, columns, leftCols, copiesOnly);
    ReadJoinSide(
        right, rightCount, [&](int r) { return other.GetRow(r); }, columns - firstRightCol,
        rightCols, copiesOnly);
    // Keys all held in integer cells (the usual ids) on rows of a row set
    // compare as the cells would, by value, without a call per comparison;
    // the values then stand in for the cells, whose room goes before the
    // joined rows take theirs.
    const bool integers =
        keys > 0 &&
        std::all_of(left.owned.begin(), left.owned.end(), [](char owned) { return owned != 0; }) &&
        IntegerValues(left.keyCells, left.keyValues) &&
        IntegerValues(right.keyCells, right.keyValues);
    if (integers) {
        std::vector<const clsField*>().swap(left.keyCells);
        std::vector<const clsField*>().swap(right.keyCells);
    }
    const auto compare = [&](int l, int r) {
        if (integers) {
            const int* a = left.keyValues.data() + static_cast<std::size_t>(l) * keys;
            const int* b = right.keyValues.data() + static_cast<std::size_t>(r) * keys;
            for (std::size_t k = 0; k < keys; ++k)
                if (a[k] != b[k]) return a[k] < b[k] ? -1 : 1;
            return 0;
        }
        int c = 0;
        for (std::size_t k = 0; k < keys && c == 0; ++k) {
            const clsField* a = left.keyCells[static_cast<std::size_t>(l) * keys + k];
            const clsField* b = right.keyCells[static_cast<std::size_t>(r) * keys + k];
            if (!left.owned[static_cast<std::size_t>(l)])
                c = -1;
            else
                c = !a ? (b ? -1 : 0) : a->CompareSameType(b);
        }
        return c;
    };
    while (i < leftCount || j < rightCount) {
        const clsRow* leftRow = leftRows.Get(i);
        const clsRow* rightRow = other.GetRow(j);
        const int c = leftRow && rightRow ? compare(i, j) : 0;
        const bool equal = leftRow && rightRow && c == 0;
        bool emitLeft = false;
        bool emitRight = false;
        if (kind == kJoinLeft) {
            emitLeft = leftRow && (equal || (!matched && (!rightRow || c < 0)));
            emitRight = emitLeft && equal;
        } else if (kind == kJoinInner) {
            emitLeft = emitRight = equal;
        } else {
            emitRight = rightRow && (equal || (!matched && (!leftRow || c > 0)));
            emitLeft = emitRight && equal;
        }
        if (emitLeft || emitRight) {
            // A plain data row: a joined row takes nothing from any counter.
            auto* row = new clsRowData(&target, !copiesOnly);
            if (target.AppendRow(row) < 0)
                quilbase::ThrowError("clsPCollection: not enough memory");
            if (copiesOnly) {
                // The rows the next steps copy, on their way into the cache.
                if (i + kAhead < leftCount) left.PrefetchCells(i + kAhead);
                if (j + kAhead < rightCount) right.PrefetchCells(j + kAhead);
                row->BuildJoined(emitLeft ? left.CopiedCells(i) : nullptr,
                                 emitLeft ? left.Count(i) : 0,
                                 emitRight ? right.CopiedCells(j) : nullptr,
                                 emitRight ? right.Count(j) : 0, firstRightCol,
                                 (emitLeft && left.Deleted(i)) || (emitRight && right.Deleted(j)));
            } else {
                if (emitLeft) row->CopyFrom(leftRow, 0, false);
                if (emitRight) row->CopyFrom(rightRow, firstRightCol, false);
            }
        }
        // The mark takes the other side back to the start of a run of equal
        // keys, so that every row meets every equal row.
        if (!keepRight) {
            if (rightRow && c >= 0) {
                ++j;
                matched = c == 0;
                if (c > 0) markRight = j;
            } else {
                ++i;
                matched = false;
                j = markRight;
            }
        } else {
            if (leftRow && c <= 0) {
                ++i;
                matched = c == 0;
                if (c < 0) markLeft = i;
            } else {
                ++j;
                matched = false;
                i = markLeft;
            }
        }
    }
}

} // namespace

int SelectWithJoins(clsRowSet& rowSet, const clsStrings& clauses, const clsString& joinPart,
                    bool deleteMode, bool firstOnly) {
    clsTableHost* archive = rowSet.GetArchive();
    const clsString table = quilbase::GetFirstToken(TrimmedText(clauses.ValueOf("from ")), ' ');
    const clsRowSet* first = archive ? archive->FindRowSet(table) : nullptr;
    // A linked database answers the select itself; the join part is dropped.
    if (first && !first->GetDefinition().GetOdbcDatabase().IsEmpty())
        return SelectInto(rowSet, clauses, deleteMode, firstOnly);
    // Joined rows are copies: a delete through them would reach every row of
    // the first table, so it is refused.
    if (deleteMode) return -1;

    const clsString list = TrimmedText(clauses.ValueOf("select "));
    clsStrings firstClauses;
    firstClauses.Put("select ", list);
    firstClauses.Put("from ", table);
    const clsString having = TrimmedText(clauses.ValueOf("having "));
    if (!having.IsEmpty()) firstClauses.Put("where ", having);
    if (SelectInto(rowSet, firstClauses, false, false) < 0) return -1;
    // A table whose qualified names would pass clsTableInfo::kMaxPrefixedName
    // is not joined.
    if (!rowSet.SetPrefix(table + ".", true)) {
        rowSet.Clear();
        return -1;
    }

    clsStrings words;
    words.Split(joinPart, ' ', clsStrings::kSplitValue, true);
    int w = 0;
    while (w < words.Count()) {
        const int kind = JoinKind(words.ValueAt(w++));
        if (kind == 0) continue;
        if (w < words.Count() && words.ValueAt(w).Compare("join", false) == 0) ++w;
        const clsString joined = w < words.Count() ? words.ValueAt(w++) : clsString();
        if (w >= words.Count() || words.ValueAt(w).Compare("on", false) != 0) {
            rowSet.Clear();
            return -3;
        }
        ++w;
        clsString condition;
        for (; w < words.Count() && JoinKind(words.ValueAt(w)) == 0; ++w)
            condition += words.ValueAt(w) + " ";
        clsString lefts;
        clsString rights;
        ReadPairs(condition, lefts, rights);
        if (rowSet.Join(kind, list, lefts, rights, joined) < 0) {
            rowSet.Clear();
            return -1;
        }
    }
    if (!SelectRows(rowSet, TrimmedText(clauses.ValueOf("where ")), false, firstOnly, true))
        return -1;
    const clsString order = TrimmedText(clauses.ValueOf("order by "));
    if (!order.IsEmpty() && !rowSet.Sort(order)) return -1;
    rowSet.First();
    return rowSet.GetRowCount();
}

int clsSqlStatements::Join(clsRowSet& rowSet, int kind, const clsString& selectList,
                           const clsString& leftFields, const clsString& rightFields,
                           const clsString& table) {
    if (kind != kJoinLeft && kind != kJoinRight && kind != kJoinInner) return -1;
    clsStrings lefts;
    clsStrings rights;
    lefts.Split(leftFields, ',', clsStrings::kSplitValue, true);
    rights.Split(rightFields, ',', clsStrings::kSplitValue, true);
    if (lefts.Count() != rights.Count()) return -1;
    std::vector<int> leftCols;
    for (int k = 0; k < lefts.Count(); ++k) {
        leftCols.push_back(rowSet.FindField(lefts.ValueAt(k)));
        if (leftCols.back() < 0) {
            rowSet.Clear();
            return -1;
        }
    }
    try {
        rowSet.GetOrderList().Clear(true, false);
        if (!rowSet.Sort(leftFields)) {
            rowSet.Clear();
            return -1;
        }
        const clsString qualifier = table + ".";
        clsString list = selectList;
        list.Replace(qualifier, clsString(), false, false);
        clsString rightList = rightFields;
        rightList.Replace(qualifier, clsString(), false, false);

        // The joined table's rows, sorted by the right fields.
        clsSqlRowSet other(rowSet.GetArchive());
        clsString statement = "select " + list + " from " + table;
        if (!rightList.IsEmpty()) statement += " order by " + rightList;
        if (other.Execute(statement, 0, false) < 0) {
            rowSet.Clear();
            return -1;
        }
        std::vector<int> rightCols;
        rights.Split(rightList, ',', clsStrings::kSplitValue, true);
        for (int k = 0; k < rights.Count(); ++k) {
            rightCols.push_back(other.FindField(rights.ValueAt(k)));
            if (rightCols.back() < 0) {
                rowSet.Clear();
                return -1;
            }
        }
        if (!other.SetPrefix(qualifier, true)) {
            rowSet.Clear();
            return -1;
        }

        // The left rows leave this row set; the private list owns them.
        quilbase::clsPCollection<clsRow> leftRows{1};
        clsRowSetSlots::TakeRows(rowSet, leftRows);
        const int n = rowSet.GetColCount();
        for (int c = 0; c < other.GetColCount(); ++c)
            rowSet.AddField(other.GetFieldName(c), other.GetFieldType(c), clsString(), false);

        // Room for the rows a left or right join keeps at least, at once.
        clsRowSetSlots::Reserve(rowSet, std::max(leftRows.Count(), other.GetRowCount()));
        MergeJoin(rowSet, kind, leftRows, leftCols, other, rightCols, n);
    } catch (const std::exception&) {
        rowSet.Clear();
        return -1;
    }
    // The rows are copies now: the result no longer reads through a source.
    rowSet.SetSource(nullptr);
    rowSet.GetColumnMap().Clear(true, false);
    rowSet.First();
    return rowSet.GetRowCount();
}

} // namespace zorvan
