// Rowsetsearch: the ordering of a row set's rows and the ways of finding
// rows in it (by value, range, text and formula). Part of clsRowSet.
//
// Rows are sorted with the tolerant quicksort: CompareRows is no strict weak
// order (a NaN equals everything), which std::sort may not be given.
#include "QuilBase/Stringtokens.h"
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

bool ReadOrderList(const clsRowSet& rowSet, const clsString& orderText, clsCInts& keys) {
    clsCInts read;
    std::vector<clsString> tokens;
    quilbase::Tokenize(orderText, ",", tokens);
    for (clsString token : tokens) {
        token.Trim(' ');
        if (token.IsEmpty() || token == ",") continue;
        const int blank = token.Find(' ');
        const clsString name = blank < 0 ? token : quilbase::Left(token, blank);
        if (name.IsEmpty()) continue;
        clsString direction = blank < 0 ? clsString() : quilbase::Rest(token, blank + 1);
        direction.Trim(' ');
        const int col = rowSet.FindField(name);
        if (col < 0) return false;
        read.AddValue(direction.Compare("desc", false) == 0 ? -(col + 1) : col + 1, 1);
    }
    keys = read;
    return true;
}

namespace {

// The sign each key of an order list sorts by: 1 ascending, -1 descending,
// 0 for a key that orders nothing.
std::vector<int> KeySigns(const clsCInts& orderList) {
    std::vector<int> signs(static_cast<std::size_t>(orderList.Count()));
    for (int k = 0; k < orderList.Count(); ++k) {
        const int key = orderList.ValueAt(k);
        signs[static_cast<std::size_t>(k)] = key > 0 ? 1 : (key < 0 ? -1 : 0);
    }
    return signs;
}

} // namespace

void SortByIntValues(const clsCInts& orderList, const std::vector<int>& values,
                     std::vector<int>& order) {
    const int count = static_cast<int>(order.size());
    const int keys = orderList.Count();
    const std::vector<int> signs = KeySigns(orderList);
    // The first key's value travels with its slot in eight bytes, so the
    // usual sort on one key reads no other memory, and its items stay in the
    // cache three times longer than with a row pointer beside them.
    struct IntKeyed {
        int first;
        int slot;
    };
    std::vector<IntKeyed> byValue(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const int slot = order[static_cast<std::size_t>(i)];
        byValue[static_cast<std::size_t>(i)] = {
            keys > 0 ? values[static_cast<std::size_t>(slot) * static_cast<std::size_t>(keys)] : 0,
            slot};
    }
    const int firstSign = keys > 0 ? signs[0] : 0;
    const auto compare = [&](const IntKeyed& a, const IntKeyed& b) {
        if (a.slot == b.slot) return 0;
        if (firstSign != 0 && a.first != b.first) return a.first < b.first ? -firstSign : firstSign;
        for (int k = 1; k < keys; ++k) {
            const int sign = signs[static_cast<std::size_t>(k)];
            const int x = values[static_cast<std::size_t>(a.slot) * keys + k];
            const int y = values[static_cast<std::size_t>(b.slot) * keys + k];
            if (sign == 0 || x == y) continue;
            return x < y ? -sign : sign;
        }
        return 0;
    };
    // One key answers as compare does in fewer steps: a slot equals itself
    // by its value anyway.
    const auto compareOne = [firstSign](const IntKeyed& a, const IntKeyed& b) {
        return a.first < b.first ? -firstSign : (b.first < a.first ? firstSign : 0);
    };
    if (keys == 1)
        quilbase::TolerantSort(byValue.data(), count, compareOne);
    else
        quilbase::TolerantSort(byValue.data(), count, compare);
    for (int i = 0; i < count; ++i)
        order[static_cast<std::size_t>(i)] = byValue[static_cast<std::size_t>(i)].slot;
}

