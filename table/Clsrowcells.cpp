#include "table/Clsrowcells.h"

#include "QuilBase/Slotarray.h"
#include "table/Cellheap.h"
#include "table/Clsfield.h"
#include "table/Compactcells.h"
#include "table/Fieldtypes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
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

// A layout with the letters it was worked out for.
struct LaidOutLetters : RowCellLayout {
    std::string letters;
};

// Every layout the process has made, by its letters. Entries are never
// dropped (invariant 6): there are as many as different strings of letters
// rows were built from, one per table definition the process has seen.
struct LayoutRegistry {
    std::mutex lock;
    std::unordered_map<std::string, std::unique_ptr<LaidOutLetters>> byLetters;
    std::uint32_t lastNumber = 0; // the last given
};

LayoutRegistry& Registry() {
    // Made once and kept to the end, so a thread building rows while the
    // process exits still finds it.
    static LayoutRegistry* const registry = new LayoutRegistry;
    return *registry;
}

// Works out the compact form of a layout (Clsrowcells.h, invariants 8 and
// 9), when every column is a single value: the image of the values from the
// widest to the narrowest (each then lies aligned to its width), columns of
// one width in their order; a block's mask of one bit per column.
void LayOutCompact(RowCellLayout& layout, std::string_view letters) {
    const std::size_t n = letters.size();
    if (n == 0 || n > RowCellLayout::kCompactColumns) return;
    for (const char letter : letters)
        if (letter == kFormulaLetter || IsArrayLetter(letter)) return;
    layout.compactAt.resize(n);
    layout.compactWidth.resize(n);
    std::size_t at = 0;
    for (const std::size_t width : {16, 8, 4, 2, 1})
        for (std::size_t i = 0; i < n; ++i) {
            if (CompactBytes(static_cast<FieldKind>(layout.classes[i])) != width) continue;
            layout.compactAt[i] = static_cast<std::uint32_t>(at);
            layout.compactWidth[i] = static_cast<std::uint8_t>(width);
            at += width;
        }
    layout.maskBytes = n <= 8 ? 1 : n <= 16 ? 2 : n <= 32 ? 4 : 8;
    layout.keptBytes.assign((n + 7) / 8 * 256, 0);
    for (std::size_t k = 0; k < layout.keptBytes.size(); ++k) {
        const std::size_t first = k / 256 * 8;
        for (std::size_t bit = 0; bit < 8 && first + bit < n; ++bit)
            if ((k % 256) >> bit & 1) layout.keptBytes[k] += layout.compactWidth[first + bit];
    }
    layout.compactBytes = (at + kFieldAlign - 1) / kFieldAlign * kFieldAlign;
    layout.compactFull = 1 + layout.maskBytes + at;
    layout.compactEmpty.assign(layout.compactBytes, 0);
    for (std::size_t i = 0; i < n; ++i)
        VisitValueType(static_cast<FieldKind>(layout.classes[i]), [&]<class T>() {
            // A text's eight bytes 0 are the empty text.
            if constexpr (!std::is_same_v<T, clsString>)
                StoreCompact(layout.compactEmpty.data() + layout.compactAt[i], T{});
        });
    layout.compacts = true;
}

// Works out the layout of the letters: each letter's cell after the one
// before, and where the clsField of each starts in its bytes (a cell is
// built once in a scratch block to see it).
std::unique_ptr<LaidOutLetters> MakeLayout(std::string_view letters) {
    auto layout = std::make_unique<LaidOutLetters>();
    const std::size_t n = letters.size();
    layout->letters.assign(letters);
    layout->offsets.resize(n);
    layout->classes.resize(n);
    layout->starts.resize(n);
    layout->builders.resize(n);
    std::size_t at = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t bytes = FieldBytesForLetter(letters[i]);
        const FieldBuilder build = FieldBuilderForLetter(letters[i]);
        if (at > RowCellLayout::kNoCell - 1 - bytes) throw std::bad_alloc();
        layout->builders[i] = build;
        layout->classes[i] = CellClassForLetter(letters[i]);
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
    LayOutCompact(*layout, letters);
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
            if (registry.lastNumber + 1 < RowCellLayout::kNumbers) {
                entry->number = ++registry.lastNumber;
                RowCellLayout::numbered[entry->number] = entry.get();
            }
        }
        found = entry.get();
    }
    recent.entries[recent.next] = found;
    recent.next = (recent.next + 1) % kRecent;
    return *found;
}

} // namespace

