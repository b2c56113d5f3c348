// Zorvanscope: the two scopes of archive/Archivescope.h over the archive
// component, for every caller that reaches an archive through
// TZorvanArchive (the calculation, the data components, the prints).
//
//   TZorvanQueryHandle    a query result of the component, closed when the
//                         block ends (unless Release hands it on): the
//                         guard of table/Queryhandle.h over the component,
//                         whose invariants it keeps;
//   TZorvanVariableScope  a variable scope of its own in the component's
//                         current session.
//
// Invariants of the variable scope:
//   1. A scope the component did not push (it answered 0: not connected, no
//      session) is not popped; one it pushed is popped once.
//   2. The destructor never raises: a remote archive may fail on the wire,
//      and the block may already be leaving by an exception.
//   3. Scopes are neither copied nor moved.
// Handles kept open across calls on purpose (a data set's current query)
// are members of their objects, not one of these.
#pragma once

#include "QuilBase/Clsstring.h"
#include "QuilBase/Scopes.h"
#include "components/data/Zorvanarchive.h"
#include "table/Queryhandle.h"

class TZorvanQueryHandle : public zorvan::clsQueryHandleOf<TZorvanArchive> {
public:
    using clsQueryHandleOf::clsQueryHandleOf;
    // Runs the statement as TZorvanArchive::SqlQuery does.
    TZorvanQueryHandle(TZorvanArchive& archive, const quilbase::clsString& sql,
                       const quilbase::clsString& name = quilbase::clsString())
        : clsQueryHandleOf(archive, archive.SqlQuery(sql, name)) {}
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
