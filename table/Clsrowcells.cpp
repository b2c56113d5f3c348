#include "table/Clsrowcells.h"

#include "QuilBase/Slotarray.h"
#include "table/Cellheap.h"
#include "table/Clsfield.h"
#include "table/Fieldtypes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zorvan {

namespace {

// The growth of clsPCollection::Add, so AddField one cell at a time grows as
// it did.
int GrowthFor(int count, int capacity) {
    return std::max(count + 2, capacity * 5 / 4 + 1);
}

// A layout with what making a block needs beside the offsets: the letters it
// was worked out for and, per column, what builds the cell.
struct LaidOutLetters : RowCellLayout {
    std::string letters;
    std::vector<FieldBuilder> builders;
    // Per column: where the cell's bytes start (its clsField may start later
    // in them).
    std::vector<std::uint32_t> starts;
};

// Every layout the process has made, by its letters. Entries are never
// dropped (invariant 6): there are as many as different strings of letters
// rows were built from, one per table definition the process has seen.
struct LayoutRegistry {
    std::mutex lock;
    std::unordered_map<std::string, std::unique_ptr<LaidOutLetters>> byLetters;
};

LayoutRegistry& Registry() {
    // Made once and kept to the end, so a thread building rows while the
    // process exits still finds it.
    static LayoutRegistry* const registry = new LayoutRegistry;
    return *registry;
}

// Works out the layout of the letters: each letter's cell after the one
// before, and where the clsField of each starts in its bytes (a cell is
// built once in a scratch block to see it).
std::unique_ptr<LaidOutLetters> MakeLayout(std::string_view letters) {
    auto layout = std::make_unique<LaidOutLetters>();
    const std::size_t n = letters.size();
    layout->letters.assign(letters);
    layout->offsets.resize(n);
    layout->starts.resize(n);
    layout->builders.resize(n);
    std::size_t at = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t bytes = FieldBytesForLetter(letters[i]);
        const FieldBuilder build = FieldBuilderForLetter(letters[i]);
        if (at > RowCellLayout::kNoCell - 1 - bytes) throw std::bad_alloc();
        layout->builders[i] = build;
        layout->starts[i] = static_cast<std::uint32_t>(at);
        layout->offsets[i] = RowCellLayout::kNoCell;
        if (build) {
            const std::unique_ptr<std::max_align_t[]> scratch(
                new std::max_align_t[bytes / sizeof(std::max_align_t) + 1]);
            clsField* cell = build(scratch.get());
            const auto base =
                reinterpret_cast<const char*>(cell) - reinterpret_cast<const char*>(scratch.get());
            cell->~clsField();
            layout->offsets[i] = static_cast<std::uint32_t>(at + static_cast<std::size_t>(base));
        }
        at += bytes;
    }
    // A row of formula letters alone still has a block of its own.
    layout->bytes = std::max(at, kFieldAlign);
    return layout;
}

// A thread keeps the layouts of the last kRecent letters it built rows of: a
// table's rows, loaded or added one after the other, find theirs without
// taking the registry's lock. Plain pointers, so the cache needs no
// destructor at the thread's end.
constexpr int kRecent = 4;

struct RecentLayouts {
    const LaidOutLetters* entries[kRecent] = {};
    int next = 0; // the entry a new layout replaces
};

constinit thread_local RecentLayouts tRecent;

const LaidOutLetters& LayoutFor(std::string_view letters) {
    RecentLayouts& recent = tRecent;
    for (const LaidOutLetters* layout : recent.entries)
        if (layout && layout->letters == letters) return *layout;
    LayoutRegistry& registry = Registry();
    const LaidOutLetters* found = nullptr;
    {
        const std::lock_guard<std::mutex> hold(registry.lock);
        std::unique_ptr<LaidOutLetters>& entry = registry.byLetters[std::string(letters)];
        if (!entry) {
            try {
                entry = MakeLayout(letters);
            } catch (...) {
                registry.byLetters.erase(std::string(letters));
                throw;
            }
        }
        found = entry.get();
    }
    recent.entries[recent.next] = found;
    recent.next = (recent.next + 1) % kRecent;
    return *found;
}

} // namespace

