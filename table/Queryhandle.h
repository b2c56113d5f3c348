// Queryhandle: the guard of a query result of an archive, taken for the
// length of one block and closed when the block ends (unless Release hands it
// on), so that nothing it opened outlives the block on any way out, an
// exception included. clsQueryHandleOf is the guard over any archive face
// that closes a result by its handle (SqlClose); clsQueryHandle is the table
// store's, over its host's face (table/Tablehost.h), and the archive's
// callers take it with the archive's other scope in archive/Archivescope.h;
// the archive component's callers take TZorvanQueryHandle
// (components/data/Zorvanscope.h), the same guard over the component.
//
// Invariants:
//   1. A guard closes exactly what it opened or was given, once: a negative
//      handle stands for nothing and is never closed.
//   2. A guard whose opening raised holds nothing (its destructor does not
//      run).
//   3. A destructor never raises: a remote archive may fail to close on the
//      wire, and the block may already be leaving by an exception. Close
//      called by hand does raise what the archive raises.
//   4. Guards are neither copied nor moved: each belongs to one block.
// A handle kept open across calls on purpose (a data set's current query, a
// script's named queries) is an object's member, not one of these.
#pragma once

#include "QuilBase/Clsstring.h"
#include "QuilBase/Scopes.h"
#include "table/Tablehost.h"

#include <utility>

namespace zorvan {

template <class Archive> class clsQueryHandleOf {
public:
    // Takes charge of a handle opened elsewhere; a negative one is none.
    clsQueryHandleOf(Archive& archive, int handle) : archive_(archive), handle_(handle) {}
    ~clsQueryHandleOf() {
        quilbase::Quietly([&] { Close(); });
    }
    clsQueryHandleOf(const clsQueryHandleOf&) = delete;
    clsQueryHandleOf& operator=(const clsQueryHandleOf&) = delete;

    int Get() const { return handle_; }
    bool Valid() const { return handle_ >= 0; }
    // Closes the result now; the guard holds nothing afterwards.
    void Close() {
        if (handle_ >= 0) archive_.SqlClose(std::exchange(handle_, -1));
    }
    // The handle, which the caller closes from now on.
    int Release() { return std::exchange(handle_, -1); }

private:
    Archive& archive_;
    int handle_;
};

class clsQueryHandle : public clsQueryHandleOf<clsTableHost> {
public:
    using clsQueryHandleOf::clsQueryHandleOf;
    // Runs the statement as SqlQuery does (same rows and name).
    clsQueryHandle(clsTableHost& archive, const quilbase::clsString& statement, QueryRows rows,
                   const quilbase::clsString& name = quilbase::clsString())
        : clsQueryHandleOf(archive, archive.SqlQuery(statement, rows, name)) {}
};

} // namespace zorvan
