#include "win/Winfile.h"

#include "win/Winpath.h"

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

bool InfoOf(const struct stat& st, OsFileInfo& info) {
    info.isDirectory = S_ISDIR(st.st_mode);
    info.isFile = S_ISREG(st.st_mode);
    if (!info.isDirectory && !info.isFile) {
        errno = 0;
        return false;
    }
    info.size = static_cast<std::int64_t>(st.st_size);
    info.modified = st.st_mtime;
    info.readOnly = (st.st_mode & S_IWUSR) == 0;
    info.device = static_cast<std::uint64_t>(st.st_dev);
    info.inode = static_cast<std::uint64_t>(st.st_ino);
    info.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 +
                      static_cast<std::int64_t>(st.st_mtim.tv_nsec);
    return true;
}

// Links followed before a path is taken to lead round in a circle, as the
// system's own limit.
constexpr int kMostLinks = 40;

} // namespace

bool OsStat(std::string_view systemPath, OsFileInfo& info) {
    info = OsFileInfo{};
    struct stat st {};
    if (stat(OsPath(systemPath).c_str(), &st) != 0) return false;
    if (InfoOf(st, info)) return true;
    info = OsFileInfo{};
    return false;
}

bool OsStatDescriptor(int fd, OsFileInfo& info) {
    info = OsFileInfo{};
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0) return false;
    if (InfoOf(st, info)) return true;
    info = OsFileInfo{};
    return false;
}

OsLinks OsFollowLinks(std::string_view systemPath, std::string& systemTarget) {
    std::string path = OsPath(systemPath);
    OsLinks linked = OsLinks::none;
    for (int hops = 0; hops <= kMostLinks; ++hops) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            systemTarget = FromOsPath(path);
            return linked;
        }
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = readlink(path.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) {
            systemTarget = FromOsPath(path);
            return linked;
        }
        target.resize(static_cast<std::size_t>(n));
        if (target.front() != '/') {
            const std::size_t slash = path.rfind('/');
            if (slash != std::string::npos) target = path.substr(0, slash + 1) + target;
        }
        // "casa/../disco/a.dat" is read "disco/a.dat".
        path = std::filesystem::path(target).lexically_normal().string();
        linked = OsLinks::followed;
    }
    systemTarget = FromOsPath(path);
    return OsLinks::endless;
}

