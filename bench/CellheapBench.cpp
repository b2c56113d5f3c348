// The cell heap (table/Cellheap.h) on its own, beside the general heap doing
// the same calls:
//   - BM_CellheapLoadFree: one thread allocates 10^6 objects of the three
//     sizes a loaded archive's cells and rows mostly have, then frees them
//     all, as an archive is loaded and closed (ns a pair of calls);
//   - BM_CellheapChurn: one thread holding 10^5 objects frees and allocates
//     them in a scattered order (ns a pair of calls);
//   - BM_CellheapShortThreads: threads that each allocate and free a few
//     hundred objects and end, as the server's connection threads do (us a
//     thread, the thread's start and join included on both sides).
// Each reports ours, the general heap's and their ratio. Before the timing,
// each heap's calls are made once with every object tagged and read back:
// blocks that overlap, or a heap that hands out nothing, stop the case.
#include "bench/Timing.h"
#include "table/Cellheap.h"

#include <benchmark/benchmark.h>
#include <cstddef>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kSizes[] = {40, 48, 72};

struct CellHeap {
    static void* Allocate(std::size_t size) { return zorvan::cellheap::slabs::Allocate(size); }
    static void Release(void* p, std::size_t size) { zorvan::cellheap::slabs::Release(p, size); }
};

struct GeneralHeap {
    static void* Allocate(std::size_t size) { return ::operator new(size); }
    static void Release(void* p, std::size_t size) { ::operator delete(p, size); }
};

// Allocates an object of each size for every slot, tags each with its
// slot, reads the tags back and frees the objects: whether every object was
// its own.
template <class Heap> bool EveryObjectItsOwn(std::vector<void*>& objects) {
    bool own = true;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        objects[i] = Heap::Allocate(kSizes[i % 3]);
        if (!objects[i]) return false;
        std::memset(objects[i], static_cast<int>(i & 0xFF), kSizes[i % 3]);
    }
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const auto* bytes = static_cast<const unsigned char*>(objects[i]);
        own = own && bytes[0] == (i & 0xFF) && bytes[kSizes[i % 3] - 1] == (i & 0xFF);
        Heap::Release(objects[i], kSizes[i % 3]);
    }
    return own;
}

// Both heaps' objects, each its own.
bool HeapsHandOut(benchmark::State& state, std::size_t count) {
    std::vector<void*> objects(count);
    return benchsupport::Succeeded(
        state, EveryObjectItsOwn<CellHeap>(objects) && EveryObjectItsOwn<GeneralHeap>(objects),
        "a heap handed out overlapping objects or none");
}

template <class Heap> void LoadFree(std::vector<void*>& objects) {
    const std::size_t n = objects.size();
    for (std::size_t i = 0; i < n; ++i) {
        objects[i] = Heap::Allocate(kSizes[i % 3]);
        *static_cast<std::size_t*>(objects[i]) = i; // touches it, as a cell's constructor does
    }
    for (std::size_t i = 0; i < n; ++i)
        Heap::Release(objects[i], kSizes[i % 3]);
}

void BM_CellheapLoadFree(benchmark::State& state) {
    if (!HeapsHandOut(state, 1000000)) return;
    std::vector<void*> objects(1000000);
    LoadFree<CellHeap>(objects); // the slabs are there, as for a reloaded archive
    const double ours =
        benchsupport::NanosecondsPerIteration(state, [&] { LoadFree<CellHeap>(objects); });
    const double general = benchsupport::SecondsPerCall([&] {
                               LoadFree<GeneralHeap>(objects);
                               return 0;
                           }) *
                           1e9;
    benchsupport::SetPairCounters(state, static_cast<double>(objects.size()), "cells_ns", ours,
                                  "general_ns", general);
}
BENCHMARK(BM_CellheapLoadFree)->Unit(benchmark::kMillisecond);

template <class Heap> void Churn(std::vector<void*>& objects, unsigned& seed) {
    const std::size_t n = objects.size();
    for (std::size_t k = 0; k < n; ++k) {
        seed = seed * 1103515245u + 12345u;
        const std::size_t i = (seed >> 8) % n;
        Heap::Release(objects[i], kSizes[i % 3]);
        objects[i] = Heap::Allocate(kSizes[i % 3]);
    }
}

template <class Heap> double ChurnNs(benchmark::State* state) {
    std::vector<void*> objects(100000);
    for (std::size_t i = 0; i < objects.size(); ++i)
        objects[i] = Heap::Allocate(kSizes[i % 3]);
    unsigned seed = 99;
    const double ns =
        state ? benchsupport::NanosecondsPerIteration(*state, [&] { Churn<Heap>(objects, seed); })
              : benchsupport::SecondsPerCall([&] {
                    Churn<Heap>(objects, seed);
                    return 0;
                }) * 1e9;
    for (std::size_t i = 0; i < objects.size(); ++i)
        Heap::Release(objects[i], kSizes[i % 3]);
    return ns;
}

void BM_CellheapChurn(benchmark::State& state) {
    if (!HeapsHandOut(state, 100000)) return;
    const double ours = ChurnNs<CellHeap>(&state);
    const double general = ChurnNs<GeneralHeap>(nullptr);
    benchsupport::SetPairCounters(state, 100000, "cells_ns", ours, "general_ns", general);
}
BENCHMARK(BM_CellheapChurn)->Unit(benchmark::kMillisecond);

template <class Heap> void ShortThread() {
    std::thread([] {
        std::vector<void*> objects(300);
        for (std::size_t i = 0; i < objects.size(); ++i)
            objects[i] = Heap::Allocate(kSizes[i % 3]);
        for (std::size_t i = 0; i < objects.size(); ++i)
            Heap::Release(objects[i], kSizes[i % 3]);
    }).join();
}

// Whether a short thread's objects were each its own, on both heaps.
bool ShortThreadsHandOut() {
    bool own = true;
    for (int side = 0; side < 2; ++side)
        std::thread([&own, side] {
            std::vector<void*> objects(300);
            own = (side == 0 ? EveryObjectItsOwn<CellHeap>(objects)
                             : EveryObjectItsOwn<GeneralHeap>(objects)) &&
                  own;
        }).join();
    return own;
}

void BM_CellheapShortThreads(benchmark::State& state) {
    if (!benchsupport::Succeeded(state, ShortThreadsHandOut(),
                                 "a thread's heap handed out overlapping objects or none"))
        return;
    const double ours = benchsupport::NanosecondsPerIteration(state, ShortThread<CellHeap>);
    const double general = benchsupport::SecondsPerCall([] {
                               ShortThread<GeneralHeap>();
                               return 0;
                           }) *
                           1e9;
    benchsupport::SetPairCounters(state, 1000, "cells_us", ours, "general_us", general);
}
BENCHMARK(BM_CellheapShortThreads)->Unit(benchmark::kMicrosecond);

} // namespace
