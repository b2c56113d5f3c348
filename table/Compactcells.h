// Compactcells: the values of a row kept compact, without a cell object for
// each (Clsrowcells.h: the compact form of a row's cells).
//
// A loaded or imported archive holds millions of rows, most of whose cells
// are small numbers, empty texts and short texts. As cell objects each costs
// its vtable pointer and its padding beside the value (an integer cell is 16
// bytes for its 4); compact, a row's values lie one after the other in one
// block, each in the bytes of its kind alone:
//
//   kind                       bytes   held as
//   text                       8       CompactText (below)
//   bool, char                 1       the value
//   short                      2       the value
//   int, float                 4       the value
//   double, unsigned 64-bit    8       the value
//   date-time                  8       its packed bytes (clsDateTime::Bytes)
//   money                      16      the clsCurrency itself
//
// Only rows whose every column is a single value of a listed kind, or an
// unlisted letter (a text), are kept compact: an array or a formula column keeps
// the cell objects.
//
// A compact value is read and written as the cell of its class would read and
// write it: CompactCell builds that cell (clsTField<T>) on the stack holding
// the value, the caller asks it what it asks a cell, and a write is stored
// back from the cell's held value. So every conversion, comparison and
// stored form stays the cells' own. The comparisons a scan or a sort makes
// of every row (CompareCompact) read the value in place instead, as the
// cell's CompareSameType would compare it.
//
// CompactText, 8 bytes:
//
//   bytes    short text (up to kInlineBytes)     longer text
//   0..6     the text                            the block's address (56 bits)
//   7        the length (0..kInlineBytes)        kHeapTag
//
// A longer text lies in a block of the cell heap: its length (4 bytes), then
// its bytes. All eight bytes 0 are the empty text, as an empty cell holds.
//
// Invariants:
//   1. A CompactText owns its block alone; Assign takes the new text before
//      it gives the old block back, so a refused block (std::bad_alloc)
//      leaves the text as it was, and Release gives it back once. A text is
//      at most INT_MAX bytes (std::length_error beyond, as CellText).
//   2. CompactCell's cell is ended when the CompactCell goes or takes another;
//      a clsField* it answers is good until then, and a write to it reaches
//      the row only through Store.
//   3. A value's bytes in a block are copied with memcpy, never read in
//      place as an object: a block is aligned to 8 and a value may lie at
//      any offset the layout gives it.
#pragma once

#include "QuilBase/Clscurrency.h"
#include "QuilBase/Clsdatetime.h"
#include "table/Clsfield.h"
#include "table/Fieldtypes.h"
#include "table/Fieldvalue.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <type_traits>
#include <typeinfo>

namespace zorvan {

class CompactText {
public:
    static constexpr std::size_t kInlineBytes = 7;

    // The text in the 8 bytes at at.
    static std::string_view View(const char* at) {
        const auto tag = static_cast<unsigned char>(at[7]);
        if (tag != kHeapTag) return {at, tag};
        const char* block = Block(at);
        std::uint32_t length;
        std::memcpy(&length, block, sizeof length);
        return {block + sizeof length, length};
    }
    // Makes the 8 bytes at at, which hold a text, hold a copy of text (which
    // may lie in them or in their block).
    static void Assign(char* at, std::string_view text);
    // Makes the 8 bytes at at, which hold no text (whatever their bytes),
    // hold a copy of text; raises as Assign, at then untouched.
    static void Place(char* at, std::string_view text);
    // Makes the text at at length bytes long, of bytes not yet set, and
    // answers where the caller writes them; raises as Assign, the text then
    // as it was.
    static char* Resize(char* at, std::size_t length);
    // Gives back the block of the text at at, which then holds no text.
    static void Release(char* at) noexcept;

private:
    static constexpr unsigned char kHeapTag = 0xFF;
    static_assert(kInlineBytes < kHeapTag);