const RowCellLayout* RowCellLayout::numbered[RowCellLayout::kNumbers];

namespace {

// Whether the value of width bytes at at is the empty one at empty.
bool IsEmptyValue(const char* at, const char* empty, std::size_t width) {
    switch (width) {
    case 1:
        return *at == *empty;
    case 2:
        return std::memcmp(at, empty, 2) == 0;
    case 4:
        return std::memcmp(at, empty, 4) == 0;
    case 8:
        return std::memcmp(at, empty, 8) == 0;
    case 16:
        return std::memcmp(at, empty, 16) == 0;
    default:
        return std::memcmp(at, empty, width) == 0;
    }
}

// The width bytes of a value at from copied to to, in one move each for
// the widths a value has (a copy of a length the compiler does not know
// would be a call, or a string move that takes longer to start).
void CopyValue(char* to, const char* from, std::size_t width) {
    switch (width) {
    case 1:
        *to = *from;
        return;
    case 2:
        std::memcpy(to, from, 2);
        return;
    case 4:
        std::memcpy(to, from, 4);
        return;
    case 8:
        std::memcpy(to, from, 8);
        return;
    case 16:
        std::memcpy(to, from, 16);
        return;
    default:
        std::memcpy(to, from, width);
        return;
    }
}

bool IsText(std::uint8_t cls) {
    return cls == static_cast<std::uint8_t>(FieldKind::Text);
}

} // namespace

void clsRowCells::EndCompact(const RowCellLayout& layout, char* block) noexcept {
    const std::uint64_t mask = MaskOf(layout, block);
    char* at = block + 1 + layout.maskBytes;
    for (std::size_t i = 0; i < layout.classes.size(); ++i) {
        if (!((mask >> i) & 1)) continue;
        if (IsText(layout.classes[i])) CompactText::Release(at);
        at += layout.compactWidth[i];
    }
    cellheap::Release(block, RoomOf(block));
}

void clsRowCells::EndImage(const RowCellLayout& layout, char* image) noexcept {
    for (std::size_t i = 0; i < layout.classes.size(); ++i)
        if (IsText(layout.classes[i])) CompactText::Release(image + layout.compactAt[i]);
}

char* clsRowCells::NewCompact(const RowCellLayout& layout, std::size_t bytes) {
    const std::size_t room = std::max<std::size_t>(
        (std::max<std::size_t>(bytes, 1 + layout.maskBytes) + kRoomUnit - 1) / kRoomUnit, 1);
    char* const block = static_cast<char*>(cellheap::Allocate(room * kRoomUnit));
    block[0] = static_cast<char>(room);
    SetMask(layout, block, 0);
    return block;
}

bool clsRowCells::NameCompact(const RowCellLayout& layout, char* block) {
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    if (layout.number == 0 || (address & ~kAddressMask) != 0) return false;
    cells_ = address | (std::uintptr_t{layout.number} << kAddressBits) | kCompactTag;
    return true;
}

template <class Value> void clsRowCells::BuildValues(const RowCellLayout& layout, Value&& value) {
    BuildMade(layout, [&](char* block, std::size_t& made) {
        for (; made < layout.classes.size();) {
            const char* at = value(made);
            char* where = block + layout.starts[made];
            VisitValueType(static_cast<FieldKind>(layout.classes[made]), [&]<class T>() {
                auto* cell = ::new (static_cast<void*>(where)) clsTField<T>;
                ++made;
                if constexpr (std::is_same_v<T, clsString>)
                    cell->AssignHeld(CompactText::View(at));
                else
                    cell->AssignHeld(LoadCompact<T>(at));
            });
        }
        return true;
    });
}

void clsRowCells::Compact(const RowCellLayout& layout) {
    Clear();
    char* const block =
        NewCompact(layout, layout.startRoom.load(std::memory_order_relaxed) * kRoomUnit);
    if (NameCompact(layout, block)) return;
    // The word cannot name the block: the row keeps its cells, built.
    cellheap::Release(block, RoomOf(block));
    BuildMade(layout, [](char*, std::size_t&) { return true; });
}

