// Clsrowcells: clsRowCells, the cells of one data row (clsRowData), held by
// value in one block per row instead of one heap object per cell.
//
// Build lays out the block from the definition's type letters: each column's
// cell built in place (Fieldtypes: FieldBytesForLetter, FieldBuilderForLetter),
// one after the other in column order. The layout (the block's bytes, each
// cell's offset and builder) is the same for every row of a table: it is
// worked out once for its letters and shared, never copied into the row. A
// row whose cells sit where its layout puts them keeps no slots at all; it
// finds column i's cell at the layout's offset i. The rest of the system
// still reaches a cell as a clsField*; only the row decides where it lives.
//
//   offset                        size                       content
//   0                             bytes of letter 0          cell of column 0
//   ...                           bytes of letter i          cell of column i
//
// A cell the row is given (Add, Replace: a cell added by AddField, a formula
// cell, a copy of another class), and any change of the cells' order or
// number (Remove, Swap, Move), gives the row an array of slots of its own,
// one pointer per column, filled from the layout; from then on the slots
// say where each cell is and they may mix the block's cells with heap cells.
//
// Invariants:
//   1. The container owns every cell it answers. A cell inside the block is
//      ended by its destructor alone; any other cell by delete. The block is
//      freed once, when the container is cleared or destroyed.
//   2. A cell that leaves (Replace, Remove) is ended at once; its room in the
//      block stays unused until the block goes (cells never move, so a
//      clsField* taken from the container stays good while the cell is in
//      the row).
//   3. Columns below Count() may be null (a formula letter before its cell
//      is given, Add(nullptr)); Remove compacts and drops trailing nulls, as
//      clsPCollection::Delete does.
//   4. Without slots, Count() is the layout's column count and column i is
//      the block's cell at the layout's offset i (null for '='). The slot
//      array comes from quilbase::AllocateSlots: a refused array is answered
//      with -1 by Add and raises std::bad_alloc from Replace (which ends the
//      cell it was given), Remove, Swap and Move; either way the cells in
//      the container stay as they were.
//   5. Build and Clear end the cells in column order, each slot emptied
//      before its cell goes (without slots: the count is 0 first), so a
//      destructor that looks back into the row never meets a dead cell. A
//      Build whose cell raises ends the cells it built and leaves the
//      container empty.
//   6. A layout, once made, lives as long as the process and never changes,
//      so any thread may read one while another makes a new one.
//   7. The container is one word. Without slots it holds the block's
//      address in its low kAddressBits bits (a user-space address of the
//      64-bit systems takes no more; a block's lowest three bits are 0) and
//      the layout's number (RowCellLayout::Numbered) above them, with
//      kCompactTag set for a compact block (invariant 8). With slots it is
//      the slot table with its lowest bit set; the table carries the
//      layout, the block, the count and the room in front of the slots, so
//      a row without slots of its own keeps none of them. A block whose
//      address does not fit, or a layout made when no number was left,
//      gives the row slots of its own at once (and a compact block its
//      cells, built).
//   8. Compact form (Compactcells.h): Compact lays out a block of the
//      values alone, without cell objects, for a layout that compacts
//      (every column a single value, no formula, at most kCompactColumns
//      columns). A compact row answers Count as its layout; Get, Add,
//      Replace, Remove, Swap and Move first build the cells of its values
//      in a block laid out as Build lays it (Expand), and the row keeps
//      them from then on, so a clsField* taken from it stays good as
//      before. Get builds them on a const container too: a row is never
//      read by two threads at once without a lock (the server reads its
//      archive under the component's lock). The readers and writers of the
//      row (Clsrow.cpp) reach a compact value without building its cell.
//      Expand raises std::bad_alloc, the row still compact, when the block
//      or a longer text cannot be had.
//   9. A compact block keeps only the values that are not empty (most of a
//      loaded or imported row's are: a sheet's cell fills 5 of its 15
//      columns):
//
//        offset          size                  content
//        0               1                     its room, in kRoomUnit bytes
//        1               maskBytes (1, 2, 4    bit i set: column i's value kept
//                        or 8)
//        1 + maskBytes   each kept value's     the kept values, in column
//                        CompactBytes          order
//
//      A column whose bit is clear holds its layout's empty value. Reading
//      one (CompactRead) answers that value in the layout; writing one
//      (CompactWrite) first makes room for it, the block grown when it
//      must be. A value written back to empty stays kept, as empty; a
//      whole row's values read at once (FillCompact) keep only those that
//      are not. A compact block's texts are the row's (Compactcells.h,
//      invariant 1), each kept one released once when the block goes.
#pragma once

