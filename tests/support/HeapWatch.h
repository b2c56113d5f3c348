// HeapWatch: the heap bytes that the whole process holds, now and at most,
// as the sanitizer's allocator counts them, for tests of how much memory a
// piece of work takes and gives back (a peak, not a time).
//
// The test builds run under AddressSanitizer or ThreadSanitizer, whose
// allocator calls hooks on every allocation and free of every thread; a
// build without either has no hooks and Available() answers false.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define NIMBRA_HEAP_WATCH 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define NIMBRA_HEAP_WATCH 1
#endif
#endif

#if defined(NIMBRA_HEAP_WATCH)
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                              void (*)(const volatile void*));
std::size_t __sanitizer_get_allocated_size(const volatile void*);
}
#endif

namespace testsupport {

class HeapWatch {
public:
    static bool Available() {
#if defined(NIMBRA_HEAP_WATCH)
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(Allocated, Freed);
        return installed;
#else
        return false;
#endif
    }
    // Bytes held now, counted from the first Available().
    static std::int64_t Now() { return now_.load(); }
    // The largest Now() since the last ResetPeak.
    static std::int64_t Peak() { return peak_.load(); }
    static void ResetPeak() { peak_ = now_.load(); }

private:
    static void Allocated(const volatile void*, std::size_t size) {
        const std::int64_t now = now_ += static_cast<std::int64_t>(size);
        std::int64_t peak = peak_.load();
        while (now > peak && !peak_.compare_exchange_weak(peak, now)) {
        }
    }
    static void Freed(const volatile void* p) {
#if defined(NIMBRA_HEAP_WATCH)
        now_ -= static_cast<std::int64_t>(__sanitizer_get_allocated_size(p));
#else
        (void)p;
#endif
    }

    static inline std::atomic<std::int64_t> now_{0};
    static inline std::atomic<std::int64_t> peak_{0};
};

} // namespace testsupport
