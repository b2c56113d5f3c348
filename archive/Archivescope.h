// Archivescope: the two scopes every caller of the archive engine takes for
// the length of one block, so that nothing it opened outlives the block on
// any way out, an exception included.
//
//   clsQueryHandle    a query result of a clsArchivio, closed when the block
//                     ends (unless Release hands it on);
//   clsVariableScope  a variable scope of its own in a parser (a session), so
//                     that the variables a block publishes never overwrite
//                     the caller's.
//
// Invariants:
//   1. A guard closes exactly what it opened or was given, once: a negative
//      handle and a null parser stand for nothing and are never closed.
//   2. A guard whose opening raised holds nothing (its destructor does not
//      run), so a refused scope is never popped.
//   3. Guards are neither copied nor moved: each belongs to one block.
// A handle kept open across calls on purpose (a data set's current query, a
// script's named queries) is an object's member, not one of these.
#pragma once

#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "expr/Clsparser.h"

#include <utility>

namespace zorvan {

class clsQueryHandle {
public:
    // Runs the statement as SqlQuery does (same mode and name).
    clsQueryHandle(clsArchivio& archive, const quilbase::clsString& statement, int mode,
                   const quilbase::clsString& name = quilbase::clsString())
        : archive_(archive), handle_(archive.SqlQuery(statement, mode, name)) {}
    // Takes charge of a handle opened elsewhere; a negative one is none.
    clsQueryHandle(clsArchivio& archive, int handle) : archive_(archive), handle_(handle) {}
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
    clsArchivio& archive_;
    int handle_;
};

class clsVariableScope {
public:
    // Nothing without a parser.
    explicit clsVariableScope(clsParser* parser) : parser_(parser) {
        if (parser_) parser_->PushVariables();
    }
    ~clsVariableScope() {
        if (parser_) parser_->PopVariables();
    }
    clsVariableScope(const clsVariableScope&) = delete;
    clsVariableScope& operator=(const clsVariableScope&) = delete;

private:
    clsParser* parser_;
};

} // namespace zorvan
