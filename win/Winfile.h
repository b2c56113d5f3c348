// Winfile: the file-system services of the C runtime that the base library
// needs and the C++ standard library does not give in the shape it needs:
// the status of a path, a rename that never replaces, a delete that never
// takes a folder, a second name for a file, the names in a folder.
//
// Each takes the system's own path text and passes it through OsPath().
//   1. OsStat reports a folder or a regular file with its size and its
//      modification time; anything else (missing, device, socket) reports
//      neither. A file is read-only when its owner may not write it (the
//      owner's write bit is off, as a file manager's "read-only" sets it):
//      decided from the bits alone, so root sees it too.
//   2. OsRenameNoReplace fails when the target exists, as a rename does on
//      Windows; the check and the move are one step (renameat2 with
//      RENAME_NOREPLACE, or a hard link and an unlink on file systems that
//      lack it), so no other process can slip a file in between.
//   3. OsDeleteFile deletes files only; a folder stays.
//   4. OsRenameReplace is the one rename that may replace its target: it is
//      meant for moving a fully written file into place (rename(2) is atomic,
//      so the target is either the old file or the new one), and it syncs the
//      target's folder so the move survives a crash. Writers reach it through
//      ReplaceFileSafely (QuilBase/Filereplace.h), never directly. A folder
//      that cannot be opened or synced after the move does not undo it: the
//      answer says the move was made without the sync, errno says why.
//      An old file the move frees (its one name, a regular file of 256 KiB
//      or more) is held open across the move and closed on a thread of its
//      own: freeing its blocks waits on the file system, and the caller
//      need not. Nothing else of it is left: it has no name, and a process
//      that ends frees it as the close would.
//   9. OsStat and OsStatDescriptor also give the file's identity (its
//      device and inode) and its modification time to the nanosecond the
//      file system keeps, so a file replaced by another (a new inode) or
//      written again in place (a new time or size) is told from the one
//      seen before.
//  10. OsFollowLinks follows the symbolic links that a path's last part
//      names, each relative target taken from the folder of its link, to
//      the name of what the path stands for in the end, whether or not
//      something is there; the folders on the way are left as written.
//   5. Byte-range locks (OsLockRange) behave as Windows LockFile: they belong
//      to one open file (OFD locks), so two opens of the same file exclude
//      each other also within one process, closing another descriptor of the
//      file never drops them, and a taken range fails at once, without
//      waiting. They are advisory: only lockers see them. A process that
//      ends, however it ends, lets go of every lock it held.
//   6. OsLinkFile gives a file a second name (link(2)); like
//      OsRenameNoReplace it never replaces the target. It tells a file
//      system that has no hard links for this file (EPERM, EXDEV, ENOTSUP,
//      EMLINK, ENOSYS) from any other failure, so the caller may copy instead.
//   7. OsListFolder lists the names in a folder that begin with a prefix,
//      without "." and "..", as system texts; a name the system's code page
//      cannot hold exactly is left out, so every listed name reaches the same
//      file again. The prefix is matched before any name is converted, so a
//      large folder costs little more than reading it.
//   8. OsSyncBehind begins a sync of a file only when asked and never
//      after Stop; Finish, which its owner calls before it closes the file,
//      returns when none runs. A sync of its own that failed makes Finish
//      fail, whatever the file's later syncs answer. From its first Ask to
//      Finish it holds one thread, which sleeps in the system while the disk
//      works and otherwise waits on a condition.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct OsFileInfo {
    bool isDirectory = false;
    bool isFile = false;
    std::int64_t size = 0;
    std::time_t modified = 0; // seconds since the epoch
    bool readOnly = false;    // the owner's write permission is off
    // Invariant 9.
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t modifiedNs = 0; // nanoseconds since the epoch
};

// False (and info cleared) when the path is neither a folder nor a file;
// errno then holds the system's answer (ENOENT: nothing there; ENOTDIR: a
// part of the path before the last is a file), or 0 for something else
// there (a device, a socket).
bool OsStat(std::string_view systemPath, OsFileInfo& info);
// The same of the open file fd.
bool OsStatDescriptor(int fd, OsFileInfo& info);
// The path of a folder that is there, as the system resolves it: absolute,
// with no link, "." or ".." on the way; false (errno) when it is not there.
bool OsRealFolder(std::string_view systemFolder, std::string& systemReal);
// What the last part of a path is to OsFollowLinks: no symbolic link (or
// one that cannot be read), a link, or links that lead round in a circle or
// too far to end anywhere.
enum class OsLinks { none, followed, endless };
// Invariant 10: target receives the name the links lead to in the end
// (path itself when it is no link; the last name reached when endless), as
// a system text.
OsLinks OsFollowLinks(std::string_view systemPath, std::string& systemTarget);
// Whether the system lets this process make and remove files in the folder
// (the permission bits as they apply to it, a file system mounted read-only).
bool OsMayWriteIn(std::string_view systemFolder);
// A descriptor of the file for reading, or for reading and writing, made
// when missing (never emptied); -1 when it cannot be opened (errno says why).
int OsOpenDescriptor(std::string_view systemPath, bool write);
// The open file fd holds bytes and nothing else; false when a step failed.
bool OsRewriteDescriptor(int fd, std::string_view bytes);
// Up to limit bytes of the open file fd from its start.
std::string OsReadDescriptor(int fd, std::size_t limit);
// A second descriptor of the open file fd: the same open file, so a lock
// taken through either stays while either is open; -1 when none can be had.
int OsDuplicate(int fd);
void OsCloseDescriptor(int fd);
// Whether the open file fd still has a name (another process may have
// removed it since it was opened).
bool OsFileHasName(int fd);
// Whether the name names the open file fd.
bool OsNameIsFile(std::string_view systemPath, int fd);
bool OsRenameNoReplace(std::string_view systemFrom, std::string_view systemTo);
bool OsDeleteFile(std::string_view systemPath);

