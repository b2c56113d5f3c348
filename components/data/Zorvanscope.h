// Zorvanscope: the two scopes of archive/Archivescope.h over the archive
// component, for every caller that reaches an archive through
// TZorvanArchive (the calculation, the data components, the prints).
//
//   TZorvanQueryHandle    a query result of the component, closed when the
//                         block ends (unless Release hands it on);
//   TZorvanVariableScope  a variable scope of its own in the component's
//                         current session.
//
// Invariants:
//   1. A guard closes exactly what it opened or was given, once: a negative
//      handle is none, and a scope the component did not push (it answered
//      0: not connected, no session) is not popped.
//   2. A destructor never raises: a remote archive may fail to close on the
//      wire, and the block may already be leaving by an exception. Close
//      called by hand does raise what the component raises.
//   3. Guards are neither copied nor moved.
// Handles kept open across calls on purpose (a data set's current query)
// are members of their objects, not one of these.
#pragma once

#include "QuilBase/Clsstring.h"
#include "QuilBase/Scopes.h"
#include "components/data/Zorvanarchive.h"

#include <utility>

class TZorvanQueryHandle {
public:
    // Runs the statement as TZorvanArchive::SqlQuery does.
    TZorvanQueryHandle(TZorvanArchive& archive, const quilbase::clsString& sql,
                       const quilbase::clsString& name = quilbase::clsString())
        : archive_(archive), handle_(archive.SqlQuery(sql, name)) {}
    // Takes charge of a handle opened elsewhere; a negative one is none.
    TZorvanQueryHandle(TZorvanArchive& archive, int handle) : archive_(archive), handle_(handle) {}
    ~TZorvanQueryHandle() {
        quilbase::Quietly([&] { Close(); });
    }
    TZorvanQueryHandle(const TZorvanQueryHandle&) = delete;
    TZorvanQueryHandle& operator=(const TZorvanQueryHandle&) = delete;

    int Get() const { return handle_; }
    bool Valid() const { return handle_ >= 0; }
    // Closes the result now; the guard holds nothing afterwards.
    void Close() {
        if (handle_ >= 0) archive_.SqlClose(std::exchange(handle_, -1));
    }
    // The handle, which the caller closes from now on.
    int Release() { return std::exchange(handle_, -1); }

private:
    TZorvanArchive& archive_;
    int handle_;
};

class TZorvanVariableScope {
public:
    // Nothing without an archive.
    explicit TZorvanVariableScope(TZorvanArchive* archive)
        : archive_(archive && archive->PushVariables() != 0 ? archive : nullptr) {}
    ~TZorvanVariableScope() {
        if (!archive_) return;
        quilbase::Quietly([&] { archive_->PopVariables(); });
    }
    TZorvanVariableScope(const TZorvanVariableScope&) = delete;
    TZorvanVariableScope& operator=(const TZorvanVariableScope&) = delete;

private:
    TZorvanArchive* archive_;
};
