#include "QuilBase/Clsvcollection.h"

#include <cstring>

namespace quilbase {

clsVCollection::clsVCollection(int owns, VFreeFunction freeValue)
    : freeValue_(freeValue), owns_(owns == 1) {
    clsVCollection::SetCapacity(1);
}

clsVCollection::clsVCollection(const clsVCollection& source)
    : freeValue_(source.freeValue_), owns_(false) {
    clsVCollection::SetCapacity(source.count_ > 0 ? source.count_ : 1);
    for (int i = 0; i < source.count_; ++i)
        Add(source.ValueAt(i));
}

// The values are copied as they are and stay the source's: the target stops
// owning, so no value is freed by both vectors.
clsVCollection& clsVCollection::operator=(const clsVCollection& source) {
    if (&source == this) return *this;
    Clear(true);
    owns_ = false;
    for (int i = 0; i < source.count_; ++i)
        if (Add(source.ValueAt(i)) < 0) break;
    return *this;
}

clsVCollection::~clsVCollection() {
    clsVCollection::Clear(true);
}

VValue* clsVCollection::SlotAt(int index) const {
    return (values_ && index >= 0 && index < count_ && index < capacity_) ? values_ + index
                                                                          : nullptr;
}

VValue clsVCollection::ValueAt(int index) const {
    const VValue* slot = SlotAt(index);
    return slot ? *slot : 0;
}

// An exhausted heap raises std::bad_alloc and leaves the vector unchanged.
bool clsVCollection::SetCapacity(int n) {
    if (n <= capacity_) return true;
    VValue* fresh = AllocateSlots<VValue>(n);
    if (!fresh) throw std::bad_alloc();
    if (values_) std::memcpy(fresh, values_, sizeof(VValue) * capacity_);
    FreeSlots(values_);
    values_ = fresh;
    capacity_ = n;
    return true;
}

void clsVCollection::Clear(bool freeValues) {
    if (values_ && owns_ && freeValues)
        for (int i = 0; i < count_; ++i)
            FreeValue(values_ + i);
    FreeSlots(values_);
    values_ = nullptr;
    capacity_ = 0;
    count_ = 0;
}

void clsVCollection::FreeValue(VValue* slot) {
    if (freeValue_ && slot && *slot != 0) freeValue_(slot);
}

bool clsVCollection::Delete(int index, bool compact) {
    if (index < 0 || index >= count_) return false;
    if (owns_) FreeValue(SlotAt(index));
    if (!compact && index != count_ - 1) return true;
    for (int k = index; k < count_ - 1; ++k) {
        VValue* to = SlotAt(k);
        const VValue* from = SlotAt(k + 1);
        if (to && from) *to = *from;
    }
    if (VValue* last = SlotAt(count_ - 1)) *last = 0;
    --count_;
    return true;
}

int clsVCollection::Pack() {
    int write = 0;
    for (int i = 0; i < count_; ++i)
        if (const VValue* slot = SlotAt(i)) values_[write++] = *slot;
    for (int i = write; i < count_; ++i)
        values_[i] = 0;
    count_ = write;
    return count_;
}

bool clsVCollection::Swap(int i, int j) {
    VValue* a = SlotAt(i);
    VValue* b = SlotAt(j);
    if (!a || !b) return false;
    VValue t = *a;
    *a = *b;
    *b = t;
    return true;
}

bool clsVCollection::Move(int from, int to) {
    if (from == to || !SlotAt(from) || !SlotAt(to)) return false;
    VValue value = *SlotAt(from);
    int step = from < to ? 1 : -1;
    for (int k = from; k != to; k += step) {
        VValue* dst = SlotAt(k);
        const VValue* src = SlotAt(k + step);
        if (dst && src) *dst = *src;
    }
    *SlotAt(to) = value;
    return true;
}

// index < 0 appends; an index beyond the end is refused (-1).
int clsVCollection::Insert(VValue value, int index) {
    if (index > count_) return -1;
    if (count_ >= capacity_) {
        if (count_ == INT_MAX) return -1;
        std::int64_t grown = (5 * std::int64_t(count_) + 1) / 4 + 1;
        if (grown > INT_MAX) grown = INT_MAX;
        if (!SetCapacity(static_cast<int>(grown)) || count_ >= capacity_) return -1;
    }
    if (index < 0) index = count_;
    ++count_;
    for (int k = count_ - 1; k > index; --k) {
        VValue* to = SlotAt(k);
        const VValue* from = SlotAt(k - 1);
        if (to && from) *to = *from;
    }
    if (VValue* slot = SlotAt(index)) *slot = value;
    return index;
}

void clsVCollection::SetValue(int index, VValue value, bool extend) {
    if (const VValue* slot = SlotAt(index); slot && *slot == value) return;
    if (index >= count_ && extend)
        while (count_ <= index)
            if (Insert(0, -1) < 0) return;
    VValue* slot = SlotAt(index);
    if (!slot) return;
    if (owns_ && *slot != value) FreeValue(slot);
    *slot = value;
}

int clsVCollection::IndexOf(VValue value) const {
    if (value == 0) return -1;
    for (int i = 0; i < count_; ++i)
        if (const VValue* slot = SlotAt(i); slot && *slot == value) return i;
    return -1;
}

int clsVCollection::Add(VValue value) {
    return Insert(value, -1);
}

void clsVCollection::Sort(VCompare compare) {
    if (count_ < 2) return;
    Pack();
    if (!compare) return;
    // A derived SlotAt may hide entries; the comparison never sees a null.
    for (int i = 0; i < count_; ++i)
        if (!SlotAt(i)) return;
    QuickSort(0, count_ - 1, compare);
}

// Swaps when the first compares above the second; true when it did.
bool clsVCollection::CompareExchange(int i, int j, VCompare compare) {
    if (compare(SlotAt(i), SlotAt(j)) <= 0) return false;
    return Swap(i, j);
}

// Three-way partition around the last value: values below it gather on the
// left, above it on the right, equal ones at both ends until they are swapped
// into the middle. The smaller part is sorted by recursion and the larger one
// by the loop, which bounds the depth by log2 of the length.
void clsVCollection::QuickSort(int lo, int hi, VCompare compare) {
    while (hi > lo) {
        if (hi - lo == 1) {
            CompareExchange(lo, hi, compare);
            return;
        }
        if (hi - lo == 2) {
            CompareExchange(lo, hi, compare);
            CompareExchange(lo + 1, hi, compare);
            CompareExchange(lo, lo + 1, compare);
            return;
        }
        const VValue* pivot = SlotAt(hi); // stays in place until the end
        int i = lo - 1;
        int j = hi;
        int p = lo - 1;
        int q = hi;
        for (;;) {
            do
                ++i;
            while (i < hi && compare(SlotAt(i), pivot) < 0);
            do
                --j;
            while (j > lo && compare(pivot, SlotAt(j)) < 0);
            if (i >= j) break;
            Swap(i, j);
            if (compare(SlotAt(i), pivot) == 0) Swap(++p, i);
            if (compare(pivot, SlotAt(j)) == 0) Swap(j, --q);
        }
        Swap(i, hi);
        j = i - 1;
        i = i + 1;
        for (int k = lo; k <= p; ++k, --j)
            Swap(k, j);
        for (int k = hi - 1; k >= q; --k, ++i)
            Swap(i, k);
        // Now lo..j is below the pivot and i..hi above it.
        if (j - lo < hi - i) {
            QuickSort(lo, j, compare);
            lo = i;
        } else {
            QuickSort(i, hi, compare);
            hi = j;
        }
    }
}

template class clsTPage<unsigned int>;
template class clsTCollection<clsTPage<unsigned int>>;
template class clsTArray<unsigned int>;

} // namespace quilbase
