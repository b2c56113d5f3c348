// Bounded: runs work that could loop for ever on a thread of its own, so a
// test of such work fails with a message instead of hanging.
//
// Invariants:
//   1. The bound is the tests' one bound for a hang (Hangbound.h): it tells
//      a hang from slow work, never a slow machine from a fast one.
//   2. Work that ends within the bound has ended whole (its thread is joined)
//      before its answer is handed back.
//   3. Work that overruns the bound ends the test program at once, with the
//      test's name on the error stream: no worker runs on into the fixture's
//      teardown or the next test, so the work may capture references.
#pragma once

#include "tests/support/Hangbound.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <gtest/gtest.h>
#include <thread>
#include <utility>

namespace testsupport {

// The work's answer; a hang ends the program.
template <class Work> auto WithinBound(Work work) -> decltype(work()) {
    using Answer = decltype(work());
    std::packaged_task<Answer()> task(std::move(work));
    std::future<Answer> answer = task.get_future();
    std::thread worker(std::move(task));
    if (answer.wait_for(kHangBound) != std::future_status::ready) {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::fprintf(stderr, "%s.%s: the work did not end within %d s; ending the program\n",
                     test ? test->test_suite_name() : "?", test ? test->name() : "?",
                     static_cast<int>(kHangBound.count()));
        std::fflush(nullptr);
        std::_Exit(EXIT_FAILURE);
    }
    worker.join();
    return answer.get();
}

} // namespace testsupport
