// Queryfloor: the SQL floor joins the floors below when the program starts.
// It installs the row set's statements (query/Sqlstatements.h, through the
// face table/Rowsetstatements.h) and adds
// the database functions to the formula language's dispatch table
// (expr/Builtins.h), so that every archive runs statements and every formula
// finds its lookups.
//
// Nothing below names this unit, and a linker takes from a static library
// only the units a program names: the query library therefore asks every
// program that links it to take the symbol defined here (query/CMakeLists.txt,
// -Wl,--undefined), and this unit with it. No program can hold the SQL floor
// without its start.
#include "expr/Builtins.h"
#include "query/Databasefunctions.h"
#include "query/Sqlstatements.h"
#include "table/Rowsetstatements.h"

#include <initializer_list>

namespace zorvan {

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