#include "QuilBase/Clsstring.h"
#include "table/Fieldtypes.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace zorvan {

class clsField;

// Where a block's cells are, shared by every row built from one string of
// letters (Clsrowcells.cpp makes and keeps them).
struct RowCellLayout {
    // The offset of a column without a cell in the block ('=').
    static constexpr std::uint32_t kNoCell = 0xFFFFFFFFu;
    // Layouts are numbered from 1 as they are made, while numbers below
    // kNumbers last; 0 is none.
    static constexpr std::uint32_t kNumbers = std::uint32_t{1} << 16;

    std::size_t bytes = 0;
    // Per column: where its clsField starts, from the block's start.
    std::vector<std::uint32_t> offsets;
    // Per column: the class of its cell (CellClassForLetter, Fieldtypes.h).
    std::vector<std::uint8_t> classes;
    // Per column: where the cell's bytes start (its clsField may start later
    // in them), and what builds it empty there (FieldBuilderForLetter; null
    // for '=').
    std::vector<std::uint32_t> starts;
    std::vector<FieldBuilder> builders;
    std::uint32_t number = 0;
    // The compact form (invariants 8 and 9): whether the layout's rows are
    // kept compact; the image of a row's values laid out whole (each
    // column's at compactAt, from the widest to the narrowest), which
    // FillCompact fills, and that image holding every value empty (each as
    // its cell is built empty); per column the bytes of its value; the
    // bytes of a block's mask; per byte of a mask (columns 8k to 8k + 7),
    // per value of that byte, the bytes of the values whose bits it sets.
    static constexpr std::size_t kCompactColumns = 64;
    bool compacts = false;
    std::size_t compactBytes = 0;
    // The bytes of a block that keeps every value.
    std::size_t compactFull = 0;
    std::vector<std::uint32_t> compactAt;
    std::vector<char> compactEmpty;
    std::vector<std::uint8_t> compactWidth;
    std::uint32_t maskBytes = 0;
    std::vector<std::uint16_t> keptBytes;
    // The room, in kRoomUnit bytes, a new compact row of the layout starts
    // with: the room the last row of it that grew grew to, so that rows
    // made and written one after the other (a merge, a join) grow once.
    // The one member that changes after the layout is made (invariant 6):
    // a hint, read and written by any thread.
    mutable std::atomic<std::uint8_t> startRoom{0};

    // The layout of a number, null for 0 or one not given.
    static const RowCellLayout* Numbered(std::uint32_t n) { return numbered[n]; }
    // Written once per number, under the lock of the layouts' registry, as
    // its layout is made (Clsrowcells.cpp), before any row holds the
    // number: a thread that reads a row's number reads what was written.
    static const RowCellLayout* numbered[kNumbers];
};

class clsRowCells {
public:
    clsRowCells() = default;
    ~clsRowCells() { Clear(); }
    clsRowCells(const clsRowCells&) = delete;
    clsRowCells& operator=(const clsRowCells&) = delete;

    int Count() const {
        if (HasSlots()) return Table()->count;
        const RowCellLayout* layout = Layout();
        return layout ? static_cast<int>(layout->offsets.size()) : 0;
    }
    clsField* Get(int i) const {
        if (IsCompact()) {
            if (i < 0 || i >= Count()) return nullptr;
            Expand();
        }
        if (HasSlots()) {
            const SlotTable* table = Table();
            return i >= 0 && i < table->count ? table->Slots()[i] : nullptr;
        }
        const RowCellLayout* layout = Layout();
        if (!layout || i < 0 || static_cast<std::size_t>(i) >= layout->offsets.size())
            return nullptr;
        const std::uint32_t at = layout->offsets[static_cast<std::size_t>(i)];
        // The offset is where Build's cell has its clsField, so the address
        // is the one the cell's builder answered. (No std::launder here:
        // clang's needs the complete clsField, which this header cannot
        // include.)
        return at == RowCellLayout::kNoCell ? nullptr
                                            : reinterpret_cast<clsField*>(PlainBlock() + at);
    }

