// Clsrowcells: clsRowCells, the cells of one data row (clsRowData), held by
// value in one block per row instead of one heap object per cell.
//
// Build lays out the block from the definition's type letters: first the
// row's slots (one pointer per column), then each column's cell built in
// place (Fieldtypes: FieldBytesForLetter, BuildFieldForLetter), one after the
// other in column order. The layout (the block's bytes, each cell's offset
// and builder) is the same for every row of a table and is worked out once
// for its letters, not per row. The rest of the system still reaches a cell through
// its slot, as a clsField*; only the row decides where a cell lives.
//
//   offset                        size                       content
//   0                             8 x n                      slot of column 0 .. n-1
//   8 x n                         bytes of letter 0          cell of column 0
//   ...                           bytes of letter i          cell of column i
//
// A cell the row is given (Add, Replace: a cell added by AddField, a formula
// cell, a copy of another class) is a heap cell of its own; the slots then
// mix the two kinds.
//
// Invariants:
//   1. The container owns every cell in its slots. A cell inside the block is
//      ended by its destructor alone; any other cell by delete. The block is
//      freed once, when the container is cleared or destroyed.
//   2. A cell that leaves (Replace, Remove) is ended at once; its room in the
//      block stays unused until the block goes (cells never move, so a
//      clsField* taken from a slot stays good while the cell is in the row).
//   3. Slots below Count() may be null (a formula letter before its cell is
//      given, Add(nullptr)); Remove compacts and drops trailing nulls, as
//      clsPCollection::Delete does.
//   4. Slots past the block's columns (Add beyond Build's count) move to an
//      array of slots of their own (quilbase::AllocateSlots); a refused array
//      is answered with -1 and changes nothing.
//   5. Build and Clear end the cells in column order, each slot emptied
//      before its cell goes, so a destructor that looks back into the row
//      never meets a dead cell.
#pragma once

#include "QuilBase/Clsstring.h"

#include <cstddef>
#include <cstdint>

namespace zorvan {

class clsField;

class clsRowCells {
public:
    clsRowCells() = default;
    ~clsRowCells() { Clear(); }
    clsRowCells(const clsRowCells&) = delete;
    clsRowCells& operator=(const clsRowCells&) = delete;

    int Count() const { return count_; }
    clsField* Get(int i) const { return i >= 0 && i < count_ ? slots_[i] : nullptr; }

    // Ends every cell and builds one empty cell per letter in a new block;
    // a formula letter ('=') leaves its slot null for the caller to fill
    // with Replace. Raises std::bad_alloc when the block cannot be had (the
    // container is then empty).
    void Build(const quilbase::clsString& letters);
    // Takes cell (null too) at the end; -1, the cell staying the caller's,
    // when no room for its slot can be had.
    int Add(clsField* cell);
    // Puts cell in slot i and ends the one there; false (cell stays the
    // caller's) when i is out of range.
    bool Replace(int i, clsField* cell);
    // Ends slot i's cell and closes the gap.
    bool Remove(int i);
    bool Swap(int i, int j);
    bool Move(int from, int to);
    // Ends every cell and frees the block.
    void Clear();

    // Whether cell lives inside this container's block.
    bool InBlock(const clsField* cell) const;

private:
    void End(clsField* cell);
    void FreeStorage();
    // Whether the slots are the block's own (else an array of their own).
    bool SlotsInBlock() const {
        return block_ && reinterpret_cast<const char*>(slots_) == block_;
    }

    char* block_ = nullptr;
    std::size_t blockBytes_ = 0;
    // At the start of the block, or an array of its own (invariant 4).
    clsField** slots_ = nullptr;
    int count_ = 0;
    int capacity_ = 0;
};

} // namespace zorvan
