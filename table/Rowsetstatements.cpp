// Rowsetstatements: the row set's statements passed to the statements the
// SQL floor installed, and AddFilledRow, the one insert that needs no
// statement (the archive writes rows with it).
#include "table/Rowsetstatements.h"

#include "QuilBase/Clsstring.h"
#include "table/Clsrowset.h"

#include <exception>
#include <functional>

using quilbase::clsString;

namespace zorvan {

namespace {

// Constant-initialised: installing while the program starts finds it set to
// null whatever the order in which the units start.
clsRowSetStatements* installed = nullptr;

} // namespace

void clsRowSetStatements::Install(clsRowSetStatements& statements) {
    installed = &statements;
}

clsRowSetStatements* clsRowSetStatements::Installed() {
    return installed;
}

int clsRowSet::Execute(const clsString& statement, int reserved, bool firstOnly) {
    return installed ? installed->Execute(*this, statement, reserved, firstOnly) : -1;
}

int clsRowSet::Reload() {
    return installed ? installed->Reload(*this) : -1;
}

int clsRowSet::ReloadFromMasterSources(const clsString& statement, const clsString& where) {
    return installed ? installed->ReloadFromMasterSources(*this, statement, where) : -1;
}

int clsRowSet::Join(int kind, const clsString& selectList, const clsString& leftFields,
                    const clsString& rightFields, const clsString& table) {
    return installed ? installed->Join(*this, kind, selectList, leftFields, rightFields, table)
                     : -1;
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
