#include "table/Clsrowcells.h"

#include "QuilBase/Slotarray.h"
#include "table/Cellheap.h"
#include "table/Clsfield.h"
#include "table/Fieldtypes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>

namespace zorvan {

namespace {

static_assert(sizeof(clsField*) % kFieldAlign == 0, "cells after the slots stay aligned");

// The growth of clsPCollection::Add, so AddField one cell at a time grows as
// it did.
int GrowthFor(int count, int capacity) {
    return std::max(count + 2, capacity * 5 / 4 + 1);
}

// The block of a row of kLaidOutColumns columns or fewer, worked out from its
// letters: the block's bytes and, per column, where its cell starts (from the
// block's start) and what builds it. Every row of a table has the same, so a
// thread keeps the layouts of the last kLayouts letters it built rows of,
// keyed by the letters themselves: a table's rows, loaded or added one after
// the other, look their letters up once, and a definition whose letters
// change finds or makes another entry. Plain arrays, so the cache needs no
// destructor at the thread's end.
constexpr int kLaidOutColumns = 128;
constexpr int kLayouts = 4;

struct Layout {
    int count = 0; // 0: an unused entry
    std::size_t bytes = 0;
    char letters[kLaidOutColumns] = {};
    std::uint32_t offsets[kLaidOutColumns] = {};
    FieldBuilder builders[kLaidOutColumns] = {};
};

struct Layouts {
    Layout entries[kLayouts];
    int next = 0; // the entry a new layout replaces
};

constinit thread_local Layouts tLayouts;

// The layout of the n letters, or null when n is beyond kLaidOutColumns.
const Layout* LayoutFor(const char* letters, int n) {
    if (n > kLaidOutColumns) return nullptr;
    Layouts& cache = tLayouts;
    for (const Layout& layout : cache.entries)
        if (layout.count == n && std::memcmp(layout.letters, letters, static_cast<std::size_t>(n)) == 0)
            return &layout;
    Layout& layout = cache.entries[cache.next];
    cache.next = (cache.next + 1) % kLayouts;
    layout.count = 0; // unused until it is whole
    std::size_t at = sizeof(clsField*) * static_cast<std::size_t>(n);
    for (int i = 0; i < n; ++i) {
        layout.letters[i] = letters[i];
        layout.offsets[i] = static_cast<std::uint32_t>(at);
        layout.builders[i] = FieldBuilderForLetter(letters[i]);
        at += FieldBytesForLetter(letters[i]);
    }
    layout.bytes = at;
    layout.count = n;
    return &layout;
}

} // namespace

void clsRowCells::Build(const quilbase::clsString& letters) {
    Clear();
    const int n = letters.Length();
    if (n == 0) return;
    const Layout* layout = LayoutFor(letters.c_str(), n);
    std::size_t bytes = sizeof(clsField*) * static_cast<std::size_t>(n);
    if (layout)
        bytes = layout->bytes;
    else
        for (int i = 0; i < n; ++i)
            bytes += FieldBytesForLetter(letters[i]);
    block_ = static_cast<char*>(cellheap::Allocate(bytes));
    blockBytes_ = bytes;
    slots_ = reinterpret_cast<clsField**>(block_);
    std::memset(static_cast<void*>(slots_), 0, sizeof(clsField*) * static_cast<std::size_t>(n));
    capacity_ = n;
    // Counted before each cell is built, so a cell that raises leaves every
    // earlier one to Clear.
    if (layout) {
        for (int i = 0; i < n; ++i) {
            count_ = i + 1;
            if (const FieldBuilder build = layout->builders[i])
                slots_[i] = build(block_ + layout->offsets[i]);
        }
        return;
    }
    char* at = block_ + sizeof(clsField*) * static_cast<std::size_t>(n);
    for (int i = 0; i < n; ++i) {
        count_ = i + 1;
        slots_[i] = BuildFieldForLetter(letters[i], at);
        at += FieldBytesForLetter(letters[i]);
    }
}

int clsRowCells::Add(clsField* cell) {
    if (count_ >= capacity_) {
        const int capacity = GrowthFor(count_, capacity_);
        auto* fresh = quilbase::AllocateSlots<clsField*>(capacity);
        if (!fresh) return -1;
        if (count_ > 0)
            std::memcpy(static_cast<void*>(fresh), slots_,
                        sizeof(clsField*) * static_cast<std::size_t>(count_));
        if (!SlotsInBlock()) quilbase::FreeSlots(slots_);
        slots_ = fresh;
        capacity_ = capacity;
    }
    slots_[count_] = cell;
    return count_++;
}

bool clsRowCells::Replace(int i, clsField* cell) {
    if (i < 0 || i >= count_) return false;
    clsField* old = slots_[i];
    slots_[i] = cell;
    if (old != cell) End(old);
    return true;
}

bool clsRowCells::Remove(int i) {
    if (i < 0 || i >= count_) return false;
    clsField* old = slots_[i];
    std::memmove(static_cast<void*>(slots_ + i), slots_ + i + 1,
                 sizeof(clsField*) * static_cast<std::size_t>(count_ - i - 1));
    --count_;
    slots_[count_] = nullptr;
    while (count_ > 0 && slots_[count_ - 1] == nullptr)
        --count_;
    End(old);
    return true;
}

bool clsRowCells::Swap(int i, int j) {
    if (i < 0 || j < 0 || i >= count_ || j >= count_) return false;
    std::swap(slots_[i], slots_[j]);
    return true;
}

bool clsRowCells::Move(int from, int to) {
    if (from < 0 || to < 0 || from >= count_ || to >= count_ || from == to) return false;
    quilbase::MoveSlot(slots_, from, to);
    return true;
}

void clsRowCells::Clear() {
    for (int i = 0; i < count_; ++i) {
        clsField* cell = slots_[i];
        slots_[i] = nullptr;
        End(cell);
    }
    count_ = 0;
    FreeStorage();
}

bool clsRowCells::InBlock(const clsField* cell) const {
    const std::less_equal<const void*> atOrBefore;
    return block_ && cell && atOrBefore(block_, cell) && !atOrBefore(block_ + blockBytes_, cell);
}

void clsRowCells::End(clsField* cell) {
    if (!cell) return;
    if (InBlock(cell))
        cell->~clsField();
    else
        delete cell;
}

void clsRowCells::FreeStorage() {
    if (!SlotsInBlock()) quilbase::FreeSlots(slots_);
    if (block_) cellheap::Release(block_, blockBytes_);
    block_ = nullptr;
    blockBytes_ = 0;
    slots_ = nullptr;
    capacity_ = 0;
}

} // namespace zorvan
