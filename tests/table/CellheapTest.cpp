#include "table/Cellheap.h"

#include "table/Clsfield.h"
#include "table/Clsrow.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <thread>
#include <vector>

using namespace zorvan;

namespace {

// Fills each object with a pattern of its own, so that two objects handed
// out over the same bytes show up as one pattern overwritten by the other.
struct Block {
    unsigned char* p;
    std::size_t size;
    unsigned char mark;
};

void Fill(const Block& b) {
    std::memset(b.p, b.mark, b.size);
}

bool Intact(const Block& b) {
    for (std::size_t i = 0; i < b.size; ++i)
        if (b.p[i] != b.mark) return false;
    return true;
}

// A heap: the one the cells use, or the slab heap itself, which the cells
// use outside AddressSanitizer (under it they use the general heap).
struct Heap {
    const char* name;
    void* (*allocate)(std::size_t);
    void (*release)(void*, std::size_t) noexcept;
};

const Heap kCells{"cells", cellheap::Allocate, cellheap::Release};
const Heap kSlabs{"slabs", cellheap::slabs::Allocate, cellheap::slabs::Release};

// Allocates every size up to past the largest class, frees every other
// object, allocates again and checks that no two live objects overlap.
void Churn(unsigned seed, const Heap& heap = kCells) {
    std::vector<Block> live;
    for (int round = 0; round < 3; ++round) {
        for (std::size_t size = 1; size <= cellheap::kLargest + 40; size += 7) {
            seed = seed * 1103515245u + 12345u;
            Block b{static_cast<unsigned char*>(heap.allocate(size)), size,
                    static_cast<unsigned char>(seed >> 16)};
            ASSERT_NE(b.p, nullptr);
            Fill(b);
            live.push_back(b);
        }
        for (std::size_t i = 0; i < live.size(); i += 2) {
            ASSERT_TRUE(Intact(live[i]));
            heap.release(live[i].p, live[i].size);
        }
        std::vector<Block> kept;
        for (std::size_t i = 1; i < live.size(); i += 2)
            kept.push_back(live[i]);
        live.swap(kept);
    }
    for (const Block& b : live) {
        ASSERT_TRUE(Intact(b));
        heap.release(b.p, b.size);
    }
}

} // namespace

TEST(Cellheap, ObjectsOfEverySizeNeverOverlap) {
    for (const Heap* heap : {&kCells, &kSlabs}) {
        SCOPED_TRACE(heap->name);
        Churn(7, *heap);
    }
}

// Blocks of the slab heap made on threads are freed on others, during and
// after their lives, and what an ended thread held serves the next.
TEST(Cellheap, SlabsPassBetweenThreads) {
    constexpr int kThreads = 4, kBlocks = 20000;
    constexpr std::size_t kSize = 40;
    std::vector<void*> mine;
    for (int i = 0; i < kThreads * kBlocks; ++i) {
        mine.push_back(cellheap::slabs::Allocate(kSize));
        std::memset(mine.back(), 0x5a, kSize);
    }
    std::vector<std::vector<Block>> made(kThreads);
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < kBlocks; ++i) {
                cellheap::slabs::Release(mine[static_cast<std::size_t>(t * kBlocks + i)], kSize);
                Block b{static_cast<unsigned char*>(cellheap::slabs::Allocate(kSize)), kSize,
                        static_cast<unsigned char>(t + 1)};
                Fill(b);
                made[static_cast<std::size_t>(t)].push_back(b);
            }
            Churn(static_cast<unsigned>(t), kSlabs);
        });
    }
    for (std::thread& w : workers)
        w.join();
    for (const auto& list : made)
        for (const Block& b : list) {
            ASSERT_TRUE(Intact(b));
            cellheap::slabs::Release(b.p, b.size);
        }
    Churn(99, kSlabs);
}

TEST(Cellheap, ThreadsAllocateAndFreeEachOthersObjects) {
    // Cells made on worker threads are freed here after the threads ended,
    // and cells made here are freed on the workers.
    constexpr int kThreads = 4, kCells = 2000;
    std::vector<std::vector<clsField*>> made(kThreads);
    std::vector<clsField*> mine;
    for (int i = 0; i < kThreads * kCells; ++i) {
        mine.push_back(new clsTField<int>(i));
    }
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < kCells; ++i) {
                delete mine[static_cast<std::size_t>(t * kCells + i)];
                made[static_cast<std::size_t>(t)].push_back(
                    new clsTField<clsString>(clsString("cella")));
            }
            Churn(static_cast<unsigned>(t));
        });
    }
    for (std::thread& w : workers)
        w.join();
    for (auto& list : made) {
        for (clsField* cell : list) {
            EXPECT_EQ(cell->GetString(0).ToStd(), "cella");
            delete cell;
        }
    }
    // What the ended threads held serves this one.
    Churn(99);
    std::unique_ptr<clsField> cell(new clsTField<double>(2.5));
    EXPECT_EQ(cell->GetDouble(0), 2.5);
}

// A thread that frees more objects of one class than its list keeps passes
// them to the shared list and takes them back from it, whole, as it needs
// them: every object comes back, and no two at once over the same bytes.
TEST(Cellheap, ListsPassedOnAndTakenBackLoseAndRepeatNothing) {
    constexpr int kBlocks = 50000;
    constexpr std::size_t kSize = 48;
    std::vector<Block> live;
    for (int round = 0; round < 3; ++round) {
        std::set<unsigned char*> seen;
        for (int i = 0; i < kBlocks; ++i) {
            Block b{static_cast<unsigned char*>(cellheap::slabs::Allocate(kSize)), kSize,
                    static_cast<unsigned char>(i * 7 + round)};
            ASSERT_TRUE(seen.insert(b.p).second) << "round " << round << " block " << i;
            Fill(b);
            live.push_back(b);
        }
        for (const Block& b : live) {
            ASSERT_TRUE(Intact(b));
            cellheap::slabs::Release(b.p, b.size);
        }
        live.clear();
    }
}