    // Ends every cell and lays out a compact block of the layout's empty
    // values (invariant 8); layout.compacts. Raises std::bad_alloc as Build.
    void Compact(const RowCellLayout& layout);
    // A compact row's cells built, each holding its value (invariant 8);
    // nothing for a row that is not compact.
    void Expand() const;
    bool IsCompact() const { return (cells_ & kCompactTag) != 0; }
    // Compact: the layout; null for a row that is not compact.
    const RowCellLayout* CompactLayout() const { return IsCompact() ? Layout() : nullptr; }
    // Compact, col a column of the layout: column col's value (of the kind
    // layout->classes[col], CompactBytes of it), the layout's empty value
    // where the row keeps none (invariant 9). Good until the row's next
    // write.
    const char* CompactRead(std::size_t col) const {
        const RowCellLayout& layout = *Layout();
        const char* const block = PlainBlock();
        const std::uint64_t mask = MaskOf(layout, block);
        if (!((mask >> col) & 1)) return layout.compactEmpty.data() + layout.compactAt[col];
        return block + OffsetOf(layout, mask, col);
    }
    // Compact, col a column of the layout, read what CompactRead(col)
    // answered since the row's last write: where column col's value is
    // written, kept by the row from then on (empty at first when it kept
    // none). Raises std::bad_alloc, the row as it was, when the grown block
    // cannot be had. Good until the row's next write.
    char* CompactWrite(std::size_t col, const char* read) {
        const std::vector<char>& empty = Layout()->compactEmpty;
        // A kept value is read in the block, where it is written.
        const auto at = reinterpret_cast<std::uintptr_t>(read);
        const auto from = reinterpret_cast<std::uintptr_t>(empty.data());
        if (at - from >= empty.size()) return const_cast<char*>(read);
        return KeepValue(col);
    }
    // Compact: where its block begins (for a caller that asks for its
    // memory ahead of reading it).
    const char* CompactBlockStart() const { return PlainBlock(); }
    // Compact: where the values begin when the row keeps every column's
    // value, column i's then after the layout's compactWidth of each column
    // before it, as VisitCompact walks them; null when it keeps fewer.
    const char* WholeCompactValues() const {
        const RowCellLayout& layout = *Layout();
        const char* const block = PlainBlock();
        const std::size_t n = layout.classes.size();
        const std::uint64_t all = n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
        return MaskOf(layout, block) == all ? block + 1 + layout.maskBytes : nullptr;
    }
    // visit(col, value) for each column of a compact row in order, value as
    // CompactRead answers it.
    template <class Visit> void VisitCompact(Visit&& visit) const;
    // Makes the row a compact row of layout (a compact layout) holding the
    // values read(i, value, fresh) reads, column by column from the first
    // until one is refused, into the compact bytes at value: they hold
    // column i's value so far (the row's, when it is a compact row of
    // layout, else the empty one), or, fresh, nothing yet, and the value is
    // read then over the empty one. read answers -1 when it refuses the
    // value (a fresh value then keeps nothing), 0 when it read the empty
    // one, 1 for another. The row keeps the values that are not empty; the
    // answer is false when one was refused. A row that keeps no value yet
    // has them read fresh in the block it keeps them in, one after the
    // other; one that does into an image of them all (column i's at
    // layout.compactAt[i]). When read raises, or a block cannot be had, the
    // texts read are given back, the row keeps no value, and the exception
    // goes on.
    template <class Read> bool FillCompact(const RowCellLayout& layout, Read&& read);

