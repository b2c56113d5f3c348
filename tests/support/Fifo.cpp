#include "tests/support/Fifo.h"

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
    std::string got;
    while (fd_ >= 0 && got.find(marker) == std::string::npos) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 20000) <= 0) break;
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
