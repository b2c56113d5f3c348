// Clsvcollection: value vectors (clsVCollection), their typed form for page
// pointers (clsTCollection<P>) and the append-only paged array built on them
// (clsTArray<T> with its pages clsTPage<T>).
//
// A clsVCollection is a growable vector of plain values the size of a
// pointer (integers or handles): every operation is virtual, slot access
// included, so a derived class can change any of them. When it owns its
// values it hands each non-zero value it drops to the free function given at
// construction, which frees it and zeroes the slot. A clsTArray keeps its
// values in pages of equal size that never move, so a pointer to a value
// stays valid while the array lives.
//
// Invariants:
//   1. A new vector holds one zeroed slot; Clear frees the array entirely.
//   2. Growth is to (5 * count + 1) / 4 + 1 slots: 1, 2, 3, 5, 7, 10, 13...
//   3. Every operation but SetCapacity and Clear reaches slots through
//      SlotAt; indexes outside 0..count-1 give null, false, -1 or 0 and
//      change nothing.
//   4. An assigned or copied vector never owns its values: they stay the
//      source's, so no value is freed twice.
//   5. Sort is the vector's own three-way quicksort over a C comparison of two
//      slots; it tolerates orders that are not strict and recurses only into
//      the smaller part, so ordered input is slow but never deep.
//   6. Page k of a clsTArray holds indexes k * pageSize .. (k + 1) * pageSize
//      - 1; values are copied in, and never removed.
#pragma once

#include "QuilBase/Slotarray.h"

#include <climits>
#include <cstdint>
#include <memory>
#include <new>

namespace quilbase {

// Slots are pointer-sized: vectors hold page pointers and other handles.
using VValue = std::intptr_t;
// Frees the value in the slot and sets the slot to 0.
using VFreeFunction = void (*)(VValue* slot);
// C comparison over two slots (each points at a VValue), as for qsort.
using VCompare = int (*)(const void*, const void*);

class clsVCollection {
public:
    clsVCollection(int owns, VFreeFunction freeValue);
    clsVCollection(const clsVCollection& source);

    // Virtual operations, in slot order.
    virtual clsVCollection& operator=(const clsVCollection& source);
    virtual ~clsVCollection();
    virtual VValue* SlotAt(int index) const;
    virtual bool SetCapacity(int n);
    virtual void Clear(bool freeValues);
    virtual bool Delete(int index, bool compact);
    virtual int Pack();
    virtual bool Swap(int i, int j);
    virtual bool Move(int from, int to);
    virtual int Insert(VValue value, int index);
    virtual void SetValue(int index, VValue value, bool extend);
    virtual int IndexOf(VValue value) const;
    virtual int Add(VValue value);
    virtual void Sort(VCompare compare);

    VValue ValueAt(int index) const;
    void FreeValue(VValue* slot);

    int Count() const { return count_; }
    int Capacity() const { return capacity_; }
    bool Owns() const { return owns_; }

private:
    bool CompareExchange(int i, int j, VCompare compare);
    void QuickSort(int lo, int hi, VCompare compare);

    VValue* values_ = nullptr;
    VFreeFunction freeValue_ = nullptr;
    std::int32_t count_ = 0;
    std::int32_t capacity_ = 0;
    bool owns_ = false;
};

// A vector of pointers to P (the pages of a clsTArray).
template <class P> class clsTCollection : public clsVCollection {
public:
    clsTCollection(int owns, VFreeFunction freeValue) : clsVCollection(owns, freeValue) {}
    ~clsTCollection() override = default;
};

template <class T> class clsTPage {
public:
    // Values are not initialised until written. A negative size gives an
    // empty page.
    explicit clsTPage(int size) : size_(size > 0 ? size : 0) {
        if (SlotFailureDue()) throw std::bad_alloc();
        values_ = new T[static_cast<std::size_t>(size_)];
    }
    clsTPage(const clsTPage&) = delete;
    clsTPage& operator=(const clsTPage&) = delete;
    virtual ~clsTPage() { delete[] values_; }

    T* SlotAt(int index) const { return (index >= 0 && index < size_) ? values_ + index : nullptr; }
    int Size() const { return size_; }

private:
    T* values_ = nullptr;
    std::int32_t size_ = 0;
};

template <class T> class clsTArray {
public:
    using Page = clsTPage<T>;

    // A page size below 1 gives an array that refuses every value.
    explicit clsTArray(int pageSize) : pages_(1, &FreePage), pageSize_(pageSize) {}
    clsTArray(const clsTArray&) = delete;
    clsTArray& operator=(const clsTArray&) = delete;
    virtual ~clsTArray() = default; // pages_ frees every page once

    // Copies *value to the next index; answers that index, or -1.
    int Add(const T* value) {
        if (!value || pageSize_ < 1 || position_ == INT_MAX) return -1;
        Page* page = PageOf(position_);
        if (!page) {
            // The list of pages may refuse to grow as well: the new page
            // must not outlive that refusal.
            std::unique_ptr<Page> fresh;
            try {
                fresh = std::make_unique<Page>(pageSize_);
                if (pages_.Add(reinterpret_cast<VValue>(fresh.get())) < 0) return -1;
            } catch (const std::bad_alloc&) {
                return -1;
            }
            page = fresh.release();
        }
        *page->SlotAt(position_ % pageSize_) = *value;
        ++position_;
        if (count_ < position_) count_ = position_;
        return position_ - 1;
    }

    // Not checked against Count(): inside the last page it may point at a
    // value not written yet.
    T* ItemPointer(int index) const {
        Page* page = PageOf(index);
        return page ? page->SlotAt(index % pageSize_) : nullptr;
    }

    Page* PageOf(int index) const {
        if (index < 0 || pageSize_ < 1) return nullptr;
        return reinterpret_cast<Page*>(pages_.ValueAt(index / pageSize_));
    }

    int Count() const { return count_; }
    // Frees every page; the array is empty again.
    void Clear() {
        pages_.Clear(true);
        position_ = 0;
        count_ = 0;
    }

private:
    static void FreePage(VValue* slot) {
        delete reinterpret_cast<Page*>(*slot);
        *slot = 0;
    }

    clsTCollection<Page> pages_;
    std::int32_t pageSize_;
    std::int32_t position_ = 0;
    std::int32_t count_ = 0;
};

extern template class clsTPage<unsigned int>;
extern template class clsTCollection<clsTPage<unsigned int>>;
extern template class clsTArray<unsigned int>;

} // namespace quilbase
