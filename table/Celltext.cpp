#include "table/Celltext.h"

#include "table/Cellheap.h"

#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace zorvan {

void CellText::ReleaseHeap() {
    if ((tag_.load(std::memory_order_relaxed) & kFormBits) == kHeapTag)
        cellheap::Release(HeapBlock(), HeapLength());
}

namespace {

// The store of the clsStrings String() made, keyed by the cell's address:
// an open-addressed table of slots, each a cell's address and its clsString,
// probed one slot after the other from the address's home slot.
//
// Finding a cell's clsString takes no lock: a cell whose bit is set has its
// entry in the table that was current when the bit was set, and in every
// later one, and an entry never moves within a table. Everything else
// (making an entry, taking one out, growing) happens under the lock:
//   - A slot taken out keeps a mark (Gone()) instead of its address and is
//     never emptied again in that table, so the probe path to every entry
//     stays unbroken; a new entry takes the first empty or marked slot on
//     its path.
//   - The table grows (doubles) before its entries would fill more than half
//     of it. The bigger table is filled before it is published; the one it
//     replaces stays readable, unchanged, for a reader still in it, until
//     the store holds no entry at all (then no reader can be in any table,
//     as a reader looks only for an entry that is there), when every table
//     is freed.
class ShownStore {
public:
    // The clsString of cell, whose bit is set; null should it not be found.
    const quilbase::clsString* Find(const void* cell) const {
        const Table* table = current_.load(std::memory_order_acquire);
        if (!table) return nullptr;
        for (std::size_t i = table->Home(cell), probed = 0; probed <= table->mask;
             i = (i + 1) & table->mask, ++probed) {
            const void* key = table->slots[i].key.load(std::memory_order_acquire);
            if (key == cell) return table->slots[i].string.load(std::memory_order_acquire);
            if (!key) return nullptr;
        }
        return nullptr;
    }

    // The clsString of cell: the one stored, or a new one of text, stored
    // and announced by setting the bit shown in tag. Raises std::bad_alloc (nothing
    // changed) when the room cannot be had.
    const quilbase::clsString& Make(const void* cell, std::atomic<unsigned char>& tag,
                                    unsigned char shown, std::string_view text) {
        const std::lock_guard lock(mutex_);
        if (tag.load(std::memory_order_acquire) & shown)
            if (const quilbase::clsString* stored = Find(cell)) return *stored;
        auto made = std::make_unique<quilbase::clsString>(text);
        Table* table = current_.load(std::memory_order_relaxed);
        if (!table || (live_ + 1) * 2 > table->mask + 1) table = Grow();
        std::size_t i = table->Home(cell);
        for (;;) {
            const void* key = table->slots[i].key.load(std::memory_order_relaxed);
            if (!key || key == Gone()) break;
            i = (i + 1) & table->mask;
        }
        table->slots[i].string.store(made.get(), std::memory_order_relaxed);
        table->slots[i].key.store(cell, std::memory_order_release);
        ++live_;
        tag.fetch_or(shown, std::memory_order_release);
        return *made.release();
    }

    // Takes cell's entry out and frees its clsString.
    void Forget(const void* cell) noexcept {
        const std::lock_guard lock(mutex_);
        Table* table = current_.load(std::memory_order_relaxed);
        if (!table) return;
        for (std::size_t i = table->Home(cell), probed = 0; probed <= table->mask;
             i = (i + 1) & table->mask, ++probed) {
            const void* key = table->slots[i].key.load(std::memory_order_relaxed);
            if (!key) return;
            if (key != cell) continue;
            delete table->slots[i].string.load(std::memory_order_relaxed);
            table->slots[i].key.store(Gone(), std::memory_order_release);
            if (--live_ == 0) {
                current_.store(nullptr, std::memory_order_release);
                delete table;
                for (Table* old : retired_)
                    delete old;
                retired_.clear();
            }
            return;
        }
    }

    std::size_t Count() {
        const std::lock_guard lock(mutex_);
        return live_;
    }

private:
    struct Slot {
        std::atomic<const void*> key{nullptr};
        std::atomic<quilbase::clsString*> string{nullptr};
    };
    struct Table {
        explicit Table(int bitsWide)
            : bits(bitsWide), mask((std::size_t{1} << bitsWide) - 1),
              slots(std::make_unique<Slot[]>(mask + 1)) {}
        std::size_t Home(const void* cell) const {
            // Fibonacci hashing: the product's top bits mix every bit of
            // the address, its low zero bits too.
            const auto at = reinterpret_cast<std::uintptr_t>(cell);
            return static_cast<std::size_t>((at * 0x9E3779B97F4A7C15ull) >> (64 - bits));
        }
        int bits;
        std::size_t mask;
        std::unique_ptr<Slot[]> slots;
    };

