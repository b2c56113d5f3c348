// NoDescriptorsLeft: while the object lives, the process has no file
// descriptor left to open (every call that makes one answers EMFILE): the
// free ones are taken up to a limit just above them, and given back with the
// old limit at the end. Unlike a folder without rights it also stops a test
// run as root.
#pragma once

#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

class NoDescriptorsLeft {
public:
    NoDescriptorsLeft() {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        const int top = ::dup(0);
        taken_.push_back(top);
        rlimit low = saved_;
        low.rlim_cur = static_cast<rlim_t>(top) + 1;
        ::setrlimit(RLIMIT_NOFILE, &low);
        for (int fd = ::dup(0); fd >= 0; fd = ::dup(0))
            taken_.push_back(fd);
    }
    ~NoDescriptorsLeft() {
        for (int fd : taken_)
            ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &saved_);
    }
    NoDescriptorsLeft(const NoDescriptorsLeft&) = delete;
    NoDescriptorsLeft& operator=(const NoDescriptorsLeft&) = delete;

private:
    rlimit saved_{};
    std::vector<int> taken_;
};

} // namespace testsupport