void SortByKeyCells(const clsCInts& orderList, const std::vector<const clsField*>& cells,
                    std::vector<int>& order) {
    const int count = static_cast<int>(order.size());
    const int keys = orderList.Count();
    const std::vector<int> signs = KeySigns(orderList);
    // Keys all held in integer cells (the usual ids) compare as the cells
    // would, without a call per cell.
    bool integers = true;
    for (std::size_t c = 0; integers && c < cells.size(); ++c)
        integers = signs[c % static_cast<std::size_t>(keys)] == 0 ||
                   (cells[c] && typeid(*cells[c]) == typeid(clsTField<int>));
    if (integers) {
        std::vector<int> values(cells.size());
        for (std::size_t c = 0; c < cells.size(); ++c)
            if (cells[c])
                values[c] = *static_cast<const clsTField<int>*>(cells[c])->GetValueAddress();
        SortByIntValues(orderList, values, order);
        return;
    }
    quilbase::TolerantSort(order.data(), count, [&](int a, int b) {
        if (a == b) return 0;
        const clsField* const* x = cells.data() + static_cast<std::size_t>(a) * keys;
        const clsField* const* y = cells.data() + static_cast<std::size_t>(b) * keys;
        for (int k = 0; k < keys; ++k) {
            const int sign = signs[static_cast<std::size_t>(k)];
            if (sign == 0) continue;
            const int result = !x[k] ? (y[k] ? -1 : 0) : x[k]->CompareSameType(y[k]);
            if (result != 0) return sign * result;
        }
        return 0;
    });
}

bool clsRowSet::Sort(const clsString& orderText) {
    if (!orderText.IsEmpty() && rows_.Count() > 1 && !ReadOrderList(*this, orderText, orderList_))
        return false;
    if (orderList_.Count() > 0 && rows_.Count() > 1) {
        NoteRowsChanged();
        rows_.Pack();
        std::vector<clsRow*> order;
        order.reserve(static_cast<std::size_t>(rows_.Count()));
        bool own = true;
        for (int i = 0; i < rows_.Count(); ++i) {
            order.push_back(rows_.Get(i));
            own = own && order.back()->GetOwner() == this;
        }
        if (own)
            SortOwnRows(order);
        else
            quilbase::TolerantSort(
                order.data(), static_cast<int>(order.size()),
                [](const clsRow* a, const clsRow* b) { return CompareRows(a, b); });
        // The same pointers go back: nothing is deleted and the buffer is kept.
        rows_.Clear(false, true);
        for (clsRow* row : order)
            rows_.Add(row);
    }
    cursor_ = 0;
    return true;
}

void clsRowSet::SortOwnRows(std::vector<clsRow*>& order) const {
    // The rows are all this row set's, so CompareRows would compare by this
    // order list; each row's key cells are looked up once here instead of
    // on every comparison (Rowsort.h).
    const int count = static_cast<int>(order.size());
    const int keys = orderList_.Count();
    std::vector<int> columns(static_cast<std::size_t>(keys));
    for (int k = 0; k < keys; ++k) {
        const int key = orderList_.ValueAt(k);
        columns[static_cast<std::size_t>(k)] = key > 0 ? key - 1 : -key - 1;
    }
    std::vector<const clsField*> cells(static_cast<std::size_t>(count) * keys);
    for (int i = 0; i < count; ++i) {
        const clsField** at = cells.data() + static_cast<std::size_t>(i) * keys;
        for (int k = 0; k < keys; ++k)
            at[k] = orderList_.ValueAt(k) == 0 ? nullptr
                                               : order[static_cast<std::size_t>(i)]->GetField(
                                                     columns[static_cast<std::size_t>(k)]);
    }
    std::vector<int> slots(static_cast<std::size_t>(count));
    std::iota(slots.begin(), slots.end(), 0);
    SortByKeyCells(orderList_, cells, slots);
    std::vector<clsRow*> sorted(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        sorted[static_cast<std::size_t>(i)] =
            order[static_cast<std::size_t>(slots[static_cast<std::size_t>(i)])];
    order.swap(sorted);
}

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
        if (result != 0) return key > 0 ? result : -result;
    }
    return 0;
}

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
    if (moveCursor) cursor_ = found;
    return found;
}