char* clsRowCells::KeepValue(std::size_t col) {
    const RowCellLayout& layout = *Layout();
    char* const block = PlainBlock();
    const std::uint64_t mask = MaskOf(layout, block);
    const std::size_t at = OffsetOf(layout, mask, col);
    const std::size_t width = layout.compactWidth[col];
    const std::size_t used = UsedBytes(layout, mask);
    const std::uint64_t grown = mask | std::uint64_t{1} << col;
    char* target = block;
    if (used + width > RoomOf(block)) {
        // A third more than it needs, so that a row written a value at a
        // time grows now and then, not at every value.
        target = NewCompact(layout, used + width + (used + width) / 3);
        if (!NameCompact(layout, target)) {
            cellheap::Release(target, RoomOf(target));
            throw std::bad_alloc();
        }
        std::memcpy(target + 1 + layout.maskBytes, block + 1 + layout.maskBytes,
                    at - 1 - layout.maskBytes);
        std::memcpy(target + at + width, block + at, used - at);
        cellheap::Release(block, RoomOf(block));
        layout.startRoom.store(static_cast<std::uint8_t>(target[0]), std::memory_order_relaxed);
    } else if (used > at) {
        std::memmove(block + at + width, block + at, used - at);
    }
    CopyValue(target + at, layout.compactEmpty.data() + layout.compactAt[col], width);
    SetMask(layout, target, grown);
    return target + at;
}

void clsRowCells::TakeImage(const RowCellLayout& layout, char* image) {
    std::memcpy(image, layout.compactEmpty.data(), layout.compactBytes);
    if (!IsCompact() || Layout() != &layout) {
        Clear();
        return;
    }
    char* const block = PlainBlock();
    VisitCompact([&](std::size_t i, const char* value) {
        CopyValue(image + layout.compactAt[i], value, layout.compactWidth[i]);
    });
    // The texts are the image's now.
    SetMask(layout, block, 0);
}

char* clsRowCells::FreshBlock(const RowCellLayout& layout) {
    const std::size_t full = layout.compactFull;
    if (IsCompact()) {
        if (Layout() != &layout) return nullptr;
        char* const block = PlainBlock();
        if (MaskOf(layout, block) != 0) return nullptr;
        if (RoomOf(block) >= full) return block;
        // Too small for every value, and keeping none.
        cells_ = 0;
        cellheap::Release(block, RoomOf(block));
    } else if (cells_ != 0) {
        return nullptr;
    }
    char* const block = NewCompact(layout, full);
    if (NameCompact(layout, block)) return block;
    cellheap::Release(block, RoomOf(block));
    return nullptr;
}

void clsRowCells::FitBlock(const RowCellLayout& layout, std::size_t used) {
    char* const block = PlainBlock();
    const std::size_t room =
        std::max<std::size_t>((used + kRoomUnit - 1) / kRoomUnit, 1) * kRoomUnit;
    if (room >= RoomOf(block)) return;
    char* fresh = nullptr;
    try {
        fresh = NewCompact(layout, used);
    } catch (const std::bad_alloc&) {
        return; // the block it has holds every value as well
    }
    std::memcpy(fresh + 1, block + 1, used - 1);
    if (!NameCompact(layout, fresh)) {
        cellheap::Release(fresh, RoomOf(fresh));
        return;
    }
    // The texts moved with their bytes: the old block goes without them.
    cellheap::Release(block, RoomOf(block));
}

void clsRowCells::DropFresh(const RowCellLayout& layout, char* block, std::uint64_t mask) noexcept {
    SetMask(layout, block, mask);
    cells_ = 0;
    EndCompact(layout, block);
}

void clsRowCells::KeepImage(const RowCellLayout& layout, char* image) {
    std::uint64_t mask = 0;
    for (std::size_t i = 0; i < layout.classes.size(); ++i)
        if (!IsEmptyValue(image + layout.compactAt[i],
                          layout.compactEmpty.data() + layout.compactAt[i], layout.compactWidth[i]))
            mask |= std::uint64_t{1} << i;
    const std::size_t used = UsedBytes(layout, mask);
    char* block = IsCompact() ? PlainBlock() : nullptr;
    if (!block || used > RoomOf(block)) {
        char* fresh = nullptr;
        try {
            fresh = NewCompact(layout, used);
        } catch (...) {
            EndImage(layout, image);
            throw;
        }
        if (block) cellheap::Release(block, RoomOf(block));
        cells_ = 0;
        block = fresh;
        if (!NameCompact(layout, block)) {
            // The word cannot name the block: the row keeps its cells,
            // built holding the image's values.
            cellheap::Release(block, RoomOf(block));
            try {
                BuildValues(layout, [&](std::size_t i) { return image + layout.compactAt[i]; });
            } catch (...) {
                EndImage(layout, image);
                throw;
            }
            EndImage(layout, image);
            return;
        }
    }
    char* at = block + 1 + layout.maskBytes;
    for (std::size_t i = 0; i < layout.classes.size(); ++i) {
        if (!((mask >> i) & 1)) continue;
        CopyValue(at, image + layout.compactAt[i], layout.compactWidth[i]);
        at += layout.compactWidth[i];
    }
    SetMask(layout, block, mask);
}