    // Ends every cell and builds one empty cell per letter in a new block
    // laid out for the letters; a formula letter ('=') leaves its column
    // null for the caller to fill with Replace. Raises std::bad_alloc when the block, or the slot
    // table a block the word cannot name needs (invariant 7), cannot be had (the container is then
    // empty).
    void Build(const quilbase::clsString& letters);
    // The layout Build lays a block out by for letters, found once for many
    // rows of one table (BuildMade); it lives as long as the process.
    static const RowCellLayout& LayoutOf(const quilbase::clsString& letters);
    // Build with the cells made by make where Build would build them empty:
    // the block laid out by layout (LayoutOf the letters), then
    // make(block, made) builds in place the cells of columns made, made + 1,
    // ... in order, each of the class layout.classes names at layout.starts
    // (a class Build builds there), holding any value, and counts each in
    // made as it is built (a column without a cell counts too); it answers
    // false to stop. The columns after those it made are built empty, and
    // the answer is make's. When make or a cell raises, the cells made so
    // far are ended and the container is left empty, as Build leaves it.
    template <class Make> bool BuildMade(const RowCellLayout& layout, Make&& make);
    // Takes cell (null too) at the end; -1, the cell staying the caller's,
    // when no room for its slot can be had.
    int Add(clsField* cell);
    // Puts cell in slot i and ends the one there; false (cell stays the
    // caller's) when i is out of range. When the row needs slots of its own
    // and cannot have them, ends cell and raises std::bad_alloc, the row as
    // it was.
    bool Replace(int i, clsField* cell);
    // Ends slot i's cell and closes the gap.
    bool Remove(int i);
    bool Swap(int i, int j);
    bool Move(int from, int to);
    // Ends every cell and frees the block.
    void Clear();
    // (Remove, Swap and Move raise std::bad_alloc, changing nothing, when
    // the row needs slots of its own and cannot have them.)

    // Without slots: the block, its layout in layout, so that column i's
    // cell is of class layout->classes[i] at layout->offsets[i] in it. Null,
    // layout untouched, with slots or without a block.
    const char* LaidOutBlock(const RowCellLayout*& layout) const {
        if (HasSlots() || IsCompact()) return nullptr;
        const RowCellLayout* own = Layout();
        if (!own) return nullptr;
        layout = own;
        return PlainBlock();
    }
    char* LaidOutBlock(const RowCellLayout*& layout) {
        return const_cast<char*>(std::as_const(*this).LaidOutBlock(layout));
    }
    // LaidOutBlock where the caller knows the layout it expects: the block
    // when the cells sit where that layout puts them, else null (a compact
    // block too, which holds no cells). The layout's number is compared with
    // the container's, no layout looked up.
    const char* BlockLaidOutBy(const RowCellLayout& layout) const {
        return !HasSlots() && !IsCompact() && layout.number != 0 &&
                       (cells_ >> kAddressBits) == layout.number
                   ? PlainBlock()
                   : nullptr;
    }

    // Whether cell lives inside this container's block.
    bool InBlock(const clsField* cell) const;
    // Whether the cells are reached through slots of the row's own rather
    // than through the shared layout.
    bool HasSlots() const { return (cells_ & kSlotTag) != 0; }

private:
    // The row's own slots, with what the container keeps of them in front.
    struct SlotTable {
        const RowCellLayout* layout; // the block's, null without a block
        char* block;
        int count;
        int capacity;
        clsField** Slots() { return reinterpret_cast<clsField**>(this + 1); }
        clsField* const* Slots() const { return reinterpret_cast<clsField* const*>(this + 1); }
    };
    static constexpr std::uintptr_t kSlotTag = 1;
    static constexpr std::uintptr_t kCompactTag = 2;
    static constexpr int kAddressBits = 48;
    static constexpr std::uintptr_t kAddressMask =
        ((std::uintptr_t{1} << kAddressBits) - 1) & ~kCompactTag;
    static_assert(sizeof(std::uintptr_t) == 8 &&
                  (std::uintptr_t{RowCellLayout::kNumbers - 1} >> (64 - kAddressBits)) == 0);

