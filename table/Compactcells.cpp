/*
 * Keeps table values in packed form and moves them to and from full field objects. A text takes
 * eight bytes: a short one lies in them with its length in the last byte, while a longer one lies
 * in a heap block whose address fills the low 56 bits under a tag byte. CompactCell builds a
 * clsTField from such bytes in its own room with Load, and Store writes the value back. The
 * compare functions work on the packed bytes directly, so no cell is built for them.
 */
#include "table/Compactcells.h"

#include "table/Cellheap.h"

#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <typeinfo>

namespace zorvan {

static_assert(std::endian::native == std::endian::little,
              "a compact text's tag is the high byte of its block's address");

// Makes room for length bytes and answers where the caller writes them; the text held before is
// not carried over. In a heap block those bytes start out unset, behind the 4-byte count.
char* CompactText::Resize(char* at, std::size_t length) {
    if (length <= kInlineBytes) {
        Release(at);
        at[7] = static_cast<char>(length);
        return at;
    }
    // This bound also lets NewBlock narrow the length to its 32-bit count without loss.
    if (length > static_cast<std::size_t>(INT_MAX))
        throw std::length_error("CompactText: text too long");
    char* const block = NewBlock(length);
    // Released only once the new block exists, so a failed allocation leaves the old text in
    // place.
    Release(at);
    SetBlock(at, block);
    return block + sizeof(std::uint32_t);
}

char* CompactText::NewBlock(std::size_t length) {
    const auto counted = static_cast<std::uint32_t>(length);
    char* const block = static_cast<char*>(cellheap::Allocate(sizeof counted + length));
    const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(block));
    if ((address & ~kAddressBits) != 0) {
        // An address the 56 bits cannot name: none a 64-bit system gives
        // user space today.
        cellheap::Release(block, sizeof counted + length);
        throw std::bad_alloc();
    }
    std::memcpy(block, &counted, sizeof counted);
    return block;
}

void CompactText::SetBlock(char* at, const char* block) {
    const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(block));
    // The tag goes in bits 56 to 63, which little-endian order puts in at[7], the byte that holds
    // the length of an inline text.
    const std::uint64_t word = address | (std::uint64_t{kHeapTag} << 56);
    std::memcpy(at, &word, sizeof word);
}

void CompactText::Assign(char* at, std::string_view text) {
    // The copy is made before the text held goes: text may lie in it.
    char placed[8];
    Place(placed, text);
    // If Place throws, this is not reached and the cell keeps its old text.
    Release(at);
    std::memcpy(at, placed, sizeof placed);
}

namespace {

// The n bytes at p (n at most 7) as the low bytes of a word, the others 0,
// read by loads of a fixed width (the last ones overlapping the first): a
// word put together in memory byte by byte and read back whole waits for
// every byte's store.
std::uint64_t ShortWord(const char* p, std::size_t n) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    if (n >= 4) {
        std::uint32_t low;
        std::uint32_t high;
        std::memcpy(&low, b, sizeof low);
        std::memcpy(&high, b + n - 4, sizeof high);
        // For "abcde" (n = 5), low holds "abcd" and high "bcde" shifted by 8 bits; the shared
        // bytes land on themselves, so the OR leaves them unchanged.
        return low | (std::uint64_t{high} << (8 * (n - 4)));
    }
    // Must come before the loads below, which read b[0] and b[n - 1].
    if (n == 0) return 0;
    // For n = 3 these are bytes 0, 1 and 2; for n = 1 all three are byte 0 with no shift.
    return std::uint64_t{b[0]} | (std::uint64_t{b[n / 2]} << (8 * (n / 2))) |
           (std::uint64_t{b[n - 1]} << (8 * (n - 1)));
}

} // namespace

// Overwrites the eight bytes without releasing what they held, so a block owned there must be
// released by the caller, as Assign does. "abc" becomes its three letters, four zero bytes and a
// last byte of 3.
void CompactText::Place(char* at, std::string_view text) {
    if (text.size() <= kInlineBytes) {
        const std::uint64_t word =
            ShortWord(text.data(), text.size()) | (std::uint64_t{text.size()} << 56);
        std::memcpy(at, &word, sizeof word);
        return;
    }
    if (text.size() > static_cast<std::size_t>(INT_MAX))
        throw std::length_error("CompactText: text too long");
    char* const block = NewBlock(text.size());
    std::memcpy(block + sizeof(std::uint32_t), text.data(), text.size());
    SetBlock(at, block);
}

