#include "QuilBase/Fileinuse.h"

#include "QuilBase/Filereplace.h"
#include "win/Winenv.h"
#include "win/Winfile.h"
#include "win/Winkernel.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

namespace quilbase {

namespace {

constexpr std::string_view kMarkTag = ".~inuso";
// A mark's file holds a few short lines; more is not a mark's.
constexpr std::size_t kMarkBytes = 4096;
// Tries at a mark whose name moved on between its opening and its lock.
constexpr int kTakeAttempts = 8;

// The text of this process as a holder (the table in Fileinuse.h).
std::string HolderLines() {
    std::string text;
    text += "programma=" + ProgramName() + "\n";
    text += "utente=" + UserName() + "\n";
    text += "computer=" + ComputerName() + "\n";
    text += "processo=" + std::to_string(GetCurrentProcessId()) + "\n";
    text += "dal=" + std::to_string(static_cast<long long>(std::time(nullptr))) + "\n";
    return text;
}

std::int64_t Number(std::string_view text) {
    std::int64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Who the lines of a mark's file name; what a line lacks stays empty.
InUseHolder HolderOf(std::string_view text) {
    InUseHolder holder;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view key = line.substr(0, equals);
        const std::string_view value = line.substr(equals + 1);
        if (key == std::string_view("programma")) holder.program = clsString(std::string(value));
        if (key == std::string_view("utente")) holder.user = clsString(std::string(value));
        if (key == std::string_view("computer")) holder.computer = clsString(std::string(value));
        if (key == std::string_view("processo")) holder.process = static_cast<int>(Number(value));
        if (key == std::string_view("dal")) holder.since = static_cast<std::time_t>(Number(value));
    }
    return holder;
}

// A lock refused because another holds it, not for want of locks.
bool LockHeldElsewhere() {
    return errno == EAGAIN || errno == EACCES;
}

} // namespace

clsInUseMark::~clsInUseMark() {
    Release();
}

clsString clsInUseMark::MarkOf(const clsString& path) {
    return FileBehind(path) + clsString(kMarkTag);
}

clsInUseMark::Taken clsInUseMark::Take(const clsString& path, InUseHolder* holder) {
    noMarkError_ = 0;
    if (fd_ >= 0 && path_ == path) return Taken::yes;
    Release();
    const auto noMark = [this](int error) {
        noMarkError_ = error != 0 ? error : ENOLCK;
        return Taken::noMark;
    };
    if (path.IsEmpty()) return noMark(ENOENT);
    const clsString mark = MarkOf(path);
    for (int attempt = 0; attempt < kTakeAttempts; ++attempt) {
        if (HeldByOther(path, holder)) return Taken::heldByOther;
        // A folder a save would not write gets no mark either (invariant 5).
        if (const ReplaceBlock block = BlockOf(mark); block != ReplaceBlock::none)
            return noMark(BlockError(block));
        const int fd = OsOpenDescriptor(mark.View(), true);
        if (fd < 0) return noMark(errno);
        if (!OsLockRange(fd, 0, 1, true)) {
            const int error = errno;
            const bool taken = LockHeldElsewhere();
            OsCloseDescriptor(fd);
            if (!taken) return noMark(error);
            continue; // taken between the look and the lock: who, next round
        }
        // A holder that let go removed the name meanwhile (invariant 4).
        if (!OsNameIsFile(mark.View(), fd)) {
            OsCloseDescriptor(fd);
            continue;
        }
        OsRewriteDescriptor(fd, HolderLines());
        fd_ = fd;
        path_ = path;
        mark_ = mark;
        return Taken::yes;
    }
    return noMark(ENOLCK);
}

void clsInUseMark::Release() {
    if (fd_ < 0) return;
    // The name goes while the lock still keeps others from it.
    if (OsNameIsFile(mark_.View(), fd_)) OsDeleteFile(mark_.View());
    OsCloseDescriptor(fd_);
    fd_ = -1;
    path_.Clear();
    mark_.Clear();
}

bool clsInUseMark::HeldByOther(const clsString& path, InUseHolder* holder) {
    if (path.IsEmpty()) return false;
    const clsString mark = MarkOf(path);
    const int fd = OsOpenDescriptor(mark.View(), false);
    if (fd < 0) return false;
    bool held = false;
    if (OsLockRange(fd, 0, 1, false)) {
        OsUnlockRange(fd, 0, 1);
    } else {
        held = LockHeldElsewhere();
    }
    if (held && holder) *holder = HolderOf(OsReadDescriptor(fd, kMarkBytes));
    OsCloseDescriptor(fd);
    return held;
}

} // namespace quilbase
