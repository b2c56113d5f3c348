#include "remote/Loginthrottle.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <iterator>

namespace qsockets {

clsLoginThrottle::Limits clsLoginThrottle::FromSettings(const quilbase::RemoteSettings& settings) {
    Limits limits;
    limits.freeAttempts = settings.loginFreeAttempts;
    limits.stepMs = settings.loginWaitStepMs;
    limits.capMs = settings.loginWaitCapMs;
    return limits;
}

clsLoginThrottle::Count& clsLoginThrottle::CountOf(std::string_view address, const Limits& limits,
                                                   Clock::time_point now) {
    const std::string key(address);
    if (const auto found = counts_.find(key); found != counts_.end()) return found->second;
    if (counts_.size() >= limits.addresses) {
        // Only an address that has been idle for the forgetting time gives
        // its place up: one still braked would start again from nothing.
        for (auto it = counts_.begin(); it != counts_.end();)
            it = now - it->second.last >= limits.forget ? counts_.erase(it) : std::next(it);
        if (counts_.size() >= limits.addresses) return shared_;
    }
    return counts_[key];
}

clsLoginThrottle::Turn clsLoginThrottle::Attempt(std::string_view address, const Limits& limits,
                                                 Clock::time_point now) {
    const std::lock_guard<std::mutex> guard(lock_);
    Count& count = CountOf(address, limits, now);
    if (count.attempts > 0 && now - count.last >= limits.forget) count.attempts = 0;
    if (count.attempts < INT_MAX) ++count.attempts;
    count.last = now;
    const std::int64_t over = std::int64_t{count.attempts} - std::max(limits.freeAttempts, 0);
    const std::int64_t wait = over <= 0 ? 0 : over * std::max(limits.stepMs, 0);
    return {count.attempts,
            static_cast<int>(std::min<std::int64_t>(wait, std::max(limits.capMs, 0)))};
}

void clsLoginThrottle::Accepted(std::string_view address) {
    const std::lock_guard<std::mutex> guard(lock_);
    counts_.erase(std::string(address));
}

std::size_t clsLoginThrottle::Size() const {
    const std::lock_guard<std::mutex> guard(lock_);
    return counts_.size();
}

std::string_view PeerAddressOf(std::string_view peer) {
    const std::size_t colon = peer.rfind(':');
    return colon == std::string_view::npos ? peer : peer.substr(0, colon);
}

} // namespace qsockets
