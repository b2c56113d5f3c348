// Celltext: CellText, the text a text cell holds, in 16 bytes.
//
// A loaded archive keeps millions of text cells, most of them short, so the
// cell keeps its bytes itself instead of in a clsString (64 bytes with its
// inner buffer). A longer text lies in a block of the cell heap, carved from
// its slabs with no header of its own (the general heap would add 8 bytes to
// each block and round it to 16). The getters read the bytes as a view; a
// clsString is made only for a caller that asks for one by address
// (String()), and kept until the text changes. It is kept outside the cell,
// in a store of the process keyed by the cell's address, so that the
// millions of cells nobody asks that of pay nothing for it: the cell keeps
// one bit saying whether the store holds its clsString.
//
//   bytes    short text (up to kInlineBytes)    longer text
//   0..7     the text                           the heap block's address
//   8..11    the text                           the length
//   12..14   the text                           unused
//   15       tag: the length (0..kInlineBytes) or kHeapTag, ored with
//            kShownBit while the store holds the clsString of String()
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
//      text, and beside the getters: the first clsString stored wins. Once
//      the cell's bit is set, String() finds its clsString without a lock;
//      only the call that makes it takes the store's lock.
//   5. The store holds an entry for exactly the cells whose bit is set; the
//      destructor and every change of the text take the entry out, under the
//      store's lock, before the cell's bytes change. A cell whose bit is not
//      set never reaches the store.
#pragma once

#include "QuilBase/Clsstring.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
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
        if (tag_.load(std::memory_order_relaxed) & kShownBit) ForgetString();
    }

    std::string_view View() const {
        const unsigned char tag = tag_.load(std::memory_order_relaxed) & kFormBits;
        if (tag != kHeapTag) return {bytes_, tag};
        return {HeapBlock(), HeapLength()};
    }
    int Length() const { return static_cast<int>(View().size()); }

    // Takes a copy of text, which may lie in this object or in its String().
    // A short text over a short one without a clsString changes the bytes
    // here alone, inline: a load assigns every text cell it reads.
    void Assign(std::string_view text) {
        const unsigned char tag = tag_.load(std::memory_order_relaxed);
        if (tag > kInlineBytes || text.size() > static_cast<std::size_t>(kInlineBytes)) {
            AssignOther(text);
            return;
        }
        if (!text.empty()) std::memmove(bytes_, text.data(), text.size());
        tag_.store(static_cast<unsigned char>(text.size()), std::memory_order_relaxed);
    }
    // Makes the text length bytes long, of bytes not yet set, and answers
    // where the caller writes them.
    char* Resize(std::size_t length);

    // The text as a clsString, made on the first call (invariants 2, 4).
    const quilbase::clsString& String() const;

    // The clsStrings of String() the process keeps now, for every cell
    // together; for tests and measurements.
    static std::size_t StringsKept() noexcept;

private:
    static constexpr unsigned char kHeapTag = 0x7F;
    static constexpr unsigned char kShownBit = 0x80;
    static constexpr unsigned char kFormBits = 0x7F;
    static_assert(kInlineBytes < kHeapTag);

    // Inline: a save reads every longer text through them.
    char* HeapBlock() const {
        char* block;
        std::memcpy(&block, bytes_, sizeof block);
        return block;
    }
    std::size_t HeapLength() const {
        std::uint32_t length;
        std::memcpy(&length, bytes_ + sizeof(char*), sizeof length);
        return length;
    }
    void ReleaseHeap();
    // Assign of a longer text, or over a longer one or one whose clsString
    // the store holds.
    void AssignOther(std::string_view text);
    // Takes the cell's clsString out of the store and clears its bit.
    void ForgetString() noexcept;

    // The text, or the heap block's address and length.
    char bytes_[kInlineBytes] = {};
    // Written only by the cell's own changes, but for the bit String() sets
    // on a const cell, which other threads may be reading.
    mutable std::atomic<unsigned char> tag_{0};
};

static_assert(sizeof(CellText) == 16);

} // namespace zorvan
