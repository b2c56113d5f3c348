// Archivevariables: the variables and macros an archive gives its sessions.
//
// Every session's scope 0 holds the built-in texts, then one text variable
// per row of ZSYSVARS (read in name order, so a later row of a repeated name
// wins). The macros of ZSYSSUBSTS go into the current session's substitution
// list in their Order. Both are copies: a changed row reaches a session only
// when it loads them again.
#include "QuilBase/Clsstring.h"
#include "archive/Archivescope.h"
#include "archive/Clsarchivio.h"
#include "archive/Clsuser.h"
#include "expr/Clsparser.h"

namespace zorvan {

using quilbase::clsString;

namespace {

// Calls visit(result handle) for every row of the statement's result, then
// closes it. Nothing is visited when the statement fails (no such table).
template <class Visit> void ForEachRow(clsArchivio& archive, const char* statement, Visit visit) {
    const clsQueryHandle query(archive, statement, QueryRows::All);
    const int handle = query.Get();
    if (handle < 0) return;
    for (archive.SqlFirst(handle); !archive.SqlEof(handle); archive.SqlNext(handle))
        visit(handle);
}

} // namespace

int clsArchivio::InitUserVariables() {
    if (!current_) return 0;
    InitUserVariables(*current_);
    return 1;
}

void clsArchivio::InitUserVariables(clsParser& parser) {
    for (const BuiltInVariable& variable : kBuiltInVariables)
        parser.SetGlobalVariable(variable.name, variable.value);
    // The query runs in the current session, which may be another parser:
    // its pushed scope is popped again before the rows are read here.
    ForEachRow(*this, "select * from ZSYSVARS order by Name", [&](int handle) {
        const clsString name = SqlGetTextFieldByName(handle, "Name");
        // A row without a name defines nothing.
        if (!name.IsEmpty()) parser.SetGlobalVariable(name, SqlGetTextFieldByName(handle, "Value"));
    });
}

int clsArchivio::LoadMacros() {
    if (!current_) return 0;
    clsUser* session = current_;
    ForEachRow(*this, "select * from ZSYSSUBSTS order by Order", [&](int handle) {
        session->AddSubstitution(SqlGetTextFieldByName(handle, "Macro"),
                                 SqlGetTextFieldByName(handle, "Value"));
    });
    return 1;
}

} // namespace zorvan
