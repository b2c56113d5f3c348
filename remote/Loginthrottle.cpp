#include "remote/Loginthrottle.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <iterator>
#include <sys/eventfd.h>
#include <unistd.h>

namespace qsockets {

namespace {

// Nobody waits in the count's line and it has been idle for the forgetting
// time.
bool Idle(const clsLoginThrottle::Count& count, const clsLoginThrottle::Limits& limits,
          clsLoginThrottle::Clock::time_point now) {
    return count.line.empty() && now - count.last >= limits.forget;
}

} // namespace

clsLoginThrottle::Limits clsLoginThrottle::FromSettings(const quilbase::RemoteSettings& settings) {
    Limits limits;
    limits.freeAttempts = settings.loginFreeAttempts;
    limits.stepMs = settings.loginWaitStepMs;
    limits.capMs = settings.loginWaitCapMs;
    return limits;
}

// --- Places in line -------------------------------------------------------------------------

clsLoginThrottle::Place::~Place() {
    if (throttle_) throttle_->Leave(*this);
    if (wake_ >= 0) ::close(wake_);
}

bool clsLoginThrottle::Place::MakeWakeable() {
    if (wake_ < 0) wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return wake_ >= 0;
}

void clsLoginThrottle::GiveTurn(Place& place) {
    place.turn_ = true;
    // Under the lock: the place cannot leave, so its descriptor is its own.
    if (place.wake_ >= 0) {
        const std::uint64_t one = 1;
        const ssize_t r = ::write(place.wake_, &one, sizeof one);
        (void)r; // a counter already set stays readable
    }
}

void clsLoginThrottle::Leave(Place& place) {
    const std::lock_guard<std::mutex> guard(lock_);
    if (!place.count_) return;
    std::deque<Place*>& line = place.count_->line;
    const bool first = !line.empty() && line.front() == &place;
    const auto at = std::find(line.begin(), line.end(), &place);
    if (at != line.end()) line.erase(at);
    if (first && !line.empty()) GiveTurn(*line.front());
    place.count_ = nullptr;
    place.throttle_ = nullptr;
}

// --- Counts ---------------------------------------------------------------------------------

clsLoginThrottle::Address& clsLoginThrottle::AddressOf(std::string_view address,
                                                       const Limits& limits,
                                                       Clock::time_point now) {
    const std::string key(address);
    if (const auto found = addresses_.find(key); found != addresses_.end()) return found->second;
    if (addresses_.size() >= limits.addresses) {
        // Only an address idle for the forgetting time, with nobody in line,
        // gives its place up: one still braked would start again from
        // nothing.
        const auto idle = [&](const Address& a) {
            if (!Idle(a.others, limits, now) || now - a.last < limits.forget) return false;
            return std::all_of(a.names.begin(), a.names.end(),
                               [&](const auto& name) { return Idle(name.second, limits, now); });
        };
        for (auto it = addresses_.begin(); it != addresses_.end();)
            it = idle(it->second) ? addresses_.erase(it) : std::next(it);
        if (addresses_.size() >= limits.addresses) return shared_;
    }
    return addresses_[key];
}

clsLoginThrottle::Count& clsLoginThrottle::CountOf(Address& address, const std::string& key,
                                                   const Limits& limits, Clock::time_point now) {
    if (const auto found = address.names.find(key); found != address.names.end())
        return found->second;
    if (address.names.size() >= limits.namesPerAddress) {
        for (auto it = address.names.begin(); it != address.names.end();)
            it = Idle(it->second, limits, now) ? address.names.erase(it) : std::next(it);
        if (address.names.size() >= limits.namesPerAddress) return address.others;
    }
    return address.names[key];
}

std::string clsLoginThrottle::KeyOf(std::string_view user) {
    return std::string(user.substr(0, std::min(user.size(), kNameBytes)));
}

clsLoginThrottle::User* clsLoginThrottle::UserOf(const std::string& key, const Limits& limits,
                                                 Clock::time_point now) {
    if (const auto found = users_.find(key); found != users_.end()) return &found->second;
    if (users_.size() >= limits.users) {
        // A name whose count still brakes, has attempts in line or trusts an
        // address keeps its place.
        const auto idle = [&](const User& u) {
            return Idle(u.untrusted, limits, now) &&
                   std::all_of(u.trusted.begin(), u.trusted.end(),
                               [&](const auto& at) { return now - at.second >= limits.trust; });
        };
        for (auto it = users_.begin(); it != users_.end();)
            it = idle(it->second) ? users_.erase(it) : std::next(it);
        if (users_.size() >= limits.users) return nullptr;
    }
    return &users_[key];
}

bool clsLoginThrottle::Trusted(const std::string& key, std::string_view address,
                               const Limits& limits, Clock::time_point now) const {
    const auto found = users_.find(key);
    if (found == users_.end()) return false;
    const auto at = found->second.trusted.find(std::string(address));
    return at != found->second.trusted.end() && now - at->second < limits.trust;
}

clsLoginThrottle::Turn clsLoginThrottle::Attempt(std::string_view address, std::string_view user,
                                                 const Limits& limits, Clock::time_point now,
                                                 Place* place) {
    const std::lock_guard<std::mutex> guard(lock_);
    const std::string key = KeyOf(user);
    Count* counted = nullptr;
    if (Trusted(key, address, limits, now)) {
        Address& kept = AddressOf(address, limits, now);
        kept.last = now;
        counted = &CountOf(kept, key, limits, now);
    } else {
        User* kept = UserOf(key, limits, now);
        counted = &(kept ? kept : &sharedUser_)->untrusted;
    }
    Count& count = *counted;
    if (count.attempts > 0 && now - count.last >= limits.forget) count.attempts = 0;
    if (count.attempts < INT_MAX) ++count.attempts;
    count.last = now;
    const std::int64_t over = std::int64_t{count.attempts} - std::max(limits.freeAttempts, 0);
    const std::int64_t wait = over <= 0 ? 0 : over * std::max(limits.stepMs, 0);
    const int ahead = static_cast<int>(count.line.size());
    if (place) {
        count.line.push_back(place);
        place->throttle_ = this;
        place->count_ = &count;
        if (ahead == 0) GiveTurn(*place);
    }
    return {count.attempts,
            static_cast<int>(std::min<std::int64_t>(wait, std::max(limits.capMs, 0))), ahead};
}

void clsLoginThrottle::Accepted(std::string_view address, std::string_view user,
                                const Limits& limits, Clock::time_point now) {
    const std::lock_guard<std::mutex> guard(lock_);
    const std::string key = KeyOf(user);
    if (User* kept = UserOf(key, limits, now)) {
        std::unordered_map<std::string, Clock::time_point>& trusted = kept->trusted;
        // The latest addresses are kept: the one trusted longest ago goes.
        if (trusted.size() >= limits.trustedPerUser && !trusted.count(std::string(address))) {
            const auto oldest =
                std::min_element(trusted.begin(), trusted.end(),
                                 [](const auto& a, const auto& b) { return a.second < b.second; });
            if (oldest != trusted.end()) trusted.erase(oldest);
        }
        if (limits.trustedPerUser > 0) trusted[std::string(address)] = now;
    }
    // An address or a name without a count of its own shares one with
    // others: that count is not its own to clear.
    const auto found = addresses_.find(std::string(address));
    if (found == addresses_.end()) return;
    Address& kept = found->second;
    const auto name = kept.names.find(key);
    if (name == kept.names.end()) return;
    name->second.attempts = 0;
    if (!name->second.line.empty()) return;
    kept.names.erase(name);
    // An address left with nothing to count goes too.
    if (kept.names.empty() && kept.others.attempts == 0 && kept.others.line.empty())
        addresses_.erase(found);
}

std::size_t clsLoginThrottle::Size() const {
    const std::lock_guard<std::mutex> guard(lock_);
    return addresses_.size();
}

std::size_t clsLoginThrottle::UserCount() const {
    const std::lock_guard<std::mutex> guard(lock_);
    return users_.size();
}

std::string_view PeerAddressOf(std::string_view peer) {
    const std::size_t colon = peer.rfind(':');
    return colon == std::string_view::npos ? peer : peer.substr(0, colon);
}

} // namespace qsockets