int clsRowSet::FindRowByField(int col, const clsField* value, bool fromCurrent, bool moveCursor) {
    if (const std::vector<int>* slots = value ? FindEqualSlots(col, *value) : nullptr) {
        int start = 0;
        if (fromCurrent) start = cursor_ == kAfterLast ? rows_.Count() : cursor_ + 1;
        const auto at = std::lower_bound(slots->begin(), slots->end(), start);
        const int found = at == slots->end() ? kAfterLast : *at;
        if (moveCursor) cursor_ = found;
        return found;
    }
    return FindFirst(fromCurrent, moveCursor, [&](const clsRow& row) {
        return value && row.CompareFieldValue(col, value) == 0;
    });
}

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
    if (letter == 'H' || letter == 'I' || letter == 'L')
        return FindRowByIntColumn(col, value.ToInt(), fromCurrent, moveCursor);
    return FindRowByStrColumn(col, value, fromCurrent, moveCursor);
}

int clsRowSet::FindRowByColumns(const clsCInts& columns, const clsCInts& values, bool fromCurrent,
                                bool moveCursor) {
    return FindFirst(fromCurrent, moveCursor, [&](const clsRow& row) {
        for (int i = 0; i < columns.Count(); ++i)
            if (i >= values.Count() || row.GetInt(columns.ValueAt(i), -1) != values.ValueAt(i))
                return false;
        return true;
    });
}

int clsRowSet::FindRowByRange(const clsString& fromField, const clsString& toField,
                              const clsField* value, int /*reserved*/, bool moveCursor) {
    const int from = FindField(fromField);
    const int to = FindField(toField);
    return FindFirst(false, moveCursor, [&](const clsRow& row) {
        return value && row.CompareFieldValue(from, value) < 1 &&
               row.CompareFieldValue(to, value) >= 0;
    });
}

bool clsRowSet::SearchRows(const clsString& name, const clsCStrings& texts, clsCInts& out,
                           int flags) {
    out.Clear(true, false);
    const int col = name.IsEmpty() ? -1 : FindField(name);
    if ((!name.IsEmpty() && col < 0) || rows_.Count() == 0) return false;
    for (int t = 0; t < texts.Count(); ++t) {
        const clsString text = texts.ValueAt(t);
        const auto matches = [&](const clsRow& row) {
            if (col >= 0) return text.Match(row.GetString(col, 0), flags, false) != 0;
            for (int c = 0; c < row.GetColCount(); ++c) {
                const clsField* cell = row.GetField(c);
                if (cell && cell->GetString(0).Match(text, flags, false) != 0) return true;
            }
            return false;
        };
        int found = -1;
        for (int i = 0; i < rows_.Count() && found < 0; ++i)
            if (const clsRow* row = rows_.Get(i); row && matches(*row)) found = i;
        if (found < 0) return false;
        out.AddValue(rows_.Get(found)->GetId(), 1);
    }
    return true;
}

int clsRowSet::GetMaxColumnWidth(int col) const {
    int widest = 0;
    for (int i = 0; i < rows_.Count(); ++i)
        if (const clsRow* row = rows_.Get(i)) {
            const int length = row->GetString(col, 0).Length();
            if (length > widest) widest = length;
        }
    return widest;
}

int clsRowSet::EvaluateForRow(const clsString& expression, int row) {
    clsParser* parser = archive_ ? archive_->GetCurrentUser() : nullptr;
    if (!parser) return 0;
    AddVariables(GetName(), row);
    return parser->ComputeText(expression, false, false).ToInt();
}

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
    for (int i = 0; i < rows_.Count(); ++i)
        if (rows_.Get(i) && EvaluateForRow(expression, i) == 0) RemoveRow(i);
    rows_.Pack();
    NoteRowsChanged();
    if (cursor_ >= rows_.Count()) cursor_ = kAfterLast;
    return rows_.Count();
}

} // namespace zorvan
