// Tablehost: clsTableHost, what the table store asks of the archive that
// holds its tables. The table store stands on the formula language and below
// the archive: it knows the archive only through this face, which the archive
// implements (archive/Clsarchivio.h) with the members of the same names.
//
// Invariants:
//   1. A host outlives every row set made with it.
//   2. A handle is a slot of the host's row-set list: one that names nothing
//      answers the fixed value of each member and changes nothing.
#pragma once

#include "QuilBase/Clsstring.h"
#include "table/Rowarguments.h"

namespace zorvan {

class clsParser;
class clsRowSet;

class clsTableHost {
public:
    // --- Object ids ---------------------------------------------------------
    // Raises the counter and answers it.
    virtual int NewObjectId() = 0;
    // Raises the counter to id when id is larger; true when it did.
    virtual bool UpdateObjectId(int id) = 0;

    // --- Formulas -----------------------------------------------------------
    // The parser of the current session, in which rows evaluate their
    // formulas; null when no session is current.
    virtual clsParser* GetCurrentUser() const = 0;
    // The result text of the formula in the current session; empty when it
    // fails or without a current session.
    virtual quilbase::clsString Compute(const quilbase::clsString& text,
                                        bool applySubstitutions = false,
                                        bool ownLevel = false) const = 0;

    // --- Tables -------------------------------------------------------------
    // The row set of that name for the current session: its own first, then
    // the owner's; null without a current session.
    virtual clsRowSet* FindRowSet(const quilbase::clsString& name) const = 0;

    // --- Folders ------------------------------------------------------------
    // Whether folder b is folder a or lies below it.
    virtual bool IsInFolder(int a, int b) = 0;

    // --- Queries ------------------------------------------------------------
    // Runs the statement in a new result; its handle, or -1.
    virtual int SqlQuery(const quilbase::clsString& statement, QueryRows rows,
                         const quilbase::clsString& name = quilbase::clsString()) = 0;
    // 1 closed, 0 for an empty slot or one that holds a table.
    virtual int SqlClose(int handle) = 0;
    virtual bool SqlEof(int handle) = 0;
    virtual int SqlNext(int handle) = 0;
    virtual quilbase::clsString SqlGetTextFieldByName(int handle, const quilbase::clsString& name,
                                                      int index = kPlainField) = 0;
    virtual int SqlGetIntFieldByName(int handle, const quilbase::clsString& name,
                                     int index = kPlainField) = 0;

protected:
    // Hosts are not destroyed through this face.
    ~clsTableHost() = default;
};

} // namespace zorvan
