// Clspcollection: growable arrays of pointers (clsPCollection<T>), the value
// lists built on them (clsC<T>) and the text interface of the lists that
// convert to and from one text (clsC_GetSet_Interface).
//
// A clsPCollection either owns its items (destroys them with delete when they
// leave) or only borrows them; the flag is set only when the constructor's
// argument equals 1. A clsC always owns, and stores heap copies of the values
// handed to it.
//
// Invariants:
//   1. 0 <= count <= capacity; slots from count to capacity are null.
//   2. Slots below count may be null (Add(nullptr), Delete without compaction,
//      InsertEmpty, SetItem past the end); Sort packs them away first.
//   3. Add grows to max(count + 2, capacity * 5 / 4 + 1): 2, 4, 6, 8, 11, 14...
//      Everything else asks SetCapacity for an exact size. The array never
//      shrinks except through a Clear that keeps no buffer and the destructor.
//   4. A refused allocation is answered with false or -1 and changes nothing;
//      only the borrowing assignment raises ("clsPCollection: not enough
//      memory").
//   5. Sort and BinaryFind take C comparison functions (qsort's signature, two
//      pointers to slots), which need not be strict orders: they go to qsort
//      and bsearch, never std::sort.
//
// Compare orders items with CompareItems(a, b): numbers by value, bool as 0
// and 1, clsString without regard to case. Money and date items bring their
// own CompareItems overloads with those types.
#pragma once

#include "QuilBase/Baseutils.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Slotarray.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace quilbase {

// C comparison over two slots (each points at a T*), as for qsort.
using SlotCompare = int (*)(const void*, const void*);

