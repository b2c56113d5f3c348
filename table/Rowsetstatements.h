// Rowsetstatements: clsRowSetStatements, the SQL statements of a row set as
// the table store and the archive run them. The statements stand on the
// archive (its sessions, linked databases and named results), one floor
// above: the SQL floor (query/) implements this face and installs its one
// implementation while the program starts, and clsRowSet's Execute, Reload,
// ReloadFromMasterSources, Join and IsSelect pass their calls to it.
//
// Invariants:
//   1. At most one implementation is installed; installing another replaces
//      it, and the one installed outlives every row set.
//   2. While none is installed every statement raises, naming the floor's
//      start that is missing, the row set as it was; the first also writes
//      that on standard error. A program that links the floor's library
//      takes its start by the library's link option (query/CMakeLists.txt).
#pragma once

#include "QuilBase/Clsstring.h"
#include "table/Rowarguments.h"

namespace zorvan {

class clsRowSet;

class clsRowSetStatements {
public:
    // The members of clsRowSet of the same names (table/Clsrowset.h).
    virtual int Execute(clsRowSet& rowSet, const quilbase::clsString& statement,
                        QueryRows rows) = 0;
    virtual int Reload(clsRowSet& rowSet) = 0;
    virtual int ReloadFromMasterSources(clsRowSet& rowSet, const quilbase::clsString& statement,
                                        const quilbase::clsString& where) = 0;
    virtual int Join(clsRowSet& rowSet, int kind, const quilbase::clsString& selectList,
                     const quilbase::clsString& leftFields,
                     const quilbase::clsString& rightFields,
                     const quilbase::clsString& table) = 0;
    // Whether Execute runs the statement as a select, one that only reads.
    virtual bool IsSelect(const quilbase::clsString& statement) const = 0;

    // Installs the statements every row set runs from now on.
    static void Install(clsRowSetStatements& statements);
    // The statements installed; null while none are.
    static clsRowSetStatements* Installed();

protected:
    ~clsRowSetStatements() = default;
};

} // namespace zorvan
