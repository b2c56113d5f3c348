// Clsfieldcollection: clsFieldCollection<T>, the cell of an array column (a
// lower-case type letter): an ordered list of values of one type, addressed
// by a zero-based element index.
//
// It answers the whole clsField interface, so rows handle array cells and
// single cells alike; every value operation picks its element by idx. Getters
// render element idx as its text form and parse it (empty text when idx is
// out of range), as the single fields do. Setters first grow the array to
// idx, then store: SetString and SetCurrency through the text parser, the
// others by direct conversion (a text array given the char 'A' holds "A").
//
// Invariants:
//   1. Elements are never null and the array never shrinks: setters and the
//      import form only add or overwrite. A negative idx, or one at or beyond
//      kMaxElements, stores nothing and grows nothing.
//   2. Growth appends default elements (the empty value of the type) one at
//      a time; when memory runs out growth stops and the setter stores nothing.
//   5. The elements lie side by side in one block of the cell heap, sized
//      exactly to the count by the readers and Clone, grown by the setters as
//      the pointer collections grow their slots (2, 4, 6, 8, 11, ...), a
//      refused block reaching them as a refused slot array does
//      (quilbase::AllocateSlots). A room of no more bytes than the block's
//      address takes (two ints, eight bools, one double or date) is not a
//      block: the elements lie in the cell itself, in place of the address,
//      so that the many small arrays of a loaded archive cost nothing beside
//      their cells; a refused room is answered all the same. A pointer from
//      ElementAt is good until the cell next grows or reads.
//   3. The order compares element by element; a NaN element is the smaller
//      (unlike single values, where a NaN equals anything).
//   4. A stored form whose count is larger than the bytes could hold, or than
//      kMaxElements, is damaged: the reader answers -1 without allocating.
//
// Stored forms (each element as the single value of its type, Fieldvalue.h):
//
//   part      file form                      buffer form
//   count     varint, never keyed            varint, never keyed
//   elements  count file forms, each keyed   count buffer forms, each keyed
//
// ReadFromFile appends the elements read after those already held;
// ReadFromBuffer replaces the elements with those read (and keeps them when
// the bytes are damaged).
#pragma once

#include "table/Clsfield.h"

#include <cstdint>
#include <span>

namespace zorvan {

template <class T> class clsFieldCollection : public clsField {
public:
    // A bound on indexes and stored counts, so that a corrupt count or an
    // absurd index cannot exhaust memory.
    static constexpr int kMaxElements = 1 << 20;

    clsFieldCollection() = default;
    ~clsFieldCollection() override;
    clsFieldCollection(const clsFieldCollection&) = delete;
    clsFieldCollection& operator=(const clsFieldCollection&) = delete;

    // Raises "clsPCollection: not enough memory" when the copy's list cannot
    // be sized.
    clsField* Clone() const override;

    void SetString(const clsString& text, int idx) override;
    void SetInt(int value, int idx) override;
    void SetChar(char value, int idx) override;
    void SetBool(bool value, int idx) override;
    void SetInt64(std::uint64_t value, int idx) override;
    void SetDouble(double value, int idx) override;
    void SetCurrency(const clsCurrency& value, int idx) override;
    void SetDateTime(const clsDateTime& value, int idx) override;

    // Pieces at the first character of separator (none when it is empty) go
    // to elements 0, 1, 2...; elements beyond the last piece keep their values.
    void SetText(const clsString& text, const clsString& separator) override;
    // The elements' text forms joined by the whole separator, nothing quoted.
    clsString GetText(const clsString& separator) const override;

    clsVariant* GetVariant(int idx) const override;

    clsString GetString(int idx) const override;
    int GetInt(int idx) const override;
    char GetChar(int idx) const override;
    bool GetBool(int idx) const override;
    std::uint64_t GetUInt64(int idx) const override;
    long double GetDouble(int idx) const override;
    clsCurrency GetCurrency(int idx) const override;
    clsDateTime GetDateTime(int idx) const override;

    // Only an array of the same element type is compared; anything else is 1.
    int Compare(const clsField* other) const override;
    int CompareSameType(const clsField* other) const override;

    int ReadFromFile(int keyA, int keyB, clsFile& file) override;
    int ReadFromBuffer(int keyA, int keyB, const char* src, int length) override;
    bool WriteToFile(int keyA, int keyB, clsFile& file) const override;
    int WriteToBuffer(int keyA, int keyB, clsString& dst) const override;
    // ReadFromFile under the key 0 of a record held in memory (Fieldbytes.h),
    // for an array of a fixed type: at moves past what that read takes;
    // false where it answers -1.
    bool TakeFileForm(const unsigned char*& at, const unsigned char* end)
        requires(FieldValue<T>::kType.fileWidth > 0);

    int GetCount() const override;

    virtual std::int64_t GetInt64(int idx) const;

    // Takes copies of other's elements in place of its own, as Clone copies
    // them; raises "clsPCollection: not enough memory" as Clone does.
    void AssignFrom(const clsFieldCollection& other);

    // Element idx, or null out of range.
    const T* ElementAt(int idx) const { return idx >= 0 && idx < count_ ? Data() + idx : nullptr; }
    // Every element, in order.
    std::span<const T> Elements() const { return {Data(), static_cast<std::size_t>(count_)}; }

private:
    // Grows to idx and answers element idx; null when idx is negative, beyond
    // the bound, or memory ran out.
    T* Slot(int idx);
    // Moves the elements into a new block of room for capacity elements (at
    // least the count); false, nothing changed, when the block is refused.
    bool Resize(int capacity);
    // Ends every element and frees the block.
    void Free();

    // Whether a room of capacity elements lies in the cell (invariant 5).
    static constexpr bool FitsInCell(int capacity) {
        return static_cast<std::size_t>(capacity) * sizeof(T) <= sizeof(T*);
    }
    bool InCell() const { return capacity_ > 0 && FitsInCell(capacity_); }
    T* Data() { return InCell() ? reinterpret_cast<T*>(cellBytes_) : data_; }
    const T* Data() const { return InCell() ? reinterpret_cast<const T*>(cellBytes_) : data_; }

    // The room (invariant 5): count_ elements, room for capacity_; a block's
    // address, null without room, or the elements themselves.
    union {
        T* data_ = nullptr;
        alignas(T) unsigned char cellBytes_[sizeof(T*)];
    };
    int count_ = 0;
    int capacity_ = 0;
};

extern template class clsFieldCollection<clsString>;
extern template class clsFieldCollection<bool>;
extern template class clsFieldCollection<clsCurrency>;
extern template class clsFieldCollection<clsDateTime>;
extern template class clsFieldCollection<double>;
extern template class clsFieldCollection<char>;
extern template class clsFieldCollection<short>;
extern template class clsFieldCollection<int>;
extern template class clsFieldCollection<float>;
extern template class clsFieldCollection<std::uint64_t>;

} // namespace zorvan
