// Laidspans: a buffer with spans laid in it, for the tests that hold
// ScrambleSpans beside one ScrambleBytes per span.
#pragma once

#include "QuilBase/Scrambler.h"

#include <cstddef>
#include <cstdint>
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

// Spans of the lengths given laid end to end from offset 0 under the keys
// keyOf(i) answers, over bytes of noise from rng drawn after the keys.
template <class KeyOf, class Rng>
LaidSpans LayEndToEnd(const std::vector<std::uint32_t>& lengths, KeyOf keyOf, Rng& rng) {
    LaidSpans laid;
    std::uint32_t at = 0;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        laid.spans.push_back({at, lengths[i], keyOf(i)});
        at += lengths[i];
    }
    laid.bytes.resize(at);
    for (unsigned char& b : laid.bytes)
        b = static_cast<unsigned char>(rng());
    return laid;
}

} // namespace quilbasetest
