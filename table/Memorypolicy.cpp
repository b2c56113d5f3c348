#include "table/Memorypolicy.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zorvan {

bool KeepFreedMemory() {
    // A function-local static: made once, by the first caller (invariant 1).
    static const bool taken = [] {
#if defined(__GLIBC__)
        // The mmap threshold first: setting it also stops glibc from moving
        // the thresholds by itself.
        bool ok = mallopt(M_MMAP_THRESHOLD, static_cast<int>(kMmapBytes)) == 1;
        ok = mallopt(M_TRIM_THRESHOLD, static_cast<int>(kTrimBytes)) == 1 && ok;
        ok = mallopt(M_TOP_PAD, static_cast<int>(kTopPadBytes)) == 1 && ok;
        return ok;
#else
        return false;
#endif
    }();
    return taken;
}

bool GiveBackFreedMemory() {
#if defined(__GLIBC__)
    return malloc_trim(0) == 1;
#else
    return false;
#endif
}

} // namespace zorvan