void clsRowCells::Expand() const {
    if (!IsCompact()) return;
    auto& self = const_cast<clsRowCells&>(*this);
    const RowCellLayout& layout = *Layout();
    char* const compact = PlainBlock();
    const std::uintptr_t word = cells_;
    // Each column's value, read before the container lets the block go.
    const char* values[RowCellLayout::kCompactColumns];
    VisitCompact([&](std::size_t i, const char* value) { values[i] = value; });
    // Empty while the cells are built, so that BuildMade ends nothing; the
    // compact block is the row's again should they not be had.
    self.cells_ = 0;
    try {
        self.BuildValues(layout, [&](std::size_t i) { return values[i]; });
    } catch (...) {
        self.cells_ = word;
        throw;
    }
    EndCompact(layout, compact);
}

void clsRowCells::EndBlock(const RowCellLayout& layout, char* block, std::size_t columns) {
    for (std::size_t i = 0; i < columns; ++i) {
        const std::uint32_t at = layout.offsets[i];
        if (at != RowCellLayout::kNoCell) reinterpret_cast<clsField*>(block + at)->~clsField();
    }
    cellheap::Release(block, layout.bytes);
}

char* clsRowCells::NewBlock(const RowCellLayout& layout) {
    return static_cast<char*>(cellheap::Allocate(layout.bytes));
}

void clsRowCells::BuildEmpty(const RowCellLayout& layout, char* block, std::size_t& made) {
    for (; made < layout.builders.size(); ++made)
        if (const FieldBuilder build = layout.builders[made]) build(block + layout.starts[made]);
}

void clsRowCells::TakeBlock(const RowCellLayout& layout, char* block) {
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    if (layout.number != 0 && (address & ~kAddressMask) == 0) {
        cells_ = address | (std::uintptr_t{layout.number} << kAddressBits);
        return;
    }
    // The word cannot name both: the slot table carries them (invariant 7).
    const int n = static_cast<int>(layout.offsets.size());
    if (!OwnTable(&layout, block, n, n)) {
        EndBlock(layout, block, layout.offsets.size());
        throw std::bad_alloc();
    }
}

const RowCellLayout& clsRowCells::LayoutOf(const quilbase::clsString& letters) {
    return LayoutFor(letters.View());
}

void clsRowCells::Build(const quilbase::clsString& letters) {
    Clear();
    if (letters.Length() == 0) return;
    // Every cell built empty; the cells built before one that raises go.
    BuildMade(LayoutOf(letters), [](char*, std::size_t&) { return true; });
}

bool clsRowCells::OwnSlots(int capacity) {
    return OwnTable(BlockLayout(), Block(), Count(), capacity);
}

bool clsRowCells::OwnTable(const RowCellLayout* layout, char* block, int count, int capacity) {
    constexpr int kHeader = static_cast<int>(sizeof(SlotTable) / sizeof(clsField*));
    static_assert(sizeof(SlotTable) % sizeof(clsField*) == 0 &&
                  alignof(SlotTable) <= alignof(clsField*));
    capacity = std::max(capacity, count);
    if (capacity > std::numeric_limits<int>::max() - kHeader) return false;
    clsField** fresh = quilbase::AllocateSlots<clsField*>(capacity + kHeader);
    if (!fresh) return false;
    auto* table = new (static_cast<void*>(fresh)) SlotTable{layout, block, count, capacity};
    clsField** slots = table->Slots();
    if (HasSlots()) {
        std::copy_n(Table()->Slots(), count, slots);
        quilbase::FreeSlots(reinterpret_cast<clsField**>(Table()));
    } else {
        // The cells lie in the block where the layout puts them.
        for (int i = 0; i < count; ++i) {
            const std::uint32_t at = layout->offsets[static_cast<std::size_t>(i)];
            slots[i] =
                at == RowCellLayout::kNoCell ? nullptr : reinterpret_cast<clsField*>(block + at);
        }
    }
    cells_ = reinterpret_cast<std::uintptr_t>(table) | kSlotTag;
    return true;
}