bool OsRealFolder(std::string_view systemFolder, std::string& systemReal) {
    const std::unique_ptr<char, decltype(&std::free)> real(
        realpath(OsPath(systemFolder).c_str(), nullptr), &std::free);
    if (!real) return false;
    struct stat st {};
    if (stat(real.get(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    systemReal = FromOsPath(real.get());
    return true;
}

bool OsRenameNoReplace(std::string_view systemFrom, std::string_view systemTo) {
    std::string from = OsPath(systemFrom);
    std::string to = OsPath(systemTo);
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // The file system cannot refuse a replacing rename by itself: a hard link
    // fails when the target exists, so linking first keeps the refusal atomic.
    struct stat st {};
    if (lstat(from.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (link(from.c_str(), to.c_str()) != 0) return false;
    if (unlink(from.c_str()) != 0) {
        unlink(to.c_str());
        return false;
    }
    return true;
}

bool OsDeleteFile(std::string_view systemPath) {
    std::string path = OsPath(systemPath);
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    return unlink(path.c_str()) == 0;
}

OsLinkResult OsLinkFile(std::string_view systemFrom, std::string_view systemTo) {
    if (link(OsPath(systemFrom).c_str(), OsPath(systemTo).c_str()) == 0) return OsLinkResult::made;
    switch (errno) {
    case EPERM:   // the file system refuses links (FAT, some network shares)
    case EXDEV:   // another file system
    case ENOTSUP: // EOPNOTSUPP on Linux
    case EMLINK:  // the file has all the links it may have
    case ENOSYS:
        return OsLinkResult::unsupported;
    default:
        return OsLinkResult::failed;
    }
}

bool OsListFolder(std::string_view systemFolder, std::string_view systemPrefix,
                  std::vector<std::string>& systemNames) {
    systemNames.clear();
    const std::string prefix = OsPath(systemPrefix);
    DIR* dir = opendir(OsPath(systemFolder).c_str());
    if (!dir) return false;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == ".." || name.substr(0, prefix.size()) != prefix) continue;
        std::string system = FromOsPath(name);
        if (OsPath(system) == name) systemNames.push_back(std::move(system));
    }
    closedir(dir);
    return true;
}

namespace {

// A replaced file this large is let go off the caller's thread: freeing its
// blocks waits on the file system for milliseconds a megabyte or so.
constexpr off_t kFreedAside = 256 * 1024;

// The file at path held open when the move would free it (its one name, a
// regular file of some size): the move then only takes the name, and the
// blocks go when LetGo closes it. -1 when there is nothing worth holding.
int HoldReplaced(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_size >= kFreedAside)
        return fd;
    close(fd);
    return -1;
}

// The held files not closed yet. Never destroyed: a closing thread may
// still touch it while the process ends.
struct LetGoCount {
    std::mutex mutex;
    std::condition_variable none;
    int open = 0;
};

LetGoCount& Closing() {
    static auto* const count = new LetGoCount;
    return *count;
}

// Closes a held file on a thread of its own, so its blocks are freed while
// the caller goes on; where no thread can be had, here.
void LetGo(int fd) {
    if (fd < 0) return;
    LetGoCount& closing = Closing();
    {
        const std::lock_guard<std::mutex> lock(closing.mutex);
        ++closing.open;
    }
    const auto closed = [fd, &closing] {
        close(fd);
        const std::lock_guard<std::mutex> lock(closing.mutex);
        if (--closing.open == 0) closing.none.notify_all();
    };
    try {
        std::thread(closed).detach();
    } catch (const std::system_error&) {
        closed();
    }
}

} // namespace

OsReplaceResult OsRenameReplace(std::string_view systemFrom, std::string_view systemTo) {
    const std::string from = OsPath(systemFrom);
    const std::string to = OsPath(systemTo);
    // The new name lives in the folder's entries: they are synced after the
    // move. The folder is opened first, so holding the old file never takes
    // the descriptor its sync needs.
    const std::size_t slash = to.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : to.substr(0, slash + 1);
    const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int notOpened = errno;
    const int held = folderFd >= 0 ? HoldReplaced(to) : -1;
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        const int reason = errno;
        if (held >= 0) close(held);
        if (folderFd >= 0) close(folderFd);
        errno = reason;
        return OsReplaceResult::failed;
    }
    LetGo(held);
    if (folderFd < 0) {
        errno = notOpened;
        return OsReplaceResult::folderNotSynced;
    }
    const bool synced = fsync(folderFd) == 0;
    const int reason = errno;
    close(folderFd);
    if (synced) return OsReplaceResult::done;
    errno = reason;
    return OsReplaceResult::folderNotSynced;
}

bool OsAwaitReplacedFilesFreed(std::chrono::milliseconds bound) {
    LetGoCount& closing = Closing();
    std::unique_lock<std::mutex> lock(closing.mutex);
    return closing.none.wait_for(lock, bound, [&] { return closing.open == 0; });
}

bool OsSyncStream(std::FILE* stream) {
    if (!stream || std::fflush(stream) != 0 || std::ferror(stream)) return false;
    return fdatasync(fileno(stream)) == 0;
}

void OsStartWriteBack(std::FILE* stream, std::int64_t offset, std::int64_t length) {
    if (!stream || offset < 0 || length <= 0) return;
    sync_file_range(fileno(stream), static_cast<off_t>(offset), static_cast<off_t>(length),
                    SYNC_FILE_RANGE_WRITE);
}

// The thread of an OsSyncBehind and what it shares with the writer.
struct OsSyncBehind::Thread {
    std::mutex mutex;
    std::condition_variable wake; // an ask or the stop, for the thread
    std::condition_variable idle; // nothing asked or running, for AwaitSynced
    int fd = -1;
    bool asked = false;
    bool running = false;
    bool stopping = false;
    int failure = 0; // errno of the first sync that failed
    std::thread worker;

    void Run() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return asked || stopping; });
            if (stopping) break;
            asked = false;
            running = true;
            const int file = fd;
            lock.unlock();
            const bool synced = fdatasync(file) == 0;
            const int reason = errno;
            lock.lock();
            running = false;
            if (!synced && failure == 0) failure = reason != 0 ? reason : EIO;
            if (!asked) idle.notify_all();
        }
        idle.notify_all();
    }
};