    // Without slots: the layout (null when empty: number 0) and the block.
    const RowCellLayout* Layout() const {
        return RowCellLayout::Numbered(static_cast<std::uint32_t>(cells_ >> kAddressBits));
    }
    char* PlainBlock() const { return reinterpret_cast<char*>(cells_ & kAddressMask); }
    SlotTable* Table() const { return reinterpret_cast<SlotTable*>(cells_ & ~kSlotTag); }
    // The block and its layout, with slots or without.
    const RowCellLayout* BlockLayout() const { return HasSlots() ? Table()->layout : Layout(); }
    char* Block() const { return HasSlots() ? Table()->block : PlainBlock(); }
    // The slots there is room for: the count without slots of its own.
    int Capacity() const { return HasSlots() ? Table()->capacity : Count(); }
    // A compact block's texts given back, then the block.
    static void EndCompact(const RowCellLayout& layout, char* block) noexcept;
    // A compact block's room, mask, the offset of a kept column's value,
    // and the bytes in use (invariant 9).
    static constexpr std::size_t kRoomUnit = 8;
    static std::size_t RoomOf(const char* block) {
        return static_cast<unsigned char>(block[0]) * kRoomUnit;
    }
    // (A read or write of 1, 2, 4 or 8 bytes each: one move, where a copy
    // of a length the compiler does not know would be a call.)
    static std::uint64_t MaskOf(const RowCellLayout& layout, const char* block) {
        return Word(block + 1, layout.maskBytes);
    }
    static void SetMask(const RowCellLayout& layout, char* block, std::uint64_t mask) {
        switch (layout.maskBytes) {
        case 1:
            block[1] = static_cast<char>(mask);
            return;
        case 2:
            return Put<std::uint16_t>(block + 1, mask);
        case 4:
            return Put<std::uint32_t>(block + 1, mask);
        default:
            return Put<std::uint64_t>(block + 1, mask);
        }
    }
    static std::uint64_t Word(const char* at, std::size_t bytes) {
        switch (bytes) {
        case 1:
            return static_cast<unsigned char>(*at);
        case 2:
            return Get<std::uint16_t>(at);
        case 4:
            return Get<std::uint32_t>(at);
        default:
            return Get<std::uint64_t>(at);
        }
    }
    template <class T> static T Get(const char* at) {
        T value;
        std::memcpy(&value, at, sizeof value);
        return value;
    }
    template <class T> static void Put(char* at, std::uint64_t value) {
        const auto word = static_cast<T>(value);
        std::memcpy(at, &word, sizeof word);
    }
    static std::size_t OffsetOf(const RowCellLayout& layout, std::uint64_t mask, std::size_t col) {
        return UsedBytes(layout, mask & ((std::uint64_t{1} << col) - 1));
    }
    static std::size_t UsedBytes(const RowCellLayout& layout, std::uint64_t mask) {
        // A byte of the mask at a time, its values' bytes looked up.
        std::size_t used = 1 + layout.maskBytes;
        const std::uint16_t* sums = layout.keptBytes.data();
        for (; mask != 0; mask >>= 8, sums += 256)
            used += sums[mask & 0xFF];
        return used;
    }
    // CompactWrite for a column the row keeps no value of.
    char* KeepValue(std::size_t col);
    // A compact block of layout with room for bytes, keeping no value.
    static char* NewCompact(const RowCellLayout& layout, std::size_t bytes);
    // FillCompact's steps: the image of the row's values, which the row
    // then keeps none of (its texts now the image's); the container
    // keeping the image's values that are not empty (the image's texts
    // given back, and std::bad_alloc raised, when the block cannot be had);
    // the texts of an image given back.
    void TakeImage(const RowCellLayout& layout, char* image);
    void KeepImage(const RowCellLayout& layout, char* image);
    static void EndImage(const RowCellLayout& layout, char* image) noexcept;
    // FillCompact in place: the block of layout the row names, keeping no
    // value, with room for every value; null when the row keeps a value or
    // the word cannot name the block (the image is read then). Raises
    // std::bad_alloc when it cannot be had.
    char* FreshBlock(const RowCellLayout& layout);
    // The row's block (named by it) moved to one with room for its used
    // bytes alone, when that is less room; left as it is when one cannot
    // be had.
    void FitBlock(const RowCellLayout& layout, std::size_t used);
    // The block read in place given back, keeping the values of mask, and
    // the row keeping none.
    void DropFresh(const RowCellLayout& layout, char* block, std::uint64_t mask) noexcept;
    // The container naming compact block of layout; false when the word
    // cannot (invariant 7).
    bool NameCompact(const RowCellLayout& layout, char* block);
    // The cells of layout built in a block of their own, each holding the
    // value value(i) answers (of the kind of column i, its compact bytes);
    // the container then holds them. Raises std::bad_alloc as BuildMade.
    template <class Value> void BuildValues(const RowCellLayout& layout, Value&& value);

