// Rowsetsearch: the ordering of a row set's rows and the ways of finding
// rows in it (by value, range, text and formula). Part of clsRowSet.
//
// Rows are sorted with the tolerant quicksort: CompareRows is no strict weak
// order (a NaN equals everything), which std::sort may not be given. A row
// set's own rows go by their key cells (Rowsort.h), integer keys in linear
// time.
#include "QuilBase/Baseutils.h"
#include "QuilBase/Tolerantsort.h"
#include "expr/Clsparser.h"
#include "table/Clsfield.h"
#include "table/Clsrowset.h"
#include "table/Rowsort.h"
#include "table/Tablehost.h"

#include <algorithm>
#include <memory>
#include <numeric>
#include <typeinfo>
#include <vector>

namespace zorvan {

using quilbase::clsCInts;
using quilbase::clsCStrings;
using quilbase::clsString;
using quilbase::Prefetch;

// An empty orderText sorts again by the order list already held. With fewer than two rows the text
// is not read at all, so it cannot make the call fail.
bool clsRowSet::Sort(const clsString& orderText) {
    if (!orderText.IsEmpty() && rows_.Count() > 1 && !ReadOrderList(*this, orderText, orderList_))
        return false;
    if (orderList_.Count() > 0 && rows_.Count() > 1) {
        // The slots are about to be renumbered, so the lookup maps built on them must stop being
        // trusted.
        NoteRowsChanged();
        // Packing removes the empty slots, so each pointer collected below can be followed without
        // a null test.
        rows_.Pack();
        std::vector<clsRow*> order;
        order.reserve(static_cast<std::size_t>(rows_.Count()));
        bool own = true;
        for (int i = 0; i < rows_.Count(); ++i) {
            order.push_back(rows_.Get(i));
            // One row owned by another row set is enough to send the whole sort through
            // CompareRows, which takes the order list from a row's own owner.
            own = own && order.back()->GetOwner() == this;
        }
        if (own)
            SortOwnRows(order);
        else
            quilbase::TolerantSort(
                order.data(), static_cast<int>(order.size()),
                [](const clsRow* a, const clsRow* b) { return CompareRows(a, b); });
        // The same pointers go back: nothing is deleted and the buffer is kept.
        rows_.Clear({.keepBuffer = true});
        for (clsRow* row : order)
            rows_.Add(row);
    }
    cursor_ = 0;
    return true;
}

// Sorts a list of positions rather than the rows themselves, and rearranges order only at the end.
// The key values go into one table first, as integers if every key allows it, otherwise as cells.
void clsRowSet::SortOwnRows(std::vector<clsRow*>& order) const {
    // The rows are all this row set's, so CompareRows would compare by this
    // order list; each row's key cells are looked up once here instead of
    // on every comparison (Rowsort.h).
    const int count = static_cast<int>(order.size());
    const int keys = orderList_.Count();
    std::vector<int> columns(static_cast<std::size_t>(keys));
    for (int k = 0; k < keys; ++k) {
        const int key = orderList_.ValueAt(k);
        // Keys count columns from one and carry the direction in their sign: 3 is column 2
        // ascending, -3 is column 2 descending. A key of 0 gives -1 here and is skipped wherever
        // columns is used.
        columns[static_cast<std::size_t>(k)] = key > 0 ? key - 1 : -key - 1;
    }
    // The table is laid out row by row, key k of row i at i * keys + k. With two keys, the second
    // key of row 3 is entry 7.
    const std::size_t entries = static_cast<std::size_t>(count) * keys;
    std::vector<int> slots(static_cast<std::size_t>(count));
    std::iota(slots.begin(), slots.end(), 0);
    // Keys all held in plain integer cells, or compact integers, order by
    // their values alone, as SortByKeyCells orders such cells.
    std::vector<int> values(entries);
    // A data row answers its own integers without a cell.
    const auto dataRow = [&order](int i) -> clsRowData* {
        // Only a row that is its own data row may be cast. For other rows the lambda answers null,
        // and their cells are read through ViewField.
        clsRow* row = order[static_cast<std::size_t>(i)];
        return row->GetRowData() == row ? static_cast<clsRowData*>(row) : nullptr;
    };
    // The rows lie anywhere in memory: each is asked for kAhead * 2 rows
    // ahead, and its first key's value kAhead rows ahead, so that reading
    // them does not wait for memory row after row.
    constexpr int kAhead = 8;
    const int firstCol = keys > 0 && orderList_.ValueAt(0) != 0 ? columns[0] : -1;
    bool integers = true;
    for (int i = 0; i < count && integers; ++i) {
        // The row is asked for twice as far ahead as its value because finding the value's place
        // reads the row itself. At i = 0 that is row 16 and the value of row 8; row 16's value is
        // asked for at i = 8.
        if (i + 2 * kAhead < count) Prefetch(order[static_cast<std::size_t>(i + 2 * kAhead)]);
        if (firstCol >= 0 && i + kAhead < count)
            if (const clsRowData* next = dataRow(i + kAhead))
                Prefetch(next->PlainIntPlace(firstCol));
        clsRow* row = order[static_cast<std::size_t>(i)];
        clsRowData* data = dataRow(i);
        // The first key that is no plain integer ends both loops. The values gathered so far are
        // then ignored and the cell path below starts afresh.
        for (int k = 0; k < keys && integers; ++k) {
            // The entry keeps its initial 0 in each row, so a skipped key cannot tell two rows
            // apart.
            if (orderList_.ValueAt(k) == 0) continue;
            const int col = columns[static_cast<std::size_t>(k)];
            int& value = values[static_cast<std::size_t>(i) * keys + k];
            if (data) {
                integers = data->PlainIntAt(col, value);
                continue;
            }
            CompactCell view;
            const clsField* cell = row->ViewField(col, view);
            // A missing cell counts as no integer, and so does a subclass of the int cell, whose
            // order may not be that of its held value.
            integers = cell && typeid(*cell) == typeid(clsTField<int>);
            if (integers) value = static_cast<const clsTField<int>*>(cell)->Held();
        }
    }
    if (integers) {
        SortByIntValues(orderList_, values, slots);
    } else {
        // A value a row keeps compact is seen through its cell, built in
        // views for as long as the sort.
        std::vector<const clsField*> cells(entries);
        // There is one view per entry because the pointers in cells may lead into them; a shared
        // view would be overwritten by the next key, and all must live until SortByKeyCells
        // returns.
        const std::unique_ptr<CompactCell[]> views(new CompactCell[entries]);
        for (int i = 0; i < count; ++i) {
            const std::size_t first = static_cast<std::size_t>(i) * keys;
            for (int k = 0; k < keys; ++k)
                cells[first + k] =
                    orderList_.ValueAt(k) == 0
                        ? nullptr
                        : order[static_cast<std::size_t>(i)]->ViewField(
                              columns[static_cast<std::size_t>(k)], views[first + k]);
        }
        SortByKeyCells(orderList_, cells, slots);
    }
    // slots now names the old position of each new place: with 2, 0, 1 the third row comes first,
    // then the first, then the second.
    std::vector<clsRow*> sorted(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        sorted[static_cast<std::size_t>(i)] =
            order[static_cast<std::size_t>(slots[static_cast<std::size_t>(i)])];
    order.swap(sorted);
}

// Null rows come before all others, and a row without an owner equals any other row. The order
// list is that of a's owner alone, so with rows of two row sets the answer can depend on which one
// is passed first.
int clsRowSet::CompareRows(const clsRow* a, const clsRow* b) {
    if (a == b) return 0;
    if (!a) return -1;
    if (!b) return 1;
    const clsRowSet* owner = a->GetOwner();
    if (!owner) return 0;
    const clsCInts& keys = owner->orderList_;
    for (int k = 0; k < keys.Count(); ++k) {
        const int key = keys.ValueAt(k);
        if (key == 0) continue;
        const int col = key > 0 ? key - 1 : -key - 1;
        const int result = a->CompareField(col, b, col);
        // The first key that differs decides, and a negative key turns its result round: for key
        // -2, a result of 1 on column 1 is returned as -1.
        if (result != 0) return key > 0 ? result : -result;
    }
    return 0;
}

// Answers the first slot at or after the start whose row passes test, or kAfterLast. With
// fromCurrent the row under the cursor is left out: a cursor at 4 starts at 5. A cursor after the
// last row finds nothing, and one before the first starts at 0.
template <class Test> int clsRowSet::FindFirst(bool fromCurrent, bool moveCursor, Test test) {
    int start = 0;
    if (fromCurrent) {
        if (cursor_ == kAfterLast)
            start = rows_.Count();
        else if (cursor_ >= 0)
            start = cursor_ + 1;
    }
    int found = kAfterLast;
    for (int i = start; i < rows_.Count(); ++i) {
        const clsRow* row = rows_.Get(i);
        if (row && test(*row)) {
            found = i;
            break;
        }
    }
    // A miss moves the cursor too, so a following search from the current row finds nothing
    // either.
    if (moveCursor) cursor_ = found;
    return found;
}

// Asks the lookup maps first and scans when they give no list; both ways must agree on the start,
// the answer and the cursor. A null value matches no row.
int clsRowSet::FindRowByField(int col, const clsField* value, bool fromCurrent, bool moveCursor) {
    if (const std::vector<int>* slots = value ? FindEqualSlots(col, *value) : nullptr) {
        int start = 0;
        if (fromCurrent) start = cursor_ == kAfterLast ? rows_.Count() : cursor_ + 1;
        // The lists are ascending, so the first entry not below start is the next match: with
        // slots 2, 5, 9 and the cursor at 5, start is 6 and the answer is 9. A negative cursor
        // gives a start of 0 or less and so the first entry.
        const auto at = std::lower_bound(slots->begin(), slots->end(), start);
        const int found = at == slots->end() ? kAfterLast : *at;
        if (moveCursor) cursor_ = found;
        return found;
    }
    return FindFirst(fromCurrent, moveCursor, [&](const clsRow& row) {
        return value && row.CompareFieldValue(col, value) == 0;
    });
}

// The probe lives only for this call, which is enough because the maps copy keys and never keep
// the cell they were asked with.
int clsRowSet::FindRowByIntColumn(int col, int value, bool fromCurrent, bool moveCursor) {
    clsTIntField probe;
    probe.SetInt(value, 0);
    return FindRowByField(col, &probe, fromCurrent, moveCursor);
}

int clsRowSet::FindRowByStrColumn(int col, const clsString& value, bool fromCurrent,
                                  bool moveCursor) {
    clsTStringField probe;
    probe.SetString(value, 0);
    return FindRowByField(col, &probe, fromCurrent, moveCursor);
}

int clsRowSet::FindRowByIntName(const clsString& name, int value, bool fromCurrent,
                                bool moveCursor) {
    return FindRowByIntColumn(FindField(name), value, fromCurrent, moveCursor);
}

int clsRowSet::FindRowByStrName(const clsString& name, const clsString& value, bool fromCurrent,
                                bool moveCursor) {
    const int col = FindField(name);
    const char letter = GetFieldType(col);
    // For these type letters the text is converted and compared as a number; for the others the
    // column is searched by text.
    if (letter == 'H' || letter == 'I' || letter == 'L')
        return FindRowByIntColumn(col, value.ToInt(), fromCurrent, moveCursor);
    return FindRowByStrColumn(col, value, fromCurrent, moveCursor);
}

// Each column must hold the value at the same index. With fewer values than columns no row
// matches, surplus values are ignored, and with no columns the first row present matches.
int clsRowSet::FindRowByColumns(const clsCInts& columns, const clsCInts& values, bool fromCurrent,
                                bool moveCursor) {
    return FindFirst(fromCurrent, moveCursor, [&](const clsRow& row) {
        for (int i = 0; i < columns.Count(); ++i)
            if (i >= values.Count() || row.GetInt(columns.ValueAt(i), -1) != values.ValueAt(i))
                return false;
        return true;
    });
}

// Both ends belong to the range: a row with 10 in the from field and 20 in the to field is found
// for 10, 15 and 20. The search begins at the first slot wherever the cursor stands.
int clsRowSet::FindRowByRange(const clsString& fromField, const clsString& toField,
                              const clsField* value, bool moveCursor) {
    const int from = FindField(fromField);
    const int to = FindField(toField);
    return FindFirst(false, moveCursor, [&](const clsRow& row) {
        return value && row.CompareFieldValue(from, value) < 1 &&
               row.CompareFieldValue(to, value) >= 0;
    });
}

// Finds a row for each text, starting from slot 0 every time, so one row may answer several texts.
// The first text without a match ends the call with false, and out then keeps what the earlier
// texts added.
bool clsRowSet::SearchRows(const clsString& name, const clsCStrings& texts, clsCInts& out,
                           int flags) {
    out.Clear({.deleteItems = true});
    // Here -1 stands for a search through every column, which is why a name that is given but not
    // found has to be turned away separately below.
    const int col = name.IsEmpty() ? -1 : FindField(name);
    if ((!name.IsEmpty() && col < 0) || rows_.Count() == 0) return false;
    for (int t = 0; t < texts.Count(); ++t) {
        const clsString text = texts.ValueAt(t);
        const auto matches = [&](const clsRow& row) {
            if (col >= 0) return text.Match(row.GetString(col, 0), flags, false) != 0;
            for (int c = 0; c < row.GetColCount(); ++c) {
                CompactCell view;
                const clsField* cell = row.ViewField(c, view);
                if (cell && cell->GetString(0).Match(text, flags, false) != 0) return true;
            }
            return false;
        };
        int found = -1;
        for (int i = 0; i < rows_.Count() && found < 0; ++i)
            if (const clsRow* row = rows_.Get(i); row && matches(*row)) found = i;
        if (found < 0) return false;
        // found was set only for a row that exists, so the row can be followed without a test.
        out.AddValue(rows_.Get(found)->GetId(), 1);
    }
    return true;
}

// Measures the text form of each cell; a row set without rows gives 0.
int clsRowSet::GetMaxColumnWidth(int col) const {
    int widest = 0;
    for (int i = 0; i < rows_.Count(); ++i)
        if (const clsRow* row = rows_.Get(i)) {
            const int length = row->GetString(col, 0).Length();
            if (length > widest) widest = length;
        }
    return widest;
}

// 0 stands both for a false condition and for having no parser, and CountRows and FilterRows treat
// either as a row that does not qualify.
int clsRowSet::EvaluateForRow(const clsString& expression, int row) {
    clsParser* parser = archive_ ? archive_->GetCurrentUser() : nullptr;
    if (!parser) return 0;
    // The variables must be set for this row before the text is computed, or the expression would
    // not see the row's values.
    AddVariables(GetName(), row);
    return parser->ComputeText(expression, false, false).ToInt();
}

// With firstOnly the answer is 0 or 1, and rows after the first match are not evaluated.
int clsRowSet::CountRows(const clsString& expression, bool firstOnly) {
    int count = 0;
    for (int i = 0; i < rows_.Count(); ++i) {
        if (!rows_.Get(i) || EvaluateForRow(expression, i) == 0) continue;
        ++count;
        if (firstOnly) break;
    }
    return count;
}

int clsRowSet::FilterRows(const clsString& expression) {
    // Packing waits until after the loop, so i keeps naming the same slots while rows are removed.
    for (int i = 0; i < rows_.Count(); ++i)
        if (rows_.Get(i) && EvaluateForRow(expression, i) == 0) RemoveRow(i);
    rows_.Pack();
    NoteRowsChanged();
    // The cursor is a slot number: if ten rows shrink to four, a cursor at 6 has no slot left and
    // goes after the last row.
    if (cursor_ >= rows_.Count()) cursor_ = kAfterLast;
    return rows_.Count();
}

} // namespace zorvan
