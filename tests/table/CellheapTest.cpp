#include "table/Cellheap.h"

#include "QuilBase/Slotarray.h"
#include "table/Clsfield.h"
#include "table/Clsrow.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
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

// --- Slabs given back --------------------------------------------------------------------------

namespace {

using cellheap::slabs::kEmptySlabsKept;
using cellheap::slabs::MappedSlabs;

constexpr std::size_t kObject = 64;
// Objects of kObject bytes that fill about this many slabs.
std::size_t ObjectsFilling(std::size_t slabCount) {
    return slabCount * (cellheap::slabs::kSlabBytes / kObject);
}

std::vector<Block> MakeBlocks(std::size_t count, unsigned char mark) {
    std::vector<Block> blocks;
    blocks.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        Block b{static_cast<unsigned char*>(cellheap::slabs::Allocate(kObject)), kObject,
                static_cast<unsigned char>(mark + i % 7)};
        Fill(b);
        blocks.push_back(b);
    }
    return blocks;
}

// Frees the blocks (every step-th from first), checking each still holds
// its pattern.
void FreeBlocks(const std::vector<Block>& blocks, std::size_t first = 0, std::size_t step = 1) {
    for (std::size_t i = first; i < blocks.size(); i += step) {
        ASSERT_TRUE(Intact(blocks[i])) << i;
        cellheap::slabs::Release(blocks[i].p, blocks[i].size);
    }
}

// Runs f on a thread of its own and waits for its end.
template <class F> void OnThread(F f) {
    std::thread(f).join();
}

} // namespace

// A thread keeps its wholly free slabs while it lives (its next objects
// map nothing), and they go back when it ends: the shared pool keeps
// kEmptySlabsKept of them, the system gets the others.
TEST(CellheapSlabs, AThreadThatEndsGivesItsSlabsBack) {
    const std::size_t base = MappedSlabs();
    constexpr std::size_t kSlabs = 12;
    std::size_t peak = 0, afterFree = 0, afterAgain = 0;
    OnThread([&] {
        std::vector<Block> blocks = MakeBlocks(ObjectsFilling(kSlabs), 1);
        peak = MappedSlabs();
        FreeBlocks(blocks);
        afterFree = MappedSlabs();
        blocks = MakeBlocks(ObjectsFilling(kSlabs), 2);
        afterAgain = MappedSlabs();
        FreeBlocks(blocks);
    });
    // At most kEmptySlabsKept came from the shared pool.
    EXPECT_GE(peak, base + kSlabs - kEmptySlabsKept);
    EXPECT_EQ(afterFree, peak);
    EXPECT_EQ(afterAgain, peak);
    EXPECT_LE(MappedSlabs(), base + kEmptySlabsKept);
}

// The slabs of a thread that ends with objects live go to the shared pool
// with their free objects, and the next thread that needs room takes them
// rather than mapping new ones.
TEST(CellheapSlabs, TheNextThreadReusesTheSlabsOfAnEndedOne) {
    const std::size_t base = MappedSlabs();
    constexpr std::size_t kSlabs = 8;
    std::vector<Block> first;
    OnThread([&] {
        first = MakeBlocks(ObjectsFilling(kSlabs), 1);
        FreeBlocks(first, 1, 2); // the odd ones
    });
    const std::size_t afterFirst = MappedSlabs();
    EXPECT_GE(afterFirst, base + kSlabs - kEmptySlabsKept);
    std::size_t afterSecond = 0;
    OnThread([&] {
        const std::vector<Block> second = MakeBlocks(first.size() / 2, 9);
        afterSecond = MappedSlabs();
        FreeBlocks(first, 0, 2); // the even ones, left by the first thread
        FreeBlocks(second);
    });
    EXPECT_LE(afterSecond, afterFirst);
    EXPECT_LE(MappedSlabs(), base + kEmptySlabsKept);
}

