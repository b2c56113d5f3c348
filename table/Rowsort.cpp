// Rowsort: the order list read from an order text and the order of a row
// set's own rows from their key cells (Rowsort.h).
#include "table/Rowsort.h"

#include "QuilBase/Stringtokens.h"
#include "QuilBase/Tolerantsort.h"
#include "table/Clsfield.h"
#include "table/Clsrowset.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <numeric>
#include <span>
#include <typeinfo>
#include <utility>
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

// A slot and one key's value as an unsigned number whose order is the key's
// order: the sign bit turned for an ascending key, every bit for a
// descending one. Eight bytes, so a pass over the items reads no other
// memory.
struct RadixItem {
    std::uint32_t key;
    int slot;
};

std::uint32_t RadixKey(int value, int sign) {
    const std::uint32_t biased = static_cast<std::uint32_t>(value) ^ 0x80000000u;
    return sign > 0 ? biased : ~biased;
}

// Below this count an insertion sort costs less than the counting passes.
constexpr std::size_t kFewItems = 32;

// Sorts items by key, stably: equal keys keep the order they come in. One
// counting pass per byte of the key from the lowest (least significant digit
// first), passing over a byte that every item shares; the passes take the
// time of a few reads of the items, whatever their count. scratch holds
// as many items.
void SortByRadixKey(RadixItem*& items, RadixItem*& scratch, std::size_t count) {
    if (count < kFewItems) {
        for (std::size_t i = 1; i < count; ++i) {
            const RadixItem item = items[i];
            std::size_t j = i;
            for (; j > 0 && items[j - 1].key > item.key; --j)
                items[j] = items[j - 1];
            items[j] = item;
        }
        return;
    }
    std::array<std::array<std::uint32_t, 256>, 4> counts{};
    for (std::size_t i = 0; i < count; ++i)
        for (unsigned byte = 0; byte < 4; ++byte)
            ++counts[byte][(items[i].key >> (8 * byte)) & 0xFFu];
    for (unsigned byte = 0; byte < 4; ++byte) {
        const unsigned shift = 8 * byte;
        std::array<std::uint32_t, 256>& at = counts[byte];
        if (at[(items[0].key >> shift) & 0xFFu] == count) continue;
        std::uint32_t start = 0;
        for (std::uint32_t& bucket : at) {
            const std::uint32_t size = bucket;
            bucket = start;
            start += size;
        }
        for (std::size_t i = 0; i < count; ++i)
            scratch[at[(items[i].key >> shift) & 0xFFu]++] = items[i];
        std::swap(items, scratch);
    }
}

// Keys whose values span less than this many times the rows are dense (the
// usual ids): one counting pass over the rows orders them, its counters no
// larger than a few lists of the rows.
constexpr std::size_t kDenseSpan = 2;

// Puts order in the order of one key (keyOf(slot) its unsigned form, as
// RadixKey gives it, low the lowest of them, span their highest less low),
// stably: counters of each value, then each slot moved to its value's next
// place, in one pass over the rows in the order they stand.
template <class KeyOf>
void SortByDenseKey(std::vector<int>& order, KeyOf keyOf, std::uint32_t low, std::size_t span) {
    std::vector<std::uint32_t> next(span + 2, 0);
    for (const int slot : order)
        ++next[keyOf(slot) - low + 1];
    for (std::size_t v = 1; v < next.size(); ++v)
        next[v] += next[v - 1];
    std::vector<int> moved(order.size());
    for (const int slot : order)
        moved[next[keyOf(slot) - low]++] = slot;
    order.swap(moved);
}

} // namespace

void SortByIntValues(const clsCInts& orderList, std::span<const int> values,
                     std::vector<int>& order) {
    const std::size_t count = order.size();
    const std::size_t keys = static_cast<std::size_t>(orderList.Count());
    if (count < 2 || keys == 0) return;
    const std::vector<int> signs = KeySigns(orderList);
    std::unique_ptr<RadixItem[]> first;
    std::unique_ptr<RadixItem[]> second;
    // The last key first: each sort is stable, so a key keeps the order of
    // the keys after it among the rows it finds equal.
    for (std::size_t k = keys; k-- > 0;) {
        const int sign = signs[k];
        if (sign == 0) continue;
        const auto keyOf = [&](int slot) {
            return RadixKey(values[static_cast<std::size_t>(slot) * keys + k], sign);
        };
        std::uint32_t low = keyOf(order[0]);
        std::uint32_t high = low;
        for (const int slot : order) {
            const std::uint32_t key = keyOf(slot);
            low = std::min(low, key);
            high = std::max(high, key);
        }
        const std::size_t span = high - low;
        if (count >= kFewItems && span < kDenseSpan * count) {
            SortByDenseKey(order, keyOf, low, span);
            continue;
        }
        if (!first) {
            first = std::make_unique_for_overwrite<RadixItem[]>(count);
            if (count >= kFewItems) second = std::make_unique_for_overwrite<RadixItem[]>(count);
        }
        RadixItem* items = first.get();
        RadixItem* scratch = second.get();
        for (std::size_t i = 0; i < count; ++i)
            items[i] = {keyOf(order[i]), order[i]};
        SortByRadixKey(items, scratch, count);
        for (std::size_t i = 0; i < count; ++i)
            order[i] = items[i].slot;
    }
}

void PlaceByIntValues(const clsCInts& orderList, std::span<const int> values,
                      std::span<int> places) {
    const std::size_t count = places.size();
    const std::size_t keys = static_cast<std::size_t>(orderList.Count());
    const int sign = keys == 1 ? KeySigns(orderList)[0] : 0;
    if (count >= kFewItems && sign != 0) {
        const auto keyOf = [&](std::size_t slot) { return RadixKey(values[slot], sign); };
        std::uint32_t low = keyOf(0);
        std::uint32_t high = low;
        for (std::size_t slot = 0; slot < count; ++slot) {
            const std::uint32_t key = keyOf(slot);
            low = std::min(low, key);
            high = std::max(high, key);
        }
        const std::size_t span = high - low;
        if (span < kDenseSpan * count) {
            // As SortByDenseKey orders them: by key, equal keys in slot order.
            std::vector<std::uint32_t> next(span + 2, 0);
            for (std::size_t slot = 0; slot < count; ++slot)
                ++next[keyOf(slot) - low + 1];
            for (std::size_t v = 1; v < next.size(); ++v)
                next[v] += next[v - 1];
            for (std::size_t slot = 0; slot < count; ++slot)
                places[slot] = static_cast<int>(next[keyOf(slot) - low]++);
            return;
        }
    }
    std::vector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    SortByIntValues(orderList, values, order);
    for (std::size_t p = 0; p < count; ++p)
        places[static_cast<std::size_t>(order[p])] = static_cast<int>(p);
}

void SortByKeyCells(const clsCInts& orderList, std::span<const clsField* const> cells,
                    std::vector<int>& order) {
    const int count = static_cast<int>(order.size());
    const int keys = orderList.Count();
    const std::vector<int> signs = KeySigns(orderList);
    // Keys all held in integer cells (the usual ids) compare as the cells
    // would, without a call per cell.
    bool integers = true;
    for (std::size_t c = 0; integers && c < cells.size(); ++c) {
        const clsField* cell = cells[c];
        integers = signs[c % static_cast<std::size_t>(keys)] == 0 ||
                   (cell && typeid(*cell) == typeid(clsTField<int>));
    }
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
