// Hangbound: how long a test waits for something before it calls the wait a
// hang. Every wait of the tests for a condition (a child's output, a window,
// a connection, a build) may last this long; no test asserts that work took
// less than some time.
//
// Invariants:
//   1. The bound tells a hang from slow work, never a slow machine from a
//      fast one: ten minutes, far beyond what any wait of the tests takes on a
//      slow or busy machine under the sanitizers.
//   2. It is the one number for a hang: the ctest entries that run cmake or
//      build a tree take their time-out from this line too (cmake/
//      NimbraTargets.cmake reads it as NIMBRA_HANG_SECONDS), so keep the form
//      "kHangBound{<seconds>}".
//   3. ctest's own --timeout in ./test.sh (1800 s) stays above it, as the
//      outer bound of a whole batch.
#pragma once

#include <chrono>

namespace testsupport {

inline constexpr std::chrono::seconds kHangBound{600};

// The same in milliseconds, for the waits of Qt and poll(2) that take an int.
inline constexpr int kHangBoundMs = static_cast<int>(std::chrono::milliseconds(kHangBound).count());

} // namespace testsupport
