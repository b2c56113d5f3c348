// Clsuser: clsUser, one session of an archive.
//
// Every session is a formula parser with its own variables, evaluation levels
// and options, and keeps the names under which it reaches row sets: session 0
// (the owner) names the archive's tables and the named query results of the
// program's sessions, any other session its private copies of tables and, a
// remote session, its own named results. The archive creates, owns and
// destroys sessions; a session never owns a row set.
//
// Invariants:
//   1. The user index is the session's slot among the archive's sessions and
//      never changes.
//   2. A name is registered once (letter case ignored); registering a taken
//      name keeps the first row set.
//   3. The named row sets are sorted by name before a lookup, so listings
//      that follow a lookup walk them in name order.
#pragma once

#include "QuilBase/Clscollection.h"
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "expr/Clsparser.h"

#include <memory>

namespace zorvan {

class clsArchivio;
class clsRowSet;

// Names to row sets; the row sets belong to the archive's row-set list.
using NamedRowSets = quilbase::clsCollection<clsRowSet, quilbase::clsString>;

class clsUser : public clsParser {
public:
    clsUser(clsArchivio* archive, int userIndex);
    ~clsUser() override;

    int GetUserIndex() const { return userIndex_; }

    // Registers the row set under the name unless the name is taken; the
    // index of the name's entry, -1 when it cannot be stored.
    int RegisterRowSet(const quilbase::clsString& name, clsRowSet* rowSet);
    // RegisterRowSet for a name the caller knows this session has not
    // registered: it is appended without a look-up.
    int RegisterNewRowSet(const quilbase::clsString& name, clsRowSet* rowSet);
    // The row set of that name in this session; null when none.
    clsRowSet* FindRowSet(const quilbase::clsString& name);
    NamedRowSets* GetNamedRowSets() const { return namedRowSets_.get(); }

    // The query handles this session opened and has not closed.
    quilbase::clsCInts& GetOpenHandles() { return openHandles_; }
    // Drops the first entry equal to the handle; false when there is none.
    bool ForgetHandle(int handle);
    // The slot holds what this session made: a query result it opened (the
    // handle is among its open handles) or a row set it names (its private
    // tables; a remote session's named results).
    bool Holds(int handle, const clsRowSet* rowSet) const;
    // The session's options (name -> value).
    quilbase::clsStrings& GetOptions() { return options_; }
    // A session opened by a remote login: its formulas read no files, and it
    // reaches only the row sets it made (clsArchivio, invariant 10).
    bool IsRemote() const { return remote_; }
    void SetRemote(bool remote) { remote_ = remote; }

private:
    int userIndex_;
    bool remote_ = false;
    quilbase::clsCInts openHandles_;
    quilbase::clsStrings options_;
    // Held by pointer so that units which only pass the collection around
    // need not instantiate it.
    std::unique_ptr<NamedRowSets> namedRowSets_;
};

} // namespace zorvan