enum class OsLinkResult { made, unsupported, failed };
// A second name `to` for the file `from`; never replaces an existing `to`.
OsLinkResult OsLinkFile(std::string_view systemFrom, std::string_view systemTo);
// The names in the folder that begin with prefix (no "." or ".."), in no
// order; false when the folder cannot be read.
bool OsListFolder(std::string_view systemFolder, std::string_view systemPrefix,
                  std::vector<std::string>& systemNames);
// How OsRenameReplace ended: nothing moved (errno from the rename); moved
// and the folder synced; moved, but the folder could not be opened or synced
// (errno from that call), so a crash may still bring the old name back.
enum class OsReplaceResult { failed, done, folderNotSynced };
// Moves from onto to, replacing it; then syncs the folder of to.
OsReplaceResult OsRenameReplace(std::string_view systemFrom, std::string_view systemTo);
// Waits up to bound until every file OsRenameReplace replaced has been let
// go (invariant 4); false when some is still held.
bool OsAwaitReplacedFilesFreed(std::chrono::milliseconds bound);
// Writes out the stream's buffer and asks the kernel to put the file's bytes
// on disk, with what reading them back needs (its size and where its blocks
// are), and waits for it. The file's times and permission bits may follow
// later: a file written whole and then moved into place needs only its bytes.
bool OsSyncStream(std::FILE* stream);
// Asks the kernel to begin writing length bytes of the stream's file from
// offset to disk now and returns without waiting: a later sync of the file
// then waits only for what is still on the way. A hint: it never fails, and
// what it cannot start the sync writes.
void OsStartWriteBack(std::FILE* stream, std::int64_t offset, std::int64_t length);
// Syncs a file that is being written on a thread of its own while the
// writer goes on (invariant 8); the writer's own sync at the end then waits
// only for what came after the last sync here. Where the disk's cache flush
// costs with the bytes it holds, that is most of the wait.
class OsSyncBehind {
public:
    OsSyncBehind();
    OsSyncBehind(const OsSyncBehind&) = delete;
    OsSyncBehind& operator=(const OsSyncBehind&) = delete;
    // Finish, its answer dropped: the writer that wants it calls Finish.
    ~OsSyncBehind();
    // The bytes written to fd so far are to go to the disk: the thread syncs
    // fd once the sync it runs, if any, is over (the asks made meanwhile
    // share that one). The first call starts the thread; where none can be
    // had, nothing happens (the writer's own sync does it all). fd stays
    // open until Finish; after Stop, asks wait for Finish and are dropped.
    void Ask(int fd);
    // No sync begins after this; the one running goes on. The writer stops
    // the thread before its own sync, which then runs beside the last one
    // here, not after it.
    void Stop();
    // Waits up to bound until every sync asked has been made (or dropped by
    // Stop); false when one is still waiting or running.
    bool AwaitSynced(std::chrono::milliseconds bound);
    // Stops, waits for the sync running, if any, and ends the thread; a sync
    // asked and not begun is dropped. False, with errno, when a sync made
    // here failed: the system may tell a failed sync once only, so a later
    // sync of the file can answer true where it lost bytes. True when none
    // was made.
    bool Finish();

private:
    struct Thread;
    std::unique_ptr<Thread> thread_;
    bool unavailable_ = false;
};

// Gives to the permission bits of from; false when either cannot be reached.
bool OsCopyMode(std::string_view systemFrom, std::string_view systemTo);

// Locks length bytes from offset of the open file fd for writing (exclusive)
// or reading (shared); false at once when another open file holds an
// overlapping lock that conflicts, or fd is not open in a fitting mode.
bool OsLockRange(int fd, std::int64_t offset, std::int64_t length, bool exclusive);
// Releases what this open file holds of the range.
bool OsUnlockRange(int fd, std::int64_t offset, std::int64_t length);
