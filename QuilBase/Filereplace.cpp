#include "QuilBase/Filereplace.h"

#include "QuilBase/Clsrandom.h"
#include "QuilBase/Paths.h"
#include "win/Winfile.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quilbase {

namespace {

// Attempts at a free temporary name next to the file.
constexpr int kTempAttempts = 8;
// A temporary is the target's name, this tag and 8 upper-case hex digits.
constexpr std::string_view kTempTag = ".~new";
constexpr std::size_t kTempDigits = 8;

thread_local ReplaceStepHook tStepHook;
thread_local ReplaceMovedHook tMovedHook;

// False when a test stops the replacement before this step.
bool StepGoesOn(int step) {
    return !tStepHook || tStepHook(step);
}

// The calling thread's own generator, seeded from the system's entropy: names
// drawn on two threads never share state, and GlobalRandom() stays the main
// thread's.
std::uint32_t DrawNameBits() {
    thread_local clsRandom generator = [] {
        std::random_device device;
        clsRandom g;
        g.Seed(device() | 1u, device());
        return g;
    }();
    return static_cast<std::uint32_t>(generator.Next64() >> 32);
}

// A file this call made, removed on the way out unless released. A
// temporary keeps a descriptor of its own holding its lock (invariant 4)
// until it is removed or released, whatever becomes of its stream.
class MadeFile {
public:
    MadeFile() = default;
    MadeFile(const MadeFile&) = delete;
    MadeFile& operator=(const MadeFile&) = delete;
    ~MadeFile() {
        if (!name_.IsEmpty()) RemoveFile(name_);
        OsCloseDescriptor(hold_);
    }

