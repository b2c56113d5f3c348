// Filereplace: the one way the system replaces a file it writes whole, so a
// failure at any point never costs the file that was there before.
//
// ReplaceFileSafely(path, write, options) runs these steps, each only when
// every step before it succeeded:
//
//   #   step                                          on failure
//   1   nothing blocks the replacement (BlockOf):     false; nothing changes
//       a read-only old file or folder (its owner
//       may not write it, or the system refuses), a
//       folder at path, a folder that is a file or
//       is not there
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
//   9   move the temporary over path (rename(2)) and  backup and temporary
//       fsync the folder; a large old file the move   removed; a failed
//       frees goes after it, off the caller's thread  folder sync after the
//       (OsRenameReplace)                             move: see invariant 10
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
#pragma once

#include "QuilBase/Clsfile.h"
#include "QuilBase/Clsstring.h"

#include <functional>

namespace quilbase {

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
};
ReplaceBlock BlockOf(const clsString& path);
// The folder BlockOf speaks of: path's folder, or for folderIsFile the
// first part of path that is a file; "." for a bare name.
clsString BlockingFolder(const clsString& path);
// The errno a replacement refused at step 1 answers (invariant 8); 0 for none.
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