    // A block for a text of length bytes, its length set; raises
    // std::bad_alloc when it cannot be had.
    static char* NewBlock(std::size_t length);
    // The 8 bytes at at name block.
    static void SetBlock(char* at, const char* block);
    static const char* Block(const char* at) {
        std::uint64_t word;
        std::memcpy(&word, at, sizeof word);
        return reinterpret_cast<const char*>(static_cast<std::uintptr_t>(word & kAddressBits));
    }
    static constexpr std::uint64_t kAddressBits = (std::uint64_t{1} << 56) - 1;
};

// The bytes a compact value of kind takes in a block.
constexpr std::size_t CompactBytes(FieldKind kind) {
    switch (kind) {
    case FieldKind::Bool:
    case FieldKind::Char:
        return 1;
    case FieldKind::Short:
        return 2;
    case FieldKind::Int:
    case FieldKind::Float:
        return 4;
    case FieldKind::Currency:
        return sizeof(clsCurrency);
    case FieldKind::Text:
    case FieldKind::DateTime:
    case FieldKind::Double:
    case FieldKind::UInt64:
        return 8;
    }
    return 8;
}

static_assert(std::is_trivially_copyable_v<clsCurrency> && sizeof(clsCurrency) == 16);

// The value of a kind other than the text at at.
template <class T> T LoadCompact(const char* at) {
    static_assert(!std::is_same_v<T, clsString>);
    if constexpr (std::is_same_v<T, clsDateTime>) {
        return clsDateTime(reinterpret_cast<const unsigned char*>(at));
    } else {
        T value;
        std::memcpy(static_cast<void*>(&value), at, sizeof value);
        return value;
    }
}

template <class T> void StoreCompact(char* at, const T& value) {
    static_assert(!std::is_same_v<T, clsString>);
    if constexpr (std::is_same_v<T, clsDateTime>)
        std::memcpy(at, value.Bytes(), CompactBytes(FieldKind::DateTime));
    else
        std::memcpy(at, static_cast<const void*>(&value), sizeof value);
}

// Whether the compact value at at holds value, byte for byte: storing it
// there would change nothing.
template <class T> bool HoldsCompact(const char* at, const T& value) {
    char bytes[sizeof(clsCurrency)];
    StoreCompact(bytes, value);
    return std::memcmp(bytes, at, CompactBytes(kKindOf<T>)) == 0;
}

// Whether value is its kind's empty one (T{}), byte for byte, as a
// compact layout's empty image holds it.
template <class T> bool IsEmptyCompact(const T& value) {
    char none[sizeof(clsCurrency)];
    StoreCompact(none, T{});
    return HoldsCompact(none, value);
}

// Whether the compact text at at is the empty one (its 8 bytes 0).
inline bool IsEmptyCompactText(const char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word == 0;
}

// What the cell of the compact value of kind at at (CompactCell's) answers
// to CompareSameType(other), without building it: 1 for a null other or one
// of another class.
int CompareCompactValue(FieldKind kind, const char* at, const clsField* other);
// The same, the usual partner of an integer, a plain integer cell, compared
// here. Inline: a scan asks it of every row.
inline int CompareCompact(FieldKind kind, const char* at, const clsField* other) {
    if (kind == FieldKind::Int && other && typeid(*other) == typeid(clsTField<int>))
        return FieldValue<int>::Compare(LoadCompact<int>(at),
                                        static_cast<const clsTField<int>*>(other)->Held(), 0);
    return CompareCompactValue(kind, at, other);
}
// The same where other is the compact value of otherKind at otherAt.
int CompareCompacts(FieldKind kind, const char* at, FieldKind otherKind, const char* otherAt);

// The cell of one compact value, built on the stack: clsTField<T> of the
// value's kind, holding what the compact bytes hold.
class CompactCell {
public:
    CompactCell() = default;
    ~CompactCell() { End(); }
    CompactCell(const CompactCell&) = delete;
    CompactCell& operator=(const CompactCell&) = delete;

    // The cell of kind holding the value at at (the one before is ended).
    clsField* Load(FieldKind kind, const char* at);
    // The cell's value stored back at at, in the form of the kind it was
    // loaded as. Raises std::bad_alloc (the bytes as they were) when a
    // longer text's block cannot be had.
    void Store(char* at) const;
    // Whether the cell holds the value at at, so that Store would change
    // no byte there.
    bool Holds(const char* at) const;
    clsField* Cell() const { return cell_; }

private:
    void End() noexcept {
        if (cell_) cell_->~clsField();
        cell_ = nullptr;
    }

    static constexpr std::size_t kRoom = 24;
    alignas(std::max_align_t) unsigned char room_[kRoom];
    clsField* cell_ = nullptr;
    FieldKind kind_ = FieldKind::Text;
};

} // namespace zorvan
