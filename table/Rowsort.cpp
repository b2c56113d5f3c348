// Rowsort: the order list read from an order text and the order of a row
// set's own rows from their key cells (Rowsort.h).
#include "table/Rowsort.h"

#include "QuilBase/Stringtokens.h"
#include "QuilBase/Tolerantsort.h"
#include "table/Clsfield.h"
#include "table/Clsrowset.h"

#include <typeinfo>
#include <vector>

namespace zorvan {

using quilbase::clsCInts;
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

} // namespace zorvan
