// Filereplace: the one way the system replaces a file it writes whole, so a
// failure at any point never costs the file that was there before.
//
// ReplaceFileSafely(path, write, options) runs these steps, each only when
// every step before it succeeded:
//
// A path whose last part is a symbolic link is written through it: every
// step below works on the file the link leads to (FileBehind), in that
// file's own folder, and the link stays as it is.
//
//   #   step                                          on failure
//   1   nothing blocks the replacement (BlockOf):     false; nothing changes
//       a read-only old file or folder (its owner
//       may not write it, or the system refuses), a
//       folder at path, a folder that is a file or
//       is not there, a link that leads to nothing;
//       and the old file is the one the caller
//       last saw (options.unchangedSince)
//   2   remove the temporaries a killed save of path  (ignored)
//       left: "<path>.~new" and 8 upper-case hex
//       digits, files only, and only those no live
//       save holds (step 3's lock)
//   3   open "<path>.~new<8 hex digits>" exclusively  a taken name is drawn
//       (O_EXCL) in the folder of path and lock it    again, up to 8 times
//       for writing (an OFD lock, held until the
//       temporary is moved or removed)
//   4   write(file): the caller's bytes; in block     temporary removed
//       mode each block goes on to the disk as it
//       leaves, and the file is synced on a thread
//       of its own meanwhile (clsFile::
//       WriteBlocksThrough)
//   5   flush, sync (its bytes and size: fdatasync;   temporary removed
//       a failed sync of step 4 fails it too) and
//       close the temporary
//   6   give it the permission bits of the old file   (ignored: no old file)
//   7   options.check(temporary), when given          temporary removed
//   8   options.backup not empty and the old file     temporary removed
//       there: give the old file the backup name as
//       a second link (link(2) never replaces); where
//       the file system has no links, copy it there
//       (O_EXCL, synced) instead
//   9   the old file is still the one the caller      backup and temporary
//       last saw; move the temporary over path        removed; a failed
//       (rename(2)) and fsync the folder; a large     folder sync after the
//       old file the move frees goes after it, off    move: see invariant 10
//       the caller's thread (OsRenameReplace)
//
// Invariants:
//   1. On a false answer (or an exception from write or check, which passes
//      through) the file at path is the one that was there, byte for byte,
//      and neither a temporary file nor a backup is left.
//   2. On a true answer path holds exactly the bytes write produced. At every
//      instant path holds the old file or the new one, never a mix and never
//      nothing: the old file keeps its name until the rename replaces it, so
//      a process killed at any step leaves one of the two there.
//   3. The backup is made only under a free name (a link and an exclusive
//      copy never replace), so an existing file of the backup name is never
//      lost; a backup that cannot be made fails the whole replacement. Only
//      the folder of path is synced, so a backup belongs in the same folder.
//   4. Step 2 removes only files named as this routine names the temporaries
//      of this path, never other files, and never a temporary that a save
//      running at that moment (in this process or another) is writing: its
//      writer holds its lock from step 3 until it is moved or removed, and
//      a process that ends lets go of it, so what a killed save left goes at
//      the next save. A temporary removed between its opening and its lock
//      is seen by its writer (it has no name any more), which draws another.
//      Two saves of one path at the same time both complete; the later
//      rename wins (a program keeps others off its archive: Fileinuse.h).
//   5. Read-only is decided from the permission bits, not by trying to
//      write, so a process with root's rights keeps the file too; a folder
//      is read-only when its owner's write bit is off (the same, for root)
//      or the system refuses to make a file in it.
//   6. The temporary name is drawn from a generator of the calling thread,
//      so threads may replace files at the same time (different paths).
//   7. The file object is closed when the routine returns.
//   8. On a false answer errno holds what the system answered to the call
//      that failed, or for step 1 the answer of its block (EACCES for a
//      read-only old file or folder, EISDIR for a folder at path, ENOTDIR
//      for a folder of path that is a file, ENOENT for one not there); it
//      is 0 when the caller's write or check said no without a failed call.
//   9. A step hook (tests) that answers false stops the replacement before
//      that step as a kill would: the call answers false and undoes nothing.
//      It is per thread and off unless a test sets it.
//  10. A true answer leaves errno at 0 when every step was done. When the
//      move was made but its folder could not be opened or synced, the new
//      file is in place and the answer is true (invariant 2), with errno
//      holding what the system answered to that call: the move may not
//      survive a crash until the folder is synced. The forms that take
//      folderSyncError put the same answer there (0 when the folder was
//      synced, and on every false answer), where no later call changes it.
//  11. With options.unchangedSince, a file at path that is not the one that
//      stamp describes (another program saved over it, a copy was put in
//      its place, it was written again) is never replaced: the answer is
//      false with errno ESTALE, checked before anything is written and
//      again just before the move. No file at path is no change to lose.
//  12. A link that leads to nothing (its target or the target's folder not
//      there, links in a circle) is neither written through nor replaced:
//      step 1 refuses it (linkToNothing, errno ENOLINK).
#pragma once

