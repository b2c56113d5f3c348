#include "tests/support/Fifo.h"

#include "tests/support/Hangbound.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

Fifo::Fifo(std::string path) : path_(std::move(path)) {
    if (mkfifo(path_.c_str(), 0600) == 0) fd_ = open(path_.c_str(), O_RDONLY | O_NONBLOCK);
}

Fifo::~Fifo() {
    if (fd_ >= 0) close(fd_);
}

std::string Fifo::ReadUntil(const std::string& marker) {
    // One bound for the whole read, however the program spaces its writes:
    // only a program that hangs ends the wait before the marker.
    using Clock = std::chrono::steady_clock;
    const Clock::time_point until = Clock::now() + kHangBound;
    std::string got;
    while (fd_ >= 0 && got.find(marker) == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd_, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char buffer[256];
        ssize_t n = read(fd_, buffer, sizeof buffer);
        if (n > 0)
            got.append(buffer, static_cast<std::size_t>(n));
        else if (n == 0 && !got.empty())
            break;
    }
    return got;
}

} // namespace testsupport
