// Queryfloor: the SQL floor joins the floors below when the program starts.
// It installs the row set's statements (table/Rowsetstatements.h) and adds
// the database functions to the formula language's dispatch table
// (expr/Builtins.h), so that every archive runs statements and every formula
// finds its lookups.
//
// Nothing below names this unit, and a linker takes from a static library
// only the units a program names: the query library therefore asks every
// program that links it to take the symbol defined here (query/CMakeLists.txt,
// -Wl,--undefined), and this unit with it. No program can hold the SQL floor
// without its start.
#include "QuilBase/Clsstring.h"
#include "expr/Builtins.h"
#include "query/Databasefunctions.h"
#include "table/Clsrowset.h"
#include "table/Rowsetstatements.h"

#include <initializer_list>

using quilbase::clsString;

namespace zorvan {

// The statements as the SQL floor runs them: the bodies of query/Sql*.cpp.
class clsSqlStatements final : public clsRowSetStatements {
public:
    int Execute(clsRowSet& rowSet, const clsString& statement, int reserved,
                bool firstOnly) override {
        return rowSet.SqlExecute(statement, reserved, firstOnly);
    }
    int Reload(clsRowSet& rowSet) override { return rowSet.SqlReload(); }
    int ReloadFromMasterSources(clsRowSet& rowSet, const clsString& statement,
                                const clsString& where) override {
        return rowSet.SqlReloadFromMasterSources(statement, where);
    }
    int Join(clsRowSet& rowSet, int kind, const clsString& selectList,
             const clsString& leftFields, const clsString& rightFields,
             const clsString& table) override {
        return rowSet.SqlJoin(kind, selectList, leftFields, rightFields, table);
    }
};

namespace {

int StartQueryFloor() {
    static clsSqlStatements statements;
    clsRowSetStatements::Install(statements);
    for (const BuiltinFamily* family :
         {&kLookupFunctions, &kSearchFunctions, &kExecuteFunctions, &kSheetFunctions})
        RegisterBuiltinFamily(*family);
    return 1;
}

} // namespace

} // namespace zorvan

// The symbol every program that links the query library takes (see above);
// set once the floor has started.
extern "C" {
extern const int nimbra_query_floor;
const int nimbra_query_floor = zorvan::StartQueryFloor();
}
