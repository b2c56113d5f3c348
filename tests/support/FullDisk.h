// FullDisk: while the object lives, every write that would take a file past a
// few bytes fails as on a full disk (the file-size limit answers EFBIG instead
// of ENOSPC; its signal is ignored). Unlike a read-only folder it also stops a
// test run as root.
#pragma once

#include <csignal>
#include <sys/resource.h>

namespace testsupport {

class FullDisk {
public:
    explicit FullDisk(rlim_t bytes = 64) {
        getrlimit(RLIMIT_FSIZE, &old_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old_;
        small.rlim_cur = bytes;
        active_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FullDisk() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, previous_);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    // False when the limit could not be set (the test should say so).
    bool Active() const { return active_; }

private:
    rlimit old_{};
    void (*previous_)(int) = SIG_DFL;
    bool active_ = false;
};

} // namespace testsupport