void clsRowCells::Build(const quilbase::clsString& letters) {
    Clear();
    const int n = letters.Length();
    if (n == 0) return;
    const LaidOutLetters& layout = LayoutFor(letters.View());
    block_ = static_cast<char*>(cellheap::Allocate(layout.bytes));
    layout_ = &layout;
    // Counted after each cell is built, so a cell that raises leaves every
    // earlier one to Clear.
    for (int i = 0; i < n; ++i) {
        const auto col = static_cast<std::size_t>(i);
        if (const FieldBuilder build = layout.builders[col]) build(block_ + layout.starts[col]);
        count_ = i + 1;
    }
    capacity_ = n;
}

bool clsRowCells::OwnSlots(int capacity) {
    // Room for every cell there is (a Build cut short by a raising cell
    // leaves count_ cells and no capacity).
    capacity = std::max(capacity, count_);
    auto* fresh = quilbase::AllocateSlots<clsField*>(capacity);
    if (!fresh) return false;
    for (int i = 0; i < count_; ++i)
        fresh[i] = Get(i);
    if (slots_) quilbase::FreeSlots(slots_);
    slots_ = fresh;
    capacity_ = capacity;
    return true;
}

void clsRowCells::NeedSlots() {
    if (!slots_ && !OwnSlots(std::max(capacity_, 1))) throw std::bad_alloc();
}

int clsRowCells::Add(clsField* cell) {
    if (count_ >= capacity_) {
        if (!OwnSlots(GrowthFor(count_, capacity_))) return -1;
    } else if (!slots_ && !OwnSlots(capacity_)) {
        return -1;
    }
    slots_[count_] = cell;
    return count_++;
}

bool clsRowCells::Replace(int i, clsField* cell) {
    if (i < 0 || i >= count_) return false;
    clsField* old = Get(i);
    if (old == cell) return true;
    if (!slots_ && !OwnSlots(std::max(capacity_, 1))) {
        End(cell);
        throw std::bad_alloc();
    }
    slots_[i] = cell;
    End(old);
    return true;
}

bool clsRowCells::Remove(int i) {
    if (i < 0 || i >= count_) return false;
    NeedSlots();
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
    if (i == j) return true;
    NeedSlots();
    std::swap(slots_[i], slots_[j]);
    return true;
}

bool clsRowCells::Move(int from, int to) {
    if (from < 0 || to < 0 || from >= count_ || to >= count_ || from == to) return false;
    NeedSlots();
    quilbase::MoveSlot(slots_, from, to);
    return true;
}

void clsRowCells::Clear() {
    if (slots_) {
        for (int i = 0; i < count_; ++i) {
            clsField* cell = slots_[i];
            slots_[i] = nullptr;
            End(cell);
        }
    } else {
        // Without slots every cell is the block's own; none is reachable
        // once the count is 0.
        const int n = count_;
        count_ = 0;
        for (int i = 0; i < n; ++i)
            if (clsField* cell = LaidOut(i)) cell->~clsField();
    }
    count_ = 0;
    FreeStorage();
}

bool clsRowCells::InBlock(const clsField* cell) const {
    const std::less_equal<const void*> atOrBefore;
    return block_ && cell && atOrBefore(block_, cell) && !atOrBefore(block_ + layout_->bytes, cell);
}

void clsRowCells::End(clsField* cell) {
    if (!cell) return;
    if (InBlock(cell))
        cell->~clsField();
    else
        delete cell;
}

void clsRowCells::FreeStorage() {
    if (slots_) quilbase::FreeSlots(slots_);
    if (block_) cellheap::Release(block_, layout_->bytes);
    block_ = nullptr;
    layout_ = nullptr;
    slots_ = nullptr;
    capacity_ = 0;
}

} // namespace zorvan