    // The mark of a slot whose entry was taken out.
    static const void* Gone() {
        static const char gone = 0;
        return &gone;
    }

    // A table of twice the room holding the entries, made current; the old
    // one is kept for readers still in it.
    Table* Grow() {
        Table* old = current_.load(std::memory_order_relaxed);
        int bits = old ? old->bits + 1 : 4;
        while ((live_ + 1) * 2 > (std::size_t{1} << bits))
            ++bits;
        auto grown = std::make_unique<Table>(bits);
        if (old) {
            retired_.reserve(retired_.size() + 1); // so that keeping it cannot fail
            for (std::size_t i = 0; i <= old->mask; ++i) {
                const void* key = old->slots[i].key.load(std::memory_order_relaxed);
                if (!key || key == Gone()) continue;
                std::size_t at = grown->Home(key);
                while (grown->slots[at].key.load(std::memory_order_relaxed))
                    at = (at + 1) & grown->mask;
                grown->slots[at].string.store(old->slots[i].string.load(std::memory_order_relaxed),
                                              std::memory_order_relaxed);
                grown->slots[at].key.store(key, std::memory_order_relaxed);
            }
        }
        Table* made = grown.release();
        current_.store(made, std::memory_order_release);
        if (old) retired_.push_back(old);
        return made;
    }

    std::mutex mutex_;
    std::atomic<Table*> current_{nullptr};
    // Tables grown out of, freed with the current one once no entry is left.
    std::vector<Table*> retired_;
    std::size_t live_ = 0;
};

// Never destroyed: cells ended during the program's exit still reach it.
ShownStore& Store() {
    static ShownStore* store = new ShownStore;
    return *store;
}

bool Overlap(std::string_view a, std::string_view b) {
    const auto start = reinterpret_cast<std::uintptr_t>(a.data());
    const auto other = reinterpret_cast<std::uintptr_t>(b.data());
    return start < other + b.size() && other < start + a.size();
}

} // namespace

void CellText::AssignOther(std::string_view text) {
    // A text from this object's own bytes or clsString is copied first, as
    // Resize frees both.
    const quilbase::clsString* shown =
        (tag_.load(std::memory_order_relaxed) & kShownBit) ? Store().Find(this) : nullptr;
    if (Overlap(text, View()) || (shown && Overlap(text, shown->View()))) {
        const std::string copy(text);
        AssignOther(copy);
        return;
    }
    char* at = Resize(text.size());
    if (!text.empty()) std::memcpy(at, text.data(), text.size());
}

char* CellText::Resize(std::size_t length) {
    // The new block first: a refused one leaves the text as it was.
    char* block = nullptr;
    if (length > static_cast<std::size_t>(kInlineBytes)) {
        if (length > static_cast<std::size_t>(std::numeric_limits<int>::max()))
            throw std::length_error("CellText: a text longer than a cell holds");
        block = static_cast<char*>(cellheap::Allocate(length)); // raises std::bad_alloc
    }
    ReleaseHeap();
    if (tag_.load(std::memory_order_relaxed) & kShownBit) ForgetString();
    if (!block) {
        tag_.store(static_cast<unsigned char>(length), std::memory_order_relaxed);
        return bytes_;
    }
    const auto stored = static_cast<std::uint32_t>(length);
    std::memcpy(bytes_, &block, sizeof block);
    std::memcpy(bytes_ + sizeof block, &stored, sizeof stored);
    tag_.store(kHeapTag, std::memory_order_relaxed);
    return block;
}

void CellText::ForgetString() noexcept {
    Store().Forget(this);
    tag_.fetch_and(static_cast<unsigned char>(~kShownBit), std::memory_order_relaxed);
}

const quilbase::clsString& CellText::String() const {
    if (tag_.load(std::memory_order_acquire) & kShownBit)
        if (const quilbase::clsString* shown = Store().Find(this)) return *shown;
    return Store().Make(this, tag_, kShownBit, View());
}

std::size_t CellText::StringsKept() noexcept {
    return Store().Count();
}

} // namespace zorvan
