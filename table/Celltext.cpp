#include "table/Celltext.h"

#include "table/Cellheap.h"

#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>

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
    if (bytes_[kTagAt] == kHeapTag) cellheap::Release(HeapBlock(), HeapLength());
}

namespace {

bool Overlap(std::string_view a, std::string_view b) {
    const auto start = reinterpret_cast<std::uintptr_t>(a.data());
    const auto other = reinterpret_cast<std::uintptr_t>(b.data());
    return start < other + b.size() && other < start + a.size();
}

} // namespace

void CellText::Assign(std::string_view text) {
    // A text from this object's own bytes or clsString is copied first, as
    // Resize frees both.
    const quilbase::clsString* shown = string_.load(std::memory_order_acquire);
    if (Overlap(text, View()) || (shown && Overlap(text, shown->View()))) {
        const std::string copy(text);
        Assign(copy);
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
    if (string_.load(std::memory_order_relaxed))
        delete string_.exchange(nullptr, std::memory_order_acq_rel);
    if (!block) {
        bytes_[kTagAt] = static_cast<char>(length);
        return bytes_;
    }
    const auto stored = static_cast<std::uint32_t>(length);
    std::memcpy(bytes_, &block, sizeof block);
    std::memcpy(bytes_ + sizeof block, &stored, sizeof stored);
    bytes_[kTagAt] = kHeapTag;
    return block;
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