OsSyncBehind::OsSyncBehind() = default;

OsSyncBehind::~OsSyncBehind() {
    Finish();
}

void OsSyncBehind::Ask(int fd) {
    if (fd < 0 || unavailable_) return;
    if (!thread_) {
        auto made = std::make_unique<Thread>();
        made->fd = fd;
        made->asked = true;
        try {
            made->worker = std::thread([state = made.get()] { state->Run(); });
        } catch (const std::system_error&) {
            unavailable_ = true;
            return;
        }
        thread_ = std::move(made);
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(thread_->mutex);
        thread_->fd = fd;
        thread_->asked = true;
    }
    thread_->wake.notify_one();
}

void OsSyncBehind::Stop() {
    if (!thread_) return;
    {
        const std::lock_guard<std::mutex> lock(thread_->mutex);
        thread_->stopping = true;
    }
    thread_->wake.notify_one();
}

bool OsSyncBehind::AwaitSynced(std::chrono::milliseconds bound) {
    if (!thread_) return true;
    std::unique_lock<std::mutex> lock(thread_->mutex);
    return thread_->idle.wait_for(lock, bound, [this] {
        return !thread_->running && (!thread_->asked || thread_->stopping);
    });
}

bool OsSyncBehind::Finish() {
    unavailable_ = false;
    if (!thread_) return true;
    Stop();
    thread_->worker.join();
    const int failure = thread_->failure;
    thread_.reset();
    if (failure == 0) return true;
    errno = failure;
    return false;
}

bool OsMayWriteIn(std::string_view systemFolder) {
    // With the ids files are reached by (the file-system ids), not the
    // real ones access() takes.
    return faccessat(AT_FDCWD, OsPath(systemFolder).c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

int OsOpenDescriptor(std::string_view systemPath, bool write) {
    const std::string path = OsPath(systemPath);
    return write ? open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666)
                 : open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

bool OsRewriteDescriptor(int fd, std::string_view bytes) {
    if (fd < 0 || ftruncate(fd, 0) != 0) return false;
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = pwrite(fd, bytes.data() + done, bytes.size() - done,
                                 static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string OsReadDescriptor(int fd, std::size_t limit) {
    std::string bytes(limit, '\0');
    std::size_t done = 0;
    while (fd >= 0 && done < limit) {
        const ssize_t n = pread(fd, bytes.data() + done, limit - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return bytes;
}

int OsDuplicate(int fd) {
    return fd < 0 ? -1 : fcntl(fd, F_DUPFD_CLOEXEC, 0);
}

void OsCloseDescriptor(int fd) {
    if (fd >= 0) close(fd);
}

bool OsFileHasName(int fd) {
    struct stat st {};
    return fd >= 0 && fstat(fd, &st) == 0 && st.st_nlink > 0;
}

bool OsNameIsFile(std::string_view systemPath, int fd) {
    struct stat named {}, open {};
    return fd >= 0 && stat(OsPath(systemPath).c_str(), &named) == 0 && fstat(fd, &open) == 0 &&
           named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

bool OsCopyMode(std::string_view systemFrom, std::string_view systemTo) {
    struct stat st {};
    if (stat(OsPath(systemFrom).c_str(), &st) != 0) return false;
    return chmod(OsPath(systemTo).c_str(), st.st_mode & 07777) == 0;
}

namespace {

bool OfdLock(int fd, short type, std::int64_t offset, std::int64_t length) {
    if (fd < 0 || offset < 0 || length <= 0) return false;
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(offset);
    lock.l_len = static_cast<off_t>(length);
    lock.l_pid = 0; // OFD locks require it
    return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

} // namespace

bool OsLockRange(int fd, std::int64_t offset, std::int64_t length, bool exclusive) {
    return OfdLock(fd, exclusive ? F_WRLCK : F_RDLCK, offset, length);
}

bool OsUnlockRange(int fd, std::int64_t offset, std::int64_t length) {
    return OfdLock(fd, F_UNLCK, offset, length);
}
