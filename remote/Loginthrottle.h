// Loginthrottle: clsLoginThrottle, the remote archive server's brake on
// login guesses.
//
// Only refused logins count: a login accepted adds to no count, and clears
// its own count and no other. Once a count holds the free attempts' worth of
// refused logins since its last accepted login, each further attempt waits
// one step longer than the one before, never longer than the cap:
//
//   | attempt since the last accepted login | wait                       |
//   |---------------------------------------|----------------------------|
//   | 1 .. free                             | 0                          |
//   | free + n                              | min(n * step, cap)         |
//
// An attempt's number is the refused logins of its count plus one. With the
// remote settings' defaults (5, 1 s, 30 s): the attempt after 5 refused
// logins waits 1 s, after 6 waits 2 s, after 34 and more 30 s.
//
// Which count an attempt waits in:
//
//   | the name tried                        | its count and line            |
//   |---------------------------------------|-------------------------------|
//   | logged in from the address within     | the name's own at the address |
//   | `trust` (a day)                       |                               |
//   | a user (one the server can accept),   | the name's, one for every     |
//   | not logged in from there lately       | such address                  |
//   | any other name                        | the address's                 |
//
// Only the server's users (Limits::users, few and known) have a count of
// their own, so names made up by the thousand fill no table and never share
// a line with a user: the user, from an address it never used, waits only
// for guesses of its own name. A guesser with many addresses gets no more
// answers for a user's name than one with a single address.
//
// The address's count holds every refused login from the address, of any
// name. The answer to a refused login is given no sooner than that count
// owes (Turn::answerMs, reckoned with the attempt's own wait): the attempt
// of a name that is no user waits in the address's line and owes just that;
// one of a user owes its own count's wait before it is evaluated, and once
// refused its answer waits the rest. From one address, then, a wrong login
// is answered after the same wait whether the name is a user or not, while
// a right login of a user never waits for guesses of other names.
//
// The attempts of one count wait in turn, never side by side: each takes a
// place in its count's line (Attempt) and waits for the attempts before it to
// leave the line (answered, or their connection gone); only then is its wait
// reckoned (Owed), from the refused logins as they stand. A guesser with many
// connections gets no more answers than one with a single connection, right
// logins sent at once pass one after another without a wait, and a login of
// another user from the same address waits for none of them.
//
// Kept as it is, for no brake can do otherwise before it checks a password:
// while a user's name is being guessed, its right login from an address it
// has not logged in from within `trust` waits in the name's line with the
// guesses; from an address it used, it waits for none of them. Behind a
// shared address (a router's), the attempts of a user's name there are one
// count, so its honest login waits behind the guessers of that name there.
//
// Invariants:
//   1. At most `addresses` addresses are kept, each with at most
//      `namesPerAddress` counts of names logged in from it, so a peer that
//      comes from ever new addresses or tries ever new names never grows the
//      table. An address (a name) that finds its table full takes the place
//      of one idle for `forget` with nobody in line or waiting on it; when
//      there is none, it is counted with the others beyond the table (the
//      addresses beyond it share one address's counts; the names of an
//      address beyond its table share one count): no attempt escapes the
//      brake because a table is full, and no count is thrown out while it is
//      still braking or has attempts in line. A shared count is nobody's
//      own: an accepted login does not clear it. Names are counted by their
//      first kNameBytes bytes.
//   2. A count with no refused login for `forget` starts again from nothing.
//   3. Attempts made at once over several connections wait in turn, and each
//      one's wait is reckoned when its turn comes, after those before it
//      were answered: behind refused ones it waits longer than they did.
//      An attempt whose connection goes unanswered counts for nothing.
//   4. Counting, lines and clearing may come from any thread (one mutex);
//      nothing here reads the clock (the caller hands the moment in) or
//      waits: a place whose turn comes is told through its wake descriptor,
//      which the waiting thread polls beside its connection.
//   5. Only the names of Limits::users, and names accepted at login, are
//      kept with a count of their own and the addresses (at most
//      `trustedPerUser`) where they logged in within `trust`; an accepted
//      login always finds its name kept. An address stays trusted for its
//      whole `trust`, however many others the name logs in from meanwhile; a
//      full list makes room by dropping the addresses whose `trust` is over,
//      and while none is, a new address is not trusted. A name's count is
//      cleared by no accepted login (none is its own), only by `forget`.
//   6. Whether a name is a user is found by comparing it whole with each of
//      Limits::users in a time that does not depend on where they differ.
#pragma once

#include "QuilBase/Basesettings.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qsockets {

class clsLoginThrottle {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t kNameBytes = 256;

    struct Limits {
        int freeAttempts = 5;
        int stepMs = 1000;
        int capMs = 30000;
        std::size_t addresses = 1024;
        std::size_t namesPerAddress = 16;
        Clock::duration forget = std::chrono::hours(1);
        std::size_t trustedPerUser = 1024;
        Clock::duration trust = std::chrono::hours(24);
        // The names the server can accept.
        std::vector<std::string> users;
    };
    // The free attempts, step, cap and accepted user of the settings; the
    // tables' sizes and forgetting time as they are built in.
    static Limits FromSettings(const quilbase::RemoteSettings& settings);

