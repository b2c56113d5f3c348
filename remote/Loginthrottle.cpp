/*
 * Turns refused logins into waits: each attempt is assigned a count, chosen by name and address,
 * and queues behind the others in that count. Attempt picks the count and puts a Place in its
 * line; once the place has the turn, Owed reckons the wait from the count as it then stands.
 * Refused or Accepted should be recorded before the place leaves, because the next in line reckons
 * its own wait from that result. The tables, lines and counts are shared under one mutex, taken by
 * the public methods that touch them and expected to be held by the private helpers.
 */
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

// The count's refused logins that still count at the moment (invariant 2).
int Refusals(const clsLoginThrottle::Count& count, const clsLoginThrottle::Limits& limits,
             clsLoginThrottle::Clock::time_point now) {
    // Only reads: a stale number stays stored until CountRefusal rewrites it, which lets the const
    // Owed use this too.
    return now - count.last >= limits.forget ? 0 : count.refused;
}

// The wait of the attempt with that number since the last accepted login.
int WaitOf(std::int64_t attempt, const clsLoginThrottle::Limits& limits) {
    // Reckoned in 64 bits, so the product of two large ints cannot overflow. With 5 free, a step
    // of 1000 and a cap of 30000, attempt 7 is 2 over and waits 2000 ms; attempt 40 is 35 over and
    // is cut from 35000 to 30000. Negative limits count as 0, and a step or cap of 0 means no wait
    // at all.
    const std::int64_t over = attempt - std::max(limits.freeAttempts, 0);
    const std::int64_t wait = over <= 0 ? 0 : over * std::max(limits.stepMs, 0);
    return static_cast<int>(std::min<std::int64_t>(wait, std::max(limits.capMs, 0)));
}

} // namespace

clsLoginThrottle::Limits clsLoginThrottle::FromSettings(const quilbase::RemoteSettings& settings) {
    Limits limits;
    limits.freeAttempts = settings.loginFreeAttempts;
    limits.stepMs = settings.loginWaitStepMs;
    limits.capMs = settings.loginWaitCapMs;
    // An empty accepted user is left out; otherwise the empty name would match as a user and get a
    // count of its own.
    if (!settings.acceptedUser.IsEmpty()) limits.users.push_back(settings.acceptedUser.ToStd());
    return limits;
}

// --- Places in line -------------------------------------------------------------------------

clsLoginThrottle::Place::~Place() {
    // Leaving comes before closing: once out of the line, no other thread can write to this
    // descriptor, whose number the system may reuse after the close. A place never queued, or
    // already left, has no throttle_.
    if (throttle_) throttle_->Leave(*this);
    if (wake_ >= 0) ::close(wake_);
}

bool clsLoginThrottle::Place::MakeWakeable() {
    // Call this before Attempt queues the place: GiveTurn writes only to a descriptor that exists
    // by then. Non-blocking, because that write happens while the throttle's mutex is held.
    if (wake_ < 0) wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return wake_ >= 0;
}

void clsLoginThrottle::GiveTurn(Place& place) {
    // Set before the write, so a thread woken by the descriptor already finds HasTurn true.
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
    // Noted before the erase, which changes the front. In a line A, B, C, B leaving wakes nobody,
    // since A still has the turn; A leaving gives it to the new front.
    const bool first = !line.empty() && line.front() == &place;
    const auto at = std::find(line.begin(), line.end(), &place);
    if (at != line.end()) line.erase(at);
    if (first && !line.empty()) GiveTurn(*line.front());
    // Undoes the increment made in Attempt. While held is above 0 the address is not erased, so
    // address_ stays valid; the map does not move its elements when it grows.
    if (place.address_) --place.address_->held;
    place.count_ = nullptr;
    place.address_ = nullptr;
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
            // held also covers attempts waiting in a user's line, which is kept in users_ and so
            // would not show in this address's own lines.
            if (a.held > 0 || now - a.last < limits.forget) return false;
            if (!Idle(a.others, limits, now) || !Idle(a.guesses, limits, now)) return false;
            return std::all_of(a.names.begin(), a.names.end(),
                               [&](const auto& name) { return Idle(name.second, limits, now); });
        };
        for (auto it = addresses_.begin(); it != addresses_.end();)
            it = idle(it->second) ? addresses_.erase(it) : std::next(it);
        // The sweep freed nothing, so the address shares shared_, which lies outside the map and
        // is never erased.
        if (addresses_.size() >= limits.addresses) return shared_;
    }
    return addresses_[key];
}