// A slab that belongs to no thread (its thread ended) goes back as soon as
// its last object is freed, here by another thread.
TEST(CellheapSlabs, AWhollyFreeSlabOfNoThreadIsUnmapped) {
    const std::size_t base = MappedSlabs();
    constexpr std::size_t kSlabs = 16;
    std::vector<Block> blocks;
    OnThread([&] { blocks = MakeBlocks(ObjectsFilling(kSlabs), 3); });
    const std::size_t peak = MappedSlabs();
    EXPECT_GE(peak, base + kSlabs - kEmptySlabsKept);
    // The first half of the objects fill the first half of the slabs: those
    // go back while the others are still in use.
    std::vector<Block> firstHalf(blocks.begin(), blocks.begin() + blocks.size() / 2);
    std::vector<Block> secondHalf(blocks.begin() + blocks.size() / 2, blocks.end());
    FreeBlocks(firstHalf);
    EXPECT_LE(MappedSlabs(), peak - (kSlabs / 2 - 1 - kEmptySlabsKept));
    FreeBlocks(secondHalf);
    EXPECT_LE(MappedSlabs(), base + kEmptySlabsKept);
}

// Before, a slab the system refused was raised as std::bad_alloc without a
// count: a statement that caught it answered its fixed value (-1), and no
// watch around the work could tell that from the archive's own answer. The
// refusal is counted for its thread, and the heap maps again once it may.
TEST(CellheapSlabs, ASlabTheSystemRefusesIsCountedAsRefusedMemory) {
    bool raised = false;
    bool counted = false;
    bool again = false;
    OnThread([&] {
        // One slab at least is mapped, so the cap is one (0 is none).
        std::vector<Block> blocks = MakeBlocks(1, 3);
        cellheap::slabs::CapMappedSlabs(MappedSlabs());
        {
            const quilbase::ShortageWatch watch;
            try {
                // More than the shared pool can give without a new slab.
                for (std::size_t i = 0; i < ObjectsFilling(kEmptySlabsKept + 2); ++i) {
                    blocks.push_back(
                        Block{static_cast<unsigned char*>(cellheap::slabs::Allocate(kObject)),
                              kObject, 5});
                    Fill(blocks.back());
                }
            } catch (const std::bad_alloc&) {
                raised = true;
            }
            counted = watch.Met();
        }
        cellheap::slabs::CapMappedSlabs(0);
        const std::vector<Block> more = MakeBlocks(ObjectsFilling(1), 7);
        again = more.size() == ObjectsFilling(1);
        FreeBlocks(more);
        FreeBlocks(blocks);
    });
    EXPECT_TRUE(raised);
    EXPECT_TRUE(counted);
    EXPECT_TRUE(again);
}

// Objects freed on a thread other than the one that made them, while it
// lives, come back to their maker: it makes as many again without a new
// slab. None is handed out twice.
TEST(CellheapSlabs, ObjectsFreedByAnotherThreadComeBackToTheirMaker) {
    const std::size_t base = MappedSlabs();
    constexpr std::size_t kSlabs = 8;
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Block> made;
    bool freed = false;
    std::size_t peak = 0, again = 0;
    std::thread maker([&] {
        std::vector<Block> blocks = MakeBlocks(ObjectsFilling(kSlabs), 5);
        {
            std::lock_guard<std::mutex> hold(lock);
            peak = MappedSlabs();
            made = blocks;
        }
        changed.notify_all();
        {
            std::unique_lock<std::mutex> hold(lock);
            changed.wait(hold, [&] { return freed; });
        }
        blocks = MakeBlocks(ObjectsFilling(kSlabs), 6);
        again = MappedSlabs();
        std::set<unsigned char*> seen;
        for (const Block& b : blocks)
            ASSERT_TRUE(seen.insert(b.p).second);
        FreeBlocks(blocks);
    });
    {
        std::unique_lock<std::mutex> hold(lock);
        changed.wait(hold, [&] { return !made.empty(); });
        FreeBlocks(made);
        freed = true;
    }
    changed.notify_all();
    maker.join();
    EXPECT_GE(peak, base + kSlabs - kEmptySlabsKept);
    EXPECT_LE(again, peak);
    EXPECT_LE(MappedSlabs(), base + kEmptySlabsKept);
}