    void End(clsField* cell);
    void FreeStorage();
    // BuildMade's steps: the block of a layout; the empty cells of columns
    // made on (made counts them); the cells of the first columns columns
    // ended and the block given back; the container holding the block whose
    // every cell is built (ended, and std::bad_alloc raised, when it cannot
    // name it).
    static char* NewBlock(const RowCellLayout& layout);
    static void BuildEmpty(const RowCellLayout& layout, char* block, std::size_t& made);
    static void EndBlock(const RowCellLayout& layout, char* block, std::size_t columns);
    void TakeBlock(const RowCellLayout& layout, char* block);
    // Gives the row slots of its own, filled from the layout, with room for
    // capacity columns; false when the array is refused.
    bool OwnSlots(int capacity);
    // The slot table of count cells, from the container's slots or, without
    // them, from the layout's offsets in block; false when it is refused.
    bool OwnTable(const RowCellLayout* layout, char* block, int count, int capacity);
    // OwnSlots for an operation that cannot answer a refusal.
    void NeedSlots();

    // The block and its layout's number, or the slot table with kSlotTag
    // set (invariant 7); 0 when empty.
    std::uintptr_t cells_ = 0;
};

template <class Visit> void clsRowCells::VisitCompact(Visit&& visit) const {
    const RowCellLayout& layout = *Layout();
    const char* const block = PlainBlock();
    const std::uint64_t mask = MaskOf(layout, block);
    const char* at = block + 1 + layout.maskBytes;
    for (std::size_t i = 0; i < layout.classes.size(); ++i) {
        if ((mask >> i) & 1) {
            visit(i, static_cast<const char*>(at));
            at += layout.compactWidth[i];
        } else {
            visit(i, static_cast<const char*>(layout.compactEmpty.data() + layout.compactAt[i]));
        }
    }
}

template <class Read> bool clsRowCells::FillCompact(const RowCellLayout& layout, Read&& read) {
    const std::size_t n = layout.classes.size();
    int got = 1;
    if (char* const block = FreshBlock(layout)) {
        // Each value read where the row keeps it, after those kept before
        // it; an empty one is left there for the next to cover.
        char* at = block + 1 + layout.maskBytes;
        std::uint64_t mask = 0;
        try {
            for (std::size_t i = 0; i < n && got >= 0; ++i) {
                got = read(i, at, true);
                if (got <= 0) continue;
                mask |= std::uint64_t{1} << i;
                at += layout.compactWidth[i];
            }
        } catch (...) {
            DropFresh(layout, block, mask);
            throw;
        }
        SetMask(layout, block, mask);
        FitBlock(layout, static_cast<std::size_t>(at - block));
        return got >= 0;
    }
    alignas(8) char image[RowCellLayout::kCompactColumns * 16];
    TakeImage(layout, image);
    try {
        for (std::size_t i = 0; i < n && got >= 0; ++i)
            got = read(i, image + layout.compactAt[i], false);
    } catch (...) {
        EndImage(layout, image);
        throw;
    }
    KeepImage(layout, image);
    return got >= 0;
}

template <class Make> bool clsRowCells::BuildMade(const RowCellLayout& layout, Make&& make) {
    Clear();
    if (layout.offsets.empty()) return true;
    char* const block = NewBlock(layout);
    std::size_t made = 0;
    bool answer = true;
    try {
        answer = make(block, made);
        if (made < layout.builders.size()) BuildEmpty(layout, block, made);
    } catch (...) {
        EndBlock(layout, block, made);
        throw;
    }
    TakeBlock(layout, block);
    return answer;
}

} // namespace zorvan
