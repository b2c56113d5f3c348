#include "platform/win/Winkernel.h"

#include <cerrno>
#include <ctime>
#include <sched.h>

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