// Threads free one another's objects while their makers still allocate;
// every object keeps its bytes until freed, and when all have ended and
// every object is freed, the slabs are back.
TEST(CellheapSlabs, ThreadsFreeingEachOthersObjectsKeepThemApartAndGiveSlabsBack) {
    const std::size_t base = MappedSlabs();
    constexpr int kThreads = 4, kRounds = 40, kBatch = 2000;
    std::mutex lock;
    std::vector<std::vector<Block>> inbox(kThreads);
    std::atomic<int> running{kThreads};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            unsigned seed = static_cast<unsigned>(t) * 77u + 1u;
            for (int round = 0; round < kRounds; ++round) {
                std::vector<Block> batch;
                for (int i = 0; i < kBatch; ++i) {
                    seed = seed * 1103515245u + 12345u;
                    const std::size_t size = 8 + (seed >> 16) % cellheap::kLargest;
                    Block b{static_cast<unsigned char*>(cellheap::slabs::Allocate(size)), size,
                            static_cast<unsigned char>(seed >> 8)};
                    Fill(b);
                    batch.push_back(b);
                }
                std::vector<Block> mine;
                {
                    std::lock_guard<std::mutex> hold(lock);
                    auto& next = inbox[static_cast<std::size_t>((t + 1) % kThreads)];
                    next.insert(next.end(), batch.begin(), batch.end());
                    mine.swap(inbox[static_cast<std::size_t>(t)]);
                }
                for (const Block& b : mine) {
                    ASSERT_TRUE(Intact(b));
                    cellheap::slabs::Release(b.p, b.size);
                }
            }
            --running;
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(running.load(), 0);
    for (const auto& box : inbox)
        for (const Block& b : box) {
            ASSERT_TRUE(Intact(b));
            cellheap::slabs::Release(b.p, b.size);
        }
    EXPECT_LE(MappedSlabs(), base + kEmptySlabsKept);
}

namespace {

// The flags the system keeps for the mapping that holds p (the VmFlags line
// of /proc/self/smaps), empty when it does not tell.
std::string MappingFlags(const void* p) {
    std::ifstream smaps("/proc/self/smaps");
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    bool inside = false;
    std::string line;
    while (std::getline(smaps, line)) {
        std::uintptr_t start = 0, end = 0;
        char dash = 0;
        std::istringstream head(line);
        if (head >> std::hex >> start >> dash >> end && dash == '-') {
            inside = start <= at && at < end;
            continue;
        }
        if (inside && line.rfind("VmFlags:", 0) == 0) return line.substr(8) + " ";
    }
    return {};
}

} // namespace

namespace {

// The system's small page, in bytes.
std::size_t SmallPage() {
    return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// How many of the small pages of the slab that holds p are resident.
std::size_t ResidentPagesOfSlab(const void* p) {
    const std::size_t bytes = cellheap::slabs::kSlabBytes;
    void* slab = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(p) & ~(bytes - 1));
    std::vector<unsigned char> resident(bytes / SmallPage());
    if (mincore(slab, bytes, resident.data()) != 0) return 0;
    return static_cast<std::size_t>(
        std::count_if(resident.begin(), resident.end(), [](unsigned char r) { return r & 1; }));
}

} // namespace

