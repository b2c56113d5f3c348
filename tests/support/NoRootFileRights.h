// NoRootFileRights: while the object lives, the calling thread checks file
// permissions as an ordinary user (its file-system user id becomes "nobody"),
// so a read-only folder refuses writes also when the tests run as root.
// Threads started inside the scope inherit it.
#pragma once

#include <sys/fsuid.h>
#include <sys/types.h>

namespace testsupport {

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
