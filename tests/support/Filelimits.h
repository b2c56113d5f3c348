// Filelimits: the two file-system failures that tests of safe writers provoke,
// each for one scope.
//
//   FullDisk        every write past the given size fails as on a full disk
//                   (EFBIG through the file-size limit; SIGXFSZ is ignored).
//   NoRootFileRights  the calling thread checks file permissions as an
//                   ordinary user (the file-system user id), so a read-only
//                   folder refuses writes also when the tests run as root.
//                   Threads started inside the scope inherit it.
#pragma once

#include <csignal>
#include <sys/fsuid.h>
#include <sys/resource.h>

namespace testsupport {

class FullDisk {
public:
    explicit FullDisk(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old_;
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FullDisk() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, previous_);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit old_{};
    void (*previous_)(int) = SIG_DFL;
};

class NoRootFileRights {
public:
    // 65534: the conventional id of "nobody".
    NoRootFileRights() : previous_(static_cast<uid_t>(setfsuid(65534))) {}
    ~NoRootFileRights() { setfsuid(previous_); }
    NoRootFileRights(const NoRootFileRights&) = delete;
    NoRootFileRights& operator=(const NoRootFileRights&) = delete;

private:
    uid_t previous_;
};

} // namespace testsupport
