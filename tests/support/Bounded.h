// Bounded: runs work that could loop for ever on a thread of its own and waits
// for its answer a generous time, so a test of such work fails instead of
// hanging.
//
// Invariants:
//   1. The work owns everything it touches (it captures values, not
//      references): when it overruns the bound its thread is left running,
//      detached, and the test goes on to report the failure.
//   2. Work that ends within the bound has ended whole (its thread is joined)
//      before its answer is handed back.
#pragma once

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

namespace testsupport {

// Far beyond what the loads of a test take, also under the sanitizers.
inline constexpr std::chrono::seconds kGenerousBound{120};

// The work's answer, or nothing when it has not ended within the bound.
template <class Work>
auto WithinBound(Work work, std::chrono::seconds bound = kGenerousBound)
    -> std::optional<decltype(work())> {
    using Answer = decltype(work());
    auto promise = std::make_shared<std::promise<Answer>>();
    std::future<Answer> answer = promise->get_future();
    std::thread worker([promise, work = std::move(work)]() mutable { promise->set_value(work()); });
    if (answer.wait_for(bound) != std::future_status::ready) {
        worker.detach();
        return std::nullopt;
    }
    worker.join();
    return answer.get();
}

} // namespace testsupport
