// Celltext: CellText, the text a text cell holds, in 24 bytes.
//
// A loaded archive keeps millions of text cells, most of them short, so the
// cell keeps its bytes itself instead of in a clsString (64 bytes with its
// inner buffer). A longer text lies in a block of the cell heap, carved from
// its slabs with no header of its own (the general heap would add 8 bytes to
// each block and round it to 16). The getters read the bytes as a view; a clsString is made
// only for a caller that asks for one by address (String()), and kept until
// the text changes.
//
//   bytes    short text (up to kInlineBytes)    longer text
//   0..7     the text                           the heap block's address
//   8..11    the text                           the length
//   12..14   the text                           unused
//   15       the length (0..kInlineBytes)       kHeapTag
//   16..23   the clsString of String(), or null
//
// Invariants:
//   1. A text of up to kInlineBytes bytes lies in the object; a longer one in
//      a block of the cell heap of exactly its length (given back with that
//      length), owned by this object alone, at most INT_MAX bytes (Resize
//      raises std::length_error beyond, std::bad_alloc for a refused block,
//      the text then as it was). The bytes may hold NUL; a view is never
//      NUL-terminated.
//   2. String() answers the same clsString until the text changes or the
//      object is destroyed; Assign, Resize and copy assignment free it
//      (Assign after the new text is copied, so a text taken from it may be
//      assigned).
//   3. Copies copy the text, never the clsString of String().
//   4. String() may be called from several threads at once on an unchanging
//      text: the first clsString published wins, the others are freed.
#pragma once

#include "QuilBase/Clsstring.h"

#include <atomic>
#include <cstdint>
#include <string_view>

namespace zorvan {

class CellText {
public:
    static constexpr int kInlineBytes = 15;

    CellText() noexcept = default;
    CellText(const CellText& other) { Assign(other.View()); }
    CellText& operator=(const CellText& other) {
        if (this != &other) Assign(other.View());
        return *this;
    }
    ~CellText() {
        ReleaseHeap();
        delete string_.load(std::memory_order_acquire);
    }

    std::string_view View() const {
        if (bytes_[kTagAt] != kHeapTag) return {bytes_, static_cast<unsigned char>(bytes_[kTagAt])};
        return {HeapBlock(), HeapLength()};
    }
    int Length() const { return static_cast<int>(View().size()); }

    // Takes a copy of text, which may lie in this object or in its String().
    void Assign(std::string_view text);
    // Makes the text length bytes long, of bytes not yet set, and answers
    // where the caller writes them.
    char* Resize(std::size_t length);

    // The text as a clsString, made on the first call (invariant 2).
    const quilbase::clsString& String() const;

private:
    static constexpr int kTagAt = 15;
    static constexpr char kHeapTag = static_cast<char>(0xFF);
    static_assert(kInlineBytes < 0xFF && kInlineBytes <= kTagAt);

    char* HeapBlock() const;
    std::size_t HeapLength() const;
    void ReleaseHeap();

    char bytes_[16] = {};
    mutable std::atomic<quilbase::clsString*> string_{nullptr};
};

static_assert(sizeof(CellText) == 24);

} // namespace zorvan
