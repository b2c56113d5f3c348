// Tolerantsort: the project's quicksort for comparisons that are not strict
// weak orders (a NaN that equals everything, rows equal on every key).
//
// Invariants:
//   1. Every index touched lies inside 0..count-1 whatever the comparison
//      answers: the partition's scans are bounded by the range.
//   2. The pivot is the median of the first, middle and last item, so input
//      already in order (or in reverse) splits evenly.
//   3. The smaller part is sorted by recursion and the larger by the loop,
//      so the depth stays below log2(count).
//   4. Not stable: items that compare equal come out in any order.
#pragma once

#include <utility>

namespace quilbase {

// compare(a, b): negative, 0 or positive.
template <class T, class Compare> void TolerantSort(T* items, int count, Compare compare) {
    constexpr int kSmall = 12;
    if (!items || count < 2) return;
    int lo = 0;
    int hi = count - 1;
    struct Sorter {
        T* items;
        Compare& compare;
        void Run(int lo, int hi) {
            while (hi - lo > kSmall) {
                const int mid = lo + (hi - lo) / 2;
                if (compare(items[mid], items[lo]) < 0) std::swap(items[mid], items[lo]);
                if (compare(items[hi], items[lo]) < 0) std::swap(items[hi], items[lo]);
                if (compare(items[hi], items[mid]) < 0) std::swap(items[hi], items[mid]);
                const T pivot = items[mid];
                // Hoare's partition: ordered input needs no swap, and equal
                // items split evenly. The scans are bounded as well, since a
                // comparison that is not a strict order may not stop them.
                int i = lo;
                int j = hi;
                while (i <= j) {
                    while (i < hi && compare(items[i], pivot) < 0) ++i;
                    while (j > lo && compare(pivot, items[j]) < 0) --j;
                    if (i <= j) std::swap(items[i++], items[j--]);
                }
                // lo..j at most the pivot, i..hi at least it.
                if (j - lo < hi - i) {
                    Run(lo, j);
                    lo = i;
                } else {
                    Run(i, hi);
                    hi = j;
                }
            }
            for (int i = lo + 1; i <= hi; ++i)
                for (int j = i; j > lo && compare(items[j], items[j - 1]) < 0; --j)
                    std::swap(items[j], items[j - 1]);
        }
    };
    Sorter{items, compare}.Run(lo, hi);
}

} // namespace quilbase