template <class T> int CompareItems(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

inline int CompareItems(const clsString& a, const clsString& b) {
    int r = a.Compare(b, false);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

template <class T> class clsPCollection {
public:
    explicit clsPCollection(int owns) : owns_(owns == 1) {}
    // A copy borrows the source's items, as the assignment does.
    clsPCollection(const clsPCollection& source) : owns_(false) { *this = source; }
    virtual ~clsPCollection() { Clear({.deleteItems = true}); }

    int Count() const { return count_; }
    int Capacity() const { return capacity_; }
    bool Owns() const { return owns_; }

    int Add(T* item) {
        if (count_ >= capacity_ && !SetCapacity(GrowthFor(count_, capacity_))) return -1;
        items_[count_] = item;
        return count_++;
    }

    bool SetCapacity(int n) {
        if (items_) {
            if (n < count_) return false;
            if (n <= capacity_) return true;
        }
        if (n < 1) n = 1;
        T** fresh = AllocateSlots<T*>(n);
        if (!fresh) return false;
        if (items_ && count_ > 0) std::memcpy(fresh, items_, sizeof(T*) * count_);
        FreeSlots(items_);
        items_ = fresh;
        capacity_ = n;
        return true;
    }

    T* Get(int index) const {
        return (items_ && index >= 0 && index < count_) ? items_[index] : nullptr;
    }
    T* Last() const { return Get(count_ - 1); }

    // The item leaves the collection and belongs to the caller from now on.
    T* Pop() {
        if (count_ == 0) return nullptr;
        --count_;
        T* item = items_[count_];
        items_[count_] = nullptr;
        return item;
    }

    // What a Clear does beside emptying the collection: deleteItems deletes
    // the items it owns, keepBuffer keeps the slots for the items to come.
    struct ClearOptions {
        bool deleteItems = false;
        bool keepBuffer = false;
    };
    void Clear(ClearOptions options) {
        if (items_) {
            // Slots are emptied before their item goes, so a destructor that
            // looks back into the collection never meets a dead pointer.
            for (int i = 0; i < count_; ++i) {
                T* item = items_[i];
                items_[i] = nullptr;
                if (owns_ && options.deleteItems) delete item;
            }
            if (!options.keepBuffer) {
                FreeSlots(items_);
                items_ = nullptr;
                capacity_ = 0;
            }
        }
        count_ = 0;
    }

    bool Delete(int index, bool compact) {
        if (!items_ || index < 0 || index >= count_) return false;
        if (owns_) DestroySlot(index);
        if (!compact) return true;
        std::memmove(items_ + index, items_ + index + 1, sizeof(T*) * (count_ - index - 1));
        --count_;
        items_[count_] = nullptr;
        TrimNulls();
        return true;
    }

    int TrimNulls() {
        while (count_ > 0 && items_[count_ - 1] == nullptr)
            --count_;
        return count_;
    }

    void Pack() {
        int kept = 0;
        for (int i = 0; i < count_; ++i)
            if (items_[i]) items_[kept++] = items_[i];
        for (int i = kept; i < count_; ++i)
            items_[i] = nullptr;
        count_ = kept;
    }

    // Opens n null slots at start; past the end the list is extended with
    // nulls. False (nothing changed) for bad arguments or a refused growth.
    bool InsertEmpty(int start, int n) {
        if (n < 1 || start < 0) return false;
        if (start >= count_) {
            std::int64_t end = std::int64_t(start) + n;
            if (end > INT_MAX || !SetCapacity(static_cast<int>(end))) return false;
            count_ = static_cast<int>(end); // the slots up to end are null already
            return true;
        }
        std::int64_t need = std::int64_t(count_) + n + 1;
        if (need > INT_MAX || !SetCapacity(static_cast<int>(need))) return false;
        std::memmove(items_ + start + n, items_ + start, sizeof(T*) * (count_ - start));
        for (int i = start; i < start + n; ++i)
            items_[i] = nullptr;
        count_ += n;
        return true;
    }

    // False when the item was not stored (it then stays the caller's).
    bool Insert(int index, T* item) {
        if (!InsertEmpty(index, 1)) return false;
        items_[index] = item;
        return true;
    }

    // False when the item was not stored (it then stays the caller's).
    bool SetItem(int index, T* item, bool extend) {
        if (index < 0) return false;
        if (index >= count_) {
            if (!extend || !InsertEmpty(index, 1)) return false;
            items_[index] = item;
            return true;
        }
        T* old = items_[index];
        items_[index] = item;
        if (owns_ && old != item) delete old;
        return true;
    }

    bool Swap(int i, int j) {
        if (!InRange(i) || !InRange(j)) return false;
        T* t = items_[i];
        items_[i] = items_[j];
        items_[j] = t;
        return true;
    }

    bool Move(int from, int to) {
        if (!InRange(from) || !InRange(to) || from == to) return false;
        MoveSlot(items_, from, to);
        return true;
    }

    int IndexOf(const T* item) const {
        if (!item) return -1;
        for (int i = 0; i < count_; ++i)
            if (items_[i] == item) return i;
        return -1;
    }

    void ReplaceValue(int index, const T& value) {
        if (T* item = Get(index)) *item = value;
    }

    int Fill(const T& value) {
        for (int i = 0; i < count_; ++i)
            if (items_[i]) *items_[i] = value;
        return count_;
    }

    void Sort(SlotCompare compare) {
        Pack();
        if (count_ > 0 && items_ && compare) std::qsort(items_, count_, sizeof(T*), compare);
    }

    // First index of the run of items equal to key, over slots sorted by the
    // same comparison; -1 when nothing matches.
    int BinaryFind(const T* key, SlotCompare compare) const {
        if (count_ == 0 || !items_ || !compare) return -1;
        const T* keySlot = key;
        const void* hit = std::bsearch(&keySlot, items_, count_, sizeof(T*), compare);
        if (!hit) return -1;
        int i = static_cast<int>(static_cast<T* const*>(hit) - items_);
        while (i > 0 && compare(&items_[i - 1], &items_[i]) == 0)
            --i;
        return i;
    }

    // -1, 0 or 1; with prefix a shorter collection that matches so far is equal.
    int Compare(const clsPCollection& other, bool prefix) const {
        for (int i = 0; i < count_; ++i) {
            const T* a = items_[i];
            const T* b = other.Get(i);
            if (!a && !b) continue;
            if (!a) return -1;
            if (!b) return 1;
            if (int r = CompareItems(*a, *b)) return r;
        }
        return (prefix || count_ >= other.count_) ? 0 : -1;
    }

    // Borrowing copy: the target forgets (and, when owning, destroys) its items
    // and from then on shares the source's, which stay the source's.
    clsPCollection& operator=(const clsPCollection& source) {
        if (&source == this) return *this;
        Clear({.deleteItems = true, .keepBuffer = true});
        if (source.count_ == 0) return *this;
        owns_ = false;
        if (!SetCapacity(source.count_)) ThrowError("clsPCollection: not enough memory");
        std::memcpy(items_, source.items_, sizeof(T*) * source.count_);
        count_ = source.count_;
        return *this;
    }

protected:
    static int GrowthFor(int count, int capacity) {
        std::int64_t grown = count > 0 ? std::int64_t(capacity) * 5 / 4 + 1 : 1;
        if (grown < std::int64_t(count) + 2) grown = std::int64_t(count) + 2;
        return grown > INT_MAX ? INT_MAX : static_cast<int>(grown);
    }

    bool InRange(int index) const { return items_ && index >= 0 && index < count_; }

    void DestroySlot(int index) {
        T* item = items_[index];
        items_[index] = nullptr;
        delete item;
    }

    // Hands the array over to this collection (which must have none).
    void TakeArray(clsPCollection& from) {
        items_ = from.items_;
        count_ = from.count_;
        capacity_ = from.capacity_;
        from.items_ = nullptr;
        from.count_ = from.capacity_ = 0;
    }

    T** items_ = nullptr;
    std::int32_t count_ = 0;
    std::int32_t capacity_ = 0;
    bool owns_ = false;
};

// Value list: always owns its items and stores heap copies of the values given.
template <class T> class clsC : public clsPCollection<T> {
    using Base = clsPCollection<T>;

public:
    clsC() : Base(1) {}
    clsC(const clsC& source) : Base(1) { CopyValues(source); }
    clsC(const Base& source) : Base(1) { CopyValues(source); }
    ~clsC() override = default;

    clsC& operator=(const clsC& source) { return *this = static_cast<const Base&>(source); }
    clsC& operator=(const Base& source) {
        if (&source != this) CopyValues(source);
        return *this;
    }

    using Base::IndexOf;

    // Index of the first of n copies, or -1 (copies appended before a failure
    // stay).
    int AddValue(const T& value, int n) {
        if (n < 1) return -1;
        int first = -1;
        for (int k = 0; k < n; ++k) {
            int at = AddCopy(value);
            if (at < 0) return -1;
            if (k == 0) first = at;
        }
        return first;
    }

    T ValueAt(int index) const {
        const T* item = this->Get(index);
        return item ? T(*item) : T();
    }
    T LastValue() const { return ValueAt(this->count_ - 1); }

    T PopValue() {
        if (this->count_ == 0) return T();
        T value = LastValue();
        this->Delete(this->count_ - 1, true);
        return value;
    }

    // Extends with copies of fill up to index, then stores value there. False
    // when the list cannot grow that far (the fill copies appended stay).
    bool SetValue(int index, const T& value, const T& fill) {
        if (index < 0) return false;
        while (this->count_ <= index)
            if (AddCopy(fill) < 0) return false;
        if (T* item = this->items_[index]) {
            *item = value;
            return true;
        }
        T* copy = new T(value);
        if (this->SetItem(index, copy, true)) return true;
        delete copy;
        return false;
    }

    int IndexOf(const T& value) const {
        for (int i = 0; i < this->count_; ++i)
            if (this->items_[i] && *this->items_[i] == value) return i;
        return -1;
    }

private:
    int AddCopy(const T& value) {
        T* copy = new T(value);
        int at = this->Add(copy);
        if (at < 0) delete copy;
        return at;
    }

    // The copies are made before the old items go, so a source that borrows
    // this list's own items is still readable while it is copied. A copy that
    // cannot be appended is dropped; the list keeps those that fitted.
    void CopyValues(const Base& source) {
        clsC fresh;
        fresh.SetCapacity(source.Count());
        for (int i = 0; i < source.Count(); ++i)
            if (const T* item = source.Get(i)) fresh.AddCopy(*item);
        this->Clear({.deleteItems = true});
        this->TakeArray(fresh);
        this->owns_ = true;
    }
};

// Text form of a list: implemented by the text and integer lists, which carry
// it as their second base.
class clsC_GetSet_Interface {
public:
    // Replaces the contents by the pieces of text; the count, or -1 when an
    // item cannot be added.
    virtual int SetText(const clsString& text, char separator, bool trim, char quoteChar) = 0;
    // Items first..last joined with separator.
    virtual clsString GetText(const clsString& separator, char quoteChar, int first,
                              int last) const = 0;

protected:
    // Lists are never destroyed through this interface.
    ~clsC_GetSet_Interface() = default;
};

extern template class clsPCollection<clsString>;
extern template class clsPCollection<int>;
extern template class clsPCollection<bool>;
extern template class clsC<clsString>;
extern template class clsC<int>;
extern template class clsC<bool>;

} // namespace quilbase
