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
//      destructor that looks back into the row never meets a dead cell.
//   6. A layout, once made, lives as long as the process and never changes,
//      so any thread may read one while another makes a new one.
#pragma once

#include "QuilBase/Clsstring.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zorvan {

class clsField;

// Where a block's cells are, shared by every row built from one string of
// letters (Clsrowcells.cpp makes and keeps them).
struct RowCellLayout {
    // The offset of a column without a cell in the block ('=').
    static constexpr std::uint32_t kNoCell = 0xFFFFFFFFu;
    std::size_t bytes = 0;
    // Per column: where its clsField starts, from the block's start.
    std::vector<std::uint32_t> offsets;
};

class clsRowCells {
public:
    clsRowCells() = default;
    ~clsRowCells() { Clear(); }
    clsRowCells(const clsRowCells&) = delete;
    clsRowCells& operator=(const clsRowCells&) = delete;

    int Count() const { return count_; }
    clsField* Get(int i) const {
        if (i < 0 || i >= count_) return nullptr;
        return slots_ ? slots_[i] : LaidOut(i);
    }

    // Ends every cell and builds one empty cell per letter in a new block
    // laid out for the letters; a formula letter ('=') leaves its column
    // null for the caller to fill with Replace. Raises std::bad_alloc when the block cannot be had
    // (the container is then empty).
    void Build(const quilbase::clsString& letters);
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

    // Whether cell lives inside this container's block.
    bool InBlock(const clsField* cell) const;
    // Whether the cells are reached through slots of the row's own rather
    // than through the shared layout.
    bool HasSlots() const { return slots_ != nullptr; }

private:
    void End(clsField* cell);
    void FreeStorage();
    // Column i's cell where the layout puts it (no slots): the offset is
    // where Build's cell has its clsField, so the address is the one the
    // cell's builder answered. (No std::launder here: clang's needs the
    // complete clsField, which this header cannot include.)
    clsField* LaidOut(int i) const {
        const std::uint32_t at = layout_->offsets[static_cast<std::size_t>(i)];
        return at == RowCellLayout::kNoCell ? nullptr : reinterpret_cast<clsField*>(block_ + at);
    }
    // Gives the row slots of its own, filled from the layout, with room for
    // capacity columns; false when the array is refused.
    bool OwnSlots(int capacity);
    // OwnSlots for an operation that cannot answer a refusal.
    void NeedSlots();

    char* block_ = nullptr;
    // Shared by every row of the letters (invariant 6); null without a block.
    const RowCellLayout* layout_ = nullptr;
    // Null while the cells are where the layout puts them (invariant 4).
    clsField** slots_ = nullptr;
    int count_ = 0;
    int capacity_ = 0;
};

} // namespace zorvan
