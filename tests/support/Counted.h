// Counted: a small value type that keeps a count of its live instances, so a
// test can tell whether a container destroyed (or kept) the items it held.
#pragma once

namespace testsupport {

struct Counted {
    static inline int live = 0;

    int value = 0;

    Counted() { ++live; }
    explicit Counted(int v) : value(v) { ++live; }
    Counted(const Counted& other) : value(other.value) { ++live; }
    Counted& operator=(const Counted& other) = default;
    ~Counted() { --live; }

    bool operator==(const Counted& other) const { return value == other.value; }
    bool operator<(const Counted& other) const { return value < other.value; }
};

// Resets the count on entry and tells, at any point, how many instances were
// made since and are still alive.
class LiveCount {
public:
    LiveCount() { Counted::live = 0; }
    int operator()() const { return Counted::live; }
};

} // namespace testsupport