    void Take(const clsString& name, int hold = -1) {
        name_ = name;
        hold_ = hold;
    }
    const clsString& Name() const { return name_; }
    int Hold() const { return hold_; }
    void Release() {
        name_.Clear();
        OsCloseDescriptor(hold_);
        hold_ = -1;
    }

private:
    clsString name_;
    int hold_ = -1;
};

// Whether a lock refused on fd says another holds it, rather than a file
// system that keeps no locks.
bool TakenByAnother() {
    return errno == EAGAIN || errno == EACCES;
}

// The part of a target's file name its temporaries begin with: the name,
// cut where the whole temporary's name would pass what the system takes.
std::string TemporaryStem(std::string_view target) {
    const clsString tail(std::string(kTempTag) + std::string(kTempDigits, '0'));
    return FitFileName(clsString(std::string(target)), tail).ToStd();
}

// Opens a new file of a free name beside path and locks it for as long as
// temporary holds it; false when none could be made.
bool OpenTemporary(clsFile& file, const clsString& path, MadeFile& temporary) {
    // A long name leaves room for the temporary's tag and digits.
    const std::string_view text = path.View();
    std::size_t cut = text.size();
    while (cut > 0 && !IsPathSeparator(text[cut - 1]))
        --cut;
    const clsString base(std::string(text.substr(0, cut)) + TemporaryStem(text.substr(cut)));
    for (int i = 0; i < kTempAttempts; ++i) {
        clsString name = base;
        name += clsString(kTempTag);
        clsString hex;
        hex.SetHex(DrawNameBits(), false, static_cast<int>(kTempDigits));
        name += hex;
        errno = 0;
        if (!file.Open(name, "wbx")) {
            if (errno != EEXIST) break;
            continue;
        }
        const int hold = OsDuplicate(fileno(file.Handle()));
        const bool locked = OsLockRange(hold, 0, 1, true) || (hold >= 0 && !TakenByAnother());
        // Taken for a killed save's by another save before the lock: that
        // save removes it.
        if (hold >= 0 && locked && OsFileHasName(hold)) {
            temporary.Take(name, hold);
            return true;
        }
        OsCloseDescriptor(hold);
        file.Close();
        errno = EEXIST;
    }
    return false;
}

// Whether a live save holds the temporary open: its lock is there. The lock
// taken here to find out is held by the open file, which goes after the
// removal.
bool HeldBySave(clsFile& temporary) {
    const int fd = temporary.Handle() ? fileno(temporary.Handle()) : -1;
    if (fd < 0) return true;
    if (OsLockRange(fd, 0, 1, false)) return false;
    return TakenByAnother();
}

bool IsTemporaryOf(std::string_view name, std::string_view target) {
    const std::string stem = TemporaryStem(target);
    if (name.size() != stem.size() + kTempTag.size() + kTempDigits ||
        name.substr(0, stem.size()) != stem ||
        name.substr(stem.size(), kTempTag.size()) != kTempTag)
        return false;
    for (const char c : name.substr(stem.size() + kTempTag.size()))
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    return true;
}

// Removes what a killed save of path left; false only when a test stops it.
bool RemoveStaleTemporaries(const clsString& path) {
    const std::string_view text = path.View();
    std::size_t cut = text.size();
    while (cut > 0 && !IsPathSeparator(text[cut - 1]))
        --cut;
    const std::string_view folder = text.substr(0, cut);
    const std::string_view target = text.substr(cut);
    std::vector<std::string> names;
    if (target.empty() ||
        !OsListFolder(folder.empty() ? "." : folder, TemporaryStem(target), names))
        return true;
    for (const std::string& name : names) {
        if (!IsTemporaryOf(name, target)) continue;
        if (!StepGoesOn(2)) return false;
        const clsString temporary(std::string(folder) + name);
        clsFile open;
        if (!open.Open(temporary, "rb") || HeldBySave(open)) continue;
        RemoveFile(temporary);
    }
    return true;
}

// The folder part of path without its last separator ("/" for the root,
// "." for a bare name).
clsString FolderPart(const clsString& path) {
    const std::string_view text = path.View();
    std::size_t cut = text.size();
    while (cut > 0 && !IsPathSeparator(text[cut - 1]))
        --cut;
    if (cut == 0) return clsString(".");
    return clsString(std::string(text.substr(0, cut > 1 ? cut - 1 : cut)));
}

// A synced copy of from under the free name to; nothing of to stays when it
// fails.
bool CopyToFreeName(const clsString& from, const clsString& to) {
    clsFile in;
    MadeFile copy; // declared before out, so out is closed before it goes
    clsFile out;
    if (!in.Open(from, "rb") || !out.Open(to, "wbx")) return false;
    copy.Take(to);
    std::vector<char> buffer(1 << 16);
    const int size = static_cast<int>(buffer.size());
    int n = size;
    while (n == size) {
        n = in.Read(buffer.data(), size);
        if (n > 0 && !out.WriteBytes(buffer.data(), n)) return false;
    }
    if (std::ferror(in.Handle()) || !OsSyncStream(out.Handle()) || !out.Close()) return false;
    OsCopyMode(from.View(), to.View());
    copy.Release();
    return true;
}

// The old file under the backup name too, as a second link where the file
// system has them.
bool MakeBackup(const clsString& path, const clsString& backup) {
    switch (OsLinkFile(path.View(), backup.View())) {
    case OsLinkResult::made:
        return true;
    case OsLinkResult::unsupported:
        return CopyToFreeName(path, backup);
    case OsLinkResult::failed:
        break;
    }
    return false;
}

// Closes the caller's file on every way out.
class ClosedOnExit {
public:
    explicit ClosedOnExit(clsFile& file) : file_(file) {}
    ClosedOnExit(const ClosedOnExit&) = delete;
    ClosedOnExit& operator=(const ClosedOnExit&) = delete;
    ~ClosedOnExit() { file_.Close(); }

private:
    clsFile& file_;
};

FileStamp StampFrom(const OsFileInfo& info) {
    return {info.device, info.inode, info.size, info.modifiedNs};
}

// Whether a file is at path that is not the one stamp describes
// (invariant 11); never for an empty stamp or no file.
bool ChangedSince(const clsString& path, const FileStamp& stamp) {
    if (stamp.IsEmpty()) return false;
    FileStamp now;
    return StampOf(path, now) && !(now == stamp);
}

// The path of what the links of path's last part lead to; path itself when
// it is no link. links receives what the last part is.
clsString Followed(const clsString& path, OsLinks& links) {
    std::string target;
    links = OsFollowLinks(path.View(), target);
    return links == OsLinks::none ? path : clsString(target);
}

} // namespace

