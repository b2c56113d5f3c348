// Loginthrottle: clsLoginThrottle, the remote archive server's brake on
// login guesses, counted per peer address.
//
// Every login request from an address is an attempt, counted when it comes,
// before its login is evaluated; a login accepted from the address clears
// its count. Once an address has made the free attempts since its last
// accepted login, each further attempt waits one step longer than the one
// before, never longer than the cap:
//
//   | attempt since the last accepted login | wait                       |
//   |---------------------------------------|----------------------------|
//   | 1 .. free                             | 0                          |
//   | free + n                              | min(n * step, cap)         |
//
// With the remote settings' defaults (5, 1 s, 30 s): the 6th attempt waits
// 1 s, the 7th 2 s, the 35th and every later one 30 s.
//
// Invariants:
//   1. At most `addresses` addresses are kept, so a peer that comes from
//      ever new addresses never grows the table. An address that finds the
//      table full takes the place of one that made no attempt for `forget`;
//      when there is none, it is counted with every other such address in
//      one shared count: no address escapes the brake because the table is
//      full, and none is thrown out while it is still being braked.
//   2. An address idle for `forget` starts again from its first attempt.
//   3. Attempts made at once over several connections are counted one by
//      one, so each waits longer than the one before.
//   4. Counting and clearing may come from any thread (one mutex); nothing
//      here waits or reads the clock: the caller hands the moment in.
#pragma once

#include "QuilBase/Basesettings.h"

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qsockets {

class clsLoginThrottle {
public:
    using Clock = std::chrono::steady_clock;

    struct Limits {
        int freeAttempts = 5;
        int stepMs = 1000;
        int capMs = 30000;
        std::size_t addresses = 1024;
        Clock::duration forget = std::chrono::hours(1);
    };
    // The free attempts, step and cap of the settings; the table's size and
    // forgetting time as they are built in.
    static Limits FromSettings(const quilbase::RemoteSettings& settings);

    struct Turn {
        int attempt; // since the address's last accepted login
        int waitMs;  // 0: evaluated at once
    };
    // Counts a login attempt from the address at the moment now; the wait
    // the attempt owes.
    Turn Attempt(std::string_view address, const Limits& limits, Clock::time_point now);
    // A login accepted from the address: its next attempt is its first.
    void Accepted(std::string_view address);
    // Addresses kept with a count of their own.
    std::size_t Size() const;

private:
    struct Count {
        int attempts = 0;
        Clock::time_point last{};
    };
    // The count of the address, made when missing (invariant 1).
    Count& CountOf(std::string_view address, const Limits& limits, Clock::time_point now);

    mutable std::mutex lock_;
    std::unordered_map<std::string, Count> counts_;
    Count shared_;
};

// The address of a peer text "address:port": what precedes its last colon
// (the whole text when it has none).
std::string_view PeerAddressOf(std::string_view peer);

} // namespace qsockets