void clsRowCells::NeedSlots() {
    if (!HasSlots() && !OwnSlots(std::max(Capacity(), 1))) throw std::bad_alloc();
}

int clsRowCells::Add(clsField* cell) {
    Expand();
    const int count = Count();
    const int capacity = Capacity();
    if (count >= capacity) {
        if (!OwnSlots(GrowthFor(count, capacity))) return -1;
    } else if (!HasSlots() && !OwnSlots(capacity)) {
        return -1;
    }
    SlotTable* table = Table();
    table->Slots()[table->count] = cell;
    return table->count++;
}

bool clsRowCells::Replace(int i, clsField* cell) {
    if (i < 0 || i >= Count()) return false;
    try {
        Expand();
    } catch (...) {
        End(cell);
        throw;
    }
    clsField* old = Get(i);
    if (old == cell) return true;
    if (!HasSlots() && !OwnSlots(std::max(Capacity(), 1))) {
        End(cell);
        throw std::bad_alloc();
    }
    Table()->Slots()[i] = cell;
    End(old);
    return true;
}

bool clsRowCells::Remove(int i) {
    Expand();
    if (i < 0 || i >= Count()) return false;
    NeedSlots();
    SlotTable* table = Table();
    clsField** slots = table->Slots();
    clsField* old = slots[i];
    std::memmove(static_cast<void*>(slots + i), slots + i + 1,
                 sizeof(clsField*) * static_cast<std::size_t>(table->count - i - 1));
    --table->count;
    slots[table->count] = nullptr;
    while (table->count > 0 && slots[table->count - 1] == nullptr)
        --table->count;
    End(old);
    return true;
}

bool clsRowCells::Swap(int i, int j) {
    Expand();
    const int count = Count();
    if (i < 0 || j < 0 || i >= count || j >= count) return false;
    if (i == j) return true;
    NeedSlots();
    clsField** slots = Table()->Slots();
    std::swap(slots[i], slots[j]);
    return true;
}

bool clsRowCells::Move(int from, int to) {
    Expand();
    const int count = Count();
    if (from < 0 || to < 0 || from >= count || to >= count || from == to) return false;
    NeedSlots();
    quilbase::MoveSlot(Table()->Slots(), from, to);
    return true;
}

void clsRowCells::Clear() {
    if (IsCompact()) {
        const RowCellLayout* layout = Layout();
        char* const block = PlainBlock();
        cells_ = 0;
        EndCompact(*layout, block);
        return;
    }
    if (HasSlots()) {
        SlotTable* table = Table();
        for (int i = 0; i < table->count; ++i) {
            clsField* cell = table->Slots()[i];
            table->Slots()[i] = nullptr;
            End(cell);
        }
        table->count = 0;
    } else if (const RowCellLayout* layout = Layout()) {
        // Without slots every cell is the block's own; none is reachable
        // once the count is 0 (no layout).
        char* const block = PlainBlock();
        cells_ = 0;
        EndBlock(*layout, block, layout->offsets.size());
        return;
    }
    FreeStorage();
}

bool clsRowCells::InBlock(const clsField* cell) const {
    if (IsCompact()) return false;
    const std::less_equal<const void*> atOrBefore;
    const RowCellLayout* layout = BlockLayout();
    const char* const block = Block();
    return block && layout && cell && atOrBefore(block, cell) &&
           !atOrBefore(block + layout->bytes, cell);
}

void clsRowCells::End(clsField* cell) {
    if (!cell) return;
    if (InBlock(cell))
        cell->~clsField();
    else
        delete cell;
}

void clsRowCells::FreeStorage() {
    const RowCellLayout* layout = BlockLayout();
    char* const block = Block();
    if (HasSlots()) quilbase::FreeSlots(reinterpret_cast<clsField**>(Table()));
    if (block) cellheap::Release(block, layout->bytes);
    cells_ = 0;
}

} // namespace zorvan