clsLoginThrottle::Count& clsLoginThrottle::CountOf(Address& address, const std::string& key,
                                                   const Limits& limits, Clock::time_point now) {
    // A known name is found before the bound is looked at, so a full table costs it nothing. With
    // 16 names kept and none idle, a 17th is counted in others.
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

clsLoginThrottle::User& clsLoginThrottle::UserOf(const std::string& key) {
    // Only the server's users and names it accepted come here: few, so the
    // table needs no bound of its own.
    return users_[key];
}

bool clsLoginThrottle::Trusted(const std::string& key, std::string_view address,
                               const Limits& limits, Clock::time_point now) const {
    // Looks up without inserting, so asking about a made-up name adds no entry to users_. An
    // expired trust counts as none even while it is still listed.
    const auto found = users_.find(key);
    if (found == users_.end()) return false;
    const auto at = found->second.trusted.find(std::string(address));
    return at != found->second.trusted.end() && now - at->second < limits.trust;
}

clsLoginThrottle::Count& clsLoginThrottle::CountFor(Address& at, std::string_view address,
                                                    std::string_view user,
                                                    const std::string& key, const Limits& limits,
                                                    Clock::time_point now) {
    // Trust is tested first: a name known at this address gets its own count there and stays out
    // of the line that its untrusted addresses share.
    if (Trusted(key, address, limits, now)) return CountOf(at, key, limits, now);
    if (IsUser(user, limits.users)) return UserOf(key).untrusted;
    return at.guesses;
}

clsLoginThrottle::Turn clsLoginThrottle::Attempt(std::string_view address, std::string_view user,
                                                 const Limits& limits, Clock::time_point now,
                                                 Place* place) {
    const std::lock_guard<std::mutex> guard(lock_);
    Address& at = AddressOf(address, limits, now);
    at.last = now;
    Count& count = CountFor(at, address, user, KeyOf(user), limits, now);
    const int refused = Refusals(count, limits, now);
    const int ahead = static_cast<int>(count.line.size());
    // Without a place this is a mere question: no line changes, though the address and its count
    // may be created.
    if (place) {
        count.line.push_back(place);
        place->throttle_ = this;
        place->count_ = &count;
        place->address_ = &at;
        ++at.held;
        if (ahead == 0) GiveTurn(*place);
    }
    // The number supposes that those ahead are refused, the wait does not. With 5 refused and 2
    // ahead the number is 8, yet the wait is that of attempt 6, 1000 ms by default.
    const std::int64_t attempt = std::int64_t{refused} + ahead + 1;
    const int wait = WaitOf(refused + 1, limits);
    return {static_cast<int>(std::min<std::int64_t>(attempt, INT_MAX)), wait, ahead,
            std::max(wait, WaitOf(std::int64_t{Refusals(at.guesses, limits, now)} + 1, limits))};
}

clsLoginThrottle::Turn clsLoginThrottle::Owed(const Place& place, const Limits& limits,
                                              Clock::time_point now) const {
    const std::lock_guard<std::mutex> guard(lock_);
    // A place in no line owes nothing.
    if (!place.count_) return {1, 0, 0, 0};
    // Refusals recorded while the place stood in line count now: if 5 refused became 7, this is
    // attempt 8 and waits 3000 ms by default.
    const std::int64_t attempt = std::int64_t{Refusals(*place.count_, limits, now)} + 1;
    const int wait = WaitOf(attempt, limits);
    const int answer =
        place.address_
            ? WaitOf(std::int64_t{Refusals(place.address_->guesses, limits, now)} + 1, limits)
            : wait;
    return {static_cast<int>(std::min<std::int64_t>(attempt, INT_MAX)), wait, 0,
            std::max(wait, answer)};
}

namespace {

void CountRefusal(clsLoginThrottle::Count& count, const clsLoginThrottle::Limits& limits,
                  clsLoginThrottle::Clock::time_point now) {
    // Forgetting is settled before last moves to now; the other way round, an expired number would
    // look fresh and be added to.
    count.refused = Refusals(count, limits, now);
    if (count.refused < INT_MAX) ++count.refused;
    count.last = now;
}

} // namespace

void clsLoginThrottle::Refused(std::string_view address, std::string_view user,
                               const Limits& limits, Clock::time_point now) {
    const std::lock_guard<std::mutex> guard(lock_);
    Address& at = AddressOf(address, limits, now);
    at.last = now;
    Count& count = CountFor(at, address, user, KeyOf(user), limits, now);
    CountRefusal(count, limits, now);
    // A name that is neither trusted nor a user is already counted in guesses; the test keeps one
    // refusal from counting twice.
    if (&count != &at.guesses) CountRefusal(at.guesses, limits, now);
}

void clsLoginThrottle::Accepted(std::string_view address, std::string_view user,
                                const Limits& limits, Clock::time_point now) {
    const std::lock_guard<std::mutex> guard(lock_);
    const std::string key = KeyOf(user);
    std::unordered_map<std::string, Clock::time_point>& trusted = UserOf(key).trusted;
    const std::string from(address);
    // An address keeps its trust for its whole day: only those whose day is
    // over make room (invariant 5).
    if (trusted.size() >= limits.trustedPerUser && !trusted.count(from)) {
        for (auto it = trusted.begin(); it != trusted.end();)
            it = now - it->second >= limits.trust ? trusted.erase(it) : std::next(it);
    }
    // A listed address is renewed even when the list is full. A new one that finds no room is just
    // not trusted.
    if (trusted.size() < limits.trustedPerUser || trusted.count(from)) trusted[from] = now;
    // An address or a name without a count of its own shares one with
    // others: that count is not its own to clear.
    const auto found = addresses_.find(from);
    if (found == addresses_.end()) return;
    Address& kept = found->second;
    const auto name = kept.names.find(key);
    if (name == kept.names.end()) return;
    // Cleared even with attempts in line, but then the entry must stay, as their places point to
    // it.
    name->second.refused = 0;
    if (!name->second.line.empty()) return;
    kept.names.erase(name);
    // An address left with nothing to count goes too.
    const auto clear = [](const Count& count) { return count.refused == 0 && count.line.empty(); };
    // Refusals of other names in guesses keep the address, so one accepted login does not wipe
    // them.
    if (kept.names.empty() && kept.held == 0 && clear(kept.others) && clear(kept.guesses))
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

bool SameInConstantTime(std::string_view a, std::string_view b) {
    // The length difference is noted first because missing bytes are read as 0: without it, "ab"
    // would equal "ab" followed by a NUL.
    unsigned char diff = a.size() == b.size() ? 0 : 1;
    const std::size_t n = std::max(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char ca = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const unsigned char cb = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        diff |= static_cast<unsigned char>(ca ^ cb);
    }
    return diff == 0;
}

bool IsUser(std::string_view user, const std::vector<std::string>& users) {
    // Every name is compared, whichever matches.
    bool found = false;
    // The comparison stands left of ||, so a match already found does not skip it.
    for (const std::string& name : users)
        found = SameInConstantTime(user, name) || found;
    return found;
}

std::string_view PeerAddressOf(std::string_view peer) {
    // The last colon is the one before the port, so "a:b:80" gives "a:b". The result views the
    // caller's text and must not outlive it.
    const std::size_t colon = peer.rfind(':');
    return colon == std::string_view::npos ? peer : peer.substr(0, colon);
}

} // namespace qsockets