bool StampOf(const clsString& path, FileStamp& stamp) {
    OsFileInfo info;
    stamp = {};
    if (!OsStat(path.View(), info) || !info.isFile) return false;
    stamp = StampFrom(info);
    return true;
}

bool StampOf(clsFile& file, FileStamp& stamp) {
    OsFileInfo info;
    stamp = {};
    if (!file.Handle() || !OsStatDescriptor(fileno(file.Handle()), info) || !info.isFile)
        return false;
    stamp = StampFrom(info);
    return true;
}

std::time_t ModifiedAt(const clsString& path) {
    OsFileInfo info;
    return OsStat(path.View(), info) ? info.modified : 0;
}

clsString FileBehind(const clsString& path) {
    OsLinks links = OsLinks::none;
    const clsString target = Followed(path, links);
    const std::string_view text = target.View();
    std::size_t cut = text.size();
    while (cut > 0 && !IsPathSeparator(text[cut - 1]))
        --cut;
    std::string folder;
    if (!OsRealFolder(cut == 0 ? std::string_view(".") : text.substr(0, cut), folder))
        return target;
    if (folder.empty() || !IsPathSeparator(folder.back())) folder += kPathSeparator;
    return clsString(folder + std::string(text.substr(cut)));
}

bool LinksGoRound(const clsString& path) {
    OsLinks links = OsLinks::none;
    Followed(path, links);
    return links == OsLinks::endless;
}

clsString LinkTarget(const clsString& path) {
    OsLinks links = OsLinks::none;
    const clsString target = Followed(path, links);
    return links == OsLinks::none ? clsString() : target;
}

ReplaceBlock BlockOf(const clsString& given) {
    OsLinks links = OsLinks::none;
    const clsString path = Followed(given, links);
    if (links == OsLinks::endless) return ReplaceBlock::linkToNothing;
    OsFileInfo info;
    if (OsStat(path.View(), info)) {
        if (info.isDirectory) return ReplaceBlock::folderAtPath;
        if (info.readOnly) return ReplaceBlock::fileReadOnly;
    } else if (links == OsLinks::followed && (errno == ENOENT || errno == ENOTDIR)) {
        return ReplaceBlock::linkToNothing;
    } else if (errno == ENOTDIR) {
        return ReplaceBlock::folderIsFile;
    }
    const clsString folder = FolderPart(path);
    if (!OsStat(folder.View(), info)) {
        if (errno == ENOTDIR) return ReplaceBlock::folderIsFile;
        if (errno == ENOENT) return ReplaceBlock::folderMissing;
        // The system lets nobody here reach it.
        return ReplaceBlock::folderReadOnly;
    }
    if (info.isFile) return ReplaceBlock::folderIsFile;
    if (info.readOnly || !OsMayWriteIn(folder.View())) return ReplaceBlock::folderReadOnly;
    return ReplaceBlock::none;
}

clsString BlockingFolder(const clsString& given) {
    OsLinks links = OsLinks::none;
    const clsString path = Followed(given, links);
    clsString folder = FolderPart(path);
    if (BlockOf(given) != ReplaceBlock::folderIsFile) return folder;
    // The nearest part of the path that is there is the file in the way.
    for (int depth = 0; depth < 4096; ++depth) {
        OsFileInfo info;
        if (OsStat(folder.View(), info) || folder == "." || folder == "/") return folder;
        const clsString up = FolderPart(folder);
        if (up == folder) return folder;
        folder = up;
    }
    return folder;
}

int BlockError(ReplaceBlock block) {
    switch (block) {
    case ReplaceBlock::none:
        return 0;
    case ReplaceBlock::fileReadOnly:
    case ReplaceBlock::folderReadOnly:
        return EACCES;
    case ReplaceBlock::folderAtPath:
        return EISDIR;
    case ReplaceBlock::folderIsFile:
        return ENOTDIR;
    case ReplaceBlock::folderMissing:
        return ENOENT;
    case ReplaceBlock::linkToNothing:
        return ENOLINK;
    }
    return 0;
}