void CompactText::Release(char* at) noexcept {
    if (static_cast<unsigned char>(at[7]) == kHeapTag) {
        const std::string_view text = View(at);
        // The size handed back is rebuilt from the stored count and must equal what NewBlock asked
        // for.
        cellheap::Release(const_cast<char*>(Block(at)), sizeof(std::uint32_t) + text.size());
    }
    // All zeros is the empty inline text, so releasing again does nothing.
    std::memset(at, 0, 8);
}

namespace {

template <class... T> constexpr std::size_t LargestCell() {
    std::size_t largest = 0;
    ((largest = sizeof(clsTField<T>) > largest ? sizeof(clsTField<T>) : largest), ...);
    return largest;
}

} // namespace

clsField* CompactCell::Load(FieldKind kind, const char* at) {
    // A value type missing from this list would be built in room_ without its size being checked.
    static_assert(LargestCell<clsString, bool, clsCurrency, clsDateTime, double, char, short, int,
                              float, std::uint64_t>() <= kRoom);
    End();
    kind_ = kind;
    cell_ = VisitValueType(kind, [&]<class T>() -> clsField* {
        auto* cell = ::new (static_cast<void*>(room_)) clsTField<T>;
        if constexpr (std::is_same_v<T, clsString>) {
            try {
                cell->AssignHeld(CompactText::View(at));
            } catch (...) {
                // cell_ is not yet set when the copy throws, so the half-loaded cell has to be
                // destroyed here.
                cell->~clsTField<T>();
                throw;
            }
        } else {
            cell->AssignHeld(LoadCompact<T>(at));
        }
        return cell;
    });
    return cell_;
}

bool CompactCell::Holds(const char* at) const {
    return VisitValueType(kind_, [&]<class T>() {
        // The cast relies on kind_ still naming the type Load built.
        const auto& cell = *static_cast<const clsTField<T>*>(cell_);
        if constexpr (std::is_same_v<T, clsString>)
            return cell.Held().View() == CompactText::View(at);
        else
            return HoldsCompact(at, cell.Held());
    });
}

int CompareCompactValue(FieldKind kind, const char* at, const clsField* other) {
    return VisitValueType(kind, [&]<class T>() {
        // As clsTField<T>::CompareSameType finds its partner.
        const auto* same = other && typeid(*other) == typeid(clsTField<T>)
                               ? static_cast<const clsTField<T>*>(other)
                               : dynamic_cast<const clsTField<T>*>(other);
        if (!same) return 1;
        if constexpr (std::is_same_v<T, clsString>)
            return CompareCellTexts(CompactText::View(at), same->ShownText());
        else
            return FieldValue<T>::Compare(LoadCompact<T>(at), *same->GetValueAddress(), 0);
    });
}

int CompareCompacts(FieldKind kind, const char* at, FieldKind otherKind, const char* otherAt) {
    // Cells of two kinds are of two classes.
    if (kind != otherKind) return 1;
    return VisitValueType(kind, [&]<class T>() {
        if constexpr (std::is_same_v<T, clsString>)
            return CompareCellTexts(CompactText::View(at), CompactText::View(otherAt));
        else
            return FieldValue<T>::Compare(LoadCompact<T>(at), LoadCompact<T>(otherAt), 0);
    });
}

void CompactCell::Store(char* at) const {
    VisitValueType(kind_, [&]<class T>() {
        const auto& cell = *static_cast<const clsTField<T>*>(cell_);
        if constexpr (std::is_same_v<T, clsString>) {
            const std::string_view text = cell.Held().View();
            // An unchanged text is left alone, which spares a long one a new block and a copy.
            if (text != CompactText::View(at)) CompactText::Assign(at, text);
        } else {
            StoreCompact(at, cell.Held());
        }
    });
}

} // namespace zorvan
