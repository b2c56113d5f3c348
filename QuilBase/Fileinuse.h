// Fileinuse: the mark a program leaves beside a file it has open to write,
// so that a second program opening the same file knows that it is taken and
// by whom, and keeps off it.
//
// The mark is the file "<path>.~inuso" beside the file it marks, where
// path is the place the file is reached by no link (Filereplace.h
// FileBehind): every spelling of the file, a symbolic link to it among
// them, shares one mark, beside the file itself. Its holder
// keeps it open with a write lock on its first byte (an OFD lock, win/Winfile
// invariant 5) and writes into it who it is:
//
//   line                 holds
//   programma=<name>     the holder's program file name
//   utente=<name>        the user it runs as
//   computer=<name>      the computer's name
//   processo=<n>         its process id, in decimal
//   dal=<n>              when it took the mark, seconds since the epoch
//
// Invariants:
//   1. A file is held while an open file holds the lock of its mark. The lock
//      goes with the holder's process: a program that ends in any way, a
//      crash or a kill included, holds nothing afterwards, and the mark's
//      file it may leave is taken over by the next holder.
//   2. Two marks of one file exclude each other also within one process
//      (the lock belongs to the open file, not to the process).
//   3. Take never waits: it takes the mark, or answers that another holds it
//      (with who, as written), or that no mark can be made there (a folder
//      that cannot be written, a mark's name that is read-only or a folder,
//      a file system without locks), saying why (NoMarkError). A mark that
//      cannot be made keeps nobody off: a caller that needs to keep others
//      off a file it writes may not write it then.
//   4. A holder that lets go removes the mark's file while it still holds
//      the lock; a taker checks, once it holds the lock, that the name still
//      names the file it locked, and tries again when it does not. So a name
//      never stands for a mark that was let go while another holds it.
//   5. A folder is not written when the replacement of a file would refuse
//      it (Filereplace.h BlockOf: read-only by its bits, also for root).
#pragma once

#include "QuilBase/Clsstring.h"

#include <ctime>

namespace quilbase {

// Who holds a mark, as its file says.
struct InUseHolder {
    clsString program;
    clsString user;
    clsString computer;
    int process = 0;
    std::time_t since = 0;
};

class clsInUseMark {
public:
    enum class Taken { yes, heldByOther, noMark };

    clsInUseMark() = default;
    clsInUseMark(const clsInUseMark&) = delete;
    clsInUseMark& operator=(const clsInUseMark&) = delete;
    // Lets go of the mark it holds.
    ~clsInUseMark();

    // Takes the mark of path (letting go of the one held before, unless it
    // is path's); holder receives who holds it when another does.
    Taken Take(const clsString& path, InUseHolder* holder = nullptr);
    // Why the last Take answered noMark, as the system answered (errno):
    // EACCES a mark's name or folder that cannot be written, EISDIR a
    // folder in the mark's place, ENOLCK (or another) a file system that
    // keeps no locks; 0 after a Take that answered otherwise.
    int NoMarkError() const { return noMarkError_; }
    // Removes the mark's file and lets go of its lock; nothing when none.
    void Release();
    // The file whose mark is held, as Take was given it; empty when none.
    const clsString& Path() const { return path_; }
    // The name of the mark held (MarkOf as it was when taken; a link of
    // Path may lead elsewhere since); empty when none.
    const clsString& MarkName() const { return mark_; }

    // Whether another open file holds the mark of path (not this process's
    // own mark, when path is the file a mark of this object holds: the
    // caller compares Path()); holder receives who, when one does.
    static bool HeldByOther(const clsString& path, InUseHolder* holder = nullptr);
    // The name of path's mark.
    static clsString MarkOf(const clsString& path);

private:
    clsString path_;
    // The mark's name as Take made it: the one Release removes.
    clsString mark_;
    int fd_ = -1;
    int noMarkError_ = 0;
};

} // namespace quilbase
