/*
 * Answers a session's look-ups from two separate lists, the named row sets and the open query
 * handles, both held by the session itself.
 */
#include "archive/Clsuser.h"

#include "archive/Clsarchivio.h"
#include "table/Clsrowset.h"

using quilbase::clsString;

namespace zorvan {

clsUser::clsUser(clsArchivio* archive, int userIndex)
    : clsParser(archive), userIndex_(userIndex),
      namedRowSets_(std::make_unique<NamedRowSets>(false)) {}

clsUser::~clsUser() = default;

int clsUser::RegisterRowSet(const clsString& name, clsRowSet* rowSet) {
    return namedRowSets_->AddUnique(name, rowSet);
}

int clsUser::RegisterNewRowSet(const clsString& name, clsRowSet* rowSet) {
    return namedRowSets_->Add(name, rowSet);
}

clsRowSet* clsUser::FindRowSet(const clsString& name) {
    const int at = namedRowSets_->IndexOf(name);
    return at < 0 ? nullptr : namedRowSets_->GetValue(at);
}

// Either match is enough: a query result may be open here without a name, and a named row set may
// have no handle in the list, so both lists must be asked.
bool clsUser::Holds(int handle, const clsRowSet* rowSet) const {
    return openHandles_.IndexOf(handle) >= 0 || namedRowSets_->IndexOfValue(rowSet) >= 0;
}

bool clsUser::ForgetHandle(int handle) {
    const int at = openHandles_.IndexOf(handle);
    if (at < 0) return false;
    openHandles_.Delete(at, true);
    return true;
}

} // namespace zorvan
