#include "win/Winkernel.h"

#include <cerrno>
#include <ctime>
#include <sched.h>
#include <unistd.h>

void Sleep(DWORD milliseconds) {
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    timespec left{static_cast<time_t>(milliseconds / 1000),
                  static_cast<long>(milliseconds % 1000) * 1000000L};
    // nanosleep is cut short by signals: sleep again for what is left.
    while (nanosleep(&left, &left) == -1 && errno == EINTR) {
    }
}

int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    std::int64_t product = static_cast<std::int64_t>(number) * numerator;
    std::int64_t divisor = denominator;
    bool negative = (product < 0) != (divisor < 0);
    // |product| <= 2^62 and |divisor| <= 2^31: the magnitudes cannot overflow.
    std::uint64_t p = product < 0 ? static_cast<std::uint64_t>(-product) : product;
    std::uint64_t d = divisor < 0 ? static_cast<std::uint64_t>(-divisor) : divisor;
    std::uint64_t q = p / d;
    if ((p % d) * 2 >= d) ++q;
    if (q > 2147483647u) return -1;
    return negative ? -static_cast<int>(q) : static_cast<int>(q);
}

DWORD GetCurrentThreadId() {
    return static_cast<DWORD>(gettid());
}

DWORD MainThreadId() {
    // On Linux the first thread's id is the process id.
    return static_cast<DWORD>(getpid());
}

DWORD GetCurrentProcessId() {
    return static_cast<DWORD>(getpid());
}
