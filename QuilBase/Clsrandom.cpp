#include "QuilBase/Clsrandom.h"

#include "QuilBase/Clsstring.h"

#include <cstdlib>
#include <ctime>

namespace quilbase {

std::uint64_t clsRandom::Seed(std::uint32_t low, std::uint32_t high) {
    const Guard guard = Hold();
    const std::uint64_t seed = (std::uint64_t{high} << 32) | low;
    if (seed == 0) {
        const auto now = static_cast<std::uint64_t>(std::time(nullptr));
        seedA_ = s0_ = now;
        seedB_ = s1_ = now + static_cast<std::uint64_t>(std::rand());
    } else {
        seedA_ = s0_ = seedB_ = s1_ = seed;
    }
    return s1_;
}

std::uint64_t clsRandom::SeedA() const {
    const Guard guard = Hold();
    return seedA_;
}

std::uint64_t clsRandom::SeedB() const {
    const Guard guard = Hold();
    return seedB_;
}

std::uint64_t clsRandom::Next64() {
    const Guard guard = Hold();
    return Draw();
}

std::uint64_t clsRandom::Draw() {
    std::uint64_t x = s0_;
    const std::uint64_t y = s1_;
    const std::uint64_t result = x + y;
    s0_ = y;
    x ^= x << 23;
    s1_ = x ^ y ^ (x >> 18) ^ (y >> 5);
    return result;
}

int clsRandom::Next(int min, int max) {
    if (min == max) return 0;
    const Guard guard = Hold();
    // The low word read as signed; its magnitude is taken in 64 bits, so the
    // one value -2^31 counts as 2^31 instead of overflowing.
    const auto r = static_cast<std::int32_t>(static_cast<std::uint32_t>(Draw()));
    const std::int64_t magnitude = r < 0 ? -std::int64_t{r} : std::int64_t{r};
    const std::int64_t span = std::int64_t{max} - min;
    return static_cast<int>(min + magnitude % span);
}

int clsRandom::FillBytes(void* buffer, int count, int low, int high) {
    if (!buffer || count < 1) return 0;
    auto* out = static_cast<unsigned char*>(buffer);
    // high + 1 may not fit an int when high is INT_MAX; byte callers never
    // come near, but the span must not overflow.
    const int top = high < 0x7fffffff ? high + 1 : high;
    const Guard guard = Hold();
    for (int i = 0; i < count; ++i)
        out[i] = static_cast<unsigned char>(Next(low, top));
    return count;
}

clsRandom& GlobalRandom() {
    static std::recursive_mutex lock;
    static clsRandom generator = [] {
        clsRandom g;
        g.Seed(0, 0);
        g.shared_ = &lock;
        return g;
    }();
    return generator;
}

// --- clsString members drawing from the global generator ----------------------

clsString& clsString::FillRandom(int size, int min, int max, bool setLength) {
    if (size > 0 && !Reserve(size, false)) return *this;
    if (!buffer_) return *this;
    GlobalRandom().FillBytes(buffer_, capacity_, min, max);
    // The bytes after the text are random by design, but the spare bytes past
    // the capacity stay NUL, so a C-string read of such a string still ends
    // inside its allocation.
    buffer_[capacity_] = 0;
    buffer_[capacity_ + 1] = 0;
    buffer_[capacity_ + 2] = 0;
    if (setLength && size > 0) length_ = size;
    return *this;
}

clsString& clsString::Wipe() {
    if (buffer_) {
        GlobalRandom().FillBytes(buffer_, capacity_, 0, 255);
        // Keeps the compiler from dropping the overwrite of memory about to be freed.
        asm volatile("" : : "r"(buffer_) : "memory");
    }
    FreeBuffer();
    return *this;
}

} // namespace quilbase