// A heap's first slabs are of small pages, resident only as far as their
// pages were taken: a heap that ends a little way into a slab, as a load
// ends in its last one, holds those pages and not the whole 2 MiB. Once a
// heap holds kSmallPageSlabs slabs it is filling slab after slab, and the
// slabs it maps then ask for huge pages: each becomes present in one fault
// rather than one per small page.
TEST(CellheapSlabs, AHeapAsksForHugePagesOnlyOnceItHoldsManySlabs) {
    if (!std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled"))
        GTEST_SKIP() << "the system has no huge pages";
    using cellheap::slabs::kSmallPageSlabs;
    // A slab the thread mapped itself (not one of the shared pool), as its
    // first object found it.
    struct Mapped {
        std::size_t held; // slabs the heap held before it
        std::size_t resident;
        std::string flags;
    };
    std::vector<Mapped> mapped;
    OnThread([&] {
        const std::size_t pages = cellheap::slabs::kSlabBytes / SmallPage();
        std::vector<void*> objects;
        std::set<std::uintptr_t> held;
        while (held.size() < kSmallPageSlabs + 2) {
            const std::size_t before = MappedSlabs();
            void* p = cellheap::slabs::Allocate(kObject);
            objects.push_back(p);
            const std::uintptr_t slab =
                reinterpret_cast<std::uintptr_t>(p) & ~(cellheap::slabs::kSlabBytes - 1);
            if (!held.insert(slab).second || MappedSlabs() == before) continue;
            mapped.push_back({held.size() - 1, ResidentPagesOfSlab(p), MappingFlags(p)});
            EXPECT_LE(mapped.back().resident, pages);
        }
        for (void* p : objects)
            cellheap::slabs::Release(p, kObject);
    });
    bool small = false, huge = false;
    for (const Mapped& m : mapped) {
        ASSERT_FALSE(m.flags.empty()) << "no mapping found for the slab";
        const bool asks = m.flags.find(" hg ") != std::string::npos;
        if (m.held < kSmallPageSlabs) {
            small = true;
            EXPECT_FALSE(asks) << "slab " << m.held << ": " << m.flags;
            // The header's page and its first object's.
            EXPECT_LE(m.resident, 2 * (std::size_t{64} << 10) / SmallPage()) << "slab " << m.held;
        } else {
            huge = true;
            EXPECT_TRUE(asks) << "slab " << m.held << ": " << m.flags;
        }
    }
    EXPECT_TRUE(small && huge) << "the thread mapped no slab on one side of the count";
}

// A fill announced beforehand (Expect) finds its slabs mapped at once, each
// asking for a huge page and resident whole; its objects then map nothing.
// A fill that stays among the heap's first slabs, or that the room the heap
// holds already takes, maps nothing ahead; a system that refuses slabs part
// way leaves the rest to be mapped as the objects come.
TEST(CellheapSlabs, AnExpectedLargeFillHasItsSlabsAtOnce) {
    using cellheap::slabs::kSmallPageSlabs;
    // What the objects made after Expect map: nothing, more slabs, or what
    // they would have without it (slabs of the shared pool, or new ones).
    enum class Then { kNothing, kMore, kAsWithout };
    constexpr std::size_t kLarge = kSmallPageSlabs + 8;
    const struct {
        const char* name;
        std::size_t heldBefore; // slabs' worth made and freed first: room
        std::size_t expected;   // slabs' worth announced
        std::size_t made;       // slabs' worth then made
        std::size_t cap;        // slabs the system gives beyond those mapped (0: any)
        bool ahead;             // whether Expect maps slabs
        Then then;
    } kCases[] = {
        {"a large fill", 0, kLarge, kLarge, 0, true, Then::kNothing},
        // The slabs not reached stay the heap's until its thread ends.
        {"fewer made than announced", 0, kLarge, 4, 0, true, Then::kNothing},
        {"a fill among the first slabs", 0, kSmallPageSlabs / 4, kSmallPageSlabs / 4, 0, false,
         Then::kAsWithout},
        {"room the heap holds", kLarge, kLarge, kLarge, 0, false, Then::kNothing},
        {"nothing announced", 0, 0, 2, 0, false, Then::kAsWithout},
        {"slabs refused part way", 0, kLarge, kLarge, 3, true, Then::kMore},
    };
    const bool hugePages =
        static_cast<bool>(std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled"));
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::size_t base = MappedSlabs();
        std::size_t before = 0, ahead = 0, after = 0, resident = 0;
        std::string flags;
        OnThread([&] {
            if (c.heldBefore > 0) FreeBlocks(MakeBlocks(ObjectsFilling(c.heldBefore), 1));
            before = MappedSlabs();
            if (c.cap > 0) cellheap::slabs::CapMappedSlabs(before + c.cap);
            cellheap::slabs::Expect(ObjectsFilling(c.expected) * kObject);
            ahead = MappedSlabs();
            cellheap::slabs::CapMappedSlabs(0);
            const std::vector<Block> blocks = MakeBlocks(ObjectsFilling(c.made), 2);
            after = MappedSlabs();
            flags = MappingFlags(blocks.front().p);
            resident = ResidentPagesOfSlab(blocks.front().p);
            FreeBlocks(blocks);
        });
        if (c.cap > 0) {
            EXPECT_EQ(ahead, before + c.cap);
        } else if (c.ahead) {
            EXPECT_GE(ahead, before + c.expected);
        } else {
            EXPECT_EQ(ahead, before);
        }
        if (c.then == Then::kNothing) {
            EXPECT_EQ(after, ahead);
        }
        if (c.then == Then::kMore) {
            EXPECT_GT(after, ahead);
        }
        if (c.ahead && c.cap == 0) {
            if (hugePages) {
                EXPECT_NE(flags.find(" hg "), std::string::npos) << flags;
            }
            EXPECT_EQ(resident, cellheap::slabs::kSlabBytes / SmallPage());
        }
        EXPECT_LE(MappedSlabs(), base + kEmptySlabsKept);
    }
}
