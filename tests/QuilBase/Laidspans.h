// Laidspans: a buffer with spans laid in it, for the tests that hold
// ScrambleSpans beside one ScrambleBytes per span.
#pragma once

#include "QuilBase/Scrambler.h"

#include <vector>

namespace quilbasetest {

struct LaidSpans {
    std::vector<unsigned char> bytes;
    std::vector<quilbase::ScrambleSpan> spans;
};

// The buffer's bytes after one ScrambleBytes per span.
inline std::vector<unsigned char> ScrambledSpanBySpan(const LaidSpans& laid) {
    std::vector<unsigned char> bytes = laid.bytes;
    for (const quilbase::ScrambleSpan& span : laid.spans)
        quilbase::ScrambleBytes(span.key, bytes.data() + span.offset, static_cast<int>(span.length));
    return bytes;
}

} // namespace quilbasetest
