// Queryhandle: clsQueryHandle, a query result of an archive taken for the
// length of one block and closed when the block ends (unless Release hands it
// on), so that nothing it opened outlives the block on any way out, an
// exception included. The table store holds it through its host's face
// (table/Tablehost.h); the archive's callers take it with the archive's other
// scope in archive/Archivescope.h.
//
// Invariants:
//   1. A guard closes exactly what it opened or was given, once: a negative
//      handle stands for nothing and is never closed.
//   2. A guard whose opening raised holds nothing (its destructor does not
//      run).
//   3. Guards are neither copied nor moved: each belongs to one block.
// A handle kept open across calls on purpose (a data set's current query, a
// script's named queries) is an object's member, not one of these.
#pragma once

#include "QuilBase/Clsstring.h"
#include "table/Tablehost.h"

#include <utility>

namespace zorvan {

class clsQueryHandle {
public:
    // Runs the statement as SqlQuery does (same mode and name).
    clsQueryHandle(clsTableHost& archive, const quilbase::clsString& statement, int mode,
                   const quilbase::clsString& name = quilbase::clsString())
        : archive_(archive), handle_(archive.SqlQuery(statement, mode, name)) {}
    // Takes charge of a handle opened elsewhere; a negative one is none.
    clsQueryHandle(clsTableHost& archive, int handle) : archive_(archive), handle_(handle) {}
    ~clsQueryHandle() { Close(); }
    clsQueryHandle(const clsQueryHandle&) = delete;
    clsQueryHandle& operator=(const clsQueryHandle&) = delete;

    int Get() const { return handle_; }
    bool Valid() const { return handle_ >= 0; }
    // Closes the result now; the guard holds nothing afterwards.
    void Close() {
        if (handle_ >= 0) archive_.SqlClose(std::exchange(handle_, -1));
    }
    // The handle, which the caller closes from now on.
    int Release() { return std::exchange(handle_, -1); }

private:
    clsTableHost& archive_;
    int handle_;
};

} // namespace zorvan