void SetReplaceStepHook(ReplaceStepHook hook) {
    tStepHook = std::move(hook);
}

void SetReplaceMovedHook(ReplaceMovedHook hook) {
    tMovedHook = std::move(hook);
}

bool ReplaceFileSafely(const clsString& path, const FileWriter& write,
                       const ReplaceOptions& options) {
    clsFile file;
    int folderSyncError = 0;
    return ReplaceFileSafely(path, file, write, options, folderSyncError);
}

bool ReplaceFileSafely(const clsString& path, clsFile& file, const FileWriter& write,
                       const ReplaceOptions& options) {
    int folderSyncError = 0;
    return ReplaceFileSafely(path, file, write, options, folderSyncError);
}

bool ReplaceFileSafely(const clsString& path, const FileWriter& write,
                       const ReplaceOptions& options, int& folderSyncError) {
    clsFile file;
    return ReplaceFileSafely(path, file, write, options, folderSyncError);
}

bool ReplaceFileSafely(const clsString& given, clsFile& file, const FileWriter& write,
                       const ReplaceOptions& options, int& folderSyncError) {
    folderSyncError = 0;
    // Declared first, so the stream is closed before the temporary goes.
    MadeFile temporary;
    ClosedOnExit closed(file);
    // A backup made for a save that then fails goes again: the old file
    // never left its name.
    MadeFile backup;
    // A stopped replacement leaves the disk as a killed process would.
    const auto stops = [&](int step) {
        if (StepGoesOn(step)) return false;
        temporary.Release();
        backup.Release();
        return true;
    };
    file.Close();
    if (given.IsEmpty() || !write) return false;
    if (const ReplaceBlock block = BlockOf(given); block != ReplaceBlock::none) {
        errno = BlockError(block);
        return false;
    }
    // Through a link: the file it leads to is replaced in its own folder.
    const clsString path = FileBehind(given);
    if (ChangedSince(path, options.unchangedSince)) {
        errno = ESTALE;
        return false;
    }
    OsFileInfo old;
    if (!RemoveStaleTemporaries(path)) return false;
    if (stops(3) || !OpenTemporary(file, path, temporary)) return false;
    // The temporary is synced whole at step 5: its blocks may go to the disk
    // while the writer makes the next ones.
    file.WriteBlocksThrough();

    if (stops(4)) return false;
    // A writer that says no without a failed call leaves errno at 0.
    errno = 0;
    bool written = write(file);
    if (stops(5)) return false;
    written = file.Sync() && written;
    written = file.Close() && written;
    if (!written) return false;
    // The new file keeps the permissions of the one it replaces.
    if (stops(6)) return false;
    OsCopyMode(path.View(), temporary.Name().View());
    if (stops(7)) return false;
    errno = 0;
    if (options.check && !options.check(temporary.Name())) return false;

    // The old file keeps its name until the rename replaces it, so path is
    // never without a file.
    if (!options.backup.IsEmpty() && OsStat(path.View(), old) && old.isFile) {
        if (stops(8) || !MakeBackup(path, options.backup)) return false;
        backup.Take(options.backup);
    }
    if (stops(9)) return false;
    // Another program may have saved while this one wrote.
    if (ChangedSince(path, options.unchangedSince)) {
        errno = ESTALE;
        return false;
    }
    // The new file as it will stand at path: a rename keeps what it is.
    OsFileInfo made;
    const bool stamped =
        OsStatDescriptor(temporary.Hold(), made) || OsStat(temporary.Name().View(), made);
    const OsReplaceResult moved = OsRenameReplace(temporary.Name().View(), path.View());
    if (moved == OsReplaceResult::failed) return false;
    // The new file took path's name: nothing of it is undone any more.
    const int reason = moved == OsReplaceResult::done ? 0 : errno != 0 ? errno : EIO;
    temporary.Release();
    backup.Release();
    if (options.written) *options.written = stamped ? StampFrom(made) : FileStamp{};
    folderSyncError = reason;
    if (tMovedHook) tMovedHook();
    errno = reason;
    return true;
}

void IgnoreFileSizeSignal() {
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace quilbase
