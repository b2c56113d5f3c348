// Clsrandom: clsRandom, the library's pseudo-random generator, and the one
// instance the whole program draws from.
//
// The generator is xorshift128+ with the shift triple 23, 18, 5; each draw
// returns s0 + s1 taken before the state moves on. It is fast and has no
// cryptographic strength: it feeds random fill bytes, the random prefix of
// obfuscated text and unique file names, never a secret.
//
// Invariants:
//   1. Two instances seeded with the same non-zero seed give the same
//      sequence, so a caller that needs a reproducible sequence seeds its own.
//   2. Seed 0 takes the calendar time in seconds plus one draw of the C
//      runtime's rand, so those sequences differ between runs.
//   3. The global instance (GlobalRandom) is seeded with 0 when first used
//      and may be drawn from and seeded on any thread (archives are made on
//      connection threads too, and its draws name their blob files): each of
//      its operations holds a lock of its own, so no two threads see one
//      state. Other instances hold no lock and belong to one thread.
#pragma once

#include <cstdint>
#include <mutex>

namespace quilbase {

class clsRandom {
public:
    clsRandom() = default;
    virtual ~clsRandom() = default;

    // Seeds with (high << 32 | low); answers the second seed word.
    std::uint64_t Seed(std::uint32_t low, std::uint32_t high);
    std::uint64_t Next64();
    // An int in [min, max); 0 when min == max.
    int Next(int min, int max);
    int Next(int max) { return Next(0, max); }
    // Fills count bytes, each from low to high inclusive; answers count
    // (0 for a null buffer or a count below 1).
    int FillBytes(void* buffer, int count, int low, int high);

    std::uint64_t SeedA() const;
    std::uint64_t SeedB() const;

private:
    friend clsRandom& GlobalRandom();
    using Guard = std::unique_lock<std::recursive_mutex>;
    // Holds the shared instance's lock; nothing for the others.
    Guard Hold() const { return shared_ ? Guard(*shared_) : Guard(); }
    std::uint64_t Draw();

    // The shared instance's lock; null for the others.
    std::recursive_mutex* shared_ = nullptr;
    std::uint64_t seedA_ = 0;
    std::uint64_t seedB_ = 0;
    std::uint64_t s0_ = 0;
    std::uint64_t s1_ = 0;
};

// The program's one generator, seeded with 0 on first use. The archive engine
// seeds it again when it is created.
clsRandom& GlobalRandom();

} // namespace quilbase
