#include "QuilBase/Filereplace.h"

#include "QuilBase/Clsrandom.h"
#include "platform/win/Winfile.h"

#include <cerrno>
#include <cstdint>
#include <random>

namespace quilbase {

namespace {

// Attempts at a free temporary name next to the file.
constexpr int kTempAttempts = 8;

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

// Removes the temporary file unless it was moved into place.
class TemporaryFile {
public:
    TemporaryFile() = default;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (!name_.IsEmpty()) RemoveFile(name_);
    }

    // Opens a new file of a free name beside path; false when none could be made.
    bool Open(clsFile& file, const clsString& path) {
        for (int i = 0; i < kTempAttempts; ++i) {
            clsString name = path;
            name += ".~new";
            clsString hex;
            hex.SetHex(DrawNameBits(), false, 8);
            name += hex;
            errno = 0;
            if (file.Open(name, "wbx")) {
                name_ = name;
                return true;
            }
            if (errno != EEXIST) break;
        }
        return false;
    }

    const clsString& Name() const { return name_; }
    void Release() { name_.Clear(); }

private:
    clsString name_;
};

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

} // namespace

bool ReplaceFileSafely(const clsString& path, const FileWriter& write,
                       const ReplaceOptions& options) {
    clsFile file;
    return ReplaceFileSafely(path, file, write, options);
}

bool ReplaceFileSafely(const clsString& path, clsFile& file, const FileWriter& write,
                       const ReplaceOptions& options) {
    // Declared first, so the stream is closed before the temporary goes.
    TemporaryFile temporary;
    ClosedOnExit closed(file);
    file.Close();
    if (path.IsEmpty() || !write || !temporary.Open(file, path)) return false;

    bool written = write(file);
    written = OsSyncStream(file.Handle()) && written;
    written = file.Close() && written;
    if (!written) return false;
    // The new file keeps the permissions of the one it replaces.
    OsCopyMode(path.View(), temporary.Name().View());
    if (options.check && !options.check(temporary.Name())) return false;

    bool backedUp = false;
    OsFileInfo old;
    if (!options.backup.IsEmpty() && OsStat(path.View(), old) && old.isFile) {
        if (!RenameFile(path, options.backup)) return false;
        backedUp = true;
    }
    if (!OsRenameReplace(temporary.Name().View(), path.View())) {
        if (backedUp) RenameFile(options.backup, path);
        return false;
    }
    temporary.Release();
    return true;
}

} // namespace quilbase