#include "QuilBase/Clsfile.h"
#include "QuilBase/Clsstring.h"

#include <cstdint>
#include <ctime>
#include <functional>

namespace quilbase {

// A file as it stood when it was read or written: its identity and its
// time and size, so that another file in its place, or the same one
// written again, no longer matches. Empty: no file was there.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;

    bool IsEmpty() const { return device == 0 && inode == 0; }
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};
// The stamp of the file at path (its links followed); empty, and false,
// when no file is there.
bool StampOf(const clsString& path, FileStamp& stamp);
// The stamp of the file open in file; empty, and false, when none is.
bool StampOf(clsFile& file, FileStamp& stamp);
// When the file at path was last written, to the second; 0 when none is there.
std::time_t ModifiedAt(const clsString& path);

// The name of the place a write of path reaches, reached by no link: the
// symbolic links its last part names followed (invariant 12), and its
// folder as the system resolves it where that folder is there. Two
// spellings of one place, a link and its target among them, give one name.
clsString FileBehind(const clsString& path);
// Where the symbolic links of path's last part lead, as they are written;
// empty when path is no link.
clsString LinkTarget(const clsString& path);
// Whether the symbolic links of path's last part lead round in a circle
// (or too far to end anywhere).
bool LinksGoRound(const clsString& path);

// Writes the new content through the open temporary; false stops the
// replacement.
using FileWriter = std::function<bool(clsFile& file)>;

struct ReplaceOptions {
    // Where the old file goes before the new one takes its place; empty: no
    // backup.
    clsString backup;
    // Looks at the complete, closed temporary file before anything moves;
    // false stops the replacement.
    std::function<bool(const clsString& temporary)> check;
    // The old file as the caller last read or wrote it (invariant 11);
    // empty: not checked.
    FileStamp unchangedSince;
    // Receives the stamp of the new file on a true answer; may be null.
    FileStamp* written = nullptr;
};

// What keeps a file from being written at path (step 1), as the system
// stands now; none when nothing does (a missing file in a writable folder
// included).
enum class ReplaceBlock {
    none,
    fileReadOnly,   // the file at path is read-only
    folderReadOnly, // its folder is read-only
    folderAtPath,   // a folder stands at path
    folderIsFile,   // a part of path before the last is a file
    folderMissing,  // its folder is not there
    linkToNothing,  // a symbolic link to nothing (invariant 12)
};
ReplaceBlock BlockOf(const clsString& path);
// The folder BlockOf speaks of: the folder of the file path leads to, or
// for folderIsFile the first part of its path that is a file; "." for a
// bare name.
clsString BlockingFolder(const clsString& path);
// The errno a replacement refused at step 1 answers (invariant 8; ENOLINK
// for a link to nothing); 0 for none.
int BlockError(ReplaceBlock block);

bool ReplaceFileSafely(const clsString& path, const FileWriter& write,
                       const ReplaceOptions& options = {});
// The same through the caller's file object (for writers that keep one).
bool ReplaceFileSafely(const clsString& path, clsFile& file, const FileWriter& write,
                       const ReplaceOptions& options = {});
// The same, telling in folderSyncError why the new file's folder was not
// synced (invariant 10).
bool ReplaceFileSafely(const clsString& path, const FileWriter& write,
                       const ReplaceOptions& options, int& folderSyncError);
bool ReplaceFileSafely(const clsString& path, clsFile& file, const FileWriter& write,
                       const ReplaceOptions& options, int& folderSyncError);

// A write that would take a file past the process's file-size limit
// (RLIMIT_FSIZE) then fails with EFBIG, as a write to a full disk fails with
// ENOSPC, instead of ending the process with SIGXFSZ: the replacement answers
// false and the old file stays. The program and the remote archive's server
// call it as they start.
void IgnoreFileSizeSignal();

// Tests: called with the step's number before each of the steps 2 to 9 (at
// step 2 once per file removed); false stops the replacement there. An empty
// hook turns it off.
using ReplaceStepHook = std::function<bool(int step)>;
void SetReplaceStepHook(ReplaceStepHook hook);
// Tests: called once step 9 is over (the new file took path's name, its
// folder synced or not), before the answer; per thread like the step hook.
// An empty hook turns it off.
using ReplaceMovedHook = std::function<void()>;
void SetReplaceMovedHook(ReplaceMovedHook hook);

} // namespace quilbase