    struct Turn {
        int attempt;  // since the count's last accepted login
        int waitMs;   // 0: evaluated as soon as its turn comes
        int ahead;    // attempts of the count in line before it
        int answerMs; // the least wait before a refusal of it is answered
    };

    struct Count;
    struct Address;

    // One attempt's place in the line of its count, held by the thread that
    // serves the attempt until the attempt is answered; leaving (or going)
    // gives the turn to the next in line.
    class Place {
    public:
        Place() = default;
        ~Place();
        Place(const Place&) = delete;
        Place& operator=(const Place&) = delete;

        // Makes the descriptor that turns readable when the turn comes;
        // false when the system gives none.
        bool MakeWakeable();
        // Readable once the turn has come; -1 before MakeWakeable.
        int WakeDescriptor() const { return wake_; }
        bool HasTurn() const { return turn_; }

    private:
        friend class clsLoginThrottle;
        clsLoginThrottle* throttle_ = nullptr;
        Count* count_ = nullptr;
        // The address whose count a refusal's answer waits for.
        Address* address_ = nullptr;
        std::atomic<bool> turn_{false};
        int wake_ = -1;
    };

    struct Count {
        // Refused logins since the last accepted one, the last at `last`.
        int refused = 0;
        Clock::time_point last{};
        // The attempts in line; the first has the turn.
        std::deque<Place*> line;
    };

    struct Address {
        // The names logged in from it within `trust`: a count each.
        std::unordered_map<std::string, Count> names;
        // Names beyond its table.
        Count others;
        // Every refused login from it, whatever the name; the line of the
        // attempts of names that are no user.
        Count guesses;
        // Places whose answer waits for its count.
        int held = 0;
        Clock::time_point last{};
    };

    clsLoginThrottle() = default;
    clsLoginThrottle(const clsLoginThrottle&) = delete;
    clsLoginThrottle& operator=(const clsLoginThrottle&) = delete;

    // A login attempt of the user name from the address at the moment now,
    // which counts nothing: its number should those ahead of it be refused,
    // the wait its count's turn owes as the count stands (0: the count does
    // not brake), the attempts ahead of it and the least wait of a refusal's
    // answer. With a place, the attempt takes its place at the end of its
    // count's line (it has the turn at once when the line was empty).
    Turn Attempt(std::string_view address, std::string_view user, const Limits& limits,
                 Clock::time_point now, Place* place = nullptr);
    // Once the place has its turn: the attempt's number, the wait it owes
    // and the least wait of a refusal's answer (never below the wait), from
    // the counts' refused logins at the moment now; nothing ahead.
    Turn Owed(const Place& place, const Limits& limits, Clock::time_point now) const;
    // The place leaves its line; when it had the turn, the next one gets it.
    void Leave(Place& place);
    // A login of the user name from the address was refused at the moment
    // now: one more in the count the attempt waited in, and in the
    // address's.
    void Refused(std::string_view address, std::string_view user, const Limits& limits,
                 Clock::time_point now);
    // A login of the user name from the address was accepted at the moment
    // now: that count's next attempt is its first, and the address keeps a
    // count of its own for the name for `trust` from now.
    void Accepted(std::string_view address, std::string_view user, const Limits& limits,
                  Clock::time_point now);
    // Addresses kept with counts of their own.
    std::size_t Size() const;
    // User names kept with a count of their own or trusted addresses.
    std::size_t UserCount() const;

private:
    struct User {
        // The attempts from the addresses not trusted for the name.
        Count untrusted;
        // Address -> its last accepted login of the name.
        std::unordered_map<std::string, Clock::time_point> trusted;
    };

    // The address's counts, made when missing (invariant 1).
    Address& AddressOf(std::string_view address, const Limits& limits, Clock::time_point now);
    // The name's count and trusted addresses, made when missing (invariant 5).
    User& UserOf(const std::string& key);
    // The name logged in from the address within `trust`.
    bool Trusted(const std::string& key, std::string_view address, const Limits& limits,
                 Clock::time_point now) const;
    // The count of the name within the address's counts, made when missing.
    static Count& CountOf(Address& address, const std::string& key, const Limits& limits,
                          Clock::time_point now);
    // The count an attempt of the name from the address is counted in (the
    // table at the head of this file).
    Count& CountFor(Address& at, std::string_view address, std::string_view user,
                    const std::string& key, const Limits& limits, Clock::time_point now);
    // The key of a name: its first kNameBytes bytes.
    static std::string KeyOf(std::string_view user);
    static void GiveTurn(Place& place);

    mutable std::mutex lock_;
    std::unordered_map<std::string, Address> addresses_;
    // The addresses beyond the table.
    Address shared_;
    std::unordered_map<std::string, User> users_;
};

// The name is one of the users (invariant 6).
bool IsUser(std::string_view user, const std::vector<std::string>& users);
// Equal texts, in a time that does not depend on where they differ.
bool SameInConstantTime(std::string_view a, std::string_view b);

// The address of a peer text "address:port": what precedes its last colon
// (the whole text when it has none).
std::string_view PeerAddressOf(std::string_view peer);

} // namespace qsockets
