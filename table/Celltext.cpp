#include "table/Celltext.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace zorvan {

char* CellText::HeapBlock() const {
    char* block;
    std::memcpy(&block, bytes_, sizeof block);
    return block;
}

std::size_t CellText::HeapLength() const {
    std::uint32_t length;
    std::memcpy(&length, bytes_ + sizeof(char*), sizeof length);
    return length;
}

void CellText::ReleaseHeap() {
    if (bytes_[kTagAt] == kHeapTag) std::free(HeapBlock());
}

void CellText::Assign(std::string_view text) {
    // The new bytes are in place before the old block and the old clsString
    // go, since text may lie in either.
    char fresh[sizeof bytes_] = {};
    if (text.size() <= static_cast<std::size_t>(kInlineBytes)) {
        if (!text.empty()) std::memcpy(fresh, text.data(), text.size());
        fresh[kTagAt] = static_cast<char>(text.size());
    } else {
        char* block = static_cast<char*>(std::malloc(text.size()));
        if (!block) throw std::bad_alloc();
        std::memcpy(block, text.data(), text.size());
        const auto length = static_cast<std::uint32_t>(text.size());
        std::memcpy(fresh, &block, sizeof block);
        std::memcpy(fresh + sizeof block, &length, sizeof length);
        fresh[kTagAt] = kHeapTag;
    }
    ReleaseHeap();
    std::memcpy(bytes_, fresh, sizeof bytes_);
    delete string_.exchange(nullptr, std::memory_order_acq_rel);
}

const quilbase::clsString& CellText::String() const {
    quilbase::clsString* shown = string_.load(std::memory_order_acquire);
    if (shown) return *shown;
    auto* made = new quilbase::clsString(View());
    if (string_.compare_exchange_strong(shown, made, std::memory_order_acq_rel)) return *made;
    delete made; // another thread published its copy first
    return *shown;
}

} // namespace zorvan
