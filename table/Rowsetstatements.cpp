// Rowsetstatements: the row set's statements passed to the statements the
// SQL floor installed, and AddFilledRow, the one insert that needs no
// statement (the archive writes rows with it).
#include "table/Rowsetstatements.h"

#include "QuilBase/Baseutils.h"
#include "QuilBase/Clsstring.h"
#include "table/Clsrowset.h"

#include <cstdio>
#include <exception>
#include <functional>

using quilbase::clsString;

namespace zorvan {

namespace {

// Constant-initialised: installing while the program starts finds it set to
// null whatever the order in which the units start.
clsRowSetStatements* installed = nullptr;

constexpr const char* kNoFloor =
    "clsRowSet: no SQL statements installed: the program was linked without the start of the "
    "SQL floor (nimbra_query_floor)";

// The statements installed. None means a program that holds the SQL floor's
// library without its start, which only the link option of the floor's
// library takes: such a program can run no statement at all, so each raises,
// and the first also says so on standard error, since a caller that turns a
// raise into an answer would keep it silent.
clsRowSetStatements& Statements() {
    if (installed) return *installed;
    static const bool said = std::fprintf(stderr, "%s\n", kNoFloor) >= 0;
    static_cast<void>(said);
    quilbase::ThrowError(kNoFloor);
}

} // namespace

void clsRowSetStatements::Install(clsRowSetStatements& statements) {
    installed = &statements;
}

clsRowSetStatements* clsRowSetStatements::Installed() {
    return installed;
}

int clsRowSet::Execute(const clsString& statement, QueryRows rows) {
    return Statements().Execute(*this, statement, rows);
}

bool clsRowSet::IsSelect(const clsString& statement) {
    return Statements().IsSelect(statement);
}

int clsRowSet::Reload() {
    return Statements().Reload(*this);
}

int clsRowSet::ReloadFromMasterSources(const clsString& statement, const clsString& where) {
    return Statements().ReloadFromMasterSources(*this, statement, where);
}

int clsRowSet::Join(int kind, const clsString& selectList, const clsString& leftFields,
                    const clsString& rightFields, const clsString& table) {
    return Statements().Join(*this, kind, selectList, leftFields, rightFields, table);
}

int clsRowSet::AddFilledRow(const std::function<void(clsRowData&)>& fill) {
    clsRowSet* root = GetRootTable();
    const int counter = root->GetDefinition().GetAutoIncCounter();
    clsRowData* row = nullptr;
    try {
        row = NewRowData();
        if (!row) return -1;
        fill(*row);
        return 1;
    } catch (const std::exception&) {
        if (row) {
            // By the row itself: a DummyROWID value may repeat another row's id.
            for (int at = root->GetRowCount() - 1; at >= 0; --at) {
                if (root->GetRow(at) != row) continue;
                root->RemoveRow(at);
                break;
            }
            root->GetDefinition().SetAutoIncCounter(counter);
        }
        return -1;
    }
}

} // namespace zorvan
